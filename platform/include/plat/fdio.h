// Reading, writing and positioning C run-time descriptors.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

/// Up to n bytes; the count read (0 at the end), -1 with errno. Retries
/// after EINTR.
long read_descriptor(int fd, void* buffer, size_t n);
/// All n bytes unless the system stops early; the count written, -1 with
/// errno. Retries after EINTR.
long write_descriptor(int fd, const void* buffer, size_t n);
/// Moves the position (whence 0 from the start, 1 from here, 2 from the
/// end); the new position, -1 with errno.
int64_t seek_descriptor(int fd, int64_t offset, int whence);

}  // namespace plat
