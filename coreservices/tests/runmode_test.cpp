/*
 * Checks the process-wide run mode, the functions run at exit and the removal of listed files and
 * directories. The exit tests end a child process and match its whole output from start to end, so
 * an extra, missing or misplaced call shows up. The removal test replaces the file functions with
 * logging hooks, so no real file is touched. The run mode is shared by the whole process, and the
 * first test relies on it still being 0.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "coreservices_internal.h"
#include "cs_test_support.h"
#include "plat/env.h"
#include "plat/error.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"
#include "testkit/capture.h"
#include "testkit/fatal.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each set answers with the mode it replaces, so the final reset reports 9329, the last mode of
// the loop.
TEST(RunMode, SetGetAndTests) {
  EXPECT_EQ(get_run_mode(), 0);
  EXPECT_EQ(run_mode_is_none(), 1);
  EXPECT_EQ(set_run_mode(1958), 0);
  EXPECT_EQ(get_run_mode(), 1958);
  EXPECT_EQ(run_mode_is(1958), 1);
  EXPECT_EQ(run_mode_is(9998), 0);
  EXPECT_EQ(run_mode_is_none(), 0);
  EXPECT_EQ(run_mode_is_regression(), 0);
  for (int mode : {9029, 9129, 9229, 9329}) {
    set_run_mode(mode);
    EXPECT_EQ(run_mode_is_regression(), 1) << mode;
  }
  EXPECT_EQ(set_run_mode(0), 9329);
  EXPECT_EQ(run_mode_is_none(), 1);
}

// A refused set answers with the current mode, the same number an accepted one would return. Only
// the get that follows shows whether the mode changed.
TEST(RunMode, SingleStepIsRefusedInRegressionRunsUnlessAllowed) {
  SetEnvironmentVariableA("ALLOW_SINGLE_STEP", nullptr);
  RunModeScope scope(9029);
  EXPECT_EQ(can_change_run_mode(1111), 0);
  EXPECT_EQ(set_run_mode(1111), 9029);
  EXPECT_EQ(get_run_mode(), 9029);
  EXPECT_EQ(set_run_mode(2222), 9029);
  EXPECT_EQ(get_run_mode(), 9029);
  SetEnvironmentVariableA("ALLOW_SINGLE_STEP", "no");
  EXPECT_EQ(set_run_mode(1111), 9029);
  EXPECT_EQ(get_run_mode(), 9029);
  EXPECT_EQ(can_change_run_mode(9998), 1) << "only single-step modes are refused";
  // The mixed case shows that the word is compared without regard to case.
  SetEnvironmentVariableA("ALLOW_SINGLE_STEP", "yEs");
  EXPECT_EQ(set_run_mode(1111), 9029);
  EXPECT_EQ(get_run_mode(), 1111);
  SetEnvironmentVariableA("ALLOW_SINGLE_STEP", nullptr);
  // Outside a regression run nothing is refused.
  EXPECT_EQ(set_run_mode(2222), 1111);
  EXPECT_EQ(get_run_mode(), 2222);
}

// ---- Exit functions and the end of the process ------------------------------

void fn_a(int code) { std::printf("A%d\n", code); }
void fn_b(int code) { std::printf("B%d\n", code); }

// Each registration counts, not each function: fn_a is listed twice and runs twice. A run uses the
// list up, so the second run and the exit find it empty.
TEST(Exit, FunctionsRunNewestFirstAndOnceEach) {
  EXPECT_EXIT(
      {
        zvt::fold_stdout_into_stderr();
        zel_atexit(fn_a);
        zel_atexit(fn_b);
        zel_atexit(fn_a);
        zel_run_exit_functions(4);
        zel_run_exit_functions(4);  // done: nothing
        zel_exit(0);                // done: nothing runs again
      },
      ::testing::ExitedWithCode(0), "^A4\nB4\nA4\n$");
}

struct ExitCase {
  const char* expected;  // ZEL_EXPECTED_EXIT_STATUS, or null for unset
  int status;
  int exit_code;
  const char* output;  // what the exit functions and the check print
};

// Found by GoogleTest through the argument's type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) {
  *os << "expected " << (c.expected != nullptr ? c.expected : "unset") << ", status " << c.status;
}

class ExitStatus : public ::testing::TestWithParam<ExitCase> {};

// The variable is set in the child only, and a null value removes it, so an inherited setting
// cannot disturb the unset cases.
TEST_P(ExitStatus, ExpectedStatusCheck) {
  const ExitCase c = GetParam();
  EXPECT_EXIT(
      {
        zvt::fold_stdout_into_stderr();
        SetEnvironmentVariableA("ZEL_EXPECTED_EXIT_STATUS", c.expected);
        zel_atexit(fn_a);
        zel_exit(c.status);
      },
      ::testing::ExitedWithCode(c.exit_code), std::string("^") + c.output + "$");
}

// When the status is the expected one the exit functions get 1 and the process ends with 0, even
// for status 3. Otherwise they get 2 and the status itself becomes the exit code. With "abc",
// which is no number, they get the plain status 3. The status line appears when a number is
// expected, unless expected and actual are both 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExitStatus,
    ::testing::Values(ExitCase{"3", 3, 0, "Status - expected: 3, actual: 3\nA1\n"},
                      ExitCase{"0", 0, 0, "A1\n"},
                      ExitCase{"3", 2, 2, "Status - expected: 3, actual: 2\nA2\n"},
                      ExitCase{"0", 5, 5, "Status - expected: 0, actual: 5\nA2\n"},
                      ExitCase{"-1", -1, 0, "Status - expected: -1, actual: -1\nA1\n"},
                      ExitCase{"abc", 3, 3, "A3\n"}, ExitCase{nullptr, 0, 0, "A1\n"},
                      ExitCase{nullptr, 7, 7, "A2\n"}));

// The inner zel_exit ends the process, so the outer call never gets control back.
void reenter(int) {
  std::printf("reenter\n");
  zel_exit(7);
}

// The newest function runs first, so reenter ends the process with 7 before fn_b has its turn; the
// 0 of the outer call is lost.
TEST(Exit, AnExitFunctionThatEndsTheProcessAgainDoesNotStartTheListOver) {
  EXPECT_EXIT(
      {
        zvt::fold_stdout_into_stderr();
        zel_atexit(fn_b);
        zel_atexit(reenter);
        zel_exit(0);
      },
      ::testing::ExitedWithCode(7), "^reenter\n$");
}

void thrower(int) { throw 1; }

// The thrower runs first, so fn_a is never reached. zel_exit comes back to its caller, which exit
// code 9 proves. The flush is needed because std::_Exit does not write out buffered text.
TEST(Exit, AnEscapingExceptionRunsTheCleanUpAndReturns) {
  EXPECT_EXIT(
      {
        zvt::fold_stdout_into_stderr();
        zel_atexit(fn_a);
        zel_atexit(thrower);
        zel_exit(1);
        std::printf("returned\n");
        std::fflush(stdout);
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(9), "^returned\n$");
}

TEST(Exit, FatalErrorReportWritesNothing) {
  zvt::CaptureStd out(1);
  ::testing::internal::CaptureStderr();
  zel_fatal_error_report("msg_read", "cannot open %s", "x.txt");
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// ---- Removal at exit --------------------------------------------------------

std::vector<std::string> g_mode_calls;
// Keeps the low byte of each unit, which is enough for the ASCII names used here.
std::string narrow(LPCWSTR w) {
  std::string s;
  for (; *w != 0; ++w) s += static_cast<char>(*w);
  return s;
}

// Files go first, in the order they were added; directories follow, newest first, so that a nested
// one can go before its parent.
TEST(Exit, ListedFilesAndDirectoriesAreRemoved) {
  rtlcore_once();  // hooks go on a started table
  btk_wrapper_record hooks{};
  hooks.DeleteFileW = [](LPCWSTR path) -> BOOL {
    g_mode_calls.push_back("delete " + narrow(path));
    // A lambda without captures has no state of its own, hence the static. Only the first delete
    // of "ro" fails, which forces the path through the attributes and a second try.
    static bool read_only_once = true;
    if (narrow(path) == "ro" && read_only_once) {
      read_only_once = false;
      return FALSE;
    }
    return TRUE;
  };
  hooks.GetFileAttributesW = [](LPCWSTR path) -> DWORD {
    g_mode_calls.push_back("attributes " + narrow(path));
    return 0x1;  // read-only
  };
  hooks.SetFileAttributesW = [](LPCWSTR path, DWORD attributes) -> BOOL {
    g_mode_calls.push_back("set " + narrow(path) + " " + std::to_string(attributes));
    return TRUE;
  };
  hooks.RemoveDirectoryW = [](LPCWSTR path) -> BOOL {
    g_mode_calls.push_back("rmdir " + narrow(path));
    // Both removals fail this way, and "rmdir d1" in the log shows that the failure for d2 does
    // not stop the list.
    SetLastError(ERROR_DIR_NOT_EMPTY);
    return FALSE;  // reported through the crash reporter, which stays quiet
  };
  btk_wrappers_hook(&hooks);
  ASSERT_TRUE(sys_remove_list_add_file(u"a"));
  ASSERT_TRUE(sys_remove_list_add_file(u"ro"));
  ASSERT_TRUE(sys_remove_list_add_dir(u"d1"));
  ASSERT_TRUE(sys_remove_list_add_dir(u"d2"));
  SysRemoveDirAsyncSafe();
  // The real functions are put back before the comparison, so a failed check cannot leave the
  // hooks in place.
  btk_wrappers_restore();
  // 128 is FILE_ATTRIBUTE_NORMAL: the read-only mark is cleared and the delete tried again.
  EXPECT_EQ(g_mode_calls, (std::vector<std::string>{"delete a", "delete ro", "attributes ro",
                                               "set ro 128", "delete ro", "rmdir d2",
                                               "rmdir d1"}));
}

}  // namespace
