// Descriptor I/O over read, write and lseek.
#include "plat/fdio.h"

#include <unistd.h>

#include <cerrno>

namespace plat {

long read_descriptor(int fd, void* buffer, size_t n) {
  for (;;) {
    ssize_t got = read(fd, buffer, n);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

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

int64_t seek_descriptor(int fd, int64_t offset, int whence) {
  const int how = whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END;
  return static_cast<int64_t>(lseek(fd, static_cast<off_t>(offset), how));
}

}  // namespace plat
