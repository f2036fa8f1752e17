// WinSock over BSD sockets: the calls pass through to the system, errno is
// translated into WinSock's error numbers, the resolver's records are
// rebuilt in WinSock's layout.
#define PLAT_WINSOCK_SYSTEM_VIEW
#include "plat/winsock.h"

namespace {
// WinSock's commands, before the system's headers take their names.
constexpr LONG kWinsockFionbio = FIONBIO;
// The values are captured here because the system's headers below define FIONBIO and FIONREAD
// again; ioctlsocket compares its command with these constants and gives the system's own macros
// to ::ioctl.
constexpr LONG kWinsockFionread = FIONREAD;
}  // namespace

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plat/error.h"

// Our records and numbers go to the kernel unchanged, so they must be the
// system's own.
#define PLAT_WINSOCK_CHECK_NUMBER(name, value) static_assert(name == (value), #name " is not the system's number");
// Each entry of the list becomes one static_assert, so a platform with a different number stops
// the build instead of sending a wrong flag or option to the kernel.
PLAT_WINSOCK_SYSTEM_NUMBERS(PLAT_WINSOCK_CHECK_NUMBER)
#undef PLAT_WINSOCK_CHECK_NUMBER
static_assert(SD_RECEIVE == SHUT_RD && SD_SEND == SHUT_WR && SD_BOTH == SHUT_RDWR);
// The os() casts below rely on these layout checks: a SOCKADDR pointer is reinterpreted, never
// converted field by field.
static_assert(sizeof(SOCKADDR) == sizeof(sockaddr) && offsetof(SOCKADDR, sa_data) == offsetof(sockaddr, sa_data));
static_assert(sizeof(SOCKADDR_IN) == sizeof(sockaddr_in) && offsetof(SOCKADDR_IN, sin_port) == offsetof(sockaddr_in, sin_port) &&
              offsetof(SOCKADDR_IN, sin_addr) == offsetof(sockaddr_in, sin_addr));
static_assert(sizeof(SOCKADDR_IN6) == sizeof(sockaddr_in6) &&
              offsetof(SOCKADDR_IN6, sin6_flowinfo) == offsetof(sockaddr_in6, sin6_flowinfo) &&
              offsetof(SOCKADDR_IN6, sin6_addr) == offsetof(sockaddr_in6, sin6_addr) &&
              offsetof(SOCKADDR_IN6, sin6_scope_id) == offsetof(sockaddr_in6, sin6_scope_id));
// Alignment is checked as well as size, since a caller's storage record is handed to the kernel in
// place.
static_assert(sizeof(SOCKADDR_STORAGE) == sizeof(sockaddr_storage) &&
              alignof(SOCKADDR_STORAGE) == alignof(sockaddr_storage));

namespace {

// Several errno values may share one WinSock number, so the mapping cannot be reversed; whatever
// is not listed becomes WSAEINVAL. Besides failed(), it translates a pending SO_ERROR, the
// resolver's EAI_SYSTEM and the error of a host lookup.
int wsa_of_errno(int err) {
  switch (err) {
    case EINTR: return WSAEINTR;
    case EBADF:
    case ENOTSOCK: return WSAENOTSOCK;
    case EACCES:
    case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EMFILE:
    case ENFILE: return WSAEMFILE;
    case EAGAIN:
    case EINPROGRESS: return WSAEWOULDBLOCK;  // a non-blocking connect under way, as WinSock says it
    case EALREADY: return WSAEALREADY;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case EPIPE:  // the peer went away: WinSock reports the reset
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ENAMETOOLONG: return WSAENAMETOOLONG;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
  }
}

// The failure of a system call: its errno stays, the WinSock number is noted.
int failed() {
  // This must run straight after the failing call, before anything else can change errno. The
  // number is worked out before SetLastError is entered.
  SetLastError(static_cast<DWORD>(wsa_of_errno(errno)));
  return SOCKET_ERROR;
}

// A failure found before any system call: errno as the system would set it.
int refused(int wsa, int err) {
  errno = err;
  SetLastError(static_cast<DWORD>(wsa));
  return SOCKET_ERROR;
}

// EAI_SYSTEM means that the cause is in errno, so no other call may come between the resolver and
// this translation.
int wsa_of_resolver(int rc) {
  switch (rc) {
    case 0: return 0;
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_BADFLAGS: return WSAEINVAL;
    case EAI_FAIL: return WSANO_RECOVERY;
    case EAI_FAMILY: return WSAEAFNOSUPPORT;
    case EAI_MEMORY: return WSA_NOT_ENOUGH_MEMORY;
    case EAI_NODATA:
    case EAI_ADDRFAMILY:
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
    case EAI_SERVICE: return WSATYPE_NOT_FOUND;
    case EAI_SOCKTYPE: return WSAESOCKTNOSUPPORT;
    case EAI_OVERFLOW: return WSAEFAULT;
    case EAI_SYSTEM: return wsa_of_errno(errno);
    default: return WSANO_RECOVERY;
  }
}

// The resolver calls return the error number itself, not SOCKET_ERROR, and note it as the last
// error too. Success returns 0 and leaves the last error as it was.
int resolver_result(int rc) {
  int wsa = wsa_of_resolver(rc);
  if (wsa != 0) SetLastError(static_cast<DWORD>(wsa));
  return wsa;
}

// The descriptor of a socket; -1 (which the system refuses) for a value no
// descriptor can have.
int fd_of(SOCKET s) { return s > static_cast<SOCKET>(INT_MAX) ? -1 : static_cast<int>(s); }

// A failed descriptor becomes INVALID_SOCKET here, but the error must already have been noted by
// failed().
SOCKET socket_of(int fd) { return fd < 0 ? INVALID_SOCKET : static_cast<SOCKET>(fd); }

// Only the type changes, so a null address stays null and the system decides whether it accepts
// that.
const sockaddr* os(const SOCKADDR* a) { return reinterpret_cast<const sockaddr*>(a); }
sockaddr* os(SOCKADDR* a) { return reinterpret_cast<sockaddr*>(a); }

// An in-out address length: none with no address; negative is refused.
bool length_in(const SOCKADDR* address, const int* length, socklen_t* out) {
  *out = 0;
  // With no length there must be no address either, or the system would have a buffer of unknown
  // size to fill. With both missing, *out stays 0.
  if (length == nullptr) return address == nullptr;
  if (*length < 0) return false;
  *out = static_cast<socklen_t>(*length);
  return true;
}

// The system reports the full length of an address even when it had to cut it to fit, so the value
// handed back may exceed what the caller passed in. It is capped at INT_MAX to stay positive as an
// int.
void length_out(int* length, socklen_t value) {
  if (length != nullptr) *length = value > static_cast<socklen_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

}  // namespace

// Socket errors share the slot that SetLastError writes, so any later call that sets it replaces
// the socket's error.
int WSAGetLastError() { return static_cast<int>(GetLastError()); }

// Sends the buffers as one gathered message and completes before it returns; overlapped requests
// are refused. On a stream the system may take only part of the data and still succeed, so the
// caller has to compare *sent with the total.
int WSASend(SOCKET s, WSABUF* buffers, DWORD count, DWORD* sent, DWORD flags, void* overlapped, void* completion) {
  if (overlapped != nullptr || completion != nullptr) return refused(WSAEINVAL, EINVAL);
  // The count is checked before the vector is sized by it. A null buffer array is accepted only
  // with a count of 0.
  if ((buffers == nullptr && count > 0) || sent == nullptr || count > IOV_MAX) return refused(WSAEFAULT, EFAULT);
  std::vector<iovec> pieces(count);
  for (DWORD i = 0; i < count; ++i) pieces[i] = iovec{buffers[i].buf, buffers[i].len};
  msghdr message{};
  message.msg_iov = pieces.data();
  message.msg_iovlen = count;
  // Without MSG_NOSIGNAL, writing to a stream whose peer has gone would raise SIGPIPE, which ends
  // the process by default. With it the call fails with EPIPE, which is reported as WSAECONNRESET.
  ssize_t n = ::sendmsg(fd_of(s), &message, static_cast<int>(flags) | MSG_NOSIGNAL);
  if (n < 0) return failed();
  *sent = static_cast<DWORD>(n);
  return 0;
}

namespace winsock {

// Sockets start out close-on-exec, so a program started later does not inherit them;
// plat::socket_set_inherit changes that for a single socket.
SOCKET socket(int family, int type, int protocol) {
  int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
  if (fd < 0) failed();
  return socket_of(fd);
}

int bind(SOCKET s, const SOCKADDR* address, int length) {
  // The sign is tested before the cast: socklen_t is unsigned, so -1 would otherwise reach the
  // system as 4294967295. The other calls that take a length do the same.
  if (length < 0) return refused(WSAEFAULT, EINVAL);
  return ::bind(fd_of(s), os(address), static_cast<socklen_t>(length)) == 0 ? 0 : failed();
}

int listen(SOCKET s, int backlog) { return ::listen(fd_of(s), backlog) == 0 ? 0 : failed(); }

SOCKET accept(SOCKET s, SOCKADDR* address, int* length) {
  socklen_t n;
  if (!length_in(address, length, &n)) {
    refused(WSAEFAULT, EINVAL);
    return INVALID_SOCKET;
  }
  // accept4 sets close-on-exec in the same step, because an accepted socket does not take that
  // flag from its listener.
  int fd = ::accept4(fd_of(s), os(address), length != nullptr ? &n : nullptr, SOCK_CLOEXEC);
  if (fd < 0) {
    failed();
    return INVALID_SOCKET;
  }
  length_out(length, n);
  return socket_of(fd);
}

int connect(SOCKET s, const SOCKADDR* address, int length) {
  if (length < 0) return refused(WSAEFAULT, EINVAL);
  const int fd = fd_of(s);
  // On a non-blocking socket the usual outcome is EINPROGRESS, which failed() reports as
  // WSAEWOULDBLOCK; the wait below is entered only after EINTR.
  if (::connect(fd, os(address), static_cast<socklen_t>(length)) == 0) return 0;
  if (errno != EINTR) return failed();
  // A signal ended the wait, not the connect, which goes on: a blocking
  // connect ends when the socket can be written, with its pending error.
  pollfd p{fd, POLLOUT, 0};
  int rc;
  // A further signal just restarts the poll. There is no time limit here, so the wait lasts until
  // the system settles the connect.
  do {
    rc = ::poll(&p, 1, -1);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return failed();
  int pending = 0;
  socklen_t size = sizeof pending;
  // The system's getsockopt is called directly, so the pending value is an errno; it is put into
  // errno for failed() to translate. The winsock version would already have turned it into a
  // WinSock number.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size) != 0) return failed();
  if (pending == 0) return 0;
  errno = pending;
  return failed();
}

int send(SOCKET s, const char* data, int length, int flags) {
  if (length < 0) return refused(WSAEFAULT, EINVAL);
  // The system never reports more than it was asked to send, and the length came from an int, so
  // the result fits an int.
  ssize_t n = ::send(fd_of(s), data, static_cast<size_t>(length), flags | MSG_NOSIGNAL);
  return n < 0 ? failed() : static_cast<int>(n);
}

int sendto(SOCKET s, const char* data, int length, int flags, const SOCKADDR* to, int to_length) {
  if (length < 0 || to_length < 0) return refused(WSAEFAULT, EINVAL);
  ssize_t n = ::sendto(fd_of(s), data, static_cast<size_t>(length), flags | MSG_NOSIGNAL, os(to),
                       static_cast<socklen_t>(to_length));
  return n < 0 ? failed() : static_cast<int>(n);
}

int recv(SOCKET s, char* buffer, int length, int flags) {
  if (length < 0) return refused(WSAEFAULT, EINVAL);
  // A result of 0 is passed on as it is: on a stream it means that the peer has finished sending,
  // not that an error occurred.
  ssize_t n = ::recv(fd_of(s), buffer, static_cast<size_t>(length), flags);
  return n < 0 ? failed() : static_cast<int>(n);
}

int recvfrom(SOCKET s, char* buffer, int length, int flags, SOCKADDR* from, int* from_length) {
  socklen_t n;
  // Both lengths are checked before the receive, so a refused call takes no data from the socket.
  if (length < 0 || !length_in(from, from_length, &n)) return refused(WSAEFAULT, EINVAL);
  ssize_t got = ::recvfrom(fd_of(s), buffer, static_cast<size_t>(length), flags, os(from),
                           from_length != nullptr ? &n : nullptr);
  if (got < 0) return failed();
  length_out(from_length, n);
  return static_cast<int>(got);
}

int shutdown(SOCKET s, int how) { return ::shutdown(fd_of(s), how) == 0 ? 0 : failed(); }

int closesocket(SOCKET s) { return ::close(fd_of(s)) == 0 ? 0 : failed(); }

int getsockopt(SOCKET s, int level, int name, char* value, int* length) {
  socklen_t n;
  // The null address only borrows length_in's sign check; a missing length is refused beforehand,
  // since length_in would accept it together with a null address.
  if (length == nullptr || !length_in(nullptr, length, &n)) return refused(WSAEFAULT, EINVAL);
  if (::getsockopt(fd_of(s), level, name, value, &n) != 0) return failed();
  // A pending error is WinSock's number, as every other error here.
  if (level == SOL_SOCKET && name == SO_ERROR && value != nullptr && n >= sizeof(int)) {
    // The value goes through a local copy because the caller's char buffer need not be aligned for
    // an int. An ECONNREFUSED found there, for example, is handed back as WSAECONNREFUSED, while
    // 0, no error, stays 0.
    int pending;
    std::memcpy(&pending, value, sizeof pending);
    if (pending != 0) pending = wsa_of_errno(pending);
    std::memcpy(value, &pending, sizeof pending);
  }
  length_out(length, n);
  return 0;
}

// The option's value goes to the system without translation; only its length is checked here.
int setsockopt(SOCKET s, int level, int name, const char* value, int length) {
  if (length < 0) return refused(WSAEFAULT, EINVAL);
  return ::setsockopt(fd_of(s), level, name, value, static_cast<socklen_t>(length)) == 0 ? 0 : failed();
}

int getsockname(SOCKET s, SOCKADDR* address, int* length) {
  socklen_t n;
  // Unlike in accept, the length is mandatory here, because reporting the address is the whole
  // purpose of the call.
  if (length == nullptr || !length_in(address, length, &n)) return refused(WSAEFAULT, EINVAL);
  if (::getsockname(fd_of(s), os(address), &n) != 0) return failed();
  length_out(length, n);
  return 0;
}

int getpeername(SOCKET s, SOCKADDR* address, int* length) {
  socklen_t n;
  if (length == nullptr || !length_in(address, length, &n)) return refused(WSAEFAULT, EINVAL);
  if (::getpeername(fd_of(s), os(address), &n) != 0) return failed();
  length_out(length, n);
  return 0;
}

int ioctlsocket(SOCKET s, LONG command, ULONG* argument) {
  if (argument == nullptr) return refused(WSAEFAULT, EFAULT);
  // Both ioctls work on an int, so a local one stands between the system and the caller's ULONG.
  int value = 0;
  if (command == kWinsockFionbio) {
    // Any nonzero argument switches non-blocking mode on: 5 is passed as 1.
    value = *argument != 0 ? 1 : 0;
    return ::ioctl(fd_of(s), FIONBIO, &value) == 0 ? 0 : failed();
  }
  if (command == kWinsockFionread) {
    if (::ioctl(fd_of(s), FIONREAD, &value) != 0) return failed();
    *argument = static_cast<ULONG>(value);
    return 0;
  }
  // No other command reaches the system.
  return refused(WSAEINVAL, EINVAL);
}

}  // namespace winsock

// ---- select --------------------------------------------------------------------

namespace {

// A null set counts as empty. A larger count is cut to 64, so with fd_count at 70 the loops below
// still stop after index 63.
UINT members(const winsock::fd_set* set) {
  if (set == nullptr) return 0;
  return set->fd_count > 64 ? 64 : set->fd_count;
}

// Adds the set's members to the poll list; false for a member no descriptor can be.
bool add_events(std::vector<pollfd>& fds, const winsock::fd_set* set, short events) {
  // Each descriptor gets one poll entry however many sets name it: a socket in both the read and
  // write sets ends up with POLLIN | POLLOUT in a single entry.
  for (UINT i = 0; i < members(set); ++i) {
    int fd = fd_of(set->fd_array[i]);
    if (fd < 0) return false;
    bool found = false;
    for (pollfd& p : fds)
      if (p.fd == fd) {
        p.events = static_cast<short>(p.events | events);
        found = true;
      }
    if (!found) fds.push_back(pollfd{fd, events, 0});
  }
  return true;
}

// Keeps the members whose descriptor reported one of `ready`; the number kept.
int keep_ready(winsock::fd_set* set, const std::vector<pollfd>& fds, short ready) {
  if (set == nullptr) return 0;
  // The set is compacted in place. kept never passes i, so no member is overwritten before it is
  // read: from 5, 7, 9 with 7 and 9 ready, the array begins 7, 9 and the count becomes 2.
  UINT kept = 0;
  for (UINT i = 0; i < members(set); ++i) {
    int fd = fd_of(set->fd_array[i]);
    for (const pollfd& p : fds)
      if (p.fd == fd && (p.revents & ready)) {
        set->fd_array[kept++] = set->fd_array[i];
        break;
      }
  }
  set->fd_count = kept;
  return static_cast<int>(kept);
}

}  // namespace

// The first argument is ignored, as the sets carry their own counts. The sets change only after a
// successful poll: a timeout empties them and returns 0, while an error leaves them as they were.
// A socket ready in two sets counts twice in the result.
int winsock::select(int, fd_set* read, fd_set* write, fd_set* error, const TIMEVAL* timeout) {
  std::vector<pollfd> fds;
  if (!add_events(fds, read, POLLIN) || !add_events(fds, write, POLLOUT) || !add_events(fds, error, POLLPRI))
    return refused(WSAENOTSOCK, EBADF);
  // With no socket in any set the call is refused even when a timeout is given, so it cannot serve
  // as a sleep.
  if (fds.empty()) return refused(WSAEINVAL, EINVAL);
  using clock = std::chrono::steady_clock;
  // -1 stands for no limit and is what a null timeout leaves.
  int64_t limit_ms = -1;
  if (timeout != nullptr) {
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0) return refused(WSAEINVAL, EINVAL);
    // Microseconds are rounded up to whole milliseconds: 1 second and 1500 microseconds give 1000
    // + 2499 / 1000 = 1002.
    limit_ms = static_cast<int64_t>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
  }
  // The end is fixed once, so a wait broken by signals resumes with the time that is left and does
  // not start over.
  clock::time_point end = clock::now() + std::chrono::milliseconds(limit_ms < 0 ? 0 : limit_ms);
  int rc;
  for (;;) {
    int wait_ms = -1;
    if (limit_ms >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
      // A wait that is already over becomes 0, because poll takes a negative number as no limit; a
      // long one is held to what an int can carry.
      wait_ms = left <= 0 ? 0 : (left > INT_MAX ? INT_MAX : static_cast<int>(left));
    }
    rc = ::poll(fds.data(), fds.size(), wait_ms);
    if (rc >= 0 || errno != EINTR) break;
  }
  if (rc < 0) return failed();
  // poll itself succeeds when a descriptor is not open and marks only that entry, so the entries
  // have to be searched before the sets are rewritten.
  for (const pollfd& p : fds)
    if (p.revents & POLLNVAL) return refused(WSAENOTSOCK, EBADF);
  // A closed or failed connection reads as ready (the read returns 0 or the
  // error), and a failed connect shows in the error set.
  return keep_ready(read, fds, POLLIN | POLLHUP | POLLERR) + keep_ready(write, fds, POLLOUT) +
         keep_ready(error, fds, POLLPRI | POLLERR);
}

// ---- names ---------------------------------------------------------------------

int winsock::gethostname(char* name, int length) {
  if (name == nullptr || length < 0) return refused(WSAEFAULT, EINVAL);
  // refused() sets errno again to the value it already has, so the system's reason survives beside
  // WSAEFAULT.
  return ::gethostname(name, static_cast<size_t>(length)) == 0 ? 0 : refused(WSAEFAULT, errno);
}

namespace {

// The answer of the last gethostbyname or gethostbyaddr of this thread.
struct HostAnswer {
  // The strings and lists that entry points to lie in room, and shown repeats those pointers in
  // WinSock's layout. The caller gets a pointer to shown, must not free it, and loses its contents
  // at the next lookup on the same thread.
  hostent entry{};
  std::vector<char> room = std::vector<char>(1024);
  HOSTENT shown{};
};
// Being per thread, the answer needs no lock.
thread_local HostAnswer t_host;

int wsa_of_host_error(int h_error) {
  switch (h_error) {
    case HOST_NOT_FOUND: return WSAHOST_NOT_FOUND;
    case TRY_AGAIN: return WSATRY_AGAIN;
    case NO_DATA: return WSANO_DATA;
    default: return WSANO_RECOVERY;
  }
}

// Runs one reentrant lookup with room that grows until the answer fits.
template <class Lookup>
HOSTENT* host_answer(Lookup lookup) {
  // room keeps its grown size, so later lookups on this thread start with it.
  HostAnswer& a = t_host;
  for (;;) {
    hostent* result = nullptr;
    int h_error = 0;
    int rc = lookup(&a.entry, a.room.data(), a.room.size(), &result, &h_error);
    // Room doubles from 1024 bytes up to 1 MiB, ten steps in all. If the answer still does not
    // fit, ERANGE is treated as an ordinary failure.
    if (rc == ERANGE && a.room.size() < (size_t{1} << 20)) {
      a.room.resize(a.room.size() * 2);
      continue;
    }
    // A lookup can return 0 and still have found nothing, so result is tested too. The reason is
    // then in h_error; a nonzero rc other than ENOENT is itself an errno value.
    if (rc != 0 || result == nullptr) {
      SetLastError(static_cast<DWORD>(rc != 0 && rc != ENOENT ? wsa_of_errno(rc) : wsa_of_host_error(h_error)));
      return nullptr;
    }
    // Only pointers are copied, so shown depends on room staying unchanged.
    a.shown.h_name = result->h_name;
    a.shown.h_aliases = result->h_aliases;
    a.shown.h_addrtype = static_cast<short>(result->h_addrtype);
    a.shown.h_length = static_cast<short>(result->h_length);
    a.shown.h_addr_list = result->h_addr_list;
    return &a.shown;
  }
}

}  // namespace

HOSTENT* winsock::gethostbyname(const char* name) {
  char own[NI_MAXHOST];
  if (name == nullptr) {  // the local computer
    if (::gethostname(own, sizeof own) != 0) {
      SetLastError(WSANO_RECOVERY);
      return nullptr;
    }
    // gethostname may leave a cut name without its terminator, so one is forced at the end.
    own[sizeof own - 1] = 0;
    name = own;
  }
  // own may be used by the lambda because host_answer finishes with the name before this function
  // returns.
  return host_answer([name](hostent* entry, char* room, size_t size, hostent** result, int* h_error) {
    return ::gethostbyname_r(name, entry, room, size, result, h_error);
  });
}

HOSTENT* winsock::gethostbyaddr(const char* address, int length, int type) {
  if (address == nullptr || length < 0) {
    refused(WSAEFAULT, EINVAL);
    return nullptr;
  }
  return host_answer([=](hostent* entry, char* room, size_t size, hostent** result, int* h_error) {
    return ::gethostbyaddr_r(address, static_cast<socklen_t>(length), type, entry, room, size, result, h_error);
  });
}

// Meant for lists built by getaddrinfo below: ai_addr is not freed separately, as it lies in the
// record's own block. A null list is fine.
void winsock::freeaddrinfo(ADDRINFOA* list) {
  while (list != nullptr) {
    // The link is read before its record is freed.
    ADDRINFOA* next = list->ai_next;
    std::free(list->ai_canonname);
    std::free(list);
    list = next;
  }
}

int winsock::getaddrinfo(const char* host, const char* service, const ADDRINFOA* hints, ADDRINFOA** result) {
  if (result == nullptr) return resolver_result(EAI_FAIL);
  *result = nullptr;
  // The fields not copied from the hints must be zero or null for the system's resolver, which the
  // initialisation provides.
  addrinfo want{};
  if (hints != nullptr) {
    want.ai_flags = hints->ai_flags;
    want.ai_family = hints->ai_family;
    want.ai_socktype = hints->ai_socktype;
    want.ai_protocol = hints->ai_protocol;
  }
  addrinfo* found = nullptr;
  // Missing hints stay missing, so that the system applies its own defaults and not those of a
  // zeroed record.
  int rc = ::getaddrinfo(host, service, hints != nullptr ? &want : nullptr, &found);
  if (rc != 0) return resolver_result(rc);
  // Each record is one block with its address behind it; the canonical
  // name is an allocation of its own, so a caller may replace it.
  ADDRINFOA* head = nullptr;
  // tail points at the link to fill next, head itself at first, so the records keep the resolver's
  // order without a special case for the first one.
  ADDRINFOA** tail = &head;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    size_t address_bytes = a->ai_addr != nullptr ? a->ai_addrlen : 0;
    // calloc leaves ai_next null, so the list is properly ended after each record and can be freed
    // at any point.
    auto* record = static_cast<ADDRINFOA*>(std::calloc(1, sizeof(ADDRINFOA) + address_bytes));
    char* name = nullptr;
    if (record != nullptr && a->ai_canonname != nullptr) {
      name = ::strdup(a->ai_canonname);
      if (name == nullptr) {
        std::free(record);
        record = nullptr;
      }
    }
    if (record == nullptr) {
      // Both lists are released, and *result is still null from the start, so the caller never
      // sees a partial answer.
      winsock::freeaddrinfo(head);
      ::freeaddrinfo(found);
      return resolver_result(EAI_MEMORY);
    }
    record->ai_flags = a->ai_flags;
    record->ai_family = a->ai_family;
    record->ai_socktype = a->ai_socktype;
    record->ai_protocol = a->ai_protocol;
    record->ai_addrlen = address_bytes;
    record->ai_canonname = name;
    if (address_bytes != 0) {
      // record + 1 is the first byte behind the record, where the extra address_bytes were
      // allocated. Without an address the pointer stays null.
      record->ai_addr = reinterpret_cast<SOCKADDR*>(record + 1);
      std::memcpy(record->ai_addr, a->ai_addr, address_bytes);
    }
    *tail = record;
    tail = &record->ai_next;
  }
  ::freeaddrinfo(found);
  *result = head;
  return 0;
}

int winsock::getnameinfo(const SOCKADDR* address, int length, char* host, DWORD host_length, char* service,
                         DWORD service_length, int flags) {
  // A missing address is reported as an unsupported family, WSAEAFNOSUPPORT.
  if (address == nullptr || length < 0) return resolver_result(EAI_FAMILY);
  return resolver_result(::getnameinfo(os(address), static_cast<socklen_t>(length), host, host_length, service,
                                       service_length, flags));
}

// ---- our own -------------------------------------------------------------------

bool plat::socket_set_inherit(SOCKET s, bool inherit) {
  int fd = fd_of(s);
  int flags = ::fcntl(fd, F_GETFD);
  // The flags are read first so that only close-on-exec changes. If the read fails, flags stays
  // negative and the write is skipped, leaving errno for failed().
  if (flags >= 0) flags = ::fcntl(fd, F_SETFD, inherit ? (flags & ~FD_CLOEXEC) : (flags | FD_CLOEXEC));
  if (flags >= 0) return true;
  failed();
  return false;
}

namespace {

// Both sides are in network byte order, which does not matter for equality.
bool same_address(const SOCKADDR_IN& a, const SOCKADDR_IN& b) {
  return a.sin_port == b.sin_port && a.sin_addr.S_un.S_addr == b.sin_addr.S_un.S_addr;
}

// Connects a new socket to the listener and takes its own connection from
// the queue (another local program may have connected to the port too).
bool join(SOCKET listener, const SOCKADDR_IN& address, SOCKET pair[2]) {
  // On failure the sockets opened so far stay in pair; socket_pair closes them.
  pair[0] = winsock::socket(AF_INET, SOCK_STREAM, 0);
  if (pair[0] == INVALID_SOCKET) return false;
  // The connect can finish before accept is called, because the system completes it in the
  // listener's queue; one thread can therefore do both ends.
  if (winsock::connect(pair[0], reinterpret_cast<const SOCKADDR*>(&address), sizeof address) != 0) return false;
  SOCKADDR_IN own{};
  int length = sizeof own;
  // The address our end was given is what the listener sees as the peer of the right connection.
  if (winsock::getsockname(pair[0], reinterpret_cast<SOCKADDR*>(&own), &length) != 0) return false;
  for (;;) {
    SOCKADDR_IN peer{};
    // accept overwrites the length, so it is set again for each try.
    length = sizeof peer;
    SOCKET s = winsock::accept(listener, reinterpret_cast<SOCKADDR*>(&peer), &length);
    if (s == INVALID_SOCKET) return false;
    if (same_address(peer, own)) {
      pair[1] = s;
      return true;
    }
    // A stranger's connection is dropped and the next one taken, until ours turns up or accept
    // fails.
    winsock::closesocket(s);
  }
}

}  // namespace

bool plat::socket_pair(SOCKET pair[2]) {
  // Both entries are invalid from the start, so the cleanup can tell which ones were opened.
  pair[0] = pair[1] = INVALID_SOCKET;
  SOCKET listener = winsock::socket(AF_INET, SOCK_STREAM, 0);
  if (listener == INVALID_SOCKET) return false;
  SOCKADDR_IN address{};
  address.sin_family = AF_INET;
  // The parentheses around the name keep a function-like macro called htonl from being expanded
  // here.
  address.sin_addr.S_un.S_addr = (winsock::htonl)(0x7F000001u);
  int length = sizeof address;
  auto* a = reinterpret_cast<SOCKADDR*>(&address);
  // The port is left at 0, so bind picks a free one, and getsockname must write it back into
  // address before join can connect to it. The chain stops at the first step that fails.
  bool ok = winsock::bind(listener, a, length) == 0 && winsock::listen(listener, 8) == 0 &&
            winsock::getsockname(listener, a, &length) == 0 && join(listener, address, pair);
  // The first failure is the one reported.
  int kept_errno = errno;
  // Both error values are saved before the closes, which could replace them, and put back at the
  // end on success too.
  DWORD kept_error = GetLastError();
  winsock::closesocket(listener);
  if (!ok) {
    for (int i = 0; i < 2; ++i)
      if (pair[i] != INVALID_SOCKET) winsock::closesocket(pair[i]);
    pair[0] = pair[1] = INVALID_SOCKET;
  }
  errno = kept_errno;
  SetLastError(kept_error);
  return ok;
}
