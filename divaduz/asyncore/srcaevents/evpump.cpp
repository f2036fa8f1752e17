// The wait pump's sets, the pumps of mode-0 events and the waiters.
#include "asyncore/btkevpump.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "asyncore/btkevent.h"
#include "plat/error.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"
#include "srcaevents/mpscqueue.h"

// A record sits in exactly one place at a time: a slot of the set's arrays, the free list, or the
// persistent chain, so a single link is enough. Records are recycled, and go back to the heap when
// the set is destroyed.
struct btkEvWaitItem {
  btkEvWaitItem* link;
  HANDLE handle;
  void* user;
  int16_t index;  // -1 while out of the set
  uint16_t options;
};

// The first count entries of handles and items run in parallel without gaps, because handles is
// passed as it stands to the system wait and the index that comes back picks the item.
struct btkEvWaitSet {
  btkEvMessageHook* hook;
  int count;
  int polled;  // results recorded by polls during the wait in progress
  HANDLE handles[64];
  btkEvWaitItem* items[64];
  btkEvWaitItem* free_list;
  btkEvWaitItem* persistent;  // taken out by a wait, to come back after it
  btkEvWaitResult* results;   // of the wait in progress
  int max_results;
  bool input_seen;
};

namespace {

// Must match the size of both arrays in btkEvWaitSet; 64 is also the most handles that
// WaitForMultipleObjects accepts.
constexpr int kMaxHandles = 64;

void free_chain(btkEvWaitItem* item) {
  while (item != nullptr) {
    btkEvWaitItem* next = item->link;
    btk_pvtheap_free(item);
    item = next;
  }
}

// Closes the gap by shifting, so the remaining items keep their order and their stored indexes
// stay right: with four items, taking out 1 moves 2 and 3 down to 1 and 2. The item is read first
// because the shift overwrites its slot.
void remove_at(btkEvWaitSet* set, int index) {
  btkEvWaitItem* item = set->items[index];
  for (int i = index; i + 1 < set->count; ++i) {
    set->handles[i] = set->handles[i + 1];
    set->items[i] = set->items[i + 1];
    set->items[i]->index = static_cast<int16_t>(i);
  }
  --set->count;
  item->index = -1;
  // The options choose the chain: a persistent item waits there for readd_persistent, any other
  // record becomes spare for the next Add.
  btkEvWaitItem** list = (item->options & BTK_EV_ITEM_PERSISTENT) != 0 ? &set->persistent : &set->free_list;
  item->link = *list;
  *list = item;
}

// Does not check for room. Add tests the count first, and readd_persistent refills slots that were
// emptied within the same Collect or Poll.
void append(btkEvWaitSet* set, btkEvWaitItem* item) {
  item->index = static_cast<int16_t>(set->count);
  set->handles[set->count] = item->handle;
  set->items[set->count] = item;
  ++set->count;
}

// Persistent items come back in the order they left.
void readd_persistent(btkEvWaitSet* set) {
  // remove_at pushes at the front, so if A left before B the chain reads B, A; reversing it
  // appends A and then B. Items that fired thus end up behind those that did not, which matters
  // because a wait reports the lowest signalled index.
  btkEvWaitItem* reversed = nullptr;
  while (btkEvWaitItem* item = set->persistent) {
    set->persistent = item->link;
    item->link = reversed;
    reversed = item;
  }
  while (reversed != nullptr) {
    btkEvWaitItem* next = reversed->link;
    reversed->link = nullptr;
    append(set, reversed);
    reversed = next;
  }
}

}  // namespace

btkEvWaitSet* btkEvPumpAPI_Win32Wait::CreateSet() {
  auto* set = static_cast<btkEvWaitSet*>(btk_pvtheap_alloc(sizeof(btkEvWaitSet)));
  if (set != nullptr) *set = btkEvWaitSet{};
  return set;
}

// Frees the records from all three places they can be in. The handles themselves are not closed
// and remain the caller's.
void btkEvPumpAPI_Win32Wait::DestroySet(btkEvWaitSet* set) {
  if (set == nullptr) return;
  free_chain(set->free_list);
  free_chain(set->persistent);
  for (int i = 0; i < set->count; ++i) btk_pvtheap_free(set->items[i]);
  btk_pvtheap_free(set);
}

// Returns 1 when added, 0 when the set is full and -1 on an error. Only the -1 case writes
// *status, and only success writes *item.
int btkEvPumpAPI_Win32Wait::Add(btkEvWaitSet* set, HANDLE handle, uint16_t options, void* user,
                                btkEvWaitItem** item, int* status) {
  if (set == nullptr || item == nullptr || handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    *status = BTK_E_INVALID_ARG;
    return -1;
  }
  if ((options & BTK_EV_ITEM_VALID) == 0) {
    *status = BTK_E_UNSUPPORTED;
    return -1;
  }
  if (set->count >= kMaxHandles) return 0;
  btkEvWaitItem* fresh = set->free_list;
  if (fresh != nullptr) set->free_list = fresh->link;
  else fresh = static_cast<btkEvWaitItem*>(btk_pvtheap_alloc(sizeof(btkEvWaitItem)));
  if (fresh == nullptr) {
    *status = BTK_E_NO_MEMORY;
    return -1;
  }
  *fresh = btkEvWaitItem{nullptr, handle, user, 0, options};
  // Sets the real index; the 0 stored just before is a placeholder.
  append(set, fresh);
  *item = fresh;
  return 1;
}

// Accepts an item only while its own slot still points back at it, so one that has already left
// the set (index -1) or belongs to another set gives false.
bool btkEvPumpAPI_Win32Wait::Remove(btkEvWaitSet* set, btkEvWaitItem* item) {
  if (set == nullptr || item == nullptr || item->index < 0 || item->index >= set->count ||
      set->items[item->index] != item) {
    return false;
  }
  remove_at(set, item->index);
  return true;
}

namespace {

constexpr DWORD kSliceMs = 100;

// Clock values count 10000 units to the millisecond, so 250 ms adds 2,500,000. A result of -1
// means no deadline, which ms_until and Poll recognise by its sign.
int64_t deadline_after(DWORD ms) { return ms == INFINITE ? -1 : btkEvNow() + int64_t{ms} * 10000; }

// Rounds up, so that a single unit left still gives 1 ms; rounding down would give 0, which
// callers read as expired. The cap keeps a long but finite wait from turning into INFINITE.
DWORD ms_until(int64_t deadline) {
  if (deadline < 0) return INFINITE;
  int64_t left = deadline - btkEvNow();
  return left <= 0 ? 0 : static_cast<DWORD>(std::min<int64_t>((left + 9999) / 10000, INT32_MAX));
}

// One wait that keeps an eye on the thread's input: in slices of at most
// 100 ms; arriving input is looked at (not taken) and noted, and the wait
// goes on. A peek of the whole thread queue covers its windows as well.
DWORD serviced_wait(btkEvWaitSet* set, DWORD ms) {
  const DWORD n = static_cast<DWORD>(set->count);
  // Handles that are ready now win over input, and a zero time-out is answered here without
  // looking at the message queue.
  DWORD r = WaitForMultipleObjects(n, set->handles, FALSE, 0);
  if (r != WAIT_TIMEOUT || ms == 0) return r;
  const int64_t deadline = deadline_after(ms);
  for (;;) {
    DWORD left = ms_until(deadline);
    if (left == 0) return WAIT_TIMEOUT;
    r = MsgWaitForMultipleObjectsEx(n, set->handles, std::min(left, kSliceMs), QS_ALLINPUT, 0);
    if (r == WAIT_OBJECT_0 + n) {
      MSG msg;
      // PeekMessageW also delivers sent messages and may then find nothing posted, so input is
      // noted only when a message is really there. Looking at the queue also marks its input as
      // old, so the next wait does not return for the same input.
      if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) set->input_seen = true;
      continue;
    }
    // A time-out here may be just the end of a slice; the deadline test at the top of the loop
    // decides whether the whole wait is over.
    if (r != WAIT_TIMEOUT) return r;
  }
}

}  // namespace

// Without a hook a time-out is no error: the answer is 1 with *count at 0. With a hook that has a
// wake mask, the answer may instead be what the hook returned.
int btkEvPumpAPI_Win32Wait::Wait(btkEvWaitSet* set, btkEvWaitResult* results, int max_results, int* count,
                                 DWORD timeout_ms, int* status) {
  *count = 0;
  if (set == nullptr || results == nullptr || max_results <= 0) {
    *status = BTK_E_INVALID_ARG;
    return -1;
  }
  // Refused up front, since the system wait fails when given no handles.
  if (set->count == 0) {
    *status = BTK_E_EMPTY;
    return -1;
  }
  btkEvMessageHook* hook = set->hook;
  if (hook != nullptr && hook->WakeMask() != 0) return HookedWait(set, results, max_results, count, timeout_ms, status);
  // WAIT_TIMEOUT as the first outcome tells Collect that no wait has been made yet, so it makes
  // one with the full time-out.
  return Collect(set, results, max_results, count, WAIT_TIMEOUT, timeout_ms, status);
}

// Alternates between waiting on the handles and letting the hook process messages until there is a
// result, an error, a stop from the hook or the deadline. The deadline is fixed once, so further
// rounds do not extend it.
int btkEvPumpAPI_Win32Wait::HookedWait(btkEvWaitSet* set, btkEvWaitResult* results, int max_results, int* count,
                                       DWORD timeout_ms, int* status) {
  btkEvMessageHook* hook = set->hook;
  const int64_t deadline = deadline_after(timeout_ms);
  // Lends the caller's array to Poll, which the hook can call from inside ProcessUntil to record a
  // handle that becomes ready meanwhile.
  set->results = results;
  set->max_results = max_results;
  set->polled = 0;
  int hook_result = 1;
  int answer = 1;
  for (;;) {
    const bool wants = hook->WantsMessageWaits();
    const bool pending = hook->HasPendingWork();
    // With input or work already known the handles get just a glance, so that the hook is not kept
    // waiting.
    const DWORD round_ms = set->input_seen || pending ? 0 : ms_until(deadline);
    const DWORD n = static_cast<DWORD>(set->count);
    DWORD r;
    if (wants && !set->input_seen && !pending) {
      r = MsgWaitForMultipleObjectsEx(n, set->handles, round_ms, hook->WakeMask(), 0);
      if (r == WAIT_OBJECT_0 + n) {
        set->input_seen = true;
        // Index n stands for input and names no handle, so the handles are asked again without
        // waiting to give Collect an outcome it can use.
        r = WaitForMultipleObjects(n, set->handles, FALSE, 0);
      }
    } else {
      r = serviced_wait(set, round_ms);
    }
    answer = Collect(set, results, max_results, count, r, 0, status);
    // Ready handles come before messages: the hook does not run in a round that produced a result
    // or an error.
    if (answer != 1 || *count > 0) break;
    if (wants && (set->input_seen || pending)) {
      // Cleared before the hook runs, so that input noted during processing counts for the next
      // round.
      set->input_seen = false;
      hook_result = hook->ProcessUntil(this, set, deadline);
      // Poll has already written the results into the caller's array, so only the count remains to
      // be passed on.
      if (set->polled > 0) {
        *count = set->polled;
        break;
      }
      if (hook_result <= 0) break;
    }
    if (ms_until(deadline) == 0) break;
  }
  // Takes the array back: outside a hooked wait Poll finds no results pointer and records nothing.
  set->results = nullptr;
  set->polled = 0;
  return answer == 1 ? hook_result : answer;
}

// True tells the caller to stop, because a result is recorded or the deadline has passed; false
// means carry on. Once one result is recorded, later polls in that round answer true without
// looking at the handles.
bool btkEvPumpAPI_Win32Wait::Poll(btkEvWaitSet* set, int64_t deadline) {
  if (set == nullptr) return false;
  if (set->polled > 0) return true;
  if (set->count == 0) return false;
  if (deadline >= 0 && btkEvNow() >= deadline) return true;
  if (set->results == nullptr || set->polled >= set->max_results) return false;
  DWORD r = WaitForMultipleObjects(static_cast<DWORD>(set->count), set->handles, FALSE, 0);
  // One comparison covers time-out, failure and abandoned mutexes, since all those codes lie above
  // the highest index.
  if (r >= static_cast<DWORD>(set->count)) return false;
  btkEvWaitItem* item = set->items[r];
  set->results[set->polled++] = btkEvWaitResult{item->handle, 4, item->user};
  remove_at(set, static_cast<int>(r));
  readd_persistent(set);
  return true;
}

void btkEvPumpAPI_Win32Wait::SetMessageHook(btkEvWaitSet* set, btkEvMessageHook* hook) {
  if (set != nullptr) set->hook = hook;
}

// Gathers the results: first the outcome of a wait already made (first),
// unless it was a time-out, then whatever else is ready.
int btkEvPumpAPI_Win32Wait::Collect(btkEvWaitSet* set, btkEvWaitResult* results, int max_results, int* count,
                                    DWORD first, DWORD wait_ms, int* status) {
  // Example: of A, B and C, B and C are signalled and the first outcome is 1. B is stored and
  // taken out, the next look at A and C gives 1 again, so C is stored, and the third look times
  // out.
  int stored = 0;
  bool retried = false;
  while (stored < max_results && set->count > 0) {
    DWORD r = first;
    // The outcome passed in is used once; later rounds make their own wait.
    first = WAIT_TIMEOUT;
    if (r == WAIT_TIMEOUT) r = WaitForMultipleObjects(static_cast<DWORD>(set->count), set->handles, FALSE, wait_ms);
    if (r < static_cast<DWORD>(set->count)) {
      btkEvWaitItem* item = set->items[r];
      results[stored++] = btkEvWaitResult{item->handle, 4, item->user};
      remove_at(set, static_cast<int>(r));
      wait_ms = 0;  // collect what else is ready, without waiting
      continue;
    }
    // A failure after some results is not reported, so the results already gathered are not lost.
    if (r == WAIT_TIMEOUT || stored > 0) break;
    // A failed or abandoned wait before any result: look once more.
    if (retried) {
      readd_persistent(set);
      *status = static_cast<int>(GetLastError());
      return -1;
    }
    retried = true;
    wait_ms = 0;
  }
  // Persistent items stay out until the gathering ends; put back earlier, a handle that remains
  // signalled would be reported again and again until the array was full.
  readd_persistent(set);
  *count = stored;
  return 1;
}

int btkEvPumpAPI_Win32Wait::Count(const btkEvWaitSet* set) const { return set != nullptr ? set->count : 0; }

HANDLE btkEvPumpAPI_Win32Wait::HandleAt(const btkEvWaitSet* set, int index) const {
  return set != nullptr && index >= 0 && index < set->count ? set->handles[index] : nullptr;
}

btkEvPumpAPI_Win32Wait* btkEvPumpWin32Wait() {
  static btkEvPumpAPI_Win32Wait pump;
  return &pump;
}

// ---- pumps ------------------------------------------------------------------

namespace {

// Divides the two meanings of a due value: below it is a span, from it on an absolute time. A due
// of 50,000 therefore means 5 ms from now.
constexpr int64_t kUnits1970 = 116444736000000000LL;

// When an event taken by a pump is to run: at once when signalled (a time-out
// alone does not count), else at its due time (a span counts from now).
int64_t pump_due(EvEventT* e, int64_t now) {
  std::lock_guard<std::mutex> lock(e->mutex);
  // Zero lies before any current time, so the event runs in the next RunDue and sorts ahead of
  // timed ones.
  if ((e->run & (BTK_EV_RUN_SIGNALLED | BTK_EV_RUN_ERROR)) != 0 || e->due == 0) return 0;
  return e->due < kUnits1970 ? now + e->due : e->due;
}

}  // namespace

// Events reach the heap by two ways: directly on the pump's own thread, or through the inbox,
// which the pump's thread drains. The heap has no lock, so other threads must not touch it.
struct btkEvPump::Impl {
  class PumpInbox final : public btkMPSCQueueImpl {
   public:
    HANDLE wake = nullptr;

   protected:
    void NotifyReader() override { SetEvent(wake); }
  };
  struct PumpEntry {
    int64_t due;
    uint64_t order;  // events due together run in the order they came
    EvEventT* event;
  };
  // Orders the heap earliest first.
  struct Later {
    // The standard heap functions keep the greatest element in front, so "later" has to compare as
    // greater for the earliest to be there.
    bool operator()(const PumpEntry& a, const PumpEntry& b) const {
      return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
  };

  PumpInbox inbox;  // events scheduled from other threads
  std::vector<PumpEntry> heap;  // the pump thread's own, earliest first
  uint64_t order = 0;
  std::vector<std::pair<PreWaitHook, void*>> hooks;

  void Take(EvEventT* e) {
    // The due time is worked out once, here. A span from another thread starts when the inbox is
    // drained, and a later change to the event does not move its entry.
    heap.push_back(PumpEntry{pump_due(e, btkEvNow()), order++, e});
    std::push_heap(heap.begin(), heap.end(), Impl::Later());
  }
  void DrainInbox() {
    // Schedule pushes the address of the event's link and it is cast back to the event, so link
    // must stay the first member of EvEventT.
    btkQueueNode* node = nullptr;
    while (inbox.Pop(&node)) Take(reinterpret_cast<EvEventT*>(node));
  }
  // Runs what is due now; events that come meanwhile wait for the next round.
  void RunDue() {
    const int64_t now = btkEvNow();
    // If order is 12 now, an event that reschedules itself while running gets 12 and fails the
    // test below. Without this limit it could run forever and starve hooks and window messages.
    const uint64_t limit = order;
    while (!heap.empty() && heap.front().due <= now && heap.front().order < limit) {
      // The entry leaves the heap before the dispatch, because the event's code may schedule, drop
      // or run a nested loop and so change the heap.
      std::pop_heap(heap.begin(), heap.end(), Impl::Later());
      EvEventT* e = heap.back().event;
      heap.pop_back();
      btkEvRunDispatch(e);
    }
  }
};

// Binds the pump to the thread that creates it; Schedule and the waiters compare against this id.
btkEvPump::btkEvPump(Impl* impl) : impl_(impl), thread_id_(GetCurrentThreadId()) {}

btkEvPump* btkEvPump::Create() {
  auto* impl = new (std::nothrow) Impl;
  if (impl == nullptr) return nullptr;
  // An auto-reset event: a wake-up that comes while the loop is busy stays set until the next wait
  // takes it.
  impl->inbox.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  auto* pump = impl->inbox.wake != nullptr ? new (std::nothrow) btkEvPump(impl) : nullptr;
  if (pump == nullptr) {
    if (impl->inbox.wake != nullptr) CloseHandle(impl->inbox.wake);
    delete impl;
  }
  return pump;
}

// Events still queued are not run. The inbox is emptied into the heap first, so that one pass
// clears the queued state and drops one handler reference for each entry.
btkEvPump::~btkEvPump() {
  impl_->DrainInbox();
  for (const Impl::PumpEntry& entry : impl_->heap) {
    EvEventT* e = entry.event;
    {
      std::lock_guard<std::mutex> lock(e->mutex);
      e->state &= static_cast<uint16_t>(~BTK_EV_STATE_QUEUED);
    }
    // Released after the lock's scope has ended, since the last release may destroy the handler
    // together with the event and its mutex.
    e->handler->Release();
  }
  CloseHandle(impl_->inbox.wake);
  delete impl_;
}

void btkEvPump::Schedule(EvEventT* event) {
  // Take locks the event's mutex to read its due time, so a caller on the pump's thread must not
  // hold that mutex.
  if (GetCurrentThreadId() == thread_id_) impl_->Take(event);
  else impl_->inbox.Push(&event->link);
}

// Searches the heap alone: an event still in the inbox gives false. The queued state and the
// handler's reference are left to the caller.
bool btkEvPump::Drop(EvEventT* event) {
  std::vector<Impl::PumpEntry>& heap = impl_->heap;
  auto found = std::find_if(heap.begin(), heap.end(), [&](const Impl::PumpEntry& e) { return e.event == event; });
  if (found == heap.end()) return false;
  heap.erase(found);
  // Erasing from the middle breaks the heap order, so it is rebuilt.
  std::make_heap(heap.begin(), heap.end(), Impl::Later());
  return true;
}

bool btkEvPump::AddHook(PreWaitHook hook, void* data) {
  try {
    impl_->hooks.emplace_back(hook, data);
  } catch (...) {
    return false;
  }
  return true;
}

// Takes off the newest hook, so adding and removing must nest like the waits that do it.
void btkEvPump::RemoveHook() {
  if (!impl_->hooks.empty()) impl_->hooks.pop_back();
}

int btkEvPump::Loop(DWORD ms) {
  // The largest value stands for no deadline here, which lets the comparisons below work without a
  // special case.
  const int64_t deadline = ms == INFINITE ? INT64_MAX : btkEvNow() + int64_t{ms} * 10000;
  for (;;) {
    impl_->DrainInbox();
    impl_->RunDue();
    // A hook may go while another is asked (a nested wait ends), so by index.
    for (size_t i = 0; i < impl_->hooks.size(); ++i) {
      // Hooks are asked after the due events have run, so a signal raised by one of them ends the
      // loop before it sleeps. They also come before the time check: Loop(0) still does one round,
      // and a signal wins over a time-out.
      if (impl_->hooks[i].first(impl_->hooks[i].second) == -1) return kLoopEnded;
    }
    const int64_t now = btkEvNow();
    if (now >= deadline) return kLoopTimedOut;
    int64_t until = deadline;
    if (!impl_->heap.empty()) until = std::min(until, impl_->heap.front().due);
    DWORD wait = INFINITE;
    if (until != INT64_MAX) {
      // Rounded up: 15,000 units become 2 ms. Rounding down would wake too early and spin through
      // zero waits until the time came.
      int64_t slice = until <= now ? 0 : (until - now + 9999) / 10000;
      wait = static_cast<DWORD>(std::min<int64_t>(slice, INT32_MAX));
    }
    // MWMO_INPUTAVAILABLE also reports messages that were seen earlier but left in the queue,
    // which the wait would otherwise sleep through.
    DWORD r = MsgWaitForMultipleObjectsEx(1, &impl_->inbox.wake, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // Index 1 means window messages; after the wake event or a time-out the top of the loop does
    // the work.
    if (r != WAIT_OBJECT_0 + 1) continue;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // for the thread's own loop
        return kLoopQuit;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

// ---- waiters ------------------------------------------------------------------

namespace {

// Waits on the handler's event mutex until it is signalled with a value
// whose size equals the handler's use count.
class EvWaiter_AsyncT final : public EvWaiter_BaseT {
 public:
  explicit EvWaiter_AsyncT(btkEvBaseHandler* handler) : handler_(handler) {}
  int Wait(intptr_t* value) override { return WaitUntil(nullptr, value); }
  int WaitTimed(DWORD ms, intptr_t* value) override {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    return WaitUntil(&deadline, value);
  }
  bool Signal(intptr_t value) override {
    // The same mutex guards the waiter's check and its sleep, so a signal cannot fall between the
    // two.
    std::lock_guard<std::mutex> lock(handler_->Event()->mutex);
    value_ = value;
    cv_.notify_all();
    return true;
  }

 private:
  int WaitUntil(const std::chrono::steady_clock::time_point* deadline, intptr_t* value) {
    std::unique_lock<std::mutex> lock(handler_->Event()->mutex);
    // With a use count of 2, a signal of 2 ends the wait with success and -2 ends it as cancelled,
    // while 1 is cleared and the wait goes on. The test comes before the sleep, so a matching
    // signal given earlier is not lost.
    while (std::llabs(value_) != btkEvUseCount(handler_)) {
      value_ = 0;
      if (deadline == nullptr) {
        cv_.wait(lock);
      } else if (cv_.wait_until(lock, *deadline) == std::cv_status::timeout &&
                 std::llabs(value_) != btkEvUseCount(handler_)) {
        // Reached only if the value still does not match, so a signal that arrives together with
        // the time-out wins.
        return BTK_E_TIMEDOUT;
      }
    }
    *value = value_;
    value_ = 0;  // each signal is taken once
    return *value >= 0 ? 0 : BTK_E_CANCELLED;
  }

  btkEvBaseHandler* handler_;
  std::condition_variable cv_;
  intptr_t value_ = 0;
};

// Runs the bound pump's loop until signalled. From another thread the
// signal comes as message 5 from the waiter, taken by the waiter's filter
// on the pump's thread; the pump asks the waiter's wake word before each
// wait.
class EvWaiter_EvpBoundT final : public EvWaiter_BaseT {
 public:
  EvWaiter_EvpBoundT(btkEvHandler* handler, btkEvPump* pump) : handler_(handler), pump_(pump) {}
  ~EvWaiter_EvpBoundT() override {
    // The filter holds a plain pointer to this waiter, so it must go first. The waiter is also the
    // filter's source, which keeps the removal from hitting another waiter's filter.
    if (filtered_) btkEvFilterRemove(handler_, kWakeCode, kWakeCode, this);
  }
  bool Init() {
    if (pump_->AcceptsWaiterFilters() != 1) return true;
    filtered_ = btkEvFilterAdd(handler_, kWakeCode, kWakeCode, this, OnWake, this, nullptr) == 0;
    return filtered_;
  }
  int Wait(intptr_t* value) override { return Run(INFINITE, value); }
  int WaitTimed(DWORD ms, intptr_t* value) override { return Run(ms, value); }
  bool Signal(intptr_t value) override {
    if (pump_->ThreadId() == GetCurrentThreadId()) {
      // Already on the pump's thread, so the state is set directly; the loop asks the hook before
      // it next sleeps.
      Wake(value);
      return true;
    }
    // The waiter travels as the message's argument, which the filter matches as its source, and
    // the value travels in the user pointer with no destructor.
    return btkEvPost(handler_, nullptr, kWakeCode, 0, reinterpret_cast<void*>(value), nullptr, 0, this);
  }

 private:
  static constexpr uint64_t kWakeCode = 5;

  static void OnWake(btkEvHandler*, int, uint32_t, uint32_t, void* message_user, void*, void* entry_user) {
    static_cast<EvWaiter_EvpBoundT*>(entry_user)->Wake(reinterpret_cast<intptr_t>(message_user));
  }
  static intptr_t TakeWake(void* data) {
    auto* self = static_cast<EvWaiter_EvpBoundT*>(data);
    intptr_t wake = self->wake_;
    // Putting back 1 makes a signal end one loop and not the next. A signal given before Run stays
    // at -1 and ends that run in its first round.
    self->wake_ = 1;
    return wake;
  }
  void Wake(intptr_t value) {
    value_ = value;
    // Zero counts as cancelled, like a negative value.
    positive_ = value > 0;
    wake_ = -1;
  }
  int Run(DWORD ms, intptr_t* value) {
    // Only the pump's own thread can run its loop.
    if (pump_->ThreadId() != GetCurrentThreadId()) return BTK_E_INVALID_ARG;
    if (!pump_->AddHook(TakeWake, this)) return BTK_E_NO_MEMORY;
    int loop = pump_->Loop(ms);
    // Removed whatever ended the loop, so that no later loop asks a waiter that may be gone.
    pump_->RemoveHook();
    if (loop == btkEvPump::kLoopTimedOut) return BTK_E_TIMEDOUT;
    if (loop != btkEvPump::kLoopEnded) return BTK_E_ERROR;
    *value = value_;
    bool positive = positive_;
    positive_ = false;
    return positive ? 0 : BTK_E_CANCELLED;
  }

  btkEvHandler* handler_;
  btkEvPump* pump_;
  bool filtered_ = false;
  intptr_t wake_ = 1;  // the pump's thread only
  intptr_t value_ = 0;
  bool positive_ = false;
};

// Drains a passive handler's notify queue on the waiting thread: each
// message is handled there, and an empty queue blocks the thread until a
// message comes. The signal is message 5 from the waiter.
class EvWaiter_PassiveAsyncT final : public EvWaiter_BaseT {
 public:
  explicit EvWaiter_PassiveAsyncT(btkEvHandler* handler) : handler_(handler) {}
  ~EvWaiter_PassiveAsyncT() override {
    if (filtered_) btkEvFilterRemove(handler_, kWakeCode, kWakeCode, this);
  }
  bool Init() {
    filtered_ = btkEvFilterAdd(handler_, kWakeCode, kWakeCode, this, OnWake, this, nullptr) == 0;
    return filtered_;
  }
  int Wait(intptr_t* value) override { return Run(-1, value); }
  int WaitTimed(DWORD ms, intptr_t* value) override {
    // Here INFINITE is capped to INT32_MAX, about 24.8 days; a plain cast would make it -1, the
    // mark for waiting without limit.
    return Run(static_cast<int32_t>(std::min<DWORD>(ms, INT32_MAX)), value);
  }
  bool Signal(intptr_t value) override {
    return btkEvPost(handler_, nullptr, kWakeCode, 0, reinterpret_cast<void*>(value), nullptr, 0, this);
  }

 private:
  static constexpr uint64_t kWakeCode = 5;

  static void OnWake(btkEvHandler*, int, uint32_t, uint32_t, void* message_user, void*, void* entry_user) {
    auto* self = static_cast<EvWaiter_PassiveAsyncT*>(entry_user);
    self->value_ = reinterpret_cast<intptr_t>(message_user);
    self->positive_ = self->value_ > 0;
    self->fired_ = true;
  }
  int Run(int32_t ms, intptr_t* value) {
    using Clock = std::chrono::steady_clock;
    EvEventT* e = handler_->Event();
    // Forgets earlier outcomes, but a signal message still in the queue counts, because the drain
    // below handles it.
    fired_ = positive_ = false;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    int32_t remaining = ms;
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(e->mutex);
        // Asks for the next empty Pop to block for the time left, with -1 for no limit. It is
        // renewed in each round with a smaller time.
        e->queue->RequestWait(remaining);
      }
      btkQueueNode* node = nullptr;
      while (!fired_ && e->queue->Pop(&node)) handler_->Handle(reinterpret_cast<btkEvMessage*>(node));
      // fired_ is set by the filter while Handle runs above. The drain stops at once, and messages
      // queued behind the signal stay for the next reader.
      if (fired_) break;
      if (ms >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        remaining = static_cast<int32_t>(left);
      }
    }
    {
      // A request the drain did not use must not block a later reader.
      std::lock_guard<std::mutex> lock(e->mutex);
      e->queue->CancelWait();
    }
    if (!fired_) return BTK_E_TIMEDOUT;
    *value = value_;
    return positive_ ? 0 : BTK_E_CANCELLED;
  }

  btkEvHandler* handler_;
  bool filtered_ = false;
  bool fired_ = false;  // the waiting thread only: it runs the filter
  bool positive_ = false;
  intptr_t value_ = 0;
};

}  // namespace

// Chooses by dispatch mode: 1 gets the condition variable, or the queue drain if the handler is
// passive; 2 is refused; the rest need a bound pump. Null also stands for a failed allocation or
// filter, and the caller ends the waiter with Destroy.
EvWaiter_BaseT* btkEvWaiterAPI_Base::Create(btkEvBaseHandler* handler) {
  if (handler == nullptr) return nullptr;
  EvEventT* e = handler->Event();
  const bool passive = (e->options & BTK_EV_OPT_PASSIVE) != 0;
  if (e->DispatchMode() == 1 && !passive) return new (std::nothrow) EvWaiter_AsyncT(handler);
  // btkEvHandlerInit creates the queue, so an event without one is turned away before the downcast
  // to btkEvHandler.
  if (e->DispatchMode() == 2 || e->queue == nullptr) return nullptr;
  auto* h = static_cast<btkEvHandler*>(handler);
  if (e->DispatchMode() == 1) {
    auto* waiter = new (std::nothrow) EvWaiter_PassiveAsyncT(h);
    if (waiter != nullptr && !waiter->Init()) {
      delete waiter;
      waiter = nullptr;
    }
    return waiter;
  }
  btkEvPump* pump = btkEvBoundPump(handler);
  if (pump == nullptr) return nullptr;
  auto* waiter = new (std::nothrow) EvWaiter_EvpBoundT(h, pump);
  if (waiter != nullptr && !waiter->Init()) {
    delete waiter;
    waiter = nullptr;
  }
  return waiter;
}

int btkEvWaiterAPI_Base::Wait(EvWaiter_BaseT* waiter, intptr_t* value) {
  // A null waiter, as Create may return, gives 35 and leaves *value untouched.
  return waiter != nullptr ? waiter->Wait(value) : 35;
}

int btkEvWaiterAPI_Base::WaitTimed(EvWaiter_BaseT* waiter, DWORD ms, intptr_t* value) {
  return waiter != nullptr ? waiter->WaitTimed(ms, value) : 35;
}

bool btkEvWaiterAPI_Base::Signal(EvWaiter_BaseT* waiter, intptr_t value) {
  return waiter != nullptr && waiter->Signal(value);
}

void btkEvWaiterAPI_Base::Destroy(EvWaiter_BaseT* waiter) { delete waiter; }

btkEvWaiterAPI_Base* btkEvWaiterBase() {
  static btkEvWaiterAPI_Base waiters;
  return &waiters;
}
