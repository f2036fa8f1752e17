// The text form of values: quoting and line breaks of the writers, the
// token rules of the readers, numbers that do not fit, narrow bytes that are
// not native text, arrays and their bounds, and the codec table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "uir_test_support.h"
#include "uiresources/valtext.h"

namespace {

// Pins down the exact text the writers produce and how far the readers move through it. Most tests
// run a table of cases: a writer's result goes through uir_take, which copies and frees it, and a
// reader gets a cursor whose final position is checked along with its result. The later tests join
// both halves, writing values, adding a line feed and reading them back, first through the typed
// functions and then through the codec table. Messages that the code prints on bad input are
// captured and searched.
struct WriteCase {
  const char* what;
  std::u16string text;
  std::u16string written;
};

// Every written value begins with a blank, which separates it from the one before; the readers
// skip leading white space.
TEST(ValueTextWrite, QuotedWideTexts) {
  const std::u16string hundred(100, u'x');
  // The 76 plain characters fill the first line, so the exclamation mark would open the continued
  // one. There it is written with a backslash, while in "!a!" it stays as it is.
  std::u16string bang(76, u'y');
  bang += u"!z";
  // 75 plain characters and an escaped quote make 77, so the break falls before the backslash and
  // the escape stays whole.
  std::u16string escapes_at_edge(75, u'e');
  escapes_at_edge += u"\"";
  const std::vector<WriteCase> cases = {
      {"escapes", u"a\"b\n", u" `a\\\"b\\n`"},
      {"backslash, backquote and 26", u"\\`\x1a", u" `\\\\\\`\\z`"},
      {"empty", u"", u" ``"},
      {"a hundred plain characters break after 76", hundred,
       u" `" + hundred.substr(0, 76) + u"\\\n" + hundred.substr(76) + u"`"},
      {"a continued piece beginning with ! is escaped", bang, u" `" + bang.substr(0, 76) + u"\\\n\\!z`"},
      {"an escaped character counts two", escapes_at_edge,
       u" `" + escapes_at_edge.substr(0, 75) + u"\\\n\\\"`"},
      {"an exclamation mark elsewhere stays plain", u"!a!", u" `!a!`"},
  };
  for (const WriteCase& c : cases) {
    EXPECT_EQ(uir_take(_ui_parser_write_wstr(c.text.c_str())), c.written) << c.what;
  }
  // Null is written like an empty text, so the two cannot be told apart when read back.
  EXPECT_EQ(uir_take(_ui_parser_write_wstr(nullptr)), u" ``");
}

TEST(ValueTextWrite, SurrogatePairsAreNeverSplitByABreak) {
  // 75 characters, then a pair: the pair would be the 76th and 77th units.
  std::u16string text(75, u'p');
  text += u"\xD83D\xDE00";
  // The line ends up 77 units long: the pair starts within the width, so it stays whole on this
  // line. An escape in the same place would move to the next.
  const std::u16string written = uir_take(_ui_parser_write_wstr(text.c_str()));
  EXPECT_EQ(written, u" `" + text + u"`");
  // Here 76 units already fill the line, so the pair moves to the next one as a whole.
  std::u16string longer(76, u'p');
  longer += u"\xD83D\xDE00";
  EXPECT_EQ(uir_take(_ui_parser_write_wstr(longer.c_str())),
            u" `" + longer.substr(0, 76) + u"\\\n\xD83D\xDE00`");
}

TEST(ValueTextWrite, NumbersAndArrays) {
  const int ints[] = {1, 2, 3};
  const double reals[] = {1.5, -2.0};
  const char* strs[] = {"a b", ""};
  const WCHAR* wstrs[] = {u"x", u"`"};
  EXPECT_EQ(uir_take(_ui_parser_write_int(-42)), u" -42");
  // Reals are written with six decimals, so smaller digits are lost in the text.
  EXPECT_EQ(uir_take(_ui_parser_write_real(0.25)), u" 0.250000");
  EXPECT_EQ(uir_take(_ui_parser_write_int_array(ints, 3)), u" 3 1 2 3");
  // With a count of 0 the array pointer may be null.
  EXPECT_EQ(uir_take(_ui_parser_write_int_array(nullptr, 0)), u" 0");
  EXPECT_EQ(uir_take(_ui_parser_write_real_array(reals, 2)), u" 2 1.500000 -2.000000");
  EXPECT_EQ(uir_take(_ui_parser_write_str_array(strs, 2)), u" 2 `a b` ``");
  EXPECT_EQ(uir_take(_ui_parser_write_wstr_array(wstrs, 2)), u" 2 `x` `\\``");
}

TEST(ValueTextWrite, ArraysBreakBeforeAnElementThatPassesTheWidth) {
  // " 30" then elements " 1000000": 3 + 9 * 8 = 75, the tenth would be 83.
  std::vector<int> values(30, 1000000);
  const std::u16string text = uir_take(_ui_parser_write_int_array(values.data(), 30));
  std::u16string expected = u" 30";
  for (int i = 0; i < 30; ++i) {
    // Continued lines lack the count, so nine elements take 9 * 8 = 72 and a tenth would reach 80,
    // again past the width. That puts the breaks at 9, 18 and 27.
    if (i == 9 || i == 18 || i == 27) expected += u"\\\n";
    expected += u" 1000000";
  }
  EXPECT_EQ(text, expected);
}

// The token is compared only when result is 1; for -1 the reader must hand out null.
struct TokenCase {
  const char* what;
  std::u16string text;
  int result;
  std::u16string token;
  std::u16string rest;  // where the cursor is left
};

// A result of -1 means that no complete token was found, and the cursor then stays where it was,
// before any white space. On success the white space that ends the token is consumed too. In ab"c
// d"e f the quote opened inside the word protects the blank, and the closing quote ends the token
// at once, leaving "e f".
TEST(ValueTextRead, Tokens) {
  const std::vector<TokenCase> cases = {
      {"backquoted with a blank", u"`x y` z", 1, u"x y", u"z"},
      {"plain word without white space after it", u"abc", -1, u"", u"abc"},
      {"plain word before a line feed", u"abc\n", 1, u"abc", u""},
      {"leading white space", u" \t\r\nabc def", 1, u"abc", u"def"},
      {"escapes", u"`a\\nb\\zc\\\\d\\`e\\\"f\\q` ", 1, u"a\nb\x1a" u"c\\d`e\"fq", u""},
      {"either quote closes either", u"\"a`b", 1, u"a", u"b"},
      {"a quote inside a word continues it", u"ab\"c d\"e f", 1, u"abc d", u"e f"},
      {"an empty pair is an empty token", u"`` next", 1, u"", u"next"},
      {"an escaped blank is white space", u"a\\ b ", 1, u"a", u"b "},
      {"an open quote at the end", u"`abc", -1, u"", u"`abc"},
      {"a pending backslash", u"abc\\", -1, u"", u"abc\\"},
      {"only white space", u"  \n", -1, u"", u"  \n"},
      {"empty text", u"", -1, u"", u""},
  };
  for (const TokenCase& c : cases) {
    const WCHAR* cursor = c.text.c_str();
    WCHAR* token = nullptr;
    EXPECT_EQ(_ui_parser_read_wstr(&cursor, &token), c.result) << c.what;
    if (c.result == 1) {
      EXPECT_EQ(uir_take(token), c.token) << c.what;
    } else {
      EXPECT_EQ(token, nullptr) << c.what;
    }
    EXPECT_EQ(std::u16string(cursor), c.rest) << c.what;
  }
}

TEST(ValueTextRead, LongTokensGrowTheirBuffer) {
  const std::u16string word(1000, u'w');
  // The blank is needed: a plain word that runs into the end of the text is not taken as a token.
  const std::u16string text = word + u" ";
  const WCHAR* cursor = text.c_str();
  WCHAR* token = nullptr;
  ASSERT_EQ(_ui_parser_read_wstr(&cursor, &token), 1);
  EXPECT_EQ(uir_take(token), word);
}

// The three results differ in effect: 1 stores the number, 0 stores 0 for one that does not fit,
// and -1 stores nothing. Both 1 and 0 move past the whole token, so "2147483648 x" leaves "x".
struct IntCase {
  const char* what;
  std::u16string text;
  int result;
  int value;
  std::u16string rest;
};

// Unlike the text reader, this one accepts a token that runs to the end of the text, as the
// largest int32 does here.
TEST(ValueTextRead, Integers) {
  const std::vector<IntCase> cases = {
      {"digits then letters: the whole token goes", u"12abc next", 1, 12, u"next"},
      {"no number reads 0", u"abc", 1, 0, u""},
      {"negative", u"  -7\n", 1, -7, u""},
      {"the smallest int32", u"-2147483648 ", 1, INT32_MIN, u""},
      {"the largest int32", u"2147483647", 1, INT32_MAX, u""},
      {"one past int32 fails", u"2147483648 x", 0, 0, u"x"},
      {"a very long number fails", u"99999999999999999999999999 x", 0, 0, u"x"},
      {"end of text", u" \n", -1, 99, u" \n"},
  };
  for (const IntCase& c : cases) {
    const WCHAR* cursor = c.text.c_str();
    // The starting 99 shows whether the reader wrote: it must survive the end of the text and be
    // replaced by 0 on overflow.
    int value = 99;
    EXPECT_EQ(_ui_parser_read_int(&cursor, &value), c.result) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
    EXPECT_EQ(std::u16string(cursor), c.rest) << c.what;
  }
}

TEST(ValueTextRead, Reals) {
  struct RealCase {
    std::u16string text;
    int result;
    double value;
  };
  // Trailing letters are ignored as with integers, so "-2.25e2x" gives -225. A number too large
  // for a double, a NaN and an infinity all fail with 0 and store 0.0.
  const std::vector<RealCase> cases = {
      {u"1.5 ", 1, 1.5},     {u"-2.25e2x ", 1, -225.0}, {u"abc ", 1, 0.0},
      {u"1e999 ", 0, 0.0},   {u"nan ", 0, 0.0},         {u"-inf ", 0, 0.0},
      {u"", -1, 7.0},
  };
  for (const RealCase& c : cases) {
    const WCHAR* cursor = c.text.c_str();
    // The starting 7.0 must survive only the empty text.
    double value = 7.0;
    EXPECT_EQ(_ui_parser_read_real(&cursor, &value), c.result) << uir_n(c.text);
    EXPECT_EQ(value, c.value) << uir_n(c.text);
  }
}

TEST(ValueTextNarrow, BytesThatAreNotNativeTextComeBackExactly) {
  WCHAR* written = nullptr;
  // The byte FF occurs nowhere in valid UTF-8, so the writer reports the text and still returns
  // it, with the mark ahead of the stray byte.
  const std::string messages = uir_stderr_of([&] { written = _ui_parser_write_str("A\xFF"); });
  const std::u16string text = uir_take(written);
  EXPECT_EQ(text, std::u16string(u" `A") + UI_STRAY_BYTES_MARK + u"\xFF`");
  EXPECT_NE(messages.find("_ui_parser_write_str: Found invalid text string: A"), std::string::npos) << messages;
  const std::u16string line = text + u"\n";
  const WCHAR* cursor = line.c_str();
  char* narrow = nullptr;
  ASSERT_EQ(_ui_parser_read_str(&cursor, &narrow), 1);
  EXPECT_EQ(uir_take(narrow), "A\xFF");
}

// Everything after the mark is kept as one unit per byte, even bytes that would convert. From
// "ab", 80, "cd" the prefix "ab" converts, and the "cd" behind the stray byte is carried raw.
TEST(ValueTextNarrow, TheLongestConvertiblePrefixIsKept) {
  struct NarrowCase {
    std::string bytes;
    std::u16string wide;
  };
  const std::u16string mark(1, UI_STRAY_BYTES_MARK);
  const std::vector<NarrowCase> cases = {
      {"caf\xC3\xA9", u"caf\xE9"},
      {"\xC3\xA9\xC3", u"\xE9" + mark + u"\xC3"},
      {"ab\x80" "cd", u"ab" + mark + u"\x80" u"cd"},
      {"\xFF", mark + u"\xFF"},
      {"\xED\xA0\x80", mark + u"\xED\xA0\x80"},
  };
  for (const NarrowCase& c : cases) {
    int invalid = -1;
    const std::u16string wide = uir_take(_ui_parser_narrow_to_wide(c.bytes.c_str(), &invalid));
    EXPECT_EQ(wide, c.wide);
    // The flag must agree with the presence of the mark, so it is derived from the expected text
    // and not listed per case.
    EXPECT_EQ(invalid, c.wide.find(UI_STRAY_BYTES_MARK) != std::u16string::npos ? 1 : 0);
    EXPECT_EQ(uir_take(_ui_parser_wide_to_narrow(wide.c_str())), c.bytes);
  }
}

TEST(ValueTextArrays, ReadBackWhatWasWritten) {
  const int ints[] = {5, -1, 0, INT32_MAX};
  const std::u16string int_text = uir_take(_ui_parser_write_int_array(ints, 4)) + u"\n";
  const WCHAR* cursor = int_text.c_str();
  int* read_ints = nullptr;
  ASSERT_EQ(_ui_parser_read_int_array(&cursor, &read_ints), 4);
  EXPECT_EQ(std::vector<int>(read_ints, read_ints + 4), std::vector<int>(ints, ints + 4));
  // The line feed added after the last element is consumed with it, so the cursor stands on the
  // terminator.
  EXPECT_EQ(*cursor, 0);
  _ui_parser_free_array(UI_KIND_ARRAY | UI_KIND_INT32, read_ints, 4);

  // The last text mixes a non-ASCII letter, a line feed, both quotes and a backslash, so it passes
  // through both the conversion and the escapes.
  const char* strs[] = {"one two", "", "\xC3\xA9\n\"`\\"};
  const std::u16string str_text = uir_take(_ui_parser_write_str_array(strs, 3)) + u"\n";
  cursor = str_text.c_str();
  char** read_strs = nullptr;
  ASSERT_EQ(_ui_parser_read_str_array(&cursor, &read_strs), 3);
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(read_strs[i], strs[i]);
  _ui_parser_free_array(UI_KIND_ARRAY | UI_KIND_ASCII, read_strs, 3);

  const std::u16string negative = u" -4 x";
  cursor = negative.c_str();
  // Any non-null pointer serves here, to prove that the reader sets it to null; it is never
  // followed. A negative count reads as an empty array, with only the count consumed.
  double* reals = reinterpret_cast<double*>(&cursor);
  EXPECT_EQ(_ui_parser_read_real_array(&cursor, &reals), 0);
  EXPECT_EQ(reals, nullptr);
  EXPECT_EQ(std::u16string(cursor), u"x");
}

TEST(ValueTextArrays, PrematureEndAndAbsurdCounts) {
  struct ArrayCase {
    std::u16string text;
    std::string message;
  };
  const std::vector<ArrayCase> cases = {
      {u" 3 1 2\n", "_ui_parser_build_read_array: premature end of array, read 2, expected 3"},
      // The count asks for gigabytes; the block is sized by the text instead.
      {u" 2000000000 1 2\n", "_ui_parser_build_read_array: premature end of array, read 2, expected 2000000000"},
      {u" 2147483647 7", "_ui_parser_build_read_array: premature end of array, read 1, expected 2147483647"},
      {u"   ", "_ui_parser_build_read_array: Failed to read count of entries in array"},
      {u" 99999999999 1", "_ui_parser_build_read_array: Failed to read count of entries in array"},
  };
  for (const ArrayCase& c : cases) {
    const WCHAR* cursor = c.text.c_str();
    int* values = nullptr;
    int result = 0;
    // A failed read returns -1 and a null array even when some elements were read, so the caller
    // has nothing to free.
    const std::string messages = uir_stderr_of([&] { result = _ui_parser_read_int_array(&cursor, &values); });
    EXPECT_EQ(result, -1) << uir_n(c.text);
    EXPECT_EQ(values, nullptr);
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
  }
  // A text element that cannot be read fails the array too.
  const std::u16string open = u" 2 `a` `b";
  // The first element is complete, but the second never closes its quote.
  const WCHAR* cursor = open.c_str();
  WCHAR** texts = nullptr;
  EXPECT_EQ(_ui_parser_read_wstr_array(&cursor, &texts), -1);
  EXPECT_EQ(texts, nullptr);
}

TEST(ValueTextCodecs, EveryKindRoundTrips) {
  // Seven element kinds, then the same seven with the array bit 0x100.
  const int kinds[] = {1, 6, 7, 8, 2, 3, 4, 0x101, 0x106, 0x107, 0x108, 0x102, 0x103, 0x104};
  int count = 0;
  // Counting over the whole range, together with the lookup of each listed kind below, proves that
  // no other kind below 0x200 has a codec.
  for (int kind = 0; kind < 0x200; ++kind) count += _ui_value_codec(kind) != nullptr;
  EXPECT_EQ(count, 14);
  EXPECT_EQ(_ui_value_codec(5), nullptr);
  EXPECT_EQ(_ui_value_codec(0x105), nullptr);
  const int one = 17;
  const double half = 0.5;
  const int ints[] = {3, 4};
  const double reals[] = {0.125};
  const char* strs[] = {"p q"};
  const WCHAR* wstrs[] = {u"r\ns"};
  for (int kind : kinds) {
    const ui_value_codec* codec = _ui_value_codec(kind);
    ASSERT_NE(codec, nullptr) << kind;
    const int base = kind & 0xFF;
    const bool array = (kind & UI_KIND_ARRAY) != 0;
    const void* value = base == UI_KIND_FLOAT ? (array ? static_cast<const void*>(reals) : &half)
                        : base == UI_KIND_ASCII ? (array ? static_cast<const void*>(strs) : "p q")
                        : base == UI_KIND_WCHAR ? (array ? static_cast<const void*>(wstrs) : u"r\ns")
                                                : (array ? static_cast<const void*>(ints) : &one);
    // Must match the sample arrays above: two integers, but one real or text. Scalar writers
    // receive n as well, yet one value is read back.
    const int n = base == UI_KIND_INT32 || base >= UI_KIND_INT1 ? 2 : 1;
    const std::u16string text = uir_take(codec->writer(value, n)) + u"\n";
    const WCHAR* cursor = text.c_str();
    // The reader stores through an untyped pointer, so the union offers room and alignment for
    // every kind. Only the member that fits the kind may be read afterwards.
    union {
      int i;
      double d;
      char* s;
      WCHAR* w;
      void* a;
    } out{};
    const int result = codec->reader(&cursor, &out);
    EXPECT_EQ(result, array ? n : 1) << kind;
    EXPECT_EQ(*cursor, 0) << kind;
    if (array) {
      if (base == UI_KIND_FLOAT) {
        EXPECT_EQ(static_cast<double*>(out.a)[0], 0.125);
      }
      if (base == UI_KIND_ASCII) {
        EXPECT_STREQ(static_cast<char**>(out.a)[0], "p q");
      }
      if (base == UI_KIND_WCHAR) {
        EXPECT_EQ(std::u16string(static_cast<WCHAR**>(out.a)[0]), u"r\ns");
      }
      if (n == 2) {
        EXPECT_EQ(static_cast<int*>(out.a)[1], 4);
      }
      // Freed only after the element checks above, which still read the array.
      _ui_parser_free_array(kind, out.a, result);
    } else if (base == UI_KIND_FLOAT) {
      EXPECT_EQ(out.d, 0.5);
    } else if (base == UI_KIND_ASCII) {
      EXPECT_EQ(uir_take(out.s), "p q");
    } else if (base == UI_KIND_WCHAR) {
      EXPECT_EQ(uir_take(out.w), u"r\ns");
    } else {
      EXPECT_EQ(out.i, 17) << kind;
    }
  }
}

TEST(ValueTextCodecs, TrailReadsReportUnknownKindsAndBadValues) {
  // The number is 2 to the 32nd, which no int32 holds. All three reads share the cursor: the
  // unknown kind leaves it in place, the failed integer moves it to "x", and "x" without white
  // space after it is no complete text token, hence -1.
  const std::u16string text = u"4294967296 x";
  const WCHAR* cursor = text.c_str();
  int value = 0;
  std::string messages = uir_stderr_of([&] { EXPECT_EQ(_ui_trail_read_value_by_type(&cursor, 5, &value), -1); });
  EXPECT_NE(messages.find("_ui_trail_read_value_by_type: Unknown data type, 5"), std::string::npos) << messages;
  messages = uir_stderr_of([&] { EXPECT_EQ(_ui_trail_read_value_by_type(&cursor, 1, &value), 0); });
  EXPECT_NE(messages.find("_ui_trail_read_value_by_type: Error reading value of type <1>"), std::string::npos)
      << messages;
  messages = uir_stderr_of([&] {
    char* s = nullptr;
    EXPECT_EQ(_ui_trail_read_value_by_type(&cursor, 3, &s), -1);
  });
  EXPECT_NE(messages.find("Error reading value of type <3>"), std::string::npos) << messages;
}

}  // namespace
