// The manager's roots and how the kernel reaches them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "uikernel/appl_modify.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uir_test_support.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_db.h"
#include "uiresources/restext.h"

namespace {

// Gives each test a new database with only the "UI" key in it. The manager is not started here,
// since some tests check what happens before _ui_mgr_init or when it fails.
class MgrDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here keeps the test body from running without a database.
    ASSERT_EQ(db_initialize(29), 1);
    ui_ = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  }
  // The class table, the class parent and the manager's roots refer to keys of the database, so
  // they are cleared before db_terminate.
  void TearDown() override {
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    _ui_mgr_reset();
    db_terminate();
  }
  DBHandle ui_ = 0;
};

TEST_F(MgrDbTest, RootsAreMadeUnderTheTopKeyAndHandedToTheKernel) {
  // Before the manager starts, the kernel has no root to hand out and answers DB_HANDLE_ERROR.
  EXPECT_EQ(_ui_krn_instance_db_root(), DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_mgr_init(ui_), 0);
  // For each root three views have to agree: the path in the database, the manager's getter and
  // the kernel's getter. The handles are read once, while the table is built.
  struct Row {
    const char* path;
    DBHandle root;
    DBHandle kernel;
  } const rows[] = {
      {"/UI/_UI_RESOURCE_DB", _ui_mgr_get_resource_db(), _ui_krn_resource_db_root()},
      {"/UI/_UI_INSTANCE_DB", _ui_mgr_get_instance_db(), _ui_krn_instance_db_root()},
      {"/UI/_UI_PHOLDER_DB", _ui_mgr_get_pholder_db(), _ui_krn_placeholder_db_root()},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(db_key_by_name(row.path), row.root) << row.path;
    EXPECT_EQ(row.kernel, row.root) << row.path;
    EXPECT_EQ(_ui_mgr_is_root(row.root), 1) << row.path;
  }
  // The key above the roots is not a root itself.
  EXPECT_EQ(_ui_mgr_is_root(ui_), 0);
  EXPECT_EQ(_ui_mgr_is_root(DB_HANDLE_ERROR), 0);
  _ui_mgr_reset();
  EXPECT_EQ(_ui_krn_instance_db_root(), DB_HANDLE_ERROR);
  // The table still holds the old handle. After the reset it no longer counts as a root, so the
  // manager compares with its current roots and not with the names.
  EXPECT_EQ(_ui_mgr_is_root(rows[0].root), 0);
}

// A finished parse's node blocks wait for the next parse, which takes
// them, until the toolkit closes.
TEST_F(MgrDbTest, TheCloseLetsTheParseNodeBlocksGo) {
  ASSERT_EQ(_ui_mgr_init(ui_), 0);
  _ui_res_free_spare_nodes();  // what earlier parses of this process left
  // The second pass is the one that proves reuse: three blocks are spare when it starts, and none
  // right after the cluster has been created.
  for (int parse = 0; parse < 2; ++parse) {
    ui_res_context ctx;
    const int row = _ui_res_create_cluster(&ctx);
    ASSERT_GE(row, 0);
    EXPECT_EQ(_ui_res_spare_node_blocks(), 0u) << parse;
    // Enough nodes to need more than one block: 300 of them leave 3 blocks behind.
    for (int i = 0; i < 300; ++i) ASSERT_NE(_ui_res_cluster_node(&ctx, row), nullptr);
    // Hands the context's blocks over to the spare list; the count goes from 0 to 3.
    _ui_res_reset_context(&ctx);
    EXPECT_EQ(_ui_res_spare_node_blocks(), 3u) << parse;
  }
  _ui_mgr_reset();
  EXPECT_EQ(_ui_res_spare_node_blocks(), 0u);
}

// The roots are made in order, resource first. When that fails the instance root is not tried, so
// its message must be missing and no root may be left set.
TEST_F(MgrDbTest, AMissingTopKeyFailsWithTheFirstRoot) {
  const std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_mgr_init(DB_HANDLE_ERROR), -1); });
  EXPECT_NE(err.find("_ui_mgr_init - Failed to add resource DB node"), std::string::npos) << err;
  EXPECT_EQ(err.find("instance DB node"), std::string::npos) << err;
  EXPECT_EQ(_ui_mgr_get_resource_db(), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_instance_db_root(), DB_HANDLE_ERROR);
}

// The order of the set-up matters: attributes and roots first, then the key the classes are stored
// under, then the classes, and the desktop last because it needs all of them.
TEST_F(MgrDbTest, TheDesktopIsTheFirstDeviceOfTheInstanceDatabase) {
  ASSERT_EQ(_ui_krn_init_attr_db(ui_), 0);
  ASSERT_EQ(_ui_mgr_init(ui_), 0);
  _ui_krn_set_class_parent(db_add_subkey(ui_, "UI_CLASS", DB_STORAGE_PLAIN));
  ASSERT_EQ(_ui_krn_init_classes(), 0);
  const DBHandle desktop = _ui_krn_get_desktop();
  ASSERT_NE(desktop, DB_HANDLE_ERROR);
  // The instance database had no children before, so the desktop has to be its first subkey.
  EXPECT_EQ(db_first_subkey(_ui_mgr_get_instance_db()), desktop);
  EXPECT_STREQ(db_key_name(desktop), "UI Desktop");
  EXPECT_EQ(_ui_krn_get_class_id(desktop), 0);
}

// ---- Walks ------------------------------------------------------------------------------

// Records the names visited; answers per name through a callback.
struct WalkLog {
  std::vector<std::string> names;
  // May be left empty, and then visit() answers 1, go on, for each key.
  std::function<int(DBHandle, const std::string&)> answer;
  std::string skip;
  // Static, so that it fits the walk's callback type; the log itself travels through the data
  // pointer.
  static int visit(DBHandle key, void* data) {
    auto* log = static_cast<WalkLog*>(data);
    // The name is copied before the answer runs, because an answer may delete the key.
    const std::string name = db_key_name(key);
    log->names.push_back(name);
    return log->answer ? log->answer(key, name) : 1;
  }
  // A 1 leaves the key out together with everything below it; with skip set to "b", neither d nor
  // e is seen.
  static int filter(DBHandle key, void* data) {
    return static_cast<WalkLog*>(data)->skip == db_key_name(key) ? 1 : 0;
  }
  // Puts a space after each name, the last one too, which is why the expected strings end in a
  // space.
  std::string order() const {
    std::string out;
    for (const std::string& n : names) out += n + " ";
    return out;
  }
};

// Adds a small tree in which one child has children of its own, so that parent, child and sibling
// order can be told apart.
class MgrWalkTest : public MgrDbTest {
 protected:
  void SetUp() override {
    MgrDbTest::SetUp();
    // a { b { d e } x c }
    a_ = db_add_subkey(ui_, "a", DB_STORAGE_PLAIN);
    // Siblings are walked in the order they are added, so the order of these calls fixes the
    // expected strings.
    b_ = db_add_subkey(a_, "b", DB_STORAGE_PLAIN);
    db_add_subkey(b_, "d", DB_STORAGE_PLAIN);
    db_add_subkey(b_, "e", DB_STORAGE_PLAIN);
    db_add_subkey(a_, "x", DB_STORAGE_PLAIN);
    db_add_subkey(a_, "c", DB_STORAGE_PLAIN);
  }
  DBHandle a_ = 0, b_ = 0;
};

// What the visitor's answers mean here: 1 goes on into the children, 2 goes on without them, 3
// starts again at the parent's children, 0 stops and -1 fails. After 0 or -1 the key it ended at
// is handed back in found.
TEST_F(MgrWalkTest, DescendingVisitsParentsFirstAndObeysTheVisitsAnswers) {
  // Makes the deleting row answer 3 just once; without it x would ask for a new start each time it
  // is visited.
  bool deleted = false;
  struct Row {
    const char* what;
    std::string skip;
    std::function<int(DBHandle, const std::string&)> answer;
    std::string order;
    int result;
    const char* found;
  } const rows[] = {
      {"everything", "", nullptr, "a b d e x c ", 0, nullptr},
      {"filtered subtree", "b", nullptr, "a x c ", 0, nullptr},
      {"stop", "", [](DBHandle, const std::string& n) { return n == "d" ? 0 : 1; }, "a b d ", 0, "/UI/a/b/d"},
      {"failure", "", [](DBHandle, const std::string& n) { return n == "e" ? -1 : 1; }, "a b d e ", -1, "/UI/a/b/e"},
      {"no descent", "", [](DBHandle, const std::string& n) { return n == "b" ? 2 : 1; }, "a b x c ", 0, nullptr},
      {"a sibling deleted, the parent's children again",
       "",
       [&deleted](DBHandle key, const std::string& n) {
         if (n != "x" || deleted) return 1;
         deleted = true;
         // Removes b, a sibling that was walked already. The parent's children are then read again
         // as x and c, so x appears twice in the order.
         db_del_key(db_subkey_by_name(db_parent_key(key), "b"));
         return 3;
       },
       "a b d e x x c ", 0, nullptr},
      {"the visited key deleted, its successor next",
       "",
       [](DBHandle key, const std::string& n) {
         if (n != "x") return 1;
         db_del_key(key);
         // The key is gone, so the walk must not go down into it; 2 sends it on to c.
         return 2;
       },
       "a b d e x c ", 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Some rows delete keys, so each row gets a database of its own. SetUp also assigns a_ anew,
    // and the old handle must not be used after this.
    TearDown();
    SetUp();
    deleted = false;
    WalkLog log;
    log.skip = row.skip;
    log.answer = row.answer;
    DBHandle found = 0;
    uir_stderr_of(
        [&] { EXPECT_EQ(_ui_mgr_descend_database(a_, &found, WalkLog::filter, WalkLog::visit, &log), row.result); });
    EXPECT_EQ(log.order(), row.order);
    // The path is looked up after the walk, in this row's own database, since handles from an
    // earlier row mean nothing here.
    EXPECT_EQ(found, row.found != nullptr ? db_key_by_name(row.found) : DB_HANDLE_ERROR);
  }
}

// Answer 2 is meant for a key that may be gone. Here x is still in place when the walk looks for
// the next key, so the walk meets it again, reports it and passes over it; x is in the order once.
TEST_F(MgrWalkTest, AKeyLeftInPlaceAfterNoDescentIsNotWalkedTwice) {
  WalkLog log;
  log.answer = [](DBHandle, const std::string& n) { return n == "x" ? 2 : 1; };
  const std::string err =
      uir_stderr_of([&] { EXPECT_EQ(_ui_mgr_descend_database(a_, nullptr, nullptr, WalkLog::visit, &log), 0); });
  EXPECT_EQ(log.order(), "a b d e x c ");
  EXPECT_NE(err.find("_ui_mgr_descend_database: already processed subkey - ignoring 'x'"), std::string::npos) << err;
}

// Children come before their parent in both directions; reverse only turns the siblings round,
// giving c x e d b a instead of d e b x c a.
TEST_F(MgrWalkTest, SearchesVisitChildrenFirst) {
  struct Row {
    bool reverse;
    std::string stop_at;
    int stop_answer;
    std::string order;
    // 1 means that the whole tree was visited, 0 that a visit stopped the search and -1 that a
    // visit failed.
    int status;
  } const rows[] = {
      {false, "", 0, "d e b x c a ", 1},
      {true, "", 0, "c x e d b a ", 1},
      {false, "b", 0, "d e b ", 0},
      {false, "x", -1, "d e b x ", -1},
      {true, "b", -1, "c x e d b ", -1},
  };
  for (const Row& row : rows) {
    WalkLog log;
    log.answer = [&row](DBHandle, const std::string& n) { return n == row.stop_at ? row.stop_answer : 1; };
    // Starts at a value that no row expects, so a search that left the status alone would be
    // noticed.
    int status = 7;
    const DBHandle hit = row.reverse ? _ui_mgr_search_tree_reverse(a_, nullptr, WalkLog::visit, &log, &status)
                                     : _ui_mgr_search_tree(a_, nullptr, WalkLog::visit, &log, &status);
    EXPECT_EQ(log.order(), row.order) << row.stop_at;
    EXPECT_EQ(status, row.status) << row.stop_at;
    // The handle returned is the key where the search ended, after a failure as well as after a
    // stop.
    EXPECT_EQ(hit == DB_HANDLE_ERROR ? "" : db_key_name(hit), row.stop_at);
    // _ui_mgr_apply_to_tree walks in the forward order, so only those rows are repeated with it.
    // It folds a full walk and a stop into 0 and keeps -1 for a failure.
    if (!row.reverse) {
      WalkLog again;
      again.answer = log.answer;
      EXPECT_EQ(_ui_mgr_apply_to_tree(a_, nullptr, WalkLog::visit, &again), row.status == -1 ? -1 : 0);
    }
  }
}

// The search must have the next sibling in hand before it calls the visitor, as the key just
// visited may no longer exist afterwards.
TEST_F(MgrWalkTest, AReverseSearchMayDeleteWhatItVisits) {
  WalkLog log;
  log.answer = [this](DBHandle key, const std::string&) {
    // The starting key is kept because the checks below still count its subkeys.
    if (key != a_) db_del_key(key);
    return 1;
  };
  // The filter spares b and what is below it, so of b, x and c only b is left at the end.
  log.skip = "b";
  int status = 0;
  EXPECT_EQ(_ui_mgr_search_tree_reverse(a_, WalkLog::filter, WalkLog::visit, &log, &status), DB_HANDLE_ERROR);
  EXPECT_EQ(log.order(), "c x a ");
  EXPECT_EQ(db_num_subkeys(a_), 1);
  EXPECT_EQ(db_first_subkey(a_), b_);
}

// ---- Look-ups -----------------------------------------------------------------------------

TEST_F(MgrDbTest, ParentsDevicesAndTheDeviceList) {
  ASSERT_EQ(_ui_krn_init_attr_db(ui_), 0);
  ASSERT_EQ(_ui_mgr_init(ui_), 0);
  // Asked before the desktop exists, when the instance database is still empty; this is the one
  // moment when there is no device to find.
  std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_mgr_first_device(), DB_HANDLE_ERROR); });
  EXPECT_NE(err.find("_ui_mgr_first_device - could not find any UI devices"), std::string::npos) << err;
  _ui_krn_set_class_parent(db_add_subkey(ui_, "UI_CLASS", DB_STORAGE_PLAIN));
  ASSERT_EQ(_ui_krn_init_classes(), 0);
  const DBHandle root = _ui_mgr_get_instance_db();
  const DBHandle desktop = _ui_krn_get_desktop();
  // Makes a key with a class id and, under attribute 737, the device it belongs to.
  const auto add = [&](DBHandle parent, const char* name, int class_id, DBHandle device) {
    const DBHandle k = db_add_subkey(parent, name, DB_STORAGE_PLAIN);
    // Small values travel in the pointer argument itself, not behind it, hence the casts through
    // intptr_t.
    EXPECT_NE(db_add_value(k, UI_class_id_Attr, DB_TYPE_INT8, reinterpret_cast<const void*>(intptr_t{class_id}), 0),
              DB_HANDLE_ERROR);
    EXPECT_NE(db_add_value(k, 737, DB_TYPE_INT32, reinterpret_cast<const void*>(intptr_t(int(device))), 0),
              DB_HANDLE_ERROR);
    return k;
  };
  const DBHandle dialog = add(root, "dlg", 4, DB_HANDLE_ERROR);
  // A dialog is its own device, and its handle is known only once the key exists, so the value is
  // corrected afterwards.
  db_modify_value_by_name(dialog, 737, reinterpret_cast<const void*>(intptr_t(int(dialog))), 0);
  const DBHandle button = add(dialog, "ok", 20, dialog);
  // Lies directly under the root like a device but has the class id of a push button, and so it
  // must not be listed.
  add(root, "loose", 20, DB_HANDLE_ERROR);
  const DBHandle layout = add(root, "panel", 11, DB_HANDLE_ERROR);
  const DBHandle resource = db_add_subkey(_ui_mgr_get_resource_db(), "res", DB_STORAGE_PLAIN);
  // Keys directly under a root are their own parents, while the root itself has the top key as its
  // parent. A key outside the instance database, or the root, has no device.
  struct Row {
    DBHandle key, parent, device;
  } const rows[] = {
      {dialog, dialog, dialog},
      {button, dialog, dialog},
      {resource, resource, DB_HANDLE_ERROR},
      {desktop, desktop, desktop},
      {root, ui_, DB_HANDLE_ERROR},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(_ui_mgr_get_parent(row.key), row.parent) << db_key_name(row.key);
    EXPECT_EQ(_ui_mgr_get_device(row.key), row.device) << db_key_name(row.key);
  }
  DBHandle* devices = nullptr;
  // Of the four keys under the root only dlg and panel count: the desktop and the push button are
  // left out.
  ASSERT_EQ(_ui_mgr_get_devices(&devices), 2);
  EXPECT_EQ(devices[0], dialog);
  EXPECT_EQ(devices[1], layout);
  // The list is allocated for the caller, who releases it with free.
  std::free(devices);
  EXPECT_EQ(_ui_mgr_first_device(), dialog);
  // Goes from dlg past "loose" to panel, so stepping skips the same keys as the list does.
  EXPECT_EQ(_ui_mgr_next_device(dialog), layout);
  EXPECT_EQ(_ui_mgr_next_device(layout), DB_HANDLE_ERROR);
}

TEST_F(MgrDbTest, OnlyAVisibleScrolledLayoutIsAScrolledLayoutParent) {
  ASSERT_EQ(_ui_krn_init_attr_db(ui_), 0);
  ASSERT_EQ(_ui_mgr_init(ui_), 0);
  _ui_krn_set_class_parent(db_add_subkey(ui_, "UI_CLASS", DB_STORAGE_PLAIN));
  ASSERT_EQ(_ui_krn_init_classes(), 0);
  const DBHandle root = _ui_mgr_get_instance_db();
  // A negative class id or visibility leaves that attribute off the key, which is not the same as
  // storing 0.
  const auto add = [&](DBHandle parent, const char* name, int class_id, int visible) {
    const DBHandle k = db_add_subkey(parent, name, DB_STORAGE_PLAIN);
    if (class_id >= 0)
      db_add_value(k, UI_class_id_Attr, DB_TYPE_INT8, reinterpret_cast<const void*>(intptr_t{class_id}), 0);
    if (visible >= 0) db_add_value(k, 3, DB_TYPE_INT1, reinterpret_cast<const void*>(intptr_t{visible}), 0);
    return k;
  };
  const DBHandle dialog = add(root, "dlg", 4, 1);
  const DBHandle shown = add(dialog, "shown", 24, 1);
  const DBHandle hidden = add(dialog, "hidden", 24, 0);
  const DBHandle plain = add(dialog, "plain", 11, 1);
  // Visible, but with no class id at all; the question has to be answered without one.
  const DBHandle classless = add(dialog, "classless", -1, 1);
  // The sub-component bit is on top of class 24, and the last rows show that it is masked off
  // before the class is compared.
  const DBHandle sub = add(shown, "sub", 24 | UI_SUB_COMPONENT_BIT, 1);
  // The children are all made with visibility 0, so it is the parent's visibility that decides and
  // not their own.
  struct Row {
    const char* what;
    DBHandle child, want;
  } const rows[] = {
      {"in a visible ScrolledLayout", add(shown, "a", 11, 0), shown},
      {"in a hidden ScrolledLayout", add(hidden, "b", 11, 0), DB_HANDLE_ERROR},
      {"in a Layout", add(plain, "c", 11, 0), DB_HANDLE_ERROR},
      {"in a key without a class", add(classless, "d", 11, 0), DB_HANDLE_ERROR},
      {"in a visible ScrolledLayout sub-component", add(sub, "e", 11, 0), sub},
      {"a device (its own parent)", dialog, DB_HANDLE_ERROR},
  };
  for (const Row& row : rows) EXPECT_EQ(_ui_krn_scrolled_layout_parent(row.child), row.want) << row.what;
}

// ---- The global device hash -----------------------------------------------------------------

TEST_F(MgrDbTest, TheGlobalDeviceHashFindsDialogsByName) {
  // Calls made before the manager has started. Each has to fail with a message of its own, without
  // touching a database that is not there.
  struct Failure {
    const char* what;
    std::function<int()> call;
    int result;
    const char* message;
  } const before[] = {
      {"init", [] { return _ui_krn_global_device_hash_init(); }, -1,
       "_ui_krn_global_device_hash_init: No database!"},
      {"find", [] { return static_cast<int>(_ui_krn_global_device_hash_find("dlg")); },
       static_cast<int>(DB_HANDLE_ERROR), "_ui_krn_global_device_hash_find: No database!"},
      {"add", [] { return _add_dialog_to_global_hash(1); }, -1, "_add_dialog_to_global_hash: No database!"},
  };
  for (const Failure& f : before) {
    int result = 0;
    const std::string err = uir_stderr_of([&] { result = f.call(); });
    EXPECT_EQ(result, f.result) << f.what;
    EXPECT_NE(err.find(f.message), std::string::npos) << err;
  }
  ASSERT_EQ(_ui_mgr_init(ui_), 0);
  // The manager's roots exist now but the hash table does not, which is a different failure with a
  // different message.
  std::string err = uir_stderr_of([&] { EXPECT_EQ(_remove_dialog_from_global_hash(1), -1); });
  EXPECT_NE(err.find("_remove_dialog_from_global_hash: Could not inquire global hash table"), std::string::npos)
      << err;
  ASSERT_EQ(_ui_krn_global_device_hash_init(), 0);
  const DBHandle root = _ui_mgr_get_instance_db();
  const DBHandle first = db_add_subkey(root, "dlg", DB_STORAGE_PLAIN);
  const DBHandle second = db_add_subkey(root, "other", DB_STORAGE_PLAIN);
  // Only the handle is passed; the name it is found by later is the name of its key.
  EXPECT_EQ(_add_dialog_to_global_hash(first), 0);
  EXPECT_EQ(_add_dialog_to_global_hash(second), 0);
  EXPECT_EQ(_ui_krn_global_device_hash_find("dlg"), first);
  EXPECT_EQ(_ui_krn_global_device_hash_find("other"), second);
  EXPECT_EQ(_ui_krn_global_device_hash_find("none"), DB_HANDLE_ERROR);
  // Removing one dialog takes out its own entry and leaves the other one to be found.
  EXPECT_EQ(_remove_dialog_from_global_hash(first), 0);
  EXPECT_EQ(_ui_krn_global_device_hash_find("dlg"), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_global_device_hash_find("other"), second);
}

}  // namespace

// ---- Relations and input questions ----------------------------------------------------

namespace {

// Builds the tree the tests below ask about: the device lender, and the device dlg { layout { btn
// { part { inner } } } }, where part and inner are sub-components of the button. Attributes, roots
// and classes are set up first because set() and component() look things up in them.
class RelationsTest : public MgrDbTest {
 protected:
  void SetUp() override {
    MgrDbTest::SetUp();
    ASSERT_EQ(_ui_krn_init_attr_db(ui_), 0);
    ASSERT_EQ(_ui_mgr_init(ui_), 0);
    _ui_krn_set_class_parent(db_add_subkey(ui_, "UI_CLASS", DB_STORAGE_PLAIN));
    ASSERT_EQ(_ui_krn_init_classes(), 0);
    lender_ = device("lender");
    dlg_ = device("dlg");
    layout_ = component(dlg_, "layout", 11);
    btn_ = component(layout_, "btn", 20);
    part_ = component(btn_, "part", 0x80 | 20);
    inner_ = component(part_, "inner", 0x80 | 20);
  }
  // Stores an attribute, adding it with the type from the attribute table if the key does not have
  // it yet. Strings and handles go through the same word-sized parameter as numbers.
  static void set(DBHandle key, int id, intptr_t value) {
    int type = -1;
    ASSERT_EQ(_ui_krn_attr_type_number(id, &type), 0);
    // Adding a value that is already there is avoided, so a test can set the same attribute
    // several times in its rows.
    if (db_value_by_name(key, id) == DB_HANDLE_ERROR) {
      ASSERT_NE(db_add_value(key, id, type, nullptr, 0), DB_HANDLE_ERROR);
    }
    ASSERT_NE(db_modify_value_by_name(key, id, reinterpret_cast<const void*>(value), 0), 0);
  }
  // Gives the key a class and a device. A key under the instance root is its own device, and any
  // other key takes over its parent's, so inner gets dlg through part, btn and layout.
  static DBHandle component(DBHandle parent, const char* name, int class_id) {
    const DBHandle c = db_add_subkey(parent, name, DB_STORAGE_PLAIN);
    set(c, 551, class_id);
    set(c, 737, static_cast<intptr_t>(parent == _ui_mgr_get_instance_db() ? c : _ui_mgr_get_device(parent)));
    return c;
  }
  static DBHandle device(const char* name) { return component(_ui_mgr_get_instance_db(), name, 4); }
  DBHandle lender_ = 0, dlg_ = 0, layout_ = 0, btn_ = 0, part_ = 0, inner_ = 0;
};

TEST_F(RelationsTest, ParentsOwnersAndDevices) {
  set(dlg_, 157, lender_);  // _Parent
  // The calls run while the table is being built, so the rows all see the state before the changes
  // further down.
  struct Row {
    const char* what;
    DBHandle got, want;
  } const rows[] = {
      {"a device is its own parent despite _Parent", _ui_krn_get_parent(dlg_), dlg_},
      {"database parent", _ui_krn_get_db_parent(btn_), layout_},
      {"device", _ui_krn_get_device(inner_), dlg_},
      {"not virtual: the device", _ui_krn_get_real_device(btn_), dlg_},
      {"owner of a sub-component", _ui_krn_get_owner(part_), btn_},
      {"owner of a sub-component's part", _ui_krn_get_owner(inner_), btn_},
      {"owner of a component", _ui_krn_get_owner(layout_), layout_},
      {"common ancestor with an ancestor", _ui_krn_common_ancestor(inner_, layout_), layout_},
      {"common ancestor of itself", _ui_krn_common_ancestor(part_, part_), part_},
      {"no popup", _ui_krn_get_popup_ancestor(btn_), DB_HANDLE_ERROR},
      {"top of a plain component", _ui_krn_get_top_component(part_), dlg_},
      {"none", _ui_krn_get_owner(DB_HANDLE_ERROR), DB_HANDLE_ERROR},
  };
  for (const Row& row : rows) EXPECT_EQ(row.got, row.want) << row.what;
  set(btn_, 157, lender_);
  // An ordinary component follows attribute 157 away from its database parent, unlike the device
  // in the first row, which stays its own parent.
  EXPECT_EQ(_ui_krn_get_parent(btn_), lender_);
  set(dlg_, 147, 1);  // _Virtual
  // A virtual dialog lends its place from the one named by 157, so the button's real device
  // becomes lender, although its device is still dlg.
  EXPECT_EQ(_ui_krn_get_real_device(btn_), lender_);
  // A popup root names itself; its insides name it or a nearer component.
  set(layout_, 459, layout_);
  set(btn_, 459, layout_);
  set(part_, 459, btn_);
  // The links are followed step by step: part names btn, btn names layout, and layout names
  // itself, which ends the search.
  EXPECT_EQ(_ui_krn_get_popup_ancestor(part_), layout_);
  EXPECT_EQ(_ui_krn_get_top_component(part_), layout_);
  set(btn_, 459, 0);
  // With the middle link cleared, part still names btn, but btn leads nowhere, so there is no
  // popup any more.
  EXPECT_EQ(_ui_krn_get_popup_ancestor(part_), DB_HANDLE_ERROR);
  // A sub-component is not a plain component, while the button that owns it is.
  EXPECT_EQ(_ui_krn_is_plain_component(part_), 0);
  EXPECT_EQ(_ui_krn_is_plain_component(btn_), 1);
  EXPECT_EQ(_ui_krn_is_not_menu_pane(btn_), 1);
}

TEST_F(RelationsTest, CursorsClicksAndKeyboard) {
  const char* layout_cursor = "layout cursor";
  set(layout_, 242, reinterpret_cast<intptr_t>(layout_cursor));
  set(btn_, 5, 0);  // insensitive, no cursor of its own
  // An insensitive button without a cursor takes the nearest ancestor's.
  EXPECT_STREQ(_ui_krn_get_cursor(btn_), "layout cursor");
  set(btn_, 5, 1);
  // The same button made sensitive shows the arrow and no longer looks at its layout, so
  // sensitivity alone changes where the cursor comes from.
  EXPECT_STREQ(_ui_krn_get_cursor(btn_), "UI arrow cursor image");
  set(btn_, 242, reinterpret_cast<intptr_t>(""));
  EXPECT_STREQ(_ui_krn_get_cursor(btn_), "layout cursor");
  EXPECT_STREQ(_ui_krn_get_cursor(DB_HANDLE_ERROR), "UI arrow cursor image");

  // Two answers per row: whether the first click is accepted, and whether it should activate the
  // window as well.
  struct Click {
    int system_function;  // -1: none
    DBHandle component;
    int result, activate;
  } const clicks[] = {
      {-1, btn_, 0, 1}, {-1, dlg_, 1, 1}, {8, btn_, 0, 1},  {0x64, btn_, 1, 0}, {0x28, btn_, 0, 1},
      {1, btn_, 1, 1},  {12, btn_, 1, 1}, {13, btn_, 0, 1}, {0, btn_, 0, 1},    {0x69, btn_, 1, 0},
  };
  for (const Click& row : clicks) {
    // The value stays on the button for the following rows, so the row without a system function
    // has to come before those that store one.
    if (row.system_function >= 0) set(row.component, 524, row.system_function);
    // Neither of the expected values, so the call must have written its answer.
    int activate = -1;
    EXPECT_EQ(_ui_krn_accepts_first_click(row.component, &activate), row.result) << row.system_function;
    EXPECT_EQ(activate, row.activate) << row.system_function;
  }
  // Without attribute 201 the answer is 1; a stored 0 turns keyboard input off.
  EXPECT_EQ(_ui_krn_accepts_keyboard_input(btn_), 1);
  set(btn_, 201, 0);
  EXPECT_EQ(_ui_krn_accepts_keyboard_input(btn_), 0);
  set(btn_, 459, btn_);  // inside a popup only drawing classes keep their switch
  EXPECT_EQ(_ui_krn_accepts_keyboard_input(btn_), 1);
}

TEST_F(RelationsTest, FocusOrderStateAndMethods) {
  set(layout_, 749, 10);
  set(layout_, 750, -32768);
  set(btn_, 3, 0);
  // Only the device is in the order here: layout has -32768 in 750, btn is hidden, part belongs to
  // a hidden button, and no component at all counts as out.
  struct Row {
    DBHandle component;
    int out;
  } const rows[] = {
      {DB_HANDLE_ERROR, 1}, {dlg_, 0}, {layout_, 1}, {btn_, 1}, {part_, 1},
  };
  for (const Row& row : rows) EXPECT_EQ(_ui_krn_is_out_of_focus_order(row.component), row.out) << row.component;
  set(btn_, 743, 0);  // the owner's _ComponentFlags keeps its parts in the order
  set(part_, 3, 1);
  // With 743 on its owner and visible itself, part is in the order, though its owner and the
  // layout are still out of it.
  EXPECT_EQ(_ui_krn_is_out_of_focus_order(part_), 0);

  set(layout_, 82, 5);
  // There is no 313 on the layout yet, so the answer comes from its stored width under 82.
  EXPECT_EQ(_ui_krn_is_managed(layout_), 1);
  set(layout_, 313, 0);
  // Once 313 is there it decides, and the width of 5 no longer counts.
  EXPECT_EQ(_ui_krn_is_managed(layout_), 0);
  EXPECT_EQ(_ui_krn_is_resized(layout_), 1);
  const std::string err = uir_stderr_of([&] {
    // The button has neither attribute, so the question cannot be answered, and the result is -1
    // with a message instead of 0.
    EXPECT_EQ(_ui_krn_is_managed(btn_), -1);
    EXPECT_EQ(_ui_krn_set_focus(btn_), 0);  // a class without set_focus
    // Two different failures with the same result: the first call finds no method to ask, and the
    // second is given nowhere to put the answer.
    DBHandle nursery = 0;
    EXPECT_EQ(_ui_krn_get_nursery(btn_, part_, &nursery), -1);
    EXPECT_EQ(_ui_krn_get_nursery(btn_, part_, nullptr), -1);
  });
  EXPECT_NE(err.find("_ui_krn_is_managed - failed to inquire UI_init_width_Attr of comp: btn@dlg"), std::string::npos);
  EXPECT_NE(err.find("_ui_krn_get_nursery - failed to get instance methods from component: btn@dlg"),
            std::string::npos);
  EXPECT_NE(err.find("_ui_krn_get_nursery - nursery is NULL for component: btn@dlg"), std::string::npos);
  // The focus is recorded for the button even though its class has no set_focus method to call.
  EXPECT_EQ(_ui_krn_recorded_focus(), btn_);
}

// dlg { layout { btn { part } t1 hidden t2 box { t3 std } off vbtn(of vdlg) } }
TEST_F(RelationsTest, FocusOrderWalksTheDevicesFocusableComponents) {
  // The order of these calls is the focus order, since the walk follows the subkeys of the layout.
  const DBHandle t1 = component(layout_, "t1", 32);
  const DBHandle hidden = component(layout_, "hidden", 20);
  set(hidden, 3, 0);
  const DBHandle t2 = component(layout_, "t2", 32);
  const DBHandle box = component(layout_, "box", 11);
  const DBHandle t3 = component(box, "t3", 32);
  // Class 29 is what the initial focus looks for; it is found here although btn, t1, t2 and t3 all
  // come earlier in the order.
  const DBHandle std_btn = component(box, "std", 29);
  const DBHandle off = component(layout_, "off", 20);
  set(off, 749, -32768);
  // A virtual dialog whose lender is dlg. Its button is stored in dlg's layout, but 737 says that
  // it belongs to vdlg.
  const DBHandle vdlg = device("vdlg");
  set(vdlg, 147, 1);
  set(vdlg, 157, dlg_);
  const DBHandle vbtn = component(layout_, "vbtn", 20);
  set(vbtn, 737, vdlg);
  const DBHandle none = DB_HANDLE_ERROR;
  // From btn the walk goes to t1, t2, t3 and std and ends there: part is a sub-component, hidden
  // is not visible, box is entered but not focusable, off is unplaced and vbtn has another device.
  // The group walks are the ones that cross to vbtn.
  struct Row {
    const char* what;
    // A pointer to the function under test, so that one table covers all the walks.
    DBHandle (*walk)(DBHandle);
    DBHandle from, want;
  } const rows[] = {
      {"next skips a sub-component, the hidden and another device", _ui_krn_get_next_focus, btn_, t1},
      {"next skips a hidden one", _ui_krn_get_next_focus, t1, t2},
      {"next enters a layout", _ui_krn_get_next_focus, t2, t3},
      {"next of the last", _ui_krn_get_next_focus, std_btn, none},
      {"next of the device", _ui_krn_get_next_focus, dlg_, btn_},
      {"next of a non-focusable start", _ui_krn_get_next_focus, box, t3},
      {"prev of the first", _ui_krn_get_prev_focus, btn_, none},
      {"prev", _ui_krn_get_prev_focus, t3, t2},
      {"prev of the device", _ui_krn_get_prev_focus, dlg_, std_btn},
      {"first", _ui_krn_get_first_focus, t3, btn_},
      {"last", _ui_krn_get_last_focus, btn_, std_btn},
      {"a virtual dialog's part is its own focus context", _ui_krn_get_next_focus, vbtn, none},
      {"its first is itself", _ui_krn_get_first_focus, vbtn, vbtn},
      {"next group", _ui_krn_get_next_focus_group, btn_, vbtn},
      {"next group of the last", _ui_krn_get_next_focus_group, vbtn, none},
      {"first group", _ui_krn_get_first_focus_group, t1, vbtn},
      {"prev group before any", _ui_krn_get_prev_focus_group, t1, none},
      {"first group from the virtual dialog is the lender", _ui_krn_get_first_focus_group, vbtn, dlg_},
      {"last group from the virtual dialog", _ui_krn_get_last_focus_group, vbtn, std_btn},
      {"prev group of the device", _ui_krn_get_prev_focus_group, dlg_, vbtn},
      {"initial: the first StdButton", _ui_krn_get_initial_focus, t1, std_btn},
      {"initial of a device without one", _ui_krn_get_initial_focus, lender_, none},
      {"none", _ui_krn_get_next_focus, none, none},
  };
  for (const Row& row : rows) EXPECT_EQ(row.walk(row.from), row.want) << row.what;
  // Nothing hidden or unplaced is ever found.
  set(layout_, 3, 0);
  // Hiding the layout takes everything inside it out of the order, and dlg has nothing outside it.
  EXPECT_EQ(_ui_krn_get_first_focus(dlg_), none);
  EXPECT_EQ(_ui_krn_get_last_focus_group(dlg_), none);
}

// The value the fake environment reports for UI_OLD_FOCUS; it is at file level because the upcall
// captures nothing.
const char* mgrdb_old_focus = nullptr;

TEST_F(RelationsTest, RevertFocusAndTheOlderFocusHandling) {
  const DBHandle t1 = component(layout_, "t1", 32);
  const DBHandle t2 = component(layout_, "t2", 32);
  // Lies in the other dialog, so it can be reached only by way of a revert dialog.
  const DBHandle back = component(lender_, "back", 32);
  // Copies the upcalls in use and replaces a single one, so that the rest of the platform goes on
  // working as before.
  ui_platform_upcalls fake = ui_platform_upcalls_current();
  fake._ui_getenv_hidden = [](const char* name) {
    // Other variables look unset to the kernel during this test, whatever the real environment
    // holds.
    return std::string(name) == "UI_OLD_FOCUS" ? mgrdb_old_focus : nullptr;
  };
  const ui_platform_upcalls before = ui_platform_upcalls_install(fake);
  ASSERT_EQ(_ui_krn_global_device_hash_init(), 0);
  // Revert dialogs and revert components are given by name, so the dialog has to be in the global
  // hash and the components in the hash of their device.
  ASSERT_EQ(_add_dialog_to_global_hash(lender_), 0);
  for (const DBHandle named : {t2, back}) ASSERT_EQ(_ui_krn_add_to_device_hash(named), 0);
  set(dlg_, 74, reinterpret_cast<intptr_t>("t2"));
  // Attribute 74 names the component and 75 the dialog to revert to. In the older handling next
  // and first jump to the revert component: from btn, next is t2 and not t1, or back once lender
  // is named. Last stays t2 throughout, and the separate revert target is there only in the newer
  // handling.
  struct Row {
    const char* old_focus;
    const char* revert_dialog;
    DBHandle next, first, last, target;
  } const rows[] = {
      {nullptr, "", t1, btn_, t2, t2},
      {"1", "", t2, t2, t2, DB_HANDLE_ERROR},
      {nullptr, "lender", t1, btn_, t2, back},
      {"1", "lender", back, back, t2, DB_HANDLE_ERROR},
  };
  set(lender_, 74, reinterpret_cast<intptr_t>("back"));
  for (const Row& row : rows) {
    mgrdb_old_focus = row.old_focus;
    set(dlg_, 75, reinterpret_cast<intptr_t>(row.revert_dialog));
    const std::string what = std::string(row.old_focus ? "old " : "") + row.revert_dialog;
    EXPECT_EQ(_ui_krn_get_next_focus(btn_), row.next) << what;
    EXPECT_EQ(_ui_krn_get_first_focus(t1), row.first) << what;
    EXPECT_EQ(_ui_krn_get_last_focus(btn_), row.last) << what;
    EXPECT_EQ(_ui_krn_get_revert_target(btn_), row.target) << what;
  }
  // The last row left lender stored as the revert dialog, and this call relies on it.
  EXPECT_EQ(_ui_krn_get_revert_dialog(btn_), lender_);
  EXPECT_EQ(_ui_krn_get_revert_focus(t1), t2);
  mgrdb_old_focus = nullptr;
  // The upcalls are shared by the whole process, so the earlier set goes back in for the tests
  // that follow.
  ui_platform_upcalls_install(before);
}

TEST_F(RelationsTest, MenusToolBarsAndFocusability) {
  const DBHandle pane = component(dlg_, "pane", 14);
  const DBHandle item = component(pane, "item", 20);
  // A layer between the pane and flown, so that the menu question has to climb more than one
  // parent to find the pane.
  const DBHandle flyout = component(pane, "flyout", 6);
  const DBHandle flown = component(flyout, "flown", 20);
  const DBHandle bar = component(layout_, "bar", 34);
  const DBHandle tool = component(bar, "tool", 20);
  const DBHandle none = DB_HANDLE_ERROR;
  struct Place {
    DBHandle component;
    int in_menu;
    DBHandle menu;
    int in_toolbar;
  } const places[] = {
      {item, 1, pane, 0}, {flown, 1, pane, 0}, {tool, 0, none, 0}, {btn_, 0, none, 1}, {layout_, 0, none, 1},
  };
  for (const Place& row : places) {
    // The out parameter holds the pane for a component in a menu and DB_HANDLE_ERROR for the
    // others.
    DBHandle menu = 0, parent = 0;
    EXPECT_EQ(_ui_krn_in_menu(row.component, &menu), row.in_menu) << row.component;
    EXPECT_EQ(menu, row.menu) << row.component;
    EXPECT_EQ(_ui_krn_in_toolbar(row.component, &parent), row.in_toolbar) << row.component;
    // The parent is handed back for each of the places, whatever the answer itself is.
    EXPECT_EQ(parent, _ui_krn_get_parent(row.component)) << row.component;
  }
  // Without a component there is no parent to start from, so the result is -1, which is neither of
  // the two normal answers.
  const std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_krn_in_menu(none, nullptr), -1); });
  EXPECT_NE(err.find("_ui_krn_in_menu - failed to get parent of component"), std::string::npos) << err;

  const DBHandle tab = component(layout_, "tab", 30);
  const DBHandle cascade = component(layout_, "cascade", 2);
  const char* two[] = {"one", "two"};
  const char* one[] = {"one"};
  set(tab, 34, 1);
  // The two list attributes, 67 for the pages and 73 for the selectable ones, have to exist before
  // _ui_attr_modify can fill them.
  for (const int pages : {67, 73}) {
    int type = -1;
    ASSERT_EQ(_ui_krn_attr_type_number(pages, &type), 0);
    ASSERT_NE(db_add_value(tab, pages, type, nullptr, 0), DB_HANDLE_ERROR);
  }
  ASSERT_EQ(_ui_attr_modify(tab, 67, two, 2), 0);
  // The changes add up from row to row. The tab needs its decoration and a choice of two pages;
  // with one selectable page there is nothing to move between. The cascade shows that being
  // sensitive is not enough: it must activate something or have a live menu.
  struct Focusable {
    const char* what;
    std::function<void()> change;
    DBHandle component;
    int want;
  } const rows[] = {
      {"a push button", [] {}, btn_, 1},
      {"a layout", [] {}, layout_, 0},
      {"a decorated tab of two pages", [] {}, tab, 1},
      {"one selectable page", [&] { ASSERT_EQ(_ui_attr_modify(tab, 73, one, 1), 0); }, tab, 0},
      {"two selectable pages", [&] { ASSERT_EQ(_ui_attr_modify(tab, 73, two, 2), 0); }, tab, 1},
      {"undecorated", [&] { set(tab, 34, 0); }, tab, 0},
      {"insensitive", [&] { set(btn_, 5, 0); }, btn_, 0},
      {"sensitive", [&] { set(btn_, 5, 1); }, btn_, 1},
      {"no keyboard input", [&] { set(btn_, 201, 0); }, btn_, 0},
      {"a cascade without activation or menu", [&] { set(cascade, 5, 1); }, cascade, 0},
      {"a cascade that activates", [&] { set(cascade, 400, 1); }, cascade, 1},
      {"an insensitive cascade with no live menu",
       [&] {
         set(cascade, 5, 0);
         set(cascade, 547, 1);
       },
       cascade, 0},
      {"an insensitive cascade with a live menu", [&] { set(cascade, 432, pane); }, cascade, 1},
      {"in a menu pane that is no popup", [] {}, item, 1},
      {"in a popup menu not managed",
       [&] {
         set(pane, 459, pane);
         set(item, 459, pane);
         set(pane, 313, 0);
       },
       item, 0},
      {"managed without gallery handling", [&] { set(pane, 313, 1); }, item, 0},
      {"with gallery handling", [&] { set(pane, 525, 1); }, item, 1},
      {"a tool bar showing it", [&] { set(bar, 33, reinterpret_cast<intptr_t>("tool")); }, tool, 1},
      {"a tool bar showing another",
       [&] {
         // The bar names this second button as the one it shows, which leaves tool out.
         component(bar, "other", 20);
         set(bar, 33, reinterpret_cast<intptr_t>("other"));
       },
       tool, 0},
      {"in a hidden layout", [&] { set(layout_, 3, 0); }, cascade, 0},
  };
  for (const Focusable& row : rows) {
    row.change();
    EXPECT_EQ(_ui_krn_is_focusable(row.component), row.want) << row.what;
  }
}

TEST_F(RelationsTest, AvailabilityFollowsSensitivityVisibilityAndTheDialog) {
  const DBHandle vdlg = device("vdlg");
  set(vdlg, 147, 1);
  set(vdlg, 157, dlg_);
  // Really lies under the virtual dialog, so whether it is available depends on the lender's state
  // and not on that of vdlg.
  const DBHandle vbtn = component(vdlg, "vbtn", 20);
  const DBHandle cascade = component(layout_, "cascade", 2);
  // The prefix in the name is what marks the component as deleted; nothing else about it is
  // different.
  const DBHandle gone = component(layout_, "_%gone", 20);
  ASSERT_EQ(_ui_krn_add_to_device_hash(btn_), 0);
  set(dlg_, 313, 1);
  // The rows share one tree and must stay in order. The button that is hidden in one row is still
  // hidden in the next two, where first the visibility check is left out and then the dialog names
  // it as its default button.
  struct Row {
    const char* what;
    std::function<void()> change;
    DBHandle component;
    // check set to 0 leaves visibility out, so a hidden button passes with 0 and fails with 1.
    int check, want;
    const char* said;
  } const rows[] = {
      {"a plain button of a managed dialog", [] {}, btn_, 1, 1, ""},
      {"the dialog not managed", [&] { set(dlg_, 313, 0); }, btn_, 1, 0, "is in an invisible ancestor"},
      {"of a virtual dialog: the lender decides", [] {}, vbtn, 1, 0, "<dlg@dlg> is in an invisible ancestor"},
      {"the lender managed", [&] { set(dlg_, 313, 1); }, vbtn, 1, 1, ""},
      {"insensitive", [&] { set(btn_, 5, 0); }, btn_, 1, 0, "component <btn@dlg> is insensitive"},
      {"an insensitive cascade that still activates",
       [&] { set(cascade, 5, 0); set(cascade, 400, 1); set(cascade, 547, 1); }, cascade, 1, 1, ""},
      {"hidden", [&] { set(btn_, 5, 1); set(btn_, 3, 0); }, btn_, 1, 0, "component <btn@dlg> is invisible"},
      {"hidden, visibility not checked", [] {}, btn_, 0, 1, ""},
      {"hidden but the default button", [&] { set(dlg_, 234, reinterpret_cast<intptr_t>("btn")); }, btn_, 1, 1,
       "is invisible"},
      {"in a hidden layout", [&] { set(btn_, 3, 1); set(layout_, 3, 0); }, btn_, 1, 0,
       "component <layout@dlg> is in an invisible ancestor"},
      {"always available", [&] { set(btn_, 204, 1); }, btn_, 1, 1, ""},
      {"deleted", [] {}, gone, 1, 0, "is DELETED"},
  };
  for (const Row& row : rows) {
    row.change();
    const std::string err =
        uir_stderr_of([&] { EXPECT_EQ(_ui_krn_is_available(row.component, row.check), row.want) << row.what; });
    // A row without a text does not look at the output. The default button row does have one: the
    // button is available and still reported as invisible.
    if (*row.said == 0) continue;
    EXPECT_NE(err.find(row.said), std::string::npos) << row.what << ": " << err;
  }
}

// What the fake upcalls answer and what the fake wheel method was called with. They are at file
// level because the lambdas capture nothing.
DBHandle mgrdb_deferred = DB_HANDLE_ERROR;
int mgrdb_takes_input = 1;
std::string mgrdb_wheel_call;

TEST_F(RelationsTest, TheWheelGoesToAnAllowingAncestorOrTheWaitingFocus) {
  ui_platform_upcalls fake = ui_platform_upcalls_current();
  // Stands for the component that is waiting to get the focus; a row names it in its deferred
  // column.
  fake._ui_focus_take_deferred = [] { return mgrdb_deferred; };
  fake._ui_comp_accepts_input = [](DBHandle) { return mgrdb_takes_input; };
  const ui_platform_upcalls before = ui_platform_upcalls_install(fake);
  const DBHandle list = component(layout_, "list", 12);
  const DBHandle text = component(layout_, "text", 32);
  // A part of the text area, to show that a waiting sub-component lets its owner take the wheel.
  const DBHandle text_part = component(text, "part", 0x80 | 32);
  // Passes the wheel on to dlg through attribute 587, though dlg is not its parent in the
  // database.
  const DBHandle docked = device("docked");
  const DBHandle docked_btn = component(docked, "btn", 20);
  set(docked, 587, dlg_);
  // Records its arguments and returns 7, a number the kernel does not use itself in these rows, so
  // a 7 proves that the method's own result was passed through.
  _ui_krn_get_methods(layout_)->mousewheel = [](DBHandle c, int x, int y, int code, int amount) {
    mgrdb_wheel_call = std::string(db_key_name(c)) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                       std::to_string(code) + " " + std::to_string(amount);
    return 7;
  };
  const DBHandle none = DB_HANDLE_ERROR;
  // The same number as the 65536 in the recorded call further down.
  constexpr int kLines = 0x10000;
  // Attribute 428 decides who takes the wheel: 0 passes it up, 1 takes it from anything below, and
  // 2 takes it only for the component waiting for the focus or the owner of that component. With
  // no wheel kind or no amount the component under the mouse comes back as the target, and nothing
  // is done.
  struct Row {
    const char* what;
    std::function<void()> change;
    DBHandle under;
    int code, amount;
    DBHandle deferred, target;
    int result;
  } const rows[] = {
      {"no wheel kind", [] {}, list, 3, 1, none, list, 0},
      {"no amount", [] {}, list, kLines, 0, none, list, 0},
      {"nobody allows it", [&] { set(list, 428, 0); }, list, kLines, 1, none, none, 0},
      {"an allowing layout takes it", [&] { set(layout_, 428, 1); }, list, kLines, 2, none, layout_, 7},
      {"not while the dialog refuses input", [] { mgrdb_takes_input = 0; }, list, kLines, 1, none, none, 0},
      {"nor when insensitive", [&] { mgrdb_takes_input = 1; set(layout_, 5, 0); }, list, kLines, 1, none, none, 0},
      {"an activatable cascade-sensitive one does", [&] { set(layout_, 547, 1); set(layout_, 400, 1); }, list,
       kLines, 1, none, layout_, 7},
      {"2 is not enough from below", [&] { set(layout_, 5, 1); set(layout_, 428, 2); set(text, 428, 2); }, list,
       kLines, 1, none, none, 0},
      {"2 takes it as the waiting focus", [] {}, list, kLines, 1, text, text, 1},
      {"or as its owner", [] {}, list, kLines, 1, text_part, text, 1},
      {"another waiting focus does not", [] {}, list, kLines, 1, btn_, none, 0},
      {"a docked dialog passes it on", [&] { set(dlg_, 428, 1); }, docked_btn, kLines, 1, none, dlg_, 1},
  };
  for (const Row& row : rows) {
    row.change();
    mgrdb_deferred = row.deferred;
    // Cleared for each row, so after the loop the text tells only about the last one.
    mgrdb_wheel_call.clear();
    DBHandle target = 0;
    EXPECT_EQ(_ui_krn_mousewheel(row.under, 4, 5, row.code, row.amount, &target), row.result) << row.what;
    EXPECT_EQ(target, row.target) << row.what;
  }
  // The last row ended at dlg, which took the wheel with 1 and without the layout's method being
  // called.
  EXPECT_EQ(mgrdb_wheel_call, "");
  set(dlg_, 428, 0);
  set(layout_, 428, 1);
  // The target is optional. The list does not allow the wheel and the layout does, so the layout's
  // method gets it with the position and the amount unchanged.
  EXPECT_EQ(_ui_krn_mousewheel(list, 4, 5, kLines, 3, nullptr), 7);
  EXPECT_EQ(mgrdb_wheel_call, "layout 4,5 65536 3");
  mgrdb_deferred = DB_HANDLE_ERROR;
  ui_platform_upcalls_install(before);
}

// Fails for attribute 3 and otherwise returns the id, so the test can see which call the result
// came from.
int mgrdb_notified(DBHandle, int id) { return id == 3 ? -1 : id; }

TEST_F(RelationsTest, SmallQuestionsAboutAComponent) {
  const DBHandle cascade = component(layout_, "cascade", 2);
  const DBHandle browser = component(layout_, "browser", 1);
  // A key with no class id, for the questions that fail when there is no class to look at.
  const DBHandle classless = db_add_subkey(layout_, "classless", DB_STORAGE_PLAIN);
  // Any address that is not null will do; the variable uses its own.
  const void* command = &command;
  set(dlg_, 26, 300);
  set(dlg_, 27, 1);
  set(dlg_, 28, 2);
  set(btn_, 28, 5);
  // Word-sized values are stored from the word's address.
  const auto put_word = [](DBHandle key, int id, const void* word) {
    int type = -1;
    ASSERT_EQ(_ui_krn_attr_type_number(id, &type), 0);
    ASSERT_NE(db_add_value(key, id, type, &word, 0), DB_HANDLE_ERROR);
  };
  // Realized means that 747 is there and not null: null on dlg gives 0, an address on cascade
  // gives 1, and btn has no such value, which gives the -1 further down.
  put_word(dlg_, 747, nullptr);
  put_word(cascade, 747, command);
  put_word(cascade, 297, command);
  // The attribute is there but its word is null, so browser counts as having no command.
  put_word(browser, 262, nullptr);
  set(dlg_, 147, 1);
  // Help reset and timer come from the device, so btn answers 1 and 300 without holding either.
  // The help type is read from the component first: btn has its own 5, while layout falls back to
  // the 2 of dlg.
  struct Row {
    const char* what;
    int got, want;
  } const rows[] = {
      {"realized", _ui_krn_is_realized(cascade), 1},
      {"not realized", _ui_krn_is_realized(dlg_), 0},
      {"sub-component", _ui_krn_is_sub_component(part_), 1},
      {"not a sub-component", _ui_krn_is_sub_component(btn_), 0},
      {"no component flags", _ui_krn_has_component_flags(btn_), 0},
      {"has an attribute", _ui_krn_has_attr(dlg_, 26), 1},
      {"lacks one", _ui_krn_has_attr(btn_, 26), 0},
      {"virtual", _ui_krn_is_virtual(dlg_), 1},
      {"not virtual", _ui_krn_is_virtual(lender_), 0},
      {"container", _ui_krn_is_container_class(cascade), 1},
      {"not a container", _ui_krn_is_container_class(browser), 0},
      {"not private", _ui_krn_is_private_class(cascade), 0},
      {"a class", _ui_krn_class_exists("Tab"), 1},
      {"no class", _ui_krn_class_exists("Tabs"), 0},
      {"the dialog class name", _ui_krn_is_dialog_class_name("Dialog"), 1},
      {"another name", _ui_krn_is_dialog_class_name("Dialogs"), 0},
      {"no name", _ui_krn_is_dialog_class_name(nullptr), 0},
      {"a command", _ui_krn_has_commands(cascade), 1},
      {"a null command", _ui_krn_has_commands(browser), 0},
      {"help reset of the device", _ui_krn_help_reset(btn_), 1},
      {"help timer of the device", _ui_krn_help_timer(btn_), 300},
      {"own help type", _ui_krn_help_type(btn_), 5},
      {"the device's help type", _ui_krn_help_type(layout_), 2},
      {"no device", _ui_krn_help_timer(DB_HANDLE_ERROR), -1},
  };
  for (const Row& row : rows) EXPECT_EQ(row.got, row.want) << row.what;
  const std::string err = uir_stderr_of([&] {
    EXPECT_EQ(_ui_krn_is_realized(btn_), -1);
    EXPECT_EQ(_ui_krn_is_private_class(classless), -1);
    // A class without the method has nobody to notify, and that is a success with 0.
    EXPECT_EQ(_ui_krn_modify_notify(btn_, 3), 0);
    // From here on the button's class has a method, so the same id that gave 0 above now gives -1
    // with a message.
    _ui_krn_get_methods(btn_)->modify_notify = mgrdb_notified;
    EXPECT_EQ(_ui_krn_modify_notify(btn_, 5), 5);
    EXPECT_EQ(_ui_krn_modify_notify(btn_, 3), -1);
    // Without a class there is no method table, which is an error and not the quiet 0 of a class
    // that lacks the method.
    EXPECT_EQ(_ui_krn_modify_notify(classless, 3), -1);
  });
  for (const char* said : {"_ui_krn_is_realized - failed to inquire UI_class_parts_Attr of device: btn@dlg",
                           "_ui_krn_is_private_class - failed to get class id for component",
                           "_ui_krn_modify_notify - failed to notify of modify: Visible, for component: btn@dlg",
                           "_ui_krn_modify_notify - failed to get instance methods from component"}) {
    EXPECT_NE(err.find(said), std::string::npos) << said << "\n" << err;
  }
}

// A row and a column must come together, the parent must be able to hold a grid, and a grid given
// by name must exist. The cases check these in turn, and the last one passes them all.
TEST_F(RelationsTest, ApplicationListsPlaceTheComponentInItsParentsGrid) {
  // Runs one argument list of id and value pairs against the button, checks the result and returns
  // what was printed.
  const auto apply = [&](std::vector<intptr_t> words, int want) {
    // The list ends with a 0 in place of an id; without it the cursor would read past the end of
    // the vector.
    words.push_back(0);
    ui_arg_cursor cursor(words.data());
    return uir_stderr_of([&] { EXPECT_EQ(_ui_krn_appl_vmodify(btn_, 1, &cursor), want); });
  };
  const std::string err = "%UIMSG-UI-INTERNAL-ERROR, _ui_krn_appl_vmodify - ";
  EXPECT_EQ(apply({429, 1}, -1), err + "Only single UI_grid_row_Attr or UI_grid_col_Attr given in arg list\n");
  // The layout has no value under 752 yet, so it is refused as a grid parent even though its class
  // is a layout.
  EXPECT_EQ(apply({429, 0, 430, 0}, -1), err + "component 'btn@dlg' is not in a Layout or Dialog\n");
  // An attribute the class does not take is skipped with a message.
  EXPECT_EQ(apply({3, 1}, 0),
            "%UIMSG-APPLICATION-ERROR, Attribute: Visible is not valid for component: btn@dlg\n");
  // The attribute is made with a null pointer in it: the layout can now have a grid but has none
  // so far. That moves the next failure on to the grid name.
  const void* no_grid = nullptr;
  ASSERT_NE(db_add_value(layout_, 752, DB_TYPE_VOID, &no_grid, 0), DB_HANDLE_ERROR);
  EXPECT_EQ(apply({429, 0, 430, 0, 376, reinterpret_cast<intptr_t>("nope")}, -1),
            err + "parent grid name not found\n");
  // The first placement makes the parent's grid.
  EXPECT_EQ(apply({429, 0, 430, 1, 434, 2}, 0), "");
  auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(layout_, 752));
  ASSERT_NE(grid, nullptr);
  int index = -1;
  // Hands back the grid that holds the button and the button's place in it, here the top grid
  // itself.
  EXPECT_EQ(_ui_grid_find_cell(grid, btn_, &index), grid);
  EXPECT_EQ(index, 1);
  int cols = 0, rows = 0;
  _ui_grid_size(grid, &cols, &rows);
  // Column 1 with 434 set to 2 reaches over columns 1 and 2, so the grid has 3 columns, counting
  // column 0, and a single row.
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(rows, 1);
  // The placement allocated the grid, and the test releases it through its own pointer once the
  // checks are done.
  _ui_grid_free(&grid);
}

}  // namespace
