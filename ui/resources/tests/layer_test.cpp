// The resource layer is linked in: its rows are in place from the
// program's start, without the toolkit's start, and the layers' install
// puts them back after a withdrawal.
#include <gtest/gtest.h>

#include "uikernel/global_upcalls.h"
#include "uikernel/layers.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/window_upcalls.h"
#include "uiresources/cmd_execute.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/instances.h"
#include "uiresources/key_table.h"
#include "uiresources/tools.h"
#include "uiresources/trail.h"
#include "uiresources/trailcoord.h"

namespace {

// Checks the resource layer's rows in three upcall tables and in the tools table, then follows a
// single row through a withdrawal and a fresh install. The checks come before anything is
// installed here, so what they see was put in place before the test began. The row must be gone
// before the install is called, otherwise its return would prove nothing.
TEST(ResourceLayer, ItsRowsAreInPlaceWithoutAStartAndComeBackAtTheLayersInstall) {
  ASSERT_NE(ui_layer_find("resources"), nullptr);
  const ui_resources_upcalls& rows = ui_resources_upcalls_current();
  EXPECT_EQ(rows.trail_reading, _ui_is_reading_trail);
  EXPECT_EQ(rows.tc_line_number, tc_line_number);
  EXPECT_EQ(rows.mgr_destroy_everything, _ui_mgr_destroy_everything);
  EXPECT_EQ(ui_global_upcalls_current().trail_set_input_file, _ui_trail_set_input_file);
  EXPECT_EQ(ui_global_upcalls_current().open_spy, _ui_spy_open);
  EXPECT_EQ(ui_window_upcalls_current().accelerator, _ui_krn_accelerator);
  EXPECT_EQ(ui_window_upcalls_current().has_accelerator, _ui_krn_has_accelerator);
  EXPECT_EQ(ui_window_upcalls_current().palette_update, _uicmd_palette_update_interface);
  EXPECT_EQ(uit()._ui_krn_create_instance, _ui_krn_create_instance);
  ui_resources_upcalls_withdraw(rows);
  // Compared as unequal rather than with null, so the check holds whatever stands in the row after
  // the withdrawal.
  EXPECT_NE(ui_resources_upcalls_current().trail_reading, _ui_is_reading_trail);
  ui_layers_install();
  EXPECT_EQ(ui_resources_upcalls_current().trail_reading, _ui_is_reading_trail);
}

}  // namespace
