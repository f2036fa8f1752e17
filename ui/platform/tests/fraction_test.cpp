// Fraction text and the host's number parser.
#include <gtest/gtest.h>

#include <string>

#include "coreservices/zelfunc.h"
#include "uip_test_support.h"
#include "uiplatform/fraction.h"

namespace {

TEST(Fraction, Values) {
  struct Case {
    const char16_t* text;
    ui_fraction_t value;
  };
  const Case cases[] = {
      {u"-3", {-3, 0, 1}},
      {u"- 3/4", {0, -3, 4}},
      {u"-1 3/4", {-1, 3, 4}},
      {u"1 2 3", {1, 2, 3}},
      {u"1 / 2", {0, 1, 2}},
      {u"+7", {7, 0, 1}},
      {u"\t 5/8 \t", {0, 5, 8}},
      {u"2147483647", {2147483647, 0, 1}},
      {u"-2147483648", {-2147483648, 0, 1}},
  };
  for (const Case& c : cases) {
    ui_fraction_t v{9, 9, 9};
    EXPECT_EQ(_ui_wstrtofraction(c.text, &v), 0);
    EXPECT_EQ(v.whole, c.value.whole);
    EXPECT_EQ(v.numerator, c.value.numerator);
    EXPECT_EQ(v.denominator, c.value.denominator);
  }
}

TEST(Fraction, Refusals) {
  struct Case {
    const char16_t* text;
    const char* message;
  };
  const Case cases[] = {
      {u"3/", "_ui_wstrtofraction: Bad format(2)"},
      {u"3/0", "_ui_wstrtofraction: Cannot have a denominator with a value of 0"},
      {u"3/4x", "_ui_wstrtofraction: Trailing text"},
      {u"3x", "_ui_wstrtofraction: Bad format(1)"},
      {u"1 2", "_ui_wstrtofraction: Bad format(3)"},
      {u"1 2 /", "_ui_wstrtofraction: Bad format(4)"},
      {u"\t\t", "_ui_wstrtofraction - String of spaces"},
      {u"", "_ui_wstrtofraction - Empty string"},
      {u"/3", "_ui_wstrtofraction: String begins with \"/\""},
      // A sign alone, and numbers beyond the int range, are no numbers.
      {u"-", "_ui_wstrtofraction: Bad format(1)"},
      {u"+ ", "_ui_wstrtofraction: Bad format(1)"},
      {u"2147483648", "_ui_wstrtofraction: Bad format(1)"},
      {u"1/99999999999", "_ui_wstrtofraction: Bad format(1)"},
  };
  for (const Case& c : cases) {
    ui_fraction_t v{9, 9, 9};
    const std::string err =
        uip_stderr_of([&] { EXPECT_EQ(_ui_wstrtofraction(c.text, &v), -1) << c.message; });
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(v.whole, 0);
    EXPECT_EQ(v.numerator, 0);
    EXPECT_EQ(v.denominator, 1);
  }
  EXPECT_EQ(_ui_is_fraction(u"3 1/2"), 1);
  uip_stderr_of([] { EXPECT_EQ(_ui_is_fraction(u"3 1/"), 0); });
}

int parse_lf(const WCHAR* text, double* out) {
  *out = 1;
  return text[0] == u'1' ? 0 : -1;
}

TEST(Fraction, HostNumberParser) {
  // Not bound yet: no number; looked for again on the next call.
  EXPECT_EQ(_ui_parse_number(u"1.5"), 0);
  ASSERT_EQ(zel_bind("parse_lf", reinterpret_cast<zel_function>(parse_lf)), 1);
  EXPECT_EQ(_ui_parse_number(u"1.5"), 1);
  EXPECT_EQ(_ui_parse_number(u"x"), 0);
}

}  // namespace
