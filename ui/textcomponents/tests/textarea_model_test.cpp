// The TextArea's line buffer through the kernel: lines, lengths and widths
// from Value, the public forms, rich text switched on and off, the mask.
#include "textarea_fixture.h"
#include "uiplatform/text.h"
#include "uiplatform/textutil.h"

namespace ta_tests {
namespace {

int plain_width(DBHandle font, const char16_t* text) {
  SIZE size{};
  EXPECT_EQ(_ui_text_extent(text, UI_TEXT_ALL, 0, font, &size), 0);
  return size.cx;
}

TEST_P(TextAreaTest, ValueBecomesLinesWithLengthsAndWidths) {
  struct Row {
    const char16_t* value;
    std::vector<std::u16string> lines;
    std::vector<int> lengths;
    int length;
  } const rows[] = {
      {u"", {u""}, {0}, 0},
      {u"a\n", {u"a\n", u""}, {1, 0}, 2},
      {u"ab\ncd", {u"ab\n", u"cd"}, {2, 2}, 5},
      {u"one\n\nthree", {u"one\n", u"\n", u"three"}, {3, 0, 5}, 10},
      {u"iii\nWWW", {u"iii\n", u"WWW"}, {3, 3}, 7},
  };
  for (const Row& row : rows) {
    const DBHandle c = make(row.value);
    const std::string what(row.value, row.value + std::char_traits<char16_t>::length(row.value));
    EXPECT_EQ(lines(c), row.lines) << what;
    EXPECT_EQ(ints(c, kValueLengths), row.lengths) << what;
    EXPECT_EQ(get(c, kValueLength), row.length) << what;
    // Each line as the platform measures its characters alone.
    const std::vector<int> widths = ints(c, kValueWidths);
    ASSERT_EQ(widths.size(), row.lines.size());
    int widest = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
      const std::u16string chars = row.lines[i].substr(0, static_cast<size_t>(row.lengths[i]));
      EXPECT_EQ(widths[i], chars.empty() ? 0 : plain_width(font_, chars.c_str()))
          << what << " line " << i;
      widest = std::max(widest, widths[i]);
    }
    EXPECT_EQ(get(c, UI_max_width_Attr), widest) << what;
    if (row.lines.size() == 2 && row.lines[1] == u"WWW") {
      // Drawn, the face is proportional; without a display every character
      // is as wide as the next.
      EXPECT_EQ(widths[0] < widths[1], GetParam() == 2) << "a proportional face when drawn";
    }
    EXPECT_EQ(get(c, UI_list_item_height_Attr), _ui_font_height(font_));
    EXPECT_EQ(get(c, UI_max_height_Attr),
              static_cast<int>(row.lines.size()) * _ui_font_height(font_));
    EXPECT_EQ(value(c), row.value);
  }
}

TEST_P(TextAreaTest, NarrowAndWideStringsAreStoredAsValue) {
  const DBHandle c = make(u"old");
  ASSERT_EQ(set(c, UI_string_Attr, reinterpret_cast<intptr_t>("x\ny")), 0);
  EXPECT_EQ(lines(c), (std::vector<std::u16string>{u"x\n", u"y"}));
  EXPECT_EQ(value(c), u"x\ny");
  ASSERT_EQ(set_text(c, UI_wide_string_Attr, u"\u00e9t\u00e9"), 0);
  EXPECT_EQ(value(c), u"\u00e9t\u00e9");
  EXPECT_EQ(get(c, kValueLength), 3);
}

TEST_P(TextAreaTest, ANewValuePutsTheCaretByGravity) {
  const DBHandle c = make();
  ASSERT_EQ(set_text(c, UI_value_Attr, u"abc\nde"), 0);
  EXPECT_EQ(selection(c), std::make_pair(0, 0));
  ASSERT_EQ(set(c, UI_gravity_Attr, 7), 0);
  ASSERT_EQ(set_text(c, UI_value_Attr, u"abc\nde"), 0);
  EXPECT_EQ(selection(c), std::make_pair(6, 6));
  EXPECT_EQ(get(c, kCaretRow), 1);
  EXPECT_EQ(get(c, kCaretColumn), 2);
}

TEST_P(TextAreaTest, RichTextOnReadsTheTextAsMarkupAndOffShowsTheMarkup) {
  const DBHandle c = make(u"<B>bold</B> plain\nnext");
  ASSERT_EQ(set(c, UI_rich_text_Attr, 2), 0);
  EXPECT_EQ(lines(c), (std::vector<std::u16string>{u"bold plain\n", u"next"}));
  EXPECT_EQ(get(c, kValueLength), 15);
  // One style state per line; the first begins bold, the bold ends before the second.
  void* p = nullptr;
  ASSERT_EQ(_ui_attr_retrieve(c, kValueStyles, &p), 2);
  const auto* const* styles = static_cast<ui_text_run_t* const*>(p);
  EXPECT_EQ(styles[0]->flags & UI_RUN_BOLD, UI_RUN_BOLD);
  EXPECT_EQ(styles[0]->length, 4);
  EXPECT_EQ(styles[1]->flags & UI_RUN_BOLD, 0u);
  EXPECT_EQ(value(c), u"bold plain\nnext");
  const std::u16string markup = value(c, UI_rich_value_Attr);
  EXPECT_NE(markup.find(u"bold</"), std::u16string::npos);

  ASSERT_EQ(set(c, UI_rich_text_Attr, 0), 0);
  EXPECT_EQ(value(c), markup);
  EXPECT_EQ(lines(c)[0].substr(0, 3), u"<B>");
  EXPECT_EQ(_ui_attr_retrieve(c, kValueStyles, &p), 0);
}

TEST_P(TextAreaTest, PasswordMasksEveryLineWithItsCharacter) {
  const DBHandle c = make(u"secret\n\nab");
  EXPECT_EQ(get(c, UI_password_char_Attr), 0x25CF);
  // Switching Password on empties the text: the secret comes after it.
  ASSERT_EQ(set(c, UI_password_Attr, 1), 0);
  EXPECT_EQ(value(c), u"");
  ASSERT_EQ(set_text(c, UI_value_Attr, u"secret\n\nab"), 0);
  EXPECT_EQ(std::u16string(textarea_line_display_text(c, 0)),
            u"\u25cf\u25cf\u25cf\u25cf\u25cf\u25cf");
  EXPECT_EQ(std::u16string(textarea_line_display_text(c, 1)), u"");
  ASSERT_EQ(set(c, UI_password_char_Attr, '*'), 0);
  EXPECT_EQ(std::u16string(textarea_line_display_text(c, 2)), u"**");
  // The widths are those of the mask once the lines are measured again.
  textarea_measure_lines(c, 0, -1);
  EXPECT_EQ(ints(c, kValueWidths)[0], plain_width(font_, u"******"));
  // Rich text keeps no style states while masked.
  ASSERT_EQ(set(c, UI_rich_text_Attr, 2), 0);
  void* p = nullptr;
  EXPECT_EQ(_ui_attr_retrieve(c, kValueStyles, &p), 0);
}

// Every file's TextArea tests, on both display types.
INSTANTIATE_TEST_SUITE_P(Types, TextAreaTest, display_types(), display_name);

}  // namespace
}  // namespace ta_tests
