// The List's trail lines: an Activate writes the selected names, reading
// the line back selects them in another List, and the recorded Select,
// Activate and Update replay as the user's own clicks would, drags and
// column selections as they were recorded.
#include "list_fixture.h"
#include "uikernel/action_ids.h"
#include "uikernel/classes.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiresources/trail.h"

namespace list_tests {
namespace {

// These ids go unchanged to the trail methods, the callback registration and the replay operation,
// so one value has to mean the same action in all three.
constexpr int kTrailSelect = 3, kTrailActivate = 4, kTrailUpdate = 7;

// One string for the whole process; a test that reads it has to clear it first.
std::u16string& trail_text() {
  static std::u16string t;
  return t;
}
// Appends instead of assigning, so text handed over in several calls still ends up as one string.
int keep_line(const WCHAR* text) {
  trail_text() += text;
  return 0;
}

std::vector<std::string>& replayed() {
  static std::vector<std::string> r;
  return r;
}
// The callback data is the List's handle and the action number, both packed into pointers where
// the callback is registered. The names are read while the callback runs, so an entry such as
// "Select /d/two.txt" shows the selection as a callback finds it.
void note_replayed(void* data, void* action) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  const intptr_t a = reinterpret_cast<intptr_t>(action);
  std::string line = a == kTrailSelect ? "Select" : a == kTrailActivate ? "Activate" : "Update";
  for (const std::string& name : ListTest::strings(c, UI_selected_names_Attr)) line += " " + name;
  replayed().push_back(line);
}

// Names and labels differ on purpose: a result holding "/d/two.txt" can come only from the names,
// never from the label "Two".
const std::string kFiles =
    "(l.Names \"/d/one.txt\" \"/d/two.txt\" \"/d/three.txt\") "
    "(l.Labels \"One\" \"Two\" \"Three\") ";

TEST_F(ListTest, AnActivatesLineCarriesTheSelectedNamesThereAndBack) {
  const DBHandle from = list(kFiles + "(l.SelectionPolicy 4)");
  const DBHandle to = list(kFiles + "(l.SelectionPolicy 4)");
  ASSERT_NE(from, DB_HANDLE_ERROR);
  ASSERT_NE(to, DB_HANDLE_ERROR);
  // The first and the last item, with a gap between them: the written line must leave out two.txt,
  // and the reading List must end up with the indices 0 and 2, not a range.
  static const char* const kPicked[] = {"/d/one.txt", "/d/three.txt"};
  std::string said;
  ASSERT_EQ(modify(from, {UI_selected_names_Attr, 2, word(kPicked)}, &said), 0) << said;
  _ui_trail_reset();
  const ui_trail_writer_fn saved = _ui_trail_set_output_writer(keep_line);
  _ui_trail_set_output(1);
  _ui_trail_start_output(u"app");
  // Cleared only after the output has started, so that anything written by the start is dropped
  // and the string holds just what the write call below adds.
  trail_text().clear();
  // The method table keeps the entry under another function type, so it is cast back to the
  // signature used for the call. The step through void (*)() avoids the compiler's warning about
  // mismatched function types.
  const auto write = reinterpret_cast<int (*)(DBHandle, int)>(
      reinterpret_cast<void (*)()>(_ui_krn_get_methods(from)->write_trail_data));
  ASSERT_NE(write, nullptr);
  EXPECT_EQ(write(from, kTrailActivate), 0);
  // Copied here because the read below walks this text through a pointer; the copy has to stay
  // alive and unchanged until then.
  const std::u16string line = trail_text();
  _ui_trail_set_output_writer(saved);
  _ui_trail_reset();
  EXPECT_NE(line.find(u"/d/one.txt"), std::u16string::npos);
  EXPECT_NE(line.find(u"/d/three.txt"), std::u16string::npos);
  EXPECT_EQ(line.find(u"/d/two.txt"), std::u16string::npos);
  const auto read = reinterpret_cast<int (*)(DBHandle, int, const WCHAR**)>(
      reinterpret_cast<void (*)()>(_ui_krn_get_methods(to)->read_trail_data));
  // Passed by address, so the reader can move it along the line.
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
  // The record is shared by the process, so entries from an earlier run would otherwise count
  // here.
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
  // Update takes a name and a state, where Select and Activate take a count and an array of names.
  // three.txt is item 2, so state 1 gives the item states 0, 0, 1.
  EXPECT_EQ(_ui_krn_do_operation(l, UI_replay_action_Op, kTrailUpdate, "/d/three.txt", 1), 0);
  pump();
  // Update has a callback too, so this also checks that its replay reports nothing, and that the
  // two refused Selects added no entry.
  EXPECT_EQ(replayed(), (std::vector<std::string>{"Select /d/two.txt", "Activate /d/two.txt"}));
  EXPECT_EQ(ints(l, UI_item_states_Attr), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(strings(l, UI_selected_names_Attr), std::vector<std::string>{"/d/two.txt"});
}

// A played line first opens what leads to the List: here the
// ScrolledLayout holding it scrolls towards it.
TEST_F(ListTest, AReplayedLineShowsTheListWhereItLies) {
  // The counter outlives the test body, so a repeated run in the same process gets a new dialog
  // name: scrolled1, then scrolled2.
  static int count = 0;
  const std::string name = "scrolled" + std::to_string(++count);
  const std::string text = "(Dialog " + name +
                           " (Components (ScrolledLayout sl)) (Resources (.Layout (Grid (Rows 1) (Cols 1) sl))))\n"
                           "(ScrLayout sl (Components (List l)) (Resources (.Names \"a\" \"b\" \"c\" \"d\")"
                           " (.VisibleRows 2) (l.Names \"x\") (l.VisibleRows 1)))";
  DBHandle d = DB_HANDLE_ERROR;
  {
    zvt::CaptureStd capture(2);
    d = _ui_mgr_create_device_from_string(name.c_str(), (name + ".res").c_str(), text.c_str(), 0);
    ASSERT_NE(d, DB_HANDLE_ERROR) << capture.text();
    devices_.push_back(d);
    _ui_mgr_manage(name.c_str());
    pump();
  }
  // The layout repeats its List for each of its four names and shows two at a time, so l.d is the
  // List of the last one and starts out of view.
  const DBHandle sl = find(d, "sl"), last = find(d, "l.d");
  ASSERT_NE(sl, DB_HANDLE_ERROR);
  ASSERT_NE(last, DB_HANDLE_ERROR);
  // Where the last List shows, from the ScrolledLayout's top.
  const auto offset = [&] {
    POINT area{}, at{};
    if (shown_in(sl, &area) == nullptr || shown_in(last, &at) == nullptr) return -1;
    return static_cast<int>(at.y - area.y);
  };
  const int before = offset();
  ASSERT_GE(before, get(sl, UI_height_Attr)) << "the last List lies below what shows";
  static const int kFirstColumn[] = {0};
  // Column selections pass the array first and the count second, the reverse of Select and
  // Activate.
  EXPECT_EQ(_ui_krn_do_operation(last, UI_replay_action_Op, UI_ColumnSelect_Action, kFirstColumn, 1), 0);
  pump();
  EXPECT_LT(offset(), before) << "scrolled towards it";
}

TEST_F(ListTest, ReplayedDragsAndColumnSelectsSetWhatTheyRecorded) {
  std::string names;
  for (int i = 0; i < 12; ++i) names += " \"i" + std::to_string(i) + "\"";
  const DBHandle l = list("(l.Names" + names + ") (l.Labels" + names +
                          ") (l.ListType 1) (l.TabStops 6) (l.VisibleRows 3)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  // Matches the three visible rows: with the scroll position at 5, items 5, 6 and 7 are shown.
  const auto shown = [&](int item) {
    const int top = get(l, kVScrollPos);
    return item >= top && item < top + 3;
  };
  ASSERT_FALSE(shown(7));
  EXPECT_EQ(_ui_krn_do_operation(l, UI_replay_action_Op, UI_Drag_Action, 7), 0);
  EXPECT_EQ(get(l, UI_drag_item_index_Attr), 7);
  EXPECT_TRUE(shown(7)) << get(l, kVScrollPos);
  for (int action : {UI_Drop_Action, UI_DragOver_Action, UI_DragEnter_Action}) {
    SCOPED_TRACE(action);
    // Each item lies out of view of the one before, so each replay has to scroll. With 7 in view
    // the top is at least 5, which hides 1; with 1 in view the rows end at 3 or earlier, which
    // hides 10; with 10 in view the top is at least 8, which hides 4.
    const int item = action == UI_Drop_Action ? 1 : action == UI_DragOver_Action ? 10 : 4;
    EXPECT_EQ(_ui_krn_do_operation(l, UI_replay_action_Op, action, item), 0);
    EXPECT_EQ(get(l, UI_drop_item_index_Attr), item);
    EXPECT_TRUE(shown(item)) << get(l, kVScrollPos);
  }
  {
    // Over nothing the pointer goes back to where the drag began, which
    // makes the cursors.
    zvt::CaptureStd quiet(2);
    EXPECT_EQ(_ui_krn_do_operation(l, UI_replay_action_Op, UI_DragOver_Action, -1), 0);
  }
  EXPECT_EQ(get(l, UI_drop_item_index_Attr), -1);
  static const int kSecond[] = {1};
  EXPECT_EQ(_ui_krn_do_operation(l, UI_replay_action_Op, UI_ColumnSelect_Action, kSecond, 1), 0);
  EXPECT_EQ(ints(l, UI_selected_columns_Attr), std::vector<int>{1});
  {
    zvt::CaptureStd quiet(2);
    // A count of two without an array is refused, and column 1 from the replay before must stay
    // selected.
    EXPECT_EQ(_ui_krn_do_operation(l, UI_replay_action_Op, UI_ColumnSelect_Action, nullptr, 2),
              -1);
  }
  EXPECT_EQ(ints(l, UI_selected_columns_Attr), std::vector<int>{1});
}

}  // namespace
}  // namespace list_tests
