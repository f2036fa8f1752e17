// The CheckButton and the RadioGroup in the windowless display mode: their
// views in the dialog's view tree, clicked and keyed through injected
// input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checkbutton_internal.h"
#include "comp_fixture.h"
#include "plat/wm_input.h"
#include "radiogroup_internal.h"
#include "uicomponents/checkbutton.h"
#include "uicomponents/radiogroup.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/op_ids.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"

namespace comp_tests {
namespace choice_views {

// The list lives in a function static shared by record() and the tests; SetUp clears it so that
// entries from an earlier test do not count.
std::vector<int>& delivered() {
  static std::vector<int> d;
  return d;
}
// The data pointer carries an action number, not an address, so one callback can serve several
// actions and the list still tells them apart.
void record(void* data, void*) { delivered().push_back(static_cast<int>(reinterpret_cast<intptr_t>(data))); }

// Drains the message queue first, then the queued actions. It does not go back to the messages, so
// one posted by an action in the second loop waits for the next pump().
int pump() {
  MSG m;
  int n = 0;
  // The count is tested before PeekMessageW, so no message is taken off the queue and then dropped
  // at the limit. Messages that keep producing others fail the test instead of hanging it.
  while (n < 5000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    LRESULT result = 0;
    _uint_krn_process_event(&m, nullptr, &result);
    ++n;
  }
  EXPECT_LT(n, 5000) << "messages without end";
  while (_ui_process_queued_action() != 0) {
  }
  return n;
}

// The dialog stands in for the windowless Dialog: a root view in a window
// object at (100, 100), 300 by 200. A CheckButton and a RadioGroup of three
// side by side in the Layout.
class ChoiceViews : public CompTest {
 protected:
  void SetUp() override {
    _ui_krn_set_class_provider(UI_CheckButton_Class, _ui_checkbtn_get_methods);
    _ui_krn_set_class_provider(UI_RadioGroup_Class, _ui_radio_get_methods);
    CompTest::SetUp();
    if (HasFatalFailure()) return;
    _ui_set_windowless(1);
    delivered().clear();
    // The pointer is parked outside the host's rectangle, which starts at (100, 100), and what
    // that move causes is drained before any view exists.
    plat::inject_mouse_move(0, 0);
    pump();
    host_ = _ui_winobj_create(sizeof(ui_winobj_t), nullptr, UI_WINOBJ_ORDINARY, nullptr);
    ASSERT_NE(host_, nullptr);
    _ui_winobj_set_position(host_, {100, 100, 300, 200});
    root_ = _ui_view_create(sizeof(ui_view_t), nullptr);
    root_->base.component = dlg_;
    _ui_view_set_rect(root_, {100, 100, 300, 200});
    _ui_view_set_host(root_, host_);
    _ui_view_show(root_, 0);
    _ui_winobj_show(host_, 0);
    // All three parts are the one root view. With the parts set, the fixture's dialog_nursery
    // answers with the dialog itself instead of DB_HANDLE_ERROR, so this precedes adding and
    // managing the components.
    parts_ = {root_, root_, root_};
    ASSERT_EQ(_ui_attr_modify_value(dlg_, kClassParts, static_cast<void*>(parts_.data())), 0);
    set(dlg_, 43, 1);
    set(dlg_, 313, 1);  // a managed dialog takes input
    check_ = add(layout_, "c", "CheckButton", {kLabelText, reinterpret_cast<intptr_t>(u"Check")});
    const char* names[] = {"a", "b", "c"};
    const char16_t* labels[] = {u"A", u"B", u"C"};
    radio_ = add(layout_, "r", "RadioGroup",
                 {kNames, 3, reinterpret_cast<intptr_t>(names), kLabels, 3, reinterpret_cast<intptr_t>(labels)});
    ASSERT_NE(check_, DB_HANDLE_ERROR);
    ASSERT_NE(radio_, DB_HANDLE_ERROR);
    // Row 0, column 0 here and row 0, column 1 below, each spanning one cell with equal weights.
    ASSERT_EQ(_ui_krn_grid_insert(check_, nullptr, 0, 0, 1, 1, 1, 1), 0);
    ASSERT_EQ(_ui_krn_grid_insert(radio_, nullptr, 0, 1, 1, 1, 1, 1), 0);
    place(240, 30);
    pump();
  }
  void TearDown() override {
    _ui_view_set_grab(nullptr, 0);
    // A test that stopped between press and release leaves the button down, which would carry over
    // into the next test.
    if (GetAsyncKeyState(VK_LBUTTON) != 0) plat::inject_button(VK_LBUTTON, false);
    const DBHandle root = _ui_mgr_get_instance_db();
    // The parts are taken off the dialog before its tree is destroyed; the root view in them
    // belongs to the fixture, which destroys it itself below.
    _ui_attr_modify_value(dlg_, kClassParts, static_cast<void*>(nullptr));
    while (db_num_subkeys(root) > 0) ASSERT_EQ(_ui_krn_destroy_tree(db_last_subkey(root)), 0);
    _ui_view_destroy(&root_);
    pump();
    CompTest::TearDown();
    _ui_set_windowless(0);
  }
  static ui_view_t* view_of(DBHandle c) {
    auto* parts = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(c, kClassParts));
    return parts != nullptr ? parts[0] : nullptr;
  }
  // A click at (x, y) of a view.
  void click(ui_view_t* v, int x, int y) const {
    // x and y are changed in place, from the view's coordinates to the host window's client area,
    // and ClientToScreen then gives the screen point that the injection takes. Each step is pumped
    // before the next is injected.
    _ui_view_translate(nullptr, v, &x, &y);
    POINT p{x, y};
    ClientToScreen(host_->window, &p);
    plat::inject_mouse_move(p.x, p.y);
    pump();
    plat::inject_button(VK_LBUTTON, true);
    pump();
    plat::inject_button(VK_LBUTTON, false);
    pump();
  }
  // Gives the first selected name only, or an empty string when the count retrieved is zero or
  // negative.
  static std::string selected(DBHandle c) {
    void* p = nullptr;
    return _ui_attr_retrieve(c, UI_selected_names_Attr, &p) > 0 ? static_cast<const char* const*>(p)[0] : "";
  }
  ui_winobj_t* host_ = nullptr;
  ui_view_t* root_ = nullptr;
  std::array<ui_view_t*, 3> parts_{};
  DBHandle check_ = DB_HANDLE_ERROR, radio_ = DB_HANDLE_ERROR;
};

TEST_P(ChoiceViews, ACheckButtonsViewTogglesOnAClickOrAtThePressWithArm) {
  ui_view_t* v = view_of(check_);
  ASSERT_NE(v, nullptr);
  click(v, 3, 3);
  EXPECT_EQ(get(check_, UI_set_Attr), 1);
  click(v, 3, 3);
  EXPECT_EQ(get(check_, UI_set_Attr), 0);
  // Each action is registered with its own number as data, so delivered() shows which ones ran and
  // in what order.
  for (int a : {UI_Arm_Action, UI_Activate_Action}) {
    ASSERT_EQ(_ui_krn_modify(check_, kActionEntry, a, record, reinterpret_cast<void*>(static_cast<intptr_t>(a)),
                             nullptr, 0),
              0);
  }
  click(v, 3, 3);
  EXPECT_EQ(get(check_, UI_set_Attr), 1);
  EXPECT_EQ(delivered(), std::vector<int>{UI_Arm_Action}) << "the press ends at Arm: no Activate";
}

TEST_P(ChoiceViews, ARadioGroupHasAViewPerVisibleItemThatAClickSelects) {
  ui_view_t* main = view_of(radio_);
  ASSERT_NE(main, nullptr);
  std::vector<ui_view_t*> items;
  for (ui_view_t* c = main->first_child; c != nullptr; c = c->next) items.push_back(c);
  ASSERT_EQ(items.size(), 3u);
  std::vector<radio_rect> rects;
  // The area starts at (0, 0), so the rectangles are relative to the group and compare directly
  // with the item views' positions.
  const int area[4] = {0, 0, get(radio_, kWidth), get(radio_, kHeight)};
  ASSERT_EQ(radio_layout(radio_, area, &rects), 0);
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ((radio_rect{items[i]->base.x, items[i]->base.y, items[i]->base.width, items[i]->base.height}), rects[i]);
  }
  // Nothing has been selected yet, so the first item is the default.
  EXPECT_EQ(selected(radio_), "a");
  click(items[2], 2, 2);
  EXPECT_EQ(selected(radio_), "c");
  // The arrows from the focus item, wrapping round.
  _ui_view_set_focus(main);
  pump();
  plat::inject_key(VK_RIGHT, true);
  plat::inject_key(VK_RIGHT, false);
  pump();
  // The click left the third item, index 2, in focus; one step right wraps to index 0.
  EXPECT_EQ(selected(radio_), "a");
  _ui_view_set_focus(nullptr);
  // A hidden item loses its view.
  ASSERT_EQ(_ui_krn_class_do_operation(radio_, UI_item_modify_Op, "b", UI_visible_Attr, 0, 0), 0);
  ASSERT_EQ(_ui_krn_resize(layout_, 0, 0, 240, 30), 0);
  // The children are collected afresh, since the old list still holds a pointer to the hidden
  // item's view.
  items.clear();
  for (ui_view_t* c = main->first_child; c != nullptr; c = c->next) items.push_back(c);
  EXPECT_EQ(items.size(), 2u);
}

// The name generator returns a constant, which works for a single mode only: test names within a
// suite must be unique.
INSTANTIATE_TEST_SUITE_P(Windowless, ChoiceViews, ::testing::Values(Mode{2, false}),
                         [](const ::testing::TestParamInfo<Mode>&) { return std::string("Display4"); });

}  // namespace choice_views
}  // namespace comp_tests
