// The presenter on a real X server: the test kit's Xvfb started for the
// suite, judged from outside by xprobe (the server's own screenshots, XTest
// input).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/msgbox.h"
#include "plat/placement.h"
#include "plat/nonclient.h"
#include "testkit/capture.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"
#include "testkit/xserver.h"
#include "plat/present.h"
#include "plat/touch.h"
#include "wm_test_util.h"
#include "x11/present_internal.h"

#include <X11/cursorfont.h>  // the X font's cursor glyph numbers, nothing else
#include <X11/extensions/XI2.h>  // XInput's event numbers, nothing else

namespace {

using namespace wmt;

class X11 : public WmTest {
 protected:
  static void SetUpTestSuite() {
    wmt::pin_plain_fonts();  // the captions' font
    x_.start("-screen 0 1280x1024x24", ZV_XPROBE);
  }

  static void TearDownTestSuite() { x_.stop(); }

  void SetUp() override {
    if (!x_.running()) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
    WmTest::SetUp();
  }

  // One xprobe command and its answer.
  static std::string probe(const std::string& command) { return x_.probe(command); }

  // The root window's rectangle as the X server shows it, 0x00RRGGBB.
  static std::vector<uint32_t> screen(const RECT& r) {
    // A directory of its own: other runs take screenshots too.
    static const zvt::TempDir dir("x11_shot");
    const std::string file = dir.file("x11_shot.png");
    const zvt::ScreenShot shot =
        x_.shot(r.left, r.top, r.right - r.left, r.bottom - r.top, file);
    std::remove(file.c_str());
    return shot.rgb;
  }

  // The window's picture as window_pixels gives it, 0x00RRGGBB.
  static std::vector<uint32_t> picture(HWND window) {
    plat::Pixels px;
    EXPECT_TRUE(plat::window_pixels(window, true, px));
    for (uint32_t& p : px.argb) p &= 0xFFFFFF;
    return px.argb;
  }

  static RECT window_rect(HWND window) {
    RECT r{};
    EXPECT_TRUE(GetWindowRect(window, &r));
    return r;
  }

  // Paints bands of colour into the client area.
  static void paint_bands(HWND window, const std::vector<COLORREF>& colours) {
    pump();
    RECT c{};
    GetClientRect(window, &c);
    HDC dc = GetDC(window);
    const int band = std::max<int>(1, c.bottom / static_cast<int>(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i) {
      HBRUSH b = CreateSolidBrush(colours[i]);
      const RECT r{0, static_cast<LONG>(i) * band, c.right, static_cast<LONG>(i + 1) * band};
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
    SetPixel(dc, 1, 1, RGB(1, 2, 3));
    ReleaseDC(window, dc);
  }

  // Input messages that arrive (through the X server and the presenter)
  // until `last` comes; keys are translated, everything else dispatched.
  static std::vector<MSG> input_until(UINT last) {
    std::vector<MSG> out;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
    while (std::chrono::steady_clock::now() < limit) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        const bool input = (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
                           (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST);
        if (!input) {
          DispatchMessageW(&msg);
          continue;
        }
        TranslateMessage(&msg);
        out.push_back(msg);
        if (msg.message == last) return out;
      }
      MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, 0);
    }
    ADD_FAILURE() << "no message " << std::hex << last << [&] {
      std::string seen;
      for (const MSG& m : out) seen += " " + std::to_string(m.message);
      return " after" + seen;
    }();
    return out;
  }

  static const MSG* first(const std::vector<MSG>& msgs, UINT message) {
    for (const MSG& m : msgs)
      if (m.message == message) return &m;
    return nullptr;
  }

  // A shown, active window with a frame, its picture on the display.
  HWND framed(const char16_t* title, int x, int y, int w, int h) {
    HWND made = windows_.make(recording_class(u"ZvX11Framed"),
                              WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, x, y, w, h,
                              nullptr, title);
    pump();
    plat::present_flush();
    return made;
  }

  // Where the screen rectangle does not show what our windows (top first)
  // show there: the number of pixels that differ, counting only pixels
  // inside one of them.
  static int screen_differs(const RECT& r, const std::vector<HWND>& top_first) {
    const std::vector<uint32_t> shown = screen(r);
    std::vector<std::pair<RECT, std::vector<uint32_t>>> pictures;
    for (HWND h : top_first)
      if (IsWindowVisible(h)) pictures.emplace_back(window_rect(h), picture(h));
    int wrong = 0;
    const LONG width = r.right - r.left;
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x)
        for (const auto& [at, px] : pictures) {
          if (x < at.left || x >= at.right || y < at.top || y >= at.bottom) continue;
          const uint32_t want =
              px[static_cast<size_t>((y - at.top) * (at.right - at.left) + (x - at.left))];
          if (static_cast<size_t>((y - r.top) * width + (x - r.left)) >= shown.size() ||
              shown[static_cast<size_t>((y - r.top) * width + (x - r.left))] != want)
            ++wrong;
          break;
        }
    return wrong;
  }

  static inline zvt::XServer x_;
};

TEST_F(X11, AWindowShowsAtItsPlaceWithExactlyItsPixels) {
  HWND w = windows_.make(recording_class(u"ZvX11Shot"),
                         WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 100, 100, 120, 90,
                         nullptr, u"x11 shot");
  ASSERT_TRUE(plat::interactive());
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280) << "the X screen is the screen";
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1) << "and its only monitor";
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONULL), &mi));
  EXPECT_EQ(mi.rcMonitor.right, 1280);
  EXPECT_EQ(mi.rcMonitor.bottom, 1024);
  EXPECT_EQ(mi.rcWork.bottom, 1024) << "the work area is the whole screen";
  paint_bands(w, {RGB(200, 30, 40), RGB(10, 220, 90), RGB(20, 40, 250)});
  plat::present_flush();
  const RECT r = window_rect(w);
  EXPECT_EQ(probe("find x11 shot"), "100 100 120 90");
  const std::vector<uint32_t> want = picture(w);
  ASSERT_EQ(want.size(), 120u * 90u);
  EXPECT_TRUE(screen(r) == want) << "the screen shows the window's picture, frame included";

  // Painting again shows the damaged part.
  paint_bands(w, {RGB(250, 250, 0), RGB(0, 0, 0)});
  plat::present_flush();
  EXPECT_TRUE(screen(r) == picture(w));
}

TEST_F(X11, PointerButtonsComeAtTheirClientPoints) {
  HWND w = framed(u"x11 buttons", 200, 150, 100, 80);
  POINT o{0, 0};
  ClientToScreen(w, &o);
  EXPECT_EQ(probe("focus"), "x11 buttons") << "X's input focus follows our active window";
  struct Case {
    int button;
    UINT down, up;
    WPARAM held;
  } cases[] = {
      {1, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
      {2, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON},
      {3, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
  };
  int at = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    at += 7;  // a new point each time: no double clicks
    ASSERT_EQ(probe("click " + std::to_string(o.x + at) + " " + std::to_string(o.y + at / 2) + " " +
                    std::to_string(c.button)),
              "ok");
    const std::vector<MSG> got = input_until(c.up);
    const MSG* down = first(got, c.down);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->hwnd, w);
    EXPECT_EQ(GET_X_LPARAM(down->lParam), at);
    EXPECT_EQ(GET_Y_LPARAM(down->lParam), at / 2);
    EXPECT_EQ(down->wParam, c.held);
    EXPECT_EQ(got.back().wParam, 0u);
    EXPECT_EQ(GET_X_LPARAM(got.back().lParam), at);
  }
  ASSERT_EQ(probe("move " + std::to_string(o.x + 40) + " " + std::to_string(o.y + 30)), "ok");
  const std::vector<MSG> moved = input_until(WM_MOUSEMOVE);
  EXPECT_EQ(moved.back().lParam, MAKELPARAM(40, 30));
  for (const auto& [button, delta] : {std::pair{4, WHEEL_DELTA}, std::pair{5, -WHEEL_DELTA}}) {
    ASSERT_EQ(probe("click " + std::to_string(o.x + 40) + " " + std::to_string(o.y + 30) + " " +
                    std::to_string(button)),
              "ok");
    const std::vector<MSG> got = input_until(WM_MOUSEWHEEL);
    EXPECT_EQ(static_cast<short>(HIWORD(got.back().wParam)), delta);
    EXPECT_EQ(got.back().hwnd, w);
  }
}

// XInput lets one client have a window's touches: the presenter has ours,
// and what a touch screen sends there comes as touch. Xvfb has no touch
// screen: its events are handed to the presenter's reader of them as the
// server would send them.
TEST_F(X11, OurWindowsTakeTheTouchScreensTouches) {
  HWND w = framed(u"x11 touch", 200, 150, 200, 120);
  POINT o{0, 0};
  ClientToScreen(w, &o);
  EXPECT_EQ(probe("touch " + std::to_string(o.x + 20) + " " + std::to_string(o.y + 20)), "taken");
  const RECT r = window_rect(w);
  EXPECT_EQ(probe("touch " + std::to_string(r.right + 40) + " " + std::to_string(r.bottom + 40)), "free")
      << "the root is nobody's";
  // What comes, with GetMessageExtraInfo's word, until the message.
  auto touch_input_until = [](UINT last) {
    std::vector<std::pair<MSG, LPARAM>> out;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
    while (std::chrono::steady_clock::now() < limit) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        const LPARAM extra = GetMessageExtraInfo();
        if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) || msg.message == WM_GESTURENOTIFY)
          out.emplace_back(msg, extra);
        DispatchMessageW(&msg);
        if (msg.message == last) return out;
      }
      MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, 0);
    }
    ADD_FAILURE() << "no message " << std::hex << last;
    return out;
  };
  // A tap of a touch screen, its points between pixels.
  ASSERT_TRUE(present::feed_touch(XI_TouchBegin, 40, true, 11, o.x + 20.4, o.y + 19.6));
  ASSERT_TRUE(present::feed_touch(XI_TouchEnd, 40, true, 11, o.x + 31.2, o.y + 20.2));
  auto got = touch_input_until(WM_LBUTTONUP);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].first.message, static_cast<UINT>(WM_GESTURENOTIFY));
  EXPECT_EQ(got[1].first.message, static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_EQ(got[1].first.hwnd, w);
  EXPECT_EQ(got[1].first.lParam, MAKELPARAM(20, 20));
  EXPECT_EQ(got[2].first.lParam, MAKELPARAM(31, 20));
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(got[i].second & 0xFFFFFF80, static_cast<LPARAM>(0xFF515780)) << "the touch signature";
    EXPECT_EQ(got[i].second & 0x7F, 11);
  }
  // A touchpad's touches (a dependent device) move the pointer already:
  // they make nothing here. What comes next is the mouse's click.
  ASSERT_TRUE(present::feed_touch(XI_TouchBegin, 41, false, 12, o.x + 50, o.y + 50));
  ASSERT_TRUE(present::feed_touch(XI_TouchEnd, 41, false, 12, o.x + 50, o.y + 50));
  ASSERT_EQ(probe("click " + std::to_string(o.x + 60) + " " + std::to_string(o.y + 30) + " 1"), "ok");
  got = touch_input_until(WM_LBUTTONUP);
  ASSERT_FALSE(got.empty());
  for (const auto& [msg, extra] : got) {
    EXPECT_NE(msg.message, static_cast<UINT>(WM_GESTURENOTIFY));
    EXPECT_EQ(extra, 0);
  }
  EXPECT_EQ(got.back().first.lParam, MAKELPARAM(60, 30));
}

// SetCursorPos moves the X server's pointer too (xprobe reads it back).
TEST_F(X11, SetCursorPosWarpsTheServersPointer) {
  ASSERT_EQ(probe("move 7 9"), "ok");
  EXPECT_EQ(probe("pointer"), "7 9");
  HWND w = framed(u"x11 warp", 300, 200, 100, 80);
  POINT o{0, 0};
  ClientToScreen(w, &o);
  struct Case {
    int x, y;
    std::string seen;
  } cases[] = {{o.x + 30, o.y + 20, std::to_string(o.x + 30) + " " + std::to_string(o.y + 20)},
               {640, 500, "640 500"},
               {5000, -40, "1279 0"}};  // kept on the screen
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen);
    ASSERT_TRUE(SetCursorPos(c.x, c.y));
    plat::present_flush();
    EXPECT_EQ(probe("pointer"), c.seen);
  }
}

TEST_F(X11, LeavingOurWindowsForTheRootEndsTheLeaveTracking) {
  HWND w = framed(u"x11 leave", 200, 150, 100, 80);
  POINT o{0, 0};
  ClientToScreen(w, &o);
  ASSERT_EQ(probe("move " + std::to_string(o.x + 20) + " " + std::to_string(o.y + 20)), "ok");
  input_until(WM_MOUSEMOVE);
  TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, w, 0};
  ASSERT_TRUE(TrackMouseEvent(&t));
  // Where no window of ours is, no motion comes to us.
  ASSERT_EQ(probe("move 5 5"), "ok");
  bool left = false;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
  while (!left && std::chrono::steady_clock::now() < limit) {
    MSG msg;
    while (!left && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      left = msg.message == WM_MOUSELEAVE && msg.hwnd == w;
    if (!left) MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, 0);
  }
  EXPECT_TRUE(left);
}

TEST_F(X11, KeysComeAsTheirVirtualKeysAndScanCodes) {
  HWND w = framed(u"x11 keys", 200, 150, 100, 80);
  ASSERT_EQ(GetFocus(), w);
  ASSERT_EQ(probe("key a tap"), "ok");
  std::vector<MSG> got = input_until(WM_KEYUP);
  std::vector<UINT> kinds;
  for (const MSG& m : got) kinds.push_back(m.message);
  ASSERT_EQ(kinds, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  EXPECT_EQ(got[0].wParam, static_cast<WPARAM>('A'));
  EXPECT_EQ(got[1].wParam, static_cast<WPARAM>('a'));
  EXPECT_EQ(got[0].hwnd, w);

  struct Case {
    const char* keysym;
    int vk;
    int scan;
    bool extended;
  } cases[] = {
      {"Return", VK_RETURN, 0x1C, false},
      {"Escape", VK_ESCAPE, 0x01, false},
      {"Tab", VK_TAB, 0x0F, false},
      {"BackSpace", VK_BACK, 0x0E, false},
      {"Delete", VK_DELETE, 0x53, true},
      {"Insert", VK_INSERT, 0x52, true},
      {"Home", VK_HOME, 0x47, true},
      {"End", VK_END, 0x4F, true},
      {"Prior", VK_PRIOR, 0x49, true},
      {"Next", VK_NEXT, 0x51, true},
      {"Left", VK_LEFT, 0x4B, true},
      {"Up", VK_UP, 0x48, true},
      {"Right", VK_RIGHT, 0x4D, true},
      {"Down", VK_DOWN, 0x50, true},
      {"F1", VK_F1, 0x3B, false},
      {"F12", VK_F12, 0x58, false},
      {"KP_Add", VK_ADD, 0x4E, false},
      {"KP_Subtract", VK_SUBTRACT, 0x4A, false},
      {"KP_Multiply", VK_MULTIPLY, 0x37, false},
      {"KP_Divide", VK_DIVIDE, 0x35, true},
      {"Shift_L", VK_SHIFT, 0x2A, false},
      {"Control_L", VK_CONTROL, 0x1D, false},
      {"Alt_L", VK_MENU, 0x38, false},
      {"Menu", VK_APPS, 0x5D, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keysym);
    const bool sys = c.vk == VK_MENU;
    ASSERT_EQ(probe(std::string("key ") + c.keysym + " tap"), "ok");
    got = input_until(sys ? WM_SYSKEYUP : WM_KEYUP);
    const MSG* down = first(got, sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->wParam, static_cast<WPARAM>(c.vk));
    EXPECT_EQ((down->lParam >> 16) & 0xFF, c.scan);
    EXPECT_EQ(((down->lParam >> 24) & 1) != 0, c.extended);
    EXPECT_EQ(((down->lParam >> 29) & 1) != 0, sys) << "Alt's context bit";
  }
}

// A drag of the caption on the display runs our move loop; the X window
// follows the window to where the loop put it.
// A window of its own (a dialog's) hidden while active: the keyboard goes
// back to the window it belongs to, not to the top one nor to nobody.
TEST_F(X11, HidingTheActiveWindowHandsTheKeyboardToItsOwner) {
  HWND owner = framed(u"x11 owner", 100, 100, 120, 80);
  HWND other = framed(u"x11 other", 300, 100, 120, 80);
  HWND owned = windows_.make(recording_class(u"ZvX11Framed"), WS_POPUP | WS_CAPTION | WS_VISIBLE, 150,
                             150, 120, 80, owner, u"x11 owned");
  pump();
  plat::present_flush();
  ASSERT_EQ(GetActiveWindow(), owned);
  ASSERT_EQ(probe("focus"), "x11 owned");
  ShowWindow(owned, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), owner);
  pump();
  plat::present_flush();
  EXPECT_EQ(probe("focus"), "x11 owner");
  ASSERT_EQ(probe("key a tap"), "ok");
  const std::vector<MSG> got = input_until(WM_KEYUP);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().hwnd, owner);
  // Without an owner that shows, the thread's top window takes it.
  ShowWindow(owned, SW_SHOW);
  ShowWindow(owner, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), owned);
  ShowWindow(owned, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(X11, DraggingTheCaptionMovesTheWindowAndItsXWindow) {
  HWND w = framed(u"x11 drag", 500, 400, 160, 100);
  const RECT before = window_rect(w);
  const int x = before.left + 45, y = before.top + 18;  // on the caption, clear of icon and buttons
  for (const std::string& c : {"move " + std::to_string(x) + " " + std::to_string(y), std::string("button 1 down"),
                               "move " + std::to_string(x + 60) + " " + std::to_string(y + 40),
                               std::string("button 1 up")})
    ASSERT_EQ(probe(c), "ok") << c;
  RECT after = before;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
  while (after.left == before.left && std::chrono::steady_clock::now() < limit) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    after = window_rect(w);
    if (after.left == before.left) MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, 0);
  }
  EXPECT_EQ(after.left, before.left + 60);
  EXPECT_EQ(after.top, before.top + 40);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(GetCapture(), nullptr) << "the loop ended with the release";
  plat::present_flush();
  EXPECT_EQ(probe("find x11 drag"), std::to_string(after.left) + " " + std::to_string(after.top) + " 160 100");
}

TEST_F(X11, RestackingMovingHidingRenamingAndDestroyingShowOnTheDisplay) {
  HWND a = framed(u"x11 a", 300, 300, 120, 90);
  HWND b = framed(u"x11 b", 360, 340, 120, 90);
  paint_bands(a, {RGB(220, 20, 20), RGB(240, 200, 10)});
  paint_bands(b, {RGB(20, 20, 220), RGB(10, 200, 240)});
  plat::present_flush();
  const RECT area{290, 290, 500, 450};
  EXPECT_EQ(probe("stack"), "x11 b|x11 a");
  EXPECT_EQ(screen_differs(area, {b, a}), 0);

  struct Step {
    const char* what;
    std::function<void()> act;
    std::string stack;
    std::vector<HWND> top_first;
  } steps[] = {
      {"HWND_TOP",
       [&] { SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
       "x11 a|x11 b",
       {a, b}},
      {"HWND_TOPMOST",
       [&] { SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
       "x11 b|x11 a",
       {b, a}},
      {"moved and resized",
       [&] { SetWindowPos(a, nullptr, 320, 310, 150, 100, SWP_NOZORDER | SWP_NOACTIVATE); },
       "x11 b|x11 a",
       {b, a}},
      {"renamed",
       [&] { SetWindowTextW(a, u"x11 renamed \u00e9"); },
       "x11 b|x11 renamed \xc3\xa9",
       {b, a}},
      {"hidden", [&] { ShowWindow(b, SW_HIDE); }, "x11 renamed \xc3\xa9", {a}},
      {"destroyed", [&] { DestroyWindow(a); }, "", {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    pump();
    plat::present_flush();
    EXPECT_EQ(probe("stack"), s.stack);
    if (!s.top_first.empty()) {
      EXPECT_EQ(screen_differs(area, s.top_first), 0);
    }
  }
  EXPECT_EQ(probe("find x11 b"), "none");
  ShowWindow(b, SW_SHOWNA);
  plat::present_flush();
  EXPECT_EQ(probe("find x11 b"), "360 340 120 90");
  EXPECT_EQ(screen_differs(area, {b}), 0);
}

// A layered window shows its picture (per-pixel alpha, window alpha) over
// our windows below it, and over black where none is.
TEST_F(X11, LayeredWindowsShowComposedOverOurWindowsBelow) {
  HWND below = windows_.make(recording_class(u"ZvX11Framed"), WS_POPUP | WS_VISIBLE, 600, 100, 100,
                             80, nullptr, u"x11 below");
  paint_bands(below, {RGB(250, 250, 250), RGB(30, 160, 60), RGB(0, 0, 0), RGB(90, 20, 200)});
  const auto layered = [&](const char16_t* title, int x, int y, int w, int h) {
    HWND made =
        CreateWindowExW(WS_EX_LAYERED, recording_class(u"ZvX11Framed"), title,
                        WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(made, nullptr);
    return made;
  };
  // Per-pixel alpha, half over the window below and half over nothing.
  HWND per_pixel = layered(u"x11 per pixel", 650, 120, 60, 40);
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 60, -40, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(mem, &bi, 0, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  HGDIOBJ old = SelectObject(mem, dib);
  auto* px = static_cast<uint32_t*>(bits);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      const uint32_t a = static_cast<uint32_t>(x * 4 + y) & 0xFF;
      const uint32_t r = 200 * a / 255, g = 100 * a / 255,
                     b = (x * 3 % 256) * a / 255;  // premultiplied
      px[y * 60 + x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  POINT src{0, 0};
  SIZE size{60, 40};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(
      UpdateLayeredWindow(per_pixel, nullptr, nullptr, &size, mem, &src, 0, &blend, ULW_ALPHA));
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  // A window alpha over GDI painting, overlapping the bottom of the window below.
  HWND whole = layered(u"x11 window alpha", 605, 150, 40, 50);
  paint_bands(whole, {RGB(255, 0, 0), RGB(0, 0, 255)});
  ASSERT_TRUE(SetLayeredWindowAttributes(whole, 0, 128, LWA_ALPHA));
  plat::present_flush();

  const auto check = [&] {
    const RECT under = window_rect(below);
    const std::vector<uint32_t> under_px = picture(below);
    for (HWND top : {per_pixel, whole}) {
      SCOPED_TRACE(top == whole ? "window alpha" : "per-pixel alpha");
      const RECT r = window_rect(top);
      plat::Pixels straight;
      ASSERT_TRUE(plat::window_pixels(top, true, straight));
      const std::vector<uint32_t> shown = screen(r);
      ASSERT_EQ(shown.size(), straight.argb.size());
      int wrong = 0, over_black = 0;
      for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) {
          const size_t i = static_cast<size_t>((y - r.top) * (r.right - r.left) + (x - r.left));
          const bool inside =
              x >= under.left && x < under.right && y >= under.top && y < under.bottom;
          over_black += !inside;
          const uint32_t base =
              inside ? under_px[static_cast<size_t>((y - under.top) * (under.right - under.left) +
                                                    (x - under.left))]
                     : 0;
          const uint32_t v = straight.argb[i];
          const double a = (v >> 24) / 255.0;
          for (int sh = 0; sh < 24; sh += 8) {
            const double want = ((v >> sh) & 0xFF) * a + ((base >> sh) & 0xFF) * (1 - a);
            if (std::abs(want - ((shown[i] >> sh) & 0xFF)) > 1.01) {
              if (wrong < 3)
                ADD_FAILURE() << "at " << x << "," << y << std::hex << ": 0x" << shown[i]
                              << " over 0x" << base;
              ++wrong;
              break;
            }
          }
        }
      EXPECT_EQ(wrong, 0);
      EXPECT_GT(over_black, 0) << "part of it lies over nothing of ours";
    }
  };
  check();
  // What lies below changes: the layered windows show it.
  paint_bands(below, {RGB(10, 10, 10), RGB(255, 128, 0)});
  plat::present_flush();
  check();
  DestroyWindow(per_pixel);
  DestroyWindow(whole);
}

// A class whose windows show that stock cursor over their client area.
const char16_t* x11_cursor_class(const char16_t* name, WORD idc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = recording_proc;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(idc));
  wc.lpszClassName = name;
  WNDCLASSW known{};
  if (GetClassInfoW(nullptr, name, &known) == 0) {
    EXPECT_NE(RegisterClassExW(&wc), 0);
  }
  return name;
}

// The X server shows, over our windows, the cursor that SetCursor set: the
// class cursor of the window under the pointer, the sizing arrows on its
// frame, or what the program sets. The X font's own cursor of each shape,
// shown by xprobe, is the judge.
TEST_F(X11, TheCursorShowsTheShapeSetOverTheWindowUnderThePointer) {
  std::map<unsigned, std::string> shapes;
  for (unsigned glyph : {XC_left_ptr, XC_xterm, XC_watch, XC_sb_h_double_arrow,
                         XC_sb_v_double_arrow, XC_bottom_right_corner, XC_bottom_left_corner,
                         XC_hand2, XC_crosshair}) {
    shapes[glyph] = probe("fontcursor " + std::to_string(glyph));
    for (const auto& [other, seen] : shapes) {
      if (other == glyph) continue;
      ASSERT_NE(seen, shapes[glyph]) << "glyphs " << other << ", " << glyph;
    }
  }
  // The server may show a window's new cursor only once it has handled the
  // pointer's queued motion as well: what it shows is read until it is the
  // shape wanted (a hang bound only).
  const auto cursor_shows = [&](const std::string& want) -> testing::AssertionResult {
    std::string shown;
    if (zvt::eventually([&] {
          pump();
          shown = probe("cursor");
          return shown == want;
        }))
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the server shows " << shown << ", not " << want;
  };
  const DWORD style = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE;
  HWND arrow = windows_.make(x11_cursor_class(u"ZvX11CursorArrow", IDC_ARROW), style, 100, 600,
                             120, 90, nullptr, u"x11 arrow");
  HWND beam = windows_.make(x11_cursor_class(u"ZvX11CursorBeam", IDC_IBEAM), style, 240, 600, 120,
                            90, nullptr, u"x11 beam");
  HWND wait = windows_.make(x11_cursor_class(u"ZvX11CursorWait", IDC_WAIT), style, 380, 600, 120,
                            90, nullptr, u"x11 wait");
  pump();
  plat::present_flush();
  struct Row {
    const char* where;
    HWND window;
    POINT at;  // from the window's top left corner
    unsigned glyph;
  } rows[] = {
      {"I-beam client", beam, {60, 50}, XC_xterm},
      {"wait client", wait, {60, 50}, XC_watch},
      {"arrow client", arrow, {60, 50}, XC_left_ptr},
      {"left border", wait, {2, 50}, XC_sb_h_double_arrow},
      {"bottom border", wait, {60, 88}, XC_sb_v_double_arrow},
      {"bottom right corner", beam, {118, 88}, XC_bottom_right_corner},
      {"bottom left corner", beam, {1, 88}, XC_bottom_left_corner},
      {"caption", arrow, {40, 12}, XC_left_ptr},
      {"I-beam client again", beam, {30, 60}, XC_xterm},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.where);
    const RECT w = window_rect(r.window);
    t_seen.clear();
    ASSERT_EQ(probe("move " + std::to_string(w.left + r.at.x) + " " + std::to_string(w.top + r.at.y)),
              "ok");
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
    while (last(r.window, WM_SETCURSOR) == nullptr && std::chrono::steady_clock::now() < limit) {
      pump();
      if (last(r.window, WM_SETCURSOR) == nullptr)
        MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, 0);
    }
    ASSERT_NE(last(r.window, WM_SETCURSOR), nullptr) << "the window heard of the pointer";
    plat::present_flush();
    EXPECT_TRUE(cursor_shows(shapes[r.glyph]));
  }
  // The program's own SetCursor shows at once, the pointer standing still.
  for (const auto& [idc, glyph] : {std::pair{IDC_HAND, XC_hand2}, std::pair{IDC_CROSS, XC_crosshair},
                                   std::pair{IDC_ARROW, XC_left_ptr}}) {
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(idc)));
    plat::present_flush();
    EXPECT_TRUE(cursor_shows(shapes[glyph])) << "glyph " << glyph;
  }
}

// Last: the X server goes away under the presenter.
// One message box's inputs, given by a thread timer while the box runs;
// notes what showed at the first of them.
struct X11BoxDriver {
  std::vector<int> keys;  // virtual keys (kWithAlt: with Alt held); 0: the close box; -1: a click on the last button
  size_t next = 0;
  int idle = 0;  // ticks after the last input; the box that stays is ended
  HWND box = nullptr;
  bool owner_enabled = true;
  bool on_screen = false;
  bool found = false;  // xprobe finds the box's caption at its place
};
X11BoxDriver* g_x11_box = nullptr;
constexpr int kWithAlt = 0x10000;

TEST_F(X11, MessageBoxesAreDrawnModalAndAnswerTheirButtons) {
  HWND owner = framed(u"x11 owner", 40, 40, 300, 200);
  ASSERT_TRUE(plat::interactive());
  struct Case {
    UINT style;
    std::vector<int> keys;
    int want;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, {VK_RETURN}, IDOK},
      {MB_OK, {VK_ESCAPE}, IDOK},
      {MB_OKCANCEL | MB_ICONINFORMATION, {VK_ESCAPE}, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {VK_ESCAPE, 0, VK_RIGHT, VK_RETURN}, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONWARNING, {VK_LEFT, VK_RETURN}, IDRETRY},
      {MB_RETRYCANCEL, {0}, IDCANCEL},
      {MB_YESNO, {-1}, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {'N'}, IDNO},
      {MB_ABORTRETRYIGNORE, {kWithAlt | 'I'}, IDIGNORE},
      {MB_OKCANCEL, {'O', 'C', VK_RETURN}, IDOK},  // no underlined letters there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    X11BoxDriver d;
    d.keys = c.keys;
    g_x11_box = &d;
    const size_t beeps_before = plat::beeps().size();
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
      X11BoxDriver& b = *g_x11_box;
      if (b.next >= b.keys.size()) {
        if (++b.idle == 100) PostQuitMessage(0);
        return;
      }
      if (b.next == 0) {
        b.box = FindWindowW(plat::kMessageBoxClass, nullptr);
        b.owner_enabled = b.box == nullptr || IsWindowEnabled(GetWindow(b.box, GW_OWNER));
        plat::present_flush();
        if (b.box != nullptr) {
          const RECT r = window_rect(b.box);
          b.found = probe("find x11 box") == std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                                                std::to_string(r.right - r.left) + " " +
                                                std::to_string(r.bottom - r.top);
          b.on_screen = screen(window_rect(b.box)) == picture(b.box);
        }
      }
      const int key = b.keys[b.next++];
      if (key == 0) {
        SendMessageW(b.box, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (key < 0) {
        // The buttons, 88 x 26, end 12 pixels from the right in the bottom strip of 42.
        RECT client{};
        GetClientRect(b.box, &client);
        POINT p{client.right - 12 - 44, client.bottom - 21};
        ClientToScreen(b.box, &p);
        plat::inject_mouse_move(p.x, p.y);
        plat::inject_button(VK_LBUTTON, true);
        plat::inject_button(VK_LBUTTON, false);
      } else {
        if ((key & kWithAlt) != 0) plat::inject_key(VK_MENU, true);
        plat::inject_key(key & 0xFF, true);
        plat::inject_key(key & 0xFF, false);
        if ((key & kWithAlt) != 0) plat::inject_key(VK_MENU, false);
      }
    });
    EXPECT_EQ(MessageBoxW(owner, u"Something happened.\nGo on?", u"x11 box", c.style), c.want);
    KillTimer(nullptr, timer);
    pump();
    g_x11_box = nullptr;
    EXPECT_EQ(d.next, c.keys.size());
    ASSERT_NE(d.box, nullptr);
    EXPECT_FALSE(d.owner_enabled) << "the owner is disabled while the box runs";
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(d.box));
    EXPECT_TRUE(d.on_screen) << "the display shows the box's picture";
    EXPECT_TRUE(d.found) << "the X server has the box's window at its place";
    const std::vector<UINT> beeps = plat::beeps();
    ASSERT_EQ(beeps.size(), beeps_before + 1);
    EXPECT_EQ(beeps.back(), c.style & 0xF0);
    const plat::MessageBoxRecord last = plat::message_boxes().back();
    EXPECT_EQ(last.caption, u"x11 box");
    EXPECT_EQ(last.style, c.style);
  }
}

TEST_F(X11, LosingTheServerStopsThePresenterAndTheProgramGoesOnHeadless) {
  HWND w = framed(u"x11 last", 100, 100, 60, 40);
  ASSERT_TRUE(plat::interactive());
  zvt::CaptureStd err(2);
  x_.stop();
  plat::present_flush();  // returns: the presenter finds the server gone
  EXPECT_FALSE(plat::interactive());
  SetWindowPos(w, nullptr, 10, 10, 80, 50, SWP_NOZORDER);
  paint_bands(w, {RGB(1, 2, 3)});
  plat::present_flush();
  plat::Pixels px;
  EXPECT_TRUE(plat::window_pixels(w, false, px)) << "windows go on without a display";
  EXPECT_EQ(err.text(), "presenter: lost the X server; going on without a display\n");
}

}  // namespace
