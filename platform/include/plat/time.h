// Wall clock, monotonic counters and tick counts.
#pragma once

#include "plat/types.h"

using LPFILETIME = FILETIME*;

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 = Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

/// Current UTC time in 100-ns units since 1601-01-01. Leap seconds are not counted.
void GetSystemTimeAsFileTime(LPFILETIME ft);
/// Same reading as GetSystemTimeAsFileTime (both come from the same clock at full precision).
void GetSystemTimePreciseAsFileTime(LPFILETIME ft);
/// Monotonic counter in nanoseconds (CLOCK_MONOTONIC); does not count suspend time.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
/// Always 1,000,000,000 counts per second.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
/// Milliseconds since boot, wrapping after 49.7 days. Does not count suspend
/// time. Both tick counts follow the window manager's virtual clock while it
/// is on (plat::use_virtual_clock).
DWORD GetTickCount();
/// Milliseconds since boot, 64-bit. Does not count suspend time.
ULONGLONG GetTickCount64();
/// Breaks a FILETIME down into its UTC calendar date and time (proleptic
/// Gregorian, no leap seconds, no time zone). FALSE with
/// ERROR_INVALID_PARAMETER for values of 2^63 and above.
BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st);
