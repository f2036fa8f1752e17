// The table of the 100 peers the connection runtime talks to, reached only
// through checked handles; the liveness and incarnation of peers that have
// a message module; the last caller and the current peer; and the
// conversions of a peer address (XDR bytes, string properties, the own
// default address). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plat/types.h"
#include "zelapi/zel_peer_handle.h"
#include "zelconn/zel_peer_address.h"
#include "zelmarshal/zel_xdr.h"

struct __rpc_client;

constexpr int kPeerTableRows = 100;
constexpr int kPeerNameMax = 127;

constexpr peer_handle kNoPeer = {-1, -1};

// Communication types.
enum : int { PEER_COMM_ONC_RPC = 1, PEER_COMM_PIPES = 2 };
// Peer types: 1 and 2 have a message module; 5 is a compatibility peer.
enum : int { PEER_TYPE_MM = 1, PEER_TYPE_MM2 = 2, PEER_TYPE_COMPAT = 5 };

/// A channel towards a peer. ONC RPC: the client (made on demand). Pipes:
/// the two handles, whether the row closes each when dropped, and the
/// decoding and encoding streams.
struct PeerChannel {
  __rpc_client* client;
  HANDLE read_handle;
  HANDLE write_handle;
  int32_t close_read;
  int32_t close_write;
  ZelXdrRoom in;
  ZelXdrRoom out;
};

/// Finds the peer by its message-module address (ONC RPC peers with a
/// message module and a known or unknown version) when it is alive and
/// unchanged, else adds a row. 1 with *out; 0 when no row can be freed.
int add_peer(const char* name, int comm_type, int comm_version, int link_type, int link_program,
             const PeerChannelAddress& mm_address, int peer_type, peer_handle* out);
/// Closes the row's channels and frees it. 0 for a bad handle.
int invalidate_peer(peer_handle handle);
int peer_handle_valid(peer_handle handle);
/// The first used row whose message-module address matches and whose module
/// still answers (rows whose module does not are dropped); a module that
/// has answered in the current session is not asked again.
int get_peer_by_mm_address(const PeerChannelAddress& address, peer_handle* out);
/// The first used row whose message-module address matches, without asking
/// its module (for a row whose module has just answered).
int find_peer_by_mm_address(const PeerChannelAddress& address, peer_handle* out);
/// The peer's module has answered us under the current session.
void note_peer_module_answered(peer_handle handle);
int get_peer_by_req_address(const PeerChannelAddress& address, peer_handle* out);
int get_compat_peer(peer_handle* out);
/// The first used row after index.
int next_used_peer(int index, peer_handle* out);
int peer_slot_in_use(int index);

// Accessors: 1, or 0 for a bad handle (nothing changed).
/// Storing a different address forces type ONC RPC and drops the cached client.
int set_peer_out_request_address(peer_handle handle, const PeerChannelAddress& address);
int get_peer_out_request_address(peer_handle handle, PeerChannelAddress* address);
int set_peer_out_ack_channel(peer_handle handle, const PeerChannel& channel);
int get_peer_out_ack_channel(peer_handle handle, PeerChannel* channel);
/// Forces type ONC RPC.
int set_peer_mm_address(peer_handle handle, const PeerChannelAddress& address);
int get_peer_mm_address(peer_handle handle, PeerChannelAddress* address);
int set_peer_mm_addr_initialized(peer_handle handle, int flag);
int get_peer_mm_addr_initialized(peer_handle handle, int* flag);
int set_peer_out_channel(peer_handle handle, const PeerChannel& channel);
/// ONC RPC: the cached client, else one made from the out request address
/// and cached (0 when that address is uninitialized or unreachable).
int get_peer_out_channel(peer_handle handle, PeerChannel* channel);
int set_peer_mm_channel(peer_handle handle, const PeerChannel& channel);
int get_peer_mm_channel(peer_handle handle, PeerChannel* channel);
int get_peer_type(peer_handle handle, int* type);
int set_peer_type(peer_handle handle, int type);
/// Peer type 1 or 2 (0 also for a bad handle).
int peer_has_msg_module(peer_handle handle);
/// Peer type 2 with comm version above 1.
int peer_type2_comm_v2(peer_handle handle);
int get_peer_comm_type(peer_handle handle, int* type);
int get_peer_comm_version(peer_handle handle, int* version);
int set_peer_comm_version(peer_handle handle, int version);
int set_peer_compat_info(peer_handle handle, int flag, int value);
int get_peer_compat_info(peer_handle handle, int* flag, int* value);
int set_peer_incarnation_number(peer_handle handle, int incarnation);
int get_peer_incarnation_number(peer_handle handle, int* incarnation);
/// The row's name (at most 127 characters).
int get_peer_name(peer_handle handle, char* name, size_t size);

/// 1 when the peer has no message module, or its module answers with the
/// incarnation seen before (or the first one). A dead module, or a changed
/// incarnation without keep, drops the row and gives 0; with keep a changed
/// incarnation is stored.
int verify_peer_alive(peer_handle handle, int keep);
/// The incarnation number the peer's message module answers through the
/// row's client, 0 when not alive or not asked (no client, bad handle).
int check_alive(peer_handle handle);
/// Asks the peer's message module for its comm version when unknown (-1);
/// 1 when known afterwards, 0 (version set to 1) on failure.
int resolve_peer_comm_version(peer_handle handle);
/// A free row (freeing dead peers first, then an idle peer of version 0,
/// then of version 1), or -1.
int peerdb_garbage_collect();
/// Drops every row and restarts the cursors and the key counter.
void reset_all_peers();

/// The peer of the request on top of the session stack.
int get_handle_to_last_caller(peer_handle* out);
void set_last_caller(peer_handle handle);
peer_handle get_last_caller();
void clear_last_caller();
/// The handle of the row added last.
peer_handle get_current_peer();
/// "\tp_handle\n\t\tarray_index: %d\n\t\tauth_key: %ld\n" in a static buffer.
const char* peer_handle_text(peer_handle handle);

/// The address id text of the peer's message-module address into text of
/// `size` bytes; 0 with "Invalid handle" for a bad handle.
int ZelvoConnectIdExtract(peer_handle handle, char* text, size_t size);

/// The override when set, else version 0, type ONC RPC, program 399929,
/// version 2, 127.0.0.1 (services listen on loopback only).
void own_default_address(PeerChannelAddress* address);
void set_own_address_override(const PeerChannelAddress& address);
void clear_own_address_override();

constexpr int kPeerAddressXdrBytes = 520;
/// Encodes into *buffer (allocated with new[] of 520 bytes when null); the
/// encoded length goes to *length. 1, or 0.
int peer_address_to_xdr_bytes(const PeerChannelAddress& address, char** buffer, int* length);
/// Decodes into a new address (operator new). 1, or 0 with nothing.
int peer_address_from_xdr_bytes(const char* buffer, int length, PeerChannelAddress** address);

/// Reads a property into out (room for size bytes): 1 when present.
using peer_property_get = int (*)(void* context, const char* name, char* out, size_t size);
/// Stores a property: 1, or 0 when refused.
using peer_property_set = int (*)(void* context, const char* name, const char* value);
/// Reads the six address properties into a new address (operator new).
/// 0 when any but the length is missing or the address digits are bad.
int peer_address_from_properties(peer_property_get get, void* context, PeerChannelAddress** address);
/// Writes the six properties, stopping at the first one refused. 1, or 0.
int peer_address_to_properties(const PeerChannelAddress& address, peer_property_set set, void* context);
