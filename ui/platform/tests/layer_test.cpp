// The back end is linked in: its rows of the window layer are in place from
// the program's start, without the toolkit's start, and the layers'
// install puts them back after a withdrawal.
#include <gtest/gtest.h>

#include "uikernel/layers.h"
#include "uikernel/window_upcalls.h"
#include "uiplatform/uint.h"

namespace {

TEST(BackEndLayer, ItsRowsAreInPlaceWithoutAStartAndComeBackAtTheLayersInstall) {
  ASSERT_NE(ui_layer_find("platform"), nullptr);
  EXPECT_EQ(ui_layer_find("resources"), nullptr);  // not linked into this program
  const ui_window_upcalls& rows = ui_window_upcalls_current();
  EXPECT_EQ(rows.open, _uint_open);
  EXPECT_EQ(rows.get_app_window, _uint_get_app_window);
  EXPECT_EQ(rows.post_quit, _uint_post_quit);
  ui_window_upcalls withdrawn{};
  withdrawn.open = rows.open;
  ui_window_upcalls_withdraw(withdrawn);
  EXPECT_NE(ui_window_upcalls_current().open, _uint_open);
  EXPECT_EQ(ui_window_upcalls_current().get_app_window, _uint_get_app_window);
  ui_layers_install();
  EXPECT_EQ(ui_window_upcalls_current().open, _uint_open);
}

}  // namespace
