// The start's upcall table: the stages' neutral answers while their owners
// are absent, and the kernel's default ones.
#include "uikernel/start_upcalls.h"

#include "plat/wm_input.h"
#include "uikernel/actions.h"
#include "uikernel/global_upcalls.h"

namespace {

int ui_neutral_stage_ok() { return 0; }
int ui_neutral_trail_output(const char* /*app_name*/) { return 0; }
// The trail's switch of the global operations, and the platform's screen.
void ui_default_trail_output_switch(int on) { uig_trail_set_output_enabled(on); }
void ui_default_primary_monitor(int* x, int* y, int* width, int* height) {
  *x = 0;
  *y = 0;
  *width = GetSystemMetrics(0);
  *height = GetSystemMetrics(1);
}

}  // namespace

UI_UPCALL_DEFINE(ui_start_upcalls, UI_START_UPCALL_LIST)
