// XDR routines of the peer channel address and the session identifier.
#pragma once

#include "zelconn/zel_peer_address.h"
#include "zelconn/zel_session_stack.h"
#include "zelmarshal/zel_xdr.h"

/// Version (int) and type (enum); for ONC RPC also program (int), program
/// version (int) and the first 8 netaddr bytes as 8 XDR chars (signed: a
/// byte above 0x7F travels as a negative int). Decoding
/// clears netaddr and sets netaddr_length to 4, which never travels. An
/// unknown type fails; freeing does nothing.
int xdr_PeerChannelAddress(XDR* xdrs, PeerChannelAddress* address);
/// int, int, int, u_int; freeing does nothing.
int xdr_Session_Id(XDR* xdrs, Session_Id* id);
/// "%d.%d.%d.%d" in a static buffer.
const char* session_id_text(const Session_Id& id);
