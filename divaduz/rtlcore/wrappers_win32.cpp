// Defaults of the Win32 calls: the platform layer's function of the same
// name, called with the same arguments, its result and last error passed on.
//
// Two calls have no platform function: SetVolumeLabel answers FALSE with
// ERROR_CALL_NOT_IMPLEMENTED (a file system's label cannot be set from
// here), and the network-time calls answer ERROR_NOT_SUPPORTED: NETAPI32
// exists only on Windows, so the callers' own fallbacks run.
#include "plat/dir.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "plat/registry.h"
#include "plat/sysinfo.h"
#include "plat/time.h"
#include "wrappers_internal.h"

// ---- files and directories, ANSI --------------------------------------------

BOOL btk_def_CopyFileA(LPCSTR from, LPCSTR to, BOOL fail_if_exists) { return CopyFileA(from, to, fail_if_exists); }
BOOL btk_def_CopyFileExA(LPCSTR from, LPCSTR to, LPPROGRESS_ROUTINE progress, LPVOID data, LPBOOL cancel,
                         DWORD flags) {
  return CopyFileExA(from, to, progress, data, cancel, flags);
}
BOOL btk_def_CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES sa) { return CreateDirectoryA(path, sa); }
BOOL btk_def_CreateDirectoryExA(LPCSTR templ, LPCSTR path, LPSECURITY_ATTRIBUTES sa) {
  return CreateDirectoryExA(templ, path, sa);
}
HANDLE btk_def_CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                           DWORD flags, HANDLE templ) {
  return CreateFileA(path, access, share, sa, disposition, flags, templ);
}
BOOL btk_def_DeleteFileA(LPCSTR path) { return DeleteFileA(path); }
DWORD btk_def_ExpandEnvironmentStringsA(LPCSTR source, LPSTR dst, DWORD size) {
  return ExpandEnvironmentStringsA(source, dst, size);
}
HANDLE btk_def_FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) { return FindFirstFileA(pattern, data); }
BOOL btk_def_FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data) { return FindNextFileA(find, data); }
DWORD btk_def_GetFileAttributesA(LPCSTR path) { return GetFileAttributesA(path); }
BOOL btk_def_MoveFileA(LPCSTR from, LPCSTR to) { return MoveFileA(from, to); }
BOOL btk_def_MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) { return MoveFileExA(from, to, flags); }
BOOL btk_def_RemoveDirectoryA(LPCSTR path) { return RemoveDirectoryA(path); }
BOOL btk_def_SetCurrentDirectoryA(LPCSTR path) { return SetCurrentDirectoryA(path); }
BOOL btk_def_SetFileAttributesA(LPCSTR path, DWORD attributes) { return SetFileAttributesA(path, attributes); }
UINT btk_def_GetDriveTypeA(LPCSTR root) { return GetDriveTypeA(root); }
DWORD btk_def_GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* file_part) {
  return GetFullPathNameA(path, size, buffer, file_part);
}
UINT btk_def_GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR buffer) {
  return GetTempFileNameA(path, prefix, unique, buffer);
}

// ---- files and directories, wide and character-free -------------------------

BOOL btk_def_CopyFileW(LPCWSTR from, LPCWSTR to, BOOL fail_if_exists) { return CopyFileW(from, to, fail_if_exists); }
BOOL btk_def_CopyFileExW(LPCWSTR from, LPCWSTR to, LPPROGRESS_ROUTINE progress, LPVOID data, LPBOOL cancel,
                         DWORD flags) {
  return CopyFileExW(from, to, progress, data, cancel, flags);
}
BOOL btk_def_CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES sa) { return CreateDirectoryW(path, sa); }
BOOL btk_def_CreateDirectoryExW(LPCWSTR templ, LPCWSTR path, LPSECURITY_ATTRIBUTES sa) {
  return CreateDirectoryExW(templ, path, sa);
}
HANDLE btk_def_CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                           DWORD flags, HANDLE templ) {
  return CreateFileW(path, access, share, sa, disposition, flags, templ);
}
BOOL btk_def_DeleteFileW(LPCWSTR path) { return DeleteFileW(path); }
DWORD btk_def_ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR dst, DWORD size) {
  return ExpandEnvironmentStringsW(source, dst, size);
}
HANDLE btk_def_FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) { return FindFirstFileW(pattern, data); }
BOOL btk_def_FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) { return FindNextFileW(find, data); }
BOOL btk_def_FindClose(HANDLE find) { return FindClose(find); }
DWORD btk_def_GetFileAttributesW(LPCWSTR path) { return GetFileAttributesW(path); }
BOOL btk_def_MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileW(from, to); }
BOOL btk_def_MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) { return MoveFileExW(from, to, flags); }
BOOL btk_def_RemoveDirectoryW(LPCWSTR path) { return RemoveDirectoryW(path); }
BOOL btk_def_SetCurrentDirectoryW(LPCWSTR path) { return SetCurrentDirectoryW(path); }
BOOL btk_def_SetFileAttributesW(LPCWSTR path, DWORD attributes) { return SetFileAttributesW(path, attributes); }
UINT btk_def_GetDriveTypeW(LPCWSTR root) { return GetDriveTypeW(root); }
DWORD btk_def_GetLogicalDrives() { return GetLogicalDrives(); }
BOOL btk_def_GetFileTime(HANDLE file, LPFILETIME created, LPFILETIME accessed, LPFILETIME written) {
  return GetFileTime(file, created, accessed, written);
}
DWORD btk_def_GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* file_part) {
  return GetFullPathNameW(path, size, buffer, file_part);
}
UINT btk_def_GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR buffer) {
  return GetTempFileNameW(path, prefix, unique, buffer);
}
BOOL btk_def_GetVolumeInformationW(LPCWSTR root, LPWSTR name, DWORD name_size, LPDWORD serial,
                                   LPDWORD max_component, LPDWORD fs_flags, LPWSTR fs_name, DWORD fs_name_size) {
  return GetVolumeInformationW(root, name, name_size, serial, max_component, fs_flags, fs_name, fs_name_size);
}

// A file system's label cannot be set from here.
BOOL btk_def_SetVolumeLabelA(LPCSTR, LPCSTR) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}
BOOL btk_def_SetVolumeLabelW(LPCWSTR, LPCWSTR) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

// ---- registry ---------------------------------------------------------------

LSTATUS btk_def_RegConnectRegistryA(LPCSTR machine, HKEY key, PHKEY result) {
  return RegConnectRegistryA(machine, key, result);
}
LSTATUS btk_def_RegCreateKeyExA(HKEY key, LPCSTR subkey, DWORD reserved, LPSTR klass, DWORD options, REGSAM sam,
                                LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition) {
  return RegCreateKeyExA(key, subkey, reserved, klass, options, sam, sa, result, disposition);
}
LSTATUS btk_def_RegDeleteKeyA(HKEY key, LPCSTR subkey) { return RegDeleteKeyA(key, subkey); }
LSTATUS btk_def_RegDeleteValueA(HKEY key, LPCSTR value) { return RegDeleteValueA(key, value); }
LSTATUS btk_def_RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD reserved, LPSTR klass,
                              LPDWORD class_size, PFILETIME written) {
  return RegEnumKeyExA(key, index, name, name_size, reserved, klass, class_size, written);
}
LSTATUS btk_def_RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size, LPDWORD reserved, LPDWORD type,
                              LPBYTE data, LPDWORD data_size) {
  return RegEnumValueA(key, index, name, name_size, reserved, type, data, data_size);
}
LSTATUS btk_def_RegOpenKeyA(HKEY key, LPCSTR subkey, PHKEY result) { return RegOpenKeyA(key, subkey, result); }
LSTATUS btk_def_RegOpenKeyExA(HKEY key, LPCSTR subkey, DWORD options, REGSAM sam, PHKEY result) {
  return RegOpenKeyExA(key, subkey, options, sam, result);
}
LSTATUS btk_def_RegQueryInfoKeyA(HKEY key, LPSTR klass, LPDWORD class_size, LPDWORD reserved, LPDWORD subkeys,
                                 LPDWORD max_subkey, LPDWORD max_class, LPDWORD values, LPDWORD max_value_name,
                                 LPDWORD max_value, LPDWORD security, PFILETIME written) {
  return RegQueryInfoKeyA(key, klass, class_size, reserved, subkeys, max_subkey, max_class, values, max_value_name,
                          max_value, security, written);
}
LSTATUS btk_def_RegQueryValueExA(HKEY key, LPCSTR value, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                 LPDWORD data_size) {
  return RegQueryValueExA(key, value, reserved, type, data, data_size);
}
LSTATUS btk_def_RegSetValueExA(HKEY key, LPCSTR value, DWORD reserved, DWORD type, const BYTE* data,
                               DWORD data_size) {
  return RegSetValueExA(key, value, reserved, type, data, data_size);
}

LSTATUS btk_def_RegConnectRegistryW(LPCWSTR machine, HKEY key, PHKEY result) {
  return RegConnectRegistryW(machine, key, result);
}
LSTATUS btk_def_RegCreateKeyExW(HKEY key, LPCWSTR subkey, DWORD reserved, LPWSTR klass, DWORD options, REGSAM sam,
                                LPSECURITY_ATTRIBUTES sa, PHKEY result, LPDWORD disposition) {
  return RegCreateKeyExW(key, subkey, reserved, klass, options, sam, sa, result, disposition);
}
LSTATUS btk_def_RegDeleteKeyW(HKEY key, LPCWSTR subkey) { return RegDeleteKeyW(key, subkey); }
LSTATUS btk_def_RegDeleteValueW(HKEY key, LPCWSTR value) { return RegDeleteValueW(key, value); }
LSTATUS btk_def_RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD reserved,
                              LPWSTR klass, LPDWORD class_size, PFILETIME written) {
  return RegEnumKeyExW(key, index, name, name_size, reserved, klass, class_size, written);
}
LSTATUS btk_def_RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD reserved,
                              LPDWORD type, LPBYTE data, LPDWORD data_size) {
  return RegEnumValueW(key, index, name, name_size, reserved, type, data, data_size);
}
LSTATUS btk_def_RegOpenKeyW(HKEY key, LPCWSTR subkey, PHKEY result) { return RegOpenKeyW(key, subkey, result); }
LSTATUS btk_def_RegOpenKeyExW(HKEY key, LPCWSTR subkey, DWORD options, REGSAM sam, PHKEY result) {
  return RegOpenKeyExW(key, subkey, options, sam, result);
}
LSTATUS btk_def_RegQueryInfoKeyW(HKEY key, LPWSTR klass, LPDWORD class_size, LPDWORD reserved, LPDWORD subkeys,
                                 LPDWORD max_subkey, LPDWORD max_class, LPDWORD values, LPDWORD max_value_name,
                                 LPDWORD max_value, LPDWORD security, PFILETIME written) {
  return RegQueryInfoKeyW(key, klass, class_size, reserved, subkeys, max_subkey, max_class, values, max_value_name,
                          max_value, security, written);
}
LSTATUS btk_def_RegQueryValueExW(HKEY key, LPCWSTR value, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                 LPDWORD data_size) {
  return RegQueryValueExW(key, value, reserved, type, data, data_size);
}
LSTATUS btk_def_RegSetValueExW(HKEY key, LPCWSTR value, DWORD reserved, DWORD type, const BYTE* data,
                               DWORD data_size) {
  return RegSetValueExW(key, value, reserved, type, data, data_size);
}
LSTATUS btk_def_RegCloseKey(HKEY key) { return RegCloseKey(key); }

// ---- processes, names and time ----------------------------------------------

BOOL btk_def_CreateProcessA(LPCSTR application, LPSTR command_line, LPSECURITY_ATTRIBUTES process_sa,
                            LPSECURITY_ATTRIBUTES thread_sa, BOOL inherit_handles, DWORD flags,
                            LPVOID environment, LPCSTR directory, LPSTARTUPINFOA startup,
                            LPPROCESS_INFORMATION info) {
  return CreateProcessA(application, command_line, process_sa, thread_sa, inherit_handles, flags,
                        environment, directory, startup, info);
}
BOOL btk_def_CreateProcessW(LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES process_sa,
                            LPSECURITY_ATTRIBUTES thread_sa, BOOL inherit_handles, DWORD flags,
                            LPVOID environment, LPCWSTR directory, LPSTARTUPINFOW startup,
                            LPPROCESS_INFORMATION info) {
  return CreateProcessW(application, command_line, process_sa, thread_sa, inherit_handles, flags,
                        environment, directory, startup, info);
}
DWORD btk_def_GetCurrentDirectoryA(DWORD size, LPSTR buffer) { return GetCurrentDirectoryA(size, buffer); }
DWORD btk_def_GetCurrentDirectoryW(DWORD size, LPWSTR buffer) { return GetCurrentDirectoryW(size, buffer); }
BOOL btk_def_GetComputerNameA(LPSTR buffer, LPDWORD size) { return GetComputerNameA(buffer, size); }
BOOL btk_def_GetComputerNameW(LPWSTR buffer, LPDWORD size) { return GetComputerNameW(buffer, size); }
BOOL btk_def_CloseHandle(HANDLE handle) { return CloseHandle(handle); }
void btk_def_GetSystemTimeAsFileTime(LPFILETIME time) { GetSystemTimeAsFileTime(time); }
void btk_def_GetSystemTime(LPSYSTEMTIME time) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  FileTimeToSystemTime(&now, time);
}

// ---- network time: absent ---------------------------------------------------

NET_API_STATUS btk_def_NetRemoteTOD(LPCWSTR, LPBYTE* buffer) {
  if (buffer != nullptr) *buffer = nullptr;
  return ERROR_NOT_SUPPORTED;
}
// NetRemoteTOD never hands out a buffer, so there is nothing to free.
NET_API_STATUS btk_def_NetApiBufferFree(LPVOID buffer) {
  return buffer == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}
