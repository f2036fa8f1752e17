// The Dialog's operations on its children and its layout grid: add, copy,
// delete and reparent a child; ask where an item sits, place or remove
// it; the grid's size and its reset.
#include <cstdint>

#include "comp_common.h"
#include "container_ops.h"
#include "dialog_internal.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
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
using comp::path;
using comp::put;

namespace {

using comp::kUnset;
using dlg::kHaveChildResized;

bool in_grid_of(DBHandle d, DBHandle child) {
  ui_grid_t* g = comp::container_grid(d);
  return _ui_krn_is_private_class(child) != 1 && g != nullptr && _ui_grid_has_component(g, child) == 1;
}

// A new child of a managed dialog is made (a MenuPane) or managed with its
// subtree, and the dialog sizes itself for it. A failure deletes it.
int show_new_child(DBHandle d, DBHandle child) {
  const int ok = _ui_krn_get_class_id(child) == UI_MenuPane_Class
                     ? (_ui_krn_create_instance(child) == 1 ? 0 : -1)
                     : _ui_krn_manage_sub_tree(child);
  if (ok == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error creating instance of Dialog <%s>", "dialog_add_component",
                  db_key_name(child));
    _ui_krn_delete_component_instance(d, child);
    return -1;
  }
  return in_grid_of(d, child) ? dialog_child_resized(d, 1) : 0;
}

// Shows a new child when the dialog is managed; the report of a failed
// check says "managed" for an added child, "realized" for a copy.
int adopt_added(DBHandle d, DBHandle child, const char* fn) {
  const int managed = comp::managed_or_drop(d, child, fn, "Dialog", "managed");
  if (managed == -1) return -1;
  return managed == 0 ? 0 : show_new_child(d, child);
}
int adopt_copied(DBHandle d, DBHandle child, const char* fn) {
  const int managed = comp::managed_or_drop(d, child, fn, "Dialog", "realized");
  if (managed == -1) return -1;
  return managed == 0 ? 0 : show_new_child(d, child);
}

}  // namespace

int dialog_add_component(DBHandle d, ui_arg_cursor* args) {
  return comp::add_component(d, args, "Dialog", "dialog_add_component", adopt_added);
}

int dialog_copy_component(DBHandle d, ui_arg_cursor* args) {
  return comp::copy_component(d, args, "Dialog", "dialog_copy_component", -1, adopt_copied);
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
  const bool sizes = _ui_krn_get_class_id(child) == UI_MenuBar_Class || in_grid_of(d, child);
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
  if (_ui_krn_child_class_allowed(UI_Dialog_Class, _ui_krn_get_class_id(child)) != 1) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Component <%s> of class <%s> not allowed as child of Dialog <%s>", label,
                  path(child), _ui_krn_get_type_name(child), db_key_name(d));
    return 0;
  }
  const DBHandle old_parent = _ui_krn_get_parent(child);
  if (old_parent == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get old parent of child", fn);
    return -1;
  }
  if (comp::leave_grid(old_parent, child, fn, name, true) != 0) return -1;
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
  ui_grid_t* g = comp::container_grid(d);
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
  return comp::answer_item(d, label, comp::cell_place(d, g, row, col), args, _ui_krn_next_arg, true);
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
  comp::item_place at;
  if (comp::locate_item(d, label, name, &at) != 0) return -1;
  const int result = comp::answer_item(d, label, at, args, _ui_krn_next_arg, true);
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
  comp::grid_place at;
  int status = 0;
  for (int id = _ui_krn_next_arg(label, d, args, &status); id != 0 && status == 0;
       id = _ui_krn_next_arg(label, d, args, &status)) {
    switch (id) {
      case UI_attach_top_Attr: attach[0] = args->next_int(); break;
      case UI_attach_bottom_Attr: attach[1] = args->next_int(); break;
      case UI_attach_left_Attr: attach[2] = args->next_int(); break;
      case UI_attach_right_Attr: attach[3] = args->next_int(); break;
      default:
        if (!comp::read_grid_place(id, args, &at)) status = -1;
        break;
    }
  }
  if (!at.set()) {
    if (!at.got_row || !at.got_col) return status;
    if (comp::unplace_item(item, label, name) != 0) return -1;
  } else {
    if (comp::place_item(d, item, label, name, at) != 0) return -1;
    const int ids[4] = {UI_attach_top_Attr, UI_attach_bottom_Attr, UI_attach_left_Attr,
                        UI_attach_right_Attr};
    for (int i = 0; i < 4; ++i) {
      if (attach[i] != kUnset) put(item, ids[i], attach[i]);
    }
  }
  put(item, UI_resized_Attr, 0);
  if (status != 0) return status;
  if (get(d, UI_redraw_Attr, 1) != 0) return dialog_child_resized(d, 1);
  put(d, kHaveChildResized, 1);
  return 0;
}

int dialog_grid_size(DBHandle d, ui_arg_cursor* args) {
  const char* sub = static_cast<const char*>(args->next_ptr());
  auto* cols = static_cast<int*>(args->next_ptr());
  auto* rows = static_cast<int*>(args->next_ptr());
  ui_grid_t* g = comp::container_grid(d);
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
  comp::drop_grid(d);
  return 0;
}
