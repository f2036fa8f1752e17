// WinSock stand-in: BSD sockets under WinSock's names, records and error
// numbers, for the calls the run time makes.
//
// The socket address records are our own declarations with the system's
// layout, so addresses pass to the kernel unchanged; the resolver records
// (ADDRINFOA, HOSTENT) have WinSock's layout and are built here. Families,
// socket types, levels, options and flags keep the system's numbers (the
// implementation checks each one against the system's headers); errors are
// WinSock's, read with WSAGetLastError, and errno stays as the system left
// it. The calls live in namespace winsock because the C library owns their
// names at global scope; for the same reason this header does not go beside
// the system's socket headers.
//
//   SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
//   if (s == INVALID_SOCKET) report(WSAGetLastError());
//   ...
//   winsock::closesocket(s);
#pragma once

#include <bit>

#include "plat/types.h"

/// A socket: the system's descriptor, widened the way WinSock's handle is.
using SOCKET = UINT_PTR;
constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
constexpr int SOCKET_ERROR = -1;

using ADDRESS_FAMILY = WORD;

struct SOCKADDR {
  ADDRESS_FAMILY sa_family;
  char sa_data[14];
};

struct IN_ADDR {
  union {
    struct {
      BYTE s_b1, s_b2, s_b3, s_b4;
    } S_un_b;
    ULONG S_addr;
  } S_un;
};

/// Port and address are in network byte order.
struct SOCKADDR_IN {
  ADDRESS_FAMILY sin_family;
  WORD sin_port;
  IN_ADDR sin_addr;
  char sin_zero[8];
};

struct IN6_ADDR {
  union {
    BYTE Byte[16];
    WORD Word[8];
  } u;
};

struct SOCKADDR_IN6 {
  ADDRESS_FAMILY sin6_family;
  WORD sin6_port;
  ULONG sin6_flowinfo;
  IN6_ADDR sin6_addr;
  ULONG sin6_scope_id;
};

/// Room for a socket address of any family.
struct alignas(8) SOCKADDR_STORAGE {
  ADDRESS_FAMILY ss_family;
  char ss_pad[126];
};

/// One answer of getaddrinfo; the list is freed as a whole by freeaddrinfo.
struct ADDRINFOA {
  int ai_flags;
  int ai_family;
  int ai_socktype;
  int ai_protocol;
  SIZE_T ai_addrlen;
  char* ai_canonname;
  SOCKADDR* ai_addr;
  ADDRINFOA* ai_next;
};

struct HOSTENT {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};

/// A time-out of select: seconds and microseconds.
struct TIMEVAL {
  LONG tv_sec;
  LONG tv_usec;
};

// Numbers the system gives the same meaning; `name, value`.
#define PLAT_WINSOCK_SYSTEM_NUMBERS(X) \
  X(AF_UNSPEC, 0)                      \
  X(AF_UNIX, 1)                        \
  X(AF_INET, 2)                        \
  X(AF_INET6, 10)                      \
  X(SOCK_STREAM, 1)                    \
  X(SOCK_DGRAM, 2)                     \
  X(IPPROTO_TCP, 6)                    \
  X(TCP_NODELAY, 1)                    \
  X(SOL_SOCKET, 1)                     \
  X(SO_REUSEADDR, 2)                   \
  X(SO_TYPE, 3)                        \
  X(SO_ERROR, 4)                       \
  X(SO_SNDBUF, 7)                      \
  X(SO_RCVBUF, 8)                      \
  X(SO_ACCEPTCONN, 30)                 \
  X(MSG_OOB, 0x1)                      \
  X(MSG_PEEK, 0x2)                     \
  X(AI_PASSIVE, 0x1)                   \
  X(AI_CANONNAME, 0x2)                 \
  X(AI_NUMERICHOST, 0x4)               \
  X(AI_NUMERICSERV, 0x400)             \
  X(NI_NUMERICHOST, 0x1)               \
  X(NI_NUMERICSERV, 0x2)               \
  X(NI_NAMEREQD, 0x8)                  \
  X(NI_MAXHOST, 1025)                  \
  X(NI_MAXSERV, 32)

// The implementation sees the system's own names instead.
#ifndef PLAT_WINSOCK_SYSTEM_VIEW
#define PLAT_WINSOCK_NUMBER(name, value) constexpr int name = value;
PLAT_WINSOCK_SYSTEM_NUMBERS(PLAT_WINSOCK_NUMBER)
#undef PLAT_WINSOCK_NUMBER
#endif

/// How shutdown ends a connection.
constexpr int SD_RECEIVE = 0;
constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;

/// The commands of ioctlsocket.
constexpr LONG FIONBIO = static_cast<LONG>(0x8004667Eu);
constexpr LONG FIONREAD = static_cast<LONG>(0x4004667Fu);

/// WinSock's error numbers (WSAGetLastError).
constexpr int WSA_NOT_ENOUGH_MEMORY = 8;
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAENAMETOOLONG = 10063;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSATYPE_NOT_FOUND = 10109;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

/// The resolver's errors are WinSock error numbers.
constexpr int EAI_AGAIN = WSATRY_AGAIN;
constexpr int EAI_BADFLAGS = WSAEINVAL;
constexpr int EAI_FAIL = WSANO_RECOVERY;
constexpr int EAI_FAMILY = WSAEAFNOSUPPORT;
constexpr int EAI_MEMORY = WSA_NOT_ENOUGH_MEMORY;
constexpr int EAI_NONAME = WSAHOST_NOT_FOUND;
constexpr int EAI_SERVICE = WSATYPE_NOT_FOUND;
constexpr int EAI_SOCKTYPE = WSAESOCKTNOSUPPORT;

/// The WinSock error of the calling thread's last failed socket call (the
/// thread's last error, as GetLastError reads it).
int WSAGetLastError();

/// One piece of a gathered send.
struct WSABUF {
  ULONG len;
  CHAR* buf;
};

/// Sends the pieces in order with one system call: 0 with the bytes sent
/// (fewer than all only when the call was cut short), or SOCKET_ERROR.
/// Overlapped sends are refused (WSAEINVAL); never raises SIGPIPE.
int WSASend(SOCKET s, WSABUF* buffers, DWORD count, DWORD* sent, DWORD flags, void* overlapped, void* completion);

namespace winsock {

/// Members are the first fd_count places; select keeps the ready ones. Up to
/// 64 members, of any descriptor value.
struct fd_set {
  UINT fd_count;
  SOCKET fd_array[64];
};

/// Sockets made here and by accept are not inherited by child processes
/// (WinSock's are), until plat::socket_set_inherit says otherwise: a child
/// started while a server listens must not hold its port.
SOCKET socket(int family, int type, int protocol);
int bind(SOCKET s, const SOCKADDR* address, int length);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, SOCKADDR* address, int* length);
int connect(SOCKET s, const SOCKADDR* address, int length);
/// Never raises SIGPIPE: a peer that went away fails the call (WSAECONNRESET).
int send(SOCKET s, const char* data, int length, int flags);
int sendto(SOCKET s, const char* data, int length, int flags, const SOCKADDR* to, int to_length);
int recv(SOCKET s, char* buffer, int length, int flags);
int recvfrom(SOCKET s, char* buffer, int length, int flags, SOCKADDR* from, int* from_length);
int shutdown(SOCKET s, int how);
int closesocket(SOCKET s);
/// SO_ERROR gives WinSock's number.
int getsockopt(SOCKET s, int level, int name, char* value, int* length);
int setsockopt(SOCKET s, int level, int name, const char* value, int length);
int getsockname(SOCKET s, SOCKADDR* address, int* length);
int getpeername(SOCKET s, SOCKADDR* address, int* length);
/// FIONBIO (non-zero *argument: non-blocking) and FIONREAD (bytes waiting)
/// only; any other command fails with WSAEINVAL.
int ioctlsocket(SOCKET s, LONG command, ULONG* argument);
/// The count is ignored; a select without any socket fails with WSAEINVAL.
/// A closed or failed connection reads as ready, a failed connect shows in
/// the error set. Does not report out-of-band data in the error set.
int select(int count, fd_set* read, fd_set* write, fd_set* error, const TIMEVAL* timeout);

/// Fails with WSAEFAULT when the name does not fit.
int gethostname(char* name, int length);
/// The answer lives in the calling thread until its next such call.
HOSTENT* gethostbyname(const char* name);
HOSTENT* gethostbyaddr(const char* address, int length, int type);
/// Returns 0 or a WinSock error number (EAI_*).
int getaddrinfo(const char* host, const char* service, const ADDRINFOA* hints, ADDRINFOA** result);
/// Frees every record of the list from the given one on, each with its
/// canonical name (a malloc allocation); null is accepted.
void freeaddrinfo(ADDRINFOA* list);
/// Returns 0 or a WinSock error number (EAI_*).
int getnameinfo(const SOCKADDR* address, int length, char* host, DWORD host_length, char* service,
                DWORD service_length, int flags);

/// Host to network byte order and back.
constexpr WORD htons(WORD value) {
  if constexpr (std::endian::native == std::endian::big) return value;
  return static_cast<WORD>((value >> 8) | (value << 8));
}
constexpr WORD ntohs(WORD value) { return htons(value); }
constexpr ULONG htonl(ULONG value) {
  if constexpr (std::endian::native == std::endian::big) return value;
  return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
}

}  // namespace winsock

namespace plat {

/// Whether child processes inherit the socket (WinSock: SetHandleInformation
/// on the socket); false with the WinSock error when it is no descriptor.
bool socket_set_inherit(SOCKET s, bool inherit);

/// A connected pair of TCP stream sockets over 127.0.0.1, as socketpair
/// gives elsewhere; false with the WinSock error. Does not use the system's
/// local sockets, so the pair behaves as sockets between hosts do.
bool socket_pair(SOCKET pair[2]);

}  // namespace plat
