// The image of an icon or cursor group directory that fits the screen;
// here and not with the icons in gdi/ because it reads the screen's sizes.
#include <cstdlib>

#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/metrics.h"

namespace {

int dir_word(const BYTE* p) { return p[0] | p[1] << 8; }

struct IconDirEntry {
  int width, height, bits, id;
};

// One 14-byte entry: an icon's sizes and colour count are bytes, a
// cursor's sizes words; the bit count, the data's size and the id follow.
IconDirEntry dir_entry_at(const BYTE* p, bool icon) {
  IconDirEntry e{};
  if (icon) {
    e.width = p[0] != 0 ? p[0] : 256;
    e.height = p[1] != 0 ? p[1] : 256;
    e.bits = dir_word(p + 6);
    if (e.bits == 0) {
      // Old directories give only the colour count (0: 256 or more).
      const int colors = p[2] != 0 ? p[2] : 256;
      while ((1 << e.bits) < colors) ++e.bits;
    }
  } else {
    e.width = dir_word(p) != 0 ? dir_word(p) : 256;
    e.height = dir_word(p + 2) != 0 ? dir_word(p + 2) : 256;
    if (e.height == 2 * e.width) e.height /= 2;
    e.bits = dir_word(p + 6);
  }
  e.id = dir_word(p + 12);
  return e;
}

}  // namespace

int LookupIconIdFromDirectoryEx(PBYTE presbits, BOOL icon, int cx, int cy, UINT flags) {
  if (presbits == nullptr || flags != LR_DEFAULTCOLOR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool is_icon = icon != FALSE;
  if (dir_word(presbits) != 0 || dir_word(presbits + 2) != (is_icon ? 1 : 2)) return 0;
  if (cx == 0) cx = GetSystemMetrics(is_icon ? SM_CXICON : SM_CXCURSOR);
  if (cy == 0) cy = GetSystemMetrics(is_icon ? SM_CYICON : SM_CYCURSOR);
  constexpr int kScreenBits = 32;
  const int count = dir_word(presbits + 4);
  IconDirEntry best{};
  int best_distance = 0;
  for (int i = 0; i < count; ++i) {
    const IconDirEntry e = dir_entry_at(presbits + 6 + 14 * i, is_icon);
    const int distance = std::abs(e.width - cx) + std::abs(e.height - cy);
    const int bits = e.bits <= kScreenBits ? e.bits : -1;
    const int best_bits = best.bits <= kScreenBits ? best.bits : -1;
    const bool better = best.id == 0 || distance < best_distance ||
                        (distance == best_distance &&
                         (e.width + e.height > best.width + best.height ||
                          (e.width + e.height == best.width + best.height && bits > best_bits)));
    if (better && e.id != 0) {
      best = e;
      best_distance = distance;
    }
  }
  return best.id;
}
