// The windowless row of the back end's window operations: in the windowless
// display mode a component is a view, a rectangle in a tree of views that a
// window object hosts. These five operations answer for views what the
// Windows row answers for windows. The view tree itself is reached through
// the upcall table of uiplatform/view_upcalls.h.
#pragma once

#include "uikernel/db.h"
#include "uiplatform/view_upcalls.h"

int _ui_view_get_screen_pos(DBHandle component, int* x, int* y);
int _ui_view_map_point(ui_view* from, ui_view* to, int* x, int* y);
int _ui_view_redraw(ui_view* view, const int* rect, int flags);
int _ui_view_pointer_component(DBHandle* component);
int _ui_view_reparent(ui_view* view, ui_view* parent);
