// The C run time's file calls over open/stat/mkdir, the C library's
// streams and their kin.
#include "plat/crtfile.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace plat {

int open_descriptor(const char* path, const OpenMode& mode, int permission) {
  if (path == nullptr || (!mode.read && !mode.write)) {
    errno = EINVAL;
    return -1;
  }
  int flags = mode.read && mode.write ? O_RDWR : mode.write ? O_WRONLY : O_RDONLY;
  if (mode.append) flags |= O_APPEND;
  if (mode.create) flags |= O_CREAT;
  if (mode.truncate) flags |= O_TRUNC;
  if (mode.exclusive) flags |= O_EXCL;
  if (mode.no_inherit) flags |= O_CLOEXEC;
  const int fd = open(path, flags, mode.create ? static_cast<mode_t>(permission & 07777) : 0);
  if (fd >= 0 && mode.temporary) unlink(path);
  return fd;
}

int close_descriptor(int fd) { return close(fd); }

int duplicate_descriptor(int fd, int lowest) {
  if (lowest < 0) {
    errno = EINVAL;
    return -1;
  }
  return fcntl(fd, F_DUPFD, lowest);
}

int raise_descriptor_limit(int count) {
  rlimit limit{};
  if (count < 0) {
    errno = EINVAL;
    return -1;
  }
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return -1;
  const rlim_t wanted = static_cast<rlim_t>(count);
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) return 0;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) {
    errno = EINVAL;
    return -1;
  }
  limit.rlim_cur = wanted;
  return setrlimit(RLIMIT_NOFILE, &limit);
}

int file_status(const char* path, FileStatus& out) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  struct stat st;
  if (stat(path, &st) != 0) return -1;
  out.device = st.st_dev;
  out.inode = st.st_ino;
  out.mode = st.st_mode;
  out.links = static_cast<uint32_t>(st.st_nlink);
  out.user = st.st_uid;
  out.group = st.st_gid;
  out.special_device = st.st_rdev;
  out.size = st.st_size;
  out.accessed = st.st_atim.tv_sec;
  out.modified = st.st_mtim.tv_sec;
  out.changed = st.st_ctim.tv_sec;
  return 0;
}

int set_file_times(const char* path, const int64_t (*times)[2]) {
  if (times == nullptr) return utime(path, nullptr);
  struct utimbuf u;
  u.actime = static_cast<time_t>((*times)[0]);
  u.modtime = static_cast<time_t>((*times)[1]);
  return utime(path, &u);
}

int make_directory(const char* path) { return mkdir(path, 0777); }
int remove_directory(const char* path) { return rmdir(path); }
int change_directory(const char* path) { return chdir(path); }
int check_access(const char* path, int mode) { return access(path, mode); }
int change_permissions(const char* path, int permission) {
  return chmod(path, static_cast<mode_t>(permission & 07777));
}
int remove_file(const char* path) { return unlink(path); }

int remove_name(const char* path) { return std::remove(path); }
int rename_name(const char* from, const char* to) { return std::rename(from, to); }

std::FILE* open_file_stream(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  return std::fopen(path, mode);
}

std::FILE* reopen_stream(const char* path, const char* mode, std::FILE* stream) {
  if (mode == nullptr || stream == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  return std::freopen(path, mode, stream);
}

std::FILE* temporary_stream() { return std::tmpfile(); }

std::optional<std::string> read_file(const char* path) {
  std::FILE* f = open_file_stream(path, "rbe");
  if (f == nullptr) return std::nullopt;
  std::string bytes;
  char block[16384];
  for (size_t got; (got = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, got);
  const bool failed = std::ferror(f) != 0;
  const int saved = errno;
  std::fclose(f);
  if (failed) {
    errno = saved;
    return std::nullopt;
  }
  return bytes;
}

bool write_file(const char* path, std::string_view bytes, bool append) {
  std::FILE* f = open_file_stream(path, append ? "abe" : "wbe");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  int saved = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  errno = saved;
  return ok;
}

std::optional<std::string> working_directory() {
  char* p = getcwd(nullptr, 0);
  if (p == nullptr) return std::nullopt;
  std::string out(p);
  std::free(p);
  return out;
}

std::optional<std::string> real_path(const char* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return std::nullopt;
  }
  char* p = realpath(path, nullptr);
  if (p == nullptr) return std::nullopt;
  std::string out(p);
  std::free(p);
  return out;
}

std::FILE* open_stream(int fd, const char* mode) {
  if (mode == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  return fdopen(fd, mode);
}

int stream_descriptor(std::FILE* stream) {
  if (stream == nullptr) {
    errno = EBADF;
    return -1;
  }
  return fileno(stream);
}

}  // namespace plat
