#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "plat/crtfile.h"
#include "plat/env.h"
#include "plat/signals.h"
#include "plat/sysinfo.h"
#include "rtlcore/stdio_ops.h"
#include "cs_test_support.h"
#include "testkit/capture.h"
#include "testkit/fatal.h"

// Exported, so that the crash reporter's stack trace can name it.
extern "C" __attribute__((noinline)) void cs_crash_here(volatile int* p) { *p = 1; }
extern "C" __attribute__((noinline)) int cs_recurse_deep(volatile int* depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(*depth);
  *depth = *depth + 1;
  if (*depth > (1 << 30)) return 0;  // far beyond any stack
  return cs_recurse_deep(depth) + frame[0];
}

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(InfoMessage, PrintsNameTextAndTagInARunMode) {
  RunModeScope mode(9998);
  zvt::CaptureStd capture(1);
  EXPECT_EQ(dbg_info_msg("zfa_open", "%s", "x"), 1);
  EXPECT_EQ(dbg_info_msg(nullptr, "%d items", 3), 1);
  EXPECT_EQ(capture.text(), "zfa_open:x (INFO MESSAGE)\n3 items\n");
}

TEST(InfoMessage, LongMessagesAreNotCut) {
  RunModeScope mode(1958);
  std::string long_text(5000, 'q');
  zvt::CaptureStd capture(1);
  EXPECT_EQ(dbg_info_msg("n", "<%s>", long_text.c_str()), 1);
  EXPECT_EQ(capture.text(), "n:<" + long_text + "> (INFO MESSAGE)\n");
}

TEST(InfoMessage, SilentWithoutARunMode) {
  zvt::CaptureStd capture(1);
  EXPECT_EQ(dbg_info_msg("zfa_open", "%s", "x"), 0);
  EXPECT_EQ(capture.text(), "");
}

TEST(ReportChannels, CrashReportsAndDebugMessagesNeverPrintOrStop) {
  for (int mode : {0, 1958, 9029, 9998}) {
    RunModeScope scope(mode);
    zvt::CaptureStd out(1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(dbg_err_crash("f", "bad %d %s", 1, "thing"), 0);
    EXPECT_EQ(dbg_order_debug_msg("f", "debug %d", 2), 0);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
  EXPECT_EQ(dbg_debug_switch(), 0);
  EXPECT_EQ(dbg_suppress_switch(), 0);
  EXPECT_EQ(dbg_message_hook_call("a", "b", 1, 2, 3, 4, 5, 6, 7, 8, 9), 0);
  dbg_text_hook_call(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
}

TEST(ReportChannels, NameAndText) {
  zvt::CaptureStd capture(1);
  dbg_print_name_text("ORDER_ARRAY", "invalid input");
  EXPECT_EQ(capture.text(), "ORDER_ARRAY:  invalid input\n");
}

TEST(RedirectPrint, StandardOutputIsFlushedAfterEveryCall) {
  // The child ends without any stdio clean-up: only flushed text survives.
  EXPECT_EXIT(
      {
        zvt::fold_stdout_into_stderr();
        int n = stdio_redirect_printf("visible %s\n", "now");
        std::_Exit(n == 12 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "^visible now\n$");
}

TEST(RedirectPrint, AStreamIsFlushedAfterEveryCall) {
  FILE* f = plat::temporary_stream();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(stdio_redirect_fprintf(f, "%s=%d", "k", 42), 4);
  // Read through a second descriptor of the same file: the bytes are there.
  std::string path = "/proc/self/fd/" + std::to_string(plat::stream_descriptor(f));
  FILE* reader = plat::open_file_stream(path.c_str(), "r");
  ASSERT_NE(reader, nullptr);
  char buf[16] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf - 1, reader), 4u);
  EXPECT_STREQ(buf, "k=42");
  std::fclose(reader);
  std::fclose(f);
}

// With a debugger attached, the text goes to the debugger (standard error
// here) through the 4,096-byte buffer, cut to 4,095 characters; standard
// output and other streams see nothing of it.
TEST(RedirectPrint, AttachedDebuggerTakesTheText) {
  const std::string big = std::string(4094, 'x') + "yz";
  FILE* f = plat::temporary_stream();
  ASSERT_NE(f, nullptr);
  plat::set_debugger_present(1);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int n = stdio_redirect_printf("%s", big.c_str());
  const int m = stdio_redirect_printf("|%d %s|", 7, "\xC3\xA9t\xC3\xA9");
  const int k = stdio_redirect_fprintf(btk_stderr(), "err %d\n", 1);
  const int j = stdio_redirect_fprintf(f, "file %d", 2);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  plat::set_debugger_present(-1);
  EXPECT_EQ(n, 4096);  // the formatter's count, also for the cut text
  EXPECT_EQ(m, 9);
  EXPECT_EQ(k, 6);
  EXPECT_EQ(j, 6);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, big.substr(0, 4095) + "|7 \xC3\xA9t\xC3\xA9|err 1\n");
  std::rewind(f);
  char buf[16] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf - 1, f), 6u);
  EXPECT_STREQ(buf, "file 2");
  std::fclose(f);
  // Without one, standard output again.
  zvt::CaptureStd capture(1);
  EXPECT_EQ(stdio_redirect_printf("%s", "plain"), 5);
  EXPECT_EQ(capture.text(), "plain");
}

// ---- The non-continuable stop -----------------------------------------------

void print_exit_code(int code) { std::printf("exit function %d\n", code); }

TEST(NoncontinuableStop, PrintsRunsExitFunctionsWithFourAndExitsWithTwo) {
  EXPECT_EXIT(
      {
        zvt::fold_stdout_into_stderr();
        zel_atexit(print_exit_code);
        raise_noncontinuable();
      },
      ::testing::ExitedWithCode(2),
      "^Serious internal error; cannot continue.\nexit function 4\n$");
}

TEST(NoncontinuableStop, TheSignalFormRaisesSignal11) {
  // The crash reporter takes the signal (under the sanitizers their own
  // handler would otherwise): no exit function runs.
  EXPECT_EXIT(
      {
        zvt::fold_stdout_into_stderr();
        dbg_crash_reporter_install();
        zel_atexit(print_exit_code);
        zel_set_signal_stop(1);
        raise_noncontinuable();
      },
      ::testing::KilledBySignal(plat::kSigSegv),
      AllOf(HasSubstr("fatal signal 11 (SIGSEGV)"), HasSubstr("raise_noncontinuable"),
            Not(HasSubstr("exit function"))));
}

// ---- Crash reporter ---------------------------------------------------------

TEST(CrashReporter, AnInvalidWriteIsReportedWithANamedStackTrace) {
  EXPECT_EXIT(
      {
        ASSERT_EQ(dbg_crash_reporter_install(), 1);
        EXPECT_EQ(dbg_crash_reporter_install(), 1) << "once";
        // Not null: the sanitizers would stop a null store before it faults.
        cs_crash_here(reinterpret_cast<volatile int*>(16));
      },
      ::testing::KilledBySignal(plat::kSigSegv),
      "Serious internal error: fatal signal 11 \\(SIGSEGV\\) at address 0x10 in process "
      "[0-9]+\nStack trace:\n(.|\n)*cs_crash_here");
}

TEST(CrashReporter, AnAbortIsReported) {
  EXPECT_EXIT(
      {
        dbg_crash_reporter_install();
        std::abort();
      },
      ::testing::KilledBySignal(plat::kSigAbrt),
      "fatal signal 6 \\(SIGABRT\\) in process [0-9]+\nStack trace:\n");
}

#if !defined(ZV_ASAN_RUNTIME)
TEST(CrashReporter, AStackOverflowIsReportedFromTheAlternateStack) {
  EXPECT_EXIT(
      {
        dbg_crash_reporter_install();
        volatile int depth = 0;
        cs_recurse_deep(&depth);
      },
      ::testing::KilledBySignal(plat::kSigSegv), "fatal signal 11 \\(SIGSEGV\\)(.|\n)*cs_recurse_deep");
}
#endif

}  // namespace

TEST(DbgBreakpoint, PrintsTheTitleAndAtMostDepthFrames) {
  ZVT_IN_FRESH_PROCESS({
    SetEnvironmentVariableA("SPG_BREAKPOINT_STACK_DEPTH", "3");
    testing::internal::CaptureStderr();
    EXPECT_EQ(dbg_breakpoint_stack("at the door"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("at the door\n", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4) << err;
  });
  ZVT_IN_FRESH_PROCESS({
    SetEnvironmentVariableA("SPG_BREAKPOINT_STACK_DEPTH", "0");
    testing::internal::CaptureStderr();
    EXPECT_EQ(dbg_breakpoint_stack("quiet"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  });
}
