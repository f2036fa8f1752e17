// Depth conversion, cropping and padding, bicubic enlargement and box
// averaging.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image_internal.h"
#include "rtlcore/memmgr.h"
#include "uiplatform/colors.h"
#include "uistyles/image_pixels.h"
#include "uistyles/image_rows.h"

namespace {

// Colour index blended under partly transparent pixels when depth 32 is reduced to 24, which
// cannot hold partial alpha.
constexpr int kWindowBackground = 20;

}  // namespace

// Palette of depths 1 to 4 as colour indexes, and the reverse tables.
int _ui_image_palette_color(int depth, int value) {
  static const uint8_t p1[] = {0, 15};
  static const uint8_t p2[] = {0, 8, 7, 15};
  static const uint8_t p3[] = {0, 9, 10, 11, 12, 13, 14, 15};
  switch (depth) {
    case 1: return p1[value & 1];
    case 2: return p2[value & 3];
    case 3: return p3[value & 7];
    case 4: return value & 15;
    default: return value;
  }
}
int _ui_image_palette_index(int depth, int color) {
  // Colours outside the basic sixteen map to 0 at every depth, as do colours missing from the
  // smaller palettes. The tables cannot tell such a miss from a real entry 0.
  if (color < 0 || color > 15) return 0;
  static const uint8_t r1[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  static const uint8_t r2[16] = {0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 3};
  static const uint8_t r3[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
  switch (depth) {
    case 1: return r1[color];
    case 2: return r2[color];
    case 3: return r3[color];
    default: return color;
  }
}

// Writes three bytes, red first, from either a flagged RGB value or a colour index. An index that
// cannot be looked up gives black.
void _ui_image_color_rgb(int index, uint8_t* out) {
  int rgb = 0;
  if ((index & UI_COLOR_FLAG) != 0) {
    rgb = index & 0xFFFFFF;  // a direct colour
  } else if (_ui_color_by_index(index, &rgb) != 0) {
    rgb = 0;
  }
  out[0] = static_cast<uint8_t>(rgb);
  out[1] = static_cast<uint8_t>(rgb >> 8);
  out[2] = static_cast<uint8_t>(rgb >> 16);
}


// Returns the depth the result is stored in, or -1. c->out receives the result: for in-place
// conversions it is the same block as c->pixels; otherwise c->pixels has been freed and set to
// null. A caller must therefore not free both without comparing them.
int _ui_image_convert_depth(ui_image_convert_t* c) {
  if (c == nullptr) return -1;
  const int from = c->from;
  const int to = c->to;
  c->out = c->pixels;
  if (from == to) return to;
  const size_t n = c->width > 0 && c->height > 0 ? static_cast<size_t>(c->width) * c->height : 0;
  const uint8_t* in = c->pixels;
  if (from <= 8 && to <= 8 && from < to) {
    for (size_t i = 0; i < n; ++i) {
      // 255 marks a transparent pixel at these depths and must survive unchanged; the masks would
      // turn it into an ordinary colour.
      if (c->pixels[i] == 255) continue;
      const int color = _ui_image_palette_color(from, c->pixels[i]);
      // Conversion goes through the colour index: value 1 at depth 1 is colour 15, which is index
      // 7 at depth 3. Depth 8 stores the colour index itself.
      c->pixels[i] = static_cast<uint8_t>(to == 8 ? color : _ui_image_palette_index(to, color));
    }
    return to;
  }
  const bool reducible = to == 1 || to == 2 || to == 3 || to == 4 || to == 8;
  if (from == 8 && to == 4) {
    for (size_t i = 0; i < n; ++i) c->pixels[i] = static_cast<uint8_t>(_ui_image_vga_map(c->pixels[i]));
    return to;
  }
  if (reducible && (from == 24 || from == 32 || (from <= 8 && to < from))) {
    // Indexes are first widened to depth-24 index pixels.
    uint8_t* wide = nullptr;
    if (from <= 8) {
      wide = n > 0 ? static_cast<uint8_t*>(getmem_null(n * 4)) : nullptr;
      if (wide == nullptr) return -1;
      for (size_t i = 0; i < n; ++i) {
        wide[i * 4] = static_cast<uint8_t>(in[i] == 255 ? 255 : _ui_image_palette_color(from, in[i]));
      }
    }
    uint8_t* reduced = nullptr;
    const int r = _ui_image_reduce_colors(c->width, c->height, from <= 8 ? 24 : from, wide != nullptr ? wide : c->pixels,
                                          to, c->dither, &reduced);
    freemem(wide);
    if (r != 0) return -1;
    // The source is released only after the reduction succeeded, so a failure leaves c->out still
    // pointing at c->pixels.
    freemem(c->pixels);
    c->pixels = nullptr;
    c->out = reduced;
    return to;
  }
  if (to == 16 && (from == 24 || from == 32)) {
    if (_ui_image_reduce_colors(c->width, c->height, from, c->pixels, 16, c->dither, nullptr) != 0) return -1;
    // Depth 16 limits the colours but keeps the four-byte pixels, so the result is reported as
    // depth 24.
    return 24;
  }
  const bool to_rgba = to == 32 && from < 32;
  const bool to_index24 = from < 24 && (to == 16 || to == 24);
  const bool to_rgb24 = from == 32 && to == 24;
  if (!to_rgba && !to_index24 && !to_rgb24) return -1;
  auto* out = n > 0 ? static_cast<uint8_t*>(getmem_null(n * 4)) : nullptr;
  if (n > 0 && out == nullptr) return -1;
  uint8_t background[3] = {0, 0, 0};
  if (to_rgb24) _ui_image_color_rgb(kWindowBackground, background);
  for (size_t i = 0; i < n; ++i) {
    uint8_t* o = out + i * 4;
    if (to_index24) {
      const int v = in[i];
      o[0] = static_cast<uint8_t>(v == 255 ? 255 : _ui_image_palette_color(from, v));
    } else if (to_rgba && from < 24) {
      const int v = in[i];
      // A transparent index writes nothing, so its four bytes stay as getmem_null returned them.
      if (v != 255) {
        _ui_image_color_rgb(_ui_image_palette_color(from, v), o);
        o[3] = 255;
      }
    } else if (to_rgba) {
      const uint8_t* p = in + i * 4;
      if ((p[3] & 1) != 0) {
        std::memcpy(o, p, 3);
        // Bit 0 of the flag byte marks a direct colour and bit 1 a transparent one; only the
        // latter loses its alpha.
        o[3] = (p[3] & 2) != 0 ? 0 : 255;
      } else if (p[0] != 255) {
        _ui_image_color_rgb(p[0], o);
        o[3] = 255;
      }
    } else {
      const uint8_t* p = in + i * 4;
      const int a = p[3];
      if (a == 0 || a == 255) {
        std::memcpy(o, p, 3);
        // Fully transparent pixels keep their colour and get both flag bits, which the conversion
        // to depth 32 turns back into alpha 0.
        o[3] = a == 0 ? 3 : 1;
      } else {
        // Weighted mean with the background: a sample of 100 at alpha 51 over 200 gives (5100 +
        // 40800) / 255 = 180.
        for (int k = 0; k < 3; ++k) o[k] = static_cast<uint8_t>((p[k] * a + background[k] * (255 - a)) / 255);
        o[3] = 1;
      }
    }
  }
  freemem(c->pixels);
  c->pixels = nullptr;
  c->out = out;
  return to_index24 ? 24 : to;
}

void _ui_image_bicubic(uint8_t* target, int tw, int th, const uint8_t* source, int sw, int sh) {
  if (target == nullptr || source == nullptr || tw <= 0 || th <= 0 || sw <= 0 || sh <= 0) return;
  // The cubic through four equally spaced samples, where t = 0 gives p[1] and t = 1 gives p[2].
  // Neighbouring intervals therefore meet without a jump.
  const auto cubic = [](const double* p, double t) {
    const double dm1 = p[0] - p[1];
    const double d1 = p[2] - p[1];
    const double d2 = p[3] - p[1];
    return p[1] + (d1 - dm1 / 3 - d2 / 6) * t + (dm1 / 2 + d1 / 2) * t * t + (d2 / 6 - dm1 / 6 - d1 / 2) * t * t * t;
  };
  for (int y = 0; y < th; ++y) {
    // Splitting the position in integers keeps the index exact: enlarging 2 rows to 4, y = 1 gives
    // 2 / 4, so row 0 with a fraction of 0.5.
    const int64_t fy_num = static_cast<int64_t>(y) * sh;
    const int iy = static_cast<int>(fy_num / th);
    const double ty = static_cast<double>(fy_num % th) / th;
    for (int x = 0; x < tw; ++x) {
      const int64_t fx_num = static_cast<int64_t>(x) * sw;
      const int ix = static_cast<int>(fx_num / tw);
      const double tx = static_cast<double>(fx_num % tw) / tw;
      for (int ch = 0; ch < 4; ++ch) {
        double column[4];
        for (int k = -1; k <= 2; ++k) {
          const int row = std::clamp(iy + k, 0, sh - 1);
          double p[4];
          for (int j = -1; j <= 2; ++j) {
            // Left of the row counts as the sample itself, right of it as the last pixel.
            const int col = ix + j < 0 ? ix : std::min(ix + j, sw - 1);
            p[j + 1] = source[(static_cast<size_t>(row) * sw + col) * 4 + ch];
          }
          column[k + 1] = cubic(p, tx);
        }
        const double v = cubic(column, ty);
        // The cubic can overshoot its samples near sharp edges, so the result is clamped before it
        // is narrowed to a byte.
        target[(static_cast<size_t>(y) * tw + x) * 4 + ch] = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
      }
    }
  }
}

// Target and source may be the same block, as _ui_image_resample uses it. Each output row is
// written only after its source rows are summed, and it ends before the next unread source row
// begins.
void _ui_image_box_reduce(uint8_t* target, int tw, int th, const uint8_t* source, int sw, int sh) {
  if (target == nullptr || source == nullptr || tw <= 0 || th <= 0 || sw < tw || sh < th) return;
  const int fx = sw / tw;
  const int fy = sh / th;
  std::vector<uint64_t> sums(static_cast<size_t>(tw) * 4);
  for (int y = 0; y < th; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int by = 0; by < fy; ++by) {
      const uint8_t* row = source + static_cast<size_t>(y * fy + by) * sw * 4;
      for (int x = 0; x < tw * fx; ++x) {
        const uint8_t* p = row + static_cast<size_t>(x) * 4;
        uint64_t* s = &sums[static_cast<size_t>(x / fx) * 4];
        s[0] += p[3];
        // Colours are weighted by alpha so transparent pixels do not tint the result. Averaging
        // 200 at alpha 255 with any colour at alpha 0 keeps 200, with alpha 127.
        s[1] += static_cast<uint64_t>(p[0]) * p[3];
        s[2] += static_cast<uint64_t>(p[1]) * p[3];
        s[3] += static_cast<uint64_t>(p[2]) * p[3];
      }
    }
    uint8_t* out = target + static_cast<size_t>(y) * tw * 4;
    for (int x = 0; x < tw; ++x) {
      const uint64_t* s = &sums[static_cast<size_t>(x) * 4];
      uint8_t* o = out + static_cast<size_t>(x) * 4;
      // No alpha in the whole box means no weights to divide by.
      if (s[0] == 0) {
        std::memset(o, 0, 4);
        continue;
      }
      o[0] = static_cast<uint8_t>(s[1] / s[0]);
      o[1] = static_cast<uint8_t>(s[2] / s[0]);
      o[2] = static_cast<uint8_t>(s[3] / s[0]);
      o[3] = static_cast<uint8_t>(s[0] / (static_cast<uint64_t>(fx) * fy));
    }
  }
}

namespace {

// The smallest multiple of target at least source (enlarging: target).
int intermediate(int source, int target) {
  if (target >= source) return target;
  // Shrinking 10 to 4 gives 12, so the picture is first enlarged slightly and each target pixel
  // then averages exactly three.
  return ((source + target - 1) / target) * target;
}

}  // namespace

// On success r->out holds the result, and the source block is freed unless it became the result
// itself. Without UI_IMG_SCALE the picture is cropped or padded at the right and bottom; with it,
// the depth and UI_IMG_SMOOTH choose between averaging and picking whole pixels.
int _ui_image_resample(ui_image_resample_t* r) {
  if (r == nullptr || r->desc == nullptr) return -1;
  const int depth = r->desc->depth;
  const unsigned flags = r->desc->flags;
  const int sw = r->source_width, sh = r->source_height, tw = r->target_width, th = r->target_height;
  const size_t bytes = _ui_image_byte_count(tw, th, depth);
  if (bytes == 0 || r->pixels == nullptr || sw <= 0 || sh <= 0) return -1;
  const int unit = _ui_image_pixel_size(depth);
  if ((flags & UI_IMG_SCALE) == 0) {
    auto* out = static_cast<uint8_t*>(getmem_null(bytes));
    if (out == nullptr) return -1;
    const size_t n = static_cast<size_t>(tw) * th;
    if (depth < 24) {
      std::memset(out, 255, n);
    } else if (depth == 24) {
      // Index 255 in the first byte marks the padding as transparent at depth 24.
      for (size_t i = 0; i < n; ++i) out[i * 4] = 255;
    }
    const int w = std::min(sw, tw);
    for (int y = 0; y < std::min(sh, th); ++y) {
      std::memcpy(out + static_cast<size_t>(y) * tw * unit, r->pixels + static_cast<size_t>(y) * sw * unit,
                  static_cast<size_t>(w) * unit);
    }
    freemem(r->pixels);
    r->pixels = nullptr;
    r->out = out;
    return 0;
  }
  if (depth == 32 && (flags & UI_IMG_SMOOTH) != 0) {
    const int iw = intermediate(sw, tw);
    const int ih = intermediate(sh, th);
    uint8_t* work = r->pixels;
    if (iw != sw || ih != sh) {
      const size_t ibytes = _ui_image_byte_count(iw, ih, 32);
      work = ibytes != 0 ? static_cast<uint8_t*>(getmem_null(ibytes)) : nullptr;
      if (work == nullptr) return -1;
      _ui_image_bicubic(work, iw, ih, r->pixels, sw, sh);
    }
    if (tw < iw || th < ih) {
      _ui_image_box_reduce(work, tw, th, work, iw, ih);
      auto* out = static_cast<uint8_t*>(getmem_null(bytes));
      if (out == nullptr) {
        if (work != r->pixels) freemem(work);
        return -1;
      }
      // The averaged picture fills only the start of the larger work block, so it moves to one of
      // its exact size.
      std::memcpy(out, work, bytes);
      if (work != r->pixels) freemem(work);
      work = out;
    }
    if (work != r->pixels) {
      freemem(r->pixels);
      r->pixels = nullptr;
    }
    r->out = work;
    return 0;
  }
  // A direction that grows is stretched (nearest unit), then one that
  // shrinks keeps its important pixels.
  const int gw = std::max(sw, tw), gh = std::max(sh, th);
  uint8_t* out = r->pixels;
  if (gw != sw || gh != sh) {
    const size_t grown = _ui_image_byte_count(gw, gh, depth);
    out = grown != 0 ? static_cast<uint8_t*>(getmem_null(grown)) : nullptr;
    if (out == nullptr) return -1;
    const ui_image_rect_t all{0, 0, gw, gh};
    _ui_image_blit_piece(out, gw * unit, 0, 0, gw, gh, r->pixels, sw * unit, 0, 0, sw, sh, all, 0,
                         unit == 1 ? 0 : 2);
  }
  if (gw != tw || gh != th) {
    // The shrink frees what it was given only when it succeeds.
    ui_image_desc_t work{0, gw, gh, depth, -1, -1, out};
    if (_ui_image_shrink(&work, gw, gh, tw, th) != 0) {
      if (out != r->pixels) freemem(out);
      return -1;
    }
    // The shrink has already freed this block, so the pointer is cleared before the cleanup below
    // could free it again.
    if (out == r->pixels) r->pixels = nullptr;
    out = static_cast<uint8_t*>(work.pixels);
  }
  if (out != r->pixels) freemem(r->pixels);
  r->pixels = nullptr;
  r->out = out;
  return 0;
}
