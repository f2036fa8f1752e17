// The RadioGroup: mutually exclusive named items shown as radio buttons,
// toggle or tool buttons, or radio items of a menu. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The class set-up of RadioGroup (class 21); 0 or -1.
int _ui_radio_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* methods);
