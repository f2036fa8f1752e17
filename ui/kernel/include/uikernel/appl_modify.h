// The application's modification of a component: an attribute list applied
// through the class, with the message-id attributes turned into texts and
// the grid placement attributes gathered to place the component in its
// parent's layout at the end. Main thread only.
#pragma once

#include "uikernel/arglist.h"
#include "uikernel/db.h"

/// Applies the list (full 0 after creation: the resource attributes the
/// class key already gave are skipped). 0, -1, or the result of an _Action
/// entry; a refused entry is reported and the list goes on; with full 1
/// the result is then -1, after creation the component stays without it.
int _ui_krn_appl_vmodify(DBHandle component, int full, ui_arg_cursor* args);

/// Places component in its parent's Layout grid (in the named sub-grid when
/// given); the grid made by the first placement is stored. 0 or -1.
int _ui_krn_grid_insert(DBHandle component, const char* subgrid, int row, int col, int col_span, int row_span,
                        int col_size, int row_size);
/// Takes component out of its parent's Layout grid; 0 or -1.
int _ui_krn_grid_delete(DBHandle component);
/// A named sub-grid of one cell in component's Layout grid, placed by the
/// (attribute id, value) list: _GridRow and _GridCol are required, spans and
/// sizeabilities default to 1, _ParentGridName picks the grid it goes in.
/// Any other attribute is refused and nothing is made. 0 or -1.
int _ui_krn_vcreate_subgrid(DBHandle component, const char* name, ui_arg_cursor* args);
