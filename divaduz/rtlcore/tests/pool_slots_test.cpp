#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "memmgr_internal.h"
#include "plat/thread.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/pool.h"
#include "test_support.h"

namespace {

using byte = unsigned char;

}  // namespace

// ---- fixed-slot pools -------------------------------------------------------

TEST(PoolSlots, SizeStrideCheckBytesAndReuse) {
  memmgr_pool* pool = pool_create(20, 0, 0);
  ASSERT_NE(pool, nullptr);
  auto* a = static_cast<byte*>(pool_getmem(pool));
  auto* b = static_cast<byte*>(pool_getmem(pool));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(b - a, 32);  // 24 usable bytes behind an 8-byte header
  EXPECT_EQ(memmgr_block_size(a), 24u);
  EXPECT_EQ(memmgr_block_clump(a), memmgr_default_clump());
  EXPECT_EQ(check_byte(a), 0x73);
  EXPECT_TRUE(all_bytes(a, 24, 0));
  std::memset(a, 0x11, 24);

  freemem(a);  // freemem knows a slot by its check byte
  EXPECT_EQ(check_byte(a), 0x95);
  EXPECT_TRUE(all_bytes(a, 24, 0xFF));
  ZVT_EXPECT_FATAL(pool_freemem(a), "^pool_freemem:  invalid pointer\n");
  ZVT_EXPECT_FATAL(freemem(a), "^freemem:  invalid pointer\n");

  void* again = pool_getmem(pool);  // the freed slot heads the free list
  EXPECT_EQ(again, a);
  EXPECT_TRUE(all_bytes(a, 24, 0));
  pool_freemem(again);
  pool_freemem(b);
  pool_freemem(nullptr);
  pool_free(pool);
}

TEST(PoolSlots, LargeSlotsAreFilledAtBothEndsOnly) {
  memmgr_pool* pool = pool_create(5000, 0, 0);
  auto* s = static_cast<byte*>(pool_getmem(pool));
  void* other = pool_getmem(pool);  // keeps the page in use
  ASSERT_NE(s, nullptr);
  std::memset(s, 0x11, 5000);
  pool_freemem(s);
  EXPECT_TRUE(all_bytes(s, 1000, 0xFF));
  EXPECT_TRUE(all_bytes(s + 1000, 3000, 0x11));
  EXPECT_TRUE(all_bytes(s + 4000, 1000, 0xFF));
  pool_freemem(other);
  pool_free(pool);
}

TEST(PoolSlots, DontZeroLeavesTheBytesAlone) {
  memmgr_pool* pool = pool_create(16, 0, MEMMGR_POOL_NO_ZERO);
  auto* a = static_cast<byte*>(pool_getmem(pool));
  std::memset(a, 0x22, 16);
  pool_freemem(a);
  EXPECT_TRUE(all_bytes(a, 16, 0x22));
  EXPECT_EQ(pool_getmem(pool), a);
  EXPECT_TRUE(all_bytes(a, 16, 0x22));
  pool_freemem(a);
  pool_free(pool);
}

TEST(PoolSlots, PagesWithFreeSlotsComeFirst) {
  // Four slots of 8 bytes to a page; a pool of its own page size gets its
  // first page at once, keeps one emptied page as its spare and its last
  // page for good.
  long before = live_blocks();
  memmgr_pool* pool = pool_create(8, 64, 0);
  EXPECT_EQ(pool->page_count, 1);
  std::vector<byte*> slots;
  for (int i = 0; i < 10; ++i) slots.push_back(static_cast<byte*>(pool_getmem(pool)));
  EXPECT_EQ(pool->page_count, 3);
  EXPECT_EQ(pool->first->first_free != 0, true);  // the third page, half used
  // A slot freed in a full page brings that page to the front.
  pool_freemem(slots[1]);
  EXPECT_EQ(pool_getmem(pool), slots[1]);
  pool_freemem(slots[0]);  // a page empties: it becomes the spare
  for (int i = 1; i < 4; ++i) pool_freemem(slots[i]);
  EXPECT_EQ(pool->page_count, 2);
  EXPECT_NE(pool->spare, nullptr);
  EXPECT_EQ(live_blocks(), before + 4);   // record, two pages, spare
  for (int i = 4; i < 8; ++i) pool_freemem(slots[i]);  // a spare is there: freed
  EXPECT_EQ(live_blocks(), before + 3);
  for (int i = 8; i < 10; ++i) pool_freemem(slots[i]);  // the only page stays, the spare goes
  EXPECT_EQ(pool->page_count, 1);
  EXPECT_EQ(pool->spare, nullptr);
  EXPECT_EQ(live_blocks(), before + 2);
  pool_free(pool);
  EXPECT_EQ(live_blocks(), before);
}

TEST(PoolSlots, AFreeSlotBehindAFullPageStops) {
  // Two slots to a page; four slots fill two pages.
  memmgr_pool* pool = pool_create(8, 32, 0);
  std::vector<void*> slots;
  for (int i = 0; i < 4; ++i) slots.push_back(pool_getmem(pool));
  ASSERT_EQ(pool->page_count, 2);
  ASSERT_EQ(pool->first->first_free, 0);
  // A page list whose second page claims a free slot is damaged.
  ZVT_EXPECT_FATAL(
      {
        pool->first->next->first_free = 4;
        pool_getmem(pool);
      },
      "^pool_getmem: should never have empty slots after full pages \\(MEMMGR_INFO\\)\n");
  for (void* s : slots) pool_freemem(s);
  pool_free(pool);
}

TEST(PoolSlots, ResetKeepsOneClearedPage) {
  long before = live_blocks();
  memmgr_pool* pool = pool_create(16, 256, 0);
  std::vector<byte*> slots;
  for (int i = 0; i < 40; ++i) {
    slots.push_back(static_cast<byte*>(pool_getmem(pool)));
    std::memset(slots.back(), 0x33, 16);
  }
  EXPECT_GT(pool->page_count, 1);
  pool_reset(pool);
  EXPECT_EQ(pool->page_count, 1);
  EXPECT_EQ(live_blocks(), before + 2);
  // The kept page is formatted again: its slots come in address order.
  auto* a = static_cast<byte*>(pool_getmem(pool));
  auto* b = static_cast<byte*>(pool_getmem(pool));
  EXPECT_EQ(b - a, 24);
  EXPECT_TRUE(all_bytes(a, 16, 0));
  pool_freemem(a);
  pool_freemem(b);
  pool_free(pool);
  EXPECT_EQ(live_blocks(), before);
}

TEST(PoolSlots, EmptyDefaultPagesServeTheClumpsOtherPools) {
  memmgr_clump* def = memmgr_default_clump();
  memmgr_pool* first = pool_create(20, 0, 0);
  void* a = pool_getmem(first);
  int cached = def->spare_count;  // earlier tests of this process may have left pages
  void* b = pool_getmem(first);
  void* c = pool_getmem(first);
  // Freed out of order, the page's free list runs b, c, a.
  pool_freemem(a);
  pool_freemem(c);
  pool_freemem(b);
  EXPECT_EQ(first->page_count, 0);
  ASSERT_EQ(def->spare_count, cached + 1);

  // Another pool of the same stride takes the page back as it is.
  memmgr_pool* same = pool_create(24, 0, 0);
  void* x = pool_getmem(same);
  EXPECT_EQ(x, b);
  EXPECT_EQ(def->spare_count, cached);
  EXPECT_EQ(memmgr_block_size(x), 24u);
  pool_freemem(x);
  ASSERT_EQ(def->spare_count, cached + 1);

  // A pool of another stride takes the newest page and formats it afresh.
  memmgr_pool* other = pool_create(100, 0, 0);
  auto* y = static_cast<byte*>(pool_getmem(other));
  auto* z = static_cast<byte*>(pool_getmem(other));
  EXPECT_EQ(def->spare_count, cached);
  EXPECT_EQ(z - y, 112);
  EXPECT_EQ(memmgr_block_size(y), 104u);
  pool_freemem(y);
  pool_freemem(z);
  pool_free(first);
  pool_free(same);
  pool_free(other);
}

TEST(PoolSlots, PageSizesKeepSixteenBitIndexes) {
  // Far more than 64 KiB of payload is cut down to what 16-bit indexes reach.
  memmgr_pool* big = pool_create(8, 4u << 20, 0);
  ASSERT_NE(big, nullptr);
  EXPECT_LE(big->page_bytes, size_t{65536} * 8);
  std::vector<void*> slots;
  for (size_t i = 0; i < big->payload / big->stride + 1; ++i) slots.push_back(pool_getmem(big));
  EXPECT_EQ(big->page_count, 2);
  for (void* s : slots) freemem(s);
  pool_free(big);
  // A slot larger than the payload gets a page that holds it.
  memmgr_pool* wide = pool_create(100000, 0, 0);
  ASSERT_NE(wide, nullptr);
  void* s = pool_getmem(wide);
  EXPECT_EQ(memmgr_block_size(s), 100000u);
  freemem(s);
  pool_free(wide);
  EXPECT_EQ(pool_create(size_t{1} << 20, 0, 0), nullptr);  // no page can index it
}

TEST(PoolSlots, AlignedPagesOnlyWithChecksOn) {
  memmgr_pool* plain = pool_create(24, 0, MEMMGR_POOL_ALIGNED);
  EXPECT_FALSE(plain->aligned);
  memmgr_set_checks(1);
  memmgr_pool* aligned = pool_create(24, 0, MEMMGR_POOL_ALIGNED);
  memmgr_set_checks(0);
  ASSERT_TRUE(aligned->aligned);
  void* s = pool_getmem(aligned);
  // The first slot starts at an 8 KiB mark.
  EXPECT_EQ((reinterpret_cast<uintptr_t>(s) - MEMMGR_SLOT_HEADER) % 8192, 0u);
  freemem(s);
  pool_free(plain);
  pool_free(aligned);
}

TEST(PoolSlots, ThreadBoundPoolHasNoLock) {
  memmgr_pool* bound = pool_create(16, 0, MEMMGR_POOL_BOUND);
  memmgr_pool* unlocked = pool_create(16, 0, MEMMGR_POOL_NO_LOCK);
  memmgr_pool* shared = pool_create(16, 0, 0);
  EXPECT_EQ(bound->lock, nullptr);
  EXPECT_EQ(bound->owner.load(), GetCurrentThreadId());
  EXPECT_EQ(unlocked->lock, nullptr);
  EXPECT_NE(shared->lock, nullptr);
  // A shared pool serves threads at once.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      std::vector<void*> mine;
      for (int i = 0; i < 2000; ++i) mine.push_back(pool_getmem(shared));
      for (void* p : mine) pool_freemem(p);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_LE(shared->page_count, 1);
  pool_free(bound);
  pool_free(unlocked);
  pool_free(shared);
}

// ---- block pools ------------------------------------------------------------

TEST(BlockPools, HeaderlessSlotsAndTheirGranularity) {
  memmgr_bpool* eight = bpool_create(12, 0, 0);
  memmgr_bpool* four = bpool_create(10, 0, MEMMGR_BPOOL_BY_FOUR);
  auto* a = static_cast<byte*>(bpool_getmem(eight));
  auto* b = static_cast<byte*>(bpool_getmem(eight));
  EXPECT_EQ(b - a, 16);
  auto* c = static_cast<byte*>(bpool_getmem(four));
  auto* d = static_cast<byte*>(bpool_getmem(four));
  EXPECT_EQ(d - c, 12);
  EXPECT_TRUE(all_bytes(a, 16, 0));
  std::memset(a, 0x44, 16);
  bpool_freemem(eight, a);
  EXPECT_TRUE(all_bytes(a + 4, 12, 0xFF));  // the first word links the free slots
  EXPECT_EQ(bpool_getmem(eight), a);
  EXPECT_TRUE(all_bytes(a, 16, 0));
  void* cleared = b;
  bpool_freemem_clear(eight, &cleared);
  EXPECT_EQ(cleared, nullptr);
  bpool_freemem_clear(eight, nullptr);

  alignas(16) byte outside[32] = {};
  ZVT_EXPECT_FATAL(bpool_freemem(eight, outside), "^bpool_freemem:  invalid pointer\n");
  ZVT_EXPECT_FATAL(bpool_freemem(eight, a + 4), "^bpool_freemem:  invalid pointer\n");
  bpool_freemem(eight, a);
  bpool_freemem(four, c);
  bpool_freemem(four, d);
  bpool_free(eight);
  bpool_free(four);
}

TEST(BlockPools, TheAddressTreeStaysShallow) {
  long before = live_blocks();
  // One slot to a page: every slot is a page of its own.
  memmgr_bpool* pool = bpool_create(8, 8, 0);
  constexpr int kPages = 1000;
  std::vector<void*> slots;
  for (int i = 0; i < kPages; ++i) slots.push_back(bpool_getmem(pool));
  EXPECT_EQ(live_blocks(), before + 1 + kPages);
  EXPECT_LE(memmgr_bpool_tree_height(pool), 11);  // bits of 1,000, plus one
  std::shuffle(slots.begin(), slots.end(), std::mt19937(7));
  for (int i = 0; i < kPages - 1; ++i) {
    bpool_freemem(pool, slots[i]);
    if (i % 97 == 0) {
      EXPECT_LE(memmgr_bpool_tree_height(pool), 11) << i;
    }
  }
  EXPECT_EQ(live_blocks(), before + 3);  // record, last page, spare
  bpool_freemem(pool, slots.back());     // the last page stays
  EXPECT_EQ(live_blocks(), before + 3);
  for (int i = 0; i < 5; ++i) slots[i] = bpool_getmem(pool);
  bpool_reset(pool);
  EXPECT_EQ(live_blocks(), before + 2);
  void* again = bpool_getmem(pool);
  EXPECT_NE(again, nullptr);
  bpool_freemem(pool, again);
  bpool_free(pool);
  EXPECT_EQ(live_blocks(), before);
}
