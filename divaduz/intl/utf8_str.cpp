// Narrow string functions over UTF-8 native text, and the Unicode
// comparisons of native and wide text (case folding through ICU).
#include <unicode/stringoptions.h>
#include <unicode/ustring.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

#include "intl/utf8.h"
#include "intl_rt.h"
#include "utf8_core.h"

using namespace intl;

namespace {

// Length and code point of the character at s[0..n); a byte that starts no
// valid character is one character of its own (cp < 0).
int next_char(const uint8_t* s, size_t n, int32_t* cp) {
  if (s[0] < 0x80) {
    *cp = s[0];
    return 1;
  }
  char32_t c = 0;
  const int len = plat::utf8_decode(s, n, &c);
  if (len <= 0) {
    *cp = -1;
    return 1;
  }
  *cp = static_cast<int32_t>(c);
  return len;
}

}  // namespace

char* btk_utf8_strchr(const char* s, int code_point) {
  if (s == nullptr) return nullptr;
  if (code_point >= 0 && code_point < 0x80) return const_cast<char*>(std::strchr(s, code_point));
  if (code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF) || code_point < 0)
    return nullptr;
  char seq[5] = {};
  put_utf8(reinterpret_cast<uint8_t*>(seq), static_cast<uint32_t>(code_point));
  return const_cast<char*>(std::strstr(s, seq));
}

namespace {

// The code point of set when it holds exactly one character, else -1.
int32_t single_char(const char* set) {
  const size_t n = std::strlen(set);
  if (n == 0) return -1;
  int32_t cp;
  const int len = next_char(bytes(set), n, &cp);
  return static_cast<size_t>(len) == n ? cp : -1;
}

size_t span(const char* s, const char* set, bool within) {
  if (s == nullptr) return 0;
  if (set == nullptr) set = "";
  const size_t n = std::strlen(s);
  const int32_t only = single_char(set);
  if (only >= 0 && !within) {
    const char* hit = btk_utf8_strchr(s, only);
    return hit ? static_cast<size_t>(hit - s) : n;
  }
  size_t i = 0;
  while (i < n) {
    int32_t cp;
    const int len = next_char(bytes(s) + i, n - i, &cp);
    if (cp < 0) {
      errno = EILSEQ;
      return n;
    }
    const bool in_set = only >= 0 ? cp == only : btk_utf8_strchr(set, cp) != nullptr;
    if (in_set != within) break;
    i += static_cast<size_t>(len);
  }
  return i;
}

}  // namespace

size_t btk_utf8_strcspn(const char* s, const char* set) { return span(s, set, false); }

size_t btk_utf8_strspn(const char* s, const char* set) { return span(s, set, true); }

char* btk_utf8_strstr(const char* s, const char* part) {
  if (part == nullptr || *part == 0) return const_cast<char*>(s);
  if (s == nullptr) return nullptr;
  return const_cast<char*>(std::strstr(s, part));
}

char* btk_utf8_strlwr_ascii(char* s) {
  if (s == nullptr) return s;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(s); *p; ++p)
    if (*p < 0x80) *p = static_cast<unsigned char>(std::tolower(*p));
  return s;
}

char* btk_utf8_strupr_ascii(char* s) {
  if (s == nullptr) return s;
  for (unsigned char* p = reinterpret_cast<unsigned char*>(s); *p; ++p)
    if (*p < 0x80) *p = static_cast<unsigned char>(std::toupper(*p));
  return s;
}

size_t btk_utf8_count_bytes(const char* s, size_t count) {
  if (s == nullptr) return 0;
  size_t i = 0;
  for (size_t c = 0; c < count && s[i] != 0; ++c) i += btk_utf8_char_length(s + i);
  return i;
}

size_t btk_utf8_count_chars(const char* s, size_t byte_limit) {
  if (s == nullptr) return 0;
  size_t i = 0, chars = 0;
  while (i < byte_limit && s[i] != 0) {
    const size_t len = btk_utf8_char_length(s + i);
    if (i + len > byte_limit) break;
    i += len;
    ++chars;
  }
  return chars;
}

namespace {

// Wide copy of native text for comparison. A byte that starts no valid
// character becomes the lone surrogate U+DC00 + byte, so that different
// texts stay different and order stays stable.
class WideCopy {
 public:
  WideCopy(const char* s, size_t n) {
    if (n > kInline) data_ = heap_ = static_cast<UChar*>(getmem_null(n * sizeof(UChar)));
    if (data_ == nullptr) return;
    const uint8_t* p = bytes(s);
    size_t i = 0;
    while (i < n) {
      if (p[i] < 0x80) {
        data_[len_++] = p[i++];
        continue;
      }
      char32_t cp = 0;
      const int l = plat::utf8_decode(p + i, n - i, &cp);
      if (l <= 0) {
        data_[len_++] = static_cast<UChar>(0xDC00 | p[i]);
        ++i;
        continue;
      }
      if (cp < 0x10000) {
        data_[len_++] = static_cast<UChar>(cp);
      } else {
        data_[len_++] = static_cast<UChar>(0xD7C0 + (cp >> 10));
        data_[len_++] = static_cast<UChar>(0xDC00 | (cp & 0x3FF));
      }
      i += static_cast<size_t>(l);
    }
  }
  ~WideCopy() { freemem(heap_); }
  WideCopy(const WideCopy&) = delete;
  WideCopy& operator=(const WideCopy&) = delete;

  const UChar* data() const { return data_; }
  int32_t length() const { return static_cast<int32_t>(len_); }

 private:
  static constexpr size_t kInline = 256;
  UChar inline_[kInline];
  UChar* heap_ = nullptr;
  UChar* data_ = inline_;
  size_t len_ = 0;
};

constexpr uint32_t kFoldOptions = U_COMPARE_CODE_POINT_ORDER | U_FOLD_CASE_DEFAULT;

int compare_folded(const char* a, size_t na, const char* b, size_t nb) {
  // A unit never takes more than a byte, so n units hold the copy; texts
  // beyond INT32_MAX bytes are compared by their first INT32_MAX.
  if (na > INT32_MAX) na = INT32_MAX;
  if (nb > INT32_MAX) nb = INT32_MAX;
  WideCopy wa(a, na), wb(b, nb);
  if (wa.data() == nullptr || wb.data() == nullptr) {  // no memory for long texts: bytes decide
    const int r = std::memcmp(a, b, na < nb ? na : nb);
    return r != 0 ? r : (na < nb ? -1 : na > nb ? 1 : 0);
  }
  UErrorCode err = U_ZERO_ERROR;
  return u_strCaseCompare(wa.data(), wa.length(), wb.data(), wb.length(), kFoldOptions, &err);
}

}  // namespace

int btk_utf8_stricmp(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  return compare_folded(a, std::strlen(a), b, std::strlen(b));
}

int btk_utf8_strnicmp(const char* a, const char* b, size_t n) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  return compare_folded(a, native_length(a, n), b, native_length(b, n));
}

int btk_wcsicmp_fold(const WCHAR* a, const WCHAR* b) {
  if (a == nullptr) a = u"";
  if (b == nullptr) b = u"";
  return u_strcasecmp(a, b, kFoldOptions);
}

int btk_wcsnicmp_fold(const WCHAR* a, const WCHAR* b, size_t n) {
  if (a == nullptr) a = u"";
  if (b == nullptr) b = u"";
  return u_strncasecmp(a, b, n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n), kFoldOptions);
}

int btk_wcscmp_code_point_order(const WCHAR* a, const WCHAR* b) {
  if (a == nullptr) a = u"";
  if (b == nullptr) b = u"";
  return u_strcmpCodePointOrder(a, b);
}
