// The manager's roots and how the kernel reaches them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/mgr_neighbour.h"
#include "uir_test_support.h"
#include "uiresources/device_hash.h"
#include "uiresources/mgr_db.h"

namespace {

class MgrDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(db_initialize(29), 1);
    ui_ = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
  }
  void TearDown() override {
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    _ui_mgr_reset();
    db_terminate();
  }
  DBHandle ui_ = 0;
};

TEST_F(MgrDbTest, RootsAreMadeUnderTheTopKeyAndHandedToTheKernel) {
  EXPECT_EQ(_ui_krn_instance_db_root(), DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_mgr_init(ui_), 0);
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
  EXPECT_EQ(_ui_mgr_is_root(ui_), 0);
  EXPECT_EQ(_ui_mgr_is_root(DB_HANDLE_ERROR), 0);
  _ui_mgr_reset();
  EXPECT_EQ(_ui_krn_instance_db_root(), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_mgr_is_root(rows[0].root), 0);
}

TEST_F(MgrDbTest, AMissingTopKeyFailsWithTheFirstRoot) {
  const std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_mgr_init(DB_HANDLE_ERROR), -1); });
  EXPECT_NE(err.find("_ui_mgr_init - Failed to add resource DB node"), std::string::npos) << err;
  EXPECT_EQ(err.find("instance DB node"), std::string::npos) << err;
  EXPECT_EQ(_ui_mgr_get_resource_db(), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_instance_db_root(), DB_HANDLE_ERROR);
}

TEST_F(MgrDbTest, TheDesktopIsTheFirstDeviceOfTheInstanceDatabase) {
  ASSERT_EQ(_ui_krn_init_attr_db(ui_), 0);
  ASSERT_EQ(_ui_mgr_init(ui_), 0);
  _ui_krn_set_class_parent(db_add_subkey(ui_, "UI_CLASS", DB_STORAGE_PLAIN));
  ASSERT_EQ(_ui_krn_init_classes(), 0);
  const DBHandle desktop = _ui_krn_get_desktop();
  ASSERT_NE(desktop, DB_HANDLE_ERROR);
  EXPECT_EQ(db_first_subkey(_ui_mgr_get_instance_db()), desktop);
  EXPECT_STREQ(db_key_name(desktop), "UI Desktop");
  EXPECT_EQ(_ui_krn_get_class_id(desktop), 0);
}

// ---- Walks ------------------------------------------------------------------------------

// Records the names visited; answers per name through a callback.
struct WalkLog {
  std::vector<std::string> names;
  std::function<int(DBHandle, const std::string&)> answer;
  std::string skip;
  static int visit(DBHandle key, void* data) {
    auto* log = static_cast<WalkLog*>(data);
    const std::string name = db_key_name(key);
    log->names.push_back(name);
    return log->answer ? log->answer(key, name) : 1;
  }
  static int filter(DBHandle key, void* data) {
    return static_cast<WalkLog*>(data)->skip == db_key_name(key) ? 1 : 0;
  }
  std::string order() const {
    std::string out;
    for (const std::string& n : names) out += n + " ";
    return out;
  }
};

class MgrWalkTest : public MgrDbTest {
 protected:
  void SetUp() override {
    MgrDbTest::SetUp();
    // a { b { d e } x c }
    a_ = db_add_subkey(ui_, "a", DB_STORAGE_PLAIN);
    b_ = db_add_subkey(a_, "b", DB_STORAGE_PLAIN);
    db_add_subkey(b_, "d", DB_STORAGE_PLAIN);
    db_add_subkey(b_, "e", DB_STORAGE_PLAIN);
    db_add_subkey(a_, "x", DB_STORAGE_PLAIN);
    db_add_subkey(a_, "c", DB_STORAGE_PLAIN);
  }
  DBHandle a_ = 0, b_ = 0;
};

TEST_F(MgrWalkTest, DescendingVisitsParentsFirstAndObeysTheVisitsAnswers) {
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
         db_del_key(db_subkey_by_name(db_parent_key(key), "b"));
         return 3;
       },
       "a b d e x x c ", 0, nullptr},
      {"the visited key deleted, its successor next",
       "",
       [](DBHandle key, const std::string& n) {
         if (n != "x") return 1;
         db_del_key(key);
         return 2;
       },
       "a b d e x c ", 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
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
    EXPECT_EQ(found, row.found != nullptr ? db_key_by_name(row.found) : DB_HANDLE_ERROR);
  }
}

TEST_F(MgrWalkTest, AKeyLeftInPlaceAfterNoDescentIsNotWalkedTwice) {
  WalkLog log;
  log.answer = [](DBHandle, const std::string& n) { return n == "x" ? 2 : 1; };
  const std::string err =
      uir_stderr_of([&] { EXPECT_EQ(_ui_mgr_descend_database(a_, nullptr, nullptr, WalkLog::visit, &log), 0); });
  EXPECT_EQ(log.order(), "a b d e x c ");
  EXPECT_NE(err.find("_ui_mgr_descend_database: already processed subkey - ignoring 'x'"), std::string::npos) << err;
}

TEST_F(MgrWalkTest, SearchesVisitChildrenFirst) {
  struct Row {
    bool reverse;
    std::string stop_at;
    int stop_answer;
    std::string order;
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
    int status = 7;
    const DBHandle hit = row.reverse ? _ui_mgr_search_tree_reverse(a_, nullptr, WalkLog::visit, &log, &status)
                                     : _ui_mgr_search_tree(a_, nullptr, WalkLog::visit, &log, &status);
    EXPECT_EQ(log.order(), row.order) << row.stop_at;
    EXPECT_EQ(status, row.status) << row.stop_at;
    EXPECT_EQ(hit == DB_HANDLE_ERROR ? "" : db_key_name(hit), row.stop_at);
    if (!row.reverse) {
      WalkLog again;
      again.answer = log.answer;
      EXPECT_EQ(_ui_mgr_apply_to_tree(a_, nullptr, WalkLog::visit, &again), row.status == -1 ? -1 : 0);
    }
  }
}

TEST_F(MgrWalkTest, AReverseSearchMayDeleteWhatItVisits) {
  WalkLog log;
  log.answer = [this](DBHandle key, const std::string&) {
    if (key != a_) db_del_key(key);
    return 1;
  };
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
  std::string err = uir_stderr_of([&] { EXPECT_EQ(_ui_mgr_first_device(), DB_HANDLE_ERROR); });
  EXPECT_NE(err.find("_ui_mgr_first_device - could not find any UI devices"), std::string::npos) << err;
  _ui_krn_set_class_parent(db_add_subkey(ui_, "UI_CLASS", DB_STORAGE_PLAIN));
  ASSERT_EQ(_ui_krn_init_classes(), 0);
  const DBHandle root = _ui_mgr_get_instance_db();
  const DBHandle desktop = _ui_krn_get_desktop();
  const auto add = [&](DBHandle parent, const char* name, int class_id, DBHandle device) {
    const DBHandle k = db_add_subkey(parent, name, DB_STORAGE_PLAIN);
    EXPECT_NE(db_add_value(k, UI_CLASS_ID_ATTR, DB_TYPE_INT8, reinterpret_cast<const void*>(intptr_t{class_id}), 0),
              DB_HANDLE_ERROR);
    EXPECT_NE(db_add_value(k, 737, DB_TYPE_INT32, reinterpret_cast<const void*>(intptr_t(int(device))), 0),
              DB_HANDLE_ERROR);
    return k;
  };
  const DBHandle dialog = add(root, "dlg", 4, DB_HANDLE_ERROR);
  db_modify_value_by_name(dialog, 737, reinterpret_cast<const void*>(intptr_t(int(dialog))), 0);
  const DBHandle button = add(dialog, "ok", 20, dialog);
  add(root, "loose", 20, DB_HANDLE_ERROR);
  const DBHandle layout = add(root, "panel", 11, DB_HANDLE_ERROR);
  const DBHandle resource = db_add_subkey(_ui_mgr_get_resource_db(), "res", DB_STORAGE_PLAIN);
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
  ASSERT_EQ(_ui_mgr_get_devices(&devices), 2);
  EXPECT_EQ(devices[0], dialog);
  EXPECT_EQ(devices[1], layout);
  std::free(devices);
  EXPECT_EQ(_ui_mgr_first_device(), dialog);
  EXPECT_EQ(_ui_mgr_next_device(dialog), layout);
  EXPECT_EQ(_ui_mgr_next_device(layout), DB_HANDLE_ERROR);
}

TEST_F(MgrDbTest, OnlyAVisibleScrolledLayoutIsAScrolledLayoutParent) {
  ASSERT_EQ(_ui_krn_init_attr_db(ui_), 0);
  ASSERT_EQ(_ui_mgr_init(ui_), 0);
  _ui_krn_set_class_parent(db_add_subkey(ui_, "UI_CLASS", DB_STORAGE_PLAIN));
  ASSERT_EQ(_ui_krn_init_classes(), 0);
  const DBHandle root = _ui_mgr_get_instance_db();
  const auto add = [&](DBHandle parent, const char* name, int class_id, int visible) {
    const DBHandle k = db_add_subkey(parent, name, DB_STORAGE_PLAIN);
    if (class_id >= 0)
      db_add_value(k, UI_CLASS_ID_ATTR, DB_TYPE_INT8, reinterpret_cast<const void*>(intptr_t{class_id}), 0);
    if (visible >= 0) db_add_value(k, 3, DB_TYPE_INT1, reinterpret_cast<const void*>(intptr_t{visible}), 0);
    return k;
  };
  const DBHandle dialog = add(root, "dlg", 4, 1);
  const DBHandle shown = add(dialog, "shown", 24, 1);
  const DBHandle hidden = add(dialog, "hidden", 24, 0);
  const DBHandle plain = add(dialog, "plain", 11, 1);
  const DBHandle classless = add(dialog, "classless", -1, 1);
  const DBHandle sub = add(shown, "sub", 24 | UI_SUB_COMPONENT_BIT, 1);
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
  std::string err = uir_stderr_of([&] { EXPECT_EQ(_remove_dialog_from_global_hash(1), -1); });
  EXPECT_NE(err.find("_remove_dialog_from_global_hash: Could not inquire global hash table"), std::string::npos)
      << err;
  ASSERT_EQ(_ui_krn_global_device_hash_init(), 0);
  const DBHandle root = _ui_mgr_get_instance_db();
  const DBHandle first = db_add_subkey(root, "dlg", DB_STORAGE_PLAIN);
  const DBHandle second = db_add_subkey(root, "other", DB_STORAGE_PLAIN);
  EXPECT_EQ(_add_dialog_to_global_hash(first), 0);
  EXPECT_EQ(_add_dialog_to_global_hash(second), 0);
  EXPECT_EQ(_ui_krn_global_device_hash_find("dlg"), first);
  EXPECT_EQ(_ui_krn_global_device_hash_find("other"), second);
  EXPECT_EQ(_ui_krn_global_device_hash_find("none"), DB_HANDLE_ERROR);
  EXPECT_EQ(_remove_dialog_from_global_hash(first), 0);
  EXPECT_EQ(_ui_krn_global_device_hash_find("dlg"), DB_HANDLE_ERROR);
  EXPECT_EQ(_ui_krn_global_device_hash_find("other"), second);
}

}  // namespace
