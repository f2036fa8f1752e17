// The toolkit shown on a test's own X server (testkit/xserver.h): its event
// loop run until the screen shows what a test judges, and where a
// component shows. Installs nothing, so that a screen program still starts
// the toolkit as a program does.
#pragma once

#include <functional>

#include "plat/window.h"
#include "uikernel/db.h"

namespace zvt {

/// Runs the toolkit's event loop until done holds and no window waits to
/// be painted, then until the X server has every change; done's last
/// answer (false also when the wait ran into the hang guard).
bool run_until(const std::function<bool()>& done);

/// Runs the event loop until window shows and is drawn; false, with a
/// failure of the running test, when it never shows.
bool run_until_drawn(HWND window);

/// The window that shows component c: the first of its parts.
HWND window_of(DBHandle c);

/// Where component c's top left corner shows on the screen, from the
/// places the toolkit reports: each in its parent's client area, up to the
/// one of window that holds it.
POINT origin_on_screen(DBHandle c, DBHandle window);

}  // namespace zvt
