// Virtual child windows on the platform's window manager: real hosts,
// injected input and the window manager's own pictures, with the children
// virtual and, where the behaviour is the same, real.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/show_window.h"
#include "plat/wm_input.h"
#include "uikernel/event_loop.h"
#include "uikernel/platform_upcalls.h"
#include "uip_test_support.h"
#include "uiplatform/graphics.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"

namespace vwt {

// A COLORREF keeps red in its low byte, while pixel() returns red in the high one. This blue
// therefore reads back as 0x0000C8 and the default child red as 0xC80000.
constexpr COLORREF kHostColour = RGB(0, 0, 200);
COLORREF g_host_colour = kHostColour;  // what the host paints itself with

struct Seen {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};
// Both window procedures append here in order of delivery. A test clears it just before the step
// whose messages it wants to count.
std::vector<Seen> g_seen;
// True asks for real child windows. SetUp copies it from the test parameter, and options() turns
// it into the switch's text.
bool g_off = false;
// What each child answers to a hit test, so that a test can make a child look like a caption or
// see-through.
LRESULT g_hit_answer = HTCLIENT;

const char* options(const char* name) {
  const std::string n = name;
  if (n == "UI_MSG_AUDIENCE") return "HOOKWORM";
  if (n == "UI_VIRTUAL_WINDOWS") return g_off ? "false" : "true";
  return nullptr;
}

void fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  // FillRect does not take over the brush; without this each paint would leak a GDI object.
  DeleteObject(brush);
}

// A child fills its rectangle with the colour in its user data.
void paint_child(HWND child, HDC dc) {
  RECT r{};
  // A virtual child draws on its host's device context, where its corner is not at 0,0, so the
  // rectangle has to come from this helper.
  _uint_vwin_get_rect(child, &r);
  fill(dc, r, static_cast<COLORREF>(_uint_vwin_get_window_long(child, GWLP_USERDATA)));
}

LRESULT child_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // Recorded before it is handled, so messages answered below without the default procedure are
  // counted too.
  g_seen.push_back({w, message, wparam, lparam});
  switch (message) {
    // The device context comes in wparam. The tests with virtual children count this message as
    // one repaint of the child.
    case WM_PRINTCLIENT:
      paint_child(w, reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = _uint_vwin_begin_paint(w, &ps);
      paint_child(w, dc);
      _uint_vwin_end_paint(w, &ps);
      return 0;
    }
    case WM_NCHITTEST:
      return g_hit_answer;
    // Claims the background is done, so nothing but the fill ever colours the child.
    case WM_ERASEBKGND:
      return 1;
    default:
      // The handle may belong to a virtual child, which the system's default procedure does not
      // know.
      return _uint_vwin_default_proc(w, message, wparam, lparam);
  }
}

LRESULT host_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  // The virtual window layer looks first. A nonzero answer means it consumed the message, which
  // then never reaches g_seen; the tests use this to tell a key passed on to a child from one the
  // host handled itself.
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &result) != 0) return result;
  g_seen.push_back({w, message, wparam, lparam});
  switch (message) {
    case WM_PRINTCLIENT: {
      RECT r{};
      GetClientRect(w, &r);
      fill(reinterpret_cast<HDC>(wparam), r, g_host_colour);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // BeginPaint also validates the update area. Without it the system would keep producing
      // WM_PAINT and pump() would not come to an end.
      HDC dc = BeginPaint(w, &ps);
      RECT r{};
      GetClientRect(w, &r);
      fill(dc, r, g_host_colour);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProcW(w, message, wparam, lparam);
  }
}

// Classes last as long as the process, while SetUp runs for each test. Registering a name again
// fails and leaves the first registration in force, so the result is not checked.
void register_class(const char16_t* name, WNDPROC proc, UINT style) {
  WNDCLASSW wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.hInstance = _uint_get_instance();
  RegisterClassW(&wc);
}

// Empties the queue and returns the number of messages dispatched. Keys are not translated, so a
// key press yields no character message.
int pump() {
  MSG m;
  int n = 0;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    DispatchMessageW(&m);
    ++n;
  }
  return n;
}

// Returns copies in order of delivery, so the result stays good after g_seen is cleared.
std::vector<Seen> seen_by(HWND w, UINT message) {
  std::vector<Seen> out;
  for (const Seen& s : g_seen)
    if (s.window == w && s.message == message) out.push_back(s);
  return out;
}

class VwinTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The host's class asks for double clicks because with virtual children the system delivers
    // the mouse to the host. The two child classes differ only in this style.
    register_class(u"VwHost", host_proc, CS_DBLCLKS);
    register_class(u"VwChild", child_proc, 0);
    register_class(u"VwChildDbl", child_proc, CS_DBLCLKS);
    g_off = GetParam();
    saved_type_ = _ui_display_type();
    _ui_set_display_type(2);
    ui_platform_upcalls rows{};
    rows._ui_getenv_hidden = options;
    before_ = ui_platform_upcalls_install(rows);
    // The switch is read once and kept, so it has to be forgotten after the new options are in
    // place or this test would run with the previous answer.
    _uint_vwin_forget_switch();
    g_seen.clear();
    g_hit_answer = HTCLIENT;
    g_host_colour = kHostColour;
    // Parks the pointer outside the host, which starts at 100,100, so that the first move of a
    // test is a real entry.
    plat::inject_mouse_move(0, 0);
    // A borderless popup has its client area at the window's corner, so a host point becomes a
    // screen point by adding 100 to both coordinates.
    host_ = CreateWindowExW(0, u"VwHost", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 200, 200, nullptr,
                            nullptr, _uint_get_instance(), nullptr);
    ASSERT_NE(host_, nullptr);
    SetFocus(host_);
    pump();
  }
  void TearDown() override {
    // Children go before their host. A test that destroys a child or the host itself must take the
    // handles out of children_ first.
    for (HWND child : children_) _uint_vwin_destroy_window(child);
    DestroyWindow(host_);
    // A test may stop with a button held. Releasing it here keeps the press out of the next test,
    // and the pump below drains the resulting messages.
    for (int vk : {VK_LBUTTON, VK_RBUTTON})
      if (GetAsyncKeyState(vk) != 0) plat::inject_button(vk, false);
    ReleaseCapture();
    pump();
    // Forgotten again so that the answer from these options does not outlast them.
    _uint_vwin_forget_switch();
    ui_platform_upcalls_install(before_);
    _ui_set_display_type(saved_type_);
  }
  int saved_type_ = 0;
  HWND child(const char16_t* cls, int x, int y, int w, int h, COLORREF colour = RGB(200, 0, 0)) {
    HWND c = _uint_vwin_create_window(cls, u"", WS_CHILD | WS_VISIBLE, x, y, w, h, host_, nullptr,
                                      _uint_get_instance(), nullptr);
    EXPECT_NE(c, nullptr);
    // The user data is the fill colour, and in the toolkit helper test it also serves as the
    // component handle.
    _uint_vwin_set_window_long(c, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    children_.push_back(c);
    return c;
  }
  // A click (two for a double click) at a point of the host.
  void click(int x, int y, int times) {
    // All the input is queued before the pump, with no move between the presses, so two clicks are
    // close enough in time and place to make a double click.
    plat::inject_mouse_move(100 + x, 100 + y);
    for (int k = 0; k < times; ++k) {
      plat::inject_button(VK_LBUTTON, true);
      plat::inject_button(VK_LBUTTON, false);
    }
    pump();
  }
  uint32_t pixel(int x, int y) {
    plat::Pixels p;
    EXPECT_TRUE(plat::window_pixels(host_, false, p));
    // Rows are stored one after another: with a width of 200, the point 5,2 is entry 405.
    const uint32_t v = p.argb[static_cast<size_t>(y * p.width + x)];
    EXPECT_EQ(v >> 24, 0xFFu) << "a shown window's pixel is opaque";
    return v & 0xFFFFFF;
  }

  ui_platform_upcalls before_{};
  HWND host_ = nullptr;
  std::vector<HWND> children_;
};

// A child class the toolkit knows as its own.
LRESULT toolkit_child_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // Toolkit windows are recognised by their procedure. A second function with the same behaviour
  // lets one class be registered while VwChild, which uses child_proc directly, stays a stranger.
  return child_proc(w, message, wparam, lparam);
}

TEST_P(VwinTest, TheToolkitWindowHelpersAskTheVirtualChildren) {
  register_class(u"VwToolkit", toolkit_child_proc, 0);
  _uint_register_wnd_proc(toolkit_child_proc);
  // RGB(200, 0, 0) is the number 200 and also the default colour of child(), so a already carries
  // this handle.
  const auto component = static_cast<DBHandle>(RGB(200, 0, 0));  // the stored user data
  HWND a = child(u"VwToolkit", 10, 10, 40, 40);
  HWND plain = child(u"VwChild", 60, 10, 40, 40);
  EXPECT_EQ(_uint_is_toolkit_window(a), 1);
  EXPECT_EQ(_uint_is_toolkit_window(plain), 0);
  EXPECT_EQ(_ui_comp_from_window(a), component);
  EXPECT_EQ(_ui_comp_from_window(plain), DB_HANDLE_ERROR) << "its host is no toolkit window";
  // A press on the host over the child names the child's component.
  MSG press{GetParam() ? a : host_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(GetParam() ? 5 : 15, 15), 0, {}};
  // With virtual children the message is addressed to the host, and x = 15 lies in a, which spans
  // 10 to 50. With real ones it is addressed to a, where the same spot is x = 5.
  EXPECT_EQ(_ui_comp_from_mouse_msg(&press), component);
  _uint_vwin_set_focus(a);
  _uint_vwin_set_capture(a);
  // With virtual children the system's focus and capture rest on the host, yet the helpers must
  // answer no for it while a child holds them.
  struct Row {
    const char* what;
    int (*ask)(HWND);
    HWND window;
    int want;
  } const rows[] = {
      {"focus of the child", _uint_has_focus, a, 1},
      {"focus of the host", _uint_has_focus, host_, 0},
      {"focus of another child", _uint_has_focus, plain, 0},
      {"capture of the child", _uint_has_capture, a, 1},
      {"capture of the host", _uint_has_capture, host_, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(row.ask(row.window), row.want) << row.what;
  _uint_vwin_release_capture();
  EXPECT_EQ(_uint_has_capture(a), 0);
}

// The parameter is the value of g_off, so false means virtual children and true means real ones.
INSTANTIATE_TEST_SUITE_P(OnAndOff, VwinTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Real" : "Virtual"; });

TEST_P(VwinTest, SwitchIsReadOnceAndLoggedOnce) {
  // The fixture may have read the switch already, so it is forgotten first. Of the two reads that
  // follow, only the first may log.
  const std::string log = uip_stderr_of([] {
    _uint_vwin_forget_switch();
    _uint_use_virtual_windows();
    _uint_use_virtual_windows();
  });
  const std::string line = GetParam() ? "Not using virtual-windows for simple windows" : "Using virtual-windows for simple windows";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  // The first and last occurrence coincide, so the line was written once. The capital U keeps the
  // virtual message from matching inside the other one.
  EXPECT_EQ(log.find(line), log.rfind(line));
  HWND c = child(u"VwChild", 10, 10, 50, 20);
  // The two kinds of handle exclude each other: a virtual child has a record but is no window to
  // the system, and a real one is the opposite.
  EXPECT_EQ(IsWindow(c) != FALSE, GetParam());
  EXPECT_EQ(_uint_vwin_record(c) != nullptr, !GetParam());
  EXPECT_EQ(_uint_vwin_get_parent(c), host_);
}

TEST_P(VwinTest, ClicksReachTheChildInItsCoordinatesAndDoubleClicksFollowTheClass) {
  struct Row {
    const char16_t* cls;
    std::vector<UINT> presses;
  };
  for (const Row& row : {Row{u"VwChild", {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
                         Row{u"VwChildDbl", {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}}}) {
    HWND c = child(row.cls, 20, 30, 60, 40);
    g_seen.clear();
    // 25,37 in the host is 5,7 in a child placed at 20,30.
    click(25, 37, 2);
    std::vector<UINT> presses;
    for (const Seen& s : g_seen) {
      if (s.window != c || (s.message != WM_LBUTTONDOWN && s.message != WM_LBUTTONDBLCLK)) continue;
      presses.push_back(s.message);
      EXPECT_EQ(GET_X_LPARAM(s.lparam), 5);
      EXPECT_EQ(GET_Y_LPARAM(s.lparam), 7);
    }
    EXPECT_EQ(presses, row.presses);
    _uint_vwin_destroy_window(c);
    // The child is already destroyed, so TearDown must not see it again.
    children_.pop_back();
    plat::inject_mouse_move(0, 0);  // no double click across rows
    pump();
  }
}

// ---- Virtual children only ----------------------------------------------------

using VwinOnTest = VwinTest;
// The alias gives these tests a suite name of their own, and the single value false runs them with
// virtual children only.
INSTANTIATE_TEST_SUITE_P(On, VwinOnTest, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return "Virtual"; });

TEST_P(VwinOnTest, DestroyingTheFocusChildGivesTheHostItsOwnFocusBack) {
  HWND c = child(u"VwChild", 10, 10, 50, 20);
  // Making a visible child does not move the focus.
  EXPECT_EQ(GetFocus(), host_);
  _uint_vwin_set_focus(c);
  pump();
  EXPECT_EQ(_uint_vwin_get_focus(), c);
  EXPECT_EQ(_uint_vwin_has_focus(c), TRUE);
  g_seen.clear();
  _uint_vwin_destroy_window(c);
  children_.clear();
  pump();
  // The host must be told exactly once that the focus is its own again, although the child's end
  // is the only thing that happened.
  const std::vector<Seen> set = seen_by(host_, WM_SETFOCUS);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(_uint_vwin_get_focus(), host_);
}

TEST_P(VwinOnTest, StaleAndStrayHandlesAreRefused) {
  HWND c = child(u"VwChild", 10, 10, 50, 20);
  HWND stray = reinterpret_cast<HWND>(intptr_t{0x5a5a0});
  ASSERT_EQ(_uint_vwin_destroy_window(c), TRUE);
  children_.clear();
  // Three kinds of wrong handle: one whose child is gone, one that never existed, and a real
  // window that is not a virtual child.
  for (HWND bad : {c, stray, host_}) {
    EXPECT_EQ(_uint_vwin_show_window(bad, SW_HIDE), FALSE);
    EXPECT_EQ(_uint_vwin_get_parent(bad), nullptr);
    EXPECT_EQ(_uint_vwin_get_window_long(bad, GWLP_USERDATA), 0);
    EXPECT_EQ(_uint_vwin_set_focus(bad), nullptr);
    EXPECT_EQ(_uint_vwin_destroy_window(bad), FALSE);
    EXPECT_EQ(_uint_vwin_call_proc(bad, WM_USER, 0, 0), 0);
  }
  // The host's end frees its children: their handles go stale with it.
  HWND d = child(u"VwChild", 10, 10, 50, 20);
  DestroyWindow(host_);
  // Cleared along with children_ so that TearDown does not use handles that have ended.
  host_ = nullptr;
  children_.clear();
  EXPECT_EQ(_uint_vwin_record(d), nullptr);
  EXPECT_EQ(_uint_vwin_is_visible(d), FALSE);
}

TEST_P(VwinOnTest, OverlappingChildrenTheFirstMadeTakesTheClick) {
  HWND first = child(u"VwChild", 10, 10, 100, 100);
  HWND second = child(u"VwChild", 50, 50, 100, 100);
  // 60,60 lies in both children, which span 10 to 110 and 50 to 150. The earlier child is on top,
  // and the later one must not see the press at all.
  click(60, 60, 1);
  EXPECT_EQ(seen_by(first, WM_LBUTTONDOWN).size(), 1u);
  EXPECT_TRUE(seen_by(second, WM_LBUTTONDOWN).empty());
  EXPECT_EQ(_uint_vwin_child_from_point(host_, 60, 60, CWP_ALL), first);
  EXPECT_EQ(_uint_vwin_child_from_point(host_, 120, 120, CWP_ALL), second);
  // A point in the host but on no child gives the host; one beyond its 200 pixels gives null.
  EXPECT_EQ(_uint_vwin_child_from_point(host_, 5, 5, CWP_ALL), host_);
  EXPECT_EQ(_uint_vwin_child_from_point(host_, 500, 5, CWP_ALL), nullptr);
  // A hidden first child lets the second take the point when asked to skip.
  _uint_vwin_show_window(first, SW_HIDE);
  EXPECT_EQ(_uint_vwin_child_from_point(host_, 60, 60, CWP_SKIPINVISIBLE), second);
}

TEST_P(VwinOnTest, CrossingDetailsBetweenHostAndChildren) {
  HWND a = child(u"VwChild", 10, 10, 40, 40);
  // b starts at 50, exactly where a ends, so the later move from 20 to 60 can go from one child to
  // the other without a stop on the host.
  HWND b = child(u"VwChild", 50, 10, 40, 40);
  // Puts the pointer on bare host first, so that the next move is a crossing from host to child
  // and not an entry from outside.
  plat::inject_mouse_move(100 + 5, 100 + 5);
  pump();
  g_seen.clear();
  plat::inject_mouse_move(100 + 20, 100 + 20);  // host into a
  pump();
  // The crossing messages carry their detail in the high word of wparam.
  auto detail = [](const Seen& s) { return static_cast<int>(HIWORD(s.wparam)); };
  ASSERT_EQ(seen_by(host_, UINT_VWIN_LEAVE).size(), 1u);
  EXPECT_EQ(detail(seen_by(host_, UINT_VWIN_LEAVE)[0]), UINT_DETAIL_INFERIOR);
  ASSERT_EQ(seen_by(a, UINT_VWIN_ENTER).size(), 1u);
  EXPECT_EQ(detail(seen_by(a, UINT_VWIN_ENTER)[0]), UINT_DETAIL_ANCESTOR);
  // The position is in the child's coordinates: 20 - 10 = 10.
  EXPECT_EQ(GET_X_LPARAM(seen_by(a, UINT_VWIN_ENTER)[0].lparam), 10);
  // Either state is accepted, as long as a counts as hot exactly when the hover window is its
  // host.
  EXPECT_EQ(_uint_vwin_is_hot(a), _uint_get_hover_window() == host_ ? TRUE : FALSE);
  g_seen.clear();
  plat::inject_mouse_move(100 + 60, 100 + 20);  // a straight to b
  pump();
  ASSERT_EQ(seen_by(a, UINT_VWIN_LEAVE).size(), 1u);
  EXPECT_EQ(detail(seen_by(a, UINT_VWIN_LEAVE)[0]), UINT_DETAIL_NONLINEAR);
  ASSERT_EQ(seen_by(b, UINT_VWIN_ENTER).size(), 1u);
  EXPECT_EQ(detail(seen_by(b, UINT_VWIN_ENTER)[0]), UINT_DETAIL_NONLINEAR);
  // Between two siblings the host is passed over: it gets no entry of its own, and both children
  // see a nonlinear crossing.
  EXPECT_TRUE(seen_by(host_, UINT_VWIN_ENTER).empty());
  // The move that caused the crossing is still delivered to b, once.
  EXPECT_EQ(seen_by(b, WM_MOUSEMOVE).size(), 1u);
}

TEST_P(VwinOnTest, HidingTheHostClearsCaptureAndHotChildren) {
  HWND c = child(u"VwChild", 10, 10, 40, 40);
  plat::inject_mouse_move(100 + 20, 100 + 20);
  pump();
  _uint_vwin_set_capture(c);
  ui_vwin_list_t* list = _uint_vwin_child_data(host_);
  ASSERT_NE(list, nullptr);
  // The list names the child that has the capture, while the system, which knows no such window,
  // sees the capture on the host.
  EXPECT_EQ(list->capture, _uint_vwin_record(c));
  EXPECT_EQ(list->hot, _uint_vwin_record(c));
  EXPECT_EQ(GetCapture(), host_);
  // Hiding takes effect during the call, so no pump is needed. The child still exists, which keeps
  // the list pointer usable afterwards.
  ShowWindow(host_, SW_HIDE);
  EXPECT_EQ(list->capture, nullptr);
  EXPECT_EQ(list->hot, nullptr);
}

TEST_P(VwinOnTest, TransparentChildLetsTheHostHitTestItself) {
  child(u"VwChild", 10, 10, 40, 40);
  // Hit tests carry screen coordinates; this is 20,20 in the host, over the child.
  const LPARAM point = MAKELPARAM(100 + 20, 100 + 20);
  // A definite answer from the child is passed on as the host's own. HTTRANSPARENT instead makes
  // the host test itself, which gives HTCLIENT.
  for (const auto& [answer, expected] : {std::pair{LRESULT{HTCAPTION}, LRESULT{HTCAPTION}},
                                         std::pair{LRESULT{HTTRANSPARENT}, LRESULT{HTCLIENT}}}) {
    g_hit_answer = answer;
    EXPECT_EQ(SendMessageW(host_, WM_NCHITTEST, 0, point), expected);
  }
}

TEST_P(VwinOnTest, MovingACleanChildCopiesItsPixelsWithoutRepaint) {
  constexpr COLORREF kChild = RGB(200, 0, 0);
  for (const bool dirty : {false, true}) {
    HWND c = child(u"VwChild", 10, 10, 40, 40, kChild);
    // Marking and updating brings the child to a painted state, so that the first round starts
    // with nothing pending.
    _uint_vwin_invalidate_rect(c, nullptr, FALSE);
    UpdateWindow(host_);
    pump();
    ASSERT_EQ(pixel(20, 20), 0xC80000u);
    // A child with a pending repaint has no current picture to copy, so this round expects one
    // paint after the move.
    if (dirty) _uint_vwin_invalidate_rect(c, nullptr, FALSE);
    g_seen.clear();
    // The size arguments are ignored because of SWP_NOSIZE. The child goes from 10,10 to 100,120,
    // so 110,130 is the same spot of it that 20,20 was.
    _uint_vwin_set_window_pos(c, nullptr, 100, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    pump();
    EXPECT_EQ(seen_by(c, WM_PRINTCLIENT).size(), dirty ? 1u : 0u);
    EXPECT_EQ(pixel(110, 130), 0xC80000u);
    EXPECT_EQ(pixel(20, 20), 0x0000C8u);  // the old place is the host's again
    _uint_vwin_destroy_window(c);
    children_.clear();
    pump();
  }
}

}  // namespace vwt

namespace vwt {

TEST_P(VwinOnTest, FocusMovesBetweenChildrenAndKeysFollowIt) {
  HWND a = child(u"VwChild", 10, 10, 40, 20);
  HWND b = child(u"VwChild", 60, 10, 40, 30);
  ASSERT_EQ(GetFocus(), host_);
  g_seen.clear();
  // The return value is the previous holder, here the host and below the first child.
  EXPECT_EQ(_uint_vwin_set_focus(a), host_);
  ASSERT_EQ(seen_by(host_, WM_KILLFOCUS).size(), 1u);
  // The host is told that no window gets the focus, while the child's messages name the host as
  // the other side, even when the focus goes on to a sibling.
  EXPECT_EQ(seen_by(host_, WM_KILLFOCUS)[0].wparam, 0u);
  ASSERT_EQ(seen_by(a, WM_SETFOCUS).size(), 1u);
  EXPECT_EQ(seen_by(a, WM_SETFOCUS)[0].wparam, reinterpret_cast<WPARAM>(host_));
  g_seen.clear();
  EXPECT_EQ(_uint_vwin_set_focus(b), a);
  ASSERT_EQ(seen_by(a, WM_KILLFOCUS).size(), 1u);
  EXPECT_EQ(seen_by(a, WM_KILLFOCUS)[0].wparam, reinterpret_cast<WPARAM>(host_));
  EXPECT_EQ(seen_by(b, WM_SETFOCUS).size(), 1u);
  POINT caret{};
  GetCaretPos(&caret);
  // 60 + 40 / 2 = 80 across and 10 + 30 / 2 = 25 down, in host coordinates.
  EXPECT_EQ(caret.x, 80);  // the centre of b
  EXPECT_EQ(caret.y, 25);
  g_seen.clear();
  // The system sends the key to the host, which has the real focus; the virtual window layer has
  // to hand it to b.
  plat::inject_key('K', true);
  plat::inject_key('K', false);
  pump();
  EXPECT_EQ(seen_by(b, WM_KEYDOWN).size(), 1u);
  EXPECT_TRUE(seen_by(host_, WM_KEYDOWN).empty());
}

TEST_P(VwinOnTest, DisabledChildSwallowsClicksAndLosesItsCapture) {
  HWND c = child(u"VwChild", 10, 10, 40, 40);
  _uint_vwin_set_capture(c);
  EXPECT_EQ(_uint_vwin_get_capture(), c);
  g_seen.clear();
  // Returns whether the child was disabled before, so the first call gives FALSE and enabling it
  // again gives TRUE.
  EXPECT_EQ(_uint_vwin_enable_window(c, FALSE), FALSE);
  EXPECT_EQ(seen_by(c, WM_CANCELMODE).size(), 1u);
  // The capture was held on the host for this child, so it must be gone from the system as well.
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(_uint_vwin_is_enabled(c), FALSE);
  click(20, 20, 1);
  EXPECT_TRUE(seen_by(c, WM_LBUTTONDOWN).empty());  // hit testing passes over it
  EXPECT_EQ(_uint_vwin_enable_window(c, TRUE), TRUE);
  click(20, 20, 1);
  EXPECT_EQ(seen_by(c, WM_LBUTTONDOWN).size(), 1u);
}

TEST_P(VwinOnTest, PaintingGivesTheChildrenTheirAreasAndTheHostTheRest) {
  child(u"VwChild", 10, 10, 40, 40, RGB(200, 0, 0));
  child(u"VwChild", 100, 100, 30, 20, RGB(0, 200, 0));
  InvalidateRect(host_, nullptr, FALSE);
  UpdateWindow(host_);
  EXPECT_EQ(pixel(30, 30), 0xC80000u);
  EXPECT_EQ(pixel(110, 110), 0x00C800u);
  EXPECT_EQ(pixel(5, 5), 0x0000C8u);
  // Between the two children: the first ends at 50 and the second starts at 100.
  EXPECT_EQ(pixel(90, 30), 0x0000C8u);
  // A child's own invalidation repaints only the child.
  g_seen.clear();
  _uint_vwin_invalidate_rect(children_[0], nullptr, FALSE);
  UpdateWindow(host_);
  EXPECT_EQ(seen_by(children_[0], WM_PRINTCLIENT).size(), 1u);
  EXPECT_TRUE(seen_by(children_[1], WM_PRINTCLIENT).empty());
  EXPECT_TRUE(seen_by(host_, WM_PRINTCLIENT).empty());
}

// An update cutting across clean children: each child repaints its part of
// it and the host the rest of it, never over a child; what lies outside the
// update keeps the old picture.
TEST_P(VwinOnTest, AnUpdateAcrossChildrenRepaintsEachPartOnce) {
  constexpr COLORREF kOld = RGB(200, 0, 0), kNew = RGB(0, 200, 0), kHostNew = RGB(90, 90, 90);
  std::vector<RECT> rects;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 4; ++i) {
      // A grid of four by five children, each 40x30, with gaps of 5 pixels. The last one spans 145
      // to 185 and 150 to 180, so the host shows on all sides.
      const RECT r{10 + 45 * i, 10 + 35 * j, 10 + 45 * i + 40, 10 + 35 * j + 30};
      child(u"VwChild", r.left, r.top, r.right - r.left, r.bottom - r.top, kOld);
      rects.push_back(r);
    }
  // The second update cuts through the corners of four children. The third is exactly the gap
  // between the first two columns, 50 to 55, and must touch no child.
  const struct {
    const char* what;
    std::vector<RECT> update;
  } cases[] = {{"the whole host", {{0, 0, 200, 200}}},
               {"across four children", {{30, 20, 80, 60}}},
               {"between children", {{50, 0, 55, 200}}},
               {"two pieces", {{0, 0, 15, 15}, {120, 100, 200, 160}}}};
  for (const auto& c : cases) {
    g_host_colour = kHostColour;
    // Each case starts from a complete picture in the old colours, so nothing is left over from
    // the case before.
    for (HWND ch : children_) _uint_vwin_set_window_long(ch, GWLP_USERDATA, static_cast<LONG_PTR>(kOld));
    InvalidateRect(host_, nullptr, FALSE);
    UpdateWindow(host_);
    g_host_colour = kHostNew;
    // Changing a colour does not repaint anything. The new colours can therefore show only where
    // the update below caused a paint.
    for (HWND ch : children_) _uint_vwin_set_window_long(ch, GWLP_USERDATA, static_cast<LONG_PTR>(kNew));
    for (const RECT& u : c.update) InvalidateRect(host_, &u, FALSE);
    UpdateWindow(host_);
    plat::Pixels p;
    ASSERT_TRUE(plat::window_pixels(host_, false, p));
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        const auto inside = [x, y](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
        const bool updated = std::any_of(c.update.begin(), c.update.end(), inside);
        const bool on_child = std::any_of(rects.begin(), rects.end(), inside);
        // Four outcomes: child or host decides the pair of colours, and inside or outside the
        // update decides between new and old.
        const COLORREF want = on_child ? (updated ? kNew : kOld) : (updated ? kHostNew : kHostColour);
        const uint32_t rgb = (GetRValue(want) << 16) | (GetGValue(want) << 8) | GetBValue(want);
        // Each wrong pixel is counted, but only the first three are reported, which keeps a broken
        // paint from flooding the log.
        if ((p.argb[static_cast<size_t>(y * p.width + x)] & 0xFFFFFF) != rgb && ++wrong <= 3)
          ADD_FAILURE() << c.what << ": pixel " << x << "," << y << " is " << std::hex
                        << (p.argb[static_cast<size_t>(y * p.width + x)] & 0xFFFFFF) << ", not " << rgb << std::dec;
      }
    EXPECT_EQ(wrong, 0) << c.what;
  }
}

// A virtual child draws on its host's device context: a context opened on
// it has the child's rectangle in the host as its bounds, and a buffer
// drawn over those bounds lands on the child.
TEST_P(VwinOnTest, AChildsContextHasItsRectangleInTheHost) {
  HWND c = child(u"VwChild", 30, 20, 40, 30);
  HDC dc = _uint_vwin_get_dc(c);
  ASSERT_NE(dc, nullptr);
  ui_gc_t target{};
  // Opened on the host's device context but for the child's handle; the handle is what limits the
  // bounds to the child.
  ASSERT_EQ(_ui_gr_open_dc_gc(c, dc, &target), 0);
  ui_rect_t bounds{};
  _ui_gr_get_bounds(&target, &bounds);
  EXPECT_EQ(bounds.x, 30);
  EXPECT_EQ(bounds.y, 20);
  EXPECT_EQ(bounds.width, 40);
  EXPECT_EQ(bounds.height, 30);
  // The buffer is opened on target, so it is closed first, while target can still receive the
  // picture, and the device context is released last.
  ui_gc_t buffered{};
  ASSERT_EQ(_ui_gr_open_buffered_gc(c, &target, &buffered), 0);
  _ui_gr_set_foreground_rgb(&buffered, RGB(0, 160, 0));
  _ui_gr_fill_rectangle(&buffered, 0, bounds.x, bounds.y, bounds.width, bounds.height);
  _ui_gr_close_gc(&buffered);
  _ui_gr_close_gc(&target);
  _uint_vwin_release_dc(c, dc);
  EXPECT_EQ(pixel(30, 20), 0x00A000u);
  // The last pixel inside the child: 30 + 40 - 1 = 69 and 20 + 30 - 1 = 49.
  EXPECT_EQ(pixel(69, 49), 0x00A000u);
  EXPECT_EQ(pixel(29, 20), 0x0000C8u) << "the host beside it";
  EXPECT_EQ(pixel(5, 5), 0x0000C8u);
}

TEST_P(VwinOnTest, ChildrenOutsideTheHostAreShownAfterItGrows) {
  HWND c = child(u"VwChild", 250, 10, 20, 20);
  HWND d = child(u"VwChild", 10, 10, 20, 20);
  // The child starts at 250, beyond the host's width of 200, so it counts as not shown although it
  // was made with WS_VISIBLE.
  EXPECT_EQ(_uint_vwin_record(c)->shown, 0);
  // At 300 wide the host covers the child's 250 to 270. The record is updated during the call,
  // without a pump.
  SetWindowPos(host_, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(_uint_vwin_record(c)->shown, 1);
  // Siblings are listed in the order they were made, whether or not they were shown at first.
  EXPECT_EQ(_uint_vwin_get_window(host_, GW_CHILD), c);
  EXPECT_EQ(_uint_vwin_get_window(c, GW_HWNDNEXT), d);
  EXPECT_EQ(_uint_vwin_get_window(d, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(_uint_vwin_get_window(d, GW_HWNDFIRST), c);
}

TEST_P(VwinOnTest, ReparentingMovesTheChildBetweenLists) {
  HWND other = CreateWindowExW(0, u"VwHost", u"", WS_POPUP | WS_VISIBLE, 400, 100, 100, 100, nullptr, nullptr,
                               _uint_get_instance(), nullptr);
  HWND c = child(u"VwChild", 10, 10, 20, 20);
  // A small integer in place of a name, the way atoms are passed. It serves as a key and points to
  // no text.
  const auto* const name = reinterpret_cast<LPCWSTR>(uintptr_t{0xBEEF});
  _uint_vwin_set_prop(c, name, reinterpret_cast<HANDLE>(uintptr_t{7}));
  EXPECT_EQ(_uint_vwin_set_parent(c, other), host_);
  EXPECT_EQ(_uint_vwin_child_data(host_), nullptr);  // its last child left
  EXPECT_EQ(_uint_vwin_get_parent(c), other);
  EXPECT_EQ(_uint_vwin_get_window_long(c, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(other));
  // The property set under the old host must travel with the child.
  EXPECT_EQ(_uint_vwin_get_prop(c, name), reinterpret_cast<HANDLE>(uintptr_t{7}));
  POINT p{0, 0};
  _uint_vwin_client_to_screen(c, &p);
  // 400 + 10 across and 100 + 10 down: the child keeps its position, now relative to the new host.
  EXPECT_EQ(p.x, 410);
  EXPECT_EQ(p.y, 110);
  // The child ends with its new host, so it is dropped from children_ before TearDown.
  DestroyWindow(other);
  children_.clear();
  EXPECT_EQ(_uint_vwin_record(c), nullptr);
}

}  // namespace vwt
