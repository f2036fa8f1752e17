// The Tree's item, row and cell operations: each reads its attribute list,
// checks it and hands one node description to the node request step; and
// the older node operations, which still work but say what replaced them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "graph_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/strutil.h"
#include "rtlcore/wstr.h"
#include "tree_ops_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/genclass_upcalls.h"
#include "uistyles/images.h"
#include "uitree/tree_class.h"
#include "uitree/tree_columns.h"

namespace tree_items {

const WCHAR kNoText[] = {0};

bool named(const char* name) { return name != nullptr && *name != 0; }
const char* path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? p : "";
}
const char* attr_name(DBHandle c, int id) {
  const char* n = _ui_krn_attr_name(c, id);
  return n != nullptr ? n : "?";
}
int as_int(void* word) { return static_cast<int>(reinterpret_cast<intptr_t>(word)); }

// An image of the device's search path by name; DB_HANDLE_ERROR for an
// empty name; false when it cannot be loaded.
bool load_image(DBHandle c, const char* name, DBHandle* out) {
  *out = DB_HANDLE_ERROR;
  if (!named(name)) return true;
  uigc_image_load(c, name, 0);
  ui_image_ref_t ref = _ui_image_ref(name);
  if (_ui_image_resolve(&ref) != 0 || ref.key == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot load image %s whilst modifying component: %s", name, path(c));
    return false;
  }
  *out = ref.key;
  return true;
}

// A catalogue text; null (reported) when the id has none.
const WCHAR* catalogue(DBHandle c, int id) {
  const WCHAR* text = id != 0 ? _ui_msg_text(id, 0) : nullptr;
  if (text == nullptr)
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot find message id %08x whilst modifying component: %s", id, path(c));
  return text;
}

WCHAR* wide_copy(const WCHAR* text) { return btk_wcsdup(text != nullptr ? text : kNoText); }
char* copy(const char* text) { return btk_strdup(text != nullptr ? text : ""); }

// An item request being read from a list.
struct ItemRequest {
  uiGraphNodeDesc desc{};
  const char* parents[2] = {nullptr, nullptr};
  const char* name = nullptr;
  int placement = 1;  // after
  bool mixed_false = false;
};

constexpr int kHandled = 0;
constexpr int kFailed = -1;
constexpr int kUnknown = 1;

// One attribute shared by insert and modify into the request.
int item_attr(DBHandle c, uiGraphNode* node, int id, ui_arg_cursor* list, ItemRequest* r, bool insert) {
  uiGraphNodeDesc& d = r->desc;
  switch (id) {
    case UI_label_Attr:
    case UI_label_msg_id_Attr:
    case UI_help_text_Attr:
    case UI_help_text_msg_id_Attr: {
      const bool by_id = id == UI_label_msg_id_Attr || id == UI_help_text_msg_id_Attr;
      const WCHAR* text = by_id ? catalogue(c, list->next_int()) : static_cast<const WCHAR*>(list->next_ptr());
      if (by_id && text == nullptr) return kFailed;
      if (text == nullptr) text = kNoText;
      if (id == UI_label_Attr || id == UI_label_msg_id_Attr) {
        d.label = text;
        d.mask_a |= UI_GDESC_LABEL;
      } else {
        d.help = text;
        d.mask_a |= UI_GDESC_HELP;
      }
      return kHandled;
    }
    case UI_class_name_Attr: {
      const char* type = static_cast<const char*>(list->next_ptr());
      if (!insert && !named(type)) {
        _ui_msg_error(UI_MSG_APPLICATION, "Tree: Class name is NULL for %s", path(c));
        return kFailed;
      }
      d.type_name = named(type) ? type : nullptr;
      d.mask_a |= UI_GDESC_TYPE;
      return kHandled;
    }
    case UI_bitmap_Attr:
    case UI_unselected_image_Attr:
    case UI_selected_image_Attr:
    case UI_dont_care_image_Attr: {
      DBHandle image = DB_HANDLE_ERROR;
      if (!load_image(c, static_cast<const char*>(list->next_ptr()), &image)) return kFailed;
      if (id == UI_bitmap_Attr) {
        d.image = image;
        d.mask_a |= UI_GDESC_IMAGE;
      } else {
        const int i = id == UI_unselected_image_Attr ? 0 : id == UI_selected_image_Attr ? 1 : 2;
        d.check_images[i] = image;
        d.mask_a |= UI_GDESC_UNCHECKED_IMAGE << i;
      }
      return kHandled;
    }
    case UI_set_Attr:
      d.check_state = list->next_int() != 0 ? 1 : 0;
      d.mask_a |= UI_GDESC_CHECK_STATE;
      return kHandled;
    case UI_mixed_value_Attr:
      if (list->next_int() != 0) {
        d.check_state = 2;
        d.mask_a |= UI_GDESC_CHECK_STATE;
        r->mixed_false = false;
      } else if (insert) {
        if ((d.mask_a & UI_GDESC_CHECK_STATE) == 0 || d.check_state == 2) {
          d.check_state = 0;
          d.mask_a |= UI_GDESC_CHECK_STATE;
        }
      } else if ((d.mask_a & UI_GDESC_CHECK_STATE) != 0 ? d.check_state == 2
                                                         : node != nullptr && (node->flags & UI_GNODE_MIXED) != 0) {
        d.check_state = 0;
        d.mask_a |= UI_GDESC_CHECK_STATE;
      }
      return kHandled;
    case UI_comp_style_Attr: {
      const char* style = static_cast<const char*>(list->next_ptr());
      if (named(style)) {
        d.style_name = style;
        d.mask_b |= UI_GDESC_B_STYLE;
      }
      return kHandled;
    }
    case UI_highlight_style_Attr:
      d.highlight = list->next_int();
      d.mask_b |= UI_GDESC_B_HIGHLIGHT;
      return kHandled;
    case UI_popup_menu_Attr: {
      const char* menu = static_cast<const char*>(list->next_ptr());
      d.popup_menu = DB_HANDLE_ERROR;
      if (named(menu)) {
        d.popup_menu = _ui_krn_find_menu(c, menu);
        if (d.popup_menu == DB_HANDLE_ERROR) {
          const char* device = _ui_krn_component_name(_ui_krn_get_device(c));
          _ui_msg_error(UI_MSG_APPLICATION, "Tree: Dialog %s has no MenuPane named %s", device != nullptr ? device : "",
                        menu);
          return kFailed;
        }
      }
      d.mask_a |= UI_GDESC_POPUP;
      return kHandled;
    }
    case UI_user_data_Attr:
      d.user_value = as_int(list->next_ptr());
      d.mask_a |= UI_GDESC_USER;
      return kHandled;
    default:
      break;
  }
  // The plain integer attributes: field and mask.
  struct Plain {
    int id;
    int uiGraphNodeDesc::*field;
    unsigned mask;
  };
  static const Plain kPlain[] = {
      {UI_visible_Attr, &uiGraphNodeDesc::visible, UI_GDESC_VISIBLE},
      {UI_expanded_Attr, &uiGraphNodeDesc::expanded, UI_GDESC_EXPANDED},
      {UI_sensitive_Attr, &uiGraphNodeDesc::sensitive, UI_GDESC_SENSITIVE},
      {UI_check_visible_Attr, &uiGraphNodeDesc::check_shown, UI_GDESC_CHECK_SHOWN},
      {UI_check_sensitive_Attr, &uiGraphNodeDesc::check_sensitive, UI_GDESC_CHECK_SENSITIVE},
      {UI_tree_indicate_children_Attr, &uiGraphNodeDesc::expander, UI_GDESC_EXPANDER},
      {UI_selected_Attr, &uiGraphNodeDesc::selected, UI_GDESC_SELECTED},
      {UI_valid_drag_site_Attr, &uiGraphNodeDesc::draggable, UI_GDESC_DRAGGABLE},
      {UI_fixed_height_Attr, &uiGraphNodeDesc::fixed_height, UI_GDESC_FIXED_HEIGHT},
      {UI_font_style_Attr, &uiGraphNodeDesc::font_style, UI_GDESC_FONT_STYLE},
      {UI_foreground_color_Attr, &uiGraphNodeDesc::foreground, UI_GDESC_FOREGROUND},
      {UI_background_color_Attr, &uiGraphNodeDesc::background, UI_GDESC_BACKGROUND},
      {UI_tree_color_strip_Attr, &uiGraphNodeDesc::colour_strip, UI_GDESC_COLOUR_STRIP},
  };
  for (const Plain& p : kPlain) {
    if (p.id != id) continue;
    d.*p.field = list->next_int();
    d.mask_a |= p.mask;
    return kHandled;
  }
  return kUnknown;
}

// The rectangle of a node in the component, zeros when not managed.
void node_rectangle(DBHandle c, uiTreeData* data, uiGraphNode* node, bool row, int* out) {
  out[0] = out[1] = out[2] = out[3] = 0;
  if (_ui_krn_is_managed(c) != 1) return;
  uiGraphTop* g = data->graph;
  const int left = _ui_attr_retrieve_int(c, UI_left_decor_dim_Attr);
  const int top = _ui_attr_retrieve_int(c, UI_list_item_height_Attr);
  out[1] = top + node->y - g->scroll_y;
  out[3] = node->height;
  if (row) {
    out[0] = left - g->scroll_x;
    out[2] = _ui_attr_retrieve_int(c, UI_width_Attr) - left - _ui_attr_retrieve_int(c, UI_right_decor_dim_Attr);
  } else {
    out[0] = left + node->x - g->scroll_x;
    out[2] = node->width;
  }
}

int index_among_siblings(uiGraphNode* node) {
  int index = 0;
  for (uiGraphNode* n = _ui_graph_prev_sibling(node); n != nullptr; n = _ui_graph_prev_sibling(n)) ++index;
  return index;
}

// One item attribute's answer through its out pointer; -1 for an unknown
// attribute or a mixed Set.
int item_answer(DBHandle c, uiTreeData* data, uiGraphNode* node, int id, ui_arg_cursor* list) {
  auto flag = [node](int bit) { return (node->flags & bit) != 0 ? 1 : 0; };
  if (id == UI_child_names_Attr) {
    auto* count = static_cast<int*>(list->next_ptr());
    auto* names = static_cast<char***>(list->next_ptr());
    std::vector<uiGraphNode*> children;
    for (uiGraphNode* n = _ui_graph_first_child(node); n != nullptr; n = _ui_graph_next_sibling(n))
      children.push_back(n);
    if (count != nullptr) *count = static_cast<int>(children.size());
    if (names != nullptr) {
      auto** out = static_cast<char**>(getmem_null(sizeof(char*) * (children.size() + 1)));
      for (size_t i = 0; out != nullptr && i < children.size(); ++i) out[i] = copy(children[i]->name);
      if (out != nullptr) out[children.size()] = nullptr;
      *names = out;
    }
    return 0;
  }
  void* out = list->next_ptr();
  if (out == nullptr) return 0;
  auto put_int = [out](int v) { *static_cast<int*>(out) = v; };
  auto put_text = [out](const char* v) { *static_cast<char**>(out) = copy(v); };
  auto put_wide = [out](const WCHAR* v) { *static_cast<WCHAR**>(out) = wide_copy(v); };
  auto image_name = [](DBHandle key) {
    return key != DB_HANDLE_ERROR && key != 0 ? db_key_name(key) : nullptr;
  };
  switch (id) {
    case UI_name_Attr: put_text(node->name); return 0;
    case UI_label_Attr: put_wide(node->label); return 0;
    case UI_help_text_Attr: put_wide(_ui_graph_get_node_helptext(node)); return 0;
    case UI_class_name_Attr: put_text(node->type != nullptr ? node->type->name : nullptr); return 0;
    case UI_parent_name_Attr: {
      uiGraphNode* parent = graph_first_parent(node);
      put_text(parent != nullptr ? parent->name : nullptr);
      return 0;
    }
    case UI_bitmap_Attr: put_text(image_name(node->image)); return 0;
    case UI_unselected_image_Attr: put_text(image_name(node->check_images[0])); return 0;
    case UI_selected_image_Attr: put_text(image_name(node->check_images[1])); return 0;
    case UI_dont_care_image_Attr: put_text(image_name(node->check_images[2])); return 0;
    case UI_visible_Attr: put_int(flag(UI_GNODE_VISIBLE)); return 0;
    case UI_expanded_Attr: put_int(flag(UI_GNODE_EXPANDED)); return 0;
    case UI_sensitive_Attr: put_int(flag(UI_GNODE_SENSITIVE)); return 0;
    case UI_set_Attr:
      if ((node->flags & UI_GNODE_MIXED) != 0) return -1;
      put_int(flag(UI_GNODE_CHECKED));
      return 0;
    case UI_mixed_value_Attr: put_int(flag(UI_GNODE_MIXED)); return 0;
    case UI_check_visible_Attr: put_int(flag(UI_GNODE_CHECK_SHOWN)); return 0;
    case UI_check_sensitive_Attr: put_int(flag(UI_GNODE_CHECK_SENSITIVE)); return 0;
    case UI_tree_indicate_children_Attr: put_int(flag(UI_GNODE_EXPANDER)); return 0;
    case UI_selected_Attr: put_int(flag(UI_GNODE_SELECTED)); return 0;
    case UI_valid_drag_site_Attr: put_int(flag(UI_GNODE_DRAGGABLE)); return 0;
    case UI_fixed_height_Attr: put_int(1 - flag(UI_GNODE_HEIGHT_FREE)); return 0;
    case UI_highlight_style_Attr: put_int(1 - flag(UI_GNODE_HIGHLIGHT_OFF)); return 0;
    case UI_comp_style_Attr: put_text(node->style_name); return 0;
    case UI_font_style_Attr: put_int(node->font_style); return 0;
    case UI_foreground_color_Attr: put_int(node->foreground); return 0;
    case UI_background_color_Attr: put_int(node->background); return 0;
    case UI_tree_color_strip_Attr: put_int(node->colour_strip); return 0;
    case UI_user_data_Attr: put_int(node->user_value); return 0;
    case UI_popup_menu_Attr: {
      const char* menu = node->popup_menu != 0 && node->popup_menu != DB_HANDLE_ERROR
                             ? _ui_krn_component_name(node->popup_menu)
                             : nullptr;
      if (menu == nullptr) node->popup_menu = DB_HANDLE_ERROR;
      put_text(menu);
      return 0;
    }
    case UI_component_Attr: put_text(tree_cell_component_name(c, node->name, nullptr)); return 0;
    case UI_rectangle_Attr: node_rectangle(c, data, node, false, static_cast<int*>(out)); return 0;
    case UI_index_Attr: put_int(graph_first_parent(node) != nullptr ? index_among_siblings(node) : 0); return 0;
    default:
      _ui_msg_error(UI_MSG_APPLICATION, "Tree ItemInquire: Cannot inquire %s", attr_name(c, id));
      return -1;
  }
}

// The cell attribute of a cell request, or -1.
int cell_attribute(int id) {
  switch (id) {
    case UI_label_Attr:
    case UI_label_msg_id_Attr: return UI_TCELL_LABEL;
    case UI_help_text_Attr:
    case UI_help_text_msg_id_Attr: return UI_TCELL_HELP;
    case UI_sensitive_Attr: return UI_TCELL_SENSITIVE;
    case UI_foreground_color_Attr: return UI_TCELL_FOREGROUND;
    case UI_background_color_Attr: return UI_TCELL_BACKGROUND;
    case UI_link_Attr: return UI_TCELL_LINK;
    default: return -1;
  }
}

// The column list's position of a named column (the default one 0), -1.
int column_position(uiTreeData* data, const char* name) {
  TreeColumn* column = name != nullptr ? _ui_tree_col_find(data, name) : nullptr;
  return column != nullptr ? _ui_tree_col_index(data, column) : -1;
}

int send(DBHandle c, uiGraphNodeDesc* d, int kind) { return tree_node_request(c, d, kind); }

// A cell request of one attribute.
int cell_request(DBHandle c, uiTreeData* data, const char* item, const char* column, int attribute,
                 const void* value, bool inquire) {
  uiGraphNodeDesc d{};
  d.name = item;
  d.column = column_position(data, column);
  d.cell_attribute = attribute;
  d.cell_value = reinterpret_cast<intptr_t>(value);
  d.mask_a = UI_GDESC_CELL;
  if (d.column < 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree: %s does not contain a column named %s", path(c), column);
    return -1;
  }
  return inquire ? tree_inquire_node(c, &d) : send(c, &d, UI_TREE_REQ_MODIFY);
}

// Reads the pairs of a list with the kernel's id check, calling each.
template <class F>
int each_pair(const char* caller, DBHandle c, ui_arg_cursor* list, F&& f) {
  int status = 0;
  for (;;) {
    const int id = _ui_krn_next_arg(caller, c, list, &status);
    if (status != 0) return -1;
    if (id == 0) return 0;
    if (f(id) != 0) return -1;
  }
}

}  // namespace tree_items

using namespace tree_items;

int tree_insert_item(DBHandle c, uiTreeData* data, uiGraphNode* relative, int index, const char* name,
                     ui_arg_cursor* list) {
  uiGraphTop* graph = data->graph;
  ItemRequest r;
  r.name = name;
  r.desc.label = kNoText;
  r.desc.mask_a = UI_GDESC_LABEL | UI_GDESC_PARENTS | UI_GDESC_TYPE;
  const char* component = nullptr;
  const int read = each_pair("tree_insert_item", c, list, [&](int id) {
    switch (id) {
      case UI_name_Attr: r.name = static_cast<const char*>(list->next_ptr()); return 0;
      case UI_parent_name_Attr: r.parents[0] = static_cast<const char*>(list->next_ptr()); return 0;
      case UI_relative_placement_Attr: r.placement = list->next_int() != 0 ? 1 : 0; return 0;
      case UI_component_Attr: component = static_cast<const char*>(list->next_ptr()); return 0;
      default: break;
    }
    const int done = item_attr(c, nullptr, id, list, &r, true);
    if (done == kUnknown) {
      list->next_ptr();
      _ui_msg_error(UI_MSG_APPLICATION, "Tree InsertItem: Cannot modify %s", attr_name(c, id));
      return -1;
    }
    return done;
  });
  if (read != 0) return -1;
  if (!named(r.name)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree: Item name is NULL for %s", path(c));
    return -1;
  }
  if (_ui_graph_find_node(graph, r.name) != nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree: %s already contains an item named %s", path(c), r.name);
    return -1;
  }
  uiGraphNode* parent = nullptr;
  if (named(r.parents[0])) {
    parent = _ui_graph_find_node(graph, r.parents[0]);
    if (parent == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tree: %s does not contain an item named %s", path(c), r.parents[0]);
      return -1;
    }
  } else if (data->root != nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree: Parent name is NULL for %s", path(c));
    return -1;
  }
  if (named(component) && db_subkey_by_name(c, component) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot find child <%s> whilst modifying component: %s", component, path(c));
    return -1;
  }
  if (relative != nullptr && (parent == nullptr || graph_first_parent(relative) != parent)) {
    _ui_msg_error(UI_MSG_APPLICATION, "Tree: Parent %s has no child named %s for %s",
                  parent != nullptr ? parent->name : "", relative->name, path(c));
    return -1;
  }
  uiGraphNode* before = nullptr;
  if (parent != nullptr) {
    if (r.placement == 1) {
      if (relative != nullptr) {
        before = _ui_graph_next_sibling(relative);
      } else if (index < 0) {
        before = _ui_graph_first_child(parent);
      } else {
        uiGraphNode* n = _ui_graph_first_child(parent);
        for (int i = 0; n != nullptr && i < index; ++i) n = _ui_graph_next_sibling(n);
        before = n != nullptr ? _ui_graph_next_sibling(n) : nullptr;
      }
    } else if (relative != nullptr) {
      before = relative;
    } else if (index >= 0) {
      uiGraphNode* n = _ui_graph_first_child(parent);
      for (int i = 0; n != nullptr && i < index; ++i) n = _ui_graph_next_sibling(n);
      before = n;
    }
  }
  r.desc.name = r.name;
  r.desc.parents = r.parents;
  r.desc.before = before != nullptr ? before->name : nullptr;
  const int added = send(c, &r.desc, UI_TREE_REQ_ADD_BEFORE);
  if (added != 0 || component == nullptr) return added;
  return tree_attach_component(c, data, r.name, nullptr, component);
}

int tree_item_modify(DBHandle c, uiTreeData* data, uiGraphNode* node, ui_arg_cursor* list) {
  uiGraphTop* graph = data->graph;
  ItemRequest r;
  const int read = each_pair("tree_item_modify", c, list, [&](int id) {
    if (id == UI_name_Attr) {
      const char* name = static_cast<const char*>(list->next_ptr());
      if (!named(name)) {
        _ui_msg_error(UI_MSG_APPLICATION, "Tree: Item name is NULL for %s", path(c));
        return -1;
      }
      if (_ui_graph_find_node(graph, name) != nullptr) {
        _ui_msg_error(UI_MSG_APPLICATION, "Tree: %s already contains an item named %s", path(c), name);
        return -1;
      }
      uiGraphNodeDesc d{};
      const char* renamed[2] = {name, nullptr};
      d.name = node->name;
      d.parents = renamed;
      return send(c, &d, UI_TREE_REQ_RENAME);
    }
    if (id == UI_component_Attr)
      return tree_attach_component(c, data, node->name, nullptr, static_cast<const char*>(list->next_ptr()));
    const int done = item_attr(c, node, id, list, &r, false);
    if (done == kUnknown) {
      list->next_ptr();
      _ui_msg_error(UI_MSG_APPLICATION, "Tree ItemModify: Cannot modify %s", attr_name(c, id));
      return -1;
    }
    return done;
  });
  if (read != 0) return -1;
  if (r.desc.mask_a == 0 && r.desc.mask_b == 0) return 0;
  r.desc.name = node->name;
  return send(c, &r.desc, UI_TREE_REQ_MODIFY);
}

int tree_item_inquire(DBHandle c, uiTreeData* data, uiGraphNode* node, ui_arg_cursor* list, bool retrieve) {
  ui_arg_cursor rest(*list);
  const int result = each_pair("tree_item_inquire", c, list, [&](int id) {
    return item_answer(c, data, node, id, list);
  });
  if (result == 0 && retrieve) _ui_krn_scan_arg(&rest);
  return result;
}

int tree_delete_items(DBHandle c, uiTreeData*, int count, const char* const* names) {
  for (int i = count - 1; i >= 0; --i) {
    if (names[i] == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tree DeleteItems: Item name if NULL");
      return -1;
    }
    uiGraphNodeDesc d{};
    d.name = names[i];
    if (const int result = send(c, &d, UI_TREE_REQ_DELETE); result != 0) return result;
  }
  return 0;
}

int tree_row_modify(DBHandle c, uiTreeData*, uiGraphNode* node, ui_arg_cursor* list) {
  uiGraphNodeDesc d{};
  const int read = each_pair("tree_row_modify", c, list, [&](int id) {
    if (id == UI_background_color_Attr) {
      d.row_colour = list->next_int();
      d.mask_a |= UI_GDESC_ROW_COLOUR;
    } else if (id == UI_tree_color_strip_Attr) {
      d.colour_strip = list->next_int();
      d.mask_a |= UI_GDESC_COLOUR_STRIP;
    } else {
      list->next_ptr();
      _ui_msg_error(UI_MSG_APPLICATION, "Tree RowModify: Cannot modify %s", attr_name(c, id));
      return -1;
    }
    return 0;
  });
  if (read != 0) return -1;
  if (d.mask_a == 0) return 0;
  d.name = node->name;
  return send(c, &d, UI_TREE_REQ_MODIFY);
}

int tree_row_inquire(DBHandle c, uiTreeData* data, uiGraphNode* node, ui_arg_cursor* list, bool retrieve) {
  ui_arg_cursor rest(*list);
  const int result = each_pair("tree_row_inquire", c, list, [&](int id) {
    void* out = list->next_ptr();
    if (id != UI_rectangle_Attr && id != UI_background_color_Attr && id != UI_tree_color_strip_Attr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tree RowInquire: Cannot inquire %s", attr_name(c, id));
      return -1;
    }
    if (out == nullptr) return 0;
    if (id == UI_rectangle_Attr) node_rectangle(c, data, node, true, static_cast<int*>(out));
    else *static_cast<int*>(out) = id == UI_background_color_Attr ? node->row_colour : node->colour_strip;
    return 0;
  });
  if (result == 0 && retrieve) _ui_krn_scan_arg(&rest);
  return result;
}

int tree_cell_modify(DBHandle c, uiTreeData* data, const char* item, const char* column, ui_arg_cursor* list) {
  return each_pair("tree_cell_modify", c, list, [&](int id) {
    if (id == UI_component_Attr) {
      const char* name = static_cast<const char*>(list->next_ptr());
      intptr_t probe = 0;
      if (cell_request(c, data, item, column, UI_TCELL_SENSITIVE, &probe, true) != 0) return -1;
      return tree_attach_component(c, data, item, column, name != nullptr ? name : "");
    }
    const int attribute = cell_attribute(id);
    if (attribute < 0) {
      list->next_ptr();
      _ui_msg_error(UI_MSG_APPLICATION, "Tree CellModify: Cannot modify %s", attr_name(c, id));
      return -1;
    }
    const void* value = nullptr;
    if (id == UI_label_msg_id_Attr || id == UI_help_text_msg_id_Attr) {
      value = catalogue(c, list->next_int());
      if (value == nullptr) return -1;
    } else {
      value = list->next_ptr();
      if (value == nullptr && (attribute == UI_TCELL_LABEL || attribute == UI_TCELL_HELP)) value = kNoText;
      if (value == nullptr && attribute == UI_TCELL_LINK) value = "";
    }
    return cell_request(c, data, item, column, attribute, value, false);
  });
}

int tree_cell_inquire(DBHandle c, uiTreeData* data, const char* item, const char* column, ui_arg_cursor* list,
                      bool retrieve) {
  ui_arg_cursor rest(*list);
  const int result = each_pair("tree_cell_inquire", c, list, [&](int id) {
    void* out = list->next_ptr();
    if (id == UI_rectangle_Attr) {
      if (out == nullptr) return 0;
      auto* rect = static_cast<int*>(out);
      rect[0] = rect[1] = rect[2] = rect[3] = 0;
      uiGraphNode* node = item != nullptr ? _ui_graph_find_node(data->graph, item) : nullptr;
      TreeColumn* col = column != nullptr ? _ui_tree_col_find(data, column) : nullptr;
      if (node == nullptr || col == nullptr) return -1;
      if (_ui_krn_is_managed(c) != 1) return 0;
      int row[4];
      node_rectangle(c, data, node, false, row);
      rect[0] = _ui_tree_col_x(data, col);
      rect[1] = row[1];
      rect[2] = _ui_tree_col_width(col);
      rect[3] = row[3];
      return 0;
    }
    if (id == UI_component_Attr) {
      intptr_t probe = 0;
      if (cell_request(c, data, item, column, UI_TCELL_SENSITIVE, &probe, true) != 0) return -1;
      if (out != nullptr) *static_cast<char**>(out) = copy(tree_cell_component_name(c, item, column));
      return 0;
    }
    const int attribute = cell_attribute(id);
    if (attribute < 0 || id == UI_label_msg_id_Attr || id == UI_help_text_msg_id_Attr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tree CellInquire: Cannot inquire %s", attr_name(c, id));
      return -1;
    }
    intptr_t answer = 0;
    if (cell_request(c, data, item, column, attribute, &answer, true) != 0) return -1;
    if (out == nullptr) return 0;
    if (attribute == UI_TCELL_LABEL || attribute == UI_TCELL_HELP)
      *static_cast<WCHAR**>(out) = wide_copy(reinterpret_cast<const WCHAR*>(answer));
    else if (attribute == UI_TCELL_LINK)
      *static_cast<char**>(out) = copy(reinterpret_cast<const char*>(answer));
    else
      *static_cast<int*>(out) = static_cast<int>(answer);
    return 0;
  });
  if (result == 0 && retrieve) _ui_krn_scan_arg(&rest);
  return result;
}

int tree_set_row_cell_labels(DBHandle c, uiTreeData* data, const char* item, const WCHAR* text) {
  if (text == nullptr) text = kNoText;
  int result = 0;
  const WCHAR* field = text;
  for (TreeColumn* col = data->columns.next; col != nullptr && col != &data->columns; col = col->next) {
    const WCHAR* end = field;
    while (*end != 0 && *end != u'\t') ++end;
    std::vector<WCHAR> label(field, end);
    label.push_back(0);
    result = cell_request(c, data, item, col->name, UI_TCELL_LABEL, label.data(), false);
    if (*end == 0) break;
    field = end + 1;
  }
  return result;
}

int tree_viewable_nodes(uiTreeData* data, const char* first, const char* last, int* count, char*** names) {
  uiGraphTop* graph = data->graph;
  uiGraphNode* a = _ui_graph_find_node(graph, first);
  uiGraphNode* b = _ui_graph_find_node(graph, last);
  *count = 0;
  if (names != nullptr) *names = nullptr;
  if (a == nullptr || b == nullptr || !graph_shown(a) || !graph_shown(b)) return -1;
  // From the upper of the two in display order.
  std::vector<uiGraphNode*> walk;
  for (int pass = 0; pass < 2; ++pass) {
    walk.clear();
    for (uiGraphNode* n = a; n != nullptr; n = _ui_graph_next_visible_node(n)) {
      walk.push_back(n);
      if (n == b) break;
    }
    if (walk.back() == b) break;
    std::swap(a, b);
  }
  if (walk.empty() || walk.back() != b) return 0;
  *count = static_cast<int>(walk.size());
  if (names != nullptr) {
    auto** out = static_cast<char**>(getmem_null(sizeof(char*) * (walk.size() + 1)));
    for (size_t i = 0; out != nullptr && i < walk.size(); ++i) out[i] = copy(walk[i]->name);
    if (out != nullptr) out[walk.size()] = nullptr;
    *names = out;
  }
  return 0;
}

int tree_get_display_attr(DBHandle c, const char* item, const char* column, int attribute, void* buffer, int size,
                          int* length) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (length != nullptr) *length = 0;
  if (data == nullptr) return -1;
  intptr_t answer = 0;
  if (cell_request(c, data, item, column, attribute, &answer, true) != 0) return -1;
  if (attribute == UI_TCELL_LINK) {
    const char* text = reinterpret_cast<const char*>(answer);
    const int n = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
    const int copied = size > 0 ? std::min(n, size - 1) : n;
    if (size > 0 && buffer != nullptr) {
      if (copied > 0) std::memcpy(buffer, text, static_cast<size_t>(copied));
      static_cast<char*>(buffer)[copied] = 0;
    }
    if (length != nullptr) *length = copied;
    return 0;
  }
  const WCHAR* text = reinterpret_cast<const WCHAR*>(answer);
  int n = 0;
  while (text != nullptr && text[n] != 0) ++n;
  const int copied = size > 0 ? std::min(n, size - 1) : n;
  if (size > 0 && buffer != nullptr) {
    auto* out = static_cast<WCHAR*>(buffer);
    for (int i = 0; i < copied; ++i) out[i] = text[i];
    out[copied] = 0;
  }
  if (length != nullptr) *length = copied;
  return 0;
}

namespace tree_items {

// The obsolete node attribute codes: each code is its mask bit.
constexpr int kObsoleteLabel = 1, kObsoleteHelp = 2, kObsoleteParent = 4, kObsoleteType = 8,
              kObsoleteChildCount = 16, kObsoleteChildren = 32, kObsoleteHasChildren = 64, kObsoleteVisible = 128,
              kObsoleteExpanded = 256, kObsoleteSelected = 512, kObsoleteUser = 1024, kObsoleteSpare = 0x4000,
              kObsoleteSensitive = 0x8000, kObsoleteResolver = 0x10000;

const char* obsolete_name(int code) {
  switch (code) {
    case kObsoleteLabel: return "UI_TREE_NODE_LABEL";
    case kObsoleteHelp: return "UI_TREE_NODE_HELPTEXT";
    case kObsoleteParent: return "UI_TREE_NODE_PARENT";
    case kObsoleteType: return "UI_TREE_NODE_TYPE";
    case kObsoleteChildCount: return "UI_TREE_NODE_NUM_CHILDREN";
    case kObsoleteChildren: return "UI_TREE_NODE_CHILDREN";
    case kObsoleteHasChildren: return "UI_TREE_NODE_HAS_CHILDREN";
    case kObsoleteVisible: return "UI_TREE_NODE_VISIBLE";
    case kObsoleteExpanded: return "UI_TREE_NODE_EXPANDED";
    case kObsoleteSelected: return "UI_TREE_NODE_SELECTED";
    case kObsoleteUser: return "UI_TREE_NODE_USER_DATA";
    case kObsoleteSensitive: return "UI_TREE_NODE_SENSITIVE";
    default: return nullptr;
  }
}

// Reads a zero-ended obsolete (code, value) list into a description; the
// value words are kept for an inquiry's answers.
void read_obsolete(ui_arg_cursor* list, uiGraphNodeDesc* d, const char* warning,
                   std::vector<std::pair<int, void*>>* pairs) {
  for (int guard = 0; guard < 64; ++guard) {
    const int code = list->next_int();
    if (code == 0) return;
    void* value = list->next_ptr();
    if (pairs != nullptr) pairs->emplace_back(code, value);
    if (obsolete_name(code) == nullptr && code != kObsoleteSpare && code != kObsoleteResolver) continue;
    d->mask_a |= static_cast<unsigned>(code);
    if (warning != nullptr && obsolete_name(code) != nullptr &&
        (pairs == nullptr || (code != kObsoleteHasChildren && code != kObsoleteSpare)))
      _ui_msg_error(UI_MSG_APPLICATION, warning, obsolete_name(code));
    if (pairs != nullptr) continue;
    switch (code) {
      case kObsoleteLabel: d->label = static_cast<const WCHAR*>(value); break;
      case kObsoleteHelp: d->help = static_cast<const WCHAR*>(value); break;
      case kObsoleteType: d->type_name = static_cast<const char*>(value); break;
      case kObsoleteHasChildren: d->expander = as_int(value); break;
      case kObsoleteVisible: d->visible = as_int(value); break;
      case kObsoleteExpanded: d->expanded = as_int(value); break;
      case kObsoleteSelected: d->selected = as_int(value); break;
      case kObsoleteUser: d->user_value = as_int(value); break;
      case kObsoleteSpare: d->spare = as_int(value); break;
      case kObsoleteSensitive: d->sensitive = as_int(value); break;
      case kObsoleteResolver: d->resolver = reinterpret_cast<uiGraphTypeResolver>(value); break;
      default: d->mask_a &= ~static_cast<unsigned>(code); break;  // parents and children are not set here
    }
  }
}

}  // namespace tree_items

// The obsolete node operations, each a request to the graph.
int tree_node_add_op(DBHandle c, int operation, ui_arg_cursor* args) {
  uiGraphNodeDesc d{};
  const char* parents[2] = {nullptr, nullptr};
  d.name = static_cast<const char*>(args->next_ptr());
  d.label = static_cast<const WCHAR*>(args->next_ptr());
  parents[0] = static_cast<const char*>(args->next_ptr());
  if (operation == UI_tree_node_add_before_Op) d.before = static_cast<const char*>(args->next_ptr());
  d.type_name = static_cast<const char*>(args->next_ptr());
  if (!named(d.type_name)) d.type_name = nullptr;
  d.parents = parents;
  read_obsolete(args, &d, nullptr, nullptr);
  d.mask_a |= UI_GDESC_LABEL | UI_GDESC_PARENTS | UI_GDESC_TYPE;
  return send(c, &d, operation == UI_tree_node_add_Op ? UI_TREE_REQ_ADD : UI_TREE_REQ_ADD_BEFORE);
}

int tree_node_delete_op(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  uiGraphNodeDesc d{};
  d.name = static_cast<const char*>(args->next_ptr());
  return send(c, &d, UI_TREE_REQ_DELETE);
}

int tree_node_move_op(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  uiGraphNodeDesc d{};
  const char* parents[2] = {nullptr, nullptr};
  d.name = static_cast<const char*>(args->next_ptr());
  parents[0] = static_cast<const char*>(args->next_ptr());
  d.before = static_cast<const char*>(args->next_ptr());
  d.parents = parents;
  return send(c, &d, UI_TREE_REQ_MOVE);
}

int tree_node_rename_op(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  uiGraphNodeDesc d{};
  const char* parents[2] = {nullptr, nullptr};
  d.name = static_cast<const char*>(args->next_ptr());
  parents[0] = static_cast<const char*>(args->next_ptr());
  d.parents = parents;
  return send(c, &d, UI_TREE_REQ_RENAME);
}

int tree_node_modify_op(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  uiGraphNodeDesc d{};
  d.name = static_cast<const char*>(args->next_ptr());
  read_obsolete(args, &d, "UI_tree_node_modify_Op of %s is obsolete - use UI_item_modify_Op", nullptr);
  return send(c, &d, UI_TREE_REQ_MODIFY);
}

int tree_node_inquire_op(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  uiGraphNodeDesc d{};
  d.name = static_cast<const char*>(args->next_ptr());
  std::vector<std::pair<int, void*>> pairs;
  read_obsolete(args, &d, "UI_tree_node_inquire_Op of %s is obsolete - use UI_item_inquire_Op", &pairs);
  if (tree_inquire_node(c, &d) != 0) return -1;
  for (const auto& [code, out] : pairs) {
    if (out == nullptr) continue;
    switch (code) {
      // The graph's answers, valid until its next inquiry, as the older
      // interface handed them out.
      case kObsoleteLabel: *static_cast<const WCHAR**>(out) = d.label; break;
      case kObsoleteHelp: *static_cast<const WCHAR**>(out) = d.help; break;
      case kObsoleteType: *static_cast<const char**>(out) = d.type_name; break;
      case kObsoleteParent: *static_cast<const char**>(out) = d.parents != nullptr ? d.parents[0] : nullptr; break;
      case kObsoleteChildCount: *static_cast<int*>(out) = d.child_count; break;
      case kObsoleteChildren: *static_cast<const char***>(out) = d.children; break;
      case kObsoleteHasChildren: *static_cast<int*>(out) = d.expander; break;
      case kObsoleteVisible: *static_cast<int*>(out) = d.visible; break;
      case kObsoleteExpanded: *static_cast<int*>(out) = d.expanded; break;
      case kObsoleteSelected: *static_cast<int*>(out) = d.selected; break;
      case kObsoleteUser: *static_cast<int*>(out) = d.user_value; break;
      case kObsoleteSpare: *static_cast<int*>(out) = d.spare; break;
      case kObsoleteSensitive: *static_cast<int*>(out) = d.sensitive; break;
      default: break;
    }
  }
  return 0;
}

int tree_node_expand_op(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  uiGraphNodeDesc d{};
  d.name = static_cast<const char*>(args->next_ptr());
  const int all = args->next_int();
  if (all == 0) _ui_msg_error(UI_MSG_APPLICATION, "UI_tree_node_expand_Op is obsolete - use UI_item_modify_Op");
  d.expanded = all != 0 ? -1 : 1;
  d.mask_a = UI_GDESC_EXPANDED;
  return send(c, &d, UI_TREE_REQ_MODIFY);
}

int tree_node_collapse_op(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  uiGraphNodeDesc d{};
  d.name = static_cast<const char*>(args->next_ptr());
  _ui_msg_error(UI_MSG_APPLICATION, "UI_tree_node_collapse_Op is obsolete - use UI_item_modify_Op");
  d.expanded = 0;
  d.mask_a = UI_GDESC_EXPANDED;
  return send(c, &d, UI_TREE_REQ_MODIFY);
}
