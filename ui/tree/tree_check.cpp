// Check-box propagation under AutoCheck: a node's state goes down to its
// descendants, and each ancestor takes the state its children agree on
// (mixed when they differ). The walks keep their own stack and a step
// limit, so that deep chains and cycles end.
#include <vector>

#include "graph_internal.h"
#include "uitree/graph.h"
#include "uitree/tree_data.h"

namespace {

int state_of(const uiGraphNode* node) {
  if ((node->flags & UI_GNODE_MIXED) != 0) return 2;
  return (node->flags & UI_GNODE_CHECKED) != 0 ? 1 : 0;
}

// The children in queue order (self links left out).
template <typename F>
void each_child(uiGraphNode* node, F&& visit) {
  for (uiGraphLink* e = graph_queue_next(node, &node->links); e != nullptr && !graph_is_header(e);
       e = graph_queue_next(node, e)) {
    if (e->parent == node && e->child != node && !visit(e->child)) return;
  }
}

// The state the children agree on; 2 when they differ or there are none.
int children_state(uiGraphNode* node) {
  int state = -1;
  each_child(node, [&](uiGraphNode* child) {
    const int s = state_of(child);
    state = state == -1 || state == s ? s : 2;
    return state != 2;
  });
  return state == -1 ? 2 : state;
}

void set_state(uiGraphTop* graph, uiGraphNode* node, int state) {
  if (state_of(node) == state) return;
  node->flags &= ~(UI_GNODE_CHECKED | UI_GNODE_MIXED);
  if (state == 1) node->flags |= UI_GNODE_CHECKED;
  else if (state == 2) node->flags |= UI_GNODE_MIXED;
  _ui_graph_draw_node(graph, node);
}

}  // namespace

void tree_check_node_down(uiGraphTop* graph, uiGraphNode* node, int state) {
  if (node == nullptr) return;
  if (state == 2) {
    set_state(graph, node, children_state(node));
    return;
  }
  // Children before their parent; each link is followed once at most.
  struct Frame {
    uiGraphNode* node;
    bool expanded;
  };
  std::vector<Frame> stack{{node, false}};
  long steps = static_cast<long>(graph->links_in_use) + 1;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.expanded) {
      set_state(graph, top.node, state);
      stack.pop_back();
      continue;
    }
    top.expanded = true;
    uiGraphNode* parent = top.node;
    std::vector<uiGraphNode*> children;
    each_child(parent, [&](uiGraphNode* child) {
      children.push_back(child);
      return true;
    });
    // Pushed last to first: the first child is done first.
    for (auto it = children.rbegin(); it != children.rend() && steps > 0; ++it, --steps) {
      stack.push_back({*it, false});
    }
  }
}

void tree_check_node_up(uiGraphTop* graph, uiGraphNode* node) {
  int steps = graph->nodes_in_use;
  for (uiGraphNode* parent = node != nullptr ? graph_first_parent(node) : nullptr; parent != nullptr && steps-- > 0;
       parent = graph_first_parent(parent)) {
    const int state = children_state(parent);
    if (state == state_of(parent)) return;
    set_state(graph, parent, state);
  }
}
