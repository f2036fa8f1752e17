// The application's modification of a component: an attribute list applied
// through the class, with the message-id attributes turned into texts and
// the grid placement attributes gathered to place the component in its
// parent's layout at the end. Main thread only.
#pragma once

#include "uikernel/arglist.h"
#include "uikernel/db.h"

/// Applies the list (full 0 after creation: the resource attributes the
/// class key already gave are skipped). 0, -1, or the result of an _Action
/// entry; a failed entry is reported and the list goes on.
int _ui_krn_appl_vmodify(DBHandle component, int full, ui_arg_cursor* args);
