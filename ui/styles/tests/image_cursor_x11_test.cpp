// Cursors of images on a real X server: Xvfb started for the suite, the
// cursor the server shows read from outside by xprobe (its size, hot spot
// and a digest of its ARGB pixels).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/env.h"
#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "style_fixture.h"
#include "testkit/capture.h"
#include "testkit/eventually.h"
#include "testkit/xserver.h"
#include "uikernel/images.h"
#include "uistyles/image_builtin.h"
#include "uistyles/image_draw.h"
#include "uistyles/images.h"

namespace {

constexpr unsigned kLeftPtr = 68;  // the X cursor font's left_ptr glyph

// What xprobe answers for a cursor of these ARGB words.
std::string shown_as(int w, int h, int hx, int hy, const std::vector<uint32_t>& argb) {
  unsigned long long digest = 14695981039346656037ull;
  for (uint32_t p : argb) {
    for (int sh = 0; sh < 32; sh += 8) digest = (digest ^ ((p >> sh) & 0xFF)) * 1099511628211ull;
  }
  char out[96];
  std::snprintf(out, sizeof out, "%d %d %d %d %016llx", w, h, hx, hy, digest);
  return out;
}

LRESULT plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

class ImageCursorsOnX : public style_tests::StyleTest {
 protected:
  static void SetUpTestSuite() {
    // Cursors are the same in every look: the classic one, asked for by
    // name, leaves GTK unstarted.
    SetEnvironmentVariableA("UI_NO_THEME", "1");
    x_.start("-screen 0 640x480x24", ZV_XPROBE);
  }
  static void TearDownTestSuite() { x_.stop(); }
  void SetUp() override {
    if (!x_.running()) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
    StyleTest::SetUp();
  }
  static std::string probe(const std::string& command) { return x_.probe(command); }
  static void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // Waits (a hang bound only) until the server shows that cursor.
  static testing::AssertionResult shows(const std::string& want) {
    std::string seen;
    if (zvt::eventually([&] {
          pump();
          plat::present_flush();
          seen = probe("cursor");
          return seen == want;
        })) {
      return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the server shows " << seen << ", not " << want;
  }
  static inline zvt::XServer x_;
};

TEST_F(ImageCursorsOnX, TheServerShowsTheCursorOfAnImage) {
  ASSERT_TRUE(plat::interactive());
  {
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_image_load_builtin(), 0);
  }
  // A window under the pointer whose class names no cursor.
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = plain_proc;
  wc.lpszClassName = u"ZvStylesCursorWindow";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND window = CreateWindowExW(0, wc.lpszClassName, u"styles cursor", WS_POPUP | WS_VISIBLE, 100, 100, 120, 90,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  pump();
  plat::present_flush();
  ASSERT_EQ(probe("move 160 145"), "ok");
  const std::string arrow = probe("fontcursor " + std::to_string(kLeftPtr));

  // A 32 x 32 picture: a red 3 x 2 block and a blue pixel, transparent
  // elsewhere, hot spot (5, 6).
  std::vector<uint8_t> px(32 * 32 * 4, 0);
  std::vector<uint32_t> argb(32 * 32, 0);
  for (int i = 0; i < 32 * 32; ++i) px[static_cast<size_t>(i) * 4 + 3] = 3;
  auto set = [&](int x, int y, uint32_t rgb) {
    uint8_t* p = &px[static_cast<size_t>(y * 32 + x) * 4];
    p[0] = static_cast<uint8_t>(rgb >> 16), p[1] = static_cast<uint8_t>(rgb >> 8), p[2] = static_cast<uint8_t>(rgb);
    p[3] = 1;
    argb[static_cast<size_t>(y * 32 + x)] = 0xFF000000u | rgb;
  };
  for (int y = 6; y < 8; ++y) {
    for (int x = 5; x < 8; ++x) set(x, y, 0xFF0000);
  }
  set(20, 25, 0x0000FF);
  ui_image_desc_t d{0x1F, 32, 32, 24, 5, 6, px.data()};
  ASSERT_EQ(_ui_image_make("x11 cursor", &d, nullptr), 0);
  zvt::CaptureStd quiet(2);
  const HCURSOR own = _ui_cursor_get(_ui_krn_image_find("x11 cursor"));
  ASSERT_NE(own, nullptr);
  SetCursor(own);
  EXPECT_TRUE(shows(shown_as(32, 32, 5, 6, argb)));

  // The built-in arrow is the system's, and so is a missing image's cursor.
  SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name_row("UI busy cursor image")));
  const DBHandle gone = _ui_krn_image_add("x11 gone", 0);
  _ui_krn_image_set_flags(gone, UI_IMAGE_MISSING);
  SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name_row("x11 gone")));
  EXPECT_TRUE(shows(arrow));
  // The picture again, after a stock cursor.
  SetCursor(own);
  EXPECT_TRUE(shows(shown_as(32, 32, 5, 6, argb)));
  DestroyWindow(window);
  pump();
}

}  // namespace
