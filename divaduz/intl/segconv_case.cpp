// The case mapper: ICU's full lower- and upper-case mapping of each code
// point, with the neighbouring characters of the segment as context and the
// case rules of the current language.
#include <unicode/utf16.h>

#include <cstring>

#include "icu_ucase.h"
#include "intl/segconv.h"
#include "intl/utf8.h"
#include "lang_internal.h"

namespace {

// ICU's case context over UTF-16 text.
UChar32 wide_context_next(void* context, int8_t dir) {
  auto* c = static_cast<btk_case_context*>(context);
  const auto* s = static_cast<const UChar*>(c->p);
  // A nonzero dir starts a new walk at the edge of the character being mapped. A zero dir goes on
  // from index in the direction kept in c->dir, so index has to survive between calls.
  if (dir < 0) {
    c->index = c->cp_start;
    c->dir = dir;
  } else if (dir > 0) {
    c->index = c->cp_limit;
    c->dir = dir;
  } else {
    dir = c->dir;
  }
  UChar32 cp;
  if (dir < 0) {
    if (c->start < c->index) {
      U16_PREV(s, c->start, c->index, cp);
      return cp;
    }
  } else if (c->index < c->limit) {
    U16_NEXT(s, c->index, c->limit, cp);
    return cp;
  }
  // The walk has reached the edge of the segment in its direction.
  return U_SENTINEL;
}

// One code point's mapping as UTF-16 units (at most 31); its count.
int map_cp(bool upper, UChar32 c, UCaseContextIterator* iter, btk_case_context* ctx, int32_t loc,
           char16_t* out) {
  const UChar* str = nullptr;
  const int32_t r = upper ? ucase_toFullUpper(c, iter, ctx, &str, loc)
                          : ucase_toFullLower(c, iter, ctx, &str, loc);
  // A negative result means the character has no mapping and holds its complement: '1' gives ~0x31
  // = -50, and ~-50 is 0x31 again.
  if (r < 0) c = ~r;
  // A small result is the length of a string in str: upper-casing U+00DF gives 2 and "SS". Zero
  // means the character is dropped.
  if (r >= 0 && r <= kUcaseMaxStringLength) {
    std::memcpy(out, str, static_cast<size_t>(r) * sizeof(char16_t));
    return r;
  }
  // A larger result is the mapped code point itself: 'A' lowers to 0x61 = 97, which is above 31.
  if (r > kUcaseMaxStringLength) c = r;
  if (c < 0x10000) {
    out[0] = static_cast<char16_t>(c);
    return 1;
  }
  // U+10400 lowers to U+10428, written as D801 DC28.
  out[0] = U16_LEAD(c);
  out[1] = U16_TRAIL(c);
  return 2;
}

// Wide text, each character handed to emit(units, count) whole; emit
// answers BTK_CVT_FULL / BTK_CVT_NOMEM to stop.
template <class Emit>
int map_wide(bool upper, int32_t loc, const char16_t* s, size_t n, Emit&& emit) {
  btk_case_context ctx{};
  ctx.p = s;
  // The context spans the whole segment, since rules such as the final sigma look at characters on
  // both sides.
  ctx.start = 0;
  ctx.limit = static_cast<int32_t>(n);
  char16_t buf[kUcaseMaxStringLength + 2];
  size_t i = 0;
  while (i < n) {
    UChar32 c = s[i];
    size_t len = 1;
    int k;
    if (U16_IS_SURROGATE(c)) {
      // The bounds test comes first, so a lead unit at the end of the segment counts as lone.
      if (U16_IS_LEAD(c) && i + 1 < n && U16_IS_TRAIL(s[i + 1])) {
        c = U16_GET_SUPPLEMENTARY(c, s[i + 1]);
        len = 2;
      }
    }
    if (len == 1 && U16_IS_SURROGATE(c)) {
      buf[0] = s[i];  // a lone surrogate passes unchanged
      k = 1;
    } else {
      // Both edges must be set before each mapping, because the context walks start from them.
      ctx.cp_start = static_cast<int32_t>(i);
      ctx.cp_limit = static_cast<int32_t>(i + len);
      k = map_cp(upper, c, wide_context_next, &ctx, loc, buf);
    }
    const int r = emit(buf, static_cast<size_t>(k));
    if (r != 0) return r;
    i += len;
  }
  return 0;
}

// UTF-8 text likewise; an invalid byte passes unchanged.
template <class Emit>
int map_utf8(bool upper, int32_t loc, const uint8_t* s, size_t n, Emit&& emit) {
  btk_case_context ctx{};
  ctx.p = s;
  ctx.start = 0;
  ctx.limit = static_cast<int32_t>(n);
  char16_t units[kUcaseMaxStringLength + 2];
  uint8_t buf[4 * (kUcaseMaxStringLength + 2)];
  size_t i = 0;
  while (i < n) {
    uint32_t cp;
    // The decoder gets the bytes left, and a negative length marks an invalid sequence, of which
    // one byte is passed on.
    const int len = btk_utf8_decode(s + i, static_cast<int>(n - i), &cp);
    size_t k = 0;
    size_t step;
    if (len < 0) {
      buf[k++] = s[i];
      step = 1;
    } else {
      ctx.cp_start = static_cast<int32_t>(i);
      ctx.cp_limit = static_cast<int32_t>(i) + len;
      const int m = map_cp(upper, static_cast<UChar32>(cp), btk_utf8_iterator_next, &ctx, loc,
                           units);
      for (int j = 0; j < m;) {
        uint32_t c = units[j];
        // A pair is joined before encoding, otherwise its halves would be encoded as two separate
        // characters.
        if (U16_IS_LEAD(c) && j + 1 < m && U16_IS_TRAIL(units[j + 1])) {
          c = U16_GET_SUPPLEMENTARY(c, units[j + 1]);
          j += 2;
        } else {
          ++j;
        }
        const int b = btk_cp_to_utf8(c, buf + k, static_cast<int>(sizeof buf - k));
        if (b > 0) k += static_cast<size_t>(b);
      }
      // Input and output lengths can differ: under the root rules U+0130 takes 2 bytes and lowers
      // to 69 CC 87, 3 bytes.
      step = static_cast<size_t>(len);
    }
    const int r = emit(buf, k);
    if (r != 0) return r;
    i += step;
  }
  return 0;
}

// Writes a character's mapping whole or not at all, so pos stays on a character boundary. With
// room 1, "SS" gives BTK_CVT_FULL and leaves pos as it was.
template <class D>
struct FixedEmit {
  D* d;
  size_t room;
  size_t pos = 0;
  int operator()(const D* u, size_t k) {
    if (room - pos < k) return BTK_CVT_FULL;
    std::memcpy(d + pos, u, k * sizeof(D));
    pos += k;
    return 0;
  }
};

}  // namespace

// Sets loc_cache, which the conversions below pass to ICU, so it has to run before them.
int btkCvtCaseMapper::Open() {
  status = 0;
  const intl::LanguageRecord& cur = intl::g_languages[0];
  props = cur.casemap;
  locale[0] = 0;
  if (cur.posix) {
    size_t k = 0;
    // Keeps the part before the first separator: "tr_TR" becomes "tr".
    while (cur.posix[k] && cur.posix[k] != '-' && cur.posix[k] != '_' && k < sizeof locale - 1) {
      locale[k] = cur.posix[k];
      ++k;
    }
    locale[k] = 0;
    if (k >= 4) locale[0] = 0;  // no language code: the root rules
  }
  loc_cache = ucase_getCaseLocale(locale);
  // Turkish and Lithuanian rules change ASCII letters too: Turkish 'i' uppers to U+0130, so a
  // plain ASCII mapping would be wrong there.
  ascii_direct_ = loc_cache != kUcaseLocTurkish && loc_cache != kUcaseLocLithuanian;
  return 0;
}

int btkCvtCaseMapper::Fixed(const char16_t* s, size_t n, char16_t* d, size_t room, size_t,
                            size_t* w) {
  FixedEmit<char16_t> e{d, room};
  // The emitter is passed as an lvalue and bound by reference, so e.pos holds the count
  // afterwards, also when the output was full.
  status = map_wide(upper, loc_cache, s, n, e);
  *w = e.pos;
  return status;
}

int btkCvtCaseMapper::Fixed(const uint8_t* s, size_t n, uint8_t* d, size_t room, size_t,
                            size_t* w) {
  FixedEmit<uint8_t> e{d, room};
  status = map_utf8(upper, loc_cache, s, n, e);
  *w = e.pos;
  return status;
}

// Runs the same mapping as Fixed without storing it, so the total is the room Fixed needs. The
// emitter returns 0 throughout, so the walk reaches the end.
int btkCvtCaseMapper::Count(const char16_t* s, size_t n, char16_t, size_t* count) {
  size_t total = 0;
  status = map_wide(upper, loc_cache, s, n, [&](const char16_t*, size_t k) {
    total += k;
    return 0;
  });
  *count = total;
  return status;
}

int btkCvtCaseMapper::Count(const uint8_t* s, size_t n, uint8_t, size_t* count) {
  size_t total = 0;
  status = map_utf8(upper, loc_cache, s, n, [&](const uint8_t*, size_t k) {
    total += k;
    return 0;
  });
  *count = total;
  return status;
}

// A failed Append stops the walk with BTK_CVT_NOMEM; what earlier characters appended is not taken
// back here.
int btkCvtCaseMapper::Grow(const char16_t* s, size_t n, btkCvtAccumulator<char16_t>& acc) {
  status = map_wide(upper, loc_cache, s, n, [&](const char16_t* u, size_t k) {
    return acc.Append(u, k) ? 0 : BTK_CVT_NOMEM;
  });
  return status;
}

int btkCvtCaseMapper::Grow(const uint8_t* s, size_t n, btkCvtAccumulator<uint8_t>& acc) {
  // The bytes of one source character go to a single Append call, however many units its mapping
  // has.
  status = map_utf8(upper, loc_cache, s, n, [&](const uint8_t* u, size_t k) {
    return acc.Append(u, k) ? 0 : BTK_CVT_NOMEM;
  });
  return status;
}
