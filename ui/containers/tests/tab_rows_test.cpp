// The Tab's button rows against the search that tries every composition:
// the same rows for a table of chosen and of random problems up to 14
// buttons, and an answer for a strip of 64 buttons in 10 rows.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tab_rows.h"
#include "tab_rows_straight.h"

namespace {

std::vector<int> fast(const std::vector<int>& lengths, int rows, int avail) {
  std::vector<int> out(rows, -1);
  if (!tabrows::best_rows(lengths, rows, avail, out.data())) return {};
  return out;
}

std::string show(const std::vector<int>& v) {
  std::string s;
  for (const int x : v) s += std::to_string(x) + " ";
  return s;
}

struct RowsCase {
  const char* what;
  std::vector<int> lengths;
  int rows, avail;
  std::vector<int> expected;
};

TEST(TabRowsTest, ChosenStripsGetTheBalancedRows) {
  const RowsCase cases[] = {
      // Keeping the earlier rows' buttons when the middle row overflows
      // must not hide 16/80/77: the long button shares its row with nothing
      // that the last row can take.
      {"long button alone", {5, 5, 6, 80, 5, 7, 4, 5, 56}, 3, 89, {3, 1, 5}},
      // Equal longest rows and spreads: the earlier rows take more buttons.
      {"tie to the earlier rows", {10, 10, 10, 10}, 2, 40, {2, 2}},
      {"tie on the longest row and the spread", {10, 20, 10}, 2, 100, {2, 1}},
      {"tie broken by the spread", {40, 10, 30, 20}, 2, 100, {2, 2}},
      // One button longer than the strip: nothing fits, the first row
      // keeps every button but one for each other row.
      {"no fit", {120, 20, 20}, 2, 100, {2, 1}},
      // A longest row of exactly the strip fits only with a spread below it.
      {"exactly the strip", {50, 50, 50}, 2, 100, {2, 1}},
      {"empty labels", {0, 0, 0}, 2, 0, {2, 1}},
      {"one row", {10, 20, 30}, 1, 100, {3}},
      {"a row each", {10, 20, 30}, 3, 30, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fast(c.lengths, c.rows, c.avail), c.expected);
    EXPECT_EQ(tabrows_straight::best_rows(c.lengths, c.rows, c.avail), c.expected);
  }
}

TEST(TabRowsTest, RowCountsOutsideTheButtonsAreRefused) {
  int out[4] = {7, 7, 7, 7};
  const std::vector<int> three{10, 10, 10};
  EXPECT_FALSE(tabrows::best_rows(three, 0, 100, out));
  EXPECT_FALSE(tabrows::best_rows(three, 4, 100, out));
  EXPECT_FALSE(tabrows::best_rows({}, 1, 100, out));
  EXPECT_EQ(out[0], 7);
}

// Rows counted as the strip counts them: a new row whenever the next
// button does not fit, sometimes more rows than that.
TEST(TabRowsTest, RandomStripsMatchTheSearchOfEveryComposition) {
  std::mt19937 rng(132);
  for (int t = 0; t < 400; ++t) {
    const int count = 1 + static_cast<int>(rng() % 14);
    const int spread[] = {1, 6, 40, 120};
    const int top = spread[rng() % 4];
    std::vector<int> lengths(count);
    long long total = 0;
    int widest = 0;
    for (int& l : lengths) {
      l = static_cast<int>(rng() % (top + 1));
      total += l;
      widest = std::max(widest, l);
    }
    const int avail = widest / 2 + static_cast<int>(rng() % (total + 6));
    int rows = 1;
    long long run = 0;
    for (const int l : lengths) {
      run += l;
      if (run > avail && run != l) {
        ++rows;
        run = l;
      }
    }
    if (rng() % 4 == 0) rows = 1 + static_cast<int>(rng() % count);
    const auto expected = tabrows_straight::best_rows(lengths, rows, avail);
    ASSERT_EQ(fast(lengths, rows, avail), expected)
        << "lengths " << show(lengths) << "rows " << rows << " avail " << avail;
  }
}

// Too many compositions to try (about 4 * 10^11): the rows are still the
// balanced ones, checked against the longest row that a greedy fill of
// that bound can reach.
TEST(TabRowsTest, SixtyFourButtonsInTenRowsAreLaidOut) {
  std::mt19937 rng(64);
  std::vector<int> lengths(64);
  for (int& l : lengths) l = 40 + static_cast<int>(rng() % 90);
  std::vector<int> out(10);
  ASSERT_TRUE(tabrows::best_rows(lengths, 10, 1000, out.data()));
  int at = 0, longest = 0;
  for (const int n : out) {
    ASSERT_GE(n, 1);
    int sum = 0;
    for (int k = 0; k < n; ++k) sum += lengths[at + k];
    at += n;
    longest = std::max(longest, sum);
  }
  EXPECT_EQ(at, 64);
  // No bound one pixel shorter lets ten rows hold every button.
  int rows = 1, run = 0;
  for (const int l : lengths) {
    if (run + l > longest - 1) {
      ++rows;
      run = l;
    } else {
      run += l;
    }
  }
  EXPECT_GT(rows, 10);
}

}  // namespace
