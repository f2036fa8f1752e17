// A managed Table with child components in its cells, the hover text
// under a point, the names of the rows on show, and the obsolete
// operations.
#include "rtlcore/memmgr.h"
#include "table_fixture.h"
#include "uikernel/action_ids.h"
#include "uikernel/menus.h"
#include "uiplatform/services.h"
#include "uikernel/operations.h"

namespace table_tests {
namespace {

// The row height is read before the child goes in, so the last check can ask for exactly that
// value back. While the child is there, the height must equal what table_children_height gives for
// it and be at least eight of the old rows. A second delete of the same name then has to fail with
// -1 and name the child in its message.
TEST_F(TableTest, ATallChildGrowsTheRowsAndTheirHeightComesBackWhenItGoes) {
  const DBHandle t = three_by_three("", true);
  ASSERT_TRUE(tbl::managed(t));
  const int row = get(t, UI_list_item_height_Attr);
  ASSERT_GT(row, 0);
  std::string messages;
  // A table of eight rows in a cell.
  ASSERT_EQ(op(t, UI_cell_index_add_component_Op,
               {1, 1, word("tall"), word("Table"), UI_visible_rows_Attr, 8, 0}, &messages),
            0)
      << messages;
  const DBHandle tall = find(t, "tall");
  ASSERT_NE(tall, DB_HANDLE_ERROR);
  EXPECT_TRUE(tbl::managed(tall));
  EXPECT_EQ(get(t, UI_list_item_height_Attr), tbl::table_children_height(t, tall));
  EXPECT_GE(get(t, UI_list_item_height_Attr), 8 * row);
  ASSERT_EQ(op(t, UI_delete_component_Op, {word("tall")}, &messages), 0) << messages;
  // dump would write "11+tall" for a cell still holding the child, so this text shows that the
  // cell let go of it and kept its own label.
  EXPECT_EQ(dump(t), "r0: 00 01 02\nr1: 10 11 12\nr2: 20 21 22\n");
  EXPECT_EQ(get(t, UI_list_item_height_Attr), row);
  EXPECT_EQ(op(t, UI_delete_component_Op, {word("tall")}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table DeleteComponent: Could not find component named <tall>")) << messages;
}

TEST_F(TableTest, AChildIsCopiedIntoACell) {
  const DBHandle t = three_by_three("", false);
  std::string messages;
  // No cell is given for "first", so it belongs to the table without standing in any cell. That is
  // why the dump below shows "second" alone.
  ASSERT_EQ(op(t, UI_add_component_Op, {word("first"), word("Label"), 0}), 0);
  // The copy operations take the device by name, so the source is looked up in the table's own
  // dialog.
  const char* device = db_key_name(_ui_krn_get_device(t));
  ASSERT_EQ(op(t, UI_cell_copy_component_Op, {word("r2"), word("c0"), word(device), word("first"), word("second")},
               &messages),
            0)
      << messages;
  EXPECT_EQ(dump(t), "r0: 00 01 02\nr1: 10 11 12\nr2: 20+second 21 22\n");
  // The name "second" was taken by the copy above. A name clash and an unknown source both return
  // -1, each with its own message.
  EXPECT_EQ(op(t, UI_copy_component_Op, {word(device), word("first"), word("second")}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table CopyComponent: A component called \"second\" already exists")) << messages;
  EXPECT_EQ(op(t, UI_copy_component_Op, {word(device), word("nothing"), word("third")}, &messages), -1);
  EXPECT_TRUE(said(messages, "Could not find component named <nothing> in device <"));
  // A table copied into the table has its own cells.
  ASSERT_EQ(op(t, UI_copy_component_Op, {word(device), word("t"), word("inner")}, &messages), 0) << messages;
  const DBHandle inner = find(t, "inner");
  ASSERT_NE(inner, DB_HANDLE_ERROR);
  // The copy has the row names and columns of the source but none of its labels: dump writes "."
  // for a null label, where copied cells would read "00 01 02". It also adds no "rows ... for ...
  // names" line, so the copy's store agrees with its RowNames.
  EXPECT_EQ(dump(inner), "r0: . . .\nr1: . . .\nr2: . . .\n");
}

TEST_F(TableTest, DeletingEveryRowPutsTheChildrenAway) {
  const DBHandle t = three_by_three("", true);
  ASSERT_EQ(op(t, UI_cell_index_add_component_Op, {0, 1, word("b"), word("PushButton"), 0}), 0);
  const DBHandle b = find(t, "b");
  // Gives the child an ordinary position first, so that kUnplaced read after the deletion is
  // something the deletion wrote.
  put(b, UI_x_Attr, 3);
  static const int kAll[] = {2, 1, 0};
  ASSERT_EQ(op(t, UI_delete_rows_by_index_Op, {3, word(kAll)}), 0);
  // An empty text says more than that the store has no rows. Had RowNames kept its entries while
  // the columns remained, dump would write "rows 0 for 3 names".
  EXPECT_EQ(dump(t), "");
  EXPECT_EQ(get(b, UI_x_Attr), tbl::kUnplaced);
  // The child is put away, not destroyed: the same handle is still found under its name although
  // its cell is gone.
  EXPECT_EQ(find(t, "b"), b);
}

// A point to ask about and the answer expected for it. The rectangle is x, y, width and height in
// the same table coordinates as the point. The help is compared after narrow, which turns a null
// text into "", so an empty help text and a missing one count as equal here.
struct HoverCase {
  const char* what;
  int x, y;
  std::vector<int> rect;
  const char* label;  // null for none
  const char* help;
};

TEST_F(TableTest, TheHoverTextIsTheCellsTheColumnsOrTheTables) {
  const DBHandle t =
      three_by_three("(t.HelpText \"for the table\") (t.ScrollBarPosition 5) (t.Columns 80)", true);
  static const char16_t* const kHeads[] = {u"A", u"B", u"C"};
  static const char16_t* const kRows[] = {u"one", u"two", u"three"};
  ASSERT_EQ(modify(t, {UI_column_labels_Attr, 3, word(kHeads), UI_row_labels_Attr, 3, word(kRows)}), 0);
  ASSERT_EQ(op(t, UI_cell_index_modify_Op, {1, 2, UI_help_text_Attr, word(u"for the cell"), 0}), 0);
  ASSERT_EQ(op(t, UI_column_index_modify_Op, {0, UI_help_text_Attr, word(u"for the column"), 0}), 0);
  // Every expected rectangle is built from sizes the table measured itself, so the cases hold
  // whatever the fonts give. The assertions below make sure that there are three columns and that
  // both header strips have room to be hit.
  const std::vector<int> widths = ints(t, tbl::kFineColumnWidths);
  const int rw = get(t, tbl::kRowHeaderWidth), ch = get(t, tbl::kColumnHeaderHeight);
  const int h = get(t, UI_list_item_height_Attr);
  const int l = get(t, UI_left_decor_dim_Attr), top = get(t, UI_top_decor_dim_Attr);
  ASSERT_EQ(widths.size(), 3u);
  ASSERT_GT(rw, 0);
  ASSERT_GT(ch, 0);
  const int x2 = l + rw + widths[0] + widths[1];
  // Each point lies one pixel inside the top left corner of its target. For the first case, x2 is
  // the left edge of column 2 and top + ch + h the top of row 1, hence the label "12". The
  // fallback differs by place: a cell or column header without help gives an empty text, while a
  // row header and the corner give the table's.
  const HoverCase cases[] = {
      {"a cell with help", x2 + 1, top + ch + h + 1, {x2, top + ch + h, widths[2], h}, "12", "for the cell"},
      {"a cell without", l + rw + 1, top + ch + 1, {l + rw, top + ch, widths[0], h}, "00", ""},
      {"a column header with help", l + rw + 1, top + 1, {l + rw, top, widths[0], ch}, "A", "for the column"},
      {"a column header without", x2 + 1, top + 1, {x2, top, widths[2], ch}, "C", ""},
      {"a row header", l + 1, top + ch + 2 * h + 1, {l, top + ch + 2 * h, rw, h}, "three", "for the table"},
      {"the corner", l + 1, top + 1, {0, 0, 0, 0}, nullptr, "for the table"},
  };
  for (const HoverCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ui_arg_point point{c.x, c.y};
    // Filled with -1 so that the corner's four zeros can only come from the operation having
    // written them.
    int rect[4] = {-1, -1, -1, -1};
    char16_t* label = nullptr;
    char16_t* help = nullptr;
    ASSERT_EQ(op(t, UI_get_display_text_Op, {word(&point), word(rect), word(&label), word(&help)}), 0);
    EXPECT_EQ(std::vector<int>(rect, rect + 4), c.rect);
    if (c.label == nullptr) {
      EXPECT_EQ(label, nullptr);
    } else {
      EXPECT_EQ(narrow(label), c.label);
    }
    EXPECT_EQ(narrow(help), c.help);
    // Label and help are handed over to the caller, who has to free both in every pass.
    freemem(label);
    freemem(help);
  }
}

TEST_F(TableTest, TheRowsOnShowAreNamedLockedRowsFirst) {
  const DBHandle t = table("(t.RowNames " + texts({"a", "b", "c", "d", "e", "f"}) +
                               ") (t.ColumnNames \"x\") (t.LockedRows 1) (t.ScrollBarPosition 5)",
                           true);
  ASSERT_TRUE(tbl::managed(t));
  const int h = get(t, UI_list_item_height_Attr);
  put(t, UI_width_Attr, 100);
  put(t, UI_height_Attr, 3 * h);  // the locked row and two more
  // put writes the new size as bare attributes, so the layout is run by hand before the scroll
  // position and the hidden row are set.
  tbl::table_layout(t);
  put(t, UI_vert_scroll_Attr, 2);
  std::vector<int> shown = {1, 1, 1, 0, 1, 1};
  _ui_attr_modify(t, UI_row_visibilities_Attr, shown.data(), 6);
  char** names = nullptr;
  int count = 0;
  ASSERT_EQ(_ui_krn_inquire(t, UI_viewable_names_Attr, &count, &names, 0), 0);
  std::vector<std::string> got;
  for (int i = 0; i < count; ++i) got.emplace_back(names[i]);
  // The locked row a stays in the first place. The scroll position 2 passes b and c, and d is
  // hidden by its 0 in the visibilities, which leaves the other two places to e and f.
  EXPECT_EQ(got, (std::vector<std::string>{"a", "e", "f"}));
  // The array goes back to the kernel under the same attribute and count. The names were copied
  // into strings before this.
  _ui_krn_free(UI_viewable_names_Attr, count, &names, 0);
  // An unmanaged table shows none.
  const DBHandle u = three_by_three();
  // count still holds 3 from the first table, so the 0 below must be written by this inquiry.
  ASSERT_EQ(_ui_krn_inquire(u, UI_viewable_names_Attr, &count, &names, 0), 0);
  EXPECT_EQ(count, 0);
}

// An obsolete operation still does its work and adds a note naming its replacement, so the tests
// check result and message together. A failed lookup gives both the note and the reason for the
// failure.
TEST_F(TableTest, ObsoleteOperationsSayWhatReplacesThem) {
  const DBHandle t = three_by_three("", true);
  std::string messages;
  int index = -1;
  EXPECT_EQ(op(t, UI_get_row_index_Op, {word("r2"), word(&index)}, &messages), 0);
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(said(messages, "Table UI_get_row_index_Op is obsolete - use UI_row_inquire_Op")) << messages;
  EXPECT_EQ(op(t, UI_get_column_index_Op, {word("cz"), word(&index)}, &messages), -1);
  EXPECT_TRUE(said(messages, "Table UI_get_column_index_Op is obsolete - use UI_column_inquire_Op"));
  EXPECT_TRUE(said(messages, "Table: t does not contain a column named cz")) << messages;
  // Refitting a column to its labels.
  ASSERT_EQ(op(t, UI_cell_index_modify_Op, {0, 1, UI_label_Attr, word(u"a label wider than eight"), 0}), 0);
  // Read after the long label is in place but before the reset, so the growth checked below comes
  // from the refit and not from the label change.
  const int before = ints(t, tbl::kInitColumnWidths)[1];
  EXPECT_EQ(op(t, UI_reset_column_width_Op, {word("c1"), 1}, &messages), 0);
  EXPECT_TRUE(said(messages, "Table UI_reset_column_width_Op is obsolete - use UI_column_modify_Op"));
  EXPECT_EQ(ints(t, tbl::kInitColumnWidths)[1], tbl::table_column_natural_width(t, 1));
  EXPECT_GT(ints(t, tbl::kInitColumnWidths)[1], before);
}

TEST_F(TableTest, AResourcesHelpTextIsTheDefaultOne) {
  const DBHandle t = three_by_three("(t.HelpText \"help\")");
  EXPECT_EQ(text(t, UI_default_help_text_Attr), "help");
  ASSERT_EQ(modify(t, {UI_help_text_Attr, word(u"other")}), 0);
  EXPECT_EQ(text(t, UI_default_help_text_Attr), "other");
  // Over a cell the cell's help shows, without changing the default.
  ASSERT_EQ(op(t, UI_cell_index_modify_Op, {0, 1, UI_help_text_Attr, word(u"cell"), 0}), 0);
  // table_cell_help puts the cell's text into UI_help_text_Attr itself, which is why the table's
  // own text has to be kept apart in the default attribute. For cell 2,2, which has no help, the
  // call restores "other" from there and returns 1 as well.
  EXPECT_EQ(tbl::table_cell_help(t, 0, 1), 1);
  EXPECT_EQ(text(t, UI_help_text_Attr), "cell");
  EXPECT_EQ(text(t, UI_default_help_text_Attr), "other");
  EXPECT_EQ(tbl::table_cell_help(t, 2, 2), 1);
  EXPECT_EQ(text(t, UI_help_text_Attr), "other");
}

}  // namespace
}  // namespace table_tests

namespace table_tests {
namespace {

TEST_F(TableTest, AColumnsChildMenuIsOpenUntilItCloses) {
  // The menu pane follows the dialog in the resource text.
  const DBHandle t = table("(t.RowNames \"r\") (t.ColumnNames " + texts({"a", "b"}) +
                               "))) (MenuPane m (Components (PushButton p)) (Resources",
                           true);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  EXPECT_EQ(tbl::table_open_column_menu(t, 0), 0);
  ASSERT_EQ(op(t, UI_column_index_modify_Op, {1, UI_child_menu_Attr, word("m"), 0}), 0);
  // kColumnMenuOpen holds the column whose menu is open. None is -1, since 0 is a real column.
  EXPECT_EQ(get(t, tbl::kColumnMenuOpen), -1);
  zvt::CaptureStd capture(2);
  EXPECT_EQ(tbl::table_open_column_menu(t, 1), 1);
  EXPECT_EQ(get(t, tbl::kColumnMenuOpen), 1);
  const DBHandle m = _ui_krn_find_menu(t, "m");
  ASSERT_NE(m, DB_HANDLE_ERROR);
  // It sits under the right end of the column's header.
  tbl::Rect header;
  tbl::table_element_rect(t, tbl::kColumnBit + 1, false, &header);
  int sx = 0, sy = 0;
  _ui_get_screen_pos(t, &sx, &sy);
  EXPECT_EQ(get(m, UI_y_Attr), sy + header.y + header.h);
  // Sets a nonzero value by hand, so that the 0 found after the Close shows it was reset.
  put(t, tbl::kColumnMenu, 1);
  // The menu reports its Close as it does when it is dismissed.
  _ui_krn_do_action(m, UI_Close_Action);
  // The action's effects may be queued, so the queue is drained before the state is read.
  while (_ui_process_queued_action() != 0) {
  }
  EXPECT_EQ(get(t, tbl::kColumnMenuOpen), -1);
  EXPECT_EQ(get(t, tbl::kColumnMenu), 0);
  char* name = nullptr;
  // Closing ends only the open state: the column still names "m" as its menu and could open it
  // again.
  ASSERT_EQ(op(t, UI_column_index_inquire_Op, {1, UI_child_menu_Attr, word(&name), 0}), 0);
  EXPECT_STREQ(name, "m");
  freemem(name);
  // A menu that went is forgotten.
  _ui_krn_destroy_tree(m);
  // With the pane destroyed, the attempt to open it returns 0 and the column's stored handle
  // becomes DB_HANDLE_ERROR, so the stale handle is not kept for a later try.
  EXPECT_EQ(tbl::table_open_column_menu(t, 1), 0);
  EXPECT_EQ(ints(t, tbl::kColumnChildMenus)[1], static_cast<int>(DB_HANDLE_ERROR));
}

}  // namespace
}  // namespace table_tests

namespace table_tests {
namespace {

// Sub-component 0 is the horizontal bar and 1 the vertical one. The table's own scroll bar width
// and height must agree with the bars' sizes, and a tracking change made on the table has to reach
// both bars.
TEST_F(TableTest, TheScrollBarsShareTheTablesLookAndTracking) {
  const DBHandle t = three_by_three("(t.ScrollBarPosition 9)", true);
  const DBHandle horizontal = _ui_krn_get_sub_component(t, 0);
  const DBHandle vertical = _ui_krn_get_sub_component(t, 1);
  ASSERT_NE(horizontal, DB_HANDLE_ERROR);
  ASSERT_NE(vertical, DB_HANDLE_ERROR);
  EXPECT_EQ(std::string(db_key_name(horizontal)), ".TableHorzScroll");
  EXPECT_EQ(get(vertical, UI_orientation_Attr), 1);
  EXPECT_EQ(get(t, UI_vert_scroll_width_Attr), get(vertical, UI_width_Attr));
  EXPECT_EQ(get(t, UI_horz_scroll_height_Attr), get(horizontal, UI_height_Attr));
  // Tracking must start at 1, or the 0 read after the change would prove nothing.
  ASSERT_EQ(get(horizontal, UI_tracking_Attr), 1);
  ASSERT_EQ(modify(t, {UI_tracking_Attr, 0}), 0);
  EXPECT_EQ(get(horizontal, UI_tracking_Attr), 0);
  EXPECT_EQ(get(vertical, UI_tracking_Attr), 0);
  // A table without bars makes none.
  const DBHandle none = three_by_three("(t.ScrollBarPosition 5)", true);
  EXPECT_EQ(_ui_krn_get_sub_component(none, 0), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_get_sub_component(none, 1), DB_HANDLE_ERROR);
}

}  // namespace
}  // namespace table_tests
