// Socket endpoints and name resolution through the run time's resolver
// calls.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "baselib/btknetaddr.h"
#include "baselib/sysinfo.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/wrappers.h"

namespace {

// "localhost" in any letter case.
bool is_localhost(const char* host) {
  const char* word = "localhost";
  for (; *word != 0; ++host, ++word) {
    char c = *host;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *word) return false;
  }
  return *host == 0;
}

bool family_ok(int family) { return family == AF_UNSPEC || family == AF_INET || family == AF_INET6; }

bool port_ok(int port) { return port >= 0 && port <= 65535; }

uint16_t to_network(int port) {
  uint16_t p = static_cast<uint16_t>(port);
  uint16_t n;
  unsigned char* b = reinterpret_cast<unsigned char*>(&n);
  b[0] = static_cast<unsigned char>(p >> 8);
  b[1] = static_cast<unsigned char>(p & 0xFF);
  return n;
}

int from_network(uint16_t n) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&n);
  return (b[0] << 8) | b[1];
}

void clear(btk_endpoint* record) {
  std::memset(record, 0, sizeof *record);
  record->info.ai_addr = reinterpret_cast<SOCKADDR*>(&record->room);
}

// Copies the preferred entry of a resolver list into the record.
bool take(btk_endpoint* record, const ADDRINFOA* list) {
  const ADDRINFOA* pick = btk_addrinfo_prefer_ipv4(list);
  if (pick == nullptr || pick->ai_addr == nullptr || pick->ai_addrlen > sizeof record->room) return false;
  record->info.ai_family = pick->ai_family;
  record->info.ai_protocol = pick->ai_protocol;
  record->info.ai_addrlen = pick->ai_addrlen;
  std::memcpy(&record->room, pick->ai_addr, pick->ai_addrlen);
  return true;
}

// Resolves with the port as a numeric service and copies the preferred answer.
int resolve_into(btk_endpoint* record, const char* host, int family, int port, int flags) {
  char service[8];
  std::snprintf(service, sizeof service, "%d", port);
  ADDRINFOA hints {};
  hints.ai_flags = flags;
  hints.ai_family = family;
  hints.ai_socktype = SOCK_STREAM;
  ADDRINFOA* list = nullptr;
  if (btk_getaddrinfo(host, service, &hints, &list) != 0 || list == nullptr) {
    if (list != nullptr) btk_freeaddrinfo(list);
    return BTK_EP_RESOLVE_FAILED;
  }
  int status = BTK_EP_OK;
  if ((flags & AI_CANONNAME) != 0 && list->ai_canonname != nullptr) {
    size_t bytes = std::strlen(list->ai_canonname) + 1;
    char* name = static_cast<char*>(btk_alloc(bytes));
    if (name == nullptr) {
      status = BTK_EP_NO_MEMORY;
    } else {
      std::memcpy(name, list->ai_canonname, bytes);
      record->info.ai_canonname = name;
    }
  }
  if (status == BTK_EP_OK && !take(record, list)) status = BTK_EP_RESOLVE_FAILED;
  btk_freeaddrinfo(list);
  return status;
}

bool compute_ipv6_only() {
  char host[1026];
  if (btk_gethostname(host, 1025) != 0) return true;
  host[1025] = 0;
  ADDRINFOA* list = nullptr;
  if (btk_getaddrinfo(host, nullptr, nullptr, &list) != 0) {
    if (list != nullptr) btk_freeaddrinfo(list);
    return true;
  }
  bool v4 = false;
  for (const ADDRINFOA* a = list; a != nullptr; a = a->ai_next)
    if (a->ai_family == AF_INET) v4 = true;
  btk_freeaddrinfo(list);
  return !v4;
}

}  // namespace

bool btk_ipv6_only() {
  static std::once_flag once;
  static bool only = false;
  std::call_once(once, [] { only = compute_ipv6_only(); });
  return only;
}

const ADDRINFOA* btk_addrinfo_prefer_ipv4(const ADDRINFOA* list) {
  if (list == nullptr || btk_ipv6_only()) return list;
  for (const ADDRINFOA* a = list; a != nullptr; a = a->ai_next)
    if (a->ai_family == AF_INET) return a;
  return list;
}

int btk_endpoint_make(btk_endpoint* record, int family, const char* host, int port) {
  if (host == nullptr) return btk_endpoint_any(record, family, port);
  if (host[0] == 0 || is_localhost(host)) return btk_endpoint_loopback(record, family, port);
  return btk_endpoint_resolve(record, family, host, port);
}

int btk_endpoint_resolve(btk_endpoint* record, int family, const char* host, int port) {
  if (record == nullptr || host == nullptr || !port_ok(port) || !family_ok(family)) return BTK_EP_BAD_ARGUMENT;
  if (is_localhost(host)) return btk_endpoint_loopback(record, family, port);
  clear(record);
  int status = resolve_into(record, host, family, port, AI_CANONNAME | AI_NUMERICSERV);
  if (status != BTK_EP_OK) btk_endpoint_release(record);
  return status;
}

int btk_endpoint_loopback(btk_endpoint* record, int family, int port) {
  if (record == nullptr || !port_ok(port) || !family_ok(family)) return BTK_EP_BAD_ARGUMENT;
  clear(record);
  if (family == AF_INET) {
    record->info.ai_family = AF_INET;
    record->info.ai_addrlen = sizeof(SOCKADDR_IN);
    record->room.v4.sin_family = AF_INET;
    record->room.v4.sin_port = to_network(port);
    unsigned char* a = reinterpret_cast<unsigned char*>(&record->room.v4.sin_addr);
    a[0] = 127;
    a[3] = 1;
    return BTK_EP_OK;
  }
  if (family == AF_INET6) {
    record->info.ai_family = AF_INET6;
    record->info.ai_addrlen = sizeof(SOCKADDR_IN6);
    record->room.v6.sin6_family = AF_INET6;
    record->room.v6.sin6_port = to_network(port);
    reinterpret_cast<unsigned char*>(&record->room.v6.sin6_addr)[15] = 1;
    return BTK_EP_OK;
  }
  int status = resolve_into(record, nullptr, family, port, AI_NUMERICSERV);
  if (status != BTK_EP_OK) btk_endpoint_release(record);
  return status;
}

int btk_endpoint_any(btk_endpoint* record, int family, int port) {
  if (record == nullptr || !port_ok(port) || !family_ok(family)) return BTK_EP_BAD_ARGUMENT;
  clear(record);
  if (family == AF_UNSPEC) {
    int status = resolve_into(record, nullptr, AF_UNSPEC, port, AI_PASSIVE | AI_NUMERICSERV);
    if (status != BTK_EP_OK) btk_endpoint_release(record);
    return status;
  }
  record->info.ai_family = family;
  record->info.ai_addrlen = family == AF_INET ? sizeof(SOCKADDR_IN) : sizeof(SOCKADDR_IN6);
  record->room.v4.sin_family = static_cast<ADDRESS_FAMILY>(family);
  btk_endpoint_set_port(record, port);
  return BTK_EP_OK;
}

int btk_endpoint_port(const btk_endpoint* record) {
  if (record == nullptr || record->info.ai_addr == nullptr) return -1;
  const SOCKADDR* a = record->info.ai_addr;
  if (a->sa_family == AF_INET) return from_network(reinterpret_cast<const SOCKADDR_IN*>(a)->sin_port);
  if (a->sa_family == AF_INET6) return from_network(reinterpret_cast<const SOCKADDR_IN6*>(a)->sin6_port);
  return -1;
}

int btk_endpoint_set_port(btk_endpoint* record, int port) {
  if (record == nullptr || !port_ok(port) || record->info.ai_addr == nullptr) return -1;
  SOCKADDR* a = record->info.ai_addr;
  int previous = btk_endpoint_port(record);
  if (a->sa_family == AF_INET)
    reinterpret_cast<SOCKADDR_IN*>(a)->sin_port = to_network(port);
  else if (a->sa_family == AF_INET6)
    reinterpret_cast<SOCKADDR_IN6*>(a)->sin6_port = to_network(port);
  else
    return -1;
  return previous;
}

void btk_endpoint_release(btk_endpoint* record) {
  if (record == nullptr) return;
  btk_free(record->info.ai_canonname);
  clear(record);
}

int btk_host_address(const char* host, unsigned char* out) {
  if (host == nullptr || out == nullptr) return 0;
  ADDRINFOA* record = nullptr;
  if (btk_resolve_first(host, nullptr, nullptr, &record) != 0 || record == nullptr) return 0;
  int length = 0;
  if (record->ai_addr != nullptr && record->ai_family == AF_INET) {
    std::memcpy(out, &reinterpret_cast<const SOCKADDR_IN*>(record->ai_addr)->sin_addr, 4);
    length = 4;
  } else if (record->ai_addr != nullptr && record->ai_family == AF_INET6) {
    // The address itself, not the flow information in front of it.
    std::memcpy(out, &reinterpret_cast<const SOCKADDR_IN6*>(record->ai_addr)->sin6_addr, 16);
    length = 16;
  }
  btk_free_resolved(record);
  return length;
}

int btk_address_text(const SOCKADDR* address, char* host, int host_size, char* service, int service_size,
                     int flags) {
  if (address == nullptr) return EAI_FAMILY;
  int length = address->sa_family == AF_INET ? sizeof(SOCKADDR_IN) : sizeof(SOCKADDR_IN6);
  return btk_getnameinfo(address, length, host, static_cast<DWORD>(host != nullptr ? host_size : 0), service,
                         static_cast<DWORD>(service != nullptr ? service_size : 0), flags);
}
