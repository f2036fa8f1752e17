#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "memmgr_internal.h"
#include "plat/thread.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/xar.h"
#include "test_support.h"

// Out-of-memory paths ask for sizes no heap has; under AddressSanitizer
// they must come back as null rather than stop the program.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

size_t header_of(const void* block) {
  return memmgr_block_clump(block) == nullptr ? 0
         : (static_cast<const unsigned char*>(block)[-4] & MEMMGR_HAS_CLUMP) != 0
             ? MEMMGR_CLUMP_HEADER
             : MEMMGR_MAIN_HEADER;
}

}  // namespace

TEST(Getmem, SizesRoundUpToEightAndAreZeroed) {
  EXPECT_EQ(getmem(0), nullptr);
  const struct {
    size_t ask, usable;
  } cases[] = {{1, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 24}, {100, 104}, {4093, 4096}};
  for (const auto& c : cases) {
    auto* p = static_cast<unsigned char*>(getmem(c.ask));
    ASSERT_NE(p, nullptr) << c.ask;
    EXPECT_EQ(memmgr_block_size(p), c.usable) << c.ask;
    EXPECT_TRUE(all_bytes(p, c.usable, 0)) << c.ask;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << c.ask;
    std::memset(p, 0x5A, c.usable);
    freemem(p);
  }
}

TEST(Getmem, EveryClumpKindKeepsSixteenByteAlignment) {
  memmgr_clump* shared = memmgr_clump_create(0, 0);
  ASSERT_NE(shared, nullptr);
  for (size_t n : {size_t{1}, size_t{24}, size_t{40}, size_t{1000}}) {
    void* a = memmgr_getmem(shared, n);
    void* b = getmem_align16(n);
    void* c = nullptr;
    std::thread([&] { c = memmgr_getmem(memmgr_current_clump(), n); }).join();
    for (void* p : {a, b, c}) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    freemem(a);
    freemem(b);
    freemem(c);
  }
}

TEST(Getmem, Align16VariantsUseTheDefaultClump) {
  void* p = getmem_align16(1);
  EXPECT_EQ(memmgr_block_size(p), 16u);
  EXPECT_EQ(memmgr_block_clump(p), memmgr_default_clump());
  void* q = getmem_null_align16(17);
  EXPECT_EQ(memmgr_block_size(q), 32u);
  EXPECT_EQ(getmem_null_align16(0), nullptr);
  freemem(p);
  freemem(q);
}

TEST(Freemem, NullAndClear) {
  freemem(nullptr);
  freemem_clear(nullptr);
  void* p = nullptr;
  freemem_clear(&p);
  EXPECT_EQ(p, nullptr);
  p = getmem(10);
  long before = live_blocks();
  freemem_clear(&p);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(live_blocks(), before - 1);
}

TEST(Freemem, FillsSmallBlocksWhollyWithFF) {
  memmgr_current_clump();
  auto* p = static_cast<unsigned char*>(getmem(100));
  std::memset(p, 0x11, 104);
  size_t header = header_of(p);
  HeapWatch watch;
  watch.keep_bytes = header + 104;
  freemem(p);
  ASSERT_EQ(watch.frees, 1);
  EXPECT_EQ(static_cast<unsigned char*>(watch.last_freed_raw) + header, p);
  EXPECT_TRUE(all_bytes(watch.last_freed.data(), header + 104, 0xFF));
  // A clump of another thread carries the longer header; it is filled too.
  std::thread([&] {
    memmgr_current_clump();
    auto* q = static_cast<unsigned char*>(getmem(100));
    EXPECT_EQ(header_of(q), MEMMGR_CLUMP_HEADER);
    watch.keep_bytes = MEMMGR_CLUMP_HEADER + 104;
    freemem(q);
    EXPECT_TRUE(all_bytes(watch.last_freed.data(), MEMMGR_CLUMP_HEADER + 104, 0xFF));
  }).join();
  EXPECT_EQ(watch.frees, 2);
}

TEST(Freemem, FillsOnlyTheEndsOfLargeBlocks) {
  auto* p = static_cast<unsigned char*>(getmem(10000));
  std::memset(p, 0x11, 10000);
  size_t header = header_of(p);
  HeapWatch watch;
  watch.keep_bytes = header + 10000;
  freemem(p);
  const unsigned char* raw = watch.last_freed.data();
  EXPECT_TRUE(all_bytes(raw, 1000, 0xFF));  // from the header on
  EXPECT_TRUE(all_bytes(raw + 1000, header + 9000 - 1000, 0x11));
  EXPECT_TRUE(all_bytes(raw + header + 9000, 1000, 0xFF));  // the data's last 1,000
}

TEST(Freemem, RefusesWhatIsNoBlock) {
  void* array = xar_alloc(2, 4, 1);
  ZVT_EXPECT_FATAL(freemem(array), "^freemem:  invalid pointer\n");
  xar_free(&array);
  alignas(16) unsigned char junk[64] = {};
  junk[32 - 4] = 0x49;
  ZVT_EXPECT_FATAL(freemem(junk + 32), "^freemem:  invalid pointer\n");
  ZVT_EXPECT_FATAL(relocmem(junk + 32, 8), "^relocmem:  invalid pointer\n");
}

TEST(Relocmem, SameRoundedSizeKeepsThePointer) {
  void* p = getmem(20);
  EXPECT_EQ(relocmem(p, 24), p);
  EXPECT_EQ(relocmem(p, 17), p);
  freemem(p);
}

TEST(Relocmem, GrowthIsZeroedAndContentsKept) {
  auto* p = static_cast<unsigned char*>(getmem(40));
  std::memset(p, 0x77, 40);
  p = static_cast<unsigned char*>(relocmem(p, 5000));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(memmgr_block_size(p), 5000u);
  EXPECT_TRUE(all_bytes(p, 40, 0x77));
  EXPECT_TRUE(all_bytes(p + 40, 5000 - 40, 0));
  p = static_cast<unsigned char*>(relocmem(p, 16));  // shrink
  EXPECT_TRUE(all_bytes(p, 16, 0x77));
  long before = live_blocks();
  EXPECT_EQ(relocmem(p, 0), nullptr);  // size 0 frees
  EXPECT_EQ(live_blocks(), before - 1);
  void* q = relocmem(nullptr, 10);  // a null block allocates
  EXPECT_EQ(memmgr_block_size(q), 16u);
  freemem(q);
}

// The owner remembers the room of the block it last resized on the heap so
// that growing within it asks the heap nothing; each road that gives the
// block back must forget it, or a block later placed at that address would
// be grown into room it lacks. A fresh process: debugging and size classes,
// which other tests switch on for good, close the short roads.
TEST(Relocmem, ABlockGivenBackIsForgotten) {
  ZVT_IN_FRESH_PROCESS({
    memmgr_clump* mine = memmgr_current_clump();
    const struct {
      const char* road;
      void (*give_back)(void* block);
    } roads[] = {
        {"own free", [](void* p) { freemem(p); }},
        // A watched heap sends freemem and relocmem down their long roads,
        // which call it.
        {"own free, heap watched",
         [](void* p) {
           HeapWatch watch;
           freemem(p);
           EXPECT_EQ(watch.frees, 1);
         }},
        {"resized, heap watched",
         [](void* p) {
           HeapWatch watch;
           watch.move_on_realloc = true;
           freemem(relocmem(p, 8000));
         }},
        {"foreign free, drained",
         [](void* p) {
           std::thread([p] { freemem(p); }).join();
           freemem(getmem(8));  // the owner's next free drains the queue
         }},
    };
    for (const auto& r : roads) {
      void* p = relocmem(getmem(24), 4000);
      ASSERT_EQ(mine->grown, p) << r.road;  // a move is always learnt
      r.give_back(p);
      EXPECT_EQ(mine->grown, nullptr) << r.road;
    }
  });
}

TEST(OutOfMemory, ReportingAndSilentVariants) {
  void* keep = getmem(64);
  std::memset(keep, 0x42, 64);
  {
    HeapWatch watch;
    watch.refuse = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(getmem(100), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " Serious error - out of virtual memory.\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(getmem_null(100), nullptr);
    EXPECT_EQ(memmgr_getmem_null(nullptr, 100), nullptr);
    EXPECT_EQ(getmem_null_align16(100), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // A failed resize leaves the old block as it was.
    testing::internal::CaptureStdout();
    EXPECT_EQ(relocmem(keep, 100000), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " Serious error - out of virtual memory.\n");
  }
  EXPECT_EQ(memmgr_block_size(keep), 64u);
  EXPECT_TRUE(all_bytes(static_cast<unsigned char*>(keep), 64, 0x42));
  EXPECT_EQ(memmgr_out_of_memory_seen(), 1);
  freemem(keep);

  // Requests no heap can serve, without any stand-in.
  testing::internal::CaptureStdout();
  EXPECT_EQ(getmem(SIZE_MAX), nullptr);
  EXPECT_EQ(getmem_null(size_t{1} << 60), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Serious error - out of virtual memory.\n");
}

TEST(CrossThread, AForeignFreeWaitsForTheOwnersNextFree) {
  memmgr_clump* mine = memmgr_current_clump();
  ASSERT_NE(mine, memmgr_default_clump());
  auto* block = static_cast<unsigned char*>(getmem(48));
  std::memset(block, 0x11, 48);
  void* other = getmem(48);
  EXPECT_EQ(memmgr_block_clump(block), mine);
  const size_t header = header_of(block);
  const long blocks = mine->blocks;
  const size_t bytes = mine->bytes;
  const size_t overhead = mine->bytes_overhead;
  HeapWatch watch;
  watch.keep_bytes = header + 48;
  std::thread([&] { freemem(block); }).join();
  EXPECT_EQ(watch.frees, 0);  // queued, not freed
  // Filled at once, header included, but still the owner's and counted.
  EXPECT_TRUE(all_bytes(block - header, header + 48, 0xFF));
  EXPECT_EQ(mine->blocks, blocks);
  EXPECT_EQ(mine->bytes, bytes);
  freemem(other);  // the owner's next free drains the queue
  EXPECT_EQ(watch.frees, 2);
  EXPECT_EQ(static_cast<unsigned char*>(watch.last_freed_raw) + header, block);
  EXPECT_TRUE(all_bytes(watch.last_freed.data(), header + 48, 0xFF));
  EXPECT_EQ(mine->blocks, blocks - 2);
  EXPECT_EQ(mine->bytes, bytes - 2 * 48);
  EXPECT_EQ(mine->bytes_overhead, overhead - 2 * (48 + header));
}

TEST(CrossThread, TrimDrainsOnlyAboveFourChunks) {
  memmgr_current_clump();
  const int n = 4 * MEMMGR_FFQ_CHUNK;
  std::vector<void*> blocks;
  for (int i = 0; i < n + 1; ++i) blocks.push_back(getmem(16));
  HeapWatch watch;
  std::thread([&] {
    for (int i = 0; i < n; ++i) freemem(blocks[i]);
  }).join();
  memmgr_clump_trim();  // four chunks: left queued
  EXPECT_EQ(watch.frees, 0);
  std::thread([&] { freemem(blocks[n]); }).join();  // a fifth chunk
  memmgr_clump_trim();
  // The blocks and the four chunks that held them beyond the first.
  EXPECT_EQ(watch.frees, n + 1 + 4);
}

TEST(CrossThread, ResizingAForeignBlockMovesItHome) {
  void* block = nullptr;
  memmgr_clump* theirs = nullptr;
  std::atomic<int> stage{0};
  std::thread owner([&] {
    theirs = memmgr_current_clump();
    block = getmem(32);
    std::memset(block, 0x33, 32);
    stage = 1;
    while (stage != 2) std::this_thread::yield();
    void* other = getmem(8);
    freemem(other);  // drains the queued old block
  });
  while (stage != 1) std::this_thread::yield();
  memmgr_clump* mine = memmgr_current_clump();
  auto* moved = static_cast<unsigned char*>(relocmem(block, 64));
  EXPECT_EQ(memmgr_block_clump(moved), mine);
  EXPECT_NE(mine, theirs);
  EXPECT_TRUE(all_bytes(moved, 32, 0x33));
  EXPECT_TRUE(all_bytes(moved + 32, 32, 0));
  stage = 2;
  owner.join();
  freemem(moved);
}

TEST(Clumps, ReleasedClumpIsReusedAndFreesAtOnce) {
  memmgr_current_clump();  // the run time starts on this thread, not on the worker
  memmgr_clump* first = nullptr;
  void* left_behind = nullptr;
  std::thread([&] {
    first = memmgr_current_clump();
    left_behind = getmem(100);  // the clump keeps it after the thread ends
  }).join();
  ASSERT_TRUE(first->released.load());
  // Nobody owns a released clump: a free goes straight to the heap.
  {
    HeapWatch watch;
    freemem(left_behind);
    EXPECT_EQ(watch.frees, 1);
  }
  memmgr_clump* second = nullptr;
  std::thread([&] { second = memmgr_current_clump(); }).join();
  EXPECT_EQ(second, first);
}

TEST(Clumps, ReleasedListPrefersTheFewestBytes) {
  ZVT_IN_FRESH_PROCESS({
    memmgr_current_clump();
    memmgr_clump* heavy = nullptr;
    memmgr_clump* light = nullptr;
    void* heavy_block = nullptr;
    void* light_block = nullptr;
    std::atomic<int> ready{0};
    // Both threads hold their clumps at the same time, so they get two.
    auto worker = [&](memmgr_clump** out, void** block, size_t bytes) {
      *out = memmgr_current_clump();
      *block = getmem(bytes);
      ++ready;
      while (ready < 2) std::this_thread::yield();
    };
    std::thread light_thread(worker, &light, &light_block, 100);
    std::thread heavy_thread(worker, &heavy, &heavy_block, 50000);
    heavy_thread.join();  // released first, but holds more
    light_thread.join();
    ASSERT_NE(heavy, light);
    memmgr_clump* next = nullptr;
    std::thread([&] { next = memmgr_current_clump(); }).join();
    EXPECT_EQ(next, light);
    freemem(heavy_block);
    freemem(light_block);
  });
}

TEST(Clumps, TheTableHoldsSixtyFourClumps) {
  ZVT_IN_FRESH_PROCESS({
    memmgr_current_clump();  // the main thread's clump: entry 1
    constexpr int kLive = MEMMGR_MAX_CLUMPS - 2;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<memmgr_clump*> got(kLive);
    std::vector<std::thread> threads;
    for (int i = 0; i < kLive; ++i)
      threads.emplace_back([&, i] {
        got[i] = memmgr_current_clump();
        ++ready;
        while (!go) std::this_thread::yield();
      });
    while (ready < kLive) std::this_thread::yield();
    memmgr_clump* extra = nullptr;
    std::thread([&] { extra = memmgr_current_clump(); }).join();
    go = true;
    for (std::thread& t : threads) t.join();
    for (memmgr_clump* c : got) EXPECT_NE(c, memmgr_default_clump());
    EXPECT_EQ(extra, memmgr_default_clump());
    // Released entries are not handed out again once the table was full.
    memmgr_clump* later = nullptr;
    std::thread([&] { later = memmgr_current_clump(); }).join();
    EXPECT_EQ(later, memmgr_default_clump());
  });
}

TEST(Clumps, ExplicitClumps) {
  memmgr_clump* shared = memmgr_clump_create(0, 0);
  void* a = memmgr_getmem(shared, 30);
  std::thread([&] { freemem(a); }).join();  // a locked clump frees at once
  memmgr_clump* bound = memmgr_clump_create(MEMMGR_CLUMP_BOUND | MEMMGR_CLUMP_NO_ZERO, 0);
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(bound->owner.load(), GetCurrentThreadId());
  void* b = memmgr_getmem(bound, 30);
  void* c = memmgr_getmem(bound, 30);
  HeapWatch watch;
  std::thread([&] { freemem(b); }).join();
  EXPECT_EQ(watch.frees, 0);
  freemem(c);  // its owner's free drains
  EXPECT_EQ(watch.frees, 2);
}

TEST(Clumps, VisitAndCurrent) {
  memmgr_clump* mine = memmgr_current_clump();
  EXPECT_EQ(memmgr_current_clump(), mine);
  struct Seen {
    bool default_clump = false;
    bool mine = false;
    memmgr_clump* self;
  } seen{false, false, mine};
  memmgr_visit_clumps(
      [](memmgr_clump* c, int index, void* user) {
        auto* s = static_cast<Seen*>(user);
        if (index == 0 && c == memmgr_default_clump()) s->default_clump = true;
        if (c == s->self) s->mine = true;
      },
      &seen, 1);
  EXPECT_TRUE(seen.default_clump);
  EXPECT_TRUE(seen.mine);
}

TEST(Statistics, CountsBlocksAndBytes) {
  memmgr_current_clump();
  long b0 = 0;
  size_t s0 = 0, o0 = 0, peak = 0;
  memmgr_statistics(&b0, &s0, &o0, &peak);
  void* p = getmem(100);
  long b1 = 0;
  size_t s1 = 0, o1 = 0;
  memmgr_statistics(&b1, &s1, &o1, nullptr);
  EXPECT_EQ(b1, b0 + 1);
  EXPECT_EQ(s1, s0 + 104);
  EXPECT_EQ(o1, o0 + 104 + header_of(p));
  p = relocmem(p, 200);
  memmgr_statistics(&b1, &s1, nullptr, nullptr);
  EXPECT_EQ(s1, s0 + 200);
  freemem(p);
  memmgr_statistics(&b1, &s1, &o1, nullptr);
  EXPECT_EQ(b1, b0);
  EXPECT_EQ(s1, s0);
  EXPECT_EQ(o1, o0);

  testing::internal::CaptureStdout();
  EXPECT_EQ(memmgr_print_statistics(), 0);
  std::string line = testing::internal::GetCapturedStdout();
  long blocks = -1, size = -1, overhead = -1, peak_size = -1;
  char end[3] = {};
  ASSERT_EQ(std::sscanf(line.c_str(), "%ld blocks;  Size: %ld; Overhead: %ld; Peak system size: %ld%2c",
                        &blocks, &size, &overhead, &peak_size, end),
            5)
      << line;
  EXPECT_STREQ(end, ".\n");
  EXPECT_EQ(blocks, b0);
  EXPECT_EQ(static_cast<size_t>(size), s0);
  EXPECT_EQ(static_cast<size_t>(overhead), o0 - s0);
}

namespace {
int g_peak_calls = 0;
}

TEST(Statistics, PeakAndItsHook) {
  memmgr_set_peak_hook([] { ++g_peak_calls; });
  memmgr_track_peak();
  size_t peak = 0;
  memmgr_statistics(nullptr, nullptr, nullptr, &peak);
  int calls = g_peak_calls;
  void* big = getmem(1 << 20);
  memmgr_track_peak();
  size_t higher = 0;
  memmgr_statistics(nullptr, nullptr, nullptr, &higher);
  EXPECT_GE(higher, peak + (1 << 20));
  EXPECT_EQ(g_peak_calls, calls + 1);
  freemem(big);
  memmgr_track_peak();  // lower: no new peak
  EXPECT_EQ(g_peak_calls, calls + 1);
  memmgr_set_peak_hook(nullptr);
}

namespace {
struct DebugLog {
  int allocs = 0;
  std::vector<uintptr_t> freed;
  std::vector<uintptr_t> resized;
} g_debug;
}  // namespace

TEST(DebugOps, TagsTravelWithTheBlock) {
  memmgr_clump* mine = memmgr_current_clump();
  memmgr_debug_ops** slot = nullptr;
  ASSERT_TRUE(memmgr_debug_slot(mine, &slot));
  ASSERT_EQ(slot, &mine->debug);
  static memmgr_debug_ops ops{};
  ops.on_alloc = [](void*, size_t, const char* label) -> uintptr_t {
    EXPECT_STREQ(label, "-");
    return static_cast<uintptr_t>(100 + g_debug.allocs++);
  };
  ops.on_free = [](uintptr_t tag) { g_debug.freed.push_back(tag); };
  ops.on_resize = [](uintptr_t tag, void*, size_t) { g_debug.resized.push_back(tag); };
  *slot = &ops;
  void* a = getmem(10);
  void* b = getmem(10);
  void* c = getmem(10);
  b = relocmem(b, 400);
  std::thread([&] { freemem(c); }).join();  // queued with its tag
  EXPECT_TRUE(g_debug.freed.empty());
  freemem(a);  // then drains c
  freemem(b);
  *slot = nullptr;
  EXPECT_EQ(g_debug.allocs, 3);
  EXPECT_EQ(g_debug.resized, (std::vector<uintptr_t>{101}));
  EXPECT_EQ(g_debug.freed, (std::vector<uintptr_t>{100, 102, 101}));
}

TEST(Slots, ConstantAnswersAndSecondEntries) {
  EXPECT_EQ(memmgr_is_slim(), 0);
  EXPECT_EQ(memmgr_at_exit(), 0);
  EXPECT_EQ(memmgr_reserved65(), 2);
  EXPECT_EQ(memmgr_user_value_set(reinterpret_cast<void*>(5)), nullptr);
  EXPECT_EQ(memmgr_user_value_get(), nullptr);
  EXPECT_EQ(memmgr_special_mode(), nullptr);
  memmgr_reserved61();
  memmgr_reserved62();
  memmgr_reserved89();
  static int called = 0;
  EXPECT_EQ(memmgr_init_then([] { ++called; }), 0);
  EXPECT_EQ(called, 1);

  // Slot n is the n-th pointer; second entries hold their first entry's function.
  auto* slots = reinterpret_cast<void* const*>(&btk_memory_table);
  EXPECT_EQ(slots[39], reinterpret_cast<void*>(btk_memory_table.getmem.get()));
  EXPECT_EQ(slots[74], slots[39]);
  EXPECT_EQ(slots[84], slots[45]);
  EXPECT_EQ(slots[19], slots[101]);
  EXPECT_EQ(slots[21], slots[103]);
  EXPECT_EQ(slots[22], slots[0]);
  EXPECT_EQ(slots[80], slots[41]);
  for (int i = 0; i < BTK_MEMTABLE_SLOTS; ++i) EXPECT_NE(slots[i], nullptr) << i;
}

TEST(Slots, AnInstallerReachesEveryCaller) {
  getmem(0);  // started
  static void* fake = reinterpret_cast<void*>(0x1234);
  auto saved = btk_memory_table.getmem.get();
  btk_memory_table.getmem.set([](size_t) { return fake; });
  EXPECT_EQ(getmem(8), fake);
  btk_memory_table.getmem.set(nullptr);  // ignored: a slot never holds null
  EXPECT_EQ(getmem(8), fake);
  btk_memory_table.getmem.set(saved);
  void* real = getmem(8);
  EXPECT_NE(real, fake);
  freemem(real);
}

TEST(Slots, PoolAndArenaSlotsShareTheirFirstEntries) {
  getmem(0);  // started
  auto* slots = reinterpret_cast<void* const*>(&btk_memory_table);
  EXPECT_EQ(slots[81], slots[83]);  // pool_getmem
  EXPECT_EQ(slots[87], slots[29]);  // memmgr_arena_create
  EXPECT_EQ(memmgr_arena_is_valid(nullptr), 1);
  EXPECT_EQ(memmgr_check_pools(), 0);
}

TEST(Strict, ChecksTurnSizeClassReportsIntoStops) {
  // Another thread's clump may not get a size class from this thread: a
  // report, and a large block instead; with the checks on, a stop.
  std::atomic<memmgr_clump*> theirs{nullptr};
  std::atomic<bool> done{false};
  std::thread owner([&] {
    theirs = memmgr_current_clump();
    while (!done) std::this_thread::yield();
  });
  while (theirs == nullptr) std::this_thread::yield();
  memmgr_set_pool_mode(1, 1);
  testing::internal::CaptureStdout();
  auto* block = static_cast<unsigned char*>(memmgr_getmem(theirs, 20));
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("memmgr_register_clump: thread mismatch "), std::string::npos) << said;
  ASSERT_NE(block, nullptr);
  EXPECT_NE(block[-4], MEMMGR_POOL_SLOT_MARK);
  EXPECT_EQ(memmgr_block_clump(block), theirs.load());
  ZVT_EXPECT_FATAL(
      {
        memmgr_set_checks(1);
        memmgr_getmem(theirs, 20);
      },
      "memmgr_register_clump: thread mismatch [0-9]+ != [0-9]+ \\(MEMMGR_INFO\\)\n");
  memmgr_set_pool_mode(0, 1);
  done = true;
  owner.join();
  freemem(block);
}
