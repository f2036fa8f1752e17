// The CascadeButton (class 2): the button that owns a MenuPane and posts
// it, as an item of a menu (a submenu), as a drop-down button in a dialog
// and as a split button with a main part of its own. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The CascadeButton's class set-up; 0 or -1.
int _ui_cascadebtn_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                               ui_instance_methods* methods);
