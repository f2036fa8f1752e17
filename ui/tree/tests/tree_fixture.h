// A component of the Tree class, registered as the class registers itself
// on the superclass, in display type 0 without the toolkit's start: the
// model's tests build its graph and data by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/genclass.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uicomponents/superclass.h"
#include "uitree/tree_class.h"

namespace tree_fixture {

constexpr int kTreeClass = 36;

inline DBHandle& instances() {
  static DBHandle key = DB_HANDLE_ERROR;
  return key;
}

inline const char* options(const char* name) {
  return std::string(name) == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
}

// The Tree class as it registers itself, on the kernel's own attributes,
// with the values of the stand-in scroll bars its tests make of it.
inline int tree_setup(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b, ui_instance_methods* m) {
  static const ui_attr_default bars[] = {{UI_integer_Attr, 0},        {UI_max_integer_Attr, 0},
                                         {UI_intervals_Attr, 0},      {UI_page_intervals_Attr, 0},
                                         {UI_redraw_Attr, 1},         {UI_managed_Attr, 0},
                                         {UI_ATTR_LIST_END, 0}};
  if (_ui_genclass_kernel_attrs(class_key) != 0) return -1;
  if (_ui_tree_get_methods(class_key, a, b, m) != 0) return -1;
  return _ui_create_genclass_attrs(class_key, bars);
}

class TreeComponent : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
    const DBHandle classes = db_add_subkey(ui, "UI_CLASS", DB_STORAGE_PLAIN);
    instances() = db_add_subkey(ui, "_UI_INSTANCE_DB", DB_STORAGE_PLAIN);
    ui_mgr_upcalls mgr{};
    mgr.instance_db_root = [] { return instances(); };
    saved_mgr_ = ui_mgr_upcalls_install(mgr);
    ui_platform_upcalls p{};
    p._ui_getenv_hidden = options;
    saved_platform_ = ui_platform_upcalls_install(p);
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(classes);
    _ui_krn_set_superclass_provider(_ui_superclass_get_methods);
    _ui_krn_set_class_provider(kTreeClass, tree_setup);
    before_classes();
    ASSERT_EQ(_ui_krn_init_classes(), 0);
    tree_ = _ui_create_genclass_resource(_ui_krn_class_key_by_id(kTreeClass), instances(), "tree", DB_HANDLE_ERROR);
    ASSERT_NE(tree_, DB_HANDLE_ERROR);
    // The model's tests place every bar they ask for, and start with no
    // Select pending that would close a dialog.
    put(UI_scroll_bars_when_needed_Attr, 0);
    put(UI_closing_Attr, 0);
  }
  void TearDown() override {
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    _ui_krn_set_class_provider(kTreeClass, nullptr);
    _ui_krn_set_superclass_provider(nullptr);
    ui_platform_upcalls_install(saved_platform_);
    ui_mgr_upcalls_install(saved_mgr_);
    db_terminate();
  }
  /// What a fixture adds to the class set-up.
  virtual void before_classes() {}
  void put(int id, int value) {
    _ui_attr_modify_int(tree_, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
  }

  DBHandle tree_ = DB_HANDLE_ERROR;
  ui_mgr_upcalls saved_mgr_{};
  ui_platform_upcalls saved_platform_{};
};

}  // namespace tree_fixture
