// The numeric fields' evaluator: results, the two ways of failing, and the
// plain-number tests.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "uicomponents/expr.h"

namespace {

// Each UTF-16 unit is cut to a char, so only ASCII text comes through unchanged. That is enough
// here, because the result only labels failures and the evaluator gets the original text.
std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The rows pin down rules that are easy to break. Trigonometry works in degrees, so atan2(1, -1)
// is 135. Powers group from the left: 2^3^2 is 8^2 = 64, not 2^9 = 512. A leading minus binds
// looser than a power, so -2^2 is -4. Comparisons have a tolerance, so 1 and 1.0000000001 satisfy
// both <= and >=, while min and max still tell them apart. A newline ends the text, so the 34
// after it is ignored.
TEST(ExprTest, ExpressionsGiveTheirValue) {
  struct Row {
    std::u16string text;
    double value;
  } const rows[] = {
      {u"2*(3+4)", 14},
      {u"sqrt(2)/2", std::sqrt(2.0) / 2},
      {u"max(10, 12.5)", 12.5},
      {u"if(1<2, 3, 4)", 3},
      {u"if(1==1, 5, 6)", 5},
      {u"if(1 != 1, 5, 6)", 6},
      {u"if(\"ab\" + \"c\" == \"abc\", 1, 0)", 1},
      {u"if(itos(-2.5) == \"-3\" & itos(0) == \"\" & itos(-0.2) == \"-\", 1, 0)", 1},
      {u"if(~(1 > 2) | false, 7, 8)", 7},
      {u"if(1 <= 1.0000000001 & 1 >= 1.0000000001 & 1 =< 2 & 2 => 1 & 1 <> 2 & 1 ~= 2, 1, 0)", 1},
      {u"if(true == true, 1, 0)", 1},
      {u"0^-1", 0},
      {u"(-8)^3", -512},
      {u"-2^2", -4},
      {u"2^-2", 0.25},
      {u"2^3^2", 64},
      {u"0.5^200", 0},
      {u"2*-3", -6},
      {u"--1", 1},
      {u"+5", 5},
      {u"(1)-2", -1},
      {u"1-2-3", -4},
      {u"8/2/2", 2},
      {u"2+3*4^2", 50},
      {u"sin(30)", 0.5},
      {u"cos(60)", 0.5},
      {u"tan(45)", 1},
      {u"tan(-45)", -1},
      {u"asin(1)", 90},
      {u"acos(0)", 90},
      {u"atan(1)", 45},
      {u"atan2(1, 1)", 45},
      {u"atan2(0, 0)", 0},
      {u"atan2(1, -1)", 135},
      {u"sinh(0) + cosh(0) + tanh(0)", 1},
      {u"log(1000)", 3},
      {u"ln(exp(2))", 2},
      {u"abs(-3)", 3},
      {u"min(2, 1)", 1},
      {u"min(1, 1.0000000001)", 1},
      {u"max(1.0000000001, 1)", 1.0000000001},
      {u"PI", M_PI},
      {u"Pi", M_PI},
      {u"pi*2", 2 * M_PI},
      {u"SQRT (4)", 2},
      {u"12\n34", 12},
      {u" 1 \t+\\2 ", 3},
      {u"1.5e3", 1500},
      {u".5", 0.5},
      {u"5.", 5},
      {u"1e32", 1e32},
      {u"1e-31", 1e-31},
      {u"0." + std::u16string(400, u'0') + u"1", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(narrow(row.text));
    // No row expects -999, so a call that reports success without storing a result fails the
    // comparison below.
    double value = -999;
    // A failed status ends the whole test here, since the checks after it need a stored value.
    ASSERT_EQ(ui_expr_run(row.text.c_str(), &value), UI_EXPR_OK);
    // The margin is relative above one and absolute below it: 1e32 may be off by 1e20, 0.5 by
    // 1e-12.
    EXPECT_NEAR(value, row.value, 1e-12 * std::max(1.0, std::fabs(row.value)));
    double through_entry = -999;
    EXPECT_EQ(_ui_expr_evaluate(row.text.c_str(), &through_entry), 1);
    // Equality is exact, with no margin: both entry points must store the same number.
    EXPECT_EQ(through_entry, value);
    EXPECT_EQ(_ui_expr_check(row.text.c_str()), 1);
  }
}

// The outcome depends on where the text fails. 1e33 is refused as a literal (syntax), while 10^100
// is well formed but its result is out of reach (undefined). 1 == 1 is a syntax failure because
// the final result is no number, yet 1 + true is undefined. A literal of 81 characters is a syntax
// failure; 80 are accepted, and joining them to the one from itos(1) makes 81 and is undefined.
// The exp(1000) rows show that intermediate values are tested too: the if would otherwise return a
// finite 1.
TEST(ExprTest, FailuresAreSyntaxOrUndefinedAndLeaveTheResultAlone) {
  struct Row {
    std::u16string text;
    int outcome;
  } const rows[] = {
      // Not an expression, or no real result.
      {u"", UI_EXPR_SYNTAX},
      {u"1 2", UI_EXPR_SYNTAX},
      {u"min(1)", UI_EXPR_SYNTAX},
      {u"min(1,2,3)", UI_EXPR_SYNTAX},
      {u"1 = 1", UI_EXPR_SYNTAX},
      {u"1 == 1", UI_EXPR_SYNTAX},
      {u"\"text\"", UI_EXPR_SYNTAX},
      {u"deg", UI_EXPR_SYNTAX},
      {u"d", UI_EXPR_SYNTAX},
      {u"Dsin(1)", UI_EXPR_SYNTAX},
      {u"foo", UI_EXPR_SYNTAX},
      {u"sin 30", UI_EXPR_SYNTAX},
      {u"2+*3", UI_EXPR_SYNTAX},
      {u"1,*2", UI_EXPR_SYNTAX},
      {u"*2", UI_EXPR_SYNTAX},
      {u"(1+2", UI_EXPR_SYNTAX},
      {u"1+2)", UI_EXPR_SYNTAX},
      {u"1,2", UI_EXPR_SYNTAX},
      {u"1e33", UI_EXPR_SYNTAX},
      {u"1e-32", UI_EXPR_SYNTAX},
      {u"2e", UI_EXPR_SYNTAX},
      {u".", UI_EXPR_SYNTAX},
      {u"1#2", UI_EXPR_SYNTAX},
      {u"\"open", UI_EXPR_SYNTAX},
      {u"\"a\nb\"", UI_EXPR_SYNTAX},
      {u"\"" + std::u16string(81, u'x') + u"\"", UI_EXPR_SYNTAX},
      {std::u16string(500, u'1'), UI_EXPR_SYNTAX},
      {u"sin" + std::u16string(40, u'x') + u"(1)", UI_EXPR_SYNTAX},
      // Operations outside their domain or on the wrong kinds.
      {u"1/0", UI_EXPR_UNDEFINED},
      {u"0^0", UI_EXPR_UNDEFINED},
      {u"(-8)^(1/3)", UI_EXPR_UNDEFINED},
      {u"10^100", UI_EXPR_UNDEFINED},
      {u"tan(90)", UI_EXPR_UNDEFINED},
      {u"tan(-270)", UI_EXPR_UNDEFINED},
      {u"asin(2)", UI_EXPR_UNDEFINED},
      {u"acos(-1.5)", UI_EXPR_UNDEFINED},
      {u"sinh(86)", UI_EXPR_UNDEFINED},
      {u"sqrt(-1)", UI_EXPR_UNDEFINED},
      {u"log(0)", UI_EXPR_UNDEFINED},
      {u"ln(-1)", UI_EXPR_UNDEFINED},
      {u"exp(1e32 * 1e5)", UI_EXPR_UNDEFINED},
      {u"if(1, 2, 3)", UI_EXPR_UNDEFINED},
      {u"1 + true", UI_EXPR_UNDEFINED},
      {u"~1", UI_EXPR_UNDEFINED},
      {u"1 & 1", UI_EXPR_UNDEFINED},
      {u"\"a\" == 1", UI_EXPR_UNDEFINED},
      {u"sin(\"a\")", UI_EXPR_UNDEFINED},
      {u"itos(1) + \"" + std::u16string(80, u'x') + u"\"", UI_EXPR_UNDEFINED},
      // No infinity or NaN, however reached.
      {u"exp(1000)", UI_EXPR_UNDEFINED},
      {u"exp(1000) - exp(1000)", UI_EXPR_UNDEFINED},
      {u"if(exp(1000) > 1, 1, 0)", UI_EXPR_UNDEFINED},
      {u"1e32*1e32*1e32*1e32*1e32*1e32*1e32*1e32*1e32*1e32", UI_EXPR_UNDEFINED},
      {std::u16string(400, u'9'), UI_EXPR_UNDEFINED},
  };
  for (const Row& row : rows) {
    // Some rows hold hundreds of characters, so the label is cut to 60.
    SCOPED_TRACE(narrow(row.text).substr(0, 60));
    double value = -999;
    EXPECT_EQ(ui_expr_run(row.text.c_str(), &value), row.outcome);
    // This entry point folds both kinds of failure into 0; only ui_expr_run tells them apart.
    EXPECT_EQ(_ui_expr_evaluate(row.text.c_str(), &value), 0);
    // The same variable went through both calls, so this one check shows that neither wrote to it.
    EXPECT_EQ(value, -999);
    EXPECT_EQ(_ui_expr_check(row.text.c_str()), 0);
  }
}

// These functions accept a single number with blanks around it, not an expression, so 2*3 fails
// both. The exponent is judged by its value and not its digit count: 1e00038 passes as 38, 1e0040
// fails as 40. A fraction or an exponent makes a number real only.
TEST(ExprTest, PlainNumberTests) {
  struct Row {
    std::u16string text;
    bool integer, real;
  } const rows[] = {
      {u" -12 ", true, true},  {u"+7", true, true},        {u"1.5", false, true},
      {u"--1", false, false},  {u"", false, false},        {u" ", false, false},
      {u"1 2", false, false},  {u"1.5e10", false, true},   {u".5", false, true},
      {u"5.", false, true},    {u"1e40", false, false},    {u"1e38", false, true},
      {u"1E-38", false, true}, {u"1e-39", false, false},   {u".", false, false},
      {u"e5", false, false},   {u".e5", false, false},     {u"1e", false, false},
      {u"1e+", false, false},  {u"1e0040", false, false},  {u"1e00038", false, true},
      {u"12a", false, false},  {u"\t3\n", true, true},     {u"2*3", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(narrow(row.text));
    // The results are compared with exactly 1 or 0, so another nonzero value would fail.
    EXPECT_EQ(_ui_expr_is_integer(row.text.c_str()), row.integer ? 1 : 0);
    EXPECT_EQ(_ui_expr_is_real(row.text.c_str()), row.real ? 1 : 0);
  }
}

}  // namespace
