// What the Table's model asks of its view: redraw requests, rows and
// columns scrolled into view, the rows per page, and cell components put
// away when their cell goes. Drawing and windows belong to the platform
// part; a table that is not realized draws nothing.
#include <algorithm>

#include "table_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"

namespace tbl {

namespace {

// Key ids of a key state word (bits 16-23).
constexpr int kLeft = 4, kRight = 5, kUp = 6, kDown = 7, kPageUp = 10, kPageDown = 11,
              kHome = 12, kEnd = 14;

}  // namespace

// The first count rounds up and so includes a row cut off at the bottom; the second counts whole
// rows only. A space of 105 with rows of 20 gives 6 and 5. Without a row height both keep their
// old values.
int table_page_rows(DBHandle c) {
  const int height = get(c, UI_list_item_height_Attr);
  const int top = get(c, UI_top_pos_Attr);
  if (height <= 0) return 0;
  put(c, UI_visible_rows_Attr, (top + height - 1) / height);
  put(c, UI_visible_lines_Attr, top / height);
  return 0;
}

// Key id 0 goes straight to target, and the others move from the present position. The result is 1
// only if the rows moved and drawing the cells was left to the caller; 0 means no move, or a move
// already drawn.
int table_scroll_rows(DBHandle c, int key_state, int step, int target, bool redraw) {
  const int v = get(c, UI_vert_scroll_Attr), bottom = std::max(get(c, UI_bottom_pos_Attr), 0);
  const int page = get(c, UI_visible_lines_Attr);
  // One step goes no further than a page, so a large wheel amount does not jump over rows unseen.
  step = std::min(step, std::max(page, 1));
  int to = v;
  switch ((key_state >> 16) & 0xFF) {
    case 0: to = target; break;
    case kLeft:
    case kUp: to = v - step; break;
    case kRight:
    case kDown: to = v + step; break;
    case kPageUp: to = v - page; break;
    case kPageDown: to = v + page; break;
    case kHome: to = 0; break;
    case kEnd: to = bottom; break;
    default: break;
  }
  to = std::clamp(to, 0, bottom);
  if (to == v) return 0;
  put(c, UI_vert_scroll_Attr, to);
  // The offset has to follow each change of position, as cell components are placed by it: an
  // inner shadow of 2, rows of 20 and position 3 give -58.
  put(c, kYOffset, get(c, kInnerShadow) - get(c, UI_list_item_height_Attr) * to);
  if (redraw) {
    table_update(c, kUpdateRowHeaders | 4 | kUpdateCells);
    return 0;
  }
  table_update(c, kUpdateRowHeaders | 4);
  return 1;
}

// Locked rows are in view at all times and so need no scrolling; they return 0 like a row outside
// the table.
int table_show_row(DBHandle c, int row, bool full_rows, bool redraw) {
  if (row < table_locked_rows(c) || row < 0 || row >= row_count(c)) return 0;
  // Scroll positions count shown rows after the locked ones, so the row index is first turned into
  // such a position.
  const int y = table_visible_row_count(c, row) - table_locked_rows(c);
  const int v = get(c, UI_vert_scroll_Attr);
  // With full_rows a row cut off at the bottom counts as out of view; without it, a part in sight
  // is enough.
  const int page = full_rows ? get(c, UI_visible_lines_Attr) : get(c, UI_visible_rows_Attr);
  int moved = 0;
  // The move is the smallest that will do: upwards the row becomes the first, downwards the last.
  // At position 10 with a page of 5, row position 17 scrolls to 13, which shows 13 to 17.
  if (y < v)
    moved = table_scroll_rows(c, 0, 0, y, false);
  else if (y >= v + page)
    moved = table_scroll_rows(c, 0, 0, y - page + 1, false);
  if (moved != 0 && redraw) {
    table_update(c, kUpdateCells);
    return 0;
  }
  return moved;
}

int table_show_column(DBHandle c, int column, bool whole, bool redraw) {
  const int locked = table_locked_columns(c);
  const Ints widths(c, kFineColumnWidths);
  const Ints visible(c, UI_column_visibilities_Attr);
  if (column < locked || column < 0 || column >= widths.n) return 0;
  // The column's left edge is measured from the first unlocked column, and columns beyond the
  // visibility list count as shown.
  int x = 0;
  for (int k = locked; k < column; ++k)
    if (k >= visible.n || visible[k] != 0) x += widths[k];
  const int w = widths[column], h = get(c, UI_horz_scroll_Attr), view = get(c, UI_left_pos_Attr);
  int moved = 0;
  if (x < h) {
    moved = table_scroll_horizontal(c, 0, 0, x, false);
  } else if (x + (whole ? w + 1 : 0) >= h + view) {
    // The column's right edge is brought to the edge of the view: at 180 with a width of 60 and a
    // view of 200 it scrolls to 40. A column as wide as the view or wider is shown from its left
    // edge instead.
    moved = table_scroll_horizontal(c, 0, 0, w < view ? x + w - view : x, false);
  }
  if (moved != 0 && redraw) {
    table_update(c, kUpdateCells);
    return 0;
  }
  return moved;
}

// A cell scrolled out of sight asks for nothing, while locked rows and columns are not held to the
// scrolled range. What is asked for is a redraw of the cells as a whole, not of this one.
void table_redraw_cell(DBHandle c, int row, int column) {
  if (!realized(c)) return;
  int first = 0, last = -1;
  table_visible_rows(c, &first, &last);
  if (row >= table_locked_rows(c) && (row < first || row > last)) return;
  table_visible_columns(c, &first, &last);
  if (column >= table_locked_columns(c) && (column < first || column > last)) return;
  table_update(c, kUpdateCells);
}

void table_hide_cell_component(DBHandle child, bool force) {
  if (child == DB_HANDLE_ERROR || db_key_is_valid(child) == 0) return;
  const DBHandle parent = _ui_krn_get_parent(child);
  // Under a parent with more than 256 subkeys a component is unrealized when hidden, and is not
  // just moved away.
  if (realized(child) && parent != DB_HANDLE_ERROR && db_num_subkeys(parent) > 256)
    _ui_krn_unrealize(child);
  if (!realized(child)) {
    // For a component that is not realized the position is only noted. layout_cell_child knows
    // kUnplaced and gives such a component a full resize when its cell comes back.
    put(child, UI_x_Attr, kUnplaced);
    put(child, UI_y_Attr, kUnplaced);
    return;
  }
  if (force)
    _ui_krn_resize(child, kUnplaced, kUnplaced, get(child, UI_width_Attr),
                   get(child, UI_height_Attr));
  else
    _ui_krn_reposition(child, kUnplaced, kUnplaced);
}

}  // namespace tbl
