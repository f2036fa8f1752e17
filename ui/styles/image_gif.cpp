// GIF: its own LZW decoder, frames on a canvas of the logical screen, and
// the multi-frame reader entry that keeps the decoding state between calls.
#include <cstdint>
#include <cstring>
#include <utility>

#include "image_internal.h"
#include "rtlcore/memmgr.h"
#include "uistyles/image_formats.h"

namespace {

constexpr int kTableSize = 4096;
// Bytes of a string's tail, written in one step.
constexpr int kChunk = 8;
// Indexes decoded before their rows go on the canvas.
constexpr int kBatchPixels = 32768;

// The LZW strings. Each is held as its last one to eight indexes (its tail)
// and the code of the string before them, whose length is a multiple of
// eight: a string is written eight bytes a step, from its end backwards,
// instead of one index per link of its chain.
struct lzw_table {
  uint16_t length[kTableSize];
  uint16_t head[kTableSize];
  uint8_t first[kTableSize];
  uint8_t tail[kTableSize][kChunk];

  void set_roots(int clear) {
    for (int i = 0; i < clear; ++i) {
      length[i] = 1;
      head[i] = 0;
      first[i] = static_cast<uint8_t>(i);
      std::memset(tail[i], 0, kChunk);
      tail[i][0] = static_cast<uint8_t>(i);
    }
  }
  // Code is the string of prefix followed by index.
  void add(int code, int prefix, uint8_t index) {
    const int n = length[prefix];
    length[code] = static_cast<uint16_t>(n + 1);
    first[code] = first[prefix];
    if (n % kChunk != 0) {
      std::memcpy(tail[code], tail[prefix], kChunk);
      tail[code][n % kChunk] = index;
      head[code] = head[prefix];
    } else {
      const uint8_t fresh[kChunk] = {index};
      std::memcpy(tail[code], fresh, kChunk);
      head[code] = static_cast<uint16_t>(prefix);
    }
  }
  // Writes the string of code at out, which has kChunk bytes to spare past
  // it; its length.
  size_t write(int code, uint8_t* out) const {
    const size_t n = length[code];
    uint8_t* p = out + n - ((n - 1) % kChunk + 1);
    std::memcpy(p, tail[code], kChunk);
    while (p > out) {
      code = head[code];
      p -= kChunk;
      std::memcpy(p, tail[code], kChunk);
    }
    return n;
  }
};

// A pixel word as the four bytes a canvas holds it in (lowest byte first),
// to be stored with one copy.
uint32_t pixel_word(uint32_t w) {
  uint8_t b[4];
  _ui_image_put_word(b, w);
  uint32_t out;
  std::memcpy(&out, b, 4);
  return out;
}

struct gif_state {
  const uint8_t* start;
  int width, height;
  int background;  // -1 without a global table
  int global_count;
  uint32_t global[256];
  // Graphic control of the next image.
  int transparent, disposal, delay;
  // The entry's canvases: the last frame output and the base of the next.
  uint8_t* last;
  uint8_t* base;
  int last_disposal;
};

gif_state g_gif{};


void reset_state() {
  freemem(g_gif.last);
  freemem(g_gif.base);
  g_gif = gif_state{};
}

// Bytes in [at, end): a cursor that never reads past end.
struct cursor {
  const uint8_t* at;
  const uint8_t* end;
  bool take(size_t n) { return static_cast<size_t>(end - at) >= n; }
};

// The LZW codes of one image, least significant bit first, from data
// sub-blocks.
struct code_reader {
  cursor* c;
  int block_left = 0;
  uint32_t bits = 0;
  int have = 0;
  bool ended = false;  // the zero-length sub-block was read
  // The next code of size bits, or -1 when the data end.
  int next(int size) {
    while (have < size) {
      if (block_left == 0) {
        if (ended || !c->take(1)) return -1;
        block_left = *c->at++;
        if (block_left == 0) {
          ended = true;
          return -1;
        }
      }
      if (!c->take(1)) return -1;
      bits |= static_cast<uint32_t>(*c->at++) << have;
      have += 8;
      --block_left;
    }
    const int code = static_cast<int>(bits & ((1u << size) - 1));
    bits >>= size;
    have -= size;
    return code;
  }
  // Skips what is left of the data up to and including the terminator.
  bool finish() {
    if (!ended) {
      if (block_left > 0) {
        if (!c->take(static_cast<size_t>(block_left))) return false;
        c->at += block_left;
      }
      for (;;) {
        if (!c->take(1)) return false;
        const int n = *c->at++;
        if (n == 0) break;
        if (!c->take(static_cast<size_t>(n))) return false;
        c->at += n;
      }
    }
    return true;
  }
};

bool skip_sub_blocks(cursor* c) {
  for (;;) {
    if (!c->take(1)) return false;
    const int n = *c->at++;
    if (n == 0) return true;
    if (!c->take(static_cast<size_t>(n))) return false;
    c->at += n;
  }
}


}  // namespace

int _ui_gif_read_header(const uint8_t** bytes, size_t* length, void* /*unused*/) {
  const uint8_t* b = *bytes;
  const size_t n = *length;
  if (n < 6 || std::memcmp(b, "GIF", 3) != 0 || (std::memcmp(b + 3, "87a", 3) != 0 && std::memcmp(b + 3, "89a", 3) != 0)) {
    return -2;
  }
  reset_state();
  if (n < 13) return -1;
  g_gif.width = _ui_image_le16(b + 6);
  g_gif.height = _ui_image_le16(b + 8);
  if (!_ui_image_size_ok(g_gif.width, g_gif.height)) return -1;
  const int packed = b[10];
  size_t at = 13;
  g_gif.background = -1;
  if ((packed & 0x80) != 0) {
    g_gif.background = b[11];
    g_gif.global_count = 2 << (packed & 7);
    if (n < at + 3 * static_cast<size_t>(g_gif.global_count)) return -1;
    for (int i = 0; i < g_gif.global_count; ++i, at += 3) {
      g_gif.global[i] = 0x01000000u | b[at] | (b[at + 1] << 8) | (b[at + 2] << 16);
    }
  }
  g_gif.transparent = -1;
  g_gif.start = b;
  *bytes += at;
  *length -= at;
  return 0;
}

int _ui_gif_read_frame(const uint8_t** bytes, size_t* length, const uint8_t* base, ui_image_desc_t* frame,
                       int* delay, int* disposal) {
  cursor c{*bytes, *bytes + *length};
  const int sw = g_gif.width;
  const int sh = g_gif.height;
  uint8_t* canvas = nullptr;
  lzw_table* strings = nullptr;
  uint8_t* indexes = nullptr;
  int result = -1;
  for (bool done = false; !done;) {
    if (!c.take(1)) break;
    const int introducer = *c.at++;
    if (introducer == 0x3B) break;  // the trailer: no frame
    if (introducer == 0x21) {
      if (!c.take(1)) break;
      const int label = *c.at++;
      if (label == 0xF9) {
        if (!c.take(1) || !c.take(static_cast<size_t>(1 + *c.at))) break;
        const uint8_t* g = c.at + 1;
        if (*c.at >= 4) {
          g_gif.transparent = (g[0] & 1) != 0 ? g[3] : -1;
          g_gif.disposal = (g[0] >> 2) & 7;
          g_gif.delay = _ui_image_le16(g + 1) * 10;
        }
        c.at += 1 + *c.at;
      }
      if (!skip_sub_blocks(&c)) break;
      continue;
    }
    if (introducer != 0x2C || !c.take(9)) break;
    const int left = _ui_image_le16(c.at);
    const int top = _ui_image_le16(c.at + 2);
    int fw = _ui_image_le16(c.at + 4);
    int fh = _ui_image_le16(c.at + 6);
    const int packed = c.at[8];
    c.at += 9;
    if (fw == 0) fw = sw;
    if (fh == 0) fh = sh;
    const uint32_t* table = g_gif.global;
    int table_count = g_gif.global_count;
    uint32_t local[256];
    if ((packed & 0x80) != 0) {
      table_count = 2 << (packed & 7);
      if (!c.take(3 * static_cast<size_t>(table_count))) break;
      for (int i = 0; i < table_count; ++i, c.at += 3) {
        local[i] = 0x01000000u | c.at[0] | (c.at[1] << 8) | (c.at[2] << 16);
      }
      table = local;
    }
    const int transparent = g_gif.transparent;
    // Rows are decoded into a buffer of a few dozen kilobytes and put on the
    // canvas whenever it holds its rows; one string may run past them.
    const int rows_per_batch = fw >= kBatchPixels ? 1 : (fh < kBatchPixels / fw ? fh : kBatchPixels / fw);
    const size_t batch = static_cast<size_t>(rows_per_batch) * fw;
    canvas = static_cast<uint8_t*>(getmem_null(static_cast<size_t>(sw) * sh * 4));
    strings = static_cast<lzw_table*>(getmem_null(sizeof(lzw_table)));
    indexes = static_cast<uint8_t*>(getmem_null(batch + kTableSize + kChunk));
    if (canvas == nullptr || strings == nullptr || indexes == nullptr) break;
    if (base != nullptr) {
      std::memcpy(canvas, base, static_cast<size_t>(sw) * sh * 4);
    } else {
      uint32_t fill = 0x01000000u;
      if (transparent >= 0) {
        fill = (transparent < table_count ? table[transparent] : 0x01000000u) | 0x02000000u;
      } else {
        const int bg = g_gif.background < 0 ? 0 : g_gif.background;
        if (bg < g_gif.global_count) fill = g_gif.global[bg];
      }
      const uint32_t word = pixel_word(fill);
      for (size_t i = 0; i < static_cast<size_t>(sw) * sh; ++i) std::memcpy(canvas + i * 4, &word, 4);
    }
    if (!c.take(1)) break;
    const int minimum = *c.at++;
    if (minimum > 12 || minimum < 1) break;
    const int clear = 1 << minimum;
    const int end_code = clear + 1;
    int size = minimum + 1;
    int free_code = clear + 2;
    int previous = -1;
    strings->set_roots(clear);
    // Each index's canvas word, as the bytes it is stored as.
    uint32_t words[256];
    for (int i = 0; i < 256; ++i) words[i] = pixel_word(i < table_count ? table[i] : 0x01000000u);
    const bool interlaced = (packed & 0x40) != 0;
    int row_number = 0;
    int pass = 0;
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    // Indexes decoded and not yet on the canvas; none are kept once every
    // row of the frame is there.
    size_t held = 0;
    bool rows_left = fh > 0;
    const int visible = left < sw ? (fw < sw - left ? fw : sw - left) : 0;
    const auto put_rows = [&]() {
      const uint8_t* row = indexes;
      for (; held >= static_cast<size_t>(fw) && row_number < fh; held -= fw, row += fw) {
        const int y = top + row_number;
        if (y < sh) {
          uint8_t* out = canvas + (static_cast<size_t>(y) * sw + left) * 4;
          if (transparent < 0) {
            for (int x = 0; x < visible; ++x) std::memcpy(out + static_cast<size_t>(x) * 4, &words[row[x]], 4);
          } else {
            for (int x = 0; x < visible; ++x) {
              if (row[x] != transparent) std::memcpy(out + static_cast<size_t>(x) * 4, &words[row[x]], 4);
            }
          }
        }
        if (interlaced) {
          row_number += kStep[pass];
          while (row_number >= fh && pass < 3) row_number = kStart[++pass];
        } else {
          ++row_number;
        }
      }
      rows_left = row_number < fh;
      if (!rows_left) {
        held = 0;
      } else if (held > 0) {
        std::memmove(indexes, row, held);
      }
    };
    code_reader codes{&c};
    bool bad = false;
    for (;;) {
      const int code = codes.next(size);
      if (code < 0 || code == end_code) break;
      if (code == clear) {
        size = minimum + 1;
        free_code = clear + 2;
        previous = -1;
        continue;
      }
      if (previous < 0) {
        if (code >= clear) {
          bad = true;
          break;
        }
      } else {
        if (code > free_code) {
          bad = true;
          break;
        }
        if (free_code >= kTableSize) {
          bad = true;  // a full table without a clear code
          break;
        }
        // The new string is the previous one and the first index of this
        // one, which for the code being defined is the previous one's own.
        strings->add(free_code, previous, strings->first[code == free_code ? previous : code]);
        ++free_code;
        if (free_code == (1 << size) && size < 12) ++size;
      }
      previous = code;
      if (rows_left) {
        held += strings->write(code, indexes + held);
        if (held >= batch) put_rows();
      }
    }
    if (bad || !codes.finish()) break;
    if (rows_left) put_rows();
    frame->flags = 0x17;
    frame->width = sw;
    frame->height = sh;
    frame->depth = 24;
    frame->hot_x = frame->hot_y = -1;
    frame->pixels = canvas;
    canvas = nullptr;
    *delay = g_gif.delay;
    *disposal = g_gif.disposal;
    g_gif.transparent = -1;
    g_gif.disposal = 0;
    g_gif.delay = 0;
    result = 0;
    done = true;
  }
  freemem(canvas);
  freemem(strings);
  freemem(indexes);
  *length -= static_cast<size_t>(c.at - *bytes);
  *bytes = c.at;
  return result;
}

int _ui_image_gif_read(const uint8_t** bytes, size_t* length, ui_image_desc_t* desc, int* delay, void** more) {
  if (bytes == nullptr || length == nullptr || *bytes == nullptr || desc == nullptr) return -2;
  const bool next = more != nullptr && *more == &g_gif;
  if (!next) {
    const int r = _ui_gif_read_header(bytes, length, nullptr);
    if (r != 0) return r;
  } else {
    // The base of the next frame, from the last frame's disposal: the last
    // frame itself becomes the base (its old canvas takes the next frame).
    if (g_gif.last_disposal == 0 || g_gif.last_disposal == 1) {
      std::swap(g_gif.base, g_gif.last);
    } else if (g_gif.last_disposal == 2) {
      freemem(g_gif.base);
      g_gif.base = nullptr;
    }
  }
  *desc = ui_image_desc_t{0, 0, 0, 0, -1, -1, nullptr};
  int frame_delay = 0;
  int disposal = 0;
  const int r = _ui_gif_read_frame(bytes, length, g_gif.base, desc, &frame_delay, &disposal);
  if (more != nullptr) *more = nullptr;
  if (r != 0) {
    reset_state();
    return -1;
  }
  const size_t canvas_bytes = static_cast<size_t>(g_gif.width) * g_gif.height * 4;
  if (g_gif.last == nullptr) g_gif.last = static_cast<uint8_t*>(getmem_null(canvas_bytes));
  if (g_gif.last == nullptr) {
    freemem(desc->pixels);
    desc->pixels = nullptr;
    reset_state();
    return -1;
  }
  std::memcpy(g_gif.last, desc->pixels, canvas_bytes);
  g_gif.last_disposal = disposal;
  if (delay != nullptr) *delay = frame_delay;
  const bool remains = *length > 0 && **bytes != 0x3B;
  if (remains && more != nullptr) {
    *more = &g_gif;
  } else {
    reset_state();
  }
  return 0;
}
