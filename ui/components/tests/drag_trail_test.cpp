// A two-line trail that drags a text from one button to another, played
// through the real event loop: the drop line's data reaches the drag
// layer, and the target's Drop callback reads the text from it.
#include <cstdio>
#include <string>
#include <vector>

#include "comp_fixture.h"
#include "plat/crtfile.h"
#include "rtlcore/memmgr.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/global_upcalls.h"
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
    file_ = ::testing::TempDir() + "drag_trail_" + std::to_string(GetParam().display) + ".txt";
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

INSTANTIATE_TEST_SUITE_P(Modes, DragTrail, ::testing::Values(Mode{0, false}, Mode{2, false}, Mode{2, true}, Mode{4, false}));

}  // namespace
}  // namespace comp_tests
