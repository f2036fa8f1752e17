// The Label's Windows part: its window class and child window (real or
// virtual), and its window procedure.
#include "comp_common.h"
#include "label_internal.h"
#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/graphics.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uicomponents/view_rows.h"

namespace {

using comp::kNoHelp;

ATOM g_label_atom = 0;

LRESULT uint_label_wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam);

ATOM uint_label_register() {
  return comp::register_class(&g_label_atom, u"Label", uint_label_wnd_proc, 15,
                              "_uint_label_register",
                              "%s - failed to register Label class_uint_label_register");
}

int uint_label_create(DBHandle /*parent*/, DBHandle label, const char* name) {
  if (comp::create_child(label, uint_label_register(), WS_CHILD | WS_CLIPSIBLINGS, nullptr) == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_label_create - failed to create Label window: %s", name != nullptr ? name : "");
    return -1;
  }
  return 0;
}

int uint_label_modify(DBHandle label, int attribute) {
  HWND w = comp::window_of(label);
  if (w == nullptr) return 0;
  if (comp::changes_label_look(attribute)) {
    _uint_vwin_invalidate_rect(w, nullptr, FALSE);
    _ui_krn_child_notify(label, nullptr);
    return 0;
  }
  switch (attribute) {
    case UI_visible_Attr:
      _uint_vwin_show_window(w, comp::get(label, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE);
      _ui_krn_child_notify(label, nullptr);
      break;
    case UI_cursor_Attr:
      if (_uint_vwin_has_capture(w) != FALSE || _uint_vwin_get_hot() == w) {
        SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(label))));
      }
      break;
    default: break;
  }
  return 0;
}

LRESULT uint_label_wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle label = comp::from_window(w);
  if (label == 0 || db_key_is_valid(label) == 0) return _uint_vwin_default_proc(w, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: return comp::paint_through_print_client(w);
    case WM_ERASEBKGND: return comp::erase_background(label, w, wparam);
    case WM_SETCURSOR: SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(label)))); return 1;
    case WM_MOUSEMOVE: uit()._ui_help_event(label, 3); return 0;
    case UINT_POINTER_ENTER:
      if ((wparam & kNoHelp) == 0) uit()._ui_help_event(label, 1);
      return 0;
    case UINT_POINTER_LEAVE:
      if ((wparam & kNoHelp) == 0) uit()._ui_help_event(label, 2);
      return 0;
    case WM_PRINTCLIENT: {
      if ((lparam & PRF_CHECKVISIBLE) != 0 && _uint_vwin_is_visible(w) == FALSE) return 0;
      ui_gc_t target{};
      if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &target) != 0) return 0;
      ui_gc_t gc{};
      if (_ui_gr_open_buffered_gc(w, &target, &gc) == 0) {
        ui_rect_t bounds{};
        _ui_gr_get_bounds(&gc, &bounds);
        const int rect[4] = {bounds.x, bounds.y, bounds.width, bounds.height};
        label_paint(label, rect, &gc, 1);
        _ui_gr_close_gc(&gc);
      }
      _ui_gr_close_gc(&target);
      _ui_krn_child_notify(label, nullptr);
      return 0;
    }
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

const label_ops kLabelWin32 = {uint_label_create, uint_label_modify, _uint_destroy_main_vwin,
                               _uint_set_main_window_geometry};

// ---- Windowless views --------------------------------------------------------

void uint_label_view_draw(ui_view_t* v, ui_gc_t* target) {
  const DBHandle label = comp::owner_of(v);
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(nullptr, target, &gc) != 0) return;
  ui_rect_t bounds{};
  _ui_gr_get_bounds(&gc, &bounds);
  const int rect[4] = {bounds.x, bounds.y, bounds.width, bounds.height};
  label_paint(label, rect, &gc, 1);
  _ui_gr_close_gc(&gc);
}

void uint_label_view_enter(ui_view_t* v, ui_winobj_event_t*) { uit()._ui_help_event(comp::owner_of(v), 1); }

int uint_label_view_modify(DBHandle label, int attribute) {
  ui_view_t* v = comp::main_view(label);
  if (v == nullptr) return 0;
  if (attribute == UI_sensitive_Attr) comp::update_view_cursor(label, v);
  if (comp::changes_label_look(attribute)) {
    _ui_view_invalidate(v, nullptr);
    _ui_krn_child_notify(label, nullptr);
    return 0;
  }
  switch (attribute) {
    case UI_visible_Attr:
      _ui_view_show(v, comp::get(label, UI_visible_Attr) != 0 ? 0 : 1);
      _ui_krn_child_notify(label, nullptr);
      break;
    case UI_cursor_Attr: comp::update_view_cursor(label, v); break;
    default: break;
  }
  return 0;
}

int uint_label_view_create(DBHandle /*parent*/, DBHandle label, const char* name) {
  ui_view_methods m{};
  m.Paint = uint_label_view_draw;
  m.Enter = uint_label_view_enter;
  m.Move = _ui_view_enter_help;
  m.Exit = _ui_view_leave_help;
  if (comp::create_main_view(label, &m) == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_label_create - failed to create Label window: %s", name != nullptr ? name : "");
    return -1;
  }
  return uint_label_view_modify(label, UI_cursor_Attr);
}

const label_ops kLabelViews = {uint_label_view_create, uint_label_view_modify,
                               _ui_destroy_main_views, _ui_set_main_view_geometry};

}  // namespace

const label_ops* label_platform() {
  if (_ui_display_type() != 2) return nullptr;
  return comp::windowless() ? &kLabelViews : &kLabelWin32;
}
