// Clocks, calendar conversions and the small system helpers.
#include "ctwcfun/systime.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "ctw_internal.h"
#include "ctw_test_support.h"
#include "plat/time.h"
#include "rtlcore/wrappers.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

namespace fs = std::filesystem;

namespace {

// The system clock as a test sets it: 100-ns ticks since 1601.
uint64_t g_ticks = 0;
// Stands in for the system call through ClockTest's hook. A FILETIME holds the 64-bit tick count
// as two 32-bit halves, so g_ticks is split here.
void fake_clock(LPFILETIME ft) {
  ft->dwLowDateTime = static_cast<DWORD>(g_ticks);
  ft->dwHighDateTime = static_cast<DWORD>(g_ticks >> 32);
}
uint64_t ticks_of(int64_t unix_seconds, int ms) {
  // 11644473600000 is the number of milliseconds from 1601 to 1970, and 10000 ticks make one
  // millisecond. Unix time 0 thus becomes 116444736000000000 ticks.
  return (static_cast<uint64_t>(unix_seconds) * 1000 + ms + 11644473600000ULL) * 10000;
}

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Zeroed first, so that the clock is the one entry that the record fills in.
    btk_wrapper_record hooks{};
    hooks.GetSystemTimeAsFileTime = fake_clock;
    btk_wrappers_hook(&hooks);
  }
  void TearDown() override { btk_wrappers_restore(); }
};

TEST_F(ClockTest, ClocksReadTheSystemTimeInMilliseconds) {
  // The extra 4567 ticks are 456.7 microseconds, which is why usec is still expected to be exactly
  // 123000.
  g_ticks = ticks_of(1700000000, 123) + 4567;  // sub-millisecond ticks are dropped
  sys_time_val now{};
  EXPECT_EQ(sys_time_now(&now), 0);
  EXPECT_EQ(now.sec, 1700000000);
  EXPECT_EQ(now.usec, 123000);
  int pair[2];
  EXPECT_EQ(sys_gettimeofday(pair), 0);
  EXPECT_EQ(pair[0], 1700000000);
  EXPECT_EQ(pair[1], 123000);
  EXPECT_DOUBLE_EQ(sys_time_seconds(), 1700000000.123);
  // 1700000000 is a multiple of 100000, so the second term is zero here and the expected number is
  // just 23000.
  EXPECT_EQ(sys_clock_number(), 23000 + 4096 * (1700000000 % 100000));
  // The subtraction has to borrow a second: 1700000000.123 less 1699999998.500 is 1.623. The
  // result replaces the start time in the same struct.
  sys_time_val start{1699999998, 500000};
  EXPECT_EQ(sys_time_elapsed(&start), 0);
  EXPECT_EQ(start.sec, 1);
  EXPECT_EQ(start.usec, 623000);
}

TEST_F(ClockTest, MillisecondsSinceTheFirstCall) {
  g_ticks = ticks_of(1000, 900);
  // The first call sets the origin, here 1000.9 s, so the function must not have been called
  // earlier in the process. 1002.1 s is then 1200 ms on, and 1003.0 s is 2100 ms on.
  EXPECT_EQ(msec_since_start(), 0);
  g_ticks = ticks_of(1002, 100);
  EXPECT_EQ(msec_since_start(), 1200);
  g_ticks = ticks_of(1003, 0);
  EXPECT_EQ(msec_since_start(), 2100);
}

// Takes the year and month as people write them and shifts them to the C library's base (years
// from 1900, months from 0). The weekday, day of the year and daylight flag stay zero.
struct tm date(int y, int mon, int d, int h = 0, int mi = 0, int s = 0) {
  struct tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mon - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  return t;
}

TEST(Calendar, UtcSecondsAgreeWithTheCLibrary) {
  struct tm leap = date(2000, 2, 29, 12);
  EXPECT_EQ(tm_to_utc_seconds(&leap), 951825600);
  // One second before the epoch gives 0, not -1: times before 1970 are not represented.
  struct tm before = date(1969, 12, 31, 23, 59, 59);
  EXPECT_EQ(tm_to_utc_seconds(&before), 0);
  // The dates sit on calendar edges: 2100 is not a leap year although it divides by 4, and
  // 2038-01-19 03:14:08 is 2^31 seconds, one more than a signed 32-bit count can hold.
  for (struct tm t : {date(1970, 1, 1), date(1971, 3, 1, 1, 2, 3), date(1999, 12, 31, 23, 59, 59),
                      date(2009, 7, 4), date(2010, 1, 1), date(2024, 2, 29, 6), date(2100, 3, 1),
                      date(2038, 1, 19, 3, 14, 8)}) {
    // The library gets a copy, so t still holds the original date for the failure message.
    struct tm copy = t;
    EXPECT_EQ(tm_to_utc_seconds(&t), plat::utc_seconds(copy)) << std::asctime(&t);
  }
  struct tm december = date(2001, 1, 1);
  december.tm_mon = 15;  // counts as 12: the whole year
  struct tm next_year = date(2002, 1, 1);
  EXPECT_EQ(tm_to_utc_seconds(&december), tm_to_utc_seconds(&next_year));
}

class ZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Eastern US rules: five hours behind UTC, daylight time from the second Sunday in March to
    // the first Sunday in November. The runtime has to reload the zone before it takes effect.
    zvt::env_set("TZ", "EST5EDT,M3.2.0,M11.1.0");
    plat::reload_time_zone();
  }
};

TEST_F(ZoneTest, CachedConversionsMatchTheCLibrary) {
  // Pairs of times on one day, one of them going backwards, alternate with a change of season, so
  // a cached day must be both reused and replaced.
  for (struct tm t : {date(2023, 1, 15, 10), date(2023, 1, 15, 18, 30), date(2023, 7, 4, 12),
                      date(2023, 7, 4, 1), date(2023, 11, 20, 8)}) {
    struct tm local = t;
    struct tm expect_local = t;
    // With -1 the library decides on daylight time itself. It has to run before the tm_isdst
    // comparison below, which reads the flag it leaves behind.
    expect_local.tm_isdst = -1;
    const int64_t want_local = plat::local_seconds(expect_local);
    EXPECT_EQ(tm_to_seconds_local_cached(&local), want_local) << std::asctime(&t);
    EXPECT_EQ(local.tm_isdst, expect_local.tm_isdst);
    struct tm utc = t;
    struct tm expect_utc = t;
    EXPECT_EQ(tm_to_seconds_utc_cached(&utc), plat::utc_seconds(expect_utc)) << std::asctime(&t);
  }
  EXPECT_EQ(tm_to_seconds_local_cached(nullptr), 0);
}

TEST_F(ZoneTest, NormaliseAndDaylightSaving) {
  struct tm t = date(2023, 7, 4, 12);
  t.tm_isdst = -1;
  const int64_t s = tm_normalise(&t, 1);
  EXPECT_EQ(t.tm_wday, 2);  // a Tuesday
  // January to June have 181 days in 2023, and July 4 adds three more to the zero-based count.
  EXPECT_EQ(t.tm_yday, 184);
  EXPECT_EQ(t.tm_isdst, 1);
  struct tm check = date(2023, 7, 4, 12);
  check.tm_isdst = -1;
  EXPECT_EQ(s, plat::local_seconds(check));

  struct tm src{}, dst{};
  struct tm summer = date(2023, 7, 4, 12);
  // The third argument is expected back in tm_wday, 0 here and 1 in the next call, whatever
  // weekday the date falls on.
  tm_set(&summer, &src, 0);
  EXPECT_EQ(src.tm_wday, 0);
  EXPECT_EQ(src.tm_hour, 12);
  tm_set(nullptr, &dst, 1);
  EXPECT_EQ(dst.tm_year, 0);
  EXPECT_EQ(dst.tm_wday, 1);
  EXPECT_EQ(tm_set_dst(&src, nullptr, 0), 0);
  EXPECT_EQ(tm_set_dst(&src, &dst, 1), 0);  // nothing cached, no computing
  EXPECT_NE(tm_set_dst(&src, &dst, 0), 0);  // computes and caches
  const int cached = dst.tm_isdst;
  // A fresh struct for the same source time: the 0 shows that no new computation was needed, and
  // the flag must equal the cached one.
  struct tm again{};
  EXPECT_EQ(tm_set_dst(&src, &again, 0), 0);
  EXPECT_EQ(again.tm_isdst, cached);
}

// A global, because the replacement for ctw_sleep_ms is a plain function pointer and its lambda
// can capture nothing.
std::vector<DWORD> g_sleeps;

// The sleep goes back to the real one after each case.
class SysSleep : public ::testing::Test {
 protected:
  void SetUp() override { g_sleeps.clear(); }
  void TearDown() override { ctw_sleep_ms = real_; }

 private:
  // Initialised when the fixture is built, before a test body swaps the pointer, so it holds the
  // real function.
  void (*real_)(DWORD) = ctw_sleep_ms;
};

TEST_F(SysSleep, Durations) {
  ctw_sleep_ms = [](DWORD ms) { g_sleeps.push_back(ms); };
  // Arguments are seconds and microseconds. 500 us is raised to the minimum of 1 ms, 2000000 s is
  // capped at 1000000000 ms, and 1 s with 2500 us drops the half millisecond to give 1002. Zero or
  // negative input returns 0 and records no sleep.
  EXPECT_EQ(sys_sleep(0, 500), 1);
  EXPECT_EQ(sys_sleep(2000000, 0), 1);
  EXPECT_EQ(sys_sleep(1, 2500), 1);
  EXPECT_EQ(sys_sleep(0, 0), 0);
  EXPECT_EQ(sys_sleep(-1, 5), 0);
  EXPECT_EQ(sys_sleep(3, -5), 0);
  EXPECT_EQ(g_sleeps, (std::vector<DWORD>{1, 1000000000, 1002}));
}

TEST_F(SysSleep, ReallySleeps) {
  const auto a = std::chrono::steady_clock::now();
  EXPECT_EQ(sys_sleep(0, 20000), 1);
  EXPECT_GE(std::chrono::steady_clock::now() - a, std::chrono::milliseconds(20));
}

TEST(FillBytes, LargeAndEmpty) {
  // One byte is left over at each end of the filled range, so a write outside it would show. The
  // fill value is cut to its low byte, 0x1AB to 0xAB.
  std::vector<unsigned char> buf(200002, 7);
  EXPECT_EQ(fill_bytes(buf.data() + 1, 200000, 0x1AB), 0xAB);
  EXPECT_EQ(buf[0], 7);
  EXPECT_EQ(buf[200001], 7);
  // ASSERT stops at the first wrong byte instead of reporting up to 200000 of them.
  for (size_t i = 1; i <= 200000; ++i) ASSERT_EQ(buf[i], 0xAB) << i;
  EXPECT_EQ(fill_bytes(buf.data(), 0, 1), 1);
  EXPECT_EQ(fill_bytes(buf.data(), -5, 2), 2);
  EXPECT_EQ(buf[0], 7);
}

std::vector<std::string> g_forgotten;

class OpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctw_services s{};
    s.dircache_forget = [](const char* path) {
      g_forgotten.push_back(path);
      return 0;
    };
    ctw_services_set(&s);
  }
  void TearDown() override {
    ctw_services_set(nullptr);
  }
  // Must stay above dir_: members are initialised in the order of declaration, and dir_ reads the
  // path from tmp_.
  zvt::TempDir tmp_{"ctw_open"};
  fs::path dir_{tmp_.path()};
};

TEST_F(OpenTest, WritingOpensMakeTheCacheForget) {
  const std::string file = (dir_ / "f.txt").string();
  FILE* f = sys_fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  f = sys_fopen(file.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // One entry after two opens: the read-only one did not notify the cache. The descriptor calls
  // below follow the same rule.
  EXPECT_EQ(g_forgotten, std::vector<std::string>{file});
  const std::string other = (dir_ / "g.txt").string();
  int fd = sys_open(other.c_str(), _O_CREAT | _O_WRONLY, _S_IREAD | _S_IWRITE);
  ASSERT_GE(fd, 0);
  btk_close(fd);
  fd = sys_open(other.c_str(), _O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  btk_close(fd);
  EXPECT_EQ(g_forgotten, (std::vector<std::string>{file, other}));
}

}  // namespace
