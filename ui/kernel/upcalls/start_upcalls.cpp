// The start's upcall table and the stages' answers while their owners are
// absent.
#include "uikernel/start_upcalls.h"

#include "plat/wm_input.h"
#include "uikernel/actions.h"
#include "uikernel/global_upcalls.h"

namespace {

int start_stage_ok() { return 0; }
int start_stage_trail_input(const char* file) { return uig_trail_set_input_file(file); }
int start_stage_trail_output_file(const char* file) { return uig_trail_set_output_file(file); }
int start_stage_trail_output(const char* /*app_name*/) { return 0; }
void start_stage_output_switch(int on) { uig_trail_set_output_enabled(on); }
void start_stage_primary_monitor(int* x, int* y, int* width, int* height) {
  *x = 0;
  *y = 0;
  *width = GetSystemMetrics(0);
  *height = GetSystemMetrics(1);
}

}  // namespace

UI_UPCALL_DEFINE(ui_start_upcalls, UI_START_UPCALL_LIST)
