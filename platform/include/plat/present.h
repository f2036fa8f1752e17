// The presenter: where DISPLAY names an X server, our visible top-level
// windows show there as X windows at their screen positions, with exactly
// the pixels of their pictures, and X input on them comes back as injected
// input (plat/wm_input.h). It starts with the first top-level window; with
// DISPLAY unset nothing of X is touched. Losing the X server stops it with
// one line on standard error and the process goes on without a display.
//
// Windows with a caption, a sizing frame or WS_EX_APPWINDOW (and those the
// hints below call so) are ordinary top-level windows of the desktop, which
// its window manager manages: it places, focuses, stacks, moves, sizes,
// minimises and closes them, and its word comes back to the window as the
// messages of the same change made here (WM_WINDOWPOSCHANGED, WM_ACTIVATE,
// WM_SYSCOMMAND SC_CLOSE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE). The frame
// stays ours. Every other top-level window (menus, drop-downs, tooltips,
// drag images) shows where it is put, above the rest. Without a window
// manager the presenter places, focuses and stacks every window itself.
#pragma once

#include "plat/window.h"

namespace plat {

/// Whether our windows are on a display now (starts the presenter when
/// DISPLAY is set and it has not tried yet).
bool interactive();
/// Returns once the X server has processed every change to our windows
/// made before the call; at once without a presenter.
void present_flush();

/// What a top-level window is to the desktop.
enum class DesktopRole {
  Automatic,  // from its styles
  Normal,     // an application's main window
  Dialog,
  Utility,    // a tool window
  Splash,
  Menu,       // a popup menu
  DropDown,   // a list dropped from a control
  Tooltip,    // hover help
  Drag,       // the image under a drag
};

/// What the window manager is told of a top-level window beyond its styles.
struct DesktopHints {
  DesktopRole role = DesktopRole::Automatic;
  HWND transient_for = nullptr;  // the window it belongs to (null: its owner)
  bool modal = false;            // keeps transient_for from the user
  bool fixed_width = false;      // the manager does not size it in that direction
  bool fixed_height = false;
};

/// Replaces the window's hints; the display follows at once. FALSE with
/// ERROR_INVALID_WINDOW_HANDLE for no such window.
BOOL set_desktop_hints(HWND window, const DesktopHints& hints);
/// The class under which the desktop groups the program's windows (the
/// class of WM_CLASS); by default the program's name with its first letter
/// in capitals.
void set_application_class(const char* name);

}  // namespace plat
