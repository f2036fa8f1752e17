// The bands around a dialog's grid: the standard buttons in rows or
// columns with their separator, the menu bar, and the dialog's size groups.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "comp_fixture.h"
#include "uicomponents/dialog_buttons.h"

namespace dialog_buttons_tests {

using comp_tests::CompTest;
using comp_tests::Mode;

// These are attribute ids, used with get, set and the attribute lookup. They have to match the ids
// the dialog code stores under, since a wrong one would read an unrelated attribute.
constexpr int kVisible = 3, kOrientation = 20, kWidth = 70, kHeight = 71, kMinWidth = 192, kMinHeight = 193,
              kStdButtonCnt = 577, kMenubarOffset = 578, kStdSeparator = 608, kX = 749, kY = 750;

// Builds a band of standard buttons on the base fixture's dlg_. The button sizes are fixed here so
// that the expected positions in the tests can be worked out by hand.
class ButtonsTest : public CompTest {
 protected:
  // The provider is in place before the base set-up and is withdrawn after the base tear-down, so
  // MenuBar stays available for as long as the base fixture's dialog exists.
  void SetUp() override {
    _ui_krn_set_class_provider(13, comp_tests::dialog_setup);  // MenuBar
    CompTest::SetUp();
  }
  void TearDown() override {
    CompTest::TearDown();
    _ui_krn_set_class_provider(13, nullptr);
  }
  // n StdButtons 60 wide (the group's width) and 20 high, and the standard
  // separator 4 thick.
  std::vector<DBHandle> buttons(int n) {
    std::vector<DBHandle> out;
    for (int i = 0; i < n; ++i) {
      // The names b0, b1 and so on are reused by the next call, so a test that calls this again on
      // the same dialog destroys the earlier buttons first. A failed add is reported with EXPECT
      // because ASSERT cannot be used in a function that returns a value.
      const DBHandle b = add(dlg_, ("b" + std::to_string(i)).c_str(), "StdButton");
      EXPECT_NE(b, DB_HANDLE_ERROR);
      set(b, kHeight, 20);
      out.push_back(b);
    }
    // The group answers the largest width recorded so far. Repeated calls with 60 therefore keep
    // answering 60.
    EXPECT_EQ(_ui_dialog_group_width(dlg_, UI_STD_BUTTON_GROUP, 60), 60);
    std::string err;
    int counted = 0;
    // Counting also creates the separator, so it has to come before the lookup below. The captured
    // text is shown if the count is wrong.
    err = comp_tests::stderr_of([&] { counted = _ui_count_std_buttons(dlg_); });
    EXPECT_EQ(counted, n) << err;
    separator_ = separator();
    if (n > 0) {
      // Both sides are set to 4 because the thickness is the height when the buttons lie in rows
      // and the width when they stand in columns.
      EXPECT_NE(separator_, DB_HANDLE_ERROR);
      set(separator_, kHeight, 4);
      set(separator_, kWidth, 4);
    }
    return out;
  }
  DBHandle separator() const {
    // The dialog stores the separator by name. A null or empty name means there is none, and
    // DB_HANDLE_ERROR stands for that.
    const char* name = static_cast<const char*>(_ui_attr_retrieve_ptr(dlg_, kStdSeparator));
    if (name == nullptr || *name == 0) return DB_HANDLE_ERROR;
    return db_subkey_by_name(dlg_, name);
  }
  static std::pair<int, int> at(DBHandle c) { return {get(c, kX), get(c, kY)}; }
  DBHandle separator_ = DB_HANDLE_ERROR;
};

TEST_P(ButtonsTest, ButtonsFillRowsOrColumnsAndTheLastUsesTheFirstSlots) {
  // Cell 64 by 24 (the separator's 4 added); a row of three needs 196.
  struct Case {
    int orientation, n;
    std::vector<int> rect, rest;
    std::vector<std::pair<int, int>> places;
    std::pair<int, int> separator_at;
    const char* why;
  };
  // Rectangles are x, y, width, height. In the first case two rows take (2 + 1) × 24 − 4 = 68, so
  // 300 becomes 232 and the separator sits at 232. In the second, one row takes 44: 100 becomes
  // 56, and the separator is at 5 + 56 = 61. In the third, two columns take 4 + 2 × 64 = 132, so
  // the width 300 becomes 168.
  const Case cases[] = {
      {0, 5, {0, 0, 200, 300}, {0, 0, 200, 232}, {{1, 244}, {68, 244}, {135, 244}, {1, 268}, {68, 268}},
       {0, 232}, "three per row: the second row holds two in the first two slots"},
      {0, 1, {10, 5, 10, 100}, {10, 5, 10, 56}, {{-17, 73}}, {10, 61}, "no room: still one per row"},
      {1, 5, {0, 0, 300, 80}, {0, 0, 168, 80}, {{173, 4}, {173, 28}, {173, 52}, {239, 4}, {239, 28}}, {168, 0},
       "three per column, two columns at the right"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    set(dlg_, kOrientation, c.orientation);
    const std::vector<DBHandle> b = buttons(c.n);
    std::vector<int> r = c.rect;
    // The rectangle is passed in and out: the call cuts the band off it, and what remains is
    // compared with rest.
    const int arranged = c.orientation != 0 ? _ui_dialog_arrange_vertically(dlg_, c.n, 1, r.data())
                                            : _ui_dialog_arrange_horizontally(dlg_, c.n, 1, r.data());
    EXPECT_EQ(arranged, 0);
    EXPECT_EQ(r, c.rest);
    for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(at(b[i]), c.places[i]) << i;
    EXPECT_EQ(at(separator_), c.separator_at);
    // The dialog is shared by the cases, so leftover buttons would clash with the next names and
    // spoil its count.
    for (DBHandle button : b) ASSERT_EQ(_ui_krn_destroy_tree(button), 0);
  }
}

TEST_P(ButtonsTest, MeasuringGrowsTheDialogByTheBand) {
  buttons(5);
  set(dlg_, kMinWidth, 50);
  set(dlg_, kMinHeight, 40);
  set(dlg_, kWidth, 200);
  set(dlg_, kHeight, 100);
  int r[4] = {};
  ASSERT_EQ(_ui_adjust_dialog(dlg_, 0, r), 0);
  // Three per row (196 of 200), two rows: (2 + 1) × 24 − 4 = 68 more.
  EXPECT_EQ(get(dlg_, kMinWidth), 196);
  EXPECT_EQ(get(dlg_, kMinHeight), 40 + 68);
  EXPECT_EQ(get(dlg_, kHeight), 100 + 68);
  set(dlg_, kOrientation, 1);
  set(dlg_, kMinHeight, 40);
  set(dlg_, kHeight, 80);
  ASSERT_EQ(_ui_adjust_dialog(dlg_, 0, r), 0);
  // Three per column (76 of 80), two columns: 4 + 2 × 64 = 132 more.
  EXPECT_EQ(get(dlg_, kMinWidth), 196 + 132);
  // The minimum width was not reset, so the 132 is added to the 196 from the first pass. The
  // minimum height is not a sum here: it rises from 40 to the 76 the column needs.
  EXPECT_EQ(get(dlg_, kMinHeight), 3 * 24 + 4);
  EXPECT_EQ(get(dlg_, kWidth), 200 + 132);
}

TEST_P(ButtonsTest, CountingKeepsTheSeparatorInStepAndRefusesASecondMenuBar) {
  buttons(2);
  EXPECT_EQ(get(dlg_, kStdButtonCnt), 2);
  EXPECT_EQ(get(dlg_, kMenubarOffset), 0);
  const DBHandle bar = add(dlg_, "bar", "MenuBar");
  ASSERT_NE(bar, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_count_std_buttons(dlg_), 2);
  EXPECT_EQ(get(dlg_, kMenubarOffset), 1) << "the dialog's own menu bar";
  ASSERT_NE(add(dlg_, "bar2", "MenuBar"), DB_HANDLE_ERROR);
  // The third button makes the failed count visible: had it been stored, the attribute would read
  // 3 instead of 2.
  ASSERT_NE(add(dlg_, "b9", "StdButton"), DB_HANDLE_ERROR);
  int counted = 0;
  const std::string err = comp_tests::stderr_of([&] { counted = _ui_count_std_buttons(dlg_); });
  EXPECT_EQ(counted, -1);
  EXPECT_NE(err.find("Duplicate Menubar found for dialog dlg"), std::string::npos) << err;
  EXPECT_EQ(get(dlg_, kStdButtonCnt), 2) << "unchanged";
  // Without buttons the separator goes.
  for (const char* name : {"b0", "b1", "b9", "bar2"}) {
    ASSERT_EQ(_ui_krn_destroy_tree(db_subkey_by_name(dlg_, name)), 0);
  }
  // The handle is kept before counting, because the name is gone afterwards and the check below
  // must show that the component itself was deleted.
  const DBHandle old_separator = separator();
  ASSERT_NE(old_separator, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_count_std_buttons(dlg_), 0);
  EXPECT_EQ(separator(), DB_HANDLE_ERROR);
  EXPECT_EQ(db_key_is_valid(old_separator), 0);
  // An invisible menu bar takes no room and leaves the offset alone.
  set(bar, kVisible, 0);
  set(dlg_, kMenubarOffset, 7);
  // The offset was set to 7, which differs from the 0 and 1 seen above, so any write by the call
  // would show.
  int r[4] = {0, 0, 100, 50};
  EXPECT_EQ(_ui_dialog_position_menubar(dlg_, 1, r), 0);
  EXPECT_EQ(get(dlg_, kMenubarOffset), 7);
  EXPECT_EQ(std::vector<int>(r, r + 4), (std::vector<int>{0, 0, 100, 50}));
}

TEST_P(ButtonsTest, SizeGroupsKeepTheLargestSizePerGroup) {
  const DBHandle label = add(layout_, "l", "Label");
  struct Case {
    int group, size, expect;
    bool height;
  };
  // The order matters, since each answer depends on the sizes before it. In group 5 the widths 30,
  // 20, 45 answer 30, 30, 45; group 6 starts afresh, heights are kept apart from widths, and a
  // size of 0 reads the 45 without changing it.
  const Case cases[] = {{5, 30, 30, false}, {5, 20, 30, false}, {5, 45, 45, false}, {6, 10, 10, false},
                        {5, 12, 12, true},  {5, 0, 45, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.height ? _ui_dialog_group_height(label, c.group, c.size) : _ui_dialog_group_width(label, c.group, c.size),
              c.expect)
        << c.group << " " << c.size;
  }
  // The kernel's size groups reach the dialog's.
  EXPECT_EQ(ui_platform_upcalls_current()._ui_dlg_width_group_size(dlg_, 6, 0), 10);
}

// The expected numbers above have to hold in both modes.
INSTANTIATE_TEST_SUITE_P(Modes, ButtonsTest, ::testing::Values(Mode{0, false}, Mode{2, false}));

}  // namespace dialog_buttons_tests
