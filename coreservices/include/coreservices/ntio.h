// fread/fwrite-like calls on raw handles and pipes, for the API runtime's
// pipe transport, and a few one-line system calls the RPC code uses.
// Handle -1 (INVALID_HANDLE_VALUE) is refused everywhere.
#pragma once

#include <cstddef>

#include "plat/types.h"

/// An inheritable pipe (buffer size 2,048): {read end, write end}; 0, or -1.
/// With a run mode set, prints the two handles.
int nt_pipe_create(HANDLE pair[2]);
/// FlushFileBuffers unless handle is -1; always 0.
int nt_handle_flush(HANDLE handle);
/// Whole items read (bytes / size): 0 for size or count 0; -1 for handle -1,
/// a null buffer or a failed read.
int nt_handle_read(void* buffer, int size, int count, HANDLE handle);
/// Bytes read, also stored in *bytes (cleared first); a failed read prints
/// its Win32 error to standard error and gives -1.
int nt_pipe_read_1(void* buffer, int size, int count, HANDLE handle, int* bytes);
/// Items written, or -1 (handle -1, null buffer, size or count 0, failure).
int nt_handle_write(const void* buffer, int size, int count, HANDLE handle);
/// Bytes written (also in *bytes); 0 for size or count 0; -1 for handle -1,
/// a null buffer or a failed write.
int nt_handle_write_bytes(const void* buffer, int size, int count, HANDLE handle, int* bytes);
/// Moves from the beginning (0), the current position (1) or the end (2);
/// another whence changes nothing. 0, or -1 for handle -1.
int nt_handle_seek(HANDLE handle, long offset, int whence);
/// The current position, -1 for handle -1.
int nt_handle_tell(HANDLE handle);

/// Sleeps n seconds; n.
int zel_sleep_seconds(int n);
using zel_signal_handler = void (*)(int);
/// The alarm signal (14) is emulated: its handler is only kept (and given
/// back); other signals go to the C library's signal(), whose result is
/// returned.
zel_signal_handler zel_signal(int signal_number, zel_signal_handler handler);
/// The handler kept for the alarm emulation, or null.
zel_signal_handler zel_alarm_handler();
/// Byte copy, source first, and clear.
void zel_bcopy(const void* source, void* destination, size_t length);
void zel_bzero(void* memory, size_t length);
