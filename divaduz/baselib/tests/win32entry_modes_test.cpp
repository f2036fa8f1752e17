// The Win32 entry points in Unicode and legacy mode, and the corrected
// operating-system version.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/win32entry.h"
#include "intl/conv.h"
#include "intl/i18n.h"
#include "intl/testing.h"
#include "plat/env.h"
#include "plat/error.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/module.h"
#include "plat/process.h"
#include "plat/sysinfo.h"
#include "rtlcore/rtlcore.h"
#include "testkit/env.h"
#include "win32entry_internal.h"

namespace {

// ICU reads the C library's locale once per process and keeps it
// (intl_settle_icu_default): it reads it here, before any test.
class IcuDefaultSettled : public testing::Environment {
 public:
  void SetUp() override { intl_settle_icu_default(); }
};
// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object and deletes it.
testing::Environment* const kIcuDefaultSettled = testing::AddGlobalTestEnvironment(new IcuDefaultSettled);

// Each case starts the text layer afresh in its mode, and leaves the layer,
// the running mode and the language variables as it found them.
class Win32EntryTest : public testing::TestWithParam<bool> {
 protected:
  // The order matters: the run time is acquired first, the mode is saved before anything changes
  // it, and the variables are cleared before the text layer starts. Legacy mode is switched on
  // after that start, and the last check confirms that the mode asked for is in force.
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), 0);
    mode_ = btk_unicode_disabled;
    intl_forget_start();
    for (const char* v : {"LANG", "ZEL_LANG", "LC_ALL", "BTK_UNICODE_DISABLED"})
      env_.push_back(std::make_unique<zvt::ScopedEnv>(v, nullptr));
    i18n_static_start();
    if (!GetParam()) btk_unicode_disable();
    ASSERT_EQ(btk_unicode_enabled(), GetParam() ? 1 : 0);
  }
  // Undoes SetUp backwards: the layer stops while the run time is still held, and the saved mode
  // is put back before the release.
  void TearDown() override {
    i18n_static_stop();
    intl_forget_start();
    btk_unicode_disabled = mode_;
    rtlcore_release();
  }

 private:
  // Destroyed with the fixture, so the variables come back only after TearDown has stopped the
  // layer.
  std::vector<std::unique_ptr<zvt::ScopedEnv>> env_;
  unsigned char mode_ = 0;
};

TEST_P(Win32EntryTest, EnvironmentValuesAnswerTheSizeTheyNeed) {
  SetEnvironmentVariableA("W32E_TEN", "0123456789");
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  // Ten characters need eleven bytes. A size that is too small answers the size needed, terminator
  // included; a success answers the length without it.
  EXPECT_EQ(btk_GetEnvironmentVariable("W32E_TEN", buffer, 10), 11u);
  EXPECT_EQ(buffer[0], '#');  // unchanged
  EXPECT_EQ(btk_GetEnvironmentVariable("W32E_TEN", buffer, 11), 10u);
  EXPECT_STREQ(buffer, "0123456789");
  // A null value removes the variable, and a variable that is not set answers 0.
  SetEnvironmentVariableA("W32E_UNSET", nullptr);
  EXPECT_EQ(btk_GetEnvironmentVariable("W32E_UNSET", buffer, sizeof buffer), 0u);
}

TEST_P(Win32EntryTest, CommandLineModuleAndUserNames) {
  char* line = btk_GetCommandLine();
  ASSERT_NE(line, nullptr);
  // A second call answers the same pointer, so the text stays in place between calls.
  EXPECT_EQ(btk_GetCommandLine(), line);
  EXPECT_NE(std::string(line).find("baselib_tests"), std::string::npos);

  char expected[4096];
  // The system's own call gives the reference value, so the test does not depend on where the
  // program is installed.
  DWORD n = GetModuleFileNameA(nullptr, expected, sizeof expected);
  ASSERT_GT(n, 0u);
  char name[4096];
  EXPECT_EQ(btk_GetModuleFileName(nullptr, name, sizeof name), n);
  EXPECT_STREQ(name, expected);

  char user[256];
  // The size is both input and output: it holds the capacity before the call and the answer after
  // it.
  DWORD size = sizeof user;
  ASSERT_TRUE(btk_GetUserName(user, &size));
  char user_a[256];
  DWORD size_a = sizeof user_a;
  ASSERT_TRUE(GetUserNameA(user_a, &size_a));
  EXPECT_STREQ(user, user_a);
  // Unicode mode answers the length without the terminator, the system with it.
  EXPECT_EQ(size, GetParam() ? std::strlen(user) : std::strlen(user) + 1);

  EXPECT_EQ(btk_GetModuleHandle(nullptr), GetModuleHandleA(nullptr));
  EXPECT_EQ(btk_LoadLibrary("no-such-library.so"), nullptr);
  HANDLE m = btk_CreateMutex(nullptr, FALSE, nullptr);
  ASSERT_NE(m, nullptr);
  CloseHandle(m);
  HANDLE s = btk_CreateSemaphore(nullptr, 0, 5, nullptr);
  ASSERT_NE(s, nullptr);
  CloseHandle(s);

  DWORD per_cluster = 0, per_sector = 0, free_clusters = 0, total = 0;
  ASSERT_TRUE(btk_GetDiskFreeSpace("/", &per_cluster, &per_sector, &free_clusters, &total));
  // The third argument receives the bytes per sector, the second the sectors per cluster.
  EXPECT_EQ(per_sector, 512u);
  EXPECT_GT(total, 0u);
  EXPECT_FALSE(btk_GetDiskFreeSpace("/no/such/directory", &per_cluster, &per_sector, &free_clusters, &total));

  // The debug text goes to standard error, and its UTF-8 bytes must arrive unchanged in both
  // modes.
  testing::internal::CaptureStderr();
  btk_OutputDebugString("debug \xC3\xA4 text\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "debug \xC3\xA4 text\n");
}

TEST_P(Win32EntryTest, NamedMutexesOpenWhatWasCreated) {
  // The process id and the mode are part of the name, so neither a parallel run nor the other mode
  // meets the same mutex.
  const std::string name = "w32e-mutex-" + std::to_string(GetCurrentProcessId()) + (GetParam() ? "-u" : "-l");
  EXPECT_EQ(btk_OpenMutex(MUTEX_ALL_ACCESS, FALSE, name.c_str()), nullptr);
  HANDLE made = btk_CreateMutex(nullptr, FALSE, name.c_str());
  ASSERT_NE(made, nullptr);
  // SYNCHRONIZE is the right that waiting needs.
  HANDLE opened = btk_OpenMutex(SYNCHRONIZE, FALSE, name.c_str());
  ASSERT_NE(opened, nullptr);
  // One mutex behind both handles: held through one, it is not free.
  EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);
  // The successful wait made this thread the owner, so it gives the mutex back before the handles
  // close.
  EXPECT_TRUE(ReleaseMutex(opened));
  CloseHandle(opened);
  CloseHandle(made);
}

// Sizes of the account lookups: too small gives the size needed (length
// plus one) and 0; Unicode mode keeps the caller's size on success, the
// system's own call sets it to the length.
TEST_P(Win32EntryTest, AccountLookupsAnswerTheSizesTheyNeed) {
  char machine[256];
  DWORD machine_size = sizeof machine;
  ASSERT_TRUE(GetComputerNameA(machine, &machine_size));
  // A local account's domain is the machine's name, so this length drives the sizes expected
  // below.
  const DWORD machine_length = static_cast<DWORD>(std::strlen(machine));

  // The successful name lookup fills this record, and the lookups by identifier below read it.
  alignas(8) unsigned char sid[128];
  DWORD sid_size = sizeof sid;
  char domain[256];
  std::memset(domain, '#', sizeof domain);
  // Room for the terminator alone, so the call must fail, leave the buffer untouched and answer
  // the size needed.
  DWORD domain_size = 1;
  SID_NAME_USE use{};
  EXPECT_FALSE(btk_LookupAccountName(nullptr, "root", sid, &sid_size, domain, &domain_size, &use));
  EXPECT_EQ(domain_size, machine_length + 1);
  EXPECT_EQ(domain[0], '#');
  // The failed call has overwritten the domain size, so both capacities are set again before the
  // retry.
  domain_size = sizeof domain;
  sid_size = sizeof sid;
  ASSERT_TRUE(btk_LookupAccountName(nullptr, "root", sid, &sid_size, domain, &domain_size, &use));
  EXPECT_STREQ(domain, machine);
  EXPECT_EQ(domain_size, GetParam() ? sizeof domain : machine_length);
  EXPECT_EQ(use, SidTypeUser);

  // "root" needs 4 + 1 = 5 bytes. When the name does not fit, Unicode mode leaves the domain size
  // at 256, while the system's call already answers the machine name's length plus one. When only
  // the domain fails, both modes agree.
  struct Case {
    DWORD name_size, domain_size;
    BOOL ok;
    DWORD want_name_size, want_domain_size;
  } cases[] = {
      {2, 256, FALSE, 5, GetParam() ? 256u : machine_length + 1},  // "root" does not fit
      {5, 1, FALSE, 5, machine_length + 1},  // the name fits, the domain does not
      {64, 256, TRUE, GetParam() ? 64u : 4u, GetParam() ? 256u : machine_length},
  };
  for (const auto& c : cases) {
    char name[64] = "";
    // Copies, because the call writes its answers into them and the table must keep its inputs for
    // the messages.
    DWORD name_size = c.name_size, dsize = c.domain_size;
    EXPECT_EQ(btk_LookupAccountSid(nullptr, sid, name, &name_size, domain, &dsize, &use), c.ok) << c.name_size;
    EXPECT_EQ(name_size, c.want_name_size) << c.name_size << " " << c.domain_size;
    EXPECT_EQ(dsize, c.want_domain_size) << c.name_size << " " << c.domain_size;
    if (c.ok) {
      EXPECT_STREQ(name, "root");
    }
  }
  EXPECT_FALSE(btk_LookupAccountName(nullptr, "no-such-account-here", sid, &sid_size, domain, &domain_size, &use));
}

TEST_P(Win32EntryTest, NoMessageBoxesAndNoServiceManager) {
  testing::internal::CaptureStderr();
  // Clears the error so that a value left from earlier cannot satisfy the check.
  SetLastError(0);
  EXPECT_EQ(btk_MessageBox(nullptr, "text \xC3\xA4", "Caption", MB_OK), 0);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  // The caption comes first, then the text, each on its own line.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption\ntext \xC3\xA4\n");
  EXPECT_EQ(btk_OpenSCManager(nullptr, nullptr, SC_MANAGER_CONNECT), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
  // Needed because the next check expects the same code as the last one, which would otherwise
  // still be set.
  SetLastError(0);
  EXPECT_EQ(btk_OpenService(nullptr, "sshd", SERVICE_QUERY_STATUS), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
}

INSTANTIATE_TEST_SUITE_P(Modes, Win32EntryTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& mode) { return mode.param ? "Unicode" : "Legacy"; });

// Runs in Unicode mode alone, since the byte counts it checks come from converting wide text to
// UTF-8.
class Win32EntryUnicodeTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"LANG", "ZEL_LANG", "LC_ALL", "BTK_UNICODE_DISABLED"}) SetEnvironmentVariableA(v, nullptr);
    i18n_static_start();
  }
  void TearDown() override { i18n_static_stop(); }
};

TEST_F(Win32EntryUnicodeTest, SizesCountNativeBytesNotWideUnits) {
  // Five characters, nine bytes of UTF-8.
  SetEnvironmentVariableA("W32E_WIDE", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F" "a");
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  // The wide value fits in 6 units, five characters and a terminator, but its UTF-8 form needs 4 *
  // 2 + 1 + 1 = 10 bytes, and that is the size answered.
  EXPECT_EQ(btk_GetEnvironmentVariable("W32E_WIDE", buffer, 6), 10u);
  EXPECT_EQ(buffer[0], '#');
  // Too small even for the wide value: the second call with the size asked for.
  EXPECT_EQ(btk_GetEnvironmentVariable("W32E_WIDE", buffer, 3), 10u);
  // Ten bytes are exactly enough, and the answer is then 9, without the terminator.
  EXPECT_EQ(btk_GetEnvironmentVariable("W32E_WIDE", buffer, 10), 9u);
  EXPECT_STREQ(buffer, "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F" "a");
}

TEST(Win32VersionTest, TheCallersSizeIsClampedToTheRecord) {
  unsigned char record[400];
  std::memset(record, 0xAB, sizeof record);
  DWORD huge = 400;
  // The size is the record's first field, and the call reads it to learn how much it may write.
  std::memcpy(record, &huge, sizeof huge);
  ASSERT_EQ(btk_get_version_ex(record), 1);
  // Points into the array, so it also shows the second call's result further down.
  auto* v = reinterpret_cast<OSVERSIONINFOEXA*>(record);
  EXPECT_EQ(v->dwOSVersionInfoSize, 156u);
  EXPECT_EQ(v->dwMajorVersion, 10u);
  EXPECT_EQ(v->dwMinorVersion, 0u);
  EXPECT_EQ(v->dwPlatformId, VER_PLATFORM_WIN32_NT);
  // The filler from byte 156 on must survive: the call writes no more than the extended record,
  // though 400 was claimed.
  for (size_t i = 156; i < sizeof record; ++i) ASSERT_EQ(record[i], 0xAB) << "byte " << i;

  std::memset(record, 0xAB, sizeof record);
  // The size of the plain record, without the extended fields. Nothing past it may be written, yet
  // the size field still answers 156, so that field does not tell how many bytes were copied.
  DWORD plain = 148;
  std::memcpy(record, &plain, sizeof plain);
  ASSERT_EQ(btk_get_version_ex(record), 1);
  EXPECT_EQ(v->dwOSVersionInfoSize, 156u);
  EXPECT_EQ(v->dwMajorVersion, 10u);
  for (size_t i = 148; i < sizeof record; ++i) ASSERT_EQ(record[i], 0xAB) << "byte " << i;
  EXPECT_EQ(btk_get_version_ex(nullptr), 0);
}

// The version the platform is made to report, and the one the record must show for it.
struct VersionCase {
  DWORD major, minor;
  DWORD want_major, want_minor;
};

// Each case sets the version the platform reports and has the record made
// anew; both go back afterwards.
class Win32VersionStepsTest : public testing::TestWithParam<VersionCase> {
 protected:
  // A record made by an earlier test would otherwise be answered again, whatever version is set
  // now.
  void SetUp() override { btk_forget_version(); }
  // The version goes back before the record is dropped, so the next one is made from the real
  // version.
  void TearDown() override {
    plat::set_os_version(saved_);
    btk_forget_version();
  }

 private:
  // Read when the fixture is constructed, before the test body changes the version.
  plat::OsVersion saved_ = plat::os_version();
};

// The answer is not a plain copy of the platform's version: 11.0 comes back as 10.0, while the
// build number passes through unchanged.
TEST_P(Win32VersionStepsTest, TheVersionWalksTheSteps) {
  const VersionCase& c = GetParam();
  plat::set_os_version(plat::OsVersion{c.major, c.minor, 9200});
  OSVERSIONINFOEXA v{};
  // Must be set before the call, which takes the record's capacity from it.
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_EQ(btk_get_version_ex(&v), 1);
  EXPECT_EQ(v.dwMajorVersion, c.want_major);
  EXPECT_EQ(v.dwMinorVersion, c.want_minor);
  EXPECT_EQ(v.dwBuildNumber, 9200u);
}

// 6.2 stays 6.2 here: the library that would reveal a later system is absent.
INSTANTIATE_TEST_SUITE_P(Versions, Win32VersionStepsTest,
                         testing::Values(VersionCase{6, 1, 6, 1}, VersionCase{6, 2, 6, 2}, VersionCase{6, 3, 6, 3},
                                         VersionCase{10, 0, 10, 0}, VersionCase{11, 0, 10, 0}));

}  // namespace
