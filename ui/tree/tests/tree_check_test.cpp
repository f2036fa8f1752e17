// Check states under AutoCheck: a change spreads down to the descendants and
// up through the ancestors, each redrawn once when the hold ends; without
// AutoCheck only the node changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tree_fixture.h"
#include "uitree/graph.h"
#include "uitree/tree_data.h"

namespace {

std::vector<std::string> g_check_drawn;

class TreeCheck : public tree_fixture::TreeComponent {
 protected:
  void SetUp() override {
    TreeComponent::SetUp();
    g = _ui_graph_alloc_top(0);
    g->component = tree_;
    g->node_redraw_hook = [](uiGraphTop*, uiGraphNode* n) { g_check_drawn.emplace_back(n->name); };
    // root - p - {x - x1, y}
    add("root", nullptr);
    add("p", "root");
    add("x", "p");
    add("x1", "x");
    add("y", "p");
    for (uiGraphNode* n = g->all.next; n != &g->all; n = n->next) n->flags |= UI_GNODE_VISIBLE | UI_GNODE_EXPANDED;
    put(540, 1);  // AutoCheck
  }
  void TearDown() override {
    _ui_graph_destroy(g);
    TreeComponent::TearDown();
  }
  void add(const char* name, const char* parent) {
    uiGraphNodeDesc d{};
    d.name = name;
    uiGraphNode* n = _ui_graph_add_node(g, &d, nullptr);
    if (parent != nullptr) _ui_graph_add_link(g, nullptr, nullptr, _ui_graph_find_node(g, parent), n, nullptr, 1);
  }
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

TEST_F(TreeCheck, AStateSpreadsDownAndUp) {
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
  put(540, 0);
  check("x", 1);
  EXPECT_EQ(states(), "mmc-m");
  EXPECT_EQ(g_check_drawn, std::vector<std::string>{"x"});
}

TEST_F(TreeCheck, ACycleEnds) {
  // x1 becomes p's parent too: p - x - x1 - p.
  _ui_graph_add_link(g, nullptr, nullptr, _ui_graph_find_node(g, "x1"), _ui_graph_find_node(g, "p"), nullptr, 1);
  check("p", 1);
  EXPECT_EQ(states().substr(1), "cccc");
  check("x1", 0);
  SUCCEED() << "both walks ended";
}

}  // namespace
