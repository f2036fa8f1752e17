// The superclass under a class the kernel registers through it: its
// methods, operations and timer, trail and application entries, with the
// back end's timers on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "plat/thread.h"
#include "plat/wm_timer.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uicomponents/superclass.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "uicomponents/display_flags.h"
#include "uicomponents/genclass_rows.h"
#include "uikernel/action_list.h"
#include "uikernel/arglist.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/genclass.h"
#include "uikernel/images.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/window_upcalls.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/colors.h"
#include "uiplatform/cursors.h"
#include "uiplatform/graphics.h"
#include "uiplatform/redraw_list.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"
#include "uiresources/key_table.h"
#include "uiresources/trail.h"

namespace {

// SetUp installs this file's setup functions under these ids, and TearDown sets the providers of
// the same ids back to null, so a further id needs a line in both.
constexpr int kBox = 20;    // a plain class
constexpr int kPanel = 11;  // a container that lets its children place themselves
constexpr int kProbe = 10;  // a class that records the keys offered to it

// Answers the toolkit's hidden option lookup for the time of a test: one name has a value and any
// other gets null, so what this hook is asked for does not depend on the machine's environment.
const char* sc_option(const char* name) {
  return std::string(name) == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
}

// Runs body with descriptor 2 captured and returns what was written there. Callers place their
// EXPECT inside the body, so the result and the message of a single call are checked together and
// the text stays out of the test output.
template <typename F>
std::string stderr_of(F&& body) {
  zvt::CaptureStd capture(2);
  body();
  return capture.text();
}

// Sets a class up in two steps: the kernel's attributes first, then the list given here, which
// must end with UI_ATTR_LIST_END. If the first step fails, the second is not tried. The method
// table is left as it came, so a box shows the superclass's own behaviour.
int box_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods*) {
  static const ui_attr_default list[] = {{3, 1},   {70, 0},  {71, 0},   {743, 0}, {747, 0},
                                         {490, 0}, {207, 0}, {UI_ATTR_LIST_END, 0}};
  if (_ui_genclass_kernel_attrs(class_key) != 0) return -1;
  return _ui_create_genclass_attrs(class_key, list);
}
// Same two steps as box_setup, with the attributes a device needs in these tests. 211 is the
// background colour, where 255 means that the search goes on to the parent; 402 holds the display
// flags and 29 the name of the component in focus.
int panel_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods*) {
  static const ui_attr_default list[] = {{3, 1},     {70, 0},  {71, 0},  {743, 2}, {747, 0},
                                         {211, 255}, {402, 0}, {276, 0}, {29, 0},  {UI_ATTR_LIST_END, 0}};
  if (_ui_genclass_kernel_attrs(class_key) != 0) return -1;
  return _ui_create_genclass_attrs(class_key, list);
}

// Names of the probes that were offered a key, in the order of the offers. The log outlives a
// test, so its user clears it before each case.
std::vector<std::string>& offered() {
  static std::vector<std::string> o;
  return o;
}
// What a probe answers when offered a key: -1 declines, so the container goes on to the next
// child, and 0 takes the key and ends the round.
int g_probe_takes = -1;
int probe_accelerator(DBHandle component, DBHandle /*target*/, int /*key*/) {
  offered().push_back(db_key_name(component));
  return g_probe_takes;
}
// A host that takes the operations a device's class answers.
std::vector<std::string>& asked() {
  static std::vector<std::string> a;
  return a;
}
// Names of the probes that report an arrow key as handled in operation 2016. With an empty list
// the probes still log the key but decline it.
std::vector<std::string> g_takes_keys;
// Logs in asked() the few operations whose arrival at a component the tests want to see, and
// passes the others on to the superclass. The arguments come from a cursor, so they must be taken
// in the order the caller passed them, including those that are not used.
int probe_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  const std::string name = db_key_name(c);
  if (operation == 2014) {
    const int flag = args->next_int();
    auto* result = static_cast<int*>(args->next_ptr());
    // The caller may pass null here, so the pointer is tested first. The log entry is made in
    // either case.
    if (result != nullptr) *result = 1;
    asked().push_back("select " + name + " " + std::to_string(flag));
    return 0;
  }
  if (operation == 2016) {
    // The key itself is not looked at, but the cursor has to step over it to reach the handled
    // pointer behind it.
    args->next_int();
    auto* handled = static_cast<int*>(args->next_ptr());
    asked().push_back("key " + name);
    if (handled != nullptr) {
      *handled = std::find(g_takes_keys.begin(), g_takes_keys.end(), name) != g_takes_keys.end() ? 1 : 0;
    }
    return 0;
  }
  // These two reach a device when a popup menu is added or deleted. Only the first argument, the
  // menu's name, is taken; whatever follows stays unread in the cursor.
  if (operation == 2053 || operation == 2085) {
    asked().push_back(std::to_string(operation) + " " + static_cast<const char*>(args->next_ptr()));
    return 0;
  }
  // The delegate question: the probe names itself as the answer. The first argument is skipped,
  // because the place to write to is the second.
  if (operation == 2193) {
    args->next_ptr();
    *static_cast<DBHandle*>(args->next_ptr()) = c;
    asked().push_back("2193");
    return 0;
  }
  return superclass_do_operation(c, operation, args);
}
// One entry for each colour refresh that reached a probe, as its name and the flags it was given,
// such as "p 4".
std::vector<std::string>& refreshed() {
  static std::vector<std::string> r;
  return r;
}
int probe_refresh(DBHandle c, int flags) {
  refreshed().push_back(std::string(db_key_name(c)) + " " + std::to_string(flags));
  return 0;
}
// Replaces three methods in the table it is given and leaves the others as they came. 313 starts
// at 1, so a probe counts as managed from the beginning.
int probe_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods* methods) {
  methods->call_accelerator = probe_accelerator;
  // The slot is declared as ui_method, which is not the signature of probe_refresh, so the pointer
  // is converted by way of void (*)(). A call through the slot has to use the two-parameter
  // signature again.
  methods->refresh_colors = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(probe_refresh));
  methods->do_operation = probe_operation;
  static const ui_attr_default list[] = {{3, 1}, {70, 0}, {71, 0}, {747, 0}, {313, 1}, {UI_ATTR_LIST_END, 0}};
  if (_ui_genclass_kernel_attrs(class_key) != 0) return -1;
  return _ui_create_genclass_attrs(class_key, list);
}

// A container that keeps a current item.
constexpr int kMenu = 21;
// In this list 180 is the index of the current item, with -1 for none. 313 starts at 1, because
// the search for an open menu passes over one that is not managed.
int menu_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods*) {
  static const ui_attr_default list[] = {{3, 1},    {70, 0},  {71, 0},  {743, 2}, {747, 0},
                                         {180, -1}, {313, 1}, {405, 1}, {UI_ATTR_LIST_END, 0}};
  if (_ui_genclass_kernel_attrs(class_key) != 0) return -1;
  return _ui_create_genclass_attrs(class_key, list);
}

// The lambda that SetUp installs for the instance root captures nothing, so it reaches the key
// through this variable.
DBHandle g_instances = DB_HANDLE_ERROR;

// Builds a small toolkit for each test: a fresh database, four classes, an application window and
// two components, the device "dlg" with the child "box". The hook tables and the display type
// found at the start are saved and put back at the end, so later tests do not run on this
// fixture's settings.
class Superclass : public ::testing::Test {
 protected:
  void SetUp() override {
    // The virtual clock is switched on before anything else, so that timers run on the time that
    // tick() adds and no test has to wait.
    plat::use_virtual_clock(true);
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
    const DBHandle classes = db_add_subkey(ui, "UI_CLASS", DB_STORAGE_PLAIN);
    g_instances = db_add_subkey(ui, "_UI_INSTANCE_DB", DB_STORAGE_PLAIN);
    ui_mgr_upcalls mgr{};
    mgr.instance_db_root = [] { return g_instances; };
    // The install call returns the table that was in place before. Keeping it is what lets
    // TearDown restore it.
    saved_mgr_ = ui_mgr_upcalls_install(mgr);
    ui_platform_upcalls p{};
    p._ui_getenv_hidden = sc_option;
    saved_platform_ = ui_platform_upcalls_install(p);
    // The order counts: the classes are reset, then given their parent key and their providers,
    // and initialised last, because the initialisation works from what has been registered by
    // then.
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(classes);
    _ui_krn_set_superclass_provider(_ui_superclass_get_methods);
    _ui_krn_set_class_provider(kBox, box_setup);
    _ui_krn_set_class_provider(kPanel, panel_setup);
    _ui_krn_set_class_provider(kProbe, probe_setup);
    _ui_krn_set_class_provider(kMenu, menu_setup);
    ASSERT_EQ(_ui_krn_init_classes(), 0);
    saved_type_ = _ui_display_type();
    _ui_set_display_type(2);
    _uint_set_main_thread_id(GetCurrentThreadId());
    ASSERT_EQ(_uint_create_app_window(), 0);
    ASSERT_EQ(_ui_timer_set_tracing(), 0);
    // The device has to come first, since make() records device_ as the device of any component
    // that is not directly under the instance root.
    device_ = make(kPanel, g_instances, "dlg");
    box_ = make(kBox, device_, "box");
  }
  // Actions still waiting are processed first, while the components they name exist. Then the
  // component data, the window, the class providers and the saved tables go, and the database
  // after them.
  void TearDown() override {
    while (_ui_process_queued_action() != 0) {
    }
    // What a destroy would free: the entries and the bound callbacks.
    for (DBHandle c : {box_, device_}) {
      // The child is freed before its device. This step must also end the timers that the
      // components still own, which the count below checks.
      _ui_krn_get_methods(c)->free_instance_data(c);
      _ui_krn_free_action_list(c);
    }
    EXPECT_EQ(_ui_timer_count(), 0) << "the cleanup kills the timers";
    // Runs even when the check above has failed, so a stray timer cannot fire during the next
    // test.
    _ui_timer_kill_all();
    _uint_destroy_app_window();
    _ui_set_display_type(saved_type_);
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    _ui_krn_set_class_provider(kBox, nullptr);
    _ui_krn_set_class_provider(kPanel, nullptr);
    _ui_krn_set_class_provider(kProbe, nullptr);
    _ui_krn_set_class_provider(kMenu, nullptr);
    ui_platform_upcalls_install(saved_platform_);
    ui_mgr_upcalls_install(saved_mgr_);
    db_terminate();
    plat::use_virtual_clock(false);
  }
  // Creates a component of a class and stores its device in value 737. Directly under the instance
  // root a component is its own device; elsewhere it gets device_, even under a second host, so a
  // test that needs that host as the device sets 737 again.
  DBHandle make(int class_id, DBHandle parent, const char* name) {
    const DBHandle key = _ui_create_genclass_resource(_ui_krn_class_key_by_id(class_id), parent, name, DB_HANDLE_ERROR);
    EXPECT_NE(key, DB_HANDLE_ERROR);
    const DBHandle device = parent == g_instances ? key : device_;
    EXPECT_NE(db_modify_value_by_name(key, 737, reinterpret_cast<const void*>(static_cast<intptr_t>(device)), 0), 0);
    return key;
  }
  // Adds ms to the virtual clock and then delivers the waiting messages, so timers that came due
  // have had their turn when it returns. Queued actions are not run here; a test does that with
  // _ui_process_queued_action.
  static void tick(DWORD ms) {
    plat::advance_clock(ms);
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
  }
  // The number travels in the pointer argument itself and not behind it. Going through intptr_t
  // first widens it with its sign, so -1 stays -1.
  static void put(DBHandle c, int id, int v) {
    _ui_attr_modify_int(c, id, reinterpret_cast<const void*>(static_cast<intptr_t>(v)));
  }
  static int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }

  DBHandle device_ = DB_HANDLE_ERROR, box_ = DB_HANDLE_ERROR;
  int saved_type_ = 0;
  ui_mgr_upcalls saved_mgr_{};
  ui_platform_upcalls saved_platform_{};
};

// Sends an operation to the component's class with five argument words. Those not given are 0, so
// an operation that expects a pointer there gets null, which several tests use to provoke a
// refusal.
int op(DBHandle c, int operation, intptr_t a = 0, intptr_t b = 0, intptr_t d = 0, intptr_t e = 0, intptr_t f = 0) {
  return _ui_krn_class_do_operation(c, operation, a, b, d, e, f);
}
intptr_t w(const void* p) { return reinterpret_cast<intptr_t>(p); }
// Callbacks need an overload of their own, because a function pointer does not convert to const
// void*.
intptr_t w(int (*f)(void*, void*)) { return reinterpret_cast<intptr_t>(f); }

// Covers the size query 2003, the checked placement 2297, the anchored placement 2158 and the
// rectangle read 2296. 70 and 71 are width and height, 192 and 193 their minimum values, and 749
// and 750 the place.
TEST_F(Superclass, SizesAndPlacesGoThroughTheOperations) {
  put(box_, 70, 40);
  put(box_, 71, 20);
  put(box_, 192, 10);
  put(box_, 193, 5);
  int height = 0;
  // The pointer for the width is null here. Either one may be left out; the call after this one
  // shows that leaving out both is refused.
  EXPECT_EQ(op(box_, 2003, 0, w(&height)), 0);
  EXPECT_EQ(height, 20) << "only the height asked";
  std::string err = stderr_of([&] { EXPECT_EQ(op(box_, 2003, 0, 0), -1); });
  EXPECT_NE(err.find("GetComponentSize: Arguments are NULL for"), std::string::npos) << err;
  // Below the minimum width: only the width is reported, nothing changes.
  const int narrow[4] = {1, 2, 5, 30};
  // The rectangle is x, y, width, height. Width 5 is below the minimum of 10, while height 30 is
  // above the minimum of 5. The call is refused as a whole, so the good height is not taken over
  // either.
  err = stderr_of([&] { EXPECT_EQ(op(box_, 2297, w(narrow)), -1); });
  EXPECT_NE(err.find("Cannot set width of"), std::string::npos) << err;
  EXPECT_EQ(err.find("Cannot set height of"), std::string::npos) << err;
  EXPECT_EQ(get(box_, 70), 40);
  // -32768 is the place of a component that has not been placed yet. The x of 1 from the refused
  // rectangle did not get through.
  EXPECT_EQ(get(box_, 749), -32768);
  const int small[4] = {1, 2, 5, 3};
  // 5 is below 10 and 3 is below 5. Both sides are checked before the call gives up, so one call
  // writes both messages.
  err = stderr_of([&] { EXPECT_EQ(op(box_, 2297, w(small)), -1); });
  EXPECT_NE(err.find("Cannot set width of"), std::string::npos) << err;
  EXPECT_NE(err.find("Cannot set height of"), std::string::npos) << err;
  // Anchors: 5 centres, 0 and 10 place the top-left corner.
  struct Case {
    int anchor, x, y;
  };
  // The box is 40 by 20 and the point is 100, 50. Anchor 5 gives 100 - 20 = 80 and 50 - 10 = 40.
  // Anchor 9 puts the bottom right corner on the point: 100 - 40 = 60 and 50 - 20 = 30. Anchor 2
  // centres across and keeps the top on the point: 80 and 50.
  for (const Case c : {Case{5, 80, 40}, Case{0, 100, 50}, Case{10, 100, 50}, Case{9, 60, 30}, Case{2, 80, 50}}) {
    EXPECT_EQ(op(box_, 2158, 100, 50, c.anchor), 0);
    int rect[4] = {};
    EXPECT_EQ(op(box_, 2296, w(rect)), 0);
    EXPECT_EQ(rect[0], c.x) << c.anchor;
    EXPECT_EQ(rect[1], c.y) << c.anchor;
    EXPECT_EQ(rect[2], 40);
  }
  // An operation the superclass does not know is reported and answered with -1, not passed over in
  // silence.
  err = stderr_of([&] { EXPECT_EQ(op(box_, 2001), -1); });
  EXPECT_NE(err.find("Unsupported operation 2001, for component: "), std::string::npos) << err;
}

// With display type 0 there is no picture to read, so the image is made up: 3 by 2 at 8 bits is
// six bytes of 255. The pixels belong to the caller, who frees them with freemem.
TEST_F(Superclass, TheImageWithoutGraphicsIsWhite) {
  _ui_set_display_type(0);
  put(box_, 70, 3);
  put(box_, 71, 2);
  ui_component_image image{};
  ASSERT_EQ(op(box_, 2294, w(&image)), 0);
  EXPECT_EQ(image.format, 23);
  EXPECT_EQ(image.bits_per_pixel, 8);
  EXPECT_EQ((std::vector<int>{image.hot_x, image.hot_y}), (std::vector<int>{-1, -1})) << "no hot spot";
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(image.pixels, image.pixels + 6), std::vector<unsigned char>(6, 255));
  freemem(image.pixels);
  // A width of -1 makes the request fail. The record is emptied first, so a pixel pointer still
  // null afterwards shows that the caller has nothing to free.
  put(box_, 70, -1);
  image = ui_component_image{};
  stderr_of([&] { EXPECT_EQ(op(box_, 2294, w(&image)), -1); });
  EXPECT_EQ(image.pixels, nullptr);
  // Back to the type the fixture was built with, so that the cleanup runs under the same one.
  _ui_set_display_type(2);
}

// What the timer and application callbacks leave behind, and what they answer: 1 keeps a timer
// running and 0 ends it. The record is shared by several tests, so each of them starts by
// assigning a fresh one.
struct Runs {
  std::vector<std::string> log;
  int answer = 1;
};
Runs& runs() {
  static Runs r;
  return r;
}
// The user word is read as a C string, so whoever binds this callback has to pass text.
int note(void* user, void* /*client*/) {
  runs().log.push_back(static_cast<const char*>(user));
  return runs().answer;
}

// Takes named timers through their three ends: killed by name with 2217, ended by the callback's
// own answer, and cleaned up with the component. The entries on the component and the back end's
// timers are counted separately, since one could outlive the other.
TEST_F(Superclass, TimersByNameRunUntilKilledOrEnded) {
  runs() = Runs{};
  EXPECT_EQ(op(box_, 2216, w("blink"), 10, w(note), w("blink")), 0);
  // A name can be in use once on a component. The log checked below holds "blink" twice and no
  // "again", so the refused call left the first timer and its user word as they were.
  const std::string err = stderr_of([&] { EXPECT_EQ(op(box_, 2216, w("blink"), 10, w(note), w("again")), -1); });
  EXPECT_NE(err.find("SetTimer: A timer named \"blink\" already exists on"), std::string::npos) << err;
  tick(10);
  tick(10);
  EXPECT_EQ(runs().log, (std::vector<std::string>{"blink", "blink"}));
  EXPECT_EQ(op(box_, 2217, w("blink")), 0);
  tick(10);
  EXPECT_EQ(runs().log.size(), 2u);
  EXPECT_EQ(_ui_superclass_entry_count(box_), 0);
  // A callback answering 0 ends its timer and its entry.
  runs().answer = 0;
  EXPECT_EQ(op(box_, 2216, w("once"), 10, w(note), w("once")), 0);
  // The first tick runs the callback, which answers 0. The second finds no timer, so the log grows
  // by one entry, from 2 to 3.
  tick(10);
  tick(10);
  EXPECT_EQ(runs().log.back(), "once");
  EXPECT_EQ(runs().log.size(), 3u);
  EXPECT_EQ(_ui_superclass_entry_count(box_), 0);
  EXPECT_EQ(_ui_timer_count(), 0);
  // One left running ends with the component's cleanup.
  EXPECT_EQ(op(box_, 2216, w("left"), 10, w(note), w("left")), 0);
  // This timer is left running on purpose: TearDown expects that freeing the component's data
  // brings the count back to 0.
  EXPECT_EQ(_ui_timer_count(), 1);
}

// Unlike 2216, operation 2369 does not run the callback when the time is up but queues an action
// for it. The log therefore stays empty after the tick and fills when the queue is processed.
TEST_F(Superclass, AnApplicationTimerRunsOnlyWhenItsActionIsProcessed) {
  runs() = Runs{};
  EXPECT_EQ(op(box_, 2369, w("late"), 10, w(note), w("late")), 0);
  tick(10);
  EXPECT_TRUE(runs().log.empty()) << "queued, not run";
  EXPECT_EQ(_ui_queued_action_count(), 1);
  EXPECT_EQ(_ui_process_queued_action(), 1);
  EXPECT_EQ(runs().log, std::vector<std::string>{"late"});
  // Killed while its action waits: the action finds the timer gone.
  tick(10);
  // The tick before has queued one more action, and the timer dies while that action is still
  // waiting. Processing it must not call the callback, so the log stays at one entry.
  EXPECT_EQ(op(box_, 2217, w("late")), 0);
  while (_ui_process_queued_action() != 0) {
  }
  EXPECT_EQ(runs().log.size(), 1u);
}

// Both callbacks are queued before either is processed, so the log shows the order of the queue
// and not the order of separate runs. A null function is refused at the push.
TEST_F(Superclass, ApplicationActionsRunInPushOrder) {
  runs() = Runs{};
  EXPECT_EQ(op(box_, 2365, w(note), w("first")), 0);
  EXPECT_EQ(op(box_, 2365, w(note), w("second")), 0);
  while (_ui_process_queued_action() != 0) {
  }
  EXPECT_EQ(runs().log, (std::vector<std::string>{"first", "second"}));
  const std::string err = stderr_of([&] { EXPECT_EQ(op(box_, 2365, 0), -1); });
  EXPECT_NE(err.find("PushCallback: No callback function given for"), std::string::npos) << err;
}

// 2260 sets a trail action, or removes it when the callback is null; 2262 writes data under a name
// and 2261 reads it back. The name decides every time: setting a taken one fails, and so does
// removing or writing one that does not exist.
TEST_F(Superclass, TrailActionsAreSetOnceAndRemovedWithANullCallback) {
  EXPECT_EQ(op(box_, 2260, w("replay"), w(note), w("r")), 0);
  std::string err = stderr_of([&] { EXPECT_EQ(op(box_, 2260, w("replay"), w(note), w("r")), -1); });
  EXPECT_NE(err.find("SetTrailAction: A trail action named \"replay\" already exists on"), std::string::npos) << err;
  EXPECT_EQ(_ui_superclass_entry_count(box_), 1);
  EXPECT_EQ(op(box_, 2260, w("replay"), 0), 0);
  EXPECT_EQ(_ui_superclass_entry_count(box_), 0);
  err = stderr_of([&] { EXPECT_EQ(op(box_, 2260, w("replay"), 0), -1); });
  EXPECT_NE(err.find("does not exist on"), std::string::npos) << err;
  // Written data is read back under its name only.
  EXPECT_EQ(op(box_, 2260, w("step"), w(note), w("s")), 0);
  err = stderr_of([&] { EXPECT_EQ(op(box_, 2262, w("other"), w(u"x")), -1); });
  EXPECT_NE(err.find("WriteTrail: A trail action named \"other\" does not exist on"), std::string::npos) << err;
  op(box_, 2262, w("step"), w(u"12 34"));
  char16_t* data = nullptr;
  // The text handed out is the caller's to free, which happens below through the attribute layer
  // with the id 469 and a count of one.
  ASSERT_EQ(op(box_, 2261, w("step"), w(&data)), 0);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::u16string(data), u"12 34");
  _ui_attr_free(469, &data, 1);
  // The name differs from the written one in a single letter: the data is not handed out for a
  // near match.
  err = stderr_of([&] { EXPECT_EQ(op(box_, 2261, w("stop"), w(&data)), -1); });
  EXPECT_NE(err.find("ReadTrail: Trail data does not match name for"), std::string::npos) << err;
  EXPECT_EQ(op(box_, 2260, w("step"), 0), 0);
}

// Calls the methods straight from the method table, on a box that has no windows. Resize, refresh
// and focus then answer 0 and do nothing, while placing and sizing a child still update its
// attributes.
TEST_F(Superclass, UnrealizedComponentsIgnoreResizeRefreshAndFocus) {
  ui_instance_methods* methods = _ui_krn_get_methods(box_);
  ASSERT_NE(methods, nullptr);
  ASSERT_NE(methods->resize, nullptr);
  put(box_, 70, 33);
  // Not realized: a window given in the parts would show a move.
  EXPECT_EQ(methods->resize(box_), 0);
  EXPECT_EQ(methods->refresh_colors(box_), 0);
  EXPECT_EQ(methods->set_focus(box_), 0);
  // box_setup sets no methods, so this entry must be the superclass's function itself. The probes,
  // which have their own, would fail this check.
  EXPECT_EQ(methods->do_operation, superclass_do_operation);
  EXPECT_EQ(methods->modify_unchanged, nullptr) << "unchanged values are skipped";
  // A child that is not realized takes its new place with its size, and a
  // new size at its place.
  put(box_, 71, 12);
  const int place[2] = {7, 8};
  // child_reposition is handed a place and keeps the size, so the width stays 33. child_resize
  // below is handed a size, 50 by 60, and keeps the place, so x stays 7.
  EXPECT_EQ(methods->child_reposition(device_, box_, place), 0);
  EXPECT_EQ(get(box_, 749), 7);
  EXPECT_EQ(get(box_, 70), 33);
  const int size[2] = {50, 60};
  EXPECT_EQ(methods->child_resize(device_, box_, size), 0);
  EXPECT_EQ(get(box_, 749), 7);
  EXPECT_EQ(get(box_, 71), 60);
  // Every class traces its timers and trail actions by name.
  const int* attributes = nullptr;
  // The answer 2 is asserted before attributes[1] is read. The 469 there is the id by which the
  // trail test frees the data it has read.
  ASSERT_EQ(_ui_trail_find_class_action(kBox, 47, &attributes), 2);
  EXPECT_EQ(attributes[1], 469);
  EXPECT_EQ(_ui_krn_trail_action_valid(kBox, 68), 1);
}

// Three probes join the box under the device, and the log shows in which order a key was offered.
// Kinds 4 and 6 go from the last child to the first, and kind 1 from the first to the last.
TEST_F(Superclass, AContainerOffersAKeyToItsChildrenInTheKeysDirection) {
  for (const char* name : {"p1", "p2", "p3"}) make(kProbe, device_, name);
  ui_instance_methods* methods = _ui_krn_get_methods(device_);
  struct Case {
    int kind;
    int takes;
    std::vector<std::string> order;
    int result;
  };
  const Case cases[] = {
      {6, -1, {"p3", "p2", "p1"}, -1},
      {4, -1, {"p3", "p2", "p1"}, -1},
      {1, -1, {"p1", "p2", "p3"}, -1},  // the box (first child, no probe) declines too
      {6, 0, {"p3"}, 0},
  };
  for (const Case& c : cases) {
    offered().clear();
    g_probe_takes = c.takes;
    // The kind sits above the low 16 bits and the character within them: kind 6 with 'A' is
    // 0x60041. In the last case p3 takes the key, so p2 and p1 are not asked and its answer 0 is
    // passed on.
    EXPECT_EQ(methods->call_accelerator(device_, DB_HANDLE_ERROR, c.kind << 16 | 'A'), c.result) << c.kind;
    EXPECT_EQ(offered(), c.order) << c.kind;
  }
  // The box has no children to offer the key to, so it declines with -1.
  EXPECT_EQ(_ui_krn_get_methods(box_)->call_accelerator(box_, DB_HANDLE_ERROR, 1 << 16), -1);
  EXPECT_EQ(_ui_krn_get_methods(box_)->accelerator, nullptr) << "no accelerator key of its own";
}

void bound_a(void*, void*) {}
void bound_b(void*, void*) {}

// Asks the box and its device what they support and may hold, mostly by operations that write
// their answer through a pointer. Lists come back as arrays that the caller frees with freemem.
TEST_F(Superclass, QuestionsAboutTheClassAndThePlace) {
  int answer = -1;
  // 2360 asks whether the component supports an operation. 2001 is the one that the test of sizes
  // and places sees refused as unsupported.
  EXPECT_EQ(op(box_, 2360, 2216, w(&answer)), 0);
  EXPECT_EQ(answer, 1) << "a superclass operation";
  EXPECT_EQ(op(box_, 2360, 2001, w(&answer)), 0);
  EXPECT_EQ(answer, 0);
  int x = 7, y = 7;
  // x and y start at 7, so the 0 below was written by the operation and not merely left over.
  EXPECT_EQ(op(box_, 2005, w(&x), w(&y)), 0);
  EXPECT_EQ(x, 0) << "no window yet";
  EXPECT_EQ(op(box_, 2137, 68, w(&answer)), 0);
  EXPECT_EQ(answer, 0) << "a timer leaves the focus alone";
  EXPECT_EQ(op(box_, 2137, 1, w(&answer)), 0);
  EXPECT_EQ(answer, 1);
  int count = 0;
  int* ids = nullptr;
  // The list has a fixed order: 2003 at index 0 and 2385 at index 57, the last of 58. Adding an
  // operation to the superclass changes the count here.
  EXPECT_EQ(op(box_, 2358, w(&count), w(&ids)), 0);
  ASSERT_EQ(count, 58);
  EXPECT_EQ(ids[0], 2003);
  EXPECT_EQ(ids[57], 2385);
  freemem(ids);
  EXPECT_EQ(op(device_, 2373, kBox, w(&answer)), 0);
  // The answer is kept and not fixed to 0 or 1. What counts is that the container's answer, the
  // child's answer and the list of possible parents from 2370 agree.
  const int layout_holds_buttons = answer;
  EXPECT_EQ(op(box_, 2371, kPanel, w(&answer)), 0);
  EXPECT_EQ(answer, layout_holds_buttons) << "the same question from both sides";
  EXPECT_EQ(op(box_, 2370, w(&count), w(&ids)), 0);
  EXPECT_EQ(std::find(ids, ids + count, kPanel) != ids + count, layout_holds_buttons == 1);
  freemem(ids);
  // Bound callbacks of an action, in binding order.
  _ui_krn_add_action_callback(box_, 1, bound_a, const_cast<char*>("a"), nullptr);
  _ui_krn_add_action_callback(box_, 1, bound_b, const_cast<char*>("b"), nullptr);
  void** functions = nullptr;
  void** users = nullptr;
  // Two arrays of equal length come back, functions and user words, and each is freed on its own.
  // The last argument is null, so its output can be left out.
  ASSERT_EQ(op(box_, 2338, 1, w(&count), w(&functions), w(&users), 0), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::string(static_cast<const char*>(users[1])), "b");
  EXPECT_EQ(functions[0], reinterpret_cast<void*>(bound_a));
  freemem(functions);
  freemem(users);
  // Resource attributes: held by the component (its keys here keep their
  // own values), named without "_".
  EXPECT_EQ(op(box_, 2354, 70, w(&answer)), 0);
  EXPECT_EQ(answer, 0) << "_Width is the kernel's";
  EXPECT_EQ(op(box_, 2354, 3, w(&answer)), 0);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(op(box_, 2354, 736, w(&answer)), 0);
  EXPECT_EQ(answer, 0) << "beyond the considered ids";
  // The list has to agree with the single questions above: 3 is in it, 70 is not, and the ids come
  // in ascending order.
  EXPECT_EQ(op(box_, 2356, w(&count), w(&ids)), 0);
  const std::vector<int> listed(ids, ids + count);
  freemem(ids);
  EXPECT_NE(std::find(listed.begin(), listed.end(), 3), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), 70), listed.end());
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
}


// What a timer's callback reads through the kernel is freed when it
// returns, not left to the frame of whoever runs the loop.
int g_frame_inside = -1;
DBHandle g_frame_box = DB_HANDLE_ERROR;
// Reads a text through the kernel, which records it in the current frame, and notes the frame's
// size while still inside. The answer 0 ends the timer after this one run.
int read_in_frame(void*, void*) {
  char* name = nullptr;
  _ui_krn_retrieve(g_frame_box, 207, &name, 0);
  g_frame_inside = _ui_krn_inquire_frame_size();
  return 0;
}

// The size is taken before, during and after the callback. Inside it counts the callback's own
// read alone, and afterwards it is back at the earlier value.
TEST_F(Superclass, ATimersCallbackReadsInItsOwnFrame) {
  g_frame_box = box_;
  const int before = _ui_krn_inquire_frame_size();
  ASSERT_EQ(op(box_, 2216, w("read"), 10, w(read_in_frame), 0), 0);
  tick(10);
  EXPECT_EQ(g_frame_inside, 1) << "the text read is recorded";
  EXPECT_EQ(_ui_krn_inquire_frame_size(), before) << "and freed with the callback's frame";
}

// 2363 gives the type that applications see and 2364 the size in bits. The two can disagree: 760
// has no type for applications but a size of 32, and 0 writes the size 0 and still fails.
TEST_F(Superclass, AttributeTypesAndSizesFollowTheKernelsKinds) {
  struct Row {
    int id, type, type_result, size, size_result;
  };
  const Row rows[] = {
      {2, 1, 0, 32, 0},       // Label: wide text
      {3, 2, 0, 1, 0},        // Visible: one bit
      {36, 2, 0, 8, 0},       // ButtonStyle: a byte
      {70, 2, 0, 16, 0},      // _Width: 16 bits
      {67, 0x80, 0, 32, 0},   // Names: an array of texts
      {307, 0, 0, 32, 0},     // FontName
      {309, 3, 0, 64, 0},     // FontSize: a double
      {260, 6, 0, 32, 0},     // _UserData: a word
      {760, -1, -1, 32, 0},   // a kernel attribute: no type for applications
      {0, -1, -1, 0, -1},     // no kind
      {900, -1, -1, -1, -1},  // beyond the table
  };
  for (const Row& r : rows) {
    // 99 is not an expected answer in the table, so a call that fails without writing would be
    // noticed.
    int type = 99, size = 99;
    EXPECT_EQ(op(box_, 2363, r.id, w(&type)), r.type_result) << r.id;
    EXPECT_EQ(type, r.type) << r.id;
    EXPECT_EQ(op(box_, 2364, r.id, w(&size)), r.size_result) << r.id;
    EXPECT_EQ(size, r.size) << r.id;
  }
  // SymbolImages follows SymbolNames in no class here.
  int owner = 0, level = 9;
  EXPECT_EQ(op(box_, 2367, 278, w(&owner), w(&level)), 0);
  EXPECT_EQ(owner, 559);
}

TEST_F(Superclass, QuestionsEveryComponentAnswers) {
  struct Row {
    int operation, kind, answer;
  };
  for (const Row& r : {Row{2312, 3, 1}, Row{2312, 15, 1}, Row{2312, 5, 0}}) {
    int answer = -1;
    EXPECT_EQ(op(box_, r.operation, r.kind, w(&answer)), 0);
    EXPECT_EQ(answer, r.answer) << r.kind;
  }
  int answer = -1;
  EXPECT_EQ(op(box_, 2172, w(&answer)), 0);
  EXPECT_EQ(answer, 1);
  // These operations are accepted with 0 and without a word on stderr. An unknown operation would
  // answer -1 and write a message.
  for (int quiet : {2112, 2123, 2124, 2125, 2170, 2183, 2192, 2198, 2340}) {
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(op(box_, quiet), 0) << quiet; }), "") << quiet;
  }
  // The delegate question goes up to a parent that is not a device.
  DBHandle replacement = DB_HANDLE_ERROR;
  EXPECT_EQ(op(box_, 2193, 0, w(&replacement)), 0);
  EXPECT_EQ(replacement, DB_HANDLE_ERROR) << "the parent is the device";
  const DBHandle host = make(kPanel, g_instances, "host");
  const DBHandle mid = make(kProbe, host, "mid");
  const DBHandle leaf = make(kBox, mid, "leaf");
  asked().clear();
  // The parent of leaf is the probe mid, which is not a device, so the question goes to it.
  // probe_operation names itself, and the log shows that it was asked once.
  EXPECT_EQ(op(leaf, 2193, 0, w(&replacement)), 0);
  EXPECT_EQ(replacement, mid);
  EXPECT_EQ(asked(), std::vector<std::string>{"2193"});
  // TearDown frees box_ and device_, so the components made here are freed by the test, children
  // before parents.
  for (DBHandle c : {leaf, mid, host}) _ui_krn_get_methods(c)->free_instance_data(c);
}

// 2084 turns a colour into a native one and 2083 does so for a font. The value and the output
// pointer are both checked, and the text of the message shows which check refused the call.
TEST_F(Superclass, NativeColoursAndFontsAreCheckedFirst) {
  COLORREF rgb = 7;
  // A colour is either an index such as 5, or 24 bits of RGB with the bit 0x1000000 set above
  // them, as in the next call. 256 and 0x800 in the table below are neither.
  EXPECT_EQ(op(box_, 2084, 5, w(&rgb)), 0);
  EXPECT_EQ(op(box_, 2084, 0x1000000 | 0x123456, w(&rgb)), 0);
  struct Row {
    int operation, value;
    bool null_out;
    const char* message;
  };
  const Row rows[] = {
      {2084, 256, false, "GetSysdepColor: Invalid color given for component <"},
      {2084, 0x800, false, "GetSysdepColor: Invalid color given for component <"},
      {2084, 5, true, "GetSysdepColor: NULL return pointer given for component <"},
      {2083, 7, false, "GetSysdepFont: Invalid font given for component <"},
      {2083, -1, false, "GetSysdepFont: Invalid font given for component <"},
      {2083, 0, true, "GetSysdepFont: NULL return pointer given for component <"},
      {2083, 0, false, "superclass_do_operation: _ui_krn_font_get_sysdep_handle FAILED for component <"},
  };
  // In the last row the font id and the pointer both pass, and the kernel's font lookup fails
  // instead, since this fixture starts no fonts.
  for (const Row& r : rows) {
    void* out = nullptr;
    const std::string err =
        stderr_of([&] { EXPECT_EQ(op(box_, r.operation, r.value, r.null_out ? 0 : w(&out)), -1) << r.message; });
    EXPECT_NE(err.find(r.message), std::string::npos) << err;
  }
}

// The request is made on the component but carried out by its device: 2351 on the item arrives at
// the host as 2053, and 2352 as 2085. The host is a probe so that its log shows this.
TEST_F(Superclass, PopupMenusAreAddedToAndDeletedFromTheDevice) {
  const DBHandle host = make(kProbe, g_instances, "host");
  const DBHandle item = make(kBox, host, "item");
  // make() has recorded device_ as the device; the requests have to reach the probe instead.
  ASSERT_NE(db_modify_value_by_name(item, 737, reinterpret_cast<const void*>(static_cast<intptr_t>(host)), 0), 0);
  ASSERT_EQ(_ui_attr_modify_int(item, 207, ""), 0);
  asked().clear();
  EXPECT_EQ(op(item, 2352), -1) << "no menu yet";
  EXPECT_EQ(op(item, 2351, w("menu1"), w("PopupMenu"), 0), 0);
  EXPECT_EQ(std::string(static_cast<const char*>(_ui_attr_retrieve_ptr(item, 207))), "menu1");
  // The delete gets no name. The host is still told "menu1", so the name comes from attribute 207,
  // where the add has put it.
  EXPECT_EQ(op(item, 2352), 0);
  EXPECT_EQ(std::string(static_cast<const char*>(_ui_attr_retrieve_ptr(item, 207))), "");
  EXPECT_EQ(asked(), (std::vector<std::string>{"2053 menu1", "2085 menu1"}));
  EXPECT_EQ(op(device_, 2351, w("menu2"), w("PopupMenu"), 0), -1) << "a panel has no PopupMenu";
  for (DBHandle c : {item, host}) _ui_krn_get_methods(c)->free_instance_data(c);
}

// Moves the real pointer by operation 2184 and reads it back from the system. The expected places
// are computed from the monitor and the box's screen position, so they are not tied to one screen
// size.
TEST_F(Superclass, ThePointerIsPlacedOnTheComponentsMonitor) {
  put(box_, 70, 40);
  put(box_, 71, 20);
  ui_rect_t monitor{};
  ASSERT_EQ(_ui_get_monitor_area(box_, nullptr, &monitor), 0);
  int sx = 0, sy = 0;
  _ui_get_screen_pos(box_, &sx, &sy);
  struct Row {
    int x, y, want_x, want_y;
  };
  // -32768 for both means that no place was given, and the pointer goes to the middle: 40 / 2 = 20
  // and 20 / 2 = 10. Other numbers count from the component's top left corner, so 3, 4 lands at sx
  // + 3, sy + 4, and far values stop at the monitor's edges.
  const Row rows[] = {
      {-32768, -32768, sx + 20, sy + 10},
      {3, 4, sx + 3, sy + 4},
      // The system keeps the pointer on the monitor's last pixel.
      {1000000, 5, monitor.x + monitor.width - 1, sy + 5},
      {-1000000, -1000000, monitor.x, monitor.y},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(op(box_, 2184, r.x, r.y), 0);
    POINT at{};
    ASSERT_EQ(_ui_get_cursor_pos(&at), 0);
    EXPECT_EQ(at.x, r.want_x) << r.x;
    EXPECT_EQ(at.y, r.want_y) << r.y;
  }
  // A component nobody can see is reported, not moved to.
  const std::string err = stderr_of([&] { EXPECT_EQ(op(box_, 2185, 1, 1, 0), 0); });
  // The operation still answers 0 in this case, so a caller learns of it through the message
  // alone.
  EXPECT_NE(err.find("MoveCursor: component "), std::string::npos) << err;
  EXPECT_NE(err.find(" is not viewable"), std::string::npos) << err;
}

// Nobody has bound a callback to 68, the timer action, or to 47, the trail action. Reading a
// recorded line is enough to make each count as set.
TEST_F(Superclass, ReadingATimerOrTrailLineBindsItsAction) {
  ui_instance_methods* methods = _ui_krn_get_methods(box_);
  // The slots in the method table have a general function type. They are cast back to the
  // signatures of the real functions, since a call through any other type is undefined behaviour.
  const auto read = reinterpret_cast<int (*)(DBHandle, int, const char16_t**)>(
      reinterpret_cast<void (*)()>(methods->read_trail_data));
  const auto write = reinterpret_cast<int (*)(DBHandle, int)>(reinterpret_cast<void (*)()>(methods->write_trail_data));
  ASSERT_NE(read, nullptr);
  const char16_t* empty = u"";
  EXPECT_EQ(_ui_krn_action_is_set(box_, 68), 0);
  EXPECT_EQ(read(box_, 68, &empty), 0);
  EXPECT_EQ(_ui_krn_action_is_set(box_, 68), 1);
  EXPECT_EQ(read(box_, 47, &empty), 0);
  EXPECT_EQ(_ui_krn_action_is_set(box_, 47), 1);
  EXPECT_EQ(write(box_, 1), -1) << "no class-independent data for this action";
}

// Drag, drop and focus lines go to their own readers and writers; the drag
// layer's rows show which one ran.
std::string g_drag_rows;
// The hooks installed below capture nothing, so they leave their traces in globals: 's' when the
// drag state was asked for, 'd' when the data was, and a count of the positions set.
int g_positions_set = 0;
// Runs the reader and then the writer for drops, drags and their like, and tells from the hooks
// that were called which function handled an action. A focus line is checked separately, since it
// must not touch the drag layer.
TEST_F(Superclass, DragDropAndFocusLinesHaveTheirOwnReadersAndWriters) {
  ui_global_upcalls rows{};
  rows.dnd_set_position = [](const ui_arg_point*, const ui_arg_point*, int, int) {
    ++g_positions_set;
    return 0;
  };
  rows.dnd_get_state = [](int* out) {
    g_drag_rows += 's';
    *out = 0;
    return 0;
  };
  rows.dnd_get_trail_data = [](int* kind, const void** data, int* count) {
    g_drag_rows += 'd';
    *kind = 0;
    *data = nullptr;
    *count = 0;
    return 0;
  };
  // This hook and dnd_get_action give fixed values and are not counted. They fill their output, so
  // a reader or writer that asks has something defined to work with.
  rows.get_cursor_pos = [](ui_arg_point* out) {
    *out = ui_arg_point{1, 2};
    return 0;
  };
  rows.dnd_get_action = [](int* out) {
    *out = 0;
    return 0;
  };
  // Replaces the whole table of global hooks. The former one goes back in at the end, so later
  // tests do not call into this test's traces.
  const ui_global_upcalls saved = ui_global_upcalls_install(rows);
  ui_instance_methods* methods = _ui_krn_get_methods(box_);
  const auto read = reinterpret_cast<int (*)(DBHandle, int, const char16_t**)>(
      reinterpret_cast<void (*)()>(methods->read_trail_data));
  const auto write = reinterpret_cast<int (*)(DBHandle, int)>(reinterpret_cast<void (*)()>(methods->write_trail_data));
  struct Row {
    int action;
    const char16_t* line;
    int result, positions;
    bool asks_state, asks_data;
  };
  // The box takes no drop types, so a drop is refused once its state is read.
  const Row table[] = {{28, u" 3 10 20 0\n", -1, 1, true, true}, {59, u" 3 10 20 0\n", -1, 1, true, true},
                       {50, u" 2 10 20\n", 0, 1, true, false},    {60, u" 2 10 20\n", 0, 1, true, false},
                       {53, u"", 0, 1, false, false},              {61, u"", 0, 1, false, false}};
  for (const Row& r : table) {
    g_positions_set = 0;
    g_drag_rows.clear();
    // The reader takes the address of the pointer and may move it along the line, so it works on a
    // copy and the table stays as it is.
    const char16_t* cursor = r.line;
    stderr_of([&] { EXPECT_EQ(read(box_, r.action, &cursor), r.result) << r.action; });
    EXPECT_EQ(g_positions_set, r.positions) << r.action;
    // Cleared between the two calls, so the letters checked below come from the writer. The
    // position count above belongs to the reader.
    g_drag_rows.clear();
    stderr_of([&] { write(box_, r.action); });
    EXPECT_EQ(g_drag_rows.find('s') != std::string::npos, r.asks_state) << r.action << " " << g_drag_rows;
    EXPECT_EQ(g_drag_rows.find('d') != std::string::npos, r.asks_data) << r.action << " " << g_drag_rows;
  }
  // A focus line makes the component its device's focus.
  const char16_t* none = u"";
  EXPECT_EQ(read(box_, 31, &none), 0);
  // The device keeps the focus as the component's name, so it reads "box" here and not a handle.
  const char* focus = static_cast<const char*>(_ui_attr_retrieve_ptr(device_, 29));
  ASSERT_NE(focus, nullptr);
  EXPECT_STREQ(focus, "box");
  g_drag_rows.clear();
  EXPECT_EQ(write(box_, 31), -1) << "a focus line carries no data";
  EXPECT_EQ(g_drag_rows, "");
  ui_global_upcalls_install(saved);
}

// Only the component a drag is over answers the drop queries, and only a
// class that takes drops or drags lists them.
DBHandle g_drop_target = DB_HANDLE_ERROR, g_drag_menu = DB_HANDLE_ERROR;
// Lets the drag layer report different targets and asks a drop site the four drop queries: start,
// offset, state and action. It then checks that the lists of operations and attributes differ
// between the site and the plain box.
TEST_F(Superclass, OnlyTheDropTargetAnswersTheDropQueries) {
  const DBHandle site = make(kMenu, device_, "site");
  ui_global_upcalls rows{};
  rows.dnd_target = [] { return g_drop_target; };
  rows.dnd_drag_menu = [](DBHandle component) {
    g_drag_menu = component;
    return 0;
  };
  rows.dnd_get_start = [](ui_arg_point* out) {
    *out = ui_arg_point{7, 8};
    return 0;
  };
  rows.dnd_get_offset = [](ui_arg_point* out) {
    *out = ui_arg_point{-2, 3};
    return 0;
  };
  rows.dnd_get_state = [](int* out) {
    *out = 5;
    return 0;
  };
  rows.dnd_get_action = [](int* out) {
    *out = 2;
    return 0;
  };
  const ui_global_upcalls saved = ui_global_upcalls_install(rows);
  struct Row {
    int operation, first, second;
  };
  // The target goes from none over another component to the site itself, and only then is the
  // query answered. The -9 still in place before that shows that the refused calls wrote nothing.
  for (const Row r : {Row{2376, 7, 8}, Row{2377, -2, 3}, Row{2378, 5, 0}, Row{2379, 2, 0}}) {
    g_drop_target = DB_HANDLE_ERROR;
    int out[2] = {-9, -9};
    EXPECT_EQ(op(site, r.operation, w(out)), -1) << r.operation << " without a drag";
    g_drop_target = box_;
    EXPECT_EQ(op(site, r.operation, w(out)), -1) << r.operation << " over another component";
    EXPECT_EQ(out[0], -9);
    g_drop_target = site;
    // Tried while the site is the target, so the refusal is due to the null pointer and not to the
    // target.
    EXPECT_EQ(op(site, r.operation, 0), -1) << r.operation << " null pointer";
    EXPECT_EQ(op(site, r.operation, w(out)), 0) << r.operation;
    EXPECT_EQ(out[0], r.first) << r.operation;
    // 2376 and 2377 give a point and write two numbers. 2378 and 2379 write one, so the second is
    // not looked at for them.
    if (r.operation < 2378) {
      EXPECT_EQ(out[1], r.second) << r.operation;
    }
    int listed = -1;
    EXPECT_EQ(op(site, 2360, r.operation, w(&listed)), 0);
    EXPECT_EQ(listed, 1) << r.operation << " a drop site lists it";
    EXPECT_EQ(op(box_, 2360, r.operation, w(&listed)), 0);
    EXPECT_EQ(listed, 0) << r.operation;
  }
  // The attributes follow the same split as the operations, although neither setup function in
  // this file lists these ids.
  for (int id : {156, 342, 418, 419, 515}) {
    EXPECT_EQ(_ui_krn_appl_attr_exists(site, id), 1) << id;
    EXPECT_EQ(_ui_krn_appl_attr_exists(box_, id), 0) << id;
  }
  // A drag entering a component has drag and drop handle its menus.
  int accept = 1;
  EXPECT_EQ(op(box_, 2122, 3, 4, w(&accept)), 0);
  EXPECT_EQ(g_drag_menu, box_);
  EXPECT_EQ(accept, 1);
  ui_global_upcalls_install(saved);
}

// A help tag comes from the help layer for the component asked about.
DBHandle g_tag_asked = DB_HANDLE_ERROR;
TEST_F(Superclass, TheHelpTagComesFromTheHelpLayer) {
  g_tag_asked = DB_HANDLE_ERROR;  // a repeated run starts afresh
  ui_global_upcalls rows{};
  // The layer's tag for the box; -1 (no resource name) for others.
  rows.help_get_helptag = [](DBHandle component, char** out) {
    // The pointer is used after the hook has returned, so the text has to be static.
    static char tag[] = "box@DLG";
    g_tag_asked = component;
    *out = db_key_name(component) == std::string("box") ? tag : nullptr;
    return *out != nullptr ? 0 : -1;
  };
  const ui_global_upcalls saved = ui_global_upcalls_install(rows);
  // The null pointer is refused before the help layer is reached, as the untouched g_tag_asked
  // shows.
  const std::string err = stderr_of([&] { EXPECT_EQ(op(box_, 2105, 0), -1); });
  EXPECT_NE(err.find("GetHelptag: NULL pointer for HelpTag"), std::string::npos) << err;
  EXPECT_EQ(g_tag_asked, DB_HANDLE_ERROR);
  char* tag = nullptr;
  EXPECT_EQ(op(box_, 2105, w(&tag)), 0);
  EXPECT_EQ(g_tag_asked, box_);
  ASSERT_NE(tag, nullptr);
  EXPECT_STREQ(tag, "box@DLG");
  // The layer has no tag for the device. Its -1 and its null are passed on, so the tag from the
  // call before does not remain in the variable.
  EXPECT_EQ(op(device_, 2105, w(&tag)), -1);
  EXPECT_EQ(g_tag_asked, device_);
  EXPECT_EQ(tag, nullptr);
  ui_global_upcalls_install(saved);
}

// Parts records the tests hand out: {main, active, nursery}.
HWND g_parts[3] = {};
// The attribute is changed through the address of the new value, so the pointer is put into a
// variable first. Null means that the component has no windows.
int set_parts(DBHandle c, HWND* parts) {
  void* word = parts;
  return _ui_attr_modify(c, 747, &word, 0);
}

// The device is asked twice for the nursery: without a parts record it answers DB_HANDLE_ERROR,
// and with a window in the third place it names itself. The variable starts at 0 so that the first
// answer is seen to be written.
TEST_F(Superclass, TheNurseryIsTheComponentWithANurseryWindow) {
  ui_instance_methods* methods = _ui_krn_get_methods(device_);
  DBHandle nursery = 0;
  EXPECT_EQ(methods->get_nursery(device_, box_, &nursery), 0);
  EXPECT_EQ(nursery, DB_HANDLE_ERROR) << "no parts";
  g_parts[0] = g_parts[1] = g_parts[2] = _uint_get_app_window();
  ASSERT_EQ(set_parts(device_, g_parts), 0);
  EXPECT_EQ(methods->get_nursery(device_, box_, &nursery), 0);
  EXPECT_EQ(nursery, device_);
  // The record and the window in it belong to the test, so the device lets go of them before
  // TearDown frees its data.
  ASSERT_EQ(set_parts(device_, nullptr), 0);
}

// Adds an offscreen picture of 8 by 8 pixels, made from the application window's graphics context,
// so that painting can be checked pixel by pixel without showing a window.
class SuperclassPaint : public Superclass {
 protected:
  void SetUp() override {
    Superclass::SetUp();
    _ui_color_init_system();
    ASSERT_EQ(_ui_gr_open_window_gc(_uint_get_app_window(), 0, &window_gc_), 0);
    ASSERT_EQ(_ui_gr_create_offscreen(&window_gc_, 8, 8, &gc_), 0);
  }
  // Goes backwards: the picture came from the window's context, and both have to be gone before
  // the base fixture destroys the window.
  void TearDown() override {
    _ui_gr_destroy_offscreen(&gc_);
    _ui_gr_close_gc(&window_gc_);
    Superclass::TearDown();
  }
  // Fills the picture with RGB(1, 2, 3), which the tests take to mean "not painted here". It has
  // to differ from the colours under test.
  void clear() {
    _ui_gr_set_foreground_rgb(&gc_, RGB(1, 2, 3));
    _ui_gr_fill_rectangle(&gc_, 0, 0, 0, 8, 8);
  }
  // The mask leaves the 24 bits of colour. For a point outside the picture GetPixel gives
  // CLR_INVALID, which the mask would turn into white, so x and y have to stay between 0 and 7.
  COLORREF at(int x, int y) { return GetPixel(gc_.dc, x, y) & 0xFFFFFF; }
  ui_gc_t window_gc_{}, gc_{};
};

// Lets parent paint the background behind child, through the method's real signature. The offset
// is zero, so the rectangle's coordinates are used unshifted in the picture.
int draw_background(DBHandle parent, DBHandle child, const int* rect, void* excluded, ui_gc_t* gc) {
  const int offset[2] = {0, 0};
  const auto draw = reinterpret_cast<int (*)(DBHandle, DBHandle, const int*, void*, const int*, void*)>(
      reinterpret_cast<void (*)()>(_ui_krn_get_methods(parent)->parent_draw_background));
  return draw(parent, child, rect, excluded, offset, gc);
}

TEST_F(SuperclassPaint, TheBackgroundComesFromTheNearestColouredAncestor) {
  // If the two colours were equal, the rows below could not tell an ancestor's colour from the
  // fallback.
  ASSERT_NE(_ui_color_to_rgb(6) & 0xFFFFFF, _ui_color_to_rgb(20) & 0xFFFFFF);
  const DBHandle mid = make(kPanel, device_, "mid");
  const DBHandle leaf = make(kBox, mid, "leaf");
  put(mid, 749, 0);
  put(mid, 750, 0);
  put(mid, 70, 8);
  put(mid, 71, 8);
  struct Row {
    int device_color, mid_color, want;
  };
  const int whole[4] = {0, 0, 8, 8};
  // 255 means that a container has no colour of its own. Device 6 with mid 255 gives 6; with both
  // at 255 the fallback 20 is used; 255 with 6, and 6 with 20, stop at mid because it is nearer.
  for (const Row& r : {Row{6, 255, 6}, Row{255, 255, 20}, Row{255, 6, 6}, Row{6, 20, 20}}) {
    put(device_, 211, r.device_color);
    put(mid, 211, r.mid_color);
    clear();
    EXPECT_EQ(draw_background(mid, leaf, whole, nullptr, &gc_), 0);
    EXPECT_EQ(at(3, 3), _ui_color_to_rgb(r.want) & 0xFFFFFF) << r.device_color << " " << r.mid_color;
  }
  // An excluded region stays as it was; so does what lies outside the rectangle.
  const ui_rect_t left{0, 0, 4, 8};
  HRGN cut = _ui_gr_create_rect_region(&left);
  clear();
  const int top[4] = {0, 0, 8, 4};
  // The left half is cut out and the rectangle covers the top four rows. So 1, 1 lies in the cut,
  // 6, 1 is painted and 6, 6 lies below the rectangle. mid still has colour 20 from the last row
  // above.
  EXPECT_EQ(draw_background(mid, leaf, top, cut, &gc_), 0);
  _ui_gr_destroy_region(&cut);
  EXPECT_EQ(at(1, 1), RGB(1, 2, 3));
  EXPECT_EQ(at(6, 1), _ui_color_to_rgb(20) & 0xFFFFFF);
  EXPECT_EQ(at(6, 6), RGB(1, 2, 3));
  for (DBHandle c : {leaf, mid}) _ui_krn_get_methods(c)->free_instance_data(c);
}

// Operation 2267 hands out a bitmap of a component. It is refused while the box has no windows and
// for a null pointer; once box and device both have a parts record, the picture comes out in the
// device's colour.
TEST_F(SuperclassPaint, ADisplayedComponentsPictureIsItsBackground) {
  put(box_, 749, 0);
  put(box_, 750, 0);
  put(box_, 70, 5);
  put(box_, 71, 4);
  put(device_, 211, 6);
  HBITMAP bitmap = nullptr;
  std::string err = stderr_of([&] { EXPECT_EQ(op(box_, 2267, w(&bitmap)), -1); });
  EXPECT_NE(err.find("GetComponentSysdepImage: Component "), std::string::npos) << err;
  err = stderr_of([&] { EXPECT_EQ(op(box_, 2267, 0), -1); });
  EXPECT_NE(err.find("GetComponentSysdepImage: NULL pointer for image"), std::string::npos) << err;
  g_parts[0] = g_parts[1] = g_parts[2] = _uint_get_app_window();
  ASSERT_EQ(set_parts(device_, g_parts), 0);
  ASSERT_EQ(set_parts(box_, g_parts), 0);
  ASSERT_EQ(op(box_, 2267, w(&bitmap)), 0);
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObjectW(bitmap, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 5);
  EXPECT_EQ(info.bmHeight, 4);
  ui_gc_t picture{};
  ASSERT_EQ(_ui_gr_open_bitmap_gc(&window_gc_, bitmap, &picture), 0);
  // 4, 3 is the last pixel of a picture of 5 by 4, so the fill has reached the far corner.
  EXPECT_EQ(GetPixel(picture.dc, 4, 3) & 0xFFFFFF, _ui_color_to_rgb(6) & 0xFFFFFF);
  // GDI does not delete a bitmap that is still selected into a context, so the context is closed
  // before the bitmap is destroyed.
  _ui_gr_close_gc(&picture);
  _ui_gr_destroy_bitmap(&bitmap);
  ASSERT_EQ(set_parts(box_, nullptr), 0);
  ASSERT_EQ(set_parts(device_, nullptr), 0);
}

// The image layer reads the picture of a displayed component (here a
// reader over the bitmap); at 24 bits a pixel the flag byte of every pixel
// loses the bit that would make it transparent.
ui_gc_t* g_reader_gc = nullptr;
int g_reader_depth = 24;
// Copies the bitmap into four bytes a pixel: blue, green, red and a flag byte of 0xFF. It reports
// the depth that the test has chosen in g_reader_depth, not the one it was asked for. The memory
// comes from getmem because the receiver frees it with freemem.
int read_picture(void* bitmap, void* record) {
  auto* image = static_cast<ui_component_image*>(record);
  EXPECT_EQ(image->bits_per_pixel, 24) << "the depth asked for";
  BITMAP info{};
  if (GetObjectW(static_cast<HBITMAP>(bitmap), sizeof info, &info) == 0) return -1;
  ui_gc_t picture{};
  if (_ui_gr_open_bitmap_gc(g_reader_gc, static_cast<HBITMAP>(bitmap), &picture) != 0) return -1;
  image->width = info.bmWidth;
  image->height = info.bmHeight;
  image->bits_per_pixel = g_reader_depth;
  // The size is the same for both depths: 3 by 2 pixels take 24 bytes.
  image->pixels = static_cast<unsigned char*>(getmem(static_cast<size_t>(info.bmWidth * info.bmHeight) * 4));
  unsigned char* p = image->pixels;
  for (int y = 0; y < info.bmHeight; ++y) {
    for (int x = 0; x < info.bmWidth; ++x, p += 4) {
      const COLORREF c = GetPixel(picture.dc, x, y);
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
      p[3] = 0xFF;
    }
  }
  _ui_gr_close_gc(&picture);
  return 0;
}

TEST_F(SuperclassPaint, TheImageOfADisplayedComponentIsReadByTheImageLayer) {
  put(box_, 749, 0);
  put(box_, 750, 0);
  put(box_, 70, 3);
  put(box_, 71, 2);
  put(device_, 211, 6);
  ui_component_image image{};
  // With display type 2 a component without windows is an error. The white image made up in the
  // test without graphics is not used here.
  const std::string err = stderr_of([&] { EXPECT_EQ(op(box_, 2294, w(&image)), -1); });
  EXPECT_NE(err.find("has not been displayed"), std::string::npos) << err;
  g_parts[0] = g_parts[1] = g_parts[2] = _uint_get_app_window();
  ASSERT_EQ(set_parts(device_, g_parts), 0);
  ASSERT_EQ(set_parts(box_, g_parts), 0);
  g_reader_gc = &window_gc_;
  ui_global_upcalls reader{};
  reader.image_get_pixels = read_picture;
  const ui_global_upcalls saved = ui_global_upcalls_install(reader);
  const COLORREF colour = _ui_color_to_rgb(6);
  // The same picture is read at both depths. At 24 the flag byte 0xFF comes back as 0xFD, without
  // the bit 0x02; at 32 it is left as the reader wrote it.
  for (const int depth : {24, 32}) {
    g_reader_depth = depth;
    image = ui_component_image{};
    ASSERT_EQ(op(box_, 2294, w(&image)), 0) << depth;
    ASSERT_EQ(image.width * image.height, 6) << depth;
    ASSERT_NE(image.pixels, nullptr);
    for (int i = 0; i < 6; ++i) {
      const unsigned char* p = image.pixels + i * 4;
      // The bytes lie blue first, so they are handed to RGB in reverse.
      EXPECT_EQ(RGB(p[2], p[1], p[0]), colour & 0xFFFFFF) << depth << " " << i;
      EXPECT_EQ(p[3], depth == 24 ? 0xFD : 0xFF) << depth << " " << i;
    }
    freemem(image.pixels);
  }
  ui_global_upcalls_install(saved);
  ASSERT_EQ(set_parts(box_, nullptr), 0);
  ASSERT_EQ(set_parts(device_, nullptr), 0);
}

// An application's image description, as the make-image global operation
// takes it.
struct AppImage {
  uint32_t flags;
  int32_t width, height, depth, hot_x, hot_y;
  void* pixels;
};

// The named image's native objects go to the caller, who frees them; those
// not asked for are freed at once (the leak check sees any left behind).
TEST_F(SuperclassPaint, ANamedImagesNativeObjectsGoToTheCaller) {
  // 3 x 2 at 32 bits: one transparent pixel, so that it has a mask.
  std::vector<uint32_t> px(6, 0xFF2040C0u);
  px[5] = 0;
  // The fixture sets up no image database, so the test creates one before it registers a picture.
  ASSERT_EQ(_ui_krn_init_image_db(db_add_subkey(DB_ROOT_KEY, "IMAGES", DB_STORAGE_PLAIN)), 0);
  AppImage d{0x17, 3, 2, 32, -1, -1, px.data()};
  ASSERT_EQ(uig_image_make("native pic", &d, nullptr), 0);
  struct Row {
    bool image, mask, extra;
  } const rows[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const Row& r : rows) {
    void* got[3] = {};
    // A null in place of an output pointer means that this object is not wanted. The rows ask for
    // all three objects, for one of them, and for none, and the call has to succeed in each case.
    ASSERT_EQ(op(box_, 2115, w("native pic"), r.image ? w(&got[0]) : 0, r.mask ? w(&got[1]) : 0,
                 r.extra ? w(&got[2]) : 0),
              0);
    const bool asked[3] = {r.image, r.mask, r.extra};
    for (int i = 0; i < 3; ++i) {
      if (!asked[i]) continue;
      ASSERT_NE(got[i], nullptr) << i;
      BITMAP info{};
      ASSERT_NE(GetObjectW(static_cast<HGDIOBJ>(got[i]), sizeof info, &info), 0) << i;
      EXPECT_EQ(info.bmWidth, 3) << i;
      EXPECT_EQ(info.bmHeight, 2) << i;
      DeleteObject(static_cast<HGDIOBJ>(got[i]));
    }
  }
  // Each call makes objects of its own: the handles taken differ.
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(op(box_, 2115, w("native pic"), w(&first), 0, 0), 0);
  ASSERT_EQ(op(box_, 2115, w("native pic"), w(&second), 0, 0), 0);
  EXPECT_NE(first, second);
  for (void* h : {first, second}) DeleteObject(static_cast<HGDIOBJ>(h));
  struct Failure {
    const char* name;
    const char* message;
  } const failures[] = {
      {nullptr, "GetSysdepImage: No image name given for component <"},
      {"", "GetSysdepImage: No image name given for component <"},
      {"no such picture", "superclass_do_operation: Could not inquire image data for no such picture for component <"},
  };
  for (const Failure& f : failures) {
    void* out = nullptr;
    const std::string err = stderr_of([&] { EXPECT_EQ(op(box_, 2115, w(f.name), w(&out), 0, 0), -1); });
    EXPECT_NE(err.find(f.message), std::string::npos) << err;
    // After a failure the output is still null, so the caller has nothing to delete.
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(uig_image_remove("native pic"), 0);
}

// The generic methods reach the back end's redraw list and the user-data
// warning through the rows the basic components install.
TEST_F(Superclass, TheGenericRowsReachTheBackEnd) {
  const ui_genclass_upcalls rows = _ui_components_genclass_rows();
  // Makes sure first that the components' own functions are installed. Otherwise the counts below
  // could come from some other redraw list.
  ASSERT_EQ(ui_genclass_upcalls_current().redraw_list_put, rows.redraw_list_put);
  // The list is emptied, so the 1 and the 0 that follow count the box alone.
  _ui_redraw_list_free();
  uigc_redraw_list_put(box_);
  EXPECT_EQ(_ui_redraw_list_pending(), 1);
  uigc_redraw_list_take(box_);
  EXPECT_EQ(_ui_redraw_list_pending(), 0);
  const DBHandle keeper = make(kBox, device_, "keeper");
  const intptr_t user_data = 0x123456;
  // The value is added straight to the database, past the attribute layer. Any value other than
  // null is enough for the warning; the number itself has no meaning.
  ASSERT_NE(db_add_value(keeper, 260, DB_TYPE_VOID, &user_data, 0), DB_HANDLE_ERROR);
  const std::string err = stderr_of([&] { uigc_warn_user_data_leak(keeper); });
  EXPECT_NE(err.find("Non-NULL user-data on"), std::string::npos) << err;
  _ui_krn_get_methods(keeper)->free_instance_data(keeper);
}


// Drives one menu through picks by point, arrow keys and mnemonics. The steps build on each other,
// because the current item in 180 carries over from one to the next, so moving a step changes what
// the following ones expect.
TEST_F(Superclass, AMenuMovesItsCurrentItemByPointAndKey) {
  const DBHandle menu = make(kMenu, device_, "menu");
  std::vector<DBHandle> items;
  for (const char* name : {"p1", "p2", "p3"}) items.push_back(make(kProbe, menu, name));
  // p1 and p2 side by side; p3 hidden over p2.
  const int places[3][4] = {{0, 0, 10, 10}, {10, 0, 10, 10}, {10, 0, 10, 10}};
  for (size_t i = 0; i < 3; ++i) {
    // The first two numbers go to 749 and 750, the place, and the last two to 70 and 71, the size.
    for (int k = 0; k < 4; ++k) put(items[i], k < 2 ? 749 + k : 70 + k - 2, places[i][k]);
  }
  // Hides p3, which covers the same place as p2. A point there must therefore give p2 with index
  // 1, not p3 with index 2.
  put(items[2], 3, 0);
  struct Pick {
    int x, y, current, result;
    std::vector<std::string> asked;
  };
  // Picking the current item again tells it to select once more, with nothing to deselect. Moving
  // to p1 first tells p2 with 0 and then p1 with 1. At 20 the point is at p2's left edge plus its
  // width, 10 + 10, and already outside.
  const Pick picks[] = {
      {12, 5, 1, 1, {"select p2 1"}},
      {12, 5, 1, 1, {"select p2 1"}},
      {5, 9, 0, 1, {"select p2 0", "select p1 1"}},
      {20, 5, -1, 0, {"select p1 0"}},  // the right edge is outside
  };
  for (const Pick& p : picks) {
    asked().clear();
    int result = 7;
    EXPECT_EQ(op(menu, 2014, 1, w(&result), p.x, p.y, 0), 0);
    EXPECT_EQ(get(menu, 180), p.current) << p.x;
    EXPECT_EQ(result, p.result) << p.x;
    EXPECT_EQ(asked(), p.asked) << p.x;
  }
  // The arrow keys offer the key from the current item on until one takes it.
  struct Key {
    int kind;
    std::vector<std::string> takes;
    int current, handled;
    std::vector<std::string> asked;
  };
  // Kind 7 goes forward and kind 6 backward. With no current item, kind 7 starts at p1, which
  // declines, and p2 takes the key. Kind 6 then starts at p2 and ends at p1. If nobody takes the
  // key, the current item is deselected and 180 returns to -1. The hidden p3 is not asked.
  const Key keys[] = {
      {7, {"p2"}, 1, 1, {"key p1", "key p2"}},
      {6, {"p1"}, 0, 1, {"key p2", "key p1"}},
      {7, {}, -1, 0, {"key p1", "key p2", "select p1 0"}},
      {6, {"p2"}, 1, 1, {"key p2"}},  // no current: from the last usable item
  };
  for (const Key& k : keys) {
    asked().clear();
    g_takes_keys = k.takes;
    int handled = 7;
    EXPECT_EQ(op(menu, 2016, k.kind << 16, w(&handled)), 0);
    EXPECT_EQ(get(menu, 180), k.current) << k.kind;
    EXPECT_EQ(handled, k.handled) << k.kind;
    EXPECT_EQ(asked(), k.asked) << k.kind;
  }
  // A mnemonic names an item through the key tables.
  ASSERT_EQ(_ui_krn_set_mnemonic(items[1], 'b'), 0);
  struct Mnemonic {
    int character, found;
  };
  // The mnemonic was set as 'b' and is found for 'B' too, so the case of the letter does not
  // matter.
  for (const Mnemonic mn : {Mnemonic{'b', 1}, Mnemonic{'B', 1}, Mnemonic{'q', 0}}) {
    int found = 7, container = 7;
    EXPECT_EQ(op(menu, 2196, mn.character, w(&found), w(&container), 0), 0);
    EXPECT_EQ(found, mn.found) << static_cast<char>(mn.character);
    EXPECT_EQ(container, 0) << static_cast<char>(mn.character);
  }
  _ui_krn_remove_mnemonic(items[1], 'b');
  asked().clear();
  // Clears the current item. The last arrow key left p2 current, so p2 is the one told to
  // deselect.
  EXPECT_EQ(op(menu, 2025), 0);
  EXPECT_EQ(get(menu, 180), -1);
  EXPECT_EQ(asked(), std::vector<std::string>{"select p2 0"});
  for (DBHandle c : items) _ui_krn_get_methods(c)->free_instance_data(c);
  _ui_krn_get_methods(menu)->free_instance_data(menu);
}

// Sends the menu operations to a box that has no items. The picks and the point question succeed
// with zeros, while clearing the current item and looking for a mnemonic are refused.
TEST_F(Superclass, AComponentOutsideMenusGivesThePlainAnswers) {
  int result = 7, inside = 7, over = 7;
  EXPECT_EQ(op(box_, 2014, 1, w(&result), 0, 0, 0), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(op(box_, 2023, 1, 1, w(&inside), w(&over), 0), 0);
  EXPECT_EQ(inside, 0);
  EXPECT_EQ(over, 0);
  EXPECT_EQ(op(box_, 2015, 0), 0);
  stderr_of([&] {
    EXPECT_EQ(op(box_, 2025), -1);
    EXPECT_EQ(op(box_, 2196, 'a', w(&result), w(&inside), 0), -1);
  });
  struct Row {
    int kind, handled;
  };
  // handled starts at 7 to show which kinds write to it: 4 and 13 set it to 1, 7 sets it to 0, and
  // 1 and 9 leave it alone.
  for (const Row r : {Row{4, 1}, Row{13, 1}, Row{1, 7}, Row{7, 0}, Row{9, 7}}) {
    int handled = 7;
    EXPECT_EQ(op(box_, 2016, r.kind << 16, w(&handled)), 0);
    EXPECT_EQ(handled, r.handled) << r.kind;
  }
}


// Tutorial replay: a drop or drag takes the pointer back to the drag's
// start; a focus loss shows nothing.
int g_start_asked = 0;
// Replays five actions through operation 2182 and counts how often the drag's start is asked for.
// The answer is 0 throughout, so the count and the message are what tell the actions apart.
TEST_F(Superclass, ReplayingADropGoesBackToTheDragsStart) {
  ui_global_upcalls rows{};
  rows.dnd_get_start = [](ui_arg_point* out) {
    ++g_start_asked;
    *out = ui_arg_point{3, 4};
    return 0;
  };
  const ui_global_upcalls saved = ui_global_upcalls_install(rows);
  struct Row {
    int action, asked;
    bool moves;
  };
  for (const Row r : {Row{28, 1, true}, Row{50, 1, true}, Row{59, 1, true}, Row{32, 0, false}, Row{1, 0, false}}) {
    g_start_asked = 0;
    const std::string err = stderr_of([&] { EXPECT_EQ(op(box_, 2182, r.action), 0); });
    EXPECT_EQ(g_start_asked, r.asked) << r.action;
    // The box is not managed: the move is reported, not made.
    EXPECT_EQ(err.find("is not viewable") != std::string::npos, r.moves) << r.action << err;
  }
  ui_global_upcalls_install(saved);
}


// The flags are set through the box but kept on its device in 402. Bit 1 adds 2 and bit 3 adds 8,
// so the steps lead through 2, 2, 10, 8 and 0. The probe is there to record whether a refresh went
// through the device's children.
TEST_F(Superclass, ADisplayFlagGroupTurningOnOrOffRefreshesTheDevice) {
  const DBHandle probe = make(kProbe, device_, "p");
  g_parts[0] = g_parts[1] = g_parts[2] = _uint_get_app_window();
  // A parts record makes the device count as realized. A component without one ignores a colour
  // refresh, so the probe would have nothing to log.
  ASSERT_EQ(set_parts(device_, g_parts), 0);
  struct Step {
    int bit, on, flags, clear01, clear23;
    std::vector<std::string> refreshed;
  };
  const Step steps[] = {
      {1, 1, 2, 0, 1, {"p 4"}},
      {1, 1, 2, 0, 1, {}},   // no change
      {3, 1, 10, 0, 0, {}},  // the focus cue: this is not the focus device
      {1, 0, 8, 1, 0, {"p 4"}},
      {3, 0, 0, 1, 1, {}},
  };
  for (const Step& st : steps) {
    refreshed().clear();
    EXPECT_EQ(st.bit == 1 ? _ui_comp_set_display_bit1(box_, st.on) : _ui_comp_set_display_bit3(box_, st.on), 0);
    EXPECT_EQ(get(device_, 402), st.flags) << st.bit << st.on;
    // Each question covers a pair of bits. With flags 2 the lower pair is in use and the upper one
    // clear, giving 0 and 1; with flags 8 it is the other way round.
    EXPECT_EQ(_ui_comp_display_bits01_clear(box_), st.clear01) << st.bit << st.on;
    EXPECT_EQ(_ui_comp_display_bits23_clear(box_), st.clear23) << st.bit << st.on;
    EXPECT_EQ(refreshed(), st.refreshed) << st.bit << st.on;
  }
  // Without a component the setter fails with -1, while the question answers 0, the same as for
  // bits that are in use.
  EXPECT_EQ(_ui_comp_set_display_bit1(DB_HANDLE_ERROR, 1), -1);
  EXPECT_EQ(_ui_comp_display_bits01_clear(DB_HANDLE_ERROR), 0);
  // The message loop's request after the Alt key: both cues on.
  uiw_comp_set_display_bits(box_, 2 | 8);
  EXPECT_EQ(get(device_, 402), 10);
  ASSERT_EQ(set_parts(device_, nullptr), 0);
  _ui_krn_get_methods(probe)->free_instance_data(probe);
}


// Two open menus overlap: outer covers 0 to 49 both ways and inner 10 to 19. The search starts at
// a given menu, or at the bottom of the stack, and goes upward.
TEST_F(Superclass, TheOpenMenuUnderAPointIsFoundUpTheStack) {
  const DBHandle outer = make(kMenu, device_, "outer");
  const DBHandle inner = make(kMenu, device_, "inner");
  const int rects[2][4] = {{0, 0, 50, 50}, {10, 10, 10, 10}};
  const DBHandle menus[2] = {outer, inner};
  for (int m = 0; m < 2; ++m) ASSERT_EQ(op(menus[m], 2297, w(rects[m])), 0);
  // The stack is shared by the whole process, so it is emptied before the test and again at its
  // end.
  _ui_active_menus_reset();
  stderr_of([&] {
    _ui_push_active_menu(outer);
    _ui_push_active_menu(inner);
  });
  struct Row {
    DBHandle from;
    int x, y;
    DBHandle found;
  };
  // 15, 15 lies in both menus. From the bottom outer is met first; starting at inner gives inner.
  // 30, 30 lies in outer only, which is below the start, so nothing is found.
  const Row rows[] = {
      {DB_HANDLE_ERROR, 15, 15, outer},  // from the bottom
      {inner, 15, 15, inner},
      {inner, 30, 30, DB_HANDLE_ERROR},
      {DB_HANDLE_ERROR, 50, 5, DB_HANDLE_ERROR},  // the right edge is outside
      {box_, 15, 15, DB_HANDLE_ERROR},            // not on the stack
  };
  for (const Row& r : rows) {
    EXPECT_EQ(_ui_find_active_menu(r.from, r.x, r.y), r.found) << r.x << "," << r.y;
    EXPECT_EQ(_ui_point_in_active_menu(r.from, r.x, r.y), r.found != DB_HANDLE_ERROR ? 1 : 0);
  }
  put(outer, 313, 0);
  EXPECT_EQ(_ui_find_active_menu(DB_HANDLE_ERROR, 15, 15), inner) << "a menu not managed is passed over";
  _ui_active_menus_reset();
  for (DBHandle c : {outer, inner}) _ui_krn_get_methods(c)->free_instance_data(c);
}

// The kernel runs an action's callbacks between the steps of the hook
// points, so a step an embedding application puts there decides.
std::vector<std::string>& steps() {
  static std::vector<std::string> s;
  return s;
}
// What the step before the callbacks answers: 1 lets them run, and 0 holds them back.
int g_pre_answer = 1;
void stepped_callback(void*, void*) { steps().push_back("callback"); }

// Replaces the steps before and after an action's callbacks with ones that log their arguments,
// and compares the whole sequence. The setters return the former steps, which are put back for the
// last part of the test.
TEST_F(Superclass, CallbacksRunBetweenTheHookPointsSteps) {
  const ui_pre_cb_fn kernel_pre = _ui_set_pre_CB_func([](DBHandle c, DBHandle d, int action, const char* text, int*) {
    steps().push_back("pre " + std::string(db_key_name(c)) + " " + db_key_name(d) + " " + std::to_string(action) +
                      " " + text);
    return g_pre_answer;
  });
  const ui_post_cb_fn kernel_post =
      _ui_set_post_CB_func([](DBHandle c, DBHandle, int action, const char*, int result, int) {
        steps().push_back("post " + std::string(db_key_name(c)) + " " + std::to_string(action) + " " +
                          std::to_string(result));
        // The kernel's own results in this test are 0 and 1, so a 5 reaching the caller must come
        // from this step.
        return 5;
      });
  // An action of the class, so that a refusing step holds its callbacks.
  int action = 1;
  while (action < 85 && _ui_krn_action_valid_for_class(box_, action) != 1) ++action;
  // 85 is the end of the search. Arriving there would mean that no action below it is valid for
  // the class.
  ASSERT_LT(action, 85);
  const std::string a = std::to_string(action);
  _ui_krn_add_action_callback(box_, action, stepped_callback, nullptr, nullptr);
  struct Row {
    int pre, prepost;
    std::vector<std::string> steps;
    int result;
  };
  // With the first step answering 0 the callback is left out, yet the second step still runs and
  // is told 0. Without the steps the callback runs alone and the result is 1.
  const Row rows[] = {
      {1, 1, {"pre box dlg " + a + " t", "callback", "post box " + a + " 1"}, 5},
      {0, 1, {"pre box dlg " + a + " t", "post box " + a + " 0"}, 5},
      {1, 0, {"callback"}, 1},  // no steps asked for
  };
  for (const Row& r : rows) {
    steps().clear();
    g_pre_answer = r.pre;
    EXPECT_EQ(_ui_krn_process_act_prepost(box_, action, "t", r.prepost, 1, 0), r.result) << r.pre << r.prepost;
    EXPECT_EQ(steps(), r.steps) << r.pre << r.prepost;
  }
  _ui_set_pre_CB_func(kernel_pre);
  _ui_set_post_CB_func(kernel_post);
  // The preset steps are the kernel's: they mark nothing on a device
  // without _UserInput and let the callback run.
  steps().clear();
  EXPECT_EQ(_ui_krn_process_act_prepost(box_, action, "t", 1, 1, 0), 1);
  EXPECT_EQ(steps(), std::vector<std::string>{"callback"});
}

// Pressing the default button tells the host how many actions were queued
// before the press, not those the press queued.
std::vector<int>& told() {
  static std::vector<int> t;
  return t;
}
DBHandle g_pressing = DB_HANDLE_ERROR;

// At the first press nothing is waiting, so the host is told 0 although the press itself queues an
// action. One more is queued by hand, which makes 2 at the second press; the action of that press
// is again not counted.
TEST_F(Superclass, PressingTheDefaultButtonTellsTheHostWhatWasQueued) {
  told().clear();
  g_pressing = box_;
  _ui_krn_add_action_callback(box_, 1, bound_a, nullptr, nullptr);  // so that action 1 is queued
  _ui_set_operation_notify_hook([](int count) { told().push_back(count); });
  ui_tools_upcalls press{};
  // Takes the place of the real button: it queues one action, which is what the count must leave
  // out.
  press._ui_krn_press_default_button = [](DBHandle c) {
    EXPECT_EQ(c, g_pressing);
    return _ui_krn_queue_action(c, 1);
  };
  const ui_tools_upcalls saved = ui_tools_upcalls_install(press);
  ASSERT_EQ(op(box_, 2143), 0);
  ASSERT_EQ(_ui_krn_queue_action(box_, 1), 0);
  ASSERT_EQ(op(box_, 2143), 0);
  EXPECT_EQ(told(), (std::vector<int>{0, 2}));
  ui_tools_upcalls_install(saved);
  _ui_set_operation_notify_hook(nullptr);
}

}  // namespace

// Builds attributes from a list that begins with the superclass's defaults and then gives two of
// its own. A plain key is used instead of a registered class, so the handling of the list is
// tested by itself.
TEST_F(Superclass, AClassListTakesTheSuperclassDefaultsItDoesNotGiveItself) {
  const DBHandle key = db_add_subkey(DB_ROOT_KEY, "inheriting_class", DB_STORAGE_PLAIN);
  const ui_attr_default own[] = {ui_inherit_defaults(_ui_superclass_defaults),
                                 {UI_visible_Attr, 0},
                                 {UI_label_Attr, 0},
                                 {UI_ATTR_LIST_END, 0}};
  ASSERT_EQ(_ui_create_genclass_attrs(key, own), 0);
  // Gives -99 for a value that is missing or cannot be read, so that neither is taken for a
  // default.
  auto value = [&](int id) {
    int v = -99;
    const DBHandle h = db_value_by_name(key, id);
    return h == DB_HANDLE_ERROR || db_retrieve_value(h, &v) == nullptr ? -99 : v;
  };
  int inherited = 0;
  // Counts the superclass's list up to its end mark and checks that each id has arrived. The
  // numbers are compared for 32-bit integers only, and UI_visible_Attr is left out because the
  // list gives its own value for it.
  for (const ui_attr_default* p = _ui_superclass_defaults; p->id != UI_ATTR_LIST_END; ++p, ++inherited) {
    int type = -1;
    ASSERT_EQ(_ui_krn_attr_type_number(p->id, &type), 0);
    EXPECT_NE(db_value_by_name(key, p->id), DB_HANDLE_ERROR) << p->id;
    if (p->id != UI_visible_Attr && type == DB_TYPE_INT32) {
      EXPECT_EQ(value(p->id), p->value) << p->id;
    }
  }
  EXPECT_EQ(value(UI_visible_Attr), 0);  // the class's own value, given once
  EXPECT_NE(db_value_by_name(key, UI_label_Attr), DB_HANDLE_ERROR);
  // The class's label adds one value to the inherited ones. Its visibility takes the place of an
  // inherited value and so does not raise the count.
  EXPECT_EQ(db_num_values(key), inherited + 1);
  db_del_key(key);
}
