// The view windows as a person sees them, in an application that binds no
// browser and no graphics engine: the toolkit starts as a program starts it
// (its start installs the layers' rows), a dialog with a GifWindow playing
// a GIF made here, an empty BrowserWindow and a ZGLWindow shows on an Xvfb
// server of the test's own, with windows or, in a second run, windowless
// views, and is judged from the server's pixels (kept as PNGs beside the
// output). Without a browser a played browser action is refused: the
// fixture of the unit tests shows it with a browser that fails to start.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gif_bytes.h"
#include "gifwindow_internal.h"
#include "plat/present.h"
#include "plat/window.h"
#include "mode_screen.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/colors.h"
#include "uiresources/mgr_devices.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "uistyles/image_files.h"

namespace {

struct Shown {
  DBHandle c = DB_HANDLE_ERROR;
  RECT r{};     // on the screen
  RECT inner{}; // inside the frame
};

class Views {
 public:
  explicit Views(DBHandle dialog) : dialog_(dialog) {}
  Shown shown_of(const char* name) const {
    Shown s;
    s.c = _ui_krn_find_in_device(dialog_, name);
    if (s.c == DB_HANDLE_ERROR) return s;
    const POINT o = origin(s.c);
    s.r = RECT{o.x, o.y, o.x + attr(s.c, UI_width_Attr), o.y + attr(s.c, UI_height_Attr)};
    s.inner = RECT{s.r.left + attr(s.c, UI_left_decor_dim_Attr), s.r.top + attr(s.c, UI_top_decor_dim_Attr),
                   s.r.right - attr(s.c, UI_right_decor_dim_Attr), s.r.bottom - attr(s.c, UI_bottom_decor_dim_Attr)};
    return s;
  }

 private:
  DBHandle dialog_;
};

zvt::ScreenShot shot(const RECT& r, const std::string& what) {
  return g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top,
                  std::string(ZV_SCREEN_DIR) + "/views_" + (g_views ? "views_" : "windows_") + what + ".png");
}

void views_on_screen(bool views) {
  start_in_mode(views, "uicontainers_views_screen_tests", "ZvViews", "zvviews");
  if (!started_in_mode()) return;
  // Red, then blue, 0.3 s each.
  const std::string gif = gif_bytes::make(16, 12, {{0, 30}, {1, 30}});
  ASSERT_EQ(_ui_image_from_memory("views_spin", reinterpret_cast<const uint8_t*>(gif.data()), gif.size()), 0);
  const std::string text =
      "(Dialog views (Components (GifWindow g) (BrowserWindow b) (ZGLWindow z)) (Resources (.Label \"Views\")"
      " (.X_Pos 100) (.Y_Pos 100) (g.GifImage \"views_spin\") (g.GifWidth 40) (g.GifHeight 30)"
      " (b.NakedWidth 80) (b.NakedHeight 40) (z.NakedWidth 120) (z.NakedHeight 80)"
      " (.Layout (Grid (Rows 1 1 1) (Cols 1) g b z))))";
  const DBHandle dialog = _ui_mgr_create_device_from_string("views", "views", text.c_str(), 0);
  ASSERT_NE(dialog, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_mgr_manage("views"), 0);
  HWND window = window_of(dialog);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(zvt::run_until_drawn(window));
  ASSERT_EQ(_ui_sysdep_index(), views ? 4 : 2);
  const Views v(dialog);

  // The GifWindow at its first frame, then at its second.
  const Shown g = v.shown_of("g");
  ASSERT_NE(g.c, DB_HANDLE_ERROR);
  const int gx = (g.r.left + g.r.right) / 2, gy = (g.r.top + g.r.bottom) / 2;
  ASSERT_TRUE(zvt::run_until([&] { return attr(g.c, UI_gif_image_frame_Attr) == 1; }));
  const zvt::ScreenShot second = shot(g.r, "gif_frame1");
  EXPECT_EQ(second.pixel(gx, gy), 0x0000FFu);
  EXPECT_EQ(second.pixel(g.inner.left + 1, g.inner.top + 1), shown(22));
  EXPECT_EQ(second.translucent, 0);
  ASSERT_TRUE(zvt::run_until([&] { return attr(g.c, UI_gif_image_frame_Attr) == 0; }));
  EXPECT_EQ(shot(g.r, "gif_frame0").pixel(gx, gy), 0xFF0000u);

  // Without a browser: the frame around the background colour.
  const Shown b = v.shown_of("b");
  ASSERT_NE(b.c, DB_HANDLE_ERROR);
  ASSERT_GT(b.inner.left, b.r.left);
  const zvt::ScreenShot browser = shot(b.r, "browser_empty");
  for (auto [x, y] : {std::pair{b.inner.left, b.inner.top}, {b.inner.right - 1, b.inner.bottom - 1},
                      {(b.inner.left + b.inner.right) / 2, (b.inner.top + b.inner.bottom) / 2}})
    EXPECT_EQ(browser.pixel(x, y), shown(22)) << x << " " << y;
  EXPECT_NE(browser.pixel(b.r.left, b.r.top), shown(22));

  // Without an engine: the frame around the default gradient, exact at
  // its first and last rows.
  const Shown z = v.shown_of("z");
  ASSERT_NE(z.c, DB_HANDLE_ERROR);
  const zvt::ScreenShot zgl = shot(z.r, "zgl_gradient");
  ASSERT_EQ(z.inner.bottom - z.inner.top, 80);
  for (int x : {z.inner.left, (z.inner.left + z.inner.right) / 2, z.inner.right - 1}) {
    EXPECT_EQ(zgl.pixel(x, z.inner.top), 0xFBFBFCu) << x;
    EXPECT_EQ(zgl.pixel(x, z.inner.bottom - 1), 0xEEF0F1u) << x;
  }
  const uint32_t middle = zgl.pixel(z.inner.left + 5, (z.inner.top + z.inner.bottom) / 2);
  EXPECT_LT(middle & 0xFF, 0xFCu);
  EXPECT_GT(middle & 0xFF, 0xF1u);
  EXPECT_NE(zgl.pixel(z.r.left, z.r.top), 0xFBFBFCu);

  _ui_mgr_unmanage("views");
  _ui_msg_destroy_dialog_resource("views");
  _ui_terminate();
  g_x.stop();
}

TEST(ViewsOnScreen, Windows) { views_on_screen(false); }
TEST(ViewsOnScreen, Views) { views_on_screen(true); }

}  // namespace
