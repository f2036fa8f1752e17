// What a Shadow makes of the input it takes: button actions with double
// clicks, the target under the pointer with Enter, Move and Exit, the
// resize mark under the pointer, the three bands (rubber band, move
// outline, resize outline) and the target record trails carry.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "shadow_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/focus.h"
#include "uiplatform/help.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"
#include "uiresources/instances.h"

namespace shadow {
namespace {

// One band at a time in the whole program, and the target last seen.
DBHandle g_banding = DB_HANDLE_ERROR;
DBHandle g_last_target = DB_HANDLE_ERROR;

// The first click of a possible double click.
struct double_click {
  ui_timer_t* timer = nullptr;
  DBHandle shadow = DB_HANDLE_ERROR;
  int action = 0;
};
double_click g_click;

bool has_callback(DBHandle c, int action) { return _ui_krn_action_is_set(c, action) == 1; }

int clamp_int(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); }

// A decimal text as an int; anything else (or nothing) is 0.
int64_t number(const char* text) {
  if (text == nullptr) return 0;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end != 0) return 0;
  return std::clamp<long long>(v, INT_MIN, INT_MAX);
}

char* copy_text(const char* text) {
  const size_t n = text != nullptr ? std::strlen(text) : 0;
  auto* out = static_cast<char*>(getmem(n + 1));
  if (n != 0) std::memcpy(out, text, n);
  out[n] = 0;
  return out;
}

void screen_pos(DBHandle c, int* x, int* y) {
  *x = *y = 0;
  if (live(c)) _ui_get_screen_pos(c, x, y);
}

int set_mark(DBHandle c, int x, int y, int w, int h) {
  if (put(c, UI_shadow_resize_mark_Attr, resize_mark_at(x, y, w, h)) == 0) return 0;
  _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set resize mark for shadow: %s",
                "_ui_shadow_set_resize_mark", path(c));
  return -1;
}

int timer_expired(void* data, void* /*argument*/) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  if (!live(c)) {
    g_click = {};
    return 0;
  }
  if (input_entry(c, kTimerExpired, 0, 0, 0, 0) != 0)
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - error occurred terminating double click timer for shadow: %s",
                  "_ui_shadow_timer", path(c));
  return 0;
}

// The second release of the same button on the same shadow within the
// double-click time is a double click; any other starts a new pair.
int check_double_click(DBHandle c, int action, int* added) {
  static const char* const fn = "_ui_shadow_double_click";
  int result = 0;
  if (g_click.timer != nullptr) {
    if (_ui_timer_kill(g_click.timer) < 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to kill double click timer for shadow: %s", fn,
                    path(c));
      result = -1;
    }
    g_click.timer = nullptr;
  }
  if (g_click.shadow == c && g_click.action == action) {
    g_click = {};
    if (action == UI_LButtonDisarm_Action) *added = UI_LButtonDblClk_Action;
    return result;
  }
  const int time = _ui_get_double_click_time();
  if (time < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get double click time", fn);
    return -1;
  }
  if (time == 0) {
    // No double-click time (no graphics): every click stands alone.
    if (action == UI_LButtonDisarm_Action) *added = UI_LButtonActivate_Action;
    g_click = {};
    return result;
  }
  g_click.timer = _ui_timer_add(time, timer_expired,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(c)), nullptr);
  if (g_click.timer == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set double click timer for shadow: %s", fn,
                  path(c));
    result = -1;
  }
  g_click.shadow = c;
  g_click.action = action;
  if (action == UI_LButtonDisarm_Action) *added = UI_LButtonActivate_Action;
  return result;
}

// The band as the back end shows it: drawn again, it goes.
int draw(DBHandle c) { return notify(c, UI_rectangle_Attr); }

int refuse_start(DBHandle c, const char* what) {
  if (g_banding == DB_HANDLE_ERROR) return 0;
  _ui_msg_error(
      UI_MSG_APPLICATION,
      (std::string("Attempt to start ") + what + " for shadow: %s, when already banding for: %s")
          .c_str(),
      spath(c).c_str(), spath(g_banding).c_str());
  return -1;
}

// The checks every end shares: this shadow must be the banding one.
int check_end(DBHandle c, const char* what) {
  if (g_banding == DB_HANDLE_ERROR) {
    _ui_msg_error(
        UI_MSG_APPLICATION,
        (std::string("Attempt to end ") + what + " for shadow: %s, but there is no banding")
            .c_str(),
        path(c));
    return -1;
  }
  if (g_banding != c) {
    _ui_msg_error(
        UI_MSG_APPLICATION,
        (std::string("Attempt to end ") + what + " for shadow: %s, when actually banding for: %s")
            .c_str(),
        spath(c).c_str(), spath(g_banding).c_str());
    return -1;
  }
  return 0;
}

// Every end: the band state of this shadow goes, and the focus goes back
// to the dialog.
int finish_end(DBHandle c, int result) {
  forget_band(c);
  const DBHandle device = _ui_krn_get_device(c);
  if (device != DB_HANDLE_ERROR && _ui_focus_first(device) < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error setting focus from: %s", "_ui_shadow_end_band",
                  path(c));
    result = -1;
  }
  return result;
}

void note_capture(DBHandle c) {
  _ui_attr_modify_value(c, UI_shadow_dependent_data_Attr,
                        reinterpret_cast<void*>(static_cast<intptr_t>(_ui_use_capture())));
}
void restore_capture(DBHandle c) {
  _ui_set_capture_mode(
      static_cast<int>(reinterpret_cast<intptr_t>(get_ptr(c, UI_shadow_dependent_data_Attr))));
}

void copy_rect(DBHandle c, int* out) {
  const int* r = band_rect(c);
  if (out != nullptr && r != nullptr) std::memcpy(out, r, 4 * sizeof(int));
}

void follow_rubber_band(DBHandle c, int x, int y) {
  int* r = band_rect(c);
  if (!realized(c) || r == nullptr) return;
  if (draw(c) != 0)
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to remove rubber band from shadow: %s",
                  "_ui_shadow_rubber_band", path(c));
  r[2] = clamp_int(int64_t{x} - r[0]);
  r[3] = clamp_int(int64_t{y} - r[1]);
  if (draw(c) != 0)
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to draw rubber band for shadow: %s",
                  "_ui_shadow_rubber_band", path(c));
}

void follow_move(DBHandle c, int x, int y, int px, int py) {
  int* r = band_rect(c);
  if (get(c, UI_tracking_Attr, 1) == 0 || !realized(c) || r == nullptr) return;
  draw(c);
  if (r[0] != kUnset) r[0] = clamp_int(int64_t{r[0]} + x - px);
  if (r[1] != kUnset) r[1] = clamp_int(int64_t{r[1]} + y - py);
  if (draw(c) != 0)
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to draw move band for shadow: %s",
                  "_ui_shadow_move_band", path(c));
}

// The outline never collapses below two pixels.
void follow_resize(DBHandle c, int x, int y, int w, int h) {
  int* r = band_rect(c);
  if (r == nullptr) return;
  if (realized(c)) draw(c);
  const int mark = get(c, UI_shadow_resize_mark_Attr);
  if ((mark & kTop) != 0) r[3] = std::min(clamp_int(int64_t{y} - h), -2);
  if ((mark & kBottom) != 0) r[3] = std::max(y, 2);
  if ((mark & kLeft) != 0) r[2] = std::min(clamp_int(int64_t{x} - w), -2);
  if ((mark & kRight) != 0) r[2] = std::max(x, 2);
  if (realized(c) && draw(c) != 0)
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to draw sizing band for shadow: %s",
                  "_ui_shadow_size_band", path(c));
}

}  // namespace

void forget_double_click() {
  if (g_click.timer != nullptr) _ui_timer_kill(g_click.timer);
  g_click = {};
}

DBHandle banding_shadow() { return g_banding; }

void forget_band(DBHandle c) {
  if (g_banding != c) return;
  g_banding = DB_HANDLE_ERROR;
  g_last_target = DB_HANDLE_ERROR;
}

int set_banding(DBHandle c, int value) {
  if (put(c, UI_banding_Attr, value) != 0) return -1;
  return notify(c, UI_banding_Attr);
}

void mark_corner(int i, int w, int h, int* mx, int* my) {
  const auto sw = static_cast<int16_t>(w), sh = static_cast<int16_t>(h);
  switch (i) {
    case 0:
    case 3:
    case 5: *mx = 0; break;
    case 1:
    case 6: *mx = (sw + 1) / 2 - 2; break;
    default: *mx = sw - 4; break;
  }
  if (i <= 2)
    *my = 0;
  else if (i <= 4)
    *my = (sh + 1) / 2 - 2;
  else
    *my = sh - 4;
}

int resize_mark_at(int x, int y, int w, int h) {
  static const int kBits[8] = {kTop | kLeft,    kTop,    kTop | kRight,   kLeft, kRight,
                               kBottom | kLeft, kBottom, kBottom | kRight};
  for (int i = 0; i < 8; ++i) {
    int mx = 0, my = 0;
    mark_corner(i, w, h, &mx, &my);
    if (mx <= x && x <= mx + 4 && my <= y && y <= my + 4) return kBits[i];
  }
  return 0;
}

void capture_target(DBHandle c) {
  DBHandle under = _ui_comp_under_pointer(0);
  // The shadow's own surface hides what the pointer is over.
  if (under == c) {
    const ops* o = platform();
    under = o != nullptr && o->beneath != nullptr ? o->beneath(c) : handle(c, UI_associate_Attr);
  }
  const DBHandle owner = under != DB_HANDLE_ERROR ? _ui_krn_get_owner(under) : DB_HANDLE_ERROR;
  POINT at{};
  GetCursorPos(&at);
  int ox = 0, oy = 0;
  if (owner != DB_HANDLE_ERROR) screen_pos(owner, &ox, &oy);
  put(c, UI_shadow_target_Attr, static_cast<intptr_t>(owner));
  put(c, UI_shadow_target_x_Attr, clamp_int(int64_t{at.x} - ox));
  put(c, UI_shadow_target_y_Attr, clamp_int(int64_t{at.y} - oy));
}

int scaled_offset(const char* thousandths, int size) {
  if (size <= 0) return 0;
  return clamp_int(number(thousandths) * size / 1000);
}

int write_target_record(DBHandle c) {
  std::string texts[5] = {"", "", "0", "0", "0"};
  const DBHandle target = handle(c, UI_shadow_target_Attr);
  if (live(target)) {
    const char* device = db_key_name(_ui_krn_get_device(target));
    const char* name = db_key_name(target);
    texts[0] = device != nullptr ? device : "";
    texts[1] = name != nullptr ? name : "";
    const int w = get(target, UI_width_Attr), h = get(target, UI_height_Attr);
    if (w > 0) texts[2] = std::to_string(int64_t{get(c, UI_shadow_target_x_Attr)} * 1000 / w);
    if (h > 0) texts[3] = std::to_string(int64_t{get(c, UI_shadow_target_y_Attr)} * 1000 / h);
  }
  texts[4] = std::to_string(get(c, UI_key_pressed_Attr));
  const char* list[5] = {texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str(),
                         texts[4].c_str()};
  return _ui_attr_modify(c, UI_shadow_target_info_Attr, list, 5);
}

int read_target_record(DBHandle c) {
  char** texts = nullptr;
  const int count = _ui_attr_retrieve(c, UI_shadow_target_info_Attr, &texts);
  DBHandle target = DB_HANDLE_ERROR;
  int x = 0, y = 0;
  if (count >= 4 && texts != nullptr) {
    target = _ui_mgr_find_component(texts[0] != nullptr ? texts[0] : "",
                                    texts[1] != nullptr ? texts[1] : "");
    if (target != DB_HANDLE_ERROR) {
      x = scaled_offset(texts[2], get(target, UI_width_Attr));
      y = scaled_offset(texts[3], get(target, UI_height_Attr));
    }
  }
  const int key = count >= 5 && texts != nullptr ? static_cast<int>(number(texts[4])) : 0;
  int result = put(c, UI_shadow_target_Attr, static_cast<intptr_t>(target));
  result |= put(c, UI_shadow_target_x_Attr, x);
  result |= put(c, UI_shadow_target_y_Attr, y);
  result |= put(c, UI_key_pressed_Attr, key);
  return result != 0 ? -1 : 0;
}

int input_entry(DBHandle c, int action, int x, int y, int w, int h) {
  static const char* const fn = "_ui_shadow_input_CB";
  const int allow = get(c, UI_always_allow_events_Attr) != 0 ? 1 : 0;
  if (action == kTimerExpired) {
    const bool set = g_click.timer != nullptr;
    g_click = {};
    if (set) return 0;
    _ui_msg_error(UI_MSG_INTERNAL, "%s - timer expired even though it wasn't set, for shadow: %s",
                  fn, path(c));
    return -1;
  }
  if (action == UI_Key_Action) {
    if (!has_callback(c, UI_Key_Action)) return -1;
    put(c, UI_key_pressed_Attr, x);
    _ui_krn_deliver_action(c, UI_Key_Action, allow);
    return 0;
  }
  int result = 0;
  write_target_record(c);
  int actions[2] = {action, 0};
  if (0 <= x && x <= w && 0 <= y && y <= h) {
    if (set_mark(c, x, y, w, h) != 0) result = -1;
    if (action == UI_LButtonDisarm_Action && check_double_click(c, action, &actions[1]) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to check for double click on shadow: %s", fn,
                    path(c));
      result = -1;
    }
  }
  if (action == UI_GrabRemoved_Action) {
    if (db_value_by_name(c, UI_banding_Attr) == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error retrieving UI_banding_Attr of Shadow <%s>", fn,
                    path(c));
      result = -1;
    } else {
      const int banding = get(c, UI_banding_Attr);
      int r = 0;
      if (banding == kRubberBand || banding == kMoveBand) r = end_band(c, nullptr);
      if (banding == kResizeBand) r = end_resize(c, nullptr);
      if (r != 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - error ending band/move for Shadow <%s>", fn, path(c));
        result = -1;
      }
    }
  }
  for (int a : actions) {
    if (a == 0 || !live(c) || !has_callback(c, a)) continue;
    if (_ui_krn_deliver_action(c, a, allow) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to add action for shadow: %s", fn, path(c));
      result = -1;
    }
  }
  return result;
}

int motion_entry(DBHandle c, int x, int y, int w, int h) {
  const int px = get(c, UI_x_Attr), py = get(c, UI_y_Attr);
  const int banding = get(c, UI_banding_Attr);
  if (banding != kResizeBand) set_mark(c, x, y, w, h);
  if (banding == kRubberBand) follow_rubber_band(c, x, y);
  if (banding == kMoveBand) follow_move(c, x, y, px, py);
  if (banding == kResizeBand) follow_resize(c, x, y, w, h);
  put(c, UI_x_Attr, x);
  put(c, UI_y_Attr, y);
  const DBHandle target = handle(c, UI_shadow_target_Attr);
  if (target == g_last_target) {
    if (has_callback(c, UI_Move_Action)) _ui_krn_call_action(c, UI_Move_Action);
    return 0;
  }
  const DBHandle last = g_last_target;
  if (live(last) && has_callback(c, UI_Exit_Action)) {
    // Exit describes the target left, its offsets converted to it.
    const int tx = get(c, UI_shadow_target_x_Attr), ty = get(c, UI_shadow_target_y_Attr);
    int cx = 0, cy = 0, lx = 0, ly = 0;
    if (live(target)) screen_pos(target, &cx, &cy);
    screen_pos(last, &lx, &ly);
    put(c, UI_shadow_target_Attr, static_cast<intptr_t>(last));
    put(c, UI_shadow_target_x_Attr, clamp_int(int64_t{tx} + cx - lx));
    put(c, UI_shadow_target_y_Attr, clamp_int(int64_t{ty} + cy - ly));
    _ui_krn_call_action(c, UI_Exit_Action);
    if (!live(c)) return 0;
    put(c, UI_shadow_target_Attr, static_cast<intptr_t>(target));
    put(c, UI_shadow_target_x_Attr, tx);
    put(c, UI_shadow_target_y_Attr, ty);
  }
  g_last_target = target;
  if (live(target) && has_callback(c, UI_Enter_Action)) _ui_krn_call_action(c, UI_Enter_Action);
  return 0;
}

void help(DBHandle c, int kind, int x, int y) {
  static const char* const fn = "_ui_shadow_help_CB";
  const DBHandle a = handle(c, UI_associate_Attr);
  const char16_t* text = nullptr;
  if (!live(a)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error retrieving UI_associate_Attr of Shadow <%s>", fn,
                  path(c));
  } else {
    ui_arg_point at{x, y};
    void* got = nullptr;
    if (_ui_krn_do_operation(a, UI_get_help_text_Op, &at, nullptr, &got) != 0)
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting help text for Component <%s>", fn,
                    path(a));
    text = static_cast<const char16_t*>(got);
  }
  const std::u16string now = text != nullptr ? std::u16string(text) : std::u16string();
  if (kind == 3) {
    const auto* before = static_cast<const char16_t*>(get_ptr(c, UI_help_text_Attr));
    if (now != std::u16string_view(before != nullptr ? before : u"")) {
      _ui_help_event(c, 2);
      kind = 1;
    }
  }
  _ui_attr_modify_int(c, UI_help_text_Attr, now.c_str());
  if (live(a)) {
    for (int id :
         {UI_help_y_Attr, UI_help_x_Attr, UI_help_text_columns_Attr, UI_help_text_alignment_Attr}) {
      if (db_value_by_name(a, id) != DB_HANDLE_ERROR) put(c, id, get(a, id));
    }
  }
  _ui_help_event(c, kind);
}

// ---- Bands -------------------------------------------------------------------

// A band a start set up, drawn at once where c is realized; 0, or -1 after
// reporting that the band could not be drawn.
int show_band(DBHandle c, const char* fn, const char* band) {
  g_banding = c;
  g_last_target = DB_HANDLE_ERROR;
  if (!realized(c) || draw(c) == 0) return 0;
  _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to draw %s for shadow: %s", fn, band, path(c));
  return -1;
}

// The band taken off the screen, its mode ended and the capture given
// back; 0, or -1 after reporting what failed.
int take_down_band(DBHandle c, const char* fn, const char* band, const char* mode) {
  int result = 0;
  if (realized(c) && draw(c) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to remove %s from shadow: %s", fn, band, path(c));
    result = -1;
  }
  if (set_banding(c, kNoBand) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to end %s for shadow: %s", fn, mode, path(c));
    result = -1;
  }
  restore_capture(c);
  return result;
}

int start_band(DBHandle c) {
  static const char* const fn = "_ui_shadow_start_band";
  if (refuse_start(c, "rubber band") != 0) return -1;
  note_capture(c);
  if (set_banding(c, kRubberBand) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to start rubber banding for shadow: %s", fn,
                  path(c));
    return -1;
  }
  if (int* r = band_rect(c); r != nullptr) {
    const int x = get(c, UI_x_Attr, kUnset), y = get(c, UI_y_Attr, kUnset);
    if (x != kUnset) r[0] = x;
    if (y != kUnset) r[1] = y;
    r[2] = r[3] = 1;
  }
  return show_band(c, fn, "rubber band");
}

int end_band(DBHandle c, int* rect) {
  static const char* const fn = "_ui_shadow_end_band";
  if (check_end(c, "rubber banding") != 0) return finish_end(c, -1);
  const int result = take_down_band(c, fn, "rubber band", "rubber banding");
  copy_rect(c, rect);
  return finish_end(c, result);
}

int start_move(DBHandle c) {
  static const char* const fn = "_ui_shadow_start_move";
  if (refuse_start(c, "move") != 0) return -1;
  note_capture(c);
  if (set_banding(c, kMoveBand) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to start move for shadow: %s", fn, path(c));
    return -1;
  }
  g_banding = c;
  g_last_target = DB_HANDLE_ERROR;
  if (realized(c) && draw(c) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to draw moving band for shadow: %s", fn, path(c));
    return -1;
  }
  return 0;
}

int end_move(DBHandle c, char** dialog, char** component, int* rect, int* offset) {
  static const char* const fn = "_ui_shadow_end_move";
  if (dialog != nullptr) *dialog = nullptr;
  if (component != nullptr) *component = nullptr;
  if (rect != nullptr) std::memset(rect, 0, 4 * sizeof(int));
  if (offset != nullptr) offset[0] = offset[1] = 0;
  if (check_end(c, "rubber banding") != 0) return finish_end(c, -1);
  int result = 0;
  if (realized(c) && draw(c) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to remove move band from shadow: %s", fn, path(c));
    result = -1;
  }
  if (set_banding(c, kNoBand) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to end move for shadow: %s", fn, path(c));
    result = -1;
  }
  restore_capture(c);
  const DBHandle target = handle(c, UI_shadow_target_Attr);
  if (live(target)) {
    if (dialog != nullptr) *dialog = copy_text(db_key_name(_ui_krn_get_device(target)));
    if (component != nullptr) *component = copy_text(db_key_name(target));
    copy_rect(c, rect);
    if (offset != nullptr) {
      offset[0] = get(c, UI_shadow_target_x_Attr);
      offset[1] = get(c, UI_shadow_target_y_Attr);
    }
  }
  return finish_end(c, result);
}

int start_resize(DBHandle c, int mark) {
  static const char* const fn = "_ui_shadow_start_resize";
  if (mark == 0) {
    // Nothing to anchor at: nothing starts and nothing is drawn.
    _ui_msg_info(UI_MSG_APPLICATION, "Attempt to resize shadow component: %s, from UI_NO_MARK",
                 path(c));
    return 0;
  }
  if (refuse_start(c, "resize") != 0) return -1;
  note_capture(c);
  if (set_banding(c, kResizeBand) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to start resizing for shadow: %s", fn, path(c));
    return -1;
  }
  if (put(c, UI_shadow_resize_mark_Attr, mark) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify UI_resize_mark_Attr of shadow: %s", fn,
                  path(c));
  }
  const DBHandle a = handle(c, UI_associate_Attr);
  if (!live(a)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire UI_associate_Attr of shadow: %s",
                  "_ui_shadow_start_band", path(c));
  }
  if (int* r = band_rect(c); r != nullptr && live(a)) {
    const int x = get(a, UI_x_Attr, kUnset), y = get(a, UI_y_Attr, kUnset);
    if (x != kUnset) r[0] = x;
    if (y != kUnset) r[1] = y;
    r[2] = get(a, UI_width_Attr);
    r[3] = get(a, UI_height_Attr);
    // Anchored at the edge opposite the mark.
    if ((mark & kTop) != 0) {
      r[1] = clamp_int(int64_t{r[1]} + r[3]);
      r[3] = -r[3];
    }
    if ((mark & kLeft) != 0) {
      r[0] = clamp_int(int64_t{r[0]} + r[2]);
      r[2] = -r[2];
    }
  }
  return show_band(c, fn, "sizing band");
}

int end_resize(DBHandle c, int* rect) {
  static const char* const fn = "_ui_shadow_end_resize";
  if (check_end(c, "resize") != 0) return finish_end(c, -1);
  int result = take_down_band(c, fn, "resize band", "resize");
  if (put(c, UI_shadow_resize_mark_Attr, 0) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to set resize mark for shadow: %s", fn, path(c));
    result = -1;
  }
  copy_rect(c, rect);
  return finish_end(c, result);
}

}  // namespace shadow
