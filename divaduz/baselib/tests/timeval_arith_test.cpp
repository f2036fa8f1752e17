// btkTimeVal: normalising, arithmetic with "forever", division of long
// spans, comparisons and conversions.
#include <gtest/gtest.h>

#include <ctime>

#include "baselib/timeval.h"
#include "plat/time.h"

namespace {

// Checks btkTimeVal, a seconds and microseconds pair, through the btk_timeval functions. Most
// tests build a value, pass it through one operation and hand the result to expect, which compares
// both fields exactly, so a right total split wrongly between the fields still fails. Two
// conventions run through the cases: both fields carry the same sign, and kForever seconds with
// zero microseconds means no limit.
struct Pair {
  int32_t s, us;
};

void expect(const btkTimeVal& t, Pair p) {
  EXPECT_EQ(t.seconds, p.s);
  EXPECT_EQ(t.microseconds, p.us);
}

// Normalize carries at most one second, then makes the signs agree. 2500000 us therefore becomes 1
// s and 1500000 us, not 2 s and 500000, while exactly 1000000 us stays as it is. {2, -1500000}
// needs both steps: {1, -500000}, then {0, 500000}.
TEST(TimeValTest, NormalizeCarriesOneSecondAndMatchesSigns) {
  const struct {
    Pair in, out;
  } cases[] = {
      {{5, -200000}, {4, 800000}},        {{-5, 200000}, {-4, -800000}},
      {{0, 2500000}, {1, 1500000}},       {{0, 1000000}, {0, 1000000}},
      {{0, -1000000}, {0, -1000000}},     {{2, -1500000}, {0, 500000}},
      {{0, -300}, {0, -300}},             {{3, 999999}, {3, 999999}},
  };
  for (const auto& c : cases) {
    btkTimeVal t{c.in.s, c.in.us};
    t.Normalize();
    expect(t, c.out);
  }
}

TEST(TimeValTest, ForeverSurvivesArithmetic) {
  const btkTimeVal forever = btkTimeVal::Forever();
  expect(btk_timeval_add(forever, btkTimeVal{1, 0}), {btkTimeVal::kForever, 0});
  expect(btk_timeval_add(btkTimeVal{1, 0}, forever), {btkTimeVal::kForever, 0});
  expect(btk_timeval_sub(forever, btkTimeVal{1, 0}), {btkTimeVal::kForever, 0});
  // Forever wins on either side of a subtraction: the result is no limit, not a large negative
  // span.
  expect(btk_timeval_sub(btkTimeVal{1, 0}, forever), {btkTimeVal::kForever, 0});
  expect(btk_timeval_div(forever, 2), {btkTimeVal::kForever, 0});
  expect(btk_timeval_div(btkTimeVal{9, 0}, btkTimeVal::kForever), {0, 0});
  // Dividing by zero answers forever instead of trapping.
  expect(btk_timeval_div(btkTimeVal{9, 0}, 0), {btkTimeVal::kForever, 0});
  // Sums that pass the 32-bit range mean no limit either.
  expect(btk_timeval_add(btkTimeVal{2000000000, 0}, btkTimeVal{2000000000, 0}), {btkTimeVal::kForever, 0});
}

TEST(TimeValTest, SumsDifferencesAndQuotients) {
  expect(btk_timeval_add(btkTimeVal{1, 600000}, btkTimeVal{0, 700000}), {2, 300000});
  expect(btk_timeval_sub(btkTimeVal{1, 200000}, btkTimeVal{0, 700000}), {0, 500000});
  // 1 s less 3.5 s is -2.5 s, and both fields hold the minus sign.
  expect(btk_timeval_sub(btkTimeVal{1, 0}, btkTimeVal{3, 500000}), {-2, -500000});
  expect(btk_timeval_div(btkTimeVal{3, 0}, 2), {1, 500000});
  expect(btk_timeval_div(btkTimeVal{-3, 0}, 2), {-1, -500000});
  // Spans past 2,148 seconds divide exactly (a 32-bit product would wrap).
  expect(btk_timeval_div(btkTimeVal{3000, 0}, 2), {1500, 0});
  // The remainder of the seconds moves into the microseconds: 2000000000 / 3 leaves 2 s, and
  // (2000000 + 999999) / 3 is 999999, rounded down.
  expect(btk_timeval_div(btkTimeVal{2000000000, 999999}, 3), {666666666, 999999});
  expect(btk_timeval_div(btkTimeVal{86400, 1}, 1), {86400, 1});
}

TEST(TimeValTest, ComparisonsAndConversions) {
  EXPECT_TRUE(btk_timeval_greater(btkTimeVal{2, 0}, btkTimeVal{1, 999999}));
  EXPECT_TRUE(btk_timeval_greater(btkTimeVal{1, 2}, btkTimeVal{1, 1}));
  EXPECT_FALSE(btk_timeval_greater(btkTimeVal{1, 1}, btkTimeVal{1, 1}));
  EXPECT_TRUE(btk_timeval_greater_seconds(btkTimeVal{5, 1}, 5));
  EXPECT_FALSE(btk_timeval_greater_seconds(btkTimeVal{5, 0}, 5));
  EXPECT_TRUE(btk_timeval_equals_seconds(btkTimeVal{5, 0}, 5));
  EXPECT_FALSE(btk_timeval_equals_seconds(btkTimeVal{5, 1}, 5));
  // Milliseconds are cut, not rounded: 345678 us counts as 345.
  EXPECT_EQ(btk_timeval_ms(btkTimeVal{2, 345678}), 2345);
  EXPECT_EQ(btk_timeval_ms(btkTimeVal::Forever()), int64_t{2147483647} * 1000);
  expect(btk_timeval_from_seconds(2.75), {2, 750000});
  expect(btk_timeval_from_seconds(-1.5), {-1, -500000});
  btkTimeVal now = btk_timeval_now();
  // The two clock reads may fall on either side of a second's turn, so a difference of one is
  // accepted.
  EXPECT_LE(std::llabs(now.seconds - plat::seconds_now()), 1);
  EXPECT_EQ(now.microseconds % 1000, 0);
  EXPECT_LT(now.microseconds, 1000000);
}

}  // namespace
