// The ProgressBar made from resource texts: its value, text and fill, the
// refused changes and their messages, and its look as the window system
// shows it (fill lengths probed exactly, each look, the text over the
// fill, the moving marquee).
#include <algorithm>
#include <cstring>

#include "progressbar_internal.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uistyles/styles.h"
#include "value_fixture.h"

namespace value_tests {
namespace {

DBHandle bar(ValueTest& t, const std::string& resources, std::string* messages = nullptr) {
  return t.make("ProgressBar", "(v.Length 30) " + resources, messages);
}

struct BarCase {
  const char* resources;
  int integer;       // after the set-up
  const char* text;  // shown over the fill
  int fill;          // of a track 200 long
};

TEST_P(ValueTest, ProgressBarShowsItsValueAsTextAndFill) {
  const BarCase cases[] = {
      // No value given: 0 in the default range, else MinInteger.
      // (the middle of the default range).
      {"", 0, "50%", 100},
      {"(v.MinInteger 10) (v.MaxInteger 20)", 10, "0%", 0},
      {"(v.MinInteger 10) (v.MaxInteger 20) (v.Integer 15)", 15, "50%", 100},
      {"(v.MinInteger 10) (v.MaxInteger 20) (v.Integer 15) (v.ProgressStyle 1)", 15, "15",
       100},
      {"(v.MinInteger 10) (v.MaxInteger 20) (v.Integer 15) (v.ProgressStyle 0)", 15,
       "", 100},
      // Inverted bounds: 20 is the empty end.
      {"(v.MinInteger 20) (v.MaxInteger 10) (v.Integer 12)", 12, "80%", 160},
      // A value beyond the bounds is brought into them.
      {"(v.MinInteger 0) (v.MaxInteger 10) (v.Integer 30)", 10, "100%", 200},
      // Equal bounds from a resource: an empty fill, never a division by 0.
      {"(v.MinInteger 5) (v.MaxInteger 5) (v.Integer 5)", 5, "0%", 0},
      // Whole chunks of 11 pixels: 100 is cut to 99; the end fills it all.
      {"(v.MinInteger 0) (v.MaxInteger 100) (v.Integer 50) (v.ProgressStyle 3)",
       50, "", 99},
      {"(v.MinInteger 0) (v.MaxInteger 100) (v.Integer 100) (v.ProgressStyle "
       "3)",
       100, "", 200},
  };
  for (const BarCase& t : cases) {
    SCOPED_TRACE(t.resources);
    std::string said;
    const DBHandle pb = bar(*this, t.resources, &said);
    ASSERT_NE(pb, DB_HANDLE_ERROR) << said;
    EXPECT_EQ(get(pb, UI_integer_Attr), t.integer);
    EXPECT_EQ(pbar::text_of(pb), t.text);
    EXPECT_EQ(pbar::fill_of(pb, 200), t.fill);
  }
}

TEST_P(ValueTest, ProgressBarRefusesChangesWithTheirMessages) {
  const DBHandle pb = bar(*this, "(v.MinInteger 10) (v.MaxInteger 20) (v.Integer 15)");
  ASSERT_NE(pb, DB_HANDLE_ERROR);
  const RefusalCase cases[] = {
      {UI_integer_Attr, 21,
       "progressbar_validate - integer value specified is outside of the current range for "
       "progressbar"},
      {UI_integer_Attr, 65535, "outside of the current range"},
      {UI_min_integer_Attr, 40000,
       "progressbar_validate - invalid integer value 40000 for attribute: MinInteger"},
      {UI_max_integer_Attr, -40000, "Must be in the range -32768 to 32767"},
      {UI_min_integer_Attr, 20,
       "cannot set the minimum value to be the same as the maximum value"},
      {UI_max_integer_Attr, 10,
       "cannot set the maximum value to be the same as the minimum value"},
      {UI_orientation_Attr, 1, "Cannot modify Orientation after managing ProgressBar"},
  };
  for (const RefusalCase& t : cases) {
    if (!windowed() && std::strstr(t.message, "after managing") != nullptr) continue;
    SCOPED_TRACE(t.message);
    const int before = get(pb, t.attribute);
    const std::string said = modify(pb, t.attribute, t.value);
    EXPECT_NE(said.find(t.message), std::string::npos) << said;
    EXPECT_EQ(get(pb, t.attribute), before);
  }
  // A narrower range takes the value with it; the operation steps within.
  EXPECT_EQ(modify(pb, UI_max_integer_Attr, 12), "");
  EXPECT_EQ(get(pb, UI_integer_Attr), 12);
  EXPECT_EQ(_ui_krn_do_operation(pb, UI_increment_integer_Op, -1), 0);
  EXPECT_EQ(get(pb, UI_integer_Attr), 11);
  EXPECT_EQ(_ui_krn_do_operation(pb, UI_increment_integer_Op, 2147483647), 0);
  EXPECT_EQ(get(pb, UI_integer_Attr), 12);
}

// The track's frame, as the default style gives it: bars are placed 2 x
// kMargin longer than their inner track.
constexpr int kMargin = 2;

TEST_P(ValueTest, ProgressBarTrackMarginIsTheStyles) {
  if (!windowed()) GTEST_SKIP() << "the display's scaling sets the margin";
  const DBHandle pb = bar(*this, "");
  ASSERT_NE(pb, DB_HANDLE_ERROR);
  int m[4] = {};
  _ui_style_get_margins(get(pb, UI_style_id_Attr), vals::part("ProgressHorz"), m);
  EXPECT_EQ(m[0], kMargin);
  EXPECT_EQ(m[1], kMargin);
}

TEST_P(ValueTest, ProgressBarFillsExactlyItsShareHorizontallyAndFromTheBottom) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  const uint32_t fill = argb(26);
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    const DBHandle pb = bar(*this, std::string("(v.MinInteger 10) (v.MaxInteger 20) (v.Integer 13) "
                                               "(v.ProgressStyle 0) (v.Orientation ") +
                                       (vertical ? "1)" : "0)"));
    ASSERT_NE(pb, DB_HANDLE_ERROR);
    place(pb, vertical ? 20 : 204, vertical ? 104 : 20);
    const picture p = snap(pb, vertical ? "progress_vertical" : "progress_horizontal");
    // 30 % of 200 (or 100) pixels, from the left (or the bottom).
    const auto run = p.run(fill, 10, 0, vertical ? 104 : 204, vertical);
    if (vertical) {
      EXPECT_EQ(run, std::make_pair(102 - 30, 102));
    } else {
      EXPECT_EQ(run, std::make_pair(kMargin, kMargin + 60));
    }
  }
}

struct LookCase {
  const char* style;
  int colour;
};

TEST_P(ValueTest, ProgressBarDrawsEachLookInItsColour) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  // Normal, error, paused and partial: the style's selection, red, yellow
  // and cyan.
  const LookCase cases[] = {{"0", 26}, {"16", 9}, {"32", 11}, {"48", 14}};
  for (const LookCase& t : cases) {
    SCOPED_TRACE(t.style);
    const DBHandle pb =
        bar(*this, std::string("(v.MinInteger 0) (v.MaxInteger 4) (v.Integer 2) (v.ProgressStyle ") +
                       t.style + ")");
    ASSERT_NE(pb, DB_HANDLE_ERROR);
    place(pb, 204, 20);
    const picture p = snap(pb, std::string("progress_look_") + t.style);
    EXPECT_EQ(p.run(argb(t.colour), 3, 0, 204, false), std::make_pair(kMargin, kMargin + 100));
  }
}

TEST_P(ValueTest, ProgressBarWritesItsTextCentredOverTheFill) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  const std::string range = "(v.MinInteger 10) (v.MaxInteger 20) (v.Integer 15) ";
  const DBHandle plain = bar(*this, range + "(v.ProgressStyle 0)");
  const DBHandle number = bar(*this, range + "(v.ProgressStyle 1)");
  const DBHandle percent = bar(*this, range);
  ASSERT_NE(percent, DB_HANDLE_ERROR);
  std::vector<picture> p;
  for (auto [c, name] : {std::pair{plain, "plain"}, {number, "number"}, {percent, "percent"}}) {
    place(c, 202, 24);
    p.push_back(snap(c, std::string("progress_text_") + name));
  }
  // Where the text changed the picture: a box about the centre (101, 12).
  for (size_t i : {1u, 2u}) {
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 202; ++x) {
        if (p[i].at(x, y) == p[0].at(x, y)) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    ASSERT_GE(right, left) << i;
    EXPECT_NEAR((left + right) / 2.0, 101, 1.5) << i;
    EXPECT_NEAR((top + bottom) / 2.0, 12, 3) << i;
  }
  // "15" is narrower than "50%".
  EXPECT_NE(p[1].area(RECT{0, 0, 202, 24}), p[2].area(RECT{0, 0, 202, 24}));
}

// The text goes through the bar part's label layout: a style giving that
// part a text shadow shows it beside the text, and nowhere else.
TEST_P(ValueTest, ProgressBarTextTakesTheBarsLabelLayout) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  ASSERT_GE(_ui_style_load_file("pbblue.sdf", 0, -1, "[ProgressHorzBar]\nTextColor = Blue\n"), 0);
  ASSERT_GE(_ui_style_load_file("pbshadow.sdf", 0, -1,
                                "[ProgressHorzBar]\nTextColor = Blue\nTextShadowColor = Red\n"),
            0);
  const std::string range = "(v.MinInteger 0) (v.MaxInteger 100) (v.Integer 50) ";
  const DBHandle plain = bar(*this, range + "(v.Style \"pbblue.sdf\")");
  const DBHandle shadowed = bar(*this, range + "(v.Style \"pbshadow.sdf\")");
  ASSERT_NE(shadowed, DB_HANDLE_ERROR);
  place(plain, 202, 24);
  const picture a = snap(plain, "progress_label_plain");
  place(shadowed, 202, 24);
  const picture b = snap(shadowed, "progress_label_shadow");
  int changed = 0, outside = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 202; ++x) {
      if (a.at(x, y) == b.at(x, y)) continue;
      ++changed;
      if (std::abs(x - 101) > 20 || std::abs(y - 12) > 10) ++outside;
    }
  }
  EXPECT_GT(changed, 0) << "the shadow shows";
  EXPECT_EQ(outside, 0) << "only about the centred text";
}

// Paints a red square over the bar straight into its window.
void scribble(DBHandle c) {
  const HWND top = ValueTest::top_window(c);
  POINT at = ValueTest::screen_point(c, 150, 5);
  ScreenToClient(top, &at);
  HDC dc = GetDC(top);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT r{at.x, at.y, at.x + 10, at.y + 10};
  FillRect(dc, &r, red);
  DeleteObject(red);
  ReleaseDC(top, dc);
}

TEST_P(ValueTest, ProgressBarRedrawsOnlyWhenWhatItShowsChanges) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  struct StepCase {
    const char* style;
    int to;          // Integer set from 1000
    bool redrawn;
  };
  // 0..10000 over 200 pixels: 1000 and 1010 fill 20 pixels alike.
  const StepCase cases[] = {{"0", 1010, false},
                            {"0", 1100, true},
                            // The number changes with the fill unchanged.
                            {"1", 1010, true},
                            {"2", 1010, false},
                            {"2", 1100, true}};
  const uint32_t red = 0xFFFF0000;
  for (const StepCase& t : cases) {
    SCOPED_TRACE(std::string(t.style) + " " + std::to_string(t.to));
    const DBHandle pb = bar(*this, std::string("(v.MinInteger 0) (v.MaxInteger 10000) (v.Integer "
                                               "1000) (v.ProgressStyle ") +
                                       t.style + ")");
    ASSERT_NE(pb, DB_HANDLE_ERROR);
    place(pb, 204, 20);
    snap(pb, "progress_redraw");
    scribble(pb);
    ASSERT_EQ(snap(pb, "progress_scribbled").at(152, 7), red);
    EXPECT_EQ(modify(pb, UI_integer_Attr, t.to), "");
    EXPECT_EQ(snap(pb, "progress_changed").at(152, 7) != red, t.redrawn);
  }
}

TEST_P(ValueTest, ProgressBarMovesItsMarqueeUntilTheRangeEnds) {
  if (!windowed()) GTEST_SKIP() << "nothing shows without graphics";
  // A marquee piece 30 pixels long in blue.
  ASSERT_GE(_ui_style_load_file("pbmarquee.sdf", 0, -1,
                                "[ProgressHorzMarquee]\nBGColor = Blue\nSize = 30, 10\n"),
            0);
  std::string said;
  const DBHandle pb = bar(*this,
                          "(v.MinInteger 0) (v.MaxInteger 100) (v.Integer 50) (v.Style "
                          "\"pbmarquee.sdf\") (v.InfiniteRange 1)",
                          &said);
  ASSERT_NE(pb, DB_HANDLE_ERROR) << said;
  place(pb, 204, 20);
  const uint32_t blue = 0xFF0000FF;
  const auto first = snap(pb, "marquee_0").run(blue, 10, 0, 204, false);
  wait_ms(20);
  const auto second = snap(pb, "marquee_1").run(blue, 10, 0, 204, false);
  // Each tick moves the piece on by 4 pixels; it starts 29 before the left.
  EXPECT_EQ(first, std::make_pair(kMargin, kMargin + 1));
  EXPECT_EQ(second, std::make_pair(kMargin, kMargin + 5));
  wait_ms(20);
  wait_ms(20);
  EXPECT_EQ(snap(pb, "marquee_3").run(blue, 10, 0, 204, false),
            std::make_pair(kMargin, kMargin + 13));
  // Cleared: the fill of 50 % stands still.
  EXPECT_EQ(modify(pb, UI_infinite_range_Attr, 0), "");
  const picture still = snap(pb, "marquee_stopped");
  wait_ms(100);
  EXPECT_EQ(snap(pb, "marquee_still").area(RECT{0, 0, 204, 20}), still.area(RECT{0, 0, 204, 20}));
  EXPECT_EQ(still.run(argb(26), 3, 0, 204, false), std::make_pair(kMargin, kMargin + 100));
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, ValueTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, ValueTest, ::testing::Values(Mode::windows));
INSTANTIATE_TEST_SUITE_P(Views, ValueTest, ::testing::Values(Mode::views));

}  // namespace
}  // namespace value_tests
