// Small helpers the value and text classes share: a double kept inside the
// component's range, and the set-geometry of components made of an outer
// and an active view.
#pragma once

#include "uikernel/db.h"

/// x limited to the range between MinDouble and MaxDouble, given in either
/// order; equal bounds leave x as it is.
double _ui_clamp_to_range(DBHandle component, double x);

/// Set-geometry op of two-view components in the windowless mode: the outer
/// view moves to main ({x, y, width, height} in its parent; null leaves it)
/// with its old area repainted, the active view to active (in the outer
/// view); both are repainted, the outer one shown while Visible and the
/// parents told. 0, or -1 without views.
int _ui_set_views_geometry(DBHandle component, const int* main, const int* active);

/// Focus op of components whose main window takes the keyboard focus: a
/// real window hands it to its focused virtual child, a virtual one takes
/// it itself; 0, or -1 without a window.
int _uint_focus_main_window(DBHandle component);
