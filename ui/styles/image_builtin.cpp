// The toolkit's built-in images: cursors, window-frame glyphs, file-dialog
// and message icons and the indicator glyphs of the basic components, made
// at start-up as static records; the menu glyphs redrawn at the system's
// check-mark size; and the built-in images a style draws in their stead.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "plat/metrics.h"
#include "rtlcore/memmgr.h"
#include "uikernel/images.h"
#include "uiplatform/services.h"
#include "uistyles/image_builtin.h"
#include "uistyles/image_draw.h"
#include "uistyles/image_files.h"
#include "image_internal.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"

namespace {

// What a picture shows; the pixels are drawn from it.
enum class glyph { arrow, cross, close, restore, minimize, maximize, grip, document, folder, device, sign, box,
                   box_checked, box_mixed, mark, dot, ring, ring_dot, tri_up, tri_down, tri_left, tri_right, none };

struct builtin_row {
  const char* name;
  int width, height, depth, hot_x, hot_y;
  glyph shape;
  uint32_t color;  // RGB of the icons' main colour
};

#define CUR(n, x, y, s) {n, 32, 32, 4, x, y, s, 0}
const builtin_row kBuiltinRows[] = {
    CUR("UI arrow cursor image", 0, 0, glyph::arrow),
    CUR("UI app starting cursor image", 0, 0, glyph::arrow),
    CUR("UI busy cursor image", 15, 15, glyph::cross),
    CUR("UI ibeam cursor image", 15, 15, glyph::cross),
    CUR("UI illegal cursor image", 15, 15, glyph::cross),
    CUR("UI link cursor image", 12, 5, glyph::cross),
    CUR("UI help cursor image", 0, 0, glyph::arrow),
    CUR("UI drag add cursor image", 0, 0, glyph::arrow),
    CUR("UI drag sub cursor image", 0, 0, glyph::arrow),
    CUR("UI drag move cursor image", 0, 0, glyph::arrow),
    CUR("UI horz size cursor image", 15, 15, glyph::cross),
    CUR("UI vert size cursor image", 15, 15, glyph::cross),
    CUR("UI all size cursor image", 15, 15, glyph::cross),
    CUR("UI NWSE size cursor image", 15, 15, glyph::cross),
    CUR("UI NESW size cursor image", 15, 15, glyph::cross),
    CUR("UI horz sash cursor image", 15, 15, glyph::cross),
    CUR("UI vert sash cursor image", 15, 15, glyph::cross),
    CUR("UI horz header cursor image", 16, 16, glyph::cross),
    CUR("UI vert header cursor image", 16, 16, glyph::cross),
#undef CUR
    {"UI close image", 9, 9, 1, -1, -1, glyph::close, 0},
    {"UI restore image", 9, 9, 1, -1, -1, glyph::restore, 0},
    {"UI minimize image", 9, 9, 1, -1, -1, glyph::minimize, 0},
    {"UI maximize image", 9, 9, 1, -1, -1, glyph::maximize, 0},
    {"UI size box image", 13, 13, 8, -1, -1, glyph::grip, 0},
    {"UI file select image", 32, 32, 24, -1, -1, glyph::document, 0xF0F0F0},
#define ICON(n, s, c) {n, 16, 16, 24, -1, -1, s, c}
    ICON("UI dir open image", glyph::folder, 0xE8C040),
    ICON("UI dir closed image", glyph::folder, 0xD8B030),
    ICON("UI dir current image", glyph::folder, 0xE8C040),
    ICON("UI zipfile image", glyph::document, 0xC8C8A0),
    ICON("UI file image", glyph::document, 0xF8F8F8),
    ICON("UI desktop image", glyph::device, 0x3070C0),
    ICON("UI host image", glyph::device, 0x808080),
    ICON("UI network image", glyph::device, 0x40A040),
    ICON("UI floppy device image", glyph::device, 0x404040),
    ICON("UI fixed device image", glyph::device, 0xA0A0A0),
    ICON("UI cdrom device image", glyph::device, 0xC0C0D0),
    ICON("UI remote device image", glyph::device, 0x60A060),
    ICON("UI memory device image", glyph::device, 0x40A040),
    ICON("UI removable device image", glyph::device, 0x909090),
    ICON("UI floppy 5.25 device image", glyph::device, 0x303030),
#undef ICON
    {"UI error image", 32, 32, 32, -1, -1, glyph::sign, 0xD02020},
    {"UI small error image", 16, 16, 32, -1, -1, glyph::sign, 0xD02020},
    {"UI warning image", 32, 32, 32, -1, -1, glyph::sign, 0xF0C000},
    {"UI small warning image", 16, 16, 32, -1, -1, glyph::sign, 0xF0C000},
    {"UI info image", 32, 32, 32, -1, -1, glyph::sign, 0x2060D0},
    {"UI small info image", 16, 16, 32, -1, -1, glyph::sign, 0x2060D0},
    {"UI question image", 32, 32, 32, -1, -1, glyph::sign, 0x2060D0},
    {"UI small question image", 16, 16, 32, -1, -1, glyph::sign, 0x2060D0},
    {"UI CheckButton unsel image", 13, 13, 8, -1, -1, glyph::box, 0},
    {"UI CheckButton sel image", 13, 13, 8, -1, -1, glyph::box_checked, 0},
    {"UI CheckButton mv image", 13, 13, 8, -1, -1, glyph::box_mixed, 0},
    {"UI Menu CheckButton unsel image", 13, 13, 1, -1, -1, glyph::none, 0},
    {"UI Menu CheckButton sel image", 13, 13, 1, -1, -1, glyph::mark, 0},
    {"UI Menu CheckButton mv image", 13, 13, 1, -1, -1, glyph::box_mixed, 0},
    {"UI RadioGroup unsel image", 12, 12, 8, -1, -1, glyph::ring, 0},
    {"UI RadioGroup sel image", 12, 12, 8, -1, -1, glyph::ring_dot, 0},
    {"UI Menu RadioGroup unsel image", 13, 13, 1, -1, -1, glyph::none, 0},
    {"UI Menu RadioGroup sel image", 13, 13, 1, -1, -1, glyph::dot, 0},
    {"UI Cascade unsel image", 7, 4, 8, -1, -1, glyph::tri_down, 0},
    {"UI Cascade sel image", 7, 4, 8, -1, -1, glyph::tri_down, 0},
    {"UI Menu Cascade unsel image", 13, 13, 1, -1, -1, glyph::tri_right, 0},
    {"UI Menu Cascade sel image", 13, 13, 1, -1, -1, glyph::tri_right, 0},
    {"UI SpinBox up image", 3, 2, 8, -1, -1, glyph::tri_up, 0},
    {"UI SpinBox down image", 3, 2, 8, -1, -1, glyph::tri_down, 0},
    {"UI ScrollBar up image", 7, 4, 8, -1, -1, glyph::tri_up, 0},
    {"UI ScrollBar down image", 7, 4, 8, -1, -1, glyph::tri_down, 0},
    {"UI ScrollBar left image", 4, 7, 8, -1, -1, glyph::tri_left, 0},
    {"UI ScrollBar right image", 4, 7, 8, -1, -1, glyph::tri_right, 0},
    {"UI Menu ScrollBar up image", 7, 4, 8, -1, -1, glyph::tri_up, 0},
    {"UI Menu ScrollBar down image", 7, 4, 8, -1, -1, glyph::tri_down, 0},
    {"UI OptionMenu image", 7, 4, 8, -1, -1, glyph::tri_down, 0},
    {"UI ToolBar up image", 5, 8, 8, -1, -1, glyph::tri_up, 0},
    {"UI ToolBar down image", 5, 8, 8, -1, -1, glyph::tri_down, 0},
    {"UI ToolBar left image", 8, 5, 8, -1, -1, glyph::tri_left, 0},
    {"UI ToolBar right image", 8, 5, 8, -1, -1, glyph::tri_right, 0},
    {"UI FlyOutButton horz unsel image", 3, 5, 1, -1, -1, glyph::tri_right, 0},
    {"UI FlyOutButton horz sel image", 3, 5, 1, -1, -1, glyph::tri_right, 0},
    {"UI FlyOutButton vert unsel image", 5, 3, 1, -1, -1, glyph::tri_down, 0},
    {"UI FlyOutButton vert sel image", 5, 3, 1, -1, -1, glyph::tri_down, 0},
};
static_assert(sizeof(kBuiltinRows) / sizeof(kBuiltinRows[0]) == 79);

struct builtin_style_row {
  const char* name;
  int part;
};
const builtin_style_row kBuiltinStyleRows[] = {
    {"UI error image", 230}, {"UI small error image", 231}, {"UI warning image", 232},
    {"UI small warning image", 233}, {"UI info image", 234}, {"UI small info image", 235},
    {"UI question image", 236}, {"UI small question image", 237}, {"UI CheckButton unsel image", 4},
    {"UI CheckButton sel image", 5}, {"UI CheckButton mv image", 6}, {"UI RadioGroup unsel image", 7},
    {"UI RadioGroup sel image", 8}, {"UI Cascade unsel image", 12}, {"UI Cascade sel image", 12},
    {"UI FlyOutButton horz unsel image", 25}, {"UI FlyOutButton horz sel image", 25},
    {"UI FlyOutButton vert unsel image", 26}, {"UI FlyOutButton vert sel image", 26}, {"UI SpinBox up image", 131},
    {"UI SpinBox down image", 132}, {"UI ScrollBar up image", 45}, {"UI ScrollBar down image", 49},
    {"UI ScrollBar left image", 50}, {"UI ScrollBar right image", 54}, {"UI OptionMenu image", 56},
    {"UI Menu CheckButton unsel image", 32}, {"UI Menu CheckButton sel image", 33},
    {"UI Menu CheckButton mv image", 34}, {"UI Menu RadioGroup unsel image", 35},
    {"UI Menu RadioGroup sel image", 36}, {"UI Menu Cascade unsel image", 31}, {"UI Menu Cascade sel image", 31},
    {"UI Menu ScrollBar up image", 45}, {"UI Menu ScrollBar down image", 49}, {"UI size box image", 197},
};

// The pixels of the static records; they live as long as the program.
std::vector<std::vector<uint8_t>>& builtin_store() {
  static std::vector<std::vector<uint8_t>> held(sizeof(kBuiltinRows) / sizeof(kBuiltinRows[0]) + 8);
  return held;
}

// Pixel values of a picture of one depth: ink, paper and clear.
struct builtin_painter {
  int w, h, depth;
  std::vector<uint8_t> px;
  builtin_painter(int width, int height, int d)
      : w(width), h(height), depth(d), px(static_cast<size_t>(width) * height * (d < 24 ? 1 : 4), 0) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) put(x, y, -1);
    }
  }
  // tone: -1 clear, 0 black ink, 1 white paper, else an RGB colour | 1 << 24.
  void put(int x, int y, int64_t tone) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const size_t i = static_cast<size_t>(y) * w + x;
    if (depth < 24) {
      px[i] = tone < 0 ? 255 : depth == 1 ? static_cast<uint8_t>(tone == 1) : tone == 1 ? 15 : tone == 0 ? 0 : 8;
      return;
    }
    uint8_t* p = px.data() + 4 * i;
    const uint32_t rgb = tone < 0 ? 0 : tone == 0 ? 0 : tone == 1 ? 0xFFFFFF : static_cast<uint32_t>(tone);
    p[0] = static_cast<uint8_t>(rgb >> 16);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb);
    p[3] = depth == 32 ? (tone < 0 ? 0 : 255) : (tone < 0 ? 3 : 1);
  }
  void fill(int x0, int y0, int x1, int y1, int64_t tone) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) put(x, y, tone);
    }
  }
  void frame(int x0, int y0, int x1, int y1, int64_t tone) {
    fill(x0, y0, x1, y0, tone);
    fill(x0, y1, x1, y1, tone);
    fill(x0, y0, x0, y1, tone);
    fill(x1, y0, x1, y1, tone);
  }
  // A filled triangle pointing one way, as large as the picture allows.
  void triangle(glyph g) {
    const bool vertical = g == glyph::tri_up || g == glyph::tri_down;
    const int across = vertical ? w : h, along = vertical ? h : w;
    for (int k = 0; k < along; ++k) {
      const int half = across / 2 - k;
      if (half < 0) break;
      const int row = (g == glyph::tri_down || g == glyph::tri_right) ? k : along - 1 - k;
      for (int j = across / 2 - half; j <= across / 2 + half; ++j) {
        if (vertical) {
          put(j, row, 0);
        } else {
          put(row, j, 0);
        }
      }
    }
  }
};

std::vector<uint8_t> draw(const builtin_row& r) {
  builtin_painter p(r.width, r.height, r.depth);
  const int64_t main = static_cast<int64_t>(r.color) | (int64_t{1} << 24);
  const int w = r.width, h = r.height;
  switch (r.shape) {
    case glyph::arrow:
      for (int y = 0; y < 17; ++y) {
        p.fill(0, y, y * 2 / 3, y, 1);
        p.put(0, y, 0);
        p.put(y * 2 / 3, y, 0);
      }
      p.fill(0, 17, 11, 17, 0);
      break;
    case glyph::cross:
      p.fill(r.hot_x - 7, r.hot_y - 1, r.hot_x + 7, r.hot_y + 1, 1);
      p.fill(r.hot_x - 1, r.hot_y - 7, r.hot_x + 1, r.hot_y + 7, 1);
      p.fill(r.hot_x - 6, r.hot_y, r.hot_x + 6, r.hot_y, 0);
      p.fill(r.hot_x, r.hot_y - 6, r.hot_x, r.hot_y + 6, 0);
      break;
    case glyph::close:
      for (int i = 1; i < 8; ++i) {
        p.put(i, i, 0);
        p.put(8 - i, i, 0);
      }
      break;
    case glyph::restore:
      p.frame(2, 0, 8, 5, 0);
      p.fill(0, 3, 6, 8, -1);
      p.frame(0, 3, 6, 8, 0);
      break;
    case glyph::minimize: p.fill(1, 7, 6, 8, 0); break;
    case glyph::maximize:
      p.frame(0, 0, 8, 8, 0);
      p.fill(0, 1, 8, 1, 0);
      break;
    case glyph::grip:
      for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 10 - 4 * k; ++i) p.put(12 - i, 3 + 4 * k + i, 0);
      }
      break;
    case glyph::document:
      p.fill(w / 8, 0, w - w / 4, h - 1, main);
      p.frame(w / 8, 0, w - w / 4, h - 1, 0);
      break;
    case glyph::folder:
      p.fill(0, 2, w / 2, 4, main);
      p.fill(0, 4, w - 1, h - 2, main);
      p.frame(0, 4, w - 1, h - 2, 0);
      break;
    case glyph::device:
      p.fill(1, h / 4, w - 2, h - 1 - h / 4, main);
      p.frame(1, h / 4, w - 2, h - 1 - h / 4, 0);
      break;
    case glyph::sign: {
      const double c = (w - 1) / 2.0, radius = w / 2.0 - 0.5;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          if (std::hypot(x - c, y - c) <= radius) p.put(x, y, main);
        }
      }
      p.fill(w / 2 - 1, h / 5, w / 2, h * 3 / 5, 1);
      p.fill(w / 2 - 1, h * 3 / 4 - 1, w / 2, h * 3 / 4, 1);
      break;
    }
    case glyph::box:
    case glyph::box_checked:
    case glyph::box_mixed:
      if (r.depth != 1) {
        p.fill(0, 0, 12, 12, 1);
        p.frame(0, 0, 12, 12, 0);
      }
      if (r.shape == glyph::box_mixed) p.fill(3, 3, 9, 9, 0);
      if (r.shape != glyph::box_checked) break;
      [[fallthrough]];
    case glyph::mark:
      for (int x = 3; x <= 9; ++x) {
        const int top = x <= 5 ? 5 + (x - 3) : 7 - (x - 6);
        p.fill(x, top, x, top + 2, 0);
      }
      break;
    case glyph::ring:
    case glyph::ring_dot:
    case glyph::dot: {
      const double c = (w - 1) / 2.0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const double d = std::hypot(x - c, y - c);
          if (r.shape != glyph::dot && d <= c + 0.2) p.put(x, y, d >= c - 0.8 ? 0 : 1);
          if (r.shape != glyph::ring && d <= c / 2.5) p.put(x, y, 0);
        }
      }
      break;
    }
    case glyph::tri_up:
    case glyph::tri_down:
    case glyph::tri_left:
    case glyph::tri_right: p.triangle(r.shape); break;
    case glyph::none: break;
  }
  return p.px;
}

// Points the static record of name at new depth-1 pixels of side s.
void set_glyph(const char* name, int side, std::vector<uint8_t> px) {
  const DBHandle image = _ui_krn_image_find(name);
  if (image == DB_HANDLE_ERROR) return;
  int hot = -1;
  _ui_krn_image_get_info(image, nullptr, nullptr, nullptr, &hot, nullptr);
  size_t slot = 0;
  while (slot < sizeof(kBuiltinRows) / sizeof(kBuiltinRows[0]) && std::strcmp(kBuiltinRows[slot].name, name) != 0) ++slot;
  std::vector<uint8_t>& held = builtin_store()[slot];
  held = std::move(px);
  _ui_krn_image_set_info(image, side, side, 1, hot, held.data());
  _ui_krn_image_set_flags(image, _ui_krn_image_flags(image) | UI_IMAGE_NO_SCALE);
}

// The width of the menu glyphs as built in.
constexpr int kMenuGlyph = 13;

int scaled(int side, int k) { return side * k / kMenuGlyph; }
int run_length(int side) {
  const int m = scaled(side, 10) - scaled(side, 4);
  return m % 2 == 1 ? m : m + 1;
}
bool present(const char* a, const char* b = nullptr) {
  return _ui_krn_image_find(a) != DB_HANDLE_ERROR && (b == nullptr || _ui_krn_image_find(b) != DB_HANDLE_ERROR);
}

}  // namespace

namespace {

constexpr const char* kLogo = "VRQ logo image";
constexpr const char* kSmallLogo = "VRQ small logo image";

// The logo at one size: a blue disc in a light ring with a white bar,
// edges smoothed by their coverage; red, green, blue, alpha.
std::vector<uint8_t> logo_picture(int side) {
  std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4, 0);
  const double c = side / 2.0, outer = side / 2.0 - 0.5, inner = outer * 0.78;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
      const double cover = std::clamp(outer - d + 0.5, 0.0, 1.0);
      if (cover <= 0) continue;
      uint8_t* p = &px[(static_cast<size_t>(y) * side + x) * 4];
      const bool ring = d > inner;
      const bool bar = !ring && std::abs(x + 0.5 - c) < side / 8.0 && std::abs(y + 0.5 - c) < inner * 0.7;
      const uint32_t rgb = ring ? 0xC8D8F0 : bar ? 0xFFFFFF : 0x2050A0;
      p[0] = static_cast<uint8_t>(rgb >> 16), p[1] = static_cast<uint8_t>(rgb >> 8), p[2] = static_cast<uint8_t>(rgb);
      p[3] = static_cast<uint8_t>(std::lround(cover * 255));
    }
  }
  return px;
}

void put_le(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The logo's icon file, held from its first use: six sizes, each a PNG.
const std::vector<uint8_t>& logo_file() {
  static const std::vector<uint8_t> file = [] {
    static constexpr int kSides[] = {16, 20, 24, 32, 40, 48};
    std::vector<std::vector<uint8_t>> images;
    for (int side : kSides) {
      std::vector<uint8_t> px = logo_picture(side);
      const ui_image_desc_t d{(7u << 24) | 0x17, side, side, 32, -1, -1, px.data()};
      uint8_t* data = nullptr;
      size_t size = 0;
      if (_ui_image_encode("logo.png", &d, &data, &size) != 0) return std::vector<uint8_t>{};
      images.emplace_back(data, data + size);
      freemem(data);
    }
    std::vector<uint8_t> out;
    put_le(out, 0, 2);
    put_le(out, 1, 2);
    put_le(out, static_cast<uint32_t>(images.size()), 2);
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
      out.push_back(static_cast<uint8_t>(kSides[i]));
      out.push_back(static_cast<uint8_t>(kSides[i]));
      out.push_back(0);
      out.push_back(0);
      put_le(out, 1, 2);
      put_le(out, 32, 2);
      put_le(out, static_cast<uint32_t>(images[i].size()), 4);
      put_le(out, offset, 4);
      offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    return out;
  }();
  return file;
}

// "VRQ logo image" from the held file (an ordinary record with the file's
// images as related images) and its 16 x 16 picture as a static record.
void load_logo() {
  const std::vector<uint8_t>& file = logo_file();
  if (file.empty()) return;
  DBHandle logo = _ui_krn_image_find(kLogo);
  if (logo == DB_HANDLE_ERROR) logo = _ui_krn_image_add(kLogo, UI_IMAGE_STATIC);
  ui_image_ref_t ref = _ui_image_ref(kLogo);
  ref.key = logo;
  if (_ui_image_from_file_data(&ref, file.data(), file.size()) != 0) return;
  if (_ui_image_fit(&ref, 16, 16, 0) != 1) return;
  int width = 0, height = 0, depth = 0;
  void* pixels = nullptr;
  _ui_krn_image_get_info(ref.key, &width, &height, &depth, nullptr, &pixels);
  const size_t bytes = _ui_image_byte_count(width, height, depth);
  if (pixels == nullptr || bytes == 0) return;
  std::vector<uint8_t>& held = builtin_store()[sizeof(kBuiltinRows) / sizeof(kBuiltinRows[0])];
  held.assign(static_cast<const uint8_t*>(pixels), static_cast<const uint8_t*>(pixels) + bytes);
  DBHandle small = _ui_krn_image_find(kSmallLogo);
  if (small == DB_HANDLE_ERROR) small = _ui_krn_image_add(kSmallLogo, UI_IMAGE_STATIC);
  if (small == DB_HANDLE_ERROR) return;
  _ui_krn_image_set_flags(small, UI_IMAGE_STATIC);
  _ui_krn_image_set_info(small, width, height, depth, -1, held.data());
}

}  // namespace

int _ui_image_load_builtin() {
  load_logo();
  for (size_t i = 0; i < sizeof(kBuiltinRows) / sizeof(kBuiltinRows[0]); ++i) {
    const builtin_row& r = kBuiltinRows[i];
    DBHandle image = _ui_krn_image_find(r.name);
    if (image == DB_HANDLE_ERROR) image = _ui_krn_image_add(r.name, UI_IMAGE_STATIC);
    if (image == DB_HANDLE_ERROR) return -1;
    builtin_store()[i] = draw(r);
    const int hot = r.hot_x >= 0 && r.hot_y >= 0 ? r.hot_x + r.width * r.hot_y : -1;
    _ui_krn_image_set_flags(image, UI_IMAGE_STATIC);
    _ui_krn_image_set_info(image, r.width, r.height, r.depth, hot, builtin_store()[i].data());
  }
  _ui_image_load_system();
  const int look = _ui_get_look_and_feel();
  if (look >= 4 && look <= 6) {
    const int side = GetSystemMetrics(SM_CXMENUCHECK);
    _ui_image_make_menu_scroll(side);
    _ui_image_make_menu_check(side);
    _ui_image_make_menu_cascade(side);
    _ui_image_make_menu_radio(side);
  }
  return 0;
}

int _ui_image_builtin_slot(DBHandle image) {
  if (image == DB_HANDLE_ERROR) return -1;
  // By the image's own name, looked up once: every part a button draws asks
  // this, and a hash look-up per row made it the dearest step of a redraw.
  const char* name = _ui_krn_image_name(image);
  if (name == nullptr || std::strncmp(name, "UI ", 3) != 0) return -1;
  for (const builtin_style_row& r : kBuiltinStyleRows) {
    if (std::strcmp(r.name, name) == 0) return _ui_krn_image_find(r.name) == image ? r.part : -1;
  }
  return -1;
}

DBHandle _ui_image_style_override(DBHandle image) {
  const int part = _ui_image_builtin_slot(image);
  if (part < 0) return DB_HANDLE_ERROR;
  const DBHandle substitute = _ui_style_get_part_image(0, part, 0);
  return substitute != image ? substitute : DB_HANDLE_ERROR;
}

int _ui_image_make_menu_cascade(int side) {
  const char* names[] = {"UI Menu Cascade unsel image", "UI Menu Cascade sel image"};
  if (side <= kMenuGlyph || !present(names[0], names[1])) return 0;
  std::vector<uint8_t> px(static_cast<size_t>(side) * side, 255);
  int top = scaled(side, 4);
  for (int x = scaled(side, 5), run = run_length(side); run > 0 && x < side; ++x, ++top, run -= 2) {
    for (int y = top; y < top + run && y < side; ++y) px[static_cast<size_t>(y) * side + x] = 0;
  }
  for (const char* n : names) set_glyph(n, side, px);
  return 0;
}

int _ui_image_make_menu_check(int side) {
  const char* unsel = "UI Menu CheckButton unsel image";
  const char* sel = "UI Menu CheckButton sel image";
  const char* mixed = "UI Menu CheckButton mv image";
  if (side <= kMenuGlyph || !present(unsel, sel) || !present(mixed)) return 0;
  const size_t n = static_cast<size_t>(side) * side;
  set_glyph(unsel, side, std::vector<uint8_t>(n, 255));
  std::vector<uint8_t> square(n, 255);
  for (int y = scaled(side, 3); y <= scaled(side, 9); ++y) {
    for (int x = scaled(side, 3); x <= scaled(side, 9); ++x) square[static_cast<size_t>(y) * side + x] = 0;
  }
  set_glyph(mixed, side, square);
  std::vector<uint8_t> mark(n, 255);
  const int length = scaled(side, 7) - scaled(side, 5) + 1;
  int top = scaled(side, 5);
  int x = scaled(side, 3);
  for (; x <= scaled(side, 5); ++x, ++top) {
    for (int y = top; y < top + length && y < side; ++y) mark[static_cast<size_t>(y) * side + x] = 0;
  }
  // top is now one row below the last column's start, where the next begins.
  for (; x <= scaled(side, 9); ++x, --top) {
    for (int y = std::max(top, 0); y < top + length && y < side; ++y) mark[static_cast<size_t>(y) * side + x] = 0;
  }
  set_glyph(sel, side, mark);
  return 0;
}

int _ui_image_make_menu_radio(int side) {
  const char* unsel = "UI Menu RadioGroup unsel image";
  const char* sel = "UI Menu RadioGroup sel image";
  if (side <= kMenuGlyph || !present(unsel, sel)) return 0;
  const auto odd = [](int v) { return v % 2 == 0 ? v - 1 : v; };
  const int left = scaled(side, 4), top = scaled(side, 5);
  const int w = odd(scaled(side, 8) - scaled(side, 4)), h = odd(scaled(side, 9) - scaled(side, 5));
  if (h <= 5) return 0;
  const size_t n = static_cast<size_t>(side) * side;
  set_glyph(unsel, side, std::vector<uint8_t>(n, 255));
  // The outline sampled round the ellipse; each row filled between its
  // leftmost and rightmost point.
  std::vector<int> lo(static_cast<size_t>(side), side), hi(static_cast<size_t>(side), -1);
  const double a = w / 2.0, b = h / 2.0, cx = left + a + 0.5, cy = top + b + 0.5;
  for (int step = 0; step <= 360; ++step) {
    const double t = 2 * std::numbers::pi * step / 360;
    const double r = a * b / std::sqrt(b * b * std::cos(t) * std::cos(t) + a * a * std::sin(t) * std::sin(t));
    const int x = static_cast<int>(std::floor(cx + r * std::cos(t) - 0.5));
    const int y = static_cast<int>(std::floor(cy + r * std::sin(t) - 0.5));
    if (y < 0 || y >= side || x < 0 || x >= side) continue;
    lo[static_cast<size_t>(y)] = std::min(lo[static_cast<size_t>(y)], x);
    hi[static_cast<size_t>(y)] = std::max(hi[static_cast<size_t>(y)], x);
  }
  std::vector<uint8_t> dot(n, 255);
  for (int y = 0; y < side; ++y) {
    for (int x = lo[static_cast<size_t>(y)]; x <= hi[static_cast<size_t>(y)]; ++x) {
      dot[static_cast<size_t>(y) * side + x] = 0;
    }
  }
  set_glyph(sel, side, dot);
  return 0;
}

int _ui_image_make_menu_scroll(int side) {
  const char* up = "UI Menu ScrollBar up image";
  const char* down = "UI Menu ScrollBar down image";
  const DBHandle check = _ui_krn_image_find("UI Menu CheckButton unsel image");
  int built = kMenuGlyph;
  if (check != DB_HANDLE_ERROR) _ui_krn_image_get_info(check, nullptr, &built, nullptr, nullptr, nullptr);
  if (side <= built || !present(up, down)) return 0;
  const int length = run_length(side);
  for (int dir = 0; dir < 2; ++dir) {
    std::vector<uint8_t> px(static_cast<size_t>(side) * side, 255);
    int row = dir == 0 ? scaled(side, 5) + (length - 1) / 2 - 1 : scaled(side, 5);
    for (int x = scaled(side, 4), run = length; run > 0; ++x, run -= 2, row += dir == 0 ? -1 : 1) {
      if (row < 0 || row >= side) break;
      for (int k = x; k < x + run && k < side; ++k) px[static_cast<size_t>(row) * side + k] = 0;
    }
    set_glyph(dir == 0 ? up : down, side, px);
  }
  return 0;
}

namespace {

// Where a picture of `picture` pixels goes on a canvas of `canvas` along
// one direction: centred, unless it is larger and its hot spot would fall
// off the canvas.
int offset_of(int canvas, int picture, int hot) {
  if (picture <= canvas || hot < 0) return (canvas - picture) / 2;
  const int half = canvas / 2;
  if (hot < half) return 0;
  if (picture - hot >= half) return half - hot;
  return canvas - picture;
}

}  // namespace

int _ui_image_load_system() {
  const ui_image_backend_t& row = _ui_image_backend();
  for (size_t i = 0; i < sizeof(kBuiltinRows) / sizeof(kBuiltinRows[0]); ++i) {
    const builtin_row& r = kBuiltinRows[i];
    const DBHandle image = _ui_krn_image_find(r.name);
    if (image == DB_HANDLE_ERROR) continue;
    ui_image_ref_t ref = _ui_image_ref(r.name);
    ref.key = image;
    HBITMAP black = nullptr, white = nullptr;
    if (row.system_image(&ref, &black, &white) != 0) continue;
    ui_image_desc_t pic{};
    const int got = _ui_image_from_renderings(black, white, &pic);
    _ui_gr_destroy_bitmap(&black);
    _ui_gr_destroy_bitmap(&white);
    if (got != 0 || pic.pixels == nullptr) {
      freemem(pic.pixels);
      continue;
    }
    int hx = ref.hot_x, hy = ref.hot_y;
    if (hx < 0 || hy < 0) hx = hy = -1;
    const int unit = pic.depth < 24 ? 1 : 4;
    const int w = r.width, h = r.height;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * unit, 0);
    if (pic.depth == 24) {
      for (size_t k = 0; k < px.size(); k += 4) px[k + 3] = 3;
    }
    const int ox = pic.width == w ? 0 : offset_of(w, pic.width, hx);
    const int oy = pic.height == h ? 0 : offset_of(h, pic.height, hy);
    const auto* from = static_cast<const uint8_t*>(pic.pixels);
    for (int y = 0; y < pic.height; ++y) {
      const int ty = y + oy;
      if (ty < 0 || ty >= h) continue;
      for (int x = 0; x < pic.width; ++x) {
        const int tx = x + ox;
        if (tx < 0 || tx >= w) continue;
        std::memcpy(&px[(static_cast<size_t>(ty) * w + tx) * unit], from + (static_cast<size_t>(y) * pic.width + x) * unit,
                    static_cast<size_t>(unit));
      }
    }
    freemem(pic.pixels);
    if (hx >= 0) hx += ox, hy += oy;
    // Natives made from the built-in picture go with it.
    ui_image_ref_t made = _ui_image_ref(r.name);
    made.key = image;
    _ui_krn_image_get_handles(image, &made.native_image, &made.native_mask, &made.native_extra, &made.native_cursor);
    row.free_natives(&made);
    if (made.native_cursor != nullptr) row.free_cursor(&made);
    _ui_krn_image_set_handles(image, &made.native_image, &made.native_mask, &made.native_extra, &made.native_cursor);
    const int hot = hx >= 0 && hy >= 0 && hx < w && hy < h ? hx + w * hy : -1;
    builtin_store()[i] = std::move(px);
    _ui_krn_image_set_info(image, w, h, pic.depth, hot, builtin_store()[i].data());
  }
  return 0;
}
