// Waitable timers: relative and absolute due times, periods, both reset
// kinds, and the refusals.
#include <gtest/gtest.h>

#include "plat/error.h"
#include "plat/handle.h"
#include "plat/timer.h"
#include "testkit/eventually.h"

namespace {

constexpr DWORD kGenerous = zvt::kHangMs;  // a wait that must succeed

// Counts 100 ns units. A negative value is relative to now, so -100000 is 10 ms; a positive one is
// an absolute file time.
LARGE_INTEGER due_in(LONGLONG units) {
  LARGE_INTEGER d;
  d.QuadPart = units;
  return d;
}

// Owns the handle and closes it when the test ends, even after a failed ASSERT. Creation may fail,
// so tests check h first. A copy would close the same handle twice.
struct TimerHolder {
  explicit TimerHolder(BOOL manual) : h(CreateWaitableTimerW(nullptr, manual, nullptr)) {}
  ~TimerHolder() {
    if (h != nullptr) CloseHandle(h);
  }
  HANDLE h;
};

TEST(WaitableTimer, UnsetTimerIsNotSignalled) {
  TimerHolder t(FALSE);
  ASSERT_NE(t.h, nullptr);
  EXPECT_EQ(WaitForSingleObject(t.h, 0), WAIT_TIMEOUT);
}

TEST(WaitableTimer, RelativeDueTimeFiresOnceForAnAutoResetTimer) {
  TimerHolder t(FALSE);
  LARGE_INTEGER due = due_in(-100000);  // 10 ms
  ASSERT_TRUE(SetWaitableTimer(t.h, &due, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(WaitForSingleObject(t.h, kGenerous), WAIT_OBJECT_0);
  // The wait took the expiry and no period follows.
  EXPECT_EQ(WaitForSingleObject(t.h, 30), WAIT_TIMEOUT);
}

TEST(WaitableTimer, FarDueTimeIsNotSignalledYet) {
  TimerHolder t(FALSE);
  LARGE_INTEGER due = due_in(-3600LL * 10000000);  // an hour
  ASSERT_TRUE(SetWaitableTimer(t.h, &due, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(WaitForSingleObject(t.h, 0), WAIT_TIMEOUT);
}

TEST(WaitableTimer, ManualResetStaysSignalledUntilSetAgain) {
  TimerHolder t(TRUE);
  LARGE_INTEGER now = due_in(-1);
  ASSERT_TRUE(SetWaitableTimer(t.h, &now, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(WaitForSingleObject(t.h, kGenerous), WAIT_OBJECT_0);
  // The first wait did not use up the signal, as it would on an auto-reset timer.
  EXPECT_EQ(WaitForSingleObject(t.h, 0), WAIT_OBJECT_0);
  LARGE_INTEGER later = due_in(-3600LL * 10000000);
  // Arming it again also clears the old signal: the next wait finds the timer unsignalled although
  // nothing else reset it.
  ASSERT_TRUE(SetWaitableTimer(t.h, &later, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(WaitForSingleObject(t.h, 0), WAIT_TIMEOUT);
}

TEST(WaitableTimer, PeriodRepeatsTheSignal) {
  TimerHolder t(FALSE);
  LARGE_INTEGER due = due_in(-10000);  // 1 ms, then every 2 ms
  // The units differ: the due time counts 100 ns steps, the period milliseconds.
  ASSERT_TRUE(SetWaitableTimer(t.h, &due, 2, nullptr, nullptr, FALSE));
  // Each successful wait resets the timer, so three of them need at least three expiries.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(t.h, kGenerous), WAIT_OBJECT_0) << i;
}

TEST(WaitableTimer, AbsoluteTimeInThePastFiresAtOnce) {
  TimerHolder t(FALSE);
  // (125911584000000000 - 116444736000000000) / 10000000 = 946684800 seconds after 1970, which is
  // the start of 2000.
  LARGE_INTEGER past = due_in(125911584000000000LL);  // 2000-01-01 UTC as a file time
  ASSERT_TRUE(SetWaitableTimer(t.h, &past, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(WaitForSingleObject(t.h, kGenerous), WAIT_OBJECT_0);
  // Re-armed relative after being absolute, it still answers in time.
  LARGE_INTEGER due = due_in(-10000);
  ASSERT_TRUE(SetWaitableTimer(t.h, &due, 0, nullptr, nullptr, FALSE));
  EXPECT_EQ(WaitForSingleObject(t.h, kGenerous), WAIT_OBJECT_0);
}

// Serves only as a routine that is not null, to be refused below.
void ignore_apc(LPVOID, DWORD, DWORD) {}

TEST(WaitableTimer, Refusals) {
  SetLastError(0);
  EXPECT_EQ(CreateWaitableTimerW(nullptr, FALSE, u"named"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

  TimerHolder t(FALSE);
  // A good due time, so that each row is refused for its one bad argument. It is also so short
  // that a refused call which armed the timer after all would soon signal it.
  LARGE_INTEGER due = due_in(-1);
  struct Row {
    HANDLE handle;
    const LARGE_INTEGER* due;
    LONG period;
    PTIMERAPCROUTINE routine;
    DWORD error;
  } rows[] = {
      {nullptr, &due, 0, nullptr, ERROR_INVALID_HANDLE},
      {t.h, nullptr, 0, nullptr, ERROR_INVALID_PARAMETER},
      {t.h, &due, -1, nullptr, ERROR_INVALID_PARAMETER},
      {t.h, &due, 0, ignore_apc, ERROR_NOT_SUPPORTED},
  };
  for (const Row& r : rows) {
    // Reset for every row, or an error left by the row before could pass for this one's.
    SetLastError(0);
    EXPECT_FALSE(SetWaitableTimer(r.handle, r.due, r.period, r.routine, nullptr, FALSE));
    EXPECT_EQ(GetLastError(), r.error);
  }
  // The refusals left the timer unarmed.
  EXPECT_EQ(WaitForSingleObject(t.h, 0), WAIT_TIMEOUT);
}

}  // namespace
