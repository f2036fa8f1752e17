// Standard descriptors pointed at other objects.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "plat/console.h"
#include "plat/error.h"
#include "plat/event.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "plat/process.h"
#include "testkit/eventually.h"

namespace {

// Everything left in a pipe whose writers are all gone; fails the test when
// a writer is still open.
std::string drain_closed_pipe(HANDLE r) {
  // Peeks before each read so that the test cannot hang. A failed peek with ERROR_BROKEN_PIPE is
  // the normal end, with the data used up and the writers gone; a peek that succeeds with nothing
  // available means a writer is open, where ReadFile would block.
  std::string out;
  char buf[4096];
  DWORD n = 0;
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(r, nullptr, 0, nullptr, &available, nullptr)) {
      EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
      return out;
    }
    if (available == 0) {
      ADD_FAILURE() << "the pipe still has a writer";
      return out;
    }
    if (!ReadFile(r, buf, sizeof buf, &n, nullptr)) return out;
    out.append(buf, n);
  }
}

TEST(RedirectStandard, PointsTheDescriptorElsewhereAndBack) {
  HANDLE a_r, a_w, b_r, b_w;
  ASSERT_TRUE(CreatePipe(&a_r, &a_w, nullptr, 0));
  ASSERT_TRUE(CreatePipe(&b_r, &b_w, nullptr, 0));
  // Sends out what earlier output left in the stream, so that only this test's text can reach pipe
  // A.
  std::fflush(stdout);
  HANDLE original = nullptr;
  // The third argument receives a handle to the former target, which the caller uses to go back
  // and must close.
  ASSERT_TRUE(plat::redirect_standard(1, a_w, &original));
  ASSERT_NE(original, nullptr);
  std::printf("buffered in the C stream");  // no line end: still buffered
  // The next redirection flushes the stream first, so the text lands in A.
  HANDLE was_a = nullptr;
  ASSERT_TRUE(plat::redirect_standard(1, b_w, &was_a));
  EXPECT_EQ(GetFileType(was_a), FILE_TYPE_PIPE);
  // A child that shares the descriptor writes where it points now.
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW takes a command line it may write to, hence a string of its own and not a
  // literal.
  std::u16string line = u"sh -c \"printf child\"";
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  // Waiting for the child puts its text into B before "direct;", which stays in our stream until
  // the next redirection flushes it. That gives "childdirect;".
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, zvt::kHangMs), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  std::printf("direct;");
  ASSERT_TRUE(plat::redirect_standard(1, original, nullptr));
  CloseHandle(original);
  // This is a second handle to A's write end. It has to be closed along with a_w, or draining A
  // would find a writer still there.
  CloseHandle(was_a);
  CloseHandle(a_w);
  CloseHandle(b_w);
  EXPECT_EQ(drain_closed_pipe(a_r), "buffered in the C stream");
  EXPECT_EQ(drain_closed_pipe(b_r), "childdirect;");
  CloseHandle(a_r);
  CloseHandle(b_r);
}

TEST(RedirectStandard, ErrorOutputIntoOutputAndSameDescriptor) {
  HANDLE r, w;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  HANDLE saved_out = nullptr, saved_err = nullptr;
  ASSERT_TRUE(plat::redirect_standard(1, w, &saved_out));
  // Standard output already points at the pipe here, so both descriptors now lead to the same one.
  ASSERT_TRUE(plat::redirect_standard(2, GetStdHandle(STD_OUTPUT_HANDLE), &saved_err));
  // stderr is unbuffered and writes at once, while the text for stdout can wait in its buffer
  // until a flush, so this order of the two holds in the pipe.
  std::fputs("to stderr;", stderr);
  std::fputs("to stdout;", stdout);
  // Pointing a descriptor at itself changes nothing.
  EXPECT_TRUE(plat::redirect_standard(2, GetStdHandle(STD_ERROR_HANDLE), nullptr));
  ASSERT_TRUE(plat::redirect_standard(2, saved_err, nullptr));
  ASSERT_TRUE(plat::redirect_standard(1, saved_out, nullptr));
  CloseHandle(saved_err);
  CloseHandle(saved_out);
  CloseHandle(w);
  EXPECT_EQ(drain_closed_pipe(r), "to stderr;to stdout;");
  CloseHandle(r);
}

TEST(RedirectStandard, RefusesOtherDescriptorsAndHandlesWithoutOne) {
  HANDLE r, w;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  struct Case {
    DWORD fd;
    HANDLE to;
    DWORD error;
  };
  // The first argument is a descriptor number, so STD_OUTPUT_HANDLE, a large DWORD, is as wrong as
  // 3. An event is a valid handle but has no descriptor behind it to point at.
  const Case cases[] = {
      {3, w, ERROR_INVALID_PARAMETER},
      {STD_OUTPUT_HANDLE, w, ERROR_INVALID_PARAMETER},
      {1, event, ERROR_INVALID_HANDLE},
      {1, nullptr, ERROR_INVALID_HANDLE},
      {1, INVALID_HANDLE_VALUE, ERROR_INVALID_HANDLE},
  };
  for (const Case& c : cases) {
    // A value that no call would return, so that a write to the output on failure shows up.
    HANDLE previous = reinterpret_cast<HANDLE>(uintptr_t{4});
    EXPECT_FALSE(plat::redirect_standard(c.fd, c.to, &previous)) << c.fd;
    EXPECT_EQ(GetLastError(), c.error) << c.fd;
    EXPECT_EQ(previous, reinterpret_cast<HANDLE>(uintptr_t{4})) << "left alone on failure";
  }
  CloseHandle(event);
  CloseHandle(w);
  // With w closed, a duplicate kept by any of the refused calls would leave a writer and fail the
  // drain.
  EXPECT_EQ(drain_closed_pipe(r), "") << "no descriptor kept the pipe";
  CloseHandle(r);
}

}  // namespace
