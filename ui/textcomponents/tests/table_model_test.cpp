// The Table's model through its operations: positions named by cells, rows
// and columns; rows and columns inserted, moved and deleted with their
// arrays, cells, positions and selections in step; cell children; the
// column header click under each policy and the column edge drag.
#include "rtlcore/memmgr.h"
#include "table_fixture.h"
#include "uikernel/action_ids.h"
#include "uikernel/operations.h"

namespace table_tests {
namespace {

// Names for two new rows or two new columns. The array has no closing null, so a call may pass a
// count of at most 2 with it.
const char* const kXY[] = {"x", "y"};

// Three row names meet only two row labels. The mismatch costs a message but not the table: it is
// still made, with a cell for each of the 3 x 2 places. dump prints a dot for a cell without a
// label.
TEST_F(TableTest, AResourceMakesADefaultCellPerRowAndColumn) {
  std::string messages;
  const DBHandle t = table("(t.RowNames " + texts({"a", "b", "c"}) + ") (t.RowLabels " +
                               texts({"A", "B"}) + ") (t.ColumnNames " + texts({"x", "y"}) + ")",
                           false, &messages);
  ASSERT_NE(t, DB_HANDLE_ERROR) << messages;
  EXPECT_EQ(dump(t), "a: . .\nb: . .\nc: . .\n");
  EXPECT_EQ(messages,
            "%UIMSG-USER-ERROR, Number of: RowLabels, does not match number of: RowNames, for "
            "Table resource: t\n");
  // The arrays beside the names are filled.
  EXPECT_EQ(ints(t, UI_row_visibilities_Attr), (std::vector<int>{1, 1, 1}));
  // One default entry stands for each column, though the resource text gives no widths, resize
  // flags or colours: width 8, resizable 1 and colour -1.
  EXPECT_EQ(ints(t, UI_column_widths_Attr), (std::vector<int>{8, 8}));
  EXPECT_EQ(ints(t, UI_column_resizables_Attr), (std::vector<int>{1, 1}));
  EXPECT_EQ(ints(t, UI_column_foreground_colors_Attr), (std::vector<int>{-1, -1}));
}

// ---- Positions ------------------------------------------------------------------------------

struct NamedPosition {
  // The position as the attribute holds it. A cell is row * columns + column, so 7 in a table of
  // three columns is row 2, column 1. A whole row or column is its index added to kRowBit or
  // kColumnBit, and -1 is no position.
  int stored;
  const char* row;
  const char* column;
  // The index is -1 wherever the name beside it is empty, as for the column of a whole-row
  // position.
  int row_index, column_index;
};

// Each stored position is read back twice, by names and by indices, and both answers must describe
// the same cell, row or column.
TEST_F(TableTest, StoredPositionsAnswerAsNamesAndIndices) {
  const DBHandle t = three_by_three();
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const NamedPosition cases[] = {
      {-1, "", "", -1, -1},
      {7, "r2", "c1", 2, 1},
      {tbl::kRowBit + 1, "r1", "", 1, -1},
      {tbl::kColumnBit + 2, "", "c2", -1, 2},
  };
  for (const NamedPosition& p : cases) {
    SCOPED_TRACE(p.stored);
    // The raw value goes straight into the attribute instead of through a set operation, so this
    // test depends on the reading side alone.
    put(t, UI_focus_item_Attr, p.stored);
    char* row = nullptr;
    char* column = nullptr;
    // The operation hands out two strings through the pointers. The caller owns both and releases
    // them with freemem, the empty ones included.
    ASSERT_EQ(op(t, UI_get_focus_cell_Op, {word(&row), word(&column)}), 0);
    EXPECT_STREQ(row, p.row);
    EXPECT_STREQ(column, p.column);
    freemem(row);
    freemem(column);
    // None of the cases expects 5, so an index that the operation leaves unwritten shows up as a
    // failure.
    int r = 5, k = 5;
    ASSERT_EQ(op(t, UI_get_focus_cell_index_Op, {word(&r), word(&k)}), 0);
    EXPECT_EQ(r, p.row_index);
    EXPECT_EQ(k, p.column_index);
  }
  // A null out pointer is refused with the table's path.
  std::string messages;
  char* row = nullptr;
  // Only the second out pointer is null here; one missing pointer is enough to refuse the call.
  EXPECT_EQ(op(t, UI_get_anchor_cell_Op, {word(&row), 0}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table t: Name is NULL")) << messages;
  EXPECT_EQ(op(t, UI_get_anchor_cell_index_Op, {0, 0}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table t: Index is NULL")) << messages;
}

struct SetPosition {
  // The operation and the two indices given to it. An index of -1 leaves that side out: -1 with
  // column 2 means the whole column, and -1 twice means no position.
  int operation, row, column;
  int attribute;
  // What the operation returns, and what the attribute holds afterwards. For a refused call that
  // is the 4 written beforehand.
  int result, stored;
};

TEST_F(TableTest, PositionsAreSetByIndexAndRefusedOutsideTheTable) {
  const SetPosition cases[] = {
      // Nothing: the anchor stores 0, the others -1.
      {UI_set_anchor_cell_by_index_Op, -1, -1, UI_sel_anchor_pos_Attr, 0, 0},
      {UI_set_last_entered_cell_by_index_Op, -1, -1, UI_last_entered_item_id_Attr, 0, -1},
      {UI_set_drag_cell_by_index_Op, 1, 2, UI_drag_item_index_Attr, 0, 5},
      {UI_set_drop_cell_by_index_Op, -1, 2, UI_drop_item_index_Attr, 0, tbl::kColumnBit + 2},
      {UI_set_focus_cell_by_index_Op, 2, -1, UI_focus_item_Attr, 0, tbl::kRowBit + 2},
      // Past the table: refused, nothing changes.
      {UI_set_focus_cell_by_index_Op, 2, 5, UI_focus_item_Attr, -1, 4},
      {UI_set_anchor_cell_by_index_Op, 3, 0, UI_sel_anchor_pos_Attr, -1, 4},
      {UI_set_last_entered_cell_by_index_Op, 0, 3, UI_last_entered_item_id_Attr, -1, 4},
  };
  for (const SetPosition& p : cases) {
    SCOPED_TRACE(testing::Message() << p.operation << " " << p.row << "," << p.column);
    const DBHandle t = three_by_three();
    // A known value goes in first. No accepted case stores 4, so a 4 afterwards proves that a
    // refused call wrote nothing, and a 0 for the anchor proves that clearing really wrote it.
    put(t, p.attribute, 4);
    EXPECT_EQ(op(t, p.operation, {p.row, p.column}), p.result);
    EXPECT_EQ(get(t, p.attribute), p.stored);
  }
}

// The names are looked up and stored as one number: r1 and c2 give 1 * 3 + 2 = 5. An empty row
// name with a column name stands for the whole column.
TEST_F(TableTest, PositionsAreSetByNamesThatMustExist) {
  const DBHandle t = three_by_three();
  EXPECT_EQ(op(t, UI_set_anchor_cell_Op, {word("r1"), word("c2")}), 0);
  EXPECT_EQ(get(t, UI_sel_anchor_pos_Attr), 5);
  EXPECT_EQ(op(t, UI_set_drag_cell_Op, {word(""), word("c1")}), 0);
  EXPECT_EQ(get(t, UI_drag_item_index_Attr), tbl::kColumnBit + 1);
  std::string messages;
  // One unknown name refuses the pair even though c1 exists, and the drag position keeps the
  // column stored by the call before.
  EXPECT_EQ(op(t, UI_set_drag_cell_Op, {word("r9"), word("c1")}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table: t does not contain a row named r9")) << messages;
  EXPECT_EQ(get(t, UI_drag_item_index_Attr), tbl::kColumnBit + 1);
}

TEST_F(TableTest, AStalePositionOutsideTheTableNamesNothing) {
  const DBHandle t = three_by_three();
  // Cells of a 3 x 3 table run from 0 to 8, so 9 is the first position past the end. Writing the
  // attribute directly gets round the check that the set operations make.
  put(t, UI_last_entered_item_id_Attr, 9);
  char* row = nullptr;
  char* column = nullptr;
  // The call fails but still fills both pointers with empty strings, so they have to be freed on
  // this path too.
  EXPECT_EQ(op(t, UI_get_last_entered_cell_Op, {word(&row), word(&column)}), -1);
  EXPECT_STREQ(row, "");
  EXPECT_STREQ(column, "");
  freemem(row);
  freemem(column);
  int r = 0, k = 0;
  // The same limit for a row position: rows end at 2, so index 3 is one too far. Both indices
  // start at 0 to show that the failing call sets them to -1.
  put(t, UI_last_entered_item_id_Attr, tbl::kRowBit + 3);
  EXPECT_EQ(op(t, UI_get_last_entered_cell_index_Op, {word(&r), word(&k)}), -1);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(k, -1);
}

// ---- Inserting --------------------------------------------------------------------------------

struct InsertCase {
  const char* what;
  int operation;
  // Holds an index for the by-index operations and a pointer to a name for the others, which is
  // why it is as wide as a pointer.
  intptr_t reference;
  // The value passed as UI_relative_placement_Attr: 1 puts the new items after the reference, 0
  // before it. Without a reference, 1 means the front of the table and 0 the end.
  int relative;
  // The whole table as dump prints it after the insert, so that cells which should only have moved
  // are compared as well.
  const char* cells;
};

// Each case starts from a fresh 3 x 3 table and inserts x and y. An index past the end counts as
// the last row, while an unknown name counts as no reference at all.
TEST_F(TableTest, NewRowsGoAfterOrBeforeTheReference) {
  const InsertCase cases[] = {
      {"no reference, relative: first", UI_insert_rows_by_index_Op, -1, 1,
       "x: . . .\ny: . . .\nr0: 00 01 02\nr1: 10 11 12\nr2: 20 21 22\n"},
      {"no reference, not relative: last", UI_insert_rows_by_index_Op, -1, 0,
       "r0: 00 01 02\nr1: 10 11 12\nr2: 20 21 22\nx: . . .\ny: . . .\n"},
      {"after r1", UI_insert_rows_Op, word("r1"), 1,
       "r0: 00 01 02\nr1: 10 11 12\nx: . . .\ny: . . .\nr2: 20 21 22\n"},
      {"before r1", UI_insert_rows_Op, word("r1"), 0,
       "r0: 00 01 02\nx: . . .\ny: . . .\nr1: 10 11 12\nr2: 20 21 22\n"},
      {"unknown reference: as none", UI_insert_rows_Op, word("zz"), 1,
       "x: . . .\ny: . . .\nr0: 00 01 02\nr1: 10 11 12\nr2: 20 21 22\n"},
      {"index past the end: the last row", UI_insert_rows_by_index_Op, 40, 1,
       "r0: 00 01 02\nr1: 10 11 12\nr2: 20 21 22\nx: . . .\ny: . . .\n"},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.what);
    const DBHandle t = three_by_three();
    // After the reference, the count and the names come pairs of attribute and value; the closing
    // 0 ends that list.
    ASSERT_EQ(op(t, c.operation, {c.reference, 2, word(kXY), UI_relative_placement_Attr, c.relative, 0}), 0);
    EXPECT_EQ(dump(t), c.cells);
    // The call gives neither labels nor visibilities, yet both arrays must grow from 3 to 5
    // entries to stay in step with the row names.
    EXPECT_EQ(strings(t, UI_row_labels_Attr).size(), 5u);
    EXPECT_EQ(ints(t, UI_row_visibilities_Attr), (std::vector<int>{1, 1, 1, 1, 1}));
  }
}

// New columns change the length of every row, so old cells move in the store as well as in the
// picture. With two columns after c0, cell (1, 0) goes from position 1 * 3 + 0 = 3 to 1 * 5 + 0 =
// 5.
TEST_F(TableTest, NewColumnsGoAfterOrBeforeTheReference) {
  const InsertCase cases[] = {
      {"no reference, relative: first", UI_insert_columns_by_index_Op, -1, 1,
       "r0: . . 00 01 02\nr1: . . 10 11 12\nr2: . . 20 21 22\n"},
      {"no reference, not relative: last", UI_insert_columns_by_index_Op, -1, 0,
       "r0: 00 01 02 . .\nr1: 10 11 12 . .\nr2: 20 21 22 . .\n"},
      {"after c0", UI_insert_columns_Op, word("c0"), 1,
       "r0: 00 . . 01 02\nr1: 10 . . 11 12\nr2: 20 . . 21 22\n"},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.what);
    const DBHandle t = three_by_three();
    ASSERT_EQ(op(t, c.operation, {c.reference, 2, word(kXY), UI_relative_placement_Attr, c.relative, 0}), 0);
    EXPECT_EQ(dump(t), c.cells);
    // New columns take the default width 8 and are resizable, the values that the old columns have
    // already.
    EXPECT_EQ(ints(t, UI_column_widths_Attr), (std::vector<int>{8, 8, 8, 8, 8}));
    EXPECT_EQ(ints(t, UI_column_resizables_Attr), (std::vector<int>{1, 1, 1, 1, 1}));
  }
}

// The refused calls run one after another on the same table, and the comparison with the first
// dump after them shows that none left a partial insert behind.
TEST_F(TableTest, InsertsRefuseWhatTheyCannotTake) {
  const DBHandle t = three_by_three();
  const std::string before = dump(t);
  std::string messages;
  // A count of 0 does nothing, even without names.
  EXPECT_EQ(op(t, UI_insert_rows_Op, {0, 0, 0, 0}, &messages), 0);
  EXPECT_EQ(messages, "");
  // A count of -1 is an error, unlike 0, which succeeds and does nothing.
  EXPECT_EQ(op(t, UI_insert_rows_Op, {0, -1, word(kXY), 0}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table InsertRows: No rows specified")) << messages;
  // The words are index 0, a null name and the end of the attribute list. The form for a single
  // row takes a name where the others take a count and an array.
  EXPECT_EQ(op(t, UI_insert_row_by_index_Op, {0, 0, 0}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table InsertRowByIndex: No row specified")) << messages;
  // Two bad entries in one list: a name the table already has and a null. Both messages are
  // expected from one call, so checking must go on past the first bad entry.
  static const char* const kTaken[] = {"new", "r1", nullptr};
  EXPECT_EQ(op(t, UI_insert_rows_by_index_Op, {0, 3, word(kTaken), 0}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table InsertRows: RowNames already contains \"r1\", modifying Table: t"))
      << messages;
  EXPECT_TRUE(said(messages, "Table InsertRows: RowNames [2] is NULL, modifying Table: t")) << messages;
  // Three widths for two new columns; an array given with an insert must have as many entries as
  // there are new names.
  static const int kThreeWidths[] = {4, 5, 6};
  EXPECT_EQ(op(t, UI_insert_columns_by_index_Op,
               {0, 2, word(kXY), UI_column_widths_Attr, 3, word(kThreeWidths), 0}, &messages),
            -1);
  EXPECT_TRUE(said(messages,
                   "Table InsertColumns: Number of: ColumnWidths, does not match number of: "
                   "ColumnNames, for Table: t"))
      << messages;
  // The number of rows follows from the row names, so an insert of columns refuses to take it as
  // an attribute.
  EXPECT_EQ(op(t, UI_insert_columns_by_index_Op, {0, 2, word(kXY), UI_rows_Attr, 3, 0}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table InsertColumns: Cannot modify Rows")) << messages;
  EXPECT_EQ(dump(t), before);
  EXPECT_EQ(strings(t, UI_column_names_Attr), (std::vector<std::string>{"c0", "c1", "c2"}));
  // Two new columns of one new name are taken.
  static const char* const kTwins[] = {"w", "w"};
  // New names are compared with those already in the table, not with each other. The call gives no
  // placement, and the columns land after the reference, column 0, as they do for a relative
  // placement of 1.
  EXPECT_EQ(op(t, UI_insert_columns_by_index_Op, {0, 2, word(kTwins), 0}), 0);
  EXPECT_EQ(strings(t, UI_column_names_Attr), (std::vector<std::string>{"c0", "w", "w", "c1", "c2"}));
}

struct ColumnValues {
  const char* what;
  // How many columns the call inserts. The value applies only when this is 1; otherwise the new
  // columns keep their defaults.
  int n;
  int attribute;
  // A number or a pointer to text, depending on the attribute it is passed with.
  intptr_t value;
  int width;  // of the first new column
  const char* label;
};

// A single width or label cannot say which of several new columns it is for, so it is ignored,
// without an error, when more than one is inserted. Width 0 and kSizedByContents are accepted too
// but leave the default 8.
TEST_F(TableTest, SingleValuesApplyOnlyToOneNewColumn) {
  static const char* const kOne[] = {"x"};
  static const char* const kThree[] = {"x", "y", "z"};
  const ColumnValues cases[] = {
      {"width, one column", 1, UI_width_Attr, 12, 12, ""},
      {"width, three columns", 3, UI_width_Attr, 12, 8, ""},
      {"width 0", 1, UI_width_Attr, 0, 8, ""},
      {"width sized by contents", 1, UI_width_Attr, tbl::kSizedByContents, 8, ""},
      {"width 512", 1, UI_width_Attr, 512, 512, ""},
      {"label, one column", 1, UI_label_Attr, word(u"Head"), 8, "Head"},
      {"label, three columns", 3, UI_label_Attr, word(u"Head"), 8, ""},
  };
  for (const ColumnValues& c : cases) {
    SCOPED_TRACE(c.what);
    const DBHandle t = three_by_three();
    // With reference -1 and no placement the new columns go to the front, so entry 0 of each array
    // read below belongs to the first new one.
    ASSERT_EQ(op(t, UI_insert_columns_by_index_Op,
                 {-1, c.n, word(c.n == 1 ? kOne : kThree), c.attribute, c.value, 0}),
              0);
    EXPECT_EQ(ints(t, UI_column_widths_Attr)[0], c.width);
    EXPECT_EQ(wide(t, UI_column_labels_Attr)[0], c.label);
  }
  std::string messages;
  const DBHandle t = three_by_three();
  // 513 is the first width refused; the table of cases above shows 512 accepted.
  EXPECT_EQ(op(t, UI_insert_columns_by_index_Op, {-1, 1, word(kOne), UI_width_Attr, 513, 0}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table InsertColumns: _Width must be <= 512, modifying Table: t")) << messages;
  // Negative widths fail with a message of their own, whereas 0 is taken and gives the default
  // width.
  EXPECT_EQ(op(t, UI_insert_columns_by_index_Op, {-1, 1, word(kOne), UI_width_Attr, -1, 0}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table InsertColumns: _Width must be >= 0, modifying Table: t")) << messages;
}

TEST_F(TableTest, APopupMenuGoesOnlyToOneNewColumn) {
  for (int n : {1, 3}) {
    SCOPED_TRACE(n);
    // The menu pane follows the dialog in the resource text.
    const DBHandle t = table("(t.RowNames " + texts({"r0"}) + ") (t.ColumnNames " + texts({"c0"}) +
                             "))) (MenuPane m (Components (PushButton p)) (Resources");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    static const char* const kNames[] = {"x", "y", "z"};
    // The menu is given by name. With three new columns the call still succeeds, and the menu is
    // left out just like a single width or label.
    ASSERT_EQ(op(t, UI_insert_columns_by_index_Op, {-1, n, word(kNames), UI_popup_menu_Attr, word("m"), 0}),
              0);
    char* name = nullptr;
    // Column 0 is the first new column. The inquiry hands out a string even when there is no menu,
    // an empty one, which the caller frees.
    ASSERT_EQ(op(t, UI_column_index_inquire_Op, {0, UI_popup_menu_Attr, word(&name), 0}), 0);
    EXPECT_STREQ(name, n == 1 ? "m" : "");
    freemem(name);
  }
}

TEST_F(TableTest, InsertedRowsTakeTheirValuesAndCellLabels) {
  const DBHandle t = three_by_three();
  static const char16_t* const kLabels[] = {u"X", u"Y"};
  // In spite of the name these are visibilities: 1 leaves the first new row visible and 0 hides
  // the second.
  static const int kHidden[] = {1, 0};
  // One string for each new row, with tabs between its cells. The first stops after two cells and
  // leaves the third empty; the second starts with two tabs and so fills only the third.
  static const char16_t* const kCells[] = {u"x0\tx1", u"\t\ty2"};
  // Reference 0 without a placement puts the rows after r0. Arrays go in as attribute, count and
  // pointer, a single value such as the colour as attribute and value.
  ASSERT_EQ(op(t, UI_insert_rows_by_index_Op,
               {0, 2, word(kXY), UI_row_labels_Attr, 2, word(kLabels), UI_row_visibilities_Attr, 2,
                word(kHidden), UI_labels_Attr, 2, word(kCells), UI_foreground_color_Attr, 5, 0}),
            0);
  EXPECT_EQ(dump(t), "r0: 00 01 02\nx: x0 x1 .\ny: . . y2\nr1: 10 11 12\nr2: 20 21 22\n");
  // The new labels sit at indices 1 and 2 beside their rows, and the older rows keep empty
  // entries, so the array stays as long as the names.
  EXPECT_EQ(wide(t, UI_row_labels_Attr), (std::vector<std::string>{"", "X", "Y", "", ""}));
  EXPECT_EQ(ints(t, UI_row_visibilities_Attr), (std::vector<int>{1, 1, 0, 1, 1}));
  // A single colour is for one new row only.
  EXPECT_EQ(ints(t, UI_row_foreground_colors_Attr), (std::vector<int>{-1, -1, -1, -1, -1}));
}

TEST_F(TableTest, PositionsFollowTheirCellsRowsAndColumnsOnInsert) {
  // Two columns at 1 in a 3-column table: row 2, column 1 (7) becomes
  // row 2, column 3 of 5 (13).
  DBHandle t = three_by_three();
  put(t, UI_focus_item_Attr, 7);
  // The columns go in after column 0. What refers to column 1 or beyond moves by two, an anchor on
  // column 0 stays, and a whole-row position does not depend on columns at all.
  put(t, tbl::kFocusColumn, 1);
  put(t, UI_sel_anchor_column_Attr, 0);
  put(t, UI_last_entered_item_id_Attr, tbl::kColumnBit + 2);
  put(t, UI_sel_anchor_pos_Attr, tbl::kRowBit + 2);
  ASSERT_EQ(op(t, UI_insert_columns_by_index_Op, {0, 2, word(kXY), 0}), 0);
  EXPECT_EQ(get(t, UI_focus_item_Attr), 13);
  EXPECT_EQ(get(t, tbl::kFocusColumn), 3);
  EXPECT_EQ(get(t, UI_sel_anchor_column_Attr), 0);
  EXPECT_EQ(get(t, UI_last_entered_item_id_Attr), tbl::kColumnBit + 4);
  EXPECT_EQ(get(t, UI_sel_anchor_pos_Attr), tbl::kRowBit + 2);

  // One row at 0: row positions move on by one.
  t = three_by_three();
  // A row inserted at the front shifts each row position and each cell by one row: cell 4 is row
  // 1, column 1 and becomes 2 * 3 + 1 = 7. The position of a whole column stays as it is.
  put(t, tbl::kFocusRow, 0);
  put(t, UI_focus_item_Attr, 4);
  put(t, UI_sel_anchor_pos_Attr, tbl::kRowBit + 1);
  put(t, UI_last_entered_item_id_Attr, tbl::kColumnBit + 1);
  static const char* const kOne[] = {"n"};
  ASSERT_EQ(op(t, UI_insert_rows_by_index_Op, {-1, 1, word(kOne), 0}), 0);
  EXPECT_EQ(get(t, tbl::kFocusRow), 1);
  EXPECT_EQ(get(t, UI_focus_item_Attr), 7);
  EXPECT_EQ(get(t, UI_sel_anchor_pos_Attr), tbl::kRowBit + 2);
  EXPECT_EQ(get(t, UI_last_entered_item_id_Attr), tbl::kColumnBit + 1);
}

// LockedRows is a count of rows from the top and is not tied to certain rows. An insert at the
// front therefore makes the new row the locked one, and r0 joins the scrolled rows.
TEST_F(TableTest, ALockedRowTakesTheRowInsertedBeforeIt) {
  const DBHandle t = three_by_three("(t.LockedRows 1)");
  static const char* const kOne[] = {"n"};
  ASSERT_EQ(op(t, UI_insert_rows_by_index_Op, {-1, 1, word(kOne), 0}), 0);
  EXPECT_EQ(get(t, UI_locked_rows_Attr), 1);
  EXPECT_EQ(strings(t, UI_row_names_Attr)[0], "n");
  EXPECT_EQ(tbl::table_locked_rows(t), 1);
}

TEST_F(TableTest, TheFirstColumnsOfATableWithRowsMakeItsCells) {
  const DBHandle t = table("(t.RowNames " + texts({"a", "b"}) + ") (t.TruncateLabel True)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  // Rows without columns have no cells, so the dump is empty although two row names are stored.
  EXPECT_EQ(dump(t), "");
  ASSERT_EQ(op(t, UI_insert_columns_by_index_Op, {-1, 2, word(kXY), 0}), 0);
  // New cells: sensitive, attached left, drag sites, inheriting the menu,
  // truncating as the table does.
  EXPECT_EQ(dump(t), "a: .#c7 .#c7\nb: .#c7 .#c7\n");
  // The cells have just come into being; under this table's policy none of them may be selected by
  // that alone.
  EXPECT_TRUE(strings(t, UI_selected_names_Attr).empty());
}

TEST_F(TableTest, RowsInsertedIntoAnEmptyBrowseTableSelectTheFirstSensitiveCell) {
  const DBHandle t = table("(t.ColumnNames " + texts({"a", "b"}) + ") (t.SelectionPolicy 2)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  // The flag is set beforehand so that the check for 0 shows the insert clearing it along with
  // making a selection.
  put(t, UI_mixed_value_Attr, 1);
  ASSERT_EQ(op(t, UI_insert_rows_by_index_Op, {-1, 2, word(kXY), 0}), 0);
  // Selected names come as a flat list in which each row is followed by its column, so two strings
  // describe the one cell at position 0.
  EXPECT_EQ(strings(t, UI_selected_names_Attr), (std::vector<std::string>{"x", "a"}));
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{0}));
  EXPECT_EQ(get(t, UI_mixed_value_Attr), 0);
}

// ---- Moving -----------------------------------------------------------------------------------

struct MoveCase {
  const char* what;
  // The index in the order before the move. The moved block follows this column wherever it ends
  // up; -1 means the front, and an index past the end means after the last column.
  int target;
  // Indices in the old order as well. The columns end up in the order of this list, not in the
  // order they stood in.
  std::vector<int> listed;
  std::vector<std::string> order;
};

// The result is the columns not listed, in their old order, with the block put in right after the
// target. For target 2 and the list 4, 1 the others are c0, c2, c3, c5; the block goes after c2,
// giving c0, c2, c4, c1, c3, c5.
TEST_F(TableTest, MovedColumnsGoRightAfterTheTargetInTheOrderGiven) {
  const MoveCase cases[] = {
      {"4 and 5 after 1", 1, {4, 5}, {"c0", "c1", "c4", "c5", "c2", "c3"}},
      {"1 after 3", 3, {1}, {"c0", "c2", "c3", "c1", "c4", "c5"}},
      {"to the front", -1, {3, 1}, {"c3", "c1", "c0", "c2", "c4", "c5"}},
      {"past the end: after the last", 99, {0}, {"c1", "c2", "c3", "c4", "c5", "c0"}},
      // Listed on both sides of the target: the block follows the target,
      // the others keep their order.
      {"1 and 4 after 2", 2, {4, 1}, {"c0", "c2", "c4", "c1", "c3", "c5"}},
      {"0 and 5 after 3", 3, {0, 5}, {"c1", "c2", "c3", "c0", "c5", "c4"}},
  };
  static const char* const kColumns[] = {"c0", "c1", "c2", "c3", "c4", "c5"};
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.what);
    const DBHandle t = table("(t.RowNames " + texts({"r"}) + ") (t.ColumnNames " +
                             texts({"c0", "c1", "c2", "c3", "c4", "c5"}) +
                             ") (t.ColumnWidths 0 1 2 3 4 5) (t.ColumnSelectionPolicy 3)");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    static const char* const kPicked[] = {"c1"};
    // c1 carries the selection and both focus values, and it is moved itself in some cases and
    // pushed aside by others, so both ways of following a column are covered.
    ASSERT_EQ(modify(t, {UI_selected_column_names_Attr, 1, word(kPicked)}), 0);
    static const char16_t* const kLine[] = {u"0\t1\t2\t3\t4\t5"};
    // The cell label, the width and the digit in the name all agree for each column, so one list
    // of expected names is enough to work out the expected cells and widths.
    tbl::table_set_row_cell_labels(t, 0, 1, kLine, false);
    put(t, tbl::kFocusColumn, 1);
    // With a single row a cell's position equals its column index, so 1 is the cell under c1.
    put(t, UI_focus_item_Attr, 1);
    ASSERT_EQ(op(t, UI_move_columns_by_index_Op,
                 {c.target, static_cast<intptr_t>(c.listed.size()), word(c.listed.data())}),
              0);
    EXPECT_EQ(strings(t, UI_column_names_Attr), c.order);
    // Widths and cells travel with their columns; the focus and the
    // selection stay on column c1.
    std::string cells = "r:";
    std::vector<int> widths;
    int at = -1;
    // The expected values come from the order of names alone. For "1 after 3" the widths become 0
    // 2 3 1 4 5 and c1 is found at index 3, where the focus and the selection must be too.
    for (size_t i = 0; i < c.order.size(); ++i) {
      cells += " " + c.order[i].substr(1);
      widths.push_back(c.order[i][1] - '0');
      if (c.order[i] == "c1") at = static_cast<int>(i);
    }
    EXPECT_EQ(dump(t), cells + "\n");
    EXPECT_EQ(ints(t, UI_column_widths_Attr), widths);
    EXPECT_EQ(get(t, tbl::kFocusColumn), at);
    EXPECT_EQ(get(t, UI_focus_item_Attr), at);
    EXPECT_EQ(ints(t, UI_selected_columns_Attr), (std::vector<int>{at}));
    (void)kColumns;
  }
}

// Moving r0 behind r2 turns the row indices 0, 1, 2 into 2, 0, 1. The focus cell 5 is row 1,
// column 2, so it becomes 0 * 3 + 2 = 2, while the position of a whole column stays put.
TEST_F(TableTest, MovedRowsTakeTheirCellsAndPositions) {
  const DBHandle t = three_by_three();
  put(t, tbl::kFocusRow, 0);
  put(t, UI_sel_anchor_pos_Attr, tbl::kRowBit + 2);
  put(t, UI_last_entered_item_id_Attr, tbl::kColumnBit + 1);
  put(t, UI_focus_item_Attr, 5);
  static const char* const kNames[] = {"r0"};
  ASSERT_EQ(op(t, UI_move_rows_Op, {word("r2"), 1, word(kNames)}), 0);
  EXPECT_EQ(dump(t), "r1: 10 11 12\nr2: 20 21 22\nr0: 00 01 02\n");
  EXPECT_EQ(get(t, tbl::kFocusRow), 2);
  EXPECT_EQ(get(t, UI_sel_anchor_pos_Attr), tbl::kRowBit + 1);
  EXPECT_EQ(get(t, UI_last_entered_item_id_Attr), tbl::kColumnBit + 1);
  EXPECT_EQ(get(t, UI_focus_item_Attr), 2);
}

TEST_F(TableTest, AMoveWithABadElementChangesNothing) {
  struct Bad {
    const char* what;
    int operation;
    // The operation's own words without an end marker; the loop adds that to its copy.
    std::vector<intptr_t> words;
    const char* message;
  };
  // In the lists with a bad element it comes last, after good ones. A move carried out element by
  // element would have changed the table before reaching it, so these cases require the whole list
  // to be checked first.
  static const char* const kTwice[] = {"c1", "c2", "c1"};
  static const char* const kUnknown[] = {"c1", "zz"};
  static const char* const kNull[] = {"c1", nullptr};
  static const int kIndexTwice[] = {2, 0, 2};
  static const int kPast[] = {0, 3};
  const Bad cases[] = {
      {"a name twice", UI_move_columns_Op, {0, 3, word(kTwice)},
       "Table MoveColumns: Duplicate column \"c1\" found, modifying Table: t"},
      {"an unknown name", UI_move_columns_Op, {0, 2, word(kUnknown)},
       "Table MoveColumns: ColumnNames does not contain \"zz\", modifying Table: t"},
      {"a null name", UI_move_columns_Op, {0, 2, word(kNull)},
       "Table MoveColumns: ColumnNames [1] is NULL, modifying Table: t"},
      {"an index twice", UI_move_columns_by_index_Op, {0, 3, word(kIndexTwice)},
       "Table MoveColumns: Duplicate column \"c2\" found, modifying Table: t"},
      {"an index past the end", UI_move_columns_by_index_Op, {0, 2, word(kPast)},
       "Table MoveColumns: ColumnNames does not contain index 3, modifying Table: t"},
      {"no columns", UI_move_columns_Op, {0, -1, word(kTwice)}, "Table MoveColumns: No columns specified"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    const DBHandle t = three_by_three();
    const std::string before = dump(t);
    std::string messages;
    // A copy, because the cases are const. The end marker must be added before the cursor is made:
    // push_back may move the vector's storage, and the cursor would then hold an old address.
    std::vector<intptr_t> words = c.words;
    // Messages are read from this capture, so it has to be in place before the operation runs.
    zvt::CaptureStd capture(2);
    words.push_back(0);
    ui_arg_cursor args(words.data());
    EXPECT_EQ(_ui_krn_do_voperation(t, c.operation, &args), -1);
    messages = capture.text();
    EXPECT_TRUE(said(messages, c.message)) << messages;
    EXPECT_EQ(dump(t), before);
    EXPECT_EQ(strings(t, UI_column_names_Attr), (std::vector<std::string>{"c0", "c1", "c2"}));
  }
}

// ---- Deleting ---------------------------------------------------------------------------------

TEST_F(TableTest, ADeleteWithOneUnknownRowDeletesNothing) {
  const DBHandle t = three_by_three();
  const std::string before = dump(t);
  // The unknown name stands between two known ones. Deleting while reading the list would already
  // have removed r0.
  static const char* const kSome[] = {"r0", "zz", "r2"};
  std::string messages;
  EXPECT_EQ(op(t, UI_delete_rows_Op, {3, word(kSome)}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table: t does not contain a row named zz")) << messages;
  EXPECT_EQ(dump(t), before);
  // Rows end at index 2, so 3 is the first index refused; the good index 1 beside it must not be
  // deleted either.
  static const int kPast[] = {1, 3};
  EXPECT_EQ(op(t, UI_delete_rows_by_index_Op, {2, word(kPast)}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table: t does not contain row index 3")) << messages;
  EXPECT_EQ(dump(t), before);
  // A row named twice goes once.
  static const char* const kTwice[] = {"r2", "r0", "r2"};
  // A repeated name is harmless in a delete, in contrast to a move, which refuses the whole list
  // because of it.
  EXPECT_EQ(op(t, UI_delete_rows_Op, {3, word(kTwice)}), 0);
  EXPECT_EQ(dump(t), "r1: 10 11 12\n");
  EXPECT_EQ(wide(t, UI_row_labels_Attr).size(), 1u);
}

// With the last row gone, the row arrays and the header state must be emptied too, while the
// columns stay.
TEST_F(TableTest, DeletingEveryRowClearsTheStoreAndTheRowHeaders) {
  const DBHandle t = three_by_three("(t.RowLabels " + texts({"A", "B", "C"}) + ")");
  EXPECT_EQ(get(t, tbl::kRowHeaders), 1);
  // A width is written by hand, so that finding 0 later shows the delete resetting it.
  put(t, tbl::kRowHeaderWidth, 30);
  static const int kAll[] = {0, 1, 2};
  ASSERT_EQ(op(t, UI_delete_rows_by_index_Op, {3, word(kAll)}), 0);
  EXPECT_EQ(dump(t), "");
  EXPECT_TRUE(strings(t, UI_row_names_Attr).empty());
  EXPECT_TRUE(wide(t, UI_row_labels_Attr).empty());
  EXPECT_TRUE(ints(t, UI_row_visibilities_Attr).empty());
  EXPECT_EQ(get(t, tbl::kRowHeaders), 0);
  EXPECT_EQ(get(t, tbl::kRowHeaderWidth), 0);
  // Rows come back into the columns that stayed.
  static const char* const kOne[] = {"n"};
  // The first row after the table was empty gets one cell for each of the three columns that
  // remained.
  ASSERT_EQ(op(t, UI_insert_rows_by_index_Op, {-1, 1, word(kOne), 0}), 0);
  EXPECT_EQ(dump(t), "n: . . .\n");
}

TEST_F(TableTest, ADeletedColumnTakesItsCellsAndSelectionsAndResetsPositions) {
  // Rows and columns in turn, three cells in all: (r0, c1) is 1, (r1, c0) is 3 and (r2, c1) is 7.
  // The count passed with the list is the number of strings, 6, not of cells.
  static const char* const kPairs[] = {"r0", "c1", "r1", "c0", "r2", "c1"};
  const DBHandle t = three_by_three("(t.SelectionPolicy 3) (t.ColumnSelectionPolicy 3)");
  static const char* const kColumns[] = {"c1", "c2"};
  std::string messages;
  ASSERT_EQ(modify(t, {UI_selected_column_names_Attr, 2, word(kColumns)}, &messages), 0) << messages;
  ASSERT_EQ(modify(t, {UI_selected_names_Attr, 6, word(kPairs)}, &messages), 0) << messages;
  ASSERT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{1, 3, 7}));
  put(t, UI_focus_item_Attr, 5);
  // Focus and last-entered positions are set to values other than those they are reset to, so the
  // reset can be seen.
  put(t, tbl::kFocusColumn, 2);
  put(t, UI_last_entered_item_id_Attr, 4);
  _ui_attr_modify_int(t, UI_help_text_Attr, u"tip");
  // Deleting c1 drops the selected cells 1 and 7 with it. The remaining cell (1, 0) is renumbered
  // from 1 * 3 + 0 = 3 to 1 * 2 + 0 = 2, and the selected column c2 from 2 to 1.
  ASSERT_EQ(op(t, UI_delete_column_Op, {word("c1")}), 0);
  EXPECT_EQ(dump(t), "r0: 00 02\nr1: 10 12\nr2: 20 22\n");
  EXPECT_EQ(strings(t, UI_selected_names_Attr), (std::vector<std::string>{"r1", "c0"}));
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{2}));
  EXPECT_EQ(strings(t, UI_selected_column_names_Attr), (std::vector<std::string>{"c2"}));
  EXPECT_EQ(ints(t, UI_selected_columns_Attr), (std::vector<int>{1}));
  EXPECT_EQ(ints(t, UI_column_widths_Attr).size(), 2u);
  // Positions are reset by a delete, not carried along as they are by an insert or a move. Focus
  // cell 5, (r1, c2), still exists and would now be 1 * 2 + 1 = 3, but the focus goes to 0.
  EXPECT_EQ(get(t, UI_focus_item_Attr), 0);
  EXPECT_EQ(get(t, UI_sel_anchor_pos_Attr), 0);
  EXPECT_EQ(get(t, tbl::kFocusColumn), 0);
  EXPECT_EQ(get(t, UI_last_entered_item_id_Attr), -1);
  EXPECT_EQ(text(t, UI_help_text_Attr), "");
}

TEST_F(TableTest, ABrowseTableSelectsAgainAfterItsSelectedRowWent) {
  for (int mixed : {0, 1}) {
    SCOPED_TRACE(mixed);
    const DBHandle t = three_by_three("(t.SelectionPolicy 2)");
    static const char* const kPair[] = {"r1", "c1"};
    ASSERT_EQ(modify(t, {UI_selected_names_Attr, 2, word(kPair)}), 0);
    // The first sensitive cell is (0, 1).
    tbl::table_cell(t, 0, 0)->flags = tbl::kDefaultCellFlags & ~tbl::kSensitiveBit;
    // This flag decides the outcome: when rows are deleted, a table marked as mixed stays without
    // a selection, and otherwise the first sensitive cell is selected, which is (r0, c1) here
    // because (r0, c0) was made insensitive.
    put(t, UI_mixed_value_Attr, mixed);
    ASSERT_EQ(op(t, UI_delete_row_Op, {word("r1")}), 0);
    const std::vector<std::string> want =
        mixed != 0 ? std::vector<std::string>{} : std::vector<std::string>{"r0", "c1"};
    EXPECT_EQ(strings(t, UI_selected_names_Attr), want);
  }
}

// ---- Cell children --------------------------------------------------------------------------

TEST_F(TableTest, CellChildrenAreAddedPlacedAndDeleted) {
  const DBHandle t = three_by_three();
  std::string messages;
  // The words are the cell by names, the child's name, its class and an empty attribute list.
  ASSERT_EQ(op(t, UI_cell_add_component_Op, {word("r1"), word("c2"), word("b"), word("PushButton"), 0},
               &messages),
            0)
      << messages;
  // A child shows as a plus sign and its name after the cell's label; the label itself is kept.
  EXPECT_EQ(dump(t), "r0: 00 01 02\nr1: 10 11 12+b\nr2: 20 21 22\n");
  const DBHandle b = find(t, "b");
  ASSERT_NE(b, DB_HANDLE_ERROR);
  // Adding a child does not give it a place: x is still kUnplaced and the width still -1.
  EXPECT_EQ(get(b, UI_x_Attr), tbl::kUnplaced);
  EXPECT_EQ(get(b, UI_width_Attr), -1);
  // A used name fails before anything is made; the cell keeps its child.
  EXPECT_EQ(op(t, UI_cell_add_component_Op, {word("r1"), word("c2"), word("b"), word("Label"), 0},
               &messages),
            -1);
  EXPECT_TRUE(said(messages, "Table AddComponent: A component called 'b' already exists")) << messages;
  EXPECT_EQ(dump(t), "r0: 00 01 02\nr1: 10 11 12+b\nr2: 20 21 22\n");
  // A child moves from cell to cell; it is in one cell at most.
  ASSERT_EQ(op(t, UI_cell_index_modify_Op, {0, 0, UI_component_Attr, word("b"), 0}), 0);
  EXPECT_EQ(dump(t), "r0: 00+b 01 02\nr1: 10 11 12\nr2: 20 21 22\n");
  // Its attributes through the cell.
  int sensitive = -1;
  // The cell's names lead to the child, and the attribute asked for is the child's own. A cell
  // without a child makes the same call fail, as the next inquiry shows.
  ASSERT_EQ(op(t, UI_cell_component_inquire_Op, {word("r0"), word("c0"), UI_sensitive_Attr, word(&sensitive), 0}),
            0);
  EXPECT_EQ(sensitive, 1);
  EXPECT_EQ(op(t, UI_cell_component_inquire_Op, {word("r2"), word("c0"), UI_sensitive_Attr, word(&sensitive), 0}),
            -1);
  // Deleting through the cell does two things: the cell loses its reference, and the component
  // itself is gone, so that find no longer knows b.
  ASSERT_EQ(op(t, UI_cell_index_delete_component_Op, {0, 0}), 0);
  EXPECT_EQ(dump(t), "r0: 00 01 02\nr1: 10 11 12\nr2: 20 21 22\n");
  EXPECT_EQ(find(t, "b"), DB_HANDLE_ERROR);
  // The cell is empty by now, so a second delete is refused.
  EXPECT_EQ(op(t, UI_cell_index_delete_component_Op, {0, 0}), -1);
}

// ---- Column clicks --------------------------------------------------------------------------

struct Click {
  // The column clicked and the modifier keys held, combined with a bitwise or.
  int column, keys;
  std::vector<int> selected;
};
struct ClickCase {
  const char* what;
  int policy;
  // The clicks of a case go to one table in turn. Each depends on the selection and the anchor
  // that the clicks before it left, so their order matters.
  std::vector<Click> clicks;
};

// A Shift click starts again from the selection saved at the anchor and gives the whole range the
// anchor's state. After {2}, Shift to 5 gives 2 to 5, and Shift to 3 shrinks it to {2, 3}. If Ctrl
// has just unselected anchor 1, leaving {4}, Shift to 2 clears 1 to 2 and leaves {4}; Shift to 5
// clears 1 to 5 and leaves nothing.
TEST_F(TableTest, AColumnClickSelectsUnderTheColumnPolicy) {
  const int shift = tbl::kShift, ctrl = tbl::kCtrl, alt = tbl::kAlt;
  const ClickCase cases[] = {
      {"single: a second click unselects", tbl::kSingleSelect, {{2, 0, {2}}, {2, 0, {}}, {3, 0, {3}}}},
      {"browse: a second click keeps", tbl::kBrowseSelect, {{2, 0, {2}}, {2, 0, {2}}, {4, 0, {4}}}},
      {"multiple: clicks toggle", tbl::kMultipleSelect, {{2, 0, {2}}, {4, 0, {2, 4}}, {2, 0, {4}}}},
      {"multiple with Alt: extended", tbl::kMultipleSelect, {{2, 0, {2}}, {5, shift | alt, {2, 3, 4, 5}}}},
      {"extended: Shift ranges from the saved base",
       tbl::kExtendedSelect,
       {{2, 0, {2}}, {5, shift, {2, 3, 4, 5}}, {3, shift, {2, 3}}}},
      {"extended: Ctrl toggles and anchors",
       tbl::kExtendedSelect,
       {{1, 0, {1}}, {4, ctrl, {1, 4}}, {1, ctrl, {4}}, {2, shift, {4}}, {5, shift, {}}}},
      {"extended: Shift from a selected anchor",
       tbl::kExtendedSelect,
       {{4, 0, {4}}, {1, ctrl, {1, 4}}, {3, shift, {1, 2, 3, 4}}}},
      {"none", tbl::kNoSelect, {{2, 0, {}}}},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The policy constant is written as a number into the resource text, so each case runs on a
    // table built with its own policy.
    const DBHandle t = table("(t.RowNames \"r\") (t.ColumnNames " +
                             texts({"c0", "c1", "c2", "c3", "c4", "c5"}) + ") (t.ColumnSelectionPolicy " +
                             std::to_string(c.policy) + ")");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    for (const Click& k : c.clicks) {
      tbl::table_select_column(t, k.column, k.keys, false);
      EXPECT_EQ(ints(t, UI_selected_columns_Attr), k.selected) << k.column;
      // The focus column follows each click whatever the policy does with the selection, also when
      // the click unselects the column or the policy selects nothing.
      EXPECT_EQ(get(t, tbl::kFocusColumn), k.column);
    }
  }
}

TEST_F(TableTest, AColumnEdgeDraggedPastZeroGivesWidthZero) {
  const DBHandle t = three_by_three("(t.ColumnResizings 1 1 1)", true);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(ints(t, tbl::kFineColumnWidths).size(), 3u);
  // A negative pixel width, as from an edge dragged beyond the column's left side, is cut off at
  // 0. The result 1 reports that the width changed.
  EXPECT_EQ(tbl::table_set_column_pixel_width(t, 1, -20, false), 1);
  EXPECT_EQ(ints(t, tbl::kFineColumnWidths)[1], 0);
  // The width is kept in several arrays, fine and initial pixels and characters, and one drag must
  // bring all of them to 0 for that column.
  EXPECT_EQ(ints(t, tbl::kInitColumnWidths)[1], 0);
  // Setting a width by hand switches off the resizing flag of this column alone.
  EXPECT_EQ(ints(t, UI_column_resizings_Attr), (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(ints(t, UI_column_widths_Attr)[1], 0);
  // The same width again changes nothing.
  EXPECT_EQ(tbl::table_set_column_pixel_width(t, 1, 0, false), 0);
  // A column index past the end gives 0 as well, the same answer as for an unchanged width.
  EXPECT_EQ(tbl::table_set_column_pixel_width(t, 7, 10, false), 0);
}

}  // namespace
}  // namespace table_tests

namespace table_tests {
namespace {

// A managed table also keeps pixel widths for its columns. Inserts, moves and deletes have to edit
// those arrays and the total width together with the names, or a width would end up on another
// column.
TEST_F(TableTest, AManagedTableKeepsItsPixelWidthsInStepWithItsColumns) {
  const DBHandle t = three_by_three("(t.ColumnWidths 2 4 6) (t.ScrollBarPosition 5)", true);
  ASSERT_TRUE(tbl::managed(t));
  const int cw = tbl::table_char_width(t), spacing = get(t, tbl::kHorzSpacing);
  // A column's pixel width is its characters times the character width, with the horizontal
  // spacing added on both sides.
  const auto pixels = [&](int chars) { return chars * cw + 2 * spacing; };
  ASSERT_EQ(ints(t, tbl::kInitColumnWidths), (std::vector<int>{pixels(2), pixels(4), pixels(6)}));
  static const char* const kOne[] = {"n"};
  // Reference 0 without a placement puts n after c0, so its width 3 comes between 2 and 4.
  ASSERT_EQ(op(t, UI_insert_columns_by_index_Op, {0, 1, word(kOne), UI_width_Attr, 3, 0}), 0);
  EXPECT_EQ(ints(t, tbl::kInitColumnWidths), (std::vector<int>{pixels(2), pixels(3), pixels(4), pixels(6)}));
  EXPECT_EQ(ints(t, tbl::kFineColumnWidths).size(), 4u);
  // The scrollable width is the sum of all the columns' pixel widths, so it grows by exactly the
  // new column's share.
  EXPECT_EQ(get(t, UI_max_width_Attr), pixels(2) + pixels(3) + pixels(4) + pixels(6));
  static const int kLast[] = {3};
  // Index 3 is c2 since n was inserted. Target -1 brings it to the front, and its 6 characters
  // become the first entry.
  ASSERT_EQ(op(t, UI_move_columns_by_index_Op, {-1, 1, word(kLast)}), 0);
  EXPECT_EQ(ints(t, tbl::kInitColumnWidths), (std::vector<int>{pixels(6), pixels(2), pixels(3), pixels(4)}));
  EXPECT_EQ(strings(t, UI_column_names_Attr), (std::vector<std::string>{"c2", "c0", "n", "c1"}));
  ASSERT_EQ(op(t, UI_delete_column_Op, {word("c0")}), 0);
  EXPECT_EQ(ints(t, tbl::kInitColumnWidths), (std::vector<int>{pixels(6), pixels(3), pixels(4)}));
  EXPECT_EQ(ints(t, tbl::kFineColumnWidths).size(), 3u);
  EXPECT_EQ(ints(t, UI_column_widths_Attr), (std::vector<int>{6, 3, 4}));
  EXPECT_EQ(get(t, UI_max_width_Attr), pixels(6) + pixels(3) + pixels(4));
  // The cells went the same way as the widths: c2 first, then n with its empty cells, then c1.
  EXPECT_EQ(dump(t), "r0: 02 . 01\nr1: 12 . 11\nr2: 22 . 21\n");
}

// Unlike a delete of rows, a delete of columns makes a browse table select its first sensitive
// cell even when the mixed flag is set.
TEST_F(TableTest, DeletedColumnsSelectAgainInABrowseTableEvenWhenMixed) {
  const DBHandle t = three_by_three("(t.SelectionPolicy 2)");
  static const char* const kPair[] = {"r2", "c2"};
  ASSERT_EQ(modify(t, {UI_selected_names_Attr, 2, word(kPair)}), 0);
  put(t, UI_mixed_value_Attr, 1);
  ASSERT_EQ(op(t, UI_delete_column_Op, {word("c2")}), 0);
  EXPECT_EQ(strings(t, UI_selected_names_Attr), (std::vector<std::string>{"r0", "c0"}));
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{0}));
}

TEST_F(TableTest, SelectedRowsFollowTheirNamesThroughMovesAndDeletes) {
  const DBHandle t = three_by_three("(t.RowSelectionPolicy 3)");
  static const char* const kRows[] = {"r0", "r2"};
  ASSERT_EQ(modify(t, {UI_selected_row_names_Attr, 2, word(kRows)}), 0);
  ASSERT_EQ(ints(t, UI_selected_rows_Attr), (std::vector<int>{0, 2}));
  static const int kFirst[] = {0};
  ASSERT_EQ(op(t, UI_move_rows_by_index_Op, {2, 1, word(kFirst)}), 0);
  EXPECT_EQ(strings(t, UI_row_names_Attr), (std::vector<std::string>{"r1", "r2", "r0"}));
  // Moving r0 behind r2 gives r1, r2, r0. The selected rows r0 and r2 are now at 2 and 1, and the
  // indices are listed in ascending order.
  EXPECT_EQ(ints(t, UI_selected_rows_Attr), (std::vector<int>{1, 2}));
  // Removing r2 takes it out of the selection and moves r0 up from index 2 to 1, so the stored
  // index has to be corrected although r0 itself was not touched.
  ASSERT_EQ(op(t, UI_delete_row_Op, {word("r2")}), 0);
  EXPECT_EQ(strings(t, UI_selected_row_names_Attr), (std::vector<std::string>{"r0"}));
  EXPECT_EQ(ints(t, UI_selected_rows_Attr), (std::vector<int>{1}));
  EXPECT_EQ(dump(t), "r1: 10 11 12\nr0: 00 01 02\n");
}

}  // namespace
}  // namespace table_tests

namespace table_tests {
namespace {

TEST_F(TableTest, DeletedRowsNoLongerCountInTheScrollRange) {
  const DBHandle t = table("(t.RowNames " + texts({"a", "b", "c", "d", "e", "f", "g", "h"}) +
                               ") (t.ColumnNames \"x\") (t.ScrollBarsWhenNeeded False)",
                           true);
  const int h = get(t, UI_list_item_height_Attr);
  // Borders, shadow and the column header are set to 0, so that the height left for rows is simple
  // arithmetic.
  for (int id : {UI_left_decor_dim_Attr, UI_top_decor_dim_Attr, UI_right_decor_dim_Attr,
                 UI_bottom_decor_dim_Attr, tbl::kInnerShadow, tbl::kColumnHeaderHeight})
    put(t, id, 0);
  put(t, UI_width_Attr, 200);
  // Room for four rows, plus the horizontal bar, which takes its height all the time because
  // ScrollBarsWhenNeeded is off.
  put(t, UI_height_Attr, 4 * h + get(t, UI_horz_scroll_height_Attr));
  // The sizes above were written as plain attributes, so the layout has to run before the scroll
  // range fits them: 8 rows less 4 visible ones leaves 4 rows to scroll.
  tbl::table_layout(t);
  ASSERT_EQ(get(t, UI_max_height_Attr), 8 * h);
  ASSERT_EQ(get(t, UI_bottom_pos_Attr), 4);
  // The table is scrolled to its end, where a shorter table must pull the scroll position back.
  put(t, UI_vert_scroll_Attr, 4);
  static const int kThree[] = {0, 1, 2};
  // Five rows remain and four are visible, so the range falls to 1 and the scroll position is
  // brought down from 4 to 1. No layout is called here: the delete itself has to do this.
  ASSERT_EQ(op(t, UI_delete_rows_by_index_Op, {3, word(kThree)}), 0);
  EXPECT_EQ(get(t, UI_max_height_Attr), 5 * h);
  EXPECT_EQ(get(t, UI_bottom_pos_Attr), 1);
  EXPECT_EQ(get(t, UI_vert_scroll_Attr), 1);
}

}  // namespace
}  // namespace table_tests

namespace table_tests {
namespace {

// The list that the callback and the test share. It lives as long as the program, so a test must
// clear it before it relies on the contents.
std::vector<std::string>& delivered() {
  static std::vector<std::string> seen;
  return seen;
}
// The data registered with the callback is the text to record, which lets one function serve
// several actions and still tell them apart.
void record_action(void* data, void*) { delivered().push_back(static_cast<const char*>(data)); }

// Each replayed action writes its cell to a position of its own: Arm to the anchor, RButtonArm to
// the last entered, Drag and Drop to theirs, Disarm to the focus. An empty name makes it a whole
// row or column, as for (r2, "") with kRowBit + 2.
TEST_F(TableTest, RecordedActionsAreReplayedOnTheirCells) {
  const DBHandle t = three_by_three();
  std::string messages;
  EXPECT_EQ(op(t, UI_replay_action_Op, {UI_Arm_Action, word("r1"), word("c2")}), 0);
  EXPECT_EQ(get(t, UI_sel_anchor_pos_Attr), 5);
  EXPECT_EQ(op(t, UI_replay_action_Op, {UI_RButtonArm_Action, word("r2"), word("")}), 0);
  EXPECT_EQ(get(t, UI_last_entered_item_id_Attr), tbl::kRowBit + 2);
  EXPECT_EQ(op(t, UI_replay_action_Op, {UI_Drag_Action, word(""), word("c1")}), 0);
  EXPECT_EQ(get(t, UI_drag_item_index_Attr), tbl::kColumnBit + 1);
  EXPECT_EQ(op(t, UI_replay_action_Op, {UI_Drop_Action, word("r0"), word("c0")}), 0);
  EXPECT_EQ(get(t, UI_drop_item_index_Attr), 0);
  EXPECT_EQ(op(t, UI_replay_action_Op, {UI_Disarm_Action, word("r2"), word("c1")}), 0);
  EXPECT_EQ(get(t, UI_focus_item_Attr), 7);
  // Names that are not there fail and change nothing.
  EXPECT_EQ(op(t, UI_replay_action_Op, {UI_Trigger_Action, word("r9"), word("c0")}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table: t does not contain a row named r9")) << messages;
  EXPECT_EQ(get(t, UI_last_entered_item_id_Attr), tbl::kRowBit + 2);
  // Disarm needs a real cell: a row without a column is refused here, although RButtonArm above
  // accepts one. The focus stays at 7, which is 2 * 3 + 1.
  EXPECT_EQ(op(t, UI_replay_action_Op, {UI_Disarm_Action, word("r1"), word("")}, &messages), -1);
  EXPECT_EQ(get(t, UI_focus_item_Attr), 7);
}

TEST_F(TableTest, ARecordedSelectionIsSetAndItsActionDeliveredAgain) {
  const DBHandle t = three_by_three("(t.SelectionPolicy 3)", true);
  // The callbacks keep a pointer to these texts and use it when an action is delivered, so they
  // are static.
  static const char kSelect[] = "Select";
  static const char kActivate[] = "Activate";
  delivered().clear();
  _ui_krn_add_action_callback(t, UI_Select_Action, record_action, const_cast<char*>(kSelect), nullptr);
  _ui_krn_add_action_callback(t, UI_Activate_Action, record_action, const_cast<char*>(kActivate), nullptr);
  static const char* const kPairs[] = {"r2", "c0", "r0", "c1"};
  std::string messages;
  // The count is the number of strings, 4 for two cells. The pairs are (r2, c0) = 6 and (r0, c1) =
  // 1.
  EXPECT_EQ(op(t, UI_replay_action_Op, {UI_Select_Action, 4, word(kPairs)}, &messages), 0);
  // Queued actions are worked off until none is left, so that the list of delivered actions is
  // complete when it is checked.
  while (_ui_process_queued_action() != 0) {
  }
  EXPECT_EQ(messages, "");
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{1, 6}));
  // The anchor comes from the first pair given, not from the lowest position: the selection reads
  // 1, 6, but the anchor is 6.
  EXPECT_EQ(get(t, UI_sel_anchor_pos_Attr), 6);
  EXPECT_EQ(get(t, UI_closing_Attr), 1);
  // Only the first pair is used this time, so the selection is replaced by cell 6 and not added
  // to.
  EXPECT_EQ(op(t, UI_replay_action_Op, {UI_Activate_Action, 2, word(kPairs)}), 0);
  while (_ui_process_queued_action() != 0) {
  }
  EXPECT_EQ(delivered(), (std::vector<std::string>{"Select", "Activate"}));
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{6}));
  // Three strings leave a row without its column. The whole call is refused and the selection from
  // the Activate replay stays.
  EXPECT_EQ(op(t, UI_replay_action_Op, {UI_Select_Action, 3, word(kPairs)}, &messages), -1);
  EXPECT_TRUE(said(messages, "Must set Table selections in row-column pairs")) << messages;
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{6}));
  _ui_krn_remove_action_callbacks(t, UI_Select_Action, nullptr);
  _ui_krn_remove_action_callbacks(t, UI_Activate_Action, nullptr);
}

}  // namespace
}  // namespace table_tests

namespace table_tests {
namespace {

struct Hostile {
  const char* what;
  int operation;
  // The raw argument words. Operations that take an attribute list have its closing 0 written out
  // here, since the loop adds nothing.
  std::vector<intptr_t> words;
  int result;
};

// Calls that name what a table does not have: each is refused, or does
// nothing, without reading past the cell store.
TEST_F(TableTest, CallsPastTheTableAreRefused) {
  static const int kPast[] = {5};
  static const int kNegative[] = {-1};
  static const char* const kNone[] = {"zz"};
  int r = 0, k = 0;
  char16_t* label = nullptr;
  // The cases take each kind of call: by index past either end, by unknown names, on cells, rows,
  // columns and children. The last one differs: it is a valid question about the drop cell and
  // must succeed, also without touching the cells.
  const Hostile cases[] = {
      {"cell inquire past the rows", UI_cell_index_inquire_Op, {9, 0, UI_label_Attr, word(&label), 0}, -1},
      {"cell modify at a negative column", UI_cell_index_modify_Op, {0, -1, UI_label_Attr, word(u"x"), 0}, -1},
      {"row modify past the rows", UI_row_index_modify_Op, {3, UI_visible_Attr, 0, 0}, -1},
      {"column inquire past the columns", UI_column_index_inquire_Op, {3, UI_index_Attr, word(&r), 0}, -1},
      {"deleting a column past the end", UI_delete_columns_by_index_Op, {1, word(kPast)}, -1},
      {"deleting a negative row", UI_delete_rows_by_index_Op, {1, word(kNegative)}, -1},
      {"moving a row past the end", UI_move_rows_by_index_Op, {0, 1, word(kPast)}, -1},
      {"selecting cells of a row past the end", UI_select_row_cells_by_index_Op, {1, word(kPast), 1}, -1},
      {"labels of an unknown row", UI_set_row_cell_labels_Op, {word("zz"), word(u"a")}, -1},
      {"a child in a cell past the end", UI_cell_index_component_inquire_Op, {3, 3, 0}, -1},
      {"the focus past the rows", UI_set_focus_cell_by_index_Op, {3, 0}, -1},
      {"the anchor cell of unknown names", UI_set_anchor_cell_Op, {word("zz"), word("c0")}, -1},
      {"deleting unknown columns", UI_delete_columns_Op, {1, word(kNone)}, -1},
      {"the drop cell's indices", UI_get_drop_cell_index_Op, {word(&r), word(&k)}, 0},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.what);
    const DBHandle t = three_by_three("(t.SelectionPolicy 3)");
    const std::string before = dump(t);
    std::vector<intptr_t> words = c.words;
    zvt::CaptureStd capture(2);
    // The cursor reads from the local copy of the words, which has to stay alive until the
    // operation has returned.
    ui_arg_cursor args(words.data());
    EXPECT_EQ(_ui_krn_do_voperation(t, c.operation, &args), c.result);
    EXPECT_EQ(dump(t), before);
  }
  // An empty table answers as one.
  const DBHandle empty = table("");
  ASSERT_NE(empty, DB_HANDLE_ERROR);
  // Without rows and columns not even position 0 exists. The helpers say so in different ways: a
  // null cell, 0 for nothing found or selectable, and -1 for a point that hits no cell.
  EXPECT_EQ(tbl::table_cell(empty, 0, 0), nullptr);
  EXPECT_EQ(tbl::table_first_sensitive_cell(empty, &r, &k), 0);
  EXPECT_EQ(tbl::table_range_selectable(empty, 0, 0), 0);
  EXPECT_EQ(tbl::table_hit_cell(empty, 5, 5, false, &r, &k), -1);
  tbl::Rect rect;
  EXPECT_EQ(tbl::table_element_rect(empty, 4, false, &rect), 0);
  EXPECT_EQ(op(empty, UI_set_focus_cell_by_index_Op, {0, 0}), -1);
  EXPECT_EQ(op(empty, UI_select_row_cells_by_index_Op, {1, word(kPast), 1}), -1);
  static const char* const kOne[] = {"n"};
  // Index 5 is past the end of a table that has no rows, and the insert still succeeds: the new
  // row becomes the only one. With no columns it has no cells, so the dump stays empty.
  EXPECT_EQ(op(empty, UI_insert_rows_by_index_Op, {5, 1, word(kOne), 0}), 0);
  EXPECT_EQ(strings(empty, UI_row_names_Attr), (std::vector<std::string>{"n"}));
  EXPECT_EQ(dump(empty), "");
}

}  // namespace
}  // namespace table_tests

namespace table_tests {
namespace {

TEST_F(TableTest, SelectedCellsStaySelectedWhenRowsAndColumnsComeBeforeThem) {
  const DBHandle t = three_by_three("(t.SelectionPolicy 3) (t.ColumnSelectionPolicy 3)");
  // The table is not managed, so the selection has to be kept right by the inserts themselves and
  // not by a layout.
  ASSERT_FALSE(tbl::managed(t));
  static const char* const kPair[] = {"r1", "c1"};
  static const char* const kColumn[] = {"c2"};
  ASSERT_EQ(modify(t, {UI_selected_names_Attr, 2, word(kPair), UI_selected_column_names_Attr, 1,
                       word(kColumn)}),
            0);
  // Cell (r1, c1) is 1 * 3 + 1 = 4 while the table has three columns.
  ASSERT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{4}));
  // The same name serves for a new column and then a new row; row names and column names do not
  // clash with each other.
  static const char* const kOne[] = {"n"};
  ASSERT_EQ(op(t, UI_insert_columns_by_index_Op, {-1, 1, word(kOne), 0}), 0);
  // The new first column makes rows four cells long and moves c1 to index 2, so both factors of
  // the position change: 4 becomes 6. The selected column c2 goes from 2 to 3.
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{1 * 4 + 2}));
  EXPECT_EQ(ints(t, UI_selected_columns_Attr), (std::vector<int>{3}));
  ASSERT_EQ(op(t, UI_insert_rows_by_index_Op, {-1, 1, word(kOne), 0}), 0);
  // The new first row moves r1 to index 2, which adds one row of four cells: 6 becomes 10.
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{2 * 4 + 2}));
  int selected = -1;
  // Asked by its names, the cell must report itself as selected too, so the list of positions and
  // the cell's own answer agree after both inserts.
  ASSERT_EQ(op(t, UI_cell_inquire_Op, {word("r1"), word("c1"), UI_selected_Attr, word(&selected), 0}), 0);
  EXPECT_EQ(selected, 1);
}

}  // namespace
}  // namespace table_tests
