// Other threads' stacks, asked of real threads by a real signal.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "plat/thread.h"
#include "plat/thread_stack.h"
#include "testkit/parked.h"

namespace {

// A parked thread that blocks the stack signal first, so it cannot answer.
std::unique_ptr<zvt::ParkedThread> deaf_thread() {
  // pthread_sigmask changes the mask of the calling thread alone, so the block has to be set from
  // inside the new thread.
  return zvt::ParkedThread::Start<2>([] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, plat::thread_stack_signal());
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
  });
}

// Looks at the first n entries only; the rest of the buffer may hold frames of an earlier capture.
bool holds(void* const* frames, int n, void* address) {
  for (int i = 0; i < n; ++i)
    if (frames[i] == address) return true;
  return false;
}

TEST(ThreadStack, EachThreadAnswersWithItsOwnFrames) {
  ASSERT_TRUE(plat::prepare_thread_stacks());
  // The two need different return addresses: with a shared one, the check that a's frames lack b's
  // would fail.
  auto a = zvt::ParkedThread::Start<0>(), b = zvt::ParkedThread::Start<1>();
  void* frames[64];
  const int na = plat::capture_thread_stack(a->id(), frames, 64, 5000);
  ASSERT_GT(na, 0);
  EXPECT_TRUE(holds(frames, na, a->return_address()));
  EXPECT_FALSE(holds(frames, na, b->return_address()));
  const int nb = plat::capture_thread_stack(b->id(), frames, 64, 5000);
  ASSERT_GT(nb, 0);
  EXPECT_TRUE(holds(frames, nb, b->return_address()));
  // A buffer shorter than the stack is filled and its size returned, not treated as an error.
  EXPECT_EQ(plat::capture_thread_stack(b->id(), frames, 2, 5000), 2);
}

TEST(ThreadStack, ThreadsThatCannotAnswer) {
  ASSERT_TRUE(plat::prepare_thread_stacks());
  void* frames[8];
  auto deaf = deaf_thread();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(plat::capture_thread_stack(deaf->id(), frames, 8, 100), -1);
  // The -1 for the deaf thread must come from waiting out the full 100 ms, not from giving up
  // early.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_EQ(plat::capture_thread_stack(GetCurrentThreadId(), frames, 8, 100), -1);
  // Linux thread ids stay below about four million, so no thread can have this one.
  EXPECT_EQ(plat::capture_thread_stack(0x7FFFFFF0u, frames, 8, 100), -1);
  EXPECT_EQ(plat::capture_thread_stack(deaf->id(), nullptr, 8, 100), -1);
  // A later request is not confused by the one left unanswered.
  auto hearing = zvt::ParkedThread::Start<0>();
  const int n = plat::capture_thread_stack(hearing->id(), frames, 8, 5000);
  EXPECT_GT(n, 0);
}

}  // namespace
