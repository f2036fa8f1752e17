// Toolbars as a person sees them. The toolkit starts as a program starts
// it; a dialog made from resource text shows a toolbar with a drag button
// that keeps its items on one line behind a chevron, a wrapping toolbar and
// a fly-out button, on an Xvfb server through the X11 presenter. The
// chevron's overflow menu and the fly-out's popup open over it; all are
// judged from the server's own pixels, whose screenshots stay beside the
// test's output.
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
#include "uikernel/relations.h"
#include "uiplatform/vwin.h"
#include "uiresources/grid.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace {

using zvt::run_until_drawn;
using zvt::window_of;

zvt::XServer g_x;

zvt::ScreenShot screen(const RECT& r, const std::string& name) {
  const zvt::ScreenShot shot = g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top,
                                        std::string(ZV_SCREEN_DIR) + "/" + name + ".png");
  EXPECT_EQ(shot.translucent, 0) << name;
  return shot;
}

// Pixels far from the most common colour of a rectangle of the screen: the
// ink drawn on its face.
int ink_in(const zvt::ScreenShot& s, const RECT& r) { return zvt::look_of(s, r).ink; }

// The component's rectangle on the screen.
RECT screen_rect(DBHandle c) {
  POINT p{0, 0};
  HWND w = window_of(c);
  if (IsWindow(w) != FALSE) {
    ClientToScreen(w, &p);
  } else {
    _uint_vwin_client_to_screen(w, &p);
  }
  return {p.x, p.y, p.x + _ui_attr_retrieve_int(c, UI_width_Attr), p.y + _ui_attr_retrieve_int(c, UI_height_Attr)};
}

// The named components of the device each show ink in their rectangle of
// the shot of r.
void expect_ink(DBHandle parent, const RECT& r, const zvt::ScreenShot& s,
                std::initializer_list<const char*> names) {
  for (const char* name : names) {
    DBHandle item = DB_HANDLE_ERROR;
    for (int i = 0; i < db_num_subkeys(parent) && item == DB_HANDLE_ERROR; ++i) {
      if (std::string(db_key_name(db_subkey_by_index(parent, i))) == name) item = db_subkey_by_index(parent, i);
    }
    ASSERT_NE(item, DB_HANDLE_ERROR) << name;
    const RECT at = screen_rect(item);
    ASSERT_GE(at.left, r.left) << name;
    ASSERT_LE(at.right, r.right) << name;
    ASSERT_LE(at.bottom, r.bottom) << name;
    EXPECT_GE(ink_in(s, RECT{at.left + 1, at.top + 1, at.right - 1, at.bottom - 1}), 15) << name;
  }
}

const char* const kText =
    "(Dialog tools (Components (SubToolBar bar) (FlyOutButton fly shapes) (SubToolBar side))\n"
    " (Resources (.Label \"Tools\") (.X_Pos 100) (.Y_Pos 100) (.Layout (Grid (Rows 1 1 1) (Cols 1) bar fly side))))\n"
    "(ToolBar side (Components (PushButton up) (PushButton down))\n"
    " (Resources (.Orientation 1) (.BackgroundColor 1) (up.Label \"Up\") (down.Label \"Down\")))\n"
    "(ToolBar bar (Components (PushButton open) (PushButton save) (PushButton print) (PushButton mail))\n"
    " (Resources (.Collapsable False) (.ValidDragSite True) (open.Label \"Open\") (save.Label \"Save\")\n"
    "  (print.Label \"Print\") (mail.Label \"Mail\")))\n"
    "(ToolBar shapes (Components (PushButton circle) (PushButton square) (PushButton star))\n"
    " (Resources (circle.Label \"Circle\") (square.Label \"Square\") (star.Label \"Star\")))\n";

TEST(ToolBarOnScreen, TheChevronsMenuAndTheFlyOutPopupShowTheirItems) {
  if (!g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE)) GTEST_SKIP() << "xvfb not installed";
  static std::string program = "uimenus_toolbar_screen_tests";
  static char* args[] = {program.data(), nullptr};
  int count = 1;
  ASSERT_EQ(_ui_initialize(&count, args, "ZvToolScreen", "zvtoolscreen"), 0);
  ASSERT_EQ(_ui_open_application("ZvToolScreen", "zvtoolscreen"), 0);
  const DBHandle dialog = _ui_mgr_create_device_from_string("tools", "tools", kText, 0);
  ASSERT_NE(dialog, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_mgr_manage("tools"), 0);
  HWND dialog_window = window_of(dialog);
  ASSERT_NE(dialog_window, nullptr);
  run_until_drawn(dialog_window);

  // A vertical toolbar stacks its items; its own colour fills the room
  // they leave, where the other toolbar shows the dialog's face.
  const DBHandle side = _ui_krn_find_in_device(dialog, "side");
  const DBHandle up = _ui_krn_find_in_device(dialog, "up"), down = _ui_krn_find_in_device(dialog, "down");
  EXPECT_EQ(_ui_attr_retrieve_int(down, UI_y_Attr),
            _ui_attr_retrieve_int(up, UI_y_Attr) + _ui_attr_retrieve_int(up, UI_height_Attr));
  EXPECT_EQ(_ui_attr_retrieve_int(down, UI_x_Attr), _ui_attr_retrieve_int(up, UI_x_Attr));
  uint32_t face = 0;
  {
    const RECT side_rect = screen_rect(side);
    const zvt::ScreenShot side_shot = screen(side_rect, "vertical_toolbar");
    ASSERT_FALSE(side_shot.rgb.empty());
    expect_ink(side, side_rect, side_shot, {"up", "down"});
    const int sw = side_rect.right - side_rect.left;
    const int free_x = _ui_attr_retrieve_int(up, UI_width_Attr) + 2;
    RECT whole{};
    GetWindowRect(dialog_window, &whole);
    const zvt::ScreenShot dialog_shot = screen(whole, "toolbars_in_dialog");
    ASSERT_FALSE(dialog_shot.rgb.empty());
    // The dialog's face beside the fly-out button.
    const RECT fly_at = screen_rect(_ui_krn_find_in_device(dialog, "fly"));
    const int fx = fly_at.right + 6, fy = (fly_at.top + fly_at.bottom) / 2;
    ASSERT_LT(fx, whole.right);
    face = dialog_shot.pixel(fx, fy);
    if (free_x < sw) {
      EXPECT_NE(side_shot.pixel(side_rect.left + free_x, side_rect.top + 2), face)
          << "the toolbar's colour, not the dialog's";
    }
  }

  // Less room than the items need: the last ones go behind the chevron.
  const DBHandle bar = _ui_krn_find_in_device(dialog, "bar");
  const DBHandle mail = _ui_krn_find_in_device(dialog, "mail");
  const DBHandle print = _ui_krn_find_in_device(dialog, "print");
  const int room = _ui_attr_retrieve_int(print, UI_x_Attr) + 10;
  ASSERT_EQ(_ui_krn_resize(bar, 0, 0, room, _ui_attr_retrieve_int(bar, UI_height_Attr)), 0);
  run_until_drawn(dialog_window);
  const DBHandle chevron = _ui_krn_get_sub_component(bar, 2);
  ASSERT_NE(chevron, DB_HANDLE_ERROR);
  // The look decides how wide the chevron is: the first item keeps its
  // room beside it.
  const int first_end = _ui_attr_retrieve_int(bar, UI_left_decor_dim_Attr) +
                        _ui_attr_retrieve_int(_ui_krn_find_in_device(dialog, "open"), UI_width_Attr);
  if (const int wanted = first_end + _ui_attr_retrieve_int(chevron, UI_width_Attr) + 10; wanted > room) {
    ASSERT_EQ(_ui_krn_resize(bar, 0, 0, wanted, _ui_attr_retrieve_int(bar, UI_height_Attr)), 0);
    run_until_drawn(dialog_window);
  }
  ASSERT_EQ(_ui_attr_retrieve_int(chevron, UI_visible_Attr), 1);
  const RECT bar_rect = screen_rect(bar);
  const zvt::ScreenShot bar_shot = screen(bar_rect, "toolbar_with_chevron");
  ASSERT_FALSE(bar_shot.rgb.empty());
  expect_ink(bar, bar_rect, bar_shot, {"open"});
  // Between the last item and the chevron a toolbar of colour 255 shows the
  // dialog's face.
  const DBHandle open_item = _ui_krn_find_in_device(dialog, "open");
  const int gap_x = _ui_attr_retrieve_int(open_item, UI_x_Attr) + _ui_attr_retrieve_int(open_item, UI_width_Attr) + 2;
  ASSERT_LT(gap_x, _ui_attr_retrieve_int(chevron, UI_x_Attr));
  EXPECT_EQ(bar_shot.pixel(bar_rect.left + gap_x, bar_rect.top + (bar_rect.bottom - bar_rect.top) / 2), face)
      << "colour 255: the dialog shows through";
  // The chevron's arrow and the drag button's grip before the first item.
  const RECT chevron_rect = screen_rect(chevron);
  EXPECT_GE(ink_in(bar_shot, RECT{chevron_rect.left, bar_rect.top + 1, chevron_rect.right, bar_rect.bottom - 1}), 4);
  const int drag = _ui_attr_retrieve_int(bar, UI_left_decor_dim_Attr);
  EXPECT_GT(drag, 2);
  EXPECT_GE(ink_in(bar_shot, RECT{bar_rect.left, bar_rect.top + 1, bar_rect.left + drag, bar_rect.bottom - 1}), 4)
      << "the drag button's grip";
  EXPECT_EQ(_ui_attr_retrieve_int(_ui_krn_find_in_device(dialog, "open"), UI_x_Attr), drag);

  // The chevron opens its menu with the items that did not fit.
  ASSERT_EQ(_ui_krn_do_operation(bar, UI_item_do_operation_Op, ".ToolBarCascade", UI_menu_popup_Op), 0);
  const DBHandle menu = _ui_krn_get_sub_component(bar, 1);
  HWND menu_window = window_of(menu);
  ASSERT_NE(menu_window, nullptr);
  run_until_drawn(menu_window);
  EXPECT_EQ(_ui_krn_get_parent(mail), menu);
  EXPECT_EQ(_ui_krn_get_parent(print), menu);
  RECT menu_rect{};
  GetWindowRect(menu_window, &menu_rect);
  const zvt::ScreenShot menu_shot = screen(menu_rect, "toolbar_overflow_menu");
  ASSERT_FALSE(menu_shot.rgb.empty());
  EXPECT_GE(ink_in(menu_shot, RECT{menu_rect.left + 2, menu_rect.top + 2, menu_rect.right - 2, menu_rect.bottom - 2}),
            30);
  ASSERT_EQ(_ui_krn_do_operation(bar, UI_item_do_operation_Op, ".ToolBarCascade", UI_menu_close_Op), 0);
  run_until_drawn(dialog_window);

  // The fly-out's arrow opens the popup with a copy of its toolbar beside it.
  const DBHandle fly = _ui_krn_find_in_device(dialog, "fly");
  const RECT fly_rect = screen_rect(fly);
  RECT whole{};
  GetWindowRect(dialog_window, &whole);
  screen(whole, "toolbar_dialog");
  plat::inject_mouse_move(fly_rect.right - 3, (fly_rect.top + fly_rect.bottom) / 2);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  const DBHandle copy = _ui_krn_get_sub_component(fly, 0);
  ASSERT_NE(copy, DB_HANDLE_ERROR);
  run_until_drawn(dialog_window);
  ASSERT_EQ(_ui_attr_retrieve_int(fly, UI_shown_Attr), 1);
  HWND popup = GetParent(window_of(copy));
  ASSERT_NE(popup, nullptr);
  run_until_drawn(popup);
  ASSERT_EQ(_ui_attr_retrieve_int(fly, UI_shown_Attr), 1);
  RECT popup_rect{};
  GetWindowRect(popup, &popup_rect);
  EXPECT_GE(popup_rect.left, fly_rect.right) << "on the right of the button";
  const zvt::ScreenShot popup_shot = screen(popup_rect, "flyout_popup");
  ASSERT_FALSE(popup_shot.rgb.empty());
  expect_ink(copy, popup_rect, popup_shot, {"circle", "square", "star"});

  _ui_krn_do_operation(fly, UI_menu_close_Op);
  _ui_mgr_unmanage("tools");
  // The grid parsed into the dialog's resource is the test's to free.
  if (const DBHandle resource = _ui_mgr_get_resource(dialog); resource != DB_HANDLE_ERROR) {
    if (auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(resource, UI_layout_Attr)); grid != nullptr) {
      _ui_grid_free(&grid);
      _ui_attr_modify_value(resource, UI_layout_Attr, static_cast<void*>(nullptr));
    }
  }
  plat::present_flush();
  _ui_terminate();
  g_x.stop();
}

}  // namespace
