// The program-wide cursor, the hidden pointer, cursor extents and the
// simulated pointer on the platform's window manager, with a fixture image
// store of one cursor image.
#include <gtest/gtest.h>

#include <string>

#include "plat/gdi.h"
#include "plat/wm_input.h"
#include "uikernel/actions.h"
#include "uikernel/event_loop.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/cursors.h"

namespace cut {

constexpr const char* kBusy = "UI busy cursor image";

// A 32 x 32 cursor whose visible pixels are the block (2, 0) - (9, 5), its
// hot spot the pixel index 37: (5, 1).
HCURSOR busy_cursor() {
  static HCURSOR made = [] {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP mask = CreateBitmap(32, 32, 1, 1, nullptr);
    HBITMAP colour = CreateBitmap(32, 32, 1, 32, nullptr);
    const RECT all{0, 0, 32, 32}, block{2, 0, 10, 6};
    HGDIOBJ before = SelectObject(dc, mask);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(dc, &block, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, colour);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, before);
    DeleteDC(dc);
    ICONINFO info{FALSE, 5, 1, mask, colour};
    return CreateIconIndirect(&info);
  }();
  return made;
}

int fixture_load(const char* name, int) { return std::string(name) == kBusy ? 0 : -1; }
void* fixture_by_name(const char* name) {
  return std::string(name) == kBusy ? busy_cursor() : LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
}
int fixture_hot_spot(const char* name) { return std::string(name) == kBusy ? 37 : -1; }

int g_reading = 0;
int reading() { return g_reading; }
int tutorial() { return 1; }

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _ui_set_display_type(2);
    ui_styles_upcalls images{};
    images._ui_cursor_load = fixture_load;
    images._ui_cursor_by_name = fixture_by_name;
    images._ui_image_hot_spot = fixture_hot_spot;
    images_before_ = ui_styles_upcalls_install(images);
    ui_resources_upcalls trail{};
    trail.trail_reading = reading;
    trail.trail_tutorial_mode = tutorial;
    trail_before_ = ui_resources_upcalls_install(trail);
    g_reading = 0;
    _ui_cursor_forget();
  }
  void TearDown() override {
    ReleaseCapture();
    _ui_cursor_forget();
    ui_styles_upcalls_install(images_before_);
    ui_resources_upcalls_install(trail_before_);
    _ui_set_display_type(0);
  }
  ui_styles_upcalls images_before_{};
  ui_resources_upcalls trail_before_{};
};

TEST_F(CursorTest, NamesSetTheCursorAndAFailedOneTheDefaultKeepingTheName) {
  HCURSOR cross = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_CROSS));
  SetCursor(cross);
  EXPECT_EQ(_ui_set_cursor_name(nullptr, 0), 0);
  EXPECT_EQ(_ui_get_cursor_name(), nullptr);
  EXPECT_EQ(plat::current_cursor(), cross);  // nothing was set
  _ui_set_cursor_name(kBusy, 0);
  EXPECT_EQ(plat::current_cursor(), busy_cursor());
  _ui_set_cursor_name("UI no such image", 0);
  EXPECT_EQ(plat::current_cursor(), LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW)));
  ASSERT_NE(_ui_get_cursor_name(), nullptr);
  EXPECT_STREQ(_ui_get_cursor_name(), "UI no such image");
}

TEST_F(CursorTest, HidingThePointerTakesTheCaptureUnlessAnotherWindowHoldsIt) {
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
  EXPECT_EQ(left, 3);
  EXPECT_EQ(top, 1);
  EXPECT_EQ(right, 5);
  EXPECT_EQ(bottom, 5);
}

TEST_F(CursorTest, TutorialPlaybackMovesASimulatedPointerUntilTheReset) {
  plat::inject_mouse_move(10, 20);
  _ui_set_cursor_name(kBusy, 0);
  g_reading = 1;
  EXPECT_EQ(_ui_set_cursor_name(kBusy, 0), 0);
  EXPECT_EQ(_ui_set_cursor_pos(300, 200), 0);
  POINT p{};
  EXPECT_EQ(_ui_get_cursor_pos(&p), 0);
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 200);
  HWND shown = _ui_cursor_window();
  ASSERT_NE(shown, nullptr);
  RECT r{};
  GetWindowRect(shown, &r);
  EXPECT_EQ(r.left, 300 - 5);  // the hot spot, pixel 37 of a 32-pixel row
  EXPECT_EQ(r.top, 200 - 1);
  EXPECT_NE(IsWindowVisible(shown), FALSE);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 10);  // the real pointer stayed
  g_reading = 0;
  _ui_krn_global_call_action(56);  // playback ended
  EXPECT_EQ(_ui_get_cursor_pos(&p), 0);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  EXPECT_EQ(IsWindowVisible(shown), FALSE);
  EXPECT_EQ(_ui_get_cursor_pos(nullptr), -1);
}

TEST(CursorHotSpot, PixelIndexIsRowByRow) {
  int x = -1, y = -1;
  _ui_cursor_hot_spot(37, 32, &x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 1);
  _ui_cursor_hot_spot(-1, 32, &x, &y);
  EXPECT_EQ(x + y, 0);
}

}  // namespace cut
