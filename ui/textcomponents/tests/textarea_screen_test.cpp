// The TextArea in a dialog, driven as a user drives it.
#include "textarea_screen_fixture.h"

namespace ta_screen {
namespace {

TEST_F(TextAreaScreenTest, AClickFocusesAndTypingGoesInAtTheCaret) {
  std::string said;
  const DBHandle t = area("(t.Value \"hello\") (t.Columns 20)", &said);
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_GT(get(t, UI_width_Attr), 0);
  click_at(t, row_point(t, 0, textarea_x_of_column(t, 0, 2) + 1));
  EXPECT_EQ(get(t, kCaretPos), 2);
  type("ab");
  EXPECT_EQ(value(t), u"heabllo");
  EXPECT_EQ(get(t, kCaretPos), 4);
}

}  // namespace
}  // namespace ta_screen
