// Output channels: opening and closing, writing through handles, delivery
// of whole messages, and concurrent writers.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

#include "baselib/outchan.h"
#include "baselib/thr.h"

namespace {

std::vector<std::string>& delivered() {
  static std::vector<std::string> texts;
  return texts;
}
void collect(const char* text) { delivered().push_back(text); }

std::vector<std::string>& delivered_b() {
  static std::vector<std::string> texts;
  return texts;
}
void collect_b(const char* text) { delivered_b().push_back(text); }

class OutChanTest : public testing::Test {
 protected:
  void SetUp() override {
    delivered().clear();
    delivered_b().clear();
  }
  void TearDown() override { btk_outchan_release_all(); }
};

TEST_F(OutChanTest, AChannelWithoutAFunctionHasNoHandleAndIgnoresWrites) {
  EXPECT_EQ(btk_outchan_get(5), nullptr);
  btk_outchan* ch = btk_outchan_get(5);
  EXPECT_EQ(btk_outchan_write(ch, "lost"), nullptr);
  EXPECT_EQ(btk_outchan_write_number(ch, 7), nullptr);
  EXPECT_EQ(btk_outchan_apply(ch, btk_endl), nullptr);
  EXPECT_EQ(btk_outchan_call(ch, btk_outchan_flush), 0);
  EXPECT_TRUE(delivered().empty());
  // Out of range is a closed channel too.
  EXPECT_EQ(btk_outchan_get(-1), nullptr);
  EXPECT_EQ(btk_outchan_get(BTK_OUTCHAN_COUNT), nullptr);
  btk_outchan_set_function(BTK_OUTCHAN_COUNT, collect);
  EXPECT_EQ(btk_outchan_get(BTK_OUTCHAN_COUNT), nullptr);
}

TEST_F(OutChanTest, PiecesAndNumbersMakeOneMessagePerFlush) {
  btk_outchan_set_function(0, collect);
  btk_outchan* ch = btk_outchan_get(0);
  ASSERT_NE(ch, nullptr);
  btk_outchan_write(btk_outchan_write_number(btk_outchan_write(ch, "argc = "), 3), nullptr);
  btk_outchan_apply(ch, btk_endl);
  btk_outchan_call(ch, btk_outchan_flush);
  btk_outchan_write_number(ch, INT_MIN);
  btk_outchan_write(ch, " / ");
  btk_outchan_write_number(ch, -0);
  btk_outchan_flush(ch);
  ASSERT_EQ(delivered().size(), 2u);
  EXPECT_EQ(delivered()[0], "argc = 3\n");
  EXPECT_EQ(delivered()[1], "-2147483648 / 0");
}

TEST_F(OutChanTest, ALongMessageDoesNotLeakIntoAShorterOneAfterIt) {
  btk_outchan_set_function(1, collect);
  btk_outchan* ch = btk_outchan_get(1);
  btk_outchan_write(ch, std::string(5000, 'x').c_str());
  btk_outchan_flush(ch);
  btk_outchan_write(ch, "ab");
  btk_outchan_flush(ch);
  btk_outchan_flush(ch);  // nothing written: an empty message
  ASSERT_EQ(delivered().size(), 3u);
  EXPECT_EQ(delivered()[0].size(), 5000u);
  EXPECT_EQ(delivered()[1], "ab");
  EXPECT_EQ(delivered()[2], "");
}

TEST_F(OutChanTest, ClosingKeepsTheRecordAndItsTextAndSetsTheMaskBit) {
  btk_outchan_set_function(3, collect);
  btk_outchan* ch = btk_outchan_get(3);
  btk_outchan_write(ch, "before ");
  btk_outchan_set_function(3, nullptr);
  EXPECT_EQ(btk_outchan_closed_mask() & (1u << 3), 1u << 3);
  EXPECT_EQ(btk_outchan_get(3), nullptr);
  // Reopened with another function, the same record goes on collecting.
  btk_outchan_set_function(3, collect_b);
  EXPECT_EQ(btk_outchan_closed_mask() & (1u << 3), 0u);
  EXPECT_EQ(btk_outchan_get(3), ch);
  btk_outchan_write(ch, "after");
  btk_outchan_flush(ch);
  EXPECT_TRUE(delivered().empty());
  ASSERT_EQ(delivered_b().size(), 1u);
  EXPECT_EQ(delivered_b()[0], "before after");
}

TEST_F(OutChanTest, SettingARangeOpensChannelsZeroToNAndReturnsTheOldMask) {
  btk_outchan_set_function(1, nullptr);
  btk_outchan_set_function(3, nullptr);
  EXPECT_EQ(btk_outchan_set_functions(2, collect), (1u << 1) | (1u << 3));
  EXPECT_EQ(btk_outchan_closed_mask(), 1u << 3);
  for (int i = 0; i <= 2; ++i) EXPECT_NE(btk_outchan_get(i), nullptr) << i;
  EXPECT_EQ(btk_outchan_get(3), nullptr);
  // Closing every channel at once; n beyond the table stops at 31.
  EXPECT_EQ(btk_outchan_set_sink(99, nullptr), 1u << 3);
  EXPECT_EQ(btk_outchan_closed_mask(), 0xFFFFFFFFu);
  EXPECT_EQ(btk_outchan_get(0), nullptr);
}

TEST_F(OutChanTest, ReleaseAllDropsEveryChannel) {
  btk_outchan_set_functions(4, collect);
  btk_outchan_write(btk_outchan_get(2), "pending");
  btk_outchan_release_all();
  EXPECT_EQ(btk_outchan_get(2), nullptr);
  btk_outchan_set_function(2, collect);
  btk_outchan_write(btk_outchan_get(2), "new");
  btk_outchan_flush(btk_outchan_get(2));
  ASSERT_EQ(delivered().size(), 1u);
  EXPECT_EQ(delivered()[0], "new");
}

TEST_F(OutChanTest, SingleWritesFromSeveralThreadsStayWhole) {
  ASSERT_EQ(thr_threading_enable(), 1);
  btk_outchan_set_function(0, collect);
  btk_outchan* ch = btk_outchan_get(0);
  constexpr int kThreads = 4;
  constexpr int kWrites = 2000;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([ch, t] {
      const std::string piece = "<" + std::string(1, static_cast<char>('a' + t)) + std::string(30, '.') + ">";
      for (int i = 0; i < kWrites; ++i) btk_outchan_write(ch, piece.c_str());
    });
  }
  for (auto& w : writers) w.join();
  btk_outchan_flush(ch);
  ASSERT_EQ(delivered().size(), 1u);
  const std::string& all = delivered()[0];
  ASSERT_EQ(all.size(), static_cast<size_t>(kThreads) * kWrites * 33);
  for (size_t at = 0; at < all.size(); at += 33) {
    ASSERT_EQ(all[at], '<') << at;
    ASSERT_EQ(all[at + 32], '>') << at;
    ASSERT_EQ(all.substr(at + 2, 30), std::string(30, '.')) << at;
  }
}

}  // namespace
