// Defaults of the socket functions and the socket set.
//
// Sockets are BSD sockets; results and errno come back as the C library
// gives them. Sending never raises SIGPIPE: a peer that went away is an
// error of the call (EPIPE), as it is with WinSock. select keeps WinSock's
// shape, a set of at most 64 sockets whose count argument is ignored, and
// waits with poll, so descriptors of any value can take part.
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "wrappers_internal.h"

btk_sock btk_def_socket(int family, int type, int protocol) { return ::socket(family, type, protocol); }
int btk_def_bind(btk_sock s, const struct sockaddr* address, socklen_t length) {
  return ::bind(s, address, length);
}
int btk_def_send(btk_sock s, const char* data, int length, int flags) {
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(::send(s, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL));
}
int btk_def_sendto(btk_sock s, const char* data, int length, int flags, const struct sockaddr* to,
                   socklen_t to_length) {
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(::sendto(s, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL, to, to_length));
}
int btk_def_recv(btk_sock s, char* buffer, int length, int flags) {
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(::recv(s, buffer, static_cast<size_t>(length), flags));
}
int btk_def_recvfrom(btk_sock s, char* buffer, int length, int flags, struct sockaddr* from,
                     socklen_t* from_length) {
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(::recvfrom(s, buffer, static_cast<size_t>(length), flags, from, from_length));
}
int btk_def_connect(btk_sock s, const struct sockaddr* address, socklen_t length) {
  return ::connect(s, address, length);
}
btk_sock btk_def_accept(btk_sock s, struct sockaddr* address, socklen_t* length) {
  return ::accept(s, address, length);
}
int btk_def_listen(btk_sock s, int backlog) { return ::listen(s, backlog); }
int btk_def_closesocket(btk_sock s) { return ::close(s); }
int btk_def_shutdown(btk_sock s, int how) { return ::shutdown(s, how); }
int btk_def_getsockopt(btk_sock s, int level, int name, char* value, socklen_t* length) {
  return ::getsockopt(s, level, name, value, length);
}
int btk_def_setsockopt(btk_sock s, int level, int name, const char* value, socklen_t length) {
  return ::setsockopt(s, level, name, value, length);
}
int btk_def_getsockname(btk_sock s, struct sockaddr* address, socklen_t* length) {
  return ::getsockname(s, address, length);
}
int btk_def_getpeername(btk_sock s, struct sockaddr* address, socklen_t* length) {
  return ::getpeername(s, address, length);
}
int btk_def_gethostname(char* name, int length) {
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  return ::gethostname(name, static_cast<size_t>(length));
}
struct hostent* btk_def_gethostbyname(const char* name) { return ::gethostbyname(name); }
struct hostent* btk_def_gethostbyaddr(const char* address, int length, int type) {
  return ::gethostbyaddr(address, static_cast<socklen_t>(length), type);
}
int btk_def_getaddrinfo(const char* host, const char* service, const struct addrinfo* hints,
                        struct addrinfo** result) {
  return ::getaddrinfo(host, service, hints, result);
}
void btk_def_freeaddrinfo(struct addrinfo* info) {
  if (info != nullptr) ::freeaddrinfo(info);
}
int btk_def_getnameinfo(const struct sockaddr* address, socklen_t length, char* host, socklen_t host_length,
                        char* service, socklen_t service_length, int flags) {
  return ::getnameinfo(address, length, host, host_length, service, service_length, flags);
}

// The inheritance flag of a descriptor: inherited by children unless it is
// closed on exec.
int btk_def_SetHandleInformation(btk_sock handle, int inherit) {
  int flags = ::fcntl(handle, F_GETFD);
  if (flags < 0) return -1;
  flags = inherit ? (flags & ~FD_CLOEXEC) : (flags | FD_CLOEXEC);
  return ::fcntl(handle, F_SETFD, flags) < 0 ? -1 : 0;
}

int btk_def_socket_set_nonblocking(btk_sock s, int mode) {
  int on = mode != 0 ? 1 : 0;
  return ::ioctl(s, FIONBIO, &on) < 0 ? -1 : 0;
}

int btk_def_socket_nread(btk_sock s, ULONG* count) {
  int n = 0;
  int rc = ::ioctl(s, FIONREAD, &n);
  if (rc == 0 && count != nullptr) *count = static_cast<ULONG>(n);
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

void add_events(std::vector<pollfd>& fds, const btk_socket_set* set, short events) {
  for (uint32_t i = 0; i < members(set); ++i) {
    btk_sock s = set->fd_array[i];
    bool found = false;
    for (pollfd& p : fds)
      if (p.fd == s) {
        p.events |= events;
        found = true;
      }
    if (!found) fds.push_back(pollfd{s, events, 0});
  }
}

// Keeps the members whose descriptor reported one of `ready`; the number kept.
int keep_ready(btk_socket_set* set, const std::vector<pollfd>& fds, short ready) {
  if (set == nullptr) return 0;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < members(set); ++i) {
    btk_sock s = set->fd_array[i];
    for (const pollfd& p : fds)
      if (p.fd == s && (p.revents & ready)) {
        set->fd_array[kept++] = s;
        break;
      }
  }
  set->fd_count = kept;
  return static_cast<int>(kept);
}

}  // namespace

int btk_def_select(int, btk_socket_set* read, btk_socket_set* write, btk_socket_set* error,
                   const struct timeval* timeout) {
  std::vector<pollfd> fds;
  add_events(fds, read, POLLIN);
  add_events(fds, write, POLLOUT);
  add_events(fds, error, POLLPRI);
  if (fds.empty()) {
    errno = EINVAL;  // WinSock refuses a select without sockets
    return -1;
  }
  using clock = std::chrono::steady_clock;
  int64_t limit_ms = -1;
  if (timeout != nullptr) {
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0) {
      errno = EINVAL;
      return -1;
    }
    limit_ms = static_cast<int64_t>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
  }
  clock::time_point end = clock::now() + std::chrono::milliseconds(limit_ms < 0 ? 0 : limit_ms);
  int rc;
  for (;;) {
    int wait_ms = -1;
    if (limit_ms >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
      wait_ms = left <= 0 ? 0 : (left > INT_MAX ? INT_MAX : static_cast<int>(left));
    }
    rc = ::poll(fds.data(), fds.size(), wait_ms);
    if (rc >= 0 || errno != EINTR) break;
  }
  if (rc < 0) return -1;
  for (const pollfd& p : fds)
    if (p.revents & POLLNVAL) {
      errno = EBADF;  // not a socket: WinSock's WSAENOTSOCK
      return -1;
    }
  // A closed or failed connection reads as ready (the read returns 0 or the
  // error), and a failed connect shows in the error set, as with WinSock.
  return keep_ready(read, fds, POLLIN | POLLHUP | POLLERR) + keep_ready(write, fds, POLLOUT) +
         keep_ready(error, fds, POLLPRI | POLLERR);
}
