// Locks, condition variables, thread-local slots and interlocked operations.
//
// Critical sections are recursive pthread mutexes, condition variables and
// slim reader/writer locks are the pthread ones, TLS slots are pthread keys.
// The records are opaque storage sized for the pthread object; an all-zero
// CONDITION_VARIABLE or SRWLOCK is a valid initialised one, as on Windows.
#pragma once

#include "plat/types.h"

struct CRITICAL_SECTION {
  alignas(8) unsigned char opaque[40];  // pthread_mutex_t, recursive
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

struct CONDITION_VARIABLE {
  alignas(8) unsigned char opaque[48];  // pthread_cond_t; all zero = initialised
};
using PCONDITION_VARIABLE = CONDITION_VARIABLE*;

struct SRWLOCK {
  alignas(8) unsigned char opaque[56];  // pthread_rwlock_t; all zero = initialised
};
using PSRWLOCK = SRWLOCK*;

/// Makes a recursive critical section. Does not fail; no debug info is kept.
void InitializeCriticalSection(LPCRITICAL_SECTION cs);
/// As InitializeCriticalSection; the spin count is ignored (glibc decides).
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin_count);
/// Blocks until owned; re-entry by the owner only counts. No timeout or deadlock detection.
void EnterCriticalSection(LPCRITICAL_SECTION cs);
/// Non-zero when the section is now owned by the caller. Never waits.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
/// Releases one level of ownership. Does not check that the caller owns it.
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
/// Releases the section's resources. Does not check for holders or waiters.
void DeleteCriticalSection(LPCRITICAL_SECTION cs);

/// Readies a condition variable. Nothing to delete afterwards, as on Windows.
void InitializeConditionVariable(PCONDITION_VARIABLE cv);
/// Releases cs (entered exactly once), waits for a wake or the time-out in
/// milliseconds, re-enters cs. FALSE with ERROR_TIMEOUT on time-out. Spurious
/// wake-ups can happen, as on Windows.
BOOL SleepConditionVariableCS(PCONDITION_VARIABLE cv, LPCRITICAL_SECTION cs, DWORD milliseconds);
/// Wakes one waiter. No ordering among waiters is promised.
void WakeConditionVariable(PCONDITION_VARIABLE cv);
/// Wakes every waiter.
void WakeAllConditionVariable(PCONDITION_VARIABLE cv);

/// Readies a slim reader/writer lock. Not recursive, not upgradable.
void InitializeSRWLock(PSRWLOCK lock);
void AcquireSRWLockExclusive(PSRWLOCK lock);
void AcquireSRWLockShared(PSRWLOCK lock);
/// Non-zero when acquired. Never waits.
BOOLEAN TryAcquireSRWLockExclusive(PSRWLOCK lock);
BOOLEAN TryAcquireSRWLockShared(PSRWLOCK lock);
/// Releases; the caller must hold the lock in that mode (not checked).
void ReleaseSRWLockExclusive(PSRWLOCK lock);
void ReleaseSRWLockShared(PSRWLOCK lock);

constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFFu;

/// A new slot whose value is null in every thread; TLS_OUT_OF_INDEXES with
/// ERROR_NOT_ENOUGH_MEMORY when none is left. Slot values have no destructor.
DWORD TlsAlloc();
/// Frees the slot; FALSE with ERROR_INVALID_PARAMETER for an index not allocated.
/// Does not free what threads stored in it.
BOOL TlsFree(DWORD index);
/// The calling thread's value; sets the last error to ERROR_SUCCESS, or to
/// ERROR_INVALID_PARAMETER (returning null) for an index not allocated.
LPVOID TlsGetValue(DWORD index);
/// Stores the calling thread's value; FALSE with ERROR_INVALID_PARAMETER for
/// an index not allocated.
BOOL TlsSetValue(DWORD index, LPVOID value);

// Interlocked operations: each is a locked instruction and a full barrier.
// Only the 32-bit forms, the 64-bit compare-exchange and the pointer forms.

inline LONG InterlockedIncrement(LONG volatile* p) {
  return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* p) {
  return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST);
}
/// Returns the value before the addition.
inline LONG InterlockedExchangeAdd(LONG volatile* p, LONG value) {
  return __atomic_fetch_add(p, value, __ATOMIC_SEQ_CST);
}
/// Returns the previous value.
inline LONG InterlockedExchange(LONG volatile* p, LONG value) {
  return __atomic_exchange_n(p, value, __ATOMIC_SEQ_CST);
}
/// Stores exchange when *p equals comparand; returns the previous value.
inline LONG InterlockedCompareExchange(LONG volatile* p, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline LONGLONG InterlockedCompareExchange64(LONGLONG volatile* p, LONGLONG exchange,
                                             LONGLONG comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* p, PVOID value) {
  return __atomic_exchange_n(p, value, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* p, PVOID exchange, PVOID comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
/// A full hardware and compiler barrier.
inline void MemoryBarrier() { __atomic_thread_fence(__ATOMIC_SEQ_CST); }
