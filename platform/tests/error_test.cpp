#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "plat/error.h"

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
