// C-library multibyte forms, narrow string functions, comparisons, the case
// iterator and byte-order marks over UTF-8 native text.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "intl/utf8.h"

namespace {

// The functions that return a size_t report failure as the C library does: -1 for invalid text, -2
// for a character still incomplete. Converted to size_t these are huge, so a result must be
// compared with both before it serves as a length.
constexpr size_t kErr = static_cast<size_t>(-1);
constexpr size_t kMore = static_cast<size_t>(-2);

TEST(Utf8CLib, MbstowcsAndWcstombs) {
  WCHAR w[8];
  // A null destination only counts, and the count of 0 beside it sets no limit: one unit each for
  // a and U+00E9, two for U+1F600.
  EXPECT_EQ(btk_utf8_mbstowcs(nullptr, "a\xC3\xA9\xF0\x9F\x98\x80", 0), 4u);
  EXPECT_EQ(btk_utf8_mbstowcs(w, "a\xC3\xA9", 8), 2u);
  EXPECT_EQ(std::u16string(w), u"a\u00E9");
  // The marker shows that a count of zero writes nothing at all, not even a terminator.
  w[0] = 0x7777;
  EXPECT_EQ(btk_utf8_mbstowcs(w, "abc", 0), 0u);
  EXPECT_EQ(w[0], 0x7777);
  EXPECT_EQ(btk_utf8_mbstowcs(w, "", 8), 0u);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(btk_utf8_mbstowcs(w, nullptr, 8), 0u);
  // A full destination: the count, no terminator.
  w[3] = 0x7777;
  EXPECT_EQ(btk_utf8_mbstowcs(w, "abcdef", 3), 3u);
  EXPECT_EQ(w[3], 0x7777);
  errno = 0;
  EXPECT_EQ(btk_utf8_mbstowcs(w, "a\xFF", 8), kErr);
  EXPECT_EQ(errno, EILSEQ);
  errno = 0;
  // These bytes would decode to U+D800, a surrogate, which UTF-8 may not encode. Counting alone
  // has to refuse it too.
  EXPECT_EQ(btk_utf8_mbstowcs(nullptr, "\xED\xA0\x80", 0), kErr);
  EXPECT_EQ(errno, EILSEQ);

  char n[8];
  EXPECT_EQ(btk_utf8_wcstombs(nullptr, u"a\u20AC", 0), 4u);
  EXPECT_EQ(btk_utf8_wcstombs(n, u"a\u20AC", 8), 4u);
  EXPECT_STREQ(n, "a\xE2\x82\xAC");
  // A character that does not fit whole is left out.
  n[1] = 0x55;
  // The a takes one byte, and the two that remain are too few for the three of U+20AC. Since room
  // is left over, a terminator follows and replaces the 0x55.
  EXPECT_EQ(btk_utf8_wcstombs(n, u"a\u20AC", 3), 1u);
  EXPECT_EQ(n[1], 0);
  errno = 0;
  EXPECT_EQ(btk_utf8_wcstombs(n, u"\xDC00", 8), kErr);
  EXPECT_EQ(errno, EILSEQ);
}

TEST(Utf8CLib, EscapeFillingTheCountIsCompleteOnlyAtTheEnd) {
  WCHAR w[8];
  // Five units of escape into a count of five: complete, as the source ends.
  EXPECT_EQ(btk_utf8_mbstowcs(w,
                              "\x01"
                              "ABC\x02",
                              5),
            5u);
  EXPECT_EQ(std::u16string(w, 5),
            u"\x0001"
            "ABC\x0002");
  // With text after it the escape is cut and terminated.
  EXPECT_EQ(btk_utf8_mbstowcs(w,
                              "\x01"
                              "ABC\x02z",
                              5),
            4u);
  EXPECT_EQ(std::u16string(w),
            u"\x0001"
            "AB\x0002");
}

TEST(Utf8CLib, SingleCharacterFunctions) {
  errno = 0;
  // An overlong form of U+0000. It is an error, while a null pointer, an empty text and a length
  // of zero all give 0.
  EXPECT_EQ(btk_utf8_mblen("\xC0\x80", 2), -1);
  EXPECT_EQ(errno, EILSEQ);
  EXPECT_EQ(btk_utf8_mblen(nullptr, 4), 0);
  EXPECT_EQ(btk_utf8_mblen("", 4), 0);
  EXPECT_EQ(btk_utf8_mblen("x", 0), 0);
  EXPECT_EQ(btk_utf8_mblen("\xE2\x82\xAC", 3), 3);
  EXPECT_EQ(btk_utf8_mblen("\xE2\x82\xAC", 2), -1);  // not within n
  EXPECT_EQ(btk_utf8_mblen("\xE2\x82", 8), -1);      // cut by the terminator

  WCHAR u = 0;
  EXPECT_EQ(btk_utf8_mbtowc(&u, "\xC3\xA9", 4), 2);
  EXPECT_EQ(u, 0xE9);
  EXPECT_EQ(btk_utf8_mbtowc(&u, "A", 1), 1);
  EXPECT_EQ(btk_utf8_mbtowc(&u, "", 1), 0);
  EXPECT_EQ(btk_utf8_mbtowc(&u, "\xF0\x9F\x98\x80", 4), -1);  // no single unit for it
  // Without a destination there is no unit to store, so the character is only measured, and one
  // that needs a surrogate pair is accepted.
  EXPECT_EQ(btk_utf8_mbtowc(nullptr, "\xF0\x9F\x98\x80", 4), 4);

  char b[4];
  EXPECT_EQ(btk_utf8_wctomb(nullptr, u'a'), 0);
  EXPECT_EQ(btk_utf8_wctomb(b, u'a'), 1);
  // U+07FF is the last code point of two bytes; from U+0800 on, three are needed.
  EXPECT_EQ(btk_utf8_wctomb(b, 0x7FF), 2);
  EXPECT_EQ(btk_utf8_wctomb(b, 0xFFFD), 3);
  errno = 0;
  EXPECT_EQ(btk_utf8_wctomb(b, 0xD800), -1);
  EXPECT_EQ(errno, EILSEQ);

  char c[8] = {};
  // With a length of -1 one character is still all that is taken: the pair becomes four bytes and
  // the x stays unread.
  EXPECT_EQ(btk_utf8_char_to_native(c, 8, u"\xD83D\xDE00x", -1), 4);
  EXPECT_EQ(std::string(c, 4), "\xF0\x9F\x98\x80");
  EXPECT_EQ(btk_utf8_char_to_native(c, 8, u"\xD83D", 1), -1);
  // U+4E2D needs three bytes and two are offered. E2BIG tells this apart from the EILSEQ of bad
  // text.
  EXPECT_EQ(btk_utf8_char_to_native(c, 2, u"\u4E2D", 1), -1);
  EXPECT_EQ(errno, E2BIG);
  EXPECT_EQ(btk_utf8_char_to_native(nullptr, 8, u"a", 1), 0);

  EXPECT_EQ(btk_utf8_char_length("a"), 1u);
  EXPECT_EQ(btk_utf8_char_length("\xE4\xB8\xAD"), 3u);
  // Malformed text counts as one byte, never zero or an error, so a loop that steps by this length
  // moves on.
  EXPECT_EQ(btk_utf8_char_length("\xE4\xB8"), 1u);  // followed by the terminator
  EXPECT_EQ(btk_utf8_char_length("\xF0\x9F\x98\x80"), 4u);
  EXPECT_EQ(btk_utf8_char_length("\x80"), 1u);

  int32_t cp = 0;
  EXPECT_EQ(btk_utf8_decode_char(&cp, "\xF0\x9F\x98\x80"), 4);
  EXPECT_EQ(cp, 0x1F600);
  // Zero means the end of the text and -1 a bad sequence; a caller has to tell them apart before
  // it advances.
  EXPECT_EQ(btk_utf8_decode_char(&cp, ""), 0);
  EXPECT_EQ(btk_utf8_decode_char(&cp, "\xED\xA0\x80"), -1);
  EXPECT_EQ(btk_utf8_decode_char_n(&cp, "\xE2\x82\xAC", 2), -1);

  WCHAR pair[2];
  EXPECT_EQ(btk_utf16_from_code_point(pair, 0x41, 1), 1);
  // 0x1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
  // 0x200, give 0xDE00.
  EXPECT_EQ(btk_utf16_from_code_point(pair, 0x1F600, 2), 2);
  EXPECT_EQ(pair[0], 0xD83D);
  EXPECT_EQ(pair[1], 0xDE00);
  EXPECT_EQ(btk_utf16_from_code_point(pair, 0x1F600, 1), -1);
  EXPECT_EQ(btk_utf16_from_code_point(pair, 0xDC00, 2), -1);
  EXPECT_EQ(btk_utf16_from_code_point(pair, 0x110000, 2), -1);
}

TEST(Utf8CLib, RestartableDecoding) {
  // The state starts zeroed, which is the initial state, and one object serves all the calls
  // below. Each step therefore depends on what the step before left pending.
  mbstate_t st{};
  WCHAR u = 0;
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "\xE2", 1, &st), kMore);
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "\x82", 1, &st), kMore);
  // The result counts the bytes taken by this call alone, so the last byte of three yields 1,
  // whereas the whole character in one call yields 3.
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "\xAC", 1, &st), 1u);
  EXPECT_EQ(u, 0x20AC);
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "\xE2\x82\xAC", 3, &st), 3u);
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "", 1, &st), 0u);
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "x", 0, &st), kMore);

  // The narrower ranges of the first trail byte hold across calls.
  errno = 0;
  // After 0xED only 0x80 to 0x9F may follow, as 0xA0 would begin a surrogate; after 0xE0 only 0xA0
  // to 0xBF, as less would be overlong. Each error also drops the pending bytes, or the next lead
  // byte could not report an incomplete character.
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "\xED", 1, &st), kMore);
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "\xA0", 1, &st), kErr);
  EXPECT_EQ(errno, EILSEQ);
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "\xE0", 1, &st), kMore);
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "\x80", 1, &st), kErr);
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "\xC1\x81", 2, &st), kErr);
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "\xFE", 1, &st), kErr);
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "\xF8", 1, &st), kErr);
  // A non-trail byte where one is due.
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "\xC3", 1, &st), kMore);
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "A", 1, &st), kErr);
  // A null text resets a pending state.
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "\xC3", 1, &st), kMore);
  EXPECT_EQ(btk_utf8_mbrtowc(nullptr, nullptr, 0, &st), 0u);
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "A", 1, &st), 1u);
  // Without a state the process-wide one keeps the pending bytes.
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "\xC3", 1, nullptr), kMore);
  EXPECT_EQ(btk_utf8_mbrtowc(&u, "\xA9", 1, nullptr), 1u);
  EXPECT_EQ(u, 0xE9);
}

TEST(Utf8Strings, SearchAndSpan) {
  // Byte offsets used below: a 0, b 1, U+4E2D at 2 to 4, c 5, d 6, U+4E2D again at 7 to 9, ten
  // bytes in all.
  const char* s =
      "ab\xE4\xB8\xAD"
      "cd\xE4\xB8\xAD";
  EXPECT_EQ(btk_utf8_strchr(s, 0x4E2D), s + 2);
  EXPECT_EQ(btk_utf8_strchr(s, 'c'), s + 5);
  // U+4E2E shares its first two bytes with U+4E2D, so a match on the lead bytes alone would show
  // here.
  EXPECT_EQ(btk_utf8_strchr(s, 0x4E2E), nullptr);
  EXPECT_EQ(btk_utf8_strchr(s, 0), s + std::strlen(s));

  EXPECT_EQ(btk_utf8_strcspn(s, "\xE4\xB8\xAD"), 2u);  // single character searched directly
  EXPECT_EQ(btk_utf8_strcspn(s, "dc"), 5u);
  EXPECT_EQ(btk_utf8_strcspn(s, "xy"), std::strlen(s));
  EXPECT_EQ(btk_utf8_strspn(s, "ba\xE4\xB8\xAD"), 5u);
  EXPECT_EQ(btk_utf8_strspn("aaab", "a"), 3u);
  // A set character's bytes inside another character do not match it.
  EXPECT_EQ(btk_utf8_strspn("\xE4\xB8\xAE",
                            "\xE4\xB8\xAD"
                            "x"),
            0u);
  errno = 0;
  // The invalid byte does not shorten the span: all five bytes are counted, and only errno tells
  // that the text was bad.
  EXPECT_EQ(btk_utf8_strcspn("ab\xFF"
                             "cd",
                             "xy"),
            5u);
  EXPECT_EQ(errno, EILSEQ);

  EXPECT_EQ(btk_utf8_strstr(s, ""), s);
  EXPECT_EQ(btk_utf8_strstr(s, nullptr), s);
  EXPECT_EQ(btk_utf8_strstr(s, "cd"), s + 5);

  // An array rather than a pointer to a literal, because both functions change the text in place.
  // The bytes of U+00C9 stay as they are, since only ASCII letters change case.
  char text[] = "Ab\xC3\x89z";
  EXPECT_STREQ(btk_utf8_strupr_ascii(text), "AB\xC3\x89Z");
  EXPECT_STREQ(btk_utf8_strlwr_ascii(text), "ab\xC3\x89z");

  EXPECT_EQ(btk_utf8_count_bytes(s, 3), 5u);
  EXPECT_EQ(btk_utf8_count_bytes(s, 100), std::strlen(s));
  EXPECT_EQ(btk_utf8_count_chars(s, 4), 2u);  // the third character ends at byte 5
  EXPECT_EQ(btk_utf8_count_chars(s, 5), 3u);
}

TEST(Utf8Strings, CaseFoldingComparisons) {
  EXPECT_EQ(btk_utf8_stricmp("STRASSE",
                             "stra\xC3\x9F"
                             "e"),
            0);  // full folding
  EXPECT_EQ(btk_utf8_stricmp("\xC3\x84pfel", "\xC3\xA4PFEL"), 0);
  EXPECT_LT(btk_utf8_stricmp("abc", "ABD"), 0);
  EXPECT_GT(btk_utf8_stricmp("b", "A"), 0);
  // Code point order: a supplementary character sorts after U+FFFD.
  EXPECT_LT(btk_utf8_stricmp("\xEF\xBF\xBD", "\xF0\x90\x80\x80"), 0);
  // The limit counts bytes: five for Hello and two for the accented letter make 7. An eighth
  // reaches the x, which stands against the terminator of the other text.
  EXPECT_EQ(btk_utf8_strnicmp("Hello\xC3\xA9", "HELLO\xC3\x89x", 7), 0);
  EXPECT_NE(btk_utf8_strnicmp("Hello\xC3\xA9", "HELLO\xC3\x89x", 8), 0);
  // Invalid bytes still compare, and unequal texts stay unequal.
  EXPECT_NE(btk_utf8_stricmp("a\xFF", "a\xFE"), 0);
  EXPECT_EQ(btk_utf8_stricmp("A\xFF", "a\xFF"), 0);
  // The texts agree once folded until the last of their 1000 characters, so the order must come
  // from the very end.
  const std::string long_a(1000, 'a'), long_b = std::string(999, 'A') + "B";
  EXPECT_LT(btk_utf8_stricmp(long_a.c_str(), long_b.c_str()), 0);

  EXPECT_EQ(btk_wcsicmp_fold(u"\u00C9COLE", u"\u00E9cole"), 0);
  EXPECT_EQ(btk_wcsnicmp_fold(u"ABCx", u"abcy", 3), 0);
  EXPECT_NE(btk_wcsnicmp_fold(u"ABCx", u"abcy", 4), 0);
  EXPECT_LT(btk_wcscmp_code_point_order(u"\xFFFD", u"\xD800\xDC00"), 0);
  EXPECT_GT(btk_wcscmp_code_point_order(u"\xD800\xDC00", u"\xFFFD"), 0);
  EXPECT_EQ(btk_wcscmp_code_point_order(u"abc", u"abc"), 0);
}

TEST(Utf8Strings, CaseContextIterator) {
  const char text[] = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";
  // Offsets in the text: a 0, U+00E9 at 1, U+4E2D at 3, U+1F600 at 6, z 10. A positive direction
  // starts forward at cp_limit, a negative one backward at cp_start, and 0 goes on the same way
  // until -1 marks the end.
  btk_case_context c{};
  c.p = text;
  c.start = 0;
  c.limit = static_cast<int32_t>(std::strlen(text));
  c.cp_start = 3;  // around the CJK character at 3..6
  c.cp_limit = 6;
  EXPECT_EQ(btk_utf8_iterator_next(&c, 1), 0x1F600);
  EXPECT_EQ(btk_utf8_iterator_next(&c, 0), 'z');
  EXPECT_EQ(btk_utf8_iterator_next(&c, 0), -1);
  EXPECT_EQ(btk_utf8_iterator_next(&c, -1), 0xE9);
  EXPECT_EQ(btk_utf8_iterator_next(&c, 0), 'a');
  EXPECT_EQ(btk_utf8_iterator_next(&c, 0), -1);

  const char bad[] = "x\xC3y\x80";
  btk_case_context b{};
  b.p = bad;
  b.limit = 4;
  b.cp_start = b.cp_limit = 1;
  EXPECT_EQ(btk_utf8_iterator_next(&b, 1), -1);  // lead without its trail
  b.cp_start = b.cp_limit = 3;
  EXPECT_EQ(btk_utf8_iterator_next(&b, 1), -1);  // a trail byte starts nothing
  b.cp_start = 2;
  EXPECT_EQ(btk_utf8_iterator_next(&b, -1), -1);  // a lead byte cannot end one
}

TEST(Utf8Strings, ByteOrderMarks) {
  // The length is given because some marks contain zero bytes, which strlen would take for the
  // end.
  struct Case {
    const char* bytes;
    int len, type, mark;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "a",
       4, BTK_BOM_UTF8, 3},
      {"\xFE\xFF", 2, BTK_BOM_UTF16BE, 2},
      {"\xFF\xFE\x41\x00", 4, BTK_BOM_UTF16LE, 2},
      {"\xFF\xFE\x00\x00", 4, BTK_BOM_UTF32LE, 4},
      {"\xFF\xFE\x00", 3, BTK_BOM_UTF16LE, 2},
      {"\x00\x00\xFE\xFF", 4, BTK_BOM_UTF32BE, 4},
      {"\xEF\xBB", 2, 0, 0},
      {"\xFF", 1, 0, 0},
      {"ab", 2, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that the type is set to 0 when no mark is found, not left alone. The
    // UTF-32LE mark begins with the UTF-16LE one, so four bytes must be looked at before two are
    // accepted.
    int type = -1;
    EXPECT_EQ(btk_bom_detect(&type, c.bytes, c.len), c.mark) << c.len;
    EXPECT_EQ(type, c.type);
  }
  unsigned char buf[4];
  EXPECT_EQ(btk_bom_write(buf, 4, BTK_BOM_UTF32LE), 4);
  EXPECT_EQ(std::memcmp(buf, "\xFF\xFE\x00\x00", 4), 0);
  EXPECT_EQ(btk_bom_write(buf, 4, BTK_BOM_UTF16LE), 2);
  // A mark of three bytes does not go into two: the result is 0, not a partial mark.
  EXPECT_EQ(btk_bom_write(buf, 2, BTK_BOM_UTF8), 0);
  EXPECT_EQ(btk_bom_write(buf, 4, 6), 0);
  for (int t = BTK_BOM_UTF8; t <= BTK_BOM_UTF32BE; ++t) {
    const int n = btk_bom_write(buf, 4, t);
    int type = 0;
    // Only the n bytes just written are passed on, since the buffer may still hold the rest of a
    // longer mark from an earlier round.
    EXPECT_EQ(btk_bom_detect(&type, buf, n), n);
    EXPECT_EQ(type, t);
  }
}

}  // namespace
