// The RGB selector: any RGB colour from the sixteen basic colours, a colour
// wheel of hue and saturation, a luminosity bar, or the channels' sliders
// and spin boxes. The wheel and the bar are images the dialog computes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "color_dialogs_internal.h"
#include "coreservices/color.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uipublicapi/color_dialogs.h"
#include "uipublicapi/ui.h"

namespace rgbdlg {

using namespace colordlg;

// Keeps one colour in step across several ways of choosing it, with the channel components as its
// store: current_color reads them back, and run returns what they hold. The handlers turn a press,
// a drag or a typed value into a colour word and pass it through set_color or set_channels, which
// also repaint the preview. The luminosity bar keeps a base colour of its own in its area's user
// data, so the hue survives while the lightness goes to white or black. The bar has as many rows
// as the wheel's diameter, so wheel_geometry governs both. The wheel image must be made before
// draw_wheel, which draws it by name.
constexpr const char* kDevice = "UI RGB Select Dialog";
constexpr const char* kDialog = "ui_rgb_select_dialog";
constexpr const char* kWheel = "color_wheel";
constexpr const char* kBar = "luminosity";
constexpr const char* kWheelImage = "UI RGB Select CW Image";
constexpr const char* kBarImage = "UI RGB Luminosity Image";
// Each row holds the two components of one channel, in the byte order channel() uses. set_channels
// writes both; current_color reads only the first.
constexpr const char* kChannels[3][2] = {
    {"red1", "red2"}, {"green1", "green2"}, {"blue1", "blue2"}};
// Added to a pointer reader's colour when the pointer lay outside.
constexpr int kOutside = 0x02000000;
constexpr int kBarX = 2, kBarWidth = 10, kArrowGap = 3;

const Palette kBasic{kDevice, "basic_colors", 8, 0};

bool g_built = false;

// Byte c of a colour word, red lowest. Flag bits above the third byte, kOutside among them, never
// reach the result.
int channel(int word, int c) { return (word >> (8 * c)) & 0xFF; }

// ---- Colour models -------------------------------------------------------------------------

void to_hls(int word, double hls[3]) {
  const double rgb[3] = {channel(word, 0) / 255.0, channel(word, 1) / 255.0,
                         channel(word, 2) / 255.0};
  color_rgb_to_hls(rgb, hls);
}

// The clamp keeps a slight excess from the conversion inside the byte range, and the rounding is
// to nearest: 0.5 gives 127.5 and so 128.
int from_hls(const double hls[3]) {
  double rgb[3];
  color_hls_to_rgb(hls, rgb);
  int out[3];
  for (int c = 0; c < 3; ++c)
    out[c] = static_cast<int>(std::lround(std::clamp(rgb[c], 0.0, 1.0) * 255));
  return rgb_word(out[0], out[1], out[2]);
}

// ---- The wheel -------------------------------------------------------------------------------

struct WheelGeometry {
  int x0, y0, r, d;
};

// The largest disk that leaves a 19-pixel margin, centred in the area. A 200 by 180 area gives d =
// 161, r = 80, x0 = 19 and y0 = 9. In an area of 19 pixels or less d is not positive, which the
// image makers test before they allocate.
WheelGeometry wheel_geometry() {
  int width = 0, height = 0;
  ui_inquire(kDevice, kWheel, UI_drawing_width_Attr, &width, UI_drawing_height_Attr, &height, 0);
  // The marker must fit around any rim point.
  const int d = std::min(width, height) - 19;
  return WheelGeometry{(width - d) / 2, (height - d) / 2, d / 2, d};
}

}  // namespace rgbdlg

namespace colordlg {

// The wheel's colour at an offset from its centre inside the disk: hue by
// the angle (red to the right, turning clockwise on the screen), saturation
// by the distance, value 1.
int rgb_wheel_color(int dx, int dy, int radius) {
  const double pi = std::acos(-1.0);
  double h = dx == 0 && dy == 0
                 ? 0
                 : std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 3 / pi;
  // atan2 gives negative angles for the upper half of the disk; adding 6 moves them to sectors 3
  // to 5, so straight up goes from -1.5 to 4.5.
  if (h < 0) h += 6;
  // Keeps the sector in 0 to 5 should the sum above round up to 6, which is red again.
  if (h >= 6) h = 0;
  const double s = std::sqrt(static_cast<double>(dx * dx + dy * dy)) / radius;
  const int i = static_cast<int>(h);
  const double f = h - i;
  const int p = static_cast<int>((1 - s) * 255);
  const int t = static_cast<int>((1 - (1 - f) * s) * 255);
  const int q = static_cast<int>((1 - f * s) * 255);
  switch (i) {
    case 0: return rgb_word(255, t, p);
    case 1: return rgb_word(q, 255, p);
    case 2: return rgb_word(p, 255, t);
    case 3: return rgb_word(p, q, 255);
    case 4: return rgb_word(t, p, 255);
    default: return rgb_word(255, p, q);
  }
}

}  // namespace colordlg

namespace rgbdlg {

// Computes a square of four-byte pixels around the disk. It depends only on the size of the
// wheel's area, not on the chosen colour, so one call per run is enough.
void make_wheel_image() {
  const WheelGeometry g = wheel_geometry();
  if (g.d <= 0) return;
  std::vector<uint8_t> px(static_cast<size_t>(g.d) * static_cast<size_t>(g.d) * 4, 0);
  for (int y = 0; y < g.d; ++y) {
    for (int x = 0; x < g.d; ++x) {
      uint8_t* p =
          &px[(static_cast<size_t>(y) * static_cast<size_t>(g.d) + static_cast<size_t>(x)) * 4];
      const int dx = x - g.r, dy = y - g.r;
      // The same disk test as in read_wheel, so a pixel that shows a colour is also one that can
      // be picked. Pixels outside keep zero colour bytes and differ in the fourth byte.
      if (dx * dx + dy * dy > g.r * g.r) {
        p[3] = 0x03;
        continue;
      }
      const int color = rgb_wheel_color(dx, dy, g.r);
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(channel(color, c));
      p[3] = 0x01;
    }
  }
  make_image(kWheelImage, g.d, g.d, 24, px.data());
}

// Repaints the whole area, which also removes a marker left by an earlier pick, since the marker
// is drawn straight into the area and recorded nowhere.
void draw_wheel() {
  const WheelGeometry g = wheel_geometry();
  ui_modify(kDevice, kWheel, UI_redraw_Attr, 0, UI_bg_color_Attr, kDefaultColor, 0);
  ui_do_operation(kDevice, kWheel, UI_clear_area_Op);
  const struct {
    int offset, color;
  } rims[] = {{-1, kVeryDarkShadow}, {0, kDarkShadow}, {2, kVeryLightShadow}, {1, kLightShadow}};
  // The order matters: the ellipses are of equal size and each covers the one before, so offset 2
  // must come before offset 1 to leave a thin crescent at the lower right. The wheel image then
  // covers the middle.
  for (const auto& rim : rims) {
    ui_modify(kDevice, kWheel, UI_fg_color_Attr, rim.color, 0);
    ui_do_operation(kDevice, kWheel, UI_fill_ellipse_Op,
                    ui_arg_rect{g.x0 + rim.offset, g.y0 + rim.offset, g.d, g.d});
  }
  ui_do_operation(kDevice, kWheel, UI_draw_image_Op, kWheelImage, ui_arg_point{g.x0, g.y0}, 0);
  ui_modify(kDevice, kWheel, UI_redraw_Attr, 1, 0);
}

// The colour under the pointer, a pointer outside moved onto the rim.
int read_wheel(int* x, int* y) {
  const WheelGeometry g = wheel_geometry();
  int point[2] = {0, 0};
  ui_do_operation(kDevice, kWheel, UI_get_cursor_pos_Op, point);
  *x = point[0];
  *y = point[1];
  // Offsets are taken from the disk's centre, as in make_wheel_image, so the colour read matches
  // the pixel drawn there.
  int dx = *x - g.x0 - g.r, dy = *y - g.y0 - g.r;
  int outside = 0;
  if (dx * dx + dy * dy > g.r * g.r) {
    // Keeps the angle and shortens the distance to the radius. The casts cut toward zero, so the
    // new point cannot fall outside: with r = 80, an offset of (100, 100) becomes (56, 56), and
    // 6272 is below 6400. The offsets are then recomputed because rgb_wheel_color needs them
    // inside the disk.
    const double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
    *x = g.x0 + g.r + static_cast<int>(std::cos(a) * g.r);
    *y = g.y0 + g.r + static_cast<int>(std::sin(a) * g.r);
    dx = *x - g.x0 - g.r;
    dy = *y - g.y0 - g.r;
    outside = kOutside;
  }
  return rgb_wheel_color(dx, dy, g.r) + outside;
}

// ---- The luminosity bar ------------------------------------------------------------------

int bar_top() {
  int height = 0;
  ui_inquire(kDevice, kBar, UI_drawing_height_Attr, &height, 0);
  return (height - wheel_geometry().d) / 2;
}

// The colour make_bar last stored, whose hue and saturation the bar shows. It can differ from
// current_color, for instance after a pick on the bar.
int base_color() {
  void* data = nullptr;
  ui_inquire(kDevice, kBar, UI_user_data_Attr, &data, 0);
  return static_cast<int>(reinterpret_cast<intptr_t>(data));
}

// Replaces the base's lightness by one that falls from 1 in the top row to 0 in the last; of 161
// rows, row 80 gives 0.5. The base's own lightness has no effect. With a single row the lightness
// is 1, which avoids dividing by zero.
int lightness_color(int base, int row, int rows) {
  double hls[3];
  to_hls(base, hls);
  hls[1] = rows > 1 ? 1 - static_cast<double>(row) / (rows - 1) : 1;
  return from_hls(hls);
}

void make_bar(int base) {
  // Stored before the size test, so read_bar finds the new base even when there are no rows to
  // draw.
  ui_modify(kDevice, kBar, UI_user_data_Attr, word(base), 0);
  const int rows = wheel_geometry().d;
  if (rows <= 0) return;
  std::vector<uint8_t> px(static_cast<size_t>(rows) * kBarWidth * 4, 0);
  for (int k = 0; k < rows; ++k) {
    const int color = lightness_color(base, k, rows);
    for (int x = 0; x < kBarWidth; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(k) * kBarWidth + static_cast<size_t>(x)) * 4];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(channel(color, c));
      p[3] = 0x01;
    }
  }
  make_image(kBarImage, kBarWidth, rows, 24, px.data());
  ui_do_operation(kDevice, kBar, UI_draw_image_Op, kBarImage, ui_arg_point{kBarX, bar_top()}, 0);
}

// Wipes the strip over its full height first, because the previous arrow's row is not remembered.
void draw_arrow(int row) {
  int height = 0;
  ui_inquire(kDevice, kBar, UI_drawing_height_Attr, &height, 0);
  const int arrow_x = kBarX + kBarWidth + kArrowGap;
  ui_modify(kDevice, kBar, UI_fg_color_Attr, kDefaultColor, 0);
  ui_do_operation(kDevice, kBar, UI_fill_rect_Op, ui_arg_rect{arrow_x, 0, 6, height});
  ui_do_operation(kDevice, kBar, UI_draw_image_Op, kBarArrowImage,
                  ui_arg_point{arrow_x, bar_top() + row - 7 / 2}, 0);
}

// The inverse of lightness_color: white gives row 0, black row d - 1, and a lightness of 0.5 with
// d = 161 gives row 80.
int arrow_row(int color) {
  double hls[3];
  to_hls(color, hls);
  return static_cast<int>(std::floor((1 - hls[1]) * (wheel_geometry().d - 1)));
}

void draw_bar_area(int color) {
  const int d = wheel_geometry().d, y = bar_top();
  ui_modify(kDevice, kBar, UI_redraw_Attr, 0, UI_bg_color_Attr, kDefaultColor, UI_shadow_style_Attr,
            0, 0);
  ui_do_operation(kDevice, kBar, UI_clear_area_Op);
  // The frame reaches two pixels beyond the bar on each side, so make_bar's image, drawn
  // afterwards, leaves it visible.
  ui_do_operation(kDevice, kBar, UI_draw_shadow_rect_Op,
                  ui_arg_rect{kBarX - 2, y - 2, kBarWidth + 4, d + 4});
  make_bar(color);
  draw_arrow(arrow_row(color));
  ui_modify(kDevice, kBar, UI_redraw_Attr, 1, 0);
}

// The row under the pointer (clamped) and its colour.
int read_bar(int* row) {
  const int d = wheel_geometry().d;
  int point[2] = {0, 0};
  ui_do_operation(kDevice, kBar, UI_get_cursor_pos_Op, point);
  int k = point[1] - bar_top();
  int outside = 0;
  // The gap and the arrow's strip count as part of the bar, so x from 2 to 20 is inside. A pointer
  // beside the bar keeps its row and only gains the flag; one above or below also moves to the
  // nearest end.
  if (point[0] < kBarX || point[0] >= kBarX + kBarWidth + kArrowGap + 6 || k < 0 || k >= d) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    k = std::clamp(k, 0, std::max(d - 1, 0));
    outside = kOutside;
  }
  *row = k;
  return lightness_color(base_color(), k, d) + outside;
}

// ---- The channels ----------------------------------------------------------------------------

int current_color() {
  return rgb_word(get_integer(kDevice, "red1"), get_integer(kDevice, "green1"),
                  get_integer(kDevice, "blue1"));
}

// A negative value leaves that channel as it is. With rebuild, the resulting colour becomes the
// bar's base and the arrow moves to its lightness; without it the bar and arrow stay, for callers
// that have already drawn them.
void set_channels(int r, int g, int b, bool rebuild) {
  const int values[3] = {r, g, b};
  for (int c = 0; c < 3; ++c) {
    if (values[c] < 0) continue;
    set_integer(kDevice, kChannels[c][0], values[c]);
    set_integer(kDevice, kChannels[c][1], values[c]);
  }
  // Read back after the writes, so the channels that were skipped contribute their present values.
  const int color = current_color();
  if (rebuild) {
    ui_modify(kDevice, kBar, UI_redraw_Attr, 0, 0);
    make_bar(color);
    draw_arrow(arrow_row(color));
    ui_modify(kDevice, kBar, UI_redraw_Attr, 1, 0);
  }
  ui_modify(kDevice, "preview", UI_bg_color_Attr, color, 0);
  ui_do_operation(kDevice, "preview", UI_clear_area_Op);
}

void set_color(int color, bool rebuild) {
  set_channels(channel(color, 0), channel(color, 1), channel(color, 2), rebuild);
}

// ---- Handlers ----------------------------------------------------------------------------------

void channel_changed(void* which, void*) {
  int type = 0;
  ui_global_inquire(UI_action_type_Attr, &type, 0);
  if (type == UI_Disarm_Action) {
    draw_wheel();  // takes the marker away
    return;
  }
  // The toolkit's own name, not a copy.
  const char* component = nullptr;
  ui_global_inquire(UI_action_component_Attr, &component, 0);
  const int value = component != nullptr ? get_integer(kDevice, component) : -1;
  int values[3] = {-1, -1, -1};
  // Only the channel that changed gets a value: green at 128 passes (-1, 128, -1). With no
  // component name the value stays -1 and no channel is written.
  values[reinterpret_cast<intptr_t>(which)] = value;
  set_channels(values[0], values[1], values[2], true);
}

void palette_pressed(void*, void*) {
  // Done before the hit test, so a press that misses the entries removes the marker too.
  draw_wheel();
  const int entry = palette_hit(kBasic);
  if (entry < 0) return;
  set_color(entry_color(entry), true);
  ui_modify(kDevice, kDevice, UI_focus_Attr, "red2", 0);
}

// Hue and saturation from the wheel, the lightness kept.
void take_wheel_color(int wheel) {
  const int color = wheel & ~kOutside;
  ui_modify(kDevice, kBar, UI_redraw_Attr, 0, 0);
  make_bar(color);
  ui_modify(kDevice, kBar, UI_redraw_Attr, 1, 0);
  double from_wheel[3], now[3];
  to_hls(color, from_wheel);
  to_hls(current_color(), now);
  from_wheel[1] = now[1];
  set_color(from_hls(from_wheel), false);
}

int tracking(const char* area) {
  int on = 0;
  ui_inquire(kDevice, area, UI_tracking_Attr, &on, 0);
  return on;
}

void wheel_action(void* action, void*) {
  int x = 0, y = 0;
  const int color = read_wheel(&x, &y);
  switch (static_cast<int>(reinterpret_cast<intptr_t>(action))) {
    case UI_Move_Action: take_wheel_color(color); break;
    case UI_LButtonArm_Action:
      // A drag must begin inside the disk. Later moves may leave it, and read_wheel then holds
      // them on the rim.
      if ((color & kOutside) != 0) return;
      draw_wheel();
      ui_modify(kDevice, kWheel, UI_tracking_Attr, 1, 0);
      take_wheel_color(color);
      break;
    case UI_LButtonDisarm_Action:
      // Ignores a release whose press was refused above, since only an accepted press turns
      // tracking on.
      if (tracking(kWheel) == 0) return;
      take_wheel_color(color);
      // The marker is drawn only on release, after the drag's last colour is taken. 19 / 2 is 9 in
      // integers, which centres it on the point, already moved onto the rim if needed.
      ui_do_operation(kDevice, kWheel, UI_draw_image_Op, kWheelMarkerImage,
                      ui_arg_point{x - 19 / 2, y - 19 / 2}, 0);
      ui_modify(kDevice, kDevice, UI_focus_Attr, "red2", 0);
      ui_modify(kDevice, kWheel, UI_tracking_Attr, 0, 0);
      break;
    default: break;
  }
}

void bar_action(void* action, void*) {
  int row = 0;
  const int color = read_bar(&row);
  const auto take = [&] {
    draw_arrow(row);
    // No rebuild, so the base stays what it was. Dragging to the top makes the channels white, yet
    // dragging back down restores the hue, because read_bar works from the stored base.
    set_color(color & ~kOutside, false);
  };
  switch (static_cast<int>(reinterpret_cast<intptr_t>(action))) {
    case UI_Move_Action: take(); break;
    case UI_LButtonArm_Action:
      if ((color & kOutside) != 0) return;
      ui_modify(kDevice, kBar, UI_tracking_Attr, 1, 0);
      take();
      break;
    case UI_LButtonDisarm_Action:
      if (tracking(kBar) == 0) return;
      take();
      ui_modify(kDevice, kBar, UI_tracking_Attr, 0, 0);
      break;
    default: break;
  }
}

void build() {
  create_translation(kRgbTranslation);
  make_rgb_images();
  create_dialog(kDevice, kDialog, kRgbDialogText, 0, 1);
  ui_set_action(kDevice, kBasic.area, UI_LButtonArm_Action, palette_pressed, nullptr, nullptr);
  // The action code is passed again as the handler's data, which is how wheel_action and
  // bar_action tell press, move and release apart.
  for (int action : {UI_LButtonArm_Action, UI_Move_Action, UI_LButtonDisarm_Action}) {
    ui_set_action(kDevice, kWheel, action, wheel_action, word(action), nullptr);
    ui_set_action(kDevice, kBar, action, bar_action, word(action), nullptr);
  }
  for (int c = 0; c < 3; ++c) {
    // The first component also reports its disarm, on which channel_changed only redraws the
    // wheel; the second reports its activation, which takes the value again.
    for (int action : {UI_Update_Action, UI_Disarm_Action})
      ui_set_action(kDevice, kChannels[c][0], action, channel_changed, word(c), nullptr);
    for (int action : {UI_Update_Action, UI_Activate_Action})
      ui_set_action(kDevice, kChannels[c][1], action, channel_changed, word(c), nullptr);
  }
}

int run(const char16_t* title, int colour) {
  if (!g_built) {
    build();
    g_built = true;
  }
  ui_modify(kDevice, kDevice, UI_focus_Attr, "ok", UI_label_Attr, title_or(title, 18104464, u"RGB"),
            0);
  // Kept unmapped while the areas are measured and drawn, and mapped only when the picture and the
  // channels are complete.
  ui_modify(kDevice, kDevice, UI_mapped_Attr, 0, 0);
  ui_manage_device(kDevice);
  draw_palette(kBasic);
  make_wheel_image();
  draw_wheel();
  draw_bar_area(colour);
  // draw_bar_area has already set the base and the arrow, so this only fills the channels and the
  // preview.
  set_color(colour, false);
  ui_modify(kDevice, kDevice, UI_mapped_Attr, 1, 0);
  const int result = ui_activate_device(kDevice);
  ui_unmanage_device(kDevice);
  // The channels are read only for a result of 1; any other ending gives -1, whatever was picked.
  return result == 1 ? current_color() : -1;
}

}  // namespace rgbdlg

int ui_rgb_select_dialog(const char16_t* title, int colour) { return rgbdlg::run(title, colour); }
