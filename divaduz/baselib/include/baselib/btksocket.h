// TCP stream sockets of the base toolkit: a host-and-port value, a small
// socket class family over the run time's socket calls, and a server
// endpoint that listens and accepts.
//
//   btkServerSocket server;
//   server.Listen(0, "localhost");            // port: server.Port()
//   btkSocketStream client;
//   client.Connect(btkNetAddress(server.Port(), "localhost"), btkTimeVal{10, 0});
//
// Every system call goes through the run-time wrapper table (btk_socket,
// btk_connect, ...); failures are results, never exceptions, and the WinSock
// error stays readable through WSAGetLastError. Families are the system's
// numbers (AF_INET, AF_INET6, AF_UNSPEC). Host texts are names, dotted IPv4
// addresses or ":port": an IPv6 literal such as "::1" does not survive
// btkNetAddress's parse, which cuts the host at the last ':'.
#pragma once

#include <cstdint>

#include "baselib/btknetaddr.h"
#include "baselib/btkobject.h"
#include "baselib/btkstring.h"
#include "baselib/timeval.h"
#include "rtlcore/wrappers.h"

class btkSocketStream;

/// A socket's status: 1 success; 65 the system had no buffer space; else
/// the base library's status of the last system error.
constexpr int BTK_SOCKET_OK = 1;
constexpr int BTK_SOCKET_NO_BUFFERS = 65;

/// Directions of btkSocket::Wait, in any combination.
constexpr int BTK_WAIT_READ = 1;
constexpr int BTK_WAIT_WRITE = 2;
constexpr int BTK_WAIT_ERROR = 4;
/// Answers of btkSocket::Wait.
constexpr int BTK_WAIT_FAILED = 0;
constexpr int BTK_WAIT_READY = 1;
constexpr int BTK_WAIT_TIMED_OUT = 2;

/// Whether the process-wide socket start has run (at static initialisation).
bool btk_winsock_started();

/// A host and a port; port 0 and an empty host when none was given.
class btkNetAddress : public virtual btkObject {
 public:
  btkNetAddress() = default;
  /// "host:port", ":port" or "host"; null leaves it empty. Only a ':' that
  /// is not the last character and does not follow another ':' starts the
  /// port ("myhost:" is a host).
  explicit btkNetAddress(const char* text);
  btkNetAddress(int port, const char* host);
  btkNetAddress(const btkNetAddress& other);
  btkNetAddress& operator=(const btkNetAddress& other);

  /// The host; without one given, this machine's short name is looked up
  /// and kept (empty when that fails).
  btkString Host();
  void SetHost(const char* host);
  void SetPort(int port) { port_ = port; }
  int Port() const { return port_; }
  bool HostGiven() const { return host_given_; }

 private:
  int32_t port_ = 0;
  btkString host_;
  bool host_given_ = false;
};

/// A socket handle with its family, local port and status. Closed: handle
/// -1 and family 0. Destroying an open socket closes it.
class btkSocket {
 public:
  btkSocket() = default;
  virtual ~btkSocket();
  btkSocket(const btkSocket&) = delete;
  btkSocket& operator=(const btkSocket&) = delete;

  /// socket(family, type, 0) into the handle; true on failure.
  virtual bool Create(int family, int type, btk_endpoint* record);
  /// Called after every successful Open; nothing here.
  virtual void AfterOpen(btk_endpoint* record);
  /// closesocket; true on failure.
  virtual bool Close();
  /// Called before every close; nothing here.
  virtual void BeforeClose();
  /// bind to the record's address; true on failure.
  virtual bool Bind(btk_endpoint* record);

  /// Closes what is open, then creates a non-inheritable socket; the status
  /// becomes 1. False when either step fails (the socket is then closed).
  bool Open(int family, int type, btk_endpoint* record);
  /// Binds; for port 0 the system's choice is written back into the record.
  /// The local port follows the record.
  bool BindTo(btk_endpoint* record);
  /// Listens (backlog 128) on port 0..65535 of host: null for every
  /// address, "" or "localhost" in any case for the loopback address, else
  /// the host resolved. On failure the socket is closed.
  bool ListenOn(int port, int family, const char* host);
  /// The result of Close, or 0 when nothing was open.
  int CloseSocket();
  /// One select in the directions named (BTK_WAIT_*); forever blocks.
  /// BTK_WAIT_READY, BTK_WAIT_TIMED_OUT or BTK_WAIT_FAILED.
  int Wait(btkTimeVal timeout, int flags);
  /// False when the system refused the mode.
  bool SetNonBlocking(bool on);

  btk_sock Handle() const { return handle_; }
  int Family() const { return family_; }
  int LocalPort() const { return local_port_; }
  int Status() const { return status_; }
  void SetStatus(int status) { status_ = status; }
  bool NonBlocking() const { return non_blocking_; }
  /// Takes over an open handle (an accepted connection): non-inheritable,
  /// then AfterOpen. False when the handle cannot be made non-inheritable
  /// (it is closed then).
  bool Adopt(btk_sock handle);

 protected:
  /// BeforeClose and Close of an open handle; the close's failure.
  bool CloseOpen();

  btk_sock handle_ = BTK_INVALID_SOCKET;
  int32_t family_ = 0;
  int32_t local_port_ = 0;
  int32_t status_ = BTK_SOCKET_OK;
  bool non_blocking_ = false;
};

/// A connected (or connecting) stream socket.
class btkStreamSocket : public btkSocket {
 public:
  /// Connects to the record's address within the time-out (forever:
  /// blocking, as long as the system lets it); true on success. A socket
  /// already in non-blocking mode only starts the connect. A connect that
  /// runs out of time fails with WSAETIMEDOUT; the blocking mode is kept.
  virtual bool Connect(btk_endpoint* record, btkTimeVal timeout);
  /// recv (MSG_OOB when out_of_band); false when the call failed.
  virtual bool Receive(char* buffer, int length, int* received, bool out_of_band);
  /// send; false when the call failed.
  virtual bool Send(const char* buffer, int length, int* sent, bool out_of_band);

  /// Open and Connect; on failure the socket is closed.
  bool ConnectTo(btk_endpoint* record, btkTimeVal timeout);
};

/// A stream socket whose connect runs in the background.
class btkNBStreamSocket : public btkStreamSocket {
 public:
  /// Starts a connect to host and port (null, "" or "localhost": the
  /// loopback address) in non-blocking mode; true when it succeeded or is
  /// under way. Any other failure leaves the socket closed and blocking.
  bool StartConnect(const char* host, int port);
  /// Whether the socket became writable within the time-out and is
  /// connected (a refused connect is writable too on this system).
  bool IsConnected(btkTimeVal timeout);
};

/// A listening socket.
class btkAcceptSocket : public btkSocket {
 public:
  /// listen with backlog 5; true on failure.
  virtual bool Listen();
  /// The new connection's handle, or -1.
  virtual btk_sock Accept();
};

/// A listening endpoint that hands out connected sockets. Status 3 of its
/// btkObject marks a failed listen or accept.
class btkServerSocket : public virtual btkObject {
 public:
  btkServerSocket() = default;
  ~btkServerSocket() override;
  btkServerSocket(const btkServerSocket&) = delete;
  btkServerSocket& operator=(const btkServerSocket&) = delete;

  /// The next pending connection as a new socket the caller owns, or null.
  virtual btkStreamSocket* Accept();
  /// A new closed listening socket.
  virtual btkAcceptSocket* NewListenSocket();
  /// Whether a connection is pending within the time-out (null: forever).
  virtual bool WaitForClient(const btkTimeVal* timeout);

  /// Listens on port of host (see btkSocket::ListenOn, any family); the
  /// port becomes the one bound.
  bool Listen(int port, const char* host);
  /// Waits for a connection and attaches it to the stream.
  bool AcceptStream(btkSocketStream& stream, btkTimeVal timeout);

  int Port() const { return port_; }
  btkAcceptSocket* Listener() const { return listener_; }

 private:
  btkAcceptSocket* listener_ = nullptr;
  int32_t port_ = 0;
};
