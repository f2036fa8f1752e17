// The InputPanel (class 9): a one-line field that keeps a typed value (a
// narrow or wide string, an integer or a double with limits, a fraction,
// a relation) beside the text of its TextArea child. Typed text becomes
// the value when the value is needed; the value is shown back as text
// after every change. Main thread only.
#pragma once

#include <string>

#include "plat/types.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The class's set-up, given to the kernel as class 9's provider; 0 or -1.
int _ui_input_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                          ui_instance_methods* m);

/// Parses the text (Value when null) into the typed value.
void input_update_value(DBHandle c, const WCHAR* text);
/// Writes the typed value into Value and has the child show it; with
/// keep_redraw 0 the child does not draw while it takes the text. 0.
int input_show_value(DBHandle c, int keep_redraw);
/// 1 when the text can be parsed for the current InputType.
int input_text_valid(DBHandle c, const WCHAR* text);
/// The value limited to the range between MinInteger and MaxInteger, in
/// either order.
int input_clamp_integer(DBHandle c, int value);
