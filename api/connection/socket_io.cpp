// The runtime's socket calls, through the platform's sockets.
#include "conn_internal.h"

#include <cstring>

#include "plat/winsock.h"

namespace zelconn {

// Wraps the platform's stream sockets as plain int handles for the runtime. Listening sockets are
// bound to the loopback address, either at a port chosen by the system or at one the caller names,
// while connecting takes any four-byte host. Functions that hand out a socket set it to -1 first
// and store a handle only on success, so a failure leaves nothing to close. Here port 0 in the
// zeroed address lets the system pick, and getsockname then reads the choice back for the return
// value.
int open_bound_tcp(int* socket_out) {
  *socket_out = -1;
  const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return 0;
  SOCKADDR_IN address = {};
  address.sin_family = AF_INET;
  address.sin_addr.S_un.S_addr = winsock::htonl(0x7F000001u);
  int length = sizeof address;
  if (winsock::bind(s, reinterpret_cast<const SOCKADDR*>(&address), sizeof address) != 0 ||
      winsock::getsockname(s, reinterpret_cast<SOCKADDR*>(&address), &length) != 0) {
    winsock::closesocket(s);
    return 0;
  }
  *socket_out = static_cast<int>(s);
  return winsock::ntohs(address.sin_port);
}

int open_listening_tcp(int* socket_out) {
  const int port = open_bound_tcp(socket_out);
  if (port == 0) return 0;
  // The socket is already bound here, so a failed listen must close it and take back the handle
  // that open_bound_tcp stored.
  if (winsock::listen(static_cast<SOCKET>(*socket_out), 64) != 0) {
    winsock::closesocket(static_cast<SOCKET>(*socket_out));
    *socket_out = -1;
    return 0;
  }
  return port;
}

int listen_tcp_at(int port, int backlog, int* socket_out) {
  *socket_out = -1;
  const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return 0;
  SOCKADDR_IN address = {};
  address.sin_family = AF_INET;
  address.sin_port = winsock::htons(static_cast<unsigned short>(port));
  address.sin_addr.S_un.S_addr = winsock::htonl(0x7F000001u);
  if (winsock::bind(s, reinterpret_cast<const SOCKADDR*>(&address), sizeof address) != 0 ||
      winsock::listen(s, backlog) != 0) {
    winsock::closesocket(s);
    return 0;
  }
  *socket_out = static_cast<int>(s);
  return 1;
}

int accept_tcp(int listening) {
  const SOCKET s = winsock::accept(static_cast<SOCKET>(listening), nullptr, nullptr);
  return s == INVALID_SOCKET ? -1 : static_cast<int>(s);
}

void close_socket(int socket) { winsock::closesocket(static_cast<SOCKET>(socket)); }

void shut_down_socket(int socket) { winsock::shutdown(static_cast<SOCKET>(socket), SD_BOTH); }

// A failed query, for example on a handle that is no socket, counts as not listening.
bool socket_is_listening(int socket) {
  int listening = 0;
  int length = sizeof listening;
  return winsock::getsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_ACCEPTCONN, reinterpret_cast<char*>(&listening),
                             &length) == 0 &&
         listening != 0;
}

// Answers 1 when connected, 0 when the connection failed and -1 when no socket could be made. In
// both failures the error code is stored, and it is read before closesocket, which could replace
// it.
int connect_tcp(const unsigned char host[4], int port, int* socket_out, int* error) {
  *socket_out = -1;
  *error = 0;
  const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    *error = WSAGetLastError();
    return -1;
  }
  SOCKADDR_IN address = {};
  address.sin_family = AF_INET;
  address.sin_port = winsock::htons(static_cast<unsigned short>(port));
  // The four host bytes are already in network order, so they are copied without htonl.
  std::memcpy(&address.sin_addr, host, 4);
  if (winsock::connect(s, reinterpret_cast<const SOCKADDR*>(&address), sizeof address) != 0) {
    *error = WSAGetLastError();
    winsock::closesocket(s);
    return 0;
  }
  *socket_out = static_cast<int>(s);
  return 1;
}

// May send fewer bytes than asked; the caller has to loop over the rest.
int send_some(int socket, const char* data, int length) {
  return winsock::send(static_cast<SOCKET>(socket), data, length, 0);
}

// Returns 0 once the other side has closed in order and a negative value on error.
int recv_some(int socket, char* data, int length) {
  return winsock::recv(static_cast<SOCKET>(socket), data, length, 0);
}

}  // namespace zelconn
