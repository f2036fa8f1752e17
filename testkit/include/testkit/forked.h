// A body run in a forked copy of the test program, for its exit code.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace zvt {

namespace forked_detail {

/// The exit code a wait status stands for, or 128 + signal number.
inline int exit_code_of(int status) {
  for (int code = 0; code < 256; ++code) {
    if (::testing::ExitedWithCode(code)(status)) return code;
  }
  for (int signal = 1; signal < 128; ++signal) {
    if (::testing::KilledBySignal(signal)(status)) return 128 + signal;
  }
  return -1;
}

}  // namespace forked_detail

/// Runs body in a forked copy of this process (a GoogleTest death-test
/// child, so it sees this process's state as it stands, scratch directories
/// and environment included) that ends with std::exit(body()): exit
/// handlers run as at a program's end. Returns the exit code, or 128 +
/// signal number. Does not: bring anything the body changes back here, or
/// let a failed expectation in the body fail the test (return a code).
inline int exit_code_in_fork(const std::function<int()>& body) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "fast");
  int code = -1;
  EXPECT_EXIT(std::exit(body()),
              [&code](int status) {
                code = forked_detail::exit_code_of(status);
                return true;
              },
              "");
  GTEST_FLAG_SET(death_test_style, style);
  return code;
}

}  // namespace zvt
