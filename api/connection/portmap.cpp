// Portmapper dispatch: rpcbind when it answers on this host, the registry
// port table otherwise; the once-per-process probe.
#include "zelconn/zel_portmap.h"

#include <cstdio>
#include <cstring>

#include "conn_internal.h"
#include "coreservices/hostinfo.h"
#include "coreservices/regpmap.h"
#include "plat/process.h"
#include "zelconn/zel_comm_log.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>
#include <rpc/pmap_clnt.h>
#include <rpc/pmap_prot.h>

namespace {

constexpr unsigned long kTestProgram = 391788;

// The test program's version is the process id: probes of processes that
// run at once never meet, and what a dead process left under that version
// is the only registration this probe removes.
unsigned long test_version() { return GetCurrentProcessId(); }

struct ProbeState {
  int answer = -1;  // -1 not probed yet
  bool second_accepted = false;
  int runs = 0;
};
ProbeState g_probe;

sockaddr_in loopback_address() {
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

unsigned short real_getport(const sockaddr_in* address, unsigned long program, unsigned long version,
                            int protocol) {
  sockaddr_in copy = *address;  // pmap_getport writes the portmapper's port into it
  return pmap_getport(&copy, program, version, static_cast<u_int>(protocol));
}

unsigned short local_getport(unsigned long program, unsigned long version, int protocol) {
  const sockaddr_in local = loopback_address();
  return real_getport(&local, program, version, protocol);
}

int rpc_error() { return static_cast<int>(rpc_createerr.cf_stat); }

bool register_test_program(int port) {
  // An earlier process of this id that died between its set and its unset
  // leaves a stale entry that would refuse the set below.
  pmap_unset(kTestProgram, test_version());
  if (!pmap_set(kTestProgram, test_version(), IPPROTO_TCP, port)) {
    std::fprintf(stderr, "pmap_set failed, error = %d\n", rpc_error());
    return false;
  }
  g_probe.second_accepted = pmap_set(kTestProgram, test_version(), IPPROTO_TCP, port + 1) != 0;
  return true;
}

bool check_test_program(int port) {
  const int found = local_getport(kTestProgram, test_version(), IPPROTO_TCP);
  if (found == 0) {
    std::fprintf(stderr, "pmap_getport returned 0, error = %d\n", rpc_error());
    return false;
  }
  if (found != port) {
    std::fprintf(stderr, "pm_is_portmapper_a_portmapper: pmap_getport returned %d, our_port = %d\n", found, port);
    return false;
  }
  if (!pmap_unset(kTestProgram, test_version())) {
    std::fprintf(stderr, "pm_is_portmapper_a_portmapper: pmap_unset failed, error = %d\n", rpc_error());
    return false;
  }
  // rpcbind answers a lookup with any version of the program when the one
  // asked for is gone: another process's port is theirs, not a failed unset.
  const int after = local_getport(kTestProgram, test_version(), IPPROTO_TCP);
  if (after == port) {
    std::fprintf(stderr, "last pmap_getport returned %d\n", after);
    return false;
  }
  return true;
}

}  // namespace

bool pm_is_portmapper_port_busy() { return local_getport(PMAPPROG, PMAPVERS, IPPROTO_UDP) != 0; }

bool pm_is_portmapper_a_portmapper() {
  if (!pm_is_portmapper_port_busy()) return false;
  int socket = -1;
  const int port = zelconn::open_bound_tcp(&socket);
  if (port == 0) {
    std::fprintf(stderr, "pm_is_portmapper_a_portmapper: could not create socket\n");
    return false;
  }
  bool ok = register_test_program(port);
  if (ok) {
    ok = check_test_program(port);
    if (!ok) pmap_unset(kTestProgram, test_version());
  }
  std::fflush(stderr);
  zelconn::close_socket(socket);
  return ok;
}

bool real_portmapper_present() {
  if (g_probe.answer < 0) {
    ++g_probe.runs;
    g_probe.second_accepted = false;
    g_probe.answer = pm_is_portmapper_port_busy() && pm_is_portmapper_a_portmapper() ? 1 : 0;
  }
  return g_probe.answer == 1;
}

bool portmapper_service_running() { return false; }

void pmap_set_probe_answer(int answer) {
  g_probe.answer = answer < 0 ? -1 : answer != 0 ? 1 : 0;
  g_probe.second_accepted = false;
}

int pmap_probe_runs() { return g_probe.runs; }

int pmap_set_dispatch(unsigned long program, unsigned long version, int protocol, int port) {
  if (!real_portmapper_present()) return nt_reg_pmap_set(static_cast<int>(program), static_cast<int>(version), protocol, port);
  // A portmapper that accepts a second registration would overwrite one.
  if (g_probe.second_accepted && local_getport(program, version, protocol) != 0) return 0;
  return pmap_set(program, version, protocol, port) ? 1 : 0;
}

int pmap_unset_dispatch(unsigned long program, unsigned long version) {
  if (!real_portmapper_present()) return nt_reg_pmap_unset(static_cast<int>(program), static_cast<int>(version));
  return pmap_unset(program, version) ? 1 : 0;
}

unsigned short pmap_getport_dispatch(const sockaddr_in* address, unsigned long program, unsigned long version,
                                     int protocol) {
  unsigned short port = 0;
  if (address == nullptr) return 0;
  if (!address_is_this_host(address) || real_portmapper_present()) {
    port = real_getport(address, program, version, protocol);
    zel_comm_log(0, 2, "real_pmap_getport", "port = %d, prognum = %d, ver = %d", port, static_cast<int>(program),
                 static_cast<int>(version));
  } else {
    port = static_cast<unsigned short>(
        nt_reg_pmap_get(static_cast<int>(program), static_cast<int>(version), protocol));
    zel_comm_log(0, 2, "nt_reg_pmap_get", "port = %d, prognum = %d, ver = %d", port, static_cast<int>(program),
                 static_cast<int>(version));
  }
  return port;
}

bool address_is_loopback(const sockaddr_in* address) {
  return address != nullptr && address->sin_family == AF_INET && ntohl(address->sin_addr.s_addr) == INADDR_LOOPBACK;
}

bool address_is_this_host(const sockaddr_in* address) {
  if (address == nullptr) return false;
  if (address_is_loopback(address)) return true;
  if (address->sin_family != AF_INET) return false;
  char own[1025] = {};
  zel_local_address_text(own);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&address->sin_addr.s_addr);
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return own[0] != 0 && std::strcmp(own, text) == 0;
}

bool portmapper_host_reachable(const char* host) {
  if (host == nullptr) return false;
  unsigned char bytes[32];
  if (zel_host_address(host, bytes) != 4) return false;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  std::memcpy(&address.sin_addr.s_addr, bytes, 4);
  rpc_createerr.cf_stat = RPC_SUCCESS;
  if (pmap_getport_dispatch(&address, PMAPPROG, PMAPVERS, IPPROTO_UDP) != 0) return true;
  return rpc_createerr.cf_stat != RPC_PMAPFAILURE;
}
