// LZSS as the image text stores it: a 4096-byte window first filled with
// blanks, one flag byte before each group of eight items (bit set, lowest
// first: a literal), references of two bytes (12-bit window position,
// length - 3 in four bits).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "uistyles/image_text.h"

namespace {
constexpr int kWindow = 4096;
constexpr int kStart = kWindow - 16;
constexpr int kMin = 3;
constexpr int kMax = 18;
// A source farther back than this may have been overwritten while the
// decoder copies a reference.
constexpr size_t kReach = kWindow - kMax;
constexpr int kChain = 64;
constexpr uint32_t kHashSize = 1u << 14;

uint32_t hash3(const uint8_t* p) { return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & (kHashSize - 1); }
}  // namespace

size_t _ui_lzss_decode(uint8_t* output, size_t capacity, const uint8_t* input, size_t length) {
  if (output == nullptr || input == nullptr) return 0;
  uint8_t window[kWindow];
  std::memset(window, ' ', sizeof window);
  int r = kStart;
  size_t in = 0;
  size_t out = 0;
  unsigned flags = 0;
  while (out < capacity) {
    if (((flags >>= 1) & 0x100) == 0) {
      if (in >= length) break;
      flags = input[in++] | 0xFF00u;
    }
    if ((flags & 1) != 0) {
      if (in >= length) break;
      const uint8_t c = input[in++];
      output[out++] = c;
      window[r] = c;
      r = (r + 1) & (kWindow - 1);
    } else {
      if (in + 1 >= length) break;
      const int lo = input[in++];
      const int hi = input[in++];
      const int pos = lo | ((hi & 0xF0) << 4);
      const int count = (hi & 0x0F) + kMin;
      for (int k = 0; k < count && out < capacity; ++k) {
        const uint8_t c = window[(pos + k) & (kWindow - 1)];
        output[out++] = c;
        window[r] = c;
        r = (r + 1) & (kWindow - 1);
      }
    }
  }
  return out;
}

int _ui_lzss_encode(const uint8_t* input, size_t length, std::vector<uint8_t>& out) {
  out.clear();
  if (input == nullptr && length > 0) return -1;
  try {
    // The worst case: every item a literal, a flag byte per eight.
    out.resize(length + (length + 7) / 8 + 1);
    std::vector<int64_t> head(kHashSize, -1);
    std::vector<int64_t> prev(length, -1);
    uint8_t* const base = out.data();
    size_t o = 0;
    size_t flag_at = 0;
    int item = 8;
    size_t i = 0;
    const auto insert = [&](size_t p) {
      if (p + kMin > length) return;
      const uint32_t h = hash3(input + p);
      prev[p] = head[h];
      head[h] = static_cast<int64_t>(p);
    };
    while (i < length) {
      if (item == 8) {
        flag_at = o++;
        base[flag_at] = 0;
        item = 0;
      }
      size_t best = 0;
      size_t best_at = 0;
      if (i + kMin <= length) {
        const size_t limit = std::min<size_t>(kMax, length - i);
        int64_t c = head[hash3(input + i)];
        for (int n = 0; c >= 0 && n < kChain && i - static_cast<size_t>(c) <= kReach; ++n, c = prev[c]) {
          size_t len = 0;
          while (len < limit && input[static_cast<size_t>(c) + len] == input[i + len]) ++len;
          if (len > best) {
            best = len;
            best_at = static_cast<size_t>(c);
            if (len == limit) break;
          }
        }
      }
      if (best >= kMin) {
        const int pos = static_cast<int>((kStart + best_at) & (kWindow - 1));
        base[o++] = static_cast<uint8_t>(pos & 0xFF);
        base[o++] = static_cast<uint8_t>(((pos >> 4) & 0xF0) | static_cast<int>(best - kMin));
        for (size_t k = 0; k < best; ++k) insert(i + k);
        i += best;
      } else {
        base[flag_at] = static_cast<uint8_t>(base[flag_at] | (1u << item));
        base[o++] = input[i];
        insert(i);
        ++i;
      }
      ++item;
    }
    out.resize(o);
  } catch (const std::bad_alloc&) {
    out.clear();
    return -1;
  }
  return 0;
}
