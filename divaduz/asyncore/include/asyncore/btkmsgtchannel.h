// Transport channels: a T-channel carries envelopes both ways over one
// socket connection to one other transport endpoint. A TC connector opens
// one (it writes a VCONNECT on a new connection and makes the channel once
// the far side answers VACK); a TC acceptor answers the first envelope of
// each accepted connection with VACK and hands out the channel.
//
//   btkChannelAcceptorImpl* a = nullptr;
//   transport->CreateAcceptor(&a, socket_acceptor, me, &sink, nullptr, false);
//   a->Start();                  // sink->OnPending: a->AcceptChannel(&ch)
//   ch->SendEnvelope(envelope);  // the far side's ReceiveEnvelope
//
// Messages above BTK_MTP_JUMBO_MSG_SIZE bytes travel over a side-band
// stream of the connection; the envelope carries the stream's request.
#pragma once

#include <atomic>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "asyncore/btkmsgchannel.h"
#include "asyncore/btkmsgtransport.h"
#include "asyncore/btksockconn.h"

class btkMtpLinkSink;
class btkMsgTChannelImpl;

/// Statuses of virtual connections.
constexpr int BTK_MTP_E_NO_RECOVERY = 32;
constexpr int BTK_MTP_E_NO_SOURCE = 42;
constexpr int BTK_MTP_E_FORWARDED = 162;
constexpr int BTK_MTP_E_REGISTERED = 261;
/// Acceptor proxies one T-channel may register after VACCEPT; more are refused.
constexpr size_t BTK_MTP_MAX_REMOTE_ACCEPTORS = 1024;

/// Makes the objects that give a T-channel a new connection after its
/// link was lost. 32 where recovery is not offered.
class btkMsgRecoveryFactory {
 public:
  virtual ~btkMsgRecoveryFactory() = default;
  /// A started recovery acceptor on the socket acceptor (35 without one,
  /// 112); the caller starts it accepting and holds the reference.
  virtual int MakeRecoveryAcceptor(btkChannelAcceptorImpl** out, btkAcceptorImpl* socket) = 0;
  /// A started recovery connector on the socket connector, or without one
  /// on a new one to the peer's first usable connection point (35 when it
  /// has none; the link's status when it cannot be made).
  virtual int MakeRecoveryConnector(btkChannelConnectorImpl** out, btkConnectorImpl* socket, btkMsgPeer* peer) = 0;
};

/// Decides, when a T-channel's link is lost, whether it is recovered: the
/// channel's user supplies it; the channel owns it.
class btkMsgRecoveryPolicy {
 public:
  virtual ~btkMsgRecoveryPolicy() = default;
  /// Called outside the channel's lock; true when it took charge (it has
  /// made and started a recovery connector or acceptor through factory).
  virtual bool OnLinkLost(btkMsgTChannelImpl* channel, btkMsgRecoveryFactory* factory) = 0;
};

/// The object's own proxy (one reference for the caller), or null.
btkEvProxyHandler* btk_mtp_proxy_of(std::mutex& lock, btkEvProxyHandler* const& proxy);

/// The far side's instance: token 2 of a peer URL split at "/", runs of
/// "/" counting as one ("" when there is none).
std::string btk_mtp_instance_of(const char* url);

class btkMsgTChannelImpl : public btkLinkImpl, public btkMsgTChannel {
 public:
  /// The channel's listener.
  class EventSink : public btkCommEventSink {
   public:
    virtual void OnInput(btkMsgTChannelImpl* channel) { (void)channel; }
    virtual void OnClosing(btkMsgTChannelImpl* channel) { (void)channel; }
    virtual void OnFailed(btkMsgTChannelImpl* channel) { (void)channel; }
    virtual void OnFinished(btkMsgTChannelImpl* channel) { (void)channel; }
    /// The link was lost and a recovery policy took charge.
    virtual void OnSuspended(btkMsgTChannelImpl* channel) { (void)channel; }
    /// A new connection was adopted and the virtual connections asked for again.
    virtual void OnRebound(btkMsgTChannelImpl* channel) { (void)channel; }
  };

  /// Over the connection (one more reference) whose sink forwarder link
  /// already serves it; remote and local peers referenced; user data copied.
  btkMsgTChannelImpl(void* owner, btkSockConnection* connection, btkMtpLinkSink* link, btkMsgPeer* remote,
                     btkMsgPeer* local, const void* user_data, int length);
  ~btkMsgTChannelImpl() override;

  bool SetEventSink(EventSink* sink, bool asynchronous, btkEvHandler** handler) {
    return SetSink(sink, asynchronous, handler);
  }
  btkMsgPeer* GetLocalPeer() const { return local_; }
  btkMsgPeer* GetRemotePeer() const { return remote_; }
  const uint8_t* GetChannelUserData(int* length) const;
  void FreeChannelUserData() { user_data_.clear(); }
  /// A new envelope from the local to the remote peer with the next id and,
  /// with a stream and a length, a message of that many bytes from it. 35
  /// missing or filled output; 234 or 236 a stream not clean; the link's
  /// status; 112.
  int MakeEnvelope(btkMsgEnvelope** out, btkIStream* in, int length);
  /// Gives an envelope without id the next one and the channel's peers
  /// where it has none, and writes it. 35, 297 another transport's
  /// envelope, the link's status, the connection's status.
  int SendEnvelope(btkMsgEnvelope* envelope);
  /// The oldest received envelope; 35 missing or filled output, else the
  /// link's status when none is waiting.
  int ReceiveEnvelope(btkMsgEnvelope** out);
  /// Makes the channel the transport's default one; 112 when refused.
  int MakeDefault();
  /// Records the announcement under its peer's name and sends it.
  bool Announce(btkMsgEnvelope* envelope) override;
  int RequestVConnect(btkMsgEnvelope* vconnect, btkEvProxyHandler* requester) override;
  btkEvProxyHandler* OwnProxy() override { return btk_mtp_proxy_of(proxy_lock_, proxy_); }
  /// Keeps the policy (owned; null removes it); 0.
  int SetRecoveryPolicy(btkMsgRecoveryPolicy* policy);
  btkMsgRecoveryFactory* RecoveryFactory() { return &factory_; }
  bool IsSuspended();
  /// The current connection (one reference), or null.
  btkSockConnection* CurrentConnection();
  /// Virtual connections registered, and acceptor proxies learned.
  int VirtualConnections();
  int RemoteAcceptors();
  btkSockConnection* Connection() const { return connection_; }
  /// Envelopes received and not yet taken.
  int Waiting();
  /// Records handed to the connections so far.
  uint64_t RecordsWritten() const { return records_.load(std::memory_order_relaxed); }

  /// Subscribes to the transport's stop (which closes the channel), counts
  /// in the transport's live objects and starts reading the connection.
  bool CreateEventHandler(btkEvBaseHandler** out) override;
  void DetachEventHandler() override;

  /// From the connection (through its sink forwarder), on its thread:
  /// the record is read there, the rest goes to the channel's proxy.
  void LinkInput(btkSockConnection* from);
  void LinkLost(bool failed, btkSockConnection* from);
  /// Takes over a new connection (its link sink already pointing here)
  /// and the far side's peer; the old connection is let go.
  void Adopt(btkSockConnection* connection, btkMtpLinkSink* link, btkMsgPeer* remote);
  /// Back in service on the adopted connection: announcements sent again,
  /// every virtual connection opened from this side asked for with
  /// VRECOVER, the user told it was rebound.
  void Recover();

 protected:
  /// Sends CLOSE once (close stage 1).
  int DoShutdown() override;
  /// The proxy's messages: a received envelope, a lost connection.
  bool DispatchOwn(uint32_t code, void* arg) override;
  EventSink* ChannelSink() const { return static_cast<EventSink*>(Sink()); }
  void NotifyInput(void*) override;
  void NotifyClosing(void*) override;
  void NotifyFailed(void*) override;
  void NotifyFinished(void*) override;

 private:
  /// Writes an envelope as one record of the connection, its message over
  /// a side-band stream when above the jumbo size. Given the proxy being
  /// dispatched, the data messages queued right behind it on that proxy
  /// are taken and written into the same record.
  int WriteEnvelope(btkMsgEnvelope* envelope, btkEvProxyHandler* proxy = nullptr);
  /// One envelope into the record being put together.
  int WriteInto(btkMsgEnvelope* envelope);
  /// A received envelope (one reference passes), under the lock.
  void Received(btkMsgEnvelope* envelope);
  void Lost(bool failed);
  /// Fetches a side-band message meant for this side.
  bool FetchSideBand(btkSockConnection* from, btkMsgEnvelope* envelope);

  // One virtual connection, registered under its local and remote names.
  struct PeerT {
    std::string local_name;
    std::string remote_name;
    btkEvProxyHandler* handler = nullptr;
    uint32_t flags = 0;
    int count = 1;
    btkMsgPeer* remote = nullptr;
  };
  static constexpr uint32_t kOpen = 1, kRecoverable = 2, kAcceptedHere = 4, kDeferred = 8, kSuspended = 16;
  // Re-established on the far side's request, held by the transport until an acceptor comes.
  static constexpr uint32_t kHeld = 32;
  struct ConnectedPeerT {
    btkMsgPeer* local = nullptr;
    std::map<std::string, PeerT*> peers;
  };
  class Factory final : public btkMsgRecoveryFactory {
   public:
    explicit Factory(btkMsgTChannelImpl* channel) : channel_(channel) {}
    int MakeRecoveryAcceptor(btkChannelAcceptorImpl** out, btkAcceptorImpl* socket) override;
    int MakeRecoveryConnector(btkChannelConnectorImpl** out, btkConnectorImpl* socket, btkMsgPeer* peer) override;

   private:
    btkMsgTChannelImpl* channel_;
  };

  // The table of virtual connections; all under the lock.
  PeerT* FindPeer(const std::string& local, const std::string& remote);
  PeerT* MakePeer(btkMsgPeer* local, const std::string& remote, bool* existed);
  void QueuePeer(PeerT* peer, btkMsgPeer* remote);
  void RemovePeer(PeerT* peer);
  /// A received control envelope; one reference passes.
  void Control(btkMsgEnvelope* e);
  void IncomingVConnect(btkMsgEnvelope* e);
  void IncomingVRecover(btkMsgEnvelope* e);
  /// A recovery request the transport held, back once its acceptor came.
  void RecoverHeld(btkMsgEnvelope* e);
  void IncomingVAccept(btkMsgEnvelope* e);
  /// The push messages of the virtual-connection protocol.
  bool Push(uint32_t code, void* arg);
  /// A control envelope from from to to, written; false when not sent.
  bool SendControl(btkMsgPeer* from, btkMsgPeer* to, uint8_t type, bool recoverable);
  /// Every handler told code (the own proxy as object), every virtual
  /// connection removed, every acceptor proxy unregistered.
  void ResetLinks(uint32_t code);
  bool SuspendLinks();
  bool ResumeLinks();
  btkEvProxyHandler* OwnProxyRaw() {
    std::lock_guard<std::mutex> hold(proxy_lock_);
    return proxy_;
  }
  /// Ends the virtual connections of one handler that goes away or changes.
  void HandlerNotice(uint32_t code, btkEvProxyHandler* handler);
  void Notice(uint32_t code);
  void Lost(bool failed, btkSockConnection* from);
  bool CanFail() override;
  bool CanClose() override;
  bool CanFinish() override;

  btkSockConnection* connection_;
  btkMtpLinkSink* link_;
  btkMsgPeer* remote_;
  btkMsgPeer* local_;
  std::vector<uint8_t> user_data_;
  std::deque<btkMsgEnvelope*> inbound_;
  std::map<std::string, btkMsgEnvelope*> announcements_;
  std::mutex proxy_lock_;  // guards proxy_ alone: never held while taking another lock
  btkEvProxyHandler* proxy_ = nullptr;
  btkEvHandler* bus_handler_ = nullptr;
  bool attached_ = false;
  int close_stage_ = 0;
  int64_t incoming_ids_ = 0;
  int64_t outgoing_ids_ = 0;
  std::atomic<uint64_t> records_{0};
  std::mutex write_lock_;  // one record at a time on the connection; guards connection_ with the lock
  // Where records are put together (under the write lock); kept, so that a
  // record costs no fresh memory.
  btkMemStream record_;
  std::map<std::string, ConnectedPeerT> connected_;
  std::map<btkEvProxyHandler*, std::list<PeerT*>> handlers_;
  std::vector<std::string> acceptor_names_;
  std::atomic<bool> suspended_{false};
  btkMsgRecoveryPolicy* policy_ = nullptr;
  Factory factory_{this};
};

/// The factory of a plain TC connector or acceptor: recovery is not offered (32).
class btkMtpNoRecovery final : public btkMsgRecoveryFactory {
 public:
  int MakeRecoveryAcceptor(btkChannelAcceptorImpl** out, btkAcceptorImpl* socket) override;
  int MakeRecoveryConnector(btkChannelConnectorImpl** out, btkConnectorImpl* socket, btkMsgPeer* peer) override;
};

/// Opens a T-channel on a socket connection, given or delivered by a
/// socket connector: writes the opening VCONNECT and makes the channel
/// from the answer (a VNACK aborts).
class btkTCConnector : public btkChannelConnectorImpl, private btkConnectorImpl::EventSink {
 public:
  /// Either a connection or a socket connector (one more reference each);
  /// target may be null.
  btkTCConnector(void* owner, btkSockConnection* connection, btkConnectorImpl* socket, btkMsgPeer* local,
                 btkMsgPeer* target);
  ~btkTCConnector() override;

  bool CreateEventHandler(btkEvBaseHandler** out) override;
  void DetachEventHandler() override;
  /// The connection's first answer, read on its thread.
  void LinkInput();
  void LinkLost();
  btkMsgRecoveryFactory* RecoveryFactory() { return &no_recovery_; }

 protected:
  /// Starts the socket connector, or opens at once on the given connection.
  int DoStart() override;
  /// Cancels the socket connector or stops the connection.
  bool OnExpire() override;
  /// The proxy's messages: connected, the channel made, a failure.
  bool DispatchOwn(uint32_t code, void* arg) override;
  /// The channel for an answered connection (one reference), or null.
  virtual btkMsgTChannelImpl* MakeTChannel(btkSockConnection* connection, btkMtpLinkSink* link, btkMsgPeer* remote,
                                           const void* data, int length);
  /// The channel reads the connection now; on the connection's thread.
  virtual void Opened(btkMsgTChannelImpl* channel) { (void)channel; }

 private:
  // The socket connector's calls go to the proxy.
  void OnPending(btkConnectorImpl* socket) override;
  void OnFailed(btkConnectorImpl* socket) override;
  void OnFinished(btkConnectorImpl* socket) override;
  /// Takes the connection as its reader and writes the VCONNECT; 0 or a status.
  int Open();

  btkSockConnection* connection_;
  btkConnectorImpl* socket_;
  btkMtpNoRecovery no_recovery_;
  btkMtpLinkSink* link_ = nullptr;
  std::mutex proxy_lock_;  // guards proxy_ alone: never held while taking another lock
  btkEvProxyHandler* proxy_ = nullptr;
  btkEvHandler* bus_handler_ = nullptr;
};

/// Accepts T-channels on a socket acceptor: the first envelope that names
/// a source peer is answered with VACK and makes the channel.
class btkTCAcceptor : public btkChannelAcceptorImpl, private btkAcceptorImpl::EventSink {
 public:
  /// socket: one more reference.
  btkTCAcceptor(void* owner, btkAcceptorImpl* socket, btkMsgPeer* local);
  ~btkTCAcceptor() override;

  bool CreateEventHandler(btkEvBaseHandler** out) override;
  void DetachEventHandler() override;
  /// The first record of an accepted connection, read on its thread.
  void LinkInput(btkSockConnection* connection, btkMtpLinkSink* link);
  void LinkLost(btkSockConnection* connection);
  btkMsgRecoveryFactory* RecoveryFactory() { return &no_recovery_; }

 protected:
  int DoStart() override;
  /// Stops the time-out and the socket acceptor.
  bool OnExpire() override;
  /// The proxy's messages: a client connected, a channel made.
  bool DispatchOwn(uint32_t code, void* arg) override;
  /// The channel for a first envelope (one reference), or null.
  virtual btkMsgTChannelImpl* MakeTChannel(btkSockConnection* connection, btkMtpLinkSink* link, btkMsgPeer* remote,
                                           const void* data, int length);
  /// The VACK went out; on the connection's thread.
  virtual void Opened(btkMsgTChannelImpl* channel) { (void)channel; }
  /// On the proxy: queues the channel and reports it.
  virtual void Made(btkMsgTChannelImpl* channel);

 private:
  /// Reads the accepted connection's first envelope.
  void Connected(btkSockConnection* connection);
  void OnPending(btkAcceptorImpl* acceptor) override;
  void OnFinished(btkAcceptorImpl* acceptor) override;
  /// Drops a connection still waiting for its first envelope.
  void Drop(btkSockConnection* connection);

  btkAcceptorImpl* socket_;
  btkMtpNoRecovery no_recovery_;
  std::mutex proxy_lock_;  // guards proxy_ alone: never held while taking another lock
  btkEvProxyHandler* proxy_ = nullptr;
  btkEvHandler* bus_handler_ = nullptr;
  std::mutex opening_lock_;
  std::map<btkSockConnection*, btkMtpLinkSink*> opening_;
};

/// Codes of the messages that carry a virtual connection's traffic between
/// its V-channel and the T-channel (or, for a connection within the
/// process, the other V-channel). Their object is the envelope, or for the
/// link notices the handler of the T-channel that sends them.
constexpr uint32_t BTK_MTP_EV_VACK = 4208;
constexpr uint32_t BTK_MTP_EV_VNACK = 4209;
constexpr uint32_t BTK_MTP_EV_PUSH_VCONNECT = 4210;
constexpr uint32_t BTK_MTP_EV_CLOSE = 4211;
constexpr uint32_t BTK_MTP_EV_PUSH_VACCEPT = 4212;
constexpr uint32_t BTK_MTP_EV_PUSH_STOP_VACCEPT = 4213;
constexpr uint32_t BTK_MTP_EV_VERROR = 4214;
constexpr uint32_t BTK_MTP_EV_VRECOVER_ACK = 4216;
constexpr uint32_t BTK_MTP_EV_VSUSPEND = 4218;
constexpr uint32_t BTK_MTP_EV_VRESUME = 4219;
/// Its object is a btkMtpVConnectRequest.
constexpr uint32_t BTK_MTP_EV_VCONNECT_REQUEST = 4220;
constexpr uint32_t BTK_MTP_EV_DATA = 4228;
constexpr uint32_t BTK_MTP_EV_LINK_CLOSED = 4230;
constexpr uint32_t BTK_MTP_EV_SUSPENDED = 4231;
constexpr uint32_t BTK_MTP_EV_RESUMED = 4232;
constexpr uint32_t BTK_MTP_EV_REBIND = 4233;

/// The acceptor proxy a T-channel registers for a remote peer that
/// announced VACCEPT (one reference); null without memory.
btkVCAcceptor* btkMakeVCAcceptorProxy(btkMsgPeer* peer, btkMsgTChannelImpl* channel, bool recoverable);

/// A VCONNECT to relay and the handler its answers go to.
struct btkMtpVConnectRequest {
  btkMsgEnvelope* vconnect;
  btkEvProxyHandler* requester;
};
/// Posts a VCONNECT request (both referenced until the message goes).
bool btkMtpPostVConnectRequest(btkEvProxyHandler* proxy, btkMsgEnvelope* vconnect, btkEvProxyHandler* requester);

/// Posts a link notice to a proxy with a handler as its object (one more
/// reference until the message goes); false when it cannot be posted.
bool btkEvProxyPostHandler(btkEvProxyHandler* proxy, uint32_t code, btkEvHandler* handler);

/// One end of a virtual connection. It owns no connection: its sends go as
/// messages to the proxy of whatever carries the connection, and what
/// arrives for it comes as messages on its own proxy.
///
///   ch->SendEnvelope(e);        // BTK_MTP_EV_DATA to the carrier's proxy
///   sink->OnInput(ch): ch->ReceiveEnvelope(&e);
class btkMsgVChannel : public btkLinkImpl {
 public:
  class EventSink : public btkCommEventSink {
   public:
    virtual void OnInput(btkMsgVChannel* channel) { (void)channel; }
    virtual void OnClosing(btkMsgVChannel* channel) { (void)channel; }
    virtual void OnFailed(btkMsgVChannel* channel) { (void)channel; }
    virtual void OnFinished(btkMsgVChannel* channel) { (void)channel; }
    /// The carrier lost its link; the connection waits for a recovery.
    virtual void OnSuspended(btkMsgVChannel* channel) { (void)channel; }
    virtual void OnResumed(btkMsgVChannel* channel) { (void)channel; }
    /// A recovery re-established the connection.
    virtual void OnRebound(btkMsgVChannel* channel) { (void)channel; }
  };

  /// Peers and both proxies referenced; the own proxy's target becomes the
  /// channel; user data copied. Starts open.
  btkMsgVChannel(void* owner, btkMsgPeer* remote, btkMsgPeer* local, btkEvProxyHandler* carrier,
                 btkEvProxyHandler* own, bool recoverable, const void* user_data, int length);
  ~btkMsgVChannel() override;

  bool SetEventSink(EventSink* sink, bool asynchronous, btkEvHandler** handler) {
    return SetSink(sink, asynchronous, handler);
  }
  btkMsgPeer* GetLocalPeer() const { return local_; }
  btkMsgPeer* GetRemotePeer() const { return remote_; }
  const uint8_t* GetChannelUserData(int* length) const;
  bool IsRecoverable() const { return recoverable_; }
  bool IsSuspended();
  /// Fills in id and peers and posts the envelope to the carrier: 0, 35,
  /// 297 another transport's envelope, the link's status, 112 not posted.
  /// Posted is not delivered: a suspended carrier drops data.
  int SendEnvelope(btkMsgEnvelope* envelope);
  /// The oldest received envelope; 35 missing or filled output, else the
  /// link's status when none is waiting.
  int ReceiveEnvelope(btkMsgEnvelope** out);
  /// A virtual connection is never the default channel, nor recovered by
  /// a policy of its own: 34.
  int MakeDefault() { return BTK_MTP_E_UNSUPPORTED; }
  int SetRecoveryPolicy(void* policy) { return (void)policy, BTK_MTP_E_UNSUPPORTED; }

  /// Hands out the own proxy (one reference) when out is given.
  bool CreateEventHandler(btkEvBaseHandler** out) override;
  btkEvBaseHandler* GetEventHandler() override;
  /// Late messages of the carrier no longer reach the channel.
  void DetachEventHandler() override;

 protected:
  /// Posts CLOSE to the carrier once.
  int DoShutdown() override;
  bool DispatchOwn(uint32_t code, void* arg) override;
  void Activate() override;
  void Deactivate() override;
  EventSink* ChannelSink() const { return static_cast<EventSink*>(Sink()); }
  void NotifyInput(void*) override;
  void NotifyClosing(void*) override;
  void NotifyFailed(void*) override;
  void NotifyFinished(void*) override;

 private:
  /// Tells the user of a suspension, resumption or rebinding.
  void Notice(uint32_t code);
  void Suspend();
  void Resume(bool rebound);

  btkMsgPeer* remote_;
  btkMsgPeer* local_;
  btkEvProxyHandler* carrier_;
  std::mutex proxy_lock_;  // guards own_ alone: never held while taking another lock
  btkEvProxyHandler* own_;
  bool recoverable_;
  bool suspended_ = false;
  int close_stage_ = 0;
  int64_t outgoing_ids_ = 0;
  int64_t incoming_ids_ = 0;
  std::vector<uint8_t> user_data_;
  std::deque<btkMsgEnvelope*> inbound_;
};

/// Opens a virtual connection to a peer: through the acceptor registered
/// under the peer's name in this process (a local one, or the proxy of a
/// remote one learned from VACCEPT), else through the T-channel towards the
/// peer. The far side's VACK makes the V-channel.
class btkVCConnector : public btkChannelConnectorImpl {
 public:
  /// Peers referenced.
  btkVCConnector(void* owner, btkMsgPeer* target, btkMsgPeer* local, bool recoverable);
  ~btkVCConnector() override;

  bool CreateEventHandler(btkEvBaseHandler** out) override;
  btkEvBaseHandler* GetEventHandler() override;
  void DetachEventHandler() override;

 protected:
  /// Sends the VCONNECT: 0 under way, 112, 297 with neither an acceptor
  /// nor a T-channel towards the target, 35, or the carrier's answer.
  int DoStart() override;
  /// Stops the time-out; an expiry does not fail the connector.
  bool OnExpire() override;
  bool DispatchOwn(uint32_t code, void* arg) override;

 public:
  /// Drops the time-out of the start, if any.
  void StopTimeout();

 private:
  void Completed(btkMsgEnvelope* vack);
  /// The start's time-out: the connect expires unless answered before.
  bool ArmTimeout(const btkTimeVal* due, bool absolute);

  btkEvTimer* timeout_ = nullptr;
  std::mutex proxy_lock_;  // guards proxy_ and timeout_
  btkEvVCCProxyHandler* proxy_ = nullptr;
  btkEvProxyHandler* peer_proxy_ = nullptr;  // a local acceptor's or acceptor proxy's answer
  btkEvProxyHandler* carrier_ = nullptr;     // the T-channel's proxy
  bool recoverable_;
};

/// Accepts virtual connections for one peer. A local acceptor makes a
/// V-channel for every VCONNECT; an acceptor proxy (made by a T-channel
/// after VACCEPT) relays each VCONNECT over its T-channel.
class btkVCAcceptorImpl : public btkChannelAcceptorImpl, public btkVCAcceptor {
 public:
  /// channel: the T-channel of an acceptor proxy (referenced), else null.
  btkVCAcceptorImpl(void* owner, btkMsgPeer* local, btkMsgTChannelImpl* channel, bool recoverable);
  ~btkVCAcceptorImpl() override;

  btkMsgPeer* LocalPeer() override { return btkChannelInstantiatorImpl::LocalPeer(); }
  bool IsRecoverable() override { return recoverable_; }
  int Accept(btkMsgEnvelope* vconnect, btkEvProxyHandler* carrier, btkEvProxyHandler** out) override;
  /// A VRECOVER: a local acceptor makes a recoverable V-channel again and
  /// answers VRECOVER_ACK; a proxy relays it.
  int Recover(btkMsgEnvelope* request, btkEvHandler* handler, void** handler_slot) override;
  bool IsProxy() const { return channel_ != nullptr; }
  bool IsAccepting() override { return channel_ != nullptr || State() >= BTK_COMM_IN_PROGRESS; }

  bool CreateEventHandler(btkEvBaseHandler** out) override;
  btkEvBaseHandler* GetEventHandler() override;
  void DetachEventHandler() override;

 protected:
  /// Takes over the recovery requests held for its name, and reports the
  /// connections accepted before the start.
  int DoStart() override;
  /// Stops accepting: unregistered from the transport.
  bool OnExpire() override;
  bool DispatchOwn(uint32_t code, void* arg) override;

 private:
  int Make(btkMsgEnvelope* request, btkEvProxyHandler* carrier, bool recovery, btkEvProxyHandler** out);
  /// The spare proxy, made on first use; one reference for the caller.
  btkEvProxyHandler* Spare();

  btkMsgTChannelImpl* channel_;
  bool recoverable_;
  std::mutex proxy_lock_;  // guards spare_ alone
  btkEvProxyHandler* spare_ = nullptr;  // the next accepted connection's proxy
};
