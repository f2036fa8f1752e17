// A thread parked in a function of its own until the object is destroyed,
// for tests that look at other threads' stacks.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "plat/thread.h"

namespace zvt {

/// Start<N>() parks a new thread in park<N>, which notes the address it
/// returns to: an address in that thread's stack, and for each N in no
/// other thread's. `first` runs on the thread before it parks.
class ParkedThread {
 public:
  template <int N>
  static std::unique_ptr<ParkedThread> Start(std::function<void()> first = {}) {
    std::unique_ptr<ParkedThread> p(new ParkedThread);
    ParkedThread* self = p.get();
    self->thread_ = std::thread([self, first = std::move(first)] {
      if (first) first();
      park<N>(self);
    });
    std::unique_lock<std::mutex> hold(self->lock_);
    self->ready_.wait(hold, [self] { return self->id_ != 0; });
    return p;
  }
  ~ParkedThread() {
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
  ParkedThread() = default;
  template <int N>
  __attribute__((noinline)) static void park(ParkedThread* self) {
    wait_here(self, __builtin_return_address(0));
    asm volatile("" ::: "memory");
  }
  __attribute__((noinline)) static void wait_here(ParkedThread* self, void*) {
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

}  // namespace zvt
