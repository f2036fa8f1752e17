// Stretching, tiling and nine-slicing into pixel buffers; rows as RGB.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image_internal.h"
#include "rtlcore/memmgr.h"
#include "uistyles/image_rows.h"

namespace {

// 17 fraction bits.
constexpr int kFraction = 17;

// The source unit of stretched unit k of a piece.
int stretched(int s0, int s, int d, int k) {
  // Each unit takes the last source position it covers. The subtracted 1 keeps the end in range:
  // stretching 2 units to 4 gives 0, 0, 1, 1, where the last would otherwise be 2; shrinking 4 to
  // 2 gives 1 and 3.
  const int64_t step = (static_cast<int64_t>(s) << kFraction) / d;
  return static_cast<int>(((static_cast<int64_t>(s0) << kFraction) - 1 + step * (k + 1)) >> kFraction);
}

}  // namespace

// Draws one piece, clipped to visible, which must itself lie inside the buffer because nothing
// else bounds the writes. Bit 0 of type tiles across and bit 1 tiles down; a clear bit stretches.
// A unit is 1, 2 or 4 bytes for unit_code 0, 1 or 2.
void _ui_image_blit_piece(uint8_t* buffer, int stride, int x, int y, int width, int height, const uint8_t* source,
                          int source_stride, int sx, int sy, int sw, int sh, const ui_image_rect_t& visible, int type,
                          int unit_code) {
  if (type < 0 || type > 3 || unit_code < 0 || unit_code > 2 || sw <= 0 || sh <= 0 || width <= 0 || height <= 0) {
    return;
  }
  const int x0 = std::max(x, visible.x);
  const int x1 = std::min(x + width, visible.x + visible.width);
  const int y0 = std::max(y, visible.y);
  const int y1 = std::min(y + height, visible.y + visible.height);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t unit = size_t{1} << unit_code;
  const bool tile_h = (type & 1) != 0;
  const bool tile_v = (type & 2) != 0;
  const size_t row_bytes = static_cast<size_t>(x1 - x0) * unit;
  std::vector<int> columns;
  if (!tile_h) {
    columns.resize(static_cast<size_t>(x1 - x0));
    // Offsets count from x, not x0, so clipping doesn't shift the picture.
    for (int dx = x0; dx < x1; ++dx) columns[static_cast<size_t>(dx - x0)] = stretched(sx, sw, width, dx - x);
  }
  int last_source_row = -1;
  for (int dy = y0; dy < y1; ++dy) {
    uint8_t* out = buffer + static_cast<size_t>(dy) * stride + static_cast<size_t>(x0) * unit;
    // Rows that repeat are copied from rows already written.
    if (tile_v && dy - sh >= y0) {
      // With sh 3 and y0 5, rows 5 to 7 come from the source and row 8 copies row 5.
      std::memcpy(out, out - static_cast<size_t>(sh) * stride, row_bytes);
      continue;
    }
    const int row = tile_v ? sy + (dy - y) % sh : stretched(sy, sh, height, dy - y);
    if (!tile_v && row == last_source_row) {
      std::memcpy(out, out - stride, row_bytes);
      continue;
    }
    last_source_row = row;
    const uint8_t* in = source + static_cast<size_t>(row) * source_stride;
    if (tile_h) {
      // One period from the first visible unit, then doubling what is written.
      const int first = (x0 - x) % sw;
      const size_t period = std::min(static_cast<size_t>(sw) * unit, row_bytes);
      // With sw 5, first 3 and 12 visible units, the head is source units 3 and 4, units 0 to 2
      // complete the period, and the loop adds 5 and then 2 more.
      const size_t head = std::min(static_cast<size_t>(sw - first) * unit, period);
      std::memcpy(out, in + (static_cast<size_t>(sx + first)) * unit, head);
      if (head < period) std::memcpy(out + head, in + static_cast<size_t>(sx) * unit, period - head);
      for (size_t done = period; done < row_bytes;) {
        // Copying no more than is already written keeps the ranges from overlapping, as memcpy
        // requires.
        const size_t n = std::min(done, row_bytes - done);
        std::memcpy(out + done, out, n);
        done += n;
      }
    } else {
      for (size_t k = 0; k < columns.size(); ++k) {
        std::memcpy(out + k * unit, in + static_cast<size_t>(columns[k]) * unit, unit);
      }
    }
  }
}

// Cuts source and dest into up to nine pieces along the margins. Of size, the width and height
// alone are read, and the result is 0 even when nothing is drawn.
int _ui_image_stretch_into(uint8_t* buffer, int stride, const ui_image_rect_t* dest, const uint8_t* source,
                           int source_stride, const ui_image_rect_t* size, const ui_image_rect_t* visible,
                           const ui_image_margins_t* margins, int h_mode, int v_mode, int unit_code) {
  if (buffer == nullptr || dest == nullptr || source == nullptr || size == nullptr) return 0;
  const ui_image_rect_t vis = visible != nullptr ? *visible : *dest;
  if (vis.width <= 0 || vis.height <= 0 || vis.x >= dest->x + dest->width || dest->x >= vis.x + vis.width ||
      vis.y >= dest->y + dest->height || dest->y >= vis.y + vis.height) {
    return 0;
  }
  const ui_image_margins_t m = margins != nullptr ? *margins : ui_image_margins_t{0, 0, 0, 0};
  const int W = dest->width;
  const int H = dest->height;
  const int w = size->width;
  const int h = size->height;
  struct band {
    int at, length, source_at, source_length, kind;  // kind: 0 edge, 1 middle
  };
  // Edges keep their size and the middle takes the rest. When the margins don't fit, the middle is
  // left out and the edges overlap: total 5 with lead 4 and trail 3 covers 0 to 3, then 2 to 4,
  // the later one drawn on top.
  const auto bands = [](int start, int total, int source_total, int lead, int trail) {
    std::vector<band> out;
    const int first = std::min(lead, total);
    if (first > 0) out.push_back({start, first, 0, first, 0});
    if (total - lead - trail > 0) out.push_back({start + lead, total - lead - trail, lead, source_total - lead - trail, 1});
    const int last = std::min(trail, total);
    if (last > 0) out.push_back({start + total - last, last, source_total - last, last, 0});
    return out;
  };
  for (const band& r : bands(dest->y, H, h, m.top, m.bottom)) {
    for (const band& c : bands(dest->x, W, w, m.left, m.right)) {
      // h_mode and v_mode must be 0 or 1 to land on their own bits of type. An edge gets a 0 bit,
      // and as its two lengths are equal, stretching copies it one to one.
      const int type = (c.kind == 1 ? h_mode : 0) + (r.kind == 1 ? 2 * v_mode : 0);
      _ui_image_blit_piece(buffer, stride, c.at, r.at, c.length, r.length, source, source_stride, c.source_at,
                           r.source_at, c.source_length, r.source_length, vis, type, unit_code);
    }
  }
  return 0;
}

// Leaves *source just past the pixels read, so that the next call can continue from there; a
// rejected call doesn't move it.
void _ui_image_row_to_rgb(uint8_t* output, int bits, const uint8_t** source, int depth, int count) {
  if (output == nullptr || source == nullptr || *source == nullptr || count <= 0) return;
  const uint8_t* in = *source;
  const bool alpha = bits == 32;
  const size_t out_unit = alpha ? 4 : 3;
  for (int i = 0; i < count; ++i) {
    uint8_t* out = output + static_cast<size_t>(i) * out_unit;
    uint8_t px[4] = {0, 0, 0, 0};
    if (depth >= 32) {
      std::memcpy(px, in, 4);
      in += 4;
    } else if (depth >= 24) {
      // Bit 0 of the fourth byte marks an RGB pixel and bit 1 a transparent one. With bit 0 clear,
      // the first byte is a colour index, 255 meaning transparent.
      if ((in[3] & 1) != 0) {
        std::memcpy(px, in, 3);
        px[3] = (in[3] & 2) != 0 ? 0 : 255;
      } else if (in[0] != 255) {
        _ui_image_color_rgb(in[0], px);
        px[3] = 255;
      }
      in += 4;
    } else {
      const int v = *in++;
      if (depth == 1 && alpha) {
        // The depth-1 expansion a simplification undoes: black is 0, 0, 1.
        if (v == 0) {
          px[2] = 1;
          px[3] = 255;
        } else if (v != 255) {
          std::memset(px, 255, 4);
        }
      } else if (v != 255 || !alpha) {
        _ui_image_color_rgb(depth == 8 ? v : _ui_image_palette_color(depth, v), px);
        px[3] = 255;
      }
    }
    std::memcpy(out, px, out_unit);
  }
  *source = in;
}

// Lowers a picture deeper than 24 to depth 1 or 24 when each alpha is 0 or 255. On the way to
// depth 1 the old pixel buffer is freed, so other pointers into it become invalid. An empty
// picture becomes depth 1.
int _ui_image_simplify_result(ui_image_desc_t* desc) {
  if (desc == nullptr || desc->depth <= 24) return 0;
  const size_t n = desc->width > 0 && desc->height > 0 ? static_cast<size_t>(desc->width) * desc->height : 0;
  auto* p = static_cast<uint8_t*>(desc->pixels);
  if (p == nullptr && n > 0) return 0;
  bool bilevel = true;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* q = p + i * 4;
    // Nothing has been written yet, so one partly transparent pixel leaves the picture as it was.
    if (q[3] != 0 && q[3] != 255) return 0;
    // Black counts here only as (0, 0, 1); a single opaque (0, 0, 0) leads to depth 24.
    if (q[3] == 255 && !(q[0] == 0 && q[1] == 0 && q[2] == 1) && !(q[0] == 255 && q[1] == 255 && q[2] == 255)) {
      bilevel = false;
    }
  }
  if (!bilevel) {
    // Both depths use 4 bytes a pixel, so this works in place: alpha 255 becomes 1, plain RGB, and
    // alpha 0 becomes 3, RGB marked transparent.
    for (size_t i = 0; i < n; ++i) p[i * 4 + 3] = p[i * 4 + 3] == 255 ? 1 : 3;
    desc->depth = 24;
    return 0;
  }
  if (n > 0) {
    auto* shrunk = static_cast<uint8_t*>(getmem_null(n));
    // The old pixels are still attached, so a failure leaves desc unchanged.
    if (shrunk == nullptr) return -1;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* q = p + i * 4;
      // The first byte is enough to tell black from white, since other opaque colours were ruled
      // out above.
      shrunk[i] = q[3] == 0 ? 255 : q[0] == 0 ? 0 : 1;
    }
    freemem(p);
    desc->pixels = shrunk;
  }
  desc->depth = 1;
  return 0;
}
