// Detached children: left to init, in a session of their own, yet waitable.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "plat/error.h"
#include "plat/event.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "plat/process.h"
#include "testkit/eventually.h"

namespace {

// A detached child hangs below init, not below this process, so its exit status cannot be
// collected here: the handle reports that it ended, but GetExitCodeProcess fails and the 3 from
// "exit 3" is lost.
TEST(DetachedProcess, OwnSessionStdinNullEndSeenCodeUnknown) {
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;  // input stays null: /dev/null
  // Prints three numbers: the shell's session, its parent, and the count of bytes on its standard
  // input. $$ is the shell's own id in both ps calls.
  std::u16string line = u"/bin/sh -c \"ps -o sid= -p $$; ps -o ppid= -p $$; wc -c; exit 3\"";
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr,
                             &startup, &info));
  // Has to come before the loop, which ends only when no write end is left.
  CloseHandle(write_end);
  std::string out;
  char buffer[256];
  DWORD n = 0;
  while (ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
  CloseHandle(read_end);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, zvt::kHangMs), WAIT_OBJECT_0);
  DWORD code = 0;
  SetLastError(0);
  EXPECT_FALSE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);

  long sid = -1, ppid = -1, bytes = -1;
  // %ld skips leading blanks and newlines, so the padding that ps adds does no harm; 3 means that
  // the three numbers were found.
  ASSERT_EQ(std::sscanf(out.c_str(), "%ld %ld %ld", &sid, &ppid, &bytes), 3) << out;
  EXPECT_NE(sid, static_cast<long>(getsid(0)));
  EXPECT_NE(ppid, static_cast<long>(getpid()));
  EXPECT_EQ(bytes, 0);  // standard input was /dev/null
}

TEST(DetachedProcess, FailedStartIsReported) {
  std::u16string line = u"/no/such/program x";
  PROCESS_INFORMATION info{};
  EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                              nullptr, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A program that exists but cannot run fails in the grandchild itself.
  const std::string path = std::filesystem::temp_directory_path() / ("zvdetached-" + std::to_string(getpid()));
  { std::ofstream(path) << "\x01\x02 not a program"; }
  // Execute permission lets the start get as far as the file's contents, which are what must be
  // refused. The stream above is a temporary, closed by now; a file still open for writing could
  // not be run at all and would give another error.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  std::u16string bad(path.begin(), path.end());
  EXPECT_FALSE(CreateProcessW(nullptr, bad.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                              nullptr, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  std::filesystem::remove(path);
}

}  // namespace
