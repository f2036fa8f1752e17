// Window and thread timers, and the virtual clock for tests.
//
// A due timer leaves one WM_TIMER pending in its thread's queue (never
// two); the next period counts from the moment it was noticed due. With
// the virtual clock on, GetTickCount, message times and timers follow the
// clock that plat::advance_clock moves; waits with time-outs stay real.
#pragma once

#include "plat/window.h"

using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);

constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

/// A window timer (window of this thread: id as given, a timer of the same
/// window and id is replaced, the answer is the id) or a thread timer
/// (null window: a new id of its own, never 0, the id argument ignored).
/// The interval is clamped to USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM. 0 with
/// ERROR_INVALID_WINDOW_HANDLE or ERROR_ACCESS_DENIED (another thread's
/// window).
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT interval, TIMERPROC proc);
/// Removes the timer and its pending WM_TIMER. FALSE with
/// ERROR_INVALID_PARAMETER when there is no such timer on this thread.
BOOL KillTimer(HWND window, UINT_PTR id);

namespace plat {

/// Turns the virtual clock on (starting at the real tick count when it was
/// off) or off (back to the real clock).
void use_virtual_clock(bool on);
/// Moves the virtual clock forward and marks the timers that came due; no
/// effect while it is off.
void advance_clock(DWORD ms);

}  // namespace plat
