// The peer table: 100 rows behind checked handles, liveness through the
// peers' message modules, garbage collection, and the address conversions.
#include "zelconn/zel_peer_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "plat/handle.h"
#include "plat/process.h"
#include "plat/time.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_mm_protocol.h"
#include "zelconn/zel_session_manager.h"
#include "zelconn/zel_session_stack.h"
#include "zelconn/zel_xdr_streams.h"
#include "conn_internal.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

namespace {

struct PeerRow {
  int32_t in_use;
  char name[kPeerNameMax + 1];
  int32_t comm_type;
  int32_t peer_type;
  int32_t comm_version;
  int32_t compat_flag;
  int32_t compat_value;
  PeerChannel out_channel;
  PeerChannelAddress out_request_address;
  PeerChannel out_ack_channel;
  PeerChannelAddress mm_address;
  int32_t mm_addr_initialized;
  PeerChannel mm_channel;
  int32_t link_type;
  int32_t link_program;
  peer_handle handle;
  int32_t incarnation;
  Session_Id answered_in;  // the session in which its module last answered us
};

struct PeerTable {
  PeerRow rows[kPeerTableRows];
  int next_free = 0;
  int gc_cursor = 0;
  int add_count = 0;
  int32_t key_counter = 0;
  peer_handle current = kNoPeer;
  peer_handle last_caller = kNoPeer;
  bool has_override = false;
  PeerChannelAddress own_override;
};
PeerTable g_peers;

constexpr ULONGLONG kGcDeadlineMs = 30000;

PeerRow* row_of(peer_handle handle) {
  if (handle.array_index < 0 || handle.array_index >= kPeerTableRows) return nullptr;
  PeerRow& row = g_peers.rows[handle.array_index];
  if (!row.in_use || row.handle.auth_key != handle.auth_key) return nullptr;
  return &row;
}

bool has_msg_module(const PeerRow& row) { return row.peer_type == PEER_TYPE_MM || row.peer_type == PEER_TYPE_MM2; }

void drop_client(PeerChannel& channel) {
  peer_client_destroy(channel.client);
  channel.client = nullptr;
}

void clear_row(PeerRow& row) {
  std::memset(&row, 0, sizeof row);
  row.handle = kNoPeer;
}

// The row's message module, asked whether it is alive: its incarnation, or
// 0 when it does not answer or answers otherwise.
int ask_alive(PeerChannel& channel, int index) {
  if (channel.client == nullptr) {
    zel_comm_log(1, 2, "check_alive", "peer %d's channel is NULL", index);
    return 0;
  }
  const mm_result* result = mm_are_you_alive_1(channel.client);
  if (result == nullptr) {
    drop_client(channel);
    return 0;
  }
  if (result->kind != SM_TYPE_ARE_YOU_ALIVE) {
    zel_comm_log(1, 2, "check_alive", "Unexpected response type %s", sm_type_name(result->kind));
    return 0;
  }
  return result->value;
}

bool dead_or_gone(int index) {
  PeerRow& row = g_peers.rows[index];
  if (!row.in_use) return true;
  if (verify_peer_alive(row.handle, 0)) return false;
  if (row.in_use && !invalidate_peer(row.handle)) zel_comm_log(1, 2, "peerdb_garbage_collect", "error invalidating peer at entry %d\n", index);
  return true;
}

// Frees the first row (from the cursor) of an idle ONC RPC peer of this
// version; a free row met first is taken as it is.
int free_idle_peer(int version) {
  const int start = g_peers.gc_cursor;
  for (int step = 0; step < kPeerTableRows; ++step) {
    const int index = (start + step) % kPeerTableRows;
    PeerRow& row = g_peers.rows[index];
    bool take = !row.in_use;
    if (!take && row.comm_type == PEER_COMM_ONC_RPC && row.comm_version == version &&
        !session_stack_has_peer(row.handle.array_index, row.handle.auth_key)) {
      if (!invalidate_peer(row.handle)) zel_comm_log(1, 2, "peerdb_garbage_collect", "error invalidating peer at entry %d\n", index);
      take = true;
    }
    if (take) {
      g_peers.gc_cursor = (index + 1) % kPeerTableRows;
      return index;
    }
  }
  return -1;
}

char hex_digit(int value) { return "0123456789ABCDEF"[value & 0xF]; }

bool answered_in_session(const PeerRow& row) {
  Session_Id current{};
  return get_current_session(&current) && current.word0 == row.answered_in.word0 &&
         current.word1 == row.answered_in.word1 && current.word2 == row.answered_in.word2 &&
         current.word3 == row.answered_in.word3;
}

int hex_nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int check_alive(peer_handle handle) {
  PeerRow* row = row_of(handle);
  if (row == nullptr) {
    zel_comm_log(1, 2, "check_alive", "get_peer_mm_channel failed on peer %d", handle.array_index);
    return 0;
  }
  return ask_alive(row->mm_channel, handle.array_index);
}

int peer_handle_valid(peer_handle handle) { return row_of(handle) != nullptr ? 1 : 0; }

int peer_slot_in_use(int index) {
  return index >= 0 && index < kPeerTableRows && g_peers.rows[index].in_use ? 1 : 0;
}

int add_peer(const char* name, int comm_type, int comm_version, int link_type, int link_program,
             const PeerChannelAddress& mm_address, int peer_type, peer_handle* out) {
  if (comm_type == PEER_COMM_ONC_RPC && comm_version != 0 &&
      (peer_type == PEER_TYPE_MM || peer_type == PEER_TYPE_MM2)) {
    peer_handle found = kNoPeer;
    if (get_peer_by_mm_address(mm_address, &found) && verify_peer_alive(found, 0)) {
      *out = found;
      return 1;
    }
    *out = kNoPeer;
  }
  if (g_peers.add_count % 5 == 0) peerdb_garbage_collect();
  ++g_peers.add_count;
  int steps = 0;
  while (g_peers.rows[g_peers.next_free].in_use && steps < kPeerTableRows) {
    g_peers.next_free = (g_peers.next_free + 1) % kPeerTableRows;
    ++steps;
  }
  int index = g_peers.next_free;
  if (g_peers.rows[index].in_use) {
    index = peerdb_garbage_collect();
    if (index < 0) {
      conn_log_error("add_peer", "peer table is full");
      return 0;
    }
  }
  PeerRow& row = g_peers.rows[index];
  clear_row(row);
  row.in_use = 1;
  std::snprintf(row.name, sizeof row.name, "%s", name != nullptr ? name : "");
  row.comm_type = comm_type;
  row.comm_version = comm_version;
  row.mm_address = mm_address;
  row.link_type = link_type;
  row.link_program = link_program;
  row.peer_type = peer_type;
  if (g_peers.key_counter == 0) g_peers.key_counter = static_cast<int32_t>(GetCurrentProcessId());
  row.handle = {index, g_peers.key_counter};
  // Wraps only after two thousand million rows; 0 would re-seed.
  g_peers.key_counter = g_peers.key_counter == INT32_MAX ? 1 : g_peers.key_counter + 1;
  if (!set_peer_mm_addr_initialized(row.handle, 1)) {
    clear_row(row);
    return 0;
  }
  g_peers.next_free = (index + 1) % kPeerTableRows;
  g_peers.current = row.handle;
  *out = row.handle;
  return 1;
}

int invalidate_peer(peer_handle handle) {
  PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  switch (row->comm_type) {
    case PEER_COMM_ONC_RPC:
      drop_client(row->out_channel);
      drop_client(row->mm_channel);
      break;
    case PEER_COMM_PIPES: {
      PeerChannel& c = row->out_channel;
      if (c.in.made()) xdrpipe_release(c.in.stream());
      if (c.out.made()) xdrpipe_release(c.out.stream());
      if (c.close_read && c.read_handle != nullptr) CloseHandle(c.read_handle);
      if (c.close_write && c.write_handle != nullptr) CloseHandle(c.write_handle);
      break;
    }
    default: zel_comm_log(1, 2, "invalidate_peer", "Unrecognized comm type %d", row->comm_type);
  }
  clear_row(*row);
  return 1;
}

void note_peer_module_answered(peer_handle handle) {
  PeerRow* row = row_of(handle);
  Session_Id current{};
  if (row != nullptr && get_current_session(&current)) row->answered_in = current;
}

int get_peer_by_mm_address(const PeerChannelAddress& address, peer_handle* out) {
  *out = kNoPeer;
  for (int index = 0; index < kPeerTableRows; ++index) {
    PeerRow& row = g_peers.rows[index];
    if (!row.in_use || !peer_channel_address_match(row.mm_address, address)) continue;
    // A module that has answered us in the session under way is taken as
    // it is: the session's messages go through it anyway.
    if (row.mm_channel.client == nullptr || answered_in_session(row)) {
      *out = row.handle;
      return 1;
    }
    const mm_result* result = mm_are_you_alive_1(row.mm_channel.client);
    if (result != nullptr && result->kind == SM_TYPE_ARE_YOU_ALIVE && result->value > 0) {
      *out = row.handle;
      note_peer_module_answered(row.handle);
      return 1;
    }
    invalidate_peer(row.handle);
  }
  return 0;
}

int find_peer_by_mm_address(const PeerChannelAddress& address, peer_handle* out) {
  *out = kNoPeer;
  for (const PeerRow& row : g_peers.rows) {
    if (row.in_use && peer_channel_address_match(row.mm_address, address)) {
      *out = row.handle;
      return 1;
    }
  }
  return 0;
}

int get_peer_by_req_address(const PeerChannelAddress& address, peer_handle* out) {
  *out = kNoPeer;
  for (const PeerRow& row : g_peers.rows) {
    if (row.in_use && peer_channel_address_match(row.out_request_address, address)) {
      *out = row.handle;
      return 1;
    }
  }
  return 0;
}

int get_compat_peer(peer_handle* out) {
  *out = kNoPeer;
  for (const PeerRow& row : g_peers.rows) {
    if (row.in_use && row.peer_type == PEER_TYPE_COMPAT) {
      *out = row.handle;
      return 1;
    }
  }
  return 0;
}

int next_used_peer(int index, peer_handle* out) {
  *out = kNoPeer;
  for (int i = index < 0 ? 0 : index + 1; i < kPeerTableRows; ++i) {
    if (g_peers.rows[i].in_use) {
      *out = g_peers.rows[i].handle;
      return 1;
    }
  }
  return 0;
}

int set_peer_out_request_address(peer_handle handle, const PeerChannelAddress& address) {
  PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  if (peer_channel_address_match(row->out_request_address, address)) return 1;
  row->out_request_address = address;
  row->out_request_address.address_type = PEER_ADDRESS_ONC_RPC;
  // The cached client talks to the old address.
  if (row->comm_type == PEER_COMM_ONC_RPC) drop_client(row->out_channel);
  return 1;
}

int get_peer_out_request_address(peer_handle handle, PeerChannelAddress* address) {
  const PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  *address = row->out_request_address;
  return 1;
}

int set_peer_out_ack_channel(peer_handle handle, const PeerChannel& channel) {
  PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  row->out_ack_channel = channel;
  return 1;
}

int get_peer_out_ack_channel(peer_handle handle, PeerChannel* channel) {
  const PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  *channel = row->out_ack_channel;
  return 1;
}

int set_peer_mm_address(peer_handle handle, const PeerChannelAddress& address) {
  PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  row->mm_address = address;
  row->mm_address.address_type = PEER_ADDRESS_ONC_RPC;
  return 1;
}

int get_peer_mm_address(peer_handle handle, PeerChannelAddress* address) {
  const PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  *address = row->mm_address;
  return 1;
}

int set_peer_mm_addr_initialized(peer_handle handle, int flag) {
  PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  row->mm_addr_initialized = flag;
  return 1;
}

int get_peer_mm_addr_initialized(peer_handle handle, int* flag) {
  const PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  *flag = row->mm_addr_initialized;
  return 1;
}

int set_peer_out_channel(peer_handle handle, const PeerChannel& channel) {
  PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  row->out_channel = channel;
  return 1;
}

int get_peer_out_channel(peer_handle handle, PeerChannel* channel) {
  PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  if (row->comm_type == PEER_COMM_ONC_RPC) {
    if (row->out_channel.client != nullptr) {
      zel_comm_log(1, 0, "get_peer_out_channel", "returning existing client handle \n");
    } else {
      if (row->out_request_address.address_type == PEER_ADDRESS_UNINITIALIZED) {
        conn_log_error("get_peer_out_channel", "out request address UNINITIALIZED\n");
        return 0;
      }
      row->out_channel.client = peer_client_create(row->out_request_address);
      if (row->out_channel.client == nullptr) {
        zel_comm_log(1, 2, "get_peer_out_channel", "client_create to %s failed",
                     peer_address_text(row->out_request_address));
        return 0;
      }
    }
  }
  *channel = row->out_channel;
  return 1;
}

int set_peer_mm_channel(peer_handle handle, const PeerChannel& channel) {
  PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  row->mm_channel = channel;
  return 1;
}

int get_peer_mm_channel(peer_handle handle, PeerChannel* channel) {
  const PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  *channel = row->mm_channel;
  return 1;
}

int get_peer_type(peer_handle handle, int* type) {
  const PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  *type = row->peer_type;
  return 1;
}

int set_peer_type(peer_handle handle, int type) {
  PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  row->peer_type = type;
  return 1;
}

int peer_has_msg_module(peer_handle handle) {
  const PeerRow* row = row_of(handle);
  return row != nullptr && has_msg_module(*row) ? 1 : 0;
}

int peer_type2_comm_v2(peer_handle handle) {
  const PeerRow* row = row_of(handle);
  return row != nullptr && row->peer_type == PEER_TYPE_MM2 && row->comm_version > 1 ? 1 : 0;
}

int get_peer_comm_type(peer_handle handle, int* type) {
  const PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  *type = row->comm_type;
  return 1;
}

int get_peer_comm_version(peer_handle handle, int* version) {
  const PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  *version = row->comm_version;
  zel_comm_log(1, 0, "get_peer_comm_version", "returning peer version %d", *version);
  return 1;
}

int set_peer_comm_version(peer_handle handle, int version) {
  PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  zel_comm_log(1, 0, "set_peer_comm_version", "resetting comm version from %d to %d", row->comm_version, version);
  row->comm_version = version;
  return 1;
}

int set_peer_compat_info(peer_handle handle, int flag, int value) {
  PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  row->compat_flag = flag;
  row->compat_value = value;
  return 1;
}

int get_peer_compat_info(peer_handle handle, int* flag, int* value) {
  const PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  *flag = row->compat_flag;
  *value = row->compat_value;
  return 1;
}

int set_peer_incarnation_number(peer_handle handle, int incarnation) {
  PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  row->incarnation = incarnation;
  zel_comm_log(1, 0, "set_peer_incarnation_number", "msg module=%s at incarnation = %ld\n",
               peer_address_text(row->mm_address), static_cast<long>(incarnation));
  return 1;
}

int get_peer_incarnation_number(peer_handle handle, int* incarnation) {
  const PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  *incarnation = row->incarnation;
  zel_comm_log(1, 0, "get_peer_incarnation_number", "msg module=%s at incarnation = %ld\n",
               peer_address_text(row->mm_address), static_cast<long>(row->incarnation));
  return 1;
}

int get_peer_name(peer_handle handle, char* name, size_t size) {
  const PeerRow* row = row_of(handle);
  if (row == nullptr || size == 0) return 0;
  std::snprintf(name, size, "%s", row->name);
  return 1;
}

int verify_peer_alive(peer_handle handle, int keep) {
  PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  if (!has_msg_module(*row)) return 1;
  if (!row->mm_addr_initialized) return 0;
  if (row->mm_channel.client == nullptr) {
    row->mm_channel.client = peer_client_create(row->mm_address);
    if (row->mm_channel.client == nullptr) {
      zel_comm_log(1, 2, "verify_peer_alive", "client_create to %s failed", peer_address_text(row->mm_address));
      return 0;
    }
  }
  const int answer = check_alive(handle);
  if (answer == 0) {
    if (!keep) invalidate_peer(handle);
    return 0;
  }
  if (row->incarnation == 0 || row->incarnation == 1 || row->incarnation == answer) {
    if (row->incarnation != answer) set_peer_incarnation_number(handle, answer);
    return 1;
  }
  // The message module was restarted: the peer behind it is another process.
  if (keep) {
    set_peer_incarnation_number(handle, answer);
    return 1;
  }
  invalidate_peer(handle);
  return 0;
}

int resolve_peer_comm_version(peer_handle handle) {
  PeerRow* row = row_of(handle);
  if (row == nullptr) return 0;
  if (row->comm_version != -1) return 1;
  PeerChannel channel;
  if (!get_peer_out_channel(handle, &channel)) {
    set_peer_comm_version(handle, 1);
    return 0;
  }
  if (!has_msg_module(*row) || !row->mm_addr_initialized) {
    set_peer_comm_version(handle, 1);
    return 1;
  }
  int version = 0;
  if (!request_peer_comm_version_2(row->mm_address, &version)) {
    set_peer_comm_version(handle, 1);
    return 0;
  }
  set_peer_comm_version(handle, version);
  return 1;
}

int peerdb_garbage_collect() {
  const ULONGLONG deadline = GetTickCount64() + kGcDeadlineMs;
  const int start = g_peers.gc_cursor;
  int result = -1;
  int step = 0;
  for (; step < kPeerTableRows; ++step) {
    const int index = (start + step) % kPeerTableRows;
    if (dead_or_gone(index) && result < 0) result = index;
    if (result >= 0 && GetTickCount64() > deadline) {
      ++step;
      break;
    }
  }
  g_peers.gc_cursor = (start + step) % kPeerTableRows;
  if (result >= 0) return result;
  result = free_idle_peer(0);
  if (result >= 0) return result;
  return free_idle_peer(1);
}

void reset_all_peers() {
  for (int index = 0; index < kPeerTableRows; ++index) {
    PeerRow& row = g_peers.rows[index];
    if (row.in_use && !invalidate_peer(row.handle))
      zel_comm_log(1, 2, "reset_all_peers", "error invalidating peer at entry %d\n", index);
  }
  g_peers.next_free = 0;
  g_peers.gc_cursor = 0;
  g_peers.key_counter = 0;
  g_peers.current = kNoPeer;
}

int get_handle_to_last_caller(peer_handle* out) {
  SessionStackEntry top;
  if (!session_stack_top(&top)) {
    conn_log_error("get_handle_to_last_caller", "stack error \n");
    return 0;
  }
  *out = {top.peer_index, top.peer_key};
  return 1;
}

void set_last_caller(peer_handle handle) { g_peers.last_caller = handle; }
peer_handle get_last_caller() { return g_peers.last_caller; }
void clear_last_caller() { g_peers.last_caller.array_index = -1; }
peer_handle get_current_peer() { return g_peers.current; }

const char* peer_handle_text(peer_handle handle) {
  static char text[80];
  std::snprintf(text, sizeof text, "\tp_handle\n\t\tarray_index: %d\n\t\tauth_key: %ld\n", handle.array_index,
                static_cast<long>(handle.auth_key));
  return text;
}

int ZelvoConnectIdExtract(peer_handle handle, char* text, size_t size) {
  PeerChannelAddress address;
  if (!get_peer_mm_address(handle, &address)) {
    conn_log_error("ZelvoConnectIdExtract", "Invalid handle");
    return 0;
  }
  return GetIDByZelvoAddress(address, text, size);
}

void own_default_address(PeerChannelAddress* address) {
  if (g_peers.has_override) {
    *address = g_peers.own_override;
    return;
  }
  *address = {};
  address->address_type = PEER_ADDRESS_ONC_RPC;
  address->rpcnum = 399929;
  address->rpcversion = 2;
  const unsigned char loopback[4] = {127, 0, 0, 1};
  std::memcpy(address->netaddr, loopback, sizeof loopback);
  address->netaddr_length = 4;
}

void set_own_address_override(const PeerChannelAddress& address) {
  g_peers.own_override = address;
  g_peers.has_override = true;
}

void clear_own_address_override() { g_peers.has_override = false; }

int peer_address_to_xdr_bytes(const PeerChannelAddress& address, char** buffer, int* length) {
  char* bytes = *buffer;
  if (bytes == nullptr) {
    bytes = new (std::nothrow) char[kPeerAddressXdrBytes];
    if (bytes == nullptr) return 0;
  }
  XDR x;
  xdrmem_create(&x, bytes, kPeerAddressXdrBytes, XDR_ENCODE);
  PeerChannelAddress copy = address;
  const int ok = xdr_PeerChannelAddress(&x, &copy);
  const int used = static_cast<int>(xdr_getpos(&x));
  xdr_destroy(&x);
  if (!ok) {
    if (*buffer == nullptr) delete[] bytes;
    return 0;
  }
  *buffer = bytes;
  *length = used;
  return 1;
}

int peer_address_from_xdr_bytes(const char* buffer, int length, PeerChannelAddress** address) {
  if (buffer == nullptr || length < 0 || length > kPeerAddressXdrBytes) return 0;
  auto* decoded = new (std::nothrow) PeerChannelAddress{};
  if (decoded == nullptr) return 0;
  XDR x;
  xdrmem_create(&x, const_cast<char*>(buffer), static_cast<u_int>(length), XDR_DECODE);
  const int ok = xdr_PeerChannelAddress(&x, decoded);
  xdr_destroy(&x);
  if (!ok) {
    delete decoded;
    return 0;
  }
  *address = decoded;
  return 1;
}

namespace {

const char* const kPropVersion = "_RPC_Peer_address_version";
const char* const kPropType = "_RPC_Peer_channel_address_type";
const char* const kPropNumber = "_RPC_number";
const char* const kPropRpcVersion = "_RPC_version";
const char* const kPropAddress = "_RPC_inetaddr";
const char* const kPropLength = "_RPC_inetaddrlen";

bool read_number(peer_property_get get, void* context, const char* name, int32_t* out) {
  char text[64];
  if (!get(context, name, text, sizeof text)) return false;
  *out = static_cast<int32_t>(std::strtol(text, nullptr, 10));
  return true;
}

}  // namespace

int peer_address_from_properties(peer_property_get get, void* context, PeerChannelAddress** address) {
  PeerChannelAddress parsed{};
  char hex[64];
  if (!read_number(get, context, kPropVersion, &parsed.address_version) ||
      !read_number(get, context, kPropType, &parsed.address_type) ||
      !read_number(get, context, kPropNumber, &parsed.rpcnum) ||
      !read_number(get, context, kPropRpcVersion, &parsed.rpcversion) || !get(context, kPropAddress, hex, sizeof hex))
    return 0;
  if (std::strlen(hex) != 16) return 0;
  for (int i = 0; i < 8; ++i) {
    const int high = hex_nibble(hex[2 * i]);
    const int low = hex_nibble(hex[2 * i + 1]);
    if (high < 0 || low < 0) return 0;
    parsed.netaddr[i] = static_cast<unsigned char>(high << 4 | low);
  }
  read_number(get, context, kPropLength, &parsed.netaddr_length);
  auto* result = new (std::nothrow) PeerChannelAddress(parsed);
  if (result == nullptr) return 0;
  *address = result;
  return 1;
}

int peer_address_to_properties(const PeerChannelAddress& address, peer_property_set set, void* context) {
  char values[6][32];
  std::snprintf(values[0], sizeof values[0], "%d", address.address_version);
  std::snprintf(values[1], sizeof values[1], "%d", address.address_type);
  std::snprintf(values[2], sizeof values[2], "%ld", static_cast<long>(address.rpcnum));
  std::snprintf(values[3], sizeof values[3], "%d", address.rpcversion);
  for (int i = 0; i < 8; ++i) {
    values[4][2 * i] = hex_digit(address.netaddr[i] >> 4);
    values[4][2 * i + 1] = hex_digit(address.netaddr[i]);
  }
  values[4][16] = '\0';
  std::snprintf(values[5], sizeof values[5], "%d", address.netaddr_length);
  const char* const names[6] = {kPropVersion, kPropType, kPropNumber, kPropRpcVersion, kPropAddress, kPropLength};
  for (int i = 0; i < 6; ++i)
    if (!set(context, names[i], values[i])) return 0;
  return 1;
}
