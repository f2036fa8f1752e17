// ICO and CUR files of one image: a palette DIB with its AND mask, or a
// PNG behind the directory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uistyles/image_formats.h"
#include "uistyles/image_pixels.h"
#include "image_internal.h"

namespace {

// The six-byte file header plus one 16-byte directory entry. Image data starts right behind it, so
// this is also the offset stored in the entry.
constexpr size_t kHeader = 22;

// Low byte first; bits above the sixteenth are dropped.
void ico_put16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

bool has_hot_spot(const ui_image_desc_t* d) {
  // The flag alone is not enough: -1 in either coordinate also means there is no hot spot.
  return (d->flags & UI_IMG_HOTSPOT) != 0 && d->hot_x >= 0 && d->hot_y >= 0;
}

// The file header and its one directory entry. A cursor without a hot spot
// stores (0, 0): a byte cannot hold "none".
void write_header(uint8_t* p, const ui_image_desc_t* d, int cursor, size_t data_size) {
  // Bytes that are not stored here, such as the first two, keep what the buffer held, so the
  // caller must pass a header that is already zero.
  ico_put16(p + 2, cursor != 0 ? 2 : 1);
  ico_put16(p + 4, 1);
  // A side of 256 does not fit a byte and is stored as 0; 48 is stored as 48.
  p[6] = static_cast<uint8_t>(d->width >= 256 ? 0 : d->width);
  p[7] = static_cast<uint8_t>(d->height >= 256 ? 0 : d->height);
  if (cursor != 0) {
    const bool hot = has_hot_spot(d);
    p[8] = static_cast<uint8_t>(hot ? std::min(d->hot_x, 255) : 0);
    p[9] = static_cast<uint8_t>(hot ? std::min(d->hot_y, 255) : 0);
  } else {
    p[8] = 16;
  }
  // The size counts everything after the header, not the header itself.
  _ui_image_put_word(p + 14, static_cast<uint32_t>(data_size));
  _ui_image_put_word(p + 18, static_cast<uint32_t>(kHeader));
}

// Red lands in the lowest byte: 0x12, 0x34, 0x56 give 0x563412. Sorting these words therefore
// orders by blue first.
uint32_t rgb_word(const uint8_t* c) { return c[0] | (c[1] << 8) | (static_cast<uint32_t>(c[2]) << 16); }

// Whether pixel i of the image is transparent.
bool is_clear(const ui_image_desc_t* d, const uint8_t* px, size_t i) {
  // Below depth 24 a pixel is one byte, and 255 stands for transparent.
  if (d->depth < 24) return px[i] == 255;
  const uint8_t* p = px + 4 * i;
  if (d->depth == 32) return p[3] == 0;
  // At depth 24, bit 0 of the fourth byte says the pixel holds RGB, and bit 1 then marks it
  // transparent. Without bit 0 the first byte is a colour index, again with 255 as transparent.
  return (p[3] & 1) != 0 ? (p[3] & 2) != 0 : p[0] == 255;
}

// A depth-32 copy of a depth-24 or -32 image, transparent pixels all 0.
std::vector<uint8_t> as_rgba(const ui_image_desc_t* d) {
  const size_t n = static_cast<size_t>(d->width) * d->height;
  const auto* px = static_cast<const uint8_t*>(d->pixels);
  std::vector<uint8_t> out(4 * n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (is_clear(d, px, i)) continue;
    const uint8_t* p = px + 4 * i;
    uint8_t* o = out.data() + 4 * i;
    // A pixel that holds a colour index has no RGB of its own, so the index is resolved first.
    if (d->depth == 24 && (p[3] & 1) == 0) {
      _ui_image_color_rgb(p[0], o);
    } else {
      std::memcpy(o, p, 3);
    }
    // Partial alpha is lost here: a depth-32 pixel with alpha 1 comes out as opaque as one with
    // 255.
    o[3] = 255;
  }
  return out;
}

}  // namespace

// On success the new block passes to the caller through data; on -1 neither data nor size is
// touched. The limit of 256 a side is not checked here but by the entries that call this.
int _ui_ico_write_bmp(const ui_image_desc_t* desc, int cursor, uint8_t** data, size_t* size) {
  if (desc == nullptr || data == nullptr || size == nullptr || desc->pixels == nullptr ||
      _ui_image_byte_count(desc->width, desc->height, desc->depth) == 0) {
    return -1;
  }
  const int w = desc->width;
  const int h = desc->height;
  const size_t n = static_cast<size_t>(w) * h;
  const auto* px = static_cast<const uint8_t*>(desc->pixels);
  const int bits = desc->depth < 8 ? 4 : 8;
  const int table = bits == 4 ? 16 : 256;
  // Rows of whole 32-bit words, so that the last pixels of a row are kept.
  const size_t xor_row = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  // One bit a pixel, padded to 32 bits: a width of 33 takes 8 bytes.
  const size_t and_row = ((static_cast<size_t>(w) + 31) / 32) * 4;
  // The table is reserved at full size whatever number of colours is used: 126 bytes up to the
  // pixels with 16 entries, 1086 with 256.
  const size_t head = kHeader + 40 + 4 * static_cast<size_t>(table);
  const size_t image = (xor_row + and_row) * h;

  // The colours and each pixel's index into them.
  std::vector<uint32_t> colors;
  std::vector<uint8_t> index(n, 0);
  if (bits == 4) {
    // Depth 1 fills 2 entries and depth 4 fills 16; the rest of the 16 stay 0.
    const int entries = std::min(1 << std::min(desc->depth, 4), 16);
    colors.assign(16, 0);
    for (int i = 0; i < entries; ++i) {
      uint8_t c[3];
      _ui_image_color_rgb(_ui_image_palette_color(desc->depth, i), c);
      colors[i] = rgb_word(c);
    }
    // Masking alone would turn the transparent 255 into index 15, so it is mapped to 0 first.
    for (size_t i = 0; i < n; ++i) index[i] = px[i] == 255 ? 0 : px[i] & 15;
  } else {
    std::vector<uint32_t> word(n, 0);
    if (desc->depth == 8) {
      for (size_t i = 0; i < n; ++i) {
        if (px[i] == 255) continue;
        uint8_t c[3];
        _ui_image_color_rgb(px[i], c);
        word[i] = rgb_word(c);
      }
    } else {
      std::vector<uint8_t> rgba = as_rgba(desc);
      uint8_t palette[4 * 256];
      ui_image_quantize_t q{w, h, rgba.data(), 256, 8, 0, palette};
      if (_ui_image_quantize(&q) < 0) return -1;
      // The words are read from the buffer after the quantizer ran on it, so that the table is
      // built from its result and not from the source pixels.
      for (size_t i = 0; i < n; ++i) word[i] = rgb_word(rgba.data() + 4 * i);
    }
    // Black leads the table when a pixel is transparent: a reader that
    // applies the mask and then the colour leaves the screen unchanged
    // there only for an index of black.
    bool masked = false;
    // Only visible pixels contribute colours, so a transparent pixel's word takes no place in the
    // table.
    for (size_t i = 0; i < n; ++i) {
      if (!is_clear(desc, px, i)) {
        colors.push_back(word[i]);
      } else {
        masked = true;
      }
    }
    if (masked) colors.push_back(0);
    // Sorting puts the 0 first, where the untouched index 0 of transparent pixels points, and both
    // the removal of duplicates and the binary search below need the order. Visible words 0xFF,
    // 0xFF and 0x563412 with one transparent pixel give 0, 0xFF, 0x563412.
    std::sort(colors.begin(), colors.end());
    colors.erase(std::unique(colors.begin(), colors.end()), colors.end());
    // 256 visible colours plus the added black make 257; the largest word is cut.
    if (colors.size() > 256) colors.resize(256);
    for (size_t i = 0; i < n; ++i) {
      if (is_clear(desc, px, i)) continue;
      const auto at = std::lower_bound(colors.begin(), colors.end(), word[i]);
      // A colour that was cut is no longer found and takes index 255, the largest word kept.
      index[i] = at != colors.end() && *at == word[i] ? static_cast<uint8_t>(at - colors.begin()) : 255;
    }
  }

  auto* out = static_cast<uint8_t*>(getmem_null(head + image));
  if (out == nullptr) return -1;
  // Must precede nothing in particular but needs the final sizes: the entry covers info header,
  // table and both bitmaps.
  write_header(out, desc, cursor, head + image - kHeader);
  uint8_t* info = out + kHeader;
  _ui_image_put_word(info, 40);
  _ui_image_put_word(info + 4, static_cast<uint32_t>(w));
  // The height counts the colour rows and the mask rows together: 32 is stored as 64.
  _ui_image_put_word(info + 8, static_cast<uint32_t>(2 * h));
  ico_put16(info + 12, 1);
  ico_put16(info + 14, bits);
  _ui_image_put_word(info + 20, static_cast<uint32_t>(image));
  for (size_t i = 0; i < colors.size(); ++i) {
    uint8_t* e = info + 40 + 4 * i;
    // File entries run blue, green, red, the reverse of the word's bytes.
    e[0] = static_cast<uint8_t>(colors[i] >> 16);
    e[1] = static_cast<uint8_t>(colors[i] >> 8);
    e[2] = static_cast<uint8_t>(colors[i]);
  }
  uint8_t* xor_bits = out + head;
  uint8_t* and_bits = xor_bits + xor_row * h;
  for (int y = 0; y < h; ++y) {
    // Rows are stored bottom-up in both bitmaps: row 0 of the image goes last.
    uint8_t* xr = xor_bits + xor_row * (h - 1 - y);
    uint8_t* ar = and_bits + and_row * (h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      if (bits == 4) {
        // The left pixel of a pair takes the high half: indexes 5 and 9 give 0x59. The halves are
        // merged with OR, as are the mask bits, so the block must start out zero.
        xr[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index[i] << 4 : index[i]);
      } else {
        xr[x] = index[i];
      }
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
      if (is_clear(desc, px, i)) ar[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  *data = out;
  *size = head + image;
  return 0;
}

int _ui_ico_write_png(const ui_image_desc_t* desc, int cursor, uint8_t** data, size_t* size) {
  if (desc == nullptr || data == nullptr || size == nullptr) return -1;
  const int a = _ui_image_analysis(desc);
  // The strict test is made here too, so a direct caller gets the same refusal as the entries
  // below.
  if ((desc->flags & UI_IMG_STRICT) != 0 &&
      ((a & UI_IMAGE_NO_ROLE_COLORS) == 0 || (cursor == 0 && has_hot_spot(desc)))) {
    return -1;
  }
  // Alpha is left out only for an opaque image whose depth is neither 1 nor 32.
  const int bits = (a & UI_IMAGE_OPAQUE) != 0 && desc->depth != 1 && desc->depth != 32 ? 24 : 32;
  uint8_t* png = nullptr;
  size_t png_size = 0;
  if (_ui_png_write(desc, bits, &png, &png_size) != 0) return -1;
  // The PNG is copied behind the header into a second block, so the first is released on failure
  // and success alike.
  auto* out = static_cast<uint8_t*>(getmem_null(kHeader + png_size));
  if (out == nullptr) {
    freemem(png);
    return -1;
  }
  write_header(out, desc, cursor, png_size);
  std::memcpy(out + kHeader, png, png_size);
  freemem(png);
  *data = out;
  *size = kHeader + png_size;
  return 0;
}

namespace {

// The writer entries' refusals: more than 256 a side; strict with role
// colours, or (icons) with a hot spot.
bool refused(const ui_image_desc_t* d, int cursor) {
  // Null is tested first because the rest reads the descriptor; the size limit holds without the
  // strict flag as well.
  if (d == nullptr || d->width > 256 || d->height > 256) return true;
  if ((d->flags & UI_IMG_STRICT) == 0) return false;
  return (_ui_image_analysis(d) & UI_IMAGE_NO_ROLE_COLORS) == 0 || (cursor == 0 && has_hot_spot(d));
}

}  // namespace

int _ui_image_ico_write(const char*, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length) {
  return refused(desc, 0) ? -1 : _ui_ico_write_bmp(desc, 0, bytes, length);
}
// Passing 1 lets a strict image keep its hot spot, which the icon entries refuse.
int _ui_image_cur_write(const char*, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length) {
  return refused(desc, 1) ? -1 : _ui_ico_write_bmp(desc, 1, bytes, length);
}
int _ui_image_ico_png_write(const char*, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length) {
  return refused(desc, 0) ? -1 : _ui_ico_write_png(desc, 0, bytes, length);
}
int _ui_image_cur_png_write(const char*, const ui_image_desc_t* desc, uint8_t** bytes, size_t* length) {
  return refused(desc, 1) ? -1 : _ui_ico_write_png(desc, 1, bytes, length);
}
