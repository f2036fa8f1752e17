// The TextArea's trail lines: whole values, masked values, the change list
// recorded while a keyboard macro is defined, reading them back (change
// lists that end early included) and the visible replays.
#include "coreservices/zelfunc.h"
#include "testkit/capture.h"
#include "textarea_fixture.h"
#include "uikernel/action_ids.h"
#include "uikernel/op_ids.h"
#include "uiresources/trail.h"

namespace ta_tests {
namespace {

constexpr int kUpdate = 7, kInput = 8, kMove = 12;

// Text gathered by keep() since the last clear(). It lives as long as the program, so a test that
// wants one line must empty it first, as line_of does.
std::u16string& written() {
  static std::u16string text;
  return text;
}
int keep(const WCHAR* text) {
  written() += text;
  return 0;
}

// The host's answer to "is a keyboard macro being defined".
int g_defining = 0;
int defining() { return g_defining; }

class TrailTest : public TextAreaTest {
 protected:
  // The binding is made only when the name is still free, as nothing here takes it away after a
  // test; g_defining then steers its answer and goes back to 0 before and after each test.
  void SetUp() override {
    TextAreaTest::SetUp();
    if (zel_is_bound("mapkey_definition_mode") == 0) {
      ASSERT_EQ(zel_bind("mapkey_definition_mode", reinterpret_cast<zel_function>(defining)), 1);
    }
    g_defining = 0;
    _ui_trail_reset();
    saved_writer_ = _ui_trail_set_output_writer(keep);
    _ui_trail_set_output(1);
    _ui_trail_start_output(u"app");
    // Cleared last, so that whatever reached keep while the output was started is not taken for a
    // test's own line.
    written().clear();
  }
  void TearDown() override {
    g_defining = 0;
    _ui_trail_set_output_writer(saved_writer_);
    _ui_trail_reset();
    TextAreaTest::TearDown();
  }
  /// What the component writes for an action.
  static std::u16string line_of(DBHandle c, int action) {
    written().clear();
    EXPECT_EQ(textarea_write_trail_data(c, action), 0);
    return written();
  }
  /// Reads a line's data for an action; its result.
  static int read(DBHandle c, int action, const char16_t* data) {
    const WCHAR* cursor = data;
    return textarea_read_trail_data(c, action, &cursor);
  }

  ui_trail_writer_fn saved_writer_ = nullptr;
};

TEST_P(TrailTest, TypingWhileAMacroIsDefinedIsOneChange) {
  const DBHandle c = make(u"xy");
  ASSERT_EQ(set(c, UI_trail_output_Attr, 2), 0);
  g_defining = 1;
  textarea_set_selection_quiet(c, 1, 1);
  // The keys go in at offsets 1, 2 and 3 and join into one item, which is why the line expected
  // below counts one item with the offsets 1 and 3 and the text abc.
  for (const int ch : {'a', 'b', 'c'}) ASSERT_EQ(textarea_key_command(c, ch, 0, nullptr), 1);
  ASSERT_EQ(value(c), u"xabcy");
  EXPECT_EQ(line_of(c, kUpdate), u" 1 1 3 1 `abc`\n");
  EXPECT_EQ(line_of(c, kUpdate), u" 0\n") << "the list was emptied";
  // A deletion of two characters: an empty text over two offsets.
  ASSERT_EQ(textarea_key_command(c, key(kBackspace), 0, nullptr), 1);
  // The caret stood at 4, so the first Backspace removes 3 to 4 and this one 2 to 3. The deletions
  // stay separate items in the order they were made, and xabcy becomes xay.
  ASSERT_EQ(textarea_key_command(c, key(kBackspace), 0, nullptr), 1);
  EXPECT_EQ(line_of(c, kInput), u" 2 3 4 1 `` 2 3 1 ``\n");
  // Without the macro, or masked, the whole value.
  g_defining = 0;
  EXPECT_EQ(line_of(c, kUpdate), u" `xay`\n");
  g_defining = 1;
  ASSERT_EQ(set(c, UI_password_Attr, 1), 0);
  // The macro is still being defined here, yet the mask wins over the change list: one mask
  // character for each of the six.
  ASSERT_EQ(set_text(c, UI_value_Attr, u"secret"), 0);
  EXPECT_EQ(line_of(c, kUpdate), u" `******`\n");
}

TEST_P(TrailTest, ValuesAndSelectionsGoThereAndBack) {
  // The text holds a line feed and the back quote that also encloses a text on the trail line;
  // both must survive writing and reading.
  const DBHandle from = make(u"two `lines`\nand more");
  // Anchor 9 lies after caret 2; the pair must come back in that order and not sorted.
  textarea_set_selection_quiet(from, 9, 2);
  const DBHandle to = make(u"old");
  const std::u16string value_line = line_of(from, kUpdate);
  EXPECT_EQ(read(to, kUpdate, value_line.c_str()), 0);
  EXPECT_EQ(value(to), u"two `lines`\nand more");
  EXPECT_EQ(lines(to), (std::vector<std::u16string>{u"two `lines`\n", u"and more"}));
  EXPECT_EQ(get(to, UI_text_changed_Attr), 1);
  const std::u16string selection_line = line_of(from, kMove);
  EXPECT_EQ(read(to, kMove, selection_line.c_str()), 0);
  EXPECT_EQ(selection(to), std::make_pair(9, 2));
  // A line that begins with a letter is a whole value.
  EXPECT_EQ(read(to, kUpdate, u"  plain\n"), 0);
  EXPECT_EQ(value(to), u"plain");
}

TEST_P(TrailTest, OnlyTheKeyActionCarriesTheKeyPressed) {
  const DBHandle from = make(u"ab");
  ASSERT_EQ(set(from, UI_key_pressed_Attr, key(kReturn) | '\r'), 0);
  const std::u16string key_line = line_of(from, UI_Key_Action);
  ASSERT_FALSE(key_line.empty()) << "the Key action writes the key";
  const DBHandle to = make(u"ab");
  EXPECT_EQ(read(to, UI_Key_Action, key_line.c_str()), 0);
  EXPECT_EQ(get(to, UI_key_pressed_Attr), key(kReturn) | '\r');
  EXPECT_EQ(value(to), u"ab") << "reading the key does not type it";
  // Any other action, Delay among them, is the superclass's, which writes
  // nothing for it.
  written().clear();
  EXPECT_EQ(textarea_write_trail_data(from, UI_Delay_Action), -1);
  EXPECT_EQ(written(), u"");
}

TEST_P(TrailTest, AChangeListAppliesItemByItemUntilAFieldIsMissing) {
  // Items are applied as they are read, to the text the earlier ones left. In the second row ab
  // goes in at 0, then item 1 ends after its start offset, so the result is -1 but abxyz stays. An
  // offset past the end, or an end before its start, fails like a missing field, and a count far
  // above the items present fails at the first absent one.
  struct Row {
    const char16_t* data;
    int result;
    const char* message;
    const char16_t* after;
  } const rows[] = {
      {u"2 0 0 1 `ab` 2 2 1 `c`", 0, nullptr, u"abcxyz"},
      {u"2 0 0 1 `ab` 1", -1, "Failed to read item 1 sel_end", u"abxyz"},
      {u"3 0 0 1 `ab` 2 2 1", -1, "Failed to read item 1 text", u"abxyz"},
      {u"1 99 99 1 `z`", -1, "Failed to read item 0 sel_start", u"xyz"},
      {u"1 2 1 1 `z`", -1, "Failed to read item 0 sel_end", u"xyz"},
      {u"1 0 3 0 ``", 0, nullptr, u""},
      {u"0", 0, nullptr, u"xyz"},
      {u"99999999 0 1 1 `q`", -1, "Failed to read item 1 sel_start", u"qyz"},
  };
  for (const Row& r : rows) {
    const DBHandle c = make(u"xyz");
    zvt::CaptureStd err(2);
    EXPECT_EQ(read(c, kUpdate, r.data), r.result) << r.message;
    const std::string said = err.text();
    if (r.message != nullptr) {
      EXPECT_NE(said.find(r.message), std::string::npos) << said;
    }
    EXPECT_EQ(value(c), r.after) << (r.message != nullptr ? r.message : "whole");
  }
}

TEST_P(TrailTest, ReplaysTypeAndSelectVisibly) {
  zvt::CaptureStd quiet(2);
  const DBHandle c = make(u"ab");
  ASSERT_EQ(_ui_krn_class_do_operation(c, UI_replay_action_Op, kUpdate, u"aXb"), 0);
  EXPECT_EQ(value(c), u"aXb");
  // Storing Value would put the caret at 0 under the default Gravity; 2 is right behind the X
  // typed at offset 1, so this caret tells typing from a store.
  EXPECT_EQ(selection(c), std::make_pair(2, 2)) << "after the typed character";
  ASSERT_EQ(_ui_krn_class_do_operation(c, UI_replay_action_Op, kMove, 3, 1), 0);
  EXPECT_EQ(selection(c), std::make_pair(3, 1));
}

INSTANTIATE_TEST_SUITE_P(Types, TrailTest, display_types(), display_name);

}  // namespace
}  // namespace ta_tests
