// The platform rows of the display modes without windows, the graph's and
// the Tree's calls into the row in use, and the Tree's scroll bars moving
// its view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "graph_build.h"
#include "testkit/capture.h"
#include "testkit/fonts.h"
#include "testkit/ui_started.h"
#include "graph_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uitree/graph.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_data.h"
#include "uitree/tree_panes.h"
#include "uitree/tree_platform.h"
#include "uitree/tree_select.h"

namespace {

constexpr int kClassParts = 747, kSubComponents = 740, kInteger = 115;

std::vector<std::string>& calls() {
  static std::vector<std::string> log;
  return log;
}
void record(const std::string& call) { calls().push_back(call); }

// Rows of mode 0 that record the calls of the graph and of the Tree.
const ui_graph_sysdep kGraphRecorder = {
    [](DBHandle) { record("destroy"); },
    nullptr,
    [](uiGraphTop*, uiGraphNode* node) {
      record(std::string("draw ") + node->name);
      return 1;
    },
    nullptr,
    [](uiGraphTop*, uiGraphNode* node) {
      const bool row = (node->flags & UI_GNODE_ROW_CHANGED) != 0;
      record(std::string("erase ") + node->name + (row ? " row" : ""));
      return 1;
    },
    [](uiGraphTop*, int kind, int amount) {
      record("graph " + std::to_string(kind) + " " + std::to_string(amount));
    },
    nullptr,
};
ui_tree_sysdep tree_recorder() {
  ui_tree_sysdep row{};
  row.scroll_attr = [](uiTreeData*, int kind, int amount) {
    record("attr " + std::to_string(kind) + " " + std::to_string(amount));
    return 0;
  };
  row.invalidate_headers = [](uiTreeData*) {
    record("headers");
    return 0;
  };
  row.set_geometry = [](DBHandle, const int* container, const int* body, const int*, const int*,
                        const int* attr_header, uiTreeData*) {
    record("geometry " + std::to_string(container != nullptr) + " " + std::to_string(body[0]) +
           " " + std::to_string(attr_header[3]));
    return 0;
  };
  return row;
}
const ui_tree_sysdep kTreeRecorder = tree_recorder();

// A Tree of a dialog in display mode 0, with data and a graph of the
// test's own (a 500 by 400 canvas in a 200 by 100 window) in place of its
// own, and its three scroll bars.
class TreePlatform : public ::testing::TestWithParam<zvt::UiMode>, public zvt::UiDialogs {
 protected:
  void SetUp() override {
    zvt::start_toolkit(GetParam(), "treeplatform");
    const DBHandle d = dialog("tp", "(Dialog tp (Components (Tree t)) (Resources (.Layout (Grid (Rows 1) (Cols 1) t))))");
    ASSERT_NE(d, DB_HANDLE_ERROR);
    tree_ = find(d, "t");
    ASSERT_NE(tree_, DB_HANDLE_ERROR);
    own_ = _ui_attr_retrieve_ptr(tree_, UI_TREE_ATTR_TREE);
    data = _ui_tree_alloc_tree_data();
    g = _ui_graph_alloc_top(0);
    g->component = tree_;
    g->tree_data = data;
    g->flags |= UI_GRAPH_TREE;
    data->graph = g;
    data->flags |= UI_TREE_ATTR_WINDOW;
    g->window_width = 200;
    g->window_height = 100;
    g->canvas_width = 500;
    g->canvas_height = 400;
    ASSERT_EQ(_ui_attr_modify_value(tree_, UI_TREE_ATTR_TREE, static_cast<void*>(data)), 0);
    // The model's tests place every bar they ask for, and start with no
    // Select pending that would close a dialog.
    put(UI_scroll_bars_when_needed_Attr, 0);
    put(UI_closing_Attr, 0);
    for (int bar = 0; bar < 3; ++bar) {
      bars_.push_back(tree_scrollbar(tree_, bar));
      ASSERT_NE(bars_.back(), DB_HANDLE_ERROR) << bar;
    }
    _ui_graph_update_scrollbars(g, 0);
    library_graph_ = _ui_graph_set_sysdep(0, &kGraphRecorder);
    library_tree_ = _ui_tree_set_sysdep(0, &kTreeRecorder);
    calls().clear();
  }
  void TearDown() override {
    _ui_graph_set_sysdep(0, library_graph_);
    _ui_tree_set_sysdep(0, library_tree_);
    // The Tree gets its own data back before it goes.
    _ui_attr_modify_value(tree_, UI_TREE_ATTR_TREE, own_);
    _ui_graph_destroy(g);
    _ui_tree_free_tree_data(&data);
    close_dialogs();
  }
  void put(int id, int value) { put_on(tree_, id, value); }
  static void put_on(DBHandle component, int id, int value) {
    ASSERT_EQ(_ui_attr_modify_int(component, id,
                                  reinterpret_cast<const void*>(static_cast<intptr_t>(value))),
              0);
  }
  void unrealize() {
    void* none = nullptr;
    ASSERT_EQ(_ui_attr_modify(tree_, kClassParts, &none, 0), 0);
  }

  DBHandle tree_ = DB_HANDLE_ERROR;
  void* own_ = nullptr;
  uiTreeData* data = nullptr;
  uiGraphTop* g = nullptr;
  std::vector<DBHandle> bars_;
  const ui_graph_sysdep* library_graph_ = nullptr;
  const ui_tree_sysdep* library_tree_ = nullptr;
};

// Without graphics the graph's creation gives the Tree an empty parts
// record and every call succeeds; the modes of window systems that are not
// built refuse creation and fail every call.
TEST_P(TreePlatform, TheRowsWithoutWindowsAnswerConstants) {
  uiGraphNode* n = graph_tests::add_node(g, "n", nullptr);
  const int points[4] = {0, 0, 5, 5};
  const struct {
    int mode;
    const ui_graph_sysdep* graph_row;
    const ui_tree_sysdep* tree_row;
    int created, realized, drawn, tree;
  } cases[] = {
      {0, library_graph_, library_tree_, 0, 1, 1, 0},
      {1, _ui_graph_get_sysdep(1), _ui_tree_get_sysdep(1), -1, 0, 0, -1},
      {3, _ui_graph_get_sysdep(3), _ui_tree_get_sysdep(3), -1, 0, 0, -1},
  };
  for (const auto& c : cases) {
    unrealize();
    ASSERT_NE(c.graph_row, nullptr) << c.mode;
    ASSERT_NE(c.tree_row, nullptr) << c.mode;
    const ui_graph_sysdep& r = *c.graph_row;
    void* native = nullptr;
    EXPECT_EQ(r.create(tree_, nullptr, &native), c.created) << c.mode;
    EXPECT_EQ(_ui_krn_is_realized(tree_), c.realized) << c.mode;
    for (const int drawn :
         {r.draw_node(g, n), r.erase_node(g, n), r.draw_link_as_line(g, nullptr, points, 2),
          r.erase_link_as_line(g, nullptr, points, 2)}) {
      EXPECT_EQ(drawn, c.drawn) << c.mode;
    }
    r.scroll(g, 9, 10);
    r.destroy(tree_);
    const ui_tree_sysdep& t = *c.tree_row;
    const int rect[4] = {0, 0, 10, 10};
    for (const int answer :
         {t.create_attr_window(tree_, nullptr, data), t.paint_row(nullptr),
          t.invalidate_row(data, nullptr, 0), t.scroll_attr(data, 18, 1), t.relayout(data),
          t.focus(data, 0), t.attrs_modified(tree_, 1), t.invalidate_headers(data),
          t.set_geometry(tree_, nullptr, rect, rect, rect, rect, data),
          t.attribute_changed(tree_, 3), t.paint_area(tree_, nullptr, rect, 0)}) {
      EXPECT_EQ(answer, c.tree) << c.mode;
    }
  }
}

// A realized component's native part goes with its graph.
TEST_P(TreePlatform, DestroyingTheGraphOfARealizedTreeDestroysItsWindow) {
  for (const bool realized : {false, true}) {
    unrealize();
    void* native = nullptr;
    if (realized) {
      ASSERT_EQ(library_graph_->create(tree_, nullptr, &native), 0);
    }
    uiGraphTop* other = _ui_graph_alloc_top(0);
    other->component = tree_;
    graph_tests::add_node(other, "n", nullptr);
    calls().clear();
    _ui_graph_destroy(other);
    EXPECT_EQ(calls(), realized ? std::vector<std::string>{"destroy"} : std::vector<std::string>{})
        << realized;
  }
}

// Each bar moves the view to its value: bar 0 the horizontal offset, bar 2
// the vertical one counted from the bottom (the attribute window's rows
// and the cells' components follow), bar 1 the attribute window's offset,
// held within its limits, with nothing written back to the bars
// meanwhile. Steps run in order.
TEST_P(TreePlatform, TheScrollBarsMoveTheView) {
  static int following_seen = -1;
  static uiTreePaneSteps panes{};
  panes.update_scrollbars = [](uiTreeData*, int recompute) {
    following_seen = _ui_tree_scrollbar_following();
    record("bars " + std::to_string(recompute));
    return 1;
  };
  panes.place_cell_components = [](uiTreeData*) { record("cells"); };
  data->panes = &panes;
  data->attr_offset_max = 300;
  const struct {
    int bar, value;
    bool attr_window;
    int x, y, attr;
    std::vector<std::string> calls;
  } steps[] = {
      {0, 120, true, 120, 0, 0, {"graph 8 -120", "graph 6 8", "graph 6 9", "cells"}},
      {0, 999, true, 300, 0, 0, {"graph 8 -180", "graph 6 8", "graph 6 9", "cells"}},
      {2,
       0,
       true,
       300,
       300,
       0,
       {"attr 9 -300", "graph 9 -300", "cells", "graph 6 8", "graph 6 9", "cells"}},
      {2, 250, false, 300, 50, 0, {"graph 9 250", "cells", "graph 6 8", "graph 6 9", "cells"}},
      {1, 500, true, 300, 50, 300, {"attr 18 -300", "bars 0", "headers"}},
      {1, -5, true, 300, 50, 0, {"attr 18 300", "bars 0", "headers"}},
  };
  for (const auto& s : steps) {
    if (s.attr_window) {
      data->flags |= UI_TREE_ATTR_WINDOW;
    } else {
      data->flags &= ~UI_TREE_ATTR_WINDOW;
    }
    ASSERT_EQ(_ui_attr_modify_int(bars_[s.bar], kInteger,
                                  reinterpret_cast<const void*>(static_cast<intptr_t>(s.value))),
              0);
    calls().clear();
    following_seen = -1;
    EXPECT_EQ(_ui_tree_scrollbar_changed(tree_, s.bar), 0);
    EXPECT_EQ(calls(), s.calls) << s.bar << " " << s.value;
    EXPECT_EQ(g->scroll_x, s.x) << s.bar << " " << s.value;
    EXPECT_EQ(g->scroll_y, s.y) << s.bar << " " << s.value;
    EXPECT_EQ(data->attr_offset, s.attr) << s.bar << " " << s.value;
    EXPECT_EQ(following_seen, s.bar == 1 ? 1 : -1);
    EXPECT_EQ(_ui_tree_scrollbar_following(), 0);
  }
}

// Without a highlight style an erased node's whole row is repainted; in a
// Tree a node beside the view whose rows meet it is repainted too.
TEST_P(TreePlatform, ErasingANodeRepaintsWhatItsRowShows) {
  uiGraphNode* n = graph_tests::add_node(g, "n", nullptr);
  n->flags &= ~(UI_GNODE_WIDTH_FROM_LABEL | UI_GNODE_SIZE_CHANGED);
  n->width = 40;
  n->height = 20;
  const struct {
    const char* what;
    int x, y, highlight, flags;
    bool tree, redraw;
    std::vector<std::string> calls;
  } cases[] = {
      {"in view", 10, 10, 0, 0, true, false, {"erase n row"}},
      {"with a highlight style", 10, 10, 1, 0, true, false, {"erase n"}},
      {"drawn across its row", 10, 10, 0, UI_GNODE_FULL_ROW, true, false, {"erase n"}},
      {"beside the view", 300, 10, 0, 0, true, false, {"erase n row"}},
      {"beside the view, redrawn", 300, 10, 0, 0, true, true, {"erase n row"}},
      {"beside the view of a plain graph", 300, 10, 0, 0, false, false, {}},
      {"below the view", 10, 150, 0, 0, true, false, {}},
  };
  for (const auto& c : cases) {
    put(40, c.highlight);
    n->x = n->new_x = c.x;
    n->y = n->new_y = c.y;
    n->flags = (n->flags & ~UI_GNODE_FULL_ROW) | c.flags;
    g->flags = c.tree ? g->flags | UI_GRAPH_TREE : g->flags & ~UI_GRAPH_TREE;
    calls().clear();
    if (c.redraw) {
      _ui_graph_default_node_redraw(g, n);
    } else {
      _ui_graph_erase_node(g, n);
    }
    EXPECT_EQ(calls(), c.calls) << c.what;
    EXPECT_EQ(n->flags & UI_GNODE_ROW_CHANGED, 0) << c.what;
  }
}

// A Tree's bars follow the view: each one is placed and given its values
// after the graph's own step in its direction, then the cell components
// move; bar sizes read again that changed place all bars and the panes.
TEST_P(TreePlatform, UpdatingTheViewUpdatesTheTreesBars) {
  static int new_vbar = 0;
  static uiTreePaneSteps panes{};
  panes.get_scrollbar_size = [](uiTreeData* d) {
    record("sizes");
    d->graph->vbar_width = new_vbar;
    return 0;
  };
  panes.place_scrollbar = [](uiTreeData*, int bar) {
    record("place " + std::to_string(bar));
    return 0;
  };
  panes.set_scrollbar_values = [](uiTreeData*, int bar, int enabled) {
    record("values " + std::to_string(bar) + " " + std::to_string(enabled));
    return 0;
  };
  panes.pane_rects = [](DBHandle, const int* rect, int* body, int*, int*, int* attr_header,
                        uiTreeData*) {
    record(std::string("rects ") + (rect == nullptr ? "whole" : "given"));
    body[0] = 7;
    attr_header[3] = 9;
    return 0;
  };
  panes.place_cell_components = [](uiTreeData*) { record("cells"); };
  data->panes = &panes;
  const std::vector<std::string> both = {"graph 6 8", "place 0",    "values 0 1", "graph 6 9",
                                         "place 2",   "values 2 1", "cells"};
  const std::vector<std::string> placed = {"place 0", "place 1", "place 2", "rects whole",
                                           "geometry 0 7 9"};
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    const char* what;
    int recompute, vbar, canvas_width;
    bool tree;
    std::vector<std::string> calls;
  } cases[] = {
      {"kept sizes", 0, 0, 500, true, both},
      {"sizes read again, the same", 1, 0, 500, true, join({"sizes"}, both)},
      {"sizes read again, changed", 1, 16, 500, true, join(join({"sizes"}, placed), both)},
      {"canvas narrower than the view",
       0,
       16,
       100,
       true,
       {"graph 7 8", "place 0", "values 0 0", "graph 6 9", "place 2", "values 2 1", "cells"}},
      {"a plain graph", 1, 0, 500, false, {"graph 6 8", "graph 6 9"}},
  };
  for (const auto& c : cases) {
    new_vbar = c.vbar;
    g->canvas_width = c.canvas_width;
    g->flags = c.tree ? g->flags | UI_GRAPH_TREE : g->flags & ~UI_GRAPH_TREE;
    calls().clear();
    EXPECT_EQ(_ui_graph_update_scrollbars(g, c.recompute), 0);
    EXPECT_EQ(calls(), c.calls) << c.what;
  }
}

// A named node is scrolled to a position only along the directions whose
// bars are visible and sensitive; with neither nothing happens, even for
// a name that does not exist.
TEST_P(TreePlatform, FindingANodeNeedsAUsableScrollBar) {
  uiGraphNode* n = graph_tests::add_node(g, "n", nullptr);
  n->x = n->y = 300;
  n->width = 10;
  n->height = 20;
  const struct {
    int h_visible, h_sensitive, v_visible, v_sensitive;
    const char* name;
    int result, x, y;
    const char* message;
  } cases[] = {
      {0, 1, 0, 1, "nosuch", 0, 0, 0, ""},
      {1, 0, 1, 1, "nosuch", -1, 0, 0, "graph_find_node: Node <nosuch> not found"},
      {1, 0, 1, 1, "n", 0, 0, 300, ""},
      {1, 1, 0, 1, "n", 0, 300, 300, ""},
  };
  for (const auto& c : cases) {
    for (const auto& [bar, id, value] :
         {std::tuple{0, 3, c.h_visible}, std::tuple{0, 5, c.h_sensitive},
          std::tuple{2, 3, c.v_visible}, std::tuple{2, 5, c.v_sensitive}}) {
      put_on(bars_[bar], id, value);
    }
    zvt::CaptureStd capture(2);
    EXPECT_EQ(graph_find_node(tree_, c.name, 1), c.result) << c.name;
    EXPECT_EQ(capture.text().find(c.message) != std::string::npos, true) << capture.text();
    EXPECT_EQ(g->scroll_x, c.x) << c.name;
    EXPECT_EQ(g->scroll_y, c.y) << c.name;
  }
}

// A bar takes the view's range, page and value, writing only what changed
// (none while both ranges fill their pages); an insensitive bar keeps its
// values. Steps run in order on bar 0 unless said.
TEST_P(TreePlatform, TheBarsTakeTheViewsValues) {
  constexpr int kSensitive = 5, kMax = 117, kIntervals = 127, kPage = 248, kRedraw = 137;
  auto state = [&](int bar) {
    std::vector<int> out;
    for (const int id : {kSensitive, kMax, kIntervals, kPage, kInteger, kRedraw}) {
      out.push_back(_ui_attr_retrieve_int(bars_[bar], id));
    }
    return out;
  };
  const struct {
    const char* what;
    int bar, enabled, tree_sensitive, scroll_x, window_width, canvas_width;
    std::vector<int> preset;  // max, page, value before; none kept
    std::vector<int> state;   // sensitive, max, intervals, page, value, redraw
  } steps[] = {
      {"a new range", 0, 1, 1, 0, 200, 500, {0, 0, 77}, {1, 500, 500, 200, 0, 1}},
      {"a new value", 0, 1, 1, 50, 200, 500, {}, {1, 500, 500, 200, 50, 1}},
      {"a new page", 0, 1, 1, 50, 250, 500, {}, {1, 500, 500, 250, 50, 1}},
      {"not enabled", 0, 0, 1, 60, 250, 500, {}, {0, 500, 500, 250, 50, 1}},
      {"enabled again", 0, 1, 1, 60, 250, 500, {}, {1, 500, 500, 250, 60, 1}},
      {"an insensitive Tree", 0, 1, 0, 70, 250, 500, {}, {0, 500, 500, 250, 60, 1}},
      {"both ranges fill their pages", 0, 1, 1, 0, 200, 200, {5, 5, 9}, {1, 5, 500, 5, 9, 1}},
      {"the vertical bar counts from the bottom",
       2,
       1,
       1,
       0,
       200,
       500,
       {},
       {1, 400, 400, 100, 300, 1}},
  };
  for (const auto& s : steps) {
    put(5, s.tree_sensitive);
    g->scroll_x = s.scroll_x;
    g->window_width = s.window_width;
    g->canvas_width = s.canvas_width;
    if (!s.preset.empty()) {
      for (const auto& [id, value] : {std::pair{kMax, s.preset[0]}, std::pair{kPage, s.preset[1]},
                                      std::pair{kInteger, s.preset[2]}}) {
        put_on(bars_[s.bar], id, value);
      }
    }
    EXPECT_EQ(_ui_tree_set_scrollbar_values(data, s.bar, s.enabled), 0);
    EXPECT_EQ(state(s.bar), s.state) << s.what;
  }
  // While a bar's own change is followed nothing is written back to it.
  static uiTreePaneSteps panes{};
  panes.set_scrollbar_values = _ui_tree_set_scrollbar_values;
  data->panes = &panes;
  g->window_width = 200;
  g->canvas_width = 500;
  _ui_graph_update_scrollbars(g, 0);
  put_on(bars_[0], kMax, 1);
  put_on(bars_[0], kInteger, 120);
  _ui_tree_scrollbar_changed(tree_, 0);
  EXPECT_EQ(g->scroll_x, 120);
  EXPECT_EQ(_ui_attr_retrieve_int(bars_[0], kMax), 1);
  _ui_graph_update_scrollbars(g, 0);
  EXPECT_EQ(_ui_attr_retrieve_int(bars_[0], kMax), 500);
}

// The bars' sizes by the vertical bar's side and the horizontal bars'
// placement; with ScrollBarsWhenNeeded only the bars the view needs, both
// horizontal ones together.
TEST_P(TreePlatform, TheBarSizesFollowTheirPlacesAndTheView) {
  put_on(bars_[2], 70, 16);
  put_on(bars_[0], 71, 12);
  put_on(bars_[1], 71, 10);
  TreeColumnRequest column{};
  column.name = "a";
  column.kind = UI_TCOLREQ_CREATE;
  ASSERT_EQ(tree_modify_column(data, &column), 1);
  const struct {
    const char* what;
    bool attr_window;
    int side, placement, when_needed, canvas_w, canvas_h, attr_width, columns_width;
    std::vector<int> sizes;  // node pane vertical, horizontal; attribute window's
  } cases[] = {
      {"right", false, 1, 4, 0, 500, 400, 0, 0, {16, 12, 0, 0}},
      {"between", false, 2, 4, 0, 500, 400, 0, 0, {0, 12, 0, 0}},
      {"no horizontal bars", false, 1, 2, 0, 500, 400, 0, 0, {16, 0, 0, 0}},
      {"right of the attribute window", true, 1, 3, 0, 500, 400, 0, 0, {0, 12, 16, 10}},
      {"left of the node pane", true, 0, 3, 0, 500, 400, 0, 0, {16, 12, 0, 10}},
      {"attribute window, no horizontal bars", true, 1, 2, 0, 500, 400, 0, 0, {0, 0, 16, 0}},
      {"needed: the canvas fits", false, 1, 4, 1, 150, 80, 0, 0, {0, 0, 0, 0}},
      {"needed: too tall only", false, 1, 4, 1, 150, 400, 0, 0, {16, 0, 0, 0}},
      {"needed: the columns too wide", true, 1, 4, 1, 150, 80, 100, 170, {0, 12, 0, 10}},
  };
  for (const auto& c : cases) {
    data->flags =
        c.attr_window ? data->flags | UI_TREE_ATTR_WINDOW : data->flags & ~UI_TREE_ATTR_WINDOW;
    data->vbar_side = c.side;
    data->hbar_placement = c.placement;
    put(365, c.when_needed);
    g->canvas_width = c.canvas_w;
    g->canvas_height = c.canvas_h;
    data->attr_width = c.attr_width;
    data->columns_width = c.columns_width;
    EXPECT_EQ(_ui_tree_get_scrollbar_size(data), 0);
    EXPECT_EQ(
        (std::vector<int>{g->vbar_width, g->hbar_height, g->attr_vbar_width, g->attr_hbar_height}),
        c.sizes)
        << c.what;
  }
}

// The panes' rectangles, and the bars placed along them on a realized
// Tree: the horizontal ones at the bottom, the vertical one right of the
// attribute window below the header.
TEST_P(TreePlatform, PanesAndBarsArePlacedAlongTheTree) {
  TreeColumnRequest column{};
  column.name = "a";
  column.kind = UI_TCOLREQ_CREATE;
  ASSERT_EQ(tree_modify_column(data, &column), 1);
  for (const auto& [id, value] :
       {std::pair{70, 400}, std::pair{71, 300}, std::pair{151, 2}, std::pair{149, 3},
        std::pair{152, 4}, std::pair{150, 5}, std::pair{290, 20}}) {
    put(id, value);
  }
  put_on(bars_[2], 70, 16);
  put_on(bars_[0], 71, 12);
  put_on(bars_[1], 71, 10);
  data->vbar_side = 1;
  data->sash_position = 250;
  data->attr_width = 146;
  g->window_width = 248;
  g->window_height = 263;
  g->vbar_width = 0;
  g->hbar_height = 12;
  g->attr_vbar_width = 16;
  g->attr_hbar_height = 12;
  using Rect = std::vector<int>;
  Rect body(4, 9), header(4, 9), attr(4, 9), attr_header(4, 9);
  auto rects = [&](const int* given) {
    body = header = attr = attr_header = Rect(4, 9);
    EXPECT_EQ(_ui_tree_pane_rects(tree_, given, body.data(), header.data(), attr.data(),
                                  attr_header.data(), data),
              0);
  };
  rects(nullptr);
  EXPECT_EQ(body, (Rect{2, 20, 248, 251}));
  EXPECT_EQ(header, (Rect{2, 3, 248, 17}));
  EXPECT_EQ(attr_header, (Rect{250, 3, 146, 17}));
  EXPECT_EQ(attr, (Rect{250, 20, 130, 251}));
  const int empty[4] = {0, 0, 0, 0};
  rects(empty);
  EXPECT_EQ(body, Rect(4, 9));
  data->flags &= ~UI_TREE_ATTR_WINDOW;  // no attribute window, no header
  rects(nullptr);
  EXPECT_EQ(body, (Rect{2, 3, 248, 251}));
  EXPECT_EQ(header, Rect(4, 9));
  EXPECT_EQ(attr, Rect(4, 9));
  data->flags |= UI_TREE_ATTR_WINDOW;

  auto placed = [&](int bar) {
    Rect out;
    for (const int id : {3, 749, 750, 70, 71}) out.push_back(_ui_attr_retrieve_int(bars_[bar], id));
    return out;
  };
  unrealize();
  const int unsized = _ui_attr_retrieve_int(bars_[0], 70);
  EXPECT_EQ(_ui_tree_place_scrollbar(data, 0), 0);
  EXPECT_EQ(placed(0), (Rect{1, -32768, -32768, unsized, 12})) << "not realized: shown, never placed";
  void* native = nullptr;
  ASSERT_EQ(library_graph_->create(tree_, nullptr, &native), 0);
  const Rect expected[] = {{1, 2, 283, 248, 12}, {1, 250, 283, 130, 10}, {1, 380, 20, 16, 251}};
  for (int bar = 0; bar < 3; ++bar) {
    EXPECT_EQ(_ui_tree_place_scrollbar(data, bar), 0);
    EXPECT_EQ(placed(bar), expected[bar]) << bar;
  }
  g->attr_hbar_height = 0;
  EXPECT_EQ(_ui_tree_place_scrollbar(data, 1), 0);
  EXPECT_EQ(placed(1), (Rect{0, 250, 283, 130, 10})) << "hidden where it has no size";
}

// The attribute window's offset follows its visible width: limited to
// what the columns leave over, its right edge kept when widened while
// scrolled, none when the columns fit; the cell components move last and
// the update is not entered again meanwhile. Steps run in order.
TEST_P(TreePlatform, TheAttributeWindowsOffsetFollowsItsWidth) {
  static uiTreePaneSteps panes{};
  panes = *_ui_tree_pane_steps();
  panes.place_cell_components = [](uiTreeData* d) {
    record(_ui_tree_update_scrollbars(d, 0) == 0 ? "cells" : "entered again");
  };
  data->panes = &panes;
  data->repaint_window = [](uiTreeData*) { record("repaint"); };
  data->columns_width = 300;
  const struct {
    int attr_width, offset;
    int want_offset, want_max;
    std::vector<std::string> calls;
    std::vector<int> bar;  // sensitive, max, page, value
  } steps[] = {
      {150, 0, 0, 150, {"attr 18 150", "cells"}, {1, 300, 150, 0}},
      {170, 150, 130, 130, {"attr 18 20", "cells"}, {1, 300, 170, 130}},
      {400, 130, 0, 0, {"repaint", "cells"}, {0, 300, 170, 130}},
  };
  for (const auto& s : steps) {
    data->attr_width = s.attr_width;
    data->attr_offset = s.offset;
    calls().clear();
    EXPECT_EQ(_ui_tree_update_scrollbars(data, 0), 1);
    EXPECT_EQ(calls(), s.calls) << s.attr_width;
    EXPECT_EQ(data->attr_offset, s.want_offset) << s.attr_width;
    EXPECT_EQ(data->attr_offset_max, s.want_max) << s.attr_width;
    std::vector<int> bar;
    for (const int id : {5, 117, 248, kInteger}) bar.push_back(_ui_attr_retrieve_int(bars_[1], id));
    EXPECT_EQ(bar, s.bar) << s.attr_width;
  }
}

// The sash by Gravity: the node pane keeps its width (1), the split keeps
// its ratio (2) or the attribute window keeps its width (3) as the Tree
// widens, always between 5 and 95 % and leaving room for the vertical bar;
// without an attribute window the node pane takes all. Steps run in order.
TEST_P(TreePlatform, TheSashFollowsTheGravity) {
  TreeColumnRequest column{};
  column.name = "a";
  column.kind = UI_TCOLREQ_CREATE;
  ASSERT_EQ(tree_modify_column(data, &column), 1);
  put(151, 2);
  put(152, 4);
  const int most = std::min(376, 400 - _ui_get_scrollbar_width() - 4);
  const struct {
    const char* what;
    bool attr_window;
    int gravity, percent, width;
    std::vector<int> want;  // sash, node pane, attribute width, percent
  } steps[] = {
      {"no attribute window", false, 2, 50, 400, {396, 394, 0, 100}},
      {"half", true, 2, 50, 400, {200, 198, 196, 50}},
      {"the node pane keeps its width", true, 1, 50, 500, {200, 198, 296, 50}},
      {"the attribute window keeps its width", true, 3, 50, 600, {300, 298, 296, 50}},
      {"at most 95 %", true, 2, 99, 400, {most, most - 2, 396 - most, 99}},
      {"at least 5 %", true, 2, 1, 400, {20, 18, 376, 1}},
  };
  for (const auto& s : steps) {
    data->flags =
        s.attr_window ? data->flags | UI_TREE_ATTR_WINDOW : data->flags & ~UI_TREE_ATTR_WINDOW;
    put(340, s.gravity);
    data->sash_percent = s.percent;
    EXPECT_EQ(_ui_tree_layout_sash(data, s.width), s.want[0]) << s.what;
    EXPECT_EQ((std::vector<int>{data->sash_position, g->window_width, data->attr_width,
                                data->sash_percent}),
              s.want)
        << s.what;
  }
  // Scrolling the attribute window stays within its limits: the columns
  // leave 50 pixels over.
  data->columns_width = data->attr_width + 50;
  data->attr_offset_max = 50;
  data->attr_offset = 0;
  calls().clear();
  EXPECT_EQ(_ui_tree_attr_scroll(data, 80), 1);
  EXPECT_EQ(data->attr_offset, 50);
  ASSERT_FALSE(calls().empty());
  EXPECT_EQ(calls()[0], "attr 18 -50");
}

// After a size change the panes go to the platform first, and the rows in
// view with a background of their own are redrawn across the new width.
TEST_P(TreePlatform, AResizedTreeRedrawsTheRowsThatSpanIt) {
  for (const char* name : {"a", "b", "c"}) graph_tests::add_node(g, name, nullptr);
  _ui_graph_find_node(g, "a")->flags |= UI_GNODE_FULL_ROW;
  _ui_graph_find_node(g, "c")->flags |= UI_GNODE_FULL_ROW | UI_GNODE_HIDDEN;
  g->first_node = [](uiGraphTop* graph) { return _ui_graph_find_node(graph, "a"); };
  g->last_node = [](uiGraphTop* graph) { return _ui_graph_find_node(graph, "c"); };
  g->node_redraw_hook = [](uiGraphTop*, uiGraphNode* node) {
    record(std::string("redraw ") + node->name);
  };
  put(70, 400);
  put(71, 300);
  EXPECT_EQ(_ui_tree_resized(data, 0), 1);
  ASSERT_FALSE(calls().empty());
  EXPECT_EQ(calls().front().rfind("geometry 0 ", 0), 0u) << calls().front();
  EXPECT_EQ(calls().back(), "redraw a");
  EXPECT_EQ(std::count_if(calls().begin(), calls().end(),
                          [](const std::string& c) { return c.rfind("redraw", 0) == 0; }),
            1);
}

// Row metrics come from the font the Tree's style gives its nodes (asked
// with the Tree's own font): two characters (and the widest symbol) a
// step, the taller of the characters and the symbols (made even) a row,
// never below their least sizes.
TEST_P(TreePlatform, RowMetricsComeFromTheNodesFont) {
  zvt::pin_plain_fonts();
  ASSERT_EQ(_ui_krn_init_font_db(db_subkey_by_name(DB_ROOT_KEY, "UI")), 0);
  {
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_font_init_system(), 0);
  }
  static DBHandle asked_with = DB_HANDLE_ERROR;
  ui_styles_upcalls rows{};
  // Style 5 gives its nodes the fixed font, style 7 none that measures.
  rows._ui_style_get_metric = [](int style, int part, DBHandle font) {
    asked_with = font;
    if (part != 172) return font;
    return style == 5 ? _ui_krn_font_by_id(6) : style == 7 ? DB_HANDLE_ERROR : font;
  };
  const ui_styles_upcalls saved = ui_styles_upcalls_install(rows);
  const DBHandle own = _ui_krn_font_by_id(0);
  put(751, static_cast<int>(own));
  const struct {
    int style;
    bool measured;
    int symbol_width, symbol_height;
  } cases[] = {{-1, true, 0, 0}, {5, true, 0, 0}, {7, false, 0, 0}, {-1, true, 30, 41}};
  for (const auto& c : cases) {
    int cw = 0, ch = 0;
    if (c.measured) {
      ASSERT_EQ(_ui_font_get_metrics(c.style == 5 ? _ui_krn_font_by_id(6) : own, &cw, &ch), 0);
    }
    g->style_id = static_cast<DBHandle>(c.style);
    g->symbol_width = c.symbol_width;
    g->symbol_height = c.symbol_height;
    asked_with = DB_HANDLE_ERROR;
    _ui_tree_row_metrics(g);
    EXPECT_EQ(asked_with, c.style >= 0 ? own : DB_HANDLE_ERROR) << c.style;
    const int step =
        _ui_scale(2) + 2 * cw + (c.symbol_width > 0 ? _ui_scale(4) + c.symbol_width : 0);
    const int tall = std::max(ch, c.symbol_height);
    EXPECT_EQ((std::vector<int>{g->char_width, g->line_height, g->indent_step, g->row_height}),
              (std::vector<int>{cw, ch, std::max(step, _ui_scale(20)),
                                std::max(tall + (tall & 1), _ui_scale(16))}))
        << c.style;
  }
  ui_styles_upcalls_install(saved);
  _ui_font_terminate();
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, TreePlatform, ::testing::Values(zvt::UiMode::none));

}  // namespace
