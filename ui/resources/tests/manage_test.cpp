// Managing components and dialogs against a fresh class registry: the
// Dialog class's blocking stack and modeless list are the window layer's
// plain ones, class methods are watched where a case looks at them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "coreservices/zelfunc.h"
#include "plat/thread.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/window_upcalls.h"
#include "uir_test_support.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_db.h"
#include "uiresources/tools.h"
#include "uiresources/trans.h"

namespace {

// Builds components as bare database keys with numbered attributes, runs the manager and focus
// calls on them, and compares what reached the layers below. The fixture sets up the database and
// class registry and swaps in upcall tables whose functions write into static recorders such as
// this one. Cases steer those functions through the same recorders, for example by setting the
// playback flag between calls. FocusTest adds a fixed component tree and its own recorder on top.
// The saved tables go back before the registries and the database are dropped.
struct ManageSeen {
  std::vector<std::pair<DBHandle, int>> operations;
  int resizes = 0;
  int repositions = 0;
  int reading = 0;
};
ManageSeen& mseen() {
  static ManageSeen s;
  return s;
}
// Keeps component and operation as a pair in call order, so a case can check the sequence as well
// as the number of calls.
int manage_fake_operation(DBHandle c, int op) {
  mseen().operations.emplace_back(c, op);
  return 0;
}
// Reads the flag at the moment of the call, so a case can switch playback on and off without
// installing the table again.
int manage_fake_reading() { return mseen().reading; }
std::vector<std::pair<void*, void*>>& moved_windows() {
  static std::vector<std::pair<void*, void*>> m;
  return m;
}
int unrealized = 0;
// Turns the handle's number into the window pointer. A case can then work out the expected window
// from the component alone, with no real window made.
void* window_of(DBHandle c) { return reinterpret_cast<void*>(static_cast<uintptr_t>(c)); }
int record_window_reparent(void* window, void* parent) {
  moved_windows().emplace_back(window, parent);
  return 0;
}
int count_unrealize(DBHandle) {
  ++unrealized;
  return 1;
}
DBHandle g_nursery = DB_HANDLE_ERROR;
// Answers through the out parameter with the handle the case has put in g_nursery; the 0 returned
// is just the status.
int give_nursery(DBHandle, DBHandle, DBHandle* nursery) {
  *nursery = g_nursery;
  return 0;
}
int count_resize(DBHandle) {
  ++mseen().resizes;
  return 0;
}
int count_reposition(DBHandle) {
  ++mseen().repositions;
  return 0;
}

class ManageTest : public ::testing::Test {
 protected:
  // The instance database hangs below the UI key and the class keys have to have a parent before
  // the classes are made, so these steps keep their order. The dialog stacks and the current
  // parent device are process state outside the database and are therefore cleared separately.
  void SetUp() override {
    mseen() = ManageSeen{};
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
    ASSERT_EQ(_ui_mgr_init(ui), 0);
    ASSERT_EQ(_ui_krn_global_device_hash_init(), 0);
    _ui_krn_set_class_parent(db_add_subkey(ui, "UI_CLASS", DB_STORAGE_PLAIN));
    uir_stderr_of([] { _ui_krn_init_classes(); });
    ui_window_upcalls fake{};
    fake.class_do_operation = manage_fake_operation;
    // The install hands back the table that was in place. That copy is what TearDown puts back,
    // even when a case has installed further tables in between.
    saved_layer_ = ui_window_upcalls_install(fake);
    ui_resources_upcalls player{};
    player.trail_reading = manage_fake_reading;
    saved_player_ = ui_resources_upcalls_install(player);
    uiw_dialog_stacks_reset();
    _ui_krn_set_parent_device(DB_HANDLE_ERROR);
  }
  // Undoes SetUp from the top down. The dialog stacks and the parent device hold handles into the
  // database, so they are emptied while it still exists, and db_terminate comes last.
  void TearDown() override {
    uiw_dialog_stacks_reset();
    _ui_krn_set_parent_device(DB_HANDLE_ERROR);
    ui_resources_upcalls_install(saved_player_);
    ui_window_upcalls_install(saved_layer_);
    _ui_krn_reset_action_registries();
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    _ui_krn_global_device_hash_free();
    _ui_mgr_reset();
    db_terminate();
  }

  // Looks up the attribute's type number first, so the value is stored under the type the
  // attribute has. Integers and pointers both travel as intptr_t. A failed ASSERT here leaves this
  // helper but not the calling test, which goes on with the attribute unset.
  void set(DBHandle key, int id, intptr_t value) {
    int type = 0;
    ASSERT_EQ(_ui_krn_attr_type_number(id, &type), 0);
    ASSERT_NE(db_add_value(key, id, type, reinterpret_cast<const void*>(value), 0), DB_HANDLE_ERROR);
  }
  // Makes a plain key and gives it a class id, with no creation call of the class itself.
  // DB_HANDLE_ERROR as parent stands for the instance database, so such a component is at the top
  // level.
  DBHandle component(const char* class_name, const char* name, DBHandle parent = DB_HANDLE_ERROR) {
    const DBHandle key =
        db_add_subkey(parent == DB_HANDLE_ERROR ? _ui_mgr_get_instance_db() : parent, name, DB_STORAGE_PLAIN);
    set(key, UI_class_id_Attr, _ui_krn_class_id_by_name(class_name));
    return key;
  }
  // A realized dialog of that style, known by name.
  DBHandle dialog(const char* name, int style) {
    const DBHandle d = component("Dialog", name);
    set(d, 16, style);
    set(d, 747, reinterpret_cast<intptr_t>(&parts_));
    // Entering the name here is what lets the cases manage the dialog by its name alone.
    EXPECT_EQ(_add_dialog_to_global_hash(d), 0);
    return d;
  }

  // One entry holding its own address, so it is non-null without any real window part behind it.
  // Attribute 747 stores a pointer to this member, which outlives the keys because TearDown ends
  // the database before the fixture is destroyed.
  void* parts_[1] = {&parts_};
  ui_window_upcalls saved_layer_{};
  ui_resources_upcalls saved_player_{};
};

// The rows run in order over the same two dialogs, and each starts from the stack the row before
// it left. Reordering them changes the expected results.
TEST_F(ManageTest, BlockingDialogsKeepTheirStackOrder) {
  const DBHandle a = dialog("A", 3);
  const DBHandle b = dialog("B", 3);
  struct Row {
    const char* step;
    std::function<int()> run;
    int result;
    const char* warning;
    std::vector<DBHandle> stack;  // bottom first, checked by count and top
    int modeless;
  };
  // The refused unmanage of A returns -1 and warns, yet A still leaves the stack: {a, b} becomes
  // {b}. That is why unmanaging A a second time finds nothing blocked and returns 0 without a
  // warning.
  const Row rows[] = {
      {"manage A", [] { return _ui_mgr_manage("A"); }, 0, "", {a}, 0},
      {"manage B over A", [] { return _ui_mgr_manage("B"); }, 0, "", {a, b}, 0},
      {"re-manage A", [] { return _ui_mgr_manage("A"); }, -1,
       "Trying to re-manage a dialog (A) blocked by another blocking dialog (B)", {a, b}, 0},
      {"unmanage A", [] { return _ui_mgr_unmanage("A"); }, -1,
       "Trying to unmanage a dialog (A) blocked by another blocking dialog (B)", {b}, 0},
      {"unmanage A again", [] { return _ui_mgr_unmanage("A"); }, 0, "", {b}, 0},
      {"unknown", [] { return _ui_mgr_manage("nobody"); }, -1, "", {b}, 0},
  };
  for (const Row& row : rows) {
    int result = 0;
    const std::string err = uir_stderr_of([&] { result = row.run(); });
    EXPECT_EQ(result, row.result) << row.step;
    EXPECT_NE(err.find(row.warning), std::string::npos) << row.step << ": " << err;
    // Searching for an empty string succeeds in any text, so the check above says nothing for rows
    // without a warning. Here those rows are held to having no such warning at all.
    if (*row.warning == '\0') {
      EXPECT_EQ(err.find("Trying"), std::string::npos) << row.step << ": " << err;
    }
    // Count and top together stand in for the full order. Taking the last element needs a
    // non-empty expected stack, which each row has.
    EXPECT_EQ(uiw_blocking_count(), static_cast<int>(row.stack.size())) << row.step;
    EXPECT_EQ(uiw_dialog_blocking_top(), row.stack.back()) << row.step;
    EXPECT_EQ(uiw_modeless_count(), row.modeless) << row.step;
  }
  // A modeless dialog managed twice keeps one entry.
  const DBHandle m = dialog("M", 1);
  // Plain keys without action lists: the manage actions say so.
  uir_stderr_of([] {
    EXPECT_EQ(_ui_mgr_manage("M"), 0);
    EXPECT_EQ(_ui_mgr_manage("M"), 0);
  });
  EXPECT_EQ(uiw_modeless_count(), 1);
  EXPECT_EQ(uiw_modeless_contains(m), 1);
  EXPECT_EQ(_ui_mgr_unmanage("M"), 0);
  EXPECT_EQ(uiw_modeless_count(), 0);
  // Restyled to modeless and managed again on top: it moves lists.
  ASSERT_EQ(_ui_attr_modify_int(b, 16, reinterpret_cast<const void*>(intptr_t{1})), 0);
  EXPECT_EQ(_ui_mgr_manage("B"), 0);
  // A had already gone, so B was the last blocking entry and its move leaves that stack empty.
  EXPECT_EQ(uiw_blocking_count(), 0);
  EXPECT_EQ(uiw_modeless_contains(b), 1);
}

TEST_F(ManageTest, ManagedDialogIsActivatedOnlyOutsidePlayback) {
  struct Row {
    int reading;
    size_t activations;
  };
  // With playback on the dialog is managed but gets no operation; with playback off it gets
  // exactly one, 2010.
  for (const Row row : {Row{1, 0}, Row{0, 1}}) {
    // Gives each row a dialog of its own, auto1 and then auto0, so the second row does not manage
    // one that is already up.
    const std::string name = "auto" + std::to_string(row.reading);
    const DBHandle d = dialog(name.c_str(), 1);
    set(d, 181, 1);
    mseen().operations.clear();
    mseen().reading = row.reading;
    uir_stderr_of([&] { EXPECT_EQ(_ui_mgr_manage(name.c_str()), 0); });
    EXPECT_EQ(mseen().operations.size(), row.activations) << row.reading;
    if (row.activations == 1) {
      EXPECT_EQ(mseen().operations[0], std::make_pair(d, 2010));
    }
  }
}

// While message identifiers are shown, managing a device opens their window;
// the window, itself managed on activation, opens it only once.
int g_id_windows = 0;
// The counter is a global because the upcall slots take plain function pointers, which a lambda
// with captures cannot become.
TEST_F(ManageTest, ShownMessageIdsOpenTheirWindowOnce) {
  ui_platform_upcalls env{};
  // Answers for a single variable and returns null, meaning unset, for other names.
  env._ui_getenv_hidden = [](const char* name) -> const char* {
    return std::string(name) == "UI_MSGID_DISPLAY" ? "numeric" : nullptr;
  };
  const ui_platform_upcalls env_before = ui_platform_upcalls_install(env);
  ui_tools_upcalls tools{};
  tools.ui_global_do_operation = [](int operation, const uit_value*, int) {
    if (operation == 6045) ++g_id_windows;
    return 0;
  };
  // Activating a device leads straight back into the manager, so managing the window can ask for
  // the window again from inside the first request. This is the path on which a second opening
  // would show up in the count.
  tools.ui_activate_device = [](const char* name) { return _ui_mgr_manage(name); };
  const ui_tools_upcalls tools_before = ui_tools_upcalls_install(tools);
  // Both resets run with the fake environment already in place, and once more at the end before
  // the real tables return, so that state from this case is not carried into the next.
  _ui_trans_msgid_reset();
  _ui_tools_reset();
  g_id_windows = 0;
  dialog("first", 0);
  dialog("second", 0);
  uir_stderr_of([] {
    EXPECT_EQ(_ui_mgr_manage("first"), 0);
    EXPECT_EQ(_ui_mgr_manage("second"), 0);
  });
  // Two dialogs were managed, but the count stays at 1: the second finds the window already shown.
  EXPECT_EQ(g_id_windows, 1);
  EXPECT_EQ(_ui_trans_id_dialog_shown(), 1);
  _ui_tools_reset();
  _ui_trans_msgid_reset();
  ui_tools_upcalls_install(tools_before);
  ui_platform_upcalls_install(env_before);
}

TEST_F(ManageTest, DialogOpenedFromAnApplicationModalCallbackBecomesApplicationModal) {
  const DBHandle modal = dialog("modal", 3);
  const DBHandle child = dialog("child", 2);
  _ui_krn_set_parent_device(modal);
  // With an argument the call assigns the current parent to that device and returns a status;
  // without one it returns the current parent. Here the child starts with style 2, takes style 3
  // from its modal parent, records that parent in attribute 157 and becomes the current parent
  // itself.
  EXPECT_EQ(_ui_krn_parent_device(child), 0);
  EXPECT_EQ(_ui_attr_retrieve_int(child, 16), 3);
  EXPECT_EQ(static_cast<DBHandle>(_ui_attr_retrieve_int(child, 157)), modal);
  EXPECT_EQ(_ui_krn_parent_device(), child);
  // Hidden again, the parent is the current parent once more.
  EXPECT_EQ(_ui_krn_reset_device_parent(child), 0);
  EXPECT_EQ(_ui_krn_parent_device(), modal);
}

TEST_F(ManageTest, ResizingAndRepositioningCallTheClassOnlyForChanges) {
  const DBHandle label = component("Label", "label");
  set(label, 747, reinterpret_cast<intptr_t>(&parts_));
  ui_instance_methods* methods = _ui_krn_get_methods(label);
  ASSERT_NE(methods, nullptr);
  // The method table is changed in place, so a copy by value is kept to put the original functions
  // back at the end.
  const ui_instance_methods saved = *methods;
  methods->resize = count_resize;
  methods->reposition = count_reposition;
  // Never sized: a reposition resizes with the current size.
  uir_stderr_of([&] { EXPECT_EQ(_ui_krn_reposition(label, 4, 5), 0); });
  // The first placement counts as a resize and not as a reposition, so the later rows start from
  // 1.
  EXPECT_EQ(mseen().resizes, 1);
  EXPECT_EQ(mseen().repositions, 0);
  struct Row {
    int x, y, w, h;
    int resizes;
  };
  // The counts run on from row to row. The first size takes the count from 1 to 2, the same
  // rectangle again leaves it at 2, and a width of 31 instead of 30 takes it to 3.
  for (const Row row : {Row{1, 2, 30, 40, 2}, Row{1, 2, 30, 40, 2}, Row{1, 2, 31, 40, 3}}) {
    EXPECT_EQ(_ui_krn_resize(label, row.x, row.y, row.w, row.h), 0);
    EXPECT_EQ(mseen().resizes, row.resizes) << row.w;
  }
  // The last resize left the label at 1, 2, so asking for that position again calls nothing.
  // Moving to 7, 2 changes x alone and gives the first reposition.
  EXPECT_EQ(_ui_krn_reposition(label, 1, 2), 0);
  EXPECT_EQ(mseen().repositions, 0);
  EXPECT_EQ(_ui_krn_reposition(label, 7, 2), 0);
  EXPECT_EQ(mseen().repositions, 1);
  // Unmanaged, it is unplaced and unsized again.
  EXPECT_EQ(_ui_krn_unmanage(label), 1);
  EXPECT_EQ(_ui_attr_retrieve_int(label, 749), -32768);
  EXPECT_EQ(_ui_attr_retrieve_int(label, 744), 0);
  *methods = saved;
}

// Two branches hang below the dialog: layout with a label, and a menu pane with an item. The reset
// has to go down the first to its leaf and leave the second alone, including the item, which is no
// menu pane itself.
TEST_F(ManageTest, SizesAreResetForANewLayoutOutsideMenus) {
  const DBHandle dlg = component("Dialog", "sized");
  const DBHandle layout = component("Layout", "layout", dlg);
  const DBHandle label = component("Label", "label", layout);
  const DBHandle pane = component("MenuPane", "pane", dlg);
  const DBHandle item = component("PushButton", "item", pane);
  // Everything starts at 25, so afterwards -1 shows a value that was reset and 25 one that was not
  // touched.
  for (DBHandle c : {dlg, layout, label, pane, item}) {
    for (int id : {70, 71, 82, 83, 192, 193}) set(c, id, 25);
  }
  EXPECT_EQ(_ui_krn_reset_sizes(dlg), 0);
  struct Row {
    DBHandle c;
    int size;
  };
  for (const Row row : {Row{dlg, -1}, Row{layout, -1}, Row{label, -1}, Row{pane, 25}, Row{item, 25}}) {
    for (int id : {70, 71, 82, 83, 192, 193}) {
      EXPECT_EQ(_ui_attr_retrieve_int(row.c, id), row.size) << db_key_name(row.c) << " " << id;
    }
  }
}

DBHandle g_replacement = DB_HANDLE_ERROR;
// DB_HANDLE_ERROR as the answer means that no other dialog takes the place of the pending one.
DBHandle replacement_of(DBHandle) { return g_replacement; }

TEST_F(ManageTest, PendingDialogIsRaisedAndActivatedOrItsReplacementIs) {
  const DBHandle blocking = dialog("blocking", 3);
  const DBHandle modeless = dialog("modeless", 1);
  const DBHandle other = dialog("other", 1);
  ui_window_upcalls layer{};
  layer.class_do_operation = manage_fake_operation;
  layer.dialog_activation_target = replacement_of;
  // The returned table is dropped on purpose: it is the fixture's fake, and TearDown restores the
  // one saved before that.
  ui_window_upcalls_install(layer);
  using Ops = std::vector<std::pair<DBHandle, int>>;
  struct Row {
    DBHandle pending;
    DBHandle replacement;
    Ops ops;
  };
  // A blocking dialog gets 2009 and then 2010 itself. A modeless one gets nothing unless it has a
  // replacement; then it gets 2009 first, and the replacement gets 2009 and 2010. The order within
  // a row is part of the check.
  const Row rows[] = {
      {blocking, DB_HANDLE_ERROR, {{blocking, 2009}, {blocking, 2010}}},
      {modeless, DB_HANDLE_ERROR, {}},
      {modeless, other, {{modeless, 2009}, {other, 2009}, {other, 2010}}},
      {DB_HANDLE_ERROR, DB_HANDLE_ERROR, {}},
  };
  for (const Row& row : rows) {
    mseen().operations.clear();
    g_replacement = row.replacement;
    // The swap stores the new handle and returns the old one. It therefore serves to set the
    // pending dialog here and, further down, to show that the activation has emptied the slot.
    _ui_krn_swap_state_word(row.pending);
    _ui_krn_activate_pending_dialog();
    EXPECT_EQ(mseen().operations, row.ops);
    EXPECT_EQ(_ui_krn_swap_state_word(DB_HANDLE_ERROR), DB_HANDLE_ERROR);  // taken
  }
}

std::vector<DBHandle>& exited() {
  static std::vector<DBHandle> e;
  return e;
}
// Stands in for the application's exit function and notes which device was ended.
int record_exit(DBHandle device, int) {
  exited().push_back(device);
  return 0;
}

TEST_F(ManageTest, WorkingDialogEndsThroughItsExitActionOnceTheLoopFallsIdle) {
  // The application ends devices through the function it binds.
  if (zel_is_bound("_ui_exit_device") == 0) {
    // The case does not unbind the name afterwards, so it binds only when nothing is bound yet.
    ASSERT_EQ(zel_bind("_ui_exit_device", reinterpret_cast<zel_function>(record_exit)), 1);
  }
  exited().clear();
  const DBHandle working = dialog("working", 6);
  const DBHandle blocking = dialog("blocking", 3);
  for (DBHandle d : {working, blocking}) {
    set(d, 736, 0);  // an empty action list
    set(d, 737, d);  // its own device
  }
  _ui_set_display_type(1);
  ASSERT_EQ(_ui_krn_set_working_dialog(working), 0);
  // Nothing waits: the step takes the working message and stops the dialog.
  EXPECT_EQ(_uint_krn_process_event(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(_uint_working_dialog(), DB_HANDLE_ERROR);
  // The idle step does not end the dialog directly. It sets action 40 on it and queues one action;
  // the exit function is reached when that queued action is processed below.
  EXPECT_EQ(_ui_krn_action_is_set(working, 40), 1);
  ASSERT_EQ(_ui_queued_action_count(), 1);
  uir_stderr_of([] { _ui_process_queued_action(); });
  EXPECT_EQ(exited(), std::vector<DBHandle>{working});
  // The callback unbound itself when it ran.
  EXPECT_EQ(_ui_krn_action_is_set(working, 40), 0);

  // A device that is gone: the blocking dialog on top is stopped instead,
  // and without one nothing is.
  struct Row {
    bool stacked;
    std::vector<DBHandle> exited;
  };
  // Adding a key and deleting it gives a handle that was once real and is now stale, which is
  // different from DB_HANDLE_ERROR.
  const DBHandle gone = db_add_subkey(_ui_mgr_get_instance_db(), "gone", DB_STORAGE_PLAIN);
  db_del_key(gone);
  ASSERT_EQ(db_key_is_valid(gone), 0);
  for (const Row& row : {Row{true, {blocking}}, Row{false, {}}}) {
    exited().clear();
    if (row.stacked) uiw_dialog_push_blocking(blocking);
    const std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_stop_working(gone), 0); });
    char text[96];
    // The expected message names both the dead device and what is stopped in its place. With no
    // dialog stacked the second handle prints as DB_HANDLE_ERROR and the name is empty.
    std::snprintf(text, sizeof text, "Cannot stop device %08x, stopping %08x (%s)", gone,
                  row.stacked ? blocking : DB_HANDLE_ERROR, row.stacked ? "blocking" : "");
    EXPECT_NE(err.find(text), std::string::npos) << err;
    // Drains whatever the stop has queued before looking at the exits. In the row without a
    // stacked dialog no exit may result.
    uir_stderr_of([] {
      while (_ui_queued_action_count() > 0) _ui_process_queued_action();
    });
    EXPECT_EQ(exited(), row.exited) << row.stacked;
    // Empties the stack so that the second row really runs with no blocking dialog on top.
    uiw_dialog_stacks_reset();
  }
}

std::vector<std::string>& group_calls() {
  static std::vector<std::string> g;
  return g;
}
// Writes group and size into one string, such as w3=80, and returns the size it was given. A query
// with 0 is thus answered with 0, as by a group that has no size yet.
int record_width_group(DBHandle, int group, int width) {
  group_calls().push_back("w" + std::to_string(group) + "=" + std::to_string(width));
  return width;
}
int record_height_group(DBHandle, int group, int height) {
  group_calls().push_back("h" + std::to_string(group) + "=" + std::to_string(height));
  return height;
}
// Writes width and then height, so the grouped components here prefer 80 by 20.
int preferred_size(DBHandle, int* size, const void*) {
  size[0] = 80;
  size[1] = 20;
  return 0;
}

TEST_F(ManageTest, SizeGroupsTakeThePreferredSizeAndLeaveTheSizesAlone) {
  // Starts from the current table and replaces two slots, so the other platform calls keep working
  // during the case.
  ui_platform_upcalls n = ui_platform_upcalls_current();
  const ui_platform_upcalls saved_n = n;
  n._ui_dlg_width_group_size = record_width_group;
  n._ui_dlg_height_group_size = record_height_group;
  ui_platform_upcalls_install(n);
  const DBHandle label = component("Label", "grouped");
  // The methods are fetched through one label but take effect for the labels made in the loop: the
  // table belongs to the class, not to the component.
  ui_instance_methods* methods = _ui_krn_get_methods(label);
  const ui_instance_methods saved = *methods;
  methods->get_size = preferred_size;
  struct Row {
    int width_group, height_group, init_width;
    std::vector<std::string> calls;
  };
  // With both groups set, each is asked with 0 before either is entered with its preferred size,
  // hence w3=0, h4=0, w3=80, h4=20.
  const Row rows[] = {
      {0, 0, 0, {}},
      {3, 0, 0, {"w3=0", "w3=80"}},  // asked first, then entered
      {3, 4, 0, {"w3=0", "h4=0", "w3=80", "h4=20"}},
      {3, 4, 50, {}},  // an initial size keeps it out
  };
  int n_row = 0;
  for (const Row& row : rows) {
    const DBHandle c = component("Label", ("g" + std::to_string(n_row++)).c_str());
    // Zero in a row means no group, and the attribute is then left off the component instead of
    // being stored as 0.
    if (row.width_group != 0) set(c, 188, row.width_group);
    if (row.height_group != 0) set(c, 189, row.height_group);
    set(c, 82, row.init_width);
    set(c, 70, 7);
    group_calls().clear();
    uir_stderr_of([&] { EXPECT_EQ(_ui_krn_init_size_groups(c), 0); });
    EXPECT_EQ(group_calls(), row.calls) << row.width_group << row.height_group << row.init_width;
    // Attribute 70 was set to 7 beforehand; it must still be 7 although the preferred width of 80
    // went to the group.
    EXPECT_EQ(_ui_attr_retrieve_int(c, 70), 7);
  }
  *methods = saved;
  ui_platform_upcalls_install(saved_n);
}

TEST_F(ManageTest, ReparentedComponentTakesItsWindowAlongOrIsUnrealized) {
  const DBHandle from = component("Layout", "from");
  const DBHandle to = component("Layout", "to");
  const DBHandle box = component("Dialog", "box");
  const DBHandle label = component("Label", "label", from);
  set(label, 747, reinterpret_cast<intptr_t>(&parts_));
  ui_window_upcalls layer{};
  layer.comp_window = window_of;
  layer.window_reparent = record_window_reparent;
  layer.class_do_operation = manage_fake_operation;
  ui_window_upcalls_install(layer);
  ui_instance_methods* label_methods = _ui_krn_get_methods(label);
  // Label and Dialog are different classes with separate method tables, so both are changed and
  // both are saved.
  ui_instance_methods* box_methods = _ui_krn_get_methods(box);
  const ui_instance_methods saved_label = *label_methods;
  const ui_instance_methods saved_box = *box_methods;
  label_methods->unrealize = count_unrealize;
  box_methods->get_nursery = give_nursery;
  // The box names itself as nursery, which makes its own window the expected target of the move.
  g_nursery = box;
  struct Row {
    DBHandle parent;
    int result;
    size_t moved;
    int unrealized;
  };
  // Both counts are running totals. The first row unrealizes once and moves nothing, the second
  // adds one window move, and the third is refused with both totals unchanged.
  const Row rows[] = {
      {to, 0, 0, 1},   // a parent without a nursery: unrealized
      {box, 0, 1, 1},  // the nursery's window takes the label's
      {box, -1, 1, 1}, // already there
  };
  for (const Row& row : rows) {
    int result = 0;
    uir_stderr_of([&] { result = _ui_krn_reparent(label, row.parent); });
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(db_parent_key(label), row.parent);
    EXPECT_EQ(moved_windows().size(), row.moved);
    EXPECT_EQ(unrealized, row.unrealized);
  }
  // Holds the single recorded move to its direction: the label's window first, the box's window as
  // its new parent.
  EXPECT_EQ(moved_windows()[0], std::make_pair(window_of(label), window_of(box)));
  *label_methods = saved_label;
  *box_methods = saved_box;
}

// ---- The focus of disappearing components -------------------------------------------

// What reached the focus layer and the dialog operations, by key name.
struct FocusSeen {
  // The handles, the environment value and the input state are set by a case and read by the fake
  // calls; calls is what comes back out. A null old_focus acts as an unset variable.
  DBHandle deferred = DB_HANDLE_ERROR;
  DBHandle focus_child = DB_HANDLE_ERROR;
  const char* old_focus = nullptr;
  int revert_input = 0;
  std::vector<std::string> calls;
};
FocusSeen& fseen() {
  static FocusSeen s;
  return s;
}
// Turns a call into text such as "drop button", with a dash when no component is given, so the
// expected lists can be written as words.
void focus_record(const char* what, DBHandle c) {
  fseen().calls.push_back(std::string(what) + " " + (c != DB_HANDLE_ERROR ? db_key_name(c) : "-"));
}

// Runs on the database and registries of ManageTest, but replaces its window table with one that
// writes operations and focus calls into a single list. Their order relative to each other can
// therefore be checked.
class FocusTest : public ManageTest {
 protected:
  // The base set-up has to come first: it opens the database the tree is built in, and its own
  // window table would otherwise overwrite the one installed here.
  void SetUp() override {
    ManageTest::SetUp();
    fseen() = FocusSeen{};
    ui_window_upcalls layer{};
    layer.class_do_operation = [](DBHandle c, int op) {
      focus_record(("op" + std::to_string(op)).c_str(), c);
      return 0;
    };
    layer.focus_deferred = [] { return fseen().deferred; };
    layer.focus_drop_deferred = [](DBHandle c) { focus_record("drop", c); };
    layer.focus_note = [](DBHandle c) {
      focus_record("note", c);
      return 0;
    };
    ui_window_upcalls_install(layer);
    // Copied from the current table so that the calls not replaced below stay as they were, unlike
    // the window table, which starts out empty.
    ui_platform_upcalls n = ui_platform_upcalls_current();
    n._ui_focus_update = [](DBHandle c) { focus_record("update", c); };
    n._ui_comp_focus_child = [](DBHandle) { return fseen().focus_child; };
    n._ui_getenv_hidden = [](const char* name) {
      return std::string(name) == "UI_OLD_FOCUS" ? fseen().old_focus : nullptr;
    };
    n._ui_dlg_can_get_user_input = [](DBHandle) { return fseen().revert_input; };
    saved_platform_ = ui_platform_upcalls_install(n);
    // d: layout > area (focusable) > panel > button; q beside them; e another dialog.
    d_ = dialog("d", 1);
    set(d_, 737, d_);
    layout_ = in_d("Layout", "layout", d_);
    area_ = in_d("DrawingArea", "area", layout_);
    panel_ = in_d("Layout", "panel", area_);
    button_ = in_d("PushButton", "button", panel_);
    q_ = in_d("PushButton", "q", d_);
    e_ = dialog("e", 1);
    set(e_, 737, e_);
    elsewhere_ = component("PushButton", "elsewhere", e_);
    set(elsewhere_, 737, e_);
  }
  void TearDown() override {
    // Takes any focus or activation target a case has left pending, while the fake calls are in
    // place and the keys still exist.
    _ui_krn_apply_pending_focus();
    ui_platform_upcalls_install(saved_platform_);
    ManageTest::TearDown();
  }
  // Sets d as the component's device and enters it in the device hash, which is needed for a
  // component that is to be looked up from its device.
  DBHandle in_d(const char* class_name, const char* name, DBHandle parent) {
    const DBHandle c = component(class_name, name, parent);
    set(c, 737, d_);
    EXPECT_EQ(_ui_krn_add_to_device_hash(c), 0);
    return c;
  }
  ui_platform_upcalls saved_platform_{};

 public:
  // The cases' tables point at these.
  DBHandle d_ = 0, layout_ = 0, area_ = 0, panel_ = 0, button_ = 0, q_ = 0, e_ = 0, elsewhere_ = 0;
};

TEST_F(FocusTest, HidingASubtreeMovesTheFocusOutOfIt) {
  using Calls = std::vector<std::string>;
  struct Row {
    const char* what;
    int reading;
    // Pointers to members let a row name a component, or none with nullptr, and are resolved
    // through this->* in the loop. C++ refuses such a pointer to a protected member when it is
    // formed through the base class, so the handles in FocusTest are public.
    DBHandle FocusTest::*hidden;
    DBHandle FocusTest::*deferred;
    DBHandle FocusTest::*recorded;
    DBHandle FocusTest::*focus_child;
    Calls calls;
  };
  // In the first row the focus is on the button, which lies under the hidden panel. The focus is
  // dropped from the button and goes up past the panel to the area, the nearest focusable
  // ancestor. Hiding the layout takes the area away too, so nothing below the device is left and
  // the button is noted instead. In playback the device's focus child decides, and it has to be
  // the hidden component itself, not something inside it.
  const Row rows[] = {
      {"deferred inside: the focusable ancestor", 0, &FocusTest::panel_, &FocusTest::button_, nullptr, nullptr,
       {"drop button", "update area"}},
      {"recorded inside when none is deferred", 0, &FocusTest::panel_, nullptr, &FocusTest::button_, nullptr,
       {"drop button", "update area"}},
      {"no focusable ancestor below the device: the owner is noted", 0, &FocusTest::layout_,
       &FocusTest::button_, nullptr, nullptr, {"drop button", "note button"}},
      {"focus beside the subtree stays", 0, &FocusTest::panel_, &FocusTest::q_, nullptr, nullptr, {}},
      {"focus in another dialog stays", 0, &FocusTest::panel_, &FocusTest::elsewhere_, nullptr, nullptr, {}},
      {"playback: the component is its device's focus", 1, &FocusTest::panel_, &FocusTest::button_, nullptr,
       &FocusTest::panel_, {"drop panel", "update area"}},
      {"playback: a focus inside that is not the component stays", 1, &FocusTest::panel_, &FocusTest::button_,
       nullptr, &FocusTest::button_, {}},
  };
  for (const Row& row : rows) {
    fseen().calls.clear();
    mseen().reading = row.reading;
    fseen().deferred = row.deferred != nullptr ? this->*row.deferred : DB_HANDLE_ERROR;
    fseen().focus_child = row.focus_child != nullptr ? this->*row.focus_child : DB_HANDLE_ERROR;
    // Set in each row, also to DB_HANDLE_ERROR, so a recorded focus from an earlier row cannot
    // decide a later one.
    uir_stderr_of([&] { _ui_krn_set_focus(row.recorded != nullptr ? this->*row.recorded : DB_HANDLE_ERROR); });
    _ui_krn_take_focus_from(this->*row.hidden);
    EXPECT_EQ(fseen().calls, row.calls) << row.what;
  }
  // Unmanaging the subtree does the same before it hides anything.
  fseen().calls.clear();
  mseen().reading = 0;
  fseen().deferred = button_;
  uir_stderr_of([&] { _ui_krn_unmanage_sub_tree(panel_); });
  EXPECT_EQ(fseen().calls, (Calls{"drop button", "update area"}));
  // So does a child that its container learns has gone invisible.
  for (const int visible : {1, 0}) {
    fseen().calls.clear();
    // The button is still the deferred focus from the step above. With attribute 3 at 1 the
    // container's call leaves it alone; at 0 the same call moves the focus to the area.
    ASSERT_EQ(_ui_krn_store_int(panel_, 3, visible), 0);
    uir_stderr_of([&] { _ui_krn_child_resized(area_, panel_); });
    EXPECT_EQ(fseen().calls, (visible != 0 ? Calls{} : Calls{"drop button", "update area"})) << visible;
  }
}

// The device names q in attribute 74 and the dialog e in attribute 75. The first is taken when the
// focus lies in what disappears, the second when q itself goes or the focus is elsewhere.
TEST_F(FocusTest, DisappearingComponentLeavesARevertTarget) {
  set(d_, 74, reinterpret_cast<intptr_t>("q"));
  set(d_, 75, reinterpret_cast<intptr_t>("e"));
  struct Row {
    const char* what;
    DBHandle FocusTest::*hidden;
    DBHandle FocusTest::*deferred;
    int input;
    DBHandle FocusTest::*focus;
    DBHandle FocusTest::*activation;
  };
  const Row rows[] = {
      {"deferred inside: RevertFocus", &FocusTest::panel_, &FocusTest::button_, 0, &FocusTest::q_, nullptr},
      {"RevertFocus is the component itself: the revert dialog", &FocusTest::q_, &FocusTest::q_, 0, nullptr,
       &FocusTest::e_},
      {"deferred elsewhere: the revert dialog", &FocusTest::panel_, &FocusTest::q_, 0, nullptr, &FocusTest::e_},
      {"a blocked revert dialog is not a target", &FocusTest::panel_, &FocusTest::q_, 2, nullptr, nullptr},
  };
  // Each row expects at most one target, and the other slot is checked to be empty as well.
  for (const Row& row : rows) {
    fseen().deferred = this->*row.deferred;
    fseen().revert_input = row.input;
    _ui_krn_revert_focus(this->*row.hidden);
    EXPECT_EQ(_ui_krn_pending_focus(), row.focus != nullptr ? this->*row.focus : DB_HANDLE_ERROR) << row.what;
    EXPECT_EQ(_ui_krn_pending_activation(), row.activation != nullptr ? this->*row.activation : DB_HANDLE_ERROR)
        << row.what;
    // Applying also clears both targets, so the next row starts with none. With old_focus null it
    // does so without passing them on.
    _ui_krn_apply_pending_focus();
  }
}

TEST_F(FocusTest, PendingTargetsAreAppliedOnlyUnderTheOlderFocusHandling) {
  set(d_, 74, reinterpret_cast<intptr_t>("q"));
  set(d_, 75, reinterpret_cast<intptr_t>("e"));
  using Calls = std::vector<std::string>;
  struct Row {
    const char* old_focus;
    bool focus_gone;
    Calls calls;
  };
  // Without the variable both targets are dropped silently. With it the focus is updated before
  // the dialog is activated, and a focus target whose key is gone is skipped without holding up
  // the activation.
  const Row rows[] = {
      {nullptr, false, {}},
      {"1", false, {"update q", "op2010 e"}},
      {"1", true, {"op2010 e"}},
  };
  for (const Row& row : rows) {
    fseen().calls.clear();
    fseen().old_focus = row.old_focus;
    fseen().deferred = button_;
    _ui_krn_revert_focus(panel_);  // focus target q
    // One call sets one target, so two are made with different deferred components. The second has
    // to leave the focus target from the first in place.
    fseen().deferred = q_;
    _ui_krn_revert_focus(panel_);  // activation target e
    // The rows share one tree, so the row that deletes q has to come last.
    if (row.focus_gone) db_del_key(q_);
    _ui_krn_apply_pending_focus();
    EXPECT_EQ(fseen().calls, row.calls) << (row.old_focus != nullptr) << row.focus_gone;
    EXPECT_EQ(_ui_krn_pending_focus(), DB_HANDLE_ERROR);
    EXPECT_EQ(_ui_krn_pending_activation(), DB_HANDLE_ERROR);
  }
}

TEST_F(FocusTest, DeviceFocusNamesTheComponent) {
  EXPECT_EQ(_ui_krn_set_device_focus(button_), 0);
  EXPECT_EQ(_ui_krn_get_focus(d_), button_);
  EXPECT_EQ(_ui_krn_set_device_focus(q_), 0);  // replaces the name
  EXPECT_EQ(_ui_krn_get_focus(d_), q_);
  const DBHandle loose = db_add_subkey(DB_ROOT_KEY, "loose", DB_STORAGE_PLAIN);
  // Neither no component at all nor a key without a device can take a device's focus. Both calls
  // return -1, and the check after the loop shows that the focus of d is still q.
  for (const DBHandle without : {DB_HANDLE_ERROR, loose}) EXPECT_EQ(_ui_krn_set_device_focus(without), -1);
  EXPECT_EQ(_ui_krn_get_focus(d_), q_);
}

}  // namespace
