// The socket link: the transport registered under "net", its connection
// points, and the acceptor and connector that turn loopback TCP
// connections into links. Readiness is polled every 30 ms with zero
// time-outs on the owner's dispatch mode (the owner word is that mode), so
// no thread blocks per acceptor or connector.
//
//   btkAcceptorImpl* a = nullptr;
//   btkSockTransportGet()->OpenAcceptor(&a, nullptr, reinterpret_cast<void*>(1), nullptr);
//   a->SetEventSink(&sink, true, nullptr);   // sink->OnPending: MakeConnection
//   a->Start();
#pragma once

#include <atomic>
#include <mutex>

#include "asyncore/btkcomm.h"
#include "baselib/btksocket.h"

class btkEvTimer;
class btkSocketStream;

/// The bus code every socket-link object listens to, with the transport as source.
constexpr uint32_t BTK_SOCK_BUS_CODE = 87919040;

/// An endpoint "net://host:port"; it always resolves to localhost.
class btkSockConnectionPoint : public btkCommEndpoint {
 public:
  explicit btkSockConnectionPoint(const btkNetAddress& address);
  /// Unresolved until its address text is asked for.
  explicit btkSockConnectionPoint(const char* url);
  btkSockConnectionPoint(btkSockConnectionPoint& other);
  /// "localhost:port" (port 0 when the url has none).
  btkString AddressText() override;
  btkSockConnectionPoint* Clone();
  int Kind() const { return kind_; }

 private:
  int32_t kind_ = 3;
  bool resolved_ = false;
  btkNetAddress address_;
};

class btkSockTransport : public btkTransportImplBase {
 public:
  btkSockTransport();
  ~btkSockTransport() override;

  /// 1 without a running core, 164 when started before, 112 when the
  /// start could not be posted or the sink's completion failed.
  int StartTransport(btkCommStartSink* sink, void* word1, void* word2) override;
  /// "host:port" of the url (port -1 when it has none).
  btkString AddressOf(const btkString& url) override;
  btkString MakeUrl(const char* address) override;
  int CreateEndpoint(btkCommEndpoint** slot, const char* text) override;
  uint32_t RegistrationId() const { return id_; }

 protected:
  /// Listens on the text's host and port (no text: 127.0.0.1 at a system
  /// port; an empty host: every address); 291 when listening fails.
  int CreateAcceptor(btkAcceptorImpl** out, const char* text, void* owner) override;
  /// Only the port of the text counts: the connector goes to 127.0.0.1.
  int CreateConnector(btkConnectorImpl** out, const char* text, void* owner) override;

 private:
  std::mutex lock_;
  bool started_ = false;
  std::atomic<int> pending_{1};
  btkCommStartSink* sink_ = nullptr;
  void* words_[2] = {nullptr, nullptr};
  HANDLE start_event_ = nullptr;
  uint32_t id_ = 0;
};

/// The one transport of the process.
btkSockTransport* btkSockTransportGet();

/// The bus handler every socket-link object keeps (null without a core):
/// its messages go to the object's OnEvent; it holds a reference on it.
btkEvHandler* btk_sock_bus_handler(btkCommObjectImpl* object);
/// Stops, unsubscribes and releases it.
void btk_sock_bus_handler_drop(btkEvHandler*& handler);

class btkSockAcceptor : public btkAcceptorImpl {
 public:
  explicit btkSockAcceptor(void* owner);
  ~btkSockAcceptor() override;

  bool CreateEventHandler(btkEvBaseHandler** out) override;
  btkEvBaseHandler* GetEventHandler() override;
  void DetachEventHandler() override;
  /// Accepts the waiting client into a new connection: 292 when accepting
  /// fails, 112 without memory.
  int MakeConnection(btkLinkImpl** out) override;
  /// Back to IN_PROGRESS: the next client is accepted.
  void HandedOut() override;

  bool Listen(int port, const char* host) { return server_.Listen(port, host); }
  int Port() const { return server_.Port(); }
  btk_sock ListenHandle() const {
    return server_.Listener() != nullptr ? server_.Listener()->Handle() : BTK_INVALID_SOCKET;
  }
  btkSockConnectionPoint* LocalEndpoint() const { return local_; }
  /// One poll: a waiting client makes the acceptor pending (when the sink agrees).
  void Poll();

 protected:
  const char* PendingName() const override { return "CONNECTION_PENDING"; }
  int DoStart() override;
  bool OnExpire() override;
  void Activate() override;
  void Deactivate() override;
  /// The listening socket; it hands out the acceptor's local point.
  bool HasListener() const override { return server_.Listener() != nullptr; }
  btkCommEndpoint* ListenerObject() override;

 private:
  friend class btkSockTransport;
  btkServerSocket server_;
  btkSockConnectionPoint* local_ = nullptr;
  btkEvTimer* timer_ = nullptr;
  btkEvHandler* bus_handler_ = nullptr;
};

class btkSockConnector : public btkConnectorImpl {
 public:
  btkSockConnector(void* owner, int port);
  ~btkSockConnector() override;

  bool CreateEventHandler(btkEvBaseHandler** out) override;
  btkEvBaseHandler* GetEventHandler() override;
  void DetachEventHandler() override;
  /// Hands the connected socket to a new connection.
  int MakeConnection(btkLinkImpl** out) override;
  const btkNetAddress& Remote() const { return remote_; }
  /// One poll: a connected socket makes the connector pending.
  void Poll();

 protected:
  const char* PendingName() const override { return "CONNECTION_PENDING"; }
  int DoStart() override;
  bool OnExpire() override;
  void Activate() override;

 private:
  btkNetAddress remote_;
  btkNBStreamSocket* socket_ = nullptr;
  btkEvTimer* timer_ = nullptr;
  btkEvHandler* bus_handler_ = nullptr;
};
