// Defaults of the Win32 calls: the platform layer's function of the same
// name, called with the same arguments.
//
// Calls that platform/ does not offer (files and directories by handle,
// find handles, the registry, volumes, drives, environment expansion) answer
// their failure value with ERROR_CALL_NOT_IMPLEMENTED, and the network-time
// calls answer ERROR_NOT_SUPPORTED: NETAPI32 exists only on Windows, so the
// callers' own fallbacks run.
#include "plat/error.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "plat/sysinfo.h"
#include "plat/time.h"
#include "wrappers_internal.h"

namespace {

constexpr DWORD kInvalidFileAttributes = 0xFFFFFFFFu;

template <typename R>
R not_offered(R failure) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return failure;
}

}  // namespace

// ---- offered by the platform layer --------------------------------------------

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
BOOL btk_def_CloseHandle(HANDLE handle) { return CloseHandle(handle); }
void btk_def_GetSystemTimeAsFileTime(LPFILETIME time) { GetSystemTimeAsFileTime(time); }
void btk_def_GetSystemTime(LPSYSTEMTIME time) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  FileTimeToSystemTime(&now, time);
}

// ---- network time: absent --------------------------------------------------------

NET_API_STATUS btk_def_NetRemoteTOD(LPCWSTR, LPBYTE* buffer) {
  if (buffer != nullptr) *buffer = nullptr;
  return ERROR_NOT_SUPPORTED;
}
// NetRemoteTOD never hands out a buffer, so there is nothing to free.
NET_API_STATUS btk_def_NetApiBufferFree(LPVOID buffer) {
  return buffer == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

// ---- not offered by the platform layer -------------------------------------------

BOOL btk_def_CopyFileA(LPCSTR, LPCSTR, BOOL) { return not_offered(FALSE); }
BOOL btk_def_CopyFileExA(LPCSTR, LPCSTR, LPPROGRESS_ROUTINE, LPVOID, LPBOOL, DWORD) { return not_offered(FALSE); }
BOOL btk_def_CreateDirectoryA(LPCSTR, LPSECURITY_ATTRIBUTES) { return not_offered(FALSE); }
BOOL btk_def_CreateDirectoryExA(LPCSTR, LPCSTR, LPSECURITY_ATTRIBUTES) { return not_offered(FALSE); }
HANDLE btk_def_CreateFileA(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
  return not_offered(INVALID_HANDLE_VALUE);
}
BOOL btk_def_DeleteFileA(LPCSTR) { return not_offered(FALSE); }
DWORD btk_def_ExpandEnvironmentStringsA(LPCSTR, LPSTR, DWORD) { return not_offered(DWORD{0}); }
HANDLE btk_def_FindFirstFileA(LPCSTR, WIN32_FIND_DATAA*) { return not_offered(INVALID_HANDLE_VALUE); }
BOOL btk_def_FindNextFileA(HANDLE, WIN32_FIND_DATAA*) { return not_offered(FALSE); }
DWORD btk_def_GetFileAttributesA(LPCSTR) { return not_offered(kInvalidFileAttributes); }
BOOL btk_def_MoveFileA(LPCSTR, LPCSTR) { return not_offered(FALSE); }
BOOL btk_def_MoveFileExA(LPCSTR, LPCSTR, DWORD) { return not_offered(FALSE); }
BOOL btk_def_RemoveDirectoryA(LPCSTR) { return not_offered(FALSE); }
BOOL btk_def_SetCurrentDirectoryA(LPCSTR) { return not_offered(FALSE); }
BOOL btk_def_SetFileAttributesA(LPCSTR, DWORD) { return not_offered(FALSE); }
BOOL btk_def_SetVolumeLabelA(LPCSTR, LPCSTR) { return not_offered(FALSE); }
UINT btk_def_GetDriveTypeA(LPCSTR) { return not_offered(UINT{0}); }
LSTATUS btk_def_RegConnectRegistryA(LPCSTR, HKEY, PHKEY) { return ERROR_CALL_NOT_IMPLEMENTED; }
LSTATUS btk_def_RegCreateKeyExA(HKEY, LPCSTR, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY,
                                LPDWORD) {
  return ERROR_CALL_NOT_IMPLEMENTED;
}
LSTATUS btk_def_RegDeleteKeyA(HKEY, LPCSTR) { return ERROR_CALL_NOT_IMPLEMENTED; }
LSTATUS btk_def_RegDeleteValueA(HKEY, LPCSTR) { return ERROR_CALL_NOT_IMPLEMENTED; }
LSTATUS btk_def_RegEnumKeyExA(HKEY, DWORD, LPSTR, LPDWORD, LPDWORD, LPSTR, LPDWORD, PFILETIME) {
  return ERROR_CALL_NOT_IMPLEMENTED;
}
LSTATUS btk_def_RegEnumValueA(HKEY, DWORD, LPSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD) {
  return ERROR_CALL_NOT_IMPLEMENTED;
}
LSTATUS btk_def_RegOpenKeyA(HKEY, LPCSTR, PHKEY) { return ERROR_CALL_NOT_IMPLEMENTED; }
LSTATUS btk_def_RegOpenKeyExA(HKEY, LPCSTR, DWORD, REGSAM, PHKEY) { return ERROR_CALL_NOT_IMPLEMENTED; }
LSTATUS btk_def_RegQueryInfoKeyA(HKEY, LPSTR, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD,
                                 LPDWORD, LPDWORD, PFILETIME) {
  return ERROR_CALL_NOT_IMPLEMENTED;
}
LSTATUS btk_def_RegQueryValueExA(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) {
  return ERROR_CALL_NOT_IMPLEMENTED;
}
LSTATUS btk_def_RegSetValueExA(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD) {
  return ERROR_CALL_NOT_IMPLEMENTED;
}
DWORD btk_def_GetFullPathNameA(LPCSTR, DWORD, LPSTR, LPSTR*) { return not_offered(DWORD{0}); }
UINT btk_def_GetTempFileNameA(LPCSTR, LPCSTR, UINT, LPSTR) { return not_offered(UINT{0}); }

BOOL btk_def_CopyFileW(LPCWSTR, LPCWSTR, BOOL) { return not_offered(FALSE); }
BOOL btk_def_CopyFileExW(LPCWSTR, LPCWSTR, LPPROGRESS_ROUTINE, LPVOID, LPBOOL, DWORD) { return not_offered(FALSE); }
BOOL btk_def_CreateDirectoryW(LPCWSTR, LPSECURITY_ATTRIBUTES) { return not_offered(FALSE); }
BOOL btk_def_CreateDirectoryExW(LPCWSTR, LPCWSTR, LPSECURITY_ATTRIBUTES) { return not_offered(FALSE); }
HANDLE btk_def_CreateFileW(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) {
  return not_offered(INVALID_HANDLE_VALUE);
}
BOOL btk_def_DeleteFileW(LPCWSTR) { return not_offered(FALSE); }
DWORD btk_def_ExpandEnvironmentStringsW(LPCWSTR, LPWSTR, DWORD) { return not_offered(DWORD{0}); }
HANDLE btk_def_FindFirstFileW(LPCWSTR, WIN32_FIND_DATAW*) { return not_offered(INVALID_HANDLE_VALUE); }
BOOL btk_def_FindNextFileW(HANDLE, WIN32_FIND_DATAW*) { return not_offered(FALSE); }
BOOL btk_def_GetComputerNameW(LPWSTR, LPDWORD) { return not_offered(FALSE); }
DWORD btk_def_GetFileAttributesW(LPCWSTR) { return not_offered(kInvalidFileAttributes); }
BOOL btk_def_MoveFileW(LPCWSTR, LPCWSTR) { return not_offered(FALSE); }
BOOL btk_def_MoveFileExW(LPCWSTR, LPCWSTR, DWORD) { return not_offered(FALSE); }
BOOL btk_def_RemoveDirectoryW(LPCWSTR) { return not_offered(FALSE); }
BOOL btk_def_SetCurrentDirectoryW(LPCWSTR) { return not_offered(FALSE); }
BOOL btk_def_SetFileAttributesW(LPCWSTR, DWORD) { return not_offered(FALSE); }
BOOL btk_def_SetVolumeLabelW(LPCWSTR, LPCWSTR) { return not_offered(FALSE); }
UINT btk_def_GetDriveTypeW(LPCWSTR) { return not_offered(UINT{0}); }
LSTATUS btk_def_RegConnectRegistryW(LPCWSTR, HKEY, PHKEY) { return ERROR_CALL_NOT_IMPLEMENTED; }
LSTATUS btk_def_RegCreateKeyExW(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY,
                                LPDWORD) {
  return ERROR_CALL_NOT_IMPLEMENTED;
}
LSTATUS btk_def_RegDeleteKeyW(HKEY, LPCWSTR) { return ERROR_CALL_NOT_IMPLEMENTED; }
LSTATUS btk_def_RegDeleteValueW(HKEY, LPCWSTR) { return ERROR_CALL_NOT_IMPLEMENTED; }
LSTATUS btk_def_RegEnumKeyExW(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPWSTR, LPDWORD, PFILETIME) {
  return ERROR_CALL_NOT_IMPLEMENTED;
}
LSTATUS btk_def_RegEnumValueW(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPDWORD, LPBYTE, LPDWORD) {
  return ERROR_CALL_NOT_IMPLEMENTED;
}
LSTATUS btk_def_RegOpenKeyW(HKEY, LPCWSTR, PHKEY) { return ERROR_CALL_NOT_IMPLEMENTED; }
LSTATUS btk_def_RegOpenKeyExW(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY) { return ERROR_CALL_NOT_IMPLEMENTED; }
LSTATUS btk_def_RegQueryInfoKeyW(HKEY, LPWSTR, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD,
                                 LPDWORD, LPDWORD, PFILETIME) {
  return ERROR_CALL_NOT_IMPLEMENTED;
}
LSTATUS btk_def_RegQueryValueExW(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) {
  return ERROR_CALL_NOT_IMPLEMENTED;
}
LSTATUS btk_def_RegSetValueExW(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD) {
  return ERROR_CALL_NOT_IMPLEMENTED;
}
BOOL btk_def_FindClose(HANDLE) { return not_offered(FALSE); }
LSTATUS btk_def_RegCloseKey(HKEY) { return ERROR_CALL_NOT_IMPLEMENTED; }
DWORD btk_def_GetLogicalDrives() { return not_offered(DWORD{0}); }
BOOL btk_def_GetFileTime(HANDLE, LPFILETIME, LPFILETIME, LPFILETIME) { return not_offered(FALSE); }
DWORD btk_def_GetFullPathNameW(LPCWSTR, DWORD, LPWSTR, LPWSTR*) { return not_offered(DWORD{0}); }
UINT btk_def_GetTempFileNameW(LPCWSTR, LPCWSTR, UINT, LPWSTR) { return not_offered(UINT{0}); }
BOOL btk_def_GetVolumeInformationW(LPCWSTR, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPWSTR, DWORD) {
  return not_offered(FALSE);
}
