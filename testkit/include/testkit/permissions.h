// Whether file permissions hold this process back.
#pragma once

#include <filesystem>
#include <fstream>

#include "testkit/tempdir.h"

namespace zvt {

/// True when a file without write permission cannot be opened for writing
/// (false for a superuser); asked of a scratch file, so it answers for the
/// file systems tests write to.
inline bool permissions_hold() {
  const TempDir dir("perm");
  const std::string locked = dir.file("locked");
  dir.write("locked", "");
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
  const bool held = !std::ofstream(locked, std::ios::app).is_open();
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  return held;
}

}  // namespace zvt
