// A picture with alpha recovered from two renderings of it, one over black
// and one over white: a pixel of alpha a and colour c shows c * a / 255
// over black and (255 * (255 - a) + c * a) / 255 over white.
#include <cstdint>
#include <cstring>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uistyles/image_draw.h"
#include "uistyles/images.h"

namespace {

struct entry {
  uint8_t alpha, color;
};

// The (alpha, colour) each pair (over black, over white) comes from; of
// several, the middle one in the order of alpha, then colour.
const std::vector<entry>& pair_table() {
  static const std::vector<entry> table = [] {
    std::vector<int> count(256 * 256, 0);
    auto pair = [](int a, int c) { return (c * a / 255) * 256 + (255 * (255 - a) + c * a) / 255; };
    for (int a = 1; a <= 254; ++a) {
      for (int c = 0; c <= 255; ++c) ++count[static_cast<size_t>(pair(a, c))];
    }
    std::vector<entry> t(256 * 256, entry{0, 0});
    std::vector<int> seen(256 * 256, 0);
    for (int a = 1; a <= 254; ++a) {
      for (int c = 0; c <= 255; ++c) {
        const auto k = static_cast<size_t>(pair(a, c));
        if (seen[k]++ == count[k] / 2) t[k] = entry{static_cast<uint8_t>(a), static_cast<uint8_t>(c)};
      }
    }
    return t;
  }();
  return table;
}

bool black_and_white(const uint8_t* b, const uint8_t* w) {
  return b[0] == 0 && b[1] == 0 && b[2] == 0 && w[0] == 255 && w[1] == 255 && w[2] == 255;
}

}  // namespace

int _ui_image_from_renderings(HBITMAP over_black, HBITMAP over_white, ui_image_desc_t* desc) {
  if (desc == nullptr) return -1;
  const ui_image_backend_t& row = _ui_image_backend();
  ui_image_desc_t b{0, 0, 0, 24, -1, -1, nullptr};
  if (over_black == nullptr || row.read_back(over_black, &b) != 0) {
    *desc = ui_image_desc_t{0x17, 0, 0, 24, -1, -1, nullptr};
    return -1;
  }
  ui_image_desc_t w{0, 0, 0, 24, -1, -1, nullptr};
  if (over_white == nullptr || row.read_back(over_white, &w) != 0 || w.width != b.width || w.height != b.height) {
    freemem(w.pixels);
    *desc = b;
    return 0;
  }
  const size_t n = static_cast<size_t>(b.width) * b.height;
  auto* pb = static_cast<uint8_t*>(b.pixels);
  const auto* pw = static_cast<const uint8_t*>(w.pixels);
  if (std::memcmp(pb, pw, n * 4) == 0) {
    freemem(w.pixels);
    *desc = b;
    return 0;
  }
  bool deep = false;
  for (size_t i = 0; i < n && !deep; ++i) {
    deep = std::memcmp(pb + i * 4, pw + i * 4, 3) != 0 && !black_and_white(pb + i * 4, pw + i * 4);
  }
  static const std::vector<entry> kNone;
  const std::vector<entry>& table = deep ? pair_table() : kNone;
  for (size_t i = 0; i < n; ++i) {
    uint8_t* p = pb + i * 4;
    const uint8_t* q = pw + i * 4;
    if (black_and_white(p, q)) {
      if (deep) std::memset(p, 0, 4);
      else p[3] = 3;
    } else if (std::memcmp(p, q, 3) != 0) {
      uint8_t alpha = 0;
      for (int c = 0; c < 3; ++c) {
        const entry e = table[static_cast<size_t>(p[c]) * 256 + q[c]];
        if (c == 0) alpha = e.alpha;
        p[c] = e.color;
      }
      p[3] = alpha;
    } else {
      p[3] = deep ? 255 : 1;
    }
  }
  freemem(w.pixels);
  b.depth = deep ? 32 : 24;
  *desc = b;
  return 0;
}
