// The message module's records on the wire, its client routines and the
// names of its kinds and statuses.
#include "zelconn/zel_mm_protocol.h"

#include <cstdio>
#include <cstring>

#include "rtlcore/xar.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_portmap.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

namespace {

constexpr timeval kMmCallTimeout = {300, 0};

// An unknown value prints as "<prefix> <value>".
const char* name_or_invalid(const char* const* names, int count, int value, const char* prefix) {
  if (value >= 0 && value < count) return names[value];
  static char other[48];
  std::snprintf(other, sizeof other, "%s %d", prefix, value);
  return other;
}

int xdr_enum32(XDR* xdrs, int32_t* value) {
  enum_t e = *value;
  if (!xdr_enum(xdrs, &e)) return 0;
  *value = e;
  return 1;
}

// A peek's slots: count first, then each present flag and its message.
int xdr_queue(XDR* xdrs, QueuedMessage** queue) {
  if (xdrs->x_op == XDR_FREE) {
    if (*queue != nullptr) xar_free(queue);
    *queue = nullptr;
    return 1;
  }
  int count = *queue != nullptr ? xar_count(queue) : 0;
  if (!xdr_int(xdrs, &count)) return 0;
  if (xdrs->x_op == XDR_DECODE) {
    *queue = nullptr;
    // The count comes from the wire: bound it before anything is allocated.
    if (count < 0 || count > kMsgModuleQueueMax ||
        static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(QueuedMessage)) > XAR_MAX_BYTES) {
      zel_comm_log(1, 2, "xdr_mm_result", "refused a queue of %d messages", count);
      return 0;
    }
    if (count == 0) return 1;
    *queue = static_cast<QueuedMessage*>(xar_alloc(count, sizeof(QueuedMessage), 1));
    if (*queue == nullptr) return 0;
    std::memset(*queue, 0, sizeof(QueuedMessage) * static_cast<size_t>(count));
  }
  for (int i = 0; i < count; ++i) {
    QueuedMessage& slot = (*queue)[i];
    if (!xdr_int(xdrs, &slot.present)) return 0;
    if (slot.present != 0 && !xdr_SessionMessage(xdrs, &slot.message)) return 0;
  }
  return 1;
}

mm_result g_results[13];

mm_result* call(int procedure, const char* routine, mm_message& argument, __rpc_client* client) {
  mm_result* result = &g_results[procedure];
  mm_result_free(result);
  std::memset(result, 0, sizeof *result);
  if (client == nullptr) {
    zel_comm_log(1, 2, routine, "no client");
    return nullptr;
  }
  const clnt_stat status =
      clnt_call(client, static_cast<rpcproc_t>(procedure), reinterpret_cast<xdrproc_t>(xdr_mm_message),
                reinterpret_cast<char*>(&argument), reinterpret_cast<xdrproc_t>(xdr_mm_result),
                reinterpret_cast<char*>(result), kMmCallTimeout);
  if (status != RPC_SUCCESS) {
    zel_comm_log(1, 2, routine, "%s", clnt_sperrno(status));
    mm_result_free(result);
    return nullptr;
  }
  return result;
}

mm_result* call_kind(int procedure, int kind, const char* routine, __rpc_client* client) {
  mm_message argument{};
  argument.kind = kind;
  return call(procedure, routine, argument, client);
}

}  // namespace

int xdr_SessionMessage(XDR* xdrs, SessionMessage* message) {
  if (xdrs->x_op == XDR_FREE) return 1;
  return xdr_enum32(xdrs, &message->kind) && xdr_Session_Id(xdrs, &message->session) &&
         xdr_int(xdrs, &message->request_id) && xdr_PeerChannelAddress(xdrs, &message->sender_callback) &&
         xdr_PeerChannelAddress(xdrs, &message->sender_mm) && xdr_enum32(xdrs, &message->reason) &&
         xdr_int(xdrs, &message->incarnation);
}

int xdr_mm_message(XDR* xdrs, mm_message* message) {
  if (xdrs->x_op == XDR_FREE) return 1;
  if (!xdr_enum32(xdrs, &message->kind)) return 0;
  switch (message->kind) {
    case SM_TYPE_MESSAGE: return xdr_SessionMessage(xdrs, &message->message);
    case SM_TYPE_GET_NEXT_SESSION: return xdr_Session_Id(xdrs, &message->session);
    case SM_TYPE_DELETE:
    case SM_TYPE_GET_NEXT_REQUEST_ID: return xdr_int(xdrs, &message->value);
    case SM_TYPE_INITIALIZE:
      return xdr_int(xdrs, &message->init_flag) && xdr_int(xdrs, &message->init_incarnation) &&
             xdr_enum32(xdrs, &message->init_mode);
    case SM_TYPE_SHUTDOWN: {
      bool_t flag = message->value;
      if (!xdr_bool(xdrs, &flag)) return 0;
      message->value = flag;
      return 1;
    }
    case SM_TYPE_GET_VERSION_2: return xdr_enum32(xdrs, &message->value);
    case SM_TYPE_NULL:
    case SM_TYPE_ARE_YOU_ALIVE:
    case SM_TYPE_GET_NEXT:
    case SM_TYPE_PEEK_REQUESTS:
    case SM_TYPE_ERROR:
    case SM_TYPE_GET_VERSION: return 1;
    default: return 0;
  }
}

int xdr_mm_result(XDR* xdrs, mm_result* result) {
  if (xdrs->x_op == XDR_FREE) {
    if (result->kind == SM_TYPE_PEEK_REQUESTS) return xdr_queue(xdrs, &result->queue);
    return 1;
  }
  if (!xdr_int(xdrs, &result->kind)) return 0;
  switch (result->kind) {
    case SM_TYPE_MESSAGE:
    case SM_TYPE_ARE_YOU_ALIVE:
    case SM_TYPE_INITIALIZE: return xdr_int(xdrs, &result->value);
    case SM_TYPE_GET_NEXT:
    case SM_TYPE_GET_NEXT_SESSION:
    case SM_TYPE_GET_NEXT_REQUEST_ID:
      if (!xdr_int(xdrs, &result->present)) return 0;
      return result->present == 0 || xdr_SessionMessage(xdrs, &result->message);
    case SM_TYPE_PEEK_REQUESTS: return xdr_queue(xdrs, &result->queue);
    case SM_TYPE_ERROR:
    case SM_TYPE_GET_VERSION:
    case SM_TYPE_GET_VERSION_2: return xdr_enum32(xdrs, &result->value);
    default: return 1;
  }
}

void msg_module_doorbell_name(int program, char* out, int size) { std::snprintf(out, size, "mm.%d", program); }

void mm_result_free(mm_result* result) {
  if (result == nullptr) return;
  if (result->kind == SM_TYPE_PEEK_REQUESTS && result->queue != nullptr) xar_free(&result->queue);
  result->queue = nullptr;
}

const char* sm_type_name(int kind) {
  static const char* const names[] = {
      "SM_TYPE_NULL",      "SM_TYPE_MESSAGE",       "SM_TYPE_ARE_YOU_ALIVE", "SM_TYPE_GET_NEXT",
      "SM_TYPE_GET_NEXT_SESSION", "SM_TYPE_PEEK_REQUESTS", "SM_TYPE_DELETE", "SM_TYPE_INITIALIZE",
      "SM_TYPE_ERROR",
  };
  return name_or_invalid(names, 9, kind, "Invalid type");
}

const char* sm_msg_type_name(int kind) {
  static const char* const names[] = {"SM_MSG_NULL",   "SM_MSG_REQUEST", "SM_MSG_ACCEPT",
                                      "SM_MSG_REJECT", "SM_MSG_CANCEL",  "SM_MSG_ABORT"};
  return name_or_invalid(names, 6, kind, "Invalid msg_type");
}

const char* sm_status_name(int status) {
  static const char* const names[] = {"SUCCESS",          "COM_SES_APPL_ERR",    "COM_SES_PROTO_ERR",
                                      "COM_SES_TRANSP_ERR", "COM_SES_ADDR_ERR",  "COM_SES_PROC_ERR",
                                      "COM_SES_TIMEOUT_ERR", "COM_SES_UNKNOWN_ERR"};
  return name_or_invalid(names, 8, status, "Invalid status");
}

__rpc_client* peer_client_create(const PeerChannelAddress& address) {
  // Only IPv4 addresses reach a peer: eight address bytes travel.
  if (address.address_type != PEER_ADDRESS_ONC_RPC || address.netaddr_length != 4) return nullptr;
  sockaddr_in where = {};
  where.sin_family = AF_INET;
  std::memcpy(&where.sin_addr, address.netaddr, 4);
  const unsigned short port =
      pmap_getport_dispatch(&where, static_cast<uint32_t>(address.rpcnum), static_cast<uint32_t>(address.rpcversion),
                            IPPROTO_TCP);
  if (port == 0) return nullptr;
  where.sin_port = htons(port);
  int socket = RPC_ANYSOCK;
  return clnttcp_create(&where, static_cast<rpcprog_t>(static_cast<uint32_t>(address.rpcnum)),
                        static_cast<rpcvers_t>(address.rpcversion), &socket, 0, 0);
}

void peer_client_destroy(__rpc_client* client) {
  if (client != nullptr) clnt_destroy(client);
}

bool peer_client_timed_out(__rpc_client* client) {
  if (client == nullptr) return false;
  rpc_err error{};
  clnt_geterr(client, &error);
  return error.re_status == RPC_TIMEDOUT;
}

mm_result* mm_message_1(const SessionMessage& message, __rpc_client* client) {
  mm_message argument{};
  argument.kind = SM_TYPE_MESSAGE;
  argument.message = message;
  return call(MM_PROC_MESSAGE, "mm_message_1", argument, client);
}

mm_result* mm_are_you_alive_1(__rpc_client* client) {
  return call_kind(MM_PROC_ARE_YOU_ALIVE, SM_TYPE_ARE_YOU_ALIVE, "mm_are_you_alive_1", client);
}

mm_result* mm_get_next_1(__rpc_client* client) {
  return call_kind(MM_PROC_GET_NEXT, SM_TYPE_GET_NEXT, "mm_get_next_1", client);
}

mm_result* mm_get_next_session_1(const Session_Id& session, __rpc_client* client) {
  mm_message argument{};
  argument.kind = SM_TYPE_GET_NEXT_SESSION;
  argument.session = session;
  return call(MM_PROC_GET_NEXT_SESSION, "mm_get_next_session_1", argument, client);
}

mm_result* mm_peek_requests_1(__rpc_client* client) {
  return call_kind(MM_PROC_PEEK_REQUESTS, SM_TYPE_PEEK_REQUESTS, "mm_peek_requests_1", client);
}

mm_result* mm_delete_1(int request_id, __rpc_client* client) {
  mm_message argument{};
  argument.kind = SM_TYPE_DELETE;
  argument.value = request_id;
  return call(MM_PROC_DELETE, "mm_delete_1", argument, client);
}

mm_result* mm_initialize_1(int flag, int incarnation, __rpc_client* client) {
  mm_message argument{};
  argument.kind = SM_TYPE_INITIALIZE;
  argument.init_flag = flag;
  argument.init_incarnation = incarnation;
  argument.init_mode = 2;
  return call(MM_PROC_INITIALIZE, "mm_initialize_1", argument, client);
}

mm_result* mm_shutdown_1(__rpc_client* client) {
  return call_kind(MM_PROC_SHUTDOWN, SM_TYPE_SHUTDOWN, "mm_shutdown_1", client);
}

mm_result* mm_get_version_1(__rpc_client* client) {
  return call_kind(MM_PROC_GET_VERSION, SM_TYPE_GET_VERSION, "mm_get_version_1", client);
}

mm_result* mm_get_version_2(__rpc_client* client) {
  mm_message argument{};
  argument.kind = SM_TYPE_GET_VERSION_2;
  argument.value = 2;
  return call(MM_PROC_GET_VERSION_2, "mm_get_version_2", argument, client);
}

mm_result* mm_get_next_request_id_1(int request_id, __rpc_client* client) {
  mm_message argument{};
  argument.kind = SM_TYPE_GET_NEXT_REQUEST_ID;
  argument.value = request_id;
  return call(MM_PROC_GET_NEXT_REQUEST_ID, "mm_get_next_request_id_1", argument, client);
}

int mm_version_check(__rpc_client* client, int local_version, int* answer, int* rpc_status) {
  *rpc_status = RPC_SUCCESS;
  if (client == nullptr) {
    *rpc_status = RPC_CANTSEND;
    return 0;
  }
  int sent = local_version;
  int got = 0;
  const clnt_stat status = clnt_call(client, MM_PROC_VERSION_CHECK, reinterpret_cast<xdrproc_t>(xdr_int),
                                     reinterpret_cast<char*>(&sent), reinterpret_cast<xdrproc_t>(xdr_int),
                                     reinterpret_cast<char*>(&got), kMmCallTimeout);
  *rpc_status = status;
  if (status != RPC_SUCCESS) return 0;
  *answer = got;
  return 1;
}

int request_peer_comm_version_2(const PeerChannelAddress& address, int* version) {
  __rpc_client* client = peer_client_create(address);
  if (client == nullptr) {
    zel_comm_log(1, 2, "request_peer_comm_version_2", "client_create failed");
    return 0;
  }
  const mm_result* result = mm_get_version_2(client);
  int ok = 0;
  if (result == nullptr) {
    rpc_err error{};
    clnt_geterr(client, &error);
    // A module of an older protocol knows neither the program version nor the procedure.
    if (error.re_status == RPC_PROGUNAVAIL || error.re_status == RPC_PROCUNAVAIL) {
      *version = 1;
      ok = 1;
    } else {
      zel_comm_log(1, 2, "request_peer_comm_version_2", "Request to message module failed");
    }
  } else if (result->kind == SM_TYPE_GET_VERSION_2) {
    *version = result->value;
    zel_comm_log(1, 0, "request_peer_comm_version_2", "get_version returned %d", *version);
    ok = 1;
  } else {
    zel_comm_log(1, 2, "request_peer_comm_version_2", "Unexpected response type %s", sm_type_name(result->kind));
  }
  peer_client_destroy(client);
  return ok;
}
