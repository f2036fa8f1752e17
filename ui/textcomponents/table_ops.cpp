// The Table's operations: their arguments read and checked (names turned
// into indices, by-index references clamped, positions encoded), then
// handed to the routines that edit, read and change rows, columns, cells
// and cell children; the rest go to the superclass.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "ctwcfun/wstrfun.h"
#include "table_internal.h"
#include "uiplatform/dragdrop.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/fonts.h"
#include "uiplatform/help.h"
#include "uiresources/instances.h"

namespace tbl {

// Carries out the operations called on a table. table_do_operation finds the id in a table built
// from two macro lists and runs its handler; one handler may serve several ids and tests the id
// again to tell rows from columns and names from indices. Handlers pull their arguments from a
// cursor in a fixed order, and each read moves it on, so reads cannot be reordered or skipped. A
// refusal is -1, positions and sizes live in the component's attributes, and this pointer leads to
// the superclass for the operations left to it.
int (*g_table_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

namespace {


// Returns -1 so that a handler can report and refuse in one return statement. The text goes
// through "%s" and is not itself taken as a format.
int refuse_plain(const char* message) {
  _ui_msg_error(UI_MSG_APPLICATION, "%s", message);
  return -1;
}

// A by-index reference clamped to -1 .. count - 1.
int clamped(int index, int count) { return index < 0 ? -1 : std::min(index, count - 1); }

// Takes one pointer off the cursor. Two such calls belong in separate statements, because C++ does
// not fix the order in which function arguments are evaluated.
const char* text_arg(ui_arg_cursor* args) { return static_cast<const char*>(args->next_ptr()); }

// The row and column of a cell operation, by name or by index; false when
// either does not resolve (names say why, indices do not).
bool cell_args(DBHandle c, ui_arg_cursor* args, bool by_index, int* row, int* column) {
  if (by_index) {
    *row = args->next_int();
    *column = args->next_int();
    // An index out of range is refused here, not clamped as it is for insert and move references.
    return *row >= 0 && *row < row_count(c) && *column >= 0 && *column < column_count(c);
  }
  // Both names come off the cursor before either is looked up. When the row fails, the column is
  // not looked up and keeps the caller's value.
  const char* row_name = text_arg(args);
  const char* column_name = text_arg(args);
  *row = table_row_index(c, row_name, 1);
  if (*row < 0) return false;
  *column = table_column_index(c, column_name, 1);
  return *column >= 0;
}

// The counterpart of cell_args for a single row or column; rows chooses which of the two the name
// or index is checked against.
bool line_arg(DBHandle c, ui_arg_cursor* args, bool by_index, bool rows, int* index) {
  if (by_index) {
    *index = args->next_int();
    return *index >= 0 && *index < (rows ? row_count(c) : column_count(c));
  }
  const char* name = text_arg(args);
  *index = rows ? table_row_index(c, name, 1) : table_column_index(c, name, 1);
  return *index >= 0;
}

// An inquiry, then its copies handed to the kernel's list of retrieved
// values when retrieving.
int inquired(int result, const ui_arg_cursor& start, bool retrieve) {
  // start has to be copied after the row, column or cell arguments were read and before the
  // inquiry ran, so that it stands at the inquired attributes. A failed inquiry is not scanned.
  if (result != 0 || !retrieve) return result;
  ui_arg_cursor again(start);
  return _ui_krn_scan_arg(&again);
}

// ---- Positions ------------------------------------------------------------------------------

// The attribute that stores the position an operation reads or sets.
struct PositionOp {
  // The ids stand in the order get names, get indices, set by names, set by indices;
  // position_attribute does not care which of them matched.
  int operations[4];
  int attribute;
};
const PositionOp kPositions[] = {
    {{UI_get_anchor_cell_Op, UI_get_anchor_cell_index_Op, UI_set_anchor_cell_Op, UI_set_anchor_cell_by_index_Op},
     UI_sel_anchor_pos_Attr},
    {{UI_get_focus_cell_Op, UI_get_focus_cell_index_Op, UI_set_focus_cell_Op, UI_set_focus_cell_by_index_Op},
     UI_focus_item_Attr},
    {{UI_get_last_entered_cell_Op, UI_get_last_entered_cell_index_Op, UI_set_last_entered_cell_Op,
      UI_set_last_entered_cell_by_index_Op},
     UI_last_entered_item_id_Attr},
    {{UI_get_drag_cell_Op, UI_get_drag_cell_index_Op, UI_set_drag_cell_Op, UI_set_drag_cell_by_index_Op},
     UI_drag_item_index_Attr}};

// The drop operations are not in kPositions and reach the last return. So would another id missing
// from the array: a new kind of position must be added there, or it would read and write the drop
// cell.
int position_attribute(int operation) {
  for (const PositionOp& p : kPositions)
    if (std::find(std::begin(p.operations), std::end(p.operations), operation) != std::end(p.operations))
      return p.attribute;
  return UI_drop_item_index_Attr;
}

// A stored position split into row and column (-1 for none of either);
// false for a position outside the table.
bool split_position(DBHandle c, int position, int* row, int* column) {
  *row = -1;
  *column = -1;
  // A negative position is a valid answer meaning none, and both outputs stay at -1.
  if (position < 0) return true;
  if (!position_inside(c, position)) return false;
  const int index = position & kIndexMask;
  // The bits above the index mask tell a whole row or column from a cell. Without them the
  // position is row * columns + column: with 4 columns, 14 means row 3, column 2.
  switch (position & ~kIndexMask) {
    case kRowBit: *row = index; break;
    case kColumnBit: *column = index; break;
    default:
      *row = position / column_count(c);
      *column = position % column_count(c);
      break;
  }
  return true;
}

// The strings are copies made with str_dup, which the caller then owns. Both outputs are written
// even for a position outside the table; they are then empty and the result is -1.
int get_position_names(DBHandle c, int operation, ui_arg_cursor* args) {
  auto** row_out = static_cast<char**>(args->next_ptr());
  auto** column_out = static_cast<char**>(args->next_ptr());
  if (row_out == nullptr || column_out == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Table %s: Name is NULL", path(c));
    return -1;
  }
  int row = -1, column = -1;
  const bool inside = split_position(c, get(c, position_attribute(operation)), &row, &column);
  const Strings rows(c, UI_row_names_Attr), columns(c, UI_column_names_Attr);
  *row_out = str_dup(row >= 0 && row < rows.n ? rows[row] : "");
  *column_out = str_dup(column >= 0 && column < columns.n ? columns[column] : "");
  // A position outside the table names nothing.
  return inside ? 0 : -1;
}

int get_position_indices(DBHandle c, int operation, ui_arg_cursor* args) {
  auto* row_out = static_cast<int*>(args->next_ptr());
  auto* column_out = static_cast<int*>(args->next_ptr());
  if (row_out == nullptr || column_out == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Table %s: Index is NULL", path(c));
    return -1;
  }
  // The split writes straight into the caller's integers: a row-only position gives column -1, and
  // a position outside the table leaves -1 in both.
  const bool inside = split_position(c, get(c, position_attribute(operation)), row_out, column_out);
  return inside ? 0 : -1;
}

// The position word of a row and column index; false when either lies past
// the table.
bool encode_position(DBHandle c, int row, int column, int* position) {
  // This is the inverse of split_position. One negative index makes a position for a whole row or
  // column, two give -1; with 4 columns, row 3 and column 2 give 14.
  if (row < 0 && column < 0) {
    *position = -1;
    return true;
  }
  if (row >= row_count(c) || column >= column_count(c)) return false;
  if (row < 0)
    *position = kColumnBit + column;
  else if (column < 0)
    *position = kRowBit + row;
  else
    *position = row * column_count(c) + column;
  return true;
}

// Nothing is stored when the indices do not encode. Otherwise the attribute behind the operation
// decides the route: the focus of a managed table goes through table_set_focus_cell, while an
// unmanaged one just has the position stored.
int set_position_by_index(DBHandle c, int operation, int row, int column) {
  int position = -1;
  if (!encode_position(c, row, column, &position)) return -1;
  const int attribute = position_attribute(operation);
  if (attribute == UI_sel_anchor_pos_Attr) {
    // The anchor is kept at 0 or above, so asking for no cell stores position 0. The initial
    // selection list is set to empty along with it.
    put(c, UI_sel_anchor_pos_Attr, std::max(position, 0));
    _ui_attr_modify(c, kInitSelectedItems, nullptr, 0);
  } else if (attribute == UI_focus_item_Attr && managed(c)) {
    table_set_focus_cell(c, position, 0, true);
  } else {
    put(c, attribute, position);
  }
  return 0;
}

// A null or empty name stands for no row or no column, so two empty names ask for position -1. A
// name that is given but unknown fails before anything is stored.
int set_position_by_names(DBHandle c, int operation, ui_arg_cursor* args) {
  const char* row_name = text_arg(args);
  const char* column_name = text_arg(args);
  int row = -1, column = -1;
  if (row_name != nullptr && *row_name != 0 && (row = table_row_index(c, row_name, 1)) < 0) return -1;
  if (column_name != nullptr && *column_name != 0 &&
      (column = table_column_index(c, column_name, 1)) < 0)
    return -1;
  return set_position_by_index(c, operation, row, column);
}

// ---- Children -------------------------------------------------------------------------------

// A new child left for its cell to place; a managed table grows its rows
// when the child needs more height.
void settle_child(DBHandle c, DBHandle child) {
  // Place and size are reset because a copied component may bring along those of its source.
  put(child, UI_x_Attr, kUnplaced);
  put(child, UI_y_Attr, kUnplaced);
  put(child, UI_width_Attr, -1);
  put(child, UI_height_Attr, -1);
  if (!managed(c)) return;
  // The child is managed before it is measured, since its natural height is needed for the
  // comparison below.
  _ui_krn_manage_sub_tree(child);
  const int height = get(c, UI_list_item_height_Attr);
  const int needed = table_children_height(c, child);
  // A height of 0 has not been computed and is left to table_scroll_extents. With rows of 24 a
  // child of 20 changes nothing, while a child of 30 raises the rows to 30.
  if (height != 0 && height < needed) {
    put(c, UI_list_item_height_Attr, needed);
    // The extents use the new row height and the layout uses the extents, so the order is fixed;
    // the update comes last, when the geometry is settled.
    table_scroll_extents(c, false);
    table_layout(c);
    table_update(c, kUpdateLayout);
  }
}

// Creates the child without tying it to a cell; op_cell_add_component does that afterwards. What
// is left on args goes to the kernel for the new component.
int add_component(DBHandle c, const char* name, const char* class_name, ui_arg_cursor* args) {
  static const char* const who = "Table AddComponent";
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: New component name is NULL", who);
    return -1;
  }
  // The name has to be unused in the whole device, not just within the table.
  if (_ui_krn_find_in_device(_ui_krn_get_device(c), name) != DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: A component called '%s' already exists", who, name);
    return -1;
  }
  if (class_name == nullptr || *class_name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: New component class is NULL", who);
    return -1;
  }
  const DBHandle child = _ui_krn_vadd_component(c, name, class_name, args);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create new %s instance under %s for %s",
                  "table_do_operation", class_name, path(c), name);
    return -1;
  }
  settle_child(c, child);
  return 0;
}

// Checks the source, the new name and the class first and creates the copy last, so a refused
// request leaves the table as it was. The source is sought in the named device, while the new name
// is tested in the table's own.
int copy_component(DBHandle c, const char* device, const char* source_name, const char* name) {
  static const char* const who = "Table CopyComponent";
  if (device == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Source device name is NULL", who);
    return -1;
  }
  if (source_name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Source component name is NULL", who);
    return -1;
  }
  const DBHandle source = _ui_mgr_find_component(device, source_name);
  if (source == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Could not find component named <%s> in device <%s>", who,
                  source_name, device);
    return -1;
  }
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: New component name is NULL", who);
    return -1;
  }
  if (_ui_krn_find_in_device(_ui_krn_get_device(c), name) != DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: A component called \"%s\" already exists", who, name);
    return -1;
  }
  const int class_id = _ui_krn_get_class_id(source);
  if (class_id < 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Invalid source component class", who);
    return -1;
  }
  // The copy takes its class from the source, so that class has to be one a table accepts as a
  // child.
  if (_ui_krn_child_class_allowed(UI_Table_Class, class_id) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: %s is not a valid component class", who,
                  _ui_krn_get_type_name(source));
    return -1;
  }
  const DBHandle child = _ui_krn_copy_instance(c, name, source);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create new %s instance under %s for %s",
                  "table_do_operation", _ui_krn_get_type_name(source), path(c), name);
    return -1;
  }
  settle_child(c, child);
  return 0;
}

int delete_component(DBHandle c, const char* name) {
  static const char* const who = "Table DeleteComponent";
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Component name is NULL", who);
    return -1;
  }
  const DBHandle child = _ui_krn_find_in_device(_ui_krn_get_device(c), name);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Could not find component named <%s>", who, name);
    return -1;
  }
  // Measured while the child still exists. tall means the child may be the one that set the row
  // height: with rows of 30 a child of 30 counts, one of 20 does not.
  const bool tall = managed(c) && table_children_height(c, child) >= get(c, UI_list_item_height_Attr);
  // Also looked up before the deletion. The cell keeps its reference if the deletion fails and
  // loses it after success.
  Cell* holder = table_find_child_cell(c, child, nullptr, nullptr);
  if (_ui_krn_delete_component(c, name) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to delete component instance of %s under %s",
                  "table_do_operation", name, path(c));
    return -1;
  }
  if (holder != nullptr) holder->component = DB_HANDLE_ERROR;
  if (tall) {
    // Setting 0 makes table_scroll_extents measure the rows anew, which lets them shrink;
    // settle_child can only grow them.
    put(c, UI_list_item_height_Attr, 0);
    table_scroll_extents(c, false);
    table_layout(c);
    table_update(c, kUpdateLayout);
  }
  return 0;
}

// A cell can hold a handle whose component no longer exists, so the key is tested before it is
// handed out. Callers need to compare just with DB_HANDLE_ERROR.
DBHandle cell_child(DBHandle c, int row, int column) {
  const Cell* cell = table_cell(c, row, column);
  if (cell == nullptr || cell->component == DB_HANDLE_ERROR || db_key_is_valid(cell->component) == 0)
    return DB_HANDLE_ERROR;
  return cell->component;
}

// The cell's Component set by name, as CellModify sets it.
int put_cell_child(DBHandle c, int row, int column, const char* name) {
  // An attribute list built by hand: id, value, closing 0. The array has to live until
  // table_cell_modify has read it through the cursor.
  const intptr_t words[] = {UI_component_Attr, reinterpret_cast<intptr_t>(name), 0};
  ui_arg_cursor pairs(words);
  return table_cell_modify(c, row, column, &pairs);
}

// ---- Hover text ------------------------------------------------------------------------------

int display_text(DBHandle c, ui_arg_cursor* args) {
  // The point is the question; rect, label and help are outputs, and a null one is skipped.
  // Without a point nothing is hit, which gives a null label and the default help text.
  const auto* point = static_cast<const ui_arg_point*>(args->next_ptr());
  auto* rect = static_cast<int*>(args->next_ptr());
  auto** label = static_cast<char16_t**>(args->next_ptr());
  auto** help = static_cast<char16_t**>(args->next_ptr());
  int row = -1, column = -1;
  if (point != nullptr) {
    // Moves the point into the cells' space. With decoration 2 and a row header of 40, x 30
    // becomes -12 and lies over the row headers, while x 50 becomes 8 and lies over the cells.
    const int x = point->x - get(c, kRowHeaderWidth) - get(c, UI_left_decor_dim_Attr);
    const int y = point->y - get(c, kColumnHeaderHeight) - get(c, UI_top_decor_dim_Attr);
    if (x >= 0 || y >= 0) {
      row = y >= 0 ? table_hit_row(c, y, true) : -1;
      column = x >= 0 ? table_hit_column(c, x, nullptr, true) : -1;
      // Inside the cell area both must be hit. Otherwise a point beyond the last row would pass
      // for a column header.
      if (x >= 0 && y >= 0 && (row < 0 || column < 0)) row = column = -1;
    }
  }
  int position = -1;
  encode_position(c, row, column, &position);
  Rect r;
  if (position >= 0) table_element_rect(c, position, false, &r);
  if (rect != nullptr) {
    // The caller's rectangle is four plain ints: x, y, width and height, not right and bottom.
    const int words[4] = {r.x, r.y, r.w, r.h};
    std::memcpy(rect, words, sizeof words);
  }
  const char16_t* text = nullptr;
  if (row >= 0 && column >= 0) {
    if (const Cell* cell = table_cell(c, row, column); cell != nullptr) text = cell->label;
  } else if (row >= 0) {
    const Wides labels(c, UI_row_labels_Attr);
    if (row < labels.n) text = labels[row];
  } else if (column >= 0) {
    const Wides labels(c, UI_column_labels_Attr);
    if (column < labels.n) text = labels[column];
  }
  // Null says that nothing was hit; an empty string says that what was hit has no label. A string
  // handed out here is a copy for the caller.
  if (label != nullptr) *label = position >= 0 ? wstr_dup(text != nullptr ? text : u"") : nullptr;
  if (help != nullptr) {
    const char16_t* tip = nullptr;
    bool found = false;
    if (row >= 0 && column >= 0) {
      if (const Cell* cell = table_cell(c, row, column); cell != nullptr) {
        tip = cell->help;
        found = true;
      }
    } else if (column >= 0 && row < 0) {
      const Wides helps(c, kColumnHelpText);
      tip = column < helps.n ? helps[column] : nullptr;
      found = true;
    }
    // found separates a cell or column header that has no help from a place that is not asked for
    // its own. The first gives an empty text; row headers and empty space get the table's default
    // help.
    if (!found) tip = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_default_help_text_Attr));
    *help = wstr_dup(tip != nullptr ? tip : u"");
  }
  return 0;
}

// ---- Trail replay ------------------------------------------------------------------------------

// Scrolls the row and column a position names into view.
void show_position(DBHandle c, int position) {
  int row = -1, column = -1;
  // A row-only or column-only position scrolls along one axis, and -1 scrolls nothing.
  if (!split_position(c, position, &row, &column)) return;
  if (row >= 0) table_show_row(c, row, true, true);
  if (column >= 0) table_show_column(c, column, true, true);
}

// The row and column of a recorded cell; an empty name stands for none,
// a name that must be there and is not fails (with its message).
bool recorded_cell(DBHandle c, const char* row_name, const char* column_name, bool required, int* row,
                   int* column) {
  *row = -1;
  *column = -1;
  // With required set, a null or empty name goes to the lookup too and can fail there; otherwise
  // it is skipped and the index stays -1.
  if (required || (row_name != nullptr && *row_name != 0))
    if ((*row = table_row_index(c, row_name, 1)) < 0) return false;
  if (required || (column_name != nullptr && *column_name != 0))
    if ((*column = table_column_index(c, column_name, 1)) < 0) return false;
  return true;
}

int replay(DBHandle c, ui_arg_cursor* args, bool* handled) {
  *handled = true;
  // The action id is consumed before it is known whether the table handles it; op_replay_action
  // keeps a copy of the cursor for that case.
  const int action = args->next_int();
  if (action == UI_Select_Action || action == UI_Activate_Action) {
    const int n = args->next_int();
    const auto* names = static_cast<const char* const*>(args->next_ptr());
    _ui_krn_display_menu_path(c);
    // A count of 0 needs no name list. A negative count, a positive count without a list, or a
    // selection that check_cell_selection rejects ends the replay before the help event.
    if (n < 0 || (n > 0 && names == nullptr) || check_cell_selection(c, n, names) != 0) return -1;
    _ui_help_event(c, 1);
    return table_replay_selection(c, action, n, names);
  }
  const bool positional = action == UI_Arm_Action || action == UI_Disarm_Action ||
                          action == UI_RButtonArm_Action || action == UI_Trigger_Action ||
                          action == UI_Drag_Action || action == UI_Drop_Action ||
                          action == UI_DragOver_Action || action == UI_DragEnter_Action;
  if (!positional) {
    *handled = false;
    return 0;
  }
  const char* row_name = text_arg(args);
  const char* column_name = text_arg(args);
  _ui_krn_display_menu_path(c);
  int row = -1, column = -1;
  // Disarm needs both names to resolve, because it moves the focus to that cell; the other actions
  // accept a row alone, a column alone or neither.
  if (!recorded_cell(c, row_name, column_name, action == UI_Disarm_Action, &row, &column)) return -1;
  int position = -1;
  if (!encode_position(c, row, column, &position)) return -1;
  switch (action) {
    case UI_Arm_Action:
      // Arming scrolls for a real cell but not for a whole row or column; the anchor is set in
      // either case.
      if (row >= 0 && column >= 0) show_position(c, position);
      _ui_help_event(c, 1);
      return set_position_by_index(c, UI_set_anchor_cell_by_index_Op, row, column);
    case UI_Disarm_Action:
      show_position(c, position);
      table_set_focus_cell(c, position, 0, true);
      return 0;
    case UI_RButtonArm_Action:
    case UI_Trigger_Action:
      // The actions from here on record where they happened, then share the scrolling and the help
      // event after the switch.
      put(c, UI_last_entered_item_id_Attr, position);
      break;
    case UI_Drag_Action: put(c, UI_drag_item_index_Attr, position); break;
    // Reached by Drop, DragOver and DragEnter, the remaining actions the positional test lets
    // through.
    default: put(c, UI_drop_item_index_Attr, position); break;
  }
  if (position >= 0) show_position(c, position);
  _ui_help_event(c, 1);
  return 0;
}

// ---- The operations ---------------------------------------------------------------------------

// What the class leaves, and the internal operations whose arguments were
// not taken here, go to the superclass unchanged.
int table_super(DBHandle c, int operation, ui_arg_cursor* args) {
  // Without a saved superclass routine the operation is refused with -1.
  return g_table_super_do_operation != nullptr ? g_table_super_do_operation(c, operation, args) : -1;
}

// What a row or column operation works on: rows or columns, their names,
// their count and the routines that change them.
struct Lines {
  bool rows;
  int names_attribute;
  int count;
  // The row and column routines share one signature, so one set of pointer types serves both and
  // the handlers call them without a further branch.
  decltype(&InsertRows) insert;
  decltype(&DeleteRows) remove;
  decltype(&MoveRows) move;
};

Lines lines_of(DBHandle c, int operation) {
  // Ids not in this list are taken as column operations, so a new row operation has to be added
  // here or it would change columns.
  const bool rows = operation == UI_insert_row_Op || operation == UI_insert_row_by_index_Op ||
                    operation == UI_insert_rows_Op || operation == UI_insert_rows_by_index_Op ||
                    operation == UI_delete_row_Op || operation == UI_delete_row_by_index_Op ||
                    operation == UI_delete_rows_Op || operation == UI_delete_rows_by_index_Op ||
                    operation == UI_move_rows_Op || operation == UI_move_rows_by_index_Op;
  return {rows,
          rows ? UI_row_names_Attr : UI_column_names_Attr,
          rows ? row_count(c) : column_count(c),
          rows ? InsertRows : InsertColumns,
          rows ? DeleteRows : DeleteColumns,
          rows ? MoveRows : MoveColumns};
}

int op_insert_line(DBHandle c, int operation, ui_arg_cursor* args) {
  const Lines lines = lines_of(c, operation);
  const bool by_index = operation == UI_insert_row_by_index_Op ||
                        operation == UI_insert_column_by_index_Op;
  const int reference = by_index ? clamped(args->next_int(), lines.count)
                                 : table_name_index(c, lines.names_attribute, text_arg(args));
  const char* name = text_arg(args);
  if (name == nullptr)
    return refuse_plain(lines.rows ? (by_index ? "Table InsertRowByIndex: No row specified"
                                         : "Table InsertRow: No row specified")
                             : (by_index ? "Table InsertColumnByIndex: No column specified"
                                         : "Table InsertColumn: No column specified"));
  // The single name is passed as a list of one, and the arguments still on the cursor go along to
  // the insert routine.
  return lines.insert(c, reference, 1, &name, args);
}

int op_insert_lines(DBHandle c, int operation, ui_arg_cursor* args) {
  const Lines lines = lines_of(c, operation);
  const bool by_index = operation == UI_insert_rows_by_index_Op ||
                        operation == UI_insert_columns_by_index_Op;
  const int reference = by_index ? clamped(args->next_int(), lines.count)
                                 : table_name_index(c, lines.names_attribute, text_arg(args));
  const int n = args->next_int();
  const auto* names = static_cast<const char* const*>(args->next_ptr());
  // Tested before the null check, so a count of 0 succeeds even without a list.
  if (n == 0) return 0;
  if (n < 0 || names == nullptr)
    return refuse_plain(lines.rows ? (by_index ? "Table InsertRowsByIndex: No rows specified"
                                         : "Table InsertRows: No rows specified")
                             : (by_index ? "Table InsertColumnsByIndex: No columns specified"
                                         : "Table InsertColumns: No columns specified"));
  return lines.insert(c, reference, n, names, args);
}

int op_delete_line(DBHandle c, int operation, ui_arg_cursor* args) {
  const Lines lines = lines_of(c, operation);
  const char* name = text_arg(args);
  // One of the two lists is filled and the other is null: names here, indices in
  // op_delete_line_by_index.
  return lines.remove(c, 1, nullptr, &name);
}

int op_delete_line_by_index(DBHandle c, int operation, ui_arg_cursor* args) {
  const Lines lines = lines_of(c, operation);
  // Not clamped, unlike an insert reference: clamping would turn an index past the end into the
  // last line and delete that.
  const int index = args->next_int();
  return lines.remove(c, 1, &index, nullptr);
}

int op_delete_lines(DBHandle c, int operation, ui_arg_cursor* args) {
  const Lines lines = lines_of(c, operation);
  const bool by_index = operation == UI_delete_rows_by_index_Op ||
                        operation == UI_delete_columns_by_index_Op;
  const int n = args->next_int();
  void* entries = args->next_ptr();
  if (n == 0) return 0;
  if (n < 0 || entries == nullptr)
    return refuse_plain(lines.rows ? (by_index ? "Table DeleteRowsByIndex: No rows specified"
                                         : "Table DeleteRows: No rows specified")
                             : (by_index ? "Table DeleteColumnsByIndex: No columns specified"
                                         : "Table DeleteColumns: No columns specified"));
  // The same pointer is an array of ints or of strings depending on the id, so by_index has to
  // agree with what the caller passed.
  return by_index ? lines.remove(c, n, static_cast<const int*>(entries), nullptr)
                  : lines.remove(c, n, nullptr, static_cast<const char* const*>(entries));
}

int op_move_lines(DBHandle c, int operation, ui_arg_cursor* args) {
  const Lines lines = lines_of(c, operation);
  const bool by_index = operation == UI_move_rows_by_index_Op ||
                        operation == UI_move_columns_by_index_Op;
  // The target is read like an insert reference, clamped as an index or looked up as a name. The
  // entries to move are passed on as they are.
  const int target = by_index ? clamped(args->next_int(), lines.count)
                              : table_name_index(c, lines.names_attribute, text_arg(args));
  const int n = args->next_int();
  void* entries = args->next_ptr();
  if (n == 0) return 0;
  if (n < 0 || entries == nullptr)
    return refuse_plain(lines.rows ? (by_index ? "Table MoveRowsByIndex: No rows specified"
                                         : "Table MoveRows: No rows specified")
                             : (by_index ? "Table MoveColumnsByIndex: No columns specified"
                                         : "Table MoveColumns: No columns specified"));
  return by_index ? lines.move(c, target, n, static_cast<const int*>(entries), nullptr)
                  : lines.move(c, target, n, nullptr, static_cast<const char* const*>(entries));
}

// default

int op_row_modify(DBHandle c, int operation, ui_arg_cursor* args) {
  // Serves modify, inquire and retrieve, by name and by index. An index id missing from this test
  // would have its integer argument read as a name pointer.
  const bool by_index = operation == UI_row_index_modify_Op ||
                        operation == UI_row_index_inquire_Op ||
                        operation == UI_row_index_retrieve_Op;
  int row = -1;
  if (!line_arg(c, args, by_index, true, &row)) return -1;
  if (operation == UI_row_modify_Op || operation == UI_row_index_modify_Op)
    return RowModify(c, row, args);
  // Copied after the row argument and before RowInquire moves the cursor, so that inquired can
  // walk the same list again.
  const ui_arg_cursor start(*args);
  return inquired(RowInquire(c, row, args), start,
                  operation == UI_row_retrieve_Op || operation == UI_row_index_retrieve_Op);
}

// Follows the same steps as op_row_modify, with line_arg told to resolve a column.
int op_column_modify(DBHandle c, int operation, ui_arg_cursor* args) {
  const bool by_index = operation == UI_column_index_modify_Op ||
                        operation == UI_column_index_inquire_Op ||
                        operation == UI_column_index_retrieve_Op;
  int column = -1;
  if (!line_arg(c, args, by_index, false, &column)) return -1;
  if (operation == UI_column_modify_Op || operation == UI_column_index_modify_Op)
    return table_column_modify(c, column, args);
  const ui_arg_cursor start(*args);
  return inquired(table_column_inquire(c, column, args), start,
                  operation == UI_column_retrieve_Op ||
                      operation == UI_column_index_retrieve_Op);
}

// Works like the row and column forms, except that two arguments, row then column, come before the
// attributes.
int op_cell_modify(DBHandle c, int operation, ui_arg_cursor* args) {
  const bool by_index = operation == UI_cell_index_modify_Op ||
                        operation == UI_cell_index_inquire_Op ||
                        operation == UI_cell_index_retrieve_Op;
  int row = -1, column = -1;
  if (!cell_args(c, args, by_index, &row, &column)) return -1;
  if (operation == UI_cell_modify_Op || operation == UI_cell_index_modify_Op)
    return table_cell_modify(c, row, column, args);
  const ui_arg_cursor start(*args);
  return inquired(table_cell_inquire(c, row, column, args), start,
                  operation == UI_cell_retrieve_Op || operation == UI_cell_index_retrieve_Op);
}

// The component in the cell a cell component operation names, by name or
// index; the error handle when there is none.
DBHandle cell_component_arg(DBHandle c, int operation, ui_arg_cursor* args) {
  // These are the by-index ids of the four handlers below; the add, copy and delete handlers test
  // their own id instead.
  const bool by_index = operation == UI_cell_index_component_modify_Op ||
                        operation == UI_cell_index_component_inquire_Op ||
                        operation == UI_cell_index_component_retrieve_Op ||
                        operation == UI_cell_index_component_do_operation_Op;
  int row = -1, column = -1;
  if (!cell_args(c, args, by_index, &row, &column)) return DB_HANDLE_ERROR;
  return cell_child(c, row, column);
}

int op_cell_component_modify(DBHandle c, int operation, ui_arg_cursor* args) {
  const DBHandle child = cell_component_arg(c, operation, args);
  // The remaining arguments go to the child itself, not to the cell. A cell without a live
  // component gives -1.
  return child != DB_HANDLE_ERROR ? _ui_krn_vmodify(child, args) : -1;
}

int op_cell_component_inquire(DBHandle c, int operation, ui_arg_cursor* args) {
  const DBHandle child = cell_component_arg(c, operation, args);
  return child != DB_HANDLE_ERROR ? _ui_krn_vinquire(child, args) : -1;
}

int op_cell_component_retrieve(DBHandle c, int operation, ui_arg_cursor* args) {
  const DBHandle child = cell_component_arg(c, operation, args);
  return child != DB_HANDLE_ERROR ? _ui_krn_vretrieve(child, args) : -1;
}

int op_cell_component_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  const DBHandle child = cell_component_arg(c, operation, args);
  if (child == DB_HANDLE_ERROR) return -1;
  // The child's operation id follows the cell arguments, and what comes after it belongs to that
  // operation.
  const int child_operation = args->next_int();
  return _ui_krn_class_do_voperation(child, child_operation, args);
}

int op_cell_add_component(DBHandle c, int operation, ui_arg_cursor* args) {
  int row = -1, column = -1;
  // The cell is resolved before the child is created, so a wrong row or column leaves no component
  // behind.
  if (!cell_args(c, args, operation == UI_cell_index_add_component_Op, &row, &column)) return -1;
  const char* name = text_arg(args);
  const char* class_name = text_arg(args);
  if (add_component(c, name, class_name, args) != 0) return -1;
  // The child exists by now but no cell refers to it; this sets the cell's component by name.
  return put_cell_child(c, row, column, name);
}

int op_cell_copy_component(DBHandle c, int operation, ui_arg_cursor* args) {
  int row = -1, column = -1;
  // The cell is checked before copying starts. The arguments after it are source device, source
  // name and new name, in that order.
  if (!cell_args(c, args, operation == UI_cell_index_copy_component_Op, &row, &column)) return -1;
  const char* device = text_arg(args);
  const char* source = text_arg(args);
  const char* name = text_arg(args);
  if (copy_component(c, device, source, name) != 0) return -1;
  return put_cell_child(c, row, column, name);
}

int op_cell_delete_component(DBHandle c, int operation, ui_arg_cursor* args) {
  int row = -1, column = -1;
  if (!cell_args(c, args, operation == UI_cell_index_delete_component_Op, &row, &column))
    return -1;
  const DBHandle child = cell_child(c, row, column);
  if (child == DB_HANDLE_ERROR) return -1;
  // The name is duplicated because the component it is read from goes away inside
  // delete_component, which works with the name throughout.
  char* name = str_dup(_ui_krn_component_name(child));
  const int result = delete_component(c, name);
  freemem(name);
  return result;
}

// default

int op_get_position(DBHandle c, int operation, ui_arg_cursor* args) {
  return get_position_names(c, operation, args);
}

int op_get_position_index(DBHandle c, int operation, ui_arg_cursor* args) {
  return get_position_indices(c, operation, args);
}

int op_set_position(DBHandle c, int operation, ui_arg_cursor* args) {
  return set_position_by_names(c, operation, args);
}

int op_set_position_by_index(DBHandle c, int operation, ui_arg_cursor* args) {
  // Separate statements keep the order of the reads: row, then column.
  const int row = args->next_int();
  const int column = args->next_int();
  return set_position_by_index(c, operation, row, column);
}

int op_select_cells(DBHandle c, int operation, ui_arg_cursor* args) {
  const bool rows = operation == UI_select_row_cells_Op ||
                    operation == UI_select_row_cells_by_index_Op;
  const bool by_index = operation == UI_select_row_cells_by_index_Op ||
                        operation == UI_select_column_cells_by_index_Op;
  const int n = args->next_int();
  void* entries = args->next_ptr();
  const bool select = args->next_int() != 0;
  if (n == 0) return 0;
  if (n < 0 || entries == nullptr)
    return refuse_plain(rows ? (by_index ? "Table SelectRowCellsByIndex: No rows specified"
                                         : "Table SelectRowCells: No rows specified")
                             : (by_index ? "Table SelectColumnCellsByIndex: No columns specified"
                                         : "Table SelectColumnCells: No columns specified"));
  // Selecting whole rows or columns needs a policy that allows several cells, so another policy is
  // refused before the entries are looked at.
  const int policy = get(c, UI_selection_policy_Attr);
  if (policy != kMultipleSelect && policy != kExtendedSelect)
    return refuse_plain("Table needs to be either UI_MULTIPLE_SELECT or UI_EXTENDED_SELECT");
  // The entries are resolved into this list first, so one bad name or index returns -1 before the
  // selection has changed.
  std::vector<int> lines;
  for (int i = 0; i < n; ++i) {
    int index = -1;
    if (by_index) {
      index = static_cast<const int*>(entries)[i];
      if (index < 0 || index >= (rows ? row_count(c) : column_count(c))) return -1;
    } else {
      const char* name = static_cast<const char* const*>(entries)[i];
      index = rows ? table_row_index(c, name, 1) : table_column_index(c, name, 1);
      if (index < 0) return -1;
    }
    lines.push_back(index);
  }
  return rows ? table_select_row_cells(c, lines, select) : table_select_column_cells(c, lines, select);
}

int op_set_cell_labels(DBHandle c, int operation, ui_arg_cursor* args) {
  const bool rows = operation == UI_set_row_cell_labels_Op;
  int index = -1;
  // Both label operations go by name, hence the fixed false. The one text is passed on as a list
  // of one.
  if (!line_arg(c, args, false, rows, &index)) return -1;
  const auto* text = static_cast<const char16_t*>(args->next_ptr());
  return rows ? table_set_row_cell_labels(c, index, 1, &text, true)
              : table_set_column_cell_labels(c, index, 1, &text, true);
}

int op_add_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const char* name = text_arg(args);
  const char* class_name = text_arg(args);
  return add_component(c, name, class_name, args);
}

int op_copy_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const char* device = text_arg(args);
  const char* source = text_arg(args);
  const char* name = text_arg(args);
  return copy_component(c, device, source, name);
}

int op_delete_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return delete_component(c, text_arg(args));
}

int op_set_font(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const char* name = text_arg(args);
  const int style = args->next_int();
  const double size = args->next_double();
  // Follow-up work for a changed font runs when the update reports 1; the operation returns 0
  // either way.
  if (_ui_comp_update_font(c, name, style, size) == 1) table_post_modify(c, UI_font_class_Attr);
  return 0;
}

int op_get_display_text(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return display_text(c, args);
}

int op_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  // Taken before replay reads the action, so an action the table does not handle reaches the
  // superclass with its arguments complete.
  ui_arg_cursor from_start(*args);
  bool handled = false;
  const int result = replay(c, args, &handled);
  return handled ? result : table_super(c, operation, &from_start);
}

int op_get_line_index(DBHandle c, int operation, ui_arg_cursor* args) {
  const bool rows = operation == UI_get_row_index_Op;
  // The message does not end the operation: the index is still looked up and handed back through
  // out, which may be null.
  _ui_msg_error(UI_MSG_APPLICATION,
                rows ? "Table UI_get_row_index_Op is obsolete - use UI_row_inquire_Op"
                     : "Table UI_get_column_index_Op is obsolete - use UI_column_inquire_Op");
  const char* name = text_arg(args);
  auto* out = static_cast<int*>(args->next_ptr());
  const int index = rows ? table_row_index(c, name, 1) : table_column_index(c, name, 1);
  if (index < 0) return -1;
  if (out != nullptr) *out = index;
  return 0;
}

int op_reset_column_width(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  // Here too the request is carried out after the message, provided the column is found.
  _ui_msg_error(UI_MSG_APPLICATION,
                "Table UI_reset_column_width_Op is obsolete - use UI_column_modify_Op");
  const int column = table_column_index(c, text_arg(args), 1);
  const int force = args->next_int();
  if (column < 0) return -1;
  return table_fit_column_width(c, column, force);
}

int op_redraw(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  // Forgets the drag position; nothing is drawn or invalidated here.
  put(c, UI_drag_item_index_Attr, -1);
  return 0;
}

int op_insert_key(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  table_key_press(c, args->next_int(), true);
  return 0;
}

int op_drag_hover(DBHandle c, int operation, ui_arg_cursor* args) {
  // A point of the table, taken into the cells' space: left of the
  // cells lies over the row headers, above them over the column headers.
  if (operation == UI_drag_hover_Op) _ui_dnd_find_target(c);
  // A braced list is evaluated left to right, so the two reads yield x and then y.
  const int point[2] = {args->next_int() - get(c, UI_left_decor_dim_Attr) - get(c, kRowHeaderWidth),
                        args->next_int() - get(c, UI_top_decor_dim_Attr) - get(c, kColumnHeaderHeight)};
  auto* hit = static_cast<int*>(args->next_ptr());
  // The hit flag below is read from the drop position, so the event that works out the position
  // has to come first.
  table_event(c, 0, kEvDropOver, 0, 0, point);
  if (hit != nullptr) *hit = get(c, UI_drop_item_index_Attr) >= 0 ? 1 : 0;
  return 0;
}

int op_drag_leave(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  // No point goes with this event, as there is no place in the table to report.
  table_event(c, 0, kEvDropLeft, 0, 0, nullptr);
  return 0;
}

int op_drag_start(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  table_event(c, 0, kEvDragStart, 0, 0, nullptr);
  return 0;
}

int op_take_focus_on_action(DBHandle c, int operation, ui_arg_cursor* args) {
  // Looked at on a copy: the superclass reads the others from the start.
  ui_arg_cursor peek(*args);
  const int action = peek.next_int();
  if (action == UI_Trigger_Action || action == UI_Focus_Action) {
    // The answer is 0 for these two actions. For others args is still at its start when the
    // superclass gets it.
    if (auto* flag = static_cast<int*>(peek.next_ptr()); flag != nullptr) *flag = 0;
    return 0;
  }
  return table_super(c, operation, args);
}

int op_popup_allowed(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* args) {
  // The answer is 0 whatever the component and its state.
  if (auto* flag = static_cast<int*>(args->next_ptr()); flag != nullptr) *flag = 0;
  return 0;
}

int op_action_dismisses(DBHandle c, int operation, ui_arg_cursor* args) {
  // Reading from a copy leaves args whole for the superclass, which has to see the action id
  // again.
  ui_arg_cursor peek(*args);
  const int action = peek.next_int();
  if (action == UI_Select_Action) {
    if (auto* flag = static_cast<int*>(peek.next_ptr()); flag != nullptr)
      *flag = get(c, UI_closing_Attr);
    return 0;
  }
  return table_super(c, operation, args);
}

int op_show_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto child = static_cast<DBHandle>(args->next_int());
  int row = -1, column = -1;
  // A child that sits in no cell, or a table that is not managed, has nothing to scroll to; the
  // operation still succeeds.
  if (managed(c) && table_find_child_cell(c, child, &row, &column) != nullptr) {
    // The single | makes both calls run; || would skip the row once the column had moved. One
    // update then covers both.
    const int moved = table_show_column(c, column, false, false) | table_show_row(c, row, false, false);
    if (moved != 0) table_update(c, kUpdateCells);
  }
  return 0;
}

// default


// The ids the Table registers (the kernel asks the last six of the class
// before it delivers an action and when it replays one).
// clang-format off
#define UI_TABLE_OPERATIONS(X) \
  X(UI_insert_row_Op, op_insert_line) \
  X(UI_insert_row_by_index_Op, op_insert_line) \
  X(UI_insert_rows_Op, op_insert_lines) \
  X(UI_insert_rows_by_index_Op, op_insert_lines) \
  X(UI_delete_row_Op, op_delete_line) \
  X(UI_delete_row_by_index_Op, op_delete_line_by_index) \
  X(UI_delete_rows_Op, op_delete_lines) \
  X(UI_delete_rows_by_index_Op, op_delete_lines) \
  X(UI_move_rows_Op, op_move_lines) \
  X(UI_move_rows_by_index_Op, op_move_lines) \
  X(UI_insert_column_Op, op_insert_line) \
  X(UI_insert_column_by_index_Op, op_insert_line) \
  X(UI_insert_columns_Op, op_insert_lines) \
  X(UI_insert_columns_by_index_Op, op_insert_lines) \
  X(UI_delete_column_Op, op_delete_line) \
  X(UI_delete_column_by_index_Op, op_delete_line_by_index) \
  X(UI_delete_columns_Op, op_delete_lines) \
  X(UI_delete_columns_by_index_Op, op_delete_lines) \
  X(UI_move_columns_Op, op_move_lines) \
  X(UI_move_columns_by_index_Op, op_move_lines) \
  X(UI_get_anchor_cell_Op, op_get_position) \
  X(UI_get_focus_cell_Op, op_get_position) \
  X(UI_get_last_entered_cell_Op, op_get_position) \
  X(UI_get_drag_cell_Op, op_get_position) \
  X(UI_get_drop_cell_Op, op_get_position) \
  X(UI_get_anchor_cell_index_Op, op_get_position_index) \
  X(UI_get_focus_cell_index_Op, op_get_position_index) \
  X(UI_get_last_entered_cell_index_Op, op_get_position_index) \
  X(UI_get_drag_cell_index_Op, op_get_position_index) \
  X(UI_get_drop_cell_index_Op, op_get_position_index) \
  X(UI_set_anchor_cell_Op, op_set_position) \
  X(UI_set_focus_cell_Op, op_set_position) \
  X(UI_set_anchor_cell_by_index_Op, op_set_position_by_index) \
  X(UI_set_focus_cell_by_index_Op, op_set_position_by_index) \
  X(UI_row_modify_Op, op_row_modify) \
  X(UI_row_inquire_Op, op_row_modify) \
  X(UI_row_retrieve_Op, op_row_modify) \
  X(UI_column_modify_Op, op_column_modify) \
  X(UI_column_inquire_Op, op_column_modify) \
  X(UI_column_retrieve_Op, op_column_modify) \
  X(UI_cell_modify_Op, op_cell_modify) \
  X(UI_cell_inquire_Op, op_cell_modify) \
  X(UI_cell_retrieve_Op, op_cell_modify) \
  X(UI_row_index_modify_Op, op_row_modify) \
  X(UI_row_index_inquire_Op, op_row_modify) \
  X(UI_row_index_retrieve_Op, op_row_modify) \
  X(UI_column_index_modify_Op, op_column_modify) \
  X(UI_column_index_inquire_Op, op_column_modify) \
  X(UI_column_index_retrieve_Op, op_column_modify) \
  X(UI_cell_index_modify_Op, op_cell_modify) \
  X(UI_cell_index_inquire_Op, op_cell_modify) \
  X(UI_cell_index_retrieve_Op, op_cell_modify) \
  X(UI_cell_component_modify_Op, op_cell_component_modify) \
  X(UI_cell_component_inquire_Op, op_cell_component_inquire) \
  X(UI_cell_component_retrieve_Op, op_cell_component_retrieve) \
  X(UI_cell_component_do_operation_Op, op_cell_component_do_operation) \
  X(UI_cell_add_component_Op, op_cell_add_component) \
  X(UI_cell_copy_component_Op, op_cell_copy_component) \
  X(UI_cell_delete_component_Op, op_cell_delete_component) \
  X(UI_cell_index_component_modify_Op, op_cell_component_modify) \
  X(UI_cell_index_component_inquire_Op, op_cell_component_inquire) \
  X(UI_cell_index_component_retrieve_Op, op_cell_component_retrieve) \
  X(UI_cell_index_component_do_operation_Op, op_cell_component_do_operation) \
  X(UI_cell_index_add_component_Op, op_cell_add_component) \
  X(UI_cell_index_copy_component_Op, op_cell_copy_component) \
  X(UI_cell_index_delete_component_Op, op_cell_delete_component) \
  X(UI_select_row_cells_Op, op_select_cells) \
  X(UI_select_column_cells_Op, op_select_cells) \
  X(UI_select_row_cells_by_index_Op, op_select_cells) \
  X(UI_select_column_cells_by_index_Op, op_select_cells) \
  X(UI_set_row_cell_labels_Op, op_set_cell_labels) \
  X(UI_set_column_cell_labels_Op, op_set_cell_labels) \
  X(UI_add_component_Op, op_add_component) \
  X(UI_copy_component_Op, op_copy_component) \
  X(UI_delete_component_Op, op_delete_component) \
  X(UI_set_font_Op, op_set_font) \
  X(UI_insert_key_Op, op_insert_key) \
  X(UI_take_focus_on_action_Op, op_take_focus_on_action) \
  X(UI_replay_action_Op, op_replay_action) \
  X(UI_drag_hover_Op, op_drag_hover) \
  X(UI_drag_over_Op, op_drag_hover) \
  X(UI_drag_leave_Op, op_drag_leave) \
  X(UI_drag_start_Op, op_drag_start)
// The obsolete ids and those other parts of the toolkit call.
#define UI_TABLE_UNLISTED_OPERATIONS(X) \
  X(UI_set_last_entered_cell_Op, op_set_position) \
  X(UI_set_drag_cell_Op, op_set_position) \
  X(UI_set_drop_cell_Op, op_set_position) \
  X(UI_set_last_entered_cell_by_index_Op, op_set_position_by_index) \
  X(UI_set_drag_cell_by_index_Op, op_set_position_by_index) \
  X(UI_set_drop_cell_by_index_Op, op_set_position_by_index) \
  X(UI_get_display_text_Op, op_get_display_text) \
  X(UI_get_row_index_Op, op_get_line_index) \
  X(UI_get_column_index_Op, op_get_line_index) \
  X(UI_reset_column_width_Op, op_reset_column_width) \
  X(UI_redraw_Op, op_redraw) \
  X(UI_popup_allowed_Op, op_popup_allowed) \
  X(UI_action_dismisses_Op, op_action_dismisses) \
  X(UI_show_item_Op, op_show_item)
// clang-format on

UI_OP_TABLE_DEFINE(kTableOps, UI_TABLE_OPERATIONS, UI_TABLE_UNLISTED_OPERATIONS)
}  // namespace

// Runs the handler that kTableOps_rows holds for the id, with table_super passed along for ids the
// table leaves to its superclass. A new operation needs a line in one of the two macro lists.
int table_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kTableOps_rows, table_super, c, operation, args);
}

// Registers the listed array alone, so an operation that should be known to the class belongs in
// the first macro list, not in the unlisted one.
int table_register_operations(DBHandle class_key) {
  return _ui_krn_add_action_attrs(class_key, kTableOps_listed, static_cast<int>(std::size(kTableOps_listed)));
}
}  // namespace tbl
