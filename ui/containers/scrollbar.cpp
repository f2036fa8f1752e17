// The ScrollBar's class: its records, its value model (a position snapped
// to Intervals steps of the range, never beyond the page), the checks of
// changes and what follows them, and its operations.
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "container_common.h"
#include "scrollbar_internal.h"
#include "uicomponents/superclass.h"
#include "uicontainers/scrollbar.h"
#include "uikernel/action_ids.h"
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
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/fonts.h"
#include "uiplatform/replay_wait.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/trail.h"
#include "value_common.h"
#include "values_internal.h"

namespace sbar {

// Counterpart of put for attributes that hold an address. The pointer goes to the kernel whole,
// where a trip through int would cut it on a 64-bit build.
void put_ptr(DBHandle c, int attribute, void* value) { _ui_attr_modify_value(c, attribute, value); }
bool vertical(DBHandle c) { return get(c, UI_orientation_Attr) != 0; }

namespace {

// The range's bounds in order of the attributes, and the step of one
// interval (0 when there is none to take).
struct range {
  // Max may lie below Min, and the bar then counts downward. Positions are therefore kept as a
  // distance from Min, and sign() turns such a distance back into a value.
  int min, max, intervals;
  double step;
  int sign() const { return max < min ? -1 : 1; }
  // Widened before the subtraction, since two int bounds can lie further apart than an int holds:
  // -2000000000 to 2000000000 spans 4000000000.
  int64_t span() const { return std::llabs(static_cast<int64_t>(max) - min); }
};
// Reads the attributes afresh on each call, so a result is good only until one of them changes. A
// negative Intervals also leaves the step at 0.
range range_of(DBHandle c) {
  range r{get(c, UI_min_integer_Attr), get(c, UI_max_integer_Attr), get(c, UI_intervals_Attr), 0.0};
  // Intervals 0 leaves one position, Min: no step to divide by.
  if (r.intervals > 0) r.step = static_cast<double>(r.span()) / r.intervals;
  return r;
}
// Adds 0.5 and truncates.
int64_t rounded(double v) { return static_cast<int64_t>(v + 0.5); }

}  // namespace

// The unset mark passes through untouched, so callers can tell a bar without a position from one
// at its lower bound. The bounds are sorted first because std::clamp needs low <= high and Min may
// be the larger one.
int clamp(DBHandle c, int value) {
  if (value == kUnset) return value;
  const range r = range_of(c);
  const int low = std::min(r.min, r.max), high = std::max(r.min, r.max);
  return std::clamp(value, low, high);
}

// Gives the step a value belongs to, counted from Min, and optionally that step's own value. A
// negative limit means no limit. With a step of at least 1, the result is the last step whose
// rounded position does not pass the value. The unset mark counts as step 0.
int value_to_index(DBHandle c, int value, int limit, int* snapped_out) {
  const range r = range_of(c);
  const int v = clamp(c, value);
  const int64_t d = v == kUnset ? 0 : std::llabs(static_cast<int64_t>(v) - r.min);
  int64_t k = 0;
  // Takes the nearest step first, because positions are rounded to whole numbers. With 0 to 100 in
  // 3 intervals the step is 33.33 and position 1 is 33; plain truncation of 33 / 33.33 would put
  // the value 33 on step 0.
  if (r.step > 0.0) k = static_cast<int64_t>(std::floor(static_cast<double>(d) / r.step + 0.5));
  if (limit >= 0 && limit < k) k = limit;
  // Goes back one when the nearest step lies beyond the value. In the same range of 3 intervals,
  // 60 is nearest to step 2 at 67, which is past it, so it becomes step 1 and snaps to 33.
  if (k > 0 && rounded(static_cast<double>(k) * r.step) > d) --k;
  if (snapped_out != nullptr) {
    *snapped_out =
        _ui_clamp_to_int_range(r.min + rounded(static_cast<double>(k) * r.step) * r.sign());
  }
  return static_cast<int>(k);
}

// The way back from a step to its value; an index outside 0 to Intervals is pulled to the nearer
// end. With Min 100, Max 0 and 10 intervals, index 3 gives 100 - 30 = 70.
int index_to_value(DBHandle c, int index) {
  const range r = range_of(c);
  const int64_t k = std::clamp<int64_t>(index, 0, std::max(r.intervals, 0));
  return _ui_clamp_to_int_range(r.min + rounded(r.step * static_cast<double>(k)) * r.sign());
}

// The last step at which a whole page still fits: 100 intervals with a page of 10 give 90. A
// negative page counts as 0, and a page longer than Intervals leaves only step 0.
int page_limit(DBHandle c) {
  return std::max(0, get(c, UI_intervals_Attr) - std::max(0, get(c, UI_page_intervals_Attr)));
}

// Also brings a value beyond the range or the page limit back to the last allowed step: with 0 to
// 100, 100 intervals and a page of 10, 95 becomes 90. It depends on Intervals and PageIntervals,
// so both must be settled before it is called.
int snapped(DBHandle c, int value) {
  if (value == kUnset) return value;
  int out = value;
  value_to_index(c, value, page_limit(c), &out);
  return out;
}

}  // namespace sbar

using namespace sbar;

namespace {

// The defaults table stores each value as an intptr_t, so the "no key" handle is converted once
// here.
constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
// The FontSize default is given by address, so this constant must live as long as the table that
// points to it.
const double kNoFontSize = 0.0;
using vals::kDefaultMax, vals::kDefaultMin;

// The superclass's operation handler, taken in _ui_scrollbar_get_methods before the class puts its
// own in the same slot. Null until then.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

const ui_class_attr_name kPrivate[] = {
    {UI_scroll_bar_armed_Attr, "_ScrollBarArmed"},    {UI_scroll_bar_timer_type_Attr, "_TimerType"},
    {UI_scroll_bar_scroll_timer_Attr, "_ScrollTimer"}, {UI_scroll_bar_dependent_data_Attr, "_DependentData"},
    {UI_scroll_bar_update_timer_Attr, "_UpdateTimer"}, {UI_scroll_bar_wheel_timer_Attr, "_WheelTimer"},
    {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_cursor_Attr, 0}, {UI_sensitive_Attr, 1}, {UI_style_states_Attr, 0},
    {UI_font_class_Attr, 0}, {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0},
    {UI_font_style_Attr, 0}, {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kNoFontSize)},
    {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 20}, {UI_integer_Attr, kUnset},
    {UI_min_integer_Attr, kDefaultMin}, {UI_max_integer_Attr, kDefaultMax},
    {UI_orientation_Attr, 0}, {UI_length_Attr, 8}, {UI_intervals_Attr, -1},
    {UI_line_intervals_Attr, 1}, {UI_page_intervals_Attr, -1}, {UI_redraw_Attr, 1},
    {UI_tracking_Attr, 0}, {UI_update_delay_Attr, 0}, {UI_scroll_bar_update_timer_Attr, 0},
    {UI_scroll_bar_wheel_timer_Attr, 0}, {UI_scroll_bar_armed_Attr, 0},
    {UI_allow_mouse_wheel_Attr, 1}, {UI_keyboard_input_Attr, 0}, {UI_key_pressed_Attr, 0},
    {UI_always_available_Attr, 0}, {UI_max_width_Attr, 0}, {UI_left_pos_Attr, 0},
    {UI_right_pos_Attr, 0}, {UI_top_pos_Attr, 0}, {UI_bottom_pos_Attr, 0},
    {UI_sel_anchor_pos_Attr, 0}, {UI_scroll_bar_scroll_timer_Attr, 0},
    {UI_scroll_bar_timer_type_Attr, 0}, {UI_button_aspect_Attr, 1}, {UI_auto_sensitive_Attr, 0},
    {UI_scroll_bar_dependent_data_Attr, 0}, {UI_highlight_Attr, 0}, {UI_label_pos_Attr, 0},
    {UI_list_item_height_Attr, 0}, {UI_update_command_Attr, 0}, {UI_update_command_id_Attr, 0},
    {UI_arm_command_Attr, 0}, {UI_arm_command_id_Attr, 0}, {UI_disarm_command_Attr, 0},
    {UI_disarm_command_id_Attr, 0}, {UI_ATTR_LIST_END, 0},
};
// Unlike kPrivate and kDefaults this list has no end marker; its length is checked by the
// assertion below, which has to change with it. The attributes of kPrivate stay out of it.
const int kApplAttrs[] = {
    UI_width_group_Attr, UI_height_group_Attr, UI_help_text_Attr, UI_cursor_Attr, UI_sensitive_Attr,
    UI_visible_Attr, UI_comp_style_Attr, UI_style_aware_Attr, UI_font_class_Attr, UI_font_name_Attr,
    UI_font_style_Attr, UI_font_size_Attr, UI_foreground_color_Attr, UI_background_color_Attr,
    UI_valid_drop_site_Attr, UI_valid_drop_types_Attr, UI_integer_Attr, UI_min_integer_Attr,
    UI_max_integer_Attr, UI_orientation_Attr, UI_length_Attr, UI_intervals_Attr, UI_line_intervals_Attr,
    UI_page_intervals_Attr, UI_redraw_Attr, UI_tracking_Attr, UI_update_delay_Attr, UI_button_aspect_Attr,
    UI_auto_sensitive_Attr, UI_keyboard_input_Attr, UI_always_available_Attr, UI_modal_overide_Attr,
    UI_user_data_Attr, UI_mapped_Attr, UI_allow_mouse_wheel_Attr, UI_update_command_id_Attr,
    UI_arm_command_id_Attr, UI_disarm_command_id_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 38);
// Update, Arm, Disarm, FocusIn, FocusOut, DragEnter, DragOver, DragLeave,
// Drop; Update and Disarm carry the position.
const int kTrailActions[] = {kUpdate,
                             kArm,
                             kDisarm,
                             UI_FocusIn_Action,
                             UI_FocusOut_Action,
                             UI_DragEnter_Action,
                             UI_DragOver_Action,
                             UI_DragLeave_Action,
                             UI_Drop_Action};
// On replay scrollbar_replay_action reads this position as the argument after the action, for
// Update only.
const int kTrailValue[] = {UI_integer_Attr};

// Shared by set-up, validation and replay, so all three report alike. The arguments are the
// reporting function's name and then the bar's path.
const char* const kOutOfRange =
    "%s - integer value specified is outside of the current range for scrollbar: %s";

// The unset mark is never outside, which lets set-up accept a bar that has no position yet.
bool outside(DBHandle c, int value) { return value != kUnset && clamp(c, value) != value; }
// A value given from outside (the application, a trail line): the unset
// mark is no position unless the range holds it.
bool refused(DBHandle c, int value) {
  if (value != kUnset) return outside(c, value);
  // clamp returns the unset mark unchanged and so can't judge it; here it is compared with the
  // bounds as an ordinary number.
  const int low = get(c, UI_min_integer_Attr), high = get(c, UI_max_integer_Attr);
  return value < std::min(low, high) || value > std::max(low, high);
}
int64_t span_of(DBHandle c) {
  return std::llabs(static_cast<int64_t>(get(c, UI_max_integer_Attr)) -
                    get(c, UI_min_integer_Attr));
}

// ---- Set-up
// --------------------------------------------------------------------------------------

int scrollbar_init_resource(DBHandle c, DBHandle /*source*/) {
  static const char* const fn = "scrollbar_init_resource";
  const int64_t span = span_of(c);
  const int intervals = get(c, UI_intervals_Attr);
  // A negative count, the default, asks for one interval per whole number: 0 to 100 gives 100.
  if (intervals < 0) {
    put(c, UI_intervals_Attr, _ui_clamp_to_int_range(span));
  } else if (intervals > span) {
    // Said, and the bar is made all the same: a refusal would drop it.
    _ui_msg_error(UI_MSG_APPLICATION,
                  "%s - number of intervals specified is > range of the scrollbar: %s", fn,
                  path(c));
  }
  // Read again because the default may just have been filled in; the line and page counts below
  // are judged against the final number.
  const int n = get(c, UI_intervals_Attr);
  if (const int line = get(c, UI_line_intervals_Attr); line < 0 || line > n)
    put(c, UI_line_intervals_Attr, 1);
  // An unset or impossible page becomes a tenth of the intervals, in whole numbers: 100 gives 10,
  // and fewer than 10 give 0.
  if (const int page = get(c, UI_page_intervals_Attr); page < 0 || page > n)
    put(c, UI_page_intervals_Attr, n / 10);
  const int value = get(c, UI_integer_Attr);
  // Unlike too many intervals, a position outside the range fails the set-up.
  if (outside(c, value)) {
    _ui_msg_error(UI_MSG_APPLICATION, kOutOfRange, fn, path(c));
    return -1;
  }
  // Comes last because snapping uses the intervals and the page settled above. An unset position
  // is left for scrollbar_create to fill.
  if (value != kUnset) put(c, UI_integer_Attr, snapped(c, value));
  return 0;
}

// Declared early because scrollbar_create needs it ahead of the table of steps it looks in.
int post_modify(DBHandle c, int id);

int scrollbar_create(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  vals::load_cursor(c);
  if (get(c, UI_integer_Attr) == kUnset) {
    put(c, UI_integer_Attr, vals::start_value(c));
    // The start value takes the same path as a later change, so it is snapped to a step and the
    // bar is laid out for it.
    post_modify(c, UI_integer_Attr);
  }
  return 0;
}

// ---- Changes
// --------------------------------------------------------------------------------------

int scrollbar_validate(DBHandle c, int id, const void* value, int /*count*/) {
  static const char* const fn = "scrollbar_validate";
  // Integer attributes arrive in the pointer itself. For other attributes v has no meaning and
  // must not be used.
  const int v = static_cast<int>(reinterpret_cast<intptr_t>(value));
  if (vals::fixed_when_managed(id)) return vals::refuse_when_managed(c, id, "ScrollBar");
  switch (id) {
    case UI_integer_Attr:
      // A position between two steps is accepted here and snapped once it is stored.
      if (!refused(c, v)) return 0;
      _ui_msg_error(UI_MSG_APPLICATION, kOutOfRange, fn, path(c));
      return -1;
    case UI_intervals_Attr:
      // Stricter than set-up, which reports too many intervals but still makes the bar.
      if (v <= span_of(c)) return 0;
      _ui_msg_error(
          UI_MSG_APPLICATION,
          "%s - number of intervals specified is greater than the range of the scrollbar: %s", fn,
          path(c));
      return -1;
    default: return 0;
  }
}

// Hands a change to the native part. Without one, or before the bar is realized, there is nothing
// to update and the change counts as done.
int modified_op(DBHandle c, int id) {
  const sbar::ops* o = platform();
  return o != nullptr && realized(c) ? o->modified(c, id) : 0;
}

using sbar_after_step = int (*)(DBHandle c, int id);

int sbar_after_visible(DBHandle c, int id) {
  vals::visibility_changed(c, id);
  return 0;
}

int sbar_after_sensitive(DBHandle c, int /*id*/) {
  relayout(c);
  return 0;
}

// Restores the rules between range, intervals, page and position after any of them changed. The
// order matters: intervals are cut to the span, the page to the intervals, and only then is the
// position snapped, as its limit depends on both. With 0 to 100, 100 intervals, page 10 and
// position 90, setting Max to 50 gives 50 intervals, a limit of 40 and position 40.
int sbar_after_range(DBHandle c, int /*id*/) {
  const int span = _ui_clamp_to_int_range(span_of(c));
  if (get(c, UI_intervals_Attr) > span) put(c, UI_intervals_Attr, span);
  if (get(c, UI_page_intervals_Attr) > get(c, UI_intervals_Attr))
    put(c, UI_page_intervals_Attr, get(c, UI_intervals_Attr));
  const int value = get(c, UI_integer_Attr);
  // Stored with put and not set_integer, which would run this step again from inside itself. An
  // unset position comes through both calls unchanged and is not written.
  if (const int s = snapped(c, clamp(c, value)); s != value) put(c, UI_integer_Attr, s);
  relayout(c);
  if (get(c, UI_auto_sensitive_Attr) != 0 && realized(c)) {
    const int now = get(c, UI_integer_Attr);
    // The far end is the snapped Max, not Max, because the page holds the position back: 0 to 100
    // in 100 intervals with a page of 10 ends at 90.
    const bool at_end =
        now == get(c, UI_min_integer_Attr) || now == snapped(c, get(c, UI_max_integer_Attr));
    // The recorded states are tested too, so the native part can also be called when the position
    // is at neither end.
    if (at_end || recorded_state(c, 0) == 4 || recorded_state(c, 4) == 4)
      modified_op(c, UI_auto_sensitive_Attr);
  }
  return 0;
}

int sbar_after_line_intervals(DBHandle c, int /*id*/) {
  if (get(c, UI_line_intervals_Attr) > get(c, UI_intervals_Attr))
    put(c, UI_line_intervals_Attr, get(c, UI_intervals_Attr));
  return 0;
}

// clang-format off
#define UI_SCROLLBAR_AFTER_MODIFY(X) \
  X(UI_visible_Attr, sbar_after_visible) \
  X(UI_mapped_Attr, sbar_after_visible) \
  X(UI_sensitive_Attr, sbar_after_sensitive) \
  X(UI_redraw_Attr, sbar_after_sensitive) \
  X(UI_integer_Attr, sbar_after_range) \
  X(UI_min_integer_Attr, sbar_after_range) \
  X(UI_max_integer_Attr, sbar_after_range) \
  X(UI_intervals_Attr, sbar_after_range) \
  X(UI_page_intervals_Attr, sbar_after_range) \
  X(UI_line_intervals_Attr, sbar_after_line_intervals)
// clang-format on
UI_ATTR_STEPS_DEFINE(kScrollBarAfterModify, sbar_after_step, UI_SCROLLBAR_AFTER_MODIFY);

// Runs the follow-up the table names for the attribute; one without an entry needs none and
// succeeds. The new value must already be stored, since the steps read it back from the bar.
int post_modify(DBHandle c, int id) {
  const sbar_after_step step = _ui_attr_step_of(kScrollBarAfterModify, id);
  return step != nullptr ? step(c, id) : 0;
}

int scrollbar_modify(DBHandle c, int id, const void* value, int count) {
  return _ui_genclass_modify(c, id, value, count, scrollbar_validate, nullptr, post_modify,
                             modified_op);
}

// The native part hears of the change first; if that fails, the follow-up is skipped.
int scrollbar_modify_notify(DBHandle c, int id) {
  if (_ui_genclass_modify_notify(c, id, modified_op) != 0) return -1;
  return post_modify(c, id);
}

// ---- Operations
// -----------------------------------------------------------------------------------

// A replayed position is reached as a person would: the pointer over the
// arrow toward it, one step, the double-click time, then a step every 50 ms.
void replay_value(DBHandle c, int target) {
  const int limit = page_limit(c);
  // Progress is compared in steps, not values, so a target between two steps still counts as
  // reached.
  const int want = value_to_index(c, target, limit, nullptr);
  int first = 1;
  // The guard allows at most Intervals + 1 rounds. It ends a walk whose steps jump back and forth
  // over the target, and the key check ends one whose bar was destroyed during a wait.
  for (int guard = 0; guard <= get(c, UI_intervals_Attr) && db_key_is_valid(c) != 0; ++guard) {
    const int now = value_to_index(c, get(c, UI_integer_Attr), limit, nullptr);
    if (now == want) break;
    const int part = now < want ? kIncrease : kDecrease;
    // Only a realized bar has arrows on the screen to point at; the pointer goes to the middle of
    // the arrow's rectangle. An unrealized bar is stepped without it.
    if (realized(c)) {
      parts p{};
      layout(c, get(c, UI_width_Attr), get(c, UI_height_Attr), &p, false);
      const int* r = part == kIncrease ? p.increase : p.decrease;
      _ui_krn_class_do_operation(c, UI_move_cursor_Op, r[0] + r[2] / 2, r[1] + r[3] / 2, 0);
    }
    event(c, kKey, part == kIncrease ? kKeyUp : kKeyDown, 0, 0, kBar);
    // A step that moved nothing would move nothing next time either, so the walk stops without
    // waiting.
    if (value_to_index(c, get(c, UI_integer_Attr), limit, nullptr) == now) break;
    _ui_wait_with_redraw(first != 0 ? _ui_get_double_click_time() : kRepeatInterval);
    first = 0;
  }
  stop_timers(c);
  put(c, UI_scroll_bar_timer_type_Attr, 0);
  put(c, UI_scroll_bar_armed_Attr, 0);
  // Callbacks and redraws during the walk may have destroyed the bar, so the key is tested before
  // the final change.
  if (db_key_is_valid(c) == 0) return;
  // The walk may stop short of the target or pass it, so the recorded value is set at the end in
  // any case. It goes through the kernel as an ordinary change; the 0 ends the list.
  intptr_t words[] = {UI_integer_Attr, target, 0};
  ui_arg_cursor list(words);
  _ui_krn_vmodify(c, &list);
  _ui_wait_with_redraw(kRepeatInterval);
}

// What the class leaves to its superclass.
int scrollbar_super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

// Moves the position by a signed amount of value, not of steps. Snapping goes toward Min, so small
// amounts act unevenly: with 0 to 100 in 10 intervals, 50 + 5 stays at 50 while 50 - 5 becomes 40.
int scrollbar_increment_integer(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int value = get(c, UI_integer_Attr);
  const int delta = args->next_int();
  if (value == kUnset) return 0;
  // Added in 64 bits and cut to int before the range is applied, so a huge delta ends at a bound
  // instead of wrapping round.
  const int next =
      snapped(c, clamp(c, _ui_clamp_to_int_range(static_cast<int64_t>(value) + delta)));
  // At a limit nothing is stored, and no layout follows.
  if (next != value) set_integer(c, next);
  return 0;
}

int scrollbar_select_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  args->next_int();
  args->next_ptr();
  // The declarators of one declaration are evaluated from left to right, so the arguments are
  // taken in the order x, y, press. Calls placed in a function's argument list would have no such
  // fixed order.
  const int x = args->next_int(), y = args->next_int(), press = args->next_int();
  const sbar::ops* o = platform();
  // press_at is optional in the native table, hence its own null test.
  if (press != 0 && o != nullptr && o->press_at != nullptr && realized(c)) o->press_at(c, x, y);
  return 0;
}

int scrollbar_set_font(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return vals::set_font(c, args, "ScrollBar");
}

int scrollbar_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  const int action = args->next_int();
  // Arm and Disarm move nothing on replay; the position is replayed by Update alone.
  if (action == kArm || action == kDisarm) {
    _ui_krn_display_menu_path(c);
    return 0;
  }
  if (action != kUpdate) return scrollbar_super(c, operation, args);
  _ui_krn_display_menu_path(c);
  const int target = args->next_int();
  // Tested before the walk starts, so a refused target leaves the bar where it was. The message
  // names scrollbar_validate, as for a refused change of the attribute.
  if (refused(c, target)) {
    _ui_msg_error(UI_MSG_APPLICATION, kOutOfRange, "scrollbar_validate", path(c));
    return -1;
  }
  replay_value(c, target);
  // The replay can end with the bar gone, and the help event needs a live one.
  if (db_key_is_valid(c) != 0) uit()._ui_help_event(c, 1);
  return 0;
}

int scrollbar_take_focus_on_action(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* args) {
  // The action is the first argument and must be taken off the list to reach the address for the
  // answer.
  args->next_int();
  if (auto* takes = static_cast<int*>(args->next_ptr()); takes != nullptr) *takes = 0;
  return 0;
}

int scrollbar_popup_allowed(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* args) {
  if (auto* flag = static_cast<int*>(args->next_ptr()); flag != nullptr) *flag = 0;
  return 0;
}

// The kernel asks UI_take_focus_on_action_Op before it delivers an action:
// the bar's actions never move the focus (a press takes it itself when
// KeyboardInput asks).
// clang-format off
#define UI_SCROLLBAR_OPERATIONS(X) \
  X(UI_increment_integer_Op, scrollbar_increment_integer) \
  X(UI_set_font_Op, scrollbar_set_font) \
  X(UI_take_focus_on_action_Op, scrollbar_take_focus_on_action)
#define UI_SCROLLBAR_UNLISTED_OPERATIONS(X) \
  X(UI_select_item_Op, scrollbar_select_item) \
  X(UI_replay_action_Op, scrollbar_replay_action) \
  X(UI_popup_allowed_Op, scrollbar_popup_allowed)
// clang-format on

UI_OP_TABLE_DEFINE(kScrollBarOps, UI_SCROLLBAR_OPERATIONS, UI_SCROLLBAR_UNLISTED_OPERATIONS)

int scrollbar_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kScrollBarOps_rows, scrollbar_super, c, operation, args);
}

// ---- Life
// ------------------------------------------------------------------------------------------

int scrollbar_unrealize(DBHandle c) {
  // Makes a second call harmless, which scrollbar_destroy relies on when the bar was unrealized
  // before.
  if (!realized(c)) return 0;
  put(c, UI_scroll_bar_timer_type_Attr, 0);
  // The timers stop before the native part goes, so that no tick arrives for a part already
  // destroyed.
  stop_timers(c);
  if (const sbar::ops* o = platform(); o != nullptr) o->destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int scrollbar_destroy(DBHandle c) {
  scrollbar_unrealize(c);
  // Called again because scrollbar_unrealize returns early for a bar that is not realized, and
  // would leave its timers running.
  stop_timers(c);
  // The image is released while the bar still exists, since its name is read from the bar's own
  // attribute.
  const char* cursor = static_cast<const char*>(get_ptr(c, UI_cursor_Attr));
  if (cursor != nullptr && *cursor != 0) uigc_image_unload(c, cursor);
  return _ui_genclass_destroy(c);
}

int scrollbar_focus(DBHandle c) {
  const sbar::ops* o = platform();
  return o != nullptr && realized(c) ? o->focus_thumb(c) : 0;
}

int scrollbar_allow_event(DBHandle c, const void* /*event*/) {
  return get(c, UI_always_available_Attr);
}

int scrollbar_mousewheel_method(DBHandle c, int x, int y, int key, int notches) {
  return mousewheel(c, x, y, key, notches);
}

}  // namespace

// Stores first and then runs the follow-up, which snaps the stored value and lays the bar out. The
// value is not checked and nothing is reported; a caller that must refuse a value tests it
// beforehand.
void sbar::set_integer(DBHandle c, int value) {
  put(c, UI_integer_Attr, value);
  post_modify(c, UI_integer_Attr);
}

int _ui_scrollbar_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                              ui_instance_methods* m) {
  static const char* const fn = "_ui_scrollbar_get_methods";
  // The records come first: if they can't be added, the method tables are left as they were.
  if (ctnr::add_class_records(class_key, {fn, UI_ScrollBar_Class, kPrivate, kDefaults, kApplAttrs,
                                          kScrollBarOps_listed, {kUpdate, kDisarm}, kTrailValue,
                                          kTrailActions}) != 0)
    return -1;
  // Must stay ahead of the assignment to do_operation below. Taken after it, the saved pointer
  // would be the class's own handler, and an operation passed to the superclass would call itself
  // without end.
  g_super_do_operation = m->do_operation;
  // Slots not assigned from here on keep the methods they came with.
  a->init_component = scrollbar_init_resource;
  b->init_instance = vals::setup;
  b->create_instance = scrollbar_create;
  m->modify = scrollbar_modify;
  m->do_operation = scrollbar_do_operation;
  m->post_callback = post_callback;
  m->destroy = scrollbar_destroy;
  m->resize = resize;
  m->set_focus = scrollbar_focus;
  m->allow_event = scrollbar_allow_event;
  m->modify_notify = scrollbar_modify_notify;
  m->get_size = get_size;
  m->mousewheel = scrollbar_mousewheel_method;
  m->action_notify = action_notify;
  m->unrealize = scrollbar_unrealize;
  m->draw_foreground = draw_foreground;
  return 0;
}
