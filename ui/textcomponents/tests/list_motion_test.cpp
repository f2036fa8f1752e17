// The List under a moving pointer and paging keys: the entered item and
// column that the four cell-index queries answer, a drag that carries the
// selection and scrolls on past the edge, Page Up and Page Down.
#include <algorithm>

#include "list_fixture.h"
#include "plat/wm_input.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/dragdrop.h"

namespace list_tests {
namespace {

// Drives a List on the screen with injected pointer moves, button presses and key operations, then
// checks its attributes, callback logs and pixels. pointer_to and left_button call pump() before
// they return, so state can be read straight after them. left_button acts wherever the pointer was
// last put, so a pointer_to has to come first. Callbacks and upcalls are plain functions that
// cannot capture a test's locals; they write to function-local statics such as help_heard and
// drag_said, which outlive a test and have to be emptied before use.
POINT screen_point(DBHandle l, int x, int y) {
  POINT corner{};
  shown_in(l, &corner);
  return POINT{corner.x + x, corner.y + y};
}
// Takes a position relative to the List's window and converts it to screen coordinates, which the
// injection needs. Positions outside the List are allowed; tests use them to leave it.
void pointer_to(DBHandle l, int x, int y) {
  const POINT at = screen_point(l, x, y);
  zvt::CaptureStd quiet(2);
  plat::inject_mouse_move(at.x, at.y);
  pump();
}
void left_button(bool down) {
  zvt::CaptureStd quiet(2);
  plat::inject_button(VK_LBUTTON, down);
  pump();
}
// The middle of the i-th row in view, relative to the window. It counts plain item rows from the
// top and ignores scrolling and headings: with a top of 2, no header and cells 20 high, row 3
// gives 2 + 60 + 10 = 72.
int row_y(DBHandle l, int i) {
  return ListTest::get(l, UI_top_decor_dim_Attr) + ListTest::get(l, kHeaderHeight) +
         i * ListTest::get(l, kCellHeight) + ListTest::get(l, kCellHeight) / 2;
}

// For 2 the text is (l.Names "i0" "i1") with a space after it, so callers can append the next
// resource directly. An item's name carries its index.
std::string named_items(int n) {
  std::string out = "(l.Names";
  for (int i = 0; i < n; ++i) out += " \"i" + std::to_string(i) + "\"";
  return out + ") ";
}

TEST_F(ListTest, AllFourCellQueriesAnswerTheCellThePointerEntered) {
  const DBHandle l =
      list(named_items(5) + "(l.Labels" + " \"a\tb\" \"a\tb\" \"a\tb\" \"a\tb\" \"a\tb\")" +
           " (l.TabStops 6) (l.VisibleRows 5)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const std::vector<int> stops = ints(l, kColumnStops);
  ASSERT_EQ(stops.size(), 2u);
  // Five pixels past the first column stop lies in column 1, so the expected answer is item 3,
  // column 1.
  pointer_to(l, get(l, UI_left_decor_dim_Attr) + stops[0] + 5, row_y(l, 3));
  for (int operation : {UI_get_anchor_cell_index_Op, UI_get_focus_cell_index_Op,
                        UI_get_last_entered_cell_index_Op, UI_get_drag_cell_index_Op}) {
    // -9 is neither an index nor the usual -1, so an output the operation failed to write would
    // show up.
    int item = -9, column = -9;
    ASSERT_EQ(_ui_krn_do_operation(l, operation, &item, &column), 0);
    EXPECT_EQ(std::make_pair(item, column), std::make_pair(3, 1)) << operation;
  }
  // Moving to another row and column shows that the answer follows the pointer and is not kept
  // from the first entry.
  pointer_to(l, get(l, UI_left_decor_dim_Attr) + 2, row_y(l, 1));
  int item = -9, column = -9;
  ASSERT_EQ(_ui_krn_do_operation(l, UI_get_focus_cell_index_Op, &item, &column), 0);
  EXPECT_EQ(std::make_pair(item, column), std::make_pair(1, 0));
}

// The pointer goes from one item straight to the next and then out below the List. The help must
// change without a stop at the default, and the default text must return once no item is under the
// pointer.
TEST_F(ListTest, HoveringShowsTheItemsHelpAndLeavingTheDefault) {
  const DBHandle l = list(named_items(3) + "(l.HelpText \"The files\") " +
                          "(l.ItemHelpText \"First\" \"Second\" \"Third\") (l.VisibleRows 3)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const auto help = [&] {
    // The attribute may be a null pointer, which is read as an empty text.
    const auto* t = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(l, UI_help_text_Attr));
    return std::u16string(t != nullptr ? t : u"");
  };
  const int x = get(l, UI_width_Attr) / 2;
  pointer_to(l, x, row_y(l, 1));
  EXPECT_EQ(help(), u"Second");
  pointer_to(l, x, row_y(l, 2));
  EXPECT_EQ(help(), u"Third");
  pointer_to(l, x, get(l, UI_height_Attr) + 40);
  EXPECT_EQ(help(), u"The files");
}

// The kinds received, oldest first. The upcall is a lambda without captures, because it has to fit
// a plain function pointer, so it can reach this list only through a static.
std::vector<int>& help_heard() {
  static std::vector<int> kinds;
  return kinds;
}
// Lets the upcall ignore events of other components; DB_HANDLE_ERROR means no List is being
// watched.
DBHandle g_help_list = DB_HANDLE_ERROR;

// The hover help hears the List: 1 coming in, 3 on every motion, 7 when
// the help text changed with the item under the pointer, 2 going out, 4 on
// a press.
TEST_F(ListTest, HoverHelpHearsThePointerOverTheList) {
  const DBHandle l = list(named_items(3) + "(l.HelpText \"The files\") " +
                          "(l.ItemHelpText \"First\" \"Second\" \"Third\") (l.VisibleRows 3)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const int x = get(l, UI_width_Attr) / 2;
  // Puts the pointer outside before the upcall is installed, so the next move onto a row is a real
  // entry wherever an earlier test left the pointer.
  pointer_to(l, x, get(l, UI_height_Attr) + 40);
  g_help_list = l;
  ui_tools_upcalls rows{};
  rows._ui_help_event = [](DBHandle c, int kind) {
    if (c == g_help_list) help_heard().push_back(kind);
  };
  // The previous table is kept, because it has to be put back at the end for the tests that
  // follow.
  const ui_tools_upcalls before = ui_tools_upcalls_install(rows);
  // Returns the events since the last call and empties the log, so each step is judged by its own
  // events.
  const auto heard = [] {
    std::vector<int> out = help_heard();
    help_heard().clear();
    return out;
  };
  // Only motion besides the kinds given.
  const auto only_motion_and = [](const std::vector<int>& events, std::vector<int> kinds) {
    // The number of motion events is left open, but there must be at least one; the other kinds
    // must match in order. So 1, 3, 7, 3 passes for {1, 7}, while 1, 7 without a 3 does not.
    std::vector<int> rest;
    for (int k : events)
      if (k != 3) rest.push_back(k);
    return rest == kinds && std::count(events.begin(), events.end(), 3) > 0;
  };
  // Throws away whatever was logged before the first step.
  heard();
  pointer_to(l, x, row_y(l, 0));
  const std::vector<int> in = heard();
  ASSERT_FALSE(in.empty());
  EXPECT_EQ(in.front(), 1) << "coming in";
  EXPECT_TRUE(only_motion_and(in, {1, 7})) << ::testing::PrintToString(in);
  pointer_to(l, x + 2, row_y(l, 0));
  EXPECT_TRUE(only_motion_and(heard(), {})) << "the same item: its help stands";
  pointer_to(l, x, row_y(l, 1));
  EXPECT_TRUE(only_motion_and(heard(), {7})) << "another item's help";
  pointer_to(l, x, get(l, UI_height_Attr) + 40);
  // Compared whole, without the helper: going out must not be reported as motion as well.
  EXPECT_EQ(heard(), std::vector<int>{2}) << "going out";
  pointer_to(l, x, row_y(l, 2));
  // Coming back in has its own events, which must not mix with those of the press.
  heard();
  left_button(true);
  left_button(false);
  const std::vector<int> pressed = heard();
  // Covers the press and the release together, so a release that reported a 4 as well would make
  // this 2.
  EXPECT_EQ(std::count(pressed.begin(), pressed.end(), 4), 1) << ::testing::PrintToString(pressed);
  ui_tools_upcalls_install(before);
  g_help_list = DB_HANDLE_ERROR;
}

// Twelve items with four in view leave room to scroll. The press on row 0 anchors the selection,
// and the drag extends it from there.
TEST_F(ListTest, DraggingCarriesTheSelectionAndScrollsOnPastTheEdge) {
  const DBHandle l = list(named_items(12) + "(l.VisibleRows 4) (l.SelectionPolicy 4)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const int x = get(l, UI_width_Attr) / 3;
  pointer_to(l, x, row_y(l, 0));
  left_button(true);
  pointer_to(l, x, row_y(l, 2));
  EXPECT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{0, 1, 2}));
  // Below the items the selection runs on as the view scrolls, 50 ms a row.
  pointer_to(l, x, get(l, UI_height_Attr) + 10);
  // The focus right after the move out is the baseline, since the move itself may already advance
  // it; the two waits of 50 ms must then add exactly two rows.
  const int after_one = get(l, UI_focus_item_Attr);
  wait_ms(50);
  wait_ms(50);
  EXPECT_EQ(get(l, UI_focus_item_Attr), after_one + 2);
  EXPECT_GT(get(l, kVScrollPos), 0);
  left_button(false);
  const int stopped = get(l, UI_focus_item_Attr);
  // At 50 ms a row, 200 ms would be enough for four more rows if the scrolling were still going.
  wait_ms(200);
  EXPECT_EQ(get(l, UI_focus_item_Attr), stopped) << "the release ends the scrolling";
  std::vector<int> want;
  // The range includes the last focused item and still starts at 0, though that row has scrolled
  // out of view.
  for (int i = 0; i <= stopped; ++i) want.push_back(i);
  EXPECT_EQ(ints(l, UI_selected_items_Attr), want);
}

// Sends the drag operations directly, without a real drag. Below the items the List still accepts,
// but the drop item is -1, so a receiver has to be ready for a drop on no item.
TEST_F(ListTest, ADragOverTheListNamesTheDropItem) {
  const DBHandle l = list(named_items(4) + "(l.VisibleRows 4)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_dnd_find_target(l), l) << "a List takes drops unless told not to";
  const int x = get(l, UI_width_Attr) / 2;
  struct Case {
    int operation, y, item;
  };
  const Case cases[] = {{UI_drag_hover_Op, row_y(l, 2), 2},
                        {UI_drag_over_Op, row_y(l, 0), 0},
                        {UI_drag_over_Op, get(l, UI_height_Attr) + 5, -1}};
  for (const Case& k : cases) {
    // Starts at 0 so that the 1 must come from the operation.
    int accept = 0;
    ASSERT_EQ(_ui_krn_do_operation(l, k.operation, x, k.y, &accept), 0);
    EXPECT_EQ(accept, 1);
    EXPECT_EQ(get(l, UI_drop_item_index_Attr), k.item) << k.y;
    EXPECT_EQ(get(l, UI_last_entered_item_id_Attr), k.item) << k.y;
  }
  std::string said;
  // With the drop site turned off, the search for a target must no longer end at this List.
  ASSERT_EQ(modify(l, {UI_valid_drop_site_Attr, 0}, &said), 0) << said;
  EXPECT_NE(_ui_dnd_find_target(l), l);
  ui_arg_point start{-1, -1};
  EXPECT_EQ(_ui_dnd_get_start(&start), 0);
  EXPECT_EQ(_ui_dnd_get_start(nullptr), -1);
}

TEST_F(ListTest, TheMenuKeyOpensTheFocusedHeadingsMenuBelowIt) {
  const DBHandle l = list(named_items(4) + "(l.GroupNames \"g\" \"h\") (l.GroupItems \"i0\" " +
                          "\"i2\") (l.VisibleRows 6)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  constexpr int kMenuKey = 27, kGroup = 0x10000000;
  std::string said;
  // Groups start at i0 and i2, so heading 1 stands between items; the group bit makes the focus
  // mean that heading and not item 1.
  ASSERT_EQ(modify(l, {UI_focus_item_Attr, kGroup | 1}, &said), 0) << said;
  // No menu may be open beforehand, or the one found after the key could be an old one.
  ASSERT_EQ(_ui_top_active_menu(), DB_HANDLE_ERROR);
  {
    zvt::CaptureStd quiet(2);
    // The key id travels in the upper 16 bits of the argument.
    ASSERT_EQ(_ui_krn_do_operation(l, UI_insert_key_Op, kMenuKey << 16), 0);
    pump();
  }
  const DBHandle menu = _ui_top_active_menu();
  ASSERT_NE(menu, DB_HANDLE_ERROR);
  // At the heading's bottom-left corner on the screen.
  int heading[4] = {};
  ASSERT_EQ(_ui_krn_do_operation(l, UI_group_index_inquire_Op, 1, UI_rectangle_Attr, heading, 0),
            0);
  // The rectangle is used as x, y and, in its last element, the height, so y plus height is the
  // heading's lower edge. The menu's position is in screen coordinates, hence the conversion.
  const POINT corner = screen_point(l, heading[0], heading[1] + heading[3]);
  EXPECT_EQ(get(menu, UI_x_Attr), corner.x);
  EXPECT_EQ(get(menu, UI_y_Attr), corner.y);
  zvt::CaptureStd quiet(2);
  // Closes menus from the top down. One whose close operation fails is popped directly, so the
  // loop does not stay on it.
  while (_ui_top_active_menu() != DB_HANDLE_ERROR)
    if (_ui_krn_do_operation(_ui_top_active_menu(), UI_menu_close_Op) != 0) _ui_pop_active_menu();
  pump();
}

// Tracking sets the menu selection alone; the real selection follows at activation, which also
// resets the menu selection to -1.
TEST_F(ListTest, AsAMenuTheListTracksThePointerAndActivatesItsSelection) {
  const DBHandle l = list(named_items(4) + "(l.VisibleRows 4) (l.SelectionPolicy 1)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const int x = get(l, UI_width_Attr) / 2;
  int sensitive = -1;
  ASSERT_EQ(_ui_krn_do_operation(l, UI_select_item_Op, 1, x, row_y(l, 2), 0, &sensitive), 0);
  EXPECT_EQ(get(l, UI_menu_selection_Attr), 2);
  EXPECT_EQ(sensitive, 1);
  {
    zvt::CaptureStd quiet(2);
    // This failed selection leaves the earlier one in place: the activation that follows still
    // picks item 2.
    EXPECT_EQ(
        _ui_krn_do_operation(l, UI_select_item_Op, 1, x, get(l, UI_height_Attr) + 9, 0, &sensitive),
        -1)
        << "no item there";
  }
  ASSERT_EQ(_ui_krn_do_operation(l, UI_activate_item_Op), 0);
  pump();
  EXPECT_EQ(ints(l, UI_selected_items_Attr), std::vector<int>{2});
  EXPECT_EQ(get(l, UI_menu_selection_Attr), -1);
  // Whether the action closes the dialog is the List's _Closing.
  for (const int value : {1, 0}) {
    _ui_attr_modify_int(l, UI_closing_Attr,
                        reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
    // -1 differs from both values tried, so the operation must have written the answer itself.
    int closing = -1;
    ASSERT_EQ(_ui_krn_do_operation(l, UI_action_dismisses_Op, 3, &closing), 0);
    EXPECT_EQ(closing, value);
  }
}

std::vector<std::string>& columns_said() {
  static std::vector<std::string> s;
  return s;
}
// The callback data is the List's handle cast to a pointer, the reverse of the cast made at
// registration. The columns are read while the callback runs, giving a line such as "ColumnSelect
// 1".
void note_column(void* data, void* /*action*/) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  std::string line = "ColumnSelect";
  for (int k : ListTest::ints(c, UI_selected_columns_Attr)) line += " " + std::to_string(k);
  columns_said().push_back(line);
}

TEST_F(ListTest, TheHeaderResizesAColumnByItsBoundaryAndSelectsOneElsewhere) {
  const DBHandle l =
      list(named_items(3) + "(l.Labels \"a\tb\tc\" \"a\tb\tc\" \"a\tb\tc\") " +
           "(l.ListType 1) (l.ColumnLabel \"A\tB\tC\") (l.TabStops 6 12) " + "(l.Width 300)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  constexpr int kColumnSelectAction = 62;
  // The log is static and may still hold lines from an earlier run.
  columns_said().clear();
  _ui_krn_add_action_callback(l, kColumnSelectAction, note_column,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(l)), nullptr);
  const std::vector<int> before = ints(l, kColumnStops);
  ASSERT_EQ(before.size(), 3u);
  const int left = get(l, UI_left_decor_dim_Attr);
  const int y = get(l, UI_top_decor_dim_Attr) + get(l, kHeaderHeight) / 2;
  // Column 0's right edge, dragged 30 pixels right: without full-window
  // dragging an inverted line shows where it goes, and the column follows
  // at the release.
  ASSERT_EQ(_ui_get_drag_full_windows(), 0);
  // The line is looked for in the middle of the first item row, below the header where the drag
  // takes place.
  const int row = get(l, UI_top_decor_dim_Attr) + get(l, kHeaderHeight) + get(l, kCellHeight) / 2;
  const Picture still = snap(l);
  pointer_to(l, left + before[0], y);
  left_button(true);
  // The stop halfway gives the line an earlier place, so its removal from there can be checked.
  pointer_to(l, left + before[0] + 15, y);
  pointer_to(l, left + before[0] + 30, y);
  EXPECT_EQ(ints(l, kColumnStops), before) << "nothing moves during the drag";
  const Picture dragging = snap(l);
  // The line is two pixels wide and inverts what lies under it, so white 0xFFFFFF turns to 0.
  for (int x : {left + before[0] + 29, left + before[0] + 30})
    EXPECT_EQ(dragging.at(x, row), still.at(x, row) ^ 0xFFFFFFu) << x;
  EXPECT_EQ(dragging.at(left + before[0] + 14, row), still.at(left + before[0] + 14, row))
      << "the line left its earlier place";
  left_button(false);
  const std::vector<int> after = ints(l, kColumnStops);
  EXPECT_EQ(after[0], before[0] + 30);
  // The next boundary moves by the same 30 pixels, so column 1 keeps its width.
  EXPECT_EQ(after[1], before[1] + 30);
  EXPECT_TRUE(columns_said().empty());
  // A press inside column 1's cell selects that column.
  wait_ms(_ui_get_double_click_time() + 1);
  pointer_to(l, left + (after[0] + after[1]) / 2, y);
  left_button(true);
  left_button(false);
  EXPECT_EQ(columns_said(), std::vector<std::string>{"ColumnSelect 1"});
  EXPECT_EQ(ints(l, kColumnStops), after);
}

// A column's edge drag that loses the pointer (the mode cancelled, as when
// another window takes it) leaves the column as it was and takes its line
// away; the release that follows resizes nothing.
TEST_F(ListTest, AColumnDragThatLosesThePointerResizesNothing) {
  const DBHandle l =
      list(named_items(3) + "(l.Labels \"a\tb\tc\" \"a\tb\tc\" \"a\tb\tc\") " +
           "(l.ListType 1) (l.ColumnLabel \"A\tB\tC\") (l.TabStops 6 12) " + "(l.Width 300)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const std::vector<int> before = ints(l, kColumnStops);
  ASSERT_EQ(before.size(), 3u);
  const int left = get(l, UI_left_decor_dim_Attr);
  const int y = get(l, UI_top_decor_dim_Attr) + get(l, kHeaderHeight) / 2;
  const int row = get(l, UI_top_decor_dim_Attr) + get(l, kHeaderHeight) + get(l, kCellHeight) / 2;
  ASSERT_EQ(_ui_get_drag_full_windows(), 0);
  const Picture still = snap(l);
  pointer_to(l, left + before[0], y);
  left_button(true);
  pointer_to(l, left + before[0] + 30, y);
  const int line = left + before[0] + 29;
  // Proves the line was there, since otherwise its absence after the cancel would mean nothing.
  ASSERT_EQ(snap(l).at(line, row), still.at(line, row) ^ 0xFFFFFFu) << "the line shows";
  HWND holder = GetCapture();
  ASSERT_NE(holder, nullptr) << "the press holds the pointer";
  // SendMessageW returns after the window has handled the message, so the cancel is complete
  // before the checks. It goes to the window that holds the capture, which need not be the List's
  // own handle.
  SendMessageW(holder, WM_CANCELMODE, 0, 0);
  pump();
  EXPECT_EQ(snap(l).at(line, row), still.at(line, row)) << "the line went";
  left_button(false);
  EXPECT_EQ(ints(l, kColumnStops), before);
  // Checked again after the release: a late inversion to erase the line would draw it anew.
  EXPECT_EQ(snap(l).at(line, row), still.at(line, row));
}

std::vector<std::string>& drag_said() {
  static std::vector<std::string> s;
  return s;
}
// Serves both actions and tells them apart by the number passed at registration: 27 logs the
// dragged item's index, and the other one logs the selected items.
void note_drag(void* data, void* action) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  const intptr_t a = reinterpret_cast<intptr_t>(action);
  std::string line =
      a == 27 ? "Drag " + std::to_string(ListTest::get(c, UI_drag_item_index_Attr)) : "Select";
  if (a != 27)
    for (int i : ListTest::ints(c, UI_selected_items_Attr)) line += " " + std::to_string(i);
  drag_said().push_back(line);
}

// With ValidDragSite set, the move from row 1 to row 3 takes item 1 along instead of extending the
// selection; without it, the same gesture would select a range.
TEST_F(ListTest, DraggingAnItemOutStartsADragThatCarriesTheSelection) {
  const DBHandle l =
      list(named_items(5) + "(l.VisibleRows 5) (l.SelectionPolicy 4) " + "(l.ValidDragSite 1)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  drag_said().clear();
  for (const intptr_t action : {3, 27})
    _ui_krn_add_action_callback(l, static_cast<int>(action), note_drag,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(l)),
                                reinterpret_cast<void*>(action));
  const int x = get(l, UI_width_Attr) / 2;
  pointer_to(l, x, row_y(l, 1));
  left_button(true);
  EXPECT_TRUE(drag_said().empty()) << "Select waits for the release or the drag";
  pointer_to(l, x, row_y(l, 3));
  left_button(false);
  wait_ms(1000);
  ASSERT_FALSE(drag_said().empty());
  // Select must come before Drag, so a drag handler already finds item 1 selected.
  EXPECT_EQ(drag_said().front(), "Select 1");
  EXPECT_NE(std::find(drag_said().begin(), drag_said().end(), "Drag 1"), drag_said().end());
  EXPECT_EQ(std::count(drag_said().begin(), drag_said().end(), "Select 1"), 1)
      << "the release reports nothing more";
}

// A page is the visible rows less one. Five rows show items 0 to 4, so the first Page Down stops
// at 4 and the next two at 8 and 12. The view is then 8 to 12, so Page Up first goes to its top
// edge, 8, then to 4 and 0, and stays at 0.
TEST_F(ListTest, PageKeysGoToTheVisibleEdgeThenAPageOn) {
  const DBHandle l = list(named_items(20) + "(l.VisibleRows 5) (l.SelectionPolicy 2)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  const auto key = [&](int id) {
    ASSERT_EQ(_ui_krn_do_operation(l, UI_insert_key_Op, id << 16), 0);
    pump();
  };
  constexpr int kPageUp = 10, kPageDown = 11;
  const std::vector<std::pair<int, int>> steps = {{kPageDown, 4}, {kPageDown, 8}, {kPageDown, 12},
                                                  {kPageUp, 8},   {kPageUp, 4},   {kPageUp, 0},
                                                  {kPageUp, 0}};
  for (const auto& [k, focus] : steps) {
    key(k);
    EXPECT_EQ(get(l, UI_focus_item_Attr), focus) << k;
    // Under this policy the selection moves with the focus, so no earlier item may stay selected.
    EXPECT_EQ(ints(l, UI_selected_items_Attr), std::vector<int>{focus});
  }
}

}  // namespace
}  // namespace list_tests
