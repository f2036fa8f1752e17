// Portmapper dispatch against the real rpcbind (started by the test run's
// fixture) and, forced, against the registry port table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "conn_test_support.h"
#include "plat/process.h"
#include "socket_peer.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_rpc_setup.h"
#include "zelconn/zel_portmap.h"
#include "zelconn/zel_sockets.h"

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

// Whether rpcbind holds (program, version) over TCP, that version exactly:
// its lookup answers with any version of a program.
bool rpcbind_holds(unsigned long program, unsigned long version) {
  sockaddr_in at = ipv4(127, 0, 0, 1);
  bool held = false;
  pmaplist* all = pmap_getmaps(&at);
  for (pmaplist* p = all; p != nullptr; p = p->pml_next)
    held = held || (p->pml_map.pm_prog == program && p->pml_map.pm_vers == version &&
                    p->pml_map.pm_prot == IPPROTO_TCP);
  xdr_free(reinterpret_cast<xdrproc_t>(xdr_pmaplist_ptr), reinterpret_cast<char*>(&all));
  return held;
}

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
  // What an earlier process of this id that died inside the probe left behind.
  const unsigned long mine = GetCurrentProcessId();
  pmap_unset(391788, mine);
  ASSERT_TRUE(pmap_set(391788, mine, IPPROTO_TCP, 999));
  EXPECT_TRUE(pm_is_portmapper_a_portmapper());
  EXPECT_FALSE(rpcbind_holds(391788, mine)) << "the probe leaves nothing";
  pmap_set_probe_answer(-1);
}

// Probes of other processes that run at the same time: whatever they have
// registered stays, and stays theirs, while this one probes.
TEST(PmapProbe, ProbesOfOtherProcessesAtOnceDoNotMeet) {
  if (!rpcbind_answers()) GTEST_SKIP() << "no portmapper answers on 127.0.0.1";
  // Versions no process id can be (ids stay below 2^22), and of this test
  // alone: probes of processes running at the same time really do come.
  const unsigned long theirs[] = {0x40000000ul + GetCurrentProcessId(), 0x50000000ul + GetCurrentProcessId()};
  for (unsigned long version : theirs) {
    pmap_unset(391788, version);
    ASSERT_TRUE(pmap_set(391788, version, IPPROTO_TCP, 997));
  }
  EXPECT_TRUE(pm_is_portmapper_a_portmapper());
  for (unsigned long version : theirs) {
    EXPECT_TRUE(rpcbind_holds(391788, version)) << version;
    pmap_unset(391788, version);
  }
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
  sockaddr_in mine = {};
  zel_get_myaddress(&mine);
  EXPECT_TRUE(address_is_loopback(&mine));
  EXPECT_EQ(ntohs(mine.sin_port), 111);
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

// ---- Service registration ---------------------------------------------------

std::atomic<int> g_null_calls{0};

// The empty record of the null procedure.
int no_data(XDR*, void*) { return 1; }

void null_service(svc_req* request, SVCXPRT* transport) {
  if (request->rq_proc != NULLPROC) {
    svcerr_noproc(transport);
    return;
  }
  // Counted before the reply, so that whoever has the reply sees the count.
  ++g_null_calls;
  svc_sendreply(transport, reinterpret_cast<xdrproc_t>(no_data), nullptr);
}

// Serves the process's registered services on a thread of its own; stop()
// wakes it with one last null call on port, so nothing waits on a clock.
class Serving {
 public:
  explicit Serving(unsigned short port, unsigned long program) : port_(port), program_(program) {
    thread_ = std::thread([this] { run(); });
  }
  ~Serving() { stop(); }
  void stop() {
    if (!thread_.joinable()) return;
    stop_from_ = g_null_calls.load() + 1;
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port_);
    int socket = RPC_ANYSOCK;
    CLIENT* client = clnttcp_create(&to, program_, 1, &socket, 0, 0);
    if (client != nullptr) {
      const timeval wait = {30, 0};
      clnt_call(client, NULLPROC, reinterpret_cast<xdrproc_t>(no_data), nullptr,
                reinterpret_cast<xdrproc_t>(no_data), nullptr, wait);
      clnt_destroy(client);
    }
    thread_.join();
  }

 private:
  void run() {
    for (;;) {
      std::vector<int> fds(64);
      fds.resize(static_cast<size_t>(zelconn::service_descriptors(fds.data(), 64)));
      const int n = conntest::wait_readable(fds.data(), static_cast<int>(fds.size()));
      for (int i = 0; i < n; ++i) svc_getreq_common(fds[static_cast<size_t>(i)]);
      if (stop_from_ != 0 && g_null_calls.load() >= stop_from_) return;
    }
  }
  unsigned short port_;
  unsigned long program_;
  std::atomic<int> stop_from_{0};
  std::thread thread_;
};

// rpcinfo finds the program through rpcbind and makes its null call.
std::string rpcinfo_null_call(unsigned long program) {
  const zvt::ChildResult r = zvt::run_child({"rpcinfo", "-t", "127.0.0.1", std::to_string(program), "1"});
  return r.out + r.err;
}

// Registration through both roads.
class RpcServices : public PmapDispatch {};

unsigned short local_port(unsigned long program, unsigned long version) {
  const sockaddr_in local = ipv4(127, 0, 0, 1);
  return pmap_getport_dispatch(&local, program, version, IPPROTO_TCP);
}

void unregister_all(unsigned long program, int versions) {
  for (int v = 1; v <= versions; ++v) unregister_program_version(program, static_cast<unsigned long>(v));
}

// Whether (program, version) over TCP is registered, that version exactly:
// rpcbind's lookup answers with any version of a program.
bool held_exactly(bool real, unsigned long program, unsigned long version) {
  return real ? rpcbind_holds(program, version) : local_port(program, version) != 0;  // else the test's own table
}

// The transient search's order after last: its first number, and the next.
unsigned long search_start(unsigned long last) {
  const unsigned long number = last + 1;
  return number < kTransientRangeFirst || number > kTransientRangeLast ? kTransientRangeFirst : number;
}
unsigned long search_next(unsigned long number) {
  return number == kTransientRangeLast ? kTransientRangeFirst + 1 : number + 1;
}

// The TCP registrations of the transient range (program, version, port)
// as rpcbind holds them at one moment: every process of the machine takes
// its callback number from the range's start, so they come and go there
// all the time. Empty on the registry road, where only this test registers.
using Crowd = std::set<std::tuple<unsigned long, unsigned long, unsigned long>>;
Crowd transient_crowd(bool real) {
  Crowd crowd;
  if (!real) return crowd;
  sockaddr_in at = ipv4(127, 0, 0, 1);
  pmaplist* all = pmap_getmaps(&at);
  for (pmaplist* p = all; p != nullptr; p = p->pml_next) {
    const pmap& m = p->pml_map;
    if (m.pm_prot == IPPROTO_TCP && m.pm_prog >= kTransientRangeFirst && m.pm_prog <= kTransientRangeLast)
      crowd.insert({m.pm_prog, m.pm_vers, m.pm_port});
  }
  xdr_free(reinterpret_cast<xdrproc_t>(xdr_pmaplist_ptr), reinterpret_cast<char*>(&all));
  return crowd;
}

// Whether any of the versions of the number is held: in the crowd read, or
// in the test's own table.
bool held_in_any(bool real, const Crowd& crowd, unsigned long number, int versions) {
  for (int v = 1; v <= versions; ++v) {
    const unsigned long version = static_cast<unsigned long>(v);
    const bool held = real ? std::any_of(crowd.begin(), crowd.end(),
                                         [&](const auto& m) {
                                           return std::get<0>(m) == number && std::get<1>(m) == version;
                                         })
                           : local_port(number, version) != 0;
    if (held) return true;
  }
  return false;
}

TEST_P(RpcServices, TransientSearchStaysInItsRange) {
  set_transient_program_last(0);
  SVCXPRT* transport = nullptr;
  const int first = register_ver_1_tcp_servers(0, kTransientRequest, null_service, &transport);
  ASSERT_NE(transport, nullptr);
  EXPECT_GE(static_cast<unsigned long>(first), kTransientRangeFirst);
  EXPECT_LE(static_cast<unsigned long>(first), kTransientRangeLast);
  EXPECT_EQ(local_port(static_cast<unsigned long>(first), 1), transport->xp_port);
  unregister_all(static_cast<unsigned long>(first), 1);

  struct Held {
    unsigned long program;
    int version;
  };
  struct Case {
    const char* what;
    unsigned long last;
    std::vector<Held> held;
    int versions;
    unsigned long expected;
  };
  // The numbers other processes hold on this machine are passed over too:
  // the answer expected is the one the search must settle on among them.
  const Case cases[] = {
      {"after the last number used", 0x40000010, {}, 1, 0x40000011},
      {"past the range: from its start", 0x5FFFFFFF, {}, 1, 0x40000000},
      {"held numbers are passed over", 0x40000010, {{0x40000011, 1}, {0x40000012, 1}}, 1, 0x40000013},
      {"after the end the search goes on at 0x40000001", 0x5FFFFFFE, {{0x5FFFFFFF, 1}}, 1, 0x40000001},
      {"every version must take", 0x40000020, {{0x40000021, 2}}, 2, 0x40000022},
  };
  // A search during which other processes took or gave back numbers of the
  // range may rightly settle elsewhere than the crowd read before it said:
  // such a case runs again. One the crowd left alone must agree.
  constexpr int kRuns = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int run = 1;; ++run) {
      std::vector<Held> mine;  // those held by another process already stay theirs
      bool given_back = false;  // refused, yet free: another process let it go meanwhile
      for (const Held& h : c.held) {
        if (pmap_set_dispatch(h.program, h.version, IPPROTO_TCP, 4711) == 1) mine.push_back(h);
        else given_back = given_back || !held_exactly(real(), h.program, static_cast<unsigned long>(h.version));
      }
      if (given_back) {
        for (const Held& h : mine) pmap_unset_dispatch(h.program, static_cast<unsigned long>(h.version));
        ASSERT_LT(run, kRuns) << "a number refused to us was free each time";
        continue;
      }
      // The first number in the search's order that nobody holds: the case's
      // answer, unless another process holds a number on the way to it.
      const Crowd before = transient_crowd(real());
      unsigned long expected = search_start(c.last);
      while (held_in_any(real(), before, expected, c.versions)) expected = search_next(expected);
      bool theirs_on_the_way = false;
      for (unsigned long n = search_start(c.last);; n = search_next(n)) {
        const bool ours = std::any_of(c.held.begin(), c.held.end(), [&](const Held& h) { return h.program == n; });
        theirs_on_the_way = theirs_on_the_way || (!ours && held_in_any(real(), before, n, c.versions));
        if (n == c.expected) break;
      }
      set_transient_program_last(c.last);
      const unsigned long got = register_transient_program(transport, null_service, c.versions);
      Crowd after = transient_crowd(real());
      for (int v = 1; v <= c.versions; ++v) after.erase({got, static_cast<unsigned long>(v), transport->xp_port});
      const auto clean_up = [&] {
        for (const Held& h : mine) pmap_unset_dispatch(h.program, static_cast<unsigned long>(h.version));
        unregister_all(got, c.versions);
      };
      if (got != expected && after != before && run < kRuns) {
        clean_up();
        continue;
      }
      if (expected != c.expected) {
        EXPECT_TRUE(theirs_on_the_way) << std::hex << expected << " instead of " << c.expected;
      }
      EXPECT_EQ(got, expected);
      EXPECT_EQ(transient_program_last(), expected);
      for (int v = 1; v <= c.versions; ++v) {
        EXPECT_EQ(local_port(got, static_cast<unsigned long>(v)), transport->xp_port);
      }
      for (const Held& h : c.held) {
        EXPECT_NE(local_port(h.program, 1), transport->xp_port) << "a number it gave back";
      }
      clean_up();
      break;
    }
  }
  svc_destroy(transport);
}

TEST_P(RpcServices, AnsweringIsLiveAClosedPortIsStale) {
  SVCXPRT* transport = nullptr;
  const int number = register_ver_1_tcp_servers(0, kTransientRequest, null_service, &transport);
  ASSERT_NE(number, -1);
  const unsigned long program = static_cast<unsigned long>(number);
  const unsigned short port = transport->xp_port;
  {
    Serving serving(port, program);
    if (real()) {
      const std::string said = rpcinfo_null_call(program);
      EXPECT_NE(said.find("ready and waiting"), std::string::npos) << said;
    }
    EXPECT_EQ(rpc_registration_is_stale(0, program, 1, port), 0) << "our own port";
    EXPECT_EQ(rpc_registration_is_stale(0, program, 1, 0), 0) << "it answers the null call";
    EXPECT_EQ(unregister_stale_rpc(0, program, 1, 0), 0);
    CLIENT* client = rpc_client_create("127.0.0.1", program, 1);
    ASSERT_NE(client, nullptr);
    const timeval wait = {30, 0};
    EXPECT_EQ(clnt_call(client, NULLPROC, reinterpret_cast<xdrproc_t>(no_data), nullptr,
                        reinterpret_cast<xdrproc_t>(no_data), nullptr, wait),
              RPC_SUCCESS);
    clnt_destroy(client);
  }
  // What a process that died leaves: the registration, and no listener.
  svc_destroy(transport);
  EXPECT_EQ(rpc_registration_is_stale(0, program, 1, 0), 1);
  EXPECT_EQ(unregister_stale_rpc(0, program, 1, 0), 1);
  EXPECT_EQ(local_port(program, 1), 0);
  EXPECT_EQ(rpc_registration_is_stale(0, program, 1, 0), 0) << "nothing registered";
  EXPECT_EQ(rpc_client_create("127.0.0.1", program, 1), nullptr);
  EXPECT_EQ(rpc_client_create("no-such-host.invalid", program, 1), nullptr);
  unregister_program_version(program, 1);  // the number may be another's by now

  // A fixed program number first loses what a dead process left under it.
  const unsigned long fixed = program_number(8);
  ASSERT_EQ(pmap_set_dispatch(fixed, 1, IPPROTO_TCP, 4711), 1);
  EXPECT_EQ(register_ver_1_tcp_servers(0, static_cast<int>(fixed), null_service, &transport),
            static_cast<int>(fixed));
  ASSERT_NE(transport, nullptr);
  EXPECT_EQ(local_port(fixed, 1), transport->xp_port);
  unregister_all(fixed, 1);
  svc_destroy(transport);
  EXPECT_EQ(register_ver_1_rpc(0, static_cast<int>(fixed), 0, null_service, nullptr), -1);
}

// Unregistering removes the portmapper's entry while it is ours, once:
// an entry another process made after ours went stays theirs.
TEST_P(RpcServices, UnregisteringLeavesAnotherProcesssEntry) {
  const unsigned long fixed = program_number(9);
  SVCXPRT* transport = nullptr;
  ASSERT_EQ(register_ver_1_tcp_servers(0, static_cast<int>(fixed), null_service, &transport),
            static_cast<int>(fixed));
  ASSERT_EQ(local_port(fixed, 1), transport->xp_port);
  // Ours went (a portmapper that started again, say) and another took it.
  ASSERT_EQ(pmap_unset_dispatch(fixed, 1), 1);
  ASSERT_EQ(pmap_set_dispatch(fixed, 1, IPPROTO_TCP, 4711), 1);
  unregister_program_version(fixed, 1);
  EXPECT_EQ(local_port(fixed, 1), 4711) << "theirs stays";
  pmap_unset_dispatch(fixed, 1);
  // Still ours, it goes.
  ASSERT_EQ(register_program_version(transport, fixed, 1, null_service), 1);
  ASSERT_EQ(local_port(fixed, 1), transport->xp_port);
  unregister_program_version(fixed, 1);
  EXPECT_EQ(local_port(fixed, 1), 0);
  svc_destroy(transport);
}

// Another process's claim of a number: register_ver_1_tcp_servers ("fixed")
// or a comm mode 2 server's set-up ("mode2"). Prints what it answered.
TEST(RpcClaims, DISABLED_Claim) {
  const auto how = zvt::env_get("ZEL_TEST_CLAIM");
  const auto number = zvt::env_get("ZEL_TEST_CLAIM_NUMBER");
  ASSERT_TRUE(how.has_value() && number.has_value());
  const int program = static_cast<int>(std::stoul(*number));
  int got = 0;
  if (*how == "fixed") {
    SVCXPRT* transport = nullptr;
    got = register_ver_1_tcp_servers(0, program, null_service, &transport);
  } else {
    set_comm_init_check([] { return 1; });
    set_msg_module_mode(2);
    set_msg_module_address(unassigned_loopback_address());
    got = setup_serverside_rpc(0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 1, 2, 3, 4, program, 0);
  }
  std::printf("claimed=%d\n", got);
  std::fflush(stdout);
}

// A number whose VER_1 service another process serves stays that process's
// whichever way a second process claims it; once its holder is gone, the
// comm mode 2 set-up takes it over.
TEST(RpcClaims, ALiveHoldersVersion1EntryStaysItsOwn) {
  if (!rpcbind_answers()) GTEST_SKIP() << "no portmapper answers on 127.0.0.1 (the fixture starts one as root)";
  ASSERT_TRUE(real_portmapper_present());
  const unsigned long fixed = program_number(10);
  SVCXPRT* transport = nullptr;
  ASSERT_EQ(register_ver_1_tcp_servers(0, static_cast<int>(fixed), null_service, &transport), static_cast<int>(fixed));
  const unsigned short port = transport->xp_port;
  const std::string asan = zvt::env_get("ASAN_OPTIONS").value_or("");
  const auto claim = [&](const char* how) {
    const zvt::ChildResult r = zvt::run_child(
        {zvt::self_exe()},
        {"GTEST_FILTER=RpcClaims.DISABLED_Claim", "GTEST_ALSO_RUN_DISABLED_TESTS=1",
         std::string("ZEL_TEST_CLAIM=") + how, "ZEL_TEST_CLAIM_NUMBER=" + std::to_string(fixed),
         "ASAN_OPTIONS=" + (asan.empty() ? "" : asan + ":") + "detect_leaks=0"});
    const auto at = r.out.find("claimed=");
    return at == std::string::npos ? r.out + r.err : r.out.substr(at, r.out.find('\n', at) - at);
  };
  {
    Serving serving(port, fixed);
    const struct {
      const char* how;
      const char* answer;
    } cases[] = {{"fixed", "claimed=-1"}, {"mode2", "claimed=105"}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.how);
      EXPECT_EQ(claim(c.how), c.answer);
      EXPECT_EQ(local_port(fixed, 1), port) << "the live holder's entry stays";
      if (local_port(fixed, 1) != port) {
        pmap_unset_dispatch(fixed, 1);
        pmap_set_dispatch(fixed, 1, IPPROTO_TCP, port);
      }
    }
    // rpcbind names the port of version 2 for version 1 too: no VER_1 holder to ask.
    const unsigned long other = program_number(11);
    ASSERT_EQ(register_program_version(transport, other, 2, null_service), 1);
    EXPECT_EQ(rpc_registration_is_stale(0, other, 1, 0), 0);
    unregister_program_version(other, 2);
  }
  // What a process that died leaves: the entry, and no listener.
  svc_destroy(transport);
  EXPECT_EQ(claim("mode2"), "claimed=1");
  EXPECT_NE(local_port(fixed, 1), port);
  EXPECT_TRUE(rpcbind_holds(fixed, 1));
  pmap_unset_dispatch(fixed, 1);  // the claimant ended without giving it back
  unregister_program_version(fixed, 1);
}

INSTANTIATE_TEST_SUITE_P(Roads, RpcServices, ::testing::Values(Road::rpcbind, Road::registry),
                         [](const ::testing::TestParamInfo<Road>& road) {
                           return road.param == Road::rpcbind ? "Rpcbind" : "Registry";
                         });

}  // namespace
