// Counting semaphores over a Win32 semaphore.
//
// The record-and-replay sandbox's versions of the two operations (a
// soft-sync exchange in place of the wait, the outcome recorded) would run
// only while its mode flags are set; nothing in this system sets them, so
// the semaphore is always waited on and released for real.
#include "baselib/win32entry.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "thr_internal.h"

thrSemaphore::thrSemaphore() : semaphore_(btk_CreateSemaphore(nullptr, 0, 65535, nullptr)), mutex_(false) {}

thrSemaphore::~thrSemaphore() {
  if (semaphore_ != nullptr) CloseHandle(semaphore_);
}

bool thrSemaphore::SemDecrement(const btkTimeVal& timeout) {
  if (!thr_enabled() || semaphore_ == nullptr) return false;
  DWORD ms = INFINITE;
  if (!timeout.IsForever()) {
    int64_t t = btk_timeval_ms(timeout);
    ms = t <= 0 ? 0 : (t >= static_cast<int64_t>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(t));
  }
  InterlockedIncrement(&waiting_);
  DWORD r = WaitForSingleObject(semaphore_, ms);
  InterlockedDecrement(&waiting_);
  return r == WAIT_OBJECT_0;
}

void thrSemaphore::SemIncrement() {
  if (!thr_enabled() || semaphore_ == nullptr) return;
  ReleaseSemaphore(semaphore_, 1, nullptr);
}
