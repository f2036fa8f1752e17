// The Tree component class: its registration, the making and freeing of an
// instance's graph and data, and its attribute methods. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uitree/graph.h"
#include "uitree/tree_data.h"

/// The class's set-up function (the kernel's provider of class 36).
int _ui_tree_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m);

/// How a Tree's graph is allocated; replaceable so that an allocation
/// failure can be provoked. Returns the previous function; null restores
/// the graph library's own.
using ui_tree_graph_alloc_fn = uiGraphTop* (*)(int initial_nodes);
ui_tree_graph_alloc_fn _ui_tree_set_graph_alloc(ui_tree_graph_alloc_fn fn);

/// Makes the tree data and the graph from the component's attributes; 0.
/// A Tree whose graph cannot be made keeps no data at all.
int _uiTreeAlloc(DBHandle component);
/// Frees the graph, then the tree data; 1, or 0 without tree data.
int _uiTreeFree(DBHandle component);
/// The Tree's data with its graph, null when it has none.
uiTreeData* _ui_tree_data_of(DBHandle component);

/// Check boxes on: the graph takes the component's three check images (the
/// check button's when unnamed) and their largest size.
void tree_resolve_check_images(DBHandle component, uiGraphTop* graph);

/// The class's modify, its notification and its inquire.
int tree_modify(DBHandle component, int id, const void* value, int count);
int tree_modify_notify(DBHandle component, int id);
int tree_inquire(DBHandle component, int id, void* out, int* count);

/// Node requests: what a description asks of the graph.
constexpr int UI_TREE_REQ_ADD = 1;
constexpr int UI_TREE_REQ_DELETE = 2;
constexpr int UI_TREE_REQ_MOVE = 3;
constexpr int UI_TREE_REQ_MODIFY = 4;
constexpr int UI_TREE_REQ_RENAME = 6;
constexpr int UI_TREE_REQ_ADD_BEFORE = 7;
/// Carries out one node request of the kind; 0 or -1.
int tree_node_request(DBHandle component, uiGraphNodeDesc* desc, int kind);
int tree_node_add(uiTreeData* data, uiGraphTop* graph, uiGraphNodeDesc* desc);
int tree_node_delete(uiTreeData* data, uiGraphTop* graph, uiGraphNodeDesc* desc);
int tree_node_move(uiTreeData* data, uiGraphTop* graph, uiGraphNodeDesc* desc);
int tree_node_modify(uiTreeData* data, uiGraphTop* graph, uiGraphNodeDesc* desc);
/// The new name comes in the description's first parent.
int tree_node_rename(uiTreeData* data, uiGraphTop* graph, uiGraphNodeDesc* desc);

/// Mask A's bit of a cell request (with mask B empty): column, cell
/// attribute and cell value name the cell.
constexpr unsigned UI_GDESC_CELL = 1u << 11;
/// A cell's attribute of a node, through the attribute window; 0 or -1.
int tree_node_set_cell_attr(uiTreeData* data, uiGraphTop* graph, const char* node, const char* column, int attribute,
                            const void* value);
int tree_node_get_cell_attr(uiTreeData* data, uiGraphTop* graph, const char* node, const char* column, int attribute,
                            void* out);
/// A node's description (a cell request answers its cell); 0 or -1.
int tree_inquire_node(DBHandle component, uiGraphNodeDesc* desc);

/// What an enumeration of nodes calls, and with what.
struct ui_tree_enum_request {
  const char* device;
  const char* component;
  const char* start;  // the start node, null for every node
  uiGraphEnumFn function;
  void* data;
  void* data2;
};
/// 0 when the enumeration ran to its end, else -1.
int tree_enum_nodes(DBHandle component, const ui_tree_enum_request* request);
/// The names of the nodes of a type, null-terminated; the answer belongs
/// to the Tree and stays valid until the next call. 0 or -1.
int tree_inquire_nodes_of_type(DBHandle component, const char* type, int* count, char*** names);
