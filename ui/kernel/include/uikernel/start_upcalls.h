// The stages the toolkit's start and end ask of the platform back end, the
// styles and the trail layer (see uikernel/upcalls.h).
// Each stage's neutral answer is "nothing to do" (0); the trail's files and
// switch default to the global operations' trail rows, the primary monitor
// to the platform's screen and destroying the devices to the kernel's own.
//
//   X(result, name, (parameters), (arguments), UI_NEUTRAL(f) or UI_DEFAULT(f))
#pragma once

#include "uikernel/db.h"
#include "uikernel/upcalls.h"

#define UI_START_UPCALL_LIST(X) \
  /* Display properties. */ \
  X(int, display_init, (), (), UI_NEUTRAL(ui_neutral_stage_ok)) \
  X(int, timers_start, (), (), UI_NEUTRAL(ui_neutral_stage_ok)) \
  X(int, timers_stop, (), (), UI_NEUTRAL(ui_neutral_stage_ok)) \
  X(int, colors_init, (), (), UI_NEUTRAL(ui_neutral_stage_ok)) \
  X(int, images_init, (), (), UI_NEUTRAL(ui_neutral_stage_ok)) \
  X(int, images_stop, (), (), UI_NEUTRAL(ui_neutral_stage_ok)) \
  X(int, fonts_init, (), (), UI_NEUTRAL(ui_neutral_stage_ok)) \
  X(int, fonts_stop, (), (), UI_NEUTRAL(ui_neutral_stage_ok)) \
  X(int, help_init, (), (), UI_NEUTRAL(ui_neutral_stage_ok)) \
  X(int, help_stop, (), (), UI_NEUTRAL(ui_neutral_stage_ok)) \
  X(int, style_init, (), (), UI_NEUTRAL(ui_neutral_stage_ok)) \
  X(int, trail_start_input, (const char* file), (file), UI_DEFAULT(uig_trail_set_input_file)) \
  X(int, trail_set_output_file, (const char* file), (file), UI_DEFAULT(uig_trail_set_output_file)) \
  X(int, trail_start_output, (const char* app_name), (app_name), UI_NEUTRAL(ui_neutral_trail_output)) \
  X(void, trail_set_output, (int on), (on), UI_DEFAULT(ui_default_trail_output_switch)) \
  X(int, destroy_devices, (), (), UI_DEFAULT(_ui_krn_terminate)) \
  X(void, primary_monitor, (int* x, int* y, int* width, int* height), (x, y, width, height), \
    UI_DEFAULT(ui_default_primary_monitor))

struct ui_start_upcalls {
  UI_START_UPCALL_LIST(UI_UPCALL_SLOT)
};
UI_UPCALL_FUNCTIONS(ui_start_upcalls)
