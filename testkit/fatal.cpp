// Helpers of the death-test macros.
#include "testkit/fatal.h"

#include <gtest/gtest-spi.h>

#include <cstdio>
#include <iostream>

#include "plat/console.h"
#include "testkit/env.h"

namespace zvt {

void fold_stdout_into_stderr() {
  std::cout.flush();
  std::fflush(stdout);
  plat::redirect_standard(1, GetStdHandle(STD_ERROR_HANDLE), nullptr);
}

bool debug_direct() { return env_get("ZV_DEBUG_DIRECT").has_value(); }

int run_fresh_block(const std::function<void()>& block) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter keep(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
    block();
  }
  std::cout.flush();
  std::fflush(stdout);
  int failed = 0;
  for (int i = 0; i < results.size(); ++i) {
    const ::testing::TestPartResult& r = results.GetTestPartResult(i);
    if (!r.failed()) continue;
    failed = 1;
    std::fprintf(stderr, "%s:%d: Failure\n%s\n", r.file_name() ? r.file_name() : "?", r.line_number(),
                 r.message());
  }
  std::fflush(stderr);
  return failed;
}

DeathTestStyle::DeathTestStyle(const char* style) : saved_(GTEST_FLAG_GET(death_test_style)) {
  GTEST_FLAG_SET(death_test_style, style);
}

DeathTestStyle::~DeathTestStyle() { GTEST_FLAG_SET(death_test_style, saved_); }

}  // namespace zvt
