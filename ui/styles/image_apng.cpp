// The PNG reader entry: the first image, and for an animated PNG each
// later frame. libpng knows no animation, so a later frame's "fdAT" data
// are rewritten as a PNG stream of the frame's size (the file's header,
// palette and transparency, the data as "IDAT") and decoded afresh, then
// composed onto the canvas of the image's size.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image_internal.h"
#include "rtlcore/memmgr.h"
#include "uistyles/image_formats.h"

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
void put_be32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

struct apng_chunk {
  uint32_t type;
  const uint8_t* data;
  uint32_t length;
};
constexpr uint32_t chunk_tag(const char (&t)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24) | (static_cast<uint8_t>(t[1]) << 16) |
         (static_cast<uint8_t>(t[2]) << 8) | static_cast<uint8_t>(t[3]);
}

// The chunks after the signature, up to "IEND" or the end of the bytes.
std::vector<apng_chunk> chunks_of(const uint8_t* b, size_t n) {
  std::vector<apng_chunk> out;
  size_t at = 8;
  while (n - at >= 12) {
    const uint32_t length = be32(b + at);
    if (length > n - at - 12) break;
    const apng_chunk c{be32(b + at + 4), b + at + 8, length};
    out.push_back(c);
    at += 12 + static_cast<size_t>(length);
    if (c.type == chunk_tag("IEND")) break;
  }
  return out;
}

void append_chunk(std::vector<uint8_t>& v, uint32_t type, const uint8_t* data, uint32_t length) {
  put_be32(v, length);
  const size_t type_at = v.size();
  put_be32(v, type);
  v.insert(v.end(), data, data + length);
  put_be32(v, static_cast<uint32_t>(crc32(0, v.data() + type_at, static_cast<uInt>(length + 4))));
}

// The animation of the file whose frames are being read.
struct apng_state {
  const uint8_t* file;
  size_t size;
  int frames;
  int delivered;
  uint32_t next_sequence;
  int width, height;
  uint8_t* last;  // the last frame output
  uint8_t* base;  // the base of the next frame (null: empty)
  int last_dispose;
};
apng_state g_apng{};

void apng_reset() {
  freemem(g_apng.last);
  freemem(g_apng.base);
  g_apng = apng_state{};
}

struct frame_control {
  int x, y, width, height;
  int delay, dispose, blend;
};

// Reads the next frame control at or after the expected sequence number.
bool next_control(const std::vector<apng_chunk>& list, frame_control* fc) {
  for (const apng_chunk& c : list) {
    if (c.type != chunk_tag("fcTL") || c.length < 26 || be32(c.data) < g_apng.next_sequence) continue;
    g_apng.next_sequence = be32(c.data) + 1;
    fc->width = static_cast<int>(be32(c.data + 4));
    fc->height = static_cast<int>(be32(c.data + 8));
    fc->x = std::max(static_cast<int>(be32(c.data + 12)), 0);
    fc->y = std::max(static_cast<int>(be32(c.data + 16)), 0);
    const int numerator = (c.data[20] << 8) | c.data[21];
    int denominator = (c.data[22] << 8) | c.data[23];
    if (denominator == 0) denominator = 100;
    fc->delay = numerator * 1000 / denominator;
    fc->dispose = c.data[24];
    fc->blend = c.data[25];
    return true;
  }
  return false;
}

// The PNG stream (after its signature) of a later frame: its "fdAT" chunks
// from the expected sequence number up to the next frame control; empty
// when one is missing or there are none.
std::vector<uint8_t> frame_stream(const std::vector<apng_chunk>& list, const frame_control& fc) {
  const uint32_t first = g_apng.next_sequence;
  uint32_t stop = UINT32_MAX;
  uint32_t largest = 0;
  bool any = false;
  for (const apng_chunk& c : list) {
    if (c.length < 4) continue;
    const uint32_t seq = be32(c.data);
    if (c.type == chunk_tag("fcTL") && seq >= first) stop = std::min(stop, seq);
    if (c.type == chunk_tag("fdAT") && seq >= first) {
      largest = std::max(largest, seq);
      any = true;
    }
  }
  if (stop == UINT32_MAX) {
    if (!any) return {};
    stop = largest + 1;
  }
  if (stop <= first) return {};
  std::vector<uint8_t> out;
  for (const apng_chunk& c : list) {
    if (c.type == chunk_tag("IHDR") && c.length == 13) {
      uint8_t header[13];
      std::memcpy(header, c.data, 13);
      for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<uint8_t>(static_cast<uint32_t>(fc.width) >> (24 - 8 * i));
        header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(fc.height) >> (24 - 8 * i));
      }
      append_chunk(out, c.type, header, 13);
    } else if (c.type == chunk_tag("PLTE") || c.type == chunk_tag("tRNS")) {
      append_chunk(out, c.type, c.data, c.length);
    }
  }
  for (uint32_t seq = first; seq < stop; ++seq) {
    const auto found = std::find_if(list.begin(), list.end(), [seq](const apng_chunk& c) {
      return c.type == chunk_tag("fdAT") && c.length >= 4 && be32(c.data) == seq;
    });
    if (found == list.end()) return {};
    append_chunk(out, chunk_tag("IDAT"), found->data + 4, found->length - 4);
  }
  g_apng.next_sequence = stop;
  append_chunk(out, chunk_tag("IEND"), nullptr, 0);
  return out;
}

// A later frame: the base (or an empty canvas) with the frame composed on
// it at its offsets. 0, or -1.
int later_frame(ui_image_desc_t* desc, int* delay, int* dispose) {
  const std::vector<apng_chunk> list = chunks_of(g_apng.file, g_apng.size);
  frame_control fc{};
  if (!next_control(list, &fc)) return -1;
  if (fc.width <= 0) fc.width = g_apng.width;
  if (fc.height <= 0) fc.height = g_apng.height;
  // A frame must lie on the image; one wholly outside is refused.
  if (fc.x >= g_apng.width || fc.y >= g_apng.height || !_ui_image_size_ok(fc.width, fc.height)) {
    return -1;
  }
  const std::vector<uint8_t> stream = frame_stream(list, fc);
  if (stream.empty()) return -1;
  ui_image_desc_t part{};
  if (_ui_png_decode(stream.data(), stream.size(), &part) != 0) return -1;
  const size_t canvas_bytes = static_cast<size_t>(g_apng.width) * g_apng.height * 4;
  auto* canvas = static_cast<uint8_t*>(getmem_null(canvas_bytes));
  if (canvas == nullptr || part.width != fc.width || part.height != fc.height) {
    freemem(canvas);
    freemem(part.pixels);
    return -1;
  }
  if (g_apng.base != nullptr) std::memcpy(canvas, g_apng.base, canvas_bytes);
  const int w = std::min(fc.width, g_apng.width - fc.x);
  const int h = std::min(fc.height, g_apng.height - fc.y);
  const auto* src = static_cast<const uint8_t*>(part.pixels);
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = src + static_cast<size_t>(y) * fc.width * 4;
    uint8_t* d = canvas + (static_cast<size_t>(fc.y + y) * g_apng.width + fc.x) * 4;
    for (int x = 0; x < w; ++x, s += 4, d += 4) {
      if (part.depth != 32 || fc.blend != 1) {
        std::memcpy(d, s, 4);
        continue;
      }
      const int a = s[3];
      if (a == 0) continue;
      // The canvas shows through by its own alpha too: a half transparent
      // frame over an empty canvas keeps its colour instead of darkening.
      const int under = d[3] * (255 - a);  // the canvas' weight, times 255
      const int alpha = a * 255 + under;   // the result's alpha, times 255
      for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>((s[k] * a * 255 + d[k] * under + alpha / 2) / alpha);
      d[3] = static_cast<uint8_t>((alpha + 127) / 255);
    }
  }
  freemem(part.pixels);
  *desc = ui_image_desc_t{0x17, g_apng.width, g_apng.height, part.depth, -1, -1, canvas};
  *delay = fc.delay;
  *dispose = fc.dispose;
  return 0;
}

// Keeps a copy of the frame given out and prepares the next frame's base
// from the disposal of the one before: 0 the last frame, 1 empty, others
// (2, keep the previous base) unchanged.
int remember(const ui_image_desc_t* desc, int dispose) {
  const size_t canvas_bytes = static_cast<size_t>(g_apng.width) * g_apng.height * 4;
  if (g_apng.last == nullptr) g_apng.last = static_cast<uint8_t*>(getmem_null(canvas_bytes));
  if (g_apng.last == nullptr) return -1;
  std::memcpy(g_apng.last, desc->pixels, canvas_bytes);
  g_apng.last_dispose = dispose;
  return 0;
}

int prepare_base() {
  const size_t canvas_bytes = static_cast<size_t>(g_apng.width) * g_apng.height * 4;
  if (g_apng.last_dispose == 0) {
    if (g_apng.base == nullptr) g_apng.base = static_cast<uint8_t*>(getmem_null(canvas_bytes));
    if (g_apng.base == nullptr) return -1;
    std::memcpy(g_apng.base, g_apng.last, canvas_bytes);
  } else if (g_apng.last_dispose == 1) {
    freemem(g_apng.base);
    g_apng.base = nullptr;
  }
  return 0;
}

// The number of frames of an animation control, or 0 without one.
int frame_count(const std::vector<apng_chunk>& list) {
  for (const apng_chunk& c : list) {
    if (c.type == chunk_tag("acTL") && c.length >= 8) return static_cast<int>(std::min<uint32_t>(be32(c.data), 1u << 20));
    if (c.type == chunk_tag("IDAT")) break;
  }
  return 0;
}

// Whether a frame control comes before the image data.
bool first_is_frame(const std::vector<apng_chunk>& list) {
  for (const apng_chunk& c : list) {
    if (c.type == chunk_tag("fcTL")) return true;
    if (c.type == chunk_tag("IDAT")) return false;
  }
  return false;
}

}  // namespace

int _ui_image_png_read(const uint8_t** bytes, size_t* length, ui_image_desc_t* desc, int* delay, void** more) {
  if (bytes == nullptr || length == nullptr || *bytes == nullptr || desc == nullptr) return -2;
  const bool next = more != nullptr && *more == &g_apng;
  if (more != nullptr) *more = nullptr;
  int frame_delay = 0;
  int dispose = 0;
  if (!next) {
    const uint8_t* b = *bytes;
    const size_t n = *length;
    // A signature whose CR LF became LF: a PNG damaged by a text transfer.
    static const uint8_t kTextMode[7] = {0x89, 'P', 'N', 'G', 0x0A, 0x1A, 0x0A};
    if (n > 6 && std::memcmp(b, kTextMode, 7) == 0) return -1;
    if (n < 8 || std::memcmp(b, kSignature, 8) != 0) return -2;
    apng_reset();
    if (_ui_png_decode(b + 8, n - 8, desc) != 0) return -1;
    const std::vector<apng_chunk> list = chunks_of(b, n);
    // A default image before the first frame control is no frame of the
    // animation: it is delivered first and the animation starts empty.
    const bool shown = first_is_frame(list);
    const int declared = more != nullptr ? frame_count(list) : 0;
    const int frames = declared > 0 ? declared + (shown ? 0 : 1) : 1;
    if (frames > 1) {
      g_apng = apng_state{b, n, frames, 1, 0, desc->width, desc->height, nullptr, nullptr, 0};
      frame_control fc{};
      if (!shown) {
        dispose = 1;
      } else if (next_control(list, &fc)) {
        frame_delay = fc.delay;
        dispose = fc.dispose;
      }
    }
  } else {
    if (prepare_base() != 0 || later_frame(desc, &frame_delay, &dispose) != 0) {
      *desc = ui_image_desc_t{0, 0, 0, 0, -1, -1, nullptr};
      apng_reset();
      return -1;
    }
    ++g_apng.delivered;
  }
  if (delay != nullptr) *delay = frame_delay;
  if (g_apng.frames > g_apng.delivered && more != nullptr && remember(desc, dispose) == 0) {
    *more = &g_apng;
    return 0;
  }
  apng_reset();
  *bytes += *length;
  *length = 0;
  return 0;
}
