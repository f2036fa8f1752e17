// DIB pixel rows, the BMP reader entry, and ICO and CUR files.
#include <climits>
#include <cstdint>
#include <cstring>

#include "image_internal.h"
#include "rtlcore/memmgr.h"
#include "uistyles/image_formats.h"

namespace {

// Progress through one icon or cursor file. There is a single instance, so starting another file
// overwrites the position of the one before.
struct ico_state {
  int cursor;
  int count;
  int delivered;
};
ico_state g_ico{};


}  // namespace

// Converts the rows to four bytes a pixel, top row first, in a new buffer left in desc->pixels. On
// entry desc carries the width and the signed height. On failure it returns -1 without having
// changed desc or r->at.
int _ui_bmp_decode_rows(ui_bmp_rows_t* r) {
  if (r == nullptr || r->desc == nullptr || r->at == nullptr || r->end < r->at) return -1;
  ui_image_desc_t& d = *r->desc;
  const int bits = r->bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return -1;
  const int w = d.width;
  // A positive height means that the file stores the bottom row first, a negative one the top row
  // first.
  const bool bottom_up = d.height > 0;
  const int h = bottom_up ? d.height : -d.height;
  if (!_ui_image_size_ok(w, h)) return -1;
  const uint8_t* at = r->at;
  uint32_t table[256] = {};
  // Only palette depths have a table; a plane count of 0 is taken as 1. Four bits give 16 entries,
  // or 10 entries and 40 bytes when colors_used is 10. Entries not in the file stay zero, so a
  // pixel naming one still reads inside the array.
  if (bits * (r->planes > 0 ? r->planes : 1) <= 23) {
    int entries = 1 << bits;
    if (r->colors_used > 0 && r->colors_used < entries) entries = r->colors_used;
    if (r->end - at < static_cast<ptrdiff_t>(entries) * 4) return -1;
    // The file holds blue, green, red; the word has red lowest and 1 in its top byte, the same 1
    // that the 24 bit case stores in o[3].
    for (int i = 0; i < entries; ++i, at += 4) table[i] = 0x01000000u | at[2] | (at[1] << 8) | (at[0] << 16);
  }
  // The offset counts from the start of the color table; without a positive one the pixels follow
  // the entries just read.
  const uint8_t* pixels = r->offset > 0 ? r->at + r->offset : at;
  // Rows are padded to whole 32 bit units: 5 pixels of 24 bits are 120 bits, so 16 bytes.
  const size_t row = ((static_cast<size_t>(w) * bits + 31) / 32) * 4;
  // Dividing the bytes left by the row size avoids a product of row and height that could
  // overflow.
  if (pixels < r->at || pixels > r->end || static_cast<size_t>(r->end - pixels) / row < static_cast<size_t>(h)) {
    return -1;
  }
  auto* out = static_cast<uint8_t*>(getmem_null(static_cast<size_t>(w) * h * 4));
  if (out == nullptr) return -1;
  for (int y = 0; y < h; ++y) {
    const uint8_t* in = pixels + row * y;
    uint8_t* o = out + static_cast<size_t>(bottom_up ? h - 1 - y : y) * w * 4;
    for (int x = 0; x < w; ++x, o += 4) {
      switch (bits) {
        // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by 5.
        case 1: _ui_image_put_word(o, table[(in[x / 8] >> (7 - x % 8)) & 1]); break;
        case 4: _ui_image_put_word(o, table[(in[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15]); break;
        case 8: _ui_image_put_word(o, table[in[x]]); break;
        case 24:
          o[0] = in[x * 3 + 2];
          o[1] = in[x * 3 + 1];
          o[2] = in[x * 3];
          o[3] = 1;
          break;
        default:
          o[0] = in[x * 4 + 2];
          o[1] = in[x * 4 + 1];
          o[2] = in[x * 4];
          // BMP files pass force_opaque as 1, so their fourth byte is ignored; icons pass 0 and
          // keep it as alpha.
          o[3] = r->force_opaque != 0 ? 255 : in[x * 4 + 3];
          break;
      }
    }
  }
  d.flags = 0x17;
  // The output is top row first by now, so the height loses its sign.
  d.height = h;
  d.depth = bits == 32 ? 32 : 24;
  d.pixels = out;
  // Moves past the pixel rows, which is where ico_image looks for the AND mask.
  r->at = pixels + row * h;
  return 0;
}

// Returns -2 when the bytes are not for this reader and -1 when they are but cannot be decoded.
// delay and more are never written. Success consumes all the input.
int _ui_image_bmp_read(const uint8_t** bytes, size_t* length, ui_image_desc_t* desc, int* /*delay*/,
                       void** /*more*/) {
  if (bytes == nullptr || length == nullptr || *bytes == nullptr || desc == nullptr) return -2;
  const uint8_t* b = *bytes;
  const size_t n = *length;
  if (n < 14 || b[0] != 'B' || b[1] != 'M') return -2;
  // 54 is the 14 byte file header plus the smallest info header accepted, 40 bytes.
  if (n < 54) return -1;
  if (_ui_image_le32(b + 30) != 0) return -2;  // compressed rows are no BMP this entry reads
  const uint32_t info = _ui_image_le32(b + 14);
  if (info < 40 || info > n - 14) return -1;
  *desc = ui_image_desc_t{0, static_cast<int32_t>(_ui_image_le32(b + 18)), static_cast<int32_t>(_ui_image_le32(b + 22)),
                          0, -1, -1, nullptr};
  const uint8_t* table = b + 14 + info;
  // Turns the offset from the file's start into one from the color table. With a 40 byte header,
  // 1078 becomes 1024, just past 256 entries, and 54 becomes 0.
  const int64_t offset = static_cast<int64_t>(_ui_image_le32(b + 10)) - 14 - info;
  ui_bmp_rows_t rows{table, b + n, _ui_image_le16(b + 26), _ui_image_le16(b + 28), 1,
                     static_cast<int>(_ui_image_le32(b + 46) & 0x7fffffff), offset, desc};
  if (_ui_bmp_decode_rows(&rows) != 0) {
    *desc = ui_image_desc_t{0, 0, 0, 0, -1, -1, nullptr};
    return -1;
  }
  *bytes += n;
  *length = 0;
  return 0;
}

namespace {

// One image of an icon or cursor file from its directory entry.
int ico_image(const uint8_t* b, size_t n, int entry, ui_image_desc_t* desc) {
  const uint8_t* e = b + 6 + 16 * static_cast<size_t>(entry);
  const uint32_t start = _ui_image_le32(e + 12);
  uint32_t stop = static_cast<uint32_t>(n);
  // The end comes from where the next entry's image starts, not from the entry's own size. When
  // the next start is not after this one or lies beyond the file, the image may run to the file's
  // end.
  if (entry + 1 < g_ico.count) {
    const uint32_t next = _ui_image_le32(e + 16 + 12);
    if (next > start && next <= n) stop = next;
  }
  if (start >= n || stop <= start) return -1;
  const uint8_t* data = b + start;
  const size_t size = stop - start;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) {
    const uint8_t* at = data;
    size_t left = size;
    // With more null the PNG reader gives only the first image, even of an animated PNG.
    if (_ui_image_png_read(&at, &left, desc, nullptr, nullptr) != 0) return -1;
    if (g_ico.cursor != 0) {
      desc->flags |= UI_IMG_HOTSPOT;
      desc->hot_x = desc->hot_y = 0;
    }
    return 0;
  }
  if (size < 40) return -1;
  const uint32_t header = _ui_image_le32(data);
  if (header < 40 || header > size) return -1;
  // A directory size is one byte, with 0 standing for 256. The DIB header's own size, when
  // positive, takes precedence.
  int w = e[0] == 0 ? 256 : e[0];
  int h = e[1] == 0 ? 256 : e[1];
  const int32_t dib_w = static_cast<int32_t>(_ui_image_le32(data + 4));
  // The stored height covers the color rows and the mask together: a 32 pixel high icon says 64.
  const int32_t dib_h = static_cast<int32_t>(_ui_image_le32(data + 8)) / 2;
  if (dib_w > 0) w = dib_w;
  if (dib_h > 0) h = dib_h;
  *desc = ui_image_desc_t{0, w, h, 0, -1, -1, nullptr};
  ui_bmp_rows_t rows{data + header, data + size, _ui_image_le16(data + 12), _ui_image_le16(data + 14), 0,
                     static_cast<int>(_ui_image_le32(data + 32) & 0x7fffffff), 0, desc};
  if (_ui_bmp_decode_rows(&rows) != 0) return -1;
  // The AND mask, when the data hold it: a set bit is a transparent pixel.
  const size_t mask_row = ((static_cast<size_t>(w) + 31) / 32) * 4;
  // After a successful decode rows.at is at the mask. If too few bytes remain for h rows, the
  // image is kept without one.
  if (static_cast<size_t>(data + size - rows.at) / mask_row >= static_cast<size_t>(h)) {
    auto* px = static_cast<uint8_t*>(desc->pixels);
    for (int y = 0; y < h; ++y) {
      const uint8_t* m = rows.at + mask_row * y;
      uint8_t* o = px + static_cast<size_t>(h - 1 - y) * w * 4;
      for (int x = 0; x < w; ++x) {
        if (((m[x / 8] >> (7 - x % 8)) & 1) == 0) continue;
        // With 32 bits the fourth byte is alpha and becomes 0; otherwise it holds the marker 1,
        // and adding bit 2 makes it 3.
        if (desc->depth == 32) {
          o[x * 4 + 3] = 0;
        } else {
          o[x * 4 + 3] |= 2;
        }
      }
    }
  }
  if (g_ico.cursor != 0) {
    desc->flags |= UI_IMG_HOTSPOT;
    desc->hot_x = e[2];
    desc->hot_y = e[3];
  }
  return 0;
}

}  // namespace

// Neither *bytes nor *length is advanced and no pointer to the file is kept, so the caller must
// pass the same bytes again for each further image.
int _ui_image_ico_read(const uint8_t** bytes, size_t* length, ui_image_desc_t* desc, int* delay, void** more) {
  if (bytes == nullptr || length == nullptr || *bytes == nullptr || desc == nullptr) return -2;
  const uint8_t* b = *bytes;
  const size_t n = *length;
  const bool next = more != nullptr && *more == &g_ico;
  if (more != nullptr) *more = nullptr;
  if (!next) {
    if (n < 6 || _ui_image_le16(b) != 0 || (_ui_image_le16(b + 2) != 1 && _ui_image_le16(b + 2) != 2)) return -2;
    g_ico = ico_state{_ui_image_le16(b + 2) == 2 ? 1 : 0, _ui_image_le16(b + 4), 0};
    // Once the whole directory is known to be present (54 bytes for 3 images), ico_image can read
    // any entry without checking.
    if (g_ico.count < 1 || n < 6 + 16 * static_cast<size_t>(g_ico.count)) return -1;
    // A lone image starts at 1, which skips the choice below and leaves nothing to follow.
    g_ico.delivered = g_ico.count == 1 ? 1 : 0;
  }
  int entry = g_ico.delivered - 1;
  // The first delivery is the preferred image: the first 32 by 32 entry, else the last. Later
  // calls walk the directory from entry 0, so with 3 images there are 4 deliveries and the
  // preferred one comes twice.
  if (g_ico.delivered == 0) {
    entry = g_ico.count - 1;
    for (int i = 0; i < g_ico.count; ++i) {
      const uint8_t* e = b + 6 + 16 * static_cast<size_t>(i);
      if (e[0] == 32 && e[1] == 32) {
        entry = i;
        break;
      }
    }
  }
  *desc = ui_image_desc_t{0, 0, 0, 0, -1, -1, nullptr};
  // desc was cleared just before, so a failure ahead of any decoding does not free a pointer the
  // caller had left there.
  if (ico_image(b, n, entry, desc) != 0) {
    freemem(desc->pixels);
    *desc = ui_image_desc_t{0, 0, 0, 0, -1, -1, nullptr};
    return -1;
  }
  if (delay != nullptr) *delay = INT_MAX;
  ++g_ico.delivered;
  // Every image of the file follows as a further frame.
  if (g_ico.delivered <= g_ico.count && more != nullptr) *more = &g_ico;
  return 0;
}
