// Socket endpoints and name resolution over the run time's getaddrinfo and
// getnameinfo: an endpoint for a host and port, its port, the address of a
// host, and an address as text.
//
//   btk_endpoint ep;
//   if (btk_endpoint_make(&ep, AF_INET, "localhost", 1239) == 0)
//     btk_connect(s, ep.info.ai_addr, static_cast<int>(ep.info.ai_addrlen));
//   btk_endpoint_release(&ep);
//
// Families are the system's own numbers: AF_INET, AF_INET6, and AF_UNSPEC
// (0) where the resolver may choose. Resolution prefers IPv4 unless the
// local computer has no IPv4 address at all. Resolver errors are WinSock's
// numbers (EAI_*).
#pragma once

#include "plat/winsock.h"

/// Statuses of the endpoint functions.
constexpr int BTK_EP_OK = 0;
constexpr int BTK_EP_RESOLVE_FAILED = 1;
constexpr int BTK_EP_BAD_ARGUMENT = 35;
constexpr int BTK_EP_NO_MEMORY = 112;

/// An endpoint, owned by the caller: an addrinfo head whose address points
/// at the room behind it. Resolving gives it a canonical name of its own,
/// which btk_endpoint_release frees.
struct btk_endpoint {
  ADDRINFOA info;
  union {
    SOCKADDR_IN v4;
    SOCKADDR_IN6 v6;
  } room;
};

/// Null host: btk_endpoint_any; "" or "localhost" in any case:
/// btk_endpoint_loopback; anything else: btk_endpoint_resolve.
int btk_endpoint_make(btk_endpoint* record, int family, const char* host, int port);
/// Resolves host for a stream socket of family (AF_UNSPEC, AF_INET,
/// AF_INET6) and takes the preferred answer. 35 for a null record or host,
/// a port outside 0..65535 or another family (the record is then left
/// alone); 1 when the resolver fails or finds nothing; 112 without memory
/// for the canonical name.
int btk_endpoint_resolve(btk_endpoint* record, int family, const char* host, int port);
/// 127.0.0.1 or ::1 with the port; for another family the resolver's
/// loopback answer.
int btk_endpoint_loopback(btk_endpoint* record, int family, int port);
/// The wildcard address with the port: AF_INET and AF_INET6 directly,
/// AF_UNSPEC through the resolver's passive answer; 35 for another family.
int btk_endpoint_any(btk_endpoint* record, int family, int port);
/// The port in host order of an IPv4 or IPv6 endpoint, else -1.
int btk_endpoint_port(const btk_endpoint* record);
/// Sets the port and gives the previous one; -1 and no change for a null
/// record, a port outside 0..65535 or another family.
int btk_endpoint_set_port(btk_endpoint* record, int port);
/// Frees the canonical name and clears the record (null is accepted).
void btk_endpoint_release(btk_endpoint* record);

/// Whether the local host name resolves to no IPv4 address (also when it
/// does not resolve); asked once per process.
bool btk_ipv6_only();
/// The entry to use of a resolver list: the first on an IPv6-only
/// computer, else the first IPv4 entry, else the first.
const ADDRINFOA* btk_addrinfo_prefer_ipv4(const ADDRINFOA* list);

/// The address of host into out (room for 32 bytes): 4 for an IPv4 address,
/// 16 for the bytes of an IPv6 address, 0 when the host does not resolve.
int btk_host_address(const char* host, unsigned char* out);
/// getnameinfo of an IPv4 or IPv6 socket address (its length taken from its
/// family); the resolver's result. EAI_FAMILY for a null address.
int btk_address_text(const SOCKADDR* address, char* host, int host_size, char* service, int service_size,
                     int flags);
