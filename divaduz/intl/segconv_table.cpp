// The table-driven segment converters: native code-page bytes and the C
// library's wide values (table codec), and legacy wide text to and from
// Unicode (legacy decoder and encoder), through the native character tables.
#include <unicode/utf16.h>

#include <cstring>

#include "intl/encconv.h"
#include "intl/nattables.h"
#include "intl/segconv.h"

namespace {

// Fixed, counting and growing outputs behind one interface: Emit(units, k)
// writes all k or answers BTK_CVT_FULL / BTK_CVT_NOMEM.
template <class D>
struct FixedOut {
  D* d;
  size_t room;
  // Counts only units really stored. The codecs report it through *w after a failure as well, so
  // it then gives the length of the converted prefix.
  size_t pos = 0;
  int Emit(const D* u, size_t k) {
    // pos never exceeds room, so the subtraction can't wrap. A character of several units is
    // refused whole, never split.
    if (room - pos < k) return BTK_CVT_FULL;
    for (size_t i = 0; i < k; ++i) d[pos + i] = u[i];
    pos += k;
    return 0;
  }
};
template <class D>
struct CountOut {
  size_t n = 0;
  // Ignores the units and can't fail, so a counting pass stops only on invalid input.
  int Emit(const D*, size_t k) {
    n += k;
    return 0;
  }
};
template <class D>
struct GrowOut {
  btkCvtAccumulator<D>& acc;
  // Append reports failure as false; turning it into BTK_CVT_NOMEM keeps it distinct from a full
  // buffer once btk_cvt_status maps it.
  int Emit(const D* u, size_t k) { return acc.Append(u, k) ? 0 : BTK_CVT_NOMEM; }
};

// Runs one conversion loop for all three kinds of output, so writing, counting and growing agree
// on lengths and errors. The remaining length is passed as an int, so n must fit in one.
template <class Out>
int native_to_wide(const uint8_t* s, size_t n, Out& out) {
  size_t i = 0;
  while (i < n) {
    char16_t u;
    const int r = btk_table_bytes_to_wide(s + i, static_cast<int>(n - i), &u);
    if (r < 0) return r;
    const int e = out.Emit(&u, 1);
    if (e != 0) return e;
    // r is the number of source bytes taken, at least 1 on success, which is what makes the loop
    // end.
    i += static_cast<size_t>(r);
  }
  return 0;
}

// One code point as UTF-16 units or UTF-8 bytes.
int cp_units(uint32_t cp, char16_t* out) { return btk_cp_to_utf16(cp, out, 2); }
// The type of the buffer selects the encoding. The rooms 2 and 4 are the longest forms of a code
// point, so a negative result here means an invalid value, not lack of space.
int cp_units(uint32_t cp, uint8_t* out) { return btk_cp_to_utf8(cp, out, 4); }

// Maps each legacy unit by itself, without pairing surrogates. D has to be named by the caller
// because it appears only in the body and can't be deduced from Out.
template <class D, class Out>
int legacy_to_unicode(const char16_t* s, size_t n, Out& out) {
  for (size_t i = 0; i < n; ++i) {
    const char16_t w = s[i];
    D buf[4];
    int k;
    if (w < 0x80) {
      buf[0] = static_cast<D>(w);
      k = 1;
    } else {
      const btk_cp_entry* e =
          btk_table_find_cp_by_wide(btk_ntables.cp_by_wide, btk_ntables.cp_count, w);
      // The sign is tested before the cast below, which would turn a negative entry into a huge
      // code point. A unit with no usable entry ends the conversion; there is no substitution in
      // this direction.
      if (e == nullptr || e->cp <= 0) return BTK_CVT_INVALID;
      k = cp_units(static_cast<uint32_t>(e->cp), buf);
      if (k < 0) return BTK_CVT_INVALID;
    }
    const int r = out.Emit(buf, static_cast<size_t>(k));
    if (r != 0) return r;
  }
  return 0;
}

}  // namespace

// ---- table codec ------------------------------------------------------------

int btkCvtTableCodec::Open() {
  status = 0;
  return 0;
}

// The converted length goes to *w on failure too, and status keeps the same result that is
// returned.
int btkCvtTableCodec::Fixed(const uint8_t* s, size_t n, char16_t* d, size_t room, size_t,
                            size_t* w) {
  FixedOut<char16_t> out{d, room};
  status = native_to_wide(s, n, out);
  *w = out.pos;
  return status;
}

// The unnamed char16_t carries no value; it only lets overload resolution pick the output type. On
// bad input *count holds the units before it.
int btkCvtTableCodec::Count(const uint8_t* s, size_t n, char16_t, size_t* count) {
  CountOut<char16_t> out;
  status = native_to_wide(s, n, out);
  *count = out.n;
  return status;
}

int btkCvtTableCodec::Grow(const uint8_t* s, size_t n, btkCvtAccumulator<char16_t>& acc) {
  GrowOut<char16_t> out{acc};
  status = native_to_wide(s, n, out);
  return status;
}

int btkCvtTableCodec::Fixed(const char16_t* s, size_t n, uint8_t* d, size_t room, size_t,
                            size_t* w) {
  const char16_t* in = s;
  uint8_t* o = d;
  // Both helpers advance o through its address, so the difference o - d below gives the bytes
  // written whichever one ran.
  const int r = fill_to_end
                    ? i18n_table_wide_to_bytes(&o, d + room, &in, s + n, btk_ntables.bytes_by_wide,
                                               btk_ntables.byte_count)
                    : i18n_table_wide_to_bytes_whole(&o, d + room, &in, s + n,
                                                     btk_ntables.bytes_by_wide,
                                                     btk_ntables.byte_count);
  *w = static_cast<size_t>(o - d);
  // Only a negative result is an error; a positive one is folded to 0 so that callers can test
  // status against zero.
  status = r < 0 ? r : 0;
  return status;
}

// Same table and source range as the writing overloads, but the bytes are only added up in total.
int btkCvtTableCodec::Count(const char16_t* s, size_t n, uint8_t, size_t* count) {
  const char16_t* in = s;
  size_t total = 0;
  const int r = i18n_table_wide_length(&total, &in, s + n, btk_ntables.bytes_by_wide,
                                       btk_ntables.byte_count);
  *count = total;
  status = r < 0 ? r : 0;
  return status;
}

int btkCvtTableCodec::Grow(const char16_t* s, size_t n, btkCvtAccumulator<uint8_t>& acc) {
  const char16_t* in = s;
  const int r = i18n_table_wide_to_bytes_grow(acc, &in, s + n, btk_ntables.bytes_by_wide,
                                              btk_ntables.byte_count);
  status = r < 0 ? r : 0;
  return status;
}

// ---- legacy decoder ---------------------------------------------------------

int btkCvtLegacyDecoder::Open() {
  status = 0;
  return 0;
}

// Passes the output type explicitly; the UTF-8 overload below differs only in that type and so in
// the size of its result.
int btkCvtLegacyDecoder::Fixed(const char16_t* s, size_t n, char16_t* d, size_t room, size_t,
                               size_t* w) {
  FixedOut<char16_t> out{d, room};
  status = legacy_to_unicode<char16_t>(s, n, out);
  *w = out.pos;
  return status;
}

int btkCvtLegacyDecoder::Fixed(const char16_t* s, size_t n, uint8_t* d, size_t room, size_t,
                               size_t* w) {
  FixedOut<uint8_t> out{d, room};
  status = legacy_to_unicode<uint8_t>(s, n, out);
  *w = out.pos;
  return status;
}

// Counts UTF-16 units, while the next overload counts UTF-8 bytes: a legacy unit mapped to U+20AC
// adds 1 here and 3 there.
int btkCvtLegacyDecoder::Count(const char16_t* s, size_t n, char16_t, size_t* count) {
  CountOut<char16_t> out;
  status = legacy_to_unicode<char16_t>(s, n, out);
  *count = out.n;
  return status;
}

int btkCvtLegacyDecoder::Count(const char16_t* s, size_t n, uint8_t, size_t* count) {
  CountOut<uint8_t> out;
  status = legacy_to_unicode<uint8_t>(s, n, out);
  *count = out.n;
  return status;
}

int btkCvtLegacyDecoder::Grow(const char16_t* s, size_t n, btkCvtAccumulator<char16_t>& acc) {
  GrowOut<char16_t> out{acc};
  status = legacy_to_unicode<char16_t>(s, n, out);
  return status;
}

// ---- legacy encoder ---------------------------------------------------------

int btkCvtLegacyEncoder::Open() {
  status = 0;
  return 0;
}

// Writes the legacy form of one code point, or its replacement, and returns the unit count. units
// holds the same character in UTF-16 for the escape writer; out must have room for 16 units, as
// the buffers of both loops below do.
int btkCvtLegacyEncoder::Map(uint32_t cp, const char16_t* units, int n_units, char16_t* out) {
  const btk_cp_entry* e =
      btk_table_find_cp(btk_ntables.cp_by_cp, btk_ntables.cp_count, static_cast<int32_t>(cp));
  // A wide value of 0 counts as no mapping, the same as a missing row.
  if (e != nullptr && e->wide != 0) {
    out[0] = e->wide;
    return 1;
  }
  // subst selects the fallback: 0 refuses the character, -1 writes it as an escape, and another
  // value is itself the replacement unit.
  if (subst == 0) return BTK_CVT_INVALID;
  int k;
  if (subst == -1) {
    char text[16];
    k = btk_escape_b_write(units, n_units, text);
    // Through uint8_t, because a signed char of 0x80 or more would otherwise extend to 0xFFxx.
    for (int i = 0; i < k; ++i) out[i] = static_cast<uint8_t>(text[i]);
  } else {
    out[0] = static_cast<char16_t>(subst);
    k = 1;
  }
  // Reached only after a substitution. lossy may be null, and a value that is already nonzero is
  // kept.
  if (lossy && *lossy == 0) *lossy = 1;
  return k;
}

namespace {

// Encodes UTF-16 text, sending ASCII past Map and handing it surrogate pairs as one code point.
template <class Out>
int wide_to_legacy(btkCvtLegacyEncoder& enc, const char16_t* s, size_t n, Out& out) {
  for (size_t i = 0; i < n;) {
    const char16_t u = s[i];
    char16_t buf[16];
    int k;
    size_t step = 1;
    if (u < 0x80) {
      buf[0] = u;
      k = 1;
    } else if (U16_IS_SURROGATE(u)) {
      // The bound is tested before s[i + 1] is read. A lone surrogate is an error even when subst
      // is set, because Map is never asked about it.
      if (!U16_IS_LEAD(u) || i + 1 >= n || !U16_IS_TRAIL(s[i + 1])) return BTK_CVT_INVALID;
      k = enc.Map(U16_GET_SUPPLEMENTARY(u, s[i + 1]), s + i, 2, buf);
      step = 2;
    } else {
      k = enc.Map(u, s + i, 1, buf);
    }
    if (k < 0) return k;
    const int r = out.Emit(buf, static_cast<size_t>(k));
    if (r != 0) return r;
    // Moves by two after a pair, so its trail unit isn't taken for a lone surrogate on the next
    // round.
    i += step;
  }
  return 0;
}

template <class Out>
int utf8_to_legacy(btkCvtLegacyEncoder& enc, const uint8_t* s, size_t n, Out& out) {
  for (size_t i = 0; i < n;) {
    uint32_t cp;
    // Never returns 0, since btk_utf8_decode turns an empty result into an error; i therefore
    // advances on each round.
    const int len = btk_utf8_decode(s + i, static_cast<int>(n - i), &cp);
    if (len < 0) return BTK_CVT_INVALID;
    char16_t buf[16];
    int k;
    if (cp < 0x80) {
      buf[0] = static_cast<char16_t>(cp);
      k = 1;
    } else {
      char16_t units[2];
      // Rebuilds the UTF-16 form that Map needs for an escape, so a character is passed on in the
      // same form from UTF-8 as from UTF-16 input.
      const int nu = btk_cp_to_utf16(cp, units, 2) == 2 ? 2 : 1;
      if (nu == 1) units[0] = static_cast<char16_t>(cp);
      k = enc.Map(cp, units, nu, buf);
    }
    if (k < 0) return k;
    const int r = out.Emit(buf, static_cast<size_t>(k));
    if (r != 0) return r;
    i += static_cast<size_t>(len);
  }
  return 0;
}

}  // namespace

int btkCvtLegacyEncoder::Fixed(const char16_t* s, size_t n, char16_t* d, size_t room, size_t,
                               size_t* w) {
  FixedOut<char16_t> out{d, room};
  status = wide_to_legacy(*this, s, n, out);
  *w = out.pos;
  return status;
}

int btkCvtLegacyEncoder::Fixed(const uint8_t* s, size_t n, char16_t* d, size_t room, size_t,
                               size_t* w) {
  FixedOut<char16_t> out{d, room};
  status = utf8_to_legacy(*this, s, n, out);
  *w = out.pos;
  return status;
}

// Counting runs Map as well, so it already sets *lossy when a character needs a substitute.
int btkCvtLegacyEncoder::Count(const char16_t* s, size_t n, char16_t, size_t* count) {
  CountOut<char16_t> out;
  status = wide_to_legacy(*this, s, n, out);
  *count = out.n;
  return status;
}

int btkCvtLegacyEncoder::Count(const uint8_t* s, size_t n, char16_t, size_t* count) {
  CountOut<char16_t> out;
  status = utf8_to_legacy(*this, s, n, out);
  *count = out.n;
  return status;
}

int btkCvtLegacyEncoder::Grow(const uint8_t* s, size_t n, btkCvtAccumulator<char16_t>& acc) {
  GrowOut<char16_t> out{acc};
  status = utf8_to_legacy(*this, s, n, out);
  return status;
}
