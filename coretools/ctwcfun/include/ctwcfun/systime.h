// Clocks, calendar conversions, a sleep, a chunked memory fill and open
// helpers of the older C layer. Clocks read the system time through the
// run-time wrapper table and have millisecond resolution.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

/// Seconds since 1970-01-01 00:00 UTC and microseconds (0 to 999,999).
struct sys_time_val {
  int sec;
  int usec;
};

int sys_time_now(sys_time_val* now);
/// The same into two ints.
int sys_gettimeofday(int* out);
/// Replaces a start time with now minus the start.
int sys_time_elapsed(sys_time_val* since);
double sys_time_seconds();
/// Milliseconds since the first call (which returns 0).
int64_t msec_since_start();
/// (microseconds mod 100,000) + 4,096 x (seconds mod 100,000).
int sys_clock_number();

/// The fields read as UTC, without the C library; 0 before 1970.
int64_t tm_to_utc_seconds(const struct tm* t);
/// As UTC through the C library, cached per date; sets tm_isdst.
int64_t tm_to_seconds_utc_cached(struct tm* t);
/// As local time, cached per date; sets tm_isdst; 0 for null.
int64_t tm_to_seconds_local_cached(struct tm* t);
/// Copies the six calendar fields (zeros for null) and stores the selector
/// (non-zero local time, 0 UTC) in tm_wday.
void tm_set(const struct tm* src, struct tm* dst, int selector);
/// Copies the fields and the cached daylight-saving flag of the source's
/// selector; computes and caches it when unknown and compute is allowed.
int64_t tm_set_dst(const struct tm* src, struct tm* dst, int no_compute);
/// Normalises through mktime; weekday, day of year and daylight saving from
/// localtime (local set) or gmtime; returns the seconds.
int64_t tm_normalise(struct tm* t, int local);

/// 1 after sleeping, 0 when there was nothing to sleep.
int sys_sleep(int seconds, int microseconds);
/// Fills in pieces of at most 65,535 bytes; the value's low byte.
int fill_bytes(void* address, int length, int value);
/// fopen through the run time; writing modes make the directory cache
/// forget the file's directory.
FILE* sys_fopen(const char* name, const char* mode);
/// _open through the run time; _O_CREAT makes the directory cache forget.
int sys_open(const char* name, int flags, int permission);
