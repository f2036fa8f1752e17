// Sashes and a Dock as a person sees them. The toolkit starts as a program
// starts it: its own start installs the rows of the layers linked in. A
// dialog with a Sash side by side and one above the other, each over two
// coloured NakedWindows, shows on an Xvfb server of the suite's own
// through the X11 presenter; the server's own pointer drags a bar (XTest,
// through xprobe) and the server's pixels (kept as PNG files beside the
// test's output) show the children, the bar between them and the inverted
// outline. A modeless dialog docked into another leaves the screen as a
// window of its own and shows inside the other's.
#include <gtest/gtest.h>

#include <string>

#include "plat/present.h"
#include "plat/window.h"
#include "dialog_screen.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uiplatform/colors.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"

namespace {

using zvt::run_until;
using Shot = zvt::ScreenShot;

// Bright colours of the basic table, one a child.
constexpr int kColours[4] = {10, 13, 11, 14};

// A sash over children "<name>1" and "<name>2", filled with colours first
// and second; vertical puts them one above the other.
std::string sash_text(const std::string& name, bool vertical, int first, int second) {
  const std::string c1 = name + "1", c2 = name + "2";
  const char* length = vertical ? "NakedHeight" : "NakedWidth";
  const char* across = vertical ? "NakedWidth" : "NakedHeight";
  const char* min = vertical ? "NakedMinHeight" : "NakedMinWidth";
  std::string attach;
  for (const std::string& c : {c1, c2})
    for (const char* side : {"AttachLeft", "AttachRight", "AttachTop", "AttachBottom"})
      attach += " (" + c + "." + side + " 1)";
  return "(Sash " + name + " (Components (NakedWindow " + c1 + ") (NakedWindow " + c2 +
         ")) (Resources (.Decorated 1) (.Orientation " + (vertical ? "1" : "0") + ") (" + c1 + "." +
         length + " 100) (" + c1 + "." + min + " 20) (" + c1 + "." + across + " 60) (" + c2 + "." +
         length + " 50) (" + c2 + "." + min + " 10) (" + c2 + "." + across + " 60) (" + c1 +
         ".BackgroundColor " + std::to_string(first) + ") (" + c2 + ".BackgroundColor " +
         std::to_string(second) + ")" + attach + "))\n";
}

class SashOnScreen : public DialogOnScreen {
 protected:
  static void SetUpTestSuite() {
    start("uicontainers_sash_dock_screen_tests", "ZvSash", "zvsash");
  }

  DBHandle show(const std::string& name) {
    const std::string text = "(Dialog " + name +
                             " (Components (SashLayout h) (SashLayout v))\n (Resources (.Label "
                             "\"Sashes\") (.X_Pos 100) (.Y_Pos 100) (.Layout (Grid (Rows 1 1) "
                             "(Cols 1) h v))))\n" +
                             sash_text("h", false, kColours[0], kColours[1]) +
                             sash_text("v", true, kColours[2], kColours[3]);
    name_ = name;
    const DBHandle d = _ui_mgr_create_device_from_string(name.c_str(), name.c_str(), text.c_str(), 0);
    if (d == DB_HANDLE_ERROR) return d;
    EXPECT_EQ(_ui_mgr_manage(name.c_str()), 0);
    device_ = _ui_krn_global_device_hash_find(name.c_str());
    dialog_ = zvt::window_of(device_);
    EXPECT_TRUE(run_until([this] { return IsWindowVisible(dialog_) != FALSE; }));
    return d;
  }
  // A child's or the sash's rectangle on the screen.
  RECT on_screen(DBHandle c) const {
    const POINT at = zvt::origin_on_screen(c, device_);
    return RECT{at.x, at.y, at.x + attr(c, UI_width_Attr), at.y + attr(c, UI_height_Attr)};
  }

  DBHandle device_ = DB_HANDLE_ERROR;
  HWND dialog_ = nullptr;
};

// Every pixel of r shows colour; the first one that does not, otherwise.
testing::AssertionResult filled(const Shot& s, const RECT& r, uint32_t colour) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (s.pixel(x, y) != colour)
        return testing::AssertionFailure() << "at " << x << "," << y << ": " << std::hex << s.pixel(x, y)
                                           << " not " << colour;
  return testing::AssertionSuccess();
}

// Along the sash, each line across it: the first child's colour before
// the bar, no child's colour on it, the second's after it.
testing::AssertionResult split_at(const Shot& s, const RECT& sash, bool vertical, int bar, int width,
                                  uint32_t first, uint32_t second) {
  const int length = vertical ? sash.bottom - sash.top : sash.right - sash.left;
  for (int along = 0; along < length; ++along) {
    const int x = vertical ? (sash.left + sash.right) / 2 : sash.left + along;
    const int y = vertical ? sash.top + along : (sash.top + sash.bottom) / 2;
    const uint32_t p = s.pixel(x, y);
    const bool ok = along < bar ? p == first : along >= bar + width ? p == second : p != first && p != second;
    if (!ok) return testing::AssertionFailure() << "at " << along << " along: " << std::hex << p;
  }
  return testing::AssertionSuccess();
}

TEST_F(SashOnScreen, BothSashesShowTheirChildrenAndTheBarExactlyWhereTheyLie) {
  ASSERT_NE(show("sashes_rest"), DB_HANDLE_ERROR);
  int i = 0;
  for (const char* name : {"h", "v"}) {
    SCOPED_TRACE(name);
    const DBHandle s = _ui_krn_find_in_device(device_, name);
    ASSERT_NE(s, DB_HANDLE_ERROR);
    const bool vertical = attr(s, UI_orientation_Attr) == 1;
    const RECT r = on_screen(s);
    const Shot shot = g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top,
                               std::string(ZV_SCREEN_DIR) + "/sash_rest_" + name + ".png");
    ASSERT_FALSE(shot.rgb.empty());
    const uint32_t first = shown_colour(kColours[i]), second = shown_colour(kColours[i + 1]);
    i += 2;
    const DBHandle c1 = _ui_krn_find_in_device(device_, (std::string(name) + "1").c_str());
    const DBHandle c2 = _ui_krn_find_in_device(device_, (std::string(name) + "2").c_str());
    EXPECT_TRUE(filled(shot, on_screen(c1), first));
    EXPECT_TRUE(filled(shot, on_screen(c2), second));
    // The bar of 6 at the first child's 100 pixels, the rest the second's.
    EXPECT_EQ(attr(s, UI_fine_sash_offset_Attr), 100);
    EXPECT_TRUE(split_at(shot, r, vertical, 100, 6, first, second));
    EXPECT_EQ(shot.translucent, 0);
  }
}

TEST_F(SashOnScreen, DraggingTheBarShowsAnInvertedOutlineThenMovesIt) {
  ASSERT_NE(show("sashes_drag"), DB_HANDLE_ERROR);
  int i = 0;
  for (const char* name : {"h", "v"}) {
    SCOPED_TRACE(name);
    const DBHandle s = _ui_krn_find_in_device(device_, name);
    ASSERT_NE(s, DB_HANDLE_ERROR);
    const bool vertical = attr(s, UI_orientation_Attr) == 1;
    const uint32_t first = shown_colour(kColours[i]), second = shown_colour(kColours[i + 1]);
    i += 2;
    const RECT r = on_screen(s);
    const std::string prefix = std::string(ZV_SCREEN_DIR) + "/sash_drag_" + name;
    const Shot before = g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top, prefix + "_before.png");
    // Over the bar's middle; pressed, then far past the second child.
    const POINT bar = vertical ? POINT{(r.left + r.right) / 2, r.top + 103} : POINT{r.left + 103, (r.top + r.bottom) / 2};
    const POINT far = vertical ? POINT{bar.x, bar.y + 400} : POINT{bar.x + 400, bar.y};
    ASSERT_EQ(g_x.probe("move " + point_text(bar)), "ok");
    ASSERT_EQ(g_x.probe("button 1 down"), "ok");
    EXPECT_TRUE(run_until([&] { return attr(s, UI_display_flags_Attr) == 2; }));
    ASSERT_EQ(g_x.probe("move " + point_text(far)), "ok");
    // The outline stops at the end of the range: 140 along, 6 thick.
    const int high = attr(s, UI_fine_sash_width_Attr) + 20;
    EXPECT_EQ(high, 140);
    EXPECT_TRUE(run_until([&] {
      plat::present_flush();
      const Shot now = g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top, prefix + "_outline.png");
      const POINT p = vertical ? POINT{r.left + 5, r.top + high + 2} : POINT{r.left + high + 2, r.top + 5};
      return !now.rgb.empty() && now.pixel(p.x, p.y) == (before.pixel(p.x, p.y) ^ 0xFFFFFF);
    }));
    const Shot outline = g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top, prefix + "_outline.png");
    const int length = vertical ? r.bottom - r.top : r.right - r.left;
    for (int along = 0; along < length; ++along) {
      const POINT p = vertical ? POINT{r.left + 5, r.top + along} : POINT{r.left + along, r.top + 5};
      const bool inverted = outline.pixel(p.x, p.y) == (before.pixel(p.x, p.y) ^ 0xFFFFFF);
      EXPECT_EQ(inverted, along >= high && along < high + 6) << along;
    }
    EXPECT_EQ(attr(s, UI_fine_sash_offset_Attr), 100) << "the bar stays while the outline moves";
    ASSERT_EQ(g_x.probe("button 1 up"), "ok");
    EXPECT_TRUE(run_until([&] { return attr(s, UI_fine_sash_offset_Attr) == 140; }));
    plat::present_flush();
    const Shot moved = g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top, prefix + "_moved.png");
    EXPECT_TRUE(split_at(moved, r, vertical, 140, 6, first, second));
  }
}

// ---- The Dock ------------------------------------------------------------------------------

TEST_F(SashOnScreen, ADockedDialogShowsInsideItsHostAndNotOnItsOwn) {
  const std::string host =
      "(Dialog dockhost (Components (Label l) (Dock k)) (Resources (.Label \"Host\") (.X_Pos 100) "
      "(.Y_Pos 400) (l.Label \"Docked:\") (.Layout (Grid (Rows 1 1) (Cols 1) l k))))\n";
  const std::string guest =
      "(Dialog palette (Components (NakedWindow n)) (Resources (.Label \"Palette\") (.X_Pos 600) "
      "(.Y_Pos 100) (.DialogStyle 1) (n.NakedWidth 120) (n.NakedHeight 70) (n.BackgroundColor " +
      std::to_string(kColours[0]) + ") (.Layout (Grid (Rows 1) (Cols 1) n))))\n";
  for (const std::string* text : {&host, &guest}) {
    const std::string name = text == &host ? "dockhost" : "palette";
    ASSERT_NE(_ui_mgr_create_device_from_string(name.c_str(), name.c_str(), text->c_str(), 0),
              DB_HANDLE_ERROR);
    ASSERT_EQ(_ui_mgr_manage(name.c_str()), 0);
  }
  const DBHandle h = _ui_krn_global_device_hash_find("dockhost");
  const DBHandle g = _ui_krn_global_device_hash_find("palette");
  HWND host_window = zvt::window_of(h), guest_window = zvt::window_of(g);
  EXPECT_TRUE(run_until([&] { return IsWindowVisible(host_window) != FALSE && IsWindowVisible(guest_window) != FALSE; }));
  plat::present_flush();
  EXPECT_NE(g_x.probe("find Palette"), "none") << "a window of its own first";
  const DBHandle k = _ui_krn_find_in_device(h, "k");
  ASSERT_NE(k, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_do_operation(k, UI_add_dialog_Op, "palette"), 0);
  const DBHandle n = _ui_krn_find_in_device(g, "n");
  const uint32_t colour = shown_colour(kColours[0]);
  RECT r{};
  EXPECT_TRUE(run_until([&] {
    plat::present_flush();
    const POINT at = zvt::origin_on_screen(n, g);
    r = RECT{at.x, at.y, at.x + attr(n, UI_width_Attr), at.y + attr(n, UI_height_Attr)};
    const Shot s = g_x.shot(r.left, r.top, 1, 1, std::string(ZV_SCREEN_DIR) + "/dock_probe.png");
    return !s.rgb.empty() && s.pixel(r.left, r.top) == colour;
  }));
  RECT host_rect{};
  GetWindowRect(host_window, &host_rect);
  const Shot shown = g_x.shot(host_rect.left, host_rect.top, host_rect.right - host_rect.left,
                              host_rect.bottom - host_rect.top, std::string(ZV_SCREEN_DIR) + "/dock_docked.png");
  ASSERT_FALSE(shown.rgb.empty());
  // The palette's child exactly, inside the host's window and the Dock.
  EXPECT_TRUE(filled(shown, r, colour));
  const POINT dock_at = zvt::origin_on_screen(k, h);
  const RECT dock{dock_at.x, dock_at.y, dock_at.x + attr(k, UI_width_Attr), dock_at.y + attr(k, UI_height_Attr)};
  EXPECT_GE(r.left, dock.left);
  EXPECT_LE(r.right, dock.right);
  EXPECT_GE(r.top, dock.top);
  EXPECT_LE(r.bottom, dock.bottom);
  EXPECT_EQ(g_x.probe("find Palette"), "none") << "no window of its own while docked";
  ASSERT_EQ(_ui_krn_do_operation(k, UI_remove_dialog_Op, "palette"), 0);
  EXPECT_TRUE(run_until([&] {
    plat::present_flush();
    return g_x.probe("find Palette") != "none";
  })) << "a window of its own again";
  for (const char* name : {"palette", "dockhost"}) {
    _ui_mgr_unmanage(name);
    _ui_msg_destroy_dialog_resource(name);
  }
}

}  // namespace
