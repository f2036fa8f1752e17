// Random bytes from the kernel.
#pragma once

#include <cstddef>

namespace plat {

/// Fills size bytes from the kernel's random source (getrandom), waiting
/// until its pool is ready. False only when the kernel cannot give them:
/// never a weaker source, never a partial fill reported as done.
[[nodiscard]] bool random_bytes(void* buffer, size_t size);

}  // namespace plat
