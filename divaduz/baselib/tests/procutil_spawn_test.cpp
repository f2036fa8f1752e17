// Process utilities: command lines, the interpreter, starting and waiting
// for children, the operations table, sockets, environment, directories,
// file times and the traceback file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/btkstackwalk.h"
#include "baselib/procutil.h"
#include "baselib/timeval.h"
#include "intl/i18n.h"
#include "plat/crtfile.h"
#include "plat/env.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/pipe.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "plat/sysinfo.h"
#include "plat/text.h"
#include "plat/thread.h"
#include "plat/time.h"
#include "plat/winsock.h"
#include "procutil_internal.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

namespace {

// Turns the result of the splitter into strings that can be compared. A null result becomes an
// empty list, so a failed split and a line without words look alike here.
std::vector<std::string> split(const char* text) {
  // The splitter takes a writable buffer, so it gets a copy; the +1 brings the terminating zero
  // along.
  std::vector<char> buffer(text, text + std::strlen(text) + 1);
  int count = -1;
  char** args = btk_command_line_split(buffer.data(), &count);
  std::vector<std::string> out;
  if (args == nullptr) return out;
  for (int i = 0; i < count; ++i) out.emplace_back(args[i]);
  // The array carries a null pointer behind its last argument, in addition to the count.
  EXPECT_EQ(args[count], nullptr);
  // The words were copied into out before this, so nothing returned points into the freed array.
  btk_free(args);
  return out;
}

// The normalizer works in place and returns nothing, so it too is given a copy to change.
std::string normalized(const char* text) {
  std::vector<char> buffer(text, text + std::strlen(text) + 1);
  btk_command_line_normalize(buffer.data());
  return buffer.data();
}

// The minute as python3 prints it, "yy_mm_dd_HH_MM".
std::string python_minute() {
  // A source for the time stamp that shares no code with the library under test.
  zvt::ChildResult r = zvt::run_child({"python3", "-c", "import time; print(time.strftime('%y_%m_%d_%H_%M'))"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  while (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
  return r.out;
}

// Starts the i18n layer for each test with the language variables removed, so that the settings of
// the machine cannot change the result.
class Unicode : public testing::Test {
 protected:
  void SetUp() override {
    // A null value removes the variable. This must come before the start below if the start is to
    // see it gone.
    for (const char* v : {"LANG", "ZEL_LANG", "LC_ALL", "BTK_UNICODE_DISABLED"}) SetEnvironmentVariableA(v, nullptr);
    i18n_static_start();
  }
  void TearDown() override { i18n_static_stop(); }
};

TEST(CommandLineTest, SplitKeepsQuotedBlanksTogether) {
  EXPECT_EQ(split("a \"b c\" d"), (std::vector<std::string>{"a", "b c", "d"}));
  // A quote opens a quoted part only at the start of a word. Here it stands in the middle, so the
  // blank still splits and both quotes stay in the text.
  EXPECT_EQ(split("x\"y z\""), (std::vector<std::string>{"x\"y", "z\""}));
  // The tab between the quotes comes out as a blank, while the normalizer below keeps such a tab.
  EXPECT_EQ(split("  'p\tq'\tr  "), (std::vector<std::string>{"p q", "r"}));
  // A quote that is never closed runs to the end of the line, and its blanks are kept.
  EXPECT_EQ(split("\"unterminated  tail"), (std::vector<std::string>{"unterminated  tail"}));
  EXPECT_EQ(split("   "), (std::vector<std::string>{}));
  // Starts at 7 so that the 0 below must have been written by the call, even though it returns
  // null.
  int count = 7;
  EXPECT_EQ(btk_command_line_split(nullptr, &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(Unicode, NormalizeCollapsesBlanksOutsideQuotes) {
  EXPECT_EQ(normalized("  a   b\t\tc  "), "a b c");
  // Unlike the splitter, this leaves the quotes and the blanks and tabs between them as they are.
  EXPECT_EQ(normalized("prog  \"x   y\"   'p\t q'  z"), "prog \"x   y\" 'p\t q' z");
  EXPECT_EQ(normalized("a  'b  c"), "a 'b  c");
  // Letters of two bytes in UTF-8 must come through whole, with only the blanks between them
  // reduced.
  EXPECT_EQ(normalized("\xC3\xA4  \xC3\xB6\t\t\xC3\xBC"), "\xC3\xA4 \xC3\xB6 \xC3\xBC");
  EXPECT_EQ(normalized(""), "");
  // There is nothing to compare; the call only has to return.
  btk_command_line_normalize(nullptr);
}

TEST(ShellTest, TheInterpreterTakesTheCommandAsOneArgument) {
  SetEnvironmentVariableA("COMSPEC", "/bin/sh");
  char* text = btk_shell_command("echo \"a  b\" > 'x y'");
  ASSERT_NE(text, nullptr);
  // The text is taken apart again by the platform's own splitter, so the test checks what a child
  // would receive and not how the quoting is written.
  auto args = plat::split_command_line(plat::to_utf16(text));
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(plat::to_utf8(args[0]), "/bin/sh");
  EXPECT_EQ(plat::to_utf8(args[1]), "-c");
  EXPECT_EQ(plat::to_utf8(args[2]), "echo \"a  b\" > 'x y'");
  btk_free(text);
  // Without a command only two arguments remain, one fewer than above.
  text = btk_shell_command(nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(plat::split_command_line(plat::to_utf16(text)).size(), 2u);
  btk_free(text);

  // Unset and empty differ: an unset variable falls back to /bin/sh, an empty one makes the call
  // fail with null.
  SetEnvironmentVariableA("COMSPEC", nullptr);  // the system's shell
  text = btk_shell_command("true");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(plat::to_utf8(plat::split_command_line(plat::to_utf16(text))[0]), "/bin/sh");
  btk_free(text);

  SetEnvironmentVariableA("COMSPEC", "");  // names no interpreter
  EXPECT_EQ(btk_shell_command("true"), nullptr);
  HANDLE h = nullptr;
  DWORD pid = 0;
  // Cleared first, so that the error checked below can only come from this spawn.
  SetLastError(0);
  EXPECT_FALSE(btk_process_spawn(&h, &pid, "true", nullptr, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE,
                                 INVALID_HANDLE_VALUE, BTK_SPAWN_SHELL));
  EXPECT_EQ(GetLastError(), ERROR_BAD_ENVIRONMENT);
}

TEST(SpawnTest, ChildrenRunWaitAndReportTheirExitCodes) {
  HANDLE h = nullptr;
  DWORD pid = 0;
  // As a standard stream, INVALID_HANDLE_VALUE leaves the child with the caller's own.
  const HANDLE own = INVALID_HANDLE_VALUE;
  EXPECT_FALSE(btk_process_spawn(&h, &pid, nullptr, nullptr, own, own, own, 0));
  // The runs of blanks between the words must not turn into empty arguments, and the quoted text
  // must reach the shell as one.
  ASSERT_TRUE(btk_process_spawn(&h, &pid, "/bin/sh   -c   \"exit   3\"", nullptr, own, own, own, 0));
  EXPECT_NE(pid, 0u);
  int code = -1;
  // With the third argument true the call blocks until the child has ended; a test below passes
  // false and gets its answer at once.
  ASSERT_TRUE(btk_process_wait(h, &code, true, true));
  EXPECT_EQ(code, 3);

  SetEnvironmentVariableA("COMSPEC", "/bin/sh");
  const zvt::TempDir scratch("procutil");
  const std::string dir = scratch.path();
  // The child writes to a relative name, so both the place of the file and the path inside it show
  // that the directory was applied.
  ASSERT_TRUE(btk_process_spawn(&h, &pid, "pwd > where.txt; exit 7", dir.c_str(), own, own, own,
                                BTK_SPAWN_SHELL | BTK_SPAWN_HIDDEN | BTK_SPAWN_NEW_GROUP));
  ASSERT_TRUE(btk_process_wait(h, &code, true, true));
  EXPECT_EQ(code, 7);
  EXPECT_EQ(zvt::file_bytes(dir + "/where.txt"), std::filesystem::canonical(dir).string() + "\n");

  // An empty directory text is the caller's own.
  ASSERT_TRUE(btk_process_spawn(&h, &pid, "true", "", own, own, own, BTK_SPAWN_NO_INHERIT));
  // The pointer for the exit code may be null when the caller does not need it.
  ASSERT_TRUE(btk_process_wait(h, nullptr, true, true));
}

// Only the output is redirected. The word "oops" goes to the error stream, which stays the
// caller's own, so it must not turn up in the pipe.
TEST(SpawnTest, StandardOutputGoesToTheGivenHandle) {
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  EXPECT_FALSE(btk_pipe_bytes_available(read_end));  // empty, writer still there
  HANDLE h = nullptr;
  DWORD pid = 0;
  const HANDLE own = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(btk_process_spawn(&h, &pid, "/bin/sh -c \"echo hello; echo oops >&2\"", nullptr, own, write_end, own, 0));
  // The parent's copy of the write end has to go. As long as it is open the pipe still has a
  // writer, and the last check would not see the state it is meant for.
  CloseHandle(write_end);
  int code = -1;
  ASSERT_TRUE(btk_process_wait(h, &code, true, true));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(btk_pipe_bytes_available(read_end));
  // The buffer is zeroed and the read is limited to 31 of its 32 bytes, so the text is sure to end
  // in a zero for the comparison.
  char buf[32] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(read_end, buf, sizeof buf - 1, &got, nullptr));
  EXPECT_STREQ(buf, "hello\n");
  EXPECT_FALSE(btk_pipe_bytes_available(read_end));  // drained, writers gone
  CloseHandle(read_end);
}

TEST(SpawnTest, PendingInputIsAKeyThatStaysUnread) {
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  EXPECT_FALSE(btk_console_read_key(read_end));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(write_end, "k", 1, &written, nullptr));
  EXPECT_TRUE(btk_console_read_key(read_end));
  // The second call gives the same answer because the first took nothing out of the pipe; the
  // ReadFile below then still finds the "k".
  EXPECT_TRUE(btk_console_read_key(read_end));
  char c = 0;
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(read_end, &c, 1, &got, nullptr));
  EXPECT_EQ(c, 'k');
  CloseHandle(write_end);
  CloseHandle(read_end);
}

// Uses two handles to one child: the kill goes through the one opened by id, and the wait through
// the one from the start.
TEST(SpawnTest, RunningChildrenCanBeTestedOpenedAndKilled) {
  HANDLE h = nullptr;
  DWORD pid = 0;
  const HANDLE own = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(btk_process_spawn(&h, &pid, "sleep 30", nullptr, own, own, own, 0));
  EXPECT_TRUE(btk_process_alive(h));
  EXPECT_TRUE(btk_process_waitable(h));
  int code = -1;
  EXPECT_FALSE(btk_process_wait(h, &code, false, false));  // at once
  // A wait that finds the child still running leaves the caller's variable alone.
  EXPECT_EQ(code, -1);
  HANDLE opened = nullptr;
  ASSERT_TRUE(btk_process_open(&opened, pid));
  EXPECT_TRUE(btk_process_kill(opened));
  // The last argument is false, unlike in the tests above, and h is still used afterwards: the
  // alive test reads it and the test closes it itself.
  ASSERT_TRUE(btk_process_wait(h, &code, true, false));
  EXPECT_EQ(code, 2);
  EXPECT_FALSE(btk_process_alive(h));
  btk_process_close(h);
  btk_process_close(opened);
  HANDLE none = nullptr;
  EXPECT_FALSE(btk_process_open(&none, 0x7FFFFFF0));
  EXPECT_EQ(btk_process_id(), GetCurrentProcessId());
  EXPECT_EQ(btk_process_current(), GetCurrentProcess());
}

TEST(SpawnTest, TheOperationsTableCanBeReplaced) {
  HANDLE h = nullptr;
  DWORD pid = 0;
  const HANDLE own = INVALID_HANDLE_VALUE;
  ASSERT_TRUE(btk_process_spawn(&h, &pid, "sleep 30", nullptr, own, own, own, 0));
  EXPECT_TRUE(btk_process_alive(h));
  // The table is shared by the whole process, and the alive test looks up this entry on each call.
  // A constant true makes the sleeping child count as ended, though nothing has happened to it.
  btk_process_ops_table.recorded = [](HANDLE) { return true; };
  EXPECT_FALSE(btk_process_alive(h));  // a recorded process is not alive here
  // Puts the entry back before the child is killed and waited for; otherwise the replacement would
  // also reach the tests that run later.
  btk_process_ops_init();
  EXPECT_TRUE(btk_process_alive(h));
  btk_process_kill(h);
  btk_process_wait(h, nullptr, true, true);
}

TEST(EnvironmentTest, ValuesAreSetAndRead) {
  EXPECT_TRUE(btk_setenv_value("PROCUTIL_VAR", "a=b c"));
  const char* value = nullptr;
  ASSERT_TRUE(btk_getenv_value("PROCUTIL_VAR", &value));
  EXPECT_STREQ(value, "a=b c");
  // Reading the value back in this process would not show whether children inherit it, so a child
  // prints it.
  EXPECT_EQ(zvt::run_child({"printenv", "PROCUTIL_VAR"}).out, "a=b c\n") << "a child sees it";
  EXPECT_FALSE(btk_setenv_value(nullptr, "x"));
  // A null value is refused; it does not remove the variable.
  EXPECT_FALSE(btk_setenv_value("PROCUTIL_VAR", nullptr));
  EXPECT_FALSE(btk_getenv_value("PROCUTIL_UNSET_VAR", &value));
  EXPECT_FALSE(btk_getenv_value(nullptr, &value));
}

TEST(SocketTest, ReadinessReceiveAndSend) {
  SOCKET pair[2];
  ASSERT_TRUE(plat::socket_pair(pair));
  // Keeps the two ends as the library's own socket type; the last check still uses these numbers
  // after the sockets are closed.
  const btk_sock fds[2] = {static_cast<btk_sock>(pair[0]), static_cast<btk_sock>(pair[1])};
  EXPECT_FALSE(btk_socket_readable(fds[0]));
  EXPECT_TRUE(btk_socket_writable(fds[1]));
  // The limit is given in seconds and microseconds, so this waits 20 milliseconds for data that
  // does not come.
  EXPECT_FALSE(btk_socket_wait_readable(fds[0], 0, 20000));
  int count = 0;
  ASSERT_TRUE(btk_socket_send(fds[1], "hello", 5, &count, false));
  EXPECT_EQ(count, 5);
  // The five bytes are already there, so even a wait without limit returns.
  EXPECT_TRUE(btk_socket_wait_readable(fds[0], btkTimeVal::kForever, 0));
  EXPECT_TRUE(btk_socket_readable(fds[0]));
  // Five bytes arrive in a zeroed buffer of eight, which leaves a terminating zero behind them.
  char buf[8] = {};
  ASSERT_TRUE(btk_socket_recv(fds[0], buf, sizeof buf, &count, false));
  EXPECT_EQ(count, 5);
  EXPECT_STREQ(buf, "hello");
  winsock::closesocket(pair[0]);
  winsock::closesocket(pair[1]);
  // A closed socket gives a plain failure.
  EXPECT_FALSE(btk_socket_recv(fds[0], buf, sizeof buf, &count, false));
}

TEST(DirectoryTest, EntriesAreListedOnce) {
  const zvt::TempDir scratch("procutildir");
  const std::string dir = scratch.path();
  btk_dir_state state;
  ASSERT_TRUE(btk_dir_open(&state, dir.c_str()));
  std::set<std::string> names;
  while (btk_dir_next(&state) == 0) names.insert(btk_dir_entry_name(&state));
  // The result 0 means an entry was read and 2 means the end of the list. Asking again at the end
  // gives 2 once more.
  EXPECT_EQ(btk_dir_next(&state), 2);
  btk_dir_close(&state);
  // The entries "." and ".." may be listed but need not be, so the test accepts them without
  // asking for them.
  for (const std::string& n : names) EXPECT_TRUE(n == "." || n == "..") << n;

  for (const char* n : {"a.txt", "b"}) std::fclose(plat::open_file_stream((dir + "/" + n).c_str(), "w"));
  // A slash at the end of the directory name is accepted.
  ASSERT_TRUE(btk_dir_open(&state, (dir + "/").c_str()));
  names.clear();
  int result;
  while ((result = btk_dir_next(&state)) == 0) EXPECT_TRUE(names.insert(btk_dir_entry_name(&state)).second);
  // The loop stops at any result other than 0, so this check makes sure that it was the end and
  // not an error.
  EXPECT_EQ(result, 2);
  btk_dir_close(&state);
  EXPECT_EQ(names.count("a.txt"), 1u);
  EXPECT_EQ(names.count("b"), 1u);

  EXPECT_FALSE(btk_dir_open(&state, ""));
  EXPECT_FALSE(btk_dir_open(&state, (dir + "/missing").c_str()));

  int64_t seconds = 0;
  ASSERT_TRUE(btk_file_mtime((dir + "/b").c_str(), &seconds));
  // The file clock may count from another starting point than the system clock, so the time is
  // converted before the seconds are compared. The cast drops the fraction: 1700000000.9 becomes
  // 1700000000.
  const auto written = std::chrono::file_clock::to_sys(std::filesystem::last_write_time(dir + "/b"));
  EXPECT_EQ(seconds, std::chrono::duration_cast<std::chrono::seconds>(written.time_since_epoch()).count());
  btk_stat64_t data{};
  ASSERT_TRUE(btk_stat_mtime((dir + "/b").c_str(), &data));
  EXPECT_EQ(data.mtime, seconds);
  EXPECT_FALSE(btk_file_mtime((dir + "/missing").c_str(), &seconds));
  EXPECT_FALSE(btk_stat_mtime((dir + "/missing").c_str(), &data));
}

FILETIME filetime_of(int64_t unix_seconds) {
  // A FILETIME counts steps of 100 nanoseconds from 1601, so there are 10000000 to the second, and
  // the constant is the distance from 1601 to 1970. For -86400 the sum is 116443872000000000,
  // still positive, so the unsigned cast keeps its value.
  uint64_t v = static_cast<uint64_t>(unix_seconds * 10000000 + 116444736000000000LL);
  // The first cast keeps the low 32 bits and the shift supplies the high ones.
  return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

TEST(FileTimeTest, SecondsSince1970InUtcAndLocalTime) {
  int64_t s = 0;
  FILETIME ft = filetime_of(1700000000);
  ASSERT_TRUE(btk_filetime_to_seconds(&ft, &s, false));
  EXPECT_EQ(s, 1700000000);
  ft = filetime_of(-86400);  // before 1970
  ASSERT_TRUE(btk_filetime_to_seconds(&ft, &s, false));
  EXPECT_EQ(s, -86400);
  ft = filetime_of(5000000000LL);  // after 2106 would not fit 32 bits
  ASSERT_TRUE(btk_filetime_to_seconds(&ft, &s, false));
  EXPECT_EQ(s, 5000000000LL);
  // A null time fails and also sets the result to -1. Since -1 is a real second before 1970 as
  // well, the return value has to be checked.
  EXPECT_FALSE(btk_filetime_to_seconds(nullptr, &s, false));
  EXPECT_EQ(s, -1);

  // The local form reads the UTC calendar fields as local time.
  SetEnvironmentVariableA("TZ", "UTC0");
  // The C library keeps the zone it has read, so a change of TZ takes effect only after a reload.
  plat::reload_time_zone();
  ft = filetime_of(1700000000);
  ASSERT_TRUE(btk_filetime_to_seconds(&ft, &s, true));
  EXPECT_EQ(s, 1700000000);
  // In a POSIX zone text the number is what must be added to local time to get UTC, so the minus
  // sign means east.
  SetEnvironmentVariableA("TZ", "XST-2");  // two hours east of UTC
  plat::reload_time_zone();
  ASSERT_TRUE(btk_filetime_to_seconds(&ft, &s, true));
  // 1700000000 is 22:13:20 in UTC. Read as local time two hours ahead, the same clock time comes
  // 7200 seconds earlier, at 1699992800.
  EXPECT_EQ(s, 1700000000 - 7200);
}

// The file name is made anew in each case, from the option as the case
// sets it (unset at first).
class TracebackTest : public testing::Test {
 protected:
  // The library remembers the name once it is made. Without this call a test would get the name
  // made under the option of an earlier one.
  void SetUp() override { btk_forget_traceback_file_name(); }
  void TearDown() override { btk_forget_traceback_file_name(); }

 private:
  // Members are built before SetUp runs, so the option is already unset when the name is
  // forgotten.
  zvt::ScopedEnv option_{"VRQ_TRACELOG_OPT", nullptr};
};

TEST_F(TracebackTest, PlainFileNameInTheCurrentDirectory) {
  SetEnvironmentVariableA("VRQ_TRACELOG_OPT", nullptr);
  EXPECT_EQ(std::string(btk_traceback_file_name()), std::filesystem::current_path().string() + "/traceback.log");
}

TEST_F(TracebackTest, StampedFileNameWithTheOption) {
  SetEnvironmentVariableA("VRQ_TRACELOG_OPT", "1");
  // The minute is read on both sides of the call. If it changes in between, the name still matches
  // one of the two readings.
  std::string before = python_minute();
  std::string name = btk_traceback_file_name();
  std::string after = python_minute();
  std::string prefix = std::filesystem::current_path().string() + "/traceback_";
  EXPECT_TRUE(name == prefix + before + ".log" || name == prefix + after + ".log") << name;
}

// The writer claims the traceback for the process: the second is skipped.
// A process of its own.
TEST_F(TracebackTest, HeaderAndWriter) {
  const zvt::TempDir dir("traceback");
  const std::string file = dir.file("traceback.log");
  const char* path = file.c_str();
  FILE* f = plat::open_file_stream(path, "w");
  // The null arguments bring out the defaults: the machine type becomes NA and the traceback type
  // CRASH.
  btk_traceback_header(f, "Mon Jan 01 00:00:00 24", nullptr, "D1", nullptr, "1234", "R5", nullptr, "Title");
  std::fclose(f);
  std::string text = zvt::file_bytes(path);
  std::string line = "-------------------------------------------------\n";
  ASSERT_EQ(text.compare(0, line.size(), line), 0);
  EXPECT_NE(text.find("\nThe trace creation timestamp is: "), std::string::npos);
  // The creation time differs from run to run, so the exact comparison starts at the line behind
  // it. If that line were missing, substr would throw and the test would fail there.
  std::string rest = text.substr(text.find("The executable build timestamp"));
  EXPECT_EQ(rest,
            "The executable build timestamp is: Mon Jan 01 00:00:00 24\n"
            "The datecode is: D1\nThe zel machine type is: NA\nThe process ID is: 1234\n"
            "The traceback type is : CRASH\nThe release is: R5\nThe product title is: Title\n" +
                line);

  btk_exception_info info{BTK_EXCEPTION_CXX, "thrown"};
  // Returns 1 when the traceback is written, and this call makes the claim. It has to be the first
  // in the process, or it would be skipped itself.
  EXPECT_EQ(btk_write_traceback(&info, path, 77), 1);
  text = zvt::file_bytes(path);
  EXPECT_NE(text.find("The zel machine type is: x86e_linux64\n"), std::string::npos);
  EXPECT_NE(text.find("Exception e06d7363 (unknown) has occurred in the thread 77.\n"), std::string::npos);
  EXPECT_NE(text.find("\nMain Thread "), std::string::npos);
  // The skipped writer reports on standard output, so the capture must begin before the call.
  testing::internal::CaptureStdout();
  // The other thread number does not help: the claim holds for the whole process, and the result
  // is 0.
  EXPECT_EQ(btk_write_traceback(&info, path, 78), 0);
  // The message prints the exception code as a signed number, so 0xE06D7363 appears as -529697949.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Traceback generation for thread 78 with exception code " + std::to_string(static_cast<int>(0xE06D7363u)) +
                " was skipped. Traceback was already created by another thread\n");
}

}  // namespace
