// The wait between replayed steps, scaled by the desktop's Delay.
#include <algorithm>
#include <cstdint>

#include "env_internal.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/redraw.h"
#include "uiplatform/replay_wait.h"
#include "uiplatform/timers.h"

namespace {

int g_default_delay = 0;
bool g_default_delay_read = false;

}  // namespace

// Waits out a replay delay scaled by the desktop's Delay against its class
// default; -32768 or any negative request is the fifteenth of the Delay.
// In tutorial mode the windows are redrawn while the wait runs.
int _ui_wait_with_redraw(int milliseconds) {
  const DBHandle desktop = _ui_krn_get_desktop();
  int delay = 0;
  if (desktop == DB_HANDLE_ERROR || !env_read_int(desktop, UI_delay_Attr, &delay)) delay = 0;
  if (!g_default_delay_read) {
    g_default_delay_read = true;
    if (desktop == DB_HANDLE_ERROR ||
        _ui_krn_inquire_class_default(_ui_krn_get_class_id(desktop), UI_delay_Attr,
                                      &g_default_delay) <= 0) {
      g_default_delay = 0;
    }
  }
  long long wait = 0;
  if (delay > 0) {
    if (milliseconds < 0) {
      wait = delay / 15;
    } else {
      wait = milliseconds;
      if (g_default_delay > 0 && g_default_delay != delay) wait = wait * delay / g_default_delay;
    }
  }
  ui_timeval start{};
  _ui_timer_now(&start);
  const bool tutorial = uires_trail_tutorial_mode() != 0;
  long long elapsed = 0;
  for (;;) {
    elapsed = _ui_timer_elapsed_ms(start);
    if (elapsed < 0) elapsed = -elapsed;
    if (elapsed >= wait) break;
    if (tutorial) {
      ui_tools_upcalls_current()._ui_redraw_all_windows();
      ui_tools_upcalls_current()._ui_process_pending_changes();
    }
  }
  return static_cast<int>(std::min<long long>(elapsed, INT32_MAX));
}

void _ui_wait_forget() {
  g_default_delay = 0;
  g_default_delay_read = false;
}
