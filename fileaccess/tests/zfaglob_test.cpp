// Glob matching and the name-character checks.
#include "fa_test_support.h"
#include "fileaccess/zfaglob.h"

TEST(ZfaGlob, PatternTable) {
  struct Case {
    const char* pattern;
    const char* text;
    int period;
    int expected;
  };
  const Case cases[] = {
      {"*.prt", "a.prt", 0, 1},
      {"*.prt", ".prt", 1, 0},
      {"*.prt", ".prt", 0, 1},
      {"?prt", ".prt", 1, 0},
      {".*", ".prt", 1, 1},
      {"[.]prt", ".prt", 1, 1},
      {"*.prt", "a.prt.3", 0, 0},
      {"*.prt*", "a.prt.3", 0, 1},
      {"a*b*c", "axxbyyc", 0, 1},
      {"a*b*c", "axxbyy", 0, 0},
      {"**?c", "abc", 0, 1},
      {"*??", "a", 0, 0},
      {"", "", 0, 1},
      {"", "a", 0, 0},
      {"*", "", 0, 1},
      {"{abc,ab}d", "abcd", 0, 1},
      {"{abc,ab}d", "abd", 0, 1},
      {"{abcd,ab}", "ab", 0, 0},
      {"{ab,abc}d", "abcd", 0, 0},  // the first fitting alternative is final
      {"x{p,q}y", "xqy", 0, 1},
      {"[!a-c]x", "dx", 0, 1},
      {"[!a-c]x", "bx", 0, 0},
      {"[]]", "]", 0, 1},
      {"[!]]", "]", 0, 0},
      {"[a-", "a", 0, 0},
      {"[\\]]x", "]x", 0, 1},
      {"\\*", "*", 0, 1},
      {"\\*", "a", 0, 0},
      {"ABC", "abc", 0, 0},
      {"a?c", "abc", 0, 1},
      {"a?c", "ac", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zel_glob_match(c.pattern, c.text, c.period), c.expected)
        << "pattern '" << c.pattern << "' text '" << c.text << "' period " << c.period;
  EXPECT_EQ(zel_glob_match(nullptr, "a", 0), 0);
}

TEST(ZfaGlob, SetsCompareSignedBytes) {
  // 0xE9 is negative as a signed byte: below 'a', inside a range from 0x80.
  EXPECT_EQ(zel_glob_match("[\x80-z]", "\xE9", 0), 1);
  EXPECT_EQ(zel_glob_match("[a-\xE9]", "b", 0), 0);
}

TEST(ZfaGlob, NameBadCharacters) {
  struct Case {
    const char16_t* name;
    int allow_non_ascii;
    int index;
  };
  const Case cases[] = {
      {u"-abc", 1, 0}, {u"a b", 1, 1}, {u"abc", 1, 3},      {u"", 1, 0},     {u"a.b", 1, 1},
      {u"a<b>", 1, 1}, {u"A_z-9", 1, 5}, {u"r\u00e9d", 0, 1}, {u"r\u00e9d", 1, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zfa_name_bad_char_index(c.name, c.allow_non_ascii), c.index);
    std::u16string text = c.name;
    EXPECT_EQ(zfa_name_has_bad_char(c.name, c.allow_non_ascii), static_cast<size_t>(c.index) != text.size() ? 1 : 0);
  }
  EXPECT_EQ(zfa_name_bad_char_index(nullptr, 1), 0);
  EXPECT_EQ(zfa_name_has_bad_char_narrow("caf\xC3\xA9"), 0);
  EXPECT_EQ(zfa_name_has_bad_char_narrow("a b"), 1);
  EXPECT_EQ(zfa_name_has_bad_char_narrow(nullptr), 0);
}

TEST(ZfaGlob, SmallCharacterTests) {
  EXPECT_TRUE(zfa_is_name_char('a'));
  EXPECT_TRUE(zfa_is_name_char('7'));
  EXPECT_TRUE(zfa_is_name_char('_'));
  EXPECT_TRUE(zfa_is_name_char('-'));
  EXPECT_FALSE(zfa_is_name_char('.'));
  EXPECT_TRUE(zfa_wtext_is_blank(nullptr));
  EXPECT_TRUE(zfa_wtext_is_blank(u" \t "));
  EXPECT_FALSE(zfa_wtext_is_blank(u" \n"));
  EXPECT_TRUE(zfa_text_is_blank(""));
  EXPECT_TRUE(zfa_text_is_blank(" \n\t"));
  EXPECT_FALSE(zfa_text_is_blank(" x"));
}
