// The MenuPane's keys and items: the arrow walk that wraps and skips what
// takes no highlight, and inserting a list of items after an anchor.
#include <cstring>

#include "menu_fixture.h"
#include "uikernel/action_list.h"

namespace menu_tests {
namespace {

TEST_P(MenuTest, UpFromTheFirstItemSelectsTheLastSelectableOne) {
  item("first", "PushButton", u"First");
  item("sep", "Separator");
  item("last", "PushButton", u"Last");
  item("note", "Label", u"A note");
  post(menu_, 100, 100);
  // Typed keys reach the open menu, whose dialog takes no input here.
  type(VK_DOWN);
  EXPECT_EQ(get(menu_, UI_menu_selection_Attr), 0);
  type(VK_UP);
  EXPECT_EQ(get(menu_, UI_menu_selection_Attr), 2);
  EXPECT_EQ(get(_ui_krn_find_in_device(dlg_, "last"), UI_highlight_Attr), 1);
  EXPECT_EQ(get(_ui_krn_find_in_device(dlg_, "first"), UI_highlight_Attr), 0);
  // Down from the last wraps to the first.
  type(VK_DOWN);
  EXPECT_EQ(get(menu_, UI_menu_selection_Attr), 0);
  // The key operation answers that the keys were used.
  int not_consumed = -1;
  key(kKeyUp, &not_consumed);
  EXPECT_EQ(not_consumed, 0);
  EXPECT_EQ(get(menu_, UI_menu_selection_Attr), 2);
  // Escape closes the menu.
  type(VK_ESCAPE);
  EXPECT_EQ(get(menu_, UI_managed_Attr), 0);
  EXPECT_EQ(_ui_top_active_menu(), DB_HANDLE_ERROR);
}

TEST_P(MenuTest, ASingleItemKeepsTheSelectionAndNoSelectableItemLeavesTheKey) {
  item("only", "PushButton", u"Only");
  post(menu_, 100, 100);
  int not_consumed = -1;
  key(kKeyDown, &not_consumed);
  key(kKeyDown, &not_consumed);
  EXPECT_EQ(not_consumed, 0);
  EXPECT_EQ(get(menu_, UI_menu_selection_Attr), 0);
  EXPECT_EQ(get(_ui_krn_find_in_device(dlg_, "only"), UI_highlight_Attr), 1);

  // Among Labels the one selectable item is offered the key once more when
  // the walk comes back to it: typed keys keep it selected and the menu up.
  TearDown();
  SetUp();
  item("above", "Label", u"Above");
  const DBHandle amid = item("amid", "PushButton", u"Amid");
  item("below", "Label", u"Below");
  post(menu_, 100, 100);
  for (const int vk : {VK_DOWN, VK_DOWN, VK_UP, VK_UP}) {
    SCOPED_TRACE(vk);
    type(vk);
    EXPECT_EQ(get(menu_, UI_managed_Attr), 1);
    EXPECT_EQ(get(menu_, UI_menu_selection_Attr), 1);
    EXPECT_EQ(get(amid, UI_highlight_Attr), 1);
  }

  TearDown();
  SetUp();
  item("l1", "Label", u"Nothing");
  item("l2", "Label", u"to choose");
  post(menu_, 100, 100);
  key(kKeyUp, &not_consumed);
  EXPECT_EQ(not_consumed, 1);
  EXPECT_EQ(get(menu_, UI_menu_selection_Attr), -1);
}

TEST_P(MenuTest, InsertedItemsKeepTheirOrderAfterTheAnchorEvenWithABadWhere) {
  item("a", "PushButton", u"A");
  item("z", "PushButton", u"Z");
  const char* names[] = {"b", "c"};
  const char* classes[] = {"PushButton", "Label"};
  struct Case {
    int where, result;
    bool reported;
  };
  for (const Case c : {Case{1, 0, false}, Case{7, -1, true}}) {
    SCOPED_TRACE(c.where);
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_krn_do_operation(menu_, UI_menu_insert_items_Op, c.where, "a", 2, names, classes),
              c.result);
    const std::string said = capture.text();
    EXPECT_EQ(said.find("Invalid value for insert <7>, must be UI_BEFORE (0) or UI_AFTER (1)") !=
                  std::string::npos,
              c.reported)
        << said;
    std::vector<std::string> order;
    for (DBHandle k = db_first_subkey(menu_); k != DB_HANDLE_ERROR; k = db_next_subkey(menu_, k)) {
      order.push_back(db_key_name(k));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "z"}));
    for (const char* n : names) ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_del_item_Op, n), 0);
  }
}

// The Sensitivity action tells the menu's owner when the last sensitive item
// goes or the first comes back, and only then.
TEST_P(MenuTest, AnItemsSensitivityReachesTheMenuOnlyWhenTheMenuChanges) {
  const DBHandle a = item("a", "PushButton", u"A");
  const DBHandle b = item("b", "PushButton", u"B");
  constexpr int kSensitivity = 85;
  static std::vector<int> told;
  told.clear();
  static DBHandle menu = DB_HANDLE_ERROR;
  menu = menu_;
  ASSERT_EQ(_ui_krn_set_action_callback(
                menu_, kSensitivity,
                [](void*, void*) { told.push_back(get(menu, UI_menu_sensitive_Attr)); }, nullptr,
                nullptr),
            0);
  struct Step {
    DBHandle item;
    int sensitive;
    std::vector<int> told;
  };
  const Step steps[] = {
      {a, 0, {}},
      {b, 0, {0}},
      {b, 0, {0}},
      {a, 1, {0, 1}},
      {b, 1, {0, 1}},
  };
  zvt::CaptureStd quiet(2);
  for (const Step& s : steps) {
    ASSERT_EQ(_ui_krn_class_modify(s.item, UI_sensitive_Attr, intptr_t{s.sensitive}, 0), 0);
    EXPECT_EQ(told, s.told) << db_key_name(s.item) << " to " << s.sensitive;
  }
}

TEST_P(MenuTest, RefusedModificationsChangeNothing) {
  zvt::CaptureStd capture(2);
  EXPECT_NE(_ui_krn_class_modify(menu_, UI_attach_left_Attr, 1, 0), 0);
  EXPECT_EQ(get(menu_, UI_attach_left_Attr), 0);
  EXPECT_NE(capture.text().find("Cannot modify AttachLeft of a MenuPane"), std::string::npos)
      << capture.text();
}

}  // namespace
}  // namespace menu_tests
