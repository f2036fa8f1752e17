// The T-channel's table of virtual connections and the control protocol
// that opens, closes, suspends and recovers them.
#include "srcmsgtpimpl/mtpvconn.h"

#include <new>

#include "asyncore/btkmsgtchannel.h"
#include "rtlcore/rtlcore.h"
#include "srcmsgtpimpl/mtptchannel.h"
#include "srcmsgtpimpl/mtpvchannel.h"
#include "srcmsgtpimpl/mtpvcinst.h"

namespace {

// Undoes what btkMtpPostVConnectRequest set up: the two references, the request itself and the
// target that Target() returned. It runs as the message's destructor, and directly when the post
// fails.
void vconn_release_request(void* user, void* arg) {
  auto* r = static_cast<btkMtpVConnectRequest*>(user);
  if (r != nullptr) {
    r->vconnect->Release();
    r->requester->Release();
    delete r;
  }
  if (arg != nullptr) static_cast<btkCommObjectImpl*>(arg)->Release();
}

// A null peer gives an empty string, so Control can compare the names of local_ and remote_
// without a null check.
const char* vconn_name(btkMsgPeer* peer) { return peer != nullptr ? peer->GetName(nullptr) : ""; }

}  // namespace

bool btkMtpPostVConnectRequest(btkEvProxyHandler* proxy, btkMsgEnvelope* vconnect, btkEvProxyHandler* requester) {
  if (proxy == nullptr || vconnect == nullptr || requester == nullptr) return false;
  auto* r = new btkMtpVConnectRequest{vconnect, requester};
  if (r == nullptr) return false;
  // Both references are taken before the post, since the message may be handled and destroyed on
  // another thread before btkEvPost returns.
  vconnect->AddRef();
  requester->AddRef();
  btkCommObjectImpl* target = proxy->Target();
  if (btkEvPost(proxy, nullptr, BTK_MTP_EV_VCONNECT_REQUEST, 0, r, vconn_release_request, BTK_EV_MSG_ALWAYS_DESTROY,
                target))
    return true;
  // A failed post leaves the request with this function, so the destructor is called by hand;
  // without it the references and the target would leak.
  vconn_release_request(r, target);
  return false;
}

// Entries are released without a null check, so whoever takes an envelope out must erase its entry
// rather than set it to null.
btkMtpEnvelopeRun::~btkMtpEnvelopeRun() {
  for (btkMsgEnvelope* e : envelopes) e->Release();
}

namespace {

void vconn_release_run(void* user, void* arg) {
  delete static_cast<btkMtpEnvelopeRun*>(user);
  if (arg != nullptr) static_cast<btkCommObjectImpl*>(arg)->Release();
}

}  // namespace

// With a null proxy the post is skipped and the run is deleted at once, with no target to release.
// The caller must not touch the run after this call, whatever it returns.
bool btkMtpPostRun(btkEvProxyHandler* proxy, uint32_t code, btkMtpEnvelopeRun* run) {
  btkCommObjectImpl* target = proxy != nullptr ? proxy->Target() : nullptr;
  if (proxy != nullptr &&
      btkEvPost(proxy, nullptr, code, 0, run, vconn_release_run, BTK_EV_MSG_ALWAYS_DESTROY, target))
    return true;
  vconn_release_run(run, target);
  return false;
}

// ---- the table ---------------------------------------------------------------------------

btkMsgTChannelImpl::PeerT* btkMsgTChannelImpl::FindPeer(const std::string& local, const std::string& remote) {
  // The key is a pair of names seen from this side: local first, then remote. Received envelopes
  // carry the local name as their destination, pushed ones as their source, so callers swap the
  // two. No lock is taken here.
  auto c = connected_.find(local);
  if (c == connected_.end()) return nullptr;
  auto p = c->second.peers.find(remote);
  return p == c->second.peers.end() ? nullptr : p->second;
}

// Returns the entry of the name pair, with existed telling whether it was there before, or null
// without memory. A new entry has no handler yet: the caller sets flags and handler, then calls
// QueuePeer, or takes the entry out with RemovePeer.
btkMsgTChannelImpl::PeerT* btkMsgTChannelImpl::MakePeer(btkMsgPeer* local, const std::string& remote,
                                                        bool* existed) {
  const std::string local_name = vconn_name(local);
  *existed = false;
  if (PeerT* p = FindPeer(local_name, remote)) {
    *existed = true;
    return p;
  }
  try {
    auto* p = new PeerT;
    p->local_name = local_name;
    p->remote_name = remote;
    ConnectedPeerT& c = connected_[local_name];
    // The local peer is referenced once per local name, not per connection: with connections a-b
    // and a-c, a is referenced once, and RemovePeer releases it with the last of the two.
    if (c.local == nullptr) {
      c.local = local;
      local->AddRef();
    }
    c.peers[remote] = p;
    return p;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Sets the remote peer and lists the entry under its handler, which may serve several connections.
// The handler must be set first; an entry without one is found through connected_ alone.
void btkMsgTChannelImpl::QueuePeer(PeerT* peer, btkMsgPeer* remote) {
  // Referenced before the old one is released, so that passing the same peer again cannot destroy
  // it in between.
  if (remote != nullptr) remote->AddRef();
  if (peer->remote != nullptr) peer->remote->Release();
  peer->remote = remote;
  if (peer->handler != nullptr) handlers_[peer->handler].push_back(peer);
}

// Takes the entry out of both indexes, drops its references and deletes it, so the caller's
// pointer is dead afterwards. It may also erase the handler's list and the local name, which
// matters to loops over handlers_ or connected_.
void btkMsgTChannelImpl::RemovePeer(PeerT* peer) {
  if (peer->handler != nullptr) {
    auto h = handlers_.find(peer->handler);
    if (h != handlers_.end()) {
      h->second.remove(peer);
      if (h->second.empty()) handlers_.erase(h);
    }
  }
  auto c = connected_.find(peer->local_name);
  if (c != connected_.end()) {
    c->second.peers.erase(peer->remote_name);
    // No local name stays behind with an empty map; ResetLinks relies on this when it takes the
    // first peer of the first name.
    if (c->second.peers.empty()) {
      if (c->second.local != nullptr) c->second.local->Release();
      connected_.erase(c);
    }
  }
  // Released only after the handler's list was updated, because handlers_ uses the raw pointer as
  // its key.
  if (peer->handler != nullptr) peer->handler->Release();
  if (peer->remote != nullptr) peer->remote->Release();
  delete peer;
}

int btkMsgTChannelImpl::VirtualConnections() {
  Lock();
  int n = 0;
  // Counts entries in any state, also those not yet open or held for recovery: two local names
  // with two and one remote peers give 3.
  for (auto& [name, c] : connected_) n += static_cast<int>(c.peers.size());
  Unlock();
  return n;
}

int btkMsgTChannelImpl::RemoteAcceptors() {
  Lock();
  int n = static_cast<int>(acceptor_names_.size());
  Unlock();
  return n;
}

// Writes an envelope without payload between two peers and drops its own reference whether or not
// the write succeeded. The callers here ignore the result.
bool btkMsgTChannelImpl::SendControl(btkMsgPeer* from, btkMsgPeer* to, uint8_t type, bool recoverable) {
  auto* e = new btkMsgEnvelope(type, recoverable);
  if (e == nullptr) return false;
  e->SetSource(from, false);
  e->SetDestination(to, false);
  bool sent = WriteEnvelope(e) == 0;
  e->Release();
  return sent;
}

// ---- received control envelopes ---------------------------------------------------------

void btkMsgTChannelImpl::Control(btkMsgEnvelope* e) {
  const uint8_t type = e->GetType();
  // Only CLOSE is looked at outside the open state.
  if (type != BTK_MTP_CLOSE && State() < BTK_COMM_IN_PROGRESS) {
    // Control consumes the caller's reference to the envelope, here as at its end.
    e->Release();
    return;
  }
  const std::string local = e->GetDestinationName(nullptr);
  const std::string remote = e->GetSourceName(nullptr);
  PeerT* peer = FindPeer(local, remote);
  switch (type) {
    case BTK_MTP_VACK:
      if (peer != nullptr) {
        // The flag is only ever cleared by a VACK, so a connection stays recoverable only if both
        // sides want it.
        if (!e->Recoverable()) peer->flags &= ~kRecoverable;
        // Received and pushed VACKs lower the same count; the connection is open once it reaches
        // 0.
        if (--peer->count == 0) peer->flags |= kOpen;
        btkEvProxyPost(peer->handler, BTK_MTP_EV_VACK, e);
      }
      break;
    case BTK_MTP_VNACK:
    case BTK_MTP_VRECOVER_NACK:
    case BTK_MTP_VRESUME:
    case BTK_MTP_VERROR:
      if (peer != nullptr) {
        // Four answers that end the entry. VRESUME passes this channel's own handler as its
        // object, the others pass the envelope.
        const uint32_t code = type == BTK_MTP_VNACK           ? BTK_MTP_EV_VNACK
                              : type == BTK_MTP_VRECOVER_NACK ? BTK_MTP_EV_VRECOVER_NACK
                              : type == BTK_MTP_VRESUME       ? BTK_MTP_EV_VRESUME
                                                              : BTK_MTP_EV_VERROR;
        if (type == BTK_MTP_VRESUME) btkEvProxyPostHandler(peer->handler, code, OwnProxyRaw());
        else btkEvProxyPost(peer->handler, code, e);
        // Removed after the post, since RemovePeer releases the handler the message goes to.
        RemovePeer(peer);
      }
      break;
    case BTK_MTP_VSUSPEND:
      // The entry stays, because a VRESUME or VERROR for the same connection may still follow.
      if (peer != nullptr) btkEvProxyPostHandler(peer->handler, BTK_MTP_EV_VSUSPEND, OwnProxyRaw());
      break;
    case BTK_MTP_VRECOVER_ACK:
      if (peer != nullptr) {
        // The connection is open again as if newly made. With the count back at 0, the next CLOSE
        // brings it to 1 and ends it.
        peer->flags = (peer->flags | kOpen) & ~(kSuspended | kDeferred);
        peer->count = 0;
        btkEvProxyPost(peer->handler, BTK_MTP_EV_VRECOVER_ACK, e);
      }
      break;
    case BTK_MTP_VCONNECT:
      IncomingVConnect(e);
      break;
    case BTK_MTP_VRECOVER:
      IncomingVRecover(e);
      break;
    case BTK_MTP_VACCEPT:
      IncomingVAccept(e);
      break;
    case BTK_MTP_STOP_VACCEPT: {
      btkVCAcceptor* gone = nullptr;
      if (btkMsgTransport::Get()->UnregisterAcceptor(&gone, remote.c_str())) gone->Release();
      break;
    }
    case BTK_MTP_CLOSE:
      if (peer != nullptr && (peer->flags & kOpen) != 0) {
        // The far side closes one virtual connection; its answer ends it here.
        ++peer->count;
        btkEvProxyPost(peer->handler, BTK_MTP_EV_CLOSE, e);
        // For a connection opened at count 0, the first CLOSE from either side gives 1 and removes
        // the entry. A CLOSE that crosses it finds no entry and falls to the name comparison
        // below.
        if (peer->count == 1) RemovePeer(peer);
      } else if (local != vconn_name(local_) || remote != vconn_name(remote_)) {
        // The answer to a virtual connection's CLOSE, which ended it here
        // already: the channel itself is not closed by it.
      } else if (State() >= BTK_COMM_IN_PROGRESS) {
        SetState(BTK_COMM_SUCCEEDED);
        Shutdown(nullptr, false);
      } else if (State() == BTK_COMM_SUCCEEDED && close_stage_ == 1) {
        close_stage_ = 2;
        // Called for its ResetLinks alone; the result is not used.
        CanFail();
      }
      break;
    default:
      break;  // unknown types are dropped
  }
  e->Release();
}

// Offers a VCONNECT to the acceptor registered under the destination's name. No acceptor, a name
// pair already in the table, no memory or a refusal all lead to the single VNACK at the end; an
// entry that existed before is left as it was.
void btkMsgTChannelImpl::IncomingVConnect(btkMsgEnvelope* e) {
  if (e->Source() == nullptr || e->Destination() == nullptr) return;
  btkMsgTransport* t = btkMsgTransport::Get();
  btkVCAcceptor* acceptor = nullptr;
  bool accepted = false;
  if (t->FindAcceptor(&acceptor, e->GetDestinationName(nullptr))) {
    bool existed = false;
    PeerT* peer = MakePeer(e->Destination(), e->GetSourceName(nullptr), &existed);
    if (peer != nullptr && !existed) {
      // kAcceptedHere marks the accepting side. ResumeLinks skips such entries, so only the
      // connecting side asks for recovery.
      peer->flags = kAcceptedHere | (e->Recoverable() ? kRecoverable : 0);
      btkEvProxyHandler* own = OwnProxyRaw();
      btkEvProxyHandler* handler = nullptr;
      const int status = acceptor->Accept(e, own, &handler);
      // A forwarded request counts as accepted too: its final answer comes later, through the
      // handler.
      if ((status == 0 || status == BTK_MTP_E_FORWARDED) && handler != nullptr) {
        peer->handler = handler;  // the reference passes
        QueuePeer(peer, e->Source());
        accepted = true;
      } else {
        if (handler != nullptr) handler->Release();
        RemovePeer(peer);
      }
    }
    acceptor->Release();
  }
  if (!accepted) SendControl(e->Destination(), e->Source(), BTK_MTP_VNACK, false);
}

// Ends in one of three ways: the connection is carried on or made again, the request is held until
// an acceptor comes, or it is refused with VRECOVER_NACK. A repeated request for a held entry goes
// through the acceptor lookup again.
void btkMsgTChannelImpl::IncomingVRecover(btkMsgEnvelope* e) {
  if (e->Source() == nullptr || e->Destination() == nullptr) return;
  bool existed = false;
  PeerT* peer = MakePeer(e->Destination(), e->GetSourceName(nullptr), &existed);
  if (peer == nullptr) return;
  btkEvProxyHandler* own = OwnProxyRaw();
  if (existed && (peer->flags & kHeld) == 0) {
    // Still known here: the far side's new connection carries it on.
    peer->flags = (peer->flags | kOpen) & ~kSuspended;
    peer->count = 0;
    // The V-channel still exists, so it is only pointed at this T-channel's handler; no acceptor
    // is asked.
    btkEvProxyPostHandler(peer->handler, BTK_MTP_EV_REBIND, own);
    SendControl(e->Destination(), e->Source(), BTK_MTP_VRECOVER_ACK, true);
    return;
  }
  peer->flags = kRecoverable | kAcceptedHere;
  btkMsgTransport* t = btkMsgTransport::Get();
  btkVCAcceptor* acceptor = nullptr;
  int status = BTK_MTP_E_NO_MEMORY;
  void* handler = nullptr;
  if (t->FindAcceptor(&acceptor, e->GetDestinationName(nullptr))) {
    status = acceptor->Recover(e, own, &handler);
    acceptor->Release();
  } else {
    // The transport holds it while an acceptor of that name may still come.
    status = t->RequestRecovery(e->GetDestinationName(nullptr), e, own, nullptr);
  }
  if (status == 0 && handler != nullptr) {
    peer->handler = static_cast<btkEvProxyHandler*>(handler);
    QueuePeer(peer, e->Source());
    return;
  }
  if (handler != nullptr) static_cast<btkEvProxyHandler*>(handler)->Release();
  // Status 0 without a handler means neither done nor refused. The entry stays in the table with
  // no handler, and kHeld lets RecoverHeld recognise it.
  if (status == 0) {
    // Held by the transport: it hands the request back when the acceptor comes.
    peer->flags |= kHeld;
    return;
  }
  RemovePeer(peer);
  SendControl(e->Destination(), e->Source(), BTK_MTP_VRECOVER_NACK, true);
}

// Second try for a request that IncomingVRecover left held. The entry is looked up again by name,
// since it may have been removed or answered in the meantime.
void btkMsgTChannelImpl::RecoverHeld(btkMsgEnvelope* e) {
  if (State() < BTK_COMM_IN_PROGRESS || suspended_ || e->Source() == nullptr || e->Destination() == nullptr) return;
  PeerT* peer = FindPeer(e->GetDestinationName(nullptr), e->GetSourceName(nullptr));
  // Gone meanwhile (the link was reset): the far side asks again after its recovery.
  if (peer == nullptr || (peer->flags & kHeld) == 0) return;
  btkVCAcceptor* acceptor = nullptr;
  void* handler = nullptr;
  // Stays in force when no acceptor is found, so the request is refused now instead of being held
  // again.
  int status = BTK_MTP_E_NO_CHANNEL;
  if (btkMsgTransport::Get()->FindAcceptor(&acceptor, e->GetDestinationName(nullptr))) {
    status = acceptor->Recover(e, OwnProxyRaw(), &handler);
    acceptor->Release();
  }
  // Unlike in IncomingVRecover, status 0 without a handler is a failure here and ends in the
  // VRECOVER_NACK.
  if (status == 0 && handler != nullptr) {
    peer->flags &= ~kHeld;
    peer->handler = static_cast<btkEvProxyHandler*>(handler);
    QueuePeer(peer, e->Source());
    return;
  }
  if (handler != nullptr) static_cast<btkEvProxyHandler*>(handler)->Release();
  RemovePeer(peer);
  SendControl(e->Destination(), e->Source(), BTK_MTP_VRECOVER_NACK, true);
}

void btkMsgTChannelImpl::IncomingVAccept(btkMsgEnvelope* e) {
  if (e->Source() == nullptr) return;
  btkMsgTransport* t = btkMsgTransport::Get();
  const char* name = e->GetSourceName(nullptr);
  // An acceptor registered under that name is never replaced, and a peer
  // may not grow the transport without bound.
  if (t->FindAcceptor(nullptr, name) || acceptor_names_.size() >= BTK_MTP_MAX_REMOTE_ACCEPTORS) return;
  btkVCAcceptor* proxy = btkMakeVCAcceptorProxy(e->Source(), this, e->Recoverable());
  if (proxy == nullptr) return;
  // The name is noted before the registration and taken back if that fails. In the other order, a
  // failed append would leave an acceptor registered that ResetLinks does not know of.
  try {
    acceptor_names_.emplace_back(name);
  } catch (const std::bad_alloc&) {
    proxy->Release();
    return;
  }
  if (!t->RegisterAcceptor(proxy, name)) acceptor_names_.pop_back();
  // Drops the reference from the making; the registration does not use it up.
  proxy->Release();
}

// ---- push messages ---------------------------------------------------------------------

int btkMsgTChannelImpl::RequestVConnect(btkMsgEnvelope* vconnect, btkEvProxyHandler* requester) {
  if (vconnect == nullptr || requester == nullptr || vconnect->Source() == nullptr ||
      vconnect->Destination() == nullptr)
    return BTK_MTP_E_NULL;
  Lock();
  // A nonzero status of the channel is returned as it is, before the table is touched.
  int status = Status();
  if (status != 0) {
    Unlock();
    return status;
  }
  bool existed = false;
  // Here the source is the local side, the reverse of IncomingVConnect. A second request for the
  // same pair is refused with BTK_MTP_E_REGISTERED.
  PeerT* peer = MakePeer(vconnect->Source(), vconnect->GetDestinationName(nullptr), &existed);
  if (peer == nullptr || existed) {
    Unlock();
    return existed ? BTK_MTP_E_REGISTERED : BTK_MTP_E_NO_MEMORY;
  }
  peer->flags = vconnect->Recoverable() ? kRecoverable : 0;
  // The entry's own reference, which RemovePeer gives back; the caller keeps its own.
  requester->AddRef();
  peer->handler = requester;
  // On a suspended link nothing is written and the caller gets 0. ResumeLinks later sends a
  // VRECOVER for this entry in place of the VCONNECT.
  if (suspended_) {
    // Asked for with VRECOVER once the link is back.
    peer->flags |= kDeferred;
    QueuePeer(peer, vconnect->Destination());
  } else {
    status = WriteEnvelope(vconnect);
    if (status != 0) RemovePeer(peer);
    else QueuePeer(peer, vconnect->Destination());
  }
  Unlock();
  return status;
}

// Handles the messages V-channels and acceptor proxies post to this channel. It returns true for
// any code, also when an envelope is dropped because the channel is not open or the entry is gone.
bool btkMsgTChannelImpl::Push(uint32_t code, void* arg) {
  switch (code) {
    case BTK_MTP_EV_PUSH_VCONNECT:
      btk_abort("Bridging of VCONNECT is not yet supported", "btkMsgTChannel::OnPushConnectMessage", "btkmsgchimpl",
                1421);
      return true;
    case BTK_MTP_EV_PUSH_VACCEPT:
      btk_abort("Bridging of VACCEPT is not yet supported", "btkMsgTChannel::OnPushAcceptMessage", "btkmsgchimpl",
                1484);
      return true;
    case BTK_MTP_EV_PUSH_STOP_VACCEPT:
      btk_abort("Bridging of STOP_VACCEPT is not yet supported", "btkMsgTChannel::OnPushStopAcceptMessage",
                "btkmsgchimpl", 1490);
      return true;
    case BTK_MTP_EV_VCONNECT_REQUEST: {
      auto* r = static_cast<btkMtpVConnectRequest*>(arg);
      if (r == nullptr) return true;
      // Called without the lock, which RequestVConnect takes itself.
      const int status = RequestVConnect(r->vconnect, r->requester);
      if (status != 0) {
        // The requester waits for an answer, so a local failure is turned into a VNACK.
        // Destination and source are swapped to make it read as coming from the target.
        if (btkMsgEnvelope* nack =
                btkMsgControlEnvelope(r->vconnect->Destination(), r->vconnect->Source(), BTK_MTP_VNACK)) {
          btkEvProxyPost(r->requester, BTK_MTP_EV_VNACK, nack);
          nack->Release();
        }
      }
      return true;
    }
    case BTK_MTP_EV_LINK_CLOSED:
    case BTK_MTP_EV_SUSPENDED:
    case BTK_MTP_EV_RESUMED:
      if (arg != nullptr) {
        Lock();
        HandlerNotice(code, static_cast<btkEvProxyHandler*>(arg));
        Unlock();
      }
      return true;
    case BTK_MTP_EV_RECOVER_HELD:
      if (arg != nullptr) {
        Lock();
        RecoverHeld(static_cast<btkMsgEnvelope*>(arg));
        Unlock();
      }
      return true;
    default:
      break;
  }
  auto* e = static_cast<btkMsgEnvelope*>(arg);
  if (e == nullptr) return true;
  Lock();
  const bool open = State() >= BTK_COMM_IN_PROGRESS;
  // Pushed envelopes come from this side, so the source is the local name and the destination the
  // remote one.
  PeerT* peer = FindPeer(e->GetSourceName(nullptr), e->GetDestinationName(nullptr));
  switch (code) {
    case BTK_MTP_EV_VACK:
      if (open && !suspended_ && peer != nullptr) {
        if (!e->Recoverable()) peer->flags &= ~kRecoverable;
        --peer->count;
        WriteEnvelope(e);
        // Marked open only after the VACK was written.
        if (peer->count == 0) peer->flags |= kOpen;
      }
      break;
    case BTK_MTP_EV_CLOSE:
      // Only an open connection sends a CLOSE; the count works as for a received one.
      if (open && !suspended_ && peer != nullptr && (peer->flags & kOpen) != 0) {
        ++peer->count;
        WriteEnvelope(e);
        if (peer->count == 1) RemovePeer(peer);
      }
      break;
    case BTK_MTP_EV_VNACK:
    case BTK_MTP_EV_VERROR:
      if (open && !suspended_ && peer != nullptr) {
        WriteEnvelope(e);
        RemovePeer(peer);
      }
      break;
    case BTK_MTP_EV_VRECOVER_NACK:
      // The two recovery answers are written even while suspended_ is set, unlike the VACK, CLOSE,
      // VNACK and VERROR above.
      if (open && peer != nullptr) {
        WriteEnvelope(e);
        RemovePeer(peer);
      }
      break;
    case BTK_MTP_EV_VRECOVER_ACK:
      if (open && peer != nullptr) {
        peer->count = 0;
        WriteEnvelope(e);
        peer->flags = (peer->flags | kOpen) & ~kSuspended;
      }
      break;
    default:
      break;
  }
  Unlock();
  return true;
}

// Passes a V-channel handler's change of state on to the far side of each connection listed under
// it. Does nothing while this link itself is suspended. The caller holds the lock.
void btkMsgTChannelImpl::HandlerNotice(uint32_t code, btkEvProxyHandler* handler) {
  if (State() < BTK_COMM_IN_PROGRESS || suspended_) return;
  auto h = handlers_.find(handler);
  if (h == handlers_.end()) return;
  // A copy, because RemovePeer edits the list and erases it with its last entry.
  std::list<PeerT*> peers = h->second;
  for (PeerT* p : peers) {
    PeerT* copy = p;
    btkMsgPeer* from = connected_[p->local_name].local;
    // An open recoverable connection is only suspended: it keeps its entry, so that a later notice
    // can resume or end it.
    if (code == BTK_MTP_EV_SUSPENDED && (p->flags & (kOpen | kRecoverable)) == (kOpen | kRecoverable)) {
      p->flags |= kSuspended;
      SendControl(from, p->remote, BTK_MTP_VSUSPEND, true);
      continue;
    }
    if (code == BTK_MTP_EV_SUSPENDED && (p->flags & kOpen) == 0) continue;
    const bool was_suspended = (p->flags & kSuspended) != 0;
    // VRESUME goes out only for a RESUMED notice on a connection suspended before. Any other case
    // that gets here, such as an open but not recoverable one on SUSPENDED, sends VERROR. The send
    // comes first, as RemovePeer may release both peers.
    SendControl(from, p->remote, code == BTK_MTP_EV_RESUMED && was_suspended ? BTK_MTP_VRESUME : BTK_MTP_VERROR, false);
    RemovePeer(copy);
  }
}

// ---- walks -----------------------------------------------------------------------------

void btkMsgTChannelImpl::ResetLinks(uint32_t code) {
  // Ends each connection and acceptor of this channel. Each handler gets one message with the
  // given code, however many connections it serves.
  btkEvProxyHandler* own = OwnProxyRaw();
  // The map is moved out so that RemovePeer cannot change it while the loop walks it.
  auto handlers = std::move(handlers_);
  handlers_.clear();
  for (auto& [handler, peers] : handlers) {
    btkEvProxyPostHandler(handler, code, own);
    for (PeerT* p : peers) {
      // Released and nulled here, so RemovePeer does not release the handler a second time.
      p->handler->Release();
      p->handler = nullptr;
      RemovePeer(p);
    }
  }
  // Virtual connections never queued under a handler.
  while (!connected_.empty()) RemovePeer(connected_.begin()->second.peers.begin()->second);
  // The acceptors learned through VACCEPT relay over this channel, so they are unregistered along
  // with it.
  std::vector<std::string> names = std::move(acceptor_names_);
  acceptor_names_.clear();
  for (const std::string& name : names) {
    btkVCAcceptor* gone = nullptr;
    if (btkMsgTransport::Get()->UnregisterAcceptor(&gone, name.c_str())) gone->Release();
  }
}

// Like CanFinish and CanClose it takes no lock itself, whereas DropLinks does.
bool btkMsgTChannelImpl::CanFail() {
  ResetLinks(BTK_MTP_EV_LINK_CLOSED);
  return true;
}

bool btkMsgTChannelImpl::CanFinish() {
  ResetLinks(BTK_MTP_EV_LINK_CLOSED);
  return true;
}

bool btkMsgTChannelImpl::CanClose() {
  ResetLinks(BTK_MTP_EV_LINK_CLOSED);
  return true;
}

bool btkMsgTChannelImpl::DropLinks() {
  Lock();
  // The handlers are told RESUMED here, not LINK_CLOSED, though the table is emptied in the same
  // way.
  ResetLinks(BTK_MTP_EV_RESUMED);
  Unlock();
  return true;
}

// Marks open recoverable connections as suspended and removes the other open ones. No envelope is
// written for either.
bool btkMsgTChannelImpl::SuspendLinks() {
  btkEvProxyHandler* own = OwnProxyRaw();
  std::vector<btkEvProxyHandler*> handlers;
  // The keys are collected first, because RemovePeer may erase the current element of handlers_
  // and break a loop over it.
  for (auto& [handler, peers] : handlers_) handlers.push_back(handler);
  for (btkEvProxyHandler* handler : handlers) {
    btkEvProxyPostHandler(handler, BTK_MTP_EV_SUSPENDED, own);
    std::list<PeerT*> peers = handlers_[handler];
    for (PeerT* p : peers) {
      if ((p->flags & kOpen) == 0) continue;  // not yet open: left as it is
      if ((p->flags & kRecoverable) != 0) p->flags |= kSuspended;
      else RemovePeer(p);
    }
  }
  return true;
}

// Writes the stored announcements, then asks for recovery of the connections requested from this
// side. Entries without a remote peer were not queued yet and are passed over.
bool btkMsgTChannelImpl::ResumeLinks() {
  for (auto& [name, e] : announcements_) WriteEnvelope(e);
  for (auto& [local, c] : connected_) {
    for (auto& [remote, p] : c.peers) {
      if ((p->flags & kAcceptedHere) != 0 || p->remote == nullptr) continue;
      // The VRECOVER below also stands in for a VCONNECT put off while suspended. The connection
      // opens when VRECOVER_ACK arrives.
      p->flags &= ~kDeferred;
      SendControl(c.local, p->remote, BTK_MTP_VRECOVER, true);
    }
  }
  return true;
}
