// The selection of nodes: the queue in the order of selection, the six
// policies, the active node and the anchor.
#include "graph_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/uimsg.h"
#include "uitree/graph.h"

namespace {

// Debug lines of the selection queues; shown with the DEBUG message type.
constexpr int kDebugSelection = 0x10000;

// Scrolls the active node into view, or notes it for the end of the hold.
void show_active(uiGraphTop* graph, uiGraphNode* node) {
  if (graph->hold != 0) {
    graph->flags |= UI_GRAPH_SHOW_ACTIVE_PENDING;
    return;
  }
  // How far the horizontal scroll takes part is left to the component's attribute.
  _ui_graph_show_node(graph, node, graph_component_int(graph, UI_auto_horz_scroll_Attr), 1);
}

// Takes the node off the selection queue and clears its flag.
void unqueue_selected(uiGraphTop* graph, uiGraphNode* node) {
  // The node must be on the queue: one that is not has null in both directions, and this would
  // then empty head and tail. selected_count is left to the callers, who either lower it by one or
  // set it to 0.
  if (node->select_prev != nullptr)
    node->select_prev->select_next = node->select_next;
  else
    graph->selected_head = node->select_next;
  if (node->select_next != nullptr)
    node->select_next->select_prev = node->select_prev;
  else
    graph->selected_tail = node->select_prev;
  node->select_prev = node->select_next = nullptr;
  node->flags &= ~UI_GNODE_SELECTED;
}

}  // namespace

// Appends at the tail, which keeps the queue in order of selection. It neither checks the policy
// nor draws the node; both are up to the caller.
void _ui_graph_add_node_select(uiGraphTop* graph, uiGraphNode* node) {
  if ((node->flags & UI_GNODE_SELECTED) != 0) {
    _ui_msg_info(UI_MSG_INTERNAL, "_ui_graph_add_node_select: node %s already selected", node->name);
    return;
  }
  node->select_next = nullptr;
  node->select_prev = graph->selected_tail;
  if (graph->selected_tail != nullptr) graph->selected_tail->select_next = node;
  else graph->selected_head = node;
  graph->selected_tail = node;
  node->flags |= UI_GNODE_SELECTED;
  ++graph->selected_count;
}

// Like the adding, it draws nothing. _ui_graph_release_node relies on it to take a selected node
// off the queue before the record is given back.
void _ui_graph_remove_node_select(uiGraphTop* graph, uiGraphNode* node) {
  if ((node->flags & UI_GNODE_SELECTED) == 0) {
    _ui_msg_info(UI_MSG_INTERNAL, "_ui_graph_remove_node_select: node %s not selected", node->name);
    return;
  }
  unqueue_selected(graph, node);
  --graph->selected_count;
}

void _ui_graph_unselect_all_nodes(uiGraphTop* graph) {
  // A queued node without its flag is taken off all the same: leaving it
  // at the head would never empty the queue.
  while (graph->selected_head != nullptr) {
    uiGraphNode* node = graph->selected_head;
    if ((node->flags & UI_GNODE_SELECTED) == 0) {
      _ui_msg_info(UI_MSG_INTERNAL, "_ui_graph_remove_node_select: node %s not selected",
                   node->name);
    }
    unqueue_selected(graph, node);
    // Drawn after the flag is cleared, so the node appears unselected.
    _ui_graph_draw_node(graph, node);
  }
  graph->selected_count = 0;
}

void _ui_graph_add_link_select(uiGraphTop* graph, uiGraphLink* link) {
  // A second entry of one link would close the queue into a ring.
  if ((link->flags & UI_GLINK_SELECTED) != 0) {
    _ui_msg_debug(kDebugSelection, "_ui_graph_add_link_select: link already selected");
    return;
  }
  // Links are queued in one direction without a tail pointer, so adding walks the whole queue, and
  // an empty one needs no special case.
  uiGraphLink** at = &graph->selected_links;
  while (*at != nullptr) at = &(*at)->select_next;
  *at = link;
  link->select_next = nullptr;
  link->flags |= UI_GLINK_SELECTED;
  ++graph->selected_link_count;
}

void _ui_graph_remove_link_select(uiGraphTop* graph, uiGraphLink* link) {
  if ((link->flags & UI_GLINK_SELECTED) == 0) {
    _ui_msg_debug(kDebugSelection, "_ui_graph_remove_node_select: link not selected");
    return;
  }
  // Stops at the pointer that leads to the link, be it the head or another link's select_next, so
  // one assignment takes it out.
  uiGraphLink** at = &graph->selected_links;
  while (*at != nullptr && *at != link) at = &(*at)->select_next;
  if (*at != nullptr) *at = link->select_next;
  else _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_remove_node_select: Link not on sel Q");
  link->select_next = nullptr;
  link->flags &= ~UI_GLINK_SELECTED;
  --graph->selected_link_count;
}

void _ui_graph_unselect_all_links(uiGraphTop* graph) {
  // A queued link without its flag is taken off all the same: leaving it
  // at the head would never empty the queue.
  while (graph->selected_links != nullptr) {
    if ((graph->selected_links->flags & UI_GLINK_SELECTED) == 0) {
      _ui_msg_info(UI_MSG_INTERNAL, "_ui_graph_remove_node_select: link not selected");
    }
    uiGraphLink* link = graph->selected_links;
    // The head moves on before select_next is cleared; the other way round, the rest of the queue
    // would be lost.
    graph->selected_links = link->select_next;
    link->select_next = nullptr;
    link->flags &= ~UI_GLINK_SELECTED;
  }
  graph->selected_link_count = 0;
}

void _ui_graph_set_selpol(uiGraphTop* graph, int policy) {
  // Policies 0 to 5 are accepted; -1 or 6 is reported and the old policy stays.
  if (policy < 0 || policy > 5) {
    _ui_msg_error(UI_MSG_APPLICATION, "_ui_graph_set_selpol: Unknown policy flag %d", policy);
    return;
  }
  // A selection made under one policy may break the rules of another, so a real change empties
  // both queues; setting the same policy again keeps them.
  if (policy != graph->selection_policy) {
    graph->selection_policy = policy;
    _ui_graph_unselect_all_nodes(graph);
    _ui_graph_unselect_all_links(graph);
  }
  uiGraphNode* active = graph->active;
  // Policy 2 keeps the active node selected. This is done directly because
  // _ui_graph_set_active_node returns early for a node that is already active.
  if (policy == 2 && active != nullptr && (active->flags & UI_GNODE_SELECTED) == 0) {
    graph->flags &= ~UI_GRAPH_MIXED_VALUE;
    _ui_graph_unselect_all_nodes(graph);
    _ui_graph_add_node_select(graph, active);
    graph->anchor = active;
    _ui_graph_draw_node(graph, active);
  }
}

// Answers 0 only when the policy forbids the change: selecting under policy 0, or unselecting
// under policy 2. A request that changes nothing answers 1.
int _ui_graph_select_node(uiGraphTop* graph, uiGraphNode* node, int select, int replace) {
  const int policy = graph->selection_policy;
  const bool selected = (node->flags & UI_GNODE_SELECTED) != 0;
  if (select != 0) {
    graph->flags &= ~UI_GRAPH_MIXED_VALUE;
    if (!selected) {
      if (policy == 0) {
        _ui_msg_info(UI_MSG_APPLICATION, "Selection disabled");
        return 0;
      }
      // Policies 1 and 2 hold one node at most, so the others go whether or not replace was asked
      // for.
      if (policy == 1 || policy == 2 || replace != 0) _ui_graph_unselect_all_nodes(graph);
      _ui_graph_add_node_select(graph, node);
    } else {
      // With replace, a selected node is taken off with the rest and added again as the only one:
      // from A, B, C, selecting B leaves B.
      if (replace == 0 || policy == 2) return 1;
      _ui_graph_unselect_all_nodes(graph);
      _ui_graph_add_node_select(graph, node);
    }
  } else {
    if (!selected) return 1;
    if (policy == 2) {
      _ui_msg_info(UI_MSG_APPLICATION, "Cannot unselect current Node in browse selection mode");
      return 0;
    }
    // Under policies 4 and 5, unselecting with replace clears the whole selection, this node
    // included.
    if ((policy == 4 || policy == 5) && replace != 0) _ui_graph_unselect_all_nodes(graph);
    else _ui_graph_remove_node_select(graph, node);
  }
  if (policy == 2 || (graph->flags & UI_GRAPH_ACTIVE_FIXED) == 0) {
    // A select mode of 0 keeps this call from selecting anything; with 1, policies 4 and 5 would
    // select again the node that was just unselected.
    _ui_graph_set_active_node(graph, node, 0, 0);
    graph->anchor = node;
  }
  _ui_graph_draw_node(graph, node);
  return 1;
}

int _ui_graph_set_active_node(uiGraphTop* graph, uiGraphNode* node, int scroll, int select_mode) {
  // For null, the node already active or one not visible, the active node stays as it is and the
  // answer is still 1, so callers cannot take 1 to mean that it moved. A shown node is scrolled to
  // if asked.
  if (node == nullptr || node == graph->active || (node->flags & UI_GNODE_VISIBLE) == 0) {
    if (scroll != 0 && node != nullptr && graph_shown(node)) show_active(graph, node);
    return 1;
  }
  // The one refusal: a hidden node whose next visible node is already active.
  if ((node->flags & UI_GNODE_HIDDEN) != 0 && _ui_graph_next_visible_node(node) == graph->active) return 0;
  uiGraphNode* previous = graph->active;
  // Changed before the previous node is drawn, so that node appears without the active mark.
  graph->active = node;
  if (previous != nullptr && (previous->flags & UI_GNODE_VISIBLE) != 0) _ui_graph_draw_node(graph, previous);
  if (scroll != 0) show_active(graph, node);
  const int policy = graph->selection_policy;
  // Mode 0 selects nothing, any other mode selects under policy 2, and only mode 1 does so under
  // policies 4 and 5 too. A left press passes -1, so there policies 4 and 5 wait for click_select.
  if ((node->flags & UI_GNODE_SELECTED) == 0 &&
      ((select_mode != 0 && policy == 2) || (select_mode == 1 && (policy == 4 || policy == 5)))) {
    if (policy == 0) {
      _ui_msg_info(UI_MSG_APPLICATION, "Selection disabled");
      return 1;
    }
    graph->flags &= ~UI_GRAPH_MIXED_VALUE;
    _ui_graph_unselect_all_nodes(graph);
    _ui_graph_add_node_select(graph, node);
    _ui_graph_draw_node(graph, node);
    // The anchor follows the new selection unless UI_GRAPH_ACTIVE_FIXED holds it; policy 2
    // overrides that flag, as in _ui_graph_select_node.
    if (policy == 2 || (graph->flags & UI_GRAPH_ACTIVE_FIXED) == 0) graph->anchor = node;
  }
  return 1;
}
