// The SpinBox: one number, an integer or a double, in a one-line field
// with an up and a down button beside it that step it, repeating while
// held. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The SpinBox's class set-up (class 28); 0 or -1.
int _ui_spinbox_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                            ui_instance_methods* methods);
