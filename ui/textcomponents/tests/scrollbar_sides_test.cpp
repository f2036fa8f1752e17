// Which scroll bars ScrollBarPosition gives a scrolling text component, left
// to right and mirrored for right to left.
#include "textarea_fixture.h"
#include "uitextcomponents/scrollbar_sides.h"

namespace ta_tests {
namespace {

// Positions 1 to 9 follow the numeric keypad: 2 and 8 give the horizontal bar, 4 and 6 the
// vertical one, corners both, 5 neither. Reading order 1 swaps left and right, so 1 is used as 3
// and 4 as 6, while 2, 5 and 8 stay. Values outside the keypad give no bars and come back
// unchanged.
TEST_P(TextAreaTest, ScrollBarPositionGivesTheBarsOfItsKeypadKey) {
  struct Row {
    int position, reading_order;
    bool horizontal, vertical;
    int used;
  } const rows[] = {
      {1, 0, true, true, 1},   {2, 0, true, false, 2},    {3, 0, true, true, 3},
      {4, 0, false, true, 4},  {5, 0, false, false, 5},   {6, 0, false, true, 6},
      {7, 0, true, true, 7},   {8, 0, true, false, 8},    {9, 0, true, true, 9},
      {0, 0, false, false, 0}, {10, 0, false, false, 10}, {-1, 1, false, false, -1},
      {1, 1, true, true, 3},   {3, 1, true, true, 1},     {4, 1, false, true, 6},
      {6, 1, false, true, 4},  {8, 1, true, false, 8},    {9, 1, true, true, 7},
      {7, 1, true, true, 9},   {5, 1, false, false, 5},   {9, 0, true, true, 9},
  };
  const DBHandle c = make();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.position) + "/" + std::to_string(row.reading_order));
    _ui_attr_modify_int(c, UI_scroll_bar_position_Attr,
                        reinterpret_cast<const void*>(static_cast<intptr_t>(row.position)));
    _ui_attr_modify_int(c, UI_reading_order_Attr,
                        reinterpret_cast<const void*>(static_cast<intptr_t>(row.reading_order)));
    // Both start as the opposite of what is expected, so a result left unwritten fails the case.
    bool horizontal = !row.horizontal, vertical = !row.vertical;
    EXPECT_EQ(_ui_comp_scroll_bar_sides(c, &horizontal, &vertical), row.used);
    EXPECT_EQ(horizontal, row.horizontal);
    EXPECT_EQ(vertical, row.vertical);
  }
  // Null outputs are allowed. The 9 comes from the last row above, which leaves position 9 with
  // reading order 0.
  EXPECT_EQ(_ui_comp_scroll_bar_sides(c, nullptr, nullptr), 9);
}

}  // namespace
}  // namespace ta_tests
