// The time-stamp part of a log line's format: the configured date and time
// formats, the patterns compiled from them, the cached date text (it changes
// only at a day boundary), the zone text and the next day boundary.
//
// A time column is made in two stages: the compiled time pattern goes
// through strftime for the broken-down time; with decimals (divisor above 1)
// that result then goes through printf with the fraction of the second as
// its one integer argument. The compiler escapes every conversion that is
// not a time conversion so that it survives both stages and prints
// literally ("%Y" in a time format prints %Y). The date pattern goes through
// strftime alone.
//
// The log line format embeds this record; its owner serialises calls (the
// log manager's line-format lock).
#pragma once

#include <cstddef>
#include <cstdint>

#include "baselib/btkstring.h"

/// Patterns are at most this many characters; a format whose pattern would
/// be longer is cut after the last conversion that fits.
constexpr int BTK_LOG_PATTERN_MAX = 127;

struct btkLogTimeFormat {
  btkString timeFormat = "%T";
  btkString dateFormat = "%Y-%m-%d";
  btkString dateText;
  btkString zoneText = "Z";   // "Z" in UTC mode, else the offset as "%+d:%02d"
  btkString timePattern;      // compiled from timeFormat
  btkString datePattern;      // compiled from dateFormat
  uint8_t useLocalTime = 0;
  char joiner = 'T';          // between date and time, and before a 12-hour AM/PM part
  uint32_t divisor = 1000;    // 10 to the power of the decimals: 1, 10, 100 or 1000
  int zoneHours = 0;
  int zoneMinutes = 0;        // without sign
  int64_t nextRefresh = 0;    // seconds since 1970 of the next day boundary

  /// Compiles both default patterns (the date and zone texts stay to be computed).
  btkLogTimeFormat();

  /// Stores the format and compiles the time pattern with the current
  /// divisor and joiner. Returns 0.
  int SetTimeFormat(const char* format);
  /// The divisor becomes 10 to the power n (n taken as 0 to 3) and the time
  /// pattern is compiled again.
  void SetDecimals(int n);
  /// Stores the format, compiles the date pattern and computes the date
  /// text for the current time. Returns 0.
  int SetDateFormat(const char* format);
  /// The joiner changes: the time pattern is compiled again (no texts are
  /// recomputed here).
  void SetJoiner(char joiner);

  /// The date text for time t (local or UTC as set).
  void ComputeDateText(int64_t t);
  /// The next day boundary after t, stored: local midnight in local mode,
  /// UTC midnight in UTC mode.
  void ComputeRefreshTime(int64_t t);
  /// The zone text, hours and minutes for time t.
  void ComputeZoneText(int64_t t);

  /// The time column for a time stamp (seconds, milliseconds): the fraction
  /// of the divisor is rounded up from the milliseconds and a full second
  /// carries into the seconds. strftime of the pattern into 128 bytes, then
  /// with decimals printf of that with the fraction into 128 bytes. Writes
  /// at most size bytes with the terminator; returns the length.
  int FormatTime(int64_t seconds, int milliseconds, char* out, size_t size) const;
};

/// The compilers, for anyone who needs a pattern without the record.
void btk_log_compile_time_pattern(const char* format, uint32_t divisor, char joiner, btkString& out);
void btk_log_compile_date_pattern(const char* format, btkString& out);
