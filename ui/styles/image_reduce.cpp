// Colour reduction of deep pictures to a small palette: each pixel takes
// the nearest palette colour by a distance that weighs the channels that
// dominate around it, with optional Floyd-Steinberg error diffusion along
// rows scanned in alternating directions.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image_internal.h"
#include "rtlcore/memmgr.h"
#include "plat/gdi.h"
#include "uiplatform/colors.h"
#include "uistyles/image_pixels.h"

namespace {

constexpr int kBlack = 0;
constexpr int kBasicColors = 16;
constexpr int kLastRoleColor = 44;
constexpr int kBackgroundColor = 20;

struct candidate {
  int rgb[3];
  int brightness;
  int value;   // the output byte
  int basic;   // the basic colour of a display slot, -1 for the cube
};

int distance(const int* p, const candidate& c, const int* weight, int brightness_weight) {
  return std::abs(p[0] + p[1] + p[2] - c.brightness) * brightness_weight + std::abs(p[2] - c.rgb[2]) * weight[2] +
         std::abs(p[1] - c.rgb[1]) * weight[1] + std::abs(p[0] - c.rgb[0]) * weight[0];
}

candidate candidate_of(int color, int value) {
  uint8_t rgb[3];
  _ui_image_color_rgb(color, rgb);
  return candidate{{rgb[0], rgb[1], rgb[2]}, rgb[0] + rgb[1] + rgb[2], value, -1};
}

// Adds one source pixel's dominance counts to the channel weights.
void weigh(const uint8_t* s, int* w) {
  w[0] += (s[0] >= s[1]) + (s[0] >= s[2]);
  w[1] += (s[1] >= s[0]) + (s[1] >= s[2]);
  w[2] += (s[2] >= s[0]) + (s[2] >= s[1]);
}

}  // namespace

int _ui_image_vga_map(int index) {
  if (index < 0 || index > kLastRoleColor) return 255;
  if (index < kBasicColors) return index;
  // A role colour: the basic colour nearest to what the scheme gives it.
  const candidate role = candidate_of(index, 0);
  static const int kEven[3] = {1, 1, 1};
  int best = 0;
  int best_distance = -1;
  for (int i = 0; i < kBasicColors; ++i) {
    const int d = distance(role.rgb, candidate_of(i, i), kEven, 1);
    if (best_distance < 0 || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return best;
}

namespace {

// The display's 256 slots: the basic colours' slots and the colour cube's.
struct display_slots {
  candidate basic[kBasicColors];
  candidate cube[216];
  int role_slot[kLastRoleColor + 1];
};

candidate slot_candidate(const RGBQUAD& q, int slot, int basic) {
  return candidate{{q.rgbRed, q.rgbGreen, q.rgbBlue}, q.rgbRed + q.rgbGreen + q.rgbBlue, slot, basic};
}

void read_display_slots(display_slots* d, const uint8_t* vga) {
  RGBQUAD table[256];
  int basic[32], cube[216];
  _ui_color_build_palette(table, nullptr, basic, nullptr, cube);
  for (int i = 0; i < kBasicColors; ++i) d->basic[i] = slot_candidate(table[basic[i]], basic[i], i);
  for (int i = 0; i < 216; ++i) d->cube[i] = slot_candidate(table[cube[i]], cube[i], -1);
  // A role colour shows in the slot of the basic colour standing for it.
  for (int i = 0; i <= kLastRoleColor; ++i) d->role_slot[i] = d->basic[i < kBasicColors ? i : vga[i]].value;
}

// The candidates of a pixel on the display: the corners of its cell of the
// colour cube, then the basic colours.
void display_candidates(const display_slots& d, const int* p, std::vector<candidate>* out) {
  out->clear();
  int low[3];
  for (int k = 0; k < 3; ++k) low[k] = p[k] * 5 / 255;
  for (int corner = 0; corner < 8; ++corner) {
    int level[3];
    for (int k = 0; k < 3; ++k) level[k] = std::min(low[k] + ((corner >> (2 - k)) & 1), 5);
    out->push_back(d.cube[level[0] * 36 + level[1] * 6 + level[2]]);
  }
  out->insert(out->end(), std::begin(d.basic), std::end(d.basic));
}

}  // namespace

void _ui_image_display_palette(int* colors) {
  RGBQUAD table[256];
  _ui_color_build_palette(table, nullptr, nullptr, nullptr, nullptr);
  for (int i = 0; i < 256; ++i) {
    colors[i] = UI_COLOR_FLAG | table[i].rgbRed | (table[i].rgbGreen << 8) | (table[i].rgbBlue << 16);
  }
}

int _ui_image_reduce_colors(int width, int height, int depth, uint8_t* pixels, int target, int dither,
                            uint8_t** out) {
  const bool display = target == 16;
  if (pixels == nullptr || (out == nullptr && !display) || (depth != 24 && depth != 32) ||
      _ui_image_byte_count(width, height, depth) == 0) {
    return -1;
  }
  std::vector<candidate> palette;
  if (target >= 1 && target <= 3) {
    for (int i = 0; i < (1 << target); ++i) palette.push_back(candidate_of(_ui_image_palette_color(target, i), i));
  } else if (target == 4 || target == 8) {
    for (int i = 0; i < kBasicColors; ++i) palette.push_back(candidate_of(i, i));
  } else if (!display) {
    return -1;
  }
  // The 16-colour map, once for the picture.
  uint8_t vga[kLastRoleColor + 1];
  for (int i = 0; i <= kLastRoleColor; ++i) vga[i] = static_cast<uint8_t>(_ui_image_vga_map(i));
  display_slots slots{};
  if (display) read_display_slots(&slots, vga);
  uint8_t* result = nullptr;
  if (out != nullptr) {
    result = static_cast<uint8_t*>(getmem_null(static_cast<size_t>(width) * height));
    if (result == nullptr) return -1;
  }
  uint8_t background[3] = {0, 0, 0};
  if (depth == 32) _ui_image_color_rgb(kBackgroundColor, background);
  // Error rows: this row's and the next one's, three channels a pixel.
  std::vector<int> here(static_cast<size_t>(width) * 3, 0), below(static_cast<size_t>(width) * 3, 0);
  for (int y = 0; y < height; ++y) {
    const int step = y % 2 == 0 ? 1 : -1;
    uint8_t* row = pixels + static_cast<size_t>(y) * width * 4;
    const uint8_t* next_row = y + 1 < height ? row + static_cast<size_t>(width) * 4 : nullptr;
    std::fill(below.begin(), below.end(), 0);
    for (int i = 0; i < width; ++i) {
      const int x = step > 0 ? i : width - 1 - i;
      uint8_t* s = row + static_cast<size_t>(x) * 4;
      // Without an output buffer the pixel is rewritten in place.
      uint8_t scratch = 0;
      uint8_t& o = result != nullptr ? result[static_cast<size_t>(y) * width + x] : scratch;
      int p[3];
      bool clear = false;
      if (depth == 24 && (s[3] & 1) == 0) {
        int index = s[0];
        if (index == 255) {
          o = 255;
          continue;
        }
        if (index >= kBasicColors && index <= kLastRoleColor && target > 4) {
          // Role colours stay (on the display: in their slots).
          o = static_cast<uint8_t>(display ? slots.role_slot[index] : index);
          continue;
        }
        if (index > kLastRoleColor) index = kBlack;
        if (target < 8) index = vga[index];
        uint8_t rgb[3];
        _ui_image_color_rgb(index, rgb);
        for (int k = 0; k < 3; ++k) p[k] = rgb[k];
      } else if (depth == 24) {
        for (int k = 0; k < 3; ++k) p[k] = s[k];
        clear = (s[3] & 2) != 0;
      } else {
        const int a = s[3];
        for (int k = 0; k < 3; ++k) p[k] = (s[k] * a + background[k] * (255 - a)) / 255;
        clear = a == 0;
      }
      for (int k = 0; k < 3; ++k) p[k] = std::clamp(p[k] + here[static_cast<size_t>(x) * 3 + k], 0, 255);
      // Channel weights over the pixel, the next one and the two below;
      // even on the display.
      int weight[3] = {1, 1, 1};
      const bool ahead = x + step >= 0 && x + step < width;
      if (display) {
        weight[0] = weight[1] = weight[2] = 3;
        display_candidates(slots, p, &palette);
      } else {
        weigh(s, weight);
        if (ahead) weigh(s + step * 4, weight);
        if (next_row != nullptr) {
          weigh(next_row + static_cast<size_t>(x) * 4, weight);
          if (ahead) weigh(next_row + static_cast<size_t>(x + step) * 4, weight);
        }
      }
      const int brightness_weight = display ? 1 : std::min({weight[0], weight[1], weight[2]});
      const candidate* best = &palette[0];
      int best_distance = distance(p, *best, weight, brightness_weight);
      for (size_t c = 1; c < palette.size() && best_distance > 0; ++c) {
        const int d = distance(p, palette[c], weight, brightness_weight);
        if (d < best_distance) {
          best = &palette[c];
          best_distance = d;
        }
      }
      o = static_cast<uint8_t>(clear ? 255 : best->value);
      if (result == nullptr) {
        // A basic colour becomes its index pixel, a cube colour its RGB.
        if (best->basic >= 0) {
          s[0] = static_cast<uint8_t>(clear ? 255 : best->basic);
          s[1] = s[2] = s[3] = 0;
        } else {
          for (int k = 0; k < 3; ++k) s[k] = static_cast<uint8_t>(best->rgb[k]);
          s[3] = static_cast<uint8_t>(clear ? 3 : 1);
        }
      }
      if (dither == 0) continue;
      for (int k = 0; k < 3; ++k) {
        const int err = p[k] - best->rgb[k];
        const int m = std::abs(err);
        const int sign = err < 0 ? -1 : 1;
        const int right = (m >> 4) + (m >> 2) + (m >> 3);
        const int down = (m >> 4) + (m >> 2);
        const int behind = (m >> 4) + (m >> 3);
        const int forward = m - (m >> 4) - (m >> 1) - (m >> 2) - (m >> 3);
        if (ahead) here[static_cast<size_t>(x + step) * 3 + k] += sign * right;
        if (next_row == nullptr) continue;
        below[static_cast<size_t>(x) * 3 + k] += sign * down;
        if (x - step >= 0 && x - step < width) below[static_cast<size_t>(x - step) * 3 + k] += sign * behind;
        if (ahead) below[static_cast<size_t>(x + step) * 3 + k] += sign * forward;
      }
    }
    std::swap(here, below);
  }
  if (out != nullptr) *out = result;
  return 0;
}
