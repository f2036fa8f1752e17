// The system calls of file-system entries through the run-time wrapper
// table's Win32 file entries.
#include "btkfsentry_sys.h"

#include <cerrno>

#include "baselib/procutil.h"
#include "plat/error.h"
#include "plat/file.h"
#include "rtlcore/wrappers.h"

namespace fs_sys {

DWORD attributes(const char* path) { return btk_GetFileAttributesA(path); }

DWORD attributes_w(const char16_t* path) {
  // A null path is reported as a path not found, so callers that turn the last error into a status
  // have one to read.
  if (path == nullptr) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return kInvalidAttributes;
  }
  return btk_GetFileAttributesW(path);
}

bool set_attributes(const char* path, DWORD attributes) { return btk_SetFileAttributesA(path, attributes) != FALSE; }

bool set_attributes_w(const char16_t* path, DWORD attributes) {
  if (path == nullptr) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  return btk_SetFileAttributesW(path, attributes) != FALSE;
}

bool create_directory(const char* path) { return btk_CreateDirectoryA(path, nullptr) != FALSE; }

bool delete_file(const char* path) { return btk_DeleteFileA(path) != FALSE; }

bool remove_directory(const char* path) { return btk_RemoveDirectoryA(path) != FALSE; }

bool copy_file(const char* from, const char* to) { return btk_CopyFileA(from, to, FALSE) != FALSE; }

bool executable(const char* path) {
  btk_stat64_t st{};
  // Directories are ruled out first, since their execute bits mean permission to enter, not to
  // run.
  if (btk_stat64(path, &st) != 0 || (st.mode & _S_IFMT) == _S_IFDIR) return false;
  // The mask 0111 finds an execute bit for owner, group or others: 0644 has none, 0744 has the
  // owner's. The access call then asks whether this process may use it.
  return (st.mode & 0111) != 0 && btk_access(path, 1) == 0;
}

bool create_unique(const char* directory, const char* prefix, btkString* out) {
  char name[MAX_PATH];
  // The 0 makes the call choose a number and create the file itself; any other number would only
  // build a name.
  if (btk_GetTempFileNameA(directory, prefix != nullptr ? prefix : "", 0, name) == 0) return false;
  *out = name;
  return true;
}

bool open_and_close(const char* path) {
  HANDLE h = btk_CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFile signals failure with INVALID_HANDLE_VALUE, not with null.
  if (h == INVALID_HANDLE_VALUE) return false;
  return btk_CloseHandle(h) != FALSE;
}

bool attributes_ex(const char16_t* path, entry_info* out) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path == nullptr) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // A failure leaves out untouched.
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
  int64_t seconds = 0;
  // The file systems here keep their times in UTC; no volume needs the
  // local-time conversion.
  btk_filetime_to_seconds(&data.ftLastWriteTime, &seconds, false);
  out->mtime = seconds;
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High
  // 1 and low 5 give 4294967301 bytes.
  out->size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  out->attributes = data.dwFileAttributes;
  return true;
}

}  // namespace fs_sys
