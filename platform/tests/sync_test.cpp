#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "plat/error.h"
#include "plat/sync.h"

namespace {

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));  // the owner may enter again
  auto other_try = [&] {
    BOOL got = TRUE;
    std::thread([&] {
      got = TryEnterCriticalSection(&cs);
      if (got) LeaveCriticalSection(&cs);
    }).join();
    return got;
  };
  EXPECT_FALSE(other_try());
  LeaveCriticalSection(&cs);
  EXPECT_FALSE(other_try());  // still held once
  LeaveCriticalSection(&cs);
  EXPECT_TRUE(other_try());
  DeleteCriticalSection(&cs);
}

TEST(CriticalSection, GuardsACounterUnderContention) {
  CRITICAL_SECTION cs;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&cs);
        EnterCriticalSection(&cs);
        counter = counter + 1;
        LeaveCriticalSection(&cs);
        LeaveCriticalSection(&cs);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
  DeleteCriticalSection(&cs);
}

TEST(ConditionVariable, TimesOutAndWakes) {
  static CONDITION_VARIABLE cv;  // zero storage is an initialised variable
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  SetLastError(0);
  EXPECT_FALSE(SleepConditionVariableCS(&cv, &cs, 0));
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_FALSE(SleepConditionVariableCS(&cv, &cs, 30));
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  // The section is held again after a time-out: another thread cannot enter.
  BOOL other = TRUE;
  std::thread([&] { other = TryEnterCriticalSection(&cs); }).join();
  EXPECT_FALSE(other);
  LeaveCriticalSection(&cs);

  bool ready = false;
  std::thread producer([&] {
    EnterCriticalSection(&cs);
    ready = true;
    WakeConditionVariable(&cv);
    LeaveCriticalSection(&cs);
  });
  EnterCriticalSection(&cs);
  while (!ready) ASSERT_TRUE(SleepConditionVariableCS(&cv, &cs, INFINITE));
  LeaveCriticalSection(&cs);
  producer.join();
  DeleteCriticalSection(&cs);
}

TEST(ConditionVariable, WakeAllReleasesEveryWaiter) {
  CONDITION_VARIABLE cv;
  InitializeConditionVariable(&cv);
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  int waiting = 0;
  bool go = false;
  std::vector<std::thread> threads;
  std::atomic<int> woken{0};
  for (int i = 0; i < 3; ++i)
    threads.emplace_back([&] {
      EnterCriticalSection(&cs);
      ++waiting;
      while (!go) SleepConditionVariableCS(&cv, &cs, INFINITE);
      LeaveCriticalSection(&cs);
      ++woken;
    });
  for (;;) {
    EnterCriticalSection(&cs);
    bool all = waiting == 3;
    if (all) {
      go = true;
      WakeAllConditionVariable(&cv);
    }
    LeaveCriticalSection(&cs);
    if (all) break;
    std::this_thread::yield();
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(woken, 3);
  DeleteCriticalSection(&cs);
}

TEST(SlimLock, SharedAndExclusiveModes) {
  static SRWLOCK zeroed;  // zero storage is an initialised lock
  SRWLOCK lock;
  InitializeSRWLock(&lock);
  for (SRWLOCK* l : {&zeroed, &lock}) {
    AcquireSRWLockShared(l);
    bool shared = false, exclusive = true;
    std::thread([&] {
      shared = TryAcquireSRWLockShared(l);
      if (shared) ReleaseSRWLockShared(l);
      exclusive = TryAcquireSRWLockExclusive(l);
      if (exclusive) ReleaseSRWLockExclusive(l);
    }).join();
    EXPECT_TRUE(shared);
    EXPECT_FALSE(exclusive);
    ReleaseSRWLockShared(l);

    AcquireSRWLockExclusive(l);
    std::thread([&] { shared = TryAcquireSRWLockShared(l); }).join();
    EXPECT_FALSE(shared);
    ReleaseSRWLockExclusive(l);
    EXPECT_TRUE(TryAcquireSRWLockExclusive(l));
    ReleaseSRWLockExclusive(l);
  }
}

TEST(Tls, EachThreadHasItsOwnValue) {
  DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  int mine = 1, theirs = 2;
  ASSERT_TRUE(TlsSetValue(slot, &mine));
  LPVOID seen_before = &theirs, seen_after = nullptr;
  DWORD error = 1;
  std::thread([&] {
    SetLastError(ERROR_ACCESS_DENIED);
    seen_before = TlsGetValue(slot);  // a new thread starts with null
    error = GetLastError();           // cleared so that null reads as a value
    TlsSetValue(slot, &theirs);
    seen_after = TlsGetValue(slot);
  }).join();
  EXPECT_EQ(seen_before, nullptr);
  EXPECT_EQ(error, ERROR_SUCCESS);
  EXPECT_EQ(seen_after, &theirs);
  EXPECT_EQ(TlsGetValue(slot), &mine);
  EXPECT_TRUE(TlsFree(slot));
}

TEST(Tls, RefusesIndexesNotAllocated) {
  DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  int v = 0;
  ASSERT_TRUE(TlsSetValue(slot, &v));
  ASSERT_TRUE(TlsFree(slot));
  SetLastError(0);
  EXPECT_FALSE(TlsFree(slot));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  EXPECT_EQ(TlsGetValue(slot), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(TlsSetValue(slot, &v));
  EXPECT_FALSE(TlsSetValue(TLS_OUT_OF_INDEXES, &v));
  // A slot handed out again starts empty, whatever the old one held.
  DWORD again = TlsAlloc();
  ASSERT_NE(again, TLS_OUT_OF_INDEXES);
  EXPECT_EQ(TlsGetValue(again), nullptr);
  TlsFree(again);
}

TEST(Interlocked, OperationsReturnWhatWindowsReturns) {
  LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 10), 5);
  EXPECT_EQ(v, 15);
  EXPECT_EQ(InterlockedExchange(&v, 3), 15);
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 4), 3);  // no match: unchanged
  EXPECT_EQ(v, 3);
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 3), 3);
  EXPECT_EQ(v, 9);
  LONGLONG w = 1LL << 40;
  EXPECT_EQ(InterlockedCompareExchange64(&w, 7, 1LL << 40), 1LL << 40);
  EXPECT_EQ(w, 7);
  int a = 0, b = 0;
  PVOID p = &a;
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, &b), &a);
  EXPECT_EQ(InterlockedExchangePointer(&p, &b), &a);
  EXPECT_EQ(p, &b);
}

TEST(Interlocked, IncrementsAreAtomicAcrossThreads) {
  LONG counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 50000; ++i) {
        InterlockedIncrement(&counter);
        MemoryBarrier();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 200000);
}

}  // namespace
