// The Slider: a track with a thumb through which the user picks one
// integer of a range, by dragging, clicking in the track, keys or the
// wheel. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The Slider's class set-up (class 27); 0 or -1.
int _ui_slider_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                           ui_instance_methods* methods);
