// The start gate under users that come and go on many threads: every start
// is matched by one stop, and a user never holds a gate that is stopped or
// half started.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "rtlcore_internal.h"

namespace {

rtl_start_gate churn_gate;
std::atomic<int> churn_up{0};  // 1 while started
std::atomic<int> churn_inits{0};
std::atomic<int> churn_finis{0};
int churn_payload = 0;  // written by init and fini only: a race here is a gate fault

int churn_init() {
  EXPECT_EQ(churn_up.exchange(1), 0) << "started twice";
  churn_payload = churn_inits.fetch_add(1) + 1;
  return BTK_E_OK;
}

void churn_fini() {
  EXPECT_EQ(churn_up.exchange(0), 1) << "stopped while not started";
  churn_payload = 0;
  churn_finis.fetch_add(1);
}

TEST(StartGateChurn, EveryUserHoldsAStartedGateAndStartsMatchStops) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 3000;
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        int state = churn_gate.acquire(churn_init);
        if (state != BTK_E_OK || churn_up.load() != 1 || churn_payload <= 0) bad.fetch_add(1);
        churn_gate.release(churn_fini);
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(churn_gate.uses(), 0);
  EXPECT_EQ(churn_up.load(), 0);
  EXPECT_EQ(churn_gate.state(), BTK_E_NOT_INITIALIZED);
  EXPECT_GT(churn_inits.load(), 0);
  EXPECT_EQ(churn_inits.load(), churn_finis.load());
}


// A module stop gives its use back while holding the run-time lock, which
// the start takes inside the gate: a use that is not the last must leave
// without the gate's lock, or the two locks are taken in both orders.
rtl_start_gate order_gate;
std::mutex order_outer;  // stands for the run-time lock
int order_inits = 0;

int order_init() {
  std::lock_guard<std::mutex> guard(order_outer);
  ++order_inits;
  return BTK_E_OK;
}

void order_fini() {
  std::lock_guard<std::mutex> guard(order_outer);
  --order_inits;
}

TEST(StartGateOrder, ReleaseUnderTheStartsLockKeepsTheLockOrder) {
  ASSERT_EQ(order_gate.acquire(order_init), BTK_E_OK);
  ASSERT_EQ(order_gate.acquire(order_init), BTK_E_OK);
  {
    std::lock_guard<std::mutex> guard(order_outer);
    EXPECT_FALSE(order_gate.release(order_fini));
  }
  EXPECT_EQ(order_gate.uses(), 1);
  EXPECT_EQ(order_inits, 1);
  EXPECT_TRUE(order_gate.release(order_fini));
  EXPECT_EQ(order_inits, 0);
  EXPECT_EQ(order_gate.state(), BTK_E_NOT_INITIALIZED);
}

}  // namespace
