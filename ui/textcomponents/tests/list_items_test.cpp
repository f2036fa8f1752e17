// Items and groups inserted, moved and changed through the List's
// operations: where new items go, which arrays follow, what keeps naming
// the same item, and what is refused.
#include "list_fixture.h"
#include "rtlcore/memmgr.h"
#include "uikernel/op_ids.h"
#include "uiresources/cmd_components.h"

namespace list_tests {
namespace {

// The lists that receive these two names hold only a, b and c, because an insert is refused as a
// whole when one of its names is already there.
const char* const kXY[] = {"x", "y"};

// One placement to try on a list of a, b and c. The names are the whole expected order after the
// insert, so a case also shows that the old items keep their order among themselves.
struct InsertCase {
  const char* what;
  // Counted from 0; -1 stands for no reference item, and the placement then decides between front
  // and end.
  int reference;
  int after;  // _RelativePlacement
  std::vector<std::string> names;
};

TEST_F(ListTest, NewItemsGoAfterOrBeforeTheReference) {
  const InsertCase cases[] = {
      {"after none: at the front", -1, 1, {"x", "y", "a", "b", "c"}},
      {"before none: at the end", -1, 0, {"a", "b", "c", "x", "y"}},
      {"after b", 1, 1, {"a", "b", "x", "y", "c"}},
      {"before b", 1, 0, {"a", "x", "y", "b", "c"}},
  };
  // A new List for each case, so that one insert does not shift the indexes the next case relies
  // on.
  for (const InsertCase& t : cases) {
    SCOPED_TRACE(t.what);
    const DBHandle l =
        list("(l.Names " + texts({"a", "b", "c"}) + ") (l.Labels " + texts({"A", "B", "C"}) + ")");
    ASSERT_NE(l, DB_HANDLE_ERROR);
    // After the fixed arguments (reference, count, names) the operation reads attribute and value
    // pairs up to a closing 0. The placement is such a pair; other tests leave it out and get
    // "after".
    EXPECT_EQ(_ui_krn_class_do_operation(l, UI_insert_items_by_index_Op, t.reference, 2, kXY,
                                         UI_relative_placement_Attr, t.after, 0),
              0);
    EXPECT_EQ(strings(l, UI_names_Attr), t.names);
    // Labels follow the names; new items have empty ones.
    const std::vector<std::u16string> labels = wide(l, UI_labels_Attr);
    // The loop below indexes the expected names by the number of labels, so a difference in size
    // has to end the test here.
    ASSERT_EQ(labels.size(), t.names.size());
    for (size_t i = 0; i < labels.size(); ++i) {
      // Each old label is the capital of its name: 'a' is 97, and 97 - 32 is 65, 'A'. A label left
      // behind at its old index would therefore differ from the name it now stands beside.
      const std::u16string want = t.names[i] == "x" || t.names[i] == "y"
                                      ? u""
                                      : std::u16string(1, char16_t(t.names[i][0] - 32));
      EXPECT_EQ(labels[i], want) << i;
    }
  }
}

TEST_F(ListTest, TheFocusStaysOnItsItemWhenItemsGoBeforeIt) {
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c"}) + ") (l.SelectionPolicy 4)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  static const char* const kPicked[] = {"b"};
  std::string said;
  // Selecting b by name also puts the focus on it, which the next check confirms before anything
  // is inserted.
  ASSERT_EQ(modify(l, {UI_selected_names_Attr, 1, word(kPicked)}, &said), 0) << said;
  ASSERT_EQ(get(l, UI_focus_item_Attr), 1);
  // Without a placement the items go after the reference, giving a, x, y, b, c. So b moves from
  // index 1 to 3, and focus and selection must both move with it.
  ASSERT_EQ(_ui_krn_class_do_operation(l, UI_insert_items_Op, "a", 2, kXY, 0), 0);
  EXPECT_EQ(get(l, UI_focus_item_Attr), 3);
  EXPECT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{3}));
  static const char* const kZ[] = {"z"};
  // This insert lands behind b, so the index of the focus must not change.
  ASSERT_EQ(_ui_krn_class_do_operation(l, UI_insert_items_Op, "c", 1, kZ, 0), 0);
  EXPECT_EQ(get(l, UI_focus_item_Attr), 3);
}

TEST_F(ListTest, OneBadNameRefusesTheWholeInsert) {
  const DBHandle l = list("(l.Names " + texts({"a", "b"}) + ")");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  // Three kinds in one call: a name that would be accepted, one the List already has, and an empty
  // one at index 2, which is reported as NULL.
  static const char* const kSome[] = {"new", "b", ""};
  std::string said;
  {
    // The messages are expected on descriptor 2. The capture lasts as long as its block, so its
    // text has to be copied into said before the block ends.
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_krn_class_do_operation(l, UI_insert_items_Op, "a", 3, kSome, 0), -1);
    said = capture.text();
  }
  // Both messages come from the one call, so checking goes on past the first bad name.
  EXPECT_NE(said.find("Names already contains \"b\" modifying List: l@"), std::string::npos)
      << said;
  EXPECT_NE(said.find("Names #2 is NULL modifying List: l@"), std::string::npos) << said;
  // "new" was acceptable by itself but must not have been added either.
  EXPECT_EQ(strings(l, UI_names_Attr), (std::vector<std::string>{"a", "b"}));
  {
    zvt::CaptureStd capture(2);
    // A count of 0 succeeds although the array still holds the duplicate and the empty name: names
    // beyond the count are not judged. A negative count fails.
    EXPECT_EQ(_ui_krn_class_do_operation(l, UI_insert_items_Op, "a", 0, kSome, 0), 0);
    EXPECT_EQ(_ui_krn_class_do_operation(l, UI_insert_items_Op, "a", -1, kSome, 0), -1);
    said = capture.text();
  }
  EXPECT_NE(said.find("List InsertItems: No items specified"), std::string::npos) << said;
  EXPECT_EQ(strings(l, UI_names_Attr), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ListTest, AnIndexBeyondTheItemsCountsAsTheNearestEnd) {
  // With five items, 99 acts as the last index and the new item follows e. -7 acts like -1, no
  // reference, and the item goes to the front.
  const std::vector<std::pair<int, std::vector<std::string>>> cases = {
      {99, {"a", "b", "c", "d", "e", "n"}}, {-7, {"n", "a", "b", "c", "d", "e"}}};
  for (const auto& [index, names] : cases) {
    const DBHandle l = list("(l.Names " + texts({"a", "b", "c", "d", "e"}) + ")");
    ASSERT_NE(l, DB_HANDLE_ERROR);
    EXPECT_EQ(_ui_krn_class_do_operation(l, UI_insert_item_by_index_Op, index, "n", 0), 0);
    EXPECT_EQ(strings(l, UI_names_Attr), names) << index;
  }
}

TEST_F(ListTest, GroupsNeedTheirFirstItems) {
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c"}) + ")");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  static const char* const kGroups[] = {"g", "h"};
  std::string said;
  {
    zvt::CaptureStd capture(2);
    // The null reference is not the reason for the refusal: the same call succeeds further down
    // once group items are given.
    EXPECT_EQ(_ui_krn_class_do_operation(l, UI_insert_groups_Op, nullptr, 2, kGroups, 0), -1);
    said = capture.text();
  }
  EXPECT_NE(said.find("List InsertGroups: No GroupItems specified for List: l@"), std::string::npos)
      << said;
  EXPECT_TRUE(strings(l, UI_group_names_Attr).empty());
  // Out of item order is refused the same way.
  static const char* const kBackwards[] = {"c", "a"};
  {
    // This capture only keeps the expected message out of the test's output; its text is not read.
    // The items c and a stand at indexes 2 and 0, a descending order.
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_krn_class_do_operation(l, UI_insert_groups_Op, nullptr, 2, kGroups,
                                         UI_group_items_Attr, 2, kBackwards, 0),
              -1);
  }
  static const char* const kFirsts[] = {"a", "c"};
  // This succeeds with the same group names as the two refused calls, so those left no group
  // behind that would now be a duplicate.
  ASSERT_EQ(_ui_krn_class_do_operation(l, UI_insert_groups_Op, nullptr, 2, kGroups,
                                       UI_group_items_Attr, 2, kFirsts, 0),
            0);
  EXPECT_EQ(strings(l, UI_group_names_Attr), (std::vector<std::string>{"g", "h"}));
  // The List turns the group items' names into indexes: a is 0 and c is 2.
  EXPECT_EQ(ints(l, kGroupItemIndices), (std::vector<int>{0, 2}));
  // Groups inserted without labels still get one empty label each, so labels and names stay
  // equally long.
  EXPECT_EQ(wide(l, UI_group_labels_Attr), (std::vector<std::u16string>{u"", u""}));
  // Items inserted before a group's first item leave the group on it.
  static const char* const kNew[] = {"n"};
  // The insert gives a, n, b, c. Group g stays at 0 because a did not move, and h goes from 2 to 3
  // together with c.
  ASSERT_EQ(_ui_krn_class_do_operation(l, UI_insert_items_Op, "a", 1, kNew, 0), 0);
  EXPECT_EQ(ints(l, kGroupItemIndices), (std::vector<int>{0, 3}));
}

TEST_F(ListTest, MovedItemsStandAfterTheTargetInTheOrderGiven) {
  // Policy 3 lets two items that are not neighbours be selected, and the group starts at e, index
  // 4. One move can then be checked against names, labels, selection and groups together.
  const DBHandle l =
      list("(l.Names " + texts({"a", "b", "c", "d", "e"}) + ") (l.Labels " +
           texts({"A", "B", "C", "D", "E"}) + ") (l.SelectionPolicy 3) (l.GroupNames " +
           texts({"g"}) + ") (l.GroupItems " + texts({"e"}) + ")");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  static const char* const kPicked[] = {"a", "e"};
  std::string said;
  ASSERT_EQ(modify(l, {UI_selected_names_Attr, 2, word(kPicked)}, &said), 0) << said;
  static const char* const kMoved[] = {"e", "a"};
  // Taking out e and a leaves b, c, d. The two are then put behind c as given, e before a,
  // although a stood first in the List.
  ASSERT_EQ(_ui_krn_class_do_operation(l, UI_move_items_Op, "c", 2, kMoved, 0), 0);
  EXPECT_EQ(strings(l, UI_names_Attr), (std::vector<std::string>{"b", "c", "e", "a", "d"}));
  EXPECT_EQ(wide(l, UI_labels_Attr), (std::vector<std::u16string>{u"B", u"C", u"E", u"A", u"D"}));
  EXPECT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{2, 3}));
  // The selected names come back in item order: picked as a, e, they now read e, a.
  EXPECT_EQ(strings(l, UI_selected_names_Attr), (std::vector<std::string>{"e", "a"}));
  // The group's start moved with its first item.
  EXPECT_EQ(ints(l, kGroupItemIndices), (std::vector<int>{2}));
  EXPECT_EQ(strings(l, UI_group_items_Attr), (std::vector<std::string>{"e"}));

  // Index 1 given twice. The -1 passed below is a valid target, the front, so the duplicate alone
  // causes the refusal.
  static const int kTwice[] = {1, 1};
  {
    zvt::CaptureStd capture(2);
    EXPECT_EQ(_ui_krn_class_do_operation(l, UI_move_items_by_index_Op, -1, 2, kTwice, 0), -1);
    said = capture.text();
  }
  EXPECT_NE(said.find("List MoveItems: Duplicate item 1 found, modifying List: l@"),
            std::string::npos)
      << said;
  EXPECT_EQ(strings(l, UI_names_Attr), (std::vector<std::string>{"b", "c", "e", "a", "d"}));
}

// A command bound to an item's Activate stays with that item.
TEST_F(ListTest, AnItemsCommandFollowsItThroughInsertsAndMoves) {
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c"}) + ")");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  // The holder serves as an identity: the checks below compare this pointer with what the List
  // stores for an item.
  uiCmdCommand* command = _uicmd_command_alloc_holder("list.item.open");
  ASSERT_NE(command, nullptr);
  ASSERT_EQ(_ui_krn_class_do_operation(l, UI_item_modify_Op, "b", UI_activate_command_id_Attr,
                                       command, 0),
            0);
  // Gives the command stored for an item, or null when the index lies beyond the array. The array
  // is retrieved anew at each call, so no check depends on a pointer taken before an insert or a
  // move.
  const auto command_at = [&](int item) {
    void* p = nullptr;
    const int n = _ui_attr_retrieve(l, UI_item_activate_command_id_Attr, &p);
    return item < n ? static_cast<void* const*>(p)[item] : nullptr;
  };
  EXPECT_EQ(command_at(1), command);
  // With -1 and no placement the new items go to the front: x, y, a, b, c. The command must go
  // from slot 1 to slot 3 with b, and slot 1, now y, must be empty.
  ASSERT_EQ(_ui_krn_class_do_operation(l, UI_insert_items_by_index_Op, -1, 2, kXY, 0), 0);
  EXPECT_EQ(strings(l, UI_names_Attr)[3], "b");
  EXPECT_EQ(command_at(3), command);
  EXPECT_EQ(command_at(1), nullptr);
  static const char* const kB[] = {"b"};
  // A null target name means the front, as -1 does for an index. The order becomes b, x, y, a, c,
  // so slot 3 now belongs to a, which has no command.
  ASSERT_EQ(_ui_krn_class_do_operation(l, UI_move_items_Op, nullptr, 1, kB, 0), 0);
  EXPECT_EQ(strings(l, UI_names_Attr)[0], "b");
  EXPECT_EQ(command_at(0), command);
  EXPECT_EQ(command_at(3), nullptr);
  // The registration is looked up by the item's name, not its index, so moving the item leaves it
  // findable. The 4 is the action number of Activate.
  EXPECT_NE(_uicmd_command_find_registration(command, l, "b", 4), nullptr);
  // Renaming the item moves the binding to the new name.
  ASSERT_EQ(_ui_krn_class_do_operation(l, UI_item_modify_Op, "b", UI_name_Attr, "bee", 0), 0);
  EXPECT_EQ(_uicmd_command_find_registration(command, l, "b", 4), nullptr);
  EXPECT_NE(_uicmd_command_find_registration(command, l, "bee", 4), nullptr);
}

TEST_F(ListTest, DeletedItemsTakeTheirArraysAlong) {
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c", "d"}) + ") (l.Labels " +
                          texts({"A", "B", "C", "D"}) +
                          ") (l.ItemForegroundColors 1 2 3 4) (l.SelectionPolicy 3)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  static const char* const kPicked[] = {"b", "d"};
  std::string said;
  // Picks indexes 1 and 3; the focus goes to the last of them, d.
  ASSERT_EQ(modify(l, {UI_selected_names_Attr, 2, word(kPicked)}, &said), 0) << said;
  ASSERT_EQ(get(l, UI_focus_item_Attr), 3);
  uiCmdCommand* command = _uicmd_command_alloc_holder("list.item.d");
  ASSERT_NE(command, nullptr);
  ASSERT_EQ(_ui_krn_class_do_operation(l, UI_item_modify_Op, "d", UI_activate_command_id_Attr,
                                       command, 0),
            0);
  // One unknown name deletes nothing.
  static const char* const kSome[] = {"b", "zz"};
  {
    zvt::CaptureStd capture(2);
    // b exists and zz does not. The names are checked before anything is removed, so b must still
    // be there afterwards.
    EXPECT_EQ(_ui_krn_class_do_operation(l, UI_delete_items_Op, 2, kSome, 0), -1);
    said = capture.text();
  }
  EXPECT_NE(said.find("List: l@"), std::string::npos) << said;
  EXPECT_NE(said.find("does not contain an item named zz"), std::string::npos) << said;
  EXPECT_EQ(strings(l, UI_names_Attr).size(), 4u);
  // The indexes need not ascend. They stand for b and a, which leaves c and d.
  static const int kFirstTwo[] = {1, 0};
  ASSERT_EQ(_ui_krn_class_do_operation(l, UI_delete_items_by_index_Op, 2, kFirstTwo, 0), 0);
  EXPECT_EQ(strings(l, UI_names_Attr), (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(wide(l, UI_labels_Attr), (std::vector<std::u16string>{u"C", u"D"}));
  EXPECT_EQ(ints(l, UI_item_foreground_colors_Attr), (std::vector<int>{3, 4}));
  // b was selected and is gone, so it drops out of the selection. d is still selected and goes
  // from index 3 to 1, and the focus goes with it.
  EXPECT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{1}));
  EXPECT_EQ(get(l, UI_focus_item_Attr), 1);
  void* p = nullptr;
  // The command array shrinks to the two remaining items, with d's command now in slot 1.
  ASSERT_EQ(_ui_attr_retrieve(l, UI_item_activate_command_id_Attr, &p), 2);
  EXPECT_EQ(static_cast<void* const*>(p)[1], command);
  EXPECT_NE(_uicmd_command_find_registration(command, l, "d", 4), nullptr);
}

TEST_F(ListTest, ItemsAnswerWhatWasSetOnThem) {
  // Policy 2 is a browse list: it selects its first item without being asked, which the end of
  // this test relies on.
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c"}) + ") (l.SelectionPolicy 2)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_class_do_operation(l, UI_item_modify_Op, "c", UI_label_Attr, u"Sea",
                                       UI_foreground_color_Attr, 19, 0),
            0);
  char16_t* label = nullptr;
  int colour = 0, index = 0, selected = -1;
  // An inquiry takes pairs of an attribute and the address for its value, up to a closing 0. The
  // start values differ from the expected ones, so a value that was not written shows up.
  ASSERT_EQ(_ui_krn_class_do_operation(l, UI_item_inquire_Op, "c", UI_label_Attr, &label,
                                       UI_foreground_color_Attr, &colour, UI_index_Attr, &index,
                                       UI_selected_Attr, &selected, 0),
            0);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::u16string(label), u"Sea");
  // The inquired label belongs to the caller and has to be freed with freemem.
  freemem(label);
  EXPECT_EQ(colour, 19);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(selected, 0);
  // Colouring one item gives the List a colour array for all three; the items without a colour of
  // their own read -1.
  EXPECT_EQ(ints(l, UI_item_foreground_colors_Attr), (std::vector<int>{-1, -1, 19}));
  // The only selected item of a browse list cannot be deselected.
  zvt::CaptureStd capture(2);
  EXPECT_EQ(_ui_krn_class_do_operation(l, UI_item_modify_Op, "a", UI_selected_Attr, 0, 0), -1);
  EXPECT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{0}));
  // Here -1 names no item and fails, unlike in an insert or a move, where it means no reference.
  EXPECT_EQ(_ui_krn_class_do_operation(l, UI_item_index_inquire_Op, -1, UI_index_Attr, &index, 0),
            -1);
}

TEST_F(ListTest, AnUnselectableFocusItemHandsTheFocusOn) {
  // The focus goes to the next item when there is one, from 1 to 2. The last item has none after
  // it, so the focus goes back from 2 to 1.
  const std::vector<std::pair<int, int>> cases = {{1, 2}, {2, 1}};
  for (const auto& [item, next] : cases) {
    const DBHandle l = list("(l.Names " + texts({"a", "b", "c"}) + ") (l.SelectionPolicy 4)");
    ASSERT_NE(l, DB_HANDLE_ERROR);
    const int picked[] = {item};
    std::string said;
    ASSERT_EQ(modify(l, {UI_selected_items_Attr, 1, word(picked)}, &said), 0) << said;
    ASSERT_EQ(_ui_krn_class_do_operation(l, UI_item_index_modify_Op, item, UI_sensitive_Attr, 0, 0),
              0);
    EXPECT_EQ(get(l, UI_focus_item_Attr), next) << item;
    // Starts at -1, so a 0 can only have been written by the inquiry.
    int sensitive = -1;
    ASSERT_EQ(_ui_krn_class_do_operation(l, UI_item_index_inquire_Op, item, UI_sensitive_Attr,
                                         &sensitive, 0),
              0);
    EXPECT_EQ(sensitive, 0);
  }
}

}  // namespace
}  // namespace list_tests
