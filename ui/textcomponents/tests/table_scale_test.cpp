// The Table at a scale: a million rows.
#include <cstdio>
#include <string>
#include <vector>

#include "table_fixture.h"
#include "testkit/resident.h"

namespace table_tests {
namespace {

// A million rows of two columns given at once: the Table keeps every row,
// and what it takes stays within a few hundred bytes a row (each row holds
// its cells' records, its label and its colours; twice that where a
// sanitizer holds the memory).
TEST_F(TableTest, AMillionRowsAreKeptAndShown) {
  constexpr int kRows = 1000000;
  std::vector<std::string> names(kRows);
  std::vector<const char*> words(kRows);
  size_t text = 0;
  for (int i = 0; i < kRows; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "r%07d", i);
    names[static_cast<size_t>(i)] = name;
    words[static_cast<size_t>(i)] = names[static_cast<size_t>(i)].c_str();
    text += names[static_cast<size_t>(i)].size() + 1;
  }
  std::string said;
  const DBHandle t = table("(t.ColumnNames " + texts({"c0", "c1"}) + ") (t.VisibleRows 10)", true, &said);
  ASSERT_NE(t, DB_HANDLE_ERROR) << said;
  zvt::ResidentGrowth grown;
  ASSERT_EQ(modify(t, {UI_row_names_Attr, kRows, word(words.data())}, &said), 0) << said;
  while (_ui_process_queued_action() != 0) {
  }
  const int64_t growth = grown.growth();
  const std::vector<std::string> kept = strings(t, UI_row_names_Attr);
  ASSERT_EQ(kept.size(), static_cast<size_t>(kRows));
  EXPECT_EQ(kept.back(), "r0999999");
  int rows = 0;
  tbl::rows_of(t, &rows);
  EXPECT_EQ(rows, kRows);
  const int64_t slack = zvt::resident_holds_sanitizer() ? 2 : 1;
  EXPECT_LT(growth, slack * 400 * int64_t{kRows}) << growth << " for " << text << " bytes of names";
}

}  // namespace
}  // namespace table_tests
