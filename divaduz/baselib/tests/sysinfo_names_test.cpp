// System information: environment strings, the resolver configuration,
// host, user, program and image names, libraries, time texts, the clock and
// the base library's module start.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "baselib/procutil.h"
#include "baselib/sandbox.h"
#include "baselib/sysinfo.h"
#include "plat/crtfile.h"
#include "plat/env.h"
#include "plat/handle.h"
#include "plat/module.h"
#include "plat/process.h"
#include "plat/sysinfo.h"
#include "plat/time.h"
#include "rtlcore/status.h"
#include "testkit/child.h"
#include "testkit/env.h"

namespace {

// Creates the file in the working directory under a sysinfo_ prefix and returns that relative
// path. Nothing here deletes it: the caller has to remove it by the returned name.
std::string write_file(const char* name, const char* text) {
  std::string path = std::string("sysinfo_") + name;
  FILE* f = plat::open_file_stream(path.c_str(), "w");
  std::fputs(text, f);
  std::fclose(f);
  return path;
}

// A lookup of ZEL_MACHINE_TYPE answers from ALT_ZMT when that is set: with "y" in the first and
// "x" in the second the result is "x". With neither set the call fails and leaves its output
// alone, which is why the string starts with a marker text.
TEST(SysinfoTest, MachineTypeYieldsToTheAlternative) {
  const zvt::ScopedEnv alt("ALT_ZMT", nullptr), type("ZEL_MACHINE_TYPE", nullptr), other("SYSINFO_OTHER", nullptr);
  EXPECT_STREQ(ZEL_MACHINE_TYPE, "x86e_linux64");
  EXPECT_STREQ(ZEL_OS_TYPE, "WIN32");
  btkString out("untouched");
  SetEnvironmentVariableA("ALT_ZMT", nullptr);
  SetEnvironmentVariableA("ZEL_MACHINE_TYPE", nullptr);
  EXPECT_FALSE(btk_getenv_string("ZEL_MACHINE_TYPE", out));
  EXPECT_EQ(out, "untouched");
  SetEnvironmentVariableA("ZEL_MACHINE_TYPE", "y");
  ASSERT_TRUE(btk_getenv_string("ZEL_MACHINE_TYPE", out));
  EXPECT_EQ(out, "y");
  SetEnvironmentVariableA("ALT_ZMT", "x");
  ASSERT_TRUE(btk_getenv_string("ZEL_MACHINE_TYPE", out));
  EXPECT_EQ(out, "x");
  // ALT_ZMT still holds "x" here, so reading "z" shows that the alternative applies to
  // ZEL_MACHINE_TYPE and not to this name.
  SetEnvironmentVariableA("SYSINFO_OTHER", "z");
  ASSERT_TRUE(btk_getenv_string("SYSINFO_OTHER", out));
  EXPECT_EQ(out, "z");
  ASSERT_TRUE(btk_setenv_string("SYSINFO_OTHER", "w"));
  ASSERT_TRUE(btk_getenv_string("SYSINFO_OTHER", out));
  EXPECT_EQ(out, "w");
}

TEST(SysinfoTest, ResolverConfigurationGivesDomainAndServers) {
  btkString domain;
  btkClassXArray<btkString> servers;
  // The domain line wins over the search line before it, and the dots at both ends are stripped,
  // so ".corp.example.com." gives "corp.example.com". The second server also tries a tab as
  // separator and a comment behind the address.
  std::string a = write_file("a.conf",
                             "# comment\nsearch ignored.example\ndomain .corp.example.com.\n"
                             "nameserver 10.0.0.1\nnameserver\t10.0.0.2  # second\n");
  EXPECT_TRUE(btk_dns_read_file(a.c_str(), domain, servers));
  EXPECT_EQ(domain, "corp.example.com");
  ASSERT_EQ(servers.Count(), 2);
  EXPECT_EQ(servers[0], "10.0.0.1");
  EXPECT_EQ(servers[1], "10.0.0.2");

  // Both outputs are emptied first, or values left from a.conf could hide what the next call
  // really writes.
  domain = "";
  servers.Clear();
  // Without a domain line the first name of the search list is the domain. The result is false all
  // the same, because the file names no server.
  std::string b = write_file("b.conf", "search lab.example.org other.example\n");
  EXPECT_FALSE(btk_dns_read_file(b.c_str(), domain, servers));
  EXPECT_EQ(domain, "lab.example.org");  // kept although the servers are missing
  EXPECT_EQ(servers.Count(), 0);

  domain = "";
  EXPECT_FALSE(btk_dns_read_file("sysinfo_missing.conf", domain, servers));
  plat::remove_name(a.c_str());
  plat::remove_name(b.c_str());
}

TEST(SysinfoTest, HostAndUserNames) {
  btkString user;
  ASSERT_TRUE(btk_user_name(user));
  char expected[256];
  DWORD size = sizeof expected;
  ASSERT_TRUE(GetUserNameA(expected, &size));
  EXPECT_EQ(user, expected);

  btkString host;
  // Python prints the first label of the canonical host name, or "-" when the lookup raises. The
  // test thus also works on a machine whose own name can't be resolved.
  std::string python = zvt::shell_line(
      "python3 -c \"import socket\ntry:\n print(socket.getaddrinfo(socket.gethostname(), None, "
      "flags=socket.AI_CANONNAME)[0][3].split('.')[0])\nexcept Exception:\n print('-')\"");
  bool ok = btk_host_short_name(host);
  // Where Python can't resolve the name, the function has to fail too rather than make up a name.
  if (python == "-") {
    EXPECT_FALSE(ok);
  } else {
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::string(host.Text()), python);
  }
}

TEST(SysinfoTest, ProgramAndImageNames) {
  btkString name;
  EXPECT_EQ(btk_program_name(nullptr), BTK_E_INVALID_ARG);
  ASSERT_EQ(btk_program_name(&name), BTK_E_OK);
  // The expected text is the name of the test executable without its directory, so renaming the
  // executable breaks this check.
  EXPECT_EQ(name, "baselib_tests");

  char buffer[300];
  EXPECT_EQ(btk_process_image_name(GetCurrentProcess(), buffer, 0), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_process_image_name(GetCurrentProcess(), nullptr, 10), BTK_E_INVALID_ARG);
  char expected[300];
  ASSERT_GT(GetModuleFileNameA(nullptr, expected, sizeof expected), 0u);
  ASSERT_EQ(btk_process_image_name(GetCurrentProcess(), buffer, sizeof buffer), BTK_E_OK);
  EXPECT_STREQ(buffer, expected);
  btkString own;
  ASSERT_EQ(btk_own_image_name(own), BTK_E_OK);
  EXPECT_EQ(own, expected);
  // A buffer too short for the name gives no name.
  EXPECT_NE(btk_process_image_name(GetCurrentProcess(), buffer, 5), BTK_E_OK);
  // The buffer still held the full path from the successful call, so the failing call must have
  // emptied it and not just returned an error.
  EXPECT_STREQ(buffer, "");

  HANDLE child = nullptr;
  DWORD pid = 0;
  // Asks for the image of a process other than the caller. The sleep only has to outlast the
  // query, and the child is killed right after it.
  ASSERT_TRUE(btk_process_spawn(&child, &pid, "sleep 5", nullptr, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE,
                                INVALID_HANDLE_VALUE, 0));
  ASSERT_EQ(btk_process_image_name(child, buffer, sizeof buffer), BTK_E_OK);
  // The image name is the resolved file, not a link that leads to it, so the shell's answer goes
  // through readlink first.
  EXPECT_EQ(std::string(buffer), zvt::shell_line("readlink -f \"$(command -v sleep)\""));
  btk_process_kill(child);
  btk_process_close(child);
}

TEST(SysinfoTest, LibrariesAndSymbols) {
  EXPECT_EQ(btk_dll_free(nullptr), BTK_E_INVALID_ARG);
  HMODULE m = LoadLibraryA("libm.so.6");
  ASSERT_NE(m, nullptr);
  EXPECT_NE(btk_dll_symbol(m, "cos"), nullptr);
  EXPECT_EQ(btk_dll_symbol(m, "no_such_symbol_here"), nullptr);
  EXPECT_EQ(btk_dll_symbol(nullptr, "cos"), nullptr);
  EXPECT_EQ(btk_dll_symbol(m, nullptr), nullptr);
  EXPECT_EQ(btk_dll_free(m), BTK_E_OK);
  // The single load was given back by the line above, so a second free of the same handle has to
  // fail.
  EXPECT_NE(btk_dll_free(m), BTK_E_OK);
}

TEST(SysinfoTest, TimeTexts) {
  EXPECT_EQ(btk_time_default_format(), "%a %b %d %H:%M:%S %y");
  btkTime t(1700000000);  // 2023-11-14 22:13:20 UTC
  btkString out("x");
  // An empty format gives empty text and is not the same as a null one, which selects the default
  // format below.
  EXPECT_EQ(btkTime::Format(t, out, "", true), "");
  EXPECT_EQ(btkTime::Format(t, out, "%Y-%m-%d %H:%M:%S", true), "2023-11-14 22:13:20");
  char expected[64];
  struct tm local {};
  // The expected text is built from the same instant in local time, so the check holds in whatever
  // time zone the test runs.
  ASSERT_TRUE(plat::local_time(1700000000, local));
  // The two-digit year is the default format's own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
  std::strftime(expected, sizeof expected, "%a %b %d %H:%M:%S %y", &local);
#pragma GCC diagnostic pop
  EXPECT_EQ(btkTime::Format(t, out, nullptr, false), expected);
  EXPECT_EQ(btkTime::Format(t, out, nullptr, true), "Tue Nov 14 22:13:20 23");
  // Each %Y takes two characters in the format and four in the result. After 700 plain letters, 81
  // of them reach the limit: 700 + 81 * 4 = 1,024. Too long a result gives empty text, not a cut
  // one.
  std::string long_format(700, 'Y');
  long_format += "%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y";
  EXPECT_EQ(btkTime::Format(t, out, long_format.c_str(), true), "");  // 1,024 bytes and more
  // Only whole seconds are added: 60 seconds and 999,999 microseconds move the time by 60, with no
  // rounding up to 61.
  EXPECT_TRUE(btkTime::Equals(btkTime::AddSeconds(t, btkTimeVal{60, 999999}), btkTime(1700000060)));
  // One second of slack, since the two clock readings may fall on either side of a tick.
  EXPECT_LE(std::llabs(btkTime::Now().Seconds() - plat::seconds_now()), 1);
}

// The base library's start is checked in a process where it has not run:
// this case and the sandbox's below have one each.
TEST(SysinfoTest, TheModuleStartChoosesThePreciseClock) {
  btk_clock_fn before = btk_clock_current();
  EXPECT_EQ(baselib_module_state(), BTK_E_NOT_INITIALIZED);
  EXPECT_EQ(asyncore_once(), BTK_E_OK);
  // A repeated start reports success again, so callers need not know whether someone else was
  // first.
  EXPECT_EQ(asyncore_once(), BTK_E_OK);
  EXPECT_EQ(baselib_module_state(), BTK_E_OK);
  EXPECT_NE(btk_clock_current(), before);
  // The first element receives the seconds and the second the microseconds, which stay below one
  // million.
  uint32_t now[2];
  btk_gettimeofday(now);
  EXPECT_LE(std::llabs(static_cast<int64_t>(now[0]) - plat::seconds_now()), 1);
  EXPECT_LT(now[1], 1000000u);
  btk_gettimeofday(nullptr);
  EXPECT_EQ(btkSbState(), BTK_E_OK);
}

TEST(SysinfoSandboxTest, ARecordingIsNeverInherited) {
  SetEnvironmentVariableA("ZEL_SANDBOX", "true");
  ASSERT_EQ(asyncore_once(), BTK_E_OK);
  char value[16];
  ASSERT_GT(GetEnvironmentVariableA("ZEL_SANDBOX", value, sizeof value), 0u);
  // The start itself rewrites the variable in this process's environment, and that is what child
  // processes inherit.
  EXPECT_STREQ(value, "false");
  EXPECT_EQ(btkSbModeFlags(), 0u);
  EXPECT_EQ(btkSbControllerInstance(), nullptr);
  std::string child = zvt::shell_line("printenv ZEL_SANDBOX");
  EXPECT_EQ(child, "false");
}

// The value is compared with regard to case: "true" is turned into "false", while "TRUE" passes
// through unchanged.
TEST(SysinfoSandboxTest, OtherSpellingsAreLeftAlone) {
  SetEnvironmentVariableA("ZEL_SANDBOX", "TRUE");
  ASSERT_EQ(asyncore_once(), BTK_E_OK);
  char value[16];
  ASSERT_GT(GetEnvironmentVariableA("ZEL_SANDBOX", value, sizeof value), 0u);
  EXPECT_STREQ(value, "TRUE");
}

}  // namespace
