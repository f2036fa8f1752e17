// A Tree's node types: the graph's types, mirrored in six parallel
// attribute arrays of the component in the order of their creation.
#include <cstring>

#include "rtlcore/memmgr.h"
#include "rtlcore/strutil.h"
#include "rtlcore/wstr.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uitree/graph.h"
#include "uitree/tree_data.h"
#include "uitree/tree_window.h"

namespace {

constexpr int kArrays[] = {
    UI_tree_node_type_names_Attr,           UI_tree_node_type_help_texts_Attr,
    UI_tree_node_type_prefixs_Attr,         UI_tree_node_type_appends_Attr,
    UI_tree_node_type_expanded_images_Attr, UI_tree_node_type_collapsed_images_Attr};

const WCHAR kEmptyWide[] = {0};

DBHandle component_of(const uiTreeData* data) {
  return data->graph != nullptr ? data->graph->component : DB_HANDLE_ERROR;
}

// The type's position in TreeNodeTypeNames (exact bytes), or -1.
int type_index(DBHandle component, const char* name) {
  const int count = _ui_attr_count(component, UI_tree_node_type_names_Attr);
  auto** names =
      static_cast<char**>(_ui_attr_retrieve_ptr(component, UI_tree_node_type_names_Attr));
  for (int i = 0; names != nullptr && i < count; ++i) {
    if (names[i] != nullptr && std::strcmp(names[i], name) == 0) return i;
  }
  return -1;
}

void replace_element(DBHandle component, int attribute, int index, const void* value) {
  _ui_attr_remove_array(component, attribute, 1, index);
  _ui_attr_insert_array(component, attribute, &value, 1, index);
}

const char* component_name(DBHandle component) {
  const char* name = _ui_krn_component_name(component);
  return name != nullptr ? name : "";
}

WCHAR* wcopy(const WCHAR* text) { return text != nullptr ? btk_wcsdup(text) : nullptr; }

}  // namespace

int tree_nodetype_add(uiTreeData* data, const ui_tree_ntype_t* request) {
  if (request == nullptr || request->name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Bad ui_tree_ntype_t");
    return -1;
  }
  if (_ui_graph_find_node_type(data->graph, request->name) != nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "NodeType \"%s\" already exists", request->name);
    return -1;
  }
  if (_ui_graph_add_node_type(data->graph, request) == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "Failed to allocate data structure for NodeType \"%s\"", request->name);
    return -1;
  }
  const DBHandle c = component_of(data);
  const void* values[] = {request->name,
                          request->help != nullptr ? request->help : kEmptyWide,
                          request->prefix != nullptr ? request->prefix : kEmptyWide,
                          request->append != nullptr ? request->append : kEmptyWide,
                          request->expanded_image != nullptr ? request->expanded_image : "",
                          request->collapsed_image != nullptr ? request->collapsed_image : ""};
  for (int i = 0; i < 6; ++i) _ui_attr_insert_array(c, kArrays[i], &values[i], 1, -1);
  return 0;
}

int tree_nodetype_modify(uiTreeData* data, const ui_tree_ntype_t* request) {
  if (request == nullptr || request->name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Bad ui_tree_ntype_t");
    return -1;
  }
  uiGraphNodeType* type = _ui_graph_find_node_type(data->graph, request->name);
  if (type == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "NodeType \"%s\" not found", request->name);
    return -1;
  }
  const DBHandle c = component_of(data);
  const int index = type_index(c, request->name);
  if (index < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Did not find NodeType \"%s\" on component <%s>",
                  "_ui_tree_modify_nodetype_op", request->name, component_name(c));
    return -1;
  }
  int result = 0;
  struct Wide {
    unsigned flag;
    const WCHAR* value;
    WCHAR** slot;
    int attribute;
    const char* message;
  };
  const Wide wides[] = {{UI_NTYPE_HELP, request->help, &type->help,
                         UI_tree_node_type_help_texts_Attr, "%s: Helptext is NULL"},
                        {UI_NTYPE_PREFIX, request->prefix, &type->prefix,
                         UI_tree_node_type_prefixs_Attr, "%s: Prefix string is NULL"},
                        {UI_NTYPE_APPEND, request->append, &type->append,
                         UI_tree_node_type_appends_Attr, "%s: Append string is NULL"}};
  for (const Wide& w : wides) {
    if ((request->flags & w.flag) == 0) continue;
    if (w.value == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, w.message, "_ui_tree_modify_nodetype_op");
      result = -1;
      continue;
    }
    freemem(*w.slot);
    *w.slot = wcopy(w.value);
    replace_element(c, w.attribute, index, w.value);
  }
  struct Narrow {
    unsigned flag;
    const char* value;
    char** slot;
    int attribute;
    const char* message;
  };
  const Narrow narrows[] = {
      {UI_NTYPE_EXPANDED_IMAGE, request->expanded_image, &type->expanded_image,
       UI_tree_node_type_expanded_images_Attr, "%s: Expanded image is NULL"},
      {UI_NTYPE_COLLAPSED_IMAGE, request->collapsed_image, &type->collapsed_image,
       UI_tree_node_type_collapsed_images_Attr, "%s: collapsed image is NULL"}};
  for (const Narrow& n : narrows) {
    if ((request->flags & n.flag) == 0) continue;
    if (n.value == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, n.message, "_ui_tree_modify_nodetype_op");
      result = -1;
      continue;
    }
    freemem(*n.slot);
    *n.slot = btk_strdup(n.value);
    replace_element(c, n.attribute, index, n.value);
  }
  // The type's nodes show their new texts and images.
  tree_node_type_changed(type);
  return result;
}

int tree_nodetype_delete(uiTreeData* data, const ui_tree_ntype_t* request) {
  if (request == nullptr || request->name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Bad ui_tree_ntype_t");
    return -1;
  }
  uiGraphNodeType* type = _ui_graph_find_node_type(data->graph, request->name);
  if (type == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "NodeType \"%s\" not found", request->name);
    return -1;
  }
  const bool had_nodes = type->count > 0;
  if (_ui_graph_delete_node_type(type, 0) == 0) {
    if (had_nodes) {
      _ui_msg_error(UI_MSG_APPLICATION, "NodeType \"%s\" has nodes associated - Cannot delete", request->name);
    }
    return -1;
  }
  const DBHandle c = component_of(data);
  const int index = type_index(c, request->name);
  if (index < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Did not find NodeType \"%s\" in UI database!",
                  "_ui_tree_delete_nodetype_op", request->name);
    return -1;
  }
  for (int id : kArrays) _ui_attr_remove_array(c, id, 1, index);
  return 0;
}

int tree_nodetype_inquire(uiTreeData* data, ui_tree_ntype_t* request) {
  if (request == nullptr || request->name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Bad ui_tree_ntype_t");
    return -1;
  }
  uiGraphNodeType* type = _ui_graph_find_node_type(data->graph, request->name);
  if (type == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "NodeType \"%s\" not found", request->name);
    return -1;
  }
  if ((request->flags & UI_NTYPE_HELP) != 0) request->help = wcopy(type->help);
  if ((request->flags & UI_NTYPE_PREFIX) != 0) request->prefix = wcopy(type->prefix);
  if ((request->flags & UI_NTYPE_APPEND) != 0) request->append = wcopy(type->append);
  if ((request->flags & UI_NTYPE_EXPANDED_IMAGE) != 0) request->expanded_image = btk_strdup(type->expanded_image);
  if ((request->flags & UI_NTYPE_COLLAPSED_IMAGE) != 0) {
    request->collapsed_image = btk_strdup(type->collapsed_image);
  }
  return 0;
}
