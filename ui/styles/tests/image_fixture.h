// The image tests' fixture: the kernel's colour and image databases and the
// system colours, made anew for each case.
#pragma once

#include <gtest/gtest.h>

#include "testkit/capture.h"
#include "uikernel/db.h"
#include "uikernel/images.h"
#include "uiplatform/colors.h"
#include "uistyles/images.h"

namespace image_tests {

class ImageDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    const DBHandle kernel = db_add_subkey(ui, "UI_KERNEL", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_color_db(kernel), 0);
    ASSERT_EQ(_ui_krn_init_image_db(kernel), 0);
    zvt::CaptureStd quiet(2);
    ASSERT_EQ(_ui_color_init_system(), 0);
  }
  void TearDown() override {
    _ui_image_terminate();
    _ui_color_reset();
    db_terminate();
  }
};

}  // namespace image_tests
