// The ProgressBar: how far an integer lies between its bounds, as a fill
// drawn by the style with the value or a percentage over it, or a moving
// marquee without an end. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The ProgressBar's class set-up (class 19); 0 or -1.
int _ui_progressbar_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                                ui_instance_methods* methods);
