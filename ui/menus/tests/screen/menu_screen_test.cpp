// A posted menu as a person sees it. The toolkit starts as a program
// starts it; a dialog made from resource text shows on an Xvfb server
// through the X11 presenter, a menu of its device is posted over it, its
// cascade opens the submenu from the keyboard, and all are judged from the
// server's own pixels and its stacking (xprobe), whose screenshots stay
// beside the test's output.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiresources/mgr_devices.h"

namespace {

using zvt::run_until_drawn;
using zvt::window_of;

zvt::XServer g_x;
bool g_shown = false, g_toolkit = false;

// The screen's pixels in r, kept as a PNG in the test's build directory;
// every pixel of the shot is opaque.
zvt::ScreenShot screen(const RECT& r, const std::string& name) {
  const zvt::ScreenShot shot = g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top,
                                        std::string(ZV_SCREEN_DIR) + "/" + name + ".png");
  EXPECT_EQ(shot.translucent, 0) << name;
  return shot;
}

// Ink on a light face inside the rectangle of the screen.
int ink_in(const zvt::ScreenShot& s, const RECT& r) {
  const zvt::Look l = zvt::look_of(s, r);
  return zvt::brightness(l.face) >= 450 ? l.ink : 0;
}

const char* const kText =
    "(Dialog edit (Components (Label name) (Menu actions))\n"
    " (Resources (.Label \"Edit part\") (.X_Pos 100) (.Y_Pos 100) (name.Label \"Name of the "
    "part\")))\n"
    "(MenuPane actions (Components (PushButton cut) (PushButton copy) (Separator rule) (PushButton "
    "paste) (CascadeButton more extra))\n"
    " (Resources (cut.Label \"Cut\") (copy.Label \"Copy\") (paste.Label \"Paste\")\n"
    "  (more.Label \"More\")))\n"
    "(MenuPane extra (Components (PushButton front) (PushButton back))\n"
    " (Resources (front.Label \"Bring to front\") (back.Label \"Send to back\")))\n"
    "(MenuPane lonely (Components (Label above) (PushButton amid) (Label below))\n"
    " (Resources (above.Label \"Notes\") (amid.Label \"Only choice\") (below.Label \"More notes\")))\n";

// The ink of each named item in its band of rows of the shot of r.
void expect_items_shown(DBHandle dialog, const RECT& r, const zvt::ScreenShot& s,
                        std::initializer_list<const char*> names) {
  const int w = r.right - r.left;
  for (const char* name : names) {
    const DBHandle item = _ui_krn_find_in_device(dialog, name);
    ASSERT_NE(item, DB_HANDLE_ERROR);
    const int top = _ui_attr_retrieve_int(item, UI_y_Attr),
              height = _ui_attr_retrieve_int(item, UI_height_Attr);
    const int left = _ui_attr_retrieve_int(item, UI_x_Attr),
              width = _ui_attr_retrieve_int(item, UI_width_Attr);
    ASSERT_GT(height, 0) << name;
    ASSERT_LE(top + height, r.bottom - r.top) << name;
    ASSERT_LE(left + width, w) << name;
    const RECT band{r.left + left + 1, r.top + top + 1, r.left + left + width - 1,
                    r.top + top + height - 1};
    EXPECT_GE(ink_in(s, band), 15) << name;
  }
}

// A key typed on the keyboard, then the loop until the window is drawn.
void type(int vk, HWND window) {
  plat::inject_key(vk, true);
  plat::inject_key(vk, false);
  run_until_drawn(window);
}

TEST(MenuOnScreen, APostedMenuStandsAboveItsDialogWithItsItemsShown) {
  g_shown = g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE);
  if (!g_shown) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
  static std::string program = "uimenus_screen_tests";
  static char* args[] = {program.data(), nullptr};
  int count = 1;
  ASSERT_EQ(_ui_initialize(&count, args, "ZvMenuScreen", "zvmenuscreen"), 0);
  g_toolkit = true;
  ASSERT_EQ(_ui_open_application("ZvMenuScreen", "zvmenuscreen"), 0);
  const DBHandle dialog = _ui_mgr_create_device_from_string("edit", "edit", kText, 0);
  ASSERT_NE(dialog, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_mgr_manage("edit"), 0);
  HWND dialog_window = window_of(_ui_krn_global_device_hash_find("edit"));
  ASSERT_NE(dialog_window, nullptr);
  run_until_drawn(dialog_window);

  const DBHandle menu = _ui_krn_find_in_device(dialog, "actions");
  ASSERT_NE(menu, DB_HANDLE_ERROR);
  const ui_arg_point at{140, 140};
  ASSERT_EQ(_ui_krn_do_operation(menu, UI_menu_set_location_Op, &at, nullptr), 0);
  ASSERT_EQ(_ui_krn_do_operation(menu, UI_menu_popup_Op), 0);
  HWND menu_window = window_of(menu);
  ASSERT_NE(menu_window, nullptr);
  run_until_drawn(menu_window);

  // The menu (a window without a title) stands above the dialog.
  const std::string stack = g_x.probe("stack");
  EXPECT_EQ(stack.rfind("|Edit part", 0), 0U) << "the menu, without a title, on top: " << stack;

  RECT r{};
  GetWindowRect(menu_window, &r);
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 140);
  const zvt::ScreenShot shot = screen(r, "menu_over_dialog");
  ASSERT_FALSE(shot.rgb.empty());
  expect_items_shown(dialog, r, shot, {"cut", "copy", "paste", "more"});

  // Down selects the first item, Up from there the cascade at the bottom,
  // Right opens its submenu beside it.
  const DBHandle more = _ui_krn_find_in_device(dialog, "more");
  const DBHandle extra = _ui_krn_find_in_device(dialog, "extra");
  ASSERT_NE(extra, DB_HANDLE_ERROR);
  type(VK_DOWN, menu_window);
  type(VK_UP, menu_window);
  EXPECT_EQ(_ui_attr_retrieve_int(more, UI_highlight_Attr), 1);
  type(VK_RIGHT, menu_window);
  HWND extra_window = window_of(extra);
  ASSERT_NE(extra_window, nullptr);
  run_until_drawn(extra_window);
  EXPECT_EQ(g_x.probe("stack").rfind("||Edit part", 0), 0U)
      << "the submenu above the menu above the dialog: " << g_x.probe("stack");
  RECT sub{};
  GetWindowRect(extra_window, &sub);
  EXPECT_GE(sub.left, r.right - 8) << "beside the menu";
  const zvt::ScreenShot shot_sub = screen(sub, "cascade_over_menu");
  ASSERT_FALSE(shot_sub.rgb.empty());
  // The first item is selected, light on dark: the second shows ink.
  expect_items_shown(dialog, sub, shot_sub, {"back"});
  const DBHandle front = _ui_krn_find_in_device(dialog, "front");
  const int front_y = _ui_attr_retrieve_int(front, UI_y_Attr) + 1,
            front_x = _ui_attr_retrieve_int(front, UI_x_Attr) + 2;
  EXPECT_LT(zvt::brightness(shot_sub.pixel(sub.left + front_x, sub.top + front_y)), 450)
      << "the selected item's band is dark";
  // Left closes the submenu and keeps the cascade selected.
  type(VK_LEFT, menu_window);
  EXPECT_EQ(IsWindowVisible(extra_window), FALSE);
  EXPECT_EQ(_ui_attr_retrieve_int(more, UI_highlight_Attr), 1);
  ASSERT_EQ(_ui_krn_do_operation(menu, UI_menu_close_Op), 0);

  // Between two Labels the one item stays selected, and its menu up, as
  // the arrow keys go down and up on the keyboard.
  const DBHandle lonely = _ui_krn_find_in_device(dialog, "lonely");
  const DBHandle amid = _ui_krn_find_in_device(dialog, "amid");
  const DBHandle below = _ui_krn_find_in_device(dialog, "below");
  ASSERT_NE(amid, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_do_operation(lonely, UI_menu_set_location_Op, &at, nullptr), 0);
  ASSERT_EQ(_ui_krn_do_operation(lonely, UI_menu_popup_Op), 0);
  HWND lonely_window = window_of(lonely);
  ASSERT_NE(lonely_window, nullptr);
  run_until_drawn(lonely_window);
  for (const char* key : {"Down", "Down", "Up", "Down"}) {
    SCOPED_TRACE(key);
    ASSERT_EQ(g_x.probe(std::string("key ") + key + " tap"), "ok");
    zvt::run_until([amid] { return _ui_attr_retrieve_int(amid, UI_highlight_Attr) == 1; });
    ASSERT_NE(IsWindowVisible(lonely_window), FALSE) << "the menu stays";
    EXPECT_EQ(_ui_attr_retrieve_int(lonely, UI_menu_selection_Attr), 1);
  }
  RECT lr{};
  GetWindowRect(lonely_window, &lr);
  const zvt::ScreenShot shot_lonely = screen(lr, "lonely_item_selected");
  ASSERT_FALSE(shot_lonely.rgb.empty());
  const auto band = [&lr](DBHandle item) {
    const int x = _ui_attr_retrieve_int(item, UI_x_Attr), y = _ui_attr_retrieve_int(item, UI_y_Attr);
    return RECT{lr.left + x + 1, lr.top + y + 1, lr.left + x + _ui_attr_retrieve_int(item, UI_width_Attr) - 1,
                lr.top + y + _ui_attr_retrieve_int(item, UI_height_Attr) - 1};
  };
  EXPECT_NE(zvt::look_of(shot_lonely, band(amid)).face, zvt::look_of(shot_lonely, band(below)).face)
      << "the selected item shows on a face of its own";
  ASSERT_EQ(_ui_krn_do_operation(lonely, UI_menu_close_Op), 0);
  _ui_mgr_unmanage("edit");
  plat::present_flush();
  _ui_terminate();
  g_x.stop();
}

}  // namespace
