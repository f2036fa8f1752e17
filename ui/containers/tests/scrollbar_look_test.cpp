// The ScrollBar's look as the window system shows it, drawn from the
// built-in default style's parts: pictures of each state are kept as PNG
// files beside the test program, and probes of the picture find the
// thumb's exact rectangle and the parts that changed their look.
#include <set>

#include "plat/gdi.h"
#include "sbar_fixture.h"
#include "uistyles/styles.h"

namespace sbar_tests {
namespace {

// The bar's picture, as the top-level window shows it.
struct picture {
  plat::Pixels px;
  POINT origin{};  // the bar's corner in px
  // The dialog may cut the bar off: what lies outside it is 0.
  uint32_t at(int x, int y) const {
    const int wx = origin.x + x, wy = origin.y + y;
    if (wx < 0 || wy < 0 || wx >= px.width || wy >= px.height) return 0;
    return px.argb[static_cast<size_t>(wy * px.width + wx)];
  }
  // The colours of a rectangle of the bar.
  std::set<uint32_t> colours(const RECT& r) const {
    std::set<uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) out.insert(at(x, y));
    }
    return out;
  }
  // The pixels of a rectangle of the bar, in rows.
  std::vector<uint32_t> area(const RECT& r) const {
    std::vector<uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) out.push_back(at(x, y));
    }
    return out;
  }
};

HWND top_window(DBHandle c) {
  auto** p = static_cast<void**>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  if (started_mode() == Mode::views)
    return _ui_view_root_host(static_cast<ui_view_t*>(p[0]))->window;
  return GetAncestor(static_cast<HWND>(p[0]), GA_ROOT);
}

picture snap(DBHandle c, const char* name) {
  pump();
  picture out;
  const HWND top = top_window(c);
  out.origin = ScrollBarTest::screen_point(c, 0, 0);
  ScreenToClient(top, &out.origin);
  EXPECT_TRUE(plat::window_pixels(top, false, out.px));
  const std::string file = std::string(ZV_SNAP_DIR) + "/scrollbar_" +
                           (started_mode() == Mode::views ? "views_" : "windows_") + name + ".png";
  EXPECT_TRUE(plat::snapshot_png(top, false, file.c_str())) << file;
  return out;
}

// 0..100 in 100 intervals, page 20, at 40.
const std::string kAt40 =
    "(sb.MinInteger 0) (sb.MaxInteger 100) (sb.Intervals 100) (sb.PageIntervals 20) (sb.Integer "
    "40) ";
const std::string kVertical = kAt40 + "(sb.Orientation 1)";

// The default style fills the trough with a dither of two colours that
// alternate across it; arrows and the thumb are solid there.
bool dithered(const picture& p, bool horizontal, int along) {
  for (int across = 2; across < 14; ++across) {
    const uint32_t a = horizontal ? p.at(along, across) : p.at(across, along);
    const uint32_t b = horizontal ? p.at(along, across + 1) : p.at(across + 1, along);
    if (a == b) return false;
  }
  return true;
}

TEST_P(ScrollBarTest, TheThumbIsDrawnExactlyWhereItLies) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  for (bool horizontal : {false, true}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    const DBHandle sb = item_height_20(bar(horizontal ? kAt40 : kVertical));
    place(sb, horizontal ? 200 : 20, horizontal ? 20 : 200);
    const picture rest = snap(sb, horizontal ? "horizontal" : "vertical");
    // Arrows over 0..19 and 180..199, the thumb over 84..115 of the
    // trough between them.
    for (int along = 0; along < 200; ++along) {
      const bool trough = along >= 20 && along < 180 && (along < 84 || along >= 116);
      EXPECT_EQ(dithered(rest, horizontal, along), trough) << along;
    }
  }
}

TEST_P(ScrollBarTest, PressAndSensitivityChangeTheLookOfTheirParts) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  const DBHandle sb = item_height_20(bar(kVertical));
  place(sb, 20, 200);
  const RECT increase{0, 0, 16, 20}, decrease{0, 180, 16, 200};
  point_at(sb, 10, 150);
  const picture rest = snap(sb, "rest");
  // A press in the trough below the thumb pages down; while held, that
  // half is drawn pressed, and released it is drawn as before.
  point_at(sb, 10, 190 - 30);
  press(true);
  const picture pressed = snap(sb, "pressed_trough");
  press(false);
  const picture released = snap(sb, "released_trough");
  const RECT below{0, 160, 16, 180};
  EXPECT_EQ(get(sb, UI_integer_Attr), 20);
  EXPECT_NE(pressed.area(below), released.area(below));
  // Insensitive: no thumb, the whole trough one part, the arrows disabled.
  EXPECT_EQ(modify(sb, UI_sensitive_Attr, 0), "");
  const picture off = snap(sb, "insensitive");
  for (int y = 20; y < 180; ++y) EXPECT_TRUE(dithered(off, false, y)) << y;
  EXPECT_NE(off.area(increase), rest.area(increase));
  EXPECT_NE(off.area(decrease), rest.area(decrease));
}

TEST_P(ScrollBarTest, ABarShorterThanItsArrowsShowsTwoHalvesAndNoThumb) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  const DBHandle tall = item_height_20(bar(kVertical));
  place(tall, 20, 200);
  const picture full = snap(tall, "tall");
  const DBHandle sb = item_height_20(bar(kVertical));
  place(sb, 20, 30);
  const picture halves = snap(sb, "too_short");
  // Every colour of the short bar is an arrow's: no trough, no thumb.
  std::set<uint32_t> arrows = full.colours(RECT{0, 0, 16, 20});
  const std::set<uint32_t> bottom = full.colours(RECT{0, 180, 16, 200});
  arrows.insert(bottom.begin(), bottom.end());
  for (uint32_t c : halves.colours(RECT{0, 0, 16, 30}))
    EXPECT_EQ(arrows.count(c), 1u) << std::hex << c;
  EXPECT_EQ(part_rect(sb, 2).bottom, 0);
}

TEST_P(ScrollBarTest, AStyleWithAHoverIncreaseArrowLightsEveryPartWhileThePointerIsOver) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  // Blue at rest, red in the highlighted state (7) for the arrows and the
  // thumb; only the increase arrow's state 7 decides.
  std::string text;
  for (const char* part : {"ScrollBarUpButton", "ScrollBarDownButton", "ScrollBarVertThumbButton"})
    text += std::string("[") + part + "]\nBGColor = Blue\n[" + part + "(Hover)]\nBGColor = Red\n";
  ASSERT_GE(_ui_style_load_file("sbhot.sdf", 0, -1, text.c_str()), 0);
  std::string said;
  const DBHandle sb = bar(kVertical + " (sb.Style \"sbhot.sdf\")", &said);
  ASSERT_NE(sb, DB_HANDLE_ERROR) << said;
  item_height_20(sb);
  place(sb, 20, 200);
  plat::inject_mouse_move(1900, 1000);
  pump();
  // Corners of the increase arrow, the thumb and the decrease arrow.
  const POINT probes[] = {{2, 2}, {2, 86}, {2, 182}};
  const uint32_t blue = 0xFF0000FF, red = 0xFFFF0000;
  const picture rest = snap(sb, "hover_rest");
  for (const POINT& p : probes) EXPECT_EQ(rest.at(p.x, p.y), blue) << p.y;
  // Over the trough, away from every part that changes.
  point_at(sb, 10, 150);
  const picture over = snap(sb, "hover_over");
  for (const POINT& p : probes) EXPECT_EQ(over.at(p.x, p.y), red) << p.y;
  EXPECT_EQ(get(sb, UI_highlight_Attr), 1);
  // Out of the dialog's window: every part goes back to rest.
  plat::inject_mouse_move(1900, 1000);
  pump();
  const picture left = snap(sb, "hover_left");
  for (const POINT& p : probes) EXPECT_EQ(left.at(p.x, p.y), blue) << p.y;
}

}  // namespace
}  // namespace sbar_tests
