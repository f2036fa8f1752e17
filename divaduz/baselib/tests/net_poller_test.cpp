// The socket poller thread: it posts the poll while operations are pending,
// ends when its wake requests are used up, and the poll hook runs on the
// main thread only.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "baselib/btksockstream.h"
#include "baselib/thr.h"
#include "plat/thread.h"
#include "testkit/eventually.h"

namespace {

std::mutex g_lock;
std::condition_variable g_changed;
int g_posts = 0;
int g_polls = 0;
DWORD g_post_thread = 0;
std::deque<std::pair<void (*)(void*), void*>> g_posted;

void record_post(void (*fn)(void*), void* argument) {
  std::lock_guard<std::mutex> g(g_lock);
  ++g_posts;
  g_post_thread = GetCurrentThreadId();
  g_posted.emplace_back(fn, argument);
  g_changed.notify_all();
}

void record_poll() {
  std::lock_guard<std::mutex> g(g_lock);
  ++g_polls;
}

int polls() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_polls;
}

TEST(NetPollerTest, PostsWhilePendingAndEndsWhenWakeRequestsAreUsedUp) {
  ASSERT_EQ(thr_threading_enable(), 1);
  btk_poller_set_hooks(record_post, record_poll);

  // Idle: a few passes, nothing posted, then the run ends by itself.
  AsyncPollerThread idle;
  idle.AddWakeRequests(3);
  ASSERT_EQ(idle.Start(THR_MODE_JOINABLE, 0), 1);
  idle.Wait();
  EXPECT_EQ(idle.WakeRequests(), 0);
  {
    std::lock_guard<std::mutex> g(g_lock);
    EXPECT_EQ(g_posts, 0);
  }

  // Pending: the poll is posted pass after pass until the operation ends.
  AsyncPollerThread& poller = btk_socket_poller();
  poller.AddWakeRequests(1);
  poller.OperationStarted();
  ASSERT_EQ(poller.Start(THR_MODE_JOINABLE, 0), 1);
  {
    std::unique_lock<std::mutex> g(g_lock);
    ASSERT_TRUE(g_changed.wait_for(g, std::chrono::milliseconds(zvt::kHangMs), [] { return g_posts >= 3; }));
    EXPECT_NE(g_post_thread, GetCurrentThreadId());
  }
  poller.OperationFinished();
  poller.Wait();
  EXPECT_EQ(poller.Pending(), 0);

  // What was posted polls on the main thread only.
  std::deque<std::pair<void (*)(void*), void*>> posted;
  {
    std::lock_guard<std::mutex> g(g_lock);
    posted.swap(g_posted);
  }
  ASSERT_GE(posted.size(), 3u);
  std::thread elsewhere([&] { posted.front().first(posted.front().second); });
  elsewhere.join();
  EXPECT_EQ(polls(), 0);
  for (auto& [fn, argument] : posted) fn(argument);
  EXPECT_EQ(polls(), static_cast<int>(posted.size()));

  // Without a poll hook the trampoline does nothing.
  btk_poller_set_hooks(record_post, nullptr);
  btk_poller_trampoline(nullptr);
  EXPECT_EQ(polls(), static_cast<int>(posted.size()));
  btk_poller_set_hooks(nullptr, nullptr);
}

}  // namespace
