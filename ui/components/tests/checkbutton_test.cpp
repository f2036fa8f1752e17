// The CheckButton: clicks through its window (or, without graphics, its
// simulated click) step its value round two or three states and out of the
// mixed look; an Arm callback moves the change to the press; the mixed
// value cannot be inquired. Its look in the caption rows.
#include <string>
#include <vector>

#include "checkbutton_internal.h"
#include "comp_fixture.h"
#include "plat/wm_input.h"
#include "uicomponents/checkbutton.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/op_ids.h"
#include "uiplatform/vwin.h"

namespace comp_tests {
namespace check {

std::vector<int>& delivered() {
  static std::vector<int> d;
  return d;
}
void record(void* data, void*) { delivered().push_back(static_cast<int>(reinterpret_cast<intptr_t>(data))); }

void pump() {
  MSG m{};
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
  while (_ui_process_queued_action() != 0) {
  }
}

// A real window takes the message through the queue, a virtual child
// straight into its procedure after a message through the queue gave the
// clock's time.
void post(HWND w, UINT message, WPARAM wparam, int x = 5, int y = 5) {
  if (_uint_vwin_record(w) == nullptr) {
    PostMessageW(w, message, wparam, MAKELPARAM(x, y));
  } else {
    PostMessageW(_uint_get_app_window(), WM_NULL, 0, 0);
    pump();
    _uint_vwin_call_proc(w, message, wparam, MAKELPARAM(x, y));
  }
  pump();
}

class CheckButtonTest : public CompTest {
 protected:
  void SetUp() override {
    // Another suite may have taken the provider out.
    _ui_krn_set_class_provider(UI_CheckButton_Class, _ui_checkbtn_get_methods);
    CompTest::SetUp();
    if (HasFatalFailure()) return;
    delivered().clear();
    button_ = add(layout_, "c", "CheckButton", {kLabelText, reinterpret_cast<intptr_t>(u"Check")});
    ASSERT_NE(button_, DB_HANDLE_ERROR);
    ASSERT_EQ(_ui_krn_grid_insert(button_, nullptr, 0, 0, 1, 1, 1, 1), 0);
    set(dlg_, 43, 1);
    set(dlg_, 313, 1);  // a managed dialog takes input
    place(60, 20);
    if (GetParam().display == 2) {
      window_ = comp::window_of(button_);
      ASSERT_NE(window_, nullptr);
      ShowWindow(_uint_get_app_window(), SW_SHOW);
      pump();
    }
  }
  void bind(int action) {
    ASSERT_EQ(_ui_krn_modify(button_, kActionEntry, action, record,
                             reinterpret_cast<void*>(static_cast<intptr_t>(action)), nullptr, 0),
              0);
  }
  // A press and release on the button; without graphics its simulated click.
  void click() {
    if (window_ == nullptr) {
      ASSERT_EQ(_ui_krn_class_do_operation(button_, UI_activate_hot_item_Op), 0);
      return;
    }
    post(window_, WM_LBUTTONDOWN, MK_LBUTTON);
    post(window_, WM_LBUTTONUP, 0);
  }
  int value() const { return get(button_, UI_set_Attr); }
  DBHandle button_ = DB_HANDLE_ERROR;
  HWND window_ = nullptr;
};

TEST_P(CheckButtonTest, ClicksStepTheValueRoundItsStates) {
  struct Row {
    const char* what;
    int three_state, set, mixed;
    std::vector<int> values;  // after each click
  } const rows[] = {
      {"two states", 0, 0, 0, {1, 0, 1}},
      {"three states", 1, 0, 0, {1, 2, 0, 1}},
      {"mixed: set first", 0, 0, 1, {1, 0}},
      {"mixed three-state: set first, not on", 1, 1, 1, {1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    set(button_, UI_three_state_Attr, row.three_state);
    set(button_, UI_set_Attr, row.set);
    set(button_, UI_mixed_value_Attr, row.mixed);
    std::vector<int> seen;
    for (size_t i = 0; i < row.values.size(); ++i) {
      click();
      seen.push_back(value());
      EXPECT_EQ(get(button_, UI_mixed_value_Attr), 0);
    }
    EXPECT_EQ(seen, row.values);
  }
}

TEST_P(CheckButtonTest, TheMixedLookHidesTheValueUntilSetIsModified) {
  set(button_, UI_set_Attr, 1);
  ASSERT_EQ(_ui_krn_modify(button_, UI_mixed_value_Attr, 1, 0), 0);
  int out = -7;
  const std::string err = stderr_of([&] { EXPECT_EQ(_ui_krn_inquire(button_, UI_set_Attr, &out, 0), -1); });
  EXPECT_NE(err.find("checkbtn_inquire - Cannot inquire attribute Set, of component: c@dlg when it is in "
                     "mixed-value state"),
            std::string::npos)
      << err;
  // Set to the value it holds: the modify still goes on and ends the look.
  ASSERT_EQ(_ui_krn_modify(button_, UI_set_Attr, 1, 0), 0);
  EXPECT_EQ(get(button_, UI_mixed_value_Attr), 0);
  ASSERT_EQ(_ui_krn_inquire(button_, UI_set_Attr, &out, 0), 0);
  EXPECT_EQ(out, 1);
}

// With an Arm callback the value changes at the press and the press ends
// there: the release delivers no Activate. Without one the change comes
// with Activate, before its callbacks.
int g_value_seen = -1;
DBHandle g_button = DB_HANDLE_ERROR;
void record_value(void* data, void* unused) {
  g_value_seen = _ui_attr_retrieve_int(g_button, UI_set_Attr);
  record(data, unused);
}

TEST_P(CheckButtonTest, AnArmCallbackMovesTheChangeToThePress) {
  if (window_ == nullptr) GTEST_SKIP() << "no pointer without graphics";
  g_button = button_;
  for (int a : {UI_Activate_Action, UI_Disarm_Action}) bind(a);
  ASSERT_EQ(_ui_krn_modify(button_, kActionEntry, UI_Arm_Action, record_value,
                           reinterpret_cast<void*>(intptr_t{UI_Arm_Action}), nullptr, 0),
            0);
  post(window_, WM_LBUTTONDOWN, MK_LBUTTON);
  EXPECT_EQ(value(), 1) << "at the press";
  EXPECT_EQ(g_value_seen, 1) << "before the Arm callback";
  post(window_, WM_LBUTTONUP, 0);
  EXPECT_EQ(delivered(), std::vector<int>{UI_Arm_Action});
  EXPECT_EQ(value(), 1);
}

TEST_P(CheckButtonTest, APressReleasedOutsideChangesNothing) {
  if (window_ == nullptr) GTEST_SKIP() << "no pointer without graphics";
  for (int a : {UI_Activate_Action, UI_Disarm_Action}) bind(a);
  post(window_, WM_LBUTTONDOWN, MK_LBUTTON);
  post(window_, WM_LBUTTONUP, 0, 500, 5);
  EXPECT_EQ(delivered(), std::vector<int>{UI_Disarm_Action});
  EXPECT_EQ(value(), 0);
  post(window_, WM_LBUTTONDOWN, MK_LBUTTON);
  post(window_, WM_LBUTTONUP, 0);
  EXPECT_EQ(value(), 1);
}

// Tutorial playback sets the recorded value through the class and
// delivers no action of its own.
TEST_P(CheckButtonTest, AReplayedActivateSetsTheRecordedValue) {
  if (window_ == nullptr) GTEST_SKIP() << "no pointer to move without graphics";
  bind(UI_Activate_Action);
  set(button_, UI_mixed_value_Attr, 1);
  for (int recorded : {1, 0}) {
    stderr_of([&] { EXPECT_EQ(_ui_krn_class_do_operation(button_, UI_replay_action_Op, UI_Activate_Action, recorded), 0); });
    pump();
    EXPECT_EQ(value(), recorded);
    EXPECT_EQ(get(button_, UI_mixed_value_Attr), 0) << "the value is known again";
  }
  EXPECT_TRUE(delivered().empty());
}

// Space presses on key down and toggles on key up, once however long it is
// held; Return does nothing outside popups and menus.
TEST_P(CheckButtonTest, SpaceTogglesOnKeyUpAndReturnOnlyInMenus) {
  if (window_ == nullptr) GTEST_SKIP() << "no keys without graphics";
  post(window_, WM_KEYDOWN, VK_SPACE);
  EXPECT_EQ(value(), 0) << "not on key down";
  post(window_, WM_KEYDOWN, VK_SPACE, 5, 5 | (1 << 14));  // held: a repeat
  post(window_, WM_KEYUP, VK_SPACE);
  EXPECT_EQ(value(), 1);
  post(window_, WM_KEYDOWN, VK_RETURN);
  post(window_, WM_KEYUP, VK_RETURN);
  EXPECT_EQ(value(), 1) << "Return outside popups and menus";
}

// The look: a check box shows its value by its part and indicator image, a
// toggle button by its state; an indicator of the RadioGroup's images
// makes a radio button.
TEST_P(CheckButtonTest, TheLookFollowsTheValueAndTheButtonStyle) {
  struct Row {
    const char* what;
    int style, set, mixed;
    const char* image;  // Selected_image
    const char* part;
    int state;
    const char* indicator;
  } const rows[] = {
      {"unset box", 0, 0, 0, "", "CheckButtonUnset", 0, "UI CheckButton unsel image"},
      {"set box", 0, 1, 0, "", "CheckButtonSet", 0, "UI CheckButton sel image"},
      {"mixed box", 0, 1, 1, "", "CheckButtonMixed", 0, "UI CheckButton mv image"},
      {"radio look", 0, 1, 0, "UI RadioGroup sel image", "RadioButtonSet", 0, "UI RadioGroup sel image"},
      {"toggle up", 1, 0, 0, "", "ToggleButton", 0, ""},
      {"toggle down", 1, 1, 0, "", "ToggleButton", 5, ""},
      {"tool down", 3, 1, 0, "", "ToolButton", 5, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    _ui_attr_modify_int(button_, UI_button_style_Attr, word(row.style));
    set(button_, UI_set_Attr, row.set);
    set(button_, UI_mixed_value_Attr, row.mixed);
    ASSERT_EQ(_ui_attr_modify(button_, UI_selected_image_Attr, row.image, 0), 0);
    ui_caption_t cap{};
    const int flags = checkbtn_describe(button_, {row.set, row.mixed, 0, 1, 0, 0, 0}, &cap);
    EXPECT_EQ(cap.part, part_id(row.part));
    EXPECT_EQ(cap.state, row.state);
    EXPECT_EQ(flags & 1, row.style != 0 ? 1 : 0) << "only a button draws its part as a frame";
    if (row.style == 0) {
      EXPECT_STREQ(cap.image, row.indicator);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, CheckButtonTest, ::testing::Values(Mode{0, true}, Mode{2, true}, Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>& param) {
                           return "Display" + std::to_string(param.param.display) +
                                  (param.param.virtual_windows ? "Virtual" : "Real");
                         });

}  // namespace check
}  // namespace comp_tests
