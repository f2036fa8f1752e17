// The Tree's trail data methods.
#pragma once

#include "plat/types.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"

/// Writes the data of the Tree's action; 0, or -1 when it writes none.
int tree_write_trail_data(DBHandle c, int action);
/// Reads the data of a played line's action; 0, or -1 (the Tree unchanged).
int tree_read_trail_data(DBHandle c, int action, const WCHAR** cursor);
/// Puts both in the class's methods, keeping the superclass's for the
/// actions the Tree does not write.
void tree_trail_install(ui_instance_methods* m);
