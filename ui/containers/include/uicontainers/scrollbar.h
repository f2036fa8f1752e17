// The ScrollBar: a bar with two arrows, a trough and a proportional thumb
// over a range of integer positions, standing alone or as the named scroll
// bar of another component. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The ScrollBar's class set-up (class 23); 0 or -1.
int _ui_scrollbar_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                              ui_instance_methods* methods);
