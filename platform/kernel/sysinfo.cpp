// Machine facts from sysconf and sysfs, the configurable operating-system
// version, the working directory and whether a debugger is attached.
#include "plat/sysinfo.h"

#include <pwd.h>
#include <unistd.h>
// glibc's header is written in C: its inline functions return _Bool, which
// g++ takes as an extension and clang++ does not.
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "env_internal.h"
#include "kernel_internal.h"
#include "plat/error.h"
#include "plat/text.h"

bool plat::cpu_supports(CpuFeature feature) {
  switch (feature) {
    case CpuFeature::popcnt: return CPU_FEATURE_ACTIVE(POPCNT);
    case CpuFeature::bmi1: return CPU_FEATURE_ACTIVE(BMI1);
    case CpuFeature::bmi2: return CPU_FEATURE_ACTIVE(BMI2);
    case CpuFeature::avx2: return CPU_FEATURE_ACTIVE(AVX2);
    case CpuFeature::avx512f: return CPU_FEATURE_ACTIVE(AVX512F);
    case CpuFeature::avx512bw: return CPU_FEATURE_ACTIVE(AVX512BW);
    case CpuFeature::avx512vbmi2: return CPU_FEATURE_ACTIVE(AVX512_VBMI2);
  }
  return false;
}

namespace {

long online_processors() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? n : 1;
}

DWORD_PTR mask_of(long cpu) { return cpu < 64 ? DWORD_PTR{1} << cpu : 0; }

// Online processors from /sys/devices/system/cpu/online ("0-3,6,8-9").
std::vector<long> online_list() {
  std::vector<long> cpus;
  if (FILE* f = fopen("/sys/devices/system/cpu/online", "re")) {
    char buf[4096];
    if (fgets(buf, sizeof buf, f) != nullptr) {
      char* p = buf;
      while (*p != 0 && *p != '\n') {
        char* end;
        long a = strtol(p, &end, 10);
        if (end == p) break;
        long b = a;
        if (*end == '-') {
          p = end + 1;
          b = strtol(p, &end, 10);
          if (end == p) break;
        }
        for (long c = a; c <= b && c - a < 65536; ++c) cpus.push_back(c);
        p = end;
        if (*p == ',') ++p;
      }
    }
    fclose(f);
  }
  if (cpus.empty()) {
    for (long c = 0; c < online_processors(); ++c) cpus.push_back(c);
  }
  return cpus;
}

bool read_long(const std::string& path, long& v) {
  FILE* f = fopen(path.c_str(), "re");
  if (f == nullptr) return false;
  bool ok = fscanf(f, "%ld", &v) == 1;
  fclose(f);
  return ok;
}

struct Topology {
  // (package, core) -> mask and logical processor count
  std::map<std::pair<long, long>, std::pair<DWORD_PTR, int>> cores;
  std::map<long, DWORD_PTR> packages;
};

Topology read_topology() {
  Topology t;
  for (long cpu : online_list()) {
    std::string dir = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
    long package = 0, core = cpu;
    // Without topology every processor counts as a core of its own.
    if (!read_long(dir + "physical_package_id", package) || !read_long(dir + "core_id", core)) {
      package = 0;
      core = cpu;
    }
    auto& c = t.cores[{package, core}];
    c.first |= mask_of(cpu);
    c.second += 1;
    t.packages[package] |= mask_of(cpu);
  }
  return t;
}

// The configured version: the setter wins over ZV_PLAT_OS_VERSION, which
// wins over the default.
std::mutex version_lock;
bool version_set = false;
plat::OsVersion version_override{};

}  // namespace

void GetSystemInfo(LPSYSTEM_INFO si) {
  std::memset(si, 0, sizeof *si);
  si->u.s.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  long page = sysconf(_SC_PAGESIZE);
  si->dwPageSize = static_cast<DWORD>(page);
  si->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t{0x10000});
  si->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t{0x7FFFFFFEFFFF});
  DWORD_PTR mask = 0;
  std::vector<long> cpus = online_list();
  for (long c : cpus) mask |= mask_of(c);
  si->dwActiveProcessorMask = mask;
  si->dwNumberOfProcessors = static_cast<DWORD>(cpus.size());
  si->dwProcessorType = PROCESSOR_AMD_X8664;
  si->dwAllocationGranularity = static_cast<DWORD>(page);
}

BOOL GetLogicalProcessorInformation(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION buffer, PDWORD length) {
  if (length == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Topology t = read_topology();
  size_t records = t.cores.size() + t.packages.size();
  DWORD need = static_cast<DWORD>(records * sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
  if (buffer == nullptr || *length < need) {
    *length = need;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memset(buffer, 0, need);
  size_t i = 0;
  for (auto& [key, core] : t.cores) {
    buffer[i].ProcessorMask = core.first;
    buffer[i].Relationship = RelationProcessorCore;
    buffer[i].u.ProcessorCore.Flags = core.second > 1 ? 1 : 0;
    ++i;
  }
  for (auto& [key, mask] : t.packages) {
    buffer[i].ProcessorMask = mask;
    buffer[i].Relationship = RelationProcessorPackage;
    ++i;
  }
  *length = need;
  return TRUE;
}

namespace {

std::atomic<int> debugger_override{-1};

}  // namespace

BOOL IsDebuggerPresent() {
  const int forced = debugger_override.load(std::memory_order_relaxed);
  if (forced >= 0) return forced != 0 ? TRUE : FALSE;
  FILE* f = std::fopen("/proc/self/status", "re");
  if (f == nullptr) return FALSE;
  char line[256];
  long tracer = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      tracer = std::strtol(line + 10, nullptr, 10);
      break;
    }
  }
  std::fclose(f);
  return tracer != 0 ? TRUE : FALSE;
}

namespace plat {

void set_debugger_present(int answer) {
  debugger_override.store(answer < 0 ? -1 : (answer != 0 ? 1 : 0), std::memory_order_relaxed);
}

OsVersion os_version() {
  {
    std::lock_guard<std::mutex> g(version_lock);
    if (version_set) return version_override;
  }
  if (auto text = plat_getenv("ZV_PLAT_OS_VERSION")) {
    const char* v = text->c_str();
    unsigned major = 0, minor = 0, build = 0;
    int n = sscanf(v, "%u.%u.%u", &major, &minor, &build);
    if (n >= 2) return OsVersion{major, minor, n == 3 ? build : 0};
  }
  return OsVersion{10, 0, 19045};
}

void set_os_version(OsVersion v) {
  std::lock_guard<std::mutex> g(version_lock);
  version_set = true;
  version_override = v;
}

void forget_os_version() {
  std::lock_guard<std::mutex> g(version_lock);
  version_set = false;
}

}  // namespace plat

namespace {

template <class Info>
BOOL fill_version(Info* info, DWORD plain_size, DWORD ex_size) {
  if (info == nullptr ||
      (info->dwOSVersionInfoSize != plain_size && info->dwOSVersionInfoSize != ex_size)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  DWORD size = info->dwOSVersionInfoSize;
  std::memset(reinterpret_cast<char*>(info) + sizeof(DWORD), 0, size - sizeof(DWORD));
  plat::OsVersion v = plat::os_version();
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  info->dwBuildNumber = v.build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  if (size == ex_size) {
    // The EX tail begins right after the plain record.
    BYTE* tail = reinterpret_cast<BYTE*>(info) + plain_size;
    tail[6] = VER_NT_WORKSTATION;  // wProductType after three WORDs
  }
  return TRUE;
}

}  // namespace

BOOL GetVersionExW(OSVERSIONINFOW* info) {
  return fill_version(info, sizeof(OSVERSIONINFOW), sizeof(OSVERSIONINFOEXW));
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  return fill_version(info, sizeof(OSVERSIONINFOA), sizeof(OSVERSIONINFOEXA));
}

ULONGLONG VerSetConditionMask(ULONGLONG mask, DWORD type_bit, BYTE condition) {
  for (int i = 0; i < 8; ++i)
    if (type_bit & (1u << i)) mask |= static_cast<ULONGLONG>(condition & 7) << (i * 3);
  return mask;
}

namespace {

BYTE condition_of(ULONGLONG mask, DWORD type_bit) {
  for (int i = 0; i < 8; ++i)
    if (type_bit == (1u << i)) return static_cast<BYTE>((mask >> (i * 3)) & 7);
  return 0;
}

bool compare(long long have, long long want, BYTE cond) {
  switch (cond) {
    case VER_EQUAL: return have == want;
    case VER_GREATER: return have > want;
    case VER_GREATER_EQUAL: return have >= want;
    case VER_LESS: return have < want;
    case VER_LESS_EQUAL: return have <= want;
    default: return false;
  }
}

}  // namespace

BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* info, DWORD type_mask, ULONGLONG condition_mask) {
  constexpr DWORD kKnown = VER_MINORVERSION | VER_MAJORVERSION | VER_BUILDNUMBER |
                           VER_SERVICEPACKMINOR | VER_SERVICEPACKMAJOR;
  if (info == nullptr || type_mask == 0 || (type_mask & ~kKnown) != 0) {
    SetLastError(ERROR_BAD_ARGUMENTS);
    return FALSE;
  }
  plat::OsVersion v = plat::os_version();
  // Major, minor and service-pack numbers form one ordered key compared under
  // the condition of its highest present part; the build is compared alone.
  const struct { DWORD bit; long long have, want; } parts[] = {
      {VER_MAJORVERSION, v.major, info->dwMajorVersion},
      {VER_MINORVERSION, v.minor, info->dwMinorVersion},
      {VER_SERVICEPACKMAJOR, 0, info->wServicePackMajor},
      {VER_SERVICEPACKMINOR, 0, info->wServicePackMinor},
  };
  bool ok = true;
  bool keyed = false;
  BYTE cond = 0;
  int order = 0;  // -1, 0, 1: the key compared with the wanted one
  for (auto& p : parts) {
    if (!(type_mask & p.bit)) continue;
    if (!keyed) cond = condition_of(condition_mask, p.bit);
    keyed = true;
    if (order == 0 && p.have != p.want) order = p.have < p.want ? -1 : 1;
  }
  BYTE build_cond = condition_of(condition_mask, VER_BUILDNUMBER);
  if ((keyed && cond == 0) || ((type_mask & VER_BUILDNUMBER) && build_cond == 0)) {
    SetLastError(ERROR_BAD_ARGUMENTS);  // a tested number without a condition
    return FALSE;
  }
  if (keyed) ok = compare(order, 0, cond);
  if (ok && (type_mask & VER_BUILDNUMBER)) ok = compare(v.build, info->dwBuildNumber, build_cond);
  if (!ok) {
    SetLastError(ERROR_OLD_WIN_VERSION);
    return FALSE;
  }
  return TRUE;
}

namespace {

bool current_directory(std::string& out) {
  std::vector<char> buf(256);
  for (;;) {
    if (getcwd(buf.data(), buf.size()) != nullptr) {
      out = buf.data();
      return true;
    }
    if (errno != ERANGE) {
      SetLastError(plat_error_from_errno(errno));
      return false;
    }
    buf.resize(buf.size() * 2);
  }
}

template <class Ch>
DWORD copy_out(const std::basic_string<Ch>& s, DWORD buffer_length, Ch* buffer) {
  if (buffer == nullptr || buffer_length < s.size() + 1) return static_cast<DWORD>(s.size() + 1);
  std::memcpy(buffer, s.c_str(), (s.size() + 1) * sizeof(Ch));
  return static_cast<DWORD>(s.size());
}

}  // namespace

DWORD GetCurrentDirectoryW(DWORD buffer_length, LPWSTR buffer) {
  std::string dir;
  if (!current_directory(dir)) return 0;
  return copy_out(plat::name_to_utf16(dir), buffer_length, buffer);
}

DWORD GetCurrentDirectoryA(DWORD buffer_length, LPSTR buffer) {
  std::string dir;
  if (!current_directory(dir)) return 0;
  return copy_out(dir, buffer_length, buffer);
}

namespace {

bool user_name(std::string& out) {
  long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 ? static_cast<size_t>(hint) : 1024);
  passwd pw;
  passwd* found = nullptr;
  for (;;) {
    int rc = getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found);
    if (rc == ERANGE) {
      buf.resize(buf.size() * 2);
      continue;
    }
    if (rc != 0 || found == nullptr) {
      SetLastError(rc != 0 ? plat_error_from_errno(rc) : ERROR_NOT_FOUND);
      return false;
    }
    out = found->pw_name;
    return true;
  }
}

template <class Ch>
BOOL copy_with_terminator_count(const std::basic_string<Ch>& s, Ch* buffer, LPDWORD size) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD need = static_cast<DWORD>(s.size() + 1);
  if (buffer == nullptr || *size < need) {
    *size = need;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, s.c_str(), need * sizeof(Ch));
  *size = need;
  return TRUE;
}

}  // namespace

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size) {
  std::string name;
  if (!user_name(name)) return FALSE;
  return copy_with_terminator_count(plat::to_utf16(name), buffer, size);
}

BOOL GetUserNameA(LPSTR buffer, LPDWORD size) {
  std::string name;
  if (!user_name(name)) return FALSE;
  return copy_with_terminator_count(name, buffer, size);
}

BOOL GetComputerNameA(LPSTR buffer, LPDWORD size) {
  if (size == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) {
    SetLastError(plat_error_from_errno(errno));
    return FALSE;
  }
  std::string name(host);
  name = name.substr(0, name.find('.'));
  if (buffer == nullptr || *size < name.size() + 1) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}
