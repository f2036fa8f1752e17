// Files: the descriptor object behind file, pipe and standard handles, the
// in-process sharing table, CreateFile and the handle I/O, and the calls on
// names (attributes, delete, move, copy, full and temporary names).
//
// Index:
//   descriptor objects and shared helpers
//   sharing
//   CreateFile
//   handle I/O
//   attributes, delete, move, copy
//   full, temporary and expanded names, working directory
#include "plat/file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "file_internal.h"
#include "kernel/env_internal.h"
#include "plat/error.h"
#include "plat/handle.h"
#include "plat/text.h"

// ---- descriptor objects and shared helpers ----------------------------------

struct FdObject::Share {
  // Device and inode together identify the file itself, so opens through two hard links meet under
  // one key in the sharing table.
  dev_t dev;
  ino_t ino;
  // What this open may do, tested against the mode of later opens, just as its own mode is tested
  // against their rights.
  unsigned rights;
  DWORD mode;  // FILE_SHARE_*
  ~Share();
};

FdObject::FdObject(int fd, Kind kind, unsigned rights, bool owned)
    : fd_(fd), kind_(kind), rights_(rights), owned_(owned) {}

FdObject::~FdObject() {
  // The sharing record goes first, then the name, and the descriptor last. While the descriptor is
  // open its inode number cannot pass to a new file, so the comparison below cannot take a
  // newcomer for this file.
  share.reset();
  if (!delete_path.empty()) {
    // Only the file this handle created or opened, not one that replaced it since.
    struct stat st;
    // lstat looks at the name itself, so a symbolic link that now stands there shows its own inode
    // and is left alone.
    if (lstat(delete_path.c_str(), &st) == 0 && st.st_dev == delete_dev && st.st_ino == delete_ino) {
      // rmdir removes a directory only when it is empty. A failure of either call is dropped, as a
      // destructor has no result to return.
      if (S_ISDIR(st.st_mode))
        rmdir(delete_path.c_str());
      else
        unlink(delete_path.c_str());
    }
  }
  if (owned_) close(fd_);
}

// Must agree with is_signalled: a readable pipe or standard handle waits on its own descriptor,
// and anything else, a write-only pipe included, counts as signalled at once.
int FdObject::wait_fd() const {
  if (can_read() && (kind_ == Kind::pipe || kind_ == Kind::standard)) return fd_;
  return plat_always_ready_fd();
}

bool FdObject::is_signalled() {
  if (can_read() && (kind_ == Kind::pipe || kind_ == Kind::standard)) return plat_fd_readable(fd_);
  return true;
}

// Created on first use and then shared by all callers, so nobody may close it or read from it; a
// read would take the count of 1 back to 0 and leave later waiters hanging.
int plat_always_ready_fd() {
  static const int fd = eventfd(1, EFD_CLOEXEC);  // never read, so it stays readable
  return fd;
}

// Sets the last error itself on failure, so callers just return their failure value when they get
// null. The shared pointer keeps the object, and so its descriptor, alive during the call that
// uses it.
std::shared_ptr<FdObject> plat_fd_object(HANDLE h) {
  auto o = plat_handle_as<FdObject>(h);
  if (!o) SetLastError(ERROR_INVALID_HANDLE);
  return o;
}

HANDLE plat_fd_handle(int fd, FdObject::Kind kind, unsigned rights, bool owned) {
  HANDLE h = plat_handle_open(std::make_shared<FdObject>(fd, kind, rights, owned));
  if (h == nullptr && owned) close(fd);
  return h;
}

// An empty optional means that the last error is already set. The helpers that take an optional
// path rely on this and return failure without setting one.
std::optional<std::string> plat_path_from_wide(LPCWSTR path) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  std::string out;
  if (!plat::name_to_bytes(path, out)) {
    SetLastError(ERROR_INVALID_NAME);
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> plat_path_from_narrow(LPCSTR path) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  // The bytes are taken as they stand, without conversion or a check of their encoding.
  return std::string(path);
}

namespace {

// The directory part of a path ("." for a bare name), trailing '/' ignored.
std::string dir_part(const std::string& path) {
  // The first character is never stripped, so "/" stays whole. For "/a/b/" end goes from 5 to 4,
  // the search back from index 3 finds the slash at 2, and the result is "/a"; for "/a" the slash
  // is at 0 and the result is "/".
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  size_t slash = path.rfind('/', end - 1);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool is_directory(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a directory counts as one. Any failure reads as false, and
  // errno may change on the way.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

DWORD plat_file_error(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      // ENOENT does not say whether the last name or a directory before it is missing, so the
      // parent is looked up. Without a directory /tmp/x, "/tmp/x/a" gives ERROR_PATH_NOT_FOUND,
      // while a missing "/tmp/a" gives ERROR_FILE_NOT_FOUND. Without a path to examine the answer
      // is the latter.
      return !path.empty() && !is_directory(dir_part(path)) ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case EDQUOT:
    case ENOSPC: return ERROR_DISK_FULL;
    case EIO: return ERROR_IO_DEVICE;
    case ETXTBSY:
    case EBUSY: return ERROR_SHARING_VIOLATION;
    case ESPIPE: return ERROR_SEEK_ON_DEVICE;
    default: return plat_error_from_errno(err);
  }
}

// Reads errno, so it must come straight after the call that failed. The fixed FALSE lets callers
// return it in one statement.
BOOL plat_fail_errno(const std::string& path) {
  SetLastError(plat_file_error(errno, path));
  return FALSE;
}

std::string plat_base_name(const std::string& path) {
  // Trailing slashes are not part of the name: "/usr/lib/" has end 8, the slash before the name is
  // at 4, and the three characters from 5 give "lib". A path of slashes only gives an empty
  // string, because start then lies beyond end.
  size_t end = path.size();
  while (end > 0 && path[end - 1] == '/') --end;
  size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  return start >= end ? std::string() : path.substr(start, end - start);
}

bool plat_stat_at(int dirfd, const char* path, int flags, struct stat& st, timespec& created) {
  struct statx sx;
  // statx is used because struct stat has no field for the creation time. The rest is copied into
  // an ordinary struct stat, so callers can use the usual mode macros. On failure neither output
  // is written and errno tells why.
  if (statx(dirfd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  auto ts = [](const statx_timestamp& t) {
    return timespec{static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
  };
  st = {};
  st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  st.st_ino = sx.stx_ino;
  st.st_mode = sx.stx_mode;
  st.st_nlink = sx.stx_nlink;
  st.st_uid = sx.stx_uid;
  st.st_gid = sx.stx_gid;
  st.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
  st.st_size = static_cast<off_t>(sx.stx_size);
  st.st_blksize = sx.stx_blksize;
  st.st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
  st.st_atim = ts(sx.stx_atime);
  st.st_mtim = ts(sx.stx_mtime);
  st.st_ctim = ts(sx.stx_ctime);
  // Not every file system records a creation time; the mask tells whether it was filled in, and
  // the time of the last status change stands in otherwise.
  created = ts((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime);
  return true;
}

// The kind decides much later on: whether ReadFile fills the whole buffer, whether seeking is
// allowed and whether an open takes part in sharing. Sockets behave as pipes, and whatever matches
// no test, block devices included, is disk.
FdObject::Kind plat_kind_of(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FdObject::Kind::directory;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FdObject::Kind::pipe;
  if (S_ISCHR(st.st_mode)) return FdObject::Kind::standard;
  return FdObject::Kind::disk;
}

DWORD plat_attributes_of(const struct stat& st, const std::string& name) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (plat_is_read_only(st)) a |= FILE_ATTRIBUTE_READONLY;
  // A leading dot hides an entry, but "." and ".." name directories and are excluded by the length
  // test and the comparison.
  if (name.size() > 1 && name[0] == '.' && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  // FILE_ATTRIBUTE_NORMAL is valid only by itself, so it appears just when no other bit is set;
  // plat_entry_attributes removes it again before it adds the link bit.
  return a != 0 ? a : FILE_ATTRIBUTE_NORMAL;
}

DWORD plat_entry_attributes(const struct stat& st, const std::string& name, bool link) {
  const DWORD a = plat_attributes_of(st, name);
  return link ? (a & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_REPARSE_POINT : a;
}

bool plat_stat_entry(int dirfd, const char* path, struct stat& st, timespec& created, bool* link) {
  // The entry itself first, so that a link is seen as one; then what it names.
  if (!plat_stat_at(dirfd, path, AT_SYMLINK_NOFOLLOW, st, created)) return false;
  *link = S_ISLNK(st.st_mode);
  // If the target can be read, its size, times and mode replace those of the link. A dangling link
  // keeps its own data and the call still succeeds, with *link telling the caller what was found.
  if (*link) {
    struct stat target;
    timespec target_created;
    if (plat_stat_at(dirfd, path, 0, target, target_created)) {
      st = target;
      created = target_created;
    }
  }
  return true;
}

// ---- sharing ----------------------------------------------------------------

namespace {

// Guards share_table: hold it for every lookup and change. It is not recursive, and the destructor
// of Share takes it, so no Share may be destroyed while it is held.
std::mutex share_lock;
std::multimap<std::pair<dev_t, ino_t>, FdObject::Share*>& share_table() {
  // The map is never deleted, so that objects destroyed while the process exits can still remove
  // their records from it.
  static auto* t = new std::multimap<std::pair<dev_t, ino_t>, FdObject::Share*>;
  return *t;
}

// Whether an open with these rights is refused by an open that shares only `mode`.
bool refused(unsigned rights, DWORD mode) {
  // Each right needs its own sharing bit. kAttributes is not looked at and therefore never causes
  // a conflict.
  return ((rights & FdObject::kRead) && !(mode & FILE_SHARE_READ)) ||
         ((rights & FdObject::kWrite) && !(mode & FILE_SHARE_WRITE)) ||
         ((rights & FdObject::kDelete) && !(mode & FILE_SHARE_DELETE));
}

// A sharing record for a new open, or null with ERROR_SHARING_VIOLATION.
std::unique_ptr<FdObject::Share> share_open(const struct stat& st, unsigned rights, DWORD mode) {
  // The check and the insertion happen under one lock; otherwise two conflicting opens could both
  // find the table clear and both succeed.
  std::lock_guard<std::mutex> g(share_lock);
  auto range = share_table().equal_range({st.st_dev, st.st_ino});
  for (auto it = range.first; it != range.second; ++it) {
    const FdObject::Share* s = it->second;
    // The test runs both ways. If the first open writes and shares only reading, a second one that
    // reads and shares only reading passes the first half, as reading is shared, but fails the
    // second, because it does not tolerate the writer already there.
    if (refused(rights, s->mode) || refused(s->rights, mode)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return nullptr;
    }
  }
  auto s = std::make_unique<FdObject::Share>();
  s->dev = st.st_dev;
  s->ino = st.st_ino;
  s->rights = rights;
  s->mode = mode;
  // The table holds a plain pointer and the returned unique_ptr owns the record; its destructor
  // takes the entry out again.
  share_table().emplace(std::make_pair(st.st_dev, st.st_ino), s.get());
  return s;
}

}  // namespace

FdObject::Share::~Share() {
  std::lock_guard<std::mutex> g(share_lock);
  auto range = share_table().equal_range({dev, ino});
  for (auto it = range.first; it != range.second; ++it) {
    // Several opens of one file have the same key, so the entry is found by address; erasing by
    // key would drop the records of the others too.
    if (it->second == this) {
      share_table().erase(it);
      break;
    }
  }
}

// A single open that does not share deletion is enough to refuse. The table lives in this process,
// so opens by other processes do not count.
bool plat_share_blocks_delete(const struct stat& st) {
  std::lock_guard<std::mutex> g(share_lock);
  auto range = share_table().equal_range({st.st_dev, st.st_ino});
  for (auto it = range.first; it != range.second; ++it)
    if (!(it->second->mode & FILE_SHARE_DELETE)) return true;
  return false;
}

// ---- CreateFile -------------------------------------------------------------

namespace {

// Delete-on-close stores its path through this, since the working directory may change before the
// handle is closed and a relative name would then lead elsewhere. If the working directory cannot
// be read, the path is returned unchanged.
std::string absolute_path(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf) == nullptr) return path;
  return std::string(buf) + "/" + path;
}

// Translates the Windows access, disposition and flags into rights and open flags, gets a
// descriptor, then checks it by fstat on what was really opened: directory and read-only rules,
// then sharing, then truncation. Only after that is the handle made. A failure at any later step
// has to close the descriptor and remove a file that this call created, which is what the fail
// helper is for. With owner_only a new file gets no group or other permissions.
HANDLE create_file(const std::string& path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                   DWORD disposition, DWORD flags, bool owner_only = false) {
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // The I/O here is synchronous: ReadFile and WriteFile refuse an OVERLAPPED pointer as well, so
  // the flag is refused at the open rather than ignored.
  if (flags & FILE_FLAG_OVERLAPPED) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  unsigned rights = 0;
  if (access & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA)) rights |= FdObject::kRead;
  if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) rights |= FdObject::kWrite;
  // Deletion has no counterpart in the open flags; the right matters for sharing. Delete-on-close
  // implies it, so an existing open that does not share deletion refuses this one.
  if ((access & (DELETE | GENERIC_ALL)) || (flags & FILE_FLAG_DELETE_ON_CLOSE)) rights |= FdObject::kDelete;
  if (access & FILE_WRITE_ATTRIBUTES) rights |= FdObject::kAttributes;
  const bool truncating = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  // ftruncate needs a descriptor open for writing, so this combination is refused before anything
  // is opened.
  if (disposition == TRUNCATE_EXISTING && !(rights & FdObject::kWrite)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  int oflags = O_CLOEXEC | O_NOCTTY;
  if ((rights & FdObject::kRead) && (rights & FdObject::kWrite))
    oflags |= O_RDWR;
  else if (rights & FdObject::kWrite)
    oflags |= O_WRONLY;
  else
    oflags |= O_RDONLY;
  // Append access without any other write access means that each write goes to the end, wherever
  // the position is. As soon as general write access is asked for as well, writes follow the
  // position.
  if ((access & FILE_APPEND_DATA) && !(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA)))
    oflags |= O_APPEND;
  if (flags & FILE_FLAG_WRITE_THROUGH) oflags |= O_DSYNC;
  // Never waiting in the open (for a FIFO's other end, as Windows never
  // waits for a pipe's server), so that a caller can look at what opened
  // before it reads; the descriptor waits as usual afterwards. Never through
  // a link at the name when asked so.
  oflags |= O_NONBLOCK;
  if (flags & FILE_FLAG_OPEN_REPARSE_POINT) oflags |= O_NOFOLLOW;
  // Permissions for a newly created file, before the umask: 0666, or 0444 when read-only is asked
  // for. With owner_only these become 0600 and 0400.
  const mode_t mode = ((flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666) & (owner_only ? 0700 : 0777);
  const bool creating = disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;

  // Create exclusively first, so that "existed" is known without a race;
  // truncation waits until the read-only and sharing checks have passed.
  int fd = -1;
  bool existed = true;
  int err = 0;
  // Each pass tries to create and then to open. The number of passes is limited because a dangling
  // link answers EEXIST to the exclusive create and ENOENT to the plain open every time, which
  // would otherwise loop forever.
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (creating) {
      fd = open(path.c_str(), oflags | O_CREAT | O_EXCL, mode);
      if (fd >= 0) {
        existed = false;
        break;
      }
      if (errno != EEXIST) {
        err = errno;
        break;
      }
      if (disposition == CREATE_NEW) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
    }
    fd = open(path.c_str(), oflags);
    if (fd >= 0) break;
    err = errno;
    // A directory cannot be opened for writing, so a caller who asked for that with backup
    // semantics gets a read-only descriptor; the permission to write is checked by hand further
    // down.
    if (err == EISDIR && (flags & FILE_FLAG_BACKUP_SEMANTICS)) {
      fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      err = errno;
      break;
    }
    // Windows lets a caller query attributes of a file it may not read. An O_PATH descriptor needs
    // no permission on the file itself and still serves fstat.
    if (err == EACCES && rights == 0 && !creating) {
      fd = open(path.c_str(), O_PATH | O_CLOEXEC);  // attributes only
      err = errno;
      break;
    }
    if (!(creating && err == ENOENT)) break;  // removed between the two opens: create again
  }
  if (fd < 0) {
    SetLastError(plat_file_error(err, path));
    return INVALID_HANDLE_VALUE;
  }
  // The flag was needed only for the open. Left set, it would make reads and writes on an empty or
  // full pipe fail with EAGAIN instead of waiting.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // For errors after the open. The error code is worked out by the caller before close and unlink
  // run, so these cannot disturb the errno it came from.
  auto fail = [&](DWORD error) {
    close(fd);
    if (!existed) unlink(path.c_str());
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  };
  struct stat st;
  if (fstat(fd, &st) != 0) return fail(plat_file_error(errno));
  FdObject::Kind kind = plat_kind_of(st);
  if (kind == FdObject::Kind::directory) {
    // Windows opens a directory only with FILE_FLAG_BACKUP_SEMANTICS, and a directory has no
    // contents to truncate.
    if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || truncating) return fail(ERROR_ACCESS_DENIED);
    // The descriptor of a directory is read-only whatever was asked for, so the kernel has not
    // tested write permission. AT_EACCESS makes the test use the effective user, as an open would.
    if ((rights & FdObject::kWrite) &&
        (plat_is_read_only(st) || faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0))
      return fail(ERROR_ACCESS_DENIED);
  } else if (existed && kind == FdObject::Kind::disk && plat_is_read_only(st) &&
             ((rights & FdObject::kWrite) || truncating)) {
    return fail(ERROR_ACCESS_DENIED);
  }
  // Owned here until the object takes it over, so a failing return in between gives the record
  // back to the table by itself.
  std::unique_ptr<FdObject::Share> shared;
  // An open for attributes only takes part in no sharing, as on Windows.
  if ((kind == FdObject::Kind::disk || kind == FdObject::Kind::directory) &&
      (rights & (FdObject::kRead | FdObject::kWrite | FdObject::kDelete))) {
    shared = share_open(st, rights, share);
    if (!shared) return fail(ERROR_SHARING_VIOLATION);
  }
  // A file that was just created is empty already and skips this step.
  if (existed && truncating && ftruncate(fd, 0) != 0) return fail(plat_file_error(errno));
  auto obj = std::make_shared<FdObject>(fd, kind, rights, true);
  obj->share = std::move(shared);
  if (flags & FILE_FLAG_DELETE_ON_CLOSE) {
    // The identity from fstat is stored with the name, so that the destructor can tell whether the
    // name still leads to this very file.
    obj->delete_path = absolute_path(path);
    obj->delete_dev = st.st_dev;
    obj->delete_ino = st.st_ino;
  }
  HANDLE h = plat_handle_open(obj);
  if (h == nullptr) {
    DWORD error = GetLastError();
    // Without this the destructor of obj would carry out the delete-on-close, and a file that
    // existed before would be lost to a failed open. The error is saved first and set again last,
    // so that the cleanup between cannot replace it.
    obj->delete_path.clear();
    if (!existed) unlink(path.c_str());
    SetLastError(error);
    return INVALID_HANDLE_VALUE;  // the object closes the descriptor
  }
  if (sa != nullptr && sa->bInheritHandle) plat_handle_set_inherit(h, true);
  // The last error carries information on success too: it is how the caller learns whether
  // CREATE_ALWAYS or OPEN_ALWAYS found a file or made one.
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                     : ERROR_SUCCESS);
  return h;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                   DWORD flags, HANDLE) {
  auto p = plat_path_from_wide(path);
  return p ? create_file(*p, access, share, sa, disposition, flags) : INVALID_HANDLE_VALUE;
}

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                   DWORD flags, HANDLE) {
  auto p = plat_path_from_narrow(path);
  return p ? create_file(*p, access, share, sa, disposition, flags) : INVALID_HANDLE_VALUE;
}

namespace plat {

// The tighter permissions apply only when this call creates the file; one that exists already
// keeps the mode it has.
HANDLE create_owner_file(LPCWSTR path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  auto p = plat_path_from_wide(path);
  return p ? create_file(*p, access, share, nullptr, disposition, flags, true) : INVALID_HANDLE_VALUE;
}

}  // namespace plat

// ---- handle I/O -------------------------------------------------------------

namespace {

// Waits without limit. An interrupted wait also counts as ready: the caller simply repeats its
// read or write and comes back here if that would still block.
bool wait_ready(int fd, short events) {
  pollfd p{fd, events, 0};
  return poll(&p, 1, -1) >= 0 || errno == EINTR;
}

// Asks the descriptor rather than the object's kind, so that a standard handle redirected to a
// pipe is recognised as one.
bool is_fifo(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

}  // namespace

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) {
  if (read != nullptr) *read = 0;
  if (overlapped != nullptr || (buffer == nullptr && size > 0)) return plat_fail(ERROR_INVALID_PARAMETER);
  auto o = plat_fd_object(file);
  if (!o) return FALSE;
  if (!o->can_read()) return plat_fail(ERROR_ACCESS_DENIED);
  auto* p = static_cast<char*>(buffer);
  size_t done = 0;
  // A disk file is read until the buffer is full or the file ends. Anything else returns what the
  // first successful read delivers, since waiting to fill the buffer could block on a terminal or
  // pipe whose writer has paused.
  const bool whole = o->kind() == FdObject::Kind::disk;
  while (done < size) {
    // The leading colons are needed because the parameter named read hides the system call.
    ssize_t n = ::read(o->io_fd(), p + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && wait_ready(o->io_fd(), POLLIN)) continue;
      if (errno == EISDIR) return plat_fail(ERROR_INVALID_FUNCTION);
      if (done > 0) break;  // what came before the failure is delivered
      return plat_fail_errno();
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
    if (!whole) break;
  }
  if (read != nullptr) *read = static_cast<DWORD>(done);
  // End of input differs by type: on disk it is success with 0 bytes, while on a pipe it means
  // that the last writer has closed, which Windows reports as an error. The test on size keeps a
  // request for 0 bytes successful.
  if (done == 0 && size > 0 && o->kind() != FdObject::Kind::disk && is_fifo(o->io_fd()))
    return plat_fail(ERROR_BROKEN_PIPE);
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  if (written != nullptr) *written = 0;
  if (overlapped != nullptr || (buffer == nullptr && size > 0)) return plat_fail(ERROR_INVALID_PARAMETER);
  auto o = plat_fd_object(file);
  if (!o) return FALSE;
  if (!o->can_write()) return plat_fail(ERROR_ACCESS_DENIED);
  // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process. The
  // guard covers every object that is not a disk file and lives until the function returns.
  std::optional<SigpipeGuard> guard;
  if (o->kind() != FdObject::Kind::disk) guard.emplace();
  const auto* p = static_cast<const char*>(buffer);
  size_t done = 0;
  // Unlike a read, a write goes on until everything is out, for pipes as well, because a single
  // call may accept only part of the buffer.
  while (done < size) {
    ssize_t n = ::write(o->io_fd(), p + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && wait_ready(o->io_fd(), POLLOUT)) continue;
      // The caller learns how much went out before the failure, although the result is FALSE.
      if (written != nullptr) *written = static_cast<DWORD>(done);
      if (errno == EPIPE) {
        if (guard) guard->raised();
        return plat_fail(ERROR_NO_DATA);
      }
      if (errno == EISDIR) return plat_fail(ERROR_INVALID_FUNCTION);
      return plat_fail_errno();
    }
    done += static_cast<size_t>(n);
  }
  if (written != nullptr) *written = static_cast<DWORD>(done);
  return TRUE;
}

namespace {

// The position `distance` from `method`'s origin; false with the last error set.
bool target_position(FdObject& o, LONGLONG distance, DWORD method, LONGLONG& target) {
  // Computes without moving anything, so that a caller can still refuse the result. The position
  // does not change if this fails.
  if (method > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (o.kind() == FdObject::Kind::pipe) {
    SetLastError(ERROR_SEEK_ON_DEVICE);
    return false;
  }
  LONGLONG base = 0;
  if (method == FILE_CURRENT) {
    off_t cur = lseek(o.io_fd(), 0, SEEK_CUR);
    if (cur < 0) {
      plat_fail_errno();
      return false;
    }
    base = cur;
  } else if (method == FILE_END) {
    // The end is taken from the size, not by seeking there, because a seek would already move the
    // position.
    struct stat st;
    if (fstat(o.io_fd(), &st) != 0) {
      plat_fail_errno();
      return false;
    }
    base = st.st_size;
  }
  // Checked before the sign test: a sum that wrapped round could look like a valid position or
  // like a negative one.
  if (__builtin_add_overflow(base, distance, &target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return false;
  }
  return true;
}

bool move_to(FdObject& o, LONGLONG target) {
  if (lseek(o.io_fd(), static_cast<off_t>(target), SEEK_SET) < 0) {
    plat_fail_errno();
    return false;
  }
  return true;
}

}  // namespace

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER new_position, DWORD method) {
  auto o = plat_fd_object(file);
  if (!o) return FALSE;
  LONGLONG target;
  // The absolute target is known before the move, so it can be returned without asking for the
  // position afterwards.
  if (!target_position(*o, distance.QuadPart, method, target) || !move_to(*o, target)) return FALSE;
  if (new_position != nullptr) new_position->QuadPart = target;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD method) {
  auto o = plat_fd_object(file);
  if (!o) return INVALID_SET_FILE_POINTER;
  // The two halves form one signed 64-bit distance. Casting the low half to DWORD first stops its
  // sign from spreading into the high half: high 0 with low -1 is 4294967295, while high -1 with
  // low -10 is -10. Without a high half the distance is the signed 32-bit value alone.
  LONGLONG d = distance_high != nullptr
                   ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distance_high)) << 32) |
                                           static_cast<DWORD>(distance))
                   : distance;
  LONGLONG target;
  if (!target_position(*o, d, method, target)) return INVALID_SET_FILE_POINTER;
  // Without a place for the high half, a position above 0xFFFFFFFF could not be returned, so it is
  // refused before the file moves.
  if (distance_high == nullptr && target > 0xFFFFFFFFll) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (!move_to(*o, target)) return INVALID_SET_FILE_POINTER;
  if (distance_high != nullptr) *distance_high = static_cast<LONG>(target >> 32);
  // The low half of a valid position can equal INVALID_SET_FILE_POINTER, as at 4294967295. Callers
  // then tell success from failure by the last error, so it has to be cleared.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(target);
}

namespace {

bool file_size(HANDLE file, LONGLONG& size) {
  auto o = plat_fd_object(file);
  if (!o) return false;
  struct stat st;
  if (fstat(o->io_fd(), &st) != 0) {
    plat_fail_errno();
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    // The size a file system gives for a directory is an internal detail, so 0 is reported. Pipes
    // and character devices have no size and are refused.
    size = 0;
  } else if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) {
    size = st.st_size;
  } else {
    SetLastError(ERROR_INVALID_FUNCTION);
    return false;
  }
  return true;
}

}  // namespace

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
  if (size == nullptr) return plat_fail(ERROR_INVALID_PARAMETER);
  LONGLONG s;
  if (!file_size(file, s)) return FALSE;
  size->QuadPart = s;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD size_high) {
  LONGLONG s;
  if (!file_size(file, s)) return INVALID_FILE_SIZE;
  if (size_high != nullptr) *size_high = static_cast<DWORD>(static_cast<ULONGLONG>(s) >> 32);
  // As in SetFilePointer, the low half alone may look like the failure value, so success must
  // clear the last error.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(s);
}

BOOL FlushFileBuffers(HANDLE file) {
  auto o = plat_fd_object(file);
  if (!o) return FALSE;
  if (!o->can_write()) return plat_fail(ERROR_ACCESS_DENIED);
  struct stat st;
  if (fstat(o->io_fd(), &st) != 0) return plat_fail_errno();
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode) || S_ISBLK(st.st_mode)) {
    // EINVAL from fsync means that this kind of file does not support syncing, so there is nothing
    // to flush and the call succeeds.
    if (fsync(o->io_fd()) != 0 && errno != EINVAL) return plat_fail_errno();
    return TRUE;
  }
  if (!S_ISFIFO(st.st_mode)) return TRUE;
  // Windows returns once the reader has taken everything: so do we.
  for (;;) {
    int waiting = 0;
    // FIONREAD gives the number of bytes still unread in the pipe. No event announces that a pipe
    // has become empty, so the count is asked for again every millisecond.
    if (ioctl(o->io_fd(), FIONREAD, &waiting) != 0) return plat_fail_errno();
    if (waiting == 0) return TRUE;
    // POLLERR is reported even when no events are asked for; on the writing end it means that no
    // reader is left. Without this test the loop would wait forever for bytes nobody will take.
    pollfd p{o->io_fd(), 0, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLERR)) return plat_fail(ERROR_BROKEN_PIPE);
    timespec step{0, 1000000};
    nanosleep(&step, nullptr);
  }
}

BOOL SetEndOfFile(HANDLE file) {
  auto o = plat_fd_object(file);
  if (!o) return FALSE;
  if (!o->can_write()) return plat_fail(ERROR_ACCESS_DENIED);
  // The current position becomes the length. With the position at 100, a file of 300 bytes is cut
  // to 100, and one of 40 grows to 100 with zeros at the end.
  off_t pos = lseek(o->io_fd(), 0, SEEK_CUR);
  if (pos < 0 || ftruncate(o->io_fd(), pos) != 0) return plat_fail_errno();
  return TRUE;
}

BOOL plat::lock_file(HANDLE file, FileLock lock, bool wait) {
  auto o = plat_fd_object(file);
  if (!o) return FALSE;
  // Open-file-description locks: they belong to the open file, not to the
  // process, and a change of one's own lock is atomic.
  struct flock fl {};
  fl.l_type = lock == FileLock::exclusive ? F_WRLCK : lock == FileLock::shared ? F_RDLCK : F_UNLCK;
  // The start and length stay 0 from the initialisation, which covers the whole file, including
  // whatever is appended later.
  fl.l_whence = SEEK_SET;
  int rc;
  // A signal can interrupt the waiting form; the lock has not been taken then, so the request is
  // made again.
  do {
    rc = fcntl(o->io_fd(), wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return TRUE;
  if (errno == EBADF) return plat_fail(ERROR_ACCESS_DENIED);  // not opened for the lock's kind of access
  // Either errno can mean that another open file holds a conflicting lock.
  return plat_fail(errno == EAGAIN || errno == EACCES ? ERROR_LOCK_VIOLATION : plat_file_error(errno));
}

DWORD GetFileType(HANDLE file) {
  auto o = plat_fd_object(file);
  if (!o) return FILE_TYPE_UNKNOWN;
  struct stat st;
  if (fstat(o->io_fd(), &st) != 0) {
    plat_fail_errno();
    return FILE_TYPE_UNKNOWN;
  }
  // FILE_TYPE_UNKNOWN is also a possible answer in Windows, so callers look at the last error to
  // recognise a failure; a success must therefore clear it.
  SetLastError(ERROR_SUCCESS);
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
  return FILE_TYPE_DISK;
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME access, LPFILETIME write) {
  auto o = plat_fd_object(file);
  if (!o) return FALSE;
  struct stat st;
  timespec created;
  // With AT_EMPTY_PATH and an empty name, statx describes the descriptor itself, so the times
  // belong to the open file even if its name is gone.
  if (!plat_stat_at(o->io_fd(), "", AT_EMPTY_PATH, st, created)) return plat_fail_errno();
  if (creation != nullptr) *creation = plat_filetime_from(created);
  if (access != nullptr) *access = plat_filetime_from(st.st_atim);
  if (write != nullptr) *write = plat_filetime_from(st.st_mtim);
  return TRUE;
}

// The creation time is accepted and ignored, as futimens can set only the access and write times.
BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* access, const FILETIME* write) {
  auto o = plat_fd_object(file);
  if (!o) return FALSE;
  if (!o->can_set_attributes()) return plat_fail(ERROR_ACCESS_DENIED);
  // A null time, 0 and all ones leave that time as it is.
  auto pick = [](const FILETIME* ft) {
    if (ft == nullptr || (ft->dwLowDateTime == 0 && ft->dwHighDateTime == 0) ||
        (ft->dwLowDateTime == 0xFFFFFFFFu && ft->dwHighDateTime == 0xFFFFFFFFu))
      return timespec{0, UTIME_OMIT};
    return plat_timespec_from(*ft);
  };
  timespec times[2] = {pick(access), pick(write)};
  // UTIME_OMIT in either entry makes futimens leave that time alone, so both can be passed in one
  // call.
  if (futimens(o->io_fd(), times) != 0) return plat_fail_errno();
  return TRUE;
}

// ---- attributes, delete, move, copy -----------------------------------------

namespace {

DWORD attributes(const std::optional<std::string>& path) {
  if (!path) return INVALID_FILE_ATTRIBUTES;
  if (path->empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat st;
  timespec created;
  bool link = false;
  if (!plat_stat_entry(AT_FDCWD, path->c_str(), st, created, &link)) {
    SetLastError(plat_file_error(errno, *path));
    return INVALID_FILE_ATTRIBUTES;
  }
  // The attributes describe the target of a link, but the name tested for a leading dot is the one
  // in the path.
  return plat_entry_attributes(st, plat_base_name(*path), link);
}

BOOL set_attributes(const std::optional<std::string>& path, DWORD attrs) {
  if (!path) return FALSE;
  if (attrs == INVALID_FILE_ATTRIBUTES) return plat_fail(ERROR_INVALID_PARAMETER);
  struct stat st;
  if (stat(path->c_str(), &st) != 0) return plat_fail_errno(*path);
  // Only the permission and special bits take part. Setting read-only clears all three write bits,
  // so 0644 becomes 0444; clearing it gives only the owner's bit back, so 0444 becomes 0644. The
  // other attribute bits have no counterpart here and are ignored.
  mode_t mode = st.st_mode & 07777;
  if (attrs & FILE_ATTRIBUTE_READONLY)
    mode &= ~static_cast<mode_t>(0222);
  else if (plat_is_read_only(st))
    mode |= S_IWUSR;
  // An unchanged mode skips chmod, so a caller who does not own the file still succeeds when
  // nothing needs to change.
  if (mode != (st.st_mode & 07777) && chmod(path->c_str(), mode) != 0) return plat_fail_errno(*path);
  return TRUE;
}

BOOL delete_file(const std::optional<std::string>& path) {
  if (!path) return FALSE;
  struct stat st;
  if (lstat(path->c_str(), &st) != 0) return plat_fail_errno(*path);
  if (S_ISDIR(st.st_mode)) return plat_fail(ERROR_ACCESS_DENIED);
  // For a link, lstat describes the link itself. Removing it does not touch the target, so the
  // target's read-only state and sharing do not matter.
  if (!S_ISLNK(st.st_mode)) {
    // unlink needs write permission on the directory, not on the file, so the Windows rule that a
    // read-only file cannot be deleted must be enforced here.
    if (plat_is_read_only(st)) return plat_fail(ERROR_ACCESS_DENIED);
    if (plat_share_blocks_delete(st)) return plat_fail(ERROR_SHARING_VIOLATION);
  }
  if (unlink(path->c_str()) != 0) return plat_fail_errno(*path);
  return TRUE;
}

// Renames without replacing; falls back to a hard link where the file system
// has no RENAME_NOREPLACE. False with errno set (EEXIST for an existing target).
bool rename_no_replace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only these two errors mean that the flag is not supported; others, such as EEXIST, are real
  // answers and go back to the caller.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // link refuses an existing target, which gives the same guarantee, and the old name is removed
  // once the new one stands.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  struct stat st;
  // Reached where hard links do not work either, as for directories. A plain rename could replace
  // the target, so the name is looked up first.
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  // If lstat found nothing, the target name is free as far as can be told, and errno from this
  // rename is what the caller sees.
  return rename(from.c_str(), to.c_str()) == 0;
}

// 1 MiB: the size of each read, and so the step between progress calls and looks at the cancel
// flag.
constexpr size_t kCopyChunk = 1 << 20;

// Copies into a temporary file in the destination's directory and renames it into place at the
// end, so the destination name never shows a half-written copy and an existing file stays whole if
// the copy fails or is cancelled.
BOOL copy_file(const std::string& from, const std::string& to, LPPROGRESS_ROUTINE progress, LPVOID data,
               LPBOOL cancel, DWORD flags) {
  const bool fail_if_exists = (flags & COPY_FILE_FAIL_IF_EXISTS) != 0;
  int src = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (src < 0) return plat_fail_errno(from);
  // Closes the descriptors on every return, including the early ones. It does not remove the
  // temporary file; abandon does that.
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) close(fd);
    }
  } src_guard{src};
  struct stat sst;
  if (fstat(src, &sst) != 0) return plat_fail_errno();
  if (S_ISDIR(sst.st_mode)) return plat_fail(ERROR_ACCESS_DENIED);
  struct stat dst;
  if (stat(to.c_str(), &dst) == 0) {
    // Two names for one file, by hard link or by a different spelling of the path, are refused
    // before anything is written.
    if (dst.st_dev == sst.st_dev && dst.st_ino == sst.st_ino) return plat_fail(ERROR_SHARING_VIOLATION);
    if (fail_if_exists) return plat_fail(ERROR_FILE_EXISTS);
    if (S_ISDIR(dst.st_mode) || plat_is_read_only(dst)) return plat_fail(ERROR_ACCESS_DENIED);
  } else if (errno != ENOENT) {
    return plat_fail_errno(to);
  }
  // The copy grows under a hidden name beside the destination.
  size_t slash = to.rfind('/');
  // The same directory means the same file system, which rename needs. "/d/f" gives
  // "/d/.copy-XXXXXX", and a bare name gives a temporary name in the working directory.
  std::string temp = (slash == std::string::npos ? std::string() : to.substr(0, slash + 1)) + ".copy-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back(0);
  // mkostemp replaces the X characters in the buffer itself, which is why a writable, terminated
  // copy is passed and the final name is read back afterwards.
  int out = mkostemp(name.data(), O_CLOEXEC);
  if (out < 0) return plat_fail_errno(to);
  Closer out_guard{out};
  temp.assign(name.data());
  // From here on every failure has to go through this, or the temporary file would remain. The
  // last error is set after unlink, so it is the one the caller sees.
  auto abandon = [&](DWORD error) {
    unlink(temp.c_str());
    SetLastError(error);
    return FALSE;
  };
  LARGE_INTEGER total, moved;
  total.QuadPart = sst.st_size;
  moved.QuadPart = 0;
  // PROGRESS_QUIET drops the callback and lets the copy go on without it. The caller of report
  // handles cancel and stop, which end the copy in the same way. Without a callback the answer is
  // always to continue.
  auto report = [&](DWORD reason) -> DWORD {
    if (progress == nullptr) return PROGRESS_CONTINUE;
    DWORD r = progress(total, moved, total, moved, 1, reason, nullptr, nullptr, data);
    if (r == PROGRESS_QUIET) progress = nullptr;
    return r;
  };
  DWORD r = report(CALLBACK_STREAM_SWITCH);
  if (r == PROGRESS_CANCEL || r == PROGRESS_STOP) return abandon(ERROR_REQUEST_ABORTED);
  std::vector<char> buf(kCopyChunk);
  for (;;) {
    // Read again before each chunk, since the flag may be set from the progress routine while the
    // copy runs.
    if (cancel != nullptr && *cancel) return abandon(ERROR_REQUEST_ABORTED);
    ssize_t n = read(src, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon(plat_file_error(errno));
    }
    if (n == 0) break;
    // write may take fewer bytes than offered, so the rest of the chunk is offered again from off;
    // moving on early would leave a hole in the copy's contents.
    for (ssize_t off = 0; off < n;) {
      ssize_t w = write(out, buf.data() + off, static_cast<size_t>(n - off));
      if (w < 0) {
        if (errno == EINTR) continue;
        return abandon(plat_file_error(errno));
      }
      off += w;
    }
    moved.QuadPart += n;
    r = report(CALLBACK_CHUNK_FINISHED);
    if (r == PROGRESS_CANCEL || r == PROGRESS_STOP) return abandon(ERROR_REQUEST_ABORTED);
  }
  // Set after the last write, because each write would renew the modification time. The mode is
  // needed as well, since mkostemp creates the file for the owner alone.
  timespec times[2] = {sst.st_atim, sst.st_mtim};
  if (fchmod(out, sst.st_mode & 07777) != 0 || futimens(out, times) != 0) return abandon(plat_file_error(errno));
  // The guard gives up the descriptor first, so that it is not closed twice. The result of close
  // counts, because some file systems report a failed write only there.
  out_guard.fd = -1;
  if (close(out) != 0) return abandon(plat_file_error(errno));
  // The target may have appeared since the check at the start, so with COPY_FILE_FAIL_IF_EXISTS
  // the final step must itself refuse to replace it.
  bool placed = fail_if_exists ? rename_no_replace(temp, to) : rename(temp.c_str(), to.c_str()) == 0;
  if (!placed) return abandon(errno == EEXIST ? ERROR_FILE_EXISTS : plat_file_error(errno, to));
  return TRUE;
}

BOOL move_file(const std::optional<std::string>& from, const std::optional<std::string>& to, DWORD flags) {
  if (!from || !to) return FALSE;
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) return plat_fail(ERROR_NOT_SUPPORTED);
  struct stat fst;
  if (lstat(from->c_str(), &fst) != 0) return plat_fail_errno(*from);
  // Windows moves a file only if each open handle on it shares deletion, so a move asks the same
  // question as delete_file does.
  if (!S_ISLNK(fst.st_mode) && plat_share_blocks_delete(fst)) return plat_fail(ERROR_SHARING_VIOLATION);
  struct stat tst;
  bool to_exists = lstat(to->c_str(), &tst) == 0;
  // The same device and inode mean that both names lead to one file, which is not a target in the
  // way; the replacement rules are skipped.
  if (to_exists && (tst.st_dev != fst.st_dev || tst.st_ino != fst.st_ino)) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return plat_fail(ERROR_ALREADY_EXISTS);
    // Replacing works only between files. Without this test rename would put one directory in the
    // place of another that is empty.
    if (S_ISDIR(tst.st_mode) || S_ISDIR(fst.st_mode)) return plat_fail(ERROR_ACCESS_DENIED);
    if (!S_ISLNK(tst.st_mode) && plat_is_read_only(tst)) return plat_fail(ERROR_ACCESS_DENIED);
    if (plat_share_blocks_delete(tst)) return plat_fail(ERROR_SHARING_VIOLATION);
  }
  // An existing target has passed the checks above and may be replaced. Otherwise the move must
  // not overwrite one that has appeared since, and EEXIST then becomes ERROR_ALREADY_EXISTS.
  bool moved = to_exists ? rename(from->c_str(), to->c_str()) == 0 : rename_no_replace(*from, *to);
  if (moved) return TRUE;
  if (errno == EEXIST) return plat_fail(ERROR_ALREADY_EXISTS);
  if (errno != EXDEV) return plat_fail_errno(*to);
  // EXDEV leaves copying as the only way. That needs the caller's permission in the flags, and
  // copy_file handles single files, not directory trees.
  if (S_ISDIR(fst.st_mode) || !(flags & MOVEFILE_COPY_ALLOWED)) return plat_fail(ERROR_NOT_SAME_DEVICE);
  // Another file system: copy, then remove the original (both stay if that fails).
  if (!copy_file(*from, *to, nullptr, nullptr, nullptr,
                 (flags & MOVEFILE_REPLACE_EXISTING) ? 0 : COPY_FILE_FAIL_IF_EXISTS))
    return FALSE;
  if (unlink(from->c_str()) != 0) return plat_fail_errno(*from);
  return TRUE;
}

}  // namespace

DWORD GetFileAttributesW(LPCWSTR path) { return attributes(plat_path_from_wide(path)); }
DWORD GetFileAttributesA(LPCSTR path) { return attributes(plat_path_from_narrow(path)); }

BOOL GetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  auto p = plat_path_from_wide(path);
  if (!p) return FALSE;
  // info is filled only after the lookup has succeeded, so a failed call leaves the caller's
  // structure as it was.
  if (level != GetFileExInfoStandard || info == nullptr) return plat_fail(ERROR_INVALID_PARAMETER);
  if (p->empty()) return plat_fail(ERROR_PATH_NOT_FOUND);
  struct stat st;
  timespec created;
  bool link = false;
  if (!plat_stat_entry(AT_FDCWD, p->c_str(), st, created, &link)) return plat_fail_errno(*p);
  auto* d = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
  d->dwFileAttributes = plat_entry_attributes(st, plat_base_name(*p), link);
  d->ftCreationTime = plat_filetime_from(created);
  d->ftLastAccessTime = plat_filetime_from(st.st_atim);
  d->ftLastWriteTime = plat_filetime_from(st.st_mtim);
  // Directories report 0, as in GetFileSizeEx. The size is split into halves: 5 GiB is 5368709120,
  // which gives high 1 and low 1073741824.
  ULONGLONG size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
  d->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  d->nFileSizeLow = static_cast<DWORD>(size);
  return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) {
  return set_attributes(plat_path_from_wide(path), attributes);
}
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
  return set_attributes(plat_path_from_narrow(path), attributes);
}

BOOL DeleteFileW(LPCWSTR path) { return delete_file(plat_path_from_wide(path)); }
BOOL DeleteFileA(LPCSTR path) { return delete_file(plat_path_from_narrow(path)); }

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  // Tested before the paths are converted, so a null destination gives this error whatever the
  // source holds.
  if (to == nullptr) return plat_fail(ERROR_INVALID_PARAMETER);
  return move_file(plat_path_from_wide(from), plat_path_from_wide(to), flags);
}
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  if (to == nullptr) return plat_fail(ERROR_INVALID_PARAMETER);
  return move_file(plat_path_from_narrow(from), plat_path_from_narrow(to), flags);
}
// The plain form permits a copy between file systems but not the replacement of an existing
// target.
BOOL MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED); }
BOOL MoveFileA(LPCSTR from, LPCSTR to) { return MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED); }

BOOL CopyFileExW(LPCWSTR from, LPCWSTR to, LPPROGRESS_ROUTINE progress, LPVOID data, LPBOOL cancel,
                 DWORD flags) {
  auto f = plat_path_from_wide(from);
  auto t = plat_path_from_wide(to);
  if (!f || !t) return FALSE;
  return copy_file(*f, *t, progress, data, cancel, flags);
}
BOOL CopyFileExA(LPCSTR from, LPCSTR to, LPPROGRESS_ROUTINE progress, LPVOID data, LPBOOL cancel,
                 DWORD flags) {
  auto f = plat_path_from_narrow(from);
  auto t = plat_path_from_narrow(to);
  if (!f || !t) return FALSE;
  return copy_file(*f, *t, progress, data, cancel, flags);
}
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL fail_if_exists) {
  return CopyFileExW(from, to, nullptr, nullptr, nullptr, fail_if_exists ? COPY_FILE_FAIL_IF_EXISTS : 0);
}
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL fail_if_exists) {
  return CopyFileExA(from, to, nullptr, nullptr, nullptr, fail_if_exists ? COPY_FILE_FAIL_IF_EXISTS : 0);
}

// ---- full, temporary and expanded names, working directory ------------------

namespace {

// The name templates serve the narrow and wide calls alike. Narrow text is already in native form
// and passes through; wide text is converted, here and in to_native_text.
template <class Ch>
std::basic_string<Ch> from_native(const std::string& s) {
  if constexpr (sizeof(Ch) == 1)
    return s;
  else
    return plat::name_to_utf16(s);
}

template <class Ch>
std::string to_native_text(const std::basic_string<Ch>& s) {
  if constexpr (sizeof(Ch) == 1) {
    return s;
  } else {
    std::string out;
    plat::name_to_bytes(s, out);
    return out;
  }
}

// Works on the text alone: apart from the working directory nothing is looked up, so the path need
// not exist and links are not resolved. "/a/./b/../c/" leaves the parts a and c and gives "/a/c/".
template <class Ch>
DWORD full_path(const Ch* path, DWORD size, Ch* buffer, Ch** file_part) {
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::basic_string<Ch> in(path);
  if (in.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  if (in[0] != Ch('/')) {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
      plat_fail_errno();
      return 0;
    }
    in = from_native<Ch>(cwd) + Ch('/') + in;
  }
  // Noted before the split, because empty parts are dropped there and the closing slash would be
  // lost.
  const bool trailing = in.back() == Ch('/');
  std::vector<std::basic_string<Ch>> parts;
  size_t i = 0;
  while (i < in.size()) {
    size_t j = in.find(Ch('/'), i);
    if (j == std::basic_string<Ch>::npos) j = in.size();
    std::basic_string<Ch> part = in.substr(i, j - i);
    i = j + 1;
    if (part.empty() || (part.size() == 1 && part[0] == Ch('.'))) continue;
    if (part.size() == 2 && part[0] == Ch('.') && part[1] == Ch('.')) {
      // At the root there is nothing to go back to, so "/../a" becomes "/a".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  std::basic_string<Ch> out;
  for (auto& p : parts) {
    out.push_back(Ch('/'));
    out += p;
  }
  // A path whose parts have all cancelled out is the root and still needs its slash.
  if (out.empty() || trailing) out.push_back(Ch('/'));
  DWORD r = plat_copy_or_size(out, buffer, size);
  // A result equal to the length means that the text is in the buffer, so file_part may point into
  // it; otherwise it is left untouched. For "/a/c" the last slash is at 2 and it points to index
  // 3; for a path that ends in a slash it is null.
  if (r == out.size() && file_part != nullptr) {
    size_t last = out.rfind(Ch('/'));
    *file_part = last + 1 < out.size() ? buffer + last + 1 : nullptr;
  }
  return r;
}

template <class Ch>
UINT temp_file_name(const Ch* path, const Ch* prefix, UINT unique, Ch* buffer) {
  if (path == nullptr || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::basic_string<Ch> dir(path);
  if (dir.empty()) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  std::basic_string<Ch> base = dir;
  if (base.back() != Ch('/')) base.push_back(Ch('/'));
  // Up to three characters of the prefix (a UTF-8 character is never cut).
  if (prefix != nullptr) {
    // chars counts whole characters while i counts units: the inner steps take the continuation
    // bytes of a UTF-8 character, or the second half of a surrogate pair, without counting them.
    for (size_t i = 0, chars = 0; prefix[i] != 0 && chars < 3; ++chars) {
      base.push_back(prefix[i++]);
      if constexpr (sizeof(Ch) == 1) {
        while ((static_cast<unsigned char>(prefix[i]) & 0xC0) == 0x80) base.push_back(prefix[i++]);
      } else {
        if (prefix[i - 1] >= 0xD800 && prefix[i - 1] < 0xDC00 && prefix[i] >= 0xDC00 && prefix[i] < 0xE000)
          base.push_back(prefix[i++]);
      }
    }
  }
  // The number is cut to 16 bits, so the name has at most four hexadecimal digits: 0x1A2B3 gives
  // "A2B3.TMP" after the prefix.
  auto name_for = [&](UINT n) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", n & 0xFFFFu);
    std::basic_string<Ch> name = base;
    for (const char* p = hex; *p != 0; ++p) name.push_back(Ch(*p));
    for (const char* p = ".TMP"; *p != 0; ++p) name.push_back(Ch(*p));
    return name;
  };
  // Room for four digits, ".TMP" and the terminator. Checked before any file is made, so the
  // copies into the buffer below always fit.
  if (base.size() + 4 + 4 + 1 > MAX_PATH) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  // With a number given, the name is only built: no file is created, and the directory and the
  // name are not checked.
  if (unique != 0) {
    plat_copy_or_size(name_for(unique), buffer, MAX_PATH);
    return unique;
  }
  std::string native_dir = to_native_text(dir);
  if (!is_directory(native_dir)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // Time and process number spread the starting points, so that programs which start together
  // seldom try the same names. A clash costs only another try.
  UINT n = static_cast<UINT>((now.tv_nsec / 1000) ^ getpid()) & 0xFFFFu;
  for (UINT tries = 0; tries < 0xFFFF; ++tries, n = (n + 1) & 0xFFFFu) {
    // 0 is the failure result and cannot be used as a number. Skipping it leaves 65535 values, and
    // the loop tries each of them once.
    if (n == 0) n = 1;
    std::basic_string<Ch> name = name_for(n);
    // O_EXCL makes the test and the creation one step, so two callers cannot get the same name.
    // The empty file stays behind to reserve it.
    int fd = open(to_native_text(name).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      plat_copy_or_size(name, buffer, MAX_PATH);
      return n;
    }
    // Only a name already taken is worth another try; an error such as missing permission would
    // repeat for every number.
    if (errno != EEXIST) {
      plat_fail_errno();
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

template <class Ch>
DWORD expand_strings(const Ch* source, Ch* destination, DWORD size) {
  if (source == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::basic_string<Ch> in(source), out;
  size_t i = 0;
  while (i < in.size()) {
    if (in[i] != Ch('%')) {
      out.push_back(in[i++]);
      continue;
    }
    // With HOME set to /root, "100%HOME%" gives "100/root". If X is not set, "%X%HOME%" keeps
    // "%X", and its second percent sign then opens HOME, giving "%X/root". A percent sign without
    // a partner is copied with all that follows it.
    size_t close_at = in.find(Ch('%'), i + 1);
    if (close_at == std::basic_string<Ch>::npos) {
      out.append(in, i, std::basic_string<Ch>::npos);
      break;
    }
    std::basic_string<Ch> name = in.substr(i + 1, close_at - i - 1);
    std::optional<std::string> value;
    // An empty name is not looked up, so "%%" stays as two percent signs.
    if (!name.empty()) value = plat_getenv(to_native_text(name).c_str());
    if (value) {
      out += from_native<Ch>(*value);
      i = close_at + 1;
    } else {
      // Not a variable: the text stays, and its closing '%' may open the next name.
      out.push_back(Ch('%'));
      out += name;
      i = close_at;
    }
  }
  // The terminator is included. The same number is returned whether or not the text fitted, so a
  // caller finds the needed size by passing a null destination and can detect a short buffer by a
  // result above size.
  DWORD needed = static_cast<DWORD>(out.size() + 1);
  if (destination != nullptr && size >= needed) plat_copy_or_size(out, destination, size);
  return needed;
}

// The working directory belongs to the whole process, so this changes what relative paths mean for
// every thread.
BOOL set_current_directory(const std::optional<std::string>& path) {
  if (!path) return FALSE;
  if (chdir(path->c_str()) != 0) {
    if (errno == ENOTDIR) return plat_fail(ERROR_DIRECTORY);
    return plat_fail_errno(*path);
  }
  return TRUE;
}

}  // namespace

DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* file_part) {
  return full_path(path, size, buffer, file_part);
}
DWORD GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* file_part) {
  return full_path(path, size, buffer, file_part);
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  std::string dir;
  // The first variable that is set and not empty wins; an empty one is passed over as if it were
  // not set. The directory is not checked for existence.
  for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
    if (auto v = plat_getenv(name); v && !v->empty()) {
      dir = *v;
      break;
    }
  }
  if (dir.empty()) dir = "/tmp";
  // The result always ends in a slash, so callers can append a file name directly.
  if (dir.back() != '/') dir.push_back('/');
  return plat_copy_or_size(plat::name_to_utf16(dir), buffer, size);
}

UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR buffer) {
  return temp_file_name(path, prefix, unique, buffer);
}
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR buffer) {
  return temp_file_name(path, prefix, unique, buffer);
}

DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size) {
  return expand_strings(source, destination, size);
}
DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size) {
  return expand_strings(source, destination, size);
}

BOOL SetCurrentDirectoryW(LPCWSTR path) { return set_current_directory(plat_path_from_wide(path)); }
BOOL SetCurrentDirectoryA(LPCSTR path) { return set_current_directory(plat_path_from_narrow(path)); }
