// Anonymous pipes over pipe2(2), and PeekNamedPipe through tee(2), which
// copies what waits in a pipe without taking it.
#include "plat/pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file_internal.h"
#include "plat/error.h"
#include "plat/handle.h"

BOOL CreatePipe(HANDLE* read_end, HANDLE* write_end, LPSECURITY_ATTRIBUTES sa, DWORD) {
  if (read_end == nullptr || write_end == nullptr) return plat_fail(ERROR_INVALID_PARAMETER);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return plat_fail_errno();
  HANDLE r = plat_fd_handle(fds[0], FdObject::Kind::pipe, FdObject::kRead);
  if (r == nullptr) {
    close(fds[1]);
    return FALSE;
  }
  HANDLE w = plat_fd_handle(fds[1], FdObject::Kind::pipe, FdObject::kWrite);
  if (w == nullptr) {
    DWORD error = GetLastError();
    CloseHandle(r);
    return plat_fail(error);
  }
  if (sa != nullptr && sa->bInheritHandle) {
    plat_handle_set_inherit(r, true);
    plat_handle_set_inherit(w, true);
  }
  *read_end = r;
  *write_end = w;
  return TRUE;
}

namespace {

constexpr DWORD kPeekMax = 64 * 1024;

// Copies up to `size` waiting bytes of the pipe `fd` into buffer, leaving
// them in the pipe; -1 with errno on failure.
ssize_t peek(int fd, void* buffer, size_t size) {
  int scratch[2];
  if (pipe2(scratch, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  ssize_t n = tee(fd, scratch[1], size, SPLICE_F_NONBLOCK);
  if (n == -1 && errno == EAGAIN) n = 0;
  ssize_t got = 0;
  while (n > 0 && got < n) {
    ssize_t r = read(scratch[0], static_cast<char*>(buffer) + got, static_cast<size_t>(n - got));
    if (r <= 0) break;
    got += r;
  }
  int err = errno;
  close(scratch[0]);
  close(scratch[1]);
  errno = err;
  return n < 0 ? -1 : got;
}

}  // namespace

BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD size, LPDWORD read, LPDWORD available, LPDWORD left) {
  auto o = plat_fd_object(pipe);
  if (!o) return FALSE;
  struct stat st;
  if (fstat(o->io_fd(), &st) != 0) return plat_fail_errno();
  if (!S_ISFIFO(st.st_mode)) return plat_fail(ERROR_INVALID_FUNCTION);
  if (!o->can_read()) return plat_fail(ERROR_ACCESS_DENIED);
  int waiting = 0;
  if (ioctl(o->io_fd(), FIONREAD, &waiting) != 0) return plat_fail_errno();
  if (waiting == 0) {
    pollfd p{o->io_fd(), POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLHUP)) return plat_fail(ERROR_BROKEN_PIPE);
  }
  DWORD copied = 0;
  if (buffer != nullptr && size > 0 && waiting > 0) {
    DWORD want = size < kPeekMax ? size : kPeekMax;
    ssize_t n = peek(o->io_fd(), buffer, want);
    if (n < 0) return plat_fail_errno();
    copied = static_cast<DWORD>(n);
  }
  if (read != nullptr) *read = copied;
  if (available != nullptr) *available = static_cast<DWORD>(waiting);
  if (left != nullptr) *left = 0;
  return TRUE;
}

namespace plat {

int pipe_descriptor(HANDLE pipe) {
  auto o = plat_fd_object(pipe);
  if (!o) return -1;
  if (o->kind() != FdObject::Kind::pipe) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return -1;
  }
  return o->io_fd();
}

HANDLE pipe_from_descriptor(int fd) {
  struct stat st;
  const int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
  if (flags < 0 || fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
    plat_fail(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  const int mode = flags & O_ACCMODE;
  const unsigned rights = mode == O_RDONLY ? FdObject::kRead : mode == O_WRONLY ? FdObject::kWrite
                                                                                : FdObject::kRead | FdObject::kWrite;
  return plat_fd_handle(fd, FdObject::Kind::pipe, rights);
}

FILE* stream_over_descriptor(int fd, bool writing) {
  const int copy = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  FILE* stream = copy >= 0 ? fdopen(copy, writing ? "w" : "r") : nullptr;
  if (stream == nullptr) {
    if (copy >= 0) close(copy);
    SetLastError(ERROR_INVALID_HANDLE);
  }
  return stream;
}

}  // namespace plat
