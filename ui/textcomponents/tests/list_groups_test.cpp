// Groups and the answers the List computes: the names behind its item and
// group words, the menu of a group heading with its entries, and what an
// orientation brings with it.
#include "list_fixture.h"
#include "rtlcore/memmgr.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiresources/instances.h"

namespace list_tests {
namespace {

// Checks values the List works out for itself: names for its focus and last entered item or group,
// the entries a group's menu shows, and the wrapping that follows from the orientation. The menu
// test names the group through an attribute, runs the popup operation, then acts on an entry and
// reads the group states back. Callbacks put their action numbers into one shared vector, so the
// order of events can be compared as well.
constexpr int kExpand = 29, kRButtonArm = 21;

std::vector<int>& actions() {
  static std::vector<int> seen;
  return seen;
}
void record(void* /*data*/, void* action) {
  actions().push_back(static_cast<int>(reinterpret_cast<intptr_t>(action)));
}

std::string inquired(DBHandle c, int attribute) {
  char* text = nullptr;
  if (_ui_krn_class_inquire(c, attribute, &text, 0) != 0 || text == nullptr) return "<none>";
  std::string out = text;
  freemem(text);
  return out;
}

DBHandle child(DBHandle menu, const char* name) { return ListTest::find(menu, name); }

// Group names and group items pair up by position: g goes with a, and h with c.
const std::string kGrouped = "(l.Names " + texts({"a", "b", "c", "d"}) + ") (l.GroupNames " +
                             texts({"g", "h"}) + ") (l.GroupItems " + texts({"a", "c"}) + ")";

TEST_F(ListTest, ItemAndGroupWordsAnswerWithNames) {
  const DBHandle l = list(kGrouped + " (l.SelectionPolicy 4)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  static const char* const kPicked[] = {"c"};
  std::string said;
  ASSERT_EQ(modify(l, {UI_selected_names_Attr, 1, word(kPicked)}, &said), 0) << said;
  // Selecting c by name has moved the focus to it as well; with the focus on an item, the focus
  // group answers with an empty name.
  EXPECT_EQ(inquired(l, UI_focus_Attr), "c");
  EXPECT_EQ(inquired(l, UI_focus_group_Attr), "");
  ASSERT_EQ(modify(l, {UI_last_entered_group_Attr, word("h")}, &said), 0) << said;
  EXPECT_EQ(inquired(l, UI_last_entered_group_Attr), "h");
  EXPECT_EQ(inquired(l, UI_last_entered_item_Attr), "");
}

TEST_F(ListTest, ACollapsedGroupsMenuOffersToExpandIt) {
  const DBHandle l = list(kGrouped + " (l.GroupStates 1 0)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  actions().clear();
  for (int action : {kExpand, kRButtonArm})
    _ui_krn_add_action_callback(l, action, record, nullptr,
                                reinterpret_cast<void*>(static_cast<intptr_t>(action)));
  std::string said;
  // The popup operation is given no group, so the one it is meant for has to be set first. The
  // states 1 0 make h the collapsed one.
  ASSERT_EQ(modify(l, {UI_last_entered_group_Attr, word("h")}, &said), 0) << said;
  {
    // Making the menu makes the pictures of its parts, which says so.
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_krn_do_operation(l, UI_popup_notify_Op), 0);
    pump();
  }
  const DBHandle menu = _ui_krn_get_sub_component(l, 2);
  ASSERT_NE(menu, DB_HANDLE_ERROR);
  const DBHandle expand = child(menu, ".ListGroupExpand");
  const DBHandle collapse = child(menu, ".ListGroupCollapse");
  ASSERT_NE(expand, DB_HANDLE_ERROR);
  ASSERT_NE(collapse, DB_HANDLE_ERROR);
  // Both entries exist whatever the group's state; their visibility decides which one is offered.
  EXPECT_EQ(get(expand, UI_visible_Attr), 1);
  EXPECT_EQ(get(collapse, UI_visible_Attr), 0);
  EXPECT_EQ(
      std::u16string(static_cast<const char16_t*>(_ui_attr_retrieve_ptr(expand, UI_label_Attr))),
      u"Expand group");
  // The entries stand first, in their order.
  std::vector<std::string> names;
  for (DBHandle k = db_first_subkey(menu); k != DB_HANDLE_ERROR; k = db_next_subkey(menu, k))
    names.emplace_back(db_key_name(k));
  // Stops the test before begin() + 5 could run past the end of a shorter list.
  ASSERT_GE(names.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
            (std::vector<std::string>{".ListGroupExpand", ".ListGroupCollapse", ".ListGroupSep",
                                      ".ListGroupExpandAll", ".ListGroupCollapseAll"}));
  // Choosing Expand opens the group and says so.
  _ui_krn_do_action(expand, 4);
  pump();
  EXPECT_EQ(ints(l, UI_group_states_Attr), (std::vector<int>{1, 1}));
  // The popup reported the first action and the chosen entry the second, so the order matters
  // here.
  EXPECT_EQ(actions(), (std::vector<int>{kRButtonArm, kExpand}));
  // The same menu, now for an expanded group.
  ASSERT_EQ(_ui_krn_do_operation(l, UI_popup_notify_Op), 0);
  // The menu is reused and not made anew, which is why the handles expand and collapse can still
  // be read below.
  EXPECT_EQ(_ui_krn_get_sub_component(l, 2), menu);
  EXPECT_EQ(get(expand, UI_visible_Attr), 0);
  EXPECT_EQ(get(collapse, UI_visible_Attr), 1);
}

TEST_F(ListTest, AHorizontalListWraps) {
  const DBHandle l = list("(l.Names " + texts({"a", "b"}) + ")");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  // Wrapping is off at first, so the 1 read at the end comes from the change of orientation.
  ASSERT_EQ(get(l, UI_wrap_Attr), 0);
  std::string said;
  ASSERT_EQ(modify(l, {UI_orientation_Attr, 0}, &said), 0) << said;
  EXPECT_EQ(get(l, UI_wrap_Attr), 1);
}

}  // namespace
}  // namespace list_tests
