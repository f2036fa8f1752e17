// A menu bar as a person sees it. The toolkit starts as a program starts
// it; a dialog made from resource text with a bar over three menus shows on
// an Xvfb server through the X11 presenter. The title the pointer rests on
// is drawn raised (in the desktop's theme, marked as the theme marks a hot
// title); another title's menu opened from the keyboard shows that title
// sunken (marked), and while the bar holds the pointer the title under it
// is plain with windows, still hot with views; a bar too narrow for the titles shows them
// in two rows, a plain title flat. All is judged from the server's own pixels, whose
// screenshots stay beside the test's output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/uxtheme.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/services.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"
#include "uiresources/key_table.h"
#include "uiresources/mgr_devices.h"

namespace {

using zvt::brightness;
using zvt::run_until_drawn;

zvt::XServer g_x;

bool g_views = false;

const char* options(const char* name) {
  return g_views && std::string(name) == "UI_WINDOWLESS" ? "T" : nullptr;
}

// The window that shows the component: its own, or with views the one of
// the window object hosting its view's tree.
HWND window_of(DBHandle c) {
  const void* parts = _ui_attr_retrieve_ptr(c, UI_class_parts_Attr);
  if (parts == nullptr) return nullptr;
  if (!g_views) return static_cast<HWND const*>(parts)[0];
  ui_winobj_t* host = _ui_view_root_host(static_cast<ui_view_t* const*>(parts)[0]);
  return host != nullptr ? host->window : nullptr;
}

// The component's rectangle on the screen.
RECT screen_rect(DBHandle c) {
  int x = 0, y = 0;
  EXPECT_EQ(_ui_get_screen_pos(c, &x, &y), 1);
  return RECT{x, y, x + _ui_attr_retrieve_int(c, UI_width_Attr), y + _ui_attr_retrieve_int(c, UI_height_Attr)};
}

const char* const kText =
    "(Dialog shop (Components (MenuBar bar file edit view))\n"
    " (Resources (.Label \"Shop\") (.X_Pos 100) (.Y_Pos 100)))\n"
    "(MenuPane file (Components (PushButton open) (PushButton quit))\n"
    " (Resources (.Label \"&File\") (open.Label \"&Open\") (quit.Label \"&Quit\")))\n"
    "(MenuPane edit (Components (PushButton cut) (PushButton paste))\n"
    " (Resources (.Label \"&Edit\") (cut.Label \"Cu&t\") (paste.Label \"&Paste\")))\n"
    "(MenuPane view (Components (PushButton zoom))\n"
    " (Resources (.Label \"&View\") (zoom.Label \"&Zoom\")))\n";

// A title's rectangle on the screen.
RECT title_rect(DBHandle bar, const char* name) {
  int r[4] = {};
  EXPECT_EQ(_ui_krn_do_operation(bar, UI_get_item_rect_Op, name, r), 0);
  int x = 0, y = 0;
  EXPECT_EQ(_ui_get_screen_pos(bar, &x, &y), 1);
  return RECT{x + r[0], y + r[1], x + r[0] + r[2], y + r[1] + r[3]};
}

// How much lighter a title's top edge is than its bottom edge: a raised
// (hot) title is lit from above, a sunken (pressed) one from below, a
// plain one not at all.
int relief(const zvt::ScreenShot& shot, const RECT& r) {
  int top = 0, bottom = 0;
  for (int x = r.left + 3; x < r.right - 3; ++x) {
    top += brightness(shot.pixel(x, r.top));
    bottom += brightness(shot.pixel(x, r.bottom - 1));
  }
  return (top - bottom) / std::max(1, static_cast<int>(r.right - r.left - 6));
}

// Rows of a rectangle that hold some ink: pixels far from the bar's face.
int inked_rows(const zvt::ScreenShot& shot, const RECT& r, uint32_t face) {
  int rows = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    bool ink = false;
    for (int x = r.left; x < r.right && !ink; ++x) ink = std::abs(brightness(shot.pixel(x, y)) - brightness(face)) > 150;
    rows += ink ? 1 : 0;
  }
  return rows;
}

// How far a title's outline lies from the bar's face, on average: a
// highlighted title is framed, a plain one is not.
int outline(const zvt::ScreenShot& shot, const RECT& r, uint32_t face) {
  int sum = 0, n = 0;
  for (int x = r.left; x < r.right; ++x) {
    for (const int y : {static_cast<int>(r.top), static_cast<int>(r.bottom - 1)}) {
      sum += std::abs(brightness(shot.pixel(x, y)) - brightness(face));
      ++n;
    }
  }
  for (int y = r.top; y < r.bottom; ++y) {
    for (const int x : {static_cast<int>(r.left), static_cast<int>(r.right - 1)}) {
      sum += std::abs(brightness(shot.pixel(x, y)) - brightness(face));
      ++n;
    }
  }
  return n > 0 ? sum / n : 0;
}

// Whether a title shows the desktop's theme's mark of a hot or pressed
// title along its bottom edge (Adwaita's underline, Numix's frame or fill),
// which a plain title leaves to the bar's face.
bool marked(const zvt::ScreenShot& shot, const RECT& r, uint32_t face) {
  int columns = 0;
  for (int x = r.left + 2; x < r.right - 2; ++x) {
    bool differs = false;
    for (int y = r.bottom - 4; y < r.bottom && !differs; ++y)
      differs = std::abs(brightness(shot.pixel(x, y)) - brightness(face)) > 30;
    columns += differs ? 1 : 0;
  }
  return columns * 2 >= r.right - r.left - 4;
}

// One display mode per process: each run picks its test by GTEST_FILTER.
void titles_on_screen(bool views) {
  static bool started = false;
  if (started) GTEST_SKIP() << "one display mode per process";
  started = true;
  g_views = views;
  ui_platform_upcalls p{};
  p._ui_getenv_hidden = options;
  ui_platform_upcalls_install(p);
  if (!g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE)) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
  static std::string program = "uimenubar_screen_tests";
  static char* args[] = {program.data(), nullptr};
  int count = 1;
  ASSERT_EQ(_ui_initialize(&count, args, "ZvMenuBarScreen", "zvmenubarscreen"), 0);
  ASSERT_EQ(_ui_open_application("ZvMenuBarScreen", "zvmenubarscreen"), 0);
  const DBHandle dialog = _ui_mgr_create_device_from_string("shop", "shop", kText, 0);
  ASSERT_NE(dialog, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_mgr_manage("shop"), 0);
  HWND dialog_window = window_of(_ui_krn_global_device_hash_find("shop"));
  ASSERT_NE(dialog_window, nullptr);
  run_until_drawn(dialog_window);
  ASSERT_EQ(_ui_krn_resize(dialog, 100, 100, 400, 160), 0);
  run_until_drawn(dialog_window);
  const DBHandle bar = _ui_krn_find_in_device(dialog, "bar");
  ASSERT_NE(bar, DB_HANDLE_ERROR);
  HWND bar_window = window_of(bar);
  ASSERT_NE(bar_window, nullptr);
  ASSERT_EQ(_ui_sysdep_index(), views ? 4 : 2);

  // The pointer rests on File; Alt+E opens Edit's menu from the keyboard.
  const RECT file = title_rect(bar, "file"), edit = title_rect(bar, "edit"), view = title_rect(bar, "view");
  plat::inject_mouse_move((file.left + file.right) / 2, (file.top + file.bottom) / 2);
  run_until_drawn(bar_window);
  RECT whole = screen_rect(bar);
  const bool themed = IsThemeActive() != FALSE;
  const zvt::ScreenShot resting = g_x.shot(whole.left, whole.top, whole.right - whole.left, whole.bottom - whole.top,
                                           std::string(ZV_SCREEN_DIR) + (views ? "/menubar_views" : "/menubar") +
                                               "_hot.png");
  ASSERT_FALSE(resting.rgb.empty());
  // The bar's face inside the title, away from its edges (the window
  // mode's presenter shows only the dialog's first width here).
  const uint32_t rest_face = resting.pixel(file.left + 4, file.top + 4);
  if (themed) {
    EXPECT_TRUE(marked(resting, file, rest_face)) << "the title under the pointer is hot";
  } else {
    EXPECT_GT(outline(resting, file, rest_face), 30) << "the title under the pointer is hot";
    if (!views) {
      EXPECT_GT(relief(resting, file), 100) << "hot: raised";
    }
  }
  if (views) {
    // The windowless dialog without a focused component dispatches no
    // keys: the kernel's mnemonic call stands in for Alt+E.
    DBHandle owner = DB_HANDLE_ERROR;
    ASSERT_EQ(_ui_krn_mnemonic(dialog, _ui_krn_mnemonic_key('E'), &owner), 1);
    EXPECT_EQ(owner, bar);
  } else {
    plat::inject_key(VK_MENU, true);
    plat::inject_key('E', true);
    plat::inject_key('E', false);
    plat::inject_key(VK_MENU, false);
  }
  run_until_drawn(bar_window);
  ASSERT_EQ(_ui_attr_retrieve_int(_ui_krn_find_in_device(dialog, "edit"), UI_managed_Attr), 1);
  whole = screen_rect(bar);
  const zvt::ScreenShot hot = g_x.shot(whole.left, whole.top, whole.right - whole.left, whole.bottom - whole.top,
                                       std::string(ZV_SCREEN_DIR) + (views ? "/menubar_views" : "/menubar") +
                                           "_hot_pressed.png");
  EXPECT_EQ(hot.translucent, 0);
  ASSERT_FALSE(hot.rgb.empty());
  // The face of the bar, inside the frame of a title; in the desktop's
  // theme, beyond the titles.
  const uint32_t face = themed ? hot.pixel(whole.right - 3, whole.top + 4) : hot.pixel(file.left + 4, file.top + 4);
  // With windows the bar holds the pointer while its menu is open, and a
  // title the bar does not hold is not hot; a view keeps its own hover.
  // (The window mode's presenter shows the dialog's first width here.)
  if (themed) {
    if (!views) {
      // Above the bar's bottom edge, in the face the title showed at rest.
      RECT band = file;
      band.bottom -= 1;
      EXPECT_FALSE(marked(hot, band, rest_face)) << "the title under the pointer is plain";
      band = edit;
      band.bottom -= 1;
      EXPECT_TRUE(marked(hot, band, rest_face)) << "the open title is pressed";
    } else {
      EXPECT_TRUE(marked(hot, edit, face)) << "the open title is pressed";
      EXPECT_TRUE(marked(hot, file, face)) << "the title under the pointer is hot";
      EXPECT_FALSE(marked(hot, view, face)) << "a plain title is not";
      EXPECT_GE(inked_rows(hot, view, face), 4) << "and shows its text";
    }
  } else {
    EXPECT_GT(outline(hot, edit, face), 30) << "the open title is pressed";
    if (views) {
      EXPECT_GT(outline(hot, file, face), 30) << "the title under the pointer is hot";
      EXPECT_LT(outline(hot, view, face), 10) << "a plain title is not framed";
      EXPECT_GE(inked_rows(hot, view, face), 4) << "and shows its text";
    } else {
      EXPECT_LT(outline(hot, file, face), 10) << "the title under the pointer is plain";
      EXPECT_LT(relief(hot, edit), -100) << "pressed: sunken";
    }
  }
  ASSERT_EQ(_ui_krn_do_operation(bar, UI_menu_close_Op), 0);

  // Too narrow for the three titles: the last goes to a second row.
  const int narrow = (view.left - file.left) + (view.right - view.left) / 2;
  ASSERT_EQ(_ui_krn_resize(bar, _ui_attr_retrieve_int(bar, UI_x_Attr), _ui_attr_retrieve_int(bar, UI_y_Attr),
                           narrow + 4, _ui_attr_retrieve_int(bar, UI_height_Attr)),
            0);
  run_until_drawn(bar_window);
  const RECT second = title_rect(bar, "view"), first = title_rect(bar, "file");
  EXPECT_EQ(second.top, first.bottom) << "one row below";
  EXPECT_EQ(second.left, first.left);
  whole = screen_rect(bar);
  const zvt::ScreenShot wrapped = g_x.shot(whole.left, whole.top, whole.right - whole.left,
                                           whole.bottom - whole.top,
                                           std::string(ZV_SCREEN_DIR) + (views ? "/menubar_views" : "/menubar") +
                                               "_two_rows.png");
  ASSERT_FALSE(wrapped.rgb.empty());
  const uint32_t wrapped_face = wrapped.pixel(second.right - 2, second.top + 2);
  EXPECT_GE(inked_rows(wrapped, first, wrapped_face), 4) << "File's text in the first row";
  EXPECT_GE(inked_rows(wrapped, second, wrapped_face), 4) << "View's text in the second row";
  if (themed) {
    EXPECT_FALSE(marked(wrapped, second, wrapped_face)) << "a plain title is not marked";
  } else {
    EXPECT_LT(outline(wrapped, second, wrapped_face), 10) << "a plain title is not framed";
  }
  EXPECT_LE(second.bottom, whole.bottom) << "the bar grew by the second row";

  _ui_mgr_unmanage("shop");
  plat::present_flush();
  _ui_terminate();
  g_x.stop();
}

TEST(MenuBarOnScreen, WindowsShowHotPressedAndWrappedTitles) { titles_on_screen(false); }
TEST(MenuBarOnScreen, ViewsShowHotPressedAndWrappedTitles) { titles_on_screen(true); }

}  // namespace
