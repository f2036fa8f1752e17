// The HTMLWindow: a read-only view of an HTML text with scroll bars,
// selection, links, copying, finding and replacing.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

int _ui_htmlwin_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m);
