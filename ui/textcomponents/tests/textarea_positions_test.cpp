// Positions of the TextArea: offsets against rows and columns, the text of
// a range, the selection, and the caret moved by real key codes.
#include "textarea_fixture.h"

namespace ta_tests {
namespace {

TEST_P(TextAreaTest, OffsetsRowsAndColumnsConvertBothWays) {
  const DBHandle c = make(u"ab\ncd");
  struct Row {
    int offset, row, column;
  } const rows[] = {{0, 0, 0}, {2, 0, 2}, {3, 1, 0}, {5, 1, 2}, {9, 1, 2}};
  for (const Row& r : rows) {
    int row = -1, column = -1;
    textarea_offset_to_row_column(c, r.offset, &row, &column);
    EXPECT_EQ(row, r.row) << r.offset;
    EXPECT_EQ(column, r.column) << r.offset;
    if (r.offset <= 5) {
      EXPECT_EQ(textarea_row_column_distance(c, 0, 0, row, column), r.offset);
    }
  }
  EXPECT_EQ(textarea_row_column_distance(c, 1, 1, 0, 1), -3);
  EXPECT_EQ(textarea_line_end_column(c, 0), 2);
  EXPECT_EQ(textarea_line_end_column(c, 1), 2);
}

// The row offsets the positions keep for a long text follow every kind of
// edit: rows split and joined, a character replaced within its row, rows
// added at the top, the value set anew. After each, every offset converts
// as the value's own text says, both ways.
TEST_P(TextAreaTest, OffsetsFollowTheEditsOfALongText) {
  std::u16string text;
  for (int i = 0; i < 120; ++i) text += std::u16string(static_cast<size_t>(i % 7), static_cast<char16_t>(u'a' + i % 26)) + u"\n";
  text += u"end";
  const DBHandle c = make(text.c_str());
  auto check = [&](const char* after) {
    const std::u16string v = value(c);
    int row = 0, column = 0;
    for (int offset = 0; offset <= static_cast<int>(v.size()) + 2; ++offset) {
      int r = -1, col = -1;
      textarea_offset_to_row_column(c, offset, &r, &col);
      ASSERT_EQ(r, row) << after << ", offset " << offset;
      ASSERT_EQ(col, column) << after << ", offset " << offset;
      if (offset >= static_cast<int>(v.size())) continue;  // past the end: the end of the last row
      ASSERT_EQ(textarea_row_column_distance(c, 0, 0, r, col), offset) << after;
      ASSERT_EQ(textarea_row_column_distance(c, r, col, 0, 0), -offset) << after;
      if (v[static_cast<size_t>(offset)] == u'\n') {
        ++row;
        column = 0;
      } else {
        ++column;
      }
    }
  };
  check("the first value");
  struct Edit {
    int from, to;
    const char16_t* text;
    const char* what;
  } const edits[] = {
      {300, 300, u"x\ny\nz", "rows split"},
      {40, 90, u"", "rows joined"},
      {10, 11, u"Q", "a character replaced in its row"},
      {0, 0, u"\n\n", "rows added at the top"},
  };
  for (const Edit& e : edits) {
    textarea_set_selection_quiet(c, e.from, e.to);
    ASSERT_EQ(textarea_replace_selection(c, e.text, 1, 1, 1, 0), 1) << e.what;
    check(e.what);
  }
  ASSERT_EQ(set_text(c, UI_value_Attr, u"short\ntext"), 0);
  check("a new value");
}

TEST_P(TextAreaTest, RangesGiveTheirTextWithBreaks) {
  const DBHandle c = make(u"one\ntwo\nthree");
  struct Row {
    int r1, c1, r2, c2;
    const char16_t* text;
  } const rows[] = {
      {0, 0, -1, 0, u"one\ntwo\nthree"}, {0, 1, 0, 3, u"ne"},      {0, 2, 1, 1, u"e\nt"},
      {1, 0, 1, -1, u"two\n"},           {1, 3, 2, 9, u"\nthree"}, {2, 5, 2, 5, u""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(take(textarea_get_range_text(c, r.r1, r.c1, r.r2, r.c2, 0)), r.text)
        << r.r1 << "," << r.c1 << " " << r.r2 << "," << r.c2;
  }
  textarea_set_selection(c, 10, 2);
  EXPECT_EQ(take(textarea_get_selection_text(c, 0)), u"e\ntwo\nth");
}

TEST_P(TextAreaTest, RichRangesAreWrittenAsMarkup) {
  const DBHandle c = make(u"<B>bold</B> plain");
  ASSERT_EQ(set(c, UI_rich_text_Attr, 2), 0);
  // The range's markup read back gives its plain text with the bold kept.
  const std::u16string markup = take(textarea_get_range_text(c, 0, 2, 0, 7, 1));
  ui_text_run_t first = ui_run_plain();
  ui_text_run_t* last = nullptr;
  WCHAR* plain = nullptr;
  ASSERT_EQ(_ui_rich_text_read_as(markup.c_str(), 2, &first, &last, &plain), 0);
  EXPECT_EQ(take(plain), u"ld pl");
  EXPECT_EQ(first.flags & UI_RUN_BOLD, UI_RUN_BOLD);
  EXPECT_EQ(first.length, 2);
  ui_text_run_t* rest = first.next;
  _ui_runs_free(&rest);
  EXPECT_EQ(take(textarea_get_range_text(c, 0, 2, 0, 7, 0)), u"ld pl");
}

TEST_P(TextAreaTest, SetSelectionClampsSelectsAllAndCollapses) {
  const DBHandle c = make(u"abc\ndef");
  textarea_set_selection(c, 0, -1);
  EXPECT_EQ(selection(c), std::make_pair(0, 7));
  EXPECT_EQ(get(c, kCaretRow), 1);
  EXPECT_EQ(get(c, kCaretColumn), 3);
  textarea_set_selection(c, 5, 2);
  EXPECT_EQ(selection(c), std::make_pair(5, 2));
  EXPECT_EQ(get(c, UI_sel_anchor_row_Attr), 1);
  EXPECT_EQ(get(c, UI_sel_anchor_column_Attr), 1);
  textarea_set_selection(c, -1, 6);
  EXPECT_EQ(selection(c), std::make_pair(2, 2)) << "collapsed at the caret";
  textarea_set_selection(c, 40, 99);
  EXPECT_EQ(selection(c), std::make_pair(7, 7));
  // The quiet form: anchor 0 with no caret selects all, another anchor puts the caret at 0.
  textarea_set_selection_quiet(c, 0, -1);
  EXPECT_EQ(selection(c), std::make_pair(0, 7));
  textarea_set_selection_quiet(c, 3, -1);
  EXPECT_EQ(selection(c), std::make_pair(3, 0));
}

TEST_P(TextAreaTest, SetSelectionMovesOutOfTokens) {
  // A value token runs from the token start to the token end.
  const DBHandle c = make(u"a <x\u00a7v> b");
  ASSERT_EQ(set(c, UI_token_link_Attr, 0xA7), 0);
  textarea_set_selection(c, 4, 4);
  EXPECT_EQ(selection(c), std::make_pair(2, 7)) << "anchor backwards, caret forwards";
}

struct Move {
  const char16_t* text;
  int anchor, caret;
  int key;
  int want_anchor, want_caret;
};

class CaretMoves : public TextAreaTest {
 protected:
  /// Each move from its selection in its text, with the caret triple checked.
  void run(DBHandle c, const std::vector<Move>& moves) {
    for (const Move& m : moves) {
      const std::u16string text = m.text;
      if (value(c) != text) {
        ASSERT_EQ(set_text(c, UI_value_Attr, m.text), 0);
      }
      textarea_set_selection_quiet(c, m.anchor, m.caret);
      EXPECT_EQ(textarea_move_caret_by_key(c, m.key, 0), 0);
      const std::string what = std::string(m.text, m.text + text.size()) + " key " +
                               std::to_string((m.key >> 16) & 0xFF) + " mods " +
                               std::to_string(m.key & 0x0F000000) + " from " +
                               std::to_string(m.caret);
      EXPECT_EQ(selection(c), std::make_pair(m.want_anchor, m.want_caret)) << what;
      int row = 0, column = 0;
      textarea_offset_to_row_column(c, m.want_caret, &row, &column);
      EXPECT_EQ(get(c, kCaretRow), row) << what;
      EXPECT_EQ(get(c, kCaretColumn), column) << what;
    }
  }
};

TEST_P(CaretMoves, NavigationKeysMoveTheCaret) {
  const DBHandle c = make();
  ASSERT_EQ(set(c, UI_visible_lines_Attr, 2), 0);
  const std::vector<Move> moves = {
      // Characters, crossing rows; nothing before the start or after the end.
      {u"ab\ncd", 1, 1, key(kLeft), 0, 0},
      {u"ab\ncd", 0, 0, key(kLeft), 0, 0},
      {u"ab\ncd", 3, 3, key(kLeft), 2, 2},
      {u"ab\ncd", 2, 2, key(kRight), 3, 3},
      {u"ab\ncd", 5, 5, key(kRight), 5, 5},
      {u"ab\ncd", 1, 1, key(kRight, kShift), 1, 2},
      // Words: the full stop belongs to the word, the blank separates.
      {u"name.ext more", 0, 0, key(kRight, kCtrl), 9, 9},
      {u"name.ext more", 0, 0, key(kRight, kCtrl | kShift), 0, 8},
      {u"name.ext more", 0, 8, key(kRight, kCtrl | kShift), 0, 13},
      {u"call(word) x", 10, 10, key(kLeft, kCtrl), 5, 5},
      {u"ab\n  cd", 5, 5, key(kLeft, kCtrl), 0, 0},
      {u"ab\n  cd", 2, 2, key(kRight, kCtrl), 5, 5},
      // Lines keep the column as far as the line allows.
      {u"abcd\nab\nabcd", 4, 4, key(kDown), 7, 7},
      {u"abcd\nab\nabcd", 7, 7, key(kDown), 10, 10},
      {u"abcd\nab\nabcd", 10, 10, key(kUp), 7, 7},
      {u"abcd\nab\nabcd", 2, 2, key(kUp), 2, 2},
      {u"abcd\nab\nabcd", 0, 2, key(kUp), 2, 2},
      {u"abcd\nab\nabcd", 0, 12, key(kDown), 12, 12},
      {u"abcd\nab\nabcd", 0, 12, key(kDown, kShift), 0, 12},
      {u"abcd\nab\nabcd", 1, 1, key(kPageDown), 9, 9},
      {u"abcd\nab\nabcd", 9, 9, key(kPageUp), 1, 1},
      // Line ends and text ends.
      {u"abcd\nab\nabcd", 6, 6, key(kHome), 5, 5},
      {u"abcd\nab\nabcd", 6, 6, key(kEnd), 7, 7},
      {u"abcd\nab\nabcd", 6, 6, key(kHome, kCtrl), 0, 0},
      {u"abcd\nab\nabcd", 6, 6, key(kEnd, kCtrl | kShift), 6, 12},
  };
  run(c, moves);
}

TEST_P(CaretMoves, PasswordMovesByCharactersAndReadingOrderSwapsLeftAndRight) {
  const DBHandle c = make(u"name.ext more");
  ASSERT_EQ(set(c, UI_password_Attr, 1), 0);
  run(c, {{u"name.ext more", 0, 0, key(kRight, kCtrl), 1, 1},
          {u"name.ext more", 9, 9, key(kLeft, kCtrl), 8, 8}});
  ASSERT_EQ(set(c, UI_password_Attr, 0), 0);
  ASSERT_EQ(set(c, UI_reading_order_Attr, 1), 0);
  run(c, {{u"name.ext more", 3, 3, key(kLeft), 4, 4}, {u"name.ext more", 3, 3, key(kRight), 2, 2}});
}

INSTANTIATE_TEST_SUITE_P(Types, CaretMoves, display_types(), display_name);

}  // namespace
}  // namespace ta_tests
