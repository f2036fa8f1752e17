#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "plat/error.h"
#include "plat/process.h"

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  DWORD seen = 12345;
  std::thread([&] { seen = GetLastError(); SetLastError(ERROR_FILE_NOT_FOUND); }).join();
  EXPECT_EQ(seen, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(LastError, FromErrno) {
  const struct { int err; DWORD win; } cases[] = {
      {0, ERROR_SUCCESS},           {ENOENT, ERROR_FILE_NOT_FOUND},
      {EACCES, ERROR_ACCESS_DENIED}, {EEXIST, ERROR_ALREADY_EXISTS},
      {ENOTEMPTY, ERROR_DIR_NOT_EMPTY}, {ENOSPC, ERROR_DISK_FULL},
      {EILSEQ, ERROR_NO_UNICODE_TRANSLATION}, {EDOM, ERROR_INVALID_PARAMETER},
  };
  for (auto& c : cases) EXPECT_EQ(plat_error_from_errno(c.err), c.win) << c.err;
}

// The words of the C library for the errno behind the last error, right
// after the call that failed: a start refused by the kernel as too long, a
// program that is not there. A number that came from no errno, or that is
// not the last one any more, has none.
TEST(LastError, TextsAreTheSystemsOwn) {
  std::string line = "/bin/true " + std::string(200000, 'a');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(plat::error_text(GetLastError()), std::strerror(E2BIG));
  std::string missing = "/nonexistent/program";
  EXPECT_FALSE(CreateProcessA(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(plat::error_text(GetLastError()), std::strerror(ENOENT));
  std::thread([] { EXPECT_EQ(plat::error_text(ERROR_FILE_NOT_FOUND), "error 2"); }).join();
  SetLastError(ERROR_FILE_NOT_FOUND);  // set again: still that failure's
  EXPECT_EQ(plat::error_text(GetLastError()), std::strerror(ENOENT));
  SetLastError(ERROR_ACCESS_DENIED);
  SetLastError(ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(plat::error_text(GetLastError()), "error 2");
  EXPECT_EQ(plat::error_text(ERROR_CANT_RESOLVE_FILENAME + 7), "error 1928");
}
