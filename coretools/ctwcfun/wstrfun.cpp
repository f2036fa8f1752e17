// The older layer's string toolbox.
#include "ctwcfun/wstrfun.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "ctw_internal.h"
#include "ctwcfun/oldconv.h"
#include "ctwcfun/services.h"
#include "intl/conv.h"
#include "intl/utf8.h"
#include "plat/text.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/strutil.h"
#include "rtlcore/scan.h"
#include "rtlcore/wstr.h"

namespace {

template <typename Ch>
size_t len_of(const Ch* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

template <typename Ch>
Ch* ndup(const Ch* text, int size) {
  if (text == nullptr || size < 1) return nullptr;
  size_t n = len_of(text);
  if (n >= static_cast<size_t>(size)) n = static_cast<size_t>(size) - 1;
  auto* out = static_cast<Ch*>(getmem((n + 1) * sizeof(Ch)));
  if (out == nullptr) return nullptr;
  std::memcpy(out, text, n * sizeof(Ch));
  out[n] = 0;
  return out;
}

template <typename Ch>
int count_fields(const Ch* text, Ch separator) {
  if (text == nullptr) return 0;
  int count = 1;
  size_t i = 0;
  for (; text[i] != 0; ++i)
    if (text[i] == separator) ++count;
  if (i > 0 && text[i - 1] == separator) --count;
  return count;
}

template <typename Ch, typename Alloc>
int split(const Ch* text, Ch separator, Ch*** fields, Alloc alloc) {
  if (fields == nullptr) return 0;
  *fields = nullptr;
  if (text == nullptr) return 0;
  const int count = count_fields(text, separator);
  const size_t n = len_of(text);
  auto* copy = static_cast<Ch*>(alloc((n + 1) * sizeof(Ch)));
  auto** array = static_cast<Ch**>(alloc((static_cast<size_t>(count) + 1) * sizeof(Ch*)));
  if (copy == nullptr || array == nullptr) return 0;
  std::memcpy(copy, text, (n + 1) * sizeof(Ch));
  int f = 0;
  array[f++] = copy;
  for (size_t i = 0; i < n; ++i) {
    if (copy[i] != separator) continue;
    copy[i] = 0;
    if (f < count) array[f++] = copy + i + 1;
  }
  *fields = array;
  return count;
}

// split with getmem; the blocks of a split that fails are freed again.
template <typename Ch>
int split_on_heap(const Ch* text, Ch separator, Ch*** fields) {
  void* blocks[2] = {};
  int made = 0;
  int count = split(text, separator, fields, [&](size_t n) {
    void* p = getmem(n);
    if (made < 2) blocks[made++] = p;
    return p;
  });
  if (fields != nullptr && *fields == nullptr) {
    for (void* b : blocks) freemem(b);
    return 0;
  }
  return count;
}

template <typename Ch>
int compare_n(const Ch* a, const Ch* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const unsigned ca = static_cast<char16_t>(a[i]);
    const unsigned cb = static_cast<char16_t>(b[i]);
    if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
    if (ca == 0) return 0;
  }
  return 0;
}

// The static results.
char g_str_ret[4 * STR_LEN + 1];
struct WideBuffer {
  WCHAR* text;
  size_t capacity;
};
WideBuffer g_wstr_ret[4];
int g_wstr_ret_next = 0;
char* g_scan_buffer = nullptr;
size_t g_scan_capacity = 0;
char* g_line = nullptr;
size_t g_line_capacity = 0;

bool grow(char** buffer, size_t* capacity, size_t needed) {
  if (*capacity >= needed) return true;
  char* bigger = static_cast<char*>(getmem(needed));
  if (bigger == nullptr) return false;
  freemem(*buffer);
  *buffer = bigger;
  *capacity = needed;
  return true;
}

// Bytes missing from a UTF-8 character cut at the end of text.
int utf8_missing(const char* text, int n) {
  for (int back = 1; back <= 3 && back <= n; ++back) {
    const unsigned char c = static_cast<unsigned char>(text[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    const int len = plat::utf8_sequence_length(c);
    return len > back ? len - back : 0;
  }
  return 0;
}

}  // namespace

// ---- duplication ------------------------------------------------------------

char* str_dup(const char* text) { return btk_strdup(text); }

char* str_dup_in(memmgr_arena* arena, const char* text) {
  if (arena == nullptr) return str_dup(text);
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text);
  auto* out = static_cast<char*>(memmgr_arena_getmem(arena, n + 1));
  if (out != nullptr) std::memcpy(out, text, n + 1);
  return out;
}

WCHAR* wstr_dup(const WCHAR* text) { return btk_wcsdup(text); }

char* str_ndup(const char* text, int size) { return ndup(text, size); }
WCHAR* wstr_ndup(const WCHAR* text, int size) { return ndup(text, size); }

// ---- splitting --------------------------------------------------------------

int str_split(const char* text, char separator, char*** fields) {
  return str_split_in(nullptr, text, separator, fields);
}

int str_split_in(memmgr_arena* arena, const char* text, char separator, char*** fields) {
  if (arena != nullptr)
    return split(text, separator, fields,
                 [arena](size_t n) { return memmgr_arena_getmem(arena, n); });
  return split_on_heap(text, separator, fields);
}

int wstr_split(const WCHAR* text, WCHAR separator, WCHAR*** fields) {
  return split_on_heap(text, separator, fields);
}

int wstr_count_fields(const WCHAR* text, WCHAR separator) { return count_fields(text, separator); }

void wstr_split_free(WCHAR*** fields) {
  if (fields == nullptr || *fields == nullptr) return;
  freemem((*fields)[0]);
  freemem(*fields);
  *fields = nullptr;
}

// ---- wide primitives --------------------------------------------------------

int wstrlen(const WCHAR* text) { return static_cast<int>(len_of(text)); }

WCHAR* wstrcpy(WCHAR* dst, const WCHAR* src) {
  size_t i = 0;
  for (; src[i] != 0; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

WCHAR* wstrcat(WCHAR* dst, const WCHAR* src) {
  wstrcpy(dst + len_of(dst), src);
  return dst;
}

int wstrcmp(const WCHAR* a, const WCHAR* b) { return compare_n(a, b, SIZE_MAX); }

WCHAR* wstrchr(const WCHAR* text, WCHAR c) {
  for (;; ++text) {
    if (*text == c) return const_cast<WCHAR*>(text);
    if (*text == 0) return nullptr;
  }
}

WCHAR* wstrrchr(const WCHAR* text, WCHAR c) {
  const WCHAR* found = nullptr;
  for (;; ++text) {
    if (*text == c) found = text;
    if (*text == 0) return const_cast<WCHAR*>(found);
  }
}

int wstrncmp(const WCHAR* a, const WCHAR* b, int n) {
  return n <= 0 ? 0 : compare_n(a, b, static_cast<size_t>(n));
}

WCHAR* wstrncpy(WCHAR* dst, const WCHAR* src, int n) {
  int i = 0;
  for (; i < n && src[i] != 0; ++i) dst[i] = src[i];
  for (; i < n; ++i) dst[i] = 0;
  return dst;
}

WCHAR* wstrncat(WCHAR* dst, const WCHAR* src, int n) {
  if (n <= 0) return dst;
  WCHAR* end = dst + len_of(dst);
  int i = 0;
  for (; i < n && src[i] != 0; ++i) end[i] = src[i];
  end[i] = 0;
  return dst;
}

int wstr_index_of(const WCHAR* text, const WCHAR* pattern) {
  const size_t n = len_of(text);
  const size_t m = len_of(pattern);
  if (m == 0) return static_cast<int>(n);
  for (size_t i = 0; i + m <= n; ++i)
    if (std::memcmp(text + i, pattern, m * sizeof(WCHAR)) == 0) return static_cast<int>(i);
  return -1;
}

long wstr_to_int(const WCHAR* text) {
  // Digits need no more room than this; a longer text is cut first.
  WCHAR cut[STR_LEN + 1];
  wstrncpy(cut, text, STR_LEN);
  cut[STR_LEN] = 0;
  char narrow[4 * STR_LEN + 1];
  if (wstr_to_str(narrow, cut) == nullptr) return 0;
  return std::strtol(narrow, nullptr, 10);
}

int wstr_cmp_str(const WCHAR* a, const char* b) {
  // A native text longer than the local buffer is compared on its first
  // STR_LEN - 1 bytes only.
  char cut[STR_LEN];
  std::strncpy(cut, b, STR_LEN - 1);
  cut[STR_LEN - 1] = 0;
  WCHAR wide[STR_LEN];
  if (str_to_wstr(wide, cut) == nullptr) wide[0] = 0;
  return wstrcmp(a, wide);
}

int wstr_nicmp(const WCHAR* a, const WCHAR* b, int n) {
  for (int i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      const int ua = wchar_to_upper(a[i]);
      const int ub = wchar_to_upper(b[i]);
      if (ua != ub) return ua - ub;
    }
    if (a[i] == 0) return 0;
  }
  return 0;
}

int wstr_icmp(const WCHAR* a, const WCHAR* b) { return wstr_nicmp(a, b, INT_MAX); }

// ---- static conversions -----------------------------------------------------

char* str_ret(const WCHAR* text) {
  if (text == nullptr) {
    g_str_ret[0] = 0;
    return g_str_ret;
  }
  if (len_of(text) > STR_LEN) {
    ctw_fatal_error("str_ret", "string \"%ws\" is longer than STR_LEN", text);
    // The first STR_LEN characters (a pair kept whole or not at all).
    WCHAR cut[STR_LEN + 1];
    wstrncpy(cut, text, STR_LEN);
    int n = STR_LEN;
    if (cut[n - 1] >= 0xD800 && cut[n - 1] <= 0xDBFF) --n;
    cut[n] = 0;
    if (wstr_to_str(g_str_ret, cut) == nullptr) g_str_ret[0] = 0;
    return g_str_ret;
  }
  if (wstr_to_str(g_str_ret, text) == nullptr) g_str_ret[0] = 0;
  return g_str_ret;
}

WCHAR* wstr_ret(const char* text) {
  WideBuffer& b = g_wstr_ret[g_wstr_ret_next];
  g_wstr_ret_next = (g_wstr_ret_next + 1) % 4;
  const size_t needed = (text != nullptr ? std::strlen(text) : 0) + 1;
  if (b.text == nullptr || b.capacity < needed) {
    const size_t capacity = needed > STR_LEN ? needed : STR_LEN;
    auto* bigger = static_cast<WCHAR*>(getmem(capacity * sizeof(WCHAR)));
    if (bigger == nullptr) return nullptr;
    freemem(b.text);
    b.text = bigger;
    b.capacity = capacity;
  }
  b.text[0] = 0;
  if (text != nullptr && str_to_wstr(b.text, text) == nullptr) b.text[0] = 0;
  return b.text;
}

// ---- other helpers ----------------------------------------------------------

int str_vsscanf(const char* text, const char* format, va_list args) {
  return btk_vsscanf(text, format, args);
}

int str_sscanf(const char* text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = btk_vsscanf(text, format, args);
  va_end(args);
  return n;
}

int wstr_sscanf(const WCHAR* text, const char* format, ...) {
  if (text == nullptr) return -1;
  if (!grow(&g_scan_buffer, &g_scan_capacity, 4 * len_of(text) + 1)) return -1;
  if (wstr_to_str(g_scan_buffer, text) == nullptr) return -1;
  va_list args;
  va_start(args, format);
  int n = btk_vsscanf(g_scan_buffer, format, args);
  va_end(args);
  return n;
}

int btk_eof() { return -1; }

WCHAR* zfa_fgetws(WCHAR* dst, int size, Zfa* file) {
  if (dst == nullptr || size < 1) return nullptr;
  dst[0] = 0;
  if (file == nullptr) return nullptr;
  const ctw_services& sv = ctw_services_get();
  if (!grow(&g_line, &g_line_capacity, static_cast<size_t>(size) + 1)) return nullptr;
  WCHAR* out = dst;
  int remaining = size;
  bool any = false;
  for (;;) {
    // One unit of the destination stays for the terminator.
    int count = 0;
    int rc = sv.file_read(file, remaining - 1, &count, g_line, '\n');
    if (rc == 5 && count == 0 && !any) return nullptr;
    if (rc != 0 && rc != 5) {
      char name[260];
      if (sv.file_full_name(file, name) != 0) name[0] = 0;
      ctw_err_crash("zfa_fgetws", "error %d reading %s", rc, name);
      return nullptr;
    }
    if (count <= 0) return any ? dst : nullptr;
    if (ctw_unicode_mode() && rc == 0 && g_line[count - 1] != '\n') {
      // A line cut inside a character: read the rest of that character.
      const int need = utf8_missing(g_line, count);
      if (need > 0 && grow(&g_line, &g_line_capacity, static_cast<size_t>(count + need) + 1)) {
        int more = 0;
        rc = sv.file_read(file, need, &more, g_line + count, 0);
        if (rc != 0 && rc != 5) {
          char name[260];
          if (sv.file_full_name(file, name) != 0) name[0] = 0;
          ctw_err_crash("zfa_fgetws", "error %d reading %s", rc, name);
          return nullptr;
        }
        count += more;
      }
    }
    g_line[count] = 0;
    int converted = 0;
    if (ctw_unicode_mode()) {
      if (btk_native_to_wide(out, remaining, &converted, g_line, count) != 0) return nullptr;
    } else {
      if (strtows(out, g_line) == nullptr) return nullptr;
      converted = static_cast<int>(len_of(out));
    }
    any = true;
    out += converted;
    remaining -= converted;
    if ((converted > 0 && out[-1] == u'\n') || remaining < 2 || rc == 5) return dst;
  }
}

int wstr_next_token(const WCHAR** cursor, const WCHAR* delimiters, int size, WCHAR* dst) {
  if (cursor == nullptr || *cursor == nullptr || dst == nullptr || size < 1) return 92;
  static const WCHAR kNone[] = {0};
  const WCHAR* delims = delimiters != nullptr ? delimiters : kNone;
  if (wstrchr(delims, u'"') != nullptr || wstrchr(delims, u'\'') != nullptr) return 92;
  auto is_delim = [delims](WCHAR c) {
    for (const WCHAR* d = delims; *d != 0; ++d)
      if (*d == c) return true;
    return false;
  };
  const WCHAR* p = *cursor;
  while (*p != 0 && is_delim(*p)) ++p;
  int n = 0;
  bool in_double = false;
  bool in_single = false;
  for (; *p != 0; ++p) {
    const WCHAR c = *p;
    if (!in_double && !in_single && is_delim(c)) break;
    if (c == u'"' && !in_single) {
      in_double = !in_double;
      continue;
    }
    if (c == u'\'' && !in_double) {
      in_single = !in_single;
      continue;
    }
    if (n == size - 1) {
      dst[n] = 0;
      return 1;
    }
    dst[n++] = c;
  }
  dst[n] = 0;
  if (in_double || in_single) return 11;
  *cursor = *p != 0 ? p : nullptr;
  return 0;
}

int wstr_has_wildcard(const WCHAR* text) {
  if (text == nullptr) return 0;
  for (const WCHAR* p = text; *p != 0; ++p) {
    if (*p == u'\\') {
      if (p[1] == 0) return 0;
      ++p;
      continue;
    }
    if (*p == u'*' || *p == u'?' || *p == u'[' || *p == u'{') return 1;
  }
  return 0;
}

void swap_ptr(void** a, void** b) {
  void* t = *a;
  *a = *b;
  *b = t;
}

void* btk_return_self(void* value) { return value; }
