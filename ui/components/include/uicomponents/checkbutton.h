// The CheckButton: a two- or three-state toggle (check box, toggle or tool
// button, menu check item). Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The class set-up of CheckButton (class 3); 0 or -1.
int _ui_checkbtn_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* methods);
