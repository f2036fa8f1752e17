// Clocks: CLOCK_REALTIME for the FILETIME readings, CLOCK_MONOTONIC for the
// counters, tick counts and every wait deadline in platform/.
#include "plat/time.h"

#include <time.h>

#include "env_internal.h"
#include "kernel_internal.h"
#include "plat/error.h"

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr ULONGLONG kEpochDelta = 11644473600ull;
constexpr ULONGLONG kTicksPerSecond = 10000000;

ULONGLONG monotonic_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000000000ull + static_cast<ULONGLONG>(ts.tv_nsec);
}

}  // namespace

void GetSystemTimeAsFileTime(LPFILETIME ft) {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // Moving the seconds to 1601 before scaling keeps the sum in 100-ns units: Unix second 0 gives
  // 116444736000000000. Nanoseconds below 100 are cut off.
  ULONGLONG t = (static_cast<ULONGLONG>(ts.tv_sec) + kEpochDelta) * 10000000ull +
                static_cast<ULONGLONG>(ts.tv_nsec) / 100;
  ft->dwLowDateTime = static_cast<DWORD>(t);
  ft->dwHighDateTime = static_cast<DWORD>(t >> 32);
}

void GetSystemTimePreciseAsFileTime(LPFILETIME ft) { GetSystemTimeAsFileTime(ft); }

// A time before 1601 has no FILETIME and becomes zero; the check also keeps the sum from going
// negative before the unsigned cast.
FILETIME plat_filetime_from(const timespec& t) {
  ULONGLONG v = 0;
  if (t.tv_sec >= -static_cast<time_t>(kEpochDelta))
    v = (static_cast<ULONGLONG>(t.tv_sec + static_cast<time_t>(kEpochDelta))) * kTicksPerSecond +
        static_cast<ULONGLONG>(t.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

// The remainder is taken before the epoch is subtracted, so tv_nsec stays in 0..999999900 even
// before 1970: one unit before the Unix epoch gives tv_sec -1 and tv_nsec 999999900.
timespec plat_timespec_from(const FILETIME& ft) {
  ULONGLONG v = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  timespec t;
  t.tv_sec = static_cast<time_t>(v / kTicksPerSecond) - static_cast<time_t>(kEpochDelta);
  t.tv_nsec = static_cast<long>(v % kTicksPerSecond) * 100;
  return t;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  count->QuadPart = static_cast<LONGLONG>(monotonic_ns());
  return TRUE;
}

// Must match the unit of QueryPerformanceCounter, which counts nanoseconds; change one only with
// the other.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  frequency->QuadPart = 1000000000;
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
  if (ft == nullptr || st == nullptr || (ft->dwHighDateTime & 0x80000000u) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ULONGLONG t = (static_cast<ULONGLONG>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
  ULONGLONG ms = t / 10000;
  ULONGLONG days = ms / 86400000ull;
  ULONGLONG in_day = ms % 86400000ull;
  // Days since 1601-01-01 (a Monday) to a civil date, counted in 400-year eras
  // from 1600-03-01 so that the leap day ends each year.
  long long z = static_cast<long long>(days) + 306;  // 1600-03-01 to 1601-01-01 is 306 days
  // An era is 400 years, or 146097 days. z is never negative here, so plain division rounds down.
  long long era = z / 146097;
  long long doe = z - era * 146097;
  // Takes out the leap days gathered so far, so that dividing by 365 gives the year of the era, 0
  // to 399.
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, and each run of five from there has 153 days. For day 0, z and
  // doy are 306, mp is 10 and day is 1, which makes January 1.
  long long mp = (5 * doy + 2) / 153;
  long long day = doy - (153 * mp + 2) / 5 + 1;
  long long month = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a year that began in March, so they belong to the next civil year:
  // day 0 gives 1600 + 1.
  long long year = 1600 + yoe + era * 400 + (month <= 2 ? 1 : 0);
  st->wYear = static_cast<WORD>(year);
  st->wMonth = static_cast<WORD>(month);
  st->wDay = static_cast<WORD>(day);
  // Sunday is 0, and day 0 was a Monday, hence the 1.
  st->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
  st->wHour = static_cast<WORD>(in_day / 3600000);
  st->wMinute = static_cast<WORD>(in_day / 60000 % 60);
  st->wSecond = static_cast<WORD>(in_day / 1000 % 60);
  st->wMilliseconds = static_cast<WORD>(in_day % 1000);
  return TRUE;
}

std::atomic<bool> plat_virtual_clock_on{false};
std::atomic<ULONGLONG> plat_virtual_clock_now{0};

// Leaves `now` untouched when it returns false. Only the tick counts ask here; the performance
// counter and the deadlines stay on the real clock.
bool plat_virtual_ticks(ULONGLONG& now) {
  if (!plat_virtual_clock_on.load(std::memory_order_acquire)) return false;
  now = plat_virtual_clock_now.load(std::memory_order_acquire);
  return true;
}

// Wraps to 0 after 2^32 ms, about 49.7 days; unsigned subtraction of two readings still gives the
// right interval across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

ULONGLONG GetTickCount64() {
  ULONGLONG now;
  if (plat_virtual_ticks(now)) return now;  // tests drive time themselves
  return monotonic_ns() / 1000000ull;
}

timespec plat_deadline_after(DWORD ms) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  ts.tv_sec += ms / 1000;
  ts.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  // One carry is enough, as both parts are below a second.
  if (ts.tv_nsec >= 1000000000L) {
    ts.tv_sec += 1;
    ts.tv_nsec -= 1000000000L;
  }
  return ts;
}

DWORD plat_ms_until(const timespec& deadline) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long ns = (static_cast<long long>(deadline.tv_sec) - now.tv_sec) * 1000000000LL +
                 (deadline.tv_nsec - now.tv_nsec);
  if (ns <= 0) return 0;
  // Rounds up, so a wait does not end early: 1 ns left gives 1 ms, where rounding down would give
  // 0 and make a waiting loop spin.
  return static_cast<DWORD>((ns + 999999) / 1000000);
}

namespace plat {

// The conversion depends on the TZ environment variable, so the guard is held until it returns;
// utc_time uses no zone and takes none.
bool local_time(int64_t seconds, std::tm& out) {
  const time_t t = static_cast<time_t>(seconds);
  auto hold = plat_env_guard();
  return localtime_r(&t, &out) != nullptr;
}

bool utc_time(int64_t seconds, std::tm& out) {
  const time_t t = static_cast<time_t>(seconds);
  return gmtime_r(&t, &out) != nullptr;
}

int64_t utc_seconds(std::tm& t) { return static_cast<int64_t>(timegm(&t)); }

// mktime also normalises the fields of `t` in place.
int64_t local_seconds(std::tm& t) {
  auto hold = plat_env_guard();
  return static_cast<int64_t>(mktime(&t));
}

void reload_time_zone() {
  auto hold = plat_env_guard();
  tzset();
}

int64_t seconds_now() { return static_cast<int64_t>(time(nullptr)); }

}  // namespace plat
