// The locale table, the extension file and the determination of the
// current language.
#include "ctwcfun/lang.h"

#include <clocale>
#include <cstring>
#include <filesystem>

#include "ctw_test_support.h"
#include "intl/conv.h"
#include "intl/i18n.h"
#include "intl/lang.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

namespace fs = std::filesystem;

namespace {

// Checks how the current language is found: from the fixed locale table, from rows that an
// extension file adds, and from environment variables. The fixture drops what was decided before,
// unsets the variables listed here and moves into an empty temporary directory, so a test decides
// anew from what it sets up itself. Mode, variables and file must therefore be in place before the
// first call that depends on them. Outcomes are read from return values, from LANG, from the C
// library's locale and from captured messages.
const char* kLangVars[] = {"LANG", "ZEL_LANG", "LC_ALL", "LC_MESSAGES", "ZEL_DIRECTORY",
                           "ALLOW_UNSUPPORTED_LOCALE", "CUSTOM_LOCALE_IS_MULTIBYTE",
                           "CUSTOM_LOCALE_TEXT_DIR"};

// A clean environment and an empty working directory (no extension file).
class LangTest : public LanguageAfresh {
 protected:
  // The base goes first, as it saves the mode and forgets the language. The variables unset here
  // come back later, because the base holds their values from its construction on.
  void SetUp() override {
    LanguageAfresh::SetUp();
    for (const char* v : kLangVars) SetEnvironmentVariableA(v, nullptr);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  // The working directory goes back before the members, the temporary directory among them, are
  // destroyed.
  void TearDown() override {
    fs::current_path(old_);
    LanguageAfresh::TearDown();
  }
  void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    zvt::FileText(p) << text;
  }
  zvt::TempDir tmp_{"ctw_lang"};
  // dir_ is initialised from tmp_, so tmp_ has to be declared first.
  fs::path dir_{tmp_.path()}, old_;
};

// The marker keeps an unset variable apart from an empty one.
std::string env(const char* name) {
  return zvt::env_get(name).value_or("<unset>");
}

TEST_F(LangTest, LocaleTableHoldsTheFixedRowsInOrder) {
  int count = 0;
  const lang_locale_row* rows = lang_locale_rows(&count);
  ASSERT_EQ(count, 97);
  // Neither names nor ids are unique: "usascii" stands in rows 0, 8 and 12 with ids 0, 6 and 11,
  // and rows 22 and 78 both give id 21. The flag marks the row that lang_setlocale_entry picks for
  // an id, such as row 1, "C", for id 0.
  struct Expect {
    int index;
    const char* name;
    int id, flag;
  } expect[] = {{0, "usascii", 0, 0},  {1, "C", 0, 1},          {8, "usascii", 6, 1},
                {12, "usascii", 11, 1}, {22, "portuguese_br", 21, 0}, {27, "english", 0, 0},
                {28, "0x0404", 9, 0},  {33, "0x040c", 2, 0},    {47, "0x0411", 1, 0},
                {50, "0x0419", 4, 0},  {78, "0x0416", 21, 0},   {79, "0x0816", 19, 0},
                {96, "0x3009", 0, 0}};
  for (const Expect& e : expect) {
    SCOPED_TRACE(e.index);
    EXPECT_STREQ(rows[e.index].name, e.name);
    EXPECT_EQ(rows[e.index].id, e.id);
    EXPECT_EQ(rows[e.index].setlocale_flag, e.flag);
  }
  Capture cap;
  // The table was built by the query above, so a second start only reports and adds no rows.
  lang_locale_init();
  EXPECT_EQ(cap.messages, "lang_locale_init: The locale table is already initialized!\n");
  lang_locale_rows(&count);
  EXPECT_EQ(count, 97);
}

TEST_F(LangTest, LookupAndEntries) {
  // Lookup ignores case but does not trim blanks. Blank or empty text gives -2, while an unknown
  // name or null gives -1.
  EXPECT_EQ(lang_lookup_name("JAPANESE"), 1);
  EXPECT_EQ(lang_lookup_name(" japanese"), -1);
  EXPECT_EQ(lang_lookup_name("  \t"), -2);
  EXPECT_EQ(lang_lookup_name(""), -2);
  EXPECT_EQ(lang_lookup_name(nullptr), -1);
  EXPECT_EQ(lang_lookup_name("0x0C0A"), 7);
  EXPECT_EQ(lang_lookup_name("Chinese-Simplified"), 10);
  EXPECT_STREQ(lang_locale_entry(9)->name, "chinese_tw");
  EXPECT_STREQ(lang_setlocale_entry(9)->name, "cht");
  EXPECT_STREQ(lang_setlocale_entry(0)->name, "C");
  EXPECT_STREQ(lang_setlocale_entry(21)->name, "");  // no row with the flag
  // An unknown id yields an empty row, not null, so its name can be read without a check.
  const lang_locale_row* none = lang_locale_entry(42);
  EXPECT_STREQ(none->name, "");
  EXPECT_EQ(none->id, 0);
  EXPECT_EQ(lang_is_known(21), 1);
  EXPECT_EQ(lang_is_known(22), 0);
  EXPECT_EQ(lang_ext_language_id("GENERIC_LANG_SB"), 11);
  // Names of the extension file are matched with their case, unlike those of lang_lookup_name.
  EXPECT_EQ(lang_ext_language_id("korean"), -1);
}

TEST_F(LangTest, PropertiesOfTheIds) {
  // The index is the language id: 932 belongs to id 1, 1251 to id 4.
  const int code_pages[22] = {0, 932, 0, 0, 1251, 0, 0, 0, 949, 950, 936,
                              0, 28598, 1253, 1254, 1250, 1250, 1250, 1250, 0, 1250, 0};
  for (int id = 0; id < 22; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(lang_code_page(id), code_pages[id]);
    // Id 6 is both generic and multibyte, id 11 generic only; the custom locale tests below choose
    // between these two.
    const bool mb = id == 1 || id == 6 || id == 8 || id == 9 || id == 10;
    EXPECT_EQ(lang_is_multibyte(id), mb ? 1 : 0);
    EXPECT_EQ(lang_is_generic(id), id == 6 || id == 11 ? 1 : 0);
    EXPECT_EQ(lang_is_hebrew(id), id == 12 ? 1 : 0);
  }
  lang_set_current(4);
  // An id of -1 asks for the current language, here 4.
  EXPECT_EQ(lang_code_page(-1), 1251);
}

TEST_F(LangTest, ExtensionFileAddsRowsOfTheFirstLocaleSection) {
  // Only two lines add rows to the 97 fixed ones: "KOREAN" with ko_KR, whose extra words are
  // dropped, and "GENERIC_LANG", whose carriage return is dropped. Lower-case "korean" is
  // reported, "FRENCH" without a value is passed over silently, and lines outside the section do
  // not count.
  write(dir_ / "zel_i18n.res",
        "! comment\n"
        "KOREAN outside_any_section\n"
        "[OTHER]\n"
        "[LOCALE]\n"
        "! comment\n"
        "{WINDOWS}\n"
        "KOREAN\tko_KR   extra words\n"
        "korean ko_lower\n"
        "FRENCH\n"
        "GENERIC_LANG my_custom\r\n"
        "[NEXT]\n"
        "GERMAN after_the_end\n");
  Capture cap;
  int count = 0;
  const lang_locale_row* rows = lang_locale_rows(&count);
  ASSERT_EQ(count, 99);
  EXPECT_STREQ(rows[97].name, "ko_KR");
  EXPECT_EQ(rows[97].id, 8);
  EXPECT_EQ(rows[97].setlocale_flag, 0);
  EXPECT_STREQ(rows[98].name, "my_custom");
  EXPECT_EQ(rows[98].id, 6);
  EXPECT_EQ(cap.messages, "Unrecognized language \"korean\" in zel_i18n.res.\n");
  EXPECT_EQ(lang_lookup_name("KO_kr"), 8);
  EXPECT_EQ(lang_lookup_name("after_the_end"), -1);
  // The file is read once.
  EXPECT_EQ(langLoadExtTbl(1), 0);
  lang_locale_rows(&count);
  // Reading the file again would have added its two rows a second time and made 101.
  EXPECT_EQ(count, 99);
}

TEST_F(LangTest, ExtensionFileUnderTheInstallation) {
  fs::path inst = dir_ / "inst";
  write(inst / "text" / "zel_i18n.res", "[LOCALE]\n{WINDOWS}\nGREEK el_GR\n}\nGREEK nope\n");
  fs::create_directories(dir_ / "elsewhere");
  // The working directory holds no extension file here, so the one in the text directory under
  // ZEL_DIRECTORY is used. The closing brace ends the block, and the second GREEK line is not
  // read.
  fs::current_path(dir_ / "elsewhere");
  SetEnvironmentVariableA("ZEL_DIRECTORY", inst.c_str());
  EXPECT_EQ(lang_lookup_name("el_GR"), 13);
  EXPECT_EQ(lang_lookup_name("nope"), -1);
}

TEST_F(LangTest, MissingExtensionFile) {
  Capture cap;
  EXPECT_EQ(langLoadExtTbl(1), -1);  // ZEL_DIRECTORY unset: quietly
  EXPECT_EQ(cap.messages, "");
  // A failed load is not remembered: the next call tries again, and with a directory named it also
  // prints a message.
  SetEnvironmentVariableA("ZEL_DIRECTORY", (dir_ / "nothing").c_str());
  EXPECT_EQ(langLoadExtTbl(1), -1);
  EXPECT_EQ(cap.messages, "\nlangLoadExtTbl: File \"zel_i18n.res\" could not be opened.\n");
}

TEST_F(LangTest, KeepFlagZeroEmptiesTheTable) {
  write(dir_ / "zel_i18n.res", "[LOCALE]\n{WINDOWS}\nSLOVAK sk_SK\n");
  int count = 0;
  lang_locale_rows(&count);
  EXPECT_EQ(count, 98);
  // The argument 0 drops every row, the fixed ones included, so even "C" is unknown afterwards.
  // Later tests count on the fixture to bring the fixed rows back.
  EXPECT_EQ(langLoadExtTbl(0), 0);
  lang_locale_rows(&count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(lang_lookup_name("C"), -1);
}

TEST_F(LangTest, SettingFromTheUsersLanguage) {
  SetEnvironmentVariableA("LC_MESSAGES", "de_DE.UTF-8");
  // With LANG and ZEL_LANG unset, the user's locale is turned into the table's name for it, and
  // LANG is set to that name as a side effect.
  EXPECT_STREQ(lang_get_setting(), "german");
  EXPECT_EQ(env("LANG"), "german");
}

TEST_F(LangTest, SettingFromZelLang) {
  Capture cap;
  // ZEL_LANG goes before LANG, but a blank value is refused with a warning and LANG decides.
  // "klingon" passes, since the name is not checked against the table at this step.
  SetEnvironmentVariableA("ZEL_LANG", "   ");
  SetEnvironmentVariableA("LANG", "french");
  EXPECT_STREQ(lang_get_setting(), "french");
  EXPECT_EQ(cap.messages, "WARNING: ZEL_LANG=    is an invalid setting.\n");
  SetEnvironmentVariableA("ZEL_LANG", "klingon");
  EXPECT_STREQ(lang_get_setting(), "klingon");
  EXPECT_EQ(env("LANG"), "klingon");
}

TEST_F(LangTest, LegacyUnknownUtf8LocaleFallsBackToC) {
  btk_unicode_disable();
  SetEnvironmentVariableA("LANG", "fr_FR.UTF-8");
  EXPECT_EQ(lang_determine_locale(), -1);
  EXPECT_EQ(lang_current(), 0);
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  EXPECT_STREQ(lang_utf8_setting(), "fr_FR.UTF-8");
  EXPECT_STREQ(lang_unsupported_setting(), "fr_FR.UTF-8");
}

TEST_F(LangTest, LegacyUnsupportedLocaleAllowedIsCustom) {
  btk_unicode_disable();
  SetEnvironmentVariableA("LANG", "fr_FR.UTF-8");
  SetEnvironmentVariableA("ALLOW_UNSUPPORTED_LOCALE", "1");
  // The result is that of the name lookup, not the language chosen: it stays -1 although the
  // current language becomes 11.
  EXPECT_EQ(lang_determine_locale(), -1);
  EXPECT_EQ(lang_current(), 11);
}

TEST_F(LangTest, LegacyUnsupportedLocaleAllowedMultibyte) {
  btk_unicode_disable();
  SetEnvironmentVariableA("LANG", "fr_FR.UTF-8");
  SetEnvironmentVariableA("ALLOW_UNSUPPORTED_LOCALE", "1");
  SetEnvironmentVariableA("CUSTOM_LOCALE_IS_MULTIBYTE", "TRUE");
  SetEnvironmentVariableA("CUSTOM_LOCALE_TEXT_DIR", "text_xx");
  // lang_current makes the determination itself when none has been made yet.
  EXPECT_EQ(lang_current(), 6);
  char dir[32];
  EXPECT_EQ(lang_custom_text_dir(dir), 1);
  EXPECT_STREQ(dir, "text_xx");
}

TEST_F(LangTest, LegacyGermanFromTheUsersLanguage) {
  btk_unicode_disable();
  SetEnvironmentVariableA("LC_ALL", "de_DE");
  // "german" is a Windows run-time name that this C library does not know.
  SetEnvironmentVariableA("ALLOW_UNSUPPORTED_LOCALE", "yes");
  // A name the table knows keeps its own id, 3, when unsupported locales are allowed; only an
  // unknown one becomes custom. The next test leaves the variable unset, and there the language
  // falls back to 0.
  EXPECT_EQ(lang_current(), 3);
  EXPECT_EQ(env("LANG"), "german");
  char dir[32];
  EXPECT_EQ(lang_custom_text_dir(dir), 0);
}

TEST_F(LangTest, LegacyKnownNameTheLibraryRefuses) {
  btk_unicode_disable();
  SetEnvironmentVariableA("LANG", "greek");
  EXPECT_EQ(lang_determine_locale(), 13);  // the looked-up value
  EXPECT_EQ(lang_current(), 0);
  EXPECT_STREQ(lang_unsupported_setting(), "greek");
}

TEST_F(LangTest, LegacyWithoutSettingWarnsInARunMode) {
  btk_unicode_disable();
  Capture cap;
  // Only run_mode is filled in. The warning expected in cap relies on the null members leaving the
  // functions that Capture installed in place.
  ctw_services s{};
  s.run_mode = [] { return 9029; };
  ctw_services_set(&s);
  SetEnvironmentVariableA("LC_MESSAGES", "fi_FI");  // a language the table does not know
  EXPECT_EQ(lang_determine_locale(), 0);
  EXPECT_EQ(cap.messages, "\nWARNING: LANG environment is not set. Using default (USASCII).\n");
}

TEST_F(LangTest, UnicodeModeTakesTheLanguageOfTheLocaleSetUp) {
  // LANG must be set before the start below, which sets up the locale from it.
  SetEnvironmentVariableA("LANG", "C.UTF-8");
  i18n_static_start();
  ASSERT_EQ(btk_unicode_enabled(), 1);
  EXPECT_EQ(lang_current(), btk_language_id(0) < 0 ? 0 : btk_language_id(0));
  EXPECT_STREQ(lang_utf8_setting(), "C.UTF-8");
  // Numbers stay in the C locale, so the decimal point does not change with the language.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST_F(LangTest, WritesToLockedStaticsAreReported) {
  Capture cap;
  ctw_services s{};
  s.statics_contains = [](const char* name) { return std::strcmp(name, "language") == 0 ? 1 : 0; };
  ctw_services_set(&s);
  // The setter returns the previous id: -1 while nothing is decided, then 5. Each of the two
  // writes to the locked name is reported, and neither is held back.
  EXPECT_EQ(lang_set_current(5), -1);
  EXPECT_EQ(lang_set_current(2), 5);  // the write went ahead
  EXPECT_EQ(cap.reports,
            "AbortIfInMTSafeSet  :The program uses static/global data (language) in an unproper way\n"
            "AbortIfInMTSafeSet  :The program uses static/global data (language) in an unproper way\n");
}

}  // namespace
