// Waitable synchronisation objects: events, semaphores and mutexes.
//
// Each lives behind a handle (see handle.h) with an eventfd as its waitable
// descriptor. Only unnamed objects exist: a name gives ERROR_NOT_SUPPORTED,
// since nothing here is shared between processes.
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

/// A recursive mutex, owned at once by the caller when initial_owner is set.
/// A thread that ends while owning it does not make it abandoned.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES sa, BOOL initial_owner, LPCWSTR name);
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES sa, BOOL initial_owner, LPCSTR name);
/// Releases one level of ownership; FALSE with ERROR_NOT_OWNER when the
/// caller does not own it.
BOOL ReleaseMutex(HANDLE mutex);
