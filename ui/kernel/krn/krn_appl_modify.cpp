// The application's modification list, with grid placement at its end.
#include "uikernel/appl_modify.h"

#include <cstdint>
#include <cstring>

#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/mgr_walk.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/uimsg.h"

namespace {

constexpr const char* kApplFn = "_ui_krn_appl_vmodify";
constexpr int kApplUnset = -32768;

const char* appl_name(DBHandle component, int id) {
  const char* name = _ui_krn_attr_name(component, id);
  return name != nullptr ? name : "";
}

// The type code of an attribute of a modification list; false when the id
// is refused or has no type (reported).
bool appl_attr_code(DBHandle component, int id, int* code) {
  if (_ui_krn_attr_id_check("ui_modify", component, id) == 0) return false;
  if (_ui_krn_attr_data_type(id, code) != 0 || *code == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Attempt to modify unknown attribute: %d, for component: %s",
                  id, _ui_msg_component_path(component));
    return false;
  }
  return true;
}

bool appl_is_int(int code) {
  const int base = code & 0xFF;
  return (code & DB_CODE_ARRAY) == 0 && (base == 1 || base >= 6);
}

// The texts of count message ids, or null when any is missing (reported).
char16_t** appl_texts(DBHandle component, const int* ids, int count) {
  auto** texts = static_cast<char16_t**>(getmem(static_cast<size_t>(count > 0 ? count : 1) * sizeof(char16_t*)));
  if (texts == nullptr) return nullptr;
  bool all = true;
  for (int i = 0; i < count; ++i) {
    const int id = ids != nullptr ? ids[i] : 0;
    const char16_t* text = _ui_msg_text(id, 0);
    texts[i] = nullptr;
    if (text == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Cannot find message id %08x found modifying component: %s",
                    static_cast<unsigned>(id), _ui_msg_component_path(component));
      all = false;
      continue;
    }
    size_t n = 0;
    while (text[n] != 0) ++n;
    texts[i] = static_cast<char16_t*>(getmem((n + 1) * sizeof(char16_t)));
    if (texts[i] != nullptr) std::memcpy(texts[i], text, (n + 1) * sizeof(char16_t));
  }
  if (all) return texts;
  for (int i = 0; i < count; ++i) freemem(texts[i]);
  freemem(texts);
  return nullptr;
}

// The parent's Layout grid (null when it has none yet), or false when the
// parent holds no Layout at all.
bool appl_parent_layout(const char* fn, DBHandle component, DBHandle* parent, ui_grid_t** layout) {
  *parent = _ui_mgr_get_parent(component);
  if (*parent == DB_HANDLE_ERROR || db_value_by_name(*parent, UI_layout_Attr) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - component '%s' is not in a Layout or Dialog", fn,
                  _ui_msg_component_path(component));
    return false;
  }
  *layout = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(*parent, UI_layout_Attr));
  return true;
}

// The grid a placement goes into: the sub-grid called name inside layout,
// or layout itself when no name is given; false when the name is not found.
bool appl_find_grid(ui_grid_t* layout, const char* name, ui_grid_t** target) {
  *target = layout;
  if (name == nullptr) return true;
  int index = 0;
  *target = layout != nullptr ? uires_grid_find_subgrid(layout, name, &index) : nullptr;
  return *target != nullptr;
}

// Takes a grid placement attribute into grid (row, column, cells and
// resizing) or parent_grid; false for any other attribute.
bool appl_take_grid_attr(int attribute, const void* value, int grid[6], const char** parent_grid) {
  const int as_int = static_cast<int>(reinterpret_cast<intptr_t>(value));
  switch (attribute) {
    case UI_grid_row_Attr: grid[0] = as_int; return true;
    case UI_grid_col_Attr: grid[1] = as_int; return true;
    case UI_grid_horz_cells_Attr: grid[2] = as_int; return true;
    case UI_grid_vert_cells_Attr: grid[3] = as_int; return true;
    case UI_grid_horz_resize_Attr: grid[4] = as_int; return true;
    case UI_grid_vert_resize_Attr: grid[5] = as_int; return true;
    case UI_parent_grid_name_Attr: *parent_grid = static_cast<const char*>(value); return true;
    default: return false;
  }
}

int appl_place(DBHandle component, const int grid[6], const char* parent_grid) {
  const bool row = grid[0] != kApplUnset, col = grid[1] != kApplUnset;
  if (!row && !col) return 0;
  if (row != col) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Only single UI_grid_row_Attr or UI_grid_col_Attr given in arg list\n",
                  kApplFn);
    return -1;
  }
  DBHandle parent = DB_HANDLE_ERROR;
  ui_grid_t* layout = nullptr;
  if (!appl_parent_layout(kApplFn, component, &parent, &layout)) return -1;
  ui_grid_t* target = nullptr;
  if (!appl_find_grid(layout, parent_grid, &target)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - parent grid name not found", kApplFn);
    return -1;
  }
  if (uires_grid_insert_component(&target, component, grid[0], grid[1], grid[2], grid[3], grid[4], grid[5]) != 0) {
    return -1;
  }
  // The first placement makes the parent's grid.
  if (layout == nullptr)
    return _ui_attr_modify_value(parent, UI_layout_Attr, static_cast<void*>(target));
  return 0;
}

}  // namespace

int _ui_krn_appl_vmodify(DBHandle component, int full, ui_arg_cursor* args) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  ui_modify_method modify = methods != nullptr ? methods->modify : nullptr;
  const bool placeholder = _ui_krn_get_class_id(component) == UI_PHolder_Class;
  const char* class_name = _ui_krn_get_type_name(component);
  int grid[6] = {kApplUnset, kApplUnset, 1, 1, 1, 1};
  const char* parent_grid = nullptr;
  int result = 0;
  // A refused entry of the application's own modification fails the list,
  // which still goes on to its end; a new component is made without it.
  bool refused = false;
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    int code = 0;
    if (!appl_attr_code(component, id, &code)) return -1;
    if (id == UI_action_Attr) {
      result = _ui_krn_set_action_entry(component, args);
      continue;
    }
    // The value words of the entry.
    int count = 0;
    const void* value = nullptr;
    if ((code & DB_CODE_ARRAY) != 0) {
      count = args->next_int();
      value = args->next_ptr();
    } else if (appl_is_int(code)) {
      value = reinterpret_cast<const void*>(static_cast<intptr_t>(args->next_int()));
    } else {
      value = args->next_ptr();
    }
    const int as_int = static_cast<int>(reinterpret_cast<intptr_t>(value));
    if (id == UI_copy_actions_Attr || appl_take_grid_attr(id, value, grid, &parent_grid)) continue;
    const bool msgid = id >= UI_label_msg_id_Attr && id <= UI_item_help_text_msg_ids_Attr;
    if (!msgid && full == 0) {
      const char* name = _ui_krn_attr_name(component, id);
      const bool resource = name != nullptr && name[0] != '_';
      // Creation applied these from the resource already.
      if (resource && (placeholder || (class_name != nullptr && _ui_krn_attr_in_class(class_name, id) != 0))) continue;
    }
    if (_ui_krn_appl_attr_exists(component, id) == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "Attribute: %s is not valid for component: %s", appl_name(component, id),
                    _ui_msg_component_path(component));
      continue;
    }
    int done = 0;
    if (id == UI_label_msg_id_Attr || id == UI_help_text_msg_id_Attr) {
      const char16_t* text = _ui_msg_text(as_int, 0);
      if (text == nullptr) {
        _ui_msg_error(UI_MSG_APPLICATION, "Cannot find message id %08x found modifying component: %s",
                      static_cast<unsigned>(as_int), _ui_msg_component_path(component));
        continue;
      }
      done = _ui_krn_attr_modify(component,
                                 id == UI_label_msg_id_Attr ? UI_label_Attr : UI_help_text_Attr,
                                 text, 0, modify, 0);
    } else if (id == UI_labels_msg_ids_Attr || id == UI_item_help_text_msg_ids_Attr) {
      char16_t** texts = appl_texts(component, static_cast<const int*>(value), count);
      if (texts == nullptr) continue;
      done = _ui_krn_attr_modify(
          component, id == UI_labels_msg_ids_Attr ? UI_labels_Attr : UI_item_help_text_Attr, texts,
          count, modify, 0);
      for (int i = 0; i < count; ++i) freemem(texts[i]);
      freemem(texts);
      result = 0;
    } else {
      done = _ui_krn_attr_modify(component, id, value, count, modify, 0);
    }
    if (done != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify: %s, for component: %s", kApplFn,
                    appl_name(component, id), _ui_msg_component_path(component));
      refused = true;
    }
  }
  if (result != 0) return result;
  const int placed = appl_place(component, grid, parent_grid);
  return refused && full != 0 ? -1 : placed;
}

// ---- Kernel grid entries --------------------------------------------------------------

namespace {

const char* appl_key_name(DBHandle key) {
  const char* name = db_key_name(key);
  return name != nullptr ? name : "";
}

}  // namespace

int _ui_krn_grid_insert(DBHandle component, const char* subgrid, int row, int col, int col_span, int row_span,
                        int col_size, int row_size) {
  constexpr const char* fn = "_ui_krn_grid_insert";
  DBHandle parent = DB_HANDLE_ERROR;
  ui_grid_t* layout = nullptr;
  if (!appl_parent_layout(fn, component, &parent, &layout)) return -1;
  ui_grid_t* target = nullptr;
  if (!appl_find_grid(layout, subgrid, &target)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to find sub-grid named '%s'", fn, subgrid);
    return -1;
  }
  if (uires_grid_insert_component(&target, component, row, col, col_span, row_span, col_size, row_size) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to insert '%s' in grid of '%s'", fn, appl_key_name(component),
                  appl_key_name(parent));
    return -1;
  }
  if (layout == nullptr)
    return _ui_attr_modify_value(parent, UI_layout_Attr, static_cast<void*>(target));
  return 0;
}

int _ui_krn_grid_delete(DBHandle component) {
  constexpr const char* fn = "_ui_krn_grid_delete";
  DBHandle parent = DB_HANDLE_ERROR;
  ui_grid_t* layout = nullptr;
  if (!appl_parent_layout(fn, component, &parent, &layout)) return -1;
  const int removed = uires_grid_delete_component(&layout, component);
  _ui_attr_modify_value(parent, UI_layout_Attr, static_cast<void*>(layout));
  if (removed != 1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to delete comp '%s' from grid of comp '%s'", fn,
                  appl_key_name(component), appl_key_name(parent));
    return -1;
  }
  return 0;
}

int _ui_krn_vcreate_subgrid(DBHandle component, const char* name, ui_arg_cursor* args) {
  constexpr const char* fn = "Create Subgrid";
  int grid[6] = {kApplUnset, kApplUnset, 1, 1, 1, 1};
  const char* parent_grid = nullptr;
  int result = 0;
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    int code = 0;
    if (!appl_attr_code(component, id, &code)) return -1;
    const void* value =
        appl_is_int(code) ? reinterpret_cast<const void*>(static_cast<intptr_t>(args->next_int())) : args->next_ptr();
    if (!appl_take_grid_attr(id, value, grid, &parent_grid)) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Invalid attribute", fn);
      result = -1;
    }
  }
  // Without a row and a column the unset mark would stand for the position
  // and grow the grid by as many strips.
  if (grid[0] == kApplUnset || grid[1] == kApplUnset) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Invalid attribute", fn);
    result = -1;
  }
  if (result != 0) return result;
  if (db_value_by_name(component, UI_layout_Attr) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: parent grid name not found", fn);
    return -1;
  }
  auto* layout = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(component, UI_layout_Attr));
  ui_grid_t* target = nullptr;
  if (!appl_find_grid(layout, parent_grid, &target)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: parent grid name not found", fn);
    return -1;
  }
  if (uires_grid_insert_component_ext(&target, name, grid[0], grid[1], grid[2], grid[3], grid[4], grid[5]) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create sub-grid", fn);
    return -1;
  }
  if (layout == nullptr)
    return _ui_attr_modify_value(component, UI_layout_Attr, static_cast<void*>(target));
  return 0;
}
