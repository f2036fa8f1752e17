// Number conversion: decimal digits of a double and the e, f and g layouts.
//
// Up to 17 significant digits come from a product with a power of ten of
// 128 bits; longer digit strings, fixed places and the few values that
// product cannot decide come from std::to_chars with a precision. Both give
// the exact decimal value of the double rounded once, halfway cases to even,
// without heap memory. This file lays the digits out the way the formatting
// engine wants them.
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "rtlcore/numconv.h"
#include "shortcopy.h"

const btk_special_texts<char> btk_special_texts_narrow = {"inf", "INF", "nan", "NAN"};
const btk_special_texts<char16_t> btk_special_texts_wide = {u"inf", u"INF", u"nan", u"NAN"};

namespace {

// The exact decimal expansion of a double has at most 767 significant
// digits, and none of them lies beyond 1074 places after the point.
constexpr int kMaxSignificant = 780;
constexpr int kMaxFixedPlaces = 1075;
static_assert(BTK_DTOA_BUFFER >= 2 + 309 + kMaxFixedPlaces + 2);

int fill_zeros(char* out, int n) {
  std::memset(out, '0', static_cast<size_t>(n));
  out[n] = 0;
  return n;
}

// ---- up to 17 significant digits without the exact expansion ---------------
//
// a = m x 2^e is scaled by a power of ten into an integer of n or n + 1
// digits with a fraction; the power's 128-bit significand, truncated, makes
// the 192-bit product a lower bound of the scaled value, below it by less
// than m (shifted to 64 bits) units of its last place. Only when a rounding
// boundary lies inside that gap, as the exact halfway points of integers
// do, is the exact expansion needed.

using u128 = unsigned __int128;

struct pow10_entry {
  std::uint64_t hi, lo;  // the significand, top bit set: 10^q ~ (hi:lo) x 2^exp2
  int exp2;
  bool exact;            // no bit of 10^q was cut
};

constexpr int kPowMin = -307;  // 17 digits of DBL_MAX
constexpr int kPowMax = 340;   // 17 digits of the least subnormal
constexpr int kPowCount = kPowMax - kPowMin + 1;

// Integers of 21 words; 10^340 x 2^128 and 2^1216 both fit.
constexpr int kWords = 21;
using wide_int = std::array<std::uint64_t, kWords>;

constexpr int bit_length(const wide_int& v) {
  for (int i = kWords - 1; i >= 0; --i)
    if (v[i] != 0) return 64 * i + 64 - std::countl_zero(v[i]);
  return 0;
}

constexpr std::uint64_t word_at(const wide_int& v, int bit) {  // bits [bit, bit + 64)
  const int w = bit / 64, off = bit % 64;
  std::uint64_t r = v[w] >> off;
  if (off != 0 && w + 1 < kWords) r |= v[w + 1] << (64 - off);
  return r;
}

// The top 128 bits of v, which stands for 10^q x 2^scale.
constexpr pow10_entry top_bits(const wide_int& v, int scale) {
  const int cut = bit_length(v) - 128;
  bool exact = true;
  for (int i = 0; i < cut; ++i) exact = exact && ((v[i / 64] >> (i % 64)) & 1) == 0;
  return {word_at(v, cut + 64), word_at(v, cut), cut - scale, exact};
}

constexpr std::array<pow10_entry, kPowCount> make_pow10() {
  std::array<pow10_entry, kPowCount> t{};
  wide_int v{};
  v[2] = 1;  // 10^0 x 2^128: every positive power keeps 128 bits or more
  for (int q = 0; q <= kPowMax; ++q) {
    t[static_cast<std::size_t>(q - kPowMin)] = top_bits(v, 128);
    std::uint64_t carry = 0;
    for (auto& w : v) {
      const u128 x = static_cast<u128>(w) * 10 + carry;
      w = static_cast<std::uint64_t>(x);
      carry = static_cast<std::uint64_t>(x >> 64);
    }
  }
  // floor(2^1216 / 10^k) by repeated division: the floors compose exactly.
  wide_int d{};
  d[19] = 1;
  for (int k = 1; k <= -kPowMin; ++k) {
    std::uint64_t rem = 0;
    for (int i = kWords - 1; i >= 0; --i) {
      const u128 x = (static_cast<u128>(rem) << 64) | d[static_cast<std::size_t>(i)];
      d[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(x / 10);
      rem = static_cast<std::uint64_t>(x % 10);
    }
    pow10_entry p = top_bits(d, 1216);
    p.exact = false;  // the division left a remainder
    t[static_cast<std::size_t>(-k - kPowMin)] = p;
  }
  return t;
}

// Made on first use: some compilers refuse a table this long as a constant
// expression, and a function's static is ready even for start-up code.
const std::array<pow10_entry, kPowCount>& pow10_table() {
  static const std::array<pow10_entry, kPowCount> table = make_pow10();
  return table;
}

constexpr std::array<std::uint64_t, 20> make_tens() {
  std::array<std::uint64_t, 20> t{};
  t[0] = 1;
  for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
  return t;
}
constexpr std::array<std::uint64_t, 20> kTens = make_tens();

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the n digits of v (less than 10^n) at out.
void put_digits(char* out, std::uint64_t v, int n) {
  char* p = out + n;
  while (p - out >= 2) {
    const auto pair = static_cast<std::size_t>(v % 100) * 2;
    v /= 100;
    p -= 2;
    p[0] = kDigitPairs[pair];
    p[1] = kDigitPairs[pair + 1];
  }
  if (p != out) *--p = static_cast<char>('0' + v);
}

// The first n (1 to 17) significant digits of a (finite, above zero) at
// buf[1] on, the exact value rounded once, halfway cases to even; false
// when the truncated power leaves the rounding undecided.
bool digits_e_scaled(char* buf, double a, int n, int* len, int* exp) {
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  const int field = static_cast<int>(bits >> 52);
  int e = -1074;
  if (field != 0) {
    m |= std::uint64_t{1} << 52;
    e = field - 1075;
  }
  const int lead = std::countl_zero(m);
  const std::uint64_t mn = m << lead;  // a = mn x 2^(e - lead)
  const int e2 = e + 63 - lead;        // a in [2^e2, 2^(e2 + 1))
  int dec = (e2 * 78913) >> 18;        // floor(e2 log10 2): a in [10^dec, 10^(dec + 2))
  const int q = n - 1 - dec;
  if (q < kPowMin || q > kPowMax) return false;
  const pow10_entry& p = pow10_table()[static_cast<std::size_t>(q - kPowMin)];

  const u128 lo = static_cast<u128>(mn) * p.lo;
  const u128 hi = static_cast<u128>(mn) * p.hi;
  const auto z0 = static_cast<std::uint64_t>(lo);
  const u128 mid = (lo >> 64) + static_cast<std::uint64_t>(hi);
  const auto z1 = static_cast<std::uint64_t>(mid);
  const std::uint64_t z2 = static_cast<std::uint64_t>(hi >> 64) + static_cast<std::uint64_t>(mid >> 64);
  // a x 10^q = (z2:z1:z0) x 2^-(128 + s): z2 holds the integer and s fraction bits.
  const int s = lead - e - p.exp2 - 128;
  if (s < 1 || s > 63) return false;
  std::uint64_t whole = z2 >> s;
  std::uint64_t y2 = z2 & ((std::uint64_t{1} << s) - 1);  // the dropped part, top word
  std::uint64_t h2 = std::uint64_t{1} << (s - 1);          // the halfway point, top word
  const std::uint64_t limit = kTens[static_cast<std::size_t>(n)];
  if (whole + 1 < limit / 10 || whole >= limit * 10) return false;
  if (whole >= limit) {  // n + 1 digits: the last one is dropped too
    y2 |= (whole % 10) << s;
    h2 = std::uint64_t{5} << s;
    whole /= 10;
    ++dec;
  }
  bool up;
  if (p.exact) {
    up = y2 > h2 || (y2 == h2 && ((z1 | z0) != 0 || (whole & 1) != 0));
  } else {
    // The scaled value lies in (Z, Z + mn): undecided when the halfway point does.
    const std::uint64_t top = z0 + mn;
    if (y2 == h2 - 1 && z1 == ~std::uint64_t{0} && top < z0 && top != 0) return false;
    up = y2 >= h2;
  }
  whole += up ? 1 : 0;
  if (whole == limit) {  // all nines rounded up: one more decimal place
    whole = limit / 10;
    ++dec;
  }
  put_digits(buf + 1, whole, n);
  buf[1 + n] = 0;
  *len = n;
  *exp = dec;
  return true;
}

// Mode 'e': count significant digits from buf[1] on.
int digits_e(char* buf, double a, int count, int* len) {
  char* out = buf + 1;
  if (count <= 0) {
    *out = 0;
    *len = 0;
    return 0;
  }
  int n = count < kMaxSignificant ? count : kMaxSignificant;
  if (a == 0) {
    *len = fill_zeros(out, n);
    return 0;
  }
  if (n <= 17) {
    int exp;
    if (digits_e_scaled(buf, a, n, len, &exp)) return exp;
  }
  // "d.ddde+XX" written at buf[0]: moving the first digit onto the point
  // leaves the digits contiguous from buf[1].
  auto r = std::to_chars(buf, buf + BTK_DTOA_BUFFER, a, std::chars_format::scientific, n - 1);
  char* e = r.ptr;
  while (*--e != 'e') {
  }
  int exp = 0;
  for (const char* p = e + 2; p < r.ptr; ++p) exp = exp * 10 + (*p - '0');
  if (e[1] == '-') exp = -exp;
  if (n > 1) {
    buf[1] = buf[0];
  } else {
    buf[1] = buf[0];
    e = buf + 2;
  }
  *e = 0;
  *len = n;
  return exp;
}

// Mode 'f': digits down to count places after the point, from buf[1] on.
// Leading zeros are dropped; a value that rounds to nothing gives "0".
int digits_f(char* buf, double a, int count, int* len, char** first) {
  char* out = buf + 1;
  *first = out;
  int places = count < kMaxFixedPlaces ? (count > 0 ? count : 0) : kMaxFixedPlaces;
  if (a == 0) {
    *len = fill_zeros(out, places + 1);
    return 0;
  }
  // Nothing kept before the rounding place: the first dropped digit alone
  // decides, so an exact half rounds up (the only such double is 0.5).
  if (places == 0 && a == 0.5) {
    out[0] = '1';
    out[1] = 0;
    *len = 1;
    return 0;
  }
  auto r = std::to_chars(out, buf + BTK_DTOA_BUFFER, a, std::chars_format::fixed, places);
  char* end = r.ptr;
  int int_digits = static_cast<int>(end - out);
  if (places > 0) {
    int_digits -= places + 1;
    std::memmove(out + int_digits, out + int_digits + 1, static_cast<size_t>(places));
    --end;
  }
  *end = 0;
  char* p = out;
  while (*p == '0' && p + 1 < end) ++p;
  if (*p == '0') {
    // Rounds to zero at this precision.
    out[1] = 0;
    *len = 1;
    return -places;
  }
  *first = p;
  *len = static_cast<int>(end - p);
  return int_digits - 1 - static_cast<int>(p - out);
}

int dtoa(char* buf, char** first, double value, int count, int* negative, int mode, int* len) {
  *negative = std::signbit(value) ? 1 : 0;
  double a = std::fabs(value);
  if (mode == 'f') return digits_f(buf, a, count, len, first);
  *first = buf + 1;
  return digits_e(buf, a, count, len);
}

template <typename CharT>
void widen(CharT* dst, const char* src, int len) {
  for (int i = 0; i <= len; ++i) dst[i] = static_cast<CharT>(static_cast<unsigned char>(src[i]));
}

template <typename CharT>
struct layout {
  CharT* p;
  void put(CharT c) { *p++ = c; }
  void zeros(int n) {
    for (; n > 0; --n) *p++ = '0';
  }
  void copy(const char* s, int n) {
    if constexpr (sizeof(CharT) == 1) {
      if (n <= 32)
        shortcopy::copy(p, s, static_cast<std::size_t>(n));
      else
        std::memcpy(p, s, static_cast<std::size_t>(n));
      p += n;
    } else {
      for (int i = 0; i < n; ++i) *p++ = static_cast<CharT>(s[i]);
    }
  }
  // Digits [from, to) of the string, '0' where the string is shorter.
  void digits(const char* d, int nd, int from, int to) {
    const int have = (to < nd ? to : nd) - from;
    if (have > 0) {
      copy(d + from, have);
      from += have;
    }
    zeros(to - from);
  }
  void exponent(int letter, int x) {
    put(static_cast<CharT>(letter));
    put(x < 0 ? '-' : '+');
    unsigned v = x < 0 ? -static_cast<unsigned>(x) : static_cast<unsigned>(x);
    if (v >= 100) {  // at most 324
      put(static_cast<CharT>('0' + v / 100));
      v %= 100;
    }
    copy(kDigitPairs + 2 * v, 2);
  }
};

template <typename CharT>
int format_double(btk_pf_desc<CharT>* desc, CharT** out, const btk_special_texts<CharT>* texts) {
  double value = desc->arg->value.d;
  bool upper = desc->conv >= 'A' && desc->conv <= 'Z';
  if (!std::isfinite(value)) {
    if (std::isinf(value)) {
      if (value < 0) desc->sign = '-';
      *out = const_cast<CharT*>(upper ? texts->inf_upper : texts->inf_lower);
    } else {
      *out = const_cast<CharT*>(upper ? texts->nan_upper : texts->nan_lower);
    }
    return 3;
  }

  int c = upper ? desc->conv + ('a' - 'A') : desc->conv;
  int prec = desc->precision;
  bool alt = (desc->flags & BTK_PF_ALT) != 0;
  char buf[BTK_DTOA_BUFFER];
  char* d;
  int nd;
  int negative;
  int exp = dtoa(buf, &d, value, c == 'f' ? prec : (c == 'e' ? prec + 1 : prec), &negative,
                 c == 'f' ? 'f' : 'e', &nd);
  int point = (c == 'f' && d[0] == '0' && value != 0) ? 1 - prec : exp + 1;

  // -0.0, and a tiny negative value that shows only zeros, print unsigned.
  if (negative) {
    bool shows_zero = value == 0 || (std::fabs(value) < 1e-30 && nd == 1 && d[0] == '0');
    if (!shows_zero) desc->sign = '-';
  }

  layout<CharT> o{*out};
  if (c == 'g') {
    int shown = prec;  // significant digits the g layout shows
    if (!alt) {
      while (nd > 1 && d[nd - 1] == '0') --nd;
      shown = nd;
    }
    if (point < -3 || point > prec) {
      o.digits(d, nd, 0, 1);
      if (shown > 1 || alt) o.put('.');
      o.digits(d, nd, 1, shown);
      o.exponent(upper ? 'E' : 'e', point - 1);
    } else if (point <= 0) {
      o.put('0');
      o.put('.');
      o.zeros(-point);
      o.digits(d, nd, 0, shown);
    } else if (point < shown) {
      o.digits(d, nd, 0, point);
      o.put('.');
      o.digits(d, nd, point, shown);
    } else {
      o.digits(d, nd, 0, shown);
      o.zeros(point - shown);
      if (alt) o.put('.');
    }
  } else if (c == 'e') {
    o.digits(d, nd, 0, 1);
    if (prec > 0 || alt) o.put('.');
    o.digits(d, nd, 1, prec + 1);
    o.exponent(upper ? 'E' : 'e', point - 1);
  } else if (point <= 0) {
    o.put('0');
    if (prec > 0 || alt) o.put('.');
    int lead = -point < prec ? -point : prec;
    o.zeros(lead);
    o.digits(d, nd, 0, prec - lead);
  } else {
    o.digits(d, nd, 0, point);
    if (prec > 0 || alt) o.put('.');
    o.digits(d, nd, point, point + prec);
  }
  *o.p = 0;
  return static_cast<int>(o.p - *out);
}

}  // namespace

int btk_dtoa_digits(char* buf, char** first, double value, int count, int* negative, int mode) {
  int len;
  return dtoa(buf, first, value, count, negative, mode, &len);
}

int btk_dtoa_digits_w(char16_t* buf, char16_t** first, double value, int count, int* negative,
                      int mode) {
  char tmp[BTK_DTOA_BUFFER];
  char* f;
  int len;
  int exp = dtoa(tmp, &f, value, count, negative, mode, &len);
  widen(buf + 1, f, len);
  *first = buf + 1;
  return exp;
}

char* btk_dtoa_fixed(char* buf, double value, int* precision, char** first, int* point,
                     int* negative) {
  int len;
  int exp = dtoa(buf, first, value, *precision, negative, 'f', &len);
  *point = ((*first)[0] == '0' && value != 0) ? 1 - *precision : exp + 1;
  *precision = len;
  return *first;
}

char16_t* btk_dtoa_fixed_w(char16_t* buf, double value, int* precision, char16_t** first,
                           int* point, int* negative) {
  char tmp[BTK_DTOA_BUFFER];
  char* f;
  int len;
  int exp = dtoa(tmp, &f, value, *precision, negative, 'f', &len);
  *point = (f[0] == '0' && value != 0) ? 1 - *precision : exp + 1;
  *precision = len;
  widen(buf + 1, f, len);
  *first = buf + 1;
  return *first;
}

int btk_format_double(btk_pf_desc<char>* desc, char** out, const btk_special_texts<char>* texts) {
  return format_double(desc, out, texts);
}

int btk_format_double_w(btk_pf_desc<char16_t>* desc, char16_t** out,
                        const btk_special_texts<char16_t>* texts) {
  return format_double(desc, out, texts);
}
