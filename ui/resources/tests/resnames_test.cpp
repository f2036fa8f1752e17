// The parse's table of names against the standard map: what one finds the
// other finds, through growth, probe runs that wrap round the slots, and
// a table emptied and filled again.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "resnames_internal.h"

namespace {

struct TableCase {
  const char* what;
  size_t names;
  size_t reserved;  // 0: grown one name at a time
  int repeats;      // each name given this many times
};

class ResNames : public ::testing::TestWithParam<TableCase> {};

TEST_P(ResNames, AgreesWithTheStandardMap) {
  const TableCase& c = GetParam();
  // The views point into this list, which stays put.
  std::vector<std::string> names;
  for (size_t i = 0; i < c.names; ++i) names.push_back((i % 3 == 0 ? "c" : "Label") + std::to_string(i * 7919 % 100003));
  std::vector<std::string> absent;
  for (size_t i = 0; i < c.names; ++i) absent.push_back("c" + std::to_string(i) + ".");
  absent.push_back("");

  res_name_table<size_t> table;
  std::unordered_map<std::string_view, size_t> oracle;
  for (int round = 0; round < 2; ++round) {
    if (c.reserved != 0) table.reserve(c.reserved);
    for (int r = 0; r < c.repeats; ++r) {
      for (size_t i = 0; i < names.size(); ++i) {
        const auto [value, fresh] = table.emplace(names[i], i);
        const auto [kept, made] = oracle.emplace(names[i], i);
        ASSERT_EQ(fresh, made) << c.what << " " << names[i];
        ASSERT_EQ(*value, kept->second) << c.what << " " << names[i];
      }
    }
    ASSERT_EQ(table.size(), oracle.size()) << c.what;
    for (const std::string& n : names) {
      const size_t* found = table.find(n);
      ASSERT_NE(found, nullptr) << c.what << " " << n;
      EXPECT_EQ(*found, oracle.at(n)) << c.what << " " << n;
    }
    for (const std::string& n : absent) EXPECT_EQ(table.find(n), nullptr) << c.what << " '" << n << "'";
    // Emptied, it holds nothing and takes every name again as new.
    table.clear();
    oracle.clear();
    EXPECT_TRUE(table.empty());
    for (const std::string& n : names) ASSERT_EQ(table.find(n), nullptr) << c.what << " " << n;
  }
}

// A value found is the one stored: changes through it stay.
TEST(ResNamesValue, ChangesThroughAFoundValueStay) {
  res_name_table<int> table;
  *table.emplace("ok", 1).first |= 2;
  EXPECT_EQ(*table.find("ok"), 3);
  const auto [again, fresh] = table.emplace("ok", 8);
  EXPECT_FALSE(fresh);
  EXPECT_EQ(*again, 3);
}

INSTANTIATE_TEST_SUITE_P(Tables, ResNames,
                         ::testing::Values(TableCase{"empty", 0, 0, 1}, TableCase{"one", 1, 0, 1},
                                           TableCase{"grown", 4000, 0, 1}, TableCase{"reserved", 4000, 4000, 1},
                                           TableCase{"under-reserved", 3000, 10, 2},
                                           TableCase{"full slots", 8, 8, 3}),
                         [](const ::testing::TestParamInfo<TableCase>& param) {
                           std::string name = param.param.what;
                           for (char& ch : name) ch = ch == ' ' || ch == '-' ? '_' : ch;
                           return name;
                         });

}  // namespace
