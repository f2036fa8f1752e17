// The older layer's string toolbox.
#include "ctwcfun/wstrfun.h"


#include <cstring>
#include <filesystem>
#include <string>

#include "ctw_test_support.h"
#include "ctwcfun/lang.h"
#include "intl/conv.h"
#include "rtlcore/memmgr.h"
#include "testkit/tempdir.h"

namespace fs = std::filesystem;

namespace {

TEST(WstrDup, CopiesAndCuts) {
  // The size includes the terminator, so 4 leaves room for three characters. Size 0 gives null
  // rather than an empty string.
  char* s = str_ndup("abcdef", 4);
  EXPECT_STREQ(s, "abc");
  freemem(s);
  s = str_ndup("ab", 4);
  EXPECT_STREQ(s, "ab");
  freemem(s);
  EXPECT_EQ(str_ndup("ab", 0), nullptr);
  EXPECT_EQ(str_ndup(nullptr, 3), nullptr);
  WCHAR* w = wstr_ndup(u"abcdef", 6);
  EXPECT_EQ(std::u16string(w), u"abcde");
  freemem(w);
  w = wstr_dup(u"xyz");
  EXPECT_EQ(std::u16string(w), u"xyz");
  freemem(w);
  EXPECT_EQ(wstr_dup(nullptr), nullptr);
  s = str_dup("q");
  EXPECT_STREQ(s, "q");
  freemem(s);
  memmgr_arena* arena = memmgr_arena_create(nullptr, 0, 0);
  // Strings made in an arena go away with it, so they get no freemem of their own.
  EXPECT_STREQ(str_dup_in(arena, "in arena"), "in arena");
  memmgr_arena_free(arena);
}

TEST(WstrSplit, FieldsAndCounts) {
  // A separator at the very end opens no further field, so "a,b," has two and "," has one. Empty
  // text still counts as one field, null text as none.
  EXPECT_EQ(wstr_count_fields(u"a,b,", u','), 2);
  EXPECT_EQ(wstr_count_fields(u"", u','), 1);
  EXPECT_EQ(wstr_count_fields(nullptr, u','), 0);
  EXPECT_EQ(wstr_count_fields(u",", u','), 1);
  WCHAR** fields = nullptr;
  // Unlike a trailing one, an empty field in the middle is kept.
  ASSERT_EQ(wstr_split(u"a,,b", u',', &fields), 3);
  EXPECT_EQ(std::u16string(fields[0]), u"a");
  EXPECT_EQ(std::u16string(fields[1]), u"");
  EXPECT_EQ(std::u16string(fields[2]), u"b");
  // Frees the fields and sets the caller's pointer to null, hence the address. A null address is
  // accepted too.
  wstr_split_free(&fields);
  EXPECT_EQ(fields, nullptr);
  wstr_split_free(nullptr);
  ASSERT_EQ(wstr_split(u"", u',', &fields), 1);
  EXPECT_EQ(std::u16string(fields[0]), u"");
  wstr_split_free(&fields);
  EXPECT_EQ(wstr_split(nullptr, u',', &fields), 0);
  EXPECT_EQ(fields, nullptr);

  char** narrow = nullptr;
  ASSERT_EQ(str_split("x:y:", ':', &narrow), 2);
  EXPECT_STREQ(narrow[0], "x");
  EXPECT_STREQ(narrow[1], "y");
  // The narrow split is released in two steps, and narrow[0] must go first because it is read from
  // the array that the second step frees.
  freemem(narrow[0]);
  freemem(narrow);
  memmgr_arena* arena = memmgr_arena_create(nullptr, 0, 0);
  ASSERT_EQ(str_split_in(arena, "1 2 3", ' ', &narrow), 3);
  EXPECT_STREQ(narrow[2], "3");
  memmgr_arena_free(arena);
}

TEST(WstrPrimitives, BehaveAsTheCLibrarysCounterparts) {
  WCHAR buf[16];
  EXPECT_EQ(wstrlen(u"abc"), 3);
  EXPECT_EQ(wstrcpy(buf, u"ab"), buf);
  EXPECT_EQ(wstrcat(buf, u"cd"), buf);
  EXPECT_EQ(std::u16string(buf), u"abcd");
  EXPECT_EQ(wstrcmp(u"abc", u"abc"), 0);
  EXPECT_LT(wstrcmp(u"ab", u"abc"), 0);
  // Were the units compared as signed values, 0xFFFF would count as -1 and sort before 'a'.
  EXPECT_EQ(wstrcmp(u"\uffff", u"a"), 0xFFFF - 'a');  // unsigned units
  const WCHAR* text = u"abcabc";
  EXPECT_EQ(wstrchr(text, u'b'), text + 1);
  EXPECT_EQ(wstrrchr(text, u'b'), text + 4);
  // Searching for 0 finds the terminator, in both directions, instead of failing.
  EXPECT_EQ(wstrchr(text, 0), text + 6);
  EXPECT_EQ(wstrrchr(text, 0), text + 6);
  EXPECT_EQ(wstrchr(text, u'z'), nullptr);
  EXPECT_EQ(wstrncmp(u"abX", u"abY", 2), 0);
  EXPECT_NE(wstrncmp(u"abX", u"abY", 3), 0);
  EXPECT_EQ(wstrncmp(u"a", u"b", 0), 0);
  // The filling shows how far wstrncpy writes: two characters, zeros up to the count of 5, and the
  // sixth unit untouched.
  for (WCHAR& c : buf) c = u'#';
  wstrncpy(buf, u"ab", 5);
  const WCHAR expect[6] = {u'a', u'b', 0, 0, 0, u'#'};
  EXPECT_EQ(std::memcmp(buf, expect, sizeof expect), 0);
  wstrcpy(buf, u"ab");
  wstrncat(buf, u"cdef", 0);
  EXPECT_EQ(std::u16string(buf), u"ab");
  // The count limits the characters taken from the source; the terminator is written on top of it.
  wstrncat(buf, u"cdef", 2);
  EXPECT_EQ(std::u16string(buf), u"abcd");
  EXPECT_EQ(wstr_index_of(u"hello world", u"o w"), 4);
  // An empty search text gives the length of the text, 5, and not 0 as a strstr-like search would.
  EXPECT_EQ(wstr_index_of(u"hello", u""), 5);
  EXPECT_EQ(wstr_index_of(u"", u"x"), -1);
  EXPECT_EQ(wstr_index_of(u"abc", u"abcd"), -1);
  EXPECT_EQ(wstr_to_int(u"  -42xyz"), -42);
  // The narrow side is read as UTF-8, so its two bytes c3 bc match the single unit 00fc.
  EXPECT_EQ(wstr_cmp_str(u"gr\u00fcn", "gr\xc3\xbcn"), 0);
  EXPECT_GT(wstr_cmp_str(u"b", "a"), 0);
}

// Each case decides the mode and the language anew.
using WstrCompare = LanguageAfresh;

TEST_F(WstrCompare, IgnoresCaseAsTheLanguageKnowsIt) {
  EXPECT_EQ(wstr_icmp(u"Abc", u"aBC"), 0);
  EXPECT_EQ(wstr_icmp(u"\u00e9t\u00e9", u"\u00c9T\u00c9"), 0);  // Unicode mode: Latin-1 range
  EXPECT_LT(wstr_icmp(u"abc", u"ABD"), 0);
  // The result is the distance between the first letters that differ once case is ignored, here
  // -1, and not merely a sign.
  EXPECT_EQ(wstr_icmp(u"abc", u"ABD"), u'C' - u'D');
  EXPECT_EQ(wstr_nicmp(u"abcX", u"ABCy", 3), 0);
  EXPECT_NE(wstr_nicmp(u"abcX", u"ABCy", 4), 0);
}

TEST_F(WstrCompare, LegacyEnglishHasNoLatin1Case) {
  // Mode and language have to be set before the first comparison, because that call decides which
  // letters have case for all later ones.
  btk_unicode_disable();
  lang_set_current(0);
  EXPECT_NE(wstr_icmp(u"\u00e9", u"\u00c9"), 0);
  lang_set_current(3);  // the ranges were decided on first use
  EXPECT_NE(wstr_icmp(u"\u00e9", u"\u00c9"), 0);
}

TEST_F(WstrCompare, LegacyGermanHasLatin1Case) {
  btk_unicode_disable();
  // The same language number as at the end of the case above, but set before the first comparison,
  // so it counts.
  lang_set_current(3);
  EXPECT_EQ(wstr_icmp(u"\u00e9", u"\u00c9"), 0);
}

TEST(WstrStatic, StrRetAndWstrRet) {
  EXPECT_STREQ(str_ret(u"caf\u00e9"), "caf\xc3\xa9");
  // The results come from a ring of four buffers, so a pointer stays good for the next three calls
  // and the fifth call writes over it. Starting elsewhere in the ring would not change this.
  WCHAR* first = wstr_ret("one");
  wstr_ret("two");
  wstr_ret("three");
  WCHAR* fourth = wstr_ret("four");
  EXPECT_EQ(std::u16string(first), u"one");
  EXPECT_EQ(std::u16string(fourth), u"four");
  EXPECT_EQ(wstr_ret("five"), first);  // the fifth call reuses the first buffer
  EXPECT_EQ(std::u16string(first), u"five");
  // Longer than the texts before it, so a fixed small buffer would not do: the wide variant grows
  // where str_ret cuts.
  std::string longer(1000, 'x');
  WCHAR* grown = wstr_ret(longer.c_str());
  EXPECT_EQ(std::u16string(grown), std::u16string(1000, u'x'));
}

TEST(WstrStatic, StrRetOfALongTextIsReportedAndCut) {
  // Collects the fatal report as text, so that the test can go on and look at the shortened
  // result.
  Capture cap;
  std::u16string longer(300, u'x');
  const char* r = str_ret(longer.c_str());
  // STR_LEN counts characters without the terminator, so the cut text has exactly that length.
  EXPECT_EQ(std::strlen(r), size_t{STR_LEN});
  EXPECT_EQ(cap.fatal.rfind("str_ret: string \"xxx", 0), 0u) << cap.fatal;
  EXPECT_NE(cap.fatal.find("\" is longer than STR_LEN"), std::string::npos);
}

TEST(WstrScan, ReadsWithAFormat) {
  int a = 0;
  char word[16];
  EXPECT_EQ(str_sscanf("12 abc", "%d %15s", &a, word), 2);
  EXPECT_EQ(a, 12);
  EXPECT_STREQ(word, "abc");
  double d = 0;
  // The wide input is scanned into narrow variables, so the accented letter arrives as two UTF-8
  // bytes.
  EXPECT_EQ(wstr_sscanf(u"3.5 \u00e9x", "%lf %15s", &d, word), 2);
  EXPECT_EQ(d, 3.5);
  EXPECT_STREQ(word, "\xc3\xa9x");
  EXPECT_EQ(btk_eof(), -1);
}

TEST(WstrToken, QuotesAndDelimiters) {
  // Each call moves the cursor past the token it returns, and the last token sets it to null.
  // Quotes keep the blank inside "c d" and are not part of the result.
  const WCHAR* cursor = u"ab \"c d\" e";
  WCHAR tok[16];
  EXPECT_EQ(wstr_next_token(&cursor, u" ", 16, tok), 0);
  EXPECT_EQ(std::u16string(tok), u"ab");
  EXPECT_EQ(wstr_next_token(&cursor, u" ", 16, tok), 0);
  EXPECT_EQ(std::u16string(tok), u"c d");
  EXPECT_EQ(wstr_next_token(&cursor, u" ", 16, tok), 0);
  EXPECT_EQ(std::u16string(tok), u"e");
  EXPECT_EQ(cursor, nullptr);

  // Within single quotes a double quote is ordinary text.
  cursor = u"'it\"s' x";
  EXPECT_EQ(wstr_next_token(&cursor, u" ", 16, tok), 0);
  EXPECT_EQ(std::u16string(tok), u"it\"s");
  const WCHAR* open = u"\"never closed";
  // A quote that is never closed gives code 11.
  EXPECT_EQ(wstr_next_token(&open, u" ", 16, tok), 11);
  const WCHAR* start = u"abcdef gh";
  cursor = start;
  // The token needs 7 units with its terminator. With room for 4 the call returns 1, delivers the
  // part that fits and leaves the cursor alone, so the same token can be fetched again with a
  // larger buffer, as the next call does.
  EXPECT_EQ(wstr_next_token(&cursor, u" ", 4, tok), 1);
  EXPECT_EQ(std::u16string(tok), u"abc");
  EXPECT_EQ(cursor, start);
  EXPECT_EQ(wstr_next_token(&cursor, u" ", 7, tok), 0);  // fits exactly
  EXPECT_EQ(std::u16string(tok), u"abcdef");
  // 92 answers wrong arguments: a quote used as delimiter, a null cursor or a buffer of size 0.
  EXPECT_EQ(wstr_next_token(&cursor, u"\"", 7, tok), 92);
  EXPECT_EQ(wstr_next_token(nullptr, u" ", 7, tok), 92);
  EXPECT_EQ(wstr_next_token(&cursor, u" ", 0, tok), 92);
  cursor = u"a,b";
  EXPECT_EQ(wstr_next_token(&cursor, nullptr, 7, tok), 0);  // no delimiters
  EXPECT_EQ(std::u16string(tok), u"a,b");
}

TEST(WstrWildcard, EscapesAndEnds) {
  // In memory the text is a\*b, and the backslash takes the star's special meaning away.
  EXPECT_EQ(wstr_has_wildcard(u"a\\*b"), 0);
  EXPECT_EQ(wstr_has_wildcard(u"a*b"), 1);
  EXPECT_EQ(wstr_has_wildcard(u"x{y"), 1);
  EXPECT_EQ(wstr_has_wildcard(u"x[y"), 1);
  EXPECT_EQ(wstr_has_wildcard(u"x?"), 1);
  // A backslash at the very end has nothing to escape and is no wildcard.
  EXPECT_EQ(wstr_has_wildcard(u"plain\\"), 0);
  // The first backslash escapes the second, so the star after them is live again.
  EXPECT_EQ(wstr_has_wildcard(u"\\\\*"), 1);
}

TEST(WstrMisc, SwapAndSelf) {
  int x = 1, y = 2;
  void* a = &x;
  void* b = &y;
  swap_ptr(&a, &b);
  EXPECT_EQ(a, &y);
  EXPECT_EQ(b, &x);
  EXPECT_EQ(btk_return_self(&x), &x);
}

// Lines of a file through the default file objects (the run time's streams).
class FgetwsTest : public ::testing::Test {
 protected:
  Zfa* open(const std::string& content) {
    // The temporary writer is destroyed at the end of this statement, before the file is opened
    // for reading.
    zvt::FileText(path_) << content;
    return ctw_services_get().file_open(path_.c_str(), "r");
  }
  // Must stay above path_, whose initialiser asks it for a file name.
  zvt::TempDir tmp_{"ctw_fgetws"};
  fs::path path_{tmp_.file("lines")};
};

TEST_F(FgetwsTest, ReadsLinesAndCutsLongOnes) {
  Zfa* f = open("first \xc3\xa9\nsecond line\nx");
  ASSERT_NE(f, nullptr);
  // Room for seven characters and the terminator. The limit counts wide characters, not bytes: the
  // accented letter takes two bytes in the file but one unit here.
  WCHAR line[8];
  ASSERT_NE(zfa_fgetws(line, 8, f), nullptr);
  EXPECT_EQ(std::u16string(line), u"first \u00e9");  // 7 characters, no room for '\n'
  ASSERT_NE(zfa_fgetws(line, 8, f), nullptr);
  // The line end that did not fit comes alone in the next read. Nothing is lost by a short buffer.
  EXPECT_EQ(std::u16string(line), u"\n");
  ASSERT_NE(zfa_fgetws(line, 8, f), nullptr);
  EXPECT_EQ(std::u16string(line), u"second ");
  WCHAR big[64];
  ASSERT_NE(zfa_fgetws(big, 64, f), nullptr);
  EXPECT_EQ(std::u16string(big), u"line\n");
  ASSERT_NE(zfa_fgetws(big, 64, f), nullptr);
  EXPECT_EQ(std::u16string(big), u"x");
  // At the end of the file the result is null and the buffer is emptied, so the last line does not
  // linger in it.
  EXPECT_EQ(zfa_fgetws(big, 64, f), nullptr);
  EXPECT_EQ(std::u16string(big), u"");
  ctw_services_get().file_dispose(&f);
}

TEST_F(FgetwsTest, ReadErrorsAreReported) {
  Capture cap;
  ctw_services s{};
  // The handle is only a non-null marker; the fakes below never look inside it.
  s.file_open = [](const char*, const char*) { return reinterpret_cast<Zfa*>(8); };
  // A failed read: no bytes delivered and code 11, which must turn up in the report together with
  // the name from file_full_name.
  s.file_read = [](Zfa*, int, int* count, char*, int) {
    *count = 0;
    return 11;
  };
  s.file_full_name = [](Zfa*, char* name) {
    std::strcpy(name, "/some/file");
    return 0;
  };
  s.file_dispose = [](Zfa** z) {
    *z = nullptr;
    return 0;
  };
  ctw_services_set(&s);
  WCHAR line[8];
  EXPECT_EQ(zfa_fgetws(line, 8, reinterpret_cast<Zfa*>(8)), nullptr);
  EXPECT_EQ(cap.reports, "zfa_fgetws  :error 11 reading /some/file\n");
}

}  // namespace
