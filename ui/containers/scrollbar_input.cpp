// The ScrollBar's interaction: presses on the arrows and the trough step
// and repeat, the thumb follows drags, keys and wheel notches step; Arm,
// Update and Disarm follow the value components' protocol.
#include <algorithm>
#include <cstdint>

#include "scrollbar_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/focus.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "value_common.h"
#include "values_internal.h"

namespace sbar {

namespace {

bool bound(DBHandle c, int action) { return _ui_krn_action_is_set(c, action) == 1; }
bool tracking(DBHandle c) { return get(c, UI_tracking_Attr) != 0; }
int key_id(int key) { return ui_key_id(static_cast<ui_keycode_t>(key)); }

int timer_callback(void* data, void* argument);

void fire(DBHandle c, int code) { _ui_value_fire_action(c, code, timer_callback); }

// The type is cleared along with the timer; otherwise the next start_repeat, for instance from
// post_callback, would set the repeat going again.
void stop_repeat(DBHandle c) {
  put(c, UI_scroll_bar_timer_type_Attr, 0);
  _ui_value_kill_timer(c, UI_scroll_bar_scroll_timer_Attr);
}

// Starts at most one timer. The first wait is the double-click time and reports kDelay, later ones
// are kRepeatInterval and report kKey. A type of 0 starts nothing, so a step from a key press does
// not repeat by itself.
void start_repeat(DBHandle c) {
  if (_ui_value_timer_runs(c, UI_scroll_bar_scroll_timer_Attr)) return;
  const int type = get(c, UI_scroll_bar_timer_type_Attr);
  if ((type & kFirstDelay) != 0) {
    _ui_value_start_timer(c, UI_scroll_bar_scroll_timer_Attr, _ui_get_double_click_time(), timer_callback, kDelay);
  } else if ((type & kRepeating) != 0) {
    _ui_value_start_timer(c, UI_scroll_bar_scroll_timer_Attr, kRepeatInterval, timer_callback, kKey);
  }
}

// The key code under (x, y) on part, or 0.
int hit(DBHandle c, int x, int y, int part) {
  const int top = get(c, UI_top_pos_Attr), trough = get(c, UI_max_width_Attr),
            bottom = get(c, UI_bottom_pos_Attr);
  const int before = get(c, UI_left_pos_Attr), after = get(c, UI_right_pos_Attr);
  // When the halves fill the trough, neither can be hit: 40 + 60 in a trough of 100 leaves no
  // room.
  const bool room = before + after < trough;
  // With top 16, trough 100, before 30 and after 50, y 20 on the trough gives kKeyPageUp, y 50
  // lies on the thumb and gives 0, and y 70 gives kKeyPageDown.
  if (vertical(c)) {
    if (x < 0 || x >= get(c, UI_width_Attr)) return 0;
    if (part == kIncrease) return y >= 0 && y < top ? kKeyUp : 0;
    if (part == kDecrease) return y >= top + trough && y < top + trough + bottom ? kKeyDown : 0;
    if (part != kBar || !room) return 0;
    if (y >= top && y < top + before) return kKeyPageUp;
    if (y >= top + trough - after && y < top + trough) return kKeyPageDown;
    return 0;
  }
  if (y < 0 || y >= get(c, UI_height_Attr)) return 0;
  // In a horizontal bar the increasing arrow is the right one, past the trough, so the page keys
  // are mirrored too.
  if (part == kIncrease) return x >= top + trough && x < top + trough + bottom ? kKeyUp : 0;
  if (part == kDecrease) return x >= 0 && x < top ? kKeyDown : 0;
  if (part != kBar || !room) return 0;
  if (x >= top && x < top + before) return kKeyPageDown;
  if (x >= top + trough - after && x < top + trough) return kKeyPageUp;
  return 0;
}

bool trough_key(int key) { return key == kKeyPageUp || key == kKeyPageDown; }

// The pointer's place along the trough while it is pressed there (the
// anchor is the thumb's only during a drag).
void remember_pointer(DBHandle c, int x, int y) {
  put(c, UI_sel_anchor_pos_Attr, vertical(c) ? y : x);
}
// Only the place along the bar is remembered; 0 stands in for the other coordinate, so drifting
// sideways off the bar does not count as leaving the half.
int pointer_hit(DBHandle c) {
  const int along = get(c, UI_sel_anchor_pos_Attr);
  return vertical(c) ? hit(c, 0, along, kBar) : hit(c, along, 0, kBar);
}

// A line or page step, an end, or 0 for another key; answers whether the
// key was one of the bar's.
int step(DBHandle c, int key) {
  // Stored before the key is examined, since the repeat timer and the trough's look both read it.
  put(c, UI_key_pressed_Attr, key);
  const int before = get(c, UI_integer_Attr);
  const int line = std::max(1, get(c, UI_line_intervals_Attr)),
            page = std::max(1, get(c, UI_page_intervals_Attr));
  int delta = 0;
  switch (key_id(key)) {
    case 4:
    case 7: delta = -line; break;
    case 5:
    case 6: delta = line; break;
    case 10: delta = page; break;
    case 11: delta = -page; break;
    case 12:
    case 14: {
      const int end = get(c, key_id(key) == 12 ? UI_min_integer_Attr : UI_max_integer_Attr);
      // An end key skips the store when the bar is already there but still delivers Update. The
      // pending update timer is killed first so that it does not deliver a second one. This path
      // neither arms nor repeats.
      if (snapped(c, end) != before) set_integer(c, end);
      _ui_value_kill_timer(c, UI_scroll_bar_update_timer_Attr);
      _ui_value_deliver(c, kUpdate);
      return 1;
    }
    default: return 0;
  }
  const int index = value_to_index(c, before, -1, nullptr);
  // The sum is made in 64 bits and clamped before narrowing, so a huge step cannot overflow. From
  // index 95 of 100, a page of 10 gives 105, which becomes 100.
  set_integer(
      c, index_to_value(c, static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(index) + delta,
                                                                0, get(c, UI_intervals_Attr)))));
  // The value is read back after the store. If it did not move, there is no Arm, no Update and no
  // new timer, so a held arrow stops repeating at the end.
  if (get(c, UI_integer_Attr) == before) return 1;
  // The armed flag makes Arm fire once per interaction, on the first step that moves the value;
  // disarm clears it.
  if (get(c, UI_scroll_bar_armed_Attr) == 0) {
    put(c, UI_scroll_bar_armed_Attr, 1);
    if (bound(c, kArm)) fire(c, kArm);
  }
  // Without tracking, Update waits for finish and the repeat starts here. With a delay, Update is
  // scheduled and the repeat also starts here. With immediate Updates the repeat is left to
  // post_callback, so slow callbacks do not overlap with further steps.
  if (!tracking(c)) {
    start_repeat(c);
  } else if (_ui_value_update_delay(c) > 0) {
    fire(c, UI_VALUE_SCHEDULE);
    start_repeat(c);
  } else {
    _ui_value_kill_timer(c, UI_scroll_bar_update_timer_Attr);
    _ui_value_deliver(c, kUpdate);
  }
  return 1;
}

// The end of a press or a key's step: Update as the tracking says, then
// Disarm when bound.
void finish(DBHandle c) {
  if (!tracking(c)) {
    _ui_value_kill_timer(c, UI_scroll_bar_update_timer_Attr);
    _ui_value_deliver(c, kUpdate);
  } else {
    fire(c, UI_VALUE_PENDING);
  }
  // Update's callbacks may destroy the bar, so the handle is checked again before it is used for
  // Disarm.
  if (db_key_is_valid(c) != 0 && bound(c, kDisarm)) _ui_value_deliver(c, kDisarm);
}

// Names the timers, the wheel's end code and the closing routine for vals::timer_ended, which
// timer_callback asks before handling the repeat codes.
const vals::wheel_run kWheel{UI_scroll_bar_update_timer_Attr, UI_scroll_bar_wheel_timer_Attr, timer_callback, kWheelEnd, finish};

int disarm(DBHandle c, int key, int part) {
  // This precedes the final Update: post_callback runs after it and would restart the repeat if
  // the type were still set.
  stop_repeat(c);
  if (key == 0) {
    if (part == kThumb) {
      // A drag moves the thumb by pixels but Integer by whole intervals; storing the same Integer
      // again runs the class's post-modify at the end of the drag.
      set_integer(c, get(c, UI_integer_Attr));
    } else {
      put(c, UI_scroll_bar_armed_Attr, 0);
    }
  } else {
    const int id = key_id(key);
    // A key release finishes only a line or page step that armed the bar. The end keys have
    // already delivered their Update in step, and a key that moved nothing has nothing to end.
    if (!((id >= 4 && id <= 7) || id == 10 || id == 11) || get(c, UI_scroll_bar_armed_Attr) == 0) return 1;
    put(c, UI_scroll_bar_armed_Attr, 0);
  }
  finish(c);
  return 1;
}

int arm(DBHandle c, int x, int y, int part) {
  if (get(c, UI_keyboard_input_Attr) != 0 && _ui_focus_get() != c) _ui_focus_update(c);
  if (part == kThumb) {
    if (bound(c, kArm)) fire(c, kArm);
    // The anchor is the pointer's offset inside the thumb: y 60 with top 16 and 30 pixels before
    // the thumb gives 14.
    put(c, UI_sel_anchor_pos_Attr,
        (vertical(c) ? y : x) - get(c, UI_left_pos_Attr) - get(c, UI_top_pos_Attr));
    return 1;
  }
  if (const int key = hit(c, x, y, part); key != 0) {
    if (part == kBar) remember_pointer(c, x, y);
    // Set before the step, because step may call start_repeat, which picks its wait from this
    // type.
    put(c, UI_scroll_bar_timer_type_Attr, kFirstDelay);
    step(c, key);
  }
  return 1;
}

int drag(DBHandle c, int x, int y, int part) {
  if (part == kThumb) {
    const int before = get(c, UI_integer_Attr);
    // The anchor was taken from the thumb's place in the trough.
    const int anchor = get(c, UI_sel_anchor_pos_Attr);
    const int after = drag_thumb(c, vertical(c) ? 0 : x, vertical(c) ? y : 0, anchor);
    // Without tracking, a drag changes Integer silently and Update comes from finish on release.
    if (after != before && tracking(c)) fire(c, UI_VALUE_SCHEDULE);
    return 1;
  }
  if (part == kBar) remember_pointer(c, x, y);
  const int key = hit(c, x, y, part);
  // The pressed key stays stored when the pointer leaves, so coming back over the same part
  // resumes stepping at once, at the repeat rate and without the first delay. Anywhere else the
  // repeat stops.
  if (key == get(c, UI_key_pressed_Attr) && key != 0) {
    if (!_ui_value_timer_runs(c, UI_scroll_bar_scroll_timer_Attr)) {
      put(c, UI_scroll_bar_timer_type_Attr, kRepeating);
      step(c, key);
    }
  } else {
    stop_repeat(c);
  }
  return 1;
}

int crossing(DBHandle c, int code, int x, int y, int part) {
  // Entering stores the key under the pointer without a press, so that trough_state can tell which
  // half is hot; leaving stores 0.
  put(c, UI_key_pressed_Attr, code == kEnter ? hit(c, x, y, part) : 0);
  // The highlight changes only on a sensitive bar whose style defines that look for the increasing
  // arrow.
  if (get(c, UI_sensitive_Attr, 1) != 0 &&
      _ui_style_defines_part(get(c, UI_style_id_Attr), style_part(c, kIncrease, nullptr),
                             kHighlighted) != 0) {
    put(c, UI_highlight_Attr, code == kEnter ? 1 : 0);
  }
  if (bound(c, code)) _ui_value_deliver(c, code);
  return defines_hot(c, part) ? 1 : 0;
}

int timer_callback(void* data, void* argument) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  const int code = static_cast<int>(reinterpret_cast<intptr_t>(argument));
  // A timer may fire after its bar is gone, so the handle is tested before any attribute is read.
  if (db_key_is_valid(c) == 0 || vals::timer_ended(c, code, kWheel)) return 0;
  switch (code) {
    case kDelay:
    case kKey:
      // The timer has fired, so its handle is cleared before the step; start_repeat does nothing
      // while a timer counts as running.
      put_ptr(c, UI_scroll_bar_scroll_timer_Attr, nullptr);
      // A trough press pages until the thumb comes under the pointer.
      if (const int key = get(c, UI_key_pressed_Attr); trough_key(key) && pointer_hit(c) != key) {
        stop_repeat(c);
        return 0;
      }
      event(c, code, get(c, UI_key_pressed_Attr), 0, 0, kBar);
      return 0;
    default: return 0;
  }
}

}  // namespace

bool defines_hot(DBHandle c, int part) {
  // The half before the thumb answers for the whole trough.
  const int p = part == kBar ? style_part(c, 3, nullptr) : style_part(c, part, nullptr);
  return _ui_style_defines_part(get(c, UI_style_id_Attr), p, kHot) != 0;
}

int event(DBHandle c, int code, int key, int x, int y, int part) {
  switch (code) {
    case kArm: return arm(c, x, y, part);
    case kDisarm: return disarm(c, key, part);
    case kDelay:
      // Only a press still in its first wait passes: type 1 becomes 2 before the step, so the next
      // wait is the short one. After stop_repeat the type is 0 and nothing happens.
      if ((get(c, UI_scroll_bar_timer_type_Attr) & (kFirstDelay | kRepeating)) == kFirstDelay) {
        put(c, UI_scroll_bar_timer_type_Attr, kRepeating);
        step(c, get(c, UI_key_pressed_Attr));
      }
      return 1;
    case kMove: {
      int repaint = 0;
      // Crossing from one trough half to the other changes the key and asks for a repaint; a point
      // that hits nothing keeps the old key.
      if (const int k = hit(c, x, y, part); k != get(c, UI_key_pressed_Attr) && k != 0) {
        put(c, UI_key_pressed_Attr, k);
        repaint = defines_hot(c, part) ? 1 : 0;
      }
      uit()._ui_help_event(c, 3);
      return repaint;
    }
    case kRButtonArm:
      stop_repeat(c);
      popup(c, x, y);
      return 1;
    case kDrag: return drag(c, x, y, part);
    case kKey: return step(c, key);
    case kEnter:
    case kExit: return crossing(c, code, x, y, part);
    default: return 1;
  }
}

int mousewheel(DBHandle c, int /*x*/, int /*y*/, int key, int notches) {
  uit()._ui_help_event(c, 4);
  const int id = key_id(key);
  int amount =
      id == 10 || id == 11 ? get(c, UI_page_intervals_Attr) : get(c, UI_line_intervals_Attr);
  if (amount == 0) amount = 1;
  // These two ids reverse the step and the sign of notches reverses it again: a line of 3 with id
  // 7 and -2 notches moves by +6.
  if (id == 7 || id == 11) amount = -amount;
  const int before = get(c, UI_integer_Attr);
  const int64_t index =
      value_to_index(c, before, -1, nullptr) + static_cast<int64_t>(amount) * notches;
  set_integer(c, index_to_value(c, static_cast<int>(
                                       std::clamp<int64_t>(index, 0, get(c, UI_intervals_Attr)))));
  if (get(c, UI_integer_Attr) != before) {
    // The first notch that moves the value starts the wheel timer and fires Arm. Later notches
    // within that time join the same interaction and do not arm again.
    if (!_ui_value_timer_runs(c, UI_scroll_bar_wheel_timer_Attr)) {
      _ui_value_start_timer(c, UI_scroll_bar_wheel_timer_Attr, _ui_get_double_click_time(), timer_callback,
                            kWheelEnd);
      if (bound(c, kArm)) fire(c, kArm);
    }
    if (tracking(c)) fire(c, UI_VALUE_SCHEDULE);
  }
  return 1;
}

int action_notify(DBHandle c) {
  if (_ui_value_timer_runs(c, UI_scroll_bar_wheel_timer_Attr)) {
    // Killed before finish so the timer cannot end the interaction a second time. finish also
    // settles the pending Update, hence the else below.
    _ui_value_kill_timer(c, UI_scroll_bar_wheel_timer_Attr);
    finish(c);
  } else if (_ui_value_timer_runs(c, UI_scroll_bar_update_timer_Attr)) {
    fire(c, UI_VALUE_PENDING);
  }
  return 0;
}

int post_callback(DBHandle c, int action, int /*flag*/) {
  // start_repeat checks the repeat type itself, so an Update outside a held press starts no timer.
  if (action == kUpdate && db_key_is_valid(c) != 0) start_repeat(c);
  return 0;
}

void stop_timers(DBHandle c) {
  _ui_value_kill_timer(c, UI_scroll_bar_scroll_timer_Attr);
  _ui_value_kill_timer(c, UI_scroll_bar_wheel_timer_Attr);
  _ui_value_kill_timer(c, UI_scroll_bar_update_timer_Attr);
}

}  // namespace sbar
