// The popups' save-under: just before a popup shows, the screen area it
// will cover is copied into a bitmap kept on the window; when it hides, the
// bitmap goes back and the area is marked valid, so the windows below do
// not repaint. Whether it is used is decided once (the global setting, the
// option, the host's "get_saveunders_enabled"). Main thread only.
#pragma once

#include "plat/gdi.h"
#include "plat/window.h"

/// ShowWindow through the save-under: a show saves the screen behind a
/// popup that qualifies, SW_HIDE puts it back. As ShowWindow.
BOOL _ui_saveunder_show_window(HWND window, int command);
/// AnimateWindow through the save-under (AW_HIDE restores); a layered
/// window shows at once without animation.
BOOL _ui_saveunder_animate_window(HWND window, DWORD ms, DWORD flags);
/// The setting, decided at the first call: 0 off.
int _ui_saveunder_enabled();
/// The screen saved behind a shown popup, or null.
HBITMAP _ui_saveunder_bitmap(HWND window);
