// The GifWindow: one image centred in a framed area, its frames played on a
// timer when it has several. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The GifWindow's class set-up (class 7); 0 or -1.
int _ui_gifwin_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                           ui_instance_methods* methods);
