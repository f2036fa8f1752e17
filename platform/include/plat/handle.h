// Kernel-object handles and the waits on them.
//
// A handle is a small tagged integer (a multiple of 4 below 0x10000), so it
// can never equal a heap address. Every waitable object has a file
// descriptor that becomes readable when the object may be signalled, and
// the waits are poll(2) on those descriptors.
#pragma once

#include "plat/types.h"

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED_0 = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

constexpr DWORD SYNCHRONIZE = 0x00100000;

/// Closes one handle; the object lives on while other handles, a running
/// thread or a wait in progress still use it. FALSE with ERROR_INVALID_HANDLE
/// for a handle not open (pseudo handles included).
BOOL CloseHandle(HANDLE h);

/// Waits until the object is signalled (WAIT_OBJECT_0) or ms milliseconds
/// pass (WAIT_TIMEOUT); acquires what the signal grants (an auto-reset
/// event's set state, a semaphore unit, a mutex). WAIT_FAILED with
/// ERROR_INVALID_HANDLE for an invalid or non-waitable handle.
DWORD WaitForSingleObject(HANDLE h, DWORD ms);
/// As WaitForSingleObject; there are no APCs, so alertable changes nothing.
DWORD WaitForSingleObjectEx(HANDLE h, DWORD ms, BOOL alertable);
/// Wait for any (WAIT_OBJECT_0 + lowest signalled index) or, with wait_all,
/// for all at once. A wait-all acquires the objects one after another and
/// gives back what it took when another waiter wins a race, so unlike Windows
/// the acquisition is not one atomic step. At most MAXIMUM_WAIT_OBJECTS
/// handles (ERROR_INVALID_PARAMETER otherwise).
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms);
