// Pointer input, the Select dispatch, animated node images and node styles
// on a Tree component with the back end (timers on the virtual clock):
// presses, releases, drags, the drop node, the auto-scroll at the view's
// edges, the delayed Select, image frames and style names. The Tree
// class's click rule and the drag detection are recorded stand-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "graph_build.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "plat/wm_timer.h"
#include "testkit/capture.h"
#include "testkit/ui_started.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/images.h"
#include "uikernel/user_class.h"
#include "uiplatform/colors.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"
#include "uitree/graph.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_data.h"
#include "uitree/tree_select.h"

namespace {

std::vector<std::string> g_pointer_calls;
std::vector<int> g_delivered;  // actions whose callbacks ran
// Where the press of a drag happens. The drag detection in kRules captures nothing and reads the
// point from here, so a test sets it before its first motion.
int g_arm_x = 0, g_arm_y = 0;

std::string pointer_who(const uiGraphNode* node) { return node != nullptr ? node->name : "-"; }

// The Tree class's click rule as far as these steps need it: a press
// (reason 0) adds the node (replacing under single and browse), a release
// on a selected node (88) keeps only it and fires Select at once.
int click(uiGraphTop* g, uiGraphNode* n, int reason) {
  g_pointer_calls.push_back("click " + pointer_who(n) + " " + std::to_string(reason));
  // Under policy 3 a press adds to the selection, while a release with reason 88 replaces it: with
  // b and a selected, releasing on a leaves only a.
  const bool replace = reason != 0 || g->selection_policy == 1 || g->selection_policy == 2;
  _ui_graph_select_node(g, n, 1, replace ? 1 : 0);
  // A press stops here, and its Select comes from the release handling. The names are stored
  // before firing, so they are current when Select goes out.
  if (reason != 0) {
    _ui_graph_set_selected_names(g);
    _ui_tree_fire_select(g->component, reason);
  }
  return 1;
}

// The Tree class's check-box rule: checked unless checked, else unchecked.
int toggle(uiGraphTop* g, uiGraphNode* n) {
  g_pointer_calls.push_back("toggle " + pointer_who(n));
  uiGraphNodeDesc d{};
  // The mask limits the change to the check state; the other, zeroed members of the descriptor are
  // not applied.
  d.mask_a = UI_GDESC_CHECK_STATE;
  // Both flags are tested together, so a mixed node becomes checked: MIXED alone, or with CHECKED,
  // differs from CHECKED and gives 1. Only a plainly checked node gives 0.
  d.check_state = (n->flags & (UI_GNODE_CHECKED | UI_GNODE_MIXED)) == UI_GNODE_CHECKED ? 0 : 1;
  _ui_graph_modify_node(g, n, &d);
  return 1;
}

// Positional like the struct itself, so the nulls hold the places of rules these tests leave out.
const uiGraphTreeRules kRules = {
    click,   toggle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr,
    [](uiGraphTop*, int, int, const int* rect) {
      // Logs the top and the height of the armed rectangle, which for a node's row are its y and
      // 20.
      g_pointer_calls.push_back("arm " + std::to_string(rect[1]) + " " + std::to_string(rect[3]));
    },
    // The drag detection: a move of more than four pixels from the arm point.
    [](uiGraphTop*, int x, int y) {
      const int dx = x - g_arm_x, dy = y - g_arm_y;
      // Squares are compared to avoid a root: a move of 4 pixels gives 16 and is no drag, 5 gives
      // 25 and is one.
      return dx * dx + dy * dy > 16 ? 1 : 0;
    },
    nullptr, nullptr,
};

// Row positions, the view height and the scroll steps are all computed from this, so the
// expectations follow if it changes.
constexpr int kRow = 20;

// A Tree of a dialog, with the toolkit started with
// windows (its timers on the virtual clock), and a graph of the test's
// own on the Tree.
class GraphPointer : public ::testing::TestWithParam<zvt::UiMode>, public zvt::UiDialogs {
 protected:
  void SetUp() override {
    zvt::start_toolkit(GetParam(), "graphpointer");
    // Gives every test's dialog a name of its own (gp1, gp2 and so on) within one run of the
    // program.
    static int count = 0;
    name_ = "gp" + std::to_string(++count);
    const std::string text =
        "(Dialog " + name_ + " (Components (Tree t)) (Resources (.Layout (Grid (Rows 1) (Cols 1) t))))";
    dialog_ = dialog(name_, text);
    ASSERT_NE(dialog_, DB_HANDLE_ERROR);
    tree_ = find(dialog_, "t");
    ASSERT_NE(tree_, DB_HANDLE_ERROR);
    put(UI_closing_Attr, 0);
    // Counted before the graph exists, so any timer above this number belongs to the test and has
    // to be gone by TearDown.
    timers_ = _ui_timer_count();
    g_pointer_calls.clear();
    g = _ui_graph_alloc_top(0);
    g->component = tree_;
    g->rules = &kRules;
    g->row_height = kRow;
    g->indent_step = 40;
    g->window_width = 300;
    g->window_height = 10 * kRow;
    // Rows stacked from the top, one per visible node.
    g->layout = [](uiGraphTop* graph) {
      int y = 0;
      // With all nodes visible, root lands at 0, a at 20, b at 40, c at 60 and d at 80. A hidden
      // node gets -1 and takes up no row.
      for (uiGraphNode* n = graph->all.next; n != &graph->all; n = n->next) {
        n->width = 100;
        n->height = kRow;
        n->new_x = 0;
        n->new_y = (n->flags & UI_GNODE_VISIBLE) != 0 ? y : -1;
        if ((n->flags & UI_GNODE_VISIBLE) != 0) y += kRow;
        // Only nodes whose place changes are queued for drawing, so a second layout without
        // changes queues nothing.
        if (n->new_x != n->x || n->new_y != n->y) _ui_graph_queue_node(graph, n);
      }
    };
    root = add("root", nullptr);
    root->flags |= UI_GNODE_EXPANDED;
    for (const char* n : {"a", "b", "c", "d"}) add(n, root);
    layout();
    put(496, 200);  // SelectDelay
    // Select and Activate are bound: delivered, they wait on the queue.
    for (int action : {UI_TREE_SELECT, 4}) {
      // The action's number travels as the callback's client data, so one lambda serves both
      // actions and the log shows which one ran.
      ASSERT_EQ(_ui_krn_add_action_callback(
                    tree_, action, [](void* a, void*) { g_delivered.push_back(static_cast<int>(reinterpret_cast<intptr_t>(a))); },
                    reinterpret_cast<void*>(static_cast<intptr_t>(action)), nullptr),
                0);
    }
  }
  void TearDown() override {
    // The order matters: destroying the graph ends its auto-scroll and firing 0 cancels a waiting
    // Select, and only then can the timer count be back at its start.
    if (g != nullptr) _ui_graph_destroy(g);
    if (tree_ != DB_HANDLE_ERROR) _ui_tree_fire_select(tree_, 0);
    EXPECT_EQ(_ui_timer_count(), timers_) << "every timer ended";
    // Callbacks still queued run while the Tree exists. They append to g_delivered, which is why
    // it is cleared afterwards and before the next test.
    while (_ui_process_queued_action() != 0) {
    }
    g_delivered.clear();
    close_dialogs();
  }
  // The integer itself travels in the pointer argument; nothing is pointed to.
  void put(int id, int value) {
    _ui_attr_modify_int(tree_, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
  }
  uiGraphNode* add(const char* name, uiGraphNode* parent) {
    return graph_tests::add_node(g, name, parent);
  }
  void layout() {
    // The extent is computed from the placed nodes and the scroll limits from the extent, so the
    // three calls keep this order.
    _ui_graph_relayout(g);
    _ui_graph_recompute_extent(g, nullptr);
    _ui_graph_update_scrollbars(g, 0);
  }
  uiGraphNode* node(const char* name) { return _ui_graph_find_node(g, name); }
  // The middle of the row, clear of its borders: for a, 20 + 10 = 30.
  int row_y(const char* name) { return node(name)->y + kRow / 2; }
  // The actions the toolkit queued since the last call.
  std::vector<int> actions() {
    // Running the queue is what fills g_delivered. The swap empties it again, so each call reports
    // only what came since the previous one.
    while (_ui_process_queued_action() != 0) {
    }
    std::vector<int> out;
    out.swap(g_delivered);
    return out;
  }
  static void tick(DWORD ms) {
    // Moving the clock only makes timers due; their messages are handled by the loop below, so
    // both steps are needed before checking an effect.
    plat::advance_clock(ms);
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
  }
  int get(int id) { return _ui_attr_retrieve_int(tree_, id); }
  std::string text(int id) {
    const auto* s = static_cast<const char*>(_ui_attr_retrieve_ptr(tree_, id));
    return s != nullptr ? s : "";
  }
  std::vector<std::string> selected_names() {
    std::vector<std::string> out;
    // Follows the selection queue rather than the node list, so the names come in the order of
    // selection.
    for (uiGraphNode* n = g->selected_head; n != nullptr; n = n->select_next) out.push_back(n->name);
    return out;
  }
  // Null means that no Select is waiting, which is how the tests tell a delayed Select from one
  // already delivered.
  void* timer() { return _ui_attr_retrieve_ptr(tree_, UI_TREE_ATTR_SELECT_TIMER); }

  std::string name_;
  DBHandle dialog_ = DB_HANDLE_ERROR;
  DBHandle tree_ = DB_HANDLE_ERROR;
  int timers_ = 0;  // the toolkit's own
  // A test that destroys the graph itself sets this to null, so that TearDown does not destroy it
  // a second time.
  uiGraphTop* g = nullptr;
  uiGraphNode* root = nullptr;
};

TEST_P(GraphPointer, SelectWaitsForTheDelayOrFiresAtOnce) {
  struct Case {
    const char* what;
    int code, delay;
    int closing;  // -1: left alone
    int now;      // Selects delivered at once
    int wait;     // the delay that delivers the pending one, 0 none
  };
  const int dbl = _ui_get_double_click_time();
  // Codes 89, 90, 91 and 85 wait for the delay, while 86, 87 and 3 fire at once even with a delay
  // of 200.
  const Case cases[] = {
      {"left release", 89, 200, 1, 0, 200},
      {"right release", 90, 200, 0, 0, 200},
      {"key", 91, 200, 0, 0, 200},
      {"plain delayed", 85, 50, -1, 0, 50},
      {"negative delay: the double-click time", 89, -1, 1, 0, dbl},
      {"zero delay fires now", 89, 0, 1, 1, 0},
      {"left press", 86, 200, 1, 1, 0},
      {"right press", 87, 200, 0, 1, 0},
      {"Select", 3, 200, -1, 1, 0},
  };
  for (const Case& c : cases) {
    put(496, c.delay);
    // Starts from the opposite of the expected value, so a missing write shows up. Where the
    // attribute is to be left alone, the 1 has to survive.
    const int seed = c.closing == 1 ? 0 : 1;
    put(542, seed);
    EXPECT_EQ(_ui_tree_fire_select(tree_, c.code), 0) << c.what;
    EXPECT_EQ(get(542), c.closing == -1 ? seed : c.closing) << c.what;
    // Parentheses are needed here: they build c.now copies of the action, so zero gives an empty
    // list, whereas braces would make a list of two numbers.
    EXPECT_EQ(actions(), std::vector<int>(static_cast<size_t>(c.now), UI_TREE_SELECT)) << c.what;
    EXPECT_EQ(timer() != nullptr, c.wait != 0) << c.what;
    if (c.wait == 0) continue;
    // Stopping one millisecond short and then adding it pins the deadline exactly: nothing at 199,
    // delivery at 200.
    tick(static_cast<DWORD>(c.wait - 1));
    EXPECT_TRUE(actions().empty()) << c.what << ": not before the delay";
    tick(1);
    EXPECT_EQ(actions(), std::vector<int>{UI_TREE_SELECT}) << c.what;
    EXPECT_EQ(timer(), nullptr) << c.what;
  }
  // A pending Select is replaced by a newer one, cancelled by 0, delivered
  // once by an immediate Select, and gives way to another action.
  put(496, 200);
  // The first Select would be due at 200. The second, fired at 150, replaces it and is due at 350,
  // so nothing has come by 300 and exactly one arrives at 350.
  _ui_tree_fire_select(tree_, 89);
  tick(150);
  _ui_tree_fire_select(tree_, 91);
  tick(150);
  EXPECT_TRUE(actions().empty()) << "the newer one waits its own delay";
  tick(50);
  EXPECT_EQ(actions(), std::vector<int>{UI_TREE_SELECT});
  _ui_tree_fire_select(tree_, 89);
  _ui_tree_fire_select(tree_, 0);
  // Twice the delay, long enough for a timer that survived the cancelling to show itself.
  tick(400);
  EXPECT_TRUE(actions().empty()) << "cancelled";
  _ui_tree_fire_select(tree_, 89);
  _ui_tree_fire_select(tree_, 3);
  tick(400);
  EXPECT_EQ(actions(), std::vector<int>{UI_TREE_SELECT}) << "one Select, not two";
  _ui_tree_fire_select(tree_, 89);
  // Unlike an immediate Select, which takes the waiting one's place, action 4 drops it: only the 4
  // is delivered.
  _ui_tree_fire_select(tree_, 4);
  tick(400);
  EXPECT_EQ(actions(), std::vector<int>{4});
  // Another action elsewhere delivers the pending Select at once.
  _ui_tree_fire_select(tree_, 89);
  tree_action_notify(tree_);
  EXPECT_EQ(actions(), std::vector<int>{UI_TREE_SELECT});
  EXPECT_EQ(timer(), nullptr);
  // Without graphics no clock runs a timer: the delayed Select is not lost
  // but comes at once.
  _ui_set_display_type(0);
  _ui_tree_fire_select(tree_, 89);
  // Restored before the checks, since the rest of the fixture relies on the windowed display and
  // its timers.
  _ui_set_display_type(2);
  EXPECT_EQ(timer(), nullptr);
  EXPECT_EQ(actions(), std::vector<int>{UI_TREE_SELECT});
}

TEST_P(GraphPointer, TheClassNamesItsPrivateAttributes) {
  EXPECT_STREQ(_ui_krn_attr_name(tree_, UI_TREE_ATTR_SELECT_TIMER), "_TreeSelectTimer");
  EXPECT_STREQ(_ui_krn_attr_name(tree_, UI_TREE_ATTR_DRAGGING), "_TreeDragging");
  EXPECT_STREQ(_ui_krn_attr_name(tree_, UI_TREE_ATTR_INIT_SEL_COLUMNS), "_InitSelectedColumns");
}

TEST_P(GraphPointer, PressesArmWhatTheReleaseCompletes) {
  g->check_mode = 1;
  g->check_width = 12;
  // Only b shows a check box, so x = 2 is a check-box hit on b alone.
  node("b")->flags |= UI_GNODE_CHECK_SHOWN;
  node("c")->flags &= ~UI_GNODE_SENSITIVE;
  node("d")->popup_menu = 77;
  struct Case {
    const char* what;
    int policy, x;
    const char* at;
    int flags, select_on_rmb;
    int result;
    std::vector<std::string> calls;
    const char* active;
    std::vector<std::string> selected;
    int drag_enabled;
    const char* current;  // _TreeCurrentNode
  };
  // A left press that reaches the click rule returns 0 and enables dragging. One that selects
  // nothing (policy 0, the check box, an insensitive node) returns 1. Right presses never click
  // here, but they record the node under them unless it is insensitive, and return 1 only when
  // both a menu and SelectOnRMB are present.
  const Case cases[] = {
      {"left on a", 3, 40, "a", 0, 0, 0, {"click a 0"}, "a", {"a"}, 1, ""},
      {"policy 0: active only", 0, 40, "a", 0, 0, 1, {}, "a", {}, 0, ""},
      {"in b's check box", 3, 2, "b", 0, 0, 1, {}, "-", {}, 0, ""},
      {"right of b's check box", 3, 40, "b", 0, 0, 0, {"click b 0"}, "b", {"b"}, 1, ""},
      {"insensitive c", 3, 40, "c", 0, 0, 1, {}, "-", {}, 0, ""},
      {"right on d with its menu", 3, 40, "d", UI_GINPUT_RIGHT, 1, 1, {}, "-", {}, 0, "d"},
      {"right on d without SelectOnRMB", 3, 40, "d", UI_GINPUT_RIGHT, 0, 0, {}, "-", {}, 0, "d"},
      {"right on a without a menu", 3, 40, "a", UI_GINPUT_RIGHT, 1, 0, {}, "-", {}, 0, "a"},
      {"right on insensitive c", 3, 40, "c", UI_GINPUT_RIGHT, 1, 0, {}, "-", {}, 0, ""},
  };
  for (const Case& c : cases) {
    // Policy, selection and active node all carry over from the previous case, so they are reset
    // before the press.
    _ui_graph_set_selpol(g, c.policy);
    _ui_graph_unselect_all_nodes(g);
    g->active = nullptr;
    g_pointer_calls.clear();
    put(355, c.select_on_rmb);
    _ui_attr_modify_int(tree_, 53, "");
    EXPECT_EQ(_ui_graph_process_button_press(g, c.x, row_y(c.at), c.flags), c.result) << c.what;
    EXPECT_EQ(g_pointer_calls, c.calls) << c.what;
    EXPECT_EQ(pointer_who(g->active), c.active) << c.what;
    EXPECT_EQ(selected_names(), c.selected) << c.what;
    EXPECT_EQ(get(178), c.drag_enabled) << c.what;
    EXPECT_EQ(text(53), c.current) << c.what;
    EXPECT_EQ(g->pressed, nullptr) << c.what << ": nothing stays pressed without a drag";
    // Ends the press before the next case, and the call after it cancels the Select this release
    // may have started, so no timer runs into the next case.
    _ui_graph_process_button_release(g, c.x, row_y(c.at), c.flags);
    _ui_tree_fire_select(tree_, 0);
  }
}

TEST_P(GraphPointer, ClickSelectsOnPressAndSelectFollowsTheRelease) {
  _ui_graph_set_selpol(g, 3);
  put(496, 200);
  // The press selects b through the click rule with reason 0, which fires nothing; that is why no
  // action is waiting yet.
  EXPECT_EQ(_ui_graph_process_button_press(g, 40, row_y("b"), 0), 0);
  EXPECT_EQ(selected_names(), std::vector<std::string>{"b"});
  EXPECT_TRUE(actions().empty());
  EXPECT_EQ(_ui_graph_process_button_release(g, 40, row_y("b"), 0), 0);
  EXPECT_EQ(get(178), 0);
  EXPECT_EQ(get(542), 1) << "_Closing";
  tick(199);
  EXPECT_TRUE(actions().empty());
  tick(1);
  EXPECT_EQ(actions(), std::vector<int>{UI_TREE_SELECT});
  // A second node joins; a click on a selected draggable node keeps only it
  // on the release, with an immediate Select.
  put(423, 1);
  node("a")->flags |= UI_GNODE_DRAGGABLE;
  // Node a is not selected yet, so this press adds it to b under policy 3. That sets up the
  // different path of the next press.
  _ui_graph_process_button_press(g, 40, row_y("a"), 0);
  _ui_graph_process_button_release(g, 40, row_y("a"), 0);
  tick(200);
  EXPECT_EQ(actions(), std::vector<int>{UI_TREE_SELECT});
  EXPECT_EQ(selected_names(), (std::vector<std::string>{"b", "a"}));
  g_pointer_calls.clear();
  // Pressing an already selected, draggable node only arms a drag, since the user may want to move
  // the whole selection. The click is put off until the release, where it arrives with reason 88.
  EXPECT_EQ(_ui_graph_process_button_press(g, 40, row_y("a"), 0), 0);
  EXPECT_EQ(g->pressed, node("a"));
  EXPECT_EQ(get(180), 1) << "_MenuSelection: it was selected";
  EXPECT_EQ(_ui_graph_process_button_release(g, 40, row_y("a"), 0), 0);
  EXPECT_EQ(g_pointer_calls, (std::vector<std::string>{"arm " + std::to_string(node("a")->y) + " 20", "click a 88"}));
  EXPECT_EQ(selected_names(), std::vector<std::string>{"a"});
  EXPECT_EQ(actions(), std::vector<int>{UI_TREE_SELECT});
  EXPECT_EQ(get(542), 1) << "_Closing: the Select's callbacks run closing";
  EXPECT_EQ(timer(), nullptr);
}

// A click in a node's check box toggles it and AutoCheck carries the state
// to the parent; the selection, the active node and Select stay as they were.
TEST_P(GraphPointer, ACheckBoxClickTogglesAndKeepsTheSelection) {
  g->check_mode = 1;
  g->check_width = 12;
  for (const char* n : {"a", "b"}) node(n)->flags |= UI_GNODE_CHECK_SHOWN | UI_GNODE_CHECK_SENSITIVE;
  put(540, 1);  // AutoCheck
  _ui_graph_set_selpol(g, 3);
  // Selects a first, so that there is a selection and an active node for the check-box clicks to
  // leave alone.
  _ui_graph_process_button_press(g, 40, row_y("a"), 0);
  _ui_graph_process_button_release(g, 40, row_y("a"), 0);
  tick(200);
  ASSERT_EQ(actions(), std::vector<int>{UI_TREE_SELECT});
  g_pointer_calls.clear();
  // The first round checks b and the second unchecks it. With one child of four checked the root
  // is mixed, and with none it is not.
  for (const bool checked : {true, false}) {
    EXPECT_EQ(_ui_graph_process_button_press(g, 2, row_y("b"), 0), 1);
    int out = 0;
    // The press itself changes nothing in a check box; this select action, with gesture 86, is
    // what reaches the toggle rule.
    _ui_graph_process_select_action(g, nullptr, nullptr, 2, row_y("b"), 0, 86, &out);
    EXPECT_EQ(out, 2048);
    EXPECT_EQ(_ui_graph_process_button_release(g, 2, row_y("b"), 0), 0);
    tick(200);
    EXPECT_EQ((node("b")->flags & UI_GNODE_CHECKED) != 0, checked);
    EXPECT_EQ((root->flags & UI_GNODE_MIXED) != 0, checked) << "the parent follows its children";
    EXPECT_EQ(selected_names(), std::vector<std::string>{"a"});
    EXPECT_EQ(g->active, node("a"));
    EXPECT_TRUE(actions().empty());
  }
  // The log was cleared after a was selected, so two toggles and no click prove that the click
  // rule was never called.
  EXPECT_EQ(g_pointer_calls, (std::vector<std::string>{"toggle b", "toggle b"}));
}

TEST_P(GraphPointer, ADragFollowsTheDropNodeAndEndsOnTheRelease) {
  _ui_graph_set_selpol(g, 3);
  put(423, 1);  // ValidDragSite
  put(344, 1);  // AutoHighlight
  node("a")->flags |= UI_GNODE_DRAGGABLE;
  g_arm_x = 40;
  g_arm_y = row_y("a");
  EXPECT_EQ(_ui_graph_process_button_press(g, g_arm_x, g_arm_y, 0), 0);
  EXPECT_EQ(text(171), "a") << "_TreeDragNode";
  // Two pixels from the arm point give 4, not above 16, so no drag starts and there is no drop
  // node.
  _ui_graph_process_motion(g, g_arm_x + 2, g_arm_y, 0, 1);
  EXPECT_EQ(get(UI_TREE_ATTR_DRAGGING), 0) << "too short for a drag";
  EXPECT_EQ(g->drop, nullptr);
  // A quarter of the way down c, at 60 + 5 = 65, chosen so that the vertical part of the cursor
  // position differs from the horizontal one.
  const int cy = node("c")->y + kRow / 4;
  _ui_graph_process_motion(g, 50, cy, UI_GINPUT_SHIFT, 1);
  EXPECT_EQ(get(UI_TREE_ATTR_DRAGGING), 1);
  EXPECT_EQ(get(267), UI_GINPUT_SHIFT) << "_LastModifier";
  EXPECT_EQ(g->drop, node("c"));
  EXPECT_EQ(text(172), "c") << "_TreeDropNode";
  ASSERT_EQ(_ui_attr_count(tree_, 138), 2) << "_CursorPos";
  const auto* pos = static_cast<const int*>(_ui_attr_retrieve_ptr(tree_, 138));
  ASSERT_NE(pos, nullptr);
  // The position is in thousandths of the drop node's size: 50 of 100 pixels across is 500, and 5
  // of 20 down is 250.
  EXPECT_EQ(pos[0], 500);
  EXPECT_EQ(pos[1], 250);
  // Off every node the drop node goes; over d it comes back.
  _ui_graph_process_motion(g, 50, node("d")->y + kRow + 5, 0, 1);
  EXPECT_EQ(g->drop, nullptr);
  EXPECT_EQ(text(172), "");
  _ui_graph_process_motion(g, 50, row_y("d"), 0, 1);
  EXPECT_EQ(text(172), "d");
  EXPECT_EQ(_ui_graph_process_button_release(g, 50, row_y("d"), 0), 1) << "a drop on a node";
  EXPECT_EQ(get(UI_TREE_ATTR_DRAGGING), 0);
  // The drop node's name outlives the drag, so whoever handles the drop can still read it.
  EXPECT_EQ(text(172), "d");
  EXPECT_EQ(g->pressed, nullptr);
  // Without a pressed node nothing drags.
  _ui_graph_process_motion(g, 90, row_y("b"), 0, 1);
  EXPECT_EQ(get(UI_TREE_ATTR_DRAGGING), 0);
  _ui_tree_fire_select(tree_, 0);
}

TEST_P(GraphPointer, DraggingAtTheEdgesScrollsTwoRowsAStep) {
  put(496, 0);  // the release's Select runs at once
  // Together with root and its four children this makes 31 rows, 620 pixels. In a view of 10 rows
  // that leaves 21 rows, 420 pixels, to scroll.
  for (int i = 0; i < 26; ++i) add(("n" + std::to_string(i)).c_str(), root);
  layout();
  ASSERT_EQ(g->canvas_height, 31 * kRow);
  ASSERT_EQ(g->scroll_y_max, 21 * kRow);
  _ui_graph_set_selpol(g, 3);
  put(423, 1);
  node("a")->flags |= UI_GNODE_DRAGGABLE;
  g_arm_x = 40;
  g_arm_y = row_y("a");
  _ui_graph_process_button_press(g, g_arm_x, g_arm_y, 0);
  // The lower band: a 150 ms timer that scrolls two rows a step.
  const int bottom = g->window_height - 5;
  _ui_graph_process_motion(g, 40, bottom, 0, 1);
  EXPECT_EQ(_ui_graph_drag_scroll_direction(), UI_GRAPH_SCROLL_DOWN);
  EXPECT_EQ(g->scroll_y, 0);
  // One millisecond short of the period, so entering the band alone does not scroll.
  tick(UI_GRAPH_SCROLL_PERIOD - 1);
  EXPECT_EQ(g->scroll_y, 0);
  std::vector<int> offsets;
  // The limit of 50 ends the test if the scrolling never stops; 11 steps are expected.
  while (_ui_graph_drag_scroll_direction() != 0 && offsets.size() < 50) {
    tick(UI_GRAPH_SCROLL_PERIOD);
    offsets.push_back(g->scroll_y);
    // The pointer stays still in the window while the canvas moves under it. At an offset of 40 it
    // is over canvas y 40 + 195 = 235, so the drop node changes with each step.
    EXPECT_EQ(g->drop, _ui_graph_default_node_loc(g, -1, g->scroll_y + bottom)) << "the drop node follows";
  }
  std::vector<int> expected;
  // Gives 40, 80 and so on up to 400, then the shorter last step to 420. The direction has to drop
  // to 0 in the step that reaches the end, or 420 would appear twice.
  for (int y = 2 * kRow; y < g->scroll_y_max; y += 2 * kRow) expected.push_back(y);
  expected.push_back(g->scroll_y_max);
  // The first step came one period after the motion less 1 ms.
  EXPECT_EQ(offsets.front(), 2 * kRow);
  EXPECT_EQ(offsets, expected) << "until the end of the canvas";
  EXPECT_EQ(_ui_timer_count(), timers_);
  // The upper band scrolls back; a motion in it while it runs steps at once.
  _ui_graph_process_motion(g, 40, g->scroll_y + 5, 0, 1);
  EXPECT_EQ(_ui_graph_drag_scroll_direction(), UI_GRAPH_SCROLL_UP);
  const int before = g->scroll_y;
  // Pointer positions are canvas coordinates, so scroll_y is added to stay in the band at the top
  // of the view. This step needs no tick: 420 becomes 380.
  _ui_graph_process_motion(g, 40, g->scroll_y + 6, 0, 1);
  EXPECT_EQ(g->scroll_y, before - 2 * kRow);
  // The middle of the view stops it; so does the release.
  _ui_graph_process_motion(g, 40, g->scroll_y + 100, 0, 1);
  EXPECT_EQ(_ui_graph_drag_scroll_direction(), 0);
  EXPECT_EQ(_ui_timer_count(), timers_);
  // Entering the band again starts exactly one timer, which gives the release below something to
  // stop.
  _ui_graph_process_motion(g, 40, g->scroll_y + 5, 0, 1);
  EXPECT_EQ(_ui_timer_count(), timers_ + 1);
  _ui_graph_process_button_release(g, 40, g->scroll_y + 5, 0);
  EXPECT_EQ(_ui_graph_drag_scroll_direction(), 0);
  EXPECT_EQ(_ui_timer_count(), timers_);
  // A graph destroyed while its auto-scroll runs takes the timer with it.
  _ui_graph_process_button_press(g, g_arm_x, row_y("a") , 0);
  _ui_graph_process_motion(g, 40, g->scroll_y + 5, 0, 1);
  ASSERT_EQ(_ui_timer_count(), timers_ + 1);
  _ui_graph_destroy(g);
  g = nullptr;
  EXPECT_EQ(_ui_timer_count(), timers_);
  // Runs a full period after the destruction, when a timer left behind would step a graph that is
  // gone.
  tick(UI_GRAPH_SCROLL_PERIOD);
  _ui_tree_fire_select(tree_, 0);
}

TEST_P(GraphPointer, AnAttributeWindowPressRecordsTheCell) {
  uiTreeData* data = _ui_tree_alloc_tree_data();
  ASSERT_NE(data, nullptr);
  // The graph and the column data point at each other, and both links are needed for a press to
  // find the column; they are undone at the end.
  data->graph = g;
  g->tree_data = data;
  g->char_width = 7;
  for (const char* name : {"x", "y"}) {
    TreeColumnRequest r{};
    r.name = name;
    r.kind = UI_TCOLREQ_CREATE;
    r.width_chars = 3;
    r.mask = UI_TCOLREQ_WIDTH_CHARS;
    ASSERT_NE(tree_modify_column(data, &r), 0) << name;
  }
  struct Case {
    int x;
    const char* at;
    const char* node;
    const char* column;
  };
  const int wx = _ui_tree_col_width(_ui_tree_col_find(data, "x"));
  ASSERT_GT(wx, 0);
  ASSERT_EQ(_ui_tree_col_width(_ui_tree_col_find(data, "y")), wx);
  // Columns are half-open ranges: x covers 0 to wx - 1 and y starts at wx. Beyond both columns, or
  // left of the first, the node is still recorded, but with no column.
  const Case cases[] = {
      {0, "b", "b", "x"}, {wx - 1, "b", "b", "x"}, {wx, "c", "c", "y"}, {3 * wx, "c", "c", "-"}, {-1, "a", "a", "-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_ui_graph_process_button_press(g, c.x, row_y(c.at), UI_GINPUT_ATTR_WINDOW), 0);
    EXPECT_EQ(pointer_who(data->pointer_node), c.node) << c.x;
    EXPECT_STREQ(data->pointer_column != nullptr ? data->pointer_column->name : "-", c.column) << c.x;
  }
  // The x lies in the first column, but there is no node at this height, so the node and column
  // recorded by the last case are both dropped.
  _ui_graph_process_button_press(g, 0, g->canvas_height + 50, UI_GINPUT_ATTR_WINDOW);
  EXPECT_EQ(data->pointer_node, nullptr) << "a column without a node clears both";
  EXPECT_EQ(data->pointer_column, nullptr);
  // Unlinked in both directions before the data is freed, because TearDown still destroys the
  // graph.
  g->tree_data = nullptr;
  data->graph = nullptr;
  _ui_tree_free_tree_data(&data);
}

}  // namespace

namespace {

std::vector<std::string> g_frames;

TEST_P(GraphPointer, AnAnimatedNodeImageRedrawsItsNodeEachFrame) {
  uint8_t pixels[1] = {1};
  const ui_image_desc_t desc{0x17u, 1, 1, 8, -1, -1, pixels};
  ASSERT_EQ(_ui_image_make("spin", &desc, nullptr), 0);
  ASSERT_EQ(_ui_image_make("spin:1", &desc, nullptr), 0);
  const DBHandle spin = _ui_krn_image_find("spin");
  const int frames[] = {static_cast<int>(spin), static_cast<int>(_ui_krn_image_find("spin:1"))};
  // Milliseconds for each frame: the first change comes after 90, the next 60 later, and a full
  // cycle takes 150.
  const int delays[] = {90, 60};
  _ui_krn_image_set_data(spin, 2, frames, delays);
  _ui_krn_image_set_flags(spin, _ui_krn_image_flags(spin) | UI_IMAGE_ANIMATED);
  // Replaces the drawing with a log of names. Layouts and changes to nodes redraw too, so the log
  // is cleared before each timed part.
  g->node_redraw_hook = [](uiGraphTop*, uiGraphNode* n) { g_frames.emplace_back(n->name); };
  uiGraphNodeDesc d{};
  d.image = spin;
  d.mask_a = UI_GDESC_IMAGE;
  // One node gets the image by a change and the other, below, on being added, so both ways of
  // starting to watch the image are covered.
  ASSERT_EQ(_ui_graph_modify_node(g, node("b"), &d), 1);
  d.name = "e";
  ASSERT_NE(_ui_graph_add_node(g, &d, nullptr), nullptr);
  _ui_graph_add_link(g, nullptr, nullptr, root, node("e"), nullptr, 1);
  layout();
  g_frames.clear();
  tick(89);
  EXPECT_TRUE(g_frames.empty());
  tick(1);
  // Sorted because the order in which the nodes are redrawn is not what is being tested.
  std::sort(g_frames.begin(), g_frames.end());
  EXPECT_EQ(g_frames, (std::vector<std::string>{"b", "e"})) << "each node with the image, at each frame";
  // A node that leaves, or takes another image, is no longer redrawn; the
  // last watcher gone, the image's timer stops.
  _ui_graph_delete_node(g, node("e"));
  g_frames.clear();
  tick(60);
  EXPECT_EQ(g_frames, std::vector<std::string>{"b"});
  d.image = DB_HANDLE_ERROR;
  d.mask_a = UI_GDESC_IMAGE;
  _ui_graph_modify_node(g, node("b"), &d);
  g_frames.clear();
  // Longer than a full cycle of 150, so any frame still running would be seen.
  tick(200);
  EXPECT_TRUE(g_frames.empty());
  EXPECT_EQ(_ui_krn_image_timer(spin), nullptr);
}

}  // namespace

namespace {

int g_style_redraws = 0;

TEST_P(GraphPointer, ANodeStyleNameResolvesForTheComponent) {
  // One style defines the TreeRow part and the other only TreeNode. The difference decides whether
  // a node using it gets UI_GNODE_FULL_ROW.
  const int rowy = _ui_style_load_file("rowy.sdf", 0, -1, "[TreeRow]\nBGColor = Red\n");
  const int plain = _ui_style_load_file("plain.sdf", 0, -1, "[TreeNode]\nBGColor = Blue\n");
  ASSERT_GE(rowy, 1);
  ASSERT_GE(plain, 1);
  ASSERT_NE(rowy, plain);
  g->node_redraw_hook = [](uiGraphTop*, uiGraphNode*) { ++g_style_redraws; };
  struct Case {
    const char* what;
    bool add;
    const char* style;
    int expected_style;  // -1: the node keeps none
    bool full_row;
    int redraws;  // a modify's
  };
  const Case cases[] = {
      {"added with a row style", true, "rowy.sdf", rowy, true, 0},
      {"added with a node style", true, "plain.sdf", plain, false, 0},
      {"changed to the row style", false, "rowy.sdf", rowy, true, 1},
      {"the same again", false, "rowy.sdf", rowy, true, 0},
      {"back to the node style", false, "plain.sdf", plain, false, 1},
  };
  int serial = 0;
  // Kept between cases: the changes in the later cases act on the node added last, which starts
  // out with the plain style.
  uiGraphNode* n = nullptr;
  for (const Case& c : cases) {
    uiGraphNodeDesc d{};
    d.style_name = c.style;
    d.mask_b = UI_GDESC_B_STYLE;
    g_style_redraws = 0;
    if (c.add) {
      const std::string name = "s" + std::to_string(serial++);
      d.name = name.c_str();
      n = _ui_graph_add_node(g, &d, nullptr);
      ASSERT_NE(n, nullptr);
      _ui_graph_add_link(g, nullptr, nullptr, root, n, nullptr, 1);
      layout();
    } else {
      // A marker value: a real change of style resets the width to 0, while setting the same style
      // again leaves the 33 and redraws nothing.
      n->label_width = 33;
      ASSERT_EQ(_ui_graph_modify_node(g, n, &d), 1);
      EXPECT_EQ(g_style_redraws, c.redraws) << c.what;
      EXPECT_EQ(n->label_width, c.redraws != 0 ? 0 : 33) << c.what << ": measured again";
    }
    EXPECT_EQ(static_cast<int>(n->style), c.expected_style) << c.what;
    EXPECT_STREQ(n->style_name, c.style) << c.what;
    EXPECT_EQ((n->flags & UI_GNODE_FULL_ROW) != 0, c.full_row) << c.what;
  }
  // A name that does not resolve leaves the node's style.
  put(76, 0);  // StyleAware off: an unknown file is refused
  uiGraphNodeDesc d{};
  d.style_name = "nope.sdf";
  d.mask_b = UI_GDESC_B_STYLE;
  {
    zvt::CaptureStd quiet(2);
    _ui_graph_modify_node(g, n, &d);
    EXPECT_NE(quiet.text().find("Could not open style definition file 'nope.sdf'"), std::string::npos);
  }
  // The handle and the name both stay as the last case left them, so a refused change does not
  // leave the two out of step.
  EXPECT_EQ(static_cast<int>(n->style), plain);
  EXPECT_STREQ(n->style_name, "plain.sdf");
  _ui_graph_destroy(g);
  g = nullptr;
}

// Run in windows mode only, since the fixture depends on timers and on the message loop in tick.
INSTANTIATE_TEST_SUITE_P(Windows, GraphPointer, ::testing::Values(zvt::UiMode::windows));

}  // namespace
