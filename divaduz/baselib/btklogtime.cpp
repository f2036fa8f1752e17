// Time-stamp formats of log lines: the pattern compilers, the date text,
// the day boundary and the zone text.
#include "baselib/btklogtime.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "plat/time.h"
#include "rtlcore/print.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"

namespace {

constexpr int64_t kDay = 86400;
constexpr size_t kStageBytes = 128;
// A date pattern of 127 characters cannot need more; beyond it strftime's 0
// means an empty result, not a short buffer.
constexpr size_t kDateTextLimit = 64 * 1024;

// Appends one compiled element when it still fits; false (and nothing
// appended) once the pattern is full, so no escape is ever cut in half.
bool put(std::string& pattern, const std::string& piece) {
  if (pattern.size() + piece.size() > static_cast<size_t>(BTK_LOG_PATTERN_MAX)) return false;
  pattern += piece;
  return true;
}

std::string fraction_part(uint32_t divisor) {
  if (divisor > 100) return ".%%03d";
  if (divisor > 10) return ".%%02d";
  if (divisor > 1) return ".%%d";
  return std::string();
}

// A character that must come out as itself through both stages.
std::string literal(char c, uint32_t divisor) {
  if (c != '%') return std::string(1, c);
  return divisor > 1 ? "%%%%" : "%%";
}

// Compiles a pattern piece by piece: plain characters stay, a lone '%' at
// the end becomes lone_percent, and every "%x" becomes escape(x).
template <typename Escape>
std::string compile_pattern(const char* format, const std::string& lone_percent, Escape escape) {
  std::string pattern;
  const char* p = format != nullptr ? format : "";
  while (*p != '\0') {
    std::string piece;
    if (*p != '%') {
      piece.assign(1, *p++);
    } else if (p[1] == '\0') {
      piece = lone_percent;
      ++p;
    } else {
      piece = escape(p[1]);
      p += 2;
    }
    if (!put(pattern, piece)) break;
  }
  return pattern;
}

// Copies length characters of text into out, cut to fit with its
// terminator; the number copied.
int copy_out(const char* text, size_t length, char* out, size_t size) {
  size_t copy = length < size - 1 ? length : size - 1;
  std::memcpy(out, text, copy);
  out[copy] = '\0';
  return static_cast<int>(copy);
}

bool break_down(int64_t t, bool local, struct tm* out) {
  return local ? plat::local_time(t, *out) : plat::utc_time(t, *out);
}

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

void btk_log_compile_time_pattern(const char* format, uint32_t divisor, char joiner, btkString& out) {
  bool twelve_hour = false;
  const std::string escape = divisor > 1 ? "%%%" : "%";
  // A lone '%' at the end prints as itself.
  std::string pattern = compile_pattern(format, literal('%', divisor), [&](char x) -> std::string {
    switch (x) {
      case 'H':
      case 'M':
        return std::string("%") + x;
      case 'I':
        twelve_hour = true;
        return "%I";
      case 'S':
        return "%S" + fraction_part(divisor);
      case 'T':
        return "%H:%M:%S" + fraction_part(divisor);
      default: {
        // Printed literally through both stages: "%Y" prints %Y, "%%" prints %%.
        std::string piece = "%" + escape;
        if (x == '%') piece += escape;
        piece += x;
        return piece;
      }
    }
  });
  if (twelve_hour) {
    if (put(pattern, literal(joiner, divisor))) put(pattern, "%p");
  }
  out = pattern.c_str();
}

void btk_log_compile_date_pattern(const char* format, btkString& out) {
  std::string pattern = compile_pattern(format, "%%", [](char x) -> std::string {
    switch (x) {
      case 'B':
      case 'Y':
      case 'b':
      case 'd':
      case 'm':
      case 'y':
        return std::string("%") + x;
      case 'D':
        return "%m/%d/%y";
      case '%':
        return "%%%%";
      default:
        return std::string("%%") + x;
    }
  });
  out = pattern.c_str();
}

btkLogTimeFormat::btkLogTimeFormat() {
  btk_log_compile_time_pattern(timeFormat.Text(), divisor, joiner, timePattern);
  btk_log_compile_date_pattern(dateFormat.Text(), datePattern);
}

int btkLogTimeFormat::SetTimeFormat(const char* format) {
  timeFormat = format != nullptr ? format : "";
  btk_log_compile_time_pattern(timeFormat.Text(), divisor, joiner, timePattern);
  return 0;
}

void btkLogTimeFormat::SetDecimals(int n) {
  if (n < 0) n = 0;
  if (n > 3) n = 3;
  uint32_t d = 1;
  for (int i = 0; i < n; ++i) d *= 10;
  divisor = d;
  btk_log_compile_time_pattern(timeFormat.Text(), divisor, joiner, timePattern);
}

int btkLogTimeFormat::SetDateFormat(const char* format) {
  dateFormat = format != nullptr ? format : "";
  btk_log_compile_date_pattern(dateFormat.Text(), datePattern);
  ComputeDateText(btk_time(nullptr));
  return 0;
}

void btkLogTimeFormat::SetJoiner(char c) {
  joiner = c;
  btk_log_compile_time_pattern(timeFormat.Text(), divisor, joiner, timePattern);
}

void btkLogTimeFormat::ComputeDateText(int64_t t) {
  struct tm parts {};
  if (datePattern.IsEmpty() || !break_down(t, useLocalTime != 0, &parts)) {
    dateText = "";
    return;
  }
  for (size_t size = 64; size <= kDateTextLimit; size *= 2) {
    char* buffer = static_cast<char*>(btk_alloc(size));
    if (buffer == nullptr) break;
    size_t n = btk_strftime(buffer, size, datePattern.Text(), &parts);
    if (n > 0) {
      dateText = buffer;
      btk_free(buffer);
      return;
    }
    btk_free(buffer);
  }
  dateText = "";
}

void btkLogTimeFormat::ComputeRefreshTime(int64_t t) {
  if (useLocalTime != 0) {
    // The next local midnight itself, so that days of 23 or 25 hours (a
    // daylight-saving change) do not move the boundary off midnight.
    struct tm parts {};
    if (break_down(t, true, &parts)) {
      parts.tm_mday += 1;
      parts.tm_hour = 0;
      parts.tm_min = 0;
      parts.tm_sec = 0;
      parts.tm_isdst = -1;
      const int64_t midnight = plat::local_seconds(parts);
      if (midnight != -1 && midnight > t) {
        nextRefresh = midnight;
        return;
      }
    }
  }
  // UTC dates change at UTC midnight; a local time that cannot be read
  // falls back to it too.
  nextRefresh = (floor_div(t, kDay) + 1) * kDay;
}

void btkLogTimeFormat::ComputeZoneText(int64_t t) {
  if (useLocalTime == 0) {
    zoneText = "Z";
    zoneHours = 0;
    zoneMinutes = 0;
    return;
  }
  struct tm local {};
  long offset_minutes = 0;
  if (break_down(t, true, &local)) offset_minutes = local.tm_gmtoff / 60;
  zoneHours = static_cast<int>(offset_minutes / 60);
  zoneMinutes = static_cast<int>(std::labs(offset_minutes % 60));
  // The sign is the offset's: half an hour west is -0:30, not +0:30.
  char text[32];
  btk_snprintf(text, sizeof text, "%c%d:%02d", offset_minutes < 0 ? '-' : '+', std::abs(zoneHours), zoneMinutes);
  zoneText = text;
}

int btkLogTimeFormat::FormatTime(int64_t seconds, int milliseconds, char* out, size_t size) const {
  if (out == nullptr || size == 0) return 0;
  out[0] = '\0';
  uint32_t d = divisor;
  int fraction = 0;
  if (d > 1) {
    // The milliseconds rounded up to the divisor's unit, in integers so
    // that no value lands a unit low.
    int64_t ms = milliseconds < 0 ? 0 : (milliseconds > 999 ? 999 : milliseconds);
    fraction = static_cast<int>((1000 / d + ms - 1) * d / 1000);
    if (fraction >= static_cast<int>(d)) {
      fraction = 0;
      ++seconds;
    }
  }
  struct tm parts {};
  if (timePattern.IsEmpty() || !break_down(seconds, useLocalTime != 0, &parts)) return 0;
  char stage[kStageBytes];
  size_t n = btk_strftime(stage, sizeof stage, timePattern.Text(), &parts);
  if (n == 0) return 0;
  if (d <= 1) return copy_out(stage, n, out, size);
  char final_text[kStageBytes];
  int written = btk_snprintf(final_text, sizeof final_text, stage, fraction);
  if (written < 0) return 0;
  return copy_out(final_text, std::strlen(final_text), out, size);
}
