// The ThumbWheel's class: its records, the checks of changes and what
// follows them, its operations, turning it by drags and the wheel, and
// drawing its ribs at the rotation the value gives.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "container_common.h"
#include "thumbwheel_internal.h"
#include "uicomponents/superclass.h"
#include "uicontainers/thumbwheel.h"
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
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/edges.h"
#include "uiplatform/fonts.h"
#include "uiplatform/keys.h"
#include "uiplatform/replay_wait.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/trail.h"
#include "value_common.h"

namespace twhl {

using vals::get;
using vals::path;
using vals::put;

namespace {

// The negative bound is -kLimit, not the smallest int, so a value or a bound can change sign
// without overflowing.
constexpr int kLimit = std::numeric_limits<int>::max();
constexpr int kArm = UI_Arm_Action, kDisarm = UI_Disarm_Action, kUpdate = UI_Update_Action;
constexpr int kUnset = 65535;

// The one drag of the process: the wheel, its angle, value and pointer
// coordinate at the press, and the rotation last applied.
struct drag_state {
  // A wheel of 0 means that no drag is under way. The other fields hold the state at the press and
  // stay fixed through the drag, apart from rotation, which follows each step applied.
  DBHandle wheel = 0;
  int angle = 0, value = 0, start = 0;
  int64_t rotation = 0;
};
// Shared by event, dragging, tw_unrealize and tw_destroy with no lock, which is enough because
// everything here runs on the main thread. A new press overwrites whatever an earlier drag left.
drag_state g_drag;

// Orientation 0 lies along the x axis; any other value is treated as vertical.
bool horizontal(DBHandle c) { return get(c, UI_orientation_Attr) == 0; }

// Integer limited to the bounds, given in either order.
int64_t clamp(DBHandle c, int64_t value) {
  // The bounds are ordered first because std::clamp requires low <= high. With a minimum of 10 and
  // a maximum of 0, a value of 12 becomes 10. Callers also use it as a range test: a value that
  // comes back unchanged is within the bounds.
  const int64_t a = get(c, UI_min_integer_Attr), b = get(c, UI_max_integer_Attr);
  return std::clamp(value, std::min(a, b), std::max(a, b));
}

// A value within what an Integer of the wheel may hold.
int saturate(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, -kLimit, kLimit)); }

// An angle of any size brought into 0..359.
int normal_angle(int64_t degrees) { return static_cast<int>((degrees % 360 + 360) % 360); }

// Does nothing until the wheel has a native part, so attribute changes made before the first
// tw_resize cost no painting.
void repaint(DBHandle c) {
  if (const vals::ops* o = platform(); o != nullptr && vals::realized(c))
    o->modified(c, UI_comp_style_Attr);
}

void deliver(DBHandle c, int action) { _ui_value_deliver(c, action); }

}  // namespace

// The test against 0 is needed because an idle g_drag holds wheel 0, which would otherwise match a
// null handle.
bool dragging(DBHandle c) { return g_drag.wheel == c && c != 0; }

// A press records the starting state, each drag step works out the turn and the value from that
// state, and a release or a lost grab ends it. Handlers run inside deliver and may destroy the
// wheel, so delivery comes last in each path or is followed by an alive check.
void event(DBHandle c, int code, int x, int y) {
  switch (code) {
    case kPress:
      // The drag is recorded before Arm is delivered, so a handler that asks dragging() already
      // gets true.
      g_drag = drag_state{c, get(c, UI_thumb_wheel_degrees_Attr), get(c, UI_integer_Attr), horizontal(c) ? x : y, 0};
      if (_ui_krn_action_is_set(c, kArm) == 1) deliver(c, kArm);
      return;
    case kDrag: {
      // Moves without a press on this wheel are ignored, including those that arrive after
      // tw_unrealize has cleared the drag.
      if (!dragging(c)) return;
      const int64_t d = horizontal(c) ? x : y;
      const int64_t size = get(c, horizontal(c) ? UI_width_Attr : UI_height_Attr);
      // The 8 pixels match the margin tw_get_size adds along the wheel, and the shadow is taken
      // off at both ends. A decorated wheel 112 pixels long has 112 - 4 - 8 = 100 to turn over.
      const int64_t usable = size - 2 * get(c, UI_thumb_wheel_list_outer_shadow_Attr) - 8;
      // A wheel of 8 pixels or less has no length to turn it over.
      if (usable <= 0) return;
      const int64_t units = get(c, UI_units_per_rotation_Attr);
      // Measured from the press and not from the previous move, so rounding never adds up and
      // moving back to the start restores the first value. The whole usable length is worth 150
      // degrees: over 100 pixels, a move of 40 gives 60 degrees, which at 100 units per rotation
      // adds 60 * 100 / 360 = 16 to the value.
      int64_t g = (d - g_drag.start) * 150 / usable;
      // 64 bits: the rotation times a large UnitsPerRotation passes an int.
      int64_t value = saturate(g_drag.value + g * units / 360);
      // At a bound the rotation is worked back from the clamped value, so the ribs stop where the
      // value does. With 360 units, a start at 0 and a maximum of 30, a turn of 60 degrees is cut
      // to 30. The test for zero units guards the division.
      if (get(c, UI_infinite_range_Attr) == 0) {
        const int64_t clamped = clamp(c, value);
        if (clamped != value && units != 0) {
          value = clamped;
          g = (clamped - g_drag.value) * 360 / units;
        }
      }
      // Many pointer moves end at the same whole degree or push on against a bound; they neither
      // repaint nor deliver anything.
      if (g == g_drag.rotation) return;
      g_drag.rotation = g;
      // Built on the angle at the press, because g is the whole turn since then. Adding it to the
      // present angle would count earlier steps again.
      put(c, UI_thumb_wheel_degrees_Attr, normal_angle(g_drag.angle + g % 360));
      const int before = get(c, UI_integer_Attr);
      put(c, UI_integer_Attr, value);
      repaint(c);
      // The ribs can turn while the value stays: at 36 units, 5 degrees give 5 * 36 / 360 = 0.
      // Such a step is painted but delivers no Update.
      if (before != value && get(c, UI_tracking_Attr) == 1) deliver(c, kUpdate);
      return;
    }
    case kRelease:
    case kGrabLost:
      // A lost grab ends the drag just as a release does, keeping the value reached.
      if (!dragging(c)) return;
      g_drag = drag_state{};
      // Without tracking, the steps of the drag delivered nothing, so one Update is due here,
      // whether or not the value moved. The drag is already cleared, so the handler sees the wheel
      // at rest.
      if (get(c, UI_tracking_Attr) == 0) deliver(c, kUpdate);
      // The Update handler may have destroyed the wheel, so it must be checked before its
      // attributes or actions are read again.
      if (vals::alive(c) && _ui_krn_action_is_set(c, kDisarm) == 1) deliver(c, kDisarm);
      return;
    default: return;
  }
}

// ---- Drawing ------------------------------------------------------------------------------

namespace {

// Colours of the pens 0 to 3: very dark, dark, light and very light
// 3-D shadows.
constexpr int kPens[4] = {19, 18, 17, 16};

// The pen is an index into kPens, not a colour; draw also uses it to choose which lines an
// insensitive wheel keeps.
struct line {
  int pen;
  int from[2], to[2];
};

// n(): half away from zero.
int rounded(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// The wheel's lines in box coordinates (width by height), across the
// wheel at positions along it.
std::vector<line> wheel_lines(DBHandle c, int width, int height, int inset) {
  // Filled on the first call and kept for the process. The index is a rib's angle in whole
  // degrees, which the loop below keeps under 180.
  static double cosine[180];
  static bool made = false;
  if (!made) {
    for (int i = 0; i < 180; ++i) cosine[i] = std::cos(i * M_PI / 180.0);
    made = true;
  }
  const bool h = horizontal(c);
  // Makes up for the inset draw has already taken off, so both styles get the same length: a width
  // of 100 leaves a box of 96 with b = 0 when decorated, and a box of 100 with b = 2 when not.
  // Either way length is 96.
  const int b = 2 - inset;
  const int length = (h ? width : height) - 2 * b;
  const int across = h ? height : width;
  const double radius = (length - 12) / 2.0;
  // Places of the shading lines, at one eighth and three eighths of the rib span. A length of 112
  // gives 100 / 8 = 12 and 300 / 8 = 37.
  const int e1 = (length - 12) / 8, e3 = 3 * (length - 12) / 8;
  std::vector<line> out;
  // Takes one position along the wheel and draws across it, so the code below need not know the
  // orientation. Two pixels at each side are left free for the outline.
  auto add = [&](int pen, int along) {
    line l{pen, {}, {}};
    if (h) {
      l.from[0] = l.to[0] = along, l.from[1] = 2, l.to[1] = across - 2;
    } else {
      l.from[1] = l.to[1] = along, l.from[0] = 2, l.to[0] = across - 2;
    }
    out.push_back(l);
  };
  // The ribs stand 12 degrees apart, so the picture repeats every 12 degrees and only the
  // remainder matters. Angles of 5 and 17 draw the same wheel.
  const int phase = get(c, UI_thumb_wheel_degrees_Attr) % 12;
  std::vector<int> front, back;
  // Fifteen ribs cover the visible half turn. They are split at 90 degrees and the second half is
  // reversed, so both halves run from an end towards the middle. Where crowded ribs near the ends
  // overlap, the one nearer the middle is drawn later and wins.
  for (int a = phase; a < 180; a += 12) (a < 90 ? front : back).push_back(a);
  std::reverse(back.begin(), back.end());
  for (const std::vector<int>* half : {&front, &back}) {
    for (int a : *half) {
      // Projects the rib from a cylinder onto the flat face, which crowds the ribs towards the
      // ends. With length 112, b = 2 and radius 50, angle 0 falls at 58 - 50 = 8, angle 60 at 58 -
      // 25 = 33 and angle 90 in the middle at 58.
      const int centre = length / 2 + b - rounded(cosine[a] * radius);
      // Each rib is three lines side by side: a highlight, the dark groove and its shade. Near the
      // ends the highlight drops to the duller light pen, which adds to the look of roundness.
      add(a < 35 || a > 155 ? 2 : 3, centre - 1);
      add(0, centre);
      add(1, centre + 1);
    }
  }
  // The outline, then lines in from each end.
  const int last = (h ? width : height) - 1;
  out.push_back({0, {0, 0}, {width - 1, 0}});
  out.push_back({0, {0, height - 1}, {width - 1, height - 1}});
  out.push_back({0, {0, 0}, {0, height - 1}});
  out.push_back({0, {width - 1, 0}, {width - 1, height - 1}});
  // On a sensitive wheel the light lines that follow cover these two at the same positions. They
  // remain for the insensitive wheel, where draw skips pens 2 and 3. The order of the calls is the
  // order of painting.
  add(1, e1);
  add(1, last - e1);
  if (get(c, UI_sensitive_Attr, 1) != 0) {
    add(2, e1);
    add(2, last - e1);
    add(3, e3);
    add(3, last - e3);
  }
  return out;
}

void stroke(ui_gc_t* gc, const line& l, int pen, int dx, int dy) {
  _ui_gr_set_foreground(gc, kPens[pen]);
  _ui_gr_draw_line(gc, 0, l.from[0] + dx, l.from[1] + dy, l.to[0] + dx, l.to[1] + dy);
}

// The frame of the width around the rectangle, in the DecoratedStyle's
// kind of 3-D edge.
void frame_of(DBHandle c, ui_gc_t* gc, const int* r, int width) {
  // Turns x, y, width and height into the left, top, right and bottom that a RECT holds.
  const RECT edge{r[0], r[1], r[0] + r[2], r[1] + r[3]};
  _ui_draw_edge(gc->window, gc->dc, &edge, width, get(c, UI_decorated_style_Attr));
}

}  // namespace

// The frame goes around the whole rect, while the ribs go into a box inset by 2 pixels on a
// decorated wheel, even if the caller asks for no frame. A rect too small for the box gets at most
// its frame.
void draw(DBHandle c, ui_gc_t* gc, const int* rect, bool frame) {
  const int shadow = get(c, UI_thumb_wheel_list_outer_shadow_Attr);
  if (frame && shadow > 0) frame_of(c, gc, rect, shadow);
  const int inset = get(c, UI_decorated_Attr) != 0 ? 2 : 0;
  const int box[4] = {rect[0] + inset, rect[1] + inset, rect[2] - 2 * inset, rect[3] - 2 * inset};
  if (box[2] <= 0 || box[3] <= 0) return;
  const int origin[2] = {rect[0], rect[1]};
  _ui_krn_parent_draw_background(c, box, nullptr, origin, gc);
  const std::vector<line> lines = wheel_lines(c, box[2], box[3], inset);
  if (get(c, UI_sensitive_Attr, 1) != 0) {
    // Lines are stroked in list order, since later ones are meant to cover earlier ones.
    for (const line& l : lines) stroke(gc, l, l.pen, box[0], box[1]);
  } else {
    // Etched: the dark lines once shifted in the lightest pen, then in
    // place in the dark one.
    for (const line& l : lines)
      if (l.pen <= 1) stroke(gc, l, 3, box[0] + 1, box[1] + 1);
    // A second pass of its own, so that no shifted light line covers a dark line already in place.
    for (const line& l : lines)
      if (l.pen <= 1) stroke(gc, l, 1, box[0], box[1]);
  }
  _ui_krn_child_notify(c, nullptr);
}

// ---- Class ----------------------------------------------------------------------------------

namespace {

constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
// The font size default is passed by address, so this must be an object that outlives the table,
// not a literal.
const double kNoFontSize = 0.0;

// The superclass's handler, saved by get_methods. Until then it is null and tw_super answers -1.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

const ui_class_attr_name kPrivate[] = {
    {UI_thumb_wheel_degrees_Attr, "_Degrees"}, {UI_thumb_wheel_list_outer_shadow_Attr, "_ListOuterShadow"}, {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_cursor_Attr, 0}, {UI_sensitive_Attr, 1}, {UI_font_class_Attr, 0},
    {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0}, {UI_font_style_Attr, 0},
    {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kNoFontSize)}, {UI_foreground_color_Attr, 21},
    {UI_background_color_Attr, 255}, {UI_integer_Attr, 0}, {UI_min_integer_Attr, -kLimit},
    {UI_max_integer_Attr, kLimit}, {UI_infinite_range_Attr, 1}, {UI_units_per_rotation_Attr, 360},
    {UI_thumb_wheel_degrees_Attr, 0}, {UI_orientation_Attr, 0}, {UI_length_Attr, 8},
    {UI_tracking_Attr, 1}, {UI_allow_mouse_wheel_Attr, 1}, {UI_decorated_Attr, 1},
    {UI_decorated_style_Attr, 1}, {UI_thumb_wheel_list_outer_shadow_Attr, 0}, {UI_ATTR_LIST_END, 0},
};
const int kApplAttrs[] = {
    UI_width_group_Attr, UI_height_group_Attr, UI_help_text_Attr, UI_cursor_Attr, UI_sensitive_Attr,
    UI_visible_Attr, UI_comp_style_Attr, UI_style_aware_Attr, UI_font_class_Attr, UI_font_name_Attr,
    UI_font_style_Attr, UI_font_size_Attr, UI_foreground_color_Attr, UI_background_color_Attr,
    UI_valid_drop_site_Attr, UI_valid_drop_types_Attr, UI_integer_Attr, UI_min_integer_Attr,
    UI_max_integer_Attr, UI_infinite_range_Attr, UI_units_per_rotation_Attr, UI_orientation_Attr,
    UI_length_Attr, UI_tracking_Attr, UI_decorated_Attr, UI_decorated_style_Attr, UI_modal_overide_Attr,
    UI_user_data_Attr, UI_mapped_Attr, UI_allow_mouse_wheel_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 30);
const int kTrailActions[] = {kUpdate,
                             UI_FocusIn_Action,
                             UI_FocusOut_Action,
                             kArm,
                             kDisarm,
                             UI_DragEnter_Action,
                             UI_DragOver_Action,
                             UI_DragLeave_Action,
                             UI_Drop_Action};
const int kTrailValue[] = {UI_integer_Attr};

const char* const kOutOfRange =
    "%s - integer value specified is outside of the current range for thumbwheel: %s";

int modified_op(DBHandle c, int id) {
  const vals::ops* o = platform();
  return o != nullptr && vals::realized(c) ? o->modified(c, id) : 0;
}

// Takes the full modify path, so the value is validated and tw_pre_modify turns the ribs. The
// closing 0 ends the argument list.
int set_integer(DBHandle c, int value) {
  intptr_t words[] = {UI_integer_Attr, value, 0};
  ui_arg_cursor list(words);
  return _ui_krn_vmodify(c, &list);
}

// Attributes given at creation are checked here as a whole, since the value can only be judged
// once both bounds are known. A value outside them fails the creation with -1.
int tw_init_resource(DBHandle c, DBHandle /*source*/) {
  const int value = get(c, UI_integer_Attr);
  if (clamp(c, value) == value) return 0;
  _ui_msg_error(UI_MSG_INTERNAL, kOutOfRange, "thumbwheel_init_resource", path(c));
  return -1;
}

// No native part is made yet; tw_resize creates it when the wheel first gets a geometry.
int tw_create(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  vals::load_cursor(c);
  return 0;
}

int tw_validate(DBHandle c, int id, const void* value, int /*count*/) {
  static const char* const fn = "thumbwheel_validate";
  // Integer attributes travel in the pointer itself, so this is a conversion and nothing is
  // dereferenced. It is used only for the integer attributes below.
  const int v = static_cast<int>(reinterpret_cast<intptr_t>(value));
  if (vals::fixed_when_managed(id)) return vals::refuse_when_managed(c, id, "ThumbWheel");
  switch (id) {
    case UI_integer_Attr:
      if (clamp(c, v) == v) return 0;
      _ui_msg_error(UI_MSG_INTERNAL, kOutOfRange, fn, path(c));
      return -1;
    case UI_min_integer_Attr:
    case UI_max_integer_Attr: return vals::check_bound(c, id, v, fn, -kLimit, kLimit);
    case UI_units_per_rotation_Attr:
      // Zero would divide by zero in tw_pre_modify, and the smallest int is refused because it has
      // no positive counterpart. Other negative values pass and reverse the sense of turning.
      if (v != 0 && v != -kLimit - 1) return 0;
      _ui_msg_error(UI_MSG_INTERNAL, "%s - integer value specified is zero or too large: %s", fn,
                    path(c));
      return -1;
    default: return 0;
  }
}

// Every change of the value turns the ribs as a drag would.
int tw_pre_modify(DBHandle c, int id, const void* value, int /*count*/) {
  if (id != UI_integer_Attr) return 0;
  // Must run while the old value is still stored, because the turn comes from the difference
  // between old and new.
  const int64_t now = get(c, UI_integer_Attr);
  const int64_t next = static_cast<int>(reinterpret_cast<intptr_t>(value));
  const int64_t units = get(c, UI_units_per_rotation_Attr);
  if (next == now || units == 0) return 0;
  // Going from 0 to 25 at 100 units per rotation adds 25 * 360 / 100 = 90 degrees. The sum is kept
  // in 64 bits because the difference of two ints times 360 can pass an int.
  const int64_t sum = get(c, UI_thumb_wheel_degrees_Attr) + (next - now) * 360 / units;
  // A sum of -30 is stored as 330. The remainder of a negative number is negative in C++, hence
  // the separate branch. The angle is set before repaint because drawing reads the angle, not the
  // value.
  put(c, UI_thumb_wheel_degrees_Attr, sum < 0 ? 360 - ((-sum) % 360) : sum % 360);
  repaint(c);
  return 0;
}

using tw_after_step = int (*)(DBHandle c, int id);

int tw_after_visible(DBHandle c, int id) {
  vals::visibility_changed(c, id);
  return 0;
}

int tw_after_decorated(DBHandle c, int /*id*/) {
  // Before the wheel is managed nothing is stored here; tw_get_size sets the shadow whenever it
  // measures.
  if (vals::managed(c))
    put(c, UI_thumb_wheel_list_outer_shadow_Attr, get(c, UI_decorated_Attr) != 0 ? 2 : 0);
  return 0;
}

// Serves both bounds. When a moved bound leaves the value outside, the value follows: 50 becomes
// 30 after the maximum drops to 30. Setting it enters modify again, where it passes validation
// because the new bound is already in place.
int tw_after_min_integer(DBHandle c, int /*id*/) {
  const int value = get(c, UI_integer_Attr);
  if (const int64_t v = clamp(c, value); v != value) set_integer(c, static_cast<int>(v));
  return 0;
}

int tw_after_foreground_color(DBHandle c, int /*id*/) {
  repaint(c);
  return 0;
}

// clang-format off
#define UI_THUMBWHEEL_AFTER_MODIFY(X) \
  X(UI_visible_Attr, tw_after_visible) \
  X(UI_mapped_Attr, tw_after_visible) \
  X(UI_decorated_Attr, tw_after_decorated) \
  X(UI_min_integer_Attr, tw_after_min_integer) \
  X(UI_max_integer_Attr, tw_after_min_integer) \
  X(UI_foreground_color_Attr, tw_after_foreground_color) \
  X(UI_background_color_Attr, tw_after_foreground_color)
// clang-format on
UI_ATTR_STEPS_DEFINE(kThumbWheelAfterModify, tw_after_step, UI_THUMBWHEEL_AFTER_MODIFY);

int tw_post_modify(DBHandle c, int id) {
  // Attributes without a row in the table need no follow-up and succeed with 0.
  const tw_after_step step = _ui_attr_step_of(kThumbWheelAfterModify, id);
  return step != nullptr ? step(c, id) : 0;
}

int tw_modify(DBHandle c, int id, const void* value, int count) {
  return _ui_genclass_modify(c, id, value, count, tw_validate, tw_pre_modify, tw_post_modify,
                             modified_op);
}

// The clamped value and delta through the class's modify; whether the value
// changed.
bool increment(DBHandle c, int64_t delta) {
  const int before = get(c, UI_integer_Attr);
  if (before == kUnset) return false;
  // The old value is brought into the bounds before the delta is added, since a drag with infinite
  // range may have left it outside. With bounds 0 to 100, a value of 130 and a delta of -10, the
  // result is 90 and not 100.
  set_integer(c, static_cast<int>(clamp(c, static_cast<int64_t>(clamp(c, before)) + delta)));
  // Setting the value may have destroyed the wheel; that counts as no change, so callers deliver
  // nothing to it.
  return vals::alive(c) && get(c, UI_integer_Attr) != before;
}

int tw_mousewheel(DBHandle c, int /*x*/, int /*y*/, int code, int /*amount*/) {
  uit()._ui_help_event(c, 4);
  const int id = ui_key_id(static_cast<ui_keycode_t>(code));
  const int64_t units = get(c, UI_units_per_rotation_Attr);
  // One notch turns 10 degrees, a page 150, whatever the system's lines
  // per notch.
  int64_t delta = units * (id == 10 || id == 11 ? 150 : 10) / 360;
  if (id == 7 || id == 11) delta = -delta;
  // Returns 1 only if the value moved, so a wheel already at its bound delivers no Update.
  if (!increment(c, delta)) return 0;
  deliver(c, kUpdate);
  return 1;
}

// What the class leaves to its superclass.
int tw_super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

int tw_increment_integer(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  // Only sets the value: unlike the mouse wheel, it delivers no Update, and it returns 0 even when
  // a bound stopped the change.
  increment(c, args->next_int());
  return 0;
}

int tw_set_font(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return vals::set_font(c, args, "ThumbWheel");
}

int tw_take_focus_on_action(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* args) {
  // The action comes first in the arguments and must be read past to reach the result pointer.
  args->next_int();
  if (auto* takes = static_cast<int*>(args->next_ptr()); takes != nullptr) *takes = 0;
  return 0;
}

int tw_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  const int action = args->next_int();
  // A replayed Arm changes nothing; the Update or Disarm that follows carries the value to set.
  if (action == kArm) return 0;
  if (action != kUpdate && action != kDisarm) return tw_super(c, operation, args);
  _ui_krn_display_menu_path(c);
  const int value = args->next_int();
  if (vals::realized(c)) _ui_krn_class_do_operation(c, UI_move_cursor_Op, -32768, -32768, 0);
  // Moving the cursor may have run handlers, so the wheel is checked again before the help event.
  if (vals::alive(c)) uit()._ui_help_event(c, 1);
  const int result = _ui_krn_class_modify(c, UI_integer_Attr, value, 0);
  _ui_wait_with_redraw(-32768);
  return result;
}

// The kernel asks UI_take_focus_on_action_Op before it delivers an action:
// the wheel's actions never move the focus (a press takes it itself).
// clang-format off
#define UI_THUMBWHEEL_OPERATIONS(X) \
  X(UI_increment_integer_Op, tw_increment_integer) \
  X(UI_set_font_Op, tw_set_font) \
  X(UI_take_focus_on_action_Op, tw_take_focus_on_action)
#define UI_THUMBWHEEL_UNLISTED_OPERATIONS(X) \
  X(UI_replay_action_Op, tw_replay_action)
// clang-format on

UI_OP_TABLE_DEFINE(kThumbWheelOps, UI_THUMBWHEEL_OPERATIONS, UI_THUMBWHEEL_UNLISTED_OPERATIONS)

int tw_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  // Operations without a row in the table go to tw_super.
  return _ui_krn_op_table_run(kThumbWheelOps_rows, tw_super, c, operation, args);
}

// May be called repeatedly; without a native part it does nothing. The drag is dropped first, so
// later pointer events find none, and the parts attribute is cleared only after the native part
// has been destroyed.
int tw_unrealize(DBHandle c) {
  if (!vals::realized(c)) return 0;
  if (dragging(c)) g_drag = drag_state{};
  if (const vals::ops* o = platform(); o != nullptr) o->destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int tw_destroy(DBHandle c) {
  tw_unrealize(c);
  // tw_unrealize returns early for a wheel without a native part, so the drag is cleared here as
  // well. Otherwise g_drag could keep the handle of a destroyed wheel.
  if (dragging(c)) g_drag = drag_state{};
  // The cursor's name is read from the wheel, so its image must be unloaded before
  // _ui_genclass_destroy.
  const char* cursor = vals::text(c, UI_cursor_Attr);
  if (cursor != nullptr && *cursor != 0) uigc_image_unload(c, cursor);
  return _ui_genclass_destroy(c);
}

int tw_resize(DBHandle c) {
  const vals::ops* o = platform();
  if (o == nullptr) return 0;
  // The first resize creates the native part; later ones only move it. A failed creation ends the
  // resize with -1.
  if (!vals::realized(c) && o->create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) return -1;
  if (!vals::realized(c)) return 0;
  return o->set_geometry(c, get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr),
                         get(c, UI_height_Attr));
}

int tw_get_size(DBHandle c, int* size, const void* minimum_out) {
  const DBHandle font = vals::font_of(c);
  // With characters 7 wide and 16 high and a length of 8, this gives 64 along and 24 across. A
  // decorated horizontal wheel then measures 68 by 28, and its usable drag length is 68 - 4 - 8 =
  // 56, the 8 characters again.
  const int along = _ui_font_char_width(font) * get(c, UI_length_Attr) + 8;
  const int across = _ui_font_height(font) + 8;
  const int shadow = get(c, UI_decorated_Attr) != 0 ? 2 : 0;
  // Stored as a side effect of measuring, because event and draw read it later.
  put(c, UI_thumb_wheel_list_outer_shadow_Attr, shadow);
  size[0] = (horizontal(c) ? along : across) + 2 * shadow;
  size[1] = (horizontal(c) ? across : along) + 2 * shadow;
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    // The minimum equals the natural size.
    m[0] = size[0];
    m[1] = size[1];
  }
  return 0;
}

int tw_focus(DBHandle c) { return vals::focus(c, platform()); }

int tw_draw_foreground(DBHandle c, void* gc, const void* area) {
  draw(c, static_cast<ui_gc_t*>(gc), static_cast<const int*>(area), true);
  return 0;
}

}  // namespace

int get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                ui_instance_methods* m) {
  static const char* const fn = "_ui_thumbwheel_get_methods";
  // The records come first; if they fail, the method tables are left untouched.
  if (ctnr::add_class_records(class_key, {fn, UI_ThumbWheel_Class, kPrivate, kDefaults, kApplAttrs,
                                          kThumbWheelOps_listed, {kUpdate, kDisarm}, kTrailValue,
                                          kTrailActions}) != 0)
    return -1;
  // Must be saved before do_operation is replaced below. Taken afterwards, it would be
  // tw_do_operation itself, and tw_super would recurse without end.
  g_super_do_operation = m->do_operation;
  a->init_component = tw_init_resource;
  b->init_instance = vals::setup;
  b->create_instance = tw_create;
  m->modify = tw_modify;
  m->do_operation = tw_do_operation;
  m->destroy = tw_destroy;
  m->resize = tw_resize;
  m->get_size = tw_get_size;
  m->mousewheel = tw_mousewheel;
  m->unrealize = tw_unrealize;
  m->set_focus = tw_focus;
  m->draw_foreground = tw_draw_foreground;
  return 0;
}

}  // namespace twhl

int _ui_thumbwheel_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                               ui_instance_methods* m) {
  return twhl::get_methods(class_key, a, b, m);
}
