// The Tree's data record: per-node records in blocks, cells with their
// defaults, and the row redraw queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testkit/capture.h"
#include "uitree/graph.h"
#include "uikernel/event_loop.h"
#include "uitree/tree_data.h"
#include "uitree/tree_platform.h"

namespace {

// The rows painted now and those the platform is asked to repaint.
std::vector<std::string>* g_painted = nullptr;
std::vector<std::string>* g_invalidated = nullptr;
ui_tree_sysdep row_recorder() {
  ui_tree_sysdep row{};
  row.paint_row = [](uiTreeNode* r) {
    if (g_painted != nullptr) g_painted->emplace_back(r->node->name);
    return 0;
  };
  row.invalidate_row = [](uiTreeData*, uiTreeNode* r, int) {
    if (g_invalidated != nullptr) g_invalidated->emplace_back(r->node->name);
    return 0;
  };
  return row;
}
const ui_tree_sysdep kRowRecorder = row_recorder();

class TreeData : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_type_ = _ui_display_type();
    _ui_set_display_type(0);
    _ui_set_windowless(0);
    library_ = _ui_tree_set_sysdep(0, &kRowRecorder);
    data = _ui_tree_alloc_tree_data();
    ASSERT_NE(data, nullptr);
    g = _ui_graph_alloc_top(0);
    g->tree_data = data;
    g->node_data_destroy = _ui_tree_node_tree_free;
    data->graph = g;
  }
  void TearDown() override {
    _ui_graph_destroy(g);
    EXPECT_EQ(data->records_in_use, 0);
    _ui_tree_free_tree_data(&data);
    EXPECT_EQ(data, nullptr);
    _ui_tree_set_sysdep(0, library_);
    _ui_set_display_type(saved_type_);
    _ui_set_windowless(0);
    g_painted = g_invalidated = nullptr;
  }
  uiGraphNode* add(const char* name) {
    uiGraphNode* n = _ui_graph_alloc_node(g, name, nullptr, nullptr);
    n->tree_data = _ui_tree_node_tree_alloc(data, n);
    return n;
  }
  uiTreeData* data = nullptr;
  uiGraphTop* g = nullptr;
  const ui_tree_sysdep* library_ = nullptr;
  int saved_type_ = 0;
};

TEST_F(TreeData, DefaultsAndTheDefaultColumn) {
  EXPECT_EQ(data->vbar_side, 1);
  EXPECT_EQ(data->hbar_placement, 4);
  EXPECT_EQ(data->sash_percent, 50);
  EXPECT_EQ(data->sash_position, -32768);
  EXPECT_EQ(data->column_count, 1);
  TreeColumn* def = _ui_tree_col_find(data, "Default");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->flags & (UI_TCOL_DEFAULT | UI_TCOL_VISIBLE), UI_TCOL_DEFAULT);
  EXPECT_EQ(def->width_chars, 10);
  EXPECT_EQ(def->justification, 2);
}

TEST_F(TreeData, RecordsComeInBlocksAndGoBackOnTheFreeList) {
  g->node_block_increment = 0;  // counted as 50
  for (int i = 0; i < 51; ++i) ASSERT_NE(add(("n" + std::to_string(i)).c_str())->tree_data, nullptr);
  EXPECT_EQ(data->blocks, 2);
  EXPECT_EQ(data->records_allocated, 100);
  EXPECT_EQ(data->records_in_use, 51);
  uiGraphNode* n = _ui_graph_find_node(g, "n7");
  void* record = n->tree_data;
  _ui_graph_delete_node(g, n);
  EXPECT_EQ(data->records_in_use, 50);
  EXPECT_EQ(add("again")->tree_data, record);
}

TEST_F(TreeData, CellsReadDefaultsAndRedrawOnlyWhatShows) {
  uiGraphNode* n = add("n");
  TreeColumn* def = _ui_tree_col_find(data, "Default");
  int sensitive = 0, fg = 0, bg = 0;
  const WCHAR* label = u"x";
  _ui_tree_cell_get_attr(data, n, def, UI_TCELL_SENSITIVE, &sensitive);
  _ui_tree_cell_get_attr(data, n, def, UI_TCELL_FOREGROUND, &fg);
  _ui_tree_cell_get_attr(data, n, def, UI_TCELL_BACKGROUND, &bg);
  _ui_tree_cell_get_attr(data, n, def, UI_TCELL_LABEL, &label);
  EXPECT_EQ(sensitive, 1);
  EXPECT_EQ(fg, -1);
  EXPECT_EQ(bg, -1);
  EXPECT_EQ(label, nullptr);
  EXPECT_EQ(_ui_tree_cell_get_attr(data, n, def, UI_TCELL_LABEL, nullptr), 0);
  EXPECT_EQ(_ui_tree_cell_set_attr(data, n, nullptr, UI_TCELL_LABEL, u"a"), 0);

  data->flags |= UI_TREE_ATTR_WINDOW;
  ++g->hold;  // rows are only queued while held
  _ui_tree_cell_set_attr(data, n, def, UI_TCELL_HELP, u"help");
  EXPECT_EQ(data->redraw_count, 0);
  _ui_tree_cell_set_attr(data, n, def, UI_TCELL_LABEL, u"cell");
  EXPECT_EQ(data->redraw_count, 1);
  _ui_tree_cell_set_attr(data, n, def, UI_TCELL_FOREGROUND, reinterpret_cast<const void*>(intptr_t{3}));
  EXPECT_EQ(data->redraw_count, 1);  // queued once
  _ui_tree_cell_get_attr(data, n, def, UI_TCELL_LABEL, &label);
  EXPECT_EQ(std::u16string(label), u"cell");
  _ui_tree_cell_get_attr(data, n, def, UI_TCELL_FOREGROUND, &fg);
  EXPECT_EQ(fg, 3);
  // A node freed while its row is queued leaves the queue consistent.
  _ui_graph_delete_node(g, n);
  EXPECT_EQ(data->redraw_count, 0);
  EXPECT_EQ(data->redraw, nullptr);
  --g->hold;
}

// Siblings are the children of the first parent, wherever else a node is
// linked; a node without a parent (or only linked to itself) has its own.
TEST_F(TreeData, SiblingLabelWidthIsTheWidestUnderTheFirstParent) {
  uiGraphNode* p = add("p");
  uiGraphNode* q = add("q");
  uiGraphNode* a = add("a");
  uiGraphNode* b = add("b");
  uiGraphNode* c = add("c");
  uiGraphNode* self = add("self");
  const struct {
    uiGraphNode* node;
    int width;
  } widths[] = {{p, 70}, {q, 90}, {a, 30}, {b, 50}, {c, 40}, {self, 25}};
  for (const auto& w : widths) w.node->label_width = w.width;
  _ui_graph_add_link(g, nullptr, nullptr, p, a, nullptr, 0);
  _ui_graph_add_link(g, nullptr, nullptr, p, b, nullptr, 0);
  _ui_graph_add_link(g, nullptr, nullptr, q, c, nullptr, 0);
  _ui_graph_add_link(g, nullptr, nullptr, q, a, nullptr, 0);  // a's second parent
  _ui_graph_add_link(g, nullptr, nullptr, self, self, nullptr, 0);
  const struct {
    uiGraphNode* node;
    int expected;
  } cases[] = {{a, 50}, {b, 50}, {c, 40}, {p, 70}, {self, 25}};
  for (const auto& k : cases) EXPECT_EQ(_ui_tree_sibling_label_width(g, k.node), k.expected) << k.node->name;
}

// Rows changed under a hold are painted once each at the flush, and only
// those that show; a pending repaint of all rows replaces the queue.
TEST_F(TreeData, FlushPaintsQueuedRowsOnceAndOnlyShownOnes) {
  std::vector<std::string> log;
  g_invalidated = &log;
  data->flags |= UI_TREE_ATTR_WINDOW;
  g->window_height = 40;  // rows 0 to 3 show
  g->canvas_width = 100;
  TreeColumn* def = _ui_tree_col_find(data, "Default");
  std::vector<uiGraphNode*> rows;
  for (int i = 0; i < 6; ++i) {
    uiGraphNode* n = add(("r" + std::to_string(i)).c_str());
    n->x = 0;
    n->y = 10 * i;
    n->width = 50;
    n->height = 10;
    n->flags |= UI_GNODE_VISIBLE;
    rows.push_back(n);
  }
  rows[2]->flags &= ~UI_GNODE_VISIBLE;
  rows[3]->x = rows[3]->y = -1;  // not placed

  ++g->hold;
  for (uiGraphNode* n : {rows[0], rows[1], rows[2], rows[3], rows[5], rows[1]}) {
    _ui_tree_cell_set_attr(data, n, def, UI_TCELL_LABEL, u"v");
  }
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(data->redraw_count, 5);
  _ui_tree_flush_redraw(data);
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"r0", "r1"}));
  EXPECT_EQ(data->redraw_count, 0);
  for (uiGraphNode* n : rows) EXPECT_EQ(static_cast<uiTreeNode*>(n->tree_data)->flags & UI_TNODE_REDRAW, 0);

  log.clear();
  ++g->hold;
  _ui_tree_cell_set_attr(data, rows[0], def, UI_TCELL_LABEL, u"w");
  _ui_tree_redraw_all_rows(data);
  EXPECT_NE(data->flags & UI_TREE_REDRAW_ALL, 0u);
  int repaints = 0;
  static int* repainted = nullptr;
  repainted = &repaints;
  data->repaint_window = [](uiTreeData*) { ++*repainted; };
  _ui_tree_flush_redraw(data);
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"r0", "r1"}));
  EXPECT_EQ(data->flags & UI_TREE_REDRAW_ALL, 0u);
  EXPECT_EQ(data->redraw_count, 0);
  EXPECT_EQ(repaints, 1);
  // A pending relayout of the attribute window replaces its repaint and
  // runs once.
  static int* relaid = nullptr;
  int relayouts = 0;
  relaid = &relayouts;
  static uiTreePaneSteps panes{};
  panes.relayout_attr = [](uiTreeData*) { return ++*relaid; };
  data->panes = &panes;
  ++g->hold;
  _ui_tree_redraw_all_rows(data);
  data->flags |= UI_TREE_ATTR_RELAYOUT;
  _ui_tree_flush_redraw(data);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(relayouts, 1);
  EXPECT_EQ(data->flags & UI_TREE_ATTR_RELAYOUT, 0u);
  _ui_tree_flush_redraw(data);
  EXPECT_EQ(relayouts, 1);

  // Selected rows: one flush, the selected shown rows only.
  log.clear();
  for (uiGraphNode* n : {rows[1], rows[4], rows[0]}) _ui_graph_add_node_select(g, n);
  _ui_tree_redraw_selected_rows(data);
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"r0", "r1"}));
  EXPECT_EQ(g->hold, 0);

  // A row whose node lies right of the canvas shows only its colour strip.
  log.clear();
  rows[5]->x = 150;
  rows[5]->y = 20;
  for (const int strip : {-1, 5}) {
    rows[5]->colour_strip = strip;
    _ui_tree_row_redraw(data, static_cast<uiTreeNode*>(rows[5]->tree_data));
  }
  EXPECT_EQ(log, std::vector<std::string>{"r5"});
  repainted = nullptr;
  relaid = nullptr;
}

// A paint of the attribute window repaints the rows that meet its band,
// from the row before the first shown node on.
TEST_F(TreeData, PaintingARangeRepaintsTheRowsThatMeetIt) {
  std::vector<std::string> log;
  g_painted = &log;
  data->flags |= UI_TREE_ATTR_WINDOW;
  g->window_height = 1000;
  g->canvas_width = 100;
  uiGraphNode* root = add("root");
  root->flags |= UI_GNODE_EXPANDED | UI_GNODE_VISIBLE;
  root->x = root->y = 0;
  root->width = 50;
  root->height = 10;
  std::vector<uiGraphNode*> rows;
  for (int i = 0; i < 10; ++i) {
    uiGraphNode* n = add(("r" + std::to_string(i)).c_str());
    _ui_graph_add_link(g, nullptr, nullptr, root, n, nullptr, 0);
    n->flags |= UI_GNODE_VISIBLE;
    n->x = 10;
    n->y = 10 * (i + 1);
    n->width = 40;
    n->height = 10;
    rows.push_back(n);
  }
  _ui_graph_release_hold(g);  // settle what adding queued
  static uiGraphNode* shown[2] = {nullptr, nullptr};
  shown[0] = rows[2];
  shown[1] = rows[5];
  g->first_node = [](uiGraphTop*) { return shown[0]; };
  g->last_node = [](uiGraphTop*) { return shown[1]; };
  rows[4]->flags |= UI_GNODE_HIDDEN;
  const struct {
    int y0, y1;
    std::vector<std::string> expected;
  } cases[] = {
      {0, 1000, {"r1", "r2", "r3", "r5", "r6", "r7"}},  // r1 before the first, r7 second after the last
      {41, 62, {"r3", "r5"}},                            // r2 ends above, r6 starts below
      {200, 300, {}},
  };
  for (const auto& k : cases) {
    log.clear();
    _ui_tree_redraw_rows_in_range(data, 0, k.y0, 100, k.y1);
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, k.expected) << k.y0 << ".." << k.y1;
    EXPECT_EQ(data->redraw_count, 0);
    EXPECT_EQ(data->in_paint, 0);
    EXPECT_EQ(g->hold, 0);
  }
}

// Placement walks shown nodes in display order: each row below the last,
// children indented, invisible subtrees skipped; a node that keeps its
// place is not queued again.
TEST_F(TreeData, PlacingASubtreeIndentsAndStacksRows) {
  g->measure = [](uiGraphTop*, uiGraphNode*, const WCHAR* text, int* width, int* height) {
    int n = 0;
    while (text[n] != 0) ++n;
    *width = 8 * n;
    *height = 16;
  };
  g->row_height = 16;
  uiGraphNode* root = add("root");
  uiGraphNode* a = add("a");
  uiGraphNode* a1 = add("a1");
  uiGraphNode* a2 = add("a2");
  uiGraphNode* b = add("b");
  uiGraphNode* b1 = add("b1");
  uiGraphNode* c = add("c");
  for (auto [p, ch] : {std::pair{root, a}, {a, a1}, {a, a2}, {root, b}, {b, b1}, {root, c}}) {
    _ui_graph_add_link(g, nullptr, nullptr, p, ch, nullptr, 0);
  }
  for (uiGraphNode* n : {root, a, a1, a2, b, b1, c}) n->flags |= UI_GNODE_VISIBLE | UI_GNODE_EXPANDED;
  b->flags &= ~UI_GNODE_VISIBLE;  // with its subtree
  const struct {
    int indent, extra, spacing;
    std::vector<std::pair<int, int>> at;  // root, a, a1, a2, c
    int end;
  } cases[] = {
      {12, 0, 2, {{0, 0}, {12, 20}, {24, 40}, {24, 60}, {12, 80}}, 100},  // rows of 18 measured
      // Negative: the widest label among the siblings plus the extra indent
      // (root has no parent: its own).
      {-1, 4, 0, {{0, 0}, {38, 18}, {52, 36}, {52, 54}, {38, 72}}, 90},  // labels: 8 a character and 2
  };
  for (const auto& k : cases) {
    data->child_indent = k.indent;
    data->extra_indent = k.extra;
    data->row_spacing = k.spacing;
    int y = 0;
    _ui_tree_place_subtree(data, root, 0, &y);
    EXPECT_EQ(y, k.end);
    const uiGraphNode* placed[] = {root, a, a1, a2, c};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(std::make_pair(placed[i]->new_x, placed[i]->new_y), k.at[static_cast<size_t>(i)])
          << placed[i]->name << " indent " << k.indent;
    }
    EXPECT_EQ(b1->new_x, -1);
  }
  // Moved into place, then placed again: only the nodes that move are queued.
  for (uiGraphNode* n : {root, a, a1, a2, c}) {
    n->x = n->new_x;
    n->y = n->new_y;
    n->flags &= ~UI_GNODE_REDRAW;
  }
  g->node_redraw = nullptr;
  g->node_redraw_count = 0;
  data->row_spacing = 1;
  int y = 0;
  _ui_tree_place_subtree(data, root, 0, &y);
  EXPECT_EQ(root->flags & UI_GNODE_REDRAW, 0);
  for (uiGraphNode* n : {a, a1, a2, c}) EXPECT_NE(n->flags & UI_GNODE_REDRAW, 0) << n->name;
  EXPECT_EQ(g->node_redraw_count, 4);
}

TEST_F(TreeData, FreeingWithoutRecordsAndNullAddress) {
  zvt::CaptureStd capture(2);
  _ui_tree_free_tree_data(nullptr);
  EXPECT_NE(capture.text().find("_ui_tree_free_tree_data: NULL pointer passed in"), std::string::npos);
}

}  // namespace
