// Core stack traces through the platform's walk and symbol lookup, and
// the symbol-file mode.
#include <cstdio>
#include <cstdlib>

#include "fa_test_support.h"
#include "fileaccess/zelstack.h"
#include "fileaccess/zfaio.h"
#include "plat/process.h"
#include "rtlcore/memmgr.h"

extern "C" __attribute__((noinline)) int zel_stack_probe(int depth, char** name) {
  bool ok = stack_trace_caller_name(nullptr, depth, name);
  asm volatile("" ::: "memory");  // keeps the call from becoming a jump
  return ok ? 1 : 0;
}

extern "C" __attribute__((noinline)) int zel_stack_print_probe(const char* path) {
  void* list[32];
  if (!stack_trace_capture(list, 32)) return 0;
  Zfa* out = zfa_open_by_name(path, "w", 0);
  if (out == nullptr) return 0;
  stack_trace_print(list, ">> ", out);
  zfa_dispose(&out);
  asm volatile("" ::: "memory");
  return 1;
}

TEST(ZelStack, CaptureEndsWithNullAndKeepsLessThanMax) {
  ASSERT_TRUE(stack_trace_init());
  void* list[8];
  list[0] = &list;
  ASSERT_TRUE(stack_trace_capture(list, 1));
  EXPECT_EQ(list[0], nullptr);
  ASSERT_TRUE(stack_trace_capture(list, 4));
  EXPECT_NE(list[0], nullptr);
  EXPECT_EQ(list[3], nullptr);
  EXPECT_FALSE(stack_trace_capture(nullptr, 4));
}

TEST(ZelStack, NamesTheCallerAtADepthAndPrintsEveryFrame) {
  char* name = nullptr;
  ASSERT_EQ(zel_stack_probe(0, &name), 1);
  ASSERT_NE(name, nullptr);
  EXPECT_NE(std::string(name).find("stack_trace_capture"), std::string::npos) << name;
  freemem(name);
  name = nullptr;
  ASSERT_EQ(zel_stack_probe(2, &name), 1);
  EXPECT_STREQ(name, "zel_stack_probe");
  freemem(name);
  EXPECT_FALSE(stack_trace_caller_name(nullptr, 70, &name));
  EXPECT_EQ(name, nullptr);

  TempDir dir;
  ASSERT_EQ(zel_stack_print_probe(dir.file("trace.txt").c_str()), 1);
  std::string text = read_bytes(dir.file("trace.txt"));
  EXPECT_NE(text.find(">> zel_stack_print_probe + 0x"), std::string::npos) << text;
  std::istringstream lines(text);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    if (count == 0 && line.rfind("\xEF\xBB\xBF", 0) == 0) line = line.substr(3);
    ++count;
    EXPECT_EQ(line.rfind(">> ", 0), 0u) << line;
    EXPECT_TRUE(line.find(" + 0x") != std::string::npos || line.find("UnNamed : 0x") != std::string::npos) << line;
  }
  EXPECT_GE(count, 3);
}

TEST(ZelStack, MissingDebugHelpLibraryIsReported) {
  setenv("DEBUG_HLP_DLL_PATH", "/no/such/library.so", 1);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(StackTrace_Init_sysdep());
  std::string said = ::testing::internal::GetCapturedStderr();
  unsetenv("DEBUG_HLP_DLL_PATH");
  EXPECT_NE(said.find("StackTrace_Init_sysdep : failed to load dbghelp.dll;  Check env var DEBUG_HLP_DLL_PATH\n"),
            std::string::npos)
      << said;
}

TEST(ZelStack, SymbolFileModeNamesAddressesFromTheModuleTables) {
  TempDir dir;
  setenv("STACK_TRACE_SYMBOL_FILE_ENV", "1", 1);
  setenv("TMPDIR", dir.path().c_str(), 1);
  std::string pid = std::to_string(GetCurrentProcessId());
  write_bytes(dir.file("sym_tbl_" + pid + "_dll_libx"), "1000   first\n1016   second\n");
  ASSERT_TRUE(stack_trace_add_symbol_module(0x100000, 0x200000, "libx"));
  ASSERT_TRUE(stack_trace_add_symbol_module(0x300000, 0x400000, "gone"));

  char* name = nullptr;
  ASSERT_TRUE(stack_trace_caller_name(reinterpret_cast<void*>(0x100000 + 1020), 0, &name));
  EXPECT_STREQ(name, "second");
  freemem(name);
  // Past every module: no name.
  EXPECT_FALSE(stack_trace_caller_name(reinterpret_cast<void*>(0x500000), 0, &name));

  void* list[] = {reinterpret_cast<void*>(0x100000 + 1000), reinterpret_cast<void*>(0x50), reinterpret_cast<void*>(0x100000 + 1016),
                  nullptr};
  Zfa* out = zfa_open_by_name(dir.file("trace.txt").c_str(), "w", 0);
  ASSERT_NE(out, nullptr);
  stack_trace_print(list, "", out);
  zfa_dispose(&out);
  std::string text = read_bytes(dir.file("trace.txt"));
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text = text.substr(3);
  EXPECT_EQ(text, "[00] 00000000001003e8 first \n[02] 00000000001003f8 second \n");

  // A module whose table is missing is reported and gives no name.
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(stack_trace_caller_name(reinterpret_cast<void*>(0x300010), 0, &name));
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("ERROR : Cannot open " + dir.path() + "/sym_tbl_" + pid + "_dll_gone \n"), std::string::npos) << said;
  unsetenv("STACK_TRACE_SYMBOL_FILE_ENV");
  unsetenv("TMPDIR");
}
