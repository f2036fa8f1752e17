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
bool eventually(const std::function<bool()>& done, int ms = kHangMs);

}  // namespace zvt
