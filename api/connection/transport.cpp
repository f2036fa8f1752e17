// The transports of comm packets: ONC RPC client calls for requests and
// deferred replies, the pending incoming call for acknowledgements and
// direct replies, and the dispatch routine that turns an incoming call into
// the engine's input.
#include <algorithm>
#include <cerrno>

#include "conn_internal.h"
#include "coreservices/dbg.h"
#include "plat/file.h"
#include "zelapi/zel_comm_log.h"
#include "zelapi/zel_engine.h"
#include "zelapi/zel_envelopes.h"
#include "zelapi/zel_mm_client.h"
#include "zelapi/zel_session_manager.h"
#include "zelapi/zel_peer_xdr.h"
#include "zelapi/zel_xdr_streams.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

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
  XDR* out = &p->channel.pipes.out;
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
  XDR* in = &p->channel.pipes.in;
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
  XDR* in = &p->channel.pipes.in;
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

// Word 0 of the result descriptor a reply target points to; -1 without one.
int ver1_result_word0(void* reply_body) {
  if (reply_body == nullptr) return -1;
  const void* descriptor = *static_cast<void**>(reply_body);
  return descriptor != nullptr ? static_cast<const server_to_client_out16*>(descriptor)->error : -1;
}

void send_data_pipes_VER_1(session_packet* p, transport_status* status) {
  const char* name = "send_data_pipes_VER_1";
  session_transmit_data& h = p->packet.header;
  XDR* out = &p->channel.pipes.out;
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
    if (reply == nullptr || p->channel.pipes.in.x_ops == nullptr || !reply(&p->channel.pipes.in, p->packet.reply_body)) {
      ver1_failed(name, "Failed to read reply", "NULL_08", status);
      return;
    }
    // A retry request is not repeated over pipes.
    const int word0 = ver1_result_word0(p->packet.reply_body);
    const bool callback_direction = product != h.program;
    if (word0 < 0) {
      h.data_kind = DATA_KIND_REPLY;
    } else if (callback_direction) {
      h.data_kind = word0 != 0 ? DATA_KIND_ACK : DATA_KIND_REPLY;
    } else {
      h.data_kind = word0 == 1 ? DATA_KIND_ACK : DATA_KIND_REPLY;
    }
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

void send_ack_pipes_VER_1(session_packet* p, transport_status* status) {
  const char* name = "send_ack_pipes_VER_1";
  session_transmit_data& h = p->packet.header;
  if (h.function == 1) return;
  // An acknowledgement alone says so in word 0 of a descriptor of its own.
  server_to_client_out16 ack{};
  void* ack_pointer = &ack;
  void* target = p->packet.reply_body;
  if (target == nullptr || *static_cast<void**>(target) == nullptr) target = &ack_pointer;
  auto* descriptor = *static_cast<server_to_client_out16**>(target);
  if (h.data_kind == DATA_KIND_ACK && h.may_return_callback == 0) {
    descriptor->error = 1;
    descriptor->function_code = ver1_product(h.program) << 16;
  } else {
    descriptor->error = 0;
  }
  XDR* out = &p->channel.pipes.out;
  const zel_xdr_proc reply = ver1_routine(false, h.program, h.version, h.function);
  if (reply == nullptr || out->x_ops == nullptr || !reply(out, target) || !force_write_buffer(out)) {
    ver1_failed(name, "xdr write failed", "NULL_15", status);
    return;
  }
  if (!FlushFileBuffers(p->channel.pipes.write_handle)) ver1_failed(name, "flush_pipe failed", "NULL_16", status);
}

void receive_data_pipes_VER_1(session_packet* p, transport_status* status) {
  const char* name = "receive_data_pipes_VER_1";
  XDR* in = &p->channel.pipes.in;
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

// Which transport a packet takes; false (logged) for one this process
// does not carry: the older VER_1 form over ONC RPC.
bool carried(const char* name, const session_packet* p, transport_status* status) {
  if (p->comm_version == 0 && p->comm_type == PEER_COMM_PIPES) return true;
  if (p->comm_version != 1 && p->comm_version != 2) {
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
  if (p->comm_version == 0) return send_data_pipes_VER_1(p, status);
  p->packet.header.comm_version = p->comm_version;
  if (p->comm_type == PEER_COMM_PIPES) return send_data_pipes_VER_2_0(p, status);
  send_data_sunrpc_VER_2_0(p, status, timeout_seconds);
}

void send_ack(session_packet* p, transport_status* status) {
  *status = {};
  if (!carried("send_ack", p, status)) return;
  if (p->comm_version == 0) return send_ack_pipes_VER_1(p, status);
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
  fd_set set;
  FD_ZERO(&set);
  for (int i = 0; i < p->channel.descriptor_count; ++i) FD_SET(p->channel.descriptors[i], &set);
  g_receiving = p;
  g_receiving_status = status;
  svc_getreqset(&set);
  g_receiving = nullptr;
  g_receiving_status = nullptr;
  if (p->data_received) p->comm_version = p->packet.header.comm_version;
}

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
  if (!svc_getargs(transport, packet_proc(), reinterpret_cast<char*>(&p->packet))) {
    // Anything local can send here: a packet that does not decode is
    // refused, and what it left half-built is released.
    zel_comm_log(kTransportLog, 2, name, "svc_getargs failed\n");
    svc_freeargs(transport, packet_proc(), reinterpret_cast<char*>(&p->packet));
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
}

namespace zelconn {

int service_descriptors(int* out, int max) {
  int n = 0;
  for (int fd = 0; fd < FD_SETSIZE && n < max; ++fd)
    if (FD_ISSET(fd, &svc_fdset)) out[n++] = fd;
  return n;
}

int wait_descriptors(const int* descriptors, int count, int timeout_ms, int* ready) {
  for (;;) {
    fd_set set;
    FD_ZERO(&set);
    int top = -1;
    for (int i = 0; i < count; ++i) {
      FD_SET(descriptors[i], &set);
      top = std::max(top, descriptors[i]);
    }
    timeval wait{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    const int n = select(top + 1, &set, nullptr, nullptr, &wait);
    if (n < 0 && errno == EINTR) {
      zel_comm_log(kTransportLog, 1, "comm_detect_input", "select() interrupted, retrying");
      continue;
    }
    if (n > 0)
      for (int i = 0; i < count; ++i) ready[i] = FD_ISSET(descriptors[i], &set) ? 1 : 0;
    return n;
  }
}

}  // namespace zelconn
