// Timers on the virtual clock and on the real one.
#include <gtest/gtest.h>

#include <thread>

#include "plat/error.h"
#include "plat/time.h"
#include "wm_test_util.h"

namespace {

using namespace wmt;

class WmTimer : public WmTest {
 protected:
  // The WM_TIMER messages pending now, taken (and dispatched when asked).
  std::vector<MSG> timers(bool dispatch = false) {
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
      out.push_back(msg);
      if (dispatch) DispatchMessageW(&msg);
    }
    return out;
  }
};

thread_local std::vector<std::pair<UINT_PTR, DWORD>> t_timer_calls;
void CALLBACK_record(HWND, UINT message, UINT_PTR id, DWORD time) {
  if (message == WM_TIMER) t_timer_calls.emplace_back(id, time);
}

TEST_F(WmTimer, ADueTimerLeavesOnePendingMessage) {
  plat::use_virtual_clock(true);
  HWND w = windows_.make(recording_class(u"ZvTimerWin"), 0, 0, 0, 1, 1);
  const DWORD start = GetTickCount();
  ASSERT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
  struct Step {
    DWORD advance;
    size_t pending;
  };
  const Step steps[] = {{99, 0}, {1, 1}, {250, 1}, {99, 0}, {1, 1}};
  for (const Step& s : steps) {
    plat::advance_clock(s.advance);
    const auto got = timers();
    ASSERT_EQ(got.size(), s.pending) << "after " << s.advance;
    if (!got.empty()) {
      EXPECT_EQ(got[0].hwnd, w);
      EXPECT_EQ(got[0].wParam, 7u);
      EXPECT_EQ(got[0].time, GetTickCount()) << "message times follow the clock";
      EXPECT_EQ(static_cast<DWORD>(GetMessageTime()), GetTickCount());
    }
  }
  EXPECT_EQ(GetTickCount() - start, 450u);

  // Killing a timer takes its pending message too; killing it again fails.
  plat::advance_clock(100);
  ASSERT_TRUE(KillTimer(w, 7));
  EXPECT_TRUE(timers().empty());
  SetLastError(0);
  EXPECT_FALSE(KillTimer(w, 7));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // Setting the same id again starts its period afresh.
  ASSERT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
  plat::advance_clock(60);
  ASSERT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
  plat::advance_clock(60);
  EXPECT_TRUE(timers().empty());
  plat::advance_clock(40);
  EXPECT_EQ(timers().size(), 1u);
  // A timer goes with its window.
  DestroyWindow(w);
  plat::advance_clock(1000);
  EXPECT_TRUE(timers().empty());
}

TEST_F(WmTimer, ProceduresAreCalledByDispatchAndThreadTimersHaveTheirOwnIds) {
  plat::use_virtual_clock(true);
  t_timer_calls.clear();
  const UINT_PTR first = SetTimer(nullptr, 5, 10, CALLBACK_record);
  const UINT_PTR second = SetTimer(nullptr, 5, 20, CALLBACK_record);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second) << "the id asked for is not used";
  EXPECT_EQ(SetTimer(nullptr, first, 30, CALLBACK_record), first) << "an existing thread timer is replaced";
  plat::advance_clock(30);
  const auto got = timers(true);
  ASSERT_EQ(got.size(), 2u);
  for (const MSG& m : got) {
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(&CALLBACK_record));
  }
  ASSERT_EQ(t_timer_calls.size(), 2u);
  EXPECT_EQ(t_timer_calls[0].second, GetTickCount());
  // Thread timers are only for the thread filter and the null filter.
  HWND w = windows_.make(recording_class(u"ZvTimerProc"), 0, 0, 0, 1, 1);
  plat::advance_clock(30);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, w, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(intptr_t{-1}), WM_TIMER, WM_TIMER, PM_REMOVE));
  KillTimer(nullptr, first);
  KillTimer(nullptr, second);

  // A WM_TIMER that names no timer of this thread calls nothing.
  t_timer_calls.clear();
  t_seen.clear();
  MSG forged{w, WM_TIMER, 9, reinterpret_cast<LPARAM>(&CALLBACK_record), 0, {0, 0}};
  EXPECT_EQ(DispatchMessageW(&forged), 0);
  EXPECT_TRUE(t_timer_calls.empty());
  EXPECT_TRUE(seen_by(w).empty());
  forged.lParam = 0;
  DispatchMessageW(&forged);
  EXPECT_EQ(seen_by(w), std::vector<UINT>{WM_TIMER}) << "without a procedure the window gets it";
}

TEST_F(WmTimer, TimersOfAnotherThreadsWindowAreRefused) {
  HWND w = windows_.make(recording_class(u"ZvTimerOther"), 0, 0, 0, 1, 1);
  std::thread other([w] {
    SetLastError(0);
    EXPECT_EQ(SetTimer(w, 1, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(intptr_t{0xFFF2}), 1, 10, nullptr), 0u);
  });
  other.join();
}

TEST_F(WmTimer, OnTheRealClockGetMessageWakesForATimer) {
  HWND w = windows_.make(recording_class(u"ZvTimerReal"), 0, 0, 0, 1, 1);
  // Read before the timer is set: a thread descheduled anywhere after this
  // can only measure long, never short.
  const ULONGLONG start = GetTickCount64();
  ASSERT_EQ(SetTimer(w, 3, 1, nullptr), 3u);  // raised to the 10 ms minimum
  MSG msg;
  ASSERT_EQ(GetMessageW(&msg, w, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_GE(GetTickCount64() - start, ULONGLONG{USER_TIMER_MINIMUM});
  KillTimer(w, 3);
}

}  // namespace
