// The native character tables of a native encoding that is not UTF-8. The
// encoding is forced through ICU (this system has no such locale), so the
// C library's view comes from the native converter.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "intl/cpengine.h"
#include "intl/encconv.h"
#include "intl/i18n.h"
#include "intl/lang.h"
#include "intl/nattables.h"
#include "intl/testing.h"
#include "intl_rt.h"
#include "lang_internal.h"
#include "plat/env.h"
#include "intl_env.h"

namespace {

void start_native(const char* native, const char* lang = nullptr) {
  intl_test::clean_env();
  if (lang) SetEnvironmentVariableA("LANG", lang);
  intl_force_native_encoding(native);
  i18n_static_start();
  i18n_native_tables_build();
}

std::u16string native_to_wide(const std::string& s, int* st = nullptr) {
  WCHAR buf[256];
  int used = -1;
  const int r = btk_table_native_to_wide(buf, 256, &used, s.c_str(), -1);
  if (st) *st = r;
  return std::u16string(buf, static_cast<size_t>(used < 0 ? 0 : used));
}

std::string wide_to_native(const std::u16string& w, int* st = nullptr) {
  char buf[256];
  int used = -1;
  const int r = btk_table_wide_to_native(buf, 256, &used, w.c_str(), -1);
  if (st) *st = r;
  return std::string(buf, static_cast<size_t>(used < 0 ? 0 : used));
}

std::u16string legacy_to_unicode(const std::u16string& w, int* st = nullptr) {
  WCHAR buf[256];
  int used = -1;
  const int r = btk_legacy_wide_to_unicode(buf, 256, &used, w.c_str(), -1);
  if (st) *st = r;
  return std::u16string(buf, static_cast<size_t>(used < 0 ? 0 : used));
}

std::u16string unicode_to_legacy(const std::u16string& w, int subst, int* lossy, int* st) {
  WCHAR buf[256];
  int used = -1;
  *st = btk_unicode_to_legacy_wide(buf, 256, &used, w.c_str(), -1, subst, lossy);
  return std::u16string(buf, static_cast<size_t>(used < 0 ? 0 : used));
}

// Each case starts the module afresh with its native encoding.
using NativeTables = intl_test::RestartedText;

TEST_F(NativeTables, Windows1252WithEnglish) {
  start_native("windows-1252");
  ASSERT_FALSE(intl::g_locale.is_unicode_locale);
  ASSERT_GT(btk_ntables.byte_count, 200);
  EXPECT_FALSE(btk_ntables.multibyte);
  // 0x80 is the euro entry with the wide value U+20AC.
  EXPECT_EQ(intl::g_encodings[0].euro_byte, 0x80);
  const btk_byte_entry* e = btk_table_find_wide(btk_ntables.bytes_by_wide,
                                                btk_ntables.byte_count, 0x20AC);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->bytes[0], 0x80);
  EXPECT_EQ(e->bytes[1], 0);
  EXPECT_EQ(native_to_wide("caf\xE9 \x80 \x9F"), u"caf\u00E9 \u20AC \u0178");
  EXPECT_EQ(wide_to_native(u"caf\u00E9 \u20AC \u0178"), "caf\xE9 \x80 \x9F");
  int st = 0;
  wide_to_native(u"\u4E00", &st);
  EXPECT_EQ(st, 368);
  // English's legacy encoding is ISO-8859-1, which windows-1252 is not: the
  // code-point tables come from the second pass.
  EXPECT_FALSE(intl::g_languages[0].compatible);
  ASSERT_GT(btk_ntables.cp_count, 250);
  EXPECT_TRUE(intl::g_locale.has_florin);
  EXPECT_TRUE(intl::g_locale.has_mb_euro);
  EXPECT_FALSE(intl::g_locale.has_uc_euro);
  EXPECT_FALSE(intl::g_locale.has_wc_euro);
  EXPECT_EQ(intl::g_locale.extra_wide_chars, 27);  // what windows-1252 adds to ISO-8859-1
  // 0xA4 stands for U+20AC; the extras are themselves. The legacy byte
  // 0x80 became the euro entry, so U+0080 has no wide value of its own.
  EXPECT_EQ(legacy_to_unicode(u"\x00A4|\u20AC|\u0192|x"), u"\u20AC|\u20AC|\u0192|x");
  legacy_to_unicode(u"\x0080", &st);
  EXPECT_EQ(st, 368);
  int lossy = -1;
  EXPECT_EQ(unicode_to_legacy(u"\u0192\u00E9x", 0, &lossy, &st), u"\u0192\u00E9x");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(lossy, 0);
  EXPECT_EQ(unicode_to_legacy(u"a\u4E00", -1, &lossy, &st), u"a=%%%IF-%=");
  EXPECT_EQ(lossy, 1);
  EXPECT_EQ(unicode_to_legacy(u"a\u4E00", '?', &lossy, &st), u"a?");
  unicode_to_legacy(u"a\u4E00", 0, &lossy, &st);
  EXPECT_EQ(st, 368);
  // Legacy wide text to UTF-8, with escapes B decoded.
  char buf[32];
  int used = 0;
  ASSERT_EQ(btk_legacy_wide_to_utf8(buf, 32, &used, u"\u0192=%%%IF-%=", -1), 0);
  EXPECT_EQ(std::string(buf), "\xC6\x92\xE4\xB8\x80");
  // And from native text.
  WCHAR w[8];
  ASSERT_EQ(btk_native_to_legacy_wide(w, 8, &used, "\xC6\x92", -1, 0, &lossy), 0);
  EXPECT_EQ(std::u16string(w), u"\u0192");
}

TEST_F(NativeTables, RunTimeLibraryForms) {
  start_native("windows-1252");
  WCHAR w[8];
  EXPECT_EQ(btk_mbstowcs_table(w, "a\xE9\x80", 8), 3u);
  EXPECT_EQ(std::u16string(w), u"a\u00E9\u20AC");
  EXPECT_EQ(btk_mbstowcs_table(nullptr, "a\xE9\x80", 0), 3u);
  EXPECT_EQ(btk_mbstowcs_table(w, "a\xE9\x80", 2), 2u);  // full: the count, no terminator
  char n[8];
  EXPECT_EQ(btk_wcstombs_table(n, u"a\u00E9\u20AC", 8), 3u);
  EXPECT_STREQ(n, "a\xE9\x80");
  errno = 0;
  EXPECT_EQ(btk_wcstombs_table(n, u"\u4E00", 8), static_cast<size_t>(-1));
  EXPECT_EQ(errno, EILSEQ);
  // Escapes pass.
  EXPECT_EQ(btk_wcstombs_table(n, u"\x01" u"ab\x02", 8), 4u);
  EXPECT_STREQ(n, "\x01" "ab\x02");
}

TEST_F(NativeTables, ShiftJisIsMultibyte) {
  start_native("Shift_JIS");
  EXPECT_TRUE(btk_ntables.multibyte);
  EXPECT_TRUE(intl::g_locale.multibyte);
  ASSERT_GT(btk_ntables.byte_count, 7000);
  EXPECT_EQ(native_to_wide("\x82\xA0\x83\x40z"), u"\u3042\u30A1z");
  EXPECT_EQ(wide_to_native(u"\u3042\u30A1z"), "\x82\xA0\x83\x40z");
  // A lead byte without its trail byte is no character.
  int st = 0;
  native_to_wide("\x82", &st);
  EXPECT_EQ(st, 368);
  // A character that does not fit whole is not written.
  char buf[4];
  int used = -1;
  EXPECT_EQ(btk_table_wide_to_native(buf, 4, &used, u"a\u3042\u3042", -1), 68);
  EXPECT_EQ(std::string(buf), "a\x82\xA0");
  // Allocated forms.
  WCHAR* w = nullptr;
  ASSERT_EQ(btk_table_native_to_wide_alloc(&w, &used, "\x82\xA0", -1), 0);
  EXPECT_EQ(std::u16string(w), u"\u3042");
  freemem(w);
  char* n = nullptr;
  ASSERT_EQ(btk_table_wide_to_native_alloc(&n, &used, u"\u3042x", -1), 0);
  EXPECT_STREQ(n, "\x82\xA0x");
  freemem(n);
}

TEST_F(NativeTables, A4WithoutARepertoireEntry) {
  // A generic language (Dutch has no record) with a 7-bit native encoding:
  // the first pass builds the code-point tables, and 0xA4 gets an entry.
  start_native("US-ASCII", "nl_NL");
  ASSERT_LT(btk_current_language(), 0);
  ASSERT_TRUE(intl::g_languages[0].compatible);
  EXPECT_EQ(native_to_wide("\xA4"), u"\x00A4");
  EXPECT_EQ(legacy_to_unicode(u"\x00A4"), u"\u20AC");
  int lossy = 0, st = -1;
  EXPECT_EQ(unicode_to_legacy(u"\u00A4", '?', &lossy, &st), u"?");
  EXPECT_EQ(lossy, 1);
}

TEST_F(NativeTables, ACharacterReadBackWithAnotherLengthIsLeftOut) {
  // A C library that reads 0xE9 as two bytes.
  static btk_native_clib view{};
  UErrorCode e = U_ZERO_ERROR;
  UConverter* cnv = ucnv_open("windows-1252", &e);
  view.ctx = cnv;
  view.mbtowc = [](char16_t* out, const char* s, size_t n, void* ctx) -> int {
    if (static_cast<uint8_t>(s[0]) == 0xE9) return 2;
    UChar u;
    UErrorCode err = U_ZERO_ERROR;
    if (ucnv_toUChars(static_cast<UConverter*>(ctx), &u, 1, s, static_cast<int32_t>(n), &err) != 1)
      return -1;
    *out = u;
    return static_cast<int>(n);
  };
  view.wctomb = [](char* out, char16_t wc, void* ctx) -> int {
    UErrorCode err = U_ZERO_ERROR;
    return ucnv_fromUChars(static_cast<UConverter*>(ctx), out, 8, &wc, 1, &err);
  };
  i18n_native_tables_set_clib(&view);
  start_native("windows-1252");
  EXPECT_EQ(intl::g_locale.table_mismatches, 1);
  int st = 0;
  native_to_wide("\xE9", &st);
  EXPECT_EQ(st, 368);
  EXPECT_EQ(native_to_wide("\xE8"), u"\u00E8");
  i18n_native_tables_set_clib(nullptr);
  ucnv_close(cnv);
}

TEST_F(NativeTables, AUtf8LocaleBuildsNone) {
  start_native(nullptr);
  ASSERT_TRUE(intl::g_locale.is_unicode_locale);
  EXPECT_EQ(btk_ntables.byte_count, 0);
  EXPECT_EQ(btk_ntables.bytes_by_wide, nullptr);
  EXPECT_EQ(btk_ntables.cp_count, 0);
}

}  // namespace
