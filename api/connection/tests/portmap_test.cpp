// Portmapper dispatch against the real rpcbind (started by the test run's
// fixture) and, forced, against the registry port table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "conn_test_support.h"
#include "plat/process.h"
#include "zelapi/zel_portmap.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>
#include <rpc/pmap_clnt.h>

namespace {

sockaddr_in ipv4(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
  sockaddr_in s = {};
  s.sin_family = AF_INET;
  const unsigned char bytes[4] = {a, b, c, d};
  std::memcpy(&s.sin_addr.s_addr, bytes, 4);
  return s;
}

// A transient program number of this process.
unsigned long program_number(int i) { return 0x40000000ul + (GetCurrentProcessId() % 0x100000ul) * 16 + i; }

bool rpcbind_answers() {
  pmap_set_probe_answer(-1);
  return pm_is_portmapper_port_busy();
}

enum class Road { rpcbind, registry };

class PmapDispatch : public ::testing::TestWithParam<Road> {
 protected:
  void SetUp() override {
    if (GetParam() == Road::rpcbind) {
      if (!rpcbind_answers()) GTEST_SKIP() << "no portmapper answers on 127.0.0.1 (the fixture starts one as root)";
      ASSERT_TRUE(real_portmapper_present());
    } else {
      pmap_set_probe_answer(0);
    }
    log_.route(0, 2);
  }
  void TearDown() override { pmap_set_probe_answer(-1); }
  bool real() const { return GetParam() == Road::rpcbind; }
  const char* lookup_name() const { return real() ? "real_pmap_getport" : "nt_reg_pmap_get"; }

  conntest::PrivateMachine machine_;
  conntest::LogToFile log_;
};

TEST_P(PmapDispatch, RegisterLookUpUnregister) {
  const sockaddr_in local = ipv4(127, 0, 0, 1);
  const unsigned long p = program_number(1);
  pmap_unset_dispatch(p, 1);
  EXPECT_EQ(pmap_getport_dispatch(&local, p, 1, IPPROTO_TCP), 0);
  ASSERT_EQ(pmap_set_dispatch(p, 1, IPPROTO_TCP, 4711), 1);
  EXPECT_EQ(pmap_getport_dispatch(&local, p, 1, IPPROTO_TCP), 4711);
  // rpcbind answers a version it lacks with the program's port; the table
  // keeps versions apart.
  EXPECT_EQ(pmap_getport_dispatch(&local, p, 2, IPPROTO_TCP), real() ? 4711 : 0) << "another version";
  const std::string line = std::string(lookup_name()) + ": port = 4711, prognum = " + std::to_string(p) + ", ver = 1\n";
  EXPECT_NE(log_.text().find(line), std::string::npos) << log_.text();
  EXPECT_EQ(pmap_unset_dispatch(p, 1), 1);
  EXPECT_EQ(pmap_getport_dispatch(&local, p, 1, IPPROTO_TCP), 0);
  if (real()) {
    EXPECT_EQ(log_.text().find("nt_reg_pmap_get"), std::string::npos);
  } else {
    EXPECT_EQ(log_.text().find("real_pmap_getport"), std::string::npos);
  }
}

TEST_P(PmapDispatch, SecondRegistration) {
  const sockaddr_in local = ipv4(127, 0, 0, 1);
  const unsigned long p = program_number(2);
  ASSERT_EQ(pmap_set_dispatch(p, 1, IPPROTO_TCP, 5000), 1);
  EXPECT_EQ(pmap_set_dispatch(p, 1, IPPROTO_TCP, 5001), 0);
  // rpcbind keeps the first; the table replaces an entry whose registrant
  // shows no liveness mutex, though it reports no new registration.
  EXPECT_EQ(pmap_getport_dispatch(&local, p, 1, IPPROTO_TCP), real() ? 5000 : 5001);
  EXPECT_EQ(pmap_unset_dispatch(p, 1), 1);
}

TEST_P(PmapDispatch, RemoteAddressAsksThePortmapperThere) {
  // 127.0.0.2 is not this host's address, so it is asked over the network,
  // whatever the probe said; rpcbind listens there too.
  const sockaddr_in other = ipv4(127, 0, 0, 2);
  ASSERT_FALSE(address_is_this_host(&other));
  const unsigned long p = program_number(3);
  ASSERT_EQ(pmap_set_dispatch(p, 1, IPPROTO_TCP, 4800), 1);
  const bool rpcbind = [] {
    sockaddr_in local = ipv4(127, 0, 0, 1);
    return pmap_getport(&local, PMAPPROG, PMAPVERS, IPPROTO_UDP) != 0;
  }();
  // Only rpcbind knows the registration made through it.
  EXPECT_EQ(pmap_getport_dispatch(&other, p, 1, IPPROTO_TCP), real() ? 4800 : 0);
  if (rpcbind) {
    EXPECT_EQ(pmap_getport_dispatch(&other, PMAPPROG, PMAPVERS, IPPROTO_UDP), PMAPPORT);
  }
  EXPECT_NE(log_.text().find("real_pmap_getport: port = "), std::string::npos);
  pmap_unset_dispatch(p, 1);
}

INSTANTIATE_TEST_SUITE_P(Roads, PmapDispatch, ::testing::Values(Road::rpcbind, Road::registry),
                         [](const ::testing::TestParamInfo<Road>& road) {
                           return road.param == Road::rpcbind ? "Rpcbind" : "Registry";
                         });

TEST(PmapProbe, RunsOncePerProcess) {
  pmap_set_probe_answer(-1);
  const int before = pmap_probe_runs();
  const bool first = real_portmapper_present();
  EXPECT_EQ(real_portmapper_present(), first);
  EXPECT_EQ(real_portmapper_present(), first);
  EXPECT_EQ(pmap_probe_runs(), before + 1);
  pmap_set_probe_answer(0);
  EXPECT_FALSE(real_portmapper_present());
  EXPECT_EQ(pmap_probe_runs(), before + 1) << "a forced answer is no probe";
  pmap_set_probe_answer(-1);
}

TEST(PmapProbe, StaleTestRegistrationDoesNotFailIt) {
  if (!rpcbind_answers()) GTEST_SKIP() << "no portmapper answers on 127.0.0.1";
  // What a process that died inside the probe leaves behind.
  pmap_unset(391788, 1);
  ASSERT_TRUE(pmap_set(391788, 1, IPPROTO_TCP, 999));
  EXPECT_TRUE(pm_is_portmapper_a_portmapper());
  sockaddr_in local = ipv4(127, 0, 0, 1);
  EXPECT_EQ(pmap_getport(&local, 391788, 1, IPPROTO_TCP), 0) << "the probe leaves nothing";
  pmap_set_probe_answer(-1);
}

TEST(PmapProbe, NoPortmapperMeansAbsent) {
  if (rpcbind_answers()) GTEST_SKIP() << "a portmapper answers";
  EXPECT_FALSE(pm_is_portmapper_a_portmapper());
  EXPECT_FALSE(real_portmapper_present());
  pmap_set_probe_answer(-1);
}

TEST(PmapAddresses, LoopbackAndThisHost) {
  struct Case {
    sockaddr_in address;
    bool loopback;
  };
  const Case cases[] = {{ipv4(127, 0, 0, 1), true}, {ipv4(127, 0, 0, 2), false}, {ipv4(10, 1, 2, 3), false},
                        {ipv4(0, 0, 0, 0), false}};
  for (const Case& c : cases) {
    EXPECT_EQ(address_is_loopback(&c.address), c.loopback);
    if (c.loopback) {
      EXPECT_TRUE(address_is_this_host(&c.address));
    }
  }
  sockaddr_in six = ipv4(127, 0, 0, 1);
  six.sin_family = AF_INET6;
  EXPECT_FALSE(address_is_loopback(&six));
  EXPECT_FALSE(address_is_loopback(nullptr));
  EXPECT_FALSE(portmapper_service_running());
}

TEST(PmapAddresses, HostReachable) {
  EXPECT_FALSE(portmapper_host_reachable("no-such-host.invalid"));
  EXPECT_FALSE(portmapper_host_reachable(nullptr));
  pmap_set_probe_answer(-1);
  if (rpcbind_answers()) {
    EXPECT_TRUE(portmapper_host_reachable("127.0.0.2"));
  } else {
    EXPECT_FALSE(portmapper_host_reachable("127.0.0.2")) << "the portmapper there fails";
  }
  pmap_set_probe_answer(-1);
}

}  // namespace
