/*
 * Checks the Win32-style heap calls against both block sources, plus the handle and option checks
 * that do not depend on a source. The parameterised cases share one fixture that makes a private
 * heap before the body and destroys it afterwards, so blocks are compared within a single heap.
 * Contents are judged over the size HeapSize reports, which may exceed the size asked for.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "plat/error.h"
#include "plat/heap.h"

namespace {

// An empty range counts as matching, so callers that need at least one byte checked must establish
// the size themselves.
bool all_bytes(const void* p, SIZE_T n, unsigned char value) {
  auto* b = static_cast<const unsigned char*>(p);
  for (SIZE_T i = 0; i < n; ++i)
    if (b[i] != value) return false;
  return true;
}

// Every case runs on both block sources: a heap that handed a block to the
// wrong source's free or size would corrupt (and the sanitizers would stop).
struct HeapTest : ::testing::TestWithParam<plat::BlockSource> {
  // The initializer runs while the fixture is being built, before the test body. A failed creation
  // therefore shows up only where a body checks the handle or an allocation from it.
  HANDLE heap = plat::heap_create_on(GetParam(), 0, 0);
  ~HeapTest() override { HeapDestroy(heap); }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Sources, HeapTest,
                         ::testing::Values(plat::BlockSource::system, plat::BlockSource::mimalloc),
                         [](const ::testing::TestParamInfo<plat::BlockSource>& source) {
                           return source.param == plat::BlockSource::system ? "system" : "mimalloc";
                         });

TEST_P(HeapTest, ZeroedBlocksAreZeroUpToTheirUsableSize) {
  ASSERT_NE(heap, nullptr);
  for (SIZE_T n : {SIZE_T{1}, SIZE_T{24}, SIZE_T{100}, SIZE_T{70000}}) {
    void* p = HeapAlloc(heap, HEAP_ZERO_MEMORY, n);
    ASSERT_NE(p, nullptr);
    SIZE_T usable = HeapSize(heap, 0, p);
    EXPECT_GE(usable, n);
    // The check covers the slack past n too: a caller may use all that HeapSize reports, so
    // zeroing only the n requested bytes would not be enough.
    EXPECT_TRUE(all_bytes(p, usable, 0)) << n;
    EXPECT_TRUE(HeapFree(heap, 0, p));
  }
}

TEST_P(HeapTest, ZeroSizeGivesADistinctBlock) {
  void* a = HeapAlloc(heap, 0, 0);
  void* b = HeapAlloc(heap, 0, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  HeapFree(heap, 0, a);
  HeapFree(heap, 0, b);
}

TEST_P(HeapTest, ReAllocKeepsContentsAndZeroesTheGrowth) {
  auto* p = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 40));
  ASSERT_NE(p, nullptr);
  // Fills the slack as well as the 40 requested bytes. The later checks split the grown block at
  // old_usable, so a byte left at zero here would fail the 0xAB half.
  std::memset(p, 0xAB, HeapSize(heap, 0, p));
  SIZE_T old_usable = HeapSize(heap, 0, p);
  auto* q = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 5000));
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(all_bytes(q, old_usable, 0xAB));
  EXPECT_TRUE(all_bytes(q + old_usable, HeapSize(heap, 0, q) - old_usable, 0));
  // Size 0 keeps a live block rather than freeing it.
  void* r = HeapReAlloc(heap, 0, q, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(HeapFree(heap, 0, r));
}

TEST_P(HeapTest, InPlaceOnlyRefusesToMove) {
  void* p = HeapAlloc(heap, 0, 64);
  SIZE_T usable = HeapSize(heap, 0, p);
  // Asking for exactly the usable size needs no move, so the same pointer must come back; 4096
  // bytes more must be refused.
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, usable), p);
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, usable + 4096), nullptr);
  EXPECT_EQ(HeapSize(heap, 0, p), usable);  // still valid after the refusal
  EXPECT_EQ(HeapReAlloc(heap, 0, nullptr, 16), nullptr);
  HeapFree(heap, 0, p);
}

TEST_P(HeapTest, BlocksOutliveTheirThreadAndMoveBetweenThreads) {
  // The private heap is used from every thread: a block made on one thread
  // is resized and freed on others.
  void* p = nullptr;
  // Joining at once orders the write to p before the read below, so the threads take turns and
  // never overlap.
  std::thread([&] { p = HeapAlloc(heap, HEAP_ZERO_MEMORY, 200); }).join();
  ASSERT_NE(p, nullptr);
  std::memset(p, 0x5A, 200);
  void* q = nullptr;
  std::thread([&] { q = HeapReAlloc(heap, 0, p, 20000); }).join();
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(all_bytes(q, 200, 0x5A));
  BOOL freed = FALSE;
  std::thread([&] { freed = HeapFree(heap, 0, q); }).join();
  EXPECT_TRUE(freed);
}

TEST(Heap, BadHandlesAreRefused) {
  int not_a_heap = 0;
  EXPECT_EQ(HeapAlloc(&not_a_heap, 0, 16), nullptr);
  EXPECT_EQ(HeapAlloc(nullptr, 0, 16), nullptr);
  SetLastError(0);
  // The block is null, yet the call fails: the handle is judged first. With a real heap, freeing
  // null succeeds, as the next test shows.
  EXPECT_FALSE(HeapFree(&not_a_heap, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(HeapDestroy(&not_a_heap));
  EXPECT_EQ(HeapSize(&not_a_heap, 0, &not_a_heap), static_cast<SIZE_T>(-1));
}

TEST(Heap, CreateOptionsAndInformation) {
  SetLastError(0);
  // A nonzero maximum size is refused as unsupported, while the nonzero initial size used further
  // down is accepted.
  EXPECT_EQ(HeapCreate(0, 0, 1 << 20), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  EXPECT_EQ(HeapCreate(HEAP_GENERATE_EXCEPTIONS, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  HANDLE heap = HeapCreate(HEAP_NO_SERIALIZE, 0x20000, 0);
  ASSERT_NE(heap, nullptr);
  ULONG lfh = 2;
  EXPECT_TRUE(HeapSetInformation(heap, HeapCompatibilityInformation, &lfh, sizeof lfh));
  ULONG bad = 1;
  EXPECT_FALSE(HeapSetInformation(heap, HeapCompatibilityInformation, &bad, sizeof bad));
  EXPECT_FALSE(HeapSetInformation(heap, HeapEnableTerminationOnCorruption, nullptr, 0));
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
  HeapDestroy(heap);
}
