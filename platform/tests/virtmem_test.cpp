// Page allocations: alignment, zeroed pages, release by base address, and
// the requests that are refused. The kernel's map of the process judges
// whether a region is there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "plat/error.h"
#include "plat/virtmem.h"

namespace {

// True when some mapping of /proc/self/maps holds the address. The kernel
// merges a fresh region with a neighbour of the same protection, so the
// region need not start a mapping of its own.
bool mapped_at(const void* address) {
  std::ifstream maps("/proc/self/maps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long long first = 0, end = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx", &first, &end) == 2 && first <= at && at < end) return true;
  }
  return false;
}

TEST(VirtualMemory, RegionsAreAlignedZeroedAndReleasedWhole) {
  for (SIZE_T size : {SIZE_T{1}, SIZE_T{65536}, SIZE_T{65537}, SIZE_T{3 * 65536}}) {
    auto* p = static_cast<unsigned char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(p, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 65536, 0u) << size;
    EXPECT_TRUE(mapped_at(p)) << size;
    SIZE_T rounded = (size + 65535) / 65536 * 65536;
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[rounded - 1], 0);
    p[rounded - 1] = 7;  // the whole rounded region is usable
    EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE)) << size;
    EXPECT_FALSE(mapped_at(p)) << size;
    SetLastError(0);
    EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE)) << "a second release of " << size;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(VirtualMemory, RefusedRequests) {
  int local = 0;
  struct Case {
    LPVOID address;
    SIZE_T size;
    DWORD type;
    DWORD protect;
  } const cases[] = {
      {nullptr, 0, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE},
      {&local, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE},
      {nullptr, 4096, MEM_COMMIT, PAGE_READWRITE},
      {nullptr, 4096, MEM_RESERVE | MEM_COMMIT, 0x02},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(VirtualAlloc(c.address, c.size, c.type, c.protect), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  void* p = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(VirtualFree(p, 4096, MEM_RELEASE));
  EXPECT_FALSE(VirtualFree(static_cast<char*>(p) + 4096, 0, MEM_RELEASE));
  EXPECT_TRUE(mapped_at(p));
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
}

}  // namespace
