// Events and handlers: arming, scheduling by dispatch mode, dispatch and
// completion. Scheduling decisions are taken under the event's mutex; the
// hand-over to the pool or to a thread, and every release of a reference,
// happen after it is left, so that no callback or destruction runs under it.
#include <chrono>
#include <new>

#include "asyncore/btkevent.h"
#include "asyncore/btkevpump.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "plat/time.h"
#include "rtlcore/rtlcore.h"
#include "srcaevents/asyncore_internal.h"
#include "srcaevents/mpscqueue.h"

namespace {

constexpr int64_t kEpoch1970 = 116444736000000000LL;
constexpr uint16_t kShared = 1u << 13;

enum class Handover { kNone, kPoolQueue, kPoolTimed, kOwnThread, kPump };

struct After {
  Handover handover = Handover::kNone;
  int drops = 0;
};

void finish(EvEventT* e, const After& after) {
  switch (after.handover) {
    case Handover::kNone:
      break;
    case Handover::kPoolQueue:
      btk_thr_pool_queue_event(e);
      break;
    case Handover::kPoolTimed:
      btk_thr_pool_timed_event(e);
      break;
    case Handover::kOwnThread:
      btk_ev_schedule_due(e);
      break;
    case Handover::kPump:
      e->pump->Schedule(e);
      break;
  }
  for (int i = 0; i < after.drops; ++i) e->handler->Release();
}

// Where an event that is to run goes; the queued reference is already held.
Handover handover_for(const EvEventT* e) {
  if (e->DispatchMode() == 0) return Handover::kPump;  // the pump keeps its own due times
  if (e->IsTimer() || e->kind != -1) return Handover::kPoolTimed;
  return e->DispatchMode() == 2 ? Handover::kPoolQueue : Handover::kOwnThread;
}

// Where a message handler with messages goes.
Handover message_handover(const EvEventT* e) {
  switch (e->DispatchMode()) {
    case 0:
      return Handover::kPump;
    case 2:
      return Handover::kPoolQueue;
    default:
      return Handover::kOwnThread;
  }
}

// Mutex held.
void schedule_locked(EvEventT* e, After* after) {
  if (e->IsTimer() && e->due == 0) {
    // A timer with nothing to wait for is deactivated at once.
    if ((e->state & 1) != 0) ++after->drops;
    e->state = 0;
    return;
  }
  if ((e->options & 3) != 0) return;
  e->state |= BTK_EV_STATE_QUEUED;
  e->handler->AddRef();
  after->handover = handover_for(e);
}

DWORD own_thread_entry(LPVOID arg) {
  btkEvRunDispatch(static_cast<EvEventT*>(arg));
  return 0;
}

void init_event(EvEventT* e, btkEvBaseHandler* handler, int kind, uint32_t options, uint16_t mode, void* user,
                btkEvUserDestructor destructor) {
  e->handler = handler;
  e->kind = kind;
  e->options = static_cast<uint16_t>(options & 0xFFFF);
  e->mode = static_cast<uint16_t>(0x7 | ((mode & 3) << 4) | kShared);
  e->user = user;
  e->user_destructor = destructor;
}

}  // namespace

uint16_t btkEvBumpState(uint16_t state) {
  uint16_t next = static_cast<uint16_t>(state + 1);
  if ((next & 0xF) == 0) return static_cast<uint16_t>((next & ~BTK_EV_STATE_COUNTER) | 2);
  return static_cast<uint16_t>(next & ~0x10);
}

int64_t btkEvNow() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

int64_t btkEvDueTime(const btkTimeVal* time, bool absolute, int64_t interval, int64_t now) {
  if (time == nullptr) return 0;
  int64_t due;
  if (time->seconds == 0 && time->microseconds == 0) {
    due = interval;
  } else {
    due = (int64_t{time->seconds} * 1000000 + time->microseconds) * 10;
    if (absolute) due += kEpoch1970;
    else if (due != 0) due += now;
  }
  if (due != 0 && due != -2) {
    int64_t remainder = due % 10000;
    due -= remainder;
    if (remainder > 5000) due += 10000;
  }
  return due;
}

void btk_ev_schedule_due(EvEventT* e) {
  if (e->DispatchMode() == 0) {
    e->pump->Schedule(e);
    return;
  }
  if (e->DispatchMode() == 2) {
    btk_thr_pool_queue_event(e);
    return;
  }
  HANDLE thread = CreateThread(nullptr, 0, own_thread_entry, e, 0, nullptr);
  if (thread == nullptr) own_thread_entry(e);
  else CloseHandle(thread);
}

// ---- handlers ---------------------------------------------------------------

btkEvBaseHandler::~btkEvBaseHandler() {
  if ((event_.state & (BTK_EV_STATE_QUEUED | 1)) != 0) {
    btk_abort("Detected incorrectly (over-)released event handler!", "btkEvBaseHandler::~btkEvBaseHandler", __FILE__,
              __LINE__);
  }
  if (event_.user_destructor != nullptr && event_.user != nullptr) event_.user_destructor(event_.user);
}

void btkEvBaseEvent::Dispatch() {
  try {
    if (callback_ != nullptr) callback_(this, 4, event_.kind, nullptr, event_.user);
    else OnFire();
  } catch (...) {
  }
}

void btkEvTimer::Dispatch() {
  try {
    if (callback_ != nullptr) callback_(this, 4, event_.user);
    else OnFire();
  } catch (...) {
  }
}

bool btkEvBaseEventCreate(btkEvBaseEvent** out, int kind, btkEvEventCallback callback, void* user,
                          btkEvUserDestructor destructor, uint32_t options, int mode) {
  if (out == nullptr || *out != nullptr) return false;
  auto* h = new btkEvBaseEvent;
  if (h == nullptr) return false;
  init_event(h->Event(), h, kind, options & ~BTK_EV_OPT_MESSAGE, static_cast<uint16_t>(mode), user, destructor);
  h->callback_ = callback;
  *out = h;
  return true;
}

bool btkEvTimerCreate(btkEvTimer** out, const btkTimeVal* interval, btkEvTimerCallback callback, void* user,
                      btkEvUserDestructor destructor, int mode) {
  if (out == nullptr || *out != nullptr) return false;
  auto* h = new btkEvTimer;
  if (h == nullptr) return false;
  int64_t units = interval != nullptr ? (int64_t{interval->seconds} * 1000000 + interval->microseconds) * 10 : 0;
  uint32_t options = BTK_EV_OPT_TIMER | (units != 0 ? BTK_EV_OPT_PERSISTENT : 0);
  init_event(h->Event(), h, -1, options, static_cast<uint16_t>(mode), user, destructor);
  h->Event()->interval = units;
  h->callback_ = callback;
  *out = h;
  return true;
}

// ---- start, stop ------------------------------------------------------------

bool btkEvStart(btkEvBaseHandler* handler, const btkTimeVal* time, bool absolute) {
  EvEventT* e = handler->Event();
  After after;
  {
    std::lock_guard<std::mutex> lock(e->mutex);
    if ((e->state & 1) != 0 || (e->options & BTK_EV_OPT_PASSIVE) != 0) return false;
    if (e->DispatchMode() == 0 && e->pump == nullptr) return false;
    // Without the pool nothing would ever take a pool event: refused rather than lost.
    if (e->DispatchMode() == 2 && !btk_thr_pool_running()) return false;
    handler->AddRef();  // the armed event's reference
    e->state = btkEvBumpState(e->state);
    e->due = btkEvDueTime(time, absolute, e->interval, btkEvNow());
    // An event still queued is taken up again by its completion.
    if ((e->state & BTK_EV_STATE_QUEUED) == 0) schedule_locked(e, &after);
  }
  finish(e, after);
  return true;
}

bool btkEvStartDefault(btkEvBaseHandler* handler) {
  btkTimeVal zero{0, 0};
  return btkEvStart(handler, &zero, false);
}

bool btkEvStop(btkEvBaseHandler* handler) {
  EvEventT* e = handler->Event();
  bool on_pump;
  {
    std::lock_guard<std::mutex> lock(e->mutex);
    if ((e->state & 1) == 0 || (e->options & BTK_EV_OPT_PASSIVE) != 0) return false;
    // A queued event notices at its dispatch that it is no longer armed.
    e->state = btkEvBumpState(e->state);
    on_pump = e->pump != nullptr && (e->state & BTK_EV_STATE_QUEUED) != 0 && e->pump->ThreadId() == GetCurrentThreadId();
  }
  if (e->kind != -1 && e->DispatchMode() != 0) btk_thr_pool_wake_waits();
  // On its pump's thread a waiting event leaves at once rather than at its due time.
  if (on_pump && e->queue == nullptr && e->pump->Drop(e)) {
    {
      std::lock_guard<std::mutex> lock(e->mutex);
      e->state &= static_cast<uint16_t>(~BTK_EV_STATE_QUEUED);
    }
    handler->Release();
  }
  handler->Release();
  return true;
}

bool btkEvBindPump(btkEvBaseHandler* handler, btkEvPump* pump) {
  if (handler == nullptr || pump == nullptr) return false;
  EvEventT* e = handler->Event();
  After after;
  {
    std::lock_guard<std::mutex> lock(e->mutex);
    if (e->pump != nullptr || e->DispatchMode() != 0) return false;
    e->pump = pump;
    // Messages that came before the binding are dispatched now.
    if ((e->run & BTK_EV_RUN_SIGNALLED) != 0 && (e->state & BTK_EV_STATE_QUEUED) == 0) {
      e->state |= BTK_EV_STATE_QUEUED;
      handler->AddRef();
      after.handover = Handover::kPump;
    }
  }
  finish(e, after);
  return handler->OnBound();
}

btkEvPump* btkEvBoundPump(btkEvBaseHandler* handler) {
  std::lock_guard<std::mutex> lock(handler->Event()->mutex);
  return handler->Event()->pump;
}

int btkEvDispatchMode(btkEvBaseHandler* handler) { return handler->Event()->DispatchMode(); }

uint16_t btkEvStateOf(btkEvBaseHandler* handler) {
  std::lock_guard<std::mutex> lock(handler->Event()->mutex);
  return handler->Event()->state;
}

LONG btkEvUseCount(btkEvBaseHandler* handler) {
  LONG count = handler->AddRef() - 1;
  handler->Release();
  return count;
}

// ---- dispatch and completion ------------------------------------------------

void btkEvRunDispatch(EvEventT* e) {
  btkEvBaseHandler* handler = e->handler;
  bool message_handler = e->queue != nullptr;
  int drops = 0;
  {
    std::unique_lock<std::mutex> lock(e->mutex);
    if (!message_handler && (e->state & 1) == 0) {
      // Stopped while it waited in a queue.
      e->state &= static_cast<uint16_t>(~BTK_EV_STATE_QUEUED);
      lock.unlock();
      handler->Release();
      return;
    }
    e->run |= BTK_EV_RUN_IN_DISPATCH;
    if (!message_handler && !e->Persistent()) {
      e->state = btkEvBumpState(e->state);  // this run uses up the arming
      ++drops;
    }
  }
  handler->Dispatch();
  After after;
  after.drops = drops;
  {
    std::lock_guard<std::mutex> lock(e->mutex);
    bool again;
    if (message_handler) {
      e->run &= static_cast<uint16_t>(~BTK_EV_RUN_IN_DISPATCH);
      again = (e->run & BTK_EV_RUN_SIGNALLED) != 0;  // a notification came while finishing
    } else {
      e->run &= static_cast<uint16_t>(~(BTK_EV_RUN_IN_DISPATCH | BTK_EV_RUN_SIGNALLED));
      again = (e->state & 1) != 0;  // persistent, or started again meanwhile
      if (again && e->Persistent()) e->due = e->interval;  // the pool counts it from now
    }
    if (again) {
      after.handover = message_handler ? message_handover(e) : handover_for(e);
    } else {
      e->state &= static_cast<uint16_t>(~BTK_EV_STATE_QUEUED);
      ++after.drops;
    }
  }
  finish(e, after);
}

// ---- the notify queue of a handler ------------------------------------------

bool btkNtfSignalQueue::OnEmpty() {
  if (armed_ != 0) {
    armed_ = 0;
    {
      std::lock_guard<std::mutex> lock(owner_->mutex);
      owner_->run &= static_cast<uint16_t>(~BTK_EV_RUN_SIGNALLED);
    }
    if (SubSignalRef() == 0) {
      // A writer linked an element while the reader was leaving.
      std::lock_guard<std::mutex> lock(owner_->mutex);
      owner_->run |= BTK_EV_RUN_SIGNALLED;
      return false;
    }
  }
  std::unique_lock<std::mutex> lock(owner_->mutex);
  if (!wait_requested_) return true;
  // A waiting reader blocks until the event is signalled.
  auto woken = [this] { return (owner_->run & ~BTK_EV_RUN_IN_DISPATCH) != 0; };
  if (wait_ms_ < 0) wait_cv_.wait(lock, woken);
  else wait_cv_.wait_for(lock, std::chrono::milliseconds(wait_ms_), woken);
  wait_requested_ = false;
  return !woken();
}

void btkNtfSignalQueue::NotifyReader() {
  EvEventT* e = owner_;
  After after;
  {
    std::lock_guard<std::mutex> lock(e->mutex);
    e->run |= BTK_EV_RUN_SIGNALLED;
    if (wait_requested_) {
      wait_cv_.notify_all();
      return;
    }
    // An unbound mode-0 handler is taken up when it is bound.
    if ((e->state & BTK_EV_STATE_QUEUED) == 0 && (e->options & BTK_EV_OPT_PASSIVE) == 0 &&
        (e->DispatchMode() != 0 || e->pump != nullptr)) {
      e->state |= BTK_EV_STATE_QUEUED;
      e->handler->AddRef();
      after.handover = message_handover(e);
    }
  }
  finish(e, after);
}
