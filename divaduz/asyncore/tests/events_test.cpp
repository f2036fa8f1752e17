// Events, timers and message handlers dispatched on threads of their own:
// time arithmetic, arming rules, filters, delivery across threads and the
// stop for an over-released handler.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "asyncore/btkevent.h"
#include "asyncore/btkthr.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "plat/virtmem.h"
#include "rtlcore/rtlcore.h"
#include "testkit/child.h"

namespace {

TEST(EventArithmetic, ActivityCounterSteps) {
  const struct {
    uint16_t before, after;
  } cases[] = {{0, 1}, {1, 2}, {14, 15}, {15, 2}, {2, 3}, {0x1800 | 15, 0x1802}, {0x0800 | 7, 0x0808}};
  for (const auto& c : cases) EXPECT_EQ(btkEvBumpState(c.before), c.after) << c.before;
  // Counting never comes back to idle.
  uint16_t s = 0;
  for (int i = 0; i < 100; ++i) {
    s = btkEvBumpState(s);
    ASSERT_NE(s & BTK_EV_STATE_COUNTER, 0);
  }
}

TEST(EventArithmetic, DueTimes) {
  const btkTimeVal zero{0, 0}, half_ms{0, 500}, one_s{1, 0};
  const struct {
    const btkTimeVal* time;
    bool absolute;
    int64_t interval, now, due;
  } cases[] = {
      {nullptr, false, 20000000, 5, 0},
      {&zero, false, 20000000, 5, 20000000},
      {&zero, true, 20000000, 5, 20000000},
      {&half_ms, false, 0, 10000, 10000},   // remainder 5,000 rounds down
      {&half_ms, false, 0, 10001, 20000},   // 5,001 rounds up
      {&one_s, true, 0, 123, 116444736010000000LL},
      {&one_s, false, 0, 116444736010000000LL, 116444736020000000LL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(btkEvDueTime(c.time, c.absolute, c.interval, c.now), c.due) << c.now;
  }
}

struct Fired {
  std::atomic<int> count{0};
  std::atomic<DWORD> thread{0};
};

void count_timer(btkEvBaseHandler*, int flags, void* user) {
  auto* f = static_cast<Fired*>(user);
  EXPECT_EQ(flags, 4);
  f->thread = GetCurrentThreadId();
  ++f->count;
}

// Yields until done answers true; the bound only guards a hang.
bool until(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < limit) {
    if (done()) return true;
    SwitchToThread();
  }
  return done();
}

TEST(EventTimers, ZeroIntervalTimerIsNotPersistentAndANullStartDeactivatesIt) {
  Fired fired;
  btkTimeVal zero{0, 0}, one{1, 0};
  btkEvTimer* persistent = nullptr;
  ASSERT_TRUE(btkEvTimerCreate(&persistent, &one, count_timer, &fired, nullptr, 1));
  EXPECT_TRUE(persistent->Event()->Persistent());
  EXPECT_FALSE(btkEvTimerCreate(&persistent, &one, count_timer, &fired, nullptr, 1)) << "out already set";
  persistent->Release();

  btkEvTimer* t = nullptr;
  ASSERT_TRUE(btkEvTimerCreate(&t, &zero, count_timer, &fired, nullptr, 1));
  EXPECT_FALSE(t->Event()->Persistent());
  EXPECT_TRUE(btkEvStart(t, nullptr, false));
  EXPECT_EQ(btkEvStateOf(t), 0) << "deactivated at once";
  EXPECT_EQ(btkEvUseCount(t), 1);
  EXPECT_FALSE(btkEvStop(t)) << "nothing armed";
  t->Release();
  EXPECT_EQ(fired.count.load(), 0);
}

// This program never starts the job pool (its pool suites run alone), so a
// pool event must be refused at its start instead of waiting for ever.
TEST(PoolEvents, StartIsRefusedWhileThePoolIsNotRunning) {
  ASSERT_EQ(btkThrPoolStatistics().workers_started, 0) << "the pool runs in this process";
  Fired fired;
  btkTimeVal one{1, 0};
  btkEvTimer* periodic = nullptr;
  btkEvTimer* one_shot = nullptr;
  btkEvBaseEvent* plain = nullptr;
  btkEvHandler* messages = nullptr;
  ASSERT_TRUE(btkEvTimerCreate(&periodic, &one, count_timer, &fired, nullptr, 2));
  ASSERT_TRUE(btkEvTimerCreate(&one_shot, nullptr, count_timer, &fired, nullptr, 2));
  ASSERT_TRUE(btkEvBaseEventCreate(&plain, -1, nullptr, nullptr, nullptr, 0, 2));
  ASSERT_TRUE(btkEvHandlerCreate(&messages, nullptr, nullptr, nullptr, btkEvModeOption(2), true));
  const struct {
    const char* name;
    btkEvBaseHandler* handler;
  } cases[] = {{"periodic timer", periodic}, {"one-shot timer", one_shot}, {"plain event", plain},
               {"message handler", messages}};
  for (const auto& c : cases) {
    EXPECT_FALSE(btkEvStartDefault(c.handler)) << c.name;
    EXPECT_EQ(btkEvStateOf(c.handler) & 1, 0) << c.name << " stays idle";
    EXPECT_EQ(btkEvUseCount(c.handler), 1) << c.name << " took no reference";
    EXPECT_FALSE(btkEvStop(c.handler)) << c.name;
    c.handler->Release();
  }
  EXPECT_EQ(fired.count.load(), 0);
}

TEST(EventTimers, OneShotFiresOnItsOwnThreadAndGoesIdle) {
  Fired fired;
  {
    // Due late enough that no delay of this thread lets it run between the two starts.
    Fired never;
    btkEvTimer* waiting = nullptr;
    btkTimeVal later{60, 0};
    ASSERT_TRUE(btkEvTimerCreate(&waiting, nullptr, count_timer, &never, nullptr, 1));
    ASSERT_TRUE(btkEvStart(waiting, &later, false));
    EXPECT_FALSE(btkEvStart(waiting, &later, false)) << "armed already";
    EXPECT_TRUE(btkEvStop(waiting));
    waiting->Release();  // the timer's queue lets go of it at its due time
    EXPECT_EQ(never.count.load(), 0);
  }
  btkEvTimer* t = nullptr;
  ASSERT_TRUE(btkEvTimerCreate(&t, nullptr, count_timer, &fired, nullptr, 1));
  btkTimeVal soon{0, 2000};
  ASSERT_TRUE(btkEvStart(t, &soon, false));
  ASSERT_TRUE(until([&] { return fired.count.load() == 1 && btkEvUseCount(t) == 1; }));
  EXPECT_NE(fired.thread.load(), GetCurrentThreadId());
  EXPECT_FALSE((btkEvStateOf(t) & 1) != 0);
  // Idle again: it may be started anew.
  ASSERT_TRUE(btkEvStart(t, &soon, false));
  ASSERT_TRUE(until([&] { return fired.count.load() == 2 && btkEvUseCount(t) == 1; }));
  t->Release();
}

struct HandleFired {
  std::atomic<int> count{0};
  HANDLE reset_after = nullptr;  // a manual-reset event cleared by each run
};

void count_handle_event(btkEvBaseHandler*, int flags, int, void*, void* user) {
  auto* f = static_cast<HandleFired*>(user);
  EXPECT_EQ(flags, 4);
  if (f->reset_after != nullptr) ResetEvent(f->reset_after);
  ++f->count;
}

TEST(HandleEvents, RunWhenTheirHandleIsSignalledUntilStopped) {
  {
    const int mode = 1;  // own threads: the pool's workers run only where a suite started them
    HandleFired once, again;
    HANDLE auto_reset = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    again.reset_after = manual;
    btkEvBaseEvent* one_shot = nullptr;
    btkEvBaseEvent* persistent = nullptr;
    ASSERT_TRUE(btkEvBaseEventCreate(&one_shot, static_cast<int>(reinterpret_cast<intptr_t>(auto_reset)),
                                     count_handle_event, &once, nullptr, 0, mode));
    ASSERT_TRUE(btkEvBaseEventCreate(&persistent, static_cast<int>(reinterpret_cast<intptr_t>(manual)),
                                     count_handle_event, &again, nullptr, BTK_EV_OPT_PERSISTENT, mode));
    ASSERT_TRUE(btkEvStartDefault(one_shot));
    ASSERT_TRUE(btkEvStartDefault(persistent));
    Sleep(20);
    EXPECT_EQ(once.count.load() + again.count.load(), 0) << "nothing signalled yet";
    SetEvent(auto_reset);
    ASSERT_TRUE(until([&] { return once.count.load() == 1 && btkEvUseCount(one_shot) == 1; }));
    SetEvent(auto_reset);
    Sleep(20);
    EXPECT_EQ(once.count.load(), 1) << "a one-shot event ran its arming";
    for (int i = 1; i <= 3; ++i) {
      SetEvent(manual);
      ASSERT_TRUE(until([&] { return again.count.load() == i; })) << i;
    }
    // Stopped while it waits: it lets go of its uses without running.
    EXPECT_TRUE(btkEvStop(persistent));
    ASSERT_TRUE(until([&] { return btkEvUseCount(persistent) == 1; }));
    SetEvent(manual);
    Sleep(20);
    EXPECT_EQ(again.count.load(), 3);
    one_shot->Release();
    persistent->Release();
    CloseHandle(auto_reset);
    CloseHandle(manual);
  }
}

TEST(EventTimers, PeriodicTimerRepeatsUntilStopped) {
  Fired fired;
  btkTimeVal every{0, 3000};
  btkEvTimer* t = nullptr;
  ASSERT_TRUE(btkEvTimerCreate(&t, &every, count_timer, &fired, nullptr, 1));
  ASSERT_TRUE(btkEvStartDefault(t));
  ASSERT_TRUE(until([&] { return fired.count.load() >= 3; }));
  EXPECT_TRUE(btkEvStop(t));
  EXPECT_FALSE(btkEvStop(t));
  ASSERT_TRUE(until([&] { return btkEvUseCount(t) == 1; })) << "the queued run lets go";
  int after_stop = fired.count.load();
  EXPECT_FALSE((btkEvStateOf(t) & 1) != 0);
  t->Release();
  EXPECT_LE(after_stop, fired.count.load());
}

// ---- message handlers -------------------------------------------------------

struct Seen {
  std::atomic<int> first{0}, second{0}, sourced{0}, destroyed{0};
  std::atomic<DWORD> thread{0};
};

void first_filter(btkEvHandler*, int, uint32_t, uint32_t, void* message_user, void*, void* entry_user) {
  auto* seen = static_cast<Seen*>(entry_user);
  EXPECT_EQ(message_user, seen);
  seen->thread = GetCurrentThreadId();
  ++seen->first;
}
void second_filter(btkEvHandler*, int, uint32_t, uint32_t, void*, void*, void* entry_user) {
  ++static_cast<Seen*>(entry_user)->second;
}
void sourced_filter(btkEvHandler*, int, uint32_t, uint32_t, void*, void*, void* entry_user) {
  ++static_cast<Seen*>(entry_user)->sourced;
}
void count_destroyed(void* user, void*) { ++static_cast<Seen*>(user)->destroyed; }

TEST(MessageHandlers, FiltersMatchInOrderBySourceAndRange) {
  Seen seen;
  int source_a = 0, source_b = 0;
  btkEvHandler* h = nullptr;
  ASSERT_TRUE(btkEvHandlerCreate(&h, nullptr, nullptr, nullptr, btkEvModeOption(1), true));
  EXPECT_EQ(btkEvDispatchMode(h), 1);
  EXPECT_EQ(btkEvFilterAdd(h, 20, 10, nullptr, first_filter, &seen, nullptr), 35);
  EXPECT_EQ(btkEvFilterAdd(h, 10, 20, nullptr, nullptr, &seen, nullptr), 35);
  ASSERT_EQ(btkEvFilterAdd(h, 5, 6, &source_a, sourced_filter, &seen, nullptr), 0);
  ASSERT_EQ(btkEvFilterAdd(h, 1, 100, nullptr, first_filter, &seen, nullptr), 0);
  ASSERT_EQ(btkEvFilterAdd(h, 50, 200, nullptr, second_filter, &seen, nullptr), 0);
  EXPECT_EQ(btkEvFilterRemove(h, 5, 6, &source_b), 43) << "same range, another source";
  EXPECT_EQ(btkEvFilterRemove(h, 5, 7, &source_a), 43);

  const struct {
    uint32_t code;
    void* source;
  } posts[] = {{5, &source_a}, {5, &source_b}, {60, nullptr}, {150, nullptr}, {300, nullptr}, {0, nullptr}};
  for (const auto& p : posts) ASSERT_TRUE(btkEvPost(h, nullptr, p.code, 0, &seen, count_destroyed, 0, p.source));
  const int total = static_cast<int>(std::size(posts));
  ASSERT_TRUE(until([&] { return seen.destroyed.load() == total; }));
  EXPECT_EQ(seen.sourced.load(), 1) << "code 5 from source a only";
  EXPECT_EQ(seen.first.load(), 2) << "5 from b and 60 (the overlap goes to the first added)";
  EXPECT_EQ(seen.second.load(), 1) << "150";
  EXPECT_NE(seen.thread.load(), GetCurrentThreadId());
  ASSERT_TRUE(until([&] { return btkEvUseCount(h) == 1; }));
  EXPECT_EQ(btkEvFilterRemove(h, 5, 6, &source_a), 0);
  h->Release();
}

void count_callback(btkEvHandler*, int, btkEvMessage* m, void*) {
  ++static_cast<std::atomic<int>*>(m->user)[0];
}

TEST(MessageHandlers, ManyPostersOneHandlerLoseNothing) {
#if defined(ZV_ASAN_RUNTIME) || defined(ZV_TSAN_RUNTIME)
  constexpr int kPerPoster = 5000;
#else
  constexpr int kPerPoster = 50000;
#endif
  std::atomic<int> received{0};
  btkEvHandler* h = nullptr;
  ASSERT_TRUE(btkEvHandlerCreate(&h, count_callback, nullptr, nullptr, btkEvModeOption(1), true));
  std::vector<std::thread> posters;
  for (int p = 0; p < 4; ++p) {
    posters.emplace_back([&] {
      for (int i = 0; i < kPerPoster; ++i) ASSERT_TRUE(btkEvPost(h, nullptr, 1, 0, &received, nullptr, 0, nullptr));
    });
  }
  for (auto& t : posters) t.join();
  ASSERT_TRUE(until([&] { return received.load() == 4 * kPerPoster && btkEvUseCount(h) == 1; }));
  h->Release();
}

std::string g_stop_message, g_stop_function;
int cancel_stop(const char* message, const char*, int, const char* function) {
  g_stop_message = message;
  g_stop_function = function;
  return 0;
}

TEST(MessageHandlers, ReleasingAnArmedHandlerIsAFatalStop) {
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  btk_abort_hook before = ctx->abort_hook[0];
  ctx->abort_hook[0] = cancel_stop;
  g_stop_message.clear();
  g_stop_function.clear();
  btkEvBaseEvent* e = nullptr;
  // Options bits 0-1 keep an armed event out of every queue.
  ASSERT_TRUE(btkEvBaseEventCreate(&e, -1, nullptr, nullptr, nullptr, 3, 1));
  ASSERT_TRUE(btkEvStart(e, nullptr, false));
  EXPECT_EQ(btkEvUseCount(e), 2);
  e->Release();
  EXPECT_TRUE(g_stop_message.empty());
  e->Release();  // one too many
  ctx->abort_hook[0] = before;
  EXPECT_EQ(g_stop_message, "Detected incorrectly (over-)released event handler!");
  EXPECT_EQ(g_stop_function, "btkEvBaseHandler::~btkEvBaseHandler");
}

// Exit handlers run after the main thread's own objects are gone and may
// still make and release messages (a pool stopping at exit does).
TEST(EventMessagesChild, DISABLED_MadeAndReleasedByAnExitHandler) {
  std::atexit([] {
    for (int i = 0; i < 3; ++i) {
      btkEvMessage* m = btkEvMessageNew();
      if (m != nullptr) btkEvMessageRelease(m);
    }
  });
  btkEvMessage* warm = btkEvMessageNew();  // the thread's list exists now
  ASSERT_NE(warm, nullptr);
  btkEvMessageRelease(warm);
}

TEST(EventMessages, MadeAndReleasedByAnExitHandler) {
  const zvt::ChildResult child = zvt::run_child(
      {zvt::self_exe(), "--gtest_also_run_disabled_tests", "--gtest_filter=EventMessagesChild.DISABLED_MadeAndReleasedByAnExitHandler"});
  EXPECT_EQ(child.exit_code, 0) << child.out << child.err;
}

}  // namespace
