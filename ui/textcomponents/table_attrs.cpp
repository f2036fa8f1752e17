// How a Table answers the kernel's attribute calls: inquire, modify with
// its four steps, the checks of new values (with the three selection
// checks) and the table's reaction to each changed attribute; the
// mixed-value state; the help text shown for a cell.
#include <algorithm>
#include <cstring>
#include <string>

#include "ctwcfun/wstrfun.h"
#include "table_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/geometry.h"
#include "uikernel/uimsg.h"
#include "uiplatform/help.h"
#include "uiresources/genclass_methods.h"

namespace tbl {

namespace {

bool any_of(int id, std::initializer_list<int> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// ---- Selection checks --------------------------------------------------------------------------

struct LineCheck {
  // One record per direction lets a single check serve rows and columns. The formats in a record
  // are filled with fixed arguments: too_many takes the number of lines and then the selections,
  // null_name an index and then the path, unknown a name and then the path. A reworded message
  // must keep that order.
  int names_attribute, policy_attribute;
  const char* none;      // "... are UI_NO_SELECT, but trying to set %d selections"
  const char* single;
  const char* browse;
  const char* too_many;  // "Table has %d ..., but trying to set %d selections"
  const char* null_name;
  const char* unknown;
};

const LineCheck kRowCheck = {UI_row_names_Attr,
                             UI_row_selection_policy_Attr,
                             "Rows are UI_NO_SELECT, but trying to set %d selections",
                             "Rows are UI_SINGLE_SELECT, but trying to set %d selections",
                             "Rows are UI_BROWSE_SELECT but trying to set %d selections",
                             "Table has %d rows, but trying to set %d selections",
                             "Row name %d is NULL in Table %s",
                             "Did not find row <%s> in Table %s"};
const LineCheck kColumnCheck = {UI_column_names_Attr,
                                UI_column_selection_policy_Attr,
                                "Columns are UI_NO_SELECT, but trying to set %d selections",
                                "Columns are UI_SINGLE_SELECT, but trying to set %d selections",
                                "Columns are UI_BROWSE_SELECT but trying to set %d selections",
                                "Table has %d columns, but trying to set %d selections",
                                "Column name %d is NULL in Table %s",
                                "Did not find column <%s> in Table %s"};

// Reports the message as an application error and returns -1, so that a check can refuse and leave
// in one statement. The arguments must match the format's conversions in number and type.
int refuse(const char* format, auto... args) {
  _ui_msg_error(UI_MSG_APPLICATION, format, args...);
  return -1;
}

// Checks a row or column selection in order of cost: the policy first, then the count against the
// lines, and the names themselves last. The first failure is the only one reported.
int check_line_selection(DBHandle c, const LineCheck& k, int n, const char* const* names) {
  const int policy = get(c, k.policy_attribute);
  if (policy == kNoSelect && n > 0) return refuse(k.none, n);
  if (policy == kSingleSelect && n > 1) return refuse(k.single, n);
  // Browse select wants exactly one selection, so clearing it with 0 names is refused just as 2
  // names are.
  if (policy == kBrowseSelect && n != 1) return refuse(k.browse, n);
  // The count can come back negative, which is taken as no lines.
  const int lines = std::max(_ui_attr_count(c, k.names_attribute), 0);
  if (n > lines) return refuse(k.too_many, lines, n);
  if (n > 0 && names != nullptr && lines > 0) {
    // All names are tested for null before any is looked up, so the lookup and its message never
    // get a null name.
    for (int i = 0; i < n; ++i)
      if (names[i] == nullptr) return refuse(k.null_name, i, path(c));
    for (int i = 0; i < n; ++i)
      if (table_name_index(c, k.names_attribute, names[i]) < 0) return refuse(k.unknown, names[i], path(c));
  }
  return 0;
}

}  // namespace

// The names come as a flat list of row, column, row, column, and n counts strings, not cells. Four
// strings are 2 selections, and three are refused at once. That is why the policy tests compare n
// with 2, while the messages speak of s.
int check_cell_selection(DBHandle c, int n, const char* const* names) {
  if (n % 2 != 0) return refuse("Must set Table selections in row-column pairs");
  const int s = n / 2;
  const int policy = get(c, UI_selection_policy_Attr);
  if (policy == kNoSelect && n > 0) return refuse("Table is UI_NO_SELECT, but trying to set %d selections", s);
  if (policy == kSingleSelect && n > 2)
    return refuse("Table is UI_SINGLE_SELECT, but trying to set %d selections", s);
  if (policy == kBrowseSelect && n != 2)
    return refuse("Table is UI_BROWSE_SELECT but trying to set %d selections", s);
  // Each cell can be selected once at most: 3 rows of 4 columns allow 12 selections, or 24
  // strings. A table without rows or columns allows none.
  const int cells = row_count(c) * column_count(c);
  if (s > cells) return refuse("Table has %d items, but trying to set %d selections", cells, s);
  // With a null list only the count is checked. Otherwise both names of a pair must be present and
  // known, and the first bad one ends the check.
  if (n > 0 && names != nullptr && row_count(c) > 0 && column_count(c) > 0) {
    for (int i = 0; i < s; ++i) {
      const char* row = names[2 * i];
      const char* column = names[2 * i + 1];
      if (row == nullptr) return refuse("Row name %d is NULL in Table %s", i, path(c));
      if (column == nullptr) return refuse("Column name %d is NULL in Table %s", i, path(c));
      if (table_name_index(c, UI_row_names_Attr, row) < 0)
        return refuse("Did not find row <%s> in Table %s", row, path(c));
      if (table_name_index(c, UI_column_names_Attr, column) < 0)
        return refuse("Did not find column <%s> in Table %s", column, path(c));
    }
  }
  return 0;
}

// ---- Validation ----------------------------------------------------------------------------

namespace {

// The count of a per-row or per-column attribute against the rows' or
// columns' names; none given passes unless exact.
int table_count_matches(DBHandle c, int attribute, int count, int master, bool exact) {
  const int have = std::max(_ui_attr_count(c, master), 0);
  // With 3 row names, 3 labels pass and 2 are refused. A count of 0 passes as well, which lets the
  // application clear the array, but in the exact form it passes only when there are no names
  // either.
  if ((count == 0 && !exact) || count == have) return 0;
  return refuse("Number of: %s, does not match number of: %s, modifying Table: %s",
                name_of(c, attribute), name_of(c, master), path(c));
}

using table_check_step = int (*)(DBHandle c, int attribute, const void* value, int count);

// Before the table is managed these attributes are free to change. Afterwards they are refused
// unless the table is resizeable.
int table_check_fixed_when_managed(DBHandle c, int attribute, const void* /*value*/, int /*count*/) {
  if (managed(c) && get(c, UI_resizeable_Attr) == 0)
    return refuse("Cannot modify %s after managing Table: %s", name_of(c, attribute), path(c));
  return 0;
}

int table_check_row_count(DBHandle c, int attribute, const void* /*value*/, int count) {
  return table_count_matches(c, attribute, count, UI_row_names_Attr, false);
}

int table_check_column_count(DBHandle c, int attribute, const void* /*value*/,
                                         int count) {
  return table_count_matches(c, attribute, count, UI_column_names_Attr, false);
}

int table_check_column_count_exact(DBHandle c, int attribute, const void* /*value*/, int count) {
  return table_count_matches(c, attribute, count, UI_column_names_Attr, true);
}

int table_check_column_widths(DBHandle c, int attribute, const void* value, int count) {
  if (table_count_matches(c, attribute, count, UI_column_names_Attr, true) != 0) return -1;
  const auto* widths = static_cast<const int*>(value);
  int result = 0;
  // The loop goes on after a bad width, so every wrong entry gets its own message before the whole
  // array is refused. Both ends are allowed: 0 and kMaxWidth pass, -1 and kMaxWidth + 1 do not.
  for (int i = 0; i < count && widths != nullptr; ++i) {
    if (widths[i] < 0)
      result =
          refuse("%s [%d] must be >= 0, modifying Table: %s", name_of(c, attribute), i, path(c));
    else if (widths[i] > kMaxWidth)
      result = refuse("%s [%d] must be <= %d, modifying Table: %s", name_of(c, attribute), i,
                      kMaxWidth, path(c));
  }
  return result;
}

int table_check_default_column_width(DBHandle c, int attribute, const void* value, int /*count*/) {
  // A single integer travels in the pointer itself, so it is converted and not dereferenced,
  // unlike the array of widths above.
  const auto v = static_cast<int>(reinterpret_cast<intptr_t>(value));
  if (v < 0) return refuse("%s must be >= 0, modifying Table: %s", name_of(c, attribute), path(c));
  if (v > kMaxWidth)
    return refuse("%s must be <= %d, modifying Table: %s", name_of(c, attribute), kMaxWidth,
                  path(c));
  return 0;
}

// More than a check: once no name is found to be null, it lets go of the old cells. Names that are
// refused leave the cells alone. An empty or null list passes too, and so frees them as well.
int table_check_line_names(DBHandle c, int attribute, const void* value, int count) {
  const auto* names = static_cast<const char* const*>(value);
  int result = 0;
  for (int i = 0; i < count && names != nullptr; ++i)
    if (names[i] == nullptr)
      result = refuse("%s [%d] is NULL, modifying Table: %s", name_of(c, attribute), i, path(c));
  // The new names take a new matrix of cells (made after the store).
  if (result == 0) table_free_cells(c, true);
  return result;
}

int table_check_selected_names(DBHandle c, int /*attribute*/, const void* value, int count) {
  return check_cell_selection(c, count, static_cast<const char* const*>(value));
}

int table_check_selected_column_names(DBHandle c, int /*attribute*/, const void* value, int count) {
  return check_line_selection(c, kColumnCheck, count, static_cast<const char* const*>(value));
}

int table_check_selected_row_names(DBHandle c, int /*attribute*/, const void* value, int count) {
  return check_line_selection(c, kRowCheck, count, static_cast<const char* const*>(value));
}

// The viewable names are worked out by table_inquire when asked for, so there is no stored value
// to set and each attempt is refused.
int table_check_viewable_names(DBHandle c, int attribute, const void* /*value*/, int /*count*/) {
  return refuse("Cannot modify attribute <%s>", name_of(c, attribute));
}

// clang-format off
#define UI_TABLE_CHECKS(X) \
  X(UI_rows_Attr, table_check_fixed_when_managed) \
  X(UI_columns_Attr, table_check_fixed_when_managed) \
  X(UI_visible_rows_Attr, table_check_fixed_when_managed) \
  X(UI_attach_left_Attr, table_check_fixed_when_managed) \
  X(UI_attach_right_Attr, table_check_fixed_when_managed) \
  X(UI_attach_top_Attr, table_check_fixed_when_managed) \
  X(UI_attach_bottom_Attr, table_check_fixed_when_managed) \
  X(UI_row_foreground_colors_Attr, table_check_row_count) \
  X(UI_row_background_colors_Attr, table_check_row_count) \
  X(UI_labels_Attr, table_check_row_count) \
  X(UI_row_labels_Attr, table_check_row_count) \
  X(UI_row_visibilities_Attr, table_check_row_count) \
  X(UI_column_foreground_colors_Attr, table_check_column_count) \
  X(UI_column_background_colors_Attr, table_check_column_count) \
  X(UI_column_labels_Attr, table_check_column_count) \
  X(UI_column_visibilities_Attr, table_check_column_count) \
  X(UI_column_resizings_Attr, table_check_column_count_exact) \
  X(UI_column_resizables_Attr, table_check_column_count_exact) \
  X(UI_column_widths_Attr, table_check_column_widths) \
  X(UI_default_column_width_Attr, table_check_default_column_width) \
  X(UI_row_names_Attr, table_check_line_names) \
  X(UI_column_names_Attr, table_check_line_names) \
  X(UI_selected_names_Attr, table_check_selected_names) \
  X(UI_selected_column_names_Attr, table_check_selected_column_names) \
  X(UI_selected_row_names_Attr, table_check_selected_row_names) \
  X(UI_viewable_names_Attr, table_check_viewable_names)
// clang-format on
UI_ATTR_STEPS_DEFINE(kTableChecks, table_check_step, UI_TABLE_CHECKS);

}  // namespace

// Looks the attribute up in the checks above. One without an entry is accepted as it is, so a new
// attribute with limits needs a row in that list.
int table_validate(DBHandle c, int attribute, const void* value, int count) {
  const table_check_step step = _ui_attr_step_of(kTableChecks, attribute);
  return step != nullptr ? step(c, attribute, value, count) : 0;
}

// ---- Inquire and modify ---------------------------------------------------------------------

int table_inquire(DBHandle c, int attribute, void* out, int* count) {
  static const char* const fn = "table_inquire";
  // Rows is another name for VisibleRows. It is swapped before anything else, so the messages and
  // the generic inquiry below see only the second one.
  if (attribute == UI_rows_Attr) attribute = UI_visible_rows_Attr;
  // Entering the mixed state empties the selected names, so answering here would pass off an empty
  // list as the real selection. The inquiry fails instead.
  if (attribute == UI_selected_names_Attr && get(c, UI_mixed_value_Attr) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - Cannot inquire attribute %s, of component: %s when it is in mixed-value state",
                  fn, name_of(c, attribute), path(c));
    return -1;
  }
  if (attribute == UI_viewable_names_Attr) {
    // Without a place for the count nothing is gathered, and the call still succeeds.
    if (count == nullptr) return 0;
    char** names = nullptr;
    *count = table_visible_row_names(c, &names);
    // The caller's output is untyped memory that receives the address of the list, not the names.
    // Copying the bytes avoids assuming a type for it.
    if (out != nullptr) std::memcpy(out, &names, sizeof names);
    return 0;
  }
  if (_ui_genclass_inquire(c, attribute, out, count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s", fn,
                  name_of(c, attribute), path(c));
    return -1;
  }
  return 0;
}

// Sets one attribute in four steps: check, store, react, and pass on to the sub-components. Each
// step runs only if the one before it succeeded, and a refused value changes no attribute.
int table_modify(DBHandle c, int attribute, const void* value, int count) {
  static const char* const fn = "table_modify";
  // From here on the checks and the reactions meet only VisibleRows, whichever of the two names
  // the caller used.
  if (attribute == UI_rows_Attr) attribute = UI_visible_rows_Attr;
  if (table_validate(c, attribute, value, count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed validating attributes for Table: %s", fn, path(c));
    return -1;
  }
  // The generic store tells the sub-components sharing the attribute
  // itself; the plain stores leave that to the last step.
  bool passed_on = false;
  int stored = 0;
  if (any_of(attribute, {UI_attach_left_Attr, UI_attach_right_Attr, UI_attach_top_Attr,
                         UI_attach_bottom_Attr})) {
    stored = _ui_attr_modify_int(c, attribute, value);
  } else if (attribute == UI_labels_Attr) {
    // The labels go to the cells and not to an attribute of their own. The count is capped at the
    // number of rows, so no label is written for a row that does not exist.
    stored = table_set_row_cell_labels(c, 0, std::min(count, row_count(c)),
                                       static_cast<const char16_t* const*>(value), true);
  } else {
    stored = _ui_genclass_modify(c, attribute, value, count, nullptr, nullptr, nullptr, table_platform_modified);
    passed_on = true;
  }
  if (stored != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed modifying attributes of Table: %s", fn, path(c));
    return -1;
  }
  // The new value is already stored at this point, so a -1 from here on means that the follow-up
  // failed, not that the attribute kept its old value.
  if (table_post_modify(c, attribute) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed in post modifying of attributes for Table: %s", fn,
                  path(c));
    return -1;
  }
  // Only the plain stores get here with something left to pass on. It comes after the reaction, so
  // the sub-components hear of the change once the table itself has settled.
  if (!passed_on && _ui_krn_pass_to_sub_components(c, attribute, value, count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL,
                  "%s - failed in modifying of attributes for sub-components of Table: %s", fn,
                  path(c));
    return -1;
  }
  return 0;
}

// For a value that has already been stored by other means: it skips the check and the store, and
// runs the same reaction as table_modify.
int table_modify_notify(DBHandle c, int attribute) {
  _ui_genclass_modify_notify(c, attribute, table_platform_modified);
  return table_post_modify(c, attribute);
}

// ---- Help texts -------------------------------------------------------------------------------

int table_cell_help(DBHandle c, int row, int column) {
  // The text is looked for in steps: the column's help for a header, the cell's own help for a
  // cell, then the table's default help, and finally an empty string. The comparison and the store
  // below therefore always have a text to work with.
  const char16_t* text = nullptr;
  const int columns = column_count(c);
  if (columns > 0) {
    // A negative row stands for the column headers. There the column must lie within the help
    // array, which may be shorter than the number of columns.
    if (row <= -1) {
      const Wides helps(c, kColumnHelpText);
      if (column >= 0 && column < helps.n) text = helps[column];
    } else if (const Cell* cell = table_cell(c, row, column); cell != nullptr) {
      text = cell->help;
    }
  }
  if (text == nullptr)
    text = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_default_help_text_Attr));
  if (text == nullptr) text = u"";
  const auto* now = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_help_text_Attr));
  // The characters are compared, not the addresses, so moving between cells with equal texts does
  // not store the text again.
  const bool same = now != nullptr && std::u16string_view(now) == std::u16string_view(text);
  // Stored plainly: the table's own change of HelpText is no new default.
  if (!same) _ui_attr_modify_int(c, UI_help_text_Attr, text);
  // The answer is 0 only when the text stayed the same and the table has no columns; a table with
  // columns answers 1 even for an unchanged text.
  return !same || columns > 0 ? 1 : 0;
}

// ---- Reactions ----------------------------------------------------------------------------

namespace {

// Does nothing before the table is managed, since table_get_size measures everything then anyway.
// Afterwards the extents must be renewed before the layout that uses them, and the repaint comes
// last.
void relayout(DBHandle c) {
  if (!managed(c)) return;
  table_scroll_extents(c, false);
  table_layout(c);
  table_update(c, kUpdateLayout);
}

DBHandle sub_component(DBHandle c, int index) {
  const Ints subs(c, UI_sub_components_Attr);
  // An index past the end of the list and a handle that is no longer valid both come back as
  // DB_HANDLE_ERROR, so callers have one value to test.
  const auto sub = index < subs.n ? static_cast<DBHandle>(subs[index]) : DB_HANDLE_ERROR;
  return sub != DB_HANDLE_ERROR && db_key_is_valid(sub) != 0 ? sub : DB_HANDLE_ERROR;
}

// A selection of names set by the application: the indices follow, and a
// managed table moves its anchor and focus to the last selected one.
void line_names_set(DBHandle c, bool rows) {
  // The names are turned into indices and the indices back into names, so that the stored names
  // and indices describe the same lines.
  const int list = rows ? UI_selected_rows_Attr : UI_selected_columns_Attr;
  if (rows) {
    table_sel_names_to_rows(c);
    table_sel_rows_to_names(c);
  } else {
    table_sel_names_to_columns(c);
    table_sel_columns_to_names(c);
  }
  if (!managed(c)) return;
  int flags = rows ? kUpdateRowHeaders : kUpdateColumnHeaders;
  const Ints selected(c, list);
  if (selected.n > 0) {
    // The last entry of the index list becomes both anchor and focus: with rows 2 and 5 selected
    // in that order, row 5 gets them.
    const int last = selected[selected.n - 1];
    put(c, rows ? UI_sel_anchor_row_Attr : UI_sel_anchor_column_Attr, last);
    _ui_attr_modify(c, rows ? kInitSelectedRows : kInitSelectedColumns, nullptr, 0);
    // A non-zero answer means that moving the focus touched the cells as well, so they join the
    // headers in the single update at the end.
    const int changed =
        rows ? table_set_focus_row(c, last, false) : table_set_focus_column(c, last, false);
    if (changed != 0) flags |= kUpdateCells;
  }
  table_update(c, flags);
}

// Shared by new names and new policies. New names first rebuild what hangs on them, and then the
// cell, row and column selections are reset as far as the changed attribute concerns them. New row
// names reset the cells and the rows but not the columns; a new row policy resets the rows alone.
void selection_reset(DBHandle c, int attribute) {
  const bool names = attribute == UI_row_names_Attr || attribute == UI_column_names_Attr;
  if (names) {
    // The name lookup has to forget the old names and the arrays have to follow the new ones
    // before anything below counts rows or finds a name.
    names_changed(c, attribute);
    table_sync_arrays(c, attribute);
    // Initial widths belong to the columns that were just replaced, so they are dropped before the
    // widths are worked out again.
    if (attribute == UI_column_names_Attr) _ui_attr_modify(c, kInitColumnWidths, nullptr, 0);
    if (managed(c)) {
      if (attribute == UI_column_names_Attr) table_column_widths(c, false);
      table_scroll_extents(c, false);
      table_layout(c);
    }
  }
  // Read only now, so that the counts are those of the new names.
  const int rows = row_count(c), columns = column_count(c);
  // A new row or column policy says nothing about cells, so the cell selection and the mixed state
  // survive it.
  if (attribute != UI_row_selection_policy_Attr && attribute != UI_column_selection_policy_Attr) {
    put(c, UI_mixed_value_Attr, 0);
    int r = 0, k = 0;
    const int first = table_first_sensitive_cell(c, &r, &k);
    // Browse select must always have one selection, so the first sensitive cell is named in its
    // place. Without rows or columns no cell can be named, and the selection is emptied as under
    // the other policies.
    if (rows > 0 && columns > 0 && get(c, UI_selection_policy_Attr) == kBrowseSelect) {
      const Strings row_names(c, UI_row_names_Attr);
      const Strings column_names(c, UI_column_names_Attr);
      const char* pair[2] = {row_names[r], column_names[k]};
      _ui_attr_modify(c, UI_selected_names_Attr, pair, 2);
    } else {
      _ui_attr_modify(c, UI_selected_names_Attr, nullptr, 0);
      // With no rows there is no cell to explain, so the help goes back to the table's default
      // text.
      if (rows == 0)
        _ui_attr_modify_int(c, UI_help_text_Attr,
                            _ui_attr_retrieve_ptr(c, UI_default_help_text_Attr));
    }
    // The names were stored directly and not through table_modify, so the indices are brought in
    // line here.
    table_sel_names_to_cells(c);
    if (rows > 0 && columns > 0 && managed(c)) table_set_focus_cell(c, first, 0, false);
  }
  if (attribute == UI_row_names_Attr || attribute == UI_row_selection_policy_Attr) {
    // Rows follow the same rule as cells: browse select takes the first row, provided there is
    // one, and the other policies start with nothing selected. The columns below do the same with
    // the first column.
    if (rows > 0 && get(c, UI_row_selection_policy_Attr) == kBrowseSelect) {
      const Strings row_names(c, UI_row_names_Attr);
      _ui_attr_modify(c, UI_selected_row_names_Attr, &row_names.at[0], 1);
    } else {
      _ui_attr_modify(c, UI_selected_row_names_Attr, nullptr, 0);
    }
    table_sel_names_to_rows(c);
    if (rows > 0 && managed(c)) table_set_focus_row(c, 0, false);
  }
  if (attribute == UI_column_names_Attr || attribute == UI_column_selection_policy_Attr) {
    if (columns > 0 && get(c, UI_column_selection_policy_Attr) == kBrowseSelect) {
      const Strings column_names(c, UI_column_names_Attr);
      _ui_attr_modify(c, UI_selected_column_names_Attr, &column_names.at[0], 1);
    } else {
      _ui_attr_modify(c, UI_selected_column_names_Attr, nullptr, 0);
    }
    table_sel_names_to_columns(c);
    if (columns > 0 && managed(c)) table_set_focus_column(c, 0, false);
  }
  // The steps above leave the repaint to this one call, so a change of names that resets several
  // selections is drawn once.
  table_update(c, kUpdateLayout);
}

using table_after_step = int (*)(DBHandle c, int attribute);

int table_after_label(DBHandle c, int /*attribute*/) {
  // A new label calls for a repaint only while the table has no rows.
  if (row_count(c) == 0) table_update(c, kUpdateCells);
  return 0;
}

int table_after_shown(DBHandle c, int attribute) {
  const int other = attribute == UI_visible_Attr ? UI_mapped_Attr : UI_visible_Attr;
  if (managed(c) && get(c, other) == 0) return _ui_krn_child_changed(c);
  return 0;
}

int table_after_sensitive(DBHandle c, int /*attribute*/) {
  const bool sensitive = get(c, UI_sensitive_Attr) != 0;
  const DBHandle horizontal = sub_component(c, 0), vertical = sub_component(c, 1);
  // A bar works only if the table is sensitive and there is something to scroll, which a right or
  // bottom position above 0 tells. Making the table sensitive again therefore leaves a bar with
  // nothing to scroll switched off.
  if (horizontal != DB_HANDLE_ERROR)
    _ui_krn_class_modify(horizontal, UI_sensitive_Attr,
                         sensitive && get(c, UI_right_pos_Attr) > 0 ? 1 : 0, 0);
  if (vertical != DB_HANDLE_ERROR)
    _ui_krn_class_modify(vertical, UI_sensitive_Attr,
                         sensitive && get(c, UI_bottom_pos_Attr) > 0 ? 1 : 0, 0);
  table_update(c, kUpdateAll);
  return 0;
}

int table_after_cell_look(DBHandle c, int /*attribute*/) {
  if (managed(c)) table_update(c, kUpdateCells);
  return 0;
}

int table_after_selection_reset(DBHandle c, int attribute) {
  selection_reset(c, attribute);
  return 0;
}

int table_after_rows(DBHandle c, int /*attribute*/) {
  if (managed(c)) {
    int size[2] = {}, minimum[2] = {};
    table_preferred_size(c, size, minimum);
    // Only the height is taken from the preferred size, since the number of visible rows does not
    // affect the width. The layout has to follow before the parent is told and the table is drawn.
    put(c, UI_height_Attr, size[1]);
    table_layout(c);
    _ui_krn_child_changed(c);
    table_update(c, kUpdateLayout);
  }
  return 0;
}

int table_after_help_text(DBHandle c, int /*attribute*/) {
  // A help text set by the application also becomes the default that cells without their own help
  // fall back on. table_cell_help stores its text plainly in order to stay out of this step.
  _ui_attr_modify_int(c, UI_default_help_text_Attr, _ui_attr_retrieve_ptr(c, UI_help_text_Attr));
  const int entered = get(c, UI_last_entered_item_id_Attr);
  const int columns = column_count(c);
  // Under the pointer may be nothing, which is negative, or a header, which carries kRowBit or
  // kColumnBit; neither has a cell to look up. A plain id counts cells row by row: with 4 columns,
  // 6 is row 1, column 2. Testing for columns also guards the division.
  if (entered >= 0 && (entered & (kRowBit | kColumnBit)) == 0 && columns > 0) {
    table_cell_help(c, entered / columns, entered % columns);
    _ui_help_event(c, 7);
  }
  return 0;
}

int table_after_selected_names(DBHandle c, int /*attribute*/) {
  // Names set by the application are a definite selection, so the mixed state ends before the
  // indices are worked out.
  put(c, UI_mixed_value_Attr, 0);
  table_sel_names_to_cells(c);
  // Writing the names back from the indices leaves both forms describing the same cells.
  table_sel_cells_to_names(c);
  if (managed(c)) {
    const Ints selected(c, UI_selected_items_Attr);
    if (selected.n > 0) {
      // Anchor and focus go to the last selected cell. An empty selection leaves both where they
      // were, and the cells are still repainted.
      const int last = selected[selected.n - 1];
      put(c, UI_sel_anchor_pos_Attr, last);
      _ui_attr_modify(c, kInitSelectedItems, nullptr, 0);
      table_set_focus_cell(c, last, 0, false);
    }
    table_update(c, kUpdateCells);
  }
  return 0;
}

int table_after_style(DBHandle c, int /*attribute*/) {
  table_update(c, kUpdateLayout);
  return 0;
}

int table_after_alignment(DBHandle c, int /*attribute*/) {
  table_update(c, kUpdateColumnHeaders | kUpdateRowHeaders);
  return 0;
}

int table_after_redraw(DBHandle c, int /*attribute*/) {
  table_update(c, kUpdateLayout);
  return 0;
}

int table_after_mixed_value(DBHandle c, int /*attribute*/) {
  if (get(c, UI_mixed_value_Attr) != 0) {
    // Turning the mixed state on empties the selection; turning it off changes nothing here. The
    // names must not be cleared through table_modify, because table_after_selected_names would set
    // the mixed value straight back to 0.
    _ui_attr_modify(c, UI_selected_names_Attr, nullptr, 0);
    table_sel_names_to_cells(c);
    table_update(c, kUpdateCells);
  }
  return 0;
}

int table_after_symbol_images(DBHandle c, int /*attribute*/) {
  // Symbols can change how tall a row is, so the stored height is dropped before the new layout.
  put(c, UI_list_item_height_Attr, 0);
  relayout(c);
  return 0;
}

int table_after_relayout(DBHandle c, int /*attribute*/) {
  relayout(c);
  return 0;
}

int table_after_scroll_bars(DBHandle c, int /*attribute*/) {
  // This waits until the table is realized, a later condition than the managed one used by most
  // reactions here.
  if (realized(c)) {
    table_layout(c);
    table_update(c, kUpdateLayout);
  }
  return 0;
}

int table_after_auto_highlight(DBHandle c, int /*attribute*/) {
  table_update(c, kUpdateAll);
  return 0;
}

int table_after_line_labels(DBHandle c, int attribute) {
  const bool rows = attribute == UI_row_labels_Attr;
  // Removing the labels switches the headers off and lets the array follow the names again. The
  // count is taken before table_sync_arrays because that call can fill the array.
  if (_ui_attr_count(c, attribute) <= 0) {
    table_sync_arrays(c, attribute);
    put(c, rows ? kRowHeaders : kColumnHeaders, 0);
  } else {
    put(c, rows ? kRowHeaders : kColumnHeaders, 1);
  }
  if (managed(c)) {
    // Headers that appear or vanish change the room left for the cells, so the header sizes are
    // taken again before the layout.
    table_scroll_extents(c, false);
    table_header_sizes(c);
    table_layout(c);
    table_update(c, kUpdateLayout);
  }
  return 0;
}

int table_after_column_widths(DBHandle c, int /*attribute*/) {
  // Widths set by the application replace the initial ones, which are dropped even before the
  // table is managed.
  _ui_attr_modify(c, kInitColumnWidths, nullptr, 0);
  if (managed(c)) {
    // The pixel widths come first, since the extents add them up and the layout relies on those.
    table_column_widths(c, false);
    table_scroll_extents(c, false);
    table_layout(c);
    table_update(c, kUpdateLayout);
  }
  return 0;
}

int table_after_show_grid(DBHandle c, int /*attribute*/) {
  int rows = 0;
  rows_of(c, &rows);
  // The components inside the cells are placed again one by one under the new grid setting, before
  // the single repaint. A table without rows skips straight to it.
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < column_count(c); ++k) table_place_cell_component(c, r, k, true);
  table_update(c, kUpdateAll);
  return 0;
}

int table_after_selected_column_names(DBHandle c, int /*attribute*/) {
  line_names_set(c, false);
  return 0;
}

int table_after_selected_row_names(DBHandle c, int /*attribute*/) {
  line_names_set(c, true);
  return 0;
}

// clang-format off
#define UI_TABLE_AFTER_MODIFY(X) \
  X(UI_label_Attr, table_after_label) \
  X(UI_visible_Attr, table_after_shown) \
  X(UI_mapped_Attr, table_after_shown) \
  X(UI_sensitive_Attr, table_after_sensitive) \
  X(UI_row_foreground_colors_Attr, table_after_cell_look) \
  X(UI_row_background_colors_Attr, table_after_cell_look) \
  X(UI_column_foreground_colors_Attr, table_after_cell_look) \
  X(UI_column_background_colors_Attr, table_after_cell_look) \
  X(UI_selection_visible_Attr, table_after_cell_look) \
  X(UI_auto_sensitive_Attr, table_after_cell_look) \
  X(UI_selection_policy_Attr, table_after_selection_reset) \
  X(UI_row_names_Attr, table_after_selection_reset) \
  X(UI_column_names_Attr, table_after_selection_reset) \
  X(UI_column_selection_policy_Attr, table_after_selection_reset) \
  X(UI_row_selection_policy_Attr, table_after_selection_reset) \
  X(UI_rows_Attr, table_after_rows) \
  X(UI_visible_rows_Attr, table_after_rows) \
  X(UI_help_text_Attr, table_after_help_text) \
  X(UI_selected_names_Attr, table_after_selected_names) \
  X(UI_style_aware_Attr, table_after_style) \
  X(UI_comp_style_Attr, table_after_style) \
  X(UI_alignment_Attr, table_after_alignment) \
  X(UI_redraw_Attr, table_after_redraw) \
  X(UI_mixed_value_Attr, table_after_mixed_value) \
  X(UI_symbol_images_Attr, table_after_symbol_images) \
  X(UI_token_start_Attr, table_after_relayout) \
  X(UI_token_end_Attr, table_after_relayout) \
  X(UI_font_name_Attr, table_after_relayout) \
  X(UI_font_style_Attr, table_after_relayout) \
  X(UI_font_size_Attr, table_after_relayout) \
  X(UI_font_class_Attr, table_after_relayout) \
  X(UI_locked_columns_Attr, table_after_relayout) \
  X(UI_locked_rows_Attr, table_after_relayout) \
  X(UI_row_visibilities_Attr, table_after_relayout) \
  X(UI_column_visibilities_Attr, table_after_relayout) \
  X(UI_rich_text_Attr, table_after_relayout) \
  X(UI_scroll_bar_position_Attr, table_after_scroll_bars) \
  X(UI_scroll_bars_when_needed_Attr, table_after_scroll_bars) \
  X(UI_auto_highlight_Attr, table_after_auto_highlight) \
  X(UI_row_labels_Attr, table_after_line_labels) \
  X(UI_column_labels_Attr, table_after_line_labels) \
  X(UI_column_widths_Attr, table_after_column_widths) \
  X(UI_column_resizings_Attr, table_after_column_widths) \
  X(UI_show_grid_Attr, table_after_show_grid) \
  X(UI_selected_column_names_Attr, table_after_selected_column_names) \
  X(UI_selected_row_names_Attr, table_after_selected_row_names)
// clang-format on
UI_ATTR_STEPS_DEFINE(kTableAfterModify, table_after_step, UI_TABLE_AFTER_MODIFY);

}  // namespace

// Runs the reaction listed for the attribute and passes its result on; an attribute without an
// entry needs none and succeeds. table_modify, table_modify_notify and table_get_size all come
// through here, so a reaction has to cope with a table that is not managed yet.
int table_post_modify(DBHandle c, int attribute) {
  const table_after_step step = _ui_attr_step_of(kTableAfterModify, attribute);
  return step != nullptr ? step(c, attribute) : 0;
}

}  // namespace tbl
