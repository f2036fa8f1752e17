// The toolkit shown on a test's own X server (testkit/xserver.h): its event
// loop run until the screen shows what a test judges, and where a
// component shows. Installs nothing, so that a screen program still starts
// the toolkit as a program does.
#pragma once

#include <cstdint>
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

/// The colour (0xRRGGBB) at the middle of what the desktop's theme draws
/// for a part of a theme class in a state over a 40 x 40 square of white;
/// -1 when the theme does not draw it (no theme, an unknown part).
int64_t theme_face(const char16_t* cls, int part, int state);

}  // namespace zvt
