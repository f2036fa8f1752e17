// The standard handles, handle duplication and flags, the console calls and
// the debugger output.
//
// The process's standard streams are its console: descriptors 0, 1 and 2,
// handed out as handles on first request. There is no console of its own
// to allocate or leave, and no debugger to talk to.
#pragma once

#include "plat/types.h"

constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);

constexpr DWORD DUPLICATE_CLOSE_SOURCE = 0x1;
constexpr DWORD DUPLICATE_SAME_ACCESS = 0x2;

constexpr DWORD HANDLE_FLAG_INHERIT = 0x1;
constexpr DWORD HANDLE_FLAG_PROTECT_FROM_CLOSE = 0x2;

/// A handle on descriptor 0, 1 or 2, made on the first call (and made again
/// when that one was closed); the handle SetStdHandle stored, when it was
/// called. Null when the descriptor is not open; INVALID_HANDLE_VALUE with
/// ERROR_INVALID_HANDLE for another number. Closing the handle leaves the
/// descriptor open.
HANDLE GetStdHandle(DWORD which);
/// Makes GetStdHandle answer `handle`. Does not redirect the descriptor:
/// the C library's streams and children without STARTF_USESTDHANDLES keep
/// the process's own.
BOOL SetStdHandle(DWORD which, HANDLE handle);

namespace plat {

/// Points descriptor 0, 1 or 2 at the object behind `to` (a file, pipe or
/// standard handle), the C library's streams flushed first; with `previous`,
/// a new handle on what the descriptor pointed at before, so that a second
/// call can point it back. ERROR_INVALID_PARAMETER for another descriptor,
/// ERROR_INVALID_HANDLE for a handle without a descriptor. Does not flush
/// C++ streams that keep their own buffer, nor change the file type that a
/// handle GetStdHandle gave out earlier reports.
BOOL redirect_standard(DWORD fd, HANDLE to, HANDLE* previous);

}  // namespace plat

/// A second handle on the same object (a file's position is shared). The
/// current process (its pseudo handle) is the only process handles can be
/// duplicated from or into (ERROR_NOT_SUPPORTED otherwise); the pseudo
/// handle of the current process gives a real process handle, that of the
/// current thread ERROR_NOT_SUPPORTED. The duplicate keeps the source's
/// access: `access` is not applied. DUPLICATE_CLOSE_SOURCE closes the
/// source, also when the duplication fails.
BOOL DuplicateHandle(HANDLE source_process, HANDLE source, HANDLE target_process, HANDLE* target,
                     DWORD access, BOOL inherit, DWORD options);
/// Handle flags: only HANDLE_FLAG_INHERIT, which is recorded and reported
/// but changes nothing (a child gets its three standard handles and no
/// others). HANDLE_FLAG_PROTECT_FROM_CLOSE gives ERROR_NOT_SUPPORTED.
BOOL GetHandleInformation(HANDLE handle, LPDWORD flags);
BOOL SetHandleInformation(HANDLE handle, DWORD mask, DWORD flags);

/// FALSE with ERROR_ACCESS_DENIED, as for a Windows process that already
/// has a console: the standard handles stay those of the process.
BOOL AllocConsole();
/// FALSE with ERROR_NOT_SUPPORTED: a process cannot leave its terminal here.
BOOL FreeConsole();

/// Writes the text to standard error as it is (no line end is added);
/// failures are not reported.
void OutputDebugStringW(LPCWSTR text);
void OutputDebugStringA(LPCSTR text);
