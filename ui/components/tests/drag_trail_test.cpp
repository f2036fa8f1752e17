// A two-line trail that drags a text from one button to another, played
// through the real event loop: the drop line's data reaches the drag
// layer, and the target's Drop callback reads the text from it.
#include <cstdio>
#include <string>
#include <vector>

#include "comp_fixture.h"
#include "plat/crtfile.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/global_upcalls.h"
#include "uicomponents/radiogroup.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uiplatform/dragdrop.h"
#include "uiresources/trail.h"
#include "uiresources/trailcoord.h"
#include "testkit/tempdir.h"

namespace comp_tests {
namespace {

constexpr int kDtDrag = 27, kDtDrop = 28, kDtValidDragSite = 423, kDtValidDropTypes = 404;

std::vector<std::string>& dt_played() {
  static std::vector<std::string> p;
  return p;
}
int* dt_loop_word = nullptr;

void dt_heard_drag(void*, void*) { dt_played().push_back("src:Drag"); }
// The target reads what was dropped, then ends the loop.
void dt_heard_drop(void*, void*) {
  WCHAR* text = nullptr;
  intptr_t words[] = {reinterpret_cast<intptr_t>(&text), 0};
  ui_arg_cursor args(words);
  std::string seen = "dst:Drop";
  if (_ui_dnd_get_data_type() == 1 && _ui_dnd_get_data(&args) == 0) {
    seen += " ";
    for (const WCHAR* t = text; *t != 0; ++t) seen += static_cast<char>(*t);
    freemem(text);
  }
  seen += " zone " + std::to_string(_ui_dnd_get_zone());
  dt_played().push_back(seen);
  if (dt_loop_word != nullptr) *dt_loop_word = -1;
}
// The end of the trail ends the loop too, had the drop not come.
void* dt_trail_ended(void*, void*) {
  dt_played().push_back("end");
  if (dt_loop_word != nullptr) *dt_loop_word = -1;
  return nullptr;
}

// The source hands a text to the drag when it starts.
DBHandle dt_source = DB_HANDLE_ERROR;
void dt_hand_text(void*, void*) {
  // As the global operation that sets the drag's data passes it on.
  intptr_t words[] = {1, reinterpret_cast<intptr_t>(u"recorded text"), 0};
  ui_arg_cursor args(words);
  EXPECT_EQ(uig_dnd_set_data(&args), 0);
}

class DragTrail : public CompTest {
 protected:
  void SetUp() override {
    // Lines other suites' actions left waiting for a trail file would
    // open this one.
    _ui_trail_reset();
    CompTest::SetUp();
    if (HasFatalFailure()) return;
    src_ = add(layout_, "src", "PushButton", {kLabelText, reinterpret_cast<intptr_t>(u"From")});
    dst_ = add(layout_, "dst", "PushButton", {kLabelText, reinterpret_cast<intptr_t>(u"To")});
    ASSERT_NE(src_, DB_HANDLE_ERROR);
    ASSERT_NE(dst_, DB_HANDLE_ERROR);
    ASSERT_EQ(_ui_krn_grid_insert(src_, nullptr, 0, 0, 1, 1, 1, 1), 0);
    ASSERT_EQ(_ui_krn_grid_insert(dst_, nullptr, 0, 1, 1, 1, 1, 1), 0);
    set(src_, kDtValidDragSite, 1);
    set(dst_, kDtValidDropTypes, 1);
    set(dlg_, 43, 1);
    set(dlg_, 313, 1);
    place(80, 20);
    ASSERT_EQ(_ui_krn_modify(src_, kActionEntry, kDtDrag, dt_heard_drag, nullptr, nullptr, 0), 0);
    ASSERT_EQ(_ui_krn_modify(dst_, kActionEntry, kDtDrop, dt_heard_drop, nullptr, nullptr, 0), 0);
    ASSERT_EQ(_ui_krn_global_add_action(56, dt_trail_ended, nullptr, nullptr), 0);
    // A directory of its own: test programs of other runs play trails too.
    file_ = dir_.file("drag_trail.txt");
    dt_played().clear();
    _ui_dnd_clear_data();
  }
  void TearDown() override {
    _ui_krn_global_remove_action(56, dt_trail_ended);
    _ui_trail_reset();
    tc_close_input();
    _ui_dnd_clear_data();
    plat::remove_name(file_.c_str());
    CompTest::TearDown();
  }
  // Plays the file through the event loop until the drop or the end.
  std::string play() {
    zvt::CaptureStd echo(1);  // the lines played are echoed without graphics
    return stderr_of([&] {
      ASSERT_EQ(_ui_trail_set_input_file(file_.c_str()), 0);
      int word = 0;
      dt_loop_word = &word;
      _ui_krn_event_loop(0, &word);
      dt_loop_word = nullptr;
    });
  }

  DBHandle src_ = DB_HANDLE_ERROR, dst_ = DB_HANDLE_ERROR;
  zvt::TempDir dir_{"drag_trail"};
  std::string file_;
};

TEST_P(DragTrail, ATwoLineTrailDragsATextFromOneButtonToAnother) {
  zvt::FileText(file_) << "!UI trail file version 1\n!Application name  `app`\n"
                        << "~ Drag `dlg` `src`\n"
                        << "~ Drop `dlg` `dst` 5 750 250 9 0 1 \\\n `moved text`\n";
  const std::string err = play();
  EXPECT_EQ(dt_played(), (std::vector<std::string>{"src:Drag", "dst:Drop moved text zone 9"})) << err;
}

TEST_P(DragTrail, ARecordedDragPlaysBackItsDrop) {
  dt_source = src_;
  ASSERT_EQ(_ui_krn_add_action_callback(src_, kDtDrag, dt_hand_text, nullptr, nullptr), 0);
  ASSERT_EQ(_ui_trail_set_output_file(file_.c_str()), 0);
  _ui_trail_start_output(u"app");
  // The fixture's dialog has no window: the drag starts without the start rule.
  _ui_dnd_event(src_, 27);
  ASSERT_EQ(_ui_dnd_source(), src_);
  EXPECT_EQ(_ui_dnd_get_data_type(), 1) << "the Drag callback handed a text";
  _ui_dnd_event(dst_, 50);
  _ui_dnd_event(dst_, 28);
  while (_ui_process_queued_action() != 0) {
  }
  tc_close_output();
  // What the drag delivered, the drop's zone with it.
  const std::vector<std::string> dragged = dt_played();
  ASSERT_EQ(dragged.size(), 2u);
  EXPECT_EQ(dragged[0], "src:Drag");
  EXPECT_EQ(dragged[1].rfind("dst:Drop recorded text zone ", 0), 0u) << dragged[1];
  const std::string recorded = zvt::file_bytes(file_);
  EXPECT_NE(recorded.find("~ Drag `dlg` `src`"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("~ Drop `dlg` `dst`"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("`recorded text`"), std::string::npos) << recorded;
  // Played back with the drag forgotten: the drop brings the text again.
  _ui_krn_remove_action_callback(src_, kDtDrag, dt_hand_text, nullptr, nullptr);
  _ui_dnd_clear_data();
  dt_played().clear();
  const std::string err = play();
  EXPECT_EQ(dt_played(), dragged) << recorded << err;
}

// The item a callback finds in the drag's or the drop's item attribute.
std::string rdt_item(DBHandle c, int id) {
  char* name = nullptr;
  intptr_t words[] = {id, reinterpret_cast<intptr_t>(&name), 0};
  ui_arg_cursor args(words);
  _ui_krn_get_methods(c)->inquire(c, id, &name, nullptr);
  const std::string out = name != nullptr ? name : "(none)";
  freemem(name);
  return out;
}
DBHandle rdt_from = DB_HANDLE_ERROR, rdt_to = DB_HANDLE_ERROR;
void rdt_heard_trigger(void*, void*) {
  dt_played().push_back("from:Trigger " + rdt_item(rdt_from, UI_last_entered_item_Attr));
}
void rdt_heard_drag(void*, void*) { dt_played().push_back("from:Drag " + rdt_item(rdt_from, UI_drag_item_Attr)); }
void rdt_heard_drop(void*, void*) {
  dt_played().push_back("to:Drop " + rdt_item(rdt_to, UI_drop_item_Attr));
  if (dt_loop_word != nullptr) *dt_loop_word = -1;
}

// Two RadioGroups: an item entered, then dragged from one onto an item of
// the other.
class RadioDragTrail : public DragTrail {
 protected:
  void SetUp() override {
    _ui_krn_set_class_provider(UI_RadioGroup_Class, _ui_radio_get_methods);
    DragTrail::SetUp();
    if (HasFatalFailure()) return;
    const char* from_names[] = {"a", "b", "c"};
    const char* to_names[] = {"x", "y"};
    rdt_from = add(layout_, "from", "RadioGroup", {kNames, 3, reinterpret_cast<intptr_t>(from_names)});
    rdt_to = add(layout_, "to", "RadioGroup", {kNames, 2, reinterpret_cast<intptr_t>(to_names)});
    ASSERT_NE(rdt_from, DB_HANDLE_ERROR);
    ASSERT_NE(rdt_to, DB_HANDLE_ERROR);
    set(rdt_from, kDtValidDragSite, 1);
    set(rdt_to, kDtValidDropTypes, 1);
    ASSERT_EQ(_ui_krn_modify(rdt_from, kActionEntry, kDtDrag, rdt_heard_drag, nullptr, nullptr, 0), 0);
    ASSERT_EQ(_ui_krn_modify(rdt_from, kActionEntry, UI_Trigger_Action, rdt_heard_trigger, nullptr, nullptr, 0), 0);
    ASSERT_EQ(_ui_krn_modify(rdt_to, kActionEntry, kDtDrop, rdt_heard_drop, nullptr, nullptr, 0), 0);
  }
  void TearDown() override {
    // A drag the trail left running would hold the next suites' pointer.
    if (_ui_dnd_source() != DB_HANDLE_ERROR) _ui_dnd_event(_ui_dnd_source(), 40);
    DragTrail::TearDown();
  }
  static void items_at(int entered, int drag, int drop) {
    set(rdt_from, UI_last_entered_item_id_Attr, entered);
    set(rdt_from, UI_drag_item_index_Attr, drag);
    set(rdt_to, UI_drop_item_index_Attr, drop);
  }
};

TEST_P(RadioDragTrail, ARecordedItemDragPlaysBackBetweenTheItems) {
  ASSERT_EQ(_ui_krn_add_action_callback(rdt_from, kDtDrag, dt_hand_text, nullptr, nullptr), 0);
  ASSERT_EQ(_ui_trail_set_output_file(file_.c_str()), 0);
  _ui_trail_start_output(u"app");
  items_at(2, 1, -1);
  ASSERT_EQ(_ui_krn_do_action(rdt_from, UI_Trigger_Action), 0);
  _ui_dnd_event(rdt_from, 27);
  ASSERT_EQ(_ui_dnd_source(), rdt_from);
  _ui_dnd_event(rdt_to, 50);
  // Over the second item, wherever the pointer is (no pointer without graphics).
  items_at(2, 1, 1);
  ASSERT_EQ(_ui_krn_do_action(rdt_to, kDtDrop), 0);
  while (_ui_process_queued_action() != 0) {
  }
  tc_close_output();
  _ui_dnd_event(rdt_to, 54);  // the drag ends here
  const std::vector<std::string> heard = {"from:Trigger c", "from:Drag b", "to:Drop y"};
  ASSERT_EQ(dt_played(), heard);
  const std::string recorded = zvt::file_bytes(file_);
  EXPECT_NE(recorded.find("~ Trigger `dlg` `from` `c`"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("~ Drag `dlg` `from` `b`"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("`y`"), std::string::npos) << recorded;
  // Played back from other items: the lines name the items again.
  _ui_krn_remove_action_callback(rdt_from, kDtDrag, dt_hand_text, nullptr, nullptr);
  _ui_dnd_clear_data();
  items_at(0, 2, 0);
  dt_played().clear();
  const std::string err = play();
  EXPECT_EQ(dt_played(), heard) << recorded << err;
}

INSTANTIATE_TEST_SUITE_P(Modes, RadioDragTrail,
                         ::testing::Values(Mode{0, false}, Mode{2, false}, Mode{2, true}, Mode{4, false}));

INSTANTIATE_TEST_SUITE_P(Modes, DragTrail, ::testing::Values(Mode{0, false}, Mode{2, false}, Mode{2, true}, Mode{4, false}));

}  // namespace
}  // namespace comp_tests
