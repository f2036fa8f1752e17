// Loaded modules over the dynamic linker.
//
// An HMODULE is the address at which the module's image is mapped, as on
// Windows. "kernel32.dll" is a module of platform/ itself that answers
// GetProcAddress for the kernel functions callers look up at run time.
// Libraries that exist only on Windows are simply absent: loading one fails
// with ERROR_MOD_NOT_FOUND and the caller's fallback runs.
#pragma once

#include <string>

#include "plat/types.h"

/// Loads a shared object by path or by the dynamic linker's search rules
/// (no ".dll" is added, names are case-sensitive). Each load needs one
/// FreeLibrary. Null with ERROR_MOD_NOT_FOUND when it cannot be loaded.
HMODULE LoadLibraryW(LPCWSTR file_name);
HMODULE LoadLibraryA(LPCSTR file_name);
/// Drops one load made by LoadLibrary*. FALSE with ERROR_INVALID_HANDLE for
/// a module that no LoadLibrary* call holds.
BOOL FreeLibrary(HMODULE module);
/// The address of an exported function or variable. Null with
/// ERROR_PROC_NOT_FOUND when missing; ordinals are not supported. For the
/// main program the whole global scope is searched.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
/// The main program for null, else an already loaded module whose file name
/// (or full path) is `name`; no reference is taken. Null with
/// ERROR_MOD_NOT_FOUND otherwise.
HMODULE GetModuleHandleW(LPCWSTR name);
HMODULE GetModuleHandleA(LPCSTR name);
/// Full path of a loaded module (the executable for null). A path that does
/// not fit is cut to size - 1 units plus the terminator, the result is size
/// and the last error ERROR_INSUFFICIENT_BUFFER. 0 with ERROR_MOD_NOT_FOUND
/// for an unknown module.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size);
/// As the W form in UTF-8; a cut never splits a character.
DWORD GetModuleFileNameA(HMODULE module, LPSTR file_name, DWORD size);

constexpr DWORD MEM_COMMIT = 0x1000;
constexpr DWORD MEM_FREE = 0x10000;
constexpr DWORD MEM_PRIVATE = 0x20000;
constexpr DWORD MEM_MAPPED = 0x40000;
constexpr DWORD MEM_IMAGE = 0x1000000;
constexpr DWORD PAGE_NOACCESS = 0x01;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_EXECUTE_READ = 0x20;
constexpr DWORD PAGE_EXECUTE_READWRITE = 0x40;

struct MEMORY_BASIC_INFORMATION {
  PVOID BaseAddress;
  PVOID AllocationBase;  // a module's HMODULE for addresses in its image
  DWORD AllocationProtect;
  WORD PartitionId;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
};
using PMEMORY_BASIC_INFORMATION = MEMORY_BASIC_INFORMATION*;

/// Describes the mapping that holds `address`, from /proc/self/maps: for an
/// address in a module's image the allocation base is the module's HMODULE,
/// otherwise the mapping's start. Mappings are not merged or split as
/// Windows regions are, and there is no reserved state. 0 with
/// ERROR_BAD_LENGTH when length is too small.
SIZE_T VirtualQuery(LPCVOID address, PMEMORY_BASIC_INFORMATION info, SIZE_T length);

struct MODULEINFO {
  LPVOID lpBaseOfDll;
  DWORD SizeOfImage;
  LPVOID EntryPoint;  // always null here
};
using LPMODULEINFO = MODULEINFO*;

/// The modules loaded in the calling process (other processes are refused
/// with ERROR_ACCESS_DENIED): as many HMODULEs as fit in `bytes`, the main
/// program first; *needed gets the bytes that all of them take.
BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, LPDWORD needed);
/// Base and size of a module's image in the calling process; FALSE with
/// ERROR_INVALID_HANDLE for an address that is no module's base.
BOOL GetModuleInformation(HANDLE process, HMODULE module, LPMODULEINFO info, DWORD bytes);

namespace plat {

/// The HMODULE of the loaded image that holds address, null for an address
/// in no image: what VirtualQuery gives as such an address's allocation
/// base, found from the dynamic linker's list without reading
/// /proc/self/maps.
HMODULE image_base(const void* address);

/// Why this thread's last LoadLibrary* failed, in the dynamic linker's
/// words (the file and the cause); "" before any failure.
std::string module_load_error();

/// Loads a shared object by file name along the program's own search path
/// (its run path, then the system's), as the dynamic linker does for the
/// program itself, whichever library stands between the caller and dlopen
/// (the sanitizers' runtime does, and it has no run path). Null with
/// ERROR_MOD_NOT_FOUND when no directory holds it.
HMODULE load_program_library(const char* file_name);

/// For tests: makes GetProcAddress on "kernel32.dll" answer `name` with
/// `function` (null takes it away again), so that code which looks up a
/// function that Linux lacks (RegisterApplicationRestart) can be driven
/// through the road where it exists. Names of the built-in table cannot be
/// replaced: false.
bool set_kernel32_test_export(const char* name, FARPROC function);

}  // namespace plat
