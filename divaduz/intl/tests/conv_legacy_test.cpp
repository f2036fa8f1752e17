// The legacy converters of the conversion table and the direct converters,
// judged by the same cases as the Unicode-mode ones where they must agree.
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "intl/conv.h"
#include "intl/utf8.h"
#include "intl_env.h"
#include "intl_rt.h"

namespace {

using std::string;
using std::u16string;

// Checks the legacy converters against the Unicode-mode ones, then the accumulator, the C-style
// conversion calls, the bounded copies and the filling of the conversion table. Most comparisons
// run both families on the same input, so a mismatch shows where they part, while edge cases state
// exact statuses and lengths. The locale is process-wide state that the legacy results depend on:
// this fixture sets C.UTF-8 before each of its tests, which also undoes the switch to the C locale
// made by one of them. Texts between \x01 and \x02 are escapes.
class LegacyConv : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr); }
};

// used is the length the converter reported and text is what is found in the buffer, so a wrong
// count and wrong content show up separately.
struct Result {
  int status, used;
  u16string text;
};

Result n2w(btk_n2w_flags_fn f, const string& src, int cap, int flags = 0) {
  // The nonzero filler makes a missing terminator visible: the scan below then runs on into 0x7777
  // instead of stopping at a lucky zero.
  std::vector<WCHAR> buf(static_cast<size_t>(cap) + 2, 0x7777);
  Result r{};
  r.status = f(buf.data(), cap, &r.used, src.c_str(), -1, flags);
  size_t n = 0;
  // Without a terminator only used marks the end of the text; otherwise the scan relies on the
  // null, and cap bounds it in both cases.
  const size_t lim = (flags & BTK_CONV_NO_TERMINATOR) ? static_cast<size_t>(r.used) : buf.size();
  while (n < lim && n < static_cast<size_t>(cap) && buf[n] != 0) ++n;
  r.text.assign(buf.data(), n);
  return r;
}

// Cases on which the legacy converters (C.UTF-8) and the Unicode-mode ones agree.
TEST_F(LegacyConv, AgreesWithUnicodeModeOnSharedCases) {
  // Literals are split after \x01 because a hex escape would swallow a following A or B as further
  // digits. Capacities sit at the limits: U+1F600 needs two wide units, so with capacity 2 no room
  // is left for the terminator.
  struct Case {
    string src;
    int cap, flags;
  } cases[] = {
      {"\xE2\x82\xAC", 8, 0},
      {"\xF0\x9F\x98\x80", 8, 0},
      {"\xF0\x9F\x98\x80", 2, 0},
      {"ab", 2, 0},
      {"ab", 2, BTK_CONV_NO_TERMINATOR},
      {"ab", 2, BTK_CONV_FULL_LENGTH},
      {"x\x01"
       "AB\x02y",
       16, 0},
      {"\x01"
       "ABCDEF\x02",
       8, 0},
      {"\x01"
       "ABCDEF\x02",
       8, BTK_CONV_FULL_LENGTH},
      {"ab\x01"
       "ABCDEF\x02",
       5, 0},
      {"\x01" + string(18, 'q') + "\x02", 64, 0},
      {"caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87", 6, 0},
      {"caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87", 6, BTK_CONV_FULL_LENGTH},
  };
  // Only agreement is checked, so an error shared by both families would pass here.
  for (const Case& c : cases) {
    const Result legacy = n2w(btk_legacy_native_to_wide_flags, c.src, c.cap, c.flags);
    const Result unicode = n2w(btk_native_to_wide_flags, c.src, c.cap, c.flags);
    EXPECT_EQ(legacy.status, unicode.status) << c.src << " " << c.cap;
    EXPECT_EQ(legacy.used, unicode.used) << c.src << " " << c.cap;
    EXPECT_EQ(legacy.text, unicode.text) << c.src << " " << c.cap;
  }
  // And back.
  const u16string wide =
      u"x\x0001"
      "AB\x0002\u00E9\u4E2D\xD83D\xDE00";
  // Covers an escape and characters of two, three and four UTF-8 bytes in one string.
  char a[32], b[32];
  int ua = 0, ub = 0;
  EXPECT_EQ(btk_legacy_wide_to_native(a, 32, &ua, wide.c_str(), -1), 0);
  EXPECT_EQ(btk_wide_to_native(b, 32, &ub, wide.c_str(), -1), 0);
  EXPECT_STREQ(a, b);
  EXPECT_EQ(ua, ub);
}

TEST_F(LegacyConv, InvalidTextAndEdges) {
  WCHAR w[8];
  int used = -1;
  EXPECT_EQ(btk_legacy_native_to_wide(w, 8, &used, "ab\xFF", -1), BTK_E_INVALID_CHAR_SEQUENCE);
  // A real buffer of capacity 0 is an error for nonempty text but fine for empty text, as the next
  // call shows.
  EXPECT_EQ(btk_legacy_native_to_wide(w, 0, &used, "ab", -1), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_legacy_native_to_wide(w, 0, &used, "", -1), 0);
  // A null buffer asks for the length: three bytes, but two wide units.
  EXPECT_EQ(btk_legacy_native_to_wide(nullptr, 0, &used, "a\xC3\xA9", -1), 0);
  EXPECT_EQ(used, 2);
  char n[8];
  EXPECT_EQ(btk_legacy_wide_to_native(n, 8, &used, u"a\xDC00", -1), BTK_E_INVALID_CHAR_SEQUENCE);
  // A character is written whole or not at all.
  EXPECT_EQ(btk_legacy_wide_to_native(n, 4, &used, u"a\u20AC", -1), BTK_E_BUFFER_OVERFLOW);
  // U+20AC takes three bytes, so with the a and the terminator five are needed and only four
  // exist.
  EXPECT_STREQ(n, "a");
}

TEST_F(LegacyConv, LegacyEscapesCarryC1AsSingleBytes) {
  WCHAR w[8];
  int used = 0;
  // The byte 0x85 alone isn't valid UTF-8, so it gets through only because it stands inside an
  // escape.
  EXPECT_EQ(btk_legacy_native_to_wide(w, 8, &used, "\x01\x85Z\x02", -1), 0);
  EXPECT_EQ(u16string(w), u"\x0001\x0085Z\x0002");
  char n[8];
  // As ordinary text U+0085 would become C2 85; in the escape it has to return as the single byte.
  EXPECT_EQ(btk_legacy_wide_to_native(n, 8, &used, u"\x0001\x0085Z\x0002", -1), 0);
  EXPECT_STREQ(n, "\x01\x85Z\x02");
}

TEST_F(LegacyConv, CLocaleRefusesBytesAbove127) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  WCHAR w[8];
  int used = 0;
  mbstate_t st{};
  wchar_t probe;
  // C libraries differ on bytes above 127 in the C locale, so the library is asked first and the
  // test is skipped if it accepts them.
  if (std::mbrtowc(&probe, "\xE9", 1, &st) != static_cast<size_t>(-1))
    GTEST_SKIP() << "this C library's C locale maps every byte";
  EXPECT_EQ(btk_legacy_native_to_wide(w, 8, &used, "a\xE9", -1), BTK_E_INVALID_CHAR_SEQUENCE);
  // The a before the bad byte was converted and is counted although the call failed.
  EXPECT_EQ(used, 1);
  // Plain ASCII and escapes never reach the C library.
  EXPECT_EQ(btk_legacy_native_to_wide(w, 8, &used, "a\x01z\x02", -1), 0);
}

TEST_F(LegacyConv, AllocatedFormsCollectAcrossChunks) {
  // Each repetition is 10 bytes and 5 wide units, so 2000 of them make 20000 bytes and 10000
  // units; 0 checks that empty text still gives an allocated, terminated string.
  for (size_t reps : {0u, 10u, 300u, 2000u}) {
    string src;
    for (size_t i = 0; i < reps; ++i) src += "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    WCHAR* legacy = nullptr;
    WCHAR* unicode = nullptr;
    int ll = -1, ul = -1;
    // ASSERT rather than EXPECT, because the pointers are dereferenced below.
    ASSERT_EQ(btk_legacy_native_to_wide_alloc(&legacy, &ll, src.c_str(), -1), 0);
    ASSERT_EQ(btk_utf8_to_wide_alloc(&unicode, &ul, src.c_str(), -1), 0);
    ASSERT_EQ(ll, ul);
    EXPECT_EQ(u16string(legacy, static_cast<size_t>(ll)),
              u16string(unicode, static_cast<size_t>(ul)));
    // The terminator lies just past the reported length and isn't counted in it.
    EXPECT_EQ(legacy[ll], 0);
    char* back = nullptr;
    int bl = -1;
    ASSERT_EQ(btk_legacy_wide_to_native_alloc(&back, &bl, legacy, ll), 0);
    EXPECT_EQ(string(back, static_cast<size_t>(bl)), src);
    int counted = -1;
    // With no place for the result the call only measures, and must agree with the length really
    // produced.
    EXPECT_EQ(btk_legacy_wide_to_native_alloc(nullptr, &counted, legacy, ll), 0);
    EXPECT_EQ(counted, bl);
    freemem(legacy);
    freemem(unicode);
    freemem(back);
  }
  // A non-null marker that is never dereferenced, so the check below proves that a null source
  // stores null.
  WCHAR* none = reinterpret_cast<WCHAR*>(1);
  EXPECT_EQ(btk_legacy_native_to_wide_alloc(&none, nullptr, nullptr, -1), 0);
  EXPECT_EQ(none, nullptr);
}

TEST(Accumulator, ChunksDoubleAndJoin) {
  btkStrAccumulator acc;
  string want;
  // The numbers with their commas add up to 20 + 270 + 3600 + 20000 = 23890 characters, appended
  // in pieces of two to five.
  for (int i = 0; i < 5000; ++i) {
    const string chunk = std::to_string(i) + ",";
    ASSERT_TRUE(acc.Append(chunk.data(), chunk.size()));
    want += chunk;
  }
  EXPECT_EQ(acc.Length(), want.size());
  size_t len = 0;
  // Starts as true so that Collect has to clear it.
  bool oom = true;
  char* text = acc.Collect(&len, &oom);
  EXPECT_FALSE(oom);
  EXPECT_EQ(string(text, len), want);
  EXPECT_EQ(text[len], 0);
  freemem(text);
  // The collected text is a separate allocation already released above; Reset makes the
  // accumulator ready for reuse.
  acc.Reset();
  EXPECT_EQ(acc.Length(), 0u);
  // One heap chunk in use: resized in place.
  const string small(700, 'z');
  ASSERT_TRUE(acc.Append(small.data(), small.size()));
  text = acc.Collect(&len, &oom);
  EXPECT_EQ(string(text, len), small);
  freemem(text);
}

TEST(Accumulator, SixteenChunksAtMost) {
  btkAccumulator<char16_t> acc;
  // Starting at 1 gives kChunks - 1 successful additions, so the chunk an accumulator begins with
  // counts towards the limit.
  for (int i = 1; i < btkAccumulator<char16_t>::kChunks; ++i) ASSERT_TRUE(acc.AddChunk());
  EXPECT_FALSE(acc.AddChunk());
}

TEST_F(LegacyConv, CLibraryContracts) {
  WCHAR w[8];
  EXPECT_EQ(btk_native_mbstowcs(nullptr, "a\xC3\xA9", 0), 2u);
  EXPECT_EQ(btk_native_mbstowcs(w, "a\xC3\xA9", 8), 2u);
  EXPECT_EQ(u16string(w), u"a\u00E9");
  // Three units fill the buffer completely and no terminator is written, as with mbstowcs.
  EXPECT_EQ(btk_native_mbstowcs(w, "abcdef", 3), 3u);
  EXPECT_EQ(btk_native_mbstowcs(w, "abc", 0), 0u);
  EXPECT_EQ(btk_native_mbstowcs(w,
                                "\x01"
                                "ABC\x02",
                                5),
            5u);
  // Six units don't fit in five. The escape loses its C but keeps its closing mark, giving four
  // units, and the fifth place holds the null that the string comparison below needs.
  EXPECT_EQ(btk_native_mbstowcs(w,
                                "\x01"
                                "ABC\x02z",
                                5),
            4u);
  EXPECT_EQ(u16string(w),
            u"\x0001"
            "AB\x0002");
  // Cleared first, so that EILSEQ can only come from the next call.
  errno = 0;
  EXPECT_EQ(btk_native_mbstowcs(w, "\xFF", 8), static_cast<size_t>(-1));
  EXPECT_EQ(errno, EILSEQ);
  char n[8];
  EXPECT_EQ(btk_native_wcstombs(nullptr, u"\u20AC", 0), 3u);
  EXPECT_EQ(btk_native_wcstombs(n, u"\u20AC", 8), 3u);
  EXPECT_STREQ(n, "\xE2\x82\xAC");
  // A null source returns 0 and still stores an empty string.
  EXPECT_EQ(btk_native_wcstombs(n, nullptr, 8), 0u);
  EXPECT_EQ(n[0], 0);
}

TEST(NativeCopy, EscapesWholeOrCut) {
  char buf[16];
  int used = -1;
  // The text is 8 bytes and capacity 8 leaves 7 beside the terminator, so the F is dropped and the
  // closing \x02 kept.
  EXPECT_EQ(btk_native_copy_buf(buf, 8, &used,
                                "\x01"
                                "ABCDEF\x02",
                                -1),
            BTK_E_BUFFER_OVERFLOW);
  EXPECT_EQ(string(buf),
            "\x01"
            "ABCDE\x02");
  EXPECT_EQ(used, 7);
  EXPECT_EQ(btk_native_copy_buf(buf, 16, &used,
                                "\x01"
                                "ABCDEF\x02",
                                -1),
            0);
  EXPECT_EQ(string(buf),
            "\x01"
            "ABCDEF\x02");
  EXPECT_EQ(btk_native_copy_buf(buf, 4, &used, "abcdef", -1), BTK_E_BUFFER_OVERFLOW);
  EXPECT_STREQ(buf, "abc");
  // An explicit length stops the count at 4 of the 6 characters, with no buffer needed.
  EXPECT_EQ(btk_native_copy_buf(nullptr, 0, &used, "abcdef", 4), 0);
  EXPECT_EQ(used, 4);
  EXPECT_EQ(btk_native_copy_buf(buf, 0, &used, "abc", -1), BTK_E_INVALID_ARG);
  char* out = nullptr;
  int len = -1;
  EXPECT_EQ(btk_native_copy_alloc(&out, &len, "hello", 3), 0);
  EXPECT_STREQ(out, "hel");
  EXPECT_EQ(len, 3);
  freemem(out);
  // Even the empty string is an allocation of its own, which the receiver releases with freemem.
  char* empty = btk_empty_native();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], 0);
  freemem(empty);
}

using ConvTable = intl_test::RestartedText;

TEST_F(ConvTable, FirstUseFillsTheLegacyConverters) {
  // The first call through an entry fills the table before it converts.
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  WCHAR* w = nullptr;
  int len = -1;
  // Must stay the first conversion in this test, since the table checks below rely on what it
  // triggers.
  EXPECT_EQ(btk_native_to_wide_alloc(&w, &len, "\xC3\xA9t\xC3\xA9", -1), 0);
  EXPECT_EQ(u16string(w), u"\u00E9t\u00E9");
  EXPECT_EQ(btk_conv_tbl.n2w_alloc.get(), &btk_legacy_native_to_wide_alloc);
  // This entry was never called, so filling covers other slots than the one used.
  EXPECT_EQ(btk_conv_tbl.module_w2n_alloc.get(), &btk_legacy_wide_to_native_alloc);
  freemem(w);
}

// What the run time's start decides needs a process where it has not run:
// each of these cases runs in one of its own.
TEST(RunTimeStart, ModeQueryDoesNotStartTheRunTime) {
  // Before the run time has started the flag says Legacy.
  EXPECT_EQ(btk_unicode_enabled(), 0);
}

}  // namespace
