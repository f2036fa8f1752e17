// Check states under AutoCheck: a change spreads down to the descendants and
// up through the ancestors, each redrawn once when the hold ends; without
// AutoCheck only the node changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tree_ops_test.h"
#include "uitree/graph.h"
#include "uitree/tree_data.h"

namespace {

std::vector<std::string> g_check_drawn;

class TreeCheck : public tree_ops_tests::TreeOps {
 protected:
  void SetUp() override {
    TreeOps::SetUp();
    t_ = tree("(t.AutoCheck 1)");
    ASSERT_NE(t_, DB_HANDLE_ERROR) << said_;
    // root - p - {x - x1, y}
    for (const auto& [name, parent] : {std::pair<const char*, const char*>{"root", nullptr}, {"p", "root"},
                                       {"x", "p"}, {"x1", "x"}, {"y", "p"}})
      ASSERT_EQ(insert(nullptr, name, parent), 0) << said_;
    for (const char* name : {"root", "p", "x"}) ASSERT_EQ(op(UI_item_modify_Op, name, UI_expanded_Attr, 1, 0), 0) << said_;
    g = data(t_)->graph;
    // What the graph asks to be redrawn, instead of the rows.
    g->node_redraw_hook = [](uiGraphTop*, uiGraphNode* n) { g_check_drawn.emplace_back(n->name); };
  }
  void put(int id, int value) { _ui_attr_modify_int(t_, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value))); }
  void check(const char* name, int state) {
    uiGraphNodeDesc d{};
    d.check_state = state;
    d.mask_a = UI_GDESC_CHECK_STATE;
    g_check_drawn.clear();
    _ui_graph_modify_node(g, _ui_graph_find_node(g, name), &d);
  }
  std::string states() {
    std::string out;
    for (const char* name : {"root", "p", "x", "x1", "y"}) {
      const int f = _ui_graph_find_node(g, name)->flags;
      out += (f & UI_GNODE_MIXED) != 0 ? 'm' : (f & UI_GNODE_CHECKED) != 0 ? 'c' : '-';
    }
    return out;
  }
  uiGraphTop* g = nullptr;
};

TEST_P(TreeCheck, AStateSpreadsDownAndUp) {
  struct Step {
    const char* node;
    int state;
    const char* states;  // root p x x1 y
    std::vector<std::string> drawn;
  };
  const Step steps[] = {
      {"x", 1, "mmcc-", {"x", "x1", "p", "root"}},
      {"y", 1, "ccccc", {"y", "p", "root"}},
      {"x1", 0, "mm--c", {"x1", "x", "p", "root"}},
      {"root", 1, "ccccc", {"root", "p", "x", "x1"}},
      {"p", 0, "-----", {"p", "x", "x1", "y", "root"}},
      // Mixed asked of a node takes what its children agree on.
      {"x", 2, "-----", {"x"}},
      {"y", 2, "mm--m", {"y", "p", "root"}},
  };
  for (const Step& s : steps) {
    check(s.node, s.state);
    EXPECT_EQ(states(), s.states) << s.node << " " << s.state;
    std::vector<std::string> drawn = g_check_drawn;
    std::vector<std::string> expected = s.drawn;
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected) << s.node << " " << s.state << ": each once, after the hold";
  }
  // Without AutoCheck only the node changes.
  put(UI_auto_check_Attr, 0);
  check("x", 1);
  EXPECT_EQ(states(), "mmc-m");
  EXPECT_EQ(g_check_drawn, std::vector<std::string>{"x"});
}

TEST_P(TreeCheck, ACycleEnds) {
  // x1 becomes p's parent too: p - x - x1 - p.
  _ui_graph_add_link(g, nullptr, nullptr, _ui_graph_find_node(g, "x1"), _ui_graph_find_node(g, "p"), nullptr, 1);
  check("p", 1);
  EXPECT_EQ(states().substr(1), "cccc");
  check("x1", 0);
  SUCCEED() << "both walks ended";
}

INSTANTIATE_TEST_SUITE_P(Windows, TreeCheck, ::testing::Values(zvt::UiMode::windows));

}  // namespace
