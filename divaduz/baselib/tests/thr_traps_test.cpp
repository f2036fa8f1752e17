// Traps with their pending calls and deferred signals, and the statics
// set's report.
#include <gtest/gtest.h>

#include <csetjmp>
#include <string>
#include <thread>
#include <vector>

#include "baselib/thr.h"
#include "rtlcore/rtlcore.h"

namespace {

std::vector<std::string> g_calls;

void pending(intptr_t a, intptr_t b, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
             intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t p) {
  g_calls.push_back(std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(p));
}

void add_call(trap* t, intptr_t first) {
  auto* call = static_cast<thrPendingCall*>(btk_alloc(sizeof(thrPendingCall)));
  call->function = pending;
  for (int i = 0; i < 16; ++i) call->args[i] = first + i;
  call->next = t->calls;
  t->calls = call;
}

class ThrTrapsTest : public testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    thr_traps_enable();
  }
  void TearDown() override {
    thrTrapStack* s = thr_trap_stack();
    while (s->traps.Count() > 0) s->traps.RemoveLast();
  }
};

TEST_F(ThrTrapsTest, ARaiseJumpsToTheNewestMatchingTrapAfterItsPendingCalls) {
  thrTrapStack* s = thr_trap_stack();
  trap outer{};
  outer.mask = 0x1;
  add_call(&outer, 100);
  trap inner{};
  inner.mask = 0x2;
  add_call(&inner, 10);
  add_call(&inner, 20);
  ASSERT_TRUE(s->traps.Append(outer));
  ASSERT_TRUE(s->traps.Append(inner));
  volatile int landed = 0;
  if (setjmp(s->traps.ElementAt(0)->context) == 0) {
    thr_trap_raise(0x1);  // passes the inner trap, runs its calls, lands in the outer
    FAIL() << "no jump";
  } else {
    landed = 1;
  }
  EXPECT_EQ(landed, 1);
  // Newest first within a trap, inner trap before outer.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"20,21,35", "10,11,25", "100,101,115"}));
  EXPECT_EQ(s->traps.ElementAt(1)->calls, nullptr);
  EXPECT_EQ(s->busy, 0);
}

TEST_F(ThrTrapsTest, DisabledTrapsDeferTheSignalUntilEnabled) {
  thrTrapStack* s = thr_trap_stack();
  trap t{};
  t.mask = 0x4;
  ASSERT_TRUE(s->traps.Append(t));
  thr_traps_disable();
  EXPECT_EQ(thr_traps_enabled(), 0);
  thr_trap_raise(0x4);  // deferred: no jump
  EXPECT_EQ(s->deferred, 1);
  EXPECT_EQ(s->deferred_mask, 0x4u);
  volatile int jumped = 0;
  if (setjmp(s->traps.ElementAt(0)->context) == 0) {
    thr_traps_enable();
  } else {
    jumped = 1;
  }
  EXPECT_EQ(jumped, 1);
  EXPECT_EQ(s->deferred, 0);
}

TEST_F(ThrTrapsTest, WithoutAMatchingTrapTheRaiseReportsAndReturns) {
  thr_trap_raise(0x8);  // no trap at all: nothing
  thrTrapStack* s = thr_trap_stack();
  trap t{};
  t.mask = 0x1;
  add_call(&t, 1);
  ASSERT_TRUE(s->traps.Append(t));
  testing::internal::CaptureStdout();
  thr_trap_raise(0x8);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " ALL TRAPS EXAUSTED\n");
  EXPECT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(s->busy, 0);
}

// The asynchronous-call switch: a raise on a thread whose switch is off
// runs none of the queued calls until the thread turns it on again.
class ThrAsyncCallsTest : public ThrTrapsTest {
 protected:
  void TearDown() override {
    if (thr_async_calls_enabled() == 0) thr_async_calls_unblock();
    ThrTrapsTest::TearDown();
  }
};

TEST_F(ThrAsyncCallsTest, AHeldBackDeliveryRunsAtUnblock) {
  thrTrapStack* s = thr_trap_stack();
  trap t{};
  t.mask = 0x4;
  add_call(&t, 7);
  ASSERT_TRUE(s->traps.Append(t));
  ASSERT_EQ(thr_async_calls_enabled(), 1);
  thr_async_calls_block();
  EXPECT_EQ(thr_async_calls_enabled(), 0);
  thr_trap_raise(0x4);  // held: no call, no jump
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(s->deferred, 0);  // held by this thread, not by the process
  EXPECT_NE(s->traps.ElementAt(0)->calls, nullptr);
  volatile int jumped = 0;
  if (setjmp(s->traps.ElementAt(0)->context) == 0) {
    thr_async_calls_unblock();
  } else {
    jumped = 1;
  }
  EXPECT_EQ(jumped, 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"7,8,22"}));
  EXPECT_EQ(thr_async_calls_enabled(), 1);
  // Delivered once: a second unblock has nothing left to run.
  thr_async_calls_block();
  testing::internal::CaptureStdout();
  thr_async_calls_unblock();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(ThrAsyncCallsTest, ASecondRaiseWhileHeldDoesNotDropTheFirst) {
  thrTrapStack* s = thr_trap_stack();
  trap t{};
  t.mask = 0x2;
  ASSERT_TRUE(s->traps.Append(t));
  thr_async_calls_block();
  thr_trap_raise(0x2);
  thr_trap_raise(0x8);  // no trap for this one; it must not drop the first
  volatile int jumped = 0;
  testing::internal::CaptureStdout();
  if (setjmp(s->traps.ElementAt(0)->context) == 0) {
    thr_async_calls_unblock();
  } else {
    jumped = 1;
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(jumped, 1);
}

TEST_F(ThrAsyncCallsTest, EachThreadHasItsOwnSwitchStartingOn) {
  thr_async_calls_block();
  int other_at_start = -1;
  int other_after_block = -1;
  std::thread other([&] {
    other_at_start = thr_async_calls_enabled();
    thr_async_calls_block();
    other_after_block = thr_async_calls_enabled();
  });
  other.join();
  EXPECT_EQ(other_at_start, 1);
  EXPECT_EQ(other_after_block, 0);
  EXPECT_EQ(thr_async_calls_enabled(), 0);  // the other thread's block left ours alone
  thr_async_calls_unblock();
  EXPECT_EQ(thr_async_calls_enabled(), 1);
}

TEST_F(ThrAsyncCallsTest, AThreadWithItsSwitchOnIsDeliveredAtOnceWhileAnotherHolds) {
  thrTrapStack* s = thr_trap_stack();
  trap t{};
  t.mask = 0x1;
  add_call(&t, 40);
  ASSERT_TRUE(s->traps.Append(t));
  thr_async_calls_block();  // the main thread holds; the raiser does not
  int jumped = 0;
  std::thread raiser([&] {
    volatile int landed = 0;
    if (setjmp(s->traps.ElementAt(0)->context) == 0) {
      thr_trap_raise(0x1);
    } else {
      landed = 1;
    }
    jumped = landed;
  });
  raiser.join();
  EXPECT_EQ(jumped, 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"40,41,55"}));
  testing::internal::CaptureStdout();
  thr_async_calls_unblock();  // nothing was held here
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ThrStaticsTest, NamesLeftInTheSetAreReportedAtTheEnd) {
  testing::internal::CaptureStdout();
  {
    thrMTSafeStaticsSet set;
    static const char* kName = "g_table_lock";
    set.Names().Insert(kName, intStruct{2});
    EXPECT_TRUE(set.Contains("g_table_lock"));
    EXPECT_FALSE(set.Contains("other"));
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "thrMTSafeStaticsSet::~thrMTSafeStaticsSet: WARNING:\n\tstatic variable g_table_lock is still in the "
            "lock set, count=2\n");
  EXPECT_EQ(thr_statics_contains("nothing"), 0);
}

}  // namespace
