// The stacking list: the toolkit's own front-to-back order of its dialogs,
// front first. A raised dialog comes forward with the blocking dialogs it
// opened, its parent-modal ancestors and the dialogs associated with each;
// always-on-top dialogs stay in front. Toolkit thread only.
#pragma once

#include "uikernel/db.h"

/// Raises dialog in the list: raise 1 unless it is blocked; raise 0 with
/// respect_auto_raise 1 only when AutoRaise is set and it is not blocked;
/// both 0 take it (or the deepest blocking dialog above it) out. The length
/// of the group put in front (0 when nothing was raised); list, when given,
/// gets the list (valid until the next change).
int _ui_stack_raise(DBHandle dialog, int raise, int respect_auto_raise, const DBHandle** list);
/// DB_HANDLE_ERROR: the list's length; else the dialog's position + 1
/// (searching from the end), 0 when absent.
int _ui_stack_index(DBHandle dialog, const DBHandle** list);
/// Pulls the dialogs behind the group whose _Associate is the entry at
/// index to the front, and theirs in turn; group_length grows by each.
/// The number moved.
int _ui_stack_pull_associates(int index, int* group_length);
/// Forgets the list (tests).
void _ui_stack_reset();
