// Reading, writing and positioning C run-time descriptors.
#pragma once

#include <cstddef>
#include <cstdint>

struct pollfd;

namespace plat {

/// Up to n bytes; the count read (0 at the end), -1 with errno. Retries
/// after EINTR.
long read_descriptor(int fd, void* buffer, size_t n);
/// All n bytes unless the system stops early; the count written, -1 with
/// errno. Retries after EINTR.
long write_descriptor(int fd, const void* buffer, size_t n);
/// Waits up to timeout_ms milliseconds (-1: for ever) until one of count
/// descriptors can be read without blocking (data, its end, or an error
/// waiting); ready[i] is then 1 for each such descriptor and 0 for the
/// others. The number ready, 0 on the time-out, -1 with errno (EINTR when a
/// signal came, EBADF for a descriptor that is not open). Not retried
/// after EINTR: the caller decides.
int wait_readable(const int* fds, int count, int timeout_ms, int* ready);
/// The descriptors of a system poll list (struct pollfd, as libraries
/// such as libtirpc keep their own), in its order, at most max into out;
/// entries below 0 are empty and left out. The number written.
int polled_descriptors(const struct pollfd* list, int count, int* out, int max);
/// Whether reads of the descriptor wait for input (O_NONBLOCK clear);
/// false too for a descriptor that is not open.
bool descriptor_waits(int fd);
/// Moves the position (whence 0 from the start, 1 from here, 2 from the
/// end); the new position, -1 with errno.
int64_t seek_descriptor(int fd, int64_t offset, int whence);

}  // namespace plat
