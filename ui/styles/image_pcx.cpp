// PCX images, read and written; BMP written; TIFF recognised.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "image_internal.h"
#include "rtlcore/memmgr.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/colors.h"
#include "uistyles/image_formats.h"
#include "uistyles/image_rows.h"

namespace {

// Run-length coding of written PCX lines: on unless the option's value
// begins with "F" or "f". Read once.
constexpr char kOptPcxCompression[] = "UI_PCX_COMPRESSION";

// The lambda runs on the first call only, so a later change of the variable has no effect in the
// same process. An unset variable leaves compression on.
bool pcx_compression() {
  static const bool on = [] {
    const char* v = _ui_getenv_hidden(kOptPcxCompression);
    return v == nullptr || (v[0] != 'F' && v[0] != 'f');
  }();
  return on;
}

// Stores the low 16 bits of v, low byte first: 150 becomes 0x96, 0x00. The vector must already
// reach at + 1, because indexing does not grow it.
void put16(std::vector<uint8_t>& out, size_t at, int v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Only images flagged UI_IMG_STRICT can be refused; others are written even if the format drops
// something. The PCX writer demands opacity and the BMP writer does not, while both refuse a hot
// spot. A hot spot counts only when its flag is set and neither coordinate is negative.
bool strict_refuses(const ui_image_desc_t* d, bool opaque_needed, bool hot_spot_refused) {
  if ((d->flags & UI_IMG_STRICT) == 0) return false;
  const int a = _ui_image_analysis(d);
  const bool hot = (d->flags & UI_IMG_HOTSPOT) != 0 && d->hot_x >= 0 && d->hot_y >= 0;
  return (a & UI_IMAGE_NO_ROLE_COLORS) == 0 || (opaque_needed && (a & UI_IMAGE_OPAQUE) == 0) ||
         (hot_spot_refused && hot);
}

// Hands new bytes to a writer's caller.
int hand_out(const std::vector<uint8_t>& out, uint8_t** bytes, size_t* length) {
  // The vector dies with the writer, so the result needs a block of its own, which the writer's
  // caller then owns. The out parameters are set only after the copy, so a failure leaves them
  // untouched.
  auto* copy = static_cast<uint8_t*>(getmem_null(out.size()));
  if (copy == nullptr) return -1;
  std::memcpy(copy, out.data(), out.size());
  *bytes = copy;
  *length = out.size();
  return 0;
}

}  // namespace

// Returns -2 when the arguments or the first bytes do not fit PCX, and -1 when the header matched
// but the image cannot be read. On success the whole input counts as consumed, and desc->pixels
// holds a new block owned by the caller.
int _ui_image_pcx_read(const uint8_t** bytes, size_t* length, ui_image_desc_t* desc, int* /*delay*/,
                       void** /*more*/) {
  if (bytes == nullptr || length == nullptr || *bytes == nullptr || desc == nullptr) return -2;
  const uint8_t* b = *bytes;
  const size_t n = *length;
  if (n < 128 || b[0] != 10 || b[1] > 5) return -2;
  *desc = ui_image_desc_t{0, 0, 0, 0, -1, -1, nullptr};
  const bool rle = b[2] != 0;
  const int bits = b[3];
  const int planes = b[65];
  const int bpl = _ui_image_le16(b + 66);
  // The header stores inclusive corners, so 0 and 99 give a width of 100. Reversed corners give
  // zero or less, which is left to _ui_image_size_ok.
  const int width = _ui_image_le16(b + 8) - _ui_image_le16(b + 4) + 1;
  const int height = _ui_image_le16(b + 10) - _ui_image_le16(b + 6) + 1;
  // At most 24 bits per pixel keeps the shift below in range and leaves the top byte of a 32-bit
  // value free for the flag.
  if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || planes < 1 || bits * planes > 24 || bpl < 1 ||
      !_ui_image_size_ok(width, height)) {
    return -1;
  }
  const int64_t colors = int64_t{1} << (bits * planes);
  // The palette as flagged RGB values (or colour indexes).
  uint32_t palette[256] = {};
  int depth = 24;
  if (colors == 2) {
    palette[0] = 0;
    // A set bit becomes 255, not 1, and is stored as that byte in the depth 1 image.
    palette[1] = 255;
    depth = 1;
  } else if ((b[1] == 5 && planes == 1) || (colors > 16 && colors <= 256)) {
    // The palette is the last 768 bytes of the input; this check keeps it from overlapping the
    // 128-byte header.
    if (n < 128 + 768) return -1;
    const uint8_t* p = b + n - 768;
    for (int i = 0; i < 256; ++i) palette[i] = 0x01000000u | p[i * 3] | (p[i * 3 + 1] << 8) | (p[i * 3 + 2] << 16);
  } else if (colors <= 16) {
    for (int i = 0; i < 16; ++i) {
      const uint8_t* p = b + 16 + i * 3;
      palette[i] = 0x01000000u | p[0] | (p[1] << 8) | (p[2] << 16);
    }
    if (colors == 16) {
      // All sixteen basic colours (in any order): their indexes, depth 4.
      uint32_t basic[16];
      // Only membership is tested: each entry must equal some basic colour, so a palette with
      // repeated basic colours passes too. One miss ends the search and keeps the RGB palette at
      // depth 24.
      bool all = true;
      for (int i = 0; i < 16 && all; ++i) {
        bool found = false;
        for (int c = 0; c < 16 && !found; ++c) {
          int rgb = 0;
          _ui_color_by_index(c, &rgb);
          if ((static_cast<uint32_t>(rgb) & 0xFFFFFF) == (palette[i] & 0xFFFFFF)) {
            basic[i] = static_cast<uint32_t>(c);
            found = true;
          }
        }
        all = found;
      }
      if (all) {
        // From here the palette maps a file index straight to a colour index, so the pixel loop
        // needs no special case for depth 4.
        std::memcpy(palette, basic, sizeof basic);
        depth = 4;
      }
    }
  }
  const bool direct = colors > 256;
  // Depths 1 and 4 take one byte per pixel; depth 24 takes four, with the flag in the last.
  const int unit = depth < 24 ? 1 : 4;
  auto* out = static_cast<uint8_t*>(getmem_null(static_cast<size_t>(width) * height * unit));
  if (out == nullptr) return -1;
  std::vector<uint8_t> line;
  std::vector<uint32_t> index;
  try {
    line.resize(static_cast<size_t>(bpl));
    index.resize(static_cast<size_t>(width));
  } catch (const std::bad_alloc&) {
    // The block is a plain pointer that no destructor releases, so each failure exit after its
    // allocation must free it.
    freemem(out);
    return -1;
  }
  size_t at = 128;
  const int per_byte = 8 / bits;
  for (int y = 0; y < height; ++y) {
    // Planes are merged with OR, so bits left from the previous line would spoil this one. Pixels
    // that the line data does not reach stay 0.
    std::fill(index.begin(), index.end(), 0);
    for (int k = 0; k < planes; ++k) {
      // One line of a plane; a run is cut at the line's end.
      for (int filled = 0; filled < bpl;) {
        if (at >= n) {
          freemem(out);
          return -1;
        }
        int count = 1;
        uint8_t v = b[at++];
        // The top two bits mark a run and the low six hold its length: 0xC3 0x07 means three bytes
        // of 7. A plain byte above 191 therefore has to be stored as a run of one.
        if (rle && v > 191) {
          count = v & 0x3F;
          if (at >= n) {
            freemem(out);
            return -1;
          }
          v = b[at++];
        }
        for (; count > 0 && filled < bpl; --count) line[static_cast<size_t>(filled++)] = v;
      }
      for (int i = 0; i < bpl; ++i) {
        const uint8_t v = line[static_cast<size_t>(i)];
        if (direct) {
          // Each plane fills one colour byte, the first plane the lowest. Padding bytes past the
          // width are skipped.
          if (i < width) index[static_cast<size_t>(i)] |= static_cast<uint32_t>(v) << (8 * k);
          continue;
        }
        for (int j = 0; j < per_byte; ++j) {
          const int x = i * per_byte + j;
          if (x >= width) break;
          // The leftmost pixel sits in the highest bits. With 2 bits per pixel, 0xB4 yields 2, 3,
          // 1, 0; for j = 1 the shift is 4 and the mask 3.
          const uint32_t pixel = (v >> (8 - bits * (j + 1))) & ((1u << bits) - 1);
          // Plane k supplies the bits from k * bits upward, so with one bit per pixel a set bit in
          // plane 2 adds 4 to the index.
          index[static_cast<size_t>(x)] |= pixel << (k * bits);
        }
      }
    }
    for (int x = 0; x < width; ++x) {
      const size_t o = (static_cast<size_t>(y) * width + x) * unit;
      const uint32_t value = direct ? (0x01000000u | index[static_cast<size_t>(x)]) : palette[index[static_cast<size_t>(x)] & 255];
      if (unit == 1) {
        out[o] = static_cast<uint8_t>(value);
      } else {
        for (int c = 0; c < 4; ++c) out[o + c] = static_cast<uint8_t>(value >> (8 * c));
      }
    }
  }
  desc->flags = 0x17;
  desc->width = width;
  desc->height = height;
  desc->depth = depth;
  desc->pixels = out;
  *bytes += n;
  *length = 0;
  return 0;
}

int _ui_image_pcx_write(const char* /*name*/, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length) {
  if (desc == nullptr || bytes == nullptr || length == nullptr || desc->pixels == nullptr) return -1;
  const int w = desc->width;
  const int h = desc->height;
  const int depth = desc->depth;
  if (_ui_image_byte_count(w, h, depth) == 0) return -1;
  if (strict_refuses(desc, true, true)) return -1;
  const bool deep = depth >= 8;
  const int planes = deep ? 3 : depth;
  int bpl = deep ? w : (w + 7) / 8;
  // Lines are padded to an even number of bytes: at one bit per pixel a width of 17 needs 3 bytes
  // and gets 4.
  bpl += bpl & 1;
  std::vector<uint8_t> out;
  try {
    out.assign(128, 0);
    // Two output bytes per line byte is the worst case of the coding below, so push_back never has
    // to reallocate outside this try block.
    out.reserve(static_cast<size_t>(planes) * h * bpl * 2 + 128);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  out[0] = 10;
  out[1] = 5;
  out[2] = 1;
  out[3] = deep ? 8 : 1;
  put16(out, 8, w - 1);
  put16(out, 10, h - 1);
  put16(out, 12, 150);
  put16(out, 14, 150);
  if (!deep) {
    const int entries = std::min(1 << depth, 16);
    for (int i = 0; i < entries; ++i) _ui_image_color_rgb(_ui_image_palette_color(depth, i), &out[16 + i * 3]);
  }
  out[65] = static_cast<uint8_t>(planes);
  put16(out, 66, bpl);
  out[68] = 1;
  const bool rle = pcx_compression();
  const auto* px = static_cast<const uint8_t*>(desc->pixels);
  std::vector<uint8_t> line(static_cast<size_t>(bpl));
  for (int y = 0; y < h; ++y) {
    for (int k = 0; k < planes; ++k) {
      std::fill(line.begin(), line.end(), 0);
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        if (!deep) {
          // Bit k of the index goes to plane k, the leftmost pixel in the highest bit of its byte.
          if (((px[i] >> k) & 1) != 0) line[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
          continue;
        }
        // White is what a transparent pixel becomes, since the file has no place for transparency.
        uint8_t rgb[3] = {255, 255, 255};
        if (depth == 8) {
          if (px[i] != 255) _ui_image_color_rgb(px[i], rgb);
        } else {
          const uint8_t* p = px + i * 4;
          // A depth 24 pixel with bit 0 of its last byte set is a direct colour; otherwise its
          // first byte is a colour index, with 255 for transparent.
          if (depth == 32 || (p[3] & 1) != 0) {
            std::memcpy(rgb, p, 3);
          } else if (p[0] != 255) {
            _ui_image_color_rgb(p[0], rgb);
          }
        }
        line[static_cast<size_t>(x)] = rgb[k];
      }
      for (int i = 0; i < bpl;) {
        const uint8_t v = line[static_cast<size_t>(i)];
        // With compression off, each byte is still written as a run of one, because a bare value
        // above 191 would be read as a run count.
        if (!rle) {
          out.push_back(0xC1);
          out.push_back(v);
          ++i;
          continue;
        }
        // Six bits limit a run to 63, and it stops at the end of the plane's line, so no run
        // crosses into the next plane.
        int run = 1;
        while (i + run < bpl && run < 63 && line[static_cast<size_t>(i + run)] == v) ++run;
        if (v > 191 || run > 1) {
          out.push_back(static_cast<uint8_t>(0xC0 + run));
          out.push_back(v);
          i += run;
        } else {
          out.push_back(v);
          ++i;
        }
      }
    }
  }
  return hand_out(out, bytes, length);
}

int _ui_image_bmp_write(const char* /*name*/, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length) {
  if (desc == nullptr || bytes == nullptr || length == nullptr || desc->pixels == nullptr) return -1;
  const int w = desc->width;
  const int h = desc->height;
  const int depth = desc->depth;
  if (_ui_image_byte_count(w, h, depth) == 0) return -1;
  if (strict_refuses(desc, false, true)) return -1;
  const bool opaque = (_ui_image_analysis(desc) & UI_IMAGE_OPAQUE) != 0;
  // Depth 32 stays at 32 bits even when opaque. Shallower images drop to 24 bits only if nothing
  // in them is transparent.
  const int bits = depth == 1 ? 1 : opaque && depth <= 24 ? 24 : 32;
  // The one-bit form adds two palette entries of four bytes to the 54-byte headers.
  const size_t header = bits == 1 ? 62 : 54;
  // BMP rows are padded to four bytes: 10 pixels at 24 bits take 30 bytes and get 32.
  const size_t row = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  const size_t image = row * static_cast<size_t>(h);
  std::vector<uint8_t> out;
  std::vector<uint8_t> rgb;
  try {
    out.assign(header + image, 0);
    rgb.resize(static_cast<size_t>(w) * 4);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  out[0] = 'B';
  out[1] = 'M';
  put32(out, 2, static_cast<uint32_t>(out.size()));
  put32(out, 10, static_cast<uint32_t>(header));
  put32(out, 14, 40);
  put32(out, 18, static_cast<uint32_t>(w));
  put32(out, 22, static_cast<uint32_t>(h));
  put16(out, 26, 1);
  put16(out, 28, bits);
  put32(out, 34, static_cast<uint32_t>(image));
  if (bits == 1) {
    for (int i = 0; i < 2; ++i) {
      uint8_t c[3];
      _ui_image_color_rgb(_ui_image_palette_color(1, i), c);
      out[54 + i * 4] = c[2];
      out[55 + i * 4] = c[1];
      out[56 + i * 4] = c[0];
    }
  }
  const auto* px = static_cast<const uint8_t*>(desc->pixels);
  const int unit = _ui_image_pixel_size(depth);
  for (int y = 0; y < h; ++y) {
    // A positive height means the bottom row comes first, so with three rows y = 0 lands in the
    // third slot.
    uint8_t* o = out.data() + header + static_cast<size_t>(h - 1 - y) * row;
    const uint8_t* in = px + static_cast<size_t>(y) * w * unit;
    if (bits == 1) {
      for (int x = 0; x < w; ++x) {
        if ((in[x] & 1) != 0) o[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      continue;
    }
    _ui_image_row_to_rgb(rgb.data(), bits, &in, depth, w);
    const int step = bits / 8;
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = rgb.data() + static_cast<size_t>(x) * step;
      uint8_t* q = o + static_cast<size_t>(x) * step;
      // The row helper gives red first, while BMP stores blue first.
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
      if (step == 4) q[3] = p[3];
    }
  }
  return hand_out(out, bytes, length);
}

int _ui_image_tiff_read(const uint8_t** bytes, size_t* length, ui_image_desc_t* /*desc*/, int* /*delay*/,
                        void** /*more*/) {
  if (bytes == nullptr || length == nullptr || *bytes == nullptr || *length < 4) return -2;
  const uint8_t* b = *bytes;
  const bool tiff = (b[0] == 0x49 && b[1] == 0x49 && b[2] == 0x2A && b[3] == 0) ||
                    (b[0] == 0x4D && b[1] == 0x4D && b[2] == 0 && b[3] == 0x2A);
  // A TIFF signature in either byte order gives -1, recognised but not readable here; anything
  // else gives -2.
  return tiff ? -1 : -2;
}
