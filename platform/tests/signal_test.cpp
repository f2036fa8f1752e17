// Signals: plain handlers come and go, raising runs them, and the crash
// handler reports faults, aborts and stack overflows before the signal ends
// the process.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plat/handle.h"
#include "plat/signals.h"
#include "plat/thread.h"

namespace {

volatile std::sig_atomic_t g_seen = 0;
void note_signal(int sig) { g_seen = sig; }

TEST(Signals, HandlersAreSetRaisedAndGivenBack) {
  EXPECT_EQ(plat::kSigDefault, SIG_DFL);
  EXPECT_EQ(plat::kSigIgnore, SIG_IGN);
  EXPECT_EQ(plat::kSigError, SIG_ERR);

  const plat::SignalHandler before = plat::set_signal_handler(plat::kSigTerm, note_signal);
  ASSERT_NE(before, plat::kSigError);
  g_seen = 0;
  EXPECT_EQ(plat::raise_signal(plat::kSigTerm), 0);
  EXPECT_EQ(g_seen, plat::kSigTerm);
  // The handler stays for the next time.
  g_seen = 0;
  EXPECT_EQ(plat::raise_signal(plat::kSigTerm), 0);
  EXPECT_EQ(g_seen, plat::kSigTerm);

  EXPECT_EQ(plat::set_signal_handler(plat::kSigTerm, plat::kSigIgnore), note_signal);
  g_seen = 0;
  EXPECT_EQ(plat::raise_signal(plat::kSigTerm), 0);
  EXPECT_EQ(g_seen, 0);
  EXPECT_EQ(plat::set_signal_handler(plat::kSigTerm, before), plat::kSigIgnore);

  // SIGKILL cannot be caught; -1 and 65 are no signals.
  for (int sig : {9, -1, 65}) EXPECT_EQ(plat::set_signal_handler(sig, note_signal), plat::kSigError) << sig;
  EXPECT_NE(plat::raise_signal(-1), 0);
}

// The crash handler as a reporter would write it: fixed text, no allocation.
void report(int sig, const void* fault_address) {
  char line[96];
  int n = std::snprintf(line, sizeof line, "crash %d at %p\n", sig, fault_address);
  plat::write_error_output(line, static_cast<size_t>(n));
}

const int kCrashSignals[] = {plat::kSigSegv, plat::kSigAbrt};

__attribute__((noinline)) void store_at(volatile int* where) { *where = 1; }

__attribute__((noinline)) int recurse_for_ever(volatile int* depth) {
  volatile char ballast[512];
  ballast[0] = static_cast<char>(*depth);
  *depth = *depth + 1;
  if (*depth > (1 << 30)) return 0;  // far beyond any stack
  return recurse_for_ever(depth) + ballast[0];
}

TEST(CrashHandler, AFaultIsReportedWithItsAddressAndEndsTheProcess) {
  EXPECT_EXIT(
      {
        ASSERT_TRUE(plat::install_crash_handler(kCrashSignals, 2, report));
        EXPECT_FALSE(plat::install_crash_handler(kCrashSignals, 2, report)) << "once per process";
        // Not null: the sanitizers would stop a null store before it faults.
        store_at(reinterpret_cast<volatile int*>(16));
      },
      ::testing::KilledBySignal(SIGSEGV), "^crash 11 at 0x10\n$");
}

TEST(CrashHandler, ARaisedSignalHasNoAddress) {
  EXPECT_EXIT(
      {
        ASSERT_TRUE(plat::install_crash_handler(kCrashSignals, 2, report));
        plat::raise_signal(plat::kSigAbrt);
        std::fputs("raise returned\n", stderr);
      },
      ::testing::KilledBySignal(SIGABRT), "^crash 6 at \\(nil\\)\n$");
}

TEST(CrashHandler, AStackOverflowIsReportedFromTheAlternateStack) {
  EXPECT_EXIT(
      {
        ASSERT_TRUE(plat::install_crash_handler(kCrashSignals, 2, report));
        volatile int depth = 0;
        recurse_for_ever(&depth);
      },
      ::testing::KilledBySignal(SIGSEGV), "^crash 11 at 0x[0-9a-f]+\n$");
}

DWORD overflow_stack(LPVOID) {
  volatile int depth = 0;
  return static_cast<DWORD>(recurse_for_ever(&depth));
}

TEST(CrashHandler, AStackOverflowInAStartedThreadIsReported) {
  // The child starts a thread: under ThreadSanitizer that needs a freshly
  // started process, not a fork of this one (earlier tests leave threads).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ASSERT_TRUE(plat::install_crash_handler(kCrashSignals, 2, report));
        HANDLE thread = CreateThread(nullptr, 0, overflow_stack, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        WaitForSingleObject(thread, INFINITE);
      },
      ::testing::KilledBySignal(SIGSEGV), "^crash 11 at 0x[0-9a-f]+\n$");
}

TEST(CrashHandler, NothingIsInstalledForBadArguments) {
  EXPECT_EXIT(
      {
        const int none[] = {plat::kSigAbrt};
        EXPECT_FALSE(plat::install_crash_handler(none, 1, nullptr));
        EXPECT_FALSE(plat::install_crash_handler(nullptr, 1, report));
        EXPECT_FALSE(plat::install_crash_handler(none, 0, report));
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT), "^$");
}

void fault_in_body(void*) { plat::raise_signal(plat::kSigSegv); }
void quiet_body(void* ran) { *static_cast<bool*>(ran) = true; }
void note_guarded_fault(int sig, const void*) {
  const char line[] = "guarded fault\n";
  if (sig == plat::kSigSegv) plat::write_error_output(line, sizeof line - 1);
}
void exit_seven(int) { std::_Exit(7); }

// A fault inside a guard abandons the body, nested guards included, and the
// thread carries on; a fault outside every guard still reaches the action
// the guards' handler replaced.
TEST(FaultGuard, AbandonsTheBodyAndLeavesOtherFaultsAlone) {
  EXPECT_EXIT(
      {
        plat::set_signal_handler(plat::kSigSegv, exit_seven);
        bool ran = false;
        if (!plat::run_fault_guarded(quiet_body, &ran, note_guarded_fault) || !ran) std::_Exit(1);
        if (plat::run_fault_guarded(fault_in_body, nullptr, note_guarded_fault)) std::_Exit(2);
        auto nested = [](void*) {
          if (plat::run_fault_guarded(fault_in_body, nullptr, note_guarded_fault)) std::_Exit(3);
          plat::raise_signal(plat::kSigSegv);  // the outer guard's
        };
        if (plat::run_fault_guarded(nested, nullptr, note_guarded_fault)) std::_Exit(4);
        plat::raise_signal(plat::kSigSegv);
        std::_Exit(5);
      },
      ::testing::ExitedWithCode(7), "^guarded fault\nguarded fault\nguarded fault\n$");
}

}  // namespace
