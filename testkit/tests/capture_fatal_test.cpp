// Output capture and the death-test macros.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "testkit/capture.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/fatal.h"

// C stdio and iostreams reach the descriptor by different paths; the text must hold both parts, in
// the order written.
TEST(ZvtCapture, TakesEveryKindOfWriteToTheDescriptor) {
  for (int fd : {1, 2}) {
    SCOPED_TRACE(fd);
    zvt::CaptureStd cap(fd);
    std::FILE* stream = fd == 1 ? stdout : stderr;
    std::ostream& os = fd == 1 ? std::cout : std::cerr;
    std::fputs("c stream;", stream);
    os << "c++ stream;";
    const std::string text = cap.text();
    EXPECT_EQ(text, "c stream;c++ stream;");
    EXPECT_EQ(cap.text(), text) << "a second call gives the same text";
  }
}

TEST(ZvtCapture, TakesLargeOutputAndGivesTheDescriptorBack) {
  std::string big;
  {
    zvt::CaptureStd cap(1);
    // Each line is 6 bytes, 120000 in all. A capture through a pipe that nobody drains meanwhile
    // would block here.
    for (int i = 0; i < 20000; ++i) std::printf("%05d\n", i);  // beyond any pipe's size
    big = cap.text();
    std::printf("after\n");  // not captured any more
    // The first capture object still exists, but taking its text has ended it. The new one must
    // start clean, without the "after" line.
    zvt::CaptureStd again(1);
    std::printf("again\n");
    EXPECT_EQ(again.text(), "again\n");
  }
  // An assertion, because the substr calls below need at least 6 bytes to be in range.
  ASSERT_EQ(big.size(), 20000u * 6);
  EXPECT_EQ(big.substr(0, 12), "00000\n00001\n");
  EXPECT_EQ(big.substr(big.size() - 6), "19999\n");
}

TEST(ZvtCapture, NestedCapturesEachKeepTheirPart) {
  zvt::CaptureStd outer(2);
  std::fputs("outer 1;", stderr);
  {
    // When inner goes, the descriptor must return to outer and not to the real standard error, or
    // "outer 2;" would be lost.
    zvt::CaptureStd inner(2);
    std::fputs("inner;", stderr);
    EXPECT_EQ(inner.text(), "inner;");
  }
  std::fputs("outer 2;", stderr);
  EXPECT_EQ(outer.text(), "outer 1;outer 2;");
}

namespace {

// std::exit flushes stdio buffers, so the message reaches the descriptor only while the process is
// ending.
[[noreturn]] void stop_with_message_on_stdout() {
  std::printf("FATAL: the stop's own words\n");  // stays in stdout's buffer
  std::exit(2);
}

// Counts within one process; a freshly started program begins at 0 again.
int zvt_runs_before = 0;

}  // namespace

TEST(ZvtFatal, MatchesWhatTheDyingCodePrintsOnStandardOutput) {
  ZVT_EXPECT_FATAL(stop_with_message_on_stdout(), "FATAL: the stop's own words");
  ZVT_EXPECT_FATAL(std::abort(), "");
}

// Must stay defined ahead of the B_ test: GoogleTest runs a suite's tests in that order by
// default, and B_ needs the counter already raised in this process.
TEST(ZvtFresh, A_SetsStateInTheProgram) {
  ++zvt_runs_before;
  EXPECT_EQ(zvt_runs_before, 1);
}

TEST(ZvtFresh, B_BlockRunsWithoutWhatEarlierTestsDid) {
  // Kept for the comparison at the end, so that a style changed for the block does not leak into
  // later tests.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  if (zvt::debug_direct()) GTEST_SKIP() << "the block runs in this process";
  ZVT_IN_FRESH_PROCESS({
    EXPECT_EQ(zvt_runs_before, 0) << "the earlier test ran in another process";
    std::printf("stdout of the block\n");
  });
  EXPECT_EQ(GTEST_FLAG_GET(death_test_style), style) << "the style is given back";
}

TEST(ZvtFresh, FailingBlockFailsTheChild) {
  // The block runs in the test program started again for this one test;
  // whether its failure shows is judged from the outside.
  if (zvt::env_get("ZVT_KIT_FAIL_INSIDE")) {
    ZVT_IN_FRESH_PROCESS({ EXPECT_EQ(1, 2) << "planted failure"; });
    return;
  }
  // The variable sends the second run into the branch above, which keeps it from starting a third.
  // The test main clears ZV_TEST_RESULTS before the tests run, so the planted failure is not added
  // to the results file.
  const zvt::ChildResult r = zvt::run_child(
      {zvt::self_exe(), "--gtest_filter=ZvtFresh.FailingBlockFailsTheChild"}, {"ZVT_KIT_FAIL_INSIDE=1"});
  // RUN_ALL_TESTS returns 1 when a test has failed.
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find("planted failure"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("[  FAILED  ] ZvtFresh.FailingBlockFailsTheChild"), std::string::npos) << r.out;
}
