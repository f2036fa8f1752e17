// The built-in styles' services: the caption layout flags the layer gives
// the generic class methods, the caption buttons' sizes measured on hidden
// windows, and the saturation and tint of a device context's pixels
// (judged by known amounts and by python3's colorsys).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "plat/env.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "style_fixture.h"
#include "style_internal.h"
#include "testkit/child.h"
#include "testkit/tempdir.h"
#include "uikernel/layers.h"
#include "uiresources/genclass_upcalls.h"

namespace style_tests {
namespace {

// What a ButtonAlignment code shows: 1 the text, 2 the image, 4 the
// shortcut; its last digit decides a four-digit code.
TEST(CaptionFlags, TheLayersRowDecodesButtonAlignment) {
  struct Case {
    int code, flags, shown;
    const char* what;
  };
  const Case cases[] = {
      {5511, 0, 7, "image beside text"},
      {5512, 0, 6, "image only"},
      {5513, 0, 5, "text only"},
      {5514, 0, 3, "no shortcut"},
      {5512, 8, 7, "a menu shows the text always"},
      {5513, 8, 5, "but not an image a code hides"},
      {551, 0, 7, "three digits show everything"},
      {0, 0, 7, "no code"},
  };
  // The row answers neutrally until the styles' layer installs it, as the
  // toolkit's start does.
  ui_genclass_upcalls neutral{};
  neutral.caption_style = ui_genclass_upcalls_neutral().caption_style;
  const ui_genclass_upcalls saved = ui_genclass_upcalls_install(neutral);
  const ui_layer* styles = ui_layer_find("styles");
  ASSERT_NE(styles, nullptr);
  styles->install();
  const ui_genclass_upcalls rows = ui_genclass_upcalls_current();
  ui_genclass_upcalls_install(saved);
  ASSERT_NE(rows.caption_style, neutral.caption_style);
  for (const Case& c : cases)
    EXPECT_EQ(rows.caption_style(c.code, c.flags), c.shown) << c.code << ": " << c.what;
}

// The hidden windows the measurement made (class "Caption", owned by the
// application window).
std::vector<HWND> caption_windows() {
  std::vector<HWND> found;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        WCHAR name[64] = {};
        const int n = GetClassNameW(window, name, 64);
        if (std::u16string(name, n).rfind(u"Caption", 0) == 0) {
          EXPECT_EQ(GetWindow(window, GW_OWNER), _uint_get_app_window());
          EXPECT_FALSE(IsWindowVisible(window));
          reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::vector<int> button_size(int index) {
  int size[2] = {-1, -1};
  _ui_caption_button_size(index, size);
  return {size[0], size[1]};
}

TEST(CaptionButtons, SizesAreTheWindowSystemsCaptionButtons) {
  _uint_set_main_thread_id(GetCurrentThreadId());
  ASSERT_EQ(_uint_create_app_window(), 0);
  const std::vector<int> button{GetSystemMetrics(SM_CXSIZE), GetSystemMetrics(SM_CYSIZE)};
  ASSERT_GT(button[0], 0);
  struct Case {
    int index;
    std::vector<int> size;
    const char* what;
  };
  const Case cases[] = {
      {5, button, "close"},
      {2, button, "minimize"},
      {3, button, "maximize"},
      {4, button, "help"},
      {0, {0, 0}, "the title bar's element has no rectangle"},
      {1, {0, 0}, "reserved"},
      {6, {0, 0}, "no such element"},
  };
  for (const Case& c : cases) EXPECT_EQ(button_size(c.index), c.size) << c.index << ": " << c.what;
  EXPECT_EQ(caption_windows().size(), 2u) << "a standard window and one with the help button";
  // A button the standard window stops showing keeps the size measured
  // before.
  for (HWND window : caption_windows()) {
    if ((GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CONTEXTHELP) != 0) continue;
    SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) & ~WS_SYSMENU);
  }
  EXPECT_EQ(button_size(5), button) << "close, reported empty";
  EXPECT_EQ(button_size(2), button) << "minimize, reported empty";
  // -1 destroys them; the next question measures again.
  _ui_caption_button_size(-1, nullptr);
  EXPECT_TRUE(caption_windows().empty());
  EXPECT_EQ(button_size(5), button);
  EXPECT_EQ(caption_windows().size(), 1u);
  // The application window takes them along; new ones answer the same.
  _uint_destroy_app_window();
  ASSERT_EQ(_uint_create_app_window(), 0);
  EXPECT_TRUE(caption_windows().empty());
  EXPECT_EQ(button_size(4), button);
  EXPECT_EQ(caption_windows().size(), 1u);
  _ui_caption_button_size(-1, nullptr);
  _uint_destroy_app_window();
}

using PixelServices = StyleTest;

TEST_F(PixelServices, SaturationAndTintByKnownAmounts) {
  Surface s(8, 4);
  // Left half pure red (saturation 1), right half grey (0); the bottom row
  // of the left half (64, 128, 191): saturation 127 / 255, lightness 0.5.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x)
      s.bits[y * 8 + x] = x < 4 ? (y == 3 ? 0x4080BFu : 0xFF0000u) : 0x808080u;
  }
  struct Saturation {
    RECT rect;
    double saturation;
    const char* what;
  };
  const Saturation measured[] = {
      {{0, 0, 4, 3}, 1.0, "pure red"},
      {{4, 0, 8, 4}, 0.0, "grey"},
      {{0, 0, 8, 3}, 0.5, "half red, half grey"},
      {{0, 3, 4, 4}, 127.0 / 255.0, "one row"},
      {{2, 0, 6, 1}, 0.5, "a one-pixel slice across the edge"},
      {{3, 1, 3, 4}, 0.0, "empty"},
      {{5, 2, 4, 3}, 0.0, "inside out"},
  };
  for (const Saturation& m : measured)
    EXPECT_NEAR(_ui_style_region_saturation(s.dc, &m.rect), m.saturation, 1e-12) << m.what;

  // Green (0x01BBGGRR: the toolkit's RGB values) on the left half but its
  // top row: the red pixels turn green, the bottom row keeps its lightness
  // and saturation; the grey and the pixels outside stay.
  const RECT tinted{0, 1, 8, 4};
  _ui_style_tint_region(s.dc, &tinted, 0x0100FF00);
  EXPECT_EQ(s.at(0, 0), 0xFF0000u) << "outside";
  EXPECT_EQ(s.at(3, 1), 0x00FF00u);
  EXPECT_EQ(s.at(1, 3), 0x40BF40u);
  EXPECT_EQ(s.at(6, 2), 0x808080u) << "a grey has no hue";
  // A grey colour, -1 and 255 change nothing.
  for (int colour : {0x01808080, -1, 255}) {
    const RECT all{0, 0, 8, 4};
    std::vector<uint32_t> before(s.bits, s.bits + 32);
    _ui_style_tint_region(s.dc, &all, colour);
    EXPECT_EQ(std::vector<uint32_t>(s.bits, s.bits + 32), before) << std::hex << colour;
  }
  // A colour-table index gives the hue of the colour it stands for (basic
  // colour 12, blue).
  ASSERT_EQ(rgb_of(12), 0x0000FFu);
  const RECT one{0, 0, 1, 1};
  _ui_style_tint_region(s.dc, &one, 12);
  EXPECT_EQ(s.at(0, 0), 0x0000FFu);
  EXPECT_EQ(s.at(1, 0), 0xFF0000u);
}

// A spread of colours: python3 averages their saturation over rectangles
// and tints them, with colorsys's HLS model.
TEST_F(PixelServices, SaturationAndTintAgreeWithPythonColorsys) {
  constexpr int W = 24, H = 16;
  Surface s(W, H);
  for (uint32_t i = 0; i < W * H; ++i) s.bits[i] = (i * 2654435761u) & 0xFFFFFF;
  const std::vector<RECT> rects = {{0, 0, W, H}, {3, 2, 17, 11}, {5, 0, 6, H}, {0, 7, W, 8}};
  constexpr uint32_t kTint = 0x3060E0;  // 0xRRGGBB
  std::ostringstream input;
  input << W << ' ' << H << '\n' << std::hex;
  for (int i = 0; i < W * H; ++i) input << s.at(i % W, i / W) << ' ';
  input << '\n' << kTint << '\n' << std::dec;
  for (const RECT& r : rects)
    input << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom << '\n';
  const zvt::TempDir dir("style_services");
  const std::string script = dir.file("judge.py");
  zvt::FileText(script) << R"(import colorsys, sys
lines = sys.stdin.read().split('\n')
w, h = map(int, lines[0].split())
px = [int(v, 16) for v in lines[1].split()]
def hls(p):
    return colorsys.rgb_to_hls((p >> 16 & 255) / 255, (p >> 8 & 255) / 255, (p & 255) / 255)
for line in lines[3:]:
    if not line.strip(): continue
    l, t, r, b = map(int, line.split())
    total = sum(hls(px[y * w + x])[2] for y in range(t, b) for x in range(l, r))
    print('%.15f' % (total / ((r - l) * (b - t))))
hue = hls(int(lines[2], 16))[0]
out = []
for p in px:
    _, l, s = hls(p)
    r, g, b = (int(c * 255 + 0.5) for c in colorsys.hls_to_rgb(hue, l, s))
    out.append('%06x' % (r << 16 | g << 8 | b))
print(' '.join(out))
)";
  const zvt::ChildResult python = zvt::run_child({"python3", script}, {}, input.str());
  ASSERT_EQ(python.exit_code, 0) << python.err;
  std::istringstream answers(python.out);
  for (const RECT& r : rects) {
    double want = -1;
    ASSERT_TRUE(answers >> want);
    EXPECT_NEAR(_ui_style_region_saturation(s.dc, &r), want, 1e-9) << r.left << "," << r.top;
  }
  const RECT all{0, 0, W, H};
  _ui_style_tint_region(
      s.dc, &all,
      static_cast<int>(0x01000000 | (kTint & 0xFF) << 16 | (kTint & 0xFF00) | (kTint >> 16)));
  answers >> std::hex;
  for (int i = 0; i < W * H; ++i) {
    uint32_t want = 0;
    ASSERT_TRUE(answers >> want);
    const uint32_t got = s.at(i % W, i / W);
    for (int shift : {16, 8, 0}) {
      EXPECT_LE(std::abs(static_cast<int>((got >> shift) & 0xFF) -
                         static_cast<int>((want >> shift) & 0xFF)),
                1)
          << "pixel " << i << std::hex << ": " << got << " for " << want;
    }
  }
}

}  // namespace
}  // namespace style_tests

namespace {

// Checked toggle and split buttons take the tool-bar buttons' theme rows;
// every other part, and every other state, keeps its own.
TEST(ThemeState, CheckedToggleAndSplitButtonsTakeTheToolButtonsRows) {
  const struct {
    int part, state, want;
  } cases[] = {
      {2, 5, 3},  {2, 6, 3},  {2, 8, 3},   {9, 5, 23}, {12, 6, 26}, {15, 8, 29},
      {2, 4, 2},  {12, 2, 12}, {0, 5, 0},  {16, 5, 16}, {3, 6, 3},
  };
  for (const auto& c : cases) {
    int part = c.part;
    _ui_style_theme_state(&part, c.state);
    EXPECT_EQ(part, c.want) << "part " << c.part << " in state " << c.state;
  }
}

// Without the desktop's theme the native style is not built and a row's
// handle stays unopened, so that the style manager falls back.
TEST(ThemeState, WithTheThemeOffNothingOpens) {
  SetEnvironmentVariableA("UI_NO_THEME", "1");
  ui_style_t record{};
  EXPECT_EQ(uis_native_theme_builder(&record), -1);
  EXPECT_EQ(_ui_theme_open(0), reinterpret_cast<HTHEME>(intptr_t{-1}));
}

}  // namespace
