// Whether a dialog takes user input now: the rows of
// _ui_dlg_can_get_user_input, _ui_dlg_modal_override and
// _ui_comp_accepts_input (uikernel/platform_upcalls.h), which the kernel's
// forwarders of those names reach. Toolkit thread only.
#pragma once

#include "uikernel/db.h"

/// 0 takes input, 1 busy (in a callback), 2 blocked, -1 on error.
int _ui_env_dlg_can_get_user_input(DBHandle dialog);
/// As above; DB_HANDLE_ERROR and errors (logged) give 0.
int _uint_dlg_can_get_user_input(DBHandle dialog);
/// 1 when the component's owner holds a non-zero ModalOveride.
int _ui_env_dlg_modal_override(DBHandle component);
/// 1 when the component's dialog takes input (or may override a block).
int _ui_env_comp_accepts_input(DBHandle component);
int _ui_is_editable(DBHandle component);
