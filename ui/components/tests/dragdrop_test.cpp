// Drag and drop through its rows: the start rule, the drop zones, the
// order of the drag actions between targets, drops accepted and refused,
// the cursors, and the drag's data; components of real classes whose
// callbacks record what they hear.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "plat/clipboard.h"
#include "plat/gdi.h"
#include "plat/ole.h"
#include "plat/sysinfo.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "rtlcore/memmgr.h"
#include "testkit/capture.h"
#include "uicomponents/genclass_rows.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/genclass.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/cursors.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"

namespace dnd_tests {

// Class ids. SetUp registers a setup function for each, and make turns an id into a component.
// Panels stand for the device and the menus, probes for the components that are dragged and
// dropped on.
constexpr int kPanel = 11, kProbe = 10;
// Attribute ids, which the default lists in the two setup functions spell as plain numbers: the
// {70, 40} there is a width of 40.
constexpr int kWidth = 70, kHeight = 71, kMapped = 43, kClassParts = 747, kValidDropTypes = 404,
              kValidDropSite = 405, kValidDragSite = 423;
// Action ids, as probe passes them to _ui_krn_add_action_callback. The tests also send 28 and 50
// to _ui_dnd_event for a drop and a move; the 40 they send to end a drag has no action here.
constexpr int kDrag = 27, kDrop = 28, kDragOver = 50, kDropOverNothing = 53, kDragFinished = 54, kDragEnter = 59,
              kDragLeave = 60, kDragOverNothing = 61;

// Stands in for the lookup of hidden options: one name has a value, and any other reads as null,
// so options set on the machine that runs the tests don't reach the code through this call.
const char* dd_option(const char* name) { return std::string(name) == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr; }

// What the components heard, in order: "name:Action" and "name:operation".
std::vector<std::string>& heard() {
  // The list lives as long as the process and is shared by all tests, so SetUp clears it, and a
  // test clears it again before the steps whose order it compares.
  static std::vector<std::string> h;
  return h;
}
// Screen places of the components, and the ones that refuse a drop.
std::map<std::string, POINT>& places() {
  // Keyed by component name, not by handle, so two components with one name in a test would share
  // a place.
  static std::map<std::string, POINT> p;
  return p;
}
// Names that answer 0 to operations 2122 and 2123. Such a component can still list the dragged
// type as valid; it refuses in its answer.
std::vector<std::string> g_refusers;
// What a parent answers to 2192 and to 2193. DB_HANDLE_ERROR means no answer, and the caller's
// handle then stays as it was.
DBHandle g_drop_redirect = DB_HANDLE_ERROR, g_site_redirect = DB_HANDLE_ERROR;

// The open menus, innermost last; closing a cascade button closes the
// menus opened from it.
std::vector<DBHandle>& open_menus() {
  // Each menu's parent is the cascade button that opened it, which is what menu_closed goes by, so
  // the order here has to match the nesting.
  static std::vector<DBHandle> m;
  return m;
}
// Records the close, then pops from the top while the top menu's parent is c. With outer, sub and
// deep open, closing to_deep pops deep and stops at sub, whose parent is to_sub.
void menu_closed(DBHandle c) {
  heard().push_back(std::string(db_key_name(c)) + ":close");
  while (!open_menus().empty() && open_menus().back() != c && _ui_krn_get_parent(open_menus().back()) == c) {
    open_menus().pop_back();
  }
}

// The operation handler of both test classes. It answers the operations a drag asks for, records
// those whose order matters, and passes unknown ones to the superclass. Arguments come off the
// cursor one by one, so the reads in each case must keep the caller's order and types.
int probe_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  const std::string name = db_key_name(c);
  switch (operation) {
    case 2005: {
      auto* x = static_cast<int*>(args->next_ptr());
      auto* y = static_cast<int*>(args->next_ptr());
      // A component without an entry, such as a panel, gets one made here at (0, 0).
      const POINT at = places()[name];
      *x = at.x, *y = at.y;
      return 0;
    }
    case 2122:
    case 2123: {
      // The point is relative to the component: with the pointer at (105, 107) and "a" placed at
      // (100, 100), the entry reads "a:2122(5,7)".
      const int x = args->next_int(), y = args->next_int();
      auto* answer = static_cast<int*>(args->next_ptr());
      // The answer is written only to refuse. For other components the caller's starting value
      // stands, and the drag tests expect that to mean acceptance.
      if (std::find(g_refusers.begin(), g_refusers.end(), name) != g_refusers.end()) *answer = 0;
      heard().push_back(name + ":" + std::to_string(operation) + "(" + std::to_string(x) + "," + std::to_string(y) +
                        ")");
      return 0;
    }
    case 2112:
    // Recorded without arguments. The tests expect 2112 just before the source's Drag, and 2125
    // before its DragFinished.
    case 2125: heard().push_back(name + ":" + std::to_string(operation)); return 0;
    case 2192:
    case 2193: {
      // A parent naming another drop target or drag site.
      args->next_ptr();
      auto* named = static_cast<DBHandle*>(args->next_ptr());
      // Both operations have the same arguments and differ in the global that answers, so a test
      // can redirect the drop target and the drag site independently.
      const DBHandle redirect = operation == 2192 ? g_drop_redirect : g_site_redirect;
      if (redirect != DB_HANDLE_ERROR) *named = redirect;
      return 0;
    }
    case 2010:
    case 2124:
    // Answered without a record, so that they neither reach the superclass nor show up in the
    // compared lists.
    case 2170: return 0;
    case 2024: {  // open the named menu
      const char* menu = static_cast<const char*>(args->next_ptr());
      // Only records the request: the menu isn't pushed on open_menus, so the list of open menus
      // stays as it was after a popup.
      heard().push_back(name + ":popup " + (menu != nullptr ? menu : ""));
      return 0;
    }
    case 2025: menu_closed(c); return 0;
    case 2064: return 0;
    // Whatever has no case above keeps the superclass's behaviour, so the components act as real
    // ones outside drag and drop.
    default: return superclass_do_operation(c, operation, args);
  }
}

// Sets up the panel class: the handler, then the kernel's attributes, then the class's own with
// their defaults. The device starts mapped (43 is 1), which a drag needs in order to start, and
// the list must close with UI_ATTR_LIST_END.
int panel_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods* methods) {
  methods->do_operation = probe_operation;
  static const ui_attr_default list[] = {{3, 1},  {70, 0},  {71, 0},   {743, 2},  {747, 0},  {43, 1},
                                         {402, 0}, {276, 0}, {29, 0},   {432, -1}, {UI_ATTR_LIST_END, 0}};
  if (_ui_genclass_kernel_attrs(class_key) != 0) return -1;
  return _ui_create_genclass_attrs(class_key, list);
}
// Sets up the probe class. Its default size of 40 x 20 is what the tests count with: x 39 is
// inside and 40 outside, and the zones split at 20 and 10. Drop types and drag site start at 0,
// and probe sets them for each component.
int probe_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods* methods) {
  methods->do_operation = probe_operation;
  // The kernel asks whether an action moves the focus.
  static const int operations[] = {2137};
  _ui_krn_add_action_attrs(class_key, operations, 1);
  static const ui_attr_default list[] = {{3, 1},   {70, 40},  {71, 20},  {747, 0}, {404, 0},
                                         {405, 1}, {423, 0},  {432, -1}, {UI_ATTR_LIST_END, 0}};
  if (_ui_genclass_kernel_attrs(class_key) != 0) return -1;
  return _ui_create_genclass_attrs(class_key, list);
}

// Cursors of images: each name its own handle.
HCURSOR cursor_handle(const std::string& name) {
  static std::map<std::string, int> ids;
  // The right side of the assignment is evaluated before ids[name] inserts the entry, so the first
  // name gets 1 and the second 2.
  if (ids.find(name) == ids.end()) ids[name] = static_cast<int>(ids.size()) + 1;
  // A made-up value, 0x1001 for the first name, meant for comparing. The map lasts for the whole
  // process, so a name keeps its handle from one test to the next.
  return reinterpret_cast<HCURSOR>(static_cast<intptr_t>(0x1000 + ids[name]));
}
// The cursor lookup installed as an upcall. "missing" is the one name that finds nothing; even an
// empty name gets a handle, so a fallback on an empty name can't come from here.
void* cursor_by_name(const char* name) {
  const std::string n = name != nullptr ? name : "";
  return n == "missing" ? nullptr : cursor_handle(n);
}

// The callback's data is the text to record. It points into the fixture's names_, so the callbacks
// must not run after the fixture is gone.
void record(void* data, void*) { heard().push_back(*static_cast<std::string*>(data)); }

// Global because the instance_db_root upcall that returns it is a lambda without captures. SetUp
// fills it before installing that upcall.
DBHandle g_instances = DB_HANDLE_ERROR;

// Builds a small UI from nothing for each test: database, class registry, upcalls, an application
// window and one device named "dlg". The parameter is the display type, so each test runs once per
// mode. Whatever it replaces process-wide is saved in the members and put back in TearDown.
class DragDrop : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // Time is virtual during a test, so timers don't depend on the real clock.
    plat::use_virtual_clock(true);
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
    const DBHandle classes = db_add_subkey(ui, "UI_CLASS", DB_STORAGE_PLAIN);
    g_instances = db_add_subkey(ui, "_UI_INSTANCE_DB", DB_STORAGE_PLAIN);
    ui_mgr_upcalls mgr{};
    mgr.instance_db_root = [] { return g_instances; };
    // The install calls hand back the previous table. TearDown reinstalls these in the opposite
    // order.
    saved_mgr_ = ui_mgr_upcalls_install(mgr);
    ui_platform_upcalls p{};
    p._ui_getenv_hidden = dd_option;
    saved_platform_ = ui_platform_upcalls_install(p);
    ui_styles_upcalls styles{};
    styles._ui_cursor_by_name = cursor_by_name;
    saved_styles_ = ui_styles_upcalls_install(styles);
    // Classes left by an earlier test go first. The parent key, the superclass and both setup
    // functions are then registered before _ui_krn_init_classes runs.
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(classes);
    _ui_krn_set_superclass_provider(_ui_superclass_get_methods);
    _ui_krn_set_class_provider(kPanel, panel_setup);
    _ui_krn_set_class_provider(kProbe, probe_setup);
    ASSERT_EQ(_ui_krn_init_classes(), 0);
    saved_type_ = _ui_display_type();
    _ui_set_display_type(GetParam());
    _uint_set_main_thread_id(GetCurrentThreadId());
    ASSERT_EQ(_uint_create_app_window(), 0);
    // These globals outlive a test, so a refuser or redirect left by the previous one would change
    // the answers of this one.
    heard().clear();
    places().clear();
    g_refusers.clear();
    g_drop_redirect = g_site_redirect = DB_HANDLE_ERROR;
    _ui_dnd_clear_data();
    device_ = make(kPanel, g_instances, "dlg");
    // Realized: its parts hold a window.
    parts_[0] = _uint_get_app_window();
    // The attribute is given the address of parts_, a member, so the array lives as long as the
    // device needs it. DragDropWindows relies on this when it changes the window by writing
    // parts_[0] alone.
    void* word = parts_;
    ASSERT_EQ(_ui_attr_modify(device_, kClassParts, &word, 0), 0);
  }
  // Undoes SetUp from the inside out: the drag and its queued actions first, while components and
  // callbacks still exist, then the components' action lists and the window, then the saved
  // upcalls, and the database last.
  void TearDown() override {
    // A test may end with its drag still running. Event 40 ends it, so the next test can start
    // one.
    if (_ui_dnd_source() != DB_HANDLE_ERROR) _ui_dnd_event(_ui_dnd_source(), 40);
    _ui_dnd_clear_data();
    // Run now, because a queued action may call a callback whose text is in names_ or whose action
    // list is freed below.
    while (_ui_process_queued_action() != 0) {
    }
    void* none = nullptr;
    // The device lets go of its window parts before the window is destroyed.
    _ui_attr_modify(device_, kClassParts, &none, 0);
    for (DBHandle c : made_) _ui_krn_free_action_list(c);
    _ui_timer_kill_all();
    _uint_destroy_app_window();
    _ui_set_display_type(saved_type_);
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    _ui_krn_set_class_provider(kPanel, nullptr);
    _ui_krn_set_class_provider(kProbe, nullptr);
    ui_styles_upcalls_install(saved_styles_);
    ui_platform_upcalls_install(saved_platform_);
    ui_mgr_upcalls_install(saved_mgr_);
    db_terminate();
    plat::use_virtual_clock(false);
  }
  // Creates a component of the class under parent and notes it for TearDown. Attribute 737 gets
  // the device's handle: a component directly under the instances root is its own device, and any
  // other gets device_, however deep it is nested in menus. Failures use EXPECT, since ASSERT
  // can't be used in a function that returns a value.
  DBHandle make(int class_id, DBHandle parent, const char* name) {
    const DBHandle key = _ui_create_genclass_resource(_ui_krn_class_key_by_id(class_id), parent, name, DB_HANDLE_ERROR);
    EXPECT_NE(key, DB_HANDLE_ERROR);
    const DBHandle device = parent == g_instances ? key : device_;
    EXPECT_NE(db_modify_value_by_name(key, 737, reinterpret_cast<const void*>(static_cast<intptr_t>(device)), 0), 0);
    made_.push_back(key);
    return key;
  }
  // A component at (x, y) on the screen whose drag actions are recorded;
  // drops of types accepted.
  DBHandle probe(const char* name, int x, int y, int types, int drag_site = 0) {
    const DBHandle c = make(kProbe, device_, name);
    places()[name] = {x, y};
    put(c, kValidDropTypes, types);
    put(c, kValidDragSite, drag_site);
    for (auto [action, text] : {std::pair{kDrag, "Drag"}, {kDrop, "Drop"}, {kDragOver, "DragOver"},
                                {kDropOverNothing, "DropOverNothing"}, {kDragFinished, "DragFinished"},
                                {kDragEnter, "DragEnter"}, {kDragLeave, "DragLeave"},
                                {kDragOverNothing, "DragOverNothing"}}) {
      names_.push_back(std::string(name) + ":" + text);
    }
    // Each probe adds exactly eight texts, so names_.size() is a multiple of 8 and i % 8 is the
    // place within the probe. For the second probe i runs from 8 to 15, and i = 9 gives kDrop with
    // its ":Drop" text. The action list must keep the order of the texts above.
    for (size_t i = names_.size() - 8; i < names_.size(); ++i) {
      const int action = std::vector<int>{kDrag,          kDrop,      kDragOver,  kDropOverNothing,
                                          kDragFinished, kDragEnter, kDragLeave, kDragOverNothing}[i % 8];
      EXPECT_EQ(_ui_krn_add_action_callback(c, action, record, &names_[i], nullptr), 0);
    }
    return c;
  }
  // The value travels in the pointer argument itself, not behind it. A failing ASSERT here leaves
  // put, not the test that called it.
  static void put(DBHandle c, int id, int v) {
    ASSERT_EQ(_ui_attr_modify_int(c, id, reinterpret_cast<const void*>(static_cast<intptr_t>(v))), 0);
  }
  // The pointer at a screen point over c, as the back end reports a move.
  static void move_over(DBHandle c, int x, int y) {
    // The event carries no coordinates, so the pointer has to be set before it.
    _ui_dnd_set_pointer(x, y);
    _ui_dnd_event(c, 50);
  }
  // Leaves out each entry that contains skip anywhere. With ":2" the numbered operations such as
  // "a:2122(5,7)" go and the actions stay; with "2" an entry with that digit anywhere goes too.
  static std::vector<std::string> heard_without(const std::string& skip) {
    std::vector<std::string> out;
    for (const std::string& h : heard()) {
      if (h.find(skip) == std::string::npos) out.push_back(h);
    }
    return out;
  }

  DBHandle device_ = DB_HANDLE_ERROR;
  HWND parts_[1] = {nullptr};
  // TearDown frees the action list of each handle here, so a test that deletes a component has to
  // take it out first.
  std::vector<DBHandle> made_;
  std::deque<std::string> names_;  // the callbacks' texts, which stay put
  // State of the process as SetUp found it, put back by TearDown.
  int saved_type_ = 0;
  ui_mgr_upcalls saved_mgr_{};
  ui_platform_upcalls saved_platform_{};
  ui_styles_upcalls saved_styles_{};
};

TEST_P(DragDrop, AMotionStartsADragOnlyOutsideTheArmedRectangle) {
  const DBHandle armed = probe("armed", 0, 0, 0, 1);
  const DBHandle other = probe("other", 0, 0, 0, 1);
  // Left, top, width and height: it covers 10 to 29 both ways, so 29 is inside and 30 is the first
  // point outside.
  const ui_arg_rect rect{10, 10, 20, 20};
  struct Case {
    DBHandle c;
    int x, y;
    bool starts;
  };
  // A coordinate of -32768 in either place starts a drag without any motion out of the rectangle,
  // even on a component that isn't armed. Other points start one only on the armed component, so
  // "other" doesn't start at (100, 100).
  const Case cases[] = {
      {armed, 10, 10, false},     {armed, 29, 29, false},    {armed, 30, 15, true},  {armed, 9, 15, true},
      {armed, 15, 30, true},      {armed, 15, 9, true},      {armed, -32768, 15, true}, {armed, 15, -32768, true},
      {other, 15, 15, false},     {other, 100, 100, false},  {other, 15, -32768, true}, {other, -32768, 15, true},
  };
  for (const Case& c : cases) {
    // Armed anew for each case, because a start uses up the arm and a case that doesn't start
    // would leave it behind.
    _ui_dnd_arm(armed, &rect);
    EXPECT_EQ(_ui_dnd_check_start(c.c, c.x, c.y), c.starts ? 0 : -1) << db_key_name(c.c) << " " << c.x << "," << c.y;
    EXPECT_EQ(_ui_dnd_source(), c.starts ? c.c : DB_HANDLE_ERROR);
    if (c.starts) {
      // -32768 would start a drag by itself, so a refusal here comes from the drag already under
      // way.
      EXPECT_EQ(_ui_dnd_check_start(c.c, -32768, 0), -1) << "one drag at a time";
      _ui_dnd_event(c.c, 40);
      EXPECT_EQ(_ui_dnd_check_start(armed, 15, 15), -1) << "the start disarms";
    }
  }
  // Released before leaving the rectangle: the arm is gone.
  _ui_dnd_arm(armed, &rect);
  // Both DB_HANDLE_ERROR and, below, 0 as the component mean "disarm". The point (100, 100) is
  // outside the rectangle and would start a drag if the arm were still there.
  _ui_dnd_arm(DB_HANDLE_ERROR, nullptr);
  EXPECT_EQ(_ui_dnd_check_start(armed, 100, 100), -1);
  _ui_dnd_arm(armed, &rect);
  _ui_dnd_arm(0, nullptr);
  EXPECT_EQ(_ui_dnd_check_start(armed, 100, 100), -1);
  EXPECT_EQ(_ui_dnd_source(), DB_HANDLE_ERROR);
  // Without the armed rectangle the component's own area counts.
  _ui_dnd_arm(armed, nullptr);
  // The probe is 40 x 20 and sits at (0, 0), so x 39 is its last column and 40 the first point
  // outside.
  EXPECT_EQ(_ui_dnd_check_start(armed, 39, 19), -1);
  EXPECT_EQ(_ui_dnd_check_start(armed, 40, 19), 0);
  _ui_dnd_event(armed, 40);
  // No drag site, or a device that is not mapped: no drag.
  put(armed, kValidDragSite, 0);
  // The forced start skips the rectangle but not the other conditions: the component must be a
  // drag site and its device mapped.
  EXPECT_EQ(_ui_dnd_check_start(armed, -32768, 0), -1);
  put(armed, kValidDragSite, 1);
  put(device_, kMapped, 0);
  EXPECT_EQ(_ui_dnd_check_start(armed, -32768, 0), -1);
}

TEST_P(DragDrop, TheParentNamesTheDragSiteAndTheDropTarget) {
  const DBHandle a = probe("a", 0, 0, 8, 1);
  const DBHandle b = probe("b", 0, 0, 8, 1);
  // No redirect is set yet, so the parent leaves the handle alone and the component stays its own
  // target.
  EXPECT_EQ(_ui_dnd_drop_target_of(a), a) << "its own owner";
  EXPECT_EQ(_ui_dnd_drop_target_of(DB_HANDLE_ERROR), DB_HANDLE_ERROR);
  g_drop_redirect = b;
  EXPECT_EQ(_ui_dnd_drop_target_of(a), b);
  // Pressed on a, armed b: a motion over a inside b's area starts nothing,
  // outside it starts b's drag.
  g_site_redirect = b;
  // Covers 0 to 9, so (5, 5) is inside and x 10 is outside.
  const ui_arg_rect rect{0, 0, 10, 10};
  _ui_dnd_arm(a, &rect);
  EXPECT_EQ(_ui_dnd_check_start(a, 5, 5), -1);
  EXPECT_EQ(_ui_dnd_check_start(a, 10, 5), 0);
  // The press and the motion both named a, yet the drag belongs to the site the parent named.
  EXPECT_EQ(_ui_dnd_source(), b);
}

// On a 40 x 20 target the middles are x 20 and y 10, and a point on a middle counts to the right
// or to the bottom. So (19, 9) is zone 1, (20, 0) is 3, (0, 10) is 7, and (20, 10), on both
// middles, is 9.
TEST_P(DragDrop, TheZoneCountsHalvesToTheRightAndBottom) {
  const DBHandle target = probe("target", 0, 0, 8);
  struct Case {
    int x, y, zone;
  };
  for (const Case c : {Case{0, 0, 1}, Case{19, 9, 1}, Case{20, 0, 3}, Case{39, 9, 3}, Case{0, 10, 7},
                       Case{19, 19, 7}, Case{20, 10, 9}, Case{39, 19, 9}}) {
    _ui_dnd_set_pointer(c.x, c.y);
    _ui_dnd_set_drop_zone(target);
    EXPECT_EQ(_ui_dnd_get_zone(), c.zone) << c.x << "," << c.y;
  }
}

TEST_P(DragDrop, ADragCallbackClearingTheDragSiteEndsTheDragAtOnce) {
  const DBHandle source = probe("source", 0, 0, 0, 1);
  // Static so that the callback, a lambda without captures, can reach the source.
  static DBHandle s_source;
  s_source = source;
  ASSERT_EQ(_ui_krn_add_action_callback(
                source, kDrag,
                [](void*, void*) {
                  // A null pointer as the value is the number 0, so the source stops being a drag
                  // site while its own Drag action runs.
                  _ui_attr_modify_int(s_source, kValidDragSite, nullptr);
                },
                nullptr, nullptr),
            0);
  // Setting the mode returns the previous one. The second call below therefore restores the old
  // mode and also shows that the mode was still 1 after the drag.
  const int capture = _ui_set_capture_mode(1);
  // The start still reports success, although the drag has already ended by the time the call
  // returns.
  EXPECT_EQ(_ui_dnd_check_start(source, -32768, 0), 0);
  EXPECT_EQ(heard(), (std::vector<std::string>{"source:2112", "source:Drag", "source:2125", "source:DragFinished"}));
  EXPECT_EQ(_ui_dnd_source(), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_dnd_current_cursor(), nullptr) << "no cursor shown";
  EXPECT_EQ(_ui_set_capture_mode(capture), 1) << "real capture never switched off";
}

// Follows one drag across five components. Dragging the source makes data of type 8, which a, b
// and the refuser take and "text" doesn't. The refuser says no only when asked, so the two kinds
// of refusal can be told apart by what is heard.
TEST_P(DragDrop, TargetsHearLeaveBeforeEnterAndRefusersLeaveTheSourceOverNothing) {
  const DBHandle source = probe("source", 0, 0, 0, 1);
  const DBHandle a = probe("a", 100, 100, 8);
  const DBHandle b = probe("b", 200, 100, 8);
  const DBHandle text_only = probe("text", 300, 100, 1);
  const DBHandle refuser = probe("refuser", 400, 100, 8);
  g_refusers = {"refuser"};
  EXPECT_EQ(_ui_dnd_check_start(source, -32768, 0), 0);
  EXPECT_EQ(_ui_dnd_get_data_type(), 8) << "the source is the data";
  heard().clear();
  struct Step {
    DBHandle over;
    int x, y;
    std::vector<std::string> heard;
    const char* cursor;
    DBHandle target;
  };
  // Each step starts from the target the previous one left, so their order matters. The type is
  // checked before the component is asked: "text" hears neither 2122 nor DragEnter, while the
  // refuser hears both and gets a DragLeave later. In both cases the source hears DragOverNothing,
  // and the refused component is still the current target.
  const Step steps[] = {
      {a, 105, 107, {"a:2122(5,7)", "a:DragEnter"}, "UI arrow cursor image", a},
      {a, 110, 107, {"a:2123(10,7)", "a:DragOver"}, "UI arrow cursor image", a},
      {b, 230, 115, {"a:DragLeave", "b:2122(30,15)", "b:DragEnter"}, "UI arrow cursor image", b},
      {text_only, 301, 101, {"b:DragLeave", "source:DragOverNothing"}, "UI illegal cursor image", text_only},
      {refuser, 401, 102, {"refuser:2122(1,2)", "refuser:DragEnter", "source:DragOverNothing"},
       "UI illegal cursor image", refuser},
      {a, 120, 100, {"refuser:DragLeave", "a:2122(20,0)", "a:DragEnter"}, "UI arrow cursor image", a},
  };
  for (const Step& s : steps) {
    heard().clear();
    move_over(s.over, s.x, s.y);
    EXPECT_EQ(heard(), s.heard) << db_key_name(s.over);
    EXPECT_EQ(_ui_dnd_current_cursor(), cursor_handle(s.cursor)) << db_key_name(s.over);
    EXPECT_EQ(_ui_dnd_target(), s.target);
  }
  // The zone of the last position: right half, top half.
  EXPECT_EQ(_ui_dnd_get_zone(), 3);
  // Dropped on a target that takes the type: the Drop queued runs with the
  // source's DragFinished.
  heard().clear();
  _ui_dnd_set_pointer(125, 110);
  _ui_dnd_event(a, 28);
  // The Drop is queued rather than called from the event, so the queue has to be emptied before
  // the record is complete. That is also why the source's 2125 is heard before a's Drop.
  while (_ui_process_queued_action() != 0) {
  }
  EXPECT_EQ(heard(), (std::vector<std::string>{"a:DragLeave", "source:2125", "a:Drop", "source:DragFinished"}));
  EXPECT_EQ(_ui_dnd_source(), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_dnd_current_cursor(), nullptr);
}

TEST_P(DragDrop, ADropOnARefusingTypeGivesDropOverNothingAndNoDrop) {
  const DBHandle source = probe("source", 0, 0, 0, 1);
  const DBHandle text_only = probe("text", 300, 100, 1);
  EXPECT_EQ(_ui_dnd_check_start(source, -32768, 0), 0);
  move_over(text_only, 305, 105);
  heard().clear();
  _ui_dnd_set_pointer(305, 105);
  _ui_dnd_event(text_only, 28);
  while (_ui_process_queued_action() != 0) {
  }
  // "text" gets no DragLeave, because it was never entered: its type check failed when the pointer
  // moved over it.
  EXPECT_EQ(heard(), (std::vector<std::string>{"source:DropOverNothing", "source:2125", "source:DragFinished"}));
  // Esc, as the back end cancels: the target leaves, the source finishes, no drop.
  const DBHandle a = probe("a", 100, 100, 8);
  // A second start succeeds only if the refused drop ended the first drag completely.
  EXPECT_EQ(_ui_dnd_check_start(source, -32768, 0), 0);
  move_over(a, 101, 101);
  heard().clear();
  _ui_dnd_event(source, 40);
  EXPECT_EQ(heard(), (std::vector<std::string>{"a:DragLeave", "source:2125", "source:DragFinished"}));
}

TEST_P(DragDrop, CursorsFallBackToTheDefaultImagesAndReplaceTheShownOne) {
  const DBHandle source = probe("source", 0, 0, 8, 1);  // over itself, which takes the drag
  EXPECT_EQ(_ui_dnd_check_start(source, -32768, 0), 0);
  // The source takes type 8 and the data of its own drag is type 8, so it is a valid target for
  // itself and the copy cursor is shown.
  EXPECT_EQ(_ui_dnd_current_cursor(), cursor_handle("UI arrow cursor image"));
  EXPECT_EQ(_ui_dnd_set_copy_cursor("hand"), 0);
  EXPECT_EQ(_ui_dnd_current_cursor(), cursor_handle("hand")) << "the shown cursor replaced at once";
  EXPECT_EQ(_ui_dnd_set_refuse_cursor("stop"), 0);
  EXPECT_EQ(_ui_dnd_current_cursor(), cursor_handle("hand")) << "the refuse cursor is not shown";
  // The lookup finds no image under this name. The call still succeeds, and the default arrow
  // replaces "hand".
  EXPECT_EQ(_ui_dnd_set_copy_cursor("missing"), 0);
  EXPECT_EQ(_ui_dnd_current_cursor(), cursor_handle("UI arrow cursor image"));
  // The lookup would return a handle for an empty name as well, so the arrow shows that an empty
  // name means the default and isn't looked up.
  EXPECT_EQ(_ui_dnd_set_copy_cursor(""), 0);
  EXPECT_EQ(_ui_dnd_current_cursor(), cursor_handle("UI arrow cursor image"));
}

// Reads the data through the global operations' row.
template <typename... Out>
int get_data(Out*... out) {
  // Packs the out-pointers into the argument words in the order given, with a closing 0. How many
  // are needed depends on the stored type: one for text or an image, two for a file list or a
  // component.
  intptr_t words[] = {reinterpret_cast<intptr_t>(out)..., 0};
  ui_arg_cursor args(words);
  return uig_dnd_get_data(&args);
}

// Takes each data type through storing and reading back. What is read is a copy that the caller
// frees with freemem, lists name by name and then the array. The sections share one store, so each
// set replaces the data of the one before.
TEST_P(DragDrop, TheDataKeepsCopiesByType) {
  // Text, with a null text stored as an empty one.
  EXPECT_EQ(_ui_dnd_set_data(1, u"w\u00e9rds"), 0);
  EXPECT_EQ(uig_dnd_data_type(), 1);
  WCHAR* text = nullptr;
  EXPECT_EQ(get_data(&text), 0);
  EXPECT_EQ(std::u16string(text), u"w\u00e9rds");
  freemem(text);
  // The template argument is spelled out because a bare nullptr gives the compiler nothing to
  // deduce.
  EXPECT_EQ(get_data<WCHAR*>(nullptr), -1) << "a null out-pointer";
  _ui_dnd_set_data(1, static_cast<const WCHAR*>(nullptr));
  EXPECT_EQ(get_data(&text), 0);
  EXPECT_EQ(std::u16string(text), u"");
  freemem(text);
  // Images: only a complete record is taken.
  unsigned char pixels[2 * 3 * 4];
  // Four bytes a pixel for 2 x 3 pixels make 24 bytes. The last value is 23 * 7 = 161, so none
  // wraps and each byte can be told from the others.
  for (size_t i = 0; i < sizeof pixels; ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  struct ImageCase {
    ui_dnd_image_t image;
    int type;
  };
  // The first record is complete. Each of the others spoils one thing: the flags, the width, the
  // depth or the pixels. Type 0 after them also shows that a refused record doesn't leave the
  // earlier data in place.
  for (const ImageCase& c : {ImageCase{{23, 2, 3, 24, -1, -1, pixels}, 2}, ImageCase{{7, 2, 3, 24, -1, -1, pixels}, 0},
                             ImageCase{{23, 0, 3, 24, -1, -1, pixels}, 0}, ImageCase{{23, 2, 3, 0, -1, -1, pixels}, 0},
                             ImageCase{{23, 2, 3, 24, -1, -1, nullptr}, 0}}) {
    _ui_dnd_set_data(2, &c.image);
    EXPECT_EQ(_ui_dnd_get_data_type(), c.type) << c.image.flags << " " << c.image.width;
  }
  const ui_dnd_image_t complete{23, 2, 3, 24, 1, 2, pixels};
  _ui_dnd_set_data(2, &complete);
  pixels[0] = 99;  // the layer keeps its own copy
  ui_dnd_image_t image{};
  EXPECT_EQ(get_data(&image), 0);
  EXPECT_EQ(image.width * image.height, 6);
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_NE(image.pixels, pixels);
  // pixels[0] was 0 when the image was set and is 99 in the caller's buffer now, so 0 can only
  // come from a copy made at that time.
  EXPECT_EQ(image.pixels[0], 0);
  EXPECT_EQ(image.pixels[23], static_cast<unsigned char>(23 * 7));
  EXPECT_EQ(image.hot_x, 1);
  freemem(image.pixels);
  // File lists: none stores nothing, a null entry is an empty name.
  const char* names[] = {"/a/one", nullptr, "/b/three"};
  // The words after the type are the count, the names and whether to resolve them. A count of 0
  // leaves type 0, even though the array has entries.
  _ui_dnd_set_data(4, 0, names, 0);
  EXPECT_EQ(_ui_dnd_get_data_type(), 0);
  _ui_dnd_set_data(4, 3, names, 0);
  int count = 0;
  char** list = nullptr;
  EXPECT_EQ(get_data(&count, &list), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<std::string>(list, list + 3), (std::vector<std::string>{"/a/one", "", "/b/three"}));
  for (int i = 0; i < 3; ++i) freemem(list[i]);
  freemem(list);
  // Names resolved against the current directory, as shell drops ask.
  char cwd[4096];
  ASSERT_GT(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
  const std::string here = std::string(cwd) + "/";
  const char* relative[] = {"sub/f.txt", "/abs/g.txt", "h.txt"};
  // With resolving on, "h.txt" becomes the current directory, a slash and "h.txt". A name that is
  // already absolute stays as given both times.
  for (int resolve : {0, 1}) {
    _ui_dnd_set_data(4, 3, relative, resolve);
    EXPECT_EQ(get_data(&count, &list), 0);
    ASSERT_EQ(count, 3);
    const std::vector<std::string> expected =
        resolve != 0 ? std::vector<std::string>{here + "sub/f.txt", "/abs/g.txt", here + "h.txt"}
                     : std::vector<std::string>{"sub/f.txt", "/abs/g.txt", "h.txt"};
    EXPECT_EQ(std::vector<std::string>(list, list + 3), expected) << resolve;
    for (int i = 0; i < 3; ++i) freemem(list[i]);
    freemem(list);
  }
  // A component reference, the source of a drag: its names while it lives,
  // two empty ones after.
  const DBHandle gone = probe("gone", 0, 0, 0, 1);
  ASSERT_EQ(_ui_dnd_check_start(gone, -32768, 0), 0);
  // Ending the drag doesn't clear the data: the reference set at its start is still there to be
  // read.
  _ui_dnd_event(gone, 40);
  EXPECT_EQ(uig_dnd_data_type(), 8);
  char* device_name = nullptr;
  char* component_name = nullptr;
  EXPECT_EQ(get_data(&device_name, &component_name), 0);
  EXPECT_EQ(std::string(device_name) + "|" + component_name, "dlg|gone");
  freemem(device_name);
  freemem(component_name);
  // The trail's form: the pair of names.
  const void* pair = nullptr;
  int kind = 0;
  // Hands out a pointer to the pair, and unlike after get_data nothing is freed here.
  ASSERT_EQ(uig_dnd_get_trail_data(&kind, &pair, &count), 0);
  EXPECT_EQ(kind, 8);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::string(static_cast<const char* const*>(pair)[0]) + "|" + static_cast<const char* const*>(pair)[1],
            "dlg|gone");
  // The action list goes before its component is deleted, and the handle leaves made_ so that
  // TearDown doesn't free a list for a deleted key. gone was made last, so pop_back removes the
  // right one.
  _ui_krn_free_action_list(gone);
  made_.pop_back();
  ASSERT_EQ(db_del_key(gone), 1);
  // Reading still succeeds once the component is gone. Both names come back as empty strings that
  // the caller has to free as before.
  EXPECT_EQ(get_data(&device_name, &component_name), 0);
  EXPECT_EQ(std::string(device_name) + "|" + component_name, "|");
  freemem(device_name);
  freemem(component_name);
  // 16 is no type.
  EXPECT_EQ(uig_dnd_set_data_type(16), -1);
  EXPECT_EQ(_ui_dnd_get_data_type(), 8);
  EXPECT_EQ(uig_dnd_set_data_type(0), 0);
  EXPECT_EQ(get_data(&text), -1) << "no data";
}

// A drag over an item of an open menu closes the menus opened above that
// menu; an item whose menu names a drag menu opens it from the cascade
// button that leads to it.
TEST_P(DragDrop, ADragInAMenuClosesTheMenusAboveAndOpensTheDragMenu) {
  // Attribute ids: the menu a cascade button opens, and the drag menu of a menu. Both setup
  // functions give 432 a default of -1.
  constexpr int kChildMenuId = 432, kDragMenuId = 553;
  ui_tools_upcalls rows{};
  // These two upcalls make open_menus the active menu stack that the code under test sees.
  rows._ui_top_active_menu = [] { return open_menus().empty() ? DB_HANDLE_ERROR : open_menus().back(); };
  rows._ui_pop_active_menu = [] {
    if (!open_menus().empty()) open_menus().pop_back();
  };
  const ui_tools_upcalls saved = ui_tools_upcalls_install(rows);
  // outer holds an item and a cascade to sub; sub holds another cascade to deep.
  const DBHandle outer = make(kPanel, device_, "outer");
  const DBHandle item = make(kProbe, outer, "item");
  const DBHandle to_sub = make(kProbe, outer, "to_sub");
  const DBHandle sub = make(kPanel, to_sub, "sub");
  const DBHandle to_deep = make(kProbe, sub, "to_deep");
  const DBHandle deep = make(kPanel, to_deep, "deep");
  // The link from a button to its menu is this attribute; the link back is the menu's parent.
  // Finding the button to open or to close needs both to agree.
  put(to_sub, kChildMenuId, static_cast<int>(sub));
  put(to_deep, kChildMenuId, static_cast<int>(deep));
  struct Case {
    const char* name;
    int drag_menu;  // on outer: the menu to open, or -1
    std::vector<DBHandle> open, left;
    std::vector<std::string> heard;
  };
  // The item is in outer. In the first case deep and sub lie above it and are closed from the top
  // down, each through its own button. In the second nothing lies above, and the drag menu sub is
  // opened through to_sub, the button whose child menu is sub.
  const Case cases[] = {
      {"no drag menu", -1, {outer, sub, deep}, {outer}, {"to_deep:close", "to_sub:close"}},
      {"the drag menu", static_cast<int>(sub), {outer}, {outer}, {"to_sub:popup sub"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(outer, kDragMenuId, c.drag_menu);
    open_menus() = c.open;
    heard().clear();
    zvt::CaptureStd err(2);
    EXPECT_EQ(_ui_dnd_handle_drag_menu(item), 0);
    EXPECT_EQ(open_menus(), c.left);
    EXPECT_EQ(heard(), c.heard);
  }
  // The base fixture doesn't save this table, so it has to be put back here.
  ui_tools_upcalls_install(saved);
}

INSTANTIATE_TEST_SUITE_P(Modes, DragDrop, ::testing::Values(0, 2, 4),
                         [](const ::testing::TestParamInfo<int>& mode) { return "Mode" + std::to_string(mode.param); });

// ---- The Windows row: real windows, injected input and drops from other programs ----

// What a drop delivered, as its target's Drop callback reads it.
std::string describe_data() {
  switch (_ui_dnd_get_data_type()) {
    case 1: {
      WCHAR* text = nullptr;
      intptr_t words[] = {reinterpret_cast<intptr_t>(&text), 0};
      ui_arg_cursor args(words);
      if (_ui_dnd_get_data(&args) != 0) return "?";
      std::string out = "text ";
      // Characters outside ASCII become '#', so the result stays plain text.
      for (const WCHAR* t = text; *t != 0; ++t) out += *t < 128 ? static_cast<char>(*t) : '#';
      freemem(text);
      return out;
    }
    case 4: {
      int count = 0;
      char** names = nullptr;
      intptr_t words[] = {reinterpret_cast<intptr_t>(&count), reinterpret_cast<intptr_t>(&names), 0};
      ui_arg_cursor args(words);
      if (_ui_dnd_get_data(&args) != 0) return "?";
      std::string out = "files";
      for (int i = 0; i < count; ++i) {
        // Names are joined by spaces, so one that contains a space can't be told from two in the
        // result.
        out += std::string(" ") + names[i];
        freemem(names[i]);
      }
      freemem(names);
      return out;
    }
    default: return "type " + std::to_string(_ui_dnd_get_data_type());
  }
}
// Like record, but adds the data as it stands while the Drop callback runs, which shows that a
// target can read it there.
void record_drop(void* data, void*) { heard().push_back(*static_cast<std::string*>(data) + " " + describe_data()); }

// Dispatches what is waiting and returns when the queue is empty, without blocking. Injected input
// reaches the windows only once this has run.
void pump() {
  MSG m{};
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) DispatchMessageW(&m);
}

// Adds real windows to the fixture: a visible top window for the device and a child window per
// component, so that input and drops from the system find their targets by position.
class DragDropWindows : public DragDrop {
 protected:
  void SetUp() override {
    DragDrop::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so it has to be checked before
    // building on it.
    if (HasFatalFailure()) return;
    ui_platform_upcalls input{};
    input._ui_dlg_can_get_user_input = [](DBHandle) { return 0; };  // no dialog blocks
    // A second platform table installed after the base's. TearDown must put it back before the
    // base restores its own.
    saved_input_ = ui_platform_upcalls_install(input);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = _uint_get_instance();
    wc.lpszClassName = u"DragDropTestWindow";
    // The window class is registered once per process, and later tests reuse the atom.
    static ATOM atom = 0;
    if (atom == 0) atom = _uint_register_class(&wc);
    ASSERT_NE(atom, 0);
    // A popup at (0, 0) has no frame, so its client coordinates equal screen coordinates. A child
    // at (100, 100) is therefore at the same place that probe gives the component on the screen.
    top_ = CreateWindowExW(0, MAKEINTATOM(atom), u"", WS_POPUP | WS_VISIBLE, 0, 0, 600, 300, nullptr, nullptr,
                           _uint_get_instance(), nullptr);
    ASSERT_NE(top_, nullptr);
    // The window carries the handle of its component; windowed does the same for each child
    // window.
    SetWindowLongPtrW(top_, GWLP_USERDATA, static_cast<LONG_PTR>(device_));
    parts_[0] = top_;
    SetActiveWindow(top_);
    atom_ = atom;
  }
  // The drag ends while its windows still exist. The windows go next, the messages this leaves are
  // drained, and then the base takes down the rest.
  void TearDown() override {
    if (_ui_dnd_source() != DB_HANDLE_ERROR) _ui_dnd_event(_ui_dnd_source(), 40);
    // Null when SetUp stopped before creating the window.
    if (top_ != nullptr) {
      RevokeDragDrop(top_);
      DestroyWindow(top_);
    }
    pump();
    ui_platform_upcalls_install(saved_input_);
    DragDrop::TearDown();
  }
  // A component with a child window of its own at (x, y), 40 x 20.
  DBHandle windowed(const char* name, int x, int y, int types, int drag_site = 0) {
    const DBHandle c = probe(name, x, y, types, drag_site);
    const HWND w = CreateWindowExW(0, MAKEINTATOM(atom_), u"", WS_CHILD | WS_VISIBLE, x, y, 40, 20, top_, nullptr,
                                   _uint_get_instance(), nullptr);
    EXPECT_NE(w, nullptr);
    SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
    // The Drop callback reads the data.
    const size_t drop = names_.size() - 7;
    _ui_krn_remove_action_callback(c, kDrop, record, &names_[drop], nullptr);
    EXPECT_EQ(_ui_krn_add_action_callback(c, kDrop, record_drop, &names_[drop], nullptr), 0);
    return c;
  }

  HWND top_ = nullptr;
  ATOM atom_ = 0;
  ui_platform_upcalls saved_input_{};
};

TEST_P(DragDropWindows, TheDragWindowFeedsTheDragUntilEscOrTheRelease) {
  const DBHandle source = windowed("source", 10, 10, 0, 1);
  windowed("a", 100, 100, 8);
  windowed("b", 200, 100, 8);
  // Puts the pointer on the source, which covers x 10 to 49 and y 10 to 29, so that the drag
  // begins over a component that takes no drops.
  plat::inject_mouse_move(15, 15);
  pump();
  ASSERT_EQ(_ui_dnd_check_start(source, -32768, 0), 0);
  const HWND drag = _uint_dnd_drag_window();
  ASSERT_NE(drag, nullptr);
  // The drag window holds both the mouse capture and the focus, so that moves anywhere and keys
  // such as Esc come to it while the drag lasts.
  EXPECT_EQ(GetCapture(), drag);
  EXPECT_EQ(GetFocus(), drag);
  heard().clear();
  plat::inject_mouse_move(105, 107);
  pump();
  EXPECT_EQ(heard_without("2"), (std::vector<std::string>{"a:DragEnter"}));
  // The same point again: nothing; another key only changes the action.
  heard().clear();
  plat::inject_mouse_move(105, 107);
  pump();
  plat::inject_key('A', true);
  plat::inject_key('A', false);
  pump();
  EXPECT_EQ(heard(), std::vector<std::string>{});
  EXPECT_NE(_ui_dnd_get_action(), 0) << "the key became the action";
  EXPECT_EQ(_ui_dnd_source(), source);
  // Esc cancels without a drop.
  plat::inject_key(VK_ESCAPE, true);
  plat::inject_key(VK_ESCAPE, false);
  pump();
  EXPECT_EQ(heard_without("2"), (std::vector<std::string>{"a:DragLeave", "source:DragFinished"}));
  EXPECT_EQ(_uint_dnd_drag_window(), nullptr);
  EXPECT_EQ(_ui_dnd_source(), DB_HANDLE_ERROR);
  // Again, released over b: b takes the drop.
  ASSERT_EQ(_ui_dnd_check_start(source, -32768, 0), 0);
  // b covers x 200 to 239 and y 100 to 119, so this point is inside it.
  plat::inject_mouse_move(230, 115);
  pump();
  heard().clear();
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  pump();
  // The data is a reference to the source, so the target's callback reads type 8. Pumping messages
  // is enough here to run the queued Drop.
  EXPECT_EQ(heard_without(":2"), (std::vector<std::string>{"b:DragLeave", "b:Drop type 8", "source:DragFinished"}));
  EXPECT_EQ(_uint_dnd_drag_window(), nullptr);
}

TEST_P(DragDropWindows, OnlyAnotherWindowTakingTheCaptureCancelsTheDrag) {
  const DBHandle source = windowed("source", 10, 10, 0, 1);
  ASSERT_EQ(_ui_dnd_check_start(source, -32768, 0), 0);
  heard().clear();
  const HWND drag = _uint_dnd_drag_window();
  ASSERT_NE(drag, nullptr);
  // A capture change that names no new window leaves the drag alone.
  SendMessageW(drag, WM_CAPTURECHANGED, 0, 0);
  EXPECT_EQ(_ui_dnd_source(), source);
  EXPECT_EQ(heard(), std::vector<std::string>{});
  // Windows tells the window that loses the capture which window gains it. Here that is top_, so
  // the drag ends, whereas the message above named none.
  SetCapture(top_);
  pump();
  // No DragLeave is heard, because the pointer was never moved over a target.
  EXPECT_EQ(heard_without(":2"), (std::vector<std::string>{"source:DragFinished"}));
  EXPECT_EQ(_uint_dnd_drag_window(), nullptr);
  // top_ took the capture itself, so it has to give it back.
  ReleaseCapture();
}

// The drag window keeps the keyboard while the drag lasts (a key is the
// drag's); the system's cancel mode ends the drag as Esc does.
TEST_P(DragDropWindows, TheDragWindowTakesTheFocusBackAndCancelModeEndsTheDrag) {
  const DBHandle source = windowed("source", 10, 10, 0, 1);
  ASSERT_EQ(_ui_dnd_check_start(source, -32768, 0), 0);
  const HWND drag = _uint_dnd_drag_window();
  ASSERT_NE(drag, nullptr);
  heard().clear();
  // Taking the focus away isn't a cancel, unlike taking the capture: the drag goes on, and its
  // window has the focus again after the messages have run.
  SetFocus(top_);
  pump();
  EXPECT_EQ(GetFocus(), drag);
  EXPECT_EQ(_ui_dnd_source(), source);
  SendMessageW(drag, WM_CANCELMODE, 0, 0);
  pump();
  EXPECT_EQ(heard_without(":2"), (std::vector<std::string>{"source:DragFinished"}));
  EXPECT_EQ(_uint_dnd_drag_window(), nullptr);
  EXPECT_EQ(_ui_dnd_source(), DB_HANDLE_ERROR);
}

std::string bytes_of(const std::u16string& text) {
  // The length counts the closing zero, as clipboard text needs: "both" gives (4 + 1) * 2 = 10
  // bytes.
  return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(char16_t));
}
// An HDROP's block: the shell's header, then the names, each ended, and one more end.
std::string hdrop_of(const std::vector<std::u16string>& names) {
  struct {
    DWORD files;
    POINT pt;
    BOOL nc;
    BOOL wide;
  } head{20, {0, 0}, FALSE, TRUE};
  static_assert(sizeof head == 20);
  std::string out(reinterpret_cast<const char*>(&head), sizeof head);
  for (const std::u16string& n : names) out += bytes_of(n);
  out += std::string(2, '\0');
  return out;
}

TEST_P(DragDropWindows, DropsFromOtherProgramsDeliverTheFormatTheTargetTakes) {
  windowed("files", 100, 100, 4);
  windowed("text", 200, 100, 1);
  ASSERT_EQ(_ui_dnd_register_window(top_, 0), 0);
  // The number of a registered format is known only at run time, so the rows below take it from
  // here.
  const UINT url = RegisterClipboardFormatW(u"UniformResourceLocatorW");
  using plat::DragEvent;
  using plat::DragFormat;
  using plat::DragStep;
  constexpr DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  struct Row {
    const char* what;
    std::vector<DragFormat> formats;
    std::vector<DragEvent> events;
    std::vector<std::string> heard;
  };
  // Each row gives the formats offered, the steps of the drag and the actions expected. "files"
  // takes type 4 and "text" type 1. A URL wins over the file list beside it and arrives as a
  // single name, and Unicode text wins over the narrow form with its \r\n turned into \n. In the
  // third row the effects allowed at the drop differ from those of the move, so the target is
  // entered but gets no Drop.
  const Row rows[] = {
      {"a URL beside a file list goes to a file-list target as one name",
       {{CF_HDROP, hdrop_of({u"/tmp/a", u"/tmp/b"}), nullptr, u""}, {url, bytes_of(u"https://example.org/x"), nullptr, u""}},
       {{DragStep::Move, 110, 105, 0, kAll}, {DragStep::Drop, 110, 105, 0, kAll}},
       {"files:DragEnter", "files:DragLeave", "files:Drop files https://example.org/x"}},
      {"the wide text of a text with both forms",
       {{CF_TEXT, std::string("narrow", 7), nullptr, u""}, {CF_UNICODETEXT, bytes_of(u"wide\r\nline"), nullptr, u""}},
       {{DragStep::Move, 210, 105, 0, kAll}, {DragStep::Drop, 210, 105, 0, kAll}},
       {"text:DragEnter", "text:DragLeave", "text:Drop text wide\nline"}},
      {"a drop that allows only moving delivers nothing",
       {{CF_UNICODETEXT, bytes_of(u"moved"), nullptr, u""}},
       {{DragStep::Move, 210, 105, 0, kAll}, {DragStep::Drop, 210, 105, 0, DROPEFFECT_MOVE}},
       {"text:DragEnter"}},
      {"text offered to a file-list target is refused",
       {{CF_UNICODETEXT, bytes_of(u"words"), nullptr, u""}},
       {{DragStep::Move, 110, 105, 0, kAll}, {DragStep::Drop, 110, 105, 0, kAll}},
       {}},
      {"moving between targets leaves the first before entering the second",
       {{CF_UNICODETEXT, bytes_of(u"both"), nullptr, u""}, {CF_HDROP, hdrop_of({u"/tmp/c"}), nullptr, u""}},
       {{DragStep::Move, 110, 105, 0, kAll}, {DragStep::Move, 210, 105, 0, kAll}, {DragStep::Cancel, 0, 0, 0, kAll}},
       {"files:DragEnter", "files:DragLeave", "text:DragEnter", "text:DragLeave"}},
  };
  for (const Row& row : rows) {
    heard().clear();
    plat::inject_ole_drag(row.formats, row.events);
    // The Drop may still be queued when the injected drag is over, so the queue is emptied before
    // comparing.
    while (_ui_process_queued_action() != 0) {
    }
    pump();
    EXPECT_EQ(heard_without(":2"), row.heard) << row.what;
  }
}

TEST_P(DragDropWindows, AShellDropReachesOnlyAFileListTargetWithEveryName) {
  const DBHandle files = windowed("files", 100, 100, 4);
  windowed("text", 200, 100, 1);
  // The device's window takes shell drops once a component offers itself.
  EXPECT_EQ(_ui_dnd_set_data(16, static_cast<int>(device_)), 0);
  EXPECT_EQ(_ui_dnd_get_data_type(), 0);
  // The point is inside "text", which takes type 1 only, so a list of files finds no target there.
  ASSERT_TRUE(plat::inject_file_drop({u"/tmp/x"}, 210, 105));
  pump();
  EXPECT_EQ(heard(), std::vector<std::string>{}) << "text takes no files";
  ASSERT_TRUE(plat::inject_file_drop({u"/tmp/one", u"/tmp/two words", u"/tmp/three"}, 110, 105));
  pump();
  while (_ui_process_queued_action() != 0) {
  }
  // The unfiltered record holds a single entry: a shell drop arrives whole, with no DragEnter or
  // DragLeave around it.
  EXPECT_EQ(heard(), (std::vector<std::string>{"files:Drop files /tmp/one /tmp/two words /tmp/three"}));
  (void)files;
}

TEST_P(DragDropWindows, ABitmapBecomesRowsOfRedGreenBlueTopFirst) {
  // 0x00RRGGBB values, top row first.
  const uint32_t values[6] = {0x00102030, 0x00405060, 0x00708090, 0x00A0B0C0, 0x00D0E0F0, 0x00010203};
  const HBITMAP bitmap = CreateBitmap(3, 2, 1, 32, values);
  ASSERT_NE(bitmap, nullptr);
  // The result has four bytes a pixel although its depth says 24: red, green, blue and a 1. The
  // first value, 0x00102030, becomes 0x10, 0x20, 0x30, 1, and the next pixel follows directly.
  ui_dnd_image_t image = _uint_dnd_bitmap_to_image(bitmap);
  DeleteObject(bitmap);
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(image.flags, 23);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.depth, 24);
  for (int i = 0; i < 6; ++i) {
    const unsigned char* p = image.pixels + 4 * i;
    EXPECT_EQ((p[0] << 16) | (p[1] << 8) | p[2], static_cast<int>(values[i])) << i;
    EXPECT_EQ(p[3], 1);
  }
  freemem(image.pixels);
  // A null bitmap gives a record without pixels, so there is nothing to free.
  const ui_dnd_image_t none = _uint_dnd_bitmap_to_image(nullptr);
  EXPECT_EQ(none.pixels, nullptr);
  EXPECT_EQ(none.hot_x, -1);
  // Sizes past the cap from another program: refused, nothing stored.
  unsigned char pixel[4] = {};
  // 40000 x 40000 pixels of four bytes are 6.4 billion bytes, more than 32 bits can count. The
  // buffer behind it holds one pixel, so the size has to be refused before anything is copied.
  const ui_dnd_image_t huge{23, 40000, 40000, 24, -1, -1, pixel};
  // Text is stored first, so that type 0 below shows the refused image also removed the earlier
  // data.
  _ui_dnd_set_data(1, u"before");
  _ui_dnd_set_data(2, &huge);
  EXPECT_EQ(_ui_dnd_get_data_type(), 0);
}

// Runs in display types 2 and 4, while the tests without real windows also run in 0.
INSTANTIATE_TEST_SUITE_P(Modes, DragDropWindows, ::testing::Values(2, 4),
                         [](const ::testing::TestParamInfo<int>& mode) { return "Mode" + std::to_string(mode.param); });

}  // namespace dnd_tests
