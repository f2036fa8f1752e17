// Events, handlers, messages and timers of the asynchronous core.
//
// A handler owns an event control block (EvEventT, in the same allocation)
// and a callback. Started, the event is armed; when due it is dispatched on
// the thread of the pump it is bound to (mode 0), a thread of its own
// (mode 1) or the job pool (mode 2) and completes.
// A message handler also receives messages through a lock-free notify
// queue; each goes to the first filter whose code range and source match,
// else to the handler's OnMessage. Timers are events with an interval.
//
// References: the creator holds one; an armed event holds one, and so does
// an event waiting in a queue of the pool, so that a handler never goes
// while anything may still dispatch it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "asyncore/btkntfqueue.h"
#include "baselib/timeval.h"
#include "rtlcore/refcount.h"

class btkEvBaseHandler;
class btkEvHandler;
class btkEvPump;
class btkNtfSignalQueue;
struct EvEventT;


// Options (low half of the creation options word).
constexpr uint32_t BTK_EV_OPT_MESSAGE = 1u << 2;
constexpr uint32_t BTK_EV_OPT_TIMER = 1u << 4;
constexpr uint32_t BTK_EV_OPT_SYNC_DELIVERY = 1u << 8;
constexpr uint32_t BTK_EV_OPT_PERSISTENT = 1u << 9;
constexpr uint32_t BTK_EV_OPT_PASSIVE = 1u << 12;
/// The dispatch mode in the high half of a handler's options word.
constexpr uint32_t btkEvModeOption(int mode) { return static_cast<uint32_t>(mode & 3) << 20; }

// Run flags.
constexpr uint16_t BTK_EV_RUN_SIGNALLED = 1u << 2;
constexpr uint16_t BTK_EV_RUN_ERROR = 1u << 3;
constexpr uint16_t BTK_EV_RUN_TIMEOUT = 1u << 4;
constexpr uint16_t BTK_EV_RUN_IN_DISPATCH = 1u << 8;

// State word: bits 0-4 the activity counter (odd while armed).
constexpr uint16_t BTK_EV_STATE_COUNTER = 0x1F;
constexpr uint16_t BTK_EV_STATE_KEPT = 1u << 11;
constexpr uint16_t BTK_EV_STATE_QUEUED = 1u << 12;

/// One step of the activity counter: 1, 2, ..., 15, then 2, 3, ...; the
/// other bits of the state are kept.
uint16_t btkEvBumpState(uint16_t state);

/// Due time in 100-ns units since 1601 from a time given relative to now
/// (now is the current system time) or absolute since 1970, rounded to
/// whole milliseconds (a remainder of exactly half rounds down). A null
/// time is 0 (none); {0, 0} is the interval.
int64_t btkEvDueTime(const btkTimeVal* time, bool absolute, int64_t interval, int64_t now);

/// A message: a 64-bit code, a source (argument), user data and a count.
struct btkEvMessage {
  btkQueueNode link;
  btkEvMessage* owner;  // itself; a message embedded elsewhere is never recycled
  uint64_t code;
  std::atomic<uint32_t> flags;  // bits 0-19 the count, 21 clear user data, 22 destroy even without
  void* arg;
  EvEventT* subscriber;
  void* user;
  int32_t kind;  // -1: the event's user data instead
  void (*destructor)(void* user, void* arg);
  btkEvMessage* origin;  // released with this one (a bus delivery's request)
};
constexpr uint32_t BTK_EV_MSG_CLEAR_USER = 1u << 21;
constexpr uint32_t BTK_EV_MSG_ALWAYS_DESTROY = 1u << 22;

/// A zeroed message with count 1 from the calling thread's free list (else
/// allocated); null without memory.
btkEvMessage* btkEvMessageNew();
void btkEvMessageAddRef(btkEvMessage* message);
/// Drops one reference; the last runs the destructor and recycles it.
void btkEvMessageRelease(btkEvMessage* message);

// Callbacks.
using btkEvEventCallback = void (*)(btkEvBaseHandler* handler, int flags, int kind, void* current, void* user);
using btkEvTimerCallback = void (*)(btkEvBaseHandler* handler, int flags, void* user);
using btkEvMessageCallback = void (*)(btkEvHandler* handler, int flags, btkEvMessage* message, void* kind_or_user);
using btkEvFilterCallback = void (*)(btkEvHandler* handler, int flags, uint32_t code_low, uint32_t code_high,
                                     void* message_user, void* source, void* entry_user);
using btkEvUserDestructor = void (*)(void* user);
using btkEvFilterDestructor = void (*)(void* user, void* source);

/// The event control block.
struct EvEventT {
  btkQueueNode link;  // for the pool's queues
  int32_t kind = -1;
  uint16_t options = 0;
  uint16_t mode = 0x7;  // bits 4-5 the dispatch mode
  uint16_t run = 0;
  uint16_t state = 0;
  int64_t interval = 0;
  int64_t due = 0;
  std::mutex mutex;
  void* user = nullptr;
  btkEvUserDestructor user_destructor = nullptr;
  btkEvBaseHandler* handler = nullptr;
  btkNtfSignalQueue* queue = nullptr;  // message handlers
  btkEvMessage* held_back = nullptr;
  btkEvPump* pump = nullptr;  // mode 0: the pump whose thread dispatches it

  int DispatchMode() const { return (mode >> 4) & 3; }
  bool IsTimer() const { return (options & BTK_EV_OPT_TIMER) != 0; }
  bool Persistent() const { return (options & BTK_EV_OPT_PERSISTENT) != 0; }
  bool Armed() const { return (state & 1) != 0; }
};

class btkEvBaseHandler : public btkRefCountable {
 public:
  /// Answers whether the handler accepts being bound.
  virtual bool OnBound() { return true; }
  EvEventT* Event() { return &event_; }
  ~btkEvBaseHandler() override;

 protected:
  btkEvBaseHandler() = default;
  /// The dispatch proper, called by the event's dispatch.
  virtual void Dispatch() = 0;
  friend void btkEvRunDispatch(EvEventT* event);
  EvEventT event_;
};

class btkEvBaseEvent : public btkEvBaseHandler {
 public:
  virtual void OnFire() {}

 protected:
  void Dispatch() override;
  friend bool btkEvBaseEventCreate(btkEvBaseEvent**, int, btkEvEventCallback, void*, btkEvUserDestructor,
                                   uint32_t, int);
  btkEvEventCallback callback_ = nullptr;
};

class btkEvTimer : public btkEvBaseHandler {
 public:
  virtual void OnFire() {}

 protected:
  void Dispatch() override;
  friend bool btkEvTimerCreate(btkEvTimer**, const btkTimeVal*, btkEvTimerCallback, void*, btkEvUserDestructor,
                               int);
  btkEvTimerCallback callback_ = nullptr;
};

struct btkEvFilter;

class btkEvHandler : public btkEvBaseHandler {
 public:
  ~btkEvHandler() override;
  /// Delivers a message: into the notify queue, or at once on the bound
  /// pump's thread when the handler delivers synchronously.
  virtual bool DeliverMsg(btkEvMessage* message);
  /// Runs the callback (or HandleMessage) for one message and releases it;
  /// the thread that reads the notify queue calls it.
  void Handle(btkEvMessage* message);
  /// The default message operation; does nothing.
  virtual void OnMessage(int flags, uint32_t code_low, uint32_t code_high, void* user, void* source, void* kind) {
    (void)flags, (void)code_low, (void)code_high, (void)user, (void)source, (void)kind;
  }

 protected:
  void Dispatch() override;
  /// A drained message: filters, else OnMessage.
  void HandleMessage(int flags, btkEvMessage* message);

  friend bool btkEvHandlerInit(btkEvHandler*, btkEvMessageCallback, void*, btkEvUserDestructor, uint32_t, bool);
  friend int btkEvFilterAdd(btkEvHandler*, uint64_t, uint64_t, void*, btkEvFilterCallback, void*,
                            btkEvFilterDestructor);
  friend int btkEvFilterRemove(btkEvHandler*, uint64_t, uint64_t, void*);
  btkEvMessageCallback callback_ = nullptr;
  std::mutex filter_lock_;
  btkEvFilter* filters_ = nullptr;  // insertion order
  btkEvFilter* filters_tail_ = nullptr;
};

// ---- creation ---------------------------------------------------------------

/// Each answers false when out is null or already set, or without memory.
/// A base event with a kind other than -1 waits, once armed, for that
/// waitable handle to be signalled (modes 1 and 2; no time-out), then runs;
/// a persistent one waits again after each run.
bool btkEvBaseEventCreate(btkEvBaseEvent** out, int kind, btkEvEventCallback callback, void* user,
                          btkEvUserDestructor destructor, uint32_t options, int mode);
/// Persistent when the interval is not zero.
bool btkEvTimerCreate(btkEvTimer** out, const btkTimeVal* interval, btkEvTimerCallback callback, void* user,
                      btkEvUserDestructor destructor, int mode);
/// A message handler; a null callback takes the filters and OnMessage. The
/// dispatch mode comes from the options' high half (btkEvModeOption).
bool btkEvHandlerCreate(btkEvHandler** out, btkEvMessageCallback callback, void* user,
                        btkEvUserDestructor destructor, uint32_t options, bool asynchronous);
/// Sets up a handler of a derived class made with new the way
/// btkEvHandlerCreate sets up its own; false (the caller releases it) when
/// it cannot.
bool btkEvHandlerInit(btkEvHandler* handler, btkEvMessageCallback callback, void* user,
                      btkEvUserDestructor destructor, uint32_t options, bool asynchronous);

// ---- operations -------------------------------------------------------------

/// Binds a mode-0 event that is not bound yet to a pump, whose thread then
/// dispatches it; the answer is the handler's OnBound. False when bound
/// already, not mode 0, or without a pump. The pump must outlive the
/// handlers bound to it.
bool btkEvBindPump(btkEvBaseHandler* handler, btkEvPump* pump);
btkEvPump* btkEvBoundPump(btkEvBaseHandler* handler);

/// Arms the event: time null for no due time, {0, 0} for the interval.
/// False when already armed, passive, mode 0 without a pump, or mode 2
/// while the job pool has not been started (btkThrPoolStart).
bool btkEvStart(btkEvBaseHandler* handler, const btkTimeVal* time, bool absolute);
bool btkEvStartDefault(btkEvBaseHandler* handler);
/// True when an armed event was disarmed.
bool btkEvStop(btkEvBaseHandler* handler);
int btkEvDispatchMode(btkEvBaseHandler* handler);
/// The state word, read under the event's mutex.
uint16_t btkEvStateOf(btkEvBaseHandler* handler);
/// The handler's use count, read atomically.
LONG btkEvUseCount(btkEvBaseHandler* handler);

/// 0; 35 for a reversed range or a null callback; 112 without memory.
int btkEvFilterAdd(btkEvHandler* handler, uint64_t lowest, uint64_t highest, void* source,
                   btkEvFilterCallback callback, void* user, btkEvFilterDestructor destructor);
/// 0, or 43 when no entry has exactly these values.
int btkEvFilterRemove(btkEvHandler* handler, uint64_t lowest, uint64_t highest, void* source);

/// Builds a message (count 1, options bits 21-22 kept) from the calling
/// thread's free list, or uses the one given, and delivers it.
bool btkEvPost(btkEvHandler* handler, btkEvMessage* message, uint32_t code_low, uint32_t code_high, void* user,
               void (*destructor)(void* user, void* arg), uint32_t options, void* arg);

/// Inside a dispatch of this handler on this thread (else false): the next
/// message, when its source and code fit the filter being served (any, for
/// a dispatch without a filter). Take releases it; peek reports its source,
/// kind (or the handler's user data) and user data, and its code when asked,
/// and keeps it back for the next take or dispatch. A message that does not
/// fit is kept back too. Given kept, take hands the message over instead:
/// the caller releases it (btkEvMessageRelease) when it is done with what
/// the message holds.
bool btkEvTakeMessage(btkEvHandler* handler, btkEvMessage** kept = nullptr);
bool btkEvPeekMessage(btkEvHandler* handler, void** arg, void** kind, void** user, uint64_t* code = nullptr);
/// A peek and a take in one: the next message goes to kept (the caller
/// releases it) when it fits as above and has this code and source; any
/// other is kept back as a peek leaves it, and the answer is false.
bool btkEvTakeMessageIf(btkEvHandler* handler, uint64_t code, void* arg, btkEvMessage** kept);

/// Runs a due event's dispatch on the calling thread (the pool and the
/// event's own threads call it).
void btkEvRunDispatch(EvEventT* event);
/// The system time now, 100-ns units since 1601.
int64_t btkEvNow();
