// The Table's three selections in their two forms: names, which
// applications set and trails record, and sorted index lists, which the
// table works with; the conversions between them, one index switched on or
// off under a policy, and whole rows or columns of cells selected at once.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "table_internal.h"
#include "uikernel/attr_ids.h"

namespace tbl {

namespace {

// The first index of each name of an array (later duplicates resolve to
// the first, as a scan from the front would).
std::unordered_map<std::string_view, int> first_indices(DBHandle c, int attribute) {
  // The keys are views and not copies of the names, so the map is for use at once, before the
  // names change.
  const Strings names(c, attribute);
  std::unordered_map<std::string_view, int> out;
  out.reserve(static_cast<size_t>(names.n));
  // emplace leaves a key that is already there untouched, which is what keeps the first index: the
  // names A, B, A give A as 0 and B as 1.
  for (int i = 0; i < names.n; ++i)
    if (names[i] != nullptr) out.emplace(names[i], i);
  return out;
}

// Sorting must come first, as unique removes only equal neighbours: 5, 2, 5 becomes 2, 5. The
// searches in table_is_selected and table_sel_list_toggle depend on this order.
void put_sorted(DBHandle c, int attribute, std::vector<int> indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  put_ints(c, attribute, indices);
}

// An empty selection is written as a null pointer with a count of 0.
void put_names(DBHandle c, int attribute, const std::vector<const char*>& names) {
  _ui_attr_modify(c, attribute, names.empty() ? nullptr : names.data(),
                  static_cast<int>(names.size()));
}

// Names that match no row or column are dropped without an error. The result is 0 either way, so a
// caller can't tell from it that a name was lost.
int names_to_indices(DBHandle c, int names_attribute, int selected_attribute, int list_attribute) {
  const Strings selected(c, selected_attribute);
  std::vector<int> out;
  // The index of names is built only when something is selected; an empty selection still goes on
  // to clear the list.
  if (selected.n > 0) {
    const auto index = first_indices(c, names_attribute);
    for (int i = 0; i < selected.n; ++i) {
      if (selected[i] == nullptr) continue;
      const auto at = index.find(selected[i]);
      if (at != index.end()) out.push_back(at->second);
    }
  }
  put_sorted(c, list_attribute, std::move(out));
  return 0;
}

// The names come out in the order of the index list. Indices beyond the names, as after rows were
// removed, are skipped.
int indices_to_names(DBHandle c, int names_attribute, int list_attribute, int selected_attribute) {
  const Ints list(c, list_attribute);
  const Strings names(c, names_attribute);
  std::vector<const char*> out;
  for (int i = 0; i < list.n; ++i)
    if (list[i] >= 0 && list[i] < names.n) out.push_back(names[list[i]]);
  put_names(c, selected_attribute, out);
  return 0;
}

}  // namespace

// The four functions from here on pair up the attributes for rows and columns. Each rewrites one
// form from the other and leaves its source as it was, so the one to call depends on which form
// was changed last.
int table_sel_rows_to_names(DBHandle c) {
  return indices_to_names(c, UI_row_names_Attr, UI_selected_rows_Attr,
                          UI_selected_row_names_Attr);
}
int table_sel_columns_to_names(DBHandle c) {
  return indices_to_names(c, UI_column_names_Attr, UI_selected_columns_Attr,
                          UI_selected_column_names_Attr);
}
int table_sel_names_to_rows(DBHandle c) {
  return names_to_indices(c, UI_row_names_Attr, UI_selected_row_names_Attr,
                          UI_selected_rows_Attr);
}
int table_sel_names_to_columns(DBHandle c) {
  return names_to_indices(c, UI_column_names_Attr, UI_selected_column_names_Attr,
                          UI_selected_columns_Attr);
}

// A cell's index is its row times the number of columns plus its column, and its name is a pair in
// a flat array, row first. With 4 columns, index 9 is row 2, column 1, and adds the names of that
// row and that column.
int table_sel_cells_to_names(DBHandle c) {
  const Ints list(c, UI_selected_items_Attr);
  const Strings rows(c, UI_row_names_Attr);
  const Strings columns(c, UI_column_names_Attr);
  std::vector<const char*> out;
  // Testing the column count here keeps the divisions below from dividing by zero.
  for (int i = 0; i < list.n && columns.n > 0; ++i) {
    const int r = list[i] / columns.n, k = list[i] % columns.n;
    if (list[i] < 0 || r >= rows.n) continue;
    out.push_back(rows[r]);
    out.push_back(columns[k]);
  }
  put_names(c, UI_selected_names_Attr, out);
  return 0;
}

// Reads the flat array back in pairs. A pair counts only if both names are found, and duplicates
// are removed when the list is stored.
int table_sel_names_to_cells(DBHandle c) {
  const Strings pairs(c, UI_selected_names_Attr);
  std::vector<int> out;
  const int columns = column_count(c);
  if (pairs.n > 1 && columns > 0) {
    const auto row_index = first_indices(c, UI_row_names_Attr);
    const auto column_index = first_indices(c, UI_column_names_Attr);
    // A last name without a partner is ignored: five strings make two pairs.
    for (int i = 0; i + 1 < pairs.n; i += 2) {
      if (pairs[i] == nullptr || pairs[i + 1] == nullptr) continue;
      const auto r = row_index.find(pairs[i]);
      const auto k = column_index.find(pairs[i + 1]);
      if (r != row_index.end() && k != column_index.end())
        out.push_back(r->second * columns + k->second);
    }
  }
  put_sorted(c, UI_selected_items_Attr, std::move(out));
  return 0;
}

// The binary search relies on the list being sorted, which each writer of it must keep so.
int table_is_selected(DBHandle c, int index) {
  const Ints list(c, UI_selected_items_Attr);
  return std::binary_search(list.at, list.at + list.n, index) ? 1 : 0;
}

// Tells whether a selection reaching to this cell would take in sensitive cells only. With Shift,
// under the browse and extended policies, the whole rectangle from the anchor to the cell is
// tested; otherwise just the cell.
int table_range_selectable(DBHandle c, int cell, int key_state) {
  const int policy = get(c, UI_selection_policy_Attr);
  int other = cell;
  if ((key_state & kShift) != 0 && (policy == kBrowseSelect || policy == kExtendedSelect))
    other = get(c, UI_sel_anchor_pos_Attr);
  int rows = 0;
  rows_of(c, &rows);
  const int columns = column_count(c);
  // An empty table has to be turned away before the divisions by the column count below.
  if (rows == 0 || columns == 0 || cell < 0) return 0;
  // Without an anchor there is no range: the cell alone counts.
  if (other < 0 || (other & ~kIndexMask) != 0) other = cell;
  // A cell that can't be found counts as not sensitive, so a range reaching past the table is
  // refused.
  const auto sensitive = [&](int r, int k) {
    const Cell* x = table_cell(c, r, k);
    return x != nullptr && (x->flags & kSensitiveBit) != 0;
  };
  if (other == cell) return sensitive(cell / columns, cell % columns) ? 1 : 0;
  // The anchor may lie on any side of the cell, so rows and columns are ordered separately. With 5
  // columns, cells 13 and 6 are (2, 3) and (1, 1), which spans rows 1 to 2 and columns 1 to 3.
  const int r0 = std::min(cell / columns, other / columns);
  const int r1 = std::max(cell / columns, other / columns);
  const int k0 = std::min(cell % columns, other % columns);
  const int k1 = std::max(cell % columns, other % columns);
  for (int r = r0; r <= r1; ++r)
    for (int k = k0; k <= k1; ++k)
      if (!sensitive(r, k)) return 0;
  return 1;
}

// Returns 1 if the list changed, 0 if there was nothing to change and -1 if the policy forbids it.
// Only the index list is written here; the names are a separate step.
int table_sel_list_toggle(DBHandle c, int index, bool on, int policy_attribute,
                          int list_attribute) {
  const int policy = get(c, policy_attribute);
  std::vector<int> list = ints(c, list_attribute);
  if (policy == kMultipleSelect || policy == kExtendedSelect) {
    // One search serves both ends: it tells whether the index is there and, if not, where it must
    // go in to keep the list sorted.
    const auto at = std::lower_bound(list.begin(), list.end(), index);
    const bool present = at != list.end() && *at == index;
    if (on == present) return 0;
    if (on)
      list.insert(at, index);
    else
      list.erase(at);
    put_ints(c, list_attribute, list);
    return 1;
  }
  // Under a policy not known here nothing is changed.
  if (policy != kNoSelect && policy != kSingleSelect && policy != kBrowseSelect) return 0;
  if (on) {
    if (!list.empty() && list.front() == index) return 0;
    if (policy == kNoSelect) return -1;
    // The new index replaces the old one: with 3 selected, switching on 7 leaves 7 alone, and
    // switching off 3 afterwards returns 0.
    put_ints(c, list_attribute, {index});
    return 1;
  }
  if (list.size() != 1 || list.front() != index) return 0;
  // Browse selection does not let its one selected index be switched off; it can only pass to
  // another.
  if (policy == kBrowseSelect) return -1;
  put_ints(c, list_attribute, {});
  return 1;
}

namespace {

// Every cell of the listed rows (or columns) in or out of the cell list.
int select_cells(DBHandle c, const std::vector<int>& lines, bool by_rows, bool select) {
  const int rows = row_count(c), columns = column_count(c);
  std::vector<int> list = ints(c, UI_selected_items_Attr);
  for (int line : lines) {
    const int across = by_rows ? columns : rows;
    for (int i = 0; i < across; ++i) {
      // The index is formed as in the conversions above. With 4 columns, row 2 covers cells 8 to
      // 11, and column 2 over three rows covers 2, 6 and 10.
      const int cell = by_rows ? line * columns + i : i * columns + line;
      // Putting each cell in at its lower bound keeps the list sorted and free of duplicates, even
      // if a line is listed twice or partly selected already.
      const auto at = std::lower_bound(list.begin(), list.end(), cell);
      const bool present = at != list.end() && *at == cell;
      if (select && !present) list.insert(at, cell);
      if (!select && present) list.erase(at);
    }
  }
  put_ints(c, UI_selected_items_Attr, list);
  // The names are rewritten from the finished list, so both forms agree before anything is drawn.
  table_sel_cells_to_names(c);
  if (select && managed(c) && !lines.empty()) {
    // The largest index is the one scrolled into view, whatever the order of the lines. The
    // scrolling is told not to redraw the cells, as the update below does that once for both
    // changes.
    const int highest = *std::max_element(lines.begin(), lines.end());
    if (by_rows)
      table_show_row(c, highest, false, false);
    else
      table_show_column(c, highest, false, false);
  }
  table_update(c, kUpdateCells);
  return 0;
}

}  // namespace

int table_select_row_cells(DBHandle c, const std::vector<int>& rows, bool select) {
  return select_cells(c, rows, true, select);
}
int table_select_column_cells(DBHandle c, const std::vector<int>& columns, bool select) {
  return select_cells(c, columns, false, select);
}

}  // namespace tbl
