// The List's trail lines: an Activate writes the selected names, reading
// the line back selects them in another List, and the recorded Select,
// Activate and Update replay as the user's own clicks would.
#include "list_fixture.h"
#include "uikernel/classes.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiresources/trail.h"

namespace list_tests {
namespace {

constexpr int kTrailSelect = 3, kTrailActivate = 4, kTrailUpdate = 7;

std::u16string& trail_text() {
  static std::u16string t;
  return t;
}
int keep_line(const WCHAR* text) {
  trail_text() += text;
  return 0;
}

std::vector<std::string>& replayed() {
  static std::vector<std::string> r;
  return r;
}
void note_replayed(void* data, void* action) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  const intptr_t a = reinterpret_cast<intptr_t>(action);
  std::string line = a == kTrailSelect ? "Select" : a == kTrailActivate ? "Activate" : "Update";
  for (const std::string& name : ListTest::strings(c, UI_selected_names_Attr)) line += " " + name;
  replayed().push_back(line);
}

const std::string kFiles =
    "(l.Names \"/d/one.txt\" \"/d/two.txt\" \"/d/three.txt\") "
    "(l.Labels \"One\" \"Two\" \"Three\") ";

TEST_F(ListTest, AnActivatesLineCarriesTheSelectedNamesThereAndBack) {
  const DBHandle from = list(kFiles + "(l.SelectionPolicy 4)");
  const DBHandle to = list(kFiles + "(l.SelectionPolicy 4)");
  ASSERT_NE(from, DB_HANDLE_ERROR);
  ASSERT_NE(to, DB_HANDLE_ERROR);
  static const char* const kPicked[] = {"/d/one.txt", "/d/three.txt"};
  std::string said;
  ASSERT_EQ(modify(from, {UI_selected_names_Attr, 2, word(kPicked)}, &said), 0) << said;
  _ui_trail_reset();
  const ui_trail_writer_fn saved = _ui_trail_set_output_writer(keep_line);
  _ui_trail_set_output(1);
  _ui_trail_start_output(u"app");
  trail_text().clear();
  const auto write = reinterpret_cast<int (*)(DBHandle, int)>(
      reinterpret_cast<void (*)()>(_ui_krn_get_methods(from)->write_trail_data));
  ASSERT_NE(write, nullptr);
  EXPECT_EQ(write(from, kTrailActivate), 0);
  const std::u16string line = trail_text();
  _ui_trail_set_output_writer(saved);
  _ui_trail_reset();
  EXPECT_NE(line.find(u"/d/one.txt"), std::u16string::npos);
  EXPECT_NE(line.find(u"/d/three.txt"), std::u16string::npos);
  EXPECT_EQ(line.find(u"/d/two.txt"), std::u16string::npos);
  const auto read = reinterpret_cast<int (*)(DBHandle, int, const WCHAR**)>(
      reinterpret_cast<void (*)()>(_ui_krn_get_methods(to)->read_trail_data));
  const WCHAR* cursor = line.c_str();
  {
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(read(to, kTrailActivate, &cursor), 0);
  }
  EXPECT_EQ(strings(to, UI_selected_names_Attr),
            (std::vector<std::string>{"/d/one.txt", "/d/three.txt"}));
  EXPECT_EQ(ints(to, UI_selected_items_Attr), (std::vector<int>{0, 2}));
}

TEST_F(ListTest, ReplayedActionsSelectAsThePolicyAllowsAndReportThem) {
  const DBHandle l = list(kFiles + "(l.SelectionPolicy 2) (l.ListType 2)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  replayed().clear();
  for (int action : {kTrailSelect, kTrailActivate, kTrailUpdate})
    _ui_krn_add_action_callback(l, action, note_replayed,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(l)),
                                reinterpret_cast<void*>(static_cast<intptr_t>(action)));
  static const char* const kOne[] = {"/d/two.txt"};
  static const char* const kBoth[] = {"/d/one.txt", "/d/two.txt"};
  static const char* const kNone[] = {"/d/none.txt"};
  EXPECT_EQ(_ui_krn_do_operation(l, UI_replay_action_Op, kTrailSelect, 1, kOne), 0);
  EXPECT_EQ(_ui_krn_do_operation(l, UI_replay_action_Op, kTrailActivate, 1, kOne), 0);
  // A browse list takes one name, and only a known one.
  EXPECT_EQ(_ui_krn_do_operation(l, UI_replay_action_Op, kTrailSelect, 2, kBoth), -1);
  EXPECT_EQ(_ui_krn_do_operation(l, UI_replay_action_Op, kTrailSelect, 1, kNone), -1);
  EXPECT_EQ(_ui_krn_do_operation(l, UI_replay_action_Op, kTrailUpdate, "/d/three.txt", 1), 0);
  pump();
  EXPECT_EQ(replayed(), (std::vector<std::string>{"Select /d/two.txt", "Activate /d/two.txt"}));
  EXPECT_EQ(ints(l, UI_item_states_Attr), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(strings(l, UI_selected_names_Attr), std::vector<std::string>{"/d/two.txt"});
}

}  // namespace
}  // namespace list_tests
