// What the Dialog and the Layout share as containers: adding and copying a
// child, placing an item in the grid, and answering where an item sits.
// Each caller names itself for the reports and hands in what it does
// differently (how a new child is shown, how ids are read).
#pragma once

#include "uikernel/db.h"
#include "uiresources/grid.h"

class ui_arg_cursor;

namespace comp {

/// The container's grid (its layout attribute), or null.
ui_grid_t* container_grid(DBHandle c);
/// Frees the container's grid and clears the attribute.
void drop_grid(DBHandle c);

/// Shows a child that just came into the container; 0, or -1 after
/// reporting under fn (and deleting the child).
using adopt_fn = int (*)(DBHandle c, DBHandle child, const char* fn);

/// Takes child out of the grid of its old parent (one with a layout
/// attribute) before it moves; 0, or -1 after reporting under fn. Whether
/// an attribute that holds no grid fails is the caller's choice.
int leave_grid(DBHandle old_parent, DBHandle child, const char* fn, const char* name, bool missing_grid_fails);

/// Whether the container is managed: 1 or 0, or -1 after reporting
/// "error determining if <kind> <..> is <state>" under fn and deleting child.
int managed_or_drop(DBHandle c, DBHandle child, const char* fn, const char* kind, const char* state);

/// AddComponent: name and class from the list, a sub-grid or a new child
/// shown through adopt. kind ("Dialog", "Layout") names the container.
int add_component(DBHandle c, ui_arg_cursor* args, const char* kind, const char* fn, adopt_fn adopt);
/// CopyComponent: device, source and new name from the list; a missing
/// source answers missing_source after its report.
int copy_component(DBHandle c, ui_arg_cursor* args, const char* kind, const char* fn, int missing_source,
                   adopt_fn adopt);

/// A grid position read from an attribute list; unset row and column are
/// -32768.
struct grid_place {
  int row = -32768, col = -32768, hcells = 1, vcells = 1, hresize = 1, vresize = 1;
  bool got_row = false, got_col = false;
  const char* sub = nullptr;
  bool set() const { return row != -32768 && col != -32768; }
};
/// Reads the value of a grid attribute id into p; false for another id
/// (its value is left unread).
bool read_grid_place(int id, ui_arg_cursor* args, grid_place* p);
/// Places item at p in the container's grid; 0, or -1 after reporting
/// under label (already placed, or the insertion failed).
int place_item(DBHandle c, DBHandle item, const char* label, const char* name, const grid_place& p);
/// Takes item out of its grid; 0, or -1 after reporting under label.
int unplace_item(DBHandle item, const char* label, const char* name);

/// Where an inquired item sits: its grid and cell, and what the cell holds.
struct item_place {
  ui_grid_t* grid = nullptr;
  int row = -1, col = -1;
  DBHandle component = DB_HANDLE_ERROR;
  ui_grid_t* subgrid = nullptr;
  bool empty = false;
};

/// The item named name (a child or a sub-grid) in the container's grid;
/// 0, or -1 after reporting under label that there is none.
int locate_item(DBHandle c, const char* label, const char* name, item_place* at);
/// What the cell (row, col) of grid g holds.
item_place cell_place(DBHandle c, ui_grid_t* g, int row, int col);

/// Reads the next attribute id of a list; 0 at its end (status set on a
/// fault by readers that check).
using next_id_fn = int (*)(const char* caller, DBHandle c, ui_arg_cursor* args, int* status);
/// The plain reader: the next int of the list.
int plain_next_id(const char* caller, DBHandle c, ui_arg_cursor* args, int* status);

/// Answers the (id, out) pairs of an item inquiry; the status the reader
/// left (0 when it has none to give), or -1 after reporting an id it does
/// not know. blank_missing_class gives "" as the class of a cell whose
/// component is not found.
int answer_item(DBHandle c, const char* label, const item_place& at, ui_arg_cursor* args, next_id_fn next,
                bool blank_missing_class);

}  // namespace comp
