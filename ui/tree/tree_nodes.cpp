// The Tree's node requests: adding, deleting, moving, modifying and
// renaming a node in the graph while the Tree's own state follows (the
// root, each node's record, visibility under collapsed parents and, with
// AutoCheck, the parents' check boxes).
#include <cstdint>
#include <cstring>

#include "graph_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/strutil.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/uimsg.h"
#include "tree_ops_internal.h"
#include "uitree/tree_class.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_select.h"

namespace tree_nodes {

bool named(const char* name) { return name != nullptr && *name != 0; }
const char* first_parent_name(const uiGraphNodeDesc* desc) {
  return desc->parents != nullptr ? desc->parents[0] : nullptr;
}
DBHandle component_of(const uiGraphTop* graph) { return graph->component; }
int check_state(const uiGraphNode* node) {
  if ((node->flags & UI_GNODE_MIXED) != 0) return 2;
  return (node->flags & UI_GNODE_CHECKED) != 0 ? 1 : 0;
}
bool auto_check(const uiGraphTop* graph) { return graph_component_int(graph, UI_auto_check_Attr) != 0; }

// The graph applies a check state, so that AutoCheck spreads it.
void apply_check(uiGraphTop* graph, uiGraphNode* node, int state) {
  uiGraphNodeDesc d{};
  d.name = node->name;
  d.check_state = state;
  d.mask_a = UI_GDESC_CHECK_STATE;
  _ui_graph_modify_node(graph, node, &d);
}

// Every ancestor along first parents is expanded and visible.
bool viewable(uiGraphNode* parent) {
  for (uiGraphNode* n = parent; n != nullptr; n = graph_first_parent(n)) {
    if ((n->flags & UI_GNODE_EXPANDED) == 0) return false;
    if (graph_first_parent(n) == nullptr && (n->flags & UI_GNODE_VISIBLE) == 0) return false;
  }
  return true;
}

bool is_descendant_or_self(uiGraphNode* candidate, uiGraphNode* node) {
  for (uiGraphNode* n = candidate; n != nullptr; n = graph_first_parent(n))
    if (n == node) return true;
  return false;
}

void set_root_name(uiTreeData* data, const char* name) {
  _ui_attr_modify_int(component_of(data->graph), UI_tree_root_node_Attr, name != nullptr ? name : "");
}

void hold(uiGraphTop* graph) { ++graph->hold; }

// Collapses the node and every descendant (their children hidden).
void collapse_subtree(uiTreeData* data, uiGraphNode* node) {
  hold(data->graph);
  for (uiGraphNode* child = _ui_graph_first_child(node); child != nullptr; child = _ui_graph_next_sibling(child))
    if ((child->flags & UI_GNODE_EXPANDED) != 0) collapse_subtree(data, child);
  _ui_graph_collapse_node(node);
  _ui_tree_flush_redraw(data);
}

// Expands the node, and with all levels its descendants too.
void expand_subtree(uiTreeData* data, uiGraphNode* node, bool all) {
  hold(data->graph);
  _ui_graph_expand_node(node);
  if (all) {
    for (uiGraphNode* child = _ui_graph_first_child(node); child != nullptr;
         child = _ui_graph_next_sibling(child))
      if (_ui_graph_first_child(child) != nullptr) expand_subtree(data, child, true);
  }
  _ui_tree_flush_redraw(data);
}

// Deletes a node after its descendants; the graph's result.
int delete_subtree(uiTreeData* data, uiGraphNode* node) {
  uiGraphTop* graph = data->graph;
  hold(graph);
  for (uiGraphNode* child = _ui_graph_first_child(node); child != nullptr;
       child = _ui_graph_first_child(node)) {
    if (child == node || delete_subtree(data, child) == 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "_ui_tree_delete_node: failed to delete node %s", child->name);
      break;
    }
  }
  if (data->hover_node == node) {
    data->hover_node = nullptr;
    data->hover_column = nullptr;
  }
  if (graph->hover_node == node) graph->hover_node = nullptr;
  if (graph->hover_cell_node == node) {
    graph->hover_cell_node = nullptr;
    graph->hover_cell_column = nullptr;
  }
  const bool root = data->root == node;
  tree_cell_components_forget(data, node, nullptr);
  const int result = _ui_graph_delete_node(graph, node);
  if (root) {
    data->root = nullptr;
    set_root_name(data, "");
    _ui_tree_alternate_color(data);
  }
  _ui_tree_flush_redraw(data);
  return result;
}

// The column at an index of the whole list (0 the first), null when none.
TreeColumn* column_at(uiTreeData* data, int index) {
  for (TreeColumn* col = data->columns.next; col != nullptr && col != &data->columns; col = col->next, --index)
    if (index == 0) return col;
  return nullptr;
}

// Finds the cell's node and column for a cell step; null node on failure.
uiGraphNode* cell_of(uiTreeData* data, uiGraphTop* graph, const char* fn, const char* node_name,
                     const char* column_name, TreeColumn** column) {
  if ((data->flags & UI_TREE_ATTR_WINDOW) == 0) {
    _ui_msg_info(UI_MSG_APPLICATION, "%s: No attribute window - Ignored", fn);
    return nullptr;
  }
  uiGraphNode* node = node_name != nullptr ? _ui_graph_find_node(graph, node_name) : nullptr;
  if (node == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Node <%s> does not exist", fn, node_name != nullptr ? node_name : "NULL");
    return nullptr;
  }
  *column = column_name != nullptr ? _ui_tree_col_find(data, column_name) : nullptr;
  if (*column == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Column <%s> does not exist", fn, column_name != nullptr ? column_name : "NULL");
    return nullptr;
  }
  return node;
}

}  // namespace tree_nodes

using namespace tree_nodes;

int tree_node_add(uiTreeData* data, uiGraphTop* graph, uiGraphNodeDesc* desc) {
  static const char* const fn = "tree_node_add";
  const char* parent_name = first_parent_name(desc);
  uiGraphNode* parent = nullptr;
  if (named(parent_name)) {
    parent = _ui_graph_find_node(graph, parent_name);
    if (parent == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "tree_node_add: Parent Node <%s> not found", parent_name);
      return -1;
    }
  } else if (data->root != nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "tree_node_add: Root Node already exists");
    return -1;
  }
  uiGraphNode* before = nullptr;
  if (named(desc->before)) {
    before = _ui_graph_find_node(graph, desc->before);
    if (before == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: \"Before\" Node <%s> not found", fn, desc->before);
      return -1;
    }
  }
  const bool visible = parent == nullptr || viewable(parent);
  desc->visible = visible ? 1 : 0;
  desc->mask_a |= UI_GDESC_VISIBLE;
  if (!visible) desc->selected = 0;
  // The graph links the node itself only through the Tree below.
  const char** parents = desc->parents;
  const unsigned mask = desc->mask_a;
  desc->parents = nullptr;
  desc->mask_a &= ~UI_GDESC_PARENTS;
  hold(graph);
  int added = 0;
  uiGraphNode* node = _ui_graph_add_node(graph, desc, &added);
  desc->parents = parents;
  desc->mask_a = mask;
  if (node == nullptr) {
    _ui_tree_flush_redraw(data);
    return -1;
  }
  if (parent != nullptr) {
    if (_ui_graph_add_link(graph, nullptr, nullptr, parent, node, before, added != 0 ? 0 : 1) == nullptr) {
      if (node->tree_data == nullptr) node->tree_data = _ui_tree_node_tree_alloc(data, node);
      _ui_tree_flush_redraw(data);
      return -1;
    }
    if (auto_check(graph) && (parent->flags & UI_GNODE_MIXED) == 0 &&
        ((node->flags & UI_GNODE_MIXED) != 0 ||
         (node->flags & UI_GNODE_CHECKED) != (parent->flags & UI_GNODE_CHECKED))) {
      const int state = check_state(node);
      // Inverted so that the graph sees a change and brings the parent in line.
      node->flags ^= UI_GNODE_CHECKED | UI_GNODE_MIXED;
      apply_check(graph, node, state);
    }
  } else {
    data->root = node;
    set_root_name(data, node->name);
    if (graph_component_int(graph, UI_tree_display_root_Attr) == 0) node->flags |= UI_GNODE_HIDDEN;
    _ui_tree_alternate_color(data);
  }
  if (node->tree_data == nullptr) node->tree_data = _ui_tree_node_tree_alloc(data, node);
  _ui_tree_flush_redraw(data);
  return 0;
}

int tree_node_delete(uiTreeData* data, uiGraphTop* graph, uiGraphNodeDesc* desc) {
  uiGraphNode* node = _ui_graph_find_node(graph, desc->name);
  if (node == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "tree_node_delete: Node <%s> not found", desc->name != nullptr ? desc->name : "");
    return -1;
  }
  uiGraphNode* parent = auto_check(graph) ? graph_first_parent(node) : nullptr;
  const int flags = node->flags;
  hold(graph);
  const int result = delete_subtree(data, node) != 0 ? 0 : -1;
  if (result == 0 && parent != nullptr &&
      ((parent->flags & UI_GNODE_MIXED) != 0 ||
       (parent->flags & UI_GNODE_CHECKED) != (flags & UI_GNODE_CHECKED))) {
    // The parent's state is worked out again from the children left.
    parent->flags &= ~(UI_GNODE_CHECKED | UI_GNODE_MIXED);
    apply_check(graph, parent, 2);
  }
  _ui_tree_flush_redraw(data);
  return result;
}

int tree_node_move(uiTreeData* data, uiGraphTop* graph, uiGraphNodeDesc* desc) {
  const char* name = desc->name != nullptr ? desc->name : "";
  uiGraphNode* node = _ui_graph_find_node(graph, name);
  if (node == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "tree_node_move: Node <%s> not found", name);
    return -1;
  }
  if (node == data->root) {
    _ui_msg_error(UI_MSG_INTERNAL, "tree_node_move: Node <%s> is the root Node", name);
    return -1;
  }
  const char* parent_name = first_parent_name(desc);
  if (parent_name == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "tree_node_move: Parent is NULL");
    return -1;
  }
  uiGraphNode* parent = _ui_graph_find_node(graph, parent_name);
  if (parent == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "tree_node_move: New parent <%s> not found", parent_name);
    return -1;
  }
  uiGraphNode* before = nullptr;
  if (named(desc->before)) {
    before = _ui_graph_find_node(graph, desc->before);
    if (before == nullptr || graph_first_parent(before) != parent) {
      _ui_msg_error(UI_MSG_INTERNAL, "tree_node_move: \"Before\" Node <%s> not found", desc->before);
      return -1;
    }
    if (before == node) {
      _ui_msg_error(UI_MSG_INTERNAL, "tree_node_move: Cannot move a node before itself");
      return -1;
    }
  }
  if (is_descendant_or_self(parent, node)) {
    _ui_msg_error(UI_MSG_INTERNAL, "tree_node_move: New parent <%s> is descendant of Node <%s>", parent_name, name);
    return -1;
  }
  uiGraphLink* link = _ui_graph_first_parent_link(node);
  if (link != nullptr && link->parent == parent && _ui_graph_next_sibling(node) == before) return 0;
  hold(graph);
  uiGraphNode* old_next = _ui_graph_next_sibling(node);
  if (link != nullptr) {
    _ui_graph_erase_link(graph, link);
    _ui_graph_unlink_link(link);
    graph->link_insert(link, parent, node, before, before != nullptr ? 1 : 0);
  } else {
    _ui_graph_add_link(graph, nullptr, nullptr, parent, node, before, 1);
  }
  int result = 0;
  const bool shown_under = viewable(parent);
  if (!shown_under && (node->flags & UI_GNODE_VISIBLE) != 0) {
    if ((node->flags & UI_GNODE_EXPANDED) != 0) collapse_subtree(data, node);
    result = _ui_graph_set_node_visible(node, 0) != 0 ? 0 : -1;
    _ui_graph_relayout(graph);
  } else if (shown_under && (node->flags & UI_GNODE_VISIBLE) == 0) {
    result = _ui_graph_set_node_visible(node, 1) != 0 ? 0 : -1;
    _ui_graph_relayout(graph);
  }
  if (old_next != nullptr) {
    if (uiGraphLink* l = _ui_graph_first_parent_link(old_next); l != nullptr) _ui_graph_queue_link_redraw(l);
  }
  _ui_tree_flush_redraw(data);
  return result;
}

int tree_node_modify(uiTreeData* data, uiGraphTop* graph, uiGraphNodeDesc* desc) {
  const char* name = desc->name != nullptr ? desc->name : "";
  uiGraphNode* node = _ui_graph_find_node(graph, name);
  if (node == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "tree_node_modify: Node <%s> not found", name);
    return -1;
  }
  int result = 0;
  if ((desc->mask_a & UI_GDESC_EXPANDED) != 0) {
    const bool expanded = (node->flags & UI_GNODE_EXPANDED) != 0;
    const bool changes = desc->expanded == 0 ? expanded : !expanded;
    if (changes && (node->flags & UI_GNODE_VISIBLE) == 0 && _ui_graph_first_child(node) != nullptr) {
      const DBHandle c = component_of(graph);
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot change %s for invisible item <%s> whilst modifying component: %s",
                    _ui_krn_attr_name(c, UI_expanded_Attr), name, _ui_msg_component_path(c));
      result = -1;
    } else if (desc->expanded == 0) {
      if (expanded) collapse_subtree(data, node);
    } else if (!expanded) {
      expand_subtree(data, node, desc->expanded == -1);
      if ((node->flags & UI_GNODE_HIDDEN) != 0) {
        if (uiGraphNode* next = _ui_graph_next_visible_node(node); next != nullptr)
          _ui_graph_set_active_node(graph, next, 0, -1);
      }
    }
  }
  const unsigned rest = desc->mask_a & ~UI_GDESC_EXPANDED;
  if (rest != 0 || desc->mask_b != 0) {
    uiGraphNodeDesc d = *desc;
    d.mask_a = rest;
    if (_ui_graph_modify_node(graph, node, &d) == 0) result = -1;
  }
  return result;
}

int tree_node_rename(uiTreeData* data, uiGraphTop* graph, uiGraphNodeDesc* desc) {
  const char* name = desc->name != nullptr ? desc->name : "";
  const char* new_name = first_parent_name(desc);
  uiGraphNode* node = _ui_graph_find_node(graph, name);
  if (node == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "tree_node_rename: Node <%s> not found", name);
    return -1;
  }
  if (!named(new_name) || _ui_graph_find_node(graph, new_name) != nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "tree_node_rename: Node <%s> already exists", new_name != nullptr ? new_name : "");
    return -1;
  }
  char* copy = btk_strdup(new_name);
  if (copy == nullptr) return -1;
  _ui_graph_remove_node_hash(graph, node);
  freemem(node->name);
  node->name = copy;
  _ui_graph_add_node_hash(graph, node);
  if (node == data->root) set_root_name(data, node->name);
  return 0;
}

int tree_node_set_cell_attr(uiTreeData* data, uiGraphTop* graph, const char* node_name, const char* column_name,
                            int attribute, const void* value) {
  TreeColumn* column = nullptr;
  uiGraphNode* node = cell_of(data, graph, "tree_node_set_cell_attr", node_name, column_name, &column);
  if (node == nullptr) return -1;
  return _ui_tree_cell_set_attr(data, node, column, attribute, value) == 1 ? 0 : -1;
}

int tree_node_get_cell_attr(uiTreeData* data, uiGraphTop* graph, const char* node_name, const char* column_name,
                            int attribute, void* out) {
  TreeColumn* column = nullptr;
  uiGraphNode* node = cell_of(data, graph, "tree_node_get_cell_attr", node_name, column_name, &column);
  if (node == nullptr) return -1;
  return _ui_tree_cell_get_attr(data, node, column, attribute, out) == 1 ? 0 : -1;
}

int tree_inquire_node(DBHandle component, uiGraphNodeDesc* desc) {
  uiTreeData* data = _ui_tree_data_of(component);
  if (data == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: _ui_attr_retrieve of UI_tree_Attr failed", "tree_inquire_node");
    return -1;
  }
  uiGraphNode* node = desc->name != nullptr ? _ui_graph_find_node(data->graph, desc->name) : nullptr;
  if (node == nullptr) {
    _ui_msg_info(UI_MSG_APPLICATION, "tree_inquire_node: Node <%s> not found",
                 desc->name != nullptr ? desc->name : "NULL");
    return -1;
  }
  if (desc->mask_a == UI_GDESC_CELL && desc->mask_b == 0) {
    TreeColumn* column = column_at(data, desc->column);
    return tree_node_get_cell_attr(data, data->graph, desc->name, column != nullptr ? column->name : nullptr,
                                   desc->cell_attribute, reinterpret_cast<void*>(desc->cell_value));
  }
  return _ui_graph_inquire_node(node, desc) != 0 ? 0 : -1;
}

int tree_enum_nodes(DBHandle component, const ui_tree_enum_request* request) {
  uiTreeData* data = _ui_tree_data_of(component);
  if (data == nullptr || request == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: _ui_attr_retrieve of UI_tree_Attr failed", "tree_enum_nodes");
    return -1;
  }
  auto* device = const_cast<char*>(request->device);
  auto* name = const_cast<char*>(request->component);
  if (named(request->start)) {
    uiGraphNode* start = _ui_graph_find_node(data->graph, request->start);
    if (start == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "tree_enum_nodes: Node <%s> not found", request->start);
      return -1;
    }
    return _ui_graph_enum_subtree(device, name, data->graph, start, request->function, request->data,
                                  request->data2) != 0
               ? 0
               : -1;
  }
  if (data->root == nullptr) return 0;
  return _ui_graph_enum_nodes(device, name, data->graph, request->function, request->data, request->data2) != 0 ? 0
                                                                                                               : -1;
}

int tree_inquire_nodes_of_type(DBHandle component, const char* type_name, int* count, char*** names) {
  uiTreeData* data = _ui_tree_data_of(component);
  if (data == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: _ui_attr_retrieve of UI_tree_Attr failed", "tree_inquire_nodes_of_type");
    return -1;
  }
  if (data->type_node_names != nullptr) {
    for (char** n = data->type_node_names; *n != nullptr; ++n) freemem(*n);
    freemem(data->type_node_names);
    data->type_node_names = nullptr;
  }
  uiGraphNodeType* type = type_name != nullptr ? _ui_graph_find_node_type(data->graph, type_name) : nullptr;
  if (type == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "tree_inquire_nodes_of_type: No node types with name %s",
                  type_name != nullptr ? type_name : "NULL");
    return -1;
  }
  int found = 0;
  for (uiGraphNode* n = type->first; n != nullptr; n = n->type_next) ++found;
  char** out = nullptr;
  if (found > 0) {
    out = static_cast<char**>(getmem_null(sizeof(char*) * (static_cast<size_t>(found) + 1)));
    if (out == nullptr) return -1;
    int i = 0;
    for (uiGraphNode* n = type->first; n != nullptr; n = n->type_next) out[i++] = btk_strdup(n->name);
    out[i] = nullptr;
  }
  data->type_node_names = out;
  if (count != nullptr) *count = found;
  if (names != nullptr) *names = out;
  if (found > 0 && found != type->count) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Num of nodes %d does not match stored count %d", "tree_inquire_nodes_of_type",
                  found, type->count);
    return -1;
  }
  return 0;
}

int tree_node_request(DBHandle component, uiGraphNodeDesc* desc, int kind) {
  uiTreeData* data = _ui_tree_data_of(component);
  if (data == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: _ui_attr_retrieve of UI_tree_Attr failed", "tree_node_request");
    return -1;
  }
  uiGraphTop* graph = data->graph;
  switch (kind) {
    case UI_TREE_REQ_ADD:
    case UI_TREE_REQ_ADD_BEFORE:
      return tree_node_add(data, graph, desc);
    case UI_TREE_REQ_DELETE:
      return tree_node_delete(data, graph, desc);
    case UI_TREE_REQ_MOVE:
      return tree_node_move(data, graph, desc);
    case UI_TREE_REQ_MODIFY:
      if (desc->mask_a == UI_GDESC_CELL && desc->mask_b == 0) {
        TreeColumn* column = column_at(data, desc->column);
        return tree_node_set_cell_attr(data, graph, desc->name, column != nullptr ? column->name : nullptr,
                                       desc->cell_attribute, reinterpret_cast<const void*>(desc->cell_value));
      }
      return tree_node_modify(data, graph, desc);
    case UI_TREE_REQ_RENAME:
      return tree_node_rename(data, graph, desc);
    default:
      return -1;
  }
}
