// Named locks between processes, over the platform's named mutexes.
#include "zelconn/zel_locks.h"

#include <cstdio>
#include <string>

#include "plat/error.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "zelconn/zel_comm_log.h"

namespace {

constexpr int kLockModule = 2;
constexpr int kErrors = 2;
constexpr size_t kNameMax = 511;

std::string last_error_text() { return plat::error_text(GetLastError()); }

// "<what><error text>", as "abandon- " with the system's text.
void log_failure(const char* function, const char* what) {
  const std::string text = last_error_text();
  zel_comm_log(kLockModule, kErrors, function, "%s%s", what, text.c_str());
}

int wait_forever(HANDLE lock, const char* function, const char* what) {
  const DWORD r = WaitForSingleObjectEx(lock, INFINITE, FALSE);
  if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) return 1;
  log_failure(function, what);
  return 0;
}

}  // namespace

int vrq_lock_create(const char* name, HANDLE* out) {
  SECURITY_ATTRIBUTES sa = {};
  sa.nLength = 12;
  sa.bInheritHandle = TRUE;
  *out = CreateMutexA(&sa, FALSE, name);
  if (*out != nullptr) return 1;
  log_failure("vrq_lock_create", "");
  return 0;
}

int vrq_lock_create_prefixed(const char* prefix, const char* name, HANDLE* out) {
  std::string full = std::string(prefix != nullptr ? prefix : "") + (name != nullptr ? name : "");
  if (full.size() > kNameMax) full.resize(kNameMax);
  return vrq_lock_create(full.c_str(), out);
}

int vrq_lock_open(const char* name, HANDLE* out) {
  *out = OpenMutexA(MUTEX_ALL_ACCESS, TRUE, name);
  if (*out != nullptr) return 1;
  log_failure("vrq_lock_open", "");
  return 0;
}

int vrq_read_lock(HANDLE lock) { return wait_forever(lock, "vrq_read_lock", "WaitForSingleObjectEx failed "); }

int vrq_write_lock(HANDLE lock) {
  return wait_forever(lock, "vrq_write_lock", "WaitForSingleObjectEx failed- ");
}

int vrq_nt_release_one_lock(HANDLE lock) {
  if (ReleaseMutex(lock)) return 1;
  log_failure("vrq_nt_release_one_lock", "ReleaseMutex failed- ");
  return 0;
}

int vrq_release_lock(HANDLE lock) {
  int released = 0;
  // Quietly: the release that fails only says that none is left.
  while (ReleaseMutex(lock)) released = 1;
  return released;
}

int vrq_is_locked(HANDLE lock, int, DWORD ms) {
  const DWORD r = WaitForSingleObjectEx(lock, ms, FALSE);
  if (r == WAIT_OBJECT_0) {
    vrq_nt_release_one_lock(lock);
    return 0;
  }
  if (r == WAIT_TIMEOUT) {
    log_failure("vrq_is_locked", "timeout- ");
    return 1;
  }
  if (r == WAIT_ABANDONED_0) {
    log_failure("vrq_is_locked", "abandon- ");
    vrq_nt_release_one_lock(lock);
    return 0;
  }
  log_failure("vrq_is_locked", "other- ");
  vrq_nt_release_one_lock(lock);
  return 0;
}

int vrq_is_write_locked(HANDLE lock) { return vrq_is_locked(lock, 'w', 0) != 0 ? 1 : 0; }

int vrq_lock_close(HANDLE lock) {
  CloseHandle(lock);
  return 1;
}
