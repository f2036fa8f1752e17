// What the toolkit holds back until the next pass of the loop. Toolkit
// thread only.
#pragma once

/// The row of _ui_flush_pending: colour changes, the kernel's pending focus
/// and dialog activation, the program-wide cursor.
void _ui_env_flush_pending();
