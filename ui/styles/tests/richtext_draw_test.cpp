// Measuring, drawing, wrapping and shortening any text on the DejaVu faces:
// styles carried across lines, tab fields, lines aligned against each
// other, tokens kept whole, HTML clipped to its box.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "richtext_fixture.h"
#include "richtext_font_fixture.h"
#include "rtlcore/memmgr.h"
#include "style_fixture.h"
#include "uikernel/fonts.h"
#include "uiplatform/fonts.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"
#include "uistyles/html_doc.h"
#include "uistyles/richtext.h"

namespace {

// Flag bit that makes the rich-text calls read tags; without it tags are measured and drawn as
// ordinary characters.
constexpr int kMarkup = 0x100;

// Expected sizes are built from measurements of single pieces with the same font, so the tests
// hold no pixel widths that depend on the face or display mode.
class RichText : public rtt::FontTest {
 protected:
  // Width of a text drawn as one run with the given style flags, without any tag parsing.
  int width(const std::u16string& text, uint32_t run_flags = 0) {
    ui_text_run_t run = ui_run_plain();
    run.flags = run_flags;
    SIZE s{};
    EXPECT_EQ(_ui_run_text_extent(text.c_str(), -1, &run, 0, font_, 0, -1, &s), 0);
    return s.cx;
  }
  // Height of one line, taken from a single letter; the tests use multiples of it for several
  // lines.
  int line_height() {
    SIZE m{};
    EXPECT_EQ(_ui_text_extent(u"M", 1, 0, font_, &m), 0);
    return m.cy;
  }
  SIZE extent(const std::u16string& text, int flags) {
    // Starts at -1 so that a result that was never written cannot pass for an empty extent.
    SIZE s{-1, -1};
    EXPECT_EQ(_ui_rich_text_extent(text.c_str(), &info_, flags, font_, &s), 0) << rtt::u8(text);
    return s;
  }
};

TEST_P(RichText, ABoldTagLeftOpenKeepsTheNextLineBold) {
  const SIZE s = extent(u"<B>ab\nlonger", kMarkup);
  EXPECT_EQ(s.cx, width(u"longer", UI_RUN_BOLD));
  // Guards the check before it: if bold and plain were equally wide, that check would pass even
  // with the style lost at the line feed.
  EXPECT_NE(width(u"longer", UI_RUN_BOLD), width(u"longer"));
  EXPECT_EQ(s.cy, 2 * line_height());
  // Closed on the first line, the second is plain.
  EXPECT_EQ(extent(u"<B>ab</B>\nlonger", kMarkup).cx, width(u"longer"));
  // Plain text is the platform's measure, line feeds included.
  SIZE plain{};
  ASSERT_EQ(_ui_text_extent(u"ab\nlonger", UI_TEXT_ALL, 0, font_, &plain), 0);
  const SIZE mine = extent(u"ab\nlonger", 0);
  EXPECT_EQ(mine.cx, plain.cx);
  EXPECT_EQ(mine.cy, plain.cy);
  // Starts with a nonzero size to show that a failed call clears the result.
  SIZE none{5, 5};
  EXPECT_EQ(_ui_rich_text_extent(nullptr, &info_, 0, font_, &none), -1);
  EXPECT_EQ(none.cx, 0);
}

TEST_P(RichText, TabFieldsFollowStopsWidthsAndCharacterMultiples) {
  const int a = width(u"a"), b = width(u"b"), c = width(u"c"), d = width(u"d");
  const int cw = _ui_font_char_width(font_);
  ASSERT_GT(cw, 0);
  const int stops[] = {100, 200};
  // With stops 100 and 200, c starts at 200. A third tab has no stop left, so the tab width 50 is
  // added to the last one and d starts at 250. A negative width counts characters: with cw 7 and a
  // 6 wide, -4 means multiples of 28, and b starts at (6 / 28 + 1) * 28 = 28. A closing tab counts
  // too: after b the line runs on to 56. With UI_TEXT_TAB_GAP the width is instead a gap after the
  // field, so b starts at a + 6.
  const struct {
    const char16_t* text;
    int count;
    int tab_width;
    int flags;
    int expected;
  } cases[] = {
      {u"a\tb\tc", 2, 0, kMarkup, 200 + c},
      {u"a\tb\tc\td", 2, 50, kMarkup, 250 + d},
      {u"a\tb", 2, 0, kMarkup, 100 + b},
      // Every field on the next multiple of four characters after the last end.
      {u"a\tb", 0, -4, kMarkup, (a / (4 * cw) + 1) * 4 * cw + b},
      {u"a\tb\t", 0, -4, kMarkup, 2 * (4 * cw)},
      {u"a\tb", 0, 30, kMarkup, 30 + b},
      // The width kept free after each field.
      {u"a\tb", 0, 6, kMarkup | UI_TEXT_TAB_GAP, a + 6 + b},
  };
  for (const auto& k : cases) {
    SIZE s{};
    ASSERT_EQ(_ui_rich_text_extent_tabbed(k.text, &info_, k.flags, k.count, stops, k.tab_width,
                                          font_, &s),
              0);
    EXPECT_EQ(s.cx, k.expected) << rtt::u8(k.text) << " " << k.tab_width;
    EXPECT_EQ(s.cy, line_height()) << rtt::u8(k.text);
  }
}

TEST_P(RichText, HtmlMeasuresItsLaidOutTree) {
  const std::u16string html = u"<HTML>some <B>words</B><BR>and more";
  // Width 0 lays the text out without a wrapping width, which is what the extent call has to
  // match.
  ui_html_doc_t* doc = _ui_rich_text_html_doc(html.c_str(), &info_, kMarkup, font_, 0);
  ASSERT_NE(doc, nullptr);
  const SIZE s = extent(html, kMarkup);
  EXPECT_EQ(s.cx, doc->width);
  EXPECT_EQ(s.cy, doc->height);
  // A lower bound, since the test fixes no spacing around the BR.
  EXPECT_GE(s.cy, 2 * line_height());
  EXPECT_GE(s.cx, width(u"some words"));
  _ui_html_destroy(&doc, 0);
  // Without the markup flag it is text with tags in it.
  EXPECT_EQ(extent(html, 0).cy, line_height());
}

// The same pixels on two surfaces.
bool same(const style_tests::Surface& a, const style_tests::Surface& b) {
  for (int i = 0; i < a.width * a.height; ++i) {
    if ((a.bits[i] & 0xFFFFFF) != (b.bits[i] & 0xFFFFFF)) return false;
  }
  return true;
}

// Short lines align within the widest line and not within the box. If longer is 40 wide and ab 14,
// ab starts 26 to the right for alignment 1, 13 for alignment 2 and 0 for alignment 0, although
// the box is 180 wide.
TEST_P(RichText, LinesAlignAgainstTheWidestLine) {
  const int ab = width(u"ab"), longer = width(u"longer"), h = line_height();
  const struct {
    int alignment;
    int ab_x;
  } cases[] = {{1, longer - ab}, {2, (longer - ab) / 2}, {0, 0}};
  for (const auto& c : cases) {
    // One surface takes the rich-text call, the other the same words placed one by one with the
    // platform call.
    style_tests::Surface mine(200, 60), theirs(200, 60);
    ui_rect_t box{10, 5, 180, 0};
    ASSERT_EQ(_ui_rich_text_draw(u"ab\nlonger", &info_, kMarkup, font_, &box, c.alignment, 3,
                                 nullptr, &mine.gc),
              0);
    // On return the box has shrunk to the width of the widest line.
    EXPECT_EQ(box.width, longer);
    ASSERT_EQ(_ui_text_draw(u"ab", UI_TEXT_NO_OVERHANG, font_, POINT{10 + c.ab_x, 5}, SIZE{ab, h},
                            0, &theirs.gc),
              0);
    ASSERT_EQ(_ui_text_draw(u"longer", UI_TEXT_NO_OVERHANG, font_, POINT{10, 5 + h},
                            SIZE{longer, h}, 0, &theirs.gc),
              0);
    // Two blank surfaces would compare equal, so something must have been drawn.
    EXPECT_FALSE(mine.untouched());
    EXPECT_TRUE(same(mine, theirs)) << c.alignment;
  }
}

TEST_P(RichText, AClipKeepsLinesOutsideItUndrawnAndHtmlReportsItsLaidOutSize) {
  const int h = line_height();
  style_tests::Surface mine(200, 60), theirs(200, 60);
  ui_rect_t box{10, 5, 180, 0};
  // The clip ends at 5 + h, exactly where the second line would begin, so longer lies wholly
  // outside it.
  const ui_rect_t clip{0, 0, 200, 5 + h};
  ASSERT_EQ(_ui_rich_text_draw(u"ab\nlonger", &info_, kMarkup, font_, &box, 0, 3, &clip, &mine.gc),
            0);
  ASSERT_EQ(_ui_text_draw(u"ab", UI_TEXT_NO_OVERHANG, font_, POINT{10, 5}, SIZE{width(u"ab"), h}, 0,
                          &theirs.gc),
            0);
  EXPECT_TRUE(same(mine, theirs));
  // HTML: laid out for the box's width; the box becomes the laid-out size.
  const char16_t* html = u"<HTML>several words that need more than one line";
  // Laid out at 60, the width of the box below, to give the size that the draw call should report.
  ui_html_doc_t* doc = _ui_rich_text_html_doc(html, &info_, kMarkup, font_, 60);
  ASSERT_NE(doc, nullptr);
  // Far too low for the text. The height reported back is that of the whole layout, not of the
  // part that fits.
  ui_rect_t small{5, 5, 60, 4};
  ASSERT_EQ(_ui_rich_text_draw(html, &info_, kMarkup, font_, &small, 0, 3, nullptr, &mine.gc), 0);
  EXPECT_EQ(small.width, doc->width);
  EXPECT_EQ(small.height, doc->height);
  // Higher than one line, which proves that the text really wrapped at this width.
  EXPECT_GT(small.height, h);
  _ui_html_destroy(&doc, 0);
}

// The backspace makes the field after it end at the next stop. With the stop at 80, 12 starts at
// 80 less its own width, and after the tab z starts at 80, while a stays at the left edge.
TEST_P(RichText, TheTextAfterABackspaceEndsAtTheNextField) {
  const int stops[] = {80};
  style_tests::Surface mine(200, 30), theirs(200, 30);
  ASSERT_EQ(_ui_rich_text_draw_tabbed(u"a\b12\tz", &info_, kMarkup, 1, stops, 0, font_, POINT{0, 0},
                                      0, 3, nullptr, &mine.gc),
            0);
  const int h = line_height(), twelve = width(u"12");
  _ui_text_draw(u"a", UI_TEXT_NO_OVERHANG, font_, POINT{0, 0}, SIZE{width(u"a"), h}, 0, &theirs.gc);
  _ui_text_draw(u"12", UI_TEXT_NO_OVERHANG, font_, POINT{80 - twelve, 0}, SIZE{twelve, h}, 0,
                &theirs.gc);
  _ui_text_draw(u"z", 0, font_, POINT{80, 0}, SIZE{width(u"z"), h}, 0, &theirs.gc);
  EXPECT_TRUE(same(mine, theirs));
}

TEST_P(RichText, WrappingBreaksAtWhiteSpaceOrInsertsALineFeed) {
  const int aaa_bbb = width(u"aaa bbb");
  // At white space the blank is replaced by the line feed; after a hyphen nothing is replaced and
  // a line feed is added. In the second case the oversized first word keeps xx on its line, but
  // the next line wraps normally again.
  const struct {
    const char16_t* text;
    int width;
    const char16_t* expected;
  } cases[] = {
      {u"aaa bbb ccc", aaa_bbb, u"aaa bbb\nccc"},
      // A first word wider than the width keeps its line to the line feed.
      {u"wwwwwwwwww xx\nyy zz", width(u"yy") + 2, u"wwwwwwwwww xx\nyy\nzz"},
      {u"aaa-bbb-ccc", width(u"aaa-bbb-"), u"aaa-bbb-\nccc"},
  };
  for (const auto& c : cases) {
    // Without tags in the text, both roads must give the same breaks.
    for (const int flags : {0, kMarkup}) {
      WCHAR* out = _ui_rich_text_wrap(c.text, &info_, flags, font_, c.width);
      EXPECT_EQ(rtt::u8(out), rtt::u8(c.expected)) << rtt::u8(c.text) << " " << flags;
      // The wrapped text is a new allocation that the caller frees.
      freemem(out);
    }
  }
  // A styled text comes back in its own form; an inserted line feed takes
  // the style of the text before it.
  const int bold = width(u"aaa-bbb-", UI_RUN_BOLD);
  WCHAR* out = _ui_rich_text_wrap(u"<B>aaa-bbb-ccc</B>", &info_, kMarkup, font_, bold);
  const rtt::Read back = rtt::read(rtt::u8(out), 0);
  EXPECT_EQ(back.text, "aaa-bbb-\nccc");
  // A single run of length 0, which reaches to the end of the text. A line feed with another style
  // would have split it.
  EXPECT_EQ(back.runs, "b:0");
  freemem(out);
  const char16_t* html = u"<HTML>aaa bbb ccc";
  // HTML wraps when it is laid out, so even a width of 5 leaves the text as it is. The result is
  // still a copy, never the caller's pointer, so that it can be freed like the others.
  out = _ui_rich_text_wrap(html, &info_, kMarkup, font_, 5);
  EXPECT_NE(out, html);
  EXPECT_EQ(rtt::u8(out), rtt::u8(html));
  freemem(out);
}

// Adds one token, [CUT IT], that stands for an image 30 wide. The blank in its name is a tempting
// place for a wrong break.
class RichTokens : public RichText {
 protected:
  void SetUp() override {
    RichText::SetUp();
    // A fatal failure in the base set-up does not stop this function by itself, so it has to
    // return before using what was not set up.
    if (HasFatalFailure()) return;
    rgba_image("sym", 30, 10, std::vector<uint32_t>(30 * 10, 0xFF0000FF));
    info_.token_start = u'[';
    info_.token_end = u']';
    info_.symbol_count = 1;
    info_.symbol_names = names_;
    info_.symbol_images = images_;
  }
  // Members and not locals, because info_ keeps pointers to both arrays for the whole test.
  const char* names_[1] = {"CUT IT"};
  const char* images_[1] = {"sym"};
};

TEST_P(RichTokens, BreaksNeverCutATokenAndCutsInAnImageLeaveNoDots) {
  // Room for xx, its blank and the image, with 2 pixels to spare. The break has to come at the
  // blank after the token, not at the one inside it.
  WCHAR* out = _ui_rich_text_wrap(u"xx [CUT IT] yy", &info_, 0, font_, width(u"xx ") + 30 + 2);
  EXPECT_EQ(rtt::u8(out), "xx [CUT IT]\nyy");
  freemem(out);
  const int ab = width(u"ab");
  // At ab + 10 the cut falls in the image, so the whole token goes and no dots are added; at ab +
  // 30 everything fits exactly. In the third case the cut falls in the letters, and the dots count
  // towards the width. At 20 not even the image fits, which leaves an empty text.
  const struct {
    const char16_t* text;
    int width;
    std::u16string expected;
  } cases[] = {
      {u"ab[CUT IT]", ab + 10, u"ab"},
      {u"ab[CUT IT]", ab + 30, u"ab[CUT IT]"},
      {u"[CUT IT]abcdefgh", 30 + width(u"abc..."), u"[CUT IT]abc..."},
      {u"[CUT IT]abcdefgh", 20, u""},
  };
  for (const auto& c : cases) {
    WCHAR* cut = _ui_rich_text_truncate(c.text, &info_, 0, font_, c.width);
    EXPECT_EQ(rtt::u8(cut), rtt::u8(c.expected)) << rtt::u8(c.text) << " " << c.width;
    freemem(cut);
  }
  // A styled text keeps its form; its dots take the cut run's style.
  const int bold = width(u"abc...", UI_RUN_BOLD);
  WCHAR* cut = _ui_rich_text_truncate(u"<B>abcdefgh</B>", &info_, kMarkup, font_, bold);
  const rtt::Read back = rtt::read(rtt::u8(cut), 0);
  EXPECT_EQ(back.text, "abc...");
  // The dots belong to the same bold run as the letters before them.
  EXPECT_EQ(back.runs, "b:0");
  freemem(cut);
}

// RichTokens runs its own tests and does not repeat those of its base class, since parameterized
// tests belong to the fixture they name.
INSTANTIATE_TEST_SUITE_P(DisplayModes, RichTokens, ::testing::Values(2));

// This also covers the RichText test further down, since googletest expands the parameters after
// all tests are registered.
INSTANTIATE_TEST_SUITE_P(DisplayModes, RichText, ::testing::Values(2, 4));

}  // namespace

namespace {

// Where a surface's ink stands: the middle column of its highest and of
// its lowest row; for "Tg" the top of the T and the tail of the g.
struct InkOrder {
  double top = -1, bottom = -1;
};
// Scans row by row, so the first inked pixel gives the top row and the last one the bottom row.
// Any colour but white counts as ink.
InkOrder ink_order(const style_tests::Surface& s) {
  int top = -1, bottom = -1;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      if (s.at(x, y) == 0xFFFFFFu) continue;
      if (top < 0) top = y;
      bottom = y;
    }
  // Mean column of the inked pixels in a row: ink at 12, 13 and 14 gives 13. A row of -1, from a
  // blank surface, skips the loop and gives -1.
  const auto middle = [&](int y) {
    double sum = 0;
    int n = 0;
    for (int x = 0; y >= 0 && x < s.width; ++x)
      if (s.at(x, y) != 0xFFFFFFu) sum += x, ++n;
    return n > 0 ? sum / n : -1.0;
  };
  return InkOrder{middle(top), middle(bottom)};
}

TEST_P(RichText, RightToLeftKeepsALeftToRightRunInItsOrder) {
  // A run of Latin letters in a right-to-left line reads left to right,
  // whichever road the text takes.
  const struct {
    const char16_t* text;
    int flags;
  } cases[] = {{u"Tg", 0}, {u"Tg", kMarkup}, {u"<B>Tg</B>", kMarkup}, {u"x\tTg", 0}, {u"x\tTg", kMarkup}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rtt::u8(c.text) + " " + std::to_string(c.flags));
    style_tests::Surface tabbed(200, 40);
    ASSERT_EQ(_ui_rich_text_draw_tabbed(c.text, &info_, c.flags | UI_TEXT_RTL, 0, nullptr, -4, font_,
                                        POINT{190, 5}, 0, 3, nullptr, &tabbed.gc),
              0);
    const InkOrder t = ink_order(tabbed);
    ASSERT_GE(t.top, 0);
    ASSERT_GE(t.bottom, 0);
    // Mirrored order would put the g on the left and turn this comparison round.
    EXPECT_LT(t.top, t.bottom) << "T stands left of g";
    style_tests::Surface plain(200, 40);
    ui_rect_t box{100, 5, 90, 0};
    ASSERT_EQ(_ui_rich_text_draw(c.text, &info_, c.flags | UI_TEXT_RTL, font_, &box, 0, 3, nullptr, &plain.gc), 0);
    const InkOrder p = ink_order(plain);
    ASSERT_GE(p.top, 0);
    EXPECT_LT(p.top, p.bottom) << "T stands left of g";
  }
}

}  // namespace
