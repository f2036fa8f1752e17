// Drawing a Table through its style: the frame for the scroll bars shown,
// the column and row header strips (sort arrows, column menu buttons, the
// selected and hot headers), and one pane of cells with its colours
// (cell, row, column, alternate rows), the selection, the focus, the grid
// and labels that overflow into empty neighbours.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "table_internal.h"
#include "uikernel/action_ids.h"
#include "uiresources/instances.h"
#include "uicomponents/display_flags.h"
#include "uikernel/attr_ids.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/user_class.h"
#include "uiresources/genclass_methods.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/textutil.h"
#include "uistyles/richtext.h"
#include "uistyles/styles.h"

namespace tbl {

namespace {

// Style parts.
constexpr int kTablePart = 78, kHorzScrollPart = 79, kVertScrollPart = 80, kBothScrollPart = 81,
              kBodyPart = 82, kCellPart = 83, kSeparatorPart = 84, kScrolledAreaPart = 93,
              kHeaderPart = 37, kUpButtonPart = 38, kUpArrowPart = 39, kDownButtonPart = 40,
              kDownArrowPart = 41, kSplitPart = 42, kSplitButtonPart = 43, kRowHeaderPart = 44;
// Colours used when the style gives none.
constexpr int kCellText = 21, kDisabledText = 23, kHeaderText = 36, kCornerColour = 20;
// 255 joins -1 as a value meaning that no colour is given, so colour index 255 cannot be painted
// through fill().
constexpr int kNotSet = 255;

// Index 0 counts as a real colour; only -1 and 255 make a caller fall through to its next source
// of colour.
bool set(int colour) { return colour != -1 && colour != kNotSet; }

// The result may be DB_HANDLE_ERROR, which bar_shown tests before it reads an attribute, so the
// two can be chained without a check between them.
DBHandle bar(DBHandle c, bool vertical) { return _ui_krn_get_sub_component(c, vertical ? 1 : 0); }
bool bar_shown(DBHandle b) { return b != DB_HANDLE_ERROR && get(b, UI_visible_Attr) != 0; }

ui_gc_t* gc_of(void* gc) { return static_cast<ui_gc_t*>(gc); }

// An unset colour or an empty box leaves the pixels untouched. Otherwise the gc keeps the new
// foreground afterwards, so later drawing has to set its own colour.
void fill(void* gc, int colour, int x, int y, int w, int h) {
  if (!set(colour) || w <= 0 || h <= 0) return;
  _ui_gr_set_foreground(gc_of(gc), colour);
  _ui_gr_fill_rectangle(gc_of(gc), 0, x, y, w, h);
}

// Sizes of zero or less are dropped here, so callers can pass widths reduced by margins or a menu
// button unchecked. The part is drawn with neither a clip nor an excluded region; table_draw_frame
// and fill_body call the style directly because they pass both.
void part(void* gc, int style, int p, int state, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  const int r[4] = {x, y, w, h};
  _ui_style_draw_part(gc, style, p, state, r, nullptr, nullptr);
}

// A negative answer from the style means that it has no colour for this part and state. The
// fallback may itself be -1, as for the grid separator, and then set() turns the result away
// later.
int text_colour(int style, int p, int state, int fallback) {
  const int colour = _ui_style_get_text_color(style, p, state);
  return colour >= 0 ? colour : fallback;
}

// Measuring, truncating and drawing must all get the same flags, or the size used to place a label
// would not match what is drawn.
int text_flags(DBHandle c) {
  const int rich = get(c, UI_rich_text_Attr);
  return rich == 1 ? 32 : rich == 2 ? 256 : 0;
}

ui_text_info_t text_info(DBHandle c) {
  ui_text_info_t info{};
  info.token_start = static_cast<WCHAR>(get(c, UI_token_start_Attr));
  info.token_end = static_cast<WCHAR>(get(c, UI_token_end_Attr));
  const Strings names(c, UI_symbol_names_Attr), images(c, UI_symbol_images_Attr);
  // Names and images are paired by index, so the shorter list sets the count: 5 names with 3
  // images give 3 usable symbols.
  info.symbol_count = std::min(names.n, images.n);
  info.symbol_names = names.at;
  info.symbol_images = images.at;
  info.style = get(c, UI_style_id_Attr);
  info.style_part = -1;
  info.color_switch = -1;
  return info;
}

DBHandle font_of(DBHandle c, int p) {
  return _ui_style_get_font(get(c, UI_style_id_Attr), p, static_cast<DBHandle>(get(c, UI_font_Attr)));
}

// Null text, empty text and a failed measurement all give 0 by 0, so callers can do layout
// arithmetic on the result without a check.
SIZE extent(DBHandle c, const char16_t* text, int p) {
  SIZE size{};
  if (text == nullptr || *text == 0) return size;
  const ui_text_info_t info = text_info(c);
  if (_ui_rich_text_extent(text, &info, text_flags(c), font_of(c, p), &size) != 0) size = SIZE{};
  return size;
}

// How a label is drawn besides its colour and place: more text flags (the
// link's underline), and whether its symbols take the style's disabled
// look of a cell.
struct Ink {
  int flags = 0;
  bool disabled_symbols = false;
};

// A label placed in box (horizontal 0 left, 1 right, 2 centred; vertical
// 3 top, 4 bottom, else centred), cut to clip; with a room, a label wider
// than it is cut to it with trailing dots first.
void label(DBHandle c, void* gc, const char16_t* text, int p, int colour, const Rect& box, int horizontal,
           int vertical, const Rect& clip, Ink ink = {}, int room = -1) {
  // An empty clip ends the work before anything is measured, which is what happens to labels
  // scrolled wholly out of view and to headers with no width left.
  if (text == nullptr || *text == 0 || clip.w <= 0 || clip.h <= 0) return;
  ui_text_info_t info = text_info(c);
  if (ink.disabled_symbols) {
    // Through the cell's part in its Disabled state: images take the
    // style's disabled look there.
    info.style_part = p;
    info.style_state = UI_STATE_DISABLED;
  }
  SIZE size{};
  const DBHandle font = font_of(c, p);
  const int flags = text_flags(c) | ink.flags;
  // A label that cannot be measured cannot be placed, so it is not drawn at all.
  if (_ui_rich_text_extent(text, &info, flags, font, &size) != 0) return;
  // A room of -1 means no limit. With a room of 80, a label 120 wide is replaced by a shortened
  // copy, while one exactly 80 wide is drawn whole.
  if (room >= 0 && size.cx > room) {
    WCHAR* cut = _ui_rich_text_truncate(text, &info, flags, font, room);
    if (cut != nullptr) {
      // The nested call leaves room at its default of -1, so it cannot truncate again and the
      // recursion stops after one level. The box takes the room's width, so right and centred
      // placement work against the room. The copy belongs to this function and is freed only after
      // it has been drawn.
      label(c, gc, cut, p, colour, Rect{box.x, box.y, room, box.h}, horizontal, vertical, clip, ink);
      freemem(cut);
    }
    return;
  }
  const int w = static_cast<int>(size.cx), h = static_cast<int>(size.cy);
  // For a box at x 10 with width 100 and a label 40 wide, left gives 10, right gives 70 and
  // centred gives 40. A label wider than its box starts left of it when right-aligned or centred,
  // and the clip then trims both overhangs or the left one.
  const int x = horizontal == 1 ? box.x + box.w - w : horizontal == 2 ? box.x + (box.w - w) / 2 : box.x;
  const int y = vertical == 3 ? box.y : vertical == 4 ? box.y + box.h - h : box.y + (box.h - h) / 2;
  // With an unset colour the label is drawn in whatever foreground the gc already holds.
  if (set(colour)) _ui_gr_set_foreground(gc_of(gc), colour);
  ui_rect_t at{x, y, w, h};
  const ui_rect_t cut{clip.x, clip.y, clip.w, clip.h};
  _ui_rich_text_draw(text, &info, flags, font, &at, 0, 3, &cut, gc_of(gc));
}

// Both calls must return 0 for the focus rectangle to be drawn. The answer affects only the
// drawing: table_draw_cells still reports the focus box when this is false.
bool focus_cues(DBHandle c) { return _ui_comp_display_bits23_clear(c) == 0 && _ui_krn_in_popup(c) == 0; }

int alignment(DBHandle c) {
  const int a = get(c, UI_alignment_Attr);
  // 1 right, 2 centred, otherwise left.
  return a == 1 ? 1 : a == 2 ? 2 : 0;
}

// Pressed is tested first, then hot, and sensitivity last, so a selected column keeps its pressed
// look even in an insensitive table. The hover state is used only when kColumnMenu is nonzero and
// the style defines it for this part; otherwise a hot caption gets the hot state.
int caption_state(DBHandle c, bool pressed, bool hot, int p) {
  const int style = get(c, UI_style_id_Attr);
  if (pressed) return UI_STATE_PRESSED;
  if (hot) {
    if (get(c, kColumnMenu) != 0 && _ui_style_defines_part(style, p, UI_STATE_HOVER) != 0) return UI_STATE_HOVER;
    return UI_STATE_HOT;
  }
  return get(c, UI_sensitive_Attr) != 0 ? UI_STATE_NORMAL : UI_STATE_DISABLED;
}

// The binary search needs the list in ascending order; an unsorted list would make selected
// entries look unselected. An empty list gives false.
bool sorted_has(const Ints& list, int v) { return std::binary_search(list.at, list.at + list.n, v); }

// A cell that an overflowing label from its left stops at, selection
// aside: one with a shown child, a label, or a background of its own or
// of its column.
bool stops_overflow(const Cell* cell, int column, const Ints& column_bg) {
  // The column's background is tested before the null check, so even an absent cell stops the
  // overflow in a coloured column. Row backgrounds and the alternate colour are not looked at
  // here, so labels run across them.
  if (column < column_bg.n && set(column_bg[column])) return true;
  if (cell == nullptr) return false;
  const bool child = cell->component != DB_HANDLE_ERROR && cell->component != 0 &&
                     _ui_attr_retrieve_int(cell->component, UI_visible_Attr) != 0;
  return child || (cell->label != nullptr && *cell->label != 0) || set(cell->background);
}

}  // namespace

// Under any other selection policy the auto highlight attribute is ignored. When this is true,
// table_draw_cells shows a whole row as selected as soon as one of its cells is.
bool table_auto_highlight(DBHandle c) {
  const int policy = get(c, UI_selection_policy_Attr);
  return (policy == kBrowseSelect || policy == kExtendedSelect) && get(c, UI_auto_highlight_Attr) != 0;
}

int table_border_part(DBHandle c) {
  // Without any decoration width there is no border to draw, and -1 tells callers so. One nonzero
  // side is enough to get a part.
  if (get(c, UI_left_decor_dim_Attr) == 0 && get(c, UI_top_decor_dim_Attr) == 0 &&
      get(c, UI_right_decor_dim_Attr) == 0 && get(c, UI_bottom_decor_dim_Attr) == 0)
    return -1;
  const bool h = bar_shown(bar(c, false)), v = bar_shown(bar(c, true));
  // Position 6 looks only at the vertical bar, 8 only at the horizontal one, and 9 at both. Every
  // other position gets the plain table part, whichever bars are shown.
  switch (get(c, UI_scroll_bar_position_Attr)) {
    case 6: return v ? kVertScrollPart : kTablePart;
    case 8: return h ? kHorzScrollPart : kTablePart;
    case 9: return h && v ? kBothScrollPart : h ? kHorzScrollPart : v ? kVertScrollPart : kTablePart;
    default: return kTablePart;
  }
}

// Consulted only when the table has no border part and a background is wanted. While it is null,
// the parent's background is drawn instead.
int (*g_table_super_background)(DBHandle, DBHandle, const int*, void*, const int*, void*) = nullptr;

// Paints the background if asked, then the border part, then the two squares that belong to
// neither bars nor headers. With a clip, r is the table's place in the target's coordinates and
// clip the area to repaint; without one, all of r is the area. A nonzero result from the border
// part is returned at once, before the squares are drawn.
int table_draw_frame(DBHandle c, const Rect& r, const Rect* clip, void* excluded, void* gc, bool background) {
  const int style = get(c, UI_style_id_Attr);
  const int p = table_border_part(c);
  int state = UI_STATE_DISABLED;
  if (get(c, UI_sensitive_Attr) != 0) {
    state = get(c, UI_display_flags_Attr) == 1 ? UI_STATE_HOT : UI_STATE_NORMAL;
    const bool focused = _ui_krn_get_focus(c) == c;
    // Where focus follows the pointer, a hot look without the focus would mislead, so it falls
    // back to normal. A focused table that is hot stays hot, because the next test starts from the
    // normal state only.
    if (state == UI_STATE_HOT && !focused && _ui_krn_focus_follows_pointer(c) != 0) state = UI_STATE_NORMAL;
    if (state == UI_STATE_NORMAL && focused && p >= 0) state = _ui_comp_draw_state(c, style, p);
  }
  const Rect cut = clip != nullptr ? *clip : r;
  const int cut_words[4] = {cut.x, cut.y, cut.w, cut.h};
  // A part flag of 0 means that the part does not cover what lies behind it, so the background has
  // to go down first. Testing p < 0 first keeps -1 from reaching the style as a part number.
  if (background && (p < 0 || _ui_style_part_flag(style, p, state) == 0)) {
    const int origin[2] = {clip != nullptr ? r.x : 0, clip != nullptr ? r.y : 0};
    if (p < 0 && g_table_super_background != nullptr)
      g_table_super_background(c, c, cut_words, excluded, origin, gc);
    else
      _ui_krn_parent_draw_background(c, cut_words, excluded, origin, gc);
  }
  if (p >= 0 && r.w > 0 && r.h > 0) {
    const int whole[4] = {r.x, r.y, r.w, r.h};
    const int result = _ui_style_draw_part(gc, style, p, state, whole, clip != nullptr ? cut_words : nullptr, excluded);
    if (result != 0) return result;
  }
  Rect areas[kAreaCount];
  // The areas are laid out from (0, 0), so r.x and r.y have to be added to each of them below.
  table_area_rects(c, Rect{0, 0, r.w, r.h}, areas);
  const Rect& hb = areas[kHorzBar];
  const Rect& vb = areas[kVertBar];
  // The square between the two bars.
  if (hb.w > 0 && hb.h > 0 && vb.w > 0 && vb.h > 0) {
    const int colour = get(c, UI_background_color_Attr);
    // The table's own colour only decides how the square is filled: unset means the parent's
    // background, and only if a background was asked for, while a set one means the style's
    // scrolled area colour.
    if (colour != kNotSet || background) {
      // The square is intersected with the clip by hand, since fill() takes no clip. With the
      // vertical bar at 180, 16 wide, and a clip ending at 190, only 180 to 190 is painted;
      // without an overlap the width or height is not positive and nothing is.
      const int x0 = std::max(r.x + vb.x, cut.x), y0 = std::max(r.y + hb.y, cut.y);
      const int x1 = std::min(r.x + vb.x + vb.w, cut.x + cut.w), y1 = std::min(r.y + hb.y + hb.h, cut.y + cut.h);
      int corner = _ui_style_get_background_color(style, kScrolledAreaPart, state);
      if (corner < 0) corner = kCornerColour;
      if (colour == kNotSet) {
        const int square[4] = {x0, y0, x1 - x0, y1 - y0};
        const int origin[2] = {r.x, r.y};
        if (x1 > x0 && y1 > y0) _ui_krn_parent_draw_background(c, square, excluded, origin, gc);
      } else {
        fill(gc, corner, x0, y0, x1 - x0, y1 - y0);
      }
    }
  }
  // The square above the row headers and left of the column headers.
  const Rect& rh = areas[kRowHeaderStrip];
  const Rect& ch = areas[kColumnHeaderStrip];
  if (rh.w > 0 && ch.h > 0) part(gc, style, kRowHeaderPart, UI_STATE_NORMAL, r.x + rh.x, r.y + ch.y, rh.w, ch.h);
  return 0;
}

namespace {

// The body part behind cell components: filled with the brush (or the
// parent's background without one) where the part does not cover it.
int fill_body(DBHandle c, int style, int p, int state, const Rect& body, const int* area, void* excluded,
              const int* origin, void* gc, int brush) {
  // The brush goes down first when the style has no such part, or when the part's flag says it
  // does not cover the area. A covering part makes this step needless.
  const bool defined = _ui_style_defines_part(style, p, state) != 0;
  if (!defined || _ui_style_part_flag(style, p, state) == 0) {
    if (!set(brush)) {
      _ui_krn_parent_draw_background(c, area, excluded, origin, gc);
    } else if (excluded != nullptr) {
      const ui_rect_t box{area[0], area[1], area[2], area[3]};
      // fill() knows nothing of regions, so with an excluded region the area becomes a region of
      // its own, is combined with the excluded one, and is destroyed after the fill.
      HRGN region = _ui_gr_create_rect_region(&box);
      _ui_gr_combine_region(&region, region, static_cast<HRGN>(excluded), 1);
      _ui_gr_set_foreground(gc_of(gc), brush);
      _ui_gr_fill_region(gc_of(gc), 0, region);
      _ui_gr_destroy_region(&region);
    } else {
      fill(gc, brush, area[0], area[1], area[2], area[3]);
    }
  }
  // A style without this part is no error: the brush or the parent's background is then the whole
  // result.
  if (!defined) return 0;
  // The part is given the full body with the area only as its clip, so a pattern drawn behind one
  // cell component lines up with the rest of the body.
  const int whole[4] = {body.x, body.y, body.w, body.h};
  return _ui_style_draw_part(gc, style, p, state, whole, area, excluded);
}

}  // namespace

// Draws what lies behind a child in one of three ways: the table itself and its scroll bars get
// the frame with its background, and any other child is treated as a cell component and gets the
// body. The origin says where the reference point lies in the target's coordinates, and a null one
// means (0, 0).
int table_parent_background(DBHandle c, DBHandle child, const int* area, void* excluded, const int* origin,
                            void* gc) {
  if (area == nullptr || gc == nullptr) return -1;
  const int ox = origin != nullptr ? origin[0] : 0, oy = origin != nullptr ? origin[1] : 0;
  const Rect cut{area[0], area[1], area[2], area[3]};
  const DBHandle horizontal = bar(c, false), vertical = bar(c, true);
  // behind_header comes in this way, passing the table as its own child, so a see-through header
  // shows the same frame as the table around it.
  if (child == c) return table_draw_frame(c, Rect{ox, oy, get(c, UI_width_Attr), get(c, UI_height_Attr)}, &cut,
                                          excluded, gc, true);
  if (child == horizontal || child == vertical) {
    // The bars stand in the table's parent: the origin given is the parent's.
    const Rect r{ox + get(c, UI_x_Attr), oy + get(c, UI_y_Attr), get(c, UI_width_Attr), get(c, UI_height_Attr)};
    return table_draw_frame(c, r, &cut, excluded, gc, true);
  }
  // A cell component: the origin given is its pane's.
  const int lock = table_child_lock_area(c, child);
  // Moves from the pane's origin back to the body's. Panes without locked columns begin after
  // them, so with a locked width of 60 an origin of 0 becomes -60; a child within the locked
  // columns keeps 0. Rows work the same way with the locked height.
  int bx = ox, by = oy;
  if ((lock & kLockedColumnsFlag) == 0) bx -= get(c, kLockedColumnWidth);
  if ((lock & kLockedRowsFlag) == 0) by -= get(c, kLockedRowHeight);
  const Rect body{bx, by, get(c, kActiveWidth), get(c, kActiveHeight)};
  // Goes on from the body to the table's own corner, past the headers and the decoration. With a
  // body at -60, a left decoration of 2 and row headers 40 wide, the table begins at -102.
  const int table_origin[2] = {bx - get(c, UI_left_decor_dim_Attr) - get(c, kRowHeaderWidth),
                               by - get(c, UI_top_decor_dim_Attr) - get(c, kColumnHeaderHeight)};
  const int state = get(c, UI_sensitive_Attr) != 0 ? UI_STATE_NORMAL : UI_STATE_DISABLED;
  return fill_body(c, get(c, UI_style_id_Attr), kBodyPart, state, body, area, excluded, table_origin, gc,
                   get(c, UI_background_color_Attr));
}

namespace {

// What lies behind a header its style leaves see-through: the table itself
// (its frame over what lies behind the table), lined up with the rest of
// it by the table's origin in the strip.
void behind_header(DBHandle c, void* gc, int style, int p, int state, const Rect& header, const int* origin) {
  if (header.w <= 0 || header.h <= 0 || _ui_style_part_flag(style, p, state) != 0) return;
  const int area[4] = {header.x, header.y, header.w, header.h};
  table_parent_background(c, c, area, nullptr, origin, gc);
}

}  // namespace

// Draws one of the two column strips: the locked one holds the columns before lc and never
// scrolls, the other holds the rest, shifted left by the scroll offset. Each column is painted
// from back to front: what lies behind, the caption part, the sort arrow, the label, and last the
// menu button.
int table_draw_column_headers(DBHandle c, const Rect& strip, void* gc, int locked) {
  const int style = get(c, UI_style_id_Attr);
  const bool sensitive = get(c, UI_sensitive_Attr) != 0;
  const Ints widths(c, kFineColumnWidths), visible(c, UI_column_visibilities_Attr);
  const Ints arrows(c, kColumnSortArrows), selected(c, UI_selected_columns_Attr);
  const Wides labels(c, UI_column_labels_Attr);
  const Array<const DBHandle> menus(c, kColumnChildMenus);
  // Limiting the count to the width list keeps widths[k] in range when the table has more columns
  // than computed widths.
  const int columns = std::min(column_count(c), widths.n);
  const int lc = table_locked_columns(c);
  const bool is_locked = locked != 0;
  const int hot = get(c, UI_drag_item_index_Attr);
  const bool column_hot_allowed = get(c, UI_column_selection_policy_Attr) != kNoSelect;
  const int menu_w = get(c, kColumnMenuWidth);
  int m[4] = {};
  _ui_style_get_margins(style, kHeaderPart, m);
  int x = strip.x - (is_locked ? 0 : get(c, UI_horz_scroll_Attr));
  const int first = is_locked ? 0 : lc, end = is_locked ? lc : columns;
  const int normal = sensitive ? UI_STATE_NORMAL : UI_STATE_DISABLED;
  // The table's corner as seen from this strip, needed by behind_header. With row headers 40 wide,
  // a left decoration of 2, locked columns of 60 and a strip at 0, the scrolled strip gets -102
  // and the locked strip -42.
  const int origin[2] = {
      strip.x - get(c, kRowHeaderWidth) - get(c, UI_left_decor_dim_Attr) - (is_locked ? 0 : get(c, kLockedColumnWidth)),
      strip.y - get(c, UI_top_decor_dim_Attr)};
  for (int k = first; k < end && x < strip.x + strip.w; ++k) {
    if (!shown(visible, k)) continue;
    // Cells start one inner shadow inside their pane, so the first header is widened by as much.
    // With a width of 80 and a shadow of 1, header and cell both end at 81.
    const int w = widths[k] + (k == 0 ? get(c, kInnerShadow) : 0);
    const int right = x + w;
    // Columns scrolled off to the left are not painted, but x must still move past them or the
    // following headers would land too far left.
    if (w <= 0 || strip.h <= 0 || right <= strip.x) {
      x = right;
      continue;
    }
    // A column missing from the arrow list is unsorted. The value 1 selects the up parts and any
    // other nonzero value the down parts.
    const int sort = k < arrows.n ? arrows[k] : 0;
    const int p = sort == 1 ? kUpButtonPart : sort != 0 ? kDownButtonPart : kHeaderPart;
    const bool is_hot = column_hot_allowed && hot == (k | kColumnBit);
    const int state = caption_state(c, sorted_has(selected, k), is_hot, p);
    const bool has_menu = k < menus.n && menus[k] != DB_HANDLE_ERROR && menus[k] != 0;
    behind_header(c, gc, style, p, state, Rect{x, strip.y, w, strip.h}, origin);
    part(gc, style, p, state, x, strip.y, w, strip.h);
    if (has_menu && _ui_style_defines_part(style, kSplitPart, state) != 0)
      part(gc, style, kSplitPart, state, x, strip.y, w - menu_w, strip.h);
    const int colour = text_colour(style, p, state, kHeaderText);
    // Margins are used in the order left, top, right, bottom. A column 100 wide with side margins
    // of 4 and a menu button of 16 leaves 76 for the label and arrow together.
    Rect box{x + m[0], strip.y + m[1], w - m[0] - m[2] - (has_menu ? menu_w : 0), strip.h - m[1] - m[3]};
    const char16_t* text = k < labels.n ? labels[k] : nullptr;
    if (sort != 0) {
      // The arrow stands after the label; a style without arrows gets a
      // small triangle in the label's colour, as the List draws it.
      const int arrow_part = sort == 1 ? kUpArrowPart : kDownArrowPart;
      // Without a usable size from the style, the arrow becomes a square half as high as the label
      // box, but at least 4.
      int size[2] = {};
      if (_ui_style_get_part_size(style, arrow_part, size) != 0 || size[0] <= 0 || size[1] <= 0)
        size[0] = size[1] = std::max(box.h / 2, 4);
      const SIZE t = extent(c, text, kHeaderPart);
      // The arrow follows the label by 4 but may not leave the box. In a box at 0 that is 76 wide,
      // an arrow of 8 after a label of 90 would start at 94 and is pulled back to 68.
      const int ax = std::min(box.x + static_cast<int>(t.cx) + 4, box.x + box.w - size[0]);
      const int ay = box.y + (box.h - size[1]) / 2;
      if (_ui_style_defines_part(style, arrow_part, state) != 0) {
        part(gc, style, arrow_part, state, ax, ay, size[0], size[1]);
      } else {
        // The triangle is h high and 2h wide, so halving the size keeps it within the arrow's
        // width: a size of 9 gives a height of 4 and a base of 8.
        const int h = std::max(size[0] / 2, 2);
        const int y = ay + (size[1] - h) / 2;
        const ui_point_t up[3] = {{ax, y + h}, {ax + 2 * h, y + h}, {ax + h, y}};
        const ui_point_t down[3] = {{ax, y}, {ax + 2 * h, y}, {ax + h, y + h}};
        _ui_gr_set_foreground(gc_of(gc), colour);
        _ui_gr_fill_polygon(gc_of(gc), 0, sort == 1 ? up : down, 3);
      }
      // The label ends 2 before the arrow: with the arrow at 68 and the box at 0 it keeps 66. A
      // width of 0 makes label() return without drawing.
      box.w = std::max(ax - box.x - 2, 0);
    }
    // No room is passed, so a header too long for its box is clipped at the edge instead of ending
    // in dots.
    label(c, gc, text, kHeaderPart, colour, box, alignment(c), 0, box);
    if (has_menu) {
      const int open = get(c, kColumnMenuOpen);
      // Unlike is_hot, this does not ask whether columns can be selected, so the menu button still
      // reacts when column selection is off.
      const bool menu_hot = hot == (k | kColumnBit);
      // An open menu outranks the pointer. Otherwise the choice mirrors caption_state: a nonzero
      // kColumnMenu makes the button hot while the caption may hover, and zero makes the button
      // hover, if the style defines that, while the caption is hot.
      int ms = normal;
      if (open == k)
        ms = UI_STATE_PRESSED;
      else if (menu_hot)
        ms = get(c, kColumnMenu) != 0 || _ui_style_defines_part(style, kSplitButtonPart, UI_STATE_HOVER) == 0
                 ? UI_STATE_HOT
                 : UI_STATE_HOVER;
      part(gc, style, kSplitButtonPart, ms, right - menu_w, strip.y, menu_w, strip.h);
    }
    x = right;
  }
  // The filler after the last column.
  if (!is_locked && x < strip.x + strip.w) {
    const Rect filler{x, strip.y, strip.x + strip.w - x, strip.h};
    behind_header(c, gc, style, kHeaderPart, normal, filler, origin);
    part(gc, style, kHeaderPart, normal, filler.x, filler.y, filler.w, filler.h);
  }
  return 0;
}

// The counterpart of table_draw_column_headers, running downwards: the locked strip holds the rows
// before lr, the other starts at the first visible row. Rows share one height, so only the count
// of shown rows moves y.
int table_draw_row_headers(DBHandle c, const Rect& strip, void* gc, int locked) {
  const int style = get(c, UI_style_id_Attr);
  const bool sensitive = get(c, UI_sensitive_Attr) != 0;
  const Ints visible(c, UI_row_visibilities_Attr), selected(c, UI_selected_rows_Attr);
  const Wides labels(c, UI_row_labels_Attr);
  const int rows = row_count(c), lr = table_locked_rows(c);
  const int height = get(c, UI_list_item_height_Attr);
  const int hot = get(c, UI_drag_item_index_Attr);
  const bool hot_allowed = get(c, UI_row_selection_policy_Attr) != kNoSelect;
  const int normal = sensitive ? UI_STATE_NORMAL : UI_STATE_DISABLED;
  int m[4] = {};
  _ui_style_get_margins(style, kRowHeaderPart, m);
  int first = 0, last = -1;
  if (locked != 0) {
    last = lr - 1;
  } else {
    table_visible_rows(c, &first, &last);
    // Only the first row from table_visible_rows is kept. The loop runs until the strip is full,
    // so a row that is only partly visible at the bottom is drawn too.
    last = rows - 1;
  }
  const int origin[2] = {strip.x - get(c, UI_left_decor_dim_Attr),
                         strip.y - get(c, UI_top_decor_dim_Attr) - get(c, kColumnHeaderHeight) -
                             (locked != 0 ? 0 : get(c, kLockedRowHeight))};
  int y = strip.y;
  // A height of 0 would never advance y, and the loop would then walk through all remaining rows;
  // the test on height prevents this.
  for (int r = first; r <= last && y < strip.y + strip.h && height > 0; ++r) {
    if (!shown(visible, r)) continue;
    const int h = height + (r == 0 ? get(c, kInnerShadow) : 0);
    // Selection outranks the pointer, and both outrank the disabled look carried by normal.
    const int state = sorted_has(selected, r)                ? UI_STATE_PRESSED
                      : hot_allowed && hot == (r | kRowBit) ? UI_STATE_HOT
                                                             : normal;
    behind_header(c, gc, style, kRowHeaderPart, state, Rect{strip.x, y, strip.w, h}, origin);
    part(gc, style, kRowHeaderPart, state, strip.x, y, strip.w, h);
    const Rect box{strip.x + m[0], y + m[1], strip.w - m[0] - m[2], h - m[1] - m[3]};
    label(c, gc, r < labels.n ? labels[r] : nullptr, kRowHeaderPart,
          text_colour(style, kRowHeaderPart, state, kHeaderText), box, alignment(c), 0, box);
    y += h;
  }
  if (locked == 0 && y < strip.y + strip.h) {
    const Rect filler{strip.x, y, strip.w, strip.y + strip.h - y};
    behind_header(c, gc, style, kRowHeaderPart, normal, filler, origin);
    part(gc, style, kRowHeaderPart, normal, filler.x, filler.y, filler.w, filler.h);
  }
  return 0;
}

// Draws one of the four panes, with flags saying which rows and columns are locked in it. Returns
// 0 and fills focus_out when the focus box lies in this pane, else -1, which is an answer and not
// a failure. With focus set, focus_out must point to a Rect.
int table_draw_cells(DBHandle c, const Rect& pane, void* gc, int flags, bool focus, Rect* focus_out) {
  const int s = get(c, kInnerShadow);
  const Rect area{pane.x + s, pane.y + s, pane.w - 2 * s, pane.h - 2 * s};
  if (area.w <= 0 || area.h <= 0) return -1;
  const int style = get(c, UI_style_id_Attr);
  const bool sensitive = get(c, UI_sensitive_Attr) != 0;
  const int rows = row_count(c);
  const Ints widths(c, kFineColumnWidths);
  const int columns = std::min(column_count(c), widths.n);
  const int height = get(c, UI_list_item_height_Attr);
  int background = get(c, UI_background_color_Attr);
  int foreground = get(c, UI_foreground_color_Attr);
  if (!set(foreground)) foreground = text_colour(style, kCellPart, UI_STATE_NORMAL, kCellText);
  const int normal_text = text_colour(style, kCellPart, UI_STATE_NORMAL, kCellText);
  // An insensitive table overrides its own text colour with the style's disabled one. The
  // background changes only if the style has a disabled colour for the table part.
  if (!sensitive) {
    foreground = text_colour(style, kCellPart, UI_STATE_DISABLED, kDisabledText);
    const int b = _ui_style_get_background_color(style, kTablePart, UI_STATE_DISABLED);
    if (b >= 0) background = b;
  }
  const int alternate = get(c, UI_alternate_color_Attr);
  const int link = get(c, UI_link_color_Attr);
  // Without the focus, and with UI_selection_visible at zero, selected cells take the pressed look
  // instead of the selected one.
  const int selected_state =
      focus || get(c, UI_selection_visible_Attr) != 0 ? UI_STATE_SELECTED : UI_STATE_PRESSED;
  // The focus cell shows the cell part only where the style animates the
  // change into it.
  const bool focus_part =
      _ui_style_transition_duration(style, kCellPart, UI_STATE_NORMAL, kCellPart, UI_STATE_FOCUSED) > 0;
  const bool auto_sensitive = get(c, UI_auto_sensitive_Attr) != 0;
  const auto token = static_cast<char16_t>(get(c, UI_token_start_Attr));
  // The body behind everything; cells paint over it.
  fill(gc, background, area.x, area.y, area.w, area.h);
  if (rows == 0 || columns == 0 || height <= 0) {
    // Panes with a lock flag stop here, so the text for an empty table is drawn once, by the main
    // pane, and not again by the others.
    if ((flags & 3) != 0) return -1;
    const auto* text = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_label_Attr));
    const SIZE t = extent(c, text, kCellPart);
    // Centred across the pane and one row height down: in an area 300 wide, a text of 100 starts
    // 100 from the left.
    const Rect box{area.x + (area.w - t.cx) / 2, area.y + std::max(height, 0), static_cast<int>(t.cx),
                   static_cast<int>(t.cy)};
    label(c, gc, text, kCellPart, foreground, box, 0, 3, area);
    if (!focus) return -1;
    *focus_out = Rect{area.x, area.y, area.w, std::max(height, 1)};
    // An empty table still needs a visible focus: without a label, a rectangle one row high is
    // drawn at the top. The box is reported either way.
    if ((text == nullptr || *text == 0) && focus_cues(c)) {
      const ui_rect_t r{focus_out->x, focus_out->y, focus_out->w, focus_out->h};
      _ui_gr_draw_focus_rect(gc_of(gc), &r);
    }
    return 0;
  }
  const int lr = table_locked_rows(c), lc = table_locked_columns(c);
  const Ints row_shown(c, UI_row_visibilities_Attr), column_shown(c, UI_column_visibilities_Attr);
  const Ints row_fg(c, UI_row_foreground_colors_Attr), row_bg(c, UI_row_background_colors_Attr);
  const Ints column_fg(c, UI_column_foreground_colors_Attr), column_bg(c, UI_column_background_colors_Attr);
  const Ints selection(c, UI_selected_items_Attr);
  const int focus_item = get(c, UI_focus_item_Attr);
  const bool grid = get(c, UI_show_grid_Attr) != 0;
  const bool truncate_all = get(c, UI_truncate_label_Attr) != 0;
  const bool auto_highlight = table_auto_highlight(c);
  const int hs = get(c, kHorzSpacing), vs = get(c, kVertSpacing);
  // Rows of the pane.
  int first_row = 0, last_row = lr - 1;
  if ((flags & kLockedRowsFlag) == 0) {
    table_visible_rows(c, &first_row, &last_row);
    last_row = rows - 1;
  }
  // Columns of the pane: x of each visible one, scrolled columns included
  // (their labels may overflow into view).
  const int first_column = (flags & kLockedColumnsFlag) != 0 ? 0 : lc;
  const int end_column = (flags & kLockedColumnsFlag) != 0 ? lc : columns;
  // Indexed by the table's column number, not by position in the pane, hence sized for all columns
  // although only the pane's own entries are filled.
  std::vector<int> xs(static_cast<size_t>(columns), 0);
  int x = area.x - ((flags & kLockedColumnsFlag) != 0 ? 0 : get(c, UI_horz_scroll_Attr));
  int last_on_screen = first_column - 1;
  for (int k = first_column; k < end_column; ++k) {
    xs[static_cast<size_t>(k)] = x;
    if (!shown(column_shown, k)) continue;
    // Stays at first_column - 1 when no column reaches the screen, and the drawing loop below then
    // does not run.
    if (x < area.x + area.w) last_on_screen = k;
    x += widths[k];
  }
  const int right_end = x;
  int result = -1;
  int y = area.y;
  int drawn_rows = 0;
  // The -1 fallback means no grid lines at all if the style gives no separator colour.
  const int separator = text_colour(style, kSeparatorPart, sensitive ? UI_STATE_NORMAL : UI_STATE_DISABLED, -1);
  for (int r = first_row; r <= last_row && y < area.y + area.h; ++r) {
    if (!shown(row_shown, r)) continue;
    ++drawn_rows;
    bool row_selected = false;
    if (auto_highlight) {
      // Item indices count row by row, so one search settles a row. With 5 columns, row 2 covers
      // 10 to 14: a selection of 3 and 12 finds 12 and highlights the row, while 3 and 15 finds
      // 15, which belongs to row 3.
      const int* lo = std::lower_bound(selection.at, selection.at + selection.n, r * column_count(c));
      row_selected = lo != selection.at + selection.n && *lo < (r + 1) * column_count(c);
    }
    // Right to left, so that a label overflows over cells drawn before it.
    // Past the columns on screen the first cell with anything of its own
    // stops it; past the last column the table ends.
    int overflow_stop = right_end;
    for (int k = last_on_screen + 1; k < end_column; ++k) {
      if (!shown(column_shown, k)) continue;
      const Cell* cell = table_cell(c, r, k);
      if (row_selected || sorted_has(selection, r * column_count(c) + k) || stops_overflow(cell, k, column_bg)) {
        overflow_stop = xs[static_cast<size_t>(k)];
        break;
      }
    }
    for (int k = last_on_screen; k >= first_column; --k) {
      if (!shown(column_shown, k)) continue;
      const int cx = xs[static_cast<size_t>(k)], w = widths[k];
      const int index = r * column_count(c) + k;
      const Cell* cell = table_cell(c, r, k);
      // Columns scrolled off to the left are still visited, because their labels may reach into
      // view; only their background, part and focus box are skipped.
      const bool on_screen = cx + w > area.x;
      const bool is_selected = row_selected || sorted_has(selection, index);
      const bool is_focus = focus && index == focus_item;
      // The first source that is set wins. Text asks link, cell, row, column, then the table; the
      // background asks cell, row, column, then the alternate colour on odd rows counted from 0.
      // Since r is the table's row number, the striping stays with its rows while scrolling.
      int fg = foreground, bg = -1;
      if (cell != nullptr && cell->link != nullptr && *cell->link != 0 && set(link))
        fg = link;
      else if (cell != nullptr && set(cell->foreground))
        fg = cell->foreground;
      else if (r < row_fg.n && set(row_fg[r]))
        fg = row_fg[r];
      else if (k < column_fg.n && set(column_fg[k]))
        fg = column_fg[k];
      if (cell != nullptr && set(cell->background))
        bg = cell->background;
      else if (r < row_bg.n && set(row_bg[r]))
        bg = row_bg[r];
      else if (k < column_bg.n && set(column_bg[k]))
        bg = column_bg[k];
      else if (set(alternate) && r % 2 == 1)
        bg = alternate;
      if (!sensitive && bg < 0) bg = background;
      const bool has_child = cell != nullptr && cell->component != DB_HANDLE_ERROR && cell->component != 0 &&
                             get(cell->component, UI_visible_Attr) != 0;
      // -1 means an ordinary cell. A selected cell with a visible child gets no state of its own,
      // even with the focus, since the child is what shows there.
      int state = -1;
      if (is_selected && !has_child)
        state = selected_state;
      else if (is_focus && !is_selected)
        state = UI_STATE_FOCUSED;
      if (state >= 0) {
        // The style's colour for the state replaces the cell's own only if it differs from the
        // normal text colour. A red cell therefore stays red when selected in a style that does
        // not change text for selection.
        const int t = text_colour(style, kCellPart, state, fg);
        if (!sensitive)
          fg = foreground;
        else if (t != normal_text)
          fg = t;
      }
      const bool cell_sensitive = cell == nullptr || (cell->flags & kSensitiveBit) != 0;
      // An insensitive cell in a sensitive table gets the fixed disabled colour, whatever colour
      // was found above; in an insensitive table the common foreground is already the disabled
      // one.
      if (!cell_sensitive) fg = sensitive ? kDisabledText : foreground;
      if (on_screen) {
        const bool with_part =
            (state == selected_state && is_selected && !has_child) || (state == UI_STATE_FOCUSED && focus_part);
        // An opaque part covers the cell: its background needs no fill.
        if (!with_part || _ui_style_defines_part(style, kCellPart, state) == 0 ||
            _ui_style_part_flag(style, kCellPart, state) == 0)
          fill(gc, bg, cx, y, w, height);
        // With a grid, the part stops one pixel short at the right and bottom, which is where the
        // grid lines run.
        if (with_part) part(gc, style, kCellPart, state, cx, y, w - (grid ? 1 : 0), height - (grid ? 1 : 0));
      }
      const char16_t* text = cell != nullptr ? cell->label : nullptr;
      const bool has_label = text != nullptr && *text != 0;
      if (has_label && !has_child) {
        const Rect room{cx + hs, y + vs, w - 2 * hs, height - 2 * vs};
        const SIZE t = extent(c, text, kCellPart);
        const bool fits = t.cx <= room.w;
        // Cells with a state, the focus cell and those marked for truncation keep their label
        // within their own borders; any other label may run on into empty neighbours.
        const bool cut = truncate_all || state >= 0 || is_focus ||
                         (cell != nullptr && (cell->flags & kTruncateBit) != 0);
        int horizontal = 0;
        const int left_bit = cell != nullptr ? (cell->flags & kAttachLeftBit) : kAttachLeftBit;
        const int right_bit = cell != nullptr ? (cell->flags & kAttachRightBit) : 0;
        // A label that does not fit is always drawn from the left, whatever its attachment, so its
        // beginning stays readable and it overflows to the right only. One that fits is centred
        // when neither side is attached.
        if (left_bit == 0 && fits) horizontal = right_bit != 0 ? 1 : 2;
        const int top_bit = cell != nullptr ? (cell->flags & kAttachTopBit) : 0;
        const int bottom_bit = cell != nullptr ? (cell->flags & kAttachBottomBit) : 0;
        const int vertical = top_bit != 0 ? 3 : bottom_bit != 0 ? 4 : 0;
        Rect clip = room;
        // The overflow ends one spacing before the cell that stops it, and never gets less than
        // the cell's own room. With a room at 4 that is 42 wide, a spacing of 4 and a stop at 150,
        // the label gets 142.
        if (!fits && !cut) clip.w = std::max(overflow_stop - hs - room.x, room.w);
        Rect box = room;
        if (!fits) box.w = std::max(static_cast<int>(t.cx), room.w);
        // Keeps the label within the pane horizontally. For a cell far off to the left the width
        // becomes negative, and label() then draws nothing.
        const Rect visible_clip{std::max(clip.x, area.x), clip.y,
                                std::min(clip.x + clip.w, area.x + area.w) - std::max(clip.x, area.x), clip.h};
        // What is still too wide for its room is cut there, with dots.
        const int label_room = fits ? -1 : clip.w;
        Ink ink;
        if (cell != nullptr && cell->link != nullptr && *cell->link != 0) ink.flags = UI_TEXT_UNDERLINE;
        // Only a label with symbols goes through the style's disabled
        // look; plain text keeps its colour.
        ink.disabled_symbols = !cell_sensitive && auto_sensitive && token != 0 &&
                               std::u16string_view(text).find(token) != std::u16string_view::npos;
        label(c, gc, text, kCellPart, fg, box, horizontal, vertical, visible_clip, ink, label_room);
      }
      // An overflowing label to the left stops at this cell when it has
      // anything of its own.
      if (is_selected || stops_overflow(cell, k, column_bg)) overflow_stop = cx;
      if (is_focus && on_screen) {
        result = 0;
        *focus_out = Rect{cx, y, w - (grid ? 1 : 0), height - (grid ? 1 : 0)};
        if (focus_cues(c)) {
          const ui_rect_t fr{focus_out->x, focus_out->y, focus_out->w, focus_out->h};
          // The focus rectangle takes the cell's final text colour, after selection and
          // sensitivity have been applied.
          _ui_gr_set_foreground(gc_of(gc), fg);
          _ui_gr_draw_focus_rect(gc_of(gc), &fr);
        }
      }
    }
    y += height;
  }
  // The grid: a line under each row and right of each column.
  if (grid && set(separator)) {
    _ui_gr_set_foreground(gc_of(gc), separator);
    // Column lines end below the last drawn row, not at the bottom of the pane, so the empty space
    // under a short table has no grid.
    const int bottom = y;
    // Every row has the same height, so the count of drawn rows is enough to place the lines. With
    // rows of 20 from y 0 they run at 19, 39, 59, in the pixel the cell parts left free.
    for (int yy = area.y + height - 1, n = 0; n < drawn_rows; yy += height, ++n)
      _ui_gr_fill_rectangle(gc_of(gc), 0, area.x, yy, std::min(right_end, area.x + area.w) - area.x, 1);
    for (int k = first_column; k <= last_on_screen; ++k) {
      if (!shown(column_shown, k)) continue;
      const int gx = xs[static_cast<size_t>(k)] + widths[k] - 1;
      // A column scrolled off to the left has its edge outside the pane and gets no line.
      if (gx >= area.x) _ui_gr_fill_rectangle(gc_of(gc), 0, gx, area.y, 1, bottom - area.y);
    }
  }
  (void)kBodyPart;
  return result;
}

}  // namespace tbl

namespace tbl {

namespace {

// One piece of the table drawn at (0, 0) of a picture of its own size, so
// that nothing it draws spills into its neighbours, then put in place.
template <typename Draw>
void draw_piece(void* gc, const Rect& at, Draw&& draw) {
  if (at.w <= 0 || at.h <= 0) return;
  ui_gc_t piece{};
  // If the picture cannot be created, this piece is skipped and the target keeps its pixels there;
  // the other pieces are still drawn.
  if (_ui_gr_create_offscreen(gc_of(gc), at.w, at.h, &piece) != 0) return;
  // The target's pixels are copied in first, so whatever the drawing leaves untouched comes back
  // unchanged and a see-through part keeps what was behind it.
  _ui_gr_copy_area(&piece, 0, 0, at.w, at.h, gc_of(gc), at.x, at.y, 0);
  draw(&piece, Rect{0, 0, at.w, at.h});
  _ui_gr_copy_area(gc_of(gc), at.x, at.y, at.w, at.h, &piece, 0, 0, 0);
  _ui_gr_destroy_offscreen(&piece);
}

}  // namespace

// Draws the whole table from back to front: the frame, the shown scroll bars, the four header
// strips, then the four panes of cells. The area is read as four ints: x, y, width and height.
int table_draw_foreground(DBHandle c, void* gc, const void* area) {
  const auto* words = static_cast<const int*>(area);
  if (words == nullptr || gc == nullptr) return -1;
  const Rect r{words[0], words[1], words[2], words[3]};
  const bool focus = table_has_focus(c);
  // No background is asked for here, so only the frame and its squares are painted. A nonzero
  // result ends the drawing before any bar, header or cell.
  if (const int result = table_draw_frame(c, r, nullptr, nullptr, gc, false); result != 0) return result;
  Rect areas[kAreaCount];
  table_area_rects(c, Rect{0, 0, r.w, r.h}, areas);
  const auto at = [&](int which) {
    const Rect& a = areas[which];
    return Rect{r.x + a.x, r.y + a.y, a.w, a.h};
  };
  for (const bool vertical : {false, true}) {
    const DBHandle b = bar(c, vertical);
    const Rect box = at(vertical ? kVertBar : kHorzBar);
    if (!bar_shown(b) || box.w <= 0 || box.h <= 0) continue;
    const int words_of_box[4] = {box.x, box.y, box.w, box.h};
    // The bars draw themselves straight into the target, in the table's coordinates, and need no
    // picture of their own.
    _ui_krn_draw_foreground(b, gc, words_of_box);
  }
  // Inside a piece the strip begins at (0, 0), and the header functions work out the table's
  // origin from that corner, so the place on the target must not be added again.
  draw_piece(gc, at(kLockedColumnHeaders), [&](void* g, const Rect& s) { table_draw_column_headers(c, s, g, 1); });
  draw_piece(gc, at(kColumnHeaderStrip), [&](void* g, const Rect& s) { table_draw_column_headers(c, s, g, 0); });
  draw_piece(gc, at(kLockedRowHeaders), [&](void* g, const Rect& s) { table_draw_row_headers(c, s, g, 1); });
  draw_piece(gc, at(kRowHeaderStrip), [&](void* g, const Rect& s) { table_draw_row_headers(c, s, g, 0); });
  static constexpr std::pair<int, int> kPanes[] = {{kCornerPane, kLockedRowsFlag | kLockedColumnsFlag},
                                                   {kLockedRowsPane, kLockedRowsFlag},
                                                   {kLockedColumnsPane, kLockedColumnsFlag},
                                                   {kMainPane, 0}};
  for (const auto& pane : kPanes) {
    const int flags = pane.second;
    // The result and focus box of each pane are dropped. A -1 only says that the focus cell is not
    // in that pane, and the focus rectangle has already been drawn into the picture.
    draw_piece(gc, at(pane.first), [&](void* g, const Rect& s) {
      Rect focus_rect;
      table_draw_cells(c, s, g, flags, focus, &focus_rect);
    });
  }
  return 0;
}

}  // namespace tbl
