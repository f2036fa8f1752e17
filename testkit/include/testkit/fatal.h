// Death tests: a fatal stop, and a block that needs a process of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace zvt {

/// Flushes the C and C++ streams and points standard output at standard
/// error, where a death test matches its pattern.
void fold_stdout_into_stderr();
/// Whether ZV_DEBUG_DIRECT is set: fresh-process blocks then run in this
/// process, so that their failures can be read in a debugger.
bool debug_direct();
/// Runs a fresh-process block: its failures are written to standard error
/// (a death-test child reports nothing itself); 1 when there were any, else 0.
int run_fresh_block(const std::function<void()>& block);

/// Sets the death-test style while it lives.
class DeathTestStyle {
 public:
  explicit DeathTestStyle(const char* style);
  ~DeathTestStyle();
  DeathTestStyle(const DeathTestStyle&) = delete;
  DeathTestStyle& operator=(const DeathTestStyle&) = delete;

 private:
  std::string saved_;
};

}  // namespace zvt

/// Expects the statement to stop the process (any nonzero exit or a signal)
/// with a message matching the regex, on standard output or standard error.
/// Runs in the death-test style the program is in.
#define ZVT_EXPECT_FATAL(statement, regex)                \
  EXPECT_DEATH(                                           \
      {                                                   \
        ::zvt::fold_stdout_into_stderr();                 \
        statement;                                        \
      },                                                  \
      regex)

/// Runs the block in a newly started copy of the test program that runs
/// only the current test up to here; the block's expectations decide the
/// child's exit code, which must be 0. Its failures show in the parent's
/// report of the death test. With ZV_DEBUG_DIRECT set the block runs in this process.
#define ZVT_IN_FRESH_PROCESS(...)                                  \
  do {                                                             \
    auto zvt_fresh_body = [&] { __VA_ARGS__; };                    \
    if (::zvt::debug_direct()) {                                   \
      zvt_fresh_body();                                            \
      break;                                                       \
    }                                                              \
    ::zvt::DeathTestStyle zvt_fresh_style("threadsafe");           \
    EXPECT_EXIT(                                                   \
        {                                                          \
          ::zvt::fold_stdout_into_stderr();                        \
          std::exit(::zvt::run_fresh_block(zvt_fresh_body));       \
        },                                                         \
        ::testing::ExitedWithCode(0), "");                         \
  } while (0)
