// The Layout class: its registration, attribute changes, operations on its
// children and grid, focus, mnemonics, arrow keys and the wheel, its
// decoration, drawing and life cycle.
#include <algorithm>
#include <vector>

#include "comp_common.h"
#include "container_ops.h"
#include "layout_internal.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/layout.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/devices.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/graphics.h"
#include "uiplatform/textutil.h"
#include "uiplatform/fonts.h"
#include "uiplatform/timers.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/instances.h"
#include "uiresources/key_table.h"
#include "uiresources/trail.h"

namespace lay {

// Null is a normal answer, for a Layout that has no grid, and callers test for it: grid_size then
// reports 0 rows and 0 columns, grid_inquire fails with a message and layout_accelerator answers
// -1.
ui_grid_t* grid_of(DBHandle layout) { return comp::container_grid(layout); }

}  // namespace lay

using namespace lay;

namespace {

constexpr int kActWheel = UI_Wheel_Action;

// The superclass's methods that the Layout chains to.
int (*g_layout_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;
// These three are kept in the generic ui_method type, which is not their real signature. A caller
// must cast them back to the exact signature before the call, as layout_write_trail,
// layout_read_trail and layout_draw_background do, since a call through a different function type
// is undefined behaviour.
ui_method g_layout_super_write_trail = nullptr;
ui_method g_layout_super_read_trail = nullptr;
ui_method g_layout_super_draw_background = nullptr;

using comp::kNoKey;
using comp::kZeroSize;

// Private attributes, registered with the class.
const ui_class_attr_name kLayoutPrivate[] = {{kReuse, "Reuse"},
                                             {kInChildResize, "_InChildResize"},
                                             {kHaveChildResized, "_HaveChildResized"},
                                             {kWasResized, "_WasResized"},
                                             {kLayoutAnimated, "_LayoutAnimated"},
                                             {kBorderOffset, "_LayoutBorderOffset"},
                                             {kLabelOffset, "_LabelOffset"},
                                             {kAnimationData, "_LayoutAnimationData"},
                                             {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kLayoutDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0},
    {UI_attach_bottom_Attr, 0}, {UI_use_offsets_Attr, 1}, {UI_remember_size_Attr, 0},
    {UI_label_Attr, 0}, {UI_bitmap_Attr, 0}, {UI_symbol_names_Attr, 0}, {UI_symbol_images_Attr, 0},
    {UI_token_start_Attr, 60}, {UI_token_end_Attr, 62}, {UI_layout_Attr, 0}, {UI_decorated_Attr, 0},
    {UI_decorated_style_Attr, 0}, {UI_alignment_Attr, 0}, {UI_cursor_Attr, 0},
    {UI_system_function_Attr, 0}, {UI_style_part_Attr, 0}, {UI_style_part_id_Attr, -1},
    {UI_display_flags_Attr, 0}, {UI_font_class_Attr, 0}, {UI_font_Attr, kNoKey},
    {UI_font_name_Attr, 0}, {UI_font_style_Attr, 0},
    {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kZeroSize)}, {UI_rich_text_Attr, 0},
    {UI_left_decor_dim_Attr, 0}, {UI_top_decor_dim_Attr, 0}, {UI_right_decor_dim_Attr, 0},
    {UI_bottom_decor_dim_Attr, 0}, {kBorderOffset, 2}, {kLabelOffset, 0}, {UI_visible_rows_Attr, 1},
    {UI_resizeable_Attr, 0}, {UI_menu_names_Attr, 0}, {UI_foreground_color_Attr, 21},
    {UI_background_color_Attr, kNoColor}, {UI_help_text_Attr, 0}, {UI_horz_scroll_Attr, -1},
    {kReuse, 0}, {kInChildResize, 0}, {kHaveChildResized, 0}, {kWasResized, 0}, {UI_focus_Attr, 0},
    {UI_auto_focus_Attr, 1}, {UI_sensitive_Attr, 1}, {UI_scroll_bars_when_needed_Attr, 1},
    {UI_scroll_bar_position_Attr, 9}, {UI_redraw_Attr, 1}, {UI_mapped_Attr, 1},
    {UI_last_entered_item_id_Attr, kNoKey}, {UI_allow_mouse_wheel_Attr, 0},
    {UI_key_pressed_Attr, 0}, {UI_button_alignment_Attr, 551}, {UI_managed_Attr, 0},
    {UI_collapsable_Attr, 1}, {UI_columns_Attr, 0}, {UI_min_columns_Attr, 0}, {UI_rows_Attr, 0},
    {UI_min_rows_Attr, 0}, {UI_use_standard_height_Attr, 0}, {UI_menu_selection_Attr, -1},
    {kLayoutAnimated, 0}, {kAnimationData, 0}, {UI_ATTR_LIST_END, 0},
};

// The static_assert below holds the length of this list, so an attribute added or removed here
// needs the number there changed too.
const int kLayoutApplAttrs[] = {
    UI_visible_Attr, UI_visible_rows_Attr, UI_label_Attr, UI_bitmap_Attr, UI_symbol_names_Attr,
    UI_symbol_images_Attr, UI_token_start_Attr, UI_token_end_Attr, UI_modal_overide_Attr,
    UI_user_data_Attr, UI_help_text_Attr, UI_alignment_Attr, UI_button_alignment_Attr,
    UI_cursor_Attr, UI_system_function_Attr, UI_comp_style_Attr, UI_style_aware_Attr,
    UI_style_part_Attr, UI_font_class_Attr, UI_font_name_Attr, UI_font_style_Attr,
    UI_font_size_Attr, UI_rich_text_Attr, UI_foreground_color_Attr, UI_focus_Attr,
    UI_auto_focus_Attr, UI_sensitive_Attr, UI_background_color_Attr, UI_remember_size_Attr,
    UI_redraw_Attr, UI_decorated_Attr, UI_decorated_style_Attr, UI_valid_drop_site_Attr,
    UI_valid_drop_types_Attr, UI_mapped_Attr, UI_allow_mouse_wheel_Attr, UI_key_pressed_Attr,
    UI_collapsable_Attr, UI_columns_Attr, UI_min_columns_Attr, UI_rows_Attr, UI_min_rows_Attr,
    UI_use_standard_height_Attr};
// clang-format on
static_assert(std::size(kLayoutApplAttrs) == 43);

// Of these, layout_write_trail and layout_read_trail handle the wheel themselves; the drag and
// drop actions go on to the superclass's writer and reader.
const int kLayoutTrailActions[] = {
    UI_Wheel_Action,        UI_Drag_Action,      UI_DragEnter_Action,
    UI_DragOver_Action,     UI_DragLeave_Action, UI_DragOverNothing_Action,
    UI_DragFinished_Action, UI_Drop_Action,      UI_DropOverNothing_Action};

// The text can be null, so layout_label_rect and layout_mnemonic_char test it before they look at
// a character.
const char16_t* label_of(DBHandle c) {
  return static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_label_Attr));
}

// The decoration's caption: the Layout's label and image as a label lays
// them out.
void decoration_caption(DBHandle layout, ui_caption_t* cap, int* flags) {
  // The components' caption, with the Layout's own label, no image
  // colours and no style when it names none.
  comp::fill_caption(layout, cap);
  // These assignments come after fill_caption because they overwrite fields of the same caption;
  // in front of it they could be lost.
  cap->label = label_of(layout);
  cap->image_fg = cap->image_bg = -1;
  cap->style = get(layout, UI_style_id_Attr, -1);
  // Over what lies behind it, unless the Layout has a colour of its own.
  *flags = get(layout, UI_background_color_Attr) != 255 ? 4097 : 4096;
  // Rich text adds one flag to the base value. With background colour 255 and rich text 1 the
  // flags are 4096 + 512 = 4608; with colour 21 and rich text 2 they are 4097 + 2048 = 6145. Any
  // other rich text value adds nothing.
  const int rich = get(layout, UI_rich_text_Attr);
  if (rich == 1) *flags |= 512;
  if (rich == 2) *flags |= 2048;
}

// Looks the part up by its name at each use. Callers treat -1 as a part that does not exist and
// draw or measure without it.
int part_id(const char* name) { return _ui_style_part_by_name(name); }

}  // namespace

// ---- Shared -----------------------------------------------------------------------------

void _ui_comp_get_token_info(DBHandle component, ui_token_info* out) {
  // The fallbacks for a component without these attributes are the same 60 and 62 as in
  // kLayoutDefaults, so the two places should change together.
  out->start = static_cast<int16_t>(get(component, UI_token_start_Attr, 60));
  out->end = static_cast<int16_t>(get(component, UI_token_end_Attr, 62));
  void* names = nullptr;
  void* images = nullptr;
  const int n = has(component, UI_symbol_names_Attr)
                    ? _ui_attr_retrieve(component, UI_symbol_names_Attr, &names)
                    : 0;
  const int m = has(component, UI_symbol_images_Attr)
                    ? _ui_attr_retrieve(component, UI_symbol_images_Attr, &images)
                    : 0;
  // A name and an image belong together by index, so the lists count only when both have the same
  // positive length: 3 names with 3 images give 3, 3 names with 2 images give 0. The pointers
  // below are filled in even when count is 0, so a reader must go by count and not by the
  // pointers.
  out->count = n > 0 && n == m ? n : 0;
  out->names = static_cast<char* const*>(names);
  out->images = static_cast<char* const*>(images);
}

// Picks the style part by system function first, then the Layout's own part id, then the body. The
// four system functions are 1 with 32 added for the Max parts and 64 for the Inactive ones, so 97
// = 1 + 32 + 64 gives InactiveMaxTitleBar. Other values, 0 among them, fall through to the part
// id.
int layout_style_part(DBHandle layout) {
  switch (get(layout, UI_system_function_Attr)) {
    case 1: return part_id("TitleBar");
    case 33: return part_id("MaxTitleBar");
    case 65: return part_id("InactiveTitleBar");
    case 97: return part_id("InactiveMaxTitleBar");
    default: break;
  }
  // Here -1 stands for no part of its own, which is also the class default. The name lookup for
  // the body may itself give -1, so callers still have to check the answer.
  const int own = get(layout, UI_style_part_id_Attr, -1);
  return own != -1 ? own : part_id("LayoutBody");
}

// Finds the caption's place in the top border for a Layout w wide, relative to the Layout's own
// corner. It answers 1 with rect filled as x, y, width and height, or 0 with rect untouched when
// there is no text or the label alignment lacks bit 1. Drawing and the hit test in display_text
// both use it, so they agree on the place.
int layout_label_rect(DBHandle layout, int w, int* rect) {
  const char16_t* text = label_of(layout);
  if (text == nullptr || text[0] == 0 || (_ui_genclass_label_alignment(layout) & 1) == 0) return 0;
  ui_caption_t cap{};
  int flags = 0;
  decoration_caption(layout, &cap, &flags);
  _ui_caption_layout(&cap, flags);
  // The caption gets 2 * b of air on each side, so with a border offset of 2 a text 50 wide takes
  // 50 + 8 = 58.
  const int b = get(layout, kBorderOffset), tw = cap.width + 4 * b;
  int inset = 6 * b;
  // With w = 200, b = 2 and tw = 58 the limit is 180, so the alignment counts: 0 gives inset 12, 1
  // gives 200 - 12 - 58 = 130 and 2 gives (200 - 58) / 2 = 71. Adding b makes x 14, 132 or 73. A
  // caption too wide for the limit keeps the inset of 6 * b whatever the alignment, and may then
  // run past the right edge.
  if (tw < w - 10 * b) {
    switch (get(layout, UI_alignment_Attr)) {
      case 0: inset = 6 * b; break;
      case 1: inset = w - 6 * b - tw; break;
      case 2: inset = (w - tw) / 2; break;
      default: inset = 0; break;
    }
  }
  rect[0] = b + inset;
  rect[1] = 0;
  rect[2] = tw;
  rect[3] = cap.height;
  return 1;
}

// Works out the space the decoration and the style take around the children, in the order left,
// top, right, bottom. The sums are added to *w and *h, not stored over them, so the caller passes
// the bare content size and must not pass an already enlarged one again.
void layout_decor_dims(DBHandle layout, int* w, int* h, int* dims) {
  dims[0] = dims[1] = dims[2] = dims[3] = 0;
  const int style = get(layout, UI_style_id_Attr, -1);
  if (get(layout, UI_decorated_Attr) != 0) {
    const int l = get(layout, kLabelOffset), b = get(layout, kBorderOffset);
    if (style != -1) {
      _ui_style_get_margins(style, part_id("Layout"), dims);
      // A positive label offset replaces the style's top margin instead of adding to it, because
      // the caption stands in the top border.
      if (l > 0) dims[1] = l + b;
    } else {
      // Without a style the frame follows from the offsets alone. With b = 2 and l = 14 the dims
      // are 8, 16, 8, 8, so the width grows by 16 and the height by 24.
      dims[0] = dims[2] = dims[3] = 4 * b;
      dims[1] = l + b;
    }
  }
  const int part = layout_style_part(layout);
  if (style != -1 && part != -1) {
    // The part's margins are read into an array of their own so that they add to those of the
    // ring; reading them straight into dims would lose the frame's share.
    int own[4] = {};
    _ui_style_get_margins(style, part, own);
    for (int i = 0; i < 4; ++i) dims[i] += own[i];
  }
  // Stored even when they are all 0, so that the dims of an earlier pass do not stay behind on the
  // Layout.
  put(layout, UI_left_decor_dim_Attr, dims[0]);
  put(layout, UI_top_decor_dim_Attr, dims[1]);
  put(layout, UI_right_decor_dim_Attr, dims[2]);
  put(layout, UI_bottom_decor_dim_Attr, dims[3]);
  *w += dims[0] + dims[2];
  *h += dims[1] + dims[3];
}

// Makes the Layout the parent of each menu it names. A menu that cannot be found or changed does
// not stop the loop: the others are still taken over, and the final -1 says that at least one
// failed. layout_destroy undoes this by setting the menus' parent to kNoKey.
int layout_adopt_menus(DBHandle layout) {
  void* names = nullptr;
  if (!has(layout, UI_menu_names_Attr)) return 0;
  const int count = _ui_attr_retrieve(layout, UI_menu_names_Attr, &names);
  if (count < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring UI_menu_names_Attr of layout: %s", "layout_create_instance",
                  path(layout));
    return -1;
  }
  int result = 0;
  for (int i = 0; i < count; ++i) {
    const char* name = static_cast<char* const*>(names)[i];
    const DBHandle menu = _ui_krn_find_menu(layout, name);
    if (menu == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding menu: %s, for layout: %s", "layout_create_instance",
                    name != nullptr ? name : "", path(layout));
      result = -1;
      continue;
    }
    if (_ui_krn_class_modify(menu, UI_parent_Attr,
                             reinterpret_cast<const void*>(static_cast<intptr_t>(layout)),
                             0) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error modifying UI_parent_Attr of menu: %s", "layout_create_instance",
                    name != nullptr ? name : "");
      result = -1;
    }
  }
  return result;
}

// ---- Drawing ------------------------------------------------------------------------------

namespace {

// The style part of the Layout, or -1 when only the superclass draws.
int drawn_part(DBHandle layout) {
  // Part ids mean something only together with a style, so without a style there is nothing to
  // look up.
  const int style = get(layout, UI_style_id_Attr, -1);
  if (style == -1) return -1;
  const int part = layout_style_part(layout);
  if (part == -1) return -1;
  // The body is the fallback part, so it is taken only if the style defines it for the present
  // display flags. A different part, such as a title bar, is used without this test.
  if (part == part_id("LayoutBody") &&
      _ui_style_defines_part(style, part, get(layout, UI_display_flags_Attr)) == 0) {
    return -1;
  }
  return part;
}

// Draws the border ring and the caption set into its top edge. The caption is laid out here for
// drawing; layout_label_rect lays out a second one just to find the place. A strip that fails does
// not keep the rest from being drawn.
int draw_decoration(DBHandle layout, void* gc, const int* rect) {
  ui_caption_t cap{};
  int flags = 0;
  decoration_caption(layout, &cap, &flags);
  _ui_caption_layout(&cap, flags);
  int frame[4] = {rect[0], rect[1], rect[2], rect[3]};
  int label[4] = {};
  const int style = get(layout, UI_style_id_Attr, -1), ring = part_id("Layout");
  const bool has_label = layout_label_rect(layout, rect[2], label) == 1;
  if (has_label) {
    // The label's place is relative to the Layout, but rect may start elsewhere in the context, as
    // it does when layout_draw_foreground draws a nested Layout, so the origin is added.
    label[0] += rect[0];
    label[1] += rect[1];
    const int b = get(layout, kBorderOffset);
    // Lowers the top edge so that it runs through the middle of the caption. A caption 16 high
    // with b = 2 gives 8 - 1 = 7: the frame starts 7 lower and is 7 less high, so its bottom edge
    // stays where it was.
    const int down = label[3] > 0 ? label[3] / 2 - b / 2 : 0;
    frame[1] += down;
    frame[3] -= down;
  }
  // Only the border ring shows: the part is drawn over the frame through
  // the strips of its margins, the caption's place left out of the top one.
  const int state = get(layout, UI_sensitive_Attr, 1) != 0 ? 0 : 4;
  int m[4] = {};
  _ui_style_get_margins(style, ring, m);
  const int left = frame[0], top = frame[1], right = frame[0] + frame[2], bottom = frame[1] + frame[3];
  // The gap is kept within the frame, so a caption that reaches past the edge cannot give a strip
  // outside it. Without a label both ends sit at the right edge: the first strip then covers the
  // whole top and the second has width 0.
  const int gap_left = has_label ? std::clamp(label[0], left, right) : right;
  const int gap_right = has_label ? std::clamp(label[0] + label[2], left, right) : right;
  // The strips are top left of the caption, top right of it, left side, right side and bottom. The
  // top and bottom strips own the corners, so the sides lie between them: a frame 60 high with
  // margins of 4 has sides 52 high and no place is drawn twice.
  const int strips[5][4] = {{left, top, gap_left - left, m[1]},
                            {gap_right, top, right - gap_right, m[1]},
                            {left, top + m[1], m[0], frame[3] - m[1] - m[3]},
                            {right - m[2], top + m[1], m[2], frame[3] - m[1] - m[3]},
                            {left, bottom - m[3], frame[2], m[3]}};
  int result = 0;
  for (const auto& strip : strips) {
    // A missing margin, an empty side of the gap or a frame smaller than its margins gives a zero
    // or negative size, and such a strip is skipped.
    if (strip[2] <= 0 || strip[3] <= 0) continue;
    if (const int r = _ui_style_draw_part(gc, style, ring, state, frame, strip, nullptr); r != 0) result = r;
  }
  if (has_label) {
    cap.rect[0] = label[0];
    cap.rect[1] = label[1];
    cap.rect[2] = label[2];
    cap.rect[3] = label[3];
    // Added for drawing when neither of the two low display flags is set. It is left out of
    // decoration_caption, so layout_label_rect measures without it.
    if ((get(layout, UI_display_flags_Attr) & 3) == 0) flags |= 0x100;
    _ui_caption_draw(gc, &cap, flags);
  }
  return result;
}

}  // namespace

// Draws the part of the parent's background that falls in rect, for a child or, as layout_paint
// does with the same handle twice, for the Layout itself. Without a part to draw, the superclass's
// method does all the work and gives the answer.
int layout_draw_background(DBHandle parent, DBHandle child, const int* rect, void* excluded, const int* offset,
                           void* gc) {
  const int part = drawn_part(parent);
  const auto super = [&] {
    return g_layout_super_draw_background != nullptr
               ? reinterpret_cast<int (*)(DBHandle, DBHandle, const int*, void*, const int*,
                                          void*)>(
                     reinterpret_cast<void (*)()>(g_layout_super_draw_background))(
                     parent, child, rect, excluded, offset, gc)
               : 0;
  };
  if (part == -1) return super();
  const int style = get(parent, UI_style_id_Attr, -1), state = get(parent, UI_display_flags_Attr);
  // An answer of 0 here means the superclass's background goes first and the part over it. The
  // order matters, since the other way round the background would cover the part.
  if (_ui_style_part_flag(style, part, state) == 0) super();
  // The part is placed over the whole parent and rect just selects what shows. A child's piece
  // therefore lines up with the parent's picture instead of being a small picture of its own;
  // offset moves the parent's corner within the context.
  const int area[4] = {offset != nullptr ? offset[0] : 0, offset != nullptr ? offset[1] : 0,
                       get(parent, UI_width_Attr), get(parent, UI_height_Attr)};
  return _ui_style_draw_part(gc, style, part, state, area, rect, excluded);
}

// Paints the Layout through a buffered context and then notifies the children. If the buffer
// cannot be opened its error is returned at once, with nothing drawn and no child notified.
int layout_paint(DBHandle layout, void* target) {
  auto* window_gc = static_cast<ui_gc_t*>(target);
  ui_gc_t gc{};
  const int opened = _ui_gr_open_buffered_gc(nullptr, window_gc, &gc);
  if (opened != 0) return opened;
  ui_rect_t bounds{};
  _ui_gr_get_bounds(&gc, &bounds);
  const int rect[4] = {bounds.x, bounds.y, bounds.width, bounds.height};
  layout_draw_background(layout, layout, rect, nullptr, nullptr, &gc);
  // The decoration comes after the background, which would otherwise paint over the ring and the
  // caption.
  if (get(layout, UI_decorated_Attr) != 0) draw_decoration(layout, &gc, rect);
  _ui_gr_close_gc(&gc);
  _ui_krn_child_notify(layout, nullptr);
  return 0;
}

namespace {

// Draws the Layout and its children into a context at the place given by area, in layers: colour,
// style part, decoration, then the children. Nested Layouts come back here through
// _ui_krn_draw_foreground with their own box.
int layout_draw_foreground(DBHandle layout, void* gc, const void* area) {
  const auto* rect = static_cast<const int*>(area);
  const int color = get(layout, UI_background_color_Attr);
  if (color != kNoColor) {
    _ui_gr_set_foreground(static_cast<ui_gc_t*>(gc), color);
    _ui_gr_fill_rectangle(static_cast<ui_gc_t*>(gc), 0, rect[0], rect[1], rect[2], rect[3]);
  }
  if (const int part = drawn_part(layout); part != -1) {
    const int r = _ui_style_draw_part(gc, get(layout, UI_style_id_Attr), part,
                                      get(layout, UI_display_flags_Attr), rect, nullptr, nullptr);
    // Leaving here skips the decoration and the children. The child list is not built yet, so
    // there is nothing to free.
    if (r != 0) return r;
  }
  if (get(layout, UI_decorated_Attr) != 0) draw_decoration(layout, gc, rect);
  DBHandle* children = nullptr;
  const int n = _ui_krn_build_complete_child_list(layout, 0, &children);
  for (int i = 0; i < n; ++i) {
    const DBHandle c = children[i];
    // A child that has no visible attribute at all counts as visible, which is why its presence is
    // tested before its value.
    if (has(c, UI_visible_Attr) && get(c, UI_visible_Attr) == 0) continue;
    // A child's position is relative to the Layout, so x = 10 in an area that starts at 100 is
    // drawn at 110. Without the addition the children would gather at the context's corner.
    const int box[4] = {get(c, UI_x_Attr) + rect[0], get(c, UI_y_Attr) + rect[1],
                        get(c, UI_width_Attr), get(c, UI_height_Attr)};
    _ui_krn_draw_foreground(c, gc, box);
  }
  _ui_krn_free_list(&children);
  return 0;
}

}  // namespace

// Records whether the pointer is inside, repaints if the look depends on it, and runs the
// application's action if one is set.
int layout_enter_exit(DBHandle layout, int action) {
  // This must come before the repaint, because drawn_part and the drawing methods read the display
  // flags to choose the state.
  put(layout, UI_display_flags_Attr, action == kActEnter ? 1 : 0);
  const int style = get(layout, UI_style_id_Attr, -1), part = layout_style_part(layout);
  // The test asks for state 1 on leaving as well as on entering. A style that draws the entered
  // state differently needs both repaints, the second to take that look away; a style that does
  // not define it costs no repaint.
  if (style != -1 && part != -1 && _ui_style_defines_part(style, part, 1) != 0 && _ui_krn_is_realized(layout) == 1) {
    if (const layout_ops* ops = layout_platform(); ops != nullptr && ops->modified != nullptr) {
      ops->modified(layout, UI_background_color_Attr);
    }
  }
  if (_ui_is_reading_trail() == 0 && _ui_krn_action_is_set(layout, action) == 1) _ui_krn_do_action(layout, action);
  return 0;
}

// ---- Focus, mnemonics, keys -----------------------------------------------------------------

namespace {

// Climbs from the component to its parents. A component counts as inside itself, and the climb
// ends with false at the Layout's device, so another window's components are not followed further
// up.
bool inside(DBHandle component, DBHandle layout) {
  const DBHandle device = _ui_krn_get_device(layout);
  for (DBHandle k = component; k != DB_HANDLE_ERROR && db_key_is_valid(k) != 0; k = _ui_krn_get_db_parent(k)) {
    if (k == layout) return true;
    if (k == device) return false;
  }
  return false;
}

// The name is looked up in the whole device and not just among the Layout's children. A null or
// empty name means that no child was chosen.
DBHandle focus_child(DBHandle layout) {
  const char* name = static_cast<const char*>(_ui_attr_retrieve_ptr(layout, UI_focus_Attr));
  if (name == nullptr || *name == 0) return DB_HANDLE_ERROR;
  return _ui_krn_find_in_device(_ui_krn_get_device(layout), name);
}

// Moves the focus to the chosen child, or failing that to the next focusable component that still
// lies in the Layout. It answers 0 whether or not the focus moved.
int layout_focus(DBHandle layout) {
  DBHandle target = focus_child(layout);
  if (target == DB_HANDLE_ERROR || _ui_krn_is_focusable(target) != 1) {
    target = _ui_krn_get_next_focus(layout);
    // The next focus may lie beyond the Layout. Setting target to the Layout itself then serves as
    // the mark for no move, which the test below looks for.
    if (target == DB_HANDLE_ERROR || !inside(target, layout)) target = layout;
  }
  if (target != layout && _ui_krn_is_focusable(target) == 1) _ui_focus_update(target);
  return 0;
}

// Passes the key to the child that UI_focus_Attr names. The answer is 0 when there is no such
// child or its class has no mnemonic method.
int layout_mnemonic(DBHandle layout, int key) {
  const DBHandle target = focus_child(layout);
  if (target == DB_HANDLE_ERROR) return 0;
  const ui_instance_methods* m = _ui_krn_get_methods(target);
  return m != nullptr && m->mnemonic != nullptr ? m->mnemonic(target, key) : 0;
}

// Turns an arrow into one of the other axis: id 4 and 6 change places, and so do 5 and 7, so
// 0x01040000 becomes 0x01060000. The three bits from 24 up are kept and the low 16 bits are
// dropped. The id must be below 8, the table's length, which holds because layout_accelerator
// calls this for ids 4 to 7 alone.
int turn(int key) {
  static const int turned[] = {0, 0, 0, 0, 6, 7, 4, 5};
  const int id = (key >> 16) & 0xFF;
  return (key & (7 << 24)) | (turned[id] << 16);
}

// Walks the grid from child in the key's direction and offers the key to each neighbour until one
// answers 0. DB_HANDLE_ERROR as child means that there is no current child to start from; a child
// that is not in the grid gives -1. When the walk ends without success, the answer is that of the
// last neighbour asked.
int layout_accelerator(DBHandle layout, DBHandle child, int key) {
  ui_grid_t* grid = grid_of(layout);
  if (grid == nullptr || (child != DB_HANDLE_ERROR && _ui_grid_has_component(grid, child) != 1)) return -1;
  const int id = (key >> 16) & 0xFF;
  const bool arrow = id >= 4 && id <= 7;
  int result = -1;
  DBHandle first = DB_HANDLE_ERROR, at = child;
  int returns = 0;
  for (;;) {
    const DBHandle next = _ui_grid_neighbour(grid, at, key);
    if (next == DB_HANDLE_ERROR || db_key_is_valid(next) == 0) return result;
    // The first neighbour marks the start of the round. Meeting it again means the round is
    // complete: an arrow then gets one more round along the other axis, and the second return ends
    // the search. Other keys stop at the first return. Without this check a grid that wraps around
    // would keep the loop going.
    if (first == DB_HANDLE_ERROR) {
      first = next;
    } else if (next == first) {
      ++returns;
      if (returns == 2 || !arrow) return result;
      key = turn(key);
    }
    const ui_instance_methods* m = _ui_krn_get_methods(next);
    // The neighbour gets DB_HANDLE_ERROR because the key comes from outside it, so a nested
    // Layout, which has this same method, starts a search of its own.
    result = m != nullptr && m->call_accelerator != nullptr ? m->call_accelerator(next, DB_HANDLE_ERROR, key) : -1;
    if (result == 0) return 0;
    at = next;
  }
}

// Reports the wheel as a key: it stores the key on the Layout and runs the wheel action.
int layout_mousewheel(DBHandle layout, int /*x*/, int /*y*/, int key, int count) {
  uit()._ui_help_event(layout, 4);
  const int id = (key >> 16) & 0xFF;
  // For ids 6 and 7 with a count of 1 bit 25 is added, so 0x00060000 becomes 0x02060000. Other ids
  // and counts leave the key as it came.
  if ((id == 6 || id == 7) && count == 1) key |= 2 << 24;
  // The key is stored before the action runs, so that the action can read it from the Layout.
  put(layout, UI_key_pressed_Attr, key);
  _ui_krn_do_action(layout, kActWheel);
  return 1;
}

// Gives a child the place where its window is made, creating the Layout's own window first if
// there is none yet. Without a window in the end, *out is DB_HANDLE_ERROR while the return value
// is still 0, so the caller must look at *out.
int layout_get_nursery(DBHandle layout, DBHandle /*child*/, DBHandle* out) {
  const layout_ops* ops = layout_platform();
  if (_ui_krn_is_realized(layout) == 0 && ops != nullptr && ops->create != nullptr && ops->create(layout) == 0) {
    const int w = get(layout, UI_width_Attr), h = get(layout, UI_height_Attr);
    // The size may not be worked out yet when a child asks early, and then the new window gets no
    // geometry here.
    if (w > 0 && h > 0 && ops->set_geometry != nullptr)
      ops->set_geometry(layout, get(layout, UI_x_Attr), get(layout, UI_y_Attr), w, h);
  }
  // The Layout's own window is the nursery of its children.
  *out = _ui_krn_is_realized(layout) == 1 ? layout : DB_HANDLE_ERROR;
  return 0;
}

// The wheel's data is its key, the rest is left to the superclass. layout_read_trail must split
// the actions in the same way, or a trail would be read in another form than it was written in.
int layout_write_trail(DBHandle layout, int action) {
  if (action == kActWheel) return _ui_trail_write_key_pressed(layout, action);
  return g_layout_super_write_trail != nullptr
             ? reinterpret_cast<ui_trail_writer>(
                   reinterpret_cast<void (*)()>(g_layout_super_write_trail))(layout, action)
             : -1;
}
int layout_read_trail(DBHandle layout, int action, const WCHAR** cursor) {
  if (action == kActWheel) return _ui_trail_read_key_pressed(layout, action, cursor);
  return g_layout_super_read_trail != nullptr
             ? reinterpret_cast<ui_trail_reader>(
                   reinterpret_cast<void (*)()>(g_layout_super_read_trail))(layout, action, cursor)
             : -1;
}

}  // namespace

// ---- Attribute changes ----------------------------------------------------------------------

namespace {

// Says whether showing or hiding the Layout may be animated, by climbing to the top. It is refused
// if the Layout or an ancestor can have its size and position set, or if an ancestor is unmanaged,
// hidden or not resized. A parent with a mapped but no visible attribute decides at once; one with
// neither is passed over.
bool may_animate(DBHandle layout) {
  for (DBHandle k = layout; k != DB_HANDLE_ERROR && db_key_is_valid(k) != 0;) {
    if (_ui_krn_can_set_size_pos(k) == 1) return false;
    const DBHandle parent = _ui_krn_get_db_parent(k);
    // No further component above means that nothing on the way objected.
    if (parent == k || parent == DB_HANDLE_ERROR || db_key_is_valid(parent) == 0 ||
        _ui_krn_get_class_id(parent) < 0) {
      return true;
    }
    if (_ui_krn_is_managed(parent) != 1) return false;
    if (has(parent, UI_visible_Attr)) {
      if (get(parent, UI_visible_Attr) == 0 || _ui_krn_is_resized(parent) != 1) return false;
    } else if (has(parent, UI_mapped_Attr)) {
      return get(parent, UI_mapped_Attr) != 0;
    }
    k = parent;
  }
  return true;
}

// Tells whether the Layout's label holds a mnemonic at present. It reads the current attributes,
// so it must be asked before a change in order to remove the old mnemonic and after the change in
// order to set the new one.
bool mnemonic_taken(DBHandle layout) {
  return get(layout, UI_decorated_Attr) != 0 && (_ui_genclass_label_alignment(layout) & 1) != 0;
}

// The answer 0 means no mnemonic, be it for lack of a label or of a marked character in it;
// callers test for 0 before they set or remove one.
int layout_mnemonic_char(DBHandle layout) {
  const char16_t* text = label_of(layout);
  WCHAR ch = 0;
  if (text == nullptr || _ui_mnemonic_index(text, &ch) < 0) return 0;
  return ch;
}

// Refuses changes to the grid's shape and the decoration once the Layout is managed; before that
// everything passes.
int layout_validate(DBHandle layout, int id, const void* value, int /*count*/) {
  if (get(layout, UI_managed_Attr) == 0) return 0;
  switch (id) {
    case UI_system_function_Attr:
      // A managed Layout may go from one non-zero system function to another, such as 1 to 33,
      // which changes the title bar's part. Going from or to 0 falls into the refusal below.
      if (get(layout, UI_system_function_Attr) != 0 &&
          static_cast<int>(reinterpret_cast<intptr_t>(value)) != 0) {
        return 0;
      }
      [[fallthrough]];
    case UI_rows_Attr:
    case UI_columns_Attr:
    case UI_decorated_Attr:
    case UI_min_columns_Attr:
    case UI_min_rows_Attr:
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot modify %s after managing Layout: %s", _ui_krn_attr_name(layout, id),
                    path(layout));
      return -1;
    default: return 0;
  }
}

// Does what needs the old values, before the new one is stored: it removes the mnemonic of the old
// label, and it sizes a Layout that is about to be shown. layout_post_modify does the matching
// second half.
int layout_pre_modify(DBHandle layout, int id, const void* value, int /*count*/) {
  if (id == UI_label_Attr || id == UI_decorated_Attr || id == UI_button_alignment_Attr) {
    // After the change the old label and with it the old character would be gone, and its mnemonic
    // could no longer be found and removed. layout_after_mnemonic sets the new one.
    if (mnemonic_taken(layout)) {
      if (const int ch = layout_mnemonic_char(layout); ch != 0) _ui_krn_remove_mnemonic(layout, ch);
    }
  } else if ((id == UI_visible_Attr || id == UI_mapped_Attr) &&
             reinterpret_cast<intptr_t>(value) != 0 && get(layout, UI_visible_Attr) == 0 &&
             get(layout, UI_mapped_Attr) == 0) {
    // Applies when the Layout goes from hidden, with both attributes 0, to shown. The initial size
    // is set back to -1 so that no earlier size is carried into the new computation.
    put(layout, UI_init_width_Attr, -1);
    put(layout, UI_init_height_Attr, -1);
    // Stored ahead of the size computation, so that layout_create_instance already finds the
    // Layout shown.
    put(layout, id, 1);
    int size[2] = {}, minimum[2] = {};
    layout_create_instance(layout, size, minimum);
    _ui_set_component_size(layout, size[0], size[1]);
    _ui_set_min_size(layout, minimum[0], minimum[1]);
  }
  return 0;
}

using layout_after_step = int (*)(DBHandle layout, int id);

int layout_after_mnemonic(DBHandle layout, int /*id*/) {
  if (mnemonic_taken(layout)) {
    if (const int ch = layout_mnemonic_char(layout); ch != 0) _ui_krn_set_mnemonic(layout, ch);
  }
  return 0;
}

// Reacts to the Layout being shown or hidden: with an animation, with a size change passed on to
// the parent, or with a note for later when redraw is off.
int layout_after_visible(DBHandle layout, int id) {
  const int other = id == UI_visible_Attr ? UI_mapped_Attr : UI_visible_Attr;
  // Either attribute alone keeps the Layout shown, so a change of one has no effect while the
  // other is not 0. A negative minimum width means that it has not been sized yet, and there is
  // nothing to update.
  if (get(layout, other) != 0 || get(layout, UI_min_width_Attr) < 0) return 0;
  if (_ui_krn_is_managed(layout) != 1) _ui_krn_manage_sub_tree(layout);
  // layout_modify set this mark before the value was stored. It is cleared here so that it serves
  // one change, and the new value tells the animation whether to show or to hide.
  if (get(layout, kLayoutAnimated) != 0) {
    put(layout, kLayoutAnimated, 0);
    layout_start_animation(layout, get(layout, id));
  } else if (get(layout, UI_redraw_Attr, 1) != 0) {
    _ui_krn_child_changed(layout);
  } else {
    // With redraw off the resize is just noted; layout_modify carries it out when redraw is turned
    // on again.
    put(layout, kWasResized, 1);
  }
  return 0;
}

// These attributes bring a redraw of an existing window but no new size, unlike a new style id,
// which goes on to size the Layout again.
int layout_after_look(DBHandle layout, int /*id*/) {
  if (_ui_krn_is_realized(layout) == 1) {
    layout_redraw_window(layout);
    _ui_krn_child_notify(layout, nullptr);
  }
  return 0;
}

int layout_after_style_id(DBHandle layout, int /*id*/) {
  if (get(layout, UI_managed_Attr) != 0) {
    const ui_instance_methods* m = _ui_krn_get_methods(layout);
    if (m != nullptr && m->modify != nullptr) m->modify(layout, UI_redraw_Attr, nullptr, 0);
    // A new style brings new margins, which layout_decor_dims adds to the size, so a redraw alone
    // would leave the children in the wrong place. DB_HANDLE_ERROR says that no particular child
    // changed.
    layout_child_resized(layout, DB_HANDLE_ERROR);
  }
  return 0;
}

// clang-format off
#define UI_LAYOUT_AFTER_MODIFY(X) \
  X(UI_label_Attr, layout_after_mnemonic) \
  X(UI_decorated_Attr, layout_after_mnemonic) \
  X(UI_button_alignment_Attr, layout_after_mnemonic) \
  X(UI_visible_Attr, layout_after_visible) \
  X(UI_mapped_Attr, layout_after_visible) \
  X(UI_style_aware_Attr, layout_after_look) \
  X(UI_background_color_Attr, layout_after_look) \
  X(UI_rich_text_Attr, layout_after_look) \
  X(UI_comp_style_Attr, layout_after_look) \
  X(UI_system_function_Attr, layout_after_look) \
  X(UI_style_part_Attr, layout_after_look) \
  X(UI_style_id_Attr, layout_after_style_id)
// clang-format on
UI_ATTR_STEPS_DEFINE(kLayoutAfterModify, layout_after_step, UI_LAYOUT_AFTER_MODIFY);

// An attribute without a row in UI_LAYOUT_AFTER_MODIFY needs no follow-up and gives 0. A new
// follow-up goes in as a row there.
int layout_post_modify(DBHandle layout, int id) {
  const layout_after_step step = _ui_attr_step_of(kLayoutAfterModify, id);
  return step != nullptr ? step(layout, id) : 0;
}

int layout_modified_op(DBHandle layout, int id) {
  const layout_ops* ops = layout_platform();
  return ops != nullptr && ops->modified != nullptr ? ops->modified(layout, id) : 0;
}

// Wraps the generic change with the two things it cannot see: whether a change of visible is to be
// animated, and whether turning redraw on has a resize to catch up with.
int layout_modify(DBHandle layout, int id, const void* value, int count) {
  // Read before the generic change, because afterwards the old value is gone and the step from off
  // to on could not be told.
  const int redraw_before = get(layout, UI_redraw_Attr, 1);
  bool animate = false;
  if (id == UI_visible_Attr) {
    layout_stop_animation(layout);
    const int wanted = reinterpret_cast<intptr_t>(value) != 0 ? 1 : 0;
    // An animation needs redraw on, mapped at 0, a real change of value, a window, no trail being
    // read, resize animation in use, and ancestors that allow it. If one of these fails the change
    // takes effect at once.
    animate = redraw_before != 0 && get(layout, UI_mapped_Attr) == 0 &&
              wanted != get(layout, UI_visible_Attr) && _ui_is_reading_trail() == 0 &&
              _ui_use_resize_animation() != 0 && _ui_krn_is_realized(layout) == 1 &&
              may_animate(layout);
    if (animate) put(layout, kLayoutAnimated, 1);
  }
  // With an animation the platform's modified call is left out, so the window is not shown or
  // hidden at once; layout_after_visible starts the animation instead.
  const int result =
      _ui_genclass_modify(layout, id, value, count, layout_validate, layout_pre_modify,
                          layout_post_modify, animate ? nullptr : layout_modified_op);
  // Several changes made while redraw was off end in one new layout here. The mark is cleared
  // first, so the next time redraw is turned on it does not cause another.
  if (id == UI_redraw_Attr && redraw_before == 0 && get(layout, UI_redraw_Attr, 1) != 0 &&
      get(layout, kWasResized) != 0) {
    put(layout, kWasResized, 0);
    layout_child_resized(layout, DB_HANDLE_ERROR);
  }
  return result;
}

// Setting visible to non-zero is worth acting on even though the value stays the same if an
// animation is running that does not show the Layout: that animation is stopped and the answer is
// 1. In the other cases the answer is 0.
int layout_same_value_filter(DBHandle layout, int id, const void* value, int /*count*/) {
  if (id == UI_visible_Attr && reinterpret_cast<intptr_t>(value) != 0 && layout_animating(layout)) {
    if (!layout_animation_showing(layout)) {
      layout_stop_animation(layout);
      return 1;
    }
  }
  return 0;
}

}  // namespace

// ---- Operations ----------------------------------------------------------------------------

namespace {

bool private_class(DBHandle c) { return _ui_krn_is_private_class(c) == 1; }

// After a child came in: manage it with the Layout and size again.
int adopt(DBHandle layout, DBHandle child, const char* fn) {
  // An answer of 0 means there is nothing more to do now, which is success; past this point the
  // child must be managed at once.
  const int managed = comp::managed_or_drop(layout, child, fn, "Layout", "realized");
  if (managed == -1) return -1;
  if (managed == 0) return 0;
  // A child that cannot be managed is deleted again, so the Layout does not keep one that is half
  // made.
  if (_ui_krn_manage_sub_tree(child) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error creating instance of component <%s>", fn, path(child));
    _ui_krn_delete_component_instance(layout, child);
    return -1;
  }
  // A private child and one with redraw off do not cause a new layout. If the new layout fails,
  // the child stays, unlike above.
  if (!private_class(child) && get(child, UI_redraw_Attr, 1) != 0 &&
      layout_child_resized(layout, child) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to do child_resized_Op on Layout <%s>", fn, path(layout));
    return -1;
  }
  return 0;
}

int add_component(DBHandle layout, ui_arg_cursor* args) {
  return comp::add_component(layout, args, "Layout", "layout_add_component", adopt);
}

int copy_component(DBHandle layout, ui_arg_cursor* args) {
  return comp::copy_component(layout, args, "Layout", "layout_copy_component", 0, adopt);
}

// Deletes the child by name and then lays out a managed Layout again. The child no longer exists
// at that point, so DB_HANDLE_ERROR is passed instead of its handle.
int delete_component(DBHandle layout, ui_arg_cursor* args) {
  static const char* const fn = "layout_delete_component";
  const char* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Layout DeleteComponent: New component name is NULL");
    return -1;
  }
  if (_ui_krn_delete_component(layout, name) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to delete '%s' from Layout '%s'", fn, name, path(layout));
    return -1;
  }
  const int managed = _ui_krn_is_managed(layout);
  if (managed == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error determining if Layout <%s> is realized", fn, path(layout));
    return -1;
  }
  if (managed == 1 && layout_child_resized(layout, DB_HANDLE_ERROR) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to do child_resized_Op on Layout <%s>", fn, path(layout));
    return -1;
  }
  return 0;
}

// Moves a component from anywhere in the same device into this Layout. The order is fixed: out of
// the old grid, over to the new parent, then the attributes and the place in the new grid, and at
// the end a new layout for the old parent and for this one.
int reparent_component(DBHandle layout, ui_arg_cursor* args) {
  static const char* const fn = "layout_reparent_component";
  static const char* const label = "Layout ReparentComponent";
  const char* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Component name is NULL for %s", label, path(layout));
    return -1;
  }
  const DBHandle device = _ui_krn_get_device(layout);
  const DBHandle child = _ui_krn_find_in_device(device, name);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Could not find component named <%s> in device <%s>", label, name,
                  path(device));
    return -1;
  }
  if (_ui_krn_child_class_allowed(UI_Layout_Class, _ui_krn_get_class_id(child)) != 1) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Component <%s> of class <%s> not allowed as child of Layout <%s>", label,
                  name, _ui_krn_get_type_name(child), path(layout));
    return 0;
  }
  // Kept from before the move, since afterwards the child names this Layout as its parent and the
  // old one could not be found for the new layout below.
  const DBHandle old_parent = _ui_krn_get_db_parent(child);
  // The child must leave the old grid while that parent still owns it, or the grid would keep a
  // cell for a component that lives elsewhere.
  if (comp::leave_grid(old_parent, child, fn, name, false) != 0) return -1;
  if (_ui_krn_reparent(child, layout) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to reparent <%s> to Layout <%s>", fn, name, path(layout));
    return -1;
  }
  // The list places the child in the grid (as an item modification) and
  // sets its other attributes.
  comp::grid_place at;
  bool failed = false;
  // The list is made of ids with their values and ends with 0. Grid ids are gathered in at, the
  // others are applied to the child one by one, and the first failure ends the loop.
  for (int id = args->next_int(); id != 0 && !failed; id = args->next_int()) {
    if (comp::read_grid_place(id, args, &at)) continue;
    const ui_instance_methods* m = _ui_krn_get_methods(child);
    failed = m == nullptr || m->modify == nullptr || m->modify(child, id, args->next_ptr(), 0) != 0;
  }
  // The place is used after the whole list is read, so row, column and spans may come in any order
  // and among other attributes.
  if (!failed && at.set()) {
    failed = _ui_krn_grid_insert(child, at.sub, at.row, at.col, at.hcells, at.vcells, at.hresize, at.vresize) != 0;
  }
  if (failed) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify attributes of new %s", fn, name);
    return -1;
  }
  // The old parent has lost a child and needs a new layout, but just if it is managed. It may be
  // of another class, so this goes through its method table.
  if (old_parent != DB_HANDLE_ERROR && _ui_krn_is_managed(old_parent) == 1) {
    const ui_instance_methods* m = _ui_krn_get_methods(old_parent);
    if (m != nullptr && m->child_resized != nullptr && m->child_resized(old_parent, DB_HANDLE_ERROR) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to resize old parent %s", fn, path(old_parent));
      return -1;
    }
  }
  ui_grid_t* g = grid_of(layout);
  // A child that is private or got no place in the grid takes no room here, so the Layout keeps
  // its size.
  if (_ui_krn_is_managed(layout) == 1 && !private_class(child) && g != nullptr && _ui_grid_has_component(g, child) == 1) {
    return layout_child_resized(layout, DB_HANDLE_ERROR);
  }
  return 0;
}

// A null sub means the Layout's own grid; an unknown name is an error. Without a grid both numbers
// are 0, and either result pointer may be null if the caller does not want that number.
int grid_size(DBHandle layout, ui_arg_cursor* args) {
  const char* sub = static_cast<const char*>(args->next_ptr());
  auto* rows = static_cast<int*>(args->next_ptr());
  auto* cols = static_cast<int*>(args->next_ptr());
  ui_grid_t* g = grid_of(layout);
  int r = 0, c = 0;
  if (g != nullptr && sub != nullptr) {
    g = _ui_grid_find_subgrid(g, sub, nullptr);
    if (g == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: sub-grid '%s' not found", "Layout GetGridSize", sub);
      return -1;
    }
  }
  if (g != nullptr) _ui_grid_size(g, &c, &r);
  if (rows != nullptr) *rows = r;
  if (cols != nullptr) *cols = c;
  return 0;
}

int reset_grid(DBHandle layout) {
  comp::drop_grid(layout);
  return layout_child_resized(layout, DB_HANDLE_ERROR);
}

// Changes the place and the attachments of a direct child, then lays the Layout out again with
// that child as the one that changed.
int item_modify(DBHandle layout, ui_arg_cursor* args) {
  static const char* const label = "Layout ItemModify";
  const char* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Layout ItemModify: Item name is NULL for %s", path(layout));
    return -1;
  }
  const DBHandle item = db_subkey_by_name(layout, name);
  if (item == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "Layout: %s does not contain an item named %s", path(layout), name);
    return -1;
  }
  // Here -1 means that the list did not name this side, and such a side keeps its old attachment.
  int attach[4] = {-1, -1, -1, -1};
  comp::grid_place at;
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    switch (id) {
      case UI_attach_left_Attr: attach[0] = args->next_int(); break;
      case UI_attach_right_Attr: attach[1] = args->next_int(); break;
      case UI_attach_top_Attr: attach[2] = args->next_int(); break;
      case UI_attach_bottom_Attr: attach[3] = args->next_int(); break;
      default:
        if (comp::read_grid_place(id, args, &at)) break;
        _ui_msg_error(UI_MSG_APPLICATION, "%s: Invalid attribute for component '%s'", label, path(layout));
        return -1;
    }
  }
  // Row and column have to come together. Without both, nothing is changed, the attachments
  // included, and the answer is still 0.
  if (!at.got_row || !at.got_col) return 0;
  // With both given, at.set() decides between putting the item into its cell and taking it out of
  // the grid. The attachments are written just in the first case and after the placing has worked,
  // so a failed placing leaves them as they were.
  if (at.set()) {
    if (comp::place_item(layout, item, label, name, at) != 0) return -1;
    const int ids[4] = {UI_attach_left_Attr, UI_attach_right_Attr, UI_attach_top_Attr,
                        UI_attach_bottom_Attr};
    for (int i = 0; i < 4; ++i) {
      if (attach[i] != -1) put(item, ids[i], attach[i]);
    }
  } else if (comp::unplace_item(item, label, name) != 0) {
    return -1;
  }
  put(item, UI_resized_Attr, 0);
  return layout_child_resized(layout, item);
}

int item_inquire(DBHandle layout, ui_arg_cursor* args, bool retrieve) {
  static const char* const label = "Layout ItemInquire";
  // The copy is taken before the first argument is read, because a retrieve goes through the same
  // list a second time after the answers are filled in.
  ui_arg_cursor start(*args);
  const char* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Layout ItemInquire: Item name is NULL for %s", path(layout));
    return -1;
  }
  comp::item_place at;
  if (comp::locate_item(layout, label, name, &at) != 0) return -1;
  const int result = comp::answer_item(layout, label, at, args, comp::plain_next_id, false);
  if (result == 0 && retrieve) {
    // Steps over the item's name, which the scan of the ids and values must not take for one of
    // them.
    start.next_ptr();
    _ui_krn_scan_arg(&start);
  }
  return result;
}

// Answers questions about one cell instead of a named item. A null or empty sub means the Layout's
// own grid.
int grid_inquire(DBHandle layout, ui_arg_cursor* args) {
  static const char* const label = "Layout GridInquire";
  const char* sub = static_cast<const char*>(args->next_ptr());
  const int row = args->next_int(), col = args->next_int();
  ui_grid_t* g = grid_of(layout);
  if (g != nullptr && sub != nullptr && *sub != 0) g = _ui_grid_find_subgrid(g, sub, nullptr);
  if (g == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: sub-grid '%s' not found in component '%s'", label, sub != nullptr ? sub : "",
                  path(layout));
    return -1;
  }
  // Rows and columns count from 0, so a grid with 3 rows takes 0 to 2. The check must come before
  // cell_place, which is given the numbers as they are.
  if (row < 0 || col < 0 || row >= g->nrows || col >= g->ncols) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: grid row or column out of range for component '%s'", label, path(layout));
    return -1;
  }
  return comp::answer_item(layout, label, comp::cell_place(layout, g, row, col), args, comp::plain_next_id, false);
}

// Tells what text belongs to a point: the caption's rectangle if the point is in it, the label and
// the help text. Each of the result pointers may be null, and that answer is then left out.
int display_text(DBHandle layout, ui_arg_cursor* args) {
  const auto* point = static_cast<const int*>(args->next_ptr());
  auto* rect = static_cast<int*>(args->next_ptr());
  auto** label = static_cast<char16_t**>(args->next_ptr());
  auto** help = static_cast<char16_t**>(args->next_ptr());
  if (rect != nullptr) {
    int r[4] = {};
    // The right and bottom edges are outside: a caption at x = 14 with width 58 takes points 14 to
    // 71, and 72 misses it. A miss or a null point gives a rectangle of zeros.
    if (point != nullptr && layout_label_rect(layout, get(layout, UI_width_Attr), r) == 1 &&
        point[0] >= r[0] && point[0] < r[0] + r[2] && point[1] >= r[1] && point[1] < r[1] + r[3]) {
      std::copy(r, r + 4, rect);
    } else {
      rect[0] = rect[1] = rect[2] = rect[3] = 0;
    }
  }
  if (label != nullptr) {
    *label = nullptr;
    // A Layout that is not decorated does not draw its label, so the label stays null here even if
    // one is set.
    if (get(layout, UI_decorated_Attr) != 0) _ui_attr_inquire(layout, UI_label_Attr, label);
  }
  if (help != nullptr) _ui_attr_inquire(layout, UI_help_text_Attr, help);
  return 0;
}

// What the Layout leaves to its superclass.
int layout_super(DBHandle layout, int operation, ui_arg_cursor* args) {
  return g_layout_super_do_operation != nullptr ? g_layout_super_do_operation(layout, operation, args) : -1;
}

// Whether an attribute is the application's or a resource's: the Layout's
// own private ones are neither.
int layout_attr_question(DBHandle layout, int operation, ui_arg_cursor* args) {
  if (operation == UI_is_appl_attr_Op || operation == UI_is_resource_attr_Op) {
    // Peeks through a copy, because the superclass must find the arguments unread if the question
    // is passed on to it.
    ui_arg_cursor peek(*args);
    const int id = peek.next_int();
    auto* flag = static_cast<int*>(peek.next_ptr());
    if (id == UI_visible_rows_Attr || id == UI_resizeable_Attr || id == UI_decorated_style_Attr ||
        id == UI_scroll_bar_position_Attr || id == UI_use_offsets_Attr ||
        id == UI_scroll_bars_when_needed_Attr) {
      if (flag != nullptr) *flag = 0;
      return 0;
    }
  }
  return layout_super(layout, operation, args);
}

// The operation number is not used in this handler or those below, as the table has already chosen
// the handler by it. For add, copy, delete and reparent the handler adds a message of its own when
// the work gave -1.
int layout_add_component(DBHandle layout, int /*operation*/, ui_arg_cursor* args) {
  if (add_component(layout, args) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error adding component to Layout <%s>", "layout_do_operation",
                  path(layout));
    return -1;
  }
  return 0;
}

int layout_copy_component(DBHandle layout, int /*operation*/, ui_arg_cursor* args) {
  if (copy_component(layout, args) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error copy component to Layout <%s>", "layout_do_operation", path(layout));
    return -1;
  }
  return 0;
}

int layout_delete_component(DBHandle layout, int /*operation*/, ui_arg_cursor* args) {
  if (delete_component(layout, args) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error deleting component from Layout <%s>", "layout_do_operation",
                  path(layout));
    return -1;
  }
  return 0;
}

int layout_reparent_component(DBHandle layout, int /*operation*/, ui_arg_cursor* args) {
  if (reparent_component(layout, args) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error reparenting component to layout <%s>", "layout_do_operation",
                  path(layout));
    return -1;
  }
  return 0;
}

int layout_get_grid_size(DBHandle layout, int /*operation*/, ui_arg_cursor* args) {
  return grid_size(layout, args);
}

int layout_reset_grid(DBHandle layout, int /*operation*/, ui_arg_cursor* /*args*/) {
  return reset_grid(layout);
}

int layout_item_modify(DBHandle layout, int /*operation*/, ui_arg_cursor* args) {
  return item_modify(layout, args);
}

int layout_item_inquire(DBHandle layout, int /*operation*/, ui_arg_cursor* args) {
  return item_inquire(layout, args, false);
}

int layout_item_retrieve(DBHandle layout, int /*operation*/, ui_arg_cursor* args) {
  return item_inquire(layout, args, true);
}

int layout_grid_inquire(DBHandle layout, int /*operation*/, ui_arg_cursor* args) {
  return grid_inquire(layout, args);
}

int layout_get_display_text(DBHandle layout, int /*operation*/, ui_arg_cursor* args) {
  return display_text(layout, args);
}

int layout_set_font(DBHandle layout, int /*operation*/, ui_arg_cursor* args) {
  // A managed Layout keeps its font.
  if (get(layout, UI_managed_Attr) != 0) return 0;
  return comp::set_font_operation(layout, args, nullptr);
}

// clang-format off
#define UI_LAYOUT_OPERATIONS(X) \
  X(UI_add_component_Op, layout_add_component) \
  X(UI_copy_component_Op, layout_copy_component) \
  X(UI_delete_component_Op, layout_delete_component) \
  X(UI_reparent_component_Op, layout_reparent_component) \
  X(UI_get_grid_size_Op, layout_get_grid_size) \
  X(UI_reset_grid_Op, layout_reset_grid) \
  X(UI_item_modify_Op, layout_item_modify) \
  X(UI_item_inquire_Op, layout_item_inquire) \
  X(UI_item_retrieve_Op, layout_item_retrieve) \
  X(UI_grid_inquire_Op, layout_grid_inquire) \
  X(UI_set_font_Op, layout_set_font)
// The operations in this second list are run by layout_do_operation like the others, but they
// stand apart from the listed ones that _ui_layout_get_methods registers as action attributes.
#define UI_LAYOUT_UNLISTED_OPERATIONS(X) \
  X(UI_is_appl_attr_Op, layout_attr_question) \
  X(UI_is_resource_attr_Op, layout_attr_question) \
  X(UI_get_display_text_Op, layout_get_display_text)
// clang-format on

UI_OP_TABLE_DEFINE(kLayoutOps, UI_LAYOUT_OPERATIONS, UI_LAYOUT_UNLISTED_OPERATIONS)

int layout_do_operation(DBHandle layout, int operation, ui_arg_cursor* args) {
  // An operation that has no row in the table goes to layout_super, so it need not be named here.
  return _ui_krn_op_table_run(kLayoutOps_rows, layout_super, layout, operation, args);
}

}  // namespace

// ---- Life cycle ------------------------------------------------------------------------------

namespace {

// Turns the kernel's 1 for success into the 0 that layout_unmanage expects back from
// _ui_krn_ascend_menu.
int unmanage_menu(DBHandle menu, void* /*argument*/) { return _ui_krn_unmanage(menu) == 1 ? 0 : -1; }

// Takes the Layout and its menus out of management. An error with a menu is kept in result, but
// the steps after it still run, so the Layout does not stay half managed.
int layout_unmanage(DBHandle layout) {
  static const char* const fn = "layout_unmanage";
  layout_stop_animation(layout);
  int result = 0;
  void* names = nullptr;
  const int count =
      has(layout, UI_menu_names_Attr) ? _ui_attr_retrieve(layout, UI_menu_names_Attr, &names) : 0;
  if (count < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring UI_menu_names_Attr of layout: %s", fn, path(layout));
    result = -1;
  }
  for (int i = 0; i < count; ++i) {
    const char* name = static_cast<char* const*>(names)[i];
    const DBHandle menu = _ui_krn_find_menu(layout, name);
    if (menu == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding menu: %s, for layout: %s", fn, name, path(layout));
      result = -1;
    } else if (_ui_krn_ascend_menu(menu, unmanage_menu, nullptr) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error unmanaging menu: %s", fn, name);
      result = -1;
    }
  }
  const int w = get(layout, UI_width_Attr), h = get(layout, UI_height_Attr);
  // The size is written to the Layout and also to its resource, so that an instance made later
  // from the resource can start with it: one closed at 300 by 200 leaves 300 and 200 there. A
  // negative size is not known and is not kept.
  if (get(layout, UI_remember_size_Attr) != 0 && w >= 0 && h >= 0) {
    put(layout, UI_init_width_Attr, w);
    put(layout, UI_init_height_Attr, h);
    const DBHandle resource = _ui_krn_get_resource(layout);
    if (resource != DB_HANDLE_ERROR) {
      db_modify_value_by_name(resource, UI_init_width_Attr,
                              reinterpret_cast<const void*>(static_cast<intptr_t>(w)), 0);
      db_modify_value_by_name(resource, UI_init_height_Attr,
                              reinterpret_cast<const void*>(static_cast<intptr_t>(h)), 0);
    }
  }
  if (_ui_krn_is_realized(layout) == 1) {
    if (const layout_ops* ops = layout_platform(); ops != nullptr && ops->unmanage != nullptr) ops->unmanage(layout);
  }
  // From here on layout_validate lets the grid's shape and the decoration be changed again.
  put(layout, UI_managed_Attr, 0);
  return result;
}

// Takes down the windows but keeps the Layout and its attributes. The children go first, since
// their windows live in the Layout's own window, which layout_get_nursery gave them.
int layout_unrealize(DBHandle layout) {
  if (_ui_krn_is_realized(layout) != 1) return 0;
  layout_stop_animation(layout);
  const int n = db_num_subkeys(layout);
  for (int i = 0; i < n; ++i) {
    const DBHandle child = db_subkey_by_index(layout, i);
    // Sub-keys without a class are not components and have no window to take down.
    if (child != DB_HANDLE_ERROR && _ui_krn_get_class_id(child) >= 0) _ui_krn_unrealize(child);
  }
  if (const layout_ops* ops = layout_platform(); ops != nullptr && ops->destroy != nullptr) ops->destroy(layout);
  _ui_attr_modify_value(layout, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

void layout_unload(DBHandle layout, int id) {
  const char* name = static_cast<const char*>(_ui_attr_retrieve_ptr(layout, id));
  if (name != nullptr && *name != 0) uigc_image_unload(layout, name);
}

// Takes the Layout down for good and gives back what the hooks and layout_adopt_menus set up. The
// generic destroy stands at the end because the steps before it still read the Layout's
// attributes. Errors with menus are remembered and do not stop the work.
int layout_destroy(DBHandle layout) {
  static const char* const fn = "layout_destroy";
  int result = 0;
  layout_stop_animation(layout);
  ui_grid_t* g = grid_of(layout);
  if (g != nullptr) {
    _ui_grid_free(&g);
    // Cleared right after the grid is freed, so that a later step does not find a pointer to freed
    // memory.
    _ui_attr_modify_value(layout, UI_layout_Attr, static_cast<void*>(nullptr));
  }
  void* names = nullptr;
  const int count =
      has(layout, UI_menu_names_Attr) ? _ui_attr_retrieve(layout, UI_menu_names_Attr, &names) : 0;
  for (int i = 0; i < count; ++i) {
    const char* name = static_cast<char* const*>(names)[i];
    const DBHandle menu = _ui_krn_find_menu(layout, name);
    if (menu == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding menu: %s, for layout: %s", fn, name, path(layout));
      result = -1;
    } else if (_ui_krn_class_modify(menu, UI_parent_Attr, reinterpret_cast<const void*>(kNoKey),
                                    0) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error modifying UI_parent_Attr of menu: %s", fn, name);
      result = -1;
    }
  }
  if (_ui_krn_is_realized(layout) == 1) {
    if (const layout_ops* ops = layout_platform(); ops != nullptr) {
      if (ops->unmanage != nullptr) ops->unmanage(layout);
      if (ops->destroy != nullptr) ops->destroy(layout);
    }
    _ui_attr_modify_value(layout, UI_class_parts_Attr, static_cast<void*>(nullptr));
  }
  void* images = nullptr;
  const int n = has(layout, UI_symbol_images_Attr)
                    ? _ui_attr_retrieve(layout, UI_symbol_images_Attr, &images)
                    : 0;
  // Unloads the images that layout_create_hook loaded, with the same test for null and empty
  // names, so that loads and unloads match.
  for (int i = 0; i < n; ++i) {
    const char* name = static_cast<char* const*>(images)[i];
    if (name != nullptr && *name != 0) uigc_image_unload(layout, name);
  }
  layout_unload(layout, UI_bitmap_Attr);
  layout_unload(layout, UI_cursor_Attr);
  // The label and the decoration must still be readable to find the character, so this comes
  // before the generic destroy.
  if (mnemonic_taken(layout)) {
    if (const int ch = layout_mnemonic_char(layout); ch != 0) _ui_krn_remove_mnemonic(layout, ch);
  }
  if (_ui_genclass_destroy(layout) == -1) return -1;
  return result;
}

// Loads style, style part and font, and sets the label's mnemonic. layout_pre_modify removes that
// mnemonic when the label changes and layout_destroy when the Layout goes.
int layout_setup_hook(DBHandle /*parent*/, DBHandle layout, const char* /*name*/) {
  uigc_comp_load_style(layout);
  uigc_comp_load_style_part(layout);
  uigc_comp_reset_font(layout);
  if (mnemonic_taken(layout)) {
    if (const int ch = layout_mnemonic_char(layout); ch != 0) _ui_krn_set_mnemonic(layout, ch);
  }
  return 0;
}

// The first focusable sub-key, depth first.
DBHandle first_focusable(DBHandle key) {
  const int n = db_num_subkeys(key);
  for (int i = 0; i < n; ++i) {
    const DBHandle child = db_subkey_by_index(key, i);
    if (child == DB_HANDLE_ERROR || _ui_krn_get_class_id(child) < 0) continue;
    // A container is searched but is not itself an answer; if it holds nothing focusable the
    // search goes on with its next sibling.
    if (_ui_krn_is_container_class(child) == 1) {
      if (const DBHandle inner = first_focusable(child); inner != DB_HANDLE_ERROR) return inner;
    } else if (_ui_krn_accepts_keyboard_input(child) == 1) {
      return child;
    }
  }
  return DB_HANDLE_ERROR;
}

// Loads the cursor and the images, settles the decoration and picks the first focus child.
int layout_create_hook(DBHandle parent, DBHandle layout, const char* /*name*/) {
  const char* cursor = static_cast<const char*>(_ui_attr_retrieve_ptr(layout, UI_cursor_Attr));
  if (cursor != nullptr && *cursor != 0) uigc_image_load(layout, cursor, 1);
  void* images = nullptr;
  const int n = has(layout, UI_symbol_images_Attr)
                    ? _ui_attr_retrieve(layout, UI_symbol_images_Attr, &images)
                    : 0;
  for (int i = 0; i < n; ++i) {
    const char* image = static_cast<char* const*>(images)[i];
    if (image != nullptr && *image != 0) uigc_image_load(layout, image, 0);
  }
  const char* bitmap = static_cast<const char*>(_ui_attr_retrieve_ptr(layout, UI_bitmap_Attr));
  if (bitmap != nullptr && *bitmap != 0) uigc_image_load(layout, bitmap, 0);
  // In a decorated Tab the Layout gives up its own decoration, so there is no second frame inside
  // the Tab's.
  if (get(layout, UI_decorated_Attr) != 0 && _ui_krn_get_class_id(parent) == UI_Tab_Class &&
      get(parent, UI_decorated_Attr) != 0) {
    put(layout, UI_decorated_Attr, 0);
  }
  const char* focus = static_cast<const char*>(_ui_attr_retrieve_ptr(layout, UI_focus_Attr));
  // Null and empty differ here: null, the class default, leaves the focus child unset, while an
  // empty name asks for the first focusable child. The child's name is stored and not its handle,
  // because focus_child looks it up by name.
  if (focus != nullptr && *focus == 0) {
    if (const DBHandle first = first_focusable(layout); first != DB_HANDLE_ERROR) {
      put(layout, UI_focus_Attr, reinterpret_cast<intptr_t>(db_key_name(first)));
    }
  }
  return 0;
}

}  // namespace

// ---- Registration ----------------------------------------------------------------------------

int _ui_layout_get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b, ui_instance_methods* m) {
  static const char* const fn = "_ui_layout_get_methods";
  // The private attributes are registered before the defaults are added, because kLayoutDefaults
  // already gives values to ids such as kReuse and kBorderOffset.
  if (_ui_krn_register_component_attr(class_key, kLayoutPrivate) != 0) return -1;
  if (comp::add_class_records(class_key, fn, kLayoutDefaults, kLayoutApplAttrs,
                              static_cast<int>(std::size(kLayoutApplAttrs))) != 0) {
    return -1;
  }
  _ui_krn_add_action_attrs(class_key, kLayoutOps_listed,
                           static_cast<int>(std::size(kLayoutOps_listed)));
  if (_ui_krn_add_trail_actions(class_key, kLayoutTrailActions,
                                static_cast<int>(std::size(kLayoutTrailActions))) != 0)
    return -1;
  // On entry m holds the superclass's methods. They must be saved before the assignments below
  // replace them; saved later, the globals would point to the Layout's own methods, and a call to
  // the superclass would come back to itself without end.
  g_layout_super_do_operation = m->do_operation;
  g_layout_super_write_trail = m->write_trail_data;
  g_layout_super_read_trail = m->read_trail_data;
  g_layout_super_draw_background = m->parent_draw_background;
  b->init_instance = layout_setup_hook;
  b->create_instance = layout_create_hook;
  m->modify_unchanged = layout_same_value_filter;
  m->modify = layout_modify;
  m->do_operation = layout_do_operation;
  m->unmanage = layout_unmanage;
  m->destroy = layout_destroy;
  m->resize = layout_resize;
  m->set_focus = layout_focus;
  m->mnemonic = layout_mnemonic;
  m->call_accelerator = layout_accelerator;
  // The same method answers the size question here and is called directly by layout_pre_modify
  // when a hidden Layout is shown.
  m->get_size = layout_create_instance;
  m->mousewheel = layout_mousewheel;
  m->get_nursery = layout_get_nursery;
  m->child_resized = layout_child_resized;
  m->child_min_resized = layout_child_min_resized;
  m->unrealize = layout_unrealize;
  // These three have other signatures than ui_method, so they are stored through a cast and must
  // be cast back by whoever calls them. The methods not assigned in this function stay those of
  // the superclass.
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(layout_write_trail));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(layout_read_trail));
  m->parent_draw_background = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(layout_draw_background));
  m->draw_foreground = layout_draw_foreground;
  return 0;
}
