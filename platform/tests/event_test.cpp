/*
 * Checks events, semaphores, mutexes and the waits on them, and the handle values they share. The
 * tests mostly use a wait with a timeout of 0 as a probe: it tells whether an object is signalled,
 * but it also takes an auto-reset event, a semaphore unit or a mutex, so the order of the probes
 * matters. Where threads are needed, short sleeps give them time to reach their waits, and joins
 * come before the handles are closed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "plat/error.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "testkit/eventually.h"

namespace {

TEST(Event, AutoResetIsTakenByExactlyOneWaiter) {
  HANDLE ev = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(ev, nullptr);
  std::atomic<int> woken{0}, started{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      ++started;
      if (WaitForSingleObject(ev, INFINITE) == WAIT_OBJECT_0) ++woken;
    });
  while (started < 4) Sleep(1);
  // The count goes up just before each wait, so a short sleep lets the waiters get into it.
  Sleep(20);
  // Each set releases one waiter, never two.
  for (int round = 1; round <= 4; ++round) {
    EXPECT_TRUE(SetEvent(ev));
    while (woken < round) Sleep(1);
    // Gives a second waiter time to wake, if one set wrongly released two, before the count is
    // compared.
    Sleep(30);
    EXPECT_EQ(woken, round);
  }
  for (auto& t : waiters) t.join();
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT) << "the last waiter reset it";

  // Without waiters, setting a set event adds nothing.
  SetEvent(ev);
  // An event holds a state, not a count: two sets satisfy one wait, and the second probe times
  // out.
  SetEvent(ev);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
  CloseHandle(ev);
}

TEST(Event, ManualResetReleasesEveryWaiterAndStaysSet) {
  HANDLE ev = CreateEventExW(nullptr, nullptr, CREATE_EVENT_MANUAL_RESET, EVENT_ALL_ACCESS);
  ASSERT_NE(ev, nullptr);
  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      if (WaitForSingleObject(ev, INFINITE) == WAIT_OBJECT_0) ++woken;
    });
  // The result doesn't hang on this sleep: the event stays set, so a thread that starts waiting
  // late gets through as well.
  Sleep(10);
  SetEvent(ev);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(woken, 3);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(ev));
  EXPECT_TRUE(ResetEvent(ev));
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
  CloseHandle(ev);

  // Without the manual-reset flag the event resets itself, so the first probe takes the initial
  // signal and the second finds none.
  HANDLE set = CreateEventExW(nullptr, nullptr, CREATE_EVENT_INITIAL_SET, 0);
  EXPECT_EQ(WaitForSingleObject(set, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(set, 0), WAIT_TIMEOUT);
  CloseHandle(set);
}

TEST(Event, WrongKindsAndNamesAreRefused) {
  // A valid handle of another kind is refused just like a null one.
  HANDLE sem = CreateSemaphoreW(nullptr, 0, 1, nullptr);
  SetLastError(0);
  EXPECT_FALSE(SetEvent(sem));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(ResetEvent(nullptr));
  CloseHandle(sem);
  SetLastError(0);
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, u"Global\\x"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(Semaphore, CountsUnitsAndRefusesTooManyPosts) {
  SetLastError(0);
  // A start of 2 above a maximum of 1 is refused, and so is a maximum of 0 on the next semaphore.
  EXPECT_EQ(CreateSemaphoreW(nullptr, 2, 1, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(CreateSemaphoreA(nullptr, 0, 0, nullptr), nullptr);
  HANDLE s = CreateSemaphoreA(nullptr, 2, 3, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 10), WAIT_TIMEOUT);
  LONG prev = -1;
  // Both units were taken above, so the count before this release is 0 and after it 2.
  EXPECT_TRUE(ReleaseSemaphore(s, 2, &prev));
  EXPECT_EQ(prev, 0);
  SetLastError(0);
  // 2 + 2 would pass the maximum of 3. The release is refused whole and adds nothing, which the
  // previous count of 2 in the next release shows.
  EXPECT_FALSE(ReleaseSemaphore(s, 2, &prev));
  EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
  EXPECT_TRUE(ReleaseSemaphore(s, 1, &prev));
  EXPECT_EQ(prev, 2);
  EXPECT_FALSE(ReleaseSemaphore(s, 0, nullptr));
  // The count is 2 + 1 = 3 here, so three probes succeed and a fourth doesn't.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  CloseHandle(s);
}

// Four threads take 250 units each, exactly the 1000 released. A lost unit would leave a thread
// waiting for good, and an extra one would show in the last probe.
TEST(Semaphore, EveryUnitReachesOneWaiter) {
  HANDLE s = CreateSemaphoreW(nullptr, 0, 65535, nullptr);
  std::atomic<int> taken{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 250; ++k)
        if (WaitForSingleObject(s, INFINITE) == WAIT_OBJECT_0) ++taken;
    });
  for (int k = 0; k < 1000; ++k) ASSERT_TRUE(ReleaseSemaphore(s, 1, nullptr));
  for (auto& t : threads) t.join();
  EXPECT_EQ(taken, 1000);
  EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
  CloseHandle(s);
}

TEST(Mutex, RecursiveOwnedAndReleasedByItsOwnerOnly) {
  // Created as owned, so this thread holds it at depth 1 before any wait.
  HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // depth 2
  DWORD other = 0, other_release = 1;
  // Tries to take and release the mutex from a fresh thread, since a wait by the owner would
  // succeed and only deepen its hold.
  auto try_other = [&] {
    std::thread([&] {
      other = WaitForSingleObject(m, 0);
      SetLastError(0);
      other_release = ReleaseMutex(m);
      if (other == WAIT_OBJECT_0) ReleaseMutex(m);
      else EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    }).join();
  };
  try_other();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  EXPECT_FALSE(other_release);
  // Depth goes from 2 to 1, so the mutex is still owned and the other thread must still fail. The
  // next release frees it, and one more is refused.
  EXPECT_TRUE(ReleaseMutex(m));
  try_other();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(m));
  SetLastError(0);
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  try_other();
  EXPECT_EQ(other, WAIT_OBJECT_0);
  EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, u"named"), nullptr) << "only mutexes have names";
  CloseHandle(m);
}

TEST(Wait, AnyReportsTheLowestSignalledIndex) {
  HANDLE a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE b = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE c = CreateSemaphoreW(nullptr, 0, 5, nullptr);
  HANDLE hs[] = {a, b, c};
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_TIMEOUT);
  ReleaseSemaphore(c, 1, nullptr);
  SetEvent(b);
  // The event at index 1 and the semaphore at index 2 are both signalled. The lower index wins and
  // only its object is taken, so the next wait still finds the semaphore, and the one after finds
  // nothing.
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_TIMEOUT);

  // A signal arriving from another thread ends a blocked wait.
  std::thread setter([&] {
    Sleep(20);
    SetEvent(a);
  });
  // Index 0 is the event set by the other thread, so the result is WAIT_OBJECT_0 itself.
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, zvt::kHangMs), WAIT_OBJECT_0);
  setter.join();
  for (HANDLE h : hs) CloseHandle(h);
}

TEST(Wait, AllTakesNothingUntilEveryObjectIsSignalled) {
  HANDLE ev = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  HANDLE sem = CreateSemaphoreW(nullptr, 0, 1, nullptr);
  HANDLE hs[] = {ev, sem};
  EXPECT_EQ(WaitForMultipleObjects(2, hs, TRUE, 20), WAIT_TIMEOUT);
  // This probe takes the event, which is why it is set again before the next wait for both.
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0) << "the event was not taken";
  SetEvent(ev);
  std::thread releaser([&] {
    Sleep(20);
    ReleaseSemaphore(sem, 1, nullptr);
  });
  EXPECT_EQ(WaitForMultipleObjects(2, hs, TRUE, zvt::kHangMs), WAIT_OBJECT_0);
  releaser.join();
  // A wait for all that succeeds takes every object at once, so both are unsignalled afterwards.
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_TIMEOUT);
  // The same handle twice is refused when waiting for all.
  HANDLE twice[] = {ev, ev};
  SetLastError(0);
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  CloseHandle(ev);
  CloseHandle(sem);
}

TEST(Wait, InvalidHandlesAndCounts) {
  HANDLE ev = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  ASSERT_TRUE(CloseHandle(closed));
  // Null, a handle already closed, the invalid value, a number that isn't a multiple of 4 and an
  // address on the stack: each must be refused with an error, not followed as a pointer.
  const HANDLE bad[] = {nullptr, closed, INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(uintptr_t{0x13}),
                        reinterpret_cast<HANDLE>(&ev)};
  for (HANDLE b : bad) {
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_FAILED) << b;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    HANDLE pair[] = {ev, b};
    EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 0), WAIT_FAILED) << "even when another is signalled";
    EXPECT_FALSE(CloseHandle(b));
  }
  // One handle more than a wait takes. The same event fills every place, which a wait for any
  // allows: the largest permitted count succeeds below.
  std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, ev);
  SetLastError(0);
  EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(many.size()), many.data(), FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WaitForMultipleObjects(0, many.data(), FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many.data(), FALSE, 0), WAIT_OBJECT_0);
  CloseHandle(ev);
}

TEST(Handle, SmallTaggedValuesNotReusedAtOnce) {
  std::set<uintptr_t> seen;
  std::vector<HANDLE> hs;
  for (int i = 0; i < 50; ++i) {
    HANDLE h = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    EXPECT_EQ(v % 4, 0u);
    EXPECT_GT(v, 0u);
    EXPECT_LT(v, 0x10000u);
    // All fifty handles are open together, so no value may come twice.
    EXPECT_TRUE(seen.insert(v).second);
    hs.push_back(h);
  }
  CloseHandle(hs[0]);
  HANDLE next = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_NE(next, hs[0]) << "a just-closed value is not handed out next";
  EXPECT_FALSE(WaitForSingleObject(hs[0], 0) == WAIT_OBJECT_0);
  CloseHandle(next);
  for (size_t i = 1; i < hs.size(); ++i) CloseHandle(hs[i]);
}

TEST(Wait, ClosingAHandleDuringAWaitIsSafe) {
  // Nothing shows from outside that the wait has begun: a loaded machine
  // may close before it does, which fails the wait as a bad handle. The
  // close comes well inside a long wait, and rounds go on until one closes
  // inside it.
  int inside = 0;
  // A round counts only if the wait was under way when the handle closed. Up to 20 are tried, and
  // the first that counts ends the loop.
  for (int round = 0; round < 20 && inside == 0; ++round) {
    HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> waiting{false};
    std::thread closer([&] {
      while (!waiting) Sleep(1);
      // The flag is raised just before the wait, so 200 ms let it begin and still leave most of
      // its 2000 ms to run.
      Sleep(200);
      CloseHandle(ev);
    });
    waiting = true;
    DWORD r = WaitForSingleObject(ev, 2000);
    closer.join();
    // Closing the handle doesn't wake a wait already begun: it runs to its full timeout. A failed
    // wait means the close came first, and another round follows.
    if (r == WAIT_TIMEOUT) ++inside;
    else EXPECT_EQ(r, WAIT_FAILED) << "a closed event is never signalled";
  }
  EXPECT_EQ(inside, 1);
}

}  // namespace
