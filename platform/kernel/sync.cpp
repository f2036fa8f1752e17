// Critical sections, condition variables and slim locks over pthreads; TLS
// slots over pthread keys with a table of live indexes so that a freed or
// never-allocated index is refused as Windows refuses it.
#include "plat/sync.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>

#include "kernel_internal.h"
#include "plat/error.h"

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::opaque));
static_assert(sizeof(pthread_cond_t) <= sizeof(CONDITION_VARIABLE::opaque));
static_assert(sizeof(pthread_rwlock_t) <= sizeof(SRWLOCK::opaque));

namespace {

pthread_mutex_t* mtx(LPCRITICAL_SECTION cs) { return reinterpret_cast<pthread_mutex_t*>(cs->opaque); }
pthread_cond_t* cnd(PCONDITION_VARIABLE cv) { return reinterpret_cast<pthread_cond_t*>(cv->opaque); }
pthread_rwlock_t* rwl(PSRWLOCK l) { return reinterpret_cast<pthread_rwlock_t*>(l->opaque); }

// Indexes handed out by TlsAlloc; pthread keys are small integers below
// PTHREAD_KEYS_MAX in glibc.
constexpr unsigned kMaxTls = 1024;
std::atomic<bool> tls_live[kMaxTls];

bool tls_valid(DWORD index) {
  return index < kMaxTls && tls_live[index].load(std::memory_order_acquire);
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(mtx(cs), &attr);
  pthread_mutexattr_destroy(&attr);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
  InitializeCriticalSection(cs);
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_lock(mtx(cs)); }

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  return pthread_mutex_trylock(mtx(cs)) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_unlock(mtx(cs)); }

void DeleteCriticalSection(LPCRITICAL_SECTION cs) { pthread_mutex_destroy(mtx(cs)); }

void InitializeConditionVariable(PCONDITION_VARIABLE cv) { pthread_cond_init(cnd(cv), nullptr); }

BOOL SleepConditionVariableCS(PCONDITION_VARIABLE cv, LPCRITICAL_SECTION cs, DWORD ms) {
  int rc;
  if (ms == INFINITE) {
    rc = pthread_cond_wait(cnd(cv), mtx(cs));
  } else {
    // A monotonic deadline, so that a change of the wall clock does not
    // stretch or cut the wait.
    timespec deadline = plat_deadline_after(ms);
    rc = pthread_cond_clockwait(cnd(cv), mtx(cs), CLOCK_MONOTONIC, &deadline);
  }
  if (rc == 0) return TRUE;
  SetLastError(rc == ETIMEDOUT ? ERROR_TIMEOUT : plat_error_from_errno(rc));
  return FALSE;
}

void WakeConditionVariable(PCONDITION_VARIABLE cv) { pthread_cond_signal(cnd(cv)); }

void WakeAllConditionVariable(PCONDITION_VARIABLE cv) { pthread_cond_broadcast(cnd(cv)); }

void InitializeSRWLock(PSRWLOCK lock) { pthread_rwlock_init(rwl(lock), nullptr); }

void AcquireSRWLockExclusive(PSRWLOCK lock) { pthread_rwlock_wrlock(rwl(lock)); }

void AcquireSRWLockShared(PSRWLOCK lock) { pthread_rwlock_rdlock(rwl(lock)); }

BOOLEAN TryAcquireSRWLockExclusive(PSRWLOCK lock) {
  return pthread_rwlock_trywrlock(rwl(lock)) == 0 ? 1 : 0;
}

BOOLEAN TryAcquireSRWLockShared(PSRWLOCK lock) {
  return pthread_rwlock_tryrdlock(rwl(lock)) == 0 ? 1 : 0;
}

void ReleaseSRWLockExclusive(PSRWLOCK lock) { pthread_rwlock_unlock(rwl(lock)); }

void ReleaseSRWLockShared(PSRWLOCK lock) { pthread_rwlock_unlock(rwl(lock)); }

DWORD TlsAlloc() {
  pthread_key_t key;
  if (pthread_key_create(&key, nullptr) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return TLS_OUT_OF_INDEXES;
  }
  if (key >= kMaxTls) {
    pthread_key_delete(key);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return TLS_OUT_OF_INDEXES;
  }
  tls_live[key].store(true, std::memory_order_release);
  return key;
}

BOOL TlsFree(DWORD index) {
  bool expected = true;
  if (index >= kMaxTls || !tls_live[index].compare_exchange_strong(expected, false)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pthread_key_delete(index);
  return TRUE;
}

LPVOID TlsGetValue(DWORD index) {
  if (!tls_valid(index)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Windows clears the last error here so that a stored null can be told
  // from a failure.
  SetLastError(ERROR_SUCCESS);
  return pthread_getspecific(index);
}

BOOL TlsSetValue(DWORD index, LPVOID value) {
  if (!tls_valid(index)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pthread_setspecific(index, value) != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}
