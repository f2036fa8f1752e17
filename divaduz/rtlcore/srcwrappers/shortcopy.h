// Copies of a few bytes, as the printing engine's pieces mostly are.
#pragma once

#include <cstddef>
#include <cstring>

namespace shortcopy {

template <std::size_t W>
[[gnu::always_inline]] inline void move_pair(unsigned char* d, const unsigned char* s, std::size_t bytes) {
  unsigned char head[W], tail[W];
  std::memcpy(head, s, W);
  std::memcpy(tail, s + bytes - W, W);
  std::memcpy(d, head, W);
  std::memcpy(d + bytes - W, tail, W);
}

/// bytes <= 32: two overlapping word moves, which beat a loop and a call
/// into the C library; both words are read before either is written.
[[gnu::always_inline]] inline void copy(void* to, const void* from, std::size_t bytes) {
  auto* d = static_cast<unsigned char*>(to);
  const auto* s = static_cast<const unsigned char*>(from);
  if (bytes >= 16) {
    move_pair<16>(d, s, bytes);
  } else if (bytes >= 8) {
    move_pair<8>(d, s, bytes);
  } else if (bytes >= 4) {
    move_pair<4>(d, s, bytes);
  } else if (bytes >= 2) {
    move_pair<2>(d, s, bytes);
  } else if (bytes == 1) {
    *d = *s;
  }
}

}  // namespace shortcopy
