// TextAreas as a person sees them. The toolkit starts as a program starts
// it, shows a dialog of TextAreas on an Xvfb server of its own through the
// X11 presenter and is judged from the server's pixels (xprobe's
// screenshots, kept as PNGs beside the test's output): a line of text, a
// selection, the Label standing in for an empty text, a right-to-left line
// and wrapped words; InputPanels showing their values, and what their
// dialog shows behind them. The run's UI_VIRTUAL_WINDOWS picks virtual or
// real child windows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "plat/env.h"
#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/window.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/event_loop.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uiplatform/colors.h"
#include "uiplatform/graphics.h"
#include "uiplatform/redraw.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/instances.h"
#include "uiresources/mgr_devices.h"
#include "uitextcomponents/textarea.h"

namespace {

using zvt::run_until_drawn;
using zvt::window_of;

zvt::XServer g_x;
bool g_shown = false, g_toolkit = false;

int attr(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }

// The component's text rectangle on the screen; an InputPanel's TextArea
// sits where the panel is.
RECT text_on_screen(DBHandle c, DBHandle dialog) {
  const DBHandle parent = _ui_krn_get_parent(c);
  const bool in_panel =
      parent != DB_HANDLE_ERROR && _ui_krn_get_class_id(parent) == UI_InputPanel_Class;
  const POINT at = zvt::origin_on_screen(in_panel ? parent : c, dialog);
  const int outer[4] = {0, 0, attr(c, UI_width_Attr), attr(c, UI_height_Attr)};
  int text[4] = {}, h[4] = {}, v[4] = {};
  textarea_layout(c, outer, text, h, v);
  return RECT{at.x + text[0], at.y + text[1], at.x + text[0] + text[2], at.y + text[1] + text[3]};
}

uint32_t rgb_of(int colour) {
  const COLORREF c = _ui_color_to_rgb(colour);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

int count(const zvt::ScreenShot& s, const RECT& r, uint32_t colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += s.pixel(x, y) == colour ? 1 : 0;
  return n;
}

// Pixels that are neither the face nor, when given, a second colour.
int ink(const zvt::ScreenShot& s, const RECT& r, uint32_t face) {
  return (r.right - r.left) * (r.bottom - r.top) - count(s, r, face);
}

// The middle columns of the highest and of the lowest ink: for "bag" the
// stem of the b and the tail of the g.
std::pair<double, double> top_and_bottom_ink(const zvt::ScreenShot& s, const RECT& r, uint32_t face) {
  int top = -1, bottom = -1;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      if (s.pixel(x, y) == face) continue;
      if (top < 0) top = y;
      bottom = y;
    }
  const auto middle = [&](int y) {
    double sum = 0;
    int n = 0;
    for (int x = r.left; y >= 0 && x < r.right; ++x)
      if (s.pixel(x, y) != face) sum += x, ++n;
    return n > 0 ? sum / n : -1.0;
  };
  return {middle(top), middle(bottom)};
}

class TextAreaOnScreen : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_shown = g_x.start("-screen 0 1280x1024x24 -br", ZV_XPROBE);
    if (!g_shown) return;
    static std::string program = "uitextcomponents_screen_tests";
    static char* args[] = {program.data(), nullptr};
    int n = 1;
    ASSERT_EQ(_ui_initialize(&n, args, "ZvScreen", "zvscreen"), 0);
    g_toolkit = true;
    ASSERT_EQ(_ui_open_application("ZvScreen", "zvscreen"), 0);
  }
  static void TearDownTestSuite() {
    if (g_toolkit) _ui_terminate();
    g_x.stop();
  }
  void SetUp() override {
    if (!g_shown) GTEST_SKIP() << "xvfb not installed (scripts/setup.sh installs it)";
  }
};

TEST_F(TextAreaOnScreen, LinesSelectionPlaceholderRightToLeftAndWrapping) {
  const std::string text =
      "(Dialog areas (Components (TextArea one) (TextArea sel) (TextArea empty) (TextArea rtl) "
      "(TextArea wrap))\n (Resources (.Label \"Areas\") (.X_Pos 40) (.Y_Pos 40)"
      " (one.Value \"a single line\") (one.Columns 24) (one.ScrollBarPosition 5)"
      " (sel.Value \"select these words\") (sel.SelectionVisible 1) (sel.ScrollBarPosition 5)"
      " (empty.Label \"Search\") (empty.ScrollBarPosition 5)"
      " (rtl.Value \"bag\") (rtl.ReadingOrder 1) (rtl.ScrollBarPosition 5)"
      " (wrap.Value \"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi\")"
      " (wrap.Wrap 1)"
      " (wrap.Rows 4) (wrap.MaxLen 100) (wrap.ScrollBarPosition 5)"
      " (.Layout (Grid (Rows 1 1 1 1 1) (Cols 1) one sel empty rtl wrap))))\n";
  ASSERT_NE(_ui_mgr_create_device_from_string("areas", "areas", text.c_str(), 0), DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_mgr_manage("areas"), 0);
  const DBHandle d = _ui_krn_global_device_hash_find("areas");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle one = db_subkey_by_name(d, "one"), sel = db_subkey_by_name(d, "sel"),
                 empty = db_subkey_by_name(d, "empty"), rtl = db_subkey_by_name(d, "rtl"),
                 wrap = db_subkey_by_name(d, "wrap");
  // The focus on the first field: the others show as they do unfocused.
  ASSERT_EQ(_ui_krn_class_do_operation(sel, UI_set_selection_position_Op, 7, 12), 0);
  HWND w = window_of(d);
  ASSERT_NE(w, nullptr);
  run_until_drawn(w);
  RECT r{};
  GetWindowRect(w, &r);
  const char* virtual_windows = plat::environment_storage("UI_VIRTUAL_WINDOWS");
  const bool real = virtual_windows != nullptr && (*virtual_windows == 'F' || *virtual_windows == 'f');
  const zvt::ScreenShot s =
      g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top,
               std::string(ZV_SCREEN_DIR) + "/textareas" + (real ? "_real" : "_virtual") + ".png");
  ASSERT_FALSE(s.rgb.empty());
  EXPECT_EQ(s.translucent, 0);
  const uint32_t face = rgb_of(attr(one, UI_background_color_Attr));
  // A line of text.
  const RECT at_one = text_on_screen(one, d);
  EXPECT_GT(ink(s, at_one, face), 30);
  // The selection's band in the selection colour, where its columns are.
  const RECT at_sel = text_on_screen(sel, d);
  const int band = count(s, at_sel, rgb_of(26));
  EXPECT_GT(band, 0);
  const int x0 = at_sel.left + attr(sel, 582) + attr(sel, 583) + textarea_x_of_column(sel, 0, 7);
  const int y = at_sel.top + attr(sel, 582) + attr(sel, 584) + 1;
  EXPECT_EQ(s.pixel(x0, y), rgb_of(26));
  EXPECT_NE(s.pixel(x0 - 2, y), rgb_of(26));
  // Its text in the selected text's colour, readable on the band.
  const int x1 = at_sel.left + attr(sel, 582) + attr(sel, 583) + textarea_x_of_column(sel, 0, 12);
  const RECT selected{x0, y, x1, y + attr(sel, UI_list_item_height_Attr) - 1};
  EXPECT_GT(count(s, selected, rgb_of(27)), 10);
  // The placeholder in its colour.
  EXPECT_GT(count(s, text_on_screen(empty, d), rgb_of(23)), 10);
  // Right to left: the ink at the right end.
  const RECT at_rtl = text_on_screen(rtl, d);
  const int half = (at_rtl.left + at_rtl.right) / 2;
  EXPECT_EQ(ink(s, RECT{at_rtl.left + 4, at_rtl.top + 2, half, at_rtl.bottom - 2}, face), 0);
  EXPECT_GT(ink(s, RECT{half, at_rtl.top + 2, at_rtl.right - 2, at_rtl.bottom - 2}, face), 10);
  // A Latin word there still reads left to right.
  const auto [b, g] = top_and_bottom_ink(s, RECT{half, at_rtl.top + 2, at_rtl.right - 2, at_rtl.bottom - 2}, face);
  EXPECT_GE(b, 0);
  EXPECT_LT(b, g) << "the b left of the g";
  // Wrapped words: rows below the first hold ink too.
  ASSERT_GE(attr(wrap, 581), 40);
  const RECT at_wrap = text_on_screen(wrap, d);
  const int line = attr(wrap, UI_list_item_height_Attr);
  const int top = at_wrap.top + attr(wrap, 582) + attr(wrap, 584);
  EXPECT_GT(ink(s, RECT{at_wrap.left + 2, top + line, at_wrap.right - 2, top + 2 * line}, face), 10);
  // Hidden again and the resource read from text dropped, as a program
  // drops it.
  _ui_mgr_unmanage("areas");
  _ui_msg_destroy_dialog_resource("areas");
  plat::present_flush();
}

TEST_F(TextAreaOnScreen, InputPanelsShowTheirValuesOverTheirDialog) {
  const std::string text =
      "(Dialog panels (Components (InputPanel num) (InputPanel clear))\n"
      " (Resources (.Label \"Panels\") (.X_Pos 40) (.Y_Pos 40) (.BackgroundColor 20)"
      " (num.InputType 2) (num.Integer 4096) (num.BackgroundColor 22)"
      " (clear.Value \"through\") (clear.BackgroundColor 255)"
      " (.Layout (Grid (Rows 1 1) (Cols 1) num clear))))\n";
  ASSERT_NE(_ui_mgr_create_device_from_string("panels", "panels", text.c_str(), 0),
            DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_mgr_manage("panels"), 0);
  const DBHandle d = _ui_krn_global_device_hash_find("panels");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle num = db_subkey_by_name(d, "num"), clear = db_subkey_by_name(d, "clear");
  ASSERT_NE(num, DB_HANDLE_ERROR);
  ASSERT_NE(clear, DB_HANDLE_ERROR);
  const DBHandle num_area = _ui_krn_get_sub_component(num, 0),
                 clear_area = _ui_krn_get_sub_component(clear, 0);
  ASSERT_NE(num_area, DB_HANDLE_ERROR);
  ASSERT_NE(clear_area, DB_HANDLE_ERROR);
  HWND w = window_of(d);
  ASSERT_NE(w, nullptr);
  run_until_drawn(w);
  RECT r{};
  GetWindowRect(w, &r);
  const char* virtual_windows = plat::environment_storage("UI_VIRTUAL_WINDOWS");
  const bool real =
      virtual_windows != nullptr && (*virtual_windows == 'F' || *virtual_windows == 'f');
  const zvt::ScreenShot s = g_x.shot(
      r.left, r.top, r.right - r.left, r.bottom - r.top,
      std::string(ZV_SCREEN_DIR) + "/inputpanels" + (real ? "_real" : "_virtual") + ".png");
  ASSERT_FALSE(s.rgb.empty());
  EXPECT_EQ(s.translucent, 0);
  const uint32_t dialog_face = rgb_of(20), panel_face = rgb_of(22);
  // The integer's digits on the panel's own colour, where the panel is.
  const RECT at_num = text_on_screen(num_area, d);
  EXPECT_GT(count(s, at_num, panel_face), 0);
  EXPECT_GT(ink(s, at_num, panel_face), 30);
  // A panel without a colour, below the first: its text on the dialog's
  // colour.
  const RECT at_clear = text_on_screen(clear_area, d);
  EXPECT_GT(ink(s, at_clear, dialog_face), 10);
  EXPECT_GT(count(s, at_clear, dialog_face), 0);
  EXPECT_EQ(count(s, at_clear, panel_face), 0);
  // Behind a panel's TextArea lies what lies behind the panel: the
  // dialog's colour, not the panel's.
  const int width = attr(num_area, UI_width_Attr), height = attr(num_area, UI_height_Attr);
  ui_gc_t window_gc{};
  ASSERT_EQ(_ui_gc_for_window(w, 0, &window_gc), 0);
  ui_gc_t behind{};
  ASSERT_EQ(_ui_gr_create_offscreen(&window_gc, width, height, &behind), 0);
  EXPECT_EQ(_ui_krn_parent_draw_background(num_area, nullptr, nullptr, nullptr, &behind), 0);
  int dialogs = 0, panels = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF p = GetPixel(behind.dc, x, y);
      const uint32_t rgb = ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
      dialogs += rgb == dialog_face ? 1 : 0;
      panels += rgb == panel_face ? 1 : 0;
    }
  EXPECT_EQ(dialogs, width * height);
  EXPECT_EQ(panels, 0);
  _ui_gr_destroy_offscreen(&behind);
  _ui_gr_close_gc(&window_gc);
  _ui_mgr_unmanage("panels");
  _ui_msg_destroy_dialog_resource("panels");
  plat::present_flush();
}

// Whether the outer rectangle shows a frame on each side: along every side,
// nearly every place has a pixel of its outer three lines that stands out
// from the face around it; none of those lines shows the desktop behind
// the dialog (black: -br), and the ring around it shows the face alone.
testing::AssertionResult framed(const zvt::ScreenShot& s, const RECT& r, uint32_t face) {
  const auto differs = [&](int x, int y) { return std::abs(zvt::brightness(s.pixel(x, y)) - zvt::brightness(face)) > 20; };
  const int w = r.right - r.left, h = r.bottom - r.top;
  const char* names[4] = {"left", "top", "right", "bottom"};
  for (int side = 0; side < 4; ++side) {
    const bool across = side == 0 || side == 2;
    const int length = across ? h : w;
    int shown = 0;
    for (int along = 3; along < length - 3; ++along) {
      bool any = false;
      for (int in = 0; in < 3 && !any; ++in) {
        const int x = side == 0 ? r.left + in : side == 2 ? r.right - 1 - in : r.left + along;
        const int y = side == 1 ? r.top + in : side == 3 ? r.bottom - 1 - in : r.top + along;
        any = differs(x, y);
      }
      shown += any ? 1 : 0;
    }
    if (shown * 10 < (length - 6) * 9)
      return testing::AssertionFailure() << "the " << names[side] << " side shows at " << shown << " of "
                                         << length - 6 << " places";
  }
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const bool edge = x < r.left + 3 || x >= r.right - 3 || y < r.top + 3 || y >= r.bottom - 3;
      if (edge && s.pixel(x, y) == 0)
        return testing::AssertionFailure() << "the desktop shows at " << x - r.left << "," << y - r.top;
    }
  for (int x = r.left - 2; x < r.right + 2; ++x)
    for (int y : {static_cast<int>(r.top) - 2, static_cast<int>(r.bottom) + 1})
      if (s.pixel(x, y) != face) return testing::AssertionFailure() << "drawn outside at " << x - r.left << "," << y - r.top;
  return testing::AssertionSuccess();
}

// Rows of a square of the screen holding an arrow's glyph: pixels far
// darker than the square's face.
int glyph_rows(const zvt::ScreenShot& s, const RECT& r) {
  const uint32_t face = zvt::look_of(s, r).face;
  int rows = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    bool ink = false;
    for (int x = r.left; x < r.right && !ink; ++x) ink = zvt::brightness(face) - zvt::brightness(s.pixel(x, y)) > 100;
    rows += ink ? 1 : 0;
  }
  return rows;
}

// In either look a TextArea with its scroll bars, an InputPanel and a List
// show their frames on every side, inside their rectangles, and the arrows of
// the vertical bar, which has rows to scroll, show their glyphs.
TEST_F(TextAreaOnScreen, FramesShowOnEverySideAndTheBarsArrowsTheirGlyphs) {
  const std::string text =
      "(Dialog framed (Components (TextArea area) (InputPanel field) (List list))\n"
      " (Resources (.Label \"Framed\") (.X_Pos 40) (.Y_Pos 40) (area.Value \"one\ntwo\nthree\nfour\nfive\nsix\nseven\") (area.Rows 4)"
      " (area.Columns 20) (field.Value \"typed\")"
      " (area.LeftOffset 8) (area.RightOffset 8) (area.TopOffset 8) (field.LeftOffset 8) (field.RightOffset 8)"
      " (field.TopOffset 8) (list.Names \"a\" \"b\") (list.Labels \"First\" \"Second\") (list.VisibleRows 2)"
      " (list.LeftOffset 8) (list.RightOffset 8) (list.TopOffset 8) (list.BottomOffset 8)"
      " (.Layout (Grid (Rows 1 1 1) (Cols 1) area field list))))\n";
  ASSERT_NE(_ui_mgr_create_device_from_string("framed", "framed", text.c_str(), 0), DB_HANDLE_ERROR);
  ASSERT_EQ(_ui_mgr_manage("framed"), 0);
  const DBHandle d = _ui_krn_global_device_hash_find("framed");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle area = db_subkey_by_name(d, "area"), field = db_subkey_by_name(d, "field"),
                 list = db_subkey_by_name(d, "list");
  ASSERT_NE(area, DB_HANDLE_ERROR);
  ASSERT_NE(field, DB_HANDLE_ERROR);
  ASSERT_NE(list, DB_HANDLE_ERROR);
  HWND w = window_of(d);
  ASSERT_NE(w, nullptr);
  run_until_drawn(w);
  RECT r{};
  GetWindowRect(w, &r);
  const zvt::ScreenShot s = g_x.shot(r.left, r.top, r.right - r.left, r.bottom - r.top,
                                     std::string(ZV_SCREEN_DIR) + "/framed.png");
  ASSERT_FALSE(s.rgb.empty());
  const auto outer = [&](DBHandle c) {
    const POINT at = zvt::origin_on_screen(c, d);
    return RECT{at.x, at.y, at.x + attr(c, UI_width_Attr), at.y + attr(c, UI_height_Attr)};
  };
  const RECT at_area = outer(area), at_field = outer(field);
  // The dialog's face beside the components.
  const uint32_t face = s.pixel(at_area.right + 3, (at_area.top + at_area.bottom) / 2);
  EXPECT_TRUE(framed(s, at_area, face)) << "the TextArea";
  EXPECT_TRUE(framed(s, at_field, face)) << "the InputPanel";
  EXPECT_TRUE(framed(s, outer(list), face)) << "the List";
  // The vertical bar: an arrow's square at each end shows a glyph.
  const int whole[4] = {0, 0, attr(area, UI_width_Attr), attr(area, UI_height_Attr)};
  int t[4] = {}, h[4] = {}, v[4] = {};
  ASSERT_GE(textarea_layout(area, whole, t, h, v), 0);
  ASSERT_GT(v[2], 0) << "the TextArea has a vertical bar";
  const RECT up{at_area.left + v[0], at_area.top + v[1], at_area.left + v[0] + v[2], at_area.top + v[1] + v[2]};
  const RECT down{up.left, at_area.top + v[1] + v[3] - v[2], up.right, at_area.top + v[1] + v[3]};
  EXPECT_GE(glyph_rows(s, up), 2) << "the up arrow";
  EXPECT_GE(glyph_rows(s, down), 2) << "the down arrow";
  _ui_mgr_unmanage("framed");
  _ui_msg_destroy_dialog_resource("framed");
  plat::present_flush();
}

}  // namespace
