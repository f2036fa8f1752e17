// A DoubleFormat reaches printf only when it holds one double conversion,
// and its text is as long as printf makes it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "uicomponents/double_format.h"

namespace {

TEST(DoubleFormat, OnlyOneDoubleConversionFormats) {
  const struct {
    const char* format;
    int digits;
    const char* text;  // "" for refused
  } cases[] = {
      // The default by Digits, and the '*' with the point before it dropped
      // without a precision to give.
      {nullptr, 2, "3.14"},
      {"", 0, "3.141593"},
      {"%.*lf", 2, "3.14"},
      {"%.*lf", -1, "3.141593"},
      {"%8.*e", 1, "3.1e+00"},
      {"%g", 0, "3.14159"},
      {"x=%5.1f%%", 0, "x=  3.1%"},
      {"%-+#0*g", 3, "+3.14159"},
      {"%d", 0, ""},
      {"%s", 0, ""},
      {"%s%n", 0, ""},
      {"%f%n", 0, ""},
      {"%n", 0, ""},
      {"%f %f", 0, ""},
      {"%lf %s", 0, ""},
      {"%*.*f", 2, ""},
      {"%Lf", 0, ""},
      {"%", 0, ""},
      {"100%", 0, ""},
      {"no conversion", 0, ""},
      {"%%", 0, ""},
      {"%1234f", 0, ""},
      {"%.1000f", 0, ""},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.format != nullptr ? t.format : "(null)");
    EXPECT_EQ(_ui_format_double(t.format, t.digits, 3.14159265), t.text);
    EXPECT_EQ(_ui_double_format_ok(t.format), *t.text != '\0');
  }
}

TEST(DoubleFormat, TextsLongerThanAnyFixedBufferComeWhole) {
  // 1e300 in "%lf" is 301 digits and the fraction.
  EXPECT_EQ(_ui_format_double("%lf", 0, 1e300).size(), 308u);
  EXPECT_EQ(_ui_format_double("%300.1f", 0, 2.5), "2.5");
  EXPECT_EQ(_ui_format_double("%.*f|%%", 999, 0.5).size(), 1003u);
}

TEST(DoubleFormat, ValuesThatAreNoNumberAreRefused) {
  for (const double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::nan("")}) {
    EXPECT_EQ(_ui_format_double("%f", 0, x), "");
  }
}

}  // namespace
