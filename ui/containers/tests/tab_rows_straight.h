// The Tab's row search done the long way, as the layout once did it: every
// composition of the buttons into the rows, tried from (count - rows + 1,
// 1, ..., 1) onwards, each kept when its longest row is shorter than the
// best so far, or as long with a smaller spread. Exponential: a yardstick
// for tests and benchmarks only.
#pragma once

#include <algorithm>
#include <vector>

namespace tabrows_straight {

inline std::vector<int> best_rows(const std::vector<int>& lengths, int n, int avail) {
  const int count = static_cast<int>(lengths.size());
  long long total = 0;
  for (const int l : lengths) total += std::max(l, 0);
  std::vector<int> rows(n, 1);
  rows[0] = count - n + 1;
  std::vector<int> best = rows;
  long long best_max = avail, best_spread = avail;
  int g = 0;
  for (;;) {
    long long row_max = 0, row_min = total;
    int at = 0;
    for (int r = 0; r < n; ++r) {
      long long sum = 0;
      for (int k = 0; k < rows[r]; ++k) sum += std::max(lengths[at + k], 0);
      at += rows[r];
      row_max = std::max(row_max, sum);
      row_min = std::min(row_min, sum);
    }
    if (row_max < best_max || (row_max == best_max && row_max - row_min < best_spread)) {
      best = rows;
      best_max = row_max;
      best_spread = row_max - row_min;
    }
    if (g < n - 1 && rows[g] > 1) {
      --rows[g];
      ++rows[g + 1];
      ++g;
      continue;
    }
    int j = n - 2;
    while (j >= 0 && rows[j] <= 1) --j;
    if (j < 0) break;
    --rows[j];
    rows[j + 1] = rows[n - 1] + 1;
    if (j + 1 != n - 1) rows[n - 1] = 1;
    g = j + 1;
  }
  return best;
}

}  // namespace tabrows_straight
