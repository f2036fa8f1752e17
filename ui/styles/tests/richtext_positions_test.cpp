// Positions in a line on the DejaVu faces: characters split at their
// middle, tokens and surrogate pairs whole, tab fields, and a
// right-to-left middle shown mirrored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "intl/i18n.h"
#include "richtext_fixture.h"
#include "richtext_font_fixture.h"
#include "style_fixture.h"
#include "uikernel/fonts.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"
#include "uistyles/richtext.h"

namespace {

class RichPositions : public rtt::FontTest {
 protected:
  static void SetUpTestSuite() { i18n_static_start(); }
  int width(const std::u16string& t) {
    return _ui_text_width(t.c_str(), UI_TEXT_ALL, UI_TEXT_VISUAL, font_);
  }
  int at(const std::u16string& t, int x) {
    return _ui_rich_text_index_at_x(t.c_str(), &info_, 0, font_, x);
  }
};

TEST_P(RichPositions, CharactersSplitAtTheirMiddleAndTokensStayWhole) {
  const int a = width(u"a"), b = width(u"b");
  EXPECT_EQ(at(u"abc", a + b * 3 / 4), 2);
  EXPECT_EQ(at(u"abc", a + b / 4), 1);
  EXPECT_EQ(at(u"abc", -3), 0);
  EXPECT_EQ(at(u"abc", 500), 3);
  EXPECT_EQ(_ui_rich_text_x_of_index(u"abc", &info_, 0, font_, 2), width(u"ab"));
  // A surrogate pair: the positions on either side only.
  const std::u16string smile = rtt::w("a\xf0\x9f\x98\x80z");
  const int s = width(smile.substr(1, 2));
  ASSERT_GT(s, 0);
  EXPECT_EQ(at(smile, a + s / 4), 1);
  EXPECT_EQ(at(smile, a + s * 3 / 4), 3);
  // An image counts as its whole name.
  rgba_image("sym", 30, 10, std::vector<uint32_t>(300, 0xFF0000FF));
  const char* names[] = {"CUT IT"};
  const char* images[] = {"sym"};
  info_.token_start = u'[';
  info_.token_end = u']';
  info_.symbol_count = 1;
  info_.symbol_names = names;
  info_.symbol_images = images;
  const int ab = width(u"ab");
  EXPECT_EQ(at(u"ab[CUT IT]z", ab + 20), 10);
  EXPECT_EQ(at(u"ab[CUT IT]z", ab + 10), 2);
  EXPECT_EQ(_ui_rich_text_x_of_index(u"ab[CUT IT]z", &info_, 0, font_, 10), ab + 30);
}

TEST_P(RichPositions, TabFieldsTakeTheirOffsetsFromTheStops) {
  const int stops[] = {100, 200};
  const std::u16string line = u"ab\tcd\tef";
  ASSERT_LT(width(u"ab"), 100);
  const auto hit = [&](int x) {
    return _ui_rich_text_index_at_x_tabbed(line.c_str(), &info_, 0, 2, stops, 0, font_, x);
  };
  EXPECT_EQ(hit(150), 5);  // past "cd" in the second field
  EXPECT_EQ(hit(100 + width(u"c") / 4), 3);
  EXPECT_EQ(hit(90), 2);  // the gap: the end of the first field
  EXPECT_EQ(hit(201), 6);
  EXPECT_EQ(_ui_rich_text_x_of_index_tabbed(line.c_str(), &info_, 0, 2, stops, 0, font_, 4),
            100 + width(u"c"));
  EXPECT_EQ(_ui_rich_text_x_of_index_tabbed(line.c_str(), &info_, 0, 2, stops, 0, font_, 7),
            200 + width(u"e"));
}

TEST_P(RichPositions, ARightToLeftMiddleIsMeasuredAndSelectedWhereItIsShown) {
  // "ab " alef bet gimel " cd", shown "ab " gimel bet alef " cd".
  const std::u16string line = rtt::w("ab \xd7\x90\xd7\x91\xd7\x92 cd");
  const std::u16string alef = line.substr(3, 1), bet = line.substr(4, 1), gimel = line.substr(5, 1);
  const int before_bet = width(u"ab " + gimel + bet);
  EXPECT_EQ(_ui_rich_text_x_of_index(line.c_str(), &info_, 0, font_, 4), before_bet);
  EXPECT_EQ(_ui_rich_text_x_of_index(line.c_str(), &info_, 0, font_, 3), before_bet + width(alef));
  EXPECT_EQ(at(line, before_bet + width(alef) * 3 / 4), 3);
  ui_rect_t* spans = nullptr;
  ASSERT_EQ(
      _ui_rich_text_selection_spans(line.c_str(), &info_, 0, 0, nullptr, 0, font_, 1, 5, &spans),
      2);
  const int a = width(u"a"), ab_ = width(u"ab "), g = width(u"ab " + gimel);
  EXPECT_EQ(spans[0].x, a);
  EXPECT_EQ(spans[0].width, ab_ - a);
  EXPECT_EQ(spans[1].x, g);
  EXPECT_EQ(spans[1].width, before_bet + width(alef) - g);
  // From the end backwards: the same; from left to right only: one.
  EXPECT_EQ(
      _ui_rich_text_selection_spans(line.c_str(), &info_, 0, 0, nullptr, 0, font_, 5, 1, &spans),
      2);
  EXPECT_EQ(
      _ui_rich_text_selection_spans(line.c_str(), &info_, 0, 0, nullptr, 0, font_, 0, 2, &spans),
      1);
  EXPECT_EQ(spans[0].width, width(u"ab"));
  EXPECT_EQ(
      _ui_rich_text_selection_spans(line.c_str(), &info_, 0, 0, nullptr, 0, font_, 4, 4, &spans),
      0);
}

INSTANTIATE_TEST_SUITE_P(DisplayModes, RichPositions, ::testing::Values(2, 4));

}  // namespace
