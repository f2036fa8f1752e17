// Unicode character classes and case mapping.
#include "intl/uclass.h"

#include <gtest/gtest.h>

namespace {

TEST(CharClass, TableOfCases) {
  EXPECT_NE(btk_u_iswalpha('A'), 0);  // the run-time library's answer
  EXPECT_EQ(btk_u_iswalpha('1'), 0);
  EXPECT_EQ(btk_u_isalpha(-1), 0);
  EXPECT_EQ(btk_u_toupper(-1), -1);
  EXPECT_EQ(btk_u_towupper(0x00E9), 0x00C9);
  EXPECT_EQ(btk_u_towupper(0x0061), 0x0041);
  EXPECT_EQ(btk_u_iswblank(0x3000), 1);
  EXPECT_EQ(btk_u_iswblank(0x000C), 0);
  EXPECT_EQ(btk_u_iswblank(' '), 1);
  EXPECT_EQ(btk_u_isblank('\t'), 1);
}

TEST(CharClass, BeyondAsciiAndTheIntForms) {
  EXPECT_EQ(btk_u_iswalpha(0x4E2D), 1);  // CJK
  EXPECT_EQ(btk_u_iswdigit(0x0663), 1);  // Arabic-Indic three
  EXPECT_EQ(btk_u_iswspace(0x2003), 1);  // em space
  EXPECT_EQ(btk_u_iswpunct(0x3001), 1);  // ideographic comma
  EXPECT_EQ(btk_u_iswupper(0x0416), 1);  // Cyrillic Zhe
  EXPECT_EQ(btk_u_iswlower(0x0436), 1);
  EXPECT_EQ(btk_u_towlower(0x0416), 0x0436);
  EXPECT_EQ(btk_u_iswcntrl(0x0085), 1);
  EXPECT_EQ(btk_u_iswprint(0x0085), 0);
  EXPECT_EQ(btk_u_iswxdigit(0xFF21), 1);  // fullwidth A is a hex digit to ICU
  // The int form knows supplementary characters.
  EXPECT_EQ(btk_u_toupper(0x10428), 0x10400);  // Deseret
  EXPECT_EQ(btk_u_isalpha(0x10400), 1);
  EXPECT_EQ(btk_u_isalpha(0x110000), 0);
  EXPECT_EQ(btk_u_tolower(0x110000), 0x110000);  // no code point: unchanged
  // Below 128 the run-time library answers (non-zero, not necessarily 1).
  EXPECT_NE(btk_u_iswspace('\n'), 0);
  EXPECT_EQ(btk_u_iswspace('x'), 0);
}

TEST(CharClass, TableOrder) {
  // One character per class that belongs to it, one that does not.
  struct Probe {
    int cls;
    btk_wint in, out;
  } probes[] = {
      {BTK_CC_ALNUM, 0x4E2D, 0x3001}, {BTK_CC_ALPHA, 0x00E9, 0x0663},
      {BTK_CC_BLANK, 0x3000, 0x000A}, {BTK_CC_CNTRL, 0x0085, 0x00E9},
      {BTK_CC_DIGIT, 0x0663, 0x00E9}, {BTK_CC_GRAPH, 0x00E9, 0x3000},
      {BTK_CC_LOWER, 0x00E9, 0x00C9}, {BTK_CC_PRINT, 0x3000, 0x0085},
      {BTK_CC_PUNCT, 0x3001, 0x00E9}, {BTK_CC_SPACE, 0x2003, 0x00E9},
      {BTK_CC_UPPER, 0x00C9, 0x00E9}, {BTK_CC_XDIGIT, 0xFF21, 0xFF27},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(btk_char_classes.wide[p.cls](p.in), 1) << p.cls;
    EXPECT_EQ(btk_char_classes.wide[p.cls](p.out), 0) << p.cls;
    EXPECT_EQ(btk_char_classes.narrow[p.cls](static_cast<int>(p.in)), 1) << p.cls;
    EXPECT_EQ(btk_char_classes.narrow[p.cls](static_cast<int>(p.out)), 0) << p.cls;
  }
  EXPECT_EQ(btk_char_classes.wide[BTK_CC_TOUPPER](0x00E9), 0x00C9);
  EXPECT_EQ(btk_char_classes.wide[BTK_CC_TOLOWER](0x00C9), 0x00E9);
  EXPECT_EQ(btk_char_classes.narrow[BTK_CC_TOUPPER]('q'), 'Q');
  EXPECT_EQ(btk_char_classes.narrow[BTK_CC_TOLOWER]('Q'), 'q');
}

}  // namespace
