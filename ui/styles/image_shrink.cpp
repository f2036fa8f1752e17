// Shrinking that keeps what matters: columns and rows that repeat their
// neighbours are dropped first (a two-column pattern, then runs of three,
// then pairs), and where several source pixels land on one target pixel
// the one that stands out most from its neighbours wins.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image_internal.h"
#include "rtlcore/memmgr.h"
#include "uistyles/image_pixels.h"

namespace {

constexpr int kLevels = 11;

// Which of count lines (columns or rows) survive so that target remain.
// same(a, b) says whether lines a and b are equal.
template <typename Same>
std::vector<bool> surviving_lines(int count, int target, Same same) {
  std::vector<bool> dropped(static_cast<size_t>(count), false);
  int remaining = count;
  const auto eq = [&](int a, int b) { return a >= 0 && b >= 0 && a < count && b < count && same(a, b); };
  const auto unmarked = [&](int a) { return a >= 0 && a < count && !dropped[static_cast<size_t>(a)]; };
  // Each pass looks from the left end (d = 1) and the right end (d = -1)
  // alternately, moving inward; match(at, d) answers how many lines it
  // drops from at towards the middle.
  const auto pass = [&](int size, auto match) {
    int left = 0, right = count - 1;
    while (left <= right && remaining > target) {
      for (int d : {1, -1}) {
        int& at = d > 0 ? left : right;
        if (left > right || remaining - size < target) break;
        const int span = match(at, d);
        bool usable = span > 0;
        for (int k = 0; usable && k < span; ++k) usable = unmarked(at + d * k);
        if (usable) {
          for (int k = 0; k < size; ++k) dropped[static_cast<size_t>(at + d * k)] = true;
          remaining -= size;
          at += d * size;
        } else {
          at += d;
        }
      }
    }
  };
  // A B A B: the two nearer the end go.
  pass(2, [&](int at, int d) {
    return eq(at, at + 2 * d) && !eq(at, at + d) && eq(at + d, at + 3 * d) ? 4 : 0;
  });
  // Three equal lines: the one nearest the end goes.
  pass(1, [&](int at, int d) { return eq(at, at + d) && eq(at + d, at + 2 * d) ? 3 : 0; });
  // Two equal lines.
  pass(1, [&](int at, int d) { return eq(at, at + d) ? 2 : 0; });
  std::vector<bool> kept(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) kept[static_cast<size_t>(i)] = !dropped[static_cast<size_t>(i)];
  return kept;
}

// Target line of every source line (-1 when dropped).
std::vector<int> line_targets(const std::vector<bool>& kept, int target) {
  int survivors = 0;
  for (bool k : kept) survivors += k ? 1 : 0;
  std::vector<int> to(kept.size(), -1);
  int j = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (!kept[i]) continue;
    to[i] = survivors == target ? j : static_cast<int>(static_cast<int64_t>(j) * target / survivors);
    ++j;
  }
  return to;
}

}  // namespace

int _ui_image_shrink(ui_image_desc_t* desc, int sw, int sh, int tw, int th) {
  if (desc == nullptr || desc->pixels == nullptr || sw <= 0 || sh <= 0 || tw <= 0 || th <= 0 || tw > sw ||
      th > sh) {
    return -1;
  }
  const int depth = desc->depth;
  const size_t unit = static_cast<size_t>(_ui_image_pixel_size(depth));
  const size_t bytes = _ui_image_byte_count(tw, th, depth);
  if (bytes == 0 || _ui_image_byte_count(sw, sh, depth) == 0) return -1;
  const auto* px = static_cast<const uint8_t*>(desc->pixels);
  const size_t n = static_cast<size_t>(sw) * sh;
  const auto at = [&](size_t i) { return px + i * unit; };

  // Luminance and importance of every pixel.
  std::vector<double> lum(n);
  std::vector<uint8_t> level(n, 0);
  std::vector<bool> clear(n, false);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = at(i);
    uint8_t rgb[3] = {p[0], unit == 4 ? p[1] : uint8_t{0}, unit == 4 ? p[2] : uint8_t{0}};
    if (depth == 32) {
      clear[i] = p[3] == 0;
    } else if (depth == 24 && (p[3] & 1) != 0) {
      clear[i] = (p[3] & 2) != 0;
    } else {
      clear[i] = p[0] == 255;
      if (!clear[i]) _ui_image_color_rgb(depth < 8 ? _ui_image_palette_color(depth, p[0]) : p[0], rgb);
    }
    lum[i] = clear[i] ? 1.0 : 0.299 * rgb[0] / 255 + 0.587 * rgb[1] / 255 + 0.114 * rgb[2] / 255;
  }
  for (int y = 0; y < sh; ++y) {
    for (int x = 0; x < sw; ++x) {
      const size_t i = static_cast<size_t>(y) * sw + x;
      if (clear[i]) continue;
      double sum = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= sw || ny >= sh) continue;
          const double d = lum[i] - lum[static_cast<size_t>(ny) * sw + nx];
          sum += d < 0 ? -d : d;
        }
      }
      int l = 1 + static_cast<int>(1.24999 * sum);
      const uint8_t* p = at(i);
      const bool black = depth == 32 ? (p[0] | p[1] | p[2]) == 0 : (depth < 24 || (p[3] & 1) == 0) && p[0] == 0;
      if (black && l < 8) l += 2;
      level[i] = static_cast<uint8_t>(std::min(l, kLevels - 1));
    }
  }
  // Raster order within each level, levels ascending.
  std::vector<size_t> start(kLevels + 1, 0);
  for (size_t i = 0; i < n; ++i) ++start[level[i] + 1];
  for (int l = 0; l < kLevels; ++l) start[l + 1] += start[l];
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[start[level[i]]++] = i;

  const auto column_same = [&](int a, int b) {
    for (int y = 0; y < sh; ++y) {
      const size_t row = static_cast<size_t>(y) * sw;
      if (std::memcmp(at(row + a), at(row + b), unit) != 0) return false;
    }
    return true;
  };
  const auto row_same = [&](int a, int b) {
    return std::memcmp(at(static_cast<size_t>(a) * sw), at(static_cast<size_t>(b) * sw), unit * sw) == 0;
  };
  const std::vector<int> to_x = line_targets(surviving_lines(sw, tw, column_same), tw);
  const std::vector<int> to_y = line_targets(surviving_lines(sh, th, row_same), th);

  auto* out = static_cast<uint8_t*>(getmem_null(bytes));
  if (out == nullptr) return -1;
  std::vector<bool> written(static_cast<size_t>(tw) * th, false);
  for (const size_t i : order) {
    const int x = to_x[i % sw], y = to_y[i / sw];
    if (x < 0 || y < 0) continue;
    const size_t t = static_cast<size_t>(y) * tw + x;
    std::memcpy(out + t * unit, at(i), unit);
    written[t] = true;
  }
  // What no source pixel reached is transparent.
  for (size_t t = 0; t < written.size(); ++t) {
    if (written[t]) continue;
    if (depth < 24 || depth == 24) out[t * unit] = 255;
    if (depth == 24) std::memset(out + t * unit + 1, 0, 3);
    if (depth == 32) std::memset(out + t * unit, 0, 4);
  }
  freemem(desc->pixels);
  desc->pixels = out;
  desc->width = tw;
  desc->height = th;
  return 0;
}
