// The Table's structural editing: rows and columns inserted with their
// values and moved as blocks, every array beside RowNames or ColumnNames,
// the cells and the stored positions kept in step; one row read and
// changed; cell labels filled from delimited text; pixel widths turned into
// characters; the arrays brought back into step after a name list was
// replaced.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

#include "ctwcfun/wstrfun.h"
#include "rtlcore/memmgr.h"
#include "table_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/menus.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/validate.h"
#include "uiplatform/fonts.h"
#include "uiresources/mgr_devices.h"

namespace tbl {

namespace {

// The positions that name one cell, row or column by index.
constexpr int kCellPositions[] = {UI_last_entered_item_id_Attr, UI_sel_anchor_pos_Attr,
                                  UI_focus_item_Attr};
// These hold a bare row index with neither kRowBit nor kColumnBit, while the cell positions above
// may carry one of those tags. That is why keep_positions shifts these by plain addition and sends
// the others through row_inserted or column_inserted.
constexpr int kRowPositions[] = {UI_sel_anchor_row_Attr, kFocusRow};
constexpr int kColumnPositions[] = {UI_sel_anchor_column_Attr, kFocusColumn};

// The values go in as one block, so the first lands at position and the old entries from there on
// move up. An empty vector makes no call.
void insert_ints(DBHandle c, int attribute, int position, const std::vector<int>& values) {
  if (!values.empty())
    _ui_attr_insert_array(c, attribute, values.data(), static_cast<int>(values.size()), position);
}

// For arrays of pointers: names, labels and the row blocks of kCells. T is the element type
// itself, so values.data() is already the array of pointers to insert.
template <typename T>
void insert_words(DBHandle c, int attribute, int position, const std::vector<T>& values) {
  if (!values.empty())
    _ui_attr_insert_array(c, attribute, values.data(), static_cast<int>(values.size()), position);
}

// n values from a given array, else a single value (n == 1), else fallback.
std::vector<int> values_of(int n, const int* given, bool single_given, int single, int fallback) {
  // A given array wins over a single value, and a single value counts for exactly one new entry.
  // With n = 3, no array and a single visibility of 0, the three entries get the fallback 1; with
  // n = 1 the entry gets 0.
  std::vector<int> out(static_cast<size_t>(n), fallback);
  for (int i = 0; i < n; ++i) {
    if (given != nullptr)
      out[static_cast<size_t>(i)] = given[i];
    else if (single_given && n == 1)
      out[0] = single;
  }
  return out;
}

// Id 0 means no message and gives null, so callers can tell a missing text from an empty one.
const char16_t* message_label(intptr_t id) {
  return id != 0 ? _ui_msg_text(static_cast<int>(id), 0) : nullptr;
}

// What an insert read from its attribute pairs.
struct Given {
  // Without a relative placement pair, the new entries go after the reference.
  bool after = true;
  const char16_t* label = nullptr;
  bool has_label = false;
  // The pointers kept here still point into the caller's arrays and texts. They are read only
  // after the pairs have been taken, so the caller's memory must stay valid until the insert
  // returns.
  const char16_t* const* labels = nullptr;
  const char16_t* const* cell_labels = nullptr;
  int cell_label_count = 0;
  // The flags tell a value that was given from the default beside it. A width of 0 with has_width
  // unset, for example, makes the insert use the Table's default column width.
  bool has_visible = false, has_foreground = false, has_background = false;
  int visible = 1, foreground = -1, background = -1;
  const int* visibles = nullptr;
  const int* foregrounds = nullptr;
  const int* backgrounds = nullptr;
  // Columns only.
  bool has_width = false, has_resizing = false, has_resizable = false, has_arrow = false;
  int width = 0, resizing = 0, resizable = 1, arrow = 0;
  const int* widths = nullptr;
  const int* resizings = nullptr;
  const int* resizables = nullptr;
  // Filled only when one column is inserted. InsertColumns closes it with a 0 id and hands it to
  // table_column_modify once the column exists.
  std::vector<intptr_t> deferred;
};

// An array value of an insert: its count (0: not given) and elements,
// which must be one per new entry.
template <typename T>
bool take_array(DBHandle c, ui_arg_cursor* args, int n, int attribute, int master, const char* who,
                const T** out) {
  // Count and pointer are both read before any test, so the cursor stands at the next pair even
  // when the array is skipped. A count of 0 leaves *out null, which values_of and new_labels take
  // as not given.
  const int count = args->next_int();
  const auto* elements = static_cast<const T*>(args->next_ptr());
  if (count == 0) return true;
  if (count != n) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "Table %s: Number of: %s, does not match number of: %s, for Table: %s", who,
                  name_of(c, attribute), name_of(c, master), path(c));
    return false;
  }
  *out = elements;
  return true;
}

// New names: every one checked; none null or empty, none held already.
bool names_fresh(DBHandle c, int attribute, int n, const char* const* names, const char* who) {
  // The loop goes on after a bad name so that each one gets its own message; a single bad name is
  // enough to refuse the insert.
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    if (names[i] == nullptr || *names[i] == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "Table %s: %s [%d] is NULL, modifying Table: %s", who,
                    name_of(c, attribute), i, path(c));
      ok = false;
    } else if (name_taken(c, attribute, names[i])) {
      _ui_msg_error(UI_MSG_APPLICATION, "Table %s: %s already contains \"%s\", modifying Table: %s",
                    who, name_of(c, attribute), names[i], path(c));
      ok = false;
    }
  }
  return ok;
}

// Reads the pairs both inserts share; 1 taken, 0 not a shared one, -1
// refused.
int take_shared(DBHandle c, int id, ui_arg_cursor* args, int n, bool rows, Given* g) {
  const char* who = rows ? "InsertRows" : "InsertColumns";
  const int master = rows ? UI_row_names_Attr : UI_column_names_Attr;
  switch (id) {
    case UI_relative_placement_Attr: g->after = args->next_int() != 0; return 1;
    case UI_label_Attr:
      g->label = static_cast<const char16_t*>(args->next_ptr());
      // A null label counts as not given, so it does not switch the headers on.
      g->has_label = g->label != nullptr;
      return 1;
    case UI_label_msg_id_Attr: {
      const char16_t* text = message_label(args->next_int());
      // A message id without text leaves a label from an earlier pair in place instead of clearing
      // it.
      if (text != nullptr) {
        g->label = text;
        g->has_label = true;
      }
      return 1;
    }
    case UI_visible_Attr:
      g->visible = args->next_int() != 0 ? 1 : 0;
      g->has_visible = true;
      return 1;
    case UI_foreground_color_Attr:
      g->foreground = args->next_int();
      g->has_foreground = true;
      return 1;
    case UI_background_color_Attr:
      g->background = args->next_int();
      g->has_background = true;
      return 1;
    case UI_labels_Attr: {
      const int count = args->next_int();
      g->cell_labels = static_cast<const char16_t* const*>(args->next_ptr());
      // Unlike the arrays read by take_array, a wrong count is no error here. With n = 2, a count
      // of 5 is cut to 2, and a count of 1 fills the first new row or column only.
      g->cell_label_count = g->cell_labels != nullptr ? std::min(count, n) : 0;
      return 1;
    }
    default: break;
  }
  // These ids differ between rows and columns, so they are picked at run time and compared one by
  // one, where the ids above could be case labels.
  const int labels = rows ? UI_row_labels_Attr : UI_column_labels_Attr;
  const int visibles = rows ? UI_row_visibilities_Attr : UI_column_visibilities_Attr;
  const int foregrounds = rows ? UI_row_foreground_colors_Attr : UI_column_foreground_colors_Attr;
  const int backgrounds = rows ? UI_row_background_colors_Attr : UI_column_background_colors_Attr;
  if (id == labels) return take_array(c, args, n, id, master, who, &g->labels) ? 1 : -1;
  if (id == visibles) return take_array(c, args, n, id, master, who, &g->visibles) ? 1 : -1;
  if (id == foregrounds) return take_array(c, args, n, id, master, who, &g->foregrounds) ? 1 : -1;
  if (id == backgrounds) return take_array(c, args, n, id, master, who, &g->backgrounds) ? 1 : -1;
  // The value has not been read at this point. The cursor still stands on it, which lets
  // InsertColumns pass the same id on to take_column_pair.
  return 0;
}

// The (attribute, value) words for ColumnModify after a column insert.
void defer(Given* g, int id, intptr_t value) {
  g->deferred.push_back(id);
  g->deferred.push_back(value);
}

// Accepts 0 to kMaxWidth and the mark kSizedByContents. An index of -1 stands for the single width
// attribute; 0 or more names an element of the width array and is printed in the message.
bool width_ok(DBHandle c, int width, const char* attribute, int index) {
  const bool entry = index >= 0;
  if (width < 0 && width != kSizedByContents) {
    if (entry)
      _ui_msg_error(UI_MSG_APPLICATION,
                    "Table InsertColumns: %s [%d] must be >= 0, modifying Table: %s", attribute,
                    index, path(c));
    else
      _ui_msg_error(UI_MSG_APPLICATION, "Table InsertColumns: %s must be >= 0, modifying Table: %s",
                    attribute, path(c));
    return false;
  }
  if (width > kMaxWidth) {
    if (entry)
      _ui_msg_error(UI_MSG_APPLICATION,
                    "Table InsertColumns: %s [%d] must be <= %d, modifying Table: %s", attribute,
                    index, kMaxWidth, path(c));
    else
      _ui_msg_error(UI_MSG_APPLICATION,
                    "Table InsertColumns: %s must be <= %d, modifying Table: %s", attribute,
                    kMaxWidth, path(c));
    return false;
  }
  return true;
}

// Reads the column-only pairs; 0 or -1 (or the validator's result).
int take_column_pair(DBHandle c, int id, ui_arg_cursor* args, int n, Given* g) {
  // Attributes that hold a single value apply only when exactly one column is inserted. For more
  // columns the value is still read, to keep the cursor in step, and then dropped.
  const bool one = n == 1;
  const char* who = "InsertColumns";
  switch (id) {
    case UI_width_Attr: {
      const int width = args->next_int();
      if (!one) return 0;
      if (!width_ok(c, width, name_of(c, id), -1)) return -1;
      g->width = width;
      g->has_width = true;
      return 0;
    }
    case UI_column_widths_Attr: {
      if (!take_array(c, args, n, id, UI_column_names_Attr, who, &g->widths)) return -1;
      bool ok = true;
      // width_ok stands before "&& ok" so that it runs for each element and reports each bad
      // width; the other order would stop checking after the first. The null test covers an array
      // given with a count of 0.
      for (int i = 0; g->widths != nullptr && i < n; ++i)
        ok = width_ok(c, g->widths[i], name_of(c, id), i) && ok;
      return ok ? 0 : -1;
    }
    case UI_resizing_Attr:
      g->resizing = args->next_int();
      g->has_resizing = one;
      return 0;
    case UI_column_resizings_Attr:
      return take_array(c, args, n, id, UI_column_names_Attr, who, &g->resizings) ? 0 : -1;
    case UI_resizeable_Attr:
      g->resizable = args->next_int() != 0 ? 1 : 0;
      g->has_resizable = one;
      return 0;
    case UI_column_resizables_Attr:
      return take_array(c, args, n, id, UI_column_names_Attr, who, &g->resizables) ? 0 : -1;
    case UI_sort_arrow_Attr: {
      const int arrow = args->next_int();
      if (!one) return 0;
      // The validator's own result is passed back here, and InsertColumns turns any non-zero value
      // into -1.
      if (const int refused = _ui_krn_validate_int_attr(id, arrow); refused != 0) return refused;
      g->arrow = arrow;
      g->has_arrow = true;
      return 0;
    }
    case UI_help_text_Attr: {
      const auto* text = static_cast<const char16_t*>(args->next_ptr());
      if (one && text != nullptr) defer(g, UI_help_text_Attr, reinterpret_cast<intptr_t>(text));
      return 0;
    }
    case UI_help_text_msg_id_Attr: {
      const char16_t* text = message_label(args->next_int());
      // The text found for the id is deferred as plain help text, so ColumnModify does not have to
      // look the message up again.
      if (one && text != nullptr) defer(g, UI_help_text_Attr, reinterpret_cast<intptr_t>(text));
      return 0;
    }
    case UI_popup_menu_Attr:
    case UI_child_menu_Attr: {
      const auto* name = static_cast<const char*>(args->next_ptr());
      // The menu is looked up only to see that it exists; the pair carries its name, not the
      // handle. An unknown or empty name is dropped and the insert goes on.
      if (one && name != nullptr && *name != 0 && _ui_krn_find_menu(c, name) != DB_HANDLE_ERROR)
        defer(g, id, reinterpret_cast<intptr_t>(name));
      return 0;
    }
    case UI_selected_Attr: {
      const int on = args->next_int();
      // Selecting has to wait until the column is in the arrays, because the selection refers to
      // its index.
      if (one) defer(g, UI_selected_Attr, on);
      return 0;
    }
    default:
      _ui_msg_error(UI_MSG_APPLICATION, "Table InsertColumns: Cannot modify %s", name_of(c, id));
      return -1;
  }
}

// The labels of the new entries: the array, the single label, or "".
std::vector<const char16_t*> new_labels(int n, const Given& g) {
  std::vector<const char16_t*> out(static_cast<size_t>(n), u"");
  for (int i = 0; i < n; ++i) {
    // When an array is given, a null element in it leaves that entry at "", and the single label
    // is not consulted.
    if (g.labels != nullptr && g.labels[i] != nullptr)
      out[static_cast<size_t>(i)] = g.labels[i];
    else if (g.labels == nullptr && n == 1 && g.has_label)
      out[0] = g.label;
  }
  return out;
}

// A position word after n rows were inserted at p (c columns).
int row_inserted(int v, int p, int n, int columns) {
  // A negative word means that no position is set, and it stays that way.
  if (v < 0) return v;
  const int index = v & kIndexMask;
  switch (v & ~kIndexMask) {
    // Adding n to the whole word moves the index in its low bits and keeps the row tag.
    case kRowBit: return index >= p ? v + n : v;
    case kColumnBit: return v;
    default:
      if (columns <= 0) return v;
      // An untagged word is a cell number, row * columns + column, so n new rows push it on by n *
      // columns. With 4 columns, cell 9 is row 2, column 1; two rows inserted at 1 make it 17,
      // which is row 4, column 1.
      return v / columns >= p ? v + n * columns : v;
  }
}

// A position word after n columns were inserted at p (c columns before).
int column_inserted(int v, int p, int n, int columns) {
  if (v < 0) return v;
  const int index = v & kIndexMask;
  switch (v & ~kIndexMask) {
    case kRowBit: return v;
    case kColumnBit: return index >= p ? v + n : v;
    default: {
      if (columns <= 0) return v;
      const int r = v / columns, k = v % columns;
      // The rows have become wider, so a cell below row 0 gets a new number even when its column
      // lies before p. With 3 columns and 2 inserted at 1, cell 5 (row 1, column 2) becomes 1 * 5
      // + 2 + 2 = 9, which is row 1, column 4.
      return r * (columns + n) + k + (k >= p ? n : 0);
    }
  }
}

// For a column insert, columns must be the count before the insert, since the stored cell numbers
// were made with that row width. A row insert does not change the count.
void keep_positions(DBHandle c, bool rows, int p, int n, int columns) {
  for (int attribute : kCellPositions) {
    const int v = get(c, attribute);
    const int now = rows ? row_inserted(v, p, n, columns) : column_inserted(v, p, n, columns);
    if (now != v) put(c, attribute, now);
  }
  for (int attribute : rows ? kRowPositions : kColumnPositions) {
    const int v = get(c, attribute);
    // p is never negative here, because both inserts clamp it, so a position of -1 fails the test
    // and stays unset.
    if (v >= p) put(c, attribute, v + n);
  }
}

// A list emptied (left alone when it is).
void empty_list(DBHandle c, int attribute) {
  if (_ui_attr_count(c, attribute) > 0) _ui_attr_modify(c, attribute, nullptr, 0);
}

// An index list made again from its names, unless both are empty.
void refresh_selection(DBHandle c, int names, int list, int (*convert)(DBHandle)) {
  if (_ui_attr_count(c, names) > 0 || _ui_attr_count(c, list) > 0) convert(c);
}

// The insert position: after the reference (before it with
// _RelativePlacement off; a missing one then appends).
int insert_position(int reference, bool after, int count) {
  // A reference of -1 gives 0 here, which puts the new entries at the front; with after off, the
  // same -1 puts them at the end.
  if (after) return reference + 1;
  return reference < 0 ? count : std::min(reference, count);
}

// An int array given for n new columns, or every new column's value.
void insert_column_ints(DBHandle c, int attribute, int p, const std::vector<int>& values) {
  insert_ints(c, attribute, p, values);
}

}  // namespace

// ---- Inserting ----------------------------------------------------------------------------

int InsertRows(DBHandle c, int reference, int n, const char* const* names, ui_arg_cursor* args) {
  // Names and attribute pairs are all read and checked before the first array is touched, so a
  // refused insert leaves the Table as it was. Keep new checks above the first insert_words call;
  // from there on the arrays are changed one after another with no way back.
  if (!names_fresh(c, UI_row_names_Attr, n, names, "InsertRows")) return -1;
  Given g;
  int status = 0;
  if (args != nullptr) {
    for (int id = _ui_krn_next_arg("InsertRows", c, args, &status); id != 0;
         id = _ui_krn_next_arg("InsertRows", c, args, &status)) {
      const int taken = take_shared(c, id, args, n, true, &g);
      if (taken < 0) return -1;
      if (taken == 0) {
        _ui_msg_error(UI_MSG_APPLICATION, "Table InsertRows: Cannot modify %s", name_of(c, id));
        return -1;
      }
    }
    // Id 0 ends the loop, and status then tells whether the pairs came to their end or reading
    // them failed.
    if (status != 0) return -1;
  }
  // The old counts are needed below: p is worked out on the layout before the insert, so they are
  // read before the new names go in.
  const int old_rows = row_count(c), columns = column_count(c);
  // A reference past the end appends. With 3 rows and reference 7, the position 8 is clamped to 3.
  const int p = std::clamp(insert_position(reference, g.after, old_rows), 0, old_rows);

  insert_words(c, UI_row_names_Attr, p, std::vector<const char*>(names, names + n));
  names_added(c, UI_row_names_Attr, n, names);
  const bool labelled = g.labels != nullptr || g.has_label;
  // Must come before the labels are inserted, since that insert fills the list with "" even when
  // no label was given and the count would no longer show that there were none. If labels exist
  // already, the header setting is left alone.
  if (labelled && _ui_attr_count(c, UI_row_labels_Attr) <= 0) put(c, kRowHeaders, 1);
  insert_words(c, UI_row_labels_Attr, p, new_labels(n, g));
  insert_ints(c, UI_row_visibilities_Attr, p, values_of(n, g.visibles, g.has_visible, g.visible, 1));
  insert_ints(c, UI_row_foreground_colors_Attr, p,
              values_of(n, g.foregrounds, g.has_foreground, g.foreground, -1));
  insert_ints(c, UI_row_background_colors_Attr, p,
              values_of(n, g.backgrounds, g.has_background, g.background, -1));

  // Each new row gets its own block of cells, and kCells holds the pointers in row order. Without
  // columns no blocks are made; InsertColumns creates them for the existing rows when the first
  // columns arrive.
  if (columns > 0) {
    std::vector<Cell*> blocks(static_cast<size_t>(n));
    for (Cell*& block : blocks) block = new_row_block(c, columns);
    insert_words(c, kCells, p, blocks);
  }
  keep_positions(c, true, p, n, columns);
  // The labels are written into the stored cells, so the new blocks have to be in kCells by now.
  // No redraw is asked for, because a managed Table is laid out and updated at the end.
  if (columns > 0 && g.cell_label_count > 0)
    table_set_row_cell_labels(c, p, g.cell_label_count, g.cell_labels, false);

  // Under kBrowseSelect an empty selection is filled with the first sensitive cell. Its name is
  // derived right away, because the refresh further down builds the indices again from the names
  // and would otherwise lose it.
  if (columns > 0 && get(c, UI_selection_policy_Attr) == kBrowseSelect &&
      _ui_attr_count(c, UI_selected_names_Attr) <= 0) {
    put(c, UI_mixed_value_Attr, 0);
    put_ints(c, UI_selected_items_Attr, {table_first_sensitive_cell(c, nullptr, nullptr)});
    table_sel_cells_to_names(c);
  }
  empty_list(c, kInitSelectedItems);
  empty_list(c, kInitSelectedRows);
  // The indices follow the names at once: a cell's index moved with the
  // rows before it, managed or not.
  refresh_selection(c, UI_selected_names_Attr, UI_selected_items_Attr, table_sel_names_to_cells);
  refresh_selection(c, UI_selected_row_names_Attr, UI_selected_rows_Attr, table_sel_names_to_rows);
  // An unmanaged Table only has its arrays changed. For a managed one the scroll extents and
  // header sizes are brought up to date before the layout, and the update comes last.
  if (managed(c)) {
    table_scroll_extents(c, false);
    table_header_sizes(c);
    table_layout(c);
    table_update(c, kUpdateLayout);
  }
  return 0;
}

int InsertColumns(DBHandle c, int reference, int n, const char* const* names,
                  ui_arg_cursor* args) {
  // Runs like InsertRows, with the checks first and the arrays after. It differs at the end: the
  // deferred pairs are applied to a column that is already inserted, so a non-zero result from
  // them does not mean that the Table is unchanged.
  if (!names_fresh(c, UI_column_names_Attr, n, names, "InsertColumns")) return -1;
  Given g;
  int status = 0;
  if (args != nullptr) {
    for (int id = _ui_krn_next_arg("InsertColumns", c, args, &status); id != 0;
         id = _ui_krn_next_arg("InsertColumns", c, args, &status)) {
      int taken = take_shared(c, id, args, n, false, &g);
      // Ids the shared reader does not know go to the column reader with their value still unread.
      if (taken == 0) taken = take_column_pair(c, id, args, n, &g) == 0 ? 1 : -1;
      if (taken < 0) return -1;
    }
    if (status != 0) return -1;
  }
  const int old = column_count(c);
  const int p = std::clamp(insert_position(reference, g.after, old), 0, old);

  insert_words(c, UI_column_names_Attr, p, std::vector<const char*>(names, names + n));
  names_added(c, UI_column_names_Attr, n, names);
  const bool labelled = g.labels != nullptr || g.has_label;
  if (labelled && _ui_attr_count(c, UI_column_labels_Attr) <= 0) put(c, kColumnHeaders, 1);
  insert_words(c, UI_column_labels_Attr, p, new_labels(n, g));
  // Help texts are an optional list. When it is empty there is nothing to keep in step; when it
  // exists, each new column needs an entry or the later ones would belong to the wrong column.
  if (_ui_attr_count(c, kColumnHelpText) > 0)
    insert_words(c, kColumnHelpText, p, std::vector<const char16_t*>(static_cast<size_t>(n), u""));
  insert_ints(c, UI_column_visibilities_Attr, p,
              values_of(n, g.visibles, g.has_visible, g.visible, 1));
  insert_ints(c, UI_column_foreground_colors_Attr, p,
              values_of(n, g.foregrounds, g.has_foreground, g.foreground, -1));
  insert_ints(c, UI_column_background_colors_Attr, p,
              values_of(n, g.backgrounds, g.has_background, g.background, -1));

  const int fallback = get(c, UI_default_column_width_Attr);
  std::vector<int> widths = values_of(n, g.widths, g.has_width, g.width, fallback);
  // Anything below 1 becomes the default width, so a given 0 means the default and not a column
  // without width.
  for (int& w : widths) w = w >= 1 ? w : fallback;
  insert_column_ints(c, UI_column_widths_Attr, p, widths);
  if (managed(c) || _ui_attr_count(c, kInitColumnWidths) > 0) {
    std::vector<int> init = ints(c, kInitColumnWidths);
    // The list may be empty or short, so it is first brought to the old column count; only then is
    // begin() + p sure to lie inside it. With 3 columns, an empty list and 2 inserted at 1, it
    // grows to three entries of -1 and then to five.
    init.resize(static_cast<size_t>(old), -1);
    init.insert(init.begin() + p, static_cast<size_t>(n), -1);
    put_ints(c, kInitColumnWidths, init);
  }
  std::vector<int> resizings = values_of(n, g.resizings, g.has_resizing, g.resizing, 0);
  for (int& r : resizings) r = std::max(r, 0);
  insert_column_ints(c, UI_column_resizings_Attr, p, resizings);
  std::vector<int> resizables = values_of(n, g.resizables, g.has_resizable, g.resizable, 1);
  for (int& r : resizables) r = r != 0 ? 1 : 0;
  insert_column_ints(c, UI_column_resizables_Attr, p, resizables);

  // Sort arrows are optional as well. An existing list gets one entry per new column; a missing
  // one is created only for an arrow other than 0. With 2 columns and one inserted at 1 with arrow
  // 1, the new list is 0, 1, 0.
  if (_ui_attr_count(c, kColumnSortArrows) > 0) {
    insert_column_ints(c, kColumnSortArrows, p, values_of(n, nullptr, g.has_arrow, g.arrow, 0));
  } else if (g.has_arrow && g.arrow != 0) {
    std::vector<int> arrows(static_cast<size_t>(old + n), 0);
    arrows[static_cast<size_t>(p)] = g.arrow;
    put_ints(c, kColumnSortArrows, arrows);
  }
  // The new columns get DB_HANDLE_ERROR as their entry for no menu. A menu named in the pairs is
  // set later through the deferred list.
  for (int attribute : {kColumnPopupMenus, kColumnChildMenus})
    if (_ui_attr_count(c, attribute) > 0)
      insert_column_ints(c, attribute, p,
                         std::vector<int>(static_cast<size_t>(n), static_cast<int>(DB_HANDLE_ERROR)));

  int rows = 0;
  Cell** store = rows_of(c, &rows);
  // There can be rows without any stored cells, as when rows were inserted while the Table had no
  // columns. The two branches below tell these cases apart.
  const int row_total = row_count(c);
  if (store != nullptr) {
    const Cell fresh = default_cell(c);
    for (int r = 0; r < rows; ++r) {
      void* block = store[r];
      // Growing a block may move it, which is why its pointer is written back to store[r] below.
      // The cells are moved as raw bytes, so Cell must stay trivially copyable.
      block = relocmem(block, sizeof(Cell) * static_cast<size_t>(old + n));
      auto* cells = static_cast<Cell*>(block);
      // The source and target ranges can overlap, hence memmove. With 3 old columns and 2 inserted
      // at 1, cells 1 and 2 go to 3 and 4, and the fill then overwrites 1 and 2.
      std::memmove(cells + p + n, cells + p, sizeof(Cell) * static_cast<size_t>(old - p));
      std::fill(cells + p, cells + p + n, fresh);
      store[r] = cells;
    }
  } else if (row_total > 0) {
    std::vector<Cell*> blocks(static_cast<size_t>(row_total));
    // The blocks are made at the full new width, so nothing has to be widened afterwards.
    for (Cell*& block : blocks) block = new_row_block(c, old + n);
    insert_words(c, kCells, 0, blocks);
  }
  if (row_total > 0 && g.cell_label_count > 0)
    table_set_column_cell_labels(c, p, g.cell_label_count, g.cell_labels, false);
  if (old > 0) keep_positions(c, false, p, n, old);
  _ui_attr_modify(c, kInitSelectedItems, nullptr, 0);
  _ui_attr_modify(c, kInitSelectedColumns, nullptr, 0);
  if (_ui_attr_count(c, kInitColumnWidths) > 0) table_column_widths(c, false);
  int result = 0;
  if (!g.deferred.empty()) {
    // The 0 ends the list for the cursor. Only single-column inserts defer anything, so modifying
    // column p alone is enough.
    g.deferred.push_back(0);
    ui_arg_cursor pairs(g.deferred.data());
    result = table_column_modify(c, p, &pairs);
  }
  // The selected names are still valid, but the cell indices are not, because the row width
  // changed; so the indices are derived from the names again.
  refresh_selection(c, UI_selected_names_Attr, UI_selected_items_Attr, table_sel_names_to_cells);
  refresh_selection(c, UI_selected_column_names_Attr, UI_selected_columns_Attr,
                    table_sel_names_to_columns);
  if (managed(c)) {
    table_scroll_extents(c, false);
    table_header_sizes(c);
    table_layout(c);
    table_update(c, kUpdateLayout);
  }
  return result;
}

// ---- Moving ---------------------------------------------------------------------------------

namespace {

// The element width of an array attribute's type.
size_t element_size(int attribute) {
  int type = -1;
  _ui_krn_attr_type_number(attribute, &type);
  // A type that is not one of the two int arrays, or that stays at -1, is taken to hold pointers.
  return type == DB_TYPE_INT_ARRAY || type == DB_TYPE_INT1_ARRAY ? sizeof(int) : sizeof(void*);
}

// Rearranges elements lo .. lo + order.size() - 1 of a raw array: the
// element at lo + i comes from lo + order[i].
void permute(void* base, size_t size, int count, int lo, const std::vector<int>& order) {
  const int span = static_cast<int>(order.size());
  // An array that does not reach the end of the range, such as an optional list that is empty, is
  // left untouched.
  if (base == nullptr || lo + span > count) return;
  auto* bytes = static_cast<uint8_t*>(base) + static_cast<size_t>(lo) * size;
  // The source is copied first, since writing in place would overwrite elements that are still to
  // be read. Pointers are moved and not what they point to, so nothing is allocated or freed for
  // the entries.
  std::vector<uint8_t> copy(bytes, bytes + static_cast<size_t>(span) * size);
  for (int i = 0; i < span; ++i)
    std::memcpy(bytes + static_cast<size_t>(i) * size,
                copy.data() + static_cast<size_t>(order[static_cast<size_t>(i)]) * size, size);
}

// The retrieved pointer is rearranged in place with no modify call, so strings and row blocks
// change their place in the array but not their address.
void permute_attribute(DBHandle c, int attribute, int lo, const std::vector<int>& order) {
  void* p = nullptr;
  const int n = _ui_attr_retrieve(c, attribute, &p);
  if (n > 0) permute(p, element_size(attribute), n, lo, order);
}

// Moves the listed rows or columns, in the order given, to just behind target. When indices is
// given it is used and names is not read. Every entry is checked before anything moves, and one
// bad or repeated entry refuses the whole move with -1.
int move_lines(DBHandle c, bool rows, int target, int n, const int* indices,
               const char* const* names) {
  const int names_attribute = rows ? UI_row_names_Attr : UI_column_names_Attr;
  const char* who = rows ? "MoveRows" : "MoveColumns";
  const char* what = rows ? "row" : "column";
  const Strings stored(c, names_attribute);
  const int count = stored.n;
  std::vector<int> listed(static_cast<size_t>(n), -1);
  // Serves twice: first to find duplicates, later to tell the listed lines from those that only
  // make room.
  std::vector<bool> seen(static_cast<size_t>(count), false);
  bool ok = true;
  for (int i = 0; i < n; ++i) {
    int index = -1;
    if (indices != nullptr) {
      index = indices[i];
      if (index < 0 || index >= count) {
        _ui_msg_error(UI_MSG_APPLICATION, "Table %s: %s does not contain index %d, modifying Table: %s",
                      who, name_of(c, names_attribute), index, path(c));
        ok = false;
        continue;
      }
    } else if (names[i] == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Table %s: %s [%d] is NULL, modifying Table: %s", who,
                    name_of(c, names_attribute), i, path(c));
      ok = false;
      continue;
    } else if ((index = table_name_index(c, names_attribute, names[i])) < 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "Table %s: %s does not contain \"%s\", modifying Table: %s",
                    who, name_of(c, names_attribute), names[i], path(c));
      ok = false;
      continue;
    }
    if (seen[static_cast<size_t>(index)]) {
      _ui_msg_error(UI_MSG_APPLICATION, "Table %s: Duplicate %s \"%s\" found, modifying Table: %s",
                    who, what, stored[index] != nullptr ? stored[index] : "", path(c));
      ok = false;
      continue;
    }
    seen[static_cast<size_t>(index)] = true;
    listed[static_cast<size_t>(i)] = index;
  }
  if (!ok) return -1;
  // A target of -1 puts the block at the front, and one past the end puts it behind the last line.
  const int t = std::clamp(target, -1, count - 1);
  // lo to hi becomes the smallest range in which anything changes. It starts out empty right
  // behind the target and grows to take in each listed index. With target 1 and index 4 listed, it
  // is 2 to 4.
  int lo = t + 1, hi = t;
  for (int index : listed) {
    lo = std::min(lo, index);
    hi = std::max(hi, index);
  }
  // The unlisted ones up to the target, the block in the order given, then
  // the unlisted ones after the target.
  std::vector<int> order;
  order.reserve(static_cast<size_t>(hi - lo + 1));
  for (int i = lo; i <= t; ++i)
    if (!seen[static_cast<size_t>(i)]) order.push_back(i - lo);
  for (int index : listed) order.push_back(index - lo);
  for (int i = std::max(t + 1, lo); i <= hi; ++i)
    if (!seen[static_cast<size_t>(i)]) order.push_back(i - lo);
  // The inverse of order: order tells where a place takes its line from, moved_to tells where a
  // line went. For order 2, 0, 1 it is 1, 2, 0.
  std::vector<int> moved_to(order.size());
  for (size_t i = 0; i < order.size(); ++i) moved_to[static_cast<size_t>(order[i])] = static_cast<int>(i);

  std::vector<int> arrays;
  // A new array kept per row or per column has to be added to these lists, and to the inserts and
  // table_sync_arrays as well, or its values would stay behind when lines move. For rows, kCells
  // is just another array of pointers, so whole rows of cells move at once.
  if (rows) {
    arrays = {UI_row_names_Attr, UI_row_labels_Attr, UI_row_visibilities_Attr,
              UI_row_foreground_colors_Attr, UI_row_background_colors_Attr, kCells};
  } else {
    arrays = {UI_column_names_Attr,     UI_column_labels_Attr,
              UI_column_visibilities_Attr, UI_column_foreground_colors_Attr,
              UI_column_background_colors_Attr, UI_column_widths_Attr,
              UI_column_resizings_Attr, UI_column_resizables_Attr,
              kColumnHelpText,          kColumnSortArrows,
              kColumnPopupMenus,        kColumnChildMenus,
              kFineColumnWidths,        kInitColumnWidths};
  }
  for (int attribute : arrays) permute_attribute(c, attribute, lo, order);
  const int columns = column_count(c);
  // Moving columns changes the order inside each row's block, which the attribute arrays above do
  // not cover.
  if (!rows) {
    int blocks = 0;
    Cell** store = rows_of(c, &blocks);
    for (int r = 0; r < blocks; ++r) permute(store[r], sizeof(Cell), columns, lo, order);
  }
  // Each position names the same cell, row or column as before.
  const auto follow = [&](int index) {
    // Lines outside the range keep their index. In the example with lo = 2, index 4 gives 2 + 0 =
    // 2 and index 2 gives 2 + 1 = 3.
    return index >= lo && index <= hi ? lo + moved_to[static_cast<size_t>(index - lo)] : index;
  };
  for (int attribute : kCellPositions) {
    const int v = get(c, attribute);
    if (v < 0) continue;
    const int index = v & kIndexMask;
    switch (v & ~kIndexMask) {
      case kRowBit:
        if (rows) put(c, attribute, kRowBit + follow(index));
        break;
      case kColumnBit:
        if (!rows) put(c, attribute, kColumnBit + follow(index));
        break;
      default:
        if (columns > 0) {
          const int r = v / columns, k = v % columns;
          // The cell number is split into row and column, the moved one is replaced, and the
          // number is put together again. With 4 columns, cell 9 (row 2, column 1) becomes 1 when
          // row 2 moves to 0.
          put(c, attribute, rows ? follow(r) * columns + k : r * columns + follow(k));
        }
        break;
    }
  }
  for (int attribute : rows ? kRowPositions : kColumnPositions) {
    const int v = get(c, attribute);
    if (v >= 0) put(c, attribute, follow(v));
  }
  _ui_attr_modify(c, kInitSelectedItems, nullptr, 0);
  _ui_attr_modify(c, rows ? kInitSelectedRows : kInitSelectedColumns, nullptr, 0);
  // Cell indices depend on both rows and columns, so they are rebuilt for either kind of move.
  // This works from the selected names and needs the name array in its new order already.
  table_sel_names_to_cells(c);
  if (rows)
    table_sel_names_to_rows(c);
  else
    table_sel_names_to_columns(c);
  table_update(c, kUpdateLayout);
  return 0;
}

}  // namespace

int MoveRows(DBHandle c, int target, int n, const int* indices, const char* const* names) {
  return move_lines(c, true, target, n, indices, names);
}

int MoveColumns(DBHandle c, int target, int n, const int* indices, const char* const* names) {
  return move_lines(c, false, target, n, indices, names);
}

// ---- One row ------------------------------------------------------------------------------

int RowInquire(DBHandle c, int row, ui_arg_cursor* args) {
  // Each id is followed by the address for its result. The caller passes a row of 0 or more; the
  // upper end is tested array by array, and a value the array does not hold comes back as its
  // default.
  static const char* const kName = "RowInquire";
  int status = 0;
  for (int id = _ui_krn_next_arg(kName, c, args, &status); id != 0;
       id = _ui_krn_next_arg(kName, c, args, &status)) {
    void* out = args->next_ptr();
    // A null address skips that attribute; it is not an error.
    if (out == nullptr) continue;
    // Results are copied as bytes, so the address needs room for the value but no particular
    // alignment.
    const auto put_int = [&](int v) { std::memcpy(out, &v, sizeof v); };
    const auto put_word = [&](void* v) { std::memcpy(out, &v, sizeof v); };
    const auto int_at = [&](int attribute, int fallback) {
      const Ints a(c, attribute);
      return row < a.n ? a[row] : fallback;
    };
    switch (id) {
      case UI_label_Attr: {
        const Wides labels(c, UI_row_labels_Attr);
        // The caller receives a copy of the label, not a pointer into the Table; a missing label
        // comes back as a copy of the empty string.
        put_word(wstr_dup(row < labels.n && labels[row] != nullptr ? labels[row] : u""));
        break;
      }
      case UI_visible_Attr: put_int(int_at(UI_row_visibilities_Attr, 1)); break;
      case UI_rectangle_Attr: {
        Rect r;
        table_element_rect(c, kRowBit + row, false, &r);
        // The address must have room for four ints, in the order x, y, width, height.
        const int words[4] = {r.x, r.y, r.w, r.h};
        std::memcpy(out, words, sizeof words);
        break;
      }
      case UI_foreground_color_Attr: put_int(int_at(UI_row_foreground_colors_Attr, -1)); break;
      case UI_background_color_Attr: put_int(int_at(UI_row_background_colors_Attr, -1)); break;
      case UI_name_Attr: {
        const Strings names(c, UI_row_names_Attr);
        put_word(str_dup(row < names.n && names[row] != nullptr ? names[row] : ""));
        break;
      }
      case UI_selected_Attr: {
        const Ints selected(c, UI_selected_rows_Attr);
        // The binary search relies on the selected row list being in ascending order.
        put_int(std::binary_search(selected.at, selected.at + selected.n, row) ? 1 : 0);
        break;
      }
      case UI_index_Attr: put_int(row); break;
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "Table RowInquire: Cannot inquire %s", name_of(c, id));
        return -1;
    }
  }
  return status;
}

int RowModify(DBHandle c, int row, ui_arg_cursor* args) {
  // Pairs are applied one by one as they are read. When a later one fails, those before it stay in
  // force.
  static const char* const kName = "RowModify";
  int status = 0;
  bool redraw = false;
  // Takes one text out of the list and puts the new one in at the same index. The insert expects
  // an array, so it gets the address of the single pointer.
  const auto replace = [&](int attribute, const void* text) {
    _ui_attr_remove_array(c, attribute, 1, row);
    _ui_attr_insert_array(c, attribute, &text, 1, row);
  };
  // The status test stops the loop after a pair that was refused below, as well as when reading
  // fails.
  for (int id = _ui_krn_next_arg(kName, c, args, &status); id != 0 && status == 0;
       id = _ui_krn_next_arg(kName, c, args, &status)) {
    switch (id) {
      case UI_foreground_color_Attr:
      case UI_background_color_Attr: {
        const int attribute = id == UI_foreground_color_Attr ? UI_row_foreground_colors_Attr
                                                             : UI_row_background_colors_Attr;
        const int color = args->next_int();
        std::vector<int> colors = ints(c, attribute);
        if (row >= static_cast<int>(colors.size()) || colors[static_cast<size_t>(row)] == color)
          break;
        const int old = colors[static_cast<size_t>(row)];
        // The values -1 and 255 count as equal for drawing. Going from -1 to 255 stores the new
        // value without a redraw, while going from -1 to 3 asks for one.
        if (!((old == -1 || old == 255) && (color == -1 || color == 255))) redraw = true;
        colors[static_cast<size_t>(row)] = color;
        put_ints(c, attribute, colors);
        break;
      }
      case UI_visible_Attr: {
        const int value = args->next_int() != 0 ? 1 : 0;
        std::vector<int> shown = ints(c, UI_row_visibilities_Attr);
        if (row >= static_cast<int>(shown.size()) || shown[static_cast<size_t>(row)] == value) break;
        shown[static_cast<size_t>(row)] = value;
        put_ints(c, UI_row_visibilities_Attr, shown);
        table_post_modify(c, UI_row_visibilities_Attr);
        break;
      }
      case UI_name_Attr: {
        const auto* name = static_cast<const char*>(args->next_ptr());
        if (name == nullptr || *name == 0) {
          _ui_msg_error(UI_MSG_APPLICATION, "Table RowModify: Row name is NULL for Table: %s", path(c));
          break;
        }
        const Strings names(c, UI_row_names_Attr);
        if (row < names.n && names[row] != nullptr && std::strcmp(names[row], name) == 0) break;
        // A name that a row already holds is ignored, which keeps the row names unique.
        if (table_row_index(c, name, 0) >= 0) break;
        replace(UI_row_names_Attr, name);
        names_changed(c, UI_row_names_Attr);
        break;
      }
      case UI_label_Attr:
      case UI_label_msg_id_Attr: {
        const char16_t* text = nullptr;
        if (id == UI_label_Attr) {
          text = static_cast<const char16_t*>(args->next_ptr());
        } else {
          const intptr_t message = args->next_int();
          text = message_label(message);
          // Stricter than the inserts: an id without text, 0 included, is reported and ends the
          // call with -1.
          if (text == nullptr) {
            _ui_msg_error(UI_MSG_APPLICATION,
                          "Cannot find message id %08x found modifying component: %s",
                          static_cast<unsigned>(message), path(c));
            status = -1;
            break;
          }
        }
        // A null label is stored as the empty string, so the list holds a text for the row.
        replace(UI_row_labels_Attr, text != nullptr ? text : u"");
        table_post_modify(c, UI_row_labels_Attr);
        break;
      }
      case UI_selected_Attr: {
        const int changed = table_sel_list_toggle(c, row, args->next_int() != 0,
                                                  UI_row_selection_policy_Attr,
                                                  UI_selected_rows_Attr);
        if (changed < 0) {
          status = -1;
          break;
        }
        // A result of 1 means that the list of selected rows really changed. Only then are the
        // names derived again and a redraw asked for; a negative result is a refusal.
        if (changed == 1) {
          table_sel_rows_to_names(c);
          redraw = true;
        }
        break;
      }
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "Table RowModify: Cannot modify %s", name_of(c, id));
        status = -1;
        break;
    }
  }
  // One update serves all pairs. It also runs after a failure, since earlier pairs may already
  // have changed what is shown.
  if (redraw && managed(c)) table_update(c, kUpdateAll);
  return status;
}

// ---- Cell labels from text --------------------------------------------------------------------

namespace {

// A copy of text[from, to) for a cell; null for an empty field.
char16_t* field_copy(const char16_t* from, const char16_t* to) {
  // An empty field becomes a null label and takes no memory. Any other copy belongs to the cell,
  // and set_cell_labels releases it when the label is replaced.
  if (to == from) return nullptr;
  const auto n = static_cast<size_t>(to - from);
  auto* copy = static_cast<char16_t*>(getmem((n + 1) * sizeof(char16_t)));
  std::memcpy(copy, from, n * sizeof(char16_t));
  copy[n] = 0;
  return copy;
}

// Serves both directions: a line is a row or a column, and across counts the cells along it. Text
// i fills line first + i. A range that does not fit, or a Table without cells, changes nothing and
// still returns 0.
int set_cell_labels(DBHandle c, bool by_rows, int first, int n, const char16_t* const* texts,
                    bool redraw) {
  int rows = 0;
  Cell** store = rows_of(c, &rows);
  const int columns = column_count(c);
  const int lines = by_rows ? rows : columns, across = by_rows ? columns : rows;
  if (store == nullptr || first < 0 || n <= 0 || first + n > lines || texts == nullptr) return 0;
  // Cells of a row are separated by tabs, cells of a column by newlines; the other character is
  // simply part of the label.
  const char16_t separator = by_rows ? u'\t' : u'\n';
  for (int i = 0; i < n; ++i) {
    const int line = first + i;
    // The k-th field of the text goes to the k-th cell; a null or empty
    // text has no fields.
    const char16_t* at = texts[i] != nullptr && *texts[i] != 0 ? texts[i] : nullptr;
    for (int k = 0; k < across; ++k) {
      Cell& cell = by_rows ? store[line][k] : store[k][line];
      // The old label goes even when no field is left for the cell, so a short text clears the
      // rest of its line. For a row of 4 cells, the fields a, empty, c give a, null, c, null.
      // Fields beyond the last cell are dropped.
      release(cell.label);
      if (at == nullptr) continue;
      const char16_t* end = at;
      while (*end != 0 && *end != separator) ++end;
      cell.label = field_copy(at, end);
      // Null marks the text as used up. Pointing at its terminator instead would look like one
      // more empty field.
      at = *end != 0 ? end + 1 : nullptr;
    }
  }
  if (redraw && realized(c)) {
    // Starts as an empty range, so the overlap test fails if the calls below leave it unset.
    int shown_first = 0, shown_last = -1;
    if (by_rows)
      table_visible_rows(c, &shown_first, &shown_last);
    else
      table_visible_columns(c, &shown_first, &shown_last);
    if (first <= shown_last && first + n - 1 >= shown_first) table_update(c, kUpdateCells);
  }
  return 0;
}

}  // namespace

int table_set_row_cell_labels(DBHandle c, int first, int n, const char16_t* const* texts,
                              bool redraw) {
  return set_cell_labels(c, true, first, n, texts, redraw);
}

int table_set_column_cell_labels(DBHandle c, int first, int n, const char16_t* const* texts,
                                 bool redraw) {
  return set_cell_labels(c, false, first, n, texts, redraw);
}

// ---- Widths ---------------------------------------------------------------------------------

int table_column_widths_from_pixels(DBHandle c, const int* pixels, int count) {
  // At least 1, because it is the divisor below.
  const int w = std::max(table_char_width(c), 1);
  const int spacing = 2 * get(c, kHorzSpacing);
  std::vector<int> chars(static_cast<size_t>(std::max(count, 0)));
  // Takes off the spacing on both sides and rounds to the nearest character. With a character
  // width of 8 and a spacing of 4 in total, 100 pixels give (96 + 4) / 8 = 12 and 104 give 13. A
  // column narrower than its spacing gives 0.
  for (int i = 0; i < count; ++i) chars[static_cast<size_t>(i)] = std::max(0, (pixels[i] - spacing + w / 2) / w);
  // Stored plainly: the caller lays the table out itself.
  put_ints(c, UI_column_widths_Attr, chars);
  if (get(c, UI_remember_position_Attr) == 0) return 0;
  const DBHandle resource = _ui_mgr_get_resource(c);
  if (resource == DB_HANDLE_ERROR) return 0;
  const Strings mine(c, UI_column_names_Attr), theirs(resource, UI_column_names_Attr);
  // Widths are stored by position, so they are handed to the resource only if it has the same
  // columns in the same order. Any difference ends the call without an error.
  if (mine.n != theirs.n) return 0;
  for (int i = 0; i < mine.n; ++i)
    if (mine[i] == nullptr || theirs[i] == nullptr || std::strcmp(mine[i], theirs[i]) != 0) return 0;
  // The resource gets the pixel widths, not the rounded character counts, so the rounding is not
  // carried over.
  _ui_attr_modify(resource, kInitColumnWidths, count > 0 ? pixels : nullptr, count);
  return 0;
}

int table_fit_column_width(DBHandle c, int column, int force) {
  std::vector<int> init = ints(c, kInitColumnWidths);
  if (column < 0 || column >= static_cast<int>(init.size())) return -1;
  const int natural = table_column_natural_width(c, column);
  // Without force a column only grows: 80 pixels stay 80 when the contents need 60. With force it
  // takes the natural width even if that is narrower.
  if (force != 0 || init[static_cast<size_t>(column)] < natural) {
    init[static_cast<size_t>(column)] = natural;
    put_ints(c, kInitColumnWidths, init);
  }
  // Runs even when the width stayed the same, so the character widths follow the pixel list again.
  // It does no layout itself, which is why the calls below are needed.
  table_column_widths_from_pixels(c, init.data(), static_cast<int>(init.size()));
  table_scroll_extents(c, false);
  table_layout(c);
  table_update(c, kUpdateLayout);
  return 0;
}

// ---- Arrays back in step ----------------------------------------------------------------------

int table_sync_arrays(DBHandle c, int attribute) {
  const int r = row_count(c), k = column_count(c);
  const bool row_names = attribute == UI_row_names_Attr;
  const bool column_names = attribute == UI_column_names_Attr;
  // Brings the arrays of one side to count entries. After new names everything is reset to its
  // default; otherwise only an empty list is filled and values already there are kept. The headers
  // are on only if labels exist and the names were not replaced.
  const auto line_side = [&](bool names, int labels, int headers, int visibles, int foregrounds,
                             int backgrounds, int count) {
    if (names || _ui_attr_count(c, labels) <= 0) {
      put_empty_texts(c, labels, count, true);
      put(c, headers, 0);
    } else {
      put(c, headers, 1);
    }
    if (names || _ui_attr_count(c, visibles) <= 0) put_filled(c, visibles, count, 1);
    for (int colors : {foregrounds, backgrounds})
      if (names || _ui_attr_count(c, colors) <= 0) put_filled(c, colors, count, -1);
  };
  // A change to the columns' names or labels does not touch the row side; the test further down
  // does the same for the column side.
  if (!column_names && attribute != UI_column_labels_Attr) {
    line_side(row_names, UI_row_labels_Attr, kRowHeaders, UI_row_visibilities_Attr,
              UI_row_foreground_colors_Attr, UI_row_background_colors_Attr, r);
    if (row_names) {
      // Positions and selections referred to the old rows, so they start again at row 0 with
      // nothing selected.
      put(c, UI_sel_anchor_row_Attr, 0);
      put(c, kFocusRow, 0);
      for (int list : {UI_selected_row_names_Attr, UI_selected_rows_Attr, kInitSelectedRows})
        _ui_attr_modify(c, list, nullptr, 0);
    }
  }
  if (!row_names && attribute != UI_row_labels_Attr) {
    line_side(column_names, UI_column_labels_Attr, kColumnHeaders, UI_column_visibilities_Attr,
              UI_column_foreground_colors_Attr, UI_column_background_colors_Attr, k);
    if (attribute != UI_column_labels_Attr) {
      // The default width is brought into range first, because it is used to fill the widths
      // below.
      const int width = std::clamp(get(c, UI_default_column_width_Attr), 0, kMaxWidth);
      put(c, UI_default_column_width_Attr, width);
      if (column_names || _ui_attr_count(c, UI_column_widths_Attr) <= 0) {
        put_filled(c, UI_column_widths_Attr, k, width);
      } else {
        // Widths sized by their contents keep their mark.
        std::vector<int> widths = ints(c, UI_column_widths_Attr);
        for (int& w : widths)
          if (w != kSizedByContents) w = std::clamp(w, 0, kMaxWidth);
        put_ints(c, UI_column_widths_Attr, widths);
      }
    }
    if (column_names || _ui_attr_count(c, UI_column_resizings_Attr) <= 0)
      put_filled(c, UI_column_resizings_Attr, k, 0);
    if (column_names || _ui_attr_count(c, UI_column_resizables_Attr) <= 0)
      put_filled(c, UI_column_resizables_Attr, k, 1);
    // These lists are optional, so they are emptied instead of filled; InsertColumns takes an
    // empty one as not in use.
    if (column_names) {
      for (int list : {kColumnHelpText, kColumnSortArrows, kColumnPopupMenus, kColumnChildMenus})
        _ui_attr_modify(c, list, nullptr, 0);
      put(c, UI_sel_anchor_column_Attr, 0);
      put(c, kFocusColumn, 0);
      for (int list : {UI_selected_column_names_Attr, UI_selected_columns_Attr, kInitSelectedColumns})
        _ui_attr_modify(c, list, nullptr, 0);
    }
  }
  int stored = 0;
  rows_of(c, &stored);
  // Cells are built only when none are stored; existing blocks are left as they are. The cell
  // positions and the cell selection are reset along with the new cells, even if there are no rows
  // or columns yet.
  if (stored == 0) {
    if (r > 0 && k > 0) {
      std::vector<Cell*> blocks(static_cast<size_t>(r));
      for (Cell*& block : blocks) block = new_row_block(c, k);
      _ui_attr_modify(c, kCells, blocks.data(), r);
    }
    put(c, UI_sel_anchor_pos_Attr, 0);
    put(c, UI_focus_item_Attr, 0);
    for (int list : {UI_selected_names_Attr, UI_selected_items_Attr, kInitSelectedItems})
      _ui_attr_modify(c, list, nullptr, 0);
    put(c, UI_last_entered_item_id_Attr, -1);
  }
  // Comes last because the header settings and labels may have changed above.
  table_header_sizes(c);
  return 0;
}

}  // namespace tbl
