// The TextArea's key commands with real key codes: typing, deleting, Return
// and Tab, select all, and the clipboard through Ctrl+C, Ctrl+X, Ctrl+V.
#include "textarea_fixture.h"
#include "uistyles/clipboard.h"

namespace ta_tests {
namespace {

std::u16string clipboard() {
  WCHAR* text = nullptr;
  if (_ui_clipboard_get_va(UI_CLIPBOARD_TEXT, &text) != 0 || text == nullptr) return u"<none>";
  std::u16string out = text;
  freemem(text);
  return out;
}

TEST_P(TextAreaTest, KeysEditTheText) {
  struct Row {
    const char16_t* before;
    // Equal values are a bare caret; unequal ones select the text between them.
    int anchor, caret;
    int key;
    int used;
    const char16_t* after;
    // With "bc" selected in "abcd", 'x' takes its place at 1, so the caret ends at 1 + 1 = 2.
    // Select all puts the caret at the end, again 2 for "ab".
    int want_caret;
  } const rows[] = {
      {u"ac", 1, 1, 'b', 1, u"abc", 2},
      {u"abcd", 1, 3, 'x', 1, u"axd", 2},
      {u"abcd", 1, 3, key(kBackspace), 1, u"ad", 1},
      {u"abcd", 0, 0, key(kBackspace), 1, u"abcd", 0},
      {u"abcd", 2, 2, key(kBackspace), 1, u"acd", 1},
      {u"abcd", 2, 2, key(kDelete), 1, u"abd", 2},
      {u"ab", 1, 1, key(kReturn, 0) | '\r', 1, u"a\nb", 2},
      {u"ab", 1, 1, key(kReturn, kShift), 0, u"ab", 1},
      {u"ab", 1, 1, key(kTab) | '\t', 1, u"a\tb", 2},
      {u"ab", 1, 1, key(kTab, kAlt), 0, u"ab", 1},
      {u"ab", 0, 0, key('A', kCtrl), 1, u"ab", 2},
      {u"ab", 1, 1, key(kBackspace, kAlt), 1, u"ab", 1},
  };
  for (const Row& r : rows) {
    // A new control for each row, so neither text nor the changed mark carries over from the row
    // before.
    const DBHandle c = make(r.before);
    textarea_set_selection_quiet(c, r.anchor, r.caret);
    const std::u16string after = r.after;
    // Copying char by char narrows the text, which keeps the message readable only while the table
    // holds plain ASCII.
    const std::string what =
        std::string(after.begin(), after.end()) + " key " + std::to_string(r.key);
    EXPECT_EQ(textarea_key_command(c, r.key, 0, nullptr), r.used) << what;
    EXPECT_EQ(value(c), after) << what;
    EXPECT_EQ(get(c, kCaretPos), r.want_caret) << what;
    // Input marks the text changed only when something changed.
    EXPECT_EQ(get(c, UI_text_changed_Attr), after != r.before ? 1 : 0) << what;
  }
}

TEST_P(TextAreaTest, ReturnWithoutAllowReturnInsertsNothing) {
  const DBHandle c = make(u"ab");
  ASSERT_EQ(set(c, UI_allow_return_Attr, 0), 0);
  textarea_set_selection_quiet(c, 1, 1);
  // The default button is looked for in a dialog this TextArea does not have.
  zvt::CaptureStd quiet(2);
  // The key still counts as used although no break is inserted.
  EXPECT_EQ(textarea_key_command(c, key(kReturn) | '\r', 0, nullptr), 1);
  EXPECT_EQ(value(c), u"ab");
}

TEST_P(TextAreaTest, NonEditableTextLeavesEditingKeysToOthers) {
  const DBHandle c = make(u"ab");
  ASSERT_EQ(set(c, UI_editable_Attr, 0), 0);
  // The last of these is Shift+Insert, the paste key of the clipboard test.
  for (int k : {key(kBackspace), key(kDelete), key(kInsert, kShift)}) {
    EXPECT_EQ(textarea_key_command(c, k, 0, nullptr), 0) << k;
  }
  // Unlike the editing keys, a plain character is used up even though it changes nothing.
  EXPECT_EQ(textarea_key_command(c, 'x', 0, nullptr), 1);
  EXPECT_EQ(value(c), u"ab");
}

TEST_P(TextAreaTest, ClipboardKeysCopyCutAndPaste) {
  const DBHandle c = make(u"one two");
  textarea_set_selection_quiet(c, 0, 3);
  ASSERT_EQ(textarea_key_command(c, key('C', kCtrl), 0, nullptr), 1);
  EXPECT_EQ(clipboard(), u"one");
  EXPECT_EQ(value(c), u"one two");
  // Positions 3 to 7 are " two" with its leading space, so the cut leaves "one".
  textarea_set_selection_quiet(c, 3, 7);
  ASSERT_EQ(textarea_key_command(c, key('X', kCtrl), 0, nullptr), 1);
  EXPECT_EQ(clipboard(), u" two");
  EXPECT_EQ(value(c), u"one");
  // The paste goes in front of "one", and the caret ends behind the four pasted characters.
  textarea_set_selection_quiet(c, 0, 0);
  ASSERT_EQ(textarea_key_command(c, key(kCmdPaste), 0, nullptr), 1);
  EXPECT_EQ(value(c), u" twoone");
  EXPECT_EQ(get(c, kCaretPos), 4);
  // Two lines pasted without AllowReturn: the first line only.
  ASSERT_EQ(_ui_clipboard_set_va(UI_CLIPBOARD_TEXT, u"L1\nL2"), 0);
  ASSERT_EQ(set(c, UI_allow_return_Attr, 0), 0);
  // The caret is still at 4 from the first paste, so "L1" lands between " two" and "one".
  ASSERT_EQ(textarea_key_command(c, key(kInsert, kShift), 0, nullptr), 1);
  EXPECT_EQ(value(c), u" twoL1one");
  // With Password nothing reaches the clipboard.
  ASSERT_EQ(set(c, UI_password_Attr, 1), 0);
  textarea_set_selection_quiet(c, 0, -1);
  ASSERT_EQ(textarea_key_command(c, key(kInsert, kCtrl), 0, nullptr), 1);
  // The text set directly above is still there, which shows that the copy key, though used, wrote
  // nothing.
  EXPECT_EQ(clipboard(), u"L1\nL2");
}

TEST_P(TextAreaTest, TypingAPrefixOfAValueProposesItsRest) {
  const DBHandle c = make(u"");
  // "Banana" stands before "band" on purpose: with case respected "ba" must skip it, and with case
  // ignored it must win.
  const WCHAR* values[] = {u"apple", u"Banana", u"band"};
  ASSERT_EQ(_ui_attr_modify(c, UI_values_Attr, values, 3), 0);
  ASSERT_EQ(set(c, UI_match_length_Attr, 2), 0);
  ASSERT_EQ(textarea_key_command(c, 'b', 0, nullptr), 1);
  EXPECT_EQ(value(c), u"b") << "shorter than MatchLength";
  ASSERT_EQ(textarea_key_command(c, 'a', 0, nullptr), 1);
  EXPECT_EQ(value(c), u"band") << "MatchCase passes over Banana";
  // The proposed "nd" is selected from 2 to 4, so the next typed character overwrites it.
  EXPECT_EQ(selection(c), std::make_pair(4, 2));
  // Typing on replaces the proposal; without MatchCase the first entry wins.
  ASSERT_EQ(set(c, UI_match_case_Attr, 0), 0);
  // The 'n' replaces the selected "nd", giving "ban". The first entry that fits adds only its
  // rest, "ana", so the typed small 'b' stays and 3 to 6 is selected.
  ASSERT_EQ(textarea_key_command(c, 'n', 0, nullptr), 1);
  EXPECT_EQ(value(c), u"banana");
  EXPECT_EQ(selection(c), std::make_pair(6, 3));
  // CompleteMatch takes the whole entry as written.
  ASSERT_EQ(set(c, UI_complete_match_Attr, 1), 0);
  // Selecting "nana" lets 'p' replace it, which leaves "bap".
  textarea_set_selection_quiet(c, 2, 6);
  ASSERT_EQ(textarea_key_command(c, 'p', 0, nullptr), 1);
  EXPECT_EQ(value(c), u"bap") << "no entry begins so";
  textarea_set_selection_quiet(c, 0, 3);
  ASSERT_EQ(textarea_key_command(c, 'B', 0, nullptr), 1);
  EXPECT_EQ(value(c), u"B");
  // "BA" fits "Banana" without regard to case, and the typed 'A' is rewritten as the entry has it.
  // Only the rest, from 2 to 6, is selected.
  ASSERT_EQ(textarea_key_command(c, 'A', 0, nullptr), 1);
  EXPECT_EQ(value(c), u"Banana");
  EXPECT_EQ(selection(c), std::make_pair(6, 2));
}

}  // namespace
}  // namespace ta_tests
