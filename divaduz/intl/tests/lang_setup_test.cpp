// The locale set-up from LANG and ZEL_LANG, and its report.
#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <clocale>
#include <ctime>
#include <cwchar>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "intl/lang.h"
#include "intl/testing.h"
#include "lang_internal.h"
#include "plat/env.h"
#include "testkit/env.h"
#include "intl_env.h"

namespace {

using intl::g_encodings;
using intl::g_languages;
using intl::g_locale;

void set_env(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

using intl_test::clean_env;

std::string report_of(const char* zel_lang) {
  set_env("BTK_UNICODE_PRINT_INIT_STATUS", "");
  testing::internal::CaptureStdout();
  lang_locale_setup(zel_lang);
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Each case runs the set-up as the first of the process.
using LangSetup = intl_test::RestartedText;

TEST_F(LangSetup, NoLanguageGivenTakesIcuDefault) {
  clean_env();
  lang_locale_setup(nullptr);
  // ICU's default for a process without LANG is en_US (its POSIX variant).
  EXPECT_EQ(btk_current_language(), 1);
  EXPECT_STREQ(g_locale.detected, "english");
  EXPECT_STREQ(g_locale.language, "en");
  EXPECT_STREQ(g_locale.country, "US");
  EXPECT_STREQ(uloc_getDefault(), g_locale.posix);  // left as it was
  EXPECT_STREQ(g_languages[0].name, "usascii");
  EXPECT_EQ(zvt::env_get("LANG"), std::nullopt);
  // The English locale of this system is UTF-8, and numbers keep their point.
  EXPECT_TRUE(g_locale.is_unicode_locale);
  EXPECT_TRUE(g_locale.multibyte);
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(LangSetup, ZelLangSetsLangAndReports) {
  clean_env();
  const std::string out = report_of("ja_JP");
  EXPECT_EQ(zvt::env_get("LANG"), std::optional<std::string>("ja_JP"));
  EXPECT_NE(out.find("running mode = "), std::string::npos);
  EXPECT_NE(out.find("env LANG = (not set) --> ja_JP\nenv ZEL_LANG = ja_JP\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("language = japanese (supported by VRQ), multibyte\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("POSIX name for locale = ja_JP\n"), std::string::npos) << out;
  EXPECT_NE(out.find("detected locale = ja_JP\n"), std::string::npos) << out;
  EXPECT_NE(out.find("legacy VRQ encoding = IBM-954_P101-2007\n"), std::string::npos) << out;
  EXPECT_NE(out.find("is compatible to VRQ-assumed native (SJIS) = FALSE\n"), std::string::npos)
      << out;
  EXPECT_EQ(btk_current_language(), 2);
  EXPECT_STREQ(uloc_getDefault(), "ja_JP");
  // ja_JP is not installed here: the C library refused it and fell back to English.
  EXPECT_TRUE(g_locale.refused);
  EXPECT_EQ(std::strncmp(g_locale.system_name, "C", 1), 0) << g_locale.system_name;
}

TEST_F(LangSetup, EqualLangIsLeftAlone) {
  clean_env();
  set_env("LANG", "de_DE");
  const std::string out = report_of("de_DE");
  EXPECT_NE(out.find("env LANG = de_DE\nenv ZEL_LANG = de_DE\n"), std::string::npos) << out;
  EXPECT_EQ(btk_current_language(), 4);
}

TEST_F(LangSetup, LongZelLangReachesLangWhole) {
  clean_env();
  // More than the 163 bytes the assignment once had to fit in.
  const std::string value = "xx_" + std::string(400, 'Y');
  lang_locale_setup(value.c_str());
  EXPECT_EQ(zvt::env_get("LANG"), std::optional<std::string>(value));
}

TEST_F(LangSetup, CLocaleIsEnglish) {
  clean_env();
  set_env("LANG", "C");
  lang_locale_setup(nullptr);
  EXPECT_STREQ(g_locale.detected, "C");
  EXPECT_STREQ(g_locale.posix, "en_US");
  EXPECT_EQ(btk_current_language(), 1);
  EXPECT_STREQ(uloc_getDefault(), "en_US");
}

TEST_F(LangSetup, WindowsLocaleNameFoundByDisplayNames) {
  clean_env();
  set_env("LANG", "English_United States.1252");
  lang_locale_setup(nullptr);
  EXPECT_STREQ(g_locale.language, "en");  // "English" is English's display name
  EXPECT_STREQ(g_locale.country, "US");   // and "United States" the country's
  EXPECT_STREQ(g_locale.posix, "en_US");
  EXPECT_EQ(btk_current_language(), 1);
  EXPECT_FALSE(g_locale.refused);  // the English locale took its place
}

TEST_F(LangSetup, UnknownLanguageIsGenericAndInvalid) {
  clean_env();
  set_env("LANG", "xq_QQ");
  const std::string out = report_of(nullptr);
  EXPECT_NE(out.find("language = invalid (neither OS nor ICU aware of it)"), std::string::npos)
      << out;
  EXPECT_STREQ(g_locale.posix, "en_US");
  // A generic language: multibyte here, since the English locale is UTF-8.
  EXPECT_EQ(btk_current_language(), intl::kGenericMultibyte);
  EXPECT_EQ(btk_language_id(0), 6);
}

TEST_F(LangSetup, LanguageFoundByIsoCodeAlone) {
  clean_env();
  set_env("LANG", "zh_HK");
  lang_locale_setup(nullptr);
  EXPECT_STREQ(g_locale.posix, "zh_HK");
  EXPECT_EQ(btk_current_language(), 9);  // the first Chinese record
}

TEST_F(LangSetup, CountryByDefaultWhenNoneGiven) {
  clean_env();
  set_env("LANG", "fr");
  lang_locale_setup(nullptr);
  EXPECT_STREQ(g_locale.posix, "fr_FR");
  EXPECT_EQ(btk_current_language(), 3);
}

TEST_F(LangSetup, ForcedSingleByteNativeEncoding) {
  clean_env();
  set_env("LANG", "en_US");
  intl_force_native_encoding("windows-1252");
  const std::string out = report_of(nullptr);
  EXPECT_STREQ(g_encodings[0].name, "windows-1252");
  EXPECT_FALSE(g_locale.is_unicode_locale);
  EXPECT_FALSE(g_locale.multibyte);
  // ISO-8859-1 (English's legacy encoding) is not windows-1252.
  EXPECT_EQ(g_languages[0].compatible, 0);
  EXPECT_EQ(g_encodings[0].use_fallback, 1);
  EXPECT_NE(out.find("native encoding = windows-1252\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ICU-to-OS compatible charset size = "), std::string::npos) << out;
  EXPECT_NE(out.find("is Unicode locale = FALSE\n"), std::string::npos) << out;
  EXPECT_NE(out.find("fallback conversion = TRUE (on-demand)\n"), std::string::npos) << out;
  EXPECT_TRUE(btk_legacy_conversion_needed());
}

TEST_F(LangSetup, ForcedEncodingCompatibleThroughAlternativeName) {
  clean_env();
  intl_force_native_encoding("EUC-JP");
  lang_locale_setup("ja_JP");
  // Japanese's legacy encoding is known to ICU also as EUC-JP.
  EXPECT_EQ(g_languages[0].compatible, 1);
  EXPECT_STREQ(g_encodings[0].name, "IBM-954_P101-2007");
  EXPECT_STREQ(g_encodings[0].alt_name, "EUC-JP");
  EXPECT_TRUE(g_locale.multibyte);
  EXPECT_TRUE(btk_legacy_conversion_needed());  // assumed SJIS, legacy EUC-JP
}

TEST_F(LangSetup, ForcedEncodingCompatibleByName) {
  clean_env();
  intl_force_native_encoding("EUC-KR");
  lang_locale_setup("ko_KR");
  EXPECT_EQ(btk_current_language(), 8);
  EXPECT_EQ(g_languages[0].compatible, 1);
  EXPECT_STREQ(g_encodings[0].name, "EUC-KR");
  EXPECT_NE(g_encodings[0].cached, nullptr);  // kept for reuse
  EXPECT_FALSE(btk_legacy_conversion_needed());
}

TEST_F(LangSetup, AlwaysFallbackFromTheEnvironment) {
  clean_env();
  set_env("BTK_UNICODE_ALWAYS_USE_FALLBACK", "");
  const std::string out = report_of(nullptr);
  EXPECT_TRUE(g_locale.always_fallback);
  EXPECT_NE(out.find("fallback conversion = TRUE (always)\n"), std::string::npos) << out;
}

TEST_F(LangSetup, ClassHandlesInTableOrder) {
  clean_env();
  lang_locale_setup(nullptr);
  // The run-time library's class masks, as the wrapper table's defaults test them.
  EXPECT_EQ(g_locale.class_handles[0], 0x107);  // alnum
  EXPECT_EQ(g_locale.class_handles[1], 0x103);  // alpha
  EXPECT_EQ(g_locale.class_handles[2], BTK_CT_BLANK);
  EXPECT_EQ(g_locale.class_handles[5], 0x117);  // graph
  EXPECT_EQ(g_locale.class_handles[7], 0x157);  // print
  EXPECT_EQ(g_locale.class_handles[11], BTK_CT_HEX);
  EXPECT_EQ(g_locale.map_handles[0], 1);
  EXPECT_EQ(g_locale.map_handles[1], 2);
  ASSERT_NE(g_languages[0].casemap, nullptr);
}

TEST(LangTables, LookupsAndIndexes) {
  intl::build_language_indexes();
  EXPECT_EQ(intl::find_by_posix("ko_KR"), 8);
  EXPECT_EQ(intl::find_by_posix("ko_KP"), 0);
  EXPECT_EQ(intl::find_by_iso("pt"), 18);
  EXPECT_EQ(btk_language_of_id(6), intl::kGenericMultibyte);
  EXPECT_EQ(btk_language_of_id(11), intl::kGenericSingleByte);
  EXPECT_EQ(btk_language_of_id(21), 20);
  EXPECT_EQ(btk_language_of_id(99), -1);
  EXPECT_EQ(btk_language_id(static_cast<unsigned>(-3)), 6);
  EXPECT_EQ(btk_language_id(static_cast<unsigned>(-2)), 11);
  EXPECT_EQ(btk_language_id(static_cast<unsigned>(-1)), -1);
  EXPECT_EQ(btk_language_id(7), 7);
  EXPECT_EQ(btk_language_id(21), -1);
  EXPECT_EQ(btk_encoding_property(2), 50);
  EXPECT_EQ(btk_encoding_property(21), 0);
  EXPECT_EQ(btk_encoding_property(static_cast<unsigned>(-2)), 0);
  EXPECT_EQ(btk_language_native_encoding(2), 47);
  // Each index is sorted by its key.
  const auto* by_name = intl::language_index(intl::SortKey::Name);
  const auto* by_id = intl::language_index(intl::SortKey::Id);
  for (int i = 1; i < intl::kLanguages; ++i) {
    EXPECT_LT(std::strcmp(by_name[i - 1]->name, by_name[i]->name), 0);
    EXPECT_LT(by_id[i - 1]->id, by_id[i]->id);
  }
}

TEST(LangTables, WindowsLocaleNamesReachPosixLocales) {
  // Only C, C.UTF-8 and POSIX exist here: "english" lands on C.UTF-8.
  ASSERT_NE(intl::crt_setlocale(LC_ALL, "english"), nullptr);
  EXPECT_EQ(intl::crt_setlocale(LC_ALL, "no-such-locale"), nullptr);
  EXPECT_STREQ(intl::crt_posix_name("chs"), "zh_CN");
  EXPECT_STREQ(intl::crt_posix_name("hebrew"), "he_IL");
  EXPECT_EQ(intl::crt_posix_name("klingon"), nullptr);
}

// What "english" gives for every category where no English locale is
// installed: C.UTF-8's characters, and for the rest C's content under C's
// name, the same content that C.UTF-8 loaded whole has.
struct LocaleContent {
  std::string time, collated, money;
  bool operator==(const LocaleContent&) const = default;
};

LocaleContent content_in_force() {
  LocaleContent c;
  std::tm when{};
  when.tm_year = 126;
  when.tm_mon = 11;
  when.tm_mday = 18;
  when.tm_hour = 15;
  when.tm_wday = 5;
  char text[128];
  c.time.assign(text, std::strftime(text, sizeof text, "%A|%B|%a|%b|%p|%r|%X", &when));
  std::vector<std::string> words{"b", "B", "a", "\xC3\xA9", "Z", "\xC3\xA4", "_1"};
  std::sort(words.begin(), words.end(),
            [](const std::string& x, const std::string& y) { return std::strcoll(x.c_str(), y.c_str()) < 0; });
  for (const std::string& w : words) c.collated += w + "|";
  const std::lconv* conv = std::localeconv();
  c.money = std::string(conv->decimal_point) + "|" + conv->thousands_sep + "|" + conv->currency_symbol + "|" +
            conv->mon_decimal_point + "|" + conv->int_curr_symbol;
  return c;
}

TEST(LangTables, EnglishWithoutItsLocaleIsCWithUtf8Characters) {
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  const LocaleContent whole = content_in_force();
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);

  ASSERT_STREQ(intl::english_as_c_utf8(LC_ALL), "C.UTF-8");
  EXPECT_GT(MB_CUR_MAX, 1u);
  std::mbstate_t state{};
  wchar_t wc = 0;
  EXPECT_EQ(std::mbrtowc(&wc, "\xC3\xA9", 2, &state), 2u);
  EXPECT_EQ(wc, L'\u00E9');
  for (int category : {LC_NUMERIC, LC_TIME, LC_COLLATE, LC_MONETARY, LC_MESSAGES, LC_PAPER, LC_NAME, LC_ADDRESS,
                       LC_TELEPHONE, LC_MEASUREMENT, LC_IDENTIFICATION})
    EXPECT_STREQ(std::setlocale(category, nullptr), "C") << category;
  EXPECT_EQ(content_in_force(), whole);
  // One category alone is C.UTF-8's.
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  EXPECT_STREQ(intl::english_as_c_utf8(LC_TIME), "C.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  std::setlocale(LC_ALL, "C");
}

}  // namespace
