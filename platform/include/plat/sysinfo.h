// Processor, memory-page and operating-system facts, the working directory
// and whether a debugger is attached.
#pragma once

#include "plat/types.h"

constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr DWORD PROCESSOR_AMD_X8664 = 8664;

struct SYSTEM_INFO {
  union {
    DWORD dwOemId;
    struct {
      WORD wProcessorArchitecture;
      WORD wReserved;
    } s;
  } u;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;  // online processors 0..63
  DWORD dwNumberOfProcessors;       // online logical processors
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;    // the page size: mmap's granularity
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

/// Fills si for this x86-64 machine. Processor level and revision are 0.
void GetSystemInfo(LPSYSTEM_INFO si);

namespace plat {

/// Instruction-set extensions a faster road may need.
enum class CpuFeature : unsigned char { popcnt, bmi1, bmi2, avx2, avx512f, avx512bw, avx512vbmi2 };

/// Whether the processor has the feature and the system keeps its state
/// (the registers AVX needs are saved on a switch). Read from what the
/// dynamic loader found at the process's start: no cpuid of its own, which
/// costs a trap on a virtual machine, and usable from static initialisers.
bool cpu_supports(CpuFeature feature);

}  // namespace plat

enum LOGICAL_PROCESSOR_RELATIONSHIP : int {
  RelationProcessorCore = 0,
  RelationNumaNode = 1,
  RelationCache = 2,
  RelationProcessorPackage = 3,
};

struct SYSTEM_LOGICAL_PROCESSOR_INFORMATION {
  ULONG_PTR ProcessorMask;
  LOGICAL_PROCESSOR_RELATIONSHIP Relationship;
  union {
    struct {
      BYTE Flags;  // 1 when the core runs several logical processors
    } ProcessorCore;
    struct {
      DWORD NodeNumber;
    } NumaNode;
    ULONGLONG Reserved[2];
  } u;
};
using PSYSTEM_LOGICAL_PROCESSOR_INFORMATION = SYSTEM_LOGICAL_PROCESSOR_INFORMATION*;

/// One RelationProcessorCore record per physical core and one
/// RelationProcessorPackage record per package, from the online processors'
/// topology in sysfs (one core per processor when sysfs says nothing).
/// Buffer too small or null: FALSE, ERROR_INSUFFICIENT_BUFFER, *length the
/// bytes needed. No cache or NUMA records; processors above 63 are counted
/// as cores but do not appear in masks.
BOOL GetLogicalProcessorInformation(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION buffer, PDWORD length);

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;

struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOW) == 276 && sizeof(OSVERSIONINFOEXW) == 284);
static_assert(sizeof(OSVERSIONINFOA) == 148 && sizeof(OSVERSIONINFOEXA) == 156);

/// Reports the configured version (plat::set_os_version), an NT workstation
/// with no service pack. FALSE with ERROR_INSUFFICIENT_BUFFER unless the size
/// field is that of the plain or the EX record. Does not lie the way Windows
/// lies to programs without a manifest.
BOOL GetVersionExW(OSVERSIONINFOW* info);
BOOL GetVersionExA(OSVERSIONINFOA* info);

constexpr DWORD VER_MINORVERSION = 0x0000001;
constexpr DWORD VER_MAJORVERSION = 0x0000002;
constexpr DWORD VER_BUILDNUMBER = 0x0000004;
constexpr DWORD VER_SERVICEPACKMINOR = 0x0000010;
constexpr DWORD VER_SERVICEPACKMAJOR = 0x0000020;
constexpr BYTE VER_EQUAL = 1;
constexpr BYTE VER_GREATER = 2;
constexpr BYTE VER_GREATER_EQUAL = 3;
constexpr BYTE VER_LESS = 4;
constexpr BYTE VER_LESS_EQUAL = 5;

/// Adds one condition for a type bit to a VerifyVersionInfoW mask (the
/// VER_SET_CONDITION macro as a function): three bits per type.
ULONGLONG VerSetConditionMask(ULONGLONG mask, DWORD type_bit, BYTE condition);
/// Compares the configured version with the fields named in type_mask under
/// the conditions of condition_mask; major, minor and service-pack major are
/// compared as one ordered triple, as Windows does. Only the major, minor,
/// build and service-pack numbers can be tested (other type bits, an empty
/// mask or a tested number without a condition: ERROR_BAD_ARGUMENTS).
/// FALSE with ERROR_OLD_WIN_VERSION when the test fails.
BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* info, DWORD type_mask, ULONGLONG condition_mask);

/// TRUE with *wow64 = FALSE for a valid process handle: there is no 32-bit
/// emulation layer here. FALSE with ERROR_INVALID_HANDLE otherwise.
BOOL IsWow64Process(HANDLE process, BOOL* wow64);

/// The working directory as UTF-16 (bytes of its name that are not UTF-8 as
/// plat::name_to_utf16 gives them).
/// Returns the length without terminator, or when buffer_length is too small
/// the length needed with the terminator (buffer untouched). 0 on failure.
DWORD GetCurrentDirectoryW(DWORD buffer_length, LPWSTR buffer);
/// As GetCurrentDirectoryW in UTF-8 bytes.
DWORD GetCurrentDirectoryA(DWORD buffer_length, LPSTR buffer);

/// The effective user's login name from the user database. On success *size
/// is the length with the terminator; a short buffer gives FALSE,
/// ERROR_INSUFFICIENT_BUFFER and the size needed. No domain part.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
/// As GetUserNameW in UTF-8 bytes.
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);
/// The host name up to its first dot, case kept and not cut to the 15
/// characters of a NetBIOS name. On success *size is the length without the
/// terminator; a short buffer gives FALSE, ERROR_BUFFER_OVERFLOW and the size
/// needed with the terminator.
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);

/// TRUE while another process traces this one (the TracerPid line of
/// /proc/self/status is not 0), which is how a debugger attaches here. Does
/// not tell a debugger from any other tracer (strace counts too), and
/// answers FALSE when /proc cannot be read.
BOOL IsDebuggerPresent();

namespace plat {

/// Test hook for IsDebuggerPresent: 1 or 0 forces its answer, -1 (the
/// start value) asks the system again.
void set_debugger_present(int answer);

struct OsVersion {
  DWORD major;
  DWORD minor;
  DWORD build;
};

/// The version GetVersionEx* and VerifyVersionInfoW report. The default is
/// 10.0 build 19045; ZV_PLAT_OS_VERSION ("major.minor[.build]", read at each
/// call) overrides it, and set_os_version overrides both for the process.
OsVersion os_version();
void set_os_version(OsVersion v);
/// Drops set_os_version's override: the variable and the default answer again.
void forget_os_version();

}  // namespace plat
