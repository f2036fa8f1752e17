// The stages the toolkit's start and end ask of the platform back end, the
// styles and the trail layer (see uikernel/upcalls.h).
// Each row starts as "nothing to do" (0), the trail's rows as the global
// operations' trail rows and the primary monitor as the platform's screen;
// the devices are destroyed by the kernel.
//
//   X(result, name, (parameters), (arguments), neutral function)
#pragma once

#include "uikernel/db.h"
#include "uikernel/upcalls.h"

#define UI_START_UPCALL_LIST(X) \
  /* Display properties. */ \
  X(int, display_init, (), (), start_stage_ok) \
  X(int, timers_start, (), (), start_stage_ok) \
  X(int, timers_stop, (), (), start_stage_ok) \
  X(int, colors_init, (), (), start_stage_ok) \
  X(int, images_init, (), (), start_stage_ok) \
  X(int, images_stop, (), (), start_stage_ok) \
  X(int, fonts_init, (), (), start_stage_ok) \
  X(int, fonts_stop, (), (), start_stage_ok) \
  X(int, help_init, (), (), start_stage_ok) \
  X(int, help_stop, (), (), start_stage_ok) \
  X(int, style_init, (), (), start_stage_ok) \
  X(int, trail_start_input, (const char* file), (file), start_stage_trail_input) \
  X(int, trail_set_output_file, (const char* file), (file), start_stage_trail_output_file) \
  X(int, trail_start_output, (const char* app_name), (app_name), start_stage_trail_output) \
  X(void, trail_set_output, (int on), (on), start_stage_output_switch) \
  X(int, destroy_devices, (), (), _ui_krn_terminate) \
  X(void, primary_monitor, (int* x, int* y, int* width, int* height), (x, y, width, height), \
    start_stage_primary_monitor)

struct ui_start_upcalls {
  UI_START_UPCALL_LIST(UI_UPCALL_SLOT)
};
UI_UPCALL_FUNCTIONS(ui_start_upcalls)
