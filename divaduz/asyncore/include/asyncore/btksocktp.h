// The socket link: the transport registered under "net" and its connection
// points. Its acceptor and connector, which turn loopback TCP connections
// into links, are private to the library (srcmsgtpimpl/socktransport.h).
#pragma once

#include <atomic>
#include <mutex>

#include "asyncore/btkcomm.h"
#include "baselib/btksocket.h"

class btkEvHandler;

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
