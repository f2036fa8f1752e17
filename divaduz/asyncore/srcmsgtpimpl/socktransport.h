// The socket link's acceptor and connector, which turn loopback TCP
// connections into links. Readiness is polled every 30 ms with zero
// time-outs on the owner's dispatch mode (the owner word is that mode), so
// no thread blocks per acceptor or connector. Private to the library.
//
//   btkAcceptorImpl* a = nullptr;
//   btkSockTransportGet()->OpenAcceptor(&a, nullptr, reinterpret_cast<void*>(1), nullptr);
//   a->SetEventSink(&sink, true, nullptr);   // sink->OnPending: MakeConnection
//   a->Start();
#pragma once

#include "asyncore/btksocktp.h"
#include "baselib/btksocket.h"
#include "srcmsgtpimpl/commobject.h"

class btkEvHandler;
class btkEvTimer;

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
