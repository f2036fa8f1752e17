// The engines' own rules: flags, escape cuts, counting, and the case
// mappers (which map ASCII too, and follow the current language).
#include <gtest/gtest.h>

#include <string>

#include "intl/cpengine.h"
#include "intl/encconv.h"
#include "intl/i18n.h"
#include "intl/lang.h"
#include "intl_rt.h"
#include "lang_internal.h"
#include "plat/env.h"
#include "intl_env.h"

namespace {

using namespace intl_test;

void start(const char* lang = nullptr) {
  clean_env();
  if (lang) SetEnvironmentVariableA("LANG", lang);
  i18n_static_start();
}

std::string upper(const std::string& s, int* st = nullptr) {
  char buf[256];
  int used = -1;
  const int r = btk_native_to_upper(buf, 256, &used, s.c_str(), -1);
  if (st) *st = r;
  return std::string(buf, static_cast<size_t>(used < 0 ? 0 : used));
}

std::string lower(const std::string& s) {
  char buf[256];
  int used = -1;
  btk_native_to_lower(buf, 256, &used, s.c_str(), -1);
  return std::string(buf, static_cast<size_t>(used < 0 ? 0 : used));
}

// Each case starts the module afresh.
using CaseEngines = RestartedText;

TEST_F(CaseEngines, MapAsciiAndEverythingElse) {
  start();
  EXPECT_EQ(upper("abc xyz"), "ABC XYZ");
  EXPECT_EQ(upper("stra\xC3\x9F" "e"), "STRASSE");  // sharp s: two letters
  EXPECT_EQ(lower("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
  // Context: a final sigma at the end of a word.
  EXPECT_EQ(lower("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 x"), "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82 x");
  // Escapes pass unchanged; invalid bytes too.
  EXPECT_EQ(upper("a\x01" "ab\x02" "b"), "A\x01" "ab\x02" "B");
  EXPECT_EQ(upper("a\xFF" "b"), "A\xFF" "B");
  WCHAR w[16];
  int used = -1;
  ASSERT_EQ(btk_wide_to_upper(w, 16, &used, u"\u00DFa\U00010428", -1), 0);
  EXPECT_EQ(std::u16string(w, static_cast<size_t>(used)), u"SSA\U00010400");
  // A lone surrogate passes.
  ASSERT_EQ(btk_wide_to_lower(w, 16, &used, u"A\xD800" u"B", -1), 0);
  EXPECT_EQ(std::u16string(w, static_cast<size_t>(used)), u"a\xD800" u"b");
}

TEST_F(CaseEngines, WholeMappingOrNone) {
  start();
  WCHAR w[4];
  int used = -1;
  // "xß" with room for two units: the two units of SS do not fit after x.
  EXPECT_EQ(btk_wide_to_upper(w, 3, &used, u"x\u00DF", -1), 68);
  EXPECT_EQ(used, 1);
  EXPECT_EQ(std::u16string(w), u"X");
  EXPECT_EQ(btk_wide_to_upper(w, 4, &used, u"x\u00DF", -1), 0);
  EXPECT_EQ(std::u16string(w), u"XSS");
  // Counting and the full length on overflow.
  EXPECT_EQ(btk_cvt_wide_to_upper(nullptr, 0, &used, u"\u00DF\u00DF", -1, 0), 0);
  EXPECT_EQ(used, 4);
  EXPECT_EQ(btk_cvt_wide_to_upper(w, 3, &used, u"\u00DF\u00DF", -1, BTK_CONV_FULL_LENGTH), 68);
  EXPECT_EQ(used, 4);
  // Allocated forms.
  char* n = nullptr;
  int len = 0;
  ASSERT_EQ(btk_native_to_upper_alloc(&n, &len, "gro\xC3\x9F", -1), 0);
  EXPECT_STREQ(n, "GROSS");
  EXPECT_EQ(len, 5);
  freemem(n);
  WCHAR* wa = nullptr;
  ASSERT_EQ(btk_wide_to_lower_alloc(&wa, &len, u"ABC\u0130", -1), 0);
  EXPECT_EQ(std::u16string(wa), u"abci\u0307");
  freemem(wa);
}

TEST_F(CaseEngines, TurkishRulesForAsciiLetters) {
  start("tr_TR");
  ASSERT_EQ(btk_current_language(), 13);
  EXPECT_EQ(upper("istanbul"), "\xC4\xB0STANBUL");
  EXPECT_EQ(lower("I"), "\xC4\xB1");
}

TEST_F(CaseEngines, ALongLanguagePartMeansTheRootRules) {
  start();
  intl::g_languages[0].posix = "turk_TR";
  EXPECT_EQ(upper("i"), "I");
  intl::g_languages[0].posix = "tr_TR";
  EXPECT_EQ(upper("i"), "\xC4\xB0");
}

TEST(ScanEngine, FlagsOfTheFixedForms) {
  start();
  char buf[16];
  int used = -1, lossy = 0;
  btkCvtIcuEncoder enc(kLatin1, 0, &lossy);
  // No terminator: the whole capacity is text.
  EXPECT_EQ(btk_cvt_wide_to_encoding(buf, 3, &used, u"abc", -1, &enc, BTK_CONV_NO_TERMINATOR), 0);
  EXPECT_EQ(used, 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  // Terminator kept: 68 and two characters.
  EXPECT_EQ(btk_cvt_wide_to_encoding(buf, 3, &used, u"abc", -1, &enc, 0), 68);
  EXPECT_STREQ(buf, "ab");
  // Full length on overflow, a shortened escape dropped.
  EXPECT_EQ(btk_cvt_wide_to_encoding(buf, 6, &used, u"ab\x01" u"cdefg\x02", -1, &enc,
                                     BTK_CONV_FULL_LENGTH),
            68);
  EXPECT_EQ(used, 9);
  EXPECT_STREQ(buf, "ab");
  // Without the flag the escape is cut and closed.
  EXPECT_EQ(btk_cvt_wide_to_encoding(buf, 6, &used, u"ab\x01" u"cdefg\x02", -1, &enc, 0), 68);
  EXPECT_EQ(std::string(buf), "ab\x01" "c\x02");
  EXPECT_EQ(used, 5);
  // Too short to keep anything of it.
  EXPECT_EQ(btk_cvt_wide_to_encoding(buf, 4, &used, u"ab\x01" u"cdefg\x02", -1, &enc, 0), 68);
  EXPECT_STREQ(buf, "ab");
}

TEST(ScanEngine, EscapesTowardsUtf8) {
  start();
  // C1 content of a code-page escape becomes two-byte UTF-8, and is not
  // split when the escape is cut.
  btkCvtIcuDecoder dec(kLatin1);
  char buf[16];
  int used = -1;
  ASSERT_EQ(btk_cvt_encoding_to_utf8(buf, 16, &used, "\x01\x85\x86\x02", -1, &dec, 0x80, 0xA4), 0);
  EXPECT_EQ(std::string(buf), "\x01\xC2\x85\xC2\x86\x02");
  ASSERT_EQ(btk_cvt_encoding_to_utf8(buf, 6, &used, "\x01\x85\x86\x02", -1, &dec, 0x80, 0xA4),
            68);
  EXPECT_EQ(std::string(buf), "\x01\xC2\x85\x02");
  // And back: the two-byte forms are one character each.
  int lossy = 0;
  btkCvtIcuEncoder enc(kLatin1, 0, &lossy);
  ASSERT_EQ(btk_cvt_utf8_to_encoding(buf, 16, &used, "\x01\xC2\x85\x02", -1, &enc, 0), 0);
  EXPECT_EQ(std::string(buf), "\x01\x85\x02");
  // A C1 byte of the code page outside an escape is text.
  ASSERT_EQ(btk_cvt_utf8_to_encoding(buf, 16, &used, "\xC2\x85", -1, &enc, 0), 0);
  EXPECT_EQ(std::string(buf), "\x85");
}

TEST(ScanEngine, LongUnclosedEscapesStayLinear) {
  start();
  // Many openings with no closing "%=" anywhere: each search ends at once.
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "=%%%0\x01";
  WCHAR* w = nullptr;
  int len = 0;
  ASSERT_EQ(btk_legacy_to_wide_alloc(&w, &len, text.c_str(), -1), 0);
  EXPECT_EQ(len, static_cast<int>(text.size()));
  freemem(w);
}

}  // namespace
