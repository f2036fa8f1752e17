// The run time's printing and strftime once this module has put its
// functions into the wrapper and conversion tables: wide text in narrow
// output, native text in wide output and wide characters follow the
// native-text rules of the running mode (escapes kept). glibc's iconv and
// strftime judge the plain text.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <ctime>
#include <string>

#include "intl/conv.h"
#include "intl/i18n.h"
#include "intl/testing.h"
#include "intl/uoverride.h"
#include "intl/widecalls.h"
#include "plat/env.h"
#include "rtlcore/print.h"
#include "rtlcore/wrappers.h"
#include "intl_env.h"

namespace {

using intl_test::clean_env;

// UTF-16 text in another encoding, by glibc's iconv.
std::string iconv_from_utf16(const std::u16string& text, const char* encoding) {
  iconv_t cd = iconv_open(encoding, "UTF-16LE");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << encoding;
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no iconv>";
  std::string in(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  std::string out(text.size() * 4 + 4, '\0');
  char* ip = in.data();
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return "<not convertible>";
  out.resize(out.size() - ol);
  return out;
}

template <typename... A>
std::string narrow(const char* format, A... args) {
  char buf[256];
  std::memset(buf, '#', sizeof buf);
  const int n = btk_snprintf(buf, sizeof buf, format, args...);
  return std::string(buf) + "|" + std::to_string(n);
}

template <typename... A>
std::u16string wide(const char16_t* format, A... args) {
  char16_t buf[256];
  const int n = btk_swprintf(buf, format, args...);
  std::u16string s(buf);
  for (char c : "|" + std::to_string(n)) s.push_back(static_cast<char16_t>(c));
  return s;
}

// Each case starts the module afresh.
using PrintNative = intl_test::RestartedText;

TEST_F(PrintNative, UnicodeModeWideTextInNarrowOutput) {
  clean_env();
  i18n_static_start();
  ASSERT_EQ(btk_unicode_enabled(), 1);
  const std::u16string text = u"Gr\u00fc\u00dfe \u20ac \U0001F600 \u4e00";
  const std::string utf8 = iconv_from_utf16(text, "UTF-8");
  EXPECT_EQ(narrow("%ls", text.c_str()), utf8 + "|" + std::to_string(utf8.size()));
  EXPECT_EQ(narrow("[%S]", text.c_str()), "[" + utf8 + "]|" + std::to_string(utf8.size() + 2));
  // Wide characters through the character slots.
  EXPECT_EQ(narrow("%lc|%C|%wc", u'\u00e9', u'\u20ac', u'x'), "\xC3\xA9|\xE2\x82\xAC|x|8");
  EXPECT_EQ(narrow("[%lc]", 0xD800), "[]|2");  // a lone surrogate has no native form
  // Escapes pass through unchanged, a C1 character in its two-byte form.
  EXPECT_EQ(narrow("%ls", u"a\x01" "AB\x02" "b\x01\x85\x02"),
            "a\x01" "AB\x02" "b\x01\xC2\x85\x02|10");
  // A precision never cuts a character, and cuts an escape so that it
  // stays closed: of the units that fit the last goes and the one before
  // becomes 0x02; with fewer than four nothing of it is kept.
  EXPECT_EQ(narrow("%.4ls|", u"\u20ac\u20ac"), "\xE2\x82\xAC||4");
  EXPECT_EQ(narrow("%.4ls|", u"ab\x01WXYZ\x02"), "ab||3");
  EXPECT_EQ(narrow("%.5ls|", u"ab\x01WXYZ\x02"), "ab\x01W\x02||6");
  EXPECT_EQ(narrow("%.7ls|", u"ab\x01WXYZ\x02"), "ab\x01WXY\x02||8");
  // A text that does not convert prints as nothing.
  const char16_t lone[] = {u'a', 0xDC00, 0};
  EXPECT_EQ(narrow("[%ls]", lone), "[]|2");
  // Longer than the engine's 512-byte buffer: the allocating entry.
  std::u16string longer;
  for (int i = 0; i < 300; ++i) longer += u"\u00e9\x01" "Z\x02";
  const std::string expect = iconv_from_utf16(longer, "UTF-8");
  char out[2048];
  EXPECT_EQ(btk_snprintf(out, sizeof out, "%ls", longer.c_str()), static_cast<int>(expect.size()));
  EXPECT_EQ(std::string(out), expect);
  i18n_static_stop();
}

TEST_F(PrintNative, UnicodeModeNativeTextInWideOutput) {
  clean_env();
  i18n_static_start();
  const std::u16string text = u"\u00e9t\u00e9 \u20ac\U0001F600";
  const std::string utf8 = iconv_from_utf16(text, "UTF-8");
  EXPECT_EQ(wide(u"<%s>", utf8.c_str()), u"<" + text + u">|9");
  EXPECT_EQ(wide(u"%s|%c|%C", "\xE2\x82\xAC", 'a', u'\u20ac'), u"\u20ac|a|\u20ac|5");
  // A byte above 0x7F is no character of its own in UTF-8.
  EXPECT_EQ(wide(u"[%c]", 0xE9), u"[]|2");
  // Escapes are kept unit for unit.
  EXPECT_EQ(wide(u"%s", "\x01" "AB\x02" "\x01\xC2\x85\x02"), u"\x01" "AB\x02\x01\x85\x02|7");
  // A precision counts characters and never cuts a surrogate pair.
  EXPECT_EQ(wide(u"%.2s|", "\xC3\xA9\xF0\x9F\x98\x80z"), u"\u00e9||2");
  EXPECT_EQ(wide(u"%.3s|", "\xC3\xA9\xF0\x9F\x98\x80z"), u"\u00e9\U0001F600||4");
  EXPECT_EQ(wide(u"%.6s|", "\x01WXYZ\x02"), u"\x01WXYZ\x02||7");
  // Invalid UTF-8 prints as nothing.
  EXPECT_EQ(wide(u"[%s]", "a\xFF"), u"[]|2");
  // The wide-format stream entry takes its format through btk_wcstombs.
  EXPECT_STREQ(btk_wide_to_native_scratch(u"\u00e9\x01Q\x02"), "\xC3\xA9\x01Q\x02");
  i18n_static_stop();
}

// The running mode is chosen by the run time's start: a process of its own.
TEST(RunTimeStart, LegacyModeFollowsTheNativeCodePage) {
  clean_env();
  SetEnvironmentVariableA("BTK_UNICODE_DISABLED", "");
  intl_force_native_encoding("windows-1252");
  i18n_static_start();
  ASSERT_EQ(btk_unicode_enabled(), 0);
  const std::u16string text = u"caf\u00e9 \u20ac \u00c4\u00df";
  const std::string cp1252 = iconv_from_utf16(text, "WINDOWS-1252");
  ASSERT_EQ(cp1252, "caf\xE9 \x80 \xC4\xDF");
  EXPECT_EQ(narrow("%ls", text.c_str()), cp1252 + "|" + std::to_string(cp1252.size()));
  // Escapes stay as they are; a C1 character takes its single-byte form.
  EXPECT_EQ(narrow("%ls", u"\x01" "AB\x02\x01\x85\x02"), "\x01" "AB\x02\x01\x85\x02|7");
  // A text with a character the code page lacks does not convert: nothing.
  EXPECT_EQ(narrow("[%ls]", u"a\u4e00"), "[]|2");
  // Longer than the engine's buffer: the allocating entry of the table.
  std::u16string longer(600, u'\u00e9');
  char out[1024];
  EXPECT_EQ(btk_snprintf(out, sizeof out, "%ls", longer.c_str()), 600);
  EXPECT_EQ(std::string(out), std::string(600, '\xE9'));
  i18n_static_stop();
  intl_force_native_encoding(nullptr);
}

// The override's strftime: the format through wide text and the C
// library's wcsftime, the result back to native text.
struct FixedTime {
  std::tm tm{};
  FixedTime() {
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 9;
    tm.tm_wday = 2;
    tm.tm_yday = 64;
  }
};

TEST(UnicodeStrftime, NonAsciiFormatsInUnicodeMode) {
  clean_env();
  i18n_static_start();
  btk_wrapper_record record{};
  i18n_unicode_ops_build(&record);
  EXPECT_EQ(record.strftime, &btk_u_strftime);
  const FixedTime t;
  const char* format = "\xC3\xA9t\xC3\xA9 %Y-%m-%d \xE2\x82\xAC%H:%M:%S \xF0\x9F\x98\x80 %A %B";
  char got[128], oracle[128];
  const size_t n = btk_strftime(got, sizeof got, format, &t.tm);
  // The locale is UTF-8 now: glibc's own strftime gives the same bytes.
  ASSERT_NE(std::strstr(std::setlocale(LC_CTYPE, nullptr), "UTF-8"), nullptr);
  // The same non-literal format goes to glibc, the judge.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  const size_t m = std::strftime(oracle, sizeof oracle, format, &t.tm);
#pragma GCC diagnostic pop
  EXPECT_EQ(n, m);
  EXPECT_STREQ(got,
               "\xC3\xA9t\xC3\xA9 2024-03-05 \xE2\x82\xAC"
               "14:07:09 \xF0\x9F\x98\x80 Tuesday March");
  EXPECT_STREQ(got, oracle);
  // Escapes are kept.
  EXPECT_EQ(btk_strftime(got, sizeof got, "%H\x01" "AB\x02\x01\xC2\x85\x02", &t.tm), 10u);
  EXPECT_STREQ(got, "14\x01" "AB\x02\x01\xC2\x85\x02");
  // The result is cut at size - 1 bytes on a character boundary; the
  // count is of the bytes written.
  EXPECT_EQ(btk_strftime(got, 8, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", &t.tm), 6u);
  EXPECT_STREQ(got, "\xE2\x82\xAC\xE2\x82\xAC");
  // A result of more wide units than the size gives 0 and an empty target.
  std::strcpy(got, "old");
  EXPECT_EQ(btk_strftime(got, 4, "%Y-%m-%d", &t.tm), 0u);
  EXPECT_STREQ(got, "");
  // A format that is not UTF-8 fails like the other wrappers.
  std::strcpy(got, "old");
  errno = 0;
  EXPECT_EQ(btk_strftime(got, sizeof got, "%Y \xFF", &t.tm), 0u);
  EXPECT_EQ(errno, EILSEQ);
  EXPECT_STREQ(got, "");
  EXPECT_EQ(btk_strftime(nullptr, 10, "%Y", &t.tm), 0u);
  EXPECT_EQ(btk_strftime(got, 0, "%Y", &t.tm), 0u);
  // A target larger than the stack buffer of the wide result.
  std::string big(3000, '\0');
  EXPECT_EQ(btk_strftime(big.data(), big.size(), "%Y\xC3\xA9", &t.tm), 6u);
  EXPECT_STREQ(big.c_str(), "2024\xC3\xA9");
  // Shut down, the C library's strftime is back in the slot.
  i18n_static_stop();
  EXPECT_EQ(btk_strftime(got, sizeof got, "%Y", &t.tm), 4u);
  EXPECT_STREQ(got, "2024");
}

}  // namespace
