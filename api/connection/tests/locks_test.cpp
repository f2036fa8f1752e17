// Named locks between processes: a live holder, a dead one, and the
// failures that reach the log.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "conn_test_support.h"
#include "plat/handle.h"
#include "testkit/forked.h"
#include "zelconn/zel_locks.h"

namespace {

// Checks named mutexes between processes through the return codes and the log lines of the lock
// functions. SetUp routes output to a log before each test, and the tests on failures and dead
// holders search that text afterwards. Where a second process matters, a forked child gets its own
// handle by name and reports through its exit code: 0 when everything went as expected, another
// number for the step that did not. Whether the parent holds the mutex at that moment decides what
// the child meets.
class NamedLocks : public ::testing::Test {
 protected:
  conntest::PrivateMachine machine_;
  conntest::LogToFile log_;
  void SetUp() override { log_.route(2, 2); }
};

TEST_F(NamedLocks, HeldByALiveProcessTimesOut) {
  HANDLE lock = nullptr;
  ASSERT_EQ(vrq_lock_create("mmstart", &lock), 1);
  ASSERT_EQ(vrq_read_lock(lock), 1);
  // The child asks while this process holds the lock.
  const int code = zvt::exit_code_in_fork([] {
    HANDLE mine = nullptr;
    if (vrq_lock_open("mmstart", &mine) != 1) return 1;
    const auto start = std::chrono::steady_clock::now();
    // In this test 1 means the 200 ms ran out with the lock held elsewhere, and 0 that it was
    // free. The return value cannot show how long the call waited, so the clock is read on both
    // sides of it.
    const int locked = vrq_is_locked(mine, 'r', 200);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (locked != 1) return 2;
    // The wait is the one asked for, not one of seconds instead of
    // milliseconds; a loaded machine stretches it, but not that far.
    if (ms < 190 || ms > 60000) return 3;
    return vrq_is_write_locked(mine) == 1 ? 0 : 4;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(vrq_release_lock(lock), 1);
  EXPECT_EQ(vrq_release_lock(lock), 0) << "nothing left to release";
  EXPECT_EQ(vrq_is_locked(lock, 'w', 0), 0) << "free: taken and released";
  EXPECT_EQ(vrq_lock_close(lock), 1);
}

TEST_F(NamedLocks, DeadHolderLeavesItAbandonedAndFree) {
  HANDLE lock = nullptr;
  ASSERT_EQ(vrq_lock_create_prefixed("", "peer-100-1-2", &lock), 1);
  const int code = zvt::exit_code_in_fork([] {
    HANDLE mine = nullptr;
    // Creating a name that exists already gives a handle to the same mutex. The parent made it
    // from an empty prefix plus this name, which comes to the plain name.
    if (vrq_lock_create("peer-100-1-2", &mine) != 1) return 1;
    return vrq_write_lock(mine) == 1 ? 0 : 2;  // ends holding it
  });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(vrq_is_locked(lock, 'r', 0), 0);
  EXPECT_NE(log_.text().find("vrq_is_locked: abandon- "), std::string::npos) << log_.text();
  EXPECT_EQ(vrq_is_locked(lock, 'r', 0), 0) << "free now, without a mark";
  vrq_lock_close(lock);
}

TEST_F(NamedLocks, RecursiveHoldReleasesAll) {
  HANDLE lock = nullptr;
  ASSERT_EQ(vrq_lock_create("recursive", &lock), 1);
  ASSERT_EQ(vrq_read_lock(lock), 1);
  // The same thread now holds the mutex twice. Releasing one leaves one, the full release gives
  // that back, and the last single release finds nothing and is logged.
  ASSERT_EQ(vrq_write_lock(lock), 1);
  EXPECT_EQ(vrq_nt_release_one_lock(lock), 1);
  EXPECT_EQ(vrq_release_lock(lock), 1);
  EXPECT_EQ(vrq_nt_release_one_lock(lock), 0);
  EXPECT_NE(log_.text().find("vrq_nt_release_one_lock: ReleaseMutex failed- "), std::string::npos);
  vrq_lock_close(lock);
}

TEST_F(NamedLocks, FailuresAreLogged) {
  // Starts as a non-null value, so the null seen below must have been written by the failed open.
  HANDLE lock = reinterpret_cast<HANDLE>(1);
  EXPECT_EQ(vrq_lock_open("nobody-made-this", &lock), 0);
  EXPECT_EQ(lock, nullptr);
  EXPECT_EQ(vrq_read_lock(nullptr), 0);
  EXPECT_EQ(vrq_write_lock(nullptr), 0);
  const std::string text = log_.text();
  EXPECT_NE(text.find("vrq_lock_open: "), std::string::npos);
  EXPECT_NE(text.find("vrq_read_lock: WaitForSingleObjectEx failed "), std::string::npos);
  EXPECT_NE(text.find("vrq_write_lock: WaitForSingleObjectEx failed- "), std::string::npos);
}

TEST_F(NamedLocks, PrefixedNamesAndTooLongOnes) {
  HANDLE a = nullptr, b = nullptr;
  ASSERT_EQ(vrq_lock_create_prefixed("pre", "fix", &a), 1);
  ASSERT_EQ(vrq_lock_open("prefix", &b), 1);
  ASSERT_EQ(vrq_read_lock(a), 1);
  EXPECT_EQ(vrq_nt_release_one_lock(b), 1) << "one mutex, one owner thread";
  vrq_lock_close(b);
  vrq_lock_close(a);
  const std::string name(600, 'n');
  EXPECT_EQ(vrq_lock_create_prefixed("p", name.c_str(), &a), 0);
  EXPECT_NE(log_.text().find("vrq_lock_create: "), std::string::npos);
}

}  // namespace
