// The wide system-call wrappers of Unicode mode: every wrapper-table
// function that hands a name to the system or receives one from it,
// replaced by a function of the same signature that converts native text
// (UTF-8) to UTF-16, calls the wide form through the wrapper table, and
// converts names it gets back into native text. Names are bytes: a byte
// that is not UTF-8 crosses as the lone surrogate U+DC00 + byte, which the
// platform's wide calls take back as that byte, and comes back as it was.
//
// C-library wrappers report a name that cannot be converted through errno
// (EILSEQ for an invalid sequence, ENOMEM, otherwise EINVAL; system uses
// EFAULT) with the function's failure value, and make no system call. Win32
// wrappers pass a name that cannot be converted on as null, so the wide
// call fails with the system's error; the caller sees the wide call's last
// error, not one caused by freeing. Names up to 511 units are converted on
// the stack.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "plat/process.h"
#include "plat/types.h"
#include "rtlcore/wrappers.h"

/// Fills the record's fields of the wrappers below (the override record of
/// Unicode mode). The functions in force before (the wrapper table's base
/// slots: the C library's own) are kept for the wrappers that call them.
void i18n_wide_wrappers_fill(btk_wrapper_record* record);

/// A new vector (memory manager, null-terminated) of the native forms of a
/// wide environment vector; null without memory.
char** i18n_environ_to_native(const WCHAR* const* env);
/// Frees such a vector.
void i18n_environ_free(char** env);

// ---- C library --------------------------------------------------------------

char* btk_u_tmpnam(char* buffer);
char* btk_u_tempnam(const char* dir, const char* prefix);
char* btk_u_mktemp(char* templ);
intptr_t btk_u_execv(const char* path, const char* const* argv);
intptr_t btk_u_execvp(const char* path, const char* const* argv);
intptr_t btk_u_execve(const char* path, const char* const* argv, const char* const* envp);
intptr_t btk_u_execvpe(const char* path, const char* const* argv, const char* const* envp);
intptr_t btk_u_spawnv(int mode, const char* path, const char* const* argv);
intptr_t btk_u_spawnvp(int mode, const char* path, const char* const* argv);
intptr_t btk_u_spawnve(int mode, const char* path, const char* const* argv,
                       const char* const* envp);
intptr_t btk_u_spawnvpe(int mode, const char* path, const char* const* argv,
                        const char* const* envp);
char* btk_u_getdcwd(int drive, char* buffer, int size);
char* btk_u_getcwd(char* buffer, int size);
int btk_u_sopen(const char* path, int flags, int share, int permission);
int btk_u_open(const char* path, int flags, int permission);
int btk_u_mkdir(const char* path);
int btk_u_rmdir(const char* path);
int btk_u_chdir(const char* path);
int btk_u_access(const char* path, int mode);
int btk_u_chmod(const char* path, int permission);
int btk_u_creat(const char* path, int permission);
int btk_u_unlink(const char* path);
int btk_u_remove(const char* path);
int btk_u_rename(const char* from, const char* to);
int btk_u_system(const char* command);
int btk_u_stat(const char* path, btk_stat_t* data);
int btk_u_stati64(const char* path, btk_stat64_t* data);
int btk_u_stat64(const char* path, btk_stat64_t* data);
int btk_u_utime(const char* path, btk_utimbuf_t* times);
int btk_u_utime64(const char* path, btk_utimbuf_t* times);
intptr_t btk_u_findfirst(const char* pattern, btk_finddata_t* data);
intptr_t btk_u_findfirsti64(const char* pattern, btk_finddata64_t* data);
intptr_t btk_u_findfirst64(const char* pattern, btk_finddata64_t* data);
int btk_u_findnext(intptr_t handle, btk_finddata_t* data);
int btk_u_findnexti64(intptr_t handle, btk_finddata64_t* data);
int btk_u_findnext64(intptr_t handle, btk_finddata64_t* data);
FILE* btk_u_fopen(const char* path, const char* mode);
FILE* btk_u_freopen(const char* path, const char* mode, FILE* stream);
FILE* btk_u_fsopen(const char* path, const char* mode, int share);
FILE* btk_u_popen(const char* command, const char* mode);
FILE* btk_u_fdopen(int fd, const char* mode);
int btk_u_fclose(FILE* stream);
int btk_u_pclose(FILE* stream);
FILE* btk_u_tmpfile();
FILE* btk_u_wfopen(const WCHAR* path, const WCHAR* mode);
FILE* btk_u_wfsopen(const WCHAR* path, const WCHAR* mode, int share);
FILE* btk_u_wfreopen(const WCHAR* path, const WCHAR* mode, FILE* stream);
FILE* btk_u_wfdopen(int fd, const WCHAR* mode);
FILE* btk_u_wpopen(const WCHAR* command, const WCHAR* mode);

/// The strftime of the override record (a character-group field): the
/// format widened, the C library's wcsftime, the result back to native text
/// (at most size - 1 bytes and a terminator, as much as fits). 0 for a null
/// or zero-sized target, a format that does not convert (errno as the other
/// wrappers set it) or a result that does not fit the target's size in
/// wide units.
size_t btk_u_strftime(char* dst, size_t size, const char* format, const struct tm* time);

// ---- Win32 ------------------------------------------------------------------

BOOL btk_u_CopyFileA(LPCSTR from, LPCSTR to, BOOL fail_if_exists);
BOOL btk_u_CopyFileExA(LPCSTR from, LPCSTR to, LPPROGRESS_ROUTINE progress, LPVOID data,
                       LPBOOL cancel, DWORD flags);
BOOL btk_u_CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES sa);
BOOL btk_u_CreateDirectoryExA(LPCSTR templ, LPCSTR path, LPSECURITY_ATTRIBUTES sa);
HANDLE btk_u_CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                         DWORD disposition, DWORD flags, HANDLE templ);
BOOL btk_u_CreateProcessA(LPCSTR application, LPSTR command_line,
                          LPSECURITY_ATTRIBUTES process_sa, LPSECURITY_ATTRIBUTES thread_sa,
                          BOOL inherit_handles, DWORD flags, LPVOID environment,
                          LPCSTR directory, LPSTARTUPINFOA startup, LPPROCESS_INFORMATION info);
BOOL btk_u_DeleteFileA(LPCSTR path);
DWORD btk_u_ExpandEnvironmentStringsA(LPCSTR source, LPSTR dst, DWORD size);
HANDLE btk_u_FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
BOOL btk_u_FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL btk_u_GetComputerNameA(LPSTR buffer, LPDWORD size);
DWORD btk_u_GetCurrentDirectoryA(DWORD size, LPSTR buffer);
DWORD btk_u_GetFileAttributesA(LPCSTR path);
BOOL btk_u_MoveFileA(LPCSTR from, LPCSTR to);
BOOL btk_u_MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
BOOL btk_u_RemoveDirectoryA(LPCSTR path);
BOOL btk_u_SetCurrentDirectoryA(LPCSTR path);
BOOL btk_u_SetFileAttributesA(LPCSTR path, DWORD attributes);
BOOL btk_u_SetVolumeLabelA(LPCSTR root, LPCSTR label);
LSTATUS btk_u_RegConnectRegistryA(LPCSTR machine, HKEY key, PHKEY result);
LSTATUS btk_u_RegCreateKeyExA(HKEY key, LPCSTR subkey, DWORD reserved, LPSTR klass,
                              DWORD options, REGSAM sam, LPSECURITY_ATTRIBUTES sa, PHKEY result,
                              LPDWORD disposition);
LSTATUS btk_u_RegDeleteKeyA(HKEY key, LPCSTR subkey);
LSTATUS btk_u_RegDeleteValueA(HKEY key, LPCSTR value);
LSTATUS btk_u_RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size,
                            LPDWORD reserved, LPSTR klass, LPDWORD class_size, PFILETIME written);
LSTATUS btk_u_RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD name_size,
                            LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD data_size);
LSTATUS btk_u_RegOpenKeyA(HKEY key, LPCSTR subkey, PHKEY result);
LSTATUS btk_u_RegOpenKeyExA(HKEY key, LPCSTR subkey, DWORD options, REGSAM sam, PHKEY result);
LSTATUS btk_u_RegQueryInfoKeyA(HKEY key, LPSTR klass, LPDWORD class_size, LPDWORD reserved,
                               LPDWORD subkeys, LPDWORD max_subkey, LPDWORD max_class,
                               LPDWORD values, LPDWORD max_value_name, LPDWORD max_value,
                               LPDWORD security, PFILETIME written);
LSTATUS btk_u_RegQueryValueExA(HKEY key, LPCSTR value, LPDWORD reserved, LPDWORD type,
                               LPBYTE data, LPDWORD data_size);
LSTATUS btk_u_RegSetValueExA(HKEY key, LPCSTR value, DWORD reserved, DWORD type,
                             const BYTE* data, DWORD data_size);
DWORD btk_u_GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* file_part);
UINT btk_u_GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR buffer);
