// WinSock event objects over epoll: the epoll descriptor is the object's
// waitable descriptor; it holds an eventfd (WSASetEvent) and, while
// selected, the socket with the readiness asked for.
#include "plat/wsaevent.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <mutex>

#include "kernel/kernel_internal.h"
#include "plat/error.h"
#include "plat/handle.h"

namespace {

// WSAEventSelect refuses a mask with any other bit, and WSAEnumNetworkEvents uses this one when it
// is given no event.
constexpr LONG kSupported = FD_READ | FD_OOB | FD_CLOSE;

// No edge-triggered flag is added, so a selected socket keeps the event signalled for as long as
// its condition lasts.
uint32_t epoll_bits(LONG mask) {
  uint32_t bits = 0;
  if ((mask & FD_READ) != 0) bits |= EPOLLIN;
  if ((mask & FD_OOB) != 0) bits |= EPOLLPRI;
  if ((mask & FD_CLOSE) != 0) bits |= EPOLLRDHUP;
  return bits;
}

int wsa_fail(int error) {
  SetLastError(static_cast<DWORD>(error));
  return SOCKET_ERROR;
}

// An epoll descriptor is readable while anything in it is ready, so the object counts as signalled
// when the eventfd is set or the selected socket is ready. reset() clears only the eventfd: unread
// data on a socket selected for FD_READ keeps the object signalled.
class WsaEventObject : public PlatObject {
 public:
  WsaEventObject() : epoll_(epoll_create1(EPOLL_CLOEXEC)), signal_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (ok()) {
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.fd = signal_;
      // Closing both makes ok() false, which is how WSACreateEvent learns of the failure.
      if (epoll_ctl(epoll_, EPOLL_CTL_ADD, signal_, &ev) != 0) close_all();
    }
  }
  ~WsaEventObject() override { close_all(); }
  bool ok() const { return epoll_ >= 0 && signal_ >= 0; }
  int wait_fd() const override { return epoll_; }
  int try_acquire() override { return is_signalled() ? 1 : 0; }  // manual reset: nothing taken
  bool is_signalled() override { return plat_fd_readable(epoll_); }

  void set() {
    std::lock_guard<std::mutex> g(lock_);
    // The eventfd is written only while its counter is 0, so setting twice leaves it at 1. The
    // lock keeps the test and the write together.
    if (!plat_fd_readable(signal_)) {
      uint64_t one = 1;
      [[maybe_unused]] ssize_t w = write(signal_, &one, sizeof one);
    }
  }
  void reset() {
    std::lock_guard<std::mutex> g(lock_);
    // Reading takes the whole counter back to 0. When it is already 0 the read fails at once,
    // because the eventfd is non-blocking; otherwise resetting an unset event would hang with the
    // lock held.
    uint64_t v;
    [[maybe_unused]] ssize_t r = read(signal_, &v, sizeof v);
  }
  int select(int fd, LONG mask) {
    std::lock_guard<std::mutex> g(lock_);
    // The old socket is removed first even if it is the same one, since epoll refuses to add a
    // descriptor twice. If the add below fails, no socket is selected any more.
    if (socket_ >= 0) epoll_ctl(epoll_, EPOLL_CTL_DEL, socket_, nullptr);
    socket_ = -1;
    if (mask == 0) return 0;
    epoll_event ev{};
    ev.events = epoll_bits(mask);
    ev.data.fd = fd;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) return errno;
    socket_ = fd;
    mask_ = mask;
    return 0;
  }
  LONG mask() {
    std::lock_guard<std::mutex> g(lock_);
    return mask_;
  }

 private:
  void close_all() {
    if (epoll_ >= 0) close(epoll_);
    if (signal_ >= 0) close(signal_);
    // The destructor runs this again after a failed set-up, and the -1 values keep it from closing
    // the descriptors twice.
    epoll_ = signal_ = -1;
  }
  int epoll_;
  int signal_;
  std::mutex lock_;
  // Borrowed, not owned: the caller's socket is never closed here.
  int socket_ = -1;
  LONG mask_ = 0;
};

// The shared pointer keeps the object alive for the length of a call, even if another thread
// closes the handle meanwhile.
std::shared_ptr<WsaEventObject> event_of(WSAEVENT e) { return plat_handle_as<WsaEventObject>(e); }

int fd_of_socket(SOCKET s) { return s > static_cast<SOCKET>(INT_MAX) ? -1 : static_cast<int>(s); }

}  // namespace

WSAEVENT WSACreateEvent() {
  auto obj = std::make_shared<WsaEventObject>();
  if (!obj->ok()) {
    SetLastError(WSAENOBUFS);
    return WSA_INVALID_EVENT;
  }
  return plat_handle_open(std::move(obj));
}

BOOL WSACloseEvent(WSAEVENT event) {
  // CloseHandle is reached only for a handle that resolves to one of these events.
  if (!event_of(event)) {
    SetLastError(WSA_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(event);
}

int WSAEventSelect(SOCKET s, WSAEVENT event, LONG mask) {
  auto e = event_of(event);
  if (!e) return wsa_fail(WSA_INVALID_HANDLE);
  // One unsupported bit refuses the whole request, and the earlier selection stays: FD_READ |
  // FD_WRITE fails with WSAEINVAL.
  if ((mask & ~kSupported) != 0) return wsa_fail(WSAEINVAL);
  int fd = fd_of_socket(s);
  if (fd < 0) return wsa_fail(WSAENOTSOCK);
  int err = e->select(fd, mask);
  if (err == EBADF) return wsa_fail(WSAENOTSOCK);
  if (err != 0) return wsa_fail(WSAEINVAL);
  return 0;
}

int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, WSANETWORKEVENTS* out) {
  // The event is optional: without one nothing is reset and all supported conditions are reported.
  auto e = event ? event_of(event) : nullptr;
  if (event != nullptr && !e) return wsa_fail(WSA_INVALID_HANDLE);
  if (out == nullptr) return wsa_fail(WSAEFAULT);
  int fd = fd_of_socket(s);
  if (fd < 0) return wsa_fail(WSAENOTSOCK);
  if (e) e->reset();
  *out = WSANETWORKEVENTS{};
  LONG mask = e ? e->mask() : kSupported;
  // The state is polled afresh without waiting, not taken from a record of past events, so a
  // condition that still holds is reported again.
  pollfd p{fd, POLLIN | POLLPRI | POLLRDHUP, 0};
  if (poll(&p, 1, 0) < 0) return wsa_fail(WSAENOTSOCK);
  if ((p.revents & POLLNVAL) != 0) return wsa_fail(WSAENOTSOCK);
  LONG got = 0;
  bool hung_up = (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
  if ((p.revents & POLLIN) != 0) got |= FD_READ;
  if ((p.revents & POLLPRI) != 0) got |= FD_OOB;
  if (hung_up) got |= FD_CLOSE;
  // Data followed by a close gives FD_READ | FD_CLOSE, and a mask of FD_READ alone cuts that to
  // FD_READ.
  out->lNetworkEvents = got & mask;
  return 0;
}

BOOL WSASetEvent(WSAEVENT event) {
  auto e = event_of(event);
  if (!e) {
    SetLastError(WSA_INVALID_HANDLE);
    return FALSE;
  }
  e->set();
  return TRUE;
}

BOOL WSAResetEvent(WSAEVENT event) {
  auto e = event_of(event);
  if (!e) {
    SetLastError(WSA_INVALID_HANDLE);
    return FALSE;
  }
  e->reset();
  return TRUE;
}
