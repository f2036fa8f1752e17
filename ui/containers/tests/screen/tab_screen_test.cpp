// A decorated Tab as a person sees it. The toolkit starts as a program
// starts it (its own start installs the rows of the layers linked in); a
// dialog made from resource text shows on an Xvfb server of the suite's
// own through the X11 presenter, is run by the kernel's event loop and
// driven by real pointer input (XTest, through xprobe), and is judged from
// the server's own pixels, which stay beside the test's output.
#include <gtest/gtest.h>

#include <string>

#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/window.h"
#include "dialog_screen.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uiresources/mgr_devices.h"
#include "uistyles/styles.h"

namespace {

using zvt::run_until;
using zvt::window_of;

// Buttons blue at rest and red while selected, every part of a top strip.
const char* const kButtonStyle =
    "[TabTopButton]\nBGColor = Blue\n[TabTopButton(Selected)]\nBGColor = Red\n"
    "[TabTopLeftButton]\nBGColor = Blue\n[TabTopLeftButton(Selected)]\nBGColor = Red\n"
    "[TabTopRightButton]\nBGColor = Blue\n[TabTopRightButton(Selected)]\nBGColor = Red\n"
    "[TabTopBothButton]\nBGColor = Blue\n[TabTopBothButton(Selected)]\nBGColor = Red\n";
constexpr uint32_t kBlue = 0x0000FF, kRed = 0xFF0000;

class TabOnScreen : public DialogOnScreen {
 protected:
  static void SetUpTestSuite() {
    start("uicontainers_tab_screen_tests", "ZvTabs", "zvtabs");
    if (!g_shown || HasFatalFailure()) return;
    ASSERT_GE(_ui_style_load_file("tabbuttons.sdf", 0, -1, kButtonStyle), 0);
  }

  // Three pages; a scrolled Tab (one row, Wrap 0) with long labels on
  // narrow pages.
  DBHandle show(const std::string& name, bool scrolled = false) {
    std::string text = "(Dialog " + name +
                       " (Components (Tab t p1 p2 p3)) (Resources (.Label \"Tabs\") (.X_Pos 100) "
                       "(.Y_Pos 100) (t.Decorated 1) (t.Style \"tabbuttons.sdf\") " +
                       std::string(scrolled ? "(t.Wrap 0) " : "") + "(.Layout (Grid (Rows 1) (Cols 1) t))))\n";
    const char* const labels[] = {"One", "Two", "Three"};
    const char* const long_labels[] = {"The first long label", "The second long label", "The third long label"};
    for (int i = 0; i < 3; ++i) {
      const std::string p = "p" + std::to_string(i + 1);
      text += "(Layout " + p + " (Components (PushButton b" + p +
              ")) (Resources (.Layout (Grid (Rows 1) (Cols 1) b" + p + ")) (.Label \"" +
              (scrolled ? long_labels[i] : labels[i]) + "\") (b" + p + ".Label \"" +
              (scrolled ? "Narrow" : "A page wide enough for the buttons") + "\")))\n";
    }
    name_ = name;
    const DBHandle d = _ui_mgr_create_device_from_string(name.c_str(), name.c_str(), text.c_str(), 0);
    if (d == DB_HANDLE_ERROR) return d;
    EXPECT_EQ(_ui_mgr_manage(name.c_str()), 0);
    dialog_ = window_of(d);
    EXPECT_NE(dialog_, nullptr);
    EXPECT_TRUE(run_until([this] { return IsWindowVisible(dialog_) != FALSE; }));
    return d;
  }

  zvt::ScreenShot shot(DBHandle t, const std::string& file) {
    RECT r{};
    GetWindowRect(window_of(t), &r);
    return g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top,
                    std::string(ZV_SCREEN_DIR) + "/" + file + ".png");
  }

  HWND dialog_ = nullptr;
};

// Probes just inside each button's top left corner, where no label ink
// lies: red for the selected button, blue for the others.
RECT button_rect(DBHandle t, int i) {
  int r[4] = {};
  _ui_krn_class_do_operation(t, UI_item_index_inquire_Op, i, UI_rectangle_Attr, r, 0);
  POINT o{0, 0};
  ClientToScreen(window_of(t), &o);
  return RECT{o.x + r[0], o.y + r[1], o.x + r[0] + r[2], o.y + r[1] + r[3]};
}

testing::AssertionResult colours_are(const zvt::ScreenShot& s, DBHandle t, int selected) {
  for (int i = 0; i < 3; ++i) {
    const RECT b = button_rect(t, i);
    const uint32_t want = i == selected ? kRed : kBlue;
    const uint32_t got = s.pixel(b.left + 2, b.top + 2);
    if (got != want)
      return testing::AssertionFailure() << "button " << i << " shows " << std::hex << got;
  }
  return testing::AssertionSuccess();
}

int g_selects = 0;
void note_select(void*, void*) { ++g_selects; }

TEST_F(TabOnScreen, TheSelectedButtonShowsAndAClickMovesIt) {
  const DBHandle d = show("tabs_click");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle t = _ui_krn_find_in_device(d, "t");
  ASSERT_NE(t, DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_krn_add_action_callback(t, UI_Select_Action, note_select, nullptr, nullptr), 0);
  const zvt::ScreenShot rest = shot(t, "tab_rest");
  ASSERT_FALSE(rest.rgb.empty());
  EXPECT_TRUE(colours_are(rest, t, 0));
  // Side by side: each button begins where the one before it ends.
  for (int i = 1; i < 3; ++i)
    EXPECT_EQ(button_rect(t, i).left, button_rect(t, i - 1).right);

  g_selects = 0;
  const RECT third = button_rect(t, 2);
  const POINT centre{(third.left + third.right) / 2, (third.top + third.bottom) / 2};
  ASSERT_EQ(g_x.probe("click " + point_text(centre) + " 1"), "ok");
  EXPECT_TRUE(run_until([] { return g_selects > 0; }));
  const zvt::ScreenShot clicked = shot(t, "tab_clicked");
  ASSERT_FALSE(clicked.rgb.empty());
  EXPECT_TRUE(colours_are(clicked, t, 2));
  EXPECT_EQ(_ui_attr_retrieve_int(_ui_krn_find_in_device(d, "p3"), UI_visible_Attr), 1);
}

// A row that does not fit scrolls with its bar: moved on from the
// selected button, the strip keeps showing the buttons after it, which
// every repaint keeps, until a new selection brings its button back.
TEST_F(TabOnScreen, AScrolledStripStaysWhereItsBarTookIt) {
  const DBHandle d = show("tabs_scrolled", true);
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle t = _ui_krn_find_in_device(d, "t");
  const DBHandle bar = db_subkey_by_name(t, ".TabScroll");
  ASSERT_NE(bar, DB_HANDLE_ERROR);
  ASSERT_TRUE(run_until([bar] { return attr(bar, UI_visible_Attr) == 1; })) << "the buttons do not fit";
  const RECT first = button_rect(t, 0);
  ASSERT_GT(first.right, first.left);
  const zvt::ScreenShot rest = shot(t, "tab_scrolled_rest");
  ASSERT_FALSE(rest.rgb.empty());
  EXPECT_EQ(rest.pixel(first.left + 2, first.top + 2), kRed) << "the selected first button";
  // A click on the bar's increase arrow, at its far end.
  RECT b{};
  GetWindowRect(window_of(bar), &b);
  const POINT arrow{b.right - 3, (b.top + b.bottom) / 2};
  ASSERT_EQ(g_x.probe("click " + point_text(arrow) + " 1"), "ok");
  ASSERT_TRUE(run_until([bar] { return attr(bar, UI_integer_Attr) > 0; }));
  // Repainted, twice over, the strip stays where the bar took it.
  for (const char* name : {"tab_scrolled_on", "tab_scrolled_repainted"}) {
    SCOPED_TRACE(name);
    RedrawWindow(window_of(t), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    run_until([] { return true; });
    const zvt::ScreenShot on = shot(t, name);
    ASSERT_FALSE(on.rgb.empty());
    EXPECT_GT(attr(bar, UI_integer_Attr), 0);
    EXPECT_EQ(button_rect(t, 0).right, button_rect(t, 0).left) << "the selected button scrolled away";
    EXPECT_EQ(on.pixel(first.left + 2, first.top + 2), kBlue) << "a later button where the first was";
    int red = 0;
    for (int y = first.top; y < first.bottom; ++y)
      for (int x = first.left; x < b.left; ++x) red += on.pixel(x, y) == kRed ? 1 : 0;
    EXPECT_EQ(red, 0) << "the selected button shows nowhere in the strip";
  }
}

}  // namespace
