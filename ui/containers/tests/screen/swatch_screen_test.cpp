// Swatches, a component class of the application's own, as a person sees
// them: the toolkit starts as a program starts it (its start installs the
// layers' rows), the class registers through the global operation, and a
// swatch with children the application adds and places shows on an Xvfb
// server of the test's own, with windows or, in a second run, windowless
// views. Judged from the server's pixels, kept as PNGs beside the output.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "plat/present.h"
#include "plat/window.h"
#include "swatch_class.h"
#include "mode_screen.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/colors.h"
#include "uiplatform/services.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"
#include "uiresources/mgr_devices.h"

namespace {

// Colours of the toolkit's own: the flag, then blue, green and red bytes.
constexpr int kRed = 0x010000FF, kGreen = 0x0100C000, kBlue = 0x01FF0000, kGrey = 0x01808080;

struct Child {
  const char* name;
  int color;
  int on_top;
  int x, y, width, height;
};
// The one on top is added first: AlwaysOnTop, not the order, keeps it in
// front of the one it overlaps.
const Child kChildren[] = {
    {"top", kGreen, 1, 40, 20, 60, 40},
    {"low", kBlue, 0, 10, 10, 60, 40},
    {"see", 255, 0, 5, 55, 30, 20},  // the swatch's own background shows
    {"clear", kGrey, 0, 85, 62, 30, 15},
};

void swatches_on_screen(bool views) {
  start_in_mode(views, "uicontainers_swatch_screen_tests", "ZvSwatches", "zvswatches");
  if (!started_in_mode()) return;
  ASSERT_GE(swatch::register_swatch(), UI_BUILTIN_CLASSES);
  const std::string text = "(Dialog swatches (Components (Swatch s)) (Resources (.Label \"Swatches\") (.X_Pos 100)"
                           " (.Y_Pos 100) (s.BackgroundColor " + std::to_string(kRed) +
                           ") (.Layout (Grid (Rows 1) (Cols 1) s))))";
  const DBHandle dialog = _ui_mgr_create_device_from_string("swatches", "swatches", text.c_str(), 0);
  ASSERT_NE(dialog, DB_HANDLE_ERROR);
  const DBHandle s = _ui_krn_find_in_device(dialog, "s");
  ASSERT_NE(s, DB_HANDLE_ERROR);
  for (const Child& c : kChildren) {
    ASSERT_EQ(_ui_krn_class_do_operation(s, UI_add_component_Op, c.name, "Swatch", UI_background_color_Attr, c.color,
                                         UI_always_on_top_Attr, c.on_top, 0),
              0)
        << c.name;
    swatch::places()[c.name] = {c.x, c.y, c.width, c.height};
  }
  ASSERT_EQ(_ui_mgr_manage("swatches"), 0);
  HWND shown_in = window_of(dialog);
  ASSERT_NE(shown_in, nullptr);
  ASSERT_TRUE(zvt::run_until_drawn(shown_in));
  ASSERT_EQ(_ui_sysdep_index(), views ? 4 : 2);
  ASSERT_EQ(_ui_attr_retrieve_int(s, UI_width_Attr), swatch::kWidth);
  const POINT at = origin(s);
  const std::string mode = views ? "views" : "windows";
  const auto shot = [&](const char* what) {
    return g_x.shot(at.x, at.y, swatch::kWidth, swatch::kHeight,
                    std::string(ZV_SCREEN_DIR) + "/swatch_" + mode + "_" + what + ".png");
  };
  const zvt::ScreenShot stacked = shot("stacked");
  ASSERT_FALSE(stacked.rgb.empty());
  EXPECT_EQ(stacked.translucent, 0);
  struct Probe {
    const char* where;
    int x, y;
    int color;
  } const probes[] = {
      {"the swatch", 112, 5, kRed},         {"top alone", 95, 55, kGreen}, {"top over low", 50, 30, kGreen},
      {"low alone", 15, 15, kBlue},         {"low's corner", 69, 19, kBlue}, {"see", 20, 65, kRed},
      {"clear", 100, 70, kGrey},
  };
  for (const Probe& pr : probes) {
    EXPECT_EQ(stacked.pixel(at.x + pr.x, at.y + pr.y), shown(pr.color)) << pr.where;
  }
  // BackgroundColor -1 erases nothing: what was drawn stays.
  const DBHandle clear = db_subkey_by_name(s, "clear");
  ASSERT_NE(clear, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_class_modify(clear, UI_background_color_Attr, -1, 0), 0);
  ASSERT_TRUE(zvt::run_until_drawn(shown_in));
  const zvt::ScreenShot unerased = shot("unerased");
  ASSERT_FALSE(unerased.rgb.empty());
  if (views) {
    // A view is drawn afresh: one that draws nothing shows neither its old
    // colour nor the swatch behind it.
    EXPECT_NE(unerased.pixel(at.x + 100, at.y + 70), shown(kGrey));
    EXPECT_NE(unerased.pixel(at.x + 100, at.y + 70), shown(kRed));
  } else {
    EXPECT_EQ(unerased.pixel(at.x + 100, at.y + 70), shown(kGrey));
  }
  // Raised to the top, low goes in front of top, and stays there through
  // the placing of every child that follows a resize.
  ASSERT_EQ(_ui_krn_class_modify(db_subkey_by_name(s, "low"), UI_always_on_top_Attr, 1, 0), 0);
  ASSERT_EQ(_ui_krn_resize(s, _ui_attr_retrieve_int(s, UI_x_Attr), _ui_attr_retrieve_int(s, UI_y_Attr),
                           swatch::kWidth, swatch::kHeight),
            0);
  ASSERT_TRUE(zvt::run_until_drawn(shown_in));
  const zvt::ScreenShot raised = shot("raised");
  ASSERT_FALSE(raised.rgb.empty());
  EXPECT_EQ(raised.pixel(at.x + 50, at.y + 30), shown(kBlue));
  EXPECT_EQ(raised.pixel(at.x + 95, at.y + 55), shown(kGreen));
  _ui_mgr_unmanage("swatches");
  _ui_krn_destroy_tree(dialog);
  _ui_msg_destroy_dialog_resource("swatches");
  plat::present_flush();
  _ui_terminate();
  g_x.stop();
}

TEST(SwatchOnScreen, WindowsStackTheChildrenWithAlwaysOnTopInFront) { swatches_on_screen(false); }
TEST(SwatchOnScreen, ViewsStackTheChildrenWithAlwaysOnTopInFront) { swatches_on_screen(true); }

}  // namespace
