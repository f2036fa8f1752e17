// Defaults of the character group: the C library's classes, case mappings
// and multibyte functions in the process locale, over 16-bit wide text.
//
// A wide unit is a char16_t; the C library's wchar_t is 32 bits, so code
// points above U+FFFF cannot be one unit and are refused where a single unit
// is asked for (EILSEQ), and become surrogate pairs in string conversions.
// The _mbs* functions step through text by the locale's character lengths,
// which in the "C" locale makes them the plain byte functions; the
// internationalisation module replaces them with its UTF-8 forms.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <cwctype>

#include "wrappers_internal.h"

namespace {

constexpr btk_wint kWeof = 0xFFFF;

bool is_surrogate(unsigned c) { return c >= 0xD800 && c <= 0xDFFF; }

// The C run time's class bits for one character.
int class_bits(btk_wint c) {
  if (c == kWeof) return 0;
  wint_t w = c;
  int bits = 0;
  if (std::iswupper(w)) bits |= BTK_CT_UPPER;
  if (std::iswlower(w)) bits |= BTK_CT_LOWER;
  if (std::iswdigit(w)) bits |= BTK_CT_DIGIT;
  if (std::iswspace(w)) bits |= BTK_CT_SPACE;
  if (std::iswpunct(w)) bits |= BTK_CT_PUNCT;
  if (std::iswcntrl(w)) bits |= BTK_CT_CONTROL;
  if (std::iswblank(w)) bits |= BTK_CT_BLANK;
  if (std::iswxdigit(w)) bits |= BTK_CT_HEX;
  if (std::iswalpha(w)) bits |= BTK_CT_ALPHA;
  return bits;
}

btk_wint map_unit(btk_wint c, wint_t (*map)(wint_t)) {
  if (c == kWeof) return c;
  wint_t m = map(c);
  return m > 0xFFFF ? c : static_cast<btk_wint>(m);
}

// Wide text to the C library's wchar_t, pairs combined.
std::wstring to_wchar(const WCHAR* s, size_t limit = SIZE_MAX) {
  std::wstring out;
  for (size_t i = 0; i < limit && s[i] != 0; ++i) {
    unsigned u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < limit && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00)));
      ++i;
    } else {
      out.push_back(static_cast<wchar_t>(u));
    }
  }
  return out;
}

// Length of the locale character at s (at least 1 for a non-empty text).
size_t char_len(const char* s) {
  if (*s == 0) return 0;
  std::mbstate_t st{};
  size_t n = std::mbrlen(s, MB_CUR_MAX, &st);
  if (n == 0 || n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) return 1;
  return n;
}

// Whether the character at s (of length n) occurs in set.
bool in_set(const char* s, size_t n, const char* set) {
  for (const char* p = set; *p != 0; p += char_len(p))
    if (char_len(p) == n && std::memcmp(p, s, n) == 0) return true;
  return false;
}

size_t span(const char* s, const char* set, bool inside) {
  const char* p = s;
  while (*p != 0) {
    size_t n = char_len(p);
    if (in_set(p, n, set) != inside) break;
    p += n;
  }
  return static_cast<size_t>(p - s);
}

char* map_single_bytes(char* s, int (*map)(int)) {
  if (s == nullptr) return nullptr;
  for (char* p = s; *p != 0;) {
    size_t n = char_len(p);
    if (n == 1) *p = static_cast<char>(map(static_cast<unsigned char>(*p)));
    p += n;
  }
  return s;
}

int collate(std::string a, std::string b) { return std::strcoll(a.c_str(), b.c_str()); }

std::string lowered(const char* s, size_t n) {
  std::string out(s, strnlen(s, n));
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// One wide unit (or a pair) to the locale's bytes; the length or -1.
int put_code(char* out, char32_t cp, std::mbstate_t* st) {
  size_t n = std::wcrtomb(out, static_cast<wchar_t>(cp), st);
  return n == static_cast<size_t>(-1) ? -1 : static_cast<int>(n);
}

}  // namespace

btk_wint btk_def_btowc(int c) {
  wint_t w = std::btowc(c);
  return w == WEOF || w > 0xFFFF ? kWeof : static_cast<btk_wint>(w);
}

int btk_def_wctob(btk_wint c) { return c == kWeof ? EOF : std::wctob(c); }

int btk_def_iswctype(btk_wint c, btk_wctype_t mask) { return class_bits(c) & mask; }
int btk_def_iswalnum(btk_wint c) { return btk_def_iswctype(c, 0x107); }
int btk_def_iswalpha(btk_wint c) { return btk_def_iswctype(c, 0x103); }
int btk_def_iswascii(btk_wint c) { return c < 0x80 ? 1 : 0; }
int btk_def_iswcntrl(btk_wint c) { return btk_def_iswctype(c, 0x20); }
int btk_def_iswdigit(btk_wint c) { return btk_def_iswctype(c, 0x04); }
int btk_def_iswgraph(btk_wint c) { return btk_def_iswctype(c, 0x117); }
int btk_def_iswlower(btk_wint c) { return btk_def_iswctype(c, 0x02); }
int btk_def_iswprint(btk_wint c) { return btk_def_iswctype(c, 0x157); }
int btk_def_iswpunct(btk_wint c) { return btk_def_iswctype(c, 0x10); }
int btk_def_iswspace(btk_wint c) { return btk_def_iswctype(c, 0x08); }
int btk_def_iswupper(btk_wint c) { return btk_def_iswctype(c, 0x01); }
int btk_def_iswxdigit(btk_wint c) { return btk_def_iswctype(c, 0x80); }
int btk_def_iswrtl(btk_wint) { return 0; }
int btk_def_iswrtl_lang(btk_wint) { return 0; }
btk_wint btk_def_towlower(btk_wint c) { return map_unit(c, std::towlower); }
btk_wint btk_def_towupper(btk_wint c) { return map_unit(c, std::towupper); }
btk_wint btk_def_towctrans(btk_wint c, btk_wctrans_t mapping) {
  return mapping == 1 ? btk_def_towupper(c) : btk_def_towlower(c);
}

int btk_def_wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    int ca = btk_def_towlower(a[i]);
    int cb = btk_def_towlower(b[i]);
    if (ca != cb) return ca - cb;
    if (ca == 0) break;
  }
  return 0;
}
int btk_def_wcsicmp(const WCHAR* a, const WCHAR* b) { return btk_def_wcsnicmp(a, b, SIZE_MAX); }
int btk_def_wcscoll(const WCHAR* a, const WCHAR* b) {
  return std::wcscoll(to_wchar(a).c_str(), to_wchar(b).c_str());
}

int btk_def_mblen(const char* s, size_t n) { return std::mblen(s, n); }
size_t btk_def_mbrlen(const char* s, size_t n, mbstate_t* state) { return std::mbrlen(s, n, state); }

int btk_def_mbtowc(WCHAR* out, const char* s, size_t n) {
  wchar_t wc = 0;
  int r = std::mbtowc(&wc, s, n);
  if (r > 0 && static_cast<unsigned long>(wc) > 0xFFFF) {
    errno = EILSEQ;
    return -1;
  }
  if (r >= 0 && out != nullptr && s != nullptr) *out = static_cast<WCHAR>(wc);
  return r;
}

size_t btk_def_mbrtowc(WCHAR* out, const char* s, size_t n, mbstate_t* state) {
  wchar_t wc = 0;
  size_t r = std::mbrtowc(&wc, s, n, state);
  if (r == static_cast<size_t>(-1) || r == static_cast<size_t>(-2)) return r;
  if (static_cast<unsigned long>(wc) > 0xFFFF) {
    errno = EILSEQ;
    return static_cast<size_t>(-1);
  }
  if (out != nullptr && s != nullptr) *out = static_cast<WCHAR>(wc);
  return r;
}

int btk_def_wctomb(char* out, WCHAR c) {
  if (out == nullptr) return 0;  // no shift states
  if (is_surrogate(c)) {
    errno = EILSEQ;
    return -1;
  }
  return std::wctomb(out, static_cast<wchar_t>(c));
}

size_t btk_def_wcrtomb(char* out, WCHAR c, mbstate_t* state) {
  if (is_surrogate(c)) {
    errno = EILSEQ;
    return static_cast<size_t>(-1);
  }
  return std::wcrtomb(out, static_cast<wchar_t>(c), state);
}

size_t btk_def_wcsrtombs(char* dst, const WCHAR** src, size_t n, mbstate_t* state) {
  std::mbstate_t local{};
  if (state == nullptr) state = &local;
  const WCHAR* s = *src;
  size_t written = 0;
  char buf[MB_LEN_MAX];
  for (;;) {
    char32_t cp = *s;
    size_t units = 1;
    if (cp >= 0xD800 && cp <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[1] - 0xDC00);
      units = 2;
    } else if (is_surrogate(cp)) {
      errno = EILSEQ;
      if (dst != nullptr) *src = s;
      return static_cast<size_t>(-1);
    }
    std::mbstate_t before = *state;
    int len = put_code(buf, cp, state);
    if (len < 0) {
      if (dst != nullptr) *src = s;
      return static_cast<size_t>(-1);
    }
    if (dst != nullptr && written + static_cast<size_t>(len) > n) {
      *state = before;
      *src = s;
      return written;
    }
    if (cp == 0) {
      if (dst != nullptr) {
        dst[written] = 0;
        *src = nullptr;
      }
      return written;
    }
    if (dst != nullptr) std::memcpy(dst + written, buf, static_cast<size_t>(len));
    written += static_cast<size_t>(len);
    s += units;
  }
}

size_t btk_def_mbsrtowcs(WCHAR* dst, const char** src, size_t n, mbstate_t* state) {
  std::mbstate_t local{};
  if (state == nullptr) state = &local;
  const char* s = *src;
  size_t written = 0;
  for (;;) {
    if (dst != nullptr && written >= n) {
      *src = s;
      return written;
    }
    wchar_t wc = 0;
    std::mbstate_t before = *state;
    size_t r = std::mbrtowc(&wc, s, MB_LEN_MAX, state);
    if (r == static_cast<size_t>(-1) || r == static_cast<size_t>(-2)) {
      errno = EILSEQ;
      if (dst != nullptr) *src = s;
      return static_cast<size_t>(-1);
    }
    if (r == 0) {
      if (dst != nullptr) {
        dst[written] = 0;
        *src = nullptr;
      }
      return written;
    }
    unsigned long cp = static_cast<unsigned long>(wc);
    size_t units = cp > 0xFFFF ? 2 : 1;
    if (dst != nullptr) {
      if (written + units > n) {
        *state = before;
        *src = s;
        return written;
      }
      if (units == 2) {
        dst[written] = static_cast<WCHAR>(0xD800 + ((cp - 0x10000) >> 10));
        dst[written + 1] = static_cast<WCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        dst[written] = static_cast<WCHAR>(cp);
      }
    }
    written += units;
    s += r;
  }
}

// The first level jumps through the second, which a record can replace apart.
size_t btk_def_mbstowcs(WCHAR* dst, const char* src, size_t n) {
  return btk_wrappers.mbstowcs_entry(dst, src, n);
}
size_t btk_def_wcstombs(char* dst, const WCHAR* src, size_t n) {
  return btk_wrappers.wcstombs_entry(dst, src, n);
}

size_t btk_def_mbstowcs_entry(WCHAR* dst, const char* src, size_t n) {
  if (src == nullptr) {
    if (dst != nullptr && n > 0) dst[0] = 0;
    return 0;
  }
  const char* s = src;
  return btk_def_mbsrtowcs(dst, &s, n, nullptr);
}
size_t btk_def_wcstombs_entry(char* dst, const WCHAR* src, size_t n) {
  if (src == nullptr) {
    if (dst != nullptr && n > 0) dst[0] = 0;
    return 0;
  }
  const WCHAR* s = src;
  return btk_def_wcsrtombs(dst, &s, n, nullptr);
}

int btk_def_stricmp(const char* a, const char* b) { return strcasecmp(a, b); }
int btk_def_strnicmp(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n); }
int btk_def_strcoll(const char* a, const char* b) { return std::strcoll(a, b); }

size_t btk_def_mbclen(const char* s) {
  // A lead byte with a second byte behind it makes a double-byte character.
  return MB_CUR_MAX > 1 && static_cast<unsigned char>(s[0]) >= 0x80 && s[1] != 0 ? 2 : 1;
}
size_t btk_def_mbscspn(const char* s, const char* set) { return span(s, set, false); }
size_t btk_def_mbsspn(const char* s, const char* set) { return span(s, set, true); }
char* btk_def_mbslwr(char* s) { return map_single_bytes(s, std::tolower); }
char* btk_def_mbsupr(char* s) { return map_single_bytes(s, std::toupper); }
size_t btk_def_mbsnbcnt(const char* s, size_t count) {
  const char* p = s;
  for (size_t i = 0; i < count && *p != 0; ++i) p += char_len(p);
  return static_cast<size_t>(p - s);
}
size_t btk_def_mbsnccnt(const char* s, size_t count) {
  size_t chars = 0;
  size_t pos = 0;
  while (pos < count && s[pos] != 0) {
    size_t n = char_len(s + pos);
    if (pos + n > count) break;  // a character cut by the limit is not counted
    pos += n;
    ++chars;
  }
  return chars;
}
char* btk_def_mbsstr(const char* s, const char* part) {
  size_t len = std::strlen(part);
  for (const char* p = s;; p += char_len(p)) {
    if (std::strncmp(p, part, len) == 0) return const_cast<char*>(p);
    if (*p == 0) return nullptr;
  }
}

char* btk_def_strupr(char* s) {
  for (char* p = s; p != nullptr && *p != 0; ++p)
    *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  return s;
}
char* btk_def_strlwr(char* s) {
  for (char* p = s; p != nullptr && *p != 0; ++p)
    *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return s;
}
int btk_def_strncoll(const char* a, const char* b, size_t n) {
  return collate(std::string(a, strnlen(a, n)), std::string(b, strnlen(b, n)));
}
int btk_def_stricoll(const char* a, const char* b) { return collate(lowered(a, SIZE_MAX), lowered(b, SIZE_MAX)); }
int btk_def_strnicoll(const char* a, const char* b, size_t n) { return collate(lowered(a, n), lowered(b, n)); }

// The caller's format is the point of this entry.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
size_t btk_def_strftime(char* dst, size_t size, const char* format, const struct tm* time) {
  return std::strftime(dst, size, format, time);
}
#pragma GCC diagnostic pop
