// The static connection table and the generator registry. Both are filled
// once by the set-up and read by the transports; the type index of an entry
// comes from the wire, so every public accessor checks it.
#include <cstdlib>
#include <cstring>

#include "coreservices/dbg.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_server_records.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

namespace {

rpc_table_entry g_rpc_table[kRpcTableEntries];

struct generator_slot {
  int used;
  int program;
  int version;
  xdr_generator request;
  xdr_generator reply;
  service_generator service;
};

generator_slot g_generators[kGeneratorSlots];

generator_slot* find_slot(int program, int version) {
  for (generator_slot& s : g_generators) {
    if (s.used != 0 && s.program == program && s.version == version) return &s;
  }
  return nullptr;
}

// The slot of (program, version), taking the first free one when there is none.
generator_slot* slot_for(int program, int version) {
  if (generator_slot* s = find_slot(program, version)) return s;
  for (generator_slot& s : g_generators) {
    if (s.used == 0) {
      s = generator_slot{1, program, version, nullptr, nullptr, nullptr};
      return &s;
    }
  }
  return nullptr;
}

template <typename Generator>
int register_into(int program, int version, Generator generator_slot::*kind,
                  Generator generator) {
  if (generator == nullptr) return 0;
  generator_slot* s = slot_for(program, version);
  if (s == nullptr || s->*kind != nullptr) return 0;
  s->*kind = generator;
  return 1;
}

}  // namespace

rpc_table_entry* get_rpc_table_entry16(int type_index) {
  if (type_index < 0 || type_index >= kRpcTableEntries) {
    dbg_order_debug_msg("get_rpc_table_entry16", "get_rpc_table_entry16: type index too large %d\n",
                        type_index);
    zel_comm_log(0, 2, "get_rpc_table_entry16", "type index too large %d", type_index);
    return nullptr;
  }
  return &g_rpc_table[type_index];
}

int is_rpc_entry_initialized(int type_index) {
  const rpc_table_entry* e = get_rpc_table_entry16(type_index);
  return e != nullptr && e->magic == kRpcEntryMagic ? 1 : 0;
}

int set_rpc_async_connection(int type_index, int kind, const char* host, int program) {
  rpc_table_entry* e = get_rpc_table_entry16(type_index);
  const size_t n = host != nullptr ? std::strlen(host) : 0;
  if (e == nullptr || n >= sizeof e->async_data.host) return 0;
  e->async_data.kind = kind;
  std::memcpy(e->async_data.host, host != nullptr ? host : "", n);
  e->async_data.host[n] = 0;
  e->async_data.program = program;
  return 1;
}

int get_rpc_entry_async_flag(int type_index) {
  const rpc_table_entry* e = get_rpc_table_entry16(type_index);
  return e != nullptr ? e->async_mode : 0;
}

int set_rpc_entry_async_flag(int type_index, int value) {
  rpc_table_entry* e = get_rpc_table_entry16(type_index);
  if (e == nullptr) return 0;
  const int old = e->async_mode;
  e->async_mode = value;
  return old;
}

void rpc_entry_close() {
  if (g_rpc_table[0].magic != kRpcEntryMagic) return;
  close_async_connection_sockets(0);
  close_entry_pipe_sockets(0);
  std::memset(&g_rpc_table[0], 0, sizeof g_rpc_table[0]);
}

void rpc_table_reset() { std::memset(g_rpc_table, 0, sizeof g_rpc_table); }

int register_xdr_gen_fcn_req(int program, int version, xdr_generator generator) {
  return register_into(program, version, &generator_slot::request, generator);
}

int register_xdr_gen_fcn_reply(int program, int version, xdr_generator generator) {
  return register_into(program, version, &generator_slot::reply, generator);
}

int register_svc_gen_fcn(int program, int version, service_generator generator) {
  return register_into(program, version, &generator_slot::service, generator);
}

xdr_generator get_request_xdr_generator(int program, int version) {
  const generator_slot* s = find_slot(program, version);
  return s != nullptr ? s->request : nullptr;
}

xdr_generator get_reply_xdr_generator(int program, int version) {
  const generator_slot* s = find_slot(program, version);
  return s != nullptr ? s->reply : nullptr;
}

service_generator service_fcn_generator(int program, int version) {
  const generator_slot* s = find_slot(program, version);
  if (s == nullptr || s->service == nullptr) {
    zel_comm_log(1, 2, "service_fcn_generator", "Function not found \n");
    return nullptr;
  }
  return s->service;
}

int initialize_comm_app_interface(int program, xdr_generator request, xdr_generator reply,
                                  service_generator service) {
  int ok = 1;
  if (register_xdr_gen_fcn_req(program, 0, request) == 0) {
    zel_comm_log(1, 2, "initialize_comm_app_interface", "register_xdr_gen_fcn_req failed");
    ok = 0;
  }
  if (register_xdr_gen_fcn_reply(program, 0, reply) == 0) {
    zel_comm_log(1, 2, "initialize_comm_app_interface", "register_xdr_gen_fcn_reply failed");
    ok = 0;
  }
  if (register_svc_gen_fcn(program, 0, service) == 0) {
    zel_comm_log(1, 2, "initialize_comm_app_interface", "register_svc_gen_fcn failed");
    ok = 0;
  }
  return ok;
}

void generator_registry_reset() { std::memset(g_generators, 0, sizeof g_generators); }

// ---- Product services ---------------------------------------------------------

namespace {

int g_selected[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
int g_client_in_service = 0;

// The header handed on with the output, freed once the reply is out.
struct header_release {
  service_output_release base;
  void* header;
  int client_side;
};

void release_header(service_output_release* record, void*) {
  auto* r = reinterpret_cast<header_release*>(record);
  XDR x{};
  x.x_op = XDR_FREE;
  if (r->client_side != 0) {
    xdr_server_to_client_in16(&x, &r->header);
  } else {
    xdr_client_to_server_in16(&x, &r->header);
  }
  std::free(r);
}

template <int T, int Client>
int product_service(void* input, service_release_fn release, service_release_context* context,
                    void** output, service_output_release** output_release) {
  const rpc_table_entry* e = get_rpc_table_entry16(T);
  const int n = g_selected[T][Client];
  if (input == nullptr || e->descriptor == nullptr || n < 0 || n >= e->descriptor_value) return 0;
  // The input lives on until the reply is sent.
  if (release != nullptr) release(nullptr, context);
  const auto* rows = static_cast<const product_service_row*>(e->descriptor);
  if (rows[n].routine == nullptr) return 0;
  auto* keep = static_cast<header_release*>(std::calloc(1, sizeof(header_release)));
  if (keep == nullptr) return 0;
  const int was_in_service = g_client_in_service;
  if (T == 0 && Client != 0) g_client_in_service = 1;
  void* result = rows[n].routine(input);
  g_client_in_service = was_in_service;
  if (result == nullptr) {
    std::free(keep);
    return 0;
  }
  // Both header kinds carry the function code in word 5, both results in word 1.
  static_cast<server_to_client_out16*>(result)->function_code =
      static_cast<server_to_client_in16*>(input)->function_code;
  keep->base.release = release_header;
  keep->header = input;
  keep->client_side = Client;
  *output = result;
  *output_release = &keep->base;
  return 1;
}

template <int T, int Client>
service_fn product_generator(int function) {
  const rpc_table_entry* e = get_rpc_table_entry16(T);
  if (function < 0 || function >= e->descriptor_value) return nullptr;
  g_selected[T][Client] = function;
  return product_service<T, Client>;
}

constexpr service_generator kProductGenerators[3][2] = {
    {product_generator<0, 0>, product_generator<0, 1>},
    {product_generator<1, 0>, product_generator<1, 1>},
    {product_generator<2, 0>, product_generator<2, 1>},
};

}  // namespace

service_generator product_service_generator(int type_index, int client_side) {
  if (type_index < 0 || type_index > 2) return nullptr;
  return kProductGenerators[type_index][client_side != 0 ? 1 : 0];
}

int product_service_selected(int type_index, int client_side) {
  if (type_index < 0 || type_index > 2) return -1;
  return g_selected[type_index][client_side != 0 ? 1 : 0];
}

int client_service_running() { return g_client_in_service; }

// ---- Call state ------------------------------------------------------------------

namespace {
int g_comm_status = 0;
int g_calls_suppressed = 0;
int g_use_stored_caller = 0;
}  // namespace

void set_comm_status(int status) { g_comm_status = status; }

int get_comm_status(int* status) {
  *status = g_comm_status;
  return 1;
}

int set_calls_suppressed(int value) {
  const int old = g_calls_suppressed;
  g_calls_suppressed = value;
  return old;
}

int get_calls_suppressed() { return g_calls_suppressed; }

int set_use_stored_caller(int value) {
  const int old = g_use_stored_caller;
  g_use_stored_caller = value;
  return old;
}

int use_stored_caller() { return g_use_stored_caller; }

// ---- Stored callers and server peers -------------------------------------------

namespace {

// A stored peer; none until set.
struct peer_slot {
  peer_handle peer = kNoPeer;
};

peer_slot g_stored_callers[kRpcTableEntries];
peer_slot g_server_peers[kServerPeerTypes][kRpcMaxServers];

bool same_peer(peer_handle a, peer_handle b) {
  return a.array_index == b.array_index && a.auth_key == b.auth_key;
}

}  // namespace

void rpc_callers_reset() {
  for (peer_slot& h : g_stored_callers) h = peer_slot{};
  for (auto& row : g_server_peers) {
    for (peer_slot& h : row) h = peer_slot{};
  }
}

void set_current_caller(peer_handle caller, int type_index) {
  if (type_index < 0 || type_index >= kRpcTableEntries) return;
  g_stored_callers[type_index].peer = caller;
}

peer_handle get_stored_caller(int type_index) {
  if (type_index < 0 || type_index >= kRpcTableEntries) return kNoPeer;
  return g_stored_callers[type_index].peer;
}

int RpcServerPeerTableSet(int type_index, int server_index, peer_handle peer) {
  if (type_index < 0 || type_index >= kServerPeerTypes || server_index < 0 ||
      server_index >= kRpcMaxServers) {
    dbg_err_crash("RpcServerPeerTableSet", "invalid index");
    return 0;
  }
  g_server_peers[type_index][server_index].peer = peer;
  return 1;
}

peer_handle rpc_server_peer(int type_index, int server_index) {
  if (type_index < 0 || type_index >= kServerPeerTypes || server_index < 0 ||
      server_index >= kRpcMaxServers) {
    return kNoPeer;
  }
  return g_server_peers[type_index][server_index].peer;
}

int rpc_server_peer_place(peer_handle peer, int* type_index, int* server_index) {
  if (peer.array_index < 0) return 0;
  for (int t = 0; t < kServerPeerTypes; ++t) {
    for (int s = 0; s < kRpcMaxServers; ++s) {
      if (same_peer(g_server_peers[t][s].peer, peer)) {
        *type_index = t;
        *server_index = s;
        return 1;
      }
    }
  }
  return 0;
}

int rpc_current_server_state(int* state) {
  int type_index = 0;
  int server_index = 0;
  if (rpc_server_peer_place(get_last_caller(), &type_index, &server_index) == 0) return 0;
  const rpc_table_entry* entry = get_rpc_table_entry16(type_index);
  if (entry == nullptr) return 0;
  *state = entry->servers[server_index].state;
  return 1;
}
