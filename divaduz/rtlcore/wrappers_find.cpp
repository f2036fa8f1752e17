// Defaults of the find family (_findfirst, _findnext, _findclose and their
// wide and 64-bit-size forms) over opendir and a wildcard match.
//
// The pattern is a directory part and a name pattern with '*' (any run) and
// '?' (any one character); "*.*" matches every name, as on Windows. Names
// compare exactly: file names on this system are case-sensitive. A handle is
// the address of the open search; -1 with ENOENT means nothing (more)
// matched.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>

#include "wrappers_internal.h"

namespace {

constexpr uint32_t kSearchMark = 0x46494E44;  // "FIND"

struct search {
  uint32_t mark;
  DIR* dir;
  std::string pattern;
};

bool wild_match(const char* pat, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != 0) {
    if (*pat == '*') {
      star = pat++;
      resume = name;
    } else if (*pat == '?' || *pat == *name) {
      ++pat;
      ++name;
    } else if (star != nullptr) {
      pat = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pat == '*') ++pat;
  return *pat == 0;
}

struct entry_info {
  unsigned attrib;
  int64_t created, accessed, written, size;
  std::string name;
};

// The next entry that matches, or false at the end (errno ENOENT).
bool next_match(search* s, entry_info* info) {
  for (;;) {
    errno = 0;
    struct dirent* d = readdir(s->dir);
    if (d == nullptr) {
      if (errno == 0) errno = ENOENT;
      return false;
    }
    if (!wild_match(s->pattern.c_str(), d->d_name)) continue;
    struct stat st;
    if (fstatat(dirfd(s->dir), d->d_name, &st, 0) != 0 &&
        fstatat(dirfd(s->dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;  // vanished meanwhile
    info->attrib = _A_NORMAL;
    if (S_ISDIR(st.st_mode)) info->attrib |= _A_SUBDIR;
    if ((st.st_mode & S_IWUSR) == 0) info->attrib |= _A_RDONLY;
    info->created = st.st_ctim.tv_sec;
    info->accessed = st.st_atim.tv_sec;
    info->written = st.st_mtim.tv_sec;
    info->size = st.st_size;
    info->name = d->d_name;
    return true;
  }
}

search* open_search(const char* pattern) {
  if (pattern == nullptr || *pattern == 0) {
    errno = EINVAL;
    return nullptr;
  }
  std::string full(pattern);
  size_t slash = full.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : full.substr(0, slash));
  std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
  if (name == "*.*") name = "*";
  if (name.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    if (errno == ENOTDIR) errno = ENOENT;
    return nullptr;
  }
  auto* s = new (std::nothrow) search{kSearchMark, d, std::move(name)};
  if (s == nullptr) {
    closedir(d);
    errno = ENOMEM;
  }
  return s;
}

search* as_search(intptr_t handle) {
  auto* s = reinterpret_cast<search*>(handle);
  if (handle == -1 || s == nullptr || s->mark != kSearchMark) {
    errno = EINVAL;
    return nullptr;
  }
  return s;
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

void close_search(search* s) {
  closedir(s->dir);
  s->mark = 0;
  delete s;
}

template <typename Rec, bool Wide>
intptr_t find_first(const char* pattern, Rec* data, bool small_size) {
  if (data == nullptr) {
    errno = EINVAL;
    return -1;
  }
  search* s = open_search(pattern);
  if (s == nullptr) return -1;
  entry_info info;
  if (!next_match(s, &info) ||
      !(Wide ? fill_wide(data, info, small_size) : fill_narrow(data, info, small_size))) {
    int saved = errno;
    close_search(s);
    errno = saved;
    return -1;
  }
  return reinterpret_cast<intptr_t>(s);
}

template <typename Rec, bool Wide>
int find_next(intptr_t handle, Rec* data, bool small_size) {
  search* s = as_search(handle);
  if (s == nullptr) return -1;
  if (data == nullptr) {
    errno = EINVAL;
    return -1;
  }
  entry_info info;
  if (!next_match(s, &info)) return -1;
  return (Wide ? fill_wide(data, info, small_size) : fill_narrow(data, info, small_size)) ? 0 : -1;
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
  search* s = as_search(handle);
  if (s == nullptr) return -1;
  close_search(s);
  return 0;
}
