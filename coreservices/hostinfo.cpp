// Host, user and system information, and the socket start.
#include "coreservices/hostinfo.h"

#include <cstdio>
#include <cstring>

#include "baselib/btknetaddr.h"
#include "baselib/procutil.h"
#include "baselib/sysinfo.h"
#include "baselib/win32entry.h"
#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "intl/encconv.h"
#include "intl/utf8.h"
#include "plat/error.h"
#include "plat/registry.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"

namespace {

constexpr int kTraceRunMode = 3985241;
constexpr int kCacheSize = 30;
constexpr int kHostNameMax = 1024;

bool g_sockets_started = false;

// ---- host cache -------------------------------------------------------------

struct HostEntry {
  ADDRINFOA* records = nullptr;  // from btk_resolve_first: one record
  char query[kHostNameMax + 1] = {};
  int count = 0;
  int64_t last_use = 0;
};

HostEntry g_hosts[kCacheSize];
int g_hosts_used = 0;
char g_last_query[kHostNameMax + 1] = {};
int g_last_index = -1;

bool tracing() { return run_mode_is(kTraceRunMode) != 0; }

void trace(const char* text) {
  if (tracing()) stdio_redirect_printf("%s", text);
}

// Numeric addresses are looked up whole: their first label is no name.
bool is_numeric_address(const char* name) {
  if (std::strchr(name, ':') != nullptr) return true;
  if (*name == 0) return false;
  for (const char* p = name; *p != 0; ++p)
    if ((*p < '0' || *p > '9') && *p != '.') return false;
  return true;
}

void cut_at_dot(char* text) {
  char* dot = std::strchr(text, '.');
  if (dot != nullptr) *dot = 0;
}

const ADDRINFOA* use(int index) {
  g_hosts[index].last_use = btk_time(nullptr);
  return g_hosts[index].records;
}

// ---- system information -----------------------------------------------------

struct WindowsName {
  DWORD platform;
  DWORD major;
  DWORD minor;
  int workstation;  // 1 workstation, 0 server, -1 either
  const char* name;
};

constexpr WindowsName kWindowsNames[] = {
    {2, 10, 0, 1, "Windows 10"},
    {2, 6, 3, 1, "Windows 8.1"},
    {2, 6, 3, 0, "Windows Server 2012 R2"},
    {2, 6, 2, 1, "Windows 8"},
    {2, 6, 2, 0, "Windows Server 2012"},
    {2, 6, 1, 1, "Windows 7"},
    {2, 6, 1, 0, "Windows Server 2008 R2"},
    {2, 6, 0, 1, "Windows Vista"},
    {2, 6, 0, 0, "Windows Server 2008"},
    {2, 5, 2, 1, "Windows XP"},
    {2, 5, 2, 0, "Windows Server 2003"},
    {2, 5, 1, -1, "Windows XP"},
    {2, 5, 0, -1, "Windows 2000"},
    {1, 0, 0, -1, "Windows 95"},
    {0, 0, 0, -1, "Unknown"},
};

const char* processor_type_name(DWORD type) {
  switch (type) {
    case 386:
      return "386";
    case 486:
      return "486";
    case 586:
      return "Pentium";
    case 4000:
      return "Mips R4000";
    case 21064:
      return "Alpha 21064";
    default:
      return "Unknown";
  }
}

// Appends what fits; the text stays terminated.
void append(char* out, size_t size, const char* text) {
  size_t used = std::strlen(out);
  size_t n = std::strlen(text);
  if (used + n + 1 > size) n = size - used - 1;
  std::memcpy(out + used, text, n);
  out[used + n] = 0;
}

// " %s " of a text value, " %d MHz" of a number, each only when readable.
void describe_processor(HKEY cpu, char* out, size_t size) {
  const char* texts[] = {"identifier", "vendoridentifier"};
  for (const char* name : texts) {
    char value[512];
    DWORD bytes = sizeof value - 1;
    DWORD type = 0;
    if (btk_RegQueryValueExA(cpu, name, nullptr, &type, reinterpret_cast<LPBYTE>(value), &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
      continue;
    value[bytes < sizeof value ? bytes : sizeof value - 1] = 0;
    char chunk[520];
    std::snprintf(chunk, sizeof chunk, " %s ", value);
    append(out, size, chunk);
  }
  DWORD mhz = 0;
  DWORD bytes = sizeof mhz;
  DWORD type = 0;
  if (btk_RegQueryValueExA(cpu, "~MHz", nullptr, &type, reinterpret_cast<LPBYTE>(&mhz), &bytes) == ERROR_SUCCESS &&
      type == REG_DWORD) {
    char chunk[32];
    std::snprintf(chunk, sizeof chunk, " %d MHz", static_cast<int>(mhz));
    append(out, size, chunk);
  }
}

void fill_processor(char* out, size_t size) {
  HKEY processors = nullptr;
  if (btk_RegOpenKeyExA(HKEY_LOCAL_MACHINE, "hardware\\description\\system\\centralprocessor", 0,
                        KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, &processors) != ERROR_SUCCESS) {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    std::snprintf(out, size, "%s", processor_type_name(info.dwProcessorType));
    return;
  }
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD length = sizeof name;
    LONG rc = btk_RegEnumKeyExA(processors, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (rc == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
    if (rc != ERROR_SUCCESS) continue;
    HKEY cpu = nullptr;
    if (btk_RegOpenKeyExA(processors, name, 0, KEY_QUERY_VALUE, &cpu) != ERROR_SUCCESS) continue;
    describe_processor(cpu, out, size);
    btk_RegCloseKey(cpu);
    break;
  }
  btk_RegCloseKey(processors);
}

bool read_version(OSVERSIONINFOEXA* version) {
  std::memset(version, 0, sizeof *version);
  version->dwOSVersionInfoSize = sizeof *version;
  return btk_get_version_ex(version) != 0;
}

// ---- user -------------------------------------------------------------------

WCHAR g_user[128];
WCHAR g_user_upper[128];
bool g_user_known = false;

bool computer_name(char* out, DWORD capacity) {
  DWORD size = capacity;
  if (!btk_GetComputerNameA(out, &size)) {
    out[0] = 0;
    return false;
  }
  out[capacity - 1] = 0;
  return true;
}

}  // namespace

int zel_winsock_start() {
  g_sockets_started = true;
  return 1;
}

const ADDRINFOA* zel_gethostbyname(const char* host) {
  if (host == nullptr) return nullptr;
  char query[kHostNameMax + 1];
  int used = 0;
  std::snprintf(query, sizeof query, "%s", host);
  char lowered[kHostNameMax + 1];
  if (btk_native_to_lower(lowered, sizeof lowered, &used, query, -1) == 0) std::memcpy(query, lowered, sizeof query);
  query[kHostNameMax] = 0;

  if (tracing()) stdio_redirect_printf("zel_gethostbyname( %s ):", query);
  if (query[0] != 0 && g_last_index >= 0 && std::strcmp(query, g_last_query) == 0) {
    trace("cache HIT (matched last)\n");
    return use(g_last_index);
  }

  if (!is_numeric_address(query)) cut_at_dot(query);
  for (int i = 0; i < g_hosts_used; ++i) {
    ADDRINFOA* first = g_hosts[i].records;
    if (first == nullptr || first->ai_canonname == nullptr) continue;
    // A cached canonical name keeps only its first label from here on.
    if (!is_numeric_address(first->ai_canonname)) cut_at_dot(first->ai_canonname);
    if (std::strcmp(first->ai_canonname, query) == 0) {
      trace("cache HIT\n");
      return use(i);
    }
  }

  trace("cache MISS\n");
  zel_winsock_start();
  ADDRINFOA hints {};
  hints.ai_flags = AI_CANONNAME;
  ADDRINFOA* record = nullptr;
  if (btk_resolve_first(query, nullptr, &hints, &record) != 0 || record == nullptr) return nullptr;

  int index;
  if (g_hosts_used < kCacheSize) {
    index = g_hosts_used++;
  } else {
    index = 0;
    for (int i = 1; i < kCacheSize; ++i)
      if (g_hosts[i].last_use < g_hosts[index].last_use) index = i;
    btk_free_resolved(g_hosts[index].records);
  }
  HostEntry& entry = g_hosts[index];
  entry.records = record;
  entry.count = 1;
  std::snprintf(entry.query, sizeof entry.query, "%s", query);
  std::snprintf(g_last_query, sizeof g_last_query, "%s", query);
  g_last_index = index;
  return use(index);
}

int zel_host_address(const char* host, unsigned char* out) {
  if (out == nullptr) return 0;
  const ADDRINFOA* record = zel_gethostbyname(host);
  if (record == nullptr || record->ai_addr == nullptr) return 0;
  if (record->ai_family == AF_INET) {
    std::memcpy(out, &reinterpret_cast<const SOCKADDR_IN*>(record->ai_addr)->sin_addr, 4);
    return 4;
  }
  if (record->ai_family == AF_INET6) {
    // The address itself, not the flow information in front of it.
    std::memcpy(out, &reinterpret_cast<const SOCKADDR_IN6*>(record->ai_addr)->sin6_addr, 16);
    return 16;
  }
  return 0;
}

int zel_local_address(unsigned char* out) {
  char name[kHostNameMax + 1];
  if (!computer_name(name, sizeof name)) return 0;
  return zel_host_address(name, out);
}

void zel_local_address_text(char* out) {
  if (out == nullptr) return;
  out[0] = 0;
  unsigned char address[32];
  int length = zel_local_address(address);
  if (length == 0) return;
  SOCKADDR_STORAGE socket_address;
  zel_make_sockaddr(address, length, reinterpret_cast<unsigned char*>(&socket_address));
  if (btk_address_text(reinterpret_cast<const SOCKADDR*>(&socket_address), out, kHostNameMax + 1, nullptr, 0,
                       NI_NUMERICHOST) != 0)
    out[0] = 0;
}

void zel_make_sockaddr(const unsigned char* address, int length, unsigned char* out) {
  if (out == nullptr) return;
  std::memset(out, 0, sizeof(SOCKADDR_STORAGE));
  if (address == nullptr) return;
  if (length == 4) {
    auto* v4 = reinterpret_cast<SOCKADDR_IN*>(out);
    v4->sin_family = AF_INET;
    std::memcpy(&v4->sin_addr, address, 4);
  } else if (length == 16) {
    auto* v6 = reinterpret_cast<SOCKADDR_IN6*>(out);
    v6->sin6_family = AF_INET6;
    std::memcpy(&v6->sin6_addr, address, 16);
  }
}

const char* zel_display_host() {
  static char host[256];
  host[0] = 0;
  const char* display = nullptr;
  if (btk_getenv_value("DISPLAY", &display) && display != nullptr) {
    size_t n = std::strcspn(display, ":");
    if (n > sizeof host - 1) n = sizeof host - 1;
    std::memcpy(host, display, n);
    host[n] = 0;
  }
  if (host[0] == 0 || std::strcmp(host, "unix") == 0) computer_name(host, sizeof host);
  return host;
}

const WCHAR* zel_user_name() {
  if (g_user_known) return g_user;
  char name[128] = {};
  DWORD size = 33;  // at most 32 characters and the terminator
  if (!btk_GetUserName(name, &size) || name[0] == 0) {
    name[0] = 0;
    const char* variables[] = {"USER", "user", "USERNAME"};
    for (const char* variable : variables) {
      const char* value = nullptr;
      if (btk_getenv_value(variable, &value) && value != nullptr) {
        std::snprintf(name, sizeof name, "%s", value);
        break;
      }
    }
    if (name[0] == 0) std::snprintf(name, sizeof name, "%s", "nobody");
  }
  int used = 0;
  if (btk_native_to_wide(g_user, static_cast<int>(sizeof g_user / sizeof g_user[0]), &used, name, -1) != 0)
    g_user[0] = 0;
  g_user_known = true;
  return g_user;
}

const WCHAR* zel_user_name_upper() {
  const WCHAR* name = zel_user_name();
  int used = 0;
  if (btk_wide_to_upper(g_user_upper, static_cast<int>(sizeof g_user_upper / sizeof g_user_upper[0]), &used, name,
                        -1) != 0)
    g_user_upper[0] = 0;
  return g_user_upper;
}

const char* zel_windows_name(const OSVERSIONINFOEXA* version) {
  if (version == nullptr) return "Unknown";
  int workstation = version->wProductType == VER_NT_WORKSTATION ? 1 : 0;
  for (const WindowsName& row : kWindowsNames) {
    if (row.platform == 0) return row.name;
    if (row.platform != version->dwPlatformId) continue;
    if (row.major == 0) return row.name;
    if (row.major == version->dwMajorVersion && row.minor == version->dwMinorVersion &&
        (row.workstation == -1 || row.workstation == workstation))
      return row.name;
  }
  return "Unknown";
}

const zel_sysinfo_record* zel_system_info() {
  static zel_sysinfo_record record;
  static bool filled = false;
  if (filled) return &record;
  filled = true;
  std::memset(&record, 0, sizeof record);
  OSVERSIONINFOEXA version;
  if (read_version(&version)) {
    std::snprintf(record.windows_name, sizeof record.windows_name, "%s", zel_windows_name(&version));
    std::snprintf(record.version, sizeof record.version, "%1d.%1d", static_cast<int>(version.dwMajorVersion),
                  static_cast<int>(version.dwMinorVersion));
    std::snprintf(record.build, sizeof record.build, "%1d", static_cast<int>(version.dwBuildNumber));
  } else {
    std::snprintf(record.windows_name, sizeof record.windows_name, "%s", "Unknown");
  }
  fill_processor(record.processor, sizeof record.processor);
  return &record;
}

bool zel_is_win9x() {
  static int answer = -1;
  if (answer < 0) {
    OSVERSIONINFOEXA version;
    answer = read_version(&version) && version.dwPlatformId != VER_PLATFORM_WIN32_NT ? 1 : 0;
  }
  return answer == 1;
}
