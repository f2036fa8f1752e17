// Environment variables in Unicode mode, over the wide environment.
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

constexpr int kStack = 256;

size_t list_count(char** list) {
  size_t n = 0;
  while (list && list[n]) ++n;
  return n;
}

// Wide text of native text: into the stack buffer, or allocated when it does
// not fit (freed by the caller when it differs from buf).
WCHAR* to_wide(const char* s, WCHAR* buf) {
  if (btk_native_to_wide(buf, kStack, nullptr, s, -1) != BTK_E_BUFFER_OVERFLOW) return buf;
  WCHAR* w = nullptr;
  btk_utf8_to_wide_alloc(&w, nullptr, s, -1);
  return w;
}

char* to_native(const WCHAR* s, char* buf) {
  if (btk_wide_to_native(buf, kStack, nullptr, s, -1) != BTK_E_BUFFER_OVERFLOW) return buf;
  char* n = nullptr;
  btk_wide_to_utf8_alloc(&n, nullptr, s, -1);
  return n;
}

// The wide value of a variable (allocated when it does not fit buf), or null.
WCHAR* wide_value(const WCHAR* name, WCHAR* buf) {
  SetLastError(ERROR_SUCCESS);
  DWORD n = GetEnvironmentVariableW(name, buf, kStack);
  if (n == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return nullptr;
    buf[0] = 0;
    return buf;
  }
  if (n < static_cast<DWORD>(kStack)) return buf;
  // Too long for the stack (the variable may change in between: retry).
  for (int attempt = 0; attempt < 4; ++attempt) {
    auto* big = static_cast<WCHAR*>(getmem_null(n * sizeof(WCHAR)));
    if (big == nullptr) return nullptr;
    const DWORD m = GetEnvironmentVariableW(name, big, n);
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

bool all_ascii(const WCHAR* s) {
  for (; *s; ++s)
    if (*s >= 0x80) return false;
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
  WCHAR name_buf[kStack];
  WCHAR* wname = to_wide(name, name_buf);
  if (wname == nullptr) return nullptr;
  WCHAR value_buf[kStack];
  WCHAR* wvalue = wide_value(wname, value_buf);
  if (wname != name_buf) freemem(wname);
  if (wvalue == nullptr) return nullptr;
  char* result = nullptr;
  if (all_ascii(wvalue)) {
    result = std::getenv(name);
  } else {
    char native_buf[kStack];
    char* native = to_native(wvalue, native_buf);
    if (native) result = keep_value(value_list, name, native);
    if (native != native_buf) freemem(native);
  }
  if (wvalue != value_buf) freemem(wvalue);
  return result;
}

int btk_u_putenv(char*** /*value_list*/, const char* assignment) {
  const char* eq = assignment ? std::strchr(assignment, '=') : nullptr;
  if (eq == nullptr) {
    errno = EINVAL;
    return -1;
  }
  const bool removal = eq[1] == 0;
  WCHAR buf[kStack];
  WCHAR* wide = to_wide(assignment, buf);
  if (wide == nullptr) {
    errno = ENOMEM;
    return -1;
  }
  // The environment keeps copies of its own: split at the first '=' in place.
  WCHAR* weq = wide;
  while (*weq != u'=') ++weq;
  *weq = 0;
  const BOOL ok = SetEnvironmentVariableW(wide, removal ? nullptr : weq + 1);
  if (wide != buf) freemem(wide);
  if (!ok) {
    errno = EINVAL;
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
