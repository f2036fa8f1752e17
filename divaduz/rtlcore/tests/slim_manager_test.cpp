/*
 * Drives the slim manager through the public block, pool, array, huge-array and arena calls. The
 * manager is fixed by the first run-time call of a process, so each scenario gets a process of its
 * own, sets the style there and only then makes that first call. Calls that must stop the program
 * go through one macro, which sets the style inside the dying process and matches the stop's
 * message. The array and arena cases check addresses and byte counts exactly, because callers can
 * see when a block moves.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "memmgr_internal.h"
#include "rtlcore/arena.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/pool.h"
#include "rtlcore/status.h"
#include "rtlcore/xar.h"
#include "test_support.h"
#include "testkit/env.h"

// Every test chooses the manager the way the system does: VRQ_MEMMGR_STYLE
// read by the run-time start, in a process where the run time has not
// started yet.

namespace {

using byte = unsigned char;

// Must run before the first run-time call of the process; once that call has started the run time,
// setting the variable no longer changes the manager.
void choose_slim() { zvt::env_set("VRQ_MEMMGR_STYLE", "slim"); }

// A fatal stop of the slim manager, in a freshly executed copy of the test
// program (a forked child would inherit the manager already chosen).
#define SLIM_EXPECT_FATAL(statement, text)                   \
  do {                                                       \
    ::zvt::DeathTestStyle slim_style("threadsafe");          \
    ZVT_EXPECT_FATAL(                                        \
        {                                                    \
          choose_slim();                                     \
          statement;                                         \
        },                                                   \
        text);                                               \
  } while (0)

}  // namespace

// The name is compared whole and with its case: "slim " with a trailing blank and "PURIFY" both
// leave the default manager in charge. The block check confirms the answer independently, since a
// 40-byte block belongs to a clump under the default manager and to none under the slim one.
TEST(SlimStyle, OnlyTheExactNamesChooseIt) {
  const struct {
    const char* style;
    int slim;
  } cases[] = {{"slim", 1}, {"purify", 1}, {"Slim", 0}, {" slim", 0}, {"slim ", 0}, {"", 0}, {"PURIFY", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    ZVT_IN_FRESH_PROCESS({
      zvt::env_set("VRQ_MEMMGR_STYLE", c.style);
      EXPECT_EQ(memmgr_is_slim(), c.slim);
      void* p = getmem(40);
      EXPECT_EQ(memmgr_block_clump(p) != nullptr, c.slim == 0);
      freemem(p);
    });
  }
}

// The slim manager keeps no statistics and no clumps, so these calls give fixed answers even while
// a 100-byte block is live. The outputs are preset to 9, and slot to a non-null address, so that a
// value the call wrote can be told from one it left alone. The user value is the exception, as it
// is really stored: setting 7 after 5 hands back 5. The callbacks count in static variables
// because a lambda that captures nothing is what converts to a plain function pointer.
TEST(SlimStyle, ConstantAnswers) {
  ZVT_IN_FRESH_PROCESS({
    choose_slim();
    EXPECT_EQ(memmgr_is_slim(), 1);
    long blocks = 9;
    size_t bytes = 9, overhead = 9, peak = 9;
    void* p = getmem(100);
    EXPECT_EQ(memmgr_statistics(&blocks, &bytes, &overhead, &peak), -1);
    EXPECT_EQ(blocks, 0);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(overhead, 0u);
    EXPECT_EQ(peak, 0u);
    blocks = 9;
    EXPECT_EQ(memmgr_statistics_ext(&blocks, nullptr, nullptr, nullptr, 1), -1);
    EXPECT_EQ(blocks, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(memmgr_print_statistics(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(memmgr_block_clump(p), nullptr);
    EXPECT_EQ(memmgr_current_clump(), nullptr);
    EXPECT_EQ(memmgr_default_clump(), nullptr);
    EXPECT_EQ(memmgr_clump_create(0, 0), nullptr);
    EXPECT_EQ(memmgr_check_pools(), 0);
    EXPECT_EQ(memmgr_out_of_memory_seen(), 0);
    EXPECT_EQ(memmgr_at_exit(), 0);
    EXPECT_EQ(memmgr_reserved65(), 2);
    EXPECT_EQ(memmgr_set_pool_mode(1, 1), 0);
    EXPECT_EQ(memmgr_set_pool_mode(1, 1), 0);
    memmgr_debug_ops** slot = reinterpret_cast<memmgr_debug_ops**>(&p);
    EXPECT_EQ(memmgr_debug_slot(nullptr, &slot), 0);
    EXPECT_EQ(slot, nullptr);
    static int visits = 0;
    memmgr_visit_clumps([](memmgr_clump*, int, void*) { ++visits; }, nullptr, 0);
    EXPECT_EQ(visits, 0);
    EXPECT_EQ(memmgr_user_value_get(), nullptr);
    EXPECT_EQ(memmgr_user_value_set(reinterpret_cast<void*>(5)), nullptr);
    EXPECT_EQ(memmgr_user_value_set(reinterpret_cast<void*>(7)), reinterpret_cast<void*>(5));
    EXPECT_EQ(memmgr_user_value_get(), reinterpret_cast<void*>(7));
    static int called = 0;
    EXPECT_EQ(memmgr_init_then([] { ++called; }), 0);
    EXPECT_EQ(called, 1);
    memmgr_register_size(100);
    memmgr_track_peak();
    memmgr_clump_trim();
    memmgr_clump_release();
    freemem(p);
  });
}

// Follows one block through its life. Ten bytes arrive zeroed and report size 10; growing them to
// 5000 keeps the ten 0x3C bytes and zeroes the other 4990. Size 0 gives a null pointer from getmem
// and from relocmem, and relocmem on null acts as an allocation. After relocmem(q, 0) the old
// pointer must not be used or freed again.
TEST(SlimStyle, BlocksAreHeapBlocks) {
  ZVT_IN_FRESH_PROCESS({
    choose_slim();
    EXPECT_EQ(getmem(0), nullptr);
    EXPECT_EQ(getmem_null(0), nullptr);
    auto* p = static_cast<byte*>(getmem(10));
    ASSERT_NE(p, nullptr);
    // The size asked, whatever the allocator below rounded it to.
    size_t usable = memmgr_block_size(p);
    EXPECT_EQ(usable, 10u);
    EXPECT_TRUE(all_bytes(p, usable, 0));
    EXPECT_EQ(memmgr_block_size(nullptr), 0u);
    std::memset(p, 0x3C, usable);
    EXPECT_EQ(relocmem(p, usable), p);  // the heap's size: unchanged
    auto* q = static_cast<byte*>(relocmem(p, 5000));
    EXPECT_TRUE(all_bytes(q, usable, 0x3C));
    EXPECT_TRUE(all_bytes(q + usable, 5000 - usable, 0));
    EXPECT_EQ(relocmem(q, 0), nullptr);
    void* r = relocmem(nullptr, 24);
    EXPECT_EQ(memmgr_block_size(r), 24u);
    freemem(r);
    freemem(nullptr);
    freemem_clear(nullptr);
    for (void* a : {getmem_align16(1), getmem_null_align16(1), memmgr_getmem(nullptr, 3),
                    memmgr_getmem_null(nullptr, 3), memmgr_clump_getmem(nullptr, 3), memmgr_getmem_nopool(nullptr, 3)}) {
      // The list is built before the loop body first runs, so all six blocks are live at once and
      // none can be a reuse of an earlier one.
      ASSERT_NE(a, nullptr);
      // The requests in the list are of 1 and of 3 bytes, so only the bound common to both is
      // checked.
      EXPECT_GE(memmgr_block_size(a), 1u);
      // Blocks from all these entry points go back through the same plain freemem.
      freemem(a);
    }
  });
}

TEST(SlimStyle, MisuseStops) {
  // Aligned to 16 and entered at offset 16, so the false pointer looks like a well-aligned block
  // and the bytes in front of it still lie inside the array. The stop then comes from the block
  // not being known, not from bad alignment.
  alignas(16) static byte not_a_block[64];
  SLIM_EXPECT_FATAL(relocmem(not_a_block + 16, 8), "^relocmem:  reloc on bad ptr\n");
  // 0x80000000 is 2147483648, one more than a signed 32-bit int can hold. relocmem words its
  // refusal differently from the getmem family below.
  SLIM_EXPECT_FATAL(relocmem(nullptr, size_t{0x80000000}), "^relocmem:  bad request\n");
  SLIM_EXPECT_FATAL(getmem(size_t{0x80000000}), "^getmem:  overmax request\n");
  // The message carries the name of the entry point that was called, so each variant is checked
  // for its own name.
  SLIM_EXPECT_FATAL(memmgr_getmem(nullptr, size_t{0x80000000}), "^memmgr_getmem:  overmax request\n");
  SLIM_EXPECT_FATAL(getmem_null(size_t{0x80000000}), "^getmem_null:  overmax request\n");
  // The null-returning variants stop as well: an oversized request is misuse, not a shortage of
  // memory to be answered with null.
  SLIM_EXPECT_FATAL(getmem_null_align16(size_t{0x80000000}), "^getmem_null_align16:  overmax request\n");
  SLIM_EXPECT_FATAL(freemem(not_a_block + 16), "");
  // The first freemem is valid; the second, on the same pointer, has to stop.
  SLIM_EXPECT_FATAL(
      {
        void* p = getmem(8);
        freemem(p);
        freemem(p);
      },
      "");
}

// Takes both kinds of pool through create, get, give back, reset and free. pool_freemem needs only
// the block, while the bpool calls are also given the pool; the clearing form takes the address of
// the pointer and sets it to null. The last check creates a pool of another element size, 8
// instead of 24, and still gets the freed entry's address, so a stale pool pointer may come to
// name a different pool.
TEST(SlimStyle, PoolTable) {
  ZVT_IN_FRESH_PROCESS({
    choose_slim();
    memmgr_pool* pool = pool_create(24, 0, 0);
    auto* s = static_cast<byte*>(pool_getmem(pool));
    EXPECT_GE(memmgr_block_size(s), 24u);
    EXPECT_TRUE(all_bytes(s, 24, 0));
    pool_freemem(s);
    pool_reset(pool);
    memmgr_bpool* bpool = bpool_create(16, 0, 0);
    void* b = bpool_getmem(bpool);
    void* c = bpool_getmem(bpool);
    bpool_freemem(bpool, b);
    bpool_freemem_clear(bpool, &c);
    EXPECT_EQ(c, nullptr);
    bpool_reset(bpool);
    bpool_free(bpool);
    // A freed entry is taken again first.
    pool_free(pool);
    EXPECT_EQ(pool_create(8, 0, 0), pool);
  });
}

// Element size 0, a freed pool and a pointer that was never a pool all stop. In the last case the
// marker is printed and flushed between the 500th and the 501st creation, so finding it shows that
// the first 500 succeeded and the stop came from the one after.
TEST(SlimStyle, PoolMisuseStops) {
  SLIM_EXPECT_FATAL(pool_create(0, 0, 0), "");
  SLIM_EXPECT_FATAL(
      {
        memmgr_pool* pool = pool_create(8, 0, 0);
        pool_free(pool);
        pool_getmem(pool);
      },
      "");
  // A non-null address that pool_create never returned.
  SLIM_EXPECT_FATAL(pool_getmem(reinterpret_cast<memmgr_pool*>(&choose_slim)), "");
  // 500 pools are all there is.
  SLIM_EXPECT_FATAL(
      {
        for (int i = 0; i < 500; ++i) pool_create(8, 0, 0);
        std::fputs("500 made\n", stdout);
        std::fflush(stdout);
        pool_create(8, 0, 0);
      },
      "500 made\n");
}

// A growth of 4 is asked for, yet the array reports 1, as this manager grows by exactly what is
// needed. The maximum is 2047984 / 24 = 85332 elements, and asking for one more is an overflow
// status rather than a stop. In the second half, replicating element 0 to index 60 and removing
// index 0 leaves 60 elements starting with fill 1; the insert at index 2 then lands at byte 2 * 24
// = 48.
TEST(SlimStyle, ArraysGrowExactly) {
  ZVT_IN_FRESH_PROCESS({
    choose_slim();
    void* array = xar_alloc(0, 24, 4);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(xar_count(&array), 0);
    EXPECT_EQ(xar_count_checked(&array), 0);
    int size = 0, growth = 0, count = -1, maximum = 0;
    xar_params(&array, &size, &growth, &count, &maximum);
    EXPECT_EQ(size, 24);
    EXPECT_EQ(growth, 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(maximum, 2047984 / 24);
    byte element[24];
    for (int i = 0; i < 60; ++i) {
      // Each element is filled with its own index, so the check after the loop finds lost, swapped
      // or overwritten elements across all the moves.
      std::memset(element, i, sizeof element);
      // Measured before the append, since the append itself uses up the room.
      int spare = xar_reserved_size(&array) - xar_count(&array);
      // Kept only to compare addresses; after a move it must not be read through.
      void* before = array;
      ASSERT_NE(xar_append(&array, 1, element), nullptr);
      if (spare == 0) {
        EXPECT_NE(array, before) << i;  // growth always moves
        EXPECT_EQ(xar_reserved_size(&array), xar_count(&array)) << i;  // and keeps no spare
      } else {
        // While there is spare room the append must stay in place, so pointers into the array
        // remain good.
        EXPECT_EQ(array, before) << i;
      }
    }
    for (int i = 0; i < 60; ++i) EXPECT_TRUE(all_bytes(static_cast<byte*>(array) + 24 * i, 24, static_cast<byte>(i)));
    EXPECT_EQ(xar_is_tail_clear(&array), 0);
    void* none = nullptr;
    EXPECT_EQ(xar_is_tail_clear(&none), 1);
    EXPECT_EQ(xar_count(&none), 0);
    EXPECT_EQ(xar_last(&none), nullptr);

    xar_replicate(&array, 0, 60);
    EXPECT_TRUE(all_bytes(static_cast<byte*>(array) + 24 * 60, 24, 0));
    xar_remove(&array, 0, 1);
    EXPECT_EQ(xar_count(&array), 60);
    EXPECT_TRUE(all_bytes(array, 24, 1));
    std::memset(element, 0xEE, sizeof element);
    xar_insert(&array, 2, 1, element);
    EXPECT_TRUE(all_bytes(static_cast<byte*>(array) + 48, 24, 0xEE));
    xar_resize(&array, 10);
    EXPECT_EQ(xar_count(&array), 10);
    EXPECT_EQ(xar_resize_w_check(&array, 2047984 / 24 + 1), BTK_E_OVERFLOW);
    EXPECT_EQ(xar_resize_w_check(&array, 12), BTK_E_OK);

    void* copy = xar_cpy(&array, nullptr);
    EXPECT_EQ(xar_count(&copy), 12);
    EXPECT_EQ(std::memcmp(copy, array, 12 * 24), 0);
    void* handed = nullptr;
    gxar_begin(&copy, &handed);  // hands the array itself over
    EXPECT_EQ(handed, copy);
    gxar_begin(&handed, nullptr);  // frees it and clears the pointer
    EXPECT_EQ(handed, nullptr);
    void* grown = xar_growth_begin(8);
    EXPECT_EQ(xar_count(&grown), 0);
    xar_free(&grown);
    xar_free(&array);
    EXPECT_EQ(array, nullptr);
  });
}

// The allocator below rounds blocks up by amounts that differ between
// builds and with what it held before; an array's capacity must not follow
// that rounding, or it grows in place in one build and moves in another.
TEST(SlimStyle, ArraysOfEveryElementSizeGrowExactly) {
  ZVT_IN_FRESH_PROCESS({
    choose_slim();
    for (int size : {1, 3, 8, 24, 100}) {
      // Names the element size in a failure message, since the checks below report only the count.
      SCOPED_TRACE(size);
      void* array = xar_alloc(0, size, 4);
      std::vector<byte> element(static_cast<size_t>(size), 0x5A);
      for (int count = 1; count <= 40; ++count) {
        void* before = array;
        ASSERT_NE(xar_append(&array, 1, element.data()), nullptr);
        // No spare is ever left over, so even the first append to the empty array has to move it.
        EXPECT_NE(array, before) << count;
        EXPECT_EQ(xar_reserved_size(&array), count) << count;
        // The array pointer lies 8 bytes into its block, behind the header. With 3-byte elements
        // and a count of 5 the block is 8 + 15 = 23 bytes, not rounded up.
        EXPECT_EQ(memmgr_block_size(static_cast<byte*>(array) - 8), 8u + static_cast<size_t>(count * size)) << count;
      }
      // Room made by a shrink is spare capacity: the array grows into it.
      xar_shrink(&array, 3);
      // The block still has room for 40 elements here, so the three appended next fit without a
      // move.
      void* before = array;
      ASSERT_NE(xar_append(&array, 3, nullptr), nullptr);
      EXPECT_EQ(array, before);
      EXPECT_EQ(xar_reserved_size(&array), 40);
      xar_free(&array);
    }
  });
}

TEST(SlimStyle, ArrayMisuseStops) {
  // The element size must be above 0 and fit in 16 bits; the next line tries 0x10000, the first
  // value that does not.
  SLIM_EXPECT_FATAL(xar_alloc(1, 0, 1), "^xar_alloc:  invalid request\n");
  SLIM_EXPECT_FATAL(xar_alloc(1, 0x10000, 1), "^xar_alloc:  invalid request\n");
  // 2047984 / 8 is 255998, so this asks for 255999 elements, or 2047992 bytes, 8 over the limit.
  SLIM_EXPECT_FATAL(xar_alloc(2047984 / 8 + 1, 8, 1), "^xar_alloc:  too big array\n");
  // The message names xar_alloc because the element size is checked there, on behalf of
  // xar_growth_begin.
  SLIM_EXPECT_FATAL(xar_growth_begin(0), "^xar_alloc:  invalid request\n");
  // The reading calls accept a null array, as xar_count answers 0 for it; the changing calls need
  // a real one, since a null array has no header to tell the element size.
  SLIM_EXPECT_FATAL(
      {
        void* none = nullptr;
        xar_extend(&none, 1);
      },
      "^xar_extend:  invalid xar\n");
  SLIM_EXPECT_FATAL(
      {
        void* none = nullptr;
        xar_append(&none, 1, nullptr);
      },
      "^xar_append:  invalid xar\n");
  // Even a resize to 0 stops here: this call reports an overflow by status, but not a missing
  // array.
  SLIM_EXPECT_FATAL(
      {
        void* none = nullptr;
        xar_resize_w_check(&none, 0);
      },
      "^xar_resize_w_check:  invalid xar\n");
  // The header sits directly in front of the first element. The message names xar_user_data_get
  // although xar_count was called.
  SLIM_EXPECT_FATAL(
      {
        void* array = xar_alloc(2, 4, 1);
        static_cast<xar_header*>(array)[-1].growth = 16;  // a default manager's header
        xar_count(&array);
      },
      "^xar_user_data_get:  invalid xar\n");
  // A source inside the array would move with it.
  SLIM_EXPECT_FATAL(
      {
        void* array = xar_alloc(4, 4, 1);
        xar_insert(&array, 3, 1, array);
      },
      "^xar_insert:  xarray may be relocated.\n");
  // The loop first uses up all spare room, so the insert would have to move the block. The source
  // is element 2, in the middle of the array, to show that the check covers more than its first
  // address.
  SLIM_EXPECT_FATAL(
      {
        void* array = xar_alloc(4, 4, 1);
        while (xar_reserved_size(&array) > xar_count(&array)) xar_extend(&array, 1);
        xar_insert(&array, 0, 1, static_cast<int*>(array) + 2);
      },
      "^xar_insert:  xarray may be relocated.\n");
}

// A page holds 2047984 / 4 = 511996 ints, so the 512996 values fill page 0 and put 1000 on page 1.
// Element 512003 is therefore index 7 of page 1. Removing the first 10 makes the value 10 * 3 = 30
// the new first one, and shrinking by 1000 leaves 511986.
TEST(SlimStyle, HugeArraysWorkThroughThePublicCalls) {
  ZVT_IN_FRESH_PROCESS({
    choose_slim();
    void* har = har_alloc(4, 16);
    const int per_page = 2047984 / 4;
    std::vector<int> values(per_page + 1000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i * 3);
    har_append(&har, static_cast<int>(values.size()), values.data());
    EXPECT_EQ(har_count(&har), static_cast<int>(values.size()));
    int page = -1, index = -1;
    auto* e = static_cast<int*>(har_access(&har, per_page + 7, &page, &index));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(*e, (per_page + 7) * 3);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(index, 7);
    har_remove(&har, 0, 10);
    EXPECT_EQ(*static_cast<int*>(har_access(&har, 0, nullptr, nullptr)), 30);
    har_shrink(&har, 1000);
    EXPECT_EQ(har_count(&har), per_page - 10);
    har_free(&har);
  });
}

// With 64-byte blocks, 5 bytes are rounded up to 8, so q lies 8 after p and 24 bytes are used.
// Releasing to q gives back q and what follows it, and the next request gets the same address. The
// 48 bytes do not fit into the 40 left, so a second block is opened: 24 + 48 = 72 used, 40 + 16 =
// 56 free. The report prints the free bytes of each block.
TEST(SlimStyle, Arenas) {
  ZVT_IN_FRESH_PROCESS({
    choose_slim();
    memmgr_arena* arena = memmgr_arena_create(nullptr, 64, 0);
    EXPECT_EQ(memmgr_arena_is_valid(arena), 1);
    alignas(16) byte junk[128] = {};
    EXPECT_EQ(memmgr_arena_is_valid(reinterpret_cast<memmgr_arena*>(junk)), 0);
    EXPECT_EQ(memmgr_arena_clump(arena), nullptr);
    EXPECT_EQ(memmgr_arena_is_unlocked(arena), 1);
    memmgr_arena_rebind(arena);
    auto* p = static_cast<byte*>(memmgr_arena_getmem(arena, 5));
    auto* q = static_cast<byte*>(memmgr_arena_getmem(arena, 16));
    EXPECT_EQ(q - p, 8);
    std::memset(q, 0x42, 16);
    memmgr_arena_release_to(arena, q);
    EXPECT_TRUE(all_bytes(q, 16, 0xFF));  // given back: filled for the checker
    EXPECT_EQ(memmgr_arena_getmem(arena, 16), q);
    EXPECT_TRUE(all_bytes(q, 16, 0));  // handed out: zeroed
    memmgr_arena_getmem(arena, 48);    // a second block, behind the first
    EXPECT_EQ(memmgr_arena_used(arena), 72u);
    testing::internal::CaptureStdout();
    int blocks = 0;
    size_t used = 0, free = 0;
    memmgr_arena_report(arena, &blocks, &used, &free, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "block 0: 40 / 64\nblock 1: 16 / 64\n");
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(used, 72u);
    EXPECT_EQ(free, 56u);
    memmgr_arena_reset(arena);
    EXPECT_EQ(memmgr_arena_used(arena), 0u);
    memmgr_arena_free(arena);
  });
}

// One byte more than the block size is refused; the arena does not open a larger block for it.
TEST(SlimStyle, ArenaMisuseStops) {
  SLIM_EXPECT_FATAL(
      {
        memmgr_arena* arena = memmgr_arena_create(nullptr, 64, 0);
        memmgr_arena_getmem(arena, 65);
      },
      "^memmgr_arena_getmem:  invalid request\n");
  // The pointer is on the stack, outside the arena's blocks, so there is no position to go back
  // to.
  SLIM_EXPECT_FATAL(
      {
        memmgr_arena* arena = memmgr_arena_create(nullptr, 64, 0);
        byte elsewhere[8];
        memmgr_arena_release_to(arena, elsewhere);
      },
      "^memmgr_arena_release_to:  invalid pointer\n");
}
