// The Slider's class: its records, its value model (a value on the grid of
// its intervals), the checks of changes and what follows them, its
// operations, its interaction (Arm, Update and Disarm as the value
// components share them), its geometry and its drawing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "container_common.h"
#include "slider_internal.h"
#include "uicomponents/display_flags.h"
#include "uicomponents/superclass.h"
#include "uicontainers/slider.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/focus.h"
#include "uiplatform/fonts.h"
#include "uiplatform/keys.h"
#include "uiplatform/replay_wait.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/trail.h"
#include "value_common.h"

namespace sldr {

using vals::get;
using vals::path;
using vals::put;

namespace {

using vals::kDefaultMax, vals::kDefaultMin;
constexpr int kArm = UI_Arm_Action, kDisarm = UI_Disarm_Action, kUpdate = UI_VALUE_UPDATE,
              kWheelEnd = 72;
// Style states of the thumb.
constexpr int kNormal = UI_STATE_NORMAL, kHot = UI_STATE_HOT, kPressed = UI_STATE_PRESSED,
              kDisabled = UI_STATE_DISABLED;

int timer_callback(void* data, void* argument);
void fire(DBHandle c, int code) { _ui_value_fire_action(c, code, timer_callback); }
bool bound(DBHandle c, int action) { return _ui_krn_action_or_command_set(c, action) == 1; }
bool tracking(DBHandle c) { return get(c, UI_tracking_Attr) != 0; }
bool blocked(DBHandle c) { return get(c, UI_user_input_Attr) != 0; }

struct range {
  int64_t min, max;
  int64_t span() const { return std::llabs(max - min); }
};
range range_of(DBHandle c) { return {get(c, UI_min_integer_Attr), get(c, UI_max_integer_Attr)}; }

// Intervals, with none (0, or not yet set up) counting as one per integer.
int64_t intervals(DBHandle c) {
  const int n = get(c, UI_intervals_Attr);
  const int64_t span = range_of(c).span();
  return n > 0 ? n : std::max<int64_t>(span, 1);
}

int modified_op(DBHandle c, int id) {
  const vals::ops* o = platform();
  return o != nullptr && vals::realized(c) ? o->modified(c, id) : 0;
}

int post_modify(DBHandle c, int id);

// Stores the attribute, moves the native part and runs the post-modify.
void set_value(DBHandle c, int id, int value) {
  put(c, id, value);
  modified_op(c, id);
  post_modify(c, id);
}

void increment(DBHandle c, int64_t delta) {
  const int value = get(c, UI_integer_Attr);
  if (value == kUnset) return;
  const int next = snap(c, clamp(c, _ui_clamp_to_int_range(value + delta)), false);
  if (next != value) set_value(c, UI_integer_Attr, next);
}

void finish(DBHandle c) { vals::end_interaction(c, timer_callback); }

const vals::wheel_run kWheel{UI_slider_update_timer_Attr, UI_slider_wheel_timer_Attr, timer_callback, kWheelEnd, finish};

int timer_callback(void* data, void* argument) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  const int code = static_cast<int>(reinterpret_cast<intptr_t>(argument));
  if (vals::alive(c)) vals::timer_ended(c, code, kWheel);
  return 0;
}

int64_t offset(DBHandle c, int length) {
  const range r = range_of(c);
  if (r.max == r.min) return 0;
  int v = clamp(c, get(c, UI_integer_Attr));
  if (v == kUnset) v = static_cast<int>(r.min);
  return (v - r.min) * length / (r.max - r.min);
}

int thumb_part(DBHandle c) {
  const int align = get(c, UI_alignment_Attr);
  if (get(c, UI_orientation_Attr) == 0)
    return vals::part(align == 3   ? "SliderHorzTopButton"
                      : align == 4 ? "SliderHorzBottomButton"
                                   : "SliderHorzButton");
  return vals::part(align == 0   ? "SliderVertLeftButton"
                    : align == 1 ? "SliderVertRightButton"
                                 : "SliderVertButton");
}
int bar_part(DBHandle c) {
  return vals::part(get(c, UI_orientation_Attr) == 0 ? "SliderHorzBar" : "SliderVertBar");
}
void natural(DBHandle c, int part, int* size) {
  size[0] = size[1] = 0;
  if (_ui_style_get_part_size(get(c, UI_style_id_Attr), part, size) != 0) size[0] = size[1] = 0;
}

}  // namespace

int clamp(DBHandle c, int value) {
  if (value == kUnset) return value;
  const range r = range_of(c);
  return static_cast<int>(
      std::clamp<int64_t>(value, std::min(r.min, r.max), std::max(r.min, r.max)));
}

int snap(DBHandle c, int value, bool nearest) {
  if (value == kUnset) return value;
  const range r = range_of(c);
  const int64_t s = std::max<int64_t>(1, r.span() / intervals(c));
  // Half a step toward Max: an inverted range snaps to its nearest too.
  const int64_t half = nearest ? (r.max < r.min ? -(s / 2) : s / 2) : 0;
  return _ui_clamp_to_int_range(r.min + s * ((value - r.min + half) / s));
}

geometry layout(DBHandle c) {
  const int w = get(c, UI_width_Attr) - 4, h = get(c, UI_height_Attr) - 4;
  int t[2] = {}, b[2] = {};
  natural(c, thumb_part(c), t);
  natural(c, bar_part(c), b);
  geometry g{};
  if (get(c, UI_orientation_Attr) == 0) {
    const int along = static_cast<int>(offset(c, w - t[0]));
    g = {{2, 2 + (h - b[1]) / 2, w, b[1]},
         {2 + t[0] / 2, 2 + (h - b[1]) / 2, w - t[0], b[1]},
         {2 + along, 2, t[0], h}};
  } else {
    const int along = static_cast<int>(offset(c, h - t[1]));
    g = {{2 + (w - b[0]) / 2, 2, b[0], h},
         {2 + (w - b[0]) / 2, 2 + t[1] / 2, b[0], h - t[1]},
         {2, 2 + h - t[1] - along, w, t[1]}};
  }
  return g;
}

bool value_from_point(DBHandle c, int x, int y) {
  if (blocked(c)) return false;
  const geometry g = layout(c);
  const bool horizontal = get(c, UI_orientation_Attr) == 0;
  const int64_t length = horizontal ? g.travel[2] : g.travel[3];
  // A slider no longer than its thumb has no travel to pick a value on.
  if (length <= 0) return false;
  const int64_t p = std::clamp<int64_t>(
      horizontal ? x - g.travel[0] : g.travel[1] + g.travel[3] - y, 0, length);
  const range r = range_of(c);
  const int value = snap(c, _ui_clamp_to_int_range(r.min + (r.max - r.min) * p / length), true);
  if (value == get(c, UI_integer_Attr)) return false;
  set_value(c, UI_integer_Attr, value);
  return true;
}

void event(DBHandle c, int code, int x, int y) {
  switch (code) {
    case kBegin:
      if (bound(c, kArm)) fire(c, kArm);
      return;
    case kEnd:
      if (blocked(c)) return;
      put(c, UI_slider_armed_Attr, 0);
      finish(c);
      return;
    case kTrackClick:
      if (value_from_point(c, x, y)) fire(c, UI_VALUE_SCHEDULE);
      return;
    case kFocusIn:
    case kFocusOut: modified_op(c, UI_comp_style_Attr); return;
    case kStepUp:
    case kStepDown: {
      const range r = range_of(c);
      int64_t delta = (r.max - r.min) * get(c, UI_line_intervals_Attr) / intervals(c);
      if (code == kStepDown) delta = -delta;
      const int before = get(c, UI_integer_Attr);
      increment(c, delta);
      if (!vals::alive(c) || get(c, UI_integer_Attr) == before) return;
      if (get(c, UI_slider_armed_Attr) == 0) {
        put(c, UI_slider_armed_Attr, 1);
        event(c, kBegin, 0, 0);
      }
      if (vals::alive(c) && tracking(c)) fire(c, UI_VALUE_SCHEDULE);
      return;
    }
    default: return;
  }
}

void drag(DBHandle c, int x, int y) {
  if (value_from_point(c, x, y) && tracking(c)) fire(c, UI_VALUE_SCHEDULE);
}

bool key(DBHandle c, int code, bool down) {
  const int id = ui_key_id(static_cast<ui_keycode_t>(code));
  if (id < 4 || id > 7) return false;
  if (!down) {
    event(c, kEnd, 0, 0);
  } else {
    event(c, id == 4 || id == 7 ? kStepDown : kStepUp, 0, 0);
  }
  return true;
}

int mousewheel(DBHandle c, int /*x*/, int /*y*/, int code, int /*amount*/) {
  uit()._ui_help_event(c, 4);
  const int id = ui_key_id(static_cast<ui_keycode_t>(code));
  int64_t d = get(c, UI_line_intervals_Attr);
  if (id == 7 || id == 11) d = -d;
  if (get(c, UI_orientation_Attr) == 0) d = -d;
  const range r = range_of(c);
  const int before = get(c, UI_integer_Attr);
  // One step whatever the system's lines per notch.
  increment(c, d * ((r.max - r.min) / intervals(c)));
  if (!vals::alive(c) || get(c, UI_integer_Attr) == before) return 0;
  vals::wheel_stepped(c, kWheel);
  return 1;
}

// ---- Drawing ------------------------------------------------------------------------------

int thumb_state(DBHandle c, int marks) {
  if (get(c, UI_sensitive_Attr, 1) == 0) return kDisabled;
  if ((marks & 2) != 0) return kPressed;
  const int style = get(c, UI_style_id_Attr);
  const bool focused = _ui_focus_get() == c;
  if ((marks & 1) != 0 && _ui_style_defines_part(style, thumb_part(c), kHot) != 0) return kHot;
  if (focused) return _ui_comp_draw_state(c, style, thumb_part(c));
  return kNormal;
}

void draw(DBHandle c, ui_gc_t* gc, const int* origin, int state, bool background) {
  const geometry g = layout(c);
  const int style = get(c, UI_style_id_Attr);
  const bool sensitive = get(c, UI_sensitive_Attr, 1) != 0;
  const int whole[4] = {origin[0], origin[1], get(c, UI_width_Attr), get(c, UI_height_Attr)};
  if (background) _ui_krn_parent_draw_background(c, whole, nullptr, origin, gc);
  const int bar[4] = {g.bar[0] + origin[0], g.bar[1] + origin[1], g.bar[2], g.bar[3]};
  _ui_style_draw_part(gc, style, bar_part(c), sensitive ? kNormal : kDisabled, bar, nullptr,
                      nullptr);
  if (_ui_focus_get() == c && _ui_comp_display_bits23_clear(c) != 0 && _ui_krn_in_popup(c) != 1) {
    const ui_rect_t r{whole[0], whole[1], whole[2], whole[3]};
    _ui_gr_set_foreground(gc, get(c, UI_foreground_color_Attr));
    const int back = get(c, UI_background_color_Attr);
    _ui_gr_set_background(gc, back == 255 ? 20 : back);
    _ui_gr_draw_focus_rect(gc, &r);
  }
  if (state < 0) return;
  const int thumb[4] = {g.thumb[0] + origin[0], g.thumb[1] + origin[1], g.thumb[2], g.thumb[3]};
  _ui_style_draw_part(gc, style, thumb_part(c), state, thumb, nullptr, nullptr);
  const int states[1] = {state};
  _ui_attr_modify(c, UI_style_states_Attr, states, 1);
}

bool animate_thumb(DBHandle c, ui_gc_t* window_gc, const int* origin, int state) {
  void* words = nullptr;
  if (_ui_attr_retrieve(c, UI_style_states_Attr, &words) != 1 || words == nullptr) return false;
  const int before = static_cast<const int*>(words)[0];
  if (before < 0 || before == state) return false;
  const int style = get(c, UI_style_id_Attr), part = thumb_part(c);
  const int ms = _ui_style_transition_duration(style, part, before, part, state);
  if (ms <= 0) return false;
  const geometry g = layout(c);
  const ui_rect_t area{g.thumb[0] + origin[0], g.thumb[1] + origin[1], g.thumb[2], g.thumb[3]};
  ui_gc_t* old_picture = nullptr;
  ui_gc_t* new_picture = nullptr;
  if (_ui_gr_begin_animation(window_gc, &area, nullptr, ms, &old_picture, &new_picture) != 0) return false;
  if (old_picture != nullptr) draw(c, old_picture, origin, before, true);
  draw(c, new_picture, origin, state, true);
  _ui_gr_end_animation(&old_picture, &new_picture);
  return true;
}

}  // namespace sldr

namespace sldr {
namespace {

constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
const double kNoFontSize = 0.0;

int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

const ui_class_attr_name kPrivate[] = {{UI_slider_armed_Attr, "_SliderArmed"},
                                       {UI_slider_update_timer_Attr, "_UpdateTimer"},
                                       {UI_slider_wheel_timer_Attr, "_WheelTimer"},
                                       {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_cursor_Attr, 0}, {UI_sensitive_Attr, 1}, {UI_style_states_Attr, 0},
    {UI_font_class_Attr, 0}, {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0},
    {UI_font_style_Attr, 0}, {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kNoFontSize)},
    {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 255}, {UI_integer_Attr, kUnset},
    {UI_min_integer_Attr, kDefaultMin}, {UI_max_integer_Attr, kDefaultMax},
    {UI_orientation_Attr, 0}, {UI_alignment_Attr, 2}, {UI_length_Attr, 8}, {UI_intervals_Attr, -1},
    {UI_line_intervals_Attr, 1}, {UI_tracking_Attr, 0}, {UI_update_delay_Attr, 0},
    {UI_slider_update_timer_Attr, 0}, {UI_slider_wheel_timer_Attr, 0}, {UI_slider_armed_Attr, 0},
    {UI_allow_mouse_wheel_Attr, 1}, {UI_keyboard_input_Attr, 1}, {UI_update_command_Attr, 0},
    {UI_update_command_id_Attr, 0}, {UI_arm_command_Attr, 0}, {UI_arm_command_id_Attr, 0},
    {UI_disarm_command_Attr, 0}, {UI_disarm_command_id_Attr, 0}, {UI_ATTR_LIST_END, 0},
};
const int kApplAttrs[] = {
    UI_width_group_Attr, UI_height_group_Attr, UI_help_text_Attr, UI_sensitive_Attr, UI_visible_Attr,
    UI_comp_style_Attr, UI_style_aware_Attr, UI_font_class_Attr, UI_font_name_Attr, UI_font_style_Attr,
    UI_font_size_Attr, UI_foreground_color_Attr, UI_background_color_Attr, UI_valid_drop_site_Attr,
    UI_valid_drop_types_Attr, UI_integer_Attr, UI_min_integer_Attr, UI_max_integer_Attr,
    UI_intervals_Attr, UI_line_intervals_Attr, UI_orientation_Attr, UI_alignment_Attr, UI_length_Attr,
    UI_tracking_Attr, UI_update_delay_Attr, UI_user_data_Attr, UI_modal_overide_Attr, UI_cursor_Attr,
    UI_mapped_Attr, UI_update_command_id_Attr, UI_arm_command_id_Attr, UI_disarm_command_id_Attr,
    UI_allow_mouse_wheel_Attr, UI_keyboard_input_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 34);
const int kTrailActions[] = {kUpdate,
                             kArm,
                             kDisarm,
                             UI_FocusIn_Action,
                             UI_FocusOut_Action,
                             UI_DragEnter_Action,
                             UI_DragOver_Action,
                             UI_DragLeave_Action,
                             UI_Drop_Action};
const int kTrailValue[] = {UI_integer_Attr};

const char* const kOutOfRange =
    "%s - integer value specified is outside of the current range for slider: %s";

// ---- Set-up ---------------------------------------------------------------------------------

int slider_init_resource(DBHandle c, DBHandle /*source*/) {
  static const char* const fn = "slider_init_resource";
  const int64_t span = range_of(c).span();
  if (const int n = get(c, UI_intervals_Attr); n < 0) {
    put(c, UI_intervals_Attr, _ui_clamp_to_int_range(span));
  } else if (n > span) {
    // Said, and the slider is made all the same: a refusal would drop it.
    _ui_msg_error(UI_MSG_INTERNAL, "%s - number of intervals specified is > range of the slider: %s",
                  fn, path(c));
  }
  if (const int line = get(c, UI_line_intervals_Attr);
      line < 0 || line > get(c, UI_intervals_Attr))
    put(c, UI_line_intervals_Attr, 1);
  const int value = get(c, UI_integer_Attr);
  if (value != kUnset && clamp(c, value) != value) {
    _ui_msg_error(UI_MSG_INTERNAL, kOutOfRange, fn, path(c));
    return -1;
  }
  if (value != kUnset) put(c, UI_integer_Attr, snap(c, value, false));
  return 0;
}

int slider_create(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  vals::load_cursor(c);
  if (get(c, UI_integer_Attr) == kUnset) set_value(c, UI_integer_Attr, vals::start_value(c));
  return 0;
}

// ---- Changes --------------------------------------------------------------------------------

int slider_validate(DBHandle c, int id, const void* value, int /*count*/) {
  static const char* const fn = "slider_validate";
  const int v = static_cast<int>(reinterpret_cast<intptr_t>(value));
  if (vals::fixed_when_managed(id)) return vals::refuse_when_managed(c, id, "Slider");
  switch (id) {
    case UI_integer_Attr:
      // The unset value is no value to set.
      if (v == kUnset || clamp(c, v) != v) {
        _ui_msg_error(UI_MSG_INTERNAL, kOutOfRange, fn, path(c));
        return -1;
      }
      // Never under the user's hand.
      return get(c, UI_slider_armed_Attr) != 0 ? -1 : 0;
    case UI_min_integer_Attr:
    case UI_max_integer_Attr: return vals::check_bound(c, id, v, fn, kDefaultMin, kDefaultMax);
    case UI_intervals_Attr:
      if (v <= range_of(c).span()) return 0;
      _ui_msg_error(UI_MSG_INTERNAL,
                    "%s - number of intervals specified is greater than the range of the slider: %s",
                    fn, path(c));
      return -1;
    default: return 0;
  }
}

void lower_line_intervals(DBHandle c) {
  if (get(c, UI_line_intervals_Attr) > get(c, UI_intervals_Attr))
    put(c, UI_line_intervals_Attr, get(c, UI_intervals_Attr));
}

using slider_after_step = int (*)(DBHandle c, int id);

int slider_after_visible(DBHandle c, int id) {
  vals::visibility_changed(c, id);
  return 0;
}

int slider_after_range(DBHandle c, int /*id*/) {
  const int span = _ui_clamp_to_int_range(range_of(c).span());
  if (get(c, UI_intervals_Attr) > span) set_value(c, UI_intervals_Attr, span);
  lower_line_intervals(c);
  const int value = get(c, UI_integer_Attr);
  if (const int s = snap(c, clamp(c, value), false); s != value) set_value(c, UI_integer_Attr, s);
  return 0;
}

int slider_after_alignment(DBHandle c, int /*id*/) {
  if (vals::realized(c)) {
    put(c, UI_resized_Attr, 0);
    const int size[2] = {get(c, UI_width_Attr), get(c, UI_height_Attr)};
    _ui_krn_child_resize(c, size);
  }
  return 0;
}

int slider_after_line_intervals(DBHandle c, int /*id*/) {
  lower_line_intervals(c);
  return 0;
}

// clang-format off
#define UI_SLIDER_AFTER_MODIFY(X) \
  X(UI_visible_Attr, slider_after_visible) \
  X(UI_mapped_Attr, slider_after_visible) \
  X(UI_integer_Attr, slider_after_range) \
  X(UI_min_integer_Attr, slider_after_range) \
  X(UI_max_integer_Attr, slider_after_range) \
  X(UI_intervals_Attr, slider_after_range) \
  X(UI_alignment_Attr, slider_after_alignment) \
  X(UI_line_intervals_Attr, slider_after_line_intervals)
// clang-format on
UI_ATTR_STEPS_DEFINE(kSliderAfterModify, slider_after_step, UI_SLIDER_AFTER_MODIFY);

int post_modify(DBHandle c, int id) {
  const slider_after_step step = _ui_attr_step_of(kSliderAfterModify, id);
  return step != nullptr ? step(c, id) : 0;
}

int slider_modify(DBHandle c, int id, const void* value, int count) {
  return _ui_genclass_modify(c, id, value, count, slider_validate, nullptr, post_modify,
                             modified_op);
}

// ---- Operations -----------------------------------------------------------------------------

// What the class leaves to its superclass.
int slider_super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

int slider_increment_integer(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  increment(c, args->next_int());
  return 0;
}

int slider_set_font(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return vals::set_font(c, args, "Slider");
}

int slider_take_focus_on_action(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* args) {
  args->next_int();
  if (auto* takes = static_cast<int*>(args->next_ptr()); takes != nullptr) *takes = 0;
  return 0;
}

int slider_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  const int action = args->next_int();
  if (action != kUpdate) return slider_super(c, operation, args);
  _ui_krn_display_menu_path(c);
  const int value = args->next_int();
  const void* word = reinterpret_cast<const void*>(static_cast<intptr_t>(value));
  if (slider_validate(c, UI_integer_Attr, word, 0) != 0) return -1;
  put(c, UI_integer_Attr, value);
  if (vals::realized(c)) {
    const geometry g = layout(c);
    _ui_krn_class_do_operation(c, UI_move_cursor_Op, g.thumb[0] + g.thumb[2] / 2,
                               g.thumb[1] + g.thumb[3] / 2, 0);
  }
  set_value(c, UI_integer_Attr, value);
  _ui_wait_with_redraw(50);
  if (vals::alive(c)) uit()._ui_help_event(c, 1);
  return 0;
}

// The kernel asks UI_take_focus_on_action_Op before it delivers an action:
// the slider's actions never move the focus (a press takes it itself when
// KeyboardInput asks).
// clang-format off
#define UI_SLIDER_OPERATIONS(X) \
  X(UI_increment_integer_Op, slider_increment_integer) \
  X(UI_set_font_Op, slider_set_font) \
  X(UI_take_focus_on_action_Op, slider_take_focus_on_action)
#define UI_SLIDER_UNLISTED_OPERATIONS(X) \
  X(UI_replay_action_Op, slider_replay_action)
// clang-format on

UI_OP_TABLE_DEFINE(kSliderOps, UI_SLIDER_OPERATIONS, UI_SLIDER_UNLISTED_OPERATIONS)

int slider_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kSliderOps_rows, slider_super, c, operation, args);
}

// ---- Life -----------------------------------------------------------------------------------

int slider_unrealize(DBHandle c) {
  if (!vals::realized(c)) return 0;
  _ui_value_kill_timer(c, UI_slider_wheel_timer_Attr);
  _ui_value_kill_timer(c, UI_slider_update_timer_Attr);
  if (const vals::ops* o = platform(); o != nullptr) o->destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int slider_destroy(DBHandle c) {
  slider_unrealize(c);
  _ui_value_kill_timer(c, UI_slider_wheel_timer_Attr);
  _ui_value_kill_timer(c, UI_slider_update_timer_Attr);
  const char* cursor = vals::text(c, UI_cursor_Attr);
  if (cursor != nullptr && *cursor != 0) uigc_image_unload(c, cursor);
  return _ui_genclass_destroy(c);
}

int slider_resize(DBHandle c) {
  const vals::ops* o = platform();
  if (o == nullptr) return 0;
  if (!vals::realized(c)) {
    const int none[1] = {-1};
    _ui_attr_modify(c, UI_style_states_Attr, none, 1);
    if (o->create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) return -1;
  }
  if (!vals::realized(c)) return 0;
  return o->set_geometry(c, get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr),
                         get(c, UI_height_Attr));
}

int slider_get_size(DBHandle c, int* size, const void* minimum_out) {
  const DBHandle font = vals::font_of(c);
  const int along = _ui_font_char_width(font) * get(c, UI_length_Attr) + 12;
  const int across = _ui_font_height(font) + 12;
  const bool horizontal = get(c, UI_orientation_Attr) == 0;
  size[0] = horizontal ? along : across;
  size[1] = horizontal ? across : along;
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = size[0];
    m[1] = size[1];
  }
  return 0;
}

int slider_action_notify(DBHandle c) { return vals::wheel_action_notify(c, kWheel); }

int slider_draw_foreground(DBHandle c, void* gc, const void* area) {
  const auto* a = static_cast<const int*>(area);
  void* words = nullptr;
  int state = get(c, UI_sensitive_Attr, 1) != 0 ? kNormal : kDisabled;
  if (_ui_attr_retrieve(c, UI_style_states_Attr, &words) == 1 && words != nullptr &&
      static_cast<const int*>(words)[0] >= 0)
    state = static_cast<const int*>(words)[0];
  const int origin[2] = {a[0], a[1]};
  draw(c, static_cast<ui_gc_t*>(gc), origin, state, false);
  return 0;
}

int slider_focus(DBHandle c) { return vals::focus(c, platform()); }

int slider_mousewheel(DBHandle c, int x, int y, int code, int notches) {
  return mousewheel(c, x, y, code, notches);
}

}  // namespace
int get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                           ui_instance_methods* m) {
  static const char* const fn = "_ui_slider_get_methods";
  if (ctnr::add_class_records(class_key, {fn, UI_Slider_Class, kPrivate, kDefaults, kApplAttrs,
                                          kSliderOps_listed, {kUpdate, kDisarm}, kTrailValue,
                                          kTrailActions}) != 0)
    return -1;
  g_super_do_operation = m->do_operation;
  a->init_component = slider_init_resource;
  b->init_instance = vals::setup;
  b->create_instance = slider_create;
  m->modify = slider_modify;
  m->do_operation = slider_do_operation;
  m->destroy = slider_destroy;
  m->resize = slider_resize;
  m->get_size = slider_get_size;
  m->mousewheel = slider_mousewheel;
  m->set_focus = slider_focus;
  m->action_notify = slider_action_notify;
  m->unrealize = slider_unrealize;
  m->draw_foreground = slider_draw_foreground;
  return 0;
}

}  // namespace sldr

int _ui_slider_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                           ui_instance_methods* m) {
  return sldr::get_methods(class_key, a, b, m);
}
