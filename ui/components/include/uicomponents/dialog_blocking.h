// The blocking dialogs: the stack of blocking (modal) dialogs in the order
// they were managed, bottom first, and the list of modeless dialogs. The
// stack answers which dialog blocks now, whether a dialog is stacked and
// which dialog should take the user's clicks and the activation instead of
// a blocked one. A dialog on which action 87 is set is told whenever a list
// change flips its blocked state. Toolkit thread only; no lock.
#pragma once

#include "uikernel/db.h"
#include "uikernel/window_upcalls.h"

/// Pushes a blocking dialog (a second push stacks it twice), telling the
/// dialogs whose blocked state changed.
void _ui_block_stack_push(DBHandle dialog);
/// Takes the uppermost occurrence of dialog (DB_HANDLE_ERROR: the top) off
/// the stack, telling the dialogs whose blocked state changed; the new
/// depth, or -1 while no stack exists yet.
int _ui_block_dialog_remove(DBHandle dialog);
/// Registers a modeless dialog once.
void _ui_modeless_dialog_add(DBHandle dialog);
/// Takes every occurrence off the modeless list; the new length, or -1
/// while no list exists yet.
int _ui_modeless_dialog_remove(DBHandle dialog);
/// The top (DB_HANDLE_ERROR when empty) in out; the depth.
int _ui_get_blocking_dialog(DBHandle* out);
/// The element just below the top (DB_HANDLE_ERROR below depth 2); the depth.
int _ui_block_dialog_below_top(DBHandle* out);
int _ui_block_dialog_contains(DBHandle dialog);
/// A copy of the stack, bottom first, in new memory (freemem) or null when
/// empty; the depth.
int _ui_block_dialog_list(DBHandle** out);
/// The dialog that should get the user's attention instead of dialog
/// (DB_HANDLE_ERROR: instead of any), or DB_HANDLE_ERROR for none.
DBHandle _ui_block_find_blocker(DBHandle dialog);
/// The nearest dialog up the _Parent chain that is managed and mapped.
DBHandle _ui_dialog_mapped_ancestor(DBHandle component);
/// 1 when a listed dialog has action set.
int _ui_block_needs_notify(int action);
/// Runs fn on dialog, then calls action 87 on each listed dialog whose
/// blocked state changed; fn's result.
int _ui_block_notify_changes(int (*fn)(DBHandle), DBHandle dialog);
/// The plain stack changes: append a valid handle; remove the uppermost
/// occurrence. 0.
int _ui_block_stack_append(DBHandle dialog);
int _ui_block_stack_remove(DBHandle dialog);
/// Forgets both lists (toolkit end, tests).
void _ui_block_lists_reset();
/// The window rows the list answers (the others null): whether a dialog is
/// stacked, the top, push, remove, the modeless list and the blocker.
ui_window_upcalls _ui_dialog_window_rows();
