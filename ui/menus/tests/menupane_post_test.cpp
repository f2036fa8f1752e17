// Posting MenuPanes: where a popup opens beside the monitor's edges, the
// open-menu stack, a second popup of a posted menu, and the popup deferred
// while actions are queued.
#include <string>

#include "menu_fixture.h"
#include "uikernel/action_list.h"
#include "uikernel/menus.h"
#include "uiresources/trail.h"

namespace menu_tests {
namespace {

// Every menu test runs with windows and with views, one process each.
INSTANTIATE_TEST_SUITE_P(Windows, MenuTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, MenuTest, ::testing::Values(Mode::views));

TEST_P(MenuTest, APopupOpensWhereItFitsAndSaysWhichWay) {
  item("a", "PushButton", u"Placed");
  struct Case {
    const char* what;
    int x, y;
    std::vector<int> exclude;
    int direction;
  };
  const Case cases[] = {
      {"room below and right", 100, 100, {}, 9},
      {"near the right edge: left of the rectangle", 1900, 100, {1850, 90, 60, 10}, 7},
      {"near the bottom: above the rectangle", 100, 1075, {90, 1060, 40, 15}, 3},
      {"near both: up and left", 1900, 1075, {1850, 1060, 60, 15}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    post(menu_, c.x, c.y, c.exclude);
    ASSERT_EQ(get(menu_, UI_managed_Attr), 1);
    const int x = get(menu_, UI_x_Attr), y = get(menu_, UI_y_Attr);
    const int w = get(menu_, UI_width_Attr), h = get(menu_, UI_height_Attr);
    EXPECT_EQ(get(menu_, UI_resizing_Attr), c.direction);
    EXPECT_GE(x, 0);
    EXPECT_LE(x + w, 1920);
    EXPECT_GE(y, 0);
    EXPECT_LE(y + h, 1080);
    if (c.direction == 7 || c.direction == 1) {
      EXPECT_EQ(x + w, c.exclude[0] + c.exclude[2]);
    }
    if (c.direction == 1 || c.direction == 3) {
      EXPECT_EQ(y + h, c.exclude[1]);
    }
    if (c.direction == 9) {
      EXPECT_EQ(x, c.x);
    }
    ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_close_Op), 0);
  }
}

TEST_P(MenuTest, AMenuThatFitsNeitherWayIsPushedToTheEdges) {
  for (int i = 0; i < 4; ++i)
    item(("i" + std::to_string(i)).c_str(), "PushButton", u"Pushed to the edge");
  // A monitor hardly larger than the menu: the rectangle leaves no room.
  plat::set_monitors({plat::Monitor{{0, 0, 200, 120}, {0, 0, 200, 120}}});
  post(menu_, 150, 100, {0, 10, 150, 100});
  ASSERT_GT(get(menu_, UI_width_Attr), 150);
  ASSERT_GT(get(menu_, UI_height_Attr), 10);
  EXPECT_EQ(get(menu_, UI_x_Attr), 0);
  EXPECT_EQ(get(menu_, UI_y_Attr), 0);
}

TEST_P(MenuTest, ClosingAMenuClosesTheMenusAboveItFirst) {
  item("a", "PushButton", u"Lower");
  const DBHandle upper = add(dlg_, "upper", "MenuPane", {});
  add(upper, "b", "PushButton", {UI_label_Attr, wide(u"Upper")});
  post(menu_, 100, 100);
  post(upper, 300, 100);
  DBHandle stack[2] = {};
  ASSERT_EQ(_ui_active_menu_count(stack), 2);
  EXPECT_EQ(stack[0], menu_);
  EXPECT_EQ(stack[1], upper);
  zvt::CaptureStd capture(2);
  ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_close_Op), 0);
  EXPECT_EQ(_ui_active_menu_count(nullptr), 0);
  EXPECT_EQ(get(upper, UI_managed_Attr), 0);
  EXPECT_EQ(get(menu_, UI_managed_Attr), 0);
}

// The application hears of the popup's PopupOver and Open, and of its
// Close when nothing could be shown.
TEST_P(MenuTest, APopupWithActionsTellsTheApplicationOfThem) {
  constexpr int kClose = 5, kOpen = 42, kPopupOver = 58;
  struct Case {
    const char* what;
    bool with_item;
    std::vector<int> told;
  };
  const Case cases[] = {
      {"nothing to show", false, {kPopupOver, kOpen, kClose}},
      {"shown", true, {kPopupOver, kOpen}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.with_item) item("a", "PushButton", u"Told");
    const ui_arg_point p{100, 100};
    ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_set_location_Op, &p, nullptr), 0);
    told_actions().clear();
    {
      zvt::CaptureStd quiet(2);
      ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_popup_actions_Op), 0);
    }
    std::vector<int> told;
    for (const auto& [component, action] : told_actions()) {
      if (component == menu_ && (action == kClose || action == kOpen || action == kPopupOver)) {
        told.push_back(action);
      }
    }
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(get(menu_, UI_managed_Attr), c.with_item ? 1 : 0);
  }
}

// A menu put up over a component records which one in its PopupOver
// line, and playing the line back names it again.
TEST_P(MenuTest, APopupOverLineRecordsTheComponentTheMenuCameUpOver) {
  item("a", "PushButton", u"Recorded");
  const DBHandle owner = add(dlg_, "owner", "PushButton",
                             {UI_label_Attr, wide(u"Owner"), UI_popup_menu_Attr,
                              reinterpret_cast<intptr_t>("menu")});
  show_dialog();
  place(owner);
  DBHandle popup = DB_HANDLE_ERROR;
  {
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(_ui_krn_check_action_target(owner, &popup), 0);
  }
  EXPECT_EQ(popup, menu_);
  constexpr int kPopupOver = 58;
  using writer = int (*)(DBHandle, int);
  using reader = int (*)(DBHandle, int, const WCHAR**);
  const ui_instance_methods* methods = _ui_krn_get_methods(menu_);
  const auto write = reinterpret_cast<writer>(reinterpret_cast<void (*)()>(methods->write_trail_data));
  const auto read = reinterpret_cast<reader>(reinterpret_cast<void (*)()>(methods->read_trail_data));
  recorded().clear();
  const ui_trail_writer_fn before = _ui_trail_set_output_writer(record_trail);
  EXPECT_EQ(write(menu_, kPopupOver), 0);
  _ui_trail_set_output_writer(before);
  std::string text;
  for (char16_t ch : recorded()) text += static_cast<char>(ch);
  EXPECT_NE(text.find("`owner`"), std::string::npos) << text;
  ASSERT_EQ(_ui_krn_class_modify(menu_, UI_menu_activate_comp_Attr, "", 0), 0);
  const std::u16string line = recorded();
  const WCHAR* cursor = line.c_str();
  {
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(read(menu_, kPopupOver, &cursor), 0);
  }
  const char* again = static_cast<const char*>(_ui_attr_retrieve_ptr(menu_, UI_menu_activate_comp_Attr));
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again, "owner");
}

// A trail's Open line played on the menu posts it, as the user did.
TEST_P(MenuTest, AnOpenPlayedFromATrailPostsTheMenu) {
  item("a", "PushButton", u"Played");
  const ui_arg_point p{100, 100};
  ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_set_location_Op, &p, nullptr), 0);
  using reader = int (*)(DBHandle, int, const WCHAR**);
  const auto read = reinterpret_cast<reader>(
      reinterpret_cast<void (*)()>(_ui_krn_get_methods(menu_)->read_trail_data));
  ASSERT_NE(read, nullptr);
  constexpr int kOpen = 42;
  const WCHAR* cursor = u"";
  {
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(read(menu_, kOpen, &cursor), 0);
  }
  EXPECT_EQ(get(menu_, UI_managed_Attr), 1);
  EXPECT_EQ(_ui_top_active_menu(), menu_);
}

TEST_P(MenuTest, ASecondPopupOfAPostedMenuIsReportedAndPlacedAgain) {
  item("a", "PushButton", u"Twice");
  post(menu_, 100, 100);
  const std::string said = post(menu_, 400, 300);
  EXPECT_NE(said.find("MenuPopup: MenuPane"), std::string::npos) << said;
  EXPECT_NE(said.find("is already displayed"), std::string::npos) << said;
  EXPECT_EQ(get(menu_, UI_x_Attr), 400);
  EXPECT_EQ(get(menu_, UI_y_Attr), 300);
  EXPECT_EQ(_ui_active_menu_count(nullptr), 1);
}

TEST_P(MenuTest, APopupWhileActionsAreQueuedWaitsForTheDelay) {
  item("a", "PushButton", u"Later");
  const DBHandle other = add(dlg_, "other", "PushButton", {});
  constexpr int kActivate = 4;
  ASSERT_EQ(_ui_krn_set_action_callback(
                other, kActivate, [](void*, void*) {}, nullptr, nullptr),
            0);
  ASSERT_EQ(_ui_krn_queue_action(other, kActivate), 0);
  post(menu_, 100, 100);
  EXPECT_EQ(get(menu_, UI_managed_Attr), 0);
  zvt::CaptureStd capture(2);
  while (_ui_process_queued_action() != 0) {}
  EXPECT_EQ(get(menu_, UI_managed_Attr), 1);
  EXPECT_EQ(_ui_top_active_menu(), menu_);
}

}  // namespace
}  // namespace menu_tests
