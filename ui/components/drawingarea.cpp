// The DrawingArea's class: its records, its attributes, its geometry (the
// drawing inside the styled frame), the backing store the drawing is kept
// in, painting from it, and its operations.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "comp_common.h"
#include "drawingarea_internal.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/drawingarea.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/genclass.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_table.h"
#include "uikernel/operations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/attrcore.h"
#include "uikernel/geometry.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/focus.h"
#include "uiplatform/fonts.h"
#include "uiplatform/redraw.h"
#include "uiplatform/replay_wait.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/trail.h"

namespace darea {

// Implements a component whose drawing lies inside a styled frame. Nearly all state of an instance
// sits in its attributes, and the methods work together through them: sizing stores the drawing's
// pixel size, the backing store is built to that size, and painting copies from the store or,
// without one, runs the Update action on a context published in an attribute. Native parts are
// made on demand through the platform table, and their pointer marks the component as realized.
// Operations run from a table, with the superclass's methods, saved when the class is set up,
// taking what is left.
int get(DBHandle c, int attribute, int fallback) { return comp::get(c, attribute, fallback); }
void put(DBHandle c, int attribute, intptr_t value) { comp::put(c, attribute, value); }
void* get_ptr(DBHandle c, int attribute) {
  // An attribute that is not there reads as null, so callers need one test for both missing and
  // unset.
  return comp::has(c, attribute) ? _ui_attr_retrieve_ptr(c, attribute) : nullptr;
}
void put_ptr(DBHandle c, int attribute, void* value) { _ui_attr_modify_value(c, attribute, value); }
ui_drawarea_parts_t* parts_of(DBHandle c) {
  return static_cast<ui_drawarea_parts_t*>(get_ptr(c, UI_class_parts_Attr));
}
// The parts pointer is the one sign of being realized. Code that destroys the native parts must
// clear it afterwards, or later calls would work on parts that are gone.
bool realized(DBHandle c) { return parts_of(c) != nullptr; }

void margins(DBHandle c, int* m) {
  // The order is left, top, right, bottom, so m[0] + m[2] is what the frame takes from the width
  // and m[1] + m[3] from the height. An undecorated area keeps the four zeros, and the geometry
  // code needs no special case for it.
  m[0] = m[1] = m[2] = m[3] = 0;
  if (get(c, UI_decorated_Attr, 1) != 0) _ui_style_get_margins(get(c, UI_style_id_Attr), kFramePart, m);
}
bool high_dpi(DBHandle c) { return get(c, UI_high_dpi_enabled_Attr) != 0; }
// Converts application units to pixels, and unscale converts back. A high DPI area works in pixels
// throughout, so both return the value unchanged. A value stored in one unit must not be compared
// with the other without passing through here.
int scale(DBHandle c, int v) { return high_dpi(c) ? v : _ui_scale(v); }
int scale_delta(DBHandle c, int v) { return high_dpi(c) ? v : _ui_scale_delta(v); }
int unscale(DBHandle c, int v) { return high_dpi(c) ? v : _ui_unscale(v); }

namespace {

const char* path(DBHandle c) { return comp::path(c); }

// The superclass's methods, one set for the whole class, saved before this class puts its own in
// their place. They may be null, which the callers test.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
ui_method g_super_write_trail = nullptr;
ui_method g_super_read_trail = nullptr;

// The width and height here are the drawing's size in pixels, while the drawing width and height
// without "area" in their names are in application units. The context is set while an Update
// action runs. The buffer and the buffer context are two forms of the backing store, of which one
// at most is in use.
const ui_class_attr_name kPrivate[] = {{UI_drawing_area_width_Attr, "_DrawingAreaWidth"},
                                       {UI_drawing_area_height_Attr, "_DrawingAreaHeight"},
                                       {UI_drawing_area_context_Attr, "_DrawingAreaContext"},
                                       {UI_drawing_area_buffer_Attr, "_DrawingAreaBuffer"},
                                       {UI_drawing_area_buffer_context_Attr, "_DrawingAreaBufferContext"},
                                       {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_width_group_Attr, 0}, {UI_height_group_Attr, 0},
    {UI_naked_window_Attr, 0}, {UI_container_Attr, 0}, {UI_drawing_area_context_Attr, 0},
    {UI_drawing_area_buffer_Attr, 0}, {UI_drawing_area_buffer_context_Attr, 0},
    {UI_help_text_Attr, 0}, {UI_sensitive_Attr, 1}, {UI_cursor_Attr, 0}, {UI_font_class_Attr, 0},
    {UI_font_Attr, comp::kNoKey}, {UI_font_name_Attr, 0}, {UI_font_style_Attr, 0},
    {UI_font_size_Attr, reinterpret_cast<intptr_t>(&comp::kZeroSize)}, {UI_rich_text_Attr, 0},
    {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, 22}, {UI_valid_drag_site_Attr, 0},
    {UI_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI drag move cursor image")},
    {UI_illegal_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI illegal cursor image")},
    {UI_drag_item_Attr, reinterpret_cast<intptr_t>("")}, {UI_rectangle_Attr, 0},
    {UI_drawing_width_Attr, 100}, {UI_drawing_height_Attr, 100}, {UI_drawing_area_width_Attr, 0},
    {UI_drawing_area_height_Attr, 0}, {UI_drawing_min_width_Attr, -1},
    {UI_drawing_min_height_Attr, -1}, {UI_double_buffered_Attr, 1}, {UI_clip_children_Attr, 1},
    {UI_fg_color_Attr, -1}, {UI_bg_color_Attr, -1}, {UI_line_style_Attr, 0},
    {UI_line_width_Attr, 1}, {UI_drawing_mode_Attr, 0}, {UI_fill_mode_Attr, 0},
    {UI_arc_direction_Attr, 0}, {UI_arc_fill_mode_Attr, 0}, {UI_polygon_fill_mode_Attr, 0},
    {UI_tracking_Attr, 0}, {UI_redraw_Attr, 1}, {UI_comp_images_Attr, 0}, {UI_cursor_pos_Attr, 0},
    {UI_key_pressed_Attr, 0}, {UI_last_key_pressed_Attr, 0}, {UI_keyboard_input_Attr, 0},
    {UI_decorated_Attr, 1}, {UI_decorated_style_Attr, 0}, {UI_shadow_style_Attr, 0},
    {UI_item_states_Attr, 0}, {UI_allow_mouse_wheel_Attr, 1}, {UI_symbol_names_Attr, 0},
    {UI_symbol_images_Attr, 0}, {UI_token_start_Attr, 60}, {UI_token_end_Attr, 62},
    {UI_highlight_Attr, 0}, {UI_menu_selection_Attr, -1}, {UI_high_dpi_enabled_Attr, 0},
    {UI_ATTR_LIST_END, 0},
};

const int kApplAttrs[] = {
    UI_width_group_Attr, UI_height_group_Attr, UI_help_text_Attr, UI_sensitive_Attr, UI_visible_Attr,
    UI_cursor_Attr, UI_comp_style_Attr, UI_style_aware_Attr, UI_font_class_Attr, UI_font_name_Attr,
    UI_font_style_Attr, UI_font_size_Attr, UI_rich_text_Attr, UI_foreground_color_Attr,
    UI_background_color_Attr, UI_modal_overide_Attr, UI_user_data_Attr, UI_valid_drag_site_Attr,
    UI_valid_drop_site_Attr, UI_valid_drop_types_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr,
    UI_drag_item_Attr, UI_rectangle_Attr, UI_last_entered_item_Attr, UI_key_pressed_Attr,
    UI_drawing_width_Attr, UI_drawing_height_Attr, UI_drawing_min_width_Attr, UI_drawing_min_height_Attr,
    UI_double_buffered_Attr, UI_clip_children_Attr, UI_fg_color_Attr, UI_bg_color_Attr, UI_line_style_Attr,
    UI_line_width_Attr, UI_drawing_mode_Attr, UI_fill_mode_Attr, UI_arc_direction_Attr, UI_arc_fill_mode_Attr,
    UI_polygon_fill_mode_Attr, UI_tracking_Attr, UI_redraw_Attr, UI_comp_images_Attr, UI_keyboard_input_Attr,
    UI_decorated_Attr, UI_shadow_style_Attr, UI_mapped_Attr, UI_allow_mouse_wheel_Attr, UI_symbol_names_Attr,
    UI_symbol_images_Attr, UI_token_start_Attr, UI_token_end_Attr, UI_high_dpi_enabled_Attr,
    UI_naked_window_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 55);


// These reach write_trail and read_trail, which choose the data that goes with the action. An
// action added here without a case there is left to the superclass.
const int kTrailActions[] = {
    UI_FocusIn_Action, UI_FocusOut_Action, UI_Key_Action, UI_Move_Action, UI_Enter_Action, UI_Exit_Action,
    UI_LButtonArm_Action, UI_LButtonDisarm_Action, UI_LButtonActivate_Action, UI_LButtonDblClk_Action,
    UI_MButtonArm_Action, UI_MButtonDisarm_Action, UI_MButtonActivate_Action, UI_MButtonDblClk_Action,
    UI_RButtonArm_Action, UI_RButtonDisarm_Action, UI_RButtonActivate_Action, UI_RButtonDblClk_Action,
    UI_Wheel_Action, UI_GrabRemoved_Action, UI_Drag_Action, UI_DragEnter_Action, UI_DragOver_Action,
    UI_DragLeave_Action, UI_DragOverNothing_Action, UI_DragFinished_Action, UI_Drop_Action,
    UI_DropOverNothing_Action};
static_assert(std::size(kTrailActions) == 28);

// Array attributes as pointer and count.
template <typename T>
int array_of(DBHandle c, int id, T** out) {
  void* p = nullptr;
  const int n = comp::has(c, id) ? _ui_attr_retrieve(c, id, &p) : 0;
  *out = static_cast<T*>(p);
  // A negative count from a failed retrieve becomes 0, so loops over the array do not run. The
  // array still belongs to the attribute; callers read it and do not free it.
  return n < 0 ? 0 : n;
}

void redraw_frame(DBHandle c) {
  // The highlight attribute doubles as the request to repaint the frame; modify sends the same one
  // after the decoration changed.
  if (const platform_ops* ops = platform(); ops != nullptr && ops->modified != nullptr && realized(c))
    ops->modified(c, UI_highlight_Attr);
}

}  // namespace

// ---- Native parts and the backing store ---------------------------------------------------

ui_drawarea_parts_t* realize_parts(DBHandle c) {
  // Calling this again is cheap and returns the parts already there, so the drawing operations can
  // call it each time.
  if (ui_drawarea_parts_t* p = parts_of(c); p != nullptr) return p;
  const platform_ops* ops = platform();
  if (ops == nullptr || ops->create == nullptr) return nullptr;
  // A component that is not managed may not have been measured yet. The two arrays are thrown
  // away; what counts is that get_size stores the drawing area's width and height, which the
  // backing store below is built from.
  if (!comp::managed(c)) {
    int size[2] = {}, minimum[2] = {};
    const ui_instance_methods* m = _ui_krn_get_methods(c);
    if (m != nullptr && m->get_size != nullptr) m->get_size(c, size, minimum);
  }
  // The result of create is not looked at. Success shows in the parts attribute, which is read
  // again afterwards.
  ops->create(_ui_krn_get_parent(c), c, db_key_name(c));
  ui_drawarea_parts_t* p = parts_of(c);
  if (p == nullptr) return nullptr;
  int m[4];
  margins(c, m);
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  // The store has to come after create, since without a reference context it opens one on the
  // drawing window that create made.
  if (get(c, UI_double_buffered_Attr, 1) != 0)
    create_buffer(c, nullptr, get(c, UI_drawing_area_width_Attr), get(c, UI_drawing_area_height_Attr));
  const int frame[4] = {0, 0, w, h};
  // The drawing is placed relative to the frame. With a width of 104 and margins of 2 on each side
  // it starts at 2 and is 100 wide.
  const int drawing[4] = {m[0], m[1], w - m[0] - m[2], h - m[1] - m[3]};
  if (ops->set_geometry != nullptr) ops->set_geometry(c, frame, drawing);
  return p;
}

// Either form counts as a store. Code that needs to know which one it is tests the context
// attribute.
bool has_buffer(DBHandle c) { return get_ptr(c, UI_drawing_area_buffer_Attr) != nullptr || get_ptr(c, UI_drawing_area_buffer_context_Attr) != nullptr; }

// Gives a context on the backing store, whichever form it has. For the context form this is a
// plain copy of the struct, sharing the handles of the stored one; for the bitmap form a new
// context is opened on the bitmap. Each success must be matched by release_buffer_gc, which tells
// the two apart again. Returns -1 without a store.
int buffer_gc(DBHandle c, const ui_gc_t* ref, ui_gc_t* out) {
  if (auto* store = static_cast<ui_gc_t*>(get_ptr(c, UI_drawing_area_buffer_context_Attr)); store != nullptr) {
    *out = *store;
    return 0;
  }
  auto bitmap = static_cast<HBITMAP>(get_ptr(c, UI_drawing_area_buffer_Attr));
  if (bitmap == nullptr) return -1;
  return _ui_gr_open_bitmap_gc(ref, bitmap, out);
}

void release_buffer_gc(DBHandle c, ui_gc_t* gc) {
  // A bitmap context closes without its bitmap, which it does not own.
  if (get_ptr(c, UI_drawing_area_buffer_context_Attr) == nullptr) _ui_gr_destroy_offscreen(gc);
}

int create_buffer(DBHandle c, const ui_gc_t* ref, int width, int height) {
  // The store attributes are overwritten below without freeing what they held, so a caller that
  // may have a store calls free_buffer first. A drawing squeezed to nothing still gets a store of
  // one by one pixel.
  width = std::max(width, 1);
  height = std::max(height, 1);
  ui_drawarea_parts_t* p = parts_of(c);
  ui_gc_t window{};
  bool opened = false;
  // Without a reference the drawing window supplies one, which needs realized parts. The flag
  // remembers that the context was opened here, so that a caller's own context is not closed at
  // the end.
  if (ref == nullptr) {
    if (p == nullptr || _ui_gc_for_window(static_cast<HWND>(p->drawing), 0, &window) != 0) return -1;
    opened = true;
    ref = &window;
  }
  HBITMAP bitmap = _ui_gr_create_bitmap(ref, width, height);
  ui_gc_t store{};
  ui_gc_t* target = nullptr;
  // A bitmap is the first choice. If it cannot be created or opened, a whole offscreen context on
  // the heap takes its place. Each branch clears the attribute of the other form, which keeps the
  // two from being set together.
  if (bitmap != nullptr && _ui_gr_open_bitmap_gc(ref, bitmap, &store) == 0) {
    put_ptr(c, UI_drawing_area_buffer_Attr, bitmap);
    put_ptr(c, UI_drawing_area_buffer_context_Attr, nullptr);
    target = &store;
  } else {
    if (bitmap != nullptr) _ui_gr_destroy_bitmap(&bitmap);
    auto* offscreen = static_cast<ui_gc_t*>(getmem(sizeof(ui_gc_t)));
    // If this fails too, the store attributes have not been touched, and the window context is
    // closed before leaving.
    if (offscreen == nullptr || _ui_gr_create_offscreen(ref, width, height, offscreen) != 0) {
      freemem(offscreen);
      if (opened) _ui_gr_close_gc(&window);
      return -1;
    }
    put_ptr(c, UI_drawing_area_buffer_context_Attr, offscreen);
    put_ptr(c, UI_drawing_area_buffer_Attr, nullptr);
    target = offscreen;
  }
  const int color = get(c, UI_background_color_Attr, 22);
  const int area[4] = {0, 0, width, height};
  // A new store holds no drawing yet, so it starts as plain background: the colour if there is
  // one, otherwise what the parent shows behind the component.
  if (color != comp::kNoColor) {
    _ui_gr_set_foreground(target, color);
    _ui_gr_fill_rectangle(target, 0, 0, 0, width, height);
  } else {
    int m[4];
    margins(c, m);
    // The store begins at the drawing, not at the component's corner. With margins of 2 and 3,
    // that corner lies at -2, -3 in the store's coordinates.
    const int offset[2] = {-m[0], -m[1]};
    parent_background(c, area, nullptr, offset, target);
  }
  if (target == &store) {
    // The context may hold another bitmap than the one it was opened on.
    if (store.bitmap != nullptr && store.bitmap != bitmap) put_ptr(c, UI_drawing_area_buffer_Attr, store.bitmap);
    // The context was needed for the first fill alone. The bitmap stays behind in its attribute
    // and is opened again by buffer_gc for each use.
    _ui_gr_destroy_offscreen(&store);
  }
  if (opened) _ui_gr_close_gc(&window);
  return 0;
}

void free_buffer(DBHandle c) {
  // The context form owns two things, the offscreen context and the heap block that holds its
  // struct, and they go in that order.
  if (auto* store = static_cast<ui_gc_t*>(get_ptr(c, UI_drawing_area_buffer_context_Attr)); store != nullptr) {
    _ui_gr_destroy_offscreen(store);
    freemem(store);
  } else if (auto bitmap = static_cast<HBITMAP>(get_ptr(c, UI_drawing_area_buffer_Attr)); bitmap != nullptr) {
    _ui_gr_destroy_bitmap(&bitmap);
  }
  // Clearing both makes has_buffer false and a second call harmless, which unrealizing and then
  // destroying depends on.
  put_ptr(c, UI_drawing_area_buffer_context_Attr, nullptr);
  put_ptr(c, UI_drawing_area_buffer_Attr, nullptr);
}

void parent_background(DBHandle c, const int* rect, const int* excluded, const int* offset, ui_gc_t* gc) {
  _ui_krn_parent_draw_background(c, rect, const_cast<int*>(excluded), offset, gc);
}

// ---- Painting -----------------------------------------------------------------------------

int draw_frame(DBHandle c, const int* rect, ui_gc_t* gc, int background) {
  int m[4];
  margins(c, m);
  // With no margins there is no frame to draw, and 0 counts as success.
  if (m[0] <= 0 && m[1] <= 0 && m[2] <= 0 && m[3] <= 0) return 0;
  // For a rectangle of 100 by 50 at 0, 0 and margins of 2, the inner one is 96 by 46 at 2, 2.
  const int inner[4] = {rect[0] + m[0], rect[1] + m[1], rect[2] - m[0] - m[2], rect[3] - m[1] - m[3]};
  const int style = get(c, UI_style_id_Attr);
  const bool focused = _ui_focus_get() == c;
  int state = 0;
  // The order of the tests decides which look wins: insensitive first, then highlighted, then
  // focused. A highlight without the focus shows only where the focus does not follow the pointer.
  if (get(c, UI_sensitive_Attr, 1) == 0) {
    state = 4;
  } else if (get(c, UI_highlight_Attr) != 0 && (focused || _ui_krn_focus_follows_pointer(c) == 0)) {
    state = 1;
  } else if (focused) {
    state = _ui_comp_draw_state(c, style, kFramePart);
  }
  // The parent's background goes under the frame when the caller asks for it and the style's flag
  // for this state is 0. The inner rectangle is passed as the excluded part, since the drawing is
  // painted separately.
  if (background != 0 && _ui_style_part_flag(style, kFramePart, state) == 0) {
    const int origin[2] = {rect[0], rect[1]};
    _ui_krn_parent_draw_background(c, rect, const_cast<int*>(inner), origin, gc);
  }
  return _ui_style_draw_part(gc, style, kFramePart, state, rect, inner, nullptr);
}

int draw_contents(DBHandle c, const int* rect, ui_gc_t* target, int direct) {
  // With a store, painting is a copy from it and the application is not asked. A return of -1 from
  // this function tells the caller that there was nothing to show or that it failed, and
  // draw_foreground then fills in the background colour.
  if (has_buffer(c)) {
    ui_gc_t store{};
    if (buffer_gc(c, target, &store) != 0) return -1;
    // A bitmap of another colour depth than the target is replaced by one made to match the
    // target. The new store holds background alone, so the old drawing is lost. The context is
    // released before the bitmap under it is destroyed.
    if (store.depth != target->depth && get_ptr(c, UI_drawing_area_buffer_context_Attr) == nullptr) {
      release_buffer_gc(c, &store);
      free_buffer(c);
      create_buffer(c, target, get(c, UI_drawing_area_width_Attr), get(c, UI_drawing_area_height_Attr));
      if (buffer_gc(c, target, &store) != 0) return -1;
    }
    _ui_gr_copy_area(target, rect[0], rect[1], rect[2], rect[3], &store, 0, 0, 0);
    release_buffer_gc(c, &store);
    return 0;
  }
  // Without a store, the Update action is the one source of the drawing.
  if (_ui_krn_action_is_set(c, UI_Update_Action) != 1) return -1;
  if (direct != 0) {
    // The action finds its target through this attribute, so it must be set before the call and
    // hold for its duration.
    put_ptr(c, UI_drawing_area_context_Attr, target);
    _ui_krn_call_action(c, UI_Update_Action);
  } else {
    ui_gc_t offscreen{};
    // Here the action draws in a context of the drawing's own size, with its origin at 0, 0, and
    // the result is copied to its place afterwards.
    if (_ui_gr_create_offscreen(target, rect[2], rect[3], &offscreen) != 0) return -1;
    // The context starts with what the target already shows, so parts that the action leaves alone
    // come back unchanged.
    _ui_gr_copy_area(&offscreen, 0, 0, rect[2], rect[3], target, rect[0], rect[1], 0);
    put_ptr(c, UI_drawing_area_context_Attr, &offscreen);
    _ui_krn_call_action(c, UI_Update_Action);
    _ui_gr_copy_area(target, rect[0], rect[1], rect[2], rect[3], &offscreen, 0, 0, 0);
    _ui_gr_destroy_offscreen(&offscreen);
  }
  // The action may have destroyed the component, hence the test. If it still exists, the pointer
  // must go, because the offscreen context ends with this function.
  if (comp::valid(c)) put_ptr(c, UI_drawing_area_context_Attr, nullptr);
  return 0;
}

namespace {

int draw_foreground(DBHandle c, void* graphics, const void* area) {
  auto* gc = static_cast<ui_gc_t*>(graphics);
  const auto* rect = static_cast<const int*>(area);
  // The 0 keeps the parent's background from being painted under the frame here.
  draw_frame(c, rect, gc, 0);
  int m[4];
  margins(c, m);
  const int drawing[4] = {rect[0] + m[0], rect[1] + m[1], rect[2] - m[0] - m[2], rect[3] - m[1] - m[3]};
  // The margins can take the whole rectangle; then neither the drawing nor the children are
  // painted.
  if (drawing[2] <= 0 || drawing[3] <= 0) return 0;
  // If nothing could be painted, the drawing area gets the background colour. With no colour set,
  // it keeps what the context already held.
  if (draw_contents(c, drawing, gc, 0) == -1) {
    if (const int color = get(c, UI_background_color_Attr, 22); color != comp::kNoColor) {
      _ui_gr_set_foreground(gc, color);
      _ui_gr_fill_rectangle(gc, 0, drawing[0], drawing[1], drawing[2], drawing[3]);
    }
  }
  DBHandle* children = nullptr;
  const int n = _ui_krn_build_child_list(c, &children);
  int result = 0;
  for (int i = 0; i < n; ++i) {
    const DBHandle child = children[i];
    if (get(child, UI_visible_Attr, 1) == 0) continue;
    const int x = get(child, UI_x_Attr), y = get(child, UI_y_Attr);
    const int w = get(child, UI_width_Attr), h = get(child, UI_height_Attr);
    // Positions of children count from the drawing's corner. Those without a size or wholly
    // outside the drawing are skipped, so the clipped parts computed below are never empty.
    if (w <= 0 || h <= 0 || x >= drawing[2] || x + w <= 0 || y >= drawing[3] || y + h <= 0) continue;
    ui_gc_t offscreen{};
    if (_ui_gr_create_offscreen(gc, w, h, &offscreen) != 0) continue;
    // Clips the child to the drawing. A child at x -10 and 50 wide, in a drawing 30 wide, gives x0
    // = 0 and x1 = 30: columns 10 to 39 of the child are copied.
    const int x0 = std::max(x, 0), x1 = std::min(x + w, drawing[2]);
    const int y0 = std::max(y, 0), y1 = std::min(y + h, drawing[3]);
    // The child's own context is filled with what lies beneath it, so a child that does not cover
    // its box shows the drawing and earlier children through.
    _ui_gr_copy_area(&offscreen, x0 - x, y0 - y, x1 - x0, y1 - y0, gc, drawing[0] + x0, drawing[1] + y0, 0);
    const int box[4] = {0, 0, w, h};
    // The child draws at full size with its origin at 0, 0; the clipping happens in the copy back.
    // The function returns the result of the last child drawn, or 0 if there was none.
    result = _ui_krn_draw_foreground(child, &offscreen, box);
    _ui_gr_copy_area(gc, drawing[0] + x0, drawing[1] + y0, x1 - x0, y1 - y0, &offscreen, x0 - x, y0 - y, 0);
    _ui_gr_destroy_offscreen(&offscreen);
  }
  _ui_krn_free_list(&children);
  return result;
}

// ---- Geometry -----------------------------------------------------------------------------

int get_size(DBHandle c, int* size, const void* minimum_out) {
  int m[4];
  margins(c, m);
  // These two are in application units, while w and h below are pixels.
  const int dw = get(c, UI_drawing_width_Attr), dh = get(c, UI_drawing_height_Attr);
  // A drawing size of -1 follows the component size the application asked for.
  const int w = dw >= 0 ? scale(c, dw) : std::max(get(c, UI_width_Attr) - m[0] - m[2], 0);
  const int h = dh >= 0 ? scale(c, dh) : std::max(get(c, UI_height_Attr) - m[1] - m[3], 0);
  // Storing the pixel size is a side effect others rely on: realize_parts calls get_size on an
  // unmanaged component for these two values.
  put(c, UI_drawing_area_width_Attr, w);
  put(c, UI_drawing_area_height_Attr, h);
  // A drawing of 100 by 100 pixels with margins of 2 asks for 104 by 104.
  size[0] = w + m[0] + m[2];
  size[1] = h + m[1] + m[3];
  if (auto* minimum = static_cast<int*>(const_cast<void*>(minimum_out)); minimum != nullptr) {
    const int mw = get(c, UI_drawing_min_width_Attr, -1), mh = get(c, UI_drawing_min_height_Attr, -1);
    // A minimum below 1 counts as not set. Attached on both sides, the component may then shrink
    // until one pixel of drawing is left; otherwise its present size is its minimum. With margins
    // of 2 and a width of 104 that is 5 or 104. Height follows the same rule with top and bottom.
    if (mw < 1) {
      minimum[0] = get(c, UI_attach_left_Attr) != 0 && get(c, UI_attach_right_Attr) != 0 ? m[0] + m[2] + 1 : size[0];
    } else {
      minimum[0] = scale(c, mw) + m[0] + m[2];
    }
    if (mh < 1) {
      minimum[1] = get(c, UI_attach_top_Attr) != 0 && get(c, UI_attach_bottom_Attr) != 0 ? m[1] + m[3] + 1 : size[1];
    } else {
      minimum[1] = scale(c, mh) + m[1] + m[3];
    }
  }
  return 0;
}

int resize(DBHandle c) {
  // The old size is read before it is overwritten. The store, the placing of children and the
  // Resize action all depend on comparing it with the new one.
  const int old_w = get(c, UI_drawing_area_width_Attr), old_h = get(c, UI_drawing_area_height_Attr);
  const int x = get(c, UI_x_Attr), y = get(c, UI_y_Attr);
  const int width = get(c, UI_width_Attr), height = get(c, UI_height_Attr);
  int m[4];
  margins(c, m);
  const int dw = width - m[0] - m[2], dh = height - m[1] - m[3];
  put(c, UI_drawing_area_width_Attr, dw);
  put(c, UI_drawing_area_height_Attr, dh);
  // The size that was really given is written back in application units. This also replaces a -1
  // left by request_size, so the drawing size is a plain number again.
  put(c, UI_drawing_width_Attr, unscale(c, dw));
  put(c, UI_drawing_height_Attr, unscale(c, dh));
  // When the drawing grows taller the children are placed twice, here before the native geometry
  // changes and again at the end.
  if (dh > old_h) replace_children(c, true);
  const platform_ops* ops = platform();
  // Creates the native parts without realize_parts, which would also set up a store and a
  // geometry; both follow below with the new size.
  if (!realized(c) && ops != nullptr && ops->create != nullptr) ops->create(_ui_krn_get_parent(c), c, db_key_name(c));
  int result = 0;
  if (realized(c)) {
    // The store is rebuilt when it is missing or has the wrong size, and its contents are lost. A
    // move without a change of size keeps the drawing.
    if (get(c, UI_double_buffered_Attr, 1) != 0 && (!has_buffer(c) || dw != old_w || dh != old_h)) {
      free_buffer(c);
      create_buffer(c, nullptr, dw, dh);
    }
    // Here the frame carries the component's position, unlike in realize_parts, where it starts at
    // 0, 0.
    const int frame[4] = {x, y, width, height};
    const int drawing[4] = {m[0], m[1], dw, dh};
    if (ops != nullptr && ops->set_geometry != nullptr) result = ops->set_geometry(c, frame, drawing);
  }
  // Runs after the store and the geometry are in place, so that the application can draw at the
  // new size from within the action. It may also destroy the component, which is why the next line
  // tests for that.
  if (dw != old_w || dh != old_h) _ui_krn_call_action(c, UI_Resize_Action);
  if (comp::valid(c)) replace_children(c, false);
  return result;
}

}  // namespace

int request_size(DBHandle c, int width, int height) {
  // A negative value leaves that direction as it is. Setting the drawing size to -1 makes get_size
  // follow the component size stored just before, instead of computing it from the drawing.
  if (width >= 0) {
    put(c, UI_width_Attr, width);
    put(c, UI_drawing_width_Attr, -1);
  }
  if (height >= 0) {
    put(c, UI_height_Attr, height);
    put(c, UI_drawing_height_Attr, -1);
  }
  const int result = _ui_krn_child_changed(c);
  const int size[2] = {get(c, UI_width_Attr), get(c, UI_height_Attr)};
  // The parent's pass may have changed the size. If the attributes still hold what was asked for,
  // the resize is carried out here; if the parent settled on something else, that stands.
  if ((width < 0 || size[0] == width) && (height < 0 || size[1] == height)) _ui_krn_child_resize(c, size);
  return result;
}

namespace {

// ---- Attributes ---------------------------------------------------------------------------

int modified_op(DBHandle c, int id) {
  // Without native parts or a platform handler there is nothing to update, and 0 reports success.
  const platform_ops* ops = platform();
  return ops != nullptr && ops->modified != nullptr && realized(c) ? ops->modified(c, id) : 0;
}

int post_modify(DBHandle c, int id) {
  // Expects the new value to be stored already and works out what follows from it. A caller that
  // stores with put has to call this itself.
  const bool managed = comp::managed(c);
  int m[4];
  margins(c, m);
  switch (id) {
    case UI_visible_Attr:
      // Visible and mapped are weighed together: if the other flag is set, changing this one makes
      // no difference to whether at least one of them is, and the parent is left alone.
      if (managed && get(c, UI_mapped_Attr) == 0) _ui_krn_child_changed(c);
      return 0;
    case UI_mapped_Attr:
      if (managed && get(c, UI_visible_Attr, 1) == 0) _ui_krn_child_changed(c);
      return 0;
    case UI_drawing_width_Attr:
    case UI_drawing_height_Attr: {
      if (!managed) return 0;
      const bool across = id == UI_drawing_width_Attr;
      // The size asked for is raised to the minimum while both are still in application units,
      // then scaled. Asking for 50 with a minimum of 80 gives 80.
      const int v = std::max(get(c, id), get(c, across ? UI_drawing_min_width_Attr : UI_drawing_min_height_Attr, -1));
      const int w = scale(c, v);
      // Comparing in pixels avoids a new layout when the drawing already has this size.
      if (w != get(c, across ? UI_drawing_area_width_Attr : UI_drawing_area_height_Attr)) {
        if (across) {
          request_size(c, w + m[0] + m[2], -1);
        } else {
          request_size(c, -1, w + m[1] + m[3]);
        }
      }
      return 0;
    }
    case UI_highlight_Attr: redraw_frame(c); return 0;
    case UI_double_buffered_Attr:
      // Acts only if the setting and the presence of a store disagree, so setting the same value
      // again keeps the drawing. Before the parts exist nothing is done, and realize_parts reads
      // the setting later.
      if (realized(c) && (get(c, UI_double_buffered_Attr, 1) != 0) != has_buffer(c)) {
        if (has_buffer(c)) {
          free_buffer(c);
        } else {
          create_buffer(c, nullptr, get(c, UI_drawing_area_width_Attr), get(c, UI_drawing_area_height_Attr));
        }
      }
      return 0;
    case UI_drawing_min_width_Attr:
    case UI_drawing_min_height_Attr: {
      if (!managed) return 0;
      const bool across = id == UI_drawing_min_width_Attr;
      // The minimum is set for the drawing, but the parent needs it for the whole component, so
      // the margins are added after scaling. An unscaled 80 with margins of 2 becomes 84.
      const int mv = scale(c, get(c, id)) + (across ? m[0] + m[2] : m[1] + m[3]);
      const int min_id = across ? UI_min_width_Attr : UI_min_height_Attr;
      if (mv == get(c, min_id)) return 0;
      put(c, min_id, mv);
      // A component now below its minimum asks to grow to it. Otherwise the size stands and the
      // parent is told of the new minimum.
      if (get(c, across ? UI_width_Attr : UI_height_Attr) < mv) {
        if (across) {
          request_size(c, mv, -1);
        } else {
          request_size(c, -1, mv);
        }
      } else {
        _ui_krn_child_min_resized(c);
      }
      return 0;
    }
    default: return 0;
  }
}

int modify(DBHandle c, int id, const void* value, int count) {
  switch (id) {
    case UI_decorated_Attr: {
      // Integer attributes arrive as the pointer value itself, not as an address to read from.
      const int now = static_cast<int>(reinterpret_cast<intptr_t>(value));
      if (now != get(c, id, 1) && comp::managed(c)) {
        int before[4], after[4];
        // The margins depend on the attribute, so they are taken once before and once after
        // storing it. The component then changes by the difference and the drawing keeps its size:
        // 104 wide with margins of 2 becomes 100 when the frame goes.
        margins(c, before);
        put(c, id, now);
        margins(c, after);
        request_size(c, get(c, UI_width_Attr) + (after[0] + after[2]) - (before[0] + before[2]),
                     get(c, UI_height_Attr) + (after[1] + after[3]) - (before[1] + before[3]));
        modified_op(c, UI_highlight_Attr);
        return 0;
      }
      put(c, id, now);
      return 0;
    }
    case UI_rectangle_Attr: {
      // The attribute owns a heap block of four ints. The caller's values are copied into it, a
      // second set reuses the block, and null frees it.
      auto* record = static_cast<int*>(get_ptr(c, id));
      if (value == nullptr) {
        freemem(record);
        put_ptr(c, id, nullptr);
        return 0;
      }
      if (record == nullptr) record = static_cast<int*>(getmem(4 * sizeof(int)));
      if (record == nullptr) return -1;
      std::memcpy(record, value, 4 * sizeof(int));
      // Storing the pointer again is needed for a new block and changes nothing for a reused one.
      put_ptr(c, id, record);
      return 0;
    }
    case UI_last_entered_item_Attr: {
      const auto* name = static_cast<const char*>(value);
      // The name is kept as the index of the child in the menu selection attribute, so this
      // attribute and the selection are one state. A null or empty name clears it to -1.
      put(c, UI_menu_selection_Attr, name == nullptr || *name == 0 ? -1 : db_subkey_index_by_name(c, name));
      return 0;
    }
    case UI_drag_item_Attr: return comp::set_drag_item_text(c, value);  // its own text, not an item's
    // The window can be inquired but not set.
    case UI_naked_window_Attr: return -1;
    // The two functions at the end handle the effects: post_modify those on layout and store,
    // modified_op those on the native parts.
    default: return _ui_genclass_modify(c, id, value, count, nullptr, nullptr, post_modify, modified_op);
  }
}

int inquire(DBHandle c, int id, void* out, int* count) {
  static const char* const fn = "drawarea_inquire";
  // Returns -1 so that a failing branch can report and leave in one statement.
  const auto report = [&](const char* message) {
    _ui_msg_error(UI_MSG_INTERNAL, message, fn, _ui_krn_attr_name(c, id), path(c));
    return -1;
  };
  switch (id) {
    case UI_rectangle_Attr: {
      if (out == nullptr) return report("%s - NULL argument found inquiring attribute: %s, for component: %s");
      // A rectangle that was never set has no block, and that is an error here rather than four
      // zeros.
      const auto* record = static_cast<const int*>(get_ptr(c, id));
      if (record == nullptr)
        return report("%s - can only inquire attribute: %s, of component: %s once it has been set");
      std::memcpy(out, record, 4 * sizeof(int));
      return 0;
    }
    case UI_last_entered_item_Attr: {
      if (out == nullptr) return report("%s - NULL argument found inquiring attribute: %s, for component: %s");
      // Turns the stored index back into a name. With no selection, or an index that finds no
      // child, the result is an empty string.
      const int index = get(c, UI_menu_selection_Attr, -1);
      const DBHandle child = index >= 0 ? db_subkey_by_index(c, index) : DB_HANDLE_ERROR;
      const char* name = child != DB_HANDLE_ERROR ? db_key_name(child) : "";
      const size_t n = std::strlen(name);
      // The caller gets a heap copy of its own, so the child's name can go away without harm to
      // it.
      auto* copy = static_cast<char*>(getmem(n + 1));
      if (copy == nullptr) return -1;
      std::memcpy(copy, name, n + 1);
      std::memcpy(out, &copy, sizeof copy);
      return 0;
    }
    case UI_drag_item_Attr:
      if (out == nullptr) return report("%s - NULL argument found inquiring attribute: %s, for component: %s");
      return comp::drag_item_text_copy(c, out);
    case UI_naked_window_Attr:
      // The window is looked up on the first inquiry. The platform is asked first and may store
      // one; if it does not, the drawing window is used. An unrealized component has none, and the
      // generic inquiry below then works with the attribute as it is.
      if (get_ptr(c, id) == nullptr) {
        if (ui_drawarea_parts_t* p = parts_of(c); p != nullptr) {
          modified_op(c, id);
          if (get_ptr(c, id) == nullptr) put_ptr(c, id, p->drawing);
        }
      }
      break;
    default: break;
  }
  if (_ui_genclass_inquire(c, id, out, count) != 0)
    return report("%s - failed to inquire attribute: %s, of component: %s");
  return 0;
}

// ---- Operations ---------------------------------------------------------------------------

int measure(DBHandle c, const char* image, const char16_t* text, int* out) {
  // Measures either an image or a text, with the other passed as null, by laying out a caption
  // without drawing it. The result is converted to application units.
  ui_caption_t cap{};
  comp::fill_caption(c, &cap);
  cap.alignment_code = 551;
  cap.label = text;
  cap.image = image;
  cap.part = -1;
  const int rich = get(c, UI_rich_text_Attr);
  _ui_caption_layout(&cap, rich == 2 ? 256 : rich == 1 ? 32 : 0);
  out[0] = unscale(c, image != nullptr ? cap.image_width : cap.text_width);
  out[1] = unscale(c, image != nullptr ? cap.image_height : cap.text_height);
  return 0;
}

bool cursor_point(DBHandle c, int* point) {
  int* pos = nullptr;
  // The position counts as known only when the attribute holds exactly two ints.
  if (array_of(c, UI_cursor_pos_Attr, &pos) != 2) return false;
  point[0] = pos[0];
  point[1] = pos[1];
  return true;
}

void font_changed(DBHandle c) { modified_op(c, UI_font_Attr); }

bool pointer_action(int action) {
  // The range test needs the action numbers from Move to the last double click to be consecutive.
  // write_trail and read_trail test a range of the button actions in the same way.
  return (action >= UI_Move_Action && action <= UI_RButtonDblClk_Action) || action == UI_Enter_Action ||
         action == UI_Wheel_Action;
}
bool press_or_release(int action) {
  switch (action) {
    case UI_LButtonArm_Action:
    case UI_LButtonDisarm_Action:
    case UI_MButtonArm_Action:
    case UI_MButtonDisarm_Action:
    case UI_RButtonArm_Action:
    case UI_RButtonDisarm_Action: return true;
    default: return false;
  }
}

// A played trail line of a pointer action shows the pointer where it was;
// a Drag takes its item. Other actions are the superclass's. 1 when the
// action was taken here (its result in *result).
bool replay(DBHandle c, ui_arg_cursor* args, int* result) {
  // Reads from a copy of the cursor. If the action is not taken here, the superclass must still
  // find the arguments from the start.
  ui_arg_cursor peek(*args);
  const int action = peek.next_int();
  if (pointer_action(action)) {
    // The order of evaluation inside braces is fixed from left to right, so x is read before y; as
    // arguments of a function call it would not be.
    const int point[2] = {peek.next_int(), peek.next_int()};
    _ui_krn_display_menu_path(c);
    // The position is stored before the pointer is moved, so code that runs on the move already
    // finds the new one.
    _ui_attr_modify(c, UI_cursor_pos_Attr, point, 2);
    *result = _ui_krn_class_do_operation(c, UI_move_cursor_Op, point[0], point[1], 0);
    uit()._ui_help_event(c, 1);
    // A replayed press or release waits while redrawing goes on; moves, double clicks and the
    // wheel continue at once.
    if (press_or_release(action)) _ui_wait_with_redraw(kUnset);
    return true;
  }
  if (action == UI_Drag_Action) {
    // The item goes through the class's modify, the same path as when an application sets it.
    const void* item = peek.next_ptr();
    _ui_krn_display_menu_path(c);
    *result = _ui_krn_class_modify(c, UI_drag_item_Attr, item, 0);
    return true;
  }
  return false;
}

// The drawing operations, carried out on the drawing of a managed area.
int da_draw(DBHandle c, int operation, ui_arg_cursor* args) {
  // Drawing on an area that is not managed is ignored and counts as success.
  if (!comp::managed(c)) return 0;
  // The first drawing operation may come before the area was ever shown, so the native parts and
  // the store are made here if needed. If that fails, draw_op gets a null window.
  ui_drawarea_parts_t* p = realize_parts(c);
  return draw_op(c, p != nullptr ? p->drawing : nullptr, operation, args);
}

int da_capture_image(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  // Arguments are taken in the order in which they were passed, rectangle first, before anything
  // is checked.
  const ui_arg_rect rect = args->next_rect();
  auto* out = static_cast<ui_drawarea_image_t*>(args->next_ptr());
  ui_drawarea_parts_t* p = comp::managed(c) ? realize_parts(c) : nullptr;
  if (p == nullptr || p->drawing == nullptr) return -1;
  return capture_image(c, p->drawing, rect, out);
}

int da_get_image_size(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  auto* out = static_cast<int*>(args->next_ptr());
  if (name == nullptr || *name == 0 || out == nullptr) return -1;
  return measure(c, name, nullptr, out);
}

int da_get_string_size(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* text = static_cast<const char16_t*>(args->next_ptr());
  auto* out = static_cast<int*>(args->next_ptr());
  if (text == nullptr || out == nullptr) return -1;
  // An empty text is 0 by 0 and needs no layout.
  if (*text == 0) {
    out[0] = out[1] = 0;
    return 0;
  }
  return measure(c, nullptr, text, out);
}

int da_get_string_baseline(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  // The text is skipped over, not used: the baseline comes from the font's ascent alone. The call
  // is still needed to reach the second argument.
  args->next_ptr();
  auto* out = static_cast<int*>(args->next_ptr());
  if (out == nullptr) return -1;
  *out = unscale(c, _ui_font_ascent(static_cast<DBHandle>(get(c, UI_font_Attr, comp::kNoKey))));
  return 0;
}

int da_get_cursor_pos(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto* out = static_cast<int*>(args->next_ptr());
  if (!comp::managed(c) || out == nullptr) return -1;
  int point[2];
  // The position is stored in pixels and returned in application units. Without a known one both
  // values are -1, and the operation still succeeds.
  if (cursor_point(c, point)) {
    out[0] = unscale(c, point[0]);
    out[1] = unscale(c, point[1]);
  } else {
    out[0] = out[1] = -1;
  }
  return 0;
}

int da_get_key_pressed(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto* out = static_cast<int*>(args->next_ptr());
  if (!comp::managed(c) || out == nullptr) return -1;
  *out = get(c, UI_key_pressed_Attr);
  return 0;
}

int da_set_font(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  // font_changed is handed over as the callback through which the native parts learn of the new
  // font.
  return comp::set_font_operation(c, args, font_changed);
}

int da_add_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return add_component(c, args);
}

int da_delete_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return delete_component(c, args);
}

int da_set_component_min_size(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int w = args->next_int(), h = args->next_int();
  // A negative value leaves that minimum alone, so one direction can be set without the other.
  if (w >= 0) {
    put(c, UI_drawing_min_width_Attr, w);
    // put stores the value without the steps of modify, so the follow-up has to be called by hand.
    // Width is finished, with any resize it causes, before height starts.
    post_modify(c, UI_drawing_min_width_Attr);
  }
  if (h >= 0) {
    put(c, UI_drawing_min_height_Attr, h);
    post_modify(c, UI_drawing_min_height_Attr);
  }
  return 0;
}

int da_get_naked_size(DBHandle c, int operation, ui_arg_cursor* args) {
  // One handler serves two operations and tells them apart by number. Values are returned as
  // stored, in application units, so a minimum that was never set reads as -1. Either pointer may
  // be null.
  const bool minimum = operation == UI_get_naked_min_size_Op;
  auto* w = static_cast<int*>(args->next_ptr());
  auto* h = static_cast<int*>(args->next_ptr());
  if (w != nullptr) *w = get(c, minimum ? UI_drawing_min_width_Attr : UI_drawing_width_Attr);
  if (h != nullptr) *h = get(c, minimum ? UI_drawing_min_height_Attr : UI_drawing_height_Attr);
  return 0;
}

int da_menu_close(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* /*args*/) {
  return 0;
}

int da_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  int result = 0;
  // replay works on its own copy of the cursor, so args is still unread when it goes on to the
  // superclass.
  if (replay(c, args, &result)) return result;
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

// What the DrawingArea leaves to its superclass.
int da_super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

// clang-format off
#define UI_DRAWINGAREA_OPERATIONS(X) \
  X(UI_capture_image_Op, da_capture_image) \
  X(UI_get_image_size_Op, da_get_image_size) \
  X(UI_get_string_size_Op, da_get_string_size) \
  X(UI_get_string_baseline_Op, da_get_string_baseline) \
  X(UI_get_cursor_pos_Op, da_get_cursor_pos) \
  X(UI_get_key_pressed_Op, da_get_key_pressed) \
  X(UI_set_font_Op, da_set_font) \
  X(UI_add_component_Op, da_add_component) \
  X(UI_delete_component_Op, da_delete_component) \
  X(UI_set_component_min_size_Op, da_set_component_min_size) \
  X(UI_get_naked_size_Op, da_get_naked_size) \
  X(UI_get_naked_min_size_Op, da_get_naked_size) \
  X(UI_clear_area_Op, da_draw) \
  X(UI_copy_area_Op, da_draw) \
  X(UI_draw_arc_Op, da_draw) \
  X(UI_draw_arcs_Op, da_draw) \
  X(UI_draw_ellipse_Op, da_draw) \
  X(UI_draw_ellipses_Op, da_draw) \
  X(UI_draw_image_Op, da_draw) \
  X(UI_draw_images_Op, da_draw) \
  X(UI_draw_line_Op, da_draw) \
  X(UI_draw_lines_Op, da_draw) \
  X(UI_draw_point_Op, da_draw) \
  X(UI_draw_points_Op, da_draw) \
  X(UI_draw_polygon_Op, da_draw) \
  X(UI_draw_polyline_Op, da_draw) \
  X(UI_draw_rect_Op, da_draw) \
  X(UI_draw_rects_Op, da_draw) \
  X(UI_draw_shadow_rect_Op, da_draw) \
  X(UI_draw_shadow_rects_Op, da_draw) \
  X(UI_draw_string_Op, da_draw) \
  X(UI_draw_strings_Op, da_draw) \
  X(UI_fill_arc_Op, da_draw) \
  X(UI_fill_arcs_Op, da_draw) \
  X(UI_fill_ellipse_Op, da_draw) \
  X(UI_fill_ellipses_Op, da_draw) \
  X(UI_fill_gradient_rect_Op, da_draw) \
  X(UI_fill_polygon_Op, da_draw) \
  X(UI_fill_rect_Op, da_draw) \
  X(UI_fill_rects_Op, da_draw) \
  X(UI_stretch_image_Op, da_draw) \
  X(UI_stretch_images_Op, da_draw) \
  X(UI_take_focus_on_action_Op, da_super)
// These can be run like the others but are not in the listed array, which the class setup
// registers and whose count of 43 is asserted below. An operation added to the first list changes
// that count.
#define UI_DRAWINGAREA_UNLISTED_OPERATIONS(X) \
  X(UI_select_item_Op, menu_select_item_op) \
  X(UI_activate_item_Op, menu_activate_item_op) \
  X(UI_key_press_Op, menu_key_press_op) \
  X(UI_pointer_motion_Op, menu_pointer_motion_op) \
  X(UI_find_mnemonic_Op, menu_find_mnemonic_op) \
  X(UI_menu_close_Op, da_menu_close) \
  X(UI_replay_action_Op, da_replay_action)
// clang-format on

UI_OP_TABLE_DEFINE(kDrawingAreaOps, UI_DRAWINGAREA_OPERATIONS, UI_DRAWINGAREA_UNLISTED_OPERATIONS)
static_assert(std::size(kDrawingAreaOps_listed) == 43);

int do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  // da_super is passed along as the handler for operations without a row in the table.
  return _ui_krn_op_table_run(kDrawingAreaOps_rows, da_super, c, operation, args);
}

// ---- Life cycle ---------------------------------------------------------------------------

void teardown(DBHandle c) {
  // Takes down what belongs to the native parts, with the parts themselves last. The parts pointer
  // is still set on return, so the platform's destroy can use it, and each caller must clear it.
  destroy_holders(c);
  _ui_attr_modify(c, UI_item_states_Attr, nullptr, 0);
  free_buffer(c);
  if (const platform_ops* ops = platform(); ops != nullptr && ops->destroy != nullptr) ops->destroy(c);
}

int unrealize(DBHandle c) {
  if (!realized(c)) return 0;
  DBHandle* children = nullptr;
  const int n = _ui_krn_build_child_list(c, &children);
  // Children go first, while the parts of this component still exist.
  for (int i = 0; i < n; ++i) _ui_krn_unrealize(children[i]);
  _ui_krn_free_list(&children);
  teardown(c);
  // From here on the component counts as unrealized, and a later drawing operation or resize can
  // build it again. The window pointer goes too, since inquire would otherwise keep returning the
  // old window.
  put_ptr(c, UI_class_parts_Attr, nullptr);
  put_ptr(c, UI_naked_window_Attr, nullptr);
  return 0;
}

void unload(DBHandle c, const char* name) {
  if (name != nullptr && *name != 0) uigc_image_unload(c, name);
}

int destroy(DBHandle c) {
  // Unlike unrealize, this leaves the children alone.
  if (realized(c)) {
    teardown(c);
    put_ptr(c, UI_class_parts_Attr, nullptr);
  }
  freemem(get_ptr(c, UI_rectangle_Attr));
  // Cleared so that the generic destroy below does not meet a pointer to freed memory.
  put_ptr(c, UI_rectangle_Attr, nullptr);
  // Undoes the image loads of setup_hook, and the next loop undoes the cursor loads of
  // create_hook. An image loaded in a new place needs its unload here.
  for (int id : {UI_symbol_images_Attr, UI_comp_images_Attr}) {
    char** images = nullptr;
    for (int i = 0, n = array_of(c, id, &images); i < n; ++i) unload(c, images[i]);
  }
  for (int id : {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr}) unload(c, comp::text(c, id));
  // Comes last, since the lines above still read the component's attributes.
  return _ui_genclass_destroy(c);
}

int refresh_colors(DBHandle c, int flags) {
  // Flags are bits. A refresh that carries 4 or 8 ends here, even if other bits are set with it.
  if ((flags & (4 | 8)) != 0 || !realized(c)) return 0;
  const platform_ops* ops = platform();
  const int result = ops != nullptr && ops->refresh != nullptr ? ops->refresh(c, flags) : 0;
  if ((flags & 2) != 0) {
    int m[4];
    margins(c, m);
    // A new style can bring other margins. The old ones are found as the difference between
    // component and drawing: 104 - 100 = 4. If the new ones add up to 6, the component asks for
    // 106 and the drawing stays at 100.
    if (m[0] + m[2] != get(c, UI_width_Attr) - get(c, UI_drawing_area_width_Attr) ||
        m[1] + m[3] != get(c, UI_height_Attr) - get(c, UI_drawing_area_height_Attr)) {
      request_size(c, get(c, UI_drawing_area_width_Attr) + m[0] + m[2], get(c, UI_drawing_area_height_Attr) + m[1] + m[3]);
    }
  }
  // Only the application knows how to draw its contents in new colours, so it is asked through the
  // Update action.
  if ((flags & 1) != 0) _ui_krn_call_action(c, UI_Update_Action);
  return result;
}

int set_focus(DBHandle c) {
  const platform_ops* ops = platform();
  return realized(c) && ops != nullptr && ops->take_focus != nullptr ? ops->take_focus(c) : 0;
}

int pre_callback(DBHandle c, int action) {
  // Releasing a button or activating reverts the focus; a press does not.
  if (action == UI_Activate_Action || action == UI_LButtonDisarm_Action || action == UI_MButtonDisarm_Action ||
      action == UI_RButtonDisarm_Action) {
    _ui_krn_revert_focus(c);
  }
  return 0;
}

int write_trail(DBHandle c, int action) {
  // Selects what is saved with the action: the key, the drag item, or the pointer position with
  // the key. read_trail must choose the same way for every action, or a recorded line would be
  // read as something else.
  switch (action) {
    case UI_Key_Action: return _ui_trail_write_key_pressed(c, action);
    case UI_Drag_Action: return _ui_trail_write_drag_item(c, action);
    case UI_Move_Action:
    case UI_Enter_Action:
    case UI_Exit_Action:
    case UI_Wheel_Action: return _ui_trail_write_cursor_and_key(c, action);
    default:
      if (action >= UI_LButtonArm_Action && action <= UI_RButtonDblClk_Action)
        return _ui_trail_write_cursor_and_key(c, action);
      // The saved pointer has the generic method type and must be cast back to the real signature
      // before it is called. Without a superclass method the result is 0.
      return g_super_write_trail != nullptr
                 ? reinterpret_cast<int (*)(DBHandle, int)>(reinterpret_cast<void (*)()>(g_super_write_trail))(c,
                                                                                                               action)
                 : 0;
  }
}

int read_trail(DBHandle c, int action, const WCHAR** data) {
  const auto super = [&] {
    return g_super_read_trail != nullptr
               ? reinterpret_cast<int (*)(DBHandle, int, const WCHAR**)>(reinterpret_cast<void (*)()>(g_super_read_trail))(
                     c, action, data)
               : 0;
  };
  // The mirror of the switch in write_trail; a case changed in one has to change in the other.
  switch (action) {
    case UI_Key_Action: return _ui_trail_read_key_pressed(c, action, data);
    case UI_Drag_Action: return _ui_trail_read_drag_item(c, action, data);
    case UI_Move_Action:
    case UI_Enter_Action:
    case UI_Exit_Action:
    case UI_Wheel_Action: return _ui_trail_read_cursor_and_key(c, action, data);
    default:
      if (action >= UI_LButtonArm_Action && action <= UI_RButtonDblClk_Action)
        return _ui_trail_read_cursor_and_key(c, action, data);
      return super();
  }
}

int setup_hook(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  uigc_comp_load_style(c);
  uigc_comp_reset_font(c);
  char** images = nullptr;
  // The same array pointer is used for both lists in turn. An attribute without a list gives a
  // count of 0 and loads nothing.
  for (int i = 0, n = array_of(c, UI_symbol_images_Attr, &images); i < n; ++i) uigc_image_load(c, images[i], 2);
  for (int i = 0, n = array_of(c, UI_comp_images_Attr, &images); i < n; ++i) uigc_image_load(c, images[i], 0);
  DBHandle* children = nullptr;
  const int n = _ui_krn_build_child_list(c, &children);
  for (int i = 0; i < n; ++i) {
    // Children of a private class keep their geometry. The others start with no position and no
    // size, so that values from before do not hold them in place.
    if (_ui_krn_is_private_class(children[i]) == 1) continue;
    put(children[i], UI_x_Attr, kUnset);
    put(children[i], UI_y_Attr, kUnset);
    put(children[i], UI_width_Attr, -1);
    put(children[i], UI_height_Attr, -1);
  }
  _ui_krn_free_list(&children);
  return 0;
}

int create_hook(DBHandle /*parent*/, DBHandle c, const char* /*name*/) {
  for (int id : {UI_cursor_Attr, UI_drag_cursor_Attr, UI_illegal_drag_cursor_Attr}) {
    // An unset or empty cursor name is skipped, just as unload skips it when the component is
    // destroyed.
    const char* name = comp::text(c, id);
    if (name != nullptr && *name != 0) uigc_image_load(c, name, 1);
  }
  return 0;
}

}  // namespace
}  // namespace darea

int _ui_drawarea_get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b,
                             ui_instance_methods* m) {
  using namespace darea;
  static const char* const fn = "_ui_drawarea_get_methods";
  if (_ui_krn_register_component_attr(class_key, kPrivate) != 0) return -1;
  if (comp::add_class_records(class_key, fn, kDefaults, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0)
    return -1;
  _ui_krn_add_action_attrs(class_key, kDrawingAreaOps_listed, static_cast<int>(std::size(kDrawingAreaOps_listed)));
  if (_ui_krn_add_trail_actions(class_key, kTrailActions, static_cast<int>(std::size(kTrailActions))) != 0) return -1;
  // The inherited methods must be saved before the assignments below. Otherwise do_operation would
  // be saved as its own superclass, and da_super would call itself without end.
  g_super_do_operation = m->do_operation;
  g_super_write_trail = m->write_trail_data;
  g_super_read_trail = m->read_trail_data;
  b->init_instance = setup_hook;
  b->create_instance = create_hook;
  m->modify = modify;
  m->inquire = inquire;
  m->do_operation = do_operation;
  m->pre_callback = pre_callback;
  m->post_callback = post_callback;
  m->destroy = destroy;
  // refresh_colors takes an extra argument and so has another type than the table entry. The cast
  // changes only the pointer's type; whoever calls the entry has to use the real signature, as
  // write_trail does with the saved one.
  m->refresh_colors = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(refresh_colors));
  m->resize = resize;
  m->set_focus = set_focus;
  m->get_size = get_size;
  m->mousewheel = mousewheel;
  m->get_nursery = get_nursery;
  m->child_resized = child_resized;
  m->child_reposition = child_reposition;
  m->child_resize = child_resize;
  m->unrealize = unrealize;
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(write_trail));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(read_trail));
  m->parent_draw_background = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(child_draw_background));
  m->draw_foreground = draw_foreground;
  return 0;
}
