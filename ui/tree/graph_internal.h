// What the node graph's sources share.
#pragma once

#include <cstdint>

#include "uikernel/attr.h"
#include "uitree/graph.h"

struct uiTreeData;

/// Steps along a node's link queue: the parent pair when the entry's parent
/// is the node (the header included), else the child pair.
inline uiGraphLink* graph_queue_next(const uiGraphNode* node, const uiGraphLink* entry) {
  return entry->parent == node ? entry->parent_next : entry->child_next;
}
inline uiGraphLink* graph_queue_prev(const uiGraphNode* node, const uiGraphLink* entry) {
  return entry->parent == node ? entry->parent_prev : entry->child_prev;
}
inline bool graph_is_header(const uiGraphLink* entry) { return (entry->flags & UI_GLINK_HEADER) != 0; }

/// The graph a node belongs to (through its type).
inline uiGraphTop* graph_of(const uiGraphNode* node) { return node->type != nullptr ? node->type->graph : nullptr; }

/// Drops the alphabetical search trees keyed by a node's name (its name is
/// about to change).
void graph_order_forget(uiGraphNode* node);
/// Whether a node's search tree, when it has one, lists its queue in order.
bool graph_order_consistent(uiGraphNode* node);
/// Takes a link out of the search trees of both its queues.
void graph_order_unlink(uiGraphLink* link);
/// Makes a node's link queue empty.
void graph_empty_queue(uiGraphNode* node);
/// Puts a node type into the type hash, growing it first when full.
void graph_hash_type(uiGraphTop* graph, uiGraphNodeType* type);
/// Grows a table of primes: the first prime greater than size.
int graph_next_prime(int size);
/// Clears the measured label width, calls the node-changed hook and queues
/// the node for redraw.
void graph_remeasure(uiGraphTop* graph, uiGraphNode* node);
/// Whether a node shows the indicator text (children indicated, collapsed,
/// with children or an expander).
bool graph_shows_indicator(const uiGraphTop* graph, const uiGraphNode* node);
/// Pushes a record on its free list (the next one handed out).
void graph_push_free_node(uiGraphTop* graph, uiGraphNode* node);
void graph_push_free_link(uiGraphTop* graph, uiGraphLink* link);
/// Takes a node off its type's queue.
void graph_type_leave(uiGraphNode* node);
/// The parent of a node's first parent link (null for a top node or a
/// node whose first parent link is a self link).
inline uiGraphNode* graph_first_parent(uiGraphNode* node) {
  uiGraphLink* link = _ui_graph_first_parent_link(node);
  return link != nullptr && link->parent != node ? link->parent : nullptr;
}

/// Stops watching a node's image and releases the image's native object.
void graph_forget_node_image(uiGraphTop* graph, uiGraphNode* node);

/// Sets an integer attribute (its value travels as the pointer word).
inline void graph_put_int(DBHandle component, int attribute, int value) {
  _ui_attr_modify_int(component, attribute,
                      reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
}

constexpr int GRAPH_PART_TREE_ROW = 171;  // the style part of a whole row
constexpr int GRAPH_PART_TREE_NODE = 172;  // the style part of a node

/// An integer attribute of the graph's component, 0 without one.
int graph_component_int(const uiGraphTop* graph, int attribute);

/// Visible and not hidden.
inline bool graph_shown(const uiGraphNode* node) {
  return (node->flags & UI_GNODE_VISIBLE) != 0 && (node->flags & UI_GNODE_HIDDEN) == 0;
}

/// The graph's platform row of the display mode in use, null when none.
const ui_graph_sysdep* graph_sysdep();
/// Whether an expose is being painted: what is queued is drawn, not erased.
bool graph_painting();
/// The Tree's platform operation that scrolls the attribute window (kinds
/// 9 and 18), of the display mode in use; 0 for an empty slot.
int tree_scroll_attr(uiTreeData* data, int kind, int amount);

/// Platform rows of the display modes without windows answer constants.
template <int Answer>
struct GraphConstant {
  template <class... Args>
  static int answer(Args...) {
    return Answer;
  }
};
template <class... Args>
void graph_nothing(Args...) {}
/// The number of display modes, each with its row of platform operations.
constexpr int GRAPH_DISPLAY_MODES = 5;
/// The Tree's data of a component of the Tree's class, null when none.
uiTreeData* tree_data_of(DBHandle component);
/// One of a Tree's scroll bars (its sub-components 0 to 2), DB_HANDLE_ERROR
/// when it has none.
DBHandle tree_scrollbar(DBHandle component, int bar);
/// A Tree reads its bar sizes again through its pane steps; when they
/// changed its bars and panes are placed anew.
void tree_bar_sizes(uiTreeData* data);
