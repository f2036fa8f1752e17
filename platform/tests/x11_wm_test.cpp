// Our windows under a real window manager of the desktop: each suite starts
// its own Xvfb and a manager from Debian on it (openbox; metacity as a
// second manager, so that nothing rests on one manager's ways), and judges
// from outside through xprobe, as a pager or a user would: the hints the
// manager reads, its moves, sizes, closes, focus and states reaching the
// window as the system's own messages, drags handed to it, and the work
// area it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/placement.h"
#include "plat/present.h"
#include "plat/process.h"
#include "plat/sizemove.h"
#include "testkit/eventually.h"
#include "testkit/xserver.h"
#include "wm_test_util.h"

namespace {

using namespace wmt;

class XManaged : public WmTest, public testing::WithParamInterface<const char*> {
 protected:
  static void TearDownTestSuite() { x_.stop(); }

  void SetUp() override {
    if (!started_) {
      started_ = true;
      pin_plain_fonts();
      if (x_.start("-screen 0 1280x1024x24", ZV_XPROBE)) x_.start_manager(std::string(GetParam()) + " --sm-disable");
    }
    if (!x_.running()) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
    WmTest::SetUp();
  }

  static std::string probe(const std::string& command) { return x_.probe(command); }

  // A shown top-level window of the desktop, its picture sent.
  HWND shown(const char16_t* title, DWORD style, DWORD ex_style, int x, int y, int w, int h, HWND owner = nullptr,
             const plat::DesktopHints* hints = nullptr) {
    HWND made = CreateWindowExW(ex_style, recording_class(u"ZvManaged"), title, style, x, y, w, h, owner, nullptr,
                                nullptr, nullptr);
    EXPECT_NE(made, nullptr);
    if (hints != nullptr) plat::set_desktop_hints(made, *hints);
    ShowWindow(made, SW_SHOW);
    pump();
    plat::present_flush();
    made_.push_back(made);
    return made;
  }

  void TearDown() override {
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
    made_.clear();
    WmTest::TearDown();
  }

  // Pumps until the condition holds (the manager's word comes as tasks and
  // messages for this thread).
  static bool comes(const std::function<bool()>& done) {
    return zvt::eventually([&] {
      pump();
      return done();
    });
  }

  // The word after "key=" in an xprobe client line.
  static std::string field(const std::string& line, const std::string& key) {
    std::istringstream in(line);
    for (std::string word; in >> word;)
      if (word.rfind(key + "=", 0) == 0) return word.substr(key.size() + 1);
    return "";
  }

  static std::string rect_text(const RECT& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
           std::to_string(r.bottom - r.top);
  }

  static RECT rect_of(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }

  // A screen point on the window's caption.
  static POINT caption_point(HWND w) {
    const RECT r = rect_of(w);
    for (LONG y = r.top; y < r.bottom; ++y)
      if (SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM((r.left + r.right) / 2, y)) == HTCAPTION)
        return POINT{(r.left + r.right) / 2, y + 2};
    ADD_FAILURE() << "no caption";
    return POINT{r.left, r.top};
  }

  static constexpr DWORD kFramed = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  static inline zvt::XServer x_;
  static inline bool started_ = false;
  std::vector<HWND> made_;
};

TEST_P(XManaged, TheManagerKnowsEachWindowAsItIs) {
  plat::set_application_class("ZvManagedTest");
  HWND main = shown(u"Main", kFramed, 0, 100, 120, 400, 300);
  plat::DesktopHints modal;
  modal.modal = true;
  HWND dialog = shown(u"Owned dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 180, 200, 240, 150, main, &modal);
  HWND tool = shown(u"Tool window", kFramed, WS_EX_TOOLWINDOW, 600, 120, 200, 160);
  plat::DesktopHints menu;
  menu.role = plat::DesktopRole::Menu;
  HWND pane = shown(u"Menu pane", WS_POPUP, 0, 620, 400, 120, 90, nullptr, &menu);
  ASSERT_TRUE(main && dialog && tool && pane);

  struct Case {
    const char* title;
    HWND window;
    const char* type;
    const char* transient;
  };
  const Case cases[] = {
      {"Main", main, "_NET_WM_WINDOW_TYPE_NORMAL", "none"},
      {"Owned dialog", dialog, "_NET_WM_WINDOW_TYPE_DIALOG", "Main"},
      {"Tool window", tool, "_NET_WM_WINDOW_TYPE_UTILITY", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::string line;
    ASSERT_TRUE(zvt::eventually([&] { return (line = probe(std::string("client ") + c.title)) != "none"; }))
        << "not in _NET_CLIENT_LIST";
    EXPECT_EQ(field(line, "class"), std::string(program_invocation_short_name) + ".ZvManagedTest");
    EXPECT_EQ(field(line, "type"), c.type);
    EXPECT_EQ(field(line, "transient"), c.transient);
    EXPECT_EQ(field(line, "pid"), std::to_string(GetCurrentProcessId()));
    EXPECT_EQ(field(line, "protocols"), "WM_DELETE_WINDOW,WM_TAKE_FOCUS,_NET_WM_PING");
    EXPECT_EQ(field(line, "motif"), "0") << "the manager draws no frame around ours";
    EXPECT_EQ(field(line, "state"), "1");
    // Shown where the program put it.
    std::string found;
    EXPECT_TRUE(zvt::eventually([&] { return (found = probe(std::string("find ") + c.title)) == rect_text(rect_of(c.window)); }))
        << found;
  }
  EXPECT_NE(field(probe("client Owned dialog"), "net").find("_NET_WM_STATE_MODAL"), std::string::npos);
  // Without a sizing frame the manager does not size it.
  const RECT d = rect_of(dialog);
  EXPECT_EQ(field(probe("client Owned dialog"), "minmax"),
            std::to_string(d.right - d.left) + "," + std::to_string(d.bottom - d.top) + "," +
                std::to_string(d.right - d.left) + "," + std::to_string(d.bottom - d.top));
  // A popup shows where it is, with its type, outside the manager's hands.
  EXPECT_EQ(probe("client Menu pane"), "none");
  EXPECT_EQ(probe("popup Menu pane"), "type=_NET_WM_WINDOW_TYPE_POPUP_MENU");
  EXPECT_EQ(probe("find Menu pane"), rect_text(rect_of(pane)));
}

TEST_P(XManaged, TheManagersMovesSizesAndClosesComeAsTheSystemsMessages) {
  HWND w = shown(u"Moved window", kFramed, 0, 200, 200, 300, 200);
  ASSERT_TRUE(zvt::eventually([&] { return probe("client Moved window") != "none"; }));
  t_seen.clear();
  ASSERT_EQ(probe("place Moved window 350 260 420 330"), "ok");
  EXPECT_TRUE(comes([&] { return rect_text(rect_of(w)) == "350 260 420 330"; })) << rect_text(rect_of(w));
  EXPECT_FALSE(seen_by(w, {WM_SIZE}).empty());
  EXPECT_FALSE(seen_by(w, {WM_MOVE}).empty());
  RECT c{};
  GetClientRect(w, &c);
  EXPECT_GT(c.right, 300) << "the client area grew with the window";
  EXPECT_EQ(probe("find Moved window"), "350 260 420 330");

  // The program's own move goes to the manager, which honours it.
  SetWindowPos(w, nullptr, 240, 180, 360, 240, SWP_NOZORDER | SWP_NOACTIVATE);
  plat::present_flush();
  std::string found;
  EXPECT_TRUE(zvt::eventually([&] {
    pump();
    return (found = probe("find Moved window")) == "240 180 360 240";
  })) << found;
  EXPECT_EQ(rect_text(rect_of(w)), "240 180 360 240") << "the manager's answer kept it there";

  // The manager's close is the system menu's Close.
  t_seen.clear();
  ASSERT_EQ(probe("close Moved window"), "ok");
  EXPECT_TRUE(comes([&] { return IsWindow(w) == FALSE; }));
  bool syscommand = false;
  for (const Seen& s : t_seen) syscommand = syscommand || (s.message == WM_SYSCOMMAND && (s.wparam & 0xFFF0) == SC_CLOSE);
  EXPECT_TRUE(syscommand);
}

TEST_P(XManaged, TheFocusLeavesForAnotherProgramAndComesBack) {
  HWND w = shown(u"Focused window", kFramed, 0, 100, 100, 300, 200);
  EXPECT_TRUE(comes([&] { return probe("focus") == "Focused window" && GetActiveWindow() == w; }));
  ASSERT_EQ(probe("window Other 700 500 200 150"), "ok");
  ASSERT_TRUE(zvt::eventually([&] { return probe("client Other") != "none"; }));
  t_seen.clear();
  ASSERT_EQ(probe("activate Other"), "ok");
  EXPECT_TRUE(comes([&] { return GetForegroundWindow() == nullptr; })) << "still active";
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(seen_by(w, {WM_KILLFOCUS}).empty());
  const Seen* deactivated = last(w, WM_ACTIVATE);
  ASSERT_NE(deactivated, nullptr);
  EXPECT_EQ(LOWORD(deactivated->wparam), WA_INACTIVE);
  ASSERT_EQ(probe("activate Focused window"), "ok");
  EXPECT_TRUE(comes([&] { return GetActiveWindow() == w && GetFocus() == w; }));
  // The program's own activation goes to the manager too.
  HWND second = shown(u"Second window", kFramed, 0, 500, 100, 300, 200);
  EXPECT_TRUE(comes([&] { return probe("focus") == "Second window"; })) << probe("focus");
  SetActiveWindow(w);
  EXPECT_TRUE(comes([&] { return probe("focus") == "Focused window"; })) << probe("focus");
  EXPECT_EQ(GetActiveWindow(), w);
  (void)second;
  // The other client's window goes: the manager would hand it the focus
  // when a later case's window is minimised.
  EXPECT_EQ(probe("unwindow Other"), "ok");
  EXPECT_TRUE(comes([&] { return probe("client Other") == "none"; }));
}

TEST_P(XManaged, MinimisingAndMaximisingGoBothWays) {
  HWND w = shown(u"Stateful window", kFramed, 0, 150, 150, 320, 220);
  ASSERT_TRUE(zvt::eventually([&] { return field(probe("client Stateful window"), "state") == "1"; }));
  // The manager minimises: the system's command reaches the window.
  ASSERT_EQ(probe("iconify Stateful window"), "ok");
  EXPECT_TRUE(comes([&] { return IsIconic(w) != FALSE; }));
  ShowWindow(w, SW_RESTORE);
  plat::present_flush();
  EXPECT_TRUE(comes([&] { return field(probe("client Stateful window"), "state") == "1"; }));
  EXPECT_FALSE(IsIconic(w));
  // The program minimises: the manager has it minimised.
  ShowWindow(w, SW_MINIMIZE);
  plat::present_flush();
  EXPECT_TRUE(comes([&] { return field(probe("client Stateful window"), "state") == "3"; }));
  ShowWindow(w, SW_RESTORE);
  plat::present_flush();
  // Restored, shown where it was, and active again.
  EXPECT_TRUE(comes([&] {
    return field(probe("client Stateful window"), "state") == "1" && probe("focus") == "Stateful window";
  })) << "iconic " << IsIconic(w) << ", active " << (GetActiveWindow() == w) << ", focus " << probe("focus") << ", "
      << probe("client Stateful window");
  EXPECT_EQ(probe("find Stateful window"), "150 150 320 220") << "back where it was";
  // The program maximises: the manager's state says so.
  ShowWindow(w, SW_SHOWMAXIMIZED);
  plat::present_flush();
  EXPECT_TRUE(comes([&] {
    return field(probe("client Stateful window"), "net").find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
  }));
  ShowWindow(w, SW_RESTORE);
  plat::present_flush();
  // Restored on both sides, at its place.
  EXPECT_TRUE(comes([&] {
    return field(probe("client Stateful window"), "net").find("_NET_WM_STATE_MAXIMIZED") == std::string::npos &&
           probe("find Stateful window") == rect_text(rect_of(w)) && probe("focus") == "Stateful window";
  }));
  // The manager maximises and restores.
  ASSERT_EQ(probe("maximize Stateful window on"), "ok");
  EXPECT_TRUE(comes([&] { return IsZoomed(w) != FALSE; }));
  ASSERT_EQ(probe("maximize Stateful window off"), "ok");
  // The manager's restore has reached the window: its state and its place.
  EXPECT_TRUE(comes([&] {
    return IsZoomed(w) == FALSE && probe("find Stateful window") == rect_text(rect_of(w)) &&
           field(probe("client Stateful window"), "net").find("_NET_WM_STATE_MAXIMIZED") == std::string::npos;
  })) << "zoomed " << IsZoomed(w) << ", at " << rect_text(rect_of(w)) << ", shown at " << probe("find Stateful window")
      << ", " << probe("client Stateful window");
}

TEST_P(XManaged, ADragOnTheCaptionIsTheManagersMove) {
  HWND w = shown(u"Dragged window", kFramed, 0, 200, 200, 300, 200);
  ASSERT_TRUE(zvt::eventually([&] { return probe("find Dragged window") == "200 200 300 200"; }));
  const POINT at = caption_point(w);
  const RECT before = rect_of(w);
  ASSERT_EQ(probe("watch Dragged window"), "ok");
  // The press comes to the window, whose default handling starts the move
  // and hands it to the manager; the rest of the drag is the manager's,
  // made by a hand of its own while this thread runs the move's loop.
  std::atomic<bool> entered{false};
  t_answer = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT&) {
    if (message == WM_ENTERSIZEMOVE) entered = true;
    return false;
  };
  t_seen.clear();
  std::thread hand([&] {
    probe("move " + std::to_string(at.x) + " " + std::to_string(at.y));
    probe("button 1 down");
    // The manager takes the pointer from the window once it has the
    // request; the button goes up in any case, which ends the loop.
    if (zvt::eventually([&] { return entered.load() && probe("grabbed") == "yes"; }))
      for (int step = 1; step <= 10; ++step)
        probe("move " + std::to_string(at.x + step * 12) + " " + std::to_string(at.y + step * 7));
    probe("button 1 up");
  });
  EXPECT_TRUE(comes([&] { return !seen_by(w, {WM_EXITSIZEMOVE}).empty(); }));
  hand.join();
  EXPECT_TRUE(comes([&] { return rect_of(w).left == before.left + 120 && rect_of(w).top == before.top + 70; }))
      << rect_text(rect_of(w));
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0) << "the release went to the manager";
  EXPECT_EQ(probe("find Dragged window"), rect_text(rect_of(w)));
}

// Each monitor with its work area, left to right: "X Y W H / X Y W H | ...".
std::string monitors_text() {
  std::vector<std::pair<RECT, RECT>> seen;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR m, HDC, LPRECT, LPARAM data) {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        if (GetMonitorInfoW(m, &mi) != FALSE)
          reinterpret_cast<std::vector<std::pair<RECT, RECT>>*>(data)->emplace_back(mi.rcMonitor, mi.rcWork);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.first.left < b.first.left; });
  const auto text = [](const RECT& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
           std::to_string(r.bottom - r.top);
  };
  std::string out;
  for (const auto& [area, work] : seen) out += (out.empty() ? "" : " | ") + text(area) + " / " + text(work);
  return out;
}

TEST_P(XManaged, TheWorkAreaAndTheMonitorsFollowTheScreen) {
  ASSERT_EQ(probe("panel 40"), "ok");
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  // The presenter runs once a window was made.
  HWND w = shown(u"Work area", kFramed, 0, 100, 100, 200, 100);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(comes([&] { return GetMonitorInfoW(primary, &mi) && mi.rcWork.bottom == 1024 - 40; }))
      << mi.rcWork.bottom;
  EXPECT_EQ(mi.rcMonitor.bottom, 1024);
  // The screen cut in two monitors while the program runs: each one with
  // its share of the work area.
  ASSERT_EQ(probe("monitors 0 0 640 1024 640 0 640 1024"), "ok");
  std::string now;
  EXPECT_TRUE(comes([&] {
    return (now = monitors_text()) == "0 0 640 1024 / 0 0 640 984 | 640 0 640 1024 / 640 0 640 984";
  })) << now;
  const HMONITOR right = MonitorFromPoint(POINT{900, 500}, MONITOR_DEFAULTTONULL);
  ASSERT_TRUE(GetMonitorInfoW(right, &mi));
  EXPECT_EQ(mi.rcMonitor.left, 640);
  // The panel gone and the screen whole again.
  ASSERT_EQ(probe("panel off"), "ok");
  ASSERT_EQ(probe("monitors off"), "ok");
  EXPECT_TRUE(comes([&] { return (now = monitors_text()) == "0 0 1280 1024 / 0 0 1280 1024"; })) << now;
}

INSTANTIATE_TEST_SUITE_P(Openbox, XManaged, testing::Values("openbox"));
INSTANTIATE_TEST_SUITE_P(Metacity, XManaged, testing::Values("metacity"));

}  // namespace
