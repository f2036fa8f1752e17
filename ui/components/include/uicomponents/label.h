// The Label: a caption, or one of several named entries. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The Label's class set-up (class 10); 0 or -1.
int _ui_label_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* methods);
/// Registers (add 1) or removes (add 0) the mnemonic of the component's
/// Label when its alignment shows the text.
void label_update_mnemonic(DBHandle component, int add);
