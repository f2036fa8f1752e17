// Looking a name up in a component's text-array attribute, as the classes
// that address their items by name (List, Tab, MenuBar) do. Main thread only.
#pragma once

#include "uikernel/db.h"

/// The position of the first element of the text array attribute equal to
/// name (byte for byte), or -1: also for a null name, which leaves the
/// array unread.
int _ui_attr_string_index(DBHandle component, int attribute, const char* name);
