// Measuring and shortening the elements of a line on the DejaVu faces:
// image-only lines keep a text line's height, superscripts never make a
// line taller, and a line cut inside an image ends in dots.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "richtext_font_fixture.h"
#include "style_fixture.h"
#include "uikernel/fonts.h"
#include "uiplatform/fonts.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"
#include "uistyles/html.h"
#include "uistyles/richtext.h"

namespace {

// On the measuring display type.
class ElementsMeasure : public rtt::FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so this check keeps the
    // image from being made on a fixture that failed to start.
    if (HasFatalFailure()) return;
    // Each pixel is opaque red with the red byte highest; the drawing test below reads it back as
    // 0xFF0000.
    rgba_image("sym", 30, 40, std::vector<uint32_t>(30 * 40, 0xFF0000FF));
  }
  // Measures with no flags, whereas element widths match UI_TEXT_NO_OVERHANG, so the two may
  // differ for the same text.
  int width(const char16_t* text, DBHandle font) { return _ui_text_width(text, UI_TEXT_ALL, 0, font); }
};

TEST_P(ElementsMeasure, LinesOfTextImagesAndSuperscripts) {
  const char* names[] = {"CUT"};
  const char* images[] = {"sym"};
  ui_text_run_t super = ui_run_plain();
  super.flags = UI_RUN_SUPER;
  ui_text_info_t info{};
  info.token_start = u'[';
  info.token_end = u']';
  info.symbol_count = 1;
  info.symbol_names = names;
  info.symbol_images = images;
  info.style_part = -1;

  ui_text_elem_t* elems = nullptr;
  int count = 0;
  ASSERT_EQ(_ui_text_to_elems(u"[CUT]", &info, &elems, &count), 0);
  SIZE line{};
  // The image is taller than a line of text, so the line takes both its width of 30 and its height
  // of 40.
  ASSERT_EQ(_ui_elems_measure(elems, count, &info, 0, font_, &line), 0);
  EXPECT_EQ(line.cx, 30);
  EXPECT_EQ(line.cy, 40);
  // Released here because the next split stores a new array in the same pointer.
  _ui_elems_free(&elems, count);

  // A tiny image: the line still has the height of an "M".
  rgba_image("dot", 2, 2, std::vector<uint32_t>(4, 0xFF));
  // The info holds a pointer to this array, so changing the entry is enough for the next split to
  // use the small image.
  images[0] = "dot";
  ASSERT_EQ(_ui_text_to_elems(u"[CUT]", &info, &elems, &count), 0);
  ASSERT_EQ(_ui_elems_measure(elems, count, &info, 0, font_, &line), 0);
  SIZE m{};
  ASSERT_EQ(_ui_text_extent(u"M", 1, 0, font_, &m), 0);
  EXPECT_EQ(line.cx, 2);
  EXPECT_EQ(line.cy, m.cy);
  _ui_elems_free(&elems, count);

  // A superscript is measured smaller but keeps the full height.
  SIZE sup{};
  ASSERT_EQ(_ui_run_text_extent(u"MMMM", -1, &super, 0, font_, 0, -1, &sup), 0);
  // Only the width shrinks. The height equals that of a full-size "M", which is what keeps a
  // superscript from changing the line's height.
  EXPECT_LT(sup.cx, width(u"MMMM", font_));
  EXPECT_EQ(sup.cy, m.cy);
  ui_text_run_t bold = ui_run_plain();
  bold.flags = UI_RUN_BOLD;
  const DBHandle bold_font = _ui_run_font(font_, &bold);
  int style = 0;
  ASSERT_EQ(_ui_font_get_info(bold_font, nullptr, &style, nullptr), 0);
  EXPECT_NE(style & 8, 0);
  // Without a run there is nothing to derive, and the base font's own handle comes back.
  EXPECT_EQ(_ui_run_font(font_, nullptr), font_);
}

// The room ends 20 pixels into the 30 pixel image. The image becomes a text element of dots cut to
// those 20 pixels, "cd" is dropped, and the count falls from 3 to 2.
TEST_P(ElementsMeasure, ShorteningInsideAnImageLeavesDots) {
  const char* names[] = {"CUT"};
  const char* images[] = {"sym"};
  ui_text_info_t info{};
  info.token_start = u'[';
  info.token_end = u']';
  info.symbol_count = 1;
  info.symbol_names = names;
  info.symbol_images = images;
  info.style_part = -1;
  ui_text_elem_t* elems = nullptr;
  int count = 0;
  ASSERT_EQ(_ui_text_to_elems(u"ab[CUT]cd", &info, &elems, &count), 0);
  ASSERT_EQ(count, 3);
  SIZE* sizes = nullptr;
  ASSERT_EQ(_ui_elems_extent_list(elems, count, &info, 0, font_, &sizes), 0);
  const int ab = sizes[0].cx;
  EXPECT_EQ(ab, _ui_text_width(u"ab", UI_TEXT_ALL, UI_TEXT_NO_OVERHANG, font_));
  EXPECT_EQ(sizes[1].cx, 30);
  const int room = ab + 20;
  ASSERT_EQ(_ui_elems_truncate(elems, sizes, &count, &info, 0, font_, room), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(elems[1].kind, UI_ELEM_TEXT);
  // The expected dots are shortened to the same 20 pixels, so the check doesn't depend on how many
  // of them fit. The string belongs to the caller and is freed below.
  WCHAR* dots = _ui_text_truncate(u"...", 0, font_, 20);
  EXPECT_EQ(std::u16string(elems[1].text), std::u16string(dots));
  freemem(dots);
  // Truncation also updates the size list in place: the entry was 30 for the image.
  EXPECT_EQ(sizes[1].cx, 20);
  EXPECT_EQ(std::u16string(elems[0].text), u"ab");
  // Negative room leaves no elements at all, not even dots.
  ASSERT_EQ(_ui_elems_truncate(elems, sizes, &count, &info, 0, font_, -1), 0);
  EXPECT_EQ(count, 0);
  // The array was made with 3 elements and count is now 0, so the original number is passed.
  _ui_elems_free(&elems, 3);
  freemem(sizes);
}

// Backgrounds fill each element's box, left of the origin for right to
// left; a negative colour switch drops the run's colours.
TEST_P(ElementsMeasure, DrawingFillsBackgroundsAndFollowsTheDirection) {
  ui_text_run_t lead = ui_run_plain();
  lead.background = 0x010000FF;  // red
  lead.foreground = 0x0100FF00;
  // Splits "MMxx" after "MM", so the first element alone has the colours and its width is w.
  lead.length = 2;
  ui_text_run_t rest = ui_run_plain();
  lead.next = &rest;
  ui_text_decor_t decor{};
  decor.runs = &lead;
  ui_text_info_t info{};
  info.style_part = -1;
  info.decor = &decor;
  ui_text_elem_t* elems = nullptr;
  int count = 0;
  ASSERT_EQ(_ui_text_to_elems(u"MMxx", &info, &elems, &count), 0);
  ASSERT_EQ(count, 2);
  SIZE* sizes = nullptr;
  ASSERT_EQ(_ui_elems_extent_list(elems, count, &info, 0, font_, &sizes), 0);
  const int w = sizes[0].cx;
  // The box is [40, 40 + w) in each case.
  const struct {
    int flags;
    int switch_colours;
  } cases[] = {{0, 0}, {UI_TEXT_RTL, 0}, {0, -1}};
  for (const auto& c : cases) {
    style_tests::Surface surface(200, 40);
    info.color_switch = c.switch_colours;
    // Right to left, the origin is the box's right edge. Starting at 40 + w therefore fills the
    // same pixels as starting at 40 left to right.
    const int x = (c.flags & UI_TEXT_RTL) != 0 ? 40 + w : 40;
    // Draws one element of the two, so the pixels past 40 + w must stay white.
    ASSERT_EQ(_ui_elems_draw_line(elems, sizes, 1, &info, c.flags, font_, POINT{x, 5}, 3, nullptr, &surface.gc), 0);
    // Compares two conditions: the background must be red when the switch is 0 and must not be red
    // when it is -1.
    EXPECT_EQ(surface.at(41, 6) == 0xFF0000u, c.switch_colours >= 0) << c.flags;
    EXPECT_EQ(surface.at(38, 6), 0xFFFFFFu) << c.flags;
    EXPECT_EQ(surface.at(42 + w, 6), 0xFFFFFFu) << c.flags;
    bool green = false;
    bool ink = false;
    for (int y = 5; y < 5 + sizes[0].cy; ++y) {
      for (int xx = 40; xx < 40 + w; ++xx) {
        green |= surface.at(xx, y) == 0x00FF00u;
        // Counts any pixel that is neither white nor the red background, so it proves that the
        // text is still drawn when its colours are dropped.
        ink |= surface.at(xx, y) != 0xFFFFFFu && surface.at(xx, y) != 0xFF0000u;
      }
    }
    EXPECT_EQ(green, c.switch_colours >= 0) << c.flags;
    EXPECT_TRUE(ink) << c.flags;
  }
  _ui_elems_free(&elems, count);
  freemem(sizes);
}

// Without a style part an image element is the image itself in its box:
// a symbol's picture in its own colours, an image run's one-bit glyph in
// the run's foreground.
TEST_P(ElementsMeasure, ImagesWithoutAStylePartAreDrawnInTheirBoxes) {
  std::vector<uint8_t> ink(4 * 4, 0);
  ui_image_desc_t d{0x17, 4, 4, 1, -1, -1, ink.data()};
  ASSERT_EQ(_ui_image_make("glyph", &d, nullptr), 0);
  const char* names[] = {"CUT"};
  const char* images[] = {"sym"};
  ui_text_run_t lead = ui_run_plain(), image = ui_run_plain(), rest = ui_run_plain();
  lead.length = 2;
  image.flags = UI_RUN_IMAGE;
  image.foreground = 0x0100FF00;  // green
  // The length of the name "glyph". With the 2 characters before it, the last run starts at 7,
  // where "[CUT]" begins.
  image.length = 5;
  lead.next = &image;
  image.next = &rest;
  ui_text_decor_t decor{};
  decor.runs = &lead;
  ui_text_info_t info{};
  info.token_start = u'[';
  info.token_end = u']';
  info.symbol_count = 1;
  info.symbol_names = names;
  info.symbol_images = images;
  info.style_part = -1;
  info.decor = &decor;
  ui_text_elem_t* elems = nullptr;
  int count = 0;
  ASSERT_EQ(_ui_text_to_elems(u"abglyph[CUT]", &info, &elems, &count), 0);
  ASSERT_EQ(count, 3);
  SIZE* sizes = nullptr;
  ASSERT_EQ(_ui_elems_extent_list(elems, count, &info, 0, font_, &sizes), 0);
  style_tests::Surface surface(200, 60);
  ASSERT_EQ(_ui_elems_draw_line(elems, sizes, count, &info, 0, font_, POINT{10, 5}, 3, nullptr, &surface.gc), 0);
  // The glyph is 4 pixels wide, so the symbol's box starts 4 pixels after it.
  const int glyph = 10 + sizes[0].cx, sym = glyph + 4;
  const struct {
    int x, y;
    uint32_t rgb;
  } probes[] = {{glyph, 5, 0x00FF00},        {glyph + 3, 8, 0x00FF00},       {glyph + 3, 9, 0xFFFFFF},
                {sym, 5, 0xFF0000},          {sym + 29, 44, 0xFF0000},       {sym + 30, 20, 0xFFFFFF},
                {sym + 15, 45, 0xFFFFFF}};
  for (const auto& p : probes) EXPECT_EQ(surface.at(p.x, p.y), p.rgb) << p.x << "," << p.y;
  _ui_elems_free(&elems, count);
  freemem(sizes);
}

// The HTML fonts of size indexes on base sizes 12 and 9, superscripts and
// scaling, in the face of the base font.
TEST_P(ElementsMeasure, HtmlFontSizesFollowTheTable) {
  // Index 7 gives the base size itself: 12 stays 12, while index 6 on base 9 gives 8 and index 8
  // gives 10. A superscript takes 12 to 8, and a scale of 200 doubles it to 24.
  const struct {
    double base;
    int index;
    uint32_t flags;
    int scale;
    int points;
  } cases[] = {{12, 7, 0, 100, 12}, {12, 12, 0, 100, 22}, {12, 4, 0, 100, 6}, {9, 6, 0, 100, 8},
               {9, 8, 0, 100, 10},  {12, 7, UI_HTML_SUPER, 100, 8},      {12, 7, 0, 200, 24},
               {12, 0, 0, 100, 2}};
  for (const auto& c : cases) {
    ui_html_state_t state{};
    state.p.scale = c.scale;
    state.p.base_font = font_;
    state.p.point_size = c.base;
    state.p.size_index = c.index;
    state.p.run_flags = c.flags;
    // Starts without a font, so the check after the call shows that the result is also stored in
    // the state.
    state.font = DB_HANDLE_ERROR;
    const DBHandle f = _ui_html_font(&state);
    ASSERT_NE(f, DB_HANDLE_ERROR);
    EXPECT_EQ(state.font, f);
    double size = 0;
    ASSERT_EQ(_ui_font_get_info(f, nullptr, nullptr, &size), 0);
    // The cast drops any fraction, so only whole points are compared.
    EXPECT_EQ(static_cast<int>(size), c.points) << c.base << " " << c.index;
  }
  // With no base font there is no face to derive from, and the call reports the error handle.
  ui_html_state_t none{};
  none.p.base_font = DB_HANDLE_ERROR;
  none.font = DB_HANDLE_ERROR;
  EXPECT_EQ(_ui_html_font(&none), DB_HANDLE_ERROR);
}

// TEST_P bodies run only through an instantiation; this one runs each of them once, with the
// parameter 2.
INSTANTIATE_TEST_SUITE_P(Measuring, ElementsMeasure, ::testing::Values(2));

}  // namespace
