// The SpinBox's class: its records, its text field (an InputPanel, made
// through the kernel by class, that evaluates typed expressions and shows
// the value), stepping by the buttons with the delayed and fast repeats,
// the wheel, the checks of changes and what follows them, and its layout
// and drawing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "container_common.h"
#include "spinbox_internal.h"
#include "uicomponents/double_format.h"
#include "uicomponents/superclass.h"
#include "uicontainers/spinbox.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/fonts.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"
#include "value_common.h"

namespace spin {

using vals::get;
using vals::path;
using vals::put;

// Declared ahead because store_integer and store_double call it, while the table of follow-up
// steps it looks into is defined much further down. The definition sits at the end of the
// namespace.
int post_modify(DBHandle c, int id);

namespace {

// Stands for an Integer nobody has set yet. It has to survive clamping and must not reach the
// field, so the code tests for it before using the number: clamp_integer passes it, step_integer
// refuses to step from it and show_value does not push it.
constexpr int kUnset = 65535;
using vals::kDefaultMax, vals::kDefaultMin;
// The two accepted input types. spin_instance_created turns anything else into kInteger, and
// doubles() treats every type but kDouble as integer.
constexpr int kInteger = 2, kDouble = 3;
// The largest magnitude a Double or either of its bounds may have; spin_validate refuses anything
// past it, and the default bounds are this number and its negative.
constexpr double kDoubleLimit = 8.5070586659632215e37;
// kWheelEnd shares timer_callback with the packed button words. Its low four bits are 8, which is
// none of the codes 1 to 3, so the two kinds of argument cannot be confused.
constexpr int kArm = UI_Arm_Action, kDisarm = UI_Disarm_Action, kUpdate = UI_VALUE_UPDATE,
              kActivate = UI_Activate_Action, kWheelEnd = 72;
// Timer codes: the first and the second delay, a repeat step.
constexpr int kFirstDelay = 1, kSecondDelay = 2, kRepeat = 3;
const char* const kDefaultFormat = "%.*lf";
const char* const kFieldName = ".SpinBoxInput";

bool doubles(DBHandle c) { return get(c, UI_input_type_Attr) == kDouble; }
bool mixed(DBHandle c) { return get(c, UI_mixed_value_Attr) != 0; }
bool tracking(DBHandle c) { return get(c, UI_tracking_Attr) != 0; }
// User interaction is refused when the box is insensitive or its user_input mark is set. The arm,
// disarm and field_action paths test this; the setters used by the application do not.
bool blocked(DBHandle c) {
  return get(c, UI_sensitive_Attr, 1) == 0 || get(c, UI_user_input_Attr) != 0;
}
// Tells whether anything listens to the action, so that arm and disarm fire their own actions only
// when somebody has asked for them.
bool bound(DBHandle c, int action) { return _ui_krn_action_or_command_set(c, action) == 1; }
double real(DBHandle c, int id) { return _ui_attr_retrieve_double(c, id); }
void put_real(DBHandle c, int id, double v) { _ui_attr_modify_value(c, id, v); }

int timer_callback(void* data, void* argument);
// Actions run application code that may destroy the box. Code that goes on using c after a fire
// has to ask vals::alive first.
void fire(DBHandle c, int code) { _ui_value_fire_action(c, code, timer_callback); }

// Passes a changed attribute to the native part. Before the box is realized, or with no platform,
// there is nothing to tell and it reports success with 0.
int modified_op(DBHandle c, int id) {
  const ops* o = platform();
  return o != nullptr && vals::realized(c) ? o->base.modified(c, id) : 0;
}

// Integer into the bounds, given in either order; the unset value passes.
int clamp_integer(DBHandle c, int64_t v) {
  // The unset value has to be let through first, or the bounds would turn it into a real number:
  // with 0 to 100 it would become 100.
  if (v == kUnset) return kUnset;
  // std::clamp needs its low bound first, and Min may be larger than Max here, so the two are
  // sorted: Min 10 and Max 0 clamp 12 to 10.
  const int64_t a = get(c, UI_min_integer_Attr), b = get(c, UI_max_integer_Attr);
  return static_cast<int>(std::clamp(v, std::min(a, b), std::max(a, b)));
}
double clamp_double(DBHandle c, double v) {
  const double a = real(c, UI_min_double_Attr), b = real(c, UI_max_double_Attr);
  // Equal bounds mean no bounds for doubles, so the value passes unchanged; the integer version
  // pins the value to them instead.
  if (a == b) return v;
  return std::clamp(v, std::min(a, b), std::max(a, b));
}

// The field's value attributes, pushed after every change.
void modify_field(DBHandle c, int id, intptr_t value) {
  const DBHandle f = field_of(c);
  if (f != DB_HANDLE_ERROR) _ui_krn_class_modify(f, id, value, 0);
}
// A double does not travel in the word itself but by address. The address is that of this call's
// parameter, so it is good only until modify_field returns.
void modify_field_real(DBHandle c, int id, double value) {
  modify_field(c, id, reinterpret_cast<intptr_t>(&value));
}

// The text of the value: the field shows it.
void show_value(DBHandle c) {
  const DBHandle f = field_of(c);
  if (f == DB_HANDLE_ERROR) return;
  // The mixed mark goes first and is sent as 0 as well, so a field that was mixed leaves that
  // state before the new number arrives.
  modify_field(c, UI_mixed_value_Attr, mixed(c) ? 1 : 0);
  if (doubles(c)) {
    modify_field_real(c, UI_double_Attr, real(c, UI_double_Attr));
  } else if (get(c, UI_integer_Attr) != kUnset) {
    modify_field(c, UI_integer_Attr, get(c, UI_integer_Attr));
  }
}

// Writes the attribute directly, past spin_validate, so the caller must have clamped v already.
// This is also what lets the buttons step while the box is armed, when spin_validate refuses new
// values. The attribute is written before the native part and the field are told, because they
// read it back.
void store_integer(DBHandle c, int v) {
  put(c, UI_integer_Attr, v);
  modified_op(c, UI_integer_Attr);
  post_modify(c, UI_integer_Attr);
}
// The double twin of store_integer, with the same rule: v comes in already clamped and the
// attribute is set before anybody is notified.
void store_double(DBHandle c, double v) {
  put_real(c, UI_double_Attr, v);
  modified_op(c, UI_double_Attr);
  post_modify(c, UI_double_Attr);
}

// One step by delta, wrapping with Wrap; a changed value ends the mixed
// state. Whether the value changed.
bool step_integer(DBHandle c, int64_t delta) {
  const int old = get(c, UI_integer_Attr);
  if (old == kUnset) return false;
  const int64_t min = get(c, UI_min_integer_Attr), max = get(c, UI_max_integer_Attr);
  int64_t v = old + delta;
  if (get(c, UI_wrap_Attr) != 0) {
    // The number of values in the range, signed like (Max - Min). For 0 to 9 it is 10, so 9 + 1 =
    // 10 wraps to 0 and 0 - 1 = -1 wraps to 9. For Min 9 and Max 0 it is -10, and 9 + 1 = 10
    // becomes 0.
    const int64_t count = (max - min) + (max < min ? -1 : 1);
    // "Below" means past the Min end and "beyond" past the Max end, whichever of them is the
    // larger number.
    const bool below = max >= min ? v < min : v > min;
    const bool beyond = max >= min ? v > max : v < max;
    if (below) v += count;
    if (beyond) v -= count;
  }
  // One wrap may not be enough for a step longer than the range: in 0 to 9, 5 + 25 = 30 wraps to
  // 20 and is then held at 9. Without Wrap this clamp is what stops the value at the end.
  const int next = clamp_integer(c, v);
  // A step that ends where it began, for example at Max without Wrap, stores nothing and notifies
  // nobody; the wheel uses the false to report the notch as not used.
  if (next == old) return false;
  // Cleared before the store, because the store leads to show_value, which pushes the mixed mark
  // to the field along with the number.
  put(c, UI_mixed_value_Attr, 0);
  store_integer(c, next);
  return true;
}
// Follows step_integer, but has no unset value to look out for, since a Double starts from 0.0 by
// default.
bool step_double(DBHandle c, double delta) {
  const double old = real(c, UI_double_Attr);
  const double min = real(c, UI_min_double_Attr), max = real(c, UI_max_double_Attr);
  double v = old + delta;
  if (get(c, UI_wrap_Attr) != 0) {
    // The range is counted with one unit added, as for integers. In 0 to 9 a step of 0.5 from 9
    // gives 9.5, less 10 is -0.5, and the clamp below makes that 0.
    const double count = (max - min) + (max < min ? -1.0 : 1.0);
    if (max >= min ? v < min : v > min) v += count;
    if (max >= min ? v > max : v < max) v -= count;
  }
  const double next = clamp_double(c, v);
  if (next == old) return false;
  put(c, UI_mixed_value_Attr, 0);
  store_double(c, next);
  return true;
}

// Up steps toward Max: the sign of (Max - Min) times 1 for up, -1 for down.
int direction(DBHandle c, int button) {
  const bool inverted = doubles(c) ? real(c, UI_max_double_Attr) < real(c, UI_min_double_Attr)
                                   : get(c, UI_max_integer_Attr) < get(c, UI_min_integer_Attr);
  return (inverted ? -1 : 1) * (button == kUp ? 1 : -1);
}

// A step of the button (fast with fast); whether the value changed.
bool step(DBHandle c, int button, bool fast) {
  const int dir = direction(c, button);
  if (doubles(c))
    return step_double(c, dir * real(c, fast ? UI_fast_double_increment_Attr : UI_double_increment_Attr));
  // The sign is widened to 64 bits before the multiplication, so negating the smallest int does
  // not overflow.
  return step_integer(c, static_cast<int64_t>(dir) * get(c, fast ? UI_fast_increment_Attr : UI_increment_Attr));
}

// Milliseconds between repeats; a Rate of 0 or less counts as 1 a second.
int repeat_period(DBHandle c) { return 1000 / std::max(get(c, UI_rate_Attr), 1); }

// The field's typed text evaluated into the value; stored quietly or with
// the notification.
void parse_text(DBHandle c, bool notify) {
  const DBHandle f = field_of(c);
  if (f == DB_HANDLE_ERROR) return;
  if (doubles(c)) {
    double v = real(c, UI_double_Attr);
    // If the field cannot give a number, the box keeps the value it has.
    if (_ui_krn_class_inquire(f, UI_double_Attr, &v, 0) != 0) return;
    v = clamp_double(c, v);
    if (v == real(c, UI_double_Attr)) return;
    // The mixed mark goes before the store, so that the field is shown the new number as a plain
    // value.
    put(c, UI_mixed_value_Attr, 0);
    if (notify) {
      store_double(c, v);
    } else {
      put_real(c, UI_double_Attr, v);
    }
    return;
  }
  int v = get(c, UI_integer_Attr);
  if (_ui_krn_class_inquire(f, UI_integer_Attr, &v, 0) != 0) return;
  // Clamped before the comparison, so text beyond a bound the value already sits on counts as no
  // change.
  v = clamp_integer(c, v);
  if (v == get(c, UI_integer_Attr)) return;
  put(c, UI_mixed_value_Attr, 0);
  if (notify) {
    store_integer(c, v);
  } else {
    put(c, UI_integer_Attr, v);
  }
}

// Handed to the wheel helpers through kWheel as the step that closes a run of notches.
void finish_wheel(DBHandle c) { vals::end_interaction(c, timer_callback); }

// Which button a timer steps and how fast, packed into its argument.
int pack(int code, int button, bool fast) { return code | (button << 4) | (fast ? 0x100 : 0); }

// Shared by timer_callback, spin_mousewheel and spin_action_notify, so that they agree on the
// timers, the end code and the closing step of a wheel run.
const vals::wheel_run kWheel{UI_spin_box_update_timer_Attr, UI_spin_box_wheel_timer_Attr, timer_callback, kWheelEnd,
                             finish_wheel};

// Runs the hold of a button in three stages: after the first delay one more step and slow repeats,
// after the second delay fast repeats, until disarm kills the timers. The return value tells
// whether the timer goes on: 0 for the two delays, which run once, and 1 for a repeat.
int timer_callback(void* data, void* argument) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  const int word = static_cast<int>(reinterpret_cast<intptr_t>(argument));
  // The box may have gone since the timer was set, so that is asked before anything else. Wheel
  // words are handled next, because taking one apart as a button word would give a meaningless
  // button.
  if (!vals::alive(c) || vals::timer_ended(c, word, kWheel)) return 0;
  const int code = word & 0xF, button = (word >> 4) & 0xF;
  const bool fast = (word & 0x100) != 0;
  switch (code) {
    case kFirstDelay:
      // This delay has just run out and ends with the return of 0, so its attribute is cleared
      // before the second delay is recorded there.
      _ui_attr_modify_value(c, UI_spin_box_delay_timer_Attr, static_cast<void*>(nullptr));
      step(c, button, false);
      // The step notifies the native part and the field, and the box may not outlive that; no
      // timer may be started for a dead one.
      if (!vals::alive(c)) return 0;
      _ui_value_start_timer(c, UI_spin_box_repeat_timer_Attr, repeat_period(c), timer_callback,
                            pack(kRepeat, button, false));
      // With the defaults the slow repeats come every 100 ms for 2000 ms before the fast stage. A
      // Delay of 0 or less is raised to 1 ms.
      _ui_value_start_timer(c, UI_spin_box_delay_timer_Attr, std::max(get(c, UI_delay_Attr), 1), timer_callback,
                            pack(kSecondDelay, button, true));
      return 0;
    case kSecondDelay:
      _ui_attr_modify_value(c, UI_spin_box_delay_timer_Attr, static_cast<void*>(nullptr));
      // The repeat is started again under the same attribute, at the same period; only its
      // argument changes, so the speed-up comes from the larger increment and not from a quicker
      // timer.
      _ui_value_start_timer(c, UI_spin_box_repeat_timer_Attr, repeat_period(c), timer_callback,
                            pack(kRepeat, button, true));
      return 0;
    case kRepeat:
      step(c, button, fast);
      // With Tracking an update is scheduled after each repeat; without it the application hears
      // of the new value when disarm fires Update. A box still mixed has no value to report.
      if (vals::alive(c) && tracking(c) && !mixed(c)) fire(c, UI_VALUE_SCHEDULE);
      // The repeat keeps its timer running.
      return 1;
    default: return 0;
  }
}

}  // namespace

// The InputPanel is the box's sub-component 0. It does not exist before the first make_field, so
// callers compare the result with DB_HANDLE_ERROR.
DBHandle field_of(DBHandle c) { return _ui_krn_get_sub_component(c, 0); }

// The press of a button, or of Up or Down in the field. It takes one step at once and sets the
// first delay, after which timer_callback carries on; disarm ends it. A second call while armed
// does nothing.
void arm(DBHandle c, int button) {
  if (blocked(c) || get(c, UI_spin_box_armed_Attr) != 0) return;
  // Marked before anything can call out, so a nested arm is turned away. From here to disarm
  // spin_validate refuses a new value from outside.
  put(c, UI_spin_box_armed_Attr, 1);
  modify_field(c, UI_caret_visible_Attr, 0);
  // Typed text that was not confirmed is taken in first, so the step starts from what the user
  // sees: 20 typed over 5 steps to 21, not to 6.
  parse_text(c, true);
  _ui_value_kill_timer(c, UI_spin_box_repeat_timer_Attr);
  _ui_value_kill_timer(c, UI_spin_box_delay_timer_Attr);
  // The first delay is the double-click time, so a quick click makes a single step and does not
  // run into the repeats.
  _ui_value_start_timer(c, UI_spin_box_delay_timer_Attr, std::max(_ui_get_double_click_time(), 1),
                        timer_callback, pack(kFirstDelay, button, false));
  if (bound(c, kArm)) fire(c, kArm);
  // The Arm action may have destroyed the box, so the first step is taken only if it is still
  // there.
  if (vals::alive(c)) step(c, button, false);
}

// Undoes arm: the mark and the timers go first, so that code called by the actions below finds the
// box at rest and may set its value again.
void disarm(DBHandle c) {
  if (blocked(c) || get(c, UI_spin_box_armed_Attr) == 0) return;
  put(c, UI_spin_box_armed_Attr, 0);
  _ui_value_kill_timer(c, UI_spin_box_repeat_timer_Attr);
  _ui_value_kill_timer(c, UI_spin_box_delay_timer_Attr);
  modify_field(c, UI_caret_visible_Attr, 1);
  // The Update for the whole hold comes here, before Disarm. A box that stayed mixed has no single
  // value, so none is fired.
  if (!mixed(c)) fire(c, kUpdate);
  if (vals::alive(c) && bound(c, kDisarm)) fire(c, kDisarm);
}

// ---- Layout and drawing ---------------------------------------------------------------------

namespace {

int part_of(int button) { return vals::part(button == kUp ? "SpinBoxUpButton" : "SpinBoxDownButton"); }

// m receives left, top, right and bottom. An undecorated box gets zeros, so its buttons reach the
// edges.
void margins(DBHandle c, int part, int* m) {
  m[0] = m[1] = m[2] = m[3] = 0;
  if (get(c, UI_decorated_Attr) != 0) _ui_style_get_margins(get(c, UI_style_id_Attr), part, m);
}

// Both buttons get the width of the wider one, so that they line up in one column.
int button_width(DBHandle c) {
  int w = 0;
  for (int b : {kUp, kDown}) {
    int size[2] = {};
    _ui_style_get_part_size(get(c, UI_style_id_Attr), part_of(b), size);
    w = std::max(w, size[0]);
  }
  return w;
}

// Gives the two recorded button states, indexed by kUp and kDown, or null unless exactly two are
// stored. The pointer comes from the attribute, so take what is needed from it before the
// attribute is written again.
int* states(DBHandle c) {
  void* words = nullptr;
  if (_ui_attr_retrieve(c, UI_style_states_Attr, &words) != 2) return nullptr;
  return static_cast<int*>(words);
}

}  // namespace

// Splits the box into the text and two stacked buttons, in box coordinates. It fails, leaving out
// untouched, only for a negative size; parts that do not fit get a size of 0 instead of a negative
// one.
bool layout(DBHandle c, int width, int height, layout_t* out) {
  if (width < 0 || height < 0) return false;
  const int l = get(c, UI_left_decor_dim_Attr), t = get(c, UI_top_decor_dim_Attr),
            r = get(c, UI_right_decor_dim_Attr), b = get(c, UI_bottom_decor_dim_Attr);
  const int bw = button_width(c);
  int mu[4] = {}, md[4] = {};
  margins(c, part_of(kUp), mu);
  margins(c, part_of(kDown), md);
  // Rounded up, so an odd pixel goes to the upper button: at height 25 the upper half is 13 and
  // the lower 12, with no gap between them.
  const int half = height - height / 2;
  const int up_y = mu[1], up_h = half - mu[1];
  const int down_y = half, down_h = height - md[3] - half;
  int bx = 0, tx = 0, tw = 0;
  // Alignment 0 puts the buttons on the left with the text after them; any other value puts them
  // on the right. For width 100, buttons 16 wide and margins of 1, the buttons start at 100 - 1 -
  // 16 = 83 and the text runs from 1 to 83.
  if (get(c, UI_alignment_Attr) == 0) {
    bx = std::max(mu[0], md[0]);
    tx = bx + bw;
    tw = width - r - tx;
  } else {
    bx = width - std::max(mu[2], md[2]) - bw;
    tx = l;
    tw = bx - l;
  }
  *out = layout_t{{tx, t, std::max(tw, 0), std::max(height - b - t, 0)},
                  {bx, up_y, bw, std::max(up_h, 0)},
                  {bx, down_y, bw, std::max(down_h, 0)}};
  return true;
}

namespace {

// The button's state: Disabled, or from the marks (Pressed when over and
// pressed, Hot when either), or the recorded one for marks of -1.
int button_state(DBHandle c, int button, int marks) {
  // Insensitive wins over the marks and the recorded state, so a button that was hot is still
  // drawn disabled.
  if (get(c, UI_sensitive_Attr, 1) == 0) return 4;
  if (marks < 0) {
    // A recorded -1 means the button has not been drawn yet and counts as state 0.
    const int* known = states(c);
    return known != nullptr && known[button] >= 0 ? known[button] : 0;
  }
  // Marks of 3 give 2, marks of 1 or 2 give 1, and 0 gives 0.
  return (marks & 3) == 3 ? 2 : (marks & 3) != 0 ? 1 : 0;
}

void record_state(DBHandle c, int button, int state) {
  int now[2] = {-1, -1};
  // Both states are copied out and written back as a pair, so the other button keeps its own. With
  // nothing recorded it stays at -1.
  if (const int* known = states(c); known != nullptr) std::copy(known, known + 2, now);
  if (now[button] == state) return;
  now[button] = state;
  _ui_attr_modify(c, UI_style_states_Attr, now, 2);
}

}  // namespace

// rect is where the button lies in gc, which need not be its place in the box. With marks of -1
// the recorded state is drawn and nothing is recorded, which suits a redraw that does not come
// from the pointer.
void draw_button(DBHandle c, ui_gc_t* gc, const int* rect, int button, int marks) {
  const int state = button_state(c, button, marks);
  const int style = get(c, UI_style_id_Attr);
  // A button part that leaves some of its rectangle showing (a theme's
  // rounded buttons) shows the box's face there, as the frame draws it.
  layout_t l{};
  if (_ui_style_part_flag(style, part_of(button), state) == 0 && get(c, UI_spin_box_list_outer_shadow_Attr) != 0 &&
      layout(c, get(c, UI_width_Attr), get(c, UI_height_Attr), &l)) {
    const int* at = button == kUp ? l.up : l.down;
    const int face = get(c, UI_sensitive_Attr, 1) == 0 ? 4 : 0;
    // The whole box's rectangle, shifted so that the button's place in it falls on rect. For a
    // button at (83, 1) drawn at (0, 0) the box starts at (-83, -1). The face is thus drawn at
    // full size and limited to rect, so it joins the frame around it.
    const int whole[4] = {rect[0] - at[0], rect[1] - at[1], get(c, UI_width_Attr), get(c, UI_height_Attr)};
    _ui_style_draw_part(gc, style, vals::part("SpinBox"), face, whole, rect, nullptr);
  }
  _ui_style_draw_part(gc, style, part_of(button), state, rect, nullptr, nullptr);
  // Recorded after drawing, so that animate_button knows which picture it starts from next time.
  if (marks >= 0) record_state(c, button, state);
}

// Returns true when it has drawn and recorded the new state itself. On false nothing was drawn or
// recorded, so the caller can fall back on draw_button with the same marks.
bool animate_button(DBHandle c, ui_gc_t* window_gc, const int* rect, int button, int marks) {
  if (marks < 0) return false;
  const int* known = states(c);
  const int before = known != nullptr ? known[button] : -1;
  const int state = button_state(c, button, marks);
  // A transition needs a known, different starting state. A button never drawn is at -1 and goes
  // straight to its first picture.
  if (before < 0 || before == state) return false;
  const int style = get(c, UI_style_id_Attr), part = part_of(button);
  const int ms = _ui_style_transition_duration(style, part, before, part, state);
  if (ms <= 0) return false;
  const ui_rect_t area{rect[0], rect[1], rect[2], rect[3]};
  ui_gc_t* old_picture = nullptr;
  ui_gc_t* new_picture = nullptr;
  if (_ui_gr_begin_animation(window_gc, &area, nullptr, ms, &old_picture, &new_picture) != 0) return false;
  // The animation may give no old picture, so that one is drawn only when present; the new one is
  // needed in each case.
  if (old_picture != nullptr) _ui_style_draw_part(old_picture, style, part, before, rect, nullptr, nullptr);
  _ui_style_draw_part(new_picture, style, part, state, rect, nullptr, nullptr);
  _ui_gr_end_animation(&old_picture, &new_picture);
  // Written only once the animation has begun; a failed start above leaves the old state in place
  // for the next attempt.
  record_state(c, button, state);
  return true;
}

void draw_frame(DBHandle c, ui_gc_t* gc, const int* rect, bool background) {
  // store_decoration sets this mark when at least one margin is not zero, so a box without a frame
  // is left alone.
  if (get(c, UI_spin_box_list_outer_shadow_Attr) == 0) return;
  const int style = get(c, UI_style_id_Attr);
  const int part = vals::part("SpinBox");
  // Insensitive comes before the display flags, so a disabled box shows state 4 even with flags
  // set.
  const int state = get(c, UI_sensitive_Attr, 1) == 0 ? 4 : get(c, UI_display_flags_Attr) != 0 ? 1 : 0;
  if (background && _ui_style_part_flag(style, part, state) == 0) {
    const int origin[2] = {rect[0], rect[1]};
    _ui_krn_parent_draw_background(c, rect, nullptr, origin, gc);
  }
  const int l = get(c, UI_left_decor_dim_Attr), t = get(c, UI_top_decor_dim_Attr),
            r = get(c, UI_right_decor_dim_Attr), b = get(c, UI_bottom_decor_dim_Attr);
  const int inner[4] = {rect[0] + l, rect[1] + t, rect[2] - l - r, rect[3] - t - b};
  // The inside is kept out of the drawing, so the frame does not paint over the text and the
  // buttons. A 100 by 25 box with margins of 1 leaves out 98 by 23 at (1, 1).
  ui_rect_t excluded{inner[0], inner[1], inner[2], inner[3]};
  _ui_style_draw_part(gc, style, part, state, rect, nullptr, &excluded);
}

// ---- Class ----------------------------------------------------------------------------------

namespace {

constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
// The defaults table holds words, so a double goes in by address. These need static storage,
// because the table keeps pointing at them.
const double kNoFontSize = 0.0, kZero = 0.0, kOne = 1.0, kTen = 10.0, kLowest = -kDoubleLimit,
             kHighest = kDoubleLimit;

// The superclass's methods, saved by get_methods before it puts the class's own in their place.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
ui_method g_super_write_trail = nullptr, g_super_read_trail = nullptr;
// The superclass's destroy takes the text field with it.
int (*g_super_destroy)(DBHandle) = nullptr;

intptr_t word(const void* p) { return reinterpret_cast<intptr_t>(p); }

const ui_class_attr_name kPrivate[] = {
    {UI_spin_box_armed_Attr, "_SpinBoxArmed"},     {UI_spin_box_list_outer_shadow_Attr, "_ListOuterShadow"},
    {UI_spin_box_delay_timer_Attr, "_DelayTimer"},  {UI_spin_box_wheel_timer_Attr, "_WheelTimer"},
    {UI_spin_box_update_timer_Attr, "_UpdateTimer"}, {UI_spin_box_repeat_timer_Attr, "_RepeatTimer"},
    {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_cursor_Attr, word("UI ibeam cursor image")}, {UI_sensitive_Attr, 1},
    {UI_read_only_Attr, 0}, {UI_style_states_Attr, 0}, {UI_font_class_Attr, 0},
    {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0}, {UI_font_style_Attr, 0},
    {UI_font_size_Attr, word(&kNoFontSize)}, {UI_foreground_color_Attr, 21},
    {UI_background_color_Attr, 22}, {UI_input_type_Attr, kInteger}, {UI_integer_Attr, kUnset},
    {UI_min_integer_Attr, kDefaultMin}, {UI_max_integer_Attr, kDefaultMax}, {UI_increment_Attr, 1},
    {UI_fast_increment_Attr, 10}, {UI_double_Attr, word(&kZero)},
    {UI_min_double_Attr, word(&kLowest)}, {UI_max_double_Attr, word(&kHighest)},
    {UI_double_increment_Attr, word(&kOne)}, {UI_fast_double_increment_Attr, word(&kTen)},
    {UI_digits_Attr, -1}, {UI_double_format_Attr, word(kDefaultFormat)}, {UI_show_sign_Attr, 0},
    {UI_rate_Attr, 10}, {UI_delay_Attr, 2000}, {UI_wrap_Attr, 0}, {UI_tracking_Attr, 0},
    {UI_update_delay_Attr, 0}, {UI_alignment_Attr, 1}, {UI_columns_Attr, -1},
    {UI_min_columns_Attr, 1}, {UI_editable_Attr, 1}, {UI_allow_mouse_wheel_Attr, 1},
    {UI_decorated_Attr, 1}, {UI_mixed_value_Attr, 0}, {UI_integer_base_Attr, 10},
    {UI_display_flags_Attr, 0}, {UI_left_decor_dim_Attr, 0}, {UI_top_decor_dim_Attr, 0},
    {UI_right_decor_dim_Attr, 0}, {UI_bottom_decor_dim_Attr, 0}, {UI_activate_command_Attr, 0},
    {UI_activate_command_id_Attr, 0}, {UI_update_command_Attr, 0}, {UI_update_command_id_Attr, 0},
    {UI_arm_command_Attr, 0}, {UI_arm_command_id_Attr, 0}, {UI_disarm_command_Attr, 0},
    {UI_disarm_command_id_Attr, 0}, {UI_spin_box_armed_Attr, 0},
    {UI_spin_box_list_outer_shadow_Attr, 0}, {UI_spin_box_delay_timer_Attr, 0},
    {UI_spin_box_wheel_timer_Attr, 0}, {UI_spin_box_update_timer_Attr, 0},
    {UI_spin_box_repeat_timer_Attr, 0}, {UI_ATTR_LIST_END, 0},
};
// The attributes handed to the class records for the application. The assertion below holds the
// count, so adding or removing one means changing both.
const int kApplAttrs[] = {
    UI_width_group_Attr, UI_height_group_Attr, UI_help_text_Attr, UI_cursor_Attr, UI_sensitive_Attr,
    UI_visible_Attr, UI_read_only_Attr, UI_comp_style_Attr, UI_style_aware_Attr, UI_font_class_Attr,
    UI_font_name_Attr, UI_font_style_Attr, UI_font_size_Attr, UI_foreground_color_Attr,
    UI_background_color_Attr, UI_valid_drop_site_Attr, UI_valid_drop_types_Attr, UI_input_type_Attr,
    UI_integer_Attr, UI_min_integer_Attr, UI_max_integer_Attr, UI_increment_Attr, UI_fast_increment_Attr,
    UI_double_Attr, UI_min_double_Attr, UI_max_double_Attr, UI_double_increment_Attr,
    UI_fast_double_increment_Attr, UI_digits_Attr, UI_double_format_Attr, UI_show_sign_Attr, UI_rate_Attr,
    UI_delay_Attr, UI_wrap_Attr, UI_tracking_Attr, UI_update_delay_Attr, UI_alignment_Attr,
    UI_columns_Attr, UI_min_columns_Attr, UI_editable_Attr, UI_allow_mouse_wheel_Attr, UI_decorated_Attr,
    UI_mixed_value_Attr, UI_modal_overide_Attr, UI_user_data_Attr, UI_mapped_Attr,
    UI_activate_command_id_Attr, UI_update_command_id_Attr, UI_arm_command_id_Attr,
    UI_disarm_command_id_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 50);
const int kTrailActions[] = {kActivate,          UI_Input_Action,     UI_FocusIn_Action,
                             UI_FocusOut_Action, kUpdate,             UI_DragEnter_Action,
                             UI_DragOver_Action, UI_DragLeave_Action, UI_Drop_Action};
const int kTrailInteger[] = {UI_integer_Attr};

// Together with double_attr this splits the typed attributes by input type. spin_validate and
// spin_inquire use the pair to refuse those of the type not in use.
bool integer_attr(int id) {
  return id == UI_integer_Attr || id == UI_min_integer_Attr || id == UI_max_integer_Attr ||
         id == UI_increment_Attr || id == UI_fast_increment_Attr;
}
bool double_attr(int id) {
  return id == UI_double_Attr || id == UI_min_double_Attr || id == UI_max_double_Attr ||
         id == UI_double_increment_Attr || id == UI_fast_double_increment_Attr ||
         id == UI_double_format_Attr;
}

// Checks a value from the application, the trail or a replay: 0 accepts, -1 refuses. An integer
// comes in the pointer itself, a double behind it, so v means nothing for the double attributes.
// The box's own stores do not pass here.
int spin_validate(DBHandle c, int id, const void* value, int /*count*/) {
  const int v = static_cast<int>(reinterpret_cast<intptr_t>(value));
  const char* name = _ui_krn_attr_name(c, id);
  if ((id == UI_columns_Attr || id == UI_min_columns_Attr) &&
      vals::refuse_when_managed(c, id, "SpinBox") != 0)
    return -1;
  if (id == UI_input_type_Attr && v != kInteger && v != kDouble) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "Invalid %s value %d for component: %s. Must be either UI_INTEGER or UI_DOUBLE",
                  name, v, path(c));
    return -1;
  }
  // Refused before the ranges are looked at, so the cases below can rely on value having the form
  // that belongs to the box's type.
  if ((integer_attr(id) && doubles(c)) || (double_attr(id) && !doubles(c))) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s cannot be modified for the current input type for component: %s",
                  name, path(c));
    return -1;
  }
  switch (id) {
    case UI_integer_Attr:
    case UI_min_integer_Attr:
    case UI_max_integer_Attr: {
      if (v < kDefaultMin || v > kDefaultMax) {
        _ui_msg_error(UI_MSG_APPLICATION, "Invalid %s value: %d, component: %s. Must be in the range %d to %d",
                      name, v, path(c), kDefaultMin, kDefaultMax);
        return -1;
      }
      if (id == UI_integer_Attr) {
        // A value that clamping would change lies outside the bounds. It is refused here and not
        // corrected, unlike typed text and steps, which are brought into range.
        if (clamp_integer(c, v) != v) {
          _ui_msg_error(UI_MSG_APPLICATION, "%s value: %d is outside of the current range for component: %s",
                        name, v, path(c));
          return -1;
        }
        // While a button is held the steps own the value, so a set from outside is refused without
        // a message.
        return get(c, UI_spin_box_armed_Attr) != 0 ? -1 : 0;
      }
      // The bounds may be given in either order and only have to differ: with Min 0, a Max of -10
      // is accepted and makes an inverted box, while a Max of 0 is not.
      const int other = id == UI_min_integer_Attr ? UI_max_integer_Attr : UI_min_integer_Attr;
      if (v != get(c, other)) return 0;
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot set the %s to be the same as the %s, for component: %s",
                    name, _ui_krn_attr_name(c, other), path(c));
      return -1;
    }
    case UI_double_Attr:
    case UI_min_double_Attr:
    case UI_max_double_Attr: {
      // A null pointer counts as 0.0, which then goes through the same checks as any other number.
      const double d = value != nullptr ? *static_cast<const double*>(value) : 0.0;
      // The isfinite test is needed for NaN, since comparing it with the limit gives false and
      // would let it in.
      if (!std::isfinite(d) || std::fabs(d) > kDoubleLimit) {
        _ui_msg_error(UI_MSG_APPLICATION, "Invalid %s value: %g, component: %s. Must be in the range %g to %g",
                      name, d, path(c), -kDoubleLimit, kDoubleLimit);
        return -1;
      }
      if (id == UI_double_Attr) {
        if (clamp_double(c, d) != d) {
          _ui_msg_error(UI_MSG_APPLICATION, "%s value: %g is outside of the current range for component: %s",
                        name, d, path(c));
          return -1;
        }
        return get(c, UI_spin_box_armed_Attr) != 0 ? -1 : 0;
      }
      const int other = id == UI_min_double_Attr ? UI_max_double_Attr : UI_min_double_Attr;
      // Equal double bounds would switch clamping off altogether, as clamp_double takes them for
      // no bounds.
      if (d != real(c, other)) return 0;
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot set the %s to be the same as the %s, for component: %s",
                    name, _ui_krn_attr_name(c, other), path(c));
      return -1;
    }
    case UI_double_format_Attr: {
      // Given to the formatter: one conversion of a double, nothing else.
      const auto* format = static_cast<const char*>(value);
      if (_ui_double_format_ok(format)) return 0;
      _ui_msg_error(UI_MSG_APPLICATION, "Invalid value '%s' given for attribute: %s, component: %s",
                    format != nullptr ? format : "", name, path(c));
      return -1;
    }
    default: return 0;
  }
}

using spin_after_step = int (*)(DBHandle c, int id);

int spin_after_visible(DBHandle c, int id) {
  vals::visibility_changed(c, id);
  return 0;
}

// Serves the value, the mixed mark and Show Sign. The sign setting goes to the field before the
// value, so the value is shown under the new setting.
int spin_after_number(DBHandle c, int id) {
  if (id == UI_show_sign_Attr) modify_field(c, UI_show_sign_Attr, get(c, UI_show_sign_Attr));
  show_value(c);
  return 0;
}

// The field needs the new format before show_value sends it the number again.
int spin_after_double_format(DBHandle c, int /*id*/) {
  modify_field(c, UI_double_format_Attr, word(vals::text(c, UI_double_format_Attr)));
  show_value(c);
  return 0;
}

int spin_after_digits(DBHandle c, int /*id*/) {
  modify_field(c, UI_digits_Attr, get(c, UI_digits_Attr));
  show_value(c);
  return 0;
}

// Serves both bounds and pushes both, so the field and the box agree whichever one changed.
int spin_after_min_integer(DBHandle c, int /*id*/) {
  modify_field(c, UI_min_integer_Attr, get(c, UI_min_integer_Attr));
  modify_field(c, UI_max_integer_Attr, get(c, UI_max_integer_Attr));
  const int value = get(c, UI_integer_Attr);
  // A value the new bounds leave outside is moved to the nearer one: 50 becomes 40 when Max drops
  // to 40. The store runs post_modify again for the value, which refreshes the field; an unset
  // value passes the clamp and stays unset.
  if (const int v = clamp_integer(c, value); v != value) store_integer(c, v);
  return 0;
}

int spin_after_min_double(DBHandle c, int /*id*/) {
  modify_field_real(c, UI_min_double_Attr, real(c, UI_min_double_Attr));
  modify_field_real(c, UI_max_double_Attr, real(c, UI_max_double_Attr));
  const double value = real(c, UI_double_Attr);
  // As for integers: the value is stored and shown again only when the new bounds moved it.
  if (const double v = clamp_double(c, value); v != value) store_double(c, v);
  return 0;
}

int spin_after_sensitive(DBHandle c, int /*id*/) {
  modify_field(c, UI_sensitive_Attr, get(c, UI_sensitive_Attr));
  return 0;
}

int spin_after_comp_style(DBHandle c, int /*id*/) {
  // Flag 2 is the one for which spin_refresh_colors reads the frame's margins anew, so a style
  // change can also change the box's size.
  _ui_krn_refresh_colors(c, 2);
  return 0;
}

// The field switches type first, then its text is read as the new type, so what stands in the
// field becomes the value of the attribute now in use.
int spin_after_input_type(DBHandle c, int /*id*/) {
  modify_field(c, UI_input_type_Attr, get(c, UI_input_type_Attr));
  parse_text(c, true);
  return 0;
}

// clang-format off
#define UI_SPINBOX_AFTER_MODIFY(X) \
  X(UI_visible_Attr, spin_after_visible) \
  X(UI_mapped_Attr, spin_after_visible) \
  X(UI_integer_Attr, spin_after_number) \
  X(UI_double_Attr, spin_after_number) \
  X(UI_mixed_value_Attr, spin_after_number) \
  X(UI_show_sign_Attr, spin_after_number) \
  X(UI_double_format_Attr, spin_after_double_format) \
  X(UI_digits_Attr, spin_after_digits) \
  X(UI_min_integer_Attr, spin_after_min_integer) \
  X(UI_max_integer_Attr, spin_after_min_integer) \
  X(UI_min_double_Attr, spin_after_min_double) \
  X(UI_max_double_Attr, spin_after_min_double) \
  X(UI_sensitive_Attr, spin_after_sensitive) \
  X(UI_comp_style_Attr, spin_after_comp_style) \
  X(UI_style_aware_Attr, spin_after_comp_style) \
  X(UI_input_type_Attr, spin_after_input_type)
// clang-format on
UI_ATTR_STEPS_DEFINE(kSpinAfterModify, spin_after_step, UI_SPINBOX_AFTER_MODIFY);

// Finds the step of an attribute in the table above. Attributes without one need nothing further
// and give 0.
int post_modify_impl(DBHandle c, int id) {
  const spin_after_step step = _ui_attr_step_of(kSpinAfterModify, id);
  return step != nullptr ? step(c, id) : 0;
}

// The path for values set from outside: spin_validate is handed over as the check, and post_modify
// and modified_op are the same two follow-ups that store_integer and store_double call themselves.
int spin_modify(DBHandle c, int id, const void* value, int count) {
  return _ui_genclass_modify(c, id, value, count, spin_validate, nullptr, post_modify, modified_op);
}

int spin_inquire(DBHandle c, int id, void* out, int* count) {
  if ((integer_attr(id) && doubles(c)) || (double_attr(id) && !doubles(c))) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s cannot be retrieved for the current input type for component: %s",
                  _ui_krn_attr_name(c, id), path(c));
    return -1;
  }
  // A mixed box stands for several values, so reading one is refused. The number still held inside
  // remains the base for the next step.
  if ((id == UI_integer_Attr || id == UI_double_Attr) && mixed(c)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot retrieve %s for component: %s when it is in mixed-value state",
                  _ui_krn_attr_name(c, id), path(c));
    return -1;
  }
  return _ui_genclass_inquire(c, id, out, count);
}

// ---- Set-up ---------------------------------------------------------------------------------

int spin_instance_created(DBHandle c, DBHandle /*source*/) {
  const int type = get(c, UI_input_type_Attr);
  if (type != kInteger && type != kDouble) put(c, UI_input_type_Attr, kInteger);
  if (const int v = get(c, UI_integer_Attr); v != kUnset) put(c, UI_integer_Attr, clamp_integer(c, v));
  put_real(c, UI_double_Attr, clamp_double(c, real(c, UI_double_Attr)));
  // A format the formatter cannot take from a resource: the default one.
  if (!_ui_double_format_ok(vals::text(c, UI_double_format_Attr))) put(c, UI_double_format_Attr, word(kDefaultFormat));
  // Attached at both top and bottom the box would be stretched in height; both attachments are
  // dropped, not just one.
  if (get(c, UI_attach_top_Attr) != 0 && get(c, UI_attach_bottom_Attr) != 0) {
    _ui_msg_info(UI_MSG_USER, "Resetting vertical attachments for SpinBox %s", path(c));
    put(c, UI_attach_top_Attr, 0);
    put(c, UI_attach_bottom_Attr, 0);
  }
  return 0;
}

constexpr int kDecorDims[4] = {UI_left_decor_dim_Attr, UI_top_decor_dim_Attr, UI_right_decor_dim_Attr,
                                UI_bottom_decor_dim_Attr};

// The frame's widths: the "SpinBox" part's margins when decorated; whether
// they changed.
bool store_decoration(DBHandle c) {
  int m[4] = {};
  if (get(c, UI_decorated_Attr) != 0) _ui_style_get_margins(get(c, UI_style_id_Attr), vals::part("SpinBox"), m);
  bool changed = false;
  for (int i = 0; i < 4; ++i) {
    // Compared before the new margin is written over the old one, and gathered over the four
    // sides, each of which is stored whether or not an earlier one differed.
    changed = changed || get(c, kDecorDims[i]) != m[i];
    put(c, kDecorDims[i], m[i]);
  }
  put(c, UI_spin_box_list_outer_shadow_Attr, m[0] != 0 || m[1] != 0 || m[2] != 0 || m[3] != 0 ? 1 : 0);
  return changed;
}

// The margins must be stored before the first size query and layout, which both read them.
int spin_create(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  store_decoration(c);
  return 0;
}

// A new style: redrawn, and a frame of other widths grows or shrinks the
// box by the change, its parent told.
int spin_refresh_colors(DBHandle c, int flags) {
  // Calls with flag 4 or 8 are not acted on, and an unrealized box has nothing to redraw.
  if ((flags & (4 | 8)) != 0 || !vals::realized(c)) return 0;
  modified_op(c, UI_comp_style_Attr);
  if ((flags & 2) == 0) return 0;
  // Saved first, because store_decoration overwrites the margins and the size below changes by the
  // difference.
  int before[4];
  for (int i = 0; i < 4; ++i) before[i] = get(c, kDecorDims[i]);
  if (!store_decoration(c)) return 0;
  const int was[2] = {get(c, UI_width_Attr), get(c, UI_height_Attr)};
  // Width 100 with side margins going from 1 to 3 becomes 100 + 3 + 3 - 1 - 1 = 104, so the room
  // inside stays the same.
  put(c, UI_width_Attr, was[0] + get(c, kDecorDims[0]) + get(c, kDecorDims[2]) - before[0] - before[2]);
  put(c, UI_height_Attr, was[1] + get(c, kDecorDims[1]) + get(c, kDecorDims[3]) - before[1] - before[3]);
  _ui_krn_child_changed(c);
  // Kept at its size, it lays its parts out again inside the new frame.
  if (vals::alive(c) && get(c, UI_width_Attr) == was[0] && get(c, UI_height_Attr) == was[1]) {
    put(c, UI_resized_Attr, 0);
    _ui_krn_resize(c, get(c, UI_x_Attr), get(c, UI_y_Attr), was[0], was[1]);
  }
  return 0;
}

// Called for the field's Activate and Update. The data pointer carries the box's handle as a
// number and is not to be followed.
void field_action(void* data, void* action_word) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  const int action = static_cast<int>(reinterpret_cast<intptr_t>(action_word));
  if (!vals::alive(c) || blocked(c)) return;
  // The typed text confirmed: its value (evaluated) shown whole selected,
  // ready to be typed over, then the action.
  parse_text(c, true);
  // Needed even when the value did not change: 150 typed over 100 with a Max of 100 stores
  // nothing, and only this puts 100 back into the field.
  show_value(c);
  if (!vals::alive(c)) return;
  if (const DBHandle f = field_of(c); f != DB_HANDLE_ERROR)
    _ui_krn_class_do_operation(f, UI_set_selection_position_Op, 0, -1);
  if (!mixed(c)) fire(c, action);
}

// Up and Down held in the field press the buttons; their release lets go.
// The panel hands no key presses on: they are its text area's.
void field_key(void* data, void* action_word) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  if (!vals::alive(c) || get(c, UI_user_input_Attr) != 0) return;
  const DBHandle f = field_of(c);
  // The keys arrive at the text area inside the panel, so the key pressed is read from there and
  // not from the box or the panel.
  const DBHandle text = f != DB_HANDLE_ERROR ? _ui_krn_get_sub_component(f, 0) : DB_HANDLE_ERROR;
  if (text == DB_HANDLE_ERROR) return;
  const int id = ui_key_id(static_cast<ui_keycode_t>(get(text, UI_key_pressed_Attr)));
  if (id != UI_KEY_ID_UP && id != UI_KEY_ID_DOWN) return;
  if (reinterpret_cast<intptr_t>(action_word) == UI_KeyDown_Action) {
    arm(c, id == UI_KEY_ID_UP ? kUp : kDown);
  } else {
    disarm(c);
  }
}

// The text field made once: an InputPanel of the box's type and bounds.
DBHandle make_field(DBHandle c) {
  if (const DBHandle f = field_of(c); f != DB_HANDLE_ERROR) return f;
  const int min = get(c, UI_min_integer_Attr), max = get(c, UI_max_integer_Attr);
  // Columns of -1 means fit the bounds: -5 and 100 have 2 and 3 characters, so 3 columns. The
  // result is stored, so later changes of the bounds do not alter it.
  if (get(c, UI_columns_Attr) == -1) {
    char a[32], b[32];
    std::snprintf(a, sizeof a, "%d", min);
    std::snprintf(b, sizeof b, "%d", max);
    put(c, UI_columns_Attr, static_cast<int>(std::max(std::strlen(a), std::strlen(b))));
  }
  // Passed by address in the list below, so they have to live until the field has been created.
  const double dmin = real(c, UI_min_double_Attr), dmax = real(c, UI_max_double_Attr);
  // Pairs of attribute and value ended by a 0. The last three words are zeros: a spare pair for
  // Digits and the end mark. New pairs belong before the spare one, since it is found by counting
  // from the end.
  intptr_t words[] = {UI_input_type_Attr,     get(c, UI_input_type_Attr),
                      UI_min_integer_Attr,    min,
                      UI_max_integer_Attr,    max,
                      UI_min_double_Attr,     word(&dmin),
                      UI_max_double_Attr,     word(&dmax),
                      UI_double_format_Attr,  word(vals::text(c, UI_double_format_Attr)),
                      UI_show_sign_Attr,      get(c, UI_show_sign_Attr),
                      UI_columns_Attr,        get(c, UI_columns_Attr),
                      UI_min_columns_Attr,    get(c, UI_min_columns_Attr),
                      UI_editable_Attr,       get(c, UI_editable_Attr),
                      UI_sensitive_Attr,      get(c, UI_sensitive_Attr),
                      UI_decorated_Attr,      0,
                      UI_cursor_Attr,         word(vals::text(c, UI_cursor_Attr)),
                      0,                      0,
                      0};
  // Digits of none is the field's default: given only when set.
  if (get(c, UI_digits_Attr) >= 1) {
    words[std::size(words) - 3] = UI_digits_Attr;
    words[std::size(words) - 2] = get(c, UI_digits_Attr);
  }
  ui_arg_cursor args(words);
  const DBHandle f = _ui_krn_create_sub_component(c, kFieldName, UI_InputPanel_Class, UI_NO_KEYCLASS, 0, &args);
  if (f == DB_HANDLE_ERROR) return f;
  // Only after the field has been created, as the list above takes the field's cursor from this
  // attribute.
  put(c, UI_cursor_Attr, word(""));
  // The box's handle and the action are packed into the two pointers, the form field_action takes
  // apart again; nothing has to be allocated or freed.
  for (int action : {kActivate, kUpdate}) {
    _ui_krn_set_action_callback(f, action, field_action, reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                                reinterpret_cast<void*>(static_cast<intptr_t>(action)));
  }
  if (const DBHandle text = _ui_krn_get_sub_component(f, 0); text != DB_HANDLE_ERROR) {
    for (int action : {UI_KeyDown_Action, UI_KeyUp_Action}) {
      _ui_krn_set_action_callback(text, action, field_key, reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                                  reinterpret_cast<void*>(static_cast<intptr_t>(action)));
    }
  }
  _ui_krn_manage(f);
  return f;
}

// The first size query is also where the field is made, as the box's size follows from it.
int spin_get_size(DBHandle c, int* size, const void* minimum_out) {
  // An Integer nobody set gets its start value here, before the field is made, so the field has a
  // number to show from the beginning.
  if (!vals::realized(c) && get(c, UI_integer_Attr) == kUnset) {
    put(c, UI_integer_Attr, vals::start_value(c));
  }
  const DBHandle f = make_field(c);
  show_value(c);
  parse_text(c, true);
  int field[2] = {}, preferred[2] = {};
  if (f != DB_HANDLE_ERROR) _ui_krn_get_size(f, field, preferred);
  // Side margins of 1, a field 60 wide and buttons 16 wide give 1 + 1 + 60 + 16 + 2 = 80. The
  // buttons add nothing to the height, as they share the field's.
  size[0] = get(c, UI_left_decor_dim_Attr) + get(c, UI_right_decor_dim_Attr) + field[0] + button_width(c) + 2;
  size[1] = get(c, UI_top_decor_dim_Attr) + get(c, UI_bottom_decor_dim_Attr) + field[1];
  // The minimum is the size itself, so the box does not ask to be made smaller than its field and
  // buttons.
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = size[0];
    m[1] = size[1];
  }
  return 0;
}

// The timers carry the box's handle, so they are stopped before the parts they act on are taken
// down. A new timer attribute has to be added here too.
void stop_timers(DBHandle c) {
  for (int t : {UI_spin_box_wheel_timer_Attr, UI_spin_box_update_timer_Attr, UI_spin_box_delay_timer_Attr, UI_spin_box_repeat_timer_Attr}) _ui_value_kill_timer(c, t);
}

// Doubles as the realization: the first call creates the native part, and this and later calls
// place it, its buttons and the field.
int spin_resize(DBHandle c) {
  const ops* o = platform();
  if (o == nullptr) return 0;
  if (!vals::realized(c)) {
    // Both states start at -1, so the first drawing of a button is not taken for a change to
    // animate.
    const int none[2] = {-1, -1};
    _ui_attr_modify(c, UI_style_states_Attr, none, 2);
    if (o->base.create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) return -1;
  }
  if (!vals::realized(c)) return 0;
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  layout_t l{};
  if (!layout(c, w, h, &l)) return -1;
  const int outer[4] = {get(c, UI_x_Attr), get(c, UI_y_Attr), w, h};
  o->place(c, outer, l.up, l.down);
  // The field is placed last, inside the box, at the text rectangle from layout.
  if (const DBHandle f = field_of(c); f != DB_HANDLE_ERROR)
    _ui_krn_resize(f, l.text[0], l.text[1], l.text[2], l.text[3]);
  return 0;
}

// Takes the visible parts down but keeps the field's record, so make_field finds it again if the
// box is shown later.
int spin_unrealize(DBHandle c) {
  stop_timers(c);
  if (const DBHandle f = field_of(c); f != DB_HANDLE_ERROR) _ui_krn_unrealize(f);
  if (const ops* o = platform(); o != nullptr && vals::realized(c)) o->base.destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

// Goes from the outside in: timers, field, native part and finally the record through the
// superclass. After the last call c must not be used.
int spin_destroy(DBHandle c) {
  stop_timers(c);
  // The field is a key the tree's teardown leaves to its owner.
  if (const DBHandle f = field_of(c); f != DB_HANDLE_ERROR) _ui_krn_destroy_tree(f);
  if (const ops* o = platform(); o != nullptr && vals::realized(c)) o->base.destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return g_super_destroy != nullptr ? g_super_destroy(c) : _ui_genclass_destroy(c);
}

// The box takes no typing itself, so focus given to it goes on to the field; with no field yet it
// reports 0.
int spin_focus(DBHandle c) {
  const DBHandle f = field_of(c);
  return f != DB_HANDLE_ERROR ? _ui_krn_set_focus(f) : 0;
}

int spin_get_nursery(DBHandle c, DBHandle /*child*/, DBHandle* nursery) {
  *nursery = c;
  return 0;
}

int spin_mousewheel(DBHandle c, int /*x*/, int /*y*/, int code, int /*amount*/) {
  uit()._ui_help_event(c, 4);
  const int id = ui_key_id(static_cast<ui_keycode_t>(code));
  // Key id 11 counts as both down and fast, 7 as down and 10 as fast; any other id is a plain step
  // up.
  const bool down = id == 7 || id == 11, fast = id == 10 || id == 11;
  // A notch that moves nothing, as at a bound without Wrap, returns 0 for not used.
  if (!step(c, down ? kDown : kUp, fast)) return 0;
  if (!vals::alive(c) || mixed(c)) return 1;
  // Starts or prolongs the wheel run described by kWheel, whose end comes back through
  // timer_callback.
  vals::wheel_stepped(c, kWheel);
  return 1;
}

int spin_action_notify(DBHandle c) { return vals::wheel_action_notify(c, kWheel); }

// What the class leaves to its superclass.
int spin_super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

// The amount is added as given, without direction(), so a positive one raises the number even when
// Min is above Max. Bounds and Wrap apply as for a button.
int spin_increment_integer(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  step_integer(c, args->next_int());
  return 0;
}

int spin_increment_double(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  step_double(c, args->next_double());
  return 0;
}

// The arguments are handed on unread, so the field's own operation takes them from the start.
int spin_set_font(DBHandle c, int operation, ui_arg_cursor* args) {
  const DBHandle f = field_of(c);
  return f != DB_HANDLE_ERROR ? _ui_krn_class_do_voperation(f, operation, args) : 0;
}

// The first argument is read only to get to the second, the pointer that receives the answer: 0,
// no focus taken.
int spin_take_focus_on_action(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* args) {
  args->next_int();
  if (auto* takes = static_cast<int*>(args->next_ptr()); takes != nullptr) *takes = 0;
  return 0;
}

// Puts a recorded value back as if the user had entered it. It is checked like an application's
// value, then stored with the full notification; a refused one leaves the box as it was.
int spin_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  const int action = args->next_int();
  if (action != kActivate && action != kUpdate && action != UI_Input_Action) return spin_super(c, operation, args);
  _ui_krn_display_menu_path(c);
  if (doubles(c)) {
    const double v = args->next_double();
    if (spin_validate(c, UI_double_Attr, &v, 0) != 0) return -1;
    store_double(c, v);
  } else {
    const int v = args->next_int();
    if (spin_validate(c, UI_integer_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(v)), 0) != 0)
      return -1;
    store_integer(c, v);
  }
  return 0;
}

// clang-format off
#define UI_SPINBOX_OPERATIONS(X) \
  X(UI_increment_integer_Op, spin_increment_integer) \
  X(UI_increment_double_Op, spin_increment_double) \
  X(UI_set_font_Op, spin_set_font) \
  X(UI_take_focus_on_action_Op, spin_take_focus_on_action)
// Kept apart from the operations above: the list given to the class records in get_methods is the
// listed one, while spin_do_operation runs from the table of rows.
#define UI_SPINBOX_UNLISTED_OPERATIONS(X) \
  X(UI_replay_action_Op, spin_replay_action)
// clang-format on

UI_OP_TABLE_DEFINE(kSpinBoxOps, UI_SPINBOX_OPERATIONS, UI_SPINBOX_UNLISTED_OPERATIONS)

int spin_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  // An operation without a row goes to spin_super, so the superclass's operations keep working on
  // the box.
  return _ui_krn_op_table_run(kSpinBoxOps_rows, spin_super, c, operation, args);
}

// ---- Trail ----------------------------------------------------------------------------------

// Activate, Update and Input carry the value of the box's type: its
// Integer, or its Double.
bool carries_value(int action) { return action == kActivate || action == kUpdate || action == UI_Input_Action; }
// The attribute that holds the value at present; it changes with the input type, so it is asked
// for each time.
int value_attr(DBHandle c) { return doubles(c) ? UI_double_Attr : UI_integer_Attr; }

// Returns 1 when the value was written and -1 on failure. Other actions go to the superclass,
// whose method is stored under a general type and must be cast back to its real one before the
// call.
int spin_write_trail(DBHandle c, int action) {
  if (carries_value(action)) return _ui_trail_write_attr(c, value_attr(c), 1, UI_TRAIL_END_LINE) == 0 ? 1 : -1;
  return g_super_write_trail != nullptr
             ? reinterpret_cast<ui_trail_writer>(reinterpret_cast<void (*)()>(g_super_write_trail))(c, action)
             : -1;
}

// The value read goes through the class's checks, as the application's.
int spin_read_trail(DBHandle c, int action, const char16_t** cursor) {
  if (!carries_value(action)) {
    return g_super_read_trail != nullptr
               ? reinterpret_cast<ui_trail_reader>(reinterpret_cast<void (*)()>(g_super_read_trail))(c, action,
                                                                                                 cursor)
               : -1;
  }
  if (doubles(c)) {
    double v = 0;
    if (_ui_trail_read_attr(UI_double_Attr, &v, cursor) < 0) return -1;
    // The double goes by address and the integer below in the pointer itself, the two forms
    // spin_validate expects.
    return spin_modify(c, UI_double_Attr, &v, 1);
  }
  int v = 0;
  if (_ui_trail_read_attr(UI_integer_Attr, &v, cursor) < 0) return -1;
  return spin_modify(c, UI_integer_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(v)), 1);
}

int spin_action_attrs(DBHandle c, int action, int* first, int* second) {
  *first = action == kActivate || action == kUpdate ? value_attr(c) : 0;
  *second = 0;
  return 0;
}

// Draws the box into any gc at area, which holds x, y, width and height. The layout is made for
// that size and each part is then moved by the area's corner.
int spin_draw_foreground(DBHandle c, void* gc, const void* area) {
  const auto* a = static_cast<const int*>(area);
  auto* g = static_cast<ui_gc_t*>(gc);
  draw_frame(c, g, a, false);
  layout_t l{};
  if (!layout(c, a[2], a[3], &l)) return 0;
  for (auto [button, r] : {std::pair{kUp, l.up}, {kDown, l.down}}) {
    const int moved[4] = {r[0] + a[0], r[1] + a[1], r[2], r[3]};
    // Marks of -1 draw the button as last recorded and leave the record alone, so this drawing
    // does not disturb a later transition.
    draw_button(c, g, moved, button, -1);
  }
  if (const DBHandle f = field_of(c); f != DB_HANDLE_ERROR) {
    const int text[4] = {l.text[0] + a[0], l.text[1] + a[1], l.text[2], l.text[3]};
    _ui_krn_draw_foreground(f, gc, text);
  }
  return 0;
}

}  // namespace

int get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_spinbox_get_methods";
  // Done first, so that a failure leaves the method tables untouched.
  if (ctnr::add_class_records(class_key, {fn, UI_SpinBox_Class, kPrivate, kDefaults, kApplAttrs,
                                          kSpinBoxOps_listed,
                                          {kActivate, kUpdate, static_cast<int>(UI_Input_Action)},
                                          kTrailInteger, kTrailActions}) != 0)
    return -1;
  // These four must be saved before the assignments below replace them; saved later, they would
  // point at the class's own methods and each call to the superclass would come back here without
  // end.
  g_super_do_operation = m->do_operation;
  g_super_destroy = m->destroy;
  g_super_write_trail = m->write_trail_data;
  g_super_read_trail = m->read_trail_data;
  a->init_component = spin_instance_created;
  b->init_instance = vals::setup;
  b->create_instance = spin_create;
  m->modify = spin_modify;
  m->inquire = spin_inquire;
  m->do_operation = spin_do_operation;
  m->destroy = spin_destroy;
  m->resize = spin_resize;
  m->set_focus = spin_focus;
  m->get_size = spin_get_size;
  m->mousewheel = spin_mousewheel;
  m->get_nursery = spin_get_nursery;
  m->action_notify = spin_action_notify;
  m->unrealize = spin_unrealize;
  m->draw_foreground = spin_draw_foreground;
  m->get_action_attrs = spin_action_attrs;
  // These three have other signatures than the table's slot, so they are stored through a cast;
  // whoever calls them has to cast back to the real type, as spin_write_trail does for the
  // superclass's.
  m->refresh_colors = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(spin_refresh_colors));
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(spin_write_trail));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(spin_read_trail));
  return 0;
}

int post_modify(DBHandle c, int id) { return post_modify_impl(c, id); }

}  // namespace spin

int _ui_spinbox_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                            ui_instance_methods* m) {
  return spin::get_methods(class_key, a, b, m);
}
