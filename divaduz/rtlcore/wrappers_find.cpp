// Defaults of the find family (_findfirst, _findnext, _findclose and their
// wide and 64-bit-size forms) over platform's directory search.
//
// The pattern is a directory part and a name pattern as FindFirstFileA takes
// it: '*' any run, '?' any one character, "*.*" every name, a trailing ".*"
// also names without a dot. Names compare exactly: file names on this system
// are case-sensitive. A handle is the search's handle; -1 with ENOENT means
// nothing (more) matched.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "plat/dir.h"
#include "plat/error.h"
#include "plat/file.h"
#include "wrappers_internal.h"

namespace {

struct entry_info {
  unsigned attrib;
  int64_t created, accessed, written, size;
  std::string name;
};

// errno for the search's last error.
int find_errno(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
      return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY: return ENOMEM;
    default: return EINVAL;
  }
}

// Seconds since 1970 of a FILETIME (100 ns since 1601).
int64_t unix_seconds(const FILETIME& t) {
  const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  return (ticks - 116444736000000000LL) / 10000000LL;
}

void take(const WIN32_FIND_DATAA& d, entry_info* info) {
  // The run time's records know read-only and directory only.
  info->attrib = _A_NORMAL;
  if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) info->attrib |= _A_SUBDIR;
  if (d.dwFileAttributes & FILE_ATTRIBUTE_READONLY) info->attrib |= _A_RDONLY;
  info->created = unix_seconds(d.ftCreationTime);
  info->accessed = unix_seconds(d.ftLastAccessTime);
  info->written = unix_seconds(d.ftLastWriteTime);
  info->size = static_cast<int64_t>((static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow);
  info->name = d.cFileName;
}

HANDLE as_search(intptr_t handle) {
  if (handle == -1 || handle == 0) {
    errno = EINVAL;
    return nullptr;
  }
  return reinterpret_cast<HANDLE>(handle);
}

template <typename Rec>
bool fill_narrow(Rec* data, const entry_info& info, bool small_size) {
  if (small_size && info.size > UINT32_MAX) {
    errno = EOVERFLOW;
    return false;
  }
  data->attrib = info.attrib;
  data->time_create = info.created;
  data->time_access = info.accessed;
  data->time_write = info.written;
  data->size = static_cast<decltype(data->size)>(info.size);
  size_t n = std::min(info.name.size(), sizeof(data->name) - 1);
  std::memcpy(data->name, info.name.data(), n);
  data->name[n] = 0;
  return true;
}

template <typename Rec>
bool fill_wide(Rec* data, const entry_info& info, bool small_size) {
  std::u16string wide;
  if (!rtl_wrap::to_wide(info.name.c_str(), wide)) {
    errno = EILSEQ;
    return false;
  }
  if (small_size && info.size > UINT32_MAX) {
    errno = EOVERFLOW;
    return false;
  }
  data->attrib = info.attrib;
  data->time_create = info.created;
  data->time_access = info.accessed;
  data->time_write = info.written;
  data->size = static_cast<decltype(data->size)>(info.size);
  size_t n = std::min(wide.size(), sizeof(data->name) / sizeof(WCHAR) - 1);
  std::memcpy(data->name, wide.data(), n * sizeof(WCHAR));
  data->name[n] = 0;
  return true;
}

template <typename Rec, bool Wide>
bool fill(Rec* data, const entry_info& info, bool small_size) {
  return Wide ? fill_wide(data, info, small_size) : fill_narrow(data, info, small_size);
}

template <typename Rec, bool Wide>
intptr_t find_first(const char* pattern, Rec* data, bool small_size) {
  if (pattern == nullptr || *pattern == 0 || data == nullptr) {
    errno = EINVAL;
    return -1;
  }
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(pattern, &found);
  if (h == INVALID_HANDLE_VALUE) {
    errno = find_errno(GetLastError());
    return -1;
  }
  entry_info info;
  take(found, &info);
  if (!fill<Rec, Wide>(data, info, small_size)) {
    const int saved = errno;
    FindClose(h);
    errno = saved;
    return -1;
  }
  return reinterpret_cast<intptr_t>(h);
}

template <typename Rec, bool Wide>
int find_next(intptr_t handle, Rec* data, bool small_size) {
  HANDLE h = as_search(handle);
  if (h == nullptr) return -1;
  if (data == nullptr) {
    errno = EINVAL;
    return -1;
  }
  WIN32_FIND_DATAA found;
  if (!FindNextFileA(h, &found)) {
    errno = find_errno(GetLastError());
    return -1;
  }
  entry_info info;
  take(found, &info);
  return fill<Rec, Wide>(data, info, small_size) ? 0 : -1;
}

template <typename Rec>
intptr_t wfind_first(const WCHAR* pattern, Rec* data, bool small_size) {
  std::string p;
  if (!rtl_wrap::to_native(pattern, p)) {
    errno = pattern == nullptr ? EINVAL : EILSEQ;
    return -1;
  }
  return find_first<Rec, true>(p.c_str(), data, small_size);
}

}  // namespace

intptr_t btk_def_findfirst(const char* pattern, btk_finddata_t* data) {
  return find_first<btk_finddata_t, false>(pattern, data, true);
}
intptr_t btk_def_findfirsti64(const char* pattern, btk_finddata64_t* data) {
  return find_first<btk_finddata64_t, false>(pattern, data, false);
}
intptr_t btk_def_findfirst64(const char* pattern, btk_finddata64_t* data) {
  return find_first<btk_finddata64_t, false>(pattern, data, false);
}
int btk_def_findnext(intptr_t handle, btk_finddata_t* data) {
  return find_next<btk_finddata_t, false>(handle, data, true);
}
int btk_def_findnexti64(intptr_t handle, btk_finddata64_t* data) {
  return find_next<btk_finddata64_t, false>(handle, data, false);
}
int btk_def_findnext64(intptr_t handle, btk_finddata64_t* data) {
  return find_next<btk_finddata64_t, false>(handle, data, false);
}

intptr_t btk_def_wfindfirst(const WCHAR* pattern, btk_wfinddata_t* data) {
  return wfind_first(pattern, data, true);
}
intptr_t btk_def_wfindfirsti64(const WCHAR* pattern, btk_wfinddata64_t* data) {
  return wfind_first(pattern, data, false);
}
intptr_t btk_def_wfindfirst64(const WCHAR* pattern, btk_wfinddata64_t* data) {
  return wfind_first(pattern, data, false);
}
int btk_def_wfindnext(intptr_t handle, btk_wfinddata_t* data) {
  return find_next<btk_wfinddata_t, true>(handle, data, true);
}
int btk_def_wfindnexti64(intptr_t handle, btk_wfinddata64_t* data) {
  return find_next<btk_wfinddata64_t, true>(handle, data, false);
}
int btk_def_wfindnext64(intptr_t handle, btk_wfinddata64_t* data) {
  return find_next<btk_wfinddata64_t, true>(handle, data, false);
}

int btk_def_findclose(intptr_t handle) {
  HANDLE h = as_search(handle);
  if (h == nullptr) return -1;
  if (!FindClose(h)) {
    errno = EINVAL;
    return -1;
  }
  return 0;
}
