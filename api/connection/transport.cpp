// The transports of comm packets: ONC RPC client calls for requests and
// deferred replies, the pending incoming call for acknowledgements and
// direct replies, and the dispatch routine that turns an incoming call into
// the engine's input.
#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <vector>

#include "conn_internal.h"
#include "coreservices/dbg.h"
#include "plat/fdio.h"
#include "plat/file.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_session_manager.h"
#include "zelconn/zel_peer_address.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_peer_xdr.h"
#include "coreservices/hostinfo.h"
#include "zelconn/zel_xdr_streams.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>
#include <rpc/rpc_com.h>

namespace {

constexpr int kTransportLog = 1;

// The packet the dispatch routine fills while receive_data serves.
session_packet* g_receiving = nullptr;
transport_status* g_receiving_status = nullptr;

xdrproc_t packet_proc() { return reinterpret_cast<xdrproc_t>(xdr_comm17_packet); }
int no_body(XDR*, void*) { return 1; }

void fail_with(transport_status* status, int value) { status->status = value; }

void send_data_sunrpc_VER_2_0(session_packet* p, transport_status* status, int timeout_seconds) {
  const char* name = "send_data_sunrpc_VER_2_0";
  session_transmit_data& h = p->packet.header;
  if (p->channel.client == nullptr) {
    zel_comm_log(kTransportLog, 2, name, "could not obtain a client handle!");
    return fail_with(status, TRANSP_STATUS_INTERNAL);
  }
  zel_comm_log(kTransportLog, 0, name, "Sending data_kind %d, func %d", h.data_kind, h.function);
  h.reserved = 0;
  const bool deferred_reply = h.data_kind == DATA_KIND_DEFERRED_REPLY;
  timeval wait{deferred_reply ? 30 : timeout_seconds, deferred_reply ? 0 : 10};
  const clnt_stat s = clnt_call(p->channel.client, static_cast<rpcproc_t>(h.function), packet_proc(), &p->packet,
                                packet_proc(), &p->packet, wait);
  if (s == RPC_SUCCESS) return;
  zel_comm_log(kTransportLog, 2, name, "clnt_call failed: %s", clnt_sperror(p->channel.client, ""));
  if (deferred_reply && s == RPC_TIMEDOUT) {
    // The peer has it; only its acknowledgement was slow.
    h.data_kind = DATA_KIND_ACK;
    return;
  }
  rpc_err err{};
  clnt_geterr(p->channel.client, &err);
  status->status = TRANSP_STATUS_RPCERR;
  status->rpc_status = err.re_status;
  status->detail1 = static_cast<int>(err.re_lb.s1);
  status->detail2 = static_cast<int>(err.re_lb.s2);
}

void send_ack_sunrpc_VER_2_0(session_packet* p, transport_status* status) {
  const char* name = "send_ack_sunrpc_VER_2_0";
  SVCXPRT* transport = p->channel.transport;
  if (transport == nullptr) {
    zel_comm_log(kTransportLog, 2, name, "could not obtain a SVCXPRT handle!");
    return fail_with(status, TRANSP_STATUS_INTERNAL);
  }
  // The call is answered once.
  p->channel.transport = nullptr;
  zelconn::connection_owes_answer(transport->xp_fd, false);
  comm17_packet answer = p->packet;
  session_transmit_data& h = answer.header;
  zel_comm_log(kTransportLog, 0, name, "Sending ack: data_kind %d, func %d", h.data_kind, h.function);
  if (h.data_kind == DATA_KIND_ABORTED_REPLY) {
    svcerr_systemerr(transport);
    return;
  }
  h.comm_version = std::min(p->comm_version, 2);
  h.reserved = 0;
  answer.request_body = nullptr;
  zel_comm_log(kTransportLog, 0, name, "svc_sendreply to %d.%d", h.program, h.function);
  if (!svc_sendreply(transport, packet_proc(), &answer)) {
    zel_comm_log(kTransportLog, 2, name, "svc_sendreply failed");
    fail_with(status, TRANSP_STATUS_SVCERR);
    svcerr_systemerr(transport);
  }
}

// ---- pipes ----------------------------------------------------------------

// A pipe exchange that failed: the stream is in an unknown state.
constexpr int kPipeFailure = 4;

bool pipe_failed(const char* name, const char* text, transport_status* status) {
  zel_comm_log(kTransportLog, 2, name, "%s", text);
  fail_with(status, kPipeFailure);
  return false;
}

// Writes the packet with its reply body (and, unless an acknowledgement,
// its request body) and pushes it to the peer.
bool pipe_write(const char* name, session_packet* p, bool with_request, transport_status* status) {
  XDR* out = p->channel.pipes.out.stream();
  comm17_packet packet = p->packet;
  packet.header.reserved = 0;
  if (!with_request) packet.request_body = nullptr;
  if (out->x_ops == nullptr || !xdr_comm17_packet(out, &packet))
    return pipe_failed(name, "xdr_comm17_packet failed \n", status);
  if (!force_write_buffer(out)) return pipe_failed(name, "force_write_buffer failed \n", status);
  if (!FlushFileBuffers(p->channel.pipes.write_handle)) return pipe_failed(name, "flush_pipe failed \n", status);
  return true;
}

void send_data_pipes_VER_2_0(session_packet* p, transport_status* status) {
  const char* name = "send_data_pipes_VER_2_0";
  session_transmit_data& h = p->packet.header;
  zel_comm_log(kTransportLog, 0, name, "Sending data_kind %d, func %d", h.data_kind, h.function);
  if (!pipe_write(name, p, true, status)) return;
  // The answer comes back on the same pair of pipes, into the same packet.
  XDR* in = p->channel.pipes.in.stream();
  if (in->x_ops == nullptr || !xdr_comm17_packet(in, &p->packet)) {
    pipe_failed(name, "xdr_comm17_packet 2  failed \n", status);
    return;
  }
  zel_comm_log(kTransportLog, 0, name, "Received reply, data_kind %d, func %d", h.data_kind, h.function);
}

void send_ack_pipes_VER_2_0(session_packet* p, transport_status* status) {
  const char* name = "send_ack_pipes_VER_2_0";
  session_transmit_data& h = p->packet.header;
  zel_comm_log(kTransportLog, 0, name, "Sending ack: data_kind %d, func %d", h.data_kind, h.function);
  pipe_write(name, p, false, status);
}

void receive_data_pipes_VER_2_0(session_packet* p, transport_status* status) {
  const char* name = "receive_data_pipes_VER_2_0";
  XDR* in = p->channel.pipes.in.stream();
  if (in->x_ops == nullptr || !xdr_comm17_packet(in, &p->packet)) {
    pipe_failed(name, "xdr_comm17_packet failed", status);
    return;
  }
  const session_transmit_data& h = p->packet.header;
  zel_comm_log(kTransportLog, 0, name, "received data_kind %d, func %d", h.data_kind, h.function);
  p->data_received = 1;
}

// ---- pipes, the older VER_1 form -------------------------------------------------
// No packet header: an int ((product << 16) + function, 1 for a reply) and
// the record. A failure leaves the stream in an unknown state: the comm
// layer goes down and the crash reporter hears of it.

// The product as VER_1 sends it: the callback direction's 10, 11, 12 go as 0, 1, 2.
int ver1_product(int program) { return program >= 10 && program <= 12 ? program - 10 : program; }

bool ver1_failed(const char* name, const char* text, const char* marker, transport_status* status) {
  zel_comm_log(kTransportLog, 2, name, "%s", text);
  comm_layer_shutdown();
  dbg_err_crash(name, "%s", marker);
  fail_with(status, kPipeFailure);
  return false;
}

zel_xdr_proc ver1_routine(bool request, int program, int version, int function) {
  const xdr_generator generator =
      request ? get_request_xdr_generator(program, version) : get_reply_xdr_generator(program, version);
  return generator != nullptr ? generator(function) : nullptr;
}

// What a VER_1 reply carries, from its result's word 0 (-1 when it has
// none): a reply, or an acknowledgement alone.
int ver1_reply_kind(int word0, bool callback_direction) {
  if (word0 < 0) return DATA_KIND_REPLY;
  if (callback_direction) return word0 != 0 ? DATA_KIND_ACK : DATA_KIND_REPLY;
  return word0 == 1 ? DATA_KIND_ACK : DATA_KIND_REPLY;
}

// Word 0 of the result descriptor a reply target points to; -1 without one.
int ver1_result_word0(void* reply_body) {
  if (reply_body == nullptr) return -1;
  const void* descriptor = *static_cast<void**>(reply_body);
  return descriptor != nullptr ? static_cast<const server_to_client_out16*>(descriptor)->error : -1;
}

void send_data_pipes_VER_1(session_packet* p, transport_status* status) {
  const char* name = "send_data_pipes_VER_1";
  session_transmit_data& h = p->packet.header;
  XDR* out = p->channel.pipes.out.stream();
  const int product = ver1_product(h.program);
  if (out->x_ops == nullptr) {
    ver1_failed(name, "xdr_int_nointr failed", "NULL_04", status);
    return;
  }
  if (h.data_kind == DATA_KIND_REQUEST) {
    int procedure = (product << 16) + h.function;
    if (!xdr_int(out, &procedure)) {
      ver1_failed(name, "xdr_int_nointr failed", "NULL_04", status);
      return;
    }
    const zel_xdr_proc request = ver1_routine(true, h.program, h.version, h.function);
    if (request == nullptr || !request(out, p->packet.request_body)) {
      ver1_failed(name, "xdr data write failed", "NULL_05", status);
      return;
    }
    if (!force_write_buffer(out)) {
      ver1_failed(name, "force_write_buffer failed \n", "NULL_06", status);
      return;
    }
    // The terminating call expects nothing back.
    if (h.function == 3) return;
    if (!FlushFileBuffers(p->channel.pipes.write_handle)) {
      ver1_failed(name, "flush_pipe failed", "NULL_07", status);
      return;
    }
    const zel_xdr_proc reply = ver1_routine(false, h.program, h.version, h.function);
    if (reply == nullptr || !p->channel.pipes.in.made() || !reply(p->channel.pipes.in.stream(), p->packet.reply_body)) {
      ver1_failed(name, "Failed to read reply", "NULL_08", status);
      return;
    }
    // A retry request is not repeated over pipes.
    const int word0 = ver1_result_word0(p->packet.reply_body);
    const bool callback_direction = product != h.program;
    h.data_kind = ver1_reply_kind(word0, callback_direction);
    return;
  }
  if (h.data_kind == DATA_KIND_DEFERRED_REPLY) {
    int procedure = (product << 16) + 1;
    if (!xdr_int(out, &procedure)) {
      ver1_failed(name, "xdr_int_nointr failed", "NULL_09", status);
      return;
    }
    const zel_xdr_proc reply = ver1_routine(false, h.program, h.version, h.function);
    if (reply == nullptr || !reply(out, p->packet.reply_body)) {
      ver1_failed(name, "xdr reply write failed", "NULL_10", status);
      return;
    }
    if (!force_write_buffer(out)) {
      ver1_failed(name, "force_write_buffer failed \n", "NULL_11", status);
      return;
    }
    if (!FlushFileBuffers(p->channel.pipes.write_handle)) ver1_failed(name, "flush_pipe failed", "NULL_12", status);
    return;
  }
  ver1_failed(name, "unknown data_kind", "NULL_13", status);
}

// The result descriptor a VER_1 answer carries: an acknowledgement alone
// says so in word 0 of a descriptor of its own (own, pointed at by
// own_pointer). A callback's descriptor always carries its record: the
// acknowledgement sends an empty one (in scratch) under the call's function.
void* ver1_answer_target(session_packet* p, server_to_client_out16* own, void** own_pointer,
                         std::vector<char>* scratch) {
  const session_transmit_data& h = p->packet.header;
  *own_pointer = own;
  void* target = p->packet.reply_body;
  if (target == nullptr || *static_cast<void**>(target) == nullptr) target = own_pointer;
  auto* descriptor = *static_cast<server_to_client_out16**>(target);
  if (h.data_kind == DATA_KIND_ACK && h.may_return_callback == 0) {
    descriptor->error = 1;
    descriptor->function_code = ver1_product(h.program) << 16;
    const rpc_table_entry* entry = h.program >= 10 ? get_rpc_table_entry16(h.program) : nullptr;
    if (descriptor == own && entry != nullptr) {
      scratch->assign(static_cast<size_t>(std::max(entry->callback_result_size, 1)), 0);
      own->function_code += h.function;
      own->record = scratch->data();
    }
  } else {
    descriptor->error = 0;
  }
  return target;
}

void send_ack_pipes_VER_1(session_packet* p, transport_status* status) {
  const char* name = "send_ack_pipes_VER_1";
  session_transmit_data& h = p->packet.header;
  if (h.function == 1) return;
  server_to_client_out16 ack{};
  void* ack_pointer = nullptr;
  std::vector<char> scratch;
  void* target = ver1_answer_target(p, &ack, &ack_pointer, &scratch);
  XDR* out = p->channel.pipes.out.stream();
  const zel_xdr_proc reply = ver1_routine(false, h.program, h.version, h.function);
  if (reply == nullptr || out->x_ops == nullptr || !reply(out, target) || !force_write_buffer(out)) {
    ver1_failed(name, "xdr write failed", "NULL_15", status);
    return;
  }
  if (!FlushFileBuffers(p->channel.pipes.write_handle)) ver1_failed(name, "flush_pipe failed", "NULL_16", status);
}

void receive_data_pipes_VER_1(session_packet* p, transport_status* status) {
  const char* name = "receive_data_pipes_VER_1";
  XDR* in = p->channel.pipes.in.stream();
  int procedure = 0;
  if (in->x_ops == nullptr || !xdr_int(in, &procedure)) {
    ver1_failed(name, "xdr_int_nointr failed", "NULL_02", status);
    return;
  }
  session_transmit_data& h = p->packet.header;
  const int type = (procedure >> 16) & 0xFF;
  const int function = procedure & 0xFFFF;
  h = session_transmit_data{};
  h.function = function;
  if (function == 1) {
    h.program = type + 10;
    h.data_kind = DATA_KIND_DEFERRED_REPLY;
    h.may_return_callback = 3;
  } else {
    h.program = type;
    h.data_kind = DATA_KIND_REQUEST;
  }
  const bool reply = function == 1;
  const zel_xdr_proc routine = ver1_routine(!reply, h.program, 0, function);
  void* target = reply ? p->packet.reply_body : p->packet.request_body;
  if (routine == nullptr || target == nullptr || !routine(in, target)) {
    ver1_failed(name, "xdr read failed", "NULL_03", status);
    return;
  }
  zel_comm_log(kTransportLog, 0, name, "received data_kind %d, func %d", h.data_kind, h.function);
  get_current_session(&h.session);
  if (!reply) {
    // Header word 4, the flags: bit 0 asks for the reply with the acknowledgement.
    const void* header = *static_cast<void**>(target);
    const int flags = header == nullptr         ? 0
                      : h.program >= 10          ? static_cast<const client_to_server_in16*>(header)->flags
                                                 : static_cast<const server_to_client_in16*>(header)->flags;
    if (flags & 1) h.may_return_callback = 1;
  }
  p->comm_version = 0;
  p->data_received = 1;
}


// ---- ONC RPC, the older VER_1 form ------------------------------------------
// The procedure number carries the product; the record goes alone, without
// a packet header. A reply is a call of its own, procedure 1.

void ver1_rpc_failed(CLIENT* client, transport_status* status) {
  rpc_err err{};
  clnt_geterr(client, &err);
  status->status = TRANSP_STATUS_RPCERR;
  status->rpc_status = err.re_status;
  status->detail1 = static_cast<int>(err.re_lb.s1);
  status->detail2 = static_cast<int>(err.re_lb.s2);
}

void send_data_sunrpc_VER_1(session_packet* p, transport_status* status, int timeout_seconds) {
  const char* name = "send_data_sunrpc_VER_1";
  session_transmit_data& h = p->packet.header;
  const int product = ver1_product(h.program);
  const bool callback_direction = product != h.program;
  CLIENT* client = p->channel.client;
  if (client == nullptr) {
    zel_comm_log(kTransportLog, 2, name, "Client handle not set");
    return fail_with(status, TRANSP_STATUS_RPCERR);
  }
  const timeval wait{timeout_seconds, 0};
  if (h.data_kind == DATA_KIND_REQUEST) {
    zel_comm_log(kTransportLog, 0, name, "Sending request, function %d", h.function);
    const zel_xdr_proc request = ver1_routine(true, h.program, h.version, h.function);
    const zel_xdr_proc reply = ver1_routine(false, h.program, h.version, h.function);
    if (request == nullptr || reply == nullptr) {
      zel_comm_log(kTransportLog, 2, name, "no routine for %d.%d function %d", h.program, h.version, h.function);
      return fail_with(status, TRANSP_STATUS_INTERNAL);
    }
    for (;;) {
      const clnt_stat s = clnt_call(client, static_cast<rpcproc_t>((product << 16) + h.function),
                                    reinterpret_cast<xdrproc_t>(request), p->packet.request_body,
                                    reinterpret_cast<xdrproc_t>(reply), p->packet.reply_body, wait);
      if (s != RPC_SUCCESS) {
        zel_comm_log(kTransportLog, 2, name, "clnt_call failed sending data: %s", clnt_sperror(client, ""));
        return ver1_rpc_failed(client, status);
      }
      const int word0 = ver1_result_word0(p->packet.reply_body);
      if (!callback_direction && word0 == 3) {
        zel_comm_log(kTransportLog, 1, name, "server requested retry");
        add_abandoned_zeld();
        continue;
      }
      h.data_kind = ver1_reply_kind(word0, callback_direction);
      return;
    }
  }
  if (h.data_kind == DATA_KIND_DEFERRED_REPLY) {
    // The requester's own client: it reaches the callback service its
    // header named.
    zel_comm_log(kTransportLog, 0, name, "Sending reply to function %d", h.function);
    const zel_xdr_proc reply = ver1_routine(false, h.program, h.version, h.function);
    if (reply == nullptr) {
      zel_comm_log(kTransportLog, 2, name, "no reply routine for function %d", h.function);
      return fail_with(status, TRANSP_STATUS_INTERNAL);
    }
    const clnt_stat s =
        clnt_call(client, static_cast<rpcproc_t>((product << 16) + 1), reinterpret_cast<xdrproc_t>(reply),
                  p->packet.reply_body, reinterpret_cast<xdrproc_t>(no_body), nullptr, wait);
    if (s != RPC_SUCCESS) {
      zel_comm_log(kTransportLog, 2, name, "clnt_call failed sending reply: %s", clnt_sperror(client, ""));
      ver1_rpc_failed(client, status);
    }
    return;
  }
  zel_comm_log(kTransportLog, 2, name, "unknown data_kind %d", h.data_kind);
  fail_with(status, TRANSP_STATUS_INTERNAL);
}

// A failed answer leaves no stream in doubt (the call is answered with a
// system error): the layer stays up for the other peers.
void send_ack_sunrpc_VER_1(session_packet* p, transport_status* status) {
  const char* name = "send_ack_sunrpc_VER_1";
  SVCXPRT* transport = p->channel.transport;
  if (transport == nullptr) {
    zel_comm_log(kTransportLog, 2, name, "Provided transp is NULL");
    return fail_with(status, TRANSP_STATUS_INTERNAL);
  }
  // The call is answered once.
  p->channel.transport = nullptr;
  zelconn::connection_owes_answer(transport->xp_fd, false);
  const session_transmit_data& h = p->packet.header;
  zel_comm_log(kTransportLog, 0, name, "Sending ack for function %d", h.function);
  bool sent = false;
  if (h.function == 1) {
    sent = svc_sendreply(transport, reinterpret_cast<xdrproc_t>(no_body), nullptr);
  } else {
    server_to_client_out16 ack{};
    void* ack_pointer = nullptr;
    std::vector<char> scratch;
    void* target = ver1_answer_target(p, &ack, &ack_pointer, &scratch);
    const zel_xdr_proc reply = ver1_routine(false, h.program, h.version, h.function);
    sent = reply != nullptr && svc_sendreply(transport, reinterpret_cast<xdrproc_t>(reply), target);
  }
  if (!sent) {
    zel_comm_log(kTransportLog, 2, name, "svc_sendreply failed");
    fail_with(status, TRANSP_STATUS_SVCERR);
    svcerr_systemerr(transport);
  }
}

// Whether the packet's comm version and type name a transport; false (logged) otherwise.
bool carried(const char* name, const session_packet* p, transport_status* status) {
  if (p->comm_version != 0 && p->comm_version != 1 && p->comm_version != 2) {
    zel_comm_log(kTransportLog, 2, name, "unknown value of comm_version %d \n", p->comm_version);
    fail_with(status, TRANSP_STATUS_INTERNAL);
    return false;
  }
  if (p->comm_type != PEER_COMM_ONC_RPC && p->comm_type != PEER_COMM_PIPES) {
    zel_comm_log(kTransportLog, 2, name, "unknown value of comm_type %d\n", p->comm_type);
    fail_with(status, TRANSP_STATUS_INTERNAL);
    return false;
  }
  return true;
}

}  // namespace

void send_data(session_packet* p, transport_status* status, int timeout_seconds) {
  *status = {};
  if (!carried("send_data", p, status)) return;
  if (p->comm_version == 0) {
    if (p->comm_type == PEER_COMM_PIPES) return send_data_pipes_VER_1(p, status);
    return send_data_sunrpc_VER_1(p, status, timeout_seconds);
  }
  p->packet.header.comm_version = p->comm_version;
  if (p->comm_type == PEER_COMM_PIPES) return send_data_pipes_VER_2_0(p, status);
  send_data_sunrpc_VER_2_0(p, status, timeout_seconds);
}

void send_ack(session_packet* p, transport_status* status) {
  *status = {};
  if (!carried("send_ack", p, status)) return;
  if (p->comm_version == 0) {
    if (p->comm_type == PEER_COMM_PIPES) return send_ack_pipes_VER_1(p, status);
    return send_ack_sunrpc_VER_1(p, status);
  }
  if (p->comm_type == PEER_COMM_PIPES) return send_ack_pipes_VER_2_0(p, status);
  send_ack_sunrpc_VER_2_0(p, status);
}

void receive_data(session_packet* p, transport_status* status) {
  *status = {};
  if (p->comm_type == PEER_COMM_PIPES) {
    p->data_received = 0;
    if (!carried("receive_data", p, status)) return;
    if (p->comm_version == 0) return receive_data_pipes_VER_1(p, status);
    receive_data_pipes_VER_2_0(p, status);
    if (p->data_received) p->comm_version = p->packet.header.comm_version;
    return;
  }
  if (p->comm_type != PEER_COMM_ONC_RPC) {
    zel_comm_log(kTransportLog, 2, "receive_data", "unknown value of comm_type %d \n", p->comm_type);
    return fail_with(status, TRANSP_STATUS_INTERNAL);
  }
  p->data_received = 0;
  // The channel's descriptors served in ascending order, each once.
  const int count = std::max(p->channel.descriptor_count, 0);
  std::vector<int> fds(p->channel.descriptors, p->channel.descriptors + count);
  std::sort(fds.begin(), fds.end());
  fds.erase(std::unique(fds.begin(), fds.end()), fds.end());
  g_receiving = p;
  g_receiving_status = status;
  for (int fd : fds)
    if (fd >= 0) zelconn::serve_descriptor(fd);
  g_receiving = nullptr;
  g_receiving_status = nullptr;
  if (p->data_received) p->comm_version = p->packet.header.comm_version;
}

namespace {

// The envelope a packet body points at (a body is the address of an
// envelope pointer), or null.
void* given_envelope(void* body) { return body != nullptr ? *static_cast<void**>(body) : nullptr; }

}  // namespace

void peer_dispatch_sunrpc_VER_2_0(svc_req* request, SVCXPRT* transport) {
  const char* name = "peer_dispatch_sunrpc_VER_2_0";
  zel_comm_log(kTransportLog, 0, name, "called prog (RPC#) %d ver %d func %d\n", static_cast<int>(request->rq_prog),
               static_cast<int>(request->rq_vers), static_cast<int>(request->rq_proc));
  if (request->rq_proc == NULLPROC) {
    if (!svc_sendreply(transport, reinterpret_cast<xdrproc_t>(no_body), nullptr))
      zel_comm_log(kTransportLog, 2, name, "svc_sendreply failed");
    return;
  }
  session_packet* p = g_receiving;
  if (p == nullptr) {
    // A call that arrives while nothing listens for input is refused.
    zel_comm_log(kTransportLog, 2, name, "NULL Session_transp_data \n");
    svcerr_systemerr(transport);
    return;
  }
  // A body the waiting call gave to decode into (its result descriptor)
  // stays the caller's, who releases its contents; only what the decode
  // made itself is released here.
  void* const given_request = given_envelope(p->packet.request_body);
  void* const given_reply = given_envelope(p->packet.reply_body);
  if (!svc_getargs(transport, packet_proc(), reinterpret_cast<char*>(&p->packet))) {
    // Anything local can send here: a packet that does not decode is
    // refused, and what it left half-built is released.
    zel_comm_log(kTransportLog, 2, name, "svc_getargs failed\n");
    comm17_packet left = p->packet;
    void* no_request = nullptr;
    void* no_reply = nullptr;
    if (given_request != nullptr) left.request_body = &no_request;
    if (given_reply != nullptr) left.reply_body = &no_reply;
    svc_freeargs(transport, packet_proc(), reinterpret_cast<char*>(&left));
    g_receiving_status->status = TRANSP_STATUS_SVCERR;
    svcerr_systemerr(transport);
    return;
  }
  session_transmit_data& h = p->packet.header;
  zel_comm_log(kTransportLog, 0, name, "received data_kind %d, func %d", h.data_kind, h.function);
  if (h.data_kind == DATA_KIND_SKIP) {
    zel_comm_log(kTransportLog, 0, name, "sending SVCERR to %d.%d\n", h.request_address.rpcnum, h.request_address.rpcversion);
    svcerr_systemerr(transport);
    p->data_received = 0;
    return;
  }
  p->data_received = 1;
  p->channel.transport = transport;
  p->comm_version = std::min(h.comm_version, 2);
  zelconn::connection_owes_answer(transport->xp_fd, true);
}

namespace {

// A peer of the older form without a message module of its own.
constexpr int kTransportPeerNoModule = 3;

// The caller's callback service as its header names it: host (word 0),
// program (word 1) and RPC version (word 2). False when the host does not resolve.
bool ver1_caller_address(const char* host, int program, int version, PeerChannelAddress* out) {
  *out = PeerChannelAddress{};
  unsigned char bytes[32];
  if (host == nullptr || zel_host_address(host, bytes) != 4) return false;
  out->address_type = PEER_ADDRESS_ONC_RPC;
  out->rpcnum = program;
  out->rpcversion = version;
  std::copy(bytes, bytes + 4, out->netaddr);
  out->netaddr_length = 4;
  return true;
}

}  // namespace

void peer_dispatch_v1_common(svc_req* request, SVCXPRT* transport, int server) {
  const char* name = "peer_dispatch_v1_common";
  const int procedure = static_cast<int>(request->rq_proc);
  zel_comm_log(kTransportLog, 0, name, "called prog (RPC#) %d ver %d func %d in %s", static_cast<int>(request->rq_prog),
               static_cast<int>(request->rq_vers), procedure, server ? "server" : "client");
  if (request->rq_proc == NULLPROC) {
    if (!svc_sendreply(transport, reinterpret_cast<xdrproc_t>(no_body), nullptr))
      zel_comm_log(kTransportLog, 2, name, "svc_sendreply failed");
    return;
  }
  const int type = (procedure >> 16) & 0xFF;
  const int function = procedure & 0xFFFF;
  const bool reply = function == 1;
  // The callback direction is implied: a reply to a client, a request to a server.
  const int program = reply != (server != 0) ? type + 10 : type;
  session_packet* p = g_receiving;
  if (p == nullptr) {
    zel_comm_log(kTransportLog, 2, name, "NULL Session_transp_data");
    svcerr_systemerr(transport);
    return;
  }
  if (p->input_peer.array_index != -1) {
    int version = -1;
    if (!get_peer_comm_version(p->input_peer, &version)) {
      zel_comm_log(kTransportLog, 1, name, "'expected' peer is invalid");
      p->input_peer = kNoPeer;
    } else if (version != 0) {
      zel_comm_log(kTransportLog, 2, name, "Rejecting version 1 input while expecting input from version 2 peer");
      svcerr_systemerr(transport);
      p->data_received = 0;
      return;
    }
  }
  const zel_xdr_proc routine = ver1_routine(!reply, program, 0, function);
  void* target = reply ? p->packet.reply_body : p->packet.request_body;
  if (routine == nullptr || target == nullptr) {
    zel_comm_log(kTransportLog, 2, name, "svc_getargs failed");
    g_receiving_status->status = TRANSP_STATUS_SVCERR;
    svcerr_systemerr(transport);
    return;
  }
  if (!svc_getargs(transport, reinterpret_cast<xdrproc_t>(routine), static_cast<char*>(target))) {
    // What the record left half-built is released with it.
    zel_comm_log(kTransportLog, 2, name, "svc_getargs failed");
    svc_freeargs(transport, reinterpret_cast<xdrproc_t>(routine), static_cast<char*>(target));
    g_receiving_status->status = TRANSP_STATUS_SVCERR;
    svcerr_systemerr(transport);
    return;
  }
  session_transmit_data& h = p->packet.header;
  h = session_transmit_data{};
  h.program = program;
  h.function = function;
  h.version = 0;
  h.data_kind = reply ? DATA_KIND_DEFERRED_REPLY : DATA_KIND_REQUEST;
  h.may_return_callback = reply ? 3 : 0;
  zel_comm_log(kTransportLog, 0, name, "received data_kind %d, func %d", h.data_kind, h.function);
  get_current_session(&h.session);
  if (!reply) {
    const char* host = nullptr;
    int caller_program = 0, caller_version = 0, flags = 0;
    const void* header = *static_cast<void**>(target);
    if (header != nullptr && program >= 10) {
      const auto* in = static_cast<const client_to_server_in16*>(header);
      host = in->host;
      caller_program = in->program;
      caller_version = in->version;
      flags = in->flags;
    } else if (header != nullptr) {
      const auto* in = static_cast<const server_to_client_in16*>(header);
      host = in->host;
      caller_program = in->program;
      caller_version = in->version;
      flags = in->flags;
    }
    if (!session_id_valid(h.session)) {
      // No negotiation comes before an older peer's call: it opens a session.
      h.session = make_session_id();
      set_current_session(h.session);
      zel_comm_log(kTransportLog, 0, name, "establishing new session %s", session_id_text(h.session));
    }
    if (!ver1_caller_address(host, caller_program, caller_version, &h.request_address)) {
      zel_comm_log(kTransportLog, 2, name, "make_suncrpc_add_byname failed (host %s)", host != nullptr ? host : "");
      std::fprintf(stderr, "could not resolve  host %s\n", host != nullptr ? host : "");
      svcerr_systemerr(transport);
      svc_freeargs(transport, reinterpret_cast<xdrproc_t>(routine), static_cast<char*>(target));
      g_receiving_status->status = TRANSP_STATUS_SVCERR;
      return;
    }
    PeerChannelAddress expected{};
    if (p->input_peer.array_index != -1 && get_peer_out_request_address(p->input_peer, &expected) &&
        !peer_channel_address_match(expected, h.request_address)) {
      // A caller other than the one awaited: refused, and what it sent released.
      zel_comm_log(kTransportLog, 2, name, "call from %s while expecting another peer",
                   peer_address_text(h.request_address));
      svcerr_systemerr(transport);
      svc_freeargs(transport, reinterpret_cast<xdrproc_t>(routine), static_cast<char*>(target));
      p->data_received = 0;
      return;
    }
    peer_handle caller = kNoPeer;
    if (sn_add_or_update_peer(h.request_address, PeerChannelAddress{}, PEER_COMM_ONC_RPC, kTransportPeerNoModule, 0,
                              &caller) != COM_SES_SUCCESS)
      zel_comm_log(kTransportLog, 2, name, "could not register the caller");
    if (flags & 1) h.may_return_callback = 1;
  }
  p->data_received = 1;
  p->comm_version = 0;
  p->channel.transport = transport;
  zelconn::connection_owes_answer(transport->xp_fd, true);
}

void peer_dispatch_v1_client(svc_req* request, SVCXPRT* transport) { peer_dispatch_v1_common(request, transport, 0); }
void peer_dispatch_v1_server(svc_req* request, SVCXPRT* transport) { peer_dispatch_v1_common(request, transport, 1); }

namespace {

// libtirpc gathers a connection's record without blocking, but once a record
// outgrows the connection's buffer, the connection's status call answers
// "more requests" while the record is still half read, and
// svc_getreq_common reads the socket again at once, round after round,
// until the rest comes: one peer that stops halfway holds the whole
// process. A connection read without blocking keeps nothing of a later
// record once one is served, so its status is idle unless it died; the
// socket's next input resumes the record.
xprt_stat (*g_library_stat)(SVCXPRT*) = nullptr;

xprt_stat record_gathering_stat(SVCXPRT* transport) {
  const xprt_stat stat = g_library_stat(transport);
  if (stat == XPRT_MOREREQS && !plat::descriptor_waits(transport->xp_fd)) return XPRT_IDLE;
  return stat;
}

// Every connection transport shares one table of operations; a connection
// made for the purpose shows where it is, and its status call is replaced
// once. False when no connection could be made.
bool replace_connection_stat() {
  if (g_library_stat != nullptr) return true;
  static const unsigned char kLoopback[4] = {127, 0, 0, 1};
  int listening = -1, near = -1, error = 0;
  const int port = zelconn::open_listening_tcp(&listening);
  if (port == 0) return false;
  int far = -1;
  if (zelconn::connect_tcp(kLoopback, port, &near, &error) == 1) far = zelconn::accept_tcp(listening);
  zelconn::close_socket(listening);
  SVCXPRT* probe = far >= 0 ? svc_fd_create(far, 0, 0) : nullptr;
  if (probe != nullptr) {
    // libtirpc fills the table itself, once, and never writes it again.
    using Ops = std::remove_const_t<std::remove_pointer_t<decltype(probe->xp_ops)>>;
    auto* ops = const_cast<Ops*>(probe->xp_ops);
    if (ops->xp_stat != record_gathering_stat) {
      g_library_stat = ops->xp_stat;
      ops->xp_stat = record_gathering_stat;
    }
    svc_destroy(probe);  // closes far
  } else if (far >= 0) {
    zelconn::close_socket(far);
  }
  if (near >= 0) zelconn::close_socket(near);
  return g_library_stat != nullptr;
}

}  // namespace

namespace zelconn {

void serve_records_whole() {
  int largest = kMaxServiceRecord;
  rpc_control(RPC_SVC_CONNMAXREC_SET, &largest);
  if (!replace_connection_stat())
    zel_comm_log(kTransportLog, 2, "serve_records_whole", "no connection to find the transports' table with");
}

}  // namespace zelconn
