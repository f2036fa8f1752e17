// Run-time reference records and the event core's use count.
#include <cstdlib>
#include <mutex>

#include "baselib/eventcore.h"
#include "baselib/sysinfo.h"
#include "eventcore_internal.h"
#include "rtlcore/modreg.h"
#include "rtlcore/status.h"

namespace {

std::mutex g_ref_lock;

// Any address inside this library names its module.
const char g_module_marker = 0;

void module_exit() { btk_module_unload(&g_module_marker); }

void run_release(void* arg) {
  auto* ref = static_cast<btk_rtl_ref*>(arg);
  if (ref->release != nullptr) ref->release();
}

std::mutex g_core_lock;
int g_core_users = 0;
int g_core_state = BTK_E_NOT_INITIALIZED;

}  // namespace

void btk_baselib_atexit(btk_exit_handler handler, void* arg) {
  if (btk_atexit_module(&g_module_marker, handler, arg) == 1) std::atexit(module_exit);
}

int btk_rtl_ref_ensure(btk_rtl_ref* ref) {
  if (ref == nullptr) return BTK_E_INVALID_ARG;
  std::lock_guard<std::mutex> guard(g_ref_lock);
  if (ref->status == BTK_E_NOT_INITIALIZED && ref->acquire != nullptr) {
    ref->status = ref->acquire();
    ref->acquire = nullptr;
    btk_baselib_atexit(run_release, ref);
  }
  return ref->status;
}

int btkEventCoreAcquire() {
  std::lock_guard<std::mutex> guard(g_core_lock);
  if (++g_core_users == 1) {
    g_core_state = BTK_E_IN_PROGRESS;
    g_core_state = asyncore_once();
  }
  return g_core_state;
}

void btkEventCoreReleaseUse() {
  std::lock_guard<std::mutex> guard(g_core_lock);
  if (g_core_users == 0) return;
  if (--g_core_users == 0) {
    btkEventCoreRelease();
    g_core_state = BTK_E_NOT_INITIALIZED;
  }
}

// The base library's start that the first use ran is undone by its own exit
// handler; the core keeps nothing else of its own here.
void btkEventCoreRelease() {}

int btkEventCoreState() {
  std::lock_guard<std::mutex> guard(g_core_lock);
  return g_core_state;
}
