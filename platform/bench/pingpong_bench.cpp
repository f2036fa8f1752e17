// A message's round trip between two threads: PostThreadMessageW and
// GetMessageW against the same ping-pong over two pipe(2) pipes. Each
// round sends a number and gets it back plus one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "plat/thread.h"
#include "plat/window.h"

namespace {

// The partner thread answers WM_APP n with WM_APP n + 1 until WM_QUIT.
class QueuePartner {
 public:
  QueuePartner() {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the caller's queue exists before any answer
    caller_ = GetCurrentThreadId();
    std::promise<DWORD> ready;
    auto id = ready.get_future();
    thread_ = std::thread([this, &ready] {
      MSG m;
      PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
      ready.set_value(GetCurrentThreadId());
      while (GetMessageW(&m, nullptr, 0, 0) > 0)
        if (m.message == WM_APP) PostThreadMessageW(caller_, WM_APP, m.wParam + 1, 0);
    });
    partner_ = id.get();
  }
  ~QueuePartner() {
    PostThreadMessageW(partner_, WM_QUIT, 0, 0);
    thread_.join();
  }
  uint64_t round(uint64_t n) {
    PostThreadMessageW(partner_, WM_APP, static_cast<WPARAM>(n), 0);
    MSG msg;
    GetMessageW(&msg, nullptr, 0, 0);
    return msg.wParam;
  }

 private:
  DWORD caller_ = 0;
  DWORD partner_ = 0;
  std::thread thread_;
};

// The same over two pipes: one each way.
class PipePartner {
 public:
  PipePartner() {
    if (pipe(there_) != 0 || pipe(back_) != 0) std::abort();
    thread_ = std::thread([this] {
      uint64_t n;
      while (read(there_[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) {
        ++n;
        if (write(back_[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n)) break;
      }
    });
  }
  ~PipePartner() {
    close(there_[1]);
    thread_.join();
    close(there_[0]);
    close(back_[0]);
    close(back_[1]);
  }
  uint64_t round(uint64_t n) {
    if (write(there_[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n)) std::abort();
    if (read(back_[0], &n, sizeof n) != static_cast<ssize_t>(sizeof n)) std::abort();
    return n;
  }

 private:
  int there_[2];
  int back_[2];
  std::thread thread_;
};

template <class Partner>
std::vector<uint64_t> answers(Partner& p, int rounds) {
  std::vector<uint64_t> out;
  uint64_t n = 1000;
  for (int i = 0; i < rounds; ++i) out.push_back(n = p.round(n * 3));
  return out;
}

// Both roads give the same answers before either is timed.
void check_same() {
  static bool checked = false;
  if (checked) return;
  QueuePartner q;
  PipePartner p;
  if (answers(q, 100) != answers(p, 100)) {
    std::fprintf(stderr, "the two ping-pongs answer differently\n");
    std::abort();
  }
  checked = true;
}

void BM_PostThreadMessage(benchmark::State& state) {
  check_same();
  QueuePartner partner;
  uint64_t n = 0;
  for (auto _ : state) n = partner.round(n);
  benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_PostThreadMessage)->UseRealTime();

void BM_Pipes(benchmark::State& state) {
  check_same();
  PipePartner partner;
  uint64_t n = 0;
  for (auto _ : state) n = partner.round(n);
  benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_Pipes)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
