// Channel addresses of the connection runtime's peers: the record, its two
// text forms (the address id text handed to other programs and the short
// text of log lines) and the comparison. The XDR routines of the address
// and of the session identifier are in zel_peer_xdr.h.
#pragma once

#include <cstddef>
#include <cstdint>

// Kinds of channel address.
enum : int {
  PEER_ADDRESS_UNINITIALIZED = 0,
  PEER_ADDRESS_ONC_RPC = 1,
  PEER_ADDRESS_ANON_PIPES = 2,
};

/// Where a peer (or its message module) is reached.
struct PeerChannelAddress {
  int32_t address_version;
  int32_t address_type;
  int32_t rpcnum;
  int32_t rpcversion;
  unsigned char netaddr[32];
  int32_t netaddr_length;
};

/// Smallest buffer that holds every address id text with its terminator.
constexpr size_t kPeerAddressIdSize = 412;

/// Equal version, type, program, program version and length, and equal
/// first netaddr_length bytes of netaddr. 1 or 0.
int peer_channel_address_match(const PeerChannelAddress& a, const PeerChannelAddress& b);
/// The log text: "%s:%d.%d" (numeric host, program, version)
/// for ONC RPC, "UNINITIALIZED", "ANONPIPES" or "UNKNOWN TYPE". Static buffer.
const char* peer_address_text(const PeerChannelAddress& address);
/// The address id text with this machine's host name, written into text of
/// `size` bytes. 0 when the host name is unknown or the text does not fit.
int GetIDByZelvoAddress(const PeerChannelAddress& address, char* text, size_t size);
/// Parses an address id text. On success 1, with *address (operator new)
/// and *host (new[]) handed to the caller; on failure 0 and nothing.
int GetZelvoAddressByID(const char* text, PeerChannelAddress** address, char** host);
