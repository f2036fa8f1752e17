// The stack of open menus, bottom first. Toolkit thread only.
#pragma once

#include "uikernel/db.h"

void _ui_push_active_menu(DBHandle menu);
void _ui_pop_active_menu();
DBHandle _ui_top_active_menu();
DBHandle _ui_bottom_active_menu();
/// The count; a copy of the stack into out when given (room for the count).
int _ui_active_menu_count(DBHandle* out);
/// Forgets the stack (toolkit end, tests).
void _ui_active_menus_reset();
/// The first managed menu from menu (DB_HANDLE_ERROR: the bottom) up the
/// stack whose rectangle holds the point; DB_HANDLE_ERROR for none or for
/// a menu not on the stack.
DBHandle _ui_find_active_menu(DBHandle menu, int x, int y);
int _ui_point_in_active_menu(DBHandle menu, int x, int y);
