// What the virtual child windows' two sources share: the live records, the
// host's list and coordinates.
#pragma once

#include "plat/window.h"
#include "uiplatform/vwin.h"

/// The host's list without the switch and instance checks; null when none.
ui_vwin_list_t* uvw_list_of(HWND host);
/// The record as the handle a child procedure receives.
inline HWND uvw_handle(ui_vwin_t* child) { return reinterpret_cast<HWND>(child); }
/// The point of lParam moved by dx, dy.
LPARAM uvw_shift_point(LPARAM lparam, int dx, int dy);
bool uvw_point_message(UINT message);
/// Recomputes the shown flag against the host's client rectangle.
void uvw_recompute_shown(ui_vwin_list_t* list, ui_vwin_t* child);
/// Frees every record of the host's list, the list and its property.
void uvw_free_list(HWND host);
