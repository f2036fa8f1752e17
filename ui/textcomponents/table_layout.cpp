// The Table's model and style turned into pixels: the row height, the
// natural and stretched column widths, the header strips, the scrolling
// extents, the split of the table into panes, header strips and scroll
// bars, the clamped scroll positions and the preferred and minimum sizes.
// Nothing here draws.
#include <algorithm>
#include <numeric>

#include "table_internal.h"
#include "uicomponents/superclass.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uistyles/images.h"
#include "uistyles/richtext.h"
#include "uistyles/styles.h"
#include "uitextcomponents/scrollbar_sides.h"

namespace tbl {

namespace {

// Works out the table's geometry in pixels and keeps it in the component's own attributes, so each
// step reads what an earlier one stored. Row height, header sizes and column widths are measured
// from fonts, images, labels and child components, and table_scroll_extents adds up the scrolling
// part. table_layout then splits the table with table_area_rects, stretches the columns into the
// room left and clamps the scroll positions. A changed row height or column width therefore has to
// pass through the extents before the layout.
constexpr int kHeaderHorzPart = 37, kUpArrowPart = 39, kDownArrowPart = 41, kHeaderVertPart = 44,
              kCellPart = 83;
constexpr int kNotSized = -1;

int style_of(DBHandle c) { return get(c, UI_style_id_Attr); }

DBHandle cell_font(DBHandle c) {
  return _ui_style_get_metric(style_of(c), kCellPart, static_cast<DBHandle>(get(c, UI_font_Attr)));
}

struct Margins {
  int left = 0, top = 0, right = 0, bottom = 0;
};
Margins margins_of(DBHandle c, int part) {
  int m[4] = {};
  _ui_style_get_margins(style_of(c), part, m);
  return {m[0], m[1], m[2], m[3]};
}

int text_flags(DBHandle c) {
  const int rich = get(c, UI_rich_text_Attr);
  return rich == 2 ? 256 : rich == 1 ? 32 : 0;
}

// The size of a label as rich text in the part's look and the cell font.
SIZE measure(DBHandle c, const char16_t* text, int part) {
  SIZE size{};
  ui_text_info_t info{};
  info.style = style_of(c);
  info.style_part = part;
  info.color_switch = -1;
  // These views stay in scope for the whole function because info borrows their arrays and
  // _ui_rich_text_extent reads them through it.
  const Strings symbols(c, UI_symbol_names_Attr), images(c, UI_symbol_images_Attr);
  info.token_start = static_cast<WCHAR>(get(c, UI_token_start_Attr));
  info.token_end = static_cast<WCHAR>(get(c, UI_token_end_Attr));
  // Names and images are paired by index, so lists of different length are left out and
  // symbol_count stays 0 from the initializer.
  if (symbols.n == images.n) {
    info.symbol_count = symbols.n;
    info.symbol_names = symbols.at;
    info.symbol_images = images.at;
  }
  _ui_rich_text_extent(text != nullptr ? text : u"", &info, text_flags(c), cell_font(c), &size);
  return size;
}

// A child's margin on one side: its own offset, or the table's when its
// own is negative (the table's counting as at least 0), scaled.
int margin(DBHandle c, DBHandle child, int attribute) {
  // An own offset of 0 is a real value and wins. With own -1 and 4 on the table the margin is 4
  // before scaling; with both negative it is 0.
  const int own = get(child, attribute);
  return _ui_scale(own >= 0 ? own : std::max(get(c, attribute), 0));
}

// One extra pixel for the grid line beside the child. A nested table that shows its own grid adds
// none.
int grid_line(DBHandle c, DBHandle child) {
  if (get(c, UI_show_grid_Attr) == 0) return 0;
  if (_ui_krn_get_class_id(child) == _ui_krn_get_class_id(c) && get(child, UI_show_grid_Attr) != 0)
    return 0;
  return 1;
}

// The natural size of a child along one axis, managing it first when it
// has none yet.
int natural(DBHandle child, int attribute) {
  int v = get(child, attribute);
  // Managing the child gets it sized, which is why the attribute is read again. Measuring can thus
  // change a child's managed state.
  if (v == kNotSized) {
    _ui_krn_manage(child);
    v = get(child, attribute);
  }
  return std::max(v, 0);
}

int child_width(DBHandle c, DBHandle child) {
  return natural(child, UI_init_width_Attr) + margin(c, child, UI_left_offset_Attr) +
         margin(c, child, UI_right_offset_Attr) + grid_line(c, child);
}

int child_height(DBHandle c, DBHandle child) {
  return natural(child, UI_init_height_Attr) + margin(c, child, UI_top_offset_Attr) +
         margin(c, child, UI_bottom_offset_Attr) + grid_line(c, child);
}


}  // namespace

// Passing a child measures that one alone; passing DB_HANDLE_ERROR gives the tallest of the
// table's children, or 0 when none qualify. Popups and sub-components do not count.
int table_children_height(DBHandle c, DBHandle child) {
  if (child != DB_HANDLE_ERROR) return child_height(c, child);
  DBHandle* children = nullptr;
  const int n = _ui_krn_build_child_list(c, &children);
  int tallest = 0;
  for (int i = 0; i < n && children != nullptr; ++i) {
    const DBHandle k = children[i];
    if (k == DB_HANDLE_ERROR || _ui_krn_get_popup_ancestor(k) == k) continue;
    const int class_id = _ui_krn_get_class_id(k);
    if (class_id < 0 || (class_id & UI_SUB_COMPONENT_BIT) != 0) continue;
    tallest = std::max(tallest, child_height(c, k));
  }
  _ui_krn_free_list(&children);
  return tallest;
}

// Takes the tallest of the cell font and the symbol images, adds the vertical spacing twice, then
// lets a taller child win. Font 16, image 20 and spacing 2 give 24; a child needing 30 raises that
// to 30, with no spacing added to it.
int table_row_height(DBHandle c, bool flag) {
  int h = _ui_font_height(cell_font(c));
  const Strings symbols(c, UI_symbol_names_Attr), images(c, UI_symbol_images_Attr);
  if (symbols.n == images.n) {
    for (int i = 0; i < images.n; ++i) {
      if (images[i] == nullptr || *images[i] == 0) continue;
      ui_image_ref_t ref = _ui_image_ref(images[i]);
      if (_ui_image_resolve(&ref) == 0) h = std::max(h, ref.height);
    }
  }
  h += 2 * get(c, kVertSpacing);
  // Measuring children can manage them, so an unmanaged table leaves them out unless flag asks for
  // it.
  if (flag || managed(c)) h = std::max(h, table_children_height(c, DB_HANDLE_ERROR));
  return h;
}

// Starts from the header (label, margins, sort arrow) or twice the spacing, whichever is wider,
// and widens for the cells. With spacing 4, a header label of 50 with margins 3 and 3 gives 56, a
// cell label of 60 needs 68, and the column becomes 68.
int table_column_natural_width(DBHandle c, int column) {
  const int spacing = get(c, kHorzSpacing);
  int d = 0;
  if (get(c, kColumnHeaders) != 0) {
    const Wides labels(c, UI_column_labels_Attr);
    const Margins m = margins_of(c, kHeaderHorzPart);
    d = m.left + measure(c, column < labels.n ? labels[column] : nullptr, kHeaderHorzPart).cx + m.right;
  }
  const Ints arrows(c, kColumnSortArrows);
  if (column < arrows.n && arrows[column] != 0) {
    int size[2] = {};
    const int part = arrows[column] == 1 ? kUpArrowPart : kDownArrowPart;
    if (_ui_style_image_size(style_of(c), part, nullptr, 0, size) == 0 && size[0] > 0 && size[1] > 0)
      d += size[0] + _ui_scale_table(16);
  }
  int w = std::max(2 * spacing, d);
  int rows = 0;
  Cell** store = rows_of(c, &rows);
  // The column may come from a width list longer than the table has columns; the second test keeps
  // store[r][column] inside the row.
  for (int r = 0; r < rows && column < column_count(c); ++r) {
    const Cell& cell = store[r][column];
    if (cell.label != nullptr) w = std::max(w, static_cast<int>(measure(c, cell.label, kCellPart).cx) + 2 * spacing);
    if (cell.component != DB_HANDLE_ERROR && db_key_is_valid(cell.component) != 0 &&
        managed(cell.component))
      w = std::max(w, child_width(c, cell.component));
  }
  return w;
}

// Turns widths given in characters into pixels. A pixel width already in kInitColumnWidths wins;
// otherwise a contents-sized column is measured, a width below 1 gives 0, and the rest become
// characters times character width plus spacing on both sides: 10 characters of 7 pixels with
// spacing 4 give 78.
int table_column_widths(DBHandle c, bool fit_children) {
  const Ints widths(c, UI_column_widths_Attr);
  const Ints init(c, kInitColumnWidths);
  const int cw = table_char_width(c), spacing = get(c, kHorzSpacing);
  std::vector<int> out(static_cast<size_t>(widths.n));
  int rows = 0;
  Cell** store = rows_of(c, &rows);
  const int columns = column_count(c);
  for (int i = 0; i < widths.n; ++i) {
    int w = 0;
    // The list written below passes this test on the next call, so a measured column keeps its
    // pixels until its entry is made negative or the list is shortened.
    if (i < init.n && init[i] >= 0)
      w = init[i];
    else if (widths[i] == kSizedByContents)
      w = table_column_natural_width(c, i);
    else if (widths[i] < 1)
      w = 0;
    else
      w = widths[i] * cw + 2 * spacing;
    if (fit_children && i < columns) {
      for (int r = 0; r < rows; ++r) {
        const DBHandle child = store[r][i].component;
        if (child != DB_HANDLE_ERROR && db_key_is_valid(child) != 0) w = std::max(w, child_width(c, child));
      }
    }
    out[static_cast<size_t>(i)] = w;
  }
  // Copied before the attributes are rewritten, since the request for contents sizing is needed
  // again after table_column_widths_from_pixels.
  const std::vector<int> asked(widths.at, widths.at + widths.n);
  put_ints(c, kInitColumnWidths, out);
  put_ints(c, kFineColumnWidths, out);
  table_column_widths_from_pixels(c, out.data(), static_cast<int>(out.size()));
  // A column sized by its contents stays so: only its pixels were measured.
  std::vector<int> chars = ints(c, UI_column_widths_Attr);
  for (size_t i = 0; i < asked.size() && i < chars.size(); ++i)
    if (asked[i] == kSizedByContents) chars[i] = kSizedByContents;
  put_ints(c, UI_column_widths_Attr, chars);
  return 0;
}

// Adds to the largest label, on each side, the larger of style margin and spacing: a row label of
// 40 with margins 2 and 6 and spacing 4 gives 40 + 4 + 6 = 50. The style's part size is a lower
// limit. A header that is switched off gets 0.
int table_header_sizes(DBHandle c) {
  int width = 0, height = 0;
  if (get(c, kRowHeaders) != 0) {
    const Wides labels(c, UI_row_labels_Attr);
    for (int i = 0; i < labels.n; ++i) width = std::max(width, static_cast<int>(measure(c, labels[i], kHeaderVertPart).cx));
    const Margins m = margins_of(c, kHeaderVertPart);
    const int spacing = get(c, kHorzSpacing);
    width += std::max(m.left, spacing) + std::max(m.right, spacing);
    int size[2] = {-1, -1};
    if (_ui_style_get_part_size(style_of(c), kHeaderVertPart, size) == 0 && size[0] > 0)
      width = std::max(width, size[0]);
  }
  if (get(c, kColumnHeaders) != 0) {
    const Wides labels(c, UI_column_labels_Attr);
    for (int i = 0; i < labels.n; ++i) height = std::max(height, static_cast<int>(measure(c, labels[i], kHeaderHorzPart).cy));
    const Margins m = margins_of(c, kHeaderHorzPart);
    const int spacing = get(c, kVertSpacing);
    height += std::max(m.top, spacing) + std::max(m.bottom, spacing);
    int size[2] = {-1, -1};
    if (_ui_style_get_part_size(style_of(c), kHeaderHorzPart, size) == 0 && size[1] > 0)
      height = std::max(height, size[1]);
  }
  put(c, kRowHeaderWidth, width);
  put(c, kColumnHeaderHeight, height);
  return 0;
}

int table_scroll_extents(DBHandle c, bool flag) {
  // Zero marks the row height as not computed. A nonzero height is kept, so a caller that wants it
  // measured again sets 0 first, as delete_component does.
  if (get(c, UI_list_item_height_Attr) == 0) put(c, UI_list_item_height_Attr, table_row_height(c, flag));
  const Ints init(c, kInitColumnWidths);
  const Ints visible(c, UI_column_visibilities_Attr);
  int width = 0;
  for (int k = table_locked_columns(c); k < init.n; ++k)
    if (shown(visible, k)) width += init[k];
  put(c, UI_max_width_Attr, width);
  put(c, UI_max_height_Attr,
      (table_visible_row_count(c, -1) - table_locked_rows(c)) * get(c, UI_list_item_height_Attr));
  return 0;
}

// Shares the room beside the columns by their resizing weights. It starts from the initial widths,
// so repeated calls do not pile up. With spare 10 and weights 1, 2, 0 the shares are 3, 6 and 0,
// and the leftover pixel goes to the first column: 4, 6, 0.
int table_stretch_columns(DBHandle c) {
  std::vector<int> widths = ints(c, kInitColumnWidths);
  const int n = static_cast<int>(widths.size());
  const int spare = get(c, UI_left_pos_Attr) - get(c, UI_max_width_Attr);
  const Ints weights(c, UI_column_resizings_Attr);
  int total = 0;
  for (int k = 0; k < n && k < weights.n; ++k) total += weights[k];
  if (spare > 0 && total > 0) {
    int rest = spare % total;
    for (int k = 0; k < n && k < weights.n; ++k) {
      const int share = weights[k] * spare / total;
      if (share <= 0) continue;
      widths[static_cast<size_t>(k)] += share;
      if (rest > 0) {
        ++widths[static_cast<size_t>(k)];
        --rest;
      }
    }
  }
  put_ints(c, kFineColumnWidths, widths);
  return 0;
}

// Lays the areas edge to edge inside the decoration, then takes the scroll bars out of the panes.
// Positions count from the table's own corner; table.x and table.y are not used. A 300 by 200
// table with decoration 2, headers 40 and 20 and locked sizes 50 and 18 has its main pane at 92,
// 40, sized 206 by 158 before the bars.
int table_area_rects(DBHandle c, const Rect& table, Rect* out) {
  for (int i = 0; i < kAreaCount; ++i) out[i] = Rect{};
  if (table.w < 0 || table.h < 0) return -1;
  const int s = get(c, kInnerShadow);
  const int l = get(c, UI_left_decor_dim_Attr), t = get(c, UI_top_decor_dim_Attr);
  const int r = get(c, UI_right_decor_dim_Attr), b = get(c, UI_bottom_decor_dim_Attr);
  const int rw = get(c, kRowHeaderWidth), ch = get(c, kColumnHeaderHeight);
  const int rows = row_count(c), columns = column_count(c);
  const Ints fine(c, kFineColumnWidths);
  const int locked_columns = get(c, UI_locked_columns_Attr);
  int lw = 0;
  if (locked_columns > 0 && locked_columns < columns && locked_columns < fine.n)
    for (int k = 0; k < locked_columns; ++k) lw += fine[k];
  const int locked_rows = get(c, UI_locked_rows_Attr);
  const int lh = locked_rows > 0 && locked_rows < rows ? locked_rows * get(c, UI_list_item_height_Attr) : 0;
  put(c, kLockedColumnWidth, lw);
  put(c, kLockedRowHeight, lh);

  Rect& main = out[kMainPane];
  Rect& column_headers = out[kColumnHeaderStrip];
  Rect& row_headers = out[kRowHeaderStrip];
  Rect& locked_columns_pane = out[kLockedColumnsPane];
  Rect& locked_rows_pane = out[kLockedRowsPane];
  Rect& corner = out[kCornerPane];
  Rect& horizontal = out[kHorzBar];
  Rect& vertical = out[kVertBar];
  out[kLockedColumnHeaders] = Rect{l + rw, t, lw, ch};
  column_headers = Rect{l + rw + lw, t, table.w - (l + rw + lw) - r, ch};
  out[kLockedRowHeaders] = Rect{l, t + ch, rw, lh};
  row_headers = Rect{l, t + ch + lh, rw, table.h - lh - ch - t - b};
  corner = Rect{l + rw, t + ch, lw, lh};
  locked_columns_pane = Rect{l + rw, row_headers.y, lw, row_headers.h};
  locked_rows_pane = Rect{column_headers.x, t + ch, column_headers.w, lh};
  main = Rect{column_headers.x, row_headers.y, column_headers.w, row_headers.h};

  // Positions 1 to 9 read as three rows of three: 1 to 3 put the horizontal bar on top, 7 to 9 at
  // the bottom; 1, 4, 7 put the vertical bar on the left, 3, 6, 9 on the right. Position 5 has
  // neither.
  const int p = get(c, UI_scroll_bar_position_Attr);
  const bool may_h = p == 1 || p == 2 || p == 3 || p == 7 || p == 8 || p == 9;
  const bool may_v = p == 1 || p == 3 || p == 4 || p == 6 || p == 7 || p == 9;
  const int hh = get(c, UI_horz_scroll_height_Attr), vw = get(c, UI_vert_scroll_width_Attr);
  bool has_h = may_h, has_v = may_v;
  if (get(c, UI_scroll_bars_when_needed_Attr) != 0) {
    const int max_width = get(c, UI_max_width_Attr), max_height = get(c, UI_max_height_Attr);
    has_h = may_h && main.w - 2 * s < max_width;
    has_v = may_v && main.h - 2 * s < max_height;
    // A vertical bar narrows the main pane, so contents that just fitted may not fit now: with
    // main 206 and shadow 1, contents of 195 fit in 204, but a bar of 16 leaves 188.
    if (has_v && may_h && !has_h) has_h = main.w - vw - 2 * s < max_width;
  }
  const int bar_h = has_h ? hh : 0, bar_v = has_v ? vw : 0;
  main.h -= bar_h;
  locked_columns_pane.h -= bar_h;
  main.w -= bar_v;
  locked_rows_pane.w -= bar_v;
  // Placed before the panes shift, so a bar on the top or left keeps the spot the panes move away
  // from.
  horizontal = Rect{corner.x, corner.y, 0, bar_h};
  vertical = Rect{corner.x, corner.y, bar_v, 0};
  for (Rect* pane : {&main, &locked_columns_pane, &locked_rows_pane, &corner}) {
    if (p == 1 || p == 4 || p == 7) pane->x += bar_v;
    if (p == 1 || p == 2 || p == 3) pane->y += bar_h;
  }
  if (p == 3 || p == 6 || p == 9) vertical.x = corner.x + main.w + locked_columns_pane.w;
  if (p == 7 || p == 8 || p == 9) horizontal.y = locked_rows_pane.y + locked_rows_pane.h + main.h;
  horizontal.x = corner.x;
  horizontal.w = has_h ? main.w + locked_columns_pane.w : 0;
  vertical.y = corner.y;
  vertical.h = has_v ? locked_rows_pane.h + main.h : 0;
  return 0;
}

// The order inside matters: the split gives the main pane's inner size, stretching needs that
// size, and the scroll limits need both the size and the bars. A table with a negative size is
// left untouched, without an error.
int table_layout(DBHandle c) {
  const int width = get(c, UI_width_Attr), height = get(c, UI_height_Attr);
  if (width < 0 || height < 0) return 0;
  Rect parts[kAreaCount];
  table_area_rects(c, Rect{get(c, UI_x_Attr), get(c, UI_y_Attr), width, height}, parts);
  const int s = get(c, kInnerShadow);
  put(c, UI_left_pos_Attr, parts[kMainPane].w - 2 * s);
  put(c, UI_top_pos_Attr, parts[kMainPane].h - 2 * s);
  table_page_rows(c);
  table_stretch_columns(c);
  if (parts[kHorzBar].w > 0 || parts[kHorzBar].h > 0) {
    const int right = get(c, UI_max_width_Attr) - get(c, UI_left_pos_Attr);
    put(c, UI_right_pos_Attr, right);
    put(c, UI_horz_scroll_Attr, std::max(std::min(get(c, UI_horz_scroll_Attr), right), 0));
  } else {
    put(c, UI_right_pos_Attr, 0);
    put(c, UI_horz_scroll_Attr, 0);
  }
  if (parts[kVertBar].w > 0 || parts[kVertBar].h > 0) {
    const int row_height = std::max(get(c, UI_list_item_height_Attr), 1);
    int n = get(c, UI_visible_rows_Attr);
    // A row cut off at the bottom does not count as seen. With 98 scrolling rows, 8 in view and a
    // pane of 150 at 20 per row, n drops to 7 and the last scroll position is 91.
    if (get(c, UI_top_pos_Attr) % row_height != 0) --n;
    const int bottom = table_visible_row_count(c, -1) - table_locked_rows(c) - n;
    put(c, UI_bottom_pos_Attr, bottom);
    put(c, UI_vert_scroll_Attr, std::max(std::min(get(c, UI_vert_scroll_Attr), bottom), 0));
  } else {
    put(c, UI_bottom_pos_Attr, 0);
    put(c, UI_vert_scroll_Attr, 0);
  }
  // Horizontal scrolling counts pixels, vertical scrolling counts rows: shadow 1, row height 20
  // and vertical scroll 5 give a y offset of -99.
  put(c, kXOffset, s - get(c, UI_horz_scroll_Attr));
  put(c, kYOffset, s - get(c, UI_list_item_height_Attr) * get(c, UI_vert_scroll_Attr));
  return 0;
}

int table_preferred_size(DBHandle c, int* size, int* minimum) {
  const int rows = std::max(get(c, UI_visible_rows_Attr), get(c, UI_min_rows_Attr));
  const int columns = std::max(get(c, UI_columns_Attr), get(c, UI_min_columns_Attr));
  const int rh = get(c, UI_list_item_height_Attr), cw = table_char_width(c);
  const int s = get(c, kInnerShadow);
  const int l = get(c, UI_left_decor_dim_Attr), t = get(c, UI_top_decor_dim_Attr);
  const int r = get(c, UI_right_decor_dim_Attr), b = get(c, UI_bottom_decor_dim_Attr);
  const int rw = get(c, kRowHeaderWidth), ch = get(c, kColumnHeaderHeight);
  const bool when_needed = get(c, UI_scroll_bars_when_needed_Attr) != 0;
  int hb = 0, vb = 0;
  if (!when_needed) {
    bool horizontal = false, vertical = false;
    _ui_comp_scroll_bar_sides(c, &horizontal, &vertical);
    hb = horizontal ? get(c, UI_horz_scroll_height_Attr) : 0;
    vb = vertical ? get(c, UI_vert_scroll_width_Attr) : 0;
  }
  int pw = 2 * s + cw * columns + vb + l + r + rw, ph = 2 * s + rh * rows + hb + t + b + ch;
  int mw = 2 * s + cw * get(c, UI_min_columns_Attr) + vb + l + r + rw;
  int mh = 2 * s + rh * get(c, UI_min_rows_Attr) + hb + t + b + ch;
  // Bars shown when needed are found by laying out both sizes on trial. The trials also store the
  // locked sizes, but those do not depend on the size passed in, so the real layout is not
  // disturbed.
  if (when_needed) {
    Rect parts[kAreaCount];
    table_area_rects(c, Rect{0, 0, pw, ph}, parts);
    pw += parts[kVertBar].w;
    ph += parts[kHorzBar].h;
    table_area_rects(c, Rect{0, 0, mw, mh}, parts);
    mw += parts[kVertBar].w;
    mh += parts[kHorzBar].h;
    pw = std::max(pw, mw);
    ph = std::max(ph, mh);
  }
  size[0] = pw;
  size[1] = ph;
  minimum[0] = mw;
  minimum[1] = mh;
  return 0;
}

}  // namespace tbl
