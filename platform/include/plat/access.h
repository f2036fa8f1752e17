// The kernel's own access check for the effective user.
#pragma once

#include "plat/types.h"

namespace plat {

/// Whether the effective user may write (`write`) or read the file or
/// directory: permission bits, access lists and read-only mounts decide, as
/// they do for an open. FALSE with the last error when not (a missing file
/// included).
BOOL effective_access(LPCWSTR path, bool write);

}  // namespace plat
