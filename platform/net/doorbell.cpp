// Doorbells over abstract local datagram sockets: a ring is a one-byte
// datagram, and the listener's socket queue holds the pending ones.
#include "plat/doorbell.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kNameMax = 100;

// The abstract address of a name; 0 when it does not fit. The user id keeps
// the names of two users apart.
socklen_t make_address(const char* name, sockaddr_un* out) {
  if (name == nullptr || std::strlen(name) > kNameMax) return 0;
  std::memset(out, 0, sizeof *out);
  out->sun_family = AF_UNIX;
  // sun_path[0] stays 0: the abstract space.
  const int n = std::snprintf(out->sun_path + 1, sizeof out->sun_path - 1, "zelvo-%u/%s",
                              static_cast<unsigned>(getuid()), name);
  if (n < 0 || static_cast<size_t>(n) >= sizeof out->sun_path - 1) return 0;
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(n));
}

// Takes every pending ring; true when there was one.
bool drain(int fd) {
  bool rung = false;
  for (;;) {
    char byte[32];
    iovec parts[32];
    mmsghdr messages[32];
    for (int i = 0; i < 32; ++i) {
      parts[i] = {&byte[i], 1};
      messages[i] = {};
      messages[i].msg_hdr.msg_iov = &parts[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int n = recvmmsg(fd, messages, 32, MSG_DONTWAIT, nullptr);
    if (n <= 0) return rung;
    rung = true;
    if (n < 32) return true;
  }
}

long long now_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

}  // namespace

namespace plat {

bool Doorbell::listen(const char* name) {
  close();
  sockaddr_un address{};
  const socklen_t length = make_address(name, &address);
  if (length == 0) return false;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool Doorbell::clear() {
  if (fd_ < 0) return false;
  return drain(fd_);  // non-blocking receives: nothing pending costs one call
}

bool Doorbell::wait_us(long timeout_us) {
  if (timeout_us < 0) timeout_us = 0;
  const long long deadline = now_us() + timeout_us;
  for (;;) {
    const long long left = deadline - now_us();
    const timespec wait{static_cast<time_t>(left > 0 ? left / 1000000 : 0),
                        static_cast<long>(left > 0 ? left % 1000000 * 1000 : 0)};
    if (fd_ < 0) {
      if (nanosleep(&wait, nullptr) == 0 || errno != EINTR) return false;
      continue;
    }
    pollfd p{fd_, POLLIN, 0};
    const int ready = ppoll(&p, 1, &wait, nullptr);
    if (ready > 0) return drain(fd_);
    if (ready == 0 || errno != EINTR) return false;
  }
}

void Doorbell::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool DoorbellRinger::open(const char* name) {
  close();
  sockaddr_un address{};
  static_assert(sizeof address <= sizeof address_);
  const socklen_t length = make_address(name, &address);
  if (length == 0) return false;
  fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  std::memcpy(address_, &address, sizeof address);
  length_ = length;
  return true;
}

bool DoorbellRinger::ring() {
  if (fd_ < 0) return false;
  const char nothing = 0;
  if (sendto(fd_, &nothing, 1, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(address_),
             static_cast<socklen_t>(length_)) == 1)
    return true;
  return errno == EAGAIN;
}

void DoorbellRinger::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  length_ = 0;
}

}  // namespace plat
