// Directory enumeration and file modification times for the file-system
// entry information and directory lists.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "baselib/procutil.h"
#include "intl/utf8.h"
#include "plat/time.h"
#include "rtlcore/memmgr.h"

namespace {

constexpr int64_t kEpochDifference = 116444736000000000LL;  // 1601 to 1970 in 100 ns

}  // namespace

bool btk_dir_open(btk_dir_state* dir, const char* path) {
  if (dir == nullptr) return false;
  dir->handle = -1;
  dir->pending = 0;
  if (path == nullptr || path[0] == 0) return false;
  std::string pattern(path);
  if (pattern.back() != '/') pattern += '/';
  pattern += '*';
  errno = 0;
  intptr_t h = btk_findfirst64(pattern.c_str(), &dir->data);
  if (h == -1) {
    // Nothing to list in a directory that exists is a search that has
    // ended, not a failure.
    btk_stat64_t st{};
    if (errno != ENOENT || btk_stat64(path, &st) != 0 || (st.mode & _S_IFMT) != _S_IFDIR) return false;
    dir->pending = 1;
    return true;
  }
  dir->handle = h;
  dir->pending = 1;
  return true;
}

int btk_dir_next(btk_dir_state* dir) {
  if (dir == nullptr) return 1;
  if (dir->pending) {
    dir->pending = 0;
    return dir->handle == -1 ? 2 : 0;
  }
  if (dir->handle == -1) return 2;
  errno = 0;
  if (btk_findnext64(dir->handle, &dir->data) == 0) return 0;
  return errno == ENOENT ? 2 : 1;
}

const char* btk_dir_entry_name(btk_dir_state* dir) { return dir != nullptr ? dir->data.name : nullptr; }

void btk_dir_close(btk_dir_state* dir) {
  if (dir == nullptr) return;
  if (dir->handle != -1) btk_findclose(dir->handle);
  dir->handle = -1;
  dir->pending = 0;
}

BOOL btk_handle_close(HANDLE handle) { return btk_CloseHandle(handle); }

// The file systems of this system all keep their times in UTC, so the
// seconds of the wide stat are the answer; there is no local-time volume to
// convert from.
bool btk_file_mtime(const char* path, int64_t* seconds) {
  if (path == nullptr || seconds == nullptr) return false;
  WCHAR* wide = btk_native_to_wide_dup(path);
  if (wide == nullptr) return false;
  btk_stat64_t st{};
  int rc = btk_wstat64(wide, &st);
  freemem(wide);
  if (rc != 0) return false;
  *seconds = st.mtime;
  return true;
}

bool btk_stat_mtime(const char* path, btk_stat64_t* data) {
  if (path == nullptr || data == nullptr || btk_stat64(path, data) != 0) return false;
  int64_t seconds = 0;
  if (btk_file_mtime(path, &seconds)) data->mtime = seconds;
  return true;
}

bool btk_filetime_to_seconds(const FILETIME* time, int64_t* seconds, bool local) {
  if (seconds == nullptr) return false;
  *seconds = -1;
  if (time == nullptr) return false;
  int64_t value = static_cast<int64_t>(uint64_t{time->dwHighDateTime} << 32 | time->dwLowDateTime);
  if (!local) {
    // Whole 64 bits: a 32-bit count would turn times before 1970 or after
    // 2106 into nonsense.
    *seconds = (value - kEpochDifference) / 10000000;
    return true;
  }
  SYSTEMTIME st;
  if (FileTimeToSystemTime(time, &st) == 0) return false;
  struct tm parts{};
  parts.tm_year = st.wYear > 1900 ? st.wYear - 1900 : st.wYear;
  parts.tm_mon = st.wMonth - 1;
  parts.tm_mday = st.wDay;
  parts.tm_hour = st.wHour;
  parts.tm_min = st.wMinute;
  parts.tm_sec = st.wSecond;
  parts.tm_isdst = -1;
  const int64_t t = plat::local_seconds(parts);
  if (t == -1) return false;
  *seconds = t;
  return true;
}
