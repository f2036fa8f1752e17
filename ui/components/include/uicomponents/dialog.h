// The Dialog class: the toolkit's top-level component.
#pragma once

#include "uikernel/classes.h"

/// The Dialog's class set-up (class id 4).
int _ui_dialog_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m);
