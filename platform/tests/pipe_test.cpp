// Anonymous pipes: between a parent and its child, peeking, waiting, and
// the broken ends.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "plat/console.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "plat/process.h"
#include "testkit/eventually.h"

namespace {

// Returns only when the last write end is gone, so a caller that still holds one open would wait
// here for ever. The loop ends on the first failed read, and that failure has to be a broken pipe,
// not some other error. The handle stays open for the caller to close.
std::string read_until_broken(HANDLE h) {
  std::string out;
  char buf[256];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr)) out.append(buf, n);
  EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
  return out;
}

TEST(Pipe, ChildReadsAndWritesThroughPipes) {
  // TRUE marks the ends of both pipes inheritable, in_w and out_r included. The test still needs
  // the child to end up without in_w: if the child held a write end of its own input, tr would
  // never see that input end.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE in_r, in_w, out_r, out_w;
  ASSERT_TRUE(CreatePipe(&in_r, &in_w, &sa, 2048));
  ASSERT_TRUE(CreatePipe(&out_r, &out_w, &sa, 2048));
  DWORD flags = 0;
  ASSERT_TRUE(GetHandleInformation(out_w, &flags));
  EXPECT_EQ(flags, HANDLE_FLAG_INHERIT);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in_r;
  si.hStdOutput = out_w;
  // Output and errors share one write end, so their order in the pipe is the order of the writes:
  // tr has finished before echo runs.
  si.hStdError = out_w;
  PROCESS_INFORMATION pi{};
  std::u16string line = u"/bin/sh -c \"tr a-z A-Z; echo done >&2\"";
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
  // The child holds its own ends now.
  CloseHandle(in_r);
  // With this copy open the pipe would not break after the child's exit, and read_until_broken
  // would hang.
  CloseHandle(out_w);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(in_w, "pipe line\n", 10, &n, nullptr));
  EXPECT_EQ(n, 10u);
  CloseHandle(in_w);  // the child sees the end of its input
  EXPECT_EQ(read_until_broken(out_r), "PIPE LINE\ndone\n");
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, zvt::kHangMs), WAIT_OBJECT_0);
  DWORD code = 1;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  CloseHandle(out_r);
}

TEST(Pipe, PeekWaitAndBrokenEnds) {
  HANDLE r, w;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  EXPECT_EQ(GetFileType(r), FILE_TYPE_PIPE);
  EXPECT_EQ(WaitForSingleObject(r, 0), WAIT_TIMEOUT) << "an empty pipe is not signalled";
  EXPECT_EQ(WaitForSingleObject(w, 0), WAIT_OBJECT_0);
  DWORD avail = 9, n = 0;
  ASSERT_TRUE(PeekNamedPipe(r, nullptr, 0, nullptr, &avail, nullptr));
  EXPECT_EQ(avail, 0u);

  ASSERT_TRUE(WriteFile(w, "abcde", 5, &n, nullptr));
  EXPECT_EQ(WaitForSingleObject(r, 1000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(r, 0), WAIT_OBJECT_0) << "a wait takes nothing from the pipe";
  char peek[3];
  DWORD got = 0, left = 9;
  // Three of the five bytes are copied: got is 3 and avail stays 5. left is not 5 - 3 = 2, because
  // it counts the rest of a message and this pipe carries plain bytes.
  ASSERT_TRUE(PeekNamedPipe(r, peek, 3, &got, &avail, &left));
  EXPECT_EQ(std::string(peek, got), "abc");
  EXPECT_EQ(avail, 5u);
  EXPECT_EQ(left, 0u);
  char buf[16];
  ASSERT_TRUE(ReadFile(r, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "abcde") << "peeked bytes are still there";
  EXPECT_FALSE(PeekNamedPipe(w, nullptr, 0, nullptr, &avail, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(ReadFile(w, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(SetFilePointer(w, 0, nullptr, FILE_CURRENT) != INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_SEEK_ON_DEVICE);

  // Flushing waits until the reader has taken what was written.
  ASSERT_TRUE(WriteFile(w, "xyz", 3, &n, nullptr));
  // Taken before the reader exists, so its 100 ms sleep lies wholly inside the measured time; the
  // bound of 90 leaves 10 ms of slack.
  auto start = std::chrono::steady_clock::now();
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    char b[3];
    DWORD k = 0;
    ReadFile(r, b, 3, &k, nullptr);
  });
  ASSERT_TRUE(FlushFileBuffers(w));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
  reader.join();
  avail = 9;
  ASSERT_TRUE(PeekNamedPipe(r, nullptr, 0, nullptr, &avail, nullptr));
  EXPECT_EQ(avail, 0u);

  // The writer leaves: what was written can still be read, then the pipe is broken.
  ASSERT_TRUE(WriteFile(w, "tail", 4, &n, nullptr));
  CloseHandle(w);
  EXPECT_EQ(WaitForSingleObject(r, 0), WAIT_OBJECT_0);
  ASSERT_TRUE(PeekNamedPipe(r, nullptr, 0, nullptr, &avail, nullptr));
  EXPECT_EQ(avail, 4u);
  // Draining the four bytes is what turns the pipe from readable to broken: the peek before this
  // succeeds, the same peek after it fails.
  EXPECT_EQ(read_until_broken(r), "tail");
  EXPECT_FALSE(PeekNamedPipe(r, nullptr, 0, nullptr, &avail, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
  CloseHandle(r);

  // The reader leaves: a write fails with ERROR_NO_DATA and the process lives on.
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  CloseHandle(r);
  EXPECT_FALSE(WriteFile(w, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NO_DATA);
  // sigpending lists signals that were raised while blocked. A SIGPIPE held back during the write
  // and not taken off again would show here and strike once unblocked.
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "no SIGPIPE is left behind";
  CloseHandle(w);
}

}  // namespace

namespace {

// A child given two descriptor numbers on its command line reads and writes
// through exactly those; a pipe not named stays closed in the child.
TEST(Pipe, ChildInheritsOnlyTheNamedDescriptors) {
  HANDLE in_r = nullptr, in_w = nullptr, out_r = nullptr, out_w = nullptr, other_r = nullptr, other_w = nullptr;
  ASSERT_TRUE(CreatePipe(&in_r, &in_w, nullptr, 0));
  ASSERT_TRUE(CreatePipe(&out_r, &out_w, nullptr, 0));
  ASSERT_TRUE(CreatePipe(&other_r, &other_w, nullptr, 0));
  const int read_fd = plat::pipe_descriptor(in_r);
  const int write_fd = plat::pipe_descriptor(out_w);
  const int other_fd = plat::pipe_descriptor(other_w);
  ASSERT_GE(read_fd, 0);
  ASSERT_GE(write_fd, 0);
  plat::ChildStart start;
  start.program = "/bin/sh";
  // After the script, "sh" becomes $0 and the numbers become $1 to $3. The third is left out of
  // the inherit list, so a descriptor that slipped through would put "leaked" in front of the
  // expected output.
  start.args = {"sh", "-c",
                // dash redirects only descriptors 0-9: reach the numbers through /proc.
                "read line </proc/self/fd/$1; test -e /proc/self/fd/$3 && echo leaked >/proc/self/fd/$2; "
                "echo \"got $line\" >/proc/self/fd/$2",
                "sh",
                std::to_string(read_fd), std::to_string(write_fd), std::to_string(other_fd)};
  const long pid = plat::start_child_inheriting(start, {read_fd, write_fd});
  ASSERT_GT(pid, 0);
  CloseHandle(in_r);
  CloseHandle(out_w);
  DWORD n = 0;
  // The text looks like shell syntax, but read stores it in a variable and the expanded value is
  // not parsed again, so it comes back unchanged.
  ASSERT_TRUE(WriteFile(in_w, "a;$(x)\n", 7, &n, nullptr));
  CloseHandle(in_w);
  EXPECT_EQ(read_until_broken(out_r), "got a;$(x)\n");
  EXPECT_EQ(plat::wait_child(pid), 0);
  CloseHandle(out_r);
  CloseHandle(other_r);
  CloseHandle(other_w);
  EXPECT_EQ(plat::start_child_inheriting(start, {1000}), -1) << "a descriptor that is not open";
}

// The child's side: an inherited number becomes a pipe handle again.
TEST(Pipe, InheritedDescriptorBecomesAHandle) {
  HANDLE r = nullptr, w = nullptr;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  const int fd = plat::pipe_descriptor(w);
  // The duplicate outlives w and is then the sole write end. pipe_from_descriptor takes it over:
  // closing the new handle closes copy too, which is what lets read_until_broken finish.
  const int copy = dup(fd);
  ASSERT_GE(copy, 0);
  CloseHandle(w);
  HANDLE again = plat::pipe_from_descriptor(copy);
  ASSERT_NE(again, nullptr);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(again, "ok", 2, &n, nullptr));
  CloseHandle(again);
  EXPECT_EQ(read_until_broken(r), "ok");
  CloseHandle(r);
  EXPECT_EQ(plat::pipe_from_descriptor(copy), nullptr) << "closed with its handle";
  EXPECT_EQ(plat::pipe_from_descriptor(0x7fff), nullptr);
  EXPECT_EQ(plat::pipe_descriptor(nullptr), -1);
}

// A stream over a duplicate: closing it leaves the caller's descriptor open.
TEST(Pipe, StreamOverADescriptorsDuplicate) {
  HANDLE r = nullptr, w = nullptr;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  FILE* writing = plat::stream_over_descriptor(plat::pipe_descriptor(w), true);
  ASSERT_NE(writing, nullptr);
  EXPECT_EQ(std::fputs("through stdio", writing), 1);
  // stdio holds the text in its buffer until here; closing before the WriteFile below keeps the
  // two pieces in order.
  EXPECT_EQ(std::fclose(writing), 0);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(w, ", then the handle", 17, &n, nullptr)) << "the caller's end stays open";
  // The text has no newline, so fgets stops only at the end of the pipe, which needs this end
  // closed. It then holds 13 + 17 = 30 characters, well within the buffer.
  CloseHandle(w);
  FILE* reading = plat::stream_over_descriptor(plat::pipe_descriptor(r), false);
  ASSERT_NE(reading, nullptr);
  char text[64] = {};
  EXPECT_NE(std::fgets(text, sizeof text, reading), nullptr);
  EXPECT_STREQ(text, "through stdio, then the handle");
  EXPECT_EQ(std::fclose(reading), 0);
  EXPECT_TRUE(CloseHandle(r));
  EXPECT_EQ(plat::stream_over_descriptor(-1, false), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
