// The notify queue against a mutex-guarded deque: four writers and one
// reader move the same number of elements through each.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "asyncore/btkntfqueue.h"
#include "srcaevents/mpscqueue.h"

namespace {

constexpr int kProducers = 4;
constexpr int kPerProducer = 1000000;

struct Item {
  // First member, so a pointer to the node is also a pointer to its Item; notify_queue_run casts
  // back on that basis.
  btkQueueNode node;
  int producer;
  int sequence;
};

class SignalQueue final : public btkMPSCQueueImpl {
 public:
  // The flag remembers a notice that comes before the reader sleeps, so it is not lost. Several
  // notices before one Wait collapse into a single wake-up, so a return doesn't say how many
  // elements are queued.
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return flag_; });
    flag_ = false;
  }

 protected:
  void NotifyReader() override {
    std::lock_guard<std::mutex> lock(mutex_);
    flag_ = true;
    cv_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool flag_ = false;
};

// The competitor: a deque under one mutex, the reader sleeping on a
// condition variable while it is empty.
class LockedQueue {
 public:
  void Push(Item* item) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      items_.push_back(item);
    }
    // Notified after the lock is released, so the woken reader need not block on a mutex the
    // writer still holds.
    cv_.notify_one();
  }
  Item* Pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return !items_.empty(); });
    Item* item = items_.front();
    items_.pop_front();
    return item;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Item*> items_;
};

std::vector<std::unique_ptr<Item[]>>& storage() {
  static std::vector<std::unique_ptr<Item[]>> items;
  for (int p = 0; p < kProducers; ++p) items.emplace_back(new Item[kPerProducer]);
  return items;
}

// Sum of producer * sequence over everything received: both queues must
// deliver exactly the same elements.
template <typename PushFn, typename PopFn>
long long transfer(PushFn push, PopFn pop) {
  auto& items = storage();
  std::vector<std::thread> writers;
  for (int p = 0; p < kProducers; ++p) {
    // p is captured by value because the loop changes it while the writers run.
    writers.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer; ++i) {
        items[p][i].producer = p;
        items[p][i].sequence = i;
        push(&items[p][i]);
      }
    });
  }
  long long sum = 0;
  // The reader stops by count, 4 * 1000000 pops, with no end marker; a lost element would leave it
  // waiting in pop.
  for (long n = 0; n < long{kProducers} * kPerProducer; ++n) {
    Item* item = pop();
    // The + 1 makes producer 0's elements count too. A full run gives (1+2+3+4) * 499999500000 =
    // 4999995000000, beyond 32 bits. Arrival order does not affect the sum.
    sum += static_cast<long long>(item->producer + 1) * item->sequence;
  }
  // The last element can be popped while its writer is still inside push, and the queue lives in
  // the caller's frame, so the writers must finish before this returns.
  for (auto& t : writers) t.join();
  return sum;
}

long long notify_queue_run() {
  SignalQueue q;
  // A failed Pop leads to Wait and then another Pop, since a notice alone hands over no element.
  return transfer([&](Item* item) { q.Push(&item->node); },
                  [&]() {
                    btkQueueNode* node = nullptr;
                    while (!q.Pop(&node)) q.Wait();
                    return reinterpret_cast<Item*>(node);
                  });
}

long long locked_queue_run() {
  LockedQueue q;
  return transfer([&](Item* item) { q.Push(item); }, [&]() { return q.Pop(); });
}

void BM_NotifyQueue4x1(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(notify_queue_run());
  state.SetItemsProcessed(state.iterations() * kProducers * kPerProducer);
}

void BM_MutexDeque4x1(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(locked_queue_run());
  state.SetItemsProcessed(state.iterations() * kProducers * kPerProducer);
}

// Wall-clock time, because much of the work runs on the writer threads, which the main thread's
// CPU time would leave out.
BENCHMARK(BM_NotifyQueue4x1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MutexDeque4x1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  long long a = notify_queue_run();
  long long b = locked_queue_run();
  if (a != b) {
    std::fprintf(stderr, "the queues delivered different elements: %lld != %lld\n", a, b);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
