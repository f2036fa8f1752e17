#include <gtest/gtest.h>

#include <sched.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/error.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/sysinfo.h"
#include "plat/text.h"
#include "test_util.h"
#include "testkit/env.h"
#include "testkit/tempdir.h"

namespace {

TEST(SystemInfo, AgreesWithGetconf) {
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  EXPECT_EQ(si.u.s.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
  EXPECT_EQ(std::to_string(si.dwPageSize) + "\n", run_capture("getconf PAGESIZE"));
  EXPECT_EQ(std::to_string(si.dwNumberOfProcessors) + "\n",
            run_capture("getconf _NPROCESSORS_ONLN"));
  EXPECT_NE(si.dwActiveProcessorMask, 0u);
  if (si.dwNumberOfProcessors < 64) {
    EXPECT_EQ(__builtin_popcountll(si.dwActiveProcessorMask), static_cast<int>(si.dwNumberOfProcessors));
  }
}

// The features the faster roads choose by, as the kernel lists them for the
// first processor (it drops the AVX flags when it does not keep their state).
TEST(SystemInfo, CpuFeaturesAgreeWithTheKernelsFlags) {
  std::istringstream flags_line(run_capture("grep -m1 '^flags' /proc/cpuinfo"));
  std::set<std::string> flags;
  for (std::string word; flags_line >> word;) flags.insert(word);
  ASSERT_TRUE(flags.count("sse2")) << "no flags line read";
  const std::pair<plat::CpuFeature, const char*> kNames[] = {
      {plat::CpuFeature::popcnt, "popcnt"},     {plat::CpuFeature::bmi1, "bmi1"},
      {plat::CpuFeature::bmi2, "bmi2"},         {plat::CpuFeature::avx2, "avx2"},
      {plat::CpuFeature::avx512f, "avx512f"},   {plat::CpuFeature::avx512bw, "avx512bw"},
      {plat::CpuFeature::avx512vbmi2, "avx512_vbmi2"},
  };
  for (const auto& [feature, name] : kNames) EXPECT_EQ(plat::cpu_supports(feature), flags.count(name) == 1) << name;
}

TEST(LogicalProcessors, SizeProtocolAndCoresAsLscpuCountsThem) {
  DWORD len = 0;
  SetLastError(0);
  ASSERT_FALSE(GetLogicalProcessorInformation(nullptr, &len));
  ASSERT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  ASSERT_GT(len, 0u);
  ASSERT_EQ(len % sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION), 0u);
  DWORD small = len - 1;
  std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> recs(len / sizeof recs[0]);
  EXPECT_FALSE(GetLogicalProcessorInformation(recs.data(), &small));
  EXPECT_EQ(small, len);
  ASSERT_TRUE(GetLogicalProcessorInformation(recs.data(), &len));

  SYSTEM_INFO si;
  GetSystemInfo(&si);
  DWORD_PTR seen = 0;
  int cores = 0;
  for (auto& r : recs) {
    if (r.Relationship != RelationProcessorCore) continue;
    ++cores;
    EXPECT_NE(r.ProcessorMask, 0u);
    EXPECT_EQ(seen & r.ProcessorMask, 0u) << "a processor in two cores";
    seen |= r.ProcessorMask;
    EXPECT_EQ(r.u.ProcessorCore.Flags, __builtin_popcountll(r.ProcessorMask) > 1 ? 1 : 0);
  }
  EXPECT_EQ(seen, si.dwActiveProcessorMask);
  EXPECT_LE(cores, static_cast<int>(si.dwNumberOfProcessors));

  if (!have_program("lscpu")) GTEST_SKIP() << "lscpu not installed";
  std::istringstream in(run_capture("lscpu -p=CORE,SOCKET,ONLINE 2>/dev/null"));
  std::set<std::string> pairs;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line.size() > 2 && line.substr(line.size() - 2) == ",N") continue;
    pairs.insert(line);
  }
  if (pairs.empty()) GTEST_SKIP() << "lscpu gave no topology";
  EXPECT_EQ(cores, static_cast<int>(pairs.size()));
}

// Each case starts from the default version and leaves none set behind.
class Version : public ::testing::Test {
 protected:
  void SetUp() override { plat::forget_os_version(); }
  void TearDown() override { plat::forget_os_version(); }
};

TEST_F(Version, DefaultEnvironmentAndSetter) {
  zvt::env_set("ZV_PLAT_OS_VERSION", nullptr);
  OSVERSIONINFOEXW ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex)));
  EXPECT_EQ(ex.dwMajorVersion, 10u);
  EXPECT_EQ(ex.dwMinorVersion, 0u);
  EXPECT_EQ(ex.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
  EXPECT_EQ(ex.dwOSVersionInfoSize, sizeof ex);

  zvt::env_set("ZV_PLAT_OS_VERSION", "6.1.7601");
  OSVERSIONINFOA a{};
  a.dwOSVersionInfoSize = sizeof a;
  ASSERT_TRUE(GetVersionExA(&a));
  EXPECT_EQ(a.dwMajorVersion, 6u);
  EXPECT_EQ(a.dwMinorVersion, 1u);
  EXPECT_EQ(a.dwBuildNumber, 7601u);
  EXPECT_EQ(a.szCSDVersion[0], 0);

  plat::set_os_version({6, 2, 9200});  // the setter wins over the variable
  OSVERSIONINFOW w{};
  w.dwOSVersionInfoSize = sizeof w;
  ASSERT_TRUE(GetVersionExW(&w));
  EXPECT_EQ(w.dwMajorVersion, 6u);
  EXPECT_EQ(w.dwMinorVersion, 2u);
  zvt::env_set("ZV_PLAT_OS_VERSION", nullptr);

  w.dwOSVersionInfoSize = 100;
  SetLastError(0);
  EXPECT_FALSE(GetVersionExW(&w));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST_F(Version, VerifyComparesMajorMinorAsOneKey) {
  const struct { plat::OsVersion have; DWORD major, minor; BYTE cond; bool want; } cases[] = {
      {{10, 0, 0}, 6, 2, VER_GREATER_EQUAL, true},
      {{10, 0, 0}, 6, 3, VER_GREATER_EQUAL, true},  // minor 0 < 3, but 10 > 6 decides
      {{10, 0, 0}, 10, 0, VER_GREATER_EQUAL, true},
      {{10, 0, 0}, 10, 1, VER_GREATER_EQUAL, false},
      {{6, 2, 0}, 6, 3, VER_GREATER_EQUAL, false},
      {{6, 2, 0}, 6, 2, VER_EQUAL, true},
      {{6, 2, 0}, 6, 1, VER_LESS, false},
      {{6, 1, 0}, 6, 2, VER_LESS, true},
      {{6, 3, 0}, 6, 2, VER_GREATER, true},
  };
  for (auto& c : cases) {
    plat::set_os_version(c.have);
    OSVERSIONINFOEXW want{};
    want.dwOSVersionInfoSize = sizeof want;
    want.dwMajorVersion = c.major;
    want.dwMinorVersion = c.minor;
    ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, c.cond);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, c.cond);
    SetLastError(0);
    BOOL got = VerifyVersionInfoW(&want, VER_MAJORVERSION | VER_MINORVERSION, mask);
    EXPECT_EQ(got != 0, c.want) << c.have.major << "." << c.have.minor << " vs " << c.major << "."
                                << c.minor << " cond " << int(c.cond);
    if (!got) {
      EXPECT_EQ(GetLastError(), ERROR_OLD_WIN_VERSION);
    }
  }
  OSVERSIONINFOEXW want{};
  EXPECT_FALSE(VerifyVersionInfoW(&want, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_BAD_ARGUMENTS);
  SetLastError(0);
  EXPECT_FALSE(VerifyVersionInfoW(&want, VER_MAJORVERSION, 0)) << "no condition given";
  EXPECT_EQ(GetLastError(), ERROR_BAD_ARGUMENTS);

  plat::set_os_version({10, 0, 19045});
  want.dwBuildNumber = 19041;
  EXPECT_TRUE(VerifyVersionInfoW(&want, VER_BUILDNUMBER,
                                 VerSetConditionMask(0, VER_BUILDNUMBER, VER_GREATER_EQUAL)));
  want.dwBuildNumber = 22000;
  EXPECT_FALSE(VerifyVersionInfoW(&want, VER_BUILDNUMBER,
                                  VerSetConditionMask(0, VER_BUILDNUMBER, VER_GREATER_EQUAL)));
}

TEST(Wow64, NeverEmulatedAndChecksTheHandle) {
  BOOL wow = TRUE;
  ASSERT_TRUE(IsWow64Process(reinterpret_cast<HANDLE>(intptr_t{-1}), &wow));
  EXPECT_FALSE(wow);
  SetLastError(0);
  EXPECT_FALSE(IsWow64Process(reinterpret_cast<HANDLE>(uintptr_t{0x1230}), &wow));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetLastError(0);
  EXPECT_FALSE(IsWow64Process(ev, &wow)) << "not a process";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  CloseHandle(ev);
}

TEST(CurrentDirectory, NonAsciiNameAndBufferSizes) {
  zvt::TempDir scratch("zv_plat_dir");
  const std::string dir = scratch.file("Grüße \xE2\x82\xAC");
  ASSERT_TRUE(std::filesystem::create_directory(dir));
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);

  std::u16string want = plat::to_utf16(dir);
  EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), want.size() + 1);
  std::vector<WCHAR> buf(want.size() + 1, u'#');
  EXPECT_EQ(GetCurrentDirectoryW(static_cast<DWORD>(want.size()), buf.data()), want.size() + 1);
  EXPECT_EQ(buf[0], u'#') << "a short buffer is left alone";
  EXPECT_EQ(GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data()), want.size());
  EXPECT_EQ(std::u16string(buf.data()), want);
  EXPECT_EQ(want.find(u"Grüße €"), want.size() - 7);

  char nbuf[4096];
  EXPECT_EQ(GetCurrentDirectoryA(sizeof nbuf, nbuf), dir.size());
  EXPECT_EQ(std::string(nbuf), dir);

  std::filesystem::current_path(old);
}

}  // namespace

namespace {

// A process traced by its parent (as a debugger attaches) says so; one that
// is not traced does not; the hook forces the answer either way.
TEST(Debugger, TracerIsADebuggerAndTheHookForcesTheAnswer) {
  const bool traced_already = IsDebuggerPresent() != FALSE;
  if (!traced_already) {
    EXPECT_FALSE(IsDebuggerPresent());
  }
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(2);
    _exit(IsDebuggerPresent() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "ptrace is not allowed here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a traced process must see its debugger";

  plat::set_debugger_present(1);
  EXPECT_TRUE(IsDebuggerPresent());
  plat::set_debugger_present(0);
  EXPECT_FALSE(IsDebuggerPresent());
  plat::set_debugger_present(-1);
  EXPECT_EQ(IsDebuggerPresent() != FALSE, traced_already);
}

TEST(Identity, UserAndComputerNamesAgreeWithCoreutils) {
  std::string user = run_capture("id -un");
  ASSERT_FALSE(user.empty());
  user.pop_back();
  DWORD size = 0;
  SetLastError(0);
  EXPECT_FALSE(GetUserNameW(nullptr, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, plat::to_utf16(user).size() + 1);
  std::vector<WCHAR> w(size);
  ASSERT_TRUE(GetUserNameW(w.data(), &size));
  EXPECT_EQ(size, plat::to_utf16(user).size() + 1) << "the count includes the terminator";
  EXPECT_EQ(plat::to_utf8(w.data()), user);
  char a[256];
  size = sizeof a;
  ASSERT_TRUE(GetUserNameA(a, &size));
  EXPECT_EQ(std::string(a), user);

  std::string host = run_capture("uname -n");
  ASSERT_FALSE(host.empty());
  host = host.substr(0, host.find_first_of(".\n"));
  size = 1;
  SetLastError(0);
  EXPECT_FALSE(GetComputerNameA(a, &size));
  EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(size, host.size() + 1);
  ASSERT_TRUE(GetComputerNameA(a, &size));
  EXPECT_EQ(size, host.size()) << "the count leaves the terminator out";
  EXPECT_EQ(std::string(a), host);
}

}  // namespace
