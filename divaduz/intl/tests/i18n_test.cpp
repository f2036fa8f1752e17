// Start and shut-down of the module, the running mode and the override
// record. Each case starts the module as the first of its process.
#include "intl/i18n.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwctype>

#include "conv_internal.h"
#include "intl/conv.h"
#include "intl/cpengine.h"
#include "intl/encconv.h"
#include "intl/lang.h"
#include "intl/testing.h"
#include "intl/uenv.h"
#include "intl/uoverride.h"
#include "intl/utf8.h"
#include "intl_rt.h"
#include "lang_internal.h"
#include "plat/env.h"
#include "rtlcore/modreg.h"
#include "intl_env.h"

namespace {

using intl_test::clean_env;

using I18nModule = intl_test::RestartedText;
using OverrideRecord = intl_test::RestartedText;

TEST_F(I18nModule, StartPublishesTheModuleRecord) {
  clean_env();
  EXPECT_EQ(i18n_state(), BTK_E_NOT_INITIALIZED);
  i18n_static_start();
  EXPECT_EQ(i18n_state(), 0);
  const i18n_module_record* r = i18n_module_record_get();
  EXPECT_EQ(r->active, 1);
  EXPECT_EQ(r->n2w_buf, &btk_native_to_wide);  // word 11
  char upper[8];
  int used = 0;
  ASSERT_NE(r->upper_native, nullptr);  // word 3
  EXPECT_EQ(r->upper_native(upper, sizeof upper, &used,
                            "stra\xC3\x9F"
                            "e",
                            -1),
            0);
  EXPECT_STREQ(upper, "STRASSE");
  EXPECT_EQ(r->w2n_buf, &btk_wide_to_native);
  EXPECT_NE(i18n_tls_index(), TLS_OUT_OF_INDEXES);
  // Other modules find the record in the module registry under "i18n".
  static void* found = nullptr;
  int status = -1;
  btk_dlm_ntf_register(
      "i18n", [](const char*, void* module, void*, void*) { found = module; }, nullptr, nullptr,
      &status);
  EXPECT_EQ(found, r);
  // Entries 10 to 13 hold the module's converters, entries 0 to 9 the
  // Unicode-mode ones.
  EXPECT_EQ(btk_conv_tbl.module_n2w_buf.get(), &btk_native_to_wide);
  EXPECT_EQ(btk_conv_tbl.module_w2n_alloc.get(), &btk_wide_to_utf8_alloc);
  EXPECT_EQ(btk_conv_tbl.n2w_alloc.get(), &btk_utf8_to_wide_alloc);
  EXPECT_EQ(btk_conv_tbl.w2n_buf_flags.get(), &btk_wide_to_native_flags);
  EXPECT_EQ(btk_unicode_enabled(), 1);
  // A second user shares the start.
  i18n_static_start();
  i18n_static_stop();
  EXPECT_EQ(i18n_state(), 0);
  EXPECT_EQ(btk_conv_tbl.module_n2w_buf.get(), &btk_native_to_wide);
}

TEST_F(I18nModule, ShutdownRemovesWhatTheStartInstalled) {
  clean_env();
  i18n_static_start();
  ASSERT_NE(intl::g_languages[0].casemap, nullptr);
  i18n_static_stop();
  EXPECT_EQ(i18n_state(), BTK_E_NOT_INITIALIZED);
  EXPECT_EQ(i18n_module_record_get()->active, 0);
  EXPECT_EQ(btk_conv_tbl.module_n2w_buf.get(), &btk_legacy_native_to_wide);
  EXPECT_EQ(btk_conv_tbl.n2w_alloc.get(), &btk_legacy_native_to_wide_alloc);
  EXPECT_EQ(intl::g_languages[0].casemap, nullptr);
  EXPECT_EQ(intl::g_encodings[0].cached, nullptr);
  EXPECT_EQ(intl::g_i18n_mutex, nullptr);
  EXPECT_EQ(i18n_tls_index(), TLS_OUT_OF_INDEXES);
}

TEST_F(I18nModule, UnicodeModeConvertsThroughTheTable) {
  clean_env();
  i18n_static_start();
  WCHAR* w = nullptr;
  int len = 0;
  ASSERT_EQ(btk_native_to_wide_alloc(&w, &len,
                                     "\x01"
                                     "AB\x02\xE2\x82\xAC",
                                     -1),
            0);
  EXPECT_EQ(std::u16string(w, static_cast<size_t>(len)),
            u"\x0001"
            "AB\x0002\u20AC");
  char buf[16];
  int used = 0;
  EXPECT_EQ(btk_wide_to_native_buf(buf, sizeof buf, &used, w, -1), 0);
  EXPECT_STREQ(buf,
               "\x01"
               "AB\x02\xE2\x82\xAC");
  char* n = nullptr;
  EXPECT_EQ(btk_wide_to_native_alloc(&n, &len, u"\xD83D\xDE00", -1), 0);
  EXPECT_STREQ(n, "\xF0\x9F\x98\x80");
  // A lone surrogate has no UTF-8 form.
  EXPECT_EQ(btk_wide_to_native_buf(buf, sizeof buf, &used, u"\xD83D", -1),
            BTK_E_INVALID_CHAR_SEQUENCE);
  freemem(w);
  freemem(n);
}

// The running mode is chosen by the run time's start: a process of its own.
TEST(RunTimeStart, DisabledEvenWhenEmptySelectsLegacyMode) {
  clean_env();
  SetEnvironmentVariableA("BTK_UNICODE_DISABLED", "");
  i18n_static_start();
  EXPECT_EQ(btk_unicode_enabled(), 0);
  // Native text goes through the code-page tables, not through UTF-8; the
  // module's own entries are there all the same.
  EXPECT_EQ(btk_conv_tbl.n2w_alloc.get(), &btk_table_native_to_wide_alloc);
  EXPECT_EQ(btk_conv_tbl.w2n_buf.get(), &btk_table_wide_to_native);
  EXPECT_EQ(btk_conv_tbl.module_n2w_buf.get(), &btk_native_to_wide);
}

int marker_alloc(WCHAR** out, int* len, const char*, int) {
  *out = nullptr;
  *len = 42;
  return 0;
}

TEST_F(I18nModule, DisablingTwiceRefillsOnce) {
  clean_env();
  i18n_static_start();
  ASSERT_EQ(btk_unicode_enabled(), 1);
  btk_unicode_disable();
  EXPECT_EQ(btk_unicode_enabled(), 0);
  EXPECT_EQ(btk_conv_tbl.n2w_alloc.get(), &btk_legacy_native_to_wide_alloc);
  EXPECT_EQ(btk_conv_tbl.module_n2w_buf.get(), &btk_legacy_native_to_wide);
  btk_conv_tbl.n2w_alloc.set(marker_alloc);
  btk_unicode_disable();  // already Legacy: nothing is refilled
  EXPECT_EQ(btk_conv_tbl.n2w_alloc.get(), &marker_alloc);
}

TEST_F(OverrideRecord, CharacterGroup) {
  clean_env();
  lang_locale_setup(nullptr);
  btk_wrapper_record rec{};
  i18n_unicode_ops_build(&rec);
  EXPECT_EQ(rec.towupper(0x00E9), 0x00C9);
  EXPECT_EQ(rec.towlower(0x0416), 0x0436);
  EXPECT_EQ(rec.iswctype(0x3000, BTK_CT_BLANK), 1);
  EXPECT_EQ(rec.iswctype(0x3000, 0x103), 0);  // alpha
  EXPECT_EQ(rec.iswctype(0x00E9, 0x103), 1);
  EXPECT_EQ(rec.iswctype(0x3000, 0x7777), 0);  // no such class
  EXPECT_EQ(rec.towctrans(0x0436, 1), 0x0416);
  EXPECT_EQ(rec.towctrans(0x0436, 9), 0x0436);
  mbstate_t st{};
  EXPECT_EQ(rec.mbrlen("a", 1, &st), static_cast<size_t>(-1));
  EXPECT_EQ(rec.btowc(0xE9), 0xFFFF);
  EXPECT_EQ(rec.btowc(-1), 0xFFFF);
  EXPECT_EQ(rec.btowc('A'), 'A');
  EXPECT_EQ(rec.wctob(0xFF21), 0x41);
  EXPECT_EQ(rec.wctob(0x00E9), -1);
  EXPECT_EQ(rec.iswascii(0x7F), 1);
  EXPECT_EQ(rec.iswrtl(0x05D0), 1);
  EXPECT_EQ(rec.iswrtl(0x0041), 0);
  // Only Hebrew fills the language-bound test; GetDriveTypeA stays as it is.
  EXPECT_EQ(rec.iswrtl_lang, nullptr);
  EXPECT_EQ(rec.GetDriveTypeA, nullptr);
  EXPECT_GT(rec.strcoll("b", "a"), 0);
  EXPECT_EQ(rec.stricmp("STRASSE",
                        "stra\xC3\x9F"
                        "e"),
            0);
  EXPECT_EQ(rec.getenv, &btk_u_getenv_entry);
  // Names reach the system through the wide calls; the fixed group (the wide
  // calls themselves) is not the record's to change.
  EXPECT_NE(rec.fopen, nullptr);
  EXPECT_NE(rec.CreateFileA, nullptr);
  EXPECT_EQ(rec.wgetenv, nullptr);
  EXPECT_EQ(rec.CreateFileW, nullptr);
}

TEST_F(OverrideRecord, HebrewFillsTheLanguageBoundTest) {
  clean_env();
  lang_locale_setup("he_IL");
  ASSERT_EQ(btk_current_language(), 11);
  btk_wrapper_record rec{};
  i18n_unicode_ops_build(&rec);
  ASSERT_NE(rec.iswrtl_lang, nullptr);
  EXPECT_EQ(rec.iswrtl_lang(0x05D0), 1);
}

TEST_F(OverrideRecord, ConversionFieldsFollowModeAndLocale) {
  clean_env();
  i18n_static_start();  // Unicode mode, UTF-8 locale
  btk_wrapper_record rec{};
  EXPECT_EQ(i18n_unicode_ops_build(&rec), 1);
  EXPECT_EQ(rec.native_to_wide_buf, &btk_native_to_wide);
  EXPECT_EQ(rec.native_to_wide_alloc2, &btk_utf8_to_wide_alloc);
  EXPECT_EQ(rec.wide_to_native_flags, &btk_wide_to_native_flags);
  EXPECT_EQ(rec.mbstowcs_entry, &btk_utf8_mbstowcs);
}

// The running mode is chosen by the run time's start: a process of its own.
TEST(RunTimeStart, LegacyModeAndLocaleTakeTheTableForms) {
  clean_env();
  SetEnvironmentVariableA("BTK_UNICODE_DISABLED", "");
  intl_force_native_encoding("windows-1252");
  i18n_static_start();
  btk_wrapper_record rec{};
  EXPECT_EQ(i18n_unicode_ops_build(&rec), 0);
  EXPECT_EQ(rec.native_to_wide_buf, &btk_table_native_to_wide);
  EXPECT_EQ(rec.wide_to_native_alloc2, &btk_table_wide_to_native_alloc);
  EXPECT_EQ(rec.native_to_wide_flags, &btk_table_native_to_wide_flags);
  EXPECT_EQ(rec.mbstowcs_entry, &btk_mbstowcs_table);
  // The character group is Unicode's in either mode.
  EXPECT_EQ(rec.towupper(0x00E9), 0x00C9);
}

TEST_F(OverrideRecord, InstalledIntoTheWrapperTable) {
  clean_env();
  i18n_static_start();
  // The entries of the wrapper table now answer by Unicode.
  EXPECT_EQ(btk_towupper(0x00E9), 0x00C9);
  EXPECT_EQ(btk_iswspace(0x3000), 1);
  WCHAR u = 0;
  EXPECT_EQ(btk_mbtowc(&u, "\xE2\x82\xAC", 3), 3);
  EXPECT_EQ(u, 0x20AC);
  EXPECT_EQ(btk_stricmp("\xC3\x84", "\xC3\xA4"), 0);
  mbstate_t st{};
  EXPECT_EQ(btk_mbrlen("a", 1, &st), static_cast<size_t>(-1));
  // Shut down, the run-time library answers again.
  i18n_static_stop();
  EXPECT_EQ(btk_mbrlen("a", 1, &st), 1u);
  EXPECT_NE(btk_stricmp("\xC3\x84", "\xC3\xA4"), 0);
}

}  // namespace
