// The List (class 12): a scrollable column of named items with labels,
// optional groups, columns and check boxes, kept wholly in the component's
// attributes. Items are addressed by index into Names; a word that may
// name an item or a group holds the item index, the group index with
// bit 28 set, or -1. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The class's set-up, given to the kernel as class 12's provider; 0 or -1.
int _ui_list_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                         ui_instance_methods* m);
