// Waiting for a condition that another thread or process makes true.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace zvt {

/// Polls done every millisecond: true as soon as it answers true; after
/// ms milliseconds, its last answer.
inline bool eventually(const std::function<bool()>& done, int ms = 20000) {
  for (int i = 0; i < ms; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace zvt
