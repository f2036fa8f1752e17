// The warning about user data left on a destroyed component. Toolkit
// thread only.
#pragma once

#include "uikernel/db.h"

/// 1 when nothing was reported about user data that looks like pointers.
int _ui_warn_user_data_leak(DBHandle component);
