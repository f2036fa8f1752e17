// The "standard" look on a desktop with a GTK theme, as a person sees it.
// The toolkit starts as a program starts it, with the desktop's theme on,
// on an Xvfb server of the suite's own; a dialog with a PushButton, a
// CheckButton and a ScrollBar shows under GTK's own Adwaita and then under
// Numix, a theme the settings switch to while the dialog is up. The
// server's pixels are judged against GTK itself: the test draws a real
// GtkButton's face in the same state and size over the dialog's face and
// reads the colour there.
// The screenshots stay in this folder's build directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialog_screen.h"
#include "gtk_judge.h"
#include "plat/env.h"
#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/uxtheme.h"
#include "plat/window.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/device_hash.h"
#include "uikernel/manage.h"
#include "uiresources/mgr_devices.h"
#include "uistyles/styles.h"

namespace {

using zvt::run_until;
using zvt::window_of;

using Shot = zvt::ScreenShot;

// Where a component shows on the screen.
RECT on_screen(DBHandle c, DBHandle dialog) {
  const POINT at = zvt::origin_on_screen(c, dialog);
  return RECT{at.x, at.y, at.x + attr(c, UI_width_Attr), at.y + attr(c, UI_height_Attr)};
}

// The colour shown at a point of the screen, -1 when the server gives none.
int64_t shown_at(const Shot& s, int x, int y) {
  if (s.rgb.empty() || x < s.left || y < s.top || x >= s.left + s.width || y >= s.top + s.height) return -1;
  return s.pixel(x, y);
}

testing::AssertionResult near(int64_t shown, uint32_t want) {
  if (shown < 0) return testing::AssertionFailure() << "nothing shown there";
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((static_cast<uint32_t>(shown) >> shift) & 255), b = static_cast<int>((want >> shift) & 255);
    if (std::abs(a - b) > 6)
      return testing::AssertionFailure() << std::hex << "shown " << shown << ", GTK draws " << want;
  }
  return testing::AssertionSuccess();
}

class ThemeOnScreen : public DialogOnScreen {
 protected:
  static void SetUpTestSuite() {
    // The desktop's theme, which the test runs keep off.
    SetEnvironmentVariableA("UI_NO_THEME", nullptr);
    start("uicontainers_theme_screen_tests", "ZvTheme", "zvtheme");
    if (!g_shown || HasFatalFailure()) return;
    ASSERT_TRUE(IsThemeActive()) << "the toolkit's start left the desktop's theme off";
  }

  // The dialog: an "OK" button, a set check box and a horizontal bar.
  DBHandle show(const std::string& name) {
    const std::string text =
        "(Dialog " + name +
        " (Components (PushButton ok) (CheckButton wrap) (ScrollBar bar))\n"
        " (Resources (.Label \"Theme\") (.X_Pos 100) (.Y_Pos 100) (ok.Label \"OK\")\n"
        "  (wrap.Label \"Wrap lines\") (wrap.Set 1) (bar.Orientation 0) (bar.MinInteger 0)\n"
        "  (bar.MaxInteger 100) (bar.Intervals 100) (bar.PageIntervals 20) (bar.Integer 40) (bar.Length 16)\n"
        "  (.Layout (Grid (Rows 1 1 1) (Cols 1) ok wrap bar))))\n";
    name_ = name;
    const DBHandle d = _ui_mgr_create_device_from_string(name.c_str(), name.c_str(), text.c_str(), 0);
    if (d == DB_HANDLE_ERROR) return d;
    EXPECT_EQ(_ui_mgr_manage(name.c_str()), 0);
    dialog_ = window_of(_ui_krn_global_device_hash_find(name.c_str()));
    EXPECT_NE(dialog_, nullptr);
    EXPECT_TRUE(run_until([this] { return IsWindowVisible(dialog_) != FALSE; }));
    return d;
  }

  Shot screen(const RECT& r, const std::string& file) {
    return g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top, std::string(ZV_SCREEN_DIR) + "/" + file + ".png");
  }

  HWND dialog_ = nullptr;
};

TEST_F(ThemeOnScreen, TheStandardLookIsNamedAfterTheDesktopsTheme) {
  ASSERT_NE(_ui_style_record_name(0), nullptr);
  EXPECT_STREQ(_ui_style_record_name(0), "Adwaita Basic (light)");
}

// The portions of a split button keep the button's borders but for the
// side where they meet.
TEST_F(ThemeOnScreen, SplitPortionsLoseTheBorderTheyShare) {
  const ui_style_t* style = _ui_style_at(0);
  ASSERT_NE(style, nullptr);
  int whole[4] = {};
  ASSERT_EQ(style->methods.border_widths(style->data, style->map, 0, whole), 0);
  ASSERT_GT(whole[0] + whole[1] + whole[2] + whole[3], 0) << "the theme's button has a border";
  // The right, bottom, left and top portions of split buttons.
  const struct {
    int part, hidden;
  } cases[] = {{10, 0}, {14, 1}, {9, 2}, {13, 3}};
  for (const auto& c : cases) {
    int b[4] = {-1, -1, -1, -1};
    ASSERT_EQ(style->methods.border_widths(style->data, style->map, c.part, b), 0) << c.part;
    for (int side = 0; side < 4; ++side)
      EXPECT_EQ(b[side], side == c.hidden ? 0 : whole[side]) << "part " << c.part << " side " << side;
  }
}

TEST_F(ThemeOnScreen, RowsOfAClassShareAHandleThatAThemeChangeReplaces) {
  constexpr int kPushButton = 0, kDefaultButton = 1, kHorzArrow = 50;
  const HTHEME button = _ui_theme_open(kPushButton);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(_ui_theme_open(kDefaultButton), button) << "both rows are of the class BUTTON";
  EXPECT_NE(_ui_theme_open(kHorzArrow), button);
  EXPECT_TRUE(IsThemePartDefined(button, 1, 0));
  ASSERT_TRUE(plat::select_desktop_theme("Numix", false));
  EXPECT_FALSE(IsThemePartDefined(button, 1, 0)) << "the old handle is stale";
  EXPECT_TRUE(run_until([] { return std::string(_ui_style_record_name(0)) == "Numix Basic (light)"; }))
      << _ui_style_record_name(0);
  // The hidden window ends when it hears of the change: the rows open anew.
  EXPECT_TRUE(run_until([&] { return _ui_theme_open(kPushButton) != button; }));
  const HTHEME fresh = _ui_theme_open(kPushButton);
  EXPECT_TRUE(IsThemePartDefined(fresh, 1, 0));
  EXPECT_EQ(_ui_theme_open(kDefaultButton), fresh);
  ASSERT_TRUE(plat::select_desktop_theme("Adwaita", false));
  EXPECT_TRUE(run_until([&] { return _ui_theme_open(kPushButton) != fresh; }));
}

TEST_F(ThemeOnScreen, AButtonsFaceIsGtksInEachStateUnderBothThemes) {
  const DBHandle d = show("themed");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle ok = _ui_krn_find_in_device(d, "ok");
  ASSERT_NE(ok, DB_HANDLE_ERROR);
  RECT all{};
  GetWindowRect(dialog_, &all);
  uint32_t faces[2] = {};
  int k = 0;
  for (const char* theme : {"Adwaita", "Numix"}) {
    SCOPED_TRACE(theme);
    if (k == 1) {
      // The settings switch themes while the dialog shows: it is drawn again.
      ASSERT_TRUE(plat::select_desktop_theme(theme, false));
    }
    const RECT b = on_screen(ok, d);
    ASSERT_TRUE(b.left >= all.left && b.right <= all.right && b.right <= 1280 && b.bottom <= 1024)
        << b.left << "," << b.top << ".." << b.right << "," << b.bottom << " in " << all.left << "," << all.top
        << ".." << all.right << "," << all.bottom;
    const int w = b.right - b.left, h = b.bottom - b.top;
    ASSERT_GT(w, 20);
    // A point of the face left of the label, inside the frame.
    const int x = 6, y = h / 2;
    // The dialog's face beside the button, which shows through where the
    // theme's button face is not opaque.
    const int64_t under = shown_at(screen(all, "probe_face"), b.left - 3, b.top + y);
    ASSERT_GE(under, 0);
    const uint32_t normal = gtk_button_pixel(false, w, h, x, y, static_cast<uint32_t>(under));
    const uint32_t pressed = gtk_button_pixel(true, w, h, x, y, static_cast<uint32_t>(under));
    ASSERT_NE(normal, pressed) << "the theme shows a pressed button differently";
    EXPECT_TRUE(run_until([&] { return near(shown_at(screen(b, "probe"), b.left + x, b.top + y), normal); }));
    const Shot at_rest = screen(all, std::string("theme_") + theme);
    ASSERT_FALSE(at_rest.rgb.empty());
    EXPECT_TRUE(near(shown_at(at_rest, b.left + x, b.top + y), normal)) << "at rest";
    faces[k++] = static_cast<uint32_t>(shown_at(at_rest, b.left + x, b.top + y));

    // Held down by the server's pointer, the face is GTK's pressed face.
    ASSERT_EQ(g_x.probe("move " + std::to_string((b.left + b.right) / 2) + " " + std::to_string(b.top + y)), "ok");
    ASSERT_EQ(g_x.probe("button 1 down"), "ok");
    // Waits for the face to change, then judges it.
    EXPECT_TRUE(run_until([&] { return shown_at(screen(b, "probe"), b.left + x, b.top + y) != faces[k - 1]; }));
    const Shot held = screen(all, std::string("theme_") + theme + "_pressed");
    EXPECT_TRUE(near(shown_at(held, b.left + x, b.top + y), pressed)) << "held down";
    ASSERT_EQ(g_x.probe("button 1 up"), "ok");
    ASSERT_EQ(g_x.probe("move 5 5"), "ok");
    // Released, the face leaves the pressed look (to the hot or focused
    // one the theme gives a default button).
    EXPECT_TRUE(run_until([&] { return !near(shown_at(screen(b, "probe"), b.left + x, b.top + y), pressed); }));
  }
  EXPECT_NE(faces[0], faces[1]) << "the two themes show different faces";
  ASSERT_TRUE(plat::select_desktop_theme("Adwaita", false));
  EXPECT_TRUE(run_until([] { return std::string(_ui_style_record_name(0)) == "Adwaita Basic (light)"; }));
}

}  // namespace
