// The hidden pointer and cursor extents on the platform's window manager;
// cursors named by images are the image store's tests (ui/styles).
#include <gtest/gtest.h>

#include "plat/gdi.h"
#include "plat/wm_input.h"
#include "uikernel/event_loop.h"
#include "uiplatform/cursors.h"

namespace cut {

// A 32 x 32 cursor whose visible pixels are the block (2, 0) - (9, 5), its
// hot spot (5, 1).
HCURSOR busy_cursor() {
  // Built on the first call and kept for the rest of the run, so each caller gets the same handle.
  static HCURSOR made = [] {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateBitmap(32, 32, 1, 1, nullptr);
    HBITMAP colour = CreateBitmap(32, 32, 1, 32, nullptr);
    const RECT all{0, 0, 32, 32}, block{2, 0, 10, 6};
    HGDIOBJ before = SelectObject(dc, mask);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // RECT edges on the right and bottom are exclusive, so {2, 0, 10, 6} blackens columns 2 to 9
    // and rows 0 to 5. A black mask bit shows the cursor's own pixel; white mask over black colour
    // leaves the screen as it is.
    FillRect(dc, &block, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, colour);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Both bitmaps must be out of the DC before CreateIconIndirect reads them.
    SelectObject(dc, before);
    DeleteDC(dc);
    ICONINFO info{FALSE, 5, 1, mask, colour};
    return CreateIconIndirect(&info);
  }();
  return made;
}

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _ui_set_display_type(2);
    _ui_cursor_forget();
  }
  void TearDown() override {
    ReleaseCapture();
    _ui_cursor_forget();
    _ui_set_display_type(0);
  }
};

TEST_F(CursorTest, HidingThePointerTakesTheCaptureUnlessAnotherWindowHoldsIt) {
  // Registered once per process, because a second registration of the same name fails and returns
  // 0.
  static const ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"CursorTestWindow";
    return RegisterClassW(&wc);
  }();
  ASSERT_NE(atom, 0);
  HWND a = CreateWindowExW(0, u"CursorTestWindow", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowExW(0, u"CursorTestWindow", u"", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  SetCapture(b);
  // The answer tells whether the pointer is hidden afterwards: 0 here because b holds the capture,
  // 1 once it is released.
  EXPECT_EQ(_ui_pointer_hide(a, 0), 0);
  ReleaseCapture();
  EXPECT_EQ(_ui_pointer_hide(a, 0), 1);
  EXPECT_EQ(GetCapture(), a);
  EXPECT_EQ(plat::current_cursor(), nullptr);
  EXPECT_EQ(_ui_pointer_hide(b, 1), 1);  // not the hiding window
  EXPECT_EQ(_ui_pointer_hide(a, 1), 0);
  EXPECT_EQ(GetCapture(), nullptr);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(CursorTest, ExtentIsMeasuredAroundTheHotSpot) {
  SetCursor(busy_cursor());
  int left = 0, top = 0, right = 0, bottom = 0;
  EXPECT_EQ(_ui_get_cursor_extent(&left, &top, &right, &bottom), 0);
  // Measured from the hot spot (5, 1) to the block's edges, the far ones exclusive: 5 - 2 = 3, 1 -
  // 0 = 1, 10 - 5 = 5 and 6 - 1 = 5.
  EXPECT_EQ(left, 3);
  EXPECT_EQ(top, 1);
  EXPECT_EQ(right, 5);
  EXPECT_EQ(bottom, 5);
}

TEST(CursorHotSpot, PixelIndexIsRowByRow) {
  int x = -1, y = -1;
  // Row 1, column 5 of a 32-wide bitmap: 1 * 32 + 5 = 37.
  _ui_cursor_hot_spot(37, 32, &x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 1);
  // A negative index has to overwrite both outputs; the 5 and 1 left by the call before would add
  // up to 6.
  _ui_cursor_hot_spot(-1, 32, &x, &y);
  EXPECT_EQ(x + y, 0);
}

}  // namespace cut
