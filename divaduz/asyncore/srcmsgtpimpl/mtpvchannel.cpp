// V-channels: the user's end of a virtual connection.
#include "srcmsgtpimpl/mtpvchannel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "srcmsgtpimpl/mtptchannel.h"
#include "srcmsgtpimpl/mtpvconn.h"

namespace {

// Input signalled for several envelopes at once; the message's object is their count.
constexpr uint32_t kVchInputs = 4251;

void vch_release_posted(void* user, void* arg) {
  if (user != nullptr) static_cast<btkEvHandler*>(user)->Release();
  if (arg != nullptr) static_cast<btkCommObjectImpl*>(arg)->Release();
}

struct VchLocked {
  explicit VchLocked(btkCommObjectImpl* o) : o_(o) { o_->Lock(); }
  ~VchLocked() { o_->Unlock(); }
  VchLocked(const VchLocked&) = delete;
  VchLocked& operator=(const VchLocked&) = delete;
  btkCommObjectImpl* o_;
};

}  // namespace

bool btkEvProxyPostHandler(btkEvProxyHandler* proxy, uint32_t code, btkEvHandler* handler) {
  if (proxy == nullptr) return false;
  btkCommObjectImpl* target = proxy->Target();
  if (handler != nullptr) handler->AddRef();
  if (btkEvPost(proxy, nullptr, code, 0, handler, vch_release_posted, BTK_EV_MSG_ALWAYS_DESTROY, target)) return true;
  vch_release_posted(handler, target);
  return false;
}

btkMsgVChannel::btkMsgVChannel(void* owner, btkMsgPeer* remote, btkMsgPeer* local, btkEvProxyHandler* carrier,
                               btkEvProxyHandler* own, bool recoverable, const void* user_data, int length)
    : btkMtpChannel(owner, remote, local, user_data, length),
      carrier_(carrier),
      own_(own),
      recoverable_(recoverable) {
  if (carrier_ != nullptr) carrier_->AddRef();
  // Until the channel is finished its proxy holds it.
  if (own_ != nullptr) {
    own_->AddRef();
    own_->SetTarget(this);
  }
}

btkMsgVChannel::~btkMsgVChannel() {
  if (carrier_ != nullptr) carrier_->Release();
  if (own_ != nullptr) {
    // The proxy is the channel's alone: stopped, it lets go of itself too.
    own_->SetTarget(nullptr);
    btkEvStop(own_);
    own_->Release();
  }
  for (btkMsgEnvelope* e : inbound_) e->Release();
  if (remote_ != nullptr) remote_->Release();
  if (local_ != nullptr) local_->Release();
}

bool btkMsgVChannel::IsSuspended() {
  Lock();
  bool s = suspended_;
  Unlock();
  return s;
}

int btkMsgVChannel::SendEnvelope(btkMsgEnvelope* envelope) {
  if (envelope == nullptr) return BTK_MTP_E_NULL;
  if (envelope->GetTransport() != btkMsgTransport::Get()) return BTK_MTP_E_OTHER_TRANSPORT;
  Lock();
  int status = Status();
  if (status == 0) {
    if (envelope->GetMessageId() == 0) envelope->SetMessageId(++outgoing_ids_);
    if (envelope->Source() == nullptr) envelope->SetSource(local_, false);
    if (envelope->Destination() == nullptr) envelope->SetDestination(remote_, false);
  }
  Unlock();
  if (status != 0) return status;
  return btkEvProxyPost(carrier_, BTK_MTP_EV_DATA, envelope) ? 0 : BTK_MTP_E_NO_MEMORY;
}

bool btkMsgVChannel::CreateEventHandler(btkEvBaseHandler** out) {
  if (out != nullptr) *out = nullptr;
  btkEvProxyHandler* own = btk_mtp_proxy_of(proxy_lock_, own_);
  if (own == nullptr) return false;
  if (out != nullptr) *out = own;
  else own->Release();
  return true;
}

btkEvBaseHandler* btkMsgVChannel::GetEventHandler() {
  std::lock_guard<std::mutex> hold(proxy_lock_);
  return own_;
}

void btkMsgVChannel::DetachEventHandler() {
  btkEvProxyHandler* own = nullptr;
  {
    std::lock_guard<std::mutex> hold(proxy_lock_);
    own = own_;
    own_ = nullptr;
  }
  if (own == nullptr) return;
  own->SetTarget(nullptr);
  btkEvStop(own);
  own->Release();
}

void btkMsgVChannel::Activate() {
  btkEvProxyHandler* own = btk_mtp_proxy_of(proxy_lock_, own_);
  if (own == nullptr) return;
  btkEvStartDefault(own);
  own->Release();
}

void btkMsgVChannel::Deactivate() {
  btkEvProxyHandler* own = btk_mtp_proxy_of(proxy_lock_, own_);
  if (own == nullptr) return;
  btkEvStop(own);
  own->Release();
}

int btkMsgVChannel::DoShutdown() {
  if (State() != BTK_COMM_SUCCEEDED || close_stage_ > 1) return 0;
  ++close_stage_;
  btkMsgEnvelope* close = btkMsgControlEnvelope(local_, remote_, BTK_MTP_CLOSE);
  if (close == nullptr) return BTK_MTP_E_NO_MEMORY;
  bool posted = btkEvProxyPost(carrier_, BTK_MTP_EV_CLOSE, close);
  close->Release();
  return posted ? 0 : BTK_MTP_E_NO_MEMORY;
}

void btkMsgVChannel::InputsReady(size_t n) {
  // The user's own handler hears the inputs through one message; a handler
  // given by the user, whose filter knows only the link's codes, one each.
  if (n == 1 || Handler() == nullptr || HandlerMode() < 0) {
    for (; n > 0; --n) InputReady(nullptr, false);
    return;
  }
  if (State() < 0) return;
  SetState(BTK_COMM_PENDING);
  if (CanInput()) Post(kVchInputs, reinterpret_cast<void*>(static_cast<uintptr_t>(n)));
}

void btkMsgVChannel::Notice(uint32_t code) {
  // Told on the user's handler when there is one (the message comes back
  // here without an object), else at once.
  if (Handler() != nullptr && Post(code, nullptr)) return;
  SinkCall call(this);
  EventSink* sink = ChannelSink();
  if (sink == nullptr) return;
  Unlock();
  if (code == BTK_MTP_EV_SUSPENDED) sink->OnSuspended(this);
  else if (code == BTK_MTP_EV_RESUMED) sink->OnResumed(this);
  else sink->OnRebound(this);
  Lock();
}

void btkMsgVChannel::Suspend() {
  suspended_ = true;
  Notice(BTK_MTP_EV_SUSPENDED);
}

void btkMsgVChannel::Resume(bool rebound) {
  suspended_ = false;
  Notice(rebound ? BTK_MTP_EV_REBIND : BTK_MTP_EV_RESUMED);
}

bool btkMsgVChannel::DispatchOwn(uint32_t code, void* arg) {
  switch (code) {
    case BTK_MTP_EV_DATA:
    case BTK_MTP_EV_DATA_RUN:
    case BTK_MTP_EV_CLOSE:
    case BTK_MTP_EV_VERROR:
    case BTK_MTP_EV_VRECOVER_ACK:
    case BTK_MTP_EV_VSUSPEND:
    case BTK_MTP_EV_VRESUME:
    case BTK_MTP_EV_LINK_CLOSED:
      break;
    case kVchInputs:
      OnInputEvents(reinterpret_cast<uintptr_t>(arg));
      return true;
    case BTK_MTP_EV_SUSPENDED:
    case BTK_MTP_EV_RESUMED:
    case BTK_MTP_EV_REBIND:
      if (arg == nullptr) {
        // A notice on its way to the user.
        SinkCall call(this);
        if (EventSink* sink = ChannelSink()) {
          if (code == BTK_MTP_EV_SUSPENDED) sink->OnSuspended(this);
          else if (code == BTK_MTP_EV_RESUMED) sink->OnResumed(this);
          else sink->OnRebound(this);
        }
        return true;
      }
      break;
    default:
      return btkLinkImpl::DispatchOwn(code, arg);
  }
  VchLocked l(this);
  // A finished or aborted channel has nothing more to do with its carrier.
  if (State() < BTK_COMM_SUCCEEDED) return true;
  switch (code) {
    case BTK_MTP_EV_DATA:
      if (arg != nullptr && State() >= BTK_COMM_IN_PROGRESS) {
        auto* e = static_cast<btkMsgEnvelope*>(arg);
        e->AddRef();
        inbound_.push_back(e);
        InputReady(nullptr, false);
      }
      break;
    case BTK_MTP_EV_DATA_RUN:
      if (arg != nullptr) {
        // Each envelope as if it had come alone; the queue takes the run's references.
        std::vector<btkMsgEnvelope*>& run = static_cast<btkMtpEnvelopeRun*>(arg)->envelopes;
        if (State() >= BTK_COMM_IN_PROGRESS) {
          inbound_.insert(inbound_.end(), run.begin(), run.end());
          InputsReady(run.size());
          run.clear();
        }
      }
      break;
    case BTK_MTP_EV_CLOSE:
      if (State() >= BTK_COMM_IN_PROGRESS) {
        SetState(BTK_COMM_SUCCEEDED);
        if (DoShutdown() != 0) {
          Fail(nullptr);
          break;
        }
        // The far side closed: the connection ends here and now.
        Closing(nullptr);
        Finish(nullptr);
      } else if (close_stage_ == 1) {
        close_stage_ = 2;
        Finish(nullptr);
      }
      break;
    case BTK_MTP_EV_VERROR:
    case BTK_MTP_EV_LINK_CLOSED:
      Fail(nullptr);
      break;
    case BTK_MTP_EV_VRECOVER_ACK:
    case BTK_MTP_EV_REBIND:
      // Rebound: this side asked again (VRECOVER_ACK), or the far side did.
      Resume(true);
      break;
    case BTK_MTP_EV_VSUSPEND:
      Suspend();
      break;
    case BTK_MTP_EV_SUSPENDED:
      if (recoverable_) Suspend();
      else Fail(nullptr);
      break;
    case BTK_MTP_EV_VRESUME:
    case BTK_MTP_EV_RESUMED:
      Resume(false);
      break;
  }
  return true;
}
