// The Tree's operations: each takes its arguments, checks them and hands
// the work to the tree library's step; what the Tree does not handle goes
// to the superclass.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "graph_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/strutil.h"
#include "rtlcore/wstr.h"
#include "tree_ops_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/help.h"
#include "uicomponents/layout.h"
#include "uiplatform/replay_wait.h"
#include "uiresources/instances.h"
#include "uistyles/richtext.h"
#include "uitree/tree_class.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_platform.h"
#include "uitree/tree_select.h"

namespace tree_ops {

using Super = int (*)(DBHandle, int, ui_arg_cursor*);

constexpr int kPartTableCell = 83;  // the style part cells are drawn with

bool named(const char* name) { return name != nullptr && *name != 0; }
const char* path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? p : "";
}
const char* str(ui_arg_cursor* a) { return static_cast<const char*>(a->next_ptr()); }
template <class T>
T* out(ui_arg_cursor* a) {
  return static_cast<T*>(a->next_ptr());
}
void app_error(const char* text) { _ui_msg_error(UI_MSG_APPLICATION, "%s", text); }
int fail(const char* text) {
  app_error(text);
  return -1;
}

// The attribute window is shown: a visible column besides the default one.
bool attr_shown(const uiTreeData* data) {
  if ((data->flags & UI_TREE_ATTR_WINDOW) == 0) return false;
  for (const TreeColumn* col = data->columns.next; col != nullptr && col != &data->columns; col = col->next)
    if ((col->flags & (UI_TCOL_DEFAULT | UI_TCOL_VISIBLE)) == UI_TCOL_VISIBLE) return true;
  return false;
}

// The attribute window came or went: the body top is worked out again and
// a realized Tree asks its parent for its size once more.
void request_resize(DBHandle c) {
  if (_ui_krn_is_managed(c) == 1) {
    if (ui_instance_methods* m = _ui_krn_get_methods(c); m != nullptr && m->manage != nullptr) m->manage(c);
  }
  if (_ui_krn_is_realized(c) == 1) {
    const int size[2] = {_ui_attr_retrieve_int(c, UI_width_Attr), _ui_attr_retrieve_int(c, UI_height_Attr)};
    _ui_krn_child_resize(c, size);
  }
}

// A column's name by name or, without one, by index (negative: the
// default column); null when there is none.
const char* column_name(uiTreeData* data, const char* name, int index) {
  if (name != nullptr) {
    TreeColumn* col = _ui_tree_col_find(data, name);
    return col != nullptr ? col->name : nullptr;
  }
  for (TreeColumn* col = data->columns.next; col != nullptr && col != &data->columns; col = col->next) {
    const bool is_default = (col->flags & UI_TCOL_DEFAULT) != 0;
    if (index < 0 && is_default) return col->name;
    if (index >= 0 && !is_default && index-- == 0) return col->name;
  }
  return nullptr;
}

// A positive count with names, or the operation's refusal; 1 for a count
// of 0 (nothing to do).
int check_count(int count, const void* names, const char* word) {
  if (count == 0) return 1;
  if (count < 0 || names == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: No columns specified", word);
    return -1;
  }
  return 0;
}

int delete_columns(DBHandle c, uiTreeData* data, const std::vector<const char*>& names, const char* word,
                   const std::vector<int>* indexes) {
  const bool shown = attr_shown(data);
  ++data->graph->hold;
  int result = 0;
  for (size_t k = names.size(); k-- > 0;) {
    const char* name = names[k];
    if (indexes != nullptr && name == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Column does not exist", word);
      result = -1;
      break;
    }
    if (name == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Column name if NULL", word);
      result = -1;
      break;
    }
    if (_ui_tree_col_delete(data, name) == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tree: %s does not contain a column named %s", path(c), name);
      result = -1;
      break;
    }
  }
  _ui_tree_flush_redraw(data);
  if (attr_shown(data) != shown) request_resize(c);
  return result;
}

int move_columns(uiTreeData* data, const char* relative, const std::vector<const char*>& names) {
  if ((data->flags & UI_TREE_ATTR_WINDOW) == 0) return 0;
  ++data->graph->hold;
  const int ordered = _ui_tree_col_order(data, relative, names.data(), static_cast<int>(names.size()));
  _ui_tree_flush_redraw(data);
  return ordered != 0 ? 0 : -1;
}

// The word an operation's messages name it by.
struct OpWord {
  int op;
  const char* word;
};
template <size_t N>
const char* word_of(const OpWord (&words)[N], int operation) {
  for (const OpWord& w : words)
    if (w.op == operation) return w.word;
  return words[N - 1].word;
}

// The Tree's data for a column operation; null (and -1 for the operation)
// when it has none.
uiTreeData* column_data(DBHandle c, int operation) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr && (operation == UI_delete_columns_Op || operation == UI_delete_column_Op))
    _ui_msg_error(UI_MSG_APPLICATION, "Tree: %s does not contain any columns", path(c));
  return data;
}

const OpWord kColumnWords[] = {{UI_column_modify_Op, "ColumnModify"},
                               {UI_column_inquire_Op, "ColumnInquire"},
                               {UI_column_retrieve_Op, "ColumnRetrieve"},
                               {UI_column_index_modify_Op, "ColumnIndexModify"},
                               {UI_column_index_inquire_Op, "ColumnIndexInquire"},
                               {UI_column_index_retrieve_Op, "ColumnIndexRetrieve"}};

// The column a column step names by name or index; null when there is
// none.
const char* step_column(uiTreeData* data, int operation, ui_arg_cursor* a) {
  const bool by_index = operation == UI_column_index_modify_Op || operation == UI_column_index_inquire_Op ||
                        operation == UI_column_index_retrieve_Op;
  const char* word = word_of(kColumnWords, operation);
  const char* name = nullptr;
  if (by_index) {
    name = column_name(data, nullptr, a->next_int());
  } else {
    const char* given = str(a);
    if (given == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Column name is NULL", word);
      return nullptr;
    }
    name = column_name(data, given, 0);
  }
  if (name == nullptr) _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Column does not exist", word);
  return name;
}

int op_column_modify(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = column_data(c, operation);
  if (data == nullptr) return -1;
  const char* name = step_column(data, operation, a);
  return name != nullptr ? tree_column_modify(data, name, a) : -1;
}

int op_column_inquire(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = column_data(c, operation);
  if (data == nullptr) return -1;
  const char* name = step_column(data, operation, a);
  return name != nullptr ? tree_column_inquire(data, name, a) : -1;
}

int op_column_retrieve(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = column_data(c, operation);
  if (data == nullptr) return -1;
  const char* name = step_column(data, operation, a);
  return name != nullptr ? tree_column_retrieve(data, name, a) : -1;
}

int op_insert_column(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = column_data(c, operation);
  if (data == nullptr) return -1;
  const bool by_index = operation == UI_insert_column_by_index_Op;
  const char* word = by_index ? "InsertColumnByIndex" : "InsertColumn";
  const char* relative = nullptr;
  if (by_index) {
    const int index = a->next_int();
    relative = index >= 0 ? column_name(data, nullptr, index) : nullptr;
    if (index >= 0 && relative == nullptr) {
      str(a);
      _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Column does not exist", word);
      return -1;
    }
  } else {
    relative = str(a);
  }
  const char* name = str(a);
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: No column specified", word);
    return -1;
  }
  if (!by_index && named(relative) && _ui_tree_col_find(data, relative) == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Column does not exist", word);
    return -1;
  }
  const char* names[] = {name};
  return tree_insert_columns(data, named(relative) ? relative : nullptr, 1, names, a);
}

int op_insert_columns(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = column_data(c, operation);
  if (data == nullptr) return -1;
  const bool by_index = operation == UI_insert_columns_by_index_Op;
  const char* word = by_index ? "InsertColumnsByIndex" : "InsertColumns";
  const char* relative = nullptr;
  int index = -1;
  if (by_index) index = a->next_int();
  else relative = str(a);
  const int count = a->next_int();
  auto* names = static_cast<const char* const*>(a->next_ptr());
  if (const int checked = check_count(count, names, word); checked != 0) return checked > 0 ? 0 : -1;
  if (by_index && index >= 0) {
    relative = column_name(data, nullptr, index);
    if (relative == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Column does not exist", word);
      return -1;
    }
  } else if (!by_index && named(relative) && _ui_tree_col_find(data, relative) == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Column does not exist", word);
    return -1;
  }
  return tree_insert_columns(data, named(relative) ? relative : nullptr, count, names, a);
}

int op_delete_column(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = column_data(c, operation);
  if (data == nullptr) return -1;
  const char* name = str(a);
  if (name == nullptr) return fail("Tree DeleteColumns: No columns specified");
  return delete_columns(c, data, {name}, "DeleteColumns", nullptr);
}

int op_delete_columns(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = column_data(c, operation);
  if (data == nullptr) return -1;
  const int count = a->next_int();
  auto* names = static_cast<const char* const*>(a->next_ptr());
  if (const int checked = check_count(count, names, "DeleteColumns"); checked != 0) return checked > 0 ? 0 : -1;
  return delete_columns(c, data, std::vector<const char*>(names, names + count), "DeleteColumns", nullptr);
}

int op_delete_columns_by_index(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = column_data(c, operation);
  if (data == nullptr) return -1;
  std::vector<int> indexes;
  if (operation == UI_delete_column_by_index_Op) {
    indexes.push_back(a->next_int());
  } else {
    const int count = a->next_int();
    auto* given = static_cast<const int*>(a->next_ptr());
    if (const int checked = check_count(count, given, "DeleteColumnsByIndex"); checked != 0)
      return checked > 0 ? 0 : -1;
    indexes.assign(given, given + count);
  }
  std::vector<const char*> names;
  for (int index : indexes) names.push_back(index >= 0 ? column_name(data, nullptr, index) : nullptr);
  return delete_columns(c, data, names, "DeleteColumnsByIndex", &indexes);
}

int op_move_columns(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = column_data(c, operation);
  if (data == nullptr) return -1;
  const bool by_index = operation == UI_move_columns_by_index_Op;
  const char* word = by_index ? "MoveColumnsByIndex" : "MoveColumns";
  const char* relative = nullptr;
  int relative_index = -1;
  if (by_index) relative_index = a->next_int();
  else relative = str(a);
  const int count = a->next_int();
  const void* given = a->next_ptr();
  if (count == 0) return 0;
  if (count < 0 || given == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: No columns specified", word);
    return -1;
  }
  std::vector<const char*> names;
  if (by_index) {
    if (relative_index >= 0) relative = column_name(data, nullptr, relative_index);
    bool missing = relative_index >= 0 && relative == nullptr;
    for (int i = 0; i < count && !missing; ++i) {
      const int index = static_cast<const int*>(given)[i];
      const char* name = index >= 0 ? column_name(data, nullptr, index) : nullptr;
      missing = name == nullptr;
      names.push_back(name);
    }
    if (missing) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Column does not exist", word);
      return -1;
    }
  } else {
    if (named(relative) && _ui_tree_col_find(data, relative) == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Column does not exist", word);
      return -1;
    }
    auto* list = static_cast<const char* const*>(given);
    names.assign(list, list + count);
  }
  return move_columns(data, relative, names);
}

int op_tree_reset_sash_pos(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = column_data(c, operation);
  if (data == nullptr) return -1;
  const int percent = std::clamp(a->next_int(), 5, 95);
  if (attr_shown(data)) {
    data->sash_percent = percent;
    data->sash_position = -65536;  // held at its last size until laid out
    if (_ui_attr_retrieve_int(c, UI_visible_Attr) != 0 && _ui_krn_is_realized(c) == 1) {
      const ui_tree_sysdep* row = _ui_tree_sysdep();
      if (row != nullptr && row->relayout != nullptr && row->relayout(data) < 0) return -1;
    }
  } else {
    graph_put_int(c, UI_tree_initial_sash_percent_Attr, percent);
  }
  return 0;
}

// Cell operations: node and column both needed.
int cell_operation(DBHandle c, uiTreeData* data, int operation, ui_arg_cursor* a) {
  const char* word = operation == UI_cell_modify_Op ? "CellModify"
                     : operation == UI_cell_inquire_Op ? "CellInquire"
                                                      : "CellRetrieve";
  const char* item = str(a);
  const char* column = str(a);
  if (item == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Node name is NULL", word);
    return -1;
  }
  if (column == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Column name is NULL", word);
    return -1;
  }
  if (data == nullptr) return -1;
  if (operation == UI_cell_modify_Op) return tree_cell_modify(c, data, item, column, a);
  return tree_cell_inquire(c, data, item, column, a, operation == UI_cell_retrieve_Op);
}

// The hover cell the application names; -1 for a name of nothing.
int set_last_entered_cell(uiTreeData* data, const char* item, const char* column) {
  if (data == nullptr) return 0;
  if (item == nullptr || column == nullptr) {
    data->hover_node = nullptr;
    data->hover_column = nullptr;
    return 0;
  }
  uiGraphNode* node = nullptr;
  TreeColumn* col = nullptr;
  if (*item != 0 && (node = _ui_graph_find_node(data->graph, item)) == nullptr) return -1;
  if (*column != 0 && (col = _ui_tree_col_find(data, column)) == nullptr) return -1;
  data->hover_node = node;
  data->hover_column = col;
  return 0;
}

const OpWord kItemWords[] = {{UI_item_modify_Op, "ItemModify"}, {UI_item_inquire_Op, "ItemInquire"},
                             {UI_item_retrieve_Op, "ItemRetrieve"}, {UI_row_modify_Op, "RowModify"},
                             {UI_row_inquire_Op, "RowInquire"},   {UI_row_retrieve_Op, "RowRetrieve"}};

// The named item of an item or row operation, with the word of its
// messages; null when there is none.
uiGraphNode* named_item(DBHandle c, uiTreeData* data, int operation, ui_arg_cursor* a) {
  const char* name = str(a);
  if (!named(name)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Item name is NULL for %s", word_of(kItemWords, operation), path(c));
    return nullptr;
  }
  if (data == nullptr) return nullptr;
  uiGraphNode* node = _ui_graph_find_node(data->graph, name);
  if (node == nullptr)
    _ui_msg_error(UI_MSG_APPLICATION, "Tree: %s does not contain an item named %s", path(c), name);
  return node;
}

int op_item_modify(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  uiGraphNode* node = named_item(c, data, operation, a);
  return node != nullptr ? tree_item_modify(c, data, node, a) : -1;
}

int op_item_inquire(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  uiGraphNode* node = named_item(c, data, operation, a);
  return node != nullptr ? tree_item_inquire(c, data, node, a, operation == UI_item_retrieve_Op) : -1;
}

int op_row_modify(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  uiGraphNode* node = named_item(c, data, operation, a);
  return node != nullptr ? tree_row_modify(c, data, node, a) : -1;
}

int op_row_inquire(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  uiGraphNode* node = named_item(c, data, operation, a);
  return node != nullptr ? tree_row_inquire(c, data, node, a, operation == UI_row_retrieve_Op) : -1;
}

int insert_item(DBHandle c, uiTreeData* data, int operation, ui_arg_cursor* a) {
  const bool by_index = operation == UI_insert_item_by_index_Op;
  uiGraphNode* relative = nullptr;
  int index = -1;
  const char* relative_name = nullptr;
  if (by_index) index = a->next_int();
  else relative_name = str(a);
  const char* name = str(a);
  if (data == nullptr) return -1;
  if (named(relative_name)) {
    relative = _ui_graph_find_node(data->graph, relative_name);
    if (relative == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tree: %s does not contain an item named %s", path(c), relative_name);
      return -1;
    }
  }
  if (!named(name)) return fail("Tree InsertItem: No item specified");
  if (_ui_graph_find_node(data->graph, name) != nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree: %s already contains an item named %s", path(c), name);
    return -1;
  }
  return tree_insert_item(c, data, relative, index, name, a);
}

int delete_items(DBHandle c, uiTreeData* data, int count, const char* const* names) {
  if (count == 0) return 0;
  if (count < 0 || names == nullptr) return fail("Tree DeleteItems: No items specified");
  if (data == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree: %s does not contain any items", path(c));
    return -1;
  }
  ++data->graph->hold;
  const int result = tree_delete_items(c, data, count, names);
  _ui_tree_flush_redraw(data);
  return result;
}

int add_component(DBHandle c, const char* name, const char* class_name, ui_arg_cursor* a) {
  if (name == nullptr) return fail("Tree AddComponent: New component name is NULL");
  if (class_name == nullptr) return fail("Tree AddComponent: New component class is NULL");
  const DBHandle child = _ui_krn_vadd_component(c, name, class_name, a);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create new %s instance under %s for %s", "tree_do_operation",
                  class_name, path(c), name);
    return -1;
  }
  tree_add_cell_component(c, child);
  if (_ui_krn_is_managed(c) == 1) _ui_krn_manage_sub_tree(child);
  return 0;
}

int delete_component(DBHandle c, const char* name) {
  if (name == nullptr) return fail("Tree DeleteComponent: Component name is NULL");
  const DBHandle child = _ui_krn_find_in_device(_ui_krn_get_device(c), name);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree DeleteComponent: Could not find component named <%s>", name);
    return -1;
  }
  if (_ui_krn_delete_component(c, name) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to destroy component instance of %s under %s", "tree_do_operation",
                  name, path(c));
    return -1;
  }
  tree_remove_cell_component(c, child);
  return 0;
}

// The item under a point of the Tree: in the attribute window (*in_attr
// set) any column of its row, in the node pane the node there; none above
// the rows.
uiGraphNode* item_at(DBHandle c, uiTreeData* data, ui_arg_point point, bool* in_attr) {
  uiGraphTop* g = data->graph;
  const int top = _ui_attr_retrieve_int(c, UI_list_item_height_Attr);
  const int left = _ui_attr_retrieve_int(c, UI_left_decor_dim_Attr);
  if (in_attr != nullptr) *in_attr = attr_shown(data) && point.x >= data->sash_position;
  if (point.y < top) return nullptr;
  auto hit = [g](int x, int y) { return g->node_at != nullptr ? g->node_at(g, x, y) : nullptr; };
  if (attr_shown(data) && point.x >= data->sash_position) {
    if (point.x < data->sash_position + data->attr_width - g->attr_vbar_width &&
        point.y < top + g->window_height - g->attr_hbar_height)
      return hit(-9999, g->scroll_y + point.y - top);
    return nullptr;
  }
  if (point.x < g->window_width + left - g->vbar_width && point.y < top + g->window_height - g->hbar_height)
    return hit(g->scroll_x + point.x - left, g->scroll_y + point.y - top);
  return nullptr;
}

// The rectangle, label and help text of what is under a point: a column's
// header, a cell, the node pane's header or an item. Only what is asked
// for is handed out.
void display_text(DBHandle c, uiTreeData* data, ui_arg_point point, int* rect, WCHAR** label, WCHAR** help) {
  if (rect != nullptr) rect[0] = rect[1] = rect[2] = rect[3] = 0;
  if (label != nullptr) *label = nullptr;
  int got_rect[4] = {0, 0, 0, 0};
  WCHAR* got_label = nullptr;
  WCHAR* got_help = nullptr;
  intptr_t words[] = {UI_rectangle_Attr, reinterpret_cast<intptr_t>(got_rect), UI_label_Attr,
                      reinterpret_cast<intptr_t>(&got_label), UI_help_text_Attr,
                      reinterpret_cast<intptr_t>(&got_help), 0};
  ui_arg_cursor list(words);
  const int top = _ui_attr_retrieve_int(c, UI_list_item_height_Attr);
  bool in_attr = false;
  uiGraphNode* node = item_at(c, data, point, &in_attr);
  if (in_attr) {
    TreeColumn* col = _ui_tree_column_at(data, point.x - data->sash_position + data->attr_offset);
    if (col != nullptr && point.y < top) tree_column_inquire(data, col->name, &list);
    else if (col != nullptr && node != nullptr) tree_cell_inquire(c, data, node->name, col->name, &list, false);
  } else if (point.y < top) {
    const int top_decor = _ui_attr_retrieve_int(c, UI_top_decor_dim_Attr);
    got_rect[0] = _ui_attr_retrieve_int(c, UI_left_decor_dim_Attr);
    got_rect[1] = top_decor;
    got_rect[2] = data->graph->window_width;
    got_rect[3] = top - top_decor;
    static const WCHAR kNone[] = {0};
    const auto* own_label = static_cast<const WCHAR*>(_ui_attr_retrieve_ptr(c, UI_label_Attr));
    const auto* own_help = static_cast<const WCHAR*>(_ui_attr_retrieve_ptr(c, UI_help_text_Attr));
    got_label = btk_wcsdup(own_label != nullptr ? own_label : kNone);
    got_help = btk_wcsdup(own_help != nullptr ? own_help : kNone);
  } else if (node != nullptr) {
    tree_item_inquire(c, data, node, &list, false);
  }
  if (rect != nullptr) std::copy(got_rect, got_rect + 4, rect);
  if (label != nullptr) *label = got_label;
  else freemem(got_label);
  if (help != nullptr) *help = got_help;
  else freemem(got_help);
}

// Whether a text fits the width of a column (0 when hidden), measured as
// the column's cells are: rich text in the Tree's font and cell style.
int will_string_fit(DBHandle c, const char* name, const WCHAR* text, int* fits) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: _ui_attr_retrieve of UI_tree_Attr failed", "tree_do_operation");
    return -1;
  }
  TreeColumn* column = name != nullptr ? _ui_tree_col_find(data, name) : nullptr;
  if (column == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "Error finding tree column");
    return -1;
  }
  const int width = _ui_tree_col_width(column);
  intptr_t font = 0;
  if (_ui_attr_retrieve(c, UI_font_Attr, &font) < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: _ui_attr_retrieve of UI_font_Attr FAILED", "tree_do_operation");
    return -1;
  }
  ui_text_info_t info = tree_label_text_info(c);
  info.style = _ui_attr_retrieve_int(c, UI_style_id_Attr);
  info.style_part = kPartTableCell;
  const int rich = _ui_attr_retrieve_int(c, UI_rich_text_Attr);
  const int flags = rich == 2 ? 0x100 : rich == 1 ? 0x20 : 0;
  SIZE size{};
  if (text != nullptr && *text != 0 &&
      _ui_rich_text_extent(text, &info, flags, static_cast<DBHandle>(font), &size) != 0)
    size.cx = 0;
  if (fits != nullptr) *fits = width >= static_cast<int>(size.cx) ? 1 : 0;
  return 0;
}

// The obsolete operations' messages, reported before they still work.
struct Obsolete {
  int op;
  const char* text;
};
const Obsolete kObsolete[] = {
    {UI_tree_get_sash_pos_Op, "Tree UI_tree_get_sash_pos_Op is obsolete - use UI_sash_position_Attr"},
    {UI_tree_set_sash_pos_Op, "Tree UI_tree_set_sash_pos_Op is obsolete - use UI_sash_position_Attr"},
    {UI_tree_node_add_Op, "Tree UI_tree_node_add_Op is obsolete - use UI_insert_item_Op"},
    {UI_tree_node_add_before_Op, "Tree UI_tree_node_add_before_Op is obsolete - use UI_insert_item_Op"},
    {UI_tree_node_rename_Op, "Tree UI_tree_node_rename_Op is obsolete - use UI_item_modify_Op"},
    {UI_tree_delete_attr_col_Op, "Tree UI_tree_delete_attr_col_Op is obsolete - use UI_delete_column_Op"},
    {UI_tree_modify_attr_col_Op, "Tree UI_tree_modify_attr_col_Op is obsolete - use UI_column_modify_Op"},
    {UI_tree_inquire_attr_col_Op, "Tree UI_tree_inquire_attr_col_Op is obsolete - use UI_column_inquire_Op"},
    {UI_tree_set_node_display_attr_Op, "Tree UI_tree_set_node_display_attr_Op is obsolete - use UI_cell_modify_Op"},
    {UI_tree_get_node_display_attr_Op, "Tree UI_tree_get_node_display_attr_Op is obsolete - use UI_cell_inquire_Op"},
    {UI_tree_set_node_display_attr_link_Op,
     "Tree UI_tree_set_node_display_attr_link_Op is obsolete - use UI_cell_modify_Op"},
    {UI_tree_get_node_display_attr_link_Op,
     "Tree UI_tree_get_node_display_attr_link_Op is obsolete - use UI_cell_inquire_Op"},
    {UI_tree_set_node_display_attr_helptext_Op,
     "Tree UI_tree_set_node_display_attr_helptext_Op is obsolete - use UI_cell_modify_Op"},
    {UI_tree_get_node_display_attr_helptext_Op,
     "Tree UI_tree_get_node_display_attr_helptext_Op is obsolete - use UI_cell_inquire_Op"},
    {UI_get_column_index_Op, "Tree UI_get_column_index_Op is obsolete - use UI_column_inquire_Op"},
    {UI_tree_set_node_display_comp_Op,
     "Tree UI_tree_set_node_display_comp_Op is obsolete - use UI_item_modify_Op or UI_cell_modify_Op"},
    {UI_get_item_rect_Op, "Tree UI_get_item_rect_Op is obsolete - use UI_item_inquire_Op"},
};

int display_attr_of(int operation) {
  if (operation == UI_tree_set_node_display_attr_Op || operation == UI_tree_get_node_display_attr_Op)
    return UI_TCELL_LABEL;
  if (operation == UI_tree_set_node_display_attr_link_Op || operation == UI_tree_get_node_display_attr_link_Op)
    return UI_TCELL_LINK;
  return UI_TCELL_HELP;
}

// The obsolete operations (their messages come first, in tree_do_operation).
int op_tree_delete_attr_col(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  const char* name = str(a);
  if (!named(name)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree DeleteAttrCol: Column name is NULL for %s", path(c));
    return -1;
  }
  if (data == nullptr) return -1;
  const bool shown = attr_shown(data);
  if (_ui_tree_col_delete(data, name) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree: %s does not contain a column named %s", path(c), name);
    return -1;
  }
  if (attr_shown(data) != shown) request_resize(c);
  return 0;
}

int op_tree_set_sash_pos(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  return _ui_krn_class_modify(c, UI_sash_position_Attr, a->next_int(), 0);
}

int op_tree_get_sash_pos(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  return _ui_krn_class_inquire(c, UI_sash_position_Attr, a->next_ptr(), 0);
}

int op_tree_attr_col(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  const char* name = str(a);
  if (data == nullptr) return -1;
  if (operation == UI_tree_create_attr_col_Op) return tree_create_attr_col(data, name, a);
  if (operation == UI_tree_modify_attr_col_Op) return tree_modify_attr_col(data, name, a);
  return tree_inquire_attr_col(data, name, a);
}

int op_tree_set_node_display_attr(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  const char* item = str(a);
  void* value = a->next_ptr();
  const char* column = str(a);
  intptr_t words[] = {display_attr_of(operation) == UI_TCELL_LABEL  ? UI_label_Attr
                      : display_attr_of(operation) == UI_TCELL_LINK ? UI_link_Attr
                                                                    : UI_help_text_Attr,
                      reinterpret_cast<intptr_t>(value), 0};
  ui_arg_cursor list(words);
  if (data == nullptr || item == nullptr || column == nullptr) return -1;
  return tree_cell_modify(c, data, item, column, &list);
}

int op_tree_get_node_display_attr(DBHandle c, int operation, ui_arg_cursor* a) {
  const char* item = str(a);
  const char* column = str(a);
  void* buffer = a->next_ptr();
  const int size = a->next_int();
  auto* length = out<int>(a);
  return tree_get_display_attr(c, item, column, display_attr_of(operation), buffer, size, length);
}

int op_tree_set_node_display_comp(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  const char* names[3];
  for (const char*& n : names) n = str(a);
  const char* const* cursor = names;
  return TreeSetNodeDisplayComponent(c, &cursor);
}

int op_get_column_index(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  const char* name = str(a);
  auto* index = out<int>(a);
  if (name == nullptr) return fail("Tree GetColumnIndex: Column name is NULL");
  if (index == nullptr) return 0;
  int before = 0;
  if (data != nullptr) {
    for (TreeColumn* col = data->columns.next; col != nullptr && col != &data->columns; col = col->next) {
      if (col->name != nullptr && std::strcmp(col->name, name) == 0) {
        *index = before;
        return 0;
      }
      if ((col->flags & UI_TCOL_DEFAULT) == 0) ++before;
    }
  }
  *index = -1;
  return fail("Tree GetColumnIndex: Column does not exist");
}

int op_get_item_rect(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  const char* item = str(a);
  void* rect = a->next_ptr();
  if (item == nullptr || rect == nullptr) return -1;
  return _ui_krn_class_do_operation(c, UI_item_inquire_Op, item, UI_rectangle_Attr, rect, 0);
}

int op_tree_set_selected(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  auto* names = static_cast<const char* const*>(a->next_ptr());
  const int count = a->next_int();
  const int kind = a->next_int();
  const int select = a->next_int();
  return tree_modify_tree_selections(c, names, count, kind, select);
}

const OpWord kCellComponentWords[] = {{UI_cell_component_modify_Op, "CellComponentModify"},
                                      {UI_cell_component_inquire_Op, "CellComponentInquire"},
                                      {UI_cell_component_retrieve_Op, "CellComponentRetrieve"},
                                      {UI_cell_component_do_operation_Op, "CellComponentDoOperation"},
                                      {UI_cell_add_component_Op, "CellAddComponent"},
                                      {UI_cell_delete_component_Op, "CellDeleteComponent"}};

// The node and column of a cell component operation, both needed; false
// (the message given) when one is missing.
bool cell_names(int operation, ui_arg_cursor* a, const char** item, const char** column) {
  const char* word = word_of(kCellComponentWords, operation);
  *item = str(a);
  *column = str(a);
  if (*item == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Node name is NULL", word);
    return false;
  }
  if (*column == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Column name is NULL", word);
    return false;
  }
  return true;
}

// The component in the cell a cell component operation names; the error
// handle (the message given) when there is none.
DBHandle cell_component(DBHandle c, int operation, ui_arg_cursor* a) {
  const char* item = nullptr;
  const char* column = nullptr;
  if (!cell_names(operation, a, &item, &column)) return DB_HANDLE_ERROR;
  const DBHandle child = _ui_tree_cell_component_of(c, item, column);
  if (child == DB_HANDLE_ERROR)
    _ui_msg_error(UI_MSG_APPLICATION, "Tree %s: Cell does not contain a component",
                  word_of(kCellComponentWords, operation));
  return child;
}

int op_cell_add_component(DBHandle c, int operation, ui_arg_cursor* a) {
  const char* item = nullptr;
  const char* column = nullptr;
  if (!cell_names(operation, a, &item, &column)) return -1;
  const DBHandle child = _ui_tree_cell_component_of(c, item, column);
  const char* name = str(a);
  const char* class_name = str(a);
  if (child != DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree CellAddComponent: Cell already contains a component");
    return -1;
  }
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr || _ui_graph_find_node(data->graph, item) == nullptr ||
      (named(column) && _ui_tree_col_find(data, column) == nullptr)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree: %s does not contain an item named %s", path(c), item);
    return -1;
  }
  if (add_component(c, name, class_name, a) != 0) return -1;
  return tree_attach_component(c, data, item, column, name);
}

int op_cell_component_modify(DBHandle c, int operation, ui_arg_cursor* a) {
  const DBHandle child = cell_component(c, operation, a);
  return child != DB_HANDLE_ERROR ? _ui_krn_vmodify(child, a) : -1;
}

int op_cell_component_inquire(DBHandle c, int operation, ui_arg_cursor* a) {
  const DBHandle child = cell_component(c, operation, a);
  return child != DB_HANDLE_ERROR ? _ui_krn_vinquire(child, a) : -1;
}

int op_cell_component_retrieve(DBHandle c, int operation, ui_arg_cursor* a) {
  const DBHandle child = cell_component(c, operation, a);
  return child != DB_HANDLE_ERROR ? _ui_krn_vretrieve(child, a) : -1;
}

int op_cell_component_do_operation(DBHandle c, int operation, ui_arg_cursor* a) {
  const DBHandle child = cell_component(c, operation, a);
  if (child == DB_HANDLE_ERROR) return -1;
  const int inner = a->next_int();
  return _ui_krn_class_do_voperation(child, inner, a);
}

int op_cell_delete_component(DBHandle c, int operation, ui_arg_cursor* a) {
  const DBHandle child = cell_component(c, operation, a);
  if (child == DB_HANDLE_ERROR) return -1;
  char* name = btk_strdup(_ui_krn_component_name(child));
  const int result = delete_component(c, name);
  freemem(name);
  return result;
}

// A drag from this Tree starts: the pressed node is selected when it is
// not, and the selection is published with an immediate Select.
int drag_start(DBHandle c, uiTreeData* data) {
  uiGraphTop* g = data->graph;
  if (_ui_attr_retrieve_int(c, UI_tree_drag_enabled_Attr) == 0 || g->pressed == nullptr) return 0;
  graph_put_int(c, UI_tree_drag_enabled_Attr, 0);
  uiGraphNode* pressed = g->pressed;
  if ((pressed->flags & UI_GNODE_SELECTED) == 0) {
    int out = 0;
    _ui_graph_process_select_action(g, pressed, nullptr, pressed->x, pressed->y, 0, 2, &out);
    if ((pressed->flags & UI_GNODE_SELECTED) == 0) return 0;
  } else if (_ui_attr_retrieve_int(c, UI_menu_selection_Attr) != 0) {
    return 0;
  }
  _ui_tree_fire_selected(g, UI_TREE_REASON_KEY);
  return 0;
}

// The pointer of a drag over the Tree: whether it is inside the node pane,
// and the graph follows it as a drag motion.
int drag_over(DBHandle c, uiTreeData* data, int x, int y, int* inside) {
  uiGraphTop* g = data->graph;
  const int px = x - _ui_attr_retrieve_int(c, UI_left_decor_dim_Attr);
  const int py = y - _ui_attr_retrieve_int(c, UI_list_item_height_Attr);
  if (inside != nullptr)
    *inside = px > 0 && px < g->window_width - g->vbar_width && py > 0 && py < g->window_height - g->hbar_height;
  _ui_graph_process_motion(g, px + g->scroll_x, py + g->scroll_y, 0, 1);
  return 0;
}

// Replays a drag over, into or dropped on an item: the pointer goes onto
// the recorded point of the item, or back to where the drag started.
int replay_drop(DBHandle c, uiTreeData* data, int action, ui_arg_cursor* a, Super super) {
  const char* name = str(a);
  const int x = a->next_int();
  const int y = a->next_int();
  _ui_krn_display_menu_path(c);
  if (data == nullptr) return -1;
  const int press = action == UI_Drop_Action ? 1 : 0;
  if (named(name)) {
    if (_ui_krn_modify(c, UI_tree_drop_node_Attr, name, 0) != 0) return -1;
    return tree_move_pointer_to_node(c, name, x, y, press);
  }
  ui_arg_point start{};
  if (_ui_dnd_get_start(&start) != 0 || super == nullptr) return -1;
  intptr_t words[] = {start.x, start.y, 0, 0};
  ui_arg_cursor move(words);
  return super(c, UI_move_cursor_Op, &move);
}

int replay_action(DBHandle c, uiTreeData* data, ui_arg_cursor* a, Super super) {
  ui_arg_cursor start(*a);
  const int action = a->next_int();
  switch (action) {
    case UI_Select_Action:
    case UI_Activate_Action: {
      const int count = a->next_int();
      auto* names = static_cast<const char* const*>(a->next_ptr());
      _ui_krn_display_menu_path(c);
      const int result = tree_replay_selection(c, count, names);
      _ui_help_event(c, 1);
      return result;
    }
    case UI_Expand_Action:
    case UI_Collapse_Action: {
      const char* name = str(a);
      _ui_krn_display_menu_path(c);
      if (data == nullptr || name == nullptr) return -1;
      _ui_attr_modify_int(c, UI_tree_exp_col_node_Attr, name);
      return tree_move_pointer_to_node(c, name, -100, -32768, 1);
    }
    case UI_Trigger_Action: {
      const char* name = str(a);
      const char* column = str(a);
      _ui_krn_display_menu_path(c);
      if (data == nullptr || name == nullptr) return -1;
      if (_ui_attr_retrieve_int(c, UI_tracking_Attr) == 0) _ui_attr_modify_int(c, UI_last_entered_item_Attr, name);
      else if (named(column)) set_last_entered_cell(data, name, column);
      return tree_move_pointer_to_node(c, name, -32768, -32768, 0);
    }
    case UI_RButtonArm_Action: {
      const char* name = str(a);
      const char* column = str(a);
      _ui_krn_display_menu_path(c);
      if (data == nullptr) return -1;
      int result = set_last_entered_cell(data, name != nullptr ? name : "", column != nullptr ? column : "");
      if (!named(column) && name != nullptr) {
        _ui_attr_modify_int(c, UI_tree_current_node_Attr, name);
        tree_move_pointer_to_node(c, name, -32768, -32768, 0);
      }
      _ui_help_event(c, 1);
      return result;
    }
    case UI_Update_Action: {
      const char* name = str(a);
      const int value = a->next_int();
      _ui_krn_display_menu_path(c);
      if (data == nullptr || data->graph->check_mode == 0 || !named(name) ||
          _ui_krn_class_modify(c, UI_last_entered_item_Attr, name, 0) != 0)
        return -1;
      uiGraphNode* node = _ui_graph_find_node(data->graph, name);
      if (node == nullptr) {
        _ui_msg_error(UI_MSG_APPLICATION, "Tree: %s does not contain an item named %s", path(c), name);
        return -1;
      }
      data->graph->hover_node = node;
      const int x = data->graph->check_width / 2 * 1000 / std::max(1, node->width);
      tree_move_pointer_to_node(c, name, x, -32768, 1);
      if (const WCHAR* help = _ui_graph_get_node_helptext(node); help != nullptr)
        _ui_attr_modify_int(c, UI_help_text_Attr, help);
      _ui_help_event(c, 1);
      const int result = _ui_krn_class_do_operation(c, UI_item_modify_Op, name, UI_set_Attr, value, 0);
      _ui_wait_with_redraw(-32768);
      return result;
    }
    case UI_ColumnSelect_Action: {
      const int count = a->next_int();
      void* names = a->next_ptr();
      _ui_krn_display_menu_path(c);
      return _ui_krn_class_modify(c, UI_selected_column_names_Attr, count, names, 0);
    }
    case UI_DragEnter_Action:
    case UI_DragOver_Action:
    case UI_Drop_Action:
      return replay_drop(c, data, action, a, super);
    case UI_Move_Action:
    case UI_CellSelect_Action:
    case UI_CellActivate_Action:
    case UI_CellInput_Action:
      _ui_krn_display_menu_path(c);
      return 0;
    default:
      return super != nullptr ? super(c, UI_replay_action_Op, &start) : -1;
  }
}

int op_insert_item(DBHandle c, int operation, ui_arg_cursor* a) {
  return insert_item(c, _ui_tree_data_of(c), operation, a);
}

int op_delete_item(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  const char* name = str(a);
  const char* names[] = {name};
  return delete_items(c, _ui_tree_data_of(c), 1, name != nullptr ? names : nullptr);
}

int op_delete_items(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  const int count = a->next_int();
  return delete_items(c, _ui_tree_data_of(c), count, static_cast<const char* const*>(a->next_ptr()));
}

int op_set_row_cell_labels(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  const char* name = str(a);
  const auto* labels = static_cast<const WCHAR*>(a->next_ptr());
  if (name == nullptr) return fail("Tree SetRowCellLabels: Node name is NULL");
  return data != nullptr ? tree_set_row_cell_labels(c, data, name, labels) : -1;
}

int op_tree_enum_nodes(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  ui_tree_enum_request request{};
  request.start = str(a);
  request.function = reinterpret_cast<uiGraphEnumFn>(a->next_ptr());
  request.data = a->next_ptr();
  request.data2 = a->next_ptr();
  char* device = btk_strdup(_ui_krn_component_name(_ui_krn_get_device(c)));
  char* name = btk_strdup(_ui_krn_component_name(c));
  request.device = device;
  request.component = name;
  const int result = tree_enum_nodes(c, &request);
  freemem(device);
  freemem(name);
  return result;
}

int op_tree_get_nodes_of_type(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  const char* type = str(a);
  auto* names = out<char**>(a);
  return tree_inquire_nodes_of_type(c, type, out<int>(a), names);
}

int op_tree_node_exist(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  const char* name = str(a);
  auto* exists = out<int>(a);
  if (name == nullptr || exists == nullptr) return -1;
  *exists = data != nullptr && _ui_graph_find_node(data->graph, name) != nullptr ? 1 : 0;
  return 0;
}

int op_tree_set_node_scroll_pos(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  const char* name = str(a);
  const int position = a->next_int();
  if (!named(name)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree ScrollPos: Node name is NULL for %s", path(c));
    return -1;
  }
  return graph_find_node(c, name, position);
}

int op_tree_get_viewable_nodes(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  const char* first = str(a);
  const char* last = str(a);
  auto* count = out<int>(a);
  auto* names = out<char**>(a);
  if (!named(first) || !named(last)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree GetViewableNodes: Node name is NULL for %s", path(c));
    return -1;
  }
  if (count == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree GetViewableNodes: Count is NULL for %s", path(c));
    return -1;
  }
  if (data == nullptr) return -1;
  const int result = tree_viewable_nodes(data, first, last, count, names);
  return result == 0 && *count < 1 ? -1 : result;
}

int op_insert_key(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  const int key = a->next_int();
  if (data != nullptr) tree_process_key(data, _ui_attr_retrieve_int(c, UI_tree_attribute_focus_Attr), 0, key);
  return 0;
}

int op_tree_will_string_fit(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  const char* name = str(a);
  const auto* text = static_cast<const WCHAR*>(a->next_ptr());
  return will_string_fit(c, name, text, out<int>(a));
}

int op_cell(DBHandle c, int operation, ui_arg_cursor* a) {
  return cell_operation(c, _ui_tree_data_of(c), operation, a);
}

int op_add_component(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  const char* name = str(a);
  const char* class_name = str(a);
  return add_component(c, name, class_name, a);
}

int op_delete_component(DBHandle c, int /*operation*/, ui_arg_cursor* a) { return delete_component(c, str(a)); }

int op_show_item(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  const DBHandle child = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(a->next_ptr()));
  uiGraphNode* item = nullptr;
  if (data != nullptr && _ui_krn_is_realized(c) == 1 &&
      _ui_tree_cell_component_lookup(c, child, &item, nullptr) == 0 && item != nullptr)
    _ui_graph_show_node(data->graph, item, 1, 1);
  return 0;
}

int op_get_item_from_position(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  const auto* point = static_cast<const ui_arg_point*>(a->next_ptr());
  auto* name = out<char*>(a);
  if (point == nullptr || name == nullptr || data == nullptr) return -1;
  uiGraphNode* node = item_at(c, data, *point, nullptr);
  *name = node != nullptr ? btk_strdup(node->name) : nullptr;
  return 0;
}

int op_get_display_text(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  const auto* point = static_cast<const ui_arg_point*>(a->next_ptr());
  auto* rect = out<int>(a);
  auto* label = out<WCHAR*>(a);
  auto* help = out<WCHAR*>(a);
  if (data != nullptr && point != nullptr) display_text(c, data, *point, rect, label, help);
  else if (rect != nullptr) rect[0] = rect[1] = rect[2] = rect[3] = 0;
  return 0;
}

int op_get_last_entered_cell(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  auto* node = out<char*>(a);
  auto* column = out<char*>(a);
  if (node != nullptr)
    *node = data != nullptr ? btk_strdup(data->hover_node != nullptr ? data->hover_node->name : "") : nullptr;
  if (column != nullptr)
    *column =
        data != nullptr ? btk_strdup(data->hover_column != nullptr ? data->hover_column->name : "") : nullptr;
  return 0;
}

int op_set_last_entered_cell(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  const char* node = str(a);
  return set_last_entered_cell(_ui_tree_data_of(c), node, str(a));
}

int op_get_drag_cell(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* a) {
  for (int i = 0; i < 2; ++i)
    if (auto* o = out<char*>(a); o != nullptr) *o = nullptr;
  return 0;
}

int op_set_drag_cell(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* /*a*/) { return 0; }

int op_tree_nodetype(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  auto* request = out<ui_tree_ntype_t>(a);
  if (data == nullptr || request == nullptr) return -1;
  if (operation == UI_tree_nodetype_add_Op) return tree_nodetype_add(data, request);
  if (operation == UI_tree_nodetype_modify_Op) return tree_nodetype_modify(data, request);
  if (operation == UI_tree_nodetype_delete_Op) return tree_nodetype_delete(data, request);
  return tree_nodetype_inquire(data, request);
}

int op_tree_nodetype_exist(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  const char* name = str(a);
  auto* exists = out<int>(a);
  if (name == nullptr || exists == nullptr) return -1;
  *exists = data != nullptr && _ui_graph_find_node_type(data->graph, name) != nullptr ? 1 : 0;
  return 0;
}

int op_get_cursor_pos(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  auto* point = out<int>(a);
  if (point == nullptr) return -1;
  point[0] = point[1] = 0;
  int* pos = nullptr;
  if (data != nullptr && data->graph->drop != nullptr && _ui_attr_retrieve(c, UI_cursor_pos_Attr, &pos) == 2 &&
      pos != nullptr) {
    point[0] = data->graph->drop->width * pos[0] / 1000;
    point[1] = data->graph->drop->height * pos[1] / 1000;
  }
  return 0;
}

int op_get_key_pressed(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  auto* key = out<int>(a);
  if (key == nullptr) return -1;
  *key = _ui_attr_retrieve_int(c, UI_key_pressed_Attr);
  return 0;
}

// A Trigger keeps the focus where it is.
int op_take_focus_on_action(DBHandle c, int operation, ui_arg_cursor* a) {
  ui_arg_cursor peek(*a);
  if (peek.next_int() != UI_Trigger_Action) return tree_super_do_operation(c, operation, a);
  a->next_int();
  if (auto* o = out<int>(a); o != nullptr) *o = 0;
  return 0;
}

int op_popup_allowed(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* a) {
  if (auto* o = out<int>(a); o != nullptr) *o = 0;
  return 0;
}

int op_popup_notify(DBHandle c, int /*operation*/, ui_arg_cursor* /*a*/) {
  // A pending delayed Select comes first.
  tree_action_notify(c);
  _ui_krn_do_action(c, UI_RButtonArm_Action);
  return 0;
}

int op_action_dismisses(DBHandle c, int operation, ui_arg_cursor* a) {
  ui_arg_cursor peek(*a);
  if (peek.next_int() != 3) return tree_super_do_operation(c, operation, a);
  a->next_int();
  if (auto* o = out<int>(a); o != nullptr) *o = _ui_attr_retrieve_int(c, UI_closing_Attr);
  return 0;
}

int op_drag_start(DBHandle c, int /*operation*/, ui_arg_cursor* /*a*/) {
  if (uiTreeData* data = _ui_tree_data_of(c); data != nullptr) drag_start(c, data);
  return 0;
}

int op_drag_hover(DBHandle c, int operation, ui_arg_cursor* a) {
  uiTreeData* data = _ui_tree_data_of(c);
  const int x = a->next_int();
  const int y = a->next_int();
  auto* inside = out<int>(a);
  if (operation == UI_drag_hover_Op) _ui_dnd_find_target(c);
  if (data != nullptr) drag_over(c, data, x, y, inside);
  return 0;
}

int op_drag_leave(DBHandle c, int /*operation*/, ui_arg_cursor* /*a*/) {
  if (uiTreeData* data = _ui_tree_data_of(c); data != nullptr) _ui_graph_process_motion(data->graph, 0, 0, 0, 0);
  return 0;
}

// The drag that started here is over.
int op_redraw(DBHandle c, int /*operation*/, ui_arg_cursor* /*a*/) {
  uiTreeData* data = _ui_tree_data_of(c);
  graph_put_int(c, UI_TREE_ATTR_DRAGGING, 0);
  tree_drag_release_pane(c);
  if (data != nullptr) {
    data->graph->pressed = nullptr;
    _ui_graph_stop_drag_scroll(data->graph);
  }
  return 0;
}

int op_replay_action(DBHandle c, int /*operation*/, ui_arg_cursor* a) {
  return replay_action(c, _ui_tree_data_of(c), a, tree_super_do_operation);
}

}  // namespace tree_ops

using namespace tree_ops;

// The ids the Tree registers (the kernel asks take_focus_on_action before
// it delivers an action).
// clang-format off
#define UI_TREE_OPERATIONS(X) \
  X(UI_tree_reset_sash_pos_Op, op_tree_reset_sash_pos) \
  X(UI_insert_item_Op, op_insert_item) \
  X(UI_insert_item_by_index_Op, op_insert_item) \
  X(UI_delete_item_Op, op_delete_item) \
  X(UI_delete_items_Op, op_delete_items) \
  X(UI_item_modify_Op, op_item_modify) \
  X(UI_item_inquire_Op, op_item_inquire) \
  X(UI_item_retrieve_Op, op_item_inquire) \
  X(UI_row_modify_Op, op_row_modify) \
  X(UI_row_inquire_Op, op_row_inquire) \
  X(UI_row_retrieve_Op, op_row_inquire) \
  X(UI_tree_enum_nodes_Op, op_tree_enum_nodes) \
  X(UI_tree_get_nodes_of_type_Op, op_tree_get_nodes_of_type) \
  X(UI_get_last_entered_cell_Op, op_get_last_entered_cell) \
  X(UI_get_drag_cell_Op, op_get_drag_cell) \
  X(UI_get_drop_cell_Op, op_get_drag_cell) \
  X(UI_insert_column_Op, op_insert_column) \
  X(UI_insert_column_by_index_Op, op_insert_column) \
  X(UI_insert_columns_Op, op_insert_columns) \
  X(UI_insert_columns_by_index_Op, op_insert_columns) \
  X(UI_delete_column_Op, op_delete_column) \
  X(UI_delete_columns_Op, op_delete_columns) \
  X(UI_delete_column_by_index_Op, op_delete_columns_by_index) \
  X(UI_delete_columns_by_index_Op, op_delete_columns_by_index) \
  X(UI_move_columns_Op, op_move_columns) \
  X(UI_move_columns_by_index_Op, op_move_columns) \
  X(UI_column_modify_Op, op_column_modify) \
  X(UI_column_index_modify_Op, op_column_modify) \
  X(UI_column_inquire_Op, op_column_inquire) \
  X(UI_column_index_inquire_Op, op_column_inquire) \
  X(UI_column_retrieve_Op, op_column_retrieve) \
  X(UI_column_index_retrieve_Op, op_column_retrieve) \
  X(UI_cell_modify_Op, op_cell) \
  X(UI_cell_inquire_Op, op_cell) \
  X(UI_cell_retrieve_Op, op_cell) \
  X(UI_cell_component_modify_Op, op_cell_component_modify) \
  X(UI_cell_component_inquire_Op, op_cell_component_inquire) \
  X(UI_cell_component_retrieve_Op, op_cell_component_retrieve) \
  X(UI_cell_component_do_operation_Op, op_cell_component_do_operation) \
  X(UI_cell_add_component_Op, op_cell_add_component) \
  X(UI_cell_delete_component_Op, op_cell_delete_component) \
  X(UI_tree_node_exist_Op, op_tree_node_exist) \
  X(UI_tree_nodetype_add_Op, op_tree_nodetype) \
  X(UI_tree_nodetype_modify_Op, op_tree_nodetype) \
  X(UI_tree_nodetype_inquire_Op, op_tree_nodetype) \
  X(UI_tree_nodetype_delete_Op, op_tree_nodetype) \
  X(UI_tree_nodetype_exist_Op, op_tree_nodetype_exist) \
  X(UI_add_component_Op, op_add_component) \
  X(UI_delete_component_Op, op_delete_component) \
  X(UI_tree_set_node_scroll_pos_Op, op_tree_set_node_scroll_pos) \
  X(UI_tree_get_viewable_nodes_Op, op_tree_get_viewable_nodes) \
  X(UI_get_item_from_position_Op, op_get_item_from_position) \
  X(UI_insert_key_Op, op_insert_key) \
  X(UI_take_focus_on_action_Op, op_take_focus_on_action)
// The obsolete ids and those other parts of the toolkit call.
#define UI_TREE_UNLISTED_OPERATIONS(X) \
  X(UI_set_row_cell_labels_Op, op_set_row_cell_labels) \
  X(UI_tree_will_string_fit_Op, op_tree_will_string_fit) \
  X(UI_show_item_Op, op_show_item) \
  X(UI_get_display_text_Op, op_get_display_text) \
  X(UI_set_last_entered_cell_Op, op_set_last_entered_cell) \
  X(UI_set_drag_cell_Op, op_set_drag_cell) \
  X(UI_set_drop_cell_Op, op_set_drag_cell) \
  X(UI_get_cursor_pos_Op, op_get_cursor_pos) \
  X(UI_get_key_pressed_Op, op_get_key_pressed) \
  X(UI_popup_allowed_Op, op_popup_allowed) \
  X(UI_popup_notify_Op, op_popup_notify) \
  X(UI_action_dismisses_Op, op_action_dismisses) \
  X(UI_drag_start_Op, op_drag_start) \
  X(UI_drag_hover_Op, op_drag_hover) \
  X(UI_drag_over_Op, op_drag_hover) \
  X(UI_drag_leave_Op, op_drag_leave) \
  X(UI_redraw_Op, op_redraw) \
  X(UI_replay_action_Op, op_replay_action) \
  X(UI_tree_delete_attr_col_Op, op_tree_delete_attr_col) \
  X(UI_tree_set_sash_pos_Op, op_tree_set_sash_pos) \
  X(UI_tree_get_sash_pos_Op, op_tree_get_sash_pos) \
  X(UI_tree_node_add_Op, tree_node_add_op) \
  X(UI_tree_node_add_before_Op, tree_node_add_op) \
  X(UI_tree_node_rename_Op, tree_node_rename_op) \
  X(UI_tree_node_delete_Op, tree_node_delete_op) \
  X(UI_tree_node_move_Op, tree_node_move_op) \
  X(UI_tree_node_modify_Op, tree_node_modify_op) \
  X(UI_tree_node_inquire_Op, tree_node_inquire_op) \
  X(UI_tree_node_expand_Op, tree_node_expand_op) \
  X(UI_tree_node_collapse_Op, tree_node_collapse_op) \
  X(UI_tree_create_attr_col_Op, op_tree_attr_col) \
  X(UI_tree_modify_attr_col_Op, op_tree_attr_col) \
  X(UI_tree_inquire_attr_col_Op, op_tree_attr_col) \
  X(UI_tree_set_node_display_attr_Op, op_tree_set_node_display_attr) \
  X(UI_tree_set_node_display_attr_link_Op, op_tree_set_node_display_attr) \
  X(UI_tree_set_node_display_attr_helptext_Op, op_tree_set_node_display_attr) \
  X(UI_tree_get_node_display_attr_Op, op_tree_get_node_display_attr) \
  X(UI_tree_get_node_display_attr_link_Op, op_tree_get_node_display_attr) \
  X(UI_tree_get_node_display_attr_helptext_Op, op_tree_get_node_display_attr) \
  X(UI_tree_set_node_display_comp_Op, op_tree_set_node_display_comp) \
  X(UI_get_column_index_Op, op_get_column_index) \
  X(UI_get_item_rect_Op, op_get_item_rect) \
  X(UI_tree_set_selected_Op, op_tree_set_selected)
// clang-format on

UI_OP_TABLE_DEFINE(kTreeOps, UI_TREE_OPERATIONS, UI_TREE_UNLISTED_OPERATIONS)

int tree_run_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  // These change rows that may lie under a drag's feedback.
  const TreeFeedbackHidden feedback(c, operation == UI_item_modify_Op || operation == UI_tree_node_modify_Op ||
                                           operation == UI_tree_set_selected_Op);
  for (const Obsolete& o : kObsolete)
    if (o.op == operation) app_error(o.text);
  return _ui_krn_op_table_run(kTreeOps_rows, tree_super_do_operation, c, operation, args);
}

int tree_register_operations(DBHandle class_key) {
  return _ui_krn_add_action_attrs(class_key, kTreeOps_listed, static_cast<int>(std::size(kTreeOps_listed)));
}

void _ui_tree_request_resize(DBHandle c) { request_resize(c); }

ui_text_info_t tree_label_text_info(DBHandle c) {
  ui_token_info tokens{};
  _ui_comp_get_token_info(c, &tokens);
  ui_text_info_t info{};
  info.token_start = static_cast<WCHAR>(tokens.start);
  info.token_end = static_cast<WCHAR>(tokens.end);
  info.symbol_count = tokens.count;
  info.symbol_names = tokens.names;
  info.symbol_images = tokens.images;
  info.color_switch = -1;
  info.style_part = -1;
  return info;
}
