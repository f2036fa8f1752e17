// The walks behind every UTF-8 converter: one writer and one counter per
// direction. ASCII runs go sixteen at a time where the target has room;
// escapes are copied character for character; multibyte characters are
// written whole or not at all.
#include "utf8_core.h"

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "intl_rt.h"

namespace intl {

int to_status(int internal) {
  if (internal >= 0) return BTK_E_OK;
  if (internal == kFull) return BTK_E_BUFFER_OVERFLOW;
  if (internal == kNoMem) return BTK_E_NO_MEMORY;
  return BTK_E_INVALID_CHAR_SEQUENCE;
}

size_t native_escape(const uint8_t* s, size_t n, bool c1_single, size_t* units) {
  size_t i = 1, chars = 0;
  while (i < n) {
    const uint8_t b = s[i];
    if (b == 0x02) {
      *units = chars + 2;
      return i + 1;
    }
    if (chars == 17) return 0;
    if (b >= 0x20 && b <= 0x7F) {
      ++i;
    } else if (c1_single && b >= 0x80 && b <= 0x9F) {
      ++i;
    } else if (!c1_single && b == 0xC2 && i + 1 < n && s[i + 1] >= 0x80 && s[i + 1] <= 0x9F) {
      i += 2;
    } else {
      return 0;
    }
    ++chars;
  }
  return 0;
}

size_t wide_escape(const char16_t* s, size_t n, bool c1_single, size_t* bytes) {
  size_t i = 1, len = 2;
  while (i < n) {
    const char16_t u = s[i];
    if (u == 0x0002) {
      *bytes = len;
      return i + 1;
    }
    if (i == 18 || u < 0x20 || u > 0x9F) return 0;
    len += (u >= 0x80 && !c1_single) ? 2 : 1;
    ++i;
  }
  return 0;
}

size_t wide_length(const char16_t* s, size_t max) {
  size_t i = 0;
#ifdef __SSE2__
  // Eight at a time only within a bound the caller vouches for; without one
  // nothing past the terminator may be read.
  const __m128i zero = _mm_setzero_si128();
  while (max != SIZE_MAX && max - i >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)));
    if (m) return i + (__builtin_ctz(m) >> 1);
    i += 8;
  }
#endif
  while (i < max && s[i] != 0) ++i;
  return i;
}

Walk n2w_write(char16_t* dst, size_t space, const uint8_t* s, size_t n, bool c1_single, Fit fit) {
  size_t i = 0, o = 0;
  while (i < n) {
    const uint32_t b = s[i];
    if (b < 0x80) {
      if (b != 0x01) {
#ifdef __SSE2__
        if (n - i >= 16 && space - o >= 16) {
          const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
          do {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            // Stored whole: the target has room for sixteen, and only the
            // clean prefix is counted as written.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o + 8), _mm_unpackhi_epi8(v, zero));
            const unsigned m =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, one))));
            if (m) {
              const unsigned k = static_cast<unsigned>(__builtin_ctz(m));
              i += k;
              o += k;
              break;
            }
            i += 16;
            o += 16;
          } while (n - i >= 16 && space - o >= 16);
          continue;
        }
#endif
        if (o >= space) return {kFull, i, o};
        dst[o++] = static_cast<char16_t>(b);
        ++i;
        continue;
      }
      size_t units;
      const size_t len = native_escape(s + i, n - i, c1_single, &units);
      if (len == 0) {  // a plain U+0001
        if (o >= space) return {kFull, i, o};
        dst[o++] = 0x0001;
        ++i;
        continue;
      }
      const size_t left = space - o;
      size_t keep = units - 2;
      bool whole = escape_fits(units, left, fit, i + len == n);
      if (!whole) {
        const CutRoom room = cut_room(left, fit);
        if (fit == Fit::Rollback || room.r <= 3) return {kFull, i, o};
        keep = room.t - 2;
      }
      dst[o++] = 0x0001;
      size_t j = i + 1;
      for (size_t c = 0; c < keep; ++c) {
        if (!c1_single && s[j] == 0xC2) ++j;
        dst[o++] = s[j++];
      }
      dst[o++] = 0x0002;
      if (!whole) return {kFull, i, o};
      i += len;
      continue;
    }
    char32_t cp = 0;
    const int len = plat::utf8_decode_valid(s + i, n - i, &cp);
    if (len == 0) return {kBad, i, o};
    if (cp < 0x10000) {
      if (o >= space) return {kFull, i, o};
      dst[o++] = static_cast<char16_t>(cp);
    } else {
      if (space - o < 2) return {kFull, i, o};
      dst[o++] = static_cast<char16_t>(0xD7C0 + (cp >> 10));
      dst[o++] = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
    }
    i += static_cast<size_t>(len);
  }
  return {kOk, i, o};
}

Walk n2w_count(const uint8_t* s, size_t n, bool c1_single) {
  size_t i = 0, u = 0;
  while (i < n) {
    const uint32_t b = s[i];
    if (b < 0x80) {
      if (b == 0x01) {
        size_t units;
        const size_t len = native_escape(s + i, n - i, c1_single, &units);
        if (len) {
          i += len;
          u += units;
          continue;
        }
      }
      ++i;
      ++u;
      continue;
    }
    char32_t cp = 0;
    const int len = plat::utf8_decode_valid(s + i, n - i, &cp);
    if (len == 0) return {kBad, i, u};
    u += len == 4 ? 2 : 1;
    i += static_cast<size_t>(len);
  }
  return {kOk, i, u};
}

Walk w2n_write(uint8_t* dst, size_t space, const char16_t* s, size_t n, bool c1_single, Fit fit) {
  size_t i = 0, o = 0;
  while (i < n) {
    const uint32_t u = s[i];
    if (u < 0x80) {
      if (u != 0x0001) {
#ifdef __SSE2__
        if (n - i >= 16 && space - o >= 16) {
          const __m128i one = _mm_set1_epi16(1), zero = _mm_setzero_si128();
          const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
          do {
            const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + o), _mm_packus_epi16(v0, v1));
            // 0xFFFF for every unit below 0x80 other than U+0001.
            const __m128i c0 = _mm_andnot_si128(_mm_cmpeq_epi16(v0, one),
                                                _mm_cmpeq_epi16(_mm_and_si128(v0, high), zero));
            const __m128i c1 = _mm_andnot_si128(_mm_cmpeq_epi16(v1, one),
                                                _mm_cmpeq_epi16(_mm_and_si128(v1, high), zero));
            const unsigned m =
                ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(c0, c1))) & 0xFFFFu;
            if (m) {
              const unsigned k = static_cast<unsigned>(__builtin_ctz(m));
              i += k;
              o += k;
              break;
            }
            i += 16;
            o += 16;
          } while (n - i >= 16 && space - o >= 16);
          continue;
        }
#endif
        if (o >= space) return {kFull, i, o};
        dst[o++] = static_cast<uint8_t>(u);
        ++i;
        continue;
      }
      size_t bytes;
      const size_t len = wide_escape(s + i, n - i, c1_single, &bytes);
      if (len == 0) {
        if (o >= space) return {kFull, i, o};
        dst[o++] = 0x01;
        ++i;
        continue;
      }
      const size_t left = space - o;
      size_t limit = bytes;  // bytes the escape may take, 0x02 included
      const bool whole = escape_fits(bytes, left, fit, i + len == n);
      if (!whole) {
        const CutRoom room = cut_room(left, fit);
        if (fit == Fit::Rollback || room.r <= 3) return {kFull, i, o};
        limit = room.t;
      }
      dst[o++] = 0x01;
      size_t taken = 2;
      for (size_t j = i + 1; j < i + len - 1; ++j) {
        const uint32_t c = s[j];
        const size_t w = (c >= 0x80 && !c1_single) ? 2 : 1;
        if (taken + w > limit) break;
        if (w == 2) dst[o++] = 0xC2;
        dst[o++] = static_cast<uint8_t>(c);
        taken += w;
      }
      dst[o++] = 0x02;
      if (!whole) return {kFull, i, o};
      i += len;
      continue;
    }
    if (u < 0x800) {
      if (space - o < 2) return {kFull, i, o};
      dst[o] = static_cast<uint8_t>(0xC0 | (u >> 6));
      dst[o + 1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
      o += 2;
      ++i;
    } else if (u - 0xD800 >= 0x800) {
      // Three-byte characters come in runs (CJK text): stay in the loop.
      uint32_t c = u;
      do {
        if (space - o < 3) return {kFull, i, o};
        dst[o] = static_cast<uint8_t>(0xE0 | (c >> 12));
        dst[o + 1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        dst[o + 2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        o += 3;
        ++i;
        if (i == n) break;
        c = s[i];
      } while (c >= 0x800 && c - 0xD800 >= 0x800);
    } else {
      if (u > 0xDBFF || i + 1 >= n || static_cast<uint32_t>(s[i + 1] - 0xDC00) >= 0x400)
        return {kBad, i, o};
      if (space - o < 4) return {kFull, i, o};
      const uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
      put_utf8(dst + o, cp);
      o += 4;
      i += 2;
    }
  }
  return {kOk, i, o};
}

Walk w2n_count(const char16_t* s, size_t n, bool c1_single) {
  size_t i = 0, b = 0;
  while (i < n) {
    const uint32_t u = s[i];
    if (u < 0x80) {
      if (u == 0x0001) {
        size_t bytes;
        const size_t len = wide_escape(s + i, n - i, c1_single, &bytes);
        if (len) {
          i += len;
          b += bytes;
          continue;
        }
      }
      ++b;
      ++i;
    } else if (u < 0x800) {
      b += 2;
      ++i;
    } else if (u - 0xD800 >= 0x800) {
      b += 3;
      ++i;
    } else {
      if (u > 0xDBFF || i + 1 >= n || static_cast<uint32_t>(s[i + 1] - 0xDC00) >= 0x400)
        return {kBad, i, b};
      b += 4;
      i += 2;
    }
  }
  return {kOk, i, b};
}

}  // namespace intl
