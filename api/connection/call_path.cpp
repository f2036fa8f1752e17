// The API call path: one call of a client stub through the session engine,
// and the retrying path that serves the peer while it is busy.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "coreservices/dbg.h"
#include "coreservices/hostinfo.h"
#include "plat/env.h"
#include "plat/sysinfo.h"
#include "plat/thread.h"
#include "zelconn/zel_blocking.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_rpc_setup.h"
#include "zelconn/zel_server_records.h"
#include "zelconn/zel_session_manager.h"
#include "zelconn/zel_session_stack.h"

namespace {

constexpr int kCallLog = 1;
constexpr long kNoTimeoutSeconds = 10000000;
constexpr long kRpcTimeoutSeconds = 2000;

int g_nesting = 0;

// The call an older peer is asked to take back from inside a callback of its own.
struct ReversedCall {
  bool pending = false;
  bool done = false;
  int type_index = 0;
  int function = 0;
  void* header = nullptr;
  void* result = nullptr;
  int allocate = 0;
  int outcome = 0;
};
ReversedCall g_reversed;
call_client_seam g_seam = nullptr;

// Read once: the host name sent to older peers.
const char* own_host_name() {
  static char name[256] = {};
  static bool read = false;
  if (!read) {
    DWORD size = sizeof name;
    if (!GetComputerNameA(name, &size)) name[0] = 0;
    read = true;
  }
  return name;
}

long rpc_timeout_seconds() {
  static long seconds = -1;
  if (seconds < 0) {
    char text[32] = {};
    const DWORD n = GetEnvironmentVariableA("RPC_TIMEOUT", text, sizeof text);
    seconds = n > 0 && n < sizeof text ? std::atol(text) : kRpcTimeoutSeconds;
  }
  return seconds;
}

void stop_on_unknown_product(const char* name, int type_index) {
  if (type_index >= 0 && type_index <= 2) return;
  zel_comm_log(kCallLog, 2, name, "invalid type index %d", type_index);
  raise_noncontinuable();
}

// Whether the entry's flag table asks for the function's reply with the acknowledgement.
bool reply_is_flagged(const rpc_table_entry* entry, int function) {
  if (entry->function_flags == nullptr || function < 0) return false;
  const rpc_function_flags& row = entry->function_flags[function];
  return row.function == function && row.flags != 0;
}

// An older peer cannot be called outside a session of its own: it is woken
// through its callback port and a session request in its name is queued
// here; the peer then calls back, and that callback makes the saved call
// (make_reversed_call). Served until then.
int reversed_call(int type_index, int function, void* header, void* result, int allocate) {
  const char* name = "zeld_client";
  g_reversed.done = false;
  if (zeld_peer(get_stored_caller(type_index)) != 0 || !fake_session_request()) {
    int status = COM_SES_SUCCESS;
    get_comm_status(&status);
    if (status == COM_SES_SUCCESS) set_comm_status(COM_SES_PROTO_ERR);
    return 0;
  }
  g_reversed = ReversedCall{true, false, type_index, function, header, result, allocate, 0};
  while (!g_reversed.done) {
    app_service_peer_call(5, 0, 200000, 0);
    // Waiting on would never end: the call is failed instead.
    if (!g_reversed.done && !comm_layer_is_up()) {
      zel_comm_log(kCallLog, 2, name, "comm layer went down before the reversed call");
      set_comm_status(kEngineLayerDown);
      break;
    }
  }
  g_reversed.pending = false;
  return g_reversed.done ? g_reversed.outcome : 0;
}

}  // namespace

int make_reversed_call() {
  if (!g_reversed.pending || g_reversed.done) {
    // Only a call this process saved is made: a peer's unasked callback makes none.
    zel_comm_log(kCallLog, 2, "make_reversed_call", "no reversed call waiting");
    return 0;
  }
  zel_comm_log(kCallLog, 0, "make_reversed_call", "Revtmp_func = %d", g_reversed.function);
  g_reversed.done = true;
  g_reversed.outcome = call_client(g_reversed.type_index, g_reversed.function, g_reversed.header, g_reversed.result,
                                   g_reversed.allocate);
  return g_reversed.outcome;
}

void set_call_client_seam(call_client_seam seam) { g_seam = seam; }

int call_client(int type_index, int function, void* header_record, void* result_record, int allocate) {
  const char* name = "call_client";
  if (get_calls_suppressed()) return 0;
  set_comm_status(COM_SES_SUCCESS);
  auto* header = static_cast<server_to_client_in16*>(header_record);
  auto* result = static_cast<server_to_client_out16*>(result_record);
  zel_comm_log(kCallLog, 0, name, "Entered, func = %d", header != nullptr ? header->function_code : function);
  stop_on_unknown_product(name, type_index);
  // The terminating call ends the main product's asynchronous connections.
  if (type_index == 0 && function == 3) close_async_connection_sockets(0);
  const rpc_table_entry* entry = get_rpc_table_entry16(type_index);
  if (result != nullptr) {
    if (allocate) {
      *result = {};
      // Released with the descriptor's envelope routine, which frees it.
      result->record = std::calloc(1, static_cast<size_t>(entry->api_result_size));
    } else {
      result->error = 0;
    }
  }
  if (g_seam != nullptr) {
    const int status =
        g_seam(function, header != nullptr ? header->record : nullptr, entry->api_args,
               result != nullptr ? result->record : nullptr, entry->api_result);
    set_comm_status(status);
    return status == COM_SES_SUCCESS ? 1 : 0;
  }
  static char empty[1] = {0};
  static char host[256] = {};
  if (header != nullptr) {
    header->host = empty;
    header->program = entry->program;
    header->version = 0;
    header->procedure = 0;
    header->flags = 0;
    header->function_code += type_index << 16;
  }
  peer_handle peer = kNoPeer;
  if (!get_handle_to_last_caller(&peer)) {
    if (use_stored_caller()) {
      peer = get_stored_caller(type_index);
    } else {
      zel_comm_log(kCallLog, 2, name, "get_handle_to_last_caller failed\n");
      set_comm_status(COM_SES_PROTO_ERR);
      return 0;
    }
  }
  int comm_version = -1;
  if (!get_peer_comm_version(peer, &comm_version)) {
    zel_comm_log(kCallLog, 2, name, "get_peer_comm_version failed");
    set_comm_status(COM_SES_PROTO_ERR);
    return 0;
  }
  if (comm_version == 0 && header != nullptr) {
    std::snprintf(host, sizeof host, "%s", own_host_name());
    header->host = host;
    header->version = 1;
    header->procedure = (type_index << 16) + 1;
    header->flags = 0;
  }
  long timeout = kNoTimeoutSeconds;
  int comm_type = 0;
  if (!get_peer_comm_type(peer, &comm_type)) {
    dbg_err_crash(name, "call_client: get_peer_comm_type failed");
  } else if (comm_type == PEER_COMM_ONC_RPC) {
    timeout = rpc_timeout_seconds();
  }
  void* header_pointer = header;
  void* result_pointer = result;
  int status = 0;
  if (type_index == 0 && function == 3) {
    comm_call_final(peer, type_index, function, 0, &header_pointer, &result_pointer, timeout, 0, &status);
    if (status == COM_SES_SUCCESS) invalidate_peer(peer);
  } else {
    comm_call(peer, type_index, function, 0, &header_pointer, &result_pointer, timeout, 0, &status);
  }
  set_comm_status(status);
  return status == COM_SES_SUCCESS ? 1 : 0;
}

int zeld_client(int type_index, int function, void* header, void* result, int allocate) {
  const char* name = "zeld_client";
  zel_comm_log(kCallLog, 0, name, "Entered: type_index %d, func %d", type_index, function);
  set_comm_status(COM_SES_SUCCESS);
  peer_handle last = kNoPeer;
  if (!get_handle_to_last_caller(&last)) {
    int comm_version = -1;
    if (!get_peer_comm_version(get_stored_caller(type_index), &comm_version)) {
      zel_comm_log(kCallLog, 2, name, "get_peer_comm_version failed");
      set_comm_status(COM_SES_PROTO_ERR);
      return 0;
    }
    if (comm_version == 0) return reversed_call(type_index, function, header, result, allocate);
  }
  bool restore_blocking = false;
  if (g_nesting == 0 && run_event_check_hook() != 0) {
    set_blocking_flag(0);
    restore_blocking = true;
  }
  set_use_stored_caller(1);
  ++g_nesting;
  int ok = 0;
  for (;;) {
    ok = call_client(type_index, function, header, result, allocate);
    int status = 0;
    get_comm_status(&status);
    if (status != COM_SES_APPL_ERR) break;
    app_service_peer_call(5, 0, 5, 0);
  }
  if (--g_nesting == 0) {
    if (restore_blocking) set_blocking_flag(1);
    set_use_stored_caller(0);
  }
  return ok;
}

namespace {

int g_server_outcome = SERVER_CALL_OK;

int server_outcome_of(int status) {
  switch (status) {
    case COM_SES_PROTO_ERR:
    case COM_SES_ADDR_ERR: return SERVER_CALL_NOT_REACHED;
    case COM_SES_TRANSP_ERR:
    case kEngineLayerDown: return SERVER_CALL_FAILED;
    case COM_SES_PROC_ERR:
    case COM_SES_TIMEOUT_ERR: return SERVER_CALL_ABORTED;
    case COM_SES_UNKNOWN_ERR: return SERVER_CALL_OK;
    case 10: return SERVER_CALL_UNKNOWN;
    default: return SERVER_CALL_OTHER;
  }
}

// The saved session of the caller comes back after the call.
void restore_session(bool had, const Session_Id& saved) {
  clear_saved_session_id();
  if (had) set_current_session(saved);
  else clear_current_session();
}

}  // namespace

int call_server_outcome() { return g_server_outcome; }

int readd_rpc_server(int type_index, int server_index, peer_handle* out) {
  const char* name = "readd_rpc_server";
  if (type_index != 1 && type_index != 2) {
    dbg_err_crash(name, "readd_rpc_server: unsupported type index");
    return 0;
  }
  const rpc_table_entry* entry = get_rpc_table_entry16(type_index);
  if (server_index < 0 || server_index >= kRpcMaxServers) return 0;
  const rpc_server_record& record = entry->servers[server_index];
  if (record.state != 1) return 0;
  PeerChannelAddress address{};
  address.address_type = PEER_ADDRESS_ONC_RPC;
  address.rpcnum = record.program;
  address.rpcversion = 2;
  if (zel_host_address(record.host, address.netaddr) != 4) {
    zel_comm_log(kCallLog, 2, name, "cannot resolve %s", record.host);
    return 0;
  }
  address.netaddr_length = 4;
  peer_handle peer = kNoPeer;
  if (!add_peer("Zel/Develop", record.state, -1, type_index, record.program, address, PEER_TYPE_MM2, &peer))
    return 0;
  zel_comm_log(kCallLog, 0, name, "added peer with mm rpc number %ld.%d\n", static_cast<long>(record.program),
               address.rpcversion);
  RpcServerPeerTableSet(type_index, server_index, peer);
  *out = peer;
  return 1;
}

int call_server(int type_index, int program, int function, void* header_record, void* result_record,
                int allocate) {
  const char* name = "call_server";
  g_server_outcome = SERVER_CALL_OK;
  auto* header = static_cast<client_to_server_in16*>(header_record);
  zel_comm_log(kCallLog, 0, name, "Entered: request %d, function %d", header != nullptr ? header->function_code : function,
               function);
  if (function == -1) return 1;
  stop_on_unknown_product(name, type_index);
  const int run_as = type_index + 10;
  rpc_table_entry* entry = get_rpc_table_entry16(type_index);
  int server = -1;
  if (program == 401) {
    server = entry->current_server;
  } else {
    for (int i = 0; i < kRpcMaxServers && server < 0; ++i)
      if (entry->servers[i].program == program) server = i;
  }
  if (server < 0 || server >= kRpcMaxServers || entry->servers[server].program == 0) {
    g_server_outcome = SERVER_CALL_NOT_REACHED;
    return 0;
  }
  client_to_server_in16 made{};
  if (header == nullptr) {
    made.function_code = function;
    header = &made;
  }
  header->function = static_cast<uint32_t>(function);
  header->function_code += type_index << 16;
  static char empty[1] = {0};
  header->host = empty;
  header->program = 0;
  header->version = 0;
  header->procedure = 0;
  header->flags = 0;
  auto* result = static_cast<client_to_server_out16*>(result_record);
  if (result != nullptr && allocate) {
    *result = {};
    // Released with the descriptor's envelope routine, which frees it.
    result->record = std::calloc(1, static_cast<size_t>(entry->callback_result_size));
  }
  peer_handle peer = rpc_server_peer(type_index, server);
  int comm_version = -1;
  if (!get_peer_comm_version(peer, &comm_version)) {
    zel_comm_log(kCallLog, 2, name, "get_peer_comm_version failed");
    if (type_index == 0 || !readd_rpc_server(type_index, server, &peer)) return 0;
    zel_comm_log(kCallLog, 1, name, "Retrying after re-adding peer");
    if (!get_peer_comm_version(peer, &comm_version)) return 0;
  }
  long timeout = kNoTimeoutSeconds;
  int comm_type = 0;
  if (!get_peer_comm_type(peer, &comm_type)) {
    dbg_err_crash(name, "call_server: get_peer_comm_type failed");
  } else if (comm_type == PEER_COMM_ONC_RPC) {
    timeout = rpc_timeout_seconds();
  }
  static char own_host[256];
  if (comm_version == 0) {
    // An older server answers through a VER_1 callback service of ours,
    // registered once, under a transient number.
    if (entry->ver1_callback_program == 0 && comm_type == PEER_COMM_ONC_RPC) {
      __rpc_svcxprt* transport = nullptr;
      const int number = register_ver_1_tcp_servers(type_index, kTransientRequest, peer_dispatch_v1_client, &transport);
      if (number == -1) {
        zel_comm_log(kCallLog, 2, name, "register_ver_1_rpc failed.");
        return 0;
      }
      entry->ver1_callback_program = number;
    }
    std::snprintf(own_host, sizeof own_host, "%s", own_host_name());
    header->host = own_host;
    header->program = entry->ver1_callback_program;
    header->version = 1;
    header->procedure = (type_index << 16) + 1;
    header->flags = reply_is_flagged(entry, function) ? 1 : 0;
  }
  Session_Id saved{};
  const bool had_session = get_current_session(&saved);
  // A server other than the peer being served gets a session of its own.
  save_session_id();
  void* header_pointer = header;
  void* result_pointer = result;
  bool readded = false;
  int busy_retries = 0;
  for (;;) {
    int status = 0;
    if (run_as == 10 && function == 3) {
      comm_call_final(peer, run_as, function, 0, &header_pointer, &result_pointer, timeout, 0, &status);
      if (status == COM_SES_SUCCESS) invalidate_peer(peer);
    } else {
      comm_call(peer, run_as, function, 0, &header_pointer, &result_pointer, timeout, 0, &status);
    }
    if (status == COM_SES_SUCCESS) {
      restore_session(had_session, saved);
      return 1;
    }
    if (status == COM_SES_PROTO_ERR && type_index != 0 && !readded) {
      zel_comm_log(kCallLog, 1, name, "Re-adding peer for dead server");
      readded = true;
      if (readd_rpc_server(type_index, server, &peer)) continue;
    }
    if (status == COM_SES_APPL_ERR) {
      if (type_index == 0) continue;
      if (type_index == 2 && busy_retries < 5) {
        Sleep(static_cast<DWORD>(2 << busy_retries));
        ++busy_retries;
        continue;
      }
      g_server_outcome = SERVER_CALL_BUSY;
      restore_session(had_session, saved);
      return 0;
    }
    g_server_outcome = server_outcome_of(status);
    restore_session(had_session, saved);
    return 0;
  }
}
