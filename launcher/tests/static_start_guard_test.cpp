// The program's static start hands the thread library's statics set to the
// older text layer: its guard asks the set (its reports then go to the core
// services' serious-error channel, which stays quiet).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "baselib/thr.h"
#include "ctwcfun/services.h"
#include "launcher/qsvstatic.h"

namespace {

// The death-test child is a new copy of the program: the start runs afresh.
TEST(StaticStartGuard, TheTextLayerAsksTheThreadLibrarysSet) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static const char* kLocked = "language";
        qsvStaticStart();
        thr_statics_set()->Names().Insert(kLocked, intStruct{1});
        const ctw_services& sv = ctw_services_get();
        const int locked = sv.statics_contains("language");
        const int other = sv.statics_contains("preset_flag");
        thr_statics_set()->Names().RemoveKey(kLocked);
        std::fprintf(stderr, "language %d, preset_flag %d\n", locked, other);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "language 1, preset_flag 0\n");
}

}  // namespace
