// btkTimeVal: a time span or time of day in seconds and microseconds, and
// its arithmetic. The seconds value 2,147,483,647 means "forever" (no time
// limit) throughout the base library, and every operation keeps it.
//
// A normalised value has |microseconds| below 1,000,000 and, when both
// fields are non-zero, the same sign in both; every result below is
// normalised.
#pragma once

#include <cstdint>

struct btkTimeVal {
  static constexpr int32_t kForever = 2147483647;

  int32_t seconds = 0;
  int32_t microseconds = 0;

  /// One carry or borrow of a whole second, then the signs made equal.
  /// Exactly +-1,000,000 microseconds stay as they are.
  void Normalize();
  bool IsForever() const { return seconds == kForever; }
  static btkTimeVal Forever() { return btkTimeVal{kForever, 0}; }
};

/// The current time of day with millisecond resolution.
btkTimeVal btk_timeval_now();
/// Whole seconds and the truncated microseconds of the rest.
btkTimeVal btk_timeval_from_seconds(double seconds);
/// Forever when either side is forever; sums beyond the 32-bit range are forever.
btkTimeVal btk_timeval_add(const btkTimeVal& a, const btkTimeVal& b);
btkTimeVal btk_timeval_sub(const btkTimeVal& a, const btkTimeVal& b);
/// Forever stays forever; a divisor of 2,147,483,647 gives zero and one of
/// 0 forever. Computed in 64 bits, so any span divides exactly.
btkTimeVal btk_timeval_div(const btkTimeVal& a, int32_t n);
/// a later than b.
bool btk_timeval_greater(const btkTimeVal& a, const btkTimeVal& b);
/// a later than s whole seconds.
bool btk_timeval_greater_seconds(const btkTimeVal& a, int32_t s);
/// a is exactly s seconds.
bool btk_timeval_equals_seconds(const btkTimeVal& a, int32_t s);
/// seconds * 1000 + microseconds / 1000, in 64 bits.
int64_t btk_timeval_ms(const btkTimeVal& a);
/// Sleeps that many milliseconds (forever: without end; negative: not at all).
void btk_sleep_timeval(const btkTimeVal& a);
