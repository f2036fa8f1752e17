// The ThumbWheel: a ribbed wheel seen edge-on that the user turns by
// dragging across it (or with the mouse wheel) to change an integer
// without a visible end. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The ThumbWheel's class set-up (class 33); 0 or -1.
int _ui_thumbwheel_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                               ui_instance_methods* methods);
