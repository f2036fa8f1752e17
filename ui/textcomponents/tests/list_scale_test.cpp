// The List at a scale: a million items given at once.
#include <cstdio>
#include <string>
#include <vector>

#include "list_fixture.h"
#include "testkit/resident.h"

namespace list_tests {
namespace {

// A million items given at once: the List keeps every one and shows ten
// rows, and what it takes stays near a small multiple of the items' own
// text (twice that where a sanitizer holds the memory).
TEST_F(ListTest, AMillionItemsAreKeptAndShown) {
  constexpr int kItems = 1000000;
  std::vector<std::string> names(kItems);
  std::vector<const char*> words(kItems);
  size_t text = 0;
  for (int i = 0; i < kItems; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "item%07d", i);
    names[static_cast<size_t>(i)] = name;
    words[static_cast<size_t>(i)] = names[static_cast<size_t>(i)].c_str();
    text += names[static_cast<size_t>(i)].size() + 1;
  }
  const DBHandle l = list("(l.VisibleRows 10)");
  ASSERT_NE(l, DB_HANDLE_ERROR);
  zvt::ResidentGrowth grown;
  std::string said;
  ASSERT_EQ(modify(l, {UI_names_Attr, kItems, word(words.data())}, &said), 0) << said;
  pump();
  const int64_t growth = grown.growth();
  void* p = nullptr;
  ASSERT_EQ(_ui_attr_retrieve(l, UI_names_Attr, &p), kItems);
  EXPECT_STREQ(static_cast<char* const*>(p)[kItems - 1], "item0999999");
  EXPECT_EQ(get(l, UI_visible_lines_Attr), 10);
  const int64_t slack = zvt::resident_holds_sanitizer() ? 2 : 1;
  EXPECT_LT(growth, slack * 12 * static_cast<int64_t>(text)) << growth << " for " << text;
}

}  // namespace
}  // namespace list_tests
