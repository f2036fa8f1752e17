// The DrawingArea's input: one delivery that turns pointer, key and focus
// events into the component's actions with the point in _CursorPos and the
// key in _KeyPressed, the press state all DrawingAreas share (clicks,
// double clicks, a press that ends without its release), the wheel and
// what follows a callback.
#include "comp_common.h"
#include "drawingarea_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/dialog_input.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/focus.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiresources/trail.h"

namespace darea {
namespace {

// The press state shared by every DrawingArea (main thread only).
struct click_state {
  // A release or a second press is matched against this handle, so a button pressed in one
  // DrawingArea and let go in another makes no click.
  DBHandle last = DB_HANDLE_ERROR;
  int x = 0, y = 0;
  int time = 0;
  // Stays set after an ordinary release, because double_click_test compares the next press with
  // it; press_end sets it back to 0.
  int armed = 0;  // the press action, 0 for none
  bool double_click = false;
};
click_state g_click;
// The point the last event carried, written into _CursorPos.
int g_point[2] = {0, 0};

constexpr int kTab = UI_KEY_ID_TAB;
constexpr int kUp = UI_KEY_ID_UP, kDown = UI_KEY_ID_DOWN;
constexpr int kDoubleClickSlop = 5;

void help(DBHandle c, int code) { uit()._ui_help_event(c, code); }

// Must run before the action, whose callback reads both attributes. The point is taken from
// g_point, so the caller fills that first.
void set_event(DBHandle c, int key) {
  put(c, UI_key_pressed_Attr, key);
  _ui_attr_modify(c, UI_cursor_pos_Attr, g_point, 2);
}

// Zero is inside and the far edges are not: with a width of 100, x may be 0 to 99.
bool inside(DBHandle c, int x, int y) {
  return x >= 0 && y >= 0 && x < get(c, UI_drawing_area_width_Attr) && y < get(c, UI_drawing_area_height_Attr);
}

// The action codes of a button are consecutive: for a press n, n + 1 is the release, n + 2 the
// activate and n + 3 the double click.
int release_of(int press) { return press + 1; }

void double_click_test(DBHandle c, int press, int time, int x, int y) {
  // A time of 0 means that no first press is waiting. Both time limits are exclusive, while the
  // slop is inclusive: after a press at x 100, one at 105 still counts and one at 106 does not.
  if (c == g_click.last && press == g_click.armed && g_click.time != 0 && g_click.time < time &&
      time - g_click.time < _ui_get_double_click_time() && x >= g_click.x - kDoubleClickSlop &&
      x <= g_click.x + kDoubleClickSlop && y >= g_click.y - kDoubleClickSlop && y <= g_click.y + kDoubleClickSlop) {
    g_click.double_click = true;
    g_click.time = 0;  // a third press starts afresh
    return;
  }
  // Any press that completes no double click becomes the first press of a possible new one.
  g_click = click_state{c, x, y, time, press, false};
}

// Three things must match for a click: the component that took the press, a point still inside it,
// and the release of the button that was armed last.
void click_step(DBHandle c, int release, int x, int y) {
  if (c != g_click.last || !inside(c, x, y) || release_of(g_click.armed) != release) return;
  // Activate and double click follow the release: 15/16, 19/20, 23/24.
  _ui_krn_do_action(c, release + (g_click.double_click ? 2 : 1));
}

// The pointer grab ended without its release.
void press_end(DBHandle c) {
  g_point[0] = g_point[1] = 0;
  _ui_dnd_arm(DB_HANDLE_ERROR, nullptr);
  int action = 0;
  if (g_click.armed != 0) {
    action = _ui_krn_action_is_set(c, UI_GrabRemoved_Action) == 1 ? UI_GrabRemoved_Action : release_of(g_click.armed);
  }
  // The press is forgotten before the action runs, so a callback that causes further events finds
  // nothing armed.
  g_click.armed = 0;
  g_click.double_click = false;
  if (action != 0) {
    _ui_krn_do_action(c, action);
    if (comp::valid(c)) help(c, 2);
  }
}

void redraw_frame_if_styled(DBHandle c, int state) {
  // A style without a frame part for this state has nothing to show, so the platform is not asked
  // to redraw.
  if (_ui_style_defines_part(get(c, UI_style_id_Attr), kFramePart, state) == 0) return;
  if (const platform_ops* ops = platform(); ops != nullptr && ops->modified != nullptr && realized(c))
    ops->modified(c, UI_highlight_Attr);
}

}  // namespace

int deliver_event(DBHandle c, int action, int time, int key, int x, int y) {
  g_point[0] = x;
  g_point[1] = y;
  if (action < UI_Move_Action || action > UI_GrabRemoved_Action) return 1;
  switch (action) {
    case UI_Move_Action:
    case UI_Enter_Action:
    case UI_Exit_Action:
      if (action != UI_Move_Action && _ui_style_defines_part(get(c, UI_style_id_Attr), kFramePart, 1) != 0) {
        const intptr_t on = action == UI_Enter_Action ? 1 : 0;
        const ui_instance_methods* m = _ui_krn_get_methods(c);
        if (m != nullptr && m->modify != nullptr) m->modify(c, UI_highlight_Attr, reinterpret_cast<const void*>(on), 0);
      }
      // The drag check comes first for enter and exit too, and a result of 0 keeps the event from
      // the application. The help event below is sent either way.
      if (_ui_dnd_check_start(c, x, y) != 0 && comp::has(c, UI_tracking_Attr) && get(c, UI_tracking_Attr) != 0 &&
          _ui_env_comp_accepts_input(c) != 0) {
        set_event(c, key);
        _ui_krn_do_action(c, action);
      }
      if (comp::valid(c)) help(c, action == UI_Move_Action ? 3 : action == UI_Enter_Action ? 1 : 2);
      return 1;
    case UI_LButtonArm_Action:
    case UI_MButtonArm_Action:
    case UI_RButtonArm_Action:
      // With a callback on the press, arming waits for post_callback, which can then use a
      // _Rectangle the callback has set.
      if (action == UI_LButtonArm_Action && get(c, UI_valid_drag_site_Attr) != 0 &&
          _ui_krn_action_is_set(c, UI_LButtonArm_Action) != 1) {
        _ui_dnd_arm(c, nullptr);
      }
      set_event(c, key);
      _ui_krn_do_action(c, action);
      if (!comp::valid(c)) return 1;
      help(c, 4);
      // Recorded after the callback and the validity check, so a component destroyed by its own
      // press action is not remembered.
      double_click_test(c, action, time, x, y);
      return 1;
    case UI_LButtonDisarm_Action:
    case UI_MButtonDisarm_Action:
    case UI_RButtonDisarm_Action:
      _ui_dnd_arm(DB_HANDLE_ERROR, nullptr);
      set_event(c, key);
      _ui_krn_do_action(c, action);
      if (!comp::valid(c)) return 1;
      click_step(c, action, x, y);
      g_click.double_click = false;
      // The activate or double click action may have destroyed the component, so it is tested a
      // second time before the help events.
      if (!comp::valid(c)) return 1;
      help(c, 2);
      if (inside(c, x, y)) help(c, 3);
      return 1;
    case UI_FocusIn_Action:
    case UI_FocusOut_Action:
      if (action == UI_FocusIn_Action) {
        _ui_focus_in(c);
      } else {
        _ui_focus_out(c);
      }
      if (comp::valid(c)) redraw_frame_if_styled(c, _ui_comp_draw_state(c, get(c, UI_style_id_Attr), kFramePart));
      return 1;
    case UI_Key_Action:
      // A key given to the callback skips the Tab handling below; post_callback does that
      // afterwards. Both attributes start equal so that a change made by the callback can be seen.
      if (get(c, UI_keyboard_input_Attr) != 0 && _ui_krn_action_is_set(c, UI_Key_Action) == 1) {
        put(c, UI_key_pressed_Attr, key);
        put(c, UI_last_key_pressed_Attr, key);
        _ui_krn_do_action(c, UI_Key_Action);
        return 1;
      }
      if (ui_key_id(static_cast<ui_keycode_t>(key)) == kTab) {
        help(c, 4);
        _ui_focus_key(c, key);
        return 1;
      }
      return 0;
    case UI_GrabRemoved_Action: press_end(c); return 1;
    default: return 1;
  }
}

void crossing(DBHandle c, bool enter, int x, int y) {
  deliver_event(c, enter ? UI_Enter_Action : UI_Exit_Action, 0, 0, x, y);
}

int mousewheel(DBHandle c, int x, int y, int key, int count) {
  if (_ui_env_comp_accepts_input(c) == 0) return 0;
  help(c, 4);
  int sx = 0, sy = 0;
  _ui_get_screen_pos(c, &sx, &sy);
  int m[4];
  margins(c, m);
  // From screen coordinates to the drawing's own: x 500 with the component at 300 and a left
  // margin of 2 gives 198.
  g_point[0] = x - sx - m[0];
  g_point[1] = y - sy - m[1];
  const int id = ui_key_id(static_cast<ui_keycode_t>(key));
  if ((id == kUp || id == kDown) && count == 1) key |= static_cast<int>(UI_KEY_CTRL);
  set_event(c, key);
  _ui_krn_do_action(c, UI_Wheel_Action);
  return 1;
}

int post_callback(DBHandle c, int action, int ran) {
  // Nothing follows an action without a callback, a trail being read or a component the callback
  // destroyed.
  if (ran == 0 || _ui_is_reading_trail() != 0 || !comp::valid(c)) return 0;
  if (action == UI_LButtonArm_Action && get(c, UI_valid_drag_site_Attr) != 0) {
    void* raw = nullptr;
    const int n = comp::has(c, UI_cursor_pos_Attr) ? _ui_attr_retrieve(c, UI_cursor_pos_Attr, &raw) : 0;
    if (n == 2) {
      const auto* point = static_cast<const int*>(raw);
      const auto* own = static_cast<const int*>(get_ptr(c, UI_rectangle_Attr));
      ui_arg_rect rect{};
      // A _Rectangle with positive extents is used as it is. Otherwise the default rectangle is
      // moved to the pointer: {-2, -2, 4, 4} at the point (50, 60) becomes {48, 58, 4, 4}.
      if (own != nullptr && own[2] > 0 && own[3] > 0) {
        rect = {own[0], own[1], own[2], own[3]};
      } else {
        int threshold[4] = {};
        _ui_get_drag_rect(threshold);
        rect = {threshold[0] + point[0], threshold[1] + point[1], threshold[2], threshold[3]};
      }
      _ui_dnd_arm(c, &rect);
    }
  } else if (action == UI_Key_Action && get(c, UI_key_pressed_Attr) == get(c, UI_last_key_pressed_Attr)) {
    // Reached when the callback left _KeyPressed alone. A callback that changes the attribute
    // thereby consumes the key, and neither Tab nor the predispatch sees it.
    const int key = get(c, UI_key_pressed_Attr);
    if (ui_key_id(static_cast<ui_keycode_t>(key)) == kTab) {
      _ui_focus_key(c, key);
      help(c, 4);
    } else {
      _ui_key_predispatch(c, static_cast<ui_keycode_t>(key));
    }
  }
  return 0;
}

}  // namespace darea
