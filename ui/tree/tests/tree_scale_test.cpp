// The Tree at a scale: a million items.
#include <cstdio>
#include <cstring>
#include <string>

#include "testkit/resident.h"
#include "tree_ops_test.h"

namespace tree_ops_tests {
namespace {

using TreeScale = TreeOps;

// A million items, each inserted after the last under one parent, the
// parent then expanded: the Tree keeps every one, in order, and what it
// takes stays within a thousand bytes an item (its node, its link to the
// parent, its row's record and cells, its name; twice that where a
// sanitizer holds the memory). Expanding climbed every child's parents
// through the parent's whole link queue, which took minutes.
TEST_P(TreeScale, AMillionItemsAreKeptAndShown) {
  constexpr int kItems = 1000000;
  t_ = tree("(t.AutoOpen 1)");
  ASSERT_NE(t_, DB_HANDLE_ERROR) << said_;
  ASSERT_EQ(insert(nullptr, "top", nullptr), 0) << said_;
  zvt::ResidentGrowth grown;
  size_t text = 0;
  char previous[16] = "";
  for (int i = 0; i < kItems; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%07d", i);
    text += std::strlen(name) + 1;
    ASSERT_EQ(_ui_krn_class_do_operation(t_, UI_insert_item_Op, i == 0 ? nullptr : previous, name, UI_parent_name_Attr,
                                         "top", UI_relative_placement_Attr, 1, 0),
              0)
        << name;
    std::memcpy(previous, name, sizeof name);
  }
  ASSERT_EQ(op(UI_item_modify_Op, "top", UI_expanded_Attr, 1, 0), 0) << said_;
  zvt::pump();
  const int64_t growth = grown.growth();
  EXPECT_EQ(data(t_)->graph->nodes_in_use, kItems + 1);
  const std::vector<std::string> kids = children("top");
  ASSERT_EQ(kids.size(), static_cast<size_t>(kItems));
  EXPECT_EQ(kids.front(), "n0000000");
  EXPECT_EQ(kids.back(), "n0999999");
  const int64_t slack = zvt::resident_holds_sanitizer() ? 2 : 1;
  EXPECT_LT(growth, slack * 1000 * int64_t{kItems}) << growth << " for " << text << " bytes of names";
}

INSTANTIATE_TEST_SUITE_P(Windows, TreeScale, ::testing::Values(zvt::UiMode::windows));

}  // namespace
}  // namespace tree_ops_tests
