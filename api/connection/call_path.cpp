// The API call path: one call of a client stub through the session engine,
// and the retrying path that serves the peer while it is busy.
#include <cstdlib>
#include <cstring>

#include "coreservices/dbg.h"
#include "plat/env.h"
#include "plat/sysinfo.h"
#include "zelapi/zel_blocking.h"
#include "zelapi/zel_comm_log.h"
#include "zelapi/zel_engine.h"
#include "zelapi/zel_envelopes.h"
#include "zelapi/zel_session_stack.h"

namespace {

constexpr int kLog = 1;
constexpr long kNoTimeoutSeconds = 10000000;
constexpr long kRpcTimeoutSeconds = 2000;

int g_nesting = 0;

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
  zel_comm_log(kLog, 2, name, "invalid type index %d", type_index);
  raise_noncontinuable();
}

}  // namespace

int call_client(int type_index, int function, void* header_record, void* result_record, int allocate) {
  const char* name = "call_client";
  if (get_calls_suppressed()) return 0;
  set_comm_status(COM_SES_SUCCESS);
  auto* header = static_cast<server_to_client_in16*>(header_record);
  auto* result = static_cast<server_to_client_out16*>(result_record);
  zel_comm_log(kLog, 0, name, "Entered, func = %d", header != nullptr ? header->function_code : function);
  stop_on_unknown_product(name, type_index);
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
      zel_comm_log(kLog, 2, name, "get_handle_to_last_caller failed\n");
      set_comm_status(COM_SES_PROTO_ERR);
      return 0;
    }
  }
  int comm_version = -1;
  if (!get_peer_comm_version(peer, &comm_version)) {
    zel_comm_log(kLog, 2, name, "get_peer_comm_version failed");
    set_comm_status(COM_SES_PROTO_ERR);
    return 0;
  }
  if (comm_version == 0 && header != nullptr) {
    std::strncpy(host, own_host_name(), sizeof host - 1);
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
  zel_comm_log(kLog, 0, name, "Entered: type_index %d, func %d", type_index, function);
  set_comm_status(COM_SES_SUCCESS);
  peer_handle last = kNoPeer;
  if (!get_handle_to_last_caller(&last)) {
    int comm_version = -1;
    if (!get_peer_comm_version(get_stored_caller(type_index), &comm_version)) {
      zel_comm_log(kLog, 2, name, "get_peer_comm_version failed");
      set_comm_status(COM_SES_PROTO_ERR);
      return 0;
    }
    if (comm_version == 0) {
      // The reversed call to an older peer needs its reverse connection,
      // which this process does not open.
      zel_comm_log(kLog, 2, name, "reversed call to a version 0 peer is not available");
      set_comm_status(COM_SES_PROTO_ERR);
      return 0;
    }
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
