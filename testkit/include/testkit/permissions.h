// Whether file permissions hold this process back.
#pragma once

#include <filesystem>
#include <fstream>

#include "testkit/tempdir.h"

namespace zvt {

/// True when a file without write permission cannot be opened for writing
/// (false for a superuser); asked of a scratch file, so it answers for the
/// file systems tests write to.
bool permissions_hold();

}  // namespace zvt
