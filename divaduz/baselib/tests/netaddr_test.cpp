// Endpoints and name resolution on loopback and numeric addresses only: the
// resolver is either given numeric text or replaced through the run time's
// wrapper table, so nothing here asks the network.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "baselib/btknetaddr.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"

namespace {

int g_resolver_calls = 0;
int (*g_base_getaddrinfo)(const char*, const char*, const ADDRINFOA*, ADDRINFOA**) = nullptr;

int counting_getaddrinfo(const char* host, const char* service, const ADDRINFOA* hints,
                         ADDRINFOA** result) {
  ++g_resolver_calls;
  return g_base_getaddrinfo(host, service, hints, result);
}

int failing_getaddrinfo(const char*, const char*, const ADDRINFOA*, ADDRINFOA** result) {
  ++g_resolver_calls;
  *result = nullptr;
  return EAI_NONAME;
}

// Answers any host with ::1 first and 127.0.0.1 after it, as a dual-stack
// name would be answered.
int dual_getaddrinfo(const char*, const char* service, const ADDRINFOA* hints, ADDRINFOA** result) {
  ++g_resolver_calls;
  ADDRINFOA h {};
  h.ai_flags = AI_NUMERICHOST | (hints != nullptr ? hints->ai_flags & AI_NUMERICSERV : 0);
  h.ai_socktype = SOCK_STREAM;
  ADDRINFOA* v6 = nullptr;
  ADDRINFOA* v4 = nullptr;
  if (g_base_getaddrinfo("::1", service, &h, &v6) != 0) return EAI_FAIL;
  if (g_base_getaddrinfo("127.0.0.1", service, &h, &v4) != 0) {
    winsock::freeaddrinfo(v6);
    return EAI_FAIL;
  }
  ADDRINFOA* tail = v6;
  while (tail->ai_next != nullptr) tail = tail->ai_next;
  tail->ai_next = v4;
  *result = v6;
  return 0;
}

class Endpoint : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(rtlcore_acquire(), 0);
    // Asked before any resolver is replaced.
    ipv6_only_ = btk_ipv6_only();
    btk_wrapper_record base{};
    btk_wrappers_current(&base);
    g_base_getaddrinfo = base.getaddrinfo;
    g_resolver_calls = 0;
  }
  void TearDown() override { btk_wrappers_restore(); }
  static void hook(int (*fn)(const char*, const char*, const ADDRINFOA*, ADDRINFOA**)) {
    btk_wrapper_record hooks{};
    hooks.getaddrinfo = fn;
    btk_wrappers_hook(&hooks);
  }
  static std::string text_of(const btk_endpoint& ep) {
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    int rc = btk_address_text(ep.info.ai_addr, host, sizeof host, service, sizeof service,
                              NI_NUMERICHOST | NI_NUMERICSERV);
    if (rc != 0) return "error " + std::to_string(rc);
    return std::string(host) + " " + service;
  }
  bool ipv6_only_ = false;
};

TEST_F(Endpoint, LocalhostNeedsNoResolver) {
  hook(counting_getaddrinfo);
  btk_endpoint ep;
  const char* hosts[] = {"LOCALHOST", "localhost", "LocalHost", ""};
  for (const char* host : hosts) {
    ASSERT_EQ(btk_endpoint_make(&ep, AF_INET, host, 80), BTK_EP_OK) << host;
    EXPECT_EQ(ep.info.ai_family, AF_INET);
    EXPECT_EQ(ep.info.ai_addrlen, 16u);
    EXPECT_EQ(ep.info.ai_addr, reinterpret_cast<SOCKADDR*>(&ep.room));
    EXPECT_EQ(text_of(ep), "127.0.0.1 80") << host;
    EXPECT_EQ(btk_endpoint_port(&ep), 80);
    btk_endpoint_release(&ep);
  }
  ASSERT_EQ(btk_endpoint_make(&ep, AF_INET6, "localhost", 1239), BTK_EP_OK);
  EXPECT_EQ(ep.info.ai_addrlen, 28u);
  EXPECT_EQ(text_of(ep), "::1 1239");
  EXPECT_EQ(ep.room.v6.sin6_flowinfo, 0u);
  btk_endpoint_release(&ep);
  EXPECT_EQ(g_resolver_calls, 0);
}

TEST_F(Endpoint, NumericHostsResolveWithCanonicalName) {
  btk_endpoint ep;
  ASSERT_EQ(btk_endpoint_make(&ep, AF_UNSPEC, "127.0.0.2", 5001), BTK_EP_OK);
  EXPECT_EQ(ep.info.ai_family, AF_INET);
  EXPECT_EQ(text_of(ep), "127.0.0.2 5001");
  ASSERT_NE(ep.info.ai_canonname, nullptr);
  EXPECT_STREQ(ep.info.ai_canonname, "127.0.0.2");
  EXPECT_EQ(ep.info.ai_next, nullptr);
  btk_endpoint_release(&ep);
  EXPECT_EQ(ep.info.ai_canonname, nullptr);

  ASSERT_EQ(btk_endpoint_resolve(&ep, AF_INET6, "::1", 65535), BTK_EP_OK);
  EXPECT_EQ(text_of(ep), "::1 65535");
  btk_endpoint_release(&ep);
}

TEST_F(Endpoint, WildcardEndpoints) {
  btk_endpoint ep;
  ASSERT_EQ(btk_endpoint_make(&ep, AF_UNSPEC, nullptr, 1239), BTK_EP_OK);
  EXPECT_EQ(btk_endpoint_port(&ep), 1239);
  if (ep.info.ai_family == AF_INET) {
    EXPECT_FALSE(ipv6_only_);
    EXPECT_EQ(text_of(ep), "0.0.0.0 1239");
  } else {
    EXPECT_EQ(ep.info.ai_family, AF_INET6);
    EXPECT_EQ(text_of(ep), ":: 1239");
  }
  btk_endpoint_release(&ep);

  ASSERT_EQ(btk_endpoint_any(&ep, AF_INET, 7), BTK_EP_OK);
  EXPECT_EQ(text_of(ep), "0.0.0.0 7");
  ASSERT_EQ(btk_endpoint_any(&ep, AF_INET6, 8), BTK_EP_OK);
  EXPECT_EQ(ep.info.ai_addrlen, 28u);
  EXPECT_EQ(text_of(ep), ":: 8");
  EXPECT_EQ(btk_endpoint_any(&ep, AF_UNIX, 8), BTK_EP_BAD_ARGUMENT);
}

TEST_F(Endpoint, BadArgumentsLeaveTheRecordAlone) {
  btk_endpoint ep;
  std::memset(&ep, 0xAB, sizeof ep);
  btk_endpoint before;
  std::memcpy(&before, &ep, sizeof ep);
  EXPECT_EQ(btk_endpoint_make(&ep, AF_INET, "127.0.0.1", 70000), BTK_EP_BAD_ARGUMENT);
  EXPECT_EQ(btk_endpoint_make(&ep, AF_INET, "localhost", -1), BTK_EP_BAD_ARGUMENT);
  EXPECT_EQ(btk_endpoint_make(&ep, AF_INET, nullptr, 65536), BTK_EP_BAD_ARGUMENT);
  EXPECT_EQ(btk_endpoint_resolve(&ep, AF_INET, nullptr, 80), BTK_EP_BAD_ARGUMENT);
  EXPECT_EQ(btk_endpoint_resolve(&ep, AF_UNIX, "127.0.0.1", 80), BTK_EP_BAD_ARGUMENT);
  EXPECT_EQ(std::memcmp(&ep, &before, sizeof ep), 0);
  EXPECT_EQ(btk_endpoint_resolve(nullptr, AF_INET, "127.0.0.1", 80), BTK_EP_BAD_ARGUMENT);
  EXPECT_EQ(btk_endpoint_port(nullptr), -1);
  EXPECT_EQ(btk_endpoint_set_port(nullptr, 1), -1);
}

TEST_F(Endpoint, PortsAreKeptInNetworkOrder) {
  btk_endpoint ep;
  ASSERT_EQ(btk_endpoint_loopback(&ep, AF_INET6, 0x1234), BTK_EP_OK);
  EXPECT_EQ(btk_endpoint_set_port(&ep, 0xABCD), 0x1234);
  const auto* port = reinterpret_cast<const unsigned char*>(&ep.room.v6.sin6_port);
  EXPECT_EQ(port[0], 0xAB);
  EXPECT_EQ(port[1], 0xCD);
  EXPECT_EQ(btk_endpoint_port(&ep), 0xABCD);
  EXPECT_EQ(btk_endpoint_set_port(&ep, 70000), -1);
  EXPECT_EQ(btk_endpoint_port(&ep), 0xABCD);

  ASSERT_EQ(btk_endpoint_loopback(&ep, AF_INET, 1), BTK_EP_OK);
  EXPECT_EQ(btk_endpoint_set_port(&ep, 443), 1);
  EXPECT_EQ(winsock::ntohs(ep.room.v4.sin_port), 443);

  // Another family has no port.
  ep.room.v4.sin_family = AF_UNIX;
  EXPECT_EQ(btk_endpoint_port(&ep), -1);
  EXPECT_EQ(btk_endpoint_set_port(&ep, 2), -1);
}

TEST_F(Endpoint, DualStackNamePrefersIpv4) {
  hook(dual_getaddrinfo);
  btk_endpoint ep;
  ASSERT_EQ(btk_endpoint_resolve(&ep, AF_UNSPEC, "dual.example", 1239), BTK_EP_OK);
  EXPECT_EQ(g_resolver_calls, 1);
  EXPECT_EQ(text_of(ep), ipv6_only_ ? "::1 1239" : "127.0.0.1 1239");
  btk_endpoint_release(&ep);
  unsigned char address[32];
  if (!ipv6_only_) {
    ASSERT_EQ(btk_host_address("dual.example", address), 4);
    EXPECT_EQ(std::memcmp(address, "\x7f\0\0\1", 4), 0);
  }
}

TEST_F(Endpoint, ResolverFailureIsReported) {
  hook(failing_getaddrinfo);
  btk_endpoint ep;
  EXPECT_EQ(btk_endpoint_resolve(&ep, AF_INET, "nowhere.invalid", 80), BTK_EP_RESOLVE_FAILED);
  EXPECT_EQ(ep.info.ai_canonname, nullptr);
  unsigned char address[32];
  EXPECT_EQ(btk_host_address("nowhere.invalid", address), 0);
}

TEST_F(Endpoint, HostAddressBytes) {
  unsigned char address[32];
  ASSERT_EQ(btk_host_address("10.1.2.3", address), 4);
  EXPECT_EQ(std::memcmp(address, "\x0a\x01\x02\x03", 4), 0);
  // The sixteen bytes are the IPv6 address itself.
  ASSERT_EQ(btk_host_address("fe80::1:2", address), 16);
  const unsigned char expected[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2};
  EXPECT_EQ(std::memcmp(address, expected, 16), 0);
  EXPECT_EQ(btk_host_address(nullptr, address), 0);
  EXPECT_EQ(btk_address_text(nullptr, nullptr, 0, nullptr, 0, 0), EAI_FAMILY);
}

}  // namespace
