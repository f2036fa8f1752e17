// Read-only file views and the readable check on a view whose file shrank.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "plat/error.h"
#include "plat/file.h"
#include "plat/filemap.h"
#include "plat/handle.h"

namespace {

// Maps a three-page file read-only and shows that the view outlives first the file handle and then
// the mapping handle. The file is then cut to one page under the live view, where touching the
// lost pages would raise SIGBUS, and plat::readable_bytes has to report that instead of crashing.
// The process id in the file name keeps runs side by side apart.
TEST(FileMap, ViewReadsTheFileAndNoticesItWasCutShort) {
  const std::string path = std::filesystem::temp_directory_path() / ("zvmap-" + std::to_string(getpid()));
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::string bytes(3 * page, 'x');
  bytes[0] = 'A';
  bytes[bytes.size() - 1] = 'Z';
  { std::ofstream(path, std::ios::binary) << bytes; }
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // An explicit size of 1 is refused; the sizes 0, 0 below ask for the whole file.
  EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 1, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY | SEC_COMMIT, 0, 0, nullptr);
  ASSERT_NE(mapping, nullptr);
  CloseHandle(file);  // the mapping keeps the file
  EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 1, 0), nullptr);  // not on a page
  const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  CloseHandle(mapping);
  EXPECT_EQ(view[0], 'A');
  EXPECT_EQ(view[bytes.size() - 1], 'Z');
  EXPECT_TRUE(plat::readable_bytes(view, bytes.size(), 1024));

  std::filesystem::resize_file(path, page);
  // The first page is still backed by the file, so the answer depends on the range asked for, not
  // on the view as a whole.
  EXPECT_TRUE(plat::readable_bytes(view, page, 1024));
  EXPECT_FALSE(plat::readable_bytes(view, bytes.size(), 1024));
  EXPECT_FALSE(plat::readable_bytes(view + 2 * page, 1, 1024));

  EXPECT_TRUE(UnmapViewOfFile(view));
  // A second unmap of the same address must fail.
  EXPECT_FALSE(UnmapViewOfFile(view));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);

  std::filesystem::resize_file(path, 0);
  file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // An empty file has nothing to map.
  EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
  CloseHandle(file);
  std::filesystem::remove(path);
}

}  // namespace
