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
#include <cstring>
#include <string>

namespace plat {

// Translates the mode's switches into open flags. A mode that neither reads nor writes is refused
// with EINVAL, since O_RDONLY is 0 and open could not tell it from reading.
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
  // The permission matters only when a file may be created; it is cut to the twelve mode bits, and
  // the umask then takes its share.
  const int fd = open(path, flags, mode.create ? static_cast<mode_t>(permission & 07777) : 0);
  // The name goes at once, while the file itself lives on until its last descriptor is closed, so
  // nothing has to be cleaned up later.
  if (fd >= 0 && mode.temporary) unlink(path);
  return fd;
}

int close_descriptor(int fd) { return close(fd); }

// Gives the lowest free descriptor that is not below `lowest`. F_DUPFD leaves close-on-exec off in
// the copy, even when the source has it.
int duplicate_descriptor(int fd, int lowest) {
  if (lowest < 0) {
    errno = EINVAL;
    return -1;
  }
  return fcntl(fd, F_DUPFD, lowest);
}

// Raises the soft limit only, and never lowers it. With a soft limit of 1024 and a hard one of
// 4096, a count of 512 returns 0 with no change, 2048 sets the soft limit to 2048, and 8192 fails
// with EINVAL.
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

// Follows symbolic links, so the result describes the target. On failure `out` is left untouched.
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
  // Whole seconds only; the nanoseconds of the three times are dropped.
  out.accessed = st.st_atim.tv_sec;
  out.modified = st.st_mtim.tv_sec;
  out.changed = st.st_ctim.tv_sec;
  return 0;
}

// The pair holds the access time first, then the modification time, in seconds. A null pair sets
// both to the current time.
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

// Unlike remove_file, this also takes an empty directory, as the C library's remove handles both.
int remove_name(const char* path) { return std::remove(path); }
int rename_name(const char* from, const char* to) { return std::rename(from, to); }

std::FILE* open_file_stream(const char* path, const char* mode) {
  if (path == nullptr || mode == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  return std::fopen(path, mode);
}

// A null path is let through on purpose: freopen then tries to change the mode of the stream it
// has. The old stream is closed even when reopening fails, so it must not be used after a null
// result.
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
  // fread gives 0 both at the end and on an error, so ferror has to decide after the loop.
  for (size_t got; (got = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, got);
  const bool failed = std::ferror(f) != 0;
  // fclose may change errno, so the reading error is kept across it.
  const int saved = errno;
  std::fclose(f);
  if (failed) {
    errno = saved;
    return std::nullopt;
  }
  return bytes;
}

// Opens first and examines the open descriptor afterwards, so the checks apply to the very file
// that will be read, even if the name is changed meanwhile.
std::FILE* open_regular_stream(const char* path, int64_t cap, FileRefusal* why) {
  FileRefusal scratch = FileRefusal::none;
  FileRefusal& out = why != nullptr ? *why : scratch;
  // Set up front, so that each early return below reports cannot_open unless it says otherwise.
  out = FileRefusal::cannot_open;
  if (path == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  // O_NONBLOCK: a FIFO without a writer opens at once instead of holding
  // the caller; it is refused below before a read could wait.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // A socket cannot be opened at all; it is still no regular file.
    if (errno == ENXIO) out = FileRefusal::not_regular;
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int saved = errno;
    close(fd);
    errno = saved;
    return nullptr;
  }
  // A size equal to the cap is accepted. For these two refusals the reason is in `out`, not in
  // errno.
  if (!S_ISREG(st.st_mode) || st.st_size > cap) {
    close(fd);
    out = S_ISREG(st.st_mode) ? FileRefusal::too_big : FileRefusal::not_regular;
    return nullptr;
  }
  // The flag was needed only for opening; the caller gets an ordinary blocking stream.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // On success the stream owns the descriptor and fclose closes it; on failure it is still ours to
  // close.
  std::FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) {
    const int saved = errno;
    close(fd);
    errno = saved;
    return nullptr;
  }
  out = FileRefusal::none;
  return stream;
}

// Appends to `bytes` until the end or the cap. With a cap of 10 it asks for 11 bytes: a file of 10
// returns 10, a short count, and succeeds; one of 11 returns 11, more than is left, and is
// too_big. The stream stays open for the caller.
FileRefusal read_stream_capped(std::FILE* stream, int64_t cap, std::string* bytes) {
  if (stream == nullptr || bytes == nullptr || cap < 0) {
    errno = EINVAL;
    return FileRefusal::cannot_read;
  }
  char block[16384];
  int64_t left = cap;
  for (;;) {
    // One byte past the cap is asked for, to tell a file that grew.
    const size_t want = left >= static_cast<int64_t>(sizeof block) ? sizeof block : static_cast<size_t>(left) + 1;
    const size_t got = std::fread(block, 1, want, stream);
    // Tested before appending, so no more than `cap` bytes are added; blocks read earlier remain
    // in `bytes`.
    if (static_cast<int64_t>(got) > left) return FileRefusal::too_big;
    bytes->append(block, got);
    left -= static_cast<int64_t>(got);
    // A short count means the end or an error, and only ferror tells them apart.
    if (got < want) return std::ferror(stream) != 0 ? FileRefusal::cannot_read : FileRefusal::none;
  }
}

FileRefusal read_regular_file(const char* path, int64_t cap, std::string* bytes) {
  FileRefusal why = FileRefusal::none;
  std::FILE* stream = open_regular_stream(path, cap, &why);
  if (stream == nullptr) return why;
  struct stat st;
  // Only saves regrowth: a failed fstat is ignored, and the capped read decides how much is taken.
  // The size is added to what `bytes` already holds, since the file is appended.
  if (fstat(fileno(stream), &st) == 0 && st.st_size > 0) bytes->reserve(bytes->size() + static_cast<size_t>(st.st_size));
  why = read_stream_capped(stream, cap, bytes);
  const int saved = errno;
  std::fclose(stream);
  errno = saved;
  return why;
}

// `cap` is used for too_big alone and `error` for the two failures alone, so the caller must have
// kept errno from the failed call.
std::string file_refusal_text(FileRefusal why, int64_t cap, int error) {
  switch (why) {
    case FileRefusal::none: return "was read";
    case FileRefusal::not_regular: return "is not a regular file";
    case FileRefusal::too_big: return "holds more than " + std::to_string(cap) + " bytes";
    case FileRefusal::cannot_open:
    case FileRefusal::cannot_read: break;
  }
  return std::strerror(error);
}

bool write_file(const char* path, std::string_view bytes, bool append) {
  std::FILE* f = open_file_stream(path, append ? "abe" : "wbe");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  int saved = errno;
  // Buffered bytes may reach the file only in fclose, so a full disk can show up here; its error
  // counts unless fwrite had already failed.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  errno = saved;
  return ok;
}

std::optional<std::string> working_directory() {
  // With a null buffer and size 0 the C library allocates as much as the path needs, and the
  // result must be freed.
  char* p = getcwd(nullptr, 0);
  if (p == nullptr) return std::nullopt;
  std::string out(p);
  std::free(p);
  return out;
}

// Resolves links and dots to an absolute path. The path has to exist, otherwise realpath fails and
// its errno stays for the caller.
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

// On success the stream takes over the descriptor, so it must be closed through fclose only; on
// failure the caller still owns it.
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
