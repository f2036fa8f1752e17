// The Dock: a place in a dialog's layout that shows a whole modeless
// dialog instead of a window of its own, takes its size from it and gives
// it back when emptied or destroyed. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The Dock's class set-up (class 35); 0 or -1.
int _ui_dock_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                         ui_instance_methods* methods);
