// A Table's trail lines: a Select writes the selected cells' row and column
// names, reading the line back selects the same cells in another table; a
// recorded key comes back as the key pressed.
#include "table_screen_fixture.h"
#include "uikernel/classes.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"

namespace table_screen {
namespace {

std::u16string& trail_text() {
  static std::u16string t;
  return t;
}
int keep_line(const WCHAR* text) {
  trail_text() += text;
  return 0;
}

// What a table writes for an action.
std::u16string written(DBHandle t, int action) {
  _ui_trail_reset();
  const ui_trail_writer_fn saved = _ui_trail_set_output_writer(keep_line);
  _ui_trail_set_output(1);
  _ui_trail_start_output(u"app");
  trail_text().clear();
  const auto write = reinterpret_cast<int (*)(DBHandle, int)>(
      reinterpret_cast<void (*)()>(_ui_krn_get_methods(t)->write_trail_data));
  EXPECT_EQ(write(t, action), 0);
  const std::u16string line = trail_text();
  _ui_trail_set_output_writer(saved);
  _ui_trail_reset();
  return line;
}

int read_back(DBHandle t, int action, const std::u16string& line) {
  const auto read = reinterpret_cast<int (*)(DBHandle, int, const WCHAR**)>(
      reinterpret_cast<void (*)()>(_ui_krn_get_methods(t)->read_trail_data));
  const WCHAR* cursor = line.c_str();
  zvt::CaptureStd quiet(2);
  return read(t, action, &cursor);
}

TEST_F(TableScreenTest, ASelectLineCarriesTheCellsToAnotherTable) {
  const DBHandle from = grid_table(3, 3, kNarrow + "(t.SelectionPolicy 3)");
  const DBHandle to = grid_table(3, 3, kNarrow + "(t.SelectionPolicy 3)");
  ASSERT_NE(from, DB_HANDLE_ERROR);
  ASSERT_NE(to, DB_HANDLE_ERROR);
  static const char* const kPick[] = {"r0", "c1", "r2", "c2"};
  ASSERT_EQ(modify(from, {UI_selected_names_Attr, 4, word(kPick)}), 0);
  ASSERT_EQ(ints(from, UI_selected_items_Attr), (std::vector<int>{1, 8}));
  const std::u16string line = written(from, UI_Select_Action);
  for (const char16_t* name : {u"r0", u"c1", u"r2", u"c2"})
    EXPECT_NE(line.find(name), std::u16string::npos) << std::string(line.begin(), line.end());
  EXPECT_EQ(read_back(to, UI_Select_Action, line), 0);
  EXPECT_EQ(ints(to, UI_selected_items_Attr), (std::vector<int>{1, 8}));
}

TEST_F(TableScreenTest, AKeyLineComesBackAsTheKeyPressed) {
  const DBHandle from = grid_table(2, 2, kNarrow);
  const DBHandle to = grid_table(2, 2, kNarrow);
  ASSERT_NE(from, DB_HANDLE_ERROR);
  const int k = (65 << 16) | 'a' | 0x02000000;
  _ui_attr_modify_int(from, UI_key_pressed_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(k)));
  const std::u16string line = written(from, UI_Key_Action);
  EXPECT_FALSE(line.empty());
  EXPECT_EQ(read_back(to, UI_Key_Action, line), 0);
  EXPECT_EQ(get(to, UI_key_pressed_Attr), k);
}

}  // namespace
}  // namespace table_screen

namespace table_screen {
namespace {

TEST_F(TableScreenTest, AReplayedSelectionShowsEachClickWithThePointer) {
  const DBHandle t = grid_table(20, 2, kNarrow + "(t.SelectionPolicy 4) (t.VisibleRows 5)");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  click(cell_point(t, 1));
  ASSERT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{1}));
  const DBHandle bar = _ui_krn_get_sub_component(t, 1);
  ASSERT_NE(bar, DB_HANDLE_ERROR);
  const int bar_before = get(bar, UI_integer_Attr);
  watch(t, {UI_Select_Action});
  static const char* const kPairs[] = {"r0", "c1", "r15", "c0"};
  std::string said;
  ASSERT_EQ(op(t, UI_replay_action_Op, {UI_Select_Action, 4, word(kPairs)}, &said), 0) << said;
  EXPECT_EQ(ints(t, UI_selected_items_Attr), (std::vector<int>{1, 30}));
  EXPECT_EQ(seen(), (std::vector<std::string>{"Select 1 30"}));
  // Row 15 came into view through the bar, and the pointer stands on it.
  EXPECT_GT(get(t, UI_vert_scroll_Attr), 0);
  EXPECT_NE(get(bar, UI_integer_Attr), bar_before);
  POINT at{};
  GetCursorPos(&at);
  const POINT want = cell_point(t, 30);
  EXPECT_LE(std::abs(at.x - want.x), 1);
  EXPECT_LE(std::abs(at.y - want.y), 1);
}

}  // namespace
}  // namespace table_screen
