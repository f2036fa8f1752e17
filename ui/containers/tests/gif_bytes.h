// GIF files made in the test: solid frames of four colours, each with its
// delay, in the plainest encoding (a clear code before every pixel), so
// that the image store's own reader is what the test depends on.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace gif_bytes {

struct Frame {
  int colour;  // palette index 0 to 3
  int delay;   // hundredths of a second
};

// The palette: red, blue, green, white.
constexpr uint8_t kPalette[4][3] = {{255, 0, 0}, {0, 0, 255}, {0, 160, 0}, {255, 255, 255}};

inline std::string make(int width, int height, const std::vector<Frame>& frames) {
  std::string out = "GIF89a";
  auto word = [&](int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  word(width);
  word(height);
  out += '\x81';  // a global table of four colours
  out += '\0';
  out += '\0';
  for (const auto& rgb : kPalette) out.append(reinterpret_cast<const char*>(rgb), 3);
  for (const Frame& f : frames) {
    out += "\x21\xF9\x04";
    out += '\0';
    word(f.delay);
    out += '\0';
    out += '\0';
    out += '\x2C';
    word(0);
    word(0);
    word(width);
    word(height);
    out += '\0';
    out += '\x02';  // codes of 3 bits: clear 4, end 5
    std::vector<uint8_t> bits;
    uint32_t acc = 0;
    int held = 0;
    auto code = [&](int c) {
      acc |= static_cast<uint32_t>(c) << held;
      held += 3;
      while (held >= 8) {
        bits.push_back(static_cast<uint8_t>(acc & 0xFF));
        acc >>= 8;
        held -= 8;
      }
    };
    for (int i = 0; i < width * height; ++i) {
      code(4);
      code(f.colour);
    }
    code(5);
    if (held > 0) bits.push_back(static_cast<uint8_t>(acc & 0xFF));
    for (size_t at = 0; at < bits.size(); at += 255) {
      const size_t n = std::min<size_t>(255, bits.size() - at);
      out += static_cast<char>(n);
      out.append(reinterpret_cast<const char*>(bits.data() + at), n);
    }
    out += '\0';
  }
  out += '\x3B';
  return out;
}

}  // namespace gif_bytes
