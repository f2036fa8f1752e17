/*
 * Runs real programs such as sh, sleep, python3 and dd and checks what the process calls report
 * about them: exit codes, errors, arguments, environment, reaping and usage counts. The first
 * tests use Windows-style handles; there run() captures output, waits and closes, while start()
 * leaves the handles to its caller. The ChildStart tests use plain process ids instead, with errno
 * for failures and wait_child to reap. Many results are read back from /proc, where an ended child
 * stays visible until it is reaped, so waits must come before checks that a child is gone.
 */
#include <gtest/gtest.h>

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plat/crtfile.h"
#include "plat/error.h"
#include "plat/event.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "plat/process.h"
#include "plat/text.h"
#include "plat/thread.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"

namespace {

// Everything written to a pipe until its writers are gone; closes the pipe.
std::string read_to_end(HANDLE r) {
  std::string text;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(r, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
  CloseHandle(r);
  return text;
}

// Runs a command line with its standard output captured; returns the exit code.
DWORD run(std::u16string line, std::string* out = nullptr, DWORD flags = 0, LPVOID env = nullptr,
          LPCWSTR dir = nullptr, LPCWSTR app = nullptr) {
  HANDLE r = nullptr, w = nullptr;
  EXPECT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = w;
  si.hStdError = nullptr;
  PROCESS_INFORMATION pi{};
  // The pipe reaches the child through si, although general handle inheritance is off (FALSE).
  // line is this function's own copy, as CreateProcessW takes a writable buffer.
  BOOL ok = CreateProcessW(app, line.data(), nullptr, nullptr, FALSE, flags, env, dir, &si, &pi);
  // Order matters: our write end goes first, or the read would never end; the read comes before
  // the wait, or a child with more output than the pipe holds would block while we wait for it.
  // After a failed start the read returns at once with nothing.
  CloseHandle(w);
  const std::string text = read_to_end(r);
  if (out != nullptr) *out = text;
  if (!ok) {
    ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
    return 0xFFFFFFFF;
  }
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, zvt::kHangMs), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

// The caller owns both handles and must close them. After a failed start they are null and the
// test goes on, which is why several callers assert on hProcess first.
PROCESS_INFORMATION start(std::u16string line, DWORD flags = 0) {
  PROCESS_INFORMATION pi{};
  EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                             nullptr, &pi))
      << GetLastError();
  return pi;
}

// The /proc entry lasts until the process is reaped, so a zombie counts as present; false means
// that its status has been collected.
bool zombie_or_alive(DWORD pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  return f.good();
}

TEST(Process, ExitCodeThroughWaitAndGetExitCodeProcess) {
  // A child still running when asked: one that waited on standard input
  // would end at once where that is /dev/null.
  PROCESS_INFORMATION pi = start(u"sleep 60");
  ASSERT_NE(pi.hProcess, nullptr);
  EXPECT_EQ(pi.dwThreadId, pi.dwProcessId);
  EXPECT_EQ(GetThreadId(pi.hThread), pi.dwProcessId);
  DWORD code = 0;
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  // STILL_ACTIVE is 259, above the 255 that an exit status can reach, so the two cannot be
  // confused.
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_TRUE(TerminateProcess(pi.hProcess, 1));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, zvt::kHangMs), WAIT_OBJECT_0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  EXPECT_EQ(run(u"sh -c \"exit 42\""), 42u);
  EXPECT_EQ(run(u"true"), 0u);
  EXPECT_EQ(run(u"sh -c \"exit 255\""), 255u);
}

// The shell kills itself: SIGTERM is 15 and gives 143, SIGKILL is 9 and gives 137.
TEST(Process, DeathBySignalIs128PlusTheSignal) {
  EXPECT_EQ(run(u"sh -c \"kill -TERM $$\""), 128u + SIGTERM);
  EXPECT_EQ(run(u"sh -c \"kill -KILL $$\""), 128u + SIGKILL);
}

// The requested code 2 has to win over 128 plus the signal that ended the child, and it must last:
// a second TerminateProcess with 3 fails and changes nothing. The wait is what reaps the child, so
// the check for a zombie comes after it.
TEST(Process, TerminateGivesTheRequestedCodeAndAnEndedChildIsReaped) {
  PROCESS_INFORMATION pi = start(u"sleep 30");
  ASSERT_NE(pi.hProcess, nullptr);
  EXPECT_TRUE(TerminateProcess(pi.hProcess, 2));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, zvt::kHangMs), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 2u);
  EXPECT_FALSE(zombie_or_alive(pi.dwProcessId)) << "no zombie is left";
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0) << "never looks alive again";
  EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0);
  SetLastError(0);
  EXPECT_FALSE(TerminateProcess(pi.hProcess, 3));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 2u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

// No handle is left to wait on, so the layer must collect the child during some other call.
// Opening our own id serves as that call, and eventually() repeats it because the child may not
// have ended on the first try.
TEST(Process, AChildWhoseHandlesWereClosedIsReapedLater) {
  PROCESS_INFORMATION pi = start(u"true");
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_TRUE(zvt::eventually([&] {
    CloseHandle(OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId()));  // sweeps
    return !zombie_or_alive(pi.dwProcessId);
  }));
}

TEST(Process, WaitOnSeveralObjectsOfDifferentKinds) {
  HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE th = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { Sleep(INFINITE); return 0; }, nullptr,
                           CREATE_SUSPENDED, nullptr);
  PROCESS_INFORMATION pi = start(u"sh -c \"sleep 0.05; exit 3\"");
  HANDLE hs[] = {ev, th, pi.hProcess};
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, zvt::kHangMs), WAIT_OBJECT_0 + 2);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(WaitForMultipleObjects(3, hs, TRUE, 10), WAIT_TIMEOUT);
  SetEvent(ev);
  // Event and child are both signalled now, and the lowest index is reported: 0, not 2.
  EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE, 0), WAIT_OBJECT_0);
  CloseHandle(ev);
  CloseHandle(th);  // never resumed: stays parked, harmless
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST(Process, ArgumentsArriveVerbatim) {
  const std::vector<std::u16string> args = {
      u"plain", u"two words", u"", u"quote\"inside", u"trailing\\", u"back\\\\slash\"q",
      u"\\\\server\\share\\", u"Grüße € 𝄞", u"$(touch /tmp/zv_never) `x` ; | & > <", u"tab\there"};
  // The child joins its arguments with NUL, a byte no argument can contain, so a wrongly split or
  // merged argument shows in the result.
  std::vector<std::u16string> line = {u"python3", u"-c",
                                      u"import sys; sys.stdout.buffer.write('\\0'.join(sys.argv[1:]).encode())"};
  line.insert(line.end(), args.begin(), args.end());
  std::string out;
  ASSERT_EQ(run(plat::join_command_line(line), &out), 0u);
  std::string want;
  for (size_t i = 0; i < args.size(); ++i) want += (i ? std::string(1, '\0') : "") + plat::to_utf8(args[i]);
  EXPECT_EQ(out, want);
  // The file would exist if a shell had seen the line and run the $(touch ...) in it.
  EXPECT_NE(access("/tmp/zv_never", F_OK), 0);
}

// Arguments, program and directory whose names are not UTF-8 reach the
// child byte for byte, from the W form (bytes as U+DC80-U+DCFF) and the A
// form alike; python3 reports the bytes it was given.
TEST(Process, NamesThatAreNotUtf8ArriveByteForByte) {
  zvt::TempDir scratch("zv_proc_\xE9");
  const std::string dir = scratch.path();
  const std::string program = scratch.file("prog \xFF");
  std::filesystem::create_symlink("/usr/bin/python3", program);
  // A lone E9 is no UTF-8 and travels as U+DCE9; FF and FE cannot occur in UTF-8 at all; C3 A9 is
  // a valid é; E2 82 is a three-byte sequence cut short.
  const std::vector<std::string> args = {"caf\xE9.prt", "\xFF\xFE", "ok \xC3\xA9", "\xE2\x82"};
  const std::string script = "import os,sys; sys.stdout.buffer.write(b'\\0'.join([os.fsencode(a) for a in "
                             "sys.argv[1:]] + [os.getcwdb()]))";
  std::vector<std::u16string> line = {plat::name_to_utf16(program), u"-c", plat::name_to_utf16(script)};
  for (const std::string& a : args) line.push_back(plat::name_to_utf16(a));
  std::string want;
  // A NUL after each argument, the last one too, since the directory follows as one more joined
  // item.
  for (const std::string& a : args) want += a + std::string(1, '\0');
  want += dir;
  const std::u16string wide_dir = plat::name_to_utf16(dir);
  std::string out;
  ASSERT_EQ(run(plat::join_command_line(line), &out, 0, nullptr, wide_dir.c_str()), 0u);
  EXPECT_EQ(out, want);

  std::string narrow;
  ASSERT_TRUE(plat::name_to_bytes(plat::join_command_line(line), narrow));
  HANDLE r = nullptr, w = nullptr;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = w;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, narrow.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi));
  CloseHandle(w);
  const std::string text = read_to_end(r);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, zvt::kHangMs), WAIT_OBJECT_0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(text, want);
}

// Backslashes count only in front of a quote: 2n of them give n and the quote opens or closes, 2n
// + 1 give n and a literal quote. So three backslashes and a quote become one backslash and a
// quote, while four backslashes give two and start a quoted part. In the program name a backslash
// escapes nothing, so the quote after the last one simply closes the name.
TEST(CommandLine, SplitsAsTheWindowsRunTimeDoes) {
  // The documented examples of the Microsoft C run-time, and the program name's own rule.
  const struct { std::u16string line; std::vector<std::u16string> want; } cases[] = {
      {u"p \"a b c\" d e", {u"p", u"a b c", u"d", u"e"}},
      {u"p \"ab\\\"c\" \"\\\\\" d", {u"p", u"ab\"c", u"\\", u"d"}},
      {u"p a\\\\\\b d\"e f\"g h", {u"p", u"a\\\\\\b", u"de fg", u"h"}},
      {u"p a\\\\\\\"b c d", {u"p", u"a\\\"b", u"c", u"d"}},
      {u"p a\\\\\\\\\"b c\" d e", {u"p", u"a\\\\b c", u"d", u"e"}},
      {u"p a\"b\"\" c d", {u"p", u"ab\" c d"}},
      {u"\"C:\\Program Files\\x\\\" y", {u"C:\\Program Files\\x\\", u"y"}},
      {u"  lead\ttab  ", {u"lead", u"tab"}},
      {u"", {}},
  };
  for (auto& c : cases) EXPECT_EQ(plat::split_command_line(c.line), c.want) << plat::to_utf8(c.line);
  // Round trip through the layer's own quoting. The first entry has a space but no quote or
  // backslash, because the program name follows its own rule, which has no escapes.
  std::vector<std::u16string> args = {u"prog name", u"", u"a\"b", u"c\\\\", u"\\\"", u"x y\\"};
  EXPECT_EQ(plat::split_command_line(plat::join_command_line(args)), args);
}

// Each call breaks one thing, so the error shows which check refused it. Where the last error is
// cleared beforehand, a code left by an earlier call cannot pass for the expected one.
TEST(Process, StartErrors) {
  PROCESS_INFORMATION pi{};
  std::u16string missing = u"zv-no-such-program-here --x";
  SetLastError(0);
  EXPECT_FALSE(CreateProcessW(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              nullptr, &pi));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  std::u16string rel = u"./zv-not-here";
  EXPECT_FALSE(CreateProcessW(nullptr, rel.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // true can be found in PATH, so the failures that use this line come from the other arguments,
  // not from the name.
  std::u16string ok = u"true";
  SetLastError(0);
  EXPECT_FALSE(CreateProcessW(u"true", ok.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi))
      << "an application name is not looked up in PATH";
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  SetLastError(0);
  EXPECT_FALSE(CreateProcessW(nullptr, ok.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              u"/zv/no/such/dir", nullptr, &pi));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(CreateProcessW(nullptr, ok.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                              nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  std::u16string empty;
  EXPECT_FALSE(CreateProcessW(nullptr, empty.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              nullptr, &pi));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = reinterpret_cast<HANDLE>(uintptr_t{0x7FFC});
  EXPECT_FALSE(CreateProcessW(nullptr, ok.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Process, DirectoryEnvironmentAndApplicationName) {
  std::string out;
  EXPECT_EQ(run(u"pwd", &out, 0, nullptr, u"/usr"), 0u);
  EXPECT_EQ(out, "/usr\n");

  // The block ends with an empty string: the \0 written last and the literal's own terminator give
  // the two zeros in a row.
  const char16_t block[] = u"ZV_A=Grüße\0ZV_B=b\0";
  EXPECT_EQ(run(u"printenv ZV_A", &out, CREATE_UNICODE_ENVIRONMENT, const_cast<char16_t*>(block)), 0u);
  EXPECT_EQ(out, "Grüße\n");
  const char narrow[] = "ZV_C=c\0";
  EXPECT_EQ(run(u"printenv ZV_C", &out, 0, const_cast<char*>(narrow)), 0u);
  EXPECT_EQ(out, "c\n");
  EXPECT_EQ(run(u"printenv ZV_A", &out, 0, const_cast<char*>(narrow)), 1u) << "only the block is seen";

  // The application name picks the program; the command line stays argv.
  EXPECT_EQ(run(u"argv0 -c \"echo $0\"", &out, 0, nullptr, nullptr, u"/bin/sh"), 0u);
  // With no word after the script, sh takes $0 from argv[0], here the first word of the command
  // line rather than /bin/sh.
  EXPECT_EQ(out, "argv0\n");

  PROCESS_INFORMATION pi{};
  std::string narrow_line = "sh -c \"exit 5\"";
  ASSERT_TRUE(CreateProcessA(nullptr, narrow_line.data(), nullptr, nullptr, FALSE, 0, nullptr, "/",
                             nullptr, &pi));
  WaitForSingleObject(pi.hProcess, zvt::kHangMs);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 5u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST(Process, OpenProcessSharesAChildsStateAndRefusesUnknownIds) {
  PROCESS_INFORMATION pi = start(u"sh -c \"exit 9\"");
  // Opened while pi still holds the child: the wait goes through one handle and the code is read
  // through the other, so both must lead to one shared record, as the status can be collected from
  // the system only once.
  HANDLE again = OpenProcess(PROCESS_ALL_ACCESS, TRUE, pi.dwProcessId);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, zvt::kHangMs), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(again, &code));
  EXPECT_EQ(code, 9u);
  CloseHandle(again);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  SetLastError(0);
  EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Far above the largest process id Linux gives out, 4194304.
  EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, 0x7FFFFFF0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  // The parent is not our child, so waitpid cannot tell whether it runs; the handle must report it
  // running all the same.
  HANDLE parent = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(getppid()));
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(WaitForSingleObject(parent, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(GetExitCodeProcess(parent, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  CloseHandle(parent);
  EXPECT_FALSE(GetExitCodeProcess(reinterpret_cast<HANDLE>(uintptr_t{0x7FF8}), &code));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Process, ImageNames) {
  PROCESS_INFORMATION pi = start(u"sh -c \"exit 0\"");
  WaitForSingleObject(pi.hProcess, zvt::kHangMs);
  const std::string real = std::filesystem::canonical("/bin/sh").string();
  WCHAR name[PATH_MAX];
  DWORD size = PATH_MAX;
  // /proc no longer has the program's link once the child is reaped, so the name must have been
  // kept from before.
  ASSERT_TRUE(QueryFullProcessImageNameW(pi.hProcess, 0, name, &size)) << "known after the end";
  EXPECT_EQ(plat::to_utf8(name), real);
  EXPECT_EQ(size, plat::wide_length(name));
  DWORD small = 3;
  SetLastError(0);
  EXPECT_FALSE(QueryFullProcessImageNameW(pi.hProcess, 0, name, &small));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  size = PATH_MAX;
  ASSERT_TRUE(QueryFullProcessImageNameW(GetCurrentProcess(), 0, name, &size));
  EXPECT_EQ(plat::to_utf8(name), std::filesystem::read_symlink("/proc/self/exe").string());
}

TEST(Process, NewGroupAndConsoleBreak) {
  std::string out;
  // The child leads a group of its own: its group id is its process id.
  ASSERT_EQ(run(u"python3 -c \"import os; print(os.getpgid(0)); print(os.getpid())\"", &out,
                CREATE_NEW_PROCESS_GROUP), 0u);
  auto nl = out.find('\n');
  ASSERT_NE(nl, std::string::npos);
  EXPECT_EQ(out.substr(0, nl + 1), out.substr(nl + 1));

  PROCESS_INFORMATION pi = start(u"sleep 30", CREATE_NEW_PROCESS_GROUP);
  Sleep(20);
  // The id names the child's group, which exists because of CREATE_NEW_PROCESS_GROUP; this process
  // is outside it and is not hit.
  EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, pi.dwProcessId));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, zvt::kHangMs), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  // The break arrives as SIGINT, which is 2, so the code is 130.
  EXPECT_EQ(code, 128u + SIGINT);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_FALSE(GenerateConsoleCtrlEvent(7, 0));
}

TEST(Process, CommandLineOfThisProcess) {
  LPWSTR w = GetCommandLineW();
  EXPECT_EQ(w, GetCommandLineW());
  auto args = plat::split_command_line(w);
  ASSERT_FALSE(args.empty());
  std::ifstream f("/proc/self/cmdline", std::ios::binary);
  std::string first;
  std::getline(f, first, '\0');
  EXPECT_EQ(plat::to_utf8(args[0]), first);
  EXPECT_EQ(std::string(GetCommandLineA()), plat::to_utf8(w));
  EXPECT_EQ(std::to_string(GetCurrentProcessId()), std::filesystem::read_symlink("/proc/self").string());
}

}  // namespace

// ---------------------------------------------------------------------------
// Children of the C run time: process ids, argument vectors

namespace {

// The child's standard output, through a command stream.
std::string child_output(const char* command) {
  FILE* f = plat::open_command_stream(command, "r");
  EXPECT_NE(f, nullptr) << command;
  if (f == nullptr) return "";
  std::string out;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  EXPECT_EQ(plat::close_command_stream(f), 0) << command;
  return out;
}

}  // namespace

TEST(ChildStart, ExitCodesSearchAndErrors) {
  // start lists, in order, the program, whether to search PATH, the arguments beginning with
  // argv[0], and the environment, where null means ours.
  struct Case {
    plat::ChildStart start;
    int code;  // from wait_child; -1: the start fails with `err`
    int err;
  };
  // The complete environment of that child, not an addition to ours: HOME has to be missing there.
  // It is passed by address, so it must outlive the loop below.
  const std::vector<std::string> only = {"ZV_ONLY=here"};
  const Case cases[] = {
      {{"/bin/sh", false, {"sh", "-c", "exit 3"}, nullptr}, 3, 0},
      {{"sh", true, {"sh", "-c", "kill -TERM $$"}, nullptr}, 128 + SIGTERM, 0},
      {{"sh", true, {"sh", "-c", "test \"$ZV_ONLY\" = here && test -z \"$HOME\""}, &only}, 0, 0},
      {{"sh", false, {"sh"}, nullptr}, -1, ENOENT},  // no PATH search: not in this directory
      {{"/no/such/program", false, {"x"}, nullptr}, -1, ENOENT},
      {{"/etc/passwd", false, {"x"}, nullptr}, -1, EACCES},  // not executable
      {{"/bin/sh", false, {}, nullptr}, -1, EINVAL},
  };
  for (const Case& c : cases) {
    errno = 0;
    const long pid = plat::start_child(c.start);
    // A program that cannot run is reported by start_child itself, with errno, and leaves no id to
    // wait for.
    if (c.code < 0) {
      EXPECT_EQ(pid, -1) << c.start.program;
      EXPECT_EQ(errno, c.err) << c.start.program;
      continue;
    }
    ASSERT_GT(pid, 0) << c.start.program;
    EXPECT_EQ(plat::wait_child(pid), c.code) << c.start.program;
  }
}

TEST(ChildStart, ArgumentsArriveVerbatimWithOurEnvironment) {
  const std::vector<std::string> args = {"sh", "-c", "printf '[%s]' \"$@\" \"$ZV_CHILD_VAR\" > \"$0.out\"",
                                         "",   "two words", "\"quoted\" \\back", "\xFF\xFE"};
  const zvt::TempDir dir("zv_child");
  std::vector<std::string> with_name = args;
  // Replaces the empty placeholder at index 3, which sh -c takes as $0; the words from index 4 on
  // become $@.
  with_name[3] = dir.file("result");  // $0
  ASSERT_TRUE(setenv("ZV_CHILD_VAR", "inherited", 1) == 0);
  const long pid = plat::start_child({"sh", true, with_name, nullptr});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(plat::wait_child(pid), 0);
  std::ifstream in(with_name[3] + ".out");
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // printf repeats its format for each argument: three from $@ and one for the variable, which
  // gives four bracketed parts.
  EXPECT_EQ(got, "[two words][\"quoted\" \\back][\xFF\xFE][inherited]");
  unsetenv("ZV_CHILD_VAR");
}

// A child that fills a 32 MiB buffer faults in at least its 8192 pages; it
// counts once reaped, and this process's own faults stay out of it.
TEST(ChildStart, AReapedChildsUsageIsCounted) {
  // The counts run over the children reaped so far, those of earlier tests included, so only the
  // difference belongs to dd.
  const plat::ChildrenUsage before = plat::reaped_children_usage();
  const long pid = plat::start_child(
      {"dd", true, {"dd", "if=/dev/zero", "of=/dev/null", "bs=32M", "count=1", "status=none"}, nullptr});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(plat::wait_child(pid), 0);
  const plat::ChildrenUsage after = plat::reaped_children_usage();
  EXPECT_GE(after.page_faults - before.page_faults, 8192);
  EXPECT_GE(after.cpu_microseconds, before.cpu_microseconds);
  EXPECT_GT(after.cpu_microseconds, 0);
}

// A child that writes four lines one write each shows among the running
// processes with its arguments, and its count of write calls grows by four.
TEST(ChildStart, ChildrenAndTheirWriteCallsAreSeen) {
  int go[2], done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  // The child says it runs (its arguments are its own from then on), waits
  // for a line before it writes, so its count is read before and after; a
  // line back tells us it has written.
  const std::string in = std::to_string(go[0]), out = std::to_string(done[1]);
  // (The shell's own redirections take one digit: the pipes are named.)
  const std::string script = "echo up >/proc/self/fd/" + out + "; read line </proc/self/fd/" + in +
                             "; for i in 1 2 3; do echo $i >/dev/null; done; " + "echo ok >/proc/self/fd/" + out +
                             "; read line </proc/self/fd/" + in;
  const long pid = plat::start_child_inheriting({"/bin/sh", false, {"sh", "-c", script}, nullptr}, {go[0], done[1]});
  close(go[0]);
  // Without this a child that died early would leave the reads below waiting for ever, as we would
  // hold a write end ourselves.
  close(done[1]);
  ASSERT_GT(pid, 0);
  char up[4] = {};
  ASSERT_EQ(read(done[0], up, 3), 3);
  const std::vector<long> running = plat::running_processes();
  EXPECT_NE(std::find(running.begin(), running.end(), pid), running.end());
  EXPECT_EQ(plat::process_arguments(pid), (std::vector<std::string>{"sh", "-c", script}));
  // Read while the child waits for its line, so none of the four writes to be counted has been
  // made yet.
  const int64_t before = plat::process_write_calls(pid);
  ASSERT_GE(before, 0);
  ASSERT_EQ(write(go[1], "\n", 1), 1);
  char reply[8] = {};
  ASSERT_GT(read(done[0], reply, sizeof reply), 0);
  // Three echoes and the line on fd 4.
  EXPECT_EQ(plat::process_write_calls(pid) - before, 4);
  ASSERT_EQ(write(go[1], "\n", 1), 1);
  EXPECT_EQ(plat::wait_child(pid), 0);
  close(go[1]);
  close(done[0]);
  EXPECT_EQ(plat::process_write_calls(pid), -1);
  EXPECT_TRUE(plat::process_arguments(pid).empty());
}

// The child waits on a pipe three times: each wait, seen asleep before we
// write, is a switch of its own; a process that is gone counts none.
TEST(ChildStart, AChildsWaitsAreCounted) {
  int go[2], done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  const std::string in = std::to_string(go[0]), out = std::to_string(done[1]);
  // Three rounds of read and answer, then a fourth read that keeps the child alive while its
  // counts are taken.
  const std::string script = "for i in 1 2 3; do read line </proc/self/fd/" + in + "; echo $i >/proc/self/fd/" + out +
                             "; done; read line </proc/self/fd/" + in;
  const long pid = plat::start_child_inheriting({"/bin/sh", false, {"sh", "-c", script}, nullptr}, {go[0], done[1]});
  close(go[0]);
  close(done[1]);
  ASSERT_GT(pid, 0);
  // Asleep: the third field of the process's stat line.
  const auto asleep = [pid] {
    // The name stands in parentheses and may itself hold spaces or a ')', so the last ')' is the
    // mark. In "123 (sh) S 1" that is index 7, and the state is at 7 + 2 = 9.
    const std::string stat = plat::read_file(("/proc/" + std::to_string(pid) + "/stat").c_str()).value_or("");
    const size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S';
  };
  ASSERT_TRUE(zvt::eventually(asleep));
  const plat::ProcessSwitches before = plat::process_switches(pid);
  ASSERT_GE(before.waits, 0);
  ASSERT_GE(before.preempted, 0);
  for (int round = 0; round < 3; ++round) {
    // If the line were written before the child slept, its read would find the data and return
    // without a switch, and the round would not count.
    ASSERT_TRUE(zvt::eventually(asleep));
    ASSERT_EQ(write(go[1], "\n", 1), 1);
    char reply[2] = {};
    ASSERT_EQ(read(done[0], reply, 2), 2);
  }
  ASSERT_TRUE(zvt::eventually(asleep));
  const plat::ProcessSwitches after = plat::process_switches(pid);
  // before already holds the sleep on the first read; the sleeps on the second, third and fourth
  // come after it, which makes 3. Other waits may add to that, hence at least.
  EXPECT_GE(after.waits - before.waits, 3);
  EXPECT_GE(after.preempted, before.preempted);
  ASSERT_EQ(write(go[1], "\n", 1), 1);
  EXPECT_EQ(plat::wait_child(pid), 0);
  close(go[1]);
  close(done[0]);
  EXPECT_EQ(plat::process_switches(pid).waits, -1);
  EXPECT_EQ(plat::process_switches(pid).preempted, -1);
}

TEST(ChildStart, AReleasedChildIsReapedWithoutAWait) {
  const long pid = plat::start_child({"/bin/sh", false, {"sh", "-c", "exit 0"}, nullptr});
  ASSERT_GT(pid, 0);
  plat::release_child(pid);
  // Reaped by the layer at its next start at the latest.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
  // Signal 0 delivers nothing and only tells whether the id exists, which is true of a zombie too.
  // Each round starts another child because a start is what collects released ones.
  while (kill(static_cast<pid_t>(pid), 0) == 0 && std::chrono::steady_clock::now() < limit) {
    const long other = plat::start_child({"/bin/true", false, {"true"}, nullptr});
    ASSERT_GT(other, 0);
    plat::wait_child(other);
    usleep(10000);
  }
  EXPECT_NE(kill(static_cast<pid_t>(pid), 0), 0) << "still there, perhaps a zombie";
  EXPECT_EQ(plat::wait_child(pid), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(ChildStart, ReplaceProcessRunsTheProgramInPlace) {
  // In a child of our own, so that this process stays.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // EXPECT_EXIT runs the block in a process of its own. _exit(100) is reached only if
  // replace_process returns, which means that it failed; a code of 7 proves both the start and the
  // environment given.
  EXPECT_EXIT(
      {
        const std::vector<std::string> env = {"ZV_IN_PLACE=yes"};
        plat::replace_process({"sh", true, {"sh", "-c", "test \"$ZV_IN_PLACE\" = yes && exit 7"}, &env});
        _exit(100);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EXIT(
      {
        setenv("ZV_IN_PLACE", "ours", 1);
        plat::replace_process({"/bin/sh", false, {"sh", "-c", "test \"$ZV_IN_PLACE\" = ours && exit 8"}, nullptr});
        _exit(100);
      },
      ::testing::ExitedWithCode(8), "");
  errno = 0;
  // A failed replacement returns and leaves this process intact, so this call needs no child
  // around it.
  EXPECT_EQ(plat::replace_process({"/no/such/program", true, {"x"}, nullptr}), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(ChildStart, CommandStreamsReadAndWrite) {
  EXPECT_EQ(child_output("printf 'a\\nb'"), "a\nb");

  const zvt::TempDir dir("zv_stream");
  const std::string target = dir.file("copy");
  FILE* w = plat::open_command_stream(("cat > " + target).c_str(), "w");
  ASSERT_NE(w, nullptr);
  fputs("through the pipe", w);
  // Closing flushes the text, ends cat's input and waits for cat to exit, so the file is complete
  // before it is read back.
  EXPECT_EQ(plat::close_command_stream(w), 0);
  std::ifstream in(target);
  std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(got, "through the pipe");

  FILE* f = plat::open_command_stream("exit 3", "r");
  ASSERT_NE(f, nullptr);
  // This is a raw wait status, not an exit code: exit 3 comes back as 3 * 256 = 768, so the macros
  // have to take it apart.
  const int status = plat::close_command_stream(f);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;

  errno = 0;
  EXPECT_EQ(plat::open_command_stream("true", "x"), nullptr);
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_EQ(plat::close_command_stream(stdin), -1) << "not a command stream";
  EXPECT_EQ(errno, ECHILD);
}
