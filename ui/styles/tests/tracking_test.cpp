// Hot and pressed tracking on the platform's windows, capture and injected
// pointer, and glyph images made from black and transparent pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plat/window.h"
#include "plat/wm_input.h"
#include "style_fixture.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uistyles/images.h"
#include "uistyles/tracking.h"

namespace {

LRESULT tracked_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(w, message, wparam, lparam);
}

class Tracking : public style_tests::StyleTest {
 protected:
  void SetUp() override {
    StyleTest::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = tracked_proc;
    wc.lpszClassName = u"TrackHost";
    wc.hInstance = _uint_get_instance();
    _uint_register_class(&wc);
    plat::inject_mouse_move(0, 0);
    host_ = CreateWindowExW(0, u"TrackHost", u"", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200,
                            nullptr, nullptr, _uint_get_instance(), nullptr);
    ASSERT_NE(host_, nullptr);
    button_ = CreateWindowExW(0, u"TrackHost", u"", WS_CHILD | WS_VISIBLE, 10, 10, 40, 20, host_,
                              nullptr, _uint_get_instance(), nullptr);
    ASSERT_NE(button_, nullptr);
    pump();
  }
  void TearDown() override {
    ReleaseCapture();
    DestroyWindow(host_);
    pump();
    _uint_hover_forget();
    StyleTest::TearDown();
  }
  static void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      _uint_track_hover(&m);  // as the toolkit's loop does
      DispatchMessageW(&m);
    }
  }
  int track(UINT message, int x = 0, int y = 0) {
    return _uint_track_hover_press_window(button_, message, 0, MAKELPARAM(x, y));
  }
  HWND host_ = nullptr, button_ = nullptr;
};

TEST_F(Tracking, CaptureKeepsHotAndPressedAndAnInputBlockedComponentIsCold) {
  EXPECT_EQ(track(WM_MOUSEMOVE, 5, 5), -1) << "the host carries no component";
  SetWindowLongPtrW(host_, GWLP_USERDATA, 1);
  plat::inject_mouse_move(115, 115);
  pump();
  SetCapture(button_);
  EXPECT_EQ(track(WM_MOUSEMOVE, 5, 5), UI_TRACK_HOT);
  EXPECT_EQ(track(WM_LBUTTONDOWN, 5, 5), UI_TRACK_HOT | UI_TRACK_PRESSED);
  EXPECT_EQ(track(WM_MOUSEMOVE, 60, 5), UI_TRACK_PRESSED) << "dragged off while pressed";
  EXPECT_EQ(track(UI_TRACK_ENTER), UI_TRACK_HOT | UI_TRACK_PRESSED);
  SetCapture(host_);
  EXPECT_EQ(track(WM_MOUSEMOVE, 5, 5), 0) << "another window holds the capture";
  ReleaseCapture();
  // Without capture: the pointer is over the button, but its component is
  // in no dialog, so it takes no input.
  ASSERT_EQ(_uint_get_hover_window(), button_);
  EXPECT_EQ(track(WM_LBUTTONUP, 5, 5), 0);
  plat::inject_mouse_move(10, 10);
  pump();
  EXPECT_EQ(track(WM_MOUSEMOVE, -90, -90), 0) << "the pointer is elsewhere";
}

// A windowless view: the same state words through the view functions, its
// host standing in for it under the pointer.
TEST_F(Tracking, AViewIsTrackedThroughItsHost) {
  style_tests::options()["UI_VIRTUAL_WINDOWS"] = "true";
  const HWND view = _uint_vwin_create_window(u"TrackHost", u"", WS_CHILD | WS_VISIBLE, 60, 60, 30,
                                             20, host_, nullptr, _uint_get_instance(), nullptr);
  ASSERT_NE(view, nullptr);
  const auto track_view = [&](UINT message, int x, int y) {
    return _uint_track_hover_press(view, message, 0, MAKELPARAM(x, y));
  };
  EXPECT_EQ(track_view(WM_MOUSEMOVE, 5, 5), -1) << "no component on the view";
  _uint_vwin_set_window_long(view, GWLP_USERDATA, 1);
  plat::inject_mouse_move(165, 165);
  pump();
  ASSERT_NE(_uint_vwin_set_capture(view), view);
  ASSERT_EQ(_uint_vwin_has_capture(view), TRUE);
  EXPECT_EQ(track_view(WM_MOUSEMOVE, 5, 5), UI_TRACK_HOT);
  EXPECT_EQ(track_view(WM_LBUTTONDOWN, 5, 5), UI_TRACK_HOT | UI_TRACK_PRESSED);
  EXPECT_EQ(track_view(WM_MOUSEMOVE, 50, 5), UI_TRACK_PRESSED);
  // The host holds the real capture for its view: a real window is cold.
  SetWindowLongPtrW(host_, GWLP_USERDATA, 1);
  EXPECT_EQ(_uint_track_hover_press_window(button_, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)), 0);
  _uint_vwin_release_capture();
  _uint_vwin_destroy_window(view);
}

TEST_F(Tracking, BlackOnTransparentBecomesAGlyph) {
  // 24-bit pixels: an RGB pixel has bit 0 of its last byte set, bit 1 when
  // transparent; else the first byte is a colour index.
  const std::vector<std::vector<uint8_t>> ink = {
      {0, 0, 0, 0}, {255, 0, 0, 0}, {9, 9, 9, 1}, {200, 10, 10, 3}};
  const struct {
    const char* name;
    std::vector<uint8_t> extra;
    int depth;
  } cases[] = {{"glyph", {}, 1}, {"grey", {30, 30, 30, 1}, 24}, {"index", {4, 0, 0, 0}, 24}};
  for (const auto& c : cases) {
    std::vector<uint8_t> px;
    for (const auto& p : ink) px.insert(px.end(), p.begin(), p.end());
    px.insert(px.end(), c.extra.begin(), c.extra.end());
    const int n = static_cast<int>(px.size() / 4);
    ui_image_desc_t d{0x17, n, 1, 24, -1, -1, px.data()};
    ASSERT_EQ(_ui_image_make(c.name, &d, nullptr), 0);
    EXPECT_EQ(_ui_image_load_glyph(c.name, 0), 0);
    EXPECT_EQ(_ui_image_depth_by_name(c.name), c.depth) << c.name;
  }
  EXPECT_NE(_ui_image_load_glyph("no such image", 0), 0);
}

}  // namespace
