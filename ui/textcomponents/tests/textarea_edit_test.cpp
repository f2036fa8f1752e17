// Replacing the TextArea's selection: the lines, lengths, caret and anchor
// after typing, deleting and pasting lines, MaxLen, style states kept.
#include "textarea_fixture.h"

namespace ta_tests {
namespace {

TEST_P(TextAreaTest, ReplacingTheSelectionRebuildsTheLines) {
  struct Row {
    const char16_t* before;
    int anchor, caret;
    const char16_t* text;
    int caret_after;
    const char16_t* after;
    int want_caret;
  } const rows[] = {
      {u"abc", 1, 1, u"X", 1, u"aXbc", 2},
      {u"abc", 1, 1, u"X", 0, u"aXbc", 1},
      {u"abc", 3, 1, u"", 1, u"a", 1},
      {u"abc", 0, 3, u"new", 1, u"new", 3},
      {u"ab\ncd", 1, 4, u"Z", 1, u"aZd", 2},
      {u"ab\ncd", 2, 2, u"1\n2\n3", 1, u"ab1\n2\n3\ncd", 7},
      {u"ab\ncd", 2, 2, u"1\n2\n3", 0, u"ab1\n2\n3\ncd", 2},
      {u"ab\ncd", 2, 3, u"", 1, u"abcd", 2},
      {u"", 0, 0, u"\n", 1, u"\n", 1},
      {u"wide line\nab", 11, 11, u"c", 1, u"wide line\nacb", 12},
      {u"wide line\nab", 0, 4, u"", 1, u" line\nab", 0},
  };
  for (const Row& r : rows) {
    const DBHandle c = make(r.before);
    textarea_set_selection_quiet(c, r.anchor, r.caret);
    EXPECT_EQ(textarea_replace_selection(c, r.text, 0, 1, r.caret_after, 0), 1);
    const std::u16string after = r.after;
    const std::string what(after.begin(), after.end());
    EXPECT_EQ(value(c), after) << what;
    EXPECT_EQ(selection(c), std::make_pair(r.want_caret, r.want_caret)) << what;
    // The lines agree with a TextArea given the result as its Value.
    const DBHandle fresh = make(r.after);
    EXPECT_EQ(lines(c), lines(fresh)) << what;
    EXPECT_EQ(ints(c, kValueLengths), ints(fresh, kValueLengths)) << what;
    EXPECT_EQ(ints(c, kValueWidths), ints(fresh, kValueWidths)) << what;
    EXPECT_EQ(get(c, kValueLength), get(fresh, kValueLength)) << what;
    for (const int metric : {UI_max_width_Attr, UI_max_height_Attr})
      EXPECT_EQ(get(c, metric), get(fresh, metric)) << what << " metric " << metric;
    int row = 0, column = 0;
    textarea_offset_to_row_column(c, r.want_caret, &row, &column);
    EXPECT_EQ(get(c, kCaretRow), row) << what;
    EXPECT_EQ(get(c, kCaretColumn), column) << what;
  }
}

TEST_P(TextAreaTest, NothingChangesWithoutEditableOrText) {
  const DBHandle c = make(u"abc");
  textarea_set_selection_quiet(c, 1, 1);
  EXPECT_EQ(textarea_replace_selection(c, u"", 0, 1, 1, 0), 0)
      << "empty text over an empty selection";
  ASSERT_EQ(set(c, UI_editable_Attr, 0), 0);
  EXPECT_EQ(textarea_replace_selection(c, u"X", 0, 1, 1, 0), 0);
  EXPECT_EQ(value(c), u"abc");
  EXPECT_EQ(textarea_replace_selection(c, u"X", 1, 1, 1, 0), 1) << "forced";
  EXPECT_EQ(value(c), u"aXbc");
}

TEST_P(TextAreaTest, MaxLenKeepsWhatFitsAndBeepsWhenNothingDoes) {
  const DBHandle c = make(u"123456789012345678901234567890");
  EXPECT_EQ(get(c, UI_max_len_Attr), 32);
  textarea_set_selection_quiet(c, 30, 30);
  EXPECT_EQ(textarea_replace_selection(c, u"abcde", 0, 1, 1, 0), 1);
  EXPECT_EQ(value(c), u"123456789012345678901234567890ab");
  EXPECT_EQ(textarea_replace_selection(c, u"z", 0, 1, 1, 0), 1);
  EXPECT_EQ(get(c, kValueLength), 32);
  // Over a selection the selection still goes.
  textarea_set_selection_quiet(c, 0, 2);
  EXPECT_EQ(textarea_replace_selection(c, u"xyz", 0, 1, 1, 0), 1);
  EXPECT_EQ(value(c), u"xy3456789012345678901234567890ab");
}

TEST_P(TextAreaTest, DeletingAroundTheCaret) {
  struct Row {
    int anchor, caret, back;
    const char16_t* after;
  } const rows[] = {
      {2, 2, 1, u"acd"}, {0, 0, 1, u"abcd"}, {1, 3, 1, u"ad"},
      {2, 2, 0, u"abd"}, {4, 4, 0, u"abcd"}, {3, 1, 0, u"ad"},
  };
  for (const Row& r : rows) {
    const DBHandle c = make(u"abcd");
    textarea_set_selection_quiet(c, r.anchor, r.caret);
    EXPECT_EQ(r.back != 0 ? textarea_delete_backward(c, 1, 0) : textarea_delete_forward(c, 1, 0),
              1);
    EXPECT_EQ(value(c), r.after) << r.anchor << "," << r.caret << " back " << r.back;
  }
  const DBHandle fixed = make(u"abcd");
  ASSERT_EQ(set(fixed, UI_editable_Attr, 0), 0);
  EXPECT_EQ(textarea_delete_backward(fixed, 1, 0), 0);
}

TEST_P(TextAreaTest, TypingInRichTextTakesTheStyleBeforeIt) {
  const DBHandle c = make(u"<B>bold</B> x\nsecond");
  ASSERT_EQ(set(c, UI_rich_text_Attr, 2), 0);
  textarea_set_selection_quiet(c, 4, 4);
  ASSERT_EQ(textarea_replace_selection(c, u"er", 0, 1, 1, 0), 1);
  textarea_set_selection_quiet(c, 0, 0);
  ASSERT_EQ(textarea_replace_selection(c, u"<I>it</I>\n", 0, 1, 1, 1), 1);
  EXPECT_EQ(value(c), u"it\nbolder x\nsecond");
  // The markup read back has the bold over "bolder" only and the italics.
  ui_text_run_t first = ui_run_plain();
  WCHAR* plain = nullptr;
  ui_text_run_t* last = nullptr;
  const std::u16string markup = value(c, UI_rich_value_Attr);
  ASSERT_EQ(_ui_rich_text_read_as(markup.c_str(), 2, &first, &last, &plain), 0);
  EXPECT_EQ(take(plain), u"it\nbolder x\nsecond");
  std::vector<std::pair<int, uint32_t>> runs;
  for (const ui_text_run_t* r = &first; r != nullptr; r = r->next)
    runs.emplace_back(r->length, r->flags & 3);
  ui_text_run_t* rest = first.next;
  _ui_runs_free(&rest);
  ASSERT_EQ(runs.size(), 3u);
  // A line's break takes the style of its end.
  EXPECT_EQ(runs[0], std::make_pair(3, UI_RUN_ITALIC));
  EXPECT_EQ(runs[1], std::make_pair(6, UI_RUN_BOLD));
  EXPECT_EQ(runs[2].second, 0u);
}

}  // namespace
}  // namespace ta_tests
