// The competitor's side of the link benchmarks: whole blocks over a plain
// socket.
#pragma once

#include <cstddef>

#include "plat/winsock.h"

inline bool bench_send_all(SOCKET s, const char* p, size_t n) {
  while (n > 0) {
    int k = winsock::send(s, p, static_cast<int>(n), 0);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

inline bool bench_recv_all(SOCKET s, char* p, size_t n) {
  while (n > 0) {
    int k = winsock::recv(s, p, static_cast<int>(n), 0);
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}
