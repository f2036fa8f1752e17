// A Table under injected pointer and keys: clicks under each selection
// policy, Shift and Ctrl extensions, double clicks, a drag source's
// selection, presses beside the cells, keyboard moves and Return, column
// selection and column resizing from the header strip.
#include "table_screen_fixture.h"
#include "uikernel/menus.h"
#include "uiplatform/dragdrop.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/services.h"

namespace table_screen {
namespace {


// Clicks far enough apart in time not to make a double click.
void click_alone(POINT at, std::initializer_list<int> held = {}) {
  // The wait comes before the click, so it separates this click from an earlier one only. A plain
  // click made soon after click_alone can still pair with it, which the double click test relies
  // on.
  wait_ms(_ui_get_double_click_time() + 1);
  {
    // Held keys go down before the press and come up only after the click is complete, so the
    // whole click sees them. The last pump lets their releases be handled before the caller looks
    // at the table.
    zvt::CaptureStd quiet(2);
    for (int h : held) plat::inject_key(h, true);
  }
  click(at);
  zvt::CaptureStd quiet(2);
  for (int h : held) plat::inject_key(h, false);
  pump();
}

// The items are cell numbers, row times the number of columns plus column: in a table three
// columns wide, 4 is row 1, column 1.
std::vector<int> sel(DBHandle t) { return TableScreenTest::ints(t, UI_selected_items_Attr); }

TEST_F(TableScreenTest, ClicksSelectByThePolicy) {
  struct Step {
    int cell;
    std::vector<int> selected;
  };
  struct Case {
    int policy;
    std::vector<Step> steps;
  };
  // Under policy 1 a second click on the selected cell clears it, under 2 the cell stays selected,
  // and under 3 each click switches only its own cell, so 4, 5, 4 leaves 5.
  const Case cases[] = {
      {1, {{4, {4}}, {4, {}}, {5, {5}}}},
      {2, {{4, {4}}, {4, {4}}, {5, {5}}}},
      {3, {{4, {4}}, {5, {4, 5}}, {4, {5}}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.policy);
    const DBHandle t = grid_table(3, 3, kNarrow + "(t.SelectionPolicy " + std::to_string(k.policy) + ")");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    watch(t, {UI_Select_Action});
    for (const Step& s : k.steps) {
      click_alone(cell_point(t, s.cell));
      EXPECT_EQ(sel(t), s.selected) << s.cell;
    }
    // One Select for each click, also for the click that empties the selection under policy 1 and
    // the one that changes nothing under policy 2.
    EXPECT_EQ(seen().size(), k.steps.size());
  }
}

// The plain click on 3 sets the base. The second Shift click goes back to that base, not to cell
// 8, so the range shrinks from 3 to 8 down to 3 and 4. The Ctrl click then takes 3 out of the
// selection and yet makes it the anchor: the anchor need not be a selected cell.
TEST_F(TableScreenTest, ShiftExtendsFromTheSavedBaseAndCtrlMovesTheAnchor) {
  const DBHandle t = grid_table(4, 3, kNarrow + "(t.SelectionPolicy 4)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  click_alone(cell_point(t, 3));
  click_alone(cell_point(t, 8), {VK_SHIFT});
  EXPECT_EQ(sel(t), (std::vector<int>{3, 4, 5, 6, 7, 8}));
  click_alone(cell_point(t, 4), {VK_SHIFT});
  EXPECT_EQ(sel(t), (std::vector<int>{3, 4}));
  click_alone(cell_point(t, 3), {VK_CONTROL});
  EXPECT_EQ(sel(t), (std::vector<int>{4}));
  EXPECT_EQ(get(t, UI_sel_anchor_pos_Attr), 3);
}

TEST_F(TableScreenTest, ADoubleClickActivatesAtItsSecondRelease) {
  const DBHandle t = grid_table(3, 3, kNarrow);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  watch(t, {UI_Select_Action, UI_Activate_Action});
  click_alone(cell_point(t, 4));
  // A short pause keeps the next click within the double click time of the first. Only one Select
  // is expected for the pair, since the second click reports Activate in its place.
  wait_ms(50);
  click(cell_point(t, 4));
  EXPECT_EQ(seen(), (std::vector<std::string>{"Select 4", "Activate 4"}));
}

// A press on a cell that is already selected cannot narrow the selection at once, because a drag
// may follow that has to carry both 4 and 5. A press on the unselected cell 1 replaces the
// selection straight away, and a drag from there carries 1 alone.
TEST_F(TableScreenTest, ADragSourceNarrowsItsSelectionOnlyAtARelease) {
  struct Case {
    int pressed;
    bool drag;
    std::vector<int> selected;
    std::vector<std::string> selects;
  };
  // A release narrows and reports; a drag keeps the selection and reports
  // it at its start, also from a cell the press selected.
  const Case cases[] = {{4, false, {4}, {"Select 4"}}, {4, true, {4, 5}, {"Select 4 5"}}, {1, true, {1}, {"Select 1"}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.pressed) + (k.drag ? " dragged" : ""));
    const DBHandle t = grid_table(
        3, 3, kNarrow + "(t.SelectionPolicy 4) (t.ValidDragSite 1) (t.ValidDropSite 1) (t.ValidDropTypes 8)");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    click_alone(cell_point(t, 4));
    click_alone(cell_point(t, 5), {VK_CONTROL});
    ASSERT_EQ(sel(t), (std::vector<int>{4, 5}));
    // Without this wait the press below could pair with the Ctrl click on 5 or 4 as a double
    // click.
    wait_ms(_ui_get_double_click_time() + 1);
    // Watching starts only after the two preparing clicks, so their Selects do not appear among
    // the expected ones.
    watch(t, {UI_Select_Action});
    move_to(cell_point(t, k.pressed));
    button(true);
    if (k.drag) {
      // Far enough for a drag: it takes the selection along.
      move_to(cell_point(t, 7));
      move_to(cell_point(t, 8));
      if (!views()) {
        EXPECT_EQ(_ui_dnd_target(), t) << "dragging";
      }
      EXPECT_EQ(sel(t), k.selected);
      // Escape ends the drag while the button is still down, so the release that follows drops
      // nothing, and the selection must come through both unchanged.
      key(VK_ESCAPE);
    } else {
      // The button is still down here: both cells have to be selected until the release.
      EXPECT_EQ(sel(t), (std::vector<int>{4, 5}));
    }
    button(false);
    EXPECT_EQ(sel(t), k.selected);
    EXPECT_EQ(seen(), k.selects);
  }
}

// Policy 2 keeps one cell selected, so a press on the empty area does nothing and reports nothing.
// Policy 1 allows an empty selection, so the same press clears it and reports Arm and then Select.
TEST_F(TableScreenTest, APressBesideTheCellsArmsAndClearsExceptUnderBrowse) {
  struct Case {
    int policy;
    std::vector<std::string> actions;
    std::vector<int> selected;
  };
  // (Callbacks run after the event, with the selection it left.)
  const Case cases[] = {{2, {}, {1}}, {1, {"Arm", "Select"}, {}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.policy);
    // Six visible rows for two rows of data leave empty space under the cells to press on.
    const DBHandle t = grid_table(2, 2, kNarrow + "(t.VisibleRows 6) (t.SelectionPolicy " + std::to_string(k.policy) + ")");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    click_alone(cell_point(t, 1));
    ASSERT_EQ(sel(t), (std::vector<int>{1}));
    watch(t, {UI_Arm_Action, UI_Select_Action});
    const tbl::Rect below = cell_rect(t, 3);
    // Cell 3 lies in row 1, and three row heights further down is where row 4 would start: past
    // the last row but within the six on show.
    click_alone(on_screen(t, below.x + 5, below.y + 3 * below.h));
    EXPECT_EQ(seen(), k.actions);
    EXPECT_EQ(sel(t), k.selected);
  }
}

// The steps build on each other, with three cells to a row. From 1, Down gives 4 and Right 5. End
// goes to the last cell, 35, where another Down stays put. Ctrl+Home goes to the first cell of
// that row, 11 * 3 = 33, and Home alone to cell 0. Under policy 2 the selection follows the focus
// at each step.
TEST_F(TableScreenTest, KeysMoveTheFocusCell) {
  struct Step {
    int vk;
    std::initializer_list<int> held;
    int focus;
    int top;
  };
  const DBHandle t = grid_table(12, 3, kNarrow + "(t.VisibleRows 4) (t.SelectionPolicy 2)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  click_alone(cell_point(t, 1));
  const Step steps[] = {
      {VK_DOWN, {}, 4, 0},        {VK_RIGHT, {}, 5, 0},        {VK_END, {}, 35, get(t, UI_bottom_pos_Attr)},
      {VK_DOWN, {}, 35, get(t, UI_bottom_pos_Attr)}, {VK_HOME, {VK_CONTROL}, 33, get(t, UI_bottom_pos_Attr)},
      {VK_HOME, {}, 0, 0},
  };
  // With a bottom position of 0 the expected top row would be 0 at every step, and the scrolling
  // would go unchecked.
  ASSERT_GT(get(t, UI_bottom_pos_Attr), 0);
  for (const Step& s : steps) {
    key(s.vk, s.held);
    EXPECT_EQ(get(t, UI_focus_item_Attr), s.focus) << s.vk;
    EXPECT_EQ(get(t, UI_vert_scroll_Attr), s.top) << s.vk;
    EXPECT_EQ(sel(t), (std::vector<int>{s.focus})) << s.vk;
  }
}

TEST_F(TableScreenTest, ReturnPressesTheDefaultButtonUnlessTheTableActivates) {
  struct Case {
    int activate_on_return;
    std::vector<std::string> table;
    int presses;
  };
  const Case cases[] = {{0, {}, 1}, {1, {"Activate 0"}, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.activate_on_return);
    const DBHandle t = table("(t.RowNames \"a\" \"b\") (t.ColumnNames \"x\" \"y\") (t.SelectionPolicy 2) "
                             "(t.ActivateOnReturn " + std::to_string(k.activate_on_return) + ") (p.Label \"OK\") " + kNarrow,
                             "(PushButton p)", "(Rows 1 1) (Cols 1) t p");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    const DBHandle d = _ui_krn_get_device(t);
    _ui_krn_modify(d, UI_default_button_Attr, "p", 0);
    // The callback is a lambda without captures, so it can only count in a static variable. That
    // variable outlives each pass, hence the reset on the next line.
    static int presses = 0;
    presses = 0;
    _ui_krn_add_action_callback(find(d, "p"), UI_Activate_Action, [](void*, void*) { ++presses; }, nullptr, nullptr);
    // The click puts the focus on cell 0, so that Return goes to the table first. With
    // ActivateOnReturn the table uses the key itself and the button gets nothing; without it the
    // key ends up at the dialog's default button.
    click_alone(cell_point(t, 0));
    watch(t, {UI_Activate_Action});
    key(VK_RETURN);
    EXPECT_EQ(seen(), k.table);
    EXPECT_EQ(presses, k.presses);
  }
}

TEST_F(TableScreenTest, AColumnBorderNeverPassesThePreviousOneAndADoubleClickFits) {
  const DBHandle t = grid_table(2, 3, "(t.ColumnLabels \"A\" \"B\" \"C\") (t.ColumnWidths 5 5 5) (t.ColumnResizables 1 1 1)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const int before = ints(t, tbl::kFineColumnWidths)[1];
  ASSERT_GT(before, 20);
  // The right border of column 1 has to lie within the table's width, or the pointer could not
  // take hold of it.
  ASSERT_LT(cell_rect(t, 1 | tbl::kColumnBit).x + before, get(t, UI_width_Attr));
  const tbl::Rect h = cell_rect(t, 1 | tbl::kColumnBit);
  // One pixel inside the right end of the header is where the border can be grabbed.
  const POINT border = on_screen(t, h.x + h.w - 1, h.y + h.h / 2);
  move_to(border);
  button(true);
  // This is 60 pixels left of where column 1 begins, so following the pointer would make its width
  // negative. The width must stop at 0, and column 0 must not lose its own.
  move_to(on_screen(t, h.x - 60, h.y + h.h / 2));
  button(false);
  EXPECT_EQ(ints(t, tbl::kFineColumnWidths)[1], 0);
  EXPECT_GT(ints(t, tbl::kFineColumnWidths)[0], 0);
  // Its border now stands on column 0's; a double click there fits it.
  wait_ms(_ui_get_double_click_time() + 1);
  // The rectangle is read again because the column has moved to width 0: g.x + g.w - 1 is now the
  // pixel just before its left edge.
  const tbl::Rect g = cell_rect(t, 1 | tbl::kColumnBit);
  const POINT edge = on_screen(t, g.x + g.w - 1, g.y + g.h / 2);
  click(edge);
  wait_ms(20);
  click(edge);
  // The fitted width lies between nothing and the earlier width, so the double click measured the
  // column's contents instead of restoring the old size.
  EXPECT_GT(ints(t, tbl::kFineColumnWidths)[1], 0);
  EXPECT_LT(ints(t, tbl::kFineColumnWidths)[1], before);
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

// Each move starts the delay afresh, so ten moves 50 ms apart under a delay of 300 report nothing
// until the keys rest, and then once for the last cell. With a delay of 0 each move reports by
// itself, which gives ten.
TEST_F(TableScreenTest, KeyMovesGiveOneSelectAfterTheDelay) {
  struct Case {
    int delay;
    size_t during, after;
  };
  for (const Case k : {Case{300, 0, 1}, Case{0, 10, 10}}) {
    SCOPED_TRACE(k.delay);
    const DBHandle t = grid_table(12, 1, kNarrow + "(t.SelectionPolicy 2) (t.VisibleRows 12) (t.SelectDelay " +
                                             std::to_string(k.delay) + ")");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    click(cell_point(t, 0));
    // Lets the Select of the starting click run out before watching begins, so that it is not
    // counted with the moves.
    wait_ms(k.delay + 1);
    watch(t, {UI_Select_Action});
    for (int i = 0; i < 10; ++i) {
      key(VK_DOWN);
      wait_ms(50);
    }
    EXPECT_EQ(seen().size(), k.during);
    // The loop already waited 50 ms after its last key. For a delay of 300 another 249 makes 299,
    // just short of the report, and the 2 ms below pass it. For a delay of 0 the difference is
    // negative, so 0 is used.
    wait_ms(k.delay - 50 - 1 > 0 ? k.delay - 50 - 1 : 0);
    EXPECT_EQ(seen().size(), k.during);
    wait_ms(2);
    EXPECT_EQ(seen().size(), k.after);
    // Ten moves down from cell 0 in a table of one column end at cell 10.
    EXPECT_EQ(seen().back(), "Select 10");
  }
}

TEST_F(TableScreenTest, ARightPressTakesOnlySensitiveCells) {
  const DBHandle t = grid_table(2, 2, kNarrow + "(t.SelectionPolicy 1)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  std::string said;
  // Row 1, column 1 is cell 3. The menu inheritance is turned off as well, so that the press has
  // no menu to bring up either.
  ASSERT_EQ(op(t, UI_cell_index_modify_Op, {1, 1, UI_sensitive_Attr, 0, UI_inherit_popup_menu_Attr, 0, 0}, &said), 0)
      << said;
  watch(t, {UI_Select_Action});
  click(cell_point(t, 3), VK_RBUTTON);
  // Neither selected nor made the focus: the cell takes no part.
  EXPECT_TRUE(seen().empty());
  EXPECT_TRUE(ints(t, UI_selected_items_Attr).empty());
  // The pointer is still tracked over an insensitive cell, although the press there does nothing.
  EXPECT_EQ(get(t, UI_last_entered_item_id_Attr), 3);
  // A sensitive one is selected by the right press.
  click(cell_point(t, 2), VK_RBUTTON);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Select 2"}));
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

TEST_F(TableScreenTest, TheKeyboardSaysWhichKeysItUsed) {
  const DBHandle t = grid_table(3, 3, kNarrow + "(t.SelectionPolicy 2)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  click(cell_point(t, 7));
  struct Case {
    const char* what;
    int key;
    int used;
    int focus;
  };
  // A key value has the key in its upper half and the character or modifier bits in the lower. The
  // focus carries over from case to case: 7 is in the last row, Up leads to 4, and Ctrl+End to 5,
  // the end of that row. Down on the last row counts as used although nothing moves; the letter is
  // left for others to handle.
  const Case cases[] = {
      {"Down on the last row", 7 << 16, 1, 7},
      {"a letter", (65 << 16) | 'a', 0, 7},
      {"Up", 6 << 16, 1, 4},
      {"Ctrl+End", (14 << 16) | tbl::kCtrl, 1, 5},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(tbl::table_key_press(t, k.key, true), k.used) << k.what;
    EXPECT_EQ(get(t, UI_focus_item_Attr), k.focus) << k.what;
  }
  // Through the operation, as a program types.
  ASSERT_EQ(op(t, UI_insert_key_Op, {7 << 16}), 0);
  EXPECT_EQ(get(t, UI_focus_item_Attr), 8);
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

TEST_F(TableScreenTest, DraggingASelectionIntoTheLockedColumnsScrollsBackFirst) {
  const DBHandle t = grid_table(4, 8, "(t.ColumnWidths 6 6 6 6 6 6 6 6) (t.LockedColumns 1) (t.SelectionPolicy 4)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  // The columns must be wider than the table, or there would be nothing to scroll back.
  ASSERT_GT(get(t, UI_right_pos_Attr), 0);
  tbl::table_show_column(t, 7, false, true);
  pump();
  ASSERT_GT(get(t, UI_horz_scroll_Attr), 0);
  int first = 0, last = -1;
  // Asked after the scroll, so that the drag starts in row 1 on a column that is on show.
  tbl::table_visible_columns(t, &first, &last);
  const int start = 1 * 8 + first + 1;
  move_to(cell_point(t, start));
  button(true);
  move_to(cell_point(t, 2 * 8 + 0));
  // Checked while the button is still down: reaching column 0, which is locked, has to scroll the
  // other columns back during the drag and not at its release.
  EXPECT_EQ(get(t, UI_horz_scroll_Attr), 0);
  button(false);
  // The selection reaches from the pressed cell into the locked column.
  const std::vector<int> s = ints(t, UI_selected_items_Attr);
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(get(t, UI_focus_item_Attr) % 8, 0);
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

TEST_F(TableScreenTest, ARightPressOnAColumnHeaderPostsItsMenuAndKeepsTheSelection) {
  const DBHandle t = table("(t.RowNames \"r0\" \"r1\") (t.ColumnNames \"c0\" \"c1\") (t.ColumnLabels \"A\" \"B\") " +
                           kNarrow + "(t.SelectionPolicy 1))) (MenuPane m (Components (PushButton p)) (Resources");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  std::string said;
  ASSERT_EQ(op(t, UI_column_index_modify_Op, {1, UI_popup_menu_Attr, word("m"), 0}, &said), 0) << said;
  click(cell_point(t, 2));
  // A selection has to exist first, or the later check that the right press keeps it would mean
  // nothing.
  ASSERT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{2}));
  const DBHandle m = _ui_krn_find_menu(t, "m");
  ASSERT_NE(m, DB_HANDLE_ERROR);
  // The menu must not be up yet, so that finding it managed afterwards is due to the right press.
  ASSERT_NE(_ui_krn_is_managed(m), 1);
  const tbl::Rect h = cell_rect(t, 1 | tbl::kColumnBit);
  click(on_screen(t, h.x + h.w / 2, h.y + h.h / 2), VK_RBUTTON);
  EXPECT_EQ(_ui_krn_is_managed(m), 1);
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{2}));
  key(VK_ESCAPE);
  wait_ms(500);
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

TEST_F(TableScreenTest, ThePointerOverACellTriggersAndLeavingForgetsIt) {
  const DBHandle t = grid_table(3, 3, kNarrow);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  // Starts outside the table, so that the move onto cell 4 is a real entry. Each cell entered
  // gives one Trigger.
  move_to(on_screen(t, -30, -30));
  watch(t, {UI_Trigger_Action});
  move_to(cell_point(t, 4));
  EXPECT_EQ(get(t, UI_last_entered_item_id_Attr), 4);
  EXPECT_EQ(seen().size(), 1u);
  // Within the same cell nothing new happens.
  const POINT p = cell_point(t, 4);
  move_to(POINT{p.x + 1, p.y});
  EXPECT_EQ(seen().size(), 1u);
  move_to(cell_point(t, 5));
  EXPECT_EQ(get(t, UI_last_entered_item_id_Attr), 5);
  EXPECT_EQ(seen().size(), 2u);
  move_to(on_screen(t, -30, -30));
  // Outside the cells the value is -1, since 0 would mean the first cell.
  EXPECT_EQ(get(t, UI_last_entered_item_id_Attr), -1);
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

// A right press on an insensitive cell shows the table's menu only when
// the cell inherits it.
TEST_F(TableScreenTest, ARightPressOnAnInsensitiveCellShowsTheMenuItInherits) {
  for (const int inherit : {0, 1}) {
    SCOPED_TRACE(inherit);
    const DBHandle t = table("(t.RowNames \"r0\" \"r1\") (t.ColumnNames \"c0\" \"c1\") (t.PopupMenu \"m\") " +
                             kNarrow + ")) (MenuPane m (Components (PushButton p)) (Resources");
    ASSERT_NE(t, DB_HANDLE_ERROR);
    const DBHandle m = _ui_krn_find_menu(t, "m");
    ASSERT_NE(m, DB_HANDLE_ERROR);
    std::string said;
    // Makes cell 3, at row 1, column 1, insensitive and sets whether it passes the press on to the
    // table's menu. A fresh table is made for each setting.
    ASSERT_EQ(op(t, UI_cell_index_modify_Op, {1, 1, UI_sensitive_Attr, 0, UI_inherit_popup_menu_Attr, inherit, 0},
                 &said),
              0)
        << said;
    {
      zvt::CaptureStd quiet(2);
      click(cell_point(t, 3), VK_RBUTTON);
    }
    // The menu must be up exactly when the cell inherits it, and the insensitive cell stays
    // unselected in both passes.
    EXPECT_EQ(_ui_krn_is_managed(m) == 1, inherit == 1);
    EXPECT_TRUE(ints(t, UI_selected_items_Attr).empty());
    key(VK_ESCAPE);
  }
}

// Over a cell with a link the pointer becomes the link cursor; over any
// other cell, or outside, the table's own again.
TEST_F(TableScreenTest, APointerOverALinkShowsTheLinkCursor) {
  const DBHandle t = grid_table(2, 2, kNarrow);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(op(t, UI_cell_index_modify_Op, {0, 1, UI_link_Attr, word("https://example.org/"), 0}), 0);
  const auto link = static_cast<HCURSOR>(_ui_cursor_by_name("UI link cursor image"));
  const auto plain = static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(t)));
  // If both names gave the same cursor, the comparisons below could not tell a link from a plain
  // cell.
  ASSERT_NE(link, plain);
  struct Step {
    POINT at;
    int highlight;
    HCURSOR cursor;
  };
  // The link cell is visited twice with a plain cell between, so both switching to the link cursor
  // and going back are tested. The last step has no cursor to compare, because outside the table
  // only the cleared highlight is checked.
  const Step steps[] = {{cell_point(t, 0), 0, plain},
                        {cell_point(t, 1), 1, link},
                        {cell_point(t, 2), 0, plain},
                        {cell_point(t, 1), 1, link},
                        {on_screen(t, -20, -20), 0, nullptr}};
  for (const Step& s : steps) {
    move_to(s.at);
    EXPECT_EQ(get(t, UI_highlight_Attr), s.highlight) << s.at.x << "," << s.at.y;
    if (s.cursor != nullptr) {
      EXPECT_EQ(GetCursor(), s.cursor) << s.at.x << "," << s.at.y;
    }
  }
}

TEST_F(TableScreenTest, TheMenuKeyPostsTheMenuACellInherits) {
  const DBHandle t = table("(t.RowNames \"r0\" \"r1\") (t.ColumnNames \"c0\" \"c1\") (t.PopupMenu \"m\") " + kNarrow +
                           ")) (MenuPane m (Components (PushButton p)) (Resources");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  const DBHandle m = _ui_krn_find_menu(t, "m");
  ASSERT_NE(m, DB_HANDLE_ERROR);
  std::string said;
  ASSERT_EQ(op(t, UI_cell_index_modify_Op, {0, 1, UI_inherit_popup_menu_Attr, 0, 0}, &said), 0) << said;
  // A letter is the menu's only as its accelerator.
  constexpr int kMenuKey = 27 << 16, kLetterA = (65 << 16) | 'a';
  // Gives the menu the key of the letter a as its accelerator. So a posts it from cell 0, while b
  // is left unused.
  _ui_attr_modify_int(m, UI_accelerator_code_Attr, reinterpret_cast<const void*>(intptr_t{65 << 16}));
  struct Case {
    int cell;
    int key;
    int used;
    bool posted;
  };
  // Cell 1 does not inherit the menu, so the menu key goes unused there; in cell 0 the same key
  // posts it.
  for (const Case k : {Case{1, kMenuKey, 0, false}, Case{0, kMenuKey, 1, true}, Case{0, (66 << 16) | 'b', 0, false},
                       Case{0, kLetterA, 1, true}}) {
    SCOPED_TRACE(k.key);
    // The focus cell decides whose menu is meant, so it is set before the key is given.
    tbl::table_set_focus_cell(t, k.cell, 0, true);
    {
      zvt::CaptureStd quiet(2);
      EXPECT_EQ(tbl::table_key_press(t, k.key, true), k.used);
      pump();
    }
    EXPECT_EQ(_ui_krn_is_managed(m) == 1, k.posted);
    // Takes the menu down again, since the next case checks whether its own key posted it.
    key(VK_ESCAPE);
  }
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

TEST_F(TableScreenTest, ARowHeaderClickSelectsItsRowAndReportsRowSelect) {
  const DBHandle t = grid_table(4, 2, kNarrow + "(t.RowLabels \"1\" \"2\" \"3\" \"4\") (t.RowSelectionPolicy 3)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  watch(t, {UI_RowSelect_Action});
  // The rows are clicked in the order 2, 0, but the selected rows and their names come back in row
  // order. Under this row policy the second click adds to the first.
  for (int row : {2, 0}) {
    const tbl::Rect h = cell_rect(t, row | tbl::kRowBit);
    ASSERT_GT(h.w, 0);
    // Keeps the two header clicks from being taken for a double click.
    wait_ms(_ui_get_double_click_time() + 1);
    click(on_screen(t, h.x + h.w / 2, h.y + h.h / 2));
  }
  EXPECT_EQ(ints(t, UI_selected_rows_Attr), (std::vector<int>{0, 2}));
  EXPECT_EQ(strings(t, UI_selected_row_names_Attr), (std::vector<std::string>{"r0", "r2"}));
  EXPECT_EQ(seen(), (std::vector<std::string>{"RowSelect", "RowSelect"}));
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

// A column border held in the scrolling column headers when that strip
// goes (the table narrowed to its locked columns): the locked headers take
// the pointer and the resize ends there at the release.
TEST_F(TableScreenTest, AResizeCarriesOnInTheLockedHeadersWhenItsStripGoes) {
  const DBHandle t = grid_table(2, 3,
                                "(t.ColumnLabels \"A\" \"B\" \"C\") (t.ColumnWidths 5 5 5) "
                                "(t.ColumnResizables 1 1 1) (t.LockedColumns 1)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  tbl::Parts* p = parts(t);
  ASSERT_NE(p, nullptr);
  const int before = ints(t, tbl::kFineColumnWidths)[1];
  const tbl::Rect h = cell_rect(t, 1 | tbl::kColumnBit);
  // Takes hold of the right border of column 1, whose header is in the scrolling strip. h is read
  // only once, so the later positions are all measured from where the border stood at the start.
  move_to(on_screen(t, h.x + h.w - 1, h.y + h.h / 2));
  button(true);
  move_to(on_screen(t, h.x + h.w + 4, h.y + h.h / 2));
  // What holds the pointer: a virtual window, or a view.
  const auto holder = []() -> void* {
    return views() ? static_cast<void*>(_ui_view_get_grab()) : static_cast<void*>(_uint_vwin_get_capture());
  };
  // column_headers[0] is the scrolling strip and column_headers[1] the locked one. The pointer has
  // to be held by the first now, for the handover below to show.
  ASSERT_EQ(holder(), p->panes->column_headers[0]);
  // The table narrowed to its locked columns: no room is left for the
  // scrolling strip.
  tbl::Rect areas[tbl::kAreaCount];
  tbl::table_area_rects(t, tbl::Rect{0, 0, get(t, UI_width_Attr), get(t, UI_height_Attr)}, areas);
  const tbl::Rect& locked = areas[tbl::kLockedColumnHeaders];
  // The new width ends just after the locked headers and the right decoration, with the button
  // still held down.
  ASSERT_EQ(_ui_krn_resize(t, get(t, UI_x_Attr), get(t, UI_y_Attr),
                           locked.x + locked.w + get(t, UI_right_decor_dim_Attr), get(t, UI_height_Attr)),
            0);
  pump();
  tbl::table_area_rects(t, tbl::Rect{0, 0, get(t, UI_width_Attr), get(t, UI_height_Attr)}, areas);
  // Confirms that the strip holding the pointer has really lost its room while the locked headers
  // kept theirs.
  ASSERT_LE(areas[tbl::kColumnHeaderStrip].w, 0);
  ASSERT_GT(areas[tbl::kLockedColumnHeaders].w, 0);
  EXPECT_EQ(holder(), p->panes->column_headers[1]);
  // The border was grabbed at h.x + h.w - 1 and is let go at h.x + h.w + 20, which is 21 pixels to
  // the right, although this point may now lie outside the narrowed table.
  move_to(on_screen(t, h.x + h.w + 20, h.y + h.h / 2));
  button(false);
  EXPECT_EQ(holder(), nullptr);
  // Grabbed one pixel inside its border, the column ends one past the
  // release.
  EXPECT_EQ(ints(t, tbl::kFineColumnWidths)[1], before + 21);
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

// The system caret stands at the centre of the focus cell (in the table's
// outer window), wherever the keys move the focus, locked rows included.
TEST_F(TableScreenTest, TheCaretFollowsTheFocusCell) {
  if (views()) GTEST_SKIP() << "views have no caret of their own";
  const DBHandle t = grid_table(6, 3, kNarrow + "(t.VisibleRows 6) (t.LockedRows 1) (t.SelectionPolicy 1)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  click(cell_point(t, 4));
  // The leading 0 checks the caret after the click alone, before any key. From cell 4 the keys
  // lead to 7, 8, 5 and 2, and 2 lies in the locked row 0.
  const int moves[] = {0, VK_DOWN, VK_RIGHT, VK_UP, VK_UP};
  for (const int vk : moves) {
    if (vk != 0) key(vk);
    const int focus = get(t, UI_focus_item_Attr);
    SCOPED_TRACE(focus);
    const tbl::Rect r = cell_rect(t, focus);
    POINT caret{-1, -1};
    ASSERT_NE(GetCaretPos(&caret), FALSE);
    // The focus cell less its grid line.
    const int grid = get(t, UI_show_grid_Attr) != 0 ? 1 : 0;
    // The grid line comes off before halving. A cell 41 wide with a grid line has its centre at 20
    // from its left edge.
    EXPECT_EQ(caret.x, r.x + (r.w - grid) / 2);
    EXPECT_EQ(caret.y, r.y + (r.h - grid) / 2);
  }
  EXPECT_EQ(get(t, UI_focus_item_Attr), 2);
}

}  // namespace
}  // namespace table_screen
