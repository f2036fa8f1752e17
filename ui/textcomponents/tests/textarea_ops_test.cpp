// The TextArea's operations through the kernel, and its reactions to
// modified attributes: lines, caret, selection, undo, Value, MaxLen.
#include <functional>

#include "testkit/capture.h"
#include "textarea_fixture.h"
#include "uikernel/action_ids.h"
#include "uikernel/op_ids.h"

namespace ta_tests {
namespace {

// Calls the area's operations by number through the kernel and checks their return codes, their
// output arguments and the attributes they change. Both op() helpers lead to the same kernel call,
// and results come back through pointers passed as extra arguments. Other tests set attributes
// such as Value, gravity or MaxLen and check how text, caret and history react. Step tables run in
// order on one control, while tables of independent cases make a control per row where the text is
// changed.
constexpr int kTextAreaRedraw = 576;

int op(DBHandle c, int operation) { return _ui_krn_class_do_operation(c, operation); }
// Arguments are taken by value, so string literals and buffers arrive as plain pointers. A null
// output is cast to its pointer type at the call, so that type is what gets passed on.
template <typename... Args>
int op(DBHandle c, int operation, Args... args) {
  return _ui_krn_class_do_operation(c, operation, args...);
}

TEST_P(TextAreaTest, LineOperationsCountBreaksButOnTheLastLine) {
  // Updates of a component outside a dialog, and refused operations, are reported.
  zvt::CaptureStd quiet(2);
  const DBHandle c = make(u"ab\ncde\n\nf");
  int count = -1;
  ASSERT_EQ(op(c, UI_get_line_count_Op, &count), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(op(c, UI_get_line_count_Op, static_cast<int*>(nullptr)), -1);
  struct Row {
    // The length includes the line's break, so each offset is the previous offset plus the
    // previous length: 0 + 3 = 3, 3 + 4 = 7, 7 + 1 = 8. The last line has no break and counts 1.
    int line, offset, length;
    const char16_t* text;
  } const rows[] = {{0, 0, 3, u"ab\n"}, {1, 3, 4, u"cde\n"}, {2, 7, 1, u"\n"}, {3, 8, 1, u"f"}};
  for (const Row& r : rows) {
    int offset = -1, length = -1;
    WCHAR* text = nullptr;
    ASSERT_EQ(op(c, UI_get_line_offset_Op, r.line, &offset), 0);
    ASSERT_EQ(op(c, UI_get_line_length_Op, r.line, &length), 0);
    ASSERT_EQ(op(c, UI_get_line_text_Op, r.line, &text), 0);
    EXPECT_EQ(offset, r.offset) << r.line;
    EXPECT_EQ(length, r.length) << r.line;
    EXPECT_EQ(take(text), r.text) << r.line;
  }
  // Lines out of range leave the outputs alone.
  int untouched = 77;
  // The lines are 0 to 3, so 4 is the first one out of range. The return is still 0, so a caller
  // can notice this only by presetting the output.
  EXPECT_EQ(op(c, UI_get_line_length_Op, 4, &untouched), 0);
  EXPECT_EQ(untouched, 77);
  // A buffer takes what fits and its terminator.
  struct Buffer {
    // The size is the buffer's room including the terminator, and the returned length counts the
    // terminator too. Size 3 takes "cd" and returns 3; size 10 takes all of "cde\n" and returns 4
    // + 1 = 5.
    int line, size;
    const char16_t* text;
    int length;
  } const buffers[] = {{1, 1, u"", 1}, {1, 3, u"cd", 3}, {1, 10, u"cde\n", 5}, {3, 10, u"f", 2}};
  for (const Buffer& b : buffers) {
    // Filled with '?' so that the terminator has to come from the operation and not from a zeroed
    // buffer.
    WCHAR buffer[10] = {u'?', u'?', u'?', u'?', u'?', u'?', u'?', u'?', u'?', u'?'};
    int length = -1;
    ASSERT_EQ(op(c, UI_get_line_text_buffer_Op, b.line, buffer, b.size, &length), 0);
    EXPECT_EQ(std::u16string(buffer), b.text) << b.size;
    EXPECT_EQ(length, b.length) << b.size;
  }
}

TEST_P(TextAreaTest, EditingOperationsChangeTheTextAndKeepAHistory) {
  // Updates of a component outside a dialog, and refused operations, are reported.
  zvt::CaptureStd quiet(2);
  const DBHandle c = make(u"one\ntwo");
  // Set before the first edit, because the undo and redo steps below rely on the history.
  ASSERT_EQ(set(c, UI_undo_buffer_size_Attr, 10), 0);
  struct Step {
    std::function<int()> run;
    const char16_t* after;
  } const steps[] = {
      {[&] { return op(c, UI_set_caret_position_Op, -1); }, u"one\ntwo"},
      {[&] { return op(c, UI_insert_text_Op, u"!"); }, u"one\ntwo!"},
      {[&] { return op(c, UI_replace_text_Op, 0, 3, u"1"); }, u"1\ntwo!"},
      {[&] { return op(c, UI_replace_line_text_Op, 1, u"2"); }, u"1\n2"},
      {[&] { return op(c, UI_backspace_Op, 2); }, u"2"},
      {[&] { return op(c, UI_delete_text_Op, 5); }, u""},
      {[&] { return op(c, UI_undo_Op); }, u"2"},
      {[&] { return op(c, UI_undo_Op); }, u"1\n2"},
      {[&] { return op(c, UI_redo_Op); }, u"2"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(value(c), s.after);
  }
  // The line's break stays and the caret goes before the new text.
  const DBHandle d = make(u"ab\ncd");
  ASSERT_EQ(op(d, UI_replace_line_text_Op, 0, u"xyz"), 0);
  EXPECT_EQ(value(d), u"xyz\ncd");
  EXPECT_EQ(selection(d), std::make_pair(0, 0));
  // Nothing to take back: a beep and -1.
  const DBHandle e = make(u"ab");
  EXPECT_EQ(op(e, UI_undo_Op), -1);
  EXPECT_EQ(op(e, UI_redo_Op), -1);
}

TEST_P(TextAreaTest, SelectionOperations) {
  // Updates of a component outside a dialog, and refused operations, are reported.
  zvt::CaptureStd quiet(2);
  const DBHandle c = make(u"hello world");
  int start = -1, end = -1, caret = -1;
  // The second position becomes the caret, so this selection runs backwards. Reading it gives the
  // ends in rising order, 2 and 8, and the caret's own position, 2, tells the direction.
  ASSERT_EQ(op(c, UI_set_selection_position_Op, 8, 2), 0);
  ASSERT_EQ(op(c, UI_get_selection_position_Op, &start, &end), 0);
  ASSERT_EQ(op(c, UI_get_caret_position_Op, &caret), 0);
  EXPECT_EQ(std::make_pair(start, end), std::make_pair(2, 8));
  EXPECT_EQ(caret, 2);
  WCHAR* text = nullptr;
  ASSERT_EQ(op(c, UI_get_selection_Op, &text), 0);
  EXPECT_EQ(take(text), u"llo wo");
  EXPECT_EQ(op(c, UI_get_selection_Op, static_cast<WCHAR**>(nullptr)), -1);
  // Without positions the operation selects the whole text, here 0 to 11.
  ASSERT_EQ(op(c, UI_set_selection_Op), 0);
  EXPECT_EQ(selection(c), std::make_pair(0, 11));
  ASSERT_EQ(op(c, UI_set_caret_position_Op, -1), 0);
  EXPECT_EQ(selection(c), std::make_pair(11, 11)) << "after the last character";
  // What the operations ask to redraw is collected while a change runs.
  _ui_attr_modify_int(c, kTextAreaRedraw, reinterpret_cast<const void*>(0x10000));
  ASSERT_EQ(op(c, UI_set_caret_position_Op, 3), 0);
  // The operation adds its low bits to the value already there, giving 0x10007, and leaves the
  // preset bit standing.
  EXPECT_EQ(get(c, kTextAreaRedraw), 0x10000 | 7);
}

TEST_P(TextAreaTest, InsertKeyTypesTextKeysOnly) {
  // Updates of a component outside a dialog, and refused operations, are reported.
  zvt::CaptureStd quiet(2);
  struct Row {
    // Tab is typed when AllowTab is on, or when keyboard navigation is off even without AllowTab.
    // Shift+Tab is not typed even with AllowTab on.
    int allow_tab, navigate, key;
    const char16_t* after;
    // The operation returns 0 whether or not the key was typed, so this attribute tells the two
    // apart: 0 for a key used on the text, otherwise the whole key code.
    int pressed;
  } const rows[] = {
      {1, 1, 'x', u"abx", 0},
      {0, 1, key(kTab) | '\t', u"ab", key(kTab) | '\t'},
      {0, 0, key(kTab) | '\t', u"ab\t", 0},
      {1, 1, key(kTab, kShift) | '\t', u"ab", key(kTab, kShift) | '\t'},
      {1, 1, key(kBackspace), u"a", 0},
      {1, 1, key(kReturn) | '\r', u"ab\n", 0},
  };
  for (const Row& r : rows) {
    const DBHandle c = make(u"ab");
    ASSERT_EQ(set(c, UI_allow_tab_Attr, r.allow_tab), 0);
    ASSERT_EQ(set(c, UI_allow_kbd_navigate_Attr, r.navigate), 0);
    // Moves the caret behind "ab", so that typed text is appended and Backspace removes the 'b'.
    ASSERT_EQ(op(c, UI_set_caret_position_Op, -1), 0);
    EXPECT_EQ(op(c, UI_insert_key_Op, r.key), 0);
    EXPECT_EQ(value(c), r.after) << r.key;
    EXPECT_EQ(get(c, UI_key_pressed_Attr), r.pressed) << r.key;
  }
}

TEST_P(TextAreaTest, ArmAndFocusDoNotTakeTheFocusUpdateOnlyWhenUnchanged) {
  const DBHandle c = make(u"ab");
  struct Row {
    int action, takes;
  } const rows[] = {
      {UI_Arm_Action, 0},     {UI_Focus_Action, 0}, {UI_Update_Action, 1},
      {UI_Unblock_Action, 1}, {UI_Close_Action, 0}, {UI_Activate_Action, 1},
  };
  for (const Row& r : rows) {
    // Starts at -1 so that an answer never written is not mistaken for 0.
    int takes = -1;
    EXPECT_EQ(op(c, UI_take_focus_on_action_Op, r.action, &takes), 0) << r.action;
    EXPECT_EQ(takes, r.takes) << r.action;
  }
  // Only this attribute differs from the table's Update row, where the answer was 1.
  ASSERT_EQ(set(c, UI_changed_Attr, 1), 0);
  int takes = -1;
  EXPECT_EQ(op(c, UI_take_focus_on_action_Op, UI_Update_Action, &takes), 0);
  EXPECT_EQ(takes, 0) << "a changed area keeps Update from taking the focus";
}

TEST_P(TextAreaTest, OperationsLeaveTheTrailOutputAsTheyFoundIt) {
  // Updates of a component outside a dialog, and refused operations, are reported.
  zvt::CaptureStd quiet(2);
  const DBHandle c = make(u"ab");
  ASSERT_EQ(set(c, UI_trail_output_Attr, 2), 0);
  ASSERT_EQ(op(c, UI_insert_text_Op, u"c"), 0);
  EXPECT_EQ(get(c, UI_trail_output_Attr), 2);
  // The new text goes in at the caret, which is still at 0 here.
  EXPECT_EQ(value(c), u"cab");
}

TEST_P(TextAreaTest, ValueFollowsGravityAndMaxLen) {
  struct Row {
    int gravity, caret;
  } const rows[] = {{1, 0}, {7, 5}, {9, 5}, {3, 0}};
  for (const Row& r : rows) {
    const DBHandle c = make();
    // Gravity has to be set before Value, since the caret is placed when the value is stored.
    // Gravities 7 and 9 put it at the end, 5 for "ab\ncd", and 1 and 3 at the start.
    ASSERT_EQ(set(c, UI_gravity_Attr, r.gravity), 0);
    ASSERT_EQ(set_text(c, UI_value_Attr, u"ab\ncd"), 0);
    EXPECT_EQ(selection(c), std::make_pair(r.caret, r.caret)) << r.gravity;
  }
  // A Value longer than MaxLen is reported and kept whole.
  const DBHandle c = make();
  ASSERT_EQ(set(c, UI_max_len_Attr, 4), 0);
  {
    // The inner scope limits the capture to this one store, so the message found can only come
    // from it.
    zvt::CaptureStd err(2);
    ASSERT_EQ(set_text(c, UI_value_Attr, u"abcdefgh"), 0);
    EXPECT_NE(err.text().find("new value of length 8 is longer than maxlen (4)"),
              std::string::npos);
  }
  EXPECT_EQ(value(c), u"abcdefgh");
  // Lowering MaxLen cuts the text, never inside a token, and drops the history.
  const DBHandle t = make(u"ab<c\u00a7v>ef");
  ASSERT_EQ(set(t, UI_token_link_Attr, 0xA7), 0);
  textarea_set_selection_quiet(t, 9, 9);
  // An edit made before the limit drops, so that the undo below has an earlier change it must not
  // bring back.
  ASSERT_EQ(textarea_replace_selection(t, u"g", 0, 1, 1, 0), 1);
  ASSERT_EQ(set(t, UI_max_len_Attr, 4), 0);
  EXPECT_EQ(value(t), u"ab");
  EXPECT_EQ(selection(t), std::make_pair(2, 2));
  // The direct call reports nothing undone as 0, where the undo operation returns -1.
  EXPECT_EQ(textarea_undo(t), 0);
  EXPECT_EQ(lines(t), std::vector<std::u16string>{u"ab"});
}

TEST_P(TextAreaTest, StringAndWideStringReadTheLines) {
  const DBHandle c = make(u"ab");
  textarea_set_selection_quiet(c, 2, 2);
  // The last character comes in by an edit and not by storing Value, so both string attributes
  // must reflect the edited lines.
  ASSERT_EQ(textarea_replace_selection(c, u"\u00e9", 0, 1, 1, 0), 1);
  EXPECT_EQ(value(c, UI_wide_string_Attr), u"ab\u00e9");
  char* narrow = nullptr;
  ASSERT_EQ(_ui_krn_class_inquire(c, UI_string_Attr, &narrow, 0), 0);
  // Stops the test on null, because building a std::string from a null pointer is undefined.
  ASSERT_NE(narrow, nullptr);
  EXPECT_EQ(std::string(narrow).substr(0, 2), "ab");
  // How many bytes the accented letter takes depends on the narrow encoding, so only "ab" and the
  // presence of something after it are checked.
  EXPECT_GT(std::string(narrow).size(), 2u);
  // The narrow string belongs to the caller, who frees it.
  freemem(narrow);
}

}  // namespace
}  // namespace ta_tests
