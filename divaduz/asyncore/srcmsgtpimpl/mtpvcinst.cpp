// V-connectors and V-acceptors: the instantiators of virtual connections.
#include "srcmsgtpimpl/mtpvcinst.h"

#include <new>

#include "asyncore/btkmsgtchannel.h"
#include "srcmsgtpimpl/mtptchannel.h"
#include "srcmsgtpimpl/mtpvchannel.h"
#include "srcmsgtpimpl/mtpvconn.h"

// ---- V-connector -------------------------------------------------------------------------

btkVCConnector::btkVCConnector(void* owner, btkMsgPeer* target, btkMsgPeer* local, bool recoverable)
    : btkChannelConnectorImpl(owner, local, target), recoverable_(recoverable) {}

namespace {

// Runs when the connect's time is up. `user` is the connector, kept alive by the reference
// ArmTimeout took. The state is read under the connector's lock, so an answer being handled under
// it cannot change the outcome halfway; after one, the expiry does nothing.
void vcc_timeout_fired(btkEvBaseHandler*, int, void* user) {
  auto* connector = static_cast<btkVCConnector*>(user);
  connector->Lock();
  // Still waiting for the answer: the connect expires.
  if (connector->State() == BTK_COMM_IN_PROGRESS) connector->Expire(nullptr);
  connector->Unlock();
  // Also needed when the connect was already answered. A second call finds timeout_ null and
  // returns.
  connector->StopTimeout();
}

// Gives back the reference that ArmTimeout took for the timer.
void vcc_release(void* user) { static_cast<btkVCConnector*>(user)->Release(); }

}  // namespace

// Makes and starts the timer for the connect. On false nothing is armed and the connector's
// reference count is as before.
bool btkVCConnector::ArmTimeout(const btkTimeVal* due, bool absolute) {
  btkEvTimer* timer = nullptr;
  AddRef();  // the timer's user data
  if (!btkEvTimerCreate(&timer, nullptr, vcc_timeout_fired, this, vcc_release, 1)) {
    Release();
    return false;
  }
  {
    // Stored before the start: a timer that fires at once must find itself in timeout_, or its
    // StopTimeout would leave it unreleased.
    std::lock_guard<std::mutex> hold(proxy_lock_);
    timeout_ = timer;
  }
  btkEvStart(timer, due, absolute);
  return true;
}

// Takes the timer out under proxy_lock_, so that of several callers (answer, expiry, detach) one
// gets the pointer and the others see null. It is stopped and released outside the lock.
void btkVCConnector::StopTimeout() {
  btkEvTimer* timer = nullptr;
  {
    std::lock_guard<std::mutex> hold(proxy_lock_);
    timer = timeout_;
    timeout_ = nullptr;
  }
  if (timer == nullptr) return;
  btkEvStop(timer);
  timer->Release();
}

bool btkVCConnector::OnExpire() {
  StopTimeout();
  return false;
}

// A completed connect has handed its proxy to the V-channel and left proxy_ null. So the target
// cleared here is this connector, not a live channel.
btkVCConnector::~btkVCConnector() {
  if (proxy_ != nullptr) {
    proxy_->SetTarget(nullptr);
    proxy_->Release();
  }
  if (peer_proxy_ != nullptr) peer_proxy_->Release();
  if (carrier_ != nullptr) carrier_->Release();
}

// Makes the proxy on the first call and hands out the same one later, with one reference when
// `out` is given. DoStart makes none itself: without this call before it, the start fails with
// BTK_MTP_E_NULL. Check and creation share one lock, so two callers cannot make two proxies.
bool btkVCConnector::CreateEventHandler(btkEvBaseHandler** out) {
  if (out != nullptr) *out = nullptr;
  std::lock_guard<std::mutex> hold(proxy_lock_);
  if (proxy_ == nullptr) {
    proxy_ = btkEvVCCProxyHandler::Make(btk_mtp_dispatch_mode());
    if (proxy_ == nullptr) return false;
    proxy_->SetTarget(this);
  }
  if (out != nullptr) {
    proxy_->AddRef();
    *out = proxy_;
  }
  return true;
}

// Lends the pointer without a reference. Null before CreateEventHandler, after a detach and once a
// channel has taken the proxy.
btkEvBaseHandler* btkVCConnector::GetEventHandler() {
  std::lock_guard<std::mutex> hold(proxy_lock_);
  return proxy_;
}

void btkVCConnector::DetachEventHandler() {
  StopTimeout();
  btkEvVCCProxyHandler* proxy = nullptr;
  {
    std::lock_guard<std::mutex> hold(proxy_lock_);
    proxy = proxy_;
    proxy_ = nullptr;
  }
  if (proxy == nullptr) return;
  proxy->SetTarget(nullptr);
  btkEvStop(proxy);
  proxy->Release();
}

// Sends the connect request by one of two routes: to an acceptor registered under the target's
// name, or else over a T-channel to the target. Either way the answer comes as a message on the
// proxy and is handled in DispatchOwn; a status of 0 means requested, not connected.
int btkVCConnector::DoStart() {
  btkMsgPeer* target = TargetPeer();
  if (target == nullptr) return BTK_MTP_E_NULL;
  int length = 0;
  const uint8_t* data = UserData(&length);
  btkMsgEnvelope* vconnect = btkMsgVConnect(LocalPeer(), target, recoverable_, data, length);
  if (vconnect == nullptr) return BTK_MTP_E_NO_MEMORY;
  btkEvProxyHandler* proxy = nullptr;
  {
    // The extra reference keeps the proxy alive through the calls below, even if
    // DetachEventHandler drops the connector's own meanwhile.
    std::lock_guard<std::mutex> hold(proxy_lock_);
    proxy = proxy_;
    if (proxy != nullptr) proxy->AddRef();
  }
  // Armed before the request goes, so that no answer can come before it.
  int status = 0;
  bool absolute = false;
  if (const btkTimeVal* due = GivenTimeout(&absolute); due != nullptr && proxy != nullptr && !ArmTimeout(due, absolute))
    status = BTK_MTP_E_NO_MEMORY;
  btkMsgTransport* t = btkMsgTransport::Get();
  btkVCAcceptor* acceptor = nullptr;
  btkMsgTChannel* channel = nullptr;
  // The timeout could not be armed: no request goes, and the status stands.
  if (status != 0) {
  } else if (proxy == nullptr) {
    status = BTK_MTP_E_NULL;
  } else if (t->FindAcceptor(&acceptor, target->GetName(nullptr))) {
    // The answer comes on the proxy under this connector's lock, so after this.
    btkEvProxyHandler* handler = nullptr;
    status = acceptor->Accept(vconnect, proxy, &handler);
    // Accepted here or forwarded to a remote acceptor, the answer is still to come, so both count
    // as a good start. The reference in `handler` moves to peer_proxy_, which Completed uses as
    // the carrier when carrier_ is null.
    if (status == 0 || status == BTK_MTP_E_FORWARDED) {
      peer_proxy_ = handler;
      status = 0;
    } else if (handler != nullptr) {
      // Accept can hand out a proxy and still fail, when its answer cannot be posted.
      handler->Release();
    }
    acceptor->Release();
  } else if (!t->FindChannel(&channel, target)) {
    status = BTK_MTP_E_OTHER_TRANSPORT;
  } else {
    // OwnProxy gives a reference, which the connector keeps until its destructor.
    carrier_ = channel->OwnProxy();
    status = carrier_ == nullptr ? BTK_MTP_E_NULL : channel->RequestVConnect(vconnect, proxy);
    channel->Release();
  }
  if (proxy != nullptr) proxy->Release();
  vconnect->Release();
  return status;
}

// Handles the answer to the request: VACK makes the channel, while a refusal, close or error fails
// the connect.
bool btkVCConnector::DispatchOwn(uint32_t code, void* arg) {
  switch (code) {
    case BTK_MTP_EV_VACK:
      StopTimeout();
      if (arg != nullptr) Completed(static_cast<btkMsgEnvelope*>(arg));
      return true;
    case BTK_MTP_EV_VNACK:
    case BTK_MTP_EV_CLOSE:
    case BTK_MTP_EV_VERROR:
      StopTimeout();
      Lock();
      // After an expiry or a completed connect, a late refusal changes nothing.
      if (State() == BTK_COMM_IN_PROGRESS) Fail(nullptr);
      Unlock();
      return true;
    case BTK_MTP_EV_LINK_CLOSED:
    case BTK_MTP_EV_RESUMED:
      return true;
    default:
      return btkChannelConnectorImpl::DispatchOwn(code, arg);
  }
}

// Turns the acknowledgement into a V-channel on the very proxy the request named, so what the far
// side posts there reaches the channel from now on. An acknowledgement that comes after the
// connect has ended is dropped.
void btkVCConnector::Completed(btkMsgEnvelope* vack) {
  Lock();
  btkEvProxyHandler* carrier = carrier_ != nullptr ? carrier_ : peer_proxy_;
  btkEvProxyHandler* proxy = nullptr;
  {
    std::lock_guard<std::mutex> hold(proxy_lock_);
    proxy = proxy_;
  }
  if (State() != BTK_COMM_IN_PROGRESS || carrier == nullptr || proxy == nullptr || vack->Source() == nullptr) {
    Unlock();
    return;
  }
  btkMsgPeer* remote = vack->Source()->Clone();
  // Recoverable takes both sides: a connector with true and an acknowledgement with false give
  // false.
  auto* channel = remote != nullptr ? new btkMsgVChannel(Owner(), remote, LocalPeer(), carrier, proxy,
                                                                         recoverable_ && vack->Recoverable(), nullptr, 0)
                                    : nullptr;
  // The channel holds its own reference to the peer by now.
  if (remote != nullptr) remote->Release();
  if (channel == nullptr) {
    Fail(nullptr);
    Unlock();
    return;
  }
  {
    // The proxy is the channel's now: it already targets it.
    std::lock_guard<std::mutex> hold(proxy_lock_);
    // Forgotten here so that a later detach or the destructor does not clear the channel's target
    // or stop its proxy.
    proxy_ = nullptr;
  }
  proxy->Release();
  // The result is set before the connector goes pending, so the channel is there for whoever is
  // told.
  SetResult(channel);
  Pend(nullptr);
  Unlock();
}

// ---- V-acceptor --------------------------------------------------------------------------

btkVCAcceptorImpl::btkVCAcceptorImpl(void* owner, btkMsgPeer* local, btkMsgTChannelImpl* channel, bool recoverable)
    : btkChannelAcceptorImpl(owner, local), channel_(channel), recoverable_(recoverable) {
  // channel_ decides the acceptor's role. With a T-channel it forwards requests over that link;
  // with null it makes V-channels itself.
  if (channel_ != nullptr) channel_->AddRef();
}

// Proxies already given to channels are no longer in spare_, so those connections are not touched.
btkVCAcceptorImpl::~btkVCAcceptorImpl() {
  if (spare_ != nullptr) {
    spare_->SetTarget(nullptr);
    btkEvStop(spare_);
    spare_->Release();
  }
  if (channel_ != nullptr) channel_->Release();
}

btkVCAcceptor* btkMakeVCAcceptorProxy(btkMsgPeer* peer, btkMsgTChannelImpl* channel, bool recoverable) {
  return new btkVCAcceptorImpl(btk_mtp_owner(), peer, channel, recoverable);
}

// Gives the link's proxy when forwarding, otherwise the spare one. Without `out` it just finds out
// whether a proxy can be had and drops the reference again.
bool btkVCAcceptorImpl::CreateEventHandler(btkEvBaseHandler** out) {
  if (out != nullptr) *out = nullptr;
  if (channel_ != nullptr) {
    btkEvProxyHandler* carrier = channel_->OwnProxy();
    if (carrier == nullptr) return false;
    if (out != nullptr) *out = carrier;
    else carrier->Release();
    return true;
  }
  btkEvProxyHandler* spare = Spare();
  if (spare == nullptr) return false;
  if (out != nullptr) *out = spare;
  else spare->Release();
  return true;
}

// The proxy kept ready for the next V-channel, made when missing and returned with a reference for
// the caller. It targets the acceptor until Make hands it on.
btkEvProxyHandler* btkVCAcceptorImpl::Spare() {
  std::lock_guard<std::mutex> hold(proxy_lock_);
  if (spare_ == nullptr) {
    spare_ = btkEvProxyHandler::Make(btk_mtp_dispatch_mode());
    if (spare_ == nullptr) return nullptr;
    spare_->SetTarget(this);
  }
  spare_->AddRef();
  return spare_;
}

// Lent without a reference. A forwarding acceptor makes no spare, so it gives null here although
// CreateEventHandler succeeds.
btkEvBaseHandler* btkVCAcceptorImpl::GetEventHandler() {
  std::lock_guard<std::mutex> hold(proxy_lock_);
  return spare_;
}

void btkVCAcceptorImpl::DetachEventHandler() {
  btkChannelAcceptorImpl::DetachEventHandler();
  btkEvProxyHandler* spare = nullptr;
  {
    std::lock_guard<std::mutex> hold(proxy_lock_);
    spare = spare_;
    spare_ = nullptr;
  }
  if (spare == nullptr) return;
  spare->SetTarget(nullptr);
  btkEvStop(spare);
  spare->Release();
}

// Takes the expired acceptor's name out of the transport, provided the name still leads to this
// acceptor. Another one registered under the same name stays.
bool btkVCAcceptorImpl::OnExpire() {
  StopTimeout();
  btkMsgTransport* t = btkMsgTransport::Get();
  const char* name = LocalPeer()->GetName(nullptr);
  btkVCAcceptor* found = nullptr;
  if (t->FindAcceptor(&found, name)) {
    btkVCAcceptor* gone = nullptr;
    if (found == this && t->UnregisterAcceptor(&gone, name)) gone->Release();
    found->Release();
  }
  return true;
}

// A suspended or resumed link does not change the acceptor's state; V-channels hear of it on their
// own proxies.
bool btkVCAcceptorImpl::DispatchOwn(uint32_t code, void* arg) {
  if (code == BTK_MTP_EV_SUSPENDED || code == BTK_MTP_EV_RESUMED) return true;
  return btkChannelAcceptorImpl::DispatchOwn(code, arg);
}

int btkVCAcceptorImpl::DoStart() {
  if (channel_ == nullptr && LocalPeer() != nullptr)
    btkMsgTransport::Get()->AcceptorStarted(LocalPeer()->GetName(nullptr));
  // Connections accepted before the start are reported now.
  if (Waiting() > 0) Pend(nullptr);
  return 0;
}

int btkVCAcceptorImpl::Accept(btkMsgEnvelope* vconnect, btkEvProxyHandler* carrier, btkEvProxyHandler** out) {
  return Make(vconnect, carrier, false, out);
}

// Like Accept, but for re-establishing a connection. `handler` must be a proxy handler, as the
// cast does not check it. Forwarded is reported as 0, and without a slot the proxy's reference is
// dropped.
int btkVCAcceptorImpl::Recover(btkMsgEnvelope* request, btkEvHandler* handler, void** handler_slot) {
  btkEvProxyHandler* made = nullptr;
  int status = Make(request, static_cast<btkEvProxyHandler*>(handler), true, &made);
  if (handler_slot != nullptr) *handler_slot = made;
  else if (made != nullptr) made->Release();
  return status == BTK_MTP_E_FORWARDED ? 0 : status;
}

// Forwards the request or makes the V-channel and answers on `carrier`, the requester's proxy.
// `*out` gets a referenced proxy for sending to the far side; it can be set even when the status
// is an error, so callers release it then too.
int btkVCAcceptorImpl::Make(btkMsgEnvelope* request, btkEvProxyHandler* carrier, bool recovery,
                            btkEvProxyHandler** out) {
  if (out == nullptr || carrier == nullptr || request == nullptr) return BTK_MTP_E_NULL;
  *out = nullptr;
  if (request->Source() == nullptr) return BTK_MTP_E_NO_SOURCE;
  if (channel_ != nullptr) {
    // A proxy: the remote acceptor answers through the T-channel.
    btkEvProxyHandler* relay = channel_->OwnProxy();
    if (relay == nullptr) return BTK_MTP_E_NO_MEMORY;
    int status = BTK_MTP_E_FORWARDED;
    if (recovery) {
      const int sent = channel_->RequestVConnect(request, carrier);
      if (sent != 0) status = sent;
    } else if (!btkMtpPostVConnectRequest(relay, request, carrier)) {
      status = BTK_MTP_E_NO_MEMORY;
    }
    // The link proxy's reference goes to the caller when the request was forwarded; otherwise
    // `*out` stays null.
    if (status == BTK_MTP_E_FORWARDED) *out = relay;
    else relay->Release();
    return status;
  }
  Lock();
  // The acceptor is announced from its registration on, so it accepts
  // before its start too (reported by the start) and stops only when it ends.
  if (State() != BTK_COMM_NOT_STARTED && State() < BTK_COMM_IN_PROGRESS) {
    Unlock();
    return BTK_MTP_E_NO_MEMORY;  // not accepting
  }
  btkEvProxyHandler* spare = Spare();
  if (spare == nullptr) {
    Unlock();
    return BTK_MTP_E_NO_MEMORY;
  }
  spare->Release();  // spare_ holds it until it is handed on below
  // The replacement comes first: if it cannot be made, the old spare still belongs to the acceptor
  // and later requests can use it.
  btkEvProxyHandler* next = btkEvProxyHandler::Make(btk_mtp_dispatch_mode());
  // A recovery is recoverable by nature; a new connection needs both the request's flag and the
  // acceptor's. The result goes into the VACK, so the connector learns of a false.
  const bool recoverable = recovery || (request->Recoverable() && recoverable_);
  int length = 0;
  const uint8_t* data = recovery ? nullptr : request->GetUserData(&length);
  auto* channel = next != nullptr ? new btkMsgVChannel(Owner(), request->Source(), LocalPeer(), carrier,
                                                                       spare, recoverable, data, length)
                                  : nullptr;
  if (channel == nullptr) {
    if (next != nullptr) {
      btkEvStop(next);
      next->Release();
    }
    Unlock();
    return BTK_MTP_E_NO_MEMORY;
  }
  // The spare proxy now targets the channel and goes to the caller; the new one waits.
  next->SetTarget(this);
  {
    // Reference count of the old spare: one held by spare_, one added by the channel's
    // constructor. Overwriting spare_ without a Release passes its one to `*out`.
    std::lock_guard<std::mutex> hold(proxy_lock_);
    spare_ = next;
  }
  *out = spare;
  int status = 0;
  if (PushChannel(channel)) {
    Pend(nullptr);
    btkMsgEnvelope* answer = nullptr;
    if (recovery) {
      answer = new btkMsgEnvelope(BTK_MTP_VRECOVER_ACK, true);
      if (answer != nullptr) {
        answer->SetSource(LocalPeer(), false);
        answer->SetDestination(request->Source(), false);
      }
    } else {
      answer = btkMsgVAck(LocalPeer(), request->Source(), recoverable);
    }
    if (answer == nullptr ||
        !btkEvProxyPost(carrier, recovery ? BTK_MTP_EV_VRECOVER_ACK : BTK_MTP_EV_VACK, answer))
      status = BTK_MTP_E_NO_MEMORY;
    if (answer != nullptr) answer->Release();
  } else {
    // A channel that cannot be queued is dropped and the acceptor itself fails; no answer is
    // posted.
    channel->Release();
    Fail(nullptr);
    status = BTK_MTP_E_NO_MEMORY;
  }
  Unlock();
  return status;
}
