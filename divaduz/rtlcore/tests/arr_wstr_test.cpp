/*
 * Checks the run time's helpers for counted arrays, pointer sorting, wide strings and full paths.
 * The array calls work in place on memory the caller owns: they take the element size in bytes,
 * update the caller's count and return the address of the position worked on. Calls with a bad
 * range or an overlapping buffer must stop with a fixed message, while the string and path helpers
 * answer null when they have no result. Memory the helpers allocate is given back through the
 * release call that belongs to it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "plat/sysinfo.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wstr.h"
#include "rtlcore/xar.h"
#include "test_support.h"

// The array has room for 8 elements because the call receives the count but no capacity; leaving
// enough space is up to the caller.
TEST(ArrInsert, MovesFillsAndCounts) {
  int a[8] = {1, 2, 3, 4};
  int count = 4;
  const int src[2] = {8, 9};
  EXPECT_EQ(arr_insert(a, 4, &count, 1, 2, src), &a[1]);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(std::vector<int>(a, a + 6), (std::vector<int>{1, 8, 9, 2, 3, 4}));
  EXPECT_EQ(arr_insert(a, 4, &count, 6, 1, nullptr), &a[6]);  // at the end: zeroed
  EXPECT_EQ(count, 7);
  EXPECT_EQ(a[6], 0);
  // n = 0 returns the position and touches nothing, even with an overlapping source.
  EXPECT_EQ(arr_insert(a, 4, &count, 2, 0, &a[2]), &a[2]);
  EXPECT_EQ(count, 7);
  // Position 8 lies past the count of 7. Position 7 would still be accepted, as an append.
  ZVT_EXPECT_FATAL(arr_insert(a, 4, &count, 8, 1, nullptr), "^arr_insert:  wrong call.\n");
  ZVT_EXPECT_FATAL(arr_insert(a, 4, &count, 0, -1, nullptr), "^arr_insert:  wrong call.\n");
  // a[7] is outside the seven counted elements but inside the eight the array would cover after
  // the insert, and that is enough to reject it as a source.
  ZVT_EXPECT_FATAL(arr_insert(a, 4, &count, 1, 1, &a[7]), "^arr_insert:  bad data pointer.\n");
}

TEST(ArrDelete, ClosesTheGapAndCopiesOut) {
  int a[6] = {1, 2, 3, 4, 5, 6};
  int count = 6;
  int out[2] = {0, 0};
  EXPECT_EQ(arr_delete(a, 4, &count, 1, 2, out), &a[1]);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 3);
  EXPECT_EQ(std::vector<int>(a, a + 6), (std::vector<int>{1, 4, 5, 6, 5, 6}));  // tail kept
  // Position 2 plus 2 elements equals the count of 4, so nothing lies behind the gap to be moved
  // down.
  EXPECT_EQ(arr_delete(a, 4, &count, 2, 2, nullptr), &a[2]);  // the last n: nothing moves
  EXPECT_EQ(count, 2);
  EXPECT_EQ(arr_delete(a, 4, &count, 1, 0, &a[1]), &a[1]);
  // The count is now 2, and position 1 plus 2 elements would reach 3.
  ZVT_EXPECT_FATAL(arr_delete(a, 4, &count, 1, 2, nullptr), "^arr_delete:  wrong call.\n");
  // The output buffer may not lie within the array being closed up. The zero-length call above
  // accepts the same pointer because it copies nothing.
  ZVT_EXPECT_FATAL(arr_delete(a, 4, &count, 0, 1, &a[1]), "^arr_delete:   bad data pointer.\n");
}

TEST(Sort, PointerArrays) {
  std::mt19937 rng(7);
  for (int n : {0, 1, 2, 5, 9, 10, 11, 100, 1000, 5000}) {
    std::vector<int> values(n);
    // Values stay between 0 and 49, so the comparison functions can subtract without overflow. The
    // fixed seed repeats the same data on each run.
    for (int& v : values) v = static_cast<int>(rng() % 50);  // many duplicates
    std::vector<void*> ptrs;
    for (int& v : values) ptrs.push_back(&v);
    sort_pointer_array(n, [](const void* a, const void* b) {
      return *static_cast<const int*>(a) - *static_cast<const int*>(b);
    }, ptrs.data());
    for (int i = 1; i < n; ++i)
      ASSERT_LE(*static_cast<int*>(ptrs[i - 1]), *static_cast<int*>(ptrs[i])) << n;
    int calls = 0;
    // This pass starts from the ascending result and sorts it downwards, with the user pointer
    // carrying the call counter.
    sort_pointer_array_ctx(n, [](const void* a, const void* b, void* user) {
      ++*static_cast<int*>(user);
      return *static_cast<const int*>(b) - *static_cast<const int*>(a);
    }, ptrs.data(), &calls);
    for (int i = 1; i < n; ++i)
      ASSERT_GE(*static_cast<int*>(ptrs[i - 1]), *static_cast<int*>(ptrs[i])) << n;
    // The pointers refer to elements of this vector, so sorting it changes the values behind them.
    // Reading through all pointers still gives the same multiset if each element is pointed to
    // once; a lost or doubled pointer would upset it unless the values happen to be equal.
    std::sort(values.begin(), values.end());  // still the same multiset
    std::vector<int> seen;
    for (void* p : ptrs) seen.push_back(*static_cast<int*>(p));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, values);
    if (n > 1) {
      EXPECT_GT(calls, 0);
    }
  }
}

TEST(WideStrings, Search) {
  const WCHAR* abc = u"abc";
  // The limit counts units examined: u'c' is at index 2, so a limit of 2 stops just before it and
  // 3 reaches it.
  EXPECT_EQ(wstr_nchr(abc, u'c', 2), nullptr);
  EXPECT_EQ(wstr_nchr(abc, u'c', 3), abc + 2);
  // The terminator ends the search and does not count as a match, even when the limit extends
  // beyond it.
  EXPECT_EQ(wstr_nchr(abc, 0, 10), nullptr);
  EXPECT_EQ(wstr_nchr(nullptr, u'a', 3), nullptr);
  const WCHAR* twice = u"abcabc";
  EXPECT_EQ(wstr_nrchr(twice, u'b', 6), twice + 4);
  EXPECT_EQ(wstr_nrchr(twice, u'b', 3), twice + 1);
  EXPECT_EQ(wstr_nrchr(twice, u'b', 100), twice + 4);  // stops at the terminator
  EXPECT_EQ(wstr_nrchr(twice, u'z', 6), nullptr);
  const WCHAR high[] = {0xD83D, 0xDE00, 0};  // compared as 16-bit units
  EXPECT_EQ(wstr_nchr(high, 0xDE00, 2), high + 1);
  EXPECT_EQ(btk_wcsnlen(abc, 10), 3u);
  EXPECT_EQ(btk_wcsnlen(abc, 2), 2u);
  EXPECT_EQ(btk_wcsnlen(abc, 0), 0u);
}

TEST(WideStrings, Duplicates) {
  WCHAR* copy = btk_wcsdup(u"hello");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy), u"hello");
  // Five characters and the terminator are six 16-bit units, 12 bytes. The heap may round up,
  // hence at least.
  EXPECT_GE(memmgr_block_size(copy), 12u);
  freemem(copy);
  EXPECT_EQ(btk_wcsdup(nullptr), nullptr);
  // An empty string still gets a block of its own, which has to be freed; a null source gives
  // null.
  WCHAR* empty = btk_wcsdup(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], 0);
  freemem(empty);
  WCHAR* pcopy = btk_wcsdup_pvtheap(u"heap");
  ASSERT_NE(pcopy, nullptr);
  EXPECT_EQ(std::u16string(pcopy), u"heap");
  EXPECT_GE(btk_pvtheap_size(pcopy), 10u);
  btk_pvtheap_free(pcopy);
  EXPECT_EQ(btk_wcsdup_pvtheap(nullptr), nullptr);
}

TEST(FullPath, FoldsDotsAndJoinsTheWorkingDirectory) {
  char buffer[MAX_PATH];
  EXPECT_STREQ(btk_fullpath(buffer, "/a/b/../c/./d", sizeof buffer), "/a/c/d");
  // Going up from the root stays at the root, and repeated or trailing slashes are dropped.
  EXPECT_STREQ(btk_fullpath(buffer, "/../..//x/", sizeof buffer), "/x");
  EXPECT_STREQ(btk_fullpath(buffer, "/", sizeof buffer), "/");
  char cwd[4096];
  ASSERT_GT(GetCurrentDirectoryA(sizeof cwd, cwd), 0u);
  // A working directory of "/" is left out here, since joining it as it stands would give "//x/y".
  std::string expected = std::string(cwd == std::string("/") ? "" : cwd) + "/x/y";
  EXPECT_EQ(std::string(btk_fullpath(buffer, "x/./y", sizeof buffer)), expected);
  EXPECT_EQ(std::string(btk_fullpath(buffer, "", sizeof buffer)), std::string(cwd));
  char tiny[4];
  // "/abcd" needs 6 bytes with its terminator. A buffer that is too small gives null, not a
  // shortened path.
  EXPECT_EQ(btk_fullpath(tiny, "/abcd", sizeof tiny), nullptr);
  // With no buffer the call allocates the result, which the caller releases with free.
  char* made = btk_fullpath(nullptr, "/p/q", 0);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made, "/p/q");
  std::free(made);
}
