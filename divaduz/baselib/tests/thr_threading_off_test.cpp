// The thread library before thr_threading_enable: locks and semaphores do
// nothing, waits return at once, and starting a thread is a fatal stop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "baselib/thr.h"
#include "plat/thread.h"
#include "thr_support.h"

namespace {

TEST(ThrThreadingOffTest, LocksSemaphoresAndWaitsDoNothing) {
  ASSERT_EQ(thr_threading_enabled(), 0);
  EXPECT_EQ(thr_main_thread_id(), 1u);
  EXPECT_EQ(thr_is_main_thread(), 1);
  EXPECT_EQ(thr_is_mt(), 1);

  thrMutex plain(false);
  plain.Lock();
  EXPECT_EQ(plain.Owner(), 0u);
  // Not even a second lock of a non-recursive mutex is noticed.
  thr_test::AbortCatcher catcher;
  plain.Lock();
  plain.Unlock();
  EXPECT_EQ(catcher.Count(), 0u);

  // Another thread is not held back either.
  std::atomic<bool> passed{false};
  std::thread other([&] {
    plain.Lock();
    passed = true;
  });
  other.join();
  EXPECT_TRUE(passed);

  thrSemaphore semaphore;
  semaphore.SemIncrement();
  auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(semaphore.SemDecrement(btkTimeVal::Forever()));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(60)) << "at once, not for ever";

  thrThread thread;
  thread.Wait();  // returns at once
  thr_global_lock();
  thr_global_unlock();
}

TEST(ThrThreadingOffTest, StartStopsTheProgram) {
  {
    thr_test::AbortCatcher catcher;
    thrThread thread;
    EXPECT_EQ(thread.Start(THR_MODE_JOINABLE, 0), 0);
    ASSERT_EQ(catcher.Count(), 1u);
    EXPECT_EQ(thr_test::AbortCatcher::Messages()[0], "Threading must be enabled before using threads");
    EXPECT_EQ(thr_test::AbortCatcher::Functions()[0], "thrAbortMsg");
    thr_handle c = thr_c_thread_new();
    EXPECT_EQ(thr_thread_start(c, THR_MODE_JOINABLE), 0);
    thr_object_delete(c);
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        thrThread thread;
        thread.Start(THR_MODE_JOINABLE, 0);
      },
      testing::ExitedWithCode(1), "");
}

TEST(ThrThreadingOffTest, EnablingTurnsLocksOn) {
  thrMutex mutex(false);
  mutex.Lock();  // off: no lock taken
  ASSERT_EQ(thr_threading_enable(), 1);
  EXPECT_EQ(thr_threading_enable(), 1);
  EXPECT_EQ(thr_threading_enabled(), 1);
  EXPECT_EQ(thr_main_thread_id(), GetCurrentThreadId());
  mutex.Lock();
  EXPECT_EQ(mutex.Owner(), GetCurrentThreadId());
  mutex.Unlock();
  EXPECT_EQ(mutex.Owner(), 0u);
  std::thread other([] { EXPECT_EQ(thr_is_main_thread(), 0); });
  other.join();
}

}  // namespace
