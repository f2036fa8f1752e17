// The printing engine's grammar and conversions: positional and star
// arguments, flags, modifiers, truncation, invalid conversions; glibc's
// snprintf judges every case where both must agree.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/strutil.h"
#include "test_support.h"

namespace {

template <typename... A>
std::string btk(const char* fmt, A... args) {
  char buf[600];
  std::memset(buf, '#', sizeof buf);
  int n = btk_snprintf(buf, sizeof buf, fmt, args...);
  if (n < 0) return "<error>";
  return std::string(buf) + "|" + std::to_string(n);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename... A>
std::string glibc(const char* fmt, A... args) {
  char buf[600];
  int n = std::snprintf(buf, sizeof buf, fmt, args...);
  return std::string(buf) + "|" + std::to_string(n);
}
#pragma GCC diagnostic pop

struct expect_case {
  std::string got;
  const char* want;  // output, '|', return value
};

TEST(PrintFormat, TableOfCases) {
  int stored = -1;
  const expect_case cases[] = {
      // positional and star arguments
      {btk("%2$s-%1$d", 7, "ab"), "ab-7|4"},
      {btk("%1$d %1$d", 9), "9 9|3"},
      {btk("%1$*2$d", 5, 3), "  5|3"},
      {btk("%*d", -4, 7), "7   |4"},
      {btk("%.*d", -1, 7), "7|1"},
      {btk("%2$.*1$f|", 2, 3.14159), "3.14||5"},
      {btk("%3$s %1$s %2$s", "a", "b", "c"), "c a b|5"},
      {btk("%d %1$d", 4), "4 4|3"},
      // flags and special answers of this engine
      {btk("%p", static_cast<void*>(nullptr)), "0x0|3"},
      {btk("%#x", 0), "0|1"},
      {btk("%#o", 8), "010|3"},
      {btk("%.0d", 0), "|0"},
      {btk("%5.0d", 0), "     |5"},
      {btk("%-05d", 42), "42   |5"},
      {btk("%05s", "ab"), "000ab|5"},
      {btk("%+d", 0), "+0|2"},
      {btk("% +d", 1), "+1|2"},
      {btk("%.3s", static_cast<char*>(nullptr)), "(null)|6"},
      {btk("%s/%d", static_cast<char*>(nullptr), 5), "(null)/5|8"},
      {btk("%d %s %2$s %1$x", 26, "q"), "26 q q 1a|9"},
      {btk("%hhd", 300), "44|2"},
      {btk("%hu", -1), "65535|5"},
      {btk("%pf", "a/b|c"), "a\\b\\c|5"},
      {btk("[%pf]", static_cast<char*>(nullptr)), "[]|2"},
      {btk("%pd/%pf", "x/y", "z|w"), "x\\y/z\\w|7"},
      {btk("%D %O", 1L << 40, 8L), "1099511627776 10|16"},
      {btk("%n", &stored), "|0"},
      // invalid conversions without strict mode: output stops before them
      {btk("%5%"), "|0"},
      {btk("%%"), "%|1"},
      {btk("ab%"), "|0"},
      {btk("abc%yd"), "|0"},
      {btk("x=%d%y", 5), "x=5|3"},
      {btk("%.#d", 5), "|0"},
      {btk("%5-d", 5), "|0"},
      {btk("%0$d", 5), "|0"},
      {btk("%d %\xC3\xA9", 5), "5|1"},
      // precision quirks of the machine
      {btk("%.-3d|", 7), "007||4"},
      {btk("%.+5d", 7), "7|1"},
      {btk("%.d", 0), "|0"},
      // modifiers that carry no size
      {btk("%Ns %Ps %U8s %Us", "a", "b", "c", "d"), "a b c d|7"},
      {btk("%I32d %I16d %I8d", -1, 65537, 257), "-1 1 1|6"},
      // a star taken before the conversion fails still lets waiting ones out
      {btk("%2$d %d %*y", 1, 2, 3), "|0"},
      {btk("%2$d %d %*.y", 1, 2, 3), "2 1|3"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  EXPECT_EQ(stored, 0);
}

TEST(PrintFormat, AgreesWithGlibc) {
  const struct {
    std::string ours, theirs;
  } cases[] = {
      {btk("%d %s %x", 42, "hello", 0xBEEF), glibc("%d %s %x", 42, "hello", 0xBEEF)},
      {btk("%-8d|%8d|%08d|%+.3d", -17, 17, -17, 5), glibc("%-8d|%8d|%08d|%+.3d", -17, 17, -17, 5)},
      {btk("%#X %#x %#o %#.0o", 255, 1, 0, 0), glibc("%#X %#x %#o %#.0o", 255, 1, 0, 0)},
      {btk("%u %o %X", -1, -1, -1), glibc("%u %o %X", -1, -1, -1)},
      {btk("%lld %llu", LLONG_MIN, ULLONG_MAX), glibc("%lld %llu", LLONG_MIN, ULLONG_MAX)},
      {btk("%ld %lu %lx", LONG_MIN, ULONG_MAX, 1UL << 63), glibc("%ld %lu %lx", LONG_MIN, ULONG_MAX, 1UL << 63)},
      {btk("%zu %zd %td %jd", SIZE_MAX, static_cast<ssize_t>(-3), static_cast<ptrdiff_t>(-4), INTMAX_MIN),
       glibc("%zu %zd %td %jd", SIZE_MAX, static_cast<ssize_t>(-3), static_cast<ptrdiff_t>(-4), INTMAX_MIN)},
      {btk("%hd %hhu %hx", 70000, 513, 0x12345), glibc("%hd %hhu %hx", 70000, 513, 0x12345)},
      {btk("%c%c%5c%-3c|", 'a', 0x162, 'b', 'c'), glibc("%c%c%5c%-3c|", 'a', 0x162, 'b', 'c')},
      {btk("%10.3s|%-10s|%.0s|%s", "abcdef", "xy", "zz", ""), glibc("%10.3s|%-10s|%.0s|%s", "abcdef", "xy", "zz", "")},
      {btk("%.10d %.1x %08.3d %-+5d", 42, 0, 7, 3), glibc("%.10d %.1x %08.3d %-+5d", 42, 0, 7, 3)},
      {btk("%2$d %1$s %2$x", "s", 255), glibc("%2$d %1$s %2$x", "s", 255)},
      {btk("%1$*3$.*2$d|", 7, 3, 6), glibc("%1$*3$.*2$d|", 7, 3, 6)},
      {btk("%*.*f|%-*d|", 10, 2, 3.14159, 6, 12), glibc("%*.*f|%-*d|", 10, 2, 3.14159, 6, 12)},
      {btk("%p %p", reinterpret_cast<void*>(0x1234), reinterpret_cast<void*>(~0UL)),
       glibc("%p %p", reinterpret_cast<void*>(0x1234), reinterpret_cast<void*>(~0UL))},
      {btk("%.d|%.f|%.s|", 0, 2.5, "abc"), glibc("%.d|%.f|%.s|", 0, 2.5, "abc")},
      // bare conversions at the ends of their ranges, side by side
      {btk("%d|%i|%u|%x|%X", INT_MIN, INT_MAX, UINT_MAX, 0, 0xABCDEF),
       glibc("%d|%i|%u|%x|%X", INT_MIN, INT_MAX, UINT_MAX, 0, 0xABCDEF)},
      {btk("%d%d%d%u%x%X", 0, -1, 1000000000, 0u, ~0u, 9), glibc("%d%d%d%u%x%X", 0, -1, 1000000000, 0u, ~0u, 9)},
      {btk("%s%s|%s%d", "", "abc", "x y", 99), glibc("%s%s|%s%d", "", "abc", "x y", 99)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.ours, c.theirs);
}

// Where this engine deliberately answers otherwise than glibc.
TEST(PrintFormat, DeliberateDifferencesFromGlibc) {
  EXPECT_EQ(btk("%p", static_cast<void*>(nullptr)), "0x0|3");
  EXPECT_EQ(glibc("%p", static_cast<void*>(nullptr)), "(nil)|5");
  EXPECT_EQ(btk("%05s", "ab"), "000ab|5");  // glibc pads strings with blanks
  EXPECT_EQ(btk("%.3s", static_cast<char*>(nullptr)), "(null)|6");  // glibc: "" for a short precision
  // 16-bit values on Windows widths, 16-bit storage of width and precision.
  EXPECT_EQ(btk("%70000d|", 1), btk("%4464d|", 1));
}

// "%I64d" is read by this engine, never handed to the C library, which
// would take the 'I' for a flag and "64" for a width.
TEST(PrintFormat, WindowsSizeModifiersAreTranslated) {
  Utf8Locale utf8;
  const long long big = -9007199254740993LL;
  EXPECT_EQ(btk("%I64d", big), glibc("%lld", big));
  EXPECT_EQ(btk("%I64u %I64x %I64X", ~0ULL, 0x123456789abcULL, 0xFEDCBA9876543210ULL),
            glibc("%llu %llx %llX", ~0ULL, 0x123456789abcULL, 0xFEDCBA9876543210ULL));
  // Arguments after a 64-bit one are still found.
  EXPECT_EQ(btk("%I64d %d %I32d %s", 1LL << 40, 5, -7, "x"), "1099511627776 5 -7 x|20");
  // On LP64 "l" is 64-bit; "I32" stays 32-bit and "w" is the wide form.
  EXPECT_EQ(btk("%ld %I32d", 1L << 40, 0x100000001LL), "1099511627776 1|15");
  EXPECT_EQ(btk("%ws|%wc|%S|%C", u"wide", u'\u00e9', u"S", u'C'), "wide|\xC3\xA9|S|C|11");
}

TEST(PrintFormat, WideTextInNarrowOutput) {
  Utf8Locale utf8;
  EXPECT_EQ(btk("%ls", u"\u20ac\U0001F600x"), "\xE2\x82\xAC\xF0\x9F\x98\x80x|8");
  // Precision counts bytes and never cuts a character.
  EXPECT_EQ(btk("%.4ls|", u"\u20ac\u20ac"), "\xE2\x82\xAC||4");
  EXPECT_EQ(btk("%.1ls|", u"\u20ac"), "||1");
  EXPECT_EQ(btk("%ls", static_cast<char16_t*>(nullptr)), "(null)|6");
  // A text that cannot be converted prints as nothing.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(btk("[%ls]", lone), "[]|2");
  // Longer than the 512-byte stack buffer, with and without precision.
  std::u16string longer(700, u'\u00e9');
  std::string expect;
  for (int i = 0; i < 700; ++i) expect += "\xC3\xA9";
  char out[2000];
  EXPECT_EQ(btk_snprintf(out, sizeof out, "%ls", longer.c_str()), 1400);
  EXPECT_EQ(std::string(out), expect);
  EXPECT_EQ(btk_snprintf(out, sizeof out, "%.601ls", longer.c_str()), 600);
  EXPECT_EQ(std::string(out), expect.substr(0, 600));
  EXPECT_EQ(btk("%lc|%lc|", u'\u00e9', 0xDC00), "\xC3\xA9|||4");
}

// Wide text goes through the conversion entries handed over by the table's
// owner (the buffer form, then the allocating one when that reports the
// buffer full); without them a stand-in over btk_wcstombs serves.
TEST(PrintFormat, WideTextTakesTheHandedOverConverters) {
  static int buffer_calls = 0, alloc_calls = 0;
  btk_print_set_conv_entries(
      [](char* dst, int capacity, int* used, const char16_t* src, int) {
        ++buffer_calls;
        if (src[0] == u'L') return 68;  // "too long" for any buffer
        if (capacity < 4) return 68;
        std::memcpy(dst, "<b>", 4);
        *used = 3;
        return 0;
      },
      [](char** out, int* length, const char16_t*, int) {
        ++alloc_calls;
        *out = btk_strdup("<alloc>");
        *length = 7;
        return 0;
      });
  EXPECT_EQ(btk("%ls|%S", u"x", u"y"), "<b>|<b>|7");
  EXPECT_EQ(btk("%ls", u"Long"), "<alloc>|7");
  EXPECT_EQ(buffer_calls, 3);
  EXPECT_EQ(alloc_calls, 1);
  btk_print_set_conv_entries(nullptr, nullptr);
  EXPECT_EQ(btk("%ls", u"ab"), "ab|2");
  EXPECT_EQ(buffer_calls, 3);
}

TEST(PrintFormat, WideBareConversions) {
  char16_t buf[64];
  EXPECT_EQ(btk_swprintf(buf, u"%d|%i|%u|%x|%X.", INT_MIN, -1, UINT_MAX, 0, 0xBEEF), 33);
  EXPECT_EQ(std::u16string(buf), u"-2147483648|-1|4294967295|0|BEEF.");
}

TEST(PrintFormat, TruncationReturnsFullLength) {
  char buf[8];
  std::memset(buf, 'Z', sizeof buf);
  EXPECT_EQ(btk_snprintf(buf, 4, "%s", "hello"), 5);
  EXPECT_STREQ(buf, "hel");
  EXPECT_EQ(buf[4], 'Z');
  EXPECT_EQ(btk_snprintf(buf, 1, "%s", "hello"), 5);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(buf[1], 'e');
  // Padding and literal text are cut the same way.
  EXPECT_EQ(btk_snprintf(buf, 6, "ab%8dz", 1), 11);
  EXPECT_STREQ(buf, "ab   ");
  // A null buffer with size 0 only measures.
  EXPECT_EQ(btk_snprintf(nullptr, 0, "%d-%s", 12345, "abc"), 9);
  errno = 0;
  EXPECT_EQ(btk_snprintf(nullptr, 5, "%d", 1), -1);
  EXPECT_EQ(errno, EINVAL);
  std::memset(buf, 'Z', sizeof buf);
  EXPECT_EQ(btk_snprintf(buf, 0, "%d", 1), 1);
  EXPECT_EQ(buf[0], 'Z');
}

TEST(PrintFormat, NStoresCountWrittenSoFar) {
  signed char c = 0;
  short s = 0;
  int i = 0;
  long long ll = 0;
  long l = 0;
  EXPECT_EQ(btk("ab%hhn%hncd%n%lln%ln", &c, &s, &i, &ll, &l), "abcd|4");
  EXPECT_EQ(c, 2);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(i, 4);
  EXPECT_EQ(ll, 4);
  EXPECT_EQ(l, 4);
  // Positional: the count at the place of the conversion in the output.
  int at = 0;
  EXPECT_EQ(btk("%2$s%1$n-%2$s", &at, "xyz"), "xyz-xyz|7");
  EXPECT_EQ(at, 3);
}

TEST(PrintFormat, ManyArgumentsAndPositions) {
  // More than one block of eight arguments and of waiting conversions.
  EXPECT_EQ(btk("%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8,
                9, 0),
            "12345678901234567890|20");
  EXPECT_EQ(btk("%12$s%11$s%10$s%9$s%8$s%7$s%6$s%5$s%4$s%3$s%2$s%1$s", "a", "b", "c", "d", "e", "f", "g", "h", "i",
                "j", "k", "l"),
            "lkjihgfedcba|12");
  EXPECT_EQ(btk("%1025$d", 1), "|0");  // beyond the limit of one call
}

TEST(PrintFormat, SprintfFamily) {
  char buf[64];
  EXPECT_EQ(btk_sprintf(buf, "%s=%d", "x", 5), 3);
  EXPECT_STREQ(buf, "x=5");
  // The argument is the buffer itself, but nothing was written yet.
  std::strcpy(buf, "self");
  EXPECT_EQ(btk_sprintf(buf, "%s", buf), 4);
  EXPECT_STREQ(buf, "self");
}

TEST(PrintFormat, SmallTextHelpers) {
  char buf[16];
  EXPECT_EQ(btk_stpcpy(buf, "abc"), buf + 3);
  EXPECT_STREQ(buf, "abc");
  std::memset(buf, 'Z', sizeof buf);
  EXPECT_EQ(btk_stpncpy(buf, "ab", 5), buf + 2);
  EXPECT_EQ(std::memcmp(buf, "ab\0\0\0Z", 6), 0);
  EXPECT_EQ(btk_stpncpy(buf, "abcdef", 3), buf + 3);
  EXPECT_EQ(btk_stpncpy(buf, "abc", 0), buf);
  EXPECT_EQ(btk_strdup(nullptr), nullptr);
  char* copy = btk_strdup("dup");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "dup");
  freemem(copy);
  char drive[3], dir[256], name[256], ext[256];
  EXPECT_EQ(btk_splitpath("/usr/lib/libz.so.1", drive, dir, name, ext), 0);
  EXPECT_STREQ(drive, "");
  EXPECT_STREQ(dir, "/usr/lib/");
  EXPECT_STREQ(name, "libz.so");
  EXPECT_STREQ(ext, ".1");
  EXPECT_EQ(btk_splitpath("plain", nullptr, dir, name, nullptr), 0);
  EXPECT_STREQ(dir, "");
  EXPECT_STREQ(name, "plain");
  std::string long_name(300, 'n');
  EXPECT_EQ(btk_splitpath(long_name.c_str(), drive, dir, name, ext), ERANGE);
  EXPECT_STREQ(name, "");
}

}  // namespace
