// Named locks between the processes of one machine: named mutexes, so a
// holder that died leaves the lock abandoned, which counts as free.
// Failures go to the communication log (module 2, errors).
#pragma once

#include "plat/types.h"

/// Creates (or opens) the named mutex, not owned, inheritable. 1, or 0.
int vrq_lock_create(const char* name, HANDLE* out);
/// The same for prefix followed by name (at most 511 characters).
int vrq_lock_create_prefixed(const char* prefix, const char* name, HANDLE* out);
/// Opens an existing named mutex. 1, or 0.
int vrq_lock_open(const char* name, HANDLE* out);
/// Wait without time-out; 1 when the mutex was acquired (an abandoned one
/// included), else 0.
int vrq_read_lock(HANDLE lock);
int vrq_write_lock(HANDLE lock);
/// Releases once. 1, or 0.
int vrq_nt_release_one_lock(HANDLE lock);
/// Releases every level this thread holds; 1 when at least one was released.
int vrq_release_lock(HANDLE lock);
/// Waits at most ms for the lock: 1 when another holder keeps it (time-out),
/// 0 when it could be taken (it is released again at once), also when its
/// holder died. kind is 'r' or 'w' and changes nothing.
int vrq_is_locked(HANDLE lock, int kind, DWORD ms);
int vrq_is_write_locked(HANDLE lock);
/// Closes the handle; 1.
int vrq_lock_close(HANDLE lock);
