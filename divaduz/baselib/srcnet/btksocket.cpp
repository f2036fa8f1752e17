// Host-and-port values, the stream socket family and the server endpoint.
#include "baselib/btksocket.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "baselib/btksockstream.h"
#include "baselib/sysinfo.h"
#include "plat/error.h"
#include "rtlcore/status.h"

namespace {

// WinSock needs no start on this system: the process-wide object only
// records that the start has run, before main and until exit.
struct WSAInitializer {
  WSAInitializer() { started.store(true); }
  ~WSAInitializer() { started.store(false); }
  static inline std::atomic<bool> started{false};
};
WSAInitializer winsock_initializer;

// select over one handle; the time-out forever passes no limit.
int select_one(btk_sock handle, btkTimeVal timeout, int flags) {
  btk_socket_set sets[3];
  btk_socket_set* chosen[3] = {nullptr, nullptr, nullptr};
  for (int i = 0; i < 3; ++i) {
    if ((flags & (1 << i)) == 0) continue;
    btk_fd_zero(&sets[i]);
    btk_fd_set(handle, &sets[i]);
    chosen[i] = &sets[i];
  }
  TIMEVAL limit = {timeout.seconds, timeout.microseconds};
  return btk_select(BTK_FD_SETSIZE, chosen[0], chosen[1], chosen[2], timeout.IsForever() ? nullptr : &limit);
}

int family_of(const btk_endpoint* record) { return record->info.ai_family; }

}  // namespace

bool btk_winsock_started() { return WSAInitializer::started.load(); }

// ---- btkNetAddress ----------------------------------------------------------

btkNetAddress::btkNetAddress(const char* text) {
  if (text == nullptr) return;
  const char* colon = std::strrchr(text, ':');
  if (colon == nullptr || colon[1] == 0) {
    SetHost(text);
    return;
  }
  if (colon == text || colon[-1] != ':') port_ = std::atoi(colon + 1);
  if (colon != text) {
    host_.Assign(text, static_cast<int>(colon - text));
    host_given_ = true;
  }
}

btkNetAddress::btkNetAddress(int port, const char* host) : port_(port) {
  if (host != nullptr) SetHost(host);
}

btkNetAddress::btkNetAddress(const btkNetAddress& other)
    : btkObject(), port_(other.port_), host_(other.host_), host_given_(other.host_given_) {}

btkNetAddress& btkNetAddress::operator=(const btkNetAddress& other) {
  port_ = other.port_;
  host_ = other.host_;
  host_given_ = other.host_given_;
  return *this;
}

btkString btkNetAddress::Host() {
  if (!host_given_) {
    btkString name;
    if (btk_host_short_name(name)) {
      host_ = name;
      host_given_ = true;
    }
  }
  return host_;
}

void btkNetAddress::SetHost(const char* host) {
  host_ = host != nullptr ? host : "";
  host_given_ = true;
}

// ---- btkSocket --------------------------------------------------------------

btkSocket::~btkSocket() { CloseOpen(); }

bool btkSocket::Create(int family, int type, btk_endpoint*) {
  handle_ = btk_socket(family, type, 0);
  return handle_ == BTK_INVALID_SOCKET;
}

void btkSocket::AfterOpen(btk_endpoint*) {}

bool btkSocket::Close() { return btk_closesocket(handle_) != 0; }

void btkSocket::BeforeClose() {}

bool btkSocket::Bind(btk_endpoint* record) {
  return btk_bind(handle_, record->info.ai_addr, static_cast<int>(record->info.ai_addrlen)) != 0;
}

bool btkSocket::CloseOpen() {
  if (handle_ == BTK_INVALID_SOCKET) return false;
  BeforeClose();
  bool failed = Close();
  family_ = 0;
  handle_ = BTK_INVALID_SOCKET;
  local_port_ = 0;
  non_blocking_ = false;
  return failed;
}

bool btkSocket::Open(int family, int type, btk_endpoint* record) {
  CloseOpen();
  status_ = BTK_SOCKET_OK;
  if (Create(family, type, record) || handle_ == BTK_INVALID_SOCKET) {
    handle_ = BTK_INVALID_SOCKET;
    return false;
  }
  family_ = family;
  if (btk_SetHandleInformation(handle_, 0) == -1) {
    CloseOpen();
    return false;
  }
  AfterOpen(record);
  return true;
}

bool btkSocket::Adopt(btk_sock handle) {
  CloseOpen();
  status_ = BTK_SOCKET_OK;
  handle_ = handle;
  if (btk_SetHandleInformation(handle_, 0) == -1) {
    CloseOpen();
    return false;
  }
  AfterOpen(nullptr);
  return true;
}

bool btkSocket::BindTo(btk_endpoint* record) {
  if (handle_ == BTK_INVALID_SOCKET || record == nullptr || Bind(record)) return false;
  const int family = family_of(record);
  if ((family == AF_INET || family == AF_INET6) && btk_endpoint_port(record) == 0) {
    SOCKADDR_STORAGE bound{};
    int length = static_cast<int>(sizeof(SOCKADDR_IN6));
    if (btk_getsockname(handle_, reinterpret_cast<SOCKADDR*>(&bound), &length) != 0) return false;
    if (length < 0 || static_cast<size_t>(length) > sizeof record->room) return false;
    std::memcpy(&record->room, &bound, static_cast<size_t>(length));
    record->info.ai_addrlen = static_cast<SIZE_T>(length);
  }
  local_port_ = btk_endpoint_port(record);
  return true;
}

bool btkSocket::ListenOn(int port, int family, const char* host) {
  if (port < 0 || port > 65535) return false;
  btk_endpoint record{};
  if (btk_endpoint_make(&record, family, host, port) != BTK_EP_OK) return false;
  bool ok = Open(family_of(&record), SOCK_STREAM, &record) && BindTo(&record) && btk_listen(handle_, 128) == 0;
  btk_endpoint_release(&record);
  if (!ok) CloseOpen();
  return ok;
}

int btkSocket::CloseSocket() { return CloseOpen() ? 1 : 0; }

int btkSocket::Wait(btkTimeVal timeout, int flags) {
  // One handle may be ready in several directions at once: any count is ready.
  int n = select_one(handle_, timeout, flags);
  if (n >= 1) return BTK_WAIT_READY;
  if (n == -1) return BTK_WAIT_FAILED;
  return BTK_WAIT_TIMED_OUT;
}

bool btkSocket::SetNonBlocking(bool on) {
  if (btk_socket_set_nonblocking(handle_, on ? 1 : 0) == -1) return false;
  non_blocking_ = on;
  return true;
}

// ---- btkStreamSocket --------------------------------------------------------

bool btkStreamSocket::Connect(btk_endpoint* record, btkTimeVal timeout) {
  const SOCKADDR* address = record->info.ai_addr;
  const int length = static_cast<int>(record->info.ai_addrlen);
  if (timeout.IsForever() || non_blocking_) return btk_connect(handle_, address, length) == 0;

  // A bounded connect: start it without blocking, wait to be writable, and
  // read the outcome; the socket then blocks again.
  if (!SetNonBlocking(true)) return false;
  bool connected = btk_connect(handle_, address, length) == 0;
  int error = connected ? 0 : WSAGetLastError();
  if (!connected && error == WSAEWOULDBLOCK) {
    int ready = Wait(timeout, BTK_WAIT_WRITE | BTK_WAIT_ERROR);
    if (ready == BTK_WAIT_READY) {
      int outcome = 0;
      int size = static_cast<int>(sizeof outcome);
      if (btk_getsockopt(handle_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&outcome), &size) != 0)
        error = WSAGetLastError();
      else
        error = outcome;
      connected = error == 0;
    } else {
      error = ready == BTK_WAIT_TIMED_OUT ? WSAETIMEDOUT : WSAGetLastError();
    }
  }
  SetNonBlocking(false);
  if (!connected) SetLastError(static_cast<DWORD>(error));
  return connected;
}

bool btkStreamSocket::Receive(char* buffer, int length, int* received, bool out_of_band) {
  int n = btk_recv(handle_, buffer, length, out_of_band ? MSG_OOB : 0);
  if (n == SOCKET_ERROR) return false;
  if (received != nullptr) *received = n;
  return true;
}

bool btkStreamSocket::Send(const char* buffer, int length, int* sent, bool out_of_band) {
  int n = btk_send(handle_, buffer, length, out_of_band ? MSG_OOB : 0);
  if (n == SOCKET_ERROR) return false;
  if (sent != nullptr) *sent = n;
  return true;
}

bool btkStreamSocket::ConnectTo(btk_endpoint* record, btkTimeVal timeout) {
  if (record == nullptr) return false;
  if (!Open(family_of(record), SOCK_STREAM, record) || !Connect(record, timeout)) {
    CloseOpen();
    return false;
  }
  return true;
}

// ---- btkNBStreamSocket ------------------------------------------------------

bool btkNBStreamSocket::StartConnect(const char* host, int port) {
  if (port < 0 || port > 65535) return false;
  btk_endpoint record{};
  if (btk_endpoint_make(&record, AF_UNSPEC, host, port) != BTK_EP_OK) return false;
  bool ok = Open(family_of(&record), SOCK_STREAM, &record) && SetNonBlocking(true);
  if (ok) {
    btkTimeVal now{0, 0};
    ok = Connect(&record, now) || WSAGetLastError() == WSAEWOULDBLOCK;
  }
  btk_endpoint_release(&record);
  if (!ok && handle_ != BTK_INVALID_SOCKET) {
    SetNonBlocking(false);
    CloseSocket();
  }
  return ok;
}

bool btkNBStreamSocket::IsConnected(btkTimeVal timeout) {
  if (select_one(handle_, timeout, BTK_WAIT_WRITE) != 1) return false;
  // This system also shows a refused connect as writable; only a connected
  // socket has a peer.
  SOCKADDR_STORAGE peer{};
  int length = static_cast<int>(sizeof(SOCKADDR_IN6));
  return btk_getpeername(handle_, reinterpret_cast<SOCKADDR*>(&peer), &length) == 0;
}

// ---- btkAcceptSocket --------------------------------------------------------

bool btkAcceptSocket::Listen() { return btk_listen(handle_, 5) != 0; }

btk_sock btkAcceptSocket::Accept() {
  SOCKADDR_STORAGE peer{};
  int length = static_cast<int>(sizeof(SOCKADDR_IN6));
  return btk_accept(handle_, reinterpret_cast<SOCKADDR*>(&peer), &length);
}

// ---- btkServerSocket --------------------------------------------------------

btkServerSocket::~btkServerSocket() { delete listener_; }

btkAcceptSocket* btkServerSocket::NewListenSocket() { return new btkAcceptSocket(); }

bool btkServerSocket::Listen(int port, const char* host) {
  port_ = port;
  delete listener_;
  listener_ = NewListenSocket();
  if (!listener_->ListenOn(port, AF_UNSPEC, host)) {
    delete listener_;
    listener_ = nullptr;
    SetStatus(3);
    return false;
  }
  port_ = listener_->LocalPort();
  return true;
}

btkStreamSocket* btkServerSocket::Accept() {
  if (listener_ == nullptr) return nullptr;
  btk_sock handle = listener_->Accept();
  if (handle == BTK_INVALID_SOCKET) return nullptr;
  auto* socket = new btkStreamSocket();
  if (!socket->Adopt(handle)) {
    delete socket;
    return nullptr;
  }
  return socket;
}

bool btkServerSocket::WaitForClient(const btkTimeVal* timeout) {
  if (listener_ == nullptr) return false;
  return listener_->Wait(timeout != nullptr ? *timeout : btkTimeVal::Forever(), BTK_WAIT_READ) == BTK_WAIT_READY;
}

bool btkServerSocket::AcceptStream(btkSocketStream& stream, btkTimeVal timeout) {
  btkStreamSocket* socket = WaitForClient(&timeout) ? Accept() : nullptr;
  if (socket == nullptr) {
    SetStatus(3);
    return false;
  }
  stream.Attach(socket);
  return true;
}
