// Finding and replacing in a TextArea, and what lies under a point: the
// position and the link tokens.
#include "testkit/capture.h"
#include "textarea_fixture.h"
#include "uikernel/op_ids.h"

namespace ta_tests {
namespace {

// Runs find, replace, undo and hit-testing on TextAreas built by the fixture's make and reads the
// outcome back through attributes. Find goes through the kernel's operation dispatch, while
// replace also calls the component's own function. The undo tests depend on the history size being
// set before the replacing starts. The longest test does the same replacement in two ways on twin
// components and compares them after each undo and redo. The point tests turn a row and column
// into pixels first and expect the same place back.
constexpr int kFindOnly = 1, kAfter = 2, kAll = 8, kWords = 0x10, kCase = 0x20, kNoWrap = 0x80;
constexpr int kVertSpacing = 584;

int op_find(DBHandle c, const char16_t* search, int direction, int flags, int* count) {
  return _ui_krn_class_do_operation(c, UI_find_text_Op, search, direction, flags, count);
}

// Each row starts from a fresh component, so no selection carries over. Offsets count from 0: in
// "cat concat cat" the words start at 0, 4 and 11, and the "cat" inside "concat" covers 7 to 10. A
// match leaves the anchor at its start and the caret at its end, in a backward search too.
TEST_P(TextAreaTest, FindSelectsTheNextMatch) {
  struct Row {
    const char16_t* text;
    int anchor, caret;
    const char16_t* search;
    int direction, flags;
    int count;
    std::pair<int, int> selection;
    const char* why;
  } const rows[] = {
      {u"cat concat cat", 0, 0, u"cat", 1, kWords, 1, {0, 3}, "the first whole word"},
      {u"cat concat cat", 0, 3, u"cat", 1, kWords | kAfter, 1, {11, 14}, "not inside concat"},
      {u"cat concat cat", 0, 3, u"cat", 1, kAfter, 1, {7, 10}, "inside without 0x10"},
      {u"abc xyz xyz", 4, 4, u"abc", 1, kNoWrap, 0, {4, 4}, "nothing before the caret"},
      {u"abc xyz xyz", 4, 4, u"abc", 1, 0, 1, {0, 3}, "round again from the start"},
      {u"Hello hello", 0, 0, u"hello", 1, kCase, 1, {6, 11}, "case sensitive"},
      {u"Hello hello", 0, 0, u"hello", 1, 0, 1, {0, 5}, "any case"},
      {u"ab ab ab", 8, 8, u"ab", 0, 0, 1, {6, 8}, "backward from the end"},
      {u"ab ab ab", 6, 8, u"ab", 0, kAfter, 1, {3, 5}, "backward before the selection"},
      {u"ab ab ab", 0, 0, u"zz", 1, 0, 0, {0, 0}, "no match"},
  };
  for (const Row& r : rows) {
    const DBHandle c = make(r.text);
    textarea_set_selection_quiet(c, r.anchor, r.caret);
    // Starts at -1 because 0 is a real answer for no match; an operation that left the count alone
    // would show.
    int count = -1;
    ASSERT_EQ(op_find(c, r.search, r.direction, r.flags, &count), 0) << r.why;
    EXPECT_EQ(count, r.count) << r.why;
    EXPECT_EQ(selection(c), r.selection) << r.why;
    EXPECT_EQ(value(c), r.text) << r.why << ": find only";
  }
}

TEST_P(TextAreaTest, ReplaceChangesTheFirstMatchOrAll) {
  zvt::CaptureStd quiet(2);
  const DBHandle c = make(u"one two one");
  int count = -1;
  ASSERT_EQ(_ui_krn_class_do_operation(c, UI_find_replace_text_Op, u"one", u"1", 1, 0, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(value(c), u"1 two one");
  // The caret ends behind the inserted "1" with nothing selected.
  EXPECT_EQ(selection(c), std::make_pair(1, 1));
  // By now the text is "1 two one", with an "o" at 4 and at 6, hence two replacements.
  ASSERT_EQ(textarea_find_replace(c, u"o", u"00", 1, kAll, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(value(c), u"1 tw00 00ne");
}

// The history size decides how much one undo takes back. Three replacements fit in 3 entries and
// all return; with 1 entry just the last replacement is still held, so "yyy.yyy.x" remains.
TEST_P(TextAreaTest, AReplaceAllIsOneStepWhenTheHistoryHoldsIt) {
  zvt::CaptureStd quiet(2);
  struct Row {
    int size;
    const char16_t* undone;
  } const rows[] = {{3, u"x.x.x"}, {1, u"yyy.yyy.x"}};
  for (const Row& r : rows) {
    const DBHandle c = make(u"x.x.x");
    ASSERT_EQ(set(c, UI_undo_buffer_size_Attr, r.size), 0);
    int count = 0;
    ASSERT_EQ(textarea_find_replace(c, u"x", u"yyy", 1, kAll, &count), 0);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(value(c), u"yyy.yyy.yyy");
    EXPECT_EQ(textarea_undo(c), 1);
    EXPECT_EQ(value(c), r.undone) << r.size;
  }
  // Two replace-alls one after the other go back together.
  const DBHandle c = make(u"a-b");
  ASSERT_EQ(set(c, UI_undo_buffer_size_Attr, 10), 0);
  // A null count is accepted when the caller doesn't need the number.
  ASSERT_EQ(textarea_find_replace(c, u"a", u"A", 1, kAll, nullptr), 0);
  ASSERT_EQ(textarea_find_replace(c, u"b", u"B", 1, kAll, nullptr), 0);
  ASSERT_EQ(value(c), u"A-B");
  EXPECT_EQ(textarea_undo(c), 1);
  EXPECT_EQ(value(c), u"a-b");
  EXPECT_EQ(textarea_redo(c), 1);
  EXPECT_EQ(value(c), u"A-B");
}

// The matches of a text replaced one after another, each selected and its
// replacement chained to the others.
void replace_one_by_one(DBHandle c, const std::u16string& text, const std::u16string& search,
                        const std::u16string& with) {
  // Negative when the replacement is shorter: "WWW" to "i" gives -2. The subtraction is unsigned
  // and wraps, and the cast to int brings the sign back.
  const auto growth = static_cast<int>(with.size() - search.size());
  int replaced = 0;
  // The search runs over the original text, so a replacement is never matched again. It resumes
  // behind the whole match, which keeps matches from overlapping; an empty search would never move
  // on.
  for (size_t at = text.find(search); at != std::u16string::npos;
       at = text.find(search, at + search.size())) {
    // Shifts the original offset by what earlier replacements added or removed. With growth -2 the
    // second "WWW" of the first row below, at 12, is selected at 10, and the third, at 16, at 12.
    const int start = static_cast<int>(at) + replaced++ * growth;
    textarea_set_selection(c, start, start + static_cast<int>(search.size()));
    // A failed assertion returns from this helper only; the calling test goes on and reports its
    // own differences.
    ASSERT_EQ(textarea_replace_selection(c, with.c_str(), 1, 2, 1, 0), 1);
  }
}

// Replacing all at once must leave the same text, row measurements, caret and history as the slow
// way. The rows pick cases where measurements are easily left stale: the widest row shrinks, rows
// merge, rows appear, or the history overflows.
TEST_P(TextAreaTest, AReplaceAllEndsAsReplacingEachMatchInTurnDoes) {
  zvt::CaptureStd quiet(2);
  struct Row {
    const char16_t* text;
    const char16_t* search;
    const char16_t* with;
    int compress, size;
    const char* why;
  } const rows[] = {
      {u"WWW one\ntwo WWW\nWWW", u"WWW", u"i", 1, 10, "the widest rows narrow"},
      {u"ab\nab\nab", u"b\na", u"X", 1, 10, "rows join"},
      {u"a.b.c", u".", u"\n\n", 1, 10, "rows are added"},
      {u"xx yy xx\nxx", u"xx", u"", 1, 10, "matches taken out"},
      {u"ab ab ab ab", u"ab", u"WWWW", 1, 2, "more entries than the history holds"},
      {u"ab ab ab", u"ab", u"xyz", 0, 9, "a history of characters too small for all"},
      {u"<t> a a", u"a", u"bb", 1, 10, "a token in the text"},
  };
  for (const Row& r : rows) {
    DBHandle pair[2] = {make(r.text), make(r.text)};
    for (const DBHandle c : pair) {
      // The longest text here has 19 characters, so the limit is never what stops a replacement.
      ASSERT_EQ(set(c, UI_max_len_Attr, 100), 0);
      ASSERT_EQ(set(c, UI_compress_undos_Attr, r.compress), 0);
      ASSERT_EQ(set(c, UI_undo_buffer_size_Attr, r.size), 0);
    }
    const auto [all, each] = pair;
    int count = 0;
    // The twin is driven by a search that tells upper from lower case, so this one must ask for
    // the same with kCase.
    ASSERT_EQ(textarea_find_replace(all, r.search, r.with, 1, kAll | kCase, &count), 0);
    // Without this, two components in which nothing was replaced would agree and the row would
    // prove nothing.
    EXPECT_GT(count, 0) << r.why;
    replace_one_by_one(each, r.text, r.search, r.with);
    // Compares the stored lengths and widths as well as the text, since a wrong measurement
    // doesn't show in the value.
    const auto same = [&](const char* when) {
      EXPECT_EQ(value(all), value(each)) << r.why << when;
      EXPECT_EQ(lines(all), lines(each)) << r.why << when;
      EXPECT_EQ(ints(all, kValueLengths), ints(each, kValueLengths)) << r.why << when;
      EXPECT_EQ(ints(all, kValueWidths), ints(each, kValueWidths)) << r.why << when;
      for (const int metric : {kValueLength, UI_max_width_Attr, UI_max_height_Attr})
        EXPECT_EQ(get(all, metric), get(each, metric)) << r.why << when << " " << metric;
      EXPECT_EQ(selection(all), selection(each)) << r.why << when;
      EXPECT_EQ(get(all, kCaretRow), get(each, kCaretRow)) << r.why << when;
      EXPECT_EQ(get(all, kCaretColumn), get(each, kCaretColumn)) << r.why << when;
    };
    same(" replaced");
    // The two results are compared with each other, not with a fixed number, because the rows
    // differ in how much their history can hold.
    EXPECT_EQ(textarea_undo(all), textarea_undo(each)) << r.why;
    same(" undone");
    EXPECT_EQ(textarea_undo(all), textarea_undo(each)) << r.why;
    same(" undone twice");
    EXPECT_EQ(textarea_redo(all), textarea_redo(each)) << r.why;
    same(" redone");
  }
}

TEST_P(TextAreaTest, APointFindsItsRowAndColumn) {
  const DBHandle c = make(u"abcdef\nghijkl\nmnopqr");
  ASSERT_EQ(set(c, UI_visible_lines_Attr, 5), 0);
  const int h = get(c, UI_list_item_height_Attr);
  const int top = get(c, kVertSpacing);
  const int left = 2;
  // With a height of 0 every row would lie at the same y and the rows could not be told apart.
  ASSERT_GT(h, 0);
  struct Row {
    int row, column;
  } const rows[] = {{0, 0}, {1, 3}, {2, 5}};
  for (const Row& r : rows) {
    // One pixel right of the column's left edge and, below, half a row down, so the point is
    // inside the character and not on a border.
    const int x = left + textarea_x_of_column(c, r.row, r.column) + 1;
    const int y = top + r.row * h + h / 2;
    int row = -1, column = -1, before = -1;
    const int offset = textarea_position_at_point(c, x, y, 1, &row, &column, &before);
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(r.row, r.column));
    // Each line has six characters and its break, so row 1, column 3 is offset 1 * 7 + 3 = 10.
    EXPECT_EQ(offset, r.row * 7 + r.column);
    EXPECT_EQ(before, 0);
  }
  // Below the last line: the last row's end.
  int row = -1, column = -1;
  // The end of row 2 is 2 * 7 + 6 = 20. The last output may be null.
  EXPECT_EQ(textarea_position_at_point(c, left, top + 10 * h, 0, &row, &column, nullptr), 20);
  EXPECT_EQ(std::make_pair(row, column), std::make_pair(2, 6));
}

// The character set as UI_token_link_Attr splits the token: what stands before it is the link's
// value. Until it is set, the same point answers 0.
TEST_P(TextAreaTest, ALinkTokenAnswersWithItsValue) {
  const DBHandle c = make(u"go <home\u00a7page> now");
  const int y = get(c, kVertSpacing) + 1;
  char* link = nullptr;
  EXPECT_EQ(textarea_link_at_point(c, 2 + textarea_x_of_column(c, 0, 3) + 1, y, &link), 0)
      << "no link character yet";
  ASSERT_EQ(set(c, UI_token_link_Attr, 0xA7), 0);
  // "go " fills columns 0 to 2, so the token begins at column 3.
  const int at_token = 2 + textarea_x_of_column(c, 0, 3) + 1;
  const int at_text = 2 + textarea_x_of_column(c, 0, 0) + 1;
  EXPECT_EQ(textarea_link_at_point(c, at_text, y, &link), 0);
  ASSERT_EQ(textarea_link_at_point(c, at_token, y, &link), 1);
  ASSERT_NE(link, nullptr);
  EXPECT_STREQ(link, "home");
  // The returned string belongs to the caller.
  freemem(link);
}

}  // namespace
}  // namespace ta_tests
