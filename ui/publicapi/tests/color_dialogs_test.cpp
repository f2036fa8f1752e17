// The font chooser, the RGB selector and the colour choice dialog as their
// callers meet them: each opened through its entry, driven while it is up
// by injected keys and pointer (with windows) or by its buttons' actions
// (without graphics), judged from what it returns, from the colour table
// and from the window system's pixels at known points, kept as PNGs.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "on_screen.h"
#include "pubapi_fixture.h"
#include "uicomponents/drawingarea.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uipublicapi/color_dialogs.h"
#include "uiresources/instances.h"

using pubapi_tests::Mode;

namespace {

constexpr const char* kRgb = "UI RGB Select Dialog";
constexpr const char* kColor = "UI Color Select Dialog";
constexpr const char* kFont = "UI Font Select Dialog";

constexpr int rgb(int r, int g, int b) { return 0x01000000 | (b << 16) | (g << 8) | r; }
constexpr uint32_t argb(int r, int g, int b) {
  return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
         static_cast<uint32_t>(b);
}

// The script a test runs while its dialog is up, on the toolkit's thread.
std::function<void()>& script() {
  static std::function<void()> s;
  return s;
}
using pubapi_tests::soon;
extern int g_generation;
void run_script() {
  ++g_generation;
  soon([] {
    ui_sub_loop();
    script()();
  });
}

int integer(const char* device, const char* component) {
  int v = -1;
  ui_inquire(device, component, UI_integer_Attr, &v, 0);
  return v;
}
bool sensitive(const char* device, const char* component) {
  int v = 0;
  ui_inquire(device, component, UI_sensitive_Attr, &v, 0);
  return v != 0;
}
int entry_color(int entry) {
  int c = 0;
  ui_global_do_operation(UI_global_get_color_Op, entry, &c);
  return c;
}
std::string text_of(const char* device, const char* component, int id) {
  char* t = nullptr;
  ui_inquire(device, component, id, &t, 0);
  std::string out = t != nullptr ? t : "";
  ui_free(id, &t, 0);
  return out;
}

// ---- Windows: points, pixels and input ------------------------------------------------------

HWND drawing_window(const char* device, const char* component) {
  const DBHandle c = _ui_mgr_find_component(device, component);
  auto* parts = static_cast<ui_drawarea_parts_t*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  return parts != nullptr ? static_cast<HWND>(parts->drawing) : nullptr;
}
HWND top_window(const char* device) {
  return pubapi_tests::window_of(_ui_mgr_find_component(device, device));
}
POINT screen_point(const char* device, const char* component, int x, int y) {
  POINT pt{x, y};
  ClientToScreen(drawing_window(device, component), &pt);
  return pt;
}

// The dialog's client area as the window system shows it, kept as a PNG.
struct Shot {
  plat::Pixels px;
  const char* device = nullptr;
  uint32_t at(const char* component, int x, int y) const {
    POINT pt = screen_point(device, component, x, y);
    ScreenToClient(top_window(device), &pt);
    if (pt.x < 0 || pt.y < 0 || pt.x >= px.width || pt.y >= px.height) return 0;
    return px.argb[static_cast<size_t>(pt.y * px.width + pt.x)];
  }
};
Shot shoot(const char* device, const char* png) {
  ui_sub_loop();
  Shot s;
  s.device = device;
  EXPECT_TRUE(plat::window_pixels(top_window(device), false, s.px));
  EXPECT_TRUE(plat::snapshot_png(top_window(device), false, png)) << png;
  return s;
}

void point_at(const char* device, const char* component, int x, int y) {
  const POINT pt = screen_point(device, component, x, y);
  plat::inject_mouse_move(pt.x, pt.y);
  ui_sub_loop();
}
void button(bool down) {
  plat::inject_button(VK_LBUTTON, down);
  ui_sub_loop();
}
void click(const char* device, const char* component, int x, int y) {
  point_at(device, component, x, y);
  button(true);
  button(false);
}
// Where a component shows on the screen: each place in its parent's
// client area, up to the dialog's.
RECT on_screen(const char* device, const char* component) {
  return pubapi_tests::on_screen_in(_ui_mgr_find_component(device, component),
                                    _ui_mgr_find_component(device, device));
}
// A click in the middle of a component (a button).
void click_component(const char* device, const char* component) {
  const RECT r = on_screen(device, component);
  plat::inject_mouse_move((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ui_sub_loop();
  button(true);
  button(false);
}
// Drags a slider's thumb from its low end past its high end.
void drag_slider_up(const char* device, const char* component) {
  const RECT r = on_screen(device, component);
  const int y = (r.top + r.bottom) / 2;
  plat::inject_mouse_move(r.left + 4, y);
  ui_sub_loop();
  button(true);
  plat::inject_mouse_move(r.right + 20, y);
  ui_sub_loop();
  button(false);
}
// Takes a channel to 255: its slider ("<name>1") dragged past its top
// with windows, else its spin box ("<name>2") set and activated.
void channel_to_top(bool windows, const char* device, const std::string& name) {
  if (windows) {
    drag_slider_up(device, (name + "1").c_str());
  } else {
    ui_modify(device, (name + "2").c_str(), UI_integer_Attr, 255, 0);
    ui_push_action(device, (name + "2").c_str(), UI_Activate_Action);
  }
}
void key(int vk) {
  plat::inject_key(vk, true);
  ui_sub_loop();
  plat::inject_key(vk, false);
  ui_sub_loop();
}

// A dialog the input left up is closed on the loop's next pass, so that
// the test fails instead of hanging; a guard left from an earlier dialog
// does nothing.
int g_generation = 0;
void end_if_up(const char* device) {
  static const char* g_device;
  static int g_guarded;
  g_device = device;
  g_guarded = g_generation;
  soon([] {
    if (g_guarded != g_generation) return;
    int managed = 0;
    ui_do_operation(g_device, g_device, UI_dialog_managed_Op, &managed);
    if (managed == 0) return;
    ADD_FAILURE() << g_device << " is still up";
    ui_push_action(g_device, g_device, UI_Close_Action);
  });
}

class ColorDialogsTest : public ::testing::TestWithParam<Mode> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(pubapi_tests::start(GetParam())); }
  bool windowed() const { return GetParam() == Mode::windows; }
  // OK by a click, or by its action without graphics.
  void press_ok(const char* device) const {
    if (windowed()) {
      click_component(device, "ok");
      end_if_up(device);
    } else {
      ui_push_action(device, "ok", UI_Activate_Action);
    }
  }
};

// ---- The RGB selector ------------------------------------------------------------------------

struct Channels {
  int r = -1, g = -1, b = -1;
  bool operator==(const Channels&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Channels& c) {
  return o << c.r << "," << c.g << "," << c.b;
}
Channels channels(const char* device) {
  return Channels{integer(device, "red1"), integer(device, "green1"), integer(device, "blue1")};
}
Channels channels_of(int word) {
  return Channels{word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF};
}

std::u16string title_of(const char* device) {
  char16_t* t = nullptr;
  ui_inquire(device, device, UI_label_Attr, &t, 0);
  std::u16string out = t != nullptr ? t : u"";
  ui_free(UI_label_Attr, &t, 0);
  return out;
}

TEST_P(ColorDialogsTest, RgbOkReturnsTheStartingColourAndCancelMinusOne) {
  zvt::CaptureStd capture(2);
  static Channels seen;
  static std::u16string title;
  script() = [this] {
    seen = channels(kRgb);
    title = title_of(kRgb);
    press_ok(kRgb);
  };
  run_script();
  EXPECT_EQ(ui_rgb_select_dialog(nullptr, rgb(255, 0, 0)), rgb(255, 0, 0)) << capture.text();
  EXPECT_EQ(seen, (Channels{255, 0, 0}));
  EXPECT_EQ(title, u"RGB");
  // A channel changed, then Cancel: nothing comes back.
  static bool windows;
  windows = windowed();
  script() = [] {
    title = title_of(kRgb);
    channel_to_top(windows, kRgb, "green");
    if (windows) {
      click_component(kRgb, "cancel");
      end_if_up(kRgb);
    } else {
      ui_push_action(kRgb, "cancel", UI_Activate_Action);
    }
  };
  run_script();
  EXPECT_EQ(ui_rgb_select_dialog(u"Pick", rgb(1, 2, 3)), -1) << capture.text();
  EXPECT_EQ(title, u"Pick");
  EXPECT_EQ(channels(kRgb), (Channels{1, 255, 3})) << "the slider and its spin box went along";
  EXPECT_EQ(integer(kRgb, "green2"), 255);
}

// The wheel's pixels at the centre and three rim points, the palette's
// cells in their entries' colours and the preview in the colour chosen.
TEST_P(ColorDialogsTest, RgbWheelPaletteAndPreviewPixels) {
  if (!windowed()) GTEST_SKIP() << "nothing is shown without graphics";
  zvt::CaptureStd capture(2);
  static uint32_t wheel[4], cells[16], preview, bar_top, bar_bottom;
  script() = [] {
    const Shot s = shoot(kRgb, "rgb_select_dialog.png");
    // A wheel of 131 pixels (radius 65) at offset 9 in its 150 by 150 area.
    wheel[0] = s.at("color_wheel", 74, 74);
    wheel[1] = s.at("color_wheel", 139, 74);
    wheel[2] = s.at("color_wheel", 9, 74);
    wheel[3] = s.at("color_wheel", 74, 139);
    // Cells of 20 by 17 pixels, 5 apart, from (2, 2) in 199 by 43.
    for (int e = 0; e < 16; ++e)
      cells[e] = s.at("basic_colors", 2 + (e % 8) * 25 + 10, 2 + (e / 8) * 22 + 8);
    preview = s.at("preview", 25, 12);
    // The bar from white at its top to black at its bottom (rows 9 to 139).
    bar_top = s.at("luminosity", 7, 9);
    bar_bottom = s.at("luminosity", 7, 139);
    key(VK_RETURN);
    end_if_up(kRgb);
  };
  run_script();
  EXPECT_EQ(ui_rgb_select_dialog(nullptr, rgb(0, 0, 255)), rgb(0, 0, 255)) << capture.text();
  EXPECT_EQ(wheel[0], argb(255, 255, 255)) << "the centre";
  EXPECT_EQ(wheel[1], argb(255, 0, 0)) << "right";
  EXPECT_EQ(wheel[2], argb(0, 255, 255)) << "left";
  EXPECT_EQ(wheel[3], argb(127, 255, 0)) << "below";
  for (int e = 0; e < 16; ++e) {
    const Channels c = channels_of(entry_color(e));
    EXPECT_EQ(cells[e], argb(c.r, c.g, c.b)) << "entry " << e;
  }
  EXPECT_EQ(preview, argb(0, 0, 255));
  EXPECT_EQ(bar_top, argb(255, 255, 255));
  EXPECT_EQ(bar_bottom, argb(0, 0, 0));
}

// The pointer: a press between two cells or beside the wheel does nothing,
// one on a cell takes its colour; a click on the wheel takes its hue and
// saturation, keeps the lightness and leaves the marker, which a slider's
// release erases.
TEST_P(ColorDialogsTest, RgbPaletteWheelAndSliderByThePointer) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  zvt::CaptureStd capture(2);
  static Channels gap, cell, wheel;
  static uint32_t wheel_pixel, marked, released;
  script() = [] {
    click(kRgb, "basic_colors", 24, 10);  // between the first two cells
    click(kRgb, "color_wheel", 3, 3);     // beside the wheel's disk
    gap = channels(kRgb);
    click(kRgb, "basic_colors", 2 + 1 * 25 + 10, 2 + 1 * 22 + 8);  // entry 9
    cell = channels(kRgb);
    // Below the centre: hue 1.5, full saturation.
    wheel_pixel = shoot(kRgb, "rgb_select_before_marker.png").at("color_wheel", 74 - 9, 120);
    click(kRgb, "color_wheel", 74, 120);
    wheel = channels(kRgb);
    // The marker's left arm lies 9 pixels left of the point.
    marked = shoot(kRgb, "rgb_select_marker.png").at("color_wheel", 74 - 9, 120);
    // A press and release on the blue slider's thumb, at its low end.
    const RECT slider = on_screen(kRgb, "blue1");
    plat::inject_mouse_move(slider.left + 4, (slider.top + slider.bottom) / 2);
    ui_sub_loop();
    button(true);
    button(false);
    released = shoot(kRgb, "rgb_select_released.png").at("color_wheel", 74 - 9, 120);
    key(VK_ESCAPE);
    end_if_up(kRgb);
  };
  run_script();
  EXPECT_EQ(ui_rgb_select_dialog(nullptr, rgb(0, 0, 128)), -1) << capture.text();
  EXPECT_EQ(gap, (Channels{0, 0, 128}));
  EXPECT_EQ(cell, channels_of(entry_color(9)));
  EXPECT_EQ(wheel.g, 255) << wheel;
  EXPECT_EQ(wheel.b, 0) << wheel;
  EXPECT_NEAR(wheel.r, 128, 1) << wheel;
  EXPECT_NE(wheel_pixel, argb(0, 0, 0));
  EXPECT_EQ(marked, argb(0, 0, 0)) << "the marker";
  EXPECT_EQ(released, wheel_pixel) << "the marker erased";
}

// ---- The colour choice dialog ------------------------------------------------------------------

constexpr const char* kChannelComponents[] = {"red1", "green1", "blue1", "red2", "green2", "blue2"};

int sensitive_channels() {
  int n = 0;
  for (const char* c : kChannelComponents) n += sensitive(kColor, c) ? 1 : 0;
  return n;
}

// Custom entry 130 as it was before the test.
class SavedEntry {
 public:
  SavedEntry() : color_(entry_color(130)) {}
  ~SavedEntry() { ui_global_do_operation(UI_global_set_user_color_Op, 130, color_); }
  int color() const { return color_; }

 private:
  int color_;
};

TEST_P(ColorDialogsTest, ColorMinusOneSelectsTheFirstCustomEntryEditable) {
  zvt::CaptureStd capture(2);
  static int editable;
  script() = [this] {
    editable = sensitive_channels();
    press_ok(kColor);
  };
  run_script();
  EXPECT_EQ(ui_color_select_dialog(nullptr, -1), 128) << capture.text();
  EXPECT_EQ(editable, 6);
}

// A custom entry edited to pure red: Cancel puts it back, OK keeps it.
TEST_P(ColorDialogsTest, ColorEditedCustomEntryCancelledAndKept) {
  zvt::CaptureStd capture(2);
  const SavedEntry saved;
  ui_global_do_operation(UI_global_set_user_color_Op, 130, rgb(0, 0, 0));
  static bool windows;
  windows = windowed();
  static uint32_t cell_pixel;
  script() = [] {
    if (windows) {
      // Cells of 20 by 17 pixels from (2, 2) in 99 by 43: entry 130 is the
      // third of the first row.
      click(kColor, "custom_colors", 2 + 2 * 25 + 10, 10);
      drag_slider_up(kColor, "red1");
      cell_pixel =
          shoot(kColor, "color_select_edited.png").at("custom_colors", 2 + 2 * 25 + 10, 10);
      click_component(kColor, "cancel");
      end_if_up(kColor);
    } else {
      ui_push_action(kColor, kColor, UI_Close_Action);
    }
  };
  run_script();
  EXPECT_EQ(ui_color_select_dialog(u"Custom", 130), -1) << capture.text();
  EXPECT_EQ(entry_color(130), rgb(0, 0, 0)) << "Cancel restores the entry";
  if (windowed()) {
    EXPECT_EQ(cell_pixel, argb(255, 0, 0)) << "the cell repainted while the dialog was up";
  }

  script() = [] {
    channel_to_top(windows, kColor, "red");
    if (windows) {
      key(VK_RETURN);
      end_if_up(kColor);
    } else {
      ui_push_action(kColor, "ok", UI_Activate_Action);
    }
  };
  run_script();
  EXPECT_EQ(ui_color_select_dialog(u"Custom", 130), 130) << capture.text();
  EXPECT_EQ(entry_color(130), rgb(255, 0, 0)) << "OK keeps the edit";
}

// A basic colour: the channels lose their sensitivity, OK gets the focus
// and returns the basic index; the selection's frame moves to its cell.
TEST_P(ColorDialogsTest, ColorBasicEntryByThePointer) {
  if (!windowed()) GTEST_SKIP() << "no pointer without graphics";
  zvt::CaptureStd capture(2);
  static int editable;
  static std::string focus;
  static uint32_t frame_old, frame_new, preview;
  script() = [] {
    click(kColor, "basic_colors", 2 + 1 * 25 + 10, 2 + 1 * 22 + 8);  // entry 9
    editable = sensitive_channels();
    focus = text_of(kColor, kColor, UI_default_button_Attr);
    const Shot s = shoot(kColor, "color_select_dialog.png");
    // The frames lie two pixels outside the cells.
    frame_old = s.at("custom_colors", 0, 10);
    frame_new = s.at("basic_colors", 25, 2 + 22 + 8);
    preview = s.at("preview", 2, 2);
    key(VK_RETURN);
    end_if_up(kColor);
  };
  run_script();
  EXPECT_EQ(ui_color_select_dialog(nullptr, 128), 9) << capture.text();
  EXPECT_EQ(editable, 0);
  EXPECT_EQ(focus, "ok");
  const Channels black = channels_of(entry_color(21)), red = channels_of(entry_color(9));
  EXPECT_EQ(frame_new, argb(black.r, black.g, black.b));
  EXPECT_NE(frame_old, frame_new) << "the old frame erased";
  EXPECT_EQ(preview, argb(red.r, red.g, red.b));
}

// ---- The font chooser --------------------------------------------------------------------------

std::vector<std::string> list_names(const char* component, int id) {
  int n = 0;
  char** names = nullptr;
  ui_inquire(kFont, component, id, &n, &names, 0);
  std::vector<std::string> out(names, names + (names != nullptr ? n : 0));
  if (names != nullptr) ui_free(id, n, &names, 0);
  return out;
}
std::vector<std::u16string> list_labels(const char* component) {
  int n = 0;
  char16_t** labels = nullptr;
  ui_inquire(kFont, component, UI_labels_Attr, &n, &labels, 0);
  std::vector<std::u16string> out(labels, labels + (labels != nullptr ? n : 0));
  if (labels != nullptr) ui_free(UI_labels_Attr, n, &labels, 0);
  return out;
}

struct FontSeen {
  std::vector<std::string> families, family, style, sizes, size;
  std::vector<std::u16string> style_labels;
};
FontSeen font_seen() {
  return FontSeen{
      list_names("names", UI_names_Attr),           list_names("names", UI_selected_names_Attr),
      list_names("styles", UI_selected_names_Attr), list_names("sizes", UI_names_Attr),
      list_names("sizes", UI_selected_names_Attr),  list_labels("styles")};
}

const std::vector<std::string> kStandardSizes = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                                                 "20", "22", "24", "26", "28", "36", "48", "72"};

TEST_P(ColorDialogsTest, FontUnknownFamilySmallestSizeAndCancel) {
  zvt::CaptureStd capture(2);
  static FontSeen seen;
  static bool windows;
  windows = windowed();
  script() = [] {
    seen = font_seen();
    if (windows) {
      click_component(kFont, "cancel");
      end_if_up(kFont);
    } else {
      ui_push_action(kFont, "cancel", UI_Activate_Action);
    }
  };
  run_script();
  char name[] = "No Such Family";
  char* wanted = name;
  int style = 0x19000009;
  double size = 0;
  EXPECT_EQ(ui_font_select_dialog(nullptr, &wanted, &style, &size), -1) << capture.text();
  int managed = 1;
  ui_do_operation(kFont, kFont, UI_dialog_managed_Op, &managed);
  EXPECT_EQ(managed, 0) << "put away after use";
  EXPECT_EQ(wanted, name) << "Cancel leaves the outputs";
  EXPECT_EQ(style, 0x19000009);
  EXPECT_EQ(size, 0);
  ASSERT_FALSE(seen.families.empty());
  EXPECT_EQ(seen.family, std::vector<std::string>{seen.families[0]});
  if (!windowed()) {
    // Without graphics the back end offers one face of one size.
    EXPECT_EQ(seen.sizes, std::vector<std::string>{"10"});
    EXPECT_EQ(seen.size, std::vector<std::string>{"10"});
    return;
  }
  // Every family reports every style: the four standard ones are shown.
  EXPECT_EQ(seen.style_labels,
            (std::vector<std::u16string>{u"Regular", u"Italic", u"Bold", u"Bold Italic"}));
  EXPECT_EQ(seen.style, std::vector<std::string>{"8"}) << "the bold one wanted";
  EXPECT_EQ(seen.sizes, kStandardSizes) << "a scalable family";
  EXPECT_EQ(seen.size, std::vector<std::string>{"8"}) << "the smallest";
}

TEST_P(ColorDialogsTest, FontNearestSizeAndTheChoiceOnOk) {
  if (!windowed()) GTEST_SKIP() << "the DejaVu faces are read with windows";
  zvt::CaptureStd capture(2);
  static FontSeen seen;
  static uint32_t background, ink;
  static bool windows;
  windows = windowed();
  script() = [this] {
    seen = font_seen();
    if (windows) {
      const Shot s = shoot(kFont, "font_select_dialog.png");
      int w = 0, h = 0;
      ui_inquire(kFont, "sample", UI_drawing_width_Attr, &w, UI_drawing_height_Attr, &h, 0);
      background = s.at("sample", 2, 2);
      // Some pixel of the middle row holds the sample's ink.
      ink = background;
      for (int x = 0; x < w && ink == background; ++x) ink = s.at("sample", x, h / 2);
    }
    press_ok(kFont);
  };
  run_script();
  char family[] = "DejaVu Sans Mono";
  char* name = family;
  int style = 0x19000005;
  double size = 13;
  EXPECT_EQ(ui_font_select_dialog(u"Type", &name, &style, &size), 0) << capture.text();
  EXPECT_EQ(seen.family, std::vector<std::string>{"DejaVu Sans Mono"});
  EXPECT_EQ(seen.size, std::vector<std::string>{"12"}) << "13 is as near to 12 as to 14";
  ASSERT_NE(name, nullptr);
  EXPECT_NE(name, family) << "the list's own text";
  EXPECT_STREQ(name, "DejaVu Sans Mono");
  EXPECT_EQ(style, 0x19000004) << "the standard Italic, nearest to the Italic wanted";
  EXPECT_EQ(size, 12);
  if (windowed()) {
    const Channels sunken = channels_of(entry_color(22));
    EXPECT_EQ(background, argb(sunken.r, sunken.g, sunken.b));
    EXPECT_NE(ink, background) << "the sample text";
  }
}

INSTANTIATE_TEST_SUITE_P(NoGraphics, ColorDialogsTest, ::testing::Values(Mode::none));
INSTANTIATE_TEST_SUITE_P(Windows, ColorDialogsTest, ::testing::Values(Mode::windows));

}  // namespace
