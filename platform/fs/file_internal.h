// Private to platform/: the descriptor object behind file, pipe and standard
// handles, and the helpers the file, directory, pipe and console code share.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>

#include <memory>
#include <optional>
#include <string>

#include "kernel/kernel_internal.h"
#include "plat/error.h"
#include "plat/types.h"

/// One open descriptor: a file, a directory opened with backup semantics, a
/// pipe end or a standard stream.
class FdObject : public PlatObject {
 public:
  enum class Kind { disk, directory, pipe, standard };
  /// Rights of the handle: data read and write, delete, attribute change.
  static constexpr unsigned kRead = 1, kWrite = 2, kDelete = 4, kAttributes = 8;

  /// `owned`: the descriptor is closed with the object.
  FdObject(int fd, Kind kind, unsigned rights, bool owned);
  ~FdObject() override;
  int io_fd() const override { return fd_; }
  /// Readable streams (pipe read ends, standard input) are signalled while
  /// there is something to read; everything else always.
  int wait_fd() const override;
  int try_acquire() override { return is_signalled() ? 1 : 0; }
  bool is_signalled() override;

  Kind kind() const { return kind_; }
  bool can_read() const { return (rights_ & kRead) != 0; }
  bool can_write() const { return (rights_ & kWrite) != 0; }
  bool can_set_attributes() const { return (rights_ & (kWrite | kAttributes)) != 0; }

  /// The sharing record of a disk file (file.cpp), released with the object.
  struct Share;
  std::unique_ptr<Share> share;
  /// Removed when the object goes (FILE_FLAG_DELETE_ON_CLOSE): the path and
  /// the identity it must still have.
  std::string delete_path;
  dev_t delete_dev = 0;
  ino_t delete_ino = 0;

 private:
  int fd_;
  Kind kind_;
  unsigned rights_;
  bool owned_;
};

/// A descriptor that always polls readable (an eventfd holding 1 that nobody
/// reads): the wait descriptor of objects that are always signalled.
int plat_always_ready_fd();

/// The descriptor object behind a handle; null with ERROR_INVALID_HANDLE.
std::shared_ptr<FdObject> plat_fd_object(HANDLE h);
/// A new handle on a new descriptor object; closes fd and gives null when
/// the table is full.
HANDLE plat_fd_handle(int fd, FdObject::Kind kind, unsigned rights, bool owned = true);

/// A W path as UTF-8 for the system; nothing with ERROR_INVALID_PARAMETER
/// for null and ERROR_INVALID_NAME for text that has no UTF-8 form.
std::optional<std::string> plat_path_from_wide(LPCWSTR path);
/// An A path; nothing with ERROR_INVALID_PARAMETER for null.
std::optional<std::string> plat_path_from_narrow(LPCSTR path);

/// The Win32 error of a failed file call's errno. ENOENT becomes
/// ERROR_PATH_NOT_FOUND when the directory part of `path` is missing too.
DWORD plat_file_error(int err, const std::string& path = std::string());
/// Sets the last error from errno as plat_file_error does; returns FALSE.
BOOL plat_fail_errno(const std::string& path = std::string());
inline BOOL plat_fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

/// stat(2) through statx(2) (flags as for fstatat: AT_SYMLINK_NOFOLLOW,
/// AT_EMPTY_PATH), with the creation time: the birth time where the file
/// system keeps one, else the status-change time. False with errno set.
bool plat_stat_at(int dirfd, const char* path, int flags, struct stat& st, timespec& created);

/// The status the attribute calls report for the entry at `path` (relative
/// to dirfd): a symbolic link's target, or the link itself when it points
/// nowhere. *link tells whether the entry is a symbolic link. False with
/// errno set when the entry does not exist.
bool plat_stat_entry(int dirfd, const char* path, struct stat& st, timespec& created, bool* link);

/// The kind of descriptor object for a file of this status.
FdObject::Kind plat_kind_of(const struct stat& st);

/// Attribute word of a file whose status is `st` and whose last component is `name`.
DWORD plat_attributes_of(const struct stat& st, const std::string& name);
/// The same for an entry found by plat_stat_entry: a symbolic link adds
/// FILE_ATTRIBUTE_REPARSE_POINT to its target's bits (and is never NORMAL).
DWORD plat_entry_attributes(const struct stat& st, const std::string& name, bool link);
/// Whether the read-only attribute is set: the owner may not write.
inline bool plat_is_read_only(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }
/// The last component of a path ("" for "/").
std::string plat_base_name(const std::string& path);

/// Whether this process holds the file open through a handle without
/// FILE_SHARE_DELETE (for a delete or rename of it).
bool plat_share_blocks_delete(const struct stat& st);

/// Records a handle's inheritance flag (console.cpp); false clears it.
void plat_handle_set_inherit(HANDLE h, bool inherit);

// SIGPIPE is held back for a thread from its first write to a pipe on, and
// one such a write caused is taken away again, so a reader that left ends the
// write with an error instead of the process. It stays held back: setting
// and restoring the mask around every write cost three system calls a write.
// Children start with an empty mask (process.cpp), so none inherits it.
inline thread_local bool t_sigpipe_held = false;

class SigpipeGuard {
 public:
  SigpipeGuard() {
    if (!t_sigpipe_held) {
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &set, nullptr);
      t_sigpipe_held = true;
    }
  }
  ~SigpipeGuard() {
    if (!raised_) return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    timespec zero{};
    while (sigtimedwait(&set, nullptr, &zero) < 0 && errno == EINTR) {
    }
  }
  void raised() { raised_ = true; }

 private:
  bool raised_ = false;
};
