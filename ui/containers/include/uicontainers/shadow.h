// The Shadow: an overlay over another component of its dialog that shows
// that component's picture and takes its input, turning it into button,
// crossing, key and grab actions, with rubber bands, move and resize
// outlines and resize marks drawn over it. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The Shadow's class set-up (class 26); 0 or -1.
int _ui_shadow_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                           ui_instance_methods* methods);
