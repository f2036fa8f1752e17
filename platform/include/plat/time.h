// Wall clock, monotonic counters and tick counts.
#pragma once

#include <cstdint>
#include <ctime>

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

namespace plat {

/// The calendar time, in the local zone, of seconds since 1970. The zone is
/// TZ's, read under the environment lock; a change of TZ counts once
/// reload_time_zone has run. False when the year does not fit.
bool local_time(int64_t seconds, std::tm& out);
/// The UTC calendar time of seconds since 1970; false when the year does not fit.
bool utc_time(int64_t seconds, std::tm& out);
/// Seconds since 1970 of a UTC calendar time, its fields brought into their
/// ranges first (the 32nd of a month is the 1st of the next); -1 when the
/// time cannot be represented (as for 1969-12-31 23:59:59 itself).
int64_t utc_seconds(std::tm& t);
/// Seconds since 1970 of a local calendar time, its fields brought into
/// their ranges and tm_wday, tm_yday and tm_isdst set (tm_isdst -1 lets the
/// zone decide); -1 when the time cannot be represented. TZ is read again
/// first, under the environment lock. Does not keep a zone read before.
int64_t local_seconds(std::tm& t);
/// Reads TZ again, under the environment lock: local times follow a zone
/// set since.
void reload_time_zone();
/// The wall clock in whole seconds since 1970, as the C library's time()
/// reads it (the coarse clock that file times also come from). Does not
/// count leap seconds.
int64_t seconds_now();

}  // namespace plat
