// What the toolkit settles before it enters a loop.
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/flush_pending.h"

// Before the toolkit enters a loop: colour changes, the kernel's pending
// focus and dialog activation, and the program-wide cursor.
void _ui_env_flush_pending() {
  uiw_color_apply_changes();
  _ui_krn_apply_pending_focus();
  _ui_krn_activate_pending_dialog();
  uiw_restore_cursor();
}
