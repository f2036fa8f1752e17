// ScrollBars as a person sees them. The toolkit starts as a program starts
// it: its own start installs the rows of the layers linked in, no test row
// and no font set-up of the tests stand in. A dialog made from resource text
// with a vertical and a horizontal bar shows on an Xvfb server of the
// suite's own through the X11 presenter, is run by the kernel's event loop
// and driven by real pointer input (XTest, through xprobe), and is judged
// from the server's own pixels (xprobe's screenshots, read with libpng),
// which stay beside the test's output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/uxtheme.h"
#include "plat/window.h"
#include "dialog_screen.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/action_list.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/op_ids.h"
#include "uiplatform/graphics.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uiresources/mgr_devices.h"
#include "uistyles/styles.h"

namespace {

using zvt::brightness;
using zvt::run_until;
using zvt::window_of;

// ---- The X server and xprobe ---------------------------------------------------------------

std::string probe(const std::string& command) { return g_x.probe(command); }

using Shot = zvt::ScreenShot;

// Kept as a PNG in the test's build directory.
Shot screen(const RECT& r, const std::string& name) {
  return g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top,
                  std::string(ZV_SCREEN_DIR) + "/" + name + ".png");
}

// ---- The toolkit -----------------------------------------------------------------------------

// ---- The bars --------------------------------------------------------------------------------

// A bar as it shows: its window's rectangle on the screen, its length along
// and its thickness across.
struct Bar {
  DBHandle c = DB_HANDLE_ERROR;
  bool vertical = false;
  RECT r{};
  int along = 0, across = 0;
  // The screen point at a place along and across the bar.
  POINT at(int a, int x) const {
    return vertical ? POINT{r.left + x, r.top + a} : POINT{r.left + a, r.top + x};
  }
};

Bar bar_of(DBHandle dialog, const char* name) {
  Bar b;
  b.c = _ui_krn_find_in_device(dialog, name);
  if (b.c == DB_HANDLE_ERROR) return b;
  b.vertical = attr(b.c, UI_orientation_Attr) == 1;
  if (HWND w = window_of(b.c); w != nullptr) GetWindowRect(w, &b.r);
  const int width = b.r.right - b.r.left, height = b.r.bottom - b.r.top;
  b.along = b.vertical ? height : width;
  b.across = b.vertical ? width : height;
  return b;
}

// Where the parts of a bar over 0..100 in 100 intervals with a page of 20
// lie along it at position k (from its top or left): square arrows at both
// ends, and a thumb a fifth of the trough long, k/80 of the free trough
// away from the Min end (the bottom of a vertical bar, the left of a
// horizontal one).
struct Places {
  int trough_begin, thumb_begin, thumb_end, trough_end;
};

Places places(const Bar& b, int k) {
  const int trough = b.along - 2 * b.across;
  const int thumb = std::max(8, trough * 20 / 100);
  const int from_min = k * (trough - thumb) / 80;
  const int begin = b.vertical ? b.across + trough - from_min - thumb : b.across + from_min;
  return {b.across, begin, begin + thumb, b.along - b.across};
}

// The default style fills the trough with a dither of two colours that
// alternate across the bar; the arrows and the thumb are solid there.
bool dithered(const Shot& s, const Bar& b, int along) {
  for (int across = 2; across + 3 < b.across; ++across) {
    const POINT p = b.at(along, across), q = b.at(along, across + 1);
    if (s.pixel(p.x, p.y) == s.pixel(q.x, q.y)) return false;
  }
  return true;
}

// Along the whole bar: the trough shows exactly outside the thumb between
// the arrows. In the desktop's theme, whose trough is one colour, the
// thumb (GTK's slider) stands out from the trough along the bar's middle
// over its place, its rounded ends and the slider's margins aside.
testing::AssertionResult parts_lie_at(const Shot& s, const Bar& b, const Places& p) {
  if (IsThemeActive() != FALSE) {
    const POINT t = b.at((p.trough_begin + p.thumb_begin) / 2, b.across / 2);
    const int trough = brightness(s.pixel(t.x, t.y));
    int first = -1, last = -1;
    for (int along = p.trough_begin; along < p.trough_end; ++along) {
      const POINT m = b.at(along, b.across / 2);
      if (std::abs(brightness(s.pixel(m.x, m.y)) - trough) <= 60) continue;
      if (first < 0) first = along;
      last = along;
    }
    constexpr int kEnds = 6;
    if (first >= p.thumb_begin && first <= p.thumb_begin + kEnds && last < p.thumb_end &&
        last >= p.thumb_end - 1 - kEnds)
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the thumb shows from " << first << " to " << last << ", its place "
                                       << p.thumb_begin << " to " << p.thumb_end;
  }
  int wrong = 0, first = -1;
  for (int along = 0; along < b.along; ++along) {
    const bool trough = along >= p.trough_begin && along < p.trough_end &&
                        (along < p.thumb_begin || along >= p.thumb_end);
    if (dithered(s, b, along) != trough && wrong++ == 0) first = along;
  }
  if (wrong == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << wrong << " places along the bar wrong, the first at " << first << ": arrows to "
         << p.trough_begin << " and from " << p.trough_end << ", thumb " << p.thumb_begin << " to "
         << p.thumb_end;
}

// The ink of an arrow's glyph (pixels far darker than the arrow's face),
// line by line from the bar's top or left end, inside the arrow's edges:
// on each line, how far across its ink reaches (a filled triangle and a
// theme's chevron alike).
std::vector<int> glyph_lines(const Shot& s, const Bar& b, int begin, int end) {
  std::map<uint32_t, int> counts;
  for (int along = begin + 3; along < end - 3; ++along)
    for (int across = 3; across < b.across - 3; ++across) {
      const POINT p = b.at(along, across);
      ++counts[s.pixel(p.x, p.y)];
    }
  uint32_t face = 0;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) face = colour, most = n;
  std::vector<int> lines;
  for (int along = begin + 3; along < end - 3; ++along) {
    int first = -1, last = -1;
    for (int across = 3; across < b.across - 3; ++across) {
      const POINT p = b.at(along, across);
      if (brightness(face) - brightness(s.pixel(p.x, p.y)) <= 100) continue;
      if (first < 0) first = across;
      last = across;
    }
    if (first >= 0) lines.push_back(last - first + 1);
  }
  return lines;
}

// A triangle that points toward the bar's top or left end: its lines widen
// away from that end.
testing::AssertionResult points(const std::vector<int>& lines, bool to_start) {
  std::vector<int> from_tip = lines;
  if (!to_start) std::reverse(from_tip.begin(), from_tip.end());
  if (from_tip.size() >= 3 && std::is_sorted(from_tip.begin(), from_tip.end()) &&
      from_tip.front() < from_tip.back()) {
    return testing::AssertionSuccess();
  }
  std::string text;
  for (int n : lines) text += " " + std::to_string(n);
  return testing::AssertionFailure() << "glyph lines from the start:" << text;
}

// The toolkit's picture of the dialog, alpha included, against what the X
// server shows: every pixel of the bar opaque and shown in its colour.
testing::AssertionResult shown_as_drawn(const Shot& s, const Bar& b, HWND dialog) {
  plat::Pixels px;
  if (!plat::window_pixels(dialog, false, px)) return testing::AssertionFailure() << "no picture";
  POINT origin{b.r.left, b.r.top};
  ScreenToClient(dialog, &origin);
  int wrong = 0;
  uint32_t drawn_first = 0, shown_first = 0;
  for (int y = b.r.top; y < b.r.bottom; ++y)
    for (int x = b.r.left; x < b.r.right; ++x) {
      const int cx = origin.x + x - b.r.left, cy = origin.y + y - b.r.top;
      if (cx < 0 || cy < 0 || cx >= px.width || cy >= px.height)
        return testing::AssertionFailure() << "outside";
      const uint32_t drawn = px.argb[static_cast<size_t>(cy) * static_cast<size_t>(px.width) +
                                     static_cast<size_t>(cx)];
      if ((drawn >> 24 != 0xFF || (drawn & 0xFFFFFF) != s.pixel(x, y)) && wrong++ == 0)
        drawn_first = drawn, shown_first = s.pixel(x, y);
    }
  if (wrong == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << wrong << " pixels differ, the first drawn " << std::hex
                                     << drawn_first << ", shown " << shown_first;
}

// Blue at rest and red in the highlighted state (7) for the arrows and the
// thumb of a vertical bar, as an application's style gives them.
const char* const kHoverStyle =
    "[ScrollBarUpButton]\nBGColor = Blue\n[ScrollBarUpButton(Hover)]\nBGColor = Red\n"
    "[ScrollBarDownButton]\nBGColor = Blue\n[ScrollBarDownButton(Hover)]\nBGColor = Red\n"
    "[ScrollBarVertThumbButton]\nBGColor = Blue\n[ScrollBarVertThumbButton(Hover)]\nBGColor = "
    "Red\n";

class ScrollBarOnScreen : public DialogOnScreen {
 protected:
  static void SetUpTestSuite() {
    start("uicontainers_screen_tests", "ZvBars", "zvbars");
    if (!g_shown || HasFatalFailure()) return;
    ASSERT_GE(_ui_style_load_file("sbhover.sdf", 0, -1, kHoverStyle), 0);
  }

  // The dialog with a vertical bar v over a horizontal bar h, each over
  // 0..100 at 40 with a page of 20, and the extra resources; shown and
  // drawn.
  DBHandle show(const std::string& name, const std::string& extra = "") {
    const std::string range =
        ".MinInteger 0) (%.MaxInteger 100) (%.Intervals 100) (%.PageIntervals 20) (%.Integer 40) "
        "(%.Length 30)";
    std::string resources;
    for (const char* bar : {"v", "h"}) {
      std::string r = " (%" + range;
      for (size_t at = r.find('%'); at != std::string::npos; at = r.find('%', at))
        r.replace(at, 1, bar);
      resources += r;
    }
    const std::string text =
        "(Dialog " + name +
        " (Components (ScrollBar v) (ScrollBar h))\n (Resources (.Label \"Bars\") "
        "(.X_Pos 100) (.Y_Pos 100) (v.Orientation 1) (h.Orientation 0)" +
        resources + extra + " (.Layout (Grid (Rows 1 1) (Cols 1) v h))))\n";
    name_ = name;
    const DBHandle d =
        _ui_mgr_create_device_from_string(name.c_str(), name.c_str(), text.c_str(), 0);
    if (d == DB_HANDLE_ERROR) return d;
    EXPECT_EQ(_ui_mgr_manage(name.c_str()), 0);
    dialog_ = window_of(_ui_krn_global_device_hash_find(name.c_str()));
    EXPECT_NE(dialog_, nullptr);
    EXPECT_TRUE(run_until([this] { return IsWindowVisible(dialog_) != FALSE; }));
    return d;
  }

  HWND dialog_ = nullptr;
};

TEST_F(ScrollBarOnScreen, AtRestTheArrowsTroughAndThumbShowWhereTheyLie) {
  const DBHandle d = show("bars_rest");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  for (const char* name : {"v", "h"}) {
    SCOPED_TRACE(name);
    const Bar b = bar_of(d, name);
    ASSERT_NE(b.c, DB_HANDLE_ERROR);
    ASSERT_GT(b.along, 2 * b.across + 40) << b.along << " along, " << b.across << " across";
    const Shot s = screen(b.r, std::string("scrollbar_rest_") + name);
    ASSERT_FALSE(s.rgb.empty());
    const Places p = places(b, 40);
    EXPECT_TRUE(parts_lie_at(s, b, p));
    // The increase arrow at the top (right), the decrease arrow at the
    // bottom (left), each pointing its way.
    const std::vector<int> first = glyph_lines(s, b, 0, p.trough_begin);
    const std::vector<int> last = glyph_lines(s, b, p.trough_end, b.along);
    EXPECT_TRUE(points(first, true)) << "the arrow at the top or left";
    EXPECT_TRUE(points(last, false)) << "the arrow at the bottom or right";
    EXPECT_TRUE(shown_as_drawn(s, b, dialog_));
  }
}

int g_disarmed = 0;
void note_disarm(void*, void*) { ++g_disarmed; }

TEST_F(ScrollBarOnScreen, APressInTheTroughPagesAndTheThumbFollows) {
  const DBHandle d = show("bars_press");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const Bar b = bar_of(d, "h");
  ASSERT_NE(b.c, DB_HANDLE_ERROR);
  constexpr int kDisarm = 2;
  ASSERT_EQ(_ui_krn_add_action_callback(b.c, kDisarm, note_disarm, nullptr, nullptr), 0);
  g_disarmed = 0;
  // In the trough right of the thumb: one page up, 40 to 60.
  const Places before = places(b, 40);
  ASSERT_EQ(probe("click " + point_text(b.at(before.trough_end - 3, b.across / 2)) + " 1"), "ok");
  EXPECT_TRUE(run_until([&] { return g_disarmed > 0; }));
  EXPECT_EQ(attr(b.c, UI_integer_Attr), 60);
  const Shot s = screen(b.r, "scrollbar_paged");
  ASSERT_FALSE(s.rgb.empty());
  const Places after = places(b, 60);
  ASSERT_GT(after.thumb_begin, before.thumb_begin);
  EXPECT_TRUE(parts_lie_at(s, b, after));
  EXPECT_TRUE(shown_as_drawn(s, b, dialog_));
}

TEST_F(ScrollBarOnScreen, ThePointerOverTheBarLightsEveryPartUntilItLeaves) {
  const DBHandle d = show("bars_hover", " (v.Style \"sbhover.sdf\")");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const Bar b = bar_of(d, "v"), other = bar_of(d, "h");
  ASSERT_NE(b.c, DB_HANDLE_ERROR);
  ASSERT_NE(other.c, DB_HANDLE_ERROR);
  const Places p = places(b, 40);
  // A corner of the increase arrow, of the thumb and of the decrease arrow.
  const POINT probes[] = {b.at(2, 2), b.at(p.thumb_begin + 2, 2), b.at(b.along - 3, 2)};
  constexpr uint32_t kBlue = 0x0000FF, kRed = 0xFF0000;
  struct Step {
    const char* what;
    POINT pointer;
    int highlight;
    uint32_t colour;
  } const steps[] = {
      {"rest", {5, 5}, 0, kBlue},
      // Over the trough, away from every part that changes.
      {"over", b.at((p.thumb_end + p.trough_end) / 2, b.across / 2), 1, kRed},
      // On to the other bar, in the same window.
      {"left", other.at(other.along / 2, other.across / 2), 0, kBlue},
      // Back over it, then out of every window of ours.
      {"again", b.at((p.thumb_end + p.trough_end) / 2, b.across / 2), 1, kRed},
      {"gone", {5, 5}, 0, kBlue},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_EQ(probe("move " + point_text(step.pointer)), "ok");
    EXPECT_TRUE(run_until([&] { return attr(b.c, UI_highlight_Attr) == step.highlight; }));
    const Shot s = screen(b.r, std::string("scrollbar_hover_") + step.what);
    ASSERT_FALSE(s.rgb.empty());
    for (const POINT& at : probes) EXPECT_EQ(s.pixel(at.x, at.y), step.colour) << point_text(at);
    EXPECT_TRUE(shown_as_drawn(s, b, dialog_));
  }
}

// The state an arrow or the thumb was drawn in last (slot 0 the top arrow
// of a vertical bar, 2 the thumb); -1 before any.
int drawn_state(DBHandle c, int slot) {
  void* words = nullptr;
  if (_ui_attr_retrieve(c, UI_style_states_Attr, &words) != 5 || words == nullptr) return -1;
  return static_cast<const int*>(words)[slot];
}

// How many pixels of a rectangle differ between two shots of one place.
int differing(const Shot& a, const Shot& b, const RECT& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return n;
}

// The arrow and the thumb under the pointer are drawn hot, in the desktop's
// theme with a look of their own, and plain again once it left.
TEST_F(ScrollBarOnScreen, TheArrowAndTheThumbUnderThePointerShowHot) {
  const DBHandle d = show("bars_hot");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const Bar b = bar_of(d, "v");
  ASSERT_NE(b.c, DB_HANDLE_ERROR);
  const Places p = places(b, 40);
  constexpr int kNormal = 0, kHot = 1;
  struct Part {
    const char* what;
    int slot;
    int begin, end;  // along the bar
  } const parts[] = {{"arrow", 0, 0, p.trough_begin}, {"thumb", 2, p.thumb_begin, p.thumb_end}};
  for (const Part& part : parts) {
    SCOPED_TRACE(part.what);
    ASSERT_EQ(probe("move 5 5"), "ok");
    EXPECT_TRUE(run_until([&] { return drawn_state(b.c, part.slot) == kNormal; }));
    const Shot rest = screen(b.r, std::string("scrollbar_hot_rest_") + part.what);
    ASSERT_EQ(probe("move " + point_text(b.at((part.begin + part.end) / 2, b.across / 2))), "ok");
    EXPECT_TRUE(run_until([&] { return drawn_state(b.c, part.slot) == kHot; }));
    const Shot hot = screen(b.r, std::string("scrollbar_hot_") + part.what);
    ASSERT_FALSE(rest.rgb.empty());
    ASSERT_FALSE(hot.rgb.empty());
    // Inside the part's edges, on the screen.
    const POINT from = b.at(part.begin + 2, 2), to = b.at(part.end - 2, b.across - 2);
    const RECT r{from.x, from.y, to.x, to.y};
    // The theme lights the arrow's glyph and the whole thumb; the classic
    // style draws a hot part as a plain one.
    if (IsThemeActive() != FALSE) {
      EXPECT_GT(differing(rest, hot, r), 12) << "lit under the pointer";
    } else {
      EXPECT_EQ(differing(rest, hot, r), 0) << "classic: no hot look";
    }
    EXPECT_TRUE(shown_as_drawn(hot, b, dialog_));
    ASSERT_EQ(probe("move 5 5"), "ok");
    EXPECT_TRUE(run_until([&] { return drawn_state(b.c, part.slot) == kNormal; }));
    const Shot again = screen(b.r, std::string("scrollbar_hot_left_") + part.what);
    EXPECT_EQ(differing(rest, again, r), 0) << "plain once the pointer left";
  }
}

// ---- The desktop's drawing and pointer -----------------------------------------------------

// Where a rectangle of the screen shows the first shot inverted and where
// it shows it unchanged; pixels outside the window are expected unchanged
// (nothing of ours shows there).
struct Compared {
  int inverted = 0, same = 0, other = 0;
};
Compared compare(const Shot& before, const Shot& after, const RECT& r, const RECT& window) {
  Compared c;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const bool ours = x >= window.left && x < window.right && y >= window.top && y < window.bottom;
      const uint32_t b = before.pixel(x, y), a = after.pixel(x, y);
      if (ours && a == (b ^ 0xFFFFFFu)) {
        ++c.inverted;
      } else if (a == b) {
        ++c.same;
      } else {
        ++c.other;
      }
    }
  return c;
}

// A rectangle filled on the screen inverts what the X server shows of the
// dialog (drawn on the dialog's window when it lies inside it, on the
// screen when it crosses the dialog's edge), and a second fill restores it.
TEST_F(ScrollBarOnScreen, TheDesktopsFillsInvertWhatIsShownAndASecondRestoresIt) {
  const DBHandle d = show("bars_desktop");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle desktop = _ui_krn_get_desktop();
  RECT w{};
  GetWindowRect(dialog_, &w);
  const RECT area{w.left - 20, w.top - 20, w.right + 20, w.bottom + 20};
  struct Case {
    const char* name;
    ui_rect_t r;
  } const cases[] = {
      {"inside", {w.left + 10, w.top + 10, 30, 20}},
      {"across", {w.left - 10, w.top + 10, 30, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shot before = screen(area, std::string("desktop_before_") + c.name);
    ASSERT_EQ(_ui_krn_class_do_operation(desktop, UI_fill_rect_Op, c.r), 0);
    plat::present_flush();
    const Shot inverted = screen(area, std::string("desktop_inverted_") + c.name);
    const RECT r{c.r.x, c.r.y, c.r.x + c.r.width, c.r.y + c.r.height};
    const RECT inside{std::max(r.left, w.left), std::max(r.top, w.top), std::min(r.right, w.right),
                      std::min(r.bottom, w.bottom)};
    const Compared in_rect = compare(before, inverted, inside, w);
    EXPECT_EQ(in_rect.inverted, (inside.right - inside.left) * (inside.bottom - inside.top));
    const Compared everywhere = compare(before, inverted, area, w);
    EXPECT_EQ(everywhere.inverted, in_rect.inverted) << "nothing else changed";
    EXPECT_EQ(everywhere.other, 0);
    ASSERT_EQ(_ui_krn_class_do_operation(desktop, UI_fill_rect_Op, c.r), 0);
    plat::present_flush();
    const Shot restored = screen(area, std::string("desktop_restored_") + c.name);
    EXPECT_TRUE(restored.rgb == before.rgb);
  }
}

// The desktop puts the X server's pointer where it is asked to.
TEST_F(ScrollBarOnScreen, TheDesktopMovesTheServersPointer) {
  const DBHandle desktop = _ui_krn_get_desktop();
  _ui_attr_modify_int(desktop, UI_delay_Attr, reinterpret_cast<const void*>(intptr_t{0}));
  ASSERT_EQ(_ui_krn_class_do_operation(desktop, UI_move_cursor_Op, 300, 200, 0), 0);
  plat::present_flush();
  EXPECT_EQ(probe("pointer"), "300 200");
  ASSERT_EQ(_ui_krn_class_do_operation(desktop, UI_set_cursor_pos_Op, -32768, -32768), 0);
  plat::present_flush();
  ui_rect_t screen_rect{};
  _ui_krn_class_do_operation(desktop, UI_get_screen_rect_Op, &screen_rect);
  EXPECT_EQ(probe("pointer"), std::to_string(screen_rect.width / 2) + " " + std::to_string(screen_rect.height / 2));
}

}  // namespace
