// Doubles in the e, f and g forms: the rounding rules, the special values,
// and an oracle run against glibc's snprintf and std::to_chars over random
// doubles of the whole exponent range.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rtlcore/numconv.h"
#include "rtlcore/print.h"

namespace {

std::string btk(const char* fmt, double v) {
  char buf[1600];
  int n = btk_snprintf(buf, sizeof buf, fmt, v);
  EXPECT_EQ(n, static_cast<int>(std::strlen(buf))) << fmt;
  return buf;
}

// glibc judges each format of the tables.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string glibc(const char* fmt, double v) {
  char buf[1600];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}
#pragma GCC diagnostic pop

TEST(NumconvDouble, RoundingCases) {
  const struct {
    const char* fmt;
    double v;
    const char* want;
  } cases[] = {
      {"%.2f", 2.675, "2.67"},
      {"%.0f", 1.5, "2"},
      {"%.0f", 2.5, "2"},
      {"%.1f", 0.25, "0.2"},
      {"%.1f", 0.35, "0.3"},
      {"%.0f", 0.5, "1"},
      {"%.0f", -0.5, "-1"},
      {"%.2f", 0.005, "0.01"},
      {"%e", 0.0, "0.000000e+00"},
      {"%e", 1e-7, "1.000000e-07"},
      {"%g", 100000.0, "100000"},
      {"%g", 1000000.0, "1e+06"},
      {"%g", 0.0001, "0.0001"},
      {"%g", 0.00001, "1e-05"},
      {"%f", 1e-31, "0.000000"},
      {"%f", -1e-31, "0.000000"},
      {"%f", -0.0, "0.000000"},
      {"%e", -0.0, "0.000000e+00"},
      {"%g", -0.0, "0"},
      {"%f", -INFINITY, "-inf"},
      {"%E", NAN, "NAN"},
      {"%f", -NAN, "nan"},
      {"%+f", INFINITY, "+inf"},
      {"%08f", INFINITY, "00000inf"},
      {"%-6F|", -INFINITY, "-INF  |"},
      {"%.20e", 0.1, "1.00000000000000005551e-01"},
      {"%.0e", 9.5, "1e+01"},
      {"%#.0e", 2.0, "2.e+00"},
      {"%#g", 1.0, "1.00000"},
      {"%#.0f", 2.0, "2."},
      {"%.17g", 0.1, "0.10000000000000001"},
      {"%e", DBL_MAX, "1.797693e+308"},
      {"%.3e", 4.9406564584124654e-324, "4.941e-324"},
      {"%.0g", 0.0, "0"},
      {"%G", 1e-10, "1E-10"},
      {"%010.3f", -3.14159, "-00003.142"},
      {"% .2e", 12345.678, " 1.23e+04"},
  };
  for (const auto& c : cases) EXPECT_EQ(btk(c.fmt, c.v), c.want) << c.fmt << " of " << c.v;
}

// Values below 1e-30 keep their digits; only the sign of one that prints as
// zero is dropped.
TEST(NumconvDouble, TinyValuesAreNotFlushedToZero) {
  EXPECT_EQ(btk("%e", 1e-35), "1.000000e-35");
  EXPECT_EQ(btk("%e", -1e-35), "-1.000000e-35");
  EXPECT_EQ(btk("%.3g", 1e-300), "1e-300");
  EXPECT_EQ(btk("%.40f", 1e-35), glibc("%.40f", 1e-35));
  EXPECT_EQ(btk("%.40f", -1e-35), glibc("%.40f", -1e-35));
  EXPECT_EQ(btk("%g", 5e-324), "4.94066e-324");
  EXPECT_EQ(btk("%f", -1e-20), "-0.000000");  // above 1e-30: the sign stays, as in C
}

// From 1e15 up the digits after the point are still exact and shown.
TEST(NumconvDouble, FractionDigitsAboveTenToTheFifteen) {
  EXPECT_EQ(btk("%.2f", 1e15 + 0.5), "1000000000000000.50");
  EXPECT_EQ(btk("%.1f", 4503599627370495.5), "4503599627370495.5");
  EXPECT_EQ(btk("%.3f", 123456789012345.67), glibc("%.3f", 123456789012345.67));
  EXPECT_EQ(btk("%.5f", 2251799813685247.75), "2251799813685247.75000");
  EXPECT_EQ(btk("%.2f", 1e22), "10000000000000000000000.00");
}

TEST(NumconvDouble, LargePrecisions) {
  for (const char* fmt : {"%.1100f", "%.800e", "%.760g", "%.1200e"})
    EXPECT_EQ(btk(fmt, 5e-324), glibc(fmt, 5e-324)) << fmt;
  EXPECT_EQ(btk("%.1000f", DBL_MAX), glibc("%.1000f", DBL_MAX));
  char big[33000];
  char ref[33000];
  EXPECT_EQ(btk_snprintf(big, sizeof big, "%.32000f", 1.0 / 3), 32002);
  std::snprintf(ref, sizeof ref, "%.32000f", 1.0 / 3);
  EXPECT_STREQ(big, ref);
}

TEST(NumconvDouble, LongDoubleArgument) {
  char buf[64];
  btk_snprintf(buf, sizeof buf, "%Lf|%.3Le|%d", 2.5L, -1e100L, 7);
  EXPECT_STREQ(buf, "2.500000|-1.000e+100|7");
}

TEST(NumconvDouble, WideBuildPrintsTheSameText) {
  char16_t wide[2048];  // 1e300 in %.3f alone is 305 units
  char narrow[2048];
  const double values[] = {0.0, -0.0, 1.5, -2.675, 1e-7, 123456.789, 1e300, 5e-324, INFINITY, NAN};
  for (double v : values) {
    int nw = btk_swprintf(wide, u"%e|%.3f|%g|%#G|%+08.2f", v, v, v, v, v);
    int nn = btk_snprintf(narrow, sizeof narrow, "%e|%.3f|%g|%#G|%+08.2f", v, v, v, v, v);
    ASSERT_EQ(nw, nn);
    std::string back;
    for (int i = 0; i < nw; ++i) back += static_cast<char>(wide[i]);
    EXPECT_EQ(back, narrow);
  }
}

TEST(NumconvDouble, DigitFunctionsContracts) {
  char buf[BTK_DTOA_BUFFER];
  char* first;
  int negative;
  EXPECT_EQ(btk_dtoa_digits(buf, &first, -1234.5678, 6, &negative, 'e'), 3);
  EXPECT_STREQ(first, "123457");
  EXPECT_EQ(negative, 1);
  EXPECT_EQ(first, buf + 1);
  EXPECT_EQ(btk_dtoa_digits(buf, &first, 9.9999999, 3, &negative, 'e'), 1);  // carry into a new digit
  EXPECT_STREQ(first, "100");
  EXPECT_EQ(btk_dtoa_digits(buf, &first, 0.001234, 2, &negative, 'f'), -2);
  EXPECT_STREQ(first, "0");  // rounds to nothing: a zero at the last place

  int precision = 2;
  int point;
  btk_dtoa_fixed(buf, 0.001234, &precision, &first, &point, &negative);
  EXPECT_STREQ(first, "0");
  EXPECT_EQ(point, -1);  // 1 - precision
  EXPECT_EQ(precision, 1);
  precision = 3;
  btk_dtoa_fixed(buf, 12.3456, &precision, &first, &point, &negative);
  EXPECT_STREQ(first, "12346");
  EXPECT_EQ(point, 2);
  EXPECT_EQ(precision, 5);
  precision = 4;
  btk_dtoa_fixed(buf, 0.0, &precision, &first, &point, &negative);
  EXPECT_STREQ(first, "00000");
  EXPECT_EQ(point, 1);

  char16_t wbuf[BTK_DTOA_BUFFER];
  char16_t* wfirst;
  EXPECT_EQ(btk_dtoa_digits_w(wbuf, &wfirst, 0.1, 3, &negative, 'e'), -1);
  EXPECT_EQ(std::u16string(wfirst), u"100");
}

// ---- oracle -----------------------------------------------------------------

// What glibc prints, changed where this engine deliberately differs:
// - -0.0, and a negative value below 1e-30 that prints as zero, print
//   without a minus sign;
// - %.0f of +-0.5 prints 1: with no digit kept before the rounding place
//   the first dropped digit decides, and 5 rounds up.
// (NaN never occurs here: its sign is the other difference, tested above.)
// And where glibc is wrong: "%#.3g" of 999.9999999999999 must keep three
// significant digits, "1.00e+03", but glibc drops the zeros when rounding
// carries into a new leading digit ("1.e+03"); they are put back here.
std::string expected(std::string text, double v, char conv, int prec, const char* flags = "") {
  std::size_t e = text.find_first_of("eE");
  if (conv == 'g' && std::strchr(flags, '#') != nullptr && e != std::string::npos) {
    int want = prec == 0 ? 1 : prec;
    int have = 0;
    for (std::size_t i = 0; i < e; ++i) have += (text[i] >= '0' && text[i] <= '9');
    if (have < want) text.insert(e, static_cast<std::size_t>(want - have), '0');
  }
  bool shows_zero = text.find_first_of("123456789") == std::string::npos;
  if (std::signbit(v) && (v == 0 || (std::fabs(v) < 1e-30 && shows_zero)) && text[0] == '-') {
    if (std::strchr(flags, '+') != nullptr)
      text[0] = '+';
    else
      text.erase(0, 1);
  }
  if (conv == 'f' && prec == 0 && std::fabs(v) == 0.5) text = v < 0 ? "-1" : "1";
  return text;
}

double random_double(std::mt19937_64& rng) {
  std::uint64_t bits = rng();
  switch (bits & 7) {
    case 0: {  // subnormal
      bits &= 0x800FFFFFFFFFFFFFULL;
      break;
    }
    case 1:  // close to 1, where %f shows the digits
      return std::ldexp(static_cast<double>(bits >> 11), -53 + static_cast<int>((bits >> 3) % 40) - 20);
    case 2:  // an exact binary fraction: decimal ties for %.Nf
      return static_cast<double>(static_cast<std::int64_t>(bits >> 40) - (1LL << 23)) /
             static_cast<double>(1ULL << ((bits >> 4) % 12));
    case 3:  // a power of ten and its neighbours
      return std::nextafter(std::pow(10.0, static_cast<int>((bits >> 8) % 600) - 300),
                            (bits & 8) ? INFINITY : 0.0);
    default:
      break;
  }
  double v;
  std::memcpy(&v, &bits, sizeof v);
  if (!std::isfinite(v)) v = 1.0 / 3;
  return v;
}

TEST(NumconvDouble, OracleAgainstGlibcSnprintf) {
  std::mt19937_64 rng(20240611);
  const char convs[] = {'e', 'f', 'g', 'E', 'G'};
  int compared = 0;
  for (int i = 0; i < 40000; ++i) {
    double v = random_double(rng);
    for (int k = 0; k < 4; ++k) {
      char conv = convs[rng() % 5];
      int prec = static_cast<int>(rng() % 21);
      const char* flags = (rng() % 4 == 0) ? "#" : ((rng() % 3 == 0) ? "+" : "");
      char fmt[16];
      std::snprintf(fmt, sizeof fmt, "%%%s.%d%c", flags, prec, conv);
      char lower = static_cast<char>(conv | 0x20);
      ASSERT_EQ(btk(fmt, v), expected(glibc(fmt, v), v, lower, prec, flags)) << fmt << " of " << std::hexfloat << v;
      ++compared;
    }
    ASSERT_EQ(btk("%g", v), expected(glibc("%g", v), v, 'g', 6)) << std::hexfloat << v;
  }
  EXPECT_EQ(compared, 160000);
}

// Exact halfway points of the e and g forms: integers cut just before a
// final 5 (the 128-bit power of ten cannot tell them from their
// neighbours), and odd multiples of a power of two, whose expansion ends
// in a 5 too; each with the doubles on both sides, at every precision.
TEST(NumconvDouble, ExactHalfwayPointsRoundToEven) {
  std::mt19937_64 rng(9090);
  std::vector<double> values;
  for (int digits = 2; digits <= 16; ++digits) {
    for (int k = 0; k < 3; ++k) {
      std::int64_t v = static_cast<std::int64_t>(1 + rng() % 9);
      for (int i = 2; i < digits; ++i) v = v * 10 + static_cast<std::int64_t>(rng() % 10);
      v = v * 10 + 5;
      for (std::int64_t zeros = v; zeros < (std::int64_t{1} << 53); zeros *= 10) {  // ...5, ...50, ...500
        const double d = static_cast<double>(zeros);
        values.insert(values.end(), {d, std::nextafter(d, 0.0), std::nextafter(d, INFINITY)});
      }
    }
  }
  for (int shift = 1; shift <= 60; ++shift) {
    for (std::uint64_t odd : {std::uint64_t{1}, std::uint64_t{3}, std::uint64_t{77}, std::uint64_t{12345}, (rng() % 100000) | 1}) {
      const double d = std::ldexp(static_cast<double>(odd), -shift);
      values.insert(values.end(), {d, std::nextafter(d, 0.0), std::nextafter(d, INFINITY)});
    }
  }
  for (double v : values) {
    for (int prec = 0; prec <= 17; ++prec) {
      for (char conv : {'e', 'g'}) {
        const std::string fmt = "%." + std::to_string(prec) + conv;
        ASSERT_EQ(btk(fmt.c_str(), v), expected(glibc(fmt.c_str(), v), v, conv, prec)) << fmt << " of " << std::hexfloat << v;
      }
    }
  }
}

// Values at and beside every halfway point of the digits kept, values
// whose shortest form is as long as the digits kept, one longer or one
// shorter, and subnormals, in the e and g forms of every precision up to 17.
TEST(NumconvDouble, HalfwayPointsAndShortFormsRoundAsTheExactValue) {
  std::mt19937_64 rng(4242);
  std::vector<double> values = {1.5, 0.1, 1e22, 123456.0, 9.9999995, 99999.995, 0.30000000000000004,
                                5e-324, 1e-310, 2.2250738585072014e-308, 2.225073858507201e-308, DBL_MAX,
                                1234567.5, 1234568.5, 9.5, 0.125, 1e15, 999999999999999.9};
  for (int digits = 1; digits <= 18; ++digits) {
    for (int k = 0; k < 8; ++k) {
      // A halfway point of digits significant digits, and its neighbours.
      std::string text = std::to_string(1 + rng() % 9) + ".";
      for (int i = 1; i < digits; ++i) text += static_cast<char>('0' + rng() % 10);
      text += "5e" + std::to_string(static_cast<int>(rng() % 600) - 300);
      const double mid = std::strtod(text.c_str(), nullptr);
      values.insert(values.end(), {mid, std::nextafter(mid, 0.0), std::nextafter(mid, INFINITY)});
      // A value whose shortest form has exactly digits digits.
      text = std::to_string(1 + rng() % 9) + ".";
      for (int i = 1; i < digits; ++i) text += static_cast<char>('0' + (i + 1 == digits ? 1 + rng() % 9 : rng() % 10));
      values.push_back(std::strtod((text + "e" + std::to_string(static_cast<int>(rng() % 40) - 20)).c_str(), nullptr));
    }
  }
  for (double v : values) {
    for (int prec = 0; prec <= 17; ++prec) {
      for (const char* flags : {"", "#"}) {
        for (char conv : {'e', 'g'}) {
          const std::string fmt = std::string("%") + flags + "." + std::to_string(prec) + conv;
          for (double signed_v : {v, -v})
            ASSERT_EQ(btk(fmt.c_str(), signed_v), expected(glibc(fmt.c_str(), signed_v), signed_v, conv, prec, flags))
                << fmt << " of " << std::hexfloat << signed_v;
        }
      }
    }
  }
}

TEST(NumconvDouble, OracleAgainstToChars) {
  std::mt19937_64 rng(77);
  char ref[1600];
  for (int i = 0; i < 20000; ++i) {
    double v = random_double(rng);
    int prec = static_cast<int>(rng() % 21);
    char fmt[16];
    std::snprintf(fmt, sizeof fmt, "%%.%de", prec);
    auto r = std::to_chars(ref, ref + sizeof ref, v, std::chars_format::scientific, prec);
    ASSERT_EQ(btk(fmt, v), expected(std::string(ref, r.ptr), v, 'e', prec)) << fmt << " of " << std::hexfloat << v;
    std::snprintf(fmt, sizeof fmt, "%%.%df", prec);
    r = std::to_chars(ref, ref + sizeof ref, v, std::chars_format::fixed, prec);
    ASSERT_EQ(btk(fmt, v), expected(std::string(ref, r.ptr), v, 'f', prec)) << fmt << " of " << std::hexfloat << v;
  }
}

}  // namespace
