// The symbol name cache and the symbol table file search.
#include <cstdio>

#include "fa_test_support.h"
#include "fileaccess/zelsymcache.h"
#include "fileaccess/zfaio.h"
#include "testkit/tempdir.h"

namespace {

// A symbol table of count lines: address 1000 + 16 i, name "sym_<i>".
std::string table(int count) {
  std::string text;
  char line[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%-7dsym_%d\n", 1000 + 16 * i, i);
    text += line;
  }
  return text;
}

std::string search(const std::string& path, uintptr_t address) {
  Zfa* z = zfa_open_by_name(path.c_str(), "rb", 0);
  EXPECT_NE(z, nullptr);
  if (z == nullptr) return "<no file>";
  int size = 0;
  zfa_get_file_size(z, &size);
  char buffer[SYMBOL_SEARCH_BUFFER];
  const char* name = symbol_file_search(z, size, address, buffer);
  zfa_dispose(&z);
  return name != nullptr ? name : "<null>";
}

}  // namespace

TEST(ZelSymbols, CacheKeepsTheFirstName) {
  int before = symbol_cache_count();  // other tests of the process may have cached names
  EXPECT_EQ(symbol_cache_find(0x401000), nullptr);
  EXPECT_TRUE(symbol_cache_insert(0x401000, "main"));
  EXPECT_FALSE(symbol_cache_insert(0x401000, "other"));
  // Addresses that differ only above 32 bits are different entries.
  EXPECT_TRUE(symbol_cache_insert(static_cast<uintptr_t>(0x7f0000401000ULL), "far"));
  ASSERT_NE(symbol_cache_find(0x401000), nullptr);
  EXPECT_STREQ(symbol_cache_find(0x401000)->name.Text(), "main");
  EXPECT_STREQ(symbol_cache_find(static_cast<uintptr_t>(0x7f0000401000ULL))->name.Text(), "far");
  EXPECT_EQ(symbol_cache_count(), before + 2);
  // Many entries spread over the buckets and all stay findable.
  for (uintptr_t a = 1; a <= 3000; ++a) symbol_cache_insert(a * 8, "x");
  for (uintptr_t a = 1; a <= 3000; ++a) ASSERT_NE(symbol_cache_find(a * 8), nullptr) << a;
  EXPECT_LT(symbol_cache_hash(12345, SYMBOL_CACHE_BUCKETS), SYMBOL_CACHE_BUCKETS);
}

TEST(ZelSymbols, FileSearchFindsTheLineOrTheOneBelow) {
  zvt::TempDir dir;
  write_bytes(dir.file("sym"), table(500));
  write_bytes(dir.file("one"), table(1));
  struct Case {
    uintptr_t address;
    const char* name;
  } cases[] = {
      {1000, "sym_0"},  {1016, "sym_1"},    {1020, "sym_1"},     {1000 + 16 * 250, "sym_250"},
      {1000 + 16 * 250 + 15, "sym_250"},    {1000 + 16 * 499, "sym_499"},
      {1000 + 16 * 600, "sym_499"},         {999, "<null>"},     {1, "<null>"},
  };
  for (const Case& c : cases) EXPECT_EQ(search(dir.file("sym"), c.address), c.name) << c.address;
  EXPECT_EQ(search(dir.file("one"), 1000), "sym_0");
  EXPECT_EQ(search(dir.file("one"), 5000), "sym_0");
  EXPECT_EQ(search(dir.file("one"), 10), "<null>");
}
