// Injected input: where mouse, wheel and key messages go, what they carry,
// double clicks, pointer leave tracking, focus, capture and key state.
#include <gtest/gtest.h>

#include <thread>

#include "plat/error.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "plat/nonclient.h"
#include "wm_test_util.h"

namespace {

using namespace wmt;

class WmInput : public WmTest {
 protected:
  // The input messages queued for this thread, taken without dispatching.
  std::vector<MSG> take_input() {
    // Takes every waiting message but keeps key and mouse ones, so a call also empties the queue.
    // Nothing is dispatched, so no default handling follows from what was taken.
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      if ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
          (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST))
        out.push_back(msg);
    return out;
  }
};

TEST_F(WmInput, APressGoesToTheWindowUnderThePointerInClientCoordinates) {
  const char16_t* cls = recording_class(u"ZvInPress");
  HWND w = windows_.make(cls, WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
  pump();
  // The window starts at (100,100), so the screen point (150,120) is client point (50,20).
  plat::inject_mouse_move(150, 120);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  const auto got = take_input();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(got[1].message, WM_LBUTTONDOWN);
  EXPECT_EQ(got[1].hwnd, w);
  // wParam holds the buttons as they are after the event: set on the press, 0 on the release.
  EXPECT_EQ(got[1].wParam, MK_LBUTTON);
  EXPECT_EQ(GET_X_LPARAM(got[1].lParam), 50);
  EXPECT_EQ(GET_Y_LPARAM(got[1].lParam), 20);
  EXPECT_EQ(got[1].pt.x, 150) << "the message keeps the screen point";
  EXPECT_EQ(got[2].message, WM_LBUTTONUP);
  EXPECT_EQ(got[2].wParam, 0u);
  POINT p;
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 150);
  // Packs the screen point of the message taken last.
  EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELPARAM(150, 120)));

  // The pointer stays on the screen.
  plat::inject_mouse_move(-50, 5000);
  // x -50 is held at 0, and y 5000 at the last row, which is 1079 on a screen 1080 high.
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, GetSystemMetrics(SM_CYSCREEN) - 1);
  // Drops the move just injected, so it is not left in the queue.
  take_input();
}

TEST_F(WmInput, WindowFromPointSkipsHiddenAndDisabledWindows) {
  const char16_t* cls = recording_class(u"ZvInHit");
  HWND back = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 400, 400);
  HWND front = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND child = windows_.make(cls, WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, front);
  // This window and the next two share one square, so the point (110,110) has to choose the one
  // that is both visible and enabled.
  HWND covered = windows_.make(cls, WS_CHILD | WS_VISIBLE, 100, 100, 50, 50, front);
  HWND hidden = windows_.make(cls, WS_CHILD, 100, 100, 50, 50, front);
  HWND disabled = windows_.make(cls, WS_CHILD | WS_VISIBLE | WS_DISABLED, 100, 100, 50, 50, front);
  (void)hidden;
  (void)disabled;
  struct Case {
    POINT at;
    HWND expected;
  };
  // (5,5) lies in both top-level windows and goes to the front one; (300,300) lies in the back one
  // alone; (500,500) is outside both.
  const Case cases[] = {
      {{20, 20}, child}, {{110, 110}, covered}, {{5, 5}, front}, {{300, 300}, back}, {{500, 500}, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowFromPoint(c.at), c.expected) << c.at.x;
  // The child at (20,20) is itself still enabled, but it is not reached through a disabled
  // top-level window.
  EnableWindow(front, FALSE);
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), back) << "a disabled top-level window is passed by";
  EnableWindow(front, TRUE);
  ShowWindow(front, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(POINT{20, 20}), back);
  pump();
}

// A press queued for a child that is disabled before it is taken goes to
// the nearest enabled ancestor, at that window's client point.
TEST_F(WmInput, InputQueuedForAChildDisabledMeanwhileGoesToItsEnabledAncestor) {
  const char16_t* cls = recording_class(u"ZvInHit");
  // The screen origins are front (300,300), child (310,310) and inner (330,330). The press at
  // (340,340) is therefore (10,10) in inner, (30,30) in child and (40,40) in front.
  HWND front = windows_.make(cls, WS_POPUP | WS_VISIBLE, 300, 300, 200, 200);
  HWND child = windows_.make(cls, WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, front);
  HWND inner = windows_.make(cls, WS_CHILD | WS_VISIBLE, 20, 20, 50, 50, child);
  struct Case {
    std::vector<HWND> disable;
    HWND expected;
    POINT at;  // the expected window's client point
  };
  // The last row disables the middle window alone: the target's own state decides, so inner still
  // gets the press.
  const Case cases[] = {
      {{}, inner, {10, 10}},
      {{inner}, child, {30, 30}},
      {{inner, child}, front, {40, 40}},
      {{child}, inner, {10, 10}},
  };
  SetActiveWindow(front);
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    pump();
    t_seen.clear();
    plat::inject_mouse_move(340, 340);
    plat::inject_button(VK_LBUTTON, true);
    plat::inject_button(VK_LBUTTON, false);
    // Comes after the injection, so the input was queued while inner was enabled; the new target
    // has to be found when the message is taken.
    for (HWND h : c.disable) EnableWindow(h, FALSE);
    pump();
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP}) {
      const Seen* got = last(c.expected, message);
      ASSERT_NE(got, nullptr) << message;
      EXPECT_EQ(got->lparam, MAKELPARAM(c.at.x, c.at.y));
    }
    for (HWND h : c.disable) EXPECT_TRUE(seen_by(h, {WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
    // Enabled again for the next row, after the check that the disabled windows saw nothing.
    for (HWND h : c.disable) EnableWindow(h, TRUE);
  }
}

TEST_F(WmInput, SecondPressMakesADoubleClickOnlyWhenTheClassAsks) {
  // Time moves by advance_clock, so waits are exact to the millisecond and the test does not
  // sleep.
  plat::use_virtual_clock(true);
  HWND plain = windows_.make(recording_class(u"ZvInPlain"), WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND dbl = windows_.make(recording_class(u"ZvInDbl", CS_DBLCLKS), WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  pump();
  struct Case {
    HWND window;
    int button;
    // Time from the first press to the second; the release between them takes none.
    DWORD wait_ms;
    // How far the pointer moves between the two presses.
    int dx, dy;
    UINT second;
  };
  const UINT down = WM_LBUTTONDOWN, dblclk = WM_LBUTTONDBLCLK;
  // Both limits are tried on each side: 500 ms still counts and 501 does not. An offset of -2
  // counts and +2 does not, which fits a rectangle 4 wide centred on the first press, covering -2
  // to 1.
  const Case cases[] = {
      {dbl, VK_LBUTTON, 100, 1, 1, dblclk},
      {dbl, VK_LBUTTON, 500, 0, 0, dblclk},
      {dbl, VK_LBUTTON, 501, 0, 0, down},
      {dbl, VK_LBUTTON, 10, -2, -2, dblclk},
      {dbl, VK_LBUTTON, 10, 2, 0, down},
      {dbl, VK_LBUTTON, 10, 0, -3, down},
      {plain, VK_LBUTTON, 10, 0, 0, down},
      {dbl, VK_RBUTTON, 10, 0, 0, WM_RBUTTONDBLCLK},
      {dbl, VK_MBUTTON, 10, 0, 0, WM_MBUTTONDBLCLK},
  };
  for (const Case& c : cases) {
    RECT r;
    GetWindowRect(c.window, &r);
    // Longer than the 500 ms limit, so the last press of the row before cannot pair with this one.
    plat::advance_clock(1000);  // no earlier click counts
    plat::inject_mouse_move(r.left + 50, r.top + 50);
    plat::inject_button(c.button, true);
    plat::inject_button(c.button, false);
    plat::advance_clock(c.wait_ms);
    plat::inject_mouse_move(r.left + 50 + c.dx, r.top + 50 + c.dy);
    plat::inject_button(c.button, true);
    plat::inject_button(c.button, false);
    const auto got = take_input();
    // Move, press, release, then the same three again: index 1 is the first press and index 4 the
    // second. The second move arrives even when the offset is 0.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[4].message, c.second) << c.wait_ms << " " << c.dx << "," << c.dy;
    EXPECT_EQ(got[4].time - got[1].time, c.wait_ms) << "message times follow the clock";
  }
  // The user's setting decides, and 0 restores the default.
  ASSERT_TRUE(SetDoubleClickTime(2000));
  EXPECT_EQ(GetDoubleClickTime(), 2000u);
  // One wait inside the new 2000 ms limit and one just past it. 1500 would fail under the default,
  // so it shows that the setting is used.
  for (const DWORD wait : {1500u, 2001u}) {
    plat::advance_clock(3000);
    plat::inject_mouse_move(wait == 1500 ? 260 : 270, 60);
    plat::inject_button(VK_LBUTTON, true);
    plat::inject_button(VK_LBUTTON, false);
    plat::advance_clock(wait);
    plat::inject_button(VK_LBUTTON, true);
    plat::inject_button(VK_LBUTTON, false);
    const auto got = take_input();
    // There is no second move here, so the second press is at index 3.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[3].message, wait <= 2000 ? dblclk : down) << wait;
  }
  ASSERT_TRUE(SetDoubleClickTime(0));
  EXPECT_EQ(GetDoubleClickTime(), 500u);
  // A third press starts over.
  plat::advance_clock(1000);
  plat::inject_mouse_move(250, 50);
  // The clock stands still, so time alone would let the third press pair with the second. The
  // double click uses up the pair, and the third is a plain press.
  for (int i = 0; i < 3; ++i) {
    plat::inject_button(VK_LBUTTON, true);
    plat::inject_button(VK_LBUTTON, false);
  }
  const auto got = take_input();
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[1].message, WM_LBUTTONDOWN);
  EXPECT_EQ(got[3].message, WM_LBUTTONDBLCLK);
  EXPECT_EQ(got[5].message, WM_LBUTTONDOWN);
}

TEST_F(WmInput, MovesInARowMergeIntoTheLast) {
  HWND w = windows_.make(recording_class(u"ZvInMerge"), WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  pump();
  // Five moves with nothing between them become one, at (5,1).
  for (int x = 1; x <= 5; ++x) plat::inject_mouse_move(x, 1);
  // The press ends the run. The moves after it merge with each other into (8,2) but not with those
  // before it, so the press keeps its place.
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_mouse_move(7, 1);
  plat::inject_mouse_move(8, 2);
  const auto got = take_input();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(got[0].lParam, MAKELPARAM(5, 1));
  EXPECT_EQ(got[1].message, WM_LBUTTONDOWN);
  EXPECT_EQ(got[2].lParam, MAKELPARAM(8, 2));
  EXPECT_EQ(got[2].wParam, MK_LBUTTON) << "a drag carries the button";
  EXPECT_EQ(got[2].hwnd, w);
}

TEST_F(WmInput, FocusAndCaptureChangesAreTold) {
  const char16_t* cls = recording_class(u"ZvInFocus");
  HWND top = windows_.make(cls, WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
  HWND a = windows_.make(cls, WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
  HWND b = windows_.make(cls, WS_CHILD | WS_VISIBLE, 50, 0, 50, 50, top);
  pump();
  EXPECT_EQ(GetActiveWindow(), top) << "a visible top-level window is activated when made";
  EXPECT_EQ(GetForegroundWindow(), top);
  SetFocus(a);
  t_seen.clear();
  // SetFocus returns the window that had the focus. The loser is told first, and each message
  // names the other window.
  EXPECT_EQ(SetFocus(b), a);
  ASSERT_EQ(t_seen.size(), 2u);
  EXPECT_EQ(t_seen[0].window, a);
  EXPECT_EQ(t_seen[0].message, WM_KILLFOCUS);
  EXPECT_EQ(t_seen[0].wparam, reinterpret_cast<WPARAM>(b));
  EXPECT_EQ(t_seen[1].window, b);
  EXPECT_EQ(t_seen[1].message, WM_SETFOCUS);
  EXPECT_EQ(t_seen[1].wparam, reinterpret_cast<WPARAM>(a));
  EXPECT_EQ(GetFocus(), b);
  // Disabling the focus window takes the focus away.
  EnableWindow(b, FALSE);
  // The focus goes to no window, not to the parent or a sibling.
  EXPECT_EQ(GetFocus(), nullptr);
  EnableWindow(b, TRUE);

  t_seen.clear();
  // Nobody held the capture, so nobody is told. The next call takes it from a, which gives the
  // single message checked below.
  EXPECT_EQ(SetCapture(a), nullptr);
  EXPECT_EQ(SetCapture(b), a);
  ASSERT_EQ(t_seen.size(), 1u);
  EXPECT_EQ(t_seen[0].window, a);
  EXPECT_EQ(t_seen[0].message, WM_CAPTURECHANGED);
  EXPECT_EQ(t_seen[0].lparam, reinterpret_cast<LPARAM>(b));
  EXPECT_EQ(GetCapture(), b);

  // Mouse input now goes to b wherever the pointer is, negative points included.
  plat::inject_mouse_move(10, 10);
  plat::inject_button(VK_RBUTTON, true);
  const auto got = take_input();
  ASSERT_EQ(got.size(), 2u);
  // b starts at screen (150,100), so the point (10,10) becomes (-140,-90). The signed GET_X_LPARAM
  // and GET_Y_LPARAM are needed, since LOWORD would give a large positive number.
  for (const MSG& m : got) {
    EXPECT_EQ(m.hwnd, b);
    EXPECT_EQ(GET_X_LPARAM(m.lParam), 10 - 150);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), 10 - 100);
  }
  t_seen.clear();
  EXPECT_TRUE(ReleaseCapture());
  ASSERT_EQ(t_seen.size(), 1u);
  EXPECT_EQ(t_seen[0].window, b);
  EXPECT_EQ(t_seen[0].message, WM_CAPTURECHANGED);
  // 0 because no window takes the capture over.
  EXPECT_EQ(t_seen[0].lparam, 0);
  EXPECT_EQ(GetCapture(), nullptr);
}

// Input the capture took goes where it would go when the thread takes it:
// a click made while the thread had still to take the release that ended
// a drag reaches the window it was made over.
TEST_F(WmInput, CapturedInputFollowsACaptureThatMovedOnBeforeItWasTaken) {
  const char16_t* cls = recording_class(u"ZvInCaptured");
  // The click at (250,50) lies over the second window, at its client point (50,50). Seen from the
  // holder at (0,0) it stays (250,50), and from the third window at (0,200) it is (250,-150).
  HWND holder = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND under = windows_.make(cls, WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  HWND next = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 200, 100, 100);
  struct Case {
    const char* what;
    HWND capture_then;  // the capture when the thread takes the click
    HWND expected;
    POINT at;  // the expected window's client point
  };
  const Case cases[] = {
      {"kept", holder, holder, {250, 50}},
      {"released", nullptr, under, {50, 50}},
      {"moved", next, next, {250, -150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pump();
    // Set before the injection, so in every row the input is first meant for the holder; what
    // differs is the capture at the time it is taken.
    SetCapture(holder);
    plat::inject_mouse_move(250, 50);
    plat::inject_button(VK_LBUTTON, true);
    plat::inject_button(VK_LBUTTON, false);
    if (c.capture_then == nullptr) {
      ReleaseCapture();
    } else {
      SetCapture(c.capture_then);
    }
    const auto got = take_input();
    // The move, the press and the release all follow the new target, not just the click.
    ASSERT_EQ(got.size(), 3u);
    for (const MSG& m : got) {
      EXPECT_EQ(m.hwnd, c.expected) << m.message;
      EXPECT_EQ(GET_X_LPARAM(m.lParam), c.at.x) << m.message;
      EXPECT_EQ(GET_Y_LPARAM(m.lParam), c.at.y) << m.message;
    }
    // Ends the capture for the rows that still hold one, so it does not reach into the next row.
    ReleaseCapture();
  }
}

TEST_F(WmInput, ActivationMovesBetweenTopLevelWindows) {
  const char16_t* cls = recording_class(u"ZvInActive");
  HWND one = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  // Made without WS_VISIBLE, so it does not take the activation from the first window.
  HWND two = windows_.make(cls, WS_POPUP, 0, 0, 10, 10);
  HWND inside = windows_.make(cls, WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, two);
  pump();
  EXPECT_EQ(GetActiveWindow(), one);
  EXPECT_EQ(GetFocus(), one) << "the default handling of WM_ACTIVATE focuses";
  t_seen.clear();
  // Focusing a window inside an inactive top-level window activates that first.
  EXPECT_EQ(SetFocus(inside), one);
  // The old window is deactivated, then the new one activated. The default handling of WM_ACTIVATE
  // focuses the top-level window itself, and only then does the focus move on to the window asked
  // for. That is why two gains and loses it in between.
  const std::vector<std::pair<HWND, UINT>> expected = {
      {one, WM_NCACTIVATE},  {one, WM_ACTIVATE},  {two, WM_NCACTIVATE},   {two, WM_ACTIVATE},         {one, WM_KILLFOCUS},
      {two, WM_SETFOCUS}, {two, WM_KILLFOCUS}, {inside, WM_SETFOCUS},
  };
  std::vector<std::pair<HWND, UINT>> order;
  for (const Seen& s : t_seen) order.emplace_back(s.window, s.message);
  EXPECT_EQ(order, expected);
  ASSERT_GE(t_seen.size(), 4u);
  // The old window hears FALSE and WA_INACTIVE, with the window that takes over in lparam; the new
  // one hears TRUE and WA_ACTIVE.
  EXPECT_EQ(t_seen[0].wparam, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(t_seen[1].wparam, WA_INACTIVE);
  EXPECT_EQ(t_seen[1].lparam, reinterpret_cast<LPARAM>(two));
  EXPECT_EQ(t_seen[2].wparam, static_cast<WPARAM>(TRUE));
  EXPECT_EQ(t_seen[3].wparam, WA_ACTIVE);
  EXPECT_EQ(GetActiveWindow(), two);
  EXPECT_TRUE(SetForegroundWindow(one));
  EXPECT_EQ(GetForegroundWindow(), one);
  // The other top-level window still exists, but activation does not pass to it.
  DestroyWindow(one);
  EXPECT_EQ(GetActiveWindow(), nullptr) << "activation goes with its window";
}

TEST_F(WmInput, JoinedThreadsShareTheirActiveWindowUntilParted) {
  const char16_t* cls = recording_class(u"ZvInJoined");
  HWND theirs = nullptr;
  DWORD thread = 0;
  // Reports that the thread has its window and its id ready; the second event keeps that thread,
  // and so its window, alive while the two are joined.
  HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread other([&] {
    theirs = CreateWindowExW(0, cls, u"theirs", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    SetActiveWindow(theirs);
    thread = GetCurrentThreadId();
    // Set last, so the main thread reads the handle and the id after they are written.
    SetEvent(made);
    WaitForSingleObject(done, INFINITE);
    // Done on this thread because a window can be destroyed only by the thread that made it.
    DestroyWindow(theirs);
  });
  ASSERT_EQ(WaitForSingleObject(made, 60000), WAIT_OBJECT_0);
  const DWORD me = GetCurrentThreadId();
  EXPECT_EQ(GetActiveWindow(), nullptr) << "another thread's";
  // From here both threads see one active window and one focus, so this thread finds the other's
  // without having made a window.
  EXPECT_TRUE(AttachThreadInput(thread, me, TRUE));
  EXPECT_EQ(GetActiveWindow(), theirs);
  EXPECT_EQ(GetFocus(), theirs);
  EXPECT_TRUE(AttachThreadInput(me, thread, FALSE)) << "either order parts them";
  EXPECT_EQ(GetActiveWindow(), nullptr);
  struct Refused {
    DWORD attach, to;
    BOOL on;
  };
  // In turn: a thread joined to itself, an id of 0, and the parting of two threads that are
  // already parted.
  const Refused refused[] = {{me, me, TRUE}, {0, me, TRUE}, {thread, me, FALSE}};
  for (const Refused& r : refused) {
    SetLastError(0);
    EXPECT_FALSE(AttachThreadInput(r.attach, r.to, r.on)) << r.attach << " " << r.to << " " << r.on;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  SetEvent(done);
  // The thread waits on an event, so it must have ended before the events are closed.
  other.join();
  CloseHandle(made);
  CloseHandle(done);
}

TEST_F(WmInput, TheWheelGoesToTheFocusWindowAndUpToItsParent) {
  const char16_t* cls = recording_class(u"ZvInWheel");
  HWND top = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND child = windows_.make(cls, WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
  pump();
  SetFocus(child);
  plat::inject_mouse_move(500, 400);  // over no window: the wheel still goes to the focus
  plat::inject_key(VK_CONTROL, true);
  // Two notches towards the user: -2 * 120 = -240. It sits in the high word and is read back as a
  // short, since unsigned it would be 65296.
  plat::inject_wheel(-2 * WHEEL_DELTA);
  // The second argument makes it a horizontal wheel.
  plat::inject_wheel(WHEEL_DELTA, true);
  MSG msg;
  std::vector<MSG> wheels;
  t_seen.clear();
  // A loop of its own, because the messages must be dispatched: the parent gets them through the
  // child's default handling, which take_input would not run.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_MOUSEWHEEL || msg.message == WM_MOUSEHWHEEL) wheels.push_back(msg);
    DispatchMessageW(&msg);
  }
  ASSERT_EQ(wheels.size(), 2u);
  EXPECT_EQ(wheels[0].hwnd, child);
  EXPECT_EQ(static_cast<short>(HIWORD(wheels[0].wParam)), -240);
  EXPECT_EQ(LOWORD(wheels[0].wParam), MK_CONTROL);
  EXPECT_EQ(wheels[0].lParam, MAKELPARAM(500, 400)) << "screen coordinates";
  EXPECT_EQ(wheels[1].message, WM_MOUSEHWHEEL);
  EXPECT_EQ(seen_by(top, {WM_MOUSEWHEEL, WM_MOUSEHWHEEL}), (std::vector<UINT>{WM_MOUSEWHEEL, WM_MOUSEHWHEEL}))
      << "the child's default handling passed them up";
}

TEST_F(WmInput, LeavingATrackedWindowPostsMouseLeave) {
  const char16_t* cls = recording_class(u"ZvInLeave");
  HWND w = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  // Covers (50,50) to (70,70) of its parent, so (55,55) is in the child and outside the tracked
  // window's own area.
  HWND inner = windows_.make(cls, WS_CHILD | WS_VISIBLE, 50, 50, 20, 20, w);
  pump();
  plat::inject_mouse_move(10, 10);
  // The pointer is inside the window when the request is made, so nothing is posted until it
  // leaves.
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, w, 0};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
  ASSERT_TRUE(TrackMouseEvent(&query));
  EXPECT_EQ(query.hwndTrack, w);
  EXPECT_EQ(query.dwFlags, TME_LEAVE);

  // Empties the queue and counts the leaves for one window. take_input cannot serve here, as
  // WM_MOUSELEAVE lies outside the range it keeps.
  auto leaves = [&](HWND to) {
    MSG msg;
    int n = 0;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      if (msg.message == WM_MOUSELEAVE && msg.hwnd == to) ++n;
    return n;
  };
  plat::inject_mouse_move(20, 20);
  EXPECT_EQ(leaves(w), 0) << "still inside";
  plat::inject_mouse_move(55, 55);
  EXPECT_EQ(leaves(w), 1) << "into a child is out of the window";
  plat::inject_mouse_move(300, 300);
  EXPECT_EQ(leaves(w), 0) << "one request, one leave";

  // Asked while the pointer is elsewhere: at once. Cancelled: never.
  ASSERT_TRUE(TrackMouseEvent(&tme));
  // The pointer is still at (300,300), so the request is answered without a further move.
  EXPECT_EQ(leaves(w), 1);
  // Back inside before asking again; otherwise the request would be answered at once and there
  // would be nothing to cancel.
  plat::inject_mouse_move(10, 10);
  ASSERT_TRUE(TrackMouseEvent(&tme));
  TRACKMOUSEEVENT cancel{sizeof cancel, TME_LEAVE | TME_CANCEL, w, 0};
  ASSERT_TRUE(TrackMouseEvent(&cancel));
  plat::inject_mouse_move(300, 300);
  EXPECT_EQ(leaves(w), 0);
  (void)inner;

  TRACKMOUSEEVENT hover{sizeof hover, TME_HOVER, w, 0};
  EXPECT_FALSE(TrackMouseEvent(&hover));
  // One byte short: the size must match before the request is looked at.
  TRACKMOUSEEVENT small{sizeof small - 1, TME_LEAVE, w, 0};
  EXPECT_FALSE(TrackMouseEvent(&small));
}

TEST_F(WmInput, KeysGoToTheFocusWindowWithTheirFlags) {
  HWND w = windows_.make(recording_class(u"ZvInKeys"), WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  pump();
  SetFocus(w);
  struct Case {
    int vk;
    bool down;
    UINT message;
    LPARAM lparam;  // repeat 1, scan code, extended, context, previous state, transition
  };
  // An S press is 0x001F0001: repeat count 1 and scan code 0x1F. Its repeat adds bit 30, as the
  // key was already down, and its release adds bits 30 and 31. Bit 29 marks keys pressed with Alt
  // held, and bit 24 the extended left arrow. F10 is a system key without bit 29.
  const Case cases[] = {
      {'S', true, WM_KEYDOWN, 0x001F0001},
      {'S', true, WM_KEYDOWN, 0x401F0001},   // a repeat
      {'S', false, WM_KEYUP, 0xC01F0001},
      {VK_MENU, true, WM_SYSKEYDOWN, 0x20380001},
      {'F', true, WM_SYSKEYDOWN, 0x20210001},
      {'F', false, WM_SYSKEYUP, 0xE0210001},
      {VK_MENU, false, WM_SYSKEYUP, 0xC0380001},
      {VK_F10, true, WM_SYSKEYDOWN, 0x00440001},
      {VK_F10, false, WM_SYSKEYUP, 0xC0440001},
      {VK_LEFT, true, WM_KEYDOWN, 0x014B0001},
      {VK_LEFT, false, WM_KEYUP, 0xC14B0001},
      {VK_RSHIFT, true, WM_KEYDOWN, 0x00360001},
      {VK_RSHIFT, false, WM_KEYUP, 0xC0360001},
  };
  // All are injected before the first is taken, so each message must carry the state at its own
  // event and not the final one.
  for (const Case& c : cases) plat::inject_key(c.vk, c.down);
  const auto got = take_input();
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].hwnd, w) << i;
    EXPECT_EQ(got[i].message, cases[i].message) << i;
    EXPECT_EQ(got[i].lParam, cases[i].lparam) << i << " " << std::hex << got[i].lParam;
  }
  // Index 11 is the press of the right shift key. Its side shows in the scan code 0x36, not in
  // wParam.
  EXPECT_EQ(got[11].wParam, static_cast<WPARAM>(VK_SHIFT)) << "messages carry the generic key";

  // Without a focus window the active window gets them as system keys.
  SetFocus(nullptr);
  plat::inject_key('Q', true);
  plat::inject_key('Q', false);
  const auto unfocused = take_input();
  ASSERT_EQ(unfocused.size(), 2u);
  EXPECT_EQ(unfocused[0].hwnd, w);
  EXPECT_EQ(unfocused[0].message, WM_SYSKEYDOWN);

  // A focus set before the thread takes such a key gets it as a plain key
  // (a box that shows takes its focus a moment after it is active).
  HWND child = windows_.make(recording_class(u"ZvInKeys"), WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, w);
  pump();
  // No window has the focus during the injection, and the child has it by the time the keys are
  // taken. Both the target and the message kind are thus settled on taking.
  SetFocus(nullptr);
  plat::inject_key('R', true);
  plat::inject_key('R', false);
  SetFocus(child);
  const auto late = take_input();
  ASSERT_EQ(late.size(), 2u);
  EXPECT_EQ(late[0].hwnd, child);
  EXPECT_EQ(late[0].message, WM_KEYDOWN);
  EXPECT_EQ(late[1].message, WM_KEYUP);
}

TEST_F(WmInput, TranslationGivesUsLayoutCharactersBeforeTheNextMessage) {
  HWND w = windows_.make(recording_class(u"ZvInChars"), WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  pump();
  SetFocus(w);
  struct Case {
    // Pressed before the key and released after it, so they are down when the key is translated.
    std::vector<int> held;
    int vk;
    UINT message;  // 0: no character
    WPARAM ch;
  };
  // Control keeps the low five bits of the character: S is 0x53 and gives 0x13, and the bracket is
  // 0x5B and gives 0x1B. Alt turns the character into WM_SYSCHAR, while Control and Alt together
  // give none here.
  const Case cases[] = {
      {{}, 'A', WM_CHAR, u'a'},
      {{VK_SHIFT}, 'A', WM_CHAR, u'A'},
      {{VK_CONTROL}, 'S', WM_CHAR, 0x13},
      {{VK_CONTROL}, VK_OEM_4, WM_CHAR, 0x1B},
      {{}, '7', WM_CHAR, u'7'},
      {{VK_SHIFT}, '7', WM_CHAR, u'&'},
      {{VK_SHIFT}, VK_OEM_2, WM_CHAR, u'?'},
      {{}, VK_OEM_7, WM_CHAR, u'\''},
      {{}, VK_RETURN, WM_CHAR, u'\r'},
      {{}, VK_SPACE, WM_CHAR, u' '},
      {{VK_MENU}, 'X', WM_SYSCHAR, u'x'},
      {{}, VK_LEFT, 0, 0},
      {{}, VK_F1, 0, 0},
      {{VK_CONTROL, VK_MENU}, 'X', 0, 0},
  };
  for (const Case& c : cases) {
    for (int k : c.held) plat::inject_key(k, true);
    plat::inject_key(c.vk, true);
    plat::inject_key(c.vk, false);
    for (int k : c.held) plat::inject_key(k, false);
    // Already waiting when the key is translated, so a character merely added at the end would
    // come after it. It also leaves something to collect in the rows without a character.
    ASSERT_TRUE(PostMessageW(w, WM_USER, 0, 0));
    MSG msg;
    std::vector<MSG> after_key;
    bool seen_key = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Compares the key as well, so the presses of the held keys are not translated.
      if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam == static_cast<WPARAM>(c.vk)) {
        // True for arrow and function keys too: it says that a key message was handled, not that a
        // character came of it.
        EXPECT_TRUE(TranslateMessage(&msg));
        seen_key = true;
        continue;
      }
      if (seen_key) after_key.push_back(msg);
    }
    ASSERT_TRUE(seen_key) << c.vk;
    ASSERT_FALSE(after_key.empty());
    if (c.message == 0) {
      for (const MSG& m : after_key) EXPECT_TRUE(m.message != WM_CHAR && m.message != WM_SYSCHAR) << c.vk;
    } else {
      EXPECT_EQ(after_key[0].message, c.message) << c.vk << " comes first";
      EXPECT_EQ(after_key[0].wParam, c.ch) << c.vk;
    }
  }
  // Translation applies to key messages, so a posted one is turned down.
  MSG posted{w, WM_USER, 0, 0, 0, {0, 0}};
  EXPECT_FALSE(TranslateMessage(&posted));
}

TEST_F(WmInput, KeyStateFollowsTakenMessagesAndAsyncStateTheInjection) {
  HWND w = windows_.make(recording_class(u"ZvInState"), WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  pump();
  SetFocus(w);
  // The toggle may be on or off at the start, so later checks compare with this value.
  const short caps_before = GetKeyState(VK_CAPITAL);
  plat::inject_key(VK_SHIFT, true);
  plat::inject_key(VK_CAPITAL, true);
  plat::inject_key(VK_CAPITAL, false);
  // The top bit of the short means down, which makes the value negative. Injecting the generic
  // shift key also sets the left one.
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  EXPECT_LT(GetAsyncKeyState(VK_LSHIFT), 0);
  // Masked to the down bit, because the toggle bit may be set whatever the key is doing.
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0) << "not taken yet";
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0) << "looked at, not taken";
  pump();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  // The press and release flip the low bit once: 0 becomes 1 and 1 becomes 0.
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, (caps_before & 1) ^ 1) << "a press toggles";
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 0x8000, 0);
  plat::inject_key(VK_SHIFT, false);
  EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
  // The release has been injected but not taken, so the two functions disagree until the pump
  // below.
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  pump();
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
  plat::inject_key(VK_CAPITAL, true);  // back as it was
  plat::inject_key(VK_CAPITAL, false);
  pump();

  plat::inject_mouse_move(5, 5);
  plat::inject_button(VK_LBUTTON, true);
  // Buttons follow the same split: down at once here, and for GetKeyState after the message is
  // taken.
  EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
  EXPECT_EQ(GetKeyState(VK_LBUTTON) & 0x8000, 0);
  pump();
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(WmInput, ScreenMetricsAndBeeps) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  // The size of the double-click rectangle, centred on the first press.
  EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 4);
  EXPECT_EQ(GetSystemMetrics(SM_CYDOUBLECLK), 4);
  EXPECT_EQ(GetDoubleClickTime(), 500u);
  plat::set_screen_size(800, 600);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  plat::inject_mouse_move(1000, 1000);
  POINT p;
  GetCursorPos(&p);
  // The last column and row of an 800 by 600 screen.
  EXPECT_EQ(p.x, 799);
  EXPECT_EQ(p.y, 599);
  // The size is shared state, so it is put back for tests that expect 1920 by 1080.
  plat::set_screen_size(1920, 1080);
  pump();

  // The list grows with each beep, so its length is noted first and the two new entries are found
  // from there.
  const size_t before = plat::beeps().size();
  EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
  EXPECT_TRUE(MessageBeep(MB_OK));
  const auto beeps = plat::beeps();
  ASSERT_EQ(beeps.size(), before + 2);
  EXPECT_EQ(beeps[before], MB_ICONEXCLAMATION);
  EXPECT_EQ(beeps[before + 1], MB_OK);
}

}  // namespace
