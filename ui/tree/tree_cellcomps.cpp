// The Tree's cell components: children of the Tree shown in an item's row
// or in a cell of the attribute window. The records live in the tree data;
// a record never outlives the item or column it is bound to.
#include <cstdint>
#include <cstring>

#include "graph_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "tree_ops_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uitree/tree_class.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_select.h"

namespace tree_cellcomps {

constexpr int kGrowth = 3;

uiTreeCellComponent* records(uiTreeData* data, int* count) {
  *count = data->cell_components != nullptr ? xar_count(&data->cell_components) : 0;
  return static_cast<uiTreeCellComponent*>(data->cell_components);
}

// The newest record of a child, null when it has none.
uiTreeCellComponent* newest(uiTreeData* data, DBHandle child) {
  int n = 0;
  uiTreeCellComponent* r = records(data, &n);
  for (int i = n - 1; i >= 0; --i)
    if (r[i].component == child) return &r[i];
  return nullptr;
}

void put_int(DBHandle c, int id, int value) {
  _ui_attr_modify_int(c, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
}

const char* path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? p : "";
}

bool named(const char* name) { return name != nullptr && *name != 0; }

}  // namespace tree_cellcomps

using namespace tree_cellcomps;

int tree_add_cell_component(DBHandle c, DBHandle child) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return -1;
  if (data->cell_components == nullptr) data->cell_components = xar_alloc(0, sizeof(uiTreeCellComponent), kGrowth);
  if (data->cell_components == nullptr) return -1;
  const int before = xar_count(&data->cell_components);
  const uiTreeCellComponent fresh{child, nullptr, nullptr};
  if (xar_append(&data->cell_components, 1, &fresh) == nullptr) return -1;
  // The Tree alone places it: its first placement always changes it.
  put_int(child, UI_x_Attr, -32768);
  put_int(child, UI_y_Attr, -32768);
  put_int(child, UI_width_Attr, -1);
  put_int(child, UI_height_Attr, -1);
  return before;
}

int tree_remove_cell_component(DBHandle c, DBHandle child) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return -1;
  int n = 0;
  uiTreeCellComponent* r = records(data, &n);
  for (int i = 0; i < n; ++i) {
    if (r[i].component != child) continue;
    xar_remove(&data->cell_components, i, 1);
    return 0;
  }
  return -1;
}

int _ui_tree_cell_component_lookup(DBHandle c, DBHandle child, uiGraphNode** item, TreeColumn** column) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return -1;
  uiTreeCellComponent* r = newest(data, child);
  if (r == nullptr) {
    if (tree_add_cell_component(c, child) < 0) return -1;
    r = newest(data, child);
  }
  if (item != nullptr) *item = r != nullptr ? r->item : nullptr;
  if (column != nullptr) *column = r != nullptr ? r->column : nullptr;
  return 0;
}

DBHandle _ui_tree_cell_component_of(DBHandle c, const char* item, const char* column) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr || item == nullptr) return DB_HANDLE_ERROR;
  uiGraphNode* node = _ui_graph_find_node(data->graph, item);
  TreeColumn* col = named(column) ? _ui_tree_col_find(data, column) : nullptr;
  if (node == nullptr || (named(column) && col == nullptr)) return DB_HANDLE_ERROR;
  int n = 0;
  uiTreeCellComponent* r = records(data, &n);
  for (int i = n - 1; i >= 0; --i)
    if (r[i].item == node && r[i].column == col) return r[i].component;
  return DB_HANDLE_ERROR;
}

int _ui_tree_cell_component_bind(DBHandle c, DBHandle child, uiGraphNode* item, TreeColumn* column) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return -1;
  uiTreeCellComponent* r = newest(data, child);
  if (r == nullptr) {
    if (tree_add_cell_component(c, child) < 0) return -1;
    r = newest(data, child);
    if (r == nullptr) return -1;
  }
  if (_ui_attr_retrieve_int(child, UI_resized_Attr) != 0 && r->item == item && r->column == column) return 0;
  r->item = item;
  r->column = column;
  if (_ui_attr_retrieve_ptr(c, UI_TREE_ATTR_DEPENDENT) != nullptr && data->panes != nullptr &&
      data->panes->place_cell_components != nullptr)
    data->panes->place_cell_components(data);
  return 0;
}

void tree_cell_components_forget(uiTreeData* data, const uiGraphNode* item, const TreeColumn* column) {
  int n = 0;
  uiTreeCellComponent* r = records(data, &n);
  for (int i = 0; i < n; ++i) {
    if ((item != nullptr && r[i].item == item) || (column != nullptr && r[i].column == column)) {
      r[i].item = nullptr;
      r[i].column = nullptr;
    }
  }
}

const char* tree_cell_component_name(DBHandle c, const char* item, const char* column) {
  const DBHandle child = _ui_tree_cell_component_of(c, item, column);
  return child != DB_HANDLE_ERROR ? _ui_krn_component_name(child) : nullptr;
}

int tree_attach_component(DBHandle c, uiTreeData* data, const char* item, const char* column, const char* name) {
  uiGraphNode* node = item != nullptr ? _ui_graph_find_node(data->graph, item) : nullptr;
  TreeColumn* col = named(column) ? _ui_tree_col_find(data, column) : nullptr;
  if (node == nullptr || (named(column) && col == nullptr)) return -1;
  if (!named(name)) {
    // An empty name detaches what the row or cell shows.
    const DBHandle shown = _ui_tree_cell_component_of(c, item, column);
    return shown != DB_HANDLE_ERROR ? _ui_tree_cell_component_bind(c, shown, nullptr, nullptr) : 0;
  }
  const DBHandle child = db_subkey_by_name(c, name);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot find child <%s> whilst modifying component: %s", name, path(c));
    return -1;
  }
  return _ui_tree_cell_component_bind(c, child, node, col);
}

int TreeSetNodeDisplayComponent(DBHandle c, const char* const** names) {
  static const char* const fn = "TreeSetNodeDisplayComponent";
  const char* node_name = (*names)[0];
  const char* child_name = (*names)[1];
  const char* column_name = (*names)[2];
  *names += 3;
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return -1;
  if (!named(node_name)) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: No node name given for Tree <%s>", fn, path(c));
    return -1;
  }
  uiGraphNode* node = _ui_graph_find_node(data->graph, node_name);
  if (node == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Node <%s> does not exist in Tree <%s>", fn, node_name, path(c));
    return -1;
  }
  if (!named(child_name)) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: No component name given for Tree <%s>", fn, path(c));
    return -1;
  }
  const DBHandle child = db_subkey_by_name(c, child_name);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Component <%s> does not exist in Tree <%s>", fn, child_name, path(c));
    return -1;
  }
  TreeColumn* column = nullptr;
  if (named(column_name)) {
    if ((data->flags & UI_TREE_ATTR_WINDOW) == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: Tree <%s> has no attribute window", fn, path(c));
      return -1;
    }
    column = _ui_tree_col_find(data, column_name);
    if (column == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: Column <%s> does not exist in Tree <%s>", fn, column_name, path(c));
      return -1;
    }
  }
  return _ui_tree_cell_component_bind(c, child, node, column);
}
