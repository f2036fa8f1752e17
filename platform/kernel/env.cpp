// The environment over getenv/setenv. glibc's environment is not safe for a
// read during a write, so every access of the program comes through here (a
// child's start included) and takes one lock.
#include "plat/env.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include <unistd.h>

#include "env_internal.h"
#include "plat/error.h"
#include "plat/text.h"

namespace {

// Shared with other files through plat_env_guard. The mutex is not recursive, so a thread that
// holds the guard must not call plat_getenv or a setter here.
std::mutex env_lock;

bool valid_name(const std::string& name) {
  return !name.empty() && name.find('=') == std::string::npos;
}

// A null value removes the variable, while "" keeps it set to an empty string. errno is read
// straight after the failing call, before anything else can change it.
bool set_value(const std::string& name, const char* value) {
  if (!valid_name(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::lock_guard<std::mutex> g(env_lock);
  int rc = value != nullptr ? setenv(name.c_str(), value, 1) : unsetenv(name.c_str());
  if (rc != 0) {
    SetLastError(plat_error_from_errno(errno));
    return false;
  }
  return true;
}

template <class Ch>
DWORD copy_value(const std::optional<std::basic_string<Ch>>& v, Ch* buffer, DWORD size) {
  if (!v) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  // The two results count differently: for "abc", a size of 3 returns 4, the room needed with the
  // terminator, and a size of 4 copies and returns 3.
  if (buffer == nullptr || size < v->size() + 1) return static_cast<DWORD>(v->size() + 1);
  std::memcpy(buffer, v->c_str(), (v->size() + 1) * sizeof(Ch));
  // An empty value returns 0 just as a missing one does, so the last error is what tells them
  // apart.
  if (v->empty()) SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(v->size());
}

}  // namespace

std::unique_lock<std::mutex> plat_env_guard() { return std::unique_lock<std::mutex>(env_lock); }

std::optional<std::string> plat_getenv(const char* name) {
  if (name == nullptr || std::strchr(name, '=') != nullptr) return std::nullopt;
  std::lock_guard<std::mutex> g(env_lock);
  const char* v = getenv(name);
  if (v == nullptr) return std::nullopt;
  // Copied while the lock is still held, since a later setenv may replace the storage that getenv
  // points to.
  return std::string(v);
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  return copy_value(plat_getenv(name), buffer, size);
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  std::optional<std::u16string> v;
  if (name != nullptr) {
    if (auto narrow = plat_getenv(plat::to_utf8(name).c_str())) v = plat::to_utf16(*narrow);
  }
  return copy_value(v, buffer, size);
}

BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value) {
  return set_value(name != nullptr ? name : "", value) ? TRUE : FALSE;
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  std::string v;
  if (value != nullptr) v = plat::to_utf8(value);
  return set_value(name != nullptr ? plat::to_utf8(name) : "", value != nullptr ? v.c_str() : nullptr)
             ? TRUE
             : FALSE;
}

// Hands out the environment's own storage, not a copy. The lock covers the lookup alone, so the
// pointer is good only until the variable is next changed or removed.
const char* plat::environment_storage(const char* name) {
  if (name == nullptr || *name == 0 || std::strchr(name, '=') != nullptr) return nullptr;
  std::lock_guard<std::mutex> g(env_lock);
  return getenv(name);
}

size_t plat::environment_string_limit() {
  // The kernel's MAX_ARG_STRLEN: it refuses to start a program with a
  // longer string among its arguments or environment.
  const long page = sysconf(_SC_PAGESIZE);
  // With pages of 4096 bytes this gives 131072.
  return 32 * static_cast<size_t>(page > 0 ? page : 4096);
}
