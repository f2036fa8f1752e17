// The kernel's tables under "UI" with the class database registered through
// fixture providers: a superclass that installs recording methods and the
// generic lists, and per-class set-ups that record their calls.
#pragma once

#include <string>
#include <vector>

#include "uik_test_support.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/mgr_upcalls.h"

/// The set-up calls the fixture providers saw, as "super:<class>" and
/// "class:<class>".
inline std::vector<std::string>& uik_setup_calls() {
  static std::vector<std::string> calls;
  return calls;
}

inline int uik_super_modify(DBHandle, int, const void*, int) { return 0; }
inline int uik_super_inquire(DBHandle, int, void*, int*) { return 0; }
inline int uik_class_destroy(DBHandle) { return 0; }

/// The superclass fixture: three methods and two operations.
inline int uik_superclass_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*,
                                ui_instance_methods* m) {
  uik_setup_calls().push_back(std::string("super:") + db_key_name(class_key));
  m->modify = uik_super_modify;
  m->inquire = uik_super_inquire;
  static const int operations[] = {2001, 2000};
  return _ui_krn_add_action_attrs(class_key, operations, 2);
}

/// A class's own set-up: adds destroy and keeps the superclass's methods.
inline int uik_class_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*,
                           ui_instance_methods* m) {
  uik_setup_calls().push_back(std::string("class:") + db_key_name(class_key));
  m->destroy = uik_class_destroy;
  return 0;
}

/// The "UI" key with the attribute table, "UI_CLASS" as the class parent
/// and an instance database root handed to the kernel as the manager's.
class UikClassTest : public UikDbTest {
 protected:
  void SetUp() override {
    UikDbTest::SetUp();
    ui_ = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_attr_db(ui_), 0);
    classes_ = db_add_subkey(ui_, "UI_CLASS", DB_STORAGE_PLAIN);
    instances() = db_add_subkey(ui_, "UI_INSTANCE_DB", DB_STORAGE_PLAIN);
    ui_mgr_upcalls mgr{};
    mgr.instance_db_root = [] { return instances(); };
    saved_mgr_ = ui_mgr_upcalls_install(mgr);
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(classes_);
    uik_setup_calls().clear();
  }
  void TearDown() override {
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    _ui_krn_set_superclass_provider(nullptr);
    for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, nullptr);
    ui_mgr_upcalls_install(saved_mgr_);
    UikDbTest::TearDown();
  }

  /// Every built-in class (but ExternalFile) gets the fixture set-up.
  static void provide_all() {
    _ui_krn_set_superclass_provider(uik_superclass_setup);
    for (int id = 0; id < UI_BUILTIN_CLASSES - 1; ++id) _ui_krn_set_class_provider(id, uik_class_setup);
  }

  static DBHandle& instances() {
    static DBHandle root = DB_HANDLE_ERROR;
    return root;
  }

  DBHandle ui_ = 0, classes_ = 0;
  ui_mgr_upcalls saved_mgr_{};
};
