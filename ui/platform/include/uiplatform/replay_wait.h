// Waits scaled by the desktop's Delay, redrawing meanwhile. Toolkit
// thread only.
#pragma once

/// Waits the milliseconds (negative: a fifteenth of the desktop's Delay)
/// scaled by the desktop's Delay against its class default, redrawing in
/// tutorial mode; the elapsed milliseconds. No positive Delay: no wait.
int _ui_wait_with_redraw(int milliseconds);
/// Forgets the class default of the Delay (tests).
void _ui_wait_forget();
