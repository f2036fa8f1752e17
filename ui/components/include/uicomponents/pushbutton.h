// The PushButton and StdButton: command buttons, menu items, tool buttons,
// links and title-bar buttons drawn through the caption services. Main
// thread only.
#pragma once

#include "plat/window.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The class set-up of PushButton (class 20) and StdButton (class 29).
int _ui_pushbtn_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* methods);
/// What a button that may be a menu item takes at its set-up: an
/// accelerator text becomes its key code (the text is cleared), and in a
/// menu the menu's font and colours stand where the defaults are.
void _ui_pushbtn_init_item_look(DBHandle c, bool in_menu);
/// A menu item chosen: its screen rectangle (null when unknown) goes into
/// its menu's fade block (_Rectangle) and the "MenuCommand" sound plays.
/// With fn, a menu whose block cannot be read is reported under fn.
void _ui_menu_item_chosen(DBHandle item, const RECT* screen, const char* fn);
