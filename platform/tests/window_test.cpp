/*
 * Drives the window layer through a single recording window procedure: a test registers a class
 * that uses it, makes windows, posts, peeks and dispatches, then compares what the procedure
 * logged with an expected list. The log and the answers the procedure gives are thread-local, so a
 * window made on a second thread logs there and not in the test's own list. Answers must be set
 * before the call that triggers them, and the log is cleared after creation where a test wants
 * just the later messages. No test unregisters a class, so the tests keep to different class
 * names.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "plat/error.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/window.h"

namespace {

// What the test procedure saw, in order.
struct WinSeen {
  // Used as a plain value: it is still compared after the window it named is gone.
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};
thread_local std::vector<WinSeen> t_win_seen;
// TRUE lets creation go on; FALSE ends it at WM_NCCREATE.
thread_local LRESULT t_nccreate_answer = TRUE;
// 0 lets creation go on; -1 ends it after WM_CREATE.
thread_local LRESULT t_create_answer = 0;
// Holds the latest WM_NCCREATE on this thread. SetUp leaves it alone, so read it only after a
// creation in the same test.
thread_local CREATESTRUCTW t_create{};
thread_local std::u16string t_create_name;
// The exit code to post from WM_DESTROY; a negative value posts no quit.
thread_local int t_quit_on_destroy = -1;

// Logs before it handles, so a message sent from inside another comes after it in the list:
// WM_CLOSE stands before the WM_DESTROY that its default handling causes.
LRESULT win_recording_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  t_win_seen.push_back({window, message, wparam, lparam});
  switch (message) {
    case WM_NCCREATE:
      t_create = *reinterpret_cast<CREATESTRUCTW*>(lparam);
      // The struct copy above takes the title as a pointer, so the text itself is copied here. A
      // null title becomes an empty string, since a string cannot be built from null.
      t_create_name = t_create.lpszName != nullptr ? t_create.lpszName : u"";
      return t_nccreate_answer;
    case WM_CREATE:
      return t_create_answer;
    case WM_DESTROY:
      if (t_quit_on_destroy >= 0) PostQuitMessage(t_quit_on_destroy);
      return 0;
    case WM_USER + 1:
      // An answer that depends on the message shows that the result came back from the procedure:
      // lparam 21 gives 42, lparam 4 gives 8.
      return static_cast<LRESULT>(lparam) * 2;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// Reads the calling thread's log, and works for destroyed windows too because it compares handle
// values alone.
std::vector<UINT> win_messages_seen(HWND window) {
  std::vector<UINT> out;
  for (const WinSeen& s : t_win_seen)
    if (s.window == window) out.push_back(s.message);
  return out;
}

// Gives a description that registers as it stands; fields not set here are zero. It keeps the
// caller's name pointer, so the name must outlive the registration.
WNDCLASSEXW win_class_named(const char16_t* name) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = win_recording_proc;
  // A system colour index plus one may stand in for a brush; the plus one keeps colour 0 apart
  // from a null brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = name;
  return wc;
}

// Gives null when creation fails. WS_DISABLED is the one style passed, which the creation test
// finds again in the CREATESTRUCTW, and param arrives there as lpCreateParams.
HWND win_make(const char16_t* cls, const char16_t* title = u"", HWND parent = nullptr, void* param = nullptr) {
  return CreateWindowExW(0, cls, title, WS_DISABLED, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, parent, nullptr, nullptr, param);
}

// The recording procedure's state starts afresh for every test.
class Window : public testing::Test {
 protected:
  // Resets the copies of the thread that runs the test; a thread started by a test gets the
  // initial values from the declarations.
  void SetUp() override {
    t_win_seen.clear();
    t_nccreate_answer = TRUE;
    t_create_answer = 0;
    t_quit_on_destroy = -1;
  }
};

TEST_F(Window, ClassesAreRegisteredOnceByNameWithoutCase) {
  WNDCLASSEXW wc = win_class_named(u"ZvTestClass");
  const ATOM first = RegisterClassExW(&wc);
  // Atoms for string names start at 0xC000.
  EXPECT_GE(first, 0xC000);
  // Cleared first, so that the code read afterwards was set by the call under test and is not left
  // from an earlier failure.
  SetLastError(0);
  WNDCLASSEXW again = win_class_named(u"zvtestCLASS");
  EXPECT_EQ(RegisterClassExW(&again), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  WNDCLASSEXW other = win_class_named(u"ZvOtherClass");
  const ATOM second = RegisterClassExW(&other);
  EXPECT_NE(second, 0);
  EXPECT_NE(second, first);

  struct Bad {
    const char* what;
    // Breaks one field of an otherwise valid description. The lambdas capture nothing, so they
    // convert to this plain function pointer.
    void (*spoil)(WNDCLASSEXW&);
    DWORD error;
  };
  const Bad bad[] = {
      {"size", [](WNDCLASSEXW& c) { c.cbSize = 4; }, ERROR_INVALID_PARAMETER},
      {"procedure", [](WNDCLASSEXW& c) { c.lpfnWndProc = nullptr; }, ERROR_INVALID_PARAMETER},
      {"no name", [](WNDCLASSEXW& c) { c.lpszClassName = nullptr; }, ERROR_INVALID_PARAMETER},
      {"empty name", [](WNDCLASSEXW& c) { c.lpszClassName = u""; }, ERROR_INVALID_PARAMETER},
      {"negative window bytes", [](WNDCLASSEXW& c) { c.cbWndExtra = -1; }, ERROR_INVALID_PARAMETER},
      {"too many class bytes", [](WNDCLASSEXW& c) { c.cbClsExtra = 40001; }, ERROR_INVALID_PARAMETER},
  };
  for (const Bad& b : bad) {
    // A fresh description for each row keeps the faults apart. The name can be used again because
    // none of the rows is expected to register it.
    WNDCLASSEXW c = win_class_named(u"ZvSpoiled");
    b.spoil(c);
    SetLastError(0);
    EXPECT_EQ(RegisterClassExW(&c), 0) << b.what;
    EXPECT_EQ(GetLastError(), b.error) << b.what;
  }
  SetLastError(0);
  EXPECT_EQ(RegisterClassExW(nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Window, CreationAndDestructionSendTheirMessagesInOrder) {
  WNDCLASSEXW wc = win_class_named(u"ZvLife");
  ASSERT_NE(RegisterClassExW(&wc), 0);
  int cookie = 0;
  // The class was registered as ZvLife, so this also shows that creation looks names up without
  // regard to case.
  HWND w = win_make(u"zvlife", u"Life title", nullptr, &cookie);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(t_create.lpCreateParams, &cookie);
  EXPECT_EQ(t_create_name, u"Life title");
  EXPECT_EQ(t_create.style, static_cast<LONG>(WS_DISABLED));
  // Size and position are told after WM_CREATE, so a procedure can set up its state there before
  // WM_SIZE reaches it.
  EXPECT_EQ(win_messages_seen(w), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));

  // A tagged small value: never a kernel handle, never an address.
  const uintptr_t value = reinterpret_cast<uintptr_t>(w);
  // The two low bits tell the kinds apart: 2 for a window, as in 0x12, and 0 for the event made
  // below.
  EXPECT_EQ(value & 3, 2u);
  EXPECT_LT(value, 0x10000u);
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(event) & 3, 0u);
  CloseHandle(event);

  t_win_seen.clear();
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_EQ(win_messages_seen(w), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  SetLastError(0);
  // The handle went stale with the first call, so a second destroy and a later post fail with the
  // same error.
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(w, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

  // A value is not handed out again soon after its window went.
  std::set<uintptr_t> values{value};
  // Each window is destroyed before the next is made, which gives a freed value the chance to come
  // back. The set starts with the first window's value, so reuse of that one would show as well.
  for (int i = 0; i < 200; ++i) {
    HWND next = win_make(u"ZvLife");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(values.insert(reinterpret_cast<uintptr_t>(next)).second) << i;
    DestroyWindow(next);
  }
}

TEST_F(Window, AProcedureCanRefuseCreation) {
  WNDCLASSEXW wc = win_class_named(u"ZvRefuse");
  ASSERT_NE(RegisterClassExW(&wc), 0);

  t_nccreate_answer = FALSE;
  EXPECT_EQ(win_make(u"ZvRefuse"), nullptr);
  // A refusal at WM_NCCREATE skips WM_DESTROY but still sends WM_NCDESTROY, so cleanup placed
  // there runs in both kinds of refusal.
  ASSERT_EQ(t_win_seen.size(), 2u);
  EXPECT_EQ(t_win_seen[0].message, static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(t_win_seen[1].message, static_cast<UINT>(WM_NCDESTROY));
  // Creation returned null, so the log is the one place to get the handle from.
  EXPECT_FALSE(PostMessageW(t_win_seen[0].window, WM_USER, 0, 0)) << "the window is gone";

  t_win_seen.clear();
  t_nccreate_answer = TRUE;
  t_create_answer = -1;
  EXPECT_EQ(win_make(u"ZvRefuse"), nullptr);
  ASSERT_EQ(t_win_seen.size(), 5u);
  // A refusal at WM_CREATE comes later, so the window goes through full destruction; WM_SIZE and
  // WM_MOVE are not sent.
  EXPECT_EQ(win_messages_seen(t_win_seen[0].window),
            (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(PostMessageW(t_win_seen[0].window, WM_USER, 0, 0));
  // Put back, or the creation further down would be refused too.
  t_create_answer = 0;

  SetLastError(0);
  EXPECT_EQ(win_make(u"ZvNoSuchClass"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  HWND w = win_make(u"ZvRefuse");
  ASSERT_NE(w, nullptr);
  DestroyWindow(w);
  SetLastError(0);
  // The parent was destroyed just above: a stale parent makes creation fail and is not treated as
  // no parent.
  EXPECT_EQ(win_make(u"ZvRefuse", u"", w), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Window, PostedMessagesArePeekedInOrderThroughTheFiltersAndDispatched) {
  WNDCLASSEXW wc = win_class_named(u"ZvQueue");
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND a = win_make(u"ZvQueue");
  HWND b = win_make(u"ZvQueue", u"", HWND_MESSAGE);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  t_win_seen.clear();

  // The queue becomes a+1, b+2, thread WM_APP, a+3. The filters below take b+2, a+3 and WM_APP,
  // which leaves a+1, the oldest, for last.
  ASSERT_TRUE(PostMessageW(a, WM_USER + 1, 10, 21));
  ASSERT_TRUE(PostMessageW(b, WM_USER + 2, 0, 0));
  ASSERT_TRUE(PostMessageW(nullptr, WM_APP, 5, 6));  // a thread message
  ASSERT_TRUE(PostMessageW(a, WM_USER + 3, 0, 0));
  EXPECT_TRUE(t_win_seen.empty()) << "posting calls no procedure";

  MSG msg;
  // Looking does not take.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.hwnd, a);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  // A window filter skips the others' messages; a range skips other numbers.
  ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
  ASSERT_TRUE(PeekMessageW(&msg, a, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
  // -1: thread messages only.
  ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(intptr_t{-1}), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
  EXPECT_EQ(msg.wParam, 5u);
  EXPECT_EQ(msg.lParam, 6);
  EXPECT_EQ(DispatchMessageW(&msg), 0) << "a thread message has no procedure";
  EXPECT_TRUE(t_win_seen.empty());

  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, a);
  EXPECT_FALSE(TranslateMessage(&msg));
  // The procedure doubles lparam 21, and dispatch hands its answer back.
  EXPECT_EQ(DispatchMessageW(&msg), 42);
  ASSERT_EQ(t_win_seen.size(), 1u);
  EXPECT_EQ(t_win_seen[0].window, a);
  EXPECT_EQ(t_win_seen[0].wparam, 10u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "the queue is empty";

  // What was posted to a window goes with it.
  ASSERT_TRUE(PostMessageW(b, WM_USER, 0, 0));
  // Posted after b's message, so it can come out first only if b's was dropped with its window.
  ASSERT_TRUE(PostMessageW(a, WM_USER, 0, 0));
  EXPECT_TRUE(DestroyWindow(b));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, a);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  SetLastError(0);
  // A filter on a destroyed window is an error, unlike an empty queue.
  EXPECT_FALSE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  msg.hwnd = b;
  SetLastError(0);
  EXPECT_EQ(DispatchMessageW(&msg), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  DestroyWindow(a);
}

// The restart window's road: WM_CLOSE carries a code, the default handling
// destroys the window, WM_DESTROY asks to quit.
TEST_F(Window, CloseDestroysThroughTheDefaultAndQuitComesLast) {
  WNDCLASSEXW wc = win_class_named(u"ZvClose");
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND w = win_make(u"ZvClose");
  ASSERT_NE(w, nullptr);
  t_win_seen.clear();
  // Set after creation; WM_DESTROY will then post a quit with code 3.
  t_quit_on_destroy = 3;

  ASSERT_TRUE(PostMessageW(w, WM_CLOSE, 0, 7));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, w, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.lParam, 7);
  // Runs the whole chain before it returns: WM_CLOSE, the default destruction, and the quit
  // request made from WM_DESTROY.
  DispatchMessageW(&msg);
  EXPECT_EQ(win_messages_seen(w), (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(PeekMessageW(&msg, w, 0, 0, PM_REMOVE)) << "the window is gone";

  // WM_QUIT waits behind posted messages, ignores the range, never matches a window.
  ASSERT_TRUE(PostMessageW(nullptr, WM_APP, 0, 0));
  // WM_APP lies outside this range, so no posted message matches and the pending quit is shown.
  // PM_NOREMOVE leaves it there for the checks below.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP));
  HWND other = win_make(u"ZvClose");
  EXPECT_FALSE(PeekMessageW(&msg, other, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "taken once";

  EXPECT_EQ(DefWindowProcW(other, WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_EQ(DefWindowProcW(other, WM_ENDSESSION, 1, 0), 0);
  EXPECT_EQ(DefWindowProcW(other, WM_NCCREATE, 0, 0), TRUE);
  // Without this, destroying the window would leave a new WM_QUIT in the thread's queue for a
  // later test.
  t_quit_on_destroy = -1;
  DestroyWindow(other);
}

TEST_F(Window, WindowsBelongToTheirThread) {
  WNDCLASSEXW wc = win_class_named(u"ZvThreads");
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND mine = win_make(u"ZvThreads");
  ASSERT_NE(mine, nullptr);
  t_win_seen.clear();

  HWND theirs = nullptr;
  std::thread other([&] {
    theirs = win_make(u"ZvThreads");
    // Another thread posts to mine; it lands in my queue, not in its own.
    EXPECT_TRUE(PostMessageW(mine, WM_USER + 1, 0, 4));
    MSG msg;
    // It has made a window and posted a message, yet its own queue is empty.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(mine));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Built by hand, since the peek gave nothing: dispatch must refuse a window of another thread
    // and not run its procedure here.
    msg = MSG{};
    msg.hwnd = mine;
    msg.message = WM_USER + 1;
    SetLastError(0);
    EXPECT_EQ(DispatchMessageW(&msg), 0);
    EXPECT_EQ(GetLastError(), ERROR_WINDOW_OF_OTHER_THREAD);
    // WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE and WM_MOVE, in this thread's own log.
    EXPECT_EQ(t_win_seen.size(), 5u) << "its own creation only";
  });
  // Must come before theirs is read; the end of the thread is also what takes its window away.
  other.join();

  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, mine);
  EXPECT_EQ(DispatchMessageW(&msg), 8);
  EXPECT_EQ(win_messages_seen(mine), (std::vector<UINT>{WM_USER + 1}));
  // The other thread's window ended with its thread.
  ASSERT_NE(theirs, nullptr);
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(theirs, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  DestroyWindow(mine);
}

TEST_F(Window, FindWindowByClassAndTitle) {
  WNDCLASSEXW wc = win_class_named(u"ZvFind");
  ASSERT_NE(RegisterClassExW(&wc), 0);
  // Shares its class with the top-level window, so a search by class alone has a wrong window it
  // could return.
  HWND hidden = win_make(u"ZvFind", u"Only message", HWND_MESSAGE);
  HWND top = win_make(u"ZvFind", u"Main Title");
  ASSERT_NE(hidden, nullptr);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(FindWindowW(u"zvfind", u"Main Title"), top);
  // A null class or title matches whatever is there.
  EXPECT_EQ(FindWindowW(nullptr, u"Main Title"), top);
  EXPECT_EQ(FindWindowW(u"ZvFind", nullptr), top);
  EXPECT_EQ(FindWindowW(u"ZvFind", u"main title"), nullptr) << "titles keep their case";
  EXPECT_EQ(FindWindowW(u"ZvFind", u"Only message"), nullptr) << "message-only windows are not found";
  DestroyWindow(top);
  // The message-only window of this class still exists here.
  EXPECT_EQ(FindWindowW(u"ZvFind", nullptr), nullptr);
  DestroyWindow(hidden);
}

TEST_F(Window, AQueueHoldsAtMostTenThousandPostedMessages) {
  MSG msg;
  // The number travels in wparam, so the oldest message can be told from the rest.
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(PostMessageW(nullptr, WM_APP, static_cast<WPARAM>(i), 0)) << i;
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(nullptr, WM_APP, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_TRUE(PostMessageW(nullptr, WM_APP, 0, 0)) << "room again";
  int n = 0;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ++n;
  // 9999 were left after one was taken, and one was added. The refused post would have made it
  // 10001. Counting also empties the queue for later tests.
  EXPECT_EQ(n, 10000);
}

}  // namespace
