// The call path every public call shares: the owning thread and the frame a
// body opens with.
#include <atomic>

#include "plat/thread.h"
#include "publicapi_internal.h"

namespace {

// Read by entries on any thread; written once, by ui_initialize.
std::atomic<DWORD> g_owner{0};
std::atomic<bool> g_owned{false};

}  // namespace

namespace pub {

void set_owner() {
  g_owner.store(GetCurrentThreadId());
  g_owned.store(true);
}

// The kernel's own test answers yes on every thread while its thread-safe
// switch is off, so the owner is kept here.
bool on_owner_thread() { return g_owned.load() && g_owner.load() == GetCurrentThreadId(); }

bool wrong_thread(const char* name) {
  if (on_owner_thread()) return false;
  _ui_msg_error(kCallerFault, "Cannot call %s from outside the main thread", name);
  return true;
}

bool refused(void* task, const char* name) {
  if (wrong_thread(name)) {
    set_result(task, -1);
    return true;
  }
  _ui_msg_clear_error();
  return false;
}

}  // namespace pub
