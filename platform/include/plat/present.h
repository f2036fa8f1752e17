// The presenter: where DISPLAY names an X server, our visible top-level
// windows show there as X windows at their screen positions, with exactly
// the pixels of their pictures, and X input on them comes back as injected
// input (plat/wm_input.h). It starts with the first top-level window; with
// DISPLAY unset nothing of X is touched. Losing the X server stops it with
// one line on standard error and the process goes on without a display.
#pragma once

namespace plat {

/// Whether our windows are on a display now (starts the presenter when
/// DISPLAY is set and it has not tried yet).
bool interactive();
/// Returns once the X server has processed every change to our windows
/// made before the call; at once without a presenter.
void present_flush();

}  // namespace plat
