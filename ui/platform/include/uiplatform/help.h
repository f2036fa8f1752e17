// Hover help's queries: the help tag of a component.
#pragma once

#include "uikernel/db.h"

/// The component's help tag: "<command>@CMD" for the first command id it
/// holds, else the first non-empty HelpTag from it up to its device, else
/// (reaching the device) "<resource>@DLG" with the name of the device's
/// top resource key. A new text (freemem) in *out, or null; 0, or -1 when
/// the device's resource has no name.
int _ui_help_get_helptag(DBHandle component, char** out);
