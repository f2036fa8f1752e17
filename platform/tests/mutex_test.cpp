// Named mutexes across processes: existence, ownership, abandonment.
//
// The other processes are this test program again, running the disabled
// case MutexChild.DISABLED_Act with the action in ZV_MUTEX_CHILD; it reports
// on descriptor 3 and waits for its standard input to close.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "plat/env.h"
#include "plat/error.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

extern char** environ;

namespace {

// Runs one action; see the file comment.
TEST(MutexChild, DISABLED_Act) {
  const char* action = plat::environment_storage("ZV_MUTEX_CHILD");
  if (action == nullptr) return;
  std::string a(action);
  const std::string verb = a.substr(0, a.find(' '));
  const std::string name = a.substr(a.find(' ') + 1);
  auto say = [](const std::string& s) { [[maybe_unused]] ssize_t n = write(3, s.data(), s.size()); };
  auto wait_for_parent = [] {
    char c;
    while (read(0, &c, 1) > 0) {
    }
  };
  if (verb == "open") _exit(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()) != nullptr ? 0 : 1);
  if (verb == "take") {
    HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    DWORD r = h == nullptr ? WAIT_FAILED : WaitForSingleObject(h, 5000);
    say(r == WAIT_OBJECT_0 ? "O" : r == WAIT_ABANDONED_0 ? "A" : r == WAIT_TIMEOUT ? "T" : "F");
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) ReleaseMutex(h);
    _exit(0);
  }
  // "hold": create, report whether it existed, keep it; "own": also own it
  // and release at the end; "die": own it and end without releasing.
  HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
  if (h == nullptr) {
    say("F");
    _exit(1);
  }
  say(GetLastError() == ERROR_ALREADY_EXISTS ? "E" : "N");
  if (verb != "hold" && WaitForSingleObject(h, 5000) != WAIT_OBJECT_0) _exit(1);
  say("R");
  wait_for_parent();
  if (verb == "own") ReleaseMutex(h);
  _exit(0);
}

struct Child {
  pid_t pid = -1;
  int from = -1;  // what it says
  int to = -1;    // closed to let it end
  std::string read(size_t n) const {
    std::string s;
    char c;
    while (s.size() < n && ::read(from, &c, 1) == 1) s.push_back(c);
    return s;
  }
  int finish() {
    if (to >= 0) close(to);
    to = -1;
    int status = 0;
    waitpid(pid, &status, 0);
    close(from);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

Child spawn(const std::string& action) {
  int out[2], in[2];
  EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 3);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  zvt::env_set("ZV_MUTEX_CHILD", action.c_str());
  char exe[] = "/proc/self/exe";
  char also[] = "--gtest_also_run_disabled_tests";
  char filter[] = "--gtest_filter=MutexChild.DISABLED_Act";
  char* argv[] = {exe, also, filter, nullptr};
  Child c;
  EXPECT_EQ(posix_spawn(&c.pid, exe, &fa, nullptr, argv, environ), 0);
  zvt::env_set("ZV_MUTEX_CHILD", nullptr);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  close(in[0]);
  c.from = out[0];
  c.to = in[1];
  return c;
}

// Each test gets a runtime directory, and so a namespace, of its own.
class NamedMutex : public ::testing::Test {
 protected:
  zvt::TempDir tmp_{"zv_rt"};
  std::string dir_ = tmp_.path();
  zvt::ScopedEnv run_{"XDG_RUNTIME_DIR", dir_.c_str()};
};

TEST_F(NamedMutex, LivesWhileAnyProcessHoldsAHandle) {
  SetLastError(77);
  HANDLE a = CreateMutexA(nullptr, FALSE, "VRQ_PORTMAP_MUTEX");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE b = CreateMutexW(nullptr, TRUE, u"VRQ_PORTMAP_MUTEX");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(ReleaseMutex(b)) << "initial ownership is only for the creator";
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  EXPECT_EQ(spawn("open VRQ_PORTMAP_MUTEX").finish(), 0);
  EXPECT_EQ(spawn("open vrq_portmap_mutex").finish(), 1) << "names are case-sensitive";
  CloseHandle(a);
  EXPECT_EQ(spawn("open VRQ_PORTMAP_MUTEX").finish(), 0) << "one handle is left";
  CloseHandle(b);
  EXPECT_EQ(spawn("open VRQ_PORTMAP_MUTEX").finish(), 1);
  SetLastError(0);
  EXPECT_EQ(OpenMutexA(0, FALSE, "VRQ_PORTMAP_MUTEX"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // Another process's handle keeps it alive until that process ends.
  Child holder = spawn("hold 300");
  EXPECT_EQ(holder.read(2), "NR");
  HANDLE c = CreateMutexA(nullptr, FALSE, "300");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(c);
  HANDLE o = OpenMutexA(0, FALSE, "300");
  EXPECT_NE(o, nullptr);
  CloseHandle(o);
  EXPECT_EQ(holder.finish(), 0);
  EXPECT_EQ(OpenMutexA(0, FALSE, "300"), nullptr);

  // Any text makes a name; the files stay private to the user.
  HANDLE odd = CreateMutexA(nullptr, FALSE, "rpc:300:1/..\\x y");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(spawn("open rpc:300:1/..\\x y").finish(), 0);
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/zelvo/mutex").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  CloseHandle(odd);
}

TEST_F(NamedMutex, OwnershipIsSharedAcrossProcessesAndThreads) {
  HANDLE m = CreateMutexA(nullptr, FALSE, "token");
  ASSERT_NE(m, nullptr);
  Child owner = spawn("own token");
  EXPECT_EQ(owner.read(2), "ER");
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_TIMEOUT);
  EXPECT_FALSE(ReleaseMutex(m));
  // The child releases when told to; the waiter here then gets it.
  std::thread release([&] {
    Sleep(50);
    owner.finish();
  });
  EXPECT_EQ(WaitForSingleObject(m, 5000), WAIT_OBJECT_0);
  release.join();
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "recursive for its owner";

  // Owned here: another thread and another process both have to wait.
  DWORD other = 0;
  std::thread t([&] { other = WaitForSingleObject(m, 20); });
  t.join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  Child taker = spawn("take token");
  Sleep(50);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(taker.read(1), "O");
  taker.finish();
  std::thread u([&] {
    other = WaitForSingleObject(m, 1000);
    if (other == WAIT_OBJECT_0) ReleaseMutex(m);
  });
  u.join();
  EXPECT_EQ(other, WAIT_OBJECT_0);

  // A wait for several objects polls the named one as well.
  HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE both[] = {ev, m};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), WAIT_TIMEOUT);
  SetEvent(ev);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 1000), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(ev);
  CloseHandle(m);
}

TEST_F(NamedMutex, AProcessThatDiesOwningItAbandonsIt) {
  HANDLE m = CreateMutexA(nullptr, FALSE, "abandoned");
  ASSERT_NE(m, nullptr);
  Child dier = spawn("die abandoned");
  EXPECT_EQ(dier.read(2), "ER");
  EXPECT_EQ(dier.finish(), 0);
  EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_ABANDONED_0);
  EXPECT_TRUE(ReleaseMutex(m));
  Child taker = spawn("take abandoned");
  EXPECT_EQ(taker.read(1), "O") << "released properly, so no longer abandoned";
  taker.finish();
  CloseHandle(m);
}

TEST_F(NamedMutex, AForkedChildCannotTakeOrDropTheParentsHold) {
  HANDLE m = CreateMutexA(nullptr, TRUE, "forked");
  ASSERT_NE(m, nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    bool ok = WaitForSingleObject(m, 0) == WAIT_TIMEOUT && !ReleaseMutex(m) && CloseHandle(m);
    HANDLE again = OpenMutexA(0, FALSE, "forked");
    ok = ok && again != nullptr && WaitForSingleObject(again, 0) == WAIT_TIMEOUT;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(spawn("open forked").finish(), 0) << "the child's close left the parent's handle alone";
  Child taker = spawn("take forked");
  Sleep(30);
  EXPECT_TRUE(ReleaseMutex(m)) << "still owned here";
  EXPECT_EQ(taker.read(1), "O");
  taker.finish();
  CloseHandle(m);
}

TEST_F(NamedMutex, RefusesARuntimeDirectoryOthersCanEnter) {
  ASSERT_EQ(mkdir((dir_ + "/zelvo").c_str(), 0755), 0);
  SetLastError(0);
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, "x"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  HANDLE unnamed = CreateMutexA(nullptr, FALSE, "");
  EXPECT_NE(unnamed, nullptr) << "an empty name is no name";
  CloseHandle(unnamed);
}

}  // namespace
