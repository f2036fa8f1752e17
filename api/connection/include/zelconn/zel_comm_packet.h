// The comm packet of VER_2_0 exchanges: a fixed header followed by a body
// that the product's generator for the header's (program, version)
// marshals by data_kind.
#pragma once

#include <cstdint>

#include "zelconn/zel_peer_address.h"
#include "zelconn/zel_session_stack.h"
#include "zelmarshal/zel_xdr.h"

// What a packet carries.
enum : int {
  DATA_KIND_REQUEST = 0,
  DATA_KIND_REPLY = 1,
  DATA_KIND_ACK = 2,
  DATA_KIND_DEFERRED_REPLY = 3,
  DATA_KIND_ABORTED_REPLY = 4,
  DATA_KIND_SKIP = 5,  // set on decoding a packet to be skipped; never sent
};

/// The program number of the peer exit request.
constexpr int kPeerExitProgram = 1000;

struct session_transmit_data {
  int32_t comm_version;         // 1 or 2; 1 carries no request id
  int32_t reserved;             // sent as 0
  int32_t program;              // type index, or kPeerExitProgram
  int32_t function;
  int32_t version;              // interface version, 0
  int32_t data_kind;
  int32_t request_id;           // 0 when comm_version is 1
  int32_t may_return_callback;  // 0..3: how the receiver answers a request
  PeerChannelAddress request_address;  // the sender's reply-to address
  PeerChannelAddress mm_address;       // its message module's, or type 0
  Session_Id session;
};

/// The header alone; the request id travels only when comm_version is 2 or
/// more (decoding clears it otherwise). Freeing does nothing. Each failure
/// is logged with the field that failed.
int xdr_session_transmit_data(XDR* xdrs, session_transmit_data* header);

/// A packet: the header and the addresses of the two body pointers, handed
/// as records to the generator's routine for the header's function.
struct comm17_packet {
  session_transmit_data header;
  void* reply_body;    // address of the reply-body pointer
  void* request_body;  // address of the request-body pointer
};

/// The header, then the body by data_kind through the generators of the
/// header's (program, version). Decoding checks the session: a packet of
/// another session, or a deferred reply to another request than the one on
/// top of the session stack, decodes as DATA_KIND_SKIP with its body
/// unread; it also finds the sender (by its message-module address, else
/// its request address), which becomes the last caller and takes the
/// packet's comm version. A data_kind above 4 fails. Freeing frees the body.
int xdr_comm17_packet(XDR* xdrs, comm17_packet* packet);
