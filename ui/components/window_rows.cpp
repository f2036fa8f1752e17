// Rows of lower tables that need both the back end and the resource layer,
// or a component's window: the basic components install them, being the
// lowest layer that sees both (uicomponents/window_rows.h).
#include "uicomponents/window_rows.h"

#include "plat/window.h"
#include "uikernel/attrcore.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/focus.h"
#include "uiplatform/redraw.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"

namespace {

double units_to_pixels(double value, int x) {
  int pixels = 0;
  if (x != 0) {
    _ui_units_to_pixels(&pixels, nullptr, &value, nullptr);
  } else {
    _ui_units_to_pixels(nullptr, &pixels, nullptr, &value);
  }
  return pixels;
}

double pixels_to_units(double value, int x) {
  const int pixels = static_cast<int>(value);
  double units = 0;
  if (x != 0) {
    _ui_pixels_to_units(&pixels, nullptr, &units, nullptr);
  } else {
    _ui_pixels_to_units(nullptr, &pixels, nullptr, &units);
  }
  return units;
}

// The end of a trail: the timers held back while it played run again, the
// windows show what playback changed, and the dialog that may have the
// focus gets it.
void resume_after_playback() {
  _ui_timer_restart_timers();
  _ui_redraw_all_windows();
  _ui_process_pending_changes();
  const DBHandle device = _ui_focus_allowed();
  if (device == DB_HANDLE_ERROR || db_key_is_valid(device) != 1) return;
  _ui_krn_class_do_operation(device, UI_activate_dialog_Op);
  _ui_focus_set(device);
}

}  // namespace

ui_playback_upcalls _ui_components_playback_rows() {
  ui_playback_upcalls rows{};
  rows.display_present = [] { return _ui_display_type() > 0 ? 1 : 0; };
  rows.is_replaying = _ui_is_replaying;
  rows.units_to_pixels = units_to_pixels;
  rows.pixels_to_units = pixels_to_units;
  rows.resume_after_playback = resume_after_playback;
  return rows;
}

void* _ui_components_comp_window(DBHandle component) {
  HWND main = nullptr;
  return _ui_comp_main_window(component, &main) == 0 ? main : nullptr;
}
