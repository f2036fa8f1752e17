// Log time-stamp formats: compiled time and date patterns printed through
// their stages, judged by glibc's strftime where the two coincide; the
// rounding and carry of the fraction; zone texts in several time zones; and
// the next day boundary in UTC and local mode, across a daylight-saving day.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "baselib/btklogtime.h"
#include "log_test_support.h"
#include "plat/time.h"
#include "rtlcore/rtlcore.h"
#include "testkit/env.h"

namespace {

// 2025-12-31 14:03:07 UTC.
constexpr int64_t kAfternoon = 1767189787;

class LogTime : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), 0);
    env_.Save("TZ");
  }
  void TearDown() override {
    env_.Restore();
    plat::reload_time_zone();
    rtlcore_release();
  }
  static void zone(const char* tz) {
    zvt::env_set("TZ", tz);
    plat::reload_time_zone();
  }
  static std::string time_text(const btkLogTimeFormat& f, int64_t seconds, int ms) {
    char out[128];
    f.FormatTime(seconds, ms, out, sizeof out);
    return out;
  }
// glibc judges each format of the tables.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  static std::string glibc(const char* format, int64_t seconds, bool local = false) {
    struct tm parts {};
    if (local) plat::local_time(seconds, parts);
    else plat::utc_time(seconds, parts);
    char out[256];
    size_t n = strftime(out, sizeof out, format, &parts);
    return std::string(out, n);
  }
#pragma GCC diagnostic pop

 private:
  log_test::SavedEnv env_;
};

TEST_F(LogTime, TimePatternsThroughBothStages) {
  struct Case {
    const char* format;
    int decimals;
    char joiner;
    const char* expected;
  };
  const Case cases[] = {
      {"%T", 3, 'T', "14:03:07.123"},
      {"%T", 2, 'T', "14:03:07.13"},   // rounded up to the unit shown
      {"%T", 1, 'T', "14:03:07.2"},
      {"%T", 0, 'T', "14:03:07"},
      {"%H:%M:%S", 3, 'T', "14:03:07.123"},
      {"%I:%M", 3, 'T', "02:03TPM"},  // the joiner stands before AM/PM
      {"%I:%M", 0, ' ', "02:03 PM"},
      {"%H h %M", 3, 'T', "14 h 03"},
      {"%j", 3, 'T', "%j"},             // other conversions print literally
      {"%j", 0, 'T', "%j"},
      {"%Y/%%", 3, 'T', "%Y/%%"},
      {"%Y/%%", 0, 'T', "%Y/%%"},
      {"100% %S", 3, 'T', "100% 07.123"},  // a literal percent before a blank
      {"at %H%", 3, 'T', "at 14%"},        // a lone percent at the end
      {"%I", 2, '%', "02%PM"},             // a percent joiner
      {"", 3, 'T', ""},
  };
  for (const Case& c : cases) {
    btkLogTimeFormat f;
    f.SetDecimals(c.decimals);
    f.SetJoiner(c.joiner);
    f.SetTimeFormat(c.format);
    EXPECT_EQ(time_text(f, kAfternoon, 123), c.expected) << c.format << " / " << c.decimals;
  }
  // Without decimals the pattern is strftime's own where they coincide.
  for (const char* format : {"%T", "%H:%M:%S", "%H h %M"}) {
    btkLogTimeFormat f;
    f.SetDecimals(0);
    f.SetTimeFormat(format);
    EXPECT_EQ(time_text(f, kAfternoon, 500), glibc(format, kAfternoon)) << format;
    EXPECT_EQ(f.timePattern.Text(), std::string(format == std::string("%T") ? "%H:%M:%S" : format));
  }
  btkLogTimeFormat twelve;
  twelve.SetDecimals(0);
  twelve.SetTimeFormat("%I:%M");
  EXPECT_EQ(time_text(twelve, kAfternoon, 0), glibc("%I:%MT%p", kAfternoon));
}

TEST_F(LogTime, FractionRoundsUpAndCarriesIntoTheSecond) {
  btkLogTimeFormat f;
  const int64_t noon = 1767182400;  // 2025-12-31 12:00:00 UTC
  f.SetDecimals(2);
  EXPECT_EQ(time_text(f, noon, 999), "12:00:01.00");
  EXPECT_EQ(time_text(f, noon, 0), "12:00:00.00");
  EXPECT_EQ(time_text(f, noon, 1), "12:00:00.01");
  // Every millisecond at every precision: the shown fraction is the
  // milliseconds rounded up to the unit, and a full second carries.
  for (int decimals = 1; decimals <= 3; ++decimals) {
    f.SetDecimals(decimals);
    int unit = decimals == 1 ? 100 : decimals == 2 ? 10 : 1;
    for (int ms = 0; ms < 1000; ++ms) {
      int units = (ms + unit - 1) / unit;
      int64_t second = noon;
      if (units * unit >= 1000) {
        units = 0;
        second += 1;
      }
      char expected[32];
      snprintf(expected, sizeof expected, "%s.%0*d", glibc("%H:%M:%S", second).c_str(), decimals, units);
      ASSERT_EQ(time_text(f, noon, ms), expected) << decimals << " decimals, " << ms << " ms";
    }
  }
}

TEST_F(LogTime, DatePatternsAgreeWithStrftime) {
  struct Case {
    const char* format;
    const char* expected;
  };
  const Case cases[] = {
      {"%D", "12/31/25"},
      {"%d.%m.%Y", "31.12.2025"},
      {"%Y-%m-%d", "2025-12-31"},
      {"%b %y", "Dec 25"},
      {"%B", "December"},
      {"%A", "%A"},            // not a date conversion of the list: literal
      {"%%", "%%"},
      {"day %j", "day %j"},
      {"x%", "x%"},            // a lone percent at the end
  };
  for (const Case& c : cases) {
    btkLogTimeFormat f;
    f.SetDateFormat(c.format);
    f.ComputeDateText(kAfternoon);
    EXPECT_EQ(std::string(f.dateText.Text()), c.expected) << c.format;
  }
  for (const char* format : {"%D", "%d.%m.%Y", "%Y-%m-%d", "%b %y", "%B %d"}) {
    btkLogTimeFormat f;
    f.SetDateFormat(format);
    f.ComputeDateText(kAfternoon);
    EXPECT_EQ(std::string(f.dateText.Text()), glibc(format, kAfternoon)) << format;
  }
  btkLogTimeFormat empty;
  empty.SetDateFormat("");
  empty.ComputeDateText(kAfternoon);
  EXPECT_EQ(std::string(empty.dateText.Text()), "");  // no endless doubling
}

TEST_F(LogTime, PatternsAreCutWholeAtTheirLimit) {
  std::string longest;
  for (int i = 0; i < 60; ++i) longest += "%j";  // each becomes five characters with decimals
  btkLogTimeFormat f;
  f.SetTimeFormat(longest.c_str());
  EXPECT_LE(f.timePattern.Length(), BTK_LOG_PATTERN_MAX);
  std::string shown = time_text(f, kAfternoon, 0);
  ASSERT_FALSE(shown.empty());
  // Only whole "%j" survive: no escape was cut in half.
  EXPECT_EQ(shown.size() % 2, 0u);
  for (size_t i = 0; i < shown.size(); i += 2) ASSERT_EQ(shown.substr(i, 2), "%j") << shown;
  std::string dates;
  for (int i = 0; i < 100; ++i) dates += "%D";
  f.SetDateFormat(dates.c_str());
  EXPECT_LE(f.datePattern.Length(), BTK_LOG_PATTERN_MAX);
  f.ComputeDateText(kAfternoon);
  EXPECT_EQ(f.dateText.Length() % 8, 0);
}

TEST_F(LogTime, ZoneTextsFollowTheLocalOffset) {
  btkLogTimeFormat f;
  f.ComputeZoneText(kAfternoon);
  EXPECT_EQ(std::string(f.zoneText.Text()), "Z");
  f.useLocalTime = 1;
  struct Case {
    const char* tz;
    const char* text;
    int hours;
    int minutes;
  };
  const Case cases[] = {
      {"UTC0", "+0:00", 0, 0},
      {"XXX-1", "+1:00", 1, 0},       // one hour east of UTC
      {"XXX-5:30", "+5:30", 5, 30},
      {"XXX5", "-5:00", -5, 0},
      {"XXX9:30", "-9:30", -9, 30},
      {"XXX0:30", "-0:30", 0, 30},    // half an hour west keeps its sign
      {"CET-1CEST,M3.5.0,M10.5.0/3", "+1:00", 1, 0},  // December: standard time
  };
  for (const Case& c : cases) {
    zone(c.tz);
    f.ComputeZoneText(kAfternoon);
    EXPECT_EQ(std::string(f.zoneText.Text()), c.text) << c.tz;
    EXPECT_EQ(f.zoneHours, c.hours) << c.tz;
    EXPECT_EQ(f.zoneMinutes, c.minutes) << c.tz;
  }
  zone("CET-1CEST,M3.5.0,M10.5.0/3");
  f.ComputeZoneText(1751284800);  // 2025-06-30: summer time
  EXPECT_EQ(std::string(f.zoneText.Text()), "+2:00");
  // In local mode the date is the local one.
  zone("XXX-5:30");
  f.SetDateFormat("%Y-%m-%d");
  f.ComputeDateText(1767209400);  // 2025-12-31 19:30 UTC is already 2026-01-01 locally
  EXPECT_EQ(std::string(f.dateText.Text()), "2026-01-01");
  EXPECT_EQ(time_text(f, 1767209400, 0), "01:00:00.000");
}

TEST_F(LogTime, RefreshTimeIsTheNextMidnight) {
  btkLogTimeFormat f;
  f.ComputeRefreshTime(kAfternoon);
  EXPECT_EQ(f.nextRefresh, 1767225600);  // 2026-01-01 00:00 UTC
  f.ComputeRefreshTime(1767225600);      // at midnight: the following one
  EXPECT_EQ(f.nextRefresh, 1767225600 + 86400);
  f.ComputeRefreshTime(-1);
  EXPECT_EQ(f.nextRefresh, 0);

  // UTC mode stays on UTC midnight whatever the local zone says.
  zone("CET-1CEST,M3.5.0,M10.5.0/3");
  f.ComputeRefreshTime(1751284800);  // 2025-06-30 12:00 UTC
  EXPECT_EQ(f.nextRefresh, 1751328000);

  f.useLocalTime = 1;
  f.ComputeRefreshTime(1751284800);  // 14:00 local summer time
  EXPECT_EQ(f.nextRefresh, 1751320800);  // 2025-07-01 00:00 CEST = 06-30 22:00 UTC
  // The spring day has 23 hours: the boundary is still the next midnight.
  f.ComputeRefreshTime(1743292800);  // 2025-03-30 00:00 UTC = 01:00 CET
  EXPECT_EQ(f.nextRefresh, 1743372000);  // 2025-03-31 00:00 CEST = 03-30 22:00 UTC
  // And the autumn day has 25.
  f.ComputeRefreshTime(1761429600);  // 2025-10-26 00:00 CEST (10-25 22:00 UTC)
  EXPECT_EQ(f.nextRefresh, 1761519600);  // 2025-10-27 00:00 CET = 10-26 23:00 UTC
}

TEST_F(LogTime, SettersRecompile) {
  btkLogTimeFormat f;
  EXPECT_EQ(std::string(f.timePattern.Text()), "%H:%M:%S.%%03d");
  EXPECT_EQ(std::string(f.datePattern.Text()), "%Y-%m-%d");
  f.SetDecimals(7);  // taken as 3
  EXPECT_EQ(f.divisor, 1000u);
  f.SetDecimals(-2);  // taken as 0
  EXPECT_EQ(f.divisor, 1u);
  EXPECT_EQ(std::string(f.timePattern.Text()), "%H:%M:%S");
  f.SetDecimals(1);
  EXPECT_EQ(std::string(f.timePattern.Text()), "%H:%M:%S.%%d");
  f.SetTimeFormat("%I");
  f.SetJoiner('_');
  EXPECT_EQ(std::string(f.timePattern.Text()), "%I_%p");
  EXPECT_EQ(f.SetDateFormat("%D"), 0);
  EXPECT_EQ(std::string(f.datePattern.Text()), "%m/%d/%y");
  EXPECT_FALSE(f.dateText.IsEmpty());  // computed for now
}

}  // namespace
