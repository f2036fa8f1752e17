// Waitable synchronisation objects: events, semaphores and mutexes.
//
// Each lives behind a handle (see handle.h) with an eventfd as its waitable
// descriptor. Only mutexes can have names (shared by the processes of the
// user, see below); a named event or semaphore gives ERROR_NOT_SUPPORTED.
//
// Named mutexes: one lock file per name in "<runtime dir>/mutex", where the
// runtime dir is "$XDG_RUNTIME_DIR/zelvo" or else "/tmp/zelvo-<uid>" (both
// made mode 0700 and refused when another user owns them). Open-file-
// description locks on its bytes say who owns it (byte 0) and which
// processes hold a handle (byte 1, shared), so the object lives exactly as
// long as some process holds a handle, and the kernel drops both when a
// process dies. A process that dies owning it leaves a mark in the file: the
// next owner's wait answers WAIT_ABANDONED. Names are case-sensitive; there
// are no "Global\" or "Local\" namespaces (a backslash is just a
// character). A wait for a mutex another process owns looks again every
// 2 ms rather than being woken by the release. A child made by fork(2)
// opens a name again; the named-mutex handles it inherited only close.
#pragma once

#include "plat/types.h"

constexpr DWORD CREATE_EVENT_MANUAL_RESET = 0x1;
constexpr DWORD CREATE_EVENT_INITIAL_SET = 0x2;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD EVENT_ALL_ACCESS = 0x1F0003;

/// An event; an auto-reset event's set state is taken by exactly one wait.
/// Security attributes are ignored.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES sa, BOOL manual_reset, BOOL initial_state, LPCWSTR name);
/// As CreateEventW with the two choices as CREATE_EVENT_* flags; the access
/// mask is not enforced.
HANDLE CreateEventExW(LPSECURITY_ATTRIBUTES sa, LPCWSTR name, DWORD flags, DWORD access);
/// Sets the event (no effect when set). FALSE with ERROR_INVALID_HANDLE for a
/// handle that is not an event. There is no PulseEvent.
BOOL SetEvent(HANDLE event);
/// Clears the event (no effect when clear).
BOOL ResetEvent(HANDLE event);

/// A counting semaphore with 0 <= initial <= maximum and maximum > 0
/// (ERROR_INVALID_PARAMETER otherwise).
HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES sa, LONG initial, LONG maximum, LPCWSTR name);
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES sa, LONG initial, LONG maximum, LPCSTR name);
/// Adds count units; FALSE with ERROR_TOO_MANY_POSTS when that would pass the
/// maximum (nothing added). The previous count is exact only while no
/// other thread waits or releases at the same moment.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG count, LONG* previous);

constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
constexpr DWORD MUTEX_ALL_ACCESS = 0x1F0001;

/// A recursive mutex, owned at once by the caller when initial_owner is set
/// and the call made it. With a name (null or "" for none) an existing
/// mutex of that name is opened instead, with ERROR_ALREADY_EXISTS as the
/// last error (ERROR_SUCCESS for a new one). A thread that ends while
/// owning it does not make it abandoned; a process that ends does.
/// Security attributes are ignored.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES sa, BOOL initial_owner, LPCWSTR name);
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL initial_owner, LPCSTR name);
/// Opens the existing named mutex (ERROR_FILE_NOT_FOUND when no process
/// holds a handle on that name). The access mask and inheritance are not
/// enforced.
HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name);
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
/// Releases one level of ownership; FALSE with ERROR_NOT_OWNER when the
/// caller does not own it.
BOOL ReleaseMutex(HANDLE mutex);
