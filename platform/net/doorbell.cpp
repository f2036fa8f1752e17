// Doorbells over local datagram sockets: a ring is a one-byte datagram, and
// the listener's socket queue holds the pending ones. The sockets live in
// "<runtime directory>/bell" ("<name>.bell"), which only the user may enter,
// so the file system keeps other users from ringing or taking a name. A
// listener holds "<name>.lock" with an open-file-description lock, which
// the kernel drops when it dies: the next listener takes the lock and
// replaces the socket the dead one left. Names are reached through a
// descriptor on the directory ("/proc/self/fd/N/<name>.bell"), so a long
// runtime directory does not make the address too long.
#include "plat/doorbell.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/runtime_internal.h"

namespace {

constexpr size_t kNameMax = 64;

bool valid_name(const char* name) {
  if (name == nullptr) return false;
  const size_t n = std::strlen(name);
  return n > 0 && n <= kNameMax && std::strchr(name, '/') == nullptr;
}

// A descriptor on the bell directory, made (mode 0700) when missing; -1
// when it or the runtime directory is not the user's alone.
int open_directory() {
  const std::string root = plat_runtime_directory();
  const std::string dir = root + "/bell";
  if (!plat_make_private_dir(root) || !plat_make_private_dir(dir)) return -1;
  return open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
}

std::string file_of(const char* name, const char* suffix) { return std::string(name) + suffix; }

// The address of a name's socket through the directory descriptor; 0 when
// it does not fit.
socklen_t make_address(int directory, const char* name, sockaddr_un* out) {
  std::memset(out, 0, sizeof *out);
  out->sun_family = AF_UNIX;
  const int n = std::snprintf(out->sun_path, sizeof out->sun_path, "/proc/self/fd/%d/%s.bell", directory, name);
  if (n < 0 || static_cast<size_t>(n) >= sizeof out->sun_path) return 0;
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + static_cast<size_t>(n) + 1);
}

// Takes the name's lock: the descriptor, or -1 when another listener holds
// it. A lock on a file that a closing listener has just removed is no lock
// on the name: that is tried again.
int lock_name(int directory, const char* name) {
  const std::string lock_file = file_of(name, ".lock");
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = openat(directory, lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &whole) != 0) {
      close(fd);
      return -1;
    }
    struct stat held {}, named {};
    if (fstat(fd, &held) == 0 && fstatat(directory, lock_file.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return fd;
    close(fd);
  }
  return -1;
}

// Takes every pending ring: how many there were.
long long drain(int fd) {
  long long taken = 0;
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
    if (n <= 0) return taken;
    taken += n;
    if (n < 32) return taken;
  }
}

// How many datagrams the system queues for one socket before it refuses
// more to a sender that does not wait; 1 when it cannot be told (any ring
// may then have company that was refused).
long long queue_limit() {
  long long limit = 1;
  if (FILE* f = std::fopen("/proc/sys/net/unix/max_dgram_qlen", "re")) {
    if (std::fscanf(f, "%lld", &limit) != 1 || limit < 1) limit = 1;
    std::fclose(f);
  }
  return limit;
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
  if (!valid_name(name)) return false;
  const int directory = open_directory();
  if (directory < 0) return false;
  sockaddr_un address{};
  const socklen_t length = make_address(directory, name, &address);
  const int lock = length != 0 ? lock_name(directory, name) : -1;
  if (lock < 0) {
    ::close(directory);
    return false;
  }
  // What a listener that died left.
  unlinkat(directory, file_of(name, ".bell").c_str(), 0);
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    if (fd >= 0) ::close(fd);
    unlinkat(directory, file_of(name, ".lock").c_str(), 0);
    ::close(lock);
    ::close(directory);
    return false;
  }
  fd_ = fd;
  lock_ = lock;
  directory_ = directory;
  rings_ = 0;
  limit_ = queue_limit();
  std::snprintf(name_, sizeof name_, "%s", name);
  return true;
}

bool Doorbell::take() {
  const long long n = drain(fd_);  // non-blocking receives: nothing pending costs one call
  // A queue found full may have refused rings: the count is no longer whole.
  if (n >= limit_) rings_ = -1;
  else if (rings_ >= 0) rings_ += n;
  return n > 0;
}

bool Doorbell::clear() {
  if (fd_ < 0) return false;
  return take();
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
    if (ready > 0) return take();
    if (ready == 0 || errno != EINTR) return false;
  }
}

void Doorbell::close() {
  if (fd_ >= 0) {
    // The socket goes first, then the lock file while it is still held.
    unlinkat(directory_, file_of(name_, ".bell").c_str(), 0);
    ::close(fd_);
    unlinkat(directory_, file_of(name_, ".lock").c_str(), 0);
    ::close(lock_);
    ::close(directory_);
  }
  fd_ = lock_ = directory_ = -1;
  name_[0] = 0;
}

bool DoorbellRinger::open(const char* name) {
  close();
  if (!valid_name(name)) return false;
  directory_ = open_directory();
  if (directory_ < 0) return false;
  sockaddr_un address{};
  static_assert(sizeof address <= sizeof address_);
  const socklen_t length = make_address(directory_, name, &address);
  if (length != 0) fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    close();
    return false;
  }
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
  if (directory_ >= 0) ::close(directory_);
  fd_ = directory_ = -1;
  length_ = 0;
}

}  // namespace plat
