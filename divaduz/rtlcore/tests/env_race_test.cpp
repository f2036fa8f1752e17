// The environment under concurrent use: writers through every way in (the
// wrapper table's putenv and wide putenv, SetEnvironmentVariableA) while
// another thread starts children and reads values. Meant for the
// ThreadSanitizer configuration, where an access outside the one
// environment lock is reported; elsewhere it still checks every value read.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "plat/env.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"
#include "wrappers_internal.h"

namespace {

constexpr int kRaceWriters = 4;
constexpr int kRaceChildren = 24;
constexpr int kRaceMinimumWrites = 200;  // per writer, however fast the children are

class EnvRace : public ::testing::Test {
 protected:
  void SetUp() override {
    rtlcore_acquire();
    btk_wrappers_fill_wide();
    btk_wrappers_init_narrow();
  }
  void TearDown() override { rtlcore_release(); }
};

std::string race_name(const char* kind, int writer) {
  return std::string("ZV_RACE_") + kind + std::to_string(writer);
}

// Values are "v<number>": anything else read back is a torn or stale text.
bool race_value_ok(const char* value) {
  if (value == nullptr) return true;  // removed a moment ago
  if (value[0] != 'v' || value[1] == 0) return false;
  for (const char* p = value + 1; *p != 0; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

TEST_F(EnvRace, WritersSpawnerAndReaderShareOneLock) {
  ASSERT_TRUE(SetEnvironmentVariableA("ZV_RACE_STEADY", "yes"));
  std::atomic<bool> spawning_done{false};
  std::atomic<int> bad_writes{0};

  std::vector<std::thread> writers;
  for (int t = 0; t < kRaceWriters; ++t) {
    writers.emplace_back([t, &spawning_done, &bad_writes] {
      const std::string narrow = race_name("P", t), wide = race_name("W", t), win = race_name("A", t);
      const std::u16string wide16(wide.begin(), wide.end());
      for (int i = 0; i < kRaceMinimumWrites || !spawning_done.load(); ++i) {
        const std::string value = "v" + std::to_string(i);
        // Each round ends with the variables removed half of the time.
        if (btk_putenv((narrow + "=" + value).c_str()) != 0) ++bad_writes;
        const std::u16string assignment = wide16 + u"=" + std::u16string(value.begin(), value.end());
        if (btk_wputenv(assignment.c_str()) != 0) ++bad_writes;
        if (!SetEnvironmentVariableA(win.c_str(), value.c_str())) ++bad_writes;
        if (i % 2 == 1) {
          if (btk_putenv((narrow + "=").c_str()) != 0) ++bad_writes;
          if (btk_wputenv((wide16 + u"=").c_str()) != 0) ++bad_writes;
          if (!SetEnvironmentVariableA(win.c_str(), nullptr)) ++bad_writes;
        }
      }
    });
  }

  // The children see the steady variable whatever the writers do meanwhile.
  int children_failed = 0, bad_reads = 0;
  const char* argv[] = {"sh", "-c", "test \"$ZV_RACE_STEADY\" = yes", nullptr};
  for (int c = 0; c < kRaceChildren; ++c) {
    if (btk_spawnvp(_P_WAIT, "sh", argv) != 0) ++children_failed;
    for (int t = 0; t < kRaceWriters; ++t) {
      for (const char* kind : {"P", "W", "A"}) {
        const std::string name = race_name(kind, t);
        if (!race_value_ok(btk_getenv(name.c_str()))) ++bad_reads;
      }
      const std::string wide = race_name("W", t);
      const std::u16string wide16(wide.begin(), wide.end());
      if (const WCHAR* w = btk_wgetenv(wide16.c_str()); w != nullptr) {
        std::string back(w, w + std::char_traits<WCHAR>::length(w));
        if (!race_value_ok(back.c_str())) ++bad_reads;
      }
    }
  }
  spawning_done = true;
  for (auto& w : writers) w.join();

  EXPECT_EQ(children_failed, 0);
  EXPECT_EQ(bad_reads, 0);
  EXPECT_EQ(bad_writes.load(), 0);
  for (int t = 0; t < kRaceWriters; ++t)
    for (const char* kind : {"P", "W", "A"}) SetEnvironmentVariableA(race_name(kind, t).c_str(), nullptr);
  SetEnvironmentVariableA("ZV_RACE_STEADY", nullptr);
}

}  // namespace
