// The Tab's row search. Trying every composition of the buttons into rows
// grows exponentially (64 buttons in 10 rows never ends, and it runs on
// every resize). The same rows come in polynomial work: the smallest
// longest row by bisection (a greedy fill tells whether a bound holds),
// then, under that bound, the largest shortest row of every suffix of the
// buttons in every number of rows; the earliest rows are then filled as
// far as that shortest row stays reachable, which is the order in which
// the compositions used to be tried.
#include "tab_rows.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace tabrows {

namespace {

using Len = int64_t;

// The fewest rows no longer than limit; every button must fit alone.
int rows_needed(std::span<const int> lengths, Len limit) {
  int rows = 1;
  Len run = 0;
  for (const int given : lengths) {
    const Len length = std::max(given, 0);
    if (run + length > limit) {
      ++rows;
      run = length;
    } else {
      run += length;
    }
  }
  return rows;
}

}  // namespace

bool best_rows(std::span<const int> lengths, int rows, int avail, int* out) {
  const int c = static_cast<int>(lengths.size());
  if (rows < 1 || rows > c) return false;
  std::vector<Len> prefix(c + 1, 0);
  // Lengths below 0 count as 0: a button takes no room back from a row.
  for (int i = 0; i < c; ++i) prefix[i + 1] = prefix[i] + std::max(lengths[i], 0);
  const Len total = prefix[c];

  // The smallest longest row: more rows than needed can always be made by
  // cutting rows further. The longest row is at least the widest button
  // and the average row.
  Len lo = (total + rows - 1) / rows;
  for (int i = 0; i < c; ++i) lo = std::max(lo, prefix[i + 1] - prefix[i]);
  Len hi = total;
  while (lo < hi) {
    const Len mid = lo + (hi - lo) / 2;
    if (rows_needed(lengths, mid) <= rows)
      hi = mid;
    else
      lo = mid + 1;
  }
  const Len longest = lo;

  // shortest[k * (c + 1) + i]: the largest shortest row of buttons i ..
  // c-1 in k rows no longer than `longest`, -1 when they do not fit.
  const size_t stride = static_cast<size_t>(c) + 1;
  std::vector<Len> shortest(static_cast<size_t>(rows) * stride, -1);
  shortest[c] = std::numeric_limits<Len>::max();
  for (int k = 1; k < rows; ++k) {
    const Len* below = &shortest[(k - 1) * stride];
    Len* here = &shortest[k * stride];
    for (int i = c - k; i >= 0; --i) {
      Len best = -1;
      for (int j = i + 1; j <= c && prefix[j] - prefix[i] <= longest; ++j)
        if (below[j] >= 0) best = std::max(best, std::min(prefix[j] - prefix[i], below[j]));
      here[i] = best;
    }
  }
  // The first row over the rest.
  Len low = -1;
  const Len* rest = &shortest[(rows - 1) * stride];
  for (int j = 1; j <= c && prefix[j] <= longest; ++j)
    if (rest[j] >= 0) low = std::max(low, std::min(prefix[j], rest[j]));

  const bool fits = longest < avail || (longest == avail && longest - low < avail);
  if (!fits) {
    out[0] = c - rows + 1;
    for (int r = 1; r < rows; ++r) out[r] = 1;
    return true;
  }
  // Each row as long as the rows after it can still keep `low`.
  int start = 0;
  for (int r = 0; r < rows; ++r) {
    const Len* after = &shortest[(rows - 1 - r) * stride];
    int end = start + 1;
    for (int j = start + 1; j <= c && prefix[j] - prefix[start] <= longest; ++j)
      if (prefix[j] - prefix[start] >= low && after[j] >= low) end = j;
    out[r] = end - start;
    start = end;
  }
  return true;
}

}  // namespace tabrows
