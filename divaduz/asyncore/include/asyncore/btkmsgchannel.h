// What channels of the message transport are made with: the proxy event
// handlers through which channels, connectors and acceptors receive their
// work, and the two bases of every channel connector and acceptor.
//
// A proxy is a message handler whose target (a comm object) can change at
// any time: a virtual connection's messages can be redirected from its
// connector to the new channel, or from a dead link to its successor.
//
//   btkEvProxyHandler* p = btkEvProxyHandler::Make(1);
//   p->SetTarget(channel);
//   btkEvProxyPost(p, code, envelope);   // channel->OnEvent(flags, code, 0, envelope)
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "asyncore/btkcomm.h"
#include "asyncore/btkevent.h"
#include "asyncore/btkmsgtp.h"

class btkEvTimer;

/// Statuses of channels and their instantiators.
constexpr int BTK_MTP_E_UNSUPPORTED = 34;
constexpr int BTK_MTP_E_NO_CHANNEL = 292;
constexpr int BTK_MTP_E_OTHER_TRANSPORT = 297;

/// How the transport's objects dispatch: on the job pool (2) once it runs,
/// else on threads of their own (1).
int btk_mtp_dispatch_mode();
/// The owner word that gives a comm object that dispatch.
inline void* btk_mtp_owner() { return reinterpret_cast<void*>(static_cast<intptr_t>(btk_mtp_dispatch_mode())); }

/// A message handler whose messages go to the OnEvent of the comm object
/// they were posted for (the target of the moment of posting).
class btkEvProxyHandler : public btkEvHandler {
 public:
  /// A started proxy without target dispatched in mode (1: a thread of its
  /// own, 2: the job pool); null when it cannot be made.
  static btkEvProxyHandler* Make(int mode);
  ~btkEvProxyHandler() override;

  /// Releases the old target and keeps a reference to the new one (null: none).
  void SetTarget(btkCommObjectImpl* target);
  /// The target (one reference for the caller), or null.
  btkCommObjectImpl* Target();

  void OnMessage(int flags, uint32_t code_low, uint32_t code_high, void* user, void* source, void* kind) override;

 protected:
  btkEvProxyHandler() = default;
  static bool Setup(btkEvProxyHandler* proxy, int mode);

 private:
  std::mutex target_lock_;
  btkCommObjectImpl* target_ = nullptr;
};

/// The proxy of a virtual-connection connector: each message goes to the
/// target of the moment it is delivered.
class btkEvVCCProxyHandler : public btkEvProxyHandler {
 public:
  static btkEvVCCProxyHandler* Make(int mode);
  void OnMessage(int flags, uint32_t code_low, uint32_t code_high, void* user, void* source, void* kind) override;

 private:
  btkEvVCCProxyHandler() = default;
};

/// Posts code to the proxy with its current target as argument; the target
/// and the envelope (the message's user data, may be null) are referenced
/// until the message goes. False, with nothing posted, when it cannot be.
bool btkEvProxyPost(btkEvProxyHandler* proxy, uint32_t code, btkMsgEnvelope* envelope);

/// The part shared by channel connectors and acceptors: the local peer.
class btkChannelInstantiatorImpl : public btkCLInstantiatorImpl {
 public:
  btkChannelInstantiatorImpl(void* owner, const char* name, btkMsgPeer* local);
  ~btkChannelInstantiatorImpl() override;
  btkMsgPeer* LocalPeer() const { return local_; }
  /// The made channel (one reference for the caller).
  virtual int TakeChannel(btkLinkImpl** out) = 0;

 private:
  btkMsgPeer* local_;
};

/// The base of every channel connector: the peer to reach, the user data
/// handed to the far side, and the channel made, until taken.
class btkChannelConnectorImpl : public btkChannelInstantiatorImpl {
 public:
  class EventSink : public btkCommEventSink {
   public:
    virtual void OnPending(btkChannelConnectorImpl* connector) { (void)connector; }
    virtual void OnExpired(btkChannelConnectorImpl* connector) { (void)connector; }
    virtual void OnFailed(btkChannelConnectorImpl* connector) { (void)connector; }
    virtual void OnFinished(btkChannelConnectorImpl* connector) { (void)connector; }
  };
  btkChannelConnectorImpl(void* owner, btkMsgPeer* local, btkMsgPeer* target);
  ~btkChannelConnectorImpl() override;

  /// Replaces the user data with a copy (null or 0: none); 112 without memory.
  int SetUserData(const void* bytes, int length);
  const uint8_t* UserData(int* length) const;
  bool SetEventSink(EventSink* sink, bool asynchronous, btkEvHandler** handler) {
    return SetSink(sink, asynchronous, handler);
  }
  /// Not offered by channel connectors: 34.
  int SetOption(int option, void* value);
  btkMsgPeer* TargetPeer() const { return target_; }
  /// The result channel; 292 when there is none.
  int TakeChannel(btkLinkImpl** out) override;
  bool AcceptQuery(void*) override { return true; }

 protected:
  /// Keeps the made channel (the caller's reference passes).
  void SetResult(btkLinkImpl* channel);
  EventSink* ConnectorSink() const { return static_cast<EventSink*>(Sink()); }
  void NotifyPending(void*) override;
  void NotifyExpired(void*) override;
  void NotifyFailed(void*) override;
  void NotifyFinished(void*) override;

 private:
  btkMsgPeer* target_;
  btkLinkImpl* result_ = nullptr;
  std::vector<uint8_t> user_data_;
};

/// The base of every channel acceptor: channels accepted and not yet
/// taken, oldest first, and a time-out for a waiting accept.
class btkChannelAcceptorImpl : public btkChannelInstantiatorImpl {
 public:
  class EventSink : public btkCommEventSink {
   public:
    virtual bool OnAcceptQuery(btkChannelAcceptorImpl* acceptor) { return (void)acceptor, true; }
    virtual void OnPending(btkChannelAcceptorImpl* acceptor) { (void)acceptor; }
    virtual void OnExpired(btkChannelAcceptorImpl* acceptor) { (void)acceptor; }
    virtual void OnFailed(btkChannelAcceptorImpl* acceptor) { (void)acceptor; }
    virtual void OnFinished(btkChannelAcceptorImpl* acceptor) { (void)acceptor; }
  };
  btkChannelAcceptorImpl(void* owner, btkMsgPeer* local);
  ~btkChannelAcceptorImpl() override;

  bool SetEventSink(EventSink* sink, bool asynchronous, btkEvHandler** handler) {
    return SetSink(sink, asynchronous, handler);
  }
  /// Not offered by channel acceptors: 34.
  int SetOption(int option, void* value);
  /// Stops the time-out and queues the channel (the caller's reference
  /// passes); false without memory.
  bool PushChannel(btkLinkImpl* channel);
  /// Runs the time-out (Expire) after the time, relative or absolute;
  /// nothing without a time. False when the timer cannot be made.
  bool StartTimeout(const btkTimeVal* time, bool absolute);
  void StopTimeout();
  /// The oldest accepted channel; 1 when there is none.
  int TakeChannel(btkLinkImpl** out) override;
  /// Back to accepting once every accepted channel is taken.
  void HandedOut() override;
  /// Only while pending: the oldest accepted channel, attached to its
  /// event source and handed out. 35 without out, 292 when none waits or
  /// in any other state, 112 when it cannot be attached.
  int AcceptChannel(btkLinkImpl** out);
  bool AcceptQuery(void*) override;
  int Waiting() const { return static_cast<int>(accepted_.size()); }
  /// Stops the time-out.
  void DetachEventHandler() override;

 protected:
  EventSink* AcceptorSink() const { return static_cast<EventSink*>(Sink()); }
  void NotifyPending(void*) override;
  void NotifyExpired(void*) override;
  void NotifyFailed(void*) override;
  void NotifyFinished(void*) override;

 private:
  std::vector<btkLinkImpl*> accepted_;
  btkEvTimer* timeout_ = nullptr;
};
