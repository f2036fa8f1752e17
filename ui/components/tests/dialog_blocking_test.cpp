// The Dialog class's blocking stack and modeless list, as the resource
// manager and the window layer reach them through the window rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comp_fixture.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/dialog_blocking.h"
#include "uicomponents/dialog_stacking.h"
#include "uikernel/action_list.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/focus.h"

namespace dialog_blocking_tests {

using comp_tests::CompTest;
using comp_tests::Mode;

// Checks three lists against one another: the stack of blocking dialogs, the list of modeless ones
// and the stacking order, front first. Pushing or adding a dialog also changes the stacking order,
// and a push or removal tells the dialogs whose blocked state changed. Some calls go through the
// uiw_ rows and others straight to the _ui_ functions; both work on the same lists. These lists
// and the focus are shared by the whole process, so each test starts and ends by resetting them.
constexpr int kDialogStyle = 16, kUserInput = 30, kMapped = 43, kParent = 157, kAssociate = 159, kAutoRaise = 274,
              kManaged = 313, kAlwaysOnTop = 476, kBlockedAction = 87;

class BlockingTest : public CompTest {
 protected:
  void SetUp() override {
    CompTest::SetUp();
    // Without the Dialog's rows installed, the uiw_ calls in the tests would not reach its lists.
    saved_rows_ = ui_window_upcalls_install(_ui_dialog_window_rows());
    _ui_focus_reset();
    _ui_block_lists_reset();
    _ui_stack_reset();
    notified().clear();
  }
  // The lists hold handles of this test's dialogs, so they are emptied before the base fixture's
  // teardown.
  void TearDown() override {
    _ui_focus_reset();
    _ui_block_lists_reset();
    _ui_stack_reset();
    ui_window_upcalls_install(saved_rows_);
    CompTest::TearDown();
  }
  static void put(DBHandle key, int id, int value) { set(key, id, value); }
  // The styles used are 1 modeless, 2 parent-modal, 3 application-modal and 4 for a message
  // dialog. The dialog is marked managed and mapped, but it is in none of the lists until a test
  // adds, pushes or raises it.
  static DBHandle dialog(const char* name, int style) {
    const DBHandle d = add(_ui_krn_get_desktop(), name, "Dialog");
    EXPECT_NE(d, DB_HANDLE_ERROR);
    put(d, kDialogStyle, style);
    put(d, kUserInput, 0);
    put(d, kManaged, 1);
    put(d, kMapped, 1);
    return d;
  }
  ui_window_upcalls saved_rows_{};
  static std::vector<std::string>& notified() {
    static std::vector<std::string> n;
    return n;
  }
  // The dialog's handle travels as the callback's data, so the callback can note which dialog was
  // told. A dialog not watched leaves no trace in notified().
  static void watch(DBHandle d) {
    ASSERT_EQ(set_action_func(
                  d, kBlockedAction,
                  [](void* data, void*) {
                    notified().push_back(db_key_name(static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data))));
                  },
                  reinterpret_cast<void*>(static_cast<uintptr_t>(d)), nullptr),
              0);
  }
  // The stacking list, front first, by name.
  static std::vector<std::string> stacked() {
    // Asked with DB_HANDLE_ERROR, the call answers the list's length and points l at the entries.
    // That array is not the caller's to free, so the names are copied at once.
    const DBHandle* l = nullptr;
    const int n = _ui_stack_index(DB_HANDLE_ERROR, &l);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(db_key_name(l[i]));
    return out;
  }
  // Bottom of the stack first. Here the array is a copy that the caller frees, and a negative
  // count is read as an empty list.
  static std::vector<DBHandle> listed() {
    DBHandle* copy = nullptr;
    const int n = _ui_block_dialog_list(&copy);
    std::vector<DBHandle> out(copy, copy + (n > 0 ? n : 0));
    freemem(copy);
    return out;
  }
};

TEST_P(BlockingTest, TheStackAnswersItsTopDepthAndCopies) {
  // Starts at 1 so that DB_HANDLE_ERROR afterwards proves the call wrote it.
  DBHandle top = 1;
  EXPECT_EQ(_ui_get_blocking_dialog(&top), 0);
  EXPECT_EQ(top, DB_HANDLE_ERROR);
  // -1 means that nothing was ever stacked since the reset. Once used, an emptied stack answers 0
  // instead, as checked further down.
  EXPECT_EQ(_ui_block_dialog_remove(DB_HANDLE_ERROR), -1) << "no stack yet";
  EXPECT_EQ(_ui_modeless_dialog_remove(DB_HANDLE_ERROR), -1) << "no list yet";
  const DBHandle a = dialog("a", 2), b = dialog("b", 3);
  // Through the rows the resource manager calls.
  uiw_dialog_push_blocking(a);
  uiw_dialog_push_blocking(b);
  uiw_dialog_push_blocking(a);
  EXPECT_EQ(listed(), (std::vector<DBHandle>{a, b, a})) << "a second push stacks it twice";
  EXPECT_EQ(uiw_dialog_blocking_top(), a);
  DBHandle below = 1;
  // Answers the depth, 3 for a, b, a, and writes the entry second from the top, b.
  EXPECT_EQ(_ui_block_dialog_below_top(&below), 3);
  EXPECT_EQ(below, b);
  // Only the uppermost occurrence goes.
  EXPECT_EQ(uiw_dialog_remove_blocking(a), 2);
  EXPECT_EQ(listed(), (std::vector<DBHandle>{a, b}));
  EXPECT_EQ(uiw_dialog_on_blocking_stack(a), 1);
  // A dialog not listed changes nothing; DB_HANDLE_ERROR takes the top.
  EXPECT_EQ(_ui_block_dialog_remove(dlg_), 2);
  EXPECT_EQ(_ui_block_dialog_remove(DB_HANDLE_ERROR), 1);
  EXPECT_EQ(listed(), (std::vector<DBHandle>{a}));
  EXPECT_EQ(_ui_block_dialog_below_top(&below), 1);
  // A single entry has nothing below it.
  EXPECT_EQ(below, DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_block_dialog_remove(DB_HANDLE_ERROR), 0);
  EXPECT_EQ(_ui_block_dialog_remove(DB_HANDLE_ERROR), 0) << "an empty stack removes nothing";
  EXPECT_EQ(uiw_dialog_on_blocking_stack(a), 0);
  // The modeless list holds a dialog once and drops it whole.
  uiw_dialog_modeless_add(a);
  uiw_dialog_modeless_add(a);
  uiw_dialog_modeless_add(b);
  // a was added twice but held once, so only b remains after one removal. Removing a again leaves
  // that count of 1.
  EXPECT_EQ(uiw_dialog_modeless_remove(a), 1);
  EXPECT_EQ(uiw_dialog_modeless_remove(a), 1);
}

// Looks up who blocks a dialog, first without a focus and then with the focus held by the top of
// the stack.
TEST_P(BlockingTest, TheFocusedBlockingDialogBlocksThoseBelowIt) {
  const DBHandle main = dialog("main", 1);
  const DBHandle a = dialog("A", 2), b = dialog("B", 2);
  _ui_modeless_dialog_add(main);
  _ui_block_stack_push(a);
  _ui_block_stack_push(b);
  // Without a focus any dialog's blocker is the top only when it is
  // application-modal or working; a blocked dialog looks to the top.
  ASSERT_EQ(_ui_focus_get_device(), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_block_find_blocker(DB_HANDLE_ERROR), DB_HANDLE_ERROR);
  // a is on the stack with b above it, so b blocks it even though b is only parent-modal and
  // nothing has the focus.
  EXPECT_EQ(_ui_block_find_blocker(a), b);
  EXPECT_EQ(_ui_block_find_blocker(b), DB_HANDLE_ERROR);
  put(b, kDialogStyle, 3);
  EXPECT_EQ(_ui_block_find_blocker(DB_HANDLE_ERROR), b);
  // Back to parent-modal, so that the answers below come from the focus and not from the style.
  put(b, kDialogStyle, 2);
  // The dialog of the focus holder comes first.
  _ui_focus_hold(b);
  ASSERT_EQ(_ui_focus_get(), b);
  struct Case {
    DBHandle dialog;
    DBHandle blocker;
    const char* why;
  };
  // main gets b here, though b is parent-modal and not main's child, because b holds the focus.
  // The top of the stack has no blocker.
  const Case cases[] = {
      {main, b, "the main dialog"},
      {a, b, "the dialog below"},
      {b, DB_HANDLE_ERROR, "the top itself"},
      {DB_HANDLE_ERROR, b, "any dialog: the focused one"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_ui_block_find_blocker(c.dialog), c.blocker) << c.why;
    EXPECT_EQ(uiw_dialog_activation_target(c.dialog), c.blocker) << c.why;
  }
  // A blocker among the dialog's parents is none.
  put(main, kParent, static_cast<int>(b));
  // With b as its parent, main counts as opened from b, so b does not hold it back.
  EXPECT_EQ(_ui_block_find_blocker(main), DB_HANDLE_ERROR);
}

// The dialog that merely has the focus blocks no other: a free dialog that
// is given the focus keeps it.
TEST_P(BlockingTest, TheFocusedDialogBlocksNoFreeOne) {
  // Both are modeless and neither is on the blocking stack; that is the difference from the test
  // before, where the dialog with the focus was also the top.
  const DBHandle one = dialog("one", 1), two = dialog("two", 1);
  _ui_modeless_dialog_add(one);
  _ui_modeless_dialog_add(two);
  ASSERT_EQ(_ui_focus_in(two), 0);
  ASSERT_EQ(_ui_focus_get_device(), two);
  EXPECT_EQ(_ui_block_find_blocker(one), DB_HANDLE_ERROR);
  EXPECT_EQ(uiw_dialog_activation_target(one), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_block_find_blocker(DB_HANDLE_ERROR), DB_HANDLE_ERROR);
}

// Notices arrive during the push or removal itself, so no queue has to run before notified() is
// read.
TEST_P(BlockingTest, OnlyDialogsWhoseBlockedStateChangesAreTold) {
  const DBHandle main = dialog("main", 1), tool = dialog("tool", 4), a = dialog("A", 2), b = dialog("B", 3);
  for (DBHandle d : {main, tool, a, b}) watch(d);
  _ui_modeless_dialog_add(main);
  _ui_modeless_dialog_add(tool);
  // Asks whether an action concerns blocking at all: the blocked action does, action 5 does not.
  EXPECT_EQ(_ui_block_needs_notify(kBlockedAction), 1);
  EXPECT_EQ(_ui_block_needs_notify(5), 0);
  struct Step {
    DBHandle dialog;
    bool push;
    std::vector<std::string> told;
    const char* why;
  };
  // Pushing B changes main and A from free to blocked, and removing it changes them back, so both
  // steps tell the same two, the modeless one first. Removing A changes nobody, as main was free
  // beside it.
  const Step steps[] = {
      {a, true, {}, "a parent-modal dialog leaves the modeless ones free"},
      {b, true, {"main", "A"}, "an application-modal one blocks main and A; the message dialog stays free"},
      {b, false, {"main", "A"}, "both are free again"},
      {a, false, {}, "the last one goes without a change"},
  };
  for (const Step& s : steps) {
    notified().clear();
    if (s.push) {
      _ui_block_stack_push(s.dialog);
    } else {
      _ui_block_dialog_remove(s.dialog);
    }
    EXPECT_EQ(notified(), s.told) << s.why;
  }
}

// Makes the list of dialogs compared before and after a push long, and expects each one to be told
// exactly once.
TEST_P(BlockingTest, ManySnapshotsLeaveTheCallStack) {
  std::vector<DBHandle> all;
  for (int i = 0; i < 40; ++i) {
    const DBHandle d = dialog(("m" + std::to_string(i)).c_str(), 1);
    watch(d);
    _ui_modeless_dialog_add(d);
    all.push_back(d);
  }
  // The new top is not watched, so the 40 notices are those of the modeless dialogs alone.
  _ui_block_stack_push(dialog("top", 3));
  EXPECT_EQ(notified().size(), all.size()) << "every modeless dialog became blocked";
}

// Raising a dialog takes along the blocking dialogs opened on it and keeps those in front of it.
TEST_P(BlockingTest, RaisingBringsTheBlockingDialogsOpenedAboveForward) {
  const DBHandle main = dialog("main", 1), other = dialog("other", 1);
  _ui_modeless_dialog_add(main);
  _ui_modeless_dialog_add(other);
  // Each added dialog goes to the front, so the later one comes first.
  EXPECT_EQ(stacked(), (std::vector<std::string>{"other", "main"}));
  // A parent-modal dialog opened on main goes to the front.
  const DBHandle child = dialog("child", 2);
  // The parent is set before the push, because the push uses it to bring main forward too.
  put(child, kParent, static_cast<int>(main));
  _ui_block_stack_push(child);
  EXPECT_EQ(stacked(), (std::vector<std::string>{"child", "main", "other"})) << "the child brings main along";
  // other came forward (say by a click); raising main brings the child to
  // the very front, main behind it.
  EXPECT_EQ(_ui_stack_raise(other, 1, 0, nullptr), 1);
  EXPECT_EQ(stacked(), (std::vector<std::string>{"other", "child", "main"}));
  // The answer 2 agrees with main's place behind its child; other, raised alone, gave 1.
  EXPECT_EQ(_ui_stack_raise(main, 1, 0, nullptr), 2);
  EXPECT_EQ(stacked(), (std::vector<std::string>{"child", "main", "other"}));
  EXPECT_EQ(_ui_stack_index(main, nullptr), 2);
  // Places count from 1, so 0 means not listed.
  EXPECT_EQ(_ui_stack_index(dlg_, nullptr), 0);
  // Taking the child down takes it out; the others keep their order.
  _ui_block_dialog_remove(child);
  EXPECT_EQ(stacked(), (std::vector<std::string>{"main", "other"}));
  // A dialog that does not raise itself is listed only when raised.
  const DBHandle quiet = dialog("quiet", 1);
  // Set before the dialog is added, since adding is what would otherwise put it in the stacking
  // list.
  put(quiet, kAutoRaise, 0);
  _ui_modeless_dialog_add(quiet);
  EXPECT_EQ(stacked(), (std::vector<std::string>{"main", "other"}));
  EXPECT_EQ(_ui_stack_raise(quiet, 1, 0, nullptr), 1);
  EXPECT_EQ(stacked().front(), "quiet");
}

// Each case ends by raising the same dialog from behind and compares the order that results.
TEST_P(BlockingTest, AlwaysOnTopAndAssociatesKeepTheirPlaces) {
  struct Case {
    int raised_style;
    bool associate;
    std::vector<std::string> expect;
    const char* why;
  };
  // In the first case raised passes back but stops behind tool. In the second its
  // application-modal style carries it past tool as well. In the third assoc moves along and lands
  // between tool and raised.
  const Case cases[] = {
      {1, false, {"tool", "raised", "back"}, "an always-on-top tool stays in front"},
      {3, false, {"raised", "tool", "back"}, "an application-modal group keeps its dialog in front"},
      {1, true, {"tool", "assoc", "raised", "back"}, "an associate ends directly in front of its dialog"},
  };
  int n = 0;
  for (const Case& c : cases) {
    _ui_stack_reset();
    _ui_block_lists_reset();
    // Gives every case its own dialog names; the digits are cut off again before the comparison.
    const std::string suffix = std::to_string(n++);
    const DBHandle raised = dialog(("raised" + suffix).c_str(), c.raised_style);
    const DBHandle tool = dialog(("tool" + suffix).c_str(), 1);
    const DBHandle back = dialog(("back" + suffix).c_str(), 1);
    put(tool, kAlwaysOnTop, 1);
    // An application-modal dialog is blocked until it is stacked.
    if (c.raised_style != 3) {
      EXPECT_EQ(_ui_stack_raise(raised, 1, 0, nullptr), 1);
    }
    for (DBHandle d : {tool, back}) EXPECT_GT(_ui_stack_raise(d, 1, 0, nullptr), 0);
    if (c.associate) {
      const DBHandle assoc = dialog(("assoc" + suffix).c_str(), 1);
      put(assoc, kAssociate, static_cast<int>(raised));
      _ui_stack_raise(assoc, 1, 0, nullptr);
      // Puts back in front of assoc and raised, so that the final raise has to move both.
      _ui_stack_raise(back, 1, 0, nullptr);
    }
    // Has to come before the final raise, since an application-modal dialog off the stack counts
    // as blocked.
    if (c.raised_style == 3) _ui_block_stack_push(raised);
    _ui_stack_raise(raised, 1, 0, nullptr);
    std::vector<std::string> names;
    for (const std::string& s : stacked()) names.push_back(s.substr(0, s.size() - suffix.size()));
    EXPECT_EQ(names, c.expect) << c.why;
  }
}

// No test here reads the mode, so both displays must give identical lists and answers.
INSTANTIATE_TEST_SUITE_P(Modes, BlockingTest, ::testing::Values(Mode{0, false}, Mode{2, false}));

}  // namespace dialog_blocking_tests
