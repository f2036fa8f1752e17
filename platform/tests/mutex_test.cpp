// Named mutexes across processes: existence, ownership, abandonment.
//
// The other processes are this test program again, running the disabled
// case MutexChild.DISABLED_Act with the action in ZV_MUTEX_CHILD; it reports
// on its standard error and waits for its standard input to close.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "plat/console.h"
#include "plat/env.h"
#include "plat/error.h"
#include "plat/event.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "plat/process.h"
#include "plat/text.h"
#include "plat/thread.h"
#include "test_util.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"

namespace {

// Runs one action; see the file comment.
TEST(MutexChild, DISABLED_Act) {
  const char* action = plat::environment_storage("ZV_MUTEX_CHILD");
  if (action == nullptr) return;
  std::string a(action);
  const std::string verb = a.substr(0, a.find(' '));
  const std::string name = a.substr(a.find(' ') + 1);
  auto say = [](const std::string& s) {
    DWORD n = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), s.data(), static_cast<DWORD>(s.size()), &n, nullptr);
  };
  auto wait_for_parent = [] {
    char c;
    DWORD n = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &n, nullptr) && n > 0) {
    }
  };
  // Ends at once, without the test program's own ending.
  auto leave = [](UINT code) { TerminateProcess(GetCurrentProcess(), code); };
  if (verb == "open") leave(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()) != nullptr ? 0 : 1);
  if (verb == "take") {
    HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    DWORD r = h == nullptr ? WAIT_FAILED : WaitForSingleObject(h, zvt::kHangMs);
    say(r == WAIT_OBJECT_0 ? "O" : r == WAIT_ABANDONED_0 ? "A" : r == WAIT_TIMEOUT ? "T" : "F");
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) ReleaseMutex(h);
    leave(0);
  }
  // "hold": create, report whether it existed, keep it; "own": also own it
  // and release at the end; "die": own it and end without releasing.
  HANDLE h = CreateMutexA(nullptr, FALSE, name.c_str());
  if (h == nullptr) {
    say("F");
    leave(1);
  }
  say(GetLastError() == ERROR_ALREADY_EXISTS ? "E" : "N");
  if (verb != "hold" && WaitForSingleObject(h, zvt::kHangMs) != WAIT_OBJECT_0) leave(1);
  say("R");
  wait_for_parent();
  if (verb == "own") ReleaseMutex(h);
  leave(0);
}

// This program again, running one action: it reports on its standard error
// (the test program's own output goes to its standard output, which is
// dropped) and waits for its standard input to close.
struct Child {
  HANDLE process = nullptr;
  HANDLE from = nullptr;  // what it says
  HANDLE to = nullptr;    // closed to let it end
  std::string read(size_t n) const {
    std::string s;
    char c;
    DWORD got = 0;
    while (s.size() < n && ReadFile(from, &c, 1, &got, nullptr) && got == 1) s.push_back(c);
    return s;
  }
  int finish() {
    if (to != nullptr) CloseHandle(to);
    to = nullptr;
    DWORD code = 1000;
    WaitForSingleObject(process, INFINITE);
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    CloseHandle(from);
    return static_cast<int>(code);
  }
};

Child spawn(const std::string& action) {
  HANDLE out_r, out_w, in_r, in_w;
  EXPECT_TRUE(CreatePipe(&out_r, &out_w, nullptr, 0));
  EXPECT_TRUE(CreatePipe(&in_r, &in_w, nullptr, 0));
  std::u16string line = plat::join_command_line(
      {plat::name_to_utf16(zvt::self_exe()), u"--gtest_also_run_disabled_tests",
       u"--gtest_filter=MutexChild.DISABLED_Act"});
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in_r;
  si.hStdOutput = nullptr;
  si.hStdError = out_w;
  PROCESS_INFORMATION pi{};
  {
    zvt::ScopedEnv act("ZV_MUTEX_CHILD", action.c_str());
    EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  }
  CloseHandle(out_w);
  CloseHandle(in_r);
  CloseHandle(pi.hThread);
  Child c;
  c.process = pi.hProcess;
  c.from = out_r;
  c.to = in_w;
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
  EXPECT_EQ(mode_of(dir_ + "/zelvo/mutex"), 0700u);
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
  EXPECT_EQ(WaitForSingleObject(m, zvt::kHangMs), WAIT_OBJECT_0);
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
    other = WaitForSingleObject(m, zvt::kHangMs);
    if (other == WAIT_OBJECT_0) ReleaseMutex(m);
  });
  u.join();
  EXPECT_EQ(other, WAIT_OBJECT_0);

  // A wait for several objects polls the named one as well.
  HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE both[] = {ev, m};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), WAIT_TIMEOUT);
  SetEvent(ev);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, zvt::kHangMs), WAIT_OBJECT_0);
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
  EXPECT_EQ(WaitForSingleObject(m, zvt::kHangMs), WAIT_ABANDONED_0);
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
  ASSERT_TRUE(make_dir(dir_ + "/zelvo", 0755));
  SetLastError(0);
  EXPECT_EQ(CreateMutexA(nullptr, FALSE, "x"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  HANDLE unnamed = CreateMutexA(nullptr, FALSE, "");
  EXPECT_NE(unnamed, nullptr) << "an empty name is no name";
  CloseHandle(unnamed);
}

}  // namespace
