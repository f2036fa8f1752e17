// getmem/relocmem/freemem against glibc calloc/realloc/free, in one run:
//   small_random  blocks of 8 to 512 bytes allocated and freed in random order
//   growth        one block grown 16 bytes at a time from 16 bytes to 1 MB
//   handoff       four threads allocate, a fifth frees what they hand over
// "calloc_fill" adds the 0xFF fill the manager does on free to calloc/free,
// which prices the fill. The ratios (manager / glibc) are printed at the end.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "rtlcore/memmgr.h"

namespace {

struct Manager {
  static void* alloc(size_t n) { return getmem(n); }
  static void* grow(void* p, size_t old, size_t n) {
    (void)old;
    return relocmem(p, n);
  }
  static void release(void* p, size_t) { freemem(p); }
};

struct Glibc {
  static void* alloc(size_t n) { return std::calloc(1, n); }
  static void* grow(void* p, size_t old, size_t n) {
    auto* q = static_cast<unsigned char*>(std::realloc(p, n));
    if (q != nullptr && n > old) std::memset(q + old, 0, n - old);  // relocmem zeroes growth
    return q;
  }
  static void release(void* p, size_t) { std::free(p); }
};

// calloc/free plus the fill the manager does on free: blocks below 4,000
// bytes are filled whole.
struct GlibcFill : Glibc {
  static void release(void* p, size_t n) {
    std::memset(p, 0xFF, n);
    benchmark::DoNotOptimize(p);  // a fill right before free is otherwise dropped
    benchmark::ClobberMemory();
    std::free(p);
  }
};

// ---- small_random -----------------------------------------------------------

constexpr int kSlots = 4096;
constexpr int kOps = 1 << 16;

struct Op {
  int slot;
  unsigned size;
};

const std::vector<Op>& random_ops() {
  static const std::vector<Op> ops = [] {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> slot(0, kSlots - 1);
    std::uniform_int_distribution<unsigned> size(8, 512);
    std::vector<Op> v(kOps);
    for (Op& op : v) op = {slot(rng), size(rng)};
    return v;
  }();
  return ops;
}

template <typename A>
void small_random(benchmark::State& state) {
  const std::vector<Op>& ops = random_ops();
  std::vector<void*> slot(kSlots, nullptr);
  std::vector<unsigned> sizes(kSlots, 0);
  size_t i = 0;
  for (auto _ : state) {
    const Op& op = ops[i++ & (kOps - 1)];
    if (slot[op.slot] != nullptr) {
      A::release(slot[op.slot], sizes[op.slot]);
      slot[op.slot] = nullptr;
    } else {
      slot[op.slot] = A::alloc(op.size);
      sizes[op.slot] = op.size;
      benchmark::DoNotOptimize(slot[op.slot]);
    }
  }
  for (int s = 0; s < kSlots; ++s)
    if (slot[s] != nullptr) A::release(slot[s], sizes[s]);
  state.SetItemsProcessed(state.iterations());
}

// ---- growth -----------------------------------------------------------------

template <typename A>
void growth(benchmark::State& state) {
  for (auto _ : state) {
    size_t size = 16;
    void* p = A::alloc(size);
    while (size < (1u << 20)) {
      p = A::grow(p, size, size + 16);
      size += 16;
      benchmark::DoNotOptimize(p);
    }
    A::release(p, size);
  }
  state.SetItemsProcessed(state.iterations() * ((1 << 20) / 16));
}

// ---- handoff ----------------------------------------------------------------

constexpr int kProducers = 4;
constexpr int kPerProducer = 1 << 16;
constexpr int kBatch = 256;

struct Handoff {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::vector<void*>> batches;
  int producers_left = kProducers;
};

template <typename A>
void produce(Handoff& h, unsigned seed, bool own_clump) {
  if (own_clump) memmgr_current_clump();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<unsigned> size(8, 512);
  std::vector<void*> batch;
  batch.reserve(kBatch);
  for (int i = 0; i < kPerProducer; ++i) {
    batch.push_back(A::alloc(size(rng)));
    if (batch.size() == kBatch) {
      {
        std::lock_guard<std::mutex> lock(h.mutex);
        h.batches.push_back(std::move(batch));
      }
      h.ready.notify_one();
      batch.clear();
      batch.reserve(kBatch);
      // What the thread pool does after each job: free what others handed back.
      if (own_clump) memmgr_clump_trim();
    }
  }
  std::lock_guard<std::mutex> lock(h.mutex);
  if (!batch.empty()) h.batches.push_back(std::move(batch));
  --h.producers_left;
  h.ready.notify_one();
}

template <typename A>
void consume(Handoff& h) {
  for (;;) {
    std::vector<void*> batch;
    {
      std::unique_lock<std::mutex> lock(h.mutex);
      h.ready.wait(lock, [&] { return !h.batches.empty() || h.producers_left == 0; });
      if (h.batches.empty()) return;
      batch = std::move(h.batches.front());
      h.batches.pop_front();
    }
    for (void* p : batch) A::release(p, 0);
  }
}

template <typename A>
void handoff(benchmark::State& state) {
  constexpr bool manager = std::is_same_v<A, Manager>;
  for (auto _ : state) {
    Handoff h;
    std::thread consumer(consume<A>, std::ref(h));
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
      producers.emplace_back(produce<A>, std::ref(h), 100u + p, manager);
    for (std::thread& t : producers) t.join();
    consumer.join();
  }
  state.SetItemsProcessed(state.iterations() * kProducers * kPerProducer);
}

// Keeps each benchmark's median time per item for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "median" && run.counters.count("items_per_second") != 0)
        per_item[base_name(run.run_name.str())] = 1.0 / run.counters.at("items_per_second").value;
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> per_item;

 private:
  // "growth/relocmem/repeats:5" and the like: the first two parts.
  static std::string base_name(std::string name) {
    size_t first = name.find('/');
    size_t second = first == std::string::npos ? first : name.find('/', first + 1);
    if (second != std::string::npos) name.erase(second);
    return name;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Five repetitions each; the ratios use the medians, which a busy machine
  // disturbs less than single runs.
  auto add = [](const char* name, void (*fn)(benchmark::State&)) {
    return benchmark::RegisterBenchmark(name, fn)->Repetitions(5)->ReportAggregatesOnly(true);
  };
  add("small_random/getmem", small_random<Manager>);
  add("small_random/calloc", small_random<Glibc>);
  add("small_random/calloc_fill", small_random<GlibcFill>);
  add("growth/relocmem", growth<Manager>)->Unit(benchmark::kMillisecond);
  add("growth/realloc", growth<Glibc>)->Unit(benchmark::kMillisecond);
  add("handoff/getmem", handoff<Manager>)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
  add("handoff/calloc", handoff<Glibc>)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto ratio = [&](const char* name, const char* ours, const char* theirs) {
    auto a = reporter.per_item.find(ours);
    auto b = reporter.per_item.find(theirs);
    if (a == reporter.per_item.end() || b == reporter.per_item.end()) return;
    std::printf("ratio %-40s %.3f  (%s / %s)\n", name, a->second / b->second, ours, theirs);
  };
  std::printf("\nTime per item, manager over glibc (below 1 is faster):\n");
  ratio("small random blocks", "small_random/getmem", "small_random/calloc");
  ratio("small random blocks, glibc with the fill", "small_random/getmem", "small_random/calloc_fill");
  ratio("cost of the 0xFF fill on glibc", "small_random/calloc_fill", "small_random/calloc");
  ratio("growth 16 B to 1 MB", "growth/relocmem", "growth/realloc");
  ratio("four producers, one freeing thread", "handoff/getmem", "handoff/calloc");
  return 0;
}
