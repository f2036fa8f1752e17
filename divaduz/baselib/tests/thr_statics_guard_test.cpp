// The older text layer checks its writes to static data against the thread
// library's set from the base library's start on, with nothing else set up:
// a locked name is reported where it is written, with the layer's own
// report channel (standard error while no core services sit above it).
#include <gtest/gtest.h>

#include <string>

#include "baselib/sysinfo.h"
#include "baselib/thr.h"
#include "ctwcfun/lang.h"
#include "rtlcore/status.h"

namespace {

constexpr const char* kLanguageReport =
    "AbortIfInMTSafeSet  :The program uses static/global data (language) in an unproper way\n";

std::string set_language_capturing_stderr(int id) {
  testing::internal::CaptureStderr();
  lang_set_current(id);
  return testing::internal::GetCapturedStderr();
}

// Needs a process whose base library has never started.
TEST(ThrStaticsGuardTest, TheStartHandsTheSetToTheTextLayer) {
  static const char* kLocked = "language";
  thr_statics_set()->Names().Insert(kLocked, intStruct{1});
  ASSERT_EQ(baselib_module_state(), BTK_E_NOT_INITIALIZED);
  EXPECT_EQ(set_language_capturing_stderr(5), "");  // no guard before the start

  ASSERT_EQ(asyncore_once(), 0);
  EXPECT_EQ(set_language_capturing_stderr(2), kLanguageReport);
  EXPECT_EQ(lang_current(), 2);  // the write went ahead

  // Only names in the set are reported.
  thr_statics_set()->Names().RemoveKey(kLocked);
  EXPECT_EQ(set_language_capturing_stderr(3), "");
}

}  // namespace
