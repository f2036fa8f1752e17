// A CheckButton's and a RadioGroup's choices recorded into a trail file and
// played back through the real event loop: the lines carry the value and
// the selected name, and playing them sets both again.
#include <string>
#include <vector>

#include "comp_fixture.h"
#include "plat/crtfile.h"
#include "radiogroup_internal.h"
#include "testkit/tempdir.h"
#include "uicomponents/checkbutton.h"
#include "uicomponents/radiogroup.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/op_ids.h"
#include "uiresources/trail.h"
#include "uiresources/trailcoord.h"

namespace comp_tests {
namespace choice_trail {

int* g_loop_word = nullptr;
// The end of the trail ends the loop.
void* trail_ended(void*, void*) {
  if (g_loop_word != nullptr) *g_loop_word = -1;
  return nullptr;
}

class ChoiceTrail : public CompTest {
 protected:
  void SetUp() override {
    // Lines other suites' actions left waiting for a trail file would
    // open this one.
    _ui_trail_reset();
    _ui_krn_set_class_provider(UI_CheckButton_Class, _ui_checkbtn_get_methods);
    _ui_krn_set_class_provider(UI_RadioGroup_Class, _ui_radio_get_methods);
    CompTest::SetUp();
    if (HasFatalFailure()) return;
    check_ = add(layout_, "c", "CheckButton", {kLabelText, reinterpret_cast<intptr_t>(u"Check")});
    const char* names[] = {"a", "b", "c"};
    radio_ = add(layout_, "r", "RadioGroup", {kNames, 3, reinterpret_cast<intptr_t>(names)});
    ASSERT_NE(check_, DB_HANDLE_ERROR);
    ASSERT_NE(radio_, DB_HANDLE_ERROR);
    ASSERT_EQ(_ui_krn_grid_insert(check_, nullptr, 0, 0, 1, 1, 1, 1), 0);
    ASSERT_EQ(_ui_krn_grid_insert(radio_, nullptr, 0, 1, 1, 1, 1, 1), 0);
    set(dlg_, 43, 1);
    set(dlg_, 313, 1);
    place(200, 30);
    ASSERT_EQ(_ui_krn_global_add_action(56, trail_ended, nullptr, nullptr), 0);
    // A directory of its own: test programs of other runs play trails too.
    file_ = dir_.file("choice_trail.txt");
  }
  void TearDown() override {
    _ui_krn_global_remove_action(56, trail_ended);
    _ui_trail_reset();
    tc_close_input();
    plat::remove_name(file_.c_str());
    CompTest::TearDown();
  }
  std::string play() {
    zvt::CaptureStd echo(1);  // the lines played are echoed without graphics
    return stderr_of([&] {
      ASSERT_EQ(_ui_trail_set_input_file(file_.c_str()), 0);
      int word = 0;
      g_loop_word = &word;
      _ui_krn_event_loop(0, &word);
      g_loop_word = nullptr;
    });
  }
  std::string selected() const {
    void* p = nullptr;
    return _ui_attr_retrieve(radio_, UI_selected_names_Attr, &p) > 0 ? static_cast<const char* const*>(p)[0] : "";
  }
  DBHandle check_ = DB_HANDLE_ERROR, radio_ = DB_HANDLE_ERROR;
  zvt::TempDir dir_{"choice_trail"};
  std::string file_;
};

TEST_P(ChoiceTrail, ARecordedClickAndSelectionPlayBack) {
  ASSERT_EQ(_ui_trail_set_output_file(file_.c_str()), 0);
  _ui_trail_start_output(u"app");
  // A click on the box and one on the third item, as the user made them.
  ASSERT_EQ(_ui_krn_class_do_operation(check_, UI_activate_hot_item_Op), 0);
  radio_action(radio_, rg::kSelect, 2);
  while (_ui_process_queued_action() != 0) {
  }
  tc_close_output();
  ASSERT_EQ(get(check_, UI_set_Attr), 1);
  ASSERT_EQ(selected(), "c");
  const std::string recorded = zvt::file_bytes(file_);
  EXPECT_NE(recorded.find("~ Activate `dlg` `c`"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("~ Select `dlg` `r`"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("`c`"), std::string::npos) << "the selected name" << recorded;
  // Back to the start, then played: the value and the selection again.
  set(check_, UI_set_Attr, 0);
  const char* first[] = {"a"};
  ASSERT_EQ(_ui_attr_modify(radio_, UI_selected_names_Attr, first, 1), 0);
  const std::string err = play();
  EXPECT_EQ(get(check_, UI_set_Attr), 1) << recorded << err;
  EXPECT_EQ(selected(), "c") << recorded << err;
}

INSTANTIATE_TEST_SUITE_P(Modes, ChoiceTrail, ::testing::Values(Mode{0, false}, Mode{2, false}));

}  // namespace choice_trail
}  // namespace comp_tests
