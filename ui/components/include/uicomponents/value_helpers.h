// What the value components share: a double limited to the component's
// range. Main thread only.
#pragma once

#include "uikernel/db.h"

/// x limited to the range between MinDouble and MaxDouble, given in
/// either order; equal bounds leave x as it is.
double _ui_clamp_to_range(DBHandle component, double x);
