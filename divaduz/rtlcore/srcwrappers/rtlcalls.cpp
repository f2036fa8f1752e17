// The run-time calls of the printing, scanning and stream code (see
// rtlcalls.h). The text calls are the Unicode-mode forms over UTF-8 until
// the wrapper and conversion tables take them over.
#include "rtlcalls.h"

#include <cerrno>
#include <cwctype>

#include "rtlcore/memmgr.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"

namespace rtlcall {

void* alloc(std::size_t size) { return btk_getmem_nonzero(size); }
void* realloc(void* block, std::size_t size) { return relocmem(block, size ? size : 1); }
void free(void* block) { freemem(block); }

void abort(const char* message, const char* function, const char* file, int line) {
  btk_abort(message, function, file, line);
}

namespace {

constexpr int kIncomplete = -2;

// Decodes the UTF-8 character at s, reading at most n bytes: its length,
// kIncomplete when n ends inside it, or -1 for an ill-formed sequence.
int decode(const unsigned char* s, std::size_t n, char32_t* cp) {
  unsigned c = s[0];
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  int len;
  char32_t v;
  if (c < 0xC2) return -1;
  if (c < 0xE0) {
    len = 2;
    v = c & 0x1F;
  } else if (c < 0xF0) {
    len = 3;
    v = c & 0x0F;
  } else if (c < 0xF5) {
    len = 4;
    v = c & 0x07;
  } else {
    return -1;
  }
  for (int i = 1; i < len; ++i) {
    if (static_cast<std::size_t>(i) >= n) return kIncomplete;
    if ((s[i] & 0xC0) != 0x80) return -1;
    v = (v << 6) | (s[i] & 0x3F);
  }
  if ((len == 3 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) ||
      (len == 4 && (v < 0x10000 || v > 0x10FFFF)))
    return -1;
  *cp = v;
  return len;
}

int encode(char* out, char32_t cp) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// The code point starting at s[0] (a pair counts as one); units used, or -1
// for a lone surrogate.
int next_code_point(const char16_t* s, std::size_t avail, char32_t* cp) {
  char16_t u = s[0];
  if (u < 0xD800 || u > 0xDFFF) {
    *cp = u;
    return 1;
  }
  if (u <= 0xDBFF && avail > 1 && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
    *cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[1] - 0xDC00);
    return 2;
  }
  return -1;
}

}  // namespace

int mbtowc(char16_t* out, const char* s, std::size_t n) {
  if (s == nullptr || *s == 0) return 0;
  char32_t cp;
  int len = decode(reinterpret_cast<const unsigned char*>(s), n, &cp);
  if (len < 0 || (out != nullptr && cp > 0xFFFF)) {
    errno = EILSEQ;
    return -1;
  }
  if (out != nullptr) *out = static_cast<char16_t>(cp);
  return len;
}

int mblen(const char* s, std::size_t n) {
  if (s == nullptr || n == 0 || *s == 0) return 0;
  char32_t cp;
  int len = decode(reinterpret_cast<const unsigned char*>(s), n, &cp);
  if (len < 0) {
    errno = EILSEQ;
    return -1;
  }
  return len;
}

std::size_t mbrtowc(char16_t* out, const char* s, std::size_t n, mbstate* st) {
  static const std::size_t kFail = static_cast<std::size_t>(-1);
  if (s == nullptr) {
    *st = {};
    return 0;
  }
  if (n == 0) return static_cast<std::size_t>(-2);
  // Bytes of a pending character are kept in st->code (at most 3 of 4).
  unsigned char bytes[4];
  std::size_t have = st->pending;
  for (std::size_t i = 0; i < have; ++i) bytes[i] = static_cast<unsigned char>(st->code >> (8 * i));
  std::size_t used = 0;
  while (have < 4 && used < n) {
    bytes[have++] = static_cast<unsigned char>(s[used++]);
    char32_t cp;
    int len = decode(bytes, have, &cp);
    if (len == kIncomplete) continue;
    *st = {};
    if (len < 0 || cp > 0xFFFF) {
      errno = EILSEQ;
      return kFail;
    }
    if (out != nullptr) *out = static_cast<char16_t>(cp);
    return cp == 0 ? 0 : used;
  }
  st->pending = static_cast<std::uint32_t>(have);
  st->code = 0;
  for (std::size_t i = 0; i < have; ++i) st->code |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  return static_cast<std::size_t>(-2);
}

int wctomb(char* out, char16_t unit) {
  if (out == nullptr) return 0;
  if (unit >= 0xD800 && unit <= 0xDFFF) {
    errno = EILSEQ;
    return -1;
  }
  return encode(out, unit);
}

char16_t btowc(int c) { return (c < 0 || c >= 0x80) ? kWeof : static_cast<char16_t>(c); }

bool iswspace(char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

std::ptrdiff_t mbstowcs(char16_t* dst, const char* src, std::size_t n) {
  if (src == nullptr || *src == 0) {
    if (dst != nullptr && n > 0) dst[0] = 0;
    return 0;
  }
  if (dst != nullptr && n == 0) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  std::size_t w = 0;
  while (*s != 0) {
    char32_t cp;
    int len = decode(s, 4, &cp);
    if (len < 0) {
      errno = EILSEQ;
      return -1;
    }
    std::size_t units = cp > 0xFFFF ? 2 : 1;
    if (dst != nullptr) {
      if (w + units > n) return static_cast<std::ptrdiff_t>(w);
      if (units == 2) {
        dst[w] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        dst[w + 1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        dst[w] = static_cast<char16_t>(cp);
      }
    }
    w += units;
    s += len;
  }
  if (dst != nullptr && w < n) dst[w] = 0;
  return static_cast<std::ptrdiff_t>(w);
}

std::ptrdiff_t wcstombs(char* dst, const char16_t* src, std::size_t n) {
  if (src == nullptr || *src == 0) {
    if (dst != nullptr && n > 0) dst[0] = 0;
    return 0;
  }
  if (dst != nullptr && n == 0) return 0;
  std::size_t w = 0;
  while (*src != 0) {
    char32_t cp;
    int units = next_code_point(src, 2, &cp);
    if (units < 0) {
      errno = EILSEQ;
      return -1;
    }
    char tmp[4];
    std::size_t len = static_cast<std::size_t>(encode(tmp, cp));
    if (dst != nullptr) {
      if (w + len > n) return static_cast<std::ptrdiff_t>(w);
      for (std::size_t i = 0; i < len; ++i) dst[w + i] = tmp[i];
    }
    w += len;
    src += units;
  }
  if (dst != nullptr && w < n) dst[w] = 0;
  return static_cast<std::ptrdiff_t>(w);
}

int wide_to_native_buf(char* dst, int capacity, int* used, const char16_t* src, int src_len) {
  std::size_t avail = (src_len < 0 || src_len == 0x7fffffff) ? SIZE_MAX : static_cast<std::size_t>(src_len);
  if (used != nullptr) *used = 0;
  if (src == nullptr || avail == 0 || src[0] == 0) {
    if (dst != nullptr && capacity > 0) dst[0] = 0;
    return BTK_E_OK;
  }
  if (dst != nullptr && capacity <= 0) return BTK_E_INVALID_ARG;
  int w = 0;
  int status = BTK_E_OK;
  for (std::size_t i = 0; i < avail && src[i] != 0;) {
    char32_t cp;
    int units = next_code_point(src + i, avail - i, &cp);
    if (units < 0) {
      status = BTK_E_INVALID_CHAR_SEQUENCE;
      break;
    }
    char tmp[4];
    int len = encode(tmp, cp);
    if (dst != nullptr) {
      if (w + len > capacity - 1) {
        status = BTK_E_BUFFER_OVERFLOW;
        break;
      }
      for (int k = 0; k < len; ++k) dst[w + k] = tmp[k];
    }
    w += len;
    i += static_cast<std::size_t>(units);
  }
  if (dst != nullptr) dst[w] = 0;
  if (used != nullptr) *used = w;
  return status;
}

int wide_to_native_alloc(char** out, int* length, const char16_t* src, int src_len) {
  if (length != nullptr) *length = 0;
  if (src == nullptr) {
    if (out != nullptr) *out = nullptr;
    return BTK_E_OK;
  }
  int need = 0;
  int status = wide_to_native_buf(nullptr, 0, &need, src, src_len);
  if (out == nullptr || status != BTK_E_OK) {
    if (length != nullptr) *length = need;
    if (out != nullptr) *out = nullptr;
    return status;
  }
  char* text = static_cast<char*>(alloc(static_cast<std::size_t>(need) + 1));
  if (text == nullptr) {
    *out = nullptr;
    return BTK_E_NO_MEMORY;
  }
  wide_to_native_buf(text, need + 1, &need, src, src_len);
  *out = text;
  if (length != nullptr) *length = need;
  return BTK_E_OK;
}

}  // namespace rtlcall
