// Message queues between threads: posting, sending, waiting, and the
// order in which a thread takes its messages.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "plat/error.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "wm_test_util.h"

namespace {

using namespace wmt;

class WmQueue : public WmTest {};

// A thread with a window of its own that takes its messages until WM_QUIT.
class PumpThread {
 public:
  explicit PumpThread(const char16_t* cls) {
    std::promise<std::pair<HWND, DWORD>> ready;
    auto got = ready.get_future();
    thread_ = std::thread([cls, &ready, this] {
      HWND w = CreateWindowExW(0, cls, u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
      ready.set_value({w, GetCurrentThreadId()});
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      exit_code_ = static_cast<int>(msg.wParam);
      DestroyWindow(w);
    });
    std::tie(window, thread_id) = got.get();
  }
  ~PumpThread() { stop(); }
  int stop() {
    if (thread_.joinable()) {
      PostThreadMessageW(thread_id, WM_QUIT, 7, 0);
      thread_.join();
    }
    return exit_code_;
  }
  HWND window = nullptr;
  DWORD thread_id = 0;

 private:
  std::thread thread_;
  int exit_code_ = -1;
};

TEST_F(WmQueue, ThreadMessagesReachAnotherThreadsQueue) {
  PumpThread pump(recording_class(u"ZvQueueThread"));
  ASSERT_NE(pump.window, nullptr);
  EXPECT_TRUE(PostThreadMessageW(pump.thread_id, WM_APP, 1, 2));
  EXPECT_EQ(pump.stop(), 7) << "WM_QUIT ends GetMessageW with 0 and carries its code";

  // A thread that never used the window manager has no queue; neither has
  // one that ended.
  std::promise<DWORD> id;
  std::promise<void> go;
  std::thread quiet([&] {
    id.set_value(GetCurrentThreadId());
    go.get_future().wait();
  });
  const DWORD quiet_id = id.get_future().get();
  for (DWORD target : {quiet_id, pump.thread_id}) {
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageW(target, WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
  }
  go.set_value();
  quiet.join();
}

TEST_F(WmQueue, GetMessageWaitsForAPostFromAnotherThread) {
  const DWORD me = GetCurrentThreadId();
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread has its queue now
  std::thread poster([me] { EXPECT_TRUE(PostThreadMessageW(me, WM_APP + 3, 30, 31)); });
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_APP + 3);
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, 30u);
  poster.join();

  SetLastError(0);
  EXPECT_EQ(GetMessageW(&msg, reinterpret_cast<HWND>(intptr_t{0xFFF2}), 0, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(GetMessageW(nullptr, nullptr, 0, 0), -1);
}

TEST_F(WmQueue, SendingToAnotherThreadRunsTheProcedureThereAndWaits) {
  static std::atomic<DWORD> ran_on{0};
  static std::atomic<HWND> call_back{nullptr};
  HWND mine = windows_.make(recording_class(u"ZvQueueSendMine"), 0, 0, 0, 1, 1);
  PumpThread pump(recording_class(u"ZvQueueSendTheirs"));
  call_back = mine;
  // Their procedure doubles lParam; for WM_USER + 2 it first sends back to
  // this thread, which runs that inside its own wait.
  t_answer = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT& r) {
    if (m != WM_USER + 1) return false;
    r = lp + 1000;
    return true;
  };
  static auto theirs = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    ran_on = GetCurrentThreadId();
    if (m == WM_USER + 1) return lp * 2;
    if (m == WM_USER + 2) return SendMessageW(call_back, WM_USER + 1, 0, lp) + 1;
    return DefWindowProcW(w, m, wp, lp);
  };
  SetWindowLongPtrW(pump.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+theirs));

  EXPECT_EQ(SendMessageW(pump.window, WM_USER + 1, 0, 21), 42);
  EXPECT_EQ(ran_on.load(), pump.thread_id);
  EXPECT_EQ(SendMessageW(pump.window, WM_USER + 2, 0, 5), 1006);
  ASSERT_NE(last(mine, WM_USER + 1), nullptr) << "the call back ran on this thread";
  EXPECT_EQ(last(mine, WM_USER + 1)->lparam, 5);

  // Sending to oneself is a plain call.
  EXPECT_EQ(SendMessageW(mine, WM_USER + 1, 0, 1), 1001);
  SetLastError(0);
  EXPECT_EQ(SendMessageW(reinterpret_cast<HWND>(intptr_t{0xFFF2}), WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(pump.stop(), 7);
}

TEST_F(WmQueue, ANotifyDoesNotWaitForTheBusyReceiver) {
  static HANDLE release;
  release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  static std::atomic<int> handled;
  handled = 0;
  PumpThread pump(recording_class(u"ZvQueueNotify"));
  static auto slow = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER) {
      WaitForSingleObject(release, INFINITE);
      ++handled;
      return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
  };
  SetWindowLongPtrW(pump.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+slow));
  EXPECT_TRUE(SendNotifyMessageW(pump.window, WM_USER, 0, 0));
  EXPECT_EQ(handled.load(), 0) << "returned while the receiver still waits";
  SetEvent(release);
  EXPECT_EQ(SendMessageW(pump.window, WM_NULL, 0, 0), 0);  // runs after the notify
  EXPECT_EQ(handled.load(), 1);
  pump.stop();
  CloseHandle(release);
}

TEST_F(WmQueue, ASenderIsAnsweredWhenTheReceivingThreadEnds) {
  std::promise<HWND> made;
  std::thread receiver([&] {
    HWND w = CreateWindowExW(0, recording_class(u"ZvQueueGone"), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                             nullptr);
    made.set_value(w);
    // Ends without running what was sent, once something is.
    while ((HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) == 0)
      MsgWaitForMultipleObjectsEx(0, nullptr, 5000, QS_SENDMESSAGE, 0);
  });
  HWND w = made.get_future().get();
  EXPECT_EQ(SendMessageW(w, WM_USER, 0, 0), 0);
  receiver.join();
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(WmQueue, MsgWaitWakesForHandlesAndNewMessages) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  MSG msg;
  // Handles first; a time-out when nothing comes.
  SetEvent(event);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 0, QS_ALLINPUT, 0), WAIT_OBJECT_0);
  ResetEvent(event);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 0, QS_ALLINPUT, 0), WAIT_TIMEOUT);

  // A message from another thread ends an endless wait.
  const DWORD me = GetCurrentThreadId();
  std::thread poster([me] { PostThreadMessageW(me, WM_APP, 0, 0); });
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, INFINITE, QS_ALLINPUT, 0), WAIT_OBJECT_0 + 1);
  poster.join();

  // Once looked at, the message is no longer new unless asked for.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  struct Case {
    DWORD mask, flags, expected;
  };
  const Case cases[] = {
      {QS_ALLINPUT, 0, WAIT_TIMEOUT},
      {QS_ALLINPUT, MWMO_INPUTAVAILABLE, WAIT_OBJECT_0 + 1},
      {QS_KEY | QS_MOUSE, MWMO_INPUTAVAILABLE, WAIT_TIMEOUT},
      {QS_POSTMESSAGE, MWMO_INPUTAVAILABLE | MWMO_ALERTABLE, WAIT_OBJECT_0 + 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 0, c.mask, c.flags), c.expected) << c.mask << " " << c.flags;
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE), WAIT_OBJECT_0);
  pump();

  SetLastError(0);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 0, QS_ALLINPUT, MWMO_WAITALL), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  HANDLE bad = reinterpret_cast<HANDLE>(intptr_t{0xFFF0});
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &bad, 0, QS_ALLINPUT, 0), WAIT_FAILED);
  CloseHandle(event);
}

TEST_F(WmQueue, QueueStatusTellsWhatIsThereAndWhatIsNew) {
  pump();
  GetQueueStatus(QS_ALLINPUT);
  EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
  ASSERT_TRUE(PostMessageW(nullptr, WM_APP, 0, 0));
  const DWORD first = GetQueueStatus(QS_ALLINPUT);
  EXPECT_EQ(HIWORD(first), QS_POSTMESSAGE);
  EXPECT_EQ(LOWORD(first), QS_POSTMESSAGE);
  // Only the kinds asked for stop being new.
  EXPECT_EQ(GetQueueStatus(QS_ALLINPUT | QS_ALLPOSTMESSAGE),
            ((QS_POSTMESSAGE | QS_ALLPOSTMESSAGE) << 16) | QS_ALLPOSTMESSAGE);
  const DWORD second = GetQueueStatus(QS_ALLINPUT);
  EXPECT_EQ(HIWORD(second), QS_POSTMESSAGE) << "still there";
  EXPECT_EQ(LOWORD(second), 0u) << "no longer new";
  EXPECT_EQ(GetQueueStatus(QS_KEY), 0u) << "masked";
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);
}

TEST_F(WmQueue, MessagesComeSentPostedInputQuitPaintTimer) {
  plat::use_virtual_clock(true);
  HWND w = windows_.make(recording_class(u"ZvQueueOrder"), WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  pump();  // the paint of its showing
  SetFocus(w);
  ASSERT_NE(SetTimer(w, 1, 10, nullptr), 0u);
  plat::advance_clock(10);
  InvalidateRect(w, nullptr, FALSE);
  plat::inject_key('A', true);
  PostQuitMessage(3);
  ASSERT_TRUE(PostMessageW(w, WM_USER, 0, 0));
  // A message sent from another thread runs before any is taken.
  std::atomic<bool> sent_back{false};
  std::thread sender([&] { sent_back = SendMessageW(w, WM_USER + 7, 0, 0) == 0; });
  while ((HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) == 0)
    MsgWaitForMultipleObjectsEx(0, nullptr, 5000, QS_SENDMESSAGE, 0);
  t_seen.clear();

  std::vector<UINT> order;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (order.empty()) {
      EXPECT_EQ(seen_by(w), std::vector<UINT>{WM_USER + 7}) << "the sent one ran first";
    }
    order.push_back(msg.message);
    if (msg.message != WM_QUIT) DispatchMessageW(&msg);
    if (order.size() > 10) break;
  }
  sender.join();
  EXPECT_TRUE(sent_back);
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_KEYDOWN, WM_QUIT, WM_PAINT, WM_TIMER}));
  KillTimer(w, 1);
}

}  // namespace

namespace {

// A power event reaches every top-level window, hidden ones too but not
// message-only ones; a query stops at the first refusal, tells the windows
// asked before it that it failed, and answers false.
TEST_F(WmQueue, PowerEventsReachEveryTopLevelWindowAndAQueryCanBeRefused) {
  const char16_t* cls = recording_class(u"ZvPower");
  HWND shown = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  HWND hidden = windows_.make(cls, WS_POPUP, 0, 0, 10, 10);
  HWND refuser = windows_.make(cls, WS_POPUP, 0, 0, 10, 10);
  HWND message_only = windows_.make(cls, 0, 0, 0, 0, 0, HWND_MESSAGE);
  auto power_seen = [](HWND w) {
    std::vector<WPARAM> out;
    for (const Seen& s : t_seen)
      if (s.window == w && s.message == WM_POWERBROADCAST) out.push_back(s.wparam);
    return out;
  };
  EXPECT_EQ(DefWindowProcW(shown, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 1), TRUE);
  t_seen.clear();
  EXPECT_TRUE(plat::broadcast_power(PBT_APMRESUMEAUTOMATIC, 0));
  for (HWND w : {shown, hidden, refuser}) EXPECT_EQ(power_seen(w), std::vector<WPARAM>{PBT_APMRESUMEAUTOMATIC});
  EXPECT_TRUE(power_seen(message_only).empty());
  // The z-order decides who is asked before the refusal.
  SetWindowPos(refuser, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(shown, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  t_seen.clear();
  t_answer = [refuser](HWND w, UINT message, WPARAM event, LPARAM, LRESULT& r) {
    if (w != refuser || message != WM_POWERBROADCAST || event != PBT_APMQUERYSUSPEND) return false;
    r = BROADCAST_QUERY_DENY;
    return true;
  };
  EXPECT_FALSE(plat::broadcast_power(PBT_APMQUERYSUSPEND, 1));
  t_answer = nullptr;
  EXPECT_EQ(power_seen(shown), (std::vector<WPARAM>{PBT_APMQUERYSUSPEND, PBT_APMQUERYSUSPENDFAILED}));
  EXPECT_EQ(power_seen(refuser), std::vector<WPARAM>{PBT_APMQUERYSUSPEND});
  EXPECT_TRUE(power_seen(hidden).empty()) << "not asked after the refusal";
  t_seen.clear();
  EXPECT_TRUE(plat::broadcast_power(PBT_APMQUERYSUSPEND, 0));
  EXPECT_EQ(power_seen(hidden), std::vector<WPARAM>{PBT_APMQUERYSUSPEND});
}

}  // namespace
