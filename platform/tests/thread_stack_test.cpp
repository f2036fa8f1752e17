// Other threads' stacks, asked of real threads by a real signal.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "plat/thread.h"
#include "plat/thread_stack.h"

namespace {

// A thread parked in park(), which notes where it will return to.
class Parked {
 public:
  explicit Parked(bool block_signal) {
    thread_ = std::thread([this, block_signal] {
      if (block_signal) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, plat::thread_stack_signal());
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
      }
      park(this);
    });
    std::unique_lock<std::mutex> hold(lock_);
    ready_.wait(hold, [this] { return id_ != 0; });
  }
  ~Parked() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  DWORD id() const { return id_; }
  void* return_address() const { return return_address_; }

 private:
  __attribute__((noinline)) static void park(Parked* self) {
    std::unique_lock<std::mutex> hold(self->lock_);
    self->return_address_ = __builtin_return_address(0);
    self->id_ = GetCurrentThreadId();
    self->ready_.notify_all();
    self->wake_.wait(hold, [self] { return self->done_; });
    asm volatile("" ::: "memory");
  }

  std::mutex lock_;
  std::condition_variable ready_, wake_;
  bool done_ = false;
  DWORD id_ = 0;
  void* return_address_ = nullptr;
  std::thread thread_;
};

bool holds(void* const* frames, int n, void* address) {
  for (int i = 0; i < n; ++i)
    if (frames[i] == address) return true;
  return false;
}

TEST(ThreadStack, EachThreadAnswersWithItsOwnFrames) {
  ASSERT_TRUE(plat::prepare_thread_stacks());
  Parked a(false), b(false);
  void* frames[64];
  const int na = plat::capture_thread_stack(a.id(), frames, 64, 5000);
  ASSERT_GT(na, 0);
  EXPECT_TRUE(holds(frames, na, a.return_address()));
  const int nb = plat::capture_thread_stack(b.id(), frames, 64, 5000);
  ASSERT_GT(nb, 0);
  EXPECT_TRUE(holds(frames, nb, b.return_address()));
  EXPECT_EQ(plat::capture_thread_stack(b.id(), frames, 2, 5000), 2);
}

TEST(ThreadStack, ThreadsThatCannotAnswer) {
  ASSERT_TRUE(plat::prepare_thread_stacks());
  void* frames[8];
  Parked deaf(true);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(plat::capture_thread_stack(deaf.id(), frames, 8, 100), -1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_EQ(plat::capture_thread_stack(GetCurrentThreadId(), frames, 8, 100), -1);
  EXPECT_EQ(plat::capture_thread_stack(0x7FFFFFF0u, frames, 8, 100), -1);
  EXPECT_EQ(plat::capture_thread_stack(deaf.id(), nullptr, 8, 100), -1);
  // A later request is not confused by the one left unanswered.
  Parked hearing(false);
  const int n = plat::capture_thread_stack(hearing.id(), frames, 8, 5000);
  EXPECT_GT(n, 0);
}

}  // namespace
