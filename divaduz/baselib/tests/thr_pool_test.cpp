// Thread objects on the idle pool: names, reuse, retirement, the pool's
// limit, priorities, finish and on-exit order, crashes and the C interface.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>
#include <sstream>

#include "baselib/thr.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "rtlcore/thread_record.h"
#include "thr_support.h"
#include "testkit/tempdir.h"

namespace {

// Threads can't be started before threading is enabled, so each case begins with that. Several
// cases expect exact names such as 0_1 and exact idle counts, which hold only if no earlier case
// in the process has left numbers or idle threads behind.
class ThrPoolTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(thr_threading_enable(), 1); }
};

// A thread object whose run is a std::function.
class FnThread : public thrThread {
 public:
  explicit FnThread(std::function<void(FnThread*)> fn) : fn_(std::move(fn)) {}
  // The body receives the object, so it can call members such as AddOnExit from inside the run.
  void Run() override { fn_(this); }

 private:
  // Runs on the started thread. Whatever it captures by reference must outlive the run, so the
  // cases wait before their locals go away.
  std::function<void(FnThread*)> fn_;
};

// What one thread sees of itself: the names held by the thread object, the thread record and the
// system, and the system's thread id.
struct Seen {
  std::string name;
  std::string record_name;
  std::string system_name;
  DWORD id = 0;
};

// Has to be called on the thread being looked at, since it reads only the caller's own data. A
// missing object or record gives an empty name, not a crash.
Seen look() {
  Seen s;
  thrThread* me = thrThread::Current();
  s.name = me != nullptr ? me->Name() : "";
  btk_thread_rec* r = btk_thread_record();
  s.record_name = r != nullptr && r->name != nullptr ? r->name : "";
  // The name as the system shows it.
  std::istringstream comm(zvt::file_bytes("/proc/self/task/" + std::to_string(GetCurrentThreadId()) + "/comm"));
  // The system ends the name with a newline, which getline drops.
  std::getline(comm, s.system_name);
  s.id = GetCurrentThreadId();
  return s;
}

// A name is the starter's name plus a running number kept for each starter. The main thread's
// first thread is 0_1, the one started inside it is 0_1_1, and the main thread's next is 0_2: the
// inner start doesn't use up a number of the main thread.
TEST_F(ThrPoolTest, ThreadsAreNamedAfterTheirStarters) {
  Seen first, child, second;
  FnThread a([&](FnThread*) {
    first = look();
    FnThread b([&](FnThread*) { child = look(); });
    ASSERT_EQ(b.Start(THR_MODE_JOINABLE, 0), 1);
    b.Wait();
  });
  ASSERT_EQ(a.Start(THR_MODE_JOINABLE, 0), 1);
  a.Wait();
  FnThread c([&](FnThread*) { second = look(); });
  ASSERT_EQ(c.Start(THR_MODE_JOINABLE, 0), 1);
  c.Wait();
  EXPECT_EQ(first.name, "0_1");
  EXPECT_EQ(child.name, "0_1_1");
  EXPECT_EQ(second.name, "0_2");
  EXPECT_EQ(first.record_name, "0_1");
  EXPECT_EQ(child.record_name, "0_1_1");
  EXPECT_EQ(child.system_name, "0_1_1");
  EXPECT_EQ(a.State(), THR_STATE_FINISHED);
}

TEST_F(ThrPoolTest, FinishedSystemThreadsAreReused) {
  Seen one, two, three;
  FnThread t1([&](FnThread*) { one = look(); });
  ASSERT_EQ(t1.Start(THR_MODE_JOINABLE, 0), 1);
  t1.Wait();
  // Wait reports the end of the run, not the thread's return to the pool, so the idle count is
  // polled before the next start relies on it.
  ASSERT_TRUE(thr_test::WaitFor([] { return thr_pool_idle_count() == 1; }));
  FnThread t2([&](FnThread*) { two = look(); });
  ASSERT_EQ(t2.Start(THR_MODE_JOINABLE, 0), 1);
  t2.Wait();
  EXPECT_EQ(one.id, two.id);
  EXPECT_EQ(two.name, "0_2");  // a new name for the new run
  ASSERT_TRUE(thr_test::WaitFor([] { return thr_pool_idle_count() == 1; }));
  // A private stack size always makes a new system thread, which ends with its run.
  FnThread t3([&](FnThread*) { three = look(); });
  ASSERT_EQ(t3.Start(THR_MODE_JOINABLE, 256 * 1024, 0), 1);
  t3.Wait();
  EXPECT_NE(three.id, one.id);
  // Still one: the run with its own stack size neither took the idle thread nor joined the pool
  // afterwards.
  EXPECT_EQ(thr_pool_idle_count(), 1);
  // The same object may be started again once it has finished.
  ASSERT_EQ(t1.Start(THR_MODE_JOINABLE, 0), 1);
  t1.Wait();
  // The restart of t1 has written its id anew, so equality shows that the pooled thread served
  // this run too.
  EXPECT_EQ(one.id, two.id);
}

// Starts n threads that all run at once, then lets them end together.
void run_together(int n) {
  // A manual-reset event, so that one SetEvent releases all the waiting threads. An auto-reset
  // event would let only one through.
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> running{0};
  std::vector<std::unique_ptr<FnThread>> threads;
  for (int i = 0; i < n; ++i) {
    threads.push_back(std::make_unique<FnThread>([&](FnThread*) {
      ++running;
      WaitForSingleObject(go, INFINITE);
    }));
    ASSERT_EQ(threads.back()->Start(THR_MODE_JOINABLE, 0), 1);
  }
  // All n must be inside their runs at once. If some had finished early, later starts could reuse
  // their system threads and fewer than n would reach the pool.
  ASSERT_TRUE(thr_test::WaitFor([&] { return running.load() == n; }));
  SetEvent(go);
  for (auto& t : threads) t->Wait();
  CloseHandle(go);
}

TEST_F(ThrPoolTest, IdleThreadsRetireDownToThree) {
  thr_pool_set_idle_timeout(100);
  run_together(6);
  // Of the six idle threads, three end once the 100 ms timeout passes. The later sleep spans four
  // timeouts, so a remaining thread that still had a limit would be gone by then.
  ASSERT_TRUE(thr_test::WaitFor([] { return thr_pool_idle_count() == 3; }));
  // Three or fewer wait without limit.
  Sleep(400);
  EXPECT_EQ(thr_pool_idle_count(), 3);
}

TEST_F(ThrPoolTest, ThePoolKeepsAtMostFifteen) {
  run_together(17);
  // Two more threads than the limit are released. The poll stops at the first moment the count is
  // 15, so the sleep after it gives a sixteenth time to show up.
  ASSERT_TRUE(thr_test::WaitFor([] { return thr_pool_idle_count() == 15; }));
  Sleep(100);
  EXPECT_EQ(thr_pool_idle_count(), 15);
  EXPECT_TRUE(thr_test::WaitFor([] { return thr_running_threads() == 0; }));
  // The shutdown empties the pool before it returns, so the count is checked without polling.
  thr_threading_shutdown();
  EXPECT_EQ(thr_pool_idle_count(), 0);
}

TEST_F(ThrPoolTest, PrioritiesMapToTheSystemsAndThreeIsNeverApplied) {
  // From 1 to 5 the system's value is the number less three, so 1 gives -2 and 5 gives 2. Zero
  // stands apart and gives 0.
  EXPECT_EQ(thrThread::GetWinPriority(0), 0);
  EXPECT_EQ(thrThread::GetWinPriority(1), -2);
  EXPECT_EQ(thrThread::GetWinPriority(2), -1);
  EXPECT_EQ(thrThread::GetWinPriority(3), 0);
  EXPECT_EQ(thrThread::GetWinPriority(4), 1);
  EXPECT_EQ(thrThread::GetWinPriority(5), 2);
  {
    // Cancels the fatal stop, so the call returns and its fallback of 0 can be checked. The block
    // ends the catching before the threads below start.
    thr_test::AbortCatcher catcher;
    EXPECT_EQ(thrThread::GetWinPriority(6), 0);
    ASSERT_EQ(catcher.Count(), 1u);
    EXPECT_EQ(thr_test::AbortCatcher::Messages()[0], "Unrecognized thrThreadPriority");
    EXPECT_EQ(thr_test::AbortCatcher::Functions()[0], "thrThread::GetWinPriority");
  }
  auto priority_of_me = [] { return GetThreadPriority(GetCurrentThread()); };
  int lowest = 99, normal = 99;
  FnThread low([&](FnThread*) { lowest = priority_of_me(); });
  // The private stack size forces a new system thread, so no pooled thread with an earlier
  // priority takes part.
  ASSERT_EQ(low.Start(THR_MODE_JOINABLE, 256 * 1024, thrPriorityLowest), 1);
  low.Wait();
  FnThread three([&](FnThread*) { normal = priority_of_me(); });
  ASSERT_EQ(three.Start(THR_MODE_JOINABLE, 256 * 1024, thrPriorityNormal), 1);
  three.Wait();
  EXPECT_EQ(lowest, THREAD_PRIORITY_LOWEST);
  // Compared with the main thread's own priority instead of a constant, because priority three is
  // not applied and the thread keeps what it started with.
  EXPECT_EQ(normal, priority_of_me());
}

// Global because the callbacks are plain function pointers and can't capture. It needs no lock:
// the thread alone writes during the run, and the main thread reads after Wait.
std::vector<std::string> g_order;

TEST_F(ThrPoolTest, OnExitFunctionsRunAfterFinishNewestFirst) {
  g_order.clear();
  FnThread t([](FnThread* self) {
    g_order.push_back("run");
    // The member and the plain function feed the same list, so "second", registered later, runs
    // before "first".
    self->AddOnExit([](void* arg) { g_order.push_back(static_cast<const char*>(arg)); }, const_cast<char*>("first"));
    EXPECT_EQ(thr_on_exit_register([](void* arg) { g_order.push_back(static_cast<const char*>(arg)); },
                                   const_cast<char*>("second")),
              1);
  });
  t.SetFinishFunction([](thrThread*) { g_order.push_back("finish"); });
  ASSERT_EQ(t.Start(THR_MODE_JOINABLE, 0), 1);
  t.Wait();
  EXPECT_EQ(g_order, (std::vector<std::string>{"run", "finish", "second", "first"}));
  EXPECT_EQ(thr_on_exit_register([](void*) {}, nullptr), 0);  // the main thread is no library thread
}

TEST_F(ThrPoolTest, AnExceptionCrashesTheThreadAndTheWaitEnds) {
  // Must be in place before the start, since the unhandled exception ends in a fatal stop that
  // would take the test process down.
  thr_test::AbortCatcher catcher;
  static std::atomic<int> crashes{0};
  static std::atomic<int> state_at_crash{-1};
  FnThread t([](FnThread*) { throw std::runtime_error("boom"); });
  t.SetCrashFunction([](thrThread* self, const char* message) {
    // The exception's own text is not handed on: the crash function gets a null message.
    EXPECT_EQ(message, nullptr);
    state_at_crash = self->State();
    ++crashes;
  });
  testing::internal::CaptureStdout();
  ASSERT_EQ(t.Start(THR_MODE_JOINABLE, 0), 1);
  t.Wait();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("thrExceptionFilter continue from C++ exception"), std::string::npos);
  EXPECT_EQ(crashes.load(), 1);
  // The state is already "crashed" when the crash function is called, so that function can rely on
  // it.
  EXPECT_EQ(state_at_crash.load(), THR_STATE_CRASHED);
  EXPECT_EQ(t.State(), THR_STATE_CRASHED);
  ASSERT_EQ(catcher.Count(), 1u);
  EXPECT_EQ(thr_test::AbortCatcher::Messages()[0], "Unhandled exception in secondary thread");
  EXPECT_TRUE(thr_test::WaitFor([] { return thr_running_threads() == 0; }));
}

TEST_F(ThrPoolTest, DetachedThreadsNeedNoWaitAndLeaveThePool) {
  static std::atomic<bool> ran{false};
  auto* t = new FnThread([](FnThread*) { ran = true; });
  ASSERT_EQ(t->Start(THR_MODE_DETACHED, 0), 1);
  t->Wait();  // the done event is set from the start
  // The object may be deleted only once no thread is running, because Wait on a detached thread
  // says nothing about its end.
  ASSERT_TRUE(thr_test::WaitFor([] { return ran.load() && thr_running_threads() == 0; }));
  EXPECT_EQ(thr_pool_idle_count(), 0);
  delete t;

  // A joinable object marked delete-when-done deletes itself.
  static std::atomic<int> destroyed{0};
  class Owned : public thrThread {
   public:
    Owned() : thrThread(true) {}
    ~Owned() override { ++destroyed; }
  };
  auto* owned = new Owned();
  ASSERT_EQ(owned->Start(THR_MODE_JOINABLE, 0), 1);
  // After the start the object may vanish at any moment, so the test watches the static counter
  // and doesn't touch the pointer again.
  EXPECT_TRUE(thr_test::WaitFor([] { return destroyed.load() == 1; }));
}

TEST_F(ThrPoolTest, ThePlainInterfaceRunsCThreads) {
  static std::atomic<intptr_t> seen{0};
  thr_handle t = thr_c_thread_new();
  EXPECT_EQ(thr_c_thread_set(t, [](thrCThread* self) { seen = self->UserData(); }), nullptr);
  // The value has to be stored before the start, as the thread's function reads it during the run.
  EXPECT_EQ(thr_thread_set_data(t, 42), t);
  EXPECT_EQ(thr_thread_data(t), 42);
  ASSERT_EQ(thr_thread_start(t, THR_MODE_JOINABLE), 1);
  thr_thread_wait(t);
  EXPECT_EQ(seen.load(), 42);
  thr_object_delete(t);

  thr_test::AbortCatcher catcher;
  thr_handle m = thr_mutex_new();
  // Handles are checked by their real kind at run time. The wrong kind is a fatal stop, and with
  // the stop cancelled the start returns 0.
  EXPECT_EQ(thr_thread_start(m, THR_MODE_JOINABLE), 0);  // a mutex is no thread
  ASSERT_EQ(catcher.Count(), 1u);
  EXPECT_EQ(thr_test::AbortCatcher::Messages()[0], "Illegal casting from thrBaseObject to thrCThread");
  EXPECT_EQ(thr_test::AbortCatcher::Functions()[0], "thrBaseObject::operator class thrCThread *");
  // Takes the address of the handle and clears it, unlike the plain delete above, which leaves the
  // caller's copy as it is.
  thr_object_delete_held(&m);
  EXPECT_EQ(m, nullptr);
}

}  // namespace
