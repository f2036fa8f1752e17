// The MenuPane (class 14): the toolkit's menu, posted as a popup over the
// desktop or embedded in a container, its items laid out in columns that
// line up images, labels, accelerators and cascade arrows. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The MenuPane's class set-up; 0 or -1.
int _ui_menu_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                         ui_instance_methods* methods);
