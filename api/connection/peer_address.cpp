// Text forms and comparison of peer channel addresses.
#include "zelconn/zel_peer_address.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "plat/winsock.h"
#include "zelconn/zel_comm_log.h"

namespace {

constexpr int kHostNameMax = 259;

// The value after key: up to the next ':' or the end; nullptr when the key
// is missing.
const char* find_field(const char* text, const char* key, size_t* length) {
  const char* at = std::strstr(text, key);
  if (at == nullptr) return nullptr;
  at += std::strlen(key);
  const char* end = std::strchr(at, ':');
  *length = end != nullptr ? static_cast<size_t>(end - at) : std::strlen(at);
  return at;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

long decimal(const char* value, size_t length) {
  char buffer[32];
  const size_t n = length < sizeof buffer - 1 ? length : sizeof buffer - 1;
  std::memcpy(buffer, value, n);
  buffer[n] = '\0';
  return std::strtol(buffer, nullptr, 10);
}

}  // namespace

int peer_channel_address_match(const PeerChannelAddress& a, const PeerChannelAddress& b) {
  if (a.address_version != b.address_version || a.address_type != b.address_type || a.rpcnum != b.rpcnum ||
      a.rpcversion != b.rpcversion || a.netaddr_length != b.netaddr_length)
    return 0;
  const int length = a.netaddr_length;
  if (length < 0 || length > static_cast<int>(sizeof a.netaddr)) return 0;
  if (std::memcmp(a.netaddr, b.netaddr, static_cast<size_t>(length)) != 0) {
    zel_comm_log(1, 2, "peer_channel_address_match", "memcmp failed");
    return 0;
  }
  return 1;
}

const char* peer_address_text(const PeerChannelAddress& address) {
  static char text[128];
  switch (address.address_type) {
    case PEER_ADDRESS_UNINITIALIZED: return "UNINITIALIZED";
    case PEER_ADDRESS_ANON_PIPES: return "ANONPIPES";
    case PEER_ADDRESS_ONC_RPC: break;
    default: return "UNKNOWN TYPE";
  }
  char host[64] = "?";
  if (address.netaddr_length == 16) {
    SOCKADDR_IN6 in6{};
    in6.sin6_family = AF_INET6;
    std::memcpy(in6.sin6_addr.u.Byte, address.netaddr, 16);
    if (winsock::getnameinfo(reinterpret_cast<const SOCKADDR*>(&in6), sizeof in6, host, sizeof host, nullptr, 0,
                    NI_NUMERICHOST) != 0)
      std::strcpy(host, "?");
  } else {
    std::snprintf(host, sizeof host, "%u.%u.%u.%u", address.netaddr[0], address.netaddr[1], address.netaddr[2],
                  address.netaddr[3]);
  }
  std::snprintf(text, sizeof text, "%s:%d.%d", host, address.rpcnum, address.rpcversion);
  return text;
}

int GetIDByZelvoAddress(const PeerChannelAddress& address, char* text, size_t size) {
  char host[kHostNameMax + 1];
  if (winsock::gethostname(host, sizeof host) != 0) {
    zel_comm_log(1, 2, "GetIDByZelvoAddress", "Can not get host name");
    return 0;
  }
  host[kHostNameMax] = '\0';
  static const char digits[] = "0123456789ABCDEF";
  char hex[17];
  for (int i = 0; i < 8; ++i) {
    hex[2 * i] = digits[address.netaddr[i] >> 4];
    hex[2 * i + 1] = digits[address.netaddr[i] & 0xF];
  }
  hex[16] = '\0';
  const int n = std::snprintf(
      text, size, "host:%s:address_version:%d:address_type:%d:rpcnum:%ld:rpcversion:%d:netaddr:%s:netaddr_length:%d",
      host, address.address_version, address.address_type, static_cast<long>(address.rpcnum), address.rpcversion,
      hex, address.netaddr_length);
  // A text cut short would name another address.
  if (n < 0 || static_cast<size_t>(n) >= size) {
    zel_comm_log(1, 2, "GetIDByZelvoAddress", "address id does not fit in %zu bytes", size);
    if (size > 0) text[0] = '\0';
    return 0;
  }
  return 1;
}

int GetZelvoAddressByID(const char* text, PeerChannelAddress** address, char** host) {
  static const char* const keys[] = {"host:",       "address_version:", "address_type:",  "rpcnum:",
                                     "rpcversion:", "netaddr:",         "netaddr_length:"};
  const char* values[7];
  size_t lengths[7];
  for (int i = 0; i < 7; ++i) {
    values[i] = find_field(text, keys[i], &lengths[i]);
    if (values[i] == nullptr) {
      zel_comm_log(1, 2, "GetZelvoAddressByID", "Wrong ascii id format");
      return 0;
    }
  }
  char* host_copy = new (std::nothrow) char[lengths[0] + 1];
  auto* parsed = new (std::nothrow) PeerChannelAddress{};
  if (host_copy == nullptr || parsed == nullptr) {
    zel_comm_log(1, 2, "GetZelvoAddressByID", "Not enough memory");
    delete[] host_copy;
    delete parsed;
    return 0;
  }
  std::memcpy(host_copy, values[0], lengths[0]);
  host_copy[lengths[0]] = '\0';
  parsed->address_version = static_cast<int32_t>(decimal(values[1], lengths[1]));
  parsed->address_type = static_cast<int32_t>(decimal(values[2], lengths[2]));
  parsed->rpcnum = static_cast<int32_t>(decimal(values[3], lengths[3]));
  parsed->rpcversion = static_cast<int32_t>(decimal(values[4], lengths[4]));
  parsed->netaddr_length = static_cast<int32_t>(decimal(values[6], lengths[6]));
  bool good = lengths[5] == 16;
  for (size_t i = 0; good && i < 8; ++i) {
    const int high = hex_value(values[5][2 * i]);
    const int low = hex_value(values[5][2 * i + 1]);
    good = high >= 0 && low >= 0;
    if (good) parsed->netaddr[i] = static_cast<unsigned char>(high << 4 | low);
  }
  if (!good) {
    zel_comm_log(1, 2, "GetZelvoAddressByID", "Wrong net address");
    delete[] host_copy;
    delete parsed;
    return 0;
  }
  *address = parsed;
  *host = host_copy;
  return 1;
}
