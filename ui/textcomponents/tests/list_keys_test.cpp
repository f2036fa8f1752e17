// The List's keyboard through its insert_key operation: the focus over
// items and group headings, the selection that follows it under each
// policy, Shift ranges, Ctrl+A, Enter, and Select after the select delay.
#include "list_fixture.h"
#include "uikernel/classes.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiplatform/keys.h"

namespace list_tests {
namespace {

// Action numbers of the callbacks; they also index the names in record_selection.
constexpr int kSelect = 3, kActivate = 4;

// The key's number goes into the upper 16 bits and the modifiers into the lower ones: key(12) is
// 0xC0000. Typed characters are passed without this function, as their plain code.
int key(int id, ui_keycode_t modifiers = 0) {
  return static_cast<int>((static_cast<ui_keycode_t>(id) << 16) | modifiers);
}

// One list shared by the tests of this file. It outlives a single test, so bind_reports has to
// empty it before a test reads it.
std::vector<std::string>& reported() {
  static std::vector<std::string> s;
  return s;
}
// Adds one line per callback, made of the action's name and the items selected at that moment,
// such as "Select 1 2". Reading the List during the call shows what a program's own callback would
// find there.
void record_selection(void* data, void* action) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  // The three empty entries let the action number serve as the index directly: 3 is Select and 4
  // is Activate.
  static const char* const kNames[] = {"", "", "", "Select", "Activate"};
  std::string line = kNames[reinterpret_cast<intptr_t>(action)];
  for (int i : ListTest::ints(c, UI_selected_items_Attr)) line += " " + std::to_string(i);
  reported().push_back(line);
}
// Registers the same callback for each action, passing the List's handle and the action number as
// pointer-sized values. Call it before the keys whose reports matter, because it also clears the
// earlier reports.
void bind_reports(DBHandle c, std::initializer_list<int> actions) {
  reported().clear();
  for (int action : actions)
    _ui_krn_add_action_callback(c, action, record_selection,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(c)),
                                reinterpret_cast<void*>(static_cast<intptr_t>(action)));
}

// Sends one key and pumps before returning, so callers can check the result at once. A failed
// ASSERT here leaves only this helper; the calling test goes on.
void press(DBHandle l, int k) {
  ASSERT_EQ(_ui_krn_do_operation(l, UI_insert_key_Op, k), 0);
  pump();
}

// Sets the focus by item name without a key, to give a test a known starting point.
void focus(DBHandle l, const char* name) {
  std::string said;
  ASSERT_EQ(ListTest::modify(l, {UI_focus_Attr, word(name)}, &said), 0) << said;
}

// The groups start at a, c and e, so g holds a and b, h holds c and d, and k holds e. The states
// leave g and h open and k collapsed, which hides e.
const std::string kThreeGroups = "(l.Names " + texts({"a", "b", "c", "d", "e"}) +
                                 ") (l.GroupNames " + texts({"g", "h", "k"}) + ") (l.GroupItems " +
                                 texts({"a", "c", "e"}) + ") (l.GroupStates 1 1 0) ";

TEST_F(ListTest, UpAndDownWalkItemsAndHeadings) {
  const DBHandle l = list(kThreeGroups + "(l.SelectionPolicy 0)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  focus(l, "b");
  // This bit marks a heading in the focus item, and the lower bits give the group's index: g | 1
  // is the heading of h, the second group.
  const int g = 0x10000000;
  // Down from a group's last item reaches the next heading, then its
  // items; a collapsed group shows only its heading.
  const std::vector<std::pair<int, int>> steps = {
      {kDown, g | 1}, {kDown, 2}, {kDown, 3},   {kDown, g | 2}, {kDown, g | 2},
      {kUp, 3},       {kUp, 2},   {kUp, g | 1}, {kUp, 1},
  };
  // Each step starts where the last one ended. The second Down on heading k finds nothing below it
  // and stays; going up, the walk passes the same rows in reverse, back to b.
  for (const auto& [k, want] : steps) {
    press(l, key(k));
    EXPECT_EQ(get(l, UI_focus_item_Attr), want);
  }
}

TEST_F(ListTest, UnselectableItemsArePassedOver) {
  // Only a and d can be selected, so Down goes from index 0 straight to 3.
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c", "d"}) + ") (l.SelectableNames " +
                          texts({"a", "d"}) + ") (l.SelectionPolicy 4)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  focus(l, "a");
  press(l, key(kDown));
  EXPECT_EQ(get(l, UI_focus_item_Attr), 3);
  // No selectable item follows d, so the focus stays.
  press(l, key(kDown));
  EXPECT_EQ(get(l, UI_focus_item_Attr), 3);
}

TEST_F(ListTest, ABrowseListSelectsOnDownAfterTheDelay) {
  const int twice = _ui_get_double_click_time();
  ASSERT_GT(twice, 0);
  // Pairs of the SelectDelay to set and the milliseconds until the callback. A delay of -1 stands
  // for the double-click time.
  for (const auto& [delay, wait] : std::vector<std::pair<int, int>>{{100, 100}, {-1, twice}}) {
    SCOPED_TRACE(delay);
    const DBHandle l =
        list("(l.Names " + texts({"a", "b", "c"}) + ") (l.SelectionPolicy 2) (l.SelectDelay " +
             std::to_string(delay) + ")");
    ASSERT_NE(l, DB_HANDLE_ERROR);
    bind_reports(l, {kSelect});
    // A browse list starts with its first item selected, without a key and without a report.
    EXPECT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{0}));
    focus(l, "a");
    press(l, key(kDown));
    // The selection itself changes at once; only the Select callback waits for the delay.
    EXPECT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{1}));
    EXPECT_EQ(strings(l, UI_selected_names_Attr), (std::vector<std::string>{"b"}));
    // One millisecond short of the delay nothing may be reported; the next one brings the single
    // report.
    wait_ms(wait - 1);
    EXPECT_TRUE(reported().empty());
    wait_ms(1);
    EXPECT_EQ(reported(), (std::vector<std::string>{"Select 1"}));
  }
}

TEST_F(ListTest, CtrlMovesOnlyTheFocusAndShiftExtendsFromTheAnchor) {
  const DBHandle l =
      list("(l.Names " + texts({"a", "b", "c", "d", "e"}) + ") (l.SelectionPolicy 4)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  bind_reports(l, {kSelect});
  focus(l, "b");
  // A plain Down moves the focus to c, selects it and makes it the anchor, index 2, for the Shift
  // moves below.
  press(l, key(kDown));
  EXPECT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{2}));
  press(l, key(kDown, UI_KEY_CTRL));
  EXPECT_EQ(get(l, UI_focus_item_Attr), 3);
  EXPECT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{2}));
  // Ctrl had moved the focus to 3 without moving the anchor, so Shift+Down reaches 4 and selects
  // from 2 to 4, not from 3.
  press(l, key(kDown, UI_KEY_SHIFT));
  EXPECT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{2, 3, 4}));
  // Another Shift move replaces the range, from the same anchor.
  press(l, key(kUp, UI_KEY_SHIFT));
  // Three moves up take the focus from 4 to 1. The range then runs from the anchor 2 back to 1 and
  // is still listed in ascending order.
  press(l, key(kUp, UI_KEY_SHIFT));
  press(l, key(kUp, UI_KEY_SHIFT));
  EXPECT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{1, 2}));
  EXPECT_EQ(strings(l, UI_selected_names_Attr), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(reported().back(), "Select 1 2");
}

TEST_F(ListTest, ShiftRangesKeepTheNamesInStepWithTheItems) {
  // Stands in item order, so that an expected index can be turned into the expected name.
  const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f"};
  const DBHandle l =
      list("(l.Names " + texts({"a", "b", "c", "d", "e", "f"}) + ") (l.SelectionPolicy 4)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  focus(l, "c");
  constexpr int kHome = 12, kEnd = 14, kSpace = 32;
  // Ranges grow and shrink at either end and around items selected
  // before them; the names follow the items each time.
  const std::vector<std::pair<int, std::vector<int>>> steps = {
      {key(kHome), {0}},
      {key(kEnd, UI_KEY_SHIFT), {0, 1, 2, 3, 4, 5}},
      {key(kUp, UI_KEY_SHIFT), {0, 1, 2, 3, 4}},
      {key(kDown, UI_KEY_SHIFT), {0, 1, 2, 3, 4, 5}},
      {key(kHome), {0}},
      {key(kEnd, UI_KEY_CTRL), {0}},
      {key(kSpace, UI_KEY_CTRL), {0, 5}},
      {key(kUp, UI_KEY_CTRL), {0, 5}},
      {key(kUp, UI_KEY_CTRL), {0, 5}},
      {key(kUp, UI_KEY_CTRL), {0, 5}},
      {key(kSpace, UI_KEY_CTRL), {0, 2, 5}},
      {key(kDown, UI_KEY_SHIFT), {0, 2, 3, 5}},
      {key(kUp, UI_KEY_SHIFT), {0, 2, 5}},
      {key(kUp, UI_KEY_SHIFT), {0, 1, 2, 5}},
      {key(kHome, UI_KEY_SHIFT), {0, 1, 2, 5}},
      {key(kEnd, UI_KEY_SHIFT), {0, 2, 3, 4, 5}},
  };
  // The steps build on each other and cannot be reordered. Ctrl+Space at 5 and later at 2 adds an
  // item and moves the anchor there. From anchor 2, Shift+Home covers 0 to 2 and keeps 5, giving
  // 0, 1, 2, 5. Shift+End then covers 2 to 5 and keeps 0 but drops 1, giving 0, 2, 3, 4, 5.
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    press(l, steps[i].first);
    EXPECT_EQ(ints(l, UI_selected_items_Attr), steps[i].second);
    std::vector<std::string> want;
    for (int item : steps[i].second) want.push_back(names[static_cast<size_t>(item)]);
    EXPECT_EQ(strings(l, UI_selected_names_Attr), want);
  }
}

TEST_F(ListTest, NamesOfAKeyedSelectionFollowNewNamesAndInserts) {
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c", "d"}) + ") (l.SelectionPolicy 4)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  constexpr int kHome = 12;
  press(l, key(kHome));
  // Home selected a, and Shift+Down extends the selection to a and b.
  press(l, key(kDown, UI_KEY_SHIFT));
  // New names drop the selection made by keys under the old ones.
  const char* const renamed[] = {"z", "a", "b", "c", "d"};
  std::string said;
  // a and b are among the new names too, yet the selection is dropped, not carried over to their
  // new indexes.
  ASSERT_EQ(modify(l, {UI_names_Attr, 5, word(renamed)}, &said), 0) << said;
  EXPECT_EQ(strings(l, UI_selected_names_Attr), std::vector<std::string>{});
  EXPECT_EQ(ints(l, UI_selected_items_Attr), std::vector<int>{});
  // Shift+End, then an item put after the first: the names stay those
  // chosen, the items move past the new one.
  press(l, key(kHome));
  press(l, key(kEnd, UI_KEY_SHIFT));
  const char* const added[] = {"y"};
  // The order becomes z, y, a, b, c, d. z stays at 0, the other four move up by one, and y at
  // index 1 is not selected although it stands between selected items.
  ASSERT_EQ(_ui_krn_do_operation(l, UI_insert_items_by_index_Op, 0, 1, added, 0), 0);
  EXPECT_EQ(strings(l, UI_selected_names_Attr),
            (std::vector<std::string>{"z", "a", "b", "c", "d"}));
  EXPECT_EQ(ints(l, UI_selected_items_Attr), (std::vector<int>{0, 2, 3, 4, 5}));
}

TEST_F(ListTest, CtrlASelectsAllOnlyWhereSeveralMayBeSelected) {
  // Policy 1 must ignore Ctrl+A. Policy 4 selects a and c, indexes 0 and 2, and leaves out b,
  // which is not selectable.
  for (const auto& [policy, want] :
       std::vector<std::pair<int, std::vector<int>>>{{1, {}}, {4, {0, 2}}}) {
    const DBHandle l =
        list("(l.Names " + texts({"a", "b", "c"}) + ") (l.SelectableNames " + texts({"a", "c"}) +
             ") (l.SelectionPolicy " + std::to_string(policy) + ")");
    ASSERT_NE(l, DB_HANDLE_ERROR);
    bind_reports(l, {kSelect});
    press(l, key(kLetterA, UI_KEY_CTRL));
    EXPECT_EQ(ints(l, UI_selected_items_Attr), want) << policy;
    // Selecting several items at once gives one report, not one per item, and no report when
    // nothing was selected.
    EXPECT_EQ(reported().size(), want.empty() ? 0u : 1u) << policy;
  }
}

TEST_F(ListTest, EnterActivatesOrPressesTheDefaultButton) {
  std::string said;
  // The button is the dialog's default, so Enter has somewhere to go when the List does not take
  // it.
  const DBHandle d = dialog(
      "(List l) (PushButton ok)", "(Rows 1 1) (Cols 1) l ok",
      "(.DefaultButton \"ok\") (l.Names " + texts({"a", "b"}) + ") (l.SelectionPolicy 1)", &said);
  ASSERT_NE(d, DB_HANDLE_ERROR) << said;
  const DBHandle l = find(d, "l"), ok = find(d, "ok");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  ASSERT_NE(ok, DB_HANDLE_ERROR);
  bind_reports(l, {kSelect, kActivate});
  int pressed = 0;
  _ui_krn_add_action_callback(
      ok, kActivate, [](void* data, void*) { ++*static_cast<int*>(data); }, &pressed, nullptr);
  focus(l, "b");
  press(l, key(kEnter));
  // Select comes first, so the item is already selected when Activate is reported.
  EXPECT_EQ(reported(), (std::vector<std::string>{"Select 1", "Activate 1"}));
  EXPECT_EQ(pressed, 0);
  // With ActivateOnReturn off, the same key in the same List goes to the default button.
  ASSERT_EQ(modify(l, {UI_activate_on_return_Attr, 0}, &said), 0) << said;
  {
    // The dialog moves its focus to the button it presses.
    zvt::CaptureStd quiet(2);
    press(l, key(kEnter));
  }
  EXPECT_EQ(pressed, 1);
  // Still the two reports of the first Enter: the second one reached the button and not the List's
  // own actions.
  EXPECT_EQ(reported().size(), 2u);
}

TEST_F(ListTest, TypedLettersFindLabels) {
  // Three labels count as starting with b: the search passes over letter case, leading blanks and
  // the <x> tag.
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c", "d", "e"}) + ") (l.Labels " +
                          texts({"apple", "Banana", "  berry", "<x>Bean", "cherry"}) +
                          ") (l.KeyboardAutoScroll True) (l.SelectionPolicy 0)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  // One millisecond more than the caret blink time, after which a letter starts a new search. The
  // 10 ms used between other letters joins them to the search under way.
  const int pause = _ui_get_caret_blink_time() + 1;
  struct Step {
    int wait;
    char16_t ch;
    int focus;
  } const steps[] = {
      // One letter again and again: the next item starting with it.
      {pause, u'b', 1},
      {10, u'b', 2},
      {10, u'B', 3},
      {10, u'b', 1},
      // Two letters: the first label from the focus on that starts so.
      {pause, u'c', 4},
      {pause, u'b', 1},
      {10, u'e', 2},
      {10, u'a', 3},
      // Nothing matches: the focus stays.
      {10, u'z', 3},
  };
  focus(l, "a");
  // The last letters add up: b finds Banana at 1, be finds berry at 2, bea finds Bean at 3, and
  // beaz finds nothing. Repeating one letter instead goes 1, 2, 3 and round to 1 again.
  for (const Step& t : steps) {
    wait_ms(t.wait);
    // The character code is sent as it is; key() would shift it into the upper half, where special
    // keys go.
    press(l, t.ch);
    EXPECT_EQ(get(l, UI_focus_item_Attr), t.focus) << static_cast<char>(t.ch);
  }
}

TEST_F(ListTest, TheFocusItemIsScrolledIntoView) {
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c", "d", "e", "f", "g", "h"}) +
                          ") (l.VisibleRows 3) (l.SelectionPolicy 0)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  ASSERT_EQ(get(l, UI_visible_lines_Attr), 3);
  focus(l, "a");
  // With eight items and three rows the top row is at most 8 - 3 = 5. After End the focus is on 7,
  // and two moves up stay within rows 5 to 7; the third reaches 4 and scrolls. From the top, Down
  // scrolls first at item 3, which needs row 1 on top.
  const std::vector<std::pair<int, int>> steps = {{key(kEnd), 5},  {key(kUp), 5},   {key(kUp), 5},
                                                  {key(kUp), 4},   {key(kHome), 0}, {key(kDown), 0},
                                                  {key(kDown), 0}, {key(kDown), 1}};
  for (const auto& [k, top] : steps) {
    press(l, k);
    EXPECT_EQ(get(l, kVScrollPos), top) << get(l, UI_focus_item_Attr);
  }
}

TEST_F(ListTest, EndGoesToTheLastHeadingOfACollapsedGroup) {
  const DBHandle l = list(kThreeGroups + "(l.SelectionPolicy 0)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  focus(l, "a");
  // e is hidden in the collapsed group k, so the last row End can reach is that group's heading,
  // index 2.
  press(l, key(kEnd));
  EXPECT_EQ(get(l, UI_focus_item_Attr), 0x10000000 | 2);
}

TEST_F(ListTest, EnteredByAnArrowTheFocusLandsOnTheFirstOrLastItem) {
  const DBHandle l = list("(l.Names " + texts({"a", "b", "c"}) + ") (l.SelectionPolicy 2)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  // Calls the class's accelerator method directly, as opposed to the insert_key operation used by
  // press().
  const auto accelerator = _ui_krn_get_methods(l)->accelerator;
  ASSERT_NE(accelerator, nullptr);
  struct Case {
    int key, focus;
  };
  // The last Down comes while the focus is on 2 and must land on 0 again: entering the List starts
  // from its edge, not from the item focused before. The browse selection goes along.
  for (const Case& k : {Case{key(kDown), 0}, Case{key(kUp), 2}, Case{key(kDown), 0}}) {
    ASSERT_EQ(accelerator(l, k.key), 0);
    pump();
    EXPECT_EQ(get(l, UI_focus_item_Attr), k.focus) << k.key;
    EXPECT_EQ(ints(l, UI_selected_items_Attr), std::vector<int>{k.focus});
  }
  std::string said;
  ASSERT_EQ(modify(l, {UI_sensitive_Attr, 0}, &said), 0) << said;
  EXPECT_EQ(accelerator(l, key(kDown)), -1) << "an insensitive List takes no focus";
}

}  // namespace
}  // namespace list_tests
