// Drawing the graph without graphics (display type 0): holds and flushes,
// visibility through expanding and collapsing, the default layout, and
// measuring through the graph's hook with a fixed-width font.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "graph_build.h"
#include "testkit/capture.h"
#include "tree_ops_test.h"
#include "uikernel/event_loop.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/services.h"
#include "uitree/graph.h"

namespace {

std::map<std::string, int> g_drawn;
int g_layouts = 0;
int g_measured = 0;

class GraphDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    g_drawn.clear();
    g_layouts = 0;
    g_measured = 0;
    g = _ui_graph_alloc_top(0);
    g->row_height = 20;
    g->indent_step = 40;
    g->line_height = 16;
    g->window_width = 400;
    g->window_height = 300;
    g->node_redraw_hook = [](uiGraphTop* graph, uiGraphNode* node) {
      ++g_drawn[node->name];
      _ui_graph_default_node_redraw(graph, node);
    };
    g->layout = [](uiGraphTop* graph) {
      ++g_layouts;
      _ui_graph_default_layout(graph);
    };
    // Eight pixels a character.
    g->measure = [](uiGraphTop*, uiGraphNode*, const WCHAR* text, int* width, int* height) {
      ++g_measured;
      int n = 0;
      while (text[n] != 0) ++n;
      *width = 8 * n;
      *height = 16;
    };
  }
  void TearDown() override { _ui_graph_destroy(g); }
  uiGraphNode* add(const char* name, uiGraphNode* parent = nullptr) {
    return graph_tests::add_node(g, name, parent);
  }
  uiGraphTop* g = nullptr;
};

TEST_F(GraphDisplay, AHoldDefersDrawingToOneLayout) {
  ++g->hold;
  add("a");
  add("bb");
  add("ccc");
  EXPECT_TRUE(g_drawn.empty());
  EXPECT_EQ(g_layouts, 0);
  _ui_graph_release_hold(g);
  EXPECT_EQ(g_layouts, 1);
  EXPECT_EQ(g_drawn, (std::map<std::string, int>{{"a", 1}, {"bb", 1}, {"ccc", 1}}));
  EXPECT_EQ(g->node_redraw_count, 0);
  // Placed in one column, measured through the hook: the text and scale(2).
  uiGraphNode* bb = _ui_graph_find_node(g, "bb");
  EXPECT_EQ(bb->x, 10);
  EXPECT_EQ(bb->y, 5 + 25);
  EXPECT_GE(bb->width, 16);
  EXPECT_EQ(bb->height, 20);
  EXPECT_GT(g->canvas_width, 0);
  EXPECT_EQ(g->canvas_height, 5 + 3 * 25 - 5);
}

TEST_F(GraphDisplay, CollapsingHidesEveryDescendant) {
  uiGraphNode* root = add("root");
  uiGraphNode* a = add("a", root);
  uiGraphNode* a1 = add("a1", a);
  _ui_graph_expand_node(root);
  _ui_graph_expand_node(a);
  ASSERT_NE(a1->x, -1);
  EXPECT_EQ(root->visible_children, 1);
  _ui_graph_collapse_node(root);
  for (uiGraphNode* n : {a, a1}) {
    EXPECT_EQ(n->flags & UI_GNODE_VISIBLE, 0) << n->name;
    EXPECT_EQ(n->x, -1) << n->name;
    EXPECT_EQ(n->new_y, -1) << n->name;
  }
  EXPECT_EQ(root->visible_children, 0);
  EXPECT_EQ(_ui_graph_next_visible_node(root), nullptr);
  _ui_graph_expand_node(root);
  EXPECT_NE(a1->flags & UI_GNODE_VISIBLE, 0);  // a stayed expanded
  EXPECT_EQ(_ui_graph_next_visible_node(root), a);
  EXPECT_EQ(_ui_graph_next_visible_node(a), a1);
  EXPECT_EQ(_ui_graph_prev_visible_node(a1), a);
}

// A cycle of links and a deep chain: collapsing and expanding end, and
// every node changes once.
TEST_F(GraphDisplay, CyclesAndDeepChainsCollapseAndExpand) {
  uiGraphNode* a = add("a");
  uiGraphNode* b = add("b", a);
  _ui_graph_add_link(g, nullptr, nullptr, b, a, nullptr, 1);
  _ui_graph_expand_node(a);
  _ui_graph_expand_node(b);
  _ui_graph_collapse_node(a);
  EXPECT_EQ(b->flags & UI_GNODE_VISIBLE, 0);
  _ui_graph_expand_node(a);
  EXPECT_NE(b->flags & UI_GNODE_VISIBLE, 0);
  ++g->hold;
  uiGraphNode* top = add("top");
  uiGraphNode* at = top;
  for (int i = 0; i < 20000; ++i) {
    at->flags |= UI_GNODE_EXPANDED;
    at = add(("d" + std::to_string(i)).c_str(), at);
  }
  _ui_graph_release_hold(g);
  _ui_graph_collapse_node(top);
  EXPECT_EQ(at->flags & UI_GNODE_VISIBLE, 0);
  struct Count {
    int n = 0;
  } count;
  _ui_graph_enum_subtree(&count, nullptr, g, top, [](void* c, void*, const char*, void*, void*) {
    ++static_cast<Count*>(c)->n;
    return 1;
  }, nullptr, nullptr);
  EXPECT_EQ(count.n, 20001);
}

// A parent whose expander comes or goes is redrawn only where an
// indicator beside it shows the expander.
TEST_F(GraphDisplay, AParentsExpanderIsRedrawnOnlyWithAnIndicator) {
  uiGraphNode* p = add("p");
  uiGraphNode* c = add("c", p);
  _ui_graph_expand_node(p);
  for (const bool indicator : {false, true}) {
    g->indicator_at = indicator ? +[](uiGraphTop*, int, int) -> uiGraphNode* { return nullptr; } : nullptr;
    g_drawn.clear();
    _ui_graph_set_node_visible(c, 0);
    _ui_graph_set_node_visible(c, 1);
    EXPECT_EQ(g_drawn.count("p"), indicator ? 1u : 0u) << indicator;
  }
}

TEST_F(GraphDisplay, AQueuedNodeThatIsHiddenIsNotDrawn) {
  uiGraphNode* n = add("n");
  _ui_graph_relayout(g);
  g_drawn.clear();
  ++g->hold;
  _ui_graph_draw_node(g, n);
  EXPECT_EQ(g->node_redraw_count, 1);
  _ui_graph_set_node_visible(n, 0);
  _ui_graph_release_hold(g);
  EXPECT_EQ(g_drawn.count("n"), 0u);
  EXPECT_EQ(n->flags & UI_GNODE_REDRAW, 0);
  _ui_graph_set_node_visible(n, 1);  // laid out and drawn again at once
  EXPECT_EQ(g_drawn["n"], 1);
  g_drawn.clear();
  ++g->hold;
  _ui_graph_draw_node(g, n);
  EXPECT_EQ(g->node_redraw_count, 1);  // queued again
  _ui_graph_release_hold(g);
  EXPECT_EQ(g_drawn["n"], 1);
}

TEST_F(GraphDisplay, TheDefaultLayoutStartsAColumnAtThe21stNode) {
  ++g->hold;
  for (int i = 0; i < 21; ++i) add(("n" + std::to_string(i)).c_str());
  add("n100");  // the widest label of the first column is n19's
  _ui_graph_release_hold(g);
  uiGraphNode* first = _ui_graph_find_node(g, "n0");
  uiGraphNode* last = _ui_graph_find_node(g, "n19");
  uiGraphNode* next = _ui_graph_find_node(g, "n20");
  EXPECT_EQ(last->x, first->x);
  EXPECT_EQ(next->y, first->y);
  EXPECT_EQ(next->x, first->x + 10 + last->width);
  EXPECT_EQ(_ui_graph_find_node(g, "n100")->y, first->y + 25);
}

TEST_F(GraphDisplay, WithoutRowMetricsNodesTakeTheRowHeight) {
  g->row_height = -1;
  uiGraphNode* n = add("n");
  int width = 0;
  int height = 0;
  g_measured = 0;
  _ui_graph_node_size(g, n, nullptr, &height);
  EXPECT_EQ(height, -1);
  EXPECT_EQ(g_measured, 0);
  _ui_graph_node_size(g, n, &width, &height);
  EXPECT_EQ(g_measured, 1);
  EXPECT_GE(width, 8);
}

// A node's height holds its text between the margins of the TreeNode part
// (its own style's when that defines it, else the graph's; at least 1
// each) and its own style's TreeRow margins, made even.
TEST_F(GraphDisplay, NodeHeightsTakeTheStylesMargins) {
  ui_styles_upcalls rows{};
  // Style 5 is the graph's; 7 defines both parts, 8 only the row.
  rows._ui_style_defines_part = [](int style, int part, int) {
    return (style == 7 && (part == 171 || part == 172)) || (style == 8 && part == 171) ? 1 : 0;
  };
  rows._ui_style_get_margins = [](int style, int part, int* m) {
    const int top_bottom[][4] = {{5, 172, 3, 4}, {7, 172, 5, 5}, {7, 171, 2, 2}, {8, 171, 1, 0}};
    m[0] = m[1] = m[2] = m[3] = 0;
    for (const auto& r : top_bottom) {
      if (r[0] == style && r[1] == part) m[1] = r[2], m[3] = r[3];
    }
    return 0;
  };
  const ui_styles_upcalls saved = ui_styles_upcalls_install(rows);
  g->row_height = 10;
  uiGraphNode* n = add("n");
  const struct {
    int graph_style;
    const char* style_name;
    int style, height;
  } cases[] = {
      {-1, nullptr, -1, 16 + 2},          // no style: 1 and 1
      {5, nullptr, -1, 16 + 7 + 1},       // the graph's, made even
      {5, "own", 7, 16 + 10 + 4},         // its own node and row parts
      {5, "row only", 8, 16 + 7 + 1},     // the graph's node part, its own row
  };
  for (const auto& c : cases) {
    g->style_id = static_cast<DBHandle>(c.graph_style);
    n->style_name = const_cast<char*>(c.style_name);
    n->style = static_cast<DBHandle>(c.style);
    int height = 0;
    _ui_graph_node_size(g, n, nullptr, &height);
    EXPECT_EQ(height, c.height) << c.style_name;
  }
  n->style_name = nullptr;
  ui_styles_upcalls_install(saved);
}

TEST_F(GraphDisplay, OverlappingNodesDrawNoLine) {
  uiGraphNode* p = add("p");
  uiGraphNode* c = add("c", p);
  _ui_graph_relayout(g);
  c->x = p->x;
  c->y = p->y;
  uiGraphLink* l = _ui_graph_find_link(g, p, c, nullptr);
  zvt::CaptureStd capture(2);
  _ui_graph_default_link_redraw(g, l, 1);
  EXPECT_NE(capture.text().find("_ui_graph_default_link_redraw: Nodes overlap"), std::string::npos);
}

// Without graphics every drawing call succeeds silently; with the row of
// the modes of window systems that are not built (never selected: put in
// place of mode 0's here) each one fails and is reported.
TEST_F(GraphDisplay, DrawingFailsOnlyWhereTheRowFails) {
  const int saved_type = _ui_display_type();
  _ui_set_display_type(0);
  _ui_set_windowless(0);
  uiGraphNode* p = add("p");
  uiGraphNode* c = add("c", p);
  p->flags |= UI_GNODE_EXPANDED;
  _ui_graph_set_node_visible(c, 1);
  _ui_graph_relayout(g);
  ASSERT_NE(c->x, -1);
  uiGraphLink* link = _ui_graph_find_link(g, p, c, nullptr);
  for (const int mode : {0, 1, 3}) {
    const ui_graph_sysdep* library = _ui_graph_set_sysdep(0, _ui_graph_get_sysdep(mode));
    zvt::CaptureStd capture(2);
    _ui_graph_default_node_redraw(g, p);
    _ui_graph_default_link_redraw(g, link, 0);
    _ui_graph_erase_node(g, c);
    const std::string err = capture.text();
    _ui_graph_set_sysdep(0, library);
    if (mode == 0) {
      EXPECT_EQ(err, "");
      continue;
    }
    for (const char* text : {"_ui_graph_default_node_redraw: sysdep_GraphDrawNode FAILED for node p",
                             "_ui_graph_default_link_redraw: sysdep_GraphEraseLinkAsLine FAILED",
                             "_ui_graph_erase_node: sysdep_GraphEraseNode FAILED for Node <c>"}) {
      EXPECT_NE(err.find(text), std::string::npos) << mode << ": " << text << " in " << err;
    }
  }
  _ui_set_display_type(saved_type);
  _ui_set_windowless(0);
}

using GraphRect = tree_ops_tests::TreeOps;

// A rectangle beside a node still paints it for its whole row, its colour
// strip at the canvas's left edge or, without a grid, its expand box.
TEST_P(GraphRect, ANodeMeetsARectangleBesideItOnlyThroughItsRow) {
  const DBHandle tree = tree_ops_tests::TreeOps::tree("");
  ASSERT_NE(tree, DB_HANDLE_ERROR) << said_;
  uiGraphTop* g = _ui_graph_alloc_top(0);
  g->component = tree;
  uiGraphNode* n = graph_tests::add_node(g, "n", nullptr);
  n->x = 100;
  n->y = 40;
  n->width = 50;
  n->height = 20;
  const int s16 = _ui_scale(16);
  struct Case {
    const char* what;
    int x1, y1, x2, y2;
    int strip, flags, grid;
    bool box;
    int in;
  };
  const Case cases[] = {
      {"over the node", 120, 50, 130, 55, -1, 0, 0, false, 1},
      {"above", 100, 0, 149, 39, -1, 0, 0, true, 0},
      {"below", 100, 60, 149, 90, -1, UI_GNODE_FULL_ROW, 0, true, 0},
      {"beside", 0, 40, 50, 59, -1, 0, 0, false, 0},
      {"beside, whole row", 0, 40, 50, 59, -1, UI_GNODE_FULL_ROW, 0, false, 1},
      {"over the strip", s16, 59, s16 + 1, 70, 5, 0, 0, false, 1},
      {"past the strip", s16 + 1, 40, 90, 59, 5, 0, 0, false, 0},
      {"strip unset", 0, 40, 10, 59, -1, 0, 0, false, 0},
      {"expand box left of the right edge", 60, 40, 90, 59, -1, 0, 0, true, 1},
      {"expand box right of the rectangle", 60, 40, 80, 59, -1, 0, 0, true, 0},
      {"expand box under a grid", 60, 40, 90, 59, -1, 0, 1, true, 0},
  };
  for (const Case& c : cases) {
    n->colour_strip = c.strip;
    n->flags = (n->flags & ~UI_GNODE_FULL_ROW) | c.flags;
    _ui_attr_modify_int(tree, UI_show_grid_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(c.grid)));
    g->expand_box = c.box ? +[](uiGraphTop*, uiGraphNode*, int* x, int* y, int* w, int* h) {
      *x = 80;
      *y = 46;
      *w = *h = 8;
    } : nullptr;
    EXPECT_EQ(_ui_graph_node_in_rect(g, n, c.x1, c.y1, c.x2, c.y2), c.in) << c.what;
  }
  _ui_graph_destroy(g);
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, GraphRect, ::testing::Values(zvt::UiMode::none));

}  // namespace
