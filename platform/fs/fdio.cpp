// Descriptor I/O over read, write and lseek.
#include "plat/fdio.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace plat {

// A signal that arrives before any data makes read fail with EINTR, so the call is repeated; 0 is
// end of input, and -1 leaves errno set.
long read_descriptor(int fd, void* buffer, size_t n) {
  for (;;) {
    ssize_t got = read(fd, buffer, n);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

// Bytes already written are reported even when a later write fails, so a result below n is a short
// write and -1 means nothing went out.
long write_descriptor(int fd, const void* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t put = write(fd, static_cast<const char*>(buffer) + done, n - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<long>(done) : -1;
    }
    if (put == 0) break;
    done += static_cast<size_t>(put);
  }
  return static_cast<long>(done);
}

int wait_readable(const int* fds, int count, int timeout_ms, int* ready) {
  if (count < 0 || (count > 0 && (fds == nullptr || ready == nullptr))) {
    errno = EINVAL;
    return -1;
  }
  std::vector<pollfd> polled(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) polled[static_cast<size_t>(i)] = pollfd{fds[i], POLLIN, 0};
  // Every negative timeout becomes -1, poll's wait without limit.
  const int n = poll(polled.data(), static_cast<nfds_t>(count), timeout_ms < 0 ? -1 : timeout_ms);
  if (n <= 0) return n;
  int found = 0;
  for (int i = 0; i < count; ++i) {
    const short got = polled[static_cast<size_t>(i)].revents;
    if (got & POLLNVAL) {
      errno = EBADF;
      return -1;
    }
    // Hang-up and error count as readable, since a read then returns at once instead of waiting.
    ready[i] = (got & (POLLIN | POLLHUP | POLLERR)) != 0 ? 1 : 0;
    found += ready[i];
  }
  return found;
}

// poll ignores entries with a negative descriptor, so they are left out and the rest packed in
// order.
int polled_descriptors(const struct pollfd* list, int count, int* out, int max) {
  int n = 0;
  for (int i = 0; list != nullptr && i < count && n < max; ++i)
    if (list[i].fd >= 0) out[n++] = list[i].fd;
  return n;
}

bool descriptor_waits(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags != -1 && (flags & O_NONBLOCK) == 0;
}

int64_t seek_descriptor(int fd, int64_t offset, int whence) {
  // Any whence but 0 and 1 counts from the end.
  const int how = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
  return static_cast<int64_t>(lseek(fd, static_cast<off_t>(offset), how));
}

}  // namespace plat
