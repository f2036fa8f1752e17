// HLS and RGB conversions with the toolkit's rounding, and reference colour records.
#include "coreservices/color.h"

#include <atomic>
#include <cmath>

#include "rtlcore/memmgr.h"
#include "rtlcore/wstr.h"

namespace {

constexpr double kTiny = 1e-9;

// round(c * 255) the way the toolkit does it: add a half and a little more,
// truncate, keep the low byte.
uint32_t to_byte(double c) {
  const double scaled = c * 255.0 + 0.5 + kTiny;
  return static_cast<uint32_t>(static_cast<int64_t>(scaled)) & 0xFFu;
}

double hls_value(double m1, double m2, double h) {
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360.0;
  if (h < 60.0) return m1 + (m2 - m1) * h / 60.0;
  if (h < 180.0) return m2;
  if (h < 240.0) return m1 + (m2 - m1) * (240.0 - h) / 60.0;
  return m1;
}

const ref_color_record kDefault = {
    {0.8784, 0.949, 1.0, 0.3, 0.8, 0.5, 0.4, 0.0}, 0, 90, {1.0, 1.0, 1.0, 0.1, 0.5, 0.0, 1.0, 0.0},
    nullptr, 0, {nullptr, nullptr, nullptr}, 0};

std::atomic<ref_color_callback> g_callback{nullptr};

// Duplicates one text into *slot; false when memory ran out.
bool dup_text(WCHAR** slot) {
  if (*slot == nullptr) return true;
  *slot = btk_wcsdup(*slot);
  return *slot != nullptr;
}

}  // namespace

void color_rgb_to_hls(const double rgb[3], double out[3]) {
  const double r = rgb[0], g = rgb[1], b = rgb[2];
  const double max = std::fmax(r, std::fmax(g, b));
  const double min = std::fmin(r, std::fmin(g, b));
  const double lightness = (max + min) / 2.0;
  const double delta = max - min;
  double saturation = 0.0;
  if (delta > kTiny) saturation = (max + min <= 1.0) ? delta / (max + min) : delta / (2.0 - max - min);
  double hue = -1.0;
  if (saturation >= kTiny) {
    if (r == max) hue = (g - b) / delta;
    else if (g == max) hue = 2.0 + (b - r) / delta;
    else hue = 4.0 + (r - g) / delta;
    hue *= 60.0;
    if (hue < 0) hue += 360.0;
  }
  out[0] = hue;
  out[1] = lightness;
  out[2] = saturation;
}

void color_hls_to_rgb(const double hls[3], double out[3]) {
  const double hue = hls[0], lightness = hls[1], saturation = hls[2];
  if (saturation < kTiny) {
    out[0] = out[1] = out[2] = lightness;
    return;
  }
  const double m2 = lightness + saturation * std::fmin(lightness, 1.0 - lightness);
  const double m1 = 2.0 * lightness - m2;
  out[0] = hls_value(m1, m2, hue + 120.0);
  out[1] = hls_value(m1, m2, hue);
  out[2] = hls_value(m1, m2, hue - 120.0);
}

void color_unpack_to_hls(uint32_t packed, double out[3]) {
  const double rgb[3] = {((packed >> 16) & 0xFF) / 255.0, ((packed >> 8) & 0xFF) / 255.0,
                         (packed & 0xFF) / 255.0};
  color_rgb_to_hls(rgb, out);
}

uint32_t color_pack_rgb(const double rgb[3]) {
  uint32_t packed = COLOR_PACKED_TAG;
  for (int i = 0; i < 3; ++i) {
    // Once more through the byte scale, as the toolkit does.
    const uint32_t byte = to_byte(to_byte(rgb[i]) / 255.0);
    packed |= byte << (8 * (2 - i));
  }
  return packed;
}

uint32_t color_hls_to_packed(const double hls[3]) {
  double rgb[3];
  color_hls_to_rgb(hls, rgb);
  return color_pack_rgb(rgb);
}

void ref_color_clear(ref_color_record* record) {
  if (record == nullptr) return;
  // All four texts are the record's: freeing only the first, as older code
  // did, lost the other three on every copy.
  freemem(record->name);
  record->name = nullptr;
  for (WCHAR*& text : record->texts) {
    freemem(text);
    text = nullptr;
  }
}

int ref_color_copy(ref_color_record* record, const ref_color_record* source) {
  if (record == nullptr) return 0;
  const ref_color_record copy = source != nullptr ? *source : kDefault;
  ref_color_clear(record);
  *record = copy;
  record->cached = 0;
  bool ok = dup_text(&record->name);
  for (WCHAR*& text : record->texts) {
    if (!ok) text = nullptr;
    else ok = dup_text(&text);
  }
  if (!ok) {
    // A failed copy left its own slot null and the later ones were not
    // taken from the source: every text still held is the record's own.
    ref_color_clear(record);
    return 0;
  }
  return 1;
}

ref_color_callback ref_color_set_callback(ref_color_callback callback) { return g_callback.exchange(callback); }

int ref_color_notify(int value) {
  if (ref_color_callback callback = g_callback.load()) callback(value);
  return 0;
}
