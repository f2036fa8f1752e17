// Defaults of the socket functions and the socket set: the WinSock calls
// of platform/, with their results and WinSock last error. A socket here is
// the descriptor; INVALID_SOCKET reads as BTK_INVALID_SOCKET.
#include <cstdint>

#include "plat/winsock.h"
#include "wrappers_internal.h"

namespace {

SOCKET winsock_socket(btk_sock s) { return s < 0 ? INVALID_SOCKET : static_cast<SOCKET>(s); }
btk_sock btk_socket_of(SOCKET s) { return s == INVALID_SOCKET ? BTK_INVALID_SOCKET : static_cast<btk_sock>(s); }

}  // namespace

btk_sock btk_def_socket(int family, int type, int protocol) {
  return btk_socket_of(winsock::socket(family, type, protocol));
}
int btk_def_bind(btk_sock s, const SOCKADDR* address, int length) { return winsock::bind(winsock_socket(s), address, length); }
int btk_def_send(btk_sock s, const char* data, int length, int flags) {
  return winsock::send(winsock_socket(s), data, length, flags);
}
int btk_def_sendto(btk_sock s, const char* data, int length, int flags, const SOCKADDR* to, int to_length) {
  return winsock::sendto(winsock_socket(s), data, length, flags, to, to_length);
}
int btk_def_recv(btk_sock s, char* buffer, int length, int flags) {
  return winsock::recv(winsock_socket(s), buffer, length, flags);
}
int btk_def_recvfrom(btk_sock s, char* buffer, int length, int flags, SOCKADDR* from, int* from_length) {
  return winsock::recvfrom(winsock_socket(s), buffer, length, flags, from, from_length);
}
int btk_def_connect(btk_sock s, const SOCKADDR* address, int length) {
  return winsock::connect(winsock_socket(s), address, length);
}
btk_sock btk_def_accept(btk_sock s, SOCKADDR* address, int* length) {
  return btk_socket_of(winsock::accept(winsock_socket(s), address, length));
}
int btk_def_listen(btk_sock s, int backlog) { return winsock::listen(winsock_socket(s), backlog); }
int btk_def_closesocket(btk_sock s) { return winsock::closesocket(winsock_socket(s)); }
int btk_def_shutdown(btk_sock s, int how) { return winsock::shutdown(winsock_socket(s), how); }
int btk_def_getsockopt(btk_sock s, int level, int name, char* value, int* length) {
  return winsock::getsockopt(winsock_socket(s), level, name, value, length);
}
int btk_def_setsockopt(btk_sock s, int level, int name, const char* value, int length) {
  return winsock::setsockopt(winsock_socket(s), level, name, value, length);
}
int btk_def_getsockname(btk_sock s, SOCKADDR* address, int* length) {
  return winsock::getsockname(winsock_socket(s), address, length);
}
int btk_def_getpeername(btk_sock s, SOCKADDR* address, int* length) {
  return winsock::getpeername(winsock_socket(s), address, length);
}
int btk_def_gethostname(char* name, int length) { return winsock::gethostname(name, length); }
HOSTENT* btk_def_gethostbyname(const char* name) { return winsock::gethostbyname(name); }
HOSTENT* btk_def_gethostbyaddr(const char* address, int length, int type) {
  return winsock::gethostbyaddr(address, length, type);
}
int btk_def_getaddrinfo(const char* host, const char* service, const ADDRINFOA* hints, ADDRINFOA** result) {
  return winsock::getaddrinfo(host, service, hints, result);
}
void btk_def_freeaddrinfo(ADDRINFOA* info) { winsock::freeaddrinfo(info); }
int btk_def_getnameinfo(const SOCKADDR* address, int length, char* host, DWORD host_length, char* service,
                        DWORD service_length, int flags) {
  return winsock::getnameinfo(address, length, host, host_length, service, service_length, flags);
}

int btk_def_SetHandleInformation(btk_sock handle, int inherit) {
  return plat::socket_set_inherit(winsock_socket(handle), inherit != 0) ? 0 : -1;
}

int btk_def_socket_set_nonblocking(btk_sock s, int mode) {
  ULONG on = mode != 0 ? 1 : 0;
  return winsock::ioctlsocket(winsock_socket(s), FIONBIO, &on) == 0 ? 0 : -1;
}

int btk_def_socket_nread(btk_sock s, ULONG* count) {
  ULONG n = 0;
  int rc = winsock::ioctlsocket(winsock_socket(s), FIONREAD, &n);
  if (rc == 0 && count != nullptr) *count = n;
  return rc;
}

// ---- socket sets ------------------------------------------------------------

int btk_def_fd_set(btk_sock s, btk_socket_set* set) {
  if (set == nullptr) return BTK_FD_SETSIZE;
  uint32_t n = set->fd_count > BTK_FD_SETSIZE ? BTK_FD_SETSIZE : set->fd_count;
  for (uint32_t i = 0; i < n; ++i)
    if (set->fd_array[i] == s) return static_cast<int>(i);
  if (n >= BTK_FD_SETSIZE) return BTK_FD_SETSIZE;  // full: unchanged
  set->fd_array[n] = s;
  set->fd_count = n + 1;
  return static_cast<int>(n);
}

int btk_def_fd_clr(btk_sock s, btk_socket_set* set) {
  if (set == nullptr) return 0;
  uint32_t n = set->fd_count > BTK_FD_SETSIZE ? BTK_FD_SETSIZE : set->fd_count;
  for (uint32_t i = 0; i < n; ++i) {
    if (set->fd_array[i] != s) continue;
    for (uint32_t j = i + 1; j < n; ++j) set->fd_array[j - 1] = set->fd_array[j];
    set->fd_count = --n;
    break;
  }
  return static_cast<int>(n);
}

int btk_def_fd_isset(btk_sock s, btk_socket_set* set) {
  if (set == nullptr) return 0;
  uint32_t n = set->fd_count > BTK_FD_SETSIZE ? BTK_FD_SETSIZE : set->fd_count;
  for (uint32_t i = 0; i < n; ++i)
    if (set->fd_array[i] == s) return 1;
  return 0;
}

namespace {

uint32_t members(const btk_socket_set* set) {
  if (set == nullptr) return 0;
  return set->fd_count > BTK_FD_SETSIZE ? BTK_FD_SETSIZE : set->fd_count;
}

// The WinSock set of a socket set (null stays null).
winsock::fd_set* to_winsock(const btk_socket_set* set, winsock::fd_set& out) {
  if (set == nullptr) return nullptr;
  out.fd_count = members(set);
  for (uint32_t i = 0; i < out.fd_count; ++i) out.fd_array[i] = winsock_socket(set->fd_array[i]);
  return &out;
}

void from_winsock(const winsock::fd_set& ready, btk_socket_set* set) {
  if (set == nullptr) return;
  set->fd_count = ready.fd_count;
  for (uint32_t i = 0; i < ready.fd_count; ++i) set->fd_array[i] = btk_socket_of(ready.fd_array[i]);
}

}  // namespace

int btk_def_select(int count, btk_socket_set* read, btk_socket_set* write, btk_socket_set* error,
                   const TIMEVAL* timeout) {
  winsock::fd_set sets[3];
  int rc = winsock::select(count, to_winsock(read, sets[0]), to_winsock(write, sets[1]), to_winsock(error, sets[2]),
                           timeout);
  if (rc < 0) return rc;
  from_winsock(sets[0], read);
  from_winsock(sets[1], write);
  from_winsock(sets[2], error);
  return rc;
}
