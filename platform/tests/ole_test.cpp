// OLE and the input-method manager are absent: OLE is only counted.
#include <gtest/gtest.h>

#include <thread>

#include "plat/ole.h"

namespace {

TEST(Ole, InitialisationIsCountedPerThread) {
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
  std::thread other([] {
    EXPECT_EQ(OleInitialize(nullptr), S_OK) << "each thread counts for itself";
    OleUninitialize();
  });
  other.join();
  OleUninitialize();
  EXPECT_EQ(OleInitialize(nullptr), S_FALSE) << "one call still open";
  OleUninitialize();
  OleUninitialize();
  OleUninitialize();  // more than asked for changes nothing
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  OleUninitialize();
}

TEST(Ole, ThereIsNoInputMethod) {
  EXPECT_EQ(ImmGetContext(nullptr), nullptr);
  EXPECT_FALSE(ImmReleaseContext(nullptr, nullptr));
}

}  // namespace
