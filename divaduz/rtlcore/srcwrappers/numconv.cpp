// Number conversion: decimal digits of a double and the e, f and g layouts.
//
// The digits come from std::to_chars with a precision, which yields the
// exact decimal value of the double rounded once, halfway cases to even,
// without big-integer work or heap memory. This file turns its text into a
// digit string with an exponent and lays the string out the way the
// formatting engine wants it.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

#include "rtlcore/numconv.h"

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

// The first n significant digits of a (finite, above zero) from its
// shortest round-trip digits, at buf[1] on, when those decide them; false
// when only the exact expansion can.
//
// s is the shortest decimal that reads back as a, so no decimal with fewer
// digits lies in a's rounding interval, which holds both a and s. With at
// least n + 2 digits in s, no n-digit halfway point (n + 1 digits) lies
// between them, and s rounds to n digits as a does; s has no trailing zeros,
// so it is never exactly halfway. With at most n digits, s lies on the
// n-digit grid and differs from a by at most half a unit in the last place,
// which for a normal double and n <= 15 is less than half of the grid's
// step: a rounds to s itself.
bool digits_e_shortest(char* buf, double a, int n, int* len, int* exp) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, a, std::chars_format::scientific);
  const char* e = text + 1;
  char* out = buf + 1;
  out[0] = text[0];
  int have = 1;
  if (*e == '.') {
    for (++e; *e != 'e'; ++e) out[have++] = *e;
  }
  if (have <= n) {
    if (n > 15 || a < DBL_MIN) return false;
    std::memset(out + have, '0', static_cast<size_t>(n - have));
  } else if (have >= n + 2) {
    if (out[n] >= '5') {
      int i = n - 1;
      while (i >= 0 && out[i] == '9') out[i--] = '0';
      if (i < 0) {
        out[0] = '1';  // all nines: one more decimal place
        ++*exp;
      } else {
        ++out[i];
      }
    }
  } else {
    return false;
  }
  int x = 0;
  for (const char* p = e + 2; p < r.ptr; ++p) x = x * 10 + (*p - '0');
  *exp += e[1] == '-' ? -x : x;
  out[n] = 0;
  *len = n;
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
    int exp = 0;
    if (digits_e_shortest(buf, a, n, len, &exp)) return exp;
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
  // Digits [from, to) of the string, '0' where the string is shorter.
  void digits(const char* d, int nd, int from, int to) {
    for (int i = from; i < to; ++i) *p++ = static_cast<CharT>(i < nd ? d[i] : '0');
  }
  void exponent(int letter, int x) {
    put(static_cast<CharT>(letter));
    put(x < 0 ? '-' : '+');
    unsigned v = x < 0 ? -static_cast<unsigned>(x) : static_cast<unsigned>(x);
    CharT tmp[8];
    int n = 0;
    do {
      tmp[n++] = static_cast<CharT>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    if (n < 2) tmp[n++] = '0';
    while (n > 0) put(tmp[--n]);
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
