// The Dialog's focus, raise and select rules, its pre-callback, the keys
// routed to it and its grid, the deferred focus it answers and the trail
// lines it reads back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comp_fixture.h"
#include "dialog_internal.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/dialog.h"
#include "uicomponents/dialog_stacking.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attrcore.h"
#include "uikernel/main_thread.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/global_upcalls.h"
#include "uiplatform/focus.h"
#include "uiplatform/services.h"

namespace dialog_attrs_tests {

using comp_tests::CompTest;
using comp_tests::Mode;
using comp_tests::stderr_of;

// Drives Dialogs through the kernel's calls and checks the attributes, the order of delivered
// actions and the stacking that result. SetUp installs platform rows that answer from g_blocked,
// g_input and g_override, so a test steers the Dialog's rules by changing these globals. Callbacks
// bound with bind add their label to g_calls. Actions may wait in the kernel's queue, so most
// tests call run_queue between the step under test and the look at g_calls. The rows, the stacking
// list and the main thread's callbacks outlive a test, which is why TearDown drains, resets or
// restores them.
constexpr int kFocus = 29, kXPos = 21, kYPos = 22, kWidth = 70, kManaged = 313, kAutoRaise = 274, kFocused = 564,
              kDelayedSelect = 565, kIssuedSelect = 566, kRegisteredSelect = 567, kUserResize = 184,
              kUserInput = 30, kDefaultButton = 234, kInitWidth = 82, kInitHeight = 83, kAttachLeft = 59,
              kAttachRight = 60, kAttachTop = 61, kAttachBottom = 62, kDialogStyle = 16;

// What the rows of the platform table answer for each dialog.
DBHandle g_blocked = DB_HANDLE_ERROR;
// g_input is answered for a dialog other than g_blocked, and g_override for whichever dialog is
// asked about. In the key test an input answer of 1 refuses the key, unless the override is 1.
int g_input = 0, g_override = 0;
std::vector<std::string> g_calls;

// The label given to bind arrives here as the callback's data. Only its pointer is handed over, so
// it has to outlive the binding, as the string literals used here do.
void record(void* what, void*) { g_calls.emplace_back(static_cast<const char*>(what)); }

class AttrsTest : public CompTest {
 protected:
  // The globals live at file scope and would carry one test's answers into the next, so they are
  // cleared before the rows that read them go in.
  void SetUp() override {
    CompTest::SetUp();
    g_blocked = DB_HANDLE_ERROR;
    g_input = 0;
    g_override = 0;
    g_calls.clear();
    ui_platform_upcalls rows{};
    // 2 marks the one blocked dialog. This answer wins over g_input, so a test can block one
    // dialog while the others stay free.
    rows._ui_dlg_can_get_user_input = [](DBHandle d) { return d == g_blocked ? 2 : g_input; };
    rows._ui_dlg_modal_override = [](DBHandle) { return g_override; };
    saved_rows_ = ui_platform_upcalls_install(rows);
  }
  // Pending callbacks run first, while this fixture's rows are still installed; one left over
  // would also upset the next test's callback counts.
  void TearDown() override {
    while (main_thread_count_callbacks() > 0) _main_thread_call_callbacks();
    _ui_stack_reset();
    ui_platform_upcalls_install(saved_rows_);
    CompTest::TearDown();
  }
  ui_get_methods_fn dialog_provider() const override { return _ui_dialog_get_methods; }
  // A managed dialog with boxes "<name>_0" ... in one row.
  DBHandle dialog(const char* name, int boxes = 1) {
    const DBHandle d = add(_ui_krn_get_desktop(), name, "Dialog");
    EXPECT_NE(d, DB_HANDLE_ERROR);
    for (int i = 0; i < boxes; ++i) {
      // Box i gets the name ending in i and the grid column i. The key test depends on both: it
      // reads the index back from the name and expects the walk to follow the columns.
      const DBHandle b = add(d, (std::string(name) + "_" + std::to_string(i)).c_str(), "Slider");
      for (auto [id, v] : {std::pair{kInitWidth, 40}, {kInitHeight, 20}, {kAttachLeft, 1}, {kAttachRight, 1},
                           {kAttachTop, 1}, {kAttachBottom, 1}}) {
        set(b, id, v);
      }
      EXPECT_EQ(_ui_krn_grid_insert(b, nullptr, 0, i, 1, 1, 1, 1), 0);
    }
    stderr_of([&] {
      EXPECT_EQ(_ui_krn_create_instance(d), 1);
      EXPECT_EQ(_ui_krn_manage_sub_tree(d), 0);
    });
    set(d, kManaged, 1);  // shown (the kernel leaves a dialog without window unmanaged)
    return d;
  }
  // Returns void because ASSERT_EQ leaves the function with a plain return.
  static void bind(DBHandle c, int action, const char* what) {
    ASSERT_EQ(_ui_krn_set_action_callback(c, action, record, const_cast<char*>(what), nullptr), 0);
  }
  // Goes through the class's modify call, where the Dialog reacts to gaining or losing the focus.
  // The value is not compared with the former one: a second 1 in a row still delivers "gain".
  static void focus(DBHandle d, int on) {
    stderr_of([&] { ASSERT_EQ(_ui_krn_class_modify(d, kFocused, on, 0), 0); });
  }
  // Asks again after each action, so an action queued by a callback is delivered in the same call.
  static void run_queue() {
    stderr_of([] {
      while (_ui_process_queued_action() != 0) {
      }
    });
  }
  ui_platform_upcalls saved_rows_{};
};

// Follows three flags: kDelayedSelect holds a select back, kRegisteredSelect says one waits among
// the main thread's callbacks, and kIssuedSelect says it is done with.
TEST_P(AttrsTest, GainingTheFocusIssuesASelectUnlessDelayedAndLosingItCancelsOne) {
  const DBHandle d = dialog("sel");
  bind(d, 3, "select");
  bind(d, 85, "gain");
  bind(d, 86, "lose");
  struct Row {
    int delayed, focused;
    bool register_first;
    std::vector<std::string> calls;  // after the queue ran
    int issued, registered, delayed_after;
  };
  // With delayed 0 the focus gives "gain", then "select", and issued becomes 1. With delayed 1
  // there is just "gain" and the flag stays 1. In the last row the loss removes the waiting
  // select, clears delayed and still sets issued to 1, although no "select" was delivered.
  const Row rows[] = {
      {0, 1, false, {"gain", "select"}, 1, 0, 0},
      {1, 1, false, {"gain"}, 0, 0, 1},
      // A select held back and registered is cancelled with the focus.
      {1, 0, true, {"lose"}, 1, 0, 0},
  };
  for (const Row& r : rows) {
    set(d, kDelayedSelect, r.delayed);
    set(d, kIssuedSelect, 0);
    if (r.register_first) {
      // The count of 1 before the focus goes makes the 0 after it meaningful: the waiting callback
      // was removed, not merely ignored.
      dialog_register_select(d);
      ASSERT_EQ(_ui_attr_retrieve_int(d, kRegisteredSelect), 1);
      ASSERT_EQ(main_thread_count_callbacks(), 1);
    }
    g_calls.clear();
    focus(d, r.focused);
    run_queue();
    EXPECT_EQ(g_calls, r.calls) << r.delayed << r.focused;
    EXPECT_EQ(_ui_attr_retrieve_int(d, kIssuedSelect), r.issued) << r.delayed << r.focused;
    EXPECT_EQ(_ui_attr_retrieve_int(d, kRegisteredSelect), r.registered) << r.delayed << r.focused;
    EXPECT_EQ(_ui_attr_retrieve_int(d, kDelayedSelect), r.delayed_after) << r.delayed << r.focused;
    EXPECT_EQ(main_thread_count_callbacks(), 0) << r.delayed << r.focused;
  }
  // A registered select runs from the main thread's callbacks once.
  set(d, kDelayedSelect, 1);
  set(d, kIssuedSelect, 0);
  dialog_register_select(d);
  // The second call finds a select already waiting and adds none, so the count stays 1.
  dialog_register_select(d);
  EXPECT_EQ(main_thread_count_callbacks(), 1);
  g_calls.clear();
  // No run_queue is needed here: the waiting callback delivers "select" itself, then leaves issued
  // at 1 and registered at 0.
  stderr_of([] { _main_thread_call_callbacks(); });
  EXPECT_EQ(g_calls, std::vector<std::string>{"select"});
  EXPECT_EQ(_ui_attr_retrieve_int(d, kIssuedSelect), 1);
  EXPECT_EQ(_ui_attr_retrieve_int(d, kRegisteredSelect), 0);
}

// Positions in the stacking list count from 1 at the front. The focus moves a dialog there only if
// kAutoRaise is set and the input row does not answer 2 for it.
TEST_P(AttrsTest, AFocusedDialogComesToTheFrontOfTheStackUnlessBlockedOrNotAutoRaised) {
  struct Row {
    int auto_raise;
    bool blocked;
    bool front;
  };
  const Row rows[] = {{1, false, true}, {0, false, false}, {1, true, false}};
  int n = 0;
  for (const Row& r : rows) {
    // The pairs of earlier rows are not destroyed here, so each row takes new names.
    const std::string name = "raise" + std::to_string(n++);
    const DBHandle a = dialog((name + "a").c_str());
    const DBHandle b = dialog((name + "b").c_str());
    // Modeless: no dialog brings another along.
    set(a, kDialogStyle, 1);
    set(b, kDialogStyle, 1);
    // Raising b last puts it in front of a. If a stands at 1 afterwards, the focus brought it
    // there.
    _ui_stack_raise(a, 1, 0, nullptr);
    _ui_stack_raise(b, 1, 0, nullptr);
    ASSERT_EQ(_ui_stack_index(b, nullptr), 1) << "the front";
    set(a, kAutoRaise, r.auto_raise);
    g_blocked = r.blocked ? a : DB_HANDLE_ERROR;
    focus(a, 1);
    run_queue();
    EXPECT_EQ(_ui_stack_index(a, nullptr) == 1, r.front) << r.auto_raise << r.blocked;
    // The block is lifted before the focus goes, so that it bears on the gain alone.
    g_blocked = DB_HANDLE_ERROR;
    focus(a, 0);
  }
}

// Checks the way from the kernel's pre-callback step to the button that kDefaultButton names.
TEST_P(AttrsTest, TheDefaultButtonActionPressesThroughThePreCallback) {
  const DBHandle d = dialog("pre");
  const DBHandle ok = add(d, "ok", "PushButton");
  ASSERT_NE(ok, DB_HANDLE_ERROR);
  stderr_of([&] { _ui_krn_create_instance(ok); });
  ui_global_upcalls parent{};
  // Static, because a lambda turned into a plain function pointer cannot capture d.
  static DBHandle parent_dialog;
  parent_dialog = d;
  parent.default_parent_dialog = [](DBHandle) { return parent_dialog; };
  const ui_global_upcalls before = ui_global_upcalls_install(parent);
  bind(ok, 4, "activate");
  stderr_of([&] { ASSERT_EQ(_ui_krn_modify(d, kDefaultButton, "ok", 0), 0); });
  // The kernel's pre-callback step reaches the Dialog's: its DefaultButton
  // case delivers the action, whose callback presses the button.
  for (int press = 1; press <= 2; ++press) {
    stderr_of([&] { EXPECT_EQ(_ui_krn_pre_callback_process(d, 57), 0); });
    run_queue();
    // g_calls is not cleared between the presses, so one "activate" is expected after the first
    // and two after the second.
    EXPECT_EQ(g_calls, std::vector<std::string>(static_cast<size_t>(press), "activate"));
  }
  ui_global_upcalls_install(before);
}

// Checks when a routed key becomes the close action and when it is refused with a beep.
TEST_P(AttrsTest, AKeyRoutedToTheDialogClosesItOnlyWhileItTakesInput) {
  const DBHandle d = dialog("close");
  bind(d, 5, "close");
  // Without graphics the beep makes no sound.
  _ui_services_forget();
  _ui_set_default_beep();
  // A refusal is expected to sound just once, and only with display 2.
  const size_t beep = GetParam().display == 2 ? 1 : 0;
  ui_instance_methods* m = _ui_krn_get_methods(d);
  ASSERT_NE(m->accelerator, nullptr);
  struct Row {
    int input, override_;
    bool blocked;
    bool closes;
  };
  // Input 0 closes; input 1 refuses; input 1 with override 1 closes again. A blocked dialog
  // refuses even with override 1, because its input answer is 2.
  const Row rows[] = {{0, 0, false, true}, {1, 0, false, false}, {1, 1, false, true}, {0, 1, true, false}};
  for (const Row& r : rows) {
    g_input = r.input;
    g_override = r.override_;
    g_blocked = r.blocked ? d : DB_HANDLE_ERROR;
    g_calls.clear();
    const size_t beeps = plat::beeps().size();
    // The key code sits above the low 16 bits. The answer is 0 whether the dialog closes or
    // refuses, so the key counts as handled either way.
    stderr_of([&] { EXPECT_EQ(m->accelerator(d, 27 << 16), 0); });
    // The answers go back to free before the queue runs, so a row's values bear on the key's
    // decision and not on the delivery of the close action.
    g_input = 0;
    g_blocked = DB_HANDLE_ERROR;
    run_queue();
    EXPECT_EQ(g_calls.size(), r.closes ? 1U : 0U) << r.input << r.override_ << r.blocked;
    EXPECT_EQ(plat::beeps().size() - beeps, r.closes ? 0U : beep) << r.input << r.override_ << r.blocked;
  }
  _ui_services_forget();
}

int g_taker_index = -1;
// Replaces the boxes' own key method: notes each offer as "name:key", then answers 0 to take the
// key or -1 to pass it on. Only the name's last digit is compared, so indexes must stay below 10;
// a g_taker_index of -1 matches no box.
int take_at(DBHandle c, DBHandle, int key) {
  comp_tests::offers().push_back(std::string(db_key_name(c)) + ":" + std::to_string((key >> 16) & 0xFF));
  const std::string name = db_key_name(c);
  return name.back() - '0' == g_taker_index ? 0 : -1;
}

TEST_P(AttrsTest, TheGridsComponentsAfterTheTargetAreOfferedTheKeyUntilOneTakesIt) {
  const DBHandle d = dialog("keys", 3);
  const DBHandle box[] = {_ui_krn_find_in_device(d, "keys_0"), _ui_krn_find_in_device(d, "keys_1"),
                          _ui_krn_find_in_device(d, "keys_2")};
  ui_instance_methods* boxes = _ui_krn_get_methods(box[0]);
  const auto saved = boxes->call_accelerator;
  // The boxes share one method table, so the change through box[0] reaches all three. It is put
  // back at the end because the table is not this dialog's own.
  boxes->call_accelerator = take_at;
  const int right = 5 << 16;
  struct Row {
    DBHandle target;
    int taker;
    std::vector<std::string> offered;
    int result;
  };
  // From box[1] with taker 0, keys_2 passes, the walk wraps to keys_0 and stops there with 0. With
  // no taker the target itself is offered the key last and the result is -1.
  const Row rows[] = {
      {box[0], 1, {"keys_1:5"}, 0},
      // The walk goes round the row once.
      {box[0], -1, {"keys_1:5", "keys_2:5", "keys_0:5"}, -1},
      {box[1], 0, {"keys_2:5", "keys_0:5"}, 0},
      {d, -1, {}, -1},  // not in the grid
  };
  for (const Row& r : rows) {
    g_taker_index = r.taker;
    comp_tests::offers().clear();
    EXPECT_EQ(_ui_krn_get_methods(d)->call_accelerator(d, r.target, right), r.result) << r.taker;
    EXPECT_EQ(comp_tests::offers(), r.offered) << r.taker;
  }
  boxes->call_accelerator = saved;
}

TEST_P(AttrsTest, FocusNamesTheComponentAFocusMoveWasPutOffFor) {
  const DBHandle d = dialog("later", 2);
  const DBHandle second = _ui_krn_find_in_device(d, "later_1");
  // The inquiry hands over a string that the caller must free, so the text is copied first. A null
  // name reads as "".
  const auto focus_name = [&] {
    char* name = nullptr;
    EXPECT_EQ(_ui_krn_inquire(d, kFocus, &name, 0), 0);
    std::string text = name != nullptr ? name : "";
    freemem(name);
    return text;
  };
  const std::string before = focus_name();
  // Were later_1 the focus already, the checks below would prove nothing.
  ASSERT_NE(before, "later_1");
  // The dialog is busy in a callback: the move waits.
  g_input = 1;
  set(d, kUserInput, 1);
  stderr_of([&] { _uint_focus_update(second); });
  ASSERT_EQ(_ui_focus_get_deferred(), second);
  EXPECT_EQ(focus_name(), "later_1");
  // Dropping the deferred move brings the former name back, which shows that waiting did not alter
  // the dialog's own focus.
  _ui_focus_drop_deferred(second);
  set(d, kUserInput, 0);
  g_input = 0;
  EXPECT_EQ(focus_name(), before);
}

TEST_P(AttrsTest, TrailLinesOfMovesAndResizesMarkTheUsersChange) {
  const DBHandle d = add(_ui_krn_get_desktop(), "trail", "Dialog");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  stderr_of([&] { _ui_krn_create_instance(d); });
  // The method slot has another declared type, so the pointer is cast by way of void (*)() to the
  // signature called here.
  const auto read = reinterpret_cast<int (*)(DBHandle, int, const char16_t**)>(
      reinterpret_cast<void (*)()>(_ui_krn_get_methods(d)->read_trail_data));
  struct Row {
    int action;
    const char16_t* line;
    int result, user_resize, x, width;
  };
  // 16.5 units are 16.5 / 33 * 1000 = 500 pixels across. Action 12 changes the position and leaves
  // the width, action 6 the reverse; both set kUserResize.
  const Row rows[] = {
      {31, u" 2 16.5 20\n", 0, 0, -32768, -1},  // FocusIn carries nothing
      // Positions and sizes are in units: 33 across are 1000 pixels.
      {12, u" 2 16.5 20\n", 0, 1, 500, -1},
      {6, u" 2 33 200\n", 0, 1, -32768, 1000},
  };
  for (const Row& r : rows) {
    set(d, kUserResize, 0);
    set(d, kXPos, -32768);
    set(d, kYPos, -32768);
    set(d, kWidth, -1);
    // The reader takes the cursor's address, so it gets a copy and the table's pointer stays as it
    // is. The values preset above show which fields a line left alone.
    const char16_t* cursor = r.line;
    stderr_of([&] { EXPECT_EQ(read(d, r.action, &cursor), r.result) << r.action; });
    EXPECT_EQ(_ui_attr_retrieve_int(d, kUserResize), r.user_resize) << r.action;
    EXPECT_EQ(_ui_attr_retrieve_int(d, kXPos), r.x) << r.action;
    EXPECT_EQ(_ui_attr_retrieve_int(d, kWidth), r.width) << r.action;
  }
}

// Also checks that a dialog hanging from the shown one moves up to the parent that one had before.
TEST_P(AttrsTest, ADialogShownAgainBelongsToTheDialogWhoseActionShowsIt) {
  constexpr int kMapped = 43, kParent = 157, kDisplayFlags = 402, kModeless = 1, kBlocking = 0;
  const DBHandle owner = dialog("owner"), shown = dialog("shown"), earlier = dialog("earlier"),
                 third = dialog("third");
  struct Case {
    const char* name;
    int owner_style;
    DBHandle acting;  // the device of the action running, or none
    DBHandle parent;  // shown's afterwards
  };
  // In the first case shown moves from earlier to owner, and third goes to earlier. In the second
  // shown keeps owner, since a dialog cannot become its own parent, and third goes to owner.
  const Case cases[] = {
      {"a modeless dialog's action", kModeless, owner, owner},
      {"its own action: its _Parent", kModeless, shown, owner},
      {"a blocking dialog no longer blocking", kBlocking, owner, earlier},
      {"no action", kModeless, DB_HANDLE_ERROR, earlier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(owner, kDialogStyle, c.owner_style);
    // Unmapped first, so that the later 1 is a real change and the parent is chosen anew for each
    // case.
    stderr_of([&] { ASSERT_EQ(_ui_krn_modify(shown, kMapped, 0, 0), 0); });
    // With no parent device set, the choice rests on the action pushed below and on kParent.
    _ui_krn_set_parent_device(DB_HANDLE_ERROR);
    set(shown, kParent, static_cast<int>(c.acting == shown ? owner : earlier));
    set(third, kParent, static_cast<int>(shown));
    set(shown, kDisplayFlags, 0);
    if (c.acting != DB_HANDLE_ERROR) _ui_krn_push_action_callback(c.acting, c.acting, 4);
    stderr_of([&] { ASSERT_EQ(_ui_krn_modify(shown, kMapped, 1, 0), 0); });
    // Matches the push above; an entry left behind would count as the running action in the next
    // case.
    if (c.acting != DB_HANDLE_ERROR) _ui_krn_pop_callback();
    EXPECT_EQ(get(shown, kParent), static_cast<int>(c.parent));
    // What hung from it now hangs from its former parent.
    EXPECT_EQ(get(third, kParent), c.acting == shown ? static_cast<int>(owner) : static_cast<int>(earlier));
    // The cues start shown; a window then takes the system's setting
    // (none here) as it shows.
    EXPECT_EQ(get(shown, kDisplayFlags), GetParam().display == 2 ? 0 : 5);
  }
}

// Both displays expect the same results except for the beep count and the display flags, which
// read the display from GetParam().
INSTANTIATE_TEST_SUITE_P(Modes, AttrsTest, ::testing::Values(Mode{0, false}, Mode{2, false}));

}  // namespace dialog_attrs_tests
