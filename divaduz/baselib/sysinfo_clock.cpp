// The process-wide clock and the base library's module start, which picks
// the most precise clock the system offers.
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "baselib/sandbox.h"
#include "baselib/sysinfo.h"
#include "baselib/thr.h"
#include "ctwcfun/casetbl.h"
#include "plat/module.h"
#include "rtlcore/modreg.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"

namespace {

void system_time_clock(FILETIME* now) { GetSystemTimeAsFileTime(now); }

btk_clock_fn g_precise = nullptr;  // GetSystemTimePreciseAsFileTime when found

// Readers on other threads may see the old or the new clock; either is a clock.
std::atomic<btk_clock_fn> g_clock{system_time_clock};

constexpr uint64_t kEpochDifference = 116444736000000000ull;  // 1601 to 1970 in 100 ns

std::mutex g_start_lock;
int g_users = 0;
int g_state = BTK_E_NOT_INITIALIZED;
int g_ntf_asyncore_in = -1;
int g_ntf_asyncore_out = -1;

void precise_clock(FILETIME* now) { g_precise(now); }

// The "asyncore" module offers its clock as the second word of its record.
void on_asyncore_arrival(const char*, void*, void* data, void*) {
  g_ntf_asyncore_in = -1;
  auto* words = static_cast<void**>(data);
  if (words != nullptr && words[1] != nullptr)
    g_clock.store(reinterpret_cast<btk_clock_fn>(words[1]));
}

void on_asyncore_departure(const char*, void*, void*, void*) {
  g_ntf_asyncore_out = -1;
  g_clock.store(system_time_clock);
}

void unregister(int* id) {
  if (*id != -1) btk_dlm_ntf_unregister(*id);
  *id = -1;
}

void baselib_module_exit() {
  std::lock_guard<std::mutex> guard(g_start_lock);
  if (g_users == 0) return;
  if (--g_users > 0) return;
  btk_sandbox_release();
  unregister(&g_ntf_asyncore_in);
  unregister(&g_ntf_asyncore_out);
  rtlcore_release();
  g_state = BTK_E_NOT_INITIALIZED;
}

}  // namespace

extern "C" const char* const ZEL_MACHINE_TYPE = "x86e_linux64";
extern "C" const char* const ZEL_OS_TYPE = "WIN32";

uint64_t btk_system_clock() {
  FILETIME now;
  g_clock.load()(&now);
  return uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime;
}

btk_clock_fn btk_clock_current() { return g_clock.load(); }

void btk_gettimeofday(uint32_t out[2]) {
  if (out == nullptr) return;
  uint64_t us = (btk_system_clock() - kEpochDifference) / 10;
  out[0] = static_cast<uint32_t>(us / 1000000);
  out[1] = static_cast<uint32_t>(us % 1000000);
}

int baselib_module_start() {
  rtlcore_acquire();
  // The older text layer's case table and its "i18n" notifications.
  ctw_case_table_start();
  // Its writes to static data are checked against the thread library's set.
  thr_statics_guard_start();
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  FARPROC precise = kernel != nullptr ? GetProcAddress(kernel, "GetSystemTimePreciseAsFileTime") : nullptr;
  if (precise != nullptr) {
    g_precise = reinterpret_cast<btk_clock_fn>(precise);
    g_clock.store(precise_clock);
  } else if (btk_num_processor_cores() > 2) {
    int status = 0;
    g_ntf_asyncore_in = btk_dlm_ntf_register("asyncore", on_asyncore_arrival, nullptr, nullptr, &status);
    g_ntf_asyncore_out = btk_dlm_ntf_register_fini("asyncore", on_asyncore_departure, nullptr, nullptr, &status);
  }
  return btkSbUseSandbox();
}

int asyncore_once() {
  int state;
  {
    std::lock_guard<std::mutex> guard(g_start_lock);
    if (++g_users == 1) {
      g_state = BTK_E_IN_PROGRESS;
      g_state = baselib_module_start();
    }
    state = g_state;
  }
  std::atexit(baselib_module_exit);
  return state;
}

int baselib_module_state() {
  std::lock_guard<std::mutex> guard(g_start_lock);
  return g_state;
}
