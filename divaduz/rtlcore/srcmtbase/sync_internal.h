// Private to the lock code: the system functions the lock modules looked up,
// and the emulated operations shared by several lock kinds.
#pragma once

#include "rtlcore/sync.h"

/// Condition-variable and slim-lock functions as looked up at their module's
/// start; null when the system lacks them.
struct rtl_sync_functions {
  void (*InitializeConditionVariable)(PCONDITION_VARIABLE);
  void (*WakeAllConditionVariable)(PCONDITION_VARIABLE);
  void (*WakeConditionVariable)(PCONDITION_VARIABLE);
  BOOL (*SleepConditionVariableCS)(PCONDITION_VARIABLE, LPCRITICAL_SECTION, DWORD);
  HANDLE (*CreateEventExW)(LPSECURITY_ATTRIBUTES, LPCWSTR, DWORD, DWORD);

  void (*InitializeSRWLock)(PSRWLOCK);
  void (*AcquireSRWLockExclusive)(PSRWLOCK);
  void (*AcquireSRWLockShared)(PSRWLOCK);
  void (*ReleaseSRWLockExclusive)(PSRWLOCK);
  void (*ReleaseSRWLockShared)(PSRWLOCK);
  BOOLEAN (*TryAcquireSRWLockExclusive)(PSRWLOCK);
  BOOLEAN (*TryAcquireSRWLockShared)(PSRWLOCK);
};

extern rtl_sync_functions rtl_sync_fns;

/// Takes the process's use of the three lock modules (once; given back at
/// exit). Creation of locks, condition variables and events calls it.
void rtl_lock_modules_hold();
void rtl_condvar_funcs_ensure();

/// For tests: pretend the system has no condition variables, as on systems
/// older than the ones this was written for, or look them up again. Takes
/// effect for condition variables created afterwards.
void rtl_sync_forget_condvars(bool forget);

// Emulated re-entrant reader/writer lock over a record.
void rtl_rw_read_lock(btk_rwlock_record* r);
bool rtl_rw_try_read_lock(btk_rwlock_record* r);
void rtl_rw_write_lock(btk_rwlock_record* r);
bool rtl_rw_try_write_lock(btk_rwlock_record* r);
void rtl_rw_unlock(btk_rwlock_record* r);
/// Initialises the record (sections, counts 0, the no-readers event set);
/// false when the event cannot be created.
bool rtl_rw_record_init(btk_rwlock_record* r, RWLockAPI* api);
/// Deletes the sections and closes the event.
void rtl_rw_record_fini(btk_rwlock_record* r);

// Mutex handles by their form (used by the emulated waits).
void rtl_mutex_enter(btkMutexHandle* m);
void rtl_mutex_leave(btkMutexHandle* m);

// Source name and lines reported by the fatal stops of the lock kinds.
constexpr const char* kCondVarSource = "divaduz/rtlcore/srcmtbase/sync_condvar.cpp";
constexpr const char* kReRWLockSource = "divaduz/rtlcore/srcmtbase/sync_rwlock.cpp";
