// One remote call, or one period of serving calls, as a small state
// machine: the session engine, the transports that carry its packets, the
// look for peer input and the service loop, and the API call path on top.
// Main thread only.
#pragma once

#include <cstdint>

#include "zelconn/zel_comm_packet.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_peer_table.h"

struct __rpc_svcxprt;
struct svc_req;

// ---- packets and transports -------------------------------------------------

/// The outcome of one transport exchange: a TRANSP_STATUS_ value and, for a
/// failed client call, the ONC RPC error (status and two details).
struct transport_status {
  int status;
  int reserved;
  int rpc_status;
  int detail1;
  int detail2;
};

constexpr int kChannelDescriptors = 64;

/// Where a packet goes or came from: the client towards the peer, the
/// incoming call still to be answered, or the descriptors input was seen on.
struct comm_channel_block {
  __rpc_client* client;
  __rpc_svcxprt* transport;
  int descriptor_count;
  int descriptors[kChannelDescriptors];
  PeerChannel pipes;  // a pipe peer's streams (their state is shared)
};

/// A packet in flight with what the transport needs besides the wire form.
struct session_packet {
  comm17_packet packet;
  int comm_version;  // of the peer: 0 VER_1, 1 or 2 VER_2_0
  int comm_type;     // PEER_COMM_ONC_RPC or PEER_COMM_PIPES
  comm_channel_block channel;
  int data_received;
  // The peer whose input is awaited, or none: an older-form call from
  // anybody else is refused.
  peer_handle input_peer = kNoPeer;
};

/// A request or deferred reply; the answer's header replaces the packet's.
/// A deferred reply whose acknowledgement times out counts as acknowledged.
void send_data(session_packet* packet, transport_status* status, int timeout_seconds);
/// An acknowledgement or direct reply to the call kept in the channel.
void send_ack(session_packet* packet, transport_status* status);
/// Serves the descriptors of the channel block into the packet.
void receive_data(session_packet* packet, transport_status* status);
/// The dispatch routine of this process's own program, version 2: a call
/// of the current session becomes the receive packet's input; one of
/// another session, or one that does not decode, is refused at once.
void peer_dispatch_sunrpc_VER_2_0(svc_req* request, __rpc_svcxprt* transport);
/// The dispatch routine of the older VER_1 form: server 0 for a calling
/// process's callback service, 1 for a serving process's service.
void peer_dispatch_v1_common(svc_req* request, __rpc_svcxprt* transport, int server);
void peer_dispatch_v1_client(svc_req* request, __rpc_svcxprt* transport);
void peer_dispatch_v1_server(svc_req* request, __rpc_svcxprt* transport);

// ---- the engine --------------------------------------------------------------

enum : int {
  IN_APPN = 0,
  WAIT_INCOMING_REQ = 1,
  WAITING_CALLBACK = 2,
  GOT_RPC_REPLY = 3,
  NEGOTIATE_SESSION = 4,
};

enum : int {
  EPSILON_TRANSITION = 0,
  CALL_SOMEBODY = 1,
  SERVICE_A_CALL = 2,
  TIMED_OUT = 3,
  RPC_SAME_SID = 4,
  CALLBACK_ARRIVED = 5,
  RPC_REPLY_ARRIVED = 6,
  WAIT_FOR_CALLBACK = 7,
  RPC_FAILURE = 8,
  SESSION_ACCEPTED = 9,
  SESSION_REJECTED = 10,
  SESSION_CANCELLED = 11,
  ABANDON_SESSION = 12,
  NO_INPUT = 13,
  CALLBACK_TIMEOUT = 14,
  COMPAT_SESSION = 15,
  INPUT_FAILED = 16,  // set by the engine after an input failure
};

/// The token's name padded to 18 characters, "INVALID_TOKEN     " otherwise.
const char* engine_token_name(int token);

/// Engine statuses beyond the session statuses: an internal failure, and
/// a call that ended while the layer went down.
constexpr int kEngineInternalError = 8;
constexpr int kEngineLayerDown = 9;

struct comm_call_context {
  int token;
  int type_index;
  peer_handle peer;
  int send_timeout;
  int function;
  int version;
  void** header;  // address of the caller's header pointer
  void** result;  // address of the caller's result-descriptor pointer
  long timeout_s, timeout_us;
  int final_call;
  int error;
  long serving_s, serving_us;
  long deadline_s, deadline_us;
  session_packet packet;
  peer_handle input_peer;
  int request_program;
  peer_handle requester;
  int request_function, request_version;
  void* service_input;
  void* service_output;
  service_output_release* output_release;
  peer_handle session_peer;  // array_index -1 when none
  int in_session;
  int starting_token;
  int state;
};

/// One outgoing call; *status is 0 or a COM_SES_ value, 8 when the layer is
/// not up, 9 when the call succeeded but the layer went down meanwhile.
void comm_call(peer_handle peer, int type_index, int function, int version, void** header, void** result,
               long timeout_s, long timeout_us, int* status);
/// The same as a final call: no deferred reply is expected.
void comm_call_final(peer_handle peer, int type_index, int function, int version, void** header,
                     void** result, long timeout_s, long timeout_us, int* status);
/// One serving run; false when the engine failed (the layer is then down).
bool comm_serve_call(long serving_s, long serving_us);
bool engine(comm_call_context* context);

// ---- peer input and the service loop -----------------------------------------

struct comm_input_record {
  int kind;  // 1 an ONC RPC descriptor, 2 a pipe peer
  intptr_t descriptor;
  int ready;
  peer_handle peer;
};

/// The index of one ready record; consecutive calls scan in opposite
/// directions. -1 when none is ready.
int comm_choose_input(int count, comm_input_record* inputs);
/// The number of ready inputs (marked), 0 for none, -1 on failure.
int comm_detect_input(int count, int timeout_ms, comm_input_record* inputs, int* first_ready);
/// Input from peers into the context's token; false on an internal failure.
bool check_input_from_peers(comm_call_context* context);
/// The WAITING_CALLBACK handler.
bool service_loop(comm_call_context* context);
/// Number of this process's service descriptors with input pending.
int check_rpc_fds();
/// Waits up to the poll time for a session request, then serves it.
int app_service_peer_call(long poll_s, long poll_us, long serving_s, long serving_us);
/// Serves peers while the comm layer is up; once told to stop, the
/// process ends (status 0) after the pass that is running.
void serve_while_comm_up();
void serve_while_comm_up_stop();
/// The consecutive NO_INPUT tokens seen in a session so far.
int service_loop_no_input_count();

// ---- the API call path ---------------------------------------------------------

/// One API call to the peer on top of the session stack (or, inside
/// zeld_client, the type index's stored caller). 1, or 0 with the comm status.
int call_client(int type_index, int function, void* header, void* result, int allocate);
/// Takes a call in the place of the peer, for tests: the call's function
/// number, its argument record with the dispatch that marshals it and the
/// result record with its dispatch; answers the comm status (COM_SES_SUCCESS
/// when the reply arrived whole). Null, as in the product: calls go to the peer.
using call_client_seam = int (*)(int function, void* arguments,
                                 zel_record_dispatch argument_dispatch, void* result,
                                 zel_record_dispatch result_dispatch);
void set_call_client_seam(call_client_seam seam);
/// The retrying path: a busy peer is served for up to 5 seconds and asked again.
int zeld_client(int type_index, int function, void* header, void* result, int allocate);
/// The call zeld_client saved for an older stored caller, made from inside
/// that peer's callback (the peer is then the last caller); the outcome of
/// call_client, which zeld_client then answers. 0 when no call waits.
int make_reversed_call();

// ---- the server direction ------------------------------------------------------

/// Outcomes of call_server.
enum : int {
  SERVER_CALL_OK = 1,
  SERVER_CALL_FAILED = 101,
  SERVER_CALL_NOT_REACHED = 102,
  SERVER_CALL_UNKNOWN = 103,
  SERVER_CALL_ABORTED = 104,
  SERVER_CALL_BUSY = 106,
  SERVER_CALL_OTHER = 107,
};
/// One call to a registered server of product type_index (0..2), made
/// under type index + 10 with a client_to_server_in16 header (null: one is
/// made for the call). 1, or 0 with the outcome in call_server_outcome().
int call_server(int type_index, int program, int function, void* header, void* result, int allocate);
int call_server_outcome();
/// Adds the peer of server record server_index of product 1 or 2 again
/// (from its host and program number) and stores it in the server peer
/// table. 1 with *out, or 0.
int readd_rpc_server(int type_index, int server_index, peer_handle* out);

// ---- the peer exit request -----------------------------------------------------

/// Program kPeerExitProgram, version 0, function 3, with no records either
/// way: the receiver drops the peer that sent it.
zel_xdr_proc peer_exit_req_xdr(int function);
zel_xdr_proc peer_exit_reply_xdr(int function);
/// Its service routine: drops the last caller's peer.
int pdm_tell_pdmserver_exit(void* input, service_release_fn release, service_release_context* context,
                            void** output, service_output_release** output_release);
/// Registers the program's generators and service in this process. 1 or 0.
int register_peer_exit_program();
/// Tells the peer that this process leaves it (a final call, 200 s at
/// most), then drops it. The call's status.
int tell_peer_exit(peer_handle peer);
