// What a TextArea holds for a long text.
#include <string>

#include "testkit/resident.h"
#include "textarea_fixture.h"

namespace ta_tests {
namespace {

// 8 MB of narrow text in 100,000 lines: the TextArea keeps it as its value
// and its lines (each in UTF-16) and takes, at its peak, a small multiple
// of the text: its conversion, one buffer of the lines, the lines.
TEST_P(TextAreaTest, ALongTextTakesASmallMultipleOfItself) {
  constexpr int kLines = 100000;
  const std::string line(79, 'x');
  std::string text;
  text.reserve(static_cast<size_t>(kLines) * (line.size() + 1));
  for (int i = 0; i < kLines; ++i) text += line + "\n";
  const DBHandle c = make();
  set(c, UI_max_len_Attr, static_cast<intptr_t>(text.size()));
  zvt::ResidentGrowth grown;
  ASSERT_EQ(set(c, UI_string_Attr, reinterpret_cast<intptr_t>(text.c_str())), 0);
  const int64_t growth = grown.growth();
  EXPECT_EQ(get(c, kValueLength), static_cast<int>(text.size()));
  EXPECT_EQ(lines(c).size(), static_cast<size_t>(kLines) + 1);
  const int64_t bytes = static_cast<int64_t>(text.size());
  EXPECT_LT(growth, 12 * bytes) << growth << " for " << bytes;
}

// Instantiated with the others (textarea_model_test.cpp).

}  // namespace
}  // namespace ta_tests
