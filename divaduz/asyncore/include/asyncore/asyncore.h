// The asynchronous core of a process: one core record shared by every
// module through the library context, started once (a static initialiser
// of this library takes the first use) and released by the last use.
#pragma once

#include <atomic>
#include <cstdint>

#include "plat/types.h"

class btkThrPool;

/// Word of the library context's reserved block that holds the core record.
constexpr int BTK_CTX_WORD_ASYNCORE = 2;

struct btkAsyncoreCore {
  uint32_t zero;
  btkAsyncoreCore* self;
  LONG users;  // changed only with Interlocked operations
  uint32_t reserved[10];
  btkThrPool* pool;
  void* default_pump_context;
  void* bus;
  void* remote_dispatcher;
};

/// The start state: 33 before the start, 162 while it runs, else its result.
int btkAsyncoreAcquire();
/// The start proper: 0, or 2 when the calling thread has no run-time record.
int btkAsyncoreInit();
/// Drops a use taken by btkAsyncoreAcquire; the use that brings the count to
/// 0 ends the core. Calls beyond the acquisitions do nothing.
void btkAsyncoreRelease();

/// The current core, or null.
btkAsyncoreCore* btkAsyncoreCurrent();

/// Threads of the job pool, the main thread among them.
extern int btkThrPoolSize;
/// The pool size for a processor core count: cores - 1, at least 2.
int btkThrPoolSizeFor(int cores);

class btkEvBaseHandler;
/// The library sweep (baselib/dlext.h): started and stopped with the module
/// "asyncore", a timer of two seconds on its own thread; the timer's user
/// data is the list.
void btkDlExtSweepStart(const char* name, void* module, void* data, void* user);
void btkDlExtSweepStop(const char* name, void* module, void* data, void* user);
void btkDlExtSweep(btkEvBaseHandler* handler, int flags, void* user);

/// The once-only start shared by btkAsyncoreAcquire and its tests: the first
/// caller (counter 0 -> 1) sets the state to 162, runs start and stores its
/// result; every caller answers the state.
struct btkStartGate {
  std::atomic<int> users{0};
  std::atomic<int> state{33};
  int Acquire(int (*start)());
  /// True for the caller that brought the count to 0.
  bool Release();
};
