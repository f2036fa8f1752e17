// Connected socket pairs for the stream tests.
#include "socket_peer.h"

#include <chrono>

#include "plat/winsock.h"

namespace conntest {

bool socket_pair(int pair[2]) {
  SOCKET s[2];
  if (!plat::socket_pair(s)) return false;
  pair[0] = static_cast<int>(s[0]);
  pair[1] = static_cast<int>(s[1]);
  return true;
}

void close_peer(int socket) { winsock::closesocket(static_cast<SOCKET>(socket)); }

int bytes_waiting(int socket) {
  ULONG n = 0;
  if (winsock::ioctlsocket(static_cast<SOCKET>(socket), FIONREAD, &n) != 0) return -1;
  return static_cast<int>(n);
}

bool receive_exactly(int socket, char* data, int length) {
  while (length > 0) {
    const int n = winsock::recv(static_cast<SOCKET>(socket), data, length, 0);
    if (n <= 0) return false;
    data += n;
    length -= n;
  }
  return true;
}

int wait_for_bytes(int socket, int at_least, int ms) {
  winsock::fd_set set{};
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const int n = bytes_waiting(socket);
    if (n >= at_least || std::chrono::steady_clock::now() >= end) return n;
    set.fd_count = 1;
    set.fd_array[0] = static_cast<SOCKET>(socket);
    TIMEVAL tv{0, 10000};
    winsock::select(0, &set, nullptr, nullptr, &tv);
  }
}

int wait_readable(int* sockets, int count) {
  winsock::fd_set set{};
  set.fd_count = static_cast<UINT>(count);
  for (int i = 0; i < count; ++i) set.fd_array[i] = static_cast<SOCKET>(sockets[i]);
  if (winsock::select(0, &set, nullptr, nullptr, nullptr) <= 0) return 0;
  for (UINT i = 0; i < set.fd_count; ++i) sockets[i] = static_cast<int>(set.fd_array[i]);
  return static_cast<int>(set.fd_count);
}

int listen_loopback(int* port) {
  const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return -1;
  SOCKADDR_IN address = {};
  address.sin_family = AF_INET;
  address.sin_addr.S_un.S_addr = winsock::htonl(0x7F000001u);
  int length = sizeof address;
  if (winsock::bind(s, reinterpret_cast<const SOCKADDR*>(&address), sizeof address) != 0 ||
      winsock::getsockname(s, reinterpret_cast<SOCKADDR*>(&address), &length) != 0 ||
      winsock::listen(s, 4) != 0) {
    winsock::closesocket(s);
    return -1;
  }
  *port = winsock::ntohs(address.sin_port);
  return static_cast<int>(s);
}

int accept_within(int listener, int ms) {
  winsock::fd_set set{};
  set.fd_count = 1;
  set.fd_array[0] = static_cast<SOCKET>(listener);
  TIMEVAL tv{ms / 1000, (ms % 1000) * 1000};
  if (winsock::select(0, &set, nullptr, nullptr, &tv) <= 0) return -1;
  const SOCKET s = winsock::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
  return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}

}  // namespace conntest
