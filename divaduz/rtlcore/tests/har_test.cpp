/*
 * Checks a huge array that spreads its items over pages, where the handle is itself an array of
 * page pointers. This is why xar_count on the handle gives the number of pages and har_count the
 * number of items. Most tests fill item i with the value i, so that after a removal the value
 * found at an index tells which item moved there. Calls that may replace the array take the
 * address of the handle.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rtlcore/xar.h"
#include "test_support.h"

namespace {

struct Item {
  int64_t a;
  int64_t b;
};
static_assert(sizeof(Item) == 16);

constexpr int kPerPage = 127999;  // 2,047,984 / 16

// Returns -1 when there is no such item, which cannot be mistaken for an item's value because
// filled stores 0 and up.
int64_t at(void* h, int i) {
  auto* item = static_cast<Item*>(har_access(&h, i, nullptr, nullptr));
  return item != nullptr ? item->a : -1;
}

void* filled(int n) {
  void* h = har_alloc(sizeof(Item), 1000);
  std::vector<Item> items(n);
  for (int i = 0; i < n; ++i) items[i] = {i, -i};
  har_append(&h, n, items.data());
  return h;
}

}  // namespace

TEST(Har, PagesHoldTheNominalMaximum) {
  void* h = filled(kPerPage + 10);
  EXPECT_EQ(har_count(&h), kPerPage + 10);
  EXPECT_EQ(xar_count(&h), 2);  // two pages
  int page = -2, index = -2;
  // Pages are numbered from 0, so item 127,999 is the first one on page 1.
  EXPECT_NE(har_access(&h, kPerPage, &page, &index), nullptr);
  EXPECT_EQ(page, 1);
  EXPECT_EQ(index, 0);
  har_access(&h, kPerPage - 1, &page, &index);
  EXPECT_EQ(page, 0);
  EXPECT_EQ(index, kPerPage - 1);
  EXPECT_EQ(at(h, kPerPage + 9), kPerPage + 9);
  // An index outside the array gives null and sets both outputs to -1, so values from an earlier
  // call do not linger.
  EXPECT_EQ(har_access(&h, kPerPage + 10, &page, &index), nullptr);
  EXPECT_EQ(page, -1);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(har_access(&h, -1, &page, &index), nullptr);
  EXPECT_EQ(page, -1);
  har_free(&h);
  EXPECT_EQ(h, nullptr);
  // Freeing clears the handle, and a second call on the null handle must do no harm.
  har_free(&h);
}

TEST(Har, GrowthIsCappedByBytes) {
  // 1000 x 16 stays below 0x30000 bytes; a step of 138 or more is stored as 120.
  void* small = har_alloc(16, 1000);
  int step = 0;
  xar_params(&static_cast<void**>(small)[0], nullptr, &step, nullptr, nullptr);
  EXPECT_EQ(step, 120);
  har_free(&small);
  void* h = har_alloc(4096, 100);
  int growth = 0;
  xar_params(&static_cast<void**>(h)[0], nullptr, &growth, nullptr, nullptr);
  // 100 items of 4096 bytes would be 409,600 bytes, above the limit of 196,608, so the step drops
  // to 48.
  EXPECT_EQ(growth, 0x30000 / 4096);
  har_free(&h);
}

TEST(Har, RemoveAcrossPagesAndShrink) {
  const int n = kPerPage * 2 + 50;
  void* h = filled(n);
  EXPECT_EQ(xar_count(&h), 3);
  // Remove a range that starts in page 0 and ends in page 1.
  har_remove(&h, kPerPage - 5, 100);
  EXPECT_EQ(har_count(&h), n - 100);
  // Five items go from page 0 and 95 from page 1. Later items move across the page border to
  // refill page 0, so index 127,994 now holds 128,094.
  EXPECT_EQ(at(h, kPerPage - 6), kPerPage - 6);
  EXPECT_EQ(at(h, kPerPage - 5), kPerPage + 95);
  EXPECT_EQ(at(h, kPerPage), kPerPage + 100);
  EXPECT_EQ(at(h, n - 101), n - 1);
  EXPECT_EQ(xar_count(&h), 2);  // the emptied last page was freed

  har_shrink(&h, kPerPage);
  // 255,948 less 127,999 leaves 127,949 items, which fit on one page.
  EXPECT_EQ(har_count(&h), n - 100 - kPerPage);
  EXPECT_EQ(xar_count(&h), 1);
  har_resize(&h, 5);
  EXPECT_EQ(har_count(&h), 5);
  har_resize(&h, 8);
  // Slots 5 to 7 held items before the array was cut to 5, so growing again has to clear them.
  EXPECT_EQ(at(h, 7), 0);  // zeroed
  har_shrink(&h, 8);       // the first page is only emptied
  EXPECT_EQ(har_count(&h), 0);
  EXPECT_EQ(xar_count(&h), 1);
  ZVT_EXPECT_FATAL(har_shrink(&h, 1), "^har_shrink:  invalid request\n");
  ZVT_EXPECT_FATAL(har_remove(&h, 0, 1), "^har_remove:  invalid request\n");
  har_free(&h);
}

TEST(Har, SinglePageRemoveAndCopy) {
  void* h = filled(10);
  har_remove(&h, 2, 3);
  EXPECT_EQ(har_count(&h), 7);
  EXPECT_EQ(at(h, 2), 5);
  void* copy = nullptr;
  har_cpy(&h, &copy);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, h);
  EXPECT_EQ(har_count(&copy), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(at(copy, i), at(h, i));
  // The copy has its own page, so both arrays can be freed separately.
  EXPECT_NE(static_cast<void**>(copy)[0], static_cast<void**>(h)[0]);
  har_free(&h);
  har_free(&copy);
  void* none = nullptr;
  EXPECT_EQ(har_count(&none), 0);
}

TEST(Har, APageListWithoutTheMarkStopsTheProcess) {
  int64_t junk[4] = {0, 0, 0, 0};
  // The handle points to the middle of the buffer, leaving 16 zero bytes on either side, so a look
  // just in front of it stays inside the array.
  void* fake = &junk[2];
  ZVT_EXPECT_FATAL(har_access(&fake, 0, nullptr, nullptr), "^har_access:  invalid har\n");
}
