// The value classes as a person sees them. The toolkit starts as a program
// starts it: its own start installs the rows of the layers linked in. A
// dialog made from resource text with a ProgressBar, a Slider, a SpinBox
// and a ThumbWheel shows on an Xvfb server of the suite's own through the
// X11 presenter, is run by the kernel's event loop, driven by real pointer
// input (XTest, through xprobe) and judged from the server's own pixels
// (xprobe's screenshots, kept beside the test's output).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/uxtheme.h"
#include "plat/window.h"
#include "dialog_screen.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/attr.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/attr_ids.h"
#include "uikernel/op_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uiplatform/colors.h"
#include "uiresources/mgr_devices.h"

namespace {

using zvt::run_until;

// A component as it shows: its rectangle on the screen.
struct Shown {
  DBHandle c = DB_HANDLE_ERROR;
  RECT r{};
  POINT at(int x, int y) const { return POINT{r.left + x, r.top + y}; }
};

class ValuesOnScreen : public DialogOnScreen {
 protected:
  static void SetUpTestSuite() {
    start("uicontainers_values_screen_tests", "ZvValues", "zvvalues");
  }

  // The dialog with the four classes one below the other; shown and drawn.
  DBHandle show(const std::string& name) {
    return show_text(name,
                     "(Dialog " + name +
                         " (Components (ProgressBar p) (Slider s) (SpinBox b) (ThumbWheel w) (ProgressBar t))\n"
                         " (Resources (.Label "
                         "\"Values\") (.X_Pos 100) (.Y_Pos 100) (p.MinInteger 0) (p.MaxInteger 100) (p.Integer 30) "
                         "(p.ProgressStyle 0) (p.Length 30) (s.MinInteger 0) (s.MaxInteger 100) (s.Intervals 4) "
                         "(s.Integer 50) (s.Length 30) (b.MinInteger 0) (b.MaxInteger 100) (b.Integer 5) "
                         "(w.Length 30) (t.MinInteger 0) (t.MaxInteger 100) (t.Integer 60) (t.Length 30) "
                         "(.Layout (Grid (Rows 1 1 1 1 1) (Cols 1) p s b w t))))\n");
  }
  DBHandle show_text(const std::string& name, const std::string& text) {
    name_ = name;
    const DBHandle d = _ui_mgr_create_device_from_string(name.c_str(), name.c_str(), text.c_str(), 0);
    if (d == DB_HANDLE_ERROR) return d;
    EXPECT_EQ(_ui_mgr_manage(name.c_str()), 0);
    dialog_ = zvt::window_of(_ui_krn_global_device_hash_find(name.c_str()));
    EXPECT_NE(dialog_, nullptr);
    EXPECT_TRUE(run_until([this] { return IsWindowVisible(dialog_) != FALSE; }));
    device_ = d;
    return d;
  }
  Shown shown(const char* component) const {
    Shown s;
    s.c = _ui_krn_find_in_device(device_, component);
    if (s.c == DB_HANDLE_ERROR) return s;
    const POINT o = zvt::origin_on_screen(s.c, device_);
    s.r = RECT{o.x, o.y, o.x + attr(s.c, UI_width_Attr), o.y + attr(s.c, UI_height_Attr)};
    return s;
  }
  zvt::ScreenShot shot(const RECT& r, const std::string& name) const {
    return g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top,
                    std::string(ZV_SCREEN_DIR) + "/" + name + ".png");
  }
  // The toolkit's picture of the dialog, alpha included, against what the
  // X server shows: every pixel of the component opaque and in its colour.
  // The window is the dialog's unless another is named.
  testing::AssertionResult shown_as_drawn(const zvt::ScreenShot& s, const RECT& r, HWND window = nullptr) const {
    const HWND w = window != nullptr ? window : dialog_;
    plat::Pixels px;
    if (!plat::window_pixels(w, false, px)) return testing::AssertionFailure() << "no picture";
    POINT origin{r.left, r.top};
    ScreenToClient(w, &origin);
    int wrong = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const int cx = origin.x + x - r.left, cy = origin.y + y - r.top;
        if (cx < 0 || cy < 0 || cx >= px.width || cy >= px.height)
          return testing::AssertionFailure() << "outside";
        const uint32_t drawn = px.argb[static_cast<size_t>(cy) * static_cast<size_t>(px.width) +
                                       static_cast<size_t>(cx)];
        if (drawn >> 24 != 0xFF || (drawn & 0xFFFFFF) != s.pixel(x, y)) ++wrong;
      }
    if (wrong == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong << " pixels differ";
  }

  DBHandle device_ = DB_HANDLE_ERROR;
  HWND dialog_ = nullptr;
};

TEST_F(ValuesOnScreen, EachShowsAsTheToolkitDrewIt) {
  ASSERT_NE(show("values_rest"), DB_HANDLE_ERROR);
  for (const char* name : {"p", "s", "b", "w"}) {
    SCOPED_TRACE(name);
    const Shown c = shown(name);
    ASSERT_NE(c.c, DB_HANDLE_ERROR);
    ASSERT_GT(c.r.right - c.r.left, 20);
    const zvt::ScreenShot s = shot(c.r, std::string("values_rest_") + name);
    ASSERT_FALSE(s.rgb.empty());
    EXPECT_EQ(s.translucent, 0);
    EXPECT_TRUE(shown_as_drawn(s, c.r));
  }
  // The bar filled to 30 % of its track, from the left: in the selection
  // colour, or in the desktop's theme in whatever stands out from the
  // empty trough (its fill and the fill's own border).
  const Shown p = shown("p");
  const zvt::ScreenShot s = shot(p.r, "values_progress");
  int filled = 0;
  const int row = (p.r.top + p.r.bottom) / 2;
  const bool themed = IsThemeActive() != FALSE;
  const uint32_t empty = s.pixel(p.r.right - 4, row);
  for (int x = p.r.left + 1; x < p.r.right - 1; ++x) {
    const uint32_t at = s.pixel(x, row);
    filled += (themed ? std::abs(zvt::brightness(at) - zvt::brightness(empty)) > 30 : at == shown_colour(26)) ? 1 : 0;
  }
  const int track = p.r.right - p.r.left - 4;
  EXPECT_NEAR(filled, track * 30 / 100, themed ? 2 : 0);
  // A bar showing its share as text: "60%" reads in the middle, in either
  // look (over the theme's fill, which GTK draws without text).
  const Shown t = shown("t");
  const zvt::ScreenShot with_text = shot(t.r, "values_progress_text");
  const int mid_x = (t.r.left + t.r.right) / 2, mid_y = (t.r.top + t.r.bottom) / 2;
  const RECT middle{mid_x - 20, mid_y - 5, mid_x + 20, mid_y + 5};
  EXPECT_GE(zvt::row_look_of(with_text, middle).ink, 10) << "the share's text";
}

TEST_F(ValuesOnScreen, ClicksMoveTheSliderAndStepTheSpinBox) {
  ASSERT_NE(show("values_click"), DB_HANDLE_ERROR);
  const Shown s = shown("s"), b = shown("b");
  ASSERT_NE(s.c, DB_HANDLE_ERROR);
  ASSERT_NE(b.c, DB_HANDLE_ERROR);
  // Near the right end of the slider's track: the thumb jumps to 100.
  const int width = s.r.right - s.r.left, height = s.r.bottom - s.r.top;
  ASSERT_EQ(g_x.probe("click " + point_text(s.at(width - 4, height / 2)) + " 1"), "ok");
  EXPECT_TRUE(run_until([&] { return attr(s.c, UI_integer_Attr) == 100; })) << attr(s.c, UI_integer_Attr);
  const zvt::ScreenShot moved = shot(s.r, "values_slider_moved");
  EXPECT_TRUE(shown_as_drawn(moved, s.r));
  // The SpinBox's up button, at its right edge near the top.
  const int bw = b.r.right - b.r.left, bh = b.r.bottom - b.r.top;
  ASSERT_EQ(g_x.probe("click " + point_text(b.at(bw - 5, bh / 4)) + " 1"), "ok");
  EXPECT_TRUE(run_until([&] { return attr(b.c, UI_integer_Attr) == 6; })) << attr(b.c, UI_integer_Attr);
  const zvt::ScreenShot stepped = shot(b.r, "values_spinbox_stepped");
  EXPECT_TRUE(shown_as_drawn(stepped, b.r));
}

// The OptionMenu's list as the hover left it: the last item entered.
int g_triggered = -2;
void note_trigger(void* data, void*) {
  g_triggered = attr(static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data)), UI_last_entered_item_id_Attr);
}

TEST_F(ValuesOnScreen, TheOpenDropDownShowsAsDrawnAndTheHoverHighlights) {
  ASSERT_NE(show_text("values_option",
                      "(Dialog values_option (Components (OptionMenu o))\n (Resources (.Label \"Choice\") "
                      "(.X_Pos 100) (.Y_Pos 100) (o.Names \"p\" \"q\" \"r\") "
                      "(o.Labels \"Apple\" \"Banana\" \"Cherry\") (o.VisibleRows 3) "
                      "(.Layout (Grid (Rows 1) (Cols 1) o))))\n"),
            DB_HANDLE_ERROR);
  const Shown o = shown("o");
  ASSERT_NE(o.c, DB_HANDLE_ERROR);
  g_triggered = -2;
  _ui_krn_add_action_callback(o.c, UI_Trigger_Action, note_trigger,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(o.c)), nullptr);
  // The button at the right end opens the list.
  const int height = o.r.bottom - o.r.top;
  ASSERT_EQ(g_x.probe("click " + point_text(o.at(o.r.right - o.r.left - 6, height / 2)) + " 1"), "ok");
  ASSERT_TRUE(run_until([&] { return attr(o.c, UI_shown_Attr) == 1; }));
  const auto* parts = static_cast<void**>(_ui_attr_retrieve_ptr(o.c, UI_class_parts_Attr));
  ASSERT_NE(parts, nullptr);
  const auto drop = static_cast<HWND>(parts[3]);
  ASSERT_NE(drop, nullptr);
  ASSERT_TRUE(run_until([&] { return IsWindowVisible(drop) != FALSE; }));
  RECT list{};
  GetWindowRect(drop, &list);
  ASSERT_GT(list.bottom - list.top, 3 * 8);
  EXPECT_GE(list.top, o.r.bottom - 1) << "below the component";
  plat::present_flush();
  const zvt::ScreenShot open = shot(list, "values_optionmenu_open");
  ASSERT_FALSE(open.rgb.empty());
  EXPECT_EQ(open.translucent, 0);
  EXPECT_TRUE(shown_as_drawn(open, list, drop));
  // The pointer over the third row, no button held: the row is entered and
  // told, and the list shows it highlighted, as drawn.
  const int rows = list.bottom - list.top;
  const POINT third{(list.left + list.right) / 2, list.top + rows * 5 / 6};
  ASSERT_EQ(g_x.probe("move " + point_text(third)), "ok");
  EXPECT_TRUE(run_until([] { return g_triggered == 2; })) << g_triggered;
  plat::present_flush();
  const zvt::ScreenShot hovered = shot(list, "values_optionmenu_hover");
  EXPECT_TRUE(shown_as_drawn(hovered, list, drop));
  EXPECT_NE(hovered.rgb, open.rgb) << "the entered row is highlighted";
  _ui_krn_class_do_operation(o.c, UI_menu_close_Op);
  EXPECT_TRUE(run_until([&] { return attr(o.c, UI_shown_Attr) == 0; }));
}

}  // namespace
