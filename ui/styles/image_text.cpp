// The image text: reading one "(Image" block at a time and writing one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "image_internal.h"
#include "rtlcore/memmgr.h"
#include "uistyles/image_text.h"

namespace {

// Converts between an image descriptor and a nested, parenthesised text form whose pixel data is
// written as hex digits. The reader walks the text line by line through a small state machine,
// fills the descriptor from the resource lines and hands the data bytes to a collector. Below
// depth 24 the bytes are run-length coded, otherwise they are an LZSS stream, and the writer makes
// the same choice, so both halves must change together. The size and depth have to be known before
// a data block opens, because they fix its byte count and coding.
constexpr size_t kLineMax = 255;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// The first two words of a line, the keyword without an opening "(".
struct words {
  std::string keyword;
  std::string value;
};
// "(Image logo" gives "Image" and "logo". A lone "(" leaves an empty keyword, which makes the
// reader skip the line, while a ")" stays in the keyword so that the reader can see a block close.
words split(const std::string& line) {
  words w;
  size_t i = 0;
  const auto word = [&](std::string& out) {
    while (i < line.size() && is_space(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    out = line.substr(start, i - start);
  };
  word(w.keyword);
  if (!w.keyword.empty() && w.keyword[0] == '(') w.keyword.erase(0, 1);
  word(w.value);
  return w;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // not a digit: the byte comes out wrong, as it always has
}

bool valid_depth(int d) { return d == 1 || d == 2 || d == 3 || d == 4 || d == 8 || d == 24 || d == 32; }

// Collects the data bytes: run-length decoding below depth 24, compressed
// bytes otherwise.
struct collector {
  bool deep = false;
  size_t total = 0;
  // The collector has no destructor: the reader frees this buffer on failure or passes it to the
  // descriptor on success.
  uint8_t* pixels = nullptr;
  size_t filled = 0;
  std::vector<uint8_t> packed;
  bool in_run = false;
  uint32_t run = 0;
  int shift = 0;

  bool add(uint8_t b) {
    if (deep) {
      // Grows by a quarter plus 64 bytes (0, 64, 144, ...), which limits the spare memory held for
      // a large image.
      if (packed.size() == packed.capacity()) packed.reserve(packed.capacity() + packed.capacity() / 4 + 64);
      packed.push_back(b);
      return true;
    }
    if (b >= 0xC0 && b <= 0xFE) {
      // Five more bits of the count, lowest first; a count past 31 bits is damage.
      if (shift > 25) return false;
      run |= static_cast<uint32_t>(b & 0x1F) << shift;
      shift += 5;
      in_run = true;
      return true;
    }
    // Prefixes hold the run length less 3, so C5 C1 07 means 5 + 32 + 3 = 40 bytes of 07. A byte
    // without a prefix counts once.
    const uint64_t n = in_run ? static_cast<uint64_t>(run) + 3 : 1;
    in_run = false;
    run = 0;
    shift = 0;
    // filled never exceeds total, so the subtraction cannot wrap, and a run too long for the
    // buffer is refused before anything is written.
    if (n > total - filled) return false;
    std::memset(pixels + filled, b, n);
    filled += n;
    return true;
  }
};

}  // namespace

// Returns 0 with new pixels that the caller releases with freemem, else -1 with null pixels. Once
// the arguments are accepted, text and length move past what was read even on failure, so repeated
// calls step through several images.
int _ui_image_text_read(const uint8_t** text, size_t* length, ui_image_desc_t* desc, int* /*delay*/,
                        void** /*more*/) {
  if (text == nullptr || length == nullptr || desc == nullptr || (*text == nullptr && *length > 0)) return -1;
  *desc = ui_image_desc_t{0, 0, 0, 0, -1, -1, nullptr};
  const char* p = reinterpret_cast<const char*>(*text);
  const char* const end = p + *length;
  enum { kBefore, kImage, kResources, kData } state = kBefore;
  bool data_started = false;
  collector c;
  int result = -1;
  bool done = false;
  while (!done) {
    while (p < end && is_space(*p)) ++p;
    if (p >= end) break;  // the text ends before the image is closed
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (eol == nullptr) eol = end;
    // Only the first 255 characters are kept, but p still moves to the end of the line, so the
    // tail of a long line is dropped and not taken for a new one.
    const std::string line(p, std::min(static_cast<size_t>(eol - p), kLineMax));
    p = eol;
    words w = split(line);
    if (w.keyword.empty()) continue;
    bool fail = false;
    switch (state) {
      case kBefore:
        if (w.keyword == "Image") state = kImage;
        break;
      case kImage:
        if (w.keyword[0] == ')') {
          // Resources after the data may not change the size the data was read for.
          result = data_started && c.total == _ui_image_byte_count(desc->width, desc->height, desc->depth) &&
                           c.deep == (desc->depth >= 24)
                       ? 0
                       : -1;
          done = true;
        } else if (w.keyword == "Resources") {
          state = kResources;
        } else if (w.keyword == "Data") {
          const size_t bytes = _ui_image_byte_count(desc->width, desc->height, desc->depth);
          // The break leaves only the switch; the fail flag then ends the loop further down.
          if (bytes == 0) {
            fail = true;
            break;
          }
          // A later data block starts the data again.
          freemem(c.pixels);
          c = collector{};
          c.deep = desc->depth >= 24;
          c.total = bytes;
          // Runs expand straight into the final buffer, so it is needed now; a compressed block
          // gets its buffer when it closes.
          if (!c.deep) {
            c.pixels = static_cast<uint8_t*>(getmem_null(bytes));
            if (c.pixels == nullptr) fail = true;
          }
          desc->flags |= UI_IMG_DATA;
          data_started = true;
          state = kData;
        }
        break;
      case kResources: {
        if (w.keyword[0] == ')') {
          state = kImage;
          break;
        }
        for (char& ch : w.value) {
          if (ch == ')') ch = ' ';
        }
        // A missing or non-numeric value reads as 0, which width, height and depth refuse.
        const int v = std::atoi(w.value.c_str());
        if (w.keyword == ".Width") {
          desc->flags |= UI_IMG_WIDTH;
          desc->width = v;
          fail = v < 1 || v > UI_IMAGE_MAX_SIDE;
        } else if (w.keyword == ".Height") {
          desc->flags |= UI_IMG_HEIGHT;
          desc->height = v;
          fail = v < 1 || v > UI_IMAGE_MAX_SIDE;
        } else if (w.keyword == ".Depth") {
          desc->flags |= UI_IMG_DEPTH;
          desc->depth = v;
          fail = !valid_depth(v);
        } else if (w.keyword == ".HotSpot") {
          // The hot spot is one pixel index counted row by row: at width 16, 35 means x 3, y 2.
          // Width and height must come first; until then n is 0, so every value fails and the
          // division by width is never reached.
          const int64_t n = static_cast<int64_t>(desc->width) * desc->height;
          fail = v < 0 || v >= n;
          if (!fail) {
            desc->flags |= UI_IMG_HOTSPOT;
            desc->hot_x = v % desc->width;
            desc->hot_y = v / desc->width;
          }
        }
        break;
      }
      case kData:
        if (w.keyword[0] == ')') {
          if (!c.deep) {
            // The runs must fill the buffer exactly, and a count prefix with no value byte after
            // it is an error.
            fail = c.filled != c.total || c.in_run;
          } else {
            c.pixels = static_cast<uint8_t*>(getmem_null(c.total < 128 ? 128 : c.total));
            fail = c.pixels == nullptr ||
                   _ui_lzss_decode(c.pixels, c.total, c.packed.data(), c.packed.size()) < c.total;
          }
          state = kImage;
          break;
        }
        {
          // The first word of the line, two digits to a byte.
          const std::string& hex = line.substr(0, line.find_first_of(" \t\r"));
          try {
            // Digits are taken in pairs, so an odd last digit is ignored.
            for (size_t i = 0; i + 1 < hex.size() && !fail; i += 2) {
              fail = !c.add(static_cast<uint8_t>(hex_digit(hex[i]) * 16 + hex_digit(hex[i + 1])));
            }
          } catch (const std::bad_alloc&) {
            fail = true;
          }
        }
        break;
    }
    if (fail) {
      result = -1;
      done = true;
    }
  }
  *length -= static_cast<size_t>(p - reinterpret_cast<const char*>(*text));
  *text = reinterpret_cast<const uint8_t*>(p);
  // Also reached when the text ended before the image was closed, since result starts at -1.
  if (result != 0) {
    freemem(c.pixels);
    desc->pixels = nullptr;
    return -1;
  }
  desc->pixels = c.pixels;
  return 0;
}

namespace {

// Appends a data byte: a line break and indent before every 32nd.
void put_byte(std::string& out, int& column, uint8_t b) {
  static const char kHex[] = "0123456789ABCDEF";
  // Column 0 also holds for the first byte, which puts the data on its own line below "(Data".
  if (column == 0) out += "\n        ";
  column = (column + 1) % 32;
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

}  // namespace

// On success text receives a new string that the caller releases with freemem; on failure text and
// length are left untouched.
int _ui_image_text_write(const char* name, const ui_image_desc_t* desc, char** text, size_t* length) {
  if (name == nullptr || name[0] == '\0' || desc == nullptr || text == nullptr) return -1;
  const size_t bytes = _ui_image_byte_count(desc->width, desc->height, desc->depth);
  if (bytes == 0 || desc->pixels == nullptr) return -1;
  std::string out;
  try {
    char line[64];
    out += "(Image ";
    out += name;
    out += "\n    (Resources\n";
    std::snprintf(line, sizeof line, "        (%s     %d)\n", ".Width", desc->width);
    out += line;
    std::snprintf(line, sizeof line, "        (%s    %d)\n", ".Height", desc->height);
    out += line;
    std::snprintf(line, sizeof line, "        (%s     %d)\n", ".Depth", desc->depth);
    out += line;
    if ((desc->flags & UI_IMG_HOTSPOT) != 0 && desc->hot_x >= 0 && desc->hot_y >= 0) {
      // Folds the position into the single index that the reader splits again.
      std::snprintf(line, sizeof line, "        (%s   %d)\n", ".HotSpot", desc->hot_x + desc->hot_y * desc->width);
      out += line;
    }
    out += "    )\n    (Data";
    const auto* p = static_cast<const uint8_t*>(desc->pixels);
    int column = 0;
    if (desc->depth < 24) {
      // Run coding never yields more bytes than it reads, so this covers the worst case: nine
      // characters of break and indent per line, two digits a byte, and room for the closing
      // lines.
      out.reserve(out.size() + ((bytes + 31) / 32) * 9 + 2 * bytes + 32);
      for (size_t i = 0; i < bytes;) {
        size_t n = 1;
        while (i + n < bytes && p[i + n] == p[i]) ++n;
        // A run of two would need a prefix and a value, saving nothing, so coding starts at three.
        if (n < 3) {
          for (size_t k = 0; k < n; ++k) put_byte(out, column, p[i]);
        } else {
          size_t m = n - 3;
          // Writes the count five bits at a time, lowest first. The loop runs at least once
          // because a run of three has m = 0 and still needs its prefix C0.
          do {
            put_byte(out, column, static_cast<uint8_t>(0xC0 | (m & 0x1F)));
            m >>= 5;
          } while (m != 0);
          put_byte(out, column, p[i]);
        }
        i += n;
      }
    } else {
      std::vector<uint8_t> packed;
      if (_ui_lzss_encode(p, bytes, packed) != 0) return -1;
      out.reserve(out.size() + ((packed.size() + 31) / 32) * 9 + 2 * packed.size() + 32);
      for (const uint8_t b : packed) put_byte(out, column, b);
    }
    out += "\n    )\n)\n";
  } catch (const std::bad_alloc&) {
    return -1;
  }
  char* result = static_cast<char*>(getmem_null(out.size() + 1));
  if (result == nullptr) return -1;
  std::memcpy(result, out.data(), out.size() + 1);
  *text = result;
  // The length includes the terminating null.
  if (length != nullptr) *length = out.size() + 1;
  return 0;
}
