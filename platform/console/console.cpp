// The standard handles over descriptors 0 to 2, handle duplication, the
// handle-flag record, the console calls and OutputDebugString.
#include "plat/console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "fs/file_internal.h"
#include "plat/error.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "plat/text.h"
#include "plat/thread.h"

// ---- Handle flags -----------------------------------------------------------

namespace {

// Flags by handle value; an entry counts only while the handle still names
// the object it was recorded for, so a reused handle value starts clear.
struct FlagEntry {
  // Held weakly so that an entry neither keeps a closed object alive nor matches a later object
  // that gets the same handle value.
  std::weak_ptr<PlatObject> object;
  DWORD flags;
};
// Guards flag_table(). flags_of and store_flags each take it themselves and it is not recursive,
// so neither may be called with it held.
std::mutex flags_lock;
// The map is allocated once and never freed, so a handle call made while static objects are being
// destroyed still finds it alive.
std::map<HANDLE, FlagEntry>& flag_table() {
  static auto* t = new std::map<HANDLE, FlagEntry>;
  return *t;
}

// An expired entry locks to null, which differs from the caller's non-null obj, so stale flags
// read as 0 just like a missing entry.
DWORD flags_of(HANDLE h, const PlatRef& obj) {
  std::lock_guard<std::mutex> g(flags_lock);
  auto it = flag_table().find(h);
  if (it == flag_table().end() || it->second.object.lock() != obj) return 0;
  return it->second.flags;
}

void store_flags(HANDLE h, const PlatRef& obj, DWORD flags) {
  std::lock_guard<std::mutex> g(flags_lock);
  auto& t = flag_table();
  // The sweep runs on each store, which keeps the table from growing with handles whose objects
  // are gone.
  for (auto it = t.begin(); it != t.end();) {  // forget closed handles
    if (it->second.object.expired())
      it = t.erase(it);
    else
      ++it;
  }
  // No entry and flags of 0 read the same in flags_of, so a cleared handle needs no record.
  if (flags == 0)
    t.erase(h);
  else
    t[h] = FlagEntry{obj, flags};
}

}  // namespace

// Changes the inherit bit alone and writes the other recorded bits back. A handle that names no
// object is ignored without an error.
void plat_handle_set_inherit(HANDLE h, bool inherit) {
  PlatRef obj = plat_handle_get(h);
  if (!obj) return;
  DWORD flags = flags_of(h, obj);
  store_flags(h, obj, inherit ? (flags | HANDLE_FLAG_INHERIT) : (flags & ~HANDLE_FLAG_INHERIT));
}

BOOL GetHandleInformation(HANDLE handle, LPDWORD flags) {
  if (flags == nullptr) return plat_fail(ERROR_INVALID_PARAMETER);
  PlatRef obj = plat_handle_get(handle);
  if (!obj) return plat_fail(ERROR_INVALID_HANDLE);
  *flags = flags_of(handle, obj);
  return TRUE;
}

// The mask picks the bits to change and flags gives their new values, so a mask of
// HANDLE_FLAG_INHERIT with flags 0 clears inheritance. Setting protection from close is refused
// before anything is stored; asking to clear it succeeds, as it is never set here.
BOOL SetHandleInformation(HANDLE handle, DWORD mask, DWORD flags) {
  if (mask & ~(HANDLE_FLAG_INHERIT | HANDLE_FLAG_PROTECT_FROM_CLOSE)) return plat_fail(ERROR_INVALID_PARAMETER);
  PlatRef obj = plat_handle_get(handle);
  if (!obj) return plat_fail(ERROR_INVALID_HANDLE);
  if ((mask & flags & HANDLE_FLAG_PROTECT_FROM_CLOSE) != 0) return plat_fail(ERROR_NOT_SUPPORTED);
  if (mask & HANDLE_FLAG_INHERIT) plat_handle_set_inherit(handle, (flags & HANDLE_FLAG_INHERIT) != 0);
  return TRUE;
}

// ---- Standard handles -------------------------------------------------------

namespace {

struct StdSlot {
  HANDLE handle = nullptr;
  // Once set, GetStdHandle hands back the stored value as it is, null included, and never opens a
  // handle of its own for this slot again.
  bool stored = false;  // by SetStdHandle
  std::weak_ptr<PlatObject> object;
};
std::mutex std_lock;
StdSlot std_slots[3];

// The result is both the slot's index and the descriptor number; -1 marks an unknown selector.
int std_index(DWORD which) {
  if (which == STD_INPUT_HANDLE) return 0;
  if (which == STD_OUTPUT_HANDLE) return 1;
  if (which == STD_ERROR_HANDLE) return 2;
  return -1;
}

}  // namespace

HANDLE GetStdHandle(DWORD which) {
  int fd = std_index(which);
  if (fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
  }
  std::lock_guard<std::mutex> g(std_lock);
  StdSlot& slot = std_slots[fd];
  if (slot.stored) return slot.handle;
  // The cached handle is reused only while it still names the object opened for this slot. If it
  // was closed, or its value now names something else, a new one is opened below.
  if (slot.handle != nullptr) {
    PlatRef current = plat_handle_get(slot.handle);
    if (current && current == slot.object.lock()) return slot.handle;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return nullptr;  // not open: no standard handle
  auto obj = std::make_shared<FdObject>(fd, plat_kind_of(st), fd == 0 ? FdObject::kRead : FdObject::kWrite, false);
  HANDLE h = plat_handle_open(obj);
  if (h == nullptr) return INVALID_HANDLE_VALUE;
  slot.handle = h;
  slot.object = obj;
  return h;
}

BOOL SetStdHandle(DWORD which, HANDLE handle) {
  int fd = std_index(which);
  if (fd < 0) return plat_fail(ERROR_INVALID_HANDLE);
  std::lock_guard<std::mutex> g(std_lock);
  std_slots[fd].handle = handle;
  std_slots[fd].stored = true;
  return TRUE;
}

// Points descriptor 0, 1 or 2 at what `to` has open. A copy of the old descriptor is made before
// dup2 replaces it, as afterwards nothing could bring it back.
BOOL plat::redirect_standard(DWORD fd, HANDLE to, HANDLE* previous) {
  if (fd > 2) return plat_fail(ERROR_INVALID_PARAMETER);
  auto target = plat_fd_object(to);
  if (!target || target->io_fd() < 0) return plat_fail(ERROR_INVALID_HANDLE);
  // Text still buffered in the C streams belongs to the old destination, so it must leave before
  // the descriptor changes.
  std::fflush(nullptr);
  const int fd_number = static_cast<int>(fd);
  HANDLE saved = nullptr;
  if (previous != nullptr) {
    struct stat st;
    if (fstat(fd_number, &st) != 0) return plat_fail_errno();
    // Starting at 3 keeps the copy out of a standard descriptor that happens to be closed;
    // close-on-exec keeps it from programs started later.
    const int copy = fcntl(fd_number, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return plat_fail_errno();
    saved = plat_fd_handle(copy, plat_kind_of(st), fd == 0 ? FdObject::kRead : FdObject::kWrite);
    if (saved == nullptr) return FALSE;
  }
  if (target->io_fd() != fd_number) {
    int rc;
    do {
      rc = dup2(target->io_fd(), fd_number);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
      // The error is taken before CloseHandle, which may change errno.
      const DWORD error = plat_file_error(errno);
      if (saved != nullptr) CloseHandle(saved);
      return plat_fail(error);
    }
  }
  // Written only on success, so a failed call leaves the caller's variable alone.
  if (previous != nullptr) *previous = saved;
  return TRUE;
}

// ---- Duplication ------------------------------------------------------------

BOOL DuplicateHandle(HANDLE source_process, HANDLE source, HANDLE target_process, HANDLE* target, DWORD,
                     BOOL inherit, DWORD options) {
  // Both sides must be given as the current process's pseudo handle; a real handle to this same
  // process is refused too unless it compares equal.
  if (source_process != GetCurrentProcess() || target_process != GetCurrentProcess())
    return plat_fail(ERROR_NOT_SUPPORTED);
  if (source == GetCurrentThread()) return plat_fail(ERROR_NOT_SUPPORTED);
  HANDLE copy = nullptr;
  DWORD error = ERROR_SUCCESS;
  // The pseudo handle is turned into a real one through OpenProcess instead of being looked up in
  // the handle table.
  if (source == GetCurrentProcess()) {
    if (target != nullptr) {
      copy = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId());
      if (copy == nullptr) error = GetLastError();
    }
  } else {
    PlatRef obj = plat_handle_get(source);
    if (!obj) {
      error = ERROR_INVALID_HANDLE;
    } else if (target != nullptr) {
      copy = plat_handle_open(obj);
      if (copy == nullptr) error = GetLastError();
    }
    // The source is closed even when opening the copy failed or no target was given. The error was
    // fetched above, so this call cannot overwrite it.
    if (obj && (options & DUPLICATE_CLOSE_SOURCE)) CloseHandle(source);
  }
  if (error != ERROR_SUCCESS) return plat_fail(error);
  if (target != nullptr) {
    if (inherit) plat_handle_set_inherit(copy, true);
    *target = copy;
  }
  return TRUE;
}

// ---- Console and debugger ---------------------------------------------------

BOOL AllocConsole() { return plat_fail(ERROR_ACCESS_DENIED); }

BOOL FreeConsole() { return plat_fail(ERROR_NOT_SUPPORTED); }

void OutputDebugStringA(LPCSTR text) {
  if (text == nullptr) return;
  size_t n = std::strlen(text);
  // Lives across the whole loop, so each write is covered, and it is told when one ended in EPIPE.
  SigpipeGuard guard;
  while (n > 0) {
    ssize_t w = write(2, text, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EPIPE) guard.raised();
      return;
    }
    // write may take only part of the text; the loop goes on from the first byte not yet written.
    text += w;
    n -= static_cast<size_t>(w);
  }
}

void OutputDebugStringW(LPCWSTR text) {
  if (text == nullptr) return;
  OutputDebugStringA(plat::to_utf8(text).c_str());
}
