// What the Dialog and the Layout share as containers.
#include "container_ops.h"

#include <algorithm>
#include <cstring>

#include "comp_common.h"
#include "rtlcore/strutil.h"
#include "uikernel/action_list.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/instances.h"

namespace comp {

// The attribute test comes first, so a container without the layout attribute answers null and the
// pointer is never retrieved for it.
ui_grid_t* container_grid(DBHandle c) {
  return has(c, UI_layout_Attr) ? static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(c, UI_layout_Attr))
                                : nullptr;
}

void drop_grid(DBHandle c) {
  ui_grid_t* g = container_grid(c);
  _ui_grid_free(&g);
  // The free worked on the local pointer. Without this step the attribute would keep the old
  // address and container_grid would hand it out again.
  _ui_attr_modify_value(c, UI_layout_Attr, static_cast<void*>(nullptr));
}

// A parent without the layout attribute holds no grid and answers 0 at once. With the attribute
// but no grid behind it, missing_grid_fails decides: true reports and answers -1, false goes on
// and stores null again.
int leave_grid(DBHandle old_parent, DBHandle child, const char* fn, const char* name, bool missing_grid_fails) {
  if (!has(old_parent, UI_layout_Attr)) return 0;
  ui_grid_t* g = container_grid(old_parent);
  if (g == nullptr ? missing_grid_fails : _ui_grid_delete_component(&g, child) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to remove <%s> from grid of <%s>", fn, name, path(old_parent));
    return -1;
  }
  // The deletion was given the address of g, so whatever g holds now has to go back into the
  // attribute.
  _ui_attr_modify_value(old_parent, UI_layout_Attr, static_cast<void*>(g));
  return 0;
}

// A caller must test for -1 before using the answer as a truth value: by then child has been
// deleted and its handle must not be used again.
int managed_or_drop(DBHandle c, DBHandle child, const char* fn, const char* kind, const char* state) {
  const int managed = _ui_krn_is_managed(c);
  if (managed == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error determining if %s <%s> is %s", fn, kind, path(c), state);
    _ui_krn_delete_component_instance(c, child);
  }
  return managed;
}

// The list is consumed in order: name, class, then whatever is left goes to the kernel call that
// makes the child or the sub-grid.
int add_component(DBHandle c, ui_arg_cursor* args, const char* kind, const char* fn, adopt_fn adopt) {
  const char* name = static_cast<const char*>(args->next_ptr());
  const char* class_name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s AddComponent: New component name is NULL", kind);
    return -1;
  }
  if (class_name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s AddComponent: New component class is NULL", kind);
    return -1;
  }
  // A sub-grid is part of the grid and no component, so it has its own creation call and adopt is
  // not run for it.
  if (std::strcmp(class_name, "SubGrid") == 0) return _ui_krn_vcreate_subgrid(c, name, args);
  const DBHandle child = _ui_krn_vadd_component(c, name, class_name, args);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create new component in %s '%s'", fn, kind, path(c));
    return -1;
  }
  // By the contract of adopt_fn a failure here has already been reported and the child deleted, so
  // nothing is left to undo.
  return adopt(c, child, fn);
}

// Runs in the order find, copy, actions, attributes, adopt. Once the copy exists, each step that
// fails before adopt deletes it again, so a failure leaves no half-made child behind.
int copy_component(DBHandle c, ui_arg_cursor* args, const char* kind, const char* fn, int missing_source,
                   adopt_fn adopt) {
  const char* device_name = static_cast<const char*>(args->next_ptr());
  const char* source_name = static_cast<const char*>(args->next_ptr());
  const char* name = static_cast<const char*>(args->next_ptr());
  if (device_name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s CopyComponent: Source device name is NULL", kind);
    return -1;
  }
  if (source_name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s CopyComponent: Source component name is NULL", kind);
    return -1;
  }
  // This is the one failure whose answer the caller picks: with missing_source 0 the missing
  // source is reported but the operation still counts as done.
  const DBHandle source = _ui_mgr_find_component(device_name, source_name);
  if (source == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s CopyComponent: Could not find component named <%s> in device <%s>", kind,
                  source_name, device_name);
    return missing_source;
  }
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s CopyComponent: New component name is NULL", kind);
    return -1;
  }
  const DBHandle copy = _ui_krn_copy_instance(c, name, source);
  if (copy == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create new %s instance under %s for %s", fn,
                  _ui_krn_get_type_name(source), path(c), name);
    return -1;
  }
  // Starts at 0, so the actions follow the copy only when the list gives a value other than 0.
  int copy_actions = 0;
  if (_ui_krn_inquire_arg_list(args, UI_copy_actions_Attr, &copy_actions) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to check UI_copy_actions_Attr", fn);
    _ui_krn_delete_component_instance(c, copy);
    return -1;
  }
  if (copy_actions != 0 && _ui_krn_copy_actions(copy, source) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to copy actions", fn);
    _ui_krn_delete_component_instance(c, copy);
    return -1;
  }
  // The list is applied after copying, so a value given in it replaces the one taken from the
  // source.
  if (_ui_krn_appl_vmodify(copy, 0, args) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify attributes of new %s", fn, name);
    _ui_krn_delete_component_instance(c, copy);
    return -1;
  }
  return adopt(c, copy, fn);
}

// After false the caller has to consume the value itself; otherwise the next id it reads would be
// that value.
bool read_grid_place(int id, ui_arg_cursor* args, grid_place* p) {
  switch (id) {
    // got_row and got_col record that the id was present, which the value alone cannot tell: a
    // list may give -32768 itself, and then set() is false while got_row is true.
    case UI_grid_row_Attr: p->row = args->next_int(), p->got_row = true; return true;
    case UI_grid_col_Attr: p->col = args->next_int(), p->got_col = true; return true;
    case UI_grid_horz_cells_Attr: p->hcells = args->next_int(); return true;
    case UI_grid_vert_cells_Attr: p->vcells = args->next_int(); return true;
    case UI_grid_horz_resize_Attr: p->hresize = args->next_int(); return true;
    case UI_grid_vert_resize_Attr: p->vresize = args->next_int(); return true;
    case UI_parent_grid_name_Attr: p->sub = static_cast<const char*>(args->next_ptr()); return true;
    default: return false;
  }
}

// An item holds one position at a time, so a caller that moves it has to unplace it first. Without
// a grid the test is skipped and the insertion alone decides.
int place_item(DBHandle c, DBHandle item, const char* label, const char* name, const grid_place& p) {
  ui_grid_t* g = container_grid(c);
  if (g != nullptr && _ui_grid_has_component(g, item) == 1) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: item '%s' already has a grid position", label, name);
    return -1;
  }
  if (_ui_krn_grid_insert(item, p.sub, p.row, p.col, p.hcells, p.vcells, p.hresize, p.vresize) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to add item '%s' to grid", label, name);
    return -1;
  }
  return 0;
}

int unplace_item(DBHandle item, const char* label, const char* name) {
  if (_ui_krn_grid_delete(item) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to remove item '%s' from grid", label, name);
    return -1;
  }
  return 0;
}

// A child is tried before a sub-grid, so it wins when both have the name. A child outside the grid
// still counts as found: component is set, grid is null, and row and col keep their -1.
int locate_item(DBHandle c, const char* label, const char* name, item_place* at) {
  ui_grid_t* root = container_grid(c);
  const DBHandle item = db_subkey_by_name(c, name);
  int index = -1;
  if (item != DB_HANDLE_ERROR) {
    at->component = item;
    at->grid = root != nullptr ? _ui_grid_find_cell(root, item, &index) : nullptr;
  } else if (root != nullptr && (at->subgrid = _ui_grid_find_subgrid(root, name, nullptr)) != nullptr) {
    at->grid = _ui_grid_find_parent(root, at->subgrid, &index);
  } else {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to find '%s' in '%s'", label, name, path(c));
    return -1;
  }
  // Cells are counted row by row: with 4 columns, index 9 is row 2 (9 / 4) and column 1 (9 % 4).
  // The column count is that of the grid holding the cell, which may be a nested one, not of the
  // root.
  if (at->grid != nullptr && index >= 0) {
    at->row = index / at->grid->ncols;
    at->col = index % at->grid->ncols;
  }
  return 0;
}

// The caller must pass a row and column inside g, since the cell is indexed directly: with 4
// columns, (2, 1) reads cells[9].
item_place cell_place(DBHandle c, ui_grid_t* g, int row, int col) {
  GridCell& cell = g->cells[row * g->ncols + col];
  item_place at;
  at.grid = g;
  at.row = row;
  at.col = col;
  at.empty = cell.type == UI_GRID_EMPTY;
  if (cell.type == UI_GRID_SUBGRID) {
    at.subgrid = cell.content.grid;
  } else if (!at.empty) {
    // When no component is found for the cell, component is the error handle while empty stays
    // false; blank_missing_class in answer_item is for that case.
    at.component = _ui_grid_comp_id_from_cell(c, &cell);
  }
  return at;
}

int plain_next_id(const char* /*caller*/, DBHandle /*c*/, ui_arg_cursor* args, int* /*status*/) {
  return args->next_int();
}

// Answers are written as the list is read, so when an unknown id ends the inquiry with -1 the
// outputs before it are already filled. Text answers are fresh copies that pass to the caller.
int answer_item(DBHandle c, const char* label, const item_place& at, ui_arg_cursor* args, next_id_fn next,
                bool blank_missing_class) {
  int status = 0;
  for (int id = next(label, c, args, &status); id != 0; id = next(label, c, args, &status)) {
    void* out = args->next_ptr();
    auto* as_int = static_cast<int*>(out);
    auto* as_text = static_cast<char**>(out);
    // Guards the indexing of cells, rows and columns below: an item found outside the grid has no
    // grid and row -1.
    const bool placed = at.grid != nullptr && at.row >= 0;
    switch (id) {
      case UI_attach_left_Attr:
      case UI_attach_right_Attr:
      case UI_attach_top_Attr:
      case UI_attach_bottom_Attr:
        *as_int = at.component != DB_HANDLE_ERROR ? get(at.component, id) : 1;
        break;
      case UI_rectangle_Attr: {
        // Zeroed before the test, so an item without a cell answers an empty rectangle.
        as_int[0] = as_int[1] = as_int[2] = as_int[3] = 0;
        if (!placed) break;
        const GridCell& cell = at.grid->cells[at.row * at.grid->ncols + at.col];
        as_int[0] = at.grid->cols[at.col].geom[0];
        as_int[1] = at.grid->rows[at.row].geom[0];
        // A span of 0 counts as one cell. An item in column 1 with a column span of 2 gets the
        // widths of columns 1 and 2 added; the second bound in each loop stops a span that runs
        // past the edge of the grid.
        const int w = std::max<int>(cell.col_span, 1), h = std::max<int>(cell.row_span, 1);
        for (int k = at.col; k < at.col + w && k < at.grid->ncols; ++k) as_int[2] += at.grid->cols[k].geom[1];
        for (int k = at.row; k < at.row + h && k < at.grid->nrows; ++k) as_int[3] += at.grid->rows[k].geom[1];
        break;
      }
      // The sub-grid is tested first because such a place has no component, and the later cases
      // would take it for a missing one.
      case UI_class_name_Attr:
        *as_text = btk_strdup(at.subgrid != nullptr ? "SubGrid"
                              : at.empty || (blank_missing_class && at.component == DB_HANDLE_ERROR)
                                  ? ""
                                  : _ui_krn_get_type_name(at.component));
        break;
      // Only a grid nested below the container's own is named; an item in the container's own
      // grid, or in none, answers an empty text.
      case UI_parent_grid_name_Attr:
        *as_text = btk_strdup(at.grid != nullptr && at.grid != container_grid(c) ? _ui_grid_name(at.grid) : "");
        break;
      // An item without a cell answers -32768, the same mark grid_place uses for an unset row or
      // column, so it cannot be mistaken for row 0.
      case UI_grid_row_Attr: *as_int = placed ? at.row : kUnset; break;
      case UI_grid_col_Attr: *as_int = placed ? at.col : kUnset; break;
      // These two answer the dimensions of the grid that holds the item, not the number of cells
      // the item spans.
      case UI_grid_horz_cells_Attr: *as_int = at.grid != nullptr ? at.grid->ncols : 0; break;
      case UI_grid_vert_cells_Attr: *as_int = at.grid != nullptr ? at.grid->nrows : 0; break;
      case UI_grid_horz_resize_Attr:
        *as_int = placed ? at.grid->cols[at.col].sizeability : 0;
        break;
      case UI_grid_vert_resize_Attr:
        *as_int = placed ? at.grid->rows[at.row].sizeability : 0;
        break;
      case UI_name_Attr:
        *as_text = btk_strdup(at.subgrid != nullptr                 ? _ui_grid_name(at.subgrid)
                              : at.component != DB_HANDLE_ERROR ? db_key_name(at.component)
                                                                : "");
        break;
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "%s: Invalid attribute for component '%s'", label, path(c));
        return -1;
    }
  }
  return status;
}

}  // namespace comp
