// Waiting for a condition, with pauses of the platform's own sleep.
#include "testkit/eventually.h"

#include <chrono>

#include "plat/thread.h"

namespace zvt {

bool eventually(const std::function<bool()>& done, int ms) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  DWORD pause = 1;
  while (std::chrono::steady_clock::now() < limit) {
    if (done()) return true;
    Sleep(pause);
    if (pause < 32) pause *= 2;
  }
  return done();
}

}  // namespace zvt
