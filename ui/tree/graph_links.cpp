// Links between nodes: insertion in the four child orders, finding,
// unlinking and releasing, and the navigation over the link queues.
#include <cstdint>
#include <cstring>
#include <vector>

#include "graph_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wstr.h"
#include "uikernel/uimsg.h"
#include "uitree/graph.h"

namespace {

// Keeps the links of a node graph in circular queues, one per node, each closed by a header entry
// inside the node. A link sits on two queues at once, threaded by its parent pair on the parent's
// queue and by its child pair on the child's, while a self link uses the parent pair alone.
// Insertion goes through the graph's link_insert function, which picks a place on both queues and
// then updates the counts; unlinking reverses that. The alphabetical orders add a search tree per
// queue, which must change together with it. Sibling and visible-node walks read the same queues.
const char* name_or_null(const char* name) { return name != nullptr ? name : "Null"; }

// Inserts entry into node's queue right before `at` (an entry of that queue).
// The pair written on `entry` is the one of the side `node` is on.
bool splice_before(uiGraphNode* node, uiGraphLink* entry, uiGraphLink* at, const char* function) {
  uiGraphLink* prev = graph_queue_prev(node, at);
  if (prev == nullptr || graph_queue_next(node, prev) != at) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Link list is corrupt (1) (<%s>, <%s> - <%s>)", function, node->name,
                  entry->child != nullptr ? entry->child->name : "", name_or_null(entry->name));
    return false;
  }
  const bool parent_side = entry->parent == node;
  if (parent_side) {
    entry->parent_prev = prev;
    entry->parent_next = at;
  } else {
    entry->child_prev = prev;
    entry->child_next = at;
  }
  if (prev->parent == node) prev->parent_next = entry;
  else prev->child_next = entry;
  if (at->parent == node) at->parent_prev = entry;
  else at->child_prev = entry;
  return true;
}

// The header has the node as its parent, so this reads its parent pair. In an empty queue the
// header points to itself and is returned, which is why callers test graph_is_header.
uiGraphLink* first_entry(uiGraphNode* node) { return graph_queue_next(node, &node->links); }

// Counts after a link was placed on the parent's queue; a self link stays
// off the child pair.
void finish_insert(uiGraphLink* link, uiGraphNode* parent, uiGraphNode* child, uiGraphLink* child_at,
                   const char* function) {
  ++parent->children;
  // A self link counts as a child and as a parent of the same node, though it takes one place on
  // the queue.
  if (parent == child) {
    ++parent->self_links;
    ++parent->parents;
    link->child_next = link->child_prev = nullptr;
    return;
  }
  if (child_at == nullptr || !splice_before(child, link, child_at, function)) {
    // Keep both queues or none: take it off the parent's queue again.
    uiGraphLink* next = link->parent_next;
    uiGraphLink* prev = link->parent_prev;
    if (prev->parent == parent) prev->parent_next = next;
    else prev->child_next = next;
    if (next->parent == parent) next->parent_prev = prev;
    else next->child_prev = prev;
    // Null parent pointers mark the link as being on no queue; _ui_graph_unlink_link and
    // link_alpha both test for that.
    link->parent_next = link->parent_prev = nullptr;
    --parent->children;
    return;
  }
  // _ui_graph_unlink_link subtracts under the same test, so code that changes UI_GNODE_VISIBLE on
  // a linked child has to adjust this count as well.
  if ((child->flags & UI_GNODE_VISIBLE) != 0) ++parent->visible_children;
  ++child->parents;
}

uiGraphNode* far_node(uiGraphNode* node, uiGraphLink* entry) {
  return entry->parent == node ? entry->child : entry->parent;
}

// Folds only A to Z and compares bytes as unsigned, like strcmp, so bytes above 127 sort after
// ASCII.
int compare_nocase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

// The exact comparison breaks ties, so names differing only in case still have a fixed order:
// "Abc" comes before "abc" because 'A' is 65 and 'a' is 97.
int compare_alpha(const char* a, const char* b) {
  const int c = compare_nocase(a, b);
  return c != 0 ? c : std::strcmp(a, b);
}

using Compare = int (*)(const char*, const char*);

// A node's queue in an alphabetical order carries a search tree (a treap)
// over its entries keyed by the far node's name, so placing a link takes
// a descent instead of a walk over every sibling. The tree is built the
// first time it is needed and only while the queue is in order; renaming
// a neighbour drops it (the queue keeps its places, which may then be out
// of order) and the walk decides again.
class OrderTree {
 public:
  explicit OrderTree(uiGraphNode* node) : node_(node) {}

  uiGraphLink*& left(uiGraphLink* e) const { return e->order_left[side(e)]; }
  uiGraphLink*& right(uiGraphLink* e) const { return e->order_right[side(e)]; }
  uiGraphLink*& up(uiGraphLink* e) const { return e->order_up[side(e)]; }
  const char* key(const uiGraphLink* e) const {
    const uiGraphNode* far = e->parent == node_ ? e->child : e->parent;
    return far != nullptr ? far->name : nullptr;
  }

  // Equal keys go after the ones in place, as the walk puts them.
  void insert(uiGraphLink* x, const char* name, Compare compare) {
    left(x) = right(x) = nullptr;
    uiGraphLink* parent = nullptr;
    bool to_left = false;
    for (uiGraphLink* cur = node_->order_root; cur != nullptr;) {
      parent = cur;
      // Strictly less goes left, so an equal name goes right. That matches upper_bound, which
      // places a new link after its equals in the queue.
      to_left = compare(name, key(cur)) < 0;
      cur = to_left ? left(cur) : right(cur);
    }
    up(x) = parent;
    if (parent == nullptr) node_->order_root = x;
    else if (to_left) left(parent) = x;
    else right(parent) = x;
    while (up(x) != nullptr && priority(up(x)) < priority(x)) rotate_up(x);
  }

  // Sinks the entry by rotating its higher-priority child above it until it is a leaf, then cuts
  // it off. No names are compared, so the entry is found through its up pointer alone.
  void remove(uiGraphLink* x) {
    while (left(x) != nullptr || right(x) != nullptr) {
      uiGraphLink* c = left(x) == nullptr    ? right(x)
                       : right(x) == nullptr ? left(x)
                       : priority(left(x)) > priority(right(x)) ? left(x)
                                                                : right(x);
      rotate_up(c);
    }
    replace_child(up(x), x, nullptr);
    up(x) = nullptr;
  }

  // The first entry whose key is greater than name, else the header.
  uiGraphLink* upper_bound(const char* name, Compare compare) const {
    uiGraphLink* found = &node_->links;
    for (uiGraphLink* cur = node_->order_root; cur != nullptr;) {
      if (compare(key(cur), name) > 0) {
        found = cur;
        cur = left(cur);
      } else {
        cur = right(cur);
      }
    }
    return found;
  }

  // Builds the tree when the queue is in order; false (and no tree) when not.
  bool build(Compare compare) {
    node_->order_root = nullptr;
    node_->order_valid = 0;
    const char* before = nullptr;
    for (uiGraphLink* e = first_entry(node_); e != nullptr && !graph_is_header(e); e = graph_queue_next(node_, e)) {
      const char* k = key(e);
      if (k == nullptr || (before != nullptr && compare(before, k) > 0)) return false;
      before = k;
    }
    for (uiGraphLink* e = first_entry(node_); e != nullptr && !graph_is_header(e); e = graph_queue_next(node_, e)) {
      insert(e, key(e), compare);
    }
    node_->order_valid = 1;
    return true;
  }

 private:
  // Slot 0 serves the queue where the node is the link's parent, slot 1 the one where it is the
  // child. A self link uses slot 0.
  int side(const uiGraphLink* e) const { return e->parent == node_ ? 0 : 1; }
  // A multiplicative hash of the link's address stands in for a random number. It stays the same
  // while the link exists, so nothing has to be stored, and names added in sorted order do not by
  // themselves make a long chain.
  static uint32_t priority(const uiGraphLink* e) {
    return static_cast<uint32_t>((static_cast<uint64_t>(reinterpret_cast<uintptr_t>(e)) * 0x9E3779B97F4A7C15ull) >> 32);
  }
  // A null parent means that the old entry was the root.
  void replace_child(uiGraphLink* parent, uiGraphLink* old, uiGraphLink* now) const {
    if (parent == nullptr) node_->order_root = now;
    else if (left(parent) == old) left(parent) = now;
    else right(parent) = now;
  }
  // x takes its parent's place; the parent becomes x's child.
  void rotate_up(uiGraphLink* x) const {
    uiGraphLink* p = up(x);
    uiGraphLink* g = up(p);
    replace_child(g, p, x);
    if (left(p) == x) {
      left(p) = right(x);
      if (right(x) != nullptr) up(right(x)) = p;
      right(x) = p;
    } else {
      right(p) = left(x);
      if (left(x) != nullptr) up(left(x)) = p;
      left(x) = p;
    }
    up(p) = x;
    up(x) = g;
  }

  uiGraphNode* node_;
};

// The first entry of node's queue whose far node's name is greater than
// name, else the header.
uiGraphLink* alpha_place(uiGraphNode* node, const char* name, Compare compare) {
  // A queue that is out of order makes build fail on every call, so each insertion there costs a
  // check followed by the plain walk.
  if (node->order_valid != 0 || OrderTree(node).build(compare)) return OrderTree(node).upper_bound(name, compare);
  uiGraphLink* e = first_entry(node);
  while (e != nullptr && !graph_is_header(e)) {
    uiGraphNode* far = far_node(node, e);
    if (far != nullptr && compare(far->name, name) > 0) return e;
    e = graph_queue_next(node, e);
  }
  if (e == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_link_link_alpha: Link list is corrupt (1)");
    return &node->links;
  }
  return e;
}

// Each place is looked up before the link joins that queue, so a tree built during the lookup does
// not contain the link yet. It is then inserted once, after the splice.
void link_alpha(uiGraphLink* link, uiGraphNode* parent, uiGraphNode* child, Compare compare) {
  link->parent = parent;
  link->child = child;
  if (!splice_before(parent, link, alpha_place(parent, child->name, compare), "_ui_graph_link_link_alpha")) return;
  finish_insert(link, parent, child, parent == child ? nullptr : alpha_place(child, parent->name, compare),
                "_ui_graph_link_link_alpha");
  // Into the trees of the queues it made it onto.
  if (link->parent_next != nullptr && parent->order_valid != 0) OrderTree(parent).insert(link, child->name, compare);
  if (parent != child && link->child_next != nullptr && child->order_valid != 0) {
    OrderTree(child).insert(link, parent->name, compare);
  }
}

}  // namespace

// The node's own tree is keyed by its neighbours' names and stays valid, unless a self link makes
// the node its own neighbour.
void graph_order_forget(uiGraphNode* node) {
  // Each neighbour's tree is keyed by this node's name.
  for (uiGraphLink* e = first_entry(node); e != nullptr && !graph_is_header(e); e = graph_queue_next(node, e)) {
    uiGraphNode* far = far_node(node, e);
    if (far != nullptr) {
      far->order_valid = 0;
      far->order_root = nullptr;
    }
  }
}

bool graph_order_consistent(uiGraphNode* node) {
  if (node->order_valid == 0) return true;
  const OrderTree tree(node);
  if (node->order_root != nullptr && tree.up(node->order_root) != nullptr) return false;
  // In order, the tree must list the queue's entries, each child pointing
  // back at its parent.
  std::vector<uiGraphLink*> stack;
  // An in-order walk of the tree runs in parallel with the queue: every entry visited must be the
  // queue's current one, and the header must come up exactly when the tree is used up.
  uiGraphLink* e = first_entry(node);
  for (uiGraphLink* cur = node->order_root; cur != nullptr || !stack.empty();) {
    while (cur != nullptr) {
      for (uiGraphLink* c : {tree.left(cur), tree.right(cur)}) {
        if (c != nullptr && tree.up(c) != cur) return false;
      }
      stack.push_back(cur);
      cur = tree.left(cur);
      // A left chain longer than the number of links can only be a cycle, so the walk stops
      // instead of growing the stack without end.
      if (stack.size() > static_cast<size_t>(node->children + node->parents)) return false;
    }
    cur = stack.back();
    stack.pop_back();
    if (cur != e || e == nullptr || graph_is_header(e)) return false;
    e = graph_queue_next(node, e);
    cur = tree.right(cur);
  }
  return e != nullptr && graph_is_header(e);
}

// Has to run while the link is still queued: child_next tells whether the link made it onto the
// child's queue, and parent and child select the tree slots.
void graph_order_unlink(uiGraphLink* link) {
  uiGraphNode* parent = link->parent;
  uiGraphNode* child = link->child;
  if (parent != nullptr && parent->order_valid != 0) OrderTree(parent).remove(link);
  if (child != nullptr && child != parent && link->child_next != nullptr && child->order_valid != 0) {
    OrderTree(child).remove(link);
  }
}

// Starts with the parent's header as the place, meaning last. A usable before node replaces it; on
// the child's queue the link goes last in either case.
void _ui_graph_link_link_end(uiGraphLink* link, uiGraphNode* parent, uiGraphNode* child, uiGraphNode* before,
                             int has_before) {
  link->parent = parent;
  link->child = child;
  uiGraphLink* at = &parent->links;
  if (has_before != 0 && before != nullptr) {
    // Only the first parent of the before node is compared, so a node with several parents is
    // accepted just under its first one.
    uiGraphLink* first = _ui_graph_first_parent_link(before);
    if (first == nullptr || first->parent != parent) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: \"Before\" Node <%s> not a child of parent <%s>\n",
                    "_ui_graph_link_link_end", before->name, parent->name);
    } else {
      for (uiGraphLink* e = first_entry(parent); e != nullptr && !graph_is_header(e);
           e = graph_queue_next(parent, e)) {
        if (e->parent == parent && e->child == before) {
          at = e;
          break;
        }
      }
    }
  }
  // A before node that is not a child leaves the link last on both queues.
  if (!splice_before(parent, link, at, "_ui_graph_link_link_end")) return;
  finish_insert(link, parent, child, &child->links, "_ui_graph_link_link_end");
}

// Goes first on both queues and ignores the before node. On an empty queue the first entry is the
// header, so the result is the same as adding at the end.
void _ui_graph_link_link_start(uiGraphLink* link, uiGraphNode* parent, uiGraphNode* child, uiGraphNode*, int) {
  link->parent = parent;
  link->child = child;
  if (!splice_before(parent, link, first_entry(parent), "_ui_graph_link_link_start")) return;
  finish_insert(link, parent, child, parent == child ? nullptr : first_entry(child), "_ui_graph_link_link_start");
}

void _ui_graph_link_link_alpha(uiGraphLink* link, uiGraphNode* parent, uiGraphNode* child, uiGraphNode*, int) {
  link_alpha(link, parent, child, compare_alpha);
}

void _ui_graph_link_link_alpha_case(uiGraphLink* link, uiGraphNode* parent, uiGraphNode* child, uiGraphNode*,
                                    int) {
  link_alpha(link, parent, child, std::strcmp);
}

// Refused while nodes are in use, so existing queues never mix two orders. Order 3 puts "apple"
// before "Banana"; order 4 compares bytes and puts "Banana" first, as 'B' is 66 and 'a' is 97. An
// unknown order leaves the old function in place.
void _ui_graph_set_childorder(uiGraphTop* graph, int order) {
  if (graph->nodes_in_use > 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "_ui_graph_set_childorder: Cannot change, there are active nodes");
    return;
  }
  switch (order) {
    case 1: graph->link_insert = _ui_graph_link_link_end; break;
    case 2: graph->link_insert = _ui_graph_link_link_start; break;
    case 3: graph->link_insert = _ui_graph_link_link_alpha; break;
    case 4: graph->link_insert = _ui_graph_link_link_alpha_case; break;
    default: _ui_msg_error(UI_MSG_APPLICATION, "_ui_graph_set_childorder: Unknown child order flag %d", order);
  }
}

// A null name matches any link from parent to child, while a given name never matches an unnamed
// link. Entries in which parent is the child side are passed over.
uiGraphLink* _ui_graph_find_link(uiGraphTop*, uiGraphNode* parent, uiGraphNode* child, const char* name) {
  for (uiGraphLink* e = first_entry(parent); !graph_is_header(e); e = graph_queue_next(parent, e)) {
    if (e->parent != parent && e->child != parent) {
      _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_find_link: Link queue corrupt");
      return nullptr;
    }
    if (e->parent == parent && e->child == child &&
        (name == nullptr || (e->name != nullptr && std::strcmp(e->name, name) == 0))) {
      return e;
    }
  }
  return nullptr;
}

uiGraphLink* _ui_graph_add_link(uiGraphTop* graph, const char* name, const WCHAR* label, uiGraphNode* parent,
                                uiGraphNode* child, uiGraphNode* before, int refuse_duplicates) {
  if (refuse_duplicates != 0 && _ui_graph_find_link(graph, parent, child, name) != nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Link <%s> (Or one with no name) exists between nodes <%s> & <%s>",
                  "_ui_graph_add_link", name_or_null(name), parent->name, child->name);
    return nullptr;
  }
  // Read before the insertion, since the first child can make the indicator appear; the node is
  // measured again only on that change.
  const bool had_indicator = graph_shows_indicator(graph, parent);
  uiGraphLink* link = _ui_graph_alloc_link(graph, name);
  if (link == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to allocate Link <%s>", "_ui_graph_add_link", name_or_null(name));
    return nullptr;
  }
  if (label != nullptr) link->label = btk_wcsdup(label);
  graph->link_insert(link, parent, child, before, before != nullptr ? 1 : 0);
  if ((link->flags & UI_GLINK_VISIBLE) != 0 && (parent->flags & UI_GNODE_VISIBLE) != 0 &&
      (child->flags & UI_GNODE_VISIBLE) != 0) {
    _ui_graph_queue_link_redraw(link);
  }
  if (!had_indicator && graph_shows_indicator(graph, parent)) graph_remeasure(graph, parent);
  return link;
}

// A link that is on no queue is left alone, so a second call does nothing and the counts stay
// right.
void _ui_graph_unlink_link(uiGraphLink* link) {
  if (graph_is_header(link)) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_unlink_link: Unlinking header");
    return;
  }
  if (link->parent_next == nullptr || link->parent == nullptr) return;
  // Must come before the pointers are cleared, because the tree code reads them to find the link's
  // entries.
  graph_order_unlink(link);
  uiGraphNode* parent = link->parent;
  uiGraphNode* child = link->child;
  uiGraphLink* next = link->parent_next;
  uiGraphLink* prev = link->parent_prev;
  // The neighbour may hold this node as parent or as child, and that decides which of its pairs is
  // patched. A neighbour naming it on neither side is reported and left unchanged.
  if (next->parent == parent) next->parent_prev = prev;
  else if (next->child == parent) next->child_prev = prev;
  else _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_unlink_link: Bad link queue (1)");
  if (prev->parent == parent) prev->parent_next = next;
  else if (prev->child == parent) prev->child_next = next;
  else _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_unlink_link: Bad link queue (2)");
  if (parent == child) {
    --parent->self_links;
  } else if (link->child_next != nullptr) {
    uiGraphLink* cn = link->child_next;
    uiGraphLink* cp = link->child_prev;
    if (cn->parent == child) cn->parent_prev = cp;
    else if (cn->child == child) cn->child_prev = cp;
    else _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_unlink_link: Bad link queue (3)");
    if (cp->parent == child) cp->parent_next = cn;
    else if (cp->child == child) cp->child_next = cn;
    else _ui_msg_error(UI_MSG_INTERNAL, "_ui_graph_unlink_link: Bad link queue (4)");
    if ((child->flags & UI_GNODE_VISIBLE) != 0) --parent->visible_children;
  }
  --parent->children;
  // For a self link child and parent are the same node, so this and the line before take back both
  // counts that the insertion added.
  if (child != nullptr) --child->parents;
  link->parent_next = link->parent_prev = link->child_next = link->child_prev = nullptr;
}

// The redraw hook runs first, while the link still has its place on both queues. The link then
// leaves the queues, the redraw list and the selection before its record goes to the free list.
void _ui_graph_release_link(uiGraphTop* graph, uiGraphLink* link) {
  if ((link->flags & UI_GLINK_DRAWN) != 0) {
    if (graph->link_redraw_hook != nullptr) graph->link_redraw_hook(graph, link, 0);
    link->flags &= ~UI_GLINK_DRAWN;
  }
  _ui_graph_unlink_link(link);
  if ((link->flags & UI_GLINK_REDRAW) != 0) {
    // Walking by the address of the pointer lets the head and the inner entries be removed by the
    // same assignment.
    uiGraphLink** at = &graph->link_redraw;
    while (*at != nullptr && *at != link) at = &(*at)->redraw_next;
    if (*at != nullptr) {
      *at = link->redraw_next;
      --graph->link_redraw_count;
    } else {
      _ui_msg_error(UI_MSG_INTERNAL, "Link marked for redraw but not on redraw queue");
    }
  }
  if ((link->flags & UI_GLINK_SELECTED) != 0) _ui_graph_remove_link_select(graph, link);
  freemem(link->name);
  freemem(link->label);
  freemem(link->reserved);
  // The record will be handed out again, so old pointers or flags must not remain in it.
  link->name = nullptr;
  link->label = nullptr;
  link->reserved = nullptr;
  link->flags = 0;
  graph_push_free_link(graph, link);
}

uiGraphLink* _ui_graph_first_child_link(uiGraphNode* node) {
  for (uiGraphLink* e = first_entry(node); e != nullptr && !graph_is_header(e); e = graph_queue_next(node, e)) {
    if (e->parent == node) return e;
  }
  return nullptr;
}

uiGraphNode* _ui_graph_first_child(uiGraphNode* node) {
  uiGraphLink* e = _ui_graph_first_child_link(node);
  return e != nullptr ? e->child : nullptr;
}

uiGraphNode* _ui_graph_last_child(uiGraphNode* node) {
  // Stepping back from the header gives the last entry; links in which the node is the child are
  // skipped.
  for (uiGraphLink* e = graph_queue_prev(node, &node->links); e != nullptr && !graph_is_header(e);
       e = graph_queue_prev(node, e)) {
    if (e->parent == node) return e->child;
  }
  return nullptr;
}

uiGraphLink* _ui_graph_first_parent_link(uiGraphNode* node) {
  // A node without parents holds only child links: walking a top node's
  // queue for none would cost its every child each time it is asked.
  if (node->parents <= 0) return nullptr;
  for (uiGraphLink* e = first_entry(node); e != nullptr && !graph_is_header(e); e = graph_queue_next(node, e)) {
    if (e->child == node) return e;
  }
  return nullptr;
}

namespace {

// Siblings are taken from the first parent only. The walk does not wrap: reaching the header ends
// it, although the queue is circular.
uiGraphNode* sibling(uiGraphNode* node, bool forward) {
  uiGraphLink* link = _ui_graph_first_parent_link(node);
  if (link == nullptr) return nullptr;
  uiGraphNode* parent = link->parent;
  for (uiGraphLink* e = forward ? graph_queue_next(parent, link) : graph_queue_prev(parent, link); e != nullptr;
       e = forward ? graph_queue_next(parent, e) : graph_queue_prev(parent, e)) {
    if (graph_is_header(e)) return nullptr;
    if (e->parent == parent) return e->child;
  }
  return nullptr;
}

}  // namespace

uiGraphNode* _ui_graph_next_sibling(uiGraphNode* node) { return sibling(node, true); }
uiGraphNode* _ui_graph_prev_sibling(uiGraphNode* node) { return sibling(node, false); }

// Nodes without a first parent are never siblings, so two top nodes give 0.
int _ui_graph_are_siblings(uiGraphNode* a, uiGraphNode* b) {
  uiGraphNode* pa = graph_first_parent(a);
  return pa != nullptr && pa == graph_first_parent(b) ? 1 : 0;
}

// In a general graph siblings, first parents and last children may run in
// cycles: every walk here takes at most as many steps as there are nodes.
uiGraphNode* _ui_graph_next_visible_node(uiGraphNode* node) {
  uiGraphTop* graph = graph_of(node);
  // The budget is shared by all the loops below. A node without a graph gets 0 and finds nothing.
  int steps = graph != nullptr ? graph->nodes_in_use + 1 : 0;
  if ((node->flags & UI_GNODE_EXPANDED) != 0) {
    for (uiGraphNode* c = _ui_graph_first_child(node); c != nullptr && c != node && steps-- > 0;
         c = _ui_graph_next_sibling(c)) {
      if (graph_shown(c)) return c;
    }
  }
  // Tries the following siblings, then those of each ancestor in turn. If A holds B and C, and B
  // is the last shown node of its branch, C is next; after C the search goes on with A's siblings.
  for (uiGraphNode* n = node; n != nullptr && steps-- > 0; n = graph_first_parent(n)) {
    for (uiGraphNode* s = _ui_graph_next_sibling(n); s != nullptr && s != n && steps-- > 0;
         s = _ui_graph_next_sibling(s)) {
      if (graph_shown(s)) return s;
    }
    // The parent chain has come back to the start, so climbing further would repeat the same
    // nodes.
    if (graph_first_parent(n) == node) break;
  }
  return nullptr;
}

uiGraphNode* _ui_graph_prev_visible_node(uiGraphNode* node) {
  uiGraphTop* graph = graph_of(node);
  int steps = graph != nullptr ? graph->nodes_in_use + 1 : 0;
  uiGraphNode* s = _ui_graph_prev_sibling(node);
  while (s != nullptr && !graph_shown(s) && steps-- > 0) s = _ui_graph_prev_sibling(s);
  // With no shown sibling before it, the node directly above is the parent, or null for a top
  // node.
  if (s == nullptr || steps <= 0) return graph_first_parent(node);
  // The previous sibling's last visible descendant.
  while (steps-- > 0) {
    // A collapsed node hides its children, so it is itself the last row of its branch; an expanded
    // one is entered through its last shown child.
    if ((s->flags & UI_GNODE_EXPANDED) == 0) return s;
    uiGraphNode* c = _ui_graph_last_child(s);
    while (c != nullptr && !graph_shown(c) && steps-- > 0) c = _ui_graph_prev_sibling(c);
    if (c == nullptr || c == s || c == node || !graph_shown(c)) return s;
    s = c;
  }
  return s;
}

// Takes the link, not the node, so the parent meant is clear when the child has several. An x of
// -1 counts as not placed yet.
uiGraphNode* _ui_graph_prev_placed_sibling(uiGraphLink* link) {
  uiGraphNode* parent = link->parent;
  for (uiGraphLink* e = graph_queue_prev(parent, link); e != nullptr && !graph_is_header(e);
       e = graph_queue_prev(parent, e)) {
    if (e->parent == parent && e->child != nullptr && e->child->x != -1) return e->child;
  }
  return nullptr;
}
