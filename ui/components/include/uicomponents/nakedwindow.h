// The NakedWindow: a bare native window placed in a dialog and handed to
// the application through _NakedWindow (and _NakedDisplay). Main thread
// only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The NakedWindow's class set-up (class 15); 0 or -1.
int _ui_nakedwin_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* methods);
