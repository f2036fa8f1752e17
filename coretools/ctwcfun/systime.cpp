// Clocks, calendar conversions and small system helpers of the older layer.
#include "ctwcfun/systime.h"

#include <cstring>

#include "ctw_internal.h"
#include "ctwcfun/services.h"
#include "plat/thread.h"
#include "plat/time.h"
#include "rtlcore/wrappers.h"

// sys_sleep waits through this pointer, so the wait can be replaced.
void (*ctw_sleep_ms)(DWORD ms) = Sleep;

namespace {

constexpr int64_t kEpochMs = 11644473600000LL;  // 1601 to 1970

sys_time_val now_value() {
  FILETIME ft{};
  btk_GetSystemTimeAsFileTime(&ft);
  const uint64_t ticks = uint64_t{ft.dwHighDateTime} << 32 | ft.dwLowDateTime;
  // The system counts units of 100 nanoseconds, so 10000 make a millisecond. The microseconds
  // below are therefore multiples of 1000: 1500 ms gives 1 second and 500000.
  const int64_t ms = static_cast<int64_t>(ticks / 10000) - kEpochMs;
  return {static_cast<int>(ms / 1000), static_cast<int>(ms % 1000) * 1000};
}

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The cache of one of the cached converters.
struct DateCache {
  bool valid = false;
  int mday = 0, mon = 0, year = 0;
  int64_t correction = 0;
  int dst_plus_one = 0;
  bool same(const struct tm* t) const {
    // Compares the date and not the time of day, so one correction serves a whole day.
    return valid && mday == t->tm_mday && mon == t->tm_mon && year == t->tm_year;
  }
  void store(const struct tm* t, int64_t c, int dst) {
    valid = true;
    mday = t->tm_mday, mon = t->tm_mon, year = t->tm_year;
    correction = c;
    // Stored one higher, so -1 (unknown) becomes 0; the readers subtract 1 again.
    dst_plus_one = dst + 1;
  }
};
DateCache g_utc_cache;
DateCache g_local_cache;
// A negative entry means not yet computed. The second one starts at 0 and so counts as known from
// the beginning.
int g_dst_by_selector[2] = {-1, 0};

bool g_base_set = false;
sys_time_val g_base;

int g_fopen_depth = 0;

}  // namespace

int sys_time_now(sys_time_val* now) {
  if (now != nullptr) *now = now_value();
  return 0;
}

int sys_gettimeofday(int* out) {
  if (out != nullptr) {
    sys_time_val v = now_value();
    out[0] = v.sec;
    out[1] = v.usec;
  }
  return 0;
}

// Replaces the start time with the time passed, so the caller must set it again before the next
// measurement.
int sys_time_elapsed(sys_time_val* since) {
  if (since == nullptr) return 0;
  sys_time_val v = now_value();
  int sec = v.sec - since->sec;
  int usec = v.usec - since->usec;
  // Borrows a second: from 10 s 900000 to 12 s 100000 the differences are 2 and -800000, which
  // become 1 and 200000.
  if (usec < 0) {
    usec += 1000000;
    sec -= 1;
  }
  *since = {sec, usec};
  return 0;
}

double sys_time_seconds() {
  sys_time_val v = now_value();
  return v.sec + v.usec * 1e-6;
}

int64_t msec_since_start() {
  sys_time_val v = now_value();
  // The first call sets the starting point and returns 0, so "start" means that call and not the
  // start of the process.
  if (!g_base_set) {
    g_base_set = true;
    g_base = v;
    return 0;
  }
  return (int64_t{v.sec} - g_base.sec) * 1000 + (v.usec - g_base.usec) / 1000;
}

int sys_clock_number() {
  sys_time_val v = now_value();
  // The largest possible value is below 410 million, so the sum fits an int.
  return v.usec % 100000 + 4096 * (v.sec % 100000);
}

// Takes the fields as UTC, without a time zone. Null and years before 1970 give 0. 1 March 1972 is
// 730 + 31 + 29 = 790 days, or 68256000 seconds.
int64_t tm_to_utc_seconds(const struct tm* t) {
  if (t == nullptr) return 0;
  const int year = t->tm_year + 1900;
  if (year < 1970) return 0;
  int64_t days = 0;
  for (int y = 1970; y < year; ++y) days += leap(y) ? 366 : 365;
  // The limit keeps the month loop inside the 12 entries of kMonthDays.
  int month = t->tm_mon > 12 ? 12 : t->tm_mon;
  for (int m = 0; m < month; ++m) days += kMonthDays[m] + (m == 1 && leap(year) ? 1 : 0);
  days += t->tm_mday - 1;
  return ((days * 24 + t->tm_hour) * 60 + t->tm_min) * 60 + t->tm_sec;
}

int64_t tm_to_seconds_utc_cached(struct tm* t) {
  if (t == nullptr) return 0;
  if (!g_utc_cache.same(t)) {
    struct tm copy = *t;
    const int64_t local = plat::local_seconds(copy);
    if (local == -1) return -1;
    struct tm back {};
    if (!plat::utc_time(local, back)) return -1;
    // Reading the UTC fields back as local time shifts the result by the zone offset once more.
    // One hour ahead of UTC, local is 3600 larger than shifted, and adding that difference undoes
    // the zone.
    const int64_t shifted = plat::local_seconds(back);
    if (shifted == -1) return -1;
    const int64_t utc = local + (local - shifted);
    // Just the difference from the plain calendar sum is stored, so later times on the same date
    // need no system calls. The failures above return before this and leave the cache alone.
    g_utc_cache.store(t, utc - tm_to_utc_seconds(t), copy.tm_isdst);
  }
  t->tm_isdst = g_utc_cache.dst_plus_one - 1;
  return tm_to_utc_seconds(t) + g_utc_cache.correction;
}

int64_t tm_to_seconds_local_cached(struct tm* t) {
  if (t == nullptr) return 0;
  if (!g_local_cache.same(t)) {
    struct tm copy = *t;
    // -1 lets the run-time library decide whether daylight saving time applies, whatever the
    // caller had in the field.
    copy.tm_isdst = -1;
    const int64_t local = plat::local_seconds(copy);
    struct tm l {};
    const int dst = local != -1 && plat::local_time(local, l) ? l.tm_isdst : 0;
    g_local_cache.store(t, local - tm_to_utc_seconds(t), dst);
  }
  t->tm_isdst = g_local_cache.dst_plus_one - 1;
  // One hour ahead of UTC the correction is -3600: the calendar sum reads the fields as UTC, and
  // this moves them to the real moment.
  return tm_to_utc_seconds(t) + g_local_cache.correction;
}

void tm_set(const struct tm* src, struct tm* dst, int selector) {
  if (dst == nullptr) return;
  dst->tm_sec = src != nullptr ? src->tm_sec : 0;
  dst->tm_min = src != nullptr ? src->tm_min : 0;
  dst->tm_hour = src != nullptr ? src->tm_hour : 0;
  dst->tm_mday = src != nullptr ? src->tm_mday : 0;
  dst->tm_mon = src != nullptr ? src->tm_mon : 0;
  dst->tm_year = src != nullptr ? src->tm_year : 0;
  // tm_wday carries the selector here, not a day of the week; tm_set_dst reads it back from there.
  // tm_yday and tm_isdst are left untouched.
  dst->tm_wday = selector;
}

int64_t tm_set_dst(const struct tm* src, struct tm* dst, int no_compute) {
  if (dst == nullptr || src == nullptr) return 0;
  tm_set(src, dst, src->tm_wday);
  dst->tm_isdst = 0;
  const int selector = src->tm_wday != 0 ? 1 : 0;
  const int cached = g_dst_by_selector[selector];
  // Seconds are returned just when the flag is computed here; with a known flag, or with
  // no_compute set, the result is 0.
  if (cached < 0 && no_compute == 0) {
    int64_t seconds = tm_normalise(dst, selector);
    g_dst_by_selector[selector] = dst->tm_isdst;
    return seconds;
  }
  if (cached >= 0) dst->tm_isdst = cached;
  return 0;
}

int64_t tm_normalise(struct tm* t, int local) {
  if (t == nullptr) return 0;
  struct tm copy = *t;
  const int64_t seconds = plat::local_seconds(copy);
  struct tm r {};
  if (seconds != -1 && (local != 0 ? plat::local_time(seconds, r) : plat::utc_time(seconds, r))) {
    // Just these three fields are written back; day, month and time stay as given, even if out of
    // range. On failure t is unchanged and -1 is returned.
    t->tm_wday = r.tm_wday;
    t->tm_yday = r.tm_yday;
    t->tm_isdst = r.tm_isdst;
  }
  return seconds;
}

int sys_sleep(int seconds, int microseconds) {
  if (seconds < 0 || microseconds < 0) return 0;
  // With this limit the milliseconds stay near 1000 million, well within a DWORD.
  if (seconds > 1000000) seconds = 1000000;
  if (seconds == 0 && microseconds == 0) return 0;
  int64_t ms = int64_t{seconds} * 1000 + microseconds / 1000;
  // A wait under a millisecond is rounded up: 300 microseconds would otherwise become 0, which
  // does not wait.
  if (ms < 1) ms = 1;
  ctw_sleep_ms(static_cast<DWORD>(ms));
  return 1;
}

int fill_bytes(void* address, int length, int value) {
  if (address != nullptr && length > 0) {
    auto* p = static_cast<unsigned char*>(address);
    while (length > 0) {
      // Works in pieces of at most 65535 bytes: 70000 is filled as 65535 and 4465.
      const int piece = length > 65535 ? 65535 : length;
      std::memset(p, value, static_cast<size_t>(piece));
      p += piece;
      length -= piece;
    }
  }
  // Returns the byte value used, 0xFF for 0x1FF, even when nothing was filled.
  return value & 0xFF;
}

FILE* sys_fopen(const char* name, const char* mode) {
  ++g_fopen_depth;
  FILE* f = btk_fopen(name, mode);
  // The first letter decides, so "r+" does not count as writing.
  const bool writing = mode != nullptr && mode[0] != 'r' && mode[0] != 'R';
  // Forgetting may itself write to "std.out"; that open must not recurse.
  const bool nested_std_out = g_fopen_depth > 1 && name != nullptr && std::strcmp(name, "std.out") == 0;
  // Done whether or not the open succeeded, so the directory cache does not keep an old answer
  // about a file that may have just appeared.
  if (writing && name != nullptr && !nested_std_out) ctw_services_get().dircache_forget(name);
  --g_fopen_depth;
  return f;
}

int sys_open(const char* name, int flags, int permission) {
  const int fd = permission != 0 ? btk_open(name, flags, permission) : btk_open(name, flags);
  // Follows the open, because a file may have been created by it; opening without _O_CREAT leaves
  // the cache alone.
  if ((flags & _O_CREAT) != 0 && name != nullptr) ctw_services_get().dircache_forget(name);
  return fd;
}
