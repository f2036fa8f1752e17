// Services the component classes, the kernel and the resource manager
// share: whether a dialog takes user input now, the stack of open menus,
// the list of components whose redrawing is held back, 3-D edges, the
// check that a parent neither squeezes nor half hides a child, the
// warning about user data left on a destroyed component, the
// invisible-pick switch and the names of functions in trace lines. Toolkit
// thread only.
#pragma once

#include "plat/gdi.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"

// The rows of _ui_dlg_can_get_user_input, _ui_dlg_modal_override and
// _ui_comp_accepts_input (uikernel/platform_upcalls.h), which the kernel's
// forwarders of those names reach.
/// 0 takes input, 1 busy (in a callback), 2 blocked, -1 on error.
int _ui_env_dlg_can_get_user_input(DBHandle dialog);
/// As above; DB_HANDLE_ERROR and errors (logged) give 0.
int _uint_dlg_can_get_user_input(DBHandle dialog);
/// 1 when the component's owner holds a non-zero ModalOveride.
int _ui_env_dlg_modal_override(DBHandle component);
/// 1 when the component's dialog takes input (or may override a block).
int _ui_env_comp_accepts_input(DBHandle component);
int _ui_is_editable(DBHandle component);
/// The row of _ui_flush_pending: colour changes, the kernel's pending focus
/// and dialog activation, the program-wide cursor.
void _ui_env_flush_pending();

/// The row of _ui_function_name: the function's name from the core
/// services' symbol lookup, the name alone when the lookup gives a
/// declaration ("int draw(int)" gives "draw"); null when unknown. The text
/// is kept for the rest of the run.
const char* _ui_env_function_name(const void* function);

/// Waits the milliseconds (negative: a fifteenth of the desktop's Delay)
/// scaled by the desktop's Delay against its class default, redrawing in
/// tutorial mode; the elapsed milliseconds. No positive Delay: no wait.
int _ui_wait_with_redraw(int milliseconds);
/// Forgets the class default of the Delay (tests).
void _ui_wait_forget();

// ---- The stack of open menus, bottom first -------------------------------------------------

void _ui_push_active_menu(DBHandle menu);
void _ui_pop_active_menu();
DBHandle _ui_top_active_menu();
DBHandle _ui_bottom_active_menu();
/// The count; a copy of the stack into out when given (room for the count).
int _ui_active_menu_count(DBHandle* out);
/// Forgets the stack (toolkit end, tests).
void _ui_active_menus_reset();
/// The first managed menu from menu (DB_HANDLE_ERROR: the bottom) up the
/// stack whose rectangle holds the point; DB_HANDLE_ERROR for none or for
/// a menu not on the stack.
DBHandle _ui_find_active_menu(DBHandle menu, int x, int y);
int _ui_point_in_active_menu(DBHandle menu, int x, int y);

// ---- Redraw list: {depth, component}, deepest first -----------------------------------------

int _ui_redraw_list_add(DBHandle component);
int _ui_redraw_list_remove(DBHandle component);
/// Turns redrawing back on for the entries of the device (DB_HANDLE_ERROR:
/// all); 0, or -1 when a modify failed.
int _ui_redraw_list_enable(DBHandle device);
int _ui_redraw_list_free();
int _ui_redraw_list_pending();

// ---- Redrawing -----------------------------------------------------------------------------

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

// ---- Edges, children, destroyed components --------------------------------------------------

/// A 3-D edge of the kind (0-3 raised or sunken pairs, 4 etched in, 5
/// etched out) and width inside the rectangle (null: the context's
/// bounds); a context is opened on the window when none is given.
int _ui_draw_edge(HWND window, HDC dc, const RECT* rect, int width, int kind);
/// 0 (reported) when the new rectangle is below the child's minimum or
/// straddles an edge of the visible area; else 1.
int _ui_child_can_be_resized(DBHandle parent, const RECT* visible, DBHandle child, const RECT* rect);
/// 1 when nothing was reported about user data that looks like pointers.
int _ui_warn_user_data_leak(DBHandle component);
/// The invisible-pick mode, decided once (UI_INVISIBLE_PICK overrides).
int _ui_invisible_pick_mode(int default_mode);
int _ui_invisible_pick();
