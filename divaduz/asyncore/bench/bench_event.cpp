// One message to a handler dispatched on the job pool, from the post until
// its callback has run, against one hop of an event (an eventfd) between two
// threads: the main thread spins on a flag until the other side sets it.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "asyncore/btkevent.h"
#include "asyncore/btkthr.h"
#include "plat/event.h"
#include "plat/handle.h"

namespace {

std::atomic<long> g_arrived{0};

void on_message(btkEvHandler*, int, btkEvMessage*, void*) { g_arrived.fetch_add(1, std::memory_order_release); }

void wait_for(long n) {
  while (g_arrived.load(std::memory_order_acquire) < n) {
  }
}

btkEvHandler* g_handler = nullptr;

void BM_PoolHandlerMessage(benchmark::State& state) {
  long sent = g_arrived.load();
  for (auto _ : state) {
    btkEvPost(g_handler, nullptr, 1, 0, nullptr, nullptr, 0, nullptr);
    wait_for(++sent);
  }
}

// The competitor: an auto-reset event (eventfd) set by the main thread and
// waited for by a second thread.
struct EventHop {
  HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::atomic<bool> stop{false};
  std::thread peer{[this] {
    for (;;) {
      WaitForSingleObject(go, INFINITE);
      if (stop.load()) return;
      g_arrived.fetch_add(1, std::memory_order_release);
    }
  }};
  ~EventHop() {
    stop = true;
    SetEvent(go);
    peer.join();
    CloseHandle(go);
  }
};

void BM_EventfdHop(benchmark::State& state) {
  EventHop hop;
  long sent = g_arrived.load();
  for (auto _ : state) {
    SetEvent(hop.go);
    wait_for(++sent);
  }
}

BENCHMARK(BM_PoolHandlerMessage)->UseRealTime();
BENCHMARK(BM_EventfdHop)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (btkThrPoolStart() != 0 || !btkEvHandlerCreate(&g_handler, on_message, nullptr, nullptr, btkEvModeOption(2), true)) {
    std::fprintf(stderr, "no pool\n");
    return 1;
  }
  // Both sides deliver each signal exactly once before timing starts.
  g_arrived = 0;
  for (int i = 1; i <= 1000; ++i) {
    btkEvPost(g_handler, nullptr, 1, 0, nullptr, nullptr, 0, nullptr);
    wait_for(i);
  }
  {
    EventHop hop;
    for (int i = 1001; i <= 2000; ++i) {
      SetEvent(hop.go);
      wait_for(i);
    }
  }
  if (g_arrived.load() != 2000) {
    std::fprintf(stderr, "deliveries differ: %ld\n", g_arrived.load());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_handler->Release();
  return 0;
}
