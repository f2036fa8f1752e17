// The ScrollBar's popup menu opened by a real right press: its own menu's
// ten items by orientation and what they do, and the application's
// PopupMenu holding the items above its own only while it is open.
#include <string>
#include <vector>

#include "sbar_fixture.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiplatform/active_menus.h"

namespace sbar_tests {
namespace {

// Passed straight to _ui_krn_call_action, so the tests run an item without clicking on it.
constexpr int kActivate = 4;

// Gives an empty string for anything but a PushButton, which is how items() comes to show
// separators by name alone. Each UTF-16 unit is cut to one char, so expected labels must stay
// within ASCII to compare truly.
std::string label(DBHandle item) {
  if (_ui_krn_get_class_id(item) != UI_PushButton_Class) return "";
  const auto* text = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(item, UI_label_Attr));
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

// The menu's items as "name:label" (separators by name only).
std::vector<std::string> items(DBHandle menu) {
  // The list is filled in by the call and has to go back through _ui_krn_free_list; the names are
  // copied into strings before that.
  DBHandle* list = nullptr;
  const int n = _ui_krn_build_child_list(menu, &list);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    const std::string text = label(list[i]);
    out.push_back(std::string(db_key_name(list[i])) + (text.empty() ? "" : ":" + text));
  }
  _ui_krn_free_list(&list);
  return out;
}

// Looks at the direct subkeys for an exact name, leading dot included, and gives DB_HANDLE_ERROR
// when none matches.
DBHandle child(DBHandle menu, const char* name) {
  for (DBHandle k = db_first_subkey(menu); k != DB_HANDLE_ERROR; k = db_next_subkey(menu, k)) {
    if (std::string(db_key_name(k)) == name) return k;
  }
  return DB_HANDLE_ERROR;
}

// Takes x and y within the bar and converts them, since the injected pointer works in screen
// coordinates. Press and release are both injected before the pump, so the menu is looked at after
// the button is up again.
void right_press(DBHandle sb, int x, int y) {
  const POINT pt = ScrollBarTest::screen_point(sb, x, y);
  plat::inject_mouse_move(pt.x, pt.y);
  plat::inject_button(VK_RBUTTON, true);
  plat::inject_button(VK_RBUTTON, false);
  pump();
}

void close_menus() {
  while (_ui_top_active_menu() != DB_HANDLE_ERROR) {
    // A menu whose close operation reports failure is popped directly; otherwise the loop would
    // ask the same top menu again without end.
    if (_ui_krn_do_operation(_ui_top_active_menu(), UI_menu_close_Op) != 0) _ui_pop_active_menu();
  }
  pump();
}

// A click away from the menu dismisses it as a person does.
void click_away() {
  // This screen point has to lie outside the open menu, or the click would not count as one away
  // from it.
  plat::inject_mouse_move(1900, 1000);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  pump();
  pump();
}

struct PopupCase {
  const char* orientation;
  const char* item;
  int integer;  // after its Activate, from 50 (Tracking fires Update at once)
};

TEST_P(ScrollBarTest, ARightPressOpensTheTenItemsWhoseActivateScrolls) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const std::vector<std::string> vertical{
      ".ScrollBarHere:Scroll Here", ".ScrollBarSep1",          ".ScrollBarEnd1:Top",
      ".ScrollBarEnd2:Bottom",      ".ScrollBarSep2",          ".ScrollBarPage1:Page Up",
      ".ScrollBarPage2:Page Down",  ".ScrollBarSep3",          ".ScrollBarScroll1:Scroll Up",
      ".ScrollBarScroll2:Scroll Down"};
  const std::vector<std::string> horizontal{
      ".ScrollBarHere:Scroll Here",  ".ScrollBarSep1",           ".ScrollBarEnd1:Left Edge",
      ".ScrollBarEnd2:Right Edge",   ".ScrollBarSep2",           ".ScrollBarPage1:Page Left",
      ".ScrollBarPage2:Page Right",  ".ScrollBarSep3",           ".ScrollBarScroll1:Scroll Left",
      ".ScrollBarScroll2:Scroll Right"};
  // End1, Page1 and Scroll1 mean up or left, and a vertical bar has Min at the bottom, so the same
  // item moves the two orientations in opposite directions. From 50 with a page of 20, Page1 gives
  // 50 + 20 = 70 vertically and 50 - 20 = 30 horizontally. The far end is 100 - 20 = 80, because
  // the page needs its room.
  const PopupCase cases[] = {
      {"(sb.Orientation 1)", ".ScrollBarEnd1", 80},   {"(sb.Orientation 1)", ".ScrollBarEnd2", 0},
      {"(sb.Orientation 0)", ".ScrollBarEnd1", 0},    {"(sb.Orientation 0)", ".ScrollBarEnd2", 80},
      {"(sb.Orientation 1)", ".ScrollBarPage1", 70},  {"(sb.Orientation 0)", ".ScrollBarPage1", 30},
      {"(sb.Orientation 1)", ".ScrollBarScroll2", 49},
      {"(sb.Orientation 0)", ".ScrollBarScroll2", 51},
  };
  for (const PopupCase& k : cases) {
    SCOPED_TRACE(std::string(k.orientation) + k.item);
    // The record of fired actions outlives each bar, so an Update left from the previous case
    // would spoil the exact comparison at the end of the loop.
    seen().clear();
    const bool v = std::string(k.orientation) == "(sb.Orientation 1)";
    const DBHandle sb = item_height_20(bar(
        "(sb.MinInteger 0) (sb.MaxInteger 100) (sb.Intervals 100) (sb.PageIntervals 20) "
        "(sb.LineIntervals 1) (sb.Integer 50) (sb.Tracking True) " +
        std::string(k.orientation)));
    place(sb, v ? 20 : 200, v ? 200 : 20);
    bind(sb, {7});
    // The point 10,10 lies on an arrow in both orientations, where a left press would step the
    // bar; an unchanged 50 below therefore tells the two buttons apart.
    right_press(sb, 10, 10);
    const DBHandle menu = _ui_top_active_menu();
    ASSERT_NE(menu, DB_HANDLE_ERROR);
    EXPECT_EQ(std::string(db_key_name(menu)), ".ScrollBarPopupMenu");
    EXPECT_EQ(items(menu), v ? vertical : horizontal);
    EXPECT_EQ(get(sb, UI_integer_Attr), 50) << "the right press itself does not scroll";
    _ui_krn_call_action(child(menu, k.item), kActivate);
    // Closing also pumps, so the position and the recorded actions are read after pending messages
    // are handled, and the next case starts with no menu open.
    close_menus();
    EXPECT_EQ(get(sb, UI_integer_Attr), k.integer);
    EXPECT_EQ(seen(), std::vector<std::string>{"Update=" + std::to_string(k.integer)});
  }
}

TEST_P(ScrollBarTest, ScrollHereBringsTheThumbsCentreUnderTheRightPress) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  const DBHandle sb = item_height_20(
      bar("(sb.MinInteger 0) (sb.MaxInteger 100) (sb.Intervals 100) (sb.PageIntervals 20) "
          "(sb.Integer 0) (sb.Orientation 0)"));
  place(sb, 200, 20);
  // Arrows of 20 leave a trough of 160 and a thumb of 32; its centre at
  // 100 puts its left edge 64 into the trough: 80 x 64 / 128 = 40.
  right_press(sb, 100, 10);
  const DBHandle menu = _ui_top_active_menu();
  ASSERT_NE(menu, DB_HANDLE_ERROR);
  // No position is passed along with the item, so the result rests on the pointer's x of 100 at
  // the right press.
  _ui_krn_call_action(child(menu, ".ScrollBarHere"), kActivate);
  close_menus();
  EXPECT_EQ(get(sb, UI_integer_Attr), 40);
  // Part 2 is the thumb, measured from the bar's own left edge, hence the arrow's 20 on top of the
  // 64. It then spans 84 to 116, with its centre at 100.
  EXPECT_EQ(part_rect(sb, 2).left, 20 + 64);
}

TEST_P(ScrollBarTest, TheApplicationsPopupMenuShowsTheItemsAboveItsOwnWhileOpen) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  std::string said;
  const DBHandle d = dialog(
      "wmenu",
      "(Dialog wmenu (Components (ScrollBar sb)) (Resources (.Layout (Grid (Rows 1) (Cols 1) "
      "sb)) (sb.Orientation 1) (sb.Integer 50) (sb.PopupMenu \"pm\") (sb.Length 40))) "
      "(MenuPane pm (Components (PushButton mine)) (Resources))",
      &said);
  ASSERT_NE(d, DB_HANDLE_ERROR) << said;
  const DBHandle sb = item_height_20(find(d, "sb"));
  const DBHandle pm = _ui_krn_get_popup_menu(sb);
  ASSERT_NE(pm, DB_HANDLE_ERROR);
  place(sb, 20, 200);
  right_press(sb, 10, 100);
  // Comparing handles shows that the application's menu itself was opened, not a copy of it.
  ASSERT_EQ(_ui_top_active_menu(), pm);
  EXPECT_EQ(items(pm),
            (std::vector<std::string>{
                ".ScrollBarHere:Scroll Here", ".ScrollBarSep1", ".ScrollBarEnd1:Top",
                ".ScrollBarEnd2:Bottom", ".ScrollBarSep2", ".ScrollBarPage1:Page Up",
                ".ScrollBarPage2:Page Down", ".ScrollBarSep3", ".ScrollBarScroll1:Scroll Up",
                ".ScrollBarScroll2:Scroll Down", ".ScrollBarTopSep", "mine"}));
  EXPECT_EQ(_ui_krn_get_sub_component(sb, 0), DB_HANDLE_ERROR) << "no menu of its own";
  // Dismissed by a click instead of close_menus(), so the removal of the added items is tested
  // along the path a person takes.
  click_away();
  EXPECT_EQ(items(pm), std::vector<std::string>{"mine"});
  // A second opening shows them once more, once.
  right_press(sb, 10, 100);
  // Ten items, the separator .ScrollBarTopSep and "mine" make 12; a set left over from the first
  // opening would make it 23.
  EXPECT_EQ(items(pm).size(), 12u);
  click_away();
  EXPECT_EQ(items(pm), std::vector<std::string>{"mine"});
}

}  // namespace
}  // namespace sbar_tests
