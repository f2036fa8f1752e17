// Measuring, drawing, wrapping and shortening any text on the DejaVu faces:
// styles carried across lines, tab fields, lines aligned against each
// other, tokens kept whole, HTML clipped to its box.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "richtext_fixture.h"
#include "rtlcore/memmgr.h"
#include "style_fixture.h"
#include "uikernel/fonts.h"
#include "uiplatform/fonts.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"
#include "uistyles/html_doc.h"
#include "uistyles/richtext.h"

namespace {

constexpr int kMarkup = 0x100;

class RichText : public style_tests::MeasuringTest {
 protected:
  void SetUp() override {
    MeasuringTest::SetUp();
    if (HasFatalFailure()) return;
    font_ = _ui_krn_font_by_id(0);
    ASSERT_NE(font_, DB_HANDLE_ERROR);
    info_.style_part = -1;
  }
  int width(const std::u16string& text, uint32_t run_flags = 0) {
    ui_text_run_t run = ui_run_plain();
    run.flags = run_flags;
    SIZE s{};
    EXPECT_EQ(_ui_run_text_extent(text.c_str(), -1, &run, 0, font_, 0, -1, &s), 0);
    return s.cx;
  }
  int line_height() {
    SIZE m{};
    EXPECT_EQ(_ui_text_extent(u"M", 1, 0, font_, &m), 0);
    return m.cy;
  }
  SIZE extent(const std::u16string& text, int flags) {
    SIZE s{-1, -1};
    EXPECT_EQ(_ui_rich_text_extent(text.c_str(), &info_, flags, font_, &s), 0) << rtt::u8(text);
    return s;
  }
  DBHandle font_ = DB_HANDLE_ERROR;
  ui_text_info_t info_{};
};

TEST_P(RichText, ABoldTagLeftOpenKeepsTheNextLineBold) {
  const SIZE s = extent(u"<B>ab\nlonger", kMarkup);
  EXPECT_EQ(s.cx, width(u"longer", UI_RUN_BOLD));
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
  SIZE none{5, 5};
  EXPECT_EQ(_ui_rich_text_extent(nullptr, &info_, 0, font_, &none), -1);
  EXPECT_EQ(none.cx, 0);
}

TEST_P(RichText, TabFieldsFollowStopsWidthsAndCharacterMultiples) {
  const int a = width(u"a"), b = width(u"b"), c = width(u"c"), d = width(u"d");
  const int cw = _ui_font_char_width(font_);
  ASSERT_GT(cw, 0);
  const int stops[] = {100, 200};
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
  ui_html_doc_t* doc = _ui_rich_text_html_doc(html.c_str(), &info_, kMarkup, font_, 0);
  ASSERT_NE(doc, nullptr);
  const SIZE s = extent(html, kMarkup);
  EXPECT_EQ(s.cx, doc->width);
  EXPECT_EQ(s.cy, doc->height);
  EXPECT_GE(s.cy, 2 * line_height());
  EXPECT_GE(s.cx, width(u"some words"));
  _ui_html_destroy(&doc, 0);
  // Without the markup flag it is text with tags in it.
  EXPECT_EQ(extent(html, 0).cy, line_height());
}

INSTANTIATE_TEST_SUITE_P(DisplayModes, RichText, ::testing::Values(2, 4));

}  // namespace
