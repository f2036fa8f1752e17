// The toolkit's thread object: its states, refusals and the stop for an
// exception that leaves a routine; the start gate seen from a second thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "asyncore/asyncore.h"
#include "asyncore/btkthr.h"
#include "plat/signals.h"
#include "plat/thread.h"
#include "rtlcore/rtlcore.h"

namespace {

struct RunState {
  std::atomic<int> calls{0};
  std::promise<void> release;
  std::shared_future<void> gate{release.get_future().share()};
};

void counting_routine(void* arg) { ++static_cast<RunState*>(arg)->calls; }
void held_routine(void* arg) {
  auto* run = static_cast<RunState*>(arg);
  ++run->calls;
  run->gate.wait();
}

TEST(BtkThread, RunsJoinsAndStartsAgain) {
  RunState run;
  btkThread* t = btkThread::Create();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->State(), btkThread::kIdle);
  ASSERT_TRUE(t->SetRoutine(counting_routine, &run, nullptr));
  for (int round = 1; round <= 2; ++round) {
    ASSERT_EQ(t->Start(nullptr), 0);
    EXPECT_EQ(t->Join(), 0);
    EXPECT_EQ(t->State(), btkThread::kIdle);
    EXPECT_EQ(run.calls.load(), round);
  }
  btkThreadAttr attr;
  btkThreadAttrInit(&attr);
  attr.stack_size = 256 * 1024;
  ASSERT_EQ(t->Start(&attr), 0);
  EXPECT_EQ(t->Join(), 0);
  EXPECT_EQ(run.calls.load(), 3);
  t->Release();
}

TEST(BtkThread, RefusalsByState) {
  RunState run;
  btkThread* t = btkThread::Create();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Join(), 45) << "joining an idle thread";
  btkThreadAttr raw{};
  EXPECT_EQ(t->Start(&raw), 35) << "attributes never initialised";
  ASSERT_TRUE(t->SetRoutine(held_routine, &run, nullptr));
  ASSERT_EQ(t->Start(nullptr), 0);
  EXPECT_EQ(t->Start(nullptr), 45) << "starting a running thread";
  EXPECT_FALSE(t->SetRoutine(counting_routine, &run, nullptr));
  run.release.set_value();
  EXPECT_EQ(t->Join(), 0);
  EXPECT_EQ(t->Join(), 45) << "joined already";
  t->Release();
}

int g_destroyed = 0;
void count_destroy(void* arg) { g_destroyed += *static_cast<int*>(arg); }

TEST(BtkThread, ArgumentDestructorRunsWhenReplacedAndAtTheEnd) {
  g_destroyed = 0;
  int one = 1, ten = 10;
  btkThread* t = btkThread::Create();
  ASSERT_TRUE(t->SetRoutine(counting_routine, &one, count_destroy));
  ASSERT_TRUE(t->SetRoutine(counting_routine, &ten, count_destroy));
  EXPECT_EQ(g_destroyed, 1);
  t->Release();
  EXPECT_EQ(g_destroyed, 11);
}

std::string g_abort_message, g_abort_function;
int cancelling_hook(const char* message, const char*, int, const char* function) {
  g_abort_message = message != nullptr ? message : "";
  g_abort_function = function != nullptr ? function : "";
  return 0;
}
void throwing_routine(void*) { throw 42; }

TEST(BtkThread, ExceptionLeavingTheRoutineIsAFatalStop) {
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  ASSERT_NE(ctx, nullptr);
  btk_abort_hook before = ctx->abort_hook[0];
  ctx->abort_hook[0] = cancelling_hook;
  btkThread* t = btkThread::Create();
  ASSERT_TRUE(t->SetRoutine(throwing_routine, nullptr, nullptr));
  ASSERT_EQ(t->Start(nullptr), 0);
  EXPECT_EQ(t->Join(), 0) << "the cancelled stop lets the thread end";
  ctx->abort_hook[0] = before;
  EXPECT_EQ(g_abort_message, "Non-handled C++ exception in a secondary thread");
  EXPECT_EQ(g_abort_function, "thrExceptionFilter");
  t->Release();
}

int announcing_traceback(void*) {
  plat::write_error_output("traceback taken\n", 16);
  return 0;
}
void faulting_routine(void*) { plat::raise_signal(plat::kSigSegv); }
__attribute__((noinline)) int recurse_for_ever(volatile int* depth) {
  volatile char pad[512];
  pad[0] = static_cast<char>(*depth);
  *depth = *depth + 1;
  if (*depth > (1 << 30)) return 0;  // far beyond any stack
  return recurse_for_ever(depth) + pad[0];
}
void overflowing_routine(void*) {
  volatile int depth = 0;
  recurse_for_ever(&depth);
}
// Faults once another thread waits in Join.
void faulting_when_joined(void* self) {
  while (static_cast<btkThread*>(self)->State() != btkThread::kJoining)
    Sleep(1);
  plat::raise_signal(plat::kSigSegv);
}

// A fault in a secondary thread takes the traceback; nobody waiting for the
// thread, the process ends with 3, and a thread being joined just ends.
TEST(BtkThread, AFaultInASecondaryThread) {
  // A child forked from this many-threaded program may inherit a held lock.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto start_faulting = [](btkThread::Routine routine) {
    btk_set_win_traceback(announcing_traceback, 1);
    btkThread* t = btkThread::Create();
    if (!t->SetRoutine(routine, t, nullptr) || t->Start(nullptr) != 0) std::_Exit(9);
    return t;
  };
  EXPECT_EXIT(
      {
        start_faulting(faulting_routine);
        for (;;) Sleep(10);
      },
      ::testing::ExitedWithCode(3), "traceback taken");
  EXPECT_EXIT(
      {
        start_faulting(overflowing_routine);
        for (;;) Sleep(10);
      },
      ::testing::ExitedWithCode(3), "traceback taken");
  EXPECT_EXIT(
      {
        btkThread* t = start_faulting(faulting_when_joined);
        std::_Exit(t->Join() == 0 ? 0 : 8);
      },
      ::testing::ExitedWithCode(0), "traceback taken");
}

std::promise<void>* g_start_entered;
std::shared_future<void>* g_start_release;
int blocking_start() {
  g_start_entered->set_value();
  g_start_release->wait();
  return 0;
}

TEST(StartGate, AUseDuringTheStartAnswersInProgress) {
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  g_start_entered = &entered;
  g_start_release = &released;
  btkStartGate gate;
  std::thread first([&] { EXPECT_EQ(gate.Acquire(blocking_start), 0); });
  entered.get_future().wait();
  EXPECT_EQ(gate.Acquire(blocking_start), 162);
  release.set_value();
  first.join();
  EXPECT_EQ(gate.Acquire(blocking_start), 0);
}

}  // namespace
