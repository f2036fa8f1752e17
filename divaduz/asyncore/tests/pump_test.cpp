// The wait pump's sets against real events, pumps dispatching mode-0
// events on their thread, and the waiters of handlers.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "asyncore/btkevent.h"
#include "asyncore/btkevpump.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "plat/window.h"

namespace {

// Drives the wait pump with real Win32 events, then runs timers, messages and filters through
// pumps on the test's own thread, and blocks on the waiters of handlers. Small holder structs own
// the events, sets and pumps, while callbacks write what they saw into a log passed as their user
// pointer, which the test reads after the loop or wait returns. Mode-0 objects have to be bound to
// a pump before they can run, and their callbacks run inside its Loop unless delivery is
// synchronous. Most tests end with a use count of 1, which shows that only the creator's reference
// is left.
struct Events {
  std::vector<HANDLE> h;
  explicit Events(int n) {
    // Manual-reset and not signalled at first. An event that is set stays set after a wait has
    // seen it, which the test of persistent items depends on.
    for (int i = 0; i < n; ++i) h.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  }
  ~Events() {
    for (HANDLE e : h) CloseHandle(e);
  }
};

struct SetHolder {
  // The pump has to be declared before the set, because members are initialised in declaration
  // order and CreateSet is called through it.
  btkEvPumpAPI_Win32Wait* pump = btkEvPumpWin32Wait();
  btkEvWaitSet* set = pump->CreateSet();
  ~SetHolder() { pump->DestroySet(set); }
};

TEST(WaitPump, AddRefusalsAndTheSixtyFifthHandle) {
  SetHolder s;
  ASSERT_NE(s.set, nullptr);
  Events ev(65);
  btkEvWaitItem* item = nullptr;
  int status = 0;
  // Each row spoils one argument of an otherwise good call. A null set, a null or invalid handle
  // and a null out pointer give 35; options without BTK_EV_ITEM_VALID give 34.
  const struct {
    btkEvWaitSet* set;
    HANDLE handle;
    uint16_t options;
    btkEvWaitItem** out;
    int status;
  } refused[] = {
      {nullptr, ev.h[0], BTK_EV_ITEM_VALID, &item, 35}, {s.set, nullptr, BTK_EV_ITEM_VALID, &item, 35},
      {s.set, INVALID_HANDLE_VALUE, BTK_EV_ITEM_VALID, &item, 35}, {s.set, ev.h[0], BTK_EV_ITEM_VALID, nullptr, 35},
      {s.set, ev.h[0], BTK_EV_ITEM_PERSISTENT, &item, 34},
  };
  for (const auto& r : refused) {
    // Cleared for each row, so that a status left by the row before cannot pass for this one's.
    status = 0;
    EXPECT_EQ(s.pump->Add(r.set, r.handle, r.options, nullptr, r.out, &status), -1);
    EXPECT_EQ(status, r.status);
  }
  // Fills the set to 64, which is also the most handles a single WaitForMultipleObjects call
  // accepts.
  for (int i = 0; i < 64; ++i) ASSERT_EQ(s.pump->Add(s.set, ev.h[i], BTK_EV_ITEM_VALID, nullptr, &item, &status), 1);
  btkEvWaitItem* before = item;
  // A full set answers 0, unlike the -1 of a bad argument, and leaves the out pointer as it was.
  EXPECT_EQ(s.pump->Add(s.set, ev.h[64], BTK_EV_ITEM_VALID, nullptr, &item, &status), 0);
  EXPECT_EQ(item, before) << "nothing changes";
  EXPECT_EQ(s.pump->Count(s.set), 64);
  EXPECT_EQ(s.pump->HandleAt(s.set, 63), ev.h[63]);
}

TEST(WaitPump, WaitRefusals) {
  SetHolder s;
  btkEvWaitResult results[4];
  int count = -1, status = 0;
  // The arguments are good here, so the empty set alone causes the refusal. A handle has to be
  // added before the argument checks below can be told apart from it.
  EXPECT_EQ(s.pump->Wait(s.set, results, 4, &count, 0, &status), -1);
  EXPECT_EQ(status, 166) << "no handles";
  Events ev(1);
  btkEvWaitItem* item = nullptr;
  ASSERT_EQ(s.pump->Add(s.set, ev.h[0], BTK_EV_ITEM_VALID, nullptr, &item, &status), 1);
  EXPECT_EQ(s.pump->Wait(s.set, nullptr, 4, &count, 0, &status), -1);
  EXPECT_EQ(status, 35);
  EXPECT_EQ(s.pump->Wait(s.set, results, 0, &count, 0, &status), -1);
  EXPECT_EQ(status, 35);
  EXPECT_EQ(s.pump->Wait(nullptr, results, 4, &count, 0, &status), -1);
  EXPECT_EQ(status, 35);
  // A time-out is not a failure: the answer is 1, as for ready items, and only the count of 0
  // tells them apart. The count was -1 before, so this also shows that Wait wrote it.
  EXPECT_EQ(s.pump->Wait(s.set, results, 4, &count, 10, &status), 1);
  EXPECT_EQ(count, 0) << "timed out";
  EXPECT_TRUE(s.pump->Remove(s.set, item));
  // The first removal took the item out, so asking again finds nothing and answers false.
  EXPECT_FALSE(s.pump->Remove(s.set, item));
}

TEST(WaitPump, SignalledItemsLeaveAndPersistentOnesComeBackAtTheEnd) {
  SetHolder s;
  Events ev(4);
  int user[4] = {};
  btkEvWaitItem* items[4] = {};
  int status = 0;
  for (int i = 0; i < 4; ++i) {
    // Only item 0 is persistent; the other three leave the set once they have been reported.
    uint16_t options = BTK_EV_ITEM_VALID | (i == 0 ? BTK_EV_ITEM_PERSISTENT : 0);
    ASSERT_EQ(s.pump->Add(s.set, ev.h[i], options, &user[i], &items[i], &status), 1);
  }
  SetEvent(ev.h[0]);  // persistent, stays signalled
  SetEvent(ev.h[2]);
  btkEvWaitResult results[8];
  int count = 0;
  // The set goes from 0, 1, 2, 3 to 1, 3, 0: both ready items are taken out, and the persistent
  // one is added again behind those that were not ready.
  ASSERT_EQ(s.pump->Wait(s.set, results, 8, &count, 1000, &status), 1);
  ASSERT_EQ(count, 2) << "each ready item once";
  EXPECT_EQ(results[0].handle, ev.h[0]);
  EXPECT_EQ(results[0].user, &user[0]);
  EXPECT_EQ(results[0].flags, 4u);
  EXPECT_EQ(results[1].handle, ev.h[2]);
  ASSERT_EQ(s.pump->Count(s.set), 3);
  EXPECT_EQ(s.pump->HandleAt(s.set, 0), ev.h[1]);
  EXPECT_EQ(s.pump->HandleAt(s.set, 1), ev.h[3]);
  EXPECT_EQ(s.pump->HandleAt(s.set, 2), ev.h[0]) << "back at the end";
  // At most the requested number of results per wait.
  SetEvent(ev.h[1]);
  SetEvent(ev.h[3]);
  // Three events are set now, but there is room for two results. The set is searched from the
  // front, so 1 and 3 are reported and 0, last in line, stays in the set.
  ASSERT_EQ(s.pump->Wait(s.set, results, 2, &count, 1000, &status), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(results[0].handle, ev.h[1]);
  EXPECT_EQ(results[1].handle, ev.h[3]);
  ASSERT_EQ(s.pump->Count(s.set), 1) << "the ready persistent item waits for the next call";
  EXPECT_EQ(s.pump->HandleAt(s.set, 0), ev.h[0]);
}

// A message hook over the thread's own queue: its work takes the posted
// messages and may signal an event of the set and poll it.
class QueueHook final : public btkEvMessageHook {
 public:
  DWORD mask = QS_POSTMESSAGE;
  bool pending = false;
  // What ProcessUntil returns. When the hook runs, Wait passes this on as its own answer.
  int result = 1;
  HANDLE to_signal = nullptr;
  int runs = 0, taken = 0;
  bool polled = false;

  DWORD WakeMask() override { return mask; }
  bool WantsMessageWaits() override { return true; }
  bool HasPendingWork() override { return pending; }
  // Clears the pending mark, empties the thread's message queue and, if asked, sets an event and
  // polls the set. The poll happens inside the running Wait, so the ready event is recorded in
  // that wait's results.
  int ProcessUntil(btkEvPumpAPI_Win32Wait* pump, btkEvWaitSet* set, int64_t) override {
    ++runs;
    pending = false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ++taken;
    if (to_signal != nullptr) {
      SetEvent(to_signal);
      polled = pump->Poll(set, -1);
    }
    return result;
  }
};

TEST(WaitPump, MessageHookRunsWhenInputComesOrWorkIsPending) {
  // In the first row a posted message wakes the wait; the hook takes it, signals the second event,
  // polls and returns 7, so Wait answers 7 with one result. The last two rows give the hook a
  // result of 9, so an answer of 1 shows that it was not asked.
  const struct {
    DWORD mask;
    bool post, pending, signal;
    int hook_result;
    DWORD timeout;
    int answer, count, runs, taken;
  } cases[] = {
      {QS_POSTMESSAGE, true, false, true, 7, 5000, 7, 1, 1, 1},   // input: the hook's work signals and polls
      {QS_POSTMESSAGE, true, false, false, 0, 5000, 0, 0, 1, 1},  // a result of 0 ends the wait
      {QS_POSTMESSAGE, false, true, true, 5, 5000, 5, 1, 1, 0},   // pending work, no input
      {QS_POSTMESSAGE, false, false, false, 9, 10, 1, 0, 0, 0},   // nothing: a time-out, the hook never ran
      {0, true, false, true, 9, 10, 1, 0, 0, 0},                  // wake mask 0: a plain wait
  };
  MSG msg;
  // A thread has no message queue until it first calls such a function, and PostThreadMessageW
  // fails without one.
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for posting to it
  for (const auto& c : cases) {
    SetHolder s;
    Events ev(2);
    QueueHook hook;
    hook.mask = c.mask;
    hook.pending = c.pending;
    hook.result = c.hook_result;
    hook.to_signal = c.signal ? ev.h[1] : nullptr;
    s.pump->SetMessageHook(s.set, &hook);
    btkEvWaitItem* item = nullptr;
    int status = 0;
    // Each handle is also its own user pointer, so a result can be matched to its event through
    // either field.
    for (HANDLE h : ev.h) ASSERT_EQ(s.pump->Add(s.set, h, BTK_EV_ITEM_VALID, h, &item, &status), 1);
    if (c.post) {
      ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0));
    }
    btkEvWaitResult results[4];
    int count = -1;
    EXPECT_EQ(s.pump->Wait(s.set, results, 4, &count, c.timeout, &status), c.answer) << c.hook_result;
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(hook.runs, c.runs);
    EXPECT_EQ(hook.taken, c.taken);
    // The rows with one result are those in which the hook signalled the second event, so that
    // event must be the one reported and the first must still be in the set.
    if (c.count == 1) {
      EXPECT_TRUE(hook.polled);
      EXPECT_EQ(results[0].handle, ev.h[1]);
      EXPECT_EQ(results[0].user, ev.h[1]);
      EXPECT_EQ(s.pump->Count(s.set), 1) << "the polled item left the set";
    }
    // Takes away messages the hook did not, such as the one posted with wake mask 0, so that they
    // cannot wake a later case.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

TEST(WaitPump, PollOutsideAndInsideAWait) {
  SetHolder s;
  EXPECT_FALSE(s.pump->Poll(nullptr, -1));
  EXPECT_FALSE(s.pump->Poll(s.set, -1)) << "no handles";
  Events ev(1);
  btkEvWaitItem* item = nullptr;
  int status = 0;
  ASSERT_EQ(s.pump->Add(s.set, ev.h[0], BTK_EV_ITEM_VALID, nullptr, &item, &status), 1);
  // True here comes from the deadline alone, as no event is set yet.
  EXPECT_TRUE(s.pump->Poll(s.set, 1)) << "a deadline long passed";
  SetEvent(ev.h[0]);
  // A ready event is not enough: outside a Wait there are no results to put it in, so Poll answers
  // false and the item stays in the set for a later wait.
  EXPECT_FALSE(s.pump->Poll(s.set, -1)) << "no wait to record into";
  EXPECT_EQ(s.pump->Count(s.set), 1);
}

void ignore_message(btkEvHandler*, int, btkEvMessage*, void*) {}

// A waiter returns the signalled value and a status that depends on its sign: 1 gives status 0 and
// -1 gives 160. A wait that times out gives 131 and a null waiter 35.
TEST(Waiters, SignalValuesAndTimeOuts) {
  btkEvWaiterAPI_Base* api = btkEvWaiterBase();
  btkEvHandler* pooled = nullptr;
  ASSERT_TRUE(btkEvHandlerCreate(&pooled, ignore_message, nullptr, nullptr, btkEvModeOption(2), true));
  EXPECT_EQ(api->Create(pooled), nullptr) << "mode 2 has no waiter";
  pooled->Release();

  btkEvHandler* h = nullptr;
  ASSERT_TRUE(btkEvHandlerCreate(&h, ignore_message, nullptr, nullptr, btkEvModeOption(1), true));
  EvWaiter_BaseT* w = api->Create(h);
  ASSERT_NE(w, nullptr);
  intptr_t value = 0;
  EXPECT_EQ(api->WaitTimed(w, 10, &value), 131);
  EXPECT_EQ(api->Wait(nullptr, &value), 35);
  EXPECT_FALSE(api->Signal(nullptr, 1));
  const struct {
    intptr_t signal;
    int status;
  } cases[] = {{1, 0}, {-1, 160}};
  for (const auto& c : cases) {
    // The signal may come before or after Wait begins to block, and both orders must give the same
    // result. The join ends the thread before the next case uses the waiter again.
    std::thread signaller([&] { api->Signal(w, c.signal); });
    EXPECT_EQ(api->Wait(w, &value), c.status) << c.signal;
    EXPECT_EQ(value, c.signal);
    signaller.join();
  }
  api->Destroy(w);
  h->Release();
}

// ---- pumps (mode 0) -----------------------------------------------------------

struct PumpHolder {
  // A pump belongs to the thread that creates it, here the test's, so Loop can be called directly
  // from the test.
  btkEvPump* pump = btkEvPump::Create();
  ~PumpHolder() { delete pump; }
};

// The fields need no lock, because the timer callback and the loop's hook both run on the pump's
// thread.
struct Ran {
  int count = 0;
  int until = 1;  // the loop ends once count reaches it
  DWORD thread = 0;
};

void ran_timer(btkEvBaseHandler*, int, void* user) {
  auto* r = static_cast<Ran*>(user);
  r->thread = GetCurrentThreadId();
  ++r->count;
}
// A loop hook: 1 lets the loop go on, while -1 ends it and becomes the value Loop returns.
intptr_t ran_enough(void* user) {
  auto* r = static_cast<Ran*>(user);
  return r->count >= r->until ? -1 : 1;
}

// Binding works once, and only for mode 0. A mode-0 timer cannot start without a pump, and a pump
// that has only an unstarted timer bound to it has nothing to do, so Loop answers -2 at once.
TEST(Pumps, BindingRules) {
  PumpHolder p;
  ASSERT_NE(p.pump, nullptr);
  EXPECT_EQ(p.pump->ThreadId(), GetCurrentThreadId());
  btkEvTimer* own_thread = nullptr;
  btkEvTimer* t = nullptr;
  ASSERT_TRUE(btkEvTimerCreate(&own_thread, nullptr, ran_timer, nullptr, nullptr, 1));
  ASSERT_TRUE(btkEvTimerCreate(&t, nullptr, ran_timer, nullptr, nullptr, 0));
  btkTimeVal soon{0, 1000};
  EXPECT_FALSE(btkEvStart(t, &soon, false)) << "mode 0 without a pump";
  EXPECT_FALSE(btkEvBindPump(own_thread, p.pump)) << "not mode 0";
  EXPECT_FALSE(btkEvBindPump(t, nullptr));
  EXPECT_EQ(btkEvBoundPump(t), nullptr);
  EXPECT_TRUE(btkEvBindPump(t, p.pump));
  EXPECT_FALSE(btkEvBindPump(t, p.pump)) << "bound already";
  EXPECT_EQ(btkEvBoundPump(t), p.pump);
  EXPECT_EQ(p.pump->Loop(0), -2) << "nothing to do";
  own_thread->Release();
  t->Release();
}

TEST(Pumps, TimersRunOnThePumpThreadOnlyInsideItsLoop) {
  PumpHolder p;
  const btkTimeVal every{0, 2000};
  const struct {
    const btkTimeVal* interval;
    int runs;
  } cases[] = {{nullptr, 1}, {&every, 3}};
  for (const auto& c : cases) {
    Ran ran;
    ran.until = c.runs;
    btkEvTimer* t = nullptr;
    ASSERT_TRUE(btkEvTimerCreate(&t, c.interval, ran_timer, &ran, nullptr, 0));
    ASSERT_TRUE(btkEvBindPump(t, p.pump));
    btkTimeVal soon{0, 2000};
    // A timer created with an interval starts on that interval and repeats; the one without needs
    // a delay given here and runs once.
    ASSERT_TRUE(c.interval != nullptr ? btkEvStartDefault(t) : btkEvStart(t, &soon, false));
    EXPECT_EQ(ran.count, 0) << "nothing runs outside the loop";
    ASSERT_TRUE(p.pump->AddHook(ran_enough, &ran));
    EXPECT_EQ(p.pump->Loop(5000), -1);
    // The hook points at this iteration's Ran, while the pump lives on into the next, so it has to
    // be removed here.
    p.pump->RemoveHook();
    EXPECT_EQ(ran.count, c.runs);
    EXPECT_EQ(ran.thread, GetCurrentThreadId());
    // After three runs the repeating timer is still armed, so it must be stopped before its count
    // can fall to 1. The single-run timer is finished by itself.
    if (c.interval != nullptr) {
      EXPECT_TRUE(btkEvStop(t));
    }
    // A stop on the pump's thread lets the waiting run go at once.
    EXPECT_EQ(btkEvUseCount(t), 1);
    t->Release();
  }
}

TEST(Pumps, StoppingAWaitingTimerOnThePumpThreadDropsItAtOnce) {
  PumpHolder p;
  btkEvTimer* t = nullptr;
  // The user pointer is null and ran_timer would write through it, so the callback must not run in
  // this test.
  ASSERT_TRUE(btkEvTimerCreate(&t, nullptr, ran_timer, nullptr, nullptr, 0));
  ASSERT_TRUE(btkEvBindPump(t, p.pump));
  btkTimeVal minute{60, 0};
  ASSERT_TRUE(btkEvStart(t, &minute, false));
  EXPECT_EQ(btkEvUseCount(t), 3) << "the creator's, the armed and the queued reference";
  // Drops the armed and the queued reference together, from 3 to 1, without a turn of the loop.
  // The empty Loop below confirms that the pump no longer holds the timer.
  EXPECT_TRUE(btkEvStop(t));
  EXPECT_EQ(btkEvUseCount(t), 1);
  EXPECT_EQ(btkEvStateOf(t) & BTK_EV_STATE_QUEUED, 0);
  EXPECT_EQ(p.pump->Loop(0), -2);
  t->Release();
}

struct Received {
  std::atomic<int> count{0};
  int until = 1;
  DWORD thread = 0;
};
// Finds its log through the message's user pointer, not the handler's, because each post carries
// the address of the Received it should count in.
void received_message(btkEvHandler*, int, btkEvMessage* m, void*) {
  auto* r = static_cast<Received*>(m->user);
  r->thread = GetCurrentThreadId();
  ++r->count;
}
intptr_t received_enough(void* user) {
  auto* r = static_cast<Received*>(user);
  return r->count.load() >= r->until ? -1 : 1;
}

TEST(Pumps, MessagesAreHandledOnThePumpThreadAndSynchronousOnesAtOnce) {
  PumpHolder p;
  const struct {
    uint32_t options;
    int at_once;  // handled before the post returns, on the pump's thread
  } cases[] = {{0, 0}, {BTK_EV_OPT_SYNC_DELIVERY, 1}};
  for (const auto& c : cases) {
    Received received;
    btkEvHandler* h = nullptr;
    ASSERT_TRUE(btkEvHandlerCreate(&h, received_message, nullptr, nullptr, c.options | btkEvModeOption(0), true));
    // Posted before the binding: taken up by it.
    ASSERT_TRUE(btkEvPost(h, nullptr, 1, 0, &received, nullptr, 0, nullptr));
    ASSERT_TRUE(btkEvBindPump(h, p.pump));
    // Binding only queues the earlier message; even with synchronous delivery it waits for the
    // loop.
    EXPECT_EQ(received.count.load(), 0);
    ASSERT_TRUE(btkEvPost(h, nullptr, 1, 0, &received, nullptr, 0, nullptr));
    // For the synchronous handler this is 1 and not 2: the post handles one message at once and
    // leaves the other to the loop.
    EXPECT_EQ(received.count.load(), c.at_once);
    std::thread poster([&] {
      for (int i = 0; i < 100; ++i) ASSERT_TRUE(btkEvPost(h, nullptr, 1, 0, &received, nullptr, 0, nullptr));
    });
    // One message from before the binding, one after it and 100 from the other thread. The hook
    // that reads this is added only afterwards.
    received.until = 102;
    ASSERT_TRUE(p.pump->AddHook(received_enough, &received));
    EXPECT_EQ(p.pump->Loop(10000), -1);
    p.pump->RemoveHook();
    // The loop may end while the other thread is still returning from its last post, so it is
    // joined before the idle and use count checks.
    poster.join();
    EXPECT_EQ(received.count.load(), 102);
    EXPECT_EQ(received.thread, GetCurrentThreadId());
    EXPECT_EQ(p.pump->Loop(0), -2);
    EXPECT_EQ(btkEvUseCount(h), 1);
    h->Release();
  }
}

TEST(Pumps, QuitEndsTheLoopAndStaysForTheThreadsOwnLoop) {
  PumpHolder p;
  PostQuitMessage(7);
  // A quit message ends the loop with 0 well before the time-out, although no hook is set.
  EXPECT_EQ(p.pump->Loop(5000), 0);
  MSG msg;
  // The quit message is still in the queue with its exit code. Taking it out here also keeps it
  // from ending the loops of later tests on this thread.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
}

TEST(Waiters, PumpBoundWaiterRunsTheLoop) {
  PumpHolder p;
  btkEvWaiterAPI_Base* api = btkEvWaiterBase();
  btkEvHandler* h = nullptr;
  ASSERT_TRUE(btkEvHandlerCreate(&h, nullptr, nullptr, nullptr, btkEvModeOption(0), true));
  // A mode-0 waiter waits by running the pump's loop, so there can be none before the handler has
  // a pump.
  EXPECT_EQ(api->Create(h), nullptr) << "not bound";
  ASSERT_TRUE(btkEvBindPump(h, p.pump));
  EvWaiter_BaseT* w = api->Create(h);
  ASSERT_NE(w, nullptr);
  intptr_t value = 0;
  EXPECT_EQ(api->WaitTimed(w, 5, &value), 131);
  const struct {
    intptr_t signal;
    bool from_other_thread;
    int status;
  } cases[] = {{3, true, 0}, {-3, true, 160}, {4, false, 0}, {-4, false, 160}};
  for (const auto& c : cases) {
    value = 0;
    if (c.from_other_thread) {
      // Joined before the wait starts, so the signal is already queued and Wait has to find it in
      // the loop.
      std::thread([&] { EXPECT_TRUE(api->Signal(w, c.signal)); }).join();
    } else {
      // Signalling from the pump's own thread must not block, since the loop that takes the signal
      // up starts only with the Wait below.
      EXPECT_TRUE(api->Signal(w, c.signal));
    }
    EXPECT_EQ(api->Wait(w, &value), c.status) << c.signal;
    EXPECT_EQ(value, c.signal);
  }
  int off_thread = 0;
  std::thread([&] { off_thread = api->WaitTimed(w, 5, &value); }).join();
  EXPECT_EQ(off_thread, 35) << "only the pump's thread runs its loop";
  api->Destroy(w);
  // Looks for a filter on code 5 with the waiter as its source; 43 is the answer when there is
  // none left to remove.
  EXPECT_EQ(btkEvFilterRemove(h, 5, 5, w), 43) << "the waiter took its filter away";
  EXPECT_EQ(btkEvUseCount(h), 1);
  h->Release();
}

// ---- taking and peeking inside a dispatch ---------------------------------------

struct TakeLog {
  std::vector<std::string> seen;
  int released = 0;
  int source_a = 0, source_b = 0;
  btkEvHandler* other = nullptr;
  // The starting values are the opposite of what the test expects, and the two counters below
  // start at -1, so a step that was never reached shows up as a failure.
  bool peeked = false, took = false, took_unfit = true, took_other = true;
  void* peek_arg = nullptr;
  void* peek_kind = nullptr;
  void* peek_user = nullptr;
  uint64_t peek_code = 0;
  uint64_t kept_code = 0;
  int released_while_kept = -1, released_after_kept = -1;
};
void take_released(void* user, void*) { ++static_cast<TakeLog*>(user)->released; }

// Runs inside the dispatch of message 10 and reaches ahead in the queue: it peeks at 11, takes it
// and releases it by hand. The next message, 30, does not fit this filter's range, so the take is
// refused and 30 is dispatched as usual.
void take_filter(btkEvHandler* h, int, uint32_t code, uint32_t, void*, void*, void* entry_user) {
  auto* log = static_cast<TakeLog*>(entry_user);
  log->seen.push_back("filter " + std::to_string(code));
  if (code != 10) return;
  log->peeked = btkEvPeekMessage(h, &log->peek_arg, &log->peek_kind, &log->peek_user, &log->peek_code);
  // The one peeked at, handed over: its destructor waits for the release.
  btkEvMessage* kept = nullptr;
  log->took = btkEvTakeMessage(h, &kept);
  log->kept_code = kept != nullptr ? kept->code : 0;
  // Recorded between the take and the release, to show that taking with an out pointer leaves the
  // release to the caller.
  log->released_while_kept = log->released;
  if (kept != nullptr) btkEvMessageRelease(kept);
  log->released_after_kept = log->released;
  log->took_unfit = btkEvTakeMessage(h);    // 30 is outside the range: kept back
  // The other handler is not being dispatched, so nothing can be taken from it even while this
  // dispatch is running.
  log->took_other = btkEvTakeMessage(log->other);
}
void rest_filter(btkEvHandler*, int, uint32_t code, uint32_t, void*, void*, void* entry_user) {
  static_cast<TakeLog*>(entry_user)->seen.push_back("rest " + std::to_string(code));
}

TEST(Pumps, TakeAndPeekServeTheFilterBeingDispatched) {
  PumpHolder p;
  TakeLog log;
  int handler_user = 0;
  btkEvHandler* h = nullptr;
  ASSERT_TRUE(btkEvHandlerCreate(&h, nullptr, &handler_user, nullptr, btkEvModeOption(0), true));
  ASSERT_TRUE(btkEvHandlerCreate(&log.other, nullptr, nullptr, nullptr, btkEvModeOption(0), true));
  ASSERT_TRUE(btkEvBindPump(h, p.pump));
  // Message 10 fits this filter and the catch-all one below, yet only this one sees it. Message 12
  // is inside the range but comes from source_b, so it goes to rest_filter.
  ASSERT_EQ(btkEvFilterAdd(h, 10, 20, &log.source_a, take_filter, &log, nullptr), 0);
  ASSERT_EQ(btkEvFilterAdd(h, 1, ~0ull, nullptr, rest_filter, &log, nullptr), 0);
  const struct {
    uint32_t code;
    void* source;
  } posts[] = {{10, &log.source_a}, {11, &log.source_a}, {30, &log.source_a}, {12, &log.source_b}};
  for (const auto& m : posts) ASSERT_TRUE(btkEvPost(h, nullptr, m.code, 0, &log, take_released, 0, m.source));
  EXPECT_FALSE(btkEvTakeMessage(h)) << "outside a dispatch";
  EXPECT_EQ(p.pump->Loop(0), -2);
  EXPECT_TRUE(log.peeked);
  // A peek reports the message's source as arg, the handler's user pointer as kind and the
  // message's own user pointer as user.
  EXPECT_EQ(log.peek_arg, &log.source_a);
  EXPECT_EQ(log.peek_kind, &handler_user);
  EXPECT_EQ(log.peek_user, &log);
  EXPECT_EQ(log.peek_code, 11u);
  EXPECT_TRUE(log.took);
  EXPECT_EQ(log.kept_code, 11u);
  EXPECT_EQ(log.released_while_kept, 0) << "a message handed over is not released by the take";
  EXPECT_EQ(log.released_after_kept, 1);
  EXPECT_FALSE(log.took_unfit);
  EXPECT_FALSE(log.took_other) << "another handler's dispatch";
  const std::vector<std::string> expected = {"filter 10", "rest 30", "rest 12"};
  EXPECT_EQ(log.seen, expected);
  // Each message is released once: 10, 30 and 12 after their dispatch, and 11 by the filter that
  // took it.
  EXPECT_EQ(log.released, 4);
  EXPECT_EQ(btkEvUseCount(h), 1);
  log.other->Release();
  h->Release();
}

// A take with a code and source: the next message goes when both match, and
// any other stays for the dispatch, in its place.
struct TakeIfLog {
  int source_a = 0, source_b = 0;
  std::vector<std::string> seen;
  // One answer per ask, in order, while taken gets only the codes that were handed over.
  std::vector<bool> answers;
  std::vector<uint64_t> taken;
  int released = 0;
};
void take_if_released(void* user, void*) { ++static_cast<TakeIfLog*>(user)->released; }

void take_if_filter(btkEvHandler* h, int, uint32_t code, uint32_t, void*, void*, void* entry_user) {
  auto* log = static_cast<TakeIfLog*>(entry_user);
  log->seen.push_back("filter " + std::to_string(code));
  // The second filter shares this function for code 13, and it must not ask again, or the answers
  // would hold more than the five expected.
  if (code != 10) return;
  const struct {
    uint64_t code;
    void* source;
  } asks[] = {
      {11, &log->source_a},  // the next one: taken
      {11, &log->source_a},  // the next is 12: kept back
      {12, &log->source_b},  // 12 from another source: still kept back
      {12, &log->source_a},  // the one kept back, now asked for: taken
      {13, &log->source_a},  // 13 is outside the filter's range: kept back
  };
  for (const auto& ask : asks) {
    btkEvMessage* kept = nullptr;
    log->answers.push_back(btkEvTakeMessageIf(h, ask.code, ask.source, &kept));
    // A refused ask leaves the pointer null, so there is nothing to record or release.
    if (kept == nullptr) continue;
    log->taken.push_back(kept->code);
    btkEvMessageRelease(kept);
  }
}

TEST(Pumps, TakeIfTakesOnlyTheAskedMessageAndKeepsTheOrder) {
  PumpHolder p;
  TakeIfLog log;
  btkEvHandler* h = nullptr;
  ASSERT_TRUE(btkEvHandlerCreate(&h, nullptr, nullptr, nullptr, btkEvModeOption(0), true));
  ASSERT_TRUE(btkEvBindPump(h, p.pump));
  // The ranges are split so that 13 can be dispatched but lies outside the filter that is asking,
  // which makes the last ask fail although its code and source match.
  ASSERT_EQ(btkEvFilterAdd(h, 10, 12, nullptr, take_if_filter, &log, nullptr), 0);
  ASSERT_EQ(btkEvFilterAdd(h, 13, 13, nullptr, take_if_filter, &log, nullptr), 0);
  for (uint32_t code : {10u, 11u, 12u, 13u})
    ASSERT_TRUE(btkEvPost(h, nullptr, code, 0, &log, take_if_released, 0, &log.source_a));
  btkEvMessage* none = nullptr;
  // Code and source match the first message, so the refusal comes only from there being no
  // dispatch.
  EXPECT_FALSE(btkEvTakeMessageIf(h, 10, &log.source_a, &none)) << "outside a dispatch";
  EXPECT_EQ(p.pump->Loop(0), -2);
  const std::vector<bool> answers = {true, false, false, true, false};
  EXPECT_EQ(log.answers, answers);
  const std::vector<uint64_t> taken = {11, 12};
  EXPECT_EQ(log.taken, taken);
  const std::vector<std::string> seen = {"filter 10", "filter 13"};
  EXPECT_EQ(log.seen, seen) << "the message kept back comes next, once";
  // The dispatch releases 10 and 13, and the filter releases the 11 and 12 it took.
  EXPECT_EQ(log.released, 4);
  EXPECT_EQ(btkEvUseCount(h), 1);
  h->Release();
}

struct PassiveSeen {
  int count = 0;
  DWORD thread = 0;
};
void passive_seen(btkEvHandler*, int, uint32_t, uint32_t, void*, void*, void* entry_user) {
  auto* seen = static_cast<PassiveSeen*>(entry_user);
  seen->thread = GetCurrentThreadId();
  ++seen->count;
}

// A passive handler leaves its messages queued until somebody waits, and the wait then runs its
// filters on the waiting thread. Handling a message does not end the wait; only a signal or the
// time-out does.
TEST(Waiters, PassiveWaiterHandlesMessagesOnTheWaitingThread) {
  btkEvWaiterAPI_Base* api = btkEvWaiterBase();
  PassiveSeen seen;
  btkEvHandler* h = nullptr;
  ASSERT_TRUE(btkEvHandlerCreate(&h, nullptr, nullptr, nullptr, BTK_EV_OPT_PASSIVE | btkEvModeOption(1), true));
  ASSERT_EQ(btkEvFilterAdd(h, 7, 7, nullptr, passive_seen, &seen, nullptr), 0);
  EvWaiter_BaseT* w = api->Create(h);
  ASSERT_NE(w, nullptr);
  intptr_t value = 0;
  // A passive handler is never dispatched by itself: its message waits for a wait.
  ASSERT_TRUE(btkEvPost(h, nullptr, 7, 0, nullptr, nullptr, 0, nullptr));
  // The queued message holds no reference on the handler, unlike a timer waiting in a pump.
  EXPECT_EQ(btkEvUseCount(h), 1);
  EXPECT_EQ(api->WaitTimed(w, 5, &value), 131) << "a message, but no signal";
  EXPECT_EQ(seen.count, 1);
  const struct {
    intptr_t signal;
    int status;
  } cases[] = {{2, 0}, {-2, 160}};
  for (const auto& c : cases) {
    // Reset before the thread starts, so the count of 1 below belongs to this case alone.
    seen = PassiveSeen{};
    // The waiter may block on the empty queue before, between or after the two posts.
    std::thread signaller([&] {
      EXPECT_TRUE(btkEvPost(h, nullptr, 7, 0, nullptr, nullptr, 0, nullptr));
      // Sent after the message, so the waiter has handled the message by the time the signal ends
      // its wait.
      EXPECT_TRUE(api->Signal(w, c.signal));
    });
    EXPECT_EQ(api->Wait(w, &value), c.status) << c.signal;
    signaller.join();
    EXPECT_EQ(value, c.signal);
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.thread, GetCurrentThreadId());
  }
  api->Destroy(w);
  EXPECT_EQ(btkEvUseCount(h), 1);
  h->Release();
}

}  // namespace
