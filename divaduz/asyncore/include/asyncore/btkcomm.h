// The communication framework's public face: the message codes and states
// of the life cycle every connection, connector and acceptor shares (states
// -3 to 3; state changes arrive as messages 4160 to 4166 on the object's
// handler's thread), event sinks, endpoints, and the transports, found by
// URL scheme in a process-wide registry. The objects themselves are private
// to the library (srcmsgtpimpl/commobject.h); here they are named only.
#pragma once

#include <cstdint>

#include "baselib/btkstring.h"
#include "rtlcore/refcount.h"

class btkCommObjectImpl;
class btkAcceptorImpl;
class btkConnectorImpl;

// Message codes of state changes (high word 0).
constexpr uint32_t BTK_COMM_EV_PENDING = 4160;
constexpr uint32_t BTK_COMM_EV_CLOSING = 4161;
constexpr uint32_t BTK_COMM_EV_EXPIRED = 4162;
constexpr uint32_t BTK_COMM_EV_FAILED = 4163;
constexpr uint32_t BTK_COMM_EV_INPUT = 4164;
constexpr uint32_t BTK_COMM_EV_OUTPUT = 4165;
constexpr uint32_t BTK_COMM_EV_FINISHED = 4166;

// Life-cycle states.
constexpr int BTK_COMM_NOT_STARTED = -3;
constexpr int BTK_COMM_FINISHED = -2;
constexpr int BTK_COMM_ERROR = -1;
constexpr int BTK_COMM_EXPIRED = 0;
constexpr int BTK_COMM_SUCCEEDED = 1;  // links: closing
constexpr int BTK_COMM_IN_PROGRESS = 2;
constexpr int BTK_COMM_PENDING = 3;    // links: input pending

/// Base of every event sink; the framework never deletes one.
class btkCommEventSink {
 public:
  virtual ~btkCommEventSink() = default;
};

// ---- endpoints, transports and the registry ---------------------------------

/// Where to connect: an address text and a port word.
class btkCommEndpoint : public virtual btkRefCountable {
 public:
  btkCommEndpoint() = default;
  virtual btkString AddressText() { return url_; }
  const btkString& Url() const { return url_; }
  int PortWord() const { return port_; }

 protected:
  btkString url_;
  int32_t port_ = 0;
};

/// Told once a transport has started.
class btkCommStartSink : public virtual btkRefCountable {
 public:
  /// False when the completion failed.
  virtual bool Completed(int status, void* word1, void* word2) = 0;
};

class btkCommTransport {
 public:
  virtual ~btkCommTransport() = default;
  virtual int StartTransport(btkCommStartSink* sink, void* word1, void* word2) = 0;
  /// The canonical address text of a url.
  virtual btkString AddressOf(const btkString& url) = 0;
  virtual btkString MakeUrl(const char* address) = 0;
  /// Makes an acceptor (address text or null) or a connector (address text
  /// required) and hands it out through out, and through face (one more
  /// reference) when given. 35 for a missing output, a connector without
  /// text, or neither argument nor face.
  virtual int OpenAcceptor(btkAcceptorImpl** out, const char* text, void* arg, btkCommObjectImpl** face) = 0;
  virtual int OpenConnector(btkConnectorImpl** out, const char* text, void* arg, btkCommObjectImpl** face) = 0;
  /// Replaces the endpoint in the slot by one made from the text.
  virtual int CreateEndpoint(btkCommEndpoint** slot, const char* text) = 0;
};

class btkTransportImplBase : public btkCommTransport {
 public:
  int OpenAcceptor(btkAcceptorImpl** out, const char* text, void* arg, btkCommObjectImpl** face) override;
  int OpenConnector(btkConnectorImpl** out, const char* text, void* arg, btkCommObjectImpl** face) override;

 protected:
  virtual int CreateAcceptor(btkAcceptorImpl** out, const char* text, void* owner) = 0;
  virtual int CreateConnector(btkConnectorImpl** out, const char* text, void* owner) = 0;
};

/// 0 with the new id; 35 for a scheme shorter than two characters, a kind
/// mask above 15 or a version above 3 (mask 0 counts as 2, version 0 as 1);
/// 112 without memory. A scheme registered before is replaced.
int btkRegisterTransport(uint32_t* id, btkCommTransport* transport, const char* scheme, int kinds, int version,
                         uint32_t flags);
/// The transport registered under the scheme whose mask holds every kind
/// asked (-1 any; 0 counts as 2) and whose version is at least the one asked
/// (-1 any; 0 counts as 1); null otherwise.
btkCommTransport* btkFindTransport(const char* scheme, int kinds, int min_version);
/// The transport of the address's scheme, and the canonical address when asked.
btkCommTransport* btkResolveTransport(const char* address, int kinds, int min_version, btkString* canonical);
/// The transport of a registration removed, or null for an unknown id.
btkCommTransport* btkUnregisterTransport(uint32_t id);
/// 0; 35 for a missing or filled slot or a null address; 225 for an address
/// that cannot be split; 298 when no transport has its scheme.
int btkCreateEndpointFor(btkCommEndpoint** out, const char* address);
