// Private to asyncore: the V-connector and the V-acceptor, the
// instantiators of virtual connections (mtpvcinst.cpp).
#pragma once

#include <mutex>

#include "asyncore/btkmsgtchannel.h"
#include "srcmsgtpimpl/mtpchannelbase.h"

/// The acceptor proxy a T-channel registers for a remote peer that
/// announced VACCEPT (one reference); null without memory.
btkVCAcceptor* btkMakeVCAcceptorProxy(btkMsgPeer* peer, btkMsgTChannelImpl* channel, bool recoverable);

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
