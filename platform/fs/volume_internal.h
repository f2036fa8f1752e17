// Private to platform/: the mount table.
#pragma once

#include <optional>
#include <string>

struct PlatMount {
  std::string mount_point;  // decoded, no trailing '/' (except "/")
  std::string fs_type;
  std::string source;
};

/// The mount in force at exactly this mount point (the last one listed
/// there); nothing when the path is not one.
std::optional<PlatMount> plat_mount_at(const std::string& mount_point);
/// The mount that holds an absolute, resolved path: the longest mount point
/// that is a prefix of it.
std::optional<PlatMount> plat_mount_holding(const std::string& path);
/// The path without trailing '/' ("/" stays).
std::string plat_strip_trailing_slashes(std::string path);
/// Whether a statfs file-system magic is a network file system.
bool plat_fs_is_remote(unsigned long magic);
