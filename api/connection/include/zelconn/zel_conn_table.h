// The connection table: one entry per type index (0 the main API, 1 and 2
// two further products, 10 to 12 their callback direction), filled by the
// RPC set-up; and the registry of marshalling and service generators per
// (program, version). Main thread only.
#pragma once

#include <cstdio>

#include "zelconn/zel_peer_table.h"
#include "zelmarshal/zel_xdr.h"

constexpr int kRpcTableEntries = 21;
constexpr int kRpcEntryMagic = 321;
constexpr int kRpcMaxServers = 64;

/// A record dispatcher of an entry: (stream, record, function number).
using zel_record_dispatch = int (*)(XDR* xdrs, void* record, int function);

/// Per-function flags of an entry: a row counts when its number equals its index.
struct rpc_function_flags {
  int function;
  int flags;
};

constexpr int kServerPathMax = 260;

/// A registered server of a product: where it runs, the program that was
/// started for it and its arguments, its program number, the index of the
/// spawned process (0 when none) and the state, the comm type code of its
/// transport (1 ONC RPC, 2 pipes, 0 none).
struct rpc_server_record {
  char host[128];  // UTF-8 host name
  char path[kServerPathMax];
  char arguments[kServerPathMax];
  int program;     // 0: the record is free
  int spawn_index;
  int state;
};

constexpr int kAsyncServers = 6;

enum : int {
  ASYNC_CHANNEL_NONE = 1,
  ASYNC_CHANNEL_SOCKET = 2,
  ASYNC_CHANNEL_DESCRIPTORS = 3,
  ASYNC_CHANNEL_PIPES = 4
};

/// A channel to an asynchronous server: a TCP socket of 127.0.0.1 (kind
/// 2, socket XDR streams), two descriptors (kind 3, standard-I/O XDR
/// streams) or two pipe handles (kind 4, pipe XDR streams).
struct async_channel {
  int kind;
  int listening;  // kind 2: the listening socket, -1 when none
  int socket;     // kind 2: the connected socket, -1 when none
  HANDLE read_handle;
  HANDLE write_handle;
  FILE* read_stream;   // kind 3: over a duplicate of the reading descriptor
  FILE* write_stream;  // kind 3: over a duplicate of the writing descriptor
  ZelXdrRoom in;
  ZelXdrRoom out;
};

/// Where one of the six asynchronous servers can be reached, from a
/// connection text "host:port:program:port2:index".
struct async_connection_record {
  char host[128];
  int port;
  int program;
  int second_port;
  int index;
  async_channel channel;  // kind 0 or 1 while none is open
};

/// The asynchronous connection data of an entry: the connection kind (1
/// none, 2 a TCP socket, 3 two descriptors, 4 two pipe handles), this
/// side's host and program number, and the six servers' records.
struct async_connection_data {
  int kind;
  char host[128];
  int program;
  async_connection_record records[kAsyncServers];
  async_channel channel;  // the entry's own; kind 0 or 1 while none is open
};

struct rpc_table_entry {
  int magic;                 // kRpcEntryMagic once set up
  const void* descriptor;    // the product's callback service table
  int descriptor_value;      // its row count
  zel_record_dispatch api_args;
  zel_record_dispatch api_result;
  zel_record_dispatch callback_args;
  zel_record_dispatch callback_result;
  int api_args_size;         // decoding allocates records of these sizes
  int api_result_size;
  int callback_args_size;
  int callback_result_size;
  int program;               // this side's program number for the product
  int comm_type;             // 1 ONC RPC, 2 pipes, 0 none
  int server_count;          // at most kRpcMaxServers
  int current_server;        // -1 when none
  int ver1_callback_program; // 0 until registered
  async_connection_data async_data;
  int async_mode;
  const rpc_function_flags* function_flags;  // may be null
  rpc_server_record servers[kRpcMaxServers];
};

/// The entry of a type index, or null (logged) above 20.
rpc_table_entry* get_rpc_table_entry16(int type_index);
/// Whether the set-up filled the entry (its magic is 321).
int is_rpc_entry_initialized(int type_index);
int get_rpc_entry_async_flag(int type_index);
/// Sets the asynchronous-mode flag; the old value.
int set_rpc_entry_async_flag(int type_index, int value);
/// Stores the asynchronous connection data of an entry: the kind, the host
/// (at most 127 bytes) and the program number. 1, or 0 when the index or
/// the host does not fit.
int set_rpc_async_connection(int type_index, int kind, const char* host, int program);
/// Tears down the entry of type index 0 when it is set up (its sockets
/// closed, the entry emptied); the session's end.
void rpc_entry_close();
/// Empties every entry. For tests.
void rpc_table_reset();

// ---- Generators -------------------------------------------------------------

/// The release context handed to a service function: program, version,
/// function, data_kind, 0.
struct service_release_context {
  int program;
  int version;
  int function;
  int data_kind;
  int reserved;
};
using service_release_fn = void (*)(void* input, service_release_context* context);
/// Called as (record, output) once the reply has been sent.
struct service_output_release {
  void (*release)(service_output_release* record, void* output);
};
/// A service function: (decoded input, its release function and context,
/// out output record, out output-release record); nonzero on success.
using service_fn = int (*)(void* input, service_release_fn release,
                           service_release_context* context, void** output,
                           service_output_release** output_release);
/// Generators map a function number to its routine, null when unknown.
using xdr_generator = zel_xdr_proc (*)(int function);
using service_generator = service_fn (*)(int function);

constexpr int kGeneratorSlots = 12;

/// 1, or 0 for a null generator, when the (program, version) slot already
/// holds a generator of that kind, or when no slot is free.
int register_xdr_gen_fcn_req(int program, int version, xdr_generator generator);
int register_xdr_gen_fcn_reply(int program, int version, xdr_generator generator);
int register_svc_gen_fcn(int program, int version, service_generator generator);
xdr_generator get_request_xdr_generator(int program, int version);
xdr_generator get_reply_xdr_generator(int program, int version);
/// The service generator, or null after logging "Function not found".
service_generator service_fcn_generator(int program, int version);
/// Registers all three for (program, 0), logging each failure; 1 when all took.
int initialize_comm_app_interface(int program, xdr_generator request, xdr_generator reply,
                                  service_generator service);
/// Empties the registry. For tests.
void generator_registry_reset();

// ---- Product services ---------------------------------------------------------

/// A row of a product's service table (the descriptor of its entry): the
/// routine serving one number with the decoded call header; it answers the
/// result envelope (a *_out16 record), or null when it cannot serve.
struct product_service_row {
  void* (*routine)(void* header);
};

/// The service generator of type index 0..2 on the serving side (it serves
/// callbacks: client_to_server_in16 headers) or the client side (API calls:
/// server_to_client_in16 headers); null for another index. A generator
/// answers the product's service function for a number below the entry's
/// row count (and remembers the number), else null. The service function
/// leaves the input to the output release, calls the row's routine, sets
/// word 1 of the result to the header's function code and hands the header
/// to the output release, which frees it with its envelope routine.
service_generator product_service_generator(int type_index, int client_side);
/// The number the generator selected last; -1 before the first.
int product_service_selected(int type_index, int client_side);
/// Whether the client-side service function of type index 0 is running.
int client_service_running();

// ---- Call state of the calling (main) thread ------------------------------------

/// The COM_SES_* status of the last comm call.
void set_comm_status(int status);
/// 1, with the status in *status.
int get_comm_status(int* status);
/// While nonzero every API call fails at once, leaving the comm status
/// alone; a peer's callback sets it for good. The old value.
int set_calls_suppressed(int value);
int get_calls_suppressed();
/// Whether a call without a last caller may take the stored caller of its
/// type index (set while the retrying call path runs); the old value.
int set_use_stored_caller(int value);
int use_stored_caller();

/// The caller stored for a type index (0..20), which a call without a last
/// caller may fall back to; kNoPeer until set or for another index.
void set_current_caller(peer_handle caller, int type_index);
peer_handle get_stored_caller(int type_index);

// ---- Peers of registered servers ----------------------------------------------

constexpr int kServerPeerTypes = 20;

/// Stores the peer of server record server_index (0..63) of type index
/// (0..19); another index goes to the crash reporter as "invalid index" and
/// stores nothing. 1 when stored.
int RpcServerPeerTableSet(int type_index, int server_index, peer_handle peer);
/// The stored peer, kNoPeer when none or outside the table.
peer_handle rpc_server_peer(int type_index, int server_index);
/// Finds the place of a stored peer: 1 with both indexes, or 0.
int rpc_server_peer_place(peer_handle peer, int* type_index, int* server_index);
/// Whether the peer of the current call is a registered server: 1 with its
/// record's state in *state, else 0. The argument dispatcher hands the state
/// to its decode hook.
int rpc_current_server_state(int* state);
/// Forgets every stored caller and server peer. For tests.
void rpc_callers_reset();
