// The sandbox as children see it: a recording switched on for this process
// is never inherited, and the hooks pass every call through.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "baselib/btkprocess.h"
#include "baselib/sandbox.h"
#include "baselib/sysinfo.h"
#include "plat/env.h"
#include "rtlcore/thread_record.h"
#include "testkit/tempdir.h"

namespace {

namespace fs = std::filesystem;

// What a child started through the process object finds in ZEL_SANDBOX
// ("<unset>" when nothing).
std::string child_sees() {
  const zvt::TempDir scratch("btksb");
  const fs::path dir = scratch.path();
  btkProcess p;
  std::string out;
  if (p.StartDefault("printf %s \"${ZEL_SANDBOX-<unset>}\" > seen.txt", dir.c_str(), 7) && p.WaitTimeout(30, 0)) {
    std::istringstream in(zvt::file_bytes(dir / "seen.txt"));
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
  }
  return out;
}

TEST(SandboxChildrenTest, ARecordingSwitchedOnHereIsOffInEveryChild) {
  SetEnvironmentVariableA("COMSPEC", "/bin/sh");
  SetEnvironmentVariableA("ZEL_SANDBOX", "true");
  EXPECT_EQ(child_sees(), "false");
  char value[16] = {};
  ASSERT_GT(GetEnvironmentVariableA("ZEL_SANDBOX", value, sizeof value), 0u);
  EXPECT_STREQ(value, "false");
  EXPECT_EQ(btkSbState(), 0);
}

TEST(SandboxChildrenTest, OnlyTheExactWordIsTurnedOff) {
  SetEnvironmentVariableA("COMSPEC", "/bin/sh");
  SetEnvironmentVariableA("ZEL_SANDBOX", "TRUE");
  EXPECT_EQ(child_sees(), "TRUE");
  SetEnvironmentVariableA("ZEL_SANDBOX", "1");
  EXPECT_EQ(child_sees(), "1");
  // The rule is applied once, at the library's start.
  SetEnvironmentVariableA("ZEL_SANDBOX", "true");
  EXPECT_EQ(child_sees(), "true");
}

TEST(SandboxChildrenTest, TheHooksPassEveryCallThrough) {
  EXPECT_EQ(btkSbModeFlags(), 0u);
  EXPECT_EQ(btkSbGetController(), nullptr);
  auto twice = [](const char* text, int value) { return text != nullptr ? 2 * value : -1; };
  EXPECT_EQ(btkSbSoftSyncCall("twice", twice, "x", 21), 42);
  EXPECT_EQ(btkSbSoftSyncCall("twice", twice, nullptr, 21), -1);

  // The count lives in the thread's run-time record, which the library's
  // start gives the thread.
  ASSERT_EQ(asyncore_once(), 0);
  btk_thread_rec* record = btk_thread_record();
  ASSERT_NE(record, nullptr);
  int before = record->sandbox_level;
  EXPECT_EQ(btkSbThreadSuspend(1), record);
  EXPECT_EQ(record->sandbox_level, before + 1);
  EXPECT_EQ(btkSbControllerInstance(), nullptr);
  EXPECT_EQ(btkSbThreadSuspend(0), record);
  EXPECT_EQ(record->sandbox_level, before);
}

}  // namespace
