// Older conversions between native and wide text, the Japanese EUC
// conversions and the language-aware case helpers.
#include "ctwcfun/oldconv.h"

#include <climits>
#include <cstring>

#include "ctw_internal.h"
#include "ctwcfun/lang.h"
#include "ctwcfun/services.h"
#include "intl/conv.h"
#include "intl/utf8.h"
#include "plat/error.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wrappers.h"

namespace {

// Not among the platform's numbers: nothing there passes flags it refuses.
constexpr DWORD kErrorInvalidFlags = 1004;

// Counts 16-bit units, not characters: a surrogate pair adds 2. The buffer sizes below are worked
// out from this count.
size_t wlen(const WCHAR* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// Languages whose text goes through a code page in one call. strtows and wstostr test for language
// 1 before asking here, and language 0 has its own loop in both.
bool uses_code_page(int lang) {
  return lang == 4 || (lang >= 12 && lang <= 18) || lang == 20 || lang_is_multibyte(lang);
}

void report_cp_error(const char* prefix) {
  DWORD e = GetLastError();
  switch (e) {
    case ERROR_INVALID_PARAMETER: ctw_message("%s:ERROR_INVALID_PARAMETER\n", prefix); break;
    case ERROR_INSUFFICIENT_BUFFER: ctw_message("%s:ERROR_INSUFFICIENT_BUFFER\n", prefix); break;
    case kErrorInvalidFlags: ctw_message("%s:ERROR_INVALID_FLAGS\n", prefix); break;
    case ERROR_NO_UNICODE_TRANSLATION:
      ctw_message("%s:ERROR_NO_UNICODE_TRANSLATION\n", prefix);
      break;
    default: ctw_message("%s:Error - %d\n", prefix, static_cast<int>(e)); break;
  }
}

// The escape as the legacy conversions see it: 0x01 through the next 0x02,
// or to the end of the text. Its length in units.
template <typename Ch>
size_t open_escape_len(const Ch* s) {
  // Counting starts at 1 because the caller has already seen the 0x01 at s[0]. The bytes 01 41 02
  // give 3; 01 41 00 give 2, so the terminator is not counted and the caller's loop still finds
  // it.
  size_t n = 1;
  while (s[n] != 0 && s[n] != 2) ++n;
  return s[n] == 2 ? n + 1 : n;
}

// Copies the escape at p unchanged, unit for byte; its length in units.
template <typename In, typename Out>
size_t copy_escape(const In* p, Out*& out) {
  // out is a reference and moves on here, while the source pointer does not: the caller must add
  // the returned length to it.
  size_t n = open_escape_len(p);
  for (size_t i = 0; i < n; ++i) *out++ = static_cast<Out>(p[i] & 0xFF);
  return n;
}

// The block (from getmem or a manager) holding convert's result; null when
// there is no block, or when the conversion fails (the block then freed).
template <typename Ch, typename Convert>
Ch* converted_in(void* block, Convert convert) {
  auto* out = static_cast<Ch*>(block);
  // A failed allocation and a failed conversion both come back as null, so the callers can pass
  // the result straight on.
  if (out == nullptr) return nullptr;
  if (convert(out) == nullptr) {
    freemem(out);
    return nullptr;
  }
  return out;
}

// Maps every character of src into dst through map; 0 for a null pointer.
template <typename Map>
int map_wide(const WCHAR* src, WCHAR* dst, Map map) {
  // dst needs room for the units of src plus the terminator. src and dst may be the same buffer,
  // since each unit is read before its own place is written.
  if (src == nullptr || dst == nullptr) return 0;
  size_t i = 0;
  for (; src[i] != 0; ++i) dst[i] = map(src[i]);
  dst[i] = 0;
  return 1;
}

// Shift_JIS pair of a JIS X 0208 row and cell (bytes 0x21 to 0x7E).
void jis_to_sjis(unsigned j1, unsigned j2, unsigned char* out) {
  // Two JIS rows share one lead byte, hence the halving. Rows up to 0x5E end at lead 0x9F; row
  // 0x5F gives 0x30 + 0xB0 = 0xE0, which jumps over the single-byte katakana range.
  out[0] = static_cast<unsigned char>(((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0));
  // An odd row takes the lower half of the trail bytes and an even row the upper half. Cell 0x5F
  // becomes 0x7E but 0x60 becomes 0x80, because 0x7F is no trail byte. Row 0x30, cell 0x21 gives
  // the pair 88 9F.
  out[1] = static_cast<unsigned char>(j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E));
}

// EUC-JP pair of a Shift_JIS pair.
void sjis_to_eucjp(unsigned s1, unsigned s2, unsigned char* out) {
  // The inverse of jis_to_sjis. A trail byte below 0x9F means the odd row of the two that share
  // the lead byte, so one is taken off the doubled row.
  const unsigned adjust = s2 < 0x9F ? 1 : 0;
  const unsigned row_offset = s1 < 0xA0 ? 0x70 : 0xB0;
  const unsigned cell_offset = adjust ? (s2 > 0x7F ? 0x20 : 0x1F) : 0x7E;
  // Setting the high bit turns row and cell into EUC-JP bytes. For 88 9F the row is (0x88 - 0x70)
  // * 2 = 0x30 and the cell 0x9F - 0x7E = 0x21, giving B0 A1.
  out[0] = static_cast<unsigned char>((((s1 - row_offset) << 1) - adjust) | 0x80);
  out[1] = static_cast<unsigned char>((s2 - cell_offset) | 0x80);
}

// One character to code page 932 and then through emit; unconvertible
// characters are reported under name and left out.
template <typename Emit>
char* wide_to_932(char* dst, const WCHAR* src, const char* name, Emit emit) {
  char* out = dst;
  const WCHAR* p = src;
  while (*p != 0) {
    // Escapes bypass the code page and emit, so their contents arrive byte for byte.
    if (*p == 1) {
      p += copy_escape(p, out);
      continue;
    }
    // A high surrogate counts as a pair just when a low one follows; a lone surrogate is converted
    // by itself. Reading p[1] stays inside the text because *p is not the terminator.
    int units = (*p >= 0xD800 && *p <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) ? 2 : 1;
    char bytes[4];
    int n = ctw_wide_to_mb(932, p, units, bytes, 4, true);
    if (n <= 0)
      ctw_message("%s:Error - %d\n", name, static_cast<int>(GetLastError()));
    else
      out = emit(out, reinterpret_cast<unsigned char*>(bytes), n);
    // The source moves on after a failure too; otherwise one unconvertible character would loop
    // for good.
    p += units;
  }
  *out = 0;
  return dst;
}

// The extra case ranges, as wide values.
struct CaseRanges {
  // Kept apart from apply so that the answer "no extra ranges" is remembered as well, not worked
  // out again for each character.
  bool decided = false;
  bool apply = false;
  WCHAR lower_lo, lower_hi, lower_ex, upper_lo, upper_hi, upper_ex;
};
CaseRanges g_ranges;

// Languages for which the accented letters from 0xC0 to 0xFE take part in case mapping outside
// Unicode mode.
bool latin1_language(int lang) {
  return lang == 2 || lang == 3 || lang == 5 || lang == 7 || lang == 19;
}

WCHAR wide_of_byte(unsigned char b) {
  char s[2] = {static_cast<char>(b), 0};
  WCHAR w = 0;
  // When the byte has no wide form of its own, its number serves as the wide value.
  return btk_mbtowc(&w, s, 1) == 1 ? w : b;
}

// The byte-wise mapping's own decision.
int g_byte_ranges = -1;
bool byte_ranges_apply() {
  // The decision is taken once and then kept, so a later change of language or mode shows after
  // ctw_forget_case_ranges. Unicode mode gives 0 here, unlike in lang_case_ranges_init:
  // ConvertCase_BothEncodings sends non-ASCII text through the wide mapping in that mode.
  if (g_byte_ranges < 0) g_byte_ranges = !ctw_unicode_mode() && latin1_language(lang_current());
  return g_byte_ranges == 1;
}

}  // namespace

// ---- native and wide text ---------------------------------------------------

WCHAR* strtows(WCHAR* dst, const char* src) {
  // Returns dst in all cases, null included, so the result does not tell success from failure. dst
  // must have room for strlen(src) + 1 wide units.
  if (dst == nullptr || src == nullptr) {
    ctw_message("STRTOWS :Illegal NULL pointer !!!");
    return dst;
  }
  const int lang = lang_current();
  if (lang == 1) return euc_str_to_unicode_str(dst, src);
  const size_t len = std::strlen(src);
  if (uses_code_page(lang)) {
    // The length includes the terminator, so the converted text brings its own.
    int n = ctw_mb_to_wide(lang_code_page(lang), src, static_cast<int>(len + 1), dst,
                           static_cast<int>(len + 1), false);
    if (n <= 0) {
      report_cp_error("strtows");
      // After a failed call the content of dst cannot be relied on, so the caller gets an empty
      // string.
      dst[0] = 0;
    }
    return dst;
  }
  WCHAR* out = dst;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
  if (lang == 0) {
    // Bytes map to the same number, 0xE9 to 0x00E9, except 0x80, which becomes the euro sign
    // U+20AC. wstostr reverses this.
    for (; *p != 0; ++p) *out++ = *p == 0x80 ? WCHAR{0x20AC} : WCHAR{*p};
  } else {
    while (*p != 0) {
      if (*p == 1) {
        p += copy_escape(p, out);
        continue;
      }
      WCHAR w = 0;
      // Three bytes are offered at most; the return value says how many the character took.
      int n = btk_mbtowc(&w, reinterpret_cast<const char*>(p), 3);
      // A byte sequence that cannot be converted ends the loop, so the text is cut there but still
      // terminated.
      if (n <= 0) break;
      *out++ = w;
      p += n;
    }
  }
  *out = 0;
  return dst;
}

// mode matters just for language 1, where 1 gives code page 932 bytes and other values give
// EUC-JP. dst must have room for 4 bytes per unit plus the terminator, since the code page call is
// told it has that much.
char* wstostr(char* dst, const WCHAR* src, int mode) {
  if (dst == nullptr || src == nullptr) {
    ctw_message("WSTOSTR :  Illegal NULL pointer !!!");
    return dst;
  }
  const int lang = lang_current();
  if (lang == 1)
    return mode == 1 ? unicode_str_to_multibyte_str(dst, src) : unicode_str_to_euc_str(dst, src);
  const size_t len = wlen(src);
  if (uses_code_page(lang)) {
    int n = ctw_wide_to_mb(lang_code_page(lang), src, static_cast<int>(len + 1), dst,
                           static_cast<int>(4 * len + 1), false);
    if (n <= 0) {
      report_cp_error("wstostr");
      dst[0] = 0;
    }
    return dst;
  }
  char* out = dst;
  const WCHAR* p = src;
  if (lang == 0) {
    for (; *p != 0; ++p) *out++ = *p == 0x20AC ? '\x80' : static_cast<char>(*p & 0xFF);
  } else {
    while (*p != 0) {
      // Without this the 0x01 and the units after it would be converted as characters, and the
      // escape would not come back from strtows as it went in.
      if (*p == 1) {
        p += copy_escape(p, out);
        continue;
      }
      int n = btk_wctomb(out, *p);
      // As in strtows, a unit that cannot be converted ends the text at that point.
      if (n <= 0) break;
      out += n;
      ++p;
    }
  }
  *out = 0;
  return dst;
}

WCHAR* str_to_wstr(WCHAR* dst, const char* src) {
  // The two modes report failure differently: Unicode mode returns null, while strtows returns
  // dst, possibly holding an empty or shortened text.
  if (!ctw_unicode_mode()) return strtows(dst, src);
  if (dst == nullptr || src == nullptr) return nullptr;
  // INT_MAX means that no real limit is passed on: the caller must have made dst large enough.
  return btk_native_to_wide(dst, INT_MAX, nullptr, src, -1) == 0 ? dst : nullptr;
}

char* wstr_to_str(char* dst, const WCHAR* src) {
  if (!ctw_unicode_mode()) return wstostr(dst, src, 0);
  if (dst == nullptr || src == nullptr) return nullptr;
  // As in str_to_wstr, the capacity passed is no real limit, so dst must be sized for the longest
  // result beforehand.
  return btk_wide_to_native(dst, INT_MAX, nullptr, src, -1) == 0 ? dst : nullptr;
}

WCHAR* str_to_wstr_dup(const char* src) {
  if (src == nullptr) return nullptr;
  // One wide unit per source byte is enough, as a character never takes more units than it had
  // bytes: four UTF-8 bytes become two units. "abc" gets 4 units with its terminator. The caller
  // owns the block.
  return converted_in<WCHAR>(getmem((std::strlen(src) + 1) * sizeof(WCHAR)),
                             [&](WCHAR* w) { return str_to_wstr(w, src); });
}

WCHAR* str_to_wstr_dup_in(memmgr_clump* clump, const char* src) {
  if (src == nullptr) return nullptr;
  // A failure frees the block: it is not left behind in the caller's manager.
  return converted_in<WCHAR>(memmgr_getmem(clump, (std::strlen(src) + 1) * sizeof(WCHAR)),
                             [&](WCHAR* w) { return str_to_wstr(w, src); });
}

char* wstr_to_str_dup(const WCHAR* src) {
  if (src == nullptr) return nullptr;
  // Allows 4 bytes per unit plus the terminator, so 3 units get 13 bytes. This is the same bound
  // that wstostr gives to the code page call.
  return converted_in<char>(getmem(4 * wlen(src) + 1), [&](char* s) { return wstr_to_str(s, src); });
}

char* wstr_to_str_dup_in(memmgr_arena* arena, const WCHAR* src) {
  // Without an arena the result is a block from getmem, which the caller has to free; with one it
  // belongs to the arena.
  if (arena == nullptr) return wstr_to_str_dup(src);
  if (src == nullptr) return nullptr;
  auto* s = static_cast<char*>(memmgr_arena_getmem(arena, 4 * wlen(src) + 1));
  if (s == nullptr) return nullptr;
  // A failed conversion returns null but does not give the block back, unlike str_to_wstr_dup_in,
  // which frees its block.
  return wstr_to_str(s, src);
}

int wstr_to_str_n(const WCHAR* src, char* dst, int size) {
  // The return codes are 92 for bad arguments, 65 for no memory, 11 for a failed conversion, 1 for
  // a result that does not fit and 0 for success.
  if (src == nullptr || dst == nullptr || size < 1) return 92;
  // Emptied first, so each later failure leaves an empty string in dst and not a partial one.
  dst[0] = 0;
  const size_t len = wlen(src);
  char local[4096];
  char* work = local;
  // The stack buffer serves up to 1023 units: 4 * 1023 + 1 = 4093 bytes, within 4096. From 1024
  // units on, the worst case would no longer fit.
  if (len >= 1024) {
    work = static_cast<char*>(getmem_null(4 * len + 8));
    if (work == nullptr) return 65;
  }
  int rc;
  if (wstr_to_str(work, src) == nullptr) {
    rc = 11;
  } else {
    size_t n = std::strlen(work);
    // The terminator needs a place too: "abc" with size 3 returns 1 and needs size 4.
    if (n >= static_cast<size_t>(size)) {
      rc = 1;
    } else {
      std::memcpy(dst, work, n + 1);
      rc = 0;
    }
  }
  if (work != local) freemem(work);
  return rc;
}

// ---- Japanese ---------------------------------------------------------------

WCHAR* euc_str_to_unicode_str(WCHAR* dst, const char* src) {
  if (dst == nullptr || src == nullptr) return dst;
  WCHAR* out = dst;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
  while (*p != 0) {
    if (*p == 1) {
      p += copy_escape(p, out);
      continue;
    }
    unsigned char bytes[2];
    int in = 1;  // source bytes taken
    int count = 1;  // bytes handed to the code page
    bytes[0] = p[0];
    // A two-byte character needs both bytes in 0xA1 to 0xFE. Code page 932 expects Shift_JIS, so
    // the pair loses its high bits and is recoded first: B0 A1 becomes 30 21 and then 88 9F.
    if (p[0] >= 0xA1 && p[0] <= 0xFE && p[1] >= 0xA1 && p[1] <= 0xFE) {
      jis_to_sjis(p[0] & 0x7F, p[1] & 0x7F, bytes);
      in = count = 2;
    } else if (p[0] == 0x8E && p[1] != 0) {
      in = 2;
      // After the single shift 0x8E comes half-width katakana, which code page 932 holds as the
      // bare second byte: 8E B1 is converted as B1 and gives U+FF71.
      if (p[1] >= 0xA1 && p[1] <= 0xDF) {
        bytes[0] = p[1];
      } else {
        // With another second byte, 0x8E stays in bytes[0] and both go to the code page as one
        // pair.
        bytes[1] = p[1];
        count = 2;
      }
    }
    WCHAR w[2] = {};
    int n = ctw_mb_to_wide(932, reinterpret_cast<const char*>(bytes), count, w, 2, true);
    // A character the code page cannot convert ends the text for every reader.
    *out++ = n == 1 ? w[0] : WCHAR{0};
    p += in;
  }
  *out = 0;
  return dst;
}

char* unicode_str_to_euc_str(char* dst, const WCHAR* src) {
  if (dst == nullptr || src == nullptr) return dst;
  return wide_to_932(dst, src, "unicode_str_to_euc_str",
                     [](char* out, const unsigned char* b, int n) {
                       // Code page 932 has half-width katakana as one byte; EUC-JP needs 0x8E
                       // before it, or the byte would read as the start of a two-byte character.
                       if (n == 1 && b[0] >= 0xA1 && b[0] <= 0xDF) {
                         *out++ = '\x8E';
                         *out++ = static_cast<char>(b[0]);
                       } else if (n == 2) {
                         unsigned char e[2];
                         sjis_to_eucjp(b[0], b[1], e);
                         *out++ = static_cast<char>(e[0]);
                         *out++ = static_cast<char>(e[1]);
                       } else {
                         // What is left, such as ASCII, has the same bytes in both encodings.
                         for (int i = 0; i < n; ++i) *out++ = static_cast<char>(b[i]);
                       }
                       return out;
                     });
}

char* unicode_str_to_multibyte_str(char* dst, const WCHAR* src) {
  if (dst == nullptr || src == nullptr) return dst;
  return wide_to_932(dst, src, "unicode_str_to_multibyte_str",
                     [](char* out, const unsigned char* b, int n) {
                       // The code page's bytes are already the wanted result, so this shares the
                       // walk of unicode_str_to_euc_str but skips the recoding.
                       for (int i = 0; i < n; ++i) *out++ = static_cast<char>(b[i]);
                       return out;
                     });
}

char* sjis_to_euc_dup(const char* src) {
  if (src == nullptr) return nullptr;
  const size_t len = std::strlen(src);
  auto* dst = static_cast<char*>(getmem(3 * len + 1));
  if (dst == nullptr) return nullptr;
  // One source byte becomes two at most (katakana gains 0x8E), so the bound of three per byte
  // leaves room to spare. The extra byte in the block is for the terminator, which put cannot
  // reach.
  const size_t bound = 3 * len;
  size_t o = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
  auto put = [&](unsigned char c) {
    if (o < bound) dst[o++] = static_cast<char>(c);
  };
  while (*p != 0 && o < bound) {
    const unsigned char c = p[0];
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF)) {
      // A lead byte at the very end is copied alone. Stepping on by 2 here would jump over the
      // terminator.
      if (p[1] == 0) {
        put(c);
        break;
      }
      // Outside this range the second byte is no trail byte, so both bytes are copied as they are.
      if (p[1] >= 0x40 && p[1] <= 0xFC) {
        unsigned char e[2];
        sjis_to_eucjp(c, p[1], e);
        put(e[0]);
        put(e[1]);
      } else {
        put(c);
        put(p[1]);
      }
      p += 2;
    } else if (c >= 0xA1 && c <= 0xDF) {
      put(0x8E);
      put(c);
      ++p;
    } else {
      put(c);
      ++p;
    }
  }
  dst[o] = 0;
  // Shrinks the block to the real length; if that gives null, the larger block is returned
  // instead. Either way the caller owns the result.
  char* fit = static_cast<char*>(relocmem(dst, o + 1));
  return fit != nullptr ? fit : dst;
}

// ---- transfer text ----------------------------------------------------------

namespace {

// Asked afresh on each call, unlike the case ranges, so a change of language takes effect at once.
// When false, the transfer functions hand the text to code page 0, the system's ANSI code page.
bool transfer_is_euc() { return !ctw_unicode_mode() && lang_current() == 1; }

// Collects a result of unknown length into a caller's buffer: the length
// always, the bytes while they fit.
template <typename Ch>
struct Collector {
  Ch* dst;
  int capacity;
  long long length = 0;
  void put(Ch c) {
    // length goes on counting when the buffer is full or absent, so a caller can pass a null dst
    // to learn the size needed.
    if (dst != nullptr && length < capacity) dst[length] = c;
    ++length;
  }
  int finish() {
    // The length is held in 64 bits so that this test can see a result that an int could not hold
    // together with its terminator.
    if (length > INT_MAX - 1) return -1;
    // The terminator is written if there is room for it: "abc" with capacity 3 is stored
    // unterminated, with capacity 4 it is terminated. Both return 3.
    if (dst != nullptr && length < capacity) dst[length] = 0;
    return static_cast<int>(length);
  }
};

// One EUC-JP character at p (n bytes left): the bytes it takes; its wide
// form in *w, and whether code page 932 has one.
int euc_char_to_wide(const unsigned char* p, long long n, WCHAR* w, bool* converted) {
  unsigned char bytes[2] = {p[0], 0};
  int in = 1;
  *converted = false;
  // n is tested before each further byte is read, because a text with an explicit length need not
  // have a terminator.
  if (p[0] >= 0xA1 && p[0] <= 0xFE && n >= 2 && p[1] >= 0xA1 && p[1] <= 0xFE) {
    jis_to_sjis(p[0] & 0x7F, p[1] & 0x7F, bytes);
    in = 2;
  } else if (p[0] == 0x8E && n >= 2 && p[1] >= 0xA1 && p[1] <= 0xDF) {
    // Half-width katakana after the single shift 2.
    bytes[0] = p[1];
    WCHAR out[2] = {};
    *converted = ctw_mb_to_wide(932, reinterpret_cast<const char*>(bytes), 1, out, 2, true) == 1;
    *w = out[0];
    return 2;
  } else if (p[0] == 0x8F && n >= 3 && p[1] >= 0xA1 && p[1] <= 0xFE && p[2] >= 0xA1 && p[2] <= 0xFE) {
    // The three bytes are taken as a whole; otherwise the last two would be read as a different
    // two-byte character. converted stays false.
    return 3;  // a JIS X 0212 character, which code page 932 cannot hold
  } else if (p[0] >= 0x80) {
    // Taking one byte lets the reading resume at the next byte, which may start a good character.
    return 1;  // a lead byte without its trail byte, or no EUC-JP byte at all
  }
  WCHAR out[2] = {};
  *converted = ctw_mb_to_wide(932, reinterpret_cast<const char*>(bytes), in, out, 2, true) == 1;
  *w = out[0];
  return in;
}

}  // namespace

// Returns the length without the terminator, or -1. Escapes get no special treatment here, unlike
// in wide_to_932.
int btk_wide_to_transfer_text(char* dst, int capacity, const WCHAR* src) {
  if (src == nullptr) return -1;
  if (!transfer_is_euc()) return ctw_wide_to_mb_blank(0, src, -1, dst, capacity);
  Collector<char> out{dst, capacity};
  for (const WCHAR* p = src; *p != 0;) {
    const int units = (*p >= 0xD800 && *p <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) ? 2 : 1;
    unsigned char b[4];
    const int n = ctw_wide_to_mb(932, p, units, reinterpret_cast<char*>(b), 4, true);
    p += units;
    // Recoded as in unicode_str_to_euc_str: katakana gets its 0x8E and a pair goes through
    // sjis_to_eucjp.
    if (n == 1 && b[0] >= 0xA1 && b[0] <= 0xDF) {
      out.put('\x8E');
      out.put(static_cast<char>(b[0]));
    } else if (n == 1) {
      out.put(static_cast<char>(b[0]));
    } else if (n == 2) {
      unsigned char e[2];
      sjis_to_eucjp(b[0], b[1], e);
      out.put(static_cast<char>(e[0]));
      out.put(static_cast<char>(e[1]));
    } else {
      // A character that code page 932 lacks becomes one blank, a surrogate pair included, and
      // nothing is reported.
      out.put(' ');
    }
  }
  return out.finish();
}

int btk_transfer_text_to_wide(const char* src, int length, WCHAR* dst, int capacity) {
  if (src == nullptr) return -1;
  // A negative length means text up to its terminator. With an explicit length the loop is bound
  // by n alone, so a zero byte inside does not end it.
  const long long n = length < 0 ? static_cast<long long>(std::strlen(src)) : length;
  if (!transfer_is_euc()) return ctw_mb_to_wide_skip(0, src, static_cast<int>(n), dst, capacity);
  Collector<WCHAR> out{dst, capacity};
  const auto* p = reinterpret_cast<const unsigned char*>(src);
  for (long long i = 0; i < n;) {
    WCHAR w = 0;
    bool converted = false;
    i += euc_char_to_wide(p + i, n - i, &w, &converted);
    // Characters without a wide form are dropped, whereas the other direction puts a blank in
    // their place.
    if (converted) out.put(w);
  }
  return out.finish();
}

// ---- case -------------------------------------------------------------------

void ctw_forget_case_ranges() {
  // Clears both remembered decisions, the wide and the byte-wise one. Without this call after a
  // change of language or mode, the case functions go on with the old ranges.
  g_ranges = CaseRanges{};
  g_byte_ranges = -1;
}

int lang_case_ranges_init() {
  if (!g_ranges.decided) {
    g_ranges.decided = true;
    if (ctw_unicode_mode()) {
      g_ranges.apply = true;
      // The Latin-1 letters of Unicode: 0xE0 to 0xFE are lower case and 0xC0 to 0xDE upper case,
      // 0x20 apart. The signs 0xF7 (division) and 0xD7 (multiplication) lie inside the ranges but
      // have no case.
      g_ranges.lower_lo = 0xE0, g_ranges.lower_hi = 0xFE, g_ranges.lower_ex = 0xF7;
      g_ranges.upper_lo = 0xC0, g_ranges.upper_hi = 0xDE, g_ranges.upper_ex = 0xD7;
    } else if (latin1_language(lang_current())) {
      g_ranges.apply = true;
      // The same letters as native bytes, each limit turned into its wide value, because
      // wchar_to_upper and wchar_to_lower compare wide characters.
      g_ranges.lower_lo = wide_of_byte(0xE0), g_ranges.lower_hi = wide_of_byte(0xFE);
      g_ranges.lower_ex = wide_of_byte(0xF7);
      g_ranges.upper_lo = wide_of_byte(0xC0), g_ranges.upper_hi = wide_of_byte(0xDE);
      g_ranges.upper_ex = wide_of_byte(0xD7);
    }
  }
  return g_ranges.apply ? 1 : 0;
}

WCHAR wchar_to_upper(WCHAR c) {
  // ASCII is settled first and needs no language decision. Beyond it, the ranges turn 0xE9 into
  // 0xC9 and leave 0xF7 as it is.
  if (c >= u'a' && c <= u'z') return static_cast<WCHAR>(c - 0x20);
  if (lang_case_ranges_init() && c >= g_ranges.lower_lo && c <= g_ranges.lower_hi &&
      c != g_ranges.lower_ex)
    return static_cast<WCHAR>(c - 0x20);
  return c;
}

WCHAR wchar_to_lower(WCHAR c) {
  if (c >= u'A' && c <= u'Z') return static_cast<WCHAR>(c + 0x20);
  // The first non-ASCII character to get here may be the one that settles the ranges; later ones
  // use the stored answer.
  if (lang_case_ranges_init() && c >= g_ranges.upper_lo && c <= g_ranges.upper_hi &&
      c != g_ranges.upper_ex)
    return static_cast<WCHAR>(c + 0x20);
  return c;
}

int wstr_to_upper(const WCHAR* src, WCHAR* dst) { return map_wide(src, dst, wchar_to_upper); }

int wstr_to_lower(const WCHAR* src, WCHAR* dst) { return map_wide(src, dst, wchar_to_lower); }

void wstr_to_lower_64(const WCHAR* src, WCHAR* dst) {
  if (src == nullptr || dst == nullptr) return;
  int i = 0;
  // Stops at 63 units so that the terminator fits into 64; longer text is cut.
  for (; i < 63 && src[i] != 0; ++i) dst[i] = wchar_to_lower(src[i]);
  dst[i] = 0;
}

void ConvertCase_BothEncodings(const char* src, char* dst, int mode) {
  if (src == nullptr || dst == nullptr) return;
  // Any mode other than 1 means lower case.
  const bool upper = mode == 1;
  bool high = false;
  for (const char* p = src; *p != 0; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) high = true;
  // Pure ASCII has the same bytes in both encodings, so it takes the byte loop below and needs no
  // memory. Only text with a byte from 0x80 up is converted to wide and back.
  if (ctw_unicode_mode() && high) {
    WCHAR* wide = nullptr;
    WCHAR* mapped = nullptr;
    int len = 0;
    bool ok = btk_conv_tbl.module_n2w_alloc(&wide, &len, src, -1) == 0 && wide != nullptr;
    if (ok) {
      mapped = static_cast<WCHAR*>(getmem_null((static_cast<size_t>(len) + 1) * sizeof(WCHAR)));
      ok = mapped != nullptr;
    }
    if (ok) {
      if (upper)
        wstr_to_upper(wide, mapped);
      else
        wstr_to_lower(wide, mapped);
      ok = btk_wide_to_native(dst, INT_MAX, nullptr, mapped, -1) == 0;
    }
    freemem(wide);
    freemem(mapped);
    if (!ok) {
      // On failure the text is passed on with its case unchanged. memmove is used because src and
      // dst may overlap.
      std::memmove(dst, src, std::strlen(src) + 1);
      ctw_err_crash("ConvertCase_BothEncodings", "conversion failed");
    }
    return;
  }
  const bool latin1 = byte_ranges_apply();
  size_t i = 0;
  for (; src[i] != 0; ++i) {
    unsigned char c = static_cast<unsigned char>(src[i]);
    if (upper) {
      // In the byte loop 0xE9 minus 0x20 is 0xC9, the same distance as for ASCII. Bytes from 0x80
      // up change just when byte_ranges_apply says so.
      if ((c >= 'a' && c <= 'z') || (latin1 && c >= 0xE0 && c <= 0xFE && c != 0xF7)) c -= 0x20;
    } else {
      if ((c >= 'A' && c <= 'Z') || (latin1 && c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
    }
    dst[i] = static_cast<char>(c);
  }
  dst[i] = 0;
}

void str_to_upper(const char* src, char* dst) { ConvertCase_BothEncodings(src, dst, 1); }
void str_to_lower(const char* src, char* dst) { ConvertCase_BothEncodings(src, dst, 0); }
