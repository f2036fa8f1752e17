// The counted base class of the event and transport core.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "rtlcore/refcount.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"

namespace {

int g_destroyed = 0;

class Counted : public btkRefCountable {
 public:
  ~Counted() override { ++g_destroyed; }
};

// A class that hands itself elsewhere instead of deleting at once.
class Deferred : public btkRefCountable {
 public:
  void Destroy() override { handed_over = true; }
  bool handed_over = false;
};

class RefCount : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
    g_destroyed = 0;
  }
  void TearDown() override { rtlcore_release(); }
};

}  // namespace

TEST_F(RefCount, ANewObjectReleasedOnceIsDestroyed) {
  auto* o = new Counted;
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->RefCount(), 1);
  EXPECT_EQ(o->Release(), 0);
  EXPECT_EQ(g_destroyed, 1);
}

TEST_F(RefCount, TheSecondReleaseAfterAnAddRefDestroys) {
  auto* o = new Counted;
  EXPECT_EQ(o->AddRef(), 2);
  EXPECT_EQ(o->Release(), 1);
  EXPECT_EQ(g_destroyed, 0);
  EXPECT_EQ(o->Release(), 0);
  EXPECT_EQ(g_destroyed, 1);
}

TEST_F(RefCount, DestroyMayBeOverridden) {
  Deferred d;
  EXPECT_EQ(d.Release(), 0);
  EXPECT_TRUE(d.handed_over);
}

TEST_F(RefCount, ExactlyOneOfManyThreadsDestroys) {
  for (int round = 0; round < 50; ++round) {
    auto* o = new Counted;
    for (int i = 0; i < 7; ++i) o->AddRef();
    std::atomic<int> zeros{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
      threads.emplace_back([&] {
        if (o->Release() == 0) ++zeros;
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(zeros.load(), 1);
  }
  EXPECT_EQ(g_destroyed, 50);
}
