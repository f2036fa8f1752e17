// Input that becomes selection and activation, with the Tree class's rules
// recorded: which rule each gesture and key reaches, with what.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph_build.h"
#include "testkit/capture.h"
#include "uitree/graph.h"

namespace {

// The rule lambdas capture nothing and log here instead, so the log outlives a single call. SetUp
// and each table case clear it, otherwise entries from one gesture would count against the next.
std::vector<std::string> g_calls;

std::string who(uiGraphNode* node) { return node != nullptr ? node->name : "-"; }

// The initialisers are positional, so the null slots keep the later rules in their places; adding
// or moving a member of uiGraphTreeRules means reordering this table too.
const uiGraphTreeRules kRecorded = {
    [](uiGraphTop*, uiGraphNode* n, int reason) {
      g_calls.push_back("click " + who(n) + " " + std::to_string(reason));
      return 1;
    },
    [](uiGraphTop*, uiGraphNode* n) {
      g_calls.push_back("toggle " + who(n));
      return 1;
    },
    [](uiGraphTop*, uiGraphNode* n) {
      g_calls.push_back("collapse " + who(n));
      return 1;
    },
    [](uiGraphTop*, uiGraphNode* n) {
      g_calls.push_back("expand " + who(n));
      return 1;
    },
    [](uiGraphTop*) {
      g_calls.push_back("empty");
      return 1;
    },
    nullptr,
    [](uiGraphTop*, uiGraphNode* n, int) {
      g_calls.push_back("activate " + who(n));
      return 1;
    },
    // Down moves the active node to the next visible one.
    [](uiGraphTop* g, int direction, int select_mode) {
      g_calls.push_back("direction " + std::to_string(direction) + " " + std::to_string(select_mode));
      // Only direction 2 moves anything, so the recorded rule has a real effect on the active node
      // and, through select_mode, on the selection. From a it goes to b.
      if (direction == 2 && g->active != nullptr) {
        _ui_graph_set_active_node(g, _ui_graph_next_visible_node(g->active), 1, select_mode);
      }
      return 1;
    },
    [](uiGraphTop*, uiGraphNode* from, uiGraphNode* to) {
      // The range is only logged, no node is selected here, so selected counts in the key test
      // come from the direction rule.
      g_calls.push_back("range " + who(from) + " " + who(to));
      return 1;
    },
    nullptr,
    nullptr,
    [](uiGraphTop*, int code) {
      g_calls.push_back("fire " + std::to_string(code));
      return 1;
    },
    [] { return 1; },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

class GraphInput : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g = _ui_graph_alloc_top(0);
    g->rules = &kRecorded;
    g->row_height = 20;
    g->indent_step = 40;
    g->char_width = 8;
    g->window_width = 300;
    g->window_height = 300;
    g->flags |= UI_GRAPH_KEY_NAVIGATION;
    root = add("root", nullptr);
    // Set before the children are added, so that they are visible when the layout places them.
    root->flags |= UI_GNODE_EXPANDED;
    for (const char* n : {"a", "b", "c"}) add(n, root);
    _ui_graph_relayout(g);  // rows at y 5, 30, 55, 80
    // The node list is circular with g->all as its head, so the walk ends on returning to it.
    // Widths are overwritten after the layout to give each node a known hit area of 100 pixels.
    for (uiGraphNode* n = g->all.next; n != &g->all; n = n->next) n->width = 100;
  }
  void TearDown() override { _ui_graph_destroy(g); }
  uiGraphNode* add(const char* name, uiGraphNode* parent) {
    return graph_tests::add_node(g, name, parent);
  }
  uiGraphNode* node(const char* name) { return _ui_graph_find_node(g, name); }
  uiGraphTop* g = nullptr;
  uiGraphNode* root = nullptr;
};

TEST_F(GraphInput, GesturesReachTheirRules) {
  g->check_mode = 1;
  g->check_width = 12;
  node("c")->flags &= ~UI_GNODE_SENSITIVE;
  // Every negative x counts as root's expander, whatever the y. The case at (-5, 400) therefore
  // reaches an expander although no row lies at 400.
  g->indicator_at = [](uiGraphTop* graph, int x, int) { return x < 0 ? _ui_graph_find_node(graph, "root") : nullptr; };
  struct Case {
    const char* what;
    int policy, x, y, flags, gesture;
    int result, out;
    std::string call;
  };
  // With a check box 12 pixels wide, ax + 2 falls inside it and ax + 20 falls on the node beyond
  // it.
  const int ax = node("a")->x;
  const int ay = node("a")->y + 1;
  // Gestures 86, 87 and 88 reach the click rule as reasons 89, 90 and 91. The out value tells the
  // outcomes apart: 2 for a click, 2048 for a toggle, 1 for the expander, 0 for nothing hit. Root
  // is expanded, so its expander collapses it.
  const Case cases[] = {
      {"left press on a", 3, ax + 20, ay, 0, 86, 1, 2, "click a 89"},
      {"right press on a", 3, ax + 20, ay, UI_GINPUT_RIGHT, 87, 1, 2, "click a 90"},
      {"keyboard", 4, ax + 20, ay, 0, 88, 1, 2, "click a 91"},
      {"in the check box", 3, ax + 2, ay, 0, 86, 1, 2048, "toggle a"},
      {"anywhere without selection", 0, ax + 20, ay, 0, 86, 1, 2048, "toggle a"},
      {"attribute window by row", 3, 5000, ay, UI_GINPUT_ATTR_WINDOW, 86, 1, 2, "click a 89"},
      {"insensitive node", 3, node("c")->x + 20, node("c")->y + 1, 0, 86, 0, 0, ""},
      {"expander", 3, -5, 400, 0, 86, 0, 1, "collapse root"},
      {"empty space", 3, 5, 400, 0, 86, 0, 0, "empty"},
  };
  for (const Case& c : cases) {
    g_calls.clear();
    g->selection_policy = c.policy;
    int out = 0;
    EXPECT_EQ(_ui_graph_process_select_action(g, nullptr, nullptr, c.x, c.y, c.flags, c.gesture, &out), c.result)
        << c.what;
    EXPECT_EQ(out, c.out) << c.what;
    EXPECT_EQ(g_calls.empty() ? "" : g_calls[0], c.call) << c.what;
  }
  // A press taken by rich text is not a selection.
  g->flags |= UI_GRAPH_RICH_PRESS;
  // The flag works once: the press returns 0 with out 1, reaches no rule, and clears the flag for
  // the next press.
  int out = 0;
  g_calls.clear();
  EXPECT_EQ(_ui_graph_process_select_action(g, nullptr, nullptr, ax + 20, ay, 0, 86, &out), 0);
  EXPECT_EQ(out, 1);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(g->flags & UI_GRAPH_RICH_PRESS, 0);
  // Activation: the node, or its check box.
  g->selection_policy = 3;
  g_calls.clear();
  _ui_graph_process_activate_action(g, nullptr, nullptr, ax + 20, ay, 0);
  _ui_graph_process_activate_action(g, nullptr, nullptr, ax + 2, ay, 0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"activate a", "toggle a"}));
}

TEST_F(GraphInput, KeysMoveTheActiveNodeAndSelect) {
  struct Case {
    const char* what;
    int policy, flags;
    std::vector<std::string> calls;
    const char* active;
    int selected;
  };
  // Shift+Down first moves to b through the direction rule, then asks for the range from the
  // anchor a to b, and the active node ends up back on a. Ctrl passes select mode 0, so b becomes
  // active unselected.
  const Case cases[] = {
      {"extended Down", 4, 0, {"direction 2 1", "fire 91"}, "b", 1},
      {"Ctrl+Down moves only", 4, UI_GINPUT_CTRL, {"direction 2 0", "fire 91"}, "b", 0},
      {"Shift+Down selects the range", 4, UI_GINPUT_SHIFT, {"direction 2 1", "range a b"}, "a", 1},
      {"multiple Down", 3, 0, {"direction 2 1"}, "b", 0},
  };
  for (const Case& c : cases) {
    g_calls.clear();
    _ui_graph_set_selpol(g, c.policy);
    _ui_graph_unselect_all_nodes(g);
    // Each key moves the active node, so both it and the anchor go back to a before the next case.
    g->active = node("a");
    g->anchor = node("a");
    EXPECT_EQ(_ui_graph_process_key(g, 2, c.flags), 1) << c.what;
    EXPECT_EQ(g_calls, c.calls) << c.what;
    EXPECT_STREQ(who(g->active).c_str(), c.active) << c.what;
    EXPECT_EQ(g->selected_count, c.selected) << c.what;
  }
  g->flags &= ~UI_GRAPH_KEY_NAVIGATION;
  EXPECT_EQ(_ui_graph_process_key(g, 2, 0), 0);
}

TEST_F(GraphInput, SelectedNamesInSelectionOrder) {
  _ui_graph_select_node(g, node("c"), 1, 0);
  _ui_graph_select_node(g, node("a"), 1, 0);
  char** names = nullptr;
  int count = 0;
  ASSERT_EQ(_ui_graph_get_selected_nodes(g, &names, &count), 1);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(names[0], "c");
  EXPECT_STREQ(names[1], "a");
  // The array carries a null entry after its last name, so it can be walked without the count.
  EXPECT_EQ(names[2], nullptr);
  g->selected_count = 3;  // a queue that does not match its count
  zvt::CaptureStd capture(2);
  EXPECT_EQ(_ui_graph_get_selected_nodes(g, &names, &count), 0);
  EXPECT_NE(capture.text().find("bad number of items on selection queue (Found 2, expected 3)"), std::string::npos);
  // The true count is put back before TearDown destroys the graph.
  g->selected_count = 2;
}

}  // namespace
