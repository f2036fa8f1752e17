// Redrawing components and windows, and graphic contexts for them.
// Toolkit thread only.
#pragma once

#include "plat/window.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"

/// The component's main window (UI_get_comp_dep_info_Op), null when it has
/// none; 0, or the operation's failure.
int _ui_comp_main_window(DBHandle component, HWND* main);
/// Repaints every managed device's visible main window with its children
/// at once (the devices answer UI_get_comp_dep_info_Op); nothing during
/// playback.
void _ui_redraw_all_windows();
/// Redraws the window's area {x, y, width, height} (null or empty: the
/// whole client area, written back): flags bit 0 the window tree under it,
/// bit 1 at once, else by invalidation (a top-level window without its
/// children's areas). 0.
int _ui_redraw_window_area(HWND window, int* area, int flags);
int _ui_window_redraw(HWND window, int flags);
/// The given window, else the component's first and (unless bit 0) second.
int _ui_comp_redraw(DBHandle component, HWND window, int flags);
/// The area in the given window (else the first), reported to the
/// component's ancestors.
int _ui_comp_redraw_area(DBHandle component, HWND window, int x, int y, int width, int height, int flags);
/// A graphic context for a component's window, or in the windowless mode
/// its view (the "window" is the view); 0 or -1.
int _ui_gc_for_window(HWND window, int flags, ui_gc_t* gc);
