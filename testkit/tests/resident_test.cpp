// Resident memory as the system counts it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "testkit/resident.h"

// Pages written count from the first write; a reset forgets a peak that
// was given back.
TEST(ZvtResident, APeakGrowsWithWrittenPagesAndResetsToWhatIsHeld) {
  constexpr size_t kBlock = size_t{64} << 20;
  int64_t grown = 0;
  {
    zvt::ResidentGrowth stretch;
    auto block = std::make_unique<char[]>(kBlock);
    std::memset(block.get(), 1, kBlock);
    grown = stretch.growth();
    EXPECT_GE(zvt::resident_bytes(), static_cast<int64_t>(kBlock));
  }
  EXPECT_GE(grown, static_cast<int64_t>(kBlock) * 9 / 10);
  EXPECT_LT(grown, static_cast<int64_t>(kBlock) * 3);
  ASSERT_TRUE(zvt::reset_peak_resident());
  // A sanitizer keeps a freed block resident for a while.
  if (!zvt::resident_holds_sanitizer()) {
    EXPECT_LT(zvt::peak_resident_bytes(), zvt::resident_bytes() + static_cast<int64_t>(kBlock) / 2);
  }
  EXPECT_GE(zvt::peak_resident_bytes(), zvt::resident_bytes());
}
