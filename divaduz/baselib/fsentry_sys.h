// Private to the base library: the system calls of file-system entries, in
// the Win32 terms the entry operations are written in (attributes, create,
// delete, copy), made of the run-time wrapper table's C run-time functions.
// Failures leave the Win32 error of their errno in the calling thread's
// last error, so that btk_fs_status_from_last_error maps them.
#pragma once

#include <cstdint>

#include "baselib/btkstring.h"
#include "plat/types.h"

namespace fs_sys {

constexpr DWORD kInvalidAttributes = 0xFFFFFFFFu;
constexpr DWORD kReadOnly = 0x01;
constexpr DWORD kDirectory = 0x10;
constexpr DWORD kNormal = 0x80;

/// GetFileAttributes: kInvalidAttributes on failure.
DWORD attributes(const char* path);
DWORD attributes_w(const char16_t* path);
/// SetFileAttributes: only the read-only bit means anything here.
bool set_attributes(const char* path, DWORD attributes);
bool set_attributes_w(const char16_t* path, DWORD attributes);
bool create_directory(const char* path);
bool delete_file(const char* path);
/// Deletes a file or a symbolic link, never what a link points to; false
/// with *is_directory set when path is a real directory.
bool unlink_entry(const char* path, bool* is_directory);
bool remove_directory(const char* path);
/// Copies the bytes and the permissions; an existing destination is
/// replaced. Copying a file onto itself fails (sharing violation).
bool copy_file(const char* from, const char* to);
/// Whether the file may be run (an execute permission).
bool executable(const char* path);
/// Creates name exclusively in directory (prefix plus random characters);
/// the created file's path goes to out. The caller deletes it.
bool create_unique(const char* directory, char separator, const char* prefix, btkString* out);

struct stat_info {
  int64_t mtime;
  uint64_t size;
  bool directory;
};
bool stat_w(const char16_t* path, stat_info* out);

}  // namespace fs_sys
