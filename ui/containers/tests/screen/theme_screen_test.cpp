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
#include <vector>

#include "dialog_screen.h"
#include "gtk_judge.h"
#include "plat/env.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/present.h"
#include "plat/text.h"
#include "plat/uxtheme.h"
#include "plat/window.h"
#include "testkit/ui_screen.h"
#include "testkit/xserver.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/device_hash.h"
#include "uikernel/manage.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/fonts.h"
#include "uiplatform/graphics.h"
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

// A part the standard look draws into the parts window, and its answer.
struct Drawn {
  int part, state;
  RECT rect;
  int result = -2;
  bool core = false;   // drawn through the style manager's core drawing, not style 0's own
  bool image = false;  // the part's image, not the part
};
std::vector<Drawn> g_parts;
// The parts window's face: a colour no theme part here has.
constexpr uint32_t kUnder = 0xE8D0B8;

LRESULT parts_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_PAINT) return DefWindowProcW(window, message, wparam, lparam);
  PAINTSTRUCT ps{};
  ui_gc_t gc = _ui_gr_template();
  if (_ui_gr_begin_paint(window, &ps, &gc) != 0) return 0;
  RECT all{};
  GetClientRect(window, &all);
  HBRUSH face = CreateSolidBrush(RGB(kUnder >> 16, (kUnder >> 8) & 255, kUnder & 255));
  FillRect(gc.dc, &all, face);
  DeleteObject(face);
  const ui_style_t* style = _ui_style_at(0);
  for (Drawn& d : g_parts) {
    const ui_rect_t r{d.rect.left, d.rect.top, d.rect.right - d.rect.left, d.rect.bottom - d.rect.top};
    d.result = d.core    ? _ui_style_draw_core(&gc, 0, d.part, d.state, 0, &r, nullptr)
               : d.image ? style->methods.draw_image(&gc, style->data, style->map, d.part, d.state, nullptr, 0, &r)
                         : style->methods.draw_part(&gc, style->data, style->map, d.part, d.state, 0, &r, nullptr);
  }
  _ui_gr_end_paint(window, &ps, &gc);
  return 0;
}

// Where the parts window shows on the screen.
constexpr RECT kPartsWindow{700, 100, 1000, 300};

// The server's picture of what the standard look draws of parts in a
// window of their own (rectangles in the window).
HWND parts_window(DWORD style, const RECT& at) {
  static ATOM atom = 0;
  if (atom == 0) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = parts_proc;
    wc.lpszClassName = reinterpret_cast<LPCWSTR>(u"ThemeParts");
    atom = RegisterClassW(&wc);
  }
  return CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)), nullptr, style, at.left, at.top,
                         at.right - at.left, at.bottom - at.top, nullptr, nullptr, nullptr, nullptr);
}

zvt::ScreenShot show_parts(const std::vector<Drawn>& parts, const std::string& file) {
  g_parts = parts;
  const RECT& at = kPartsWindow;
  HWND w = parts_window(WS_POPUP | WS_VISIBLE, at);
  zvt::ScreenShot shot;
  if (w == nullptr || !zvt::run_until_drawn(w)) return shot;
  shot = g_x.shot(at.left, at.top, at.right - at.left, at.bottom - at.top, std::string(ZV_SCREEN_DIR) + "/" + file + ".png");
  DestroyWindow(w);
  return shot;
}

// The server shows at a window rectangle what GTK draws there: the
// picture, or the part of a picture `width` wide from (dx, dy).
testing::AssertionResult shows_picture(const zvt::ScreenShot& s, const RECT& r, const std::vector<uint32_t>& gtk,
                                       int width = 0, int dx = 0, int dy = 0) {
  const int w = width > 0 ? width : r.right - r.left;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t want = gtk[static_cast<size_t>(y - r.top + dy) * static_cast<size_t>(w) + static_cast<size_t>(x - r.left + dx)];
      const int64_t shown = shown_at(s, kPartsWindow.left + x, kPartsWindow.top + y);
      if (testing::AssertionResult near_enough = near(shown, want); !near_enough)
        return near_enough << " at " << x - r.left << "," << y - r.top << " of the part";
    }
  }
  return testing::AssertionSuccess();
}

class ThemeOnScreen : public DialogOnScreen {
 protected:
  static void SetUpTestSuite() {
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

// Left and right tabs are the top tabs turned: they match GTK's own tabs of
// a notebook whose tabs stand at the left or at the right, hot and
// selected.
TEST_F(ThemeOnScreen, TurnedTabsAreGtksTabsAtTheLeftAndTheRight) {
  constexpr int kLeftTab = 109, kRightTab = 116;
  constexpr unsigned kHot = 1u << 1, kChecked = 1u << 11;
  const struct {
    int part, state;
    const char* header;
    unsigned flags;
  } cases[] = {{kLeftTab, 1, "left", kHot}, {kLeftTab, 2, "left", kChecked},
               {kRightTab, 1, "right", kHot}, {kRightTab, 2, "right", kChecked}};
  std::vector<Drawn> parts;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int x = 10 + static_cast<int>(i) * 40;
    parts.push_back(Drawn{cases[i].part, cases[i].state, RECT{x, 10, x + 30, 70}});
  }
  const Shot shown = show_parts(parts, "theme_turned_tabs");
  ASSERT_FALSE(shown.rgb.empty());
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].header) + " state " + std::to_string(cases[i].state));
    EXPECT_EQ(g_parts[i].result, 0) << "drawn by the theme";
    const std::string path = std::string("window.background notebook header.") + cases[i].header + " tabs tab";
    EXPECT_TRUE(shows_picture(shown, g_parts[i].rect, gtk_node_picture(path.c_str(), cases[i].flags, 30, 60, kUnder)));
  }
}

// The marquee's moving block shows the chunk through the block's shape, as
// GTK draws a pulsing bar's block.
TEST_F(ThemeOnScreen, TheMarqueeIsGtksPulsingBlock) {
  constexpr int kMarquee = 144, kVertMarquee = 156;
  const Shot shown = show_parts({Drawn{kMarquee, 0, RECT{10, 10, 70, 18}}, Drawn{kVertMarquee, 0, RECT{100, 10, 108, 70}}},
                                "theme_marquee");
  ASSERT_FALSE(shown.rgb.empty());
  EXPECT_EQ(g_parts[0].result, 0);
  EXPECT_EQ(g_parts[1].result, 0);
  EXPECT_TRUE(shows_picture(shown, g_parts[0].rect,
                            gtk_node_picture("window.background progressbar.horizontal trough progress.pulse", 0, 60, 8, kUnder)));
  EXPECT_TRUE(shows_picture(shown, g_parts[1].rect,
                            gtk_node_picture("window.background progressbar.vertical trough progress.pulse", 0, 8, 60, kUnder)));
}

// Labels measure in the theme's font as the theme's text shows them: marks
// of mnemonics and a final line end take no room, an empty label is as
// high as "M" and takes no width, and a font the theme does not use is
// not the theme's to measure.
TEST_F(ThemeOnScreen, LabelsMeasureInTheThemesFontAsTheyShow) {
  constexpr int kPushButton = 0;
  const ui_style_t* style = _ui_style_at(0);
  ASSERT_NE(style, nullptr);
  ASSERT_NE(style->methods.text_extent, nullptr);
  DBHandle font = DB_HANDLE_ERROR;
  ASSERT_EQ(style->methods.part_font(style->data, style->map, kPushButton, &font), 0);
  auto extent = [&](DBHandle f, const char16_t* text, int flags, SIZE* out) {
    int e[2] = {-1, -1};
    const int answer = style->methods.text_extent(style->data, style->map, kPushButton, f,
                                                  reinterpret_cast<const WCHAR*>(text), -1, flags, e);
    *out = SIZE{e[0], e[1]};
    return answer;
  };
  SIZE ok{}, m{};
  ASSERT_EQ(extent(font, u"OK", 0, &ok), 0);
  ASSERT_EQ(extent(font, u"M", 0, &m), 0);
  EXPECT_GT(ok.cx, 0);
  EXPECT_GT(ok.cy, 0);
  const struct {
    const char16_t* text;
    int flags;
    SIZE want;
  } cases[] = {{u"&OK", 1, ok}, {u"OK\n", 0, ok}, {u"", 0, SIZE{0, m.cy}}};
  for (const auto& c : cases) {
    SIZE got{};
    EXPECT_EQ(extent(font, c.text, c.flags, &got), 0);
    EXPECT_EQ(got.cx, c.want.cx) << "width of \"" << plat::to_utf8(c.text) << "\"";
    EXPECT_EQ(got.cy, c.want.cy) << "height of \"" << plat::to_utf8(c.text) << "\"";
  }
  SIZE marked{};
  ASSERT_EQ(extent(font, u"&OK", 0, &marked), 0);
  EXPECT_GT(marked.cx, ok.cx) << "without flag 1 the mark is text";
  SIZE two{};
  ASSERT_EQ(extent(font, u"OK\nOK", 0, &two), 0);
  EXPECT_EQ(two.cy, 2 * ok.cy) << "two lines";
  LOGFONTW lf{};
  ASSERT_NE(GetObjectW(_ui_font_native(font), sizeof lf, &lf), 0);
  lf.lfHeight *= 2;
  const DBHandle bigger = _ui_font_from_native(CreateFontIndirectW(&lf));
  SIZE other{};
  EXPECT_EQ(extent(bigger, u"OK", 0, &other), -1) << "a font the theme does not use";
}

// A change of look is the theme's when the theme shows the two states
// apart.
TEST_F(ThemeOnScreen, ALookChangesWhereTheThemeShowsTheStatesApart) {
  const ui_style_t* style = _ui_style_at(0);
  ASSERT_NE(style->methods.appearance_changes, nullptr);
  constexpr int kPushButton = 0, kToggleButton = 2, kCheckBox = 4, kCheckedBox = 5, kStatusBar = 188;
  const struct {
    int part, state, new_part, new_state, want;
  } cases[] = {
      {kPushButton, 0, kPushButton, 1, 0},   // normal to hot
      {kPushButton, 1, kPushButton, 2, 0},   // hot to pressed
      {kPushButton, 0, kPushButton, 3, -1},  // state 3 shows as state 0
      {kCheckBox, 0, kCheckedBox, 0, 0},     // checking a box: pressed to checked
      {kToggleButton, 5, kToggleButton, 6, 0},  // checked to checked and hot: as normal to hot
      {kStatusBar, 0, kStatusBar, 1, -1},       // one look in every state
  };
  for (const auto& c : cases) {
    int changes = -1;
    EXPECT_EQ(style->methods.appearance_changes(style->data, style->map, c.part, c.state, c.new_part, c.new_state,
                                                &changes),
              c.want)
        << c.part << "/" << c.state << " to " << c.new_part << "/" << c.new_state;
    if (c.want == 0) {
      EXPECT_EQ(changes, 1);
    }
  }
}

// A part with round corners shapes a window as GTK covers its pixels; a
// see-through part (GTK's status bar has no face of its own) shapes
// nothing.
TEST_F(ThemeOnScreen, ARoundPartShapesItsWindowAsGtkCoversIt) {
  constexpr int kTooltip = 192, kStatusBar = 188;
  const ui_style_t* style = _ui_style_at(0);
  ASSERT_NE(style->methods.window_region, nullptr);
  const ui_rect_t rect{0, 0, 60, 30};
  HRGN region = nullptr;
  ASSERT_EQ(style->methods.window_region(style->data, style->map, kTooltip, 0, &rect, &region), 0);
  const std::vector<uint8_t> covered = gtk_node_coverage("tooltip.background", 0, 60, 30);
  ASSERT_EQ(covered.front(), 0) << "GTK's tooltip has round corners";
  auto same_shape = [&](HRGN r) -> testing::AssertionResult {
    for (int y = 0; y < rect.height; ++y) {
      for (int x = 0; x < rect.width; ++x) {
        const bool in = PtInRegion(r, x, y) != FALSE;
        if (in != (covered[static_cast<size_t>(y * rect.width + x)] != 0))
          return testing::AssertionFailure() << x << "," << y << (in ? " inside" : " outside");
      }
    }
    return testing::AssertionSuccess();
  };
  EXPECT_TRUE(same_shape(region));
  g_parts.clear();
  HWND popup = parts_window(WS_POPUP, RECT{0, 0, 60, 30});
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(style->methods.window_shape(popup, style->data, style->map, kTooltip, 0, &rect), 0);
  HRGN shape = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(popup, shape), COMPLEXREGION);
  EXPECT_TRUE(same_shape(shape));
  DeleteObject(shape);
  DeleteObject(region);
  HRGN none = nullptr;
  EXPECT_EQ(style->methods.window_region(style->data, style->map, kStatusBar, 0, &rect, &none), -1);
  EXPECT_EQ(style->methods.window_shape(popup, style->data, style->map, kStatusBar, 0, &rect), -1);
  DestroyWindow(popup);
}

// A window's caption parts measure as a window's caption: each caption
// button as the close button, a title bar as high as the caption and as
// wide as the window inside its sizing border, a frame's margins its
// sizing border.
TEST_F(ThemeOnScreen, CaptionPartsMeasureAsTheWindowsCaption) {
  constexpr int kMinButton = 200, kCloseButton = 203, kTitleBar = 210, kMaxTitleBar = 211, kFrame = 212;
  const ui_style_t* style = _ui_style_at(0);
  RECT border{0, 0, 0, 0};
  AdjustWindowRectEx(&border, WS_BORDER | WS_THICKFRAME, FALSE, 0);
  int button[2] = {};
  _ui_caption_button_size(5, button);
  ASSERT_GT(button[0], 0);
  int size[2] = {};
  for (int part : {kMinButton, kCloseButton}) {
    ASSERT_EQ(style->methods.part_size(style->data, style->map, part, size), 0) << part;
    // The pixel each side the button keeps off the title bar's edge.
    EXPECT_EQ(size[0], button[0] + 2) << part;
    EXPECT_EQ(size[1], button[1] + 2) << part;
  }
  ASSERT_EQ(style->methods.part_size(style->data, style->map, kTitleBar, size), 0);
  EXPECT_EQ(size[1], GetSystemMetrics(SM_CYCAPTION));
  int margins[4] = {};
  for (int part : {kTitleBar, kMaxTitleBar}) {
    ASSERT_EQ(style->methods.content_margins(style->data, style->map, part, margins), 0) << part;
    for (int m : margins) EXPECT_EQ(m, 1) << part;
  }
  ASSERT_EQ(style->methods.content_margins(style->data, style->map, kFrame, margins), 0);
  EXPECT_EQ(margins[0], -border.left);
  EXPECT_EQ(margins[1], -border.top);
  EXPECT_EQ(margins[2], border.right);
  EXPECT_EQ(margins[3], border.bottom);
}

// A frame is hit on its caption strip and its borders, never inside.
TEST_F(ThemeOnScreen, AFrameIsHitOnItsCaptionAndBordersOnly) {
  constexpr int kFrame = 212;
  const ui_style_t* style = _ui_style_at(0);
  RECT border{0, 0, 0, 0};
  AdjustWindowRectEx(&border, WS_BORDER | WS_THICKFRAME, FALSE, 0);
  RECT captioned{0, 0, 0, 0};
  AdjustWindowRectEx(&captioned, WS_CAPTION | WS_THICKFRAME, FALSE, 0);
  ASSERT_GT(-border.left, 0);
  const ui_rect_t rect{0, 0, 200, 150};
  const int strip = -captioned.top, below = strip + 10;
  const struct {
    ui_point_t at;
    int hit;
    const char* where;
  } cases[] = {{{100, strip / 2}, 1, "caption"},
               {{0, below}, 1, "left border"},
               {{199, below}, 1, "right border"},
               {{100, 149}, 1, "bottom border"},
               {{100, below}, 0, "inside"},
               {{-1 + border.left, below}, 0, "outside"}};
  for (const auto& c : cases) {
    int hit = -1;
    ASSERT_EQ(style->methods.hit_test(style->data, style->map, kFrame, 0, &rect, &c.at, &hit), 0) << c.where;
    EXPECT_EQ(hit, c.hit) << c.where;
  }
}

// Caption parts drawn as a window's caption shows them: a hot close button
// with its icon a pixel inside its rectangle, a title bar whose outer edge lies under the
// sizing border, a frame whose caption part covers only its top strip (GTK
// has no side and bottom border parts).
TEST_F(ThemeOnScreen, CaptionPartsAreDrawnAsGtksTitleBar) {
  constexpr int kCloseButton = 203, kTitleBar = 210, kFrame = 212;
  constexpr unsigned kHot = 1u << 1;
  RECT border{0, 0, 0, 0};
  AdjustWindowRectEx(&border, WS_BORDER | WS_THICKFRAME, FALSE, 0);
  RECT captioned{0, 0, 0, 0};
  AdjustWindowRectEx(&captioned, WS_CAPTION | WS_THICKFRAME, FALSE, 0);
  const int strip = -captioned.top;
  ASSERT_GT(-border.left, 0);
  const Shot shown = show_parts({Drawn{kCloseButton, 1, RECT{10, 10, 40, 34}}, Drawn{kTitleBar, 0, RECT{60, 10, 180, 40}},
                                 Drawn{kFrame, 0, RECT{10, 60, 130, 140}}},
                                "theme_caption_parts");
  ASSERT_FALSE(shown.rgb.empty());
  for (const Drawn& d : g_parts) EXPECT_EQ(d.result, 0) << d.part;
  const char* bar = "window.background.csd headerbar.titlebar";
  {
    SCOPED_TRACE("close button");
    const RECT r = g_parts[0].rect;
    const RECT inside{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    EXPECT_TRUE(shows_picture(shown, inside,
                              gtk_icon_button_picture("window.background.csd headerbar.titlebar button.titlebutton.close",
                                                      kHot, "window-close-symbolic", 28, 22, kUnder)));
    EXPECT_TRUE(shows_picture(shown, RECT{r.left, r.top, r.right, r.top + 1}, std::vector<uint32_t>(30, kUnder)));
  }
  {
    SCOPED_TRACE("title bar");
    const RECT r = g_parts[1].rect;
    const int w = 120 - border.left + border.right, h = 30 - border.top;
    EXPECT_TRUE(shows_picture(shown, r, gtk_node_picture(bar, 0, w, h, kUnder), w, -border.left, -border.top));
  }
  {
    SCOPED_TRACE("frame");
    const RECT r = g_parts[2].rect;
    EXPECT_TRUE(shows_picture(shown, RECT{r.left, r.top, r.right, r.top + strip}, gtk_node_picture(bar, 0, 120, strip, kUnder)));
    EXPECT_TRUE(shows_picture(shown, RECT{r.left, r.top + strip, r.right, r.bottom},
                              std::vector<uint32_t>(static_cast<size_t>(120 * (80 - strip)), kUnder)));
  }
}

// The arrow portion of a split button: the button's face with its shared
// left border pushed out of sight, the drop-down arrow of a tool button
// over it as GTK draws them, and the separator at the edge it shares.
TEST_F(ThemeOnScreen, ASplitButtonsArrowPortionShowsItsArrowAndSeparator) {
  constexpr int kPushButton = 0, kArrowPortion = 12, kSeparator = 158;
  constexpr double kDown = 3.14159265358979323846;
  const ui_style_t* style = _ui_style_at(0);
  int whole[4] = {}, margins[4] = {}, line[2] = {};
  ASSERT_EQ(style->methods.border_widths(style->data, style->map, kPushButton, whole), 0);
  ASSERT_EQ(style->methods.content_margins(style->data, style->map, kArrowPortion, margins), 0);
  ASSERT_EQ(_ui_style_get_part_size(0, kSeparator, line), 0);
  ASSERT_GT(line[0], 0);
  constexpr int w = 40, h = 30;
  const int band = h - margins[1] - margins[3];
  Drawn alone{kSeparator, 0, RECT{100, 10, 100 + line[0], 10 + band}};
  alone.core = true;
  const Shot shown = show_parts({Drawn{kArrowPortion, 0, RECT{10, 10, 10 + w, 10 + h}}, alone}, "theme_split_portion");
  ASSERT_FALSE(shown.rgb.empty());
  ASSERT_EQ(g_parts[0].result, 0);
  const std::vector<uint32_t> gtk = gtk_layers_picture(
      {GtkLayer{"window.background button.text-button", 0, -1, -whole[0], 0, w + whole[0], h},
       GtkLayer{"window.background toolbar button.flat", 0, kDown, 0, 0, w, h}},
      w, h, kUnder);
  // Beside the separator, GTK's button and arrow.
  const RECT r = g_parts[0].rect;
  EXPECT_TRUE(shows_picture(shown, RECT{r.left + line[0], r.top, r.right, r.bottom}, gtk, w, line[0], 0));
  EXPECT_TRUE(shows_picture(shown, RECT{r.left, r.top, r.left + line[0], r.top + margins[1]}, gtk, w, 0, 0));
  // The separator as the style draws it alone.
  std::vector<uint32_t> separator;
  for (int y = 0; y < band; ++y)
    for (int x = 0; x < line[0]; ++x) separator.push_back(shown.pixel(kPartsWindow.left + 100 + x, kPartsWindow.top + 10 + y));
  EXPECT_TRUE(shows_picture(shown, RECT{r.left, r.top + margins[1], r.left + line[0], r.bottom - margins[3]}, separator));
}

// The large message images are the desktop icon theme's dialog icons.
TEST_F(ThemeOnScreen, MessageImagesAreTheIconThemesDialogIcons) {
  const struct {
    int part;
    const char* icon;
  } cases[] = {{230, "dialog-error"}, {232, "dialog-warning"}, {234, "dialog-information"}, {236, "dialog-question"}};
  const int size = GetSystemMetrics(SM_CXICON);
  const ui_style_t* style = _ui_style_at(0);
  std::vector<Drawn> parts;
  for (size_t i = 0; i < std::size(cases); ++i) {
    Drawn d{cases[i].part, 0, RECT{10 + static_cast<int>(i) * (size + 10), 10, 10 + static_cast<int>(i) * (size + 10) + size, 10 + size}};
    d.image = true;
    parts.push_back(d);
    DBHandle image = 0;
    EXPECT_EQ(style->methods.part_image(style->data, style->map, cases[i].part, 0, &image), 0) << cases[i].part;
    EXPECT_EQ(image, DB_HANDLE_ERROR) << "the style draws it itself";
  }
  const Shot shown = show_parts(parts, "theme_message_images");
  ASSERT_FALSE(shown.rgb.empty());
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].icon);
    EXPECT_EQ(g_parts[i].result, 0);
    const std::vector<uint32_t> gtk = gtk_icon_picture(cases[i].icon, size, kUnder);
    ASSERT_FALSE(gtk.empty()) << "the icon theme has the icon";
    EXPECT_TRUE(shows_picture(shown, g_parts[i].rect, gtk));
  }
}

// The ScrollBar's thumb, as the dialog shows it, is GTK's scroll-bar slider
// over the trough: found on the screen by the slider's colour, it shows
// what GTK draws of a slider of its size.
TEST_F(ThemeOnScreen, AScrollBarsThumbIsGtksSlider) {
  const char* slider = "window.background scrollbar.horizontal contents trough slider";
  const DBHandle d = show("slider");
  ASSERT_NE(d, DB_HANDLE_ERROR);
  const DBHandle bar = _ui_krn_find_in_device(d, "bar");
  ASSERT_NE(bar, DB_HANDLE_ERROR);
  const RECT b = on_screen(bar, d);
  const int h = b.bottom - b.top, mid = h / 2;
  ASSERT_GT(h, 4);
  // GTK's slider keeps a see-through border inside its rectangle: how far
  // its face lies from each end.
  constexpr int kProbe = 100;
  const std::vector<uint32_t> probe = gtk_slider_picture(slider, 0, kProbe, h, kUnder);
  const uint32_t face = probe[static_cast<size_t>(mid * kProbe + kProbe / 2)];
  int first = 0, last = kProbe - 1;
  while (first < kProbe && !near(probe[static_cast<size_t>(mid * kProbe + first)], face)) ++first;
  while (last > first && !near(probe[static_cast<size_t>(mid * kProbe + last)], face)) --last;
  ASSERT_LT(first, last) << "GTK draws a slider";
  const int inset_start = first, inset_end = kProbe - 1 - last;
  Shot shown;
  int x0 = -1, x1 = -1;
  EXPECT_TRUE(run_until([&] {
    shown = screen(b, "theme_scrollbar");
    // The longest run of the slider's colour (the arrows have it too).
    x0 = x1 = -1;
    for (int x = b.left, start = -1; x <= b.right; ++x) {
      if (x < b.right && near(shown_at(shown, x, b.top + mid), face)) {
        if (start < 0) start = x;
        continue;
      }
      if (start >= 0 && x - start > x1 - x0 + 1) x0 = start, x1 = x - 1;
      start = -1;
    }
    return x0 >= 0;
  })) << "the bar shows a face of GTK's slider colour";
  const RECT thumb{x0 - inset_start - kPartsWindow.left, b.top - kPartsWindow.top, x1 + inset_end + 1 - kPartsWindow.left,
                   b.bottom - kPartsWindow.top};
  // The trough shows through the slider's border.
  const int64_t under = shown_at(shown, x0 - inset_start, b.top + mid);
  ASSERT_GE(under, 0);
  const int w = thumb.right - thumb.left;
  ASSERT_GT(w, first + inset_end);
  const std::vector<uint32_t> gtk = gtk_slider_picture(slider, 0, w, h, static_cast<uint32_t>(under));
  EXPECT_TRUE(shows_picture(shown, thumb, gtk));
}

// A desktop settings daemon (xsettingsd) that comes up naming Numix
// switches the toolkit's look to Numix; one that takes over naming Adwaita
// switches it back. The old theme's handles turn stale each time.
TEST_F(ThemeOnScreen, TheDesktopsSettingsDaemonChangesTheTheme) {
  // A daemon serving a theme name; false when it does not start.
  auto serve = [](const char* theme, PROCESS_INFORMATION* daemon) {
    const std::string config = std::string(ZV_SCREEN_DIR) + "/theme_xsettingsd_" + theme + ".conf";
    HANDLE file = CreateFileA(config.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const std::string text = std::string("Net/ThemeName \"") + theme + "\"\n";
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE;
    CloseHandle(file);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    std::string line = "xsettingsd -c " + config;
    return ok && CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, daemon) != FALSE;
  };
  auto stop = [](PROCESS_INFORMATION* daemon) {
    TerminateProcess(daemon->hProcess, 0);
    WaitForSingleObject(daemon->hProcess, INFINITE);
    CloseHandle(daemon->hProcess);
    CloseHandle(daemon->hThread);
  };
  auto named = [](const char* name) {
    return run_until([name] { return std::string(_ui_style_record_name(0)) == name; });
  };
  // The settings decide again, not a theme the other tests chose.
  ASSERT_TRUE(plat::select_desktop_theme(nullptr, false));
  EXPECT_TRUE(named("Adwaita Basic (light)"));
  const HTHEME adwaita = _ui_theme_open(0);
  PROCESS_INFORMATION daemon{};
  if (!serve("Numix", &daemon)) GTEST_SKIP() << "xsettingsd not installed (scripts/setup.sh installs it)";
  EXPECT_TRUE(named("Numix Basic (light)")) << _ui_style_record_name(0);
  EXPECT_FALSE(IsThemePartDefined(adwaita, 1, 0)) << "the Adwaita handle is stale";
  const HTHEME numix = _ui_theme_open(0);
  EXPECT_TRUE(IsThemePartDefined(numix, 1, 0));
  stop(&daemon);
  ASSERT_TRUE(serve("Adwaita", &daemon));
  EXPECT_TRUE(named("Adwaita Basic (light)")) << _ui_style_record_name(0);
  EXPECT_FALSE(IsThemePartDefined(numix, 1, 0)) << "the Numix handle is stale";
  stop(&daemon);
}
