// The program's static start and its stop at exit, each in a process of its
// own (the start is once per process).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "baselib/sandbox.h"
#include "baselib/sysinfo.h"
#include "intl/i18n.h"
#include "launcher/qsvstatic.h"
#include "plat/signals.h"
#include "rtlcore/status.h"
#include "testkit/env.h"

namespace {

void report_at_exit() {
  std::fprintf(stderr, "at exit: i18n %d, base library %d, sandbox %d\n", i18n_state(), baselib_module_state(),
               btkSbState());
}

// Each case starts afresh: the death-test child runs a new copy of the program.
TEST(StaticStart, StartsTheLibrariesAndStopsThemInReverseAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // Registered first, so it runs last: after every stop of the start.
        std::atexit(report_at_exit);
        std::fprintf(stderr, "before: i18n %d\n", i18n_state());
        qsvStaticStart();
        qsvStaticStart();  // once per process
        std::fprintf(stderr, "started: i18n %d, base library %d, sandbox %d\n", i18n_state(),
                     baselib_module_state(), btkSbState());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "before: i18n 33\nstarted: i18n 0, base library 0, sandbox 0\nat exit: i18n 33, base library 33, "
      "sandbox 33\n");
}

TEST(StaticStart, ASandboxRecordingIsNeverInheritedAsTrue) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        zvt::env_set("ZEL_SANDBOX", "true");
        qsvStaticStart();
        std::exit(zvt::env_get("ZEL_SANDBOX") == "false" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(StaticStart, AFatalSignalIsReportedWithAStackTrace) {
  EXPECT_EXIT(
      {
        qsvStaticStart();
        plat::raise_signal(plat::kSigSegv);
      },
      ::testing::KilledBySignal(plat::kSigSegv), "Serious internal error: fatal signal 11 \\(SIGSEGV\\)(.|\n)*Stack trace:");
}

}  // namespace
