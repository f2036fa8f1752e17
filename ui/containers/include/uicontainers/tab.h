// The Tab: pages (child components) of which one is shown, and, when
// decorated, a strip of buttons on one side through which the user picks
// the page. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The Tab's class set-up (class 30); 0 or -1.
int _ui_tab_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                        ui_instance_methods* methods);
