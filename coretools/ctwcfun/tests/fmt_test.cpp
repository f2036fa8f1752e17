// Formatting of the older text layer; the legacy engine is judged by the
// C library's own printf.
#include "ctwcfun/fmt.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "ctw_test_support.h"
#include "ctwcfun/lang.h"
#include "intl/conv.h"
#include "intl/i18n.h"
#include "testkit/fatal.h"

namespace {

// Checks the printf-style formatter against the C library's output or fixed strings, along with
// its specifier reader, its wide output and its print call. The mode and the current language are
// process-wide, so a test of legacy formatting calls the helper below before it formats; the
// others take the mode as they find it. A call with a null destination answers from a per-thread
// ring of nine buffers, so its text must be compared or copied before nine more such calls.
void legacy() {
  btk_unicode_disable();
  lang_set_current(0);
}

// glibc judges each format of the tables.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename... A>
std::string glibc(const char* format, A... args) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}
#pragma GCC diagnostic pop

TEST(FmtLegacy, NumbersAgreeWithTheCLibrary) {
  legacy();
  EXPECT_EQ(std::string(fmt_sprintf(nullptr, "%d|%5i|%-4u|%x|%X|%o|%c", -7, 42, 3u, 255u, 255u, 8u, 'q')),
            glibc("%d|%5i|%-4u|%x|%X|%o|%c", -7, 42, 3u, 255u, 255u, 8u, 'q'));
  // The l in %lf and %le changes nothing for a double, so the C library is asked with plain %f and
  // %e.
  EXPECT_EQ(std::string(fmt_sprintf(nullptr, "%.3f|%10.2e|%g|%G|%lf|%le", 3.14159, 12345.678, 0.0001, 1e20, 2.5, -1.0)),
            glibc("%.3f|%10.2e|%g|%G|%f|%e", 3.14159, 12345.678, 0.0001, 1e20, 2.5, -1.0));
  // I64 is the Windows length prefix, which the C library does not take as a 64-bit size; it is
  // judged with ll instead.
  EXPECT_EQ(std::string(fmt_sprintf(nullptr, "%lld|%I64d|%I64x|%llu", -1234567890123LL, 9000000000LL,
                                    0x1234567890LL, 18446744073709551615ULL)),
            glibc("%lld|%lld|%llx|%llu", -1234567890123LL, 9000000000LL, 0x1234567890LL,
                  18446744073709551615ULL));
  // 0xfffffffff needs 36 bits, so reading the argument as a 32-bit value would show.
  EXPECT_EQ(std::string(fmt_sprintf(nullptr, "%ld|%lx|%hd", -5L, 0xfffffffffL, 7)),
            glibc("%ld|%lx|%hd", -5L, 0xfffffffffL, 7));
  // Each star takes an int ahead of its value: 6 is the width of 42, then 9 and 2 are the width
  // and precision of 1.5.
  EXPECT_EQ(std::string(fmt_sprintf(nullptr, "[%*d|%-*.*f]", 6, 42, 9, 2, 1.5)),
            glibc("[%*d|%-*.*f]", 6, 42, 9, 2, 1.5));
  EXPECT_EQ(std::string(fmt_sprintf(nullptr, "100%% %s %10s", "done", "right")),
            glibc("100%% %s %10s", "done", "right"));
  int x = 0;
  EXPECT_EQ(std::string(fmt_sprintf(nullptr, "%p", static_cast<void*>(&x))), glibc("%p", static_cast<void*>(&x)));
}

TEST(FmtLegacy, ExponentsTinyValuesAndWidths) {
  legacy();
  EXPECT_STREQ(fmt_sprintf(nullptr, "%e", 150000.0), "1.500000e+05");
  EXPECT_STREQ(fmt_sprintf(nullptr, "[%-14e]", 150000.0), "[1.500000e+05  ]");
  EXPECT_STREQ(fmt_sprintf(nullptr, "%5.3f", 1e-31), "0.000");
  // The engine prints this tiny value as zero without its sign; C's %g would give -1e-35, so the
  // expected text is fixed here.
  EXPECT_STREQ(fmt_sprintf(nullptr, "%g", -1e-35), "0");
}

TEST(FmtLegacy, WideStringsAndPaths) {
  legacy();
  EXPECT_STREQ(fmt_sprintf(nullptr, "<%S|%ws|%6ws>", u"wide", u"text", u"ab"), "<wide|text|    ab>");
  EXPECT_STREQ(fmt_sprintf(nullptr, "%pd and %pf", "a/b|c", "/x/y"), "a\\b\\c and \\x\\y");
  // The precision counts bytes and never splits a character.
  EXPECT_STREQ(fmt_sprintf(nullptr, "[%.3ws]", u"ab\u00e9\u00e9"), "[ab]");
  EXPECT_STREQ(fmt_sprintf(nullptr, "[%.3ws]", u"\u00e9\u00e9"), "[\xe9\xe9]");  // not longer than 3
  EXPECT_STREQ(fmt_sprintf(nullptr, "[%.1ws]", u"\u00e9x"), "[\xe9]");
  EXPECT_STREQ(fmt_sprintf(nullptr, "[%.2ws]", u"abc"), "[ab]");
}

TEST(FmtLegacy, CharactersOfTheFormatStayWhole) {
  legacy();
  // 0x8F leads a three-byte character in legacy mode, so the scan must pass both 0xA1 bytes as
  // part of it and still find %d.
  EXPECT_STREQ(fmt_sprintf(nullptr, "\x8f\xa1\xa1-%d", 5), "\x8f\xa1\xa1-5");
}

TEST(FmtLegacy, UnknownConversionStops) {
  legacy();
  // The engine ends the process, so the call runs in a child. The match reads only the child's
  // stderr, hence the folding; exit code 0 would mean that the call had returned.
  EXPECT_EXIT(
      {
        zvt::fold_stdout_into_stderr();
        fmt_sprintf(nullptr, "%y", 1);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "Invalid printf specifier!");
}

TEST(FmtLegacy, SpecifierReader) {
  char conv[128];
  int consumed = 0, stars = 0;
  // The reader rewrites the specifier for the C library. It consumes the nine bytes of
  // "%-*.*I64x", leaves "rest", and reports two stars, the int arguments to fetch before the
  // value.
  EXPECT_EQ(parse_conver_spec("%-*.*I64xrest", conv, &consumed, &stars), FMT_ARG_INT64);
  EXPECT_STREQ(conv, "%-*.*llx");
  EXPECT_EQ(consumed, 9);
  EXPECT_EQ(stars, 2);
  EXPECT_EQ(parse_conver_spec("%08.3LF", conv, &consumed, &stars), FMT_ARG_DOUBLE);
  EXPECT_STREQ(conv, "%08.3LF");
  EXPECT_EQ(parse_conver_spec("%Sx", conv, &consumed, &stars), FMT_ARG_WSTRING);
  EXPECT_STREQ(conv, "%s");
  EXPECT_EQ(fmt_char_length(0x8F, 0), 3);
  EXPECT_EQ(fmt_char_length(0xE3, 0), 2);
  EXPECT_EQ(fmt_char_length(0xE3, 1), 3);
  EXPECT_EQ(fmt_char_length(0xC3, 1), 2);
  EXPECT_EQ(fmt_char_length('a', 1), 1);
}

// The tenth call gets the first call's buffer back, so texts[0] then reads "call 9" while the
// other eight keep their text. The set compares pointers, not contents.
template <typename Fn>
void ring_of_nine(Fn mode) {
  mode();
  char* texts[10];
  std::set<char*> distinct;
  for (int i = 0; i < 10; ++i) texts[i] = fmt_sprintf(nullptr, "call %d", i);
  for (int i = 0; i < 9; ++i) distinct.insert(texts[i]);
  EXPECT_EQ(distinct.size(), 9u);
  EXPECT_EQ(texts[9], texts[0]);
  EXPECT_STREQ(texts[1], "call 1");
  EXPECT_STREQ(texts[8], "call 8");
  EXPECT_STREQ(texts[0], "call 9");
}

TEST(FmtRing, NineResultsPerThreadInLegacyMode) { ring_of_nine(legacy); }
TEST(FmtRing, NineResultsPerThreadInUnicodeMode) { ring_of_nine([] {}); }

TEST(FmtRing, EachThreadHasItsOwnRing) {
  char* mine = fmt_sprintf(nullptr, "main");
  std::thread([] {
    // Twenty calls go round a ring of nine more than twice, so a shared ring would have
    // overwritten "main".
    for (int i = 0; i < 20; ++i) fmt_sprintf(nullptr, "other %d", i);
  }).join();
  EXPECT_STREQ(mine, "main");
}

TEST(FmtUnicode, RunTimeEngine) {
  i18n_static_start();  // the engine converts wide text with the module's converters
  char dst[64];
  // 0.125 lies exactly between 0.12 and 0.13 and goes to the even digit.
  EXPECT_EQ(fmt_sprintf(dst, "%s=%d %ls %.2f", "k", 5, u"w\u00e9", 0.125), dst);
  EXPECT_STREQ(dst, "k=5 w\xc3\xa9 0.12");
  EXPECT_STREQ(fmt_sprintf(nullptr, "%pd", "a/b"), "a\\b");
}

TEST(FmtUnicode, ResultsStopAtTheLargestArray) {
  std::string big(1500000, 'x');
  char* r = fmt_sprintf(nullptr, "%s%s", big.c_str(), big.c_str());
  // The two strings ask for 3000000 characters; the result is cut and still terminated.
  EXPECT_EQ(std::strlen(r), 2047983u);
}

TEST(FmtWide, NarrowFormatIntoWideBuffer) {
  WCHAR out[64];
  // The result counts UTF-16 units: six, although the same text takes seven bytes in UTF-8.
  EXPECT_EQ(fmt_swprintf(out, "%d-%s-\xc3\xa9", 7, "ab"), 6);
  EXPECT_EQ(std::u16string(out), u"7-ab-\u00e9");
  std::string longfmt(600, 'y');
  longfmt += "%d";
  std::u16string wide(700, u'\0');
  EXPECT_EQ(fmt_swprintf(wide.data(), longfmt.c_str(), 1), 601);
  EXPECT_EQ(wide.substr(598, 3), std::u16string(u"yy1"));
}

TEST(FmtPrint, ToTheMessageOutput) {
  Capture cap;
  EXPECT_EQ(fmt_print("%d apples and %s\n", 3, "pears"), 19);
  EXPECT_EQ(cap.messages, "3 apples and pears\n");
}

}  // namespace
