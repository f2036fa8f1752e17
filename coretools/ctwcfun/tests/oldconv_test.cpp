// Older conversions and case helpers, judged where possible by python3's
// codecs.
#include "ctwcfun/oldconv.h"

#include <cstring>
#include <string>
#include <vector>

#include "ctw_test_support.h"
#include "ctwcfun/casetbl.h"
#include "ctwcfun/lang.h"
#include "intl/conv.h"
#include "intl/i18n.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/status.h"

namespace {

// Checks conversions between native byte strings and UTF-16, and the case helpers, against
// python3's codecs or fixed bytes. Mode and current language decide what native bytes mean: a
// legacy test sets a language id first, while a test that sets nothing expects Unicode mode, where
// they are UTF-8. The two helpers here turn the null of a failed conversion into a marker text
// that a comparison can show; this one allows one unit per byte plus the terminator, as no
// encoding used here needs more. Strings from the dup calls belong to the caller and go back
// through freemem, except those made in an arena.
std::u16string wide_of(const char* native) {
  std::u16string out(std::strlen(native) + 1, u'\0');
  if (str_to_wstr(out.data(), native) == nullptr) return u"<failed>";
  out.resize(std::char_traits<char16_t>::length(out.c_str()));
  return out;
}

std::string native_of(const std::u16string& wide) {
  // Four bytes for each unit are enough: a UTF-16 unit takes at most three in UTF-8 and in EUC.
  std::string out(4 * wide.size() + 1, '\0');
  if (wstr_to_str(out.data(), wide.c_str()) == nullptr) return "<failed>";
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Each case decides the mode and the language anew.
using OldConv = LanguageAfresh;

void legacy(int lang) {
  btk_unicode_disable();
  lang_set_current(lang);
}

TEST_F(OldConv, LegacyEnglishMapsBytesAndTheEuro) {
  legacy(0);
  // Byte 0x80 is the euro sign as in Windows code page 1252; in Latin-1 it would be a control
  // character.
  EXPECT_EQ(wide_of("\x61\x80\x62"), u"a\u20acb");
  EXPECT_EQ(native_of(u"a\u20acb"), "\x61\x80\x62");
  EXPECT_EQ(wide_of("\xe9"), u"\u00e9");
}

// Each code-page language against python3's codec of the same code page.
TEST_F(OldConv, LegacyCodePagesAgreeWithPython) {
  struct Case {
    int lang;
    const char* codec;
    const char* text;  // python string literal
  } cases[] = {
      {4, "cp1251", "\\u041f\\u0440\\u0438\\u0432\\u0435\\u0442 \\u20ac"},
      {13, "cp1253", "\\u039a\\u03b1\\u03bb\\u03b7\\u03bc\\u03ad\\u03c1\\u03b1"},
      {14, "cp1254", "\\u011f\\u00fc\\u015f\\u0131\\u00f6\\u00e7"},
      {15, "cp1250", "\\u017elu\\u0165ou\\u010dk\\u00fd k\\u016f\\u0148"},
      {12, "iso8859_8", "\\u05e9\\u05dc\\u05d5\\u05dd"},
      {8, "cp949", "\\ud55c\\uad6d\\uc5b4"},
      {9, "cp950", "\\u7e41\\u9ad4\\u4e2d\\u6587"},
      {10, "gbk", "\\u7b80\\u4f53\\u4e2d\\u6587"},
  };
  // Each case adds two expressions, so case i finds its native bytes at 2 * i and its UTF-16 bytes
  // at 2 * i + 1 of the one python run.
  std::vector<std::string> exprs;
  for (const Case& c : cases) {
    const std::string text = std::string("\"") + c.text + "\"";
    exprs.push_back(text + ".encode(\"" + c.codec + "\")");
    exprs.push_back(text + ".encode(\"utf-16-le\")");
  }
  const std::vector<std::string> judged = python_bytes_list(exprs);
  btk_unicode_disable();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].codec);
    lang_set_current(cases[i].lang);
    const std::string& bytes = judged[2 * i];
    const std::u16string wide = utf16_of_le(judged[2 * i + 1]);
    EXPECT_EQ(wide_of(bytes.c_str()), wide);
    EXPECT_EQ(native_of(wide), bytes);
  }
}

TEST_F(OldConv, LegacyUnmappableBecomesTheDefaultCharacter) {
  legacy(4);
  // U+4E2D is not in code page 1251 and becomes a question mark; the text around it is kept.
  EXPECT_EQ(native_of(u"a\u4e2db"), "a?b");
}

TEST_F(OldConv, NullArgumentsAreReported) {
  legacy(0);
  Capture cap;
  WCHAR w[4];
  // A null source is reported, yet the destination comes back as usual. The arrays are not
  // initialised, so only the pointers are compared.
  EXPECT_EQ(strtows(w, nullptr), w);
  char n[4];
  EXPECT_EQ(wstostr(n, nullptr, 0), n);
  EXPECT_EQ(cap.messages, "STRTOWS :Illegal NULL pointer !!!WSTOSTR :  Illegal NULL pointer !!!");
}

TEST_F(OldConv, JapaneseAgreesWithPython) {
  legacy(1);
  const std::string text = "\"\\u65e5\\u672c\\u8a9e\\u306e\\u30c6\\u30ad\\u30b9\\u30c8 \\uff71\\uff72 abc\"";
  const std::vector<std::string> judged = python_bytes_list(
      {text + ".encode(\"euc_jp\")", text + ".encode(\"cp932\")", text + ".encode(\"utf-16-le\")"});
  // The native encoding of language 1 is EUC-JP. unicode_str_to_multibyte_str, and wstostr with a
  // last argument of 1, give code page 932 instead, so both byte forms are needed.
  const std::string& euc = judged[0];
  const std::string& sjis = judged[1];
  const std::u16string wide = utf16_of_le(judged[2]);
  EXPECT_EQ(wide_of(euc.c_str()), wide);
  EXPECT_EQ(native_of(wide), euc);
  std::string mb(4 * wide.size() + 1, '\0');
  unicode_str_to_multibyte_str(mb.data(), wide.c_str());
  EXPECT_EQ(std::string(mb.c_str()), sjis);
  EXPECT_EQ(wstostr(mb.data(), wide.c_str(), 1), mb.data());
  EXPECT_EQ(std::string(mb.c_str()), sjis);
  char* dup = sjis_to_euc_dup(sjis.c_str());
  EXPECT_EQ(std::string(dup), euc);
  freemem(dup);
}

TEST_F(OldConv, HalfWidthKatakanaAndUnconvertibleCharacters) {
  legacy(1);
  // Half-width katakana takes two bytes in EUC, the prefix 0x8E and the character's own byte.
  EXPECT_EQ(wide_of("\x8e\xb1"), u"\uff71");
  EXPECT_EQ(native_of(u"\uff71"), "\x8e\xb1");
  // A character code page 932 does not hold is reported and left out.
  Capture cap;
  EXPECT_EQ(native_of(u"a\u0e01b"), "ab");
  // Searching backwards from position 0 can match only at the start, so this checks the beginning
  // of the message and leaves the rest open.
  EXPECT_EQ(cap.messages.rfind("unicode_str_to_euc_str:Error - ", 0), 0u) << cap.messages;
  // An EUC pair without a character ends the text.
  EXPECT_EQ(wide_of("a\xa9\xa1z"), u"a");
  // Escapes cross unchanged.
  EXPECT_EQ(wide_of("x\x01" "AB\x02y"), u"x\x01" u"AB\x02y");
}

TEST_F(OldConv, UnicodeModeCopiesAndDuplicates) {
  EXPECT_EQ(wide_of("gr\xc3\xbc\xc3\x9f \xe4\xb8\xad"), u"gr\u00fc\u00df \u4e2d");
  EXPECT_EQ(native_of(u"gr\u00fc\u00df"), "gr\xc3\xbc\xc3\x9f");
  WCHAR w[8];
  // Bytes that are not UTF-8 make the whole conversion fail with null, in place as well as in the
  // duplicating form.
  EXPECT_EQ(str_to_wstr(w, "\xff"), nullptr);  // not UTF-8
  EXPECT_EQ(str_to_wstr_dup("\xff"), nullptr);
  EXPECT_EQ(str_to_wstr_dup(nullptr), nullptr);
  WCHAR* dup = str_to_wstr_dup("\xc3\xa9t\xc3\xa9");
  ASSERT_NE(dup, nullptr);
  EXPECT_EQ(std::u16string(dup), u"\u00e9t\u00e9");
  char* back = wstr_to_str_dup(dup);
  EXPECT_STREQ(back, "\xc3\xa9t\xc3\xa9");
  freemem(back);
  freemem(dup);
  // Half a surrogate pair stands for no character and has no UTF-8 form.
  const WCHAR lone[] = {0xD800, 0};
  EXPECT_EQ(wstr_to_str_dup(lone), nullptr);
  memmgr_arena* arena = memmgr_arena_create(nullptr, 0, 0);
  // This string lives in the arena and goes with it, so it must not be passed to freemem. With a
  // null arena, as below, the caller frees the string.
  EXPECT_STREQ(wstr_to_str_dup_in(arena, u"ab"), "ab");
  memmgr_arena_free(arena);
  dup = str_to_wstr_dup_in(nullptr, "xy");
  EXPECT_EQ(std::u16string(dup), u"xy");
  freemem(dup);
}

TEST_F(OldConv, WstrToStrN) {
  char dst[16] = "junk";
  // The size includes the terminator, so five letters need 6. Text that does not fit gives 1 and
  // an empty string, not a shortened one. Null pointers or a size of 0 give 92, and text that
  // cannot be converted gives 11.
  EXPECT_EQ(wstr_to_str_n(u"abcde", dst, 5), 1);
  EXPECT_STREQ(dst, "");
  EXPECT_EQ(wstr_to_str_n(u"abcde", dst, 6), 0);
  EXPECT_STREQ(dst, "abcde");
  EXPECT_EQ(wstr_to_str_n(nullptr, dst, 6), 92);
  EXPECT_EQ(wstr_to_str_n(u"a", nullptr, 6), 92);
  EXPECT_EQ(wstr_to_str_n(u"a", dst, 0), 92);
  const WCHAR lone[] = {u'a', 0xDC00, 0};
  EXPECT_EQ(wstr_to_str_n(lone, dst, 16), 11);
  // Each of the 2000 characters takes two bytes in UTF-8: 4000 and the terminator just fit into
  // 4001, and one byte less fails.
  std::u16string longer(2000, u'\u00e9');
  std::string big(4001, '\0');
  EXPECT_EQ(wstr_to_str_n(longer.c_str(), big.data(), 4001), 0);
  EXPECT_EQ(std::strlen(big.c_str()), 4000u);
  EXPECT_EQ(wstr_to_str_n(longer.c_str(), big.data(), 4000), 1);
}

TEST_F(OldConv, ByteCaseInLegacyGerman) {
  legacy(3);
  char out[8];
  // Upper and lower case lie 0x20 apart, as in 0xE9 and 0xC9, but 0xF7 and 0xD7 are the division
  // and multiplication signs and must not be mapped to each other.
  str_to_upper("a\xe9z\xf7", out);
  EXPECT_STREQ(out, "A\xc9Z\xf7");
  str_to_lower("\xc9\xd7Q", out);
  EXPECT_STREQ(out, "\xe9\xd7q");
}

TEST_F(OldConv, ByteCaseInLegacyEnglishKeepsHighBytes) {
  legacy(0);
  char out[8];
  // Language 0 changes ASCII letters only.
  str_to_upper("a\xe9", out);
  EXPECT_STREQ(out, "A\xe9");
}

// The table holds a plain function pointer, which cannot carry state, so the count is a global
// that the test resets.
int g_n2w_calls = 0;
int counting_n2w(WCHAR** out, int* len, const char* src, int src_len) {
  ++g_n2w_calls;
  return btk_utf8_to_wide_alloc(out, len, src, src_len);
}

TEST_F(OldConv, UnicodeModeCaseGoesThroughWideTextOnlyForHighBytes) {
  g_n2w_calls = 0;
  // The counting converter does the real work too, so the results stay true while the calls are
  // counted. ASCII text must not reach it at all; one accented letter sends the string through it
  // once.
  btk_conv_tbl.module_n2w_alloc.set(counting_n2w);
  char out[32];
  ConvertCase_BothEncodings("abc XYZ", out, 1);
  EXPECT_STREQ(out, "ABC XYZ");
  EXPECT_EQ(g_n2w_calls, 0);
  ConvertCase_BothEncodings("caf\xc3\xa9 \xc3\xb7", out, 1);
  EXPECT_STREQ(out, "CAF\xc3\x89 \xc3\xb7");
  EXPECT_EQ(g_n2w_calls, 1);
  str_to_lower("\xc3\x89T\xc3\x89", out);
  EXPECT_STREQ(out, "\xc3\xa9t\xc3\xa9");
}

TEST_F(OldConv, UnicodeModeCaseFailureCopiesTheSource) {
  Capture cap;
  char out[8];
  // 0xFF is not UTF-8, so the text cannot be widened; the caller still gets its source unchanged,
  // plus one report.
  ConvertCase_BothEncodings("a\xff", out, 1);
  EXPECT_STREQ(out, "a\xff");
  EXPECT_EQ(cap.reports, "ConvertCase_BothEncodings  :conversion failed\n");
}

TEST_F(OldConv, WideCaseRanges) {
  EXPECT_EQ(lang_case_ranges_init(), 1);  // Unicode mode
  EXPECT_EQ(wchar_to_upper(0xF7), 0xF7);
  EXPECT_EQ(wchar_to_upper(0xE9), 0xC9);
  // The capital of U+00FF is U+0178, which lies outside Latin-1, so the letter stays.
  EXPECT_EQ(wchar_to_upper(0xFF), 0xFF);
  EXPECT_EQ(wchar_to_lower(0xD7), 0xD7);
  EXPECT_EQ(wchar_to_lower(0xDE), 0xFE);
  EXPECT_EQ(wchar_to_upper(0x3B1), 0x3B1);  // beyond the ranges
  WCHAR out[70];
  EXPECT_EQ(wstr_to_upper(u"ab\u00e7", out), 1);
  EXPECT_EQ(std::u16string(out), u"AB\u00c7");
  // Of the 80 letters 63 are written, then the terminator, 64 units in all; the rest is dropped
  // without overrunning the 70 units of out.
  std::u16string longer(80, u'Q');
  wstr_to_lower_64(longer.c_str(), out);
  EXPECT_EQ(std::u16string(out), std::u16string(63, u'q'));
}

// Within Latin-1, every mapping made agrees with python3's; the letters
// whose case lies outside Latin-1 (U+00DF, U+00FF, U+00B5) are left alone.
TEST_F(OldConv, WideCaseAgreesWithPythonInLatin1) {
  // Python's mapping counts only if it is one character below 256; otherwise the character itself
  // stands. The length is tested first because ord fails on longer text, such as the "SS" that
  // U+00DF gives.
  const char* kept = " if len(chr(c).{0}()) == 1 and ord(chr(c).{0}()) < 256 else chr(c) for c in range(1, 256))";
  auto joined = [&](const std::string& how) {
    std::string k = kept;
    for (size_t at; (at = k.find("{0}")) != std::string::npos;) k.replace(at, 3, how);
    return "\"\".join(chr(c)." + how + "()" + k + ".encode(\"utf-16-le\")";
  };
  const std::vector<std::string> judged = python_bytes_list({joined("upper"), joined("lower")});
  const std::u16string upper = utf16_of_le(judged[0]);
  const std::u16string lower = utf16_of_le(judged[1]);
  // The sizes must hold before the loop indexes. Code 0 is left out, so character c stands at c -
  // 1.
  ASSERT_EQ(upper.size(), 255u);
  ASSERT_EQ(lower.size(), 255u);
  for (WCHAR c = 1; c < 256; ++c) {
    SCOPED_TRACE(static_cast<int>(c));
    // For these three python's capitals fall outside the condition above as well; only the upper
    // mapping is checked, and the lower one is skipped.
    if (c == 0xB5 || c == 0xDF || c == 0xFF) {
      EXPECT_EQ(wchar_to_upper(c), c);
      continue;
    }
    EXPECT_EQ(wchar_to_upper(c), upper[c - 1]);
    EXPECT_EQ(wchar_to_lower(c), lower[c - 1]);
  }
}

TEST_F(OldConv, WideCaseWithoutRangesInLegacyEnglish) {
  legacy(0);
  // No ranges apply here, so 0xE9 stays while ASCII letters still change.
  EXPECT_EQ(lang_case_ranges_init(), 0);
  EXPECT_EQ(wchar_to_upper(0xE9), 0xE9);
  EXPECT_EQ(wchar_to_upper(u'q'), u'Q');
}

TEST(CaseTable, DefaultsKeepEscapes) {
  char out[32];
  int used = -1;
  // Text from 0x01 to 0x02 is an escape and keeps its case. A length of -1 means up to the
  // terminator, and used counts the 8 bytes without it.
  EXPECT_EQ(ctw_case_tbl.lower_native(out, sizeof out, &used, "ABC\x01XY\x02" "D", -1), 0);
  EXPECT_STREQ(out, "abc\x01XY\x02" "d");
  EXPECT_EQ(used, 8);
  // Counting, a full destination (the escape is not cut) and capacity 0.
  EXPECT_EQ(ctw_case_tbl.upper_native(nullptr, 0, &used, "abcd", -1), 0);
  EXPECT_EQ(used, 4);
  // "AB", the four-byte escape and the terminator need 7 bytes. With 5 the escape is dropped
  // whole, and the text before it stays terminated.
  EXPECT_EQ(ctw_case_tbl.upper_native(out, 5, &used, "ab\x01XY\x02", -1), BTK_E_BUFFER_OVERFLOW);
  EXPECT_STREQ(out, "AB");
  EXPECT_EQ(ctw_case_tbl.upper_native(out, 0, &used, "ab", -1), BTK_E_INVALID_ARG);
  char* made = nullptr;
  int len = 0;
  // Only the first five bytes of the source are taken; the new string gets its own terminator.
  EXPECT_EQ(ctw_case_tbl.upper_native_alloc(&made, &len, "mixed Case", 5), 0);
  EXPECT_STREQ(made, "MIXED");
  EXPECT_EQ(len, 5);
  freemem(made);
  WCHAR wout[16];
  EXPECT_EQ(ctw_case_tbl.upper_wide(wout, 16, &used, u"a\x01xy\x02z", -1), 0);
  EXPECT_EQ(std::u16string(wout), u"A\x01xy\x02Z");
  WCHAR* wmade = nullptr;
  EXPECT_EQ(ctw_case_tbl.lower_wide_alloc(&wmade, &len, u"ABC", -1), 0);
  EXPECT_EQ(std::u16string(wmade), u"abc");
  freemem(wmade);
}

TEST(CaseTable, TheInternationalisationModuleReplacesTheDefaults) {
  // The defaults go in first, so that the check after i18n_static_start shows the module's
  // functions taking their place.
  ctw_case_table_start();
  EXPECT_EQ(ctw_case_tbl.upper_native.get(), &ctw_case_upper_native);
  i18n_static_start();
  const i18n_module_record* r = i18n_module_record_get();
  EXPECT_EQ(ctw_case_tbl.upper_native.get(), r->upper_native);
  EXPECT_EQ(ctw_case_tbl.lower_wide_alloc.get(), r->lower_wide_alloc);
  char out[16];
  EXPECT_EQ(ctw_case_tbl.upper_native(out, sizeof out, nullptr, "stra\xc3\x9f" "e", -1), 0);
  // The module's mapping can change the number of letters: U+00DF becomes two.
  EXPECT_STREQ(out, "STRASSE");
}

}  // namespace
