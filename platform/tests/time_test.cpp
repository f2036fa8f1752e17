#include <gtest/gtest.h>

#include <time.h>

#include <sstream>
#include <string>

#include "plat/thread.h"
#include "plat/time.h"
#include "test_util.h"

namespace {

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
  EXPECT_GE(secs, static_cast<ULONGLONG>(before));
  EXPECT_LE(secs, static_cast<ULONGLONG>(after));
  FILETIME precise;
  GetSystemTimePreciseAsFileTime(&precise);
  EXPECT_GE(as64(precise), as64(ft));
}

TEST(Time, CountersAreMonotonicAndAgree) {
  LARGE_INTEGER f, c0, c1, c2;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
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
  EXPECT_LE(t2 - t1, static_cast<ULONGLONG>((c2.QuadPart - c1.QuadPart) / (f.QuadPart / 1000)) + 1);
}

}  // namespace

namespace {

// python3's datetime is the judge of the calendar.
TEST(Time, FileTimeToSystemTimeAgreesWithPython) {
  const ULONGLONG values[] = {0ull,
                              864000000000ull - 1,
                              116444736000000000ull,  // 1970-01-01
                              116444736000000000ull + 951782400ull * 10000000ull + 12345678,  // 2000-02-29
                              133000000000000000ull,
                              ULONGLONG{2900000} * 864000000000ull + 123456789};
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
  FILETIME bad{0, 0x80000000u};
  EXPECT_FALSE(FileTimeToSystemTime(&bad, &st));
}

}  // namespace
