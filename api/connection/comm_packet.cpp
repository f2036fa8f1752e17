// The comm packet header.
#include "zelconn/zel_comm_packet.h"

#include "coreservices/dbg.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_peer_xdr.h"
#include "zelconn/zel_session_manager.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

namespace {

constexpr const char* kHeaderName = "xdr_session_transmit_data";

constexpr const char* kPacketName = "xdr_comm17_packet";

bool header_failed(const char* text) {
  zel_comm_log(1, 2, kHeaderName, "%s", text);
  return false;
}

bool skip_packet(session_transmit_data* h, const char* text) {
  h->data_kind = DATA_KIND_SKIP;
  zel_comm_log(1, 2, kPacketName, "%s", text);
  return true;
}

// Whether the packet belongs to the current session and, for a deferred
// reply, to the request on top of the stack; a packet that does not is
// marked to be skipped.
bool packet_is_current(session_transmit_data* h) {
  Session_Id current = {};
  bool known = get_current_session(&current);
  const int mode = get_msg_module_mode();
  if (known) {
    zel_comm_log(1, 0, kPacketName, "non null SID");
  } else if (mode == 2) {
    zel_comm_log(1, 0, kPacketName, "set current SID from p_packet");
    set_current_session(h->session);
    current = h->session;
    known = true;
  } else {
    zel_comm_log(1, 2, kPacketName, "not in any session?!");
    dbg_err_crash(kPacketName, "data_channel input when not in any session!");
  }
  const Session_Id pipes = {1, 1, 1, 1};
  if (mode == 3 && known && compare_session_ids(current, pipes) == 0) {
    zel_comm_log(1, 0, kPacketName, "Skipping SID check ");
  } else if (compare_session_ids(h->session, current) != 0) {
    return !skip_packet(h, "SID mismatch skipping record .. ");
  }
  if (h->data_kind != DATA_KIND_DEFERRED_REPLY || h->request_id == 0) return true;
  SessionStackEntry top;
  if (!session_stack_top(&top)) {
    zel_comm_log(1, 2, kPacketName, "Empty stack!");
    return !skip_packet(h, "ID mismatch skipping record .. ");
  }
  zel_comm_log(1, 0, kPacketName, "incoming id = %d stack request_id= %d", h->request_id, top.request_id);
  if (h->request_id != top.request_id) return !skip_packet(h, "ID mismatch skipping record .. ");
  return true;
}

void note_sender(const session_transmit_data& h) {
  peer_handle sender;
  const bool found = h.mm_address.address_type != PEER_ADDRESS_UNINITIALIZED
                         ? get_peer_by_mm_address(h.mm_address, &sender) != 0
                         : get_peer_by_req_address(h.request_address, &sender) != 0;
  if (!found) return;
  set_last_caller(sender);
  set_peer_comm_version(sender, h.comm_version);
}

// The body by the generator of (program, version) for the function.
bool packet_body(XDR* xdrs, const session_transmit_data& h, bool request, void* body) {
  const xdr_generator generator = request ? get_request_xdr_generator(h.program, h.version)
                                          : get_reply_xdr_generator(h.program, h.version);
  const char* what = request ? "Request" : "Reply";
  if (generator == nullptr) {
    zel_comm_log(1, 2, kPacketName,
                 "%s data - unknown product interface number/version (compatibility mismatch?) %d / %d - "
                 "recovering...",
                 what, h.program, h.version);
    return false;
  }
  const zel_xdr_proc routine = generator(h.function);
  if (routine == nullptr) {
    zel_comm_log(1, 2, kPacketName, "%s data - unknown function (compatibility mismatch?) %d - recovering...",
                 what, h.function);
    return false;
  }
  if (routine(xdrs, body)) return true;
  if (xdrs->x_op != XDR_FREE) {
    zel_comm_log(1, 2, kPacketName, "%s",
                 request ? "case QUESTION - application xdr failed\n"
                         : "case ACK_REPLY or REPLY - application xdr failed\n");
  }
  return false;
}

}  // namespace

int xdr_session_transmit_data(XDR* xdrs, session_transmit_data* h) {
  if (xdrs->x_op == XDR_FREE) return 1;
  enum_t version = h->comm_version;
  if (!xdr_enum(xdrs, &version)) return header_failed("xdr_enum (comm_version) failed");
  h->comm_version = version;
  if (!xdr_int(xdrs, &h->reserved)) return header_failed("xdr_int (reserved) failed");
  if (!xdr_int(xdrs, &h->program)) return header_failed("xdr_int 1 failed \n");
  if (!xdr_int(xdrs, &h->function)) return header_failed("xdr_int 2 failed \n");
  if (!xdr_int(xdrs, &h->version)) return header_failed("xdr_int 3 failed \n");
  if (!xdr_int(xdrs, &h->data_kind)) return header_failed("xdr_int 4  failed \n");
  if (h->comm_version >= 2) {
    if (!xdr_int(xdrs, &h->request_id)) return header_failed("xdr_int of id  failed \n");
  } else {
    h->request_id = 0;
  }
  if (!xdr_int(xdrs, &h->may_return_callback)) return header_failed("xdr_int 5 failed \n");
  if (!xdr_PeerChannelAddress(xdrs, &h->request_address)) {
    return header_failed("xdr_PeerChannelAddress1 failed \n");
  }
  if (!xdr_PeerChannelAddress(xdrs, &h->mm_address)) {
    return header_failed("xdr_PeerChannelAddress2 failed \n");
  }
  if (!xdr_Session_Id(xdrs, &h->session)) return header_failed("xdr_Session_Id failed \n");
  return 1;
}

int xdr_comm17_packet(XDR* xdrs, comm17_packet* packet) {
  if (packet == nullptr) {
    if (xdrs->x_op == XDR_FREE) return 1;
    zel_comm_log(1, 2, kPacketName, "NULL packet");
    return 0;
  }
  session_transmit_data* h = &packet->header;
  if (xdrs->x_op != XDR_FREE && !xdr_session_transmit_data(xdrs, h)) {
    zel_comm_log(1, 2, kPacketName, "xdr_session_transmit_data failed");
    return 0;
  }
  if (xdrs->x_op == XDR_DECODE) {
    if (!packet_is_current(h)) return 1;
    note_sender(*h);
  }
  switch (h->data_kind) {
    case DATA_KIND_REQUEST: return packet_body(xdrs, *h, true, packet->request_body) ? 1 : 0;
    case DATA_KIND_REPLY:
    case DATA_KIND_DEFERRED_REPLY: return packet_body(xdrs, *h, false, packet->reply_body) ? 1 : 0;
    case DATA_KIND_ACK:
    case DATA_KIND_ABORTED_REPLY: return 1;
    default:
      if (xdrs->x_op == XDR_FREE) return 1;  // no body was decoded
      // It comes from the wire, where any local process can send it: a
      // decoding failure, never the end of the process.
      zel_comm_log(1, 2, kPacketName, "Unknown value of data_kind %d\n", h->data_kind);
      return 0;
  }
}
