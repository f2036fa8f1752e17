// Mutex handles, condition variables, reader/writer locks, the lock modules,
// atomics and processor affinity.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/event.h"
#include "plat/handle.h"
#include "plat/sysinfo.h"
#include "plat/thread.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"
#include "rtlcore/sync.h"
#include "srcmtbase/sync_internal.h"
#include "testkit/env.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"

namespace {

// Holds one use of the run time for the length of each test, so it is running before the first
// lock is made and is released after the last one is gone.
class Sync : public ::testing::Test {
 protected:
  void SetUp() override { rtlcore_acquire(); }
  void TearDown() override { rtlcore_release(); }
};

// Waits (bounded) until cond holds.
int g_freed = 0;
// Given to a mutex handle as its free operation. It returns the block to the private heap, so it
// suits only sections allocated there.
void count_free(void* block) {
  ++g_freed;
  btk_pvtheap_free(block);
}

// Makes condition variables created while it lives emulated ones.
class EmulatedCondVars {
 public:
  // The switch holds for the whole process. Turning it back in the destructor restores system
  // condition variables even when a failed assertion leaves the test early.
  EmulatedCondVars() { rtl_sync_forget_condvars(true); }
  ~EmulatedCondVars() { rtl_sync_forget_condvars(false); }
};

// The object lives in the library's private heap, so its destructor is called by hand and the
// block returned there; a plain delete would use the wrong heap.
void destroy_condvar(btkCondVariable* cv) {
  cv->~btkCondVariable();
  btk_pvtheap_free(cv);
}

}  // namespace

// ---- mutex handles ----------------------------------------------------------

TEST_F(Sync, MutexFlagsFollowTheOptions) {
  // Against the first row, a separate section adds 0x40, and the option for a section that is not
  // owned takes away 0x20.
  struct Case {
    int options;
    uint32_t flags;
  } cases[] = {
      {0, 0x2 | 0x20 | 0x80},
      {BTK_LOCK_SEPARATE, 0x2 | 0x20 | 0x40 | 0x80},
      {BTK_LOCK_OPT_NOT_OWNED, 0x2 | 0x80},
  };
  for (const Case& c : cases) {
    btkMutexHandle m{};
    btk_mutex_init(&m, c.options);
    EXPECT_EQ(m.flags, c.flags) << c.options;
    EXPECT_NE(btk_mutex_is_initialised(&m), 0u);
    // Two locks by the same thread need two unlocks, and both come before the handle is destroyed.
    EXPECT_EQ(btk_mutex_lock(&m), 0);
    EXPECT_EQ(btk_mutex_lock(&m), 0);  // recursive for its owner
    EXPECT_EQ(btk_mutex_unlock(&m), 0);
    EXPECT_EQ(btk_mutex_unlock(&m), 0);
    btk_mutex_destroy(&m);
    EXPECT_EQ(btk_mutex_is_initialised(&m), 0u);
    EXPECT_EQ(btk_mutex_native_lock(&m), nullptr);
  }
}

TEST_F(Sync, AdoptedSectionIsLeftAloneUnlessOwned) {
  // The handle only borrows this section: destroying the handle must not delete it, so the test
  // can still enter it and has to delete it itself.
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  btkMutexHandle m{};
  btk_mutex_adopt(&m, &cs, nullptr, BTK_LOCK_OPT_NOT_OWNED);
  EXPECT_EQ(btk_mutex_native_lock(&m), &cs);
  btk_mutex_destroy(&m);
  EnterCriticalSection(&cs);  // still a working section
  LeaveCriticalSection(&cs);
  DeleteCriticalSection(&cs);

  g_freed = 0;
  // Comes from the private heap because count_free gives it back there; a section on the stack
  // must not be handed over with that free operation.
  auto* owned = static_cast<CRITICAL_SECTION*>(btk_pvtheap_alloc(sizeof(CRITICAL_SECTION)));
  InitializeCriticalSection(owned);
  btk_mutex_adopt(&m, owned, count_free, 0);
  // Option 0 gives the owned bit 0x20, and an adopted section counts as separate, hence 0x40 as
  // well.
  EXPECT_EQ(m.flags, 0x2u | 0x20 | 0x40 | 0x80);
  btk_mutex_destroy(&m);
  EXPECT_EQ(g_freed, 1);  // the separately allocated section went through its free operation
}

TEST_F(Sync, OnlyASeparateSectionCanBeDisowned) {
  btkMutexHandle inner{};
  btk_mutex_init(&inner, 0);
  // This section was not allocated on its own, so it cannot be left to the caller when the handle
  // goes. The request is refused and the owned flag stays set.
  EXPECT_FALSE(btk_mutex_set_owned(&inner, false));
  EXPECT_TRUE(inner.flags & BTK_LOCK_OWNED);
  EXPECT_TRUE(btk_mutex_set_owned(&inner, true));
  btk_mutex_destroy(&inner);
  EXPECT_FALSE(btk_mutex_set_owned(&inner, true));  // dead

  btkMutexHandle apart{};
  btk_mutex_init(&apart, BTK_LOCK_SEPARATE);
  // Fetched before the handle is destroyed, because afterwards the handle answers null and the
  // section could no longer be reached.
  CRITICAL_SECTION* cs = btk_mutex_native_lock(&apart);
  EXPECT_TRUE(btk_mutex_set_owned(&apart, false));
  EXPECT_FALSE(apart.flags & BTK_LOCK_OWNED);
  btk_mutex_destroy(&apart);
  DeleteCriticalSection(cs);  // the section is ours now
  btk_pvtheap_free(cs);
}

TEST_F(Sync, MutexExcludesOtherThreads) {
  btkMutexHandle m{};
  btk_mutex_init(&m, 0);
  // A plain int on purpose: 4 threads with 20000 steps each reach 80000 only if the mutex keeps
  // every increment whole.
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        btk_mutex_lock(&m);
        ++counter;
        btk_mutex_unlock(&m);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
  btk_mutex_destroy(&m);
}

// ---- condition variables ----------------------------------------------------

TEST_F(Sync, SystemConditionVariableWakesAWaiter) {
  btkCondVariable* cv = nullptr;
  ASSERT_EQ(btk_condvar_create(&cv, 0), BTK_E_OK);
  EXPECT_TRUE(cv->flags & BTK_LOCK_STANDARD);
  btkMutexHandle m{};
  btk_mutex_init(&m, 0);
  bool ready = false;
  std::thread t([&] {
    btk_mutex_lock(&m);
    ready = true;
    cv->Notify();
    btk_mutex_unlock(&m);
  });
  // Either thread may get the mutex first. If the other one does, ready is already true and no
  // wait happens; if this one does, the wait gives up the mutex so that ready can be set. The loop
  // tests ready again after each wake-up, and the 5000 milliseconds turn a lost wake-up into a
  // failure.
  btk_mutex_lock(&m);
  while (!ready) ASSERT_TRUE(cv->TimedWait(&m, 5000));
  btk_mutex_unlock(&m);
  t.join();
  destroy_condvar(cv);
  btk_mutex_destroy(&m);
}

TEST_F(Sync, TimedWaitOfZeroAnswersFalseAtOnce) {
  for (bool emulated : {false, true}) {
    // Lives to the end of the round, so the variable is both created and destroyed in the mode
    // being tested.
    std::optional<EmulatedCondVars> mode;
    if (emulated) mode.emplace();
    btkCondVariable* cv = nullptr;
    ASSERT_EQ(btk_condvar_create(&cv, 0), BTK_E_OK);
    // The standard flag marks a system variable, so it must be missing exactly when emulation is
    // on.
    EXPECT_EQ((cv->flags & BTK_LOCK_STANDARD) == 0, emulated);
    btkMutexHandle m{};
    btk_mutex_init(&m, 0);
    btk_mutex_lock(&m);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(cv->TimedWait(&m, 0));
    // The bound is wide so that a slow machine does not fail the test; it only tells an immediate
    // answer from an endless wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << "at once, not for ever";
    // The wait returns with the mutex held also when it timed out, so the caller still has to
    // unlock it.
    btk_mutex_unlock(&m);
    destroy_condvar(cv);
    btk_mutex_destroy(&m);
  }
}

TEST_F(Sync, EmulatedNotifyWakesTheNewestWaiter) {
  EmulatedCondVars mode;
  btkCondVariable* cv = nullptr;
  ASSERT_EQ(btk_condvar_create(&cv, 0), BTK_E_OK);
  ASSERT_EQ(cv->flags & (BTK_LOCK_STANDARD | BTK_LOCK_DISPATCHED | BTK_LOCK_BARE), 0u);
  btkMutexHandle m{};
  btk_mutex_init(&m, 0);
  std::atomic<bool> first_woken{false}, second_woken{false};
  // Records the result only after the mutex is released, so a true flag means that the thread has
  // come all the way out of the wait.
  auto waiter = [&](std::atomic<bool>& woken) {
    btk_mutex_lock(&m);
    bool r = cv->Wait(&m);  // negative time: no limit
    btk_mutex_unlock(&m);
    woken = r;
  };
  // Reads the count under the mutex. A waiter holds the mutex until its wait gives it up, so one
  // that is counted here is already waiting and can be notified.
  auto waiting = [&] {
    btk_mutex_lock(&m);
    int n = cv->record.count;
    btk_mutex_unlock(&m);
    return n;
  };
  std::thread first(waiter, std::ref(first_woken));
  ASSERT_TRUE(zvt::eventually([&] { return waiting() == 1; }));
  // Started only once the first waiter is counted, which settles which of the two is the newest.
  std::thread second(waiter, std::ref(second_woken));
  ASSERT_TRUE(zvt::eventually([&] { return waiting() == 2; }));

  btk_mutex_lock(&m);
  cv->Notify();
  btk_mutex_unlock(&m);
  ASSERT_TRUE(zvt::eventually([&] { return second_woken.load(); }));
  EXPECT_FALSE(first_woken.load());
  // The flag alone could just be late; the count of 1 shows that the first waiter is still on the
  // list.
  EXPECT_EQ(waiting(), 1);

  btk_mutex_lock(&m);
  cv->Notify();
  btk_mutex_unlock(&m);
  first.join();
  second.join();
  EXPECT_TRUE(first_woken.load());
  EXPECT_EQ(waiting(), 0);
  destroy_condvar(cv);
  btk_mutex_destroy(&m);
}

TEST_F(Sync, EmulatedWakeAllAndTimeOutLeaveTheListEmpty) {
  EmulatedCondVars mode;
  btkCondVariable* cv = nullptr;
  ASSERT_EQ(btk_condvar_create(&cv, 0), BTK_E_OK);
  btkMutexHandle m{};
  btk_mutex_init(&m, 0);
  btk_mutex_lock(&m);
  EXPECT_FALSE(cv->TimedWait(&m, 20));
  // A waiter that times out has to take its own entry off the list, or a later wake-up would be
  // spent on a thread that no longer waits.
  EXPECT_EQ(cv->record.count, 0);
  EXPECT_EQ(cv->record.head, nullptr);
  btk_mutex_unlock(&m);

  std::atomic<int> woken{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i)
    threads.emplace_back([&] {
      btk_mutex_lock(&m);
      if (cv->Wait(&m)) ++woken;
      btk_mutex_unlock(&m);
    });
  // All three must be waiting before the wake-up. A thread that came later would miss it and,
  // since Wait has no limit, block the join below for ever.
  ASSERT_TRUE(zvt::eventually([&] {
    btk_mutex_lock(&m);
    int n = cv->record.count;
    btk_mutex_unlock(&m);
    return n == 3;
  }));
  btk_mutex_lock(&m);
  cv->record.api->wake_all(&cv->record);
  btk_mutex_unlock(&m);
  for (auto& t : threads) t.join();
  EXPECT_EQ(woken.load(), 3);
  destroy_condvar(cv);
  btk_mutex_destroy(&m);
}

TEST_F(Sync, EventsFollowTheirOptions) {
  HANDLE e = nullptr;
  ASSERT_EQ(btk_condvar_event_create(&e, BTK_EVENT_OPT_MANUAL_RESET | BTK_EVENT_OPT_INITIAL_SET), BTK_E_OK);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);  // manual reset: stays set
  CloseHandle(e);
  // Without options the event starts unset and resets itself, so the first wait of zero
  // milliseconds times out.
  ASSERT_EQ(btk_condvar_event_create(&e, 0), BTK_E_OK);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  SetEvent(e);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);  // auto reset: taken once
  CloseHandle(e);
}

// ---- reader/writer locks ----------------------------------------------------

TEST_F(Sync, WriterMayReenterAndReadAndReleasesWriteLevelsFirst) {
  btkReRWLock lock;
  ASSERT_TRUE(lock.flags & BTK_LOCK_ALIVE);
  lock.WriteLock();
  lock.WriteLock();
  lock.ReadLock();
  EXPECT_EQ(lock.record.write_depth, 2);
  EXPECT_EQ(lock.record.read_count, 1);
  // The question is asked from another thread because the lock lets its own writer in again, so a
  // try from this thread would prove nothing. A lock that was obtained is given back at once, to
  // leave the counts as they were.
  auto other_can_read = [&] {
    bool got = false;
    std::thread t([&] {
      got = rtl_rw_try_read_lock(&lock.record);
      if (got) rtl_rw_unlock(&lock.record);
    });
    t.join();
    return got;
  };
  // Unlock does not say which kind it releases: write levels go first, here from 2 to 1 to 0,
  // while the read count stays 1. After the second call the writer has become a reader without
  // letting the lock go.
  lock.Unlock();
  EXPECT_EQ(lock.record.write_depth, 1);
  EXPECT_EQ(lock.record.read_count, 1);
  lock.Unlock();
  EXPECT_EQ(lock.record.write_depth, 0);
  EXPECT_EQ(lock.record.read_count, 1);
  EXPECT_TRUE(other_can_read());  // only a read lock is left
  lock.Unlock();
  EXPECT_EQ(lock.record.read_count, 0);
  // The event is set while nobody reads, so a wait of zero succeeds as soon as the count is back
  // to 0.
  EXPECT_EQ(WaitForSingleObject(lock.record.no_readers, 0), WAIT_OBJECT_0);
}

// A writer's own read lock keeps other readers out until every write level
// is gone, and a reader already waiting for the writer does not stop the
// writer from taking that read lock.
TEST_F(Sync, AWritersReadLockAdmitsNoOtherReader) {
  btkReRWLock lock;
  lock.WriteLock();
  std::atomic<bool> reader_in{false};
  std::thread waiting_reader([&] {
    lock.ReadLock();
    reader_in = true;
    lock.Unlock();
  });
  Sleep(30);  // lets the reader reach the lock
  // Would block for ever if waiting readers had to go first, as that reader itself waits for this
  // thread's write level.
  lock.ReadLock();
  // Starts as true, so the false expected below can only come from the attempt.
  bool other_got = true;
  std::thread t([&] {
    other_got = rtl_rw_try_read_lock(&lock.record);
    if (other_got) rtl_rw_unlock(&lock.record);
  });
  t.join();
  EXPECT_FALSE(other_got);
  EXPECT_FALSE(reader_in.load());
  // From here on the waiting reader may enter, since it can share the lock with the read level
  // that is left. That is why its flag is not looked at again until it has been joined.
  lock.Unlock();  // the write level
  lock.Unlock();  // the read level
  waiting_reader.join();
  EXPECT_TRUE(reader_in.load());
  EXPECT_EQ(lock.record.read_count, 0);
  EXPECT_EQ(lock.record.write_depth, 0);
}

TEST_F(Sync, ReadersShareAndWritersExclude) {
  btkReRWLock lock;
  lock.ReadLock();
  bool writer_got = true;
  std::thread t([&] {
    writer_got = rtl_rw_try_write_lock(&lock.record);
    if (writer_got) rtl_rw_unlock(&lock.record);
  });
  t.join();
  EXPECT_FALSE(writer_got);
  lock.Unlock();

  // In each thread one step in four writes, so 2000 steps make 500 increments and four threads
  // make 2000. The int is not atomic, and the write lock alone keeps the sum exact.
  int shared = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < 2000; ++k) {
        if ((k + i) % 4 == 0) {
          lock.WriteLock();
          ++shared;
          lock.Unlock();
        } else {
          lock.ReadLock();
          // Volatile, so the compiler keeps the read even though its value is not used.
          volatile int v = shared;
          (void)v;
          lock.Unlock();
        }
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(shared, 2000);
}

TEST_F(Sync, SlimLockHandleMarksExclusiveHolds) {
  // A slim lock has separate release calls for shared and exclusive holds, while Unlock takes no
  // argument. The exclusive flag on the handle tells the two apart, so it must be set only during
  // a write hold.
  btkReRWLock lock(btk_rwlock_kind::slim);
  ASSERT_TRUE(lock.flags & BTK_LOCK_ALIVE);
  ASSERT_TRUE(btk_srwlock_chosen());
  lock.WriteLock();
  EXPECT_TRUE(lock.flags & BTK_LOCK_EXCLUSIVE);
  lock.Unlock();
  EXPECT_FALSE(lock.flags & BTK_LOCK_EXCLUSIVE);
  lock.ReadLock();
  EXPECT_FALSE(lock.flags & BTK_LOCK_EXCLUSIVE);
  lock.Unlock();
}

TEST_F(Sync, OnlyALowerCaseFTurnsSlimLocksOff) {
  // The value must be exactly "f": a longer word that begins with it, a capital or an empty value
  // all leave slim locks on. The last row has to be one that leaves them on, because its choice
  // stays in force for later tests in the same process.
  struct Case {
    const char* value;  // null: unset
    bool slim;
  } cases[] = {{nullptr, true}, {"false", true}, {"F", true}, {"", true}, {"f", false}, {"ff", true}};
  // Makes sure the process has its own use of the lock modules, so the release in the loop has one
  // to give back.
  rtl_lock_modules_hold();
  for (const Case& c : cases) {
    if (c.value != nullptr) zvt::env_set("BTK_USE_NATIVE_SRWLCK", c.value);
    else zvt::env_set("BTK_USE_NATIVE_SRWLCK", nullptr);
    btk_srwlock_choice_release();  // the process's use: the choice starts again
    // The variable is read when the choice is made, so it has to be set before this call and after
    // it would come too late.
    EXPECT_EQ(btk_srwlock_choice_acquire(), BTK_E_OK);
    EXPECT_EQ(btk_srwlock_chosen(), c.slim) << (c.value ? c.value : "(unset)");
    // Asking for the slim kind still gives a working lock, but the emulated one does not mark
    // write holds on the handle.
    if (!c.slim) {
      btkReRWLock lock(btk_rwlock_kind::slim);  // the emulated lock behind the slim interface
      lock.WriteLock();
      EXPECT_FALSE(lock.flags & BTK_LOCK_EXCLUSIVE);
      lock.Unlock();
    }
  }
  zvt::env_set("BTK_USE_NATIVE_SRWLCK", nullptr);
}

TEST_F(Sync, LockModulesCountTheirUses) {
  // The process holds one use of each from its first lock on.
  EXPECT_TRUE(btk_condvar_system_available());
  EXPECT_TRUE(btk_srwlock_available());
  // A second use on top of the process's own: giving it back must not unload what the process
  // still holds.
  EXPECT_EQ(btk_condvar_funcs_acquire(), BTK_E_OK);
  btk_condvar_funcs_release();
  EXPECT_TRUE(btk_condvar_system_available());
}

// ---- atomics and affinity ---------------------------------------------------

TEST(SyncAtomics, OperationsAnswerAsDocumented) {
  LONG v = 5;
  // Add, increment and decrement answer the new value; exchange and compare-and-exchange answer
  // the value found before.
  EXPECT_EQ(btk_atomic_add(&v, 3), 8);
  EXPECT_EQ(btk_atomic_increment(&v), 9);
  EXPECT_EQ(btk_atomic_decrement(&v), 8);
  EXPECT_EQ(btk_atomic_exchange(&v, 20), 8);
  // The value is 20 and not 1, so nothing is stored. A caller sees that from the answer, which
  // differs from the value it compared with.
  EXPECT_EQ(btk_atomic_cas(&v, 1, 30), 20);  // no exchange
  EXPECT_EQ(v, 20);
  EXPECT_EQ(btk_atomic_cas(&v, 20, 30), 20);
  EXPECT_EQ(v, 30);
  // Lies above the range of 32 bits, so an operation that handled only the lower half would not
  // pass.
  LONGLONG w = 1LL << 40;
  EXPECT_EQ(btk_atomic_cas64(&w, 1LL << 40, 7), 1LL << 40);
  EXPECT_EQ(w, 7);
  btk_atomic_store(&v, -4);
  EXPECT_EQ(btk_atomic_load(&v), -4);

  LONG counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 50000; ++i) btk_atomic_increment(&counter);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 200000);
}

namespace {

// The processors the calling thread may run on, as the kernel lists them.
std::string allowed_cpus() {
  // The entry of the thread and not that of the process, because affinity is set for each thread.
  // The thread id has to be the kernel's own for this path to exist.
  std::istringstream in(zvt::file_bytes("/proc/self/task/" + std::to_string(GetCurrentThreadId()) + "/status"));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Cpus_allowed_list:", 0) == 0) {
      // Takes what follows the colon and drops the blanks before it, so a line ending in a tab and
      // "0-3" gives "0-3".
      std::string v = line.substr(line.find(':') + 1);
      return v.substr(v.find_first_not_of(" \t"));
    }
  return "";
}

}  // namespace

TEST(SyncAffinity, BindsToTheProcessorOfThatIndex) {
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  int n = static_cast<int>(si.dwNumberOfProcessors);
  // Valid indexes run from 0 to n - 1, so n itself is the first one refused.
  EXPECT_EQ(btk_set_thread_affinity(n), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_set_thread_affinity(-1), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_set_thread_affinity(n + 40), BTK_E_INVALID_ARG);
  std::string before = allowed_cpus();
  // In a thread of its own, so the test program keeps all its processors.
  for (int index : {0, n - 1}) {
    std::thread t([&] {
      int rc = btk_set_thread_affinity(index);
      // Leaves only this thread's function; the loop goes on with the next index.
      if (rc == BTK_E_NOT_ALLOWED) return;  // a restricted machine may refuse
      EXPECT_EQ(rc, BTK_E_OK);
      EXPECT_EQ(allowed_cpus(), std::to_string(index));
    });
    t.join();
  }
  // The binding held for the other threads alone, so this thread's list must be unchanged.
  EXPECT_EQ(allowed_cpus(), before);
}
