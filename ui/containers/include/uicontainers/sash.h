// The Sash: a splitter of two children side by side or one above the
// other, with a bar between them that the user drags to share the space.
// Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The Sash's class set-up (class 22); 0 or -1.
int _ui_sash_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                         ui_instance_methods* methods);
