// The view over the canvas: limits that follow the extent, scrolling by
// pixels, lines and to nodes, and the nodes in view.
#include <gtest/gtest.h>

#include <string>

#include "testkit/capture.h"
#include "uitree/graph.h"

namespace {

// Checks how a graph's scroll offsets respond to its canvas, to scroll requests and to node
// positions, with no window on screen. Each test gets a fresh graph whose metrics and 200 by 100
// view are written straight into its fields, so the expected offsets are plain arithmetic. A test
// sets the canvas size or lays out nodes, updates the limits where it needs them, then scrolls and
// reads the offsets back.
class GraphView : public ::testing::Test {
 protected:
  void SetUp() override {
    g = _ui_graph_alloc_top(0);
    g->row_height = 20;
    g->indent_step = 40;
    g->line_height = 16;
    g->char_width = 8;
    g->window_width = 200;
    g->window_height = 100;
  }
  void TearDown() override { _ui_graph_destroy(g); }
  uiGraphTop* g = nullptr;
};

TEST_F(GraphView, LimitsFollowTheCanvas) {
  struct Case {
    int canvas_w, canvas_h, offset_x, offset_y;
    int max_x, max_y, want_x, want_y;
  };
  // A maximum is canvas minus view, never below 0: 500 - 200 = 300 and 300 - 100 = 200, while 150
  // - 200 gives 0.
  const Case cases[] = {
      {150, 80, 30, 10, 0, 0, 0, 0},        // narrower than the view: offsets 0
      {500, 300, 100, 250, 300, 200, 100, 200},  // past the new maximum: lowered
      {500, 300, 10, 20, 300, 200, 10, 20},
  };
  for (const Case& c : cases) {
    g->canvas_width = c.canvas_w;
    g->canvas_height = c.canvas_h;
    g->scroll_x = c.offset_x;
    g->scroll_y = c.offset_y;
    _ui_graph_update_scrollbars(g, 0);
    EXPECT_EQ(g->scroll_x_max, c.max_x);
    EXPECT_EQ(g->scroll_y_max, c.max_y);
    EXPECT_EQ(g->scroll_x, c.want_x);
    EXPECT_EQ(g->scroll_y, c.want_y);
  }
  // The last case leaves limits of 300 and 200, so 1000 overshoots both.
  _ui_graph_process_h_scroll(g, 1000);
  EXPECT_EQ(g->scroll_x, 300);
  _ui_graph_process_v_scroll(g, 3, 1000);
  EXPECT_EQ(g->scroll_y, 200);
  _ui_graph_process_v_scroll(g, 4, -1000);
  EXPECT_EQ(g->scroll_y, 0);
  zvt::CaptureStd capture(2);
  EXPECT_EQ(_ui_graph_process_v_scroll(g, 6, 10), 0);
  EXPECT_NE(capture.text().find("_ui_graph_process_v_scroll: unknown type 6"), std::string::npos);
  EXPECT_EQ(g->scroll_y, 0);
}

TEST_F(GraphView, ShowingAndPlacingNodes) {
  g->canvas_width = 1000;
  g->canvas_height = 1000;
  // Sets the maxima to 800 and 900; with lower ones the offsets expected below would be clamped.
  _ui_graph_update_scrollbars(g, 0);
  uiGraphNode* n = _ui_graph_alloc_node(g, "n", nullptr, nullptr);
  n->x = 50;
  n->y = 90;  // half hidden at the bottom of a 100-pixel view
  n->width = 40;
  n->height = 20;
  _ui_graph_show_node(g, n, 1, 1);
  // The node's bottom, 110, plus a margin of 5 must fit in 100 pixels: offset 15.
  EXPECT_EQ(g->scroll_y, 90 + 20 + 5 - 100);
  EXPECT_EQ(g->scroll_x, 0);  // wholly in view horizontally
  _ui_graph_scroll_to_node(g, n, 1, 1, 5);
  EXPECT_EQ(g->scroll_y, 90 + 10 - 50);
  EXPECT_EQ(g->scroll_x, 0);  // 50 + 20 - 100 is below 0: clamped
  n->x = 400;
  _ui_graph_scroll_to_node(g, n, 1, 1, 5);
  EXPECT_EQ(g->scroll_x, 400 + 20 - 100);
  // Mode 1 puts the node's corner at the view's corner, where mode 5 centred it.
  _ui_graph_scroll_to_node(g, n, 1, 1, 1);
  EXPECT_EQ(g->scroll_x, 400);
  EXPECT_EQ(g->scroll_y, 90);
  // Now the node lies above the view's top at 90, so showing it scrolls back up, to 6.
  n->y = 10;
  _ui_graph_show_node(g, n, 0, 1);
  EXPECT_EQ(g->scroll_y, 10 - 5 + 1);
}

TEST_F(GraphView, ViewableNodesRunFromTheFirstToTheLastInView) {
  // The lambdas look nodes up by name when called, so they can be set before the nodes exist.
  g->first_node = [](uiGraphTop* graph) { return _ui_graph_find_node(graph, "b"); };
  g->last_node = [](uiGraphTop* graph) { return _ui_graph_find_node(graph, "c"); };
  for (const char* name : {"a", "b", "c", "d"}) _ui_graph_alloc_node(g, name, nullptr, nullptr);
  uiGraphNode* root = _ui_graph_alloc_node(g, "root", nullptr, nullptr);
  root->flags |= UI_GNODE_EXPANDED;
  for (const char* name : {"a", "b", "c", "d"}) {
    _ui_graph_add_link(g, nullptr, nullptr, root, _ui_graph_find_node(g, name), nullptr, 1);
  }
  _ui_graph_relayout(g);  // rows of 25 pixels from 5: a, b and c in view, d not
  // Rows start at 5, 30, 55 and 80, so a height of 75 cuts off d.
  g->window_height = 75;
  uiGraphNode** nodes = nullptr;
  const int count = _ui_graph_get_viewable_nodes(g, &nodes);
  // Fatal on a mismatch, because nodes[2] is read next.
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(nodes[0]->name, "a");
  EXPECT_STREQ(nodes[2]->name, "c");
}

}  // namespace
