// Win32 entry points that choose the wide or the narrow call by the running
// mode, and the operating-system version record.
#include "baselib/win32entry.h"

#include <cstring>
#include <mutex>

#include "intl/conv.h"
#include "plat/console.h"
#include "plat/dir.h"
#include "intl/utf8.h"
#include "plat/env.h"
#include "plat/error.h"
#include "plat/event.h"
#include "plat/module.h"
#include "plat/process.h"
#include "rtlcore/memmgr.h"
#include "win32entry_internal.h"

namespace {

using btk_win32::unicode;
using btk_win32::Wide;

// Gives callers with narrow text one set of Win32 calls. When unicode() is false each wrapper
// passes straight to the A function; otherwise it converts its text arguments with Wide, calls the
// W function and turns text results back into native narrow text. Wide results land in a buffer
// from wide_buffer, which holds at least one unit, and deliver or deliver_account_text measures
// them again, because the narrow length can differ from the wide one. The version record is
// separate: it is worked out once, cached, and copied out by btk_get_version_ex.
WCHAR* wide_buffer(DWORD units) {
  return static_cast<WCHAR*>(getmem((static_cast<size_t>(units == 0 ? 1 : units)) * sizeof(WCHAR)));
}

// The end of every variable-size result: the narrow text into the
// caller's buffer when it fits, else the size it needs.
DWORD deliver(const WCHAR* wide, LPSTR buffer, DWORD size) {
  char* narrow = btk_wide_to_native_dup(wide);
  if (narrow == nullptr) {
    // A failed conversion leaves the caller with an empty string and a result of 0.
    if (buffer != nullptr && size > 0) buffer[0] = 0;
    return 0;
  }
  DWORD length = static_cast<DWORD>(std::strlen(narrow));
  DWORD result;
  // The two results count differently, as Win32 does: a 5-byte text returns 6, terminator
  // included, for a buffer of 5, but 5 for a buffer of 6.
  if (buffer == nullptr || size < length + 1) {
    result = length + 1;
  } else {
    std::memcpy(buffer, narrow, length + 1);
    result = length;
  }
  freemem(narrow);
  return result;
}

// ---- the cached version -----------------------------------------------------

struct VersionStep {
  DWORD major;
  DWORD minor;
  DWORD unused;
};
// In ascending order, since version_setup stops at the first version the system does not reach.
// The entry with major 0 ends the table.
const VersionStep kSteps[] = {{6, 2, 3}, {6, 3, 1}, {6, 3, 3}, {10, 0, 1}, {0, 0, 0}};

// The record handed to callers. The wide one beside it is the source from which it is filled in
// Unicode mode.
OSVERSIONINFOEXA g_version_a;
OSVERSIONINFOEXW g_version_w;
bool g_version_ready = false;
// Held by btk_get_version_ex while it tests the flag and runs version_setup, so two first callers
// do not both fill the records.
std::mutex g_version_lock;

bool at_least(DWORD major, DWORD minor) {
  OSVERSIONINFOEXW want{};
  want.dwOSVersionInfoSize = sizeof want;
  want.dwMajorVersion = major;
  want.dwMinorVersion = minor;
  // Windows weighs the minor version only when the major versions are equal, so 10.0 passes a test
  // for 6.3 although 0 is less than 3.
  ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&want, VER_MAJORVERSION | VER_MINORVERSION, mask) != 0;
}

// Changes only major and minor; build number and service pack remain as the system reported them.
void store(DWORD major, DWORD minor) {
  g_version_a.dwMajorVersion = g_version_w.dwMajorVersion = major;
  g_version_a.dwMinorVersion = g_version_w.dwMinorVersion = minor;
}

// Returns 0 when the system gives no version. The ready flag is then still false, so the next
// request tries again.
int version_setup() {
  g_version_w = OSVERSIONINFOEXW{};
  // GetVersionEx recognizes the record layout by this size and fails without it.
  g_version_w.dwOSVersionInfoSize = sizeof g_version_w;
  if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&g_version_w)) == 0) return 0;
  g_version_a = OSVERSIONINFOEXA{};
  g_version_a.dwOSVersionInfoSize = sizeof g_version_a;
  if (unicode()) {
    g_version_a.dwMajorVersion = g_version_w.dwMajorVersion;
    g_version_a.dwMinorVersion = g_version_w.dwMinorVersion;
    g_version_a.dwBuildNumber = g_version_w.dwBuildNumber;
    g_version_a.dwPlatformId = g_version_w.dwPlatformId;
    // The service pack text is the one field that differs in character type, so it is converted
    // rather than assigned.
    char* pack = btk_wide_to_native_dup(g_version_w.szCSDVersion);
    if (pack != nullptr) {
      // At most 127 bytes go into the 128-byte field, which was zeroed above, so the last byte
      // remains a terminator.
      std::strncpy(g_version_a.szCSDVersion, pack, 127);
      freemem(pack);
    }
    g_version_a.wServicePackMajor = g_version_w.wServicePackMajor;
    g_version_a.wServicePackMinor = g_version_w.wServicePackMinor;
    g_version_a.wSuiteMask = g_version_w.wSuiteMask;
    g_version_a.wProductType = g_version_w.wProductType;
    g_version_a.wReserved = g_version_w.wReserved;
  } else if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&g_version_a)) == 0) {
    return 0;
  }
  // Raises the reported version step by step: a system that passes 6.2 and 6.3 but not 10.0 ends
  // at 6.3. If even the first step fails, the reported version stands.
  for (const VersionStep* s = kSteps; s->major != 0; ++s) {
    if (!at_least(s->major, s->minor)) break;
    store(s->major, s->minor);
  }
  // Set before the library check, so the record counts as complete even when that library cannot
  // be loaded.
  g_version_ready = true;
  // 6.2 is what Windows 8.1 and later report to programs that do not say
  // they know them; a library of those versions tells the truth.
  if (g_version_a.dwMajorVersion == 6 && g_version_a.dwMinorVersion == 2) {
    // Uses the copy already in the process if there is one, and loads the library only otherwise.
    HMODULE shcore = GetModuleHandleA("SHCORE.DLL");
    if (shcore == nullptr) shcore = LoadLibraryA("SHCORE.DLL");
    if (shcore == nullptr) return 1;
    if (GetProcAddress(shcore, "GetProcessDpiAwareness") != nullptr) store(10, 0);
  }
  return 1;
}

}  // namespace

HANDLE btk_CreateMutex(LPSECURITY_ATTRIBUTES sa, BOOL initial_owner, LPCSTR name) {
  if (!unicode()) return CreateMutexA(sa, initial_owner, name);
  // A local, so the converter outlives the call that receives wide.get(). The other wrappers
  // follow the same pattern.
  Wide wide(name);
  return CreateMutexW(sa, initial_owner, wide.get());
}

HANDLE btk_OpenMutex(DWORD access, BOOL inherit, LPCSTR name) {
  if (!unicode()) return OpenMutexA(access, inherit, name);
  Wide wide(name);
  return OpenMutexW(access, inherit, wide.get());
}

HANDLE btk_CreateSemaphore(LPSECURITY_ATTRIBUTES sa, LONG initial, LONG maximum, LPCSTR name) {
  if (!unicode()) return CreateSemaphoreA(sa, initial, maximum, name);
  Wide wide(name);
  return CreateSemaphoreW(sa, initial, maximum, wide.get());
}

LPSTR btk_GetCommandLine() {
  if (!unicode()) return GetCommandLineA();
  // Converted once, on the first call, and shared by all later ones; callers must not free it. In
  // this mode a null from that first conversion would be kept as well.
  static char* kept = btk_wide_to_native_dup(GetCommandLineW());
  return kept;
}

DWORD btk_GetEnvironmentVariable(LPCSTR name, LPSTR buffer, DWORD size) {
  if (!unicode()) return GetEnvironmentVariableA(name, buffer, size);
  Wide wide_name(name);
  WCHAR* value = wide_buffer(size);
  if (value == nullptr) return 0;
  DWORD got = GetEnvironmentVariableW(wide_name.get(), value, size);
  // A result above the size means the buffer was too small, and it then counts the terminator.
  // With a size of 0, any existing variable takes this path.
  if (got > size) {
    freemem(value);
    DWORD needed = got;
    value = wide_buffer(needed);
    if (value == nullptr) return 0;
    got = GetEnvironmentVariableW(wide_name.get(), value, needed);
    // A result that again reaches the buffer size means the value grew between the two calls, so
    // the buffer holds no usable text.
    if (got >= needed) got = 0;  // changed meanwhile: take it as unset
  }
  // deliver reads value as terminated text, so a lookup that gave nothing must first be made an
  // empty string.
  if (got == 0) value[0] = 0;
  DWORD result = deliver(value, buffer, size);
  freemem(value);
  return result;
}

DWORD btk_GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) {
  if (!unicode()) return GetModuleFileNameA(module, buffer, size);
  WCHAR* name = wide_buffer(size);
  if (name == nullptr) return 0;
  DWORD got = GetModuleFileNameW(module, name, size);
  DWORD result = 0;
  // deliver runs only after a successful call; on failure the result is 0 and the caller's buffer
  // is not touched.
  if (got != 0) result = deliver(name, buffer, size);
  freemem(name);
  return result;
}

HMODULE btk_GetModuleHandle(LPCSTR name) {
  if (!unicode()) return GetModuleHandleA(name);
  Wide wide(name);
  return GetModuleHandleW(wide.get());
}

BOOL btk_GetUserName(LPSTR buffer, LPDWORD size) {
  if (!unicode()) return GetUserNameA(buffer, size);
  // Checked here because the code below reads *size and writes to buffer[*size - 1].
  if (buffer == nullptr || size == nullptr || *size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // A separate copy, since GetUserNameW overwrites it with its own count while *size must still
  // tell the capacity of the caller's buffer.
  DWORD units = *size;
  WCHAR* wide = wide_buffer(units);
  if (wide == nullptr) return FALSE;
  BOOL ok = GetUserNameW(wide, &units);
  if (ok) {
    char* narrow = btk_wide_to_native_dup(wide);
    if (narrow == nullptr) {
      ok = FALSE;
    } else {
      // strncpy adds no terminator when the name fills the buffer, so the last byte is set by
      // hand. A 10-byte name in an 8-byte buffer keeps its first 7 bytes.
      std::strncpy(buffer, narrow, *size);
      buffer[*size - 1] = 0;
      *size = static_cast<DWORD>(std::strlen(buffer));
      freemem(narrow);
    }
  }
  freemem(wide);
  return ok;
}

HMODULE btk_LoadLibrary(LPCSTR file_name) {
  if (!unicode()) return LoadLibraryA(file_name);
  Wide wide(file_name);
  return LoadLibraryW(wide.get());
}

BOOL btk_GetDiskFreeSpace(LPCSTR root, LPDWORD sectors_per_cluster, LPDWORD bytes_per_sector,
                          LPDWORD free_clusters, LPDWORD total_clusters) {
  if (!unicode()) return GetDiskFreeSpaceA(root, sectors_per_cluster, bytes_per_sector, free_clusters, total_clusters);
  Wide wide(root);
  // Only the root is text; the four numbers go directly to the caller's variables.
  return GetDiskFreeSpaceW(wide.get(), sectors_per_cluster, bytes_per_sector, free_clusters, total_clusters);
}

void btk_OutputDebugString(LPCSTR text) {
  if (!unicode()) {
    OutputDebugStringA(text);
    return;
  }
  Wide wide(text);
  OutputDebugStringW(wide.get());
}

SC_HANDLE btk_OpenSCManager(LPCSTR machine, LPCSTR database, DWORD access) {
  if (!unicode()) return OpenSCManagerA(machine, database, access);
  Wide wide_machine(machine), wide_database(database);
  return OpenSCManagerW(wide_machine.get(), wide_database.get(), access);
}

SC_HANDLE btk_OpenService(SC_HANDLE manager, LPCSTR service, DWORD access) {
  if (!unicode()) return OpenServiceA(manager, service, access);
  Wide wide(service);
  return OpenServiceW(manager, wide.get(), access);
}

namespace {

// A converted lookup result into the caller's buffer: false, with the size
// needed, when it does not fit; the caller's size is otherwise kept.
bool deliver_account_text(const WCHAR* wide, LPSTR buffer, LPDWORD size) {
  char* narrow = btk_wide_to_native_dup(wide);
  // A failed conversion also returns false, but leaves *size as it was.
  if (narrow == nullptr) return false;
  const DWORD length = static_cast<DWORD>(std::strlen(narrow));
  // The size is read without a null check; both lookup functions refuse a null length pointer
  // beforehand.
  bool fits = buffer != nullptr && *size >= length + 1;
  if (fits)
    std::memcpy(buffer, narrow, length + 1);
  else
    *size = length + 1;
  freemem(narrow);
  return fits;
}

}  // namespace

BOOL btk_LookupAccountName(LPCSTR system, LPCSTR account, PSID sid, LPDWORD sid_size, LPSTR domain,
                           LPDWORD domain_length, PSID_NAME_USE use) {
  if (!unicode()) return LookupAccountNameA(system, account, sid, sid_size, domain, domain_length, use);
  if (domain_length == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Wide wide_system(system), wide_account(account);
  // Works on a copy, so *domain_length keeps the caller's capacity for the comparison below and
  // for deliver_account_text.
  DWORD units = *domain_length;
  WCHAR* wide_domain = wide_buffer(units);
  BOOL ok = LookupAccountNameW(wide_system.get(), wide_account.get(), sid, sid_size, wide_domain, &units, use);
  // units exceeds the caller's figure only when the domain text was too long, so other failures
  // are not repeated.
  if (!ok && GetLastError() == ERROR_INSUFFICIENT_BUFFER && units > *domain_length) {
    // Once more with the domain buffer the system asked for.
    freemem(wide_domain);
    wide_domain = wide_buffer(units);
    ok = LookupAccountNameW(wide_system.get(), wide_account.get(), sid, sid_size, wide_domain, &units, use);
  }
  // A lookup that succeeded still returns FALSE if the narrow domain does not fit; domain_length
  // then holds the size needed, terminator included.
  if (ok && !deliver_account_text(wide_domain, domain, domain_length)) ok = FALSE;
  freemem(wide_domain);
  return ok;
}

BOOL btk_LookupAccountSid(LPCSTR system, PSID sid, LPSTR name, LPDWORD name_length, LPSTR domain,
                          LPDWORD domain_length, PSID_NAME_USE use) {
  if (!unicode()) return LookupAccountSidA(system, sid, name, name_length, domain, domain_length, use);
  if (name_length == nullptr || domain_length == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Wide wide_system(system);
  // Copies again, so that the caller's two capacities remain available for comparison after the
  // first call.
  DWORD name_units = *name_length, domain_units = *domain_length;
  WCHAR* wide_name = wide_buffer(name_units);
  WCHAR* wide_domain = wide_buffer(domain_units);
  BOOL ok = LookupAccountSidW(wide_system.get(), sid, wide_name, &name_units, wide_domain, &domain_units, use);
  if (!ok && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    // Each buffer is replaced only if it was the short one. With capacities of 10 and 4 and a
    // domain that needs 12, only the domain buffer is allocated again.
    if (name_units > *name_length) {
      freemem(wide_name);
      wide_name = wide_buffer(name_units);
    } else {
      // The first call may have changed this count, so it is set back to what the kept buffer
      // really holds before the second call.
      name_units = *name_length;
    }
    if (domain_units > *domain_length) {
      freemem(wide_domain);
      wide_domain = wide_buffer(domain_units);
    } else {
      domain_units = *domain_length;
    }
    ok = LookupAccountSidW(wide_system.get(), sid, wide_name, &name_units, wide_domain, &domain_units, use);
  }
  // The name goes first, and the domain is delivered only if the name fitted.
  if (ok && !deliver_account_text(wide_name, name, name_length)) ok = FALSE;
  if (ok && !deliver_account_text(wide_domain, domain, domain_length)) ok = FALSE;
  freemem(wide_name);
  freemem(wide_domain);
  return ok;
}

// Clears only the flag; the next btk_get_version_ex then runs version_setup again.
void btk_forget_version() {
  std::lock_guard<std::mutex> guard(g_version_lock);
  g_version_ready = false;
}

int btk_get_version_ex(void* record) {
  if (record == nullptr) return 0;
  {
    std::lock_guard<std::mutex> guard(g_version_lock);
    if (!g_version_ready && version_setup() == 0) return 0;
  }
  DWORD declared = 0;
  // The record begins with its size, as the Win32 version records do, so at least these four bytes
  // must be readable and set by the caller.
  std::memcpy(&declared, record, sizeof declared);
  // The caller's size says how much it has room for, never more than ours.
  size_t n = declared < sizeof g_version_a ? declared : sizeof g_version_a;
  // A shorter record receives a prefix: a plain OSVERSIONINFOA of 148 bytes gets everything up to
  // the service pack text, without the last 8 bytes of the extended one.
  std::memcpy(record, &g_version_a, n);
  DWORD full = sizeof g_version_a;
  // The size field ends up as that of the full record whatever was declared. With a declared size
  // of 0 it is the only thing written.
  std::memcpy(record, &full, sizeof full);
  return 1;
}
