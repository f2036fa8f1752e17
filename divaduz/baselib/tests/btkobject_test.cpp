// The base library's counted base object.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "baselib/btkobject.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"

namespace {

// Checks the counted base object through its count, the answers of Release and a global tally of
// destructor runs, which the fixture sets back to zero before each test.
int g_deleted = 0;

class Entry : public btkObject {
 public:
  ~Entry() override { ++g_deleted; }
};

class Objects : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
    g_deleted = 0;
  }
  void TearDown() override { rtlcore_release(); }
};

}  // namespace

TEST_F(Objects, ANewObjectCountsZeroWithoutStatus) {
  Entry e;  // on the stack: never released, destroyed the usual way
  EXPECT_EQ(e.GetRefCount(), 0);
  EXPECT_EQ(e.Status(), 0);
  EXPECT_EQ(e.SetStatus(260), 260);
  EXPECT_EQ(e.Status(), 260);
  EXPECT_EQ(e.Clone(), nullptr);
  EXPECT_EQ(e.Reserved4(0), 32);
  EXPECT_EQ(e.Reserved4(-7), 32);
  EXPECT_EQ(e.AddRef(), &e);  // chained
  // The count goes from 1 back to 0 and the object stays. Release in this place would try to
  // delete an object on the stack.
  EXPECT_EQ(e.DropRef(), 0);  // never deletes
  EXPECT_EQ(g_deleted, 0);
}

TEST_F(Objects, HeapObjectDiesWhenItsLastUseGoes) {
  auto* e = new Entry;
  ASSERT_NE(e, nullptr);
  e->AddRef()->AddRef();
  EXPECT_EQ(e->GetRefCount(), 2);
  EXPECT_EQ(e->Release(), 1);
  EXPECT_EQ(g_deleted, 0);
  EXPECT_EQ(e->Release(), 0);
  EXPECT_EQ(g_deleted, 1);
}

TEST_F(Objects, ReleaseAtCountZeroDeletes) {
  auto* e = new Entry;
  // A new object starts at 0, not 1, so a Release without an earlier AddRef goes below zero and
  // still deletes.
  EXPECT_EQ(e->Release(), -1);
  EXPECT_EQ(g_deleted, 1);
}

TEST_F(Objects, ExactlyOneOfManyThreadsDeletes) {
  for (int round = 0; round < 50; ++round) {
    auto* e = new Entry;
    for (int i = 0; i < 8; ++i) e->AddRef();
    std::atomic<int> zeros{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
      threads.emplace_back([&] {
        // Eight uses and eight releases: just the thread that takes the count from 1 to 0 may see
        // 0.
        if (e->Release() == 0) ++zeros;
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(zeros.load(), 1);
  }
  EXPECT_EQ(g_deleted, 50);
}
