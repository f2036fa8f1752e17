// Helpers of the thread-library tests: catching fatal stops, and waiting
// for a condition that another thread makes true.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plat/thread.h"
#include "rtlcore/rtlcore.h"
#include "testkit/eventually.h"

namespace thr_test {

/// Seconds of the steady clock since start.
inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Records every fatal stop's message and function and cancels the stop,
/// for the life of the object.
class AbortCatcher {
 public:
  AbortCatcher() {
    rtlcore_acquire();
    ctx_ = btk_get_libs_ctx();
    saved_ = ctx_->abort_hook[0];
    ctx_->abort_hook[0] = &AbortCatcher::Hook;
    Messages().clear();
  }
  ~AbortCatcher() {
    ctx_->abort_hook[0] = saved_;
    rtlcore_release();
  }
  static std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
  }
  static std::vector<std::string>& Functions() {
    static std::vector<std::string> functions;
    return functions;
  }
  static std::mutex& Lock() {
    static std::mutex m;
    return m;
  }
  static size_t Count() {
    std::lock_guard<std::mutex> g(Lock());
    return Messages().size();
  }

 private:
  static int Hook(const char* message, const char*, int, const char* function) {
    std::lock_guard<std::mutex> g(Lock());
    Messages().push_back(message != nullptr ? message : "");
    Functions().push_back(function != nullptr ? function : "");
    return 0;
  }
  btk_libs_ctx* ctx_;
  btk_abort_hook saved_;
};

/// Polls until the condition holds or the time is up (by default the hang
/// guard: only a hang comes near it).
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = zvt::kHangMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(2);
  }
  return true;
}

}  // namespace thr_test
