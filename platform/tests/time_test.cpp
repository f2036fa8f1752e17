/*
 * Checks the Win32-style clocks and the calendar conversions against each other, against fixed
 * values and against python3. For the calendars, python gets the same numbers as arguments and
 * prints its fields in a set order, which the test reads back value by value; empty output means
 * python is missing and the test skips. A change of TZ does not count until the zone is read
 * again, so the tests that change it do so inside a Zone, which rereads it on entry and after TZ
 * is restored.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "plat/thread.h"
#include "plat/time.h"
#include "test_util.h"
#include "testkit/env.h"

namespace {

// Joins the halves into one count of 100 ns units. The high half is widened before the shift, as
// shifting a 32-bit value by 32 is undefined.
ULONGLONG as64(const FILETIME& ft) {
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

TEST(Time, FileTimeCountsFrom1601) {
  FILETIME ft;
  time_t before = time(nullptr);
  GetSystemTimeAsFileTime(&ft);
  time_t after = time(nullptr);
  // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
  ULONGLONG secs = as64(ft) / 10000000ull - 11644473600ull;
  // The division drops the part of a second, as time() does, so the result may equal either
  // reading but not lie outside them.
  EXPECT_GE(secs, static_cast<ULONGLONG>(before));
  EXPECT_LE(secs, static_cast<ULONGLONG>(after));
  FILETIME precise;
  GetSystemTimePreciseAsFileTime(&precise);
  EXPECT_GE(as64(precise), as64(ft));
}

TEST(Time, CountersAreMonotonicAndAgree) {
  LARGE_INTEGER f, c0, c1, c2;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  // One count is a nanosecond, so the 30 ms checked below are 30 * 1000000000 / 1000 = 30000000
  // counts.
  EXPECT_EQ(f.QuadPart, 1000000000);
  ULONGLONG t0 = GetTickCount64();
  ASSERT_TRUE(QueryPerformanceCounter(&c0));
  Sleep(30);
  ASSERT_TRUE(QueryPerformanceCounter(&c1));
  ULONGLONG t1 = GetTickCount64();
  EXPECT_GE(c1.QuadPart - c0.QuadPart, 30 * f.QuadPart / 1000);
  EXPECT_GE(t1 - t0, 29u);
  EXPECT_EQ(static_cast<DWORD>(t1), GetTickCount() - (GetTickCount() - static_cast<DWORD>(t1)));
  // The tick count goes on at the performance counter's pace: never back,
  // and no further than the counter went around the two readings.
  const ULONGLONG t2 = GetTickCount64();
  ASSERT_TRUE(QueryPerformanceCounter(&c2));
  EXPECT_GE(t2, t1);
  // The extra 1 covers rounding: the counter may move 0.2 ms, which divides to 0, while the tick
  // count steps to its next millisecond.
  EXPECT_LE(t2 - t1, static_cast<ULONGLONG>((c2.QuadPart - c1.QuadPart) / (f.QuadPart / 1000)) + 1);
}

}  // namespace

namespace {

// python3's datetime is the judge of the calendar.
TEST(Time, FileTimeToSystemTimeAgreesWithPython) {
  // 864000000000 units of 100 ns make a day, so the second value is the last unit of 1601-01-01.
  // The last one lies 2900000 days on, about 7940 years, still inside python's calendar, which
  // ends with the year 9999.
  const ULONGLONG values[] = {0ull,
                              864000000000ull - 1,
                              116444736000000000ull,  // 1970-01-01
                              116444736000000000ull + 951782400ull * 10000000ull + 12345678,  // 2000-02-29
                              133000000000000000ull,
                              ULONGLONG{2900000} * 864000000000ull + 123456789};
  // python's timedelta counts microseconds, hence the division by 10. Its weekday starts at Monday
  // as 0; (6+1)%7 moves Sunday to 0, where wDayOfWeek has it.
  std::string script = "import datetime,sys\n"
                       "for v in sys.argv[1:]:\n"
                       "  t = datetime.datetime(1601,1,1) + datetime.timedelta(microseconds=int(v)//10)\n"
                       "  print(t.year, t.month, (t.weekday()+1)%7, t.day, t.hour, t.minute, t.second, t.microsecond//1000)\n";
  std::string args;
  for (ULONGLONG v : values) args += " " + std::to_string(v);
  std::string out = run_capture("python3 -c \"" + script + "\"" + args);
  if (out.empty()) GTEST_SKIP() << "python3 not installed";
  std::istringstream in(out);
  for (ULONGLONG v : values) {
    FILETIME ft{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    int y, mo, dow, d, h, mi, s, ms;
    ASSERT_TRUE(in >> y >> mo >> dow >> d >> h >> mi >> s >> ms);
    EXPECT_EQ(st.wYear, y) << v;
    EXPECT_EQ(st.wMonth, mo) << v;
    EXPECT_EQ(st.wDayOfWeek, dow) << v;
    EXPECT_EQ(st.wDay, d) << v;
    EXPECT_EQ(st.wHour, h) << v;
    EXPECT_EQ(st.wMinute, mi) << v;
    EXPECT_EQ(st.wSecond, s) << v;
    EXPECT_EQ(st.wMilliseconds, ms) << v;
  }
  // The largest value, past python's calendar: 30828-09-14 02:48:05.477, a Thursday.
  FILETIME last{0xFFFFFFFFu, 0x7FFFFFFFu};
  SYSTEMTIME st;
  ASSERT_TRUE(FileTimeToSystemTime(&last, &st));
  EXPECT_EQ(st.wYear, 30828);
  EXPECT_EQ(st.wMonth, 9);
  EXPECT_EQ(st.wDay, 14);
  EXPECT_EQ(st.wDayOfWeek, 4);
  EXPECT_EQ(st.wHour, 2);
  EXPECT_EQ(st.wMinute, 48);
  EXPECT_EQ(st.wSecond, 5);
  EXPECT_EQ(st.wMilliseconds, 477);
  // One unit past the largest value: the top bit is set, and the conversion must refuse it.
  FILETIME bad{0, 0x80000000u};
  EXPECT_FALSE(FileTimeToSystemTime(&bad, &st));
}

// Sets TZ while it lives; the zone is read again on the way in and out.
struct Zone {
  explicit Zone(const char* tz) : env("TZ", tz) { plat::reload_time_zone(); }
  // Creates the Reload only now, so that its destructor does the second reading. Members are
  // destroyed in reverse order: env goes first and restores TZ, then restored rereads the zone.
  // With the two declared the other way round, the zone would be read while TZ still held the
  // test's value.
  ~Zone() { restored.emplace(); }
  struct Reload {
    ~Reload() { plat::reload_time_zone(); }
  };
  std::optional<Reload> restored;  // destroyed after env gives TZ back
  zvt::ScopedEnv env;
};

// python3's time module judges the calendar fields, UTC and in two zones
// (one with daylight saving), and utc_seconds inverts utc_time.
TEST(Time, CalendarTimesAgreeWithPython) {
  // 1689000000 falls in July and 1700000000 in November, so the zone with daylight saving is met
  // in both states. The negative value is 1969-01-01, and 4102444800 is 2100-01-01, beyond a
  // signed 32-bit count.
  const int64_t values[] = {0, 951782400, 1700000000, 1689000000, -86400 * 365, 4102444800};
  std::string args;
  for (int64_t v : values) args += " " + std::to_string(v);
  const char* script =
      "import time,sys\n"
      "for v in sys.argv[1:]:\n"
      "  for t in (time.gmtime(int(v)), time.localtime(int(v))):\n"
      "    print(t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,"
      " (t.tm_wday+1)%7, t.tm_yday, t.tm_isdst)\n";
  // POSIX zone strings count westward: XST-2 is two hours ahead of UTC and EST5EDT five behind,
  // with daylight saving from the second Sunday of March to the first of November.
  for (const char* zone : {"XST-2", "EST5EDT,M3.2.0,M11.1.0"}) {
    Zone in_zone(zone);
    const std::string out =
        run_capture(std::string("TZ='") + zone + "' python3 -c \"" + script + "\"" + args);
    if (out.empty()) GTEST_SKIP() << "python3 not installed";
    std::istringstream in(out);
    for (int64_t v : values) {
      std::tm utc{}, local{};
      ASSERT_TRUE(plat::utc_time(v, utc));
      ASSERT_TRUE(plat::local_time(v, local));
      // The same order as in the script, which prints two lines for each value, UTC first.
      for (const std::tm* t : {&utc, &local}) {
        int y, mo, d, h, mi, s, wd, yd, dst;
        ASSERT_TRUE(in >> y >> mo >> d >> h >> mi >> s >> wd >> yd >> dst);
        const std::string where = std::string(zone) + " " + std::to_string(v);
        EXPECT_EQ(t->tm_year + 1900, y) << where;
        EXPECT_EQ(t->tm_mon + 1, mo) << where;
        EXPECT_EQ(t->tm_mday, d) << where;
        EXPECT_EQ(t->tm_hour, h) << where;
        EXPECT_EQ(t->tm_min, mi) << where;
        EXPECT_EQ(t->tm_sec, s) << where;
        EXPECT_EQ(t->tm_wday, wd) << where;
        // python counts the days of the year from 1, std::tm from 0.
        EXPECT_EQ(t->tm_yday + 1, yd) << where;
        EXPECT_EQ(t->tm_isdst, t == &utc ? 0 : dst) << where;
      }
      EXPECT_EQ(plat::utc_seconds(utc), v);
      std::tm back = local;
      back.tm_isdst = -1;  // the zone decides
      // Cleared to show that local_seconds works them out itself. None of the values lies in the
      // hour that repeats when daylight saving ends, so the remaining fields name a single moment.
      back.tm_wday = back.tm_yday = 0;
      EXPECT_EQ(plat::local_seconds(back), v) << zone;
      EXPECT_EQ(back.tm_isdst, local.tm_isdst) << zone << " " << v;
      EXPECT_EQ(back.tm_wday, local.tm_wday) << zone << " " << v;
      EXPECT_EQ(back.tm_yday, local.tm_yday) << zone << " " << v;
    }
  }
}

// python3's clock judges the wall clock: its reading lies between two of ours.
TEST(Time, SecondsNowAgreeWithPython) {
  const int64_t before = plat::seconds_now();
  const std::string out = run_capture("python3 -c 'import time; print(int(time.time()))'");
  const int64_t after = plat::seconds_now();
  if (out.empty()) GTEST_SKIP() << "python3 not installed";
  const int64_t theirs = std::stoll(out);
  // All three readings may fall in the same second, so equality has to pass.
  EXPECT_LE(before, theirs);
  EXPECT_LE(theirs, after);
}

// A zone set later counts only once it is read again (local_seconds reads
// it); fields out of their ranges are brought into them.
TEST(Time, TheZoneIsReadAgainOnlyWhenAsked) {
  {
    Zone utc("UTC0");
    std::tm t{};
    ASSERT_TRUE(plat::local_time(0, t));
    EXPECT_EQ(t.tm_hour, 0);
    // Changes only the variable. local_time still answers for UTC0 until the reload below, after
    // which the same second 0 reads as 2 o'clock.
    zvt::env_set("TZ", "XST-2");
    ASSERT_TRUE(plat::local_time(0, t));
    EXPECT_EQ(t.tm_hour, 0);
    plat::reload_time_zone();
    ASSERT_TRUE(plat::local_time(0, t));
    EXPECT_EQ(t.tm_hour, 2);
    zvt::env_set("TZ", "YST-5");
    std::tm midnight{};
    midnight.tm_year = 70;
    midnight.tm_mday = 1;
    // Midnight in a zone five hours ahead of UTC came five hours before second 0, which gives
    // -18000.
    EXPECT_EQ(plat::local_seconds(midnight), -5 * 3600) << "local_seconds reads the zone again";
    ASSERT_TRUE(plat::local_time(0, t));
    EXPECT_EQ(t.tm_hour, 5);
  }
  std::tm spill{};
  spill.tm_year = 101;  // 2001
  spill.tm_mon = 12;    // the 13th month: January 2002
  spill.tm_mday = 32;   // the 32nd: February 1st
  // 2002-02-01 00:00 UTC. The call also writes the normalised fields back, which the next two
  // checks read.
  EXPECT_EQ(plat::utc_seconds(spill), 1012521600);
  EXPECT_EQ(spill.tm_mon, 1);
  EXPECT_EQ(spill.tm_mday, 1);
  std::tm t{};
  // The year of this second does not fit the int in tm_year, so the call has to report failure.
  EXPECT_FALSE(plat::utc_time(INT64_MAX, t));
}

}  // namespace
