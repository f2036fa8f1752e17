// Proxy handlers, and the bases of channel connectors and acceptors.
#include <new>

#include "srcmsgtpimpl/mtpchannelbase.h"
#include "rtlcore/status.h"
#include "srcmsgtpimpl/mtprefs.h"
#include "asyncore/btkthr.h"

namespace {

// Undoes the two references a post from btkEvProxyPost carries: user is the envelope, which may be
// null, and arg is the target.
void chbase_release_message(void* user, void* arg) {
  if (user != nullptr) static_cast<btkMsgEnvelope*>(user)->Release();
  btk_mtp_refs::Release(static_cast<btkCommObjectImpl*>(arg));
}

// Runs Expire with the acceptor's lock held. The acceptor cannot go away meanwhile, as the timer's
// user data counts as a reference to it (see StartTimeout).
void chbase_timeout_fired(btkEvBaseHandler*, int, void* user) {
  auto* acceptor = static_cast<btkChannelAcceptorImpl*>(user);
  acceptor->Lock();
  acceptor->Expire(nullptr);
  acceptor->Unlock();
}

void chbase_release_acceptor(void* user) { static_cast<btkChannelAcceptorImpl*>(user)->Release(); }

}  // namespace

// ---- proxies -------------------------------------------------------------------

int btk_mtp_dispatch_mode() { return btkThrPoolStatistics().running > 0 ? 2 : 1; }

// Takes over the proxy on failure: it is released here, so a caller that gets false must not touch
// it again. The start is tried only once the init has succeeded.
bool btkEvProxyHandler::Setup(btkEvProxyHandler* proxy, int mode) {
  if (!btkEvHandlerInit(proxy, nullptr, nullptr, nullptr, btkEvModeOption(mode), true) ||
      !btkEvStartDefault(proxy)) {
    proxy->Release();
    return false;
  }
  return true;
}

btkEvProxyHandler* btkEvProxyHandler::Make(int mode) {
  auto* proxy = new btkEvProxyHandler();
  return proxy != nullptr && Setup(proxy, mode) ? proxy : nullptr;
}

btkEvVCCProxyHandler* btkEvVCCProxyHandler::Make(int mode) {
  auto* proxy = new btkEvVCCProxyHandler();
  return proxy != nullptr && Setup(proxy, mode) ? proxy : nullptr;
}

btkEvProxyHandler::~btkEvProxyHandler() {
  if (target_ != nullptr) target_->Release();
}

// The new target is referenced before the old one is let go, so setting the same target again
// never drops its count to zero in between.
void btkEvProxyHandler::SetTarget(btkCommObjectImpl* target) {
  if (target != nullptr) target->AddRef();
  btkCommObjectImpl* old = nullptr;
  {
    std::lock_guard<std::mutex> hold(target_lock_);
    old = target_;
    target_ = target;
  }
  // Released outside target_lock_, so that a destructor run by the last reference does not run
  // under it.
  if (old != nullptr) old->Release();
}

// The reference is added under the lock, so a SetTarget on another thread cannot release the
// target before the caller holds it. The caller releases a non-null result.
btkCommObjectImpl* btkEvProxyHandler::Target() {
  std::lock_guard<std::mutex> hold(target_lock_);
  if (target_ != nullptr) target_->AddRef();
  return target_;
}

// Delivers to the object that was the target when the message was posted, carried along as source.
// After a post for A and then SetTarget(B), A still gets the event.
void btkEvProxyHandler::OnMessage(int flags, uint32_t code_low, uint32_t code_high, void* user, void* source, void*) {
  if (source != nullptr) static_cast<btkCommObjectImpl*>(source)->OnEvent(flags, code_low, code_high, user);
}

// Delivers to the target of this moment, not of the post: after a post for A and then
// SetTarget(B), B gets the event. With no target left the message is dropped.
void btkEvVCCProxyHandler::OnMessage(int flags, uint32_t code_low, uint32_t code_high, void* user, void*, void*) {
  btkCommObjectImpl* now = Target();
  if (now == nullptr) return;
  now->OnEvent(flags, code_low, code_high, user);
  now->Release();
}

bool btkEvProxyPost(btkEvProxyHandler* proxy, uint32_t code, btkMsgEnvelope* envelope) {
  if (proxy == nullptr) return false;
  btkCommObjectImpl* target = proxy->Target();
  // The message holds its own reference, so the caller keeps the one it came with whether or not
  // the post succeeds.
  if (envelope != nullptr) envelope->AddRef();
  if (btkEvPost(proxy, nullptr, code, 0, envelope, chbase_release_message, BTK_EV_MSG_ALWAYS_DESTROY, target))
    return true;
  // Nothing was queued, so the references taken above for the envelope and the target are given
  // back here.
  chbase_release_message(envelope, target);
  return false;
}

// ---- the shared part -------------------------------------------------------------

btkChannelInstantiatorImpl::btkChannelInstantiatorImpl(void* owner, const char* name, btkMsgPeer* local)
    : btkCLInstantiatorImpl(owner, name), local_(local) {
  if (local_ != nullptr) local_->AddRef();
}

btkChannelInstantiatorImpl::~btkChannelInstantiatorImpl() {
  if (local_ != nullptr) local_->Release();
}

// ---- connectors ----------------------------------------------------------------------

btkChannelConnectorImpl::btkChannelConnectorImpl(void* owner, btkMsgPeer* local, btkMsgPeer* target)
    : btkChannelInstantiatorImpl(owner, "ChannelConnector", local), target_(target) {
  if (target_ != nullptr) target_->AddRef();
}

btkChannelConnectorImpl::~btkChannelConnectorImpl() {
  if (result_ != nullptr) result_->Release();
  if (target_ != nullptr) target_->Release();
}

int btkChannelConnectorImpl::SetUserData(const void* bytes, int length) {
  // The old data goes first, so after a failed copy the connector has no user data rather than
  // stale bytes.
  user_data_.clear();
  if (bytes == nullptr || length <= 0) return 0;
  try {
    const auto* b = static_cast<const uint8_t*>(bytes);
    user_data_.assign(b, b + length);
  } catch (const std::bad_alloc&) {
    return BTK_MTP_E_NO_MEMORY;
  }
  return 0;
}

const uint8_t* btkChannelConnectorImpl::UserData(int* length) const {
  if (length != nullptr) *length = static_cast<int>(user_data_.size());
  return user_data_.empty() ? nullptr : user_data_.data();
}

int btkChannelConnectorImpl::SetOption(int, void*) { return BTK_MTP_E_UNSUPPORTED; }

// An earlier result that nobody took is released, after the lock is dropped. A null channel just
// clears the result.
void btkChannelConnectorImpl::SetResult(btkLinkImpl* channel) {
  Lock();
  btkLinkImpl* old = result_;
  result_ = channel;
  Unlock();
  if (old != nullptr) old->Release();
}

// The connector's reference moves to the caller, so a second call finds nothing until SetResult
// runs again. On an error *out is left untouched.
int btkChannelConnectorImpl::TakeChannel(btkLinkImpl** out) {
  if (out == nullptr) return BTK_MTP_E_NULL;
  Lock();
  btkLinkImpl* channel = result_;
  result_ = nullptr;
  Unlock();
  if (channel == nullptr) return BTK_MTP_E_NO_CHANNEL;
  *out = channel;
  return 0;
}

void btkChannelConnectorImpl::NotifyPending(void*) {
  if (auto* sink = ConnectorSink()) sink->OnPending(this);
}
void btkChannelConnectorImpl::NotifyExpired(void*) {
  if (auto* sink = ConnectorSink()) sink->OnExpired(this);
}
void btkChannelConnectorImpl::NotifyFailed(void*) {
  if (auto* sink = ConnectorSink()) sink->OnFailed(this);
}
void btkChannelConnectorImpl::NotifyFinished(void*) {
  if (auto* sink = ConnectorSink()) sink->OnFinished(this);
}

// ---- acceptors -----------------------------------------------------------------------

btkChannelAcceptorImpl::btkChannelAcceptorImpl(void* owner, btkMsgPeer* local)
    : btkChannelInstantiatorImpl(owner, "ChannelAcceptor", local) {}

btkChannelAcceptorImpl::~btkChannelAcceptorImpl() {
  for (btkLinkImpl* c : accepted_) c->Release();
  if (timeout_ != nullptr) timeout_->Release();
}

int btkChannelAcceptorImpl::SetOption(int, void*) { return BTK_MTP_E_UNSUPPORTED; }

// The time-out ends even if queueing then fails. On false the channel has not been released, so
// the reference stays with the caller.
bool btkChannelAcceptorImpl::PushChannel(btkLinkImpl* channel) {
  StopTimeout();
  Lock();
  bool kept = true;
  try {
    // Room grows by four at a time: the first channel reserves 4 places, the fifth asks for 8.
    // After this the push needs no memory of its own.
    if (accepted_.size() == accepted_.capacity()) accepted_.reserve(accepted_.size() + 4);
    accepted_.push_back(channel);
  } catch (const std::bad_alloc&) {
    kept = false;
  }
  Unlock();
  return kept;
}

bool btkChannelAcceptorImpl::StartTimeout(const btkTimeVal* time, bool absolute) {
  // Without a time, a time-out already running is left as it is.
  if (time == nullptr) return true;
  StopTimeout();
  btkEvTimer* timer = nullptr;
  AddRef();  // the timer's user data
  if (!btkEvTimerCreate(&timer, nullptr, chbase_timeout_fired, this, chbase_release_acceptor, 1)) {
    // No timer exists to call chbase_release_acceptor, so the reference taken for it is dropped
    // here.
    Release();
    return false;
  }
  Lock();
  timeout_ = timer;
  Unlock();
  btkEvStart(timer, time, absolute);
  return true;
}

void btkChannelAcceptorImpl::StopTimeout() {
  Lock();
  // Whoever swaps the pointer out under the lock owns the timer, so two concurrent calls cannot
  // both release it.
  btkEvTimer* timer = timeout_;
  timeout_ = nullptr;
  Unlock();
  if (timer == nullptr) return;
  btkEvStop(timer);
  timer->Release();
}

void btkChannelAcceptorImpl::DetachEventHandler() { StopTimeout(); }

int btkChannelAcceptorImpl::TakeChannel(btkLinkImpl** out) {
  if (out == nullptr) return BTK_MTP_E_NULL;
  Lock();
  if (accepted_.empty()) {
    Unlock();
    return BTK_E_ERROR;
  }
  *out = accepted_.front();
  accepted_.erase(accepted_.begin());
  Unlock();
  return 0;
}

// With two channels waiting, the first one taken leaves the state pending and the second moves it
// back to in progress.
void btkChannelAcceptorImpl::HandedOut() {
  Lock();
  if (accepted_.empty() && State() == BTK_COMM_PENDING) SetState(BTK_COMM_IN_PROGRESS);
  Unlock();
}

// A channel already in *out is released first, and *out stays null on any later error. The lock is
// held throughout while TakeChannel and HandedOut lock again, so it has to be recursive.
int btkChannelAcceptorImpl::AcceptChannel(btkLinkImpl** out) {
  if (out == nullptr) return BTK_MTP_E_NULL;
  if (*out != nullptr) {
    (*out)->Release();
    *out = nullptr;
  }
  Lock();
  btkLinkImpl* channel = nullptr;
  // The state is tested first, so in any other state no channel leaves the queue.
  if (State() != BTK_COMM_PENDING || TakeChannel(&channel) != 0) {
    Unlock();
    return BTK_MTP_E_NO_CHANNEL;
  }
  if (!channel->CreateEventHandler(nullptr)) {
    // The channel has already left the queue, so its reference is dropped here, and the acceptor
    // as a whole goes to failed.
    channel->Release();
    Fail(nullptr);
    Unlock();
    return BTK_MTP_E_NO_MEMORY;
  }
  *out = channel;
  HandedOut();
  Unlock();
  return 0;
}

// Without a sink every query is accepted; otherwise the sink's answer decides.
bool btkChannelAcceptorImpl::AcceptQuery(void*) {
  SinkCall call(this);
  EventSink* sink = AcceptorSink();
  return sink == nullptr || sink->OnAcceptQuery(this);
}

void btkChannelAcceptorImpl::NotifyPending(void*) {
  if (auto* sink = AcceptorSink()) sink->OnPending(this);
}
void btkChannelAcceptorImpl::NotifyExpired(void*) {
  if (auto* sink = AcceptorSink()) sink->OnExpired(this);
}
void btkChannelAcceptorImpl::NotifyFailed(void*) {
  if (auto* sink = AcceptorSink()) sink->OnFailed(this);
}
void btkChannelAcceptorImpl::NotifyFinished(void*) {
  if (auto* sink = AcceptorSink()) sink->OnFinished(this);
}
