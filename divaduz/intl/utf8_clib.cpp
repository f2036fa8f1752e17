// The C library's multibyte functions over UTF-8 native text, with the C
// contracts of the functions they replace.
#include <cerrno>
#include <cstring>

#include "intl/utf8.h"
#include "intl_rt.h"
#include "utf8_core.h"

using namespace intl;

namespace {

// Decodes the character at s without reading past a terminator or n bytes:
// its length and code point, 0 for a terminator, -1 when invalid.
int decode_at(const char* s, size_t n, uint32_t* cp) {
  const uint8_t b = bytes(s)[0];
  if (b == 0) return 0;
  if (b < 0x80) {
    *cp = b;
    return 1;
  }
  char32_t c = 0;
  const int len = plat::utf8_decode(bytes(s), native_length(s, n < 4 ? n : 4), &c);
  if (len <= 0) return -1;
  *cp = c;
  return len;
}

constexpr size_t kError = static_cast<size_t>(-1);
constexpr size_t kIncomplete = static_cast<size_t>(-2);

}  // namespace

size_t btk_utf8_mbstowcs(WCHAR* dst, const char* src, size_t count) {
  if (src == nullptr || *src == 0) {
    if (dst && count > 0) dst[0] = 0;
    return 0;
  }
  const size_t n = std::strlen(src);
  if (dst == nullptr) {
    const Walk w = n2w_count(bytes(src), n, false);
    if (w.status == kBad) {
      errno = EILSEQ;
      return kError;
    }
    return w.out;
  }
  if (count == 0) return 0;
  const Walk w = n2w_write(dst, count, bytes(src), n, false, Fit::CLib);
  if (w.status == kBad) {
    errno = EILSEQ;
    return kError;
  }
  if (w.out < count) dst[w.out] = 0;
  return w.out;
}

size_t btk_utf8_wcstombs(char* dst, const WCHAR* src, size_t count) {
  if (src == nullptr || *src == 0) {
    if (dst && count > 0) dst[0] = 0;
    return 0;
  }
  const size_t n = wide_length(src, SIZE_MAX);
  if (dst == nullptr) {
    const Walk w = w2n_count(src, n, false);
    if (w.status == kBad) {
      errno = EILSEQ;
      return kError;
    }
    return w.out;
  }
  if (count == 0) return 0;
  uint8_t* d = reinterpret_cast<uint8_t*>(dst);
  const Walk w = w2n_write(d, count, src, n, false, Fit::CLib);
  if (w.status == kBad) {
    errno = EILSEQ;
    return kError;
  }
  if (w.out < count) d[w.out] = 0;
  return w.out;
}

int btk_utf8_mblen(const char* s, size_t n) {
  if (s == nullptr || n == 0 || *s == 0) return 0;
  uint32_t cp;
  const int len = decode_at(s, n, &cp);
  if (len < 0) errno = EILSEQ;
  return len;
}

int btk_utf8_mbtowc(WCHAR* out, const char* s, size_t n) {
  if (s == nullptr || *s == 0) return 0;
  if (n == 0) {
    errno = EILSEQ;
    return -1;
  }
  uint32_t cp;
  const int len = decode_at(s, n, &cp);
  // A supplementary character has no single unit to give.
  if (len < 0 || (out && cp > 0xFFFF)) {
    errno = EILSEQ;
    return -1;
  }
  if (out) *out = static_cast<WCHAR>(cp);
  return len;
}

// Restartable decoding. The state word, kept in the first bytes of the
// mbstate_t (all zero is the initial state): bits 0-2 the bytes still due,
// bit 3 set while the first trail byte is due (it has a narrower range after
// E0, ED, F0 and F4), bits 8 and up the code bits collected so far.
namespace {

mbstate_t g_mbr_state;

uint32_t load_state(const mbstate_t* st) {
  uint32_t v;
  static_assert(sizeof(mbstate_t) >= sizeof v);
  std::memcpy(&v, st, sizeof v);
  return v;
}

void store_state(mbstate_t* st, uint32_t v) { std::memcpy(st, &v, sizeof v); }

}  // namespace

size_t btk_utf8_mbrtowc(WCHAR* out, const char* s, size_t n, mbstate_t* state) {
  if (state == nullptr) state = &g_mbr_state;
  if (s == nullptr) {
    store_state(state, 0);
    return 0;
  }
  if (n == 0) return kIncomplete;
  uint32_t st = load_state(state);
  uint32_t due = st & 7, first = (st >> 3) & 1, code = st >> 8;
  size_t i = 0;
  if (due == 0) {
    const uint32_t b = bytes(s)[0];
    if (b < 0x80) {
      if (out) *out = static_cast<WCHAR>(b);
      return b == 0 ? 0 : 1;
    }
    if (b < 0xC2 || b > 0xF4) {
      store_state(state, 0);
      errno = EILSEQ;
      return kError;
    }
    due = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    code = b & (0x3F >> due);
    first = 1;
    i = 1;
  }
  for (; i < n; ++i) {
    const uint32_t t = bytes(s)[i];
    uint32_t lo = 0x80, hi = 0xBF;
    if (first) {
      // code holds the lead's bits: E0 -> 0, ED -> 0xD (three bytes),
      // F0 -> 0, F4 -> 4 (four bytes).
      if (due == 2 && code == 0x0) lo = 0xA0;
      if (due == 2 && code == 0xD) hi = 0x9F;
      if (due == 3 && code == 0x0) lo = 0x90;
      if (due == 3 && code == 0x4) hi = 0x8F;
    }
    if (t < lo || t > hi) {
      store_state(state, 0);
      errno = EILSEQ;
      return kError;
    }
    code = (code << 6) | (t & 0x3F);
    first = 0;
    if (--due == 0) {
      store_state(state, 0);
      if (code > 0xFFFF && out) {
        errno = EILSEQ;
        return kError;
      }
      if (out) *out = static_cast<WCHAR>(code);
      return code == 0 ? 0 : i + 1;
    }
  }
  store_state(state, due | (first << 3) | (code << 8));
  return kIncomplete;
}

int btk_utf8_wctomb(char* out, WCHAR unit) {
  if (out == nullptr) return 0;
  if (unit >= 0xD800 && unit <= 0xDFFF) {
    errno = EILSEQ;
    return -1;
  }
  return put_utf8(reinterpret_cast<uint8_t*>(out), unit);
}

int btk_utf8_char_to_native(char* out, int capacity, const WCHAR* text, int len) {
  if (out == nullptr || text == nullptr || len == 0) return 0;
  uint32_t cp = text[0];
  if (cp >= 0xD800 && cp <= 0xDFFF) {
    const bool second = len < 0 ? text[1] != 0 : len >= 2;
    if (cp > 0xDBFF || !second || text[1] < 0xDC00 || text[1] > 0xDFFF) {
      errno = EILSEQ;
      return -1;
    }
    cp = 0x10000 + ((cp - 0xD800) << 10) + (text[1] - 0xDC00u);
  }
  const int need = utf8_size(cp);
  if (capacity < need) {
    errno = E2BIG;
    return -1;
  }
  return put_utf8(reinterpret_cast<uint8_t*>(out), cp);
}

size_t btk_utf8_char_length(const char* s) {
  if (s == nullptr) return 0;
  const uint8_t* p = bytes(s);
  const uint8_t b = p[0];
  const size_t len = b >= 0xF0 && b < 0xF8   ? 4
                     : b >= 0xE0 && b < 0xF0 ? 3
                     : b >= 0xC0 && b < 0xE0 ? 2
                                             : 1;
  for (size_t k = 1; k < len; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 1;  // also stops at the terminator
  }
  return len;
}

int btk_utf8_decode_char_n(int32_t* code_point, const char* s, size_t n) {
  if (s == nullptr || n == 0 || *s == 0) return 0;
  uint32_t cp;
  const int len = decode_at(s, n, &cp);
  if (len < 0) {
    errno = EILSEQ;
    return -1;
  }
  if (code_point) *code_point = static_cast<int32_t>(cp);
  return len;
}

int btk_utf8_decode_char(int32_t* code_point, const char* s) {
  return btk_utf8_decode_char_n(code_point, s, 4);
}

int btk_utf16_from_code_point(WCHAR* buf, int32_t code_point, int capacity) {
  if (buf == nullptr) {
    errno = EINVAL;
    return -1;
  }
  if (code_point < 0 || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    errno = EILSEQ;
    return -1;
  }
  const int need = code_point < 0x10000 ? 1 : 2;
  if (capacity < need) {
    errno = E2BIG;
    return -1;
  }
  if (need == 1) {
    buf[0] = static_cast<WCHAR>(code_point);
  } else {
    buf[0] = static_cast<WCHAR>(0xD7C0 + (code_point >> 10));
    buf[1] = static_cast<WCHAR>(0xDC00 | (code_point & 0x3FF));
  }
  return need;
}
