// The single-byte tables, read from ICU's converter of each row on first
// use, and the conversions through them.
#include "sbcs_table.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "lang_internal.h"
#include "plat/sysinfo.h"

namespace intl {

namespace {

// 1 once a row was found to have no table; else the table.
std::atomic<const SbcsTable*> g_tables[kEncodings];
const SbcsTable* const kNoTable = reinterpret_cast<const SbcsTable*>(1);

bool table_row(int row) {
  if (row <= 0 || row >= kEncodings) return false;
  const EncodingRecord& r = g_encodings[row];
  return r.name != nullptr && r.name[0] != 0 && !r.is_unicode && !r.multibyte && !r.stateful;
}

UConverter* open_strict(const char* name) {
  UErrorCode e = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open(name, &e);
  if (U_FAILURE(e)) {
    if (cnv) ucnv_close(cnv);
    return nullptr;
  }
  ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  ucnv_setFallback(cnv, false);
  if (U_FAILURE(e) || ucnv_getMaxCharSize(cnv) != 1) {
    ucnv_close(cnv);
    return nullptr;
  }
  return cnv;
}

const SbcsTable* build(const char* name) {
  UConverter* cnv = open_strict(name);
  if (cnv == nullptr) return nullptr;
  auto* t = new (std::nothrow) SbcsTable{};
  if (t == nullptr) {
    ucnv_close(cnv);
    return nullptr;
  }
  // Each byte alone; one that gives no single BMP unit stays unmapped.
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    UChar u[4];
    UErrorCode e = U_ZERO_ERROR;
    ucnv_resetToUnicode(cnv);
    const int32_t k = ucnv_toUChars(cnv, u, 4, &byte, 1, &e);
    t->to_u[b] = U_SUCCESS(e) && k == 1 && (u[0] < 0xD800 || u[0] > 0xDFFF) ? u[0] : SbcsTable::kNone;
  }
  // Each character a byte decodes to, encoded back by ICU: the byte it
  // chooses (another byte may decode to the same character).
  uint8_t back[256];
  bool mapped[256] = {};
  for (int b = 0; b < 256; ++b) {
    const char16_t c = t->to_u[b];
    if (c == SbcsTable::kNone) continue;
    char out[4];
    UErrorCode e = U_ZERO_ERROR;
    ucnv_resetFromUnicode(cnv);
    const int32_t k = ucnv_fromUChars(cnv, out, 4, reinterpret_cast<const UChar*>(&c), 1, &e);
    if (U_SUCCESS(e) && k == 1) {
      back[b] = static_cast<uint8_t>(out[0]);
      mapped[b] = true;
    }
  }
  ucnv_close(cnv);
  // Pages: 0 is the empty one, then one per high byte in use.
  int count = 1;
  for (int hi = 0; hi < 256; ++hi) {
    bool used = false;
    for (int b = 0; b < 256 && !used; ++b) used = mapped[b] && (t->to_u[b] >> 8) == hi;
    t->page_of[hi] = used ? static_cast<uint8_t>(count++) : 0;
  }
  auto* pages = new (std::nothrow) uint16_t[static_cast<size_t>(count)][256]();
  if (pages == nullptr) {
    delete t;
    return nullptr;
  }
  for (int b = 0; b < 256; ++b) {
    if (!mapped[b]) continue;
    const char16_t c = t->to_u[b];
    pages[t->page_of[c >> 8]][c & 0xFF] = static_cast<uint16_t>(0x100 + back[b]);
  }
  t->pages = pages;
  for (char16_t c = 0; c < 0x800; ++c) t->low[c] = pages[t->page_of[c >> 8]][c & 0xFF];
  t->ascii = true;
  for (char16_t b = 0; b < 0x80; ++b) t->ascii = t->ascii && t->to_u[b] == b && t->ByteOf(b) == b;
  for (int b = 0; b < 256; ++b) {
    const char16_t c = t->to_u[b];
    if (c == SbcsTable::kNone) {
      t->utf8[b] = 0;
      t->utf8_len[b] = 0;
    } else if (c < 0x80) {
      t->utf8[b] = c;
      t->utf8_len[b] = 1;
    } else if (c < 0x800) {
      t->utf8[b] = (0xC0u | (c >> 6)) | ((0x80u | (c & 0x3Fu)) << 8);
      t->utf8_len[b] = 2;
    } else {
      t->utf8[b] = (0xE0u | (c >> 12)) | ((0x80u | ((c >> 6) & 0x3Fu)) << 8) | ((0x80u | (c & 0x3Fu)) << 16);
      t->utf8_len[b] = 3;
    }
  }
  t->latin1_top = t->ascii;
  for (char16_t b = 0xA0; b < 0x100; ++b) t->latin1_top = t->latin1_top && t->to_u[b] == b;
  return t;
}

}  // namespace

const SbcsTable* sbcs_table(int row) {
  if (!table_row(row)) return nullptr;
  const EncodingRecord& r = g_encodings[row];
  if (r.use_fallback || g_locale.always_fallback) return nullptr;
  const SbcsTable* t = g_tables[row].load(std::memory_order_acquire);
  if (t == nullptr) {
    const SbcsTable* made = build(r.name);
    const SbcsTable* want = made != nullptr ? made : kNoTable;
    if (g_tables[row].compare_exchange_strong(t, want, std::memory_order_acq_rel)) {
      t = want;
    } else if (made != nullptr) {
      // Another thread got there first.
      delete[] made->pages;
      delete made;
    }
  }
  return t == kNoTable ? nullptr : t;
}

namespace {

#ifdef __SSE2__
// How many of the 16 bytes at s are ASCII before the first that is not.
inline size_t ascii_prefix(const uint8_t* s) {
  const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))));
  return m == 0 ? 16 : static_cast<size_t>(__builtin_ctz(m));
}

// The units of the 8 bytes packed in b (first byte lowest).
inline __m128i gather8(const char16_t* to_u, uint64_t b) {
  __m128i x = _mm_cvtsi32_si128(to_u[b & 0xFF]);
  x = _mm_insert_epi16(x, to_u[(b >> 8) & 0xFF], 1);
  x = _mm_insert_epi16(x, to_u[(b >> 16) & 0xFF], 2);
  x = _mm_insert_epi16(x, to_u[(b >> 24) & 0xFF], 3);
  x = _mm_insert_epi16(x, to_u[(b >> 32) & 0xFF], 4);
  x = _mm_insert_epi16(x, to_u[(b >> 40) & 0xFF], 5);
  x = _mm_insert_epi16(x, to_u[(b >> 48) & 0xFF], 6);
  return _mm_insert_epi16(x, to_u[b >> 56], 7);
}
#endif

#if defined(__x86_64__)
// Where the processor can look up 32 units in registers holding the whole
// table (AVX-512BW), 32 bytes go at a time whatever the page: text of a
// script outside Latin-1 needs the table for most bytes, and Western text
// has quotes and currency signs (0x80 to 0x9F) in most blocks of 16.
// Returns the bytes done; *none is set when a byte decodes to nothing.
const bool kWordLookups = plat::cpu_supports(plat::CpuFeature::avx512bw);

__attribute__((target("avx512f,avx512bw"))) size_t lookup32(const char16_t* to_u, const uint8_t* s, size_t n,
                                                            char16_t* d, bool* none) {
  __m512i table[8];
  for (int k = 0; k < 8; ++k) table[k] = _mm512_loadu_si512(to_u + 32 * k);
  const __m512i bit6 = _mm512_set1_epi16(0x40), bit7 = _mm512_set1_epi16(0x80), missing = _mm512_set1_epi16(-1);
  __mmask32 found_none = 0;
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m512i b = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
    // Each lookup takes 64 entries (bits 0 to 5 of the byte); bits 6 and 7
    // choose among the four.
    const __m512i q0 = _mm512_permutex2var_epi16(table[0], b, table[1]);
    const __m512i q1 = _mm512_permutex2var_epi16(table[2], b, table[3]);
    const __m512i q2 = _mm512_permutex2var_epi16(table[4], b, table[5]);
    const __m512i q3 = _mm512_permutex2var_epi16(table[6], b, table[7]);
    const __mmask32 high = _mm512_test_epi16_mask(b, bit6);
    const __m512i u = _mm512_mask_blend_epi16(_mm512_test_epi16_mask(b, bit7), _mm512_mask_blend_epi16(high, q0, q1),
                                              _mm512_mask_blend_epi16(high, q2, q3));
    _mm512_storeu_si512(d + i, u);
    found_none |= _mm512_cmpeq_epi16_mask(u, missing);
  }
  *none = found_none != 0;
  return i;
}
#endif

}  // namespace

bool sbcs_to_utf16(const SbcsTable& t, const uint8_t* s, size_t n, char16_t* d, size_t room, size_t* w) {
  if (n > room) return false;
  size_t i = 0;
  bool bad = false;
#if defined(__x86_64__)
  if (kWordLookups) i = lookup32(t.to_u, s, n, d, &bad);
#endif
#ifdef __SSE2__
  if (t.ascii) {
    const __m128i zero = _mm_setzero_si128(), none = _mm_set1_epi16(-1);
    __m128i missing = zero;  // units of kNone written, checked once at the end
    // Where the top half is Latin-1 as well, only 0x80 to 0x9F (below -96
    // taken as signed) need the table.
    const __m128i top = _mm_set1_epi8(t.latin1_top ? -96 : 0);
    for (; i + 16 <= n; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(v, top)));
      if (m == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_unpackhi_epi8(v, zero));
        continue;
      }
      if (!t.latin1_top) {
        // Most bytes of other scripts need the table: the whole block, in
        // registers, with no branch per byte.
        uint64_t b0, b1;
        std::memcpy(&b0, s + i, 8);
        std::memcpy(&b1, s + i + 8, 8);
        const __m128i lo = gather8(t.to_u, b0), hi = gather8(t.to_u, b1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), hi);
        missing = _mm_or_si128(missing, _mm_or_si128(_mm_cmpeq_epi16(lo, none), _mm_cmpeq_epi16(hi, none)));
        continue;
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_unpackhi_epi8(v, zero));
      for (; m != 0; m &= m - 1) {
        const size_t k = i + static_cast<size_t>(__builtin_ctz(m));
        const char16_t c = t.to_u[s[k]];
        bad |= c == SbcsTable::kNone;
        d[k] = c;
      }
    }
    bad |= _mm_movemask_epi8(missing) != 0;
  }
#endif
  for (; i < n; ++i) {
    const char16_t c = t.to_u[s[i]];
    bad |= c == SbcsTable::kNone;
    d[i] = c;
  }
  if (bad) return false;
  *w = n;
  return true;
}

bool sbcs_to_utf8(const SbcsTable& t, const uint8_t* s, size_t n, uint8_t* d, size_t room, size_t* w) {
  size_t k = 0, i = 0;
  bool bad = false;
  // While 4 bytes of room are left, each character is stored as 4 bytes
  // and the position moves by its length: no branch on the length.
  while (i < n && room - k >= 16) {
#ifdef __SSE2__
    if (t.ascii && s[i] < 0x80 && n - i >= 16) {
      // The ASCII bytes before the first other one are copied as they are.
      const size_t run = ascii_prefix(s + i);
      std::memcpy(d + k, s + i, 16);
      i += run;
      k += run;
      continue;
    }
#endif
    const uint8_t b = s[i++];
    const uint32_t u = t.utf8[b];
    std::memcpy(d + k, &u, 4);
    k += t.utf8_len[b];
    bad |= t.utf8_len[b] == 0;
  }
  for (; i < n; ++i) {
    const uint8_t b = s[i];
    const size_t len = t.utf8_len[b];
    if (len == 0 || room - k < len) return false;
    const uint32_t u = t.utf8[b];
    std::memcpy(d + k, &u, len);
    k += len;
  }
  if (bad) return false;
  *w = k;
  return true;
}

bool sbcs_from_utf16(const SbcsTable& t, const char16_t* s, size_t n, uint8_t* d, size_t room, size_t* w) {
  if (n > room) return false;
  size_t i = 0;
  bool bad = false;
#ifdef __SSE2__
  if (t.ascii) {
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80)), zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
      const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(v0, v1));
      // Two mask bits per unit; the units above ASCII through the table.
      const unsigned lo = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v0, high), zero)));
      const unsigned hi = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v1, high), zero)));
      const unsigned others = ~(lo | (hi << 16)) & 0x55555555u;
      // Where most units are letters of a script below U+0800 (Cyrillic,
      // Greek, Hebrew, Arabic), all sixteen go through the table's first
      // part in a straight run: picking them one by one would branch on
      // each.
      const __m128i top = _mm_set1_epi16(static_cast<short>(0xF800));
      if (__builtin_popcount(others) > 8 &&
          _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(v0, v1), top), zero)) == 0xFFFF) {
        unsigned none = 0;
        for (size_t k = i; k < i + 16; ++k) {
          const uint16_t v = t.low[s[k]];
          none |= v == 0;
          d[k] = static_cast<uint8_t>(v - 0x100);
        }
        bad |= none != 0;
        continue;
      }
      for (unsigned m = others; m != 0; m &= m - 1) {
        const size_t k = i + static_cast<size_t>(__builtin_ctz(m)) / 2;
        const int b = t.ByteOf(s[k]);
        bad |= b < 0;
        d[k] = static_cast<uint8_t>(b);
      }
    }
  }
#endif
  for (; i < n; ++i) {
    const int b = t.ByteOf(s[i]);
    bad |= b < 0;
    d[i] = static_cast<uint8_t>(b);
  }
  if (bad) return false;
  *w = n;
  return true;
}

bool sbcs_from_utf8(const SbcsTable& t, const uint8_t* s, size_t n, uint8_t* d, size_t room, size_t* w) {
  size_t k = 0;
  // Each character takes at least one byte of the source and gives one:
  // where the room holds the whole source, the room is not watched.
  const bool fits = room >= n;
  for (size_t i = 0; i < n;) {
    if (!fits && k == room) return false;
    const unsigned c0 = s[i];
#ifdef __SSE2__
    // Tried at two ASCII bytes in a row: a lone space between words of
    // another script is no run.
    if (c0 < 0x80 && t.ascii && n - i >= 16 && s[i + 1] < 0x80 && room - k >= 16) {
      // The ASCII bytes before the first other one are copied as they are.
      const size_t run = ascii_prefix(s + i);
      if (run > 1) {
        std::memcpy(d + k, s + i, 16);
        i += run;
        k += run;
        continue;
      }
    }
#endif
    if (c0 < 0x80) {
      const uint16_t v = t.low[c0];
      if (v == 0) return false;
      d[k++] = static_cast<uint8_t>(v);
      ++i;
      continue;
    }
    if (c0 < 0xE0) {
      // Two bytes: a lead from C2 (no overlong form), a continuation byte.
      if (c0 < 0xC2 || n - i < 2 || (s[i + 1] & 0xC0) != 0x80) return false;
      const uint16_t v = t.low[((c0 & 0x1F) << 6) | (s[i + 1] & 0x3F)];
      if (v == 0) return false;
      d[k++] = static_cast<uint8_t>(v);
      i += 2;
      continue;
    }
    char16_t c = static_cast<char16_t>(c0);
    if (c0 < 0x80) {
      ++i;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
      if (n - i < 3 || (s[i + 1] & 0xC0) != 0x80 || (s[i + 2] & 0xC0) != 0x80) return false;
      c = static_cast<char16_t>(((c0 & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
      // Overlong forms and surrogates are no characters.
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return false;
      i += 3;
    } else {
      return false;  // a cut sequence, or a character beyond the BMP
    }
    const int b = t.ByteOf(c);
    if (b < 0) return false;
    d[k++] = static_cast<uint8_t>(b);
  }
  *w = k;
  return true;
}

}  // namespace intl
