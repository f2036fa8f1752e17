// Nodes through the description record: adding, modifying and inquiring,
// the display text from prefix, label, append and indicator, help texts and
// the selection the record asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/capture.h"
#include "uitree/graph.h"

namespace {

// Descriptor 2 is captured from before the body runs until the text has been read, so a check
// placed inside the body can test a return value while its message is collected.
template <typename F>
std::string gd_stderr_of(F&& body) {
  zvt::CaptureStd capture(2);
  body();
  return capture.text();
}

// The text is composed into a pooled buffer, so it is copied out before the buffer goes back to
// the pool. A null buffer reads as an empty string.
std::u16string text_of(uiGraphTop* g, uiGraphNode* n) {
  WCHAR* buffer = nullptr;
  _ui_graph_get_node_text(g, n, &buffer);
  std::u16string out(buffer != nullptr ? buffer : u"");
  _ui_graph_release_text(_ui_graph_text_pool(), &buffer);
  return out;
}

// Each test gets its own graph, so counts and the active node start afresh.
class GraphDesc : public ::testing::Test {
 protected:
  void SetUp() override { g = _ui_graph_alloc_top(0); }
  void TearDown() override { _ui_graph_destroy(g); }
  uiGraphNode* add(const char* name, const char* parent = nullptr, const WCHAR* label = nullptr) {
    uiGraphNodeDesc d{};
    d.name = name;
    d.label = label;
    uiGraphNode* n = _ui_graph_add_node(g, &d, nullptr);
    // A refused node is returned as null and never linked. The parent is looked up by name and
    // passed on unchecked, so it must have been added before its children.
    if (n != nullptr && parent != nullptr) {
      _ui_graph_add_link(g, nullptr, nullptr, _ui_graph_find_node(g, parent), n, nullptr, 1);
    }
    return n;
  }
  uiGraphTop* g = nullptr;
};

TEST_F(GraphDesc, AddingRefusesBadAndExistingNames) {
  // Starts at -1, a value the call does not report, so the 1 below shows that the call wrote it.
  int added = -1;
  uiGraphNodeDesc d{};
  d.name = "n";
  d.label = u"first";
  uiGraphNode* n = _ui_graph_add_node(g, &d, &added);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(g->active, n);  // the first node becomes active
  struct Case {
    const char* name;
    const char* message;
  };
  for (const Case& c : {Case{nullptr, "_ui_graph_add_node: No name given for Node"},
                        Case{"", "_ui_graph_add_node: Node name of zero length"},
                        Case{"n", "_ui_graph_add_node: Node named <n> already exists"}}) {
    d.name = c.name;
    // A different label from the first, so that the text check after the loop would show a refused
    // duplicate overwriting the existing node.
    d.label = u"second";
    const std::string err = gd_stderr_of([&] { EXPECT_EQ(_ui_graph_add_node(g, &d, &added), nullptr); });
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(added, 0);
  }
  EXPECT_EQ(text_of(g, n), u"first");
  EXPECT_EQ(g->nodes_in_use, 1);
}

TEST_F(GraphDesc, TextFromPrefixLabelAppendAndIndicator) {
  ui_tree_ntype_t t{};
  t.name = "box";
  t.prefix = u"[";
  t.append = u"]";
  ASSERT_NE(_ui_graph_add_node_type(g, &t), nullptr);
  uiGraphNodeDesc d{};
  d.name = "x1";
  d.label = u"x";
  d.type_name = "box";
  // The type name is paired with its mask bit, while name and label are given here without one.
  d.mask_a = UI_GDESC_TYPE;
  uiGraphNode* x = _ui_graph_add_node(g, &d, nullptr);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(text_of(g, x), u"[x]");
  add("child", "x1");
  EXPECT_EQ(text_of(g, x), u"[x]");  // children not indicated
  // Text is composed on each request, so setting the flag directly is enough for the next call to
  // see it. The dots follow the append text and go once the node is expanded.
  g->flags |= UI_GRAPH_INDICATE_CHILDREN;
  EXPECT_EQ(text_of(g, x), u"[x]...");
  _ui_graph_set_node_expanded(x, 1);
  EXPECT_EQ(text_of(g, x), u"[x]");
  // Without a label the name shows; a type without prefix takes the default's.
  ui_tree_ntype_t def{};
  def.name = "Default";
  def.prefix = u"<";
  _ui_graph_add_node_type(g, &def);
  EXPECT_EQ(text_of(g, _ui_graph_find_node(g, "child")), u"<child");
  // Help texts: the node's, else its type's, else the default type's.
  EXPECT_EQ(_ui_graph_get_node_helptext(x), nullptr);
}

// The hook lambda captures nothing, so its count lives outside the fixture and has to be reset by
// the test that uses it.
int g_redraws = 0;

TEST_F(GraphDesc, ModifyRedrawsOnlyWhatIsDrawn) {
  uiGraphNode* n = add("n");
  g->node_redraw_hook = [](uiGraphTop*, uiGraphNode*) { ++g_redraws; };
  g_redraws = 0;
  struct Case {
    const char* what;
    unsigned mask;
    // Sets just the field that the case's mask bit selects.
    void (*fill)(uiGraphNodeDesc*);
    bool redraws;
  };
  const std::vector<Case> cases = {
      {"user value", UI_GDESC_USER, [](uiGraphNodeDesc* d) { d->user_value = 7; }, false},
      {"row colour 255 unset", UI_GDESC_ROW_COLOUR, [](uiGraphNodeDesc* d) { d->row_colour = 255; }, false},
      {"help", UI_GDESC_HELP, [](uiGraphNodeDesc* d) { d->help = u"h"; }, false},
      {"foreground", UI_GDESC_FOREGROUND, [](uiGraphNodeDesc* d) { d->foreground = 3; }, true},
      {"sensitive", UI_GDESC_SENSITIVE, [](uiGraphNodeDesc* d) { d->sensitive = 0; }, true},
      {"check state mixed", UI_GDESC_CHECK_STATE, [](uiGraphNodeDesc* d) { d->check_state = 2; }, true},
      {"label", UI_GDESC_LABEL, [](uiGraphNodeDesc* d) { d->label = u"L"; }, true},
  };
  for (const Case& c : cases) {
    // A fresh record per case keeps one case's fields out of the next, but the node is shared, so
    // the changes add up and are checked after the loop.
    uiGraphNodeDesc d{};
    d.name = "n";
    d.mask_a = c.mask;
    c.fill(&d);
    EXPECT_EQ(_ui_graph_modify_node(g, n, &d), 1) << c.what;
    // The exact count also catches a node drawn twice for one change.
    EXPECT_EQ(g_redraws, c.redraws ? 1 : 0) << c.what;
    g_redraws = 0;
  }
  EXPECT_EQ(n->user_value, 7);
  EXPECT_EQ(n->flags & UI_GNODE_MIXED, UI_GNODE_MIXED);
  EXPECT_EQ(_ui_graph_get_node_helptext(n)[0], u'h');
  uiGraphNodeDesc d{};
  // The record needs no name here, as the node itself is passed; an unknown type makes the whole
  // call answer 0.
  d.mask_a = UI_GDESC_TYPE;
  d.type_name = "nosuch";
  const std::string err = gd_stderr_of([&] { EXPECT_EQ(_ui_graph_modify_node(g, n, &d), 0); });
  EXPECT_NE(err.find("_ui_graph_modify_node: NodeType <nosuch> unknown"), std::string::npos);
}

TEST_F(GraphDesc, InquireChildrenInChildOrderWithAClosingNull) {
  // Set before the children are added: c, A, b go in and A, b, c come out, so the list does not
  // follow insertion order.
  _ui_graph_set_childorder(g, 3);
  add("p");
  for (const char* c : {"c", "A", "b"}) add(c, "p");
  uiGraphNodeDesc d{};
  d.mask_a = UI_GDESC_CHILDREN | UI_GDESC_CHILD_COUNT | UI_GDESC_PARENTS | UI_GDESC_TYPE | UI_GDESC_VISIBLE;
  ASSERT_EQ(_ui_graph_inquire_node(_ui_graph_find_node(g, "p"), &d), 1);
  EXPECT_EQ(d.child_count, 3);
  ASSERT_NE(d.children, nullptr);
  std::vector<std::string> names;
  // Walks to the closing null rather than using child_count, so a missing terminator would run
  // past the array.
  for (const char** p = d.children; *p != nullptr; ++p) names.emplace_back(*p);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "c"}));
  // A node without parents still gets a list, whose first entry is the closing null.
  EXPECT_EQ(d.parents[0], nullptr);
  EXPECT_STREQ(d.type_name, "Default");
  EXPECT_EQ(d.visible, 1);
  ASSERT_EQ(_ui_graph_inquire_node(_ui_graph_find_node(g, "b"), &d), 1);
  EXPECT_STREQ(d.parents[0], "p");
  EXPECT_EQ(d.parents[1], nullptr);
}

TEST_F(GraphDesc, SelectionThroughTheRecordFollowsThePolicy) {
  uiGraphNode* a = add("a");
  uiGraphNode* b = add("b");
  uiGraphNodeDesc d{};
  d.mask_a = UI_GDESC_SELECTED;
  d.selected = 1;
  _ui_graph_set_selpol(g, 2);
  // The active node is a, the first one added, so changing the policy alone already selects
  // something.
  EXPECT_EQ(g->selected_head, g->active);  // browse selects the active node
  EXPECT_EQ(_ui_graph_modify_node(g, b, &d), 1);
  // Selecting b replaces a instead of joining it, and the active node moves along.
  EXPECT_EQ(g->selected_count, 1);
  EXPECT_EQ(g->selected_head, b);
  EXPECT_EQ(g->active, b);
  d.selected = 0;
  const std::string err = gd_stderr_of([&] { EXPECT_EQ(_ui_graph_modify_node(g, b, &d), 0); });
  EXPECT_NE(err.find("Cannot unselect current Node in browse selection mode"), std::string::npos);
  _ui_graph_set_selpol(g, 3);
  d.selected = 1;
  // Under policy 3 selections add up: with a and b both requested the count is 2, whether or not b
  // was still selected from before.
  _ui_graph_modify_node(g, a, &d);
  _ui_graph_modify_node(g, b, &d);
  EXPECT_EQ(g->selected_count, 2);
  // Policy 0 drops the existing selection at once, and the request below, still asking for
  // selected 1, is then refused.
  _ui_graph_set_selpol(g, 0);
  EXPECT_EQ(g->selected_count, 0);
  const std::string none = gd_stderr_of([&] { EXPECT_EQ(_ui_graph_modify_node(g, a, &d), 0); });
  EXPECT_NE(none.find("Selection disabled"), std::string::npos);
}

}  // namespace
