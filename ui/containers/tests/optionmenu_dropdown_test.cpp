// The OptionMenu's drop-down and input: where the list opens against the
// monitor, when it slides in, the keys, the wheel and type-ahead with the
// actions they deliver, and trail lines whose values are out of range.
#include "optionmenu_internal.h"
#include "optm_fixture.h"
#include "plat/crtfile.h"
#include "plat/metrics.h"
#include "plat/wm_input.h"
#include "testkit/tempdir.h"
#include "uicontainers/optionmenu.h"
#include "uikernel/op_ids.h"
#include "uikernel/classes.h"
#include "uikernel/relations.h"
#include "uikernel/event_loop.h"
#include "uikernel/global_upcalls.h"
#include "uiplatform/dragdrop.h"
#include "uiresources/trail.h"
#include "uiresources/trailcoord.h"

namespace optm_tests {
namespace {

TEST(OptionMenuPlacement, TheListOpensBelowAboveOrOnTheLargerSideShrunk) {
  const struct {
    int top, bottom, height, area_top, area_height;
    optm::placement want;
  } cases[] = {
      // Fits below.
      {100, 120, 80, 0, 600, {120, 80}},
      // Does not fit below, fits above.
      {500, 520, 100, 0, 600, {400, 100}},
      // Fits neither: more room below, shrunk to it.
      {200, 220, 500, 0, 600, {220, 380}},
      // Fits neither: more room above, from the area's top.
      {380, 400, 500, 0, 600, {0, 380}},
      // A monitor not at 0.
      {-100, -80, 60, -300, 300, {-80, 60}},
      // Reaching the area's bottom exactly counts as not fitting below.
      {100, 120, 480, 0, 600, {120, 480}},
      {500, 520, 80, 0, 600, {420, 80}},
  };
  for (const auto& t : cases) {
    const optm::placement got = optm::place_drop_down(t.top, t.bottom, t.height, t.area_top, t.area_height);
    EXPECT_EQ(got.y, t.want.y) << t.top << " " << t.height;
    EXPECT_EQ(got.height, t.want.height) << t.top << " " << t.height;
  }
}

const char* const kFruit =
    "(om.Names \"p\" \"q\" \"r\" \"s\") (om.Labels \"Apple\" \"Avocado\" \"Banana\" \"Apricot\") ";

int wheel(DBHandle om, int key_id) {
  DBHandle target = DB_HANDLE_ERROR;
  return _ui_krn_mousewheel(om, 1, 1, key_id << 16, 5, &target);
}

TEST_P(OptionMenuTest, AWheelTurnMovesOneItemWhateverItsCount) {
  const DBHandle om = option(kFruit);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  bind(om, {UI_Select_Action, UI_Trigger_Action});
  wheel(om, optm::kDown);
  pump();
  wheel(om, optm::kDown);
  pump();
  // Up on the first item is used and changes nothing.
  EXPECT_EQ(seen(), (std::vector<std::string>{"Select=q", "Select=r"}));
  seen().clear();
  for (int i = 0; i < 3; ++i) {
    wheel(om, optm::kUp);
    pump();
  }
  EXPECT_EQ(seen(), (std::vector<std::string>{"Select=q", "Select=p"}));
  // An insensitive one turns nothing.
  seen().clear();
  EXPECT_EQ(modify(om, UI_sensitive_Attr, 0), "");
  wheel(om, optm::kDown);
  pump();
  EXPECT_TRUE(seen().empty());
  EXPECT_EQ(selected(om), "p");
}

TEST_P(OptionMenuTest, ATypedLetterCyclesThroughTheLabelsStartingWithIt) {
  const DBHandle om = option(kFruit);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  bind(om, {UI_Select_Action});
  std::vector<std::string> chosen;
  for (char16_t ch : {u'a', u'A', u'a', u'b', u'z'}) {
    optm::key(om, ch);
    pump();
    chosen.push_back(selected(om));
  }
  // Wrapping after the last; a letter no label starts with changes nothing.
  EXPECT_EQ(chosen, (std::vector<std::string>{"q", "s", "p", "r", "r"}));
  EXPECT_EQ(seen(), (std::vector<std::string>{"Select=q", "Select=s", "Select=p", "Select=r"}));
}

TEST_P(OptionMenuTest, EscapeNeverSelectsAndReturnAlwaysDoes) {
  const DBHandle om = option(kFruit);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  bind(om, {UI_Select_Action, UI_Trigger_Action, UI_Open_Action, UI_Close_Action});
  // Open, move twice, Escape: the items passed over trigger, nothing is
  // selected and the choice goes back.
  EXPECT_EQ(optm::key(om, (optm::kDown << 16) | (optm::kAlt << 24)), 1);
  pump();
  EXPECT_EQ(get(om, UI_shown_Attr), 1);
  for (int i = 0; i < 2; ++i) {
    optm::key(om, optm::kDown << 16);
    pump();
  }
  EXPECT_EQ(optm::key(om, optm::kEscape << 16), 1);
  pump();
  EXPECT_EQ(get(om, UI_shown_Attr), 0);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Open=p", "Trigger=q", "Trigger=r", "Close=p"}));
  // Both the list and the choice go back to what they were.
  EXPECT_EQ(optm::popup_selected(om), 0);
  EXPECT_EQ(selected(om), "p");
  EXPECT_EQ(value(om), u"Apple");
  // Escape on a closed one is not used.
  EXPECT_EQ(optm::key(om, optm::kEscape << 16), 0);
  // Return on the open list selects the item even when it is unchanged.
  seen().clear();
  const char* first = "p";
  ASSERT_EQ(_ui_krn_class_modify(om, UI_selected_names_Attr, 1, &first, 0), 0);
  EXPECT_EQ(optm::key(om, optm::kF4 << 16), 1);
  pump();
  EXPECT_EQ(optm::key(om, optm::kReturn << 16), 1);
  pump();
  EXPECT_EQ(get(om, UI_shown_Attr), 0);
  EXPECT_EQ(seen(), (std::vector<std::string>{"Open=p", "Close=p", "Select=p"}));
}

TEST_P(OptionMenuTest, NoItemsUseNoNavigationKeys) {
  const DBHandle om = option("");
  ASSERT_NE(om, DB_HANDLE_ERROR);
  for (int id : {optm::kUp, optm::kDown, optm::kPageUp, optm::kPageDown, optm::kHome, optm::kEnd,
                 optm::kReturn, optm::kSpace})
    EXPECT_EQ(optm::key(om, id << 16), 0) << id;
}

struct TrailCase {
  const char* value;
  int integer;          // Integer after the line
  const char* message;  // said, "" for nothing
};

TEST_P(OptionMenuTest, TrailLinesBeyondTheRangeAreRefused) {
  const DBHandle om = option("(om.InputType 2) (om.MinInteger 0) (om.MaxInteger 10) (om.Integers 1 2 3) "
                             "(om.Integer 2)");
  ASSERT_NE(om, DB_HANDLE_ERROR);
  bind(om, {UI_Update_Action});
  const std::string device = db_key_name(_ui_krn_get_device(om));
  const TrailCase cases[] = {
      {"\"3\"", 3, ""},
      {"\"7\"", 7, ""},
      {"\"11\"", 7, "Invalid integer value 11 for attribute: Integer"},
      {"\"-4000000000\"", 7, "Invalid integer value -4000000000 for attribute: Integer"},
      // Expressions count by their value.
      {"\"2*3\"", 6, ""},
      {"\"5+7\"", 6, "Invalid integer value 12 for attribute: Integer"},
      {"\"sqrt(-1)\"", 6, "Invalid trail file data"},
      {"\"1\nlater lines\"", 1, ""},
  };
  for (const TrailCase& t : cases) {
    SCOPED_TRACE(t.value);
    const std::string line = "~ Update `" + device + "` `om` " + t.value + "\n";
    const std::u16string wide(line.begin(), line.end());
    zvt::CaptureStd capture(2);
    _ui_trail_replay_line(wide.c_str());
    pump();
    const std::string said = capture.text();
    int integer = 0;
    ASSERT_EQ(_ui_krn_class_inquire(om, UI_integer_Attr, &integer, 0), 0);
    EXPECT_EQ(integer, t.integer);
    if (*t.message == 0) {
      EXPECT_EQ(said.find("Invalid"), std::string::npos) << said;
    } else {
      EXPECT_NE(said.find(t.message), std::string::npos) << said;
    }
  }
}

TEST_P(OptionMenuTest, ASelectLineFromATrailChoosesAndTells) {
  const DBHandle om = option(kFruit);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  bind(om, {UI_Select_Action});
  const std::string device = db_key_name(_ui_krn_get_device(om));
  const std::string line = "~ Select `" + device + "` `om` 1 `r`\n";
  const std::u16string wide(line.begin(), line.end());
  _ui_trail_replay_line(wide.c_str());
  pump();
  EXPECT_EQ(selected(om), "r");
  EXPECT_EQ(value(om), u"Banana");
  EXPECT_EQ(get(om, UI_shown_Attr), 0);
  EXPECT_EQ(seen(), std::vector<std::string>{"Select=r"});
}

// An Open line tells the application as the press did; a Close line
// closes a list that is open.
TEST_P(OptionMenuTest, OpenLinesTellAndCloseLinesClose) {
  const DBHandle om = option(kFruit);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  bind(om, {UI_Open_Action, UI_Close_Action});
  const std::string device = db_key_name(_ui_krn_get_device(om));
  const auto replay = [&](const char* action) {
    const std::string line = std::string("~ ") + action + " `" + device + "` `om`\n";
    const std::u16string wide(line.begin(), line.end());
    _ui_trail_replay_line(wide.c_str());
    pump();
  };
  replay("Open");
  EXPECT_EQ(seen(), std::vector<std::string>{"Open=p"});
  seen().clear();
  ASSERT_EQ(_ui_krn_class_do_operation(om, UI_show_drop_down_Op), 0);
  pump();
  const int opened = get(om, UI_shown_Attr);
  EXPECT_EQ(opened, windowed() ? 1 : 0);
  replay("Close");
  EXPECT_EQ(get(om, UI_shown_Attr), 0);
  // Only a realized component opens; the Close line's action is told too.
  if (opened != 0) {
    EXPECT_EQ(seen(), (std::vector<std::string>{"Open=p", "Close=p", "Close=p"}));
  } else {
    EXPECT_EQ(seen(), std::vector<std::string>{"Close=p"});
  }
}

// A replayed command opens the list as a press would, and a replayed
// Trigger enters its item in the open list.
TEST_P(OptionMenuTest, ReplayedOpenAndTriggerOpenTheList) {
  const DBHandle om = option(kFruit);
  ASSERT_NE(om, DB_HANDLE_ERROR);
  // No Delay: the pointer jumps to the button and the replay does not wait
  // (the virtual clock stands still here).
  const DBHandle desktop = _ui_krn_get_desktop();
  const int delay = get(desktop, UI_delay_Attr);
  _ui_attr_modify_int(desktop, UI_delay_Attr, reinterpret_cast<const void*>(intptr_t{0}));
  bind(om, {UI_Open_Action});
  ASSERT_EQ(_ui_krn_class_do_operation(om, UI_replay_action_Op, UI_Trigger_Action, 7), 0);
  EXPECT_EQ(get(om, UI_shown_Attr), 0) << "no such item";
  EXPECT_EQ(get(om, UI_last_entered_item_id_Attr), 7);
  ASSERT_EQ(_ui_krn_class_do_operation(om, UI_replay_action_Op, UI_Trigger_Action, 2), 0);
  pump();
  EXPECT_EQ(get(om, UI_shown_Attr), 1);
  EXPECT_EQ(get(om, UI_last_entered_item_id_Attr), 2);
  EXPECT_EQ(seen(), std::vector<std::string>{"Open=p"});
  // Open again while open changes nothing.
  ASSERT_EQ(_ui_krn_class_do_operation(om, UI_replay_action_Op, UI_Open_Action), 0);
  pump();
  EXPECT_EQ(get(om, UI_shown_Attr), 1);
  EXPECT_EQ(seen(), std::vector<std::string>{"Open=p"});
  _ui_krn_class_do_operation(om, UI_menu_close_Op);
  pump();
  _ui_attr_modify_int(desktop, UI_delay_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(delay)));
}

// A replayed drag over an item opens the list under it with that item as
// the drop target; one over no item leaves the list closed.
TEST_P(OptionMenuTest, ReplayedDragsOverAnItemOpenTheListAtIt) {
  const DBHandle desktop = _ui_krn_get_desktop();
  const int delay = get(desktop, UI_delay_Attr);
  _ui_attr_modify_int(desktop, UI_delay_Attr, reinterpret_cast<const void*>(intptr_t{0}));
  struct DragCase {
    int action, index;
    bool opens;
  };
  const DragCase cases[] = {{UI_DragEnter_Action, 1, true}, {UI_DragOver_Action, 2, true},
                            {UI_Drop_Action, 0, true},      {UI_DragLeave_Action, 2, true},
                            {UI_DragOver_Action, 4, false}, {UI_Drop_Action, -1, false}};
  for (const DragCase& t : cases) {
    SCOPED_TRACE(std::to_string(t.action) + " " + std::to_string(t.index));
    const DBHandle om = option(kFruit);
    ASSERT_NE(om, DB_HANDLE_ERROR);
    ASSERT_EQ(_ui_krn_class_do_operation(om, UI_replay_action_Op, t.action, t.index), 0);
    pump();
    EXPECT_EQ(get(om, UI_drop_item_index_Attr), t.index);
    EXPECT_EQ(get(om, UI_shown_Attr), t.opens ? 1 : 0);
    if (t.opens) {
      EXPECT_EQ(get(_ui_krn_get_sub_component(om, 2), UI_drop_item_index_Attr), t.index);
    }
    _ui_krn_class_do_operation(om, UI_menu_close_Op);
    pump();
  }
  _ui_attr_modify_int(desktop, UI_delay_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(delay)));
}


// A drag over the items as a person made it: the actions' lines name the
// item under the drag, and played back they put the drag over the same
// items, which the callbacks find as they did.
const char* drag_name(int action) {
  return action == UI_DragEnter_Action  ? "DragEnter"
         : action == UI_DragOver_Action ? "DragOver"
         : action == UI_DragLeave_Action ? "DragLeave"
                                         : "Drop";
}
int* g_loop_word = nullptr;
void heard_drag(void* data, void* action) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
  const auto a = static_cast<int>(reinterpret_cast<intptr_t>(action));
  char* item = nullptr;
  _ui_krn_get_methods(c)->inquire(c, UI_drop_item_Attr, &item, nullptr);
  seen().push_back(std::string(drag_name(a)) + "=" + (item != nullptr ? item : "(none)"));
  freemem(item);
  if (a == UI_Drop_Action && g_loop_word != nullptr) *g_loop_word = -1;
}
void* trail_ended(void*, void*) {
  seen().push_back("end");
  if (g_loop_word != nullptr) *g_loop_word = -1;
  return nullptr;
}
void hand_text(void*, void*) { _ui_dnd_set_data(1, u"dragged"); }
void put_index(DBHandle c, int index) {
  _ui_attr_modify_int(c, UI_drop_item_index_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(index)));
}

TEST_P(OptionMenuTest, ARecordedDragOverTheItemsPlaysBack) {
  // A windowed start has begun its own trail output with its first dialog;
  // lines other cases' actions left waiting would open this one.
  tc_close_output();
  _ui_trail_reset();
  const std::string name = "odrag" + std::to_string(static_cast<int>(GetParam()));
  const DBHandle d = dialog(name, "(Dialog " + name + " (Components (OptionMenu om) (PushButton src)) (Resources "
                                      "(.Layout (Grid (Rows 1) (Cols 1 1) om src)) (src.ValidDragSite 1) "
                                      "(om.ValidDropTypes 1) " + kFruit + "))");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle om = find(d, "om");
  const DBHandle src = find(d, "src");
  ASSERT_NE(om, DB_HANDLE_ERROR);
  ASSERT_NE(src, DB_HANDLE_ERROR);
  for (int action : {UI_DragEnter_Action, UI_DragOver_Action, UI_DragLeave_Action, UI_Drop_Action})
    _ui_krn_add_action_callback(om, action, heard_drag, reinterpret_cast<void*>(static_cast<uintptr_t>(om)),
                                reinterpret_cast<void*>(static_cast<intptr_t>(action)));
  ASSERT_EQ(_ui_krn_add_action_callback(src, UI_Drag_Action, hand_text, nullptr, nullptr), 0);
  ASSERT_EQ(_ui_krn_global_add_action(UI_TrailEnd_Action, trail_ended, nullptr, nullptr), 0);
  zvt::TempDir dir;
  const std::string file = dir.path() + "/drag.trail";
  ASSERT_EQ(_ui_trail_set_output_file(file.c_str()), 0);
  _ui_trail_start_output(u"app");
  _ui_dnd_event(src, 27);
  ASSERT_EQ(_ui_dnd_source(), src);
  // The drag's pointer is wherever it is; the item under it is told.
  const struct {
    int action, index;
  } steps[] = {{UI_DragEnter_Action, 1}, {UI_DragOver_Action, 2}, {UI_DragLeave_Action, 2},
               {UI_DragEnter_Action, -1}, {UI_DragOver_Action, 3}, {UI_Drop_Action, 3}};
  for (const auto& s : steps) {
    put_index(om, s.index);
    ASSERT_EQ(_ui_krn_do_action(om, s.action), 0);
    while (_ui_process_queued_action() != 0) {
    }
  }
  tc_close_output();
  _ui_dnd_event(om, 54);
  const std::vector<std::string> heard = {"DragEnter=q", "DragOver=r", "DragLeave=r",
                                          "DragEnter=",  "DragOver=s", "Drop=s"};
  ASSERT_EQ(seen(), heard);
  const std::string recorded = zvt::file_bytes(file);
  const std::string at = "`" + name + "` `om` ";
  EXPECT_NE(recorded.find("~ DragEnter " + at), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("`dragged`"), std::string::npos) << "the drag's text" << recorded;
  EXPECT_NE(recorded.find("`r`\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("`s`\n"), std::string::npos) << recorded;
  // Played back with the drag forgotten and the list over another item:
  // each line puts the drag over its item again.
  _ui_krn_remove_action_callback(src, UI_Drag_Action, hand_text, nullptr, nullptr);
  _ui_dnd_clear_data();
  put_index(om, 0);
  seen().clear();
  {
    zvt::CaptureStd echo(1);
    zvt::CaptureStd said(2);
    ASSERT_EQ(_ui_trail_set_input_file(file.c_str()), 0);
    int word = 0;
    g_loop_word = &word;
    _ui_krn_event_loop(0, &word);
    g_loop_word = nullptr;
    EXPECT_EQ(seen(), heard) << recorded << said.text();
  }
  if (_ui_dnd_source() != DB_HANDLE_ERROR) _ui_dnd_event(_ui_dnd_source(), 40);
  _ui_krn_global_remove_action(UI_TrailEnd_Action, trail_ended);
  _ui_trail_reset();
  tc_close_input();
  _ui_dnd_clear_data();
}

}  // namespace
}  // namespace optm_tests
