// Waiting for a condition that another thread or process makes true.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace zvt {

/// How long a test waits for something that must happen before it calls
/// it a hang. Only a hang comes near it, also on a busy machine: it is
/// never the measurement.
constexpr int kHangMs = 120000;

/// Polls done every millisecond: true as soon as it answers true; after
/// ms milliseconds, its last answer.
inline bool eventually(const std::function<bool()>& done, int ms = kHangMs) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < limit) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

}  // namespace zvt
