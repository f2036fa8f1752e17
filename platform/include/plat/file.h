// Files by handle and by name: CreateFile and the I/O on its handles, file
// attributes and times, delete, move and copy, full and temporary names.
//
// Paths are native: '/' separates, '\\' is an ordinary character, there are
// no drive letters. A functions take the bytes as they are. W functions take
// UTF-16 in which bytes of a name that are not UTF-8 stand as U+DC80-U+DCFF
// (plat::name_to_bytes; any other lone surrogate gives ERROR_INVALID_NAME),
// and give names back the same way. A file
// handle holds one descriptor (io_fd), so a child started with standard
// handles can take it; it is always signalled for the waits.
//
// Attributes are mapped, not stored: FILE_ATTRIBUTE_DIRECTORY from the file
// type, FILE_ATTRIBUTE_READONLY from the owner's write permission (and kept
// as Windows keeps it: a read-only file is not opened for writing, deleted,
// replaced or truncated, whoever the caller is), FILE_ATTRIBUTE_HIDDEN for a
// name that begins with '.', FILE_ATTRIBUTE_NORMAL when none of these holds.
// A symbolic link reports FILE_ATTRIBUTE_REPARSE_POINT, as on Windows, with
// its target's directory and read-only bits (so a link to a directory is a
// directory, as Windows' directory links are); a link to nothing has the
// reparse bit alone. Everything else follows links. Sharing is enforced
// among the handles of this process only; other processes are not held off.
#pragma once

#include "plat/types.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD GENERIC_EXECUTE = 0x20000000u;
constexpr DWORD GENERIC_ALL = 0x10000000u;
constexpr DWORD FILE_READ_DATA = 0x0001;
constexpr DWORD FILE_WRITE_DATA = 0x0002;
constexpr DWORD FILE_APPEND_DATA = 0x0004;
constexpr DWORD FILE_READ_ATTRIBUTES = 0x0080;
constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x0100;
constexpr DWORD DELETE = 0x00010000;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000u;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;
constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000u;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000u;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000u;
constexpr DWORD FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000u;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

constexpr DWORD FILE_TYPE_UNKNOWN = 0;
constexpr DWORD FILE_TYPE_DISK = 1;
constexpr DWORD FILE_TYPE_CHAR = 2;
constexpr DWORD FILE_TYPE_PIPE = 3;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x4;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

constexpr DWORD COPY_FILE_FAIL_IF_EXISTS = 0x1;
constexpr DWORD PROGRESS_CONTINUE = 0;
constexpr DWORD PROGRESS_CANCEL = 1;
constexpr DWORD PROGRESS_STOP = 2;
constexpr DWORD PROGRESS_QUIET = 3;
constexpr DWORD CALLBACK_CHUNK_FINISHED = 0;
constexpr DWORD CALLBACK_STREAM_SWITCH = 1;

/// Overlapped I/O is not offered: the record exists only for the signatures.
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

using LPPROGRESS_ROUTINE = DWORD (*)(LARGE_INTEGER total_size, LARGE_INTEGER transferred,
                                     LARGE_INTEGER stream_size, LARGE_INTEGER stream_transferred,
                                     DWORD stream_number, DWORD reason, HANDLE source,
                                     HANDLE destination, LPVOID data);

struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
};
using LPWIN32_FILE_ATTRIBUTE_DATA = WIN32_FILE_ATTRIBUTE_DATA*;

enum GET_FILEEX_INFO_LEVELS : int { GetFileExInfoStandard = 0 };

// ---- handles ----------------------------------------------------------------

/// Opens or creates a file by the disposition: CREATE_NEW fails with
/// ERROR_FILE_EXISTS on an existing file, OPEN_EXISTING with
/// ERROR_FILE_NOT_FOUND (ERROR_PATH_NOT_FOUND when the directory is
/// missing); CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed with
/// the last error ERROR_ALREADY_EXISTS, else ERROR_SUCCESS. A directory
/// opens only with FILE_FLAG_BACKUP_SEMANTICS (ERROR_ACCESS_DENIED
/// otherwise). FILE_ATTRIBUTE_READONLY makes a new file read-only;
/// FILE_FLAG_DELETE_ON_CLOSE removes the file when its last handle closes;
/// FILE_FLAG_WRITE_THROUGH writes synchronously; FILE_FLAG_OPEN_REPARSE_POINT
/// takes the last name as it stands: a link there is not followed. The open
/// itself never waits: a FIFO opens for reading at once (GetFileType tells
/// it apart before a read waits for its writer), and for writing without a
/// reader fails. Does not: open
/// the link itself (ERROR_CANT_RESOLVE_FILENAME instead), overlapped I/O
/// (FILE_FLAG_OVERLAPPED gives ERROR_NOT_SUPPORTED), security attributes,
/// templates, or sharing against other processes.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                   DWORD disposition, DWORD flags, HANDLE template_file);
HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                   DWORD disposition, DWORD flags, HANDLE template_file);

/// Reads up to `size` bytes: from a file all of them unless the end comes
/// first (TRUE with 0 at the end); from a pipe or terminal what is there
/// once at least one byte is (a pipe whose writers are gone: FALSE,
/// ERROR_BROKEN_PIPE). Does not take an OVERLAPPED record
/// (ERROR_INVALID_PARAMETER).
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped);
/// Writes all `size` bytes. A pipe whose readers are gone gives FALSE with
/// ERROR_NO_DATA (never SIGPIPE). Does not take an OVERLAPPED record.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped);
/// Moves the file pointer (64-bit); a position before 0 gives
/// ERROR_NEGATIVE_SEEK. Does not move on pipes (ERROR_SEEK_ON_DEVICE).
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER new_position, DWORD method);
/// The 32-bit form: with `distance_high` the distance is 64-bit and the
/// high half of the result goes back there; without it a result above
/// 32 bits fails with ERROR_INVALID_PARAMETER. INVALID_SET_FILE_POINTER on
/// failure; the last error is ERROR_SUCCESS on success.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD method);
/// The size of a file (0 for a directory). Does not size pipes or
/// terminals (ERROR_INVALID_FUNCTION).
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
/// The low half of the size, the high half into `size_high` when given;
/// INVALID_FILE_SIZE with the last error on failure (ERROR_SUCCESS else).
/// Does not fail for a size above 32 bits without `size_high`: the low half
/// comes back, as on Windows.
DWORD GetFileSize(HANDLE file, LPDWORD size_high);
/// Files and directories: fsync. A pipe: waits until its reader has taken
/// every byte, in 1 ms steps (FALSE, ERROR_BROKEN_PIPE when the reader
/// leaves first). Terminals and devices have nothing to flush.
/// ERROR_ACCESS_DENIED for a handle without write access.
BOOL FlushFileBuffers(HANDLE file);
/// Cuts or extends the file at the file pointer. Needs write access; does
/// not move the pointer.
BOOL SetEndOfFile(HANDLE file);
/// FILE_TYPE_DISK, FILE_TYPE_CHAR (terminals, devices) or FILE_TYPE_PIPE
/// (pipes, sockets); FILE_TYPE_UNKNOWN with ERROR_INVALID_HANDLE otherwise.
/// Does not tell remote files apart (no FILE_TYPE_REMOTE).
DWORD GetFileType(HANDLE file);
/// Creation (the birth time when the file system keeps one, else the
/// status-change time), last access and last write, each when asked for.
/// Does not need any access right.
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME access, LPFILETIME write);
/// Sets last access and last write (null or 0xFFFFFFFF:FFFFFFFF keeps one).
/// The creation time cannot be set here and is ignored. Needs write access
/// (GENERIC_WRITE or FILE_WRITE_ATTRIBUTES).
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* access, const FILETIME* write);

// ---- names ------------------------------------------------------------------

/// The attribute word (see the file comment), or INVALID_FILE_ATTRIBUTES
/// with ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND. Does not report a
/// link's own read-only or hidden state: Linux links have none.
DWORD GetFileAttributesW(LPCWSTR path);
DWORD GetFileAttributesA(LPCSTR path);
/// Attributes, times (creation as GetFileTime) and size of a file or
/// directory; for a symbolic link the attributes as GetFileAttributesW and
/// the times and size of its target (Windows gives the link's own). Does not
/// take other levels than GetFileExInfoStandard (ERROR_INVALID_PARAMETER).
BOOL GetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info);
/// Only FILE_ATTRIBUTE_READONLY has an effect: set, it takes every write
/// permission away (on a directory too, which then takes no new entries,
/// unlike Windows); clear, it gives the owner write permission. Hidden,
/// system, archive and the other bits are not stored.
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);

/// Removes a file or a symbolic link. A directory or a read-only file gives
/// ERROR_ACCESS_DENIED, a file this process holds open without
/// FILE_SHARE_DELETE ERROR_SHARING_VIOLATION. Does not defer the removal to
/// the last close: the name goes at once.
BOOL DeleteFileW(LPCWSTR path);
BOOL DeleteFileA(LPCSTR path);

/// Renames a file or directory. An existing destination gives
/// ERROR_ALREADY_EXISTS unless MOVEFILE_REPLACE_EXISTING (which never
/// replaces a directory or a read-only file: ERROR_ACCESS_DENIED); another
/// file system needs MOVEFILE_COPY_ALLOWED for a file (copy, then delete)
/// and gives ERROR_NOT_SAME_DEVICE for a directory. Does not:
/// MOVEFILE_DELAY_UNTIL_REBOOT (ERROR_NOT_SUPPORTED).
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
/// MoveFileEx with MOVEFILE_COPY_ALLOWED: does not replace an existing file.
BOOL MoveFileW(LPCWSTR from, LPCWSTR to);
BOOL MoveFileA(LPCSTR from, LPCSTR to);

/// Copies a file's bytes, permissions (so the read-only attribute) and
/// last-write time. The copy is written beside the destination and renamed
/// over it, so a failed or cancelled copy leaves the destination as it was.
/// An existing destination with COPY_FILE_FAIL_IF_EXISTS gives
/// ERROR_FILE_EXISTS; a read-only or directory destination, or a directory
/// source, ERROR_ACCESS_DENIED; a file onto itself ERROR_SHARING_VIOLATION.
/// The progress routine is called once with CALLBACK_STREAM_SWITCH and
/// after every chunk; PROGRESS_CANCEL, PROGRESS_STOP or a set cancel flag
/// end the copy with ERROR_REQUEST_ABORTED. Does not: pass the two handles
/// to the routine (they are null), restartable copies, or any flag other
/// than COPY_FILE_FAIL_IF_EXISTS.
BOOL CopyFileExW(LPCWSTR from, LPCWSTR to, LPPROGRESS_ROUTINE progress, LPVOID data, LPBOOL cancel,
                 DWORD flags);
BOOL CopyFileExA(LPCSTR from, LPCSTR to, LPPROGRESS_ROUTINE progress, LPVOID data, LPBOOL cancel,
                 DWORD flags);
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL fail_if_exists);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL fail_if_exists);

/// The absolute form of a path: relative paths are taken against the
/// current directory, "." and ".." are resolved as text (links are not
/// followed, ".." stops at the root), repeated '/' become one; a trailing
/// '/' stays and then there is no file part. Returns the length without the
/// terminator, or when `size` is too small the size needed with it (buffer
/// untouched). Does not look at the file system beyond the current
/// directory. An empty path gives 0 with ERROR_INVALID_NAME.
DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* file_part);
DWORD GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* file_part);

/// The directory for temporary files, ending in '/': the first of TMP, TEMP
/// and TMPDIR that is set, else "/tmp/". Length as GetFullPathNameW. Does
/// not check that the directory exists.
DWORD GetTempPathW(DWORD size, LPWSTR buffer);

/// "<path>/<up to 3 characters of prefix><hex number>.TMP" into a buffer of
/// MAX_PATH. With `unique` 0 the number is chosen and the file created
/// empty (never an existing one); otherwise only the name is made. Returns
/// the number used, 0 on failure (ERROR_BUFFER_OVERFLOW for a name that
/// would not fit, ERROR_DIRECTORY for a missing directory). Does not use
/// more than the number's low 16 bits, so a prefix has 65535 names at most.
UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR buffer);
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR buffer);

/// Replaces each %NAME% by the variable's value; names not set stay as they
/// are. Returns the size of the result with its terminator, also when it
/// does not fit (then nothing is written). Names are case-sensitive, unlike
/// Windows.
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);
DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size);

/// Changes the working directory of the process (ERROR_DIRECTORY for a
/// path that is not a directory). Does not keep directories per drive:
/// there are no drives.
BOOL SetCurrentDirectoryW(LPCWSTR path);
BOOL SetCurrentDirectoryA(LPCSTR path);

namespace plat {

enum class FileLock { none, shared, exclusive };

/// Advisory lock of a whole open file between processes (and between the
/// files opened separately in one process): a shared lock stands beside
/// other shared ones, an exclusive one alone. The lock belongs to the open
/// file, which handles duplicated from it share, and lasts until it is
/// changed or the file is closed (also by the end of the process). Changing
/// the file's own lock is one step: an exclusive lock becomes shared without
/// a moment unlocked. Without `wait`, a lock that another open file holds
/// against it gives FALSE with ERROR_LOCK_VIOLATION at once. A shared lock
/// needs a file opened for reading and an exclusive one a file opened for
/// writing (ERROR_ACCESS_DENIED otherwise). Does not: lock
/// parts of a file, or hold off reads and writes (Windows' locks would).
BOOL lock_file(HANDLE file, FileLock lock, bool wait);

/// CreateFileW without security attributes or template, where a file it
/// creates may be read and written by its owner alone (Windows would take a
/// descriptor granting the owner only); one that exists keeps its own
/// permissions.
HANDLE create_owner_file(LPCWSTR path, DWORD access, DWORD share, DWORD disposition, DWORD flags);

}  // namespace plat
