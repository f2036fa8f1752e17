// Where things lie in a Table: the locked rows and columns, the rows and
// columns on screen, the rectangles of cells and headers, what lies under
// a point (cells, rows, columns, column edges, row boundaries), and the
// horizontal scroll. Everything is read afresh from the attributes.
#include <algorithm>
#include <cstdlib>

#include "ctwcfun/wstrfun.h"
#include "table_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"

namespace tbl {

namespace {

constexpr int kCellFontMetric = 83;
constexpr int kFramePart = 78, kMenuButtonPart = 43;


// v within lo .. hi; hi wins when the range is empty.
int bound(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

}  // namespace

// This width is the unit of a line step in table_scroll_horizontal and the depth of the margin
// outside the columns in table_hit_column.
int table_char_width(DBHandle c) {
  const DBHandle font = _ui_style_get_metric(get(c, UI_style_id_Attr), kCellFontMetric,
                                             static_cast<DBHandle>(get(c, UI_font_Attr)));
  return _ui_font_char_width(font);
}

// A lock count that would cover the whole table counts as no lock, so at least one row is always
// left to scroll: with 5 rows, 4 stays 4 but 5 gives 0. Negative counts and an empty table give 0
// too. table_locked_columns keeps the same rule, and callers should use these two rather than the
// raw attributes.
int table_locked_rows(DBHandle c) {
  const int locked = get(c, UI_locked_rows_Attr);
  return locked < row_count(c) ? std::max(locked, 0) : 0;
}

int table_locked_columns(DBHandle c) {
  const int locked = get(c, UI_locked_columns_Attr);
  return locked < column_count(c) ? std::max(locked, 0) : 0;
}

// Counts the shown rows among the first n, or among all rows when n is negative. Passing a row's
// index therefore gives its place among the shown rows, which is how table_row_top uses it.
int table_visible_row_count(DBHandle c, int n) {
  const int rows = row_count(c);
  const Ints visible(c, UI_row_visibilities_Attr);
  const int end = n < 0 ? rows : std::min(n, rows);
  int count = 0;
  for (int r = 0; r < end; ++r)
    if (shown(visible, r)) ++count;
  return count;
}

// Walks from start, itself not counted, over |n| shown entries in the direction of n's sign. If
// the entries run out it returns the last shown one it reached, or start when there was none. With
// visibilities 1, 0, 1 and start 0, both n = 1 and n = 5 give 2. A start of -1 is allowed, so n =
// 1 then finds the first shown entry.
int table_step_visible(DBHandle c, int visibility_attribute, int start, int n) {
  const int count = visibility_attribute == UI_row_visibilities_Attr ? row_count(c) : column_count(c);
  const Ints visible(c, visibility_attribute);
  int at = start;
  const int step = n > 0 ? 1 : -1;
  for (int left = std::abs(n), i = start + step; left > 0 && i >= 0 && i < count; i += step) {
    if (!shown(visible, i)) continue;
    at = i;
    --left;
  }
  return at;
}

int table_step_visible_rows(DBHandle c, int start, int n) {
  return table_step_visible(c, UI_row_visibilities_Attr, start, n);
}
int table_step_visible_columns(DBHandle c, int start, int n) {
  return table_step_visible(c, UI_column_visibilities_Attr, start, n);
}

// Gives the range of scrolled rows on screen, locked rows left out. Hidden rows can lie inside the
// range and at its end, so callers must still test each row's visibility.
void table_visible_rows(DBHandle c, int* first, int* last) {
  const int rows = row_count(c);
  const Ints visible(c, UI_row_visibilities_Attr);
  const int height = std::max(get(c, UI_list_item_height_Attr), 1);
  int r = table_locked_rows(c);
  // Vertical scroll is counted in shown rows, not pixels, so hidden rows are passed without using
  // it up.
  for (int skip = get(c, UI_vert_scroll_Attr); r < rows && skip > 0; ++r)
    if (shown(visible, r)) --skip;
  while (r < rows && !shown(visible, r)) ++r;
  *first = std::clamp(r, 0, std::max(rows - 1, 0));
  // UI_top_pos_Attr is taken as the pane height in pixels. The division rounds up so that a partly
  // visible bottom row counts: 95 pixels at 20 a row gives 114 / 20 = 5.
  int fit = (get(c, UI_top_pos_Attr) + height - 1) / height;
  for (; r < rows && fit > 0; ++r)
    if (shown(visible, r)) --fit;
  while (r < rows && !shown(visible, r)) ++r;
  *last = std::min(r - 1, rows - 1);
}

// Unlike the vertical case, horizontal scroll is in pixels. With widths 50, 60, 70, no locks,
// scroll 70 and a page of 100, offset runs from -70 to -20, column 1 ends at 40 and so is first,
// and the walk stops at 110 with last = 2. When nothing is on show, last comes out below first.
void table_visible_columns(DBHandle c, int* first, int* last) {
  const Ints widths(c, kFineColumnWidths);
  const Ints visible(c, UI_column_visibilities_Attr);
  const int columns = std::min(column_count(c), widths.n);
  int k = table_locked_columns(c);
  int offset = -get(c, UI_horz_scroll_Attr);
  for (; k < columns; ++k) {
    const int w = shown(visible, k) ? widths[k] : 0;
    // The offset is never above 0 here, so a hidden column, having width 0, cannot become the
    // first one.
    if (offset + w > 0) break;
    offset += w;
  }
  *first = k;
  const int page = get(c, UI_left_pos_Attr);
  for (; k < columns && offset < page; ++k) offset += shown(visible, k) ? widths[k] : 0;
  *last = k - 1;
}

// position is either a plain cell index, row * columns + column, or a header index marked with
// kRowBit or kColumnBit. The rectangle is not clipped: an element scrolled out of view gets
// coordinates outside its pane. With relative set, they count from the pane's corner. The return
// value is always 0.
int table_element_rect(DBHandle c, int position, bool relative, Rect* out) {
  Rect parts[kAreaCount];
  table_area_rects(c, Rect{0, 0, get(c, UI_width_Attr), get(c, UI_height_Attr)}, parts);
  *out = parts[kMainPane];
  const Ints widths(c, kFineColumnWidths);
  // Without column widths or with a negative position the answer is the whole main pane, already
  // stored in *out.
  if (widths.n == 0 || position < 0) {
    if (relative) out->x = out->y = 0;
    return 0;
  }
  const Ints rows_shown(c, UI_row_visibilities_Attr);
  const Ints columns_shown(c, UI_column_visibilities_Attr);
  const int height = get(c, UI_list_item_height_Attr);
  const int locked_rows = table_locked_rows(c), locked_columns = table_locked_columns(c);
  const int scroll = get(c, UI_vert_scroll_Attr);
  const int columns = column_count(c);
  // The row's y inside a pane starting at row from (scrolled or not).
  const auto row_y = [&](const Rect& pane, int row, bool scrolled) {
    // Each pane counts rows from its own first row, and only scrolled panes subtract the scroll.
    // With one locked row, scroll 2, height 20 and nothing hidden, row 5 has k = 4 and lies (4 -
    // 2) * 20 = 40 below the top of its pane.
    const int from = row < locked_rows ? 0 : locked_rows;
    int k = 0;
    for (int r = from; r < row; ++r)
      if (shown(rows_shown, r)) ++k;
    return pane.y + (k - (scrolled ? scroll : 0)) * height;
  };
  const auto column_x = [&](const Rect& pane, int column, bool scrolled) {
    const int from = column < locked_columns ? 0 : locked_columns;
    // Scroll is subtracted as it stands, being in pixels already, while row_y has to multiply it
    // by the row height.
    int x = pane.x - (scrolled ? get(c, UI_horz_scroll_Attr) : 0);
    for (int k = from; k < column && k < widths.n; ++k)
      if (shown(columns_shown, k)) x += widths[k];
    return x;
  };
  const int index = position & kIndexMask;
  Rect r;
  switch (position & ~kIndexMask) {
    case kRowBit: {
      const bool locked = index < locked_rows;
      const Rect& pane = locked ? parts[kLockedRowHeaders] : parts[kRowHeaderStrip];
      r = Rect{pane.x, row_y(pane, index, !locked), pane.w, height};
      if (relative) r.x -= pane.x, r.y -= pane.y;
      break;
    }
    case kColumnBit: {
      const bool locked = index < locked_columns;
      const Rect& pane = locked ? parts[kLockedColumnHeaders] : parts[kColumnHeaderStrip];
      r = Rect{column_x(pane, index, !locked), pane.y, index < widths.n ? widths[index] : 0, pane.h};
      if (relative) r.x -= pane.x, r.y -= pane.y;
      break;
    }
    default: {
      if (columns <= 0) return 0;
      const int row = index / columns, column = index % columns;
      const bool locked_row = row < locked_rows, locked_column = column < locked_columns;
      // The row and the column are locked independently, so a cell belongs to one of four panes.
      // That pane supplies the origin for both axes, and the same two lock tests decide whether
      // scroll applies.
      const Rect& across =
          locked_column ? (locked_row ? parts[kCornerPane] : parts[kLockedColumnsPane])
                        : (locked_row ? parts[kLockedRowsPane] : parts[kMainPane]);
      r = Rect{column_x(across, column, !locked_column), row_y(across, row, !locked_row),
               column < widths.n ? widths[column] : 0, height};
      if (relative) r.x -= across.x, r.y -= across.y;
      break;
    }
  }
  *out = r;
  return 0;
}

// Finds the row at y, measured from the top of the locked rows. A strict call gives -1 outside the
// pane that was hit, while a lenient one clamps to at most one row beyond it, so a pointer dragged
// outside still gets a row.
int table_hit_row(DBHandle c, int y, bool strict) {
  const int rows = row_count(c);
  const int height = get(c, UI_list_item_height_Attr);
  if (rows == 0 || height <= 0) return -1;
  const int locked = table_locked_rows(c);
  int s = 0, b = 0, m = locked;
  const int locked_height = get(c, kLockedRowHeight);
  // Inside the locked strip the scroll and base stay 0 and the locked count is the limit. Below
  // it, the range starts after the locked rows and moves with the scroll.
  if (!(locked_height > 0 && y < locked_height)) {
    s = get(c, UI_vert_scroll_Attr);
    b = locked;
    m = get(c, UI_visible_rows_Attr);
  }
  // f is a place among the shown rows, not a row index. With height 20, one locked row, scroll 3
  // and y = 50 it is (60 + 50) / 20 = 5.
  int f = (s * height + y) / height;
  if (strict) {
    if (f < s + b || f > std::min(rows - 1, s + b + m - 1)) return -1;
  } else {
    f = bound(f, std::max(0, s + b - 1), std::min(rows - 1, s + b + m));
  }
  // Turns the place into a row index: from -1, f + 1 steps land on the shown row number f, counted
  // from 0, passing over hidden rows.
  return table_step_visible_rows(c, -1, f + 1);
}

// Finds the column at x, measured from the left edge of the locked columns. *left is written only
// when the walk over the widths meets a column, so callers must not read it after a hit in the
// margins or a miss.
int table_hit_column(DBHandle c, int x, int* left, bool strict) {
  const Ints widths(c, kFineColumnWidths);
  const Ints visible(c, UI_column_visibilities_Attr);
  const int columns = std::min(column_count(c), widths.n);
  if (columns == 0) return -1;
  const int w = std::max(get(c, kLockedColumnWidth), 0);
  int first = 0, last = 0, page = 0, scroll = 0;
  if (w > 0 && x < w) {
    last = table_locked_columns(c);
  } else {
    table_visible_columns(c, &first, &last);
    page = get(c, UI_left_pos_Attr);
    scroll = get(c, UI_horz_scroll_Attr);
  }
  const int cw = std::max(table_char_width(c), 1);
  int answer = last + 1;
  // Outside the columns, the first character width still gives the border column, and only beyond
  // that does the answer move on to the neighbour.
  if (x < -cw) {
    answer = first - 1;
  } else if (x < 0) {
    answer = first;
  } else if (x >= w + cw + page) {
    answer = last + 1;
  } else if (x >= w + page) {
    answer = last;
  } else {
    // The content offset walked from column 0: the locked columns, then
    // the scrolled ones up to the last on show.
    const int offset = x + scroll;
    int edge = 0;
    for (int k = 0; k <= last && k < columns; ++k) {
      const int width = shown(visible, k) ? widths[k] : 0;
      // The test on k keeps a column lying wholly to the left of the view from being chosen,
      // though its width must still be added to edge. With widths 50, 60, 70, no locks, scroll 70
      // and x = 10, offset is 80, so column 1 is hit and *left is 50 - 70 = -20.
      if (k >= first && offset < edge + width) {
        answer = k;
        if (left != nullptr) *left = edge - scroll;
        break;
      }
      edge += width;
    }
  }
  if (strict) return answer < first || answer > last || x < 0 ? -1 : answer;
  // A lenient answer may lie left of first when a shown column exists there, but it is never right
  // of last.
  int before = first;
  for (int k = first - 1; k >= 0; --k) {
    if (shown(visible, k)) {
      before = k;
      break;
    }
  }
  return bound(answer, std::max(0, before), std::min(last, columns - 1));
}

// Either coordinate missing makes the cell -1, yet *row and *column still receive their separate
// results, so a caller can learn which of them was found.
int table_hit_cell(DBHandle c, int x, int y, bool strict, int* row, int* column) {
  const int r = table_hit_row(c, y, strict);
  const int k = table_hit_column(c, x, nullptr, strict);
  if (row != nullptr) *row = r;
  if (column != nullptr) *column = k;
  return r >= 0 && k >= 0 ? r * column_count(c) + k : -1;
}

// Returns the shown column whose right edge is nearest to x, or -1 if no column is shown. Unless
// bit 2 of flags is set, x is first moved by the locked width and the scroll into the coordinates
// of the full row of columns.
int table_column_edge(DBHandle c, int flags, int x, int* resizable) {
  const Ints widths(c, kFineColumnWidths);
  const Ints visible(c, UI_column_visibilities_Attr);
  const Ints resizables(c, UI_column_resizables_Attr);
  if ((flags & 2) == 0) x += get(c, kLockedColumnWidth) + get(c, UI_horz_scroll_Attr);
  int offset = x - get(c, kInnerShadow);
  int best = -1, distance = 0, edge = 0;
  const int columns = std::min(column_count(c), widths.n);
  for (int k = 0; k < columns; ++k) {
    if (!shown(visible, k)) continue;
    edge += widths[k];
    const int d = std::abs(offset - edge);
    // On a tie the later column wins, which lets a column of width 0 be picked although its edge
    // coincides with the one before. With widths 50 and 60, offset 75 gives column 0 (25 against
    // 35) and offset 80 gives column 1 (30 each).
    if (best < 0 || d <= distance) {
      best = k;
      distance = d;
    }
    if (offset - edge > distance) continue;
    // Edges never move left as k grows, so once one is farther right than the best distance no
    // later one can be nearer.
    if (edge - offset > distance) break;
  }
  // A column with no entry in the resizable list counts as resizable. The point must also be close
  // to the edge, within a scaled tolerance.
  if (resizable != nullptr)
    *resizable = best >= 0 && (best >= resizables.n || resizables[best] != 0) &&
                         distance < _ui_scale_table(5)
                     ? 1
                     : 0;
  return best;
}

int table_row_boundary(DBHandle c, int flags, int y, int* out) {
  if (out != nullptr) *out = 0;
  if ((flags & 1) == 0) y += get(c, kLockedRowHeight);
  const int r = y - get(c, kInnerShadow);
  const int h = std::max(get(c, UI_list_item_height_Attr), 1);
  int d = r / h + get(c, UI_vert_scroll_Attr);
  // Rounds to the nearest boundary: a point in the upper half of a row belongs to the row above.
  // With h = 20 and no scroll, r = 45 gives row 1, which ends at 40, while r = 55 stays with row
  // 2, which ends at 60.
  if (d > 0 && r % h < h - r % h) --d;
  return table_step_visible_rows(c, 0, d);
}

// Gives the x of the column's right edge in the widget, past the row headers, decoration and
// shadow. An index out of range gives 0. Locked columns ignore the scroll, and hidden ones add no
// width.
int table_column_right(DBHandle c, int column) {
  const Ints widths(c, kFineColumnWidths);
  const Ints visible(c, UI_column_visibilities_Attr);
  if (column < 0 || column >= std::min(column_count(c), widths.n)) return 0;
  int x = get(c, kRowHeaderWidth) + get(c, UI_left_decor_dim_Attr) + get(c, kInnerShadow);
  const int locked = get(c, UI_locked_columns_Attr);
  if (!(locked != 0 && locked < column_count(c) && column < locked)) x -= get(c, UI_horz_scroll_Attr);
  for (int k = 0; k <= column; ++k)
    if (shown(visible, k)) x += widths[k];
  return x;
}

int table_row_top(DBHandle c, int row) {
  if (row < 0 || row >= row_count(c)) return 0;
  int k = table_visible_row_count(c, row);
  if (k >= table_locked_rows(c)) k -= get(c, UI_vert_scroll_Attr);
  return k * get(c, UI_list_item_height_Attr) + get(c, UI_top_decor_dim_Attr) + get(c, kInnerShadow);
}

// The result adds 1 for a locked row and 2 for a locked column, so 3 is the corner and 0 a cell
// that scrolls both ways. table_child_lock_area answers with the same codes.
int table_cell_lock_flags(DBHandle c, int cell) {
  const int columns = column_count(c);
  const int row = columns > 0 ? cell / columns : 0;
  const int column = columns > 0 ? cell % columns : cell;
  return (row < table_locked_rows(c) ? 1 : 0) | (column < table_locked_columns(c) ? 2 : 0);
}

// Only locked cells are searched, so 0 means either that the child sits in the scrolled area or
// that no cell holds it.
int table_child_lock_area(DBHandle c, DBHandle child) {
  int rows = 0;
  Cell** store = rows_of(c, &rows);
  const int columns = column_count(c);
  const int locked_rows = table_locked_rows(c), locked_columns = table_locked_columns(c);
  // This pass covers the locked columns over all rows, corner included. The second pass can then
  // start right of them and answer 1 without testing for the corner.
  for (int k = locked_columns - 1; k >= 0; --k)
    for (int r = rows - 1; r >= 0; --r)
      if (store[r][k].component == child) return r < locked_rows ? 3 : 2;
  for (int r = locked_rows - 1; r >= 0; --r)
    for (int k = columns - 1; k >= locked_columns; --k)
      if (store[r][k].component == child) return 1;
  return 0;
}

// Each output pointer may be null. The four margins are 0 for an undecorated table, but the menu
// button's width is reported either way.
void table_decoration_sizes(DBHandle c, int* x, int* left, int* top, int* right, int* bottom,
                            int* menu) {
  int m[4] = {};
  if (get(c, UI_decorated_Attr) != 0) _ui_style_get_margins(get(c, UI_style_id_Attr), kFramePart, m);
  int size[2] = {};
  _ui_style_get_part_size(get(c, UI_style_id_Attr), kMenuButtonPart, size);
  if (x != nullptr) *x = 0;
  if (left != nullptr) *left = m[0];
  if (top != nullptr) *top = m[1];
  if (right != nullptr) *right = m[2];
  if (bottom != nullptr) *bottom = m[3];
  if (menu != nullptr) *menu = std::max(size[0], 0);
}

// Returns how many rows are on show, locked ones first. When names is given, the array and each
// string in it are fresh allocations that the caller must release; with no rows on show, *names
// stays null. Passing null just counts.
int table_visible_row_names(DBHandle c, char*** names) {
  if (names != nullptr) *names = nullptr;
  if (!managed(c) || _ui_attr_count(c, UI_row_visibilities_Attr) <= 0) return 0;
  const Ints visible(c, UI_row_visibilities_Attr);
  const Strings all(c, UI_row_names_Attr);
  std::vector<int> on_show;
  for (int r = 0; r < table_locked_rows(c); ++r)
    if (shown(visible, r)) on_show.push_back(r);
  int first = 0, last = -1;
  table_visible_rows(c, &first, &last);
  // The range from table_visible_rows can contain hidden rows, hence the second visibility test.
  // Scrolled rows beyond the end of the name list are left out of the count as well.
  for (int r = first; r <= last && r < all.n; ++r)
    if (shown(visible, r)) on_show.push_back(r);
  if (names != nullptr && !on_show.empty()) {
    *names = static_cast<char**>(getmem(on_show.size() * sizeof(char*)));
    for (size_t i = 0; i < on_show.size(); ++i) (*names)[i] = str_dup(all[on_show[i]]);
  }
  return static_cast<int>(on_show.size());
}

// `word` carries a scroll code in bits 16-23 and the key state in its top byte.
int table_scroll_horizontal(DBHandle c, int word, int amount, int position, bool now) {
  // Raising the limit to at least 0 keeps the range valid for the clamp below when there is
  // nothing to scroll.
  const int current = get(c, UI_horz_scroll_Attr), right = std::max(get(c, UI_right_pos_Attr), 0);
  const bool ctrl = (word & kCtrl) != 0;
  const int line = table_char_width(c);
  const int code = (word >> 16) & 0xFF;
  int to = current;
  switch (code) {
    case 0: to = position; break;
    case 4:
    // A line step moves by amount character widths, and with Ctrl it jumps to the end of the
    // range: from 30 with amount 1 and a width of 8, code 4 gives 22, or 0 with Ctrl.
    case 6: to = ctrl ? 0 : current - amount * line; break;
    case 5:
    case 7: to = ctrl ? right : current + amount * line; break;
    // Page steps use UI_left_pos_Attr, the same page width in pixels that table_visible_columns
    // fills.
    case 10: to = current - get(c, UI_left_pos_Attr); break;
    case 11: to = current + get(c, UI_left_pos_Attr); break;
    case 12: to = 0; break;
    case 14: to = right; break;
    default: break;
  }
  to = std::clamp(to, 0, right);
  // Unknown codes and moves against either end stop here, with no attribute written and no update.
  if (to == current) return 0;
  put(c, UI_horz_scroll_Attr, to);
  // The stored x offset must change together with the scroll attribute, since it is derived from
  // it.
  put(c, kXOffset, get(c, kInnerShadow) - to);
  if (now) {
    table_update(c, 11);
    return 0;
  }
  // The return value is 1 only on this path, where the scroll has changed and now was not set.
  table_update(c, 10);
  return 1;
}

}  // namespace tbl
