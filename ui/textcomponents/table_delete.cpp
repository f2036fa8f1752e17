// Rows and columns deleted with everything that hangs on them (cells and
// their texts and children, the parallel arrays, the selections); a click
// on a column header under the column policy; focus moves; a column's edge
// dragged; a cell child that changed its size.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "table_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/services.h"

namespace tbl {

namespace {


// Removes the sorted, distinct indices from an array attribute, in runs
// from the last to the first.
void remove_runs(DBHandle c, int attribute, const std::vector<int>& gone) {
  const int have = _ui_attr_count(c, attribute);
  if (have <= 0) return;
  // Going backwards keeps the smaller indices valid while the array shrinks. With 1, 2 and 5 to
  // remove from an array of 5 entries, the run at 5 lies past the end and is skipped, then two
  // entries are removed at 1.
  for (size_t end = gone.size(); end > 0;) {
    size_t start = end - 1;
    while (start > 0 && gone[start - 1] + 1 == gone[start]) --start;
    const int first = gone[start];
    const int length = static_cast<int>(end - start);
    // A parallel array may be shorter than the list of names, so a run is cut off at the array's
    // end.
    if (first < have) _ui_attr_remove_array(c, attribute, std::min(length, have - first), first);
    end = start;
  }
}

// The entries to delete as a sorted list without duplicates; false after
// naming every bad one.
bool entries_to_delete(DBHandle c, bool rows, int n, const int* indices, const char* const* names,
                       std::vector<int>* out) {
  const int count = rows ? row_count(c) : column_count(c);
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    int index = -1;
    // Indices win when both lists are given; names are looked up only when indices is null.
    if (indices != nullptr) {
      index = indices[i];
      if (index < 0 || index >= count) {
        _ui_msg_error(UI_MSG_APPLICATION,
                      rows ? "Table: %s does not contain row index %d"
                           : "Table: %s does not contain column index %d",
                      path(c), index);
        ok = false;
        // The loop goes on after a bad entry so that the remaining ones are checked too. The
        // caller gives up on false, so one bad entry means that nothing is deleted.
        continue;
      }
    } else {
      index = rows ? table_row_index(c, names[i], 1) : table_column_index(c, names[i], 1);
      if (index < 0) {
        ok = false;
        continue;
      }
    }
    out->push_back(index);
  }
  // remove_runs relies on this order, and delete_lines compares the size of the list with the line
  // count, which a duplicate would upset.
  std::sort(out->begin(), out->end());
  out->erase(std::unique(out->begin(), out->end()), out->end());
  return ok;
}

// The selected names that survive: each name (pair) is kept unless the
// row or column it resolves to is deleted.
std::vector<std::string> surviving_names(DBHandle c, int attribute, int names_attribute,
                                         const std::vector<bool>& gone) {
  const Strings selected(c, attribute);
  std::vector<std::string> out;
  for (int i = 0; i < selected.n; ++i) {
    const int index = table_name_index(c, names_attribute, selected[i]);
    // A name that resolves to nothing has a negative index and is kept; only names of deleted
    // lines, and null entries, drop out.
    if (index >= 0 && gone[static_cast<size_t>(index)]) continue;
    if (selected[i] != nullptr) out.emplace_back(selected[i]);
  }
  return out;
}

std::vector<std::string> surviving_pairs(DBHandle c, bool rows, const std::vector<bool>& gone) {
  const Strings pairs(c, UI_selected_names_Attr);
  std::vector<std::string> out;
  // The list alternates row name and column name. The line that is being deleted decides which
  // half is looked up, and an odd entry at the end is ignored.
  for (int i = 0; i + 1 < pairs.n; i += 2) {
    const int index = table_name_index(c, rows ? UI_row_names_Attr : UI_column_names_Attr,
                                       pairs[rows ? i : i + 1]);
    if (index >= 0 && gone[static_cast<size_t>(index)]) continue;
    out.emplace_back(pairs[i] != nullptr ? pairs[i] : "");
    out.emplace_back(pairs[i + 1] != nullptr ? pairs[i + 1] : "");
  }
  return out;
}

void put_strings(DBHandle c, int attribute, const std::vector<std::string>& texts) {
  std::vector<const char*> words;
  // The pointers borrow from the strings in texts, which therefore have to stay unchanged until
  // the attribute call returns.
  for (const std::string& t : texts) words.push_back(t.c_str());
  _ui_attr_modify(c, attribute, words.empty() ? nullptr : words.data(),
                  static_cast<int>(words.size()));
}

// A deleted column's child goes out of sight.
void put_away(DBHandle c, DBHandle child) {
  if (child == DB_HANDLE_ERROR || db_key_is_valid(child) == 0) return;
  if (db_num_subkeys(c) > 256 && realized(child)) _ui_krn_unrealize(child);
  // The state is asked for a second time because the line above may just have unrealized the
  // child. A realized child is moved by the kernel, another one only has its position attributes
  // set.
  if (realized(child)) {
    _ui_krn_reposition(child, kUnplaced, kUnplaced);
  } else {
    put(child, UI_x_Attr, kUnplaced);
    put(child, UI_y_Attr, kUnplaced);
  }
}

int delete_lines(DBHandle c, bool rows, int n, const int* indices, const char* const* names) {
  std::vector<int> gone;
  // Validation comes before the first change, so a return of -1 leaves the table as it was. An
  // empty list is a success.
  if (!entries_to_delete(c, rows, n, indices, names, &gone)) return -1;
  if (gone.empty()) return 0;
  if (!managed(c)) {
    table_sel_names_to_cells(c);
    if (rows)
      table_sel_names_to_rows(c);
    else
      table_sel_names_to_columns(c);
  }
  const int names_attribute = rows ? UI_row_names_Attr : UI_column_names_Attr;
  const int count = rows ? row_count(c) : column_count(c);
  // The same deletions as one flag per line, so that the filters below can test an index directly.
  std::vector<bool> is_gone(static_cast<size_t>(count), false);
  for (int index : gone) is_gone[static_cast<size_t>(index)] = true;
  const int line_names = rows ? UI_selected_row_names_Attr : UI_selected_column_names_Attr;
  // The surviving selections are worked out while the name arrays are still whole. After the cut,
  // a deleted name would no longer resolve and would pass for a survivor. They are held as strings
  // because indices shift with the deletion.
  const std::vector<std::string> kept_lines =
      surviving_names(c, line_names, names_attribute, is_gone);
  const std::vector<std::string> kept_pairs = surviving_pairs(c, rows, is_gone);

  int stored_rows = 0;
  Cell** store = rows_of(c, &stored_rows);
  const int columns = column_count(c);
  // Duplicates are gone from the list, so equal sizes mean that every row or column goes.
  const bool every = static_cast<int>(gone.size()) == count;
  bool cleared = false;
  if (every) {
    // Without rows or without columns no cell is left, so the whole store goes in both cases.
    table_free_cells(c, true);
    cleared = true;
    put(c, rows ? kRowHeaders : kColumnHeaders, 0);
    put(c, rows ? kRowHeaderWidth : kColumnHeaderHeight, 0);
  } else if (rows) {
    for (int r : gone) {
      // The store may have fewer rows than there are names, and a row may have no block.
      if (r >= stored_rows || store[r] == nullptr) continue;
      for (int k = 0; k < columns; ++k) {
        Cell& cell = store[r][k];
        if (cell.component != DB_HANDLE_ERROR && db_key_is_valid(cell.component) != 0 &&
            managed(cell.component))
          table_hide_cell_component(cell.component, false);
        free_cell_texts(&cell);
      }
      freemem(store[r]);
      // The emptied slot itself is taken out further down, when remove_runs cuts kCells along with
      // the other row arrays.
      store[r] = nullptr;
    }
  } else {
    // At least 1, since deleting all columns took the first branch; the relocation is never asked
    // for zero bytes.
    const int left = columns - static_cast<int>(gone.size());
    for (int r = 0; r < stored_rows; ++r) {
      Cell* block = store[r];
      int to = 0;
      for (int k = 0; k < columns; ++k) {
        if (is_gone[static_cast<size_t>(k)]) {
          put_away(c, block[k].component);
          free_cell_texts(&block[k]);
        } else {
          // Kept cells slide left within the block, and their text pointers move with them. With 4
          // columns and column 1 deleted, cells 0, 2 and 3 end up in slots 0, 1 and 2, and the
          // stale copy in slot 3 is cut off below.
          block[to++] = block[k];
        }
      }
      // The block may have moved, so its new address goes back into the row slot.
      store[r] = static_cast<Cell*>(relocmem(block, sizeof(Cell) * static_cast<size_t>(left)));
    }
  }

  std::vector<int> arrays;
  if (rows) {
    arrays = {UI_row_names_Attr, UI_row_labels_Attr, UI_row_visibilities_Attr,
              UI_row_foreground_colors_Attr, UI_row_background_colors_Attr};
    // kCells has one entry per row, so it is cut only for rows, and only if table_free_cells has
    // not already dropped it. For columns the blocks themselves were shortened above.
    if (!cleared) arrays.push_back(kCells);
  } else {
    arrays = {UI_column_names_Attr,     UI_column_labels_Attr,    kColumnHelpText,
              UI_column_visibilities_Attr, UI_column_foreground_colors_Attr,
              UI_column_background_colors_Attr, UI_column_widths_Attr,
              UI_column_resizings_Attr, UI_column_resizables_Attr, kColumnSortArrows,
              kColumnPopupMenus,        kColumnChildMenus,        kFineColumnWidths};
    if (managed(c) || _ui_attr_count(c, kInitColumnWidths) > 0) arrays.push_back(kInitColumnWidths);
  }
  for (int attribute : arrays) remove_runs(c, attribute, gone);
  names_changed(c, names_attribute);

  // Anchors and focus are stored as numbers that the deletion shifts. A cell position even changes
  // its meaning with the column count: 9 is row 2, column 1 with 4 columns, but row 3, column 0
  // with 3.
  put(c, UI_sel_anchor_pos_Attr, 0);
  put(c, UI_focus_item_Attr, 0);
  put(c, rows ? UI_sel_anchor_row_Attr : UI_sel_anchor_column_Attr, 0);
  put(c, rows ? kFocusRow : kFocusColumn, 0);
  put(c, UI_last_entered_item_id_Attr, -1);
  _ui_attr_modify_int(c, UI_help_text_Attr, u"");

  // The names are written first and the index lists derived from them, because only the names
  // still mean the same lines after the cut.
  put_strings(c, line_names, kept_lines);
  if (rows)
    table_sel_names_to_rows(c);
  else
    table_sel_names_to_columns(c);
  put_strings(c, UI_selected_names_Attr, kept_pairs);
  const bool mixed = rows && get(c, UI_mixed_value_Attr) != 0;
  // Browse selection gets a cell again when none of the selected ones survived. It is chosen by
  // position, so here the names are derived from the cells, the reverse of the other branch.
  if (kept_pairs.empty() && !mixed && row_count(c) > 0 && column_count(c) > 0 &&
      get(c, UI_selection_policy_Attr) == kBrowseSelect) {
    put_ints(c, UI_selected_items_Attr, {table_first_sensitive_cell(c, nullptr, nullptr)});
    table_sel_cells_to_names(c);
  } else {
    table_sel_names_to_cells(c);
  }
  // The remembered starting selections hold old indices and are dropped.
  _ui_attr_modify(c, kInitSelectedItems, nullptr, 0);
  _ui_attr_modify(c, rows ? kInitSelectedRows : kInitSelectedColumns, nullptr, 0);
  if (!rows && _ui_attr_count(c, kInitColumnWidths) > 0) table_column_widths(c, false);
  if (managed(c)) {
    // The extents shrink with the rows or columns that went, or the scroll
    // ranges would still reach past the end.
    table_scroll_extents(c, false);
    table_stretch_columns(c);
    table_layout(c);
    table_update(c, kUpdateLayout);
  }
  return 0;
}

}  // namespace

int DeleteRows(DBHandle c, int n, const int* indices, const char* const* names) {
  return delete_lines(c, true, n, indices, names);
}

int DeleteColumns(DBHandle c, int n, const int* indices, const char* const* names) {
  return delete_lines(c, false, n, indices, names);
}

// ---- Column clicks and focus --------------------------------------------------------------------

int table_select_column(DBHandle c, int column, int key_state, bool redraw) {
  bool changed = false;
  if (get(c, kFocusColumn) != column) {
    put(c, kFocusColumn, column);
    changed = true;
  }
  if (table_show_column(c, column, false, false) != 0) changed = true;
  const bool shift = (key_state & kShift) != 0, ctrl = (key_state & kCtrl) != 0;
  const bool alt = (key_state & kAlt) != 0;
  // A click without Shift sets the anchor and forgets the remembered base. Later Shift clicks then
  // all measure from this column.
  if (!shift) {
    put(c, UI_sel_anchor_column_Attr, column);
    _ui_attr_modify(c, kInitSelectedColumns, nullptr, 0);
  }
  std::vector<int> s = ints(c, UI_selected_columns_Attr);
  // Any write counts as a change, even if the list comes out the same.
  const auto write = [&](std::vector<int> now) {
    put_ints(c, UI_selected_columns_Attr, now);
    changed = true;
  };
  const auto toggle = [&] {
    std::vector<int> now = s;
    // Inserting at the lower bound keeps the list ascending, as the binary searches on it require.
    const auto at = std::lower_bound(now.begin(), now.end(), column);
    if (at != now.end() && *at == column)
      now.erase(at);
    else
      now.insert(at, column);
    write(now);
  };
  const bool only = s.size() == 1 && s.front() == column;
  if (column_count(c) == 0) {
    write({});
  } else {
    int policy = get(c, UI_column_selection_policy_Attr);
    // A modifier turns multiple selection into extended selection for this click. Alt alone has no
    // branch of its own there, so it selects just this column.
    if (policy == kMultipleSelect && (shift || ctrl || alt)) policy = kExtendedSelect;
    switch (policy) {
      // A click on the only selected column clears it here, while browse selection leaves it
      // selected.
      case kSingleSelect: write(only ? std::vector<int>{} : std::vector<int>{column}); break;
      case kBrowseSelect:
        if (!only) write({column});
        break;
      case kMultipleSelect: toggle(); break;
      case kExtendedSelect:
        if (shift) {
          // The base is the selection before the first Shift click, so each further one replaces
          // the previous range and doesn't add to it. With base 2 and 5 and anchor 2, Shift on
          // column 4 gives 2, 3, 4, 5; Shift on 3 then gives 2, 3, 5.
          std::vector<int> base = ints(c, kInitSelectedColumns);
          if (base.empty()) {
            base = s;
            put_ints(c, kInitSelectedColumns, base);
          }
          const int anchor = get(c, UI_sel_anchor_column_Attr);
          const int lo = std::min(anchor, column), hi = std::max(anchor, column);
          // The anchor's state in the base decides for the whole range: if it was not selected
          // there, the range is deselected.
          const bool select = std::binary_search(base.begin(), base.end(), anchor);
          std::vector<int> now;
          for (int k : base)
            if (k < lo || k > hi) now.push_back(k);
          if (select)
            for (int k = lo; k <= hi; ++k) now.push_back(k);
          // The range was appended behind the kept columns, some of which may lie to its right.
          std::sort(now.begin(), now.end());
          write(now);
        } else if (ctrl) {
          toggle();
        } else if (!only) {
          write({column});
        }
        break;
      default: break;
    }
  }
  // Either the redraw happens here and the result is 0, or the caller learns by a 1 that something
  // changed and still has to be drawn. The focus functions below answer in the same way.
  if (redraw && changed) {
    table_update(c, kUpdateCells | kUpdateColumnHeaders);
    return 0;
  }
  return changed ? 1 : 0;
}

int table_set_focus_column(DBHandle c, int column, bool redraw) {
  bool changed = false;
  if (get(c, kFocusColumn) != column) {
    put(c, kFocusColumn, column);
    changed = true;
  }
  // Scrolling counts as a change of its own, so a column that already has the focus can still
  // cause a redraw.
  if (table_show_column(c, column, false, false) != 0) changed = true;
  if (redraw && changed) {
    table_update(c, kUpdateCells);
    return 0;
  }
  return changed ? 1 : 0;
}

int table_set_focus_row(DBHandle c, int row, bool redraw) {
  bool changed = false;
  if (get(c, kFocusRow) != row) {
    put(c, kFocusRow, row);
    changed = true;
  }
  if (table_show_row(c, row, false, false) != 0) changed = true;
  if (redraw && changed) {
    table_update(c, kUpdateCells);
    return 0;
  }
  return changed ? 1 : 0;
}

int table_set_focus_cell(DBHandle c, int position, int scroll, bool redraw) {
  // -1 stands for no cell: neither the focus nor the scroll position is touched.
  if (position == -1) return 0;
  bool changed = false;
  if (get(c, UI_focus_item_Attr) != position) {
    put(c, UI_focus_item_Attr, position);
    changed = true;
  }
  const int columns = column_count(c);
  // This undoes the row by row numbering: with 4 columns, position 9 is row 2, column 1. Without
  // columns the division is avoided and the position serves as both.
  const int row = columns > 0 ? position / columns : position;
  const int column = columns > 0 ? position % columns : position;
  if (table_show_row(c, row, scroll != 0, false) != 0) changed = true;
  if (table_show_column(c, column, scroll != 0, false) != 0) changed = true;
  if (redraw && changed) {
    table_update(c, kUpdateCells);
    return 0;
  }
  return changed ? 1 : 0;
}

// ---- Column menus -----------------------------------------------------------------------------

namespace {

void* word_of(intptr_t v) { return reinterpret_cast<void*>(v); }

// The Close callback of a column's child menu.
void column_menu_closed_callback(void* data, void* data2) {
  // Unpacks the table and the column from the two words that word_of packed when the callback was
  // added.
  table_column_menu_closed(static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data)),
                           static_cast<int>(reinterpret_cast<intptr_t>(data2)));
}

}  // namespace

void table_column_menu_closed(DBHandle c, int column) {
  std::vector<int> menus = ints(c, kColumnChildMenus);
  if (column >= 0 && column < static_cast<int>(menus.size())) {
    const auto menu = static_cast<DBHandle>(menus[static_cast<size_t>(column)]);
    if (menu != DB_HANDLE_ERROR && db_key_is_valid(menu) != 0)
      _ui_krn_remove_action_callback(menu, UI_Close_Action, column_menu_closed_callback,
                                     word_of(static_cast<intptr_t>(c)), word_of(column));
  }
  // The open state is reset even when the column or its menu no longer exists, so the header
  // doesn't go on showing an open menu.
  put(c, kColumnMenuOpen, -1);
  put(c, kColumnMenu, 0);
  table_update(c, kUpdateColumnHeaders);
}

int table_open_column_menu(DBHandle c, int column) {
  std::vector<int> menus = ints(c, kColumnChildMenus);
  if (column < 0 || column >= static_cast<int>(menus.size())) return 0;
  const auto menu = static_cast<DBHandle>(menus[static_cast<size_t>(column)]);
  if (menu == DB_HANDLE_ERROR) return 0;
  if (db_key_is_valid(menu) == 0) {
    // A menu that went is forgotten.
    menus[static_cast<size_t>(column)] = static_cast<int>(DB_HANDLE_ERROR);
    put_ints(c, kColumnChildMenus, menus);
    return 0;
  }
  // The button at the right end of the column's header, on the screen.
  Rect header;
  table_element_rect(c, kColumnBit + column, false, &header);
  // The button is never wider than the header, so it can't reach past the header's left edge.
  const int width = std::min(get(c, kColumnMenuWidth), header.w);
  int sx = 0, sy = 0;
  _ui_get_screen_pos(c, &sx, &sy);
  // With the table at screen x 100 and a header at x 40 that is 80 wide, a button of 16 starts at
  // 204 and ends with the header at 220.
  const ui_arg_rect button{sx + header.x + header.w - width, sy + header.y, width, header.h};
  const ui_arg_point corner{button.x, button.y + button.height};
  _ui_krn_do_operation(menu, UI_menu_set_location_Op, &corner, &button);
  _ui_krn_add_action_callback(menu, UI_Close_Action, column_menu_closed_callback,
                              word_of(static_cast<intptr_t>(c)), word_of(column));
  // The column is recorded before the menu is processed. Closing resets it to -1, and recording it
  // afterwards could overwrite that reset.
  put(c, kColumnMenuOpen, column);
  // A nonzero result is handled like a close: the callback comes off again and the open state is
  // reset.
  if (_ui_krn_process_button3(c, menu) != 0) table_column_menu_closed(c, column);
  return 1;
}

// ---- Column edges and resized children -----------------------------------------------------------

int table_set_column_pixel_width(DBHandle c, int column, int width, bool redraw) {
  std::vector<int> fine = ints(c, kFineColumnWidths);
  if (column < 0 || column >= static_cast<int>(fine.size())) return 0;
  // Dragging an edge past the column's left side gives 0 and not a negative width.
  width = std::max(width, 0);
  if (fine[static_cast<size_t>(column)] == width) return 0;
  fine[static_cast<size_t>(column)] = width;
  put_ints(c, kFineColumnWidths, fine);
  std::vector<int> init = ints(c, kInitColumnWidths);
  // The list of set widths may be empty or short, so it is brought to one entry per column.
  // Setting column 1 of 3 to 80 on an empty list gives -1, 80, -1.
  init.resize(fine.size(), -1);
  init[static_cast<size_t>(column)] = width;
  put_ints(c, kInitColumnWidths, init);
  std::vector<int> weights = ints(c, UI_column_resizings_Attr);
  if (column < static_cast<int>(weights.size())) {
    weights[static_cast<size_t>(column)] = 0;
    put_ints(c, UI_column_resizings_Attr, weights);
  }
  // The widths have to be settled first, since the scroll extents and then the layout follow from
  // them.
  table_column_widths_from_pixels(c, init.data(), static_cast<int>(init.size()));
  table_scroll_extents(c, false);
  table_layout(c);
  if (redraw) {
    table_update(c, kUpdateLayout);
    return 0;
  }
  return 1;
}

int table_child_resized(DBHandle c, DBHandle child) {
  int stored = 0;
  rows_of(c, &stored);
  // The test for DB_HANDLE_ERROR matters for the search below, where that value would match a cell
  // that has no child.
  if (child == DB_HANDLE_ERROR || db_key_is_valid(child) == 0 || stored == 0 || !managed(c))
    return 0;
  int row = -1, column = -1;
  if (table_find_child_cell(c, child, &row, &column) == nullptr) return 0;
  int first = 0, last = -1, left = 0, right = -1;
  table_visible_rows(c, &first, &last);
  table_visible_columns(c, &left, &right);
  // Locked rows count as shown wherever the table is scrolled; others must lie in the visible
  // range. With 1 locked row and rows 5 to 9 visible, row 0 is shown and row 3 is not. Columns
  // work the same way, and the child is placed only if both are shown.
  const bool row_shown = row < table_locked_rows(c) || (row >= first && row <= last);
  const bool column_shown = column < table_locked_columns(c) || (column >= left && column <= right);
  if (row_shown && column_shown) {
    table_place_cell_component(c, row, column, false);
  } else {
    put(child, UI_x_Attr, 0);
    table_hide_cell_component(child, false);
  }
  return 0;
}

}  // namespace tbl
