// The upcall tables: an install sets only the rows it is given, so that the
// owners of different rows of one table both hold; a withdrawal puts the
// fallback back into its rows only; the table an install returns restores
// what was in place; the neutral table tells the rows that answer neutrally
// from those with a default. And the layers a program links register
// themselves, install their rows at once and again at every
// ui_layers_install.
#include <gtest/gtest.h>

#include "uik_test_support.h"
#include "uikernel/actions.h"
#include "uikernel/compiled_upcalls.h"
#include "uikernel/event_loop.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/layers.h"
#include "uikernel/start_upcalls.h"
#include "uikernel/window_upcalls.h"

namespace {

UINT_PTR owner_a_timer(UINT, ui_timer_fn, void*) { return 41; }
int owner_b_scale(int pixels) { return pixels * 2; }
int owner_b_delay() { return 350; }
int trail_owner_output(int) { return 7; }
int owner_resolve(DBHandle) { return 0; }
int owner_focus_note(DBHandle) { return 0; }

TEST(UpcallTables, TwoOwnersPartialInstallsBothHold) {
  const ui_window_upcalls saved = ui_window_upcalls_current();
  ui_window_upcalls a{};
  a.timer_add = owner_a_timer;
  ui_window_upcalls_install(a);
  ui_window_upcalls b{};
  b.display_scale = owner_b_scale;
  b.menu_show_delay = owner_b_delay;
  const ui_window_upcalls before_b = ui_window_upcalls_install(b);
  EXPECT_EQ(before_b.timer_add, owner_a_timer);
  // Each owner's rows hold; rows nobody installed keep their neutral answer.
  EXPECT_EQ(uiw_timer_add(10, nullptr, nullptr), 41u);
  EXPECT_EQ(uiw_display_scale(100), 200);
  EXPECT_EQ(uiw_menu_show_delay(), 350);
  EXPECT_EQ(uiw_get_app_window(), nullptr);
  // Withdrawing the second owner's rows leaves the first owner's.
  ui_window_upcalls_withdraw(b);
  EXPECT_EQ(uiw_display_scale(100), 100);
  EXPECT_EQ(uiw_menu_show_delay(), 0);
  EXPECT_EQ(uiw_timer_add(10, nullptr, nullptr), 41u);
  // The table an install returned puts everything back.
  ui_window_upcalls_install(saved);
  EXPECT_EQ(ui_window_upcalls_current().timer_add, saved.timer_add);
  EXPECT_EQ(ui_window_upcalls_current().display_scale, saved.display_scale);
}

// The kernel's own rows of the global table and the trail layer's were two
// installs of one table; neither undoes the other.
TEST(UpcallTables, KernelRowsAndAnotherOwnersRowsOfTheGlobalTableBothHold) {
  const ui_global_upcalls saved = ui_global_upcalls_current();
  _ui_krn_install_rows();
  ui_global_upcalls trail{};
  trail.trail_set_output_enabled = trail_owner_output;
  ui_global_upcalls_install(trail);
  _ui_krn_install_rows();
  EXPECT_EQ(uig_trail_set_output_enabled(1), 7);
  ASSERT_EQ(uig_set_idle_delay(250), 0);
  EXPECT_EQ(uig_idle_delay(), 250);
  EXPECT_EQ(_ui_krn_get_idle_delay(), 250);
  _ui_krn_loop_reset();
  ui_global_upcalls_install(saved);
}

// A table whose rows are null while no owner is there: a withdrawal makes
// them null again.
TEST(UpcallTables, RowsWithoutANeutralFunctionAreNullAgainWhenWithdrawn) {
  EXPECT_EQ(db_compiled_upcalls_fallback().resolve, nullptr);
  const db_compiled_upcalls saved = db_compiled_upcalls_current();
  db_compiled_upcalls rows{};
  rows.resolve = owner_resolve;
  db_compiled_upcalls_install(rows);
  EXPECT_EQ(db_compiled_upcalls_current().resolve, owner_resolve);
  EXPECT_EQ(db_compiled_upcalls_current().write_grid, saved.write_grid);
  db_compiled_upcalls_withdraw(rows);
  EXPECT_EQ(db_compiled_upcalls_current().resolve, nullptr);
  db_compiled_upcalls_install(saved);
}

// A row answers neutrally while its function in place is the one in the
// neutral table; a row with a default is null there, so it never does, and
// a row that is null while absent is null in both.
TEST(UpcallTables, TheNeutralTableHoldsOnlyTheNeutralRowsFallbacks) {
  const ui_window_upcalls saved = ui_window_upcalls_current();
  const ui_window_upcalls fallback = ui_window_upcalls_fallback();
  const ui_window_upcalls neutral = ui_window_upcalls_neutral();
  ASSERT_NE(neutral.display_scale, nullptr);
  EXPECT_EQ(neutral.display_scale, fallback.display_scale);
  EXPECT_EQ(neutral.focus_note, nullptr);
  EXPECT_NE(fallback.focus_note, nullptr);
  EXPECT_EQ(ui_start_upcalls_fallback().destroy_devices, _ui_krn_terminate);
  EXPECT_EQ(ui_start_upcalls_neutral().destroy_devices, nullptr);
  EXPECT_EQ(db_compiled_upcalls_neutral().resolve, nullptr);

  ui_window_upcalls rows{};
  rows.display_scale = owner_b_scale;
  rows.focus_note = owner_focus_note;
  ui_window_upcalls_withdraw(rows);
  EXPECT_EQ(ui_window_upcalls_current().display_scale, neutral.display_scale);
  EXPECT_NE(ui_window_upcalls_current().focus_note, neutral.focus_note);
  EXPECT_EQ(ui_window_upcalls_current().focus_note, fallback.focus_note);
  ui_window_upcalls_install(rows);
  EXPECT_NE(ui_window_upcalls_current().display_scale, neutral.display_scale);
  ui_window_upcalls_install(saved);
}

int g_installs = 0;
int layer_scale(int pixels) { return pixels + 1; }
void test_layer_install() {
  ++g_installs;
  ui_window_upcalls rows{};
  rows.display_scale = layer_scale;
  ui_window_upcalls_install(rows);
}
ui_layer g_test_layer = {"upcalls test", test_layer_install, nullptr};

TEST(UpcallTables, ALayerInstallsItsRowsWhenItRegistersAndAtEveryInstallOfTheLayers) {
  const ui_window_upcalls saved = ui_window_upcalls_current();
  ASSERT_EQ(ui_layer_register(&g_test_layer), 1);
  EXPECT_EQ(ui_layer_register(&g_test_layer), 0);
  EXPECT_EQ(g_installs, 1);
  EXPECT_EQ(ui_layer_find("upcalls test"), &g_test_layer);
  EXPECT_EQ(ui_layer_find("no such layer"), nullptr);
  EXPECT_EQ(uiw_display_scale(10), 11);
  // A test or an owner's end withdrew the row; the layers' install puts it
  // back, so that no neutral answer stands in for a layer linked in.
  ui_window_upcalls rows{};
  rows.display_scale = layer_scale;
  ui_window_upcalls_withdraw(rows);
  EXPECT_EQ(uiw_display_scale(10), 10);
  ui_layers_install();
  EXPECT_EQ(g_installs, 2);
  EXPECT_EQ(uiw_display_scale(10), 11);
  ui_window_upcalls_install(saved);
}

}  // namespace
