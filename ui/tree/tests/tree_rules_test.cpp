// The Tree class's selection rules run by the graph's input processing on
// Trees from resource texts: clicks under the policies, check boxes,
// expanders, keys, array selections, cells and the replay of a selection.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tree_ops_internal.h"
#include "tree_ops_test.h"
#include "tree_window_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/relations.h"
#include "uiplatform/dragdrop.h"
#include "uiresources/trail.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_data.h"

namespace {

using Mode = zvt::UiMode;

// Every shown node gets a row of this height, so a row's middle lies 10 pixels below its top and
// the view that place() sets is 60 pixels high.
constexpr int kRulesRow = 20;

// Action ids in the order their callbacks ran. It sits outside the fixture because record is a
// plain callback that gets no fixture pointer. build and select_names empty it, and tests empty it
// again where their own setup may have fired something.
std::vector<int> g_rules_fired;

// Adds to the base fixture a known tree of five nodes, hand-set geometry and a log of fired
// actions. A test calls build first, since g_, the node rows and the callbacks are all set there.
// After that it drives the graph by clicks and keys and compares selected(), g_->active and
// g_rules_fired.
class TreeRules : public tree_ops_tests::TreeOps {
 public:
  /// A Tree of r with children a, b, c (and d under c) under a policy.
  void build(int policy, const std::string& resources = "") {
    // The helper returns void because the ASSERT_ macros leave a function with a plain return.
    t_ = tree(resources);
    ASSERT_NE(t_, DB_HANDLE_ERROR);
    ASSERT_EQ(insert(nullptr, "r", nullptr), 0) << said_;
    ASSERT_EQ(op(UI_item_modify_Op, "r", UI_expanded_Attr, 1, 0), 0) << said_;
    // With r and c both expanded all five nodes are shown, in the display order r, a, b, c, d. The
    // ranges, pages and row positions in the tests rest on that order.
    for (const char* n : {"a", "b", "c"}) ASSERT_EQ(insert(nullptr, n, "r", 0), 0) << said_;
    ASSERT_EQ(insert(nullptr, "d", "c", 0), 0) << said_;
    ASSERT_EQ(op(UI_item_modify_Op, "c", UI_expanded_Attr, 1, 0), 0) << said_;
    // The tests use 0 for no selection, 1 single, 2 browse, 3 multiple, 4 extended and 5 for
    // sparse ranges.
    ASSERT_EQ(_ui_krn_class_modify(t_, UI_selection_policy_Attr, policy, 0), 0);
    g_ = data(t_)->graph;
    // A test may call build more than once, so the log starts empty for each new Tree.
    g_rules_fired.clear();
    // The action id itself travels as the callback's data, which lets one function serve all nine
    // actions. An action outside this list leaves no trace in the log unless a test registers it,
    // as is done for Trigger and the default button.
    for (int action : {UI_Select_Action, UI_Activate_Action, UI_Update_Action, UI_Expand_Action, UI_Collapse_Action,
                       UI_Key_Action, UI_CellSelect_Action, UI_CellActivate_Action, UI_RButtonArm_Action})
      _ui_krn_add_action_callback(t_, action, record, reinterpret_cast<void*>(static_cast<intptr_t>(action)),
                                  nullptr);
    // Comes last because place() walks the shown nodes, which depend on the inserts and expansions
    // above.
    place();
  }
  // The first argument is the id packed into a pointer at registration; it is unpacked through
  // intptr_t and never dereferenced.
  static void record(void* action, void*) { g_rules_fired.push_back(static_cast<int>(reinterpret_cast<intptr_t>(action))); }
  /// Rows of 20 pixels for the shown nodes in display order, as a layout
  /// places them.
  void place() {
    // Gives r, a, b, c and d the y values 0, 20, 40, 60 and 80. A node under a closed parent is
    // not visited and keeps its old place, so call this again once the set of shown nodes has
    // changed.
    int y = 0;
    for (uiGraphNode* n = data(t_)->root; n != nullptr; n = _ui_graph_next_visible_node(n)) {
      n->x = n->new_x = 10;
      n->y = n->new_y = y;
      n->width = 100;
      n->height = kRulesRow;
      y += kRulesRow;
    }
    // Three of the five rows fit the view, which is what the page tests count on: a page key moves
    // two rows.
    g_->window_height = 3 * kRulesRow;
  }
  // The middle of the row, so the point is clear of the neighbours' edges: b at y 40 gives 50.
  int row_y(const char* name) { return node(name)->y + kRulesRow / 2; }
  /// A click through the graph's selection gesture (86 left, 87 right).
  int click(const char* name, int gesture = 86, int modifiers = 0) {
    // The modifiers go in twice, as an attribute of the Tree and as an argument of the gesture. A
    // rule such as click_empty receives only the graph, so the attribute is what tells it about
    // Shift.
    graph_put(UI_last_modifier_Attr, modifiers);
    int out = 0;
    zvt::CaptureStd capture(2);
    const int result =
        _ui_graph_process_select_action(g_, node(name), nullptr, 50, row_y(name), modifiers, gesture, &out);
    // Taken before the pump, so said_ holds what the gesture itself wrote to stderr.
    said_ = capture.text();
    // Lets queued callbacks run, so that the log is complete when the test compares it.
    zvt::pump();
    return result;
  }
  // The attribute call takes its value as a pointer, so the integer is carried in the pointer
  // itself and is not passed by address.
  void graph_put(int id, int value) {
    _ui_attr_modify_int(t_, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
  }
  /// A key through the Tree's insert_key (key id, modifiers, character).
  int key(int id, int modifiers = 0, int character = 0) {
    // Packs the modifiers from bit 24 up, the key id from bit 16 and the character in the low 16
    // bits. key(7, 1) gives 0x01070000, and key(32, 0, ' ') gives 0x00200020. In these tests
    // modifier 1 is Shift, 2 is Ctrl and 4 is Alt, and a result of 0 marks a key the Tree does not
    // take.
    const int result = op(UI_insert_key_Op, (modifiers << 24) | (id << 16) | character);
    zvt::pump();
    return result;
  }
  // Replaces the selection by the named nodes. The 1 after the count says the array holds node
  // names (2 means type names, 3 the whole tree), and the last 1 selects where 0 would deselect.
  // The log is emptied so that only what the test does next is counted.
  void select_names(std::vector<const char*> names) {
    ASSERT_EQ(op(UI_tree_set_selected_Op, names.data(), static_cast<int>(names.size()), 1, 1), 0) << said_;
    g_rules_fired.clear();
  }

  // Borrowed from the data of the current t_ and set again by each build. A copy taken before a
  // second build belongs to the earlier Tree.
  uiGraphTop* g_ = nullptr;
};

TEST_P(TreeRules, ClicksFollowTheSelectionPolicy) {
  // Each row gives the policy, the selection before, the click, and the selection and actions
  // expected after it. The vectors are compared whole, so the order of names and ids counts as
  // well.
  struct Case {
    const char* label;
    int policy;
    std::vector<const char*> before;
    const char* clicked;
    // regardless is the value for UI_select_cb_regardless_Attr. It matters where a click changes
    // nothing: under browse, clicking the only selected node fires Select with 1 and stays silent
    // with 0.
    int gesture, regardless;
    std::vector<std::string> after;
    std::vector<int> fired;
  } cases[] = {
      {"single: the selected node goes", 1, {"a"}, "a", 86, 0, {}, {UI_Select_Action}},
      {"single: a right click keeps it", 1, {"a"}, "a", 87, 0, {"a"}, {UI_Select_Action}},
      {"single: another node replaces it", 1, {"a"}, "b", 86, 0, {"b"}, {UI_Select_Action}},
      {"browse: the only selected node, nothing", 2, {"a"}, "a", 86, 0, {"a"}, {}},
      {"browse: regardless fires all the same", 2, {"a"}, "a", 86, 1, {"a"}, {UI_Select_Action}},
      {"browse: another node replaces it", 2, {"a"}, "b", 86, 0, {"b"}, {UI_Select_Action}},
      {"multiple: adds", 3, {"a"}, "b", 86, 0, {"a", "b"}, {UI_Select_Action}},
      {"multiple: takes away", 3, {"a", "b"}, "a", 86, 0, {"b"}, {UI_Select_Action}},
      {"extended: replaces", 4, {"a"}, "b", 86, 0, {"b"}, {UI_Select_Action}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    // A fresh Tree for each case, closed at the end of the loop body, so no selection or anchor
    // carries over.
    build(k.policy);
    select_names(k.before);
    graph_put(UI_select_cb_regardless_Attr, k.regardless);
    click(k.clicked, k.gesture);
    EXPECT_EQ(selected(), k.after);
    EXPECT_EQ(g_rules_fired, k.fired);
    close_dialogs();
  }
}

TEST_P(TreeRules, AShownPopupMenuDeliversThePendingSelectFirst) {
  build(1);
  graph_put(UI_select_delay_Attr, 500);
  // The pump inside click runs, but the delay of 500 holds the Select back, so it is still pending
  // when the popup notice comes.
  click("b");
  _ui_krn_class_do_operation(t_, UI_popup_notify_Op);
  zvt::pump();
  // The order is the point: the held Select is delivered before RButtonArm, so a handler that
  // prepares the menu finds the selection already reported.
  EXPECT_EQ(g_rules_fired, (std::vector<int>{UI_Select_Action, UI_RButtonArm_Action}));
}

TEST_P(TreeRules, WithoutSelectionAClickSaysSoAndSelectsNothing) {
  build(0);
  click("a");
  // The refusal is a message on stderr, which click has stored in said_.
  EXPECT_NE(said_.find("Selection disabled"), std::string::npos) << said_;
  EXPECT_TRUE(selected().empty());
}

TEST_P(TreeRules, ExtendedShiftClicksSelectRangesFromTheAnchor) {
  build(4);
  // The plain click sets the anchor for the Shift clicks below.
  click("a");
  click("d", 86, UI_GINPUT_SHIFT);
  // The range follows display order, not the parent: it runs from a through c into c's child d.
  EXPECT_EQ(selected(), (std::vector<std::string>{"a", "b", "c", "d"}));
  click("b", 86, UI_GINPUT_SHIFT);
  // A Shift click does not move the anchor. The range is measured from a again, so clicking b
  // drops c and d.
  EXPECT_EQ(selected(), (std::vector<std::string>{"a", "b"}));
  // Ctrl toggles one node without touching the rest.
  click("d", 86, UI_GINPUT_CTRL);
  EXPECT_EQ(selected(), (std::vector<std::string>{"a", "b", "d"}));
}

TEST_P(TreeRules, ShiftArrowsExtendTheRangeFromTheAnchor) {
  build(4);
  // a becomes both the anchor and the active node; Shift with an arrow then moves only the active
  // end.
  click("a");
  key(7, 1);
  key(7, 1);
  EXPECT_EQ(selected(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(g_->active, node("c"));
  // Up moves the active end from c back to b, so the range shrinks and does not grow on the other
  // side.
  key(6, 1);
  EXPECT_EQ(selected(), (std::vector<std::string>{"a", "b"}));
  // A plain arrow moves the selection with the active node.
  key(7);
  // The active node was b, so plain Down lands on c and the old range is dropped.
  EXPECT_EQ(selected(), std::vector<std::string>{"c"});
}

TEST_P(TreeRules, SparseRangesStayAmongSiblings) {
  build(5);
  click("a");
  click("d", 86, UI_GINPUT_SHIFT);  // d is no sibling of a
  // The refused range leaves both the selection and the anchor alone, so the next Shift click
  // still starts from a.
  EXPECT_EQ(selected(), std::vector<std::string>{"a"});
  click("c", 86, UI_GINPUT_SHIFT);
  // The names are expected from the clicked node back to the anchor, unlike the extended ranges,
  // which read from a downwards.
  EXPECT_EQ(selected(), (std::vector<std::string>{"c", "b", "a"}));
}

TEST_P(TreeRules, AMixedCheckBoxBecomesCheckedAndFiresUpdate) {
  build(1);
  ASSERT_EQ(op(UI_item_modify_Op, "b", UI_check_visible_Attr, 1, UI_check_sensitive_Attr, 1, UI_mixed_value_Attr,
               1, 0),
            0)
      << said_;
  // Check boxes are switched on directly in the graph, with a width of 16, so that a point 2
  // pixels in from the node's left edge falls on the box.
  g_->check_mode = 1;
  g_->check_width = 16;
  int out = 0;
  // No node is passed: the graph has to find the node and its check box from the point alone.
  _ui_graph_process_select_action(g_, nullptr, nullptr, node("b")->x + 2, row_y("b"), 0, 86, &out);
  zvt::pump();
  EXPECT_EQ(out, 2048);
  // Mixed goes to checked, not to unchecked, and the mixed flag is cleared with it. The click on
  // the box is no selection, so Update is the only action and nothing becomes selected.
  EXPECT_NE(node("b")->flags & UI_GNODE_CHECKED, 0);
  EXPECT_EQ(node("b")->flags & UI_GNODE_MIXED, 0);
  EXPECT_EQ(g_rules_fired, std::vector<int>{UI_Update_Action});
  EXPECT_TRUE(selected().empty());
}

TEST_P(TreeRules, KeysMoveExpandAndLeaveOtherKeysToTheEventCore) {
  build(2);
  // Sets the active node without a click. The log checked after the next two keys holds only
  // Collapse and Expand, so this call adds no action of its own.
  _ui_graph_set_active_node(g_, node("c"), 0, 0);
  // With AutoOpen Left collapses an open node and Right opens it again.
  graph_put(UI_auto_open_Attr, 1);
  key(4);
  EXPECT_EQ(node("c")->flags & UI_GNODE_EXPANDED, 0);
  key(5);
  EXPECT_NE(node("c")->flags & UI_GNODE_EXPANDED, 0);
  EXPECT_EQ(g_rules_fired, (std::vector<int>{UI_Collapse_Action, UI_Expand_Action}));
  // c was closed and opened again, so the rows are laid out anew for the nodes now shown.
  place();
  // Right on an open node goes to its first child; Down on the last node stays.
  key(5);
  EXPECT_EQ(g_->active, node("d"));
  key(7);
  EXPECT_EQ(g_->active, node("d"));
  // "+" on a node without children or expander is a plain key, left to
  // the event core (type-ahead) and the toolkit: nothing opens or fires.
  g_rules_fired.clear();
  // Key id 0 sends a bare character, so only the low bits of the packed value are set.
  key(0, 0, '+');
  EXPECT_EQ(node("d")->flags & UI_GNODE_EXPANDED, 0);
  EXPECT_EQ(g_->active, node("d"));
  EXPECT_TRUE(g_rules_fired.empty());
  // Left on a closed node climbs to its parent; without AutoOpen a Left on
  // the open parent fires Collapse and leaves it open.
  key(4);
  EXPECT_EQ(g_->active, node("c"));
  graph_put(UI_auto_open_Attr, 0);
  // Drops whatever the climb to c fired, so the log shows the next Left alone.
  g_rules_fired.clear();
  key(4);
  EXPECT_NE(node("c")->flags & UI_GNODE_EXPANDED, 0);
  EXPECT_EQ(g_rules_fired, std::vector<int>{UI_Collapse_Action});
  // Key 12 goes to the first shown node and key 14 to the last. The last is d because c was left
  // open by the Left above.
  key(12);
  EXPECT_EQ(g_->active, node("r"));
  key(14);
  EXPECT_EQ(g_->active, node("d"));
}

TEST_P(TreeRules, WithoutAutoOpenAnExpanderFiresExpandAndLeavesTheNodeClosed) {
  build(1);
  // build leaves c open; it has to be closed for Right to ask for an opening.
  ASSERT_EQ(op(UI_item_modify_Op, "c", UI_expanded_Attr, 0, 0), 0) << said_;
  _ui_graph_set_active_node(g_, node("c"), 0, 0);
  graph_put(UI_auto_open_Attr, 0);
  g_rules_fired.clear();
  key(5);
  EXPECT_EQ(g_rules_fired, std::vector<int>{UI_Expand_Action});
  EXPECT_EQ(node("c")->flags & UI_GNODE_EXPANDED, 0);
  // The Tree does not open the node itself but names it in this attribute, from which an Expand
  // callback can learn which node was meant.
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(t_, UI_tree_exp_col_node_Attr)), "c");
  EXPECT_EQ(g_->active, node("c"));
}

TEST_P(TreeRules, EnterActivatesOrIsLeftToTheDialog) {
  build(1);
  _ui_graph_set_active_node(g_, node("a"), 0, 0);
  key(13);
  EXPECT_EQ(g_rules_fired, std::vector<int>{UI_Activate_Action});
  // Enter also selects the active node, yet the log holds Activate alone, with no separate Select.
  EXPECT_EQ(selected(), std::vector<std::string>{"a"});
  g_rules_fired.clear();
  // Alt+Enter is not the Tree's; without ActivateOnReturn the dialog's
  // default button is pressed and the Tree fires nothing.
  const DBHandle dialog = _ui_krn_get_device(t_);
  // The default button belongs to the dialog, so its callback is registered there and not on the
  // Tree. It writes to the same log, which shows which of the two took the key.
  _ui_krn_add_action_callback(dialog, UI_DefaultButton_Action, record,
                              reinterpret_cast<void*>(static_cast<intptr_t>(UI_DefaultButton_Action)), nullptr);
  // The callback is already in place, so the empty log shows that Alt+Enter reaches neither the
  // Tree's activation nor the default button.
  EXPECT_EQ(key(13, 4), 0);
  EXPECT_TRUE(g_rules_fired.empty());
  graph_put(UI_activate_on_return_Attr, 0);
  key(13);
  EXPECT_EQ(g_rules_fired, std::vector<int>{UI_DefaultButton_Action});
}

TEST_P(TreeRules, ActivationFollowsThePolicy) {
  // b is activated with Ctrl held while a is selected. Browse leaves a as the selection, multiple
  // adds b, and policy 0 selects and fires nothing.
  struct Case {
    int policy;
    std::vector<std::string> after;
    std::vector<int> fired;
  } cases[] = {
      {2, {"a"}, {UI_Activate_Action}},  // browse keeps the selection
      {3, {"a", "b"}, {UI_Activate_Action}},
      {0, {}, {}},
  };
  for (const Case& k : cases) {
    build(k.policy);
    // Policy 0 allows no selection, so that case starts with none.
    if (k.policy != 0) select_names({"a"});
    {
      zvt::CaptureStd capture(2);
      _ui_graph_process_activate_action(g_, node("b"), nullptr, 50, row_y("b"), UI_GINPUT_CTRL);
      said_ = capture.text();
    }
    zvt::pump();
    // Checks both directions: the message must appear under policy 0 and must be absent under the
    // others.
    EXPECT_EQ(said_.find("Selection disabled") != std::string::npos, k.policy == 0) << said_;
    EXPECT_EQ(selected(), k.after) << k.policy;
    EXPECT_EQ(g_rules_fired, k.fired) << k.policy;
    close_dialogs();
  }
}

TEST_P(TreeRules, TheWholeTreeAndItsRectanglesAnswerFromTheGraph) {
  build(3);
  // Kind 3 addresses the whole tree, so there is no name array and the count is 0. The five nodes
  // are r, a, b, c and d.
  EXPECT_EQ(op(UI_tree_set_selected_Op, nullptr, 0, 3, 1), 0) << said_;
  EXPECT_EQ(selected().size(), 5u);
  EXPECT_EQ(op(UI_tree_set_selected_Op, nullptr, 0, 3, 0), 0) << said_;
  EXPECT_TRUE(selected().empty());
  // Starts at -1 so that a field the inquiry leaves unwritten cannot pass for an answer.
  int rect[4] = {-1, -1, -1, -1};
  ASSERT_EQ(op(UI_item_inquire_Op, "b", UI_rectangle_Attr, rect, 0), 0) << said_;
  const int left = _ui_attr_retrieve_int(t_, UI_left_decor_dim_Attr);
  const int top = _ui_attr_retrieve_int(t_, UI_list_item_height_Attr);
  // The answer is in the Tree's coordinates, while node positions are the graph's. The left
  // decoration and one item height at the top are added and the scroll offset is taken off: with
  // no scroll, b's y of 40 becomes top + 40.
  EXPECT_EQ(rect[0], left + node("b")->x - g_->scroll_x);
  EXPECT_EQ(rect[1], top + node("b")->y - g_->scroll_y);
  EXPECT_EQ(rect[3], node("b")->height);
  ASSERT_EQ(op(UI_row_inquire_Op, "b", UI_rectangle_Attr, rect, 0), 0) << said_;
  // A row starts at the pane's left edge, so the node's own x of 10 plays no part here.
  EXPECT_EQ(rect[0], left - g_->scroll_x);
}

TEST_P(TreeRules, ArraySelectionsStopAtAMissingName) {
  build(1);
  const char* two[] = {"a", "b"};
  // Under single each name replaces the one before it, so the last in the array stays selected.
  EXPECT_EQ(op(UI_tree_set_selected_Op, two, 2, 1, 1), 0) << said_;
  EXPECT_EQ(selected(), std::vector<std::string>{"b"});
  build(3);
  const char* missing[] = {"a", "zz", "b"};
  // Names are handled in array order: a is selected, zz fails and ends the call with -1, and b is
  // never reached. What was selected up to then stays.
  EXPECT_EQ(op(UI_tree_set_selected_Op, missing, 3, 1, 1), -1);
  EXPECT_NE(said_.find("tree_set_array_selected: Node <zz> not found"), std::string::npos) << said_;
  EXPECT_EQ(selected(), std::vector<std::string>{"a"});
  // While a trail plays, the player's user hears of the name too.
  _ui_trail_set_reading_query([] { return 1; });
  EXPECT_EQ(op(UI_tree_set_selected_Op, missing, 3, 1, 1), -1);
  // The query is set for the whole process and not for this Tree, so it is removed before later
  // tests can see it.
  _ui_trail_set_reading_query(nullptr);
  EXPECT_NE(said_.find("Node <zz> not in Tree <"), std::string::npos) << said_;
  EXPECT_EQ(op(UI_tree_set_selected_Op, missing, 3, 9, 1), -1);
  EXPECT_NE(said_.find("Illegal flag identifying nodes for selection"), std::string::npos) << said_;
  const char* type[] = {"Default"};
  // Kind 2 reads the array as type names. All five nodes have the type Default, so one entry
  // selects them all.
  EXPECT_EQ(op(UI_tree_set_selected_Op, type, 1, 2, 1), 0) << said_;
  EXPECT_EQ(selected().size(), 5u) << "the shown nodes of the type";
}

TEST_P(TreeRules, ReplayedSelectionsClickTheRecordedNames) {
  // No pause between the replayed clicks.
  const DBHandle desktop = _ui_krn_get_desktop();
  // The delay belongs to the desktop, which outlives the Tree of this test. It is kept here and
  // put back at the end; nullptr below is the integer 0 in the pointer-typed argument.
  const int delay = _ui_attr_retrieve_int(desktop, UI_delay_Attr);
  _ui_attr_modify_int(desktop, UI_delay_Attr, nullptr);
  build(4);
  select_names({"c"});
  const char* recorded[] = {"a", "b"};
  zvt::CaptureStd quiet(2);
  // The replay gives the count and then the names. The old selection c is gone afterwards, so the
  // recorded names replace it and are not added to it.
  EXPECT_EQ(_ui_krn_class_do_operation(t_, UI_replay_action_Op, UI_Select_Action, 2, recorded), 0);
  EXPECT_EQ(selected(), (std::vector<std::string>{"a", "b"}));
  // Under browse the one recorded name is clicked.
  build(2);
  select_names({"c"});
  // The count of 1 makes the replay use only the first name in recorded, a.
  EXPECT_EQ(_ui_krn_class_do_operation(t_, UI_replay_action_Op, UI_Select_Action, 1, recorded), 0);
  EXPECT_EQ(selected(), std::vector<std::string>{"a"});
  _ui_attr_modify_int(desktop, UI_delay_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(delay)));
}

TEST_P(TreeRules, SpaceSelectsTheActiveNodeAndEmptySpaceClearsTheSelection) {
  build(3);
  _ui_graph_set_active_node(g_, node("b"), 0, 0);
  key(32, 0, ' ');
  EXPECT_EQ(selected(), std::vector<std::string>{"b"});
  EXPECT_EQ(g_rules_fired, std::vector<int>{UI_Select_Action});
  // Alt+Space is not the Tree's; Ctrl+Space adds under extended.
  EXPECT_EQ(key(32, 4, ' '), 0);
  EXPECT_EQ(selected(), std::vector<std::string>{"b"});
  // The policy is changed on the living Tree, without a new build, so the nodes and callbacks stay
  // as they were.
  ASSERT_EQ(_ui_krn_class_modify(t_, UI_selection_policy_Attr, 4, 0), 0);
  select_names({"a"});
  _ui_graph_set_active_node(g_, node("b"), 0, 0);
  key(32, 2, ' ');
  EXPECT_EQ(selected(), (std::vector<std::string>{"a", "b"}));
  // A click on no node: Shift keeps the selection under multiple, a plain one clears it.
  ASSERT_EQ(_ui_krn_class_modify(t_, UI_selection_policy_Attr, 3, 0), 0);
  select_names({"b"});
  // The rule is called straight from the Tree's table, without a pointer gesture. It returns 0
  // when it leaves the selection alone and 1 when it clears it.
  const uiGraphTreeRules* rules = tree_rules();
  graph_put(UI_last_modifier_Attr, UI_GINPUT_SHIFT);
  EXPECT_EQ(rules->click_empty(g_), 0);
  EXPECT_EQ(selected(), std::vector<std::string>{"b"});
  graph_put(UI_last_modifier_Attr, 0);
  EXPECT_EQ(rules->click_empty(g_), 1);
  zvt::pump();
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(g_rules_fired, std::vector<int>{UI_Select_Action});
}

TEST_P(TreeRules, AReplayedCheckSetsTheItemAndTakesItsHelp) {
  const DBHandle desktop = _ui_krn_get_desktop();
  const int delay = _ui_attr_retrieve_int(desktop, UI_delay_Attr);
  _ui_attr_modify_int(desktop, UI_delay_Attr, nullptr);
  build(1, "(t.ListType 2)");
  // The resource text has to switch the check boxes on, since the replayed Update below works on
  // them.
  ASSERT_NE(g_->check_mode, 0);
  ASSERT_EQ(op(UI_item_modify_Op, "b", UI_help_text_Attr, u"about b", 0), 0) << said_;
  {
    zvt::CaptureStd quiet(2);
    // The item is named and the 1 is the value to set, so b ends up checked.
    EXPECT_EQ(_ui_krn_class_do_operation(t_, UI_replay_action_Op, UI_Update_Action, "b", 1), 0);
  }
  EXPECT_NE(node("b")->flags & UI_GNODE_CHECKED, 0);
  // The help now read from the Tree is the text set on b: the replay copied the item's help to the
  // Tree, as the user's own action would leave it.
  const auto* help = static_cast<const WCHAR*>(_ui_attr_retrieve_ptr(t_, UI_help_text_Attr));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(std::u16string(help), u"about b");
  {
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(_ui_krn_class_do_operation(t_, UI_replay_action_Op, UI_Update_Action, "", 1), -1);
  }
  _ui_attr_modify_int(desktop, UI_delay_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(delay)));
}

TEST_P(TreeRules, OperationsTheTreeDoesNotTakeReachTheSuperclass) {
  build(1);
  int width = -1, height = -1;
  EXPECT_EQ(op(UI_get_component_size_Op, &width, &height), 0) << said_;
  // The size has to agree with the Tree's own width and height attributes, which shows that the
  // operation was answered for this Tree.
  EXPECT_EQ(width, _ui_attr_retrieve_int(t_, UI_width_Attr));
  EXPECT_EQ(height, _ui_attr_retrieve_int(t_, UI_height_Attr));
  EXPECT_EQ(op(UI_get_component_size_Op, nullptr, nullptr), -1);
  EXPECT_NE(said_.find("GetComponentSize: Arguments are NULL for"), std::string::npos) << said_;
}

TEST_P(TreeRules, APressSelectsThroughTheRuleAndTheReleaseFiresSelect) {
  build(3);
  select_names({"a"});
  // The Tree is no drag source here, so the press goes straight to selecting.
  graph_put(UI_valid_drag_site_Attr, 0);
  _ui_graph_process_button_press(g_, 50, row_y("c"), UI_GINPUT_CTRL);
  EXPECT_EQ(selected(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(g_->active, node("c"));
  // The press has already changed the selection and the active node, but no callback has run.
  // Select is reported only after the release.
  EXPECT_TRUE(g_rules_fired.empty());
  _ui_graph_process_button_release(g_, 50, row_y("c"), 0);
  zvt::pump();
  EXPECT_EQ(g_rules_fired, std::vector<int>{UI_Select_Action});
}

TEST_P(TreeRules, PagesMoveByTheViewAndTabLeavesTheTree) {
  build(1);
  _ui_graph_set_active_node(g_, node("r"), 0, 0);
  key(11);
  // The rows are r, a, b, c, d. A page is the three visible rows less one, so Page Down goes from
  // row 0 to row 2 and then to row 4, and Page Up returns to row 2.
  EXPECT_EQ(g_->active, node("b")) << "two rows of three on";
  key(11);
  EXPECT_EQ(g_->active, node("d"));
  key(10);
  EXPECT_EQ(g_->active, node("b"));
  // A node that is not sensitive is stepped over.
  ASSERT_EQ(op(UI_item_modify_Op, "c", UI_sensitive_Attr, 0, 0), 0) << said_;
  key(7);
  // Down from b would land on c; as c is insensitive the active node goes on to d.
  EXPECT_EQ(g_->active, node("d"));
  g_rules_fired.clear();
  EXPECT_EQ(key(9), 0);
  EXPECT_TRUE(g_rules_fired.empty()) << "Tab is no Key action";
}

// Without graphics: a replayed drop presses the pointer as a user would,
// which on a display starts the platform's own drag.
using TreeDrag = TreeRules;

TEST_P(TreeDrag, ADragStartsFromThePressedNodeAndFollowsThePointer) {
  build(3);
  graph_put(UI_valid_drag_site_Attr, 1);
  // The Tree and the item each carry this attribute, and both are set before a is pressed.
  ASSERT_EQ(op(UI_item_modify_Op, "a", UI_valid_drag_site_Attr, 1, 0), 0) << said_;
  _ui_graph_process_button_press(g_, 50, row_y("a"), 0);
  EXPECT_EQ(g_->pressed, node("a"));
  g_rules_fired.clear();
  EXPECT_EQ(op(UI_drag_start_Op), 0);
  zvt::pump();
  EXPECT_EQ(_ui_attr_retrieve_int(t_, UI_tree_drag_enabled_Attr), 0);
  // No release has come yet, so the Select owed by the press is delivered with the start of the
  // drag.
  EXPECT_EQ(g_rules_fired, std::vector<int>{UI_Select_Action});
  // Over the node pane of the drag's target the graph tracks the drop
  // node under the pointer.
  graph_put(UI_TREE_ATTR_DRAGGING, 1);
  _ui_dnd_set_data_type(8);
  _ui_dnd_notify(t_, 59);
  // The drag-over calls below are about the target of the drag, so the test stops here if the Tree
  // did not become it.
  ASSERT_EQ(_ui_dnd_target(), t_);
  // The pane is 200 wide, which puts left + 50 inside it and left + 500 beyond its right edge.
  g_->window_width = 200;
  const int left = _ui_attr_retrieve_int(t_, UI_left_decor_dim_Attr);
  const int top = _ui_attr_retrieve_int(t_, UI_list_item_height_Attr);
  int inside = -1;
  EXPECT_EQ(op(UI_drag_over_Op, left + 50, top + row_y("b"), &inside), 0);
  EXPECT_EQ(inside, 1);
  EXPECT_EQ(g_->drop, node("b"));
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(t_, UI_tree_drop_node_Attr)), "b");
  EXPECT_EQ(op(UI_drag_over_Op, left + 500, top + row_y("b"), &inside), 0);
  EXPECT_EQ(inside, 0);
  // The drag ends at the source.
  EXPECT_EQ(op(UI_redraw_Op), 0);
  // The redraw operation on the source ended the drag: both the dragging mark and the pressed node
  // are reset.
  EXPECT_EQ(_ui_attr_retrieve_int(t_, UI_TREE_ATTR_DRAGGING), 0);
  EXPECT_EQ(g_->pressed, nullptr);
  // A replayed drop names its item.
  {
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(_ui_krn_class_do_operation(t_, UI_replay_action_Op, UI_Drop_Action, "c", 500, 500), 0);
  }
  EXPECT_STREQ(static_cast<const char*>(_ui_attr_retrieve_ptr(t_, UI_tree_drop_node_Attr)), "c");
  // The drag data is kept for the process and not for this Tree, so it is cleared before another
  // test runs.
  _ui_dnd_clear_data();
}

TEST_P(TreeRules, PointerQueriesAnswerTheItemUnderThePoint) {
  build(1);
  ASSERT_EQ(op(UI_item_modify_Op, "b", UI_label_Attr, u"Bee", UI_help_text_Attr, u"about", 0), 0) << said_;
  g_->window_width = 200;
  const int left = _ui_attr_retrieve_int(t_, UI_left_decor_dim_Attr);
  const int top = _ui_attr_retrieve_int(t_, UI_list_item_height_Attr);
  // A point on the label: a row's blank end answers only for full-row styles.
  const ui_arg_point over_b{left + node("b")->x + 2 - g_->scroll_x, top + row_y("b")};
  // The operation allocates the name and the caller frees it with freemem; the same holds for the
  // label and help texts below.
  char* name = nullptr;
  EXPECT_EQ(op(UI_get_item_from_position_Op, &over_b, &name), 0);
  EXPECT_STREQ(name, "b");
  freemem(name);
  int rect[4] = {-1, -1, -1, -1};
  WCHAR* label = nullptr;
  WCHAR* help = nullptr;
  EXPECT_EQ(op(UI_get_display_text_Op, &over_b, rect, &label, &help), 0);
  ASSERT_NE(label, nullptr);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(std::u16string(label), u"Bee");
  EXPECT_EQ(std::u16string(help), u"about");
  EXPECT_EQ(rect[3], node("b")->height);
  freemem(label);
  freemem(help);
  // Only the label asked for; nothing under a point beyond the pane.
  label = nullptr;
  // A null rectangle or help pointer means that part is not wanted and is skipped.
  EXPECT_EQ(op(UI_get_display_text_Op, &over_b, nullptr, &label, nullptr), 0);
  ASSERT_NE(label, nullptr);
  freemem(label);
  // A non-null marker, never dereferenced or freed. It shows that the operation itself writes
  // nullptr when no item lies under the point.
  label = reinterpret_cast<WCHAR*>(1);
  const ui_arg_point past{left + 500, over_b.y};
  EXPECT_EQ(op(UI_get_display_text_Op, &past, rect, &label, nullptr), 0);
  EXPECT_EQ(label, nullptr);
  // A width of 0 goes with the null label, so a caller can tell a miss from the rectangle too.
  EXPECT_EQ(rect[2], 0);
}

using TreeCells = TreeRules;

TEST_P(TreeCells, ClickingTheSelectedCellClearsItAndStillFiresCellSelect) {
  build(1, "(t.TreeAttributeWindow 1) (t.TreeColumnsNames \"p\" \"q\") (t.TreeColumnsWidths 5 5) (t.SelectByCell 1)");
  uiTreeData* d = data(t_);
  // The columns form a ring with d->columns as its head, so the walk ends when it comes back to
  // the head. The pixel widths are fixed before q_x is worked out from them.
  for (TreeColumn* c = d->columns.next; c != &d->columns; c = c->next) c->width_pixels = 50;
  const int q_x = _ui_tree_col_x(d, _ui_tree_col_find(d, "q")) + 5;
  auto cell_click = [&](const char* name, int gesture) {
    int out = 0;
    // The flag says that the point lies in the attribute window, where x is counted along the
    // columns. No node or cell is passed, so the gesture finds it from the point.
    const int flags = UI_GINPUT_ATTR_WINDOW | (gesture == 87 ? UI_GINPUT_RIGHT : 0);
    _ui_graph_process_select_action(g_, nullptr, nullptr, q_x, row_y(name), flags, gesture, &out);
    zvt::pump();
  };
  // Gives node/column in one string, so "/" stands for no selected cell.
  auto cell = [&] {
    return std::string(static_cast<const char*>(_ui_attr_retrieve_ptr(t_, UI_tree_cell_sel_node_Attr))) + "/" +
           static_cast<const char*>(_ui_attr_retrieve_ptr(t_, UI_tree_cell_sel_col_Attr));
  };
  cell_click("a", 86);
  EXPECT_EQ(cell(), "a/q");
  cell_click("a", 87);
  EXPECT_EQ(cell(), "a/q");
  cell_click("a", 86);
  // A left click on the selected cell clears it, while the right click before it kept it. All
  // three clicks fire CellSelect, whether or not the cell changed.
  EXPECT_EQ(cell(), "/");
  EXPECT_EQ(g_rules_fired, (std::vector<int>{UI_CellSelect_Action, UI_CellSelect_Action, UI_CellSelect_Action}));
  // Keys move the cell: Left a column, Down a row, Ctrl+Down a page.
  cell_click("a", 86);
  g_rules_fired.clear();
  // Sends the keys to the selected cell; without the attribute focus the arrows would belong to
  // the nodes.
  graph_put(UI_tree_attribute_focus_Attr, 1);
  key(4);
  EXPECT_EQ(cell(), "a/p");
  // Ctrl+Down goes two rows, from a to c, the same step the page keys make in a view of three
  // rows.
  key(7, 2);
  EXPECT_EQ(cell(), "c/p") << "a page of three rows on";
  key(6);
  EXPECT_EQ(cell(), "b/p");
  EXPECT_EQ(g_rules_fired, (std::vector<int>{UI_CellSelect_Action, UI_CellSelect_Action, UI_CellSelect_Action}));
  // Enter activates the cell; a typed character is the cell's input.
  g_rules_fired.clear();
  key(13);
  key(0, 0, 'x');
  // Only Enter adds to the log. The typed character fires none of the recorded actions and is
  // found in the cell input attribute.
  EXPECT_EQ(g_rules_fired, (std::vector<int>{UI_CellActivate_Action}));
  const auto* input = static_cast<const WCHAR*>(_ui_attr_retrieve_ptr(t_, UI_tree_cell_input_Attr));
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(std::u16string(input), u"x");
  // A half-set selection keeps the half it has; an unknown column is named.
  _ui_attr_modify_int(t_, UI_tree_cell_sel_node_Attr, "");
  zvt::CaptureStd capture(2);
  // With the node half emptied first, this call sets the node and finds column p still there,
  // since a column not given is left as it was.
  EXPECT_EQ(_ui_tree_set_cell_selected(d, "b", ""), 1);
  EXPECT_EQ(cell(), "b/p");
  // An unknown column gives 0, yet the node is still set; only the column is emptied.
  EXPECT_EQ(_ui_tree_set_cell_selected(d, "b", "zz"), 0);
  EXPECT_EQ(cell(), "b/");
  EXPECT_NE(capture.text().find("_ui_tree_set_cell_selected: Unknown Column <zz>"), std::string::npos);
}

// The pointer over the attribute window: a new cell gives its help and
// Trigger while tracking; moving within it changes nothing; leaving
// clears the help only when a cell was hovered.
TEST_P(TreeRules, AttributeWindowHoverFollowsCells) {
  build(1, "(t.TreeAttributeWindow 1) (t.TreeColumnsNames \"p\" \"q\") (t.TreeColumnsWidths 5 5) "
           "(t.PopupHelpEnabled 1) (t.Tracking 1)");
  uiTreeData* d = data(t_);
  TreeColumn* q = _ui_tree_col_find(d, "q");
  ASSERT_NE(q, nullptr);
  // Only a's cell in q has a help text, so entering a's cell in p must give an empty one.
  ASSERT_EQ(_ui_tree_cell_set_attr(d, node("a"), q, UI_TCELL_HELP, u"bee"), 1);
  _ui_krn_add_action_callback(t_, UI_Trigger_Action, record,
                              reinterpret_cast<void*>(static_cast<intptr_t>(UI_Trigger_Action)), nullptr);
  const auto help = [&] {
    const auto* text = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(t_, UI_help_text_Attr));
    return std::u16string(text != nullptr ? text : u"");
  };
  // Counts Trigger alone, so other actions in the log do not disturb the totals.
  const auto triggers = [] {
    int n = 0;
    for (int a : g_rules_fired) n += a == UI_Trigger_Action ? 1 : 0;
    return n;
  };
  _ui_attr_modify_int(t_, UI_help_text_Attr, u"kept");
  // No cell has been hovered yet, so this exit must leave the Tree's help as it is.
  _ui_tree_attr_motion(d, UI_Exit_Action, 0, 0, 0);
  zvt::pump();
  EXPECT_EQ(help(), u"kept");
  for (const char* name : {"p", "q"}) {
    TreeColumnRequest r{};
    r.name = name;
    r.kind = UI_TCOLREQ_MODIFY;
    r.mask = UI_TCOLREQ_WIDTH_PIXELS;
    // The mask says the width is in pixels, so the 40 is taken as pixels in spite of the field's
    // name. w below must be the same number: w + 2 is 42, just inside q, and 3 lies in p.
    r.width_chars = 40;
    ASSERT_EQ(tree_modify_column(d, &r), 1);
  }
  const int w = 40;
  // triggers is a running total over the whole test, not a count per step. Moving within q adds
  // none, entering p adds one and leaving adds one.
  const struct {
    const char* what;
    int action, x;
    const char* item;
    const char16_t* help;
    int triggers;
    const char* column;
  } steps[] = {
      {"into a's q", UI_Move_Action, w + 2, "a", u"bee", 2, "q"},
      {"within it", UI_Move_Action, w + 9, "a", u"kept", 2, "q"},
      {"into a's p", UI_Move_Action, 3, "a", u"", 3, "p"},
      {"out", UI_Exit_Action, 0, nullptr, u"", 4, ""},
  };
  for (const auto& k : steps) {
    // Put back before each step, so "kept" afterwards means that the step did not touch the help,
    // which differs from setting it to an empty text.
    _ui_attr_modify_int(t_, UI_help_text_Attr, u"kept");
    _ui_tree_attr_motion(d, k.action, k.x, k.item != nullptr ? row_y(k.item) : 0, 0);
    zvt::pump();
    EXPECT_EQ(help(), k.help) << k.what;
    EXPECT_EQ(triggers(), k.triggers) << k.what;
    // After the exit no column is hovered; the null pointer is compared as an empty name.
    EXPECT_EQ(std::string(g_->hover_cell_column != nullptr ? g_->hover_cell_column->name : ""), k.column)
        << k.what;
  }
}

// TreeCells and TreeDrag are aliases of the same fixture, but TEST_P registers suites by the name
// written there, so each needs its own instantiation. The drag tests run without graphics only,
// and the cell tests are not run for Views.
INSTANTIATE_TEST_SUITE_P(NoGraphics, TreeRules, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(NoGraphics, TreeCells, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(NoGraphics, TreeDrag, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, TreeRules, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Windows, TreeCells, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, TreeRules, ::testing::Values(Mode::views));

}  // namespace
