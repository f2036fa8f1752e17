// The popups' save-under: which windows get the screen behind them saved,
// how much of it, and that the windows below a posted menu do not repaint
// when it goes.
#include <vector>

#include "menu_fixture.h"
#include "plat/gdi.h"
#include "uimenus/saveunder.h"

namespace menu_tests {
namespace {

// Checks the save-under calls against real windows, comparing the kept bitmap with the pixels,
// sizes and visibility the window system reports. Tests create popups through the fixture, which
// owns them until teardown, and put a red window underneath so that a saved picture is
// recognisable by colour. That red window belongs to the test that made it. Its window procedure
// can also count paints into a caller's integer, which is how the last test shows that closing a
// menu leaves the window below alone.
class SaveUnderTest : public MenuTest {
 protected:
  void TearDown() override {
    for (HWND w : made_) DestroyWindow(w);
    MenuTest::TearDown();
  }
  // A window of a plain class with the class style and a solid background.
  HWND make(UINT class_style, DWORD style, DWORD ex_style, int x, int y, int width, int height,
            HWND parent = nullptr) {
    const int which = (class_style & CS_DROPSHADOW) != 0 ? 1 : (class_style & CS_SAVEBITS) != 0 ? 2 : 0;
    // Each slot registers its class once per process, so the style of the first call for a slot
    // holds for later ones. CS_DROPSHADOW is tested first: combined with CS_SAVEBITS it would land
    // in slot 1.
    static ATOM atoms[3] = {};
    if (atoms[which] == 0) {
      static const char16_t* const names[3] = {u"ZvSaveUnderPlain", u"ZvSaveUnderShadow", u"ZvSaveUnderBits"};
      WNDCLASSW wc{};
      wc.style = class_style;
      wc.lpfnWndProc = DefWindowProcW;
      wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
      wc.lpszClassName = names[which];
      atoms[which] = RegisterClassW(&wc);
    }
    HWND w = CreateWindowExW(ex_style, MAKEINTATOM(atoms[which]), nullptr, style, x, y, width, height, parent,
                             nullptr, nullptr, nullptr);
    // A fatal assertion needs a void function, so a failed creation is recorded here and the null
    // handle still goes back to the caller.
    EXPECT_NE(w, nullptr);
    made_.push_back(w);
    return w;
  }
  std::vector<HWND> made_;
};
INSTANTIATE_TEST_SUITE_P(Windows, SaveUnderTest, ::testing::Values(Mode::windows));

// A red window below whose pixels every saved picture starts with.
LRESULT red_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // One counter pointer serves all windows of this class. WM_APP sets it and an lparam of 0 clears
  // it, which must happen before the caller's integer goes out of scope. WM_PAINT is counted and
  // still reaches DefWindowProcW, which validates the region; otherwise the message would keep
  // coming.
  static int* paints = nullptr;
  if (message == WM_APP) paints = reinterpret_cast<int*>(lparam);
  if (message == WM_PAINT && paints != nullptr) ++*paints;
  if (message == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(w, &r);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(reinterpret_cast<HDC>(wparam), &r, red);
    DeleteObject(red);
    return 1;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}
HWND make_red(int x, int y, int width, int height) {
  static ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = red_proc;
    wc.lpszClassName = u"ZvSaveUnderBelow";
    return RegisterClassW(&wc);
  }();
  HWND w = CreateWindowExW(0, MAKEINTATOM(atom), nullptr, WS_POPUP, x, y, width, height, nullptr, nullptr,
                           nullptr, nullptr);
  ShowWindow(w, SW_SHOWNA);
  // Paints at once, so the red is already on the screen when a popup saves what lies behind it.
  UpdateWindow(w);
  return w;
}

COLORREF pixel_of(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF c = GetPixel(dc, x, y);
  // The bitmap has to leave this DC before the DC goes, as a bitmap can be selected into one DC at
  // a time.
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

TEST_P(SaveUnderTest, OnlyHiddenTopLevelOpaqueWindowsSaveTheScreenBehindThem) {
  HWND below = make_red(300, 300, 100, 100);
  // Visible because IsWindowVisible on the child case also requires a visible parent.
  HWND parent = make(0, WS_POPUP | WS_VISIBLE, 0, 0, 0, 200, 200);
  struct Case {
    const char* what;
    UINT class_style;
    DWORD style, ex_style;
    bool child;
    int saved_width, saved_height;  // 0: nothing saved
  };
  // The red spans x 300 to 399. A 40 wide popup at 350 ends at 389, still over red; with the
  // shadow's 16 extra columns the last is 350 + 55 = 405, beyond it, hence black.
  const Case cases[] = {
      {"popup", 0, WS_POPUP, 0, false, 40, 30},
      {"drop shadow", CS_DROPSHADOW, WS_POPUP, 0, false, 56, 46},
      {"already visible", 0, WS_POPUP | WS_VISIBLE, 0, false, 0, 0},
      {"child", 0, WS_CHILD, 0, true, 0, 0},
      {"layered", 0, WS_POPUP, WS_EX_LAYERED, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND w = make(c.class_style, c.style, c.ex_style, 350, 350, 40, 30, c.child ? parent : nullptr);
    const bool was_visible = IsWindowVisible(w) != FALSE;
    EXPECT_EQ(_ui_saveunder_show_window(w, SW_SHOWNA), was_visible ? TRUE : FALSE);
    EXPECT_NE(IsWindowVisible(w), FALSE);
    HBITMAP saved = _ui_saveunder_bitmap(w);
    if (c.saved_width == 0) {
      EXPECT_EQ(saved, nullptr);
    } else {
      ASSERT_NE(saved, nullptr);
      BITMAP b{};
      ASSERT_NE(GetObjectW(saved, sizeof b, &b), 0);
      EXPECT_EQ(b.bmWidth, c.saved_width);
      EXPECT_EQ(b.bmHeight, c.saved_height);
      EXPECT_EQ(pixel_of(saved, 0, 0), RGB(255, 0, 0)) << "the window below";
      // A shadow's extra columns reach past the window below.
      EXPECT_EQ(pixel_of(saved, c.saved_width - 1, 0), c.saved_width > 50 ? RGB(0, 0, 0) : RGB(255, 0, 0));
    }
    EXPECT_EQ(_ui_saveunder_show_window(w, SW_HIDE), TRUE);
    EXPECT_EQ(IsWindowVisible(w), FALSE);
    EXPECT_EQ(_ui_saveunder_bitmap(w), nullptr) << "given back";
  }
  DestroyWindow(below);
}

TEST_P(SaveUnderTest, AStalePictureIsDroppedAndTheShowSavesNothing) {
  HWND w = make(0, WS_POPUP, 0, 10, 10, 20, 20);
  _ui_saveunder_show_window(w, SW_SHOWNA);
  ASSERT_NE(_ui_saveunder_bitmap(w), nullptr);
  ShowWindow(w, SW_HIDE);  // hidden past the save-under: the picture stays
  // FALSE reports that the window was hidden before, as ShowWindow does.
  EXPECT_EQ(_ui_saveunder_show_window(w, SW_SHOWNA), FALSE);
  EXPECT_EQ(_ui_saveunder_bitmap(w), nullptr);
  EXPECT_EQ(_ui_saveunder_animate_window(w, 200, AW_BLEND | AW_HIDE), TRUE);
  EXPECT_EQ(IsWindowVisible(w), FALSE);
}

// Hiding a CS_SAVEBITS window left nothing to paint: the system puts the
// screen back itself, and such windows are left to it from then on.
TEST_P(SaveUnderTest, CsSaveBitsWindowsAreLeftToTheSystemOnceItRestores) {
  HWND first = make(CS_SAVEBITS, WS_POPUP, 0, 10, 10, 20, 20);
  _ui_saveunder_show_window(first, SW_SHOWNA);
  _ui_saveunder_show_window(first, SW_HIDE);
  EXPECT_EQ(IsWindowVisible(first), FALSE);
  HWND second = make(CS_SAVEBITS, WS_POPUP, 0, 50, 10, 20, 20);
  // Empties the record so the single entry expected below can come only from the second window.
  plat::clear_animations();
  _ui_saveunder_animate_window(second, 200, AW_BLEND);
  EXPECT_NE(IsWindowVisible(second), FALSE);
  EXPECT_EQ(_ui_saveunder_bitmap(second), nullptr);
  ASSERT_EQ(plat::animations().size(), 1U) << "animated as asked";
  EXPECT_EQ(plat::animations()[0].flags, DWORD{AW_BLEND});
}

// Built on MenuTest because SaveUnderTest runs with Mode::windows alone, and the views() branch
// needs the other mode.
TEST_P(MenuTest, TheWindowsBelowAPostedMenuDoNotRepaintWhenItGoes) {
  item("a", "PushButton", u"Over the red");
  HWND below = make_red(50, 50, 300, 300);
  int paints = 0;
  SendMessageW(below, WM_APP, 0, reinterpret_cast<LPARAM>(&paints));
  pump();
  post(menu_, 100, 100);
  pump();
  ASSERT_NE(IsWindowVisible(outer(menu_)), FALSE);
  // The views' popup window is of a plain class: the screen behind it is
  // saved in software.
  if (views()) {
    EXPECT_NE(_ui_saveunder_bitmap(outer(menu_)), nullptr);
  }
  // Paints from posting the menu don't count, only those from closing it.
  paints = 0;
  {
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_krn_do_operation(menu_, UI_menu_close_Op), 0);
  }
  // Delivers any pending WM_PAINT; without it the zero below would prove nothing.
  pump();
  EXPECT_EQ(IsWindowVisible(outer(menu_)), FALSE);
  EXPECT_EQ(paints, 0);
  EXPECT_EQ(_ui_saveunder_bitmap(outer(menu_)), nullptr);
  SendMessageW(below, WM_APP, 0, 0);
  DestroyWindow(below);
}

}  // namespace
}  // namespace menu_tests
