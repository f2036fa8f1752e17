// Directories, directory searches, the drive and volume queries and the
// machine's name in wide text.
//
// There are no drive letters: GetLogicalDrives reports no lettered drive
// and a "X:\\" root names nothing. Volumes are mount points ("/" among
// them); plat/volume.h finds the one that holds a path.
#pragma once

#include "plat/types.h"

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAW) == 592 && sizeof(WIN32_FIND_DATAA) == 320);
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

/// dwReserved0 of a found symbolic link (FILE_ATTRIBUTE_REPARSE_POINT set).
constexpr DWORD IO_REPARSE_TAG_SYMLINK = 0xA000000Cu;
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x00000001;
constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x00000002;
constexpr DWORD FILE_UNICODE_ON_DISK = 0x00000004;
constexpr DWORD FILE_PERSISTENT_ACLS = 0x00000008;
constexpr DWORD FILE_READ_ONLY_VOLUME = 0x00080000;
constexpr DWORD FILE_SUPPORTS_HARD_LINKS = 0x00400000;

/// Creates a directory (ERROR_ALREADY_EXISTS when the name exists,
/// ERROR_PATH_NOT_FOUND when its parent does not). Security attributes are
/// not looked at.
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES sa);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES sa);
/// As CreateDirectory, with the template directory's read-only attribute
/// (the template must exist). Does not copy streams or other attributes.
BOOL CreateDirectoryExW(LPCWSTR template_path, LPCWSTR path, LPSECURITY_ATTRIBUTES sa);
BOOL CreateDirectoryExA(LPCSTR template_path, LPCSTR path, LPSECURITY_ATTRIBUTES sa);
/// Removes an empty directory (ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a
/// file, ERROR_ACCESS_DENIED when read-only, ERROR_SHARING_VIOLATION while
/// this process holds it without FILE_SHARE_DELETE); a symbolic link to a
/// directory is removed itself. Does not remove what a link points to.
BOOL RemoveDirectoryW(LPCWSTR path);
BOOL RemoveDirectoryA(LPCSTR path);

/// Starts a search for the entries of one directory whose names match the
/// last component of `pattern` ('*' any run, '?' one character, "*.*"
/// everything, a trailing ".*" also names without a dot); a last component
/// without wildcards finds that one entry. "." and ".." are found like any
/// other name. Matching is case-sensitive, as the file system is. No match
/// gives ERROR_FILE_NOT_FOUND, a missing directory ERROR_PATH_NOT_FOUND.
/// There are no short names (cAlternateFileName is empty), and entries
/// come in the file system's order. A symbolic link is found with the
/// attributes of GetFileAttributesW and IO_REPARSE_TAG_SYMLINK in
/// dwReserved0; its size and times are its target's (Windows gives the
/// link's own).
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
/// As FindFirstFileW with UTF-8 names, cut to 259 bytes on a character
/// boundary.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
/// The next match, or FALSE with ERROR_NO_MORE_FILES. An entry removed
/// during the search is skipped.
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
/// Ends a search. Does not close other handles (ERROR_INVALID_HANDLE).
BOOL FindClose(HANDLE find);

/// 0 with the last error ERROR_SUCCESS: there are no lettered drives. Does
/// not count "/" as one.
DWORD GetLogicalDrives();
/// For a mount point ("/", "/dev/shm/", ...; null is "/"): DRIVE_REMOTE for
/// network file systems, DRIVE_RAMDISK for memory ones, DRIVE_CDROM for disc
/// ones, else DRIVE_FIXED. Every other path is DRIVE_NO_ROOT_DIR.
UINT GetDriveTypeW(LPCWSTR root);
UINT GetDriveTypeA(LPCSTR root);
/// Volume facts of a mount point (null: "/"): the label the system gives its
/// device under /dev/disk/by-label (else empty), a serial number from the
/// file-system id, the longest name, case-sensitive flags, and the file
/// system's own type name ("ext4", "xfs", "overlay" ...). A path that is no
/// mount point gives ERROR_DIR_NOT_ROOT; a buffer too small for its text
/// ERROR_BAD_LENGTH. Does not report quotas, compression or encryption.
BOOL GetVolumeInformationW(LPCWSTR root, LPWSTR name, DWORD name_size, LPDWORD serial,
                           LPDWORD max_component, LPDWORD fs_flags, LPWSTR fs_name, DWORD fs_name_size);
BOOL GetVolumeInformationA(LPCSTR root, LPSTR name, DWORD name_size, LPDWORD serial,
                           LPDWORD max_component, LPDWORD fs_flags, LPSTR fs_name, DWORD fs_name_size);
/// Space of the file system that holds `root` (any existing directory; null:
/// the working directory) in 512-byte sectors grouped into clusters of the
/// file system's block size; counts above 32 bits are cut to 0xFFFFFFFF.
/// The free clusters are those this user may take. Does not need a root:
/// any directory names its file system.
BOOL GetDiskFreeSpaceW(LPCWSTR root, LPDWORD sectors_per_cluster, LPDWORD bytes_per_sector,
                       LPDWORD free_clusters, LPDWORD total_clusters);
BOOL GetDiskFreeSpaceA(LPCSTR root, LPDWORD sectors_per_cluster, LPDWORD bytes_per_sector,
                       LPDWORD free_clusters, LPDWORD total_clusters);
/// The same in bytes, 64-bit: free for this user, total, free in all. Does
/// not look at quotas.
BOOL GetDiskFreeSpaceExW(LPCWSTR directory, PULARGE_INTEGER free_to_caller, PULARGE_INTEGER total,
                         PULARGE_INTEGER total_free);

/// GetComputerNameA (sysinfo.h) in UTF-16: on success *size is the length
/// without the terminator; a short buffer gives FALSE, ERROR_BUFFER_OVERFLOW
/// and the size needed with the terminator. Does not cut the name to the 15
/// characters of a NetBIOS name.
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
