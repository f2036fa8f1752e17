// Private to asyncore: the T-channel and the TC connector and acceptor
// that open it (mtptchannel.cpp; the virtual-connection table in
// mtpvconn.cpp, recovery in mtprecovery.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "asyncore/btkmsgtchannel.h"
#include "srcmsgtpimpl/mtpchannelbase.h"
#include "srcmsgtpimpl/sockconn.h"
#include "srcmsgtpimpl/mtpchannel.h"
#include "srcmsgtpimpl/mtprecord.h"
#include "srcmsgtpimpl/mtprecovery.h"

class btkMtpLinkSink;
struct btkMtpEnvelopeRun;

/// The object's own proxy (one reference for the caller), or null.
btkEvProxyHandler* btk_mtp_proxy_of(std::mutex& lock, btkEvProxyHandler* const& proxy);

/// The far side's instance: token 2 of a peer URL split at "/", runs of
/// "/" counting as one ("" when there is none).
std::string btk_mtp_instance_of(const char* url);

class btkMsgTChannelImpl : public btkMtpChannel<btkMsgTChannelImpl>, public btkMsgTChannel {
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
  /// Drops every virtual connection: each handler is told MSGEV_RESUMED
  /// (the own proxy as object), every acceptor proxy is unregistered; true.
  bool DropLinks();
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

 private:
  /// Writes an envelope as one record of the connection, its message over
  /// a side-band stream when above the jumbo size. Given the proxy being
  /// dispatched, the data messages queued right behind it on that proxy
  /// are taken and written into the same record.
  int WriteEnvelope(btkMsgEnvelope* envelope, btkEvProxyHandler* proxy = nullptr);
  /// One envelope into the record being put together.
  int WriteInto(btkMsgEnvelope* envelope);
  /// A received envelope (one reference passes), under the lock. Data for
  /// a virtual connection is gathered and goes with FlushData.
  void Received(btkMsgEnvelope* envelope);
  /// Posts the data gathered for one virtual connection's handler, under
  /// the lock: before anything else is posted there, and at a run's end.
  void FlushData();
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

  // The order of the locks. A writer takes the channel's lock (Lock(),
  // held across a write by the V-channels' data, Announce, the control
  // envelopes, the shutdown and the recovery), then write_lock_, then the
  // connection's send lock, which stays held while send() waits for the
  // far side to read. The socket's reader (LinkInput and its side-band
  // fetches) must read on meanwhile, or two ends writing at once stall
  // each other: it takes neither the channel's lock nor write_lock_, only
  // read_lock_, names_lock_, proxy_lock_, and briefly the connection's own
  // lock, the side-band tables and the proxy's queue, which no writer holds
  // across a blocking call (the connection's close waits under its lock for
  // a write under way; a retired link closes it only after taking its sink,
  // the reader, away).
  // A side-band message read waits for the far side's tunnel alone.
  btkSockConnection* connection_;
  btkMtpLinkSink* link_;
  // The two peers' instances, for the reader's side-band fetches: the own
  // one never changes, the far one only when a new connection is adopted
  // (under names_lock_, a leaf lock).
  const std::string own_instance_;
  std::mutex names_lock_;
  std::string far_instance_;
  std::map<std::string, btkMsgEnvelope*> announcements_;
  std::mutex proxy_lock_;  // guards proxy_ alone: never held while taking another lock
  btkEvProxyHandler* proxy_ = nullptr;
  btkEvHandler* bus_handler_ = nullptr;
  bool attached_ = false;
  std::atomic<uint64_t> records_{0};
  std::mutex write_lock_;  // one record at a time on the connection; guards connection_ with the lock
  // Where records are put together (under the write lock); kept, so that a
  // record costs no fresh memory.
  btkMemStream record_;
  // The reader's memory of the peers it read last; under the read lock,
  // which a reader never holds with the write lock: a write may block until
  // the peer reads, and the peer may be waiting for this side to read.
  std::mutex read_lock_;
  btkMsgPeerMemo memo_;
  std::map<std::string, ConnectedPeerT> connected_;
  std::map<btkEvProxyHandler*, std::list<PeerT*>> handlers_;
  std::vector<std::string> acceptor_names_;
  // Received data gathered for one handler (referenced); under the lock.
  btkEvProxyHandler* data_to_ = nullptr;
  btkMtpEnvelopeRun* data_run_ = nullptr;
  std::atomic<bool> suspended_{false};
  btkMsgRecoveryPolicy* policy_ = nullptr;
  Factory factory_{this};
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
