// The small text services: mnemonics, visual order, text for the system's
// drawing calls, scratch buffers, line ends and pointer texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "rtlcore/memmgr.h"
#include "uiplatform/textutil.h"

namespace {

std::u16string str(const WCHAR* text) { return text != nullptr ? std::u16string(text) : u"(null)"; }

// Hebrew alef, bet, gimel.
constexpr char16_t kA = 0x05D0, kB = 0x05D1, kG = 0x05D2;

TEST(TextUtil, Mnemonics) {
  struct Case {
    const char16_t* label;
    int index;           // in the label
    char16_t character;  // the mnemonic
    const char16_t* stripped;
    int stripped_index;  // in the stripped text
  };
  const Case cases[] = {
      {u"A&&B", -1, 0, u"A&B", -1},        {u"Save &As", 6, u'A', u"Save As", 5},
      {u"Print &", -1, 0, u"Print &", -1}, {u"a & b", -1, 0, u"a & b", -1},
      {u"&&x&Yes", 4, u'Y', u"&xYes", 2},  {u"plain", -1, 0, u"plain", -1},
  };
  for (const Case& c : cases) {
    WCHAR ch = 1;
    EXPECT_EQ(_ui_mnemonic_index(c.label, &ch), c.index);
    EXPECT_EQ(ch, c.character);
    WCHAR mnemonic = 1;
    int index = 7;
    EXPECT_EQ(str(_ui_text_strip_mnemonic(c.label, UI_TEXT_ALL, &mnemonic, &index)), c.stripped);
    EXPECT_EQ(mnemonic, c.character);
    EXPECT_EQ(index, c.stripped_index);
  }
  // A text without "&" comes back as it is; a length cuts it.
  const WCHAR* plain = u"plain";
  EXPECT_EQ(_ui_text_strip_mnemonic(plain, UI_TEXT_ALL, nullptr, nullptr), plain);
  EXPECT_EQ(str(_ui_text_strip_mnemonic(u"&Open file", 4, nullptr, nullptr)), u"Ope");
}

std::u16string visual(const std::u16string& text, int flags) {
  WCHAR* out = nullptr;
  if (_ui_bidi_to_visual(text.c_str(), flags, &out) == 0) return u"(unchanged)";
  std::u16string r(out);
  freemem(out);
  return r;
}

TEST(TextUtil, BidiOrder) {
  const std::u16string abg{kA, kB, kG};
  const std::u16string gba{kG, kB, kA};
  struct Case {
    std::u16string text;
    int flags;
    std::u16string expected;
  };
  const Case cases[] = {
      // A right-to-left run followed by a number: the number reads left to right.
      {abg + u"12", 0, u"12" + gba},
      {u"x " + abg + u" y", 0, u"x " + gba + u" y"},
      // Neutral characters between the runs keep the base direction.
      {u"ab " + abg + u", cd", 0, u"ab " + gba + u", cd"},
      // Digits at the start join the first run.
      {u"12" + abg, 0, gba + u"12"},
      // Brackets in a right-to-left run are mirrored.
      {std::u16string{kA, '(', kB, ')', kG}, 0, std::u16string{kG, '(', kB, ')', kA}},
      // Only the first line moves.
      {abg + u"\n" + abg, 0, gba + u"\n" + abg},
      // Tabs split a run into pieces that keep their places.
      {abg + u"\t" + abg, 0, gba + u"\t" + gba},
      {u"plain text", 0, u"(unchanged)"},
      {abg, UI_TEXT_VISUAL, u"(unchanged)"},
      // Right to left: the left-to-right runs and the numbers are turned, so
      // that reversing the whole line gives the reading order.
      {abg + u" 123", UI_TEXT_RTL, abg + u" 321"},
      {abg + u" ab", UI_TEXT_RTL, abg + u" ba"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (char16_t ch : c.text) shown += ch < 128 ? static_cast<char>(ch) : '#';
    EXPECT_EQ(visual(c.text, c.flags), c.expected) << shown;
  }
}

TEST(TextUtil, TextForTheSystem) {
  const std::u16string abg{kA, kB, kG};
  struct Case {
    std::u16string text;
    int flags;
    int override_marks;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"a\nb\r\nc", 0, 0, u"a\r\nb\r\nc"},
      {u"\x91q\x92 \x93q\x94", UI_TEXT_ASCII_QUOTES, 0, u"'q' \"q\""},
      {u"Tom & Jerry &", UI_TEXT_MNEMONIC, 0, u"Tom && Jerry &&"},
      {u"ab\ncd", UI_TEXT_RTL, 0, u"ba\r\ndc"},
      {std::u16string{'x', 0x200E, 'y', 0x202E, 'z'}, 0, 0, u"xyz"},
      {u"a" + abg + u"12 b", 0, 1, u"a\x202D" + abg + u"12\x200E b"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        str(_ui_text_to_native(c.text.c_str(), UI_TEXT_ALL, c.flags, c.override_marks, u"\r\n")),
        c.expected);
  // A pair of surrogates keeps its order in a reversed line.
  EXPECT_EQ(str(_ui_text_to_native(u"a\xD83D\xDE00z", UI_TEXT_ALL, UI_TEXT_RTL, 0, u"\n")),
            (std::u16string{'z', 0xD83D, 0xDE00, 'a'}));
  EXPECT_EQ(_ui_text_to_native(nullptr, 0, 0, 0, u"\n"), nullptr);
  EXPECT_EQ(str(_ui_wstr_to_crlf(nullptr, u"a\nb", UI_TEXT_ALL, 0)), u"a\r\nb");
}

// Every character at its largest: a doubled ampersand after an override
// mark, line ends that become CR LF after one. The buffer must hold them
// (AddressSanitizer watches it).
TEST(TextUtil, TextForTheSystemWorstCase) {
  std::u16string text;
  for (int i = 0; i < 300; ++i) text += std::u16string{kA, '&', ' '};
  std::u16string lines(500, u'\n');
  const std::u16string out =
      str(_ui_text_to_native(text.c_str(), UI_TEXT_ALL, UI_TEXT_MNEMONIC, 1, u"\r\n"));
  EXPECT_EQ(out.substr(0, 6), (std::u16string{0x202D, kA, 0x200E, '&', '&', ' '}));
  EXPECT_EQ(str(_ui_text_to_native(lines.c_str(), UI_TEXT_ALL, 0, 1, u"\r\n")).size(), 1000u);
}

TEST(TextUtil, ScratchBuffers) {
  ASSERT_NE(_ui_scratch_wstr(10), nullptr);
  EXPECT_EQ(_ui_scratch_wstr_size(), 1024u);
  ASSERT_NE(_ui_scratch_wstr(70000), nullptr);
  EXPECT_EQ(_ui_scratch_wstr_size(), 70000u);
  ASSERT_NE(_ui_scratch_wstr(10), nullptr);
  EXPECT_EQ(_ui_scratch_wstr_size(), 1024u);
  ASSERT_NE(_ui_scratch_str(2000), nullptr);
  ASSERT_NE(_ui_scratch_str(5), nullptr);
  EXPECT_EQ(_ui_scratch_str_size(), 2000u);
  EXPECT_EQ(str(_ui_scratch_wstr_from_str("gr\xC3\xBC\xC3\x9F")), u"gr\u00FC\u00DF");
  EXPECT_STREQ(_ui_scratch_str_from_wstr(u"\u20AC1"),
               "\xE2\x82\xAC"
               "1");
  EXPECT_STREQ(_ui_scratch_strdup("abc"), "abc");
  EXPECT_EQ(str(_ui_scratch_wstrdup(u"abc")), u"abc");
}

TEST(TextUtil, StripCarriageReturns) {
  EXPECT_EQ(str(_ui_wstr_strip_cr(nullptr, u"a\r\nb\rc\r")), u"a\nb\rc\r");
  WCHAR buffer[8];
  EXPECT_EQ(_ui_wstr_strip_cr(buffer, u"\r\n\r\n"), buffer);
  EXPECT_EQ(str(buffer), u"\n\n");
}

TEST(TextUtil, PointerTexts) {
  int object = 0;
  const std::u16string text = str(_ui_wstr_from_pointer(&object));
  ASSERT_EQ(text[0], u'\r');
  EXPECT_EQ(_ui_wstr_get_pointer(text.c_str()), &object);
  // The same form naming an address this process never wrote is no pointer.
  char forged[40];
  std::snprintf(forged, sizeof forged, "\r%pL", static_cast<void*>(&object + 1));
  std::u16string wide(forged, forged + std::char_traits<char>::length(forged));
  EXPECT_EQ(_ui_wstr_get_pointer(wide.c_str()), nullptr);
  EXPECT_EQ(_ui_wstr_get_pointer(u"\r0x1234L"), nullptr);
  EXPECT_EQ(_ui_wstr_get_pointer(u"text"), nullptr);
  EXPECT_EQ(_ui_wstr_get_pointer(nullptr), nullptr);
}

TEST(TextUtil, CharacterClasses) {
  EXPECT_EQ(_ui_char_is_delimiter(u' '), 1);
  EXPECT_EQ(_ui_char_is_delimiter(u','), 1);
  EXPECT_EQ(_ui_char_is_delimiter(u'q'), 0);
  EXPECT_EQ(_ui_char_is_delimiter(u'7'), 0);
  EXPECT_EQ(_ui_char_is_delimiter(kA), 0);
  EXPECT_EQ(_ui_char_is_delimiter(u'\u00E9'), 0);
  EXPECT_EQ(_ui_char_direction(u'5', 1), 1);
  EXPECT_EQ(_ui_char_direction(0x060E, 1), 1);
  EXPECT_EQ(_ui_char_direction(kB, 0), 1);
  EXPECT_EQ(_ui_char_direction(u'b', 1), 0);
  EXPECT_EQ(_ui_char_is_numeric_punct(u':'), 1);
  EXPECT_EQ(_ui_char_is_numeric_punct(u'-'), 0);
}

}  // namespace
