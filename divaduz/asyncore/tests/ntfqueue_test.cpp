// The notify queue's signal protocol, its order, and many writers racing
// one reader; the memory lists' limits and orders.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "asyncore/btkntfqueue.h"
#include "srcaevents/mpscqueue.h"

namespace {

// Pushes items through an intrusive queue and checks when its reader is told, in what order items
// come out and that racing writers lose nothing, then runs two memory lists past their limits.
// CountingQueue turns NotifyReader into a counter and a flag that Wait sleeps on. pop_item casts a
// node back to its Item, so node has to stay the first member. A reader pops until it gets null
// before it waits, because that empty pop makes the queue quiet again and the next push then
// notifies. The list tests share g_freed and so reset it first.
struct Item {
  btkQueueNode node;
  int producer;
  int sequence;
};

// A queue whose reader is told through a flag and a condition variable.
class CountingQueue final : public btkMPSCQueueImpl {
 public:
  int notifications = 0;  // read by the reader only after a wait
  // The flag remembers a notification that came before the wait, so it is not lost. Several
  // notifications before one wait merge into one wake-up. False means 30 seconds went by without
  // any.
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    bool woken = cv_.wait_for(lock, std::chrono::seconds(30), [this] { return flag_; });
    flag_ = false;
    return woken;
  }

 protected:
  void NotifyReader() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++notifications;
    flag_ = true;
    cv_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool flag_ = false;
};

Item* pop_item(CountingQueue& q) {
  btkQueueNode* node = nullptr;
  return q.Pop(&node) ? reinterpret_cast<Item*>(node) : nullptr;
}

TEST(NotifyQueue, OnlyTheFirstPushIntoAQuietQueueNotifies) {
  // Rounds of pushes between drains: each round notifies exactly once and
  // leaves the queue quiet (count 1, unarmed) once drained.
  for (int pushes : {1, 2, 5}) {
    CountingQueue q;
    std::vector<Item> items(pushes);
    for (int round = 1; round <= 3; ++round) {
      EXPECT_EQ(q.SignalCount(), 1);
      EXPECT_FALSE(q.Armed());
      for (int i = 0; i < pushes; ++i) {
        items[i].sequence = i;
        q.Push(&items[i].node);
      }
      EXPECT_EQ(q.notifications, round) << pushes;
      // The first push took the count from 1 to 0 and the later ones left it there; with 5 pushes
      // it is still 0.
      EXPECT_EQ(q.SignalCount(), 0);
      for (int i = 0; i < pushes; ++i) {
        Item* got = pop_item(q);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->sequence, i);  // first in, first out
        EXPECT_TRUE(q.Armed());
      }
      // This empty pop ends the round: it puts the count back to 1 and disarms the queue, so the
      // next round's first push notifies again.
      EXPECT_EQ(pop_item(q), nullptr);
      EXPECT_EQ(q.notifications, round) << "a drain by the active reader notifies nobody";
    }
    EXPECT_EQ(q.SignalCount(), 1);
    EXPECT_FALSE(q.Armed());
  }
}

TEST(NotifyQueue, PushWhileTheReaderIsActiveDoesNotNotify) {
  CountingQueue q;
  Item a{}, b{};
  q.Push(&a.node);
  ASSERT_EQ(pop_item(q), &a);  // the reader is active now (armed)
  q.Push(&b.node);
  EXPECT_EQ(q.notifications, 1);
  ASSERT_EQ(pop_item(q), &b);
  EXPECT_EQ(pop_item(q), nullptr);
  EXPECT_EQ(q.SignalCount(), 1);
  EXPECT_FALSE(q.Armed());
  EXPECT_EQ(pop_item(q), nullptr) << "an empty pop of a quiet queue changes nothing";
  EXPECT_EQ(q.SignalCount(), 1);
}

TEST(NotifyQueue, ManyWritersOneReaderLoseNothing) {
#if defined(ZV_ASAN_RUNTIME) || defined(ZV_TSAN_RUNTIME)
  constexpr int kPerProducer = 100000;  // the benchmark pushes 10^6 each
#else
  constexpr int kPerProducer = 1000000;
#endif
  constexpr int kProducers = 4;
  CountingQueue q;
  std::vector<std::unique_ptr<Item[]>> items;
  for (int p = 0; p < kProducers; ++p) items.emplace_back(new Item[kPerProducer]);
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer; ++i) {
        items[p][i].producer = p;
        items[p][i].sequence = i;
        q.Push(&items[p][i].node);
      }
    });
  }
  // The sequence number expected next from each writer. Order is checked per writer only, since
  // the writers' elements interleave freely.
  std::vector<int> next(kProducers, 0);
  long received = 0;
  bool in_order = true;
  while (received < long{kProducers} * kPerProducer) {
    Item* got = pop_item(q);
    if (got == nullptr) {
      // A wake-up may find the queue empty, when the flag was left by a push whose element has
      // been popped already; the loop then simply waits again.
      ASSERT_TRUE(q.Wait()) << "no notification after " << received;
      continue;
    }
    in_order &= got->sequence == next[got->producer];
    ++next[got->producer];
    ++received;
  }
  for (auto& t : producers) t.join();
  EXPECT_TRUE(in_order) << "each writer's elements arrive in its order";
  // The loop stopped at the last element without an empty pop, so this one is needed to bring the
  // queue back to count 1.
  EXPECT_EQ(pop_item(q), nullptr);
  EXPECT_EQ(q.SignalCount(), 1);
  EXPECT_FALSE(q.Armed());
}

// ---- memory lists -----------------------------------------------------------

int g_freed = 0;
// Counts only what a list frees itself. Records that GetItem hands out belong to the test, which
// deletes them directly.
void count_free(void* record) {
  ++g_freed;
  delete static_cast<Item*>(record);
}

TEST(MemoryLists, QueueListKeepsThirtyTwoBack) {
  g_freed = 0;
  {
    btkMemQueueList list(count_free);
    std::vector<Item*> put;
    for (int i = 0; i < 32; ++i) {
      put.push_back(new Item{});
      list.PutItem(put.back());
      EXPECT_EQ(list.GetItem(), nullptr) << "with " << i + 1 << " held";
    }
    put.push_back(new Item{});
    list.PutItem(put.back());
    EXPECT_EQ(list.GetItem(), put[0]) << "the oldest comes back first";
    delete put[0];
    EXPECT_EQ(list.Count(), 32);
    // Held before this loop are put[1] to put[32]. The 32nd put here makes 64, so those 32 are
    // freed and put[33] to put[64] stay.
    for (int i = 0; i < 32; ++i) {
      put.push_back(new Item{});
      list.PutItem(put.back());
    }
    EXPECT_EQ(list.Count(), 32) << "at 64 the oldest half goes";
    EXPECT_EQ(g_freed, 32);
    put.push_back(new Item{});
    list.PutItem(put.back());
    Item* oldest = static_cast<Item*>(list.GetItem());
    EXPECT_EQ(oldest, put[33]) << "the oldest survivor";
    delete oldest;
  }
  // Of 66 records the test deleted two, put[0] and put[33]; the list freed 32 at its limit and the
  // last 32 in its destructor.
  EXPECT_EQ(g_freed, 64) << "the rest go with the list";
}

TEST(MemoryLists, StackListNeverHoldsMoreThanSixtyFour) {
  g_freed = 0;
  {
    btkMemStackList list(count_free);
    EXPECT_EQ(list.GetItem(), nullptr);
    std::vector<Item*> put;
    int most = 0;
    for (int i = 0; i < 200; ++i) {
      put.push_back(new Item{});
      list.PutItem(put.back());
      most = std::max(most, list.Count());
    }
    EXPECT_EQ(most, 64);
    EXPECT_EQ(list.GetItem(), put.back()) << "last in, first out";
    EXPECT_EQ(list.GetItem(), put[put.size() - 2]);
    delete put.back();
    delete put[put.size() - 2];
    int held = list.Count();
    // Every record is accounted for: freed by the list, still held, or one of the two taken out
    // above.
    EXPECT_EQ(g_freed + held + 2, 200);
    // The kept records are the newest ones, handed out newest first.
    for (int i = 0; i < held; ++i) {
      Item* got = static_cast<Item*>(list.GetItem());
      // Records 199 and 198 are gone already, so the first one expected here is put[197].
      ASSERT_EQ(got, put[put.size() - 3 - i]);
      delete got;
    }
    EXPECT_EQ(list.GetItem(), nullptr);
    EXPECT_EQ(list.Count(), 0);
  }
}

}  // namespace
