// The native character tables: built once by the locale set-up for a native
// encoding that is not UTF-8, searched by the table codecs and the legacy
// wide converters.
#include "intl/nattables.h"

#include <unicode/uset.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwchar>

#include "intl/lang.h"
#include "intl/uconverter.h"
#include "lang_internal.h"

// Builds four sorted tables for the native encoding, two pairing 16-bit wide values with byte
// sequences and two pairing them with code points, and converts wide text to bytes through them. A
// build frees the previous tables, fills unsorted arrays from ICU's round-trip sets, patches the
// entries for byte 0xA4 and the euro by index, and sorts last, since sorting invalidates those
// indexes. Wide values come from a mbtowc/wctomb pair that may be the C library, an ICU converter
// or an installed override. Results go to btk_ntables and g_locale. Lookups are binary searches,
// so they need a table sorted by the field searched for.
btk_native_tables btk_ntables{};

using intl::g_encodings;
using intl::g_languages;
using intl::g_locale;

namespace {

btk_native_clib g_clib_override{};
bool g_clib_overridden = false;

// ---- the C library's view ---------------------------------------------------

// The C library itself, when its locale uses the native encoding.
int crt_mbtowc(char16_t* out, const char* s, size_t n, void*) {
  // A fresh state for each call, so every sequence is read as if it began in the initial shift
  // state and nothing carries over from a failed call.
  std::mbstate_t st{};
  wchar_t wc = 0;
  const size_t r = std::mbrtowc(&wc, s, n, &st);
  // Invalid (-1), incomplete (-2) and NUL (0) all count as failure, so a positive result is always
  // the number of bytes used.
  if (r == static_cast<size_t>(-1) || r == static_cast<size_t>(-2) || r == 0) return -1;
  if (static_cast<unsigned long>(wc) > 0xFFFF) return -1;
  *out = static_cast<char16_t>(wc);
  return static_cast<int>(r);
}

int crt_wctomb(char* out, char16_t wc, void*) {
  std::mbstate_t st{};
  // wcrtomb may write up to MB_LEN_MAX bytes while callers here supply 8, so it writes to a local
  // buffer first and the length is checked before the copy.
  char buf[MB_LEN_MAX > 8 ? MB_LEN_MAX : 8];
  const size_t r = std::wcrtomb(buf, static_cast<wchar_t>(wc), &st);
  if (r == static_cast<size_t>(-1) || r > 8) return -1;
  std::memcpy(out, buf, r);
  return static_cast<int>(r);
}

// The native converter standing in for the C library (a converter of its
// own, so the cache is untouched).
int icu_mbtowc(char16_t* out, const char* s, size_t n, void* ctx) {
  // Succeeds only if all n bytes together decode to exactly one UTF-16 unit. A surrogate pair
  // gives k == 2 and two characters also give 2, so both are refused, and the return value on
  // success is n itself.
  auto* cnv = static_cast<UConverter*>(ctx);
  UChar u[4];
  UErrorCode e = U_ZERO_ERROR;
  const int32_t k = ucnv_toUChars(cnv, u, 4, s, static_cast<int32_t>(n), &e);
  if (U_FAILURE(e) || k != 1) return -1;
  *out = u[0];
  return static_cast<int>(n);
}

int icu_wctomb(char* out, char16_t wc, void* ctx) {
  auto* cnv = static_cast<UConverter*>(ctx);
  if (U16_IS_SURROGATE(wc)) return -1;
  UErrorCode e = U_ZERO_ERROR;
  const UChar u = wc;
  const int32_t k = ucnv_fromUChars(cnv, out, 8, &u, 1, &e);
  if (U_FAILURE(e) || k <= 0) return -1;
  return k;
}

// Whether the C library's locale (its name says the code set) uses the
// same encoding as the native converter.
bool crt_uses(UConverter* native) {
  // Takes the code set from between the dot and any "@" of the locale name, so
  // "de_DE.ISO-8859-1@euro" gives "ISO-8859-1". A name without a dot is accepted only for C and
  // POSIX, taken as US-ASCII.
  const char* name = g_locale.system_name;
  char set[64] = "";
  if (const char* dot = std::strchr(name, '.')) {
    const size_t n = std::strcspn(dot + 1, "@");
    if (n == 0 || n >= sizeof set) return false;
    std::memcpy(set, dot + 1, n);
    set[n] = 0;
  } else if (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) {
    std::strcpy(set, "US-ASCII");
  } else {
    return false;
  }
  UErrorCode e = U_ZERO_ERROR;
  UConverter* c = ucnv_open(set, &e);
  if (U_FAILURE(e)) {
    if (c) ucnv_close(c);
    return false;
  }
  e = U_ZERO_ERROR;
  // Aliases differ in spelling, so both sides are compared by the name ICU reports for the opened
  // converter, not by the text of the locale name.
  const char* a = ucnv_getName(c, &e);
  const char* b = ucnv_getName(native, &e);
  const bool same = U_SUCCESS(e) && std::strcmp(a, b) == 0;
  ucnv_close(c);
  return same;
}

// Chooses one source of wide values for a whole build: the override if installed, else the C
// library if it shares the native encoding, else a private ICU converter. The destructor closes
// only that private converter. Copying is disabled because two copies would close it twice.
struct Clib {
  btk_native_clib view{};
  UConverter* own = nullptr;

  explicit Clib(UConverter* native) {
    if (g_clib_overridden) {
      view = g_clib_override;
      return;
    }
    if (native && crt_uses(native)) {
      view = {crt_mbtowc, crt_wctomb, nullptr};
      return;
    }
    UErrorCode e = U_ZERO_ERROR;
    own = g_encodings[0].name ? ucnv_open(g_encodings[0].name, &e) : nullptr;
    if (own) {
      e = U_ZERO_ERROR;
      // With the STOP callbacks an unmappable character is reported as an error. ICU's default
      // would substitute another character, which would then enter the tables as a real mapping.
      ucnv_setToUCallBack(own, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
      e = U_ZERO_ERROR;
      ucnv_setFromUCallBack(own, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
    }
    view = {icu_mbtowc, icu_wctomb, own};
  }
  ~Clib() {
    if (own) ucnv_close(own);
  }
  Clib(const Clib&) = delete;
  Clib& operator=(const Clib&) = delete;

  int mbtowc(char16_t* out, const uint8_t* s, size_t n) {
    // A null context matters only for the ICU functions, which would use it as a converter. The C
    // library functions ignore it, and an override may legitimately leave it null.
    if (view.mbtowc == nullptr || (view.ctx == nullptr && view.mbtowc == icu_mbtowc)) return -1;
    return view.mbtowc(out, reinterpret_cast<const char*>(s), n, view.ctx);
  }
  int wctomb(uint8_t* out, char16_t wc) {
    if (view.wctomb == nullptr || (view.ctx == nullptr && view.wctomb == icu_wctomb)) return -1;
    return view.wctomb(reinterpret_cast<char*>(out), wc, view.ctx);
  }
};

// ---- sorting ----------------------------------------------------------------

bool by_wide(const btk_byte_entry& a, const btk_byte_entry& b) { return a.wide < b.wide; }
// Bytes compare as signed values, so 0x80 to 0xFF sort before 0x00 to 0x7F: {0x81, 0x40} precedes
// {0x41}, as -127 is less than 65. Any binary search of this table must compare the same way.
bool by_bytes(const btk_byte_entry& a, const btk_byte_entry& b) {
  for (int k = 0; k < 4; ++k) {
    const int d = static_cast<int8_t>(a.bytes[k]) - static_cast<int8_t>(b.bytes[k]);
    if (d != 0) return d < 0;
  }
  return false;
}
bool cp_by_wide(const btk_cp_entry& a, const btk_cp_entry& b) { return a.wide < b.wide; }
// Code points lie between 0 and 0x10FFFF, so the difference cannot overflow.
bool cp_by_cp(const btk_cp_entry& a, const btk_cp_entry& b) { return a.cp - b.cp < 0; }

template <class T>
T* table(size_t n) {
  return static_cast<T*>(getmem_null(n * sizeof(T)));  // zero-filled
}

// Every code point of a set, ascending (strings left out).
template <class F>
void for_each_cp(const USet* set, F&& f) {
  UErrorCode e = U_ZERO_ERROR;
  const int32_t items = uset_getItemCount(set);
  for (int32_t i = 0; i < items; ++i) {
    UChar32 lo, hi;
    e = U_ZERO_ERROR;
    const int32_t len = uset_getItem(set, i, &lo, &hi, nullptr, 0, &e);
    // Length 0 marks a range from lo to hi; a string item reports its own length and is skipped.
    if (len != 0 || U_FAILURE(e)) continue;
    for (UChar32 c = lo; c <= hi; ++c) f(c);
  }
}

int from_cp(UConverter* cnv, UChar32 c, uint8_t* out, int cap) {
  UChar u[2];
  int32_t n = 0;
  UBool err = false;
  U16_APPEND(u, n, 2, c, err);
  if (err) return -1;
  UErrorCode e = U_ZERO_ERROR;
  const int32_t k = ucnv_fromUChars(cnv, reinterpret_cast<char*>(out), cap, u, n, &e);
  // The result must leave room for ICU's terminator: with cap 8, at most 7 bytes are accepted.
  if (U_FAILURE(e) || e == U_STRING_NOT_TERMINATED_WARNING || k <= 0 || k >= cap) return -1;
  return k;
}

constexpr int kNone = -1;

// Records which special characters a pass met and at which index. An index addresses the same
// character in all the arrays of that pass, and holds only until they are sorted.
struct Flags {
  bool florin = false, mb_euro = false, wc_euro = false, uc_euro = false;
  int florin_at = kNone, mb_euro_at = kNone, wc_euro_at = kNone, uc_euro_at = kNone;
};

// ---- first pass -------------------------------------------------------------
// The byte tables, and the code-point tables when the native encoding is
// the current language's own.

struct Built {
  btk_byte_entry* bw = nullptr;  // bytes by wide
  btk_byte_entry* bb = nullptr;  // bytes by bytes
  btk_cp_entry* cw = nullptr;    // code points by wide
  btk_cp_entry* cc = nullptr;    // code points by code point
  int count = 0;
  int cp_count = 0;
  int mismatches = 0;
};

// Fills the byte tables and, if the native encoding is also the language's compatible legacy one,
// the code-point tables. After a failed allocation it returns early with some pointers possibly
// set; i18n_native_tables_build then frees an incomplete pair.
void first_pass(UConverter* native, Clib& clib, Built& b, Flags& f, bool* multibyte,
                uint16_t* wide_a4) {
  const intl::LanguageRecord& cur = g_languages[0];
  const int assumed = cur.assumed_native;
  const bool has_euro = g_encodings[assumed].euro_byte != 0;
  uint8_t euro = 0;
  if (has_euro) {
    uint8_t buf[8];
    // The euro byte is whatever single byte the wide-character functions give for U+20AC, such as
    // 0xA4 under ISO-8859-15. If they fail or give several bytes, 0x80 is used.
    euro = clib.wctomb(buf, 0x20AC) == 1 ? buf[0] : 0x80;
    g_encodings[0].euro_byte = euro;
    g_encodings[assumed].euro_byte = euro;
    g_locale.euro_byte = euro;
    btk_ntables.euro_byte = euro;
  }
  *multibyte = false;
  // Without a converter no table can be built, but the euro byte has already been published.
  if (native == nullptr) return;
  *multibyte = ucnv_getMaxCharSize(native) > 1;
  *wide_a4 = 0xA4;
  if (!*multibyte) {
    const uint8_t a4 = 0xA4;
    char16_t w;
    if (clib.mbtowc(&w, &a4, 1) == 1) *wide_a4 = w;
  }

  USet* set = uset_openEmpty();
  UErrorCode e = U_ZERO_ERROR;
  ucnv_getUnicodeSet(native, set, UCNV_ROUNDTRIP_SET, &e);
  const size_t n = U_SUCCESS(e) ? static_cast<size_t>(uset_size(set)) : 0;
  // Two spare entries, for a 0xA4 entry and a euro entry that the set may not supply.
  b.bw = table<btk_byte_entry>(n + 2);
  b.bb = table<btk_byte_entry>(n + 2);
  const bool with_cp = cur.assumed_native == cur.legacy && cur.compatible;
  if (with_cp) {
    b.cw = table<btk_cp_entry>(n + 2);
    b.cc = table<btk_cp_entry>(n + 2);
  }
  if (!b.bw || !b.bb || (with_cp && (!b.cw || !b.cc))) {
    uset_close(set);
    return;
  }
  auto append = [&](uint16_t wide, const uint8_t* bytes, int len, int32_t cp) {
    btk_byte_entry be{wide, {0, 0, 0, 0}};
    std::memcpy(be.bytes, bytes, static_cast<size_t>(len));
    b.bw[b.count] = be;
    b.bb[b.count] = be;
    if (with_cp) {
      b.cw[b.count] = {wide, cp};
      b.cc[b.count] = {wide, cp};
    }
    return b.count++;
  };
  for_each_cp(set, [&](UChar32 m) {
    // Stops at n so that the two spare entries stay free for the appends after the loop.
    if (static_cast<size_t>(b.count) >= n) return;
    uint8_t bytes[8];
    const int k = from_cp(native, m, bytes, 8);
    if (k <= 0) return;
    char16_t w;
    // The wide-character functions must consume exactly the bytes ICU produced. If they disagree,
    // the character is counted as a mismatch and left out of the tables.
    if (clib.mbtowc(&w, bytes, static_cast<size_t>(k)) != k) {
      ++b.mismatches;
      return;
    }
    const int at = b.count;
    // In a multibyte encoding 0xA4 may be just the first byte of a longer character, so it is
    // looked for only in single-byte ones.
    if (!*multibyte && bytes[0] == 0xA4) {
      f.florin = true;
      f.florin_at = at;
    }
    if (has_euro) {
      if (k == 1 && bytes[0] == euro) {
        f.mb_euro = true;
        f.mb_euro_at = at;
      }
      if (w == 0x20AC) {
        f.wc_euro = true;
        f.wc_euro_at = at;
      }
    }
    if (m == 0x20AC) {
      f.uc_euro = true;
      f.uc_euro_at = at;
    }
    // NUL is the terminator, never part of a character of the tables.
    if (k > 4 || std::memchr(bytes, 0, static_cast<size_t>(k)) != nullptr) return;
    append(w, bytes, k, m);
  });
  uset_close(set);

  // The byte 0xA4 of a single-byte encoding always has an entry.
  int a4_at = f.florin_at;
  if (!*multibyte && !f.florin) {
    const uint8_t a4 = 0xA4;
    a4_at = append(*wide_a4, &a4, 1, 0);
  }
  // The euro byte stands for U+20AC.
  int euro_at = kNone;
  if (has_euro) {
    // If no character uses the euro byte, an entry is added for it with wide 0 and code point 0,
    // to be filled in below.
    euro_at = f.mb_euro ? f.mb_euro_at : append(0, &euro, 1, 0);
    b.bb[euro_at].wide = 0x20AC;
    if (!f.wc_euro) {
      // No entry has the wide value U+20AC yet, so the euro byte's entry takes it. If the byte
      // 0x80 had decoded to U+0080, it now stands for the euro in both directions.
      b.bw[euro_at].wide = 0x20AC;
      f.wc_euro = f.mb_euro;
    } else if (f.wc_euro_at != euro_at) {
      // Another entry already encodes U+20AC. Wide 0 takes this one out of the by-wide search,
      // avoiding a duplicate key, and the code-point patches below then go to the other entry.
      b.bw[euro_at].wide = 0;
      euro_at = f.wc_euro_at;
    }
  }
  if (with_cp) {
    if (!*multibyte && a4_at != kNone) {
      // The code-point tables are not mirror images here: searched by wide value, the 0xA4
      // character gives U+20AC, while the other table files it under code point 0xA4.
      b.cw[a4_at].cp = 0x20AC;
      if (f.florin) {
        b.cc[a4_at].cp = 0xA4;
      } else {
        b.cw[a4_at].wide = *wide_a4;
        b.cc[a4_at].wide = *wide_a4;
        b.cc[a4_at].cp = 0;
      }
    }
    // Must follow the 0xA4 patch. When 0xA4 is itself the euro byte, as in ISO-8859-15, both
    // indexes are equal and the code point 0xA4 just stored has to be replaced by U+20AC.
    if (euro_at != kNone) {
      // Still false only when the entry was appended for the euro byte, so its wide value is the
      // placeholder 0.
      if (!f.wc_euro) {
        b.cw[euro_at].wide = 0x20AC;
        b.cc[euro_at].wide = 0x20AC;
      }
      b.cw[euro_at].cp = 0x20AC;
      // If U+20AC already has an entry elsewhere, this one gets code point 0, so that the
      // by-code-point table holds no second U+20AC key.
      b.cc[euro_at].cp = f.uc_euro && f.uc_euro_at != euro_at ? 0 : 0x20AC;
    }
    b.cp_count = b.count;
  }
}

// ---- second pass: the code-point tables from the legacy encoding ------------

void second_pass(UConverter* legacy, UConverter* native, Clib& clib, Built& b, Flags& f,
                 bool multibyte, uint16_t wide_a4) {
  f = Flags{};
  USet* ls = uset_openEmpty();
  USet* ns = uset_openEmpty();
  UErrorCode e = U_ZERO_ERROR;
  ucnv_getUnicodeSet(legacy, ls, UCNV_ROUNDTRIP_SET, &e);
  e = U_ZERO_ERROR;
  ucnv_getUnicodeSet(native, ns, UCNV_ROUNDTRIP_SET, &e);
  const size_t l = static_cast<size_t>(uset_size(ls));
  const size_t k = static_cast<size_t>(uset_size(ns));
  // Both sizes were taken before this removal, so the capacity is an upper bound. What stays in ns
  // is the native-only characters.
  uset_removeAll(ns, ls);
  // One more than k + l + 1: the 0xA4 and the euro entries may both be new.
  const size_t cap = k + l + 2;
  b.cw = table<btk_cp_entry>(cap);
  b.cc = table<btk_cp_entry>(cap);
  if (!b.cw || !b.cc) {
    freemem(b.cw);
    freemem(b.cc);
    b.cw = b.cc = nullptr;
    uset_close(ls);
    uset_close(ns);
    return;
  }
  int count = 0;
  // The two tables may need different wide values for one code point, hence two parameters.
  // Returns the index used, or kNone when the arrays are full.
  auto append = [&](uint16_t by_cp_wide, uint16_t by_wide_wide, int32_t cp) {
    if (static_cast<size_t>(count) >= cap) return kNone;
    b.cc[count] = {by_cp_wide, cp};
    b.cw[count] = {by_wide_wide, cp};
    return count++;
  };
  for_each_cp(ls, [&](UChar32 m) {
    // Wide values are 16 bits, so characters beyond the BMP have no place in these tables.
    if (m > 0xFFFF) return;
    uint8_t lb[8];
    const int lk = from_cp(legacy, m, lb, 8);
    if (lk <= 0) return;
    // The wide value is found by converting the legacy bytes to native bytes and decoding those.
    // If either step fails, the code point itself is kept.
    char16_t wide = static_cast<char16_t>(m);
    bool fallback = false;
    if (m >= 0x80) {
      char nb[16];
      char* t = nb;
      const char* src = reinterpret_cast<const char*>(lb);
      UChar pivot[16];
      UChar* ps = pivot;
      UChar* pt = pivot;
      UErrorCode ce = U_ZERO_ERROR;
      ucnv_convertEx(native, legacy, &t, nb + sizeof nb, &src, src + lk, pivot, &ps, &pt,
                     pivot + 16, true, true, &ce);
      char16_t w;
      if (U_SUCCESS(ce) && t > nb &&
          clib.mbtowc(&w, reinterpret_cast<const uint8_t*>(nb), static_cast<size_t>(t - nb)) ==
              t - nb)
        wide = w;
      if (wide != m) {
        ++g_locale.fallback_wide_chars;
        // Tells whether the differing wide value is also a character in its own right. Say U+2013
        // comes back as 0x2D: it is still found by code point and gives 0x2D, but its by-wide key
        // becomes 0, so searching for 0x2D finds the hyphen and not U+2013.
        fallback = uset_contains(ls, wide) || uset_contains(ns, wide);
      }
    }
    const int at = count;
    if (!multibyte && lb[0] == 0xA4) {
      f.florin = true;
      f.florin_at = at;
    }
    // This pass takes the byte 0x80 as the euro position, whatever euro byte the first pass
    // determined.
    if (lk == 1 && lb[0] == 0x80) {
      f.mb_euro = true;
      f.mb_euro_at = at;
    }
    if (m == 0x20AC) {
      f.uc_euro = true;
      f.uc_euro_at = at;
    }
    append(wide, fallback ? 0 : wide, m);
  });

  int a4_at = f.florin_at;
  if (!multibyte && !f.florin) a4_at = append(0, 0, 0);
  const int euro_at = f.mb_euro ? f.mb_euro_at : append(0, 0, 0);
  if (euro_at != kNone) {
    // The legacy encoding has no euro, so the 0x80 entry becomes one in both tables. With
    // ISO-8859-1 this replaces U+0080.
    if (!f.uc_euro) {
      b.cc[euro_at] = {0x20AC, 0x20AC};
      b.cw[euro_at] = {0x20AC, 0x20AC};
    } else if (f.uc_euro_at != euro_at) {
      // The euro has its own entry, which is made to give U+20AC. The 0x80 entry gets key 0 in
      // both tables and so no longer answers for its character.
      b.cc[f.uc_euro_at].wide = 0x20AC;
      b.cw[euro_at].wide = 0;
      b.cc[euro_at].cp = 0;
    }
  }
  if (!multibyte && a4_at != kNone) {
    b.cw[a4_at].cp = 0x20AC;
    if (f.florin) {
      b.cc[a4_at].cp = 0xA4;
    } else {
      b.cw[a4_at].wide = wide_a4;
      b.cc[a4_at].wide = wide_a4;
      b.cc[a4_at].cp = 0;
    }
  }
  // Characters of the native encoding that the legacy one lacks.
  for_each_cp(ns, [&](UChar32 m) {
    if (m > 0xFFFF) return;
    uint8_t nb[8];
    const int nk = from_cp(native, m, nb, 8);
    if (nk <= 0) return;
    char16_t w;
    if (clib.mbtowc(&w, nb, static_cast<size_t>(nk)) != nk) return;
    // Counted only if the entry was stored, so the counter matches the table.
    if (append(w, w, m) != kNone) ++g_locale.extra_wide_chars;
  });
  uset_close(ls);
  uset_close(ns);
  b.cp_count = count;
  if (count > 0) {
    // Shrinks the arrays to the entries used. If that yields null, the larger block stays in use.
    // The count check above avoids a request for zero bytes.
    if (auto* r = static_cast<btk_cp_entry*>(relocmem(b.cw, count * sizeof(btk_cp_entry)))) b.cw = r;
    if (auto* r = static_cast<btk_cp_entry*>(relocmem(b.cc, count * sizeof(btk_cp_entry)))) b.cc = r;
  }
}

}  // namespace

// Takes effect at the next build, where Clib reads it. The structure is copied but the object its
// ctx points to is not, so that must outlive the builds; null removes the override.
void i18n_native_tables_set_clib(const btk_native_clib* view) {
  g_clib_overridden = view != nullptr;
  g_clib_override = view ? *view : btk_native_clib{};
}

// Invalidates every entry pointer obtained from a search. The reset leaves null tables with count
// 0, on which the searches simply find nothing.
void i18n_native_tables_free() {
  freemem(btk_ntables.bytes_by_wide);
  freemem(btk_ntables.bytes_by_bytes);
  freemem(btk_ntables.cp_by_wide);
  freemem(btk_ntables.cp_by_cp);
  btk_ntables = btk_native_tables{};
}

void i18n_native_tables_build() {
  // Freed before the locale check, so switching to a Unicode locale leaves no tables of the former
  // encoding behind.
  i18n_native_tables_free();
  if (g_locale.is_unicode_locale) return;
  g_locale.fallback_wide_chars = 0;
  g_locale.extra_wide_chars = 0;

  UErrorCode e = U_ZERO_ERROR;
  UConverter* native = btk_converter_take(0, &e);
  // The converter passed in is used only to compare encodings and stays owned by this function;
  // Clib opens its own when it needs one.
  Clib clib(native);
  Built b;
  Flags f;
  bool multibyte = false;
  uint16_t wide_a4 = 0xA4;
  first_pass(native, clib, b, f, &multibyte, &wide_a4);

  const intl::LanguageRecord& cur = g_languages[0];
  // The exact opposite of the first pass's condition for code-point tables, so cw and cc are never
  // allocated by both passes.
  if (native && b.bw && b.bb && (cur.assumed_native != cur.legacy || !cur.compatible)) {
    UConverter* legacy = btk_converter_take(cur.legacy, &e);
    if (legacy) {
      second_pass(legacy, native, clib, b, f, multibyte, wide_a4);
      btk_converter_release(legacy, cur.legacy);
    }
    f.wc_euro = false;
  }
  if (native) btk_converter_release(native, 0);

  // Each pair is kept or dropped as a whole, so users never see one table of a pair without the
  // other.
  if (b.cw && b.cc) {
    // Equal keys occur, since several patched entries may have key 0; a stable sort keeps them in
    // the order they were added.
    std::stable_sort(b.cw, b.cw + b.cp_count, cp_by_wide);
    std::stable_sort(b.cc, b.cc + b.cp_count, cp_by_cp);
  } else {
    freemem(b.cw);
    freemem(b.cc);
    b.cw = b.cc = nullptr;
    b.cp_count = 0;
  }
  if (b.bw && b.bb) {
    std::stable_sort(b.bw, b.bw + b.count, by_wide);
    std::stable_sort(b.bb, b.bb + b.count, by_bytes);
  } else {
    freemem(b.bw);
    freemem(b.bb);
    b.bw = b.bb = nullptr;
    b.count = 0;
  }
  // Assigned field by field because the first pass has already stored euro_byte in btk_ntables;
  // replacing the whole structure would lose it.
  btk_ntables.bytes_by_wide = b.bw;
  btk_ntables.bytes_by_bytes = b.bb;
  btk_ntables.byte_count = b.count;
  btk_ntables.cp_by_wide = b.cw;
  btk_ntables.cp_by_cp = b.cc;
  btk_ntables.cp_count = b.cp_count;
  btk_ntables.wide_a4 = wide_a4;
  btk_ntables.multibyte = multibyte;

  g_locale.multibyte = multibyte;
  g_locale.table_size = b.count;
  g_locale.table_mismatches = b.mismatches;
  g_locale.has_florin = f.florin;
  g_locale.has_mb_euro = f.mb_euro;
  g_locale.has_wc_euro = f.wc_euro;
  g_locale.has_uc_euro = f.uc_euro;
}

// ---- searches ---------------------------------------------------------------

namespace {

// Binary search of a table sorted by the field key picks out.
template <class Entry, class Key, class KeyOf>
const Entry* find_sorted(const Entry* t, int count, Key key, KeyOf key_of) {
  int lo = 0, hi = count - 1;
  while (t && lo <= hi) {
    // Rounds up, and both branches exclude mid, so the range shrinks at each step. With duplicate
    // keys the first one probed is returned: for two equal entries, mid is 1 and the second is
    // found.
    const int mid = (lo + hi + 1) / 2;
    const Key at = key_of(t[mid]);
    if (at == key) return &t[mid];
    if (at < key)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return nullptr;
}

}  // namespace

const btk_byte_entry* btk_table_find_wide(const btk_byte_entry* t, int count, uint16_t wide) {
  return find_sorted(t, count, wide, [](const btk_byte_entry& e) { return e.wide; });
}

const btk_cp_entry* btk_table_find_cp_by_wide(const btk_cp_entry* t, int count, uint16_t wide) {
  return find_sorted(t, count, wide, [](const btk_cp_entry& e) { return e.wide; });
}

const btk_cp_entry* btk_table_find_cp(const btk_cp_entry* t, int count, int32_t cp) {
  return find_sorted(t, count, cp, [](const btk_cp_entry& e) { return e.cp; });
}

// ---- table-driven steps -----------------------------------------------------

namespace {

// Length is not stored: it is the count of bytes before the first zero, at most 4, so {0x82, 0xA0,
// 0, 0} gives 2. This works because sequences containing a NUL byte are kept out of the tables.
int entry_length(const btk_byte_entry* e) {
  int len = 0;
  while (len < 4 && e->bytes[len] != 0) ++len;
  return len;
}

}  // namespace

// Returns the byte length of the last character converted, 0 for empty input, or a BTK_CVT code.
// The table must be the one sorted by wide value. On an error *in stays at the unit that failed,
// and the output before it is kept.
int i18n_table_wide_to_bytes(uint8_t** out, const uint8_t* out_end, const char16_t** in,
                             const char16_t* in_end, const btk_byte_entry* table, int count) {
  int last = 0;
  while (*in < in_end) {
    const char16_t u = **in;
    if (u < 0x80) {
      if (*out == out_end) return BTK_CVT_FULL;
      *(*out)++ = static_cast<uint8_t>(u);
      ++*in;
      last = 1;
      continue;
    }
    const btk_byte_entry* e = btk_table_find_wide(table, count, u);
    if (e == nullptr) return BTK_CVT_INVALID;
    const int len = entry_length(e);
    for (int k = 0; k < len; ++k) {
      // Space is checked per byte, so a character may be cut: with one byte left, a two-byte
      // character stores its first byte and returns BTK_CVT_FULL, with *out advanced but *in still
      // on that unit.
      if (*out == out_end) return BTK_CVT_FULL;
      *(*out)++ = e->bytes[k];
    }
    ++*in;
    last = len;
  }
  return last;
}

int i18n_table_wide_to_bytes_whole(uint8_t** out, const uint8_t* out_end, const char16_t** in,
                                   const char16_t* in_end, const btk_byte_entry* table,
                                   int count) {
  int last = 0;
  while (*in < in_end) {
    const char16_t u = **in;
    if (u < 0x80) {
      if (*out == out_end) return BTK_CVT_FULL;
      *(*out)++ = static_cast<uint8_t>(u);
      ++*in;
      last = 1;
      continue;
    }
    const btk_byte_entry* e = btk_table_find_wide(table, count, u);
    if (e == nullptr) return BTK_CVT_INVALID;
    const int len = entry_length(e);
    // Checked for the whole character before anything is written, so on BTK_CVT_FULL the output
    // ends at a character boundary and the call can resume from *in with a new buffer.
    if (out_end - *out < len) return BTK_CVT_FULL;
    std::memcpy(*out, e->bytes, static_cast<size_t>(len));
    *out += len;
    ++*in;
    last = len;
  }
  return last;
}

// Measures what the conversion would write without writing it. The lengths are added to *total,
// which is not cleared here, so the caller must initialise it and can sum over several calls.
int i18n_table_wide_length(size_t* total, const char16_t** in, const char16_t* in_end,
                           const btk_byte_entry* table, int count) {
  int last = 0;
  while (*in < in_end) {
    const char16_t u = **in;
    if (u < 0x80) {
      last = 1;
    } else {
      const btk_byte_entry* e = btk_table_find_wide(table, count, u);
      if (e == nullptr) return BTK_CVT_INVALID;
      last = entry_length(e);
    }
    *total += static_cast<size_t>(last);
    ++*in;
  }
  return last;
}

int i18n_table_wide_to_bytes_grow(btkCvtAccumulator<uint8_t>& acc, const char16_t** in,
                                  const char16_t* in_end, const btk_byte_entry* table,
                                  int count) {
  int last = 0;
  while (*in < in_end) {
    const char16_t u = **in;
    // For units from 0x80 up this truncated value is not used, because b is redirected to the
    // table entry.
    uint8_t one = static_cast<uint8_t>(u);
    const uint8_t* b = &one;
    int len = 1;
    if (u >= 0x80) {
      const btk_byte_entry* e = btk_table_find_wide(table, count, u);
      if (e == nullptr) return BTK_CVT_INVALID;
      b = e->bytes;
      len = entry_length(e);
    }
    // *in moves only after the append succeeds, so on BTK_CVT_NOMEM it still points at the unit
    // that was not stored.
    if (!acc.Append(b, static_cast<size_t>(len))) return BTK_CVT_NOMEM;
    ++*in;
    last = len;
  }
  return last;
}
