// Stack walks and the traceback file: frame lines of exported functions,
// real walks of the calling thread, the endless-stack guard, a missing
// debug-help library, the exception line and the once-per-process file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "baselib/btkstackwalk.h"
#include "plat/crtfile.h"
#include "plat/env.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/module.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "rtlcore/rtlcore.h"
#include "testkit/tempdir.h"

namespace {

class Lines : public btkStackWalker::PrintSink {
 public:
  void Print(const char* text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

uint64_t libc_address(const char* name) {
  HMODULE libc = LoadLibraryA("libc.so.6");
  EXPECT_NE(libc, nullptr);
  auto address = reinterpret_cast<uintptr_t>(GetProcAddress(libc, name));
  FreeLibrary(libc);
  return address;
}

class StackWalk : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(rtlcore_acquire(), 0); }
};

TEST_F(StackWalk, ExportedFunctionsAreNamed) {
  const uint64_t getpid_at = libc_address("getpid") + 4;
  const uint64_t qsort_at = libc_address("qsort") + 4;
  const btkStackFrame frames[] = {{getpid_at, qsort_at}, {qsort_at, 0}, {0x1234, 0}};
  btkStackWalker walker(GetCurrentProcessId(), GetCurrentProcess());
  Lines out;
  ASSERT_TRUE(walker.PrintStack(&out, nullptr, frames, -1));
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_NE(out.lines[0].find("getpid (NULL:0) (libc.so.6:0x"), std::string::npos) << out.lines[0];
  EXPECT_NE(out.lines[1].find("\tqsort (NULL:0) (libc.so.6:0x"), std::string::npos) << out.lines[1];
  for (const std::string& line : out.lines) {
    EXPECT_EQ(line.find_first_not_of("0123456789ABCDEF", 2), 18u) << line;
    EXPECT_EQ(line.rfind("0x", 0), 0u) << line;
    EXPECT_NE(line.find(") ( 0x0, 0x0, 0x0, 0x0 ) "), std::string::npos) << line;
  }
}

TEST_F(StackWalk, UnknownAddressesAreReportedAndPassedOver) {
  const uint64_t getpid_at = libc_address("getpid") + 4;
  const btkStackFrame frames[] = {{0x10, 0x20}, {getpid_at, 0}};
  btkStackWalker walker(GetCurrentProcessId(), GetCurrentProcess());
  Lines out;
  ASSERT_TRUE(walker.PrintStack(&out, nullptr, frames, 2));
  ASSERT_EQ(out.lines.size(), 2u);
  EXPECT_EQ(out.lines[0].rfind("ERROR: Module information could not be found, GetLastError: ", 0), 0u);
  EXPECT_NE(out.lines[1].find("getpid (NULL:0)"), std::string::npos);
}

__attribute__((noinline)) int capture_here(btkStackWalker& walker, btkStackFrame* frames, int max) {
  int count = -1;
  EXPECT_TRUE(walker.CaptureStack(frames, max, &count, GetCurrentThread()));
  return count;
}

TEST_F(StackWalk, CallingThreadIsWalkedToItsOutermostFrame) {
  btkStackWalker walker(GetCurrentProcessId(), GetCurrentProcess());
  btkStackFrame frames[200];
  int count = capture_here(walker, frames, 200);
  ASSERT_GT(count, 3);
  ASSERT_LT(count, 200);
  EXPECT_EQ(frames[count - 1].return_address, 0u);
  for (int i = 0; i + 1 < count; ++i) EXPECT_EQ(frames[i].return_address, frames[i + 1].address);
  Lines out;
  ASSERT_TRUE(walker.PrintStack(&out, nullptr, frames, count));
  EXPECT_EQ(static_cast<int>(out.lines.size()), count);
  // The program's start runs in the C library.
  bool libc_seen = false;
  for (const std::string& line : out.lines) libc_seen |= line.find("(libc.so.6:0x") != std::string::npos;
  EXPECT_TRUE(libc_seen);

  // A short array takes the innermost frames.
  btkStackFrame few[2];
  EXPECT_EQ(capture_here(walker, few, 2), 2);
  EXPECT_EQ(few[1].return_address, 0u);
}

TEST_F(StackWalk, EndlessStackIsCutOff) {
  const uint64_t at = libc_address("getpid") + 4;
  std::vector<btkStackFrame> frames(1005, btkStackFrame{at, at});
  btkStackWalker walker(GetCurrentProcessId(), GetCurrentProcess());
  Lines out;
  ASSERT_TRUE(walker.PrintStack(&out, nullptr, frames.data(), static_cast<int>(frames.size())));
  ASSERT_EQ(out.lines.size(), 1001u);
  EXPECT_EQ(out.lines.back().rfind("ERROR: StackWalk64-Endless-Callstack!, GetLastError: 0 (Address: ", 0), 0u)
      << out.lines.back();

  // A shorter run of the same frame is only a deep recursion.
  walker.SetEndlessLimit(3);
  out.lines.clear();
  const btkStackFrame short_run[] = {{at, at}, {at, at}, {at, at}, {at, 0}};
  ASSERT_TRUE(walker.PrintStack(&out, nullptr, short_run, 4));
  EXPECT_EQ(out.lines.size(), 4u);
}

TEST_F(StackWalk, AMissingDebugHelpLibraryPrintsNoFrames) {
  struct Case {
    const char* library;
    bool walks;
  };
  // The walk and the names are the platform's own: a library that loads is
  // enough, whatever it offers.
  const Case cases[] = {{"/no/such/dbghelp.so", false}, {"ld-linux-x86-64.so.2", true}};
  for (const Case& c : cases) {
    SetEnvironmentVariableA("DEBUG_HLP_DLL_PATH", c.library);
    btkStackWalker walker(GetCurrentProcessId(), GetCurrentProcess());
    const btkStackFrame frames[] = {{libc_address("getpid") + 4, 0}};
    Lines out;
    EXPECT_EQ(walker.PrintStack(&out, nullptr, frames, 1), c.walks) << c.library;
    SetEnvironmentVariableA("DEBUG_HLP_DLL_PATH", nullptr);
    ASSERT_EQ(out.lines.size(), 1u) << c.library;
    if (c.walks)
      EXPECT_NE(out.lines[0].find("getpid (NULL:0) (libc.so.6:0x"), std::string::npos) << out.lines[0];
    else
      EXPECT_EQ(out.lines[0].rfind("ERROR: Error while initializing dbghelp.dll, GetLastError: ", 0), 0u)
          << out.lines[0];
  }
}

TEST_F(StackWalk, ExceptionLines) {
  struct Case {
    DWORD code;
    const char* line;
  };
  const Case cases[] = {
      {0xC0000005u, "Exception EXCEPTION_ACCESS_VIOLATION has occurred in the thread 7.\n"},
      {0x80000001u, "Exception EXCEPTION_GUARD_PAGE has occurred in the thread 7.\n"},
      {0xC00000FDu, "Exception EXCEPTION_STACK_OVERFLOW has occurred in the thread 7.\n"},
      {0xC0000096u, "Exception EXCEPTION_PRIV_INSTRUCTION has occurred in the thread 7.\n"},
      {0xE06D7363u, "Exception e06d7363 (unknown) has occurred in the thread 7.\n"},
      {0x00000042u, "Exception 00000042 (unknown) has occurred in the thread 7.\n"},
  };
  for (const Case& c : cases) {
    FILE* f = plat::temporary_stream();
    ASSERT_NE(f, nullptr);
    btk_exception_info info{c.code, "x"};
    btk_exception_line(f, &info, 7);
    EXPECT_EQ(zvt::stream_bytes(f), c.line);
    std::fclose(f);
  }
  FILE* f = plat::temporary_stream();
  btk_exception_line(f, nullptr, 7);
  EXPECT_EQ(zvt::stream_bytes(f), "Exception information not proper...\n");
  std::fclose(f);
}

TEST_F(StackWalk, TracebackFileIsWrittenOnce) {
  const zvt::TempDir dir("zv_traceback");
  const std::string path = dir.file("traceback.log");
  btk_exception_info info{0xC0000094u, "divide"};
  const DWORD self = GetCurrentThreadId();
  ASSERT_EQ(btk_write_traceback(&info, path.c_str(), self), 1);
  const std::string text = zvt::file_bytes(path);
  EXPECT_EQ(text.rfind("-------------------------------------------------\n", 0), 0u);
  EXPECT_NE(text.find("The executable build timestamp is: "), std::string::npos);
  const std::string exception = "Exception EXCEPTION_INT_DIVIDE_BY_ZERO has occurred in the thread " +
                                std::to_string(self) + ".\n";
  const size_t at = text.find(exception);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.find("\nMain Thread " + std::to_string(GetCurrentProcessId()) + "\n", at), std::string::npos);

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(btk_write_traceback(&info, path.c_str(), 99), 0);
  EXPECT_EQ(btk_write_traceback(nullptr, path.c_str(), 98), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Traceback generation for thread 99 with exception code -1073741676 was skipped. Traceback was already "
            "created by another thread\n"
            "Traceback generation for thread 98 was skipped. Traceback was already created by another thread\n");
  EXPECT_EQ(zvt::file_bytes(path), text);
}

TEST_F(StackWalk, BuildTimeIsTheProgramFilesTime) {
  btkString out;
  ASSERT_TRUE(btk_exe_build_time(out));
  EXPECT_FALSE(out.IsEmpty());
}

}  // namespace
