// Metrics, monitors, system parameters and colours, keyboard layouts.
#include <linux/input-event-codes.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "plat/dialog.h"
#include "plat/error.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/menu.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/placement.h"
#include "plat/sizemove.h"
#include "plat/thread.h"
#include "wm_test_util.h"
#include "testkit/eventually.h"

namespace {

using wmt::WmTest;

// The tests replace the monitor layout, and the change would outlast the test that made it.
// TearDown puts the 1920 by 1080 screen back, which the next tests count on.
class Metrics : public WmTest {
 protected:
  void TearDown() override {
    plat::set_screen_size(1920, 1080);
    WmTest::TearDown();
  }
};

TEST_F(Metrics, TableAnswersWindowsTenValues) {
  // Several values follow from others. The maximised width is 1920 + 2 * (4 + 4) = 1936, the
  // screen plus the sizing frame and padding on both sides; the full-screen height is 1080 less
  // the caption's 23, or 1057; the smallest height is 23 + 16 = 39. The two indexes that name no
  // metric must answer 0.
  struct Case {
    int index;
    int value;
  };
  const Case cases[] = {
      {SM_CXSCREEN, 1920},   {SM_CYSCREEN, 1080},   {SM_CXVSCROLL, 17},     {SM_CYHSCROLL, 17},
      {SM_CYCAPTION, 23},    {SM_CXBORDER, 1},      {SM_CXFIXEDFRAME, 3},   {SM_CXFRAME, 4},
      {SM_CXPADDEDBORDER, 4}, {SM_CXICON, 32},      {SM_CYICON, 32},        {SM_CXSMICON, 16},
      {SM_CYSMICON, 16},     {SM_CYMENU, 20},       {SM_CXMENUSIZE, 19},    {SM_CYMENUSIZE, 19},
      {SM_CXDRAG, 4},        {SM_CYDRAG, 4},        {SM_CXDOUBLECLK, 4},    {SM_CXMINTRACK, 136},
      {SM_CYMINTRACK, 39},   {SM_CXEDGE, 2},        {SM_CMONITORS, 1},      {SM_CXVIRTUALSCREEN, 1920},
      {SM_CXMAXIMIZED, 1936}, {SM_CYMAXIMIZED, 1096}, {SM_CYFULLSCREEN, 1057}, {SM_MOUSEWHEELPRESENT, 1},
      {SM_XVIRTUALSCREEN, 0}, {SM_MENUDROPALIGNMENT, 0}, {1000, 0},         {-1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
}

// Two monitors: the primary at the origin with a reserved strip at its
// bottom, a second one to its left and a little lower.
const std::vector<plat::Monitor> kTwo = {
    {RECT{0, 0, 1000, 800}, RECT{0, 0, 1000, 760}},
    {RECT{-600, 100, 0, 580}, RECT{-600, 100, 0, 580}},
};

TEST_F(Metrics, TwoMonitorsAnswerByPointRectAndWindow) {
  plat::set_monitors(kTwo);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1000);
  // The virtual screen is the box around both monitors. It runs from -600 to 1000, so it is 1600
  // wide; the left monitor's 100 to 580 lies within the primary's 0 to 800, so the height stays
  // 800.
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -600);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1600);
  EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 800);
  // The maximised height comes from the work area and not from the full monitor: 760 plus a frame
  // of 8 above and below is 776.
  EXPECT_EQ(GetSystemMetrics(SM_CYMAXIMIZED), 776);
  // Drop shadows, hiding the pointer while typing and the combo-box
  // list's slide follow the settings the tests give.
  for (const bool on : {false, true}) {
    // The loop ends with true, so these settings are left on, as SystemParametersAnswerTheirCodes
    // expects to find them.
    plat::set_drop_shadow(on);
    plat::set_mouse_vanish(on);
    plat::set_combobox_animation(on);
    // Each value starts as the opposite of the expected one, so a call that succeeds without
    // writing its answer is noticed.
    BOOL shadow = !on, vanish = !on, slide = !on;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &shadow, 0));
    EXPECT_EQ(shadow != FALSE, on);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETMOUSEVANISH, 0, &vanish, 0));
    EXPECT_EQ(vanish != FALSE, on);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETCOMBOBOXANIMATION, 0, &slide, 0));
    EXPECT_EQ(slide != FALSE, on);
  }
  // So do the menu effects, each on its own.
  const bool effects[][3] = {
      {false, true, true}, {true, false, true}, {true, true, false}, {true, true, true}};
  // The first three rows switch one effect off at a time, which would expose two settings mixed up
  // with each other. The last row turns them back on for the tests that follow.
  for (const auto& e : effects) {
    plat::set_menu_effects(e[0], e[1], e[2]);
    const UINT actions[] = {SPI_GETMENUANIMATION, SPI_GETMENUFADE, SPI_GETSELECTIONFADE};
    for (int i = 0; i < 3; ++i) {
      BOOL value = !e[i];
      ASSERT_TRUE(SystemParametersInfoW(actions[i], 0, &value, 0));
      EXPECT_EQ(value != FALSE, e[i]) << i;
    }
  }
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.bottom, 760);

  std::vector<HMONITOR> handles;
  // The callbacks have no captures, because the API takes a plain function pointer; the vector
  // travels through the LPARAM. The order of the calls matters, as the checks below treat position
  // 0 as the primary and position 1 as the monitor on the left.
  ASSERT_TRUE(EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR mon, HDC, LPRECT, LPARAM data) {
        reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(mon);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&handles)));
  ASSERT_EQ(handles.size(), 2u);
  // An unknown handle gives -2 and not -1, so a wrong handle cannot pass for the expected "no
  // monitor".
  auto index_of = [&](HMONITOR mon) -> int {
    for (size_t i = 0; i < handles.size(); ++i)
      if (handles[i] == mon) return static_cast<int>(i);
    return mon == nullptr ? -1 : -2;
  };

  struct PointCase {
    POINT p;
    DWORD flags;
    int want;  // monitor index, -1 for none
  };
  // Right and bottom edges are exclusive: (999, 799) is on the primary and (1000, 799) is on none,
  // while x 0 belongs to the primary and not to the monitor ending there. (-300, 50) is 50 pixels
  // above the left monitor but 300 from the primary, so the nearest is the left one.
  const PointCase points[] = {
      {{10, 10}, MONITOR_DEFAULTTONULL, 0},      {{-1, 300}, MONITOR_DEFAULTTONULL, 1},
      {{0, 300}, MONITOR_DEFAULTTONULL, 0},      {{-300, 50}, MONITOR_DEFAULTTONULL, -1},
      {{-300, 50}, MONITOR_DEFAULTTOPRIMARY, 0}, {{-300, 50}, MONITOR_DEFAULTTONEAREST, 1},
      {{5000, 5}, MONITOR_DEFAULTTONEAREST, 0},  {{999, 799}, MONITOR_DEFAULTTONULL, 0},
      {{1000, 799}, MONITOR_DEFAULTTONULL, -1},
  };
  for (const PointCase& c : points)
    EXPECT_EQ(index_of(MonitorFromPoint(c.p, c.flags)), c.want) << c.p.x << "," << c.p.y << " " << c.flags;

  struct RectCase {
    RECT r;
    DWORD flags;
    int want;
  };
  // The larger overlap decides: the first rectangle has 500 of its 600 columns on the left
  // monitor, the second 400 of its 600 on the primary. The one at (-700, 0) touches neither and is
  // 50 pixels short of the left one on both axes. An empty rectangle counts as its corner point.
  const RectCase rects[] = {
      {{-500, 200, 100, 300}, MONITOR_DEFAULTTONULL, 1},  // more on the left one
      {{-100, 200, 500, 300}, MONITOR_DEFAULTTONULL, 0},
      {{-700, 0, -650, 50}, MONITOR_DEFAULTTONULL, -1},
      {{-700, 0, -650, 50}, MONITOR_DEFAULTTONEAREST, 1},
      {{20, 20, 20, 20}, MONITOR_DEFAULTTONULL, 0},  // empty, inside the primary
  };
  for (const RectCase& c : rects)
    EXPECT_EQ(index_of(MonitorFromRect(&c.r, c.flags)), c.want) << c.r.left << "," << c.r.top;

  for (size_t i = 0; i < handles.size(); ++i) {
    MONITORINFOEXW info{};
    // The size tells GetMonitorInfoW that the longer record with the device name was passed; the
    // plain MONITORINFO below is accepted too, but a size of 7 matches neither.
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(handles[i], &info));
    EXPECT_EQ(info.rcMonitor.left, kTwo[i].area.left);
    EXPECT_EQ(info.rcWork.bottom, kTwo[i].work.bottom);
    EXPECT_EQ(info.dwFlags, i == 0 ? MONITORINFOF_PRIMARY : 0u);
    EXPECT_EQ(std::u16string(info.szDevice), i == 0 ? u"\\\\.\\DISPLAY1" : u"\\\\.\\DISPLAY2");
  }
  MONITORINFO bad{};
  bad.cbSize = 7;
  EXPECT_FALSE(GetMonitorInfoW(handles[0], &bad));
  bad.cbSize = sizeof bad;
  EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(uintptr_t{99}), &bad));

  // A clip rectangle cuts what the procedure gets, and skips monitors outside it.
  std::vector<RECT> seen;
  // The clip lies across the shared edge at x 0, so both monitors are reported and each with its
  // own part: 0 to 50 for the primary and -50 to 0 for the left one.
  const RECT clip{-50, 150, 50, 160};
  EnumDisplayMonitors(
      nullptr, &clip,
      [](HMONITOR, HDC, LPRECT r, LPARAM data) {
        reinterpret_cast<std::vector<RECT>*>(data)->push_back(*r);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].left, 0);
  EXPECT_EQ(seen[0].right, 50);
  EXPECT_EQ(seen[1].left, -50);
  EXPECT_EQ(seen[1].right, 0);

  // The window sits mostly on the left monitor.
  HWND w = windows_.make(wmt::recording_class(u"MetricsWindow"), 0, -400, 200, 500, 100);
  // The window spans x -400 to 100, so 400 of its 500 columns are on the left monitor.
  EXPECT_EQ(index_of(MonitorFromWindow(w, MONITOR_DEFAULTTONULL)), 1);

  // The pointer ranges over the whole virtual screen.
  plat::inject_mouse_move(-700, 900);
  // The injected point (-700, 900) lies outside the virtual screen and is brought to its nearest
  // pixel: x -600 is the left edge, and y 799 is the last row, since the bottom edge 800 is
  // exclusive.
  POINT p{};
  GetCursorPos(&p);
  EXPECT_EQ(p.x, -600);
  EXPECT_EQ(p.y, 799);
  // Leaves the pointer at a point that also exists on the single screen TearDown restores.
  plat::inject_mouse_move(10, 10);
}

TEST_F(Metrics, SystemParametersAnswerTheirCodes) {
  struct Case {
    UINT action;
    UINT value;
  };
  const Case cases[] = {
      {SPI_GETWHEELSCROLLLINES, 3}, {SPI_GETWHEELSCROLLCHARS, 3}, {SPI_GETMENUDROPALIGNMENT, 0},
      {SPI_GETKEYBOARDCUES, 0},     {SPI_GETMENUANIMATION, 1},    {SPI_GETCOMBOBOXANIMATION, 1},
      {SPI_GETMENUFADE, 1},         {SPI_GETSELECTIONFADE, 1},    {SPI_GETTOOLTIPANIMATION, 1},
      {SPI_GETTOOLTIPFADE, 1},      {SPI_GETMOUSEVANISH, 1},      {SPI_GETDROPSHADOW, 1},
  };
  for (const Case& c : cases) {
    // 77 is not among the expected values, so an answer that was never written shows up.
    UINT v = 77;
    ASSERT_TRUE(SystemParametersInfoW(c.action, 0, &v, 0)) << c.action;
    EXPECT_EQ(v, c.value) << c.action;
  }
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.right, 1920);
  EXPECT_EQ(work.bottom, 1080);
  HIGHCONTRASTW hc{};
  hc.cbSize = sizeof hc;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0));
  EXPECT_EQ(hc.dwFlags & HCF_HIGHCONTRASTON, 0u);
  // The failing calls cover a structure size that does not fit, a missing output pointer and an
  // action code the function does not know.
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, 3, &hc, 0));
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoW(0xBEEF, 0, &work, 0));
}

TEST_F(Metrics, SysColorChangeReachesEveryTopLevelWindowAndTheBrushes) {
  // The system colours are shared by the whole process, so the old values are kept and put back at
  // the end of the test.
  const COLORREF old_face = GetSysColor(COLOR_BTNFACE);
  const COLORREF old_text = GetSysColor(COLOR_BTNTEXT);
  EXPECT_EQ(old_face, RGB(240, 240, 240));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 120, 215));
  // Taken before the change. The handle must stay the same afterwards and paint in the new colour,
  // because programs hold on to system brushes without asking again.
  const HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);

  HWND mine = windows_.make(wmt::recording_class(u"MetricsWindow"), 0, 0, 0, 10, 10);
  // A window of another thread gets it through its own queue.
  std::atomic<int> other_got{0};
  // Both events are manual-reset and start unsignalled. made tells this thread that the other
  // window is ready, and quit ends the other thread's message loop.
  HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread other([&] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // A window procedure cannot capture, so the counter's address is read from the window's user
    // data. It is read for WM_SYSCOLORCHANGE alone, since the messages sent during creation arrive
    // before the address has been stored.
    wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
      if (msg == WM_SYSCOLORCHANGE)
        reinterpret_cast<std::atomic<int>*>(GetWindowLongPtrW(h, GWLP_USERDATA))->fetch_add(1);
      return DefWindowProcW(h, msg, wp, lp);
    };
    wc.lpszClassName = u"MetricsOtherThread";
    RegisterClassExW(&wc);
    HWND w = CreateWindowExW(0, u"MetricsOtherThread", u"", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&other_got));
    // Signalled after the user data is in place, so the colour change that follows cannot reach
    // the procedure while the address is still missing.
    SetEvent(made);
    while (MsgWaitForMultipleObjectsEx(1, &quit, 10000, QS_ALLINPUT, 0) != WAIT_OBJECT_0) wmt::pump();
    // A window has to be destroyed by the thread that created it, hence here and not after the
    // join.
    DestroyWindow(w);
  });
  ASSERT_EQ(WaitForSingleObject(made, zvt::kHangMs), WAIT_OBJECT_0);

  // Index 99 names no system colour; the two valid entries in the same call must still take
  // effect.
  plat::set_sys_colors({COLOR_BTNFACE, COLOR_BTNTEXT, 99}, {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)});
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
  EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(4, 5, 6));
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);  // the same brush, in its new colour
  // Fills a small bitmap and reads a pixel back, since the handle alone does not reveal the colour
  // the brush paints with.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(dc, 4, 4);
  HGDIOBJ old_bm = SelectObject(dc, bm);
  const RECT all{0, 0, 4, 4};
  FillRect(dc, &all, face);
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(1, 2, 3));
  SelectObject(dc, old_bm);
  DeleteObject(bm);
  DeleteDC(dc);
  // This thread has not pumped messages since the change, so its own window must have been told
  // before set_sys_colors returned.
  EXPECT_EQ(wmt::seen_by(mine, {WM_SYSCOLORCHANGE}).size(), 1u);

  // The other window hears of the change when its own thread next handles messages, so the count
  // is awaited. It is compared with 1 after that to catch a second delivery.
  EXPECT_TRUE(zvt::eventually([&] { return other_got.load() != 0; }));
  EXPECT_EQ(other_got.load(), 1);
  SetEvent(quit);
  // The other thread uses other_got and quit, which live in this function, so it must have ended
  // before the handles are closed and the counter goes out of scope.
  other.join();
  CloseHandle(made);
  CloseHandle(quit);
  plat::set_sys_colors({COLOR_BTNFACE, COLOR_BTNTEXT}, {old_face, old_text});
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), old_face);
}

TEST(KeyboardLayouts, ListActivateAndCycle) {
  // The low word of a layout handle holds the language and the high word the layout; for these
  // three both words are the same.
  const HKL us = reinterpret_cast<HKL>(uintptr_t{0x04090409});
  const HKL de = reinterpret_cast<HKL>(uintptr_t{0x04070407});
  const HKL fr = reinterpret_cast<HKL>(uintptr_t{0x040C040C});
  EXPECT_EQ(GetKeyboardLayout(0), us);
  EXPECT_EQ(GetKeyboardLayoutList(0, nullptr), 1);
  plat::set_keyboard_layouts({us, de, fr});
  HKL list[3] = {};
  EXPECT_EQ(GetKeyboardLayoutList(0, nullptr), 3);
  // With room for two, the function must write two entries and return 2. The third stays null,
  // which shows that it kept within the given length.
  EXPECT_EQ(GetKeyboardLayoutList(2, list), 2);
  EXPECT_EQ(list[1], de);
  EXPECT_EQ(list[2], nullptr);
  struct Step {
    HKL ask;
    HKL answer;  // the layout active before
    HKL active;
  };
  // The steps build on each other, with the list in the order us, de, fr. HKL_NEXT from fr wraps
  // round to us, and HKL_PREV from us wraps back to fr. The last step asks for a layout that is
  // not in the list: the answer is null and us remains active.
  const Step steps[] = {
      {fr, us, fr},          {HKL_NEXT, fr, us}, {HKL_PREV, us, fr},
      {HKL_PREV, fr, de},    {us, de, us},
      {reinterpret_cast<HKL>(uintptr_t{0x04110411}), nullptr, us},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(ActivateKeyboardLayout(s.ask, KLF_SETFORPROCESS), s.answer);
    EXPECT_EQ(GetKeyboardLayout(GetCurrentThreadId()), s.active);
  }
  // Puts back the single layout that the start of this test and later uses of GetKeyboardLayout(0)
  // rely on.
  plat::set_keyboard_layouts({us});
}

TEST(KeyboardLayouts, KeysMapToTheKernelsScanCodes) {
  // The kernel numbers the keys of a PC keyboard by their set-1 scan codes.
  struct Case {
    int vk;
    UINT key;
  };
  const Case cases[] = {
      {VK_ESCAPE, KEY_ESC},         {'1', KEY_1},           {'0', KEY_0},
      {VK_OEM_MINUS, KEY_MINUS},    {VK_OEM_PLUS, KEY_EQUAL}, {VK_BACK, KEY_BACKSPACE},
      {VK_TAB, KEY_TAB},            {'Q', KEY_Q},           {'P', KEY_P},
      {VK_OEM_4, KEY_LEFTBRACE},    {VK_OEM_6, KEY_RIGHTBRACE}, {VK_RETURN, KEY_ENTER},
      {VK_CONTROL, KEY_LEFTCTRL},   {'A', KEY_A},           {'L', KEY_L},
      {VK_OEM_1, KEY_SEMICOLON},    {VK_OEM_7, KEY_APOSTROPHE}, {VK_OEM_3, KEY_GRAVE},
      {VK_LSHIFT, KEY_LEFTSHIFT},   {VK_OEM_5, KEY_BACKSLASH}, {'Z', KEY_Z},
      {'M', KEY_M},                 {VK_OEM_COMMA, KEY_COMMA}, {VK_OEM_PERIOD, KEY_DOT},
      {VK_OEM_2, KEY_SLASH},        {VK_RSHIFT, KEY_RIGHTSHIFT}, {VK_MENU, KEY_LEFTALT},
      {VK_SPACE, KEY_SPACE},        {VK_CAPITAL, KEY_CAPSLOCK}, {VK_F1, KEY_F1},
      {VK_F10, KEY_F10},            {VK_F12, KEY_F12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapVirtualKeyW(c.vk, MAPVK_VK_TO_VSC), c.key) << c.vk;
    const UINT back = MapVirtualKeyW(c.key, MAPVK_VSC_TO_VK);
    // The plain reverse mapping does not tell left from right, so both Shift keys come back as
    // VK_SHIFT. VK_CONTROL and VK_MENU in the table are already the general codes and return
    // unchanged.
    const UINT generic = c.vk == VK_LSHIFT || c.vk == VK_RSHIFT ? VK_SHIFT : static_cast<UINT>(c.vk);
    EXPECT_EQ(back, generic) << c.vk;
  }
}

TEST(KeyboardLayouts, MapVirtualKeyKinds) {
  // Extended keys share a scan code with another key and differ by an 0xE0 prefix, which only the
  // _EX kinds report: right Control is 0x1D in the plain mapping and 0xE01D in the extended one.
  // The plain reverse mapping refuses a prefixed code with 0, and so do an unknown mapping type
  // and a key code above 0xFF.
  struct Case {
    UINT code;
    UINT type;
    UINT want;
  };
  const Case cases[] = {
      {VK_RCONTROL, MAPVK_VK_TO_VSC, 0x1D},   {VK_RCONTROL, MAPVK_VK_TO_VSC_EX, 0xE01D},
      {VK_HOME, MAPVK_VK_TO_VSC_EX, 0xE047},  {'A', MAPVK_VK_TO_VSC_EX, 0x1E},
      {0x38, MAPVK_VSC_TO_VK, VK_MENU},       {0x38, MAPVK_VSC_TO_VK_EX, VK_LMENU},
      {0xE038, MAPVK_VSC_TO_VK_EX, VK_RMENU}, {0xE01D, MAPVK_VSC_TO_VK_EX, VK_RCONTROL},
      {0x1D, MAPVK_VSC_TO_VK_EX, VK_LCONTROL}, {0x36, MAPVK_VSC_TO_VK_EX, VK_RSHIFT},
      {0x2A, MAPVK_VSC_TO_VK_EX, VK_LSHIFT},  {0x47, MAPVK_VSC_TO_VK, VK_HOME},
      {0xE038, MAPVK_VSC_TO_VK, 0},           {0x7F, MAPVK_VSC_TO_VK, 0},
      {'A', MAPVK_VK_TO_CHAR, 'A'},           {'7', MAPVK_VK_TO_CHAR, '7'},
      {VK_OEM_1, MAPVK_VK_TO_CHAR, ';'},      {VK_OEM_2, MAPVK_VK_TO_CHAR, '/'},
      {VK_SPACE, MAPVK_VK_TO_CHAR, ' '},      {VK_RETURN, MAPVK_VK_TO_CHAR, '\r'},
      {VK_LEFT, MAPVK_VK_TO_CHAR, 0},         {0x1E, 9, 0},
      {0x100, MAPVK_VK_TO_VSC, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MapVirtualKeyW(c.code, c.type), c.want) << c.code << " " << c.type;
  EXPECT_EQ(MapVirtualKeyExW(VK_RSHIFT, MAPVK_VK_TO_VSC, GetKeyboardLayout(0)), 0x36u);
}

TEST(FrameInsets, AdjustWindowRectGivesTheInsetsOfEachStyle) {
  // The insets add up from the metrics. A sizing frame is 4 + 4 = 8, and with the caption of 23
  // the top is 31; a menu adds 20 and makes it 51. Without a sizing frame a caption has the fixed
  // frame of 3, so its top is 26. A client edge adds 2 on every side, turning 8 into 10.
  struct Case {
    DWORD style;
    DWORD ex_style;
    BOOL menu;
    RECT insets;  // left, top, right, bottom
  };
  const Case cases[] = {
      {WS_CAPTION | WS_THICKFRAME, 0, FALSE, {8, 31, 8, 8}},
      {WS_OVERLAPPEDWINDOW, 0, FALSE, {8, 31, 8, 8}},
      {WS_OVERLAPPEDWINDOW, 0, TRUE, {8, 51, 8, 8}},
      {WS_CAPTION, 0, FALSE, {3, 26, 3, 3}},
      {WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, FALSE, {3, 26, 3, 3}},
      {WS_BORDER, 0, FALSE, {1, 1, 1, 1}},
      {WS_POPUP | WS_BORDER, 0, FALSE, {1, 1, 1, 1}},
      {WS_DLGFRAME, 0, FALSE, {3, 3, 3, 3}},
      {WS_POPUP, 0, FALSE, {0, 0, 0, 0}},
      {WS_POPUP, WS_EX_DLGMODALFRAME, FALSE, {3, 3, 3, 3}},
      {WS_CHILD, WS_EX_CLIENTEDGE, FALSE, {2, 2, 2, 2}},
      {WS_CHILD | WS_BORDER, WS_EX_STATICEDGE, FALSE, {2, 2, 2, 2}},
      {WS_THICKFRAME, WS_EX_CLIENTEDGE, FALSE, {10, 10, 10, 10}},
      {WS_CAPTION | WS_THICKFRAME, WS_EX_TOOLWINDOW, FALSE, {8, 31, 8, 8}},
      {WS_POPUP, 0, TRUE, {0, 20, 0, 0}},
  };
  for (const Case& c : cases) {
    // Starting away from the origin shows that the function grows the given rectangle and does not
    // write absolute insets.
    RECT r{100, 200, 300, 400};
    ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.ex_style));
    EXPECT_EQ(100 - r.left, c.insets.left) << std::hex << c.style << " " << c.ex_style;
    EXPECT_EQ(200 - r.top, c.insets.top) << std::hex << c.style << " " << c.ex_style;
    EXPECT_EQ(r.right - 300, c.insets.right) << std::hex << c.style << " " << c.ex_style;
    EXPECT_EQ(r.bottom - 400, c.insets.bottom) << std::hex << c.style << " " << c.ex_style;
  }
  EXPECT_FALSE(AdjustWindowRectEx(nullptr, WS_CAPTION, FALSE, 0));
  RECT r{0, 0, 10, 10};
  ASSERT_TRUE(AdjustWindowRect(&r, WS_CAPTION, FALSE));
  EXPECT_EQ(r.top, -26);
}

class Frame : public WmTest {};

TEST_F(Frame, ClientAreaFollowsTheStylesAndAgreesWithAdjustWindowRect) {
  struct Case {
    DWORD style;
    DWORD ex_style;
  };
  // The table mixes frames, edges and scroll bars, because the client area comes from the window's
  // own frame calculation while the expectation is worked out from AdjustWindowRectEx. The two
  // have to agree for each combination.
  const Case cases[] = {
      {WS_OVERLAPPEDWINDOW, 0}, {WS_CAPTION, 0},           {WS_POPUP | WS_BORDER, 0}, {WS_POPUP, 0},
      {WS_POPUP, WS_EX_CLIENTEDGE}, {WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW}, {WS_POPUP | WS_DLGFRAME, 0},
      {WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0}, {WS_POPUP | WS_HSCROLL | WS_VSCROLL, 0},
      {WS_POPUP | WS_BORDER | WS_HSCROLL, WS_EX_CLIENTEDGE},
  };
  const char16_t* cls = wmt::recording_class(u"FrameWindow");
  for (const Case& c : cases) {
    // Messages of the previous window are dropped, so that last() below finds what the new window
    // received while it was being created.
    wmt::t_seen.clear();
    HWND w = CreateWindowExW(c.ex_style, cls, u"", c.style, 100, 50, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    RECT want{0, 0, 0, 0};
    // Growing an empty rectangle leaves the insets themselves. WS_OVERLAPPEDWINDOW gives {-8, -31,
    // 8, 8}, so a 300 by 200 window has a client area of 300 - 8 - 8 = 284 by 200 - 8 - 31 = 161.
    AdjustWindowRectEx(&want, c.style, FALSE, c.ex_style);  // the insets, negative on the left and top
    // Scroll bars (SM_CXVSCROLL, SM_CYHSCROLL 17) lie inside the frame, outside AdjustWindowRectEx.
    want.right += (c.style & WS_VSCROLL) != 0 ? 17 : 0;
    want.bottom += (c.style & WS_HSCROLL) != 0 ? 17 : 0;
    RECT client{}, window{};
    GetClientRect(w, &client);
    GetWindowRect(w, &window);
    EXPECT_EQ(window.left, 100);
    EXPECT_EQ(window.bottom, 250);
    EXPECT_EQ(client.right, 300 - want.right + want.left) << std::hex << c.style;
    EXPECT_EQ(client.bottom, 200 - want.bottom + want.top) << std::hex << c.style;
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    // The left and top insets are negative, so subtracting them moves the origin inwards: 100 + 8
    // = 108 and 50 + 31 = 81 for an overlapped window.
    EXPECT_EQ(origin.x, 100 - want.left);
    EXPECT_EQ(origin.y, 50 - want.top);
    // WM_SIZE and WM_MOVE tell the client area.
    const wmt::Seen* size = wmt::last(w, WM_SIZE);
    const wmt::Seen* move = wmt::last(w, WM_MOVE);
    ASSERT_NE(size, nullptr);
    ASSERT_NE(move, nullptr);
    // WM_SIZE carries the client size and WM_MOVE the screen position of the client origin, not
    // the outer rectangle of the window.
    EXPECT_EQ(size->lparam, MAKELPARAM(client.right, client.bottom));
    EXPECT_EQ(move->lparam, MAKELPARAM(origin.x, origin.y));
    // A new size asks again and keeps the frame.
    wmt::t_seen.clear();
    SetWindowPos(w, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The order counts: the window may alter the change first, then the client area is calculated,
    // and the size is reported last, as part of handling WM_WINDOWPOSCHANGED.
    EXPECT_EQ(wmt::seen_by(w, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}));
    GetClientRect(w, &client);
    // The window is 100 wider and 100 higher while the insets stay, so the client area must grow
    // by the same 100 each way.
    EXPECT_EQ(client.right, 400 - want.right + want.left);
    EXPECT_EQ(client.bottom, 300 - want.bottom + want.top);
    DestroyWindow(w);
  }
}

TEST_F(Frame, NewStylesTakeEffectWithFrameChanged) {
  HWND w = windows_.make(wmt::recording_class(u"FrameWindow"), WS_POPUP, 0, 0, 200, 100);
  RECT client{};
  GetClientRect(w, &client);
  EXPECT_EQ(client.bottom, 100);
  // Writing the style changes the stored bits but not the client rectangle, which is recalculated
  // when SetWindowPos is told SWP_FRAMECHANGED.
  SetWindowLongPtrW(w, GWL_STYLE, WS_POPUP | WS_CAPTION);
  GetClientRect(w, &client);
  EXPECT_EQ(client.bottom, 100);  // not before the frame is recalculated
  SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  GetClientRect(w, &client);
  // The caption with its fixed frame takes 26 at the top and 3 at the other three sides, which
  // leaves 71 rows and 194 columns.
  EXPECT_EQ(client.bottom, 100 - 26 - 3);
  EXPECT_EQ(client.right, 200 - 6);
}

TEST_F(Frame, HitTestNamesEachPartOfTheFrame) {
  // 400 x 300 at (100, 100): a sizing frame of 8, the caption from y 8 to
  // 31, buttons of 36 x 22 from the right, the icon 22 wide at the left.
  struct Case {
    DWORD style;
    DWORD ex_style;
    POINT at;  // window coordinates
    LRESULT hit;
  };
  // With the sizing frame the buttons end at x 392: close from 356, maximise from 320, minimise
  // from 284, so 280 is caption again. The dialog style has a frame of 3, so its close box runs
  // from 361 to 397 and the place to its left is 325 to 361.
  const DWORD kMain = WS_OVERLAPPEDWINDOW;
  const DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // Corners reach further along an edge than the frame is thick: (20, 3) still sizes the top-left
  // corner, while (30, 297) is plain bottom. A minimise box takes the room of the help button, so
  // x 345 then names the maximise box. Where two scroll bars meet, a sizeable window answers
  // HTSIZE and a fixed one HTBORDER; with one bar alone, that bar fills the corner.
  const Case cases[] = {
      {kMain, 0, {200, 150}, HTCLIENT},   {kMain, 0, {200, 20}, HTCAPTION},   {kMain, 0, {10, 20}, HTSYSMENU},
      {kMain, 0, {380, 20}, HTCLOSE},     {kMain, 0, {355, 20}, HTMAXBUTTON}, {kMain, 0, {300, 20}, HTMINBUTTON},
      {kMain, 0, {280, 20}, HTCAPTION},   {kMain, 0, {200, 3}, HTTOP},        {kMain, 0, {200, 296}, HTBOTTOM},
      {kMain, 0, {2, 150}, HTLEFT},       {kMain, 0, {397, 150}, HTRIGHT},    {kMain, 0, {2, 2}, HTTOPLEFT},
      {kMain, 0, {20, 3}, HTTOPLEFT},     {kMain, 0, {3, 20}, HTTOPLEFT},     {kMain, 0, {397, 2}, HTTOPRIGHT},
      {kMain, 0, {2, 297}, HTBOTTOMLEFT}, {kMain, 0, {397, 280}, HTBOTTOMRIGHT}, {kMain, 0, {30, 297}, HTBOTTOM},
      {kMain, 0, {400, 150}, HTNOWHERE},  {kMain, 0, {-1, 150}, HTNOWHERE},
      {kDialog, 0, {1, 150}, HTBORDER},   {kDialog, 0, {200, 1}, HTBORDER},   {kDialog, 0, {200, 10}, HTCAPTION},
      {kDialog, 0, {390, 10}, HTCLOSE},   {kDialog, 0, {340, 10}, HTCAPTION}, {kDialog, 0, {5, 10}, HTSYSMENU},
      {kDialog, WS_EX_DLGMODALFRAME, {5, 10}, HTCAPTION},
      {kDialog, WS_EX_CONTEXTHELP, {345, 10}, HTHELP},
      {kDialog | WS_MINIMIZEBOX, WS_EX_CONTEXTHELP, {345, 10}, HTMAXBUTTON},
      {WS_POPUP | WS_CAPTION, 0, {390, 10}, HTCAPTION},  // no system menu, no buttons
      {WS_POPUP | WS_BORDER, 0, {0, 0}, HTBORDER},       {WS_POPUP, 0, {0, 0}, HTCLIENT},
      {WS_POPUP | WS_THICKFRAME, 0, {200, 2}, HTTOP},
      // Scroll bars of 17 right of and below the client area (to 375, 275).
      {kMain | WS_VSCROLL | WS_HSCROLL, 0, {380, 150}, HTVSCROLL},
      {kMain | WS_VSCROLL | WS_HSCROLL, 0, {200, 280}, HTHSCROLL},
      {kMain | WS_VSCROLL | WS_HSCROLL, 0, {380, 280}, HTSIZE},
      {kMain | WS_VSCROLL | WS_HSCROLL, 0, {374, 274}, HTCLIENT},
      {kMain | WS_VSCROLL, 0, {380, 290}, HTVSCROLL},      {kMain | WS_VSCROLL, 0, {380, 295}, HTBOTTOMRIGHT},
      {WS_POPUP | WS_VSCROLL, 0, {390, 299}, HTVSCROLL},
      {WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, {390, 290}, HTBORDER},
      {WS_POPUP | WS_HSCROLL, 0, {390, 290}, HTHSCROLL},
  };
  const char16_t* cls = wmt::recording_class(u"FrameWindow");
  for (const Case& c : cases) {
    HWND w = CreateWindowExW(c.ex_style, cls, u"", c.style, 100, 100, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // WM_NCHITTEST takes screen coordinates, so the window's position of (100, 100) is added.
    // Points outside the window, such as x -1 or 400, must answer HTNOWHERE.
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(100 + c.at.x, 100 + c.at.y)), c.hit)
        << std::hex << c.style << " " << c.ex_style << std::dec << " at " << c.at.x << "," << c.at.y;
    DestroyWindow(w);
  }
}

TEST_F(Frame, TitleBarInfoGivesTheCaptionButtonsWhereTheHitTestFindsThem) {
  // A button the style does not provide is invisible and has no rectangle. One that is shown
  // greyed because its partner exists is unavailable, but it still takes up its place.
  constexpr DWORD kShown = 0, kOff = STATE_SYSTEM_UNAVAILABLE, kNone = STATE_SYSTEM_INVISIBLE;
  struct Case {
    DWORD style;
    DWORD ex_style;
    DWORD states[4];  // minimize, maximize, help, close
  };
  const DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const Case cases[] = {
      {WS_OVERLAPPEDWINDOW, 0, {kShown, kShown, kNone, kShown}},
      {kDialog | WS_THICKFRAME, WS_EX_CONTEXTHELP, {kNone, kNone, kShown, kShown}},
      {kDialog | WS_MAXIMIZEBOX, 0, {kOff, kShown, kNone, kShown}},
      {kDialog, WS_EX_TOOLWINDOW, {kNone, kNone, kNone, kShown}},
      {WS_POPUP | WS_CAPTION, 0, {kNone, kNone, kNone, kNone}},
  };
  // In the same order as states, so that hits[k] is the answer expected in the middle of button k.
  const LRESULT hits[] = {HTMINBUTTON, HTMAXBUTTON, HTHELP, HTCLOSE};
  const char16_t* cls = wmt::recording_class(u"FrameWindow");
  for (const Case& c : cases) {
    HWND w = CreateWindowExW(c.ex_style, cls, u"", c.style, 100, 100, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    const bool tool = (c.ex_style & WS_EX_TOOLWINDOW) != 0;
    TITLEBARINFOEX info{};
    info.cbSize = sizeof info;
    ASSERT_EQ(SendMessageW(w, WM_GETTITLEBARINFOEX, 0, reinterpret_cast<LPARAM>(&info)), 1);
    EXPECT_EQ(info.rgstate[0], 0u);
    for (int k = 0; k < 4; ++k) {
      // Elements 0 and 1 of the record are the title bar itself and a reserved one; the four
      // buttons start at 2, hence the shift.
      const RECT& r = info.rgrect[k + 2];
      EXPECT_EQ(info.rgstate[k + 2], c.states[k]) << std::hex << c.style << " element " << k + 2;
      if (c.states[k] == kNone) {
        EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) << k + 2;
        continue;
      }
      EXPECT_EQ(r.right - r.left, GetSystemMetrics(tool ? SM_CXSMSIZE : SM_CXSIZE)) << k + 2;
      EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(tool ? SM_CYSMSIZE : SM_CYSIZE)) << k + 2;
      // Ties the two answers together: the middle of the reported rectangle must hit the same
      // button. This holds for an unavailable button as well, which keeps its hit code.
      const POINT mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(mid.x, mid.y)), hits[k])
          << std::hex << c.style << " element " << k + 2;
    }
    // The title bar holds the buttons and starts past the icon.
    const RECT& bar = info.rcTitleBar;
    // The first pixel of the title bar is caption and the one before it is not: there lies the
    // icon when the window has a system menu and is no tool window, and otherwise the border.
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(bar.left, bar.top)), HTCAPTION)
        << std::hex << c.style;
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(bar.left - 1, bar.top)),
              (c.style & WS_SYSMENU) != 0 && !tool ? HTSYSMENU : HTBORDER)
        << std::hex << c.style;
    // The window spans x 100 to 500, and the bar ends where the frame begins: 492 with a sizing
    // frame of 8, 497 with the fixed frame of 3.
    EXPECT_EQ(bar.right, 100 + 400 - ((c.style & WS_THICKFRAME) != 0 ? 8 : 3));
    EXPECT_TRUE(info.rgrect[0].right == 0 && info.rgrect[1].right == 0)
        << "element 0 and 1 have no rectangle";
    DestroyWindow(w);
  }
  // A record of another size is not filled.
  HWND w = windows_.make(cls, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100);
  TITLEBARINFOEX info{};
  // With a size that does not match, the answer is 0 and the zeroed record stays as it was,
  // checked on the close button's rectangle.
  info.cbSize = sizeof info - 4;
  EXPECT_EQ(SendMessageW(w, WM_GETTITLEBARINFOEX, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.rgrect[5].right, 0);
}

TEST_F(Frame, ChildrenAndDrawingLieInTheClientArea) {
  const char16_t* cls = wmt::recording_class(u"FrameWindow");
  HWND top = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  HWND child = windows_.make(cls, WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 50, 40, top);
  RECT r{};
  GetWindowRect(child, &r);
  // A child's position counts from its parent's client origin, which is 8 right of and 31 below
  // the window's corner; the child's own border then adds 1 for its client origin.
  EXPECT_EQ(r.left, 100 + 8 + 10);
  EXPECT_EQ(r.top, 100 + 31 + 10);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  EXPECT_EQ(p.x, 100 + 8 + 10 + 1);
  EXPECT_EQ(p.y, 100 + 31 + 10 + 1);
  EXPECT_EQ(WindowFromPoint(POINT{r.left + 5, r.top + 5}), child);
  EXPECT_EQ(WindowFromPoint(POINT{150, 110}), top);  // the caption
  // The child's corner is its one-pixel border and not its client area, so the frame calculation
  // applies to children too.
  EXPECT_EQ(SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(r.left, r.top)), HTBORDER);

  // A client context draws at the client origin, a window context at the
  // window's corner; the whole picture shows both.
  HDC dc = GetDC(child);
  const RECT dot{0, 0, 1, 1};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // One red pixel goes through the child's client context and one blue pixel through the top
  // window's window context. Where they turn up in the two pictures shows each context's origin.
  FillRect(dc, &dot, red);
  ReleaseDC(child, dc);
  dc = GetWindowDC(top);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &dot, blue);
  ReleaseDC(top, dc);
  plat::Pixels whole, client;
  ASSERT_TRUE(plat::window_pixels(top, true, whole));
  ASSERT_TRUE(plat::window_pixels(top, false, client));
  EXPECT_EQ(whole.width, 300);
  EXPECT_EQ(whole.height, 200);
  // The client picture is smaller by the frame: 300 - 16 = 284 wide and 200 - 31 - 8 = 161 high.
  EXPECT_EQ(client.width, 284);
  EXPECT_EQ(client.height, 161);
  auto at = [](const plat::Pixels& px, int x, int y) { return px.argb[static_cast<size_t>(y * px.width + x)]; };
  EXPECT_EQ(at(whole, 0, 0), 0xFF0000FFu);
  // The red pixel sits at the child's position, 10, plus its border, 1, in the client picture; in
  // the whole picture the frame's 8 and 31 are added.
  EXPECT_EQ(at(whole, 8 + 10 + 1, 31 + 10 + 1), 0xFFFF0000u);
  EXPECT_EQ(at(client, 10 + 1, 10 + 1), 0xFFFF0000u);
  DeleteObject(red);
  DeleteObject(blue);
}

TEST_F(Frame, PointerOverTheFrameGivesFrameMessagesAndCursors) {
  // A static initialiser registers the class once. The I-beam as class cursor makes the client
  // area distinguishable from the frame, which uses the arrow and the sizing cursors.
  static const char16_t* cls = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = wmt::recording_proc;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_IBEAM));
    wc.lpszClassName = u"FrameCursorWindow";
    EXPECT_NE(RegisterClassExW(&wc), 0);
    return u"FrameCursorWindow";
  }();
  HWND w = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
  // Clears what creation left in the queue, so that the first message taken below is the injected
  // pointer move.
  wmt::pump();
  struct Case {
    POINT at;  // screen
    UINT message;
    WPARAM wparam;
    WORD cursor;
  };
  const Case cases[] = {
      {{300, 120}, WM_NCMOUSEMOVE, HTCAPTION, IDC_ARROW},
      {{300, 250}, WM_MOUSEMOVE, 0, IDC_IBEAM},
      {{103, 250}, WM_NCMOUSEMOVE, HTLEFT, IDC_SIZEWE},
      {{300, 397}, WM_NCMOUSEMOVE, HTBOTTOM, IDC_SIZENS},
      {{497, 397}, WM_NCMOUSEMOVE, HTBOTTOMRIGHT, IDC_SIZENWSE},
      {{102, 397}, WM_NCMOUSEMOVE, HTBOTTOMLEFT, IDC_SIZENESW},
  };
  for (const Case& c : cases) {
    wmt::t_seen.clear();
    plat::inject_mouse_move(c.at.x, c.at.y);
    MSG msg{};
    // Taking the message already performs the hit test and sends WM_SETCURSOR. The cursor can
    // therefore be checked below without dispatching the message.
    ASSERT_TRUE(PeekMessageW(&msg, w, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, c.message) << c.at.x << "," << c.at.y;
    EXPECT_EQ(msg.wParam, c.wparam) << c.at.x << "," << c.at.y;
    if (c.message == WM_NCMOUSEMOVE) {
      // Frame messages give the pointer in screen coordinates, while client messages use client
      // coordinates.
      EXPECT_EQ(msg.lParam, MAKELPARAM(c.at.x, c.at.y));
    }
    EXPECT_EQ(wmt::seen_by(w), (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR}));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, MAKEINTRESOURCEW(c.cursor))) << c.at.x << "," << c.at.y;
  }
  // A press on the caption comes as the frame's press, in screen coordinates.
  plat::inject_mouse_move(300, 120);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  std::vector<UINT> taken;
  MSG msg{};
  // The messages are removed but not dispatched, so the press on the caption is observed without
  // starting a move loop. WM_PAINT is left out because a visible window may get it at any point.
  while (PeekMessageW(&msg, w, 0, 0, PM_REMOVE))
    if (msg.message != WM_PAINT) taken.push_back(msg.message);
  EXPECT_EQ(taken, (std::vector<UINT>{WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP}));

  // A child's parent chooses the cursor first.
  HWND child = windows_.make(cls, WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, w);
  // Replies in place of the default handling. The child's own procedure passes WM_SETCURSOR to its
  // parent first, and the TRUE from here ends the matter, so the hand stays and the child's I-beam
  // is not set.
  wmt::t_answer = [w](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
    if (h != w || m != WM_SETCURSOR) return false;
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_HAND)));
    r = TRUE;
    return true;
  };
  // The child's client area starts at screen (118, 141), since it has no border, so this point
  // (128, 151) is (10, 10) inside it.
  plat::inject_mouse_move(100 + 8 + 20, 100 + 31 + 20);
  ASSERT_TRUE(PeekMessageW(&msg, child, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_MOUSEMOVE);
  EXPECT_EQ(msg.lParam, MAKELPARAM(10, 10));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_HAND)));
  // With the capture the pointer stays the client's.
  wmt::t_answer = nullptr;
  // While a window holds the capture, the pointer is neither hit-tested nor given a new cursor.
  // The move arrives in client coordinates even over the caption, where y is negative: 120 - 131 =
  // -11.
  SetCapture(w);
  wmt::t_seen.clear();
  plat::inject_mouse_move(300, 120);
  ASSERT_TRUE(PeekMessageW(&msg, w, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_MOUSEMOVE);
  EXPECT_EQ(msg.lParam, MAKELPARAM(300 - 108, 120 - 131));
  EXPECT_TRUE(wmt::seen_by(w, {WM_NCHITTEST, WM_SETCURSOR}).empty());
  ReleaseCapture();
}

// Turns a system colour into the opaque ARGB value of captured pixels, with red and blue changing
// places: RGB(0, 120, 215) becomes 0xFF0078D7.
uint32_t sys_argb(int index) {
  const COLORREF c = GetSysColor(index);
  return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) |
         GetBValue(c);
}

// Pixels of a colour inside a rectangle of a picture.
int count_in(const plat::Pixels& p, const RECT& r, uint32_t color) {
  int n = 0;
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x)
      if (p.argb[static_cast<size_t>(y * p.width + x)] == color) ++n;
  return n;
}

TEST_F(Frame, FramePaintsActiveAndInactiveLooks) {
  const char16_t* cls = wmt::recording_class(u"FrameWindow");
  // No title: text would bring in the fonts, which have a suite of their own.
  HWND main = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200);
  EXPECT_EQ(GetActiveWindow(), main);
  plat::Pixels p;
  ASSERT_TRUE(plat::window_pixels(main, true, p));
  // Caption from (8, 8) to (292, 31); buttons of 36 from the right.
  const RECT close{256, 8, 292, 30};
  // Lies between the icon and the minimise box, which starts at 292 - 3 * 36 = 184, so its 210
  // pixels must be caption colour throughout.
  const RECT bare_caption{160, 9, 170, 30};
  EXPECT_EQ(count_in(p, bare_caption, sys_argb(COLOR_ACTIVECAPTION)), 10 * 21);
  EXPECT_GE(count_in(p, close, sys_argb(COLOR_CAPTIONTEXT)), 18) << "the close box is drawn";
  // Close greyed in the system menu greys the close box, and back.
  for (const UINT state : {MF_GRAYED, MF_ENABLED}) {
    EnableMenuItem(GetSystemMenu(main, FALSE), SC_CLOSE, MF_BYCOMMAND | state);
    ASSERT_TRUE(plat::window_pixels(main, true, p));
    EXPECT_EQ(count_in(p, close, sys_argb(COLOR_GRAYTEXT)) >= 18, state == MF_GRAYED);
    EXPECT_EQ(count_in(p, close, sys_argb(COLOR_CAPTIONTEXT)) >= 18, state == MF_ENABLED);
  }
  // A patch of 5 by 10 inside the left sizing frame, away from the window's edge and the client
  // area, so the 50 pixels show the border colour and nothing else.
  EXPECT_EQ(count_in(p, RECT{2, 100, 7, 110}, sys_argb(COLOR_ACTIVEBORDER)), 50);

  // Another window takes the activation: the first one's frame looks inactive.
  wmt::t_seen.clear();
  // Creating a visible top-level window activates it, and that makes the first window repaint its
  // frame in the inactive colours.
  HWND other = windows_.make(cls, WS_POPUP | WS_VISIBLE, 600, 600, 30, 30);
  EXPECT_EQ(GetActiveWindow(), other);
  const wmt::Seen* nc = wmt::last(main, WM_NCACTIVATE);
  ASSERT_NE(nc, nullptr);
  EXPECT_EQ(nc->wparam, static_cast<WPARAM>(FALSE));
  ASSERT_TRUE(plat::window_pixels(main, true, p));
  EXPECT_EQ(count_in(p, bare_caption, sys_argb(COLOR_INACTIVECAPTION)), 10 * 21);
  EXPECT_EQ(count_in(p, RECT{2, 100, 7, 110}, sys_argb(COLOR_INACTIVEBORDER)), 50);

  // The scroll bars' room shows in their colour, the corner between them as a button's face.
  HWND bars = windows_.make(cls, WS_POPUP | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 400, 400, 100, 80);
  ASSERT_TRUE(plat::window_pixels(bars, true, p));
  // The bars are 17 thick in a window of 100 by 80, so the vertical one fills x 83 to 100 above y
  // 63, the horizontal one y 63 to 80 left of x 83, and the square of 17 between them belongs to
  // neither.
  EXPECT_EQ(count_in(p, RECT{83, 0, 100, 63}, sys_argb(COLOR_SCROLLBAR)), 17 * 63);
  EXPECT_EQ(count_in(p, RECT{0, 63, 83, 80}, sys_argb(COLOR_SCROLLBAR)), 83 * 17);
  EXPECT_EQ(count_in(p, RECT{83, 63, 100, 80}, sys_argb(COLOR_BTNFACE)), 17 * 17);

  // A new title repaints the caption; a window without a frame gets no WM_NCPAINT.
  wmt::t_seen.clear();
  // Even setting the same empty title repaints the caption once. The count is exact, so a second
  // repaint would also be caught.
  SetWindowTextW(main, u"");
  EXPECT_EQ(wmt::seen_by(main, {WM_NCPAINT}).size(), 1u);
  EXPECT_TRUE(wmt::seen_by(other, {WM_NCPAINT}).empty());
  EXPECT_FALSE(wmt::seen_by(main, {WM_NCPAINT}).empty());
}

TEST_F(Frame, IconsAreKeptAndAnswered) {
  HWND w = windows_.make(wmt::recording_class(u"FrameWindow"), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  HICON big = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_WARNING));
  HICON small = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_INFORMATION));
  struct Step {
    UINT message;
    WPARAM which;
    HICON icon;
    HICON answer;
  };
  // The steps depend on their order. WM_SETICON answers with the icon it replaces. ICON_SMALL
  // reports just a small icon that was set, whereas ICON_SMALL2 falls back to the big one until a
  // small one exists.
  const Step steps[] = {
      {WM_GETICON, ICON_BIG, nullptr, nullptr}, {WM_GETICON, ICON_SMALL2, nullptr, nullptr},
      {WM_SETICON, ICON_BIG, big, nullptr},     {WM_GETICON, ICON_SMALL, nullptr, nullptr},
      {WM_GETICON, ICON_SMALL2, nullptr, big},  {WM_SETICON, ICON_SMALL, small, nullptr},
      {WM_GETICON, ICON_SMALL2, nullptr, small}, {WM_SETICON, ICON_BIG, nullptr, big},
      {WM_GETICON, ICON_BIG, nullptr, nullptr},
  };
  for (const Step& s : steps)
    EXPECT_EQ(SendMessageW(w, s.message, s.which, reinterpret_cast<LPARAM>(s.icon)), reinterpret_cast<LRESULT>(s.answer))
        << s.message << " " << s.which;
}

class Placement : public WmTest {
 protected:
  // These tests change the monitors as well, so the usual screen is put back before the shared
  // clean-up.
  void TearDown() override {
    plat::set_screen_size(1920, 1080);
    WmTest::TearDown();
  }
};

TEST_F(Placement, SystemCommandsMinimiseMaximiseRestoreAndClose) {
  // The primary monitor has a strip reserved at its bottom.
  plat::set_monitors({{RECT{0, 0, 1000, 800}, RECT{0, 0, 1000, 760}}});
  const char16_t* cls = wmt::recording_class(u"PlacedWindow");
  // A second window that can take the activation when the one under test is minimised; the steps
  // name it as the active one in those states.
  HWND other = windows_.make(cls, WS_POPUP | WS_VISIBLE, 900, 700, 20, 20);
  HWND w = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 300, 200);
  ASSERT_EQ(GetActiveWindow(), w);
  struct Step {
    WPARAM command;
    BOOL iconic, zoomed;
    RECT rect;          // the window rectangle after it
    WPARAM size_kind;   // of the last WM_SIZE
    HWND active;
  };
  // Each step starts from the state the one before left. Maximising grows the work area by the
  // frame of 8 on each side, so 1000 by 760 becomes {-8, -8, 1008, 768}. A minimised window is
  // parked at -32000 with a size of 160 by 28. Restoring after maximise and minimise leads back to
  // maximised, and a second restore leads to the normal place.
  const Step steps[] = {
      {SC_MAXIMIZE, FALSE, TRUE, {-8, -8, 1008, 768}, SIZE_MAXIMIZED, w},
      {SC_MINIMIZE, TRUE, FALSE, {-32000, -32000, -31840, -31972}, SIZE_MINIMIZED, other},
      {SC_RESTORE, FALSE, TRUE, {-8, -8, 1008, 768}, SIZE_MAXIMIZED, w},  // back to maximised
      {SC_RESTORE, FALSE, FALSE, {100, 50, 400, 250}, SIZE_RESTORED, w},
      {SC_MINIMIZE, TRUE, FALSE, {-32000, -32000, -31840, -31972}, SIZE_MINIMIZED, other},
      {SC_RESTORE, FALSE, FALSE, {100, 50, 400, 250}, SIZE_RESTORED, w},
  };
  for (const Step& s : steps) {
    wmt::t_seen.clear();
    SendMessageW(w, WM_SYSCOMMAND, s.command, 0);
    EXPECT_EQ(IsIconic(w), s.iconic) << std::hex << s.command;
    EXPECT_EQ(IsZoomed(w), s.zoomed) << std::hex << s.command;
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, s.rect.left) << std::hex << s.command;
    EXPECT_EQ(r.top, s.rect.top) << std::hex << s.command;
    EXPECT_EQ(r.right, s.rect.right) << std::hex << s.command;
    EXPECT_EQ(r.bottom, s.rect.bottom) << std::hex << s.command;
    const wmt::Seen* size = wmt::last(w, WM_SIZE);
    ASSERT_NE(size, nullptr) << std::hex << s.command;
    EXPECT_EQ(size->wparam, s.size_kind) << std::hex << s.command;
    if (s.size_kind == SIZE_MINIMIZED) {
      // A minimised window reports a client size of zero.
      EXPECT_EQ(size->lparam, 0);
    }
    EXPECT_EQ(GetActiveWindow(), s.active) << std::hex << s.command;
  }
  // The maximised client area fills the work area below the caption.
  ShowWindow(w, SW_SHOWMAXIMIZED);
  RECT c{};
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 1000);
  // The window is 776 high, from -8 to 768. Less 31 at the top and 8 at the bottom, 737 rows
  // remain, the work area without the caption.
  EXPECT_EQ(c.bottom, 760 - 23);
  const wmt::Seen* minmax = wmt::last(w, WM_GETMINMAXINFO);
  ASSERT_NE(minmax, nullptr);

  // The placement keeps the normal rectangle through it all.
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  ASSERT_TRUE(GetWindowPlacement(w, &wp));
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_EQ(wp.rcNormalPosition.left, 100);
  EXPECT_EQ(wp.rcNormalPosition.bottom, 250);
  ShowWindow(w, SW_MINIMIZE);
  ASSERT_TRUE(GetWindowPlacement(w, &wp));
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
  // The flag records that the window was maximised before it was minimised; it is what makes the
  // next restore go back to maximised.
  EXPECT_EQ(wp.flags, WPF_RESTORETOMAXIMIZED);
  // Setting a placement with SW_SHOWNORMAL does two things at once: it ends the minimised state
  // and gives the window a new normal rectangle. Placements count from the work area, which here
  // starts at the origin, so they equal screen coordinates.
  wp.showCmd = SW_SHOWNORMAL;
  wp.rcNormalPosition = RECT{10, 20, 210, 220};
  ASSERT_TRUE(SetWindowPlacement(w, &wp));
  RECT r{};
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.bottom, 220);
  EXPECT_FALSE(IsIconic(w));
  wp.length = 3;
  EXPECT_FALSE(GetWindowPlacement(w, &wp));

  // SC_CLOSE asks the window to close.
  wmt::t_seen.clear();
  SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(wmt::seen_by(w, {WM_CLOSE}).size(), 1u);
  // The recording procedure leaves WM_CLOSE to the default handling, which destroys the window.
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(Placement, ShowWindowMinimisesAndRestoresWithOrWithoutTheActivation) {
  plat::set_monitors({{RECT{0, 0, 1000, 800}, RECT{0, 0, 1000, 800}}});
  const char16_t* cls = wmt::recording_class(u"PlacedWindow");
  HWND other = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 500, 200, 100);
  HWND w = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 300, 200);
  struct Step {
    int command;
    BOOL iconic, zoomed;
    HWND active;
  };
  // The steps form a chain. The forms with NOACTIVE or NOACTIVATE and SW_SHOWNA leave the
  // activation with other, and minimising w hands it over. SW_SHOWNA does not restore a minimised
  // window. SW_SHOWNOACTIVATE returns to maximised if that came before, and applied once more it
  // goes on to the normal size. SW_SHOWMINIMIZED activates w although it is minimised.
  const Step steps[] = {
      {SW_SHOWMINNOACTIVE, TRUE, FALSE, other},
      {SW_SHOWNA, TRUE, FALSE, other},
      {SW_SHOWNOACTIVATE, FALSE, FALSE, other},
      {SW_SHOWMAXIMIZED, FALSE, TRUE, w},
      {SW_SHOWMINNOACTIVE, TRUE, FALSE, other},
      {SW_SHOWNOACTIVATE, FALSE, TRUE, other},  // back to maximised
      {SW_SHOWNOACTIVATE, FALSE, FALSE, other},
      {SW_FORCEMINIMIZE, TRUE, FALSE, other},
      {SW_SHOWMINIMIZED, TRUE, FALSE, w},
      {SW_SHOWNORMAL, FALSE, FALSE, w},
      {SW_SHOWMINIMIZED, TRUE, FALSE, w},
      {SW_RESTORE, FALSE, FALSE, w},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(&s - steps);
    ShowWindow(w, s.command);
    EXPECT_EQ(IsIconic(w), s.iconic);
    EXPECT_EQ(IsZoomed(w), s.zoomed);
    EXPECT_EQ(GetActiveWindow(), s.active);
    // Being minimised does not clear the visible state, so this holds for each step.
    EXPECT_TRUE(IsWindowVisible(w));
  }
  RECT r{};
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.bottom, 250);

  // Restoring a window behind the user's back: redraw off, hidden, restored
  // without the activation, redraw on, shown where it is.
  SetActiveWindow(other);
  ShowWindow(w, SW_SHOWMINNOACTIVE);
  // Turning redraw off hides the window's changes from the screen, and turning it on again must
  // not undo the restored state or move the activation; the checks after the last call look at
  // both.
  SendMessageW(w, WM_SETREDRAW, FALSE, 0);
  ShowWindow(w, SW_HIDE);
  ShowWindow(w, SW_SHOWNOACTIVATE);
  SendMessageW(w, WM_SETREDRAW, TRUE, 0);
  ShowWindow(w, SW_SHOWNA);
  EXPECT_FALSE(IsIconic(w));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(GetActiveWindow(), other);
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.bottom, 250);
}

// A double click on the frame counts whatever the class's CS_DBLCLKS: on
// the caption it maximises (with a maximise box) or restores, on the
// system menu's icon it closes.
TEST_F(Placement, DoubleClickOnTheCaptionMaximisesOrRestores) {
  // On the virtual clock no time passes between the injected presses, so whether two of them form
  // a double click does not depend on the speed of the machine.
  plat::use_virtual_clock(true);
  plat::set_monitors({{RECT{0, 0, 1000, 800}, RECT{0, 0, 1000, 800}}});
  const char16_t* cls = wmt::recording_class(u"PlacedWindow");
  HWND full = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 300, 200);
  HWND fixed = windows_.make(cls, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 500, 300, 200, 150);
  // Finds a point by asking the window itself: it walks along a row 19 pixels below the top, which
  // is inside the caption for both windows, until the hit test names the wanted part.
  const auto point_of = [](HWND w, LRESULT part) {
    RECT r{};
    GetWindowRect(w, &r);
    for (LONG x = r.left; x < r.right; ++x) {
      const POINT p{x, r.top + 8 + 11};
      if (SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) == part) return p;
    }
    ADD_FAILURE() << "no such part";
    return POINT{r.left, r.top};
  };
  struct Step {
    HWND window;
    LRESULT part;
    BOOL zoomed, alive;
  };
  // The first double click maximises the full window and the second restores it. The fixed one has
  // no maximise box, so its size stays, and a double click on its icon closes it; that step is
  // last because the window is gone afterwards.
  const Step steps[] = {
      {full, HTCAPTION, TRUE, TRUE},  {full, HTCAPTION, FALSE, TRUE}, {fixed, HTCAPTION, FALSE, TRUE},
      {fixed, HTSYSMENU, FALSE, FALSE},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(&s - steps);
    const POINT p = point_of(s.window, s.part);
    wmt::t_seen.clear();
    plat::inject_mouse_move(p.x, p.y);
    // Two complete clicks at one point with no clock advance between them, so the second press
    // counts as the double click.
    for (bool down : {true, false, true, false}) plat::inject_button(VK_LBUTTON, down);
    wmt::pump();
    EXPECT_EQ(IsWindow(s.window), s.alive);
    // A destroyed window has no state left to question.
    if (!s.alive) continue;
    // The class has no CS_DBLCLKS, yet the second press arrives as the frame's double click; no
    // client double click may appear beside it.
    EXPECT_EQ(wmt::seen_by(s.window, {WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK}));
    EXPECT_EQ(IsZoomed(s.window), s.zoomed);
    plat::inject_mouse_move(0, 799);  // the next press is a click of its own
  }
}

TEST_F(Placement, CaptionButtonsActWhenReleasedOverThemselves) {
  plat::use_virtual_clock(true);
  plat::set_monitors({{RECT{0, 0, 1000, 800}, RECT{0, 0, 1000, 800}}});
  const char16_t* cls = wmt::recording_class(u"PlacedWindow");
  HWND fixed = windows_.make(cls, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 400, 200, 150);
  HWND help = windows_.make(cls, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 500, 500, 200, 150);
  // The extended style is written after creation, so SWP_FRAMECHANGED has to follow for the frame
  // to take the help button into account.
  SetWindowLongPtrW(help, GWL_EXSTYLE, WS_EX_CONTEXTHELP);
  SetWindowPos(help, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  HWND nomin = windows_.make(cls, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MAXIMIZEBOX | WS_VISIBLE, 500, 300, 200, 150);
  HWND full = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 300, 200);
  // Greying Close in the system menu also disables the close box on the frame, which one of the
  // cases checks.
  EnableMenuItem(GetSystemMenu(fixed, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  const auto point_of = [](HWND w, LRESULT part) {
    RECT r{};
    GetWindowRect(w, &r);
    // 16 pixels down lies in both kinds of caption: 8 to 31 with a sizing frame, 3 to 26 with the
    // fixed one.
    const LONG y = r.top + 16;  // inside every caption here
    for (LONG x = r.left; x < r.right; ++x)
      if (SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == part) return POINT{x + 3, y};
    ADD_FAILURE() << "no such part";
    return POINT{r.left, r.top};
  };
  // Over releases the button where it was pressed, Away moves off it first, and Esc presses the
  // key while the button is still down.
  enum How { Over, Away, Esc };
  struct Case {
    const char* name;
    HWND window;
    LRESULT part;
    How how;
    WPARAM want;  // the command sent; 0: none
    BOOL zoomed, iconic;
  };
  // The cases run on shared windows, so order matters: the full window is maximised, restored and
  // finally minimised, after which it is not used again. nomin serves for its greyed minimise box
  // before the last case closes it.
  const Case cases[] = {
      {"maximise", full, HTMAXBUTTON, Over, SC_MAXIMIZE, TRUE, FALSE},
      {"restore", full, HTMAXBUTTON, Over, SC_RESTORE, FALSE, FALSE},
      {"released away", full, HTMINBUTTON, Away, 0, FALSE, FALSE},
      {"Esc gives it up", full, HTMINBUTTON, Esc, 0, FALSE, FALSE},
      {"minimise", full, HTMINBUTTON, Over, SC_MINIMIZE, FALSE, TRUE},
      {"a missing minimise box", nomin, HTMINBUTTON, Over, 0, FALSE, FALSE},
      {"help", help, HTHELP, Over, SC_CONTEXTHELP, FALSE, FALSE},
      {"Close greyed in the system menu", fixed, HTCLOSE, Over, 0, FALSE, FALSE},
      {"close", nomin, HTCLOSE, Over, SC_CLOSE, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const POINT p = point_of(c.window, c.part);
    wmt::t_seen.clear();
    plat::inject_mouse_move(p.x, p.y);
    plat::inject_button(VK_LBUTTON, true);
    // 60 pixels to the left is well outside a button of 36, so the release no longer falls on the
    // button that was pressed.
    if (c.how == Away) plat::inject_mouse_move(p.x - 60, p.y);
    if (c.how == Esc) {
      plat::inject_key(VK_ESCAPE, true);
      plat::inject_key(VK_ESCAPE, false);
    }
    plat::inject_button(VK_LBUTTON, false);
    wmt::pump();
    plat::advance_clock(1000);  // the next press is a click of its own
    // The press captures the pointer while the button is held; whichever way it ends, the capture
    // must be released.
    EXPECT_EQ(GetCapture(), nullptr);
    std::vector<WPARAM> commands;
    for (const wmt::Seen& s : wmt::t_seen)
      if (s.message == WM_SYSCOMMAND) commands.push_back(s.wparam);
    // Compares the full list, so the press must send exactly the one command expected, or none.
    EXPECT_EQ(commands, c.want != 0 ? std::vector<WPARAM>{c.want} : std::vector<WPARAM>{});
    if (c.want == SC_CLOSE) {
      EXPECT_FALSE(IsWindow(c.window));
      continue;
    }
    EXPECT_EQ(IsZoomed(c.window), c.zoomed);
    EXPECT_EQ(IsIconic(c.window), c.iconic);
    // The release ends the button's hold; after Esc, or on a greyed button,
    // it is the window's.
    const bool held = c.how != Esc && (c.want != 0 || c.how != Over);
    EXPECT_EQ(wmt::last(c.window, WM_NCLBUTTONUP) == nullptr, held);
  }
}

TEST_F(Placement, MinMaxInfoLimitsTheMaximisedWindow) {
  const char16_t* cls = wmt::recording_class(u"PlacedWindow");
  HWND w = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  wmt::t_answer = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT& r) {
    if (m != WM_GETMINMAXINFO) return false;
    auto* info = reinterpret_cast<MINMAXINFO*>(lp);
    // The structure arrives filled with defaults, and what the procedure leaves in it is used. For
    // a window without a frame the default size is the plain screen width, with no 16 pixels
    // added.
    EXPECT_EQ(info->ptMaxSize.x, 1920);  // no frame: the whole work area
    EXPECT_EQ(info->ptMinTrackSize.x, 136);
    // The maximised window must take exactly this position and size: 5 + 700 = 705 and 6 + 500 =
    // 506.
    info->ptMaxPosition = POINT{5, 6};
    info->ptMaxSize = POINT{700, 500};
    r = 0;
    return true;
  };
  ShowWindow(w, SW_SHOWMAXIMIZED);
  RECT r{};
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 6);
  EXPECT_EQ(r.right, 705);
  EXPECT_EQ(r.bottom, 506);
}

TEST_F(Placement, DeferredMovesHappenAtTheEnd) {
  const char16_t* cls = wmt::recording_class(u"PlacedWindow");
  HWND a = windows_.make(cls, WS_POPUP, 0, 0, 10, 10);
  HWND b = windows_.make(cls, WS_POPUP, 0, 0, 10, 10);
  HDWP batch = BeginDeferWindowPos(2);
  ASSERT_NE(batch, nullptr);
  // The handle is taken anew from each call, since DeferWindowPos may return a different one and
  // the old one must then not be used.
  batch = DeferWindowPos(batch, a, nullptr, 5, 5, 20, 20, SWP_NOZORDER | SWP_NOACTIVATE);
  batch = DeferWindowPos(batch, b, nullptr, 50, 50, 30, 30, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r{};
  GetWindowRect(a, &r);
  EXPECT_EQ(r.left, 0) << "nothing moves before the end";
  ASSERT_TRUE(EndDeferWindowPos(batch));
  GetWindowRect(a, &r);
  EXPECT_EQ(r.right, 25);
  GetWindowRect(b, &r);
  EXPECT_EQ(r.bottom, 80);
  // Ending the batch used it up, so the handle is no longer valid and a second end fails.
  EXPECT_FALSE(EndDeferWindowPos(batch)) << "a batch ends once";
  HDWP bad = BeginDeferWindowPos(1);
  // A window that does not exist makes the call fail with null, and there is no batch left to end.
  EXPECT_EQ(DeferWindowPos(bad, reinterpret_cast<HWND>(uintptr_t{0xFFFE}), nullptr, 0, 0, 1, 1, 0), nullptr);
}

// One input of a drag: a pointer move, a key press, or the button's release.
struct SizeMoveInput {
  enum Kind { Move, Key, Release, Cancel } kind;
  int x, y;  // Move: the screen point; Key: x is the key
};

// Gives the loop its inputs one at a time: a thread timer on the virtual
// clock comes due only when the queue holds nothing else, so each input is
// taken before the next is made.
struct SizeMoveDriver {
  std::vector<SizeMoveInput> inputs;
  size_t next = 0;
  std::vector<DWORD> flags;     // GetGUIThreadInfo's, at each input
  std::vector<HWND> move_size;  // its hwndMoveSize
  std::vector<HWND> capture;
};
// The timer callback has no parameter for a context of its own, so the current driver is reached
// through this pointer. It is set just for the time the timer runs.
SizeMoveDriver* g_sizemove_driver = nullptr;
constexpr UINT kSizeMoveTick = 10;

// Called from inside the window's move or size loop, which dispatches the timer. It first notes
// the thread's state, so that the record describes the loop in progress, and then makes one input.
void sizemove_tick(HWND, UINT, UINT_PTR, DWORD) {
  SizeMoveDriver& d = *g_sizemove_driver;
  // Once the inputs are used up, the clock is no longer advanced here either, so the ticks come to
  // an end.
  if (d.next >= d.inputs.size()) return;
  GUITHREADINFO gi{};
  gi.cbSize = sizeof gi;
  EXPECT_TRUE(GetGUIThreadInfo(0, &gi));
  d.flags.push_back(gi.flags);
  d.move_size.push_back(gi.hwndMoveSize);
  d.capture.push_back(gi.hwndCapture);
  // The index moves on before the input is made, so an input that acts at once, as the sent
  // WM_CANCELMODE does, cannot be given twice.
  const SizeMoveInput& in = d.inputs[d.next++];
  switch (in.kind) {
    case SizeMoveInput::Move: plat::inject_mouse_move(in.x, in.y); break;
    case SizeMoveInput::Key:
      plat::inject_key(in.x, true);
      plat::inject_key(in.x, false);
      break;
    case SizeMoveInput::Release: plat::inject_button(VK_LBUTTON, false); break;
    case SizeMoveInput::Cancel: SendMessageW(gi.hwndMoveSize, WM_CANCELMODE, 0, 0); break;
  }
  // Makes the timer due again. It fires when the loop has emptied the queue, which brings the next
  // input after this one has been handled.
  plat::advance_clock(kSizeMoveTick);
}

class SizeMove : public WmTest {};

// Starts a move or size loop by a press on the frame or by a system command, feeds it the inputs
// through the driver, and then checks the thread state during the loop, the final rectangle and
// the order of the messages.
TEST_F(SizeMove, LoopsFollowThePointerAndKeysWithinTheLimits) {
  using In = SizeMoveInput;
  const In release{In::Release, 0, 0}, esc{In::Key, VK_ESCAPE, 0}, enter{In::Key, VK_RETURN, 0};
  const In left{In::Key, VK_LEFT, 0}, right{In::Key, VK_RIGHT, 0}, down{In::Key, VK_DOWN, 0};
  struct Case {
    const char* name;
    // A drag moves by the difference from this point: the press at (300, 120) with a last move to
    // (350, 160) shifts the window by 50 and 40. With no press, the loop is steered by the arrow
    // keys, 8 pixels a time.
    POINT press;      // the left button goes down here first ({-1, -1}: no press)
    WPARAM command;   // sent as WM_SYSCOMMAND (0: the press starts the loop)
    std::vector<In> inputs;
    // Limits hold the edge that is not dragged. Moving the left edge from 103 to 460 would leave
    // 43 columns, so it stops at 500 - 136 = 364. With a minimum of 300 by 250, dragging the
    // corner inwards ends at right 400 and bottom 350.
    POINT min_track;  // the procedure's minimum tracking size (0: the default)
    RECT want;        // the window rectangle at the end
    UINT tracking;    // WM_MOVING or WM_SIZING
    // Not every input tracks: the first arrow of a keyboard SC_SIZE merely picks the edge, so
    // three presses give two messages and move the edge by 16. Esc returns to the starting
    // rectangle without another tracking message.
    size_t tracks;    // how many of them
  };
  // The window starts at {100, 100, 500, 400}: caption y 108..131, frame 8.
  const Case cases[] = {
      {"caption drag", {300, 120}, 0, {{In::Move, 310, 125}, {In::Move, 350, 160}, release}, {},
       {150, 140, 550, 440}, WM_MOVING, 2},
      {"caption drag, Esc", {300, 120}, 0, {{In::Move, 320, 130}, esc}, {}, {100, 100, 500, 400}, WM_MOVING, 1},
      {"left edge to the minimum width", {103, 250}, 0, {{In::Move, 53, 260}, {In::Move, 460, 250}, release}, {},
       {364, 100, 500, 400}, WM_SIZING, 2},
      {"bottom-right corner", {497, 397}, 0, {{In::Move, 597, 447}, release}, {}, {100, 100, 600, 450}, WM_SIZING, 1},
      {"the procedure's minimum", {497, 397}, 0, {{In::Move, 300, 300}, release}, {300, 250},
       {100, 100, 400, 350}, WM_SIZING, 1},
      {"SC_SIZE + top from a program", {300, 250}, SC_SIZE + WMSZ_TOP, {{In::Move, 300, 200}, release}, {},
       {100, 50, 500, 400}, WM_SIZING, 1},
      {"SC_MOVE + caption from a program", {300, 250}, SC_MOVE + HTCAPTION, {{In::Move, 290, 240}, release}, {},
       {90, 90, 490, 390}, WM_MOVING, 1},
      {"SC_MOVE by keys", {-1, -1}, SC_MOVE, {right, down, down, enter}, {}, {108, 116, 508, 416}, WM_MOVING, 3},
      {"SC_SIZE by keys: the first arrow chooses the edge", {-1, -1}, SC_SIZE, {left, left, left, enter}, {},
       {84, 100, 500, 400}, WM_SIZING, 2},
      {"SC_MOVE by keys, Esc", {-1, -1}, SC_MOVE, {right, esc}, {}, {100, 100, 500, 400}, WM_MOVING, 1},
      {"WM_CANCELMODE keeps the place", {300, 120}, 0, {{In::Move, 280, 110}, {In::Cancel, 0, 0}}, {},
       {80, 90, 480, 390}, WM_MOVING, 1},
  };
  plat::use_virtual_clock(true);
  const char16_t* cls = wmt::recording_class(u"SizedWindow");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    windows_.clear();
    if (GetAsyncKeyState(VK_LBUTTON) != 0) plat::inject_button(VK_LBUTTON, false);  // left down by an Esc
    HWND w = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
    wmt::pump();
    wmt::t_seen.clear();
    // Refers to the case by reference, so it is cleared again below before the loop moves on. A
    // min_track of 0 leaves the message to the default handling.
    wmt::t_answer = [&c](HWND, UINT m, WPARAM, LPARAM lp, LRESULT& r) {
      if (m != WM_GETMINMAXINFO || c.min_track.x == 0) return false;
      reinterpret_cast<MINMAXINFO*>(lp)->ptMinTrackSize = c.min_track;
      r = 0;
      return true;
    };
    SizeMoveDriver driver;
    driver.inputs = c.inputs;
    g_sizemove_driver = &driver;
    const UINT_PTR timer = SetTimer(nullptr, 0, kSizeMoveTick, sizemove_tick);
    // The timer is due from here on, but a press made below is taken first, because a timer comes
    // when the queue has nothing else. The first input therefore meets a loop that has already
    // begun.
    plat::advance_clock(kSizeMoveTick);
    if (c.press.x >= 0) {
      plat::inject_mouse_move(c.press.x, c.press.y);
      plat::inject_button(VK_LBUTTON, true);
    }
    // The loop runs inside this call when a command starts it; when the press does, it runs inside
    // the pump that follows.
    if (c.command != 0) SendMessageW(w, WM_SYSCOMMAND, c.command, MAKELPARAM(c.press.x, c.press.y));
    wmt::pump();
    KillTimer(nullptr, timer);
    g_sizemove_driver = nullptr;
    wmt::t_answer = nullptr;

    // A loop that ended early would leave inputs unused, and the later checks would then describe
    // a different drag.
    EXPECT_EQ(driver.next, c.inputs.size()) << "the loop took every input";
    for (size_t i = 0; i < driver.flags.size(); ++i) {
      // Taken before each input, these show that the loop was running each time and that the
      // window held both the move-size state and the capture.
      EXPECT_EQ(driver.flags[i], GUI_INMOVESIZE) << i;
      EXPECT_EQ(driver.move_size[i], w) << i;
      EXPECT_EQ(driver.capture[i], w) << i;
    }
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
    // Each tracking message carries the screen rectangle the window takes.
    const std::vector<UINT> order = wmt::seen_by(w, {WM_ENTERSIZEMOVE, WM_CAPTURECHANGED, WM_EXITSIZEMOVE});
    // The capture is given up before WM_EXITSIZEMOVE, and each of the three messages comes exactly
    // once, also when the loop is cancelled.
    EXPECT_EQ(order, (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_CAPTURECHANGED, WM_EXITSIZEMOVE}));
    // The first count takes both kinds together and the second just the expected one; as they are
    // equal, the other kind did not occur.
    EXPECT_EQ(wmt::seen_by(w, {WM_MOVING, WM_SIZING}).size(), c.tracks);
    EXPECT_EQ(wmt::seen_by(w, {c.tracking}).size(), c.tracks);
    // Each of them places the window: WM_WINDOWPOSCHANGING, ...CHANGED, then
    // WM_SIZE when sizing, WM_MOVE when moving.
    const std::vector<UINT> placing = wmt::seen_by(
        w, {WM_MOVING, WM_SIZING, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE});
    for (size_t i = 0; i < placing.size(); ++i) {
      if (placing[i] != c.tracking) continue;
      // The three messages after a tracking message are read below, so they must exist; the
      // assertion stops an index beyond the end.
      ASSERT_LT(i + 3, placing.size());
      EXPECT_EQ(placing[i + 1], WM_WINDOWPOSCHANGING) << i;
      EXPECT_EQ(placing[i + 2], WM_WINDOWPOSCHANGED) << i;
      EXPECT_EQ(placing[i + 3], c.tracking == WM_SIZING ? WM_SIZE : WM_MOVE) << i;
    }
    // The low four bits of the command name the edge: SC_SIZE + WMSZ_TOP gives 3. For a press or a
    // bare SC_SIZE it is 0, and the edge is then not checked.
    const WPARAM edge = c.command != 0 ? (c.command & 0xF) : 0;
    for (const wmt::Seen& s : wmt::t_seen)
      if (s.window == w && s.message == WM_SIZING && edge >= WMSZ_LEFT) {
        EXPECT_EQ(s.wparam, edge);
      }
    const bool moved = c.want.left != 100 || c.want.top != 100 || c.want.right != 500 || c.want.bottom != 400;
    const wmt::Seen* size = wmt::last(w, WM_SIZE);
    // Moving does not change the size, so a moved window gets no WM_SIZE from the loop.
    EXPECT_EQ(size != nullptr, c.tracking == WM_SIZING && moved);
    if (size != nullptr) {
      // The client size is the window less its frame: 8 + 8 = 16 columns and 31 + 8 = 39 rows.
      EXPECT_EQ(size->lparam, MAKELPARAM(c.want.right - c.want.left - 16, c.want.bottom - c.want.top - 39));
    }
    GUITHREADINFO gi{};
    gi.cbSize = sizeof gi;
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &gi));
    // Once the loop is over, nothing of it may remain in the thread's state apart from the window
    // still being active.
    EXPECT_EQ(gi.flags, 0u);
    EXPECT_EQ(gi.hwndMoveSize, nullptr);
    EXPECT_EQ(gi.hwndCapture, nullptr);
    EXPECT_EQ(gi.hwndActive, w);
  }
}

TEST_F(SizeMove, ThreadInfoAnswersForEachThread) {
  HWND w = windows_.make(wmt::recording_class(u"SizedWindow"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100);
  GUITHREADINFO gi{};
  // A size that does not match the structure is refused with an error code, so callers can tell
  // this from an unknown thread.
  gi.cbSize = 7;
  EXPECT_FALSE(GetGUIThreadInfo(0, &gi));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  gi.cbSize = sizeof gi;
  EXPECT_FALSE(GetGUIThreadInfo(0x7FFFFFF0, &gi)) << "a thread without a queue";
  ASSERT_TRUE(CreateCaret(w, nullptr, 2, 14));
  ASSERT_TRUE(SetCaretPos(5, 6));
  ASSERT_TRUE(ShowCaret(w));
  SetCapture(w);
  // Thread 0 stands for the foreground thread, which is this one, as its window was activated on
  // creation.
  ASSERT_TRUE(GetGUIThreadInfo(0, &gi));
  EXPECT_EQ(gi.hwndActive, w);
  EXPECT_EQ(gi.hwndFocus, w);
  EXPECT_EQ(gi.hwndCapture, w);
  EXPECT_EQ(gi.hwndCaret, w);
  EXPECT_EQ(gi.rcCaret.left, 5);
  // The caret is 2 by 14 at (5, 6) in client coordinates, so its rectangle ends at y 6 + 14 = 20.
  EXPECT_EQ(gi.rcCaret.bottom, 20);
  EXPECT_EQ(gi.flags, GUI_CARETBLINKING);
  // Another thread that has a queue sees none of this thread's windows as its own.
  GUITHREADINFO other{};
  other.cbSize = sizeof other;
  BOOL other_ok = FALSE;
  std::thread t([&] {
    MSG msg{};
    // Looking for a message gives the new thread a message queue; without one GetGUIThreadInfo
    // would refuse it, as it did for the unknown thread above.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    other_ok = GetGUIThreadInfo(GetCurrentThreadId(), &other);
  });
  // The results are read after the join, so the two threads do not touch them at the same time.
  t.join();
  EXPECT_TRUE(other_ok);
  EXPECT_EQ(other.hwndActive, nullptr);
  EXPECT_EQ(other.hwndCapture, nullptr);
  EXPECT_EQ(other.hwndCaret, nullptr);
  // Capture and caret belong to the thread, which the following tests share, so they are given
  // back here.
  ReleaseCapture();
  DestroyCaret();
}

class ClickActivation : public WmTest {};

TEST_F(ClickActivation, PressOnAnInactiveWindowActivatesItInOrder) {
  const char16_t* cls = wmt::recording_class(u"ClickWindow");
  HWND a = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
  HWND b = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200, 200);
  // Both windows were activated as they were made, the second one last. This puts a in front
  // again, so that the press below falls on an inactive window.
  SetActiveWindow(a);
  wmt::pump();
  wmt::t_seen.clear();
  plat::inject_mouse_move(400, 100);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  wmt::pump();
  // Keeps the messages that show the order. WM_SETCURSOR is taken only for the press, since the
  // pointer move before it sends one as well.
  std::vector<std::pair<HWND, UINT>> order;
  for (const wmt::Seen& s : wmt::t_seen)
    if (s.message == WM_MOUSEACTIVATE || s.message == WM_NCACTIVATE || s.message == WM_ACTIVATE ||
        s.message == WM_SETFOCUS || s.message == WM_LBUTTONDOWN ||
        (s.message == WM_SETCURSOR && HIWORD(static_cast<uintptr_t>(s.lparam)) == WM_LBUTTONDOWN))
      order.emplace_back(s.window, s.message);
  // The pressed window is asked first. The old one is then told that it loses the activation, the
  // new one gains activation and focus, and only afterwards come the cursor and the press itself.
  const std::vector<std::pair<HWND, UINT>> want = {
      {b, WM_MOUSEACTIVATE}, {a, WM_NCACTIVATE}, {a, WM_ACTIVATE}, {b, WM_NCACTIVATE},
      {b, WM_ACTIVATE},      {b, WM_SETFOCUS},   {b, WM_SETCURSOR}, {b, WM_LBUTTONDOWN},
  };
  EXPECT_EQ(order, want);
  const wmt::Seen* act = wmt::last(b, WM_ACTIVATE);
  ASSERT_NE(act, nullptr);
  // WA_CLICKACTIVE tells the window that a mouse press activated it, as opposed to a call such as
  // SetActiveWindow.
  EXPECT_EQ(act->wparam, WA_CLICKACTIVE);
  const wmt::Seen* ma = wmt::last(b, WM_MOUSEACTIVATE);
  EXPECT_EQ(ma->wparam, reinterpret_cast<WPARAM>(b));
  // The low word holds the hit-test code and the high word the mouse message that caused the
  // question.
  EXPECT_EQ(ma->lparam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(GetActiveWindow(), b);
}

TEST_F(ClickActivation, TheAnswerDecidesActivationAndThePress) {
  const char16_t* cls = wmt::recording_class(u"ClickWindow");
  // The answer settles two things independently: whether the window is activated, and whether the
  // press is delivered or swallowed. WS_EX_NOACTIVATE has the same effect as MA_NOACTIVATE when
  // the default handling answers.
  struct Case {
    LRESULT answer;  // 0: the default handling
    DWORD ex_style;
    bool activated;
    bool pressed;
  };
  const Case cases[] = {
      {0, 0, true, true},
      {MA_ACTIVATE, 0, true, true},
      {MA_ACTIVATEANDEAT, 0, true, false},
      {MA_NOACTIVATE, 0, false, true},
      {MA_NOACTIVATEANDEAT, 0, false, false},
      {0, WS_EX_NOACTIVATE, false, true},
  };
  HWND a = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  for (const Case& c : cases) {
    // The extended style differs from case to case, so each one gets a window of its own,
    // destroyed at the end of the round.
    HWND b = CreateWindowExW(c.ex_style, cls, u"", WS_POPUP | WS_VISIBLE, 300, 0, 100, 100, nullptr, nullptr, nullptr,
                             nullptr);
    SetActiveWindow(a);
    wmt::pump();
    wmt::t_seen.clear();
    const LRESULT answer = c.answer;
    wmt::t_answer = [answer](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
      // Leaves other messages, and the cases with answer 0, to the default handling.
      if (m != WM_MOUSEACTIVATE || answer == 0) return false;
      r = answer;
      return true;
    };
    plat::inject_mouse_move(350, 50);
    plat::inject_button(VK_LBUTTON, true);
    plat::inject_button(VK_LBUTTON, false);
    wmt::pump();
    wmt::t_answer = nullptr;
    EXPECT_EQ(GetActiveWindow() == b, c.activated) << c.answer << " " << c.ex_style;
    EXPECT_EQ(wmt::seen_by(b, {WM_LBUTTONDOWN}).size(), c.pressed ? 1u : 0u) << c.answer << " " << c.ex_style;
    // Eating the press does not eat the release, so a window may see a release without the press
    // before it.
    EXPECT_EQ(wmt::seen_by(b, {WM_LBUTTONUP}).size(), 1u) << "the release comes either way";
    DestroyWindow(b);
  }
}

TEST_F(ClickActivation, AChildAsksItsParentFirst) {
  const char16_t* cls = wmt::recording_class(u"ClickWindow");
  HWND a = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = windows_.make(cls, WS_POPUP | WS_VISIBLE, 300, 0, 100, 100);
  HWND child = windows_.make(cls, WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, b);
  SetActiveWindow(a);
  wmt::pump();
  wmt::t_seen.clear();
  // Only the parent replies. The child's default handling passes WM_MOUSEACTIVATE upwards, so
  // MA_NOACTIVATE counts for a press on the child too; the press is still delivered to the child.
  wmt::t_answer = [b](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
    if (m != WM_MOUSEACTIVATE || h != b) return false;
    r = MA_NOACTIVATE;
    return true;
  };
  // The child covers (310, 10) to (360, 60) on the screen, so this point lies on it and not on the
  // bare parent.
  plat::inject_mouse_move(320, 20);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  wmt::pump();
  wmt::t_answer = nullptr;
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(wmt::seen_by(child, {WM_MOUSEACTIVATE, WM_LBUTTONDOWN}),
            (std::vector<UINT>{WM_MOUSEACTIVATE, WM_LBUTTONDOWN}));
  EXPECT_EQ(wmt::seen_by(b, {WM_MOUSEACTIVATE}).size(), 1u);
}

TEST_F(ClickActivation, APressOnAChildTellsItsParentsBeforeItAsksForActivation) {
  // CS_DBLCLKS lets the inner child receive a real double click, which the case with twice needs.
  const char16_t* cls = wmt::recording_class(u"ClickNotify", CS_DBLCLKS);
  HWND a = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = windows_.make(cls, WS_POPUP | WS_VISIBLE, 300, 0, 200, 200);
  HWND middle = windows_.make(cls, WS_CHILD | WS_VISIBLE, 20, 30, 150, 150, b);
  HWND inner = windows_.make(cls, WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, middle);
  // A child with WS_EX_NOPARENTNOTIFY keeps its presses to itself, which the fifth case looks at.
  // It is made directly so that the extended style can be given.
  HWND quiet = CreateWindowExW(WS_EX_NOPARENTNOTIFY, cls, u"", WS_CHILD | WS_VISIBLE, 100, 100, 40, 40, middle,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(quiet, nullptr);
  struct Case {
    const char* name;
    POINT at;  // on the screen
    int button;
    bool twice;  // the second press of a double click
    UINT event;
    bool told;
  };
  // On the screen the middle child starts at (320, 30), the inner one covers (330, 40) to (380,
  // 90) and the quiet one (420, 130) to (460, 170). The point (305, 5) touches none of them and
  // lies on the top-level window.
  const Case cases[] = {
      {"left on the inner child", {335, 45}, VK_LBUTTON, false, WM_LBUTTONDOWN, true},
      {"right", {335, 45}, VK_RBUTTON, false, WM_RBUTTONDOWN, true},
      {"middle", {335, 45}, VK_MBUTTON, false, WM_MBUTTONDOWN, true},
      {"the second press of a double click", {335, 45}, VK_LBUTTON, true, WM_LBUTTONDOWN, true},
      {"a child without notes", {425, 135}, VK_LBUTTON, false, 0, false},
      {"the top-level window itself", {305, 5}, VK_LBUTTON, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetActiveWindow(a);
    wmt::pump();
    plat::inject_mouse_move(c.at.x, c.at.y);
    // The first click happens before the record is cleared, so what is compared belongs to the
    // second press. Parents are told WM_LBUTTONDOWN for it, although the child itself gets a
    // double click.
    if (c.twice) {
      plat::inject_button(c.button, true);
      plat::inject_button(c.button, false);
      wmt::pump();
    }
    wmt::t_seen.clear();
    plat::inject_button(c.button, true);
    plat::inject_button(c.button, false);
    wmt::pump();
    std::vector<std::pair<HWND, UINT>> order;
    for (const wmt::Seen& s : wmt::t_seen)
      if (s.message == WM_PARENTNOTIFY || s.message == WM_MOUSEACTIVATE) order.emplace_back(s.window, s.message);
    std::vector<std::pair<HWND, UINT>> want;
    // The notice climbs from the nearest parent to the top-level window, and it comes before the
    // question about activation.
    if (c.told) want = {{middle, WM_PARENTNOTIFY}, {b, WM_PARENTNOTIFY}};
    if (!c.twice) {
      // Only a press on an inactive window asks; the first of a double
      // click activated it.
      HWND under = WindowFromPoint(c.at);
      // The question starts at the window under the pointer and climbs through its parents,
      // because the default handling in each one passes it on.
      for (HWND w = under; w != nullptr; w = GetAncestor(w, GA_PARENT)) want.emplace_back(w, WM_MOUSEACTIVATE);
    }
    EXPECT_EQ(order, want);
    if (!c.told) continue;
    const wmt::Seen* to_middle = wmt::last(middle, WM_PARENTNOTIFY);
    const wmt::Seen* to_top = wmt::last(b, WM_PARENTNOTIFY);
    ASSERT_NE(to_middle, nullptr);
    ASSERT_NE(to_top, nullptr);
    EXPECT_EQ(LOWORD(to_middle->wparam), c.event);
    EXPECT_EQ(LOWORD(to_top->wparam), c.event);
    // The pointer in each receiver's client coordinates.
    EXPECT_EQ(to_middle->lparam, MAKELPARAM(c.at.x - 300 - 20, c.at.y - 30));
    EXPECT_EQ(to_top->lparam, MAKELPARAM(c.at.x - 300, c.at.y));
  }

  // A press that goes to the capture tells nobody.
  SetCapture(inner);
  wmt::t_seen.clear();
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  wmt::pump();
  ReleaseCapture();
  EXPECT_EQ(wmt::seen_by(middle, {WM_PARENTNOTIFY}), std::vector<UINT>{});
  EXPECT_EQ(wmt::seen_by(inner, {WM_LBUTTONDOWN}), std::vector<UINT>{WM_LBUTTONDOWN});
}

TEST_F(ClickActivation, TheMoveToTheFrontIsAChangeThatActivatesAndTheWindowMayKeepItsPlace) {
  const char16_t* cls = wmt::recording_class(u"ClickRaise");
  HWND a = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = windows_.make(cls, WS_POPUP | WS_VISIBLE, 300, 0, 100, 100);
  for (bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "kept in place" : "to the front");
    SetActiveWindow(a);
    wmt::pump();
    // Without this starting order, the check after the click could not tell a window that came
    // forward from one that was in front already.
    ASSERT_EQ(GetWindow(a, GW_HWNDNEXT), b) << "a in front";
    UINT flags_seen = 0;
    // A value that is neither a window nor one of the special places. HWND_TOP is null, so
    // starting from null would hide a missing message.
    HWND after_seen = reinterpret_cast<HWND>(intptr_t{-100});
    wmt::t_answer = [&](HWND h, UINT m, WPARAM, LPARAM lp, LRESULT& r) {
      if (m != WM_WINDOWPOSCHANGING || h != b) return false;
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      flags_seen = pos->flags;
      after_seen = pos->hwndInsertAfter;
      // Adding SWP_NOZORDER lets the window keep its place while the activation goes ahead.
      // Changes with SWP_NOACTIVATE are left alone, so the one that activates is the one altered.
      if (in_place && (pos->flags & SWP_NOACTIVATE) == 0) pos->flags |= SWP_NOZORDER;
      r = 0;
      return true;
    };
    wmt::t_seen.clear();
    plat::inject_mouse_move(350, 50);
    plat::inject_button(VK_LBUTTON, true);
    plat::inject_button(VK_LBUTTON, false);
    wmt::pump();
    wmt::t_answer = nullptr;
    EXPECT_EQ(GetActiveWindow(), b);
    // Neither SWP_NOACTIVATE nor SWP_NOZORDER is among the flags, so this is a real move to the
    // top that also activates.
    EXPECT_EQ(flags_seen, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(after_seen, HWND_TOP);
    // Kept in place, a still has b behind it; brought forward, b has a behind it. In both rounds b
    // is the active window.
    EXPECT_EQ(GetWindow(in_place ? a : b, GW_HWNDNEXT), in_place ? b : a);
    // The activation's place in the order: asked, moved, then told.
    std::vector<UINT> order = wmt::seen_by(b, {WM_MOUSEACTIVATE, WM_WINDOWPOSCHANGING, WM_ACTIVATE});
    EXPECT_EQ(order, (std::vector<UINT>{WM_MOUSEACTIVATE, WM_WINDOWPOSCHANGING, WM_ACTIVATE}));
  }
}

TEST_F(ClickActivation, ActivationBetweenThreadsTellsBothThreads) {
  HWND mine = windows_.make(wmt::recording_class(u"ClickWindow"), WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  SetActiveWindow(mine);
  // Starts at -1, which is not a thread id, so the wait below can tell that the message has come.
  std::atomic<LPARAM> other_heard{-1};
  std::atomic<HWND> theirs{nullptr};
  HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread other([&] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
      // On gaining the activation, lParam holds the id of the thread that lost it; the procedure
      // stores it through the pointer kept in the window's user data.
      if (msg == WM_ACTIVATEAPP && wp == TRUE)
        reinterpret_cast<std::atomic<LPARAM>*>(GetWindowLongPtrW(h, GWLP_USERDATA))->store(lp);
      return DefWindowProcW(h, msg, wp, lp);
    };
    wc.lpszClassName = u"ClickOtherThread";
    RegisterClassExW(&wc);
    HWND w = CreateWindowExW(0, u"ClickOtherThread", u"", WS_POPUP, 100, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&other_heard));
    // Published after the user data is set, because the main thread activates the window as soon
    // as it sees the handle.
    theirs = w;
    while (MsgWaitForMultipleObjectsEx(1, &quit, 10000, QS_ALLINPUT, 0) != WAIT_OBJECT_0) wmt::pump();
    DestroyWindow(w);
  });
  while (theirs.load() == nullptr) Sleep(1);
  wmt::t_seen.clear();
  EXPECT_TRUE(SetForegroundWindow(theirs.load()));
  // No message has been pumped since the call, so this thread's window must have been told within
  // SetForegroundWindow. Its lParam names the thread that takes over.
  const wmt::Seen* app = wmt::last(mine, WM_ACTIVATEAPP);
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->wparam, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(static_cast<DWORD>(app->lparam), GetWindowThreadProcessId(theirs.load(), nullptr));
  // The other thread hears in its own time, so the value is awaited before it is compared.
  EXPECT_TRUE(zvt::eventually([&] { return other_heard.load() != -1; }));
  EXPECT_EQ(static_cast<DWORD>(other_heard.load()), GetCurrentThreadId());
  SetEvent(quit);
  // The other thread uses the locals of this test and waits on quit, so it has to end before the
  // handle is closed.
  other.join();
  CloseHandle(quit);
}

class OwnerOrder : public WmTest {};

// The names of the windows in the top-level order, top first; only those in
// the topmost band when asked.
std::string z_order(const std::vector<HWND>& windows, const std::vector<const char*>& names, bool band = false) {
  std::string out;
  for (HWND h = GetWindow(windows[0], GW_HWNDFIRST); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
    const auto at = std::find(windows.begin(), windows.end(), h);
    if (at == windows.end() || (band && (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) == 0)) continue;
    out += std::string(out.empty() ? "" : " ") + names[static_cast<size_t>(at - windows.begin())];
  }
  return out;
}

TEST_F(OwnerOrder, OwnedWindowsFollowTheirOwnerAndTopmostWindowsKeepABand) {
  const char16_t* cls = wmt::recording_class(u"OrderWindow");
  // T is made topmost, P1 and P2 are owned by O, and X stands alone. The values index both the
  // window array and the names.
  enum { T, O, P1, P2, X, kCount };
  const char* names[kCount] = {"T", "O", "P1", "P2", "X"};
  struct Move {
    int window;
    // Every move that uses HWND_TOP sets after_window to -1 or names a window there; the negative
    // index is what selects this field.
    HWND after;        // a special value when after_window is -1
    int after_window;  // else the window to go after
    UINT flags;
  };
  struct Case {
    std::vector<Move> moves;
    const char* order;    // top first
    const char* topmost;  // the windows in the band, top first
  };
  const HWND top = HWND_TOP, bottom = HWND_BOTTOM, topmost = HWND_TOPMOST, notopmost = HWND_NOTOPMOST;
  // Creation gives "T X P2 P1 O": new windows go to the front, but below the topmost T. Raising O
  // takes its owned windows along, to "T P2 P1 O X", unless SWP_NOOWNERZORDER leaves them, as in
  // "T O X P2 P1". Owned windows stay above their owner even when sent to the bottom. Making O
  // topmost brings P1 and P2 into the band, and sending T to the bottom takes it out.
  const Case cases[] = {
      {{}, "T X P2 P1 O", "T"},
      {{{O, top, -1, 0}}, "T P2 P1 O X", "T"},
      {{{O, top, -1, SWP_NOOWNERZORDER}}, "T O X P2 P1", "T"},
      {{{P1, top, -1, 0}, {O, top, -1, 0}}, "T P1 P2 O X", "T"},
      {{{O, top, X, 0}}, "T X P2 P1 O", "T"},
      {{{O, topmost, -1, 0}}, "P2 P1 O T X", "P2 P1 O T"},
      {{{X, top, -1, 0}}, "T X P2 P1 O", "T"},
      {{{X, top, T, 0}, {T, top, X, 0}}, "T X P2 P1 O", "T"},
      {{{X, bottom, -1, 0}, {X, notopmost, -1, 0}}, "T P2 P1 O X", "T"},
      {{{T, notopmost, -1, 0}, {X, top, -1, 0}}, "X T P2 P1 O", ""},
      {{{T, bottom, -1, 0}}, "X P2 P1 O T", ""},
      {{{X, topmost, -1, 0}, {T, top, -1, 0}}, "T X P2 P1 O", "T X"},
      {{{P1, top, -1, 0}}, "T P1 P2 O X", "T"},
      {{{P1, top, -1, SWP_NOOWNERZORDER}}, "T P1 X P2 O", "T"},
      {{{P2, bottom, -1, 0}}, "T X P1 P2 O", "T"},
      {{{O, top, -1, 0}, {P2, bottom, -1, 0}}, "T P1 P2 O X", "T"},
      {{{P2, bottom, -1, SWP_NOOWNERZORDER}}, "T X P1 P2 O", "T"},
  };
  for (const Case& c : cases) {
    HWND w[kCount];
    // Made directly to give it WS_EX_TOPMOST, so windows_ does not know about it and it is
    // destroyed by hand at the end of the round.
    w[T] = CreateWindowExW(WS_EX_TOPMOST, cls, u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
    w[O] = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    w[P1] = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, w[O]);
    w[P2] = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, w[O]);
    w[X] = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    for (const Move& m : c.moves)
      EXPECT_TRUE(SetWindowPos(w[m.window], m.after_window < 0 ? m.after : w[m.after_window], 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | m.flags));
    const std::string where = "case " + std::to_string(&c - cases);
    const std::vector<HWND> all(std::begin(w), std::end(w));
    const std::vector<const char*> labels(std::begin(names), std::end(names));
    EXPECT_EQ(z_order(all, labels), c.order) << where;
    EXPECT_EQ(z_order(all, labels, true), c.topmost) << where;
    DestroyWindow(w[T]);
    // Every case needs the same starting order, so the windows are made anew each time.
    windows_.clear();
  }
}

TEST_F(OwnerOrder, ActivationBringsTheWindowForwardWithItsOwnedWindows) {
  const char16_t* cls = wmt::recording_class(u"OrderWindow");
  HWND a = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND p = windows_.make(cls, WS_POPUP | WS_VISIBLE, 500, 0, 50, 50, a);
  HWND b = windows_.make(cls, WS_POPUP | WS_VISIBLE, 100, 0, 200, 200);
  wmt::pump();
  EXPECT_EQ(WindowFromPoint(POINT{150, 100}), b);
  wmt::t_seen.clear();
  // The point (50, 100) belongs to a alone, while (150, 100) lies where a and b overlap and
  // therefore shows which of them is in front.
  plat::inject_mouse_move(50, 100);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  wmt::pump();
  EXPECT_EQ(GetActiveWindow(), a);
  // The owned window comes along and stays above its owner, although the owner was the one
  // clicked.
  EXPECT_EQ(z_order({a, p, b}, {"a", "p", "b"}), "p a b");
  EXPECT_EQ(WindowFromPoint(POINT{150, 100}), a);
  EXPECT_EQ(wmt::seen_by(a, {WM_WINDOWPOSCHANGING, WM_ACTIVATE}),
            (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_ACTIVATE}));
  wmt::t_seen.clear();
  // p is at the very front already, so activating it needs no change of place and sends no
  // WM_WINDOWPOSCHANGING.
  SetActiveWindow(p);
  EXPECT_EQ(GetActiveWindow(), p);
  EXPECT_TRUE(wmt::seen_by(p, {WM_WINDOWPOSCHANGING}).empty()) << "already in front: no move";
}

TEST_F(OwnerOrder, LastActivePopupFollowsActivationOwnershipAndDestruction) {
  const char16_t* cls = wmt::recording_class(u"OrderWindow");
  HWND owner = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  HWND first = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, owner);
  HWND second = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, owner);
  HWND nested = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, first);
  HWND other = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  enum class Do { Activate, Destroy, Disown };
  struct Step {
    Do what;
    HWND window;
    HWND of_owner;  // GetLastActivePopup(owner) afterwards
  };
  // The owner remembers the popup that was active last. Activating an unrelated window does not
  // change that, and a popup of a popup counts too. When the remembered one is destroyed or loses
  // its owner, the answer falls back to the owner itself and not to an earlier popup.
  const Step steps[] = {
      {Do::Activate, owner, owner},   {Do::Activate, second, second}, {Do::Activate, other, second},
      {Do::Activate, nested, nested}, {Do::Destroy, nested, owner},   {Do::Activate, first, first},
      {Do::Activate, second, second}, {Do::Disown, second, owner},
  };
  for (const Step& s : steps) {
    if (s.what == Do::Activate) SetActiveWindow(s.window);
    if (s.what == Do::Destroy) DestroyWindow(s.window);
    // Clearing the owner turns the window into an independent one, so it no longer counts for its
    // former owner.
    if (s.what == Do::Disown) SetWindowLongPtrW(s.window, GWLP_HWNDPARENT, 0);
    EXPECT_EQ(GetLastActivePopup(owner), s.of_owner) << "step " << &s - steps;
  }
  EXPECT_EQ(GetLastActivePopup(first), first) << "an owned window answers itself";
  EXPECT_EQ(GetLastActivePopup(other), other);
}

TEST_F(OwnerOrder, PressOnADisabledOwnerBeepsAndBringsItsPopupForward) {
  const char16_t* cls = wmt::recording_class(u"OrderWindow");
  HWND behind = windows_.make(cls, WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
  HWND owner = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
  HWND modal = windows_.make(cls, WS_POPUP | WS_VISIBLE, 300, 0, 100, 100, owner);
  HWND other = windows_.make(cls, WS_POPUP | WS_VISIBLE, 500, 0, 100, 100);
  SetActiveWindow(modal);
  // This is the state while a modal dialog is open: the owner is disabled and its popup enabled.
  // Activating other afterwards lets the press show that the popup comes forward.
  EnableWindow(owner, FALSE);
  SetActiveWindow(other);
  wmt::pump();
  // The list of beeps may hold entries from earlier tests, so the test counts the difference.
  const size_t beeps_before = plat::beeps().size();
  wmt::t_seen.clear();
  plat::inject_mouse_move(100, 100);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  wmt::pump();
  std::vector<UINT> cursor_for;
  for (const wmt::Seen& s : wmt::t_seen)
    if (s.window == owner && s.message == WM_SETCURSOR) {
      // HTERROR is negative, so the low word has to be read as a signed number. The high word says
      // which mouse message was refused.
      EXPECT_EQ(static_cast<short>(LOWORD(static_cast<uintptr_t>(s.lparam))), HTERROR);
      cursor_for.push_back(HIWORD(static_cast<uintptr_t>(s.lparam)));
    }
  EXPECT_EQ(cursor_for, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
  EXPECT_EQ(wmt::seen_by(owner, {WM_NCHITTEST, WM_MOUSEACTIVATE, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_NCLBUTTONDOWN,
                                 WM_LBUTTONUP, WM_NCLBUTTONUP}),
            std::vector<UINT>{})
      << "the disabled window refuses the pointer's messages";
  // The window behind covers the same place and is enabled, so it would be the one to receive the
  // pointer if a disabled window let messages through.
  EXPECT_TRUE(wmt::seen_by(behind).empty()) << "nor do they fall through";
  EXPECT_EQ(plat::beeps().size(), beeps_before + 1) << "one beep, for the press";
  // The press on the disabled owner activates its last active popup in its stead.
  EXPECT_EQ(GetActiveWindow(), modal);
  EnableWindow(owner, TRUE);
}

class Dialog : public WmTest {};

// What the dialog procedure saw, and its answers: WM_APP sets a result.
thread_local std::vector<std::pair<UINT, WPARAM>> t_dialog_seen;
// Notes each message with its wParam, except that WM_INITDIALOG is noted with its lParam, where
// the value given at creation arrives. FALSE leaves a message to the default dialog handling.
INT_PTR dialog_test_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  t_dialog_seen.emplace_back(message, message == WM_INITDIALOG ? static_cast<WPARAM>(lparam) : wparam);
  if (message == WM_APP) {
    // A dialog procedure returns whether it handled the message, so the actual result is left in
    // DWLP_MSGRESULT; SendMessageW must then give 42 and not TRUE.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 42);
    return TRUE;
  }
  return message == WM_INITDIALOG ? lparam : FALSE;
}

// A template: the fixed part, then no menu, the class, the title and,
// with DS_SETFONT, a font.
std::vector<WORD> dialog_template(DWORD style, short x, short y, short cx, short cy, const std::u16string& cls,
                                  const std::u16string& title, WORD items = 0) {
  const DLGTEMPLATE head{style, 0, items, x, y, cx, cy};
  // The template is a run of 16-bit words, so the fixed part is copied in as words and the
  // variable parts follow it directly.
  std::vector<WORD> out(sizeof head / sizeof(WORD));
  std::memcpy(out.data(), &head, sizeof head);
  // A single zero word stands for "no menu". In the same way an empty class name, which is just
  // its terminator, selects the standard dialog class.
  out.push_back(0);
  out.insert(out.end(), cls.begin(), cls.end());
  out.push_back(0);
  out.insert(out.end(), title.begin(), title.end());
  out.push_back(0);
  if ((style & DS_SETFONT) != 0) {
    const std::u16string face = u"MS Shell Dlg";
    // The point size comes before the name of the font, and both must be present exactly when
    // DS_SETFONT is set, since the flag is how a reader knows they follow.
    out.push_back(8);
    out.insert(out.end(), face.begin(), face.end());
    out.push_back(0);
  }
  return out;
}

TEST_F(Dialog, ItemlessTemplatesMakeDialogWindowsWhereTheySay) {
  const char16_t* cls = wmt::recording_class(u"DialogOwner");
  HWND owner = windows_.make(cls, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300);
  const DWORD framed = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  // client is the owner's client origin (100, 100) plus the template's (10, 20), so (110, 120),
  // whereas DS_ABSALIGN counts from the screen and gives (10, 20). Template units map one to one
  // to pixels in these expectations, so a 200 by 100 template has a client area of that size.
  struct Case {
    DWORD style;
    POINT client;  // the client area's screen origin
    bool child, visible, modal_frame;
    const char16_t* title;  // none on a shown caption: text would bring in the fonts
  };
  const Case cases[] = {
      {framed | WS_VISIBLE | DS_MODALFRAME, {110, 120}, false, true, true, u""},
      {framed | WS_VISIBLE | DS_ABSALIGN, {10, 20}, false, true, false, u""},
      {WS_CHILD | WS_VISIBLE, {110, 120}, true, true, false, u"Child dialog"},
      {framed, {110, 120}, false, false, false, u"Hidden dialog"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    const std::vector<WORD> t = dialog_template(c.style, 10, 20, 200, 100, u"", c.title);
    t_dialog_seen.clear();
    wmt::t_seen.clear();
    HWND d = CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(t.data()), owner,
                                        dialog_test_proc, 7);
    ASSERT_NE(d, nullptr);
    char16_t name[16] = {};
    GetClassNameW(d, name, 16);
    EXPECT_EQ(std::u16string(name), u"#32770");
    POINT o{0, 0};
    ClientToScreen(d, &o);
    EXPECT_EQ(o.x, c.client.x);
    EXPECT_EQ(o.y, c.client.y);
    RECT r{};
    GetClientRect(d, &r);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 100);
    EXPECT_EQ(GetParent(d), owner) << "parent or owner";
    // GetParent answers the same window for a child and for an owned dialog; GW_OWNER tells them
    // apart, being null for the child.
    EXPECT_EQ(GetWindow(d, GW_OWNER), c.child ? nullptr : owner);
    EXPECT_EQ(IsWindowVisible(d) != FALSE, c.visible);
    EXPECT_EQ((GetWindowLongPtrW(d, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) != 0, c.modal_frame);
    char16_t title[32] = {};
    GetWindowTextW(d, title, 32);
    EXPECT_EQ(std::u16string(title), c.title);
    ASSERT_FALSE(t_dialog_seen.empty());
    // The procedure receives other messages before this one, so the first WM_INITDIALOG is
    // searched for and not assumed to be at the front.
    const auto init = std::find_if(t_dialog_seen.begin(), t_dialog_seen.end(),
                                   [](const auto& m) { return m.first == WM_INITDIALOG; });
    ASSERT_NE(init, t_dialog_seen.end());
    EXPECT_EQ(init->second, 7u) << "the caller's value";
    const auto shown = std::find_if(t_dialog_seen.begin(), t_dialog_seen.end(),
                                    [](const auto& m) { return m.first == WM_SHOWWINDOW; });
    EXPECT_EQ(shown != t_dialog_seen.end(), c.visible);
    if (c.visible) {
      // The dialog has to be set up before it appears, so WM_INITDIALOG must come earlier than the
      // first WM_SHOWWINDOW.
      EXPECT_LT(init - t_dialog_seen.begin(), shown - t_dialog_seen.begin()) << "shown after WM_INITDIALOG";
    }
    DestroyWindow(d);
  }
  // A template that announces a control is expected to be refused as an invalid parameter.
  // Clearing the last error first makes sure that the code read below comes from this call.
  const std::vector<WORD> with_items = dialog_template(framed, 0, 0, 10, 10, u"", u"", 1);
  SetLastError(0);
  EXPECT_EQ(CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(with_items.data()), owner,
                                       dialog_test_proc, 0),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  const std::vector<WORD> unknown = dialog_template(framed, 0, 0, 10, 10, u"NoSuchDialogClass", u"");
  EXPECT_EQ(CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(unknown.data()), owner,
                                       dialog_test_proc, 0),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(Dialog, TheDefaultProcedureAnswersThroughTheDialogProcedure) {
  const std::vector<WORD> t =
      dialog_template(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 300, 300, 120, 80, u"", u"");
  HWND d = CreateDialogIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(t.data()), nullptr,
                                      dialog_test_proc, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(SendMessageW(d, WM_APP, 0, 0), 42) << "DWLP_MSGRESULT of a handled message";
  EXPECT_EQ(SendMessageW(d, WM_APP + 1, 0, 0), 0);
  SetWindowLongPtrW(d, DWLP_USER, 1234);
  EXPECT_EQ(GetWindowLongPtrW(d, DWLP_USER), 1234);
  // The close box asks for IDCANCEL and leaves the window to its procedure.
  t_dialog_seen.clear();
  // The default handling turns WM_CLOSE into a WM_COMMAND with IDCANCEL, which is posted, so the
  // queue is pumped before the record is searched. This procedure does nothing with it, and the
  // dialog stays open.
  SendMessageW(d, WM_CLOSE, 0, 0);
  wmt::pump();
  EXPECT_TRUE(IsWindow(d));
  const auto command = std::find_if(t_dialog_seen.begin(), t_dialog_seen.end(),
                                    [](const auto& m) { return m.first == WM_COMMAND; });
  ASSERT_NE(command, t_dialog_seen.end());
  EXPECT_EQ(command->second, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  // The background is a button's face.
  UpdateWindow(d);
  plat::Pixels p;
  ASSERT_TRUE(plat::window_pixels(d, false, p));
  // The empty dialog has no controls, so its complete client area must show the background.
  EXPECT_EQ(count_in(p, RECT{0, 0, 120, 80}, sys_argb(COLOR_BTNFACE)), 120 * 80);
  DestroyWindow(d);
}

class Menus : public WmTest {
 protected:
  static void SetUpTestSuite() { wmt::pin_plain_fonts(); }
};

TEST_F(Menus, SystemMenuItemsAreGreyedByStateAndChangeable) {
  // In the order of the standard menu. The 0 marks the separator, for which GetMenuItemID is
  // expected to return -1.
  const UINT ids[] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE};
  struct Case {
    const char* name;
    DWORD style;
    int show;
    // What an item allows depends on the window: a maximised one cannot be moved or sized, a
    // minimised one cannot be sized or minimised again, and one without the boxes and the sizing
    // frame can just be moved. Close is not listed, as it is enabled in these states.
    bool enabled[5];  // restore, move, size, minimise, maximise
  };
  const Case cases[] = {
      {"normal", WS_OVERLAPPEDWINDOW, SW_SHOWNORMAL, {false, true, true, true, true}},
      {"maximised", WS_OVERLAPPEDWINDOW, SW_SHOWMAXIMIZED, {true, false, false, true, false}},
      {"minimised", WS_OVERLAPPEDWINDOW, SW_MINIMIZE, {true, true, false, false, true}},
      {"caption and system menu alone", WS_CAPTION | WS_SYSMENU, SW_SHOWNORMAL, {false, true, false, false, false}},
  };
  const char16_t* cls = wmt::recording_class(u"MenuWindow");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = windows_.make(cls, c.style | WS_VISIBLE, 100, 100, 400, 300);
    ShowWindow(w, c.show);
    HMENU m = GetSystemMenu(w, FALSE);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(GetMenuItemCount(m), 7);
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(GetMenuItemID(m, i), ids[i] != 0 ? ids[i] : static_cast<UINT>(-1)) << i;
      const UINT state = GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION);
      EXPECT_EQ(state, i == 5 ? MF_SEPARATOR : i < 5 && !c.enabled[i] ? MF_GRAYED : 0u) << i;
    }
  }
  windows_.clear();

  // The program's changes stay until reverted; state-driven items follow the window.
  HWND w = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
  HMENU m = GetSystemMenu(w, FALSE);
  // The return value is the state the item had before, so the second identical call reports
  // MF_GRAYED. An item the menu does not contain gives -1.
  EXPECT_EQ(EnableMenuItem(m, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), 0u);
  EXPECT_EQ(EnableMenuItem(m, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(m, 0x1234, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(-1));
  // Inserted before SC_CLOSE, the new item takes position 6. The position -1 in the next call
  // appends at the end, which makes nine items together with the original seven.
  EXPECT_TRUE(InsertMenuW(m, SC_CLOSE, MF_BYCOMMAND | MF_STRING, 0x1230, u"&About"));
  EXPECT_TRUE(InsertMenuW(m, static_cast<UINT>(-1), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
  EXPECT_FALSE(InsertMenuW(m, 0x4444, MF_BYCOMMAND, 1, u"x"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(InsertMenuW(reinterpret_cast<HMENU>(intptr_t{8}), 0, MF_BYPOSITION, 1, u"x"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
  ShowWindow(w, SW_SHOWMAXIMIZED);
  // The handle stays the same after the window changes its state. The program's own changes are
  // kept, while Restore becomes available and Move greyed to suit the maximised window.
  EXPECT_EQ(GetSystemMenu(w, FALSE), m);
  EXPECT_EQ(GetMenuItemCount(m), 9);
  EXPECT_EQ(GetMenuItemID(m, 6), 0x1230u);
  EXPECT_EQ(GetMenuState(m, SC_CLOSE, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(m, SC_RESTORE, MF_BYCOMMAND), 0u);
  EXPECT_EQ(GetMenuState(m, SC_MOVE, MF_BYCOMMAND), MF_GRAYED);
  // Reverting returns null and brings back the seven standard items with Close enabled. The old
  // handle continues to work on the renewed menu.
  EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr);
  EXPECT_EQ(GetMenuItemCount(m), 7);
  EXPECT_EQ(GetMenuState(m, SC_CLOSE, MF_BYCOMMAND), 0u);
  EXPECT_FALSE(DestroyMenu(m)) << "a system menu goes with its window";

  HWND child = windows_.make(cls, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, w);
  EXPECT_EQ(GetSystemMenu(child, FALSE), nullptr);
  DestroyWindow(w);
  // The menu shares its window's life: after DestroyWindow the window is no longer accepted, and
  // the menu handle is no longer valid either.
  EXPECT_EQ(GetSystemMenu(w, FALSE), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(GetMenuItemCount(m), -1) << "the menu went with the window";
}

// One input of a menu's loop: a key, or the pointer moved, pressed or
// released at a point relative to the popup's top-left corner.
struct MenuInput {
  enum Kind { Key, Move, Press, Release } kind;
  int x, y;
};

// Gives the loop its inputs one per tick of the virtual clock, and notes
// the popup's place and which row shows the highlight before each input.
struct MenuDriver {
  std::vector<MenuInput> inputs;
  size_t next = 0;
  // Stays all zero when no popup was ever seen, which some tests use to show that no menu opened.
  RECT popup{};
  int lit = -1;  // top of the highlighted row before the last input; -1 none
};
MenuDriver* g_menu_driver = nullptr;
constexpr UINT kMenuTick = 10;

// Runs from inside the menu's loop. Before each input it looks at the popup on the screen, so
// after the last one lit describes the highlight the final input met.
void menu_tick(HWND, UINT, UINT_PTR, DWORD) {
  MenuDriver& d = *g_menu_driver;
  if (d.next >= d.inputs.size()) return;
  HWND popup = FindWindowW(plat::kMenuClass, nullptr);
  if (popup != nullptr) {
    // The place is recorded at the first input alone, when the popup has just opened, and later
    // points are counted from it.
    if (d.next == 0) GetWindowRect(popup, &d.popup);
    plat::Pixels p;
    // Reset on every tick, so that a highlight which has gone since the last look is reported as
    // -1. The search goes down the column at x 4 and takes the first row in the highlight colour.
    d.lit = -1;
    if (plat::window_pixels(popup, true, p))
      for (int y = 0; y < p.height && d.lit < 0; ++y)
        if (p.argb[static_cast<size_t>(y * p.width + 4)] == sys_argb(COLOR_HIGHLIGHT)) d.lit = y;
  }
  const MenuInput& in = d.inputs[d.next++];
  if (in.kind == MenuInput::Key) {
    plat::inject_key(in.x, true);
    plat::inject_key(in.x, false);
  } else {
    // Inputs are relative to the popup, so a press at (-20, -20) falls outside it whatever its
    // place on the screen.
    plat::inject_mouse_move(d.popup.left + in.x, d.popup.top + in.y);
    if (in.kind != MenuInput::Move) plat::inject_button(VK_LBUTTON, in.kind == MenuInput::Press);
  }
  plat::advance_clock(kMenuTick);
}

// Runs `run` with the driver's timer feeding the inputs.
template <typename Run>
void menu_drive(MenuDriver& driver, Run run) {
  // run is expected to block in a menu loop, so the driver and the timer have to be in place
  // before it starts.
  g_menu_driver = &driver;
  const UINT_PTR timer = SetTimer(nullptr, 0, kMenuTick, menu_tick);
  plat::advance_clock(kMenuTick);
  run();
  // Delivers what the menu posted, such as the chosen command, while the timer still exists, and
  // so gives the loop a chance to run when run itself merely queued the input that opens the menu.
  wmt::pump();
  KillTimer(nullptr, timer);
  g_menu_driver = nullptr;
  // An input list may end with a press and no release. Letting the button go here keeps it from
  // affecting the next run.
  if (GetAsyncKeyState(VK_LBUTTON) != 0) plat::inject_button(VK_LBUTTON, false);
  wmt::pump();
}

TEST_F(Menus, PopupLoopAnswersKeysMnemonicsAndThePointer) {
  using In = MenuInput;
  const In esc{In::Key, VK_ESCAPE, 0}, enter{In::Key, VK_RETURN, 0}, up{In::Key, VK_UP, 0}, down{In::Key, VK_DOWN, 0};
  const LONG row = GetSystemMetrics(SM_CYMENU);  // rows from y 2; the separator is 9 high
  // With rows of 20 the five items before the separator start at y 2, 22, 42, 62 and 82. The
  // separator takes 102 to 111, Close starts at 111, and the popup is 111 + 20 + 2 = 133 high.
  const LONG close_top = 2 + 5 * row + 9;
  struct Case {
    const char* name;
    std::vector<In> inputs;
    UINT want;  // the command answered, 0 when cancelled
    int lit;    // the highlighted row's top before the last input
  };
  // The window is in its normal state, so Restore is greyed. It can be highlighted by the arrows,
  // the pointer or its mnemonic, but Enter or a release on it leaves the menu open, which is why
  // those cases end with Esc. The first Up goes to the last item, and a second one skips the
  // separator.
  const Case cases[] = {
      {"Esc cancels", {esc}, 0, -1},
      {"Alt cancels", {{In::Key, VK_MENU, 0}}, 0, -1},
      {"Down selects the greyed first item, which Enter leaves", {down, enter, esc}, 0, 2},
      {"Down twice and Enter", {down, down, enter}, SC_MOVE, 2 + row},
      {"Up wraps to the last item", {up, enter}, SC_CLOSE, close_top},
      {"Up passes over the separator", {up, up, enter}, SC_MAXIMIZE, 2 + 4 * row},
      {"a mnemonic chooses", {{In::Key, 'N', 0}}, SC_MINIMIZE, -1},
      {"a greyed item's mnemonic selects only", {{In::Key, 'R', 0}, esc}, 0, 2},
      {"the pointer's release chooses", {{In::Move, 40, 2 + 2 * row + 5}, {In::Press, 40, 2 + 2 * row + 5},
                                         {In::Release, 40, 2 + 2 * row + 5}}, SC_SIZE, 2 + 2 * row},
      {"a release on a greyed item does not", {{In::Press, 40, 5}, {In::Release, 40, 5}, esc}, 0, 2},
      {"a press outside cancels", {{In::Move, 40, 5}, {In::Press, -20, -20}}, 0, 2},
  };
  plat::use_virtual_clock(true);
  const char16_t* cls = wmt::recording_class(u"MenuWindow");
  HWND w = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
  HMENU m = GetSystemMenu(w, FALSE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wmt::t_seen.clear();
    MenuDriver driver;
    driver.inputs = c.inputs;
    // Neither 0 nor a command, so a call that never returned a value would not look like a
    // cancelled menu.
    BOOL answer = -1;
    menu_drive(driver, [&] { answer = TrackPopupMenuEx(m, TPM_RETURNCMD, 300, 300, w, nullptr); });
    EXPECT_EQ(driver.next, c.inputs.size()) << "the loop took every input";
    EXPECT_EQ(static_cast<UINT>(answer), c.want);
    EXPECT_EQ(driver.lit, c.lit);
    EXPECT_EQ(driver.popup.left, 300);
    EXPECT_EQ(driver.popup.top, 300);
    EXPECT_EQ(driver.popup.bottom - driver.popup.top, close_top + row + 2);
    // The four messages frame the loop and each comes once, also when the menu is cancelled.
    EXPECT_EQ(wmt::seen_by(w, {WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP}),
              (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP}));
    const wmt::Seen* init = wmt::last(w, WM_INITMENU);
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init->wparam, reinterpret_cast<WPARAM>(m));
    EXPECT_EQ(FindWindowW(plat::kMenuClass, nullptr), nullptr) << "the popup went";
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetActiveWindow(), w) << "the popup never takes the activation";
  }
}

TEST_F(Menus, PopupKeepsInTheWorkAreaAndOffTheExcludedRectangle) {
  struct Case {
    const char* name;
    POINT at;
    UINT flags;
    RECT exclude;  // empty: none
    // On the vertical axis -2 is a second marker: the popup ends at the top of the excluded
    // rectangle.
    POINT want;    // the popup's top-left; -1: the popup ends at `at` on that axis
  };
  const LONG sx = GetSystemMetrics(SM_CXSCREEN), sy = GetSystemMetrics(SM_CYSCREEN);
  // Near the bottom-right corner the popup flips to the other side of the point on both axes. To
  // stay off the rectangle it moves below it with TPM_VERTICAL and to its right otherwise; in the
  // last case 20 pixels below are too few, so it goes above.
  const Case cases[] = {
      {"at the point", {300, 300}, 0, {}, {300, 300}},
      {"the screen's corner turns it", {sx - 20, sy - 10}, 0, {}, {-1, -1}},
      {"below the rectangle with TPM_VERTICAL", {300, 300}, TPM_VERTICAL, {250, 250, 400, 320}, {300, 320}},
      {"right of it otherwise", {300, 300}, 0, {250, 250, 400, 320}, {400, 300}},
      {"above it where there is no room below", {300, sy - 80}, TPM_VERTICAL, {250, sy - 90, 400, sy - 20}, {300, -2}},
  };
  plat::use_virtual_clock(true);
  HWND w = windows_.make(wmt::recording_class(u"MenuWindow"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
  HMENU m = GetSystemMenu(w, FALSE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuDriver driver;
    driver.inputs = {{MenuInput::Key, VK_ESCAPE, 0}};
    TPMPARAMS params{sizeof(TPMPARAMS), c.exclude};
    // An empty rectangle means that no TPMPARAMS are passed at all, which is a different call from
    // passing an empty one.
    const bool exclude = c.exclude.right > c.exclude.left;
    menu_drive(driver, [&] {
      EXPECT_EQ(TrackPopupMenuEx(m, TPM_RETURNCMD | c.flags, c.at.x, c.at.y, w, exclude ? &params : nullptr), 0);
    });
    const RECT r = driver.popup;
    ASSERT_GT(r.right, r.left);
    // For the marker -1 the popup's far edge is compared with the point, and otherwise its near
    // edge with the wanted place.
    EXPECT_EQ(c.want.x == -1 ? r.right : r.left, c.want.x == -1 ? c.at.x : c.want.x);
    if (c.want.y == -2) {
      EXPECT_EQ(r.bottom, c.exclude.top);
    } else {
      EXPECT_EQ(c.want.y == -1 ? r.bottom : r.top, c.want.y == -1 ? c.at.y : c.want.y);
    }
  }
}

TEST_F(Menus, ChoicesArePostedAndAltSpaceOpensTheSystemMenu) {
  plat::use_virtual_clock(true);
  const char16_t* cls = wmt::recording_class(u"MenuWindow");
  HWND w = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
  // A menu of the program's own posts WM_COMMAND; greyed items are passed over.
  HMENU own = CreatePopupMenu();
  ASSERT_TRUE(InsertMenuW(own, 0, MF_BYPOSITION | MF_STRING, 7, u"&One"));
  ASSERT_TRUE(InsertMenuW(own, 1, MF_BYPOSITION | MF_STRING | MF_GRAYED, 8, u"&Two"));
  ASSERT_TRUE(InsertMenuW(own, 2, MF_BYPOSITION | MF_STRING, 9, u"T&hree"));
  MenuDriver driver;
  // 'T' is the mnemonic of the greyed second item, because the third one marks its h. It
  // highlights that item without choosing it; Down then moves on to the third and Enter chooses 9.
  driver.inputs = {{MenuInput::Key, 'T', 0}, {MenuInput::Key, VK_DOWN, 0}, {MenuInput::Key, VK_RETURN, 0}};
  wmt::t_seen.clear();
  // Without TPM_RETURNCMD the call reports success and posts the choice. TPM_NONOTIFY holds back
  // the notices about the menu, but not the command.
  menu_drive(driver, [&] { EXPECT_TRUE(TrackPopupMenuEx(own, TPM_NONOTIFY, 300, 300, w, nullptr)); });
  EXPECT_EQ(wmt::seen_by(w, {WM_INITMENU, WM_COMMAND}), std::vector<UINT>{WM_COMMAND}) << "TPM_NONOTIFY";
  const wmt::Seen* command = wmt::last(w, WM_COMMAND);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->wparam, 9u);
  EXPECT_TRUE(DestroyMenu(own));
  EXPECT_EQ(GetMenuItemCount(own), -1);

  // The system menu's choice comes as WM_SYSCOMMAND.
  driver = MenuDriver{};
  driver.inputs = {{MenuInput::Key, 'X', 0}};
  menu_drive(driver, [&] { EXPECT_TRUE(TrackPopupMenuEx(GetSystemMenu(w, FALSE), 0, 300, 300, w, nullptr)); });
  EXPECT_TRUE(IsZoomed(w));
  ShowWindow(w, SW_RESTORE);

  // Alt+Space: SC_KEYMENU with a space opens the system menu under the caption's left end.
  wmt::t_seen.clear();
  driver = MenuDriver{};
  driver.inputs = {{MenuInput::Key, 'N', 0}};
  menu_drive(driver, [&] {
    // Space goes down while Alt is held and both are let go in reverse order. The pump that
    // follows turns this into SC_KEYMENU and so opens the menu.
    plat::inject_key(VK_MENU, true);
    plat::inject_key(VK_SPACE, true);
    plat::inject_key(VK_SPACE, false);
    plat::inject_key(VK_MENU, false);
    wmt::pump();
  });
  EXPECT_EQ(driver.next, 1u);
  // The popup opens at the client area's corner: 100 + 8 = 108 and 100 + 31 = 131.
  EXPECT_EQ(driver.popup.left, 108);
  EXPECT_EQ(driver.popup.top, 131);
  std::vector<WPARAM> commands;
  for (const wmt::Seen& s : wmt::t_seen)
    if (s.window == w && s.message == WM_SYSCOMMAND) commands.push_back(s.wparam & 0xFFF0);
  // The low four bits of a system command are reserved for the system, so they were masked off
  // before this comparison. The first command opened the menu and the second is the choice made in
  // it.
  EXPECT_EQ(commands, (std::vector<WPARAM>{SC_KEYMENU, SC_MINIMIZE}));
  EXPECT_TRUE(IsIconic(w));
  // Another key with Alt opens nothing.
  EXPECT_EQ(SendMessageW(w, WM_SYSCOMMAND, SC_KEYMENU, 'f'), 0);
  EXPECT_EQ(FindWindowW(plat::kMenuClass, nullptr), nullptr);
}

// The WM_MENUSELECT messages the owner got: (wparam, lparam) in order.
std::vector<std::pair<WPARAM, LPARAM>> menu_selects(HWND w) {
  std::vector<std::pair<WPARAM, LPARAM>> out;
  for (const wmt::Seen& s : wmt::t_seen)
    if (s.window == w && s.message == WM_MENUSELECT) out.emplace_back(s.wparam, s.lparam);
  return out;
}

TEST_F(Menus, TheOwnerHearsWhereTheHighlightLands) {
  using In = MenuInput;
  const In esc{In::Key, VK_ESCAPE, 0}, down{In::Key, VK_DOWN, 0};
  const LONG row = GetSystemMetrics(SM_CYMENU);
  plat::use_virtual_clock(true);
  HWND w = windows_.make(wmt::recording_class(u"MenuWindow"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
  const auto sys = reinterpret_cast<LPARAM>(GetSystemMenu(w, FALSE));
  HMENU own = CreatePopupMenu();
  ASSERT_TRUE(InsertMenuW(own, 0, MF_BYPOSITION | MF_STRING, 7, u"&One"));
  const WPARAM on = MF_HILITE | MF_SYSMENU;
  // Closing the menu is announced by a WM_MENUSELECT with 0xFFFF for the flags and no menu handle,
  // which tells the owner to clear its hint.
  const std::pair<WPARAM, LPARAM> end{MAKEWPARAM(0, 0xFFFF), 0};
  struct Case {
    const char* name;
    HMENU menu;
    UINT flags;
    std::vector<In> inputs;
    std::vector<std::pair<WPARAM, LPARAM>> want;
  };
  // The pointer leaves Size for the separator and returns to Size. The separator lights nothing
  // and sends nothing, so the owner hears of Size twice in a row. MF_MOUSESELECT marks the choices
  // made by the pointer.
  const Case cases[] = {
      {"keys, a greyed item told as greyed", nullptr, 0, {down, down, esc},
       {{MAKEWPARAM(SC_RESTORE, on | MF_GRAYED), sys}, {MAKEWPARAM(SC_MOVE, on), sys}, end}},
      {"the pointer; the separator lights nothing", nullptr, 0,
       {{In::Move, 40, 2 + 2 * row + 5}, {In::Move, 40, 2 + 5 * row + 4}, {In::Move, 40, 2 + 2 * row + 6}, esc},
       {{MAKEWPARAM(SC_SIZE, on | MF_MOUSESELECT), sys}, {MAKEWPARAM(SC_SIZE, on | MF_MOUSESELECT), sys}, end}},
      {"a menu of the program's own", own, 0, {down, esc}, {{MAKEWPARAM(7, MF_HILITE), reinterpret_cast<LPARAM>(own)}, end}},
      {"nothing with TPM_NONOTIFY", nullptr, TPM_NONOTIFY, {down, esc}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wmt::t_seen.clear();
    MenuDriver driver;
    driver.inputs = c.inputs;
    // A null menu in the table stands for the window's system menu.
    HMENU m = c.menu != nullptr ? c.menu : reinterpret_cast<HMENU>(sys);
    menu_drive(driver, [&] { TrackPopupMenuEx(m, TPM_RETURNCMD | c.flags, 300, 300, w, nullptr); });
    EXPECT_EQ(driver.next, c.inputs.size());
    EXPECT_EQ(menu_selects(w), c.want);
    if (!c.want.empty()) {
      const std::vector<UINT> last_two = wmt::seen_by(w, {WM_MENUSELECT, WM_EXITMENULOOP});
      ASSERT_GE(last_two.size(), 2u);
      // Looks at the last two messages of both kinds together, so the closing selection must come
      // directly before the end of the loop.
      EXPECT_EQ(last_two[last_two.size() - 2], WM_MENUSELECT) << "the closing one comes before WM_EXITMENULOOP";
    }
  }
  DestroyMenu(own);
}

TEST_F(Menus, TheIconAndTheCaptionsRightClickOpenTheSystemMenu) {
  plat::use_virtual_clock(true);
  const char16_t* cls = wmt::recording_class(u"MenuWindow");
  HWND w = windows_.make(cls, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
  HWND child = windows_.make(cls, WS_CHILD | WS_VISIBLE, 200, 100, 50, 50, w);
  POINT icon{0, 0};
  // Searches a row in the caption for the first pixel that the window calls its icon, so the test
  // does not fix the icon's place itself.
  for (LONG x = 100; x < 200 && icon.x == 0; ++x)
    if (SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(x, 119)) == HTSYSMENU) icon = POINT{x, 119};
  ASSERT_NE(icon.x, 0);
  using In = MenuInput;
  struct Case {
    const char* name;
    int button;    // 0: Alt+Space instead of a click
    POINT at;      // where the pointer clicks
    HWND context;  // the window WM_CONTEXTMENU names to `w`; null: none
    POINT popup;   // where the popup opens; {0, 0}: none
    std::vector<In> inputs;
    std::vector<WPARAM> commands;  // WM_SYSCOMMAND to `w`
  };
  // Points in the inputs are relative to the popup, which opens at (108, 131), so the icon's place
  // has that subtracted. A second press on the icon closes the window if a press opened the menu,
  // but after Alt+Space it merely ends the menu. The closing case is last because the window is
  // gone afterwards.
  const Case cases[] = {
      {"a press on the icon", VK_LBUTTON, icon, nullptr, {108, 131}, {{In::Key, VK_ESCAPE, 0}},
       {SC_MOUSEMENU + HTSYSMENU}},
      {"a right click on the caption", VK_RBUTTON, {250, 115}, w, {250, 115}, {{In::Key, 'X', 0}}, {SC_MAXIMIZE}},
      {"a right click on the icon", VK_RBUTTON, icon, w, {icon.x, icon.y}, {{In::Key, VK_ESCAPE, 0}}, {}},
      {"a right click in the client area", VK_RBUTTON, {150, 250}, w, {0, 0}, {}, {}},
      {"a right click in a child asks its parent", VK_RBUTTON, {320, 250}, child, {0, 0}, {}, {}},
      {"after Alt+Space a press on the icon only ends the menu", 0, icon, nullptr, {108, 131},
       {{In::Press, icon.x - 108, icon.y - 131}, {In::Release, icon.x - 108, icon.y - 131}}, {SC_KEYMENU}},
      {"a second press on the icon closes", VK_LBUTTON, icon, nullptr, {108, 131},
       {{In::Press, icon.x - 108, icon.y - 131}, {In::Release, icon.x - 108, icon.y - 131}},
       {SC_MOUSEMENU + HTSYSMENU, SC_CLOSE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case maximises the window; the fixed coordinates of the table hold for its normal
    // place.
    ShowWindow(w, SW_SHOWNORMAL);
    wmt::t_seen.clear();
    MenuDriver driver;
    driver.inputs = c.inputs;
    menu_drive(driver, [&] {
      plat::inject_mouse_move(c.at.x, c.at.y);
      // Two rounds, press and release. For the keyboard case the first sends Alt down and Space
      // down, the second Space up and Alt up.
      for (const bool down : {true, false}) {
        if (c.button == 0) {
          plat::inject_key(down ? VK_MENU : VK_SPACE, down);
          plat::inject_key(down ? VK_SPACE : VK_MENU, down);
        } else {
          plat::inject_button(c.button, down);
        }
      }
      wmt::pump();
    });
    plat::inject_mouse_move(0, 0);  // the next press is a click of its own
    // When no popup opened, the driver's rectangle is still zero and matches the {0, 0} of the
    // table.
    EXPECT_EQ(driver.popup.left, c.popup.x);
    EXPECT_EQ(driver.popup.top, c.popup.y);
    std::vector<WPARAM> commands;
    for (const wmt::Seen& s : wmt::t_seen)
      if (s.window == w && s.message == WM_SYSCOMMAND) commands.push_back(s.wparam);
    EXPECT_EQ(commands, c.commands);
    const wmt::Seen* context = wmt::last(w, WM_CONTEXTMENU);
    if (c.context == nullptr) {
      EXPECT_EQ(context, nullptr);
      continue;
    }
    ASSERT_NE(context, nullptr);
    // The wParam names the window that was clicked. For the child this differs from the receiver:
    // its default handling hands WM_CONTEXTMENU on to the parent with the child's handle in it.
    EXPECT_EQ(context->wparam, reinterpret_cast<WPARAM>(c.context));
    EXPECT_EQ(context->lparam, MAKELPARAM(c.at.x, c.at.y));
  }
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(Menus, AnswersGivenAheadStandForTheUser) {
  plat::use_virtual_clock(true);
  HWND w = windows_.make(wmt::recording_class(u"MenuWindow"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300);
  HMENU own = CreatePopupMenu();
  ASSERT_TRUE(InsertMenuW(own, 0, MF_BYPOSITION | MF_STRING, 7, u"&One"));
  ASSERT_TRUE(InsertMenuW(own, 1, MF_BYPOSITION | MF_STRING | MF_GRAYED, 8, u"&Two"));
  ASSERT_TRUE(InsertMenuW(own, 2, MF_BYPOSITION | MF_STRING, 9, u"T&hree"));
  // An answer given ahead is treated like a user's choice: a greyed or unknown command yields 0,
  // as if the menu had been cancelled.
  struct Case {
    const char* name;
    std::vector<UINT> answers;  // given ahead, one per popup
    UINT flags;
    std::vector<BOOL> want;       // what each popup answers
    std::vector<WPARAM> posted;  // WM_COMMAND the owner got
  };
  const Case cases[] = {
      {"a choosable item", {9}, TPM_RETURNCMD, {9}, {}},
      {"a greyed item cancels", {8}, TPM_RETURNCMD, {0}, {}},
      {"a command the menu lacks cancels", {0x55}, TPM_RETURNCMD, {0}, {}},
      {"answers queue up and are posted", {7, 9}, 0, {TRUE, TRUE}, {7, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wmt::t_seen.clear();
    // Answers queue up, and each popup takes the next one in the order given.
    for (UINT a : c.answers) plat::answer_next_popup_menu(a);
    MenuDriver driver;  // would cancel a popup that showed
    driver.inputs = {{MenuInput::Key, VK_ESCAPE, 0}};
    std::vector<BOOL> got;
    menu_drive(driver, [&] {
      for (size_t i = 0; i < c.answers.size(); ++i) got.push_back(TrackPopupMenuEx(own, c.flags, 300, 300, w, nullptr));
    });
    EXPECT_EQ(got, c.want);
    // The driver fills this rectangle when it finds a popup, so zero means that none came onto the
    // screen during the calls.
    EXPECT_EQ(driver.popup.right, 0) << "no popup was shown";
    std::vector<WPARAM> posted;
    for (const wmt::Seen& s : wmt::t_seen)
      if (s.window == w && s.message == WM_COMMAND) posted.push_back(s.wparam);
    EXPECT_EQ(posted, c.posted);
    // The owner is still told of the menu's start and end, one message of each kind per answered
    // popup, just as if it had been shown.
    EXPECT_EQ(wmt::seen_by(w, {WM_INITMENU, WM_EXITMENULOOP}).size(), 2 * c.answers.size());
  }
  DestroyMenu(own);
}

}  // namespace
