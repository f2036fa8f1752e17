// getmem/relocmem/freemem against mimalloc, jemalloc and glibc, in one run:
//   small_random  blocks of 8 to 512 bytes allocated and freed in random order
//   growth        one block grown 16 bytes at a time from 16 bytes to 1 MB
//   handoff       four threads allocate, a fifth frees what they hand over
// The manager hands out cleared blocks and clears what a resize adds, so each
// rival does the same: mi_zalloc, mallocx with MALLOCX_ZERO, calloc, and a
// realloc followed by clearing the growth. "calloc_fill" adds the 0xFF fill
// the manager does on free to calloc/free, which prices the fill;
// "mimalloc_fill" adds the fill and a size header read back on free to
// mimalloc (in handoff the freeing thread fills and frees at once: it has
// no queue for the owner; in growth the header moves with the block).
//
// glibc runs with its default trim and mmap thresholds: the manager sets
// none, and below it mimalloc keeps freed memory by its own rules. Those
// rules are the same on every mimalloc row: the manager's start (its first
// call, in the checks main makes before timing) sets mimalloc's delay for
// giving freed spans back, for the whole process.
//
// jemalloc is reached through its own names only (mallocx, rallocx,
// dallocx): its library (like mimalloc's) also defines malloc and operator
// new, and the C and C++ libraries are linked first so that both stay
// glibc's; main checks that before timing.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <mimalloc.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "rtlcore/memmgr.h"
#include "testkit/bench_ratios.h"

extern "C" {
void* mallocx(size_t size, int flags);
void* rallocx(void* block, size_t size, int flags);
void dallocx(void* block, int flags);
size_t sallocx(const void* block, int flags);
}

namespace {

constexpr int kJemallocZero = 0x40;  // MALLOCX_ZERO

struct Manager {
  static constexpr const char* name = "getmem";
  static void* alloc(size_t n) { return getmem(n); }
  static void* grow(void* p, size_t, size_t n) { return relocmem(p, n); }
  static void release(void* p, size_t) { freemem(p); }
  static size_t usable(const void* p) { return memmgr_block_size(p); }
};

struct Mimalloc {
  static constexpr const char* name = "mimalloc";
  static void* alloc(size_t n) { return mi_zalloc(n); }
  static void* grow(void* p, size_t old, size_t n) {
    auto* q = static_cast<unsigned char*>(mi_realloc(p, n));
    if (q != nullptr && n > old) std::memset(q + old, 0, n - old);
    return q;
  }
  static void release(void* p, size_t) { mi_free(p); }
  static size_t usable(const void* p) { return mi_usable_size(p); }
};

// mimalloc doing no more than every manager block asks for, the cheapest
// way: the size rounded up to 8, a 16-byte header in front that holds it,
// only the caller's bytes cleared, the size read back on free (the block is
// cold by then) and the 0xFF fill of header and data; a resize moves the
// header with the block, keeps the size in it and clears the growth. Prices
// what the manager must do beyond mimalloc, apart from its own bookkeeping.
struct MimallocFill {
  static constexpr const char* name = "mimalloc_fill";
  static void* alloc(size_t n) {
    size_t rounded = ((n - 1) & ~size_t{7}) + 8;
    auto* raw = static_cast<unsigned char*>(mi_malloc(rounded + 16));
    std::memset(raw + 16, 0, rounded);
    std::memset(raw, 0, 8);
    std::memcpy(raw + 8, &rounded, sizeof rounded);
    return raw + 16;
  }
  static void* grow(void* p, size_t, size_t n) {
    auto* raw = static_cast<unsigned char*>(p) - 16;
    size_t old;
    std::memcpy(&old, raw + 8, sizeof old);
    const size_t rounded = ((n - 1) & ~size_t{7}) + 8;
    raw = static_cast<unsigned char*>(mi_realloc(raw, rounded + 16));
    if (raw == nullptr) return nullptr;
    std::memcpy(raw + 8, &rounded, sizeof rounded);
    if (rounded > old) std::memset(raw + 16 + old, 0, rounded - old);
    return raw + 16;
  }
  static void release(void* p, size_t) {
    auto* raw = static_cast<unsigned char*>(p) - 16;
    size_t rounded;
    std::memcpy(&rounded, raw + 8, sizeof rounded);
    std::memset(raw, 0xFF, rounded + 16);
    benchmark::DoNotOptimize(raw);
    benchmark::ClobberMemory();
    mi_free(raw);
  }
  static size_t usable(const void* p) {
    size_t n;
    std::memcpy(&n, static_cast<const unsigned char*>(p) - 8, sizeof n);
    return n;
  }
};

struct Jemalloc {
  static constexpr const char* name = "jemalloc";
  static void* alloc(size_t n) { return mallocx(n, kJemallocZero); }
  static void* grow(void* p, size_t old, size_t n) {
    auto* q = static_cast<unsigned char*>(rallocx(p, n, 0));
    if (q != nullptr && n > old) std::memset(q + old, 0, n - old);
    return q;
  }
  static void release(void* p, size_t) { dallocx(p, 0); }
  static size_t usable(const void* p) { return sallocx(p, 0); }
};

struct Glibc {
  static constexpr const char* name = "calloc";
  static void* alloc(size_t n) { return std::calloc(1, n); }
  static void* grow(void* p, size_t old, size_t n) {
    auto* q = static_cast<unsigned char*>(std::realloc(p, n));
    if (q != nullptr && n > old) std::memset(q + old, 0, n - old);
    return q;
  }
  static void release(void* p, size_t) { std::free(p); }
  static size_t usable(const void* p) { return malloc_usable_size(const_cast<void*>(p)); }
};

// calloc/free plus the fill the manager does on free: blocks below 4,000
// bytes are filled whole.
struct GlibcFill : Glibc {
  static constexpr const char* name = "calloc_fill";
  static void release(void* p, size_t n) {
    std::memset(p, 0xFF, n);
    benchmark::DoNotOptimize(p);  // a fill right before free is otherwise dropped
    benchmark::ClobberMemory();
    std::free(p);
  }
};

// ---- Checks made once before timing -----------------------------------------

bool g_failed = false;

void fail(const char* who, const char* what, size_t n) {
  std::fprintf(stderr, "check failed: %s: %s (%zu bytes)\n", who, what, n);
  g_failed = true;
}

bool all_bytes(const void* p, size_t n, unsigned char value) {
  auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != value) return false;
  return true;
}

// Blocks come cleared (also where a dirtied block was just freed) and hold at
// least their size; the manager's size is the request rounded up to 8.
template <typename A>
void check_blocks() {
  for (size_t n = 8; n <= 512; n += 7) {
    void* dirty = A::alloc(n);
    std::memset(dirty, 0xAB, n);
    A::release(dirty, n);
    void* p = A::alloc(n);
    if (p == nullptr || !all_bytes(p, n, 0)) fail(A::name, "block not cleared", n);
    size_t usable = A::usable(p);
    if (usable < n || (std::is_same_v<A, Manager> && usable != ((n + 7) & ~size_t{7})))
      fail(A::name, "wrong size", n);
    A::release(p, n);
  }
}

// One block grows 16 bytes at a time from 16 bytes to this size.
constexpr size_t kGrowthEnd = size_t{1} << 20;

// Growth keeps what was written and clears what it adds, over the steps
// the timed run takes (and, with other steps, over the manager's clearing
// of steps other than 16 bytes).
template <typename A>
void check_growth(size_t step = 16, size_t end = kGrowthEnd) {
  size_t size = step;
  auto* p = static_cast<unsigned char*>(A::alloc(size));
  std::memset(p, 0x11, size);
  // Marks run 1 to 255: none reads as cleared.
  auto next = [](unsigned char m) { return static_cast<unsigned char>(m == 255 ? 1 : m + 1); };
  unsigned char mark = 0;
  while (size < end) {
    p = static_cast<unsigned char*>(A::grow(p, size, size + step));
    if (p == nullptr || !all_bytes(p + size, step, 0)) fail(A::name, "growth not cleared", size);
    mark = next(mark);
    std::memset(p + size, mark, step);
    size += step;
  }
  mark = 0;
  for (size_t at = step; at < size; at += step)
    if (mark = next(mark); !all_bytes(p + at, step, mark)) {
      fail(A::name, "growth lost contents", at);
      break;
    }
  A::release(p, size);
}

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
    while (size < kGrowthEnd) {
      p = A::grow(p, size, size + 16);
      size += 16;
      benchmark::DoNotOptimize(p);
    }
    A::release(p, size);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kGrowthEnd / 16));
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
  bool verify = false;
  std::atomic<long> bad{0};
};

template <typename A>
void produce(Handoff& h, unsigned seed) {
  constexpr bool manager = std::is_same_v<A, Manager>;
  if (manager) memmgr_current_clump();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<unsigned> size(8, 512);
  std::vector<void*> batch;
  batch.reserve(kBatch);
  for (int i = 0; i < kPerProducer; ++i) {
    unsigned n = size(rng);
    void* p = A::alloc(n);
    if (h.verify) {
      // Cleared, then stamped with its size for the freeing thread.
      if (!all_bytes(p, n, 0)) h.bad.fetch_add(1);
      std::memcpy(p, &n, sizeof n);
    }
    batch.push_back(p);
    if (batch.size() == kBatch) {
      {
        std::lock_guard<std::mutex> lock(h.mutex);
        h.batches.push_back(std::move(batch));
      }
      h.ready.notify_one();
      batch.clear();
      batch.reserve(kBatch);
      // What the thread pool does after each job: free what others handed back.
      if (manager) memmgr_clump_trim();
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
    for (void* p : batch) {
      if (h.verify) {
        unsigned n;
        std::memcpy(&n, p, sizeof n);
        if (n < 8 || n > 512 || A::usable(p) < n) h.bad.fetch_add(1);
      }
      A::release(p, 0);
    }
  }
}

template <typename A>
long run_handoff(bool verify) {
  Handoff h;
  h.verify = verify;
  std::thread consumer(consume<A>, std::ref(h));
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) producers.emplace_back(produce<A>, std::ref(h), 100u + p);
  for (std::thread& t : producers) t.join();
  consumer.join();
  return h.bad.load();
}

template <typename A>
void handoff(benchmark::State& state) {
  for (auto _ : state) run_handoff<A>(false);
  state.SetItemsProcessed(state.iterations() * kProducers * kPerProducer);
}

template <typename A>
void check_all() {
  check_blocks<A>();
  check_growth<A>();
  for (size_t step : {8, 40, 1000}) check_growth<A>(step, 256 * 1024);
  if (run_handoff<A>(true) != 0) fail(A::name, "handed-over blocks not cleared or sized", 0);
}

// glibc's malloc counts its arena's bytes in use; an allocator that took
// the name of malloc or of operator new would leave the count alone.
bool malloc_is_glibc() {
  size_t before = mallinfo2().uordblks;
  void* p = std::malloc(4000);
  benchmark::DoNotOptimize(p);
  bool malloc_counted = mallinfo2().uordblks >= before + 4000;
  std::free(p);
  before = mallinfo2().uordblks;
  auto* q = new char[4000];
  benchmark::DoNotOptimize(q);
  bool new_counted = mallinfo2().uordblks >= before + 4000;
  delete[] q;
  return malloc_counted && new_counted;
}

// Repetitions short and many, interleaved at random between the rows
// (zvt::initialize_interleaved).
constexpr int kRepetitions = 15;
constexpr double kRepetitionTime = 0.1;  // seconds
constexpr int kHandoffRepetitions = 5;
constexpr double kHandoffTime = 0.5;  // seconds; each run starts five threads

void add_row(const std::string& name, void (*fn)(benchmark::State&)) {
  auto* b = benchmark::RegisterBenchmark(name.c_str(), fn);
  if (name.starts_with("handoff/")) {
    b->Repetitions(kHandoffRepetitions)->MinTime(kHandoffTime)->UseRealTime()->Unit(benchmark::kMillisecond);
  } else {
    b->Repetitions(kRepetitions)->MinTime(kRepetitionTime);
    if (name.starts_with("growth/")) b->Unit(benchmark::kMillisecond);
  }
}

template <typename A>
void add_all() {
  for (const char* what : {"small_random/", "growth/", "handoff/"}) {
    void (*fn)(benchmark::State&) = what[0] == 's' ? small_random<A> : what[0] == 'g' ? growth<A> : handoff<A>;
    add_row(what + std::string(A::name), fn);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!malloc_is_glibc()) {
    std::fprintf(stderr, "malloc or operator new is not glibc's: the glibc side would measure another allocator\n");
    return 1;
  }
  check_all<Manager>();
  check_all<Mimalloc>();
  check_all<Jemalloc>();
  check_all<Glibc>();
  check_blocks<MimallocFill>();
  check_growth<MimallocFill>();
  if (run_handoff<MimallocFill>(true) != 0) fail(MimallocFill::name, "handed-over blocks not cleared or sized", 0);
  check_blocks<GlibcFill>();
  if (g_failed) return 1;

  add_all<Manager>();
  add_all<Mimalloc>();
  add_all<Jemalloc>();
  add_all<Glibc>();
  add_row("small_random/calloc_fill", small_random<GlibcFill>);
  add_all<MimallocFill>();

  if (!zvt::initialize_interleaved(argc, argv)) return 1;
  // The table shows each row's aggregates; the ratios pair its repetitions
  // with the rival's, one by one (each repetition makes the same operations).
  zvt::RatioReporter reporter(false);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto ratio = [&](const std::string& ours, const std::string& theirs) {
    double r[3];
    if (!reporter.ratio(ours, theirs, r)) return;
    std::printf("ratio %-26s / %-26s %.3f (%.3f-%.3f)\n", ours.c_str(), theirs.c_str(), r[0], r[1], r[2]);
  };
  std::printf("\nTime per item, first over second (below 1 is faster; median, lowest-highest of the paired "
              "repetitions):\n");
  for (const char* what : {"small_random", "growth", "handoff"})
    for (const char* rival : {"mimalloc", "jemalloc", "calloc"})
      ratio(std::string(what) + "/getmem", std::string(what) + "/" + rival);
  ratio("small_random/getmem", "small_random/mimalloc_fill");
  ratio("small_random/mimalloc_fill", "small_random/mimalloc");
  ratio("growth/getmem", "growth/mimalloc_fill");
  ratio("growth/mimalloc_fill", "growth/mimalloc");
  ratio("handoff/getmem", "handoff/mimalloc_fill");
  ratio("handoff/mimalloc_fill", "handoff/mimalloc");
  ratio("small_random/getmem", "small_random/calloc_fill");
  ratio("small_random/calloc_fill", "small_random/calloc");
  return 0;
}
