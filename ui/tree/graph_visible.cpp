// Which nodes are visible, expanding and collapsing, and queueing redraws
// while updates are held.
#include "graph_internal.h"
#include "uikernel/uimsg.h"
#include "uitree/graph.h"

namespace {

bool has_expander(const uiGraphNode* node) {
  return (node->flags & UI_GNODE_EXPANDER) != 0 || node->visible_children > 0 ||
         ((node->flags & UI_GNODE_EXPANDED) == 0 && node->children > 0);
}

}  // namespace

int _ui_graph_shows_indicator(uiGraphTop* graph, uiGraphNode* node) {
  return graph_shows_indicator(graph, node) ? 1 : 0;
}

void _ui_graph_draw_node(uiGraphTop* graph, uiGraphNode* node) {
  if ((node->flags & UI_GNODE_VISIBLE) == 0 || (node->flags & UI_GNODE_HIDDEN) != 0) return;
  _ui_graph_queue_node(graph, node);
}

int _ui_graph_set_node_visible(uiGraphNode* node, int visible) {
  uiGraphTop* graph = graph_of(node);
  const bool is_visible = (node->flags & UI_GNODE_VISIBLE) != 0;
  uiGraphNode* parent = graph_first_parent(node);
  if (visible != 0) {
    if (is_visible) return 1;
    for (uiGraphNode* p = parent; p != nullptr; p = graph_first_parent(p)) {
      if ((p->flags & UI_GNODE_VISIBLE) == 0 || (p->flags & UI_GNODE_EXPANDED) == 0) return 0;
    }
    node->flags |= UI_GNODE_VISIBLE;
  } else {
    if (!is_visible) return 1;
    node->flags &= ~UI_GNODE_VISIBLE;
    node->x = node->y = node->new_x = node->new_y = -1;
  }
  if (parent != nullptr) {
    const bool had = has_expander(parent);
    parent->visible_children += visible != 0 ? 1 : -1;
    if (had != has_expander(parent)) _ui_graph_draw_node(graph, parent);
  }
  _ui_graph_relayout(graph);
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
