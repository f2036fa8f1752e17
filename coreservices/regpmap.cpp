// The registry port table: registrations serialised across processes by a
// named mutex, a token mutex per program, and a probed registry root.
#include "coreservices/regpmap.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "baselib/win32entry.h"
#include "coreservices/dbg.h"
#include "plat/error.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "plat/security.h"

namespace {

constexpr const char* kPmapVrqKey = "Software\\VRQ";
constexpr const char* kPortmapKey = "Software\\VRQ\\volatile_portmap";
constexpr const char* kTokenKey = "Software\\VRQ\\pmap_mutex_list";
constexpr const char* kPortmapMutex = "VRQ_PORTMAP_MUTEX";
constexpr size_t kTextSize = 1024;

struct RootCache {
  unsigned access = 0;
  bool usable = false;
  HKEY root = nullptr;
};
RootCache g_root;

HKEY create_volatile(const char* path) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(nt_reg_pmap_root(KEY_ALL_ACCESS), path, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

// A descriptor without a DACL, so that other accounts may use the table.
void set_open_security(HKEY key) {
  SECURITY_DESCRIPTOR sd;
  if (InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) &&
      SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE))
    RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd);
}

bool write_port(HKEY key, const char* name, int port) {
  const DWORD value = static_cast<DWORD>(port);
  return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
         ERROR_SUCCESS;
}

bool has_value(HKEY key, const char* name) {
  return RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

void entry_name(char* out, size_t size, int program, int version) {
  std::snprintf(out, size, "rpc:%d:%d", program, version);
}

// The tokens this process holds: its own registrations, which it may
// register again.
std::set<std::string>& held_tokens() {
  static std::set<std::string> held;
  return held;
}

// Creates the program's token mutex; its handle stays open until the
// process ends, so the token lives exactly as long as the registrant.
void hold_token(const char* token) {
  if (CreateMutexA(nullptr, FALSE, token) != nullptr) held_tokens().insert(token);
}

// Token first, then the entry; an entry that cannot be written takes the
// token value with it.
bool write_token_and_entry(HKEY tokens, HKEY table, const char* token, const char* entry, int port) {
  hold_token(token);
  if (!write_port(tokens, token, port)) return false;
  if (write_port(table, entry, port)) return true;
  RegDeleteValueA(tokens, token);
  return false;
}

}  // namespace

HKEY nt_reg_pmap_root(unsigned access) {
  if (access == g_root.access && g_root.usable) return g_root.root;
  g_root.usable = false;
  char user[257];
  DWORD size = sizeof user;
  if (!btk_GetUserName(user, &size)) std::snprintf(user, sizeof user, "anonymous");
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kPmapVrqKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) == ERROR_SUCCESS)
    RegCloseKey(key);
  char probe[kTextSize];
  std::snprintf(probe, sizeof probe, "%s\\%s_%d", kPortmapKey, user, static_cast<int>(GetCurrentProcessId()));
  if (RegCreateKeyExA(HKEY_CURRENT_USER, probe, 0, nullptr, REG_OPTION_VOLATILE, access, nullptr, &key, nullptr) ==
      ERROR_SUCCESS) {
    RegCloseKey(key);
    if (RegOpenKeyExA(HKEY_CURRENT_USER, probe, 0, access, &key) == ERROR_SUCCESS) {
      g_root.usable = true;
      g_root.access = access;
      g_root.root = HKEY_CURRENT_USER;
      RegCloseKey(key);
    }
  }
  RegDeleteKeyA(HKEY_CURRENT_USER, probe);
  if (!g_root.usable) {
    stdio_redirect_printf("Can not use registry for rpc mapping. portmapper must run\n");
    raise_noncontinuable();
  }
  return g_root.root;
}

int nt_reg_pmap_get(int program, int version, int) {
  HKEY table = create_volatile(kPortmapKey);
  if (table == nullptr) return 0;
  char entry[64];
  entry_name(entry, sizeof entry, program, version);
  DWORD port = 0, size = sizeof port;
  if (RegQueryValueExA(table, entry, nullptr, nullptr, reinterpret_cast<BYTE*>(&port), &size) != ERROR_SUCCESS)
    port = 0;
  RegCloseKey(table);
  return static_cast<int>(port);
}

int nt_reg_pmap_set(int program, int version, int, int port) {
  HKEY table = create_volatile(kPortmapKey);
  if (table == nullptr) return 0;
  set_open_security(table);
  HANDLE lock = CreateMutexA(nullptr, FALSE, kPortmapMutex);
  if (lock != nullptr) WaitForSingleObject(lock, INFINITE);

  char entry[64], token[32];
  entry_name(entry, sizeof entry, program, version);
  std::snprintf(token, sizeof token, "%d", program);
  int result = 0;
  HKEY tokens = create_volatile(kTokenKey);
  if (tokens != nullptr) {
    set_open_security(tokens);
    if (!has_value(table, entry)) {
      result = write_token_and_entry(tokens, table, token, entry, port) ? 1 : 0;
    } else if (has_value(tokens, token)) {
      // A stale entry is replaced unless its registrant is alive: a mutex of
      // the entry's name, or the token mutex that every registrant holds
      // for its life (the program's number) when another process holds it. Looking for the
      // entry's name alone never found a live registrant, so a second
      // process took over the first one's number and port. Either way this
      // is no new registration.
      HANDLE alive = OpenMutexA(SYNCHRONIZE, FALSE, entry);
      if (alive == nullptr && held_tokens().count(token) == 0) alive = OpenMutexA(SYNCHRONIZE, FALSE, token);
      if (alive != nullptr)
        CloseHandle(alive);
      else
        write_token_and_entry(tokens, table, token, entry, port);
    }
    RegCloseKey(tokens);
  }

  if (lock != nullptr) {
    ReleaseMutex(lock);
    CloseHandle(lock);
  }
  RegCloseKey(table);
  return result;
}

void nt_reg_pmap_forget_token(int program, int) {
  HKEY tokens = create_volatile(kTokenKey);
  if (tokens == nullptr) return;
  char token[32];
  std::snprintf(token, sizeof token, "%d", program);
  RegDeleteValueA(tokens, token);
  RegCloseKey(tokens);
  if (HANDLE mutex = OpenMutexA(0, FALSE, token)) {
    ReleaseMutex(mutex);  // fails unless this thread owns it, as nobody does
    CloseHandle(mutex);
  }
}

int nt_reg_pmap_unset(int program, int version) {
  nt_reg_pmap_forget_token(program, version);
  HKEY table = create_volatile(kPortmapKey);
  if (table == nullptr) return 0;
  char entry[64];
  entry_name(entry, sizeof entry, program, version);
  const int result = RegDeleteValueA(table, entry) == ERROR_SUCCESS ? 1 : 0;
  RegCloseKey(table);
  return result;
}

int zel_reg_get_string(const char* component, const char* subkey, const char* name, char* out) {
  if (component == nullptr || name == nullptr || out == nullptr || *component == 0 || *name == 0) return 0;
  char path[kTextSize];
  const int n = subkey != nullptr && *subkey != 0
                    ? std::snprintf(path, sizeof path, "%s\\%s\\%s", kPmapVrqKey, component, subkey)
                    : std::snprintf(path, sizeof path, "%s\\%s", kPmapVrqKey, component);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) return 0;
  HKEY key = nullptr;
  if (RegOpenKeyExA(nt_reg_pmap_root(KEY_ALL_ACCESS), path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
  char buffer[kTextSize] = {};
  DWORD size = sizeof buffer;
  LSTATUS r = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  // Registry data need not end in a terminator: a full buffer without one
  // would not fit out.
  if (r != ERROR_SUCCESS || std::memchr(buffer, 0, sizeof buffer) == nullptr) {
    *out = 0;
    return 0;
  }
  std::strcpy(out, buffer);
  return 1;
}

int zel_get_comm_msg_exe(int version, char* out) {
  if (out == nullptr) return 0;
  char subkey[64];
  std::snprintf(subkey, sizeof subkey, "%s%d", "CommVersion", version);
  return zel_reg_get_string("ZEL_COMM_MSG_EXE", subkey, "FileName", out);
}
