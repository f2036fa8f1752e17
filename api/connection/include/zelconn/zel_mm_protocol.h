// The message module's remote procedures: the argument and result records,
// their XDR routines, the twelve client routines and the names log lines
// print. The message module and its clients speak this; zel_comm_msg
// serves it.
#pragma once

#include "zelconn/zel_peer_xdr.h"

struct __rpc_client;

// Kinds of the argument record (and of the result the procedure answers).
enum : int {
  SM_TYPE_NULL = 0,
  SM_TYPE_MESSAGE = 1,
  SM_TYPE_ARE_YOU_ALIVE = 2,
  SM_TYPE_GET_NEXT = 3,
  SM_TYPE_GET_NEXT_SESSION = 4,
  SM_TYPE_PEEK_REQUESTS = 5,
  SM_TYPE_DELETE = 6,
  SM_TYPE_INITIALIZE = 7,
  SM_TYPE_ERROR = 8,
  SM_TYPE_SHUTDOWN = 9,
  SM_TYPE_GET_VERSION = 10,
  SM_TYPE_GET_VERSION_2 = 11,
  SM_TYPE_GET_NEXT_REQUEST_ID = 12,
};

// Kinds of session message.
enum : int {
  SM_MSG_NULL = 0,
  SM_MSG_REQUEST = 1,
  SM_MSG_ACCEPT = 2,
  SM_MSG_REJECT = 3,
  SM_MSG_CANCEL = 4,
  SM_MSG_ABORT = 5,
};

// Procedure numbers of the message module.
enum : int {
  MM_PROC_MESSAGE = 1,
  MM_PROC_ARE_YOU_ALIVE = 2,
  MM_PROC_GET_NEXT = 3,
  MM_PROC_GET_NEXT_SESSION = 4,
  MM_PROC_PEEK_REQUESTS = 5,
  MM_PROC_DELETE = 6,
  MM_PROC_INITIALIZE = 7,
  MM_PROC_SHUTDOWN = 8,
  MM_PROC_GET_VERSION = 9,
  MM_PROC_VERSION_CHECK = 10,
  MM_PROC_GET_VERSION_2 = 11,
  MM_PROC_GET_NEXT_REQUEST_ID = 12,
};

/// The message module's protocol version, checked by procedure 10.
constexpr int kMsgModuleVersion = 3;
/// Most messages one peek hands back (the module's queue bound).
constexpr int kMsgModuleQueueMax = 10000;
/// The doorbell (plat/doorbell.h) our module rings whenever it queues a
/// message, so that its owner waits for news instead of asking again after
/// a fixed pause: "mm.<program>", at most 24 bytes with its end.
void msg_module_doorbell_name(int program, char* out, int size);

/// A session message. `unsent` never travels.
struct SessionMessage {
  int32_t kind;
  Session_Id session;
  int32_t request_id;
  PeerChannelAddress sender_callback;
  PeerChannelAddress sender_mm;
  int32_t unsent;
  int32_t reason;
  int32_t incarnation;
};

/// The argument of every procedure: a kind and its body.
struct mm_message {
  int32_t kind;
  SessionMessage message;  // kind 1
  Session_Id session;      // kind 4
  int32_t value;           // kind 6 and 12: request id; 9: flag; 11: the version asked (2)
  int32_t init_flag;       // kind 7: flag, incarnation, mode (2)
  int32_t init_incarnation;
  int32_t init_mode;
};

/// One slot of a peek: present flag and the message.
struct QueuedMessage {
  int32_t present;
  SessionMessage message;
};

/// A procedure's answer.
struct mm_result {
  int32_t kind;
  int32_t value;            // kinds 1, 2, 7, 8, 10, 11
  int32_t present;          // kinds 3, 4, 12
  SessionMessage message;
  QueuedMessage* queue;     // kind 5: extensible array (xar), null when empty
};

int xdr_SessionMessage(XDR* xdrs, SessionMessage* message);
/// Kind as enum, then its body; a kind outside 0..12 fails.
int xdr_mm_message(XDR* xdrs, mm_message* message);
/// Kind as int, then its body. Decoding a peek refuses a count above
/// kMsgModuleQueueMax before allocating; freeing releases the array.
int xdr_mm_result(XDR* xdrs, mm_result* result);

/// The argument kind name; "Invalid type %d" (static buffer) otherwise.
const char* sm_type_name(int kind);
/// The session message kind name; "Invalid msg_type %d" otherwise.
const char* sm_msg_type_name(int kind);
/// The session status name of this layer ("SUCCESS", "COM_SES_..."); "Invalid status %d" otherwise.
const char* sm_status_name(int status);

/// A TCP client to the program and version of an ONC RPC address, its port
/// asked of the portmapper dispatch; null when either fails.
__rpc_client* peer_client_create(const PeerChannelAddress& address);
void peer_client_destroy(__rpc_client* client);
/// Whether the last failed call on client timed out.
bool peer_client_timed_out(__rpc_client* client);

// The client routines: each sends its argument kind and returns its own
// static result (cleared before the call), or null after logging the
// routine's name and the RPC error. The caller checks the result's kind.
mm_result* mm_message_1(const SessionMessage& message, __rpc_client* client);
mm_result* mm_are_you_alive_1(__rpc_client* client);
mm_result* mm_get_next_1(__rpc_client* client);
mm_result* mm_get_next_session_1(const Session_Id& session, __rpc_client* client);
mm_result* mm_peek_requests_1(__rpc_client* client);
mm_result* mm_delete_1(int request_id, __rpc_client* client);
mm_result* mm_initialize_1(int flag, int incarnation, __rpc_client* client);
mm_result* mm_shutdown_1(__rpc_client* client);
mm_result* mm_get_version_1(__rpc_client* client);
mm_result* mm_get_version_2(__rpc_client* client);
mm_result* mm_get_next_request_id_1(int request_id, __rpc_client* client);
/// Procedure 10: XDR int in and out. 1 with *answer, or 0 with *rpc_status.
int mm_version_check(__rpc_client* client, int local_version, int* answer, int* rpc_status);
/// The comm version of the peer behind the message module at address
/// (procedure 11); a module that knows neither the program nor the
/// procedure counts as version 1. 1 with *version, or 0.
int request_peer_comm_version_2(const PeerChannelAddress& address, int* version);
/// Releases what a result's decoding allocated.
void mm_result_free(mm_result* result);
