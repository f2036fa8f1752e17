// Random bytes through getrandom(2).
#include "plat/random.h"

#include <sys/random.h>

#include <cerrno>

namespace plat {

bool random_bytes(void* buffer, size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  if (out == nullptr) return size == 0;
  size_t done = 0;
  while (done < size) {
    // Large requests come back short when a signal arrives: go on.
    ssize_t got = getrandom(out + done, size - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace plat
