// The ScrolledLayout: a scrolled vertical list of instances, each a copy of
// one of its templates, made and deleted by name. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The ScrolledLayout's class set-up (class 24); 0 or -1.
int _ui_scrlayout_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* methods);
