// Environment variables in Unicode mode.
//
// The system's environment holds bytes, and in Unicode mode native text is
// UTF-8, the environment's own encoding: names and values cross as they
// are, so a value holding bytes that are not UTF-8 (a directory named in
// Latin-1 inherited in PATH) keeps them. Only a name must be native text,
// one that wide text can name too; any other is refused.
//
// Values handed out are never freed while the module runs: a newer value of
// the same name takes the entry's place in the list, and the entry it
// replaced moves to a retired list that the shut-down frees. Both lists are
// guarded by one lock, so readers on several threads are safe.
#include "intl/uenv.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "intl/utf8.h"
#include "intl_rt.h"
#include "plat/env.h"
#include "plat/error.h"
#include "rtlcore/rtlcore.h"

char** btk_u_env_values = nullptr;

namespace {

std::mutex g_env_lock;
char** g_retired = nullptr;  // values replaced while the module runs
size_t g_retired_count = 0;

size_t list_count(char** list) {
  size_t n = 0;
  while (list && list[n]) ++n;
  return n;
}

// The value of a variable as the environment holds it (allocated), or null
// when it is unset.
char* value_bytes(const char* name) {
  char first[256];
  SetLastError(ERROR_SUCCESS);
  DWORD n = GetEnvironmentVariableA(name, first, sizeof first);
  if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return nullptr;
  if (n < sizeof first) {
    auto* copy = static_cast<char*>(getmem_null(n + 1));
    if (copy != nullptr) std::memcpy(copy, first, n + 1);
    return copy;
  }
  // Longer: the variable may change in between, so the size is asked again.
  for (int attempt = 0; attempt < 4; ++attempt) {
    auto* big = static_cast<char*>(getmem_null(n));
    if (big == nullptr) return nullptr;
    const DWORD m = GetEnvironmentVariableA(name, big, n);
    if (m < n) {
      if (m == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
        freemem(big);
        return nullptr;
      }
      return big;
    }
    freemem(big);
    n = m;
  }
  return nullptr;
}

bool all_ascii(const char* s) {
  for (; *s; ++s)
    if (static_cast<unsigned char>(*s) >= 0x80) return false;
  return true;
}

bool retire(char* entry) {
  auto* grown =
      static_cast<char**>(btk_pvtheap_realloc(g_retired, (g_retired_count + 1) * sizeof(char*)));
  if (grown == nullptr) return false;
  g_retired = grown;
  g_retired[g_retired_count++] = entry;
  return true;
}

// Stores name and value as an entry of the list; the value inside it.
char* keep_value(char*** list, const char* name, const char* value) {
  const size_t nl = std::strlen(name), vl = std::strlen(value);
  std::lock_guard<std::mutex> g(g_env_lock);
  size_t count = list_count(*list);
  size_t at = count;
  for (size_t i = 0; i < count; ++i) {
    if (std::strcmp((*list)[i], name) == 0) {
      at = i;
      break;
    }
  }
  // An unchanged value keeps its entry (and its pointer).
  if (at < count && std::strcmp((*list)[at] + nl + 1, value) == 0) return (*list)[at] + nl + 1;
  char* entry = static_cast<char*>(btk_pvtheap_alloc(nl + vl + 2));
  if (entry == nullptr) return nullptr;
  std::memcpy(entry, name, nl + 1);
  std::memcpy(entry + nl + 1, value, vl + 1);
  if (at < count) {
    if (!retire((*list)[at])) {
      btk_pvtheap_free(entry);
      return nullptr;
    }
    (*list)[at] = entry;
  } else {
    auto* grown = static_cast<char**>(btk_pvtheap_alloc((count + 2) * sizeof(char*)));
    if (grown == nullptr) {
      btk_pvtheap_free(entry);
      return nullptr;
    }
    if (count) std::memcpy(grown, *list, count * sizeof(char*));
    grown[count] = entry;
    grown[count + 1] = nullptr;
    btk_pvtheap_free(*list);
    *list = grown;
  }
  return entry + nl + 1;
}

}  // namespace

char* btk_u_getenv(char*** value_list, const char* name) {
  if (name == nullptr || *name == 0 || value_list == nullptr) return nullptr;
  char* value = value_bytes(name);
  if (value == nullptr) return nullptr;
  // A plain-ASCII value is handed out from the environment's own storage.
  char* result = all_ascii(value) ? const_cast<char*>(plat::environment_storage(name))
                                  : keep_value(value_list, name, value);
  freemem(value);
  return result;
}

int btk_u_putenv(char*** /*value_list*/, const char* assignment) {
  const char* eq = assignment ? std::strchr(assignment, '=') : nullptr;
  if (eq == nullptr || eq == assignment) {
    errno = EINVAL;
    return -1;
  }
  const size_t name_length = static_cast<size_t>(eq - assignment);
  auto* name = static_cast<char*>(getmem_null(name_length + 1));
  if (name == nullptr) {
    errno = ENOMEM;
    return -1;
  }
  std::memcpy(name, assignment, name_length);
  name[name_length] = 0;
  const bool named = btk_native_to_wide(nullptr, 0, nullptr, name, -1) == BTK_E_OK;
  const BOOL ok = named ? SetEnvironmentVariableA(name, eq[1] == 0 ? nullptr : eq + 1) : FALSE;
  const DWORD error = GetLastError();
  freemem(name);
  if (!ok) {
    errno = named && error == ERROR_NOT_ENOUGH_MEMORY ? ENOMEM : EINVAL;
    return -1;
  }
  return 0;
}

char* btk_u_getenv_entry(const char* name) { return btk_u_getenv(&btk_u_env_values, name); }

int btk_u_putenv_entry(const char* assignment) {
  return btk_u_putenv(&btk_u_env_values, assignment);
}

void btk_u_env_release() {
  std::lock_guard<std::mutex> g(g_env_lock);
  for (size_t i = 0; btk_u_env_values && btk_u_env_values[i]; ++i)
    btk_pvtheap_free(btk_u_env_values[i]);
  btk_pvtheap_free(btk_u_env_values);
  btk_u_env_values = nullptr;
  for (size_t i = 0; i < g_retired_count; ++i) btk_pvtheap_free(g_retired[i]);
  btk_pvtheap_free(g_retired);
  g_retired = nullptr;
  g_retired_count = 0;
}
