// A component of the Tree's class in display type 0 with the attributes the
// Tree's model reads, until the Tree class registers its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/genclass.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"

namespace tree_fixture {

constexpr int kTreeClass = 36;

inline DBHandle& instances() {
  static DBHandle key = DB_HANDLE_ERROR;
  return key;
}

inline const char* options(const char* name) {
  return std::string(name) == "UI_MSG_AUDIENCE" ? "HOOKWORM" : nullptr;
}

inline int tree_setup(DBHandle class_key, ui_class_part_a*, ui_class_part_b*, ui_instance_methods*) {
  static const ui_attr_default list[] = {{109, 0}, {110, 0}, {111, 0}, {112, 0}, {164, 0},
                                         {165, 0}, {505, 0}, {540, 0}, {331, 0}, {526, 0}, {232, 0},
                                         {233, 0}, {316, 0}, {373, 0}, {366, 0}, {443, 0}, {465, 0}, {541, 0},
                                         // pointer input and the Select dispatch
                                         {53, 0}, {72, 0}, {76, 1}, {138, 0}, {171, 0}, {172, 0}, {178, 0}, {180, 0},
                                         {267, 0}, {344, 0}, {355, 0}, {423, 0}, {496, 0}, {542, 0},
                                         {560, 0}, {576, 0}, {641, 0}, {656, 0},
                                         // realizing, the Tree's data, a scroll bar's value and state, the highlight
                                         {747, 0}, {640, 0}, {115, 0}, {40, 0}, {3, 1}, {5, 1},
                                         // the header strip of a managed Tree
                                         {313, 0}, {149, 0}, {151, 0}, {290, 0},
                                         // a scroll bar's range, page and redraw
                                         {117, 0}, {127, 0}, {248, 0}, {137, 1},
                                         // panes and placing the bars
                                         {70, 0}, {71, 0}, {88, 0}, {365, 0},
                                         {150, 0}, {152, 0}, {340, 1}, {751, 0}, {UI_ATTR_LIST_END, 0}};
  if (_ui_genclass_kernel_attrs(class_key) != 0) return -1;
  // Asked before an action is delivered (whether it takes the focus).
  static const int operations[] = {2137};
  _ui_krn_add_action_attrs(class_key, operations, 1);
  return _ui_create_genclass_attrs(class_key, list);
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
    _ui_krn_set_class_provider(kTreeClass, tree_setup);
    before_classes();
    ASSERT_EQ(_ui_krn_init_classes(), 0);
    tree_ = _ui_create_genclass_resource(_ui_krn_class_key_by_id(kTreeClass), instances(), "tree", DB_HANDLE_ERROR);
    ASSERT_NE(tree_, DB_HANDLE_ERROR);
  }
  void TearDown() override {
    _ui_krn_reset_classes();
    _ui_krn_set_class_parent(DB_HANDLE_ERROR);
    _ui_krn_set_class_provider(kTreeClass, nullptr);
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
