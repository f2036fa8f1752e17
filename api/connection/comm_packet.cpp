// The comm packet header.
#include "zelapi/zel_comm_packet.h"

#include "zelapi/zel_comm_log.h"
#include "zelapi/zel_peer_xdr.h"

namespace {

constexpr const char* kHeaderName = "xdr_session_transmit_data";

bool header_failed(const char* text) {
  zel_comm_log(1, 2, kHeaderName, "%s", text);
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
