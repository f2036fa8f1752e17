// Anonymous pipes.
//
// A pipe is a kernel pipe: its read end is signalled for the waits while it
// holds data or its writers are gone, its write end always. ReadFile,
// WriteFile and FlushFileBuffers (file.h) work on both ends as on Windows.
// There are no named pipes.
#pragma once

#include <cstdio>

#include "plat/types.h"

/// A pipe with its read and write ends. `size` is a hint and not used: the
/// kernel's pipe size holds. With sa->bInheritHandle both handles are marked
/// inheritable (see GetHandleInformation); nothing else is taken from sa.
BOOL CreatePipe(HANDLE* read_end, HANDLE* write_end, LPSECURITY_ATTRIBUTES sa, DWORD size);
/// The bytes waiting in a pipe, copied into `buffer` (up to `size`, at most
/// 64 KiB a call) without taking them. *left is always 0: pipes carry bytes,
/// not messages. A pipe empty and without writers gives FALSE with
/// ERROR_BROKEN_PIPE; a handle that is no pipe read end ERROR_INVALID_FUNCTION
/// (ERROR_ACCESS_DENIED for a write end).
BOOL PeekNamedPipe(HANDLE pipe, LPVOID buffer, DWORD size, LPDWORD read, LPDWORD available,
                   LPDWORD left);

namespace plat {

/// The descriptor number behind a pipe end, for a child that inherits it
/// (see start_child_inheriting); -1 with ERROR_INVALID_HANDLE, or
/// ERROR_INVALID_FUNCTION for a handle that is no pipe.
int pipe_descriptor(HANDLE pipe);
/// A handle that owns an inherited pipe descriptor, readable or writable as
/// the descriptor was opened; null with ERROR_INVALID_HANDLE when fd is not
/// an open pipe end. The descriptor is marked close-on-exec again.
HANDLE pipe_from_descriptor(int fd);
/// A buffered standard-I/O stream over a close-on-exec duplicate of fd, for
/// reading or for writing: fclose ends the duplicate, fd stays the caller's.
/// Null with ERROR_INVALID_HANDLE when fd is not open.
FILE* stream_over_descriptor(int fd, bool writing);

}  // namespace plat
