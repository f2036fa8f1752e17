// XDR routines of the peer channel address and the session identifier.
#include "zelconn/zel_peer_xdr.h"

#include <cstdio>
#include <cstring>

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

int xdr_PeerChannelAddress(XDR* xdrs, PeerChannelAddress* address) {
  if (xdrs->x_op == XDR_FREE) return 1;
  if (!xdr_int(xdrs, &address->address_version)) return 0;
  enum_t type = address->address_type;
  if (!xdr_enum(xdrs, &type)) return 0;
  address->address_type = type;
  if (type == PEER_ADDRESS_UNINITIALIZED || type == PEER_ADDRESS_ANON_PIPES) return 1;
  if (type != PEER_ADDRESS_ONC_RPC) return 0;
  if (!xdr_int(xdrs, &address->rpcnum) || !xdr_int(xdrs, &address->rpcversion)) return 0;
  if (xdrs->x_op == XDR_DECODE) {
    std::memset(address->netaddr, 0, sizeof address->netaddr);
    address->netaddr_length = 4;
  }
  return xdr_vector(xdrs, reinterpret_cast<char*>(address->netaddr), 8, sizeof(char),
                    reinterpret_cast<xdrproc_t>(xdr_char));
}

int xdr_Session_Id(XDR* xdrs, Session_Id* id) {
  if (xdrs->x_op == XDR_FREE) return 1;
  return xdr_int(xdrs, &id->word0) && xdr_int(xdrs, &id->word1) && xdr_int(xdrs, &id->word2) &&
         xdr_u_int(xdrs, &id->word3);
}

const char* session_id_text(const Session_Id& id) {
  static char text[48];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", id.word0, id.word1, id.word2, static_cast<int>(id.word3));
  return text;
}
