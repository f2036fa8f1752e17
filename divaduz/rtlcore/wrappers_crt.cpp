// Defaults of the C run-time functions that take names, paths, environment
// text and streams, their wide forms, and the time and descriptor calls.
//
// These are the C run time's own functions over platform/ and the C library: flags and
// records keep the Windows run time's values (_O_CREAT is 0x100, stat fills
// btk_stat_t) and are translated here. Wide names are converted to native
// text (UTF-8); one that cannot be fails with EILSEQ. Share modes have no
// meaning on this system and are ignored.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "plat/crtfile.h"
#include "plat/env.h"
#include "plat/error.h"
#include "plat/text.h"
#include "plat/time.h"
#include "wrappers_internal.h"

namespace rtl_wrap {

// Names are bytes: those that are not UTF-8 cross as U+DC80-U+DCFF.
bool to_native(const WCHAR* text, std::string& out) {
  if (text == nullptr) return false;
  return plat::name_to_bytes(std::u16string_view(text), out);
}

bool to_wide(const char* text, std::u16string& out) {
  if (text == nullptr) return false;
  out = plat::name_to_utf16(std::string_view(text));
  return true;
}

size_t wide_len(const WCHAR* text) { return text == nullptr ? 0 : std::char_traits<WCHAR>::length(text); }

WCHAR* wide_dup_malloc(const std::u16string& text) {
  auto* p = static_cast<WCHAR*>(std::malloc((text.size() + 1) * sizeof(WCHAR)));
  if (p == nullptr) {
    errno = ENOMEM;
    return nullptr;
  }
  std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return p;
}

}  // namespace rtl_wrap

using rtl_wrap::to_native;
using rtl_wrap::to_wide;

namespace {

// Converts a wide name for a narrow call; false (errno EILSEQ or EINVAL) when
// it cannot be.
bool native_arg(const WCHAR* text, std::string& out) {
  if (text == nullptr) {
    errno = EINVAL;
    return false;
  }
  if (!to_native(text, out)) {
    errno = EILSEQ;
    return false;
  }
  return true;
}

int open_file(const char* path, int flags, int permission) {
  plat::OpenMode mode;
  switch (flags & (_O_WRONLY | _O_RDWR)) {
    case _O_RDONLY: break;
    case _O_WRONLY: mode.read = false; mode.write = true; break;
    case _O_RDWR: mode.write = true; break;
    default: errno = EINVAL; return -1;
  }
  mode.append = (flags & _O_APPEND) != 0;
  mode.create = (flags & _O_CREAT) != 0;
  mode.truncate = (flags & _O_TRUNC) != 0;
  mode.exclusive = (flags & _O_EXCL) != 0;
  mode.no_inherit = (flags & _O_NOINHERIT) != 0;
  mode.temporary = (flags & _O_TEMPORARY) != 0;
  return plat::open_descriptor(path, mode, permission);
}

template <typename Rec>
int fill_stat(const char* path, Rec* data, bool small_size) {
  if (path == nullptr || data == nullptr) {
    errno = EINVAL;
    return -1;
  }
  plat::FileStatus st;
  if (plat::file_status(path, st) != 0) return -1;
  if (small_size && st.size > INT32_MAX) {
    errno = EOVERFLOW;  // the size does not fit the record
    return -1;
  }
  *data = Rec{};
  data->dev = static_cast<uint32_t>(st.device);
  data->ino = st.inode;
  data->mode = static_cast<uint16_t>(st.mode);
  data->nlink = st.links;
  data->uid = st.user;
  data->gid = st.group;
  data->rdev = static_cast<uint32_t>(st.special_device);
  data->size = static_cast<decltype(data->size)>(st.size);
  data->atime = st.accessed;
  data->mtime = st.modified;
  data->ctime = st.changed;
  return 0;
}

// Values handed out by wgetenv stay valid for the life of the process: a
// caller may still hold one after the variable changed.
std::mutex g_wenv_mutex;
std::map<std::string, std::deque<std::u16string>> g_wenv;

char* getcwd_into(char* buffer, int size) {
  if (buffer != nullptr && size <= 0) {
    errno = EINVAL;
    return nullptr;
  }
  const auto cwd = plat::working_directory();
  if (!cwd) return nullptr;
  const size_t need = cwd->size() + 1;
  if (buffer == nullptr) {
    buffer = static_cast<char*>(std::malloc(size > 0 && static_cast<size_t>(size) > need ? static_cast<size_t>(size) : need));
    if (buffer == nullptr) {
      errno = ENOMEM;
      return nullptr;
    }
  } else if (need > static_cast<size_t>(size)) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(buffer, cwd->c_str(), need);
  return buffer;
}

WCHAR* wgetcwd_into(WCHAR* buffer, int size) {
  const auto cwd = plat::working_directory();
  if (!cwd) return nullptr;
  std::u16string wide;
  if (!to_wide(cwd->c_str(), wide)) {
    errno = EILSEQ;
    return nullptr;
  }
  if (buffer == nullptr) {
    size_t units = wide.size() + 1;
    if (size > 0 && static_cast<size_t>(size) > units) units = static_cast<size_t>(size);
    auto* p = static_cast<WCHAR*>(std::calloc(units, sizeof(WCHAR)));
    if (p == nullptr) {
      errno = ENOMEM;
      return nullptr;
    }
    std::memcpy(p, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    return p;
  }
  if (size <= 0) {
    errno = EINVAL;
    return nullptr;
  }
  if (wide.size() + 1 > static_cast<size_t>(size)) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return buffer;
}

}  // namespace

// ---- narrow names -----------------------------------------------------------

// There are no drives: only drive 0, the current one, has a directory.
char* btk_def_getdcwd(int drive, char* buffer, int size) {
  if (drive != 0) {
    errno = EACCES;
    return nullptr;
  }
  return getcwd_into(buffer, size);
}
char* btk_def_getcwd(char* buffer, int size) { return getcwd_into(buffer, size); }

int btk_def_open(const char* path, int flags, int permission) { return open_file(path, flags, permission); }
int btk_def_sopen(const char* path, int flags, int, int permission) {
  return open_file(path, flags, permission);
}
int btk_def_creat(const char* path, int permission) {
  return open_file(path, _O_CREAT | _O_TRUNC | _O_WRONLY, permission);
}

int btk_def_mkdir(const char* path) { return plat::make_directory(path); }
int btk_def_rmdir(const char* path) { return plat::remove_directory(path); }
int btk_def_chdir(const char* path) { return plat::change_directory(path); }
int btk_def_access(const char* path, int mode) { return plat::check_access(path, mode); }
int btk_def_chmod(const char* path, int permission) { return plat::change_permissions(path, permission); }
int btk_def_unlink(const char* path) { return plat::remove_file(path); }
int btk_def_remove(const char* path) { return plat::remove_name(path); }
int btk_def_rename(const char* from, const char* to) { return plat::rename_name(from, to); }

int btk_def_stat(const char* path, btk_stat_t* data) { return fill_stat(path, data, true); }
int btk_def_stati64(const char* path, btk_stat64_t* data) { return fill_stat(path, data, false); }
int btk_def_stat64(const char* path, btk_stat64_t* data) { return fill_stat(path, data, false); }

int btk_def_utime(const char* path, btk_utimbuf_t* times) {
  if (times == nullptr) return plat::set_file_times(path, nullptr);
  const int64_t both[2] = {static_cast<int64_t>(times->actime), static_cast<int64_t>(times->modtime)};
  return plat::set_file_times(path, &both);
}
int btk_def_utime64(const char* path, btk_utimbuf_t* times) { return btk_def_utime(path, times); }

char* btk_def_getenv(const char* name) { return const_cast<char*>(plat::environment_storage(name)); }

// "NAME=value" sets, "NAME=" removes; the text is copied, as the Windows run
// time does, so the caller's buffer may go away afterwards.
int btk_def_putenv(const char* assignment) {
  const char* eq = assignment == nullptr ? nullptr : std::strchr(assignment, '=');
  if (eq == nullptr || eq == assignment) {
    errno = EINVAL;
    return -1;
  }
  std::string name(assignment, static_cast<size_t>(eq - assignment));
  if (SetEnvironmentVariableA(name.c_str(), eq[1] == 0 ? nullptr : eq + 1)) return 0;
  errno = GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? ENOMEM : EINVAL;
  return -1;
}

// Streams opened by name are not inherited by the programs the process
// starts: the C library's 'e', placed right after the access letter so that
// a ",ccs=" suffix stays last. A redirection (freopen) keeps its descriptor.
static std::string not_inherited(const char* mode) {
  std::string m = mode;
  if (!m.empty() && m.find('e') == std::string::npos) m.insert(1, 1, 'e');
  return m;
}

FILE* btk_def_fopen(const char* path, const char* mode) {
  return plat::open_file_stream(path, mode != nullptr ? not_inherited(mode).c_str() : nullptr);
}
FILE* btk_def_freopen(const char* path, const char* mode, FILE* stream) {
  return plat::reopen_stream(path, mode, stream);
}
FILE* btk_def_fdopen(int fd, const char* mode) { return plat::open_stream(fd, mode); }
FILE* btk_def_fsopen(const char* path, const char* mode, int) { return btk_def_fopen(path, mode); }
int btk_def_fclose(FILE* stream) { return std::fclose(stream); }
FILE* btk_def_tmpfile() { return plat::temporary_stream(); }

// ---- wide names -------------------------------------------------------------

int btk_def_waccess(const WCHAR* path, int mode) {
  std::string p;
  return native_arg(path, p) ? btk_def_access(p.c_str(), mode) : -1;
}
int btk_def_wchmod(const WCHAR* path, int permission) {
  std::string p;
  return native_arg(path, p) ? btk_def_chmod(p.c_str(), permission) : -1;
}
int btk_def_wmkdir(const WCHAR* path) {
  std::string p;
  return native_arg(path, p) ? btk_def_mkdir(p.c_str()) : -1;
}
int btk_def_wrmdir(const WCHAR* path) {
  std::string p;
  return native_arg(path, p) ? btk_def_rmdir(p.c_str()) : -1;
}
int btk_def_wchdir(const WCHAR* path) {
  std::string p;
  return native_arg(path, p) ? btk_def_chdir(p.c_str()) : -1;
}
WCHAR* btk_def_wgetcwd(WCHAR* buffer, int size) { return wgetcwd_into(buffer, size); }
WCHAR* btk_def_wgetdcwd(int drive, WCHAR* buffer, int size) {
  if (drive != 0) {
    errno = EACCES;
    return nullptr;
  }
  return wgetcwd_into(buffer, size);
}
int btk_def_wcreat(const WCHAR* path, int permission) {
  std::string p;
  return native_arg(path, p) ? btk_def_creat(p.c_str(), permission) : -1;
}
int btk_def_wopen(const WCHAR* path, int flags, int permission) {
  std::string p;
  return native_arg(path, p) ? open_file(p.c_str(), flags, permission) : -1;
}
int btk_def_wsopen(const WCHAR* path, int flags, int, int permission) {
  std::string p;
  return native_arg(path, p) ? open_file(p.c_str(), flags, permission) : -1;
}
int btk_def_wrename(const WCHAR* from, const WCHAR* to) {
  std::string f, t;
  return native_arg(from, f) && native_arg(to, t) ? btk_def_rename(f.c_str(), t.c_str()) : -1;
}
int btk_def_wremove(const WCHAR* path) {
  std::string p;
  return native_arg(path, p) ? btk_def_remove(p.c_str()) : -1;
}
int btk_def_wunlink(const WCHAR* path) {
  std::string p;
  return native_arg(path, p) ? btk_def_unlink(p.c_str()) : -1;
}
int btk_def_wstat(const WCHAR* path, btk_stat_t* data) {
  std::string p;
  return native_arg(path, p) ? btk_def_stat(p.c_str(), data) : -1;
}
int btk_def_wstati64(const WCHAR* path, btk_stat64_t* data) {
  std::string p;
  return native_arg(path, p) ? btk_def_stat64(p.c_str(), data) : -1;
}
int btk_def_wstat64(const WCHAR* path, btk_stat64_t* data) { return btk_def_wstati64(path, data); }
int btk_def_wutime(const WCHAR* path, btk_utimbuf_t* times) {
  std::string p;
  return native_arg(path, p) ? btk_def_utime(p.c_str(), times) : -1;
}
int btk_def_wutime64(const WCHAR* path, btk_utimbuf_t* times) { return btk_def_wutime(path, times); }

WCHAR* btk_def_wgetenv(const WCHAR* name) {
  std::string n;
  if (!native_arg(name, n)) return nullptr;
  const char* value = plat::environment_storage(n.c_str());
  if (value == nullptr) return nullptr;
  std::u16string wide;
  if (!to_wide(value, wide)) {
    errno = EILSEQ;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_wenv_mutex);
  auto& kept = g_wenv[n];
  if (kept.empty() || kept.back() != wide) kept.push_back(std::move(wide));
  return kept.back().data();
}
int btk_def_wputenv(const WCHAR* assignment) {
  std::string a;
  return native_arg(assignment, a) ? btk_def_putenv(a.c_str()) : -1;
}

FILE* btk_def_wfopen(const WCHAR* path, const WCHAR* mode) {
  std::string p, m;
  return native_arg(path, p) && native_arg(mode, m) ? btk_def_fopen(p.c_str(), m.c_str()) : nullptr;
}
FILE* btk_def_wfsopen(const WCHAR* path, const WCHAR* mode, int) { return btk_def_wfopen(path, mode); }
FILE* btk_def_wfreopen(const WCHAR* path, const WCHAR* mode, FILE* stream) {
  std::string p, m;
  return native_arg(path, p) && native_arg(mode, m) ? plat::reopen_stream(p.c_str(), m.c_str(), stream) : nullptr;
}
FILE* btk_def_wfdopen(int fd, const WCHAR* mode) {
  std::string m;
  return native_arg(mode, m) ? plat::open_stream(fd, m.c_str()) : nullptr;
}

// ---- time and descriptors ---------------------------------------------------

int64_t btk_def_time(int64_t* out) {
  int64_t now = plat::seconds_now();
  if (out != nullptr) *out = now;
  return now;
}

int btk_def_ftime(btk_timeb_t* out) {
  if (out == nullptr) return 0;  // the run time refuses it; the answer is 0 all the same
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  // 100-ns units since 1601; 11644473600 seconds lie between 1601 and 1970.
  const uint64_t units = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  const int64_t secs = static_cast<int64_t>(units / 10000000) - 11644473600LL;
  struct tm local {};
  plat::local_time(secs, local);
  long offset = local.tm_gmtoff - (local.tm_isdst > 0 ? 3600 : 0);
  out->time = secs;
  out->millitm = static_cast<uint16_t>(units % 10000000 / 10000);
  out->timezone = static_cast<int16_t>(-offset / 60);
  out->dstflag = static_cast<int16_t>(local.tm_isdst > 0 ? 1 : 0);
  return 0;
}

int btk_def_close(int fd) { return plat::close_descriptor(fd); }
