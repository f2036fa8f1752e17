// Private to the thread library: the process-wide library state and the
// system-thread record.
#pragma once

#include <atomic>

#include "baselib/thr.h"
#include "plat/sync.h"

/// One per system thread (C library's zeroing allocator).
struct thrSysThread {
  uint8_t keep;             // returns to the idle pool after a run
  thrThread* thread;        // the thread object assigned
  int priority;             // the thrThreadPriority last applied
  HANDLE wake_event;        // auto-reset
  LONG volatile wake_state; // 0 waiting, 1 work assigned, 2 retire
  int child_counter;        // threads this thread has started
  char name[64];
  HANDLE handle;            // -1 before creation
  DWORD thread_id;
  uint8_t drained;          // retired by the shut-down, which waits for it
};

constexpr LONG THR_WAKE_WAITING = 0;
constexpr LONG THR_WAKE_WORK = 1;
constexpr LONG THR_WAKE_RETIRE = 2;

struct thrLibraryState {
  std::atomic<uint8_t> enabled{0};
  std::atomic<uint8_t> shutting_down{0};
  DWORD main_thread = 0;
  int running = 0;          // under count_lock
  int counter = 0;          // the adjustable second counter, under count_lock
  CRITICAL_SECTION count_lock;
  CRITICAL_SECTION state_lock;  // the threads' state fields
  DWORD current_tls = TLS_OUT_OF_INDEXES;  // the calling thread's thrThread
  btkXArray<thrSysThread*>* idle = nullptr;
  HANDLE idle_mutex = nullptr;   // a Win32 mutex over the idle list
  LONG volatile outside_counter = 0;  // names of threads started outside the library
  HANDLE pool_drained = nullptr;      // auto-reset
  LONG volatile draining = 0;         // pooled threads the shut-down waits for
  // System threads past their run and not parked in the idle list: they
  // still use the run time, so the shut-down waits for them too.
  std::atomic<LONG> finishing{0};
  std::atomic<DWORD> idle_timeout_ms{60000};
};

thrLibraryState& thr_state();
bool thr_enabled();

/// The global mutex and the library's second mutex (non-recursive).
thrMutex* thr_global_mutex();

/// Releases the calling thread's slot arrays of the local-slot registry.
void thr_local_thread_end();
