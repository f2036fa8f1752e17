// Blocking-call hooks and state; the fatal-signal handling in children.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/crtfile.h"
#include "plat/signals.h"
#include "testkit/forked.h"
#include "testkit/tempdir.h"
#include "zelconn/zel_blocking.h"

namespace {

// Tests the hooks around blocking calls and the handling of fatal signals. Hook calls are recorded
// as text in one shared list, so a single comparison checks both their order and their arguments.
// Tests that end the process or change its signal state for good run in a forked child and report
// through its exit code; where more than the code is needed, the child writes to a file, because
// its memory is not shared with the parent.
std::vector<std::string> g_calls;
void on_wait(int v) { g_calls.push_back("wait " + std::to_string(v)); }
void on_state(int v) { g_calls.push_back("state " + std::to_string(v)); }
int check_seven() { return 7; }

class Hooks : public ::testing::Test {
 protected:
  // The hooks and the blocking state are global to the process, so they are reset before and after
  // each test. A second argument of 0 puts the blocking flag back to 1.
  void SetUp() override {
    g_calls.clear();
    set_wait_hook(nullptr);
    set_state_change_hook(nullptr);
    set_event_check_hook(nullptr);
    set_blocking_call_state(0, 0);
  }
  void TearDown() override { SetUp(); }
};

TEST_F(Hooks, NoneSet) {
  EXPECT_EQ(wait_hook_is_set(), 0);
  run_wait_hook();
  EXPECT_EQ(run_event_check_hook(), 0);
  EXPECT_EQ(blocking_flag(), 1);
}

TEST_F(Hooks, BlockingCallStateTellsTheHooks) {
  set_wait_hook(on_wait);
  set_state_change_hook(on_state);
  set_event_check_hook(check_seven);
  EXPECT_EQ(wait_hook_is_set(), 1);
  EXPECT_EQ(run_event_check_hook(), 7);
  // The second argument is the inverse of the flag: 1 sets the flag to 0, which calls the state
  // hook with 0. The first argument is the value the wait hook gets later, here 1.
  set_blocking_call_state(1, 1);
  EXPECT_EQ(blocking_flag(), 0);
  run_wait_hook();
  set_blocking_call_state(0, 0);
  run_wait_hook();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"state 0", "wait 1", "state 1", "wait 0"}));
}

TEST_F(Hooks, SameFlagCallsNoHook) {
  set_state_change_hook(on_state);
  set_blocking_flag(1);
  set_blocking_call_state(5, 0);  // flag stays 1
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(blocking_call_value(), 5);
  set_blocking_flag(0);
  // Repeating the value is no change, so the list below holds a single "state 0".
  set_blocking_flag(0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"state 0"}));
}

// Exit functions write their place and the signal into a file of the test.
std::string g_trace;
void write_trace(const char* what, int signal) {
  FILE* f = plat::open_file_stream(g_trace.c_str(), "a");
  if (f == nullptr) return;
  std::fprintf(f, "%s %d;", what, signal);
  std::fclose(f);
}
void exit_first(int signal) { write_trace("first", signal); }
void exit_second(int signal) { write_trace("second", signal); }

TEST(FatalSignals, ExitFunctionsLastFirstAndStatus) {
  struct Case {
    int signal;
    int status;
  };
  // A child each (a fifth of a second of CPU under the sanitizers): both
  // faults that end with 4 and two of the others.
  const Case cases[] = {{plat::kSigIll, 4}, {plat::kSigSegv, 4}, {plat::kSigTerm, 0}, {1, 0}};
  zvt::TempDir dir("connsig");
  for (const Case& c : cases) {
    // Set before the fork so that the child inherits the path; a file per signal keeps the
    // appended traces apart.
    g_trace = dir.file("trace" + std::to_string(c.signal));
    const int code = zvt::exit_code_in_fork([&c] {
      register_signal_exit_function(exit_first);
      register_signal_exit_function(exit_second);
      // 99 and 98 are exit codes that no case expects, so they show which step went wrong.
      if (install_fatal_signal_handler() != 1) return 99;
      plat::raise_signal(c.signal);
      return 98;  // the handler never returns here
    });
    EXPECT_EQ(code, c.status) << "signal " << c.signal;
    const std::string s = std::to_string(c.signal);
    // The function registered last runs first: signal 1 leaves "second 1;first 1;".
    EXPECT_EQ(dir.read("trace" + s), "second " + s + ";first " + s + ";") << "signal " << c.signal;
  }
}

std::vector<int> g_caught;
void catch_signal(int signal) { g_caught.push_back(signal); }

TEST(FatalSignals, OneHandlerForEveryListedSignal) {
  const std::vector<int> listed = {plat::kSigInt,  plat::kSigIll,  plat::kSigFpe, plat::kSigSegv,
                                   plat::kSigTerm, plat::kSigAbrt, plat::kSigBus, 1};
  // The current handler can be learned only by setting another one, so it is swapped out and put
  // straight back.
  const plat::SignalHandler hup_before = plat::set_signal_handler(1, plat::kSigDefault);
  plat::set_signal_handler(1, hup_before);
  g_caught.clear();
  ASSERT_EQ(set_signal_handlers(catch_signal), 1);
  // A raised signal is handled before the call returns, so g_caught fills in the order of the
  // list.
  for (int signal : listed) plat::raise_signal(signal);
  restore_signal_handlers();
  EXPECT_EQ(g_caught, listed);
  // Setting a handler returns the one it replaces, which here shows what the restore left in
  // place.
  EXPECT_EQ(plat::set_signal_handler(1, hup_before), hup_before) << "the handler before is back";
}

TEST(FatalSignals, DisabledInstallsNothingAndRestoreGivesBack) {
  const int code = zvt::exit_code_in_fork([] {
    set_signal_handling_enabled(0);
    if (install_fatal_signal_handler() != 0) return 1;
    set_signal_handling_enabled(1);
    if (install_fatal_signal_handler() != 1) return 2;
    restore_signal_handlers();
    // The default is set explicitly, so the raise kills the child whatever handler the restore
    // brought back.
    plat::set_signal_handler(plat::kSigTerm, plat::kSigDefault);
    plat::raise_signal(plat::kSigTerm);  // the default action again: killed
    return 3;
  });
  // A child killed by a signal is reported as 128 plus the signal number, apart from the codes 1
  // to 3.
  EXPECT_EQ(code, 128 + plat::kSigTerm);
}

TEST(FatalSignals, RecorderKeepsTheSignal) {
  const int code = zvt::exit_code_in_fork([] {
    if (recorded_signal() != 0) return 1;
    if (record_signal(plat::kSigUsr1) != 1) return 2;
    plat::raise_signal(plat::kSigUsr1);
    if (recorded_signal() != plat::kSigUsr1) return 3;
    clear_recorded_signal();
    // After clearing, the value is -2, which differs from the 0 seen before any signal was
    // recorded.
    return recorded_signal() == -2 ? 0 : 4;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
