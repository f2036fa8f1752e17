// The PHolder: a stand-in in a dialog's tree for a component of another
// resource. It has no window, no size and no drawing; what is written on it
// waits in its ".values" key until FileName and ResName name the resource
// whose component takes its place. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The PHolder's class set-up (class 18); 0 or -1.
int _ui_pholder_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                            ui_instance_methods* methods);
