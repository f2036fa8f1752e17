// Private to the base library: the system calls of file-system entries,
// the run-time wrapper table's Win32 file entries (the narrow ones choose
// the wide system call in Unicode mode). Failures leave the Win32 error in
// the calling thread's last error, for btk_fs_status_from_last_error. The
// table is also where tests inject faults.
#pragma once

#include <cstdint>

#include "baselib/btkstring.h"
#include "plat/types.h"

namespace fs_sys {

constexpr DWORD kInvalidAttributes = 0xFFFFFFFFu;
constexpr DWORD kReadOnly = 0x01;
constexpr DWORD kDirectory = 0x10;
constexpr DWORD kNormal = 0x80;
/// A symbolic link (never followed by the attribute calls for this bit).
constexpr DWORD kReparsePoint = 0x400;

/// GetFileAttributesA / W: kInvalidAttributes on failure.
DWORD attributes(const char* path);
DWORD attributes_w(const char16_t* path);
/// SetFileAttributesA / W: only the read-only bit means anything here.
bool set_attributes(const char* path, DWORD attributes);
bool set_attributes_w(const char16_t* path, DWORD attributes);
/// CreateDirectoryA, DeleteFileA (a link goes, never what it names),
/// RemoveDirectoryA (a link to a directory goes itself).
bool create_directory(const char* path);
bool delete_file(const char* path);
bool remove_directory(const char* path);
/// CopyFileA, an existing destination replaced. Copying a file onto itself
/// fails (sharing violation).
bool copy_file(const char* from, const char* to);
/// Whether the file may be run (an execute permission): programs here have
/// no extension to tell.
bool executable(const char* path);
/// GetTempFileNameA: a unique name in directory, created empty (never an
/// existing one) and handed out in out; the caller deletes it.
bool create_unique(const char* directory, const char* prefix, btkString* out);
/// Opens an existing file for reading and writing with no sharing and closes
/// it again: true when both succeeded.
bool open_and_close(const char* path);

struct entry_info {
  int64_t mtime;  // seconds since 1970, UTC
  uint64_t size;
  DWORD attributes;
};
/// GetFileAttributesExW.
bool attributes_ex(const char16_t* path, entry_info* out);

}  // namespace fs_sys
