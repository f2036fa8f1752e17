// The process object: starts through the interpreter and from argument
// vectors, standard streams, attach, the alive test, waits with and without
// a time-out, exit codes and image names.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "baselib/btkprocess.h"
#include "baselib/procutil.h"
#include "plat/crtfile.h"
#include "plat/env.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"
#include "thr_support.h"

using thr_test::seconds_since;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A stream over a file handle of its own.
class FileStream : public btkProcess::IStream, public btkProcess::OStream {
 public:
  // The write flag picks the whole mode. True creates the file or empties an existing one, false
  // needs a file that is already there. If the open fails, handle_ holds INVALID_HANDLE_VALUE.
  FileStream(const fs::path& path, bool write) {
    handle_ = CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, write ? CREATE_ALWAYS : OPEN_EXISTING, 0, nullptr);
  }
  ~FileStream() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  // Both directions hand out the same handle, so the write flag given at construction decides
  // which of the two a child can really use.
  HANDLE InputHandle() const override { return handle_; }
  HANDLE OutputHandle() const override { return handle_; }

 private:
  // Owned by the stream and closed with it; INVALID_HANDLE_VALUE when the open failed.
  HANDLE handle_;
};

// A stream with no handle behind it (a socket stream, say).
class NoHandleStream : public btkProcess::IStream, public btkProcess::OStream {};

// Gives each test an empty directory of its own and a known interpreter. The tests leave marker
// files in that directory to show what a child did, or that no child ran.
class ProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    // Set anew before each test, because the environment belongs to the whole process and one test
    // below empties this variable.
    SetEnvironmentVariableA("COMSPEC", "/bin/sh");
  }

  // Must stay above dir_: members are initialised in the order of declaration, and dir_ takes its
  // value from scratch_.
  zvt::TempDir scratch_{"btkproc"};
  fs::path dir_ = scratch_.path();
};

// Holds the child at a gate, so that it is certainly alive during the busy checks, then lets it go
// and follows the object from active to idle.
TEST_F(ProcessTest, WaitCollectsTheExitCodeOnlyOnceTheChildHasEnded) {
  btkProcess p;
  // The child ends once the test has looked: it waits for the file "go",
  // which the test writes (or, should a wait block, the hang guard does).
  std::mutex gate_lock;
  std::condition_variable gate_opened;
  bool open = false;
  // Writes "go" whether the flag was set or the time ran out. A wait that wrongly blocks therefore
  // ends in a failed time check and not in a hung test.
  std::thread gate([&] {
    std::unique_lock<std::mutex> hold(gate_lock);
    gate_opened.wait_for(hold, std::chrono::milliseconds(zvt::kHangMs), [&] { return open; });
    zvt::FileText(dir_ / "go") << "go\n";
  });
  // The flag changes under the lock, so the gate thread cannot miss the signal between testing it
  // and going to sleep. A second call does no harm, and one does come from the guard below.
  auto open_gate = [&] {
    std::lock_guard<std::mutex> hold(gate_lock);
    open = true;
    gate_opened.notify_all();
  };
  // A failed ASSERT returns from the test early, and destroying a thread that is still joinable
  // ends the program. Declared last, this guard is destroyed first, while the mutex, the condition
  // and the thread it uses still exist.
  struct Joined {
    std::function<void()> open;
    std::thread& t;
    ~Joined() {
      open();
      t.join();
    }
  } joined{open_gate, gate};
  // The 7 is the sum of start flags 1, 2 and 4. The 4 asks for the interpreter, which this loop
  // needs.
  ASSERT_TRUE(p.StartDefault("while [ ! -e go ]; do sleep 0.01; done; exit 7", dir_.c_str(), 7)) << p.Status();
  EXPECT_TRUE(p.IsActive());
  EXPECT_NE(p.ProcessId(), 0u);
  EXPECT_TRUE(p.IsRunning());

  auto start = Clock::now();
  int code = -1;
  // Wait does not block: while the child runs it returns false with the busy status and leaves the
  // object active.
  EXPECT_FALSE(p.Wait(code));
  EXPECT_EQ(p.Status(), BTK_PROC_BUSY);
  EXPECT_FALSE(p.WaitTimeout(0, 0));
  EXPECT_LT(seconds_since(start), 60.0);  // neither blocked until the hang guard opened the gate
  EXPECT_TRUE(p.IsActive());
  open_gate();

  // WaitTimeout only tells that the child has ended. The exit code stays to be collected by Wait,
  // which is also what makes the object idle.
  ASSERT_TRUE(p.WaitTimeout(120, 0));
  EXPECT_FALSE(p.IsRunning());
  EXPECT_TRUE(p.WaitTimeout(0, 0));  // an ended process is reported at once
  ASSERT_TRUE(p.Wait(code));
  EXPECT_EQ(code, 7);
  // The code stays readable here after the object has let go of the process.
  EXPECT_EQ(p.ExitCode(), 7);
  EXPECT_FALSE(p.IsActive());
  EXPECT_FALSE(p.IsRunning());

  // The first successful Wait used up the process, so a second one finds nothing to wait for.
  EXPECT_FALSE(p.Wait(code));
  EXPECT_EQ(p.Status(), BTK_PROC_NOT_ACTIVE);
}

TEST_F(ProcessTest, AnUnlimitedWaitEndsWhenTheChildDoes) {
  btkProcess p;
  // Read before the start: the time measured can only be long, never short.
  auto start = Clock::now();
  ASSERT_TRUE(p.StartDefault("sleep 2", nullptr, 7));
  // The largest 32-bit signed count of seconds serves as "no limit". A limit computed from it that
  // overflowed could return at once, which the lower bound of 2.0 would catch.
  ASSERT_TRUE(p.WaitTimeout(2147483647, 0));
  double took = seconds_since(start);
  EXPECT_GE(took, 2.0);
  EXPECT_LT(took, 100.0) << "ended with the child";
  int code = -1;
  ASSERT_TRUE(p.Wait(code));
  EXPECT_EQ(code, 0);
}

TEST_F(ProcessTest, WaitingOnAnIdleObjectRunsOutTheTimeOut) {
  btkProcess p;
  auto start = Clock::now();
  // The second argument is in microseconds, so this asks for 0.3 seconds. With no process to
  // watch, the call still uses up the whole time before it returns false.
  EXPECT_FALSE(p.WaitTimeout(0, 300000));
  // The bound is 20 milliseconds below the 0.3 asked for, to allow for coarse timers.
  EXPECT_GT(seconds_since(start), 0.28);
  EXPECT_FALSE(p.IsRunning());
}

TEST_F(ProcessTest, AKilledChildReportsExitCodeTwo) {
  btkProcess p;
  // With exec the shell turns into sleep itself, so the kill below hits the sleeping program.
  // Otherwise the shell would die and could leave sleep running on.
  ASSERT_TRUE(p.StartDefault("exec sleep 30", nullptr, 7));
  ASSERT_TRUE(btk_process_kill(p.Handle()));
  ASSERT_TRUE(p.WaitTimeout(10, 0));
  int code = -1;
  ASSERT_TRUE(p.Wait(code));
  EXPECT_EQ(code, 2);
}

TEST_F(ProcessTest, StartFlagsReachTheProcessServicesSwapped) {
  // Start flag 1 is the services' new-group flag (2), start flag 2 their
  // hidden-window flag (1), which leaves the group alone.
  auto group_of = [](DWORD pid) {
    // The stat line holds the id, the program name in parentheses, the state, the parent and the
    // group. The name may itself hold blanks or parentheses, so reading starts after the last ")"
    // and the blank behind it. From "123 (a b) S 1 123" the state is S, the parent 1 and the group
    // 123.
    std::istringstream stat(zvt::file_bytes("/proc/" + std::to_string(pid) + "/stat"));
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string state;
    long ppid = 0, pgrp = 0;
    fields >> state >> ppid >> pgrp;
    return pgrp;
  };
  const char* args[] = {"sleep", "30"};
  // Bit 1 is set in 1, 3, 5 and 9 and clear in 2. The values 5 and 9 show that the higher bits do
  // not disturb it.
  for (int flags : {1, 2, 3, 5, 9}) {
    btkProcess p;
    ASSERT_TRUE(p.StartArgsDefault(args, 2, nullptr, flags)) << flags;
    bool new_group = (flags & 1) != 0;
    EXPECT_EQ(p.NewProcessGroup(), new_group) << flags;
    // The leader of a new group has its own id as the group id; a child without one stays in the
    // group of the test program.
    if (new_group)
      EXPECT_EQ(group_of(p.ProcessId()), static_cast<long>(p.ProcessId())) << flags;
    else
      EXPECT_EQ(group_of(p.ProcessId()), static_cast<long>(getpgrp())) << flags;
    btk_process_kill(p.Handle());
    EXPECT_TRUE(p.WaitTimeout(10, 0));
  }
}

// The streams are checked in the order input, output, error, and the first one without a handle
// sets the status. With all three missing, the last case therefore reports the input.
TEST_F(ProcessTest, AStreamWithoutAHandleStopsTheStartBeforeAnythingRuns) {
  NoHandleStream none;
  FileStream sink(dir_ / "sink", true);
  auto& std_stream = btkProcess::StdStream;
  struct Case {
    btkProcess::IStream* in;
    btkProcess::OStream* out;
    btkProcess::OStream* err;
    int status;
  } cases[] = {
      {&none, &std_stream, &std_stream, BTK_PROC_NO_INPUT_HANDLE},
      {&std_stream, &none, &sink, BTK_PROC_NO_OUTPUT_HANDLE},
      {&std_stream, &sink, &none, BTK_PROC_NO_ERROR_HANDLE},
      {&none, &none, &none, BTK_PROC_NO_INPUT_HANDLE},
  };
  // The standard stream also answers INVALID_HANDLE_VALUE and is still accepted, as it means the
  // parent's own stream. A missing handle must therefore be told apart from this value.
  EXPECT_EQ(btkProcess::StdStream.InputHandle(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(btkProcess::StdStream.OutputHandle(), INVALID_HANDLE_VALUE);
  for (const Case& c : cases) {
    btkProcess p;
    EXPECT_FALSE(p.Start("touch started", *c.in, *c.out, *c.err, dir_.c_str(), 7));
    EXPECT_EQ(p.Status(), c.status);
    EXPECT_FALSE(p.IsActive());
    const char* args[] = {"touch", "started"};
    EXPECT_FALSE(p.StartArgs(args, 2, *c.in, *c.out, *c.err, dir_.c_str(), 0));
    EXPECT_EQ(p.Status(), c.status);
  }
  // Gives a child started by mistake the time to create its file; without the pause the missing
  // file would prove little.
  Sleep(200);
  EXPECT_FALSE(fs::exists(dir_ / "started"));
}

// One command uses all three streams: cat copies input to output, and echo writes to the error
// stream. The files are read only after the child has ended and the streams are closed.
TEST_F(ProcessTest, FileStreamsBecomeTheChildsStandardStreams) {
  { zvt::FileText(dir_ / "in.txt") << "from the input file\n"; }
  {
    FileStream in(dir_ / "in.txt", false);
    FileStream out(dir_ / "out.txt", true);
    FileStream err(dir_ / "err.txt", true);
    btkProcess p;
    ASSERT_TRUE(p.Start("cat; echo to-error >&2", in, out, err, dir_.c_str(), 7)) << p.Status();
    ASSERT_TRUE(p.WaitTimeout(120, 0));
    int code = -1;
    ASSERT_TRUE(p.Wait(code));
    EXPECT_EQ(code, 0);
  }
  EXPECT_EQ(zvt::file_bytes(dir_ / "out.txt"), "from the input file\n");
  EXPECT_EQ(zvt::file_bytes(dir_ / "err.txt"), "to-error\n");

  // One stream of our own, the rest the parent's.
  {
    FileStream out(dir_ / "only-out.txt", true);
    btkProcess p;
    // StdStream can be mixed with file streams, and only the output is redirected here.
    ASSERT_TRUE(p.Start("echo only", btkProcess::StdStream, out, btkProcess::StdStream, dir_.c_str(), 7));
    ASSERT_TRUE(p.WaitTimeout(120, 0));
  }
  EXPECT_EQ(zvt::file_bytes(dir_ / "only-out.txt"), "only\n");
}

TEST_F(ProcessTest, TheChildRunsInTheDirectoryGiven) {
  // An empty directory text and a null pointer both mean the parent's current directory.
  for (const char* where : {dir_.c_str(), "", static_cast<const char*>(nullptr)}) {
    btkProcess p;
    std::string out = (dir_ / "pwd.txt").string();
    // The output path comes from the scratch directory and does not depend on where the child
    // runs. The -P option prints the path with links resolved, which matches the canonical path
    // expected below.
    std::string command = "pwd -P > '" + out + "'";
    ASSERT_TRUE(p.StartDefault(command.c_str(), where, 7));
    ASSERT_TRUE(p.WaitTimeout(120, 0));
    std::string expected = where != nullptr && where[0] != 0 ? fs::canonical(dir_).string()
                                                             : fs::canonical(fs::current_path()).string();
    EXPECT_EQ(zvt::file_bytes(out), expected + "\n");
  }
}

TEST_F(ProcessTest, WithoutAnInterpreterNothingStarts) {
  // Empty is not the same as unset: it names no interpreter, so each start that needs one must
  // fail.
  SetEnvironmentVariableA("COMSPEC", "");
  btkProcess p;
  EXPECT_FALSE(p.StartDefault("touch started", dir_.c_str(), 7));
  EXPECT_EQ(p.Status(), BTK_PROC_NOT_STARTED);
  EXPECT_FALSE(p.IsActive());
  const char* args[] = {"x"};
  EXPECT_FALSE(p.StartShellArgsDefault("touch started", args, 1, dir_.c_str(), 0));
  EXPECT_EQ(p.Status(), BTK_PROC_NOT_STARTED);
  // Without the interpreter flag the command line is the program itself.
  ASSERT_TRUE(p.StartDefault("touch started", dir_.c_str(), 3));
  ASSERT_TRUE(p.WaitTimeout(120, 0));
  EXPECT_TRUE(fs::exists(dir_ / "started"));

  btkProcess q;
  // A program that cannot be found and a null command line give the same status as a missing
  // interpreter.
  EXPECT_FALSE(q.StartDefault("/no/such/program", nullptr, 0));
  EXPECT_EQ(q.Status(), BTK_PROC_NOT_STARTED);
  EXPECT_FALSE(q.StartDefault(nullptr, nullptr, 0));
  EXPECT_EQ(q.Status(), BTK_PROC_NOT_STARTED);
}

TEST_F(ProcessTest, AttachRefusesAHeldProcessAndMissingIds) {
  btkProcess p;
  ASSERT_TRUE(p.StartDefault("exec sleep 30", nullptr, 7));
  DWORD held = p.ProcessId();
  // Attach never replaces a process the object holds: it fails as busy, and the id and the running
  // child stay as they were.
  EXPECT_FALSE(p.Attach(GetCurrentProcessId()));
  EXPECT_EQ(p.Status(), BTK_PROC_BUSY);
  EXPECT_EQ(p.ProcessId(), held);
  EXPECT_TRUE(p.IsRunning());

  // An id that was ours a moment ago and is gone now, and one no system hands out.
  btkProcess gone;
  const char* args[] = {"true"};
  ASSERT_TRUE(gone.StartArgsDefault(args, 1, nullptr, 0));
  DWORD gone_id = gone.ProcessId();
  ASSERT_TRUE(gone.WaitTimeout(120, 0));
  int code = -1;
  // On Linux an ended child keeps its id until its exit code is collected, so this Wait has to
  // come before the attach to gone_id.
  ASSERT_TRUE(gone.Wait(code));
  for (DWORD id : {gone_id, DWORD{0x7FFFFFF0}, DWORD{0}}) {
    btkProcess q;
    EXPECT_FALSE(q.Attach(id)) << id;
    EXPECT_EQ(q.Status(), BTK_PROC_NOT_STARTED) << id;
    EXPECT_FALSE(q.IsActive());
  }

  // A second object on our own child shares its end and exit code.
  btkProcess twin;
  ASSERT_TRUE(twin.Attach(held));
  // The child was started with the new-group flag, but an attached object does not claim the group
  // as its own.
  EXPECT_FALSE(twin.NewProcessGroup());
  EXPECT_TRUE(twin.ExitPending());
  EXPECT_TRUE(twin.IsRunning());
  ASSERT_TRUE(btk_process_kill(twin.Handle()));
  ASSERT_TRUE(twin.WaitTimeout(10, 0));
  ASSERT_TRUE(twin.Wait(code));
  EXPECT_EQ(code, 2);
  // The kill went through the twin's handle, yet p sees the same end and can still collect the
  // code, although the twin has already done so.
  EXPECT_FALSE(p.IsRunning());
  ASSERT_TRUE(p.Wait(code));
  EXPECT_EQ(code, 2);
}

TEST_F(ProcessTest, AnAttachedStrangerCanBeTestedAndWaitedForButGivesNoExitCode) {
  // The shell leaves a grandchild behind: not a child of ours.
  btkProcess shell;
  std::string pid_file = (dir_ / "pid").string();
  // It names the grandchild once that runs its program.
  std::string command = "sleep 2 & p=$!; s=$(readlink -f /bin/sleep); "
                        "while [ \"$(readlink /proc/$p/exe)\" != \"$s\" ]; do :; done; echo $p > '" +
                        pid_file + "'";
  // The shell ends as soon as it has written the id, while its sleep runs on for the rest of its
  // two seconds.
  ASSERT_TRUE(shell.StartDefault(command.c_str(), nullptr, 7));
  ASSERT_TRUE(shell.WaitTimeout(120, 0));
  DWORD stranger = static_cast<DWORD>(std::stoul(zvt::file_bytes(pid_file)));

  btkProcess p;
  ASSERT_TRUE(p.Attach(stranger));
  EXPECT_EQ(p.ProcessId(), stranger);
  EXPECT_TRUE(p.IsRunning());
  btkString image;
  ASSERT_EQ(p.GetImageName(image), 0);
  EXPECT_EQ(fs::path(image.Text()).filename(), "sleep");
  int code = -1;
  EXPECT_FALSE(p.Wait(code));
  EXPECT_EQ(p.Status(), BTK_PROC_BUSY);
  ASSERT_TRUE(p.WaitTimeout(120, 0));
  EXPECT_FALSE(p.IsRunning());
  // Busy does not mean running here: the status stays the same after the stranger has ended. For
  // such a process the end shows in WaitTimeout or IsRunning, not in Wait.
  EXPECT_FALSE(p.Wait(code));  // its exit code is its parent's to know
  EXPECT_EQ(p.Status(), BTK_PROC_BUSY);
}

TEST_F(ProcessTest, DestroyingTheObjectLeavesTheChildRunning) {
  DWORD id = 0;
  {
    btkProcess p;
    ASSERT_TRUE(p.StartDefault("exec sleep 30", nullptr, 7));
    // The id is all that outlives the object, and the attach below needs it to reach the child
    // again.
    id = p.ProcessId();
  }
  btkProcess again;
  ASSERT_TRUE(again.Attach(id));
  EXPECT_TRUE(again.IsRunning());
  EXPECT_FALSE(again.WaitTimeout(0, 200000));
  ASSERT_TRUE(btk_process_kill(again.Handle()));
  EXPECT_TRUE(again.WaitTimeout(10, 0));
  EXPECT_FALSE(again.IsRunning());
}

TEST_F(ProcessTest, CloseCollectsAnEndedChildAndLeavesTheObjectIdle) {
  btkProcess p;
  const char* args[] = {"sh", "-c", "exit 5"};
  ASSERT_TRUE(p.StartArgsDefault(args, 3, nullptr, 0));
  ASSERT_TRUE(p.WaitTimeout(120, 0));
  // Close does the work of Wait for a child that has ended: it keeps the exit code 5 and clears
  // the handle and the id.
  p.Close();
  EXPECT_EQ(p.ExitCode(), 5);
  EXPECT_EQ(p.Handle(), nullptr);
  EXPECT_EQ(p.ProcessId(), 0u);
  EXPECT_FALSE(p.IsActive());
  int code = -1;
  EXPECT_FALSE(p.Wait(code));
  EXPECT_EQ(p.Status(), BTK_PROC_NOT_ACTIVE);

  // Restarting a held object lets the first child run on.
  ASSERT_TRUE(p.StartDefault("exec sleep 30", nullptr, 7));
  DWORD first = p.ProcessId();
  // Unlike Attach, a start on a held object succeeds. The object then follows the new child, so
  // the id of the first must be saved beforehand to find and kill it later.
  ASSERT_TRUE(p.StartDefault("exit 4", nullptr, 7));
  ASSERT_TRUE(p.WaitTimeout(120, 0));
  ASSERT_TRUE(p.Wait(code));
  EXPECT_EQ(code, 4);
  btkProcess q;
  ASSERT_TRUE(q.Attach(first));
  EXPECT_TRUE(q.IsRunning());
  btk_process_kill(q.Handle());
  EXPECT_TRUE(q.WaitTimeout(10, 0));
}

TEST_F(ProcessTest, ImageNamesAreFullPathsOfAtMost259Characters) {
  // /bin/sleep may be reached through links, and the image name is the resolved path, so the
  // expected value is resolved too.
  const std::optional<std::string> real = plat::real_path("/bin/sleep");
  ASSERT_TRUE(real.has_value());
  const char* args[] = {"/bin/sleep", "30"};
  btkProcess p;
  ASSERT_TRUE(p.StartArgsDefault(args, 2, nullptr, 0));
  btkString image;
  ASSERT_EQ(p.GetImageName(image), 0);
  EXPECT_STREQ(image.Text(), real->c_str());

  btkProcess twin;
  ASSERT_TRUE(twin.Attach(p.ProcessId()));
  ASSERT_EQ(twin.GetImageName(image), 0);
  EXPECT_STREQ(image.Text(), real->c_str());
  btk_process_kill(p.Handle());
  ASSERT_TRUE(p.WaitTimeout(10, 0));
  int code;
  ASSERT_TRUE(p.Wait(code));
  // Wait has let go of the handle, and the name is looked up through it, so the call now returns 1
  // for failure.
  EXPECT_EQ(p.GetImageName(image), 1);  // no handle held any more

  // A program whose path is longer than the 260-character buffer.
  fs::path deep = dir_;
  while (deep.string().size() < 280) deep /= std::string(40, 'd');
  // Each round adds a slash and 40 letters. A start of 20 characters gives 266 after six rounds
  // and 307 after seven, which ends the loop. Many short parts are needed because a single file
  // name has a limit of its own.
  fs::create_directories(deep);
  // It has to be a real copy: a link would resolve to the short path of the original.
  fs::copy_file(*real, deep / "sleep");
  std::string program = (deep / "sleep").string();
  const char* long_args[] = {program.c_str(), "30"};
  btkProcess q;
  ASSERT_TRUE(q.StartArgsDefault(long_args, 2, nullptr, 0)) << q.Status();
  // Only the name lookup fails on the long path; the start itself worked.
  EXPECT_EQ(q.GetImageName(image), 1);
  btk_process_kill(q.Handle());
  EXPECT_TRUE(q.WaitTimeout(10, 0));

  btkProcess idle;
  EXPECT_EQ(idle.GetImageName(image), 1);
}

}  // namespace
