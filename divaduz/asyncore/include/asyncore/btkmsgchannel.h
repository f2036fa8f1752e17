// What channels of the message transport are made with: the proxy event
// handlers through which channels, connectors and acceptors receive their
// work, and the sinks a user gives channel connectors and acceptors (the
// objects themselves are private to the library, srcmsgtpimpl/mtpchannelbase.h).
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

#include "asyncore/btkcomm.h"
#include "asyncore/btkevent.h"
#include "asyncore/btkmsgtp.h"

class btkCommObjectImpl;
class btkChannelAcceptorImpl;
class btkChannelConnectorImpl;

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

/// The callbacks of a channel connector (btkChannelConnectorImpl::EventSink).
class btkChannelConnectorSink : public btkCommEventSink {
 public:
  virtual void OnPending(btkChannelConnectorImpl* connector) { (void)connector; }
  virtual void OnExpired(btkChannelConnectorImpl* connector) { (void)connector; }
  virtual void OnFailed(btkChannelConnectorImpl* connector) { (void)connector; }
  virtual void OnFinished(btkChannelConnectorImpl* connector) { (void)connector; }
};

/// The callbacks of a channel acceptor (btkChannelAcceptorImpl::EventSink).
class btkChannelAcceptorSink : public btkCommEventSink {
 public:
  virtual bool OnAcceptQuery(btkChannelAcceptorImpl* acceptor) { return (void)acceptor, true; }
  virtual void OnPending(btkChannelAcceptorImpl* acceptor) { (void)acceptor; }
  virtual void OnExpired(btkChannelAcceptorImpl* acceptor) { (void)acceptor; }
  virtual void OnFailed(btkChannelAcceptorImpl* acceptor) { (void)acceptor; }
  virtual void OnFinished(btkChannelAcceptorImpl* acceptor) { (void)acceptor; }
};
