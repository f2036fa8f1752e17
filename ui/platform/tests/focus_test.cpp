// The keyboard focus over kernel components in plain dialogs: the
// focus-out that waits for a focus-in on the virtual clock, the move put off
// while a dialog is busy, Tab through the focus order and into panes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plat/thread.h"
#include "plat/wm_timer.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/event_loop.h"
#include "uikernel/devices.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/manage.h"
#include "uikernel/name_hash.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/window_upcalls.h"
#include "uip_test_support.h"
#include "uiplatform/focus.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"

namespace {

std::vector<std::string>& focus_seen() {
  static std::vector<std::string> s;
  return s;
}
int g_focus_reading = 0;
int g_focus_accelerator = -1;  // the answer of the device's accelerators

void focus_note_action(void* data, void* data2) {
  focus_seen().push_back(std::string(static_cast<const char*>(data2)) + " " + static_cast<const char*>(data));
}

class FocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::use_virtual_clock(true);
    saved_type_ = _ui_display_type();
    _ui_set_display_type(2);
    ASSERT_NO_FATAL_FAILURE(uip_start_window_db(&ui_));
    root_ = uip_instance_root_start(ui_);
    _ui_krn_set_class_parent(db_add_subkey(ui_, "UI_CLASS", DB_STORAGE_PLAIN));
    ASSERT_EQ(_ui_krn_init_classes(), 0);
    ui_resources_upcalls trail{};
    trail.trail_reading = [] { return g_focus_reading; };
    saved_trail_ = ui_resources_upcalls_install(trail);
    ui_window_upcalls keys{};
    keys.accelerator = [](DBHandle, int) { return g_focus_accelerator; };
    saved_window_ = ui_window_upcalls_install(keys);
    g_focus_reading = 0;
    g_focus_accelerator = -1;
    focus_seen().clear();
    dlg_ = device("dlg");
    a_ = button(dlg_, "a");
    b_ = button(dlg_, "b");
    c_ = button(dlg_, "c");
  }
  void TearDown() override {
    _ui_focus_reset();
    while (_ui_process_queued_action() != 0) {
    }
    for (DBHandle key : made_) _ui_krn_free_action_list(key);
    uip_free_name_hashes(made_);
    ui_resources_upcalls_install(saved_trail_);
    ui_window_upcalls_install(saved_window_);
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    uip_instance_root_stop();
    db_terminate();
    _ui_timer_kill_all();
    _uint_destroy_app_window();
    _ui_set_display_type(saved_type_);
    plat::use_virtual_clock(false);
  }
  static void set(DBHandle key, int id, intptr_t value) { ASSERT_TRUE(uip_set_attr(key, id, value)) << id; }
  DBHandle component(DBHandle parent, const char* name, int class_id) {
    const DBHandle c = uip_add_component(root_, parent, name, class_id);
    if (parent != root_) {
      set(c, 749, 0);
      set(c, 750, 0);
    }
    made_.push_back(c);
    return c;
  }
  // A managed, mapped dialog that takes input, with its name hash.
  DBHandle device(const char* name) {
    const DBHandle d = uip_add_device(root_, name);
    made_.push_back(d);
    set(d, 313, 1);
    set(d, 43, 1);
    set(d, 16, 1);
    set(d, 30, 0);
    return d;
  }
  // A push button that reports its focus actions.
  DBHandle button(DBHandle parent, const char* name) {
    const DBHandle b = component(parent, name, 20);
    watch(b, name);
    return b;
  }
  static void watch(DBHandle c, const char* name) {
    _ui_krn_add_action_callback(c, 31, focus_note_action, const_cast<char*>(name), const_cast<char*>("in"));
    _ui_krn_add_action_callback(c, 32, focus_note_action, const_cast<char*>(name), const_cast<char*>("out"));
  }
  // Runs the queued actions; what the callbacks saw since the last call.
  static std::vector<std::string> drain() {
    while (_ui_process_queued_action() != 0) {
    }
    return std::exchange(focus_seen(), {});
  }
  static void tick(DWORD ms) {
    plat::advance_clock(ms);
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
  }
  using Seen = std::vector<std::string>;

  int saved_type_ = 0;
  ui_resources_upcalls saved_trail_{};
  ui_window_upcalls saved_window_{};
  DBHandle ui_ = 0, root_ = 0, dlg_ = 0, a_ = 0, b_ = 0, c_ = 0;
  std::vector<DBHandle> made_;
};

TEST_F(FocusTest, AFocusOutWaitsForTheFocusInThatFollows) {
  watch(dlg_, "dlg");
  EXPECT_EQ(_ui_focus_in(a_), 0);
  EXPECT_EQ(drain(), (Seen{"in a", "in dlg"})) << "the component's at once, the device's queued";
  EXPECT_EQ(_ui_focus_allowed(), dlg_);
  EXPECT_EQ(_ui_comp_focus_child(dlg_), a_);
  // Within the wait: the old component's FocusOut before the new one's
  // FocusIn, and no FocusOut of the device.
  EXPECT_EQ(_ui_focus_out(a_), 0);
  EXPECT_EQ(drain(), Seen{});
  tick(50);
  EXPECT_EQ(_ui_focus_in(b_), 0);
  EXPECT_EQ(drain(), (Seen{"out a", "in b"}));
  EXPECT_EQ(_ui_comp_focus_child(dlg_), b_);
  tick(100);
  EXPECT_EQ(drain(), Seen{}) << "the wait ended with the focus-in";
  // The focus left the program: after 100 ms the component's and the
  // device's FocusOut.
  EXPECT_EQ(_ui_focus_out(b_), 0);
  tick(99);
  EXPECT_EQ(drain(), Seen{});
  tick(1);
  EXPECT_EQ(drain(), (Seen{"out dlg", "out b"}));
  EXPECT_EQ(_ui_focus_allowed(), DB_HANDLE_ERROR);
  // Coming back gives the device its FocusIn again.
  EXPECT_EQ(_ui_focus_in(c_), 0);
  EXPECT_EQ(drain(), (Seen{"in c", "in dlg"}));
}

std::vector<DBHandle>& focus_told() {
  static std::vector<DBHandle> told;
  return told;
}

TEST_F(FocusTest, TheComponentTheFocusLeftHearsOfTheActionOfTheOneThatTookIt) {
  ui_instance_methods* methods = _ui_krn_get_methods(a_);
  ASSERT_NE(methods, nullptr);
  const auto saved = methods->action_notify;
  methods->action_notify = [](DBHandle c) {
    focus_told().push_back(c);
    return 0;
  };
  // Push buttons without FocusIn callbacks, as a press finds them; x hears
  // of its own FocusOut.
  const DBHandle x = component(dlg_, "x", 20), y = component(dlg_, "y", 20),
                 z = component(dlg_, "z", 20);
  _ui_krn_add_action_callback(x, 32, focus_note_action, const_cast<char*>("x"),
                              const_cast<char*>("out"));
  const auto activate = [](DBHandle c) {
    constexpr int kActivate = 4;
    focus_told().clear();
    uip_stderr_of([&] { _ui_krn_deliver_action(c, kActivate, 1); });
    return focus_told();
  };
  using Told = std::vector<DBHandle>;
  ASSERT_EQ(_ui_focus_in(x), 0);
  // A press moves the focus before the action it causes: here with the
  // focus-out's wait.
  ASSERT_EQ(_ui_focus_out(x), 0);
  ASSERT_EQ(_ui_focus_in(y), 0);
  EXPECT_EQ(drain(), Seen{"out x"});
  EXPECT_EQ(activate(y), Told{x}) << "the one left, past its own FocusOut";
  EXPECT_EQ(activate(y), Told{}) << "told once; y holds the focus";
  // Straight from one focus-in to the next.
  ASSERT_EQ(_ui_focus_in(z), 0);
  EXPECT_EQ(activate(z), Told{y});
  EXPECT_EQ(activate(x), Told{z}) << "then the focus, as before";
  methods->action_notify = saved;
}

TEST_F(FocusTest, AFocusOutOfAnotherComponentOrDuringATrailStartsNoWait) {
  ASSERT_EQ(_ui_focus_in(a_), 0);
  drain();
  const int timers = _ui_timer_count();
  struct Row {
    const char* what;
    DBHandle component;
    int reading;
    const char* line;
  } const rows[] = {
      {"not the focus component", b_, 0, "_ui_focus_out - b@dlg is not the current focus component"},
      {"trail playback", a_, 1, "_ui_focus_out - No timer in trail file mode"},
  };
  for (const Row& row : rows) {
    g_focus_reading = row.reading;
    const std::string err = uip_stderr_of([&] { EXPECT_EQ(_ui_focus_out(row.component), 0) << row.what; });
    EXPECT_NE(err.find(row.line), std::string::npos) << row.what << ": " << err;
    EXPECT_EQ(_ui_timer_count(), timers) << row.what;
  }
  g_focus_reading = 0;
  tick(200);
  EXPECT_EQ(drain(), Seen{});
}

TEST_F(FocusTest, AFocusMoveWhileTheDialogIsBusyWaitsForTheDeferredApply) {
  // Not busy: the kernel's focus moves at once.
  _ui_focus_update(b_);
  EXPECT_EQ(_ui_krn_recorded_focus(), b_);
  // Busy in a callback of a modal dialog: the move waits.
  set(dlg_, 16, 1);
  set(dlg_, 30, 1);
  ASSERT_EQ(_ui_dlg_can_get_user_input(dlg_), 1);
  const std::string err = uip_stderr_of([&] { _ui_focus_update(c_); });
  EXPECT_NE(err.find("Deferring setting focus onto component <c@dlg>"), std::string::npos) << err;
  EXPECT_EQ(_ui_krn_recorded_focus(), b_);
  EXPECT_EQ(_ui_focus_take_deferred(), c_);
  EXPECT_EQ(_ui_focus_take_deferred(), c_) << "asking leaves it in place";
  set(dlg_, 30, 0);
  _ui_focus_apply_deferred();
  EXPECT_EQ(_ui_krn_recorded_focus(), c_);
  EXPECT_EQ(_ui_comp_focus_child(dlg_), c_);
  EXPECT_EQ(_ui_focus_take_deferred(), DB_HANDLE_ERROR);
  // A move put off is dropped for its device only.
  set(dlg_, 30, 1);
  _ui_focus_update(a_);
  const DBHandle other = device("other");
  uiw_focus_drop_deferred(other);
  EXPECT_EQ(uiw_focus_deferred(), a_);
  uiw_focus_drop_deferred(b_);
  EXPECT_EQ(uiw_focus_deferred(), DB_HANDLE_ERROR);
}

TEST_F(FocusTest, FirstFocusAndADialogWithNothingToFocus) {
  EXPECT_EQ(_ui_focus_first(dlg_), 0);
  EXPECT_EQ(_ui_comp_focus_child(dlg_), a_);
  const DBHandle empty = device("empty");
  const std::string err = uip_stderr_of([&] { EXPECT_EQ(_ui_focus_first(empty), 0); });
  EXPECT_NE(err.find("There are no focusable components in the dialog <empty"), std::string::npos) << err;
  EXPECT_EQ(_ui_comp_focus_child(empty), DB_HANDLE_ERROR);
}

TEST_F(FocusTest, TabWalksTheFocusOrderAndWrapsIntoPanes) {
  const int tab = 9 << 16;
  const int shift_tab = tab | 0x1000000;
  struct Row {
    const char* what;
    DBHandle from;
    int key;
    DBHandle want;
  };
  const Row rows[] = {
      {"next", a_, tab, b_},
      {"last wraps to the first", c_, tab, a_},
      {"first wraps back to the last", a_, shift_tab, c_},
      {"previous", c_, shift_tab, b_},
  };
  for (const Row& row : rows) {
    _ui_krn_set_device_focus(row.from);
    EXPECT_EQ(_ui_focus_key(row.from, row.key), 0) << row.what;
    EXPECT_EQ(_ui_krn_recorded_focus(), row.want) << row.what;
  }
  EXPECT_NE(_ui_attr_retrieve_int(dlg_, 402) & 8, 0) << "keyboard cues shown";
  // An accelerator that takes Tab keeps the focus where it is.
  g_focus_accelerator = 0;
  _ui_krn_set_device_focus(a_);
  _ui_krn_set_focus(a_);
  EXPECT_EQ(_ui_focus_key(a_, tab), 0);
  EXPECT_EQ(_ui_krn_recorded_focus(), a_);
  g_focus_accelerator = -1;
  // Other keys, and F6 while the keyboard-navigation switch is off.
  EXPECT_EQ(_ui_focus_key(a_, 13 << 16), -1);
  EXPECT_EQ(_ui_focus_key(a_, 20 << 16), -1);

  // A pane that allows its parent's focus continues the parent's order.
  const DBHandle pane = device("pane");
  const DBHandle p1 = button(pane, "p1");
  set(pane, 157, dlg_);
  set(pane, 480, 1);
  _ui_krn_set_device_focus(c_);
  EXPECT_EQ(_ui_focus_key(c_, tab), 0);
  EXPECT_EQ(_ui_comp_focus_child(pane), p1) << "from the parent's last into the pane";
  EXPECT_EQ(_ui_focus_key(p1, tab), 0);
  EXPECT_EQ(_ui_comp_focus_child(dlg_), a_) << "from the pane's last back to the parent's first";
  EXPECT_EQ(_ui_focus_key(p1, shift_tab), 0);
  EXPECT_EQ(_ui_comp_focus_child(dlg_), c_) << "backwards into the parent's last";
  // Unmapped, it is left out.
  set(pane, 43, 0);
  _ui_krn_set_device_focus(c_);
  EXPECT_EQ(_ui_focus_key(c_, tab), 0);
  EXPECT_EQ(_ui_krn_recorded_focus(), a_);
}

TEST_F(FocusTest, AHolderKeepsTheFocusDevice) {
  const DBHandle other = device("other");
  const DBHandle o1 = button(other, "o1");
  ASSERT_EQ(_ui_focus_in(a_), 0);
  EXPECT_EQ(_ui_focus_hold(o1), 0);
  EXPECT_EQ(uiw_focus_get(), o1);
  EXPECT_EQ(_ui_focus_allowed(), other);
  EXPECT_EQ(_ui_comp_focus_child(other), o1);
  // Blocked, its device no longer counts.
  set(other, 16, 5);
  set(other, 30, 2);
  EXPECT_EQ(_ui_focus_allowed(), dlg_);
  _ui_focus_clear();
  EXPECT_EQ(uiw_focus_get(), DB_HANDLE_ERROR);
}

TEST_F(FocusTest, TheHostsNextDeviceAndTheNavigationSwitch) {
  EXPECT_EQ(_ui_next_device(0), DB_HANDLE_ERROR) << "no hook";
  static DBHandle s_first = DB_HANDLE_ERROR;
  s_first = dlg_;
  _ui_set_next_device_hook([](DBHandle d) { return d == 0 ? s_first : DB_HANDLE_ERROR; });
  EXPECT_EQ(_ui_next_device(0), dlg_);
  EXPECT_EQ(_ui_next_device(dlg_), DB_HANDLE_ERROR);
  _ui_set_next_device_hook(nullptr);
  EXPECT_EQ(_ui_krn_focus_group_key(), 0);
  ASSERT_EQ(uig_set_focus_group_key(1), 0);
  EXPECT_EQ(_ui_krn_focus_group_key(), 1);
  EXPECT_EQ(_ui_focus_key(a_, 20 << 16), -1) << "F6 with no other pane";
  // F6 and Shift+F6 between the dialog and a virtual dialog shown in it.
  const DBHandle pane = device("pane");
  set(pane, 147, 1);  // _Virtual
  set(pane, 157, dlg_);
  const DBHandle v = component(dlg_, "v", 20);
  set(v, 737, pane);
  _ui_name_hash_put(static_cast<ui_name_hash*>(_ui_attr_retrieve_ptr(pane, 739)), "v", static_cast<int>(v));
  _ui_krn_set_device_focus(a_);
  EXPECT_EQ(_ui_focus_key(a_, 20 << 16), 0);
  EXPECT_EQ(_ui_comp_focus_child(pane), v) << "the pane's first component";
  EXPECT_EQ(_ui_krn_recorded_focus(), v);
  EXPECT_EQ(_ui_focus_key(v, (20 << 16) | 0x1000000), 0);
  EXPECT_EQ(_ui_krn_recorded_focus(), a_) << "back to the dialog's Focus";
  ASSERT_EQ(uig_set_focus_group_key(0), 0);
  EXPECT_EQ(_ui_focus_key(a_, 20 << 16), -1) << "the switch off";
}

}  // namespace
