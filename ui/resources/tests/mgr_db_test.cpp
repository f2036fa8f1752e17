// The manager's roots and how the kernel reaches them.
#include <gtest/gtest.h>

#include <string>

#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/mgr_neighbour.h"
#include "uir_test_support.h"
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

}  // namespace
