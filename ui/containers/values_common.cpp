// The small shared steps of the value classes' files.
#include "values_internal.h"

#include "uicomponents/view_rows.h"
#include "uikernel/action_list.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uiplatform/vwin.h"
#include "uiresources/genclass_upcalls.h"
#include "value_common.h"

namespace vals {

const char* text(DBHandle c, int attribute) {
  return static_cast<const char*>(get_ptr(c, attribute));
}
DBHandle font_of(DBHandle c) {
  return static_cast<DBHandle>(get(c, UI_font_Attr, static_cast<int>(DB_HANDLE_ERROR)));
}
int part(const char* name) { return _ui_style_part_by_name(name); }

int start_value(DBHandle c) {
  const int min = get(c, UI_min_integer_Attr), max = get(c, UI_max_integer_Attr);
  return min == kDefaultMin && max == kDefaultMax ? 0 : min;
}

bool fixed_when_managed(int attribute) {
  switch (attribute) {
    case UI_orientation_Attr:
    case UI_length_Attr:
    case UI_font_name_Attr:
    case UI_font_style_Attr:
    case UI_font_size_Attr:
    case UI_font_class_Attr: return true;
    default: return false;
  }
}

void visibility_changed(DBHandle c, int id) {
  const int other = id == UI_visible_Attr ? UI_mapped_Attr : UI_visible_Attr;
  if (get(c, other) == 0 && managed(c)) _ui_krn_child_changed(c);
}

void end_interaction(DBHandle c, ui_timer_callback timer) {
  _ui_value_fire_action(c, get(c, UI_tracking_Attr) == 0 ? UI_VALUE_UPDATE : UI_VALUE_PENDING,
                        timer);
  if (alive(c) && _ui_krn_action_or_command_set(c, UI_Disarm_Action) == 1)
    _ui_value_fire_action(c, UI_Disarm_Action, timer);
}

void wheel_stepped(DBHandle c, const wheel_run& w) {
  const bool running = _ui_value_timer_runs(c, w.wheel_timer);
  const int wait = _ui_get_double_click_time();
  if (!running && wait > 0) _ui_value_start_timer(c, w.wheel_timer, wait, w.timer, w.end_code);
  if (!running && _ui_krn_action_or_command_set(c, UI_Arm_Action) == 1)
    _ui_value_fire_action(c, UI_Arm_Action, w.timer);
  if (alive(c) && get(c, UI_tracking_Attr) != 0)
    _ui_value_fire_action(c, UI_VALUE_SCHEDULE, w.timer);
  // No double-click time to wait: the interaction ends with its step.
  if (alive(c) && !running && wait <= 0) w.finish(c);
}

bool timer_ended(DBHandle c, int code, const wheel_run& w) {
  if (code == UI_VALUE_SCHEDULE) {
    _ui_attr_modify_value(c, w.update_timer, static_cast<void*>(nullptr));
    _ui_value_deliver(c, UI_VALUE_UPDATE);
    return true;
  }
  if (code != w.end_code) return false;
  _ui_attr_modify_value(c, w.wheel_timer, static_cast<void*>(nullptr));
  w.finish(c);
  return true;
}

int wheel_action_notify(DBHandle c, const wheel_run& w) {
  if (_ui_value_timer_runs(c, w.wheel_timer)) {
    _ui_value_kill_timer(c, w.wheel_timer);
    w.finish(c);
  } else {
    _ui_value_fire_action(c, UI_VALUE_PENDING, w.timer);
  }
  return 0;
}

int check_bound(DBHandle c, int id, int v, const char* fn, int low, int high) {
  if (v < low || v > high) {
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - invalid integer value %d for attribute: %s, component: %s. Must be in "
                  "the range %d to %d",
                  fn, v, _ui_krn_attr_name(c, id), path(c), low, high);
    return -1;
  }
  const bool min = id == UI_min_integer_Attr;
  if (v != get(c, min ? UI_max_integer_Attr : UI_min_integer_Attr)) return 0;
  _ui_msg_error(UI_MSG_INTERNAL,
                min ? "%s - cannot set the minimum value to be the same as the maximum value: %s"
                    : "%s - cannot set the maximum value to be the same as the minimum value: %s",
                fn, path(c));
  return -1;
}

int setup(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  uigc_comp_load_style(c);
  uigc_comp_reset_font(c);
  return 0;
}

void load_cursor(DBHandle c) {
  const char* cursor = text(c, UI_cursor_Attr);
  if (cursor != nullptr && *cursor != 0) uigc_image_load(c, cursor, 1);
}

int refuse_when_managed(DBHandle c, int attribute, const char* class_name) {
  if (!managed(c)) return 0;
  _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s after managing %s: %s",
                _ui_krn_attr_name(c, attribute), class_name, path(c));
  return -1;
}

int set_font(DBHandle c, ui_arg_cursor* args, const char* class_name) {
  if (managed(c)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot change the font after managing %s: %s", class_name,
                  path(c));
    return -1;
  }
  const char* name = static_cast<const char*>(args->next_ptr());
  const int style = args->next_int();
  const double size = args->next_double();
  return _ui_comp_update_font(c, name, style, size);
}

bool windowless() { return comp::windowless(); }

const ops* pick(const ops* windows, const ops* views) {
  if (_ui_display_type() != 2) return nullptr;
  return windowless() ? views : windows;
}

int focus(DBHandle c, const ops* o) {
  return o != nullptr && o->focus != nullptr && realized(c) ? o->focus(c) : 0;
}

void paint_buffered(DBHandle c, HWND w, ui_gc_t* target,
                    void (*draw)(DBHandle c, ui_gc_t* gc, const int* rect)) {
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(w, target, &gc) != 0) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  const int rect[4] = {b.x, b.y, b.width, b.height};
  draw(c, &gc, rect);
  _ui_gr_close_gc(&gc);
}

void print_client(DBHandle c, HWND w, WPARAM dc, LPARAM flags,
                  void (*draw)(DBHandle c, ui_gc_t* gc, const int* rect)) {
  if ((flags & PRF_CHECKVISIBLE) != 0 && _uint_vwin_is_visible(w) == FALSE) return;
  ui_gc_t target{};
  if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(dc), &target) != 0) return;
  paint_buffered(c, w, &target, draw);
  _ui_gr_close_gc(&target);
}

LRESULT paint_animated(HWND w) {
  PAINTSTRUCT ps{};
  HDC dc = _uint_vwin_begin_paint(w, &ps);
  ui_gc_t gc{};
  if (_ui_gr_open_dc_gc(w, dc, &gc) == 0) {
    if (_ui_gr_render_animation(&gc) != 1)
      _uint_vwin_call_proc(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    _ui_gr_close_gc(&gc);
  }
  _uint_vwin_end_paint(w, &ps);
  return 0;
}

}  // namespace vals
