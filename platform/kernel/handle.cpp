// The handle table and WaitFor*Object* over poll(2).
//
// Handle values are (slot + 1) * 4, all below 0x10000: no mapping can sit
// there (vm.mmap_min_addr), so a handle never equals a heap address. Slots are
// handed out round-robin so that a stale handle is unlikely to name a new
// object soon after its close.
#include "plat/handle.h"

#include <poll.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "kernel_internal.h"
#include "plat/error.h"

namespace {

constexpr size_t kMaxHandles = 0x10000 / 4 - 1;
constexpr size_t kHandleWrapAfter = 1024;

struct HandleTable {
  std::mutex lock;
  std::vector<PlatRef> slots;
  size_t next = 0;
};

HandleTable& handle_table() {
  static HandleTable* t = new HandleTable;  // lives to the very end: handles may be closed from exit handlers
  return *t;
}

bool slot_of(HANDLE h, size_t& slot) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if (v == 0 || (v & 3) != 0 || v / 4 > kMaxHandles) return false;
  slot = v / 4 - 1;
  return true;
}

}  // namespace

HANDLE plat_handle_open(PlatRef obj) {
  HandleTable& t = handle_table();
  std::lock_guard<std::mutex> g(t.lock);
  const size_t n = t.slots.size();
  auto take = [&](size_t s) {
    if (s == t.slots.size()) t.slots.emplace_back();
    t.slots[s] = std::move(obj);
    t.next = s + 1;
    return reinterpret_cast<HANDLE>((s + 1) * 4);
  };
  // Free slots after the cursor first; then the table grows before it wraps,
  // so a value comes back only after many others were handed out.
  for (size_t s = t.next; s < n; ++s)
    if (!t.slots[s]) return take(s);
  if (n < kHandleWrapAfter) return take(n);
  for (size_t s = 0; s < n; ++s)
    if (!t.slots[s]) return take(s);
  if (n >= kMaxHandles) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return nullptr;
  }
  return take(n);
}

PlatRef plat_handle_get(HANDLE h) {
  size_t s;
  if (!slot_of(h, s)) return nullptr;
  HandleTable& t = handle_table();
  std::lock_guard<std::mutex> g(t.lock);
  return s < t.slots.size() ? t.slots[s] : nullptr;
}

bool plat_fd_readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

BOOL CloseHandle(HANDLE h) {
  size_t s;
  PlatRef gone;  // destroyed outside the table lock
  if (slot_of(h, s)) {
    HandleTable& t = handle_table();
    std::lock_guard<std::mutex> g(t.lock);
    if (s < t.slots.size()) gone = std::move(t.slots[s]);
  }
  if (!gone) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms) { return WaitForMultipleObjects(1, &h, FALSE, ms); }

DWORD WaitForSingleObjectEx(HANDLE h, DWORD ms, BOOL) { return WaitForMultipleObjects(1, &h, FALSE, ms); }

namespace {

// One round of a wait for all: takes every object or nothing.
bool acquire_all(std::vector<PlatRef>& objs, bool& abandoned) {
  for (auto& o : objs)
    if (!o->is_signalled()) return false;
  size_t taken = 0;
  abandoned = false;
  for (; taken < objs.size(); ++taken) {
    int r = objs[taken]->try_acquire();
    if (r == 0) break;
    if (r == 2) abandoned = true;
  }
  if (taken == objs.size()) return true;
  while (taken > 0) objs[--taken]->give_back();
  return false;
}

}  // namespace

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // Holding the objects keeps them alive even if a handle is closed meanwhile.
  std::vector<PlatRef> objs(count);
  for (DWORD i = 0; i < count; ++i) {
    objs[i] = plat_handle_get(handles[i]);
    if (!objs[i] || objs[i]->wait_fd() < 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    // Windows refuses a wait for all that names one object twice.
    for (DWORD j = 0; wait_all && j < i; ++j) {
      if (objs[j] == objs[i]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
      }
    }
  }
  timespec deadline{};
  if (ms != INFINITE) deadline = plat_deadline_after(ms);
  std::vector<pollfd> fds;
  for (;;) {
    if (wait_all) {
      bool abandoned;
      if (acquire_all(objs, abandoned)) return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
    } else {
      for (DWORD i = 0; i < count; ++i) {
        int r = objs[i]->try_acquire();
        if (r == 1) return WAIT_OBJECT_0 + i;
        if (r == 2) return WAIT_ABANDONED_0 + i;
      }
    }
    int timeout = -1;
    if (ms != INFINITE) {
      DWORD left = plat_ms_until(deadline);
      if (left == 0) return WAIT_TIMEOUT;
      timeout = left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left);
    }
    // For a wait for all, only the objects not yet signalled are polled, or a
    // set manual-reset event would keep the poll spinning.
    fds.clear();
    for (auto& o : objs)
      if (!wait_all || !o->is_signalled()) fds.push_back(pollfd{o->wait_fd(), POLLIN, 0});
    if (fds.empty()) continue;
    int rc = poll(fds.data(), fds.size(), timeout);
    if (rc < 0 && errno != EINTR) {
      SetLastError(plat_error_from_errno(errno));
      return WAIT_FAILED;
    }
  }
}
