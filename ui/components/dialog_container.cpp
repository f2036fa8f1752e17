// The Dialog's operations on its children and its layout grid: add, copy,
// delete and reparent a child; ask where an item sits, place or remove
// it; the grid's size and its reset.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "comp_common.h"
#include "dialog_internal.h"
#include "rtlcore/strutil.h"
#include "uikernel/action_list.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/device_hash.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"

using comp::get;
using comp::has;
using comp::path;
using comp::put;

namespace {

constexpr int kAttachLeft = 59, kAttachRight = 60, kAttachTop = 61, kAttachBottom = 62, kRectangle = 144,
              kClassName = 282, kParentGridName = 376, kGridRow = 429, kGridCol = 430, kGridHorzCells = 434,
              kGridVertCells = 435, kGridHorzResize = 436, kGridVertResize = 437, kName = 439, kRedraw = 137,
              kCopyActions = 353, kHaveChildResized = 562, kResized = 744, kLayout = 752;
constexpr int kDialogClass = 4, kMenuBarClass = 13, kMenuPaneClass = 14;
constexpr int kUnset = -32768;

ui_grid_t* grid_of(DBHandle c) {
  return has(c, kLayout) ? static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(c, kLayout)) : nullptr;
}

bool in_grid_of(DBHandle d, DBHandle child) {
  ui_grid_t* g = grid_of(d);
  return _ui_krn_is_private_class(child) != 1 && g != nullptr && _ui_grid_has_component(g, child) == 1;
}

// A new child of a managed dialog is made (a MenuPane) or managed with its
// subtree, and the dialog sizes itself for it. A failure deletes it.
int show_new_child(DBHandle d, DBHandle child) {
  const int ok = _ui_krn_get_class_id(child) == kMenuPaneClass ? (_ui_krn_create_instance(child) == 1 ? 0 : -1)
                                                                : _ui_krn_manage_sub_tree(child);
  if (ok == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error creating instance of Dialog <%s>", "dialog_add_component",
                  db_key_name(child));
    _ui_krn_delete_component_instance(d, child);
    return -1;
  }
  return in_grid_of(d, child) ? dialog_child_resized(d, 1) : 0;
}

// Where an inquired item sits: its grid and cell, and what the cell holds.
struct item_place {
  ui_grid_t* grid = nullptr;
  int row = -1, col = -1;
  DBHandle component = DB_HANDLE_ERROR;
  ui_grid_t* subgrid = nullptr;
  bool empty = false;
};

int answer_item(DBHandle d, const char* label, const item_place& at, ui_arg_cursor* args) {
  int status = 0;
  for (int id = _ui_krn_next_arg(label, d, args, &status); id != 0; id = _ui_krn_next_arg(label, d, args, &status)) {
    void* out = args->next_ptr();
    auto* as_int = static_cast<int*>(out);
    auto* as_text = static_cast<char**>(out);
    const bool placed = at.grid != nullptr && at.row >= 0;
    switch (id) {
      case kAttachLeft:
      case kAttachRight:
      case kAttachTop:
      case kAttachBottom: *as_int = at.component != DB_HANDLE_ERROR ? get(at.component, id) : 1; break;
      case kRectangle: {
        as_int[0] = as_int[1] = as_int[2] = as_int[3] = 0;
        if (!placed) break;
        const GridCell& cell = at.grid->cells[at.row * at.grid->ncols + at.col];
        as_int[0] = at.grid->cols[at.col].geom[0];
        as_int[1] = at.grid->rows[at.row].geom[0];
        const int w = std::max<int>(cell.col_span, 1), h = std::max<int>(cell.row_span, 1);
        for (int k = at.col; k < at.col + w && k < at.grid->ncols; ++k) as_int[2] += at.grid->cols[k].geom[1];
        for (int k = at.row; k < at.row + h && k < at.grid->nrows; ++k) as_int[3] += at.grid->rows[k].geom[1];
        break;
      }
      case kClassName:
        *as_text = btk_strdup(at.subgrid != nullptr ? "SubGrid"
                              : at.empty || at.component == DB_HANDLE_ERROR
                                  ? ""
                                  : _ui_krn_get_type_name(at.component));
        break;
      case kParentGridName:
        *as_text = btk_strdup(at.grid != nullptr && at.grid != grid_of(d) ? _ui_grid_name(at.grid) : "");
        break;
      case kGridRow: *as_int = placed ? at.row : kUnset; break;
      case kGridCol: *as_int = placed ? at.col : kUnset; break;
      case kGridHorzCells: *as_int = at.grid != nullptr ? at.grid->ncols : 0; break;
      case kGridVertCells: *as_int = at.grid != nullptr ? at.grid->nrows : 0; break;
      case kGridHorzResize: *as_int = placed ? at.grid->cols[at.col].sizeability : 0; break;
      case kGridVertResize: *as_int = placed ? at.grid->rows[at.row].sizeability : 0; break;
      case kName:
        *as_text = btk_strdup(at.subgrid != nullptr                 ? _ui_grid_name(at.subgrid)
                              : at.component != DB_HANDLE_ERROR ? db_key_name(at.component)
                                                                : "");
        break;
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "%s: Invalid attribute for component '%s'", label, path(d));
        return -1;
    }
  }
  return status;
}

}  // namespace

int dialog_add_component(DBHandle d, ui_arg_cursor* args) {
  static const char* const fn = "dialog_add_component";
  const char* name = static_cast<const char*>(args->next_ptr());
  const char* class_name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Dialog AddComponent: New component name is NULL");
    return -1;
  }
  if (class_name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Dialog AddComponent: New component class is NULL");
    return -1;
  }
  if (std::strcmp(class_name, "SubGrid") == 0) return _ui_krn_vcreate_subgrid(d, name, args);
  const DBHandle child = _ui_krn_vadd_component(d, name, class_name, args);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create new component in Dialog '%s'", fn, path(d));
    return -1;
  }
  const int managed = _ui_krn_is_managed(d);
  if (managed == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error determining if Dialog <%s> is managed", fn, path(d));
    _ui_krn_delete_component_instance(d, child);
    return -1;
  }
  return managed == 0 ? 0 : show_new_child(d, child);
}

int dialog_copy_component(DBHandle d, ui_arg_cursor* args) {
  static const char* const fn = "dialog_copy_component";
  static const char* const label = "Dialog CopyComponent";
  const char* device_name = static_cast<const char*>(args->next_ptr());
  const char* source_name = static_cast<const char*>(args->next_ptr());
  const char* name = static_cast<const char*>(args->next_ptr());
  if (device_name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Source device name is NULL", label);
    return -1;
  }
  if (source_name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Source component name is NULL", label);
    return -1;
  }
  const DBHandle source = _ui_mgr_find_component(device_name, source_name);
  if (source == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Could not find component named <%s> in device <%s>", label, source_name,
                  device_name);
    return -1;
  }
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: New component name is NULL", label);
    return -1;
  }
  const DBHandle copy = _ui_krn_copy_instance(d, name, source);
  if (copy == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create new %s instance under %s for %s", fn,
                  _ui_krn_get_type_name(source), path(d), name);
    return -1;
  }
  int copy_actions = 0;
  if (_ui_krn_inquire_arg_list(args, kCopyActions, &copy_actions) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to check UI_copy_actions_Attr", fn);
    _ui_krn_delete_component_instance(d, copy);
    return -1;
  }
  if (copy_actions != 0 && _ui_krn_copy_actions(copy, source) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to copy actions", fn);
    _ui_krn_delete_component_instance(d, copy);
    return -1;
  }
  if (_ui_krn_appl_vmodify(copy, 0, args) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify attributes of new %s", fn, name);
    _ui_krn_delete_component_instance(d, copy);
    return -1;
  }
  const int managed = _ui_krn_is_managed(d);
  if (managed == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error determining if Dialog <%s> is realized", fn, path(d));
    _ui_krn_delete_component_instance(d, copy);
    return -1;
  }
  return managed == 0 ? 0 : show_new_child(d, copy);
}

int dialog_delete_component(DBHandle d, ui_arg_cursor* args) {
  static const char* const fn = "dialog_delete_component";
  const char* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "NULL name given, attempting to delete a component from a Dialog '%s'", path(d));
    return -1;
  }
  const DBHandle child = _ui_krn_find_in_device(d, name);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to find component named '%s' in Dialog '%s'", "DeleteComponent", name,
                  path(d));
    return -1;
  }
  const bool sizes = _ui_krn_get_class_id(child) == kMenuBarClass || in_grid_of(d, child);
  if (_ui_krn_delete_component(d, name) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to delete '%s' from Dialog '%s'", fn, name, path(d));
    return -1;
  }
  if (sizes && dialog_child_resized(d, 1) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to do child_resized_Op on Dialog '%s'", fn, path(d));
    return -1;
  }
  return 0;
}

int dialog_reparent_component(DBHandle d, ui_arg_cursor* args) {
  static const char* const fn = "dialog_reparent_component";
  static const char* const label = "Dialog ReparentComponent";
  const char* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Source component name is NULL", label);
    return -1;
  }
  const DBHandle child = _ui_krn_find_in_device(d, name);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Could not find component named <%s> in device <%s>", label, name,
                  db_key_name(d));
    return -1;
  }
  if (_ui_krn_child_class_allowed(kDialogClass, _ui_krn_get_class_id(child)) != 1) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Component <%s> of class <%s> not allowed as child of Dialog <%s>", label,
                  path(child), _ui_krn_get_type_name(child), db_key_name(d));
    return 0;
  }
  const DBHandle old_parent = _ui_krn_get_parent(child);
  if (old_parent == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get old parent of child", fn);
    return -1;
  }
  if (has(old_parent, kLayout)) {
    ui_grid_t* g = grid_of(old_parent);
    if (g == nullptr || _ui_grid_delete_component(&g, child) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to remove <%s> from grid of <%s>", fn, name, path(old_parent));
      return -1;
    }
    _ui_attr_modify_value(old_parent, kLayout, static_cast<void*>(g));
  }
  if (_ui_krn_reparent(child, d) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to reparent <%s> to Dialog <%s>", fn, name, path(d));
    return -1;
  }
  if (_ui_krn_appl_vmodify(child, 0, args) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify attributes of new %s", fn, name);
    return -1;
  }
  if (_ui_krn_is_managed(old_parent) == 1 && _ui_krn_child_resized(old_parent, DB_HANDLE_ERROR) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to resize old parent %s", fn, path(old_parent));
    return -1;
  }
  if (_ui_krn_is_managed(d) == 1 && in_grid_of(d, child)) return dialog_child_resized(d, 1);
  return 0;
}

int dialog_grid_inquire(DBHandle d, ui_arg_cursor* args) {
  static const char* const label = "Dialog GridInquire";
  const char* sub = static_cast<const char*>(args->next_ptr());
  const int col = args->next_int(), row = args->next_int();
  ui_grid_t* g = grid_of(d);
  if (sub != nullptr) {
    g = g != nullptr ? _ui_grid_find_subgrid(g, sub, nullptr) : nullptr;
    if (g == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: sub-grid '%s' not found in component '%s'", label, sub, path(d));
      return -1;
    }
  }
  if (g == nullptr || row < 0 || col < 0 || row >= g->nrows || col >= g->ncols) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: grid row or column out of range for component '%s'", label, path(d));
    return -1;
  }
  GridCell& cell = g->cells[row * g->ncols + col];
  item_place at;
  at.grid = g;
  at.row = row;
  at.col = col;
  at.empty = cell.type == UI_GRID_EMPTY;
  if (cell.type == UI_GRID_SUBGRID) {
    at.subgrid = cell.content.grid;
  } else if (!at.empty) {
    at.component = _ui_grid_comp_id_from_cell(d, &cell);
  }
  return answer_item(d, label, at, args);
}

int dialog_item_inquire(DBHandle d, ui_arg_cursor* args, int retrieve) {
  static const char* const label = "Dialog ItemInquire";
  ui_arg_cursor start(*args);
  const char* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  retrieve != 0 ? "Dialog ItemRetrieve: Item name is NULL for %s" : "Dialog ItemInquire: Item name is NULL for %s",
                  path(d));
    return -1;
  }
  item_place at;
  ui_grid_t* root = grid_of(d);
  const DBHandle item = db_subkey_by_name(d, name);
  int index = -1;
  if (item != DB_HANDLE_ERROR) {
    at.component = item;
    at.grid = root != nullptr ? _ui_grid_find_cell(root, item, &index) : nullptr;
  } else if (root != nullptr && (at.subgrid = _ui_grid_find_subgrid(root, name, nullptr)) != nullptr) {
    at.grid = _ui_grid_find_parent(root, at.subgrid, &index);
  } else {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to find '%s' in '%s'", label, name, path(d));
    return -1;
  }
  if (at.grid != nullptr && index >= 0) {
    at.row = index / at.grid->ncols;
    at.col = index % at.grid->ncols;
  }
  const int result = answer_item(d, label, at, args);
  if (result == 0 && retrieve != 0) {
    start.next_ptr();
    return _ui_krn_scan_arg(&start);
  }
  return result;
}

int dialog_item_modify(DBHandle d, ui_arg_cursor* args) {
  static const char* const label = "Dialog ItemModify";
  const char* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Dialog ItemModify: Item name is NULL for %s", path(d));
    return -1;
  }
  const DBHandle item = db_subkey_by_name(d, name);
  if (item == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "Dialog: %s does not contain an item named %s", path(d), name);
    return -1;
  }
  // Attachments in the order they are stored: top, bottom, left, right.
  int attach[4] = {kUnset, kUnset, kUnset, kUnset};
  int row = kUnset, col = kUnset, hcells = 1, vcells = 1, hresize = 1, vresize = 1;
  bool got_row = false, got_col = false;
  const char* sub = nullptr;
  int status = 0;
  for (int id = _ui_krn_next_arg(label, d, args, &status); id != 0 && status == 0;
       id = _ui_krn_next_arg(label, d, args, &status)) {
    switch (id) {
      case kAttachTop: attach[0] = args->next_int(); break;
      case kAttachBottom: attach[1] = args->next_int(); break;
      case kAttachLeft: attach[2] = args->next_int(); break;
      case kAttachRight: attach[3] = args->next_int(); break;
      case kGridRow: row = args->next_int(), got_row = true; break;
      case kGridCol: col = args->next_int(), got_col = true; break;
      case kGridHorzCells: hcells = args->next_int(); break;
      case kGridVertCells: vcells = args->next_int(); break;
      case kGridHorzResize: hresize = args->next_int(); break;
      case kGridVertResize: vresize = args->next_int(); break;
      case kParentGridName: sub = static_cast<const char*>(args->next_ptr()); break;
      default: status = -1; break;
    }
  }
  if (row == kUnset || col == kUnset) {
    if (!got_row || !got_col) return status;
    if (_ui_krn_grid_delete(item) != 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to remove item '%s' from grid", label, name);
      return -1;
    }
  } else {
    ui_grid_t* g = grid_of(d);
    if (g != nullptr && _ui_grid_has_component(g, item) == 1) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: item '%s' already has a grid position", label, name);
      return -1;
    }
    if (_ui_krn_grid_insert(item, sub, row, col, hcells, vcells, hresize, vresize) != 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to add item '%s' to grid", label, name);
      return -1;
    }
    const int ids[4] = {kAttachTop, kAttachBottom, kAttachLeft, kAttachRight};
    for (int i = 0; i < 4; ++i) {
      if (attach[i] != kUnset) put(item, ids[i], attach[i]);
    }
  }
  put(item, kResized, 0);
  if (status != 0) return status;
  if (get(d, kRedraw, 1) != 0) return dialog_child_resized(d, 1);
  put(d, kHaveChildResized, 1);
  return 0;
}

int dialog_grid_size(DBHandle d, ui_arg_cursor* args) {
  const char* sub = static_cast<const char*>(args->next_ptr());
  auto* cols = static_cast<int*>(args->next_ptr());
  auto* rows = static_cast<int*>(args->next_ptr());
  ui_grid_t* g = grid_of(d);
  if (sub != nullptr) {
    g = g != nullptr ? _ui_grid_find_subgrid(g, sub, nullptr) : nullptr;
    if (g == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: sub-grid '%s' not found", "Dialog GetGridSize", sub);
      return -1;
    }
  }
  int c = 0, r = 0;
  if (g != nullptr) _ui_grid_size(g, &c, &r);
  if (cols != nullptr) *cols = c;
  if (rows != nullptr) *rows = r;
  return 0;
}

int dialog_reset_grid(DBHandle d) {
  ui_grid_t* g = grid_of(d);
  _ui_grid_free(&g);
  _ui_attr_modify_value(d, kLayout, static_cast<void*>(nullptr));
  return 0;
}
