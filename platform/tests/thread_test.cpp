/*
 * Drives the Win32-style thread calls with real threads and compares what they report with the
 * system's own view: getpid, sched_getcpu, nice values and the name under /proc. The handle tests
 * share one routine, which reports through a Gate that it runs and then polls until the test opens
 * it, so the gate must outlive the routine's last access. Changes of affinity, priority or name
 * are made on short-lived threads, which leaves the test runner's own thread as it was.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include "plat/error.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "plat/sysinfo.h"
#include "plat/thread.h"
#include "plat/time.h"

namespace {

// The test writes open; the routine writes the others in the order ran, tid, done. Seeing ran
// therefore does not yet promise that tid is set.
struct Gate {
  std::atomic<bool> open{false};
  std::atomic<bool> ran{false};
  std::atomic<DWORD> tid{0};
  std::atomic<bool> done{false};  // the routine's last touch of the gate
};

DWORD gated(LPVOID p) {
  auto* g = static_cast<Gate*>(p);
  g->ran = true;
  g->tid = GetCurrentThreadId();
  while (!g->open) Sleep(1);
  // Nothing after this line may use g: a test that has seen done is free to let the gate go.
  g->done = true;
  return 7;
}

TEST(Thread, HandleIsSignalledWhenTheRoutineReturns) {
  Gate g;
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, 0, gated, &g, 0, &id);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(GetThreadId(h), id);
  // The closed gate keeps the routine from returning, so neither the poll nor the 20 ms wait can
  // find the handle signalled.
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(h, 20), WAIT_TIMEOUT);
  g.open = true;
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  // Read only after the wait, when the routine has ended and has surely stored its id.
  EXPECT_EQ(g.tid.load(), id);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0) << "an ended thread stays signalled";
  EXPECT_TRUE(CloseHandle(h));
  // Clears the error first, so that the code checked below can only come from the call on the
  // closed handle.
  SetLastError(0);
  EXPECT_EQ(GetThreadId(h), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Thread, SuspendedThreadWaitsForResume) {
  Gate g;
  // With the gate open from the start, nothing but the suspension can hold the routine back, which
  // gives the check that ran is still false its meaning.
  g.open = true;
  unsigned id = 0;
  // _beginthreadex wants a routine that returns unsigned; the lambda captures nothing, so it
  // converts to a plain function pointer.
  uintptr_t hv = _beginthreadex(nullptr, 64 * 1024, [](void* p) -> unsigned { return gated(p); },
                                &g, CREATE_SUSPENDED, &id);
  ASSERT_NE(hv, 0u);
  HANDLE h = reinterpret_cast<HANDLE>(hv);
  EXPECT_EQ(GetThreadId(h), id) << "the id is known before the thread runs its routine";
  EXPECT_EQ(WaitForSingleObject(h, 30), WAIT_TIMEOUT);
  EXPECT_FALSE(g.ran);
  // The result is the suspend count before the call: 1 for the thread created suspended, and 0
  // further down once it has ended.
  EXPECT_EQ(ResumeThread(h), 1u);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(g.ran);
  EXPECT_EQ(ResumeThread(h), 0u);
  CloseHandle(h);
}

TEST(Thread, ClosingTheHandleEarlyLeavesTheThreadRunning) {
  // Nobody waits for the thread's end: it may still read the gate after the
  // test has seen it run, so the gate outlives the test.
  static Gate g;
  // The routine is still polling the gate when its handle is closed, so it can reach done only if
  // closing did not end it.
  HANDLE h = CreateThread(nullptr, 0, gated, &g, 0, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));
  g.open = true;
  // Nothing else waits for the thread: the gate on this stack must outlive its use.
  while (!g.done) Sleep(1);
}

TEST(Thread, CurrentThreadPseudoHandle) {
  EXPECT_EQ(GetThreadId(GetCurrentThread()), GetCurrentThreadId());
  EXPECT_FALSE(CloseHandle(GetCurrentThread()));
  DWORD other = 0;
  // The join comes before other is read, so the plain variable needs no atomic.
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(other, GetCurrentThreadId());
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(uintptr_t{0x7000}), 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// The process id is kept, not asked of the system at every look: a forked
// child sees its own. Its one thread keeps the id of the thread that forked,
// which the program's records of its threads name.
TEST(Thread, AForkedChildSeesItsOwnProcessId) {
  const DWORD parent_pid = GetCurrentProcessId();
  const DWORD parent_tid = GetCurrentThreadId();
  ASSERT_EQ(parent_pid, static_cast<DWORD>(getpid()));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child answers through its exit status, since a failed EXPECT would be recorded only in its
  // own copy of memory. Bit 0 says the process id is wrong, bit 1 that the thread id changed, and
  // 3 means both. _exit skips the exit handlers and does not flush output buffered by the parent a
  // second time.
  if (child == 0)
    _exit((GetCurrentProcessId() == static_cast<DWORD>(getpid()) ? 0 : 1) | (GetCurrentThreadId() == parent_tid ? 0 : 2));
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the child's process id is the parent's";
  EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << "the forking thread's id changed in the child";
  EXPECT_EQ(GetCurrentProcessId(), parent_pid);
}

TEST(Thread, AffinityBindsAndRefusesUnknownProcessors) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int cpu = 0;
  while (cpu < 64 && !CPU_ISSET(cpu, &allowed)) ++cpu;
  // The search took the lowest processor this process may use: with 2 and 3 allowed, cpu is 2 and
  // the mask below is 4. From 64 on, the shift would be undefined.
  ASSERT_LT(cpu, 64);
  std::thread([&] {
    DWORD_PTR prev = SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << cpu);
    EXPECT_NE(prev, 0u);
    EXPECT_EQ(sched_getcpu(), cpu);
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    // The first processor that does not exist: with 8 processors it is bit 8, mask 0x100. With 64
    // or more there is no spare bit to try.
    if (si.dwNumberOfProcessors < 64) {
      SetLastError(0);
      EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << si.dwNumberOfProcessors), 0u);
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // The call returns the mask it replaces, so this also shows that the refused mask left the
    // binding unchanged.
    EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), prev), DWORD_PTR{1} << cpu);
  }).join();
}

TEST(Thread, PriorityLoweringWorksAndBadValuesAreRefused) {
  // Raising the priority again may need privileges, so the lowering is left to end with this
  // thread.
  std::thread([] {
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
    SetLastError(0);
    EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 7));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }).join();
}

TEST(Thread, PriorityReadsTheNearestLevelOfTheNiceValue) {
  std::thread([] {
    // The rows sit on both sides of each switch: 2 is nearer to 0 and 3 nearer to 5, 7 is nearer
    // to 5 and 8 nearer to 10. Everything above that stays at the lowest level.
    struct Case {
      int nice, level;
    };
    // Only raising the nice value needs no privileges: ascending order.
    const Case cases[] = {
        {0, THREAD_PRIORITY_NORMAL},       {2, THREAD_PRIORITY_NORMAL},
        {3, THREAD_PRIORITY_BELOW_NORMAL}, {5, THREAD_PRIORITY_BELOW_NORMAL},
        {7, THREAD_PRIORITY_BELOW_NORMAL}, {8, THREAD_PRIORITY_LOWEST},
        {10, THREAD_PRIORITY_LOWEST},      {19, THREAD_PRIORITY_LOWEST},
    };
    // On Linux PRIO_PROCESS with a thread id reaches that one thread, not the whole process.
    const id_t me = static_cast<id_t>(GetCurrentThreadId());
    const int start = getpriority(PRIO_PROCESS, me);
    int checked = 0;
    for (const Case& c : cases) {
      // Under a raised nice value the lower rows cannot be set: a start at 5 leaves 5, 7, 8, 10
      // and 19. The row for 19, the highest nice value, is left from any start.
      if (c.nice < start) continue;
      ASSERT_EQ(setpriority(PRIO_PROCESS, me, c.nice), 0);
      EXPECT_EQ(GetThreadPriority(GetCurrentThread()), c.level) << "nice " << c.nice;
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }).join();
}

TEST(Thread, PriorityOfAnotherThreadIsWhatWasSetAndEndedThreadsHaveNone) {
  Gate g;
  HANDLE h = CreateThread(nullptr, 0, gated, &g, 0, nullptr);
  ASSERT_NE(h, nullptr);
  while (!g.ran) Sleep(1);
  const int own = GetThreadPriority(GetCurrentThread());
  ASSERT_NE(own, THREAD_PRIORITY_ERROR_RETURN);
  EXPECT_EQ(GetThreadPriority(h), own);  // a new thread takes its starter's
  if (own != THREAD_PRIORITY_LOWEST) {  // a lower nice value would need privileges
    ASSERT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_LOWEST));
    EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_LOWEST);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), own);
  }
  g.open = true;
  ASSERT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  SetLastError(0);
  // The handle is still open and signalled here, but the thread behind it is gone and has no
  // priority to read.
  EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_ERROR_RETURN);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(h);
  SetLastError(0);
  EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Sleep, LastsAtLeastTheTimeAsked) {
  ULONGLONG t0 = GetTickCount64();
  Sleep(40);
  EXPECT_GE(GetTickCount64() - t0, 40u);
  Sleep(0);
  for (int64_t us : {1500, 20000}) {
    timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    plat::sleep_microseconds(us);
    clock_gettime(CLOCK_MONOTONIC, &b);
    // The nanosecond part may be negative and still adds up: from 1 s 999000000 ns to 2 s 500000
    // ns is 1000000 - 998500 = 1500 microseconds.
    EXPECT_GE((b.tv_sec - a.tv_sec) * 1000000 + (b.tv_nsec - a.tv_nsec) / 1000, us);
  }
  // A negative time only has to return; taken as a huge unsigned count it would hang the test.
  plat::sleep_microseconds(-1);
}

// The name as the system shows it, set from a thread of its own.
std::string shown_name(const char* name) {
  std::string comm;
  std::thread named([&] {
    plat::set_thread_name(name);
    // Read from inside the thread, because its directory under /proc goes when it ends. getline
    // drops the newline that the kernel puts after the name.
    std::ifstream in("/proc/self/task/" + std::to_string(GetCurrentThreadId()) + "/comm");
    std::getline(in, comm);
  });
  named.join();
  return comm;
}

TEST(ThreadName, TheSystemShowsAtMostFifteenBytesOfWholeCharacters) {
  // Linux keeps 15 bytes of a name. "thirteen byte" is 13 bytes and the sign after it takes bytes
  // 14 to 16, so the cut falls back to 13. Six such signs are 18 bytes, of which five fill the 15
  // exactly.
  struct Case {
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {"worker", "worker"},
      {"exactly15bytes!", "exactly15bytes!"},
      {"a much longer thread name", "a much longer t"},
      {"fourteen bytes\xC3\xA9", "fourteen bytes"},       // a two-byte letter across the cut
      {"thirteen byte\xE2\x82\xAC!", "thirteen byte"},  // a three-byte sign across it
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
       "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(shown_name(c.name), c.shown) << c.name;
}

// The calling thread's processor time grows while it computes, and not
// while another thread does.
TEST(Thread, ProcessorTimeIsTheCallingThreadsOwn) {
  // The loop below ends only when this clock moves on, so a clock that ignored the thread's own
  // work would hang here. The volatile counter keeps the work from being optimised away.
  const double start = plat::thread_cpu_seconds();
  volatile uint64_t sink = 0;
  while (plat::thread_cpu_seconds() <= start) sink = sink + 1;
  const double mine = plat::thread_cpu_seconds();
  double theirs = 0;
  std::thread other([&] {
    const double from = plat::thread_cpu_seconds();
    volatile uint64_t spin = 0;
    while (plat::thread_cpu_seconds() - from < 0.05) spin = spin + 1;
    theirs = plat::thread_cpu_seconds() - from;
  });
  other.join();
  EXPECT_GE(theirs, 0.05);
  // This thread did little but wait in join. A clock that counted the whole process would have
  // grown by at least theirs.
  EXPECT_LT(plat::thread_cpu_seconds() - mine, theirs);
}

}  // namespace

