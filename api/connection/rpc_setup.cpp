// Service registration of the set-up. A version is claimed at the
// portmapper dispatch first and only then added to libtirpc's table without
// its own portmapper call, so that a number held by another process is
// never touched (libtirpc's unregister would remove that process's entry).
#include "zelconn/zel_rpc_setup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "conn_internal.h"
#include "coreservices/dbg.h"
#include "coreservices/hostinfo.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_peer_address.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_portmap.h"
#include "zelmarshal/zel_xdr_dispatch.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>
#include <rpc/pmap_clnt.h>
#include <rpc/pmap_prot.h>

namespace {

constexpr int kStaleCallSeconds = 5;

// The empty record of the null procedure.
int no_data(XDR*, void*) { return 1; }

unsigned long g_transient_last = 0;

// The versions this process added to libtirpc's table, with the port it
// registered them at. libtirpc's svc_unregister removes the portmapper's
// entry of such a version itself, whoever holds it by then.
std::map<std::pair<unsigned long, unsigned long>, unsigned short> g_served;

sockaddr_in loopback_at(unsigned short port) {
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  return a;
}

// Claims (program, version) for transport and adds the dispatch routine.
bool register_version(SVCXPRT* transport, unsigned long program, unsigned long version,
                      rpc_dispatch_fn dispatch) {
  if (pmap_set_dispatch(program, version, IPPROTO_TCP, transport->xp_port) == 0) {
    // The registry table replaces an entry it takes for stale and still
    // reports no registration: what it wrote must not point at a port that
    // does not serve the number.
    const sockaddr_in own = loopback_at(0);
    if (pmap_getport_dispatch(&own, program, version, IPPROTO_TCP) == transport->xp_port) {
      pmap_unset_dispatch(program, version);
    }
    return false;
  }
  if (!svc_register(transport, program, version, dispatch, 0)) {
    pmap_unset_dispatch(program, version);
    return false;
  }
  g_served[{program, version}] = transport->xp_port;
  return true;
}

// The portmapper's entry is removed once, and only while it is still ours:
// a second removal, or one after ours went, takes the entry of another
// process that took the number meanwhile.
void unregister_version(unsigned long program, unsigned long version) {
  const auto served = g_served.find({program, version});
  if (served == g_served.end()) {
    // Not ours in libtirpc's table: what a process before us left.
    pmap_unset_dispatch(program, version);
    return;
  }
  const unsigned short port = served->second;
  g_served.erase(served);
  const sockaddr_in own = loopback_at(0);
  const bool ours = pmap_getport_dispatch(&own, program, version, IPPROTO_TCP) == port;
  if (real_portmapper_present()) {
    if (ours) svc_unregister(program, version);  // removes the entry itself
    return;
  }
  // The registry table holds the entry; libtirpc's removal goes to a
  // portmapper that may answer all the same, with other processes' entries.
  if (!pm_is_portmapper_port_busy()) svc_unregister(program, version);
  if (ours) pmap_unset_dispatch(program, version);
}

// rpcbind answers a lookup with the port of any version of the program, so
// a port it gives may belong to a holder of another version. The registry
// table answers for the version asked only.
bool portmapper_holds(unsigned long program, unsigned long version) {
  if (!real_portmapper_present()) return true;
  sockaddr_in at = loopback_at(PMAPPORT);
  bool held = false;
  pmaplist* all = pmap_getmaps(&at);
  for (const pmaplist* p = all; p != nullptr && !held; p = p->pml_next)
    held = p->pml_map.pm_prog == program && p->pml_map.pm_vers == version && p->pml_map.pm_prot == IPPROTO_TCP;
  xdr_free(reinterpret_cast<xdrproc_t>(xdr_pmaplist_ptr), reinterpret_cast<char*>(&all));
  return held;
}

CLIENT* client_at(sockaddr_in address, unsigned long program, unsigned long version) {
  int socket = RPC_ANYSOCK;
  return clnttcp_create(&address, program, version, &socket, 0, 0);
}

}  // namespace

int register_program_version(SVCXPRT* transport, unsigned long program, unsigned long version,
                             rpc_dispatch_fn dispatch) {
  return register_version(transport, program, version, dispatch) ? 1 : 0;
}

void unregister_program_version(unsigned long program, unsigned long version) {
  unregister_version(program, version);
}

unsigned long transient_program_last() { return g_transient_last; }
void set_transient_program_last(unsigned long number) { g_transient_last = number; }

unsigned long register_transient_program(SVCXPRT* transport, rpc_dispatch_fn dispatch,
                                         int versions) {
  unsigned long start = g_transient_last + 1;
  if (start < kTransientRangeFirst || start > kTransientRangeLast) start = kTransientRangeFirst;
  unsigned long number = start;
  // After the wrap the search never meets 0x40000000 again, so a full
  // circle is counted rather than looked for.
  for (unsigned long tried = 0; tried <= kTransientRangeLast - kTransientRangeFirst; ++tried) {
    int taken = 0;
    while (taken < versions && register_version(transport, number, taken + 1, dispatch)) ++taken;
    if (taken == versions) {
      g_transient_last = number;
      return number;
    }
    for (int v = 1; v <= taken; ++v) unregister_version(number, v);
    number = number == kTransientRangeLast ? kTransientRangeFirst + 1 : number + 1;
  }
  zel_comm_log(0, 2, "register_transient_program", "Unable to register RPC Service");
  return 0;
}

int register_ver_1_rpc(int type_index, int program, int port, rpc_dispatch_fn dispatch,
                       SVCXPRT* transport) {
  zel_comm_log(0, 0, "register_ver_1_rpc", "type index %d, program %d, port %d", type_index, program,
               port);
  if (transport == nullptr) return -1;
  if (program == kTransientRequest) {
    const unsigned long number = register_transient_program(transport, dispatch, 1);
    return number != 0 ? static_cast<int>(number) : -1;
  }
  // Only what a process that is gone left goes: a live holder keeps its number.
  unregister_stale_rpc(type_index, static_cast<unsigned long>(program), 1, port);
  if (!register_version(transport, static_cast<unsigned long>(program), 1, dispatch)) {
    zel_comm_log(0, 2, "register_ver_1_rpc", "unable to register(%x, 1, tcp/tcp6).", program);
    return -1;
  }
  return program;
}

int register_ver_1_tcp_servers(int type_index, int program, rpc_dispatch_fn dispatch,
                               SVCXPRT** transport) {
  *transport = nullptr;
  int socket = -1;
  if (zelconn::open_listening_tcp(&socket) == 0) {
    zel_comm_log(0, 2, "register_ver_1_tcp_servers", "cannot create tcp service.");
    return -1;
  }
  zelconn::serve_records_whole();
  SVCXPRT* tcp = svctcp_create(socket, 0, 0);
  if (tcp == nullptr) {
    zelconn::close_socket(socket);
    zel_comm_log(0, 2, "register_ver_1_tcp_servers", "cannot create tcp service.");
    return -1;
  }
  const int number = register_ver_1_rpc(type_index, program, tcp->xp_port, dispatch, tcp);
  if (number == -1) {
    svc_destroy(tcp);
    return -1;
  }
  *transport = tcp;
  return number;
}

int rpc_registration_is_stale(int type_index, unsigned long program, unsigned long version,
                              int own_port) {
  sockaddr_in own = {};
  zel_get_myaddress(&own);
  const unsigned short port = pmap_getport_dispatch(&own, program, version, IPPROTO_TCP);
  if (port == 0 || port == own_port || !portmapper_holds(program, version)) return 0;
  CLIENT* client = client_at(loopback_at(port), program, version);
  if (client == nullptr) return 1;
  const timeval wait = {kStaleCallSeconds, 0};
  const clnt_stat status =
      clnt_call(client, static_cast<rpcproc_t>(type_index << 16), reinterpret_cast<xdrproc_t>(no_data),
                nullptr, reinterpret_cast<xdrproc_t>(no_data), nullptr, wait);
  clnt_destroy(client);
  return status == RPC_SUCCESS || status == RPC_TIMEDOUT ? 0 : 1;
}

int unregister_stale_rpc(int type_index, unsigned long program, unsigned long version,
                         int own_port) {
  if (rpc_registration_is_stale(type_index, program, version, own_port) == 0) return 0;
  zel_comm_log(0, 1, "unregister_stale_rpc", "removing stale registration %lu.%lu", program, version);
  return pmap_unset_dispatch(program, version);
}

CLIENT* rpc_client_create(const char* host, unsigned long program, unsigned long version) {
  unsigned char bytes[32];
  if (host == nullptr || zel_host_address(host, bytes) != 4) {
    zel_comm_log(0, 2, "rpc_client_create", "can't get host by name %s\n", host != nullptr ? host : "");
    return nullptr;
  }
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  std::memcpy(&address.sin_addr.s_addr, bytes, 4);
  const unsigned short port = pmap_getport_dispatch(&address, program, version, IPPROTO_TCP);
  if (port == 0) {
    zel_comm_log(0, 2, "rpc_client_create", "no port for %lu.%lu on %s", program, version, host);
    return nullptr;
  }
  address.sin_port = htons(port);
  return client_at(address, program, version);
}

void zel_get_myaddress(sockaddr_in* address) {
  // Loopback is what every service here listens on; a host that cannot
  // name an address of its own has no network to speak of.
  unsigned char bytes[32];
  if (zel_local_address(bytes) == 0) {
    std::perror("get_myaddress: btk_gethostbyname");
    std::exit(1);
  }
  *address = loopback_at(PMAPPORT);
}

namespace {

constexpr int kSetupFailed = 105;
constexpr int kAsyncServerRecords = 6;

// The set-up's errors and the communication layer's go to the comm log.
void route_rpc_tools_log() {
  for (int module = 0; module <= 1; ++module) zel_log_status_update(2, module, 2, zel_comm_log_stream(), "rpc_tools", "");
}

void stop_on_unknown_product(int type_index) {
  if (type_index >= 0 && type_index <= 2) return;
  zel_comm_log(0, 2, "rpc_setup", "unknown product number. invoking crash\n");
  raise_noncontinuable();
}

void fill_entry(rpc_table_entry* entry, const void* descriptor, int descriptor_value,
                const zel_record_dispatch (&dispatch)[4], const int (&sizes)[4]) {
  entry->descriptor = descriptor;
  entry->descriptor_value = descriptor_value;
  entry->api_args = dispatch[0];
  entry->api_result = dispatch[1];
  entry->callback_args = dispatch[2];
  entry->callback_result = dispatch[3];
  entry->api_args_size = sizes[0];
  entry->api_result_size = sizes[1];
  entry->callback_args_size = sizes[2];
  entry->callback_result_size = sizes[3];
  entry->magic = kRpcEntryMagic;
}

// A second set-up finds its routines registered already; that is no failure.
void register_envelopes(int program, bool api_side, service_generator service) {
  const xdr_generator request = api_side ? xdr_server_to_client_in16top : xdr_client_to_server_in16top;
  const xdr_generator reply = api_side ? xdr_server_to_client_out16top : xdr_client_to_server_out16top;
  if (get_request_xdr_generator(program, 0) == nullptr) register_xdr_gen_fcn_req(program, 0, request);
  if (get_reply_xdr_generator(program, 0) == nullptr) register_xdr_gen_fcn_reply(program, 0, reply);
  if (service != nullptr) register_svc_gen_fcn(program, 0, service);
}

bool msg_module_in_use() { return get_msg_module_mode() != 3; }

}  // namespace

int comm_type_of_transport(int transport_choice) {
  if (transport_choice == 0) return 1;
  if (transport_choice == 1) return 2;
  return 0;
}

int setup_serverside_rpc(int type_index, const void* descriptor, int descriptor_value,
                         zel_record_dispatch api_args, zel_record_dispatch api_result,
                         zel_record_dispatch callback_args, zel_record_dispatch callback_result,
                         int api_args_size, int api_result_size, int callback_args_size,
                         int callback_result_size, int program, int transport_choice) {
  route_rpc_tools_log();
  stop_on_unknown_product(type_index);
  // Arguments from a registered server reach the decode hook with its state.
  zel_api_set_server_state_lookup(rpc_current_server_state);
  // A layer already up keeps its addresses: they name the services that run.
  if (transport_choice != 1 && program != kTransientRequest && comm_layer_is_up() == 0) {
    PeerChannelAddress address = unassigned_loopback_address();
    address.rpcnum = program;
    if (msg_module_in_use()) {
      set_msg_module_address(address);
    } else {
      unregister_stale_rpc(type_index, static_cast<unsigned long>(static_cast<uint32_t>(program)), 2, 0);
      set_own_callback_address(address);
    }
  }
  if (run_comm_init_check() == 0) return kSetupFailed;
  int number = program;
  if (transport_choice != 1)
    number = msg_module_in_use() ? get_msg_module_address().rpcnum : get_own_callback_address().rpcnum;
  if (get_msg_module_mode() == 2 && comm_type_of_transport(transport_choice) == PEER_COMM_ONC_RPC) {
    // Older clients call in over VER_1, without a session request first.
    // An earlier service of ours under the number goes; another process's
    // goes only when its holder is gone (register_ver_1_rpc asks it).
    const unsigned long v1_program = static_cast<uint32_t>(number);
    if (g_served.count({v1_program, 1}) != 0) unregister_version(v1_program, 1);
    SVCXPRT* transport = nullptr;
    number = register_ver_1_tcp_servers(type_index, number, peer_dispatch_v1_server, &transport);
    if (number == -1) return kSetupFailed;
  }
  const zel_record_dispatch dispatch[4] = {api_args, api_result, callback_args, callback_result};
  const int sizes[4] = {api_args_size, api_result_size, callback_args_size, callback_result_size};
  const int indexes[2] = {type_index, type_index + 10};
  for (int index : indexes) {
    rpc_table_entry* entry = get_rpc_table_entry16(index);
    fill_entry(entry, descriptor, descriptor_value, dispatch, sizes);
    entry->comm_type = comm_type_of_transport(transport_choice);
    entry->program = number;
  }
  register_envelopes(type_index + 10, false, product_service_generator(type_index, 0));
  register_envelopes(type_index, true, nullptr);
  return 1;
}

int setup_clientside_rpc(int type_index, const void* descriptor, int descriptor_value,
                         zel_record_dispatch api_args, zel_record_dispatch api_result,
                         zel_record_dispatch callback_args, zel_record_dispatch callback_result,
                         int api_args_size, int api_result_size, int callback_args_size,
                         int callback_result_size, const rpc_function_flags* function_flags) {
  route_rpc_tools_log();
  stop_on_unknown_product(type_index);
  if (run_comm_init_check() == 0) {
    std::fprintf(stderr, "ERROR: could not initialize commn layer \n");
    return 0;
  }
  rpc_table_entry* entry = get_rpc_table_entry16(type_index);
  const zel_record_dispatch dispatch[4] = {api_args, api_result, callback_args, callback_result};
  const int sizes[4] = {api_args_size, api_result_size, callback_args_size, callback_result_size};
  fill_entry(entry, descriptor, descriptor_value, dispatch, sizes);
  entry->function_flags = function_flags;
  entry->server_count = 0;
  entry->program = msg_module_in_use() ? get_msg_module_address().rpcnum : 0;
  // The API side of products 0 and 1 serves calls of its own.
  register_envelopes(type_index, true, type_index < 2 ? product_service_generator(type_index, 1) : nullptr);
  register_envelopes(type_index + 10, false, nullptr);
  if (type_index == 0) entry->server_count = kAsyncServerRecords;
  return 1;
}
