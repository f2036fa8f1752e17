// The GifWindow's class: its records, what follows a change, its size, its
// drawing and the timer that plays an animated picture's frames.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "container_common.h"
#include "gifwindow_internal.h"
#include "uicomponents/superclass.h"
#include "uicontainers/gifwindow.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/devices.h"
#include "uikernel/geometry.h"
#include "uikernel/images.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/redraw.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uistyles/image_draw.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"
#include "value_common.h"
#include "viewwin_common.h"

namespace gifw {

using vals::get;
using vals::put;

namespace {

// Frames due at once still wait this long, so that the loop breathes.
constexpr int kShortestDelay = 10;  // milliseconds between frames at least

// Null comes back where the record holds no text, so callers test the pointer and then the first
// character before they look a picture up.
const char* image_name(DBHandle c) { return vals::text(c, UI_gif_image_Attr); }

// The frame's own image key: frame 0 is the picture itself.
DBHandle frame_image(DBHandle image, int frame) {
  // Keys beyond 0 are used only when the picture lists them. With n = 4, frame 3 gives keys[3];
  // frame 4, a negative frame or a picture without keys falls back to image itself, so drawing has
  // a picture even when the recorded frame number no longer fits.
  int* keys = nullptr;
  const int n = _ui_krn_image_get_data(image, &keys, nullptr);
  if (frame <= 0 || keys == nullptr || frame >= n) return image;
  return static_cast<DBHandle>(keys[frame]);
}

}  // namespace

void draw(DBHandle c, ui_gc_t* gc, const int* rect, bool border) {
  // The frame goes first and the picture is kept inside it: a frame part
  // may paint its middle too.
  if (border) vwin::draw_border(c, gc, rect, true);
  // Everything below is clipped to this inner rectangle, and an empty one ends the drawing before
  // the clip is set. The clip is also what holds back a picture larger than the window.
  const ui_rect_t inner = vwin::inner_of(c, rect);
  if (inner.width <= 0 || inner.height <= 0) return;
  _ui_gr_set_clip_rects(gc, &inner, 1);
  // A background of -1 means no fill: what is already in gc stays visible around the picture and
  // through its transparent parts.
  const int colour = get(c, UI_background_color_Attr);
  if (colour != -1) {
    _ui_gr_set_foreground(gc, colour);
    _ui_gr_fill_rectangle(gc, 0, inner.x, inner.y, inner.width, inner.height);
  }
  const char* name = image_name(c);
  ui_image_ref_t ref = _ui_image_ref(name);
  if (name != nullptr && *name != 0 && _ui_image_resolve(&ref) == 0) {
    const int frame = get(c, UI_gif_image_frame_Attr);
    // The picture itself is resolved first, because its key is what frame_image needs. If the
    // frame's own image can't be resolved, ref keeps the whole picture and that is drawn instead.
    if (frame != 0) {
      const char* frame_name = _ui_krn_image_name(frame_image(ref.key, frame));
      ui_image_ref_t f = _ui_image_ref(frame_name);
      if (frame_name != nullptr && _ui_image_resolve(&f) == 0) ref = f;
    }
    // Centred on the full rect, not on the inner one. In a rect 100 wide at x 0 a picture 40 wide
    // starts at 30; one 120 wide starts at -10 and loses both edges to the clip.
    ref.x = rect[0] + (rect[2] - ref.width) / 2;
    ref.y = rect[1] + (rect[3] - ref.height) / 2;
    ref.gc = gc;
    _ui_image_draw(&ref, 0);
  }
  // The gc belongs to the caller, who goes on drawing with it, so the clip must not outlast this
  // call.
  _ui_gr_set_clip_rects(gc, nullptr, 0);
}

void draw_framed(DBHandle c, ui_gc_t* gc, const int* rect) { draw(c, gc, rect, true); }

void input(DBHandle c) { _ui_krn_deliver_action(c, UI_Input_Action, 1); }

namespace {

int next_frame(DBHandle c, int step);

int frame_due(void* data, void* /*argument*/) {
  // The timer carries the handle itself as its data, not a pointer to a record, so a component
  // that has gone is recognised by the alive test and its last tick does nothing.
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  if (!vals::alive(c)) return 0;
  _ui_comp_redraw(c, nullptr, 0);
  next_frame(c, 1);
  // next_frame started the timer of the frame shown now.
  return 0;
}

// Shows the frame step on from the current one and starts the timer of
// its delay; -1 for a picture that is missing or has no frames.
int next_frame(DBHandle c, int step) {
  // The old timer goes before any test can fail. A picture that is missing, or that has no delays,
  // therefore leaves no timer running, and a second call never leaves two for the same component.
  _ui_value_kill_timer(c, UI_gif_image_timer_Attr);
  const char* name = image_name(c);
  if (name == nullptr || *name == 0) return -1;
  const DBHandle image = _ui_krn_image_find(name);
  if (image == DB_HANDLE_ERROR) return -1;
  int* delays = nullptr;
  const int count = _ui_krn_image_get_data(image, nullptr, &delays);
  if (count <= 0 || delays == nullptr) return -1;
  // Step 0 restarts the current frame, step 1 moves on and wraps: with 4 frames, frame 3 gives (3
  // + 1) % 4 = 0. The modulo also brings a frame number left from a longer picture back into the
  // range of delays, and the 64-bit sum can't overflow.
  const int frame = static_cast<int>((static_cast<int64_t>(std::max(get(c, UI_gif_image_frame_Attr), 0)) + step) % count);
  put(c, UI_gif_image_frame_Attr, frame);
  _ui_value_start_timer(c, UI_gif_image_timer_Attr, std::max(delays[frame], kShortestDelay), frame_due, 0);
  return 0;
}

// These two records are the whole state of the animation: the running timer and the frame shown.
// They are not in kApplAttrs.
const ui_class_attr_name kPrivate[] = {
    {UI_gif_image_timer_Attr, "_GifImageTimer"}, {UI_gif_image_frame_Attr, "_GifImageFrame"}, {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_sensitive_Attr, 1}, {UI_cursor_Attr, 0},
    {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 22}, {UI_decorated_Attr, 1},
    {UI_left_decor_dim_Attr, 0}, {UI_top_decor_dim_Attr, 0}, {UI_right_decor_dim_Attr, 0},
    {UI_bottom_decor_dim_Attr, 0}, {UI_gif_width_Attr, -1}, {UI_gif_height_Attr, -1},
    {UI_gif_min_width_Attr, -1}, {UI_gif_min_height_Attr, -1}, {UI_gif_image_Attr, 0},
    {UI_gif_image_frame_Attr, 0}, {UI_gif_image_timer_Attr, 0}, {UI_ATTR_LIST_END, 0},
};
// The count below is checked at compile time, so adding or dropping an attribute here means
// changing that number too.
const int kApplAttrs[] = {
    UI_width_group_Attr, UI_height_group_Attr, UI_help_text_Attr, UI_visible_Attr, UI_mapped_Attr,
    UI_sensitive_Attr, UI_cursor_Attr, UI_comp_style_Attr, UI_style_aware_Attr, UI_user_data_Attr,
    UI_modal_overide_Attr, UI_foreground_color_Attr, UI_background_color_Attr, UI_valid_drop_types_Attr,
    UI_valid_drop_site_Attr, UI_decorated_Attr, UI_gif_width_Attr, UI_gif_height_Attr,
    UI_gif_min_width_Attr, UI_gif_min_height_Attr, UI_gif_image_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 21);
// The kernel asks it before it delivers the Input of a press; the
// superclass answers.
const int kOperations[] = {UI_take_focus_on_action_Op};
const int kTrailActions[] = {UI_DragEnter_Action, UI_DragOver_Action, UI_DragLeave_Action, UI_Drop_Action};

int modified_op(DBHandle c, int id) {
  // The native part is asked only once it exists; before that a change lives in the records alone
  // and 0 is returned.
  const vals::ops* o = platform();
  return o != nullptr && vals::realized(c) ? o->modified(c, id) : 0;
}

int gw_create(DBHandle /*device*/, DBHandle c, const char* /*name*/) {
  _ui_comp_load_style(c);
  vals::load_cursor(c);
  if (const char* name = image_name(c); name != nullptr && *name != 0)
    _ui_image_load(name, _ui_krn_get_res_search_id(c));
  vwin::set_border(c);
  return 0;
}

int gw_post_modify(DBHandle c, int id) {
  switch (id) {
    case UI_visible_Attr:
      // A component that is not managed yet has no place in its parent to give up and no animation
      // to stop or start.
      if (!vals::managed(c)) return 0;
      // Hiding stops the timer, so an unseen picture costs nothing. Showing resumes at the
      // recorded frame, because step 0 does not advance, and a timer that already runs is left to
      // finish its delay.
      if (get(c, UI_visible_Attr) == 0) {
        _ui_value_kill_timer(c, UI_gif_image_timer_Attr);
      } else if (vals::realized(c) && !_ui_value_timer_runs(c, UI_gif_image_timer_Attr)) {
        next_frame(c, 0);
      }
      // The parent is told only when the other of the two attributes is 0. While mapped is set,
      // hiding the component is not reported as a change of its children.
      if (get(c, UI_mapped_Attr) == 0) _ui_krn_child_changed(c);
      return 0;
    case UI_mapped_Attr:
      if (vals::managed(c) && get(c, UI_visible_Attr) == 0) _ui_krn_child_changed(c);
      return 0;
    case UI_decorated_Attr:
      if (vals::managed(c)) vwin::set_border(c);
      return 0;
    case UI_gif_image_Attr:
      if (!vals::realized(c)) return 0;
      // The frame number belongs to the former picture, so it returns to 0 before next_frame reads
      // it to choose the delay. Before realization nothing is needed here, since gw_resize starts
      // the animation.
      put(c, UI_gif_image_frame_Attr, 0);
      next_frame(c, 0);
      _ui_comp_redraw(c, nullptr, 0);
      return 0;
    default: return 0;
  }
}

int gw_modify(DBHandle c, int id, const void* value, int count) {
  return _ui_genclass_modify(c, id, value, count, nullptr, nullptr, gw_post_modify, modified_op);
}

int gw_unrealize(DBHandle c) {
  // May be called again at no cost: gw_destroy calls it whether or not there is a native part.
  if (!vals::realized(c)) return 0;
  _ui_value_kill_timer(c, UI_gif_image_timer_Attr);
  if (const vals::ops* o = platform(); o != nullptr) o->destroy(c);
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

int gw_destroy(DBHandle c) {
  gw_unrealize(c);
  // gw_unrealize returns early for a component that was never realized, so the timer is stopped
  // here for that case as well. A timer must not outlive the record it is kept in.
  _ui_value_kill_timer(c, UI_gif_image_timer_Attr);
  const char* cursor = vals::text(c, UI_cursor_Attr);
  if (cursor != nullptr && *cursor != 0) uigc_image_unload(c, cursor);
  if (const char* name = image_name(c); name != nullptr && *name != 0) _ui_image_unload_by_name(name);
  return _ui_genclass_destroy(c);
}

int gw_resize(DBHandle c) {
  if (const vals::ops* o = platform(); o != nullptr) {
    // The native part is made at the first resize, when position and size are known. If creation
    // fails, -1 is returned and the Resize action is not called.
    if (!vals::realized(c) && o->create(_ui_krn_get_parent(c), c, db_key_name(c)) != 0) return -1;
    if (vals::realized(c)) {
      o->set_geometry(c, get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr), get(c, UI_height_Attr));
      // Only a stopped animation is started. Restarting on every resize would begin the current
      // frame's delay afresh, and dragging a border would hold the picture still.
      if (!_ui_value_timer_runs(c, UI_gif_image_timer_Attr)) next_frame(c, 0);
    }
  }
  _ui_krn_call_action(c, UI_Resize_Action);
  return 0;
}

int gw_get_size(DBHandle c, int* size, const void* minimum_out) {
  const int left = get(c, UI_left_decor_dim_Attr), right = get(c, UI_right_decor_dim_Attr);
  const int top = get(c, UI_top_decor_dim_Attr), bottom = get(c, UI_bottom_decor_dim_Attr);
  // Each dimension is settled separately, in this order: the component's own size, the recorded
  // picture size plus margins, then the picture measured now. A picture 40 wide between margins of
  // 2 gives 44 and records 40, so the next call again arrives at 40 + 4.
  int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  // A measured picture keeps its frame around it on every later asking.
  if (w <= 0 && get(c, UI_gif_width_Attr) > 0) w = get(c, UI_gif_width_Attr) + left + right;
  if (h <= 0 && get(c, UI_gif_height_Attr) > 0) h = get(c, UI_gif_height_Attr) + top + bottom;
  if (w <= 0 || h <= 0) {
    const char* name = image_name(c);
    ui_image_ref_t ref = _ui_image_ref(name);
    if (name != nullptr && *name != 0 && _ui_image_resolve(&ref) == 0) {
      if (w <= 0) {
        put(c, UI_gif_width_Attr, ref.width);
        w = ref.width + left + right;
      }
      if (h <= 0) {
        put(c, UI_gif_height_Attr, ref.height);
        h = ref.height + top + bottom;
      }
    }
  }
  size[0] = w;
  size[1] = h;
  // The parameter is declared const but is an output of two ints; null means that the caller wants
  // no minimum. A minimum above 0 set on the component itself wins over the picture's.
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) {
    m[0] = get(c, UI_min_width_Attr);
    m[1] = get(c, UI_min_height_Attr);
    if (const int gw = get(c, UI_gif_min_width_Attr) + left + right; m[0] <= 0 && gw >= 0) m[0] = gw;
    if (const int gh = get(c, UI_gif_min_height_Attr) + top + bottom; m[1] <= 0 && gh >= 0) m[1] = gh;
  }
  return 0;
}

int gw_draw_foreground(DBHandle c, void* gc, const void* area) {
  // Drawn without the border, unlike draw_framed, which the native paint uses.
  draw(c, static_cast<ui_gc_t*>(gc), static_cast<const int*>(area), false);
  return 0;
}

}  // namespace

int get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_gifwin_get_methods";
  // The class records must be accepted before any method is installed; on failure b and m stay as
  // they came.
  if (ctnr::add_class_records(class_key,
                              {fn, UI_GifWindow_Class, kPrivate, kDefaults, kApplAttrs, kOperations, {}, {}, kTrailActions}) != 0)
    return -1;
  b->create_instance = gw_create;
  m->modify = gw_modify;
  m->destroy = gw_destroy;
  m->resize = gw_resize;
  m->get_size = gw_get_size;
  m->unrealize = gw_unrealize;
  m->draw_foreground = gw_draw_foreground;
  return 0;
}

}  // namespace gifw

int _ui_gifwin_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  return gifw::get_methods(class_key, a, b, m);
}
