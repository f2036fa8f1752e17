// Host, user and system information. The resolver and the clock are
// replaced through the run time's wrapper table, so the host cache is judged
// by what it asks and nothing reaches the network; every test that fills a
// process-wide cache runs in a fresh process.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "coreservices/hostinfo.h"
#include "cs_test_support.h"
#include "plat/env.h"
#include "plat/error.h"
#include "plat/registry.h"
#include "plat/sysinfo.h"
#include "plat/text.h"
#include "plat/winsock.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"
#include "testkit/capture.h"
#include "testkit/fatal.h"
#include "testkit/tempdir.h"

namespace {

// ---- a resolver of made-up names --------------------------------------------

std::vector<std::string> g_hosts_asked;
int64_t g_now = 1000;
int (*g_base_getaddrinfo)(const char*, const char*, const ADDRINFOA*, ADDRINFOA**) = nullptr;

// "hostN" (any case of the canonical name is kept as asked) answers
// 10.0.0.N; numeric text and this machine's own name (which the IPv4
// preference looks up once) go to the real resolver; anything else is
// unknown. Only the names the cache asks for are recorded.
int fake_getaddrinfo(const char* host, const char* service, const ADDRINFOA* hints,
                     ADDRINFOA** result) {
  char self[256] = {};
  winsock::gethostname(self, sizeof self - 1);
  if (host != nullptr && std::strcmp(host, self) == 0) return g_base_getaddrinfo(host, service, hints, result);
  g_hosts_asked.push_back(host != nullptr ? host : "(null)");
  *result = nullptr;
  if (host == nullptr) return EAI_NONAME;
  ADDRINFOA h {};
  h.ai_flags = AI_NUMERICHOST | (hints != nullptr ? hints->ai_flags & AI_CANONNAME : 0);
  h.ai_socktype = SOCK_STREAM;
  if (std::strncmp(host, "host", 4) != 0) return g_base_getaddrinfo(host, service, &h, result);
  std::string address = "10.0.0." + std::string(host + 4);
  if (g_base_getaddrinfo(address.c_str(), service, &h, result) != 0) return EAI_NONAME;
  if ((*result)->ai_canonname != nullptr) {
    free((*result)->ai_canonname);
    (*result)->ai_canonname = strdup((std::string(host) + ".example.com").c_str());
  }
  return 0;
}

int64_t fake_time(int64_t* out) {
  if (out != nullptr) *out = g_now;
  return g_now;
}

void install_fakes() {
  ASSERT_EQ(rtlcore_acquire(), 0);
  btk_wrapper_record base{};
  btk_wrappers_current(&base);
  g_base_getaddrinfo = base.getaddrinfo;
  btk_wrapper_record hooks{};
  hooks.getaddrinfo = fake_getaddrinfo;
  hooks.time = fake_time;
  btk_wrappers_hook(&hooks);
  g_hosts_asked.clear();
}

std::string address_of(const ADDRINFOA* record) {
  if (record == nullptr) return "null";
  char text[NI_MAXHOST];
  if (winsock::getnameinfo(record->ai_addr, static_cast<int>(record->ai_addrlen), text, sizeof text, nullptr, 0,
                           NI_NUMERICHOST) != 0)
    return "bad";
  return text;
}

TEST(HostCache, SameNameTwiceIsAMatchedLastHit) {
  ZVT_IN_FRESH_PROCESS({
    install_fakes();
    RunModeScope mode(3985241);
    zvt::CaptureStd out(1);
    const ADDRINFOA* first = zel_gethostbyname("HOST7");
    const ADDRINFOA* second = zel_gethostbyname("host7");
    std::string printed = out.text();
    EXPECT_EQ(first, second);
    EXPECT_EQ(address_of(first), "10.0.0.7");
    ASSERT_EQ(g_hosts_asked.size(), 1u);
    EXPECT_EQ(g_hosts_asked[0], "host7");
    EXPECT_EQ(printed,
              "zel_gethostbyname( host7 ):cache MISS\n"
              "zel_gethostbyname( host7 ):cache HIT (matched last)\n");
    btk_wrappers_restore();
  });
}

TEST(HostCache, FullNamesGoByTheirFirstLabel) {
  ZVT_IN_FRESH_PROCESS({
    install_fakes();
    // A miss is resolved by its first label alone.
    EXPECT_EQ(address_of(zel_gethostbyname("host3.Example.COM")), "10.0.0.3");
    ASSERT_EQ(g_hosts_asked.size(), 1u);
    EXPECT_EQ(g_hosts_asked[0], "host3");
    EXPECT_EQ(address_of(zel_gethostbyname("host4")), "10.0.0.4");
    // host3 under another domain is the cached host3 (its canonical name cut).
    RunModeScope mode(3985241);
    zvt::CaptureStd out(1);
    EXPECT_EQ(address_of(zel_gethostbyname("host3.other.net")), "10.0.0.3");
    EXPECT_EQ(out.text(), "zel_gethostbyname( host3.other.net ):cache HIT\n");
    EXPECT_EQ(g_hosts_asked.size(), 2u);
    // Unknown names give null and are not kept.
    EXPECT_EQ(zel_gethostbyname("nosuchname"), nullptr);
    EXPECT_EQ(zel_gethostbyname(nullptr), nullptr);
    btk_wrappers_restore();
  });
}

TEST(HostCache, ThirtyFirstNameReplacesTheLeastRecentlyUsed) {
  ZVT_IN_FRESH_PROCESS({
    install_fakes();
    for (int i = 0; i < 30; ++i) {
      g_now = 1000 + i;
      ASSERT_NE(zel_gethostbyname(("host" + std::to_string(i)).c_str()), nullptr);
    }
    g_now = 2000;
    ASSERT_NE(zel_gethostbyname("host0.example.com"), nullptr);  // host0 used again
    EXPECT_EQ(g_hosts_asked.size(), 30u);
    g_now = 2001;
    EXPECT_EQ(address_of(zel_gethostbyname("host30")), "10.0.0.30");
    EXPECT_EQ(g_hosts_asked.size(), 31u);
    // host1 went; host0 and host2 stayed.
    g_now = 2002;
    EXPECT_EQ(address_of(zel_gethostbyname("host0")), "10.0.0.0");
    EXPECT_EQ(address_of(zel_gethostbyname("host2")), "10.0.0.2");
    EXPECT_EQ(g_hosts_asked.size(), 31u);
    EXPECT_EQ(address_of(zel_gethostbyname("host1")), "10.0.0.1");
    EXPECT_EQ(g_hosts_asked.size(), 32u);
    btk_wrappers_restore();
  });
}

TEST(HostCache, AddressesOfNumericNamesAndTheirSocketAddresses) {
  ZVT_IN_FRESH_PROCESS({
    install_fakes();
    unsigned char address[32];
    // Numeric text is looked up whole, not by its first label.
    ASSERT_EQ(zel_host_address("127.0.0.1", address), 4);
    EXPECT_EQ(std::memcmp(address, "\x7f\0\0\x01", 4), 0);
    ASSERT_EQ(zel_host_address("fe80::1:2", address), 16);
    const unsigned char expected[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2};
    EXPECT_EQ(std::memcmp(address, expected, 16), 0);

    // The bytes give back the address they came from.
    unsigned char sa[128];
    std::memset(sa, 0x5A, sizeof sa);
    zel_make_sockaddr(address, 16, sa);
    char text[NI_MAXHOST];
    ASSERT_EQ(winsock::getnameinfo(reinterpret_cast<SOCKADDR*>(sa), sizeof(SOCKADDR_IN6), text, sizeof text, nullptr,
                                   0, NI_NUMERICHOST),
              0);
    EXPECT_STREQ(text, "fe80::1:2");
    zel_make_sockaddr(reinterpret_cast<const unsigned char*>("\x0a\x01\x02\x03"), 4, sa);
    EXPECT_EQ(reinterpret_cast<SOCKADDR_IN*>(sa)->sin_family, AF_INET);
    EXPECT_EQ(reinterpret_cast<SOCKADDR_IN*>(sa)->sin_port, 0);
    EXPECT_EQ(std::memcmp(&reinterpret_cast<SOCKADDR_IN*>(sa)->sin_addr, "\x0a\x01\x02\x03", 4), 0);
    zel_make_sockaddr(address, 5, sa);
    for (unsigned char b : sa) ASSERT_EQ(b, 0);

    EXPECT_EQ(zel_host_address("nosuchname", address), 0);
    btk_wrappers_restore();
  });
}

TEST(HostInfo, LocalAddressIsTheComputerNamesAddress) {
  ZVT_IN_FRESH_PROCESS({
    ASSERT_EQ(rtlcore_acquire(), 0);
    char name[256];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerNameA(name, &size));
    // The computer name resolves here as it does for the real resolver.
    ADDRINFOA hints {};
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOA* list = nullptr;
    std::string expected;
    if (winsock::getaddrinfo(name, nullptr, &hints, &list) == 0) {
      const ADDRINFOA* pick = list;
      for (const ADDRINFOA* a = list; a != nullptr; a = a->ai_next)
        if (a->ai_family == AF_INET) {
          pick = a;
          break;
        }
      char text[NI_MAXHOST];
      if (winsock::getnameinfo(pick->ai_addr, static_cast<int>(pick->ai_addrlen), text, sizeof text, nullptr, 0,
                               NI_NUMERICHOST) == 0)
        expected = text;
      winsock::freeaddrinfo(list);
    }
    char out[1025];
    std::memset(out, 'x', sizeof out);
    zel_local_address_text(out);
    EXPECT_EQ(std::string(out), expected);
    unsigned char address[32];
    EXPECT_EQ(zel_local_address(address), expected.empty() ? 0 : (expected.find(':') == std::string::npos ? 4 : 16));
  });
}

TEST(HostInfo, DisplayHost) {
  char name[256];
  DWORD size = sizeof name;
  ASSERT_TRUE(GetComputerNameA(name, &size));
  struct Case {
    const char* display;  // null: unset
    std::string host;
  };
  const Case cases[] = {
      {"ws12:0.0", "ws12"}, {"unix:0", name}, {":0", name}, {nullptr, name}, {"localhost:10.0", "localhost"},
  };
  for (const Case& c : cases) {
    if (c.display != nullptr)
      SetEnvironmentVariableA("DISPLAY", c.display);
    else
      SetEnvironmentVariableA("DISPLAY", nullptr);
    EXPECT_EQ(std::string(zel_display_host()), c.host) << (c.display ? c.display : "(unset)");
  }
}

TEST(HostInfo, UserNameIsTheLoggedOnUser) {
  ZVT_IN_FRESH_PROCESS({
    char name[256];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetUserNameA(name, &size));
    std::u16string expected = plat::to_utf16(name);
    if (expected.size() > 32) GTEST_SKIP() << "a user name this long falls back to the environment";
    EXPECT_EQ(std::u16string(zel_user_name()), expected);
    std::u16string upper = expected;
    for (char16_t& c : upper)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    EXPECT_EQ(std::u16string(zel_user_name_upper()), upper);
    // Fixed on first use.
    EXPECT_EQ(zel_user_name(), zel_user_name());
  });
}

TEST(SystemInfo, WindowsNameTable) {
  struct Case {
    DWORD platform, major, minor;
    BYTE product;  // 1 workstation, 3 server
    const char* name;
  };
  const Case cases[] = {
      {2, 10, 0, 1, "Windows 10"},          {2, 10, 0, 3, "Unknown"},
      {2, 6, 3, 1, "Windows 8.1"},          {2, 6, 3, 3, "Windows Server 2012 R2"},
      {2, 6, 1, 1, "Windows 7"},            {2, 6, 1, 3, "Windows Server 2008 R2"},
      {2, 6, 0, 3, "Windows Server 2008"},  {2, 5, 2, 1, "Windows XP"},
      {2, 5, 2, 3, "Windows Server 2003"},  {2, 5, 1, 3, "Windows XP"},
      {2, 5, 0, 1, "Windows 2000"},         {1, 4, 10, 1, "Windows 95"},
      {2, 11, 0, 1, "Unknown"},             {3, 10, 0, 1, "Unknown"},
  };
  for (const Case& c : cases) {
    OSVERSIONINFOEXA v{};
    v.dwOSVersionInfoSize = sizeof v;
    v.dwPlatformId = c.platform;
    v.dwMajorVersion = c.major;
    v.dwMinorVersion = c.minor;
    v.wProductType = c.product;
    EXPECT_STREQ(zel_windows_name(&v), c.name) << c.platform << " " << c.major << "." << c.minor;
  }
  EXPECT_STREQ(zel_windows_name(nullptr), "Unknown");
}

class SystemInfoRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
  }
  zvt::TempDir scratch_{"zv_hostinfo"};
  std::string dir_ = scratch_.path();
};

TEST_F(SystemInfoRegistry, WindowsSevenWithProcessorFromTheRegistry) {
  ZVT_IN_FRESH_PROCESS({
    plat::set_registry_directory(dir_);
    plat::set_os_version({6, 1, 7601});
    HKEY cpu = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &cpu, nullptr),
              ERROR_SUCCESS);
    const char* id = "Intel64 Family 6 Model 85";
    ASSERT_EQ(RegSetValueExA(cpu, "Identifier", 0, REG_SZ, reinterpret_cast<const BYTE*>(id), std::strlen(id) + 1),
              ERROR_SUCCESS);
    DWORD mhz = 2400;
    ASSERT_EQ(RegSetValueExA(cpu, "~MHz", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mhz), 4), ERROR_SUCCESS);
    RegCloseKey(cpu);
    // Only the first processor is described.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\1", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &cpu, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(cpu, "Identifier", 0, REG_SZ, reinterpret_cast<const BYTE*>("other"), 6), ERROR_SUCCESS);
    RegCloseKey(cpu);

    const zel_sysinfo_record* info = zel_system_info();
    EXPECT_STREQ(info->windows_name, "Windows 7");
    EXPECT_STREQ(info->version, "6.1");
    EXPECT_STREQ(info->build, "7601");
    EXPECT_STREQ(info->processor, " Intel64 Family 6 Model 85  2400 MHz");
    EXPECT_EQ(zel_system_info(), info);
    EXPECT_FALSE(zel_is_win9x());
  });
}

TEST_F(SystemInfoRegistry, ProcessorTypeWithoutTheRegistryKey) {
  ZVT_IN_FRESH_PROCESS({
    plat::set_registry_directory(dir_);
    plat::set_os_version({10, 0, 19045});
    const zel_sysinfo_record* info = zel_system_info();
    EXPECT_STREQ(info->windows_name, "Windows 10");
    EXPECT_STREQ(info->version, "10.0");
    EXPECT_STREQ(info->build, "19045");
    // An x86-64 processor type is not in the table.
    EXPECT_STREQ(info->processor, "Unknown");
  });
}

}  // namespace
