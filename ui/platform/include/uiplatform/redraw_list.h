// The list of components whose redrawing is held back: {depth,
// component}, deepest first. Toolkit thread only.
#pragma once

#include "uikernel/db.h"

int _ui_redraw_list_add(DBHandle component);
int _ui_redraw_list_remove(DBHandle component);
/// Turns redrawing back on for the entries of the device (DB_HANDLE_ERROR:
/// all); 0, or -1 when a modify failed.
int _ui_redraw_list_enable(DBHandle device);
int _ui_redraw_list_free();
int _ui_redraw_list_pending();
