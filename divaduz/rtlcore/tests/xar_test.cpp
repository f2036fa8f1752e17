#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "rtlcore/memmgr.h"
#include "rtlcore/status.h"
#include "rtlcore/xar.h"
#include "test_support.h"

namespace {

int growth_of(void* array_address) {
  int growth = -1;
  xar_params(array_address, nullptr, &growth, nullptr, nullptr);
  return growth;
}

std::vector<int> contents(int* a) {
  return std::vector<int>(a, a + xar_count(&a));
}

}  // namespace

TEST(Xar, AllocationEdgeCases) {
  EXPECT_EQ(xar_alloc(0, 12, 0), nullptr);
  void* a = xar_alloc(0, 12, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(xar_count(&a), 0);
  EXPECT_EQ(xar_reserved_size(&a), 1);  // room for one element
  EXPECT_EQ(xar_last(&a), nullptr);
  xar_free(&a);
  EXPECT_EQ(a, nullptr);
  xar_free(&a);  // null does nothing
  void* none = nullptr;
  EXPECT_EQ(xar_count(&none), 0);
  EXPECT_EQ(xar_count_checked(&none), 0);
  EXPECT_EQ(xar_reserved_size(&none), 0);
  EXPECT_EQ(xar_is_tail_clear(&none), 1);

  ZVT_EXPECT_FATAL(xar_alloc(-1, 4, 1), "^xar_alloc:  invalid request\n");
  ZVT_EXPECT_FATAL(xar_alloc(1, 0, 1), "^xar_alloc:  invalid request\n");
  ZVT_EXPECT_FATAL(xar_alloc(1, 70000, 1), "^xar_alloc:  invalid request\n");
  ZVT_EXPECT_FATAL(xar_alloc(1, 4, 0), "^xar_alloc:  invalid request\n");
  ZVT_EXPECT_FATAL(xar_alloc(0x40000001, 4, 1), "^xar_alloc:  too large\n");
}

TEST(Xar, HeaderLayoutIsExact) {
  auto* a = static_cast<unsigned char*>(xar_alloc(3, 0x1234, 7));
  const unsigned char* h = a - 8;
  EXPECT_EQ(h[0], 3);
  EXPECT_EQ(h[1] | h[2] | h[3], 0);
  EXPECT_EQ(h[4], 'I');
  EXPECT_EQ(h[5], 7);
  EXPECT_EQ(h[6], 0x34);
  EXPECT_EQ(h[7], 0x12);
  EXPECT_GE(memmgr_block_size(h), 8u + 3 * 0x1234);
  int size = 0, growth = 0, count = 0, maximum = 0;
  xar_params(&a, &size, &growth, &count, &maximum);
  EXPECT_EQ(size, 0x1234);
  EXPECT_EQ(growth, 7);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(maximum, 2047984 / 0x1234);
  xar_free(&a);
  EXPECT_EQ(xar_max_count(16), 127999);
  EXPECT_EQ(xar_max_count(8), 255998);
  EXPECT_EQ(xar_max_count(0), 0);
}

TEST(Xar, GrowthStepSequence) {
  int* a = static_cast<int*>(xar_alloc(0, 4, 16));
  std::vector<int> steps{growth_of(&a)};
  int reserved = xar_reserved_size(&a);
  for (int i = 0; i < 20000; ++i) {
    int count_before = xar_count(&a);
    *static_cast<int*>(xar_extend(&a, 1)) = i;
    int now = xar_reserved_size(&a);
    if (now != reserved) {
      // The block is enlarged only when it is full.
      EXPECT_EQ(count_before, reserved) << i;
      if (steps.back() == 131) {
        // From 131 on, each enlargement adds an eighth of the bytes.
        EXPECT_NEAR(now, reserved + reserved / 8, 2) << i;
      }
      reserved = now;
      if (growth_of(&a) != steps.back()) steps.push_back(growth_of(&a));
    }
  }
  EXPECT_EQ(steps, (std::vector<int>{16, 19, 22, 25, 29, 33, 38, 43, 49, 56, 64, 73, 83, 94, 106,
                                     120, 131}));
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(a[i], i);
  EXPECT_EQ(xar_is_tail_clear(&a), 0);
  xar_free(&a);
}

TEST(Xar, GrowthRequestsAboveTheRange) {
  void* a = xar_alloc(1, 8, 200);
  EXPECT_EQ(growth_of(&a), 120);
  xar_free(&a);
  // 130: each enlargement adds a quarter of the bytes.
  void* b = xar_alloc(64, 8, 130);
  int reserved = xar_reserved_size(&b);
  xar_extend(&b, reserved - xar_count(&b) + 1);
  EXPECT_EQ(xar_reserved_size(&b), reserved + reserved / 4);
  EXPECT_EQ(growth_of(&b), 130);
  xar_free(&b);
}

TEST(Xar, ShrinkZeroesAndTailClear) {
  int* a = static_cast<int*>(xar_alloc(5, 4, 4));
  for (int i = 0; i < 5; ++i) a[i] = i + 1;
  EXPECT_EQ(xar_shrink(&a, 5), nullptr);
  EXPECT_EQ(xar_count(&a), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a[i], 0);
  EXPECT_EQ(xar_is_tail_clear(&a), 0);
  xar_resize(&a, 3);
  a[2] = 9;
  EXPECT_EQ(*static_cast<int*>(xar_shrink(&a, 1)), 0);  // new last is element 1
  EXPECT_EQ(a[2], 0);
  a[2] = 1;  // a stray byte behind the last element
  EXPECT_EQ(xar_is_tail_clear(&a), 1);
  a[2] = 0;
  EXPECT_EQ(xar_shrink(&a, 0), &a[1]);
  ZVT_EXPECT_FATAL(xar_shrink(&a, 3), "^xar_shrink:  invalid request\n");
  xar_free(&a);
  int junk[4] = {0, 0, 0, 0};
  int* fake = junk + 2;
  EXPECT_EQ(xar_is_tail_clear(&fake), 1);
  EXPECT_EQ(xar_count_checked(&fake), -1);
}

TEST(Xar, CountOfANonArrayStopsTheProcess) {
  int junk[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int* fake = junk + 2;
  ZVT_EXPECT_FATAL(xar_count(&fake), "^xar_count:  invalid xar\n$");
  ZVT_EXPECT_FATAL(xar_extend(&fake, 1), "^xar_extend:  invalid xar\n$");
}

TEST(Xar, ResizeWithCheckAtTheNominalMaximum) {
  double* a = static_cast<double*>(xar_alloc(4, 8, 1));
  for (int i = 0; i < 4; ++i) a[i] = i + 0.5;
  EXPECT_EQ(xar_resize_w_check(&a, 255999), BTK_E_OVERFLOW);
  EXPECT_EQ(xar_count(&a), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], i + 0.5);
  double* before = a;
  EXPECT_EQ(a, before);
  EXPECT_EQ(xar_resize_w_check(&a, 255998), BTK_E_OK);
  EXPECT_EQ(xar_count(&a), 255998);
  EXPECT_EQ(a[3], 3.5);
  EXPECT_EQ(a[255997], 0.0);
  EXPECT_EQ(xar_resize_w_check(&a, 2), BTK_E_OK);
  EXPECT_EQ(xar_count(&a), 2);
  xar_free(&a);
}

TEST(Xar, ResizeWithCheckReportsOutOfMemory) {
  void* a = xar_alloc(1, 8, 1);
  HeapWatch watch;
  watch.refuse = true;
  testing::internal::CaptureStdout();
  EXPECT_EQ(xar_resize_w_check(&a, 1000), BTK_E_NO_MEMORY);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(xar_count(&a), 1);
  watch.refuse = false;
  xar_free(&a);
}

TEST(Xar, SizesAreComputedInSixtyFourBits) {
  HeapWatch watch;
  watch.refuse = true;
  // 0x40000000 elements of 65,535 bytes: far beyond 32 bits, not wrapped.
  testing::internal::CaptureStdout();
  EXPECT_EQ(xar_alloc(0x40000000, 65535, 1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "xar_alloc:  out of memory\n");
  EXPECT_GE(watch.last_request, uint64_t{0x40000000} * 65535);

  watch.refuse = false;
  void* a = xar_alloc(1, 65535, 1);
  ASSERT_NE(a, nullptr);
  std::memset(a, 0x5C, 65535);
  watch.refuse = true;
  testing::internal::CaptureStdout();
  EXPECT_EQ(xar_extend(&a, 0x3FFFFFFF), nullptr);
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("xar_extend:  out of memory\n"), std::string::npos) << said;
  EXPECT_GE(watch.last_request, uint64_t{0x40000000} * 65535);
  EXPECT_EQ(xar_count(&a), 1);
  EXPECT_EQ(static_cast<unsigned char*>(a)[65534], 0x5C);
  // Beyond 0x40000000 elements the count itself is refused.
  testing::internal::CaptureStdout();
  EXPECT_EQ(xar_extend(&a, 0x40000000), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "xar_extend:  too large\n");
  watch.refuse = false;
  xar_free(&a);
}

TEST(Xar, AppendFromInsideItselfCopiesFromTheGrownArray) {
  int* a = static_cast<int*>(xar_alloc(0, 4, 1));
  for (int i = 0; i < 5; ++i) *static_cast<int*>(xar_extend(&a, 1)) = 10 + i;
  while (xar_count(&a) < xar_reserved_size(&a)) *static_cast<int*>(xar_extend(&a, 1)) = 99;
  int count = xar_count(&a);
  int* old_block = a;
  HeapWatch watch;
  watch.move_on_realloc = true;  // the old block is scribbled over and freed
  testing::internal::CaptureStdout();
  int* added = static_cast<int*>(xar_append(&a, 2, &a[1]));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "xar_append: don't ask for trouble, use xar_replicate (MEMMGR_INFO)\n");
  ASSERT_NE(added, nullptr);
  EXPECT_NE(a, old_block);  // the block moved, so the source had to follow
  EXPECT_EQ(added, &a[count]);
  EXPECT_EQ(a[count], 11);
  EXPECT_EQ(a[count + 1], 12);
  xar_free(&a);
}

TEST(Xar, AppendFromOutsideAndZeros) {
  int* a = nullptr;
  const int src[3] = {7, 8, 9};
  xar_alloc_or_append(&a, 3, 4, 2, src);
  xar_append(&a, 2, nullptr);
  EXPECT_EQ(contents(a), (std::vector<int>{7, 8, 9, 0, 0}));
  EXPECT_EQ(xar_append(&a, 0, src), &a[4]);  // n = 0: the last element
  xar_free(&a);
}

TEST(Xar, InsertRemoveAndReplicate) {
  int* a = static_cast<int*>(xar_alloc(0, 4, 2));
  const int base[4] = {1, 2, 3, 4};
  xar_append(&a, 4, base);
  const int two[2] = {8, 9};
  void* inserted = xar_insert(&a, 1, 2, two);
  EXPECT_EQ(inserted, &a[1]);
  EXPECT_EQ(contents(a), (std::vector<int>{1, 8, 9, 2, 3, 4}));
  xar_insert(&a, 6, 1, nullptr);
  EXPECT_EQ(contents(a), (std::vector<int>{1, 8, 9, 2, 3, 4, 0}));
  xar_remove(&a, 1, 2);
  EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 4, 0}));
  EXPECT_EQ(xar_is_tail_clear(&a), 0);
  xar_replicate(&a, 0, xar_count(&a));  // appends a copy of element 0
  EXPECT_EQ(contents(a), (std::vector<int>{1, 2, 3, 4, 0, 1}));
  xar_replicate(&a, 3, 1);
  EXPECT_EQ(contents(a), (std::vector<int>{1, 4, 2, 3, 4, 0, 1}));
  xar_replicate(&a, 0, 2);
  EXPECT_EQ(contents(a), (std::vector<int>{1, 4, 1, 2, 3, 4, 0, 1}));

  ZVT_EXPECT_FATAL(xar_insert(&a, 0, 1, &a[2]), "^xar_insert:  xarray may be relocated\n");
  ZVT_EXPECT_FATAL(xar_insert(&a, 99, 1, nullptr), "^arr_insert:  wrong call.\n");
  ZVT_EXPECT_FATAL(xar_remove(&a, 7, 2), "^arr_delete:  wrong call.\n");
  ZVT_EXPECT_FATAL(xar_replicate(&a, 8, 0), "^xar_replicate:  invalid request\n");
  xar_free(&a);
}

TEST(Xar, CopyAndConcat) {
  int* a = static_cast<int*>(xar_alloc(0, 4, 5));
  const int base[3] = {4, 5, 6};
  xar_append(&a, 3, base);
  int* copy = nullptr;
  EXPECT_EQ(xar_cpy(&a, &copy), copy);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, a);
  EXPECT_EQ(contents(copy), contents(a));
  EXPECT_EQ(growth_of(&copy), growth_of(&a));
  void* none = nullptr;
  void* out = &none;
  EXPECT_EQ(xar_cpy(&none, &out), nullptr);
  EXPECT_EQ(out, nullptr);

  xar_concat(&copy, a);
  EXPECT_EQ(contents(copy), (std::vector<int>{4, 5, 6, 4, 5, 6}));
  xar_concat(&copy, copy);  // with itself
  EXPECT_EQ(xar_count(&copy), 12);
  int* fresh = nullptr;
  xar_concat(&fresh, a);  // a null array becomes a copy
  EXPECT_EQ(contents(fresh), contents(a));
  double* d = static_cast<double*>(xar_alloc(1, 8, 1));
  ZVT_EXPECT_FATAL(xar_concat(&a, d), "^xar_concat:  different object size numbers 4 - 8 !!!\n");
  xar_free(&a);
  xar_free(&copy);
  xar_free(&fresh);
  xar_free(&d);
}

TEST(Xar, AllocOrFamilyChecksTheElementSize) {
  int* a = nullptr;
  EXPECT_NE(xar_alloc_or_extend(&a, 2, 4, 3), nullptr);
  EXPECT_EQ(xar_count(&a), 2);
  xar_alloc_or_resize(&a, 5, 4, 3);
  EXPECT_EQ(xar_count(&a), 5);
  testing::internal::CaptureStdout();
  xar_alloc_or_resize(&a, 6, 8, 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "xar_alloc_or_resize: inconsistent size: old (4) != request (8) - SERIOUS ERROR. "
            "(MEMMGR_INFO)\n");
  EXPECT_EQ(xar_count(&a), 6);  // not strict: it goes on
  EXPECT_DEATH(
      {
        ::zvt::fold_stdout_into_stderr();
        memmgr_set_strict(1);
        xar_alloc_or_extend(&a, 1, 8, 3);
      },
      "inconsistent size: old \\(4\\) != request \\(8\\)");
  void* none = nullptr;
  xar_alloc_or_resize(&none, 0, 4, 0);  // nothing to make
  EXPECT_EQ(none, nullptr);
  xar_free(&a);
}

TEST(GrowableArrays, RecycledPerClump) {
  std::thread([] {
    void* g = xar_growth_begin(8);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(xar_count(&g), 0);
    EXPECT_EQ(growth_of(&g), 16);
    for (int i = 0; i < 40; ++i) *static_cast<int64_t*>(xar_extend(&g, 1)) = i;
    int reserved = xar_reserved_size(&g);
    void* compact = nullptr;
    void* kept = g;
    gxar_begin(&g, &compact);
    EXPECT_EQ(g, kept);  // the caller's pointer is left as it was
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(xar_count(&compact), 40);
    EXPECT_EQ(static_cast<int64_t*>(compact)[39], 39);
    EXPECT_LT(xar_reserved_size(&compact), reserved);

    void* again = xar_growth_begin(4);  // the recycled array, emptied
    EXPECT_EQ(again, kept);
    EXPECT_EQ(xar_count(&again), 0);
    int size = 0;
    xar_params(&again, &size, nullptr, nullptr, nullptr);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(xar_is_tail_clear(&again), 0);
    xar_free(&again);
    xar_free(&compact);
  }).join();
}

TEST(GrowableArrays, DefaultClumpArraysAreFreed) {
  memmgr_clump* def = memmgr_default_clump();
  void* g = memmgr_xar_growth_begin(def, 4);
  EXPECT_EQ(memmgr_block_clump(static_cast<char*>(g) - 8), def);
  long before = 0;
  memmgr_statistics(&before, nullptr, nullptr, nullptr);
  gxar_begin(&g, nullptr);
  long after = 0;
  memmgr_statistics(&after, nullptr, nullptr, nullptr);
  EXPECT_EQ(after, before - 1);
  ZVT_EXPECT_FATAL(xar_growth_begin(0), "^xar_alloc:  invalid request\n");
}

TEST(Xar, AnotherThreadMayGrowAndFreeAnArray) {
  int* a = nullptr;
  std::thread([&] {
    memmgr_current_clump();
    a = static_cast<int*>(xar_alloc(2, 4, 1));
    a[0] = 5;
  }).join();
  for (int i = 0; i < 100; ++i) *static_cast<int*>(xar_extend(&a, 1)) = i;
  EXPECT_EQ(a[0], 5);
  EXPECT_EQ(a[101], 99);
  xar_free(&a);
}
