// The coordinator across threads: tag time-out threads start and stop, and
// an enforced time-out ends the process from the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "plat/event.h"
#include "plat/handle.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"
#include "uikernel/main_thread.h"
#include "uir_test_support.h"
#include "uiresources/trailcoord.h"

namespace {

HANDLE g_woken = nullptr;

void wake_main() {
  if (g_woken != nullptr) SetEvent(g_woken);
}

// Enforcement is read once per process: this suite has a process of its own.
TEST(TrailTimers, ATagThatBecomesReadyStopsItsTimer) {
  zvt::ScopedEnv enforce("TC_ENFORCE_TIMEOUT", "yes");
  zvt::TempDir dir("uir_timers");
  dir.write("t.txt", "~ Sync slow\n~ Activate `d` `c`\nnext\n");
  ASSERT_EQ(tc_open_input(dir.file("t.txt").c_str()), 1);
  ASSERT_EQ(tc_set_tag_timeout("slow", 600), 1);  // never reached: it becomes ready below
  tc_arm_tag_timers();
  EXPECT_EQ(uir_stdout_of([] { return tc_tags_ready(); }), "slow (NOT_READY)\n");
  EXPECT_EQ(tc_set_tag_ready("slow", 1), 1);
  EXPECT_EQ(tc_tags_ready(), 1);
  WCHAR* line = nullptr;
  ASSERT_EQ(tc_next_line(&line), 1);
  EXPECT_EQ(uir_take(line), u"~ Activate `d` `c`\n");
  tc_close_input();
}

// ---- An enforced time-out ends the process --------------------------------------

TEST(TrailTimeoutChild, DISABLED_Body) {
  const auto file = zvt::env_get("UIR_TRAIL_FILE");
  ASSERT_TRUE(file.has_value());
  g_woken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  main_thread_set_wakeup(wake_main);
  ASSERT_EQ(tc_open_input(file->c_str()), 1);
  ASSERT_EQ(tc_set_tag_timeout("never", 1), 1);
  ASSERT_EQ(tc_tags_ready(), 0);
  tc_arm_tag_timers();
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
  while (std::chrono::steady_clock::now() < limit) {
    WaitForSingleObject(g_woken, 1000);
    tc_tags_ready();
  }
  FAIL() << "the time-out did not end the process";
}

TEST(TrailTimeout, AnEnforcedTagThatNeverBecomesReadyEndsTheRun) {
  zvt::TempDir dir("uir_timeout");
  dir.write("t.txt", "~ Sync never\n~ Activate `d` `c`\n");
  const zvt::ChildResult child =
      zvt::run_child({zvt::self_exe(), "--gtest_also_run_disabled_tests", "--gtest_filter=TrailTimeoutChild.DISABLED_Body"},
                     {"TC_ENFORCE_TIMEOUT=true", "UIR_TRAIL_FILE=" + dir.file("t.txt")}, {}, 2 * zvt::kHangMs);
  EXPECT_EQ(child.exit_code, 1) << child.out << child.err;
  EXPECT_NE(child.out.find("never (NOT_READY)\nnever (NOT_READY)\n"
                           "Trail tag never timed out after 1 seconds. (The trail tag was never registered)\n\n"
                           "This test is killed due to time out\n"),
            std::string::npos)
      << child.out;
}

}  // namespace
