// Mutexes, semaphores and thread-local slots of the thread library, with
// threading on.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "baselib/thr.h"
#include "plat/thread.h"
#include "thr_support.h"

namespace {

// Locks and semaphores do nothing until threading is enabled, so without this step the cases would
// test no locking at all.
class ThrSyncTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(thr_threading_enable(), 1); }
};

class BodyThread : public thrThread {
 public:
  explicit BodyThread(std::function<void()> fn) : fn_(std::move(fn)) {}
  void Run() override { fn_(); }

 private:
  std::function<void()> fn_;
};

TEST_F(ThrSyncTest, ARecursiveMutexNeedsOneUnlockPerLock) {
  thrMutex mutex(true);
  mutex.Lock();
  mutex.Lock();
  mutex.Lock();
  // Depth counts the locks beyond the first, so three locks give 2.
  EXPECT_EQ(mutex.Depth(), 2);
  std::atomic<bool> taken{false};
  BodyThread other([&] {
    mutex.Lock();
    taken = true;
    mutex.Unlock();
  });
  ASSERT_EQ(other.Start(THR_MODE_JOINABLE, 0), 1);
  // Two of the three locks are given back here. The pause after each gives the other thread time
  // to get in wrongly, since something that must not happen can't be polled for.
  for (int i = 0; i < 2; ++i) {
    mutex.Unlock();
    Sleep(50);
    EXPECT_FALSE(taken.load()) << "after unlock " << i + 1;
  }
  mutex.Unlock();
  other.Wait();
  EXPECT_TRUE(taken.load());
  EXPECT_EQ(mutex.Owner(), 0u);
}

TEST_F(ThrSyncTest, SelfDeadlockAndWrongThreadUnlockAreReported) {
  thr_test::AbortCatcher catcher;
  thrMutex mutex(false);
  mutex.Lock();
  // The catcher cancels the stop, so the call returns and the lock is still held.
  mutex.Lock();  // reported, then taken again
  ASSERT_EQ(catcher.Count(), 1u);
  EXPECT_EQ(thr_test::AbortCatcher::Messages()[0],
            "Thread can't lock non-recursive mutex twice or unlock non-locked mutex");
  EXPECT_EQ(thr_test::AbortCatcher::Functions()[0], "thrAbortMsg");
  mutex.Unlock();
  mutex.Unlock();
  // The first unlock frees the mutex although it was locked twice, so only the second adds a
  // report: one from the lock plus this one makes two.
  EXPECT_EQ(catcher.Count(), 2u);  // the second unlock finds no owner

  // Another thread's unlock is reported and releases nothing: the holder
  // keeps the lock until it lets go itself.
  thrMutex held(false);
  held.Lock();
  BodyThread other([&] { held.Unlock(); });
  ASSERT_EQ(other.Start(THR_MODE_JOINABLE, 0), 1);
  other.Wait();
  EXPECT_EQ(catcher.Count(), 3u);
  EXPECT_EQ(held.Owner(), GetCurrentThreadId());
  held.Unlock();
  EXPECT_EQ(catcher.Count(), 3u);
  EXPECT_EQ(held.Owner(), 0u);
  std::atomic<DWORD> taker{0};
  // A new thread must really be able to take the lock, which shows that the refused unlock did no
  // lasting harm.
  BodyThread next([&] {
    held.Lock();
    taker = held.Owner();
    held.Unlock();
  });
  ASSERT_EQ(next.Start(THR_MODE_JOINABLE, 0), 1);
  next.Wait();
  EXPECT_NE(taker.load(), 0u);
  EXPECT_NE(taker.load(), GetCurrentThreadId());
  EXPECT_EQ(catcher.Count(), 3u);
}

TEST_F(ThrSyncTest, AThreadsMutexesAreReleasedWhenItEnds) {
  thrMutex mutex(false);
  BodyThread holder([&] { mutex.Lock(); });
  ASSERT_EQ(holder.Start(THR_MODE_JOINABLE, 0), 1);
  holder.Wait();
  EXPECT_EQ(mutex.Owner(), 0u);
  // Taking the lock proves that it is truly free, not just that the owner field was cleared.
  mutex.Lock();
  EXPECT_EQ(mutex.Owner(), GetCurrentThreadId());
  mutex.Unlock();
}

TEST_F(ThrSyncTest, SemaphoresCountAndTimeOut) {
  thrSemaphore semaphore;
  // The time is given in seconds and microseconds, so this waits 20 ms. A zero time, as below,
  // only tries.
  EXPECT_FALSE(semaphore.SemDecrement(btkTimeVal{0, 20000}));
  semaphore.SemIncrement();
  semaphore.SemIncrement();
  EXPECT_TRUE(semaphore.SemDecrement(btkTimeVal{0, 0}));
  EXPECT_TRUE(semaphore.SemDecrement(btkTimeVal{0, 0}));
  EXPECT_FALSE(semaphore.SemDecrement(btkTimeVal{0, 0}));

  std::atomic<int> got{0};
  BodyThread waiter([&] {
    if (semaphore.SemDecrement(btkTimeVal::Forever())) ++got;
  });
  ASSERT_EQ(waiter.Start(THR_MODE_JOINABLE, 0), 1);
  // Signalling only once the thread is counted as waiting makes sure that the signal wakes a
  // blocked thread and isn't simply picked up later.
  ASSERT_TRUE(thr_test::WaitFor([&] { return semaphore.Waiting() == 1; }));
  thr_handle plain = &semaphore;
  thr_semaphore_signal(plain);
  waiter.Wait();
  EXPECT_EQ(got.load(), 1);
  EXPECT_EQ(semaphore.Waiting(), 0);
}

TEST_F(ThrSyncTest, FreedSlotsAreHandedOutAgainInOrder) {
  auto* s0 = new thrLocalObject();
  auto* s1 = new thrLocalObject();
  auto* s2 = new thrLocalObject();
  EXPECT_EQ(s0->Index(), 0);
  EXPECT_EQ(s1->Index(), 1);
  EXPECT_EQ(s2->Index(), 2);
  int old_value = 7;
  s1->Set(&old_value);
  delete s1;
  // Deleting slot 1 leaves a gap that goes on the freed list. Deleting slot 2, the highest, lowers
  // the next index from 3 to 2 instead, so the list holds just 1.
  delete s2;
  EXPECT_EQ(thr_local_next_index(), 2);
  int freed[4];
  ASSERT_EQ(thr_local_freed(freed, 4), 1);
  EXPECT_EQ(freed[0], 1);
  // The gap is filled first, giving 1, and only then is the next index, 2, handed out.
  auto* again1 = new thrLocalObject();
  auto* again2 = new thrLocalObject();
  EXPECT_EQ(again1->Index(), 1);
  EXPECT_EQ(again2->Index(), 2);
  // A new slot does not see what an old one with its index held.
  EXPECT_EQ(again1->Get(), nullptr);
  delete again1;
  delete again2;
  // Slot 1 is on the freed list again at this point. With the last live slot gone, both the list
  // and the next index start over.
  delete s0;
  EXPECT_EQ(thr_local_next_index(), 0);
  EXPECT_EQ(thr_local_freed(freed, 4), 0);
}

TEST_F(ThrSyncTest, SlotValuesBelongToEachThread) {
  thr_handle slot = thr_local_object_new();
  int mine = 1, theirs = 2;
  thr_local_object_set(slot, &mine);
  // Starts as a non-null pointer, so the null expected later can only come from the other thread's
  // own read.
  void* seen_before = &mine;
  void* seen_after = nullptr;
  BodyThread other([&] {
    seen_before = thr_local_object_get(slot);
    thr_local_object_set(slot, &theirs);
    seen_after = thr_local_object_get(slot);
  });
  ASSERT_EQ(other.Start(THR_MODE_JOINABLE, 0), 1);
  other.Wait();
  EXPECT_EQ(seen_before, nullptr);
  EXPECT_EQ(seen_after, &theirs);
  EXPECT_EQ(thr_local_object_get(slot), &mine);
  thr_object_delete(slot);

  thrLocalObject own(true);
  EXPECT_EQ(own.Get(), nullptr);
  own.Set(&mine);
  EXPECT_EQ(own.Get(), &mine);
}

TEST_F(ThrSyncTest, GuardsLockAndReleaseOnce) {
  thrMutex mutex(false);
  {
    thrMutexLock lock(&mutex);
    EXPECT_EQ(mutex.Owner(), GetCurrentThreadId());
    // After an early release the guard's destructor must leave the mutex alone. A second unlock
    // would find no owner and be a fatal stop, as no catcher is set here.
    lock.Release();
    EXPECT_EQ(mutex.Owner(), 0u);
  }
  EXPECT_EQ(mutex.Owner(), 0u);
  MT_LIBRARY_GUARD* guard = thr_library_guard();
  EXPECT_TRUE(guard->IsRecursive());
  {
    thrMutexLock a(guard);
    thrMutexLock b(guard);
    // Two guards on the recursive lock make a depth of 1, and each gives back its own level at the
    // end of the block.
    EXPECT_EQ(guard->Depth(), 1);
  }
  EXPECT_EQ(guard->Owner(), 0u);
}

}  // namespace
