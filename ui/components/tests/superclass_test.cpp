// The superclass under a class the kernel registers through it: its
// methods, operations and timer, trail and application entries, with the
// back end's timers on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plat/thread.h"
#include "plat/wm_timer.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/genclass.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"
#include "uiresources/trail.h"

namespace {

constexpr int kBox = 20;    // a plain class
constexpr int kPanel = 11;  // a container that lets its children place themselves
constexpr int kProbe = 10;  // a class that records the keys offered to it

const char* sc_option(const char* name) {
  return std::string(name) == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
}

template <typename F>
std::string stderr_of(F&& body) {
  zvt::CaptureStd capture(2);
  body();
  return capture.text();
}

int box_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods*) {
  static const ui_attr_default list[] = {{3, 1},   {70, 0},  {71, 0},   {743, 0},
                                         {747, 0}, {490, 0}, {UI_ATTR_LIST_END, 0}};
  if (_ui_genclass_kernel_attrs(class_key) != 0) return -1;
  return _ui_create_genclass_attrs(class_key, list);
}
int panel_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods*) {
  static const ui_attr_default list[] = {{3, 1}, {70, 0}, {71, 0}, {743, 2}, {747, 0}, {UI_ATTR_LIST_END, 0}};
  if (_ui_genclass_kernel_attrs(class_key) != 0) return -1;
  return _ui_create_genclass_attrs(class_key, list);
}

std::vector<std::string>& offered() {
  static std::vector<std::string> o;
  return o;
}
int g_probe_takes = -1;
int probe_accelerator(DBHandle component, DBHandle /*target*/, int /*key*/) {
  offered().push_back(db_key_name(component));
  return g_probe_takes;
}
int probe_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods* methods) {
  methods->call_accelerator = probe_accelerator;
  static const ui_attr_default list[] = {{3, 1}, {70, 0}, {71, 0}, {747, 0}, {UI_ATTR_LIST_END, 0}};
  if (_ui_genclass_kernel_attrs(class_key) != 0) return -1;
  return _ui_create_genclass_attrs(class_key, list);
}

DBHandle g_instances = DB_HANDLE_ERROR;

class Superclass : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::use_virtual_clock(true);
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
    const DBHandle classes = db_add_subkey(ui, "UI_CLASS", DB_STORAGE_PLAIN);
    g_instances = db_add_subkey(ui, "_UI_INSTANCE_DB", DB_STORAGE_PLAIN);
    ui_mgr_upcalls mgr{};
    mgr.instance_db_root = [] { return g_instances; };
    saved_mgr_ = ui_mgr_upcalls_install(mgr);
    ui_platform_upcalls p{};
    p._ui_getenv_hidden = sc_option;
    saved_platform_ = ui_platform_upcalls_install(p);
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(classes);
    _ui_krn_set_superclass_provider(_ui_superclass_get_methods);
    _ui_krn_set_class_provider(kBox, box_setup);
    _ui_krn_set_class_provider(kPanel, panel_setup);
    _ui_krn_set_class_provider(kProbe, probe_setup);
    ASSERT_EQ(_ui_krn_init_classes(), 0);
    saved_type_ = _ui_display_type();
    _ui_set_display_type(2);
    _uint_set_main_thread_id(GetCurrentThreadId());
    ASSERT_EQ(_uint_create_app_window(), 0);
    ASSERT_EQ(_ui_timer_set_tracing(), 0);
    device_ = make(kPanel, g_instances, "dlg");
    box_ = make(kBox, device_, "box");
  }
  void TearDown() override {
    while (_ui_process_queued_action() != 0) {
    }
    // What a destroy would free: the entries and the bound callbacks.
    for (DBHandle c : {box_, device_}) {
      _ui_krn_get_methods(c)->free_instance_data(c);
      _ui_krn_free_action_list(c);
    }
    EXPECT_EQ(_ui_timer_count(), 0) << "the cleanup kills the timers";
    _ui_timer_kill_all();
    _uint_destroy_app_window();
    _ui_set_display_type(saved_type_);
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    _ui_krn_set_class_provider(kBox, nullptr);
    _ui_krn_set_class_provider(kPanel, nullptr);
    _ui_krn_set_class_provider(kProbe, nullptr);
    ui_platform_upcalls_install(saved_platform_);
    ui_mgr_upcalls_install(saved_mgr_);
    db_terminate();
    plat::use_virtual_clock(false);
  }
  DBHandle make(int class_id, DBHandle parent, const char* name) {
    const DBHandle key = _ui_create_genclass_resource(_ui_krn_class_key_by_id(class_id), parent, name, DB_HANDLE_ERROR);
    EXPECT_NE(key, DB_HANDLE_ERROR);
    const DBHandle device = parent == g_instances ? key : device_;
    EXPECT_NE(db_modify_value_by_name(key, 737, reinterpret_cast<const void*>(static_cast<intptr_t>(device)), 0), 0);
    return key;
  }
  static void tick(DWORD ms) {
    plat::advance_clock(ms);
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
  }
  static void put(DBHandle c, int id, int v) {
    _ui_attr_modify_int(c, id, reinterpret_cast<const void*>(static_cast<intptr_t>(v)));
  }
  static int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }

  DBHandle device_ = DB_HANDLE_ERROR, box_ = DB_HANDLE_ERROR;
  int saved_type_ = 0;
  ui_mgr_upcalls saved_mgr_{};
  ui_platform_upcalls saved_platform_{};
};

int op(DBHandle c, int operation, intptr_t a = 0, intptr_t b = 0, intptr_t d = 0, intptr_t e = 0, intptr_t f = 0) {
  return _ui_krn_class_do_operation(c, operation, a, b, d, e, f);
}
intptr_t w(const void* p) { return reinterpret_cast<intptr_t>(p); }
intptr_t w(int (*f)(void*, void*)) { return reinterpret_cast<intptr_t>(f); }

TEST_F(Superclass, SizesAndPlacesGoThroughTheOperations) {
  put(box_, 70, 40);
  put(box_, 71, 20);
  put(box_, 192, 10);
  put(box_, 193, 5);
  int height = 0;
  EXPECT_EQ(op(box_, 2003, 0, w(&height)), 0);
  EXPECT_EQ(height, 20) << "only the height asked";
  std::string err = stderr_of([&] { EXPECT_EQ(op(box_, 2003, 0, 0), -1); });
  EXPECT_NE(err.find("GetComponentSize: Arguments are NULL for"), std::string::npos) << err;
  // Below the minimum width: only the width is reported, nothing changes.
  const int narrow[4] = {1, 2, 5, 30};
  err = stderr_of([&] { EXPECT_EQ(op(box_, 2297, w(narrow)), -1); });
  EXPECT_NE(err.find("Cannot set width of"), std::string::npos) << err;
  EXPECT_EQ(err.find("Cannot set height of"), std::string::npos) << err;
  EXPECT_EQ(get(box_, 70), 40);
  EXPECT_EQ(get(box_, 749), -32768);
  const int small[4] = {1, 2, 5, 3};
  err = stderr_of([&] { EXPECT_EQ(op(box_, 2297, w(small)), -1); });
  EXPECT_NE(err.find("Cannot set width of"), std::string::npos) << err;
  EXPECT_NE(err.find("Cannot set height of"), std::string::npos) << err;
  // Anchors: 5 centres, 0 and 10 place the top-left corner.
  struct Case {
    int anchor, x, y;
  };
  for (const Case c : {Case{5, 80, 40}, Case{0, 100, 50}, Case{10, 100, 50}, Case{9, 60, 30}, Case{2, 80, 50}}) {
    EXPECT_EQ(op(box_, 2158, 100, 50, c.anchor), 0);
    int rect[4] = {};
    EXPECT_EQ(op(box_, 2296, w(rect)), 0);
    EXPECT_EQ(rect[0], c.x) << c.anchor;
    EXPECT_EQ(rect[1], c.y) << c.anchor;
    EXPECT_EQ(rect[2], 40);
  }
  err = stderr_of([&] { EXPECT_EQ(op(box_, 2001), -1); });
  EXPECT_NE(err.find("Unsupported operation 2001, for component: "), std::string::npos) << err;
}

TEST_F(Superclass, TheImageWithoutGraphicsIsWhite) {
  _ui_set_display_type(0);
  put(box_, 70, 3);
  put(box_, 71, 2);
  ui_component_image image{};
  ASSERT_EQ(op(box_, 2294, w(&image)), 0);
  EXPECT_EQ(image.format, 23);
  EXPECT_EQ(image.bits_per_pixel, 8);
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(image.pixels, image.pixels + 6), std::vector<unsigned char>(6, 255));
  freemem(image.pixels);
  put(box_, 70, -1);
  image = ui_component_image{};
  stderr_of([&] { EXPECT_EQ(op(box_, 2294, w(&image)), -1); });
  EXPECT_EQ(image.pixels, nullptr);
  _ui_set_display_type(2);
}

struct Runs {
  std::vector<std::string> log;
  int answer = 1;
};
Runs& runs() {
  static Runs r;
  return r;
}
int note(void* user, void* /*client*/) {
  runs().log.push_back(static_cast<const char*>(user));
  return runs().answer;
}

TEST_F(Superclass, TimersByNameRunUntilKilledOrEnded) {
  runs() = Runs{};
  EXPECT_EQ(op(box_, 2216, w("blink"), 10, w(note), w("blink")), 0);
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
  tick(10);
  tick(10);
  EXPECT_EQ(runs().log.back(), "once");
  EXPECT_EQ(runs().log.size(), 3u);
  EXPECT_EQ(_ui_superclass_entry_count(box_), 0);
  EXPECT_EQ(_ui_timer_count(), 0);
  // One left running ends with the component's cleanup.
  EXPECT_EQ(op(box_, 2216, w("left"), 10, w(note), w("left")), 0);
  EXPECT_EQ(_ui_timer_count(), 1);
}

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
  EXPECT_EQ(op(box_, 2217, w("late")), 0);
  while (_ui_process_queued_action() != 0) {
  }
  EXPECT_EQ(runs().log.size(), 1u);
}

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
  ASSERT_EQ(op(box_, 2261, w("step"), w(&data)), 0);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::u16string(data), u"12 34");
  _ui_attr_free(469, &data, 1);
  err = stderr_of([&] { EXPECT_EQ(op(box_, 2261, w("stop"), w(&data)), -1); });
  EXPECT_NE(err.find("ReadTrail: Trail data does not match name for"), std::string::npos) << err;
  EXPECT_EQ(op(box_, 2260, w("step"), 0), 0);
}

TEST_F(Superclass, UnrealizedComponentsIgnoreResizeRefreshAndFocus) {
  ui_instance_methods* methods = _ui_krn_get_methods(box_);
  ASSERT_NE(methods, nullptr);
  ASSERT_NE(methods->resize, nullptr);
  put(box_, 70, 33);
  // Not realized: a window given in the parts would show a move.
  EXPECT_EQ(methods->resize(box_), 0);
  EXPECT_EQ(methods->refresh_colors(box_), 0);
  EXPECT_EQ(methods->set_focus(box_), 0);
  EXPECT_EQ(methods->do_operation, superclass_do_operation);
  EXPECT_EQ(methods->modify_unchanged, nullptr) << "unchanged values are skipped";
  // A child that is not realized takes its new place with its size, and a
  // new size at its place.
  put(box_, 71, 12);
  const int place[2] = {7, 8};
  EXPECT_EQ(methods->child_reposition(device_, box_, place), 0);
  EXPECT_EQ(get(box_, 749), 7);
  EXPECT_EQ(get(box_, 70), 33);
  const int size[2] = {50, 60};
  EXPECT_EQ(methods->child_resize(device_, box_, size), 0);
  EXPECT_EQ(get(box_, 749), 7);
  EXPECT_EQ(get(box_, 71), 60);
  // Every class traces its timers and trail actions by name.
  const int* attributes = nullptr;
  ASSERT_EQ(_ui_trail_find_class_action(kBox, 47, &attributes), 2);
  EXPECT_EQ(attributes[1], 469);
  EXPECT_EQ(_ui_krn_trail_action_valid(kBox, 68), 1);
}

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
    EXPECT_EQ(methods->call_accelerator(device_, DB_HANDLE_ERROR, c.kind << 16 | 'A'), c.result) << c.kind;
    EXPECT_EQ(offered(), c.order) << c.kind;
  }
  EXPECT_EQ(_ui_krn_get_methods(box_)->call_accelerator(box_, DB_HANDLE_ERROR, 1 << 16), -1);
  EXPECT_EQ(_ui_krn_get_methods(box_)->accelerator, nullptr) << "no accelerator key of its own";
}

void bound_a(void*, void*) {}
void bound_b(void*, void*) {}

TEST_F(Superclass, QuestionsAboutTheClassAndThePlace) {
  int answer = -1;
  EXPECT_EQ(op(box_, 2360, 2216, w(&answer)), 0);
  EXPECT_EQ(answer, 1) << "a superclass operation";
  EXPECT_EQ(op(box_, 2360, 2001, w(&answer)), 0);
  EXPECT_EQ(answer, 0);
  int x = 7, y = 7;
  EXPECT_EQ(op(box_, 2005, w(&x), w(&y)), 0);
  EXPECT_EQ(x, 0) << "no window yet";
  EXPECT_EQ(op(box_, 2137, 68, w(&answer)), 0);
  EXPECT_EQ(answer, 0) << "a timer leaves the focus alone";
  EXPECT_EQ(op(box_, 2137, 1, w(&answer)), 0);
  EXPECT_EQ(answer, 1);
  int count = 0;
  int* ids = nullptr;
  EXPECT_EQ(op(box_, 2358, w(&count), w(&ids)), 0);
  ASSERT_EQ(count, 58);
  EXPECT_EQ(ids[0], 2003);
  EXPECT_EQ(ids[57], 2385);
  freemem(ids);
  EXPECT_EQ(op(device_, 2373, kBox, w(&answer)), 0);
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
  EXPECT_EQ(op(box_, 2356, w(&count), w(&ids)), 0);
  const std::vector<int> listed(ids, ids + count);
  freemem(ids);
  EXPECT_NE(std::find(listed.begin(), listed.end(), 3), listed.end());
  EXPECT_EQ(std::find(listed.begin(), listed.end(), 70), listed.end());
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
}

}  // namespace
