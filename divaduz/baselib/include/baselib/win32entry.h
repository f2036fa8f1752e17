// The base library's entry points to Win32 calls that take or give text,
// and the cached operating-system version.
//
// Each entry point has the narrow (A) signature and takes and gives native
// narrow text; in Unicode mode it converts the texts and calls the wide (W)
// function, otherwise it calls the A function unchanged. The file,
// directory, process and registry calls that the base library makes through
// the run-time wrapper table (btk_CreateProcessA, btk_FindFirstFileA,
// btk_RegOpenKeyExA, ...) already choose their form there.
#pragma once

#include "plat/msgbox.h"
#include "plat/owner.h"
#include "plat/svcmgr.h"
#include "plat/sysinfo.h"
#include "plat/types.h"

HANDLE btk_CreateMutex(LPSECURITY_ATTRIBUTES sa, BOOL initial_owner, LPCSTR name);
HANDLE btk_OpenMutex(DWORD access, BOOL inherit, LPCSTR name);
HANDLE btk_CreateSemaphore(LPSECURITY_ATTRIBUTES sa, LONG initial, LONG maximum, LPCSTR name);
/// In Unicode mode the same narrow copy on every call, kept for the process.
LPSTR btk_GetCommandLine();
/// The value's length; when size is too small the size needed (terminator
/// included) with the buffer unchanged; 0 (and an empty text) when unset.
DWORD btk_GetEnvironmentVariable(LPCSTR name, LPSTR buffer, DWORD size);
/// As btk_GetEnvironmentVariable for a module's file name; at most size wide
/// units of the name are converted.
DWORD btk_GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);
HMODULE btk_GetModuleHandle(LPCSTR name);
/// In Unicode mode *size becomes the length without the terminator and the
/// buffer is always terminated; no retry with a larger buffer.
BOOL btk_GetUserName(LPSTR buffer, LPDWORD size);
HMODULE btk_LoadLibrary(LPCSTR file_name);
BOOL btk_GetDiskFreeSpace(LPCSTR root, LPDWORD sectors_per_cluster, LPDWORD bytes_per_sector,
                          LPDWORD free_clusters, LPDWORD total_clusters);
void btk_OutputDebugString(LPCSTR text);
/// Writes caption and text to standard error and answers 0 (no window
/// system yet; see MessageBoxW).
int btk_MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
/// Null with ERROR_CALL_NOT_IMPLEMENTED: Linux has no service manager.
SC_HANDLE btk_OpenSCManager(LPCSTR machine, LPCSTR database, DWORD access);
SC_HANDLE btk_OpenService(SC_HANDLE manager, LPCSTR service, DWORD access);
/// In Unicode mode: a domain that does not fit sets *domain_length to its
/// length plus one and gives 0; on success *domain_length is unchanged.
BOOL btk_LookupAccountName(LPCSTR system, LPCSTR account, PSID sid, LPDWORD sid_size, LPSTR domain,
                           LPDWORD domain_length, PSID_NAME_USE use);
/// In Unicode mode: the name, then the domain, each that does not fit sets
/// its size to its length plus one and gives 0; sizes are unchanged on
/// success.
BOOL btk_LookupAccountSid(LPCSTR system, PSID sid, LPSTR name, LPDWORD name_length, LPSTR domain,
                          LPDWORD domain_length, PSID_NAME_USE use);

/// Fills the caller's OSVERSIONINFOA or OSVERSIONINFOEXA from the cached
/// record, corrected to the version the system really has. Copies as many
/// bytes as the caller's size field says, at most the 156 of the EX record,
/// and sets that field to 156. 1, or 0 when the version cannot be read.
int btk_get_version_ex(void* record);
