// The ToolBar (class 34): items in a row or a column, wrapped into lines or
// kept on one line behind a chevron with an overflow menu, a hot item, a
// drag button, and the FlyOutButton (class 6) that shows one item of its
// toolbar beside an arrow and pops up a copy of it. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The ToolBar's class set-up; 0 or -1.
int _ui_toolbar_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                            ui_instance_methods* methods);
/// The FlyOutButton's class set-up; 0 or -1.
int _ui_flyout_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                           ui_instance_methods* methods);
