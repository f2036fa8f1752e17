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

/// Asks done until it answers true: true then; after ms milliseconds, its
/// last answer. The pauses between the questions grow from 1 ms to 32 ms:
/// a question may be costly (a program run), and asking without rest
/// takes the CPU from the process that is to make it true.
inline bool eventually(const std::function<bool()>& done, int ms = kHangMs) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  auto pause = std::chrono::milliseconds(1);
  while (std::chrono::steady_clock::now() < limit) {
    if (done()) return true;
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(32)) pause *= 2;
  }
  return done();
}

}  // namespace zvt
