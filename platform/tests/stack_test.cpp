// Stack capture and address names: the caller's own frames come back named,
// frames inside a library name its module, limits hold.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "plat/module.h"
#include "plat/stack.h"

extern "C" __attribute__((noinline)) int plat_stack_probe(void** frames, int max, int skip) {
  int n = plat::capture_stack(frames, max, skip);
  asm volatile("" ::: "memory");  // keeps the call from becoming a jump
  return n;
}

extern "C" __attribute__((noinline)) int plat_stack_outer(void** frames, int max, int skip) {
  int n = plat_stack_probe(frames, max, skip);
  asm volatile("" ::: "memory");
  return n;
}

namespace {

std::string symbol_of(const void* address) {
  plat::AddressInfo info{};
  if (!plat::describe_address(address, &info) || info.symbol_name == nullptr) return "";
  return info.symbol_name;
}

TEST(StackCapture, NamesTheCallerAndSkipsFrames) {
  struct Case {
    int skip;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {0, "plat_stack_probe", "plat_stack_outer"},
      {1, "plat_stack_outer", nullptr},
  };
  for (const Case& c : cases) {
    void* frames[64] = {};
    int n = plat_stack_outer(frames, 64, c.skip);
    ASSERT_GT(n, 2) << c.skip;
    EXPECT_LT(n, 64) << "a test's stack is not that deep";
    EXPECT_EQ(symbol_of(frames[0]), c.first) << c.skip;
    if (c.second != nullptr) {
      EXPECT_EQ(symbol_of(frames[1]), c.second) << c.skip;
    }
    for (int i = 0; i < n; ++i) EXPECT_NE(frames[i], nullptr) << i;
  }
}

TEST(StackCapture, ShortArraysTakeTheInnermostFrames) {
  void* full[64] = {};
  void* few[64] = {};
  int all = 0;
  for (int max : {64, 1, 3, 0}) {
    void** into = max == 64 ? full : few;
    int n = plat_stack_outer(into, max, 0);  // one call site: the same frames
    if (max == 64) {
      all = n;
      continue;
    }
    ASSERT_EQ(n, max < all ? max : all) << max;
    for (int i = 0; i < n; ++i) EXPECT_EQ(few[i], full[i]) << max << " " << i;
  }
  EXPECT_EQ(plat::capture_stack(nullptr, 4, 0), 0);
  EXPECT_EQ(plat::capture_stack(few, -1, 0), 0);
  EXPECT_EQ(plat::capture_stack(few, 4, -1), 0);
  EXPECT_EQ(plat::capture_stack(few, 4, plat::kStackWalkLimit), 0);
  // Skipping past the outermost frame leaves nothing.
  EXPECT_EQ(plat::capture_stack(few, 4, plat::kStackWalkLimit - 2), 0);
}

void* g_sorted_frames[16];
int g_sorted_count = 0;

int compare_and_capture(const void* a, const void* b) {
  if (g_sorted_count == 0) g_sorted_count = plat::capture_stack(g_sorted_frames, 16, 0);
  return std::memcmp(a, b, sizeof(int));
}

TEST(StackCapture, FramesInsideALibraryNameItsModule) {
  int values[] = {3, 1, 2};
  g_sorted_count = 0;
  std::qsort(values, 3, sizeof values[0], compare_and_capture);
  ASSERT_GT(g_sorted_count, 2);
  // The comparison is called from the sorting code of a shared library: the
  // C library's, or the sanitizer's that stands in for it.
  plat::AddressInfo compare{}, sorter{};
  ASSERT_TRUE(plat::describe_address(g_sorted_frames[0], &compare));
  ASSERT_TRUE(plat::describe_address(g_sorted_frames[1], &sorter));
  const std::string program = compare.module_path, library = sorter.module_path;
  EXPECT_EQ(program.find(".so"), std::string::npos) << program;
  EXPECT_TRUE(library.find("/libc.so.6") != std::string::npos || library.find("/libasan.so") != std::string::npos)
      << library;
  EXPECT_NE(sorter.module_base, compare.module_base);
}

TEST(AddressNames, ExportedFunctionsModulesAndMisses) {
  const char* pid_at = reinterpret_cast<const char*>(&getpid);
  plat::AddressInfo info{};
  ASSERT_TRUE(plat::describe_address(pid_at + 4, &info));
  // The C library may name it by an alias ("__getpid").
  ASSERT_NE(info.symbol_name, nullptr);
  EXPECT_TRUE(std::string(info.symbol_name).ends_with("getpid")) << info.symbol_name;
  EXPECT_EQ(info.symbol_address, pid_at);
  EXPECT_NE(std::string(info.module_path).find("libc.so.6"), std::string::npos) << info.module_path;
  // The module loader's view of where the library lies agrees.
  EXPECT_EQ(info.module_base, reinterpret_cast<const void*>(GetModuleHandleA("libc.so.6")));

  for (uintptr_t nowhere : {uintptr_t{0}, uintptr_t{0x10}, uintptr_t{0x1000}}) {
    info.module_path = "left over";
    EXPECT_FALSE(plat::describe_address(reinterpret_cast<const void*>(nowhere), &info)) << nowhere;
    EXPECT_EQ(info.module_path, nullptr);
    EXPECT_EQ(info.symbol_name, nullptr);
  }
  EXPECT_FALSE(plat::describe_address(pid_at, nullptr));
}

}  // namespace
