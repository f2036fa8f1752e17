// The mnemonics of a component's labels go into and out of the table
// that holds its mnemonics, one entry per marked label.
#include <set>

#include "comp_fixture.h"
#include "uicomponents/tab_mnemonics.h"
#include "uiresources/key_table.h"

namespace comp_tests {
namespace {

using TabMnemonicsTest = CompTest;

// The keys of the component's mnemonic entries in its owner's table.
std::multiset<int> keys_of(DBHandle c) {
  ui_key_entry** entries = nullptr;
  const int n = _ui_krn_key_entries(_ui_krn_mnemonic_owner(c), &entries);
  // A multiset keeps repeats: a label registered twice would give its key twice and fail the
  // comparisons below, where a plain set would hide it.
  std::multiset<int> keys;
  for (int i = 0; i < n; ++i) {
    // The table belongs to the owner, so entries of other components and of other kinds are passed
    // over.
    if (entries[i]->component == c && entries[i]->kind == UI_KEY_MNEMONIC) keys.insert(entries[i]->key);
  }
  return keys;
}

TEST_P(TabMnemonicsTest, EveryMarkedLabelGivesOneEntryAndLeavesWithIt) {
  const DBHandle l = add(layout_, "titles", "Label");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  // The shown (first) entry marks nothing, so the Label registers none itself.
  const char* names[] = {"plain", "file", "edit", "amp"};
  const char16_t* texts[] = {u"Plain", u"&File", u"&edit", u"A && B"};
  ASSERT_EQ(_ui_krn_modify(l, kNames, 4, names, kLabels, 4, texts, 0), 0);
  // Starting from none, whatever keys_of finds later comes from _ui_tab_set_mnemonics alone.
  ASSERT_TRUE(keys_of(l).empty());

  const std::multiset<int> marked = {_ui_krn_mnemonic_key(u'F'), _ui_krn_mnemonic_key(u'e')};
  ASSERT_EQ(_ui_tab_set_mnemonics(l, 1), 0);
  EXPECT_EQ(keys_of(l), marked) << "a plain label and a doubled mark give none";
  DBHandle found = DB_HANDLE_ERROR;
  int duplicate = -1;
  // The label marks a small e and the lookup asks for a capital E: both must give the same key for
  // the entry to be found.
  EXPECT_EQ(_ui_krn_find_mnemonic(l, _ui_krn_mnemonic_key(u'E'), &found, &duplicate), 1);
  EXPECT_EQ(found, l);
  ASSERT_EQ(_ui_tab_set_mnemonics(l, 1), 0);
  EXPECT_EQ(keys_of(l), marked) << "registering again adds nothing";

  ASSERT_EQ(_ui_tab_set_mnemonics(l, 0), 0);
  EXPECT_TRUE(keys_of(l).empty());
  // Only the return value tells here, since found still holds l from the lookup above.
  EXPECT_EQ(_ui_krn_find_mnemonic(l, _ui_krn_mnemonic_key(u'F'), &found, &duplicate), 0);
}

TEST_P(TabMnemonicsTest, AComponentWithoutLabelsChangesNothing) {
  const DBHandle b = add(layout_, "b", "PushButton", {kLabelText, reinterpret_cast<intptr_t>(u"&Go")});
  ASSERT_NE(b, DB_HANDLE_ERROR);
  const std::multiset<int> before = keys_of(b);
  // The table must hold G beforehand, or the removing pass below would have nothing to take away
  // by mistake.
  ASSERT_EQ(before, std::multiset<int>{_ui_krn_mnemonic_key(u'G')}) << "the button's own mnemonic";
  // Adding goes first and is checked before the removal, which could otherwise undo a wrongly
  // added entry unseen.
  for (int add : {1, 0}) {
    EXPECT_EQ(_ui_tab_set_mnemonics(b, add), 0);
    EXPECT_EQ(keys_of(b), before) << "add " << add;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, TabMnemonicsTest, ::testing::Values(Mode{0, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           // Gives Display0Virtual and Display2Real; gtest needs each suffix to be
                           // unique and free of punctuation.
                           return "Display" + std::to_string(param.param.display) +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });

}  // namespace
}  // namespace comp_tests
