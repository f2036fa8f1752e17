// The wait pump and the waiters.
//
// A wait set lets one thread wait for up to 64 handles at once; signalled
// items leave the set, persistent ones come back at its end after the wait.
// A waiter lets a thread block until a handler is signalled with a value.
// Both are reached through one process-wide operation object each.
//
// A pump belongs to the thread that made it: its loop dispatches the mode-0
// events bound to it (when signalled, or when their due time comes) and
// services the thread's window messages meanwhile.
#pragma once

#include <cstdint>

#include "plat/types.h"

class btkEvBaseHandler;
struct EvEventT;

constexpr uint16_t BTK_EV_ITEM_VALID = 1u << 2;  // every item needs it
constexpr uint16_t BTK_EV_ITEM_PERSISTENT = 1u << 9;

struct btkEvWaitItem;
struct btkEvWaitSet;

struct btkEvWaitResult {
  HANDLE handle;
  DWORD flags;  // 4
  void* user;
};

class btkEvPumpAPI_Win32Wait;

/// Given by the code that owns a thread's message loop, so that a wait on
/// a set keeps the loop's work going.
class btkEvMessageHook {
 public:
  virtual ~btkEvMessageHook() = default;
  /// The input that wakes a wait (QS_ flags); 0: plain waits only.
  virtual DWORD WakeMask() = 0;
  virtual bool WantsMessageWaits() = 0;
  virtual bool HasPendingWork() = 0;
  /// Does the loop's work until the deadline (system time, -1 none); may
  /// poll the set. A result <= 0 ends the wait.
  virtual int ProcessUntil(btkEvPumpAPI_Win32Wait* pump, btkEvWaitSet* set, int64_t deadline) = 0;
};

class btkEvPumpAPI_Win32Wait {
 public:
  btkEvWaitSet* CreateSet();
  void DestroySet(btkEvWaitSet* set);
  /// 1 added; 0 when the set holds 64 handles; -1 with status 35 (null set
  /// or out item, handle 0 or all ones), 34 (options without the valid bit)
  /// or 112.
  int Add(btkEvWaitSet* set, HANDLE handle, uint16_t options, void* user, btkEvWaitItem** item, int* status);
  /// False when the item is not in the set.
  bool Remove(btkEvWaitSet* set, btkEvWaitItem* item);
  /// 1 with the results collected (none on time-out); -1 with status 35
  /// (null set or results, max <= 0), 166 (no handles) or the system's error.
  /// With a message hook (wake mask not 0) the thread's input is watched
  /// meanwhile and the hook's work runs when input came or work is pending;
  /// the answer is then the hook's last result (1 when it did not run).
  int Wait(btkEvWaitSet* set, btkEvWaitResult* results, int max_results, int* count, DWORD timeout_ms, int* status);
  /// Inside a wait's hook: true when a result is pending (one signalled item
  /// is recorded into the wait's results), or the deadline (system time, -1
  /// none) has passed; false without handles or when nothing is ready.
  bool Poll(btkEvWaitSet* set, int64_t deadline);
  void SetMessageHook(btkEvWaitSet* set, btkEvMessageHook* hook);
  int Count(const btkEvWaitSet* set) const;
  /// The handle at an index of the set.
  HANDLE HandleAt(const btkEvWaitSet* set, int index) const;

 private:
  int HookedWait(btkEvWaitSet* set, btkEvWaitResult* results, int max_results, int* count, DWORD timeout_ms,
                 int* status);
  int Collect(btkEvWaitSet* set, btkEvWaitResult* results, int max_results, int* count, DWORD first, DWORD wait_ms,
              int* status);
};

/// The process's wait pump.
btkEvPumpAPI_Win32Wait* btkEvPumpWin32Wait();

class btkEvPump {
 public:
  /// A pump of the calling thread, or null.
  static btkEvPump* Create();
  /// Drops every event it still holds; the handlers bound to it must be
  /// gone or idle.
  ~btkEvPump();
  btkEvPump(const btkEvPump&) = delete;
  btkEvPump& operator=(const btkEvPump&) = delete;

  /// 1: waiters of its handlers get their wake-ups as messages.
  int AcceptsWaiterFilters() const { return 1; }
  /// What Loop answers: a pre-wait hook ended it, WM_QUIT arrived (the quit
  /// posted again for the thread's own loop), or the time ran out first.
  static constexpr int kLoopEnded = -1;
  static constexpr int kLoopQuit = 0;
  static constexpr int kLoopTimedOut = -2;
  /// Runs the loop on the pump's thread until a pre-wait hook answers -1
  /// (then kLoopEnded) or WM_QUIT arrives (then kLoopQuit); kLoopTimedOut
  /// when ms pass first (INFINITE: never).
  int Loop(DWORD ms = INFINITE);
  DWORD ThreadId() const { return thread_id_; }

  /// Asked before each wait; -1 ends the loop.
  using PreWaitHook = intptr_t (*)(void* data);
  bool AddHook(PreWaitHook hook, void* data);
  void RemoveHook();

  /// Takes an event to dispatch (any thread; the queued reference is held).
  void Schedule(EvEventT* event);
  /// On the pump's thread: drops an event waiting for its due time; true
  /// when it was found (its queued reference is then the caller's).
  bool Drop(EvEventT* event);

 private:
  struct Impl;
  explicit btkEvPump(Impl* impl);
  Impl* impl_;
  DWORD thread_id_;
};

class EvWaiter_BaseT {
 public:
  virtual ~EvWaiter_BaseT() = default;
  virtual int Wait(intptr_t* value) = 0;
  virtual int WaitTimed(DWORD ms, intptr_t* value) = 0;
  virtual bool Signal(intptr_t value) = 0;
};

class btkEvWaiterAPI_Base {
 public:
  /// A waiter for a handler of mode 1, or of mode 0 bound to a pump (whose
  /// loop it runs while waiting), or null (mode 2 has none).
  EvWaiter_BaseT* Create(btkEvBaseHandler* handler);
  /// 0 with the value; 160 when the signal was negative; 131 on time-out;
  /// 35 for a null waiter.
  int Wait(EvWaiter_BaseT* waiter, intptr_t* value);
  int WaitTimed(EvWaiter_BaseT* waiter, DWORD ms, intptr_t* value);
  bool Signal(EvWaiter_BaseT* waiter, intptr_t value);
  void Destroy(EvWaiter_BaseT* waiter);
};

btkEvWaiterAPI_Base* btkEvWaiterBase();
