// Attribute value validation: the per-attribute rules (enumerations with
// their public names, ranges, sizes, booleans, text formats, array counts)
// that a value passes before it is stored. A refused value is reported to
// the APPLICATION audience naming the attribute and what it accepts.
#pragma once

#include "uikernel/db.h"

/// Integer rules of attribute; 0 or -1.
int _ui_krn_validate_int_attr(int attribute, int value);
/// Double rules of attribute; 0 or -1.
int _ui_krn_validate_double_attr(int attribute, double value);
/// Text rules of attribute (narrow or wide text by the attribute); 0 or -1. A
/// refused text is left as it was.
int _ui_krn_validate_string_attr(int attribute, const void* text);
/// The boolean rule: 0 or -1, without a message.
int _ui_krn_validate_bool_attr(int attribute, int value);
/// Count checks and, for integer arrays, the element rules; 0 or -1.
int _ui_krn_validate_array_attr(int attribute, int type, const void* values, int count);
/// Element rules of integer arrays; 0 or -1.
int _ui_krn_validate_int_array_attr(int attribute, const int* values, int count);
/// The validation of a value about to be stored, routed by the attribute's
/// data type: value is the data word of the database's convention (the
/// integer, the address of the double, the text, the array); 0 or -1.
int _ui_krn_attr_validate(int id, const void* value, int count);
