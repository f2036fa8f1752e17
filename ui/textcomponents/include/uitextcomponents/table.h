// The Table (class 31): a grid of cells in named rows and named columns,
// with row and column headers, locked leading rows and columns, three
// selections (cells, rows, columns) and a child component in any cell,
// kept wholly in the component's attributes. A position word names a cell
// by row x columns + column, a whole row by 0x10000000 + row, a whole
// column by 0x20000000 + column, or nothing by -1. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The class's set-up, given to the kernel as class 31's provider; 0 or -1.
int _ui_table_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                          ui_instance_methods* m);
