/*
 * Exercises library loading, symbol lookup, module names and address queries on Linux behind the
 * Win32 module calls. One idea ties the cases together: a module handle is the base address of its
 * image, so the loader calls, VirtualQuery, plat::image_base and the process module list must all
 * agree on it. The kernel32 name is answered without a prior load, from a built-in table that
 * tests can extend. Loads are counted, so each test balances the ones it makes, and supplied
 * exports are withdrawn before the test ends.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "plat/error.h"
#include "plat/module.h"
#include "plat/process.h"
#include "plat/sync.h"
#include "plat/text.h"
#include "plat/thread.h"
#include "testkit/tempdir.h"

namespace {

int local_function() { return 1; }

// readlink does not terminate what it writes, so the string is built from the returned length.
// Failure gives an empty string.
std::string self_exe() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

TEST(Module, LoadsARealLibraryAndFindsItsFunctions) {
  HMODULE m = LoadLibraryW(u"libm.so.6");
  ASSERT_NE(m, nullptr);
  auto cosine = reinterpret_cast<double (*)(double)>(GetProcAddress(m, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.5), std::cos(0.5));
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(m, "no_such_symbol_zv"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  // Win32 passes an ordinal as a small integer in place of the name pointer. The value 12 must be
  // recognised before anything reads it as text, since dereferencing it would crash.
  EXPECT_EQ(GetProcAddress(m, reinterpret_cast<LPCSTR>(uintptr_t{12})), nullptr) << "no ordinals";

  // The module is known by name and by address while loaded.
  EXPECT_EQ(GetModuleHandleW(u"libm.so.6"), m);
  MEMORY_BASIC_INFORMATION mbi;
  ASSERT_EQ(VirtualQuery(reinterpret_cast<LPCVOID>(cosine), &mbi, sizeof mbi), sizeof mbi);
  // The handle doubles as the image's base address, which lets a caller go from a function's
  // address back to its module.
  EXPECT_EQ(mbi.AllocationBase, m);
  EXPECT_EQ(mbi.Type, MEM_IMAGE);
  WCHAR path[4096];
  DWORD n = GetModuleFileNameW(m, path, 4096);
  ASSERT_GT(n, 0u);
  EXPECT_NE(plat::to_utf8(path).find("libm.so.6"), std::string::npos);
  EXPECT_EQ(path[0], u'/');

  // This load adds a second reference, so two frees succeed and the third finds the handle no
  // longer valid.
  EXPECT_EQ(LoadLibraryA("libm.so.6"), m) << "a second load gives the same module";
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_TRUE(FreeLibrary(m));
  SetLastError(0);
  EXPECT_FALSE(FreeLibrary(m));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Module, LibraryUnderANonAsciiPath) {
  zvt::TempDir dir("zv_plat_mod");
  HMODULE libm = LoadLibraryA("libm.so.6");
  char src[4096];
  // The path is copied out while the library is loaded, because the handle cannot be asked for it
  // after the free.
  ASSERT_GT(GetModuleFileNameA(libm, src, sizeof src), 0u);
  FreeLibrary(libm);
  const std::string dst = dir.file("Bibliothèk €.so");
  {
    // The inner scope closes both streams, flushing the copy to disk before the loader opens it.
    std::ifstream in(src, std::ios::binary);
    std::ofstream out(dst, std::ios::binary);
    out << in.rdbuf();
  }
  HMODULE m = LoadLibraryW(plat::to_utf16(dst).c_str());
  ASSERT_NE(m, nullptr);
  WCHAR path[4096];
  ASSERT_GT(GetModuleFileNameW(m, path, 4096), 0u);
  // The name goes from UTF-8 to UTF-16 for the load and back again here, so a loss in either
  // direction would show as a different path.
  EXPECT_EQ(plat::to_utf8(path), dst);
  EXPECT_TRUE(FreeLibrary(m));
}

TEST(Module, WindowsOnlyLibrariesAreAbsent) {
  for (const char16_t* name : {u"SHCORE.DLL", u"dbghelp.dll", u"ntdll.dll",
                               u"/no/such/dir/lib.so", u""}) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(name), nullptr) << plat::to_utf8(name);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetModuleHandleW(name), nullptr);
  }
}

// A failed load keeps the dynamic linker's reason for the caller's log.
TEST(Module, AFailedLoadTellsWhy) {
  zvt::TempDir dir("zv_plat_mod");
  const std::string not_elf = dir.file("not_elf.so");
  // The temporary stream is destroyed at the end of this statement, so the text is on disk before
  // the load is tried.
  std::ofstream(not_elf) << "text\n";
  const struct {
    std::string path, cause;
  } cases[] = {{"/no/such/dir/lib.so", "No such file"}, {not_elf, "not_elf.so"}};
  for (const auto& c : cases) {
    EXPECT_EQ(LoadLibraryA(c.path.c_str()), nullptr) << c.path;
    // Each case looks for its own cause, so a message left over from the first load would not
    // satisfy the second: it does not contain not_elf.so.
    EXPECT_NE(plat::module_load_error().find(c.cause), std::string::npos) << plat::module_load_error();
  }
}

TEST(Module, Kernel32AnswersTheRunTimeLookups) {
  HMODULE k = GetModuleHandleW(u"kernel32.dll");
  ASSERT_NE(k, nullptr);
  // Module names compare without regard to case, and loading gives the same handle as looking up.
  EXPECT_EQ(LoadLibraryW(u"KERNEL32.DLL"), k);
  // The lookup must yield the very function this program links against, not a wrapper, so calls
  // made either way reach the same code.
  EXPECT_EQ(GetProcAddress(k, "InitializeConditionVariable"),
            reinterpret_cast<FARPROC>(&InitializeConditionVariable));
  for (const char* name : {"WakeAllConditionVariable", "SleepConditionVariableCS", "CreateEventExW",
                           "TryAcquireSRWLockShared", "GetThreadId", "GetSystemTimePreciseAsFileTime",
                           "QueryFullProcessImageNameW"})
    EXPECT_NE(GetProcAddress(k, name), nullptr) << name;
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(k, "RegisterApplicationRestart"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  // Freeing reports success but does not retire the module: the next lookup by name still finds
  // it.
  EXPECT_TRUE(FreeLibrary(k));
  EXPECT_NE(GetModuleHandleW(u"kernel32.dll"), nullptr);
}

// Adds 40 to the flags so the result proves that the second argument arrived: 3 gives 43.
LONG test_restart_export(const WCHAR*, DWORD flags) { return static_cast<LONG>(flags) + 40; }

TEST(Module, TestsCanSupplyAKernel32FunctionThatLinuxLacks) {
  HMODULE k = GetModuleHandleW(u"kernel32.dll");
  ASSERT_NE(k, nullptr);
  const FARPROC supplied = reinterpret_cast<FARPROC>(&test_restart_export);
  // The export is shared by the whole process, so it holds until it is taken out again below.
  ASSERT_TRUE(plat::set_kernel32_test_export("RegisterApplicationRestart", supplied));
  ASSERT_EQ(GetProcAddress(k, "RegisterApplicationRestart"), supplied);
  auto fn = reinterpret_cast<LONG (*)(const WCHAR*, DWORD)>(GetProcAddress(k, "RegisterApplicationRestart"));
  EXPECT_EQ(fn(u"x", 3), 43);
  EXPECT_EQ(GetProcAddress(LoadLibraryW(u"Kernel32.dll"), "RegisterApplicationRestart"), supplied);
  // The built-in table stays as it is.
  EXPECT_FALSE(plat::set_kernel32_test_export("GetThreadId", supplied));
  EXPECT_EQ(GetProcAddress(k, "GetThreadId"), reinterpret_cast<FARPROC>(&GetThreadId));
  // A null function removes the supplied entry. Without this, the earlier test that expects this
  // name to be missing would depend on the order in which tests run.
  ASSERT_TRUE(plat::set_kernel32_test_export("RegisterApplicationRestart", nullptr));
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(k, "RegisterApplicationRestart"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
}

TEST(Module, MainProgram) {
  HMODULE main = GetModuleHandleW(nullptr);
  ASSERT_NE(main, nullptr);
  MEMORY_BASIC_INFORMATION mbi;
  // A function defined in this file lies in the main program's image, so its allocation base must
  // be the handle that a null name gives.
  ASSERT_EQ(VirtualQuery(reinterpret_cast<LPCVOID>(&local_function), &mbi, sizeof mbi), sizeof mbi);
  EXPECT_EQ(mbi.AllocationBase, main);
  EXPECT_EQ(mbi.State, MEM_COMMIT);
  EXPECT_EQ(mbi.Protect, PAGE_EXECUTE_READ);

  std::string exe = self_exe();
  WCHAR w[4096];
  // The returned length leaves out the terminator. It counts UTF-16 units while exe.size() counts
  // bytes, and the two agree for an ASCII path.
  ASSERT_EQ(GetModuleFileNameW(nullptr, w, 4096), exe.size());
  EXPECT_EQ(plat::to_utf8(w), exe);
  ASSERT_EQ(GetModuleFileNameW(main, w, 4096), exe.size());
  // A short buffer gets the start of the name, terminated, and the size back.
  SetLastError(0);
  // Five units hold four characters and the terminator, hence the four-character prefix below. The
  // return value is the buffer size, 5, so the error code is what marks the truncation.
  EXPECT_EQ(GetModuleFileNameW(nullptr, w, 5), 5u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(plat::to_utf8(w), exe.substr(0, 4));
  char a[4096];
  EXPECT_EQ(GetModuleFileNameA(nullptr, a, sizeof a), exe.size());
  EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(uintptr_t{0x5000}), a, sizeof a), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  // The whole global scope answers for the main program.
  EXPECT_NE(GetProcAddress(main, "malloc"), nullptr);
}

// The image base from the loader's list is VirtualQuery's allocation base
// for code and data of the program and of a library; other memory has none.
TEST(Module, ImageBaseAgreesWithVirtualQuery) {
  HMODULE libm = LoadLibraryW(u"libm.so.6");
  ASSERT_NE(libm, nullptr);
  // Static storage puts the variable in the program's data segment; an ordinary local would be on
  // the stack, outside any image.
  static int program_data = 0;
  // Covers code and data of the program, a function in libm, and malloc from whichever image
  // supplies it.
  const void* in_images[] = {
      reinterpret_cast<const void*>(&local_function), &program_data,
      reinterpret_cast<const void*>(GetProcAddress(libm, "cos")),
      reinterpret_cast<const void*>(GetProcAddress(GetModuleHandleW(nullptr), "malloc"))};
  for (const void* address : in_images) {
    ASSERT_NE(address, nullptr);
    MEMORY_BASIC_INFORMATION mbi;
    ASSERT_EQ(VirtualQuery(address, &mbi, sizeof mbi), sizeof mbi);
    EXPECT_EQ(mbi.Type, MEM_IMAGE);
    EXPECT_EQ(plat::image_base(address), mbi.AllocationBase) << address;
  }
  EXPECT_EQ(plat::image_base(reinterpret_cast<const void*>(&local_function)), GetModuleHandleW(nullptr));
  EXPECT_EQ(plat::image_base(reinterpret_cast<const void*>(GetProcAddress(libm, "cos"))), libm);
  // Ordinary heap memory is mapped but belongs to no image, and the low address after it is not
  // mapped at all; both must give null.
  std::vector<char> block(100000);
  EXPECT_EQ(plat::image_base(block.data()), nullptr);
  EXPECT_EQ(plat::image_base(reinterpret_cast<const void*>(uintptr_t{0x1234})), nullptr);
  FreeLibrary(libm);
}

TEST(VirtualQueryTest, HeapAndUnmappedAddresses) {
  std::vector<char> block(100000);
  MEMORY_BASIC_INFORMATION mbi;
  ASSERT_EQ(VirtualQuery(block.data(), &mbi, sizeof mbi), sizeof mbi);
  EXPECT_EQ(mbi.State, MEM_COMMIT);
  EXPECT_EQ(mbi.Type, MEM_PRIVATE);
  EXPECT_EQ(mbi.Protect, PAGE_READWRITE);
  EXPECT_LE(reinterpret_cast<uintptr_t>(mbi.BaseAddress), reinterpret_cast<uintptr_t>(block.data()));
  // A free region is still described, and the call succeeds. The base is the address rounded down
  // to its page: 0x1234 becomes 0x1000.
  ASSERT_EQ(VirtualQuery(reinterpret_cast<LPCVOID>(uintptr_t{0x1234}), &mbi, sizeof mbi), sizeof mbi);
  EXPECT_EQ(mbi.State, MEM_FREE);
  EXPECT_EQ(mbi.BaseAddress, reinterpret_cast<PVOID>(uintptr_t{0x1000}));
  // A buffer of 8 bytes cannot hold the structure, so the call returns 0 bytes written.
  EXPECT_EQ(VirtualQuery(block.data(), &mbi, 8), 0u);
  EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
}

}  // namespace

TEST(Module, EnumeratesTheProcessModules) {
  HMODULE m = LoadLibraryW(u"libm.so.6");
  ASSERT_NE(m, nullptr);
  DWORD needed = 0;
  // With no array and a size of 0 the call still succeeds and reports the bytes needed, which
  // sizes the vector for the second call.
  ASSERT_TRUE(EnumProcessModules(GetCurrentProcess(), nullptr, 0, &needed));
  // At least two handles are expected: the main program and the libm loaded above.
  ASSERT_GE(needed, 2 * sizeof(HMODULE));
  std::vector<HMODULE> all(needed / sizeof(HMODULE));
  ASSERT_TRUE(EnumProcessModules(GetCurrentProcess(), all.data(), needed, &needed));
  EXPECT_NE(std::find(all.begin(), all.end(), m), all.end());
  // The main program comes first; its image holds this test's code.
  MODULEINFO info{};
  ASSERT_TRUE(GetModuleInformation(GetCurrentProcess(), all[0], &info, sizeof info));
  // __func__ is a static array in this function, so its address lies within the program's image.
  const auto here = reinterpret_cast<uintptr_t>(&__func__);
  const auto base = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
  EXPECT_TRUE(here >= base && here < base + info.SizeOfImage);
  ASSERT_TRUE(GetModuleInformation(GetCurrentProcess(), m, &info, sizeof info));
  auto cosine = reinterpret_cast<uintptr_t>(GetProcAddress(m, "cos"));
  // The image is the half-open range from its base to base plus SizeOfImage, so an address equal
  // to the end is already outside.
  EXPECT_TRUE(cosine >= reinterpret_cast<uintptr_t>(m) && cosine < reinterpret_cast<uintptr_t>(m) + info.SizeOfImage);
  // Only our own process, and only real module bases.
  EXPECT_FALSE(EnumProcessModules(reinterpret_cast<HANDLE>(uintptr_t{1234}), all.data(), needed, &needed));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The address of cos is inside libm but is not its base, so it does not pass as a module handle.
  EXPECT_FALSE(GetModuleInformation(GetCurrentProcess(), reinterpret_cast<HMODULE>(cosine), &info, sizeof info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(FreeLibrary(m));
}
