// The sandbox hooks as this system has them: no mode flags, no controller.
#include <cstring>
#include <mutex>

#include "baselib/procutil.h"
#include "baselib/sandbox.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"

namespace {

unsigned g_mode_flags = 0;  // nothing in this system sets them

std::mutex g_lock;
int g_users = 0;
int g_state = BTK_E_NOT_INITIALIZED;

int sandbox_start() {
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  bool made_context = ctx != nullptr && ctx->root == ctx;
  const char* value = nullptr;
  if (made_context && btk_getenv_value("ZEL_SANDBOX", &value) && std::strcmp(value, "true") == 0)
    btk_setenv_value("ZEL_SANDBOX", "false");
  btk_process_ops_init();
  return BTK_E_OK;
}

}  // namespace

unsigned btkSbModeFlags() { return g_mode_flags; }

btkSbController* btkSbControllerInstance() {
  // A controller would exist only while the mode flags are set.
  return nullptr;
}

btk_thread_rec* btkSbThreadSuspend(int raise) {
  btk_thread_rec* record = btk_thread_record();
  if (record == nullptr) return nullptr;
  record->sandbox_level += raise != 0 ? 1 : -1;
  return record;
}

int btkSbSoftSyncCall(const char*, int (*function)(const char*, int), const char* text, int value) {
  return function != nullptr ? function(text, value) : 0;
}

int btkSbUseSandbox() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (++g_users == 1) {
    g_state = BTK_E_IN_PROGRESS;
    g_state = sandbox_start();
  }
  return g_state;
}

void btk_sandbox_release() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_users == 0) return;
  // With no mode flags there is no content map to write at the stop.
  if (--g_users == 0) g_state = BTK_E_NOT_INITIALIZED;
}

int btkSbState() {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_state;
}
