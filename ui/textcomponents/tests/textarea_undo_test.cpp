// The TextArea's history: the toggle of the class defaults, a history of
// entries, a history of characters, chains taken back as one step, and when
// nothing is recorded.
#include "textarea_fixture.h"
#include "uiresources/trail.h"

namespace ta_tests {
namespace {

const int kUndo = key(kBackspace, kAlt), kRedo = key(kBackspace, kCtrl);

// Replaces the range anchor..caret by text, recorded the way typing is.
void replace(DBHandle c, int anchor, int caret, const char16_t* text, int undo_mode = 1) {
  textarea_set_selection_quiet(c, anchor, caret);
  // The argument after the text is the force flag, 0 here, and the next the undo mode: 1 records a
  // separate edit, 2 links it into a chain as chain_dashes does.
  ASSERT_EQ(textarea_replace_selection(c, text, 0, undo_mode, 1, 0), 1);
}

std::pair<int, int> undo_state(DBHandle c) {
  // Both start at -1, so that an answer textarea_undo_state did not write cannot pass for 0 or 1.
  int can_undo = -1, can_redo = -1;
  textarea_undo_state(c, &can_undo, &can_redo);
  return {can_undo, can_redo};
}

TEST_P(TextAreaTest, TheDefaultsToggleBetweenTheLastTwoStates) {
  const DBHandle c = make(u"x");
  textarea_set_selection_quiet(c, 1, 1);
  // No history size is set, so the default of 1 applies, which keeps a single step to flip back
  // and forth. The three neighbouring characters count as that one step.
  for (const int ch : {'a', 'b', 'c'}) ASSERT_EQ(textarea_key_command(c, ch, 0, nullptr), 1);
  ASSERT_EQ(value(c), u"xabc");
  EXPECT_EQ(textarea_undo_state(c, nullptr, nullptr), 1) << "toggle mode";
  EXPECT_EQ(undo_state(c), std::make_pair(1, 0));
  // Undo takes the three typed characters back together; the next flips again.
  const std::pair<int, const char16_t*> steps[] = {
      {kUndo, u"x"}, {kUndo, u"xabc"}, {kRedo, u"x"}, {kRedo, u"xabc"}};
  for (const auto& [k, want] : steps) {
    // Cleared before each key, so that the 1 checked afterwards can only come from this step.
    ASSERT_EQ(set(c, UI_text_changed_Attr, 0), 0);
    EXPECT_EQ(textarea_key_command(c, k, 0, nullptr), 1);
    EXPECT_EQ(value(c), want);
    EXPECT_EQ(get(c, UI_text_changed_Attr), 1) << "Input raised";
  }
}

TEST_P(TextAreaTest, TypingOverASelectionIsOneStepThatRestoresTheSelection) {
  const DBHandle c = make(u"hello world");
  ASSERT_EQ(set(c, UI_undo_buffer_size_Attr, 3), 0);
  // With anchor 5 and caret 0, H replaces hello and i joins the same entry. Undo selects the
  // restored text from 0 to 5, so the direction of the old selection is not kept.
  textarea_set_selection_quiet(c, 5, 0);
  for (const int ch : {'H', 'i'}) ASSERT_EQ(textarea_key_command(c, ch, 0, nullptr), 1);
  ASSERT_EQ(value(c), u"Hi world");
  EXPECT_EQ(textarea_undo(c), 1);
  EXPECT_EQ(value(c), u"hello world");
  EXPECT_EQ(selection(c), std::make_pair(0, 5)) << "the restored text is selected";
  EXPECT_EQ(textarea_undo(c), 0) << "one entry only";
  EXPECT_EQ(textarea_redo(c), 1);
  EXPECT_EQ(value(c), u"Hi world");
  EXPECT_EQ(selection(c), std::make_pair(0, 2)) << "the new text is selected";
}

TEST_P(TextAreaTest, AHistoryOfEntriesKeepsTheNewestAndLosesItsRedoPart) {
  const DBHandle c = make();
  ASSERT_EQ(set(c, UI_undo_buffer_size_Attr, 3), 0);
  // Four separate edits: each goes in before the last one.
  for (const char16_t* t : {u"1", u"2", u"3", u"4"}) replace(c, 0, 0, t);
  ASSERT_EQ(value(c), u"4321");
  // Three entries fit, so the insertions of 4, 3 and 2 can be undone, while the entry for 1 was
  // pushed out and its text stays.
  for (const char16_t* want : {u"321", u"21", u"1"}) {
    EXPECT_EQ(textarea_undo(c), 1);
    EXPECT_EQ(value(c), want);
  }
  EXPECT_EQ(textarea_undo(c), 0) << "the oldest edit was dropped";
  EXPECT_EQ(value(c), u"1");
  EXPECT_EQ(undo_state(c), std::make_pair(0, 1));
  EXPECT_EQ(textarea_undo_state(c, nullptr, nullptr), 0);
  replace(c, 1, 1, u"z");
  EXPECT_EQ(undo_state(c), std::make_pair(1, 0)) << "the new edit dropped the redo part";
  EXPECT_EQ(textarea_redo(c), 0);
  EXPECT_EQ(value(c), u"1z");
}

TEST_P(TextAreaTest, AHistoryOfCharactersDropsWhatDoesNotFit) {
  const DBHandle c = make();
  // With compression off the size counts characters, so a text of 20 does not fit into 10 and
  // leaves no entry at all.
  ASSERT_EQ(set(c, UI_compress_undos_Attr, 0), 0);
  ASSERT_EQ(set(c, UI_undo_buffer_size_Attr, 10), 0);
  replace(c, 0, 0, u"12345678901234567890");
  EXPECT_EQ(textarea_undo(c), 0) << "larger than the whole history";
  EXPECT_EQ(undo_state(c), std::make_pair(0, 0));
  ASSERT_EQ(set_text(c, UI_value_Attr, u""), 0);
  // 4 + 4 + 5 characters: the oldest goes.
  replace(c, 0, 0, u"abcd");
  replace(c, 4, 4, u"efgh");
  // The sum would be 13 against a size of 10. Dropping the entry for abcd leaves 9, so two undos
  // succeed and abcd stays in the text.
  replace(c, 8, 8, u"ijklm");
  EXPECT_EQ(textarea_undo(c), 1);
  EXPECT_EQ(textarea_undo(c), 1);
  EXPECT_EQ(textarea_undo(c), 0);
  EXPECT_EQ(value(c), u"abcd");
  // Without compression neighbouring typing stays separate entries.
  EXPECT_EQ(textarea_redo(c), 1);
  EXPECT_EQ(value(c), u"abcdefgh");
}

// The dots of "a.b.c.d" replaced by dashes in one chain, in a history of
// that kind and size.
void chain_dashes(DBHandle c, int compress, int size) {
  ASSERT_EQ(_ui_krn_class_modify(c, UI_compress_undos_Attr, compress, 0), 0);
  ASSERT_EQ(_ui_krn_class_modify(c, UI_undo_buffer_size_Attr, size, 0), 0);
  // The dots stand at 1, 3 and 5, but each replacement makes the text one character longer, which
  // moves the second dot to 4 and the third to 7.
  for (const int dot : {1, 4, 7}) replace(c, dot, dot + 1, u"--", 2);
}

TEST_P(TextAreaTest, ChainsGoBackAndForthAsOneStep) {
  struct Row {
    int compress, size;
    const char* why;
  } const rows[] = {{1, 3, "a history of entries"}, {0, 100, "a history of characters"}};
  for (const Row& r : rows) {
    const DBHandle c = make(u"a.b.c.d");
    chain_dashes(c, r.compress, r.size);
    ASSERT_EQ(value(c), u"a--b--c--d") << r.why;
    EXPECT_EQ(textarea_undo(c), 1) << r.why;
    EXPECT_EQ(value(c), u"a.b.c.d") << r.why;
    EXPECT_EQ(undo_state(c), std::make_pair(0, 1)) << r.why;
    EXPECT_EQ(textarea_redo(c), 1) << r.why;
    EXPECT_EQ(value(c), u"a--b--c--d") << r.why;
  }
}

TEST_P(TextAreaTest, ACharacterHistoryNeverKeepsHalfAChain) {
  // Three chained entries of three characters, then four more: the first
  // entry must go and the chain goes with it.
  const DBHandle c = make(u"a.b.c.d");
  // Each entry counts the removed dot and its two dashes, 9 characters in all. The next edit adds
  // 4, which makes 13 against 12. Dropping one entry would satisfy the size, but undo could then
  // bring back only two of the dots, so all three go.
  chain_dashes(c, 0, 12);
  replace(c, 0, 0, u"wxyz");
  EXPECT_EQ(textarea_undo(c), 1);
  EXPECT_EQ(value(c), u"a--b--c--d");
  EXPECT_EQ(textarea_undo(c), 0);
  EXPECT_EQ(value(c), u"a--b--c--d");
}

TEST_P(TextAreaTest, NothingIsRecordedOutsideEditing) {
  struct Row {
    int attribute, value;
    const char* why;
  } const rows[] = {{UI_rich_text_Attr, 2, "rich text"},
                    {UI_editable_Attr, 0, "not editable"},
                    {UI_sensitive_Attr, 0, "insensitive"},
                    {UI_undo_buffer_size_Attr, 0, "no history"},
                    {UI_undo_buffer_size_Attr, 1, "a trail is read"}};
  for (const Row& r : rows) {
    const DBHandle c = make(u"ab");
    ASSERT_EQ(set(c, r.attribute, r.value), 0);
    // A size of 1 is the default, so in this row it is the trail query alone that must keep the
    // edit out of the history.
    const bool reading = r.attribute == UI_undo_buffer_size_Attr && r.value == 1;
    if (reading) _ui_trail_set_reading_query([] { return 1; });
    textarea_set_selection_quiet(c, 2, 2);
    // Forced, as operations and replays change a fixed text.
    EXPECT_EQ(textarea_replace_selection(c, u"c", 1, 1, 1, 0), 1) << r.why;
    // Reset before the history is asked, so that the empty answer comes from the edit and not from
    // a reading still in progress.
    if (reading) _ui_trail_reset();
    EXPECT_EQ(value(c), u"abc") << r.why;
    EXPECT_EQ(undo_state(c), std::make_pair(0, 0)) << r.why;
    EXPECT_EQ(textarea_undo(c), 0) << r.why;
  }
}

TEST_P(TextAreaTest, ChangesOfStateDropOrTrimTheHistory) {
  struct Row {
    int attribute;
    intptr_t value;
    std::pair<int, int> state;
    const char* why;
  } const rows[] = {
      {UI_value_Attr, reinterpret_cast<intptr_t>(u"new"), {0, 0}, "a new Value"},
      {UI_editable_Attr, 1, {0, 0}, "Editable stored"},
      {UI_sensitive_Attr, 1, {0, 0}, "Sensitive stored"},
      {UI_undo_buffer_size_Attr, 0, {0, 0}, "no history"},
      {UI_undo_buffer_size_Attr, 2, {1, 1}, "two entries kept"},
  };
  for (const Row& r : rows) {
    const DBHandle c = make();
    ASSERT_EQ(set(c, UI_undo_buffer_size_Attr, 5), 0);
    for (const char16_t* t : {u"1", u"2", u"3"}) replace(c, 0, 0, t);
    // After this undo two entries remain to undo and one to redo. A size of 2 still leaves one of
    // each, as the last row expects. The rows for Editable and Sensitive store the value these
    // attributes have by default: storing it is enough to empty the history.
    ASSERT_EQ(textarea_undo(c), 1);
    ASSERT_EQ(undo_state(c), std::make_pair(1, 1));
    ASSERT_EQ(set(c, r.attribute, r.value), 0);
    EXPECT_EQ(undo_state(c), r.state) << r.why;
  }
}

}  // namespace
}  // namespace ta_tests
