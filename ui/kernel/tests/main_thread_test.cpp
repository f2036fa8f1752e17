// The main-thread callback queue: entries added from any thread run on the
// thread that calls them, in order, with the changes a callback makes to
// the queue taken into account.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "baselib/thr.h"
#include "coreservices/dbg.h"
#include "uik_test_support.h"
#include "uikernel/main_thread.h"

namespace {

std::atomic<int> g_wakeups{0};

void wake_main() { g_wakeups.fetch_add(1); }

// ---- Main-thread callbacks ----------------------------------------------------

std::vector<int>& calls() {
  static std::vector<int> seen;
  return seen;
}

void record_call(void* data, void*) { calls().push_back(static_cast<int>(reinterpret_cast<intptr_t>(data))); }

void remove_third(void* data, void* key) {
  record_call(data, key);
  EXPECT_EQ(main_thread_remove_callback(record_call, reinterpret_cast<void*>(3), nullptr), 1);
  EXPECT_EQ(main_thread_add_callback(record_call, reinterpret_cast<void*>(9), nullptr), 1);
}

void start_again(void*, void*) {
  const std::string messages = uik_stderr_of([] { EXPECT_EQ(_main_thread_call_callbacks(), 0); });
  calls().push_back(-1);
}

TEST(MainThreadCallbacks, ACallbackRemovedByAnEarlierOneIsNotCalled) {
  calls().clear();
  EXPECT_EQ(main_thread_add_callback(nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(main_thread_add_callback(record_call, reinterpret_cast<void*>(1), nullptr), 1);
  ASSERT_EQ(main_thread_add_callback(remove_third, reinterpret_cast<void*>(2), nullptr), 1);
  ASSERT_EQ(main_thread_add_callback(record_call, reinterpret_cast<void*>(3), nullptr), 1);
  ASSERT_EQ(main_thread_add_callback(record_call, reinterpret_cast<void*>(4), nullptr), 1);
  EXPECT_EQ(main_thread_count_callbacks(), 4);
  // Nothing runs while crash reports are blocked.
  dbg_set_crash_blocked(1);
  EXPECT_EQ(_main_thread_call_callbacks(), 0);
  dbg_set_crash_blocked(0);
  EXPECT_EQ(calls(), std::vector<int>());
  EXPECT_EQ(main_thread_count_callbacks(), 4);
  EXPECT_EQ(_main_thread_call_callbacks(), 1);
  // The one added during the run waits for the next.
  EXPECT_EQ(calls(), std::vector<int>({1, 2, 4}));
  EXPECT_EQ(main_thread_count_callbacks(), 1);
  EXPECT_EQ(_main_thread_call_callbacks(), 1);
  EXPECT_EQ(calls(), std::vector<int>({1, 2, 4, 9}));
  EXPECT_EQ(_main_thread_call_callbacks(), 0);
  EXPECT_EQ(main_thread_remove_callback(record_call, reinterpret_cast<void*>(9), nullptr), 0);
  // A run started from a callback is refused.
  ASSERT_EQ(main_thread_add_callback(start_again, nullptr, nullptr), 1);
  EXPECT_EQ(_main_thread_call_callbacks(), 1);
  EXPECT_EQ(calls().back(), -1);
}

std::vector<int>& ran() {
  static std::vector<int> seen;
  return seen;
}

void run_one(void* data, void*) { ran().push_back(static_cast<int>(reinterpret_cast<intptr_t>(data))); }

TEST(MainThreadQueue, CallbacksFromOtherThreadsRunOnTheMainOne) {
  ASSERT_EQ(thr_threading_enable(), 1);
  main_thread_set_wakeup(wake_main);
  ran().clear();
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        main_thread_add_callback(run_one, reinterpret_cast<void*>(static_cast<intptr_t>(t * kEach + i)), nullptr);
      }
    });
  }
  while (static_cast<int>(ran().size()) < kThreads * kEach) {
    if (_main_thread_call_callbacks() == 0) std::this_thread::yield();
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(main_thread_count_callbacks(), 0);
  std::vector<int> sorted = ran();
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < kThreads * kEach; ++i) EXPECT_EQ(sorted[i], i);
  EXPECT_GE(g_wakeups.load(), kThreads * kEach);
}

}  // namespace
