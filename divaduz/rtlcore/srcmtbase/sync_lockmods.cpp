// The three lock modules: the system's condition-variable functions, its
// slim-lock functions and the choice of slim locks. Each is looked up once
// per start, holds a state word and a use count, and is held for the life of
// the program from the first use of a lock on.
#include <atomic>
#include <cstring>
#include <mutex>

#include "plat/env.h"
#include "plat/event.h"
#include "plat/module.h"
#include "rtlcore/status.h"
#include "sync_internal.h"

rtl_sync_functions rtl_sync_fns{};

namespace {

struct lock_module {
  std::atomic<int> state{BTK_E_NOT_INITIALIZED};
  std::atomic<LONG> uses{0};
};

int acquire(lock_module& m, int (*start)()) {
  if (m.uses.fetch_add(1) == 0) {
    m.state.store(BTK_E_IN_PROGRESS);
    m.state.store(start());
  }
  return m.state.load();
}

// True when this release was the last. A release without a use is ignored.
bool release(lock_module& m) {
  LONG uses = m.uses.load();
  do {
    if (uses <= 0) return false;
  } while (!m.uses.compare_exchange_weak(uses, uses - 1));
  if (uses == 1) {
    m.state.store(BTK_E_NOT_INITIALIZED);
    return true;
  }
  return false;
}

lock_module g_condvar;
lock_module g_srw;
lock_module g_choice;
std::atomic<bool> g_condvar_forgotten{false};
std::atomic<bool> g_slim_chosen{false};

template <typename F>
F lookup(HMODULE kernel, const char* name) {
  return kernel != nullptr ? reinterpret_cast<F>(GetProcAddress(kernel, name)) : nullptr;
}

bool srw_present() {
  const rtl_sync_functions& f = rtl_sync_fns;
  return f.InitializeSRWLock != nullptr && f.AcquireSRWLockExclusive != nullptr &&
         f.AcquireSRWLockShared != nullptr && f.ReleaseSRWLockExclusive != nullptr &&
         f.ReleaseSRWLockShared != nullptr && f.TryAcquireSRWLockExclusive != nullptr &&
         f.TryAcquireSRWLockShared != nullptr;
}

int start_condvar() {
  HMODULE kernel = GetModuleHandleW(u"kernel32.dll");
  rtl_sync_functions& f = rtl_sync_fns;
  bool forget = g_condvar_forgotten.load();
  f.InitializeConditionVariable =
      forget ? nullptr : lookup<decltype(f.InitializeConditionVariable)>(kernel, "InitializeConditionVariable");
  f.WakeAllConditionVariable =
      forget ? nullptr : lookup<decltype(f.WakeAllConditionVariable)>(kernel, "WakeAllConditionVariable");
  f.WakeConditionVariable =
      forget ? nullptr : lookup<decltype(f.WakeConditionVariable)>(kernel, "WakeConditionVariable");
  f.SleepConditionVariableCS =
      forget ? nullptr : lookup<decltype(f.SleepConditionVariableCS)>(kernel, "SleepConditionVariableCS");
  f.CreateEventExW = lookup<decltype(f.CreateEventExW)>(kernel, "CreateEventExW");
  return BTK_E_OK;
}

int start_srw() {
  HMODULE kernel = GetModuleHandleW(u"kernel32.dll");
  rtl_sync_functions& f = rtl_sync_fns;
  f.InitializeSRWLock = lookup<decltype(f.InitializeSRWLock)>(kernel, "InitializeSRWLock");
  f.AcquireSRWLockExclusive =
      lookup<decltype(f.AcquireSRWLockExclusive)>(kernel, "AcquireSRWLockExclusive");
  f.AcquireSRWLockShared =
      lookup<decltype(f.AcquireSRWLockShared)>(kernel, "AcquireSRWLockShared");
  f.ReleaseSRWLockExclusive =
      lookup<decltype(f.ReleaseSRWLockExclusive)>(kernel, "ReleaseSRWLockExclusive");
  f.ReleaseSRWLockShared =
      lookup<decltype(f.ReleaseSRWLockShared)>(kernel, "ReleaseSRWLockShared");
  f.TryAcquireSRWLockExclusive =
      lookup<decltype(f.TryAcquireSRWLockExclusive)>(kernel, "TryAcquireSRWLockExclusive");
  f.TryAcquireSRWLockShared =
      lookup<decltype(f.TryAcquireSRWLockShared)>(kernel, "TryAcquireSRWLockShared");
  return BTK_E_OK;
}

int start_choice() {
  btk_srwlock_funcs_acquire();
  // Only the exact value "f" turns slim locks off.
  char value[4] = {};
  DWORD n = GetEnvironmentVariableA("BTK_USE_NATIVE_SRWLCK", value, sizeof value);
  bool off = n == 1 && value[0] == 'f';
  g_slim_chosen.store(srw_present() && !off);
  return BTK_E_OK;
}

// The process's own use of each module, taken at the first use of a lock
// rather than by a static initialiser before main: the lookups go through
// the platform layer, whose own static data may not be ready that early.
// It is given back at exit.
std::once_flag g_hold_once;
std::atomic<bool> g_held{false};

struct lock_modules_holder {
  ~lock_modules_holder() {
    if (!g_held.exchange(false)) return;
    btk_srwlock_choice_release();
    btk_srwlock_funcs_release();
    btk_condvar_funcs_release();
  }
};
lock_modules_holder g_holder;

}  // namespace

int btk_condvar_funcs_acquire() { return acquire(g_condvar, start_condvar); }
void btk_condvar_funcs_release() { release(g_condvar); }
int btk_srwlock_funcs_acquire() { return acquire(g_srw, start_srw); }
void btk_srwlock_funcs_release() { release(g_srw); }
int btk_srwlock_choice_acquire() { return acquire(g_choice, start_choice); }
void btk_srwlock_choice_release() {
  if (release(g_choice)) btk_srwlock_funcs_release();
}

void rtl_lock_modules_hold() {
  std::call_once(g_hold_once, [] {
    btk_condvar_funcs_acquire();
    btk_srwlock_funcs_acquire();
    btk_srwlock_choice_acquire();
    g_held.store(true);
  });
}

bool btk_condvar_system_available() {
  rtl_lock_modules_hold();
  const rtl_sync_functions& f = rtl_sync_fns;
  return f.InitializeConditionVariable != nullptr && f.WakeAllConditionVariable != nullptr &&
         f.WakeConditionVariable != nullptr && f.SleepConditionVariableCS != nullptr;
}

bool btk_srwlock_available() {
  rtl_lock_modules_hold();
  return srw_present();
}

bool btk_srwlock_chosen() {
  rtl_lock_modules_hold();
  return g_slim_chosen.load();
}

void rtl_condvar_funcs_ensure() { rtl_lock_modules_hold(); }

void rtl_sync_forget_condvars(bool forget) {
  g_condvar_forgotten.store(forget);
  start_condvar();
}
