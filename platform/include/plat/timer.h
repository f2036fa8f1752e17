// Waitable timers over timerfd(2): a handle that becomes signalled when its
// due time passes, and again every period after that.
//
//   HANDLE t = CreateWaitableTimerW(nullptr, FALSE, nullptr);
//   LARGE_INTEGER due;
//   due.QuadPart = -100000;                       // 10 ms from now
//   SetWaitableTimer(t, &due, 0, nullptr, nullptr, FALSE);
//   WaitForSingleObject(t, INFINITE);
//   CloseHandle(t);
#pragma once

#include "plat/types.h"

using PTIMERAPCROUTINE = void (*)(LPVOID argument, DWORD low, DWORD high);

/// A timer, not yet set. Auto-reset (manual_reset FALSE): each expiry is
/// taken by exactly one wait; manual-reset: it stays signalled until it is
/// set again. A wait for all that loses a race loses an auto-reset expiry.
/// Names give ERROR_NOT_SUPPORTED; security attributes are ignored.
HANDLE CreateWaitableTimerW(LPSECURITY_ATTRIBUTES sa, BOOL manual_reset, LPCWSTR name);

/// Arms the timer and clears its signalled state. A negative due time is
/// relative, in 100-ns units; a positive one is a UTC file time (100-ns units
/// since 1601). period (ms) > 0 repeats it. A completion routine gives
/// ERROR_NOT_SUPPORTED (there are no APCs); resume is ignored.
BOOL SetWaitableTimer(HANDLE timer, const LARGE_INTEGER* due, LONG period, PTIMERAPCROUTINE routine,
                      LPVOID argument, BOOL resume);
