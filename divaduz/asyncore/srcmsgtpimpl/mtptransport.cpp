// The transport object: identity on demand, the routing tables, the
// recovery window and the stop through the bus.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "asyncore/asyncore.h"
#include "asyncore/btkevbus.h"
#include "asyncore/btkevent.h"
#include "asyncore/btkmsgchannel.h"
#include "asyncore/btkmsgtransport.h"
#include "plat/env.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"
#include "srcmsgtpimpl/mtpidentity.h"

namespace {

constexpr int kTransportNull = 35;
constexpr int kTransportNoIdentity = 44;
constexpr int kTransportWindowClosed = 47;
constexpr int kTransportNoMemory = 112;
constexpr int kTransportTimedOut = 131;
constexpr int kTransportStopping = 164;
constexpr int kTransportFailedStream = 236;
constexpr uint32_t kTransportStopOptions = 0x18000000;
constexpr DWORD kTransportStopWaitMs = 30000;

// Timer callback of the recovery window: user is the transport that Start passed when it created
// the timer.
void transport_sweep(btkEvBaseHandler*, int, void* user) { static_cast<btkMsgTransport*>(user)->RecoverySweep(); }

// Drops the reference that was taken for a posted message, so the envelope lives as long as the
// message that carries it.
void transport_release_envelope(void* user, void*) { static_cast<btkMsgEnvelope*>(user)->Release(); }

// Token 2 of a URL split at "/", runs of "/" counting as one.
std::string transport_instance_token(const char* url) {
  int index = 0;
  const char* p = url;
  while (*p != 0) {
    while (*p == '/') ++p;
    const char* start = p;
    while (*p != 0 && *p != '/') ++p;
    // An empty token can only mean that the text ended after its last slashes.
    if (p == start) break;
    if (index++ == 2) return std::string(start, static_cast<size_t>(p - start));
  }
  return {};
}

}  // namespace

// Unset gives 4096; a text that does not begin with a number gives 0, as atoi does.
int32_t btk_mtp_jumbo_size_from_env() {
  const char* text = plat::environment_storage("BTK_MTP_JUMBO_MSG_SIZE");
  return text == nullptr ? 4096 : static_cast<int32_t>(std::atoi(text));
}

// Read once during static initialisation: a later change of the environment has no effect, and an
// initialiser that runs earlier in another source still sees 0.
const int32_t BTK_MTP_JUMBO_MSG_SIZE = btk_mtp_jumbo_size_from_env();

btkMsgTransport::btkMsgTransport() {
  // Reset: a Stop without listener waits for the last live object.
  stop_event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

// Each table entry holds one reference of its own, as do the default channel and the stop
// listener; all are given back here. No lock is taken, so nobody may use the transport any more.
btkMsgTransport::~btkMsgTransport() {
  // The process's transport goes at exit, possibly after the core: its
  // timer then has nothing left to stop it with.
  if (recovery_timer_ != nullptr && btkAsyncoreCurrent() != nullptr) {
    btkEvStop(recovery_timer_);
    recovery_timer_->Release();
  }
  for (auto& [name, queued] : recovering_) ReleaseQueued(queued);
  for (auto& [name, c] : channels_) c->Release();
  for (auto& [name, a] : acceptors_) a->Release();
  if (default_channel_ != nullptr) default_channel_->Release();
  if (stop_listener_ != nullptr) stop_listener_->Release();
  if (stop_event_ != nullptr) CloseHandle(stop_event_);
}

// Built on the first call and destroyed at process exit. The pointer is borrowed; callers have
// nothing to release.
btkMsgTransport* btkMsgTransport::Get() {
  static btkMsgTransport transport;
  return &transport;
}

// The setup runs once per process, and a failure is final: later calls skip the lambda and return
// false again. The device and instance bytes and the device text do not change afterwards, so they
// are read without the lock. The instance text needs it, because Start may replace it.
bool btkMsgTransport::EnsureIdentity() {
  std::call_once(identity_once_, [this] {
    mtp::Identity id;
    mtp::identity_setup(&id);
    if (!id.ready) return;
    std::memcpy(device_id_, id.device_id, 16);
    std::memcpy(instance_id_, id.instance_id, 16);
    std::memcpy(device_text_, id.device_text, sizeof device_text_);
    std::lock_guard<std::mutex> hold(lock_);
    std::memcpy(instance_text_, id.instance_text, sizeof instance_text_);
    identity_ready_ = true;
  });
  return identity_ready_;
}

int btkMsgTransport::GetDeviceId(uint8_t out[16]) {
  if (out == nullptr) return kTransportNull;
  if (!EnsureIdentity()) return kTransportNoIdentity;
  std::memcpy(out, device_id_, 16);
  return 0;
}

int btkMsgTransport::GetInstanceId(uint8_t out[16]) {
  if (out == nullptr) return kTransportNull;
  if (!EnsureIdentity()) return kTransportNoIdentity;
  std::memcpy(out, instance_id_, 16);
  return 0;
}

// Returns a copy made under the lock, since Start may be writing the text on another thread.
std::string btkMsgTransport::InstanceText() {
  EnsureIdentity();
  std::lock_guard<std::mutex> hold(lock_);
  return instance_text_;
}

int btkMsgTransport::Start(btkMsgPeer* peer) {
  // The identity comes first, so that it cannot overwrite the instance taken here.
  EnsureIdentity();
  if (peer != nullptr) {
    std::string token = transport_instance_token(peer->Url().Text());
    uint8_t bytes[16];
    // The decoded bytes serve only as a check that the token is a well-formed id; what is kept is
    // its text, which later peers get as their default instance.
    if (mtp::id_from_text(token.c_str(), bytes)) {
      std::lock_guard<std::mutex> hold(lock_);
      std::memcpy(instance_text_, token.c_str(), sizeof instance_text_);
    }
  }
  // The timer is created once and kept; a further Start only starts it again for a new window.
  if (recovery_timer_ == nullptr && !btkEvTimerCreate(&recovery_timer_, nullptr, transport_sweep, this, nullptr, 1))
    recovery_timer_ = nullptr;
  if (recovery_timer_ != nullptr) {
    btkTimeVal window{BTK_MTP_RECOVERY_SECONDS, 0};
    btkEvStart(recovery_timer_, &window, false);
  }
  recovery_open_ = true;
  return 0;
}

bool btkMsgTransport::RecoveryWindowOpen() { return recovery_open_; }

// Gives back the references of every queued request and empties the map, so a second call on the
// same map does nothing.
void btkMsgTransport::ReleaseQueued(RecoveringMap& queued) {
  for (auto& [name, r] : queued) {
    r.request->Release();
    if (r.handler != nullptr) r.handler->Release();
  }
  queued.clear();
}

// Ends the recovery window. The flag falls under the same lock that RequestRecovery checks it
// under, so no request can slip into the tables after they have been emptied. Requests still
// waiting are refused through their handlers; one without a handler is dropped silently.
void btkMsgTransport::RecoverySweep() {
  std::lock_guard<std::mutex> hold(lock_);
  recovery_open_ = false;
  for (auto& [acceptor, queued] : recovering_) {
    for (auto& [peer, r] : queued) {
      btkMsgEnvelope* nack =
          btkMsgControlEnvelope(r.request->Destination(), r.request->Source(), BTK_MTP_VRECOVER_NACK);
      if (nack != nullptr && r.handler != nullptr) {
        // A channel's proxy hands the message to the channel itself.
        if (auto* proxy = dynamic_cast<btkEvProxyHandler*>(r.handler)) {
          btkEvProxyPost(proxy, BTK_MTP_EV_VRECOVER_NACK, nack);
        } else {
          nack->AddRef();  // the message's
          if (!btkEvPost(r.handler, nullptr, BTK_MTP_EV_VRECOVER_NACK, 0, nack, transport_release_envelope, 0,
                         nullptr))
            nack->Release();
        }
      }
      // The creator's reference; a plain post above took a separate one for its message, which its
      // release function gives back, or the failure branch when the post did not succeed.
      if (nack != nullptr) nack->Release();
    }
    ReleaseQueued(queued);
  }
  recovering_.clear();
}

// Hands the request to a running acceptor at once, or keeps it until AcceptorStarted or
// RegisterAcceptor hands it back, CancelRecovery removes it or the sweep refuses it. Returns 47
// once the window is closed.
int btkMsgTransport::RequestRecovery(const char* acceptor, btkMsgEnvelope* request, btkEvHandler* handler,
                                     void** handler_slot) {
  if (acceptor == nullptr || request == nullptr) return kTransportNull;
  std::unique_lock<std::mutex> hold(lock_);
  if (!recovery_open_) return kTransportWindowClosed;
  // An acceptor not yet accepting gets the request when it starts.
  if (auto it = acceptors_.find(acceptor); it != acceptors_.end() && it->second->IsAccepting()) {
    btkVCAcceptor* a = it->second;
    // The extra reference keeps the acceptor alive if it is unregistered or replaced while Recover
    // runs without the lock.
    a->AddRef();
    hold.unlock();
    int status = a->Recover(request, handler, handler_slot);
    a->Release();
    return status;
  }
  RecoveringMap& queued = recovering_[acceptor];
  std::string peer = request->GetSourceName(nullptr);
  request->AddRef();
  if (handler != nullptr) handler->AddRef();
  // One request per acceptor and source peer: when peer P asks twice for acceptor A, the second
  // request replaces the first, whose references are given back here. The handler slot is kept as
  // a bare pointer and not referenced.
  if (auto old = queued.find(peer); old != queued.end()) {
    old->second.request->Release();
    if (old->second.handler != nullptr) old->second.handler->Release();
  }
  queued[peer] = Recovering{request, handler, handler_slot};
  return 0;
}

// Having nothing to cancel counts as success. The peer comes first here, although the tables are
// keyed by acceptor and then by peer.
int btkMsgTransport::CancelRecovery(const char* peer, const char* acceptor) {
  if (peer == nullptr || acceptor == nullptr) return kTransportNull;
  std::lock_guard<std::mutex> hold(lock_);
  if (!recovery_open_) return kTransportWindowClosed;
  auto table = recovering_.find(acceptor);
  if (table == recovering_.end()) return 0;
  auto entry = table->second.find(peer);
  if (entry == table->second.end()) return 0;
  entry->second.request->Release();
  if (entry->second.handler != nullptr) entry->second.handler->Release();
  table->second.erase(entry);
  // Empty inner tables are not left behind, so an entry in the outer map means that something is
  // waiting.
  if (table->second.empty()) recovering_.erase(table);
  return 0;
}

// Puts the acceptor under its name, announces it on the default channel if there is one, then
// hands it the requests that waited for it. An acceptor not yet accepting leaves them queued for
// AcceptorStarted.
bool btkMsgTransport::RegisterAcceptor(btkVCAcceptor* acceptor, const char* name) {
  if (acceptor == nullptr || name == nullptr) return false;
  acceptor->AddRef();
  std::unique_lock<std::mutex> hold(lock_);
  auto& slot = acceptors_[name];
  // A name registered twice keeps the newer acceptor; the table's reference to the older one goes.
  if (slot != nullptr) slot->Release();
  slot = acceptor;
  RecoveringMap queued;
  // IsAccepting is called with the lock held, so it must not call back into a method here that
  // locks: the mutex is not recursive.
  if (recovery_open_ && acceptor->IsAccepting()) {
    if (auto it = recovering_.find(name); it != recovering_.end()) {
      queued.swap(it->second);
      recovering_.erase(it);
    }
  }
  btkMsgTChannel* channel = default_channel_;
  if (channel != nullptr) channel->AddRef();
  // Announce writes to the connection and may block until the far side reads, so the transport's
  // lock must not be held across it; the references taken above keep the channel valid meanwhile.
  hold.unlock();
  if (channel != nullptr) {
    btkMsgEnvelope* announce = btkMsgVAccept(acceptor->LocalPeer(), acceptor->IsRecoverable());
    if (announce == nullptr) {
      channel->Release();
      btkVCAcceptor* dropped = nullptr;
      UnregisterAcceptor(&dropped, name);
      if (dropped != nullptr) dropped->Release();
      // The queued requests wait for the window's end.
      hold.lock();
      // merge moves only the peers that have not asked again since the lock was let go. With A and
      // B taken out and A queued anew, B goes back while the older A stays in the local map and is
      // released by the next call.
      if (!queued.empty()) recovering_[name].merge(queued);
      ReleaseQueued(queued);
      return false;
    }
    channel->Announce(announce);
    announce->Release();
    channel->Release();
  }
  HandBack(acceptor, queued);
  return true;
}

// Called without the lock, on a map already taken out of the tables. The map's references are
// given back at the end, whichever way each request went.
void btkMsgTransport::HandBack(btkVCAcceptor* acceptor, RecoveringMap& queued) {
  for (auto& [peer, r] : queued) {
    // A channel that held the request back re-accepts it itself, so that
    // it learns the new connection's handler.
    auto* proxy = r.handler_slot == nullptr ? dynamic_cast<btkEvProxyHandler*>(r.handler) : nullptr;
    // If the post to the channel's proxy fails, the acceptor gets the request directly, so it is
    // not lost.
    if (proxy == nullptr || !btkEvProxyPost(proxy, BTK_MTP_EV_RECOVER_HELD, r.request))
      acceptor->Recover(r.request, r.handler, r.handler_slot);
  }
  ReleaseQueued(queued);
}

void btkMsgTransport::AcceptorStarted(const char* name) {
  if (name == nullptr) return;
  std::unique_lock<std::mutex> hold(lock_);
  auto it = acceptors_.find(name);
  auto held = recovering_.find(name);
  if (!recovery_open_ || it == acceptors_.end() || held == recovering_.end()) return;
  btkVCAcceptor* acceptor = it->second;
  acceptor->AddRef();
  RecoveringMap queued;
  // Taken out under the lock, so that two starts at once cannot hand back the same request twice.
  queued.swap(held->second);
  recovering_.erase(held);
  hold.unlock();
  HandBack(acceptor, queued);
  acceptor->Release();
}

// With a null out this only tests whether the name is registered; otherwise the caller gets a
// reference to release.
bool btkMsgTransport::FindAcceptor(btkVCAcceptor** out, const char* name) {
  if (name == nullptr) return false;
  std::lock_guard<std::mutex> hold(lock_);
  auto it = acceptors_.find(name);
  if (it == acceptors_.end()) return false;
  if (out != nullptr) {
    it->second->AddRef();
    *out = it->second;
  }
  return true;
}

// The table's own reference passes to the caller through out, or is released here after the lock
// is gone, because a last release runs a destructor.
bool btkMsgTransport::UnregisterAcceptor(btkVCAcceptor** out, const char* name) {
  if (name == nullptr) return false;
  btkVCAcceptor* a = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = acceptors_.find(name);
    if (it == acceptors_.end()) return false;
    a = it->second;
    acceptors_.erase(it);
  }
  if (out != nullptr) {
    *out = a;
  } else {
    a->Release();
  }
  return true;
}

bool btkMsgTransport::SetDefaultChannel(btkMsgTChannel* channel, const char*) {
  // Referenced before the old channel is let go, so setting the same channel again cannot destroy
  // it. Null clears the default.
  if (channel != nullptr) channel->AddRef();
  btkMsgTChannel* old = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    old = default_channel_;
    default_channel_ = channel;
  }
  if (old != nullptr) old->Release();
  return true;
}

// A channel registered under the peer's name wins; without a peer or a match the default channel
// is returned, with one reference for the caller.
bool btkMsgTransport::FindChannel(btkMsgTChannel** out, btkMsgPeer* peer) {
  if (out == nullptr) return false;
  std::lock_guard<std::mutex> hold(lock_);
  btkMsgTChannel* found = default_channel_;
  if (peer != nullptr) {
    if (auto it = channels_.find(peer->GetName(nullptr)); it != channels_.end()) found = it->second;
  }
  if (found == nullptr) return false;
  found->AddRef();
  *out = found;
  return true;
}

bool btkMsgTransport::AddRoute(const char*, btkMsgTChannel*) {
  // The stop keeps the name the function has always been reported under.
  btk_abort("Not implemented", "btkMsgTransportImpl::AddRoute", __FILE__, __LINE__);
  return false;
}

btkMsgTransport* btkMsgPeer::GetTransport() { return btkMsgTransport::Get(); }
btkMsgTransport* btkMsgEnvelope::GetTransport() { return btkMsgTransport::Get(); }

bool btkMsgTransport::RemoveChannel(const char* name) {
  if (name == nullptr) return false;
  std::lock_guard<std::mutex> hold(lock_);
  auto it = channels_.find(name);
  if (it == channels_.end()) return false;
  it->second->Release();
  channels_.erase(it);
  return true;
}

// Overwrites the output whatever it holds, whereas CreateEnvelope and CreatePeer refuse a filled
// one with 35.
int btkMsgTransport::NewEnvelope(btkMsgEnvelope** out) {
  if (out == nullptr) return kTransportNull;
  *out = new btkMsgEnvelope();
  return *out == nullptr ? kTransportNoMemory : 0;
}

// A message is attached only when there is both a stream and a nonzero size. On every failure the
// output stays null, and a failed read is reported as 112, like lack of memory.
int btkMsgTransport::CreateEnvelope(btkMsgEnvelope** out, btkIStream* in, int size) {
  if (out == nullptr || *out != nullptr) return kTransportNull;
  if (in != nullptr && in->Failed()) return kTransportFailedStream;
  btkMsgEnvelope* e = nullptr;
  if (NewEnvelope(&e) != 0) return kTransportNoMemory;
  if (in != nullptr && size != 0) {
    auto* message = new btkMessage();
    if (message == nullptr || message->ReadFrom(in, size) != 0) {
      if (message != nullptr) message->Release();
      e->Release();
      return kTransportNoMemory;
    }
    e->SetMessage(message);
    message->Release();
  }
  *out = e;
  return 0;
}

int btkMsgTransport::CreatePeer(btkMsgPeer** out, const char* endpoint, const char* instance,
                                const char* device) {
  if (out == nullptr || *out != nullptr) return kTransportNull;
  std::string instance_text;
  // The identity is needed only to fill a gap: a caller that gives both device and instance gets a
  // peer even when the identity setup failed.
  if (device == nullptr || *device == 0 || instance == nullptr || *instance == 0) {
    if (!EnsureIdentity()) return kTransportNoIdentity;
    if (device == nullptr || *device == 0) device = device_text_;
    if (instance == nullptr || *instance == 0) {
      // The copy lives in the outer variable because instance points into it until the URL is
      // formatted.
      instance_text = InstanceText();
      instance = instance_text.c_str();
    }
  }
  char fresh[mtp::kIdTextSize];
  // Each peer made without an endpoint gets a fresh random one, so two such calls do not name the
  // same peer.
  if (endpoint == nullptr || *endpoint == 0) {
    if (!mtp::random_id_text(fresh)) return kTransportNoIdentity;
    endpoint = fresh;
  }
  char url[128];
  std::snprintf(url, sizeof url, "%s://%s/%s/%s", GetScheme(), device, instance, endpoint);
  auto* peer = new btkMsgPeer();
  if (peer == nullptr) return kTransportNoMemory;
  peer->SetURL(url);
  *out = peer;
  return 0;
}

LONG btkMsgTransport::AddActive() { return ++active_; }

// Returns the number left while it is not zero. The call that reaches zero reports the stop, to
// the listener or else through the event, and returns 0 when that worked.
LONG btkMsgTransport::ReleaseActive() {
  LONG left = --active_;
  if (left != 0) return left;
  btkEvHandler* listener = nullptr;
  uint32_t low = 0, high = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    listener = stop_listener_;
    if (listener != nullptr) listener->AddRef();
    low = stop_code_[0];
    high = stop_code_[1];
  }
  // The event stays set until one wait consumes it, so a signal that comes before Stop begins to
  // wait is not missed.
  if (listener == nullptr) return SetEvent(stop_event_) ? 0 : 1;
  bool posted = btkEvPost(listener, nullptr, low, high, nullptr, nullptr, 0, nullptr);
  listener->Release();
  return posted ? 0 : kTransportNoMemory;
}

// Can succeed in starting only once; a further call gets 164. With a listener it returns without
// waiting and the codes are posted when the last live object goes; without one it blocks for up to
// 30 seconds and returns 131 if objects are still left.
int btkMsgTransport::Stop(btkEvHandler* listener, uint32_t code_low, uint32_t code_high) {
  btkEvBus* bus = btkEvBusGet();
  if (bus == nullptr) return BTK_E_ERROR;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (stopping_) return kTransportStopping;
    if (listener != nullptr) listener->AddRef();
    // Stored before the bus post: that post makes channels close, and the last of them reads
    // listener and codes in ReleaseActive.
    stop_listener_ = listener;
    stop_code_[0] = code_low;
    stop_code_[1] = code_high;
    stopping_ = true;
  }
  if (!bus->Post(BTK_MTP_STOP_CODE, 0, nullptr, nullptr, this, kTransportStopOptions)) return kTransportNoMemory;
  // Stop gives up one count itself, so whoever reaches zero last does the reporting. With a count
  // of 3, Stop leaves 2, and the second ReleaseActive after it signals; with a count of 1, Stop
  // reaches zero and reports below.
  if (--active_ != 0) {
    if (listener != nullptr) return 0;
    return WaitForSingleObject(stop_event_, kTransportStopWaitMs) == WAIT_TIMEOUT ? kTransportTimedOut : 0;
  }
  if (listener == nullptr) return 0;
  return btkEvPost(listener, nullptr, code_low, code_high, nullptr, nullptr, 0, nullptr) ? 0 : kTransportNoMemory;
}
