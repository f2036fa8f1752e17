// Which nodes are visible, expanding and collapsing, and queueing redraws
// while updates are held.
#include <vector>

#include "graph_internal.h"
#include "uikernel/uimsg.h"
#include "uitree/graph.h"
#include "uitree/tree_data.h"

namespace {

bool has_expander(const uiGraphNode* node) {
  return (node->flags & UI_GNODE_EXPANDER) != 0 || node->visible_children > 0 ||
         ((node->flags & UI_GNODE_EXPANDED) == 0 && node->children > 0);
}

}  // namespace

int _ui_graph_shows_indicator(uiGraphTop* graph, uiGraphNode* node) {
  return graph_shows_indicator(graph, node) ? 1 : 0;
}

int _ui_graph_set_node_visible(uiGraphNode* node, int visible) {
  uiGraphTop* graph = graph_of(node);
  const bool is_visible = (node->flags & UI_GNODE_VISIBLE) != 0;
  uiGraphNode* parent = graph_first_parent(node);
  if (visible != 0) {
    if (is_visible) return 1;
    // A cycle of first parents ends the climb like a top node.
    int steps = graph->nodes_in_use;
    for (uiGraphNode* p = parent; p != nullptr && p != node && steps-- > 0; p = graph_first_parent(p)) {
      if ((p->flags & UI_GNODE_VISIBLE) == 0 || (p->flags & UI_GNODE_EXPANDED) == 0) return 0;
    }
    node->flags |= UI_GNODE_VISIBLE;
  } else {
    if (!is_visible) return 1;
    _ui_graph_erase_node_links(graph, node);
    node->flags &= ~UI_GNODE_VISIBLE;
    node->x = node->y = node->new_x = node->new_y = -1;
  }
  if (parent != nullptr) {
    const bool had = has_expander(parent);
    parent->visible_children += visible != 0 ? 1 : -1;
    // Only an indicator drawn beside the node shows the expander.
    if (had != has_expander(parent) && graph->indicator_at != nullptr) _ui_graph_draw_node(graph, parent);
  }
  _ui_graph_relayout(graph);
  // Top nodes decide the alternate row colours.
  if (parent == nullptr && graph->tree_data != nullptr) {
    _ui_tree_alternate_color(static_cast<uiTreeData*>(graph->tree_data));
  }
  return 1;
}

int _ui_graph_set_node_expanded(uiGraphNode* node, int expanded) {
  const int now = expanded != 0 ? UI_GNODE_EXPANDED : 0;
  if ((node->flags & UI_GNODE_EXPANDED) != now) {
    node->flags ^= UI_GNODE_EXPANDED;
    _ui_graph_relayout(graph_of(node));
  }
  return 1;
}

namespace {

// Shows or hides the children of a node, and theirs while expanded: a
// node is visible exactly while every first parent above it is visible and
// expanded. A node changes once, so cycles end; the walk keeps its own
// stack, so deep trees do not exhaust the thread's.
void show_children(uiGraphNode* top, bool show) {
  std::vector<uiGraphNode*> stack{top};
  while (!stack.empty()) {
    uiGraphNode* node = stack.back();
    stack.pop_back();
    for (uiGraphLink* e = graph_queue_next(node, &node->links); e != nullptr && !graph_is_header(e);
         e = graph_queue_next(node, e)) {
      uiGraphNode* child = e->child;
      if (e->parent != node || child == node || child == top || graph_first_parent(child) != node) continue;
      const bool visible = (child->flags & UI_GNODE_VISIBLE) != 0;
      if (show) {
        if (!visible && _ui_graph_set_node_visible(child, 1) != 0 && (child->flags & UI_GNODE_EXPANDED) != 0) {
          stack.push_back(child);
        }
      } else if (visible) {
        _ui_graph_set_node_visible(child, 0);
        stack.push_back(child);
      }
    }
  }
}

}  // namespace

int _ui_graph_expand_node(uiGraphNode* node) {
  uiGraphTop* graph = graph_of(node);
  ++graph->hold;
  if ((node->flags & UI_GNODE_EXPANDED) == 0 && graph_shows_indicator(graph, node)) {
    node->label_width = 0;
    if (graph->node_changed != nullptr) graph->node_changed(graph, node);
  }
  node->flags |= UI_GNODE_EXPANDED;
  if ((node->flags & UI_GNODE_VISIBLE) == 0) {
    _ui_msg_info(UI_MSG_INTERNAL, "_ui_graph_expand_node: expanding invisible Node %s", node->name);
  } else {
    show_children(node, true);
    _ui_graph_draw_node(graph, node);
  }
  _ui_graph_relayout(graph);
  _ui_graph_release_hold(graph);
  return 1;
}

int _ui_graph_collapse_node(uiGraphNode* node) {
  uiGraphTop* graph = graph_of(node);
  ++graph->hold;
  if ((node->flags & UI_GNODE_EXPANDED) != 0) {
    node->flags &= ~UI_GNODE_EXPANDED;
    if (graph_shows_indicator(graph, node)) {
      node->label_width = 0;
      if (graph->node_changed != nullptr) graph->node_changed(graph, node);
    }
  }
  show_children(node, false);
  if ((node->flags & UI_GNODE_VISIBLE) != 0) _ui_graph_queue_node(graph, node);
  _ui_graph_relayout(graph);
  _ui_graph_release_hold(graph);
  return 1;
}
