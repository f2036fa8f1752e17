// Helpers shared by the core services' tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "coreservices/runmode.h"

// Runs body in a freshly executed copy of the test program (process-wide
// state such as read-once switches starts clean there); the body's
// expectations decide the exit code.
#define CS_IN_FRESH_PROCESS(...)                                \
  do {                                                          \
    GTEST_FLAG_SET(death_test_style, "threadsafe");             \
    auto cs_fresh_body = [&]() { __VA_ARGS__; };                \
    EXPECT_EXIT(                                                \
        {                                                       \
          cs_fresh_body();                                      \
          std::fflush(stdout);                                  \
          std::_Exit(::testing::Test::HasFailure() ? 1 : 0);    \
        },                                                      \
        ::testing::ExitedWithCode(0), "");                      \
  } while (0)

// Death tests match standard error; a dying child that prints on standard
// output sends both to the same place.
inline void stdout_to_stderr() {
  std::fflush(stdout);
  dup2(2, 1);
}

/// Captures what the code under test prints on standard output.
class StdoutCapture {
 public:
  StdoutCapture() { ::testing::internal::CaptureStdout(); }
  std::string Take() { return ::testing::internal::GetCapturedStdout(); }
};

/// Sets a run mode for the scope of a test and restores interactive mode.
class RunModeScope {
 public:
  explicit RunModeScope(int mode) { set_run_mode(mode); }
  ~RunModeScope() { set_run_mode(0); }
  RunModeScope(const RunModeScope&) = delete;
  RunModeScope& operator=(const RunModeScope&) = delete;
};
