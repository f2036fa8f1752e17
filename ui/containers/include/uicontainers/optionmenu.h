// The OptionMenu (class 16): a one-line choice among named items with a
// drop-down list, or a combo box whose text may also be typed; its items
// may be built from strings, integers or doubles it then edits as a typed
// value. Main thread only.
#pragma once

#include <string>

#include "uikernel/classes.h"
#include "uikernel/db.h"

/// The class's set-up, given to the kernel as class 16's provider; 0 or -1.
int _ui_option_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                           ui_instance_methods* methods);

/// The index of the first of the component's Names equal to name (bytes),
/// -1 for null or none.
int _ui_option_find_name(DBHandle component, const char* name);
/// Has the text field bring its typed text into its Value (and the
/// component's).
void _ui_fetch_input_value(DBHandle component);

/// An integer as the component shows it: Digits as the zero-padded
/// precision, "+" before a positive one with ShowSign.
std::string _ui_option_format_integer(DBHandle component, int value);
/// A double by the component's DoubleFormat, Digits and ShowSign.
std::string _ui_option_format_double(DBHandle component, double value);
/// The value inside the bounds, given in either order; equal bounds leave
/// it.
int _ui_option_clamp_integer(DBHandle component, int value);
double _ui_option_clamp_double(DBHandle component, double value);
/// 1 when the text (to its first line feed) can be the typed value.
int _ui_option_value_text_valid(DBHandle component, const char16_t* text);
/// Typed-text matching of a combo box: the first selectable label equal to
/// the text becomes the choice; 1 when one matched.
int _ui_option_match_label(DBHandle component);
/// A value text replayed from a trail: refused (-1, said) when it is a
/// typed value beyond the bounds, else shown and parsed; 0.
int _ui_option_replay_value(DBHandle component, const char16_t* text);
