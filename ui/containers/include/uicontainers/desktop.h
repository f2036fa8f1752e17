// The UI Desktop: the screen itself, as the one component the kernel makes
// of class 0. It gives the screen and its monitors, the pointer (read, set
// and moved visibly along a path), the target under the pointer that the
// accelerator captures and trails record as Move, power events as Power,
// the deferred showing of dialogs (_Redraw) and inverting drawing over
// every window. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The desktop's class set-up (class 0); 0 or -1.
int _ui_desktop_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                            ui_instance_methods* methods);
