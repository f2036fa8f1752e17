// The Table's attributes as an application sets and reads them: the checks
// of new values with their messages, the mixed-value state, the reactions
// to new name lists, labels and policies; one cell, column or row read and
// changed through an attribute list; the selections as names and indices.
#include "rtlcore/memmgr.h"
#include "table_fixture.h"
#include "uikernel/operations.h"

namespace table_tests {
namespace {

// ---- Checks of new values --------------------------------------------------------------------

struct Refusal {
  const char* what;
  // The attribute, then its value or its count and array. The loop below appends the 0 that closes
  // the list.
  std::vector<intptr_t> words;
  const char* message;  // "" when the change is taken
};

TEST_F(TableTest, NewValuesAreCheckedWithTheirMessages) {
  static const int kWidth513[] = {8, 513, 8};
  static const int kWidth512[] = {8, 512, 0};
  // Two entries are out of range here, -1 and 600; the expected message names index 0, the first
  // of them.
  static const int kWidthNegative[] = {-1, 8, 600};
  // This serves two cases: with count 3 as a list that is no whole number of row-column pairs, and
  // with count 1 as a value for the names on show.
  static const char* const kThree[] = {"r0", "c0", "r1"};
  static const char* const kTwoPairs[] = {"r0", "c0", "r1", "c1"};
  static const char* const kUnknownRow[] = {"r0", "c0", "zz", "c1"};
  static const char* const kNullColumn[] = {"r0", nullptr};
  static const char* const kNullName[] = {"a", nullptr, "b"};
  const Refusal cases[] = {
      {"a width of 513", {UI_column_widths_Attr, 3, word(kWidth513)},
       "ColumnWidths [1] must be <= 512, modifying Table: t"},
      {"widths of 512 and 0", {UI_column_widths_Attr, 3, word(kWidth512)}, ""},
      {"a negative width", {UI_column_widths_Attr, 3, word(kWidthNegative)},
       "ColumnWidths [0] must be >= 0, modifying Table: t"},
      {"no widths for three columns", {UI_column_widths_Attr, 0, 0},
       "Number of: ColumnWidths, does not match number of: ColumnNames, modifying Table: t"},
      {"no resizings for three columns", {UI_column_resizings_Attr, 0, 0},
       "Number of: ColumnResizings, does not match number of: ColumnNames, modifying Table: t"},
      {"a default width of 513", {UI_default_column_width_Attr, 513},
       "DefaultColumnWidth must be <= 512, modifying Table: t"},
      {"a negative default width", {UI_default_column_width_Attr, -2},
       "DefaultColumnWidth must be >= 0, modifying Table: t"},
      {"three selected names", {UI_selected_names_Attr, 3, word(kThree)},
       "Must set Table selections in row-column pairs"},
      {"two cells of a single-select table", {UI_selected_names_Attr, 4, word(kTwoPairs)},
       "Table is UI_SINGLE_SELECT, but trying to set 2 selections"},
      {"a null column name", {UI_selected_names_Attr, 2, word(kNullColumn)},
       "Column name 0 is NULL in Table t"},
      {"a null row name in RowNames", {UI_row_names_Attr, 3, word(kNullName)},
       "RowNames [1] is NULL, modifying Table: t"},
      {"the names on show", {UI_viewable_names_Attr, 1, word(kThree)},
       "Cannot modify attribute <_ViewableNames>"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh table, so an accepted change such as the widths 8, 512, 0 cannot
    // reach the next case.
    const DBHandle t = three_by_three();
    const std::string before = dump(t);
    std::string messages;
    std::vector<intptr_t> words = c.words;
    // The 0 goes in before the cursor takes words.data(), because push_back may move the storage.
    words.push_back(0);
    // The capture starts once the table is made, so only what the change itself says is compared.
    zvt::CaptureStd capture(2);
    ui_arg_cursor args(words.data());
    const int result = _ui_krn_vmodify(t, &args);
    messages = said_lines(capture.text());
    if (*c.message == 0) {
      EXPECT_EQ(result, 0) << messages;
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_TRUE(said(messages, std::string("-ERROR, ") + c.message)) << messages;
      // A refusal must leave the cells as they were; the dump taken before the call shows that.
      EXPECT_EQ(dump(t), before);
    }
  }
  // The cell check against a multiple-select table: an unknown row.
  const DBHandle t = three_by_three("(t.SelectionPolicy 3)");
  std::string messages;
  // Policy 3 lets two pairs through the count check; a single-select table refuses two selections,
  // as the cases above show, and the row lookup is what is wanted here.
  EXPECT_EQ(modify(t, {UI_selected_names_Attr, 4, word(kUnknownRow)}, &messages), -1);
  EXPECT_TRUE(said(messages, "Did not find row <zz> in Table t")) << messages;
}

// Once managed, a table that is not resizeable refuses VisibleRows and Rows alike and keeps its 4
// visible rows, although it holds three rows of cells. A resizeable one takes the new number and
// grows with it.
TEST_F(TableTest, AManagedTableTakesNewRowsOnlyWhenResizeable) {
  const DBHandle t = three_by_three("", true);
  ASSERT_TRUE(tbl::managed(t));
  std::string messages;
  EXPECT_EQ(modify(t, {UI_visible_rows_Attr, 2}, &messages), -1);
  EXPECT_TRUE(said(messages, "Cannot modify VisibleRows after managing Table: t")) << messages;
  EXPECT_EQ(modify(t, {UI_rows_Attr, 2}, &messages), -1);
  EXPECT_EQ(get(t, UI_visible_rows_Attr), 4);

  const DBHandle r = three_by_three("(t.Resizeable True)", true);
  const int height = get(r, UI_height_Attr);
  const int row = get(r, UI_list_item_height_Attr);
  // With a row height of 0 the height check below would pass without the table having grown.
  ASSERT_GT(row, 0);
  EXPECT_EQ(modify(r, {UI_rows_Attr, 6}, &messages), 0) << messages;
  EXPECT_EQ(get(r, UI_visible_rows_Attr), 6);
  // The table starts with 4 visible rows, so asking for 6 adds 6 - 4 = 2 row heights.
  EXPECT_EQ(get(r, UI_height_Attr), height + 2 * row);
  // Rows is another name of VisibleRows.
  int rows = 0;
  ASSERT_EQ(_ui_krn_inquire(r, UI_rows_Attr, &rows, 0), 0);
  EXPECT_EQ(rows, 6);
}

struct LineSelection {
  const char* what;
  // The policy numbers are 0 for no select, 1 single, 2 browse, 3 multiple and 4 extended; rows,
  // columns and cells each have a policy attribute of their own.
  int attribute, policy_attribute, policy;
  std::vector<const char*> names;
  // An empty text means the selection is taken.
  const char* message;
};

// The number of names is checked as listed, repeats included: r0, r1, r2, r0 counts as 4 against 3
// rows and is refused, while c2, c0, c2 counts as 3 against 3 columns and is taken. A browse
// selection may not be emptied.
TEST_F(TableTest, RowAndColumnSelectionsAreCheckedAgainstTheirPolicies) {
  const LineSelection cases[] = {
      {"rows, none", UI_selected_row_names_Attr, UI_row_selection_policy_Attr, 0, {"r0"},
       "Rows are UI_NO_SELECT, but trying to set 1 selections"},
      {"rows, single", UI_selected_row_names_Attr, UI_row_selection_policy_Attr, 1, {"r0", "r1"},
       "Rows are UI_SINGLE_SELECT, but trying to set 2 selections"},
      {"rows, browse, empty", UI_selected_row_names_Attr, UI_row_selection_policy_Attr, 2, {},
       "Rows are UI_BROWSE_SELECT but trying to set 0 selections"},
      {"rows, too many", UI_selected_row_names_Attr, UI_row_selection_policy_Attr, 3,
       {"r0", "r1", "r2", "r0"}, "Table has 3 rows, but trying to set 4 selections"},
      {"rows, unknown", UI_selected_row_names_Attr, UI_row_selection_policy_Attr, 3, {"r0", "rx"},
       "Did not find row <rx> in Table t"},
      {"rows, null", UI_selected_row_names_Attr, UI_row_selection_policy_Attr, 3, {"r0", nullptr},
       "Row name 1 is NULL in Table t"},
      {"columns, browse, empty", UI_selected_column_names_Attr, UI_column_selection_policy_Attr, 2,
       {}, "Columns are UI_BROWSE_SELECT but trying to set 0 selections"},
      {"columns, unknown", UI_selected_column_names_Attr, UI_column_selection_policy_Attr, 4,
       {"cx"}, "Did not find column <cx> in Table t"},
      {"cells, browse, empty", UI_selected_names_Attr, UI_selection_policy_Attr, 2, {},
       "Table is UI_BROWSE_SELECT but trying to set 0 selections"},
      {"cells, none", UI_selected_names_Attr, UI_selection_policy_Attr, 0, {"r0", "c0"},
       "Table is UI_NO_SELECT, but trying to set 1 selections"},
      {"columns, extended", UI_selected_column_names_Attr, UI_column_selection_policy_Attr, 4,
       {"c2", "c0", "c2"}, ""},
  };
  for (const LineSelection& c : cases) {
    SCOPED_TRACE(c.what);
    const DBHandle t = three_by_three();
    // The policy is set in a call of its own first, so the selection that follows is judged by it.
    ASSERT_EQ(modify(t, {c.policy_attribute, c.policy}), 0);
    std::string messages;
    // An empty list is passed as count 0 with a null pointer, since data() of an empty vector has
    // no element to point at.
    const int result = modify(t, {c.attribute, static_cast<intptr_t>(c.names.size()),
                                  word(c.names.empty() ? nullptr : c.names.data())},
                              &messages);
    if (*c.message == 0) {
      EXPECT_EQ(result, 0) << messages;
    } else {
      EXPECT_EQ(result, -1);
      EXPECT_TRUE(said(messages, c.message)) << messages;
    }
  }
  // A column listed twice is selected once, and the names follow the indices.
  const DBHandle t = three_by_three("(t.ColumnSelectionPolicy 4)");
  static const char* const kTwice[] = {"c2", "c0", "c2"};
  ASSERT_EQ(modify(t, {UI_selected_column_names_Attr, 3, word(kTwice)}), 0);
  // The indices come back in column order, not in the order given: c2, c0, c2 becomes 0, 2.
  EXPECT_EQ(ints(t, UI_selected_columns_Attr), (std::vector<int>{0, 2}));
  EXPECT_EQ(strings(t, UI_selected_column_names_Attr), (std::vector<std::string>{"c0", "c2"}));
}

// Mixed value is a state laid over a selection: the indices then read as empty and asking for the
// names is an error. Setting a selection ends the state, with no need to reset the attribute by
// hand.
TEST_F(TableTest, TheMixedValueStateHidesTheSelectionUntilTheNextOne) {
  const DBHandle t = three_by_three("(t.SelectionPolicy 3)");
  static const char* const kPair[] = {"r1", "c2"};
  ASSERT_EQ(modify(t, {UI_selected_names_Attr, 2, word(kPair)}), 0);
  // Cells are numbered row by row, so r1, c2 in three columns is 1 * 3 + 2 = 5.
  ASSERT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{5}));
  ASSERT_EQ(modify(t, {UI_mixed_value_Attr, 1}), 0);
  EXPECT_TRUE(ints(t, UI_selected_items_Attr).empty());
  char** names = nullptr;
  int count = 0;
  zvt::CaptureStd capture(2);
  // The names fail with -1 instead of coming back as an empty list, so a caller must look at the
  // result before using names or count.
  EXPECT_EQ(_ui_krn_inquire(t, UI_selected_names_Attr, &count, &names, 0), -1);
  EXPECT_TRUE(said(said_lines(capture.text()),
                   "table_inquire - Cannot inquire attribute _SelectedNames, of component: t when "
                   "it is in mixed-value state"))
      << capture.text();
  ASSERT_EQ(modify(t, {UI_selected_names_Attr, 2, word(kPair)}), 0);
  EXPECT_EQ(get(t, UI_mixed_value_Attr), 0);
  ASSERT_EQ(_ui_krn_inquire(t, UI_selected_names_Attr, &count, &names, 0), 0);
  // The count is of strings, not of cells: one selected cell gives a row name and a column name.
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(names[0], "r1");
  EXPECT_STREQ(names[1], "c2");
  // The list belongs to the caller after the inquiry and is given back with the same attribute and
  // count.
  _ui_krn_free(UI_selected_names_Attr, count, &names, 0);
}

TEST_F(TableTest, NewRowNamesTakeANewMatrixOfDefaultCells) {
  const DBHandle t = three_by_three();
  // Puts a PushButton named b into cell (0, 0), to see what becomes of a child whose cell goes
  // away.
  ASSERT_EQ(op(t, UI_cell_add_component_Op, {word("r0"), word("c0"), word("b"), word("PushButton"), 0}), 0);
  static const char* const kNames[] = {"a", "b2"};
  ASSERT_EQ(modify(t, {UI_row_names_Attr, 2, word(kNames)}), 0);
  // Every cell is empty afterwards, though the columns are unchanged: no text is carried over from
  // the old rows.
  EXPECT_EQ(dump(t), "a: . . .\nb2: . . .\n");
  // The child stays the table's, out of sight.
  const DBHandle b = find(t, "b");
  ASSERT_NE(b, DB_HANDLE_ERROR);
  EXPECT_EQ(get(b, UI_x_Attr), tbl::kUnplaced);
  // The arrays kept per row follow the new count: two empty labels, and two rows that are both
  // visible.
  EXPECT_EQ(wide(t, UI_row_labels_Attr), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(ints(t, UI_row_visibilities_Attr), (std::vector<int>{1, 1}));
}

TEST_F(TableTest, NewColumnNamesResetEverythingKeptPerColumn) {
  // The default width 5 differs from each of the widths 1, 2, 3, so the check below can tell a
  // reset width from one that was kept.
  const DBHandle t = three_by_three("(t.ColumnSelectionPolicy 3) (t.DefaultColumnWidth 5) (t.ColumnWidths 1 2 3)");
  ASSERT_EQ(op(t, UI_column_index_modify_Op, {1, UI_help_text_Attr, word(u"tip"), UI_sort_arrow_Attr, 1, 0}), 0);
  static const char* const kPicked[] = {"c1"};
  ASSERT_EQ(modify(t, {UI_selected_column_names_Attr, 1, word(kPicked)}), 0);
  // Setting the arrow of column 1 alone makes an array for all three columns, with 0 for the
  // others.
  ASSERT_EQ(ints(t, tbl::kColumnSortArrows), (std::vector<int>{0, 1, 0}));
  static const char* const kNames[] = {"x", "y"};
  ASSERT_EQ(modify(t, {UI_column_names_Attr, 2, word(kNames)}), 0);
  EXPECT_EQ(dump(t), "r0: . .\nr1: . .\nr2: . .\n");
  // Both new columns take the default width 5; the old 1 and 2 are not reused for the first two.
  EXPECT_EQ(ints(t, UI_column_widths_Attr), (std::vector<int>{5, 5}));
  EXPECT_TRUE(wide(t, tbl::kColumnHelpText).empty());
  EXPECT_TRUE(ints(t, tbl::kColumnSortArrows).empty());
  // The selected column c1 no longer exists, so names and indices must both be emptied; the two
  // are kept as separate attributes.
  EXPECT_TRUE(strings(t, UI_selected_column_names_Attr).empty());
  EXPECT_TRUE(ints(t, UI_selected_columns_Attr).empty());
}

TEST_F(TableTest, ABrowsePolicySelectsTheFirstSensitiveCell) {
  const DBHandle t = three_by_three();
  // All of row 0 and then (1, 0) are made insensitive. The search goes row by row, so the first
  // cell left is (1, 1), which is 1 * 3 + 1 = 4.
  for (int k = 0; k < 3; ++k) tbl::table_cell(t, 0, k)->flags &= ~tbl::kSensitiveBit;
  tbl::table_cell(t, 1, 0)->flags &= ~tbl::kSensitiveBit;
  ASSERT_EQ(modify(t, {UI_selection_policy_Attr, 2}), 0);
  EXPECT_EQ(strings(t, UI_selected_names_Attr), (std::vector<std::string>{"r1", "c1"}));
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{4}));
  // Setting the same policy again selects again.
  ASSERT_EQ(modify(t, {UI_selected_names_Attr, 0, 0}), -1);
  // Single select, unlike browse, can stand with nothing selected, and the change of policy leaves
  // it so.
  ASSERT_EQ(modify(t, {UI_selection_policy_Attr, 1}), 0);
  EXPECT_TRUE(strings(t, UI_selected_names_Attr).empty());
}

TEST_F(TableTest, RowLabelsSwitchTheRowHeaders) {
  const DBHandle t = three_by_three();
  EXPECT_EQ(get(t, tbl::kRowHeaders), 0);
  static const char16_t* const kLabels[] = {u"A", u"B", u"C"};
  ASSERT_EQ(modify(t, {UI_row_labels_Attr, 3, word(kLabels)}), 0);
  // The headers follow from the labels: setting some turns them on and setting none turns them
  // off, without the header attribute being touched by the test.
  EXPECT_EQ(get(t, tbl::kRowHeaders), 1);
  ASSERT_EQ(modify(t, {UI_row_labels_Attr, 0, 0}), 0);
  EXPECT_EQ(get(t, tbl::kRowHeaders), 0);
  // Removed labels read as one empty text per row, not as an empty list, so the array still
  // matches the rows.
  EXPECT_EQ(wide(t, UI_row_labels_Attr), (std::vector<std::string>{"", "", ""}));
  // The column labels likewise.
  ASSERT_EQ(modify(t, {UI_column_labels_Attr, 3, word(kLabels)}), 0);
  EXPECT_EQ(get(t, tbl::kColumnHeaders), 1);
  ASSERT_EQ(modify(t, {UI_column_labels_Attr, 0, 0}), 0);
  EXPECT_EQ(get(t, tbl::kColumnHeaders), 0);
  // Labels sets the cell labels of the rows, split at tabs.
  static const char16_t* const kLines[] = {u"a\tb", u"", u"\t\tz"};
  ASSERT_EQ(modify(t, {UI_labels_Attr, 3, word(kLines)}), 0);
  // In the first line the third cell has no text and its old label 02 is cleared. Two leading tabs
  // skip two cells, which puts z into the third.
  EXPECT_EQ(dump(t), "r0: a b .\nr1: . . .\nr2: . . z\n");
}

// ---- One cell ----------------------------------------------------------------------------------

TEST_F(TableTest, ACellAnswersItsAttributes) {
  const DBHandle t = three_by_three();
  // The first 0 after UI_label_Attr is a null label, the second closes the list. The cell then has
  // no label, which the inquiry below must turn into an empty text.
  ASSERT_EQ(op(t, UI_cell_index_modify_Op, {1, 1, UI_label_Attr, 0, 0}), 0);
  char16_t* label = nullptr;
  char16_t* help = nullptr;
  char* link = nullptr;
  char* child = nullptr;
  // The starting values differ from the expected answers, so an attribute the inquiry skips shows
  // up as a failure.
  int foreground = 0, sensitive = -1, attach_right = -1, selected = -1, offset = -1;
  ASSERT_EQ(op(t, UI_cell_inquire_Op,
               {word("r1"), word("c1"), UI_label_Attr, word(&label), UI_help_text_Attr, word(&help),
                UI_link_Attr, word(&link), UI_component_Attr, word(&child), UI_foreground_color_Attr,
                word(&foreground), UI_sensitive_Attr, word(&sensitive), UI_attach_right_Attr,
                word(&attach_right), UI_selected_Attr, word(&selected), UI_top_offset_Attr,
                word(&offset), 0}),
            0);
  // Texts a cell lacks are empty, never null.
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(narrow(label), "");
  ASSERT_NE(help, nullptr);
  ASSERT_NE(link, nullptr);
  EXPECT_STREQ(child, "");
  // A cell without a colour of its own answers -1, as 0 would be a value like any other.
  EXPECT_EQ(foreground, -1);
  EXPECT_EQ(sensitive, 1);
  EXPECT_EQ(attach_right, 0);
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(offset, 0);
  // The four texts belong to the caller after the inquiry and have to be freed one by one.
  for (void* p : {static_cast<void*>(label), static_cast<void*>(help), static_cast<void*>(link),
                  static_cast<void*>(child)})
    freemem(p);
  // Outside the table the cell operations fail without a message.
  std::string messages;
  // Rows are numbered from 0, so 3 is the first index past a table of three.
  EXPECT_EQ(op(t, UI_cell_index_inquire_Op, {3, 0, UI_label_Attr, word(&label), 0}, &messages), -1);
  EXPECT_FALSE(said(messages, "APPLICATION")) << messages;
}

TEST_F(TableTest, ACellTakesItsAttributesAndStopsAtTheFirstItCannot) {
  const DBHandle t = three_by_three("(t.SelectionPolicy 3)");
  std::string messages;
  ASSERT_EQ(op(t, UI_cell_index_modify_Op,
               {2, 0, UI_label_Attr, word(u"new"), UI_sensitive_Attr, 0, UI_attach_top_Attr, 1,
                UI_left_offset_Attr, 0x1FF, UI_selected_Attr, 1, 0},
               &messages),
            0)
      << messages;
  EXPECT_EQ(dump(t), "r0: 00 01 02\nr1: 10 11 12\nr2: new#cc 21 22\n");
  // 0x1FF was asked for and 0xFF is what the cell holds: an offset above 255 is not kept whole.
  EXPECT_EQ(tbl::table_cell(t, 2, 0)->left, 0xFF);
  // Cell (2, 0) is number 2 * 3 + 0 = 6. Selecting through the cell updates the indices and the
  // names together.
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{6}));
  EXPECT_EQ(strings(t, UI_selected_names_Attr), (std::vector<std::string>{"r2", "c0"}));
  // An attribute a cell lacks ends the list after the ones before it.
  EXPECT_EQ(op(t, UI_cell_index_modify_Op, {0, 0, UI_label_Attr, word(u"kept"), UI_rows_Attr, 1, UI_label_Attr,
                                          word(u"never"), 0},
               &messages),
            -1);
  EXPECT_TRUE(said(messages, "Table CellModify: Cannot modify Rows")) << messages;
  // The failed call is not rolled back: the label before the refused attribute stays set and the
  // one after it is not reached. A caller that gets -1 may therefore hold a partly changed cell.
  EXPECT_EQ(narrow(tbl::table_cell(t, 0, 0)->label), "kept");
  // A component that is not the table's child is refused.
  EXPECT_EQ(op(t, UI_cell_index_modify_Op, {0, 0, UI_component_Attr, word("nobody"), 0}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table CellModify: t has no child named nobody")) << messages;
  EXPECT_EQ(op(t, UI_cell_index_modify_Op, {0, 0, UI_popup_menu_Attr, word("nomenu"), 0}, &messages), -1);
  EXPECT_TRUE(said(messages, "has no MenuPane named nomenu")) << messages;
}

// ---- One column --------------------------------------------------------------------------------

struct WidthCase {
  int width;
  // Besides being the expected return value, this decides which width is expected afterwards.
  int result;
  const char* message;
};

// The range includes both ends, 0 and 512. The sized-by-contents value is accepted while -1 is
// refused, so it has to stay distinct from -1.
TEST_F(TableTest, AColumnTakesWidthsFromZeroTo512OrSizedByContents) {
  const WidthCase cases[] = {
      {tbl::kSizedByContents, 0, ""},
      {-1, -1, "Table ColumnModify: _Width must be >= 0, modifying Table: t"},
      {513, -1, "Table ColumnModify: _Width must be <= 512, modifying Table: t"},
      {512, 0, ""},
      {0, 0, ""},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.width);
    const DBHandle t = three_by_three();
    std::string messages;
    EXPECT_EQ(op(t, UI_column_modify_Op, {word("c1"), UI_width_Attr, c.width, 0}, &messages), c.result);
    // A refused width leaves column c1 at the 8 it had from the start.
    EXPECT_EQ(ints(t, UI_column_widths_Attr)[1], c.result == 0 ? c.width : 8);
    if (*c.message != 0) {
      EXPECT_TRUE(said(messages, c.message)) << messages;
    }
    // The width is read a second time through the column itself, which must agree with the table's
    // array.
    int width = 0;
    ASSERT_EQ(op(t, UI_column_inquire_Op, {word("c1"), UI_width_Attr, word(&width), 0}), 0);
    EXPECT_EQ(width, c.result == 0 ? c.width : 8);
  }
}

TEST_F(TableTest, AColumnKeepsItsNameWhenAnotherHasTheNewOne) {
  const DBHandle t = three_by_three();
  std::string messages;
  // A name already in use gives a message but still returns 0, so success alone does not tell a
  // caller that the column was renamed.
  EXPECT_EQ(op(t, UI_column_index_modify_Op, {0, UI_name_Attr, word("c1"), 0}, &messages), 0);
  EXPECT_TRUE(said(messages, "Table: t already contains a column named c1")) << messages;
  EXPECT_EQ(strings(t, UI_column_names_Attr), (std::vector<std::string>{"c0", "c1", "c2"}));
  // An empty name is treated as a missing one: the message says NULL, the result is 0 and the
  // column stays c0.
  EXPECT_EQ(op(t, UI_column_index_modify_Op, {0, UI_name_Attr, word(""), 0}, &messages), 0);
  EXPECT_TRUE(said(messages, "Table ColumnModify: Column name is NULL for Table: t")) << messages;
  EXPECT_EQ(op(t, UI_column_index_modify_Op, {0, UI_name_Attr, word("first"), 0}), 0);
  EXPECT_EQ(strings(t, UI_column_names_Attr), (std::vector<std::string>{"first", "c1", "c2"}));
  // The new name is the one that resolves now, the old one is free.
  static const char* const kOld[] = {"c0"};
  // Inserting a column called c0 would meet a name still in use if the rename had left the old
  // name behind.
  EXPECT_EQ(op(t, UI_insert_columns_by_index_Op, {-1, 1, word(kOld), 0}), 0);
  char* name = nullptr;
  ASSERT_EQ(op(t, UI_column_inquire_Op, {word("first"), UI_name_Attr, word(&name), 0}), 0);
  EXPECT_STREQ(name, "first");
  freemem(name);
}

// Help texts and sort arrows have no array until some column gets a value that is neither empty
// nor 0. Reading must therefore cope with a missing array, and moving or deleting columns must
// keep an existing one in step.
TEST_F(TableTest, PerColumnArraysAppearOnlyForRealValues) {
  const DBHandle t = three_by_three();
  int arrow = -1;
  ASSERT_EQ(op(t, UI_column_index_inquire_Op, {2, UI_sort_arrow_Attr, word(&arrow), 0}), 0);
  // The column answers 0 even though no array exists yet.
  EXPECT_EQ(arrow, 0);
  ASSERT_EQ(op(t, UI_column_index_modify_Op, {2, UI_help_text_Attr, word(u""), UI_sort_arrow_Attr, 0, 0}), 0);
  EXPECT_TRUE(wide(t, tbl::kColumnHelpText).empty());
  EXPECT_TRUE(ints(t, tbl::kColumnSortArrows).empty());
  ASSERT_EQ(op(t, UI_column_index_modify_Op, {2, UI_help_text_Attr, word(u"tip"), UI_sort_arrow_Attr, 2, 0}), 0);
  // The first real value makes the array at full length, so the text for column 2 lands at index 2
  // behind two empty ones.
  EXPECT_EQ(wide(t, tbl::kColumnHelpText), (std::vector<std::string>{"", "", "tip"}));
  EXPECT_EQ(ints(t, tbl::kColumnSortArrows), (std::vector<int>{0, 0, 2}));
  // They travel with their columns and go with them.
  ASSERT_EQ(op(t, UI_move_columns_by_index_Op, {-1, 1, word(std::vector<int>{2}.data())}), 0);
  // Position -1 puts the moved column in front of all others, so its text goes from index 2 to
  // index 0.
  EXPECT_EQ(wide(t, tbl::kColumnHelpText), (std::vector<std::string>{"tip", "", ""}));
  ASSERT_EQ(op(t, UI_delete_column_by_index_Op, {0}), 0);
  // The column deleted is the one just moved to the front, and its arrow 2 goes with it. The array
  // stays although only zeros are left in it.
  EXPECT_EQ(ints(t, tbl::kColumnSortArrows), (std::vector<int>{0, 0}));
}

// ---- One row -----------------------------------------------------------------------------------

TEST_F(TableTest, ARowTakesItsAttributesUnderItsPolicy) {
  const DBHandle t = three_by_three();
  ASSERT_EQ(modify(t, {UI_row_selection_policy_Attr, 2}), 0);
  // Nothing was selected by hand: switching to the browse policy picks the first row.
  ASSERT_EQ(strings(t, UI_selected_row_names_Attr), (std::vector<std::string>{"r0"}));
  put(t, UI_row_foreground_colors_Attr, 0);
  // The colours are written straight into the attribute, giving row 0 a value for the row
  // operation to take away.
  std::vector<int> colors = {255, -1, -1};
  _ui_attr_modify(t, UI_row_foreground_colors_Attr, colors.data(), 3);
  ASSERT_EQ(op(t, UI_row_index_modify_Op, {0, UI_foreground_color_Attr, -1, UI_label_Attr, word(u"L"), 0}), 0);
  // -1 removes the colour of row 0; the array remains, with one entry per row.
  EXPECT_EQ(ints(t, UI_row_foreground_colors_Attr), (std::vector<int>{-1, -1, -1}));
  EXPECT_EQ(wide(t, UI_row_labels_Attr), (std::vector<std::string>{"L", "", ""}));
  // A label on a single row is enough to turn on the row headers.
  EXPECT_EQ(get(t, tbl::kRowHeaders), 1);
  // The browse policy keeps its one row.
  EXPECT_EQ(op(t, UI_row_modify_Op, {word("r0"), UI_selected_Attr, 0, 0}), -1);
  EXPECT_EQ(ints(t, UI_selected_rows_Attr), (std::vector<int>{0}));
  EXPECT_EQ(op(t, UI_row_modify_Op, {word("r2"), UI_selected_Attr, 1, 0}), 0);
  EXPECT_EQ(strings(t, UI_selected_row_names_Attr), (std::vector<std::string>{"r2"}));
  ASSERT_EQ(modify(t, {UI_row_selection_policy_Attr, 0}), 0);
  EXPECT_EQ(op(t, UI_row_modify_Op, {word("r1"), UI_selected_Attr, 1, 0}), -1);
  std::string messages;
  // The refused name does not end the list: UI_visible_Attr after it still takes effect and the
  // result is 0. This differs from an attribute the line does not have, which stops with -1.
  EXPECT_EQ(op(t, UI_row_modify_Op, {word("r1"), UI_name_Attr, word("r2"), UI_visible_Attr, 0, 0}, &messages), 0);
  EXPECT_TRUE(said(messages, "Table: t already contains a row named r2")) << messages;
  EXPECT_EQ(ints(t, UI_row_visibilities_Attr), (std::vector<int>{1, 0, 1}));
  int index = -1, visible = -1;
  char* name = nullptr;
  ASSERT_EQ(op(t, UI_row_index_inquire_Op, {1, UI_index_Attr, word(&index), UI_visible_Attr, word(&visible),
                                          UI_name_Attr, word(&name), 0}),
            0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(visible, 0);
  EXPECT_STREQ(name, "r1");
  freemem(name);
  // Width is an attribute of columns, so a row cannot answer it.
  EXPECT_EQ(op(t, UI_row_index_inquire_Op, {1, UI_width_Attr, word(&index), 0}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table RowInquire: Cannot inquire _Width")) << messages;
}

struct LabelsCase {
  const char* what;
  int operation;
  const char* line;
  const char16_t* text;
  // The whole table as dumped afterwards, so a change to a cell outside the chosen row or column
  // is noticed too.
  const char* cells;
};

// One text replaces a complete row or column. Cells without a piece are cleared, as r2 is when
// "x\ny" has two lines for three rows, and surplus pieces are dropped, as s and t are when five
// lines meet three rows.
TEST_F(TableTest, CellLabelsComeFromOneTextPerRowOrColumn) {
  const LabelsCase cases[] = {
      {"a row split at tabs", UI_set_row_cell_labels_Op, "r1", u"a\t\tc",
       "r0: 00 01 02\nr1: a . c\nr2: 20 21 22\n"},
      {"a row, an empty text", UI_set_row_cell_labels_Op, "r1", u"",
       "r0: 00 01 02\nr1: . . .\nr2: 20 21 22\n"},
      {"a column split at lines", UI_set_column_cell_labels_Op, "c2", u"x\ny",
       "r0: 00 01 x\nr1: 10 11 y\nr2: 20 21 .\n"},
      {"more lines than rows", UI_set_column_cell_labels_Op, "c0", u"p\nq\nr\ns\nt",
       "r0: p 01 02\nr1: q 11 12\nr2: r 21 22\n"},
  };
  for (const LabelsCase& c : cases) {
    SCOPED_TRACE(c.what);
    const DBHandle t = three_by_three();
    ASSERT_EQ(op(t, c.operation, {word(c.line), word(c.text)}), 0);
    EXPECT_EQ(dump(t), c.cells);
  }
}

// ---- Selections as names and indices ----------------------------------------------------------

TEST_F(TableTest, SelectedNamesResolveToTheFirstRowAndTheirColumn) {
  const DBHandle t = table("(t.RowNames " + texts({"a", "b"}) + ") (t.ColumnNames " +
                           texts({"x", "y"}) + ") (t.SelectionPolicy 3)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  // Two rows of one name (which the name checks keep out): the first wins.
  static const char* const kSame[] = {"b", "b"};
  // Writing the attribute directly goes round the checks a normal change makes; the rows are now b
  // and b, and no row is called a any more.
  _ui_attr_modify(t, UI_row_names_Attr, kSame, 2);
  static const char* const kPairs[] = {"b", "y", "a", "zz", "b", "x"};
  _ui_attr_modify(t, UI_selected_names_Attr, kPairs, 6);
  tbl::table_sel_names_to_cells(t);
  // With two columns, b and y is 0 * 2 + 1 = 1 and b and x is 0. The pair a and zz matches nothing
  // and is dropped without failing the rest, and the cells come out in ascending order.
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{0, 1}));
  tbl::table_sel_cells_to_names(t);
  // The way back follows the cell order, so x now stands before y and the unmatched pair is gone
  // for good.
  EXPECT_EQ(strings(t, UI_selected_names_Attr), (std::vector<std::string>{"b", "x", "b", "y"}));
}

// With Shift the range is the rectangle between the anchor and the cell, and one insensitive cell
// in it blocks the whole. Without Shift just the cell itself is judged.
TEST_F(TableTest, AShiftRangeIsSelectableOnlyWhenEveryCellIsSensitive) {
  const DBHandle t = three_by_three("(t.SelectionPolicy 4)");
  // The anchor is cell (0, 0), and the insensitive cell (1, 1) is number 4. Cell 2 is (0, 2) and
  // cell 6 is (2, 0), whose rectangles both pass it by.
  put(t, UI_sel_anchor_pos_Attr, 0);
  tbl::table_cell(t, 1, 1)->flags &= ~tbl::kSensitiveBit;
  struct Case {
    int cell, keys, answer;
  };
  const Case cases[] = {
      {8, tbl::kShift, 0},  // (1, 1) lies between
      {8, 0, 1},            // the cell alone
      {2, tbl::kShift, 1},  // row 0 only
      {4, 0, 0},            // itself insensitive
      {6, tbl::kShift, 1},  // column 0 only
  };
  for (const Case& c : cases) EXPECT_EQ(tbl::table_range_selectable(t, c.cell, c.keys), c.answer) << c.cell;
  // Without an anchor only the cell counts.
  put(t, UI_sel_anchor_pos_Attr, -1);
  EXPECT_EQ(tbl::table_range_selectable(t, 8, tbl::kShift), 1);
}

TEST_F(TableTest, WholeRowsOfCellsAreSelectedOnceEach) {
  const DBHandle t = three_by_three("(t.SelectionPolicy 3)");
  static const char* const kPair[] = {"r2", "c1"};
  ASSERT_EQ(modify(t, {UI_selected_names_Attr, 2, word(kPair)}), 0);
  static const char* const kRows[] = {"r2"};
  // Cell 7 is already selected when row r2, cells 6 to 8, is added; it must not be listed twice.
  // The last argument 1 selects, and 0 in the call below deselects.
  ASSERT_EQ(op(t, UI_select_row_cells_Op, {1, word(kRows), 1}), 0);
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{6, 7, 8}));
  static const int kColumn[] = {1};
  ASSERT_EQ(op(t, UI_select_column_cells_by_index_Op, {1, word(kColumn), 0}), 0);
  // Column 1 consists of cells 1, 4 and 7. Taking away 1 and 4, which were not selected, is no
  // error, and 6 and 8 remain.
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{6, 8}));
  EXPECT_EQ(strings(t, UI_selected_names_Attr), (std::vector<std::string>{"r2", "c0", "r2", "c2"}));
  // A browse table refuses.
  const DBHandle b = three_by_three("(t.SelectionPolicy 2)");
  std::string messages;
  // A whole row is several cells, so the operation asks for a policy that allows more than one.
  EXPECT_EQ(op(b, UI_select_row_cells_Op, {1, word(kRows), 1}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table needs to be either UI_MULTIPLE_SELECT or UI_EXTENDED_SELECT")) << messages;
}

}  // namespace
}  // namespace table_tests

namespace table_tests {
namespace {

// An id that leads to no text must fail for cells, columns and rows alike, instead of setting an
// empty label or help text.
TEST_F(TableTest, AMessageIdWithoutATextIsRefused) {
  struct Case {
    int operation;
    // These lists already carry their closing 0. In the column case the 0 before it is the message
    // id itself, so id 0 is refused as well.
    std::vector<intptr_t> words;
  };
  const Case cases[] = {
      {UI_cell_index_modify_Op, {0, 0, UI_label_msg_id_Attr, 0x7FFF0001, 0}},
      {UI_column_index_modify_Op, {1, UI_help_text_msg_id_Attr, 0, 0}},
      {UI_row_index_modify_Op, {2, UI_label_msg_id_Attr, 0x7FFF0001, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    const DBHandle t = three_by_three();
    const std::string before = dump(t);
    std::string messages;
    zvt::CaptureStd capture(2);
    std::vector<intptr_t> words = c.words;
    ui_arg_cursor args(words.data());
    EXPECT_EQ(_ui_krn_do_voperation(t, c.operation, &args), -1);
    messages = said_lines(capture.text());
    // The message is checked in two pieces, leaving out the part between them.
    EXPECT_TRUE(said(messages, "Cannot find message id ")) << messages;
    EXPECT_TRUE(said(messages, " found modifying component: t")) << messages;
    // The refused id must not have cleared the label that was there before.
    EXPECT_EQ(dump(t), before);
  }
}

}  // namespace
}  // namespace table_tests
