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
#include "uistyles/image_pixels.h"

namespace {

constexpr int kBlack = 0;
constexpr int kBasicColors = 16;
constexpr int kLastRoleColor = 44;
constexpr int kBackgroundColor = 20;

struct candidate {
  int rgb[3];
  int brightness;
  int value;  // the output byte
};

int distance(const int* p, const candidate& c, const int* weight, int brightness_weight) {
  return std::abs(p[0] + p[1] + p[2] - c.brightness) * brightness_weight + std::abs(p[2] - c.rgb[2]) * weight[2] +
         std::abs(p[1] - c.rgb[1]) * weight[1] + std::abs(p[0] - c.rgb[0]) * weight[0];
}

candidate candidate_of(int color, int value) {
  uint8_t rgb[3];
  _ui_image_color_rgb(color, rgb);
  return candidate{{rgb[0], rgb[1], rgb[2]}, rgb[0] + rgb[1] + rgb[2], value};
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

int _ui_image_reduce_colors(int width, int height, int depth, const uint8_t* pixels, int target, int dither,
                            uint8_t** out) {
  if (pixels == nullptr || out == nullptr || (depth != 24 && depth != 32) ||
      _ui_image_byte_count(width, height, depth) == 0) {
    return -1;
  }
  std::vector<candidate> palette;
  if (target >= 1 && target <= 3) {
    for (int i = 0; i < (1 << target); ++i) palette.push_back(candidate_of(_ui_image_palette_color(target, i), i));
  } else if (target == 4 || target == 8) {
    for (int i = 0; i < kBasicColors; ++i) palette.push_back(candidate_of(i, i));
  } else {
    return -1;
  }
  // The 16-colour map, once for the picture.
  uint8_t vga[kLastRoleColor + 1];
  for (int i = 0; i <= kLastRoleColor; ++i) vga[i] = static_cast<uint8_t>(_ui_image_vga_map(i));
  auto* result = static_cast<uint8_t*>(getmem_null(static_cast<size_t>(width) * height));
  if (result == nullptr) return -1;
  uint8_t background[3] = {0, 0, 0};
  if (depth == 32) _ui_image_color_rgb(kBackgroundColor, background);
  // Error rows: this row's and the next one's, three channels a pixel.
  std::vector<int> here(static_cast<size_t>(width) * 3, 0), below(static_cast<size_t>(width) * 3, 0);
  for (int y = 0; y < height; ++y) {
    const int step = y % 2 == 0 ? 1 : -1;
    const uint8_t* row = pixels + static_cast<size_t>(y) * width * 4;
    const uint8_t* next_row = y + 1 < height ? row + static_cast<size_t>(width) * 4 : nullptr;
    std::fill(below.begin(), below.end(), 0);
    for (int i = 0; i < width; ++i) {
      const int x = step > 0 ? i : width - 1 - i;
      const uint8_t* s = row + static_cast<size_t>(x) * 4;
      uint8_t& o = result[static_cast<size_t>(y) * width + x];
      int p[3];
      bool clear = false;
      if (depth == 24 && (s[3] & 1) == 0) {
        int index = s[0];
        if (index == 255) {
          o = 255;
          continue;
        }
        if (index >= kBasicColors && index <= kLastRoleColor && target > 4) {
          o = static_cast<uint8_t>(index);  // role colours stay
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
      // Channel weights over the pixel, the next one and the two below.
      int weight[3] = {1, 1, 1};
      const bool ahead = x + step >= 0 && x + step < width;
      weigh(s, weight);
      if (ahead) weigh(s + step * 4, weight);
      if (next_row != nullptr) {
        weigh(next_row + static_cast<size_t>(x) * 4, weight);
        if (ahead) weigh(next_row + static_cast<size_t>(x + step) * 4, weight);
      }
      const int brightness_weight = std::min({weight[0], weight[1], weight[2]});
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
  *out = result;
  return 0;
}
