/*
 * Checks a bump allocator from outside, through the addresses it returns, the bytes found there,
 * its used count and the number of live heap blocks. Each test creates an arena, takes pieces, may
 * release back to an earlier piece or reset, and frees the arena at the end. Most tests pass a
 * block size of 64, so a few small pieces fill a block and the moment a new one is needed can be
 * worked out by hand. The live block counts are compared with a value read before the arena
 * existed, so blocks held elsewhere do not disturb them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "memmgr_internal.h"
#include "rtlcore/arena.h"
#include "rtlcore/memmgr.h"
#include "test_support.h"

namespace {

using byte = unsigned char;

byte* take(memmgr_arena* arena, size_t n) { return static_cast<byte*>(memmgr_arena_getmem(arena, n)); }

}  // namespace

TEST(Arena, PiecesAreRoundedToEightAndZero) {
  memmgr_arena* arena = memmgr_arena_create(nullptr, 0, 0);
  ASSERT_NE(arena, nullptr);
  byte* p = take(arena, 5);
  byte* q = take(arena, 5);
  // Five bytes take up eight, so the second piece starts 8 after the first and the arena reports
  // 16 used, not 10. The padding has to be zero too, which is why 16 bytes are checked.
  EXPECT_EQ(q - p, 8);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
  EXPECT_TRUE(all_bytes(p, 16, 0));
  EXPECT_EQ(memmgr_arena_used(arena), 16u);
  EXPECT_EQ(memmgr_arena_getmem(arena, 0), nullptr);
  EXPECT_EQ(memmgr_arena_used(arena), 16u);
  memmgr_arena_free(arena);
}

TEST(Arena, ReleaseToHandsTheSameAddressOutAgainZeroed) {
  memmgr_arena* arena = memmgr_arena_create(nullptr, 0, 0);
  take(arena, 40);
  byte* p = take(arena, 24);
  std::memset(p, 0x5A, 24);
  byte* later = take(arena, 100);
  std::memset(later, 0x5B, 104);
  // Releasing to a piece gives back that piece and everything taken after it: 40 + 24 + 104 bytes
  // fall to the 40 in front of p.
  memmgr_arena_release_to(arena, p);
  EXPECT_EQ(memmgr_arena_used(arena), 40u);
  byte* again = take(arena, 24);
  EXPECT_EQ(again, p);
  // The check runs 104 bytes past the new piece, over memory released but not yet taken again, so
  // the whole released range must be clear.
  EXPECT_TRUE(all_bytes(again, 24 + 104, 0));
  memmgr_arena_free(arena);
}

TEST(Arena, DontZeroLeavesReleasedBytes) {
  memmgr_arena* arena = memmgr_arena_create(nullptr, 0, MEMMGR_ARENA_NO_ZERO);
  byte* p = take(arena, 16);
  std::memset(p, 0x66, 16);
  memmgr_arena_release_to(arena, p);
  EXPECT_EQ(take(arena, 16), p);
  EXPECT_TRUE(all_bytes(p, 16, 0x66));
  memmgr_arena_free(arena);
}

TEST(Arena, ASpareBlockServesConsecutiveMemory) {
  long before = live_blocks();
  memmgr_arena* arena = memmgr_arena_create(nullptr, 64, 0);
  std::vector<byte*> first;
  // Eight pieces of 8 bytes fill the 64-byte block exactly; the ninth cannot fit and forces a
  // second block.
  for (int i = 0; i < 8; ++i) first.push_back(take(arena, 8));  // block 1 full
  byte* second = take(arena, 8);                                   // block 2
  EXPECT_TRUE(second < first[0] || second >= first[7] + 8);
  EXPECT_EQ(memmgr_arena_used(arena), 72u);
  // Two of the three are the blocks for pieces; the third belongs to the arena and is there
  // however few pieces are taken.
  EXPECT_EQ(live_blocks(), before + 3);

  // Back into block 1: block 2 is emptied and kept as the spare.
  memmgr_arena_release_to(arena, first[5]);
  // Five pieces of 8 remain in front of first[5]. The live count does not fall, because the
  // emptied block is held back for reuse.
  EXPECT_EQ(memmgr_arena_used(arena), 40u);
  EXPECT_EQ(live_blocks(), before + 3);
  for (int i = 5; i < 8; ++i) EXPECT_EQ(take(arena, 8), first[i]);
  byte* a = take(arena, 40);  // does not fit block 1: the spare takes it
  byte* b = take(arena, 24);
  EXPECT_EQ(a, second);
  EXPECT_EQ(b, a + 40);
  EXPECT_TRUE(all_bytes(a, 64, 0));
  // Block 1 is full again with 64 bytes, and 40 + 24 fill the spare to its last byte, so the next
  // piece has no room in either.
  EXPECT_EQ(memmgr_arena_used(arena), 128u);
  EXPECT_EQ(live_blocks(), before + 3);
  take(arena, 8);  // no spare any more: a new block
  EXPECT_EQ(live_blocks(), before + 4);
  memmgr_arena_free(arena);
  EXPECT_EQ(live_blocks(), before);
}

TEST(Arena, NewBlocksBecomeCurrentOnlyWhenTheyKeepMore) {
  for (int flags : {0, MEMMGR_ARENA_NEW_CURRENT}) {
    SCOPED_TRACE(flags);
    memmgr_arena* arena = memmgr_arena_create(nullptr, 64, flags);
    byte* p = take(arena, 56);  // 8 bytes left
    // The old block has 8 bytes left and the new one 0 after this piece. With no flags the block
    // with more room stays current; with the flag the new block takes over although it is full.
    take(arena, 64);            // a new block that keeps nothing
    byte* r = take(arena, 8);
    if (flags == 0) {
      EXPECT_EQ(r, p + 56);  // the old block is still current
    } else {
      EXPECT_NE(r, p + 56);
    }
    // Used counts the pieces handed out, 56 + 64 + 8, and not the 8 bytes skipped at the end of
    // the old block.
    EXPECT_EQ(memmgr_arena_used(arena), 128u);
    memmgr_arena_free(arena);
  }
}

TEST(Arena, OversizePiecesNeedTheirFlag) {
  memmgr_arena* strict = memmgr_arena_create(nullptr, 64, 0);
  // One byte more than the block size is enough to be refused; without the flag such a request is
  // fatal and does not return null.
  ZVT_EXPECT_FATAL(memmgr_arena_getmem(strict, 65), "^memmgr_arena_getmem:  invalid request\n");
  memmgr_arena* roomy = memmgr_arena_create(nullptr, 64, MEMMGR_ARENA_OVERSIZE);
  byte* big = take(roomy, 1000);
  ASSERT_NE(big, nullptr);
  EXPECT_TRUE(all_bytes(big, 1000, 0));
  EXPECT_EQ(memmgr_arena_used(roomy), 1000u);
  memmgr_arena_free(strict);
  memmgr_arena_free(roomy);
}

TEST(Arena, ReleaseToAnAddressInNoBlockStops) {
  memmgr_arena* arena = memmgr_arena_create(nullptr, 0, 0);
  take(arena, 8);
  byte elsewhere[8];
  ZVT_EXPECT_FATAL(memmgr_arena_release_to(arena, elsewhere), "^memmgr_arena_release_to:  invalid pointer\n");
  memmgr_arena_free(arena);
}

TEST(Arena, ResetKeepsTheOldestBlock) {
  long before = live_blocks();
  memmgr_arena* arena = memmgr_arena_create(nullptr, 64, 0);
  byte* first = take(arena, 8);
  // 30 pieces of 16 bytes plus the first 8 need eight blocks: three pieces fit behind the first
  // one, then four in each further block.
  for (int i = 0; i < 30; ++i) std::memset(take(arena, 16), 0x77, 16);
  EXPECT_GT(live_blocks(), before + 3);
  memmgr_arena_reset(arena);
  EXPECT_EQ(live_blocks(), before + 2);
  EXPECT_EQ(memmgr_arena_used(arena), 0u);
  // Asking for the full 64 bytes shows that the kept block is empty from its start, and that the
  // 0x77 bytes written into it are gone.
  byte* again = take(arena, 64);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(all_bytes(again, 64, 0));
  memmgr_arena_free(arena);
  EXPECT_EQ(live_blocks(), before);
}

TEST(Arena, ClumpsLocksAndTheQuietSlots) {
  memmgr_clump* mine = memmgr_current_clump();
  memmgr_arena* shared = memmgr_arena_create(nullptr, 0, 0);
  memmgr_arena* bound = memmgr_arena_create(nullptr, 0, MEMMGR_ARENA_BOUND);
  // The thread's own clump has no locks: only a bound arena may use it.
  EXPECT_EQ(memmgr_arena_clump(shared), memmgr_default_clump());
  EXPECT_EQ(memmgr_arena_clump(bound), mine);
  EXPECT_EQ(memmgr_arena_is_unlocked(shared), 0);
  EXPECT_EQ(memmgr_arena_is_unlocked(bound), 1);
  EXPECT_EQ(memmgr_arena_clump(nullptr), nullptr);
  EXPECT_EQ(memmgr_arena_is_valid(shared), 1);
  // -7 is a marker: it must survive the call, which shows that the report leaves its output alone.
  int blocks = -7;
  memmgr_arena_report(shared, &blocks, nullptr, nullptr, 1);
  EXPECT_EQ(blocks, -7);
  memmgr_arena_rebind(bound);
  // A locked arena serves threads at once.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) std::memset(take(shared, 24), 0x12, 24);
    });
  for (std::thread& t : threads) t.join();
  // The total is read after all threads have joined. An update lost between two threads would
  // leave it below 96,000.
  EXPECT_EQ(memmgr_arena_used(shared), 4u * 1000 * 24);
  memmgr_arena_free(shared);
  memmgr_arena_free(bound);
}
