// The view over the canvas: scroll limits that follow the extent and the
// window, scrolling by pixels, lines and to nodes, and the nodes in view.
#include "graph_internal.h"
#include "rtlcore/xar.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/uimsg.h"
#include "uitree/graph.h"
#include "uitree/tree_data.h"
#include "uitree/tree_platform.h"

namespace {

// Scroll positions are pixel offsets into the canvas, kept between 0 and the canvas size less the
// visible window. Scrolling clamps the target, stores it, tells the platform how far the content
// moved and then has _ui_graph_update_scrollbars work out the limits again. The node-based calls
// only compute an offset and hand it to those scrolling steps. The list of nodes in view is cached
// on the graph, emptied when the view changes and rebuilt on the next request.
constexpr int kScrollNeeded = 6;
constexpr int kScrollNotNeeded = 7;
constexpr int kHorizontal = 8;
constexpr int kVertical = 9;

// Shared by all graphs: while one update runs, a nested call returns at once, so platform or pane
// steps that scroll cannot recurse.
bool g_updating = false;

// The meaning of amount depends on kind: pixels for kHorizontal and kVertical, but the direction
// for kScrollNeeded and kScrollNotNeeded. Without a platform scroll step nothing happens.
void platform_scroll(uiGraphTop* graph, int kind, int amount) {
  const ui_graph_sysdep* row = graph_sysdep();
  if (row != nullptr && row->scroll != nullptr) row->scroll(graph, kind, amount);
}

// The vertical bar takes width and the horizontal bar takes height: a 400 pixel window with a 16
// pixel vertical bar shows 384.
int visible_width(const uiGraphTop* graph) { return graph->window_width - graph->vbar_width; }
int visible_height(const uiGraphTop* graph) { return graph->window_height - graph->hbar_height; }

void empty_cache(uiGraphTop* graph) {
  // A count of zero is what makes _ui_graph_get_viewable_nodes rebuild; the array itself is kept.
  if (graph->visible_cache != nullptr) xar_resize(&graph->visible_cache, 0);
}

// The Tree library's pane steps of a graph that belongs to a Tree.
const uiTreePaneSteps* tree_panes(const uiGraphTop* graph, uiTreeData** data) {
  *data = static_cast<uiTreeData*>(graph->tree_data);
  return (graph->flags & UI_GRAPH_TREE) != 0 && *data != nullptr ? (*data)->panes : nullptr;
}

void scroll_v_to(uiGraphTop* graph, int target) {
  if (target > graph->scroll_y_max) target = graph->scroll_y_max;
  // Tested after the upper limit, so 0 wins whatever the maximum is.
  if (target < 0) target = 0;
  // Old minus new, the way the content moves: scrolling down from 100 to 130 gives -30.
  const int delta = graph->scroll_y - target;
  graph->scroll_y = target;
  empty_cache(graph);
  // The attribute window's rows and the cells' components move with the
  // nodes.
  uiTreeData* data = nullptr;
  const uiTreePaneSteps* panes = tree_panes(graph, &data);
  const bool tree = (graph->flags & UI_GRAPH_TREE) != 0 && data != nullptr;
  if (tree && (data->flags & UI_TREE_ATTR_WINDOW) != 0) tree_scroll_attr(data, kVertical, delta);
  platform_scroll(graph, kVertical, delta);
  if (panes != nullptr && panes->place_cell_components != nullptr) panes->place_cell_components(data);
  _ui_graph_update_scrollbars(graph, 0);
}

// One of a Tree's bars follows the view: shown or not, its values.
void tree_bar(uiTreeData* data, const uiTreePaneSteps* panes, int bar, bool needed) {
  if (panes->place_scrollbar != nullptr) panes->place_scrollbar(data, bar);
  if (panes->set_scrollbar_values != nullptr) panes->set_scrollbar_values(data, bar, needed ? 1 : 0);
}

// A bar counts only if it exists and is both visible and sensitive.
int scrollbar_usable(DBHandle component, int bar) {
  const DBHandle scrollbar = tree_scrollbar(component, bar);
  return scrollbar != DB_HANDLE_ERROR && _ui_attr_retrieve_int(scrollbar, UI_visible_Attr) != 0 &&
                 _ui_attr_retrieve_int(scrollbar, UI_sensitive_Attr) != 0
             ? 1
             : 0;
}

}  // namespace

int _ui_graph_update_scrollbars(uiGraphTop* graph, int recompute) {
  if (g_updating) return 0;
  g_updating = true;
  uiTreeData* data = nullptr;
  const uiTreePaneSteps* panes = tree_panes(graph, &data);
  if (panes != nullptr && recompute != 0) tree_bar_sizes(data);
  bool changed = false;
  // A canvas exactly as wide as the view needs no bar.
  const bool wide = visible_width(graph) < graph->canvas_width;
  if (!wide) {
    changed = changed || graph->scroll_x != 0;
    graph->scroll_x = graph->scroll_x_max = 0;
    platform_scroll(graph, kScrollNotNeeded, kHorizontal);
  } else {
    // With 384 pixels visible and a canvas of 500 the limit is 116, so a position of 150 left over
    // from a smaller window is pulled back to 116.
    graph->scroll_x_max = graph->canvas_width - visible_width(graph);
    if (graph->scroll_x > graph->scroll_x_max) {
      graph->scroll_x = graph->scroll_x_max;
      changed = true;
    }
    platform_scroll(graph, kScrollNeeded, kHorizontal);
  }
  if (panes != nullptr) tree_bar(data, panes, 0, wide);
  const bool tall = visible_height(graph) < graph->canvas_height;
  if (!tall) {
    changed = changed || graph->scroll_y != 0;
    graph->scroll_y = graph->scroll_y_max = 0;
    platform_scroll(graph, kScrollNotNeeded, kVertical);
  } else {
    graph->scroll_y_max = graph->canvas_height - visible_height(graph);
    if (graph->scroll_y > graph->scroll_y_max) {
      graph->scroll_y = graph->scroll_y_max;
      changed = true;
    }
    platform_scroll(graph, kScrollNeeded, kVertical);
  }
  if (panes != nullptr) {
    tree_bar(data, panes, 2, tall);
    if (panes->place_cell_components != nullptr) panes->place_cell_components(data);
  }
  if (changed) empty_cache(graph);
  // A recompute of -1 forces this call even when no position had to be corrected.
  if (changed || recompute == -1) platform_scroll(graph, kHorizontal, visible_width(graph));
  // Any new early return must clear this too, or scrollbar updates stop for every graph.
  g_updating = false;
  return 0;
}

// At position 100 with a limit of 116, a delta of 50 stops at 116 and the platform is told -16.
int _ui_graph_process_h_scroll(uiGraphTop* graph, int delta) {
  int target = graph->scroll_x + delta;
  if (target > graph->scroll_x_max) target = graph->scroll_x_max;
  if (target < 0) target = 0;
  const int old = graph->scroll_x;
  graph->scroll_x = target;
  platform_scroll(graph, kHorizontal, old - target);
  _ui_graph_update_scrollbars(graph, 0);
  return 1;
}

// Kinds 1 and 2 step to the node before or after those in view, and kinds 3 to 5 move by amount in
// pixels. Returns 0 for an unknown kind.
int _ui_graph_process_v_scroll(uiGraphTop* graph, int kind, int amount) {
  if (kind == 1 || kind == 2) {
    uiGraphNode* end = graph->first_node != nullptr && kind == 1   ? graph->first_node(graph)
                       : graph->last_node != nullptr && kind == 2 ? graph->last_node(graph)
                                                                  : nullptr;
    if (end == nullptr) {
      scroll_v_to(graph, graph->scroll_y + amount);
      return 1;
    }
    uiGraphNode* beyond = kind == 1 ? _ui_graph_prev_visible_node(end) : _ui_graph_next_visible_node(end);
    // At either end of the tree there is no node beyond, so the end node itself is brought fully
    // into view.
    _ui_graph_show_node(graph, beyond != nullptr ? beyond : end, 0, 1);
    return 1;
  }
  if (kind >= 3 && kind <= 5) {
    scroll_v_to(graph, graph->scroll_y + amount);
    return 1;
  }
  _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_process_v_scroll: unknown type %d", kind);
  return 0;
}

void _ui_graph_show_node(uiGraphTop* graph, uiGraphNode* node, int horizontal, int vertical) {
  if (horizontal != 0) {
    // A quarter step of air beside the node. The initial -1 truncates to 0.
    const int margin = graph->indent_step / 4;
    const int left = graph->scroll_x;
    const int right = left + visible_width(graph);
    const int node_right = node->x + node->width;
    // A node that fits is moved in by its right edge; one wider than the view is aligned by its
    // left edge, so its start stays readable.
    if (node->width < visible_width(graph) && node_right > right) {
      _ui_graph_process_h_scroll(graph, node_right + margin - right);
    } else if (node->x < left || (node->width >= visible_width(graph) && node_right > right)) {
      _ui_graph_process_h_scroll(graph, node->x - margin - left);
    }
  }
  if (vertical != 0) {
    const int margin = graph->row_height / 4;
    const int top = graph->scroll_y;
    const int bottom = top + visible_height(graph);
    if (node->y < top) {
      scroll_v_to(graph, node->y - margin + 1);
    } else if (node->y + node->height > bottom) {
      // With the view at 100 to 300, a margin of 5 and a node at 310 of height 20, the target is
      // 135: the view then ends at 335, the margin below the node.
      scroll_v_to(graph, graph->scroll_y + node->y + node->height + margin - bottom);
    }
  }
}

void _ui_graph_scroll_to_node(uiGraphTop* graph, uiGraphNode* node, int horizontal, int vertical, int position) {
  if (position < 1 || position > 9) return;
  // Positions 1 to 9 number a three by three grid row by row: 6 gives row 1, column 2, the middle
  // of the right edge. Others are ignored.
  const int row = (position - 1) / 3;
  const int column = (position - 1) % 3;
  if (vertical != 0) {
    int delta = 0;
    const int top = graph->scroll_y;
    const int height = visible_height(graph);
    if (row == 0) delta = node->y - top;
    else if (row == 1) delta = node->y + node->height / 2 - (top + height / 2);
    else delta = node->y + node->height - (top + height);
    if (delta != 0) scroll_v_to(graph, graph->scroll_y + delta);
  }
  if (horizontal != 0) {
    int delta = 0;
    const int left = graph->scroll_x;
    const int width = visible_width(graph);
    // Columns align one indent step at the node's left, not its full width.
    const int step = graph->indent_step > 0 ? graph->indent_step : 0;
    if (column == 0) delta = node->x - left;
    else if (column == 1) delta = node->x + step / 2 - (left + width / 2);
    else delta = node->x + step - (left + width);
    if (delta != 0) _ui_graph_process_h_scroll(graph, delta);
  }
}

int graph_find_node(DBHandle component, const char* name, int position) {
  uiTreeData* data = tree_data_of(component);
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr) return 0;
  const int horizontal = scrollbar_usable(component, 0);
  const int vertical = scrollbar_usable(component, 2);
  // Checked before the look-up, so with no usable bar even an unknown name returns 0.
  if (horizontal == 0 && vertical == 0) return 0;
  uiGraphNode* node = _ui_graph_find_node(graph, name);
  if (node == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "graph_find_node: Node <%s> not found", name != nullptr ? name : "");
    return -1;
  }
  _ui_graph_scroll_to_node(graph, node, horizontal, vertical, position);
  return 0;
}

int _ui_graph_get_viewable_nodes(uiGraphTop* graph, uiGraphNode*** out) {
  if (graph->visible_cache == nullptr) graph->visible_cache = xar_alloc(0, sizeof(uiGraphNode*), 32);
  // Zero entries also means not built yet, so a view without nodes is worked out again on each
  // call.
  if (graph->visible_cache != nullptr && xar_count(&graph->visible_cache) == 0) {
    uiGraphNode* first = graph->first_node != nullptr ? graph->first_node(graph) : nullptr;
    uiGraphNode* last = graph->last_node != nullptr ? graph->last_node(graph) : nullptr;
    if (first != nullptr && last != nullptr) {
      // The reported ends are widened by one neighbour each way if that neighbour is in view.
      uiGraphNode* before = _ui_graph_prev_visible_node(first);
      if (before != nullptr && _ui_graph_node_in_view(graph, before) != 0) first = before;
      uiGraphNode* after = _ui_graph_next_visible_node(last);
      if (after != nullptr && _ui_graph_node_in_view(graph, after) != 0) last = after;
      for (uiGraphNode* n = first; n != nullptr; n = _ui_graph_next_visible_node(n)) {
        xar_append(&graph->visible_cache, 1, &n);
        if (n == last) break;
      }
    }
  }
  *out = static_cast<uiGraphNode**>(graph->visible_cache);
  // The caller gets the cache itself, not a copy, so the list holds only until the next scroll or
  // update empties it.
  return graph->visible_cache != nullptr ? xar_count(&graph->visible_cache) : 0;
}
