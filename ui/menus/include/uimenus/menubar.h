// The MenuBar (class 13): a row of titles in a dialog, each the name of a
// MenuPane of the same dialog, wrapped into rows; selecting a title posts
// its menu below it, by the pointer, Alt, the arrows and mnemonics. Main
// thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uiplatform/keys.h"

/// The MenuBar's class set-up; 0 or -1.
int _ui_menubar_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                            ui_instance_methods* methods);
/// A key while the bar has the keyboard (a title highlighted or its menu
/// open): 1 when the key was a bare Alt the bar used, else 0 or -1.
int _ui_menubar_keyboard_CB(DBHandle menubar, ui_keycode_t key);
