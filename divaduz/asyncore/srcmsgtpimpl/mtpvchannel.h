// Private to asyncore: the V-channel, one end of a virtual connection
// (mtpvchannel.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "asyncore/btkmsgtchannel.h"
#include "srcmsgtpimpl/mtpchannel.h"

/// Posts a link notice to a proxy with a handler as its object (one more
/// reference until the message goes); false when it cannot be posted.
bool btkEvProxyPostHandler(btkEvProxyHandler* proxy, uint32_t code, btkEvHandler* handler);

/// One end of a virtual connection. It owns no connection: its sends go as
/// messages to the proxy of whatever carries the connection, and what
/// arrives for it comes as messages on its own proxy.
///
///   ch->SendEnvelope(e);        // BTK_MTP_EV_DATA to the carrier's proxy
///   sink->OnInput(ch): ch->ReceiveEnvelope(&e);
class btkMsgVChannel : public btkMtpChannel<btkMsgVChannel> {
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
  bool IsRecoverable() const { return recoverable_; }
  bool IsSuspended();
  /// Fills in id and peers and posts the envelope to the carrier: 0, 35,
  /// 297 another transport's envelope, the link's status, 112 not posted.
  /// Posted is not delivered: a suspended carrier drops data.
  int SendEnvelope(btkMsgEnvelope* envelope);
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

 private:
  /// Input signalled for n envelopes just queued, as n InputReady calls would.
  void InputsReady(size_t n);
  /// Tells the user of a suspension, resumption or rebinding.
  void Notice(uint32_t code);
  void Suspend();
  void Resume(bool rebound);

  btkEvProxyHandler* carrier_;
  std::mutex proxy_lock_;  // guards own_ alone: never held while taking another lock
  btkEvProxyHandler* own_;
  bool recoverable_;
  bool suspended_ = false;
};
