// Removing nodes, destroying a graph, enumerating nodes, and the redraw,
// layout and active-node bookkeeping the removal needs.
#include <cstring>
#include <vector>

#include "graph_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/strutil.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uitree/graph.h"

// The expander flag stands in for real children: a collapsed node with children == 0 still shows
// the indicator when UI_GNODE_EXPANDER is set. For that reason _ui_graph_delete_node need not
// remeasure such a parent when its last child goes.
bool graph_shows_indicator(const uiGraphTop* graph, const uiGraphNode* node) {
  return (graph->flags & UI_GRAPH_INDICATE_CHILDREN) != 0 && graph->indicator != nullptr &&
         graph->indicator[0] != 0 && (node->flags & UI_GNODE_EXPANDED) == 0 &&
         (node->children > 0 || (node->flags & UI_GNODE_EXPANDER) != 0);
}

// The width is zeroed before node_changed runs, so the callback never meets the old measurement;
// the redraw is queued last, when the node's new state is known.
void graph_remeasure(uiGraphTop* graph, uiGraphNode* node) {
  node->label_width = 0;
  if (graph->node_changed != nullptr) graph->node_changed(graph, node);
  _ui_graph_queue_node(graph, node);
}

// Pushes the node at the head of a list threaded through redraw_next, with UI_GNODE_REDRAW as the
// membership mark. Without the early return, queueing A, B and then A again would point A at B
// while B still points at A, and the list would become a ring.
void _ui_graph_queue_node(uiGraphTop* graph, uiGraphNode* node) {
  if ((node->flags & UI_GNODE_REDRAW) != 0) return;
  node->flags |= UI_GNODE_REDRAW;
  node->redraw_next = graph->node_redraw;
  graph->node_redraw = node;
  ++graph->node_redraw_count;
}

namespace {

// The component's selected cell goes when its item is this node or names
// no node any more.
void forget_cell_selection(uiGraphTop* graph, uiGraphNode* node) {
  if (graph->component == DB_HANDLE_ERROR || graph->component == 0) return;
  const auto* item =
      static_cast<const char*>(_ui_attr_retrieve_ptr(graph->component, UI_tree_cell_sel_node_Attr));
  if (item == nullptr || item[0] == '\0') return;
  // The selection stays only when the stored item is another node that can still be found. The
  // comparison reads node->name, so this has to run before _ui_graph_release_node frees it.
  if (std::strcmp(item, node->name) != 0 && _ui_graph_find_node(graph, item) != nullptr) return;
  _ui_attr_modify_int(graph->component, UI_tree_cell_sel_node_Attr, "");
  _ui_attr_modify_int(graph->component, UI_tree_cell_sel_col_Attr, "");
}

}  // namespace

// Works in a fixed order: the cell selection and the active node are moved off the node, then its
// links go one by one, and only then the node itself, because _ui_graph_release_node refuses a
// node that still has parents or children.
int _ui_graph_delete_node(uiGraphTop* graph, uiGraphNode* node) {
  forget_cell_selection(graph, node);
  if (graph->active == node) {
    // The successor is sought nearby first: next sibling, previous sibling, first parent, and last
    // the first node of the graph. If the deleted node is itself the first in the ring, that last
    // resort gives null.
    uiGraphNode* next = _ui_graph_next_sibling(node);
    if (next == nullptr || next == node) next = _ui_graph_prev_sibling(node);
    if (next == nullptr || next == node) next = graph_first_parent(node);
    if (next == nullptr) {
      uiGraphNode* first = graph->all.next;
      next = first != node && (first->flags & UI_GNODE_HEADER) == 0 ? first : nullptr;
    }
    _ui_graph_set_active_node(graph, next, 0, 0);
    // _ui_graph_set_active_node leaves the active node as it was when given null or a node that is
    // not visible, so the pointer to the node about to go is cleared here.
    if (graph->active == node) graph->active = nullptr;
  }
  const bool never_placed = node->x == -1;
  // The head of the queue is fetched afresh each round, since the released link can no longer be
  // used to find the next one. The loop relies on _ui_graph_release_link taking the link off this
  // queue.
  for (uiGraphLink* e = graph_queue_next(node, &node->links); e != nullptr && !graph_is_header(e);
       e = graph_queue_next(node, &node->links)) {
    uiGraphNode* parent = e->parent;
    // Sampled before the release changes the counts. A parent going from 1 visible child to 0 is
    // remeasured; one that had 0 already and still has hidden children is not.
    const bool had_visible = parent->visible_children > 0;
    if (never_placed) e->flags &= ~UI_GLINK_DRAWN;
    _ui_graph_release_link(graph, e);
    // Links in which the node is the parent are passed over here, as there is no use in measuring
    // a node that is leaving.
    if (parent != node && (parent->children == 0 || (had_visible && parent->visible_children == 0)) &&
        !graph_shows_indicator(graph, parent)) {
      graph_remeasure(graph, parent);
    }
  }
  _ui_graph_release_node(graph, node);
  return 1;
}

// Requires a node without links that is not a header; otherwise it reports the error and returns
// with the node still in the graph.
void _ui_graph_release_node(uiGraphTop* graph, uiGraphNode* node) {
  if (node->children > 0 || node->parents > 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_release_node: Link db not empty (<%s> - p=%d c=%d)", node->name,
                  node->parents, node->children);
    return;
  }
  if ((node->flags & UI_GNODE_HEADER) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "unlink_active_node: Unlinking header");
    return;
  }
  graph_forget_node_image(graph, node);
  if (node->tree_data != nullptr) {
    // The owner's data is destroyed while the node still has its name and its place in the ring,
    // so the callback can read both.
    if (graph->node_data_destroy != nullptr) {
      graph->node_data_destroy(graph, node);
    } else {
      _ui_msg_error(UI_MSG_INTERNAL, "Freeing Node <%s>, but it has Tree data and no destroy method registered",
                    node->name);
    }
  }
  // Kept in a local because the flags are zeroed further down, while the relayout that depends on
  // it must wait until the node has gone.
  const bool was_visible = (node->flags & UI_GNODE_VISIBLE) != 0;
  if (was_visible) _ui_graph_erase_node_links(graph, node);
  node->prev->next = node->next;
  node->next->prev = node->prev;
  // The hash entry is removed while the name is still allocated; the name is freed only near the
  // end.
  _ui_graph_remove_node_hash(graph, node);
  graph_type_leave(node);
  if ((node->flags & UI_GNODE_SELECTED) != 0) _ui_graph_remove_node_select(graph, node);
  // The graph's remaining pointers to the node are dropped, or later pointer input would use a
  // record that has been given back. The active node was dealt with by _ui_graph_delete_node.
  if (graph->anchor == node) graph->anchor = nullptr;
  if (graph->pressed == node) graph->pressed = nullptr;
  if (graph->drop == node) graph->drop = nullptr;
  if ((node->flags & UI_GNODE_REDRAW) != 0) {
    // Walking the address of each link treats the head like any other entry: in A, B, C, removing
    // B stops at the address of A's redraw_next and stores C there.
    uiGraphNode** at = &graph->node_redraw;
    while (*at != nullptr && *at != node) at = &(*at)->redraw_next;
    if (*at != nullptr) {
      *at = node->redraw_next;
      --graph->node_redraw_count;
    } else if ((node->flags & UI_GNODE_HIDDEN) == 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "Node <%s> marked for redraw but not on redraw queue", node->name);
    }
  }
  freemem(node->name);
  freemem(node->style_name);
  freemem(node->label);
  freemem(node->help);
  node->name = node->style_name = nullptr;
  node->label = node->help = nullptr;
  node->type = nullptr;
  node->flags = 0;
  graph_push_free_node(graph, node);
  if (was_visible) _ui_graph_relayout(graph);
}

// First strips the graph of whatever would make each deletion costly, then deletes the nodes one
// at a time through the normal path, then the realized component's window, and the graph record
// last.
int _ui_graph_destroy(uiGraphTop* graph) {
  // With no active node, the deletions below need not choose a successor each time.
  graph->active = nullptr;
  graph->flags |= UI_GRAPH_NO_DRAW;
  // Nothing is drawn any more: the queues go at once rather than entry by
  // entry as each node leaves.
  while (graph->node_redraw != nullptr) {
    uiGraphNode* n = graph->node_redraw;
    graph->node_redraw = n->redraw_next;
    n->redraw_next = nullptr;
    // The mark must go together with the queue, or _ui_graph_release_node would search the emptied
    // queue and report the node as missing from it.
    n->flags &= ~UI_GNODE_REDRAW;
  }
  graph->node_redraw_count = 0;
  while (graph->link_redraw != nullptr) {
    uiGraphLink* l = graph->link_redraw;
    graph->link_redraw = l->redraw_next;
    l->redraw_next = nullptr;
    l->flags &= ~UI_GLINK_REDRAW;
  }
  graph->link_redraw_count = 0;
  // No link is placed again: the alphabetical search trees go unwalked;
  // and the name hash goes with the graph, so no node walks its bucket.
  for (uiGraphNode* n = graph->all.next; n != &graph->all; n = n->next) {
    n->order_valid = 0;
    n->order_root = nullptr;
    n->hash_next = nullptr;
  }
  if (graph->node_hash != nullptr)
    std::memset(graph->node_hash, 0, sizeof(uiGraphNode*) * static_cast<size_t>(graph->node_hash_size));
  if (graph->node_hash_tags != nullptr)
    std::memset(graph->node_hash_tags, 0, static_cast<size_t>(graph->node_hash_size));
  while (graph->all.next != &graph->all) {
    uiGraphNode* node = graph->all.next;
    // Without the visible flag, the release neither erases links nor lays out the graph again for
    // each node; x == -1 makes the deletion treat the links as never placed.
    node->flags &= ~UI_GNODE_VISIBLE;
    node->x = node->y = -1;
    _ui_graph_delete_node(graph, node);
  }
  const DBHandle component = graph->component;
  if (component != DB_HANDLE_ERROR && component != 0 && _ui_krn_is_realized(component) == 1) {
    const ui_graph_sysdep* row = graph_sysdep();
    if (row != nullptr && row->destroy != nullptr) row->destroy(component);
    graph->window_width = graph->window_height = 0;
  }
  _ui_graph_free_top(&graph);
  return 1;
}

// An answer of 0 from fn ends the walk. The next pointer is read after the call, so fn must leave
// the current node in the ring.
int _ui_graph_enum_nodes(void* a, void* b, uiGraphTop* graph, uiGraphEnumFn fn, void* c, void* d) {
  for (uiGraphNode* n = graph->all.next; n != &graph->all; n = n->next) {
    if (fn(a, b, n->name, c, d) == 0) break;
  }
  return 1;
}

namespace {

// Names of the node and its descendants, each parent before its children
// and children in queue order; the enumeration mark keeps a node reached
// twice from being listed again. The walk keeps its own stack.
bool collect(uiGraphNode* top, char*** names, int* count, int* room) {
  std::vector<uiGraphNode*> stack{top};
  std::vector<uiGraphNode*> children;
  while (!stack.empty()) {
    uiGraphNode* node = stack.back();
    stack.pop_back();
    // The mark is tested on leaving the stack, since a node can wait there twice. With links A-B,
    // A-C, B-D and C-D the list is A, B, D, C, and the second D is skipped here.
    if ((node->flags & UI_GNODE_ENUM_MARK) != 0) continue;
    if (*count == *room) {
      const int grown = *room == 0 ? 16 : *room * 2;
      // If growing fails, *names keeps the old array and *count its entries, so the caller can
      // still free them.
      auto** more = static_cast<char**>(relocmem(*names, sizeof(char*) * static_cast<size_t>(grown)));
      if (more == nullptr) return false;
      *names = more;
      *room = grown;
    }
    char* copy = btk_strdup(node->name);
    if (copy == nullptr) return false;
    (*names)[(*count)++] = copy;
    // Set only once the name is in the list, so the caller, who clears marks by walking the names,
    // reaches every marked node even after a failure.
    node->flags |= UI_GNODE_ENUM_MARK;
    children.clear();
    for (uiGraphLink* e = graph_queue_next(node, &node->links); e != nullptr && !graph_is_header(e);
         e = graph_queue_next(node, e)) {
      // The queue holds links in both directions; only those leading down are followed, and a link
      // from the node to itself is dropped.
      if (e->parent == node && e->child != node) children.push_back(e->child);
    }
    // Pushed in reverse, so the first child ends on top of the stack and is listed first.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return true;
}

}  // namespace

// Collects copies of the names before the first call, so that fn may delete nodes, even ones still
// to come: each name is looked up again when its turn arrives, and a name that finds nothing is
// passed over.
int _ui_graph_enum_subtree(void* a, void* b, uiGraphTop* graph, uiGraphNode* node, uiGraphEnumFn fn, void* c,
                           void* d) {
  char** names = nullptr;
  int count = 0;
  int room = 0;
  const bool complete = collect(node, &names, &count, &room);
  if (!complete) _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_enum_subtree: memory allocation failed");
  bool calling = complete;
  // The loop runs to the end even after fn answers 0 or the collection failed, because it also
  // clears the marks and frees the copies.
  for (int i = 0; i < count; ++i) {
    uiGraphNode* n = _ui_graph_find_node(graph, names[i]);
    if (n != nullptr) {
      if (calling && fn(a, b, n->name, c, d) == 0) calling = false;
      // Looked up a second time because fn may have deleted the node, and the earlier pointer
      // would then be stale.
      n = _ui_graph_find_node(graph, names[i]);
      if (n != nullptr) n->flags &= ~UI_GNODE_ENUM_MARK;
    }
    freemem(names[i]);
  }
  freemem(names);
  return 1;
}
