// The message transport: the one object of the process that names
// endpoints ("mtp://device/instance/endpoint"), makes envelopes and peers,
// keeps the tables that route a message from a local peer to a remote one,
// and runs a 30-second recovery window after a start in which virtual
// connections of a previous instance may be taken over.
//
//   btkMsgTransport* t = btkMsgTransport::Get();
//   btkMsgPeer* me = nullptr;
//   t->CreatePeer(&me, nullptr, nullptr, nullptr);
//   t->Start(nullptr);
//
// One lock guards the tables, the default channel and the stop fields; it
// is never held while calling into a channel, an acceptor or a listener.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "asyncore/btkmsgchannel.h"
#include "asyncore/btkmsgtp.h"
#include "plat/types.h"

class btkEvHandler;
class btkEvTimer;
class btkSockConnection;

/// Bus code of the transport's stop, with the transport as source.
constexpr uint32_t BTK_MTP_STOP_CODE = 77912112;
/// Message code of a refused recovery (its envelope as user data).
constexpr uint32_t BTK_MTP_EV_VRECOVER_NACK = 4217;
/// Message code of a held recovery request handed back to the channel it
/// came from once an acceptor of its name registers (the request as user
/// data): the channel re-accepts it there, so it learns the new handler.
constexpr uint32_t BTK_MTP_EV_RECOVER_HELD = 4245;
/// Seconds a start keeps the recovery window open.
constexpr int BTK_MTP_RECOVERY_SECONDS = 30;

/// Messages above this size travel in a side-band stream; 0 or less: never.
/// Read once from the environment variable of that name (4096 when unset).
extern const int32_t BTK_MTP_JUMBO_MSG_SIZE;
/// The value the environment gives now.
int32_t btk_mtp_jumbo_size_from_env();

/// The base of T-channels.
class btkMsgTChannel : public virtual btkRefCountable {
 public:
  /// Records an acceptor's announcement under its peer's name (unless one
  /// of that name is there) and sends it.
  virtual bool Announce(btkMsgEnvelope* envelope) = 0;
  /// Opens a virtual connection from the VCONNECT's source to its
  /// destination whose traffic goes to requester: 0 under way, 261 the
  /// pair is registered already, 112, or the link's status.
  virtual int RequestVConnect(btkMsgEnvelope* vconnect, btkEvProxyHandler* requester) = 0;
  /// The proxy the channel's virtual connections post to (one reference), or null.
  virtual btkEvProxyHandler* OwnProxy() = 0;
};

/// The base of VC acceptors.
class btkVCAcceptor : public virtual btkRefCountable {
 public:
  virtual btkMsgPeer* LocalPeer() = 0;
  virtual bool IsRecoverable() = 0;
  /// Whether it takes requests now (one registered before its start does not yet).
  virtual bool IsAccepting() { return true; }
  /// Takes over a recovery request of a peer of a previous instance; the
  /// handler of the re-established connection goes to the slot.
  virtual int Recover(btkMsgEnvelope* request, btkEvHandler* handler, void** handler_slot) = 0;
  /// Accepts a VCONNECT whose far end posts to carrier; the handler of the
  /// new virtual connection (one reference) goes to out. 0 accepted, 162
  /// forwarded (counts as accepted), 42 without a source peer, 112.
  virtual int Accept(btkMsgEnvelope* vconnect, btkEvProxyHandler* carrier, btkEvProxyHandler** out) = 0;
};

class btkMsgTransport {
 public:
  btkMsgTransport();
  ~btkMsgTransport();
  btkMsgTransport(const btkMsgTransport&) = delete;
  btkMsgTransport& operator=(const btkMsgTransport&) = delete;

  /// The transport of the process.
  static btkMsgTransport* Get();

  const char* GetScheme() { return "mtp"; }
  /// 35 null output, 44 without an identity.
  int GetDeviceId(uint8_t out[16]);
  int GetInstanceId(uint8_t out[16]);
  /// Takes the peer's instance identifier (a token that is not 32
  /// hexadecimal digits is refused and the old one kept) and opens the
  /// recovery window for 30 seconds; 0.
  int Start(btkMsgPeer* peer);
  /// Posts the stop code on the bus and waits for the live channels,
  /// acceptors and connectors: the listener is told with the code when the
  /// last is gone; without one the call waits up to 30 s (131 on time-out).
  /// 1 without a bus, 164 on a second call, 112 when posting fails.
  int Stop(btkEvHandler* listener, uint32_t code_low, uint32_t code_high);
  /// 35 null or filled output, 236 failed stream, 112; a message of size
  /// bytes (-1: the rest) is read from the stream when one is given.
  int CreateEnvelope(btkMsgEnvelope** out, btkIStream* in, int size);
  /// Empty texts take the transport's device and instance identifiers and
  /// a new endpoint identifier. 35 null or filled output, 44 without an
  /// identity, 112.
  int CreatePeer(btkMsgPeer** out, const char* endpoint, const char* instance, const char* device);
  int NewEnvelope(btkMsgEnvelope** out);
  /// A TC acceptor on the socket acceptor for the local peer, its sink set
  /// (the handler it makes goes to out_handler when given) and its event
  /// sources made. 35 for a missing or filled output, no local peer or
  /// socket acceptor, a filled out_handler, or neither sink nor
  /// out_handler; 112 when it cannot be started.
  int CreateAcceptor(btkChannelAcceptorImpl** out, btkAcceptorImpl* socket, btkMsgPeer* local,
                     btkChannelAcceptorSink* sink, btkEvHandler** out_handler, bool recoverable);
  /// A TC connector on the connection, or on a new connection to the
  /// remote peer's first connection point whose link is known; started
  /// like CreateAcceptor. The link's own status when it cannot connect;
  /// 297 for a peer without such a point.
  int CreateConnector(btkChannelConnectorImpl** out, btkSockConnection* connection, btkMsgPeer* remote,
                      btkMsgPeer* local, btkChannelConnectorSink* sink, btkEvHandler** out_handler,
                      bool recoverable);
  /// The objects alone, not started: 35 without what they need, 112.
  int NewAcceptor(btkChannelAcceptorImpl** out, btkAcceptorImpl* socket, btkMsgPeer* local, bool recoverable);
  int NewConnector(btkChannelConnectorImpl** out, btkSockConnection* connection, btkMsgPeer* remote,
                   btkMsgPeer* local, bool recoverable);
  /// Keeps a reference to the channel, releasing the one it replaces.
  bool SetDefaultChannel(btkMsgTChannel* channel, const char* name);
  /// The peer's channel, else the default one (one reference); false when neither.
  bool FindChannel(btkMsgTChannel** out, btkMsgPeer* peer);
  bool RemoveChannel(const char* name);
  /// Routes are not kept: a fatal stop; false when an abort hook cancels it.
  bool AddRoute(const char* name, btkMsgTChannel* channel);
  /// Slots of the interface without a task: they answer as callers expect.
  bool ReservedTrue() { return true; }
  void ReservedNothing() {}
  /// 47 outside the recovery window; the registered acceptor's answer; else 0, queued.
  int RequestRecovery(const char* acceptor, btkMsgEnvelope* request, btkEvHandler* handler, void** handler_slot);
  /// 47 outside the recovery window, else 0.
  int CancelRecovery(const char* peer, const char* acceptor);
  /// Registers, announces through the default channel and hands over the
  /// queued recovery requests of the name; false when the announcement
  /// cannot be made.
  bool RegisterAcceptor(btkVCAcceptor* acceptor, const char* name);
  bool FindAcceptor(btkVCAcceptor** out, const char* name);
  bool UnregisterAcceptor(btkVCAcceptor** out, const char* name);
  bool ReservedFalse() { return false; }
  void ReservedNothingToo() {}

  /// One more (less) live channel, acceptor or connector; the last
  /// release tells the stop listener or wakes the waiting Stop.
  LONG AddActive();
  LONG ReleaseActive();

  /// Closes the recovery window and refuses what is still queued; the
  /// recovery timer runs it.
  void RecoverySweep();
  /// An acceptor registered under the name started accepting: the recovery
  /// requests held for it are handed over.
  void AcceptorStarted(const char* name);
  bool RecoveryWindowOpen();
  /// The instance identifier text (copied; empty without an identity).
  std::string InstanceText();

 private:
  struct Recovering {
    btkMsgEnvelope* request;
    btkEvHandler* handler;
    void** handler_slot;
  };
  using RecoveringMap = std::map<std::string, Recovering>;

  bool EnsureIdentity();
  static void ReleaseQueued(RecoveringMap& queued);
  /// The held requests to the acceptor, or to the channels that sent them.
  static void HandBack(btkVCAcceptor* acceptor, RecoveringMap& queued);

  std::once_flag identity_once_;
  uint8_t device_id_[16] = {};
  uint8_t instance_id_[16] = {};
  char device_text_[33] = {};
  char instance_text_[33] = {};
  std::atomic<bool> identity_ready_{false};

  std::mutex lock_;
  std::atomic<bool> recovery_open_{false};
  btkEvTimer* recovery_timer_ = nullptr;
  std::map<std::string, btkMsgTChannel*> channels_;
  std::map<std::string, btkVCAcceptor*> acceptors_;
  std::map<std::string, RecoveringMap> recovering_;
  btkMsgTChannel* default_channel_ = nullptr;
  bool stopping_ = false;
  std::atomic<LONG> active_{1};
  btkEvHandler* stop_listener_ = nullptr;
  HANDLE stop_event_ = nullptr;
  uint32_t stop_code_[2] = {0, 0};
};
