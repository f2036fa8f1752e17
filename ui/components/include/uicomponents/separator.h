// The Separator: a horizontal or vertical line drawn by a style part chosen
// by its orientation and its parent. Main thread only.
#pragma once

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The Separator's class set-up (class 25); 0 or -1.
int _ui_separator_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                              ui_instance_methods* methods);
/// The style part that draws the Separator.
int separator_style_part(DBHandle separator);
