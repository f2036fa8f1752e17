// The T-channel and the TC connector and acceptor that open it.
#include "srcmsgtpimpl/mtptchannel.h"

#include <algorithm>
#include <new>

#include "asyncore/btkevbus.h"
#include "asyncore/btkmsgtchannel.h"
#include "asyncore/btksocktp.h"
#include "baselib/btkmembuf.h"
#include "baselib/btkserializer.h"
#include "baselib/btkstream.h"
#include "srcmsgtpimpl/mtplink.h"
#include "srcmsgtpimpl/mtprefs.h"
#include "srcmsgtpimpl/mtpvchannel.h"
#include "srcmsgtpimpl/mtpvcinst.h"
#include "srcmsgtpimpl/mtpvconn.h"
#include "srcmsgtpimpl/sideband.h"

namespace {

void tch_release_object(void* user) { static_cast<btkCommObjectImpl*>(user)->Release(); }

// The transport's stop closes a channel and cancels a connector or acceptor.
void tch_stop_channel(btkEvHandler*, int, btkEvMessage*, void* user) {
  static_cast<btkMsgTChannelImpl*>(user)->Close();
}
void tch_stop_instantiator(btkEvHandler*, int, btkEvMessage*, void* user) {
  static_cast<btkCLInstantiatorImpl*>(user)->Cancel();
}

// A started handler subscribed to the transport's stop; null without a bus.
btkEvHandler* tch_stop_handler(btkCommObjectImpl* object, btkEvMessageCallback callback) {
  btkEvBus* bus = btkEvBusGet();
  if (bus == nullptr) return nullptr;
  btkEvHandler* h = nullptr;
  if (!btkEvHandlerCreate(&h, callback, object, tch_release_object, btkEvModeOption(1), true)) return nullptr;
  object->AddRef();  // dropped with the handler's user data
  if (!bus->Subscribe(h, BTK_MTP_STOP_CODE, 0, btkMsgTransport::Get(), -1, nullptr)) {
    h->Release();
    return nullptr;
  }
  btkEvStartDefault(h);
  btkMsgTransport::Get()->AddActive();
  return h;
}

void tch_stop_handler_drop(btkEvHandler*& handler) {
  if (handler == nullptr) return;
  btkEvHandler* h = handler;
  handler = nullptr;
  btkEvStop(h);
  if (btkEvBus* bus = btkEvBusGet()) bus->Unsubscribe(h, BTK_MTP_STOP_CODE, 0, btkMsgTransport::Get());
  h->Release();
  btkMsgTransport::Get()->ReleaseActive();
}

// One envelope as one record of the connection.
int tch_write(btkSockConnection* connection, btkMsgEnvelope* envelope) {
  btkConnectionImpl::OStream* out = nullptr;
  int status = connection->OpenOutputStream(&out, false, nullptr, nullptr, false, 0);
  if (status != 0) return status;
  btk_stream_set_serializer(&out->Stream(), btk_xdr_serializer());
  status = envelope->Write(&out->Stream());
  out->Release();  // sends
  return status;
}

// The next envelope of the connection; null when it cannot be read, or
// (with *none set) when no byte of one is waiting.
btkMsgEnvelope* tch_read(btkSockConnection* connection, bool* none = nullptr, btkMsgPeerMemo* memo = nullptr) {
  btkIStream* in = nullptr;
  const int opened = connection->OpenInputStream(&in, nullptr, nullptr);
  if (none != nullptr) *none = opened == 166;
  if (opened != 0) return nullptr;
  auto* e = new btkMsgEnvelope();
  if (e != nullptr) e->Read(in, memo);
  const bool bad = in->HasError();
  connection->CloseInputStream(in);
  if (e != nullptr && bad) {
    e->Release();
    e = nullptr;
  }
  if (e != nullptr) connection->ClearInputCountdown();  // a whole record was taken
  return e;
}

// Envelopes read on one opening of the connection's input into out: the
// first, then more while bytes of them already wait in the stream's own
// buffer, up to most. Opening and closing the input for each would lock
// the connection twice and, once its buffer is empty, ask the socket; a
// run stops after an envelope whose message waits on a side band, which
// is fetched before anything behind it. *none: no byte was waiting;
// *failed: a record could not be read (those before it are in out).
size_t tch_read_buffered(btkSockConnection* connection, btkMsgPeerMemo* memo, std::vector<btkMsgEnvelope*>* out,
                         size_t most, bool* none, bool* failed) {
  *none = *failed = false;
  btkIStream* in = nullptr;
  const int opened = connection->OpenInputStream(&in, nullptr, nullptr);
  if (opened != 0) {
    *none = opened == 166;
    *failed = !*none;
    return 0;
  }
  size_t n = 0;
  for (;;) {
    auto* e = new btkMsgEnvelope();
    if (e == nullptr) {
      *failed = true;
      break;
    }
    e->Read(in, memo);
    if (in->HasError()) {
      e->Release();
      *failed = true;
      break;
    }
    connection->ClearInputCountdown();  // a whole record was taken
    out->push_back(e);
    ++n;
    if (n >= most || (e->GetClass() == 0 && !e->SideBandRequest().IsEmpty())) break;
    std::streambuf* buffered = in->InputBuffer();
    if (buffered == nullptr || buffered->in_avail() <= 0) break;
  }
  connection->CloseInputStream(in);
  return n;
}

// The memory a T-channel assembles its records in: its chunk, and the
// size beyond which it is let go after a record rather than kept.
constexpr int kTchRecordChunk = 65536;
constexpr int64_t kTchRecordKept = 1048576;
// A run of queued data goes on in a new record beyond this size.
constexpr int64_t kTchRecordFull = 262144;
// Envelopes read at once go to the channel's proxy in runs of at most this many.
constexpr size_t kTchRunMost = 256;

// A message's bytes read in place; the message stays while they are read.
class TchMessageView : public btkBytesView {
 public:
  explicit TchMessageView(btkMessage* m) : m_(m) {
    m_->AddRef();
    char* bytes = reinterpret_cast<char*>(const_cast<uint8_t*>(m_->Bytes()));
    View(bytes, bytes != nullptr ? bytes + m_->Size() : bytes);
  }
  ~TchMessageView() override { m_->Release(); }
  TchMessageView(const TchMessageView&) = delete;
  TchMessageView& operator=(const TchMessageView&) = delete;

 private:
  btkMessage* m_;
};

// Messages of the transport objects' own proxies (apart from the protocol's codes).
constexpr uint32_t kTchReceived = 4240;   // envelopes read from the connection, a btkMtpEnvelopeRun
constexpr uint32_t kTchLost = 4241;       // the connection is closing
constexpr uint32_t kTchFailed = 4242;     // the connection failed
constexpr uint32_t kTchConnected = 4243;  // the socket connector or acceptor has a connection
constexpr uint32_t kTchMade = 4244;       // a channel was made on an accepted connection

void tch_release_posted(void* user, void* arg) {
  if (user != nullptr) static_cast<btkCommObjectImpl*>(user)->Release();
  if (arg != nullptr) static_cast<btkCommObjectImpl*>(arg)->Release();
}

// Posts a comm object (one more reference) to a proxy, as btkEvProxyPost does an envelope.
bool tch_post_object(btkEvProxyHandler* proxy, uint32_t code, btkCommObjectImpl* object) {
  btkCommObjectImpl* target = proxy->Target();
  if (object != nullptr) object->AddRef();
  if (btkEvPost(proxy, nullptr, code, 0, object, tch_release_posted, BTK_EV_MSG_ALWAYS_DESTROY, target)) return true;
  tch_release_posted(object, target);
  return false;
}

// The own proxy of a transport object, targeting it.
btkEvProxyHandler* tch_proxy_for(btkCommObjectImpl* object) {
  btkEvProxyHandler* p = btkEvProxyHandler::Make(btk_mtp_dispatch_mode());
  if (p != nullptr) p->SetTarget(object);
  return p;
}

void tch_proxy_drop(btkEvProxyHandler*& proxy) {
  if (proxy == nullptr) return;
  btkEvProxyHandler* p = proxy;
  proxy = nullptr;
  p->SetTarget(nullptr);
  btkEvStop(p);
  p->Release();
}

// An instantiator's proxy, made with its stop handler on the bus on first
// use (*fresh then); the caller holds one reference on what comes back.
btkEvProxyHandler* tch_instantiator_proxy(btkCommObjectImpl* self, std::mutex& lock, btkEvProxyHandler*& proxy,
                                          btkEvHandler*& bus_handler, bool* fresh) {
  btkEvProxyHandler* own = btk_mtp_proxy_of(lock, proxy);
  *fresh = own == nullptr;
  if (*fresh) {
    self->Lock();
    own = tch_proxy_for(self);
    if (own != nullptr) bus_handler = tch_stop_handler(self, tch_stop_instantiator);
    if (bus_handler == nullptr) tch_proxy_drop(own);
    self->Unlock();
    if (own != nullptr) {
      own->AddRef();  // the caller's, as for a proxy already made
      std::lock_guard<std::mutex> hold(lock);
      proxy = own;
    }
  }
  return own;
}

}  // namespace

btkEvProxyHandler* btk_mtp_proxy_of(std::mutex& lock, btkEvProxyHandler* const& proxy) {
  std::lock_guard<std::mutex> hold(lock);
  if (proxy != nullptr) proxy->AddRef();
  return proxy;
}

std::string btk_mtp_instance_of(const char* url) {
  int index = 0;
  const char* p = url != nullptr ? url : "";
  while (*p != 0) {
    while (*p == '/') ++p;
    const char* start = p;
    while (*p != 0 && *p != '/') ++p;
    if (p == start) break;
    if (index++ == 2) return std::string(start, static_cast<size_t>(p - start));
  }
  return {};
}

// ---- the connection's sink ---------------------------------------------------------

void btkMtpLinkSink::Point(Kind kind, btkCommObjectImpl* object) {
  if (object != nullptr) object->AddRef();
  btkCommObjectImpl* old = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    old = object_;
    object_ = object;
    kind_ = object != nullptr ? kind : kNobody;
  }
  if (old != nullptr) old->Release();
}

bool btkMtpLinkSink::Attach() { return connection_->SetEventSink(this, true, nullptr); }

namespace {

struct TchRetiring {
  btkMtpLinkSink* link;
  btkSockConnection* connection;
  bool done;
};

void tch_retire_now(btkEvBaseHandler*, int, void* user) {
  auto* r = static_cast<TchRetiring*>(user);
  r->done = true;
  btkEvHandler* none = nullptr;
  r->connection->SetEventSink(nullptr, false, &none);
  r->connection->Close();
}

void tch_retired(void* user) {
  auto* r = static_cast<TchRetiring*>(user);
  // A timer dropped unrun (the core going away) still may not free a sink in use.
  if (!r->done) tch_retire_now(nullptr, 0, r);
  r->connection->Release();
  r->link->Release();
  delete r;
}

}  // namespace

void btkMtpLinkSink::Retire() {
  Point(kNobody, nullptr);
  auto* r = new (std::nothrow) TchRetiring{this, connection_, false};
  btkEvTimer* timer = nullptr;
  connection_->AddRef();
  if (r == nullptr || !btkEvTimerCreate(&timer, nullptr, tch_retire_now, r, tch_retired, 1)) {
    // Without a thread to do it on: closed here, the sink left in place.
    connection_->Close();
    connection_->Release();
    delete r;
    return;  // the reference stays with the connection's sink
  }
  btkTimeVal now{0, 1000};
  if (!btkEvStart(timer, &now, false)) {
    tch_retire_now(timer, 0, r);
  }
  timer->Release();
}

void btkMtpLinkSink::Forward(Call call) {
  Kind kind;
  btkCommObjectImpl* object;
  {
    std::lock_guard<std::mutex> hold(lock_);
    kind = kind_;
    object = object_;
    if (object != nullptr) object->AddRef();
  }
  switch (kind) {
    case kNobody:
      // Nobody reads it: the input ends here, or it would be offered again and again.
      if (call == kInput) connection_->Fail(nullptr);
      break;
    case kConnector: {
      auto* c = static_cast<btkTCConnector*>(object);
      if (call == kInput) c->LinkInput();
      else if (call != kFinished) c->LinkLost();
      break;
    }
    case kAcceptor: {
      auto* a = static_cast<btkTCAcceptor*>(object);
      if (call == kInput) a->LinkInput(connection_, this);
      else if (call != kFinished) a->LinkLost(connection_);
      break;
    }
    case kChannel: {
      auto* ch = static_cast<btkMsgTChannelImpl*>(object);
      if (call == kInput) ch->LinkInput(connection_);
      else if (call != kFinished) ch->LinkLost(call == kFailed, connection_);
      break;
    }
  }
  if (object != nullptr) object->Release();
}

int btkMtpLinkSink::OnInputStream(btkConnectionImpl*, btkIStream* stream) {
  btk_stream_set_serializer(stream, btk_xdr_serializer());
  return 0;
}

int btkMtpLinkSink::OnInput(btkConnectionImpl*, void*) {
  Forward(kInput);
  return 0;
}
void btkMtpLinkSink::OnClosing(btkConnectionImpl*) { Forward(kClosing); }
void btkMtpLinkSink::OnFailed(btkConnectionImpl*) { Forward(kFailed); }
void btkMtpLinkSink::OnFinished(btkConnectionImpl*) { Forward(kFinished); }

// ---- the channel ----------------------------------------------------------------------

btkMsgTChannelImpl::btkMsgTChannelImpl(void* owner, btkSockConnection* connection, btkMtpLinkSink* link,
                                       btkMsgPeer* remote, btkMsgPeer* local, const void* user_data, int length)
    : btkMtpChannel(owner, remote, local, user_data, length),
      connection_(connection),
      link_(link),
      own_instance_(btk_mtp_instance_of(local != nullptr ? local->Url().Text() : "")),
      far_instance_(btk_mtp_instance_of(remote != nullptr ? remote->Url().Text() : "")) {
  connection_->AddRef();
  // Until the channel is finished its proxy holds it.
  proxy_ = tch_proxy_for(this);
}

btkMsgTChannelImpl::~btkMsgTChannelImpl() {
  delete policy_;
  delete data_run_;
  if (data_to_ != nullptr) data_to_->Release();
  for (auto& [handler, peers] : handlers_)
    for (PeerT* p : peers) {
      p->handler->Release();
      p->handler = nullptr;
    }
  handlers_.clear();
  while (!connected_.empty()) RemovePeer(connected_.begin()->second.peers.begin()->second);
  tch_proxy_drop(proxy_);
  tch_stop_handler_drop(bus_handler_);
  if (link_ != nullptr) link_->Retire();
  for (btkMsgEnvelope* e : inbound_) e->Release();
  for (auto& [name, e] : announcements_) e->Release();
  connection_->Release();
  if (remote_ != nullptr) remote_->Release();
  if (local_ != nullptr) local_->Release();
}

int btkMsgTChannelImpl::MakeEnvelope(btkMsgEnvelope** out, btkIStream* in, int length) {
  if (out == nullptr || *out != nullptr) return BTK_MTP_E_NULL;
  if (in != nullptr && in->State() != 0) return (in->State() & BTK_STREAM_EOF) != 0 ? BTK_MTP_E_AT_END : BTK_MTP_E_FAILED;
  Lock();
  int status = Status();
  if (status != 0) {
    Unlock();
    return status;
  }
  auto* e = new btkMsgEnvelope();
  if (e == nullptr || !e->SetSource(local_, true) || !e->SetDestination(remote_, true)) {
    Unlock();
    if (e != nullptr) e->Release();
    return BTK_MTP_E_NO_MEMORY;
  }
  e->SetMessageId(++outgoing_ids_);
  Unlock();
  if (in != nullptr && length != 0) {
    auto* m = new btkMessage();
    if (m == nullptr || m->ReadFrom(in, length) != 0) {
      if (m != nullptr) m->Release();
      e->Release();
      return BTK_MTP_E_NO_MEMORY;
    }
    e->SetMessage(m);
    m->Release();
  }
  *out = e;
  return 0;
}

int btkMsgTChannelImpl::SendEnvelope(btkMsgEnvelope* envelope) {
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
  return status != 0 ? status : WriteEnvelope(envelope);
}

int btkMsgTChannelImpl::WriteEnvelope(btkMsgEnvelope* envelope, btkEvProxyHandler* proxy) {
  // The queued messages written with this one are let go together once
  // their record is out: their envelopes, peers and data were referenced by
  // the sending thread, and releasing them in one go moves those counts to
  // this thread once per record rather than once per message. Nothing a
  // release runs writes again, so the list is this thread's own.
  thread_local std::vector<btkEvMessage*> written;
  auto let_go = [] {
    btk_mtp_refs::Run together;
    const size_t n = written.size();
    for (size_t i = 0; i < n; ++i) {
      if (i + 1 < n && written[i + 1]->user != nullptr) {
        // The next envelope's count and its message's, which its release
        // writes, are asked for while this one goes: both were read here,
        // written on the sender's thread.
        auto* e = static_cast<btkMsgEnvelope*>(written[i + 1]->user);
        __builtin_prefetch(static_cast<btkRefCountable*>(e), 1);
        if (e->Message() != nullptr) __builtin_prefetch(static_cast<btkRefCountable*>(e->Message()), 1);
      }
      btkEvMessageRelease(written[i]);
    }
    written.clear();
  };
  std::unique_lock<std::mutex> one(write_lock_);
  // Nothing is written while the link is down; it is not written later either.
  if (suspended_ || connection_ == nullptr) return 0;
  // Records are put together here and then copied to the connection in one
  // go; the memory stays for the next one.
  btkMemoryBuf* store = nullptr;
  auto start = [&] {
    store = dynamic_cast<btkMemoryBuf*>(record_.OutputBuffer());
    if (store == nullptr || record_.Failed() || store->StoredSize() > kTchRecordKept) {
      if (!record_.Open(kTchRecordChunk)) return false;
      store = dynamic_cast<btkMemoryBuf*>(record_.OutputBuffer());
    }
    record_.Seek(0);
    return store != nullptr;
  };
  // What the record holds ends at the output position (older bytes may lie beyond).
  auto size = [&] {
    record_.Flush();
    return static_cast<int64_t>(store->pubseekoff(0, std::ios_base::cur, std::ios_base::out));
  };
  auto send = [&] {
    // A record that could not be put together whole is not sent at all.
    if (record_.Failed()) return BTK_MTP_E_STREAM;
    const int64_t bytes = size();
    if (bytes <= 0) return 0;
    record_.Seek(0, std::ios_base::in);
    records_.fetch_add(1, std::memory_order_relaxed);
    return connection_->Send(&record_, bytes, false, nullptr, nullptr);
  };
  if (!start()) return BTK_MTP_E_NO_MEMORY;
  int status = WriteInto(envelope);
  // Data queued right behind goes into the same record, up to a bounded
  // size; any other message ends the run, so nothing is merged with it or
  // overtakes it.
  btkEvMessage* taken = nullptr;
  while (proxy != nullptr && status == 0 &&
         btkEvTakeMessageIf(proxy, BTK_MTP_EV_DATA, static_cast<btkCommObjectImpl*>(this), &taken)) {
    if (taken->user == nullptr) {
      proxy->Event()->held_back = taken;  // no envelope: the dispatch has it, as it came
      break;
    }
    if (size() >= kTchRecordFull) {
      status = send();
      let_go();  // a sender that keeps up holds no more than a record's worth
      if (status != 0 || !start()) {
        // Not written: it waits for the next dispatch, as it came.
        proxy->Event()->held_back = taken;
        if (status != 0) break;
        return BTK_MTP_E_NO_MEMORY;
      }
    }
    written.push_back(taken);  // holds the envelope until its record is out
    status = WriteInto(static_cast<btkMsgEnvelope*>(taken->user));
  }
  const int sent = send();
  one.unlock();
  let_go();
  return status != 0 ? status : sent;
}

int btkMsgTChannelImpl::WriteInto(btkMsgEnvelope* envelope) {
  // Above the jumbo size, and above what a reader takes inline even with
  // the side-band route off, the message goes over a side-band stream.
  const int32_t jumbo = BTK_MTP_JUMBO_MSG_SIZE;
  const uint32_t inline_most =
      static_cast<uint32_t>(jumbo > 0 ? std::min(jumbo, BTK_MTP_MAX_INLINE) : BTK_MTP_MAX_INLINE);
  if (envelope->SideBandRequest().IsEmpty() && envelope->Message() != nullptr &&
      static_cast<uint32_t>(envelope->GetMessageSize()) > inline_most) {
    btkMessage* m = nullptr;
    envelope->TakeMessage(&m);
    std::string instance =
        btk_mtp_instance_of(envelope->Destination() != nullptr ? envelope->Destination()->Url().Text() : "");
    if (instance == "server" || instance.empty())
      instance = btk_mtp_instance_of(remote_ != nullptr ? remote_->Url().Text() : "");
    // The tunnel reads the message's own bytes while it sends them.
    const int size = m->Size();
    btkString request;
    auto* source = new btkMemStream();
    auto* view = source != nullptr ? new (std::nothrow) TchMessageView(m) : nullptr;
    m->Release();
    if (view == nullptr) {
      if (source != nullptr) source->Release();
      return BTK_MTP_E_NO_MEMORY;
    }
    source->Attach(view);
    const int status = connection_->Send(source, size, true, instance.c_str(), &request);
    if (status != 0) {
      source->Release();  // not taken by a tunnel
      return status;
    }
    envelope->SetSideBand(request.Text(), size);
  }
  return envelope->Write(&record_);
}

int btkMsgTChannelImpl::Waiting() {
  Lock();
  int n = static_cast<int>(inbound_.size());
  Unlock();
  return n;
}

int btkMsgTChannelImpl::MakeDefault() {
  return btkMsgTransport::Get()->SetDefaultChannel(this, "") ? 0 : BTK_MTP_E_NO_MEMORY;
}

bool btkMsgTChannelImpl::Announce(btkMsgEnvelope* envelope) {
  if (envelope == nullptr) return false;
  std::string name = envelope->GetSourceName(nullptr);
  envelope->AddRef();
  Lock();
  int status = Status();
  if (status == 0) {
    // The first announcement of a name stays; it is sent again after a recovery.
    auto [slot, added] = announcements_.try_emplace(name, envelope);
    if (!added) envelope->Release();
    status = SendEnvelope(envelope);
  } else {
    envelope->Release();
  }
  Unlock();
  return status == 0;
}

bool btkMsgTChannelImpl::CreateEventHandler(btkEvBaseHandler** out) {
  if (out != nullptr) *out = nullptr;
  btkEvProxyHandler* own = btk_mtp_proxy_of(proxy_lock_, proxy_);
  Lock();
  if (!attached_ && own != nullptr) {
    bus_handler_ = tch_stop_handler(this, tch_stop_channel);
    attached_ = bus_handler_ != nullptr;
  }
  bool ok = attached_;
  Unlock();
  if (ok && out != nullptr) *out = own;
  else if (own != nullptr) own->Release();
  return ok;
}

void btkMsgTChannelImpl::DetachEventHandler() {
  Lock();
  btkMtpLinkSink* link = link_;
  link_ = nullptr;
  attached_ = false;
  Unlock();
  btkEvProxyHandler* proxy = nullptr;
  {
    std::lock_guard<std::mutex> hold(proxy_lock_);
    proxy = proxy_;
    proxy_ = nullptr;
  }
  tch_stop_handler_drop(bus_handler_);
  if (link != nullptr) link->Retire();
  tch_proxy_drop(proxy);
}

int btkMsgTChannelImpl::DoShutdown() {
  if (close_stage_ > 1 || State() != BTK_COMM_SUCCEEDED) return 0;
  ++close_stage_;
  btkMsgEnvelope* close = btkMsgControlEnvelope(local_, remote_, BTK_MTP_CLOSE);
  if (close == nullptr) return BTK_MTP_E_NO_MEMORY;
  int status = WriteEnvelope(close);
  close->Release();
  // A link already gone has nothing to say it on: closing goes on.
  return status == 225 ? 0 : status;
}

// A message's memory as the room of a side-band body read in place.
class TchSidebandRoom final : public btkSidebandSink {
 public:
  explicit TchSidebandRoom(int size) : fill(size) {}
  char* Room(int64_t placed, int64_t* room) override { return reinterpret_cast<char*>(fill.Room(placed, room)); }
  btkMessageFill fill;
};

bool btkMsgTChannelImpl::FetchSideBand(btkSockConnection* from, btkMsgEnvelope* envelope) {
  std::string to = btk_mtp_instance_of(envelope->Destination() != nullptr ? envelope->Destination()->Url().Text() : "");
  if (to != "server" && to != own_instance_) return true;  // another process's: stays a request
  std::string source = btk_mtp_instance_of(envelope->Source() != nullptr ? envelope->Source()->Url().Text() : "");
  if (source == "server" || source.empty()) {
    // Not under the channel's lock: a writer may hold it until the far
    // side reads, and the far side may be waiting for this reader.
    std::lock_guard<std::mutex> names(names_lock_);
    source = far_instance_;
  }
  const int size = envelope->GetMessageSize();
  btkString request = envelope->SideBandRequest();
  if (size > 0) {
    // An idle tunnel's body is read here, straight into the message: its
    // job would only hand it over.
    TchSidebandRoom room(size);
    int64_t placed = 0;
    const int read = from->ReadSideBand(source.c_str(), request.Text(), &room, &placed);
    if (read != 166) {
      auto* m = new btkMessage();
      const bool ok = m != nullptr && read == 0 && room.fill.Finish(m, placed) == 0;
      if (ok) envelope->SetMessage(m);
      if (m != nullptr) m->Release();
      return ok;
    }
  }
  btkIStream* in = nullptr;
  if (from->OpenInputStream(&in, source.c_str(), request.Text()) != 0) return false;
  auto* m = new btkMessage();
  bool ok = m != nullptr && m->ReadFrom(in, size) == 0;
  from->CloseInputStream(in);
  if (ok) envelope->SetMessage(m);
  if (m != nullptr) m->Release();
  return ok;
}

void btkMsgTChannelImpl::LinkInput(btkSockConnection* from) {
  btkEvProxyHandler* proxy = btk_mtp_proxy_of(proxy_lock_, proxy_);
  // Every envelope already in the connection's buffer or socket is read
  // at once (a record may hold many) and goes to the proxy in runs: one
  // message and one hand-off for many.
  const bool all = from->HandlerMode() != 1;
  btkMtpEnvelopeRun* run = nullptr;
  auto post_run = [&] {
    if (run == nullptr) return;
    if (proxy != nullptr) btkMtpPostRun(proxy, kTchReceived, run);
    else delete run;
    run = nullptr;
  };
  std::vector<btkMsgEnvelope*> read;
  read.reserve(kTchRunMost);
  for (bool first = true;; first = false) {
    bool none = false, failed = false;
    read.clear();
    {
      // The socket's reader has a buffer of its own: reading never waits
      // for a write, which may block until the peer reads in turn.
      std::lock_guard<std::mutex> reading(read_lock_);
      const size_t room = kTchRunMost - (run != nullptr ? run->envelopes.size() : 0);
      tch_read_buffered(from, &memo_, &read, room, &none, &failed);
    }
    if (read.empty() && none && !first) break;
    if (read.empty()) failed = true;
    if (!read.empty()) {
      // Only the last one of a read can wait on a side band.
      btkMsgEnvelope* last = read.back();
      if (last->GetClass() == 0 && !last->SideBandRequest().IsEmpty() && !FetchSideBand(from, last)) {
        last->Release();
        read.pop_back();
        failed = true;
      }
    }
    if (!read.empty()) {
      if (run == nullptr) run = new btkMtpEnvelopeRun();
      run->envelopes.insert(run->envelopes.end(), read.begin(), read.end());
    }
    if (failed) {
      // A record that cannot be read ends the connection; the channel
      // hears it as a failure, after what came before it.
      post_run();
      from->Fail(nullptr);
      if (proxy != nullptr) tch_post_object(proxy, kTchFailed, from);
      break;
    }
    // A bounded run, so that its user starts on the first ones while the
    // rest is read; a connection read on its own notice offers the rest
    // with its next one.
    if (run->envelopes.size() >= kTchRunMost) {
      post_run();
      if (!all) break;
    }
  }
  post_run();
  if (proxy != nullptr) proxy->Release();
}

void btkMsgTChannelImpl::LinkLost(bool failed, btkSockConnection* from) {
  btkEvProxyHandler* proxy = btk_mtp_proxy_of(proxy_lock_, proxy_);
  if (proxy == nullptr) return;
  tch_post_object(proxy, failed ? kTchFailed : kTchLost, from);
  proxy->Release();
}

bool btkMsgTChannelImpl::DispatchOwn(uint32_t code, void* arg) {
  switch (code) {
    case kTchReceived: {
      auto* run = static_cast<btkMtpEnvelopeRun*>(arg);
      Lock();
      // The references pass on; the run lets go of none.
      for (btkMsgEnvelope* e : run->envelopes) Received(e);
      run->envelopes.clear();
      FlushData();
      Unlock();
      return true;
    }
    case kTchLost:
    case kTchFailed:
      Lost(code == kTchFailed, static_cast<btkSockConnection*>(static_cast<btkCommObjectImpl*>(arg)));
      return true;
    case BTK_MTP_EV_DATA:
      // A V-channel's send: written while the channel is not yet closed.
      Lock();
      if (arg != nullptr && State() > BTK_COMM_EXPIRED) {
        btkEvProxyHandler* own = btk_mtp_proxy_of(proxy_lock_, proxy_);
        WriteEnvelope(static_cast<btkMsgEnvelope*>(arg), own);
        if (own != nullptr) own->Release();
      }
      Unlock();
      return true;
    case BTK_MTP_EV_SUSPENDED:
    case BTK_MTP_EV_REBIND:
      if (arg == nullptr) {
        // A notice on its way to the user.
        SinkCall call(this);
        if (EventSink* sink = ChannelSink()) {
          if (code == BTK_MTP_EV_SUSPENDED) sink->OnSuspended(this);
          else sink->OnRebound(this);
        }
        return true;
      }
      return Push(code, arg);
    case BTK_MTP_EV_VACK:
    case BTK_MTP_EV_VNACK:
    case BTK_MTP_EV_PUSH_VCONNECT:
    case BTK_MTP_EV_CLOSE:
    case BTK_MTP_EV_PUSH_VACCEPT:
    case BTK_MTP_EV_PUSH_STOP_VACCEPT:
    case BTK_MTP_EV_VERROR:
    case BTK_MTP_EV_VRECOVER_ACK:
    case BTK_MTP_EV_VRECOVER_NACK:
    case BTK_MTP_EV_VCONNECT_REQUEST:
    case BTK_MTP_EV_LINK_CLOSED:
    case BTK_MTP_EV_RESUMED:
    case BTK_MTP_EV_RECOVER_HELD:
      return Push(code, arg);
    default:
      return btkLinkImpl::DispatchOwn(code, arg);
  }
}

void btkMsgTChannelImpl::Received(btkMsgEnvelope* e) {
  if (e->GetClass() == 1) {
    // Control may post to the handlers: the data before it goes first.
    FlushData();
    Control(e);
    return;
  }
  if (State() < BTK_COMM_IN_PROGRESS) {
    e->Release();
    return;
  }
  // A user message for a local peer with virtual connections goes to the
  // open one from its source; anything else is the channel's own.
  auto c = connected_.find(e->GetDestinationName(nullptr));
  if (c != connected_.end()) {
    auto p = c->second.peers.find(e->GetSourceName(nullptr));
    if (p == c->second.peers.end() || (p->second->flags & kOpen) == 0) {
      e->Release();
      return;
    }
    btkEvProxyHandler* to = p->second->handler;
    if (to != data_to_) {
      FlushData();
      to->AddRef();
      data_to_ = to;
      data_run_ = new btkMtpEnvelopeRun();
    }
    data_run_->envelopes.push_back(e);
    return;
  }
  inbound_.push_back(e);
  InputReady(nullptr, false);
}

void btkMsgTChannelImpl::FlushData() {
  btkEvProxyHandler* to = data_to_;
  btkMtpEnvelopeRun* run = data_run_;
  if (to == nullptr) return;
  data_to_ = nullptr;
  data_run_ = nullptr;
  // A run goes whole to a V-channel; anything else (and a single
  // envelope) hears each as MSGEV_DATA.
  btkCommObjectImpl* target = run->envelopes.size() > 1 ? to->Target() : nullptr;
  const bool whole = dynamic_cast<btkMsgVChannel*>(target) != nullptr;
  if (target != nullptr) target->Release();
  if (whole) {
    btkMtpPostRun(to, BTK_MTP_EV_DATA_RUN, run);
  } else {
    for (btkMsgEnvelope* e : run->envelopes) btkEvProxyPost(to, BTK_MTP_EV_DATA, e);
    delete run;
  }
  to->Release();
}

void btkMsgTChannelImpl::Lost(bool failed, btkSockConnection* from) {
  Lock();
  if ((from != nullptr && from != connection_) || suspended_) {
    Unlock();  // an old connection's last words
    return;
  }
  if (State() >= BTK_COMM_IN_PROGRESS) {
    btkMsgRecoveryPolicy* policy = failed ? nullptr : policy_;
    if (policy != nullptr) {
      Unlock();
      const bool taken = policy->OnLinkLost(this, &factory_);
      Lock();
      if (taken && State() >= BTK_COMM_IN_PROGRESS) {
        // A recovery already done on a new connection leaves nothing to suspend.
        if (from == nullptr || from == connection_) {
          suspended_ = true;
          if (SuspendLinks()) Notice(BTK_MTP_EV_SUSPENDED);
        }
        Unlock();
        return;
      }
    }
    if (State() >= BTK_COMM_IN_PROGRESS) Fail(nullptr);
  } else if (State() == BTK_COMM_SUCCEEDED) {
    ++close_stage_;
    Closing(nullptr);
  }
  Unlock();
}

void btkMsgTChannelImpl::Notice(uint32_t code) {
  // Told on the user's handler when there is one (the message comes back
  // here without an object), else at once.
  if (Handler() != nullptr && Post(code, nullptr)) return;
  SinkCall call(this);
  EventSink* sink = ChannelSink();
  if (sink == nullptr) return;
  Unlock();
  if (code == BTK_MTP_EV_SUSPENDED) sink->OnSuspended(this);
  else sink->OnRebound(this);
  Lock();
}

int btkMsgTChannelImpl::SetRecoveryPolicy(btkMsgRecoveryPolicy* policy) {
  Lock();
  btkMsgRecoveryPolicy* old = policy_;
  policy_ = policy;
  Unlock();
  delete old;
  return 0;
}

bool btkMsgTChannelImpl::IsSuspended() { return suspended_; }

btkSockConnection* btkMsgTChannelImpl::CurrentConnection() {
  std::lock_guard<std::mutex> one(write_lock_);
  if (connection_ != nullptr) connection_->AddRef();
  return connection_;
}

void btkMsgTChannelImpl::Adopt(btkSockConnection* connection, btkMtpLinkSink* link, btkMsgPeer* remote) {
  connection->AddRef();
  if (remote != nullptr) remote->AddRef();
  Lock();
  btkSockConnection* old = nullptr;
  btkMtpLinkSink* old_link = nullptr;
  btkMsgPeer* old_remote = nullptr;
  {
    std::lock_guard<std::mutex> one(write_lock_);
    old = connection_;
    connection_ = connection;
    old_link = link_;
    link_ = link;
    old_remote = remote_;
    remote_ = remote;
    std::lock_guard<std::mutex> names(names_lock_);
    far_instance_ = btk_mtp_instance_of(remote != nullptr ? remote->Url().Text() : "");
  }
  Unlock();
  if (old_remote != nullptr) old_remote->Release();
  if (old_link != nullptr) old_link->Retire();
  if (old != nullptr) old->Release();
}

void btkMsgTChannelImpl::Recover() {
  Lock();
  if (State() >= BTK_COMM_IN_PROGRESS) {
    suspended_ = false;
    if (ResumeLinks()) Notice(BTK_MTP_EV_REBIND);
  }
  Unlock();
}

// ---- the connector ---------------------------------------------------------------------

btkTCConnector::btkTCConnector(void* owner, btkSockConnection* connection, btkConnectorImpl* socket,
                               btkMsgPeer* local, btkMsgPeer* target)
    : btkChannelConnectorImpl(owner, local, target), connection_(connection), socket_(socket) {
  if (connection_ != nullptr) connection_->AddRef();
  if (socket_ != nullptr) socket_->AddRef();
}

btkTCConnector::~btkTCConnector() {
  tch_proxy_drop(proxy_);
  tch_stop_handler_drop(bus_handler_);
  if (link_ != nullptr) link_->Retire();
  if (connection_ != nullptr) connection_->Release();
  if (socket_ != nullptr) socket_->Release();
}

bool btkTCConnector::CreateEventHandler(btkEvBaseHandler** out) {
  if (out != nullptr) *out = nullptr;
  bool fresh = false;
  btkEvProxyHandler* own = tch_instantiator_proxy(this, proxy_lock_, proxy_, bus_handler_, &fresh);
  bool ok = own != nullptr;
  if (ok && out != nullptr) *out = own;
  else if (own != nullptr) own->Release();
  // The socket connector's calls only post to the proxy: its lock never waits for ours.
  if (ok && fresh && socket_ != nullptr) {
    AddRef();  // the socket connector's sink, until it finishes
    if (!socket_->SetEventSink(this, true, nullptr)) {
      Release();
      ok = false;
    }
  }
  return ok;
}

void btkTCConnector::DetachEventHandler() {
  tch_stop_handler_drop(bus_handler_);
  btkEvProxyHandler* proxy = nullptr;
  {
    std::lock_guard<std::mutex> hold(proxy_lock_);
    proxy = proxy_;
    proxy_ = nullptr;
  }
  tch_proxy_drop(proxy);
}

int btkTCConnector::DoStart() {
  if (connection_ != nullptr) return Open();
  if (socket_ == nullptr) return BTK_MTP_E_NULL;
  return socket_->Start();
}

// The connection is taken at once, as the socket connector expects of its
// sink; the rest runs on the proxy.
void btkTCConnector::OnPending(btkConnectorImpl* socket) {
  btkLinkImpl* made = nullptr;
  const bool taken = socket->MakeConnection(&made) == 0;
  socket->HandedOut();
  if (btkEvProxyHandler* proxy = btk_mtp_proxy_of(proxy_lock_, proxy_)) {
    tch_post_object(proxy, taken ? kTchConnected : kTchFailed, made);
    proxy->Release();
  }
  if (made != nullptr) made->Release();
}

void btkTCConnector::OnFailed(btkConnectorImpl*) {
  if (btkEvProxyHandler* proxy = btk_mtp_proxy_of(proxy_lock_, proxy_)) {
    tch_post_object(proxy, kTchFailed, nullptr);
    proxy->Release();
  }
}

void btkTCConnector::OnFinished(btkConnectorImpl*) { Release(); }

bool btkTCConnector::DispatchOwn(uint32_t code, void* arg) {
  switch (code) {
    case kTchConnected: {
      auto* made = static_cast<btkSockConnection*>(static_cast<btkCommObjectImpl*>(arg));
      made->AddRef();  // the connector's
      Lock();
      connection_ = made;
      Unlock();
      if (Open() != 0) Fail(nullptr);
      return true;
    }
    case kTchMade: {
      auto* channel = static_cast<btkMsgTChannelImpl*>(static_cast<btkCommObjectImpl*>(arg));
      Lock();
      if (State() == BTK_COMM_IN_PROGRESS) {
        channel->AddRef();  // the result's
        SetResult(channel);
        Pend(nullptr);
      }
      Unlock();
      return true;
    }
    case kTchLost:
    case kTchFailed:
      Lock();
      if (State() == BTK_COMM_IN_PROGRESS) Fail(nullptr);
      Unlock();
      return true;
    default:
      return btkChannelConnectorImpl::DispatchOwn(code, arg);
  }
}

int btkTCConnector::Open() {
  auto* link = new btkMtpLinkSink(connection_);
  if (link == nullptr) return BTK_MTP_E_NO_MEMORY;
  link->Point(btkMtpLinkSink::kConnector, this);
  Lock();
  link_ = link;
  Unlock();
  if (!link->Attach()) return BTK_MTP_E_NO_MEMORY;
  int length = 0;
  const uint8_t* data = UserData(&length);
  btkMsgEnvelope* open = btkMsgVConnect(LocalPeer(), TargetPeer(), true, data, length);
  if (open == nullptr) return BTK_MTP_E_NO_MEMORY;
  int status = tch_write(connection_, open);
  open->Release();
  return status;
}

void btkTCConnector::LinkInput() {
  btkMsgEnvelope* answer = tch_read(connection_);
  btkMsgTChannelImpl* channel = nullptr;
  if (answer == nullptr) {
    connection_->Fail(nullptr);
  } else {
    bool refused =
        (answer->GetClass() == 1 && answer->GetType() == BTK_MTP_VNACK) || answer->Source() == nullptr;
    Lock();
    btkMtpLinkSink* link = link_;
    link_ = nullptr;
    if (State() != BTK_COMM_IN_PROGRESS && link != nullptr && !refused) {
      refused = true;
    }
    Unlock();
    if (refused && link != nullptr) {
      // Nobody reads the connection any more: it goes.
      link->Retire();
      link = nullptr;
    }
    // The channel reads the next record: the far side may send at once.
    if (link != nullptr) {
      channel = MakeTChannel(connection_, link, answer->Source(), nullptr, 0);
      if (channel != nullptr) {
        link->Point(btkMtpLinkSink::kChannel, channel);
        Opened(channel);
      } else {
        link->Retire();
      }
    }
  }
  if (answer != nullptr) answer->Release();
  btkEvProxyHandler* proxy = btk_mtp_proxy_of(proxy_lock_, proxy_);
  if (proxy != nullptr) {
    tch_post_object(proxy, channel != nullptr ? kTchMade : kTchFailed, channel);
    proxy->Release();
  }
  if (channel != nullptr) channel->Release();
}

void btkTCConnector::LinkLost() {
  btkEvProxyHandler* proxy = btk_mtp_proxy_of(proxy_lock_, proxy_);
  if (proxy == nullptr) return;
  tch_post_object(proxy, kTchLost, nullptr);
  proxy->Release();
}

btkMsgTChannelImpl* btkTCConnector::MakeTChannel(btkSockConnection* connection, btkMtpLinkSink* link,
                                                 btkMsgPeer* remote, const void* data, int length) {
  return new btkMsgTChannelImpl(Owner(), connection, link, remote, LocalPeer(), data, length);
}

bool btkTCConnector::OnExpire() {
  if (socket_ != nullptr && connection_ == nullptr) socket_->Cancel();
  if (connection_ != nullptr && link_ != nullptr) connection_->Close();
  return true;
}

// ---- the acceptor ----------------------------------------------------------------------

btkTCAcceptor::btkTCAcceptor(void* owner, btkAcceptorImpl* socket, btkMsgPeer* local)
    : btkChannelAcceptorImpl(owner, local), socket_(socket) {
  socket_->AddRef();
}

btkTCAcceptor::~btkTCAcceptor() {
  tch_proxy_drop(proxy_);
  tch_stop_handler_drop(bus_handler_);
  for (auto& [connection, link] : opening_) link->Retire();
  socket_->Release();
}

bool btkTCAcceptor::CreateEventHandler(btkEvBaseHandler** out) {
  if (out != nullptr) *out = nullptr;
  bool fresh = false;
  btkEvProxyHandler* own = tch_instantiator_proxy(this, proxy_lock_, proxy_, bus_handler_, &fresh);
  bool ok = own != nullptr;
  if (ok && out != nullptr) *out = own;
  else if (own != nullptr) own->Release();
  if (ok && fresh) {
    AddRef();  // the socket acceptor's sink, until it finishes
    if (!socket_->SetEventSink(static_cast<btkAcceptorImpl::EventSink*>(this), true, nullptr)) {
      Release();
      ok = false;
    }
  }
  return ok;
}

void btkTCAcceptor::DetachEventHandler() {
  btkChannelAcceptorImpl::DetachEventHandler();
  tch_stop_handler_drop(bus_handler_);
  btkEvProxyHandler* proxy = nullptr;
  {
    std::lock_guard<std::mutex> hold(proxy_lock_);
    proxy = proxy_;
    proxy_ = nullptr;
  }
  tch_proxy_drop(proxy);
}

int btkTCAcceptor::DoStart() { return socket_->Start(); }

bool btkTCAcceptor::OnExpire() {
  StopTimeout();
  socket_->Fail(nullptr);
  return true;
}

// The client is accepted at once, as the socket acceptor expects of its
// sink (it goes back to accepting); the rest runs on the proxy.
void btkTCAcceptor::OnPending(btkAcceptorImpl* socket) {
  btkLinkImpl* made = nullptr;
  const bool taken = socket->MakeConnection(&made) == 0;
  socket->HandedOut();
  btkEvProxyHandler* proxy = btk_mtp_proxy_of(proxy_lock_, proxy_);
  if (taken && (proxy == nullptr || !tch_post_object(proxy, kTchConnected, made))) made->Close();
  if (proxy != nullptr) proxy->Release();
  if (made != nullptr) made->Release();
}

void btkTCAcceptor::OnFinished(btkAcceptorImpl*) { Release(); }

bool btkTCAcceptor::DispatchOwn(uint32_t code, void* arg) {
  switch (code) {
    case kTchConnected:
      Connected(static_cast<btkSockConnection*>(static_cast<btkCommObjectImpl*>(arg)));
      return true;
    case kTchMade:
      Made(static_cast<btkMsgTChannelImpl*>(static_cast<btkCommObjectImpl*>(arg)));
      return true;
    default:
      return btkChannelAcceptorImpl::DispatchOwn(code, arg);
  }
}

void btkTCAcceptor::Connected(btkSockConnection* connection) {
  auto* link = new btkMtpLinkSink(connection);
  if (link == nullptr) {
    connection->Close();
    return;
  }
  link->Point(btkMtpLinkSink::kAcceptor, this);
  {
    std::lock_guard<std::mutex> hold(opening_lock_);
    opening_[connection] = link;
  }
  if (!link->Attach()) Drop(connection);
}

void btkTCAcceptor::Drop(btkSockConnection* connection) {
  btkMtpLinkSink* link = nullptr;
  {
    std::lock_guard<std::mutex> hold(opening_lock_);
    auto it = opening_.find(connection);
    if (it != opening_.end()) {
      link = it->second;
      opening_.erase(it);
    }
  }
  if (link != nullptr) link->Retire();
}

void btkTCAcceptor::LinkLost(btkSockConnection* connection) { Drop(connection); }

void btkTCAcceptor::LinkInput(btkSockConnection* connection, btkMtpLinkSink* link) {
  if (State() <= 0) {
    connection->Fail(nullptr);
    Drop(connection);
    return;
  }
  btkMsgEnvelope* first = tch_read(connection);
  if (first == nullptr) {
    connection->Fail(nullptr);
    Drop(connection);
    return;
  }
  if (first->Source() == nullptr) {  // nobody to answer
    first->Release();
    return;
  }
  int length = 0;
  const uint8_t* data = first->GetUserData(&length);
  btkMsgTChannelImpl* channel = MakeTChannel(connection, link, first->Source(), data, length);
  btkMsgEnvelope* ack = channel != nullptr ? btkMsgVAck(LocalPeer(), first->Source(), true) : nullptr;
  first->Release();
  if (ack == nullptr) {
    if (channel != nullptr) channel->Release();
    Drop(connection);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(opening_lock_);
    opening_.erase(connection);  // the link's reference is the channel's now
  }
  link->Point(btkMtpLinkSink::kChannel, channel);
  int status = tch_write(connection, ack);
  ack->Release();
  if (status == 0) Opened(channel);
  btkEvProxyHandler* proxy = btk_mtp_proxy_of(proxy_lock_, proxy_);
  if (status != 0 || proxy == nullptr || !tch_post_object(proxy, kTchMade, channel)) Fail(nullptr);
  if (proxy != nullptr) proxy->Release();
  channel->Release();
}

btkMsgTChannelImpl* btkTCAcceptor::MakeTChannel(btkSockConnection* connection, btkMtpLinkSink* link,
                                                btkMsgPeer* remote, const void* data, int length) {
  return new btkMsgTChannelImpl(Owner(), connection, link, remote, LocalPeer(), data, length);
}

void btkTCAcceptor::Made(btkMsgTChannelImpl* channel) {
  channel->AddRef();  // the queue's
  Lock();
  if (PushChannel(channel)) {
    Pend(nullptr);
  } else {
    channel->Release();
    Fail(nullptr);
  }
  Unlock();
}

// ---- the transport's factories -----------------------------------------------------------

namespace {


btkChannelAcceptorImpl::EventSink tch_no_acceptor_sink;
btkChannelConnectorImpl::EventSink tch_no_connector_sink;

}  // namespace

int btkMsgTransport::NewAcceptor(btkChannelAcceptorImpl** out, btkAcceptorImpl* socket, btkMsgPeer* local,
                                 bool recoverable) {
  if (out == nullptr || local == nullptr) return BTK_MTP_E_NULL;
  if (socket != nullptr) {
    *out = new btkTCAcceptor(btk_mtp_owner(), socket, local);
    return *out == nullptr ? BTK_MTP_E_NO_MEMORY : 0;
  }
  // Virtual connections to the local peer; the registration is not reported.
  auto* a = new btkVCAcceptorImpl(btk_mtp_owner(), local, nullptr, recoverable);
  *out = a;
  if (a == nullptr) return BTK_MTP_E_NO_MEMORY;
  RegisterAcceptor(a, local->GetName(nullptr));
  return 0;
}

int btkMsgTransport::NewConnector(btkChannelConnectorImpl** out, btkSockConnection* connection,
                                  btkMsgPeer* remote, btkMsgPeer* local, bool recoverable) {
  if (out == nullptr || local == nullptr) return BTK_MTP_E_NULL;
  if (connection != nullptr) {
    *out = new btkTCConnector(btk_mtp_owner(), connection, nullptr, local, remote);
    return *out == nullptr ? BTK_MTP_E_NO_MEMORY : 0;
  }
  if (remote == nullptr) return BTK_MTP_E_NULL;
  btkCommTransport* link = nullptr;
  btkCommEndpoint* point = remote->FindConnectionPoint(&link);
  if (point == nullptr) {
    // No connection of its own: a virtual connection inside a T-channel.
    *out = new btkVCConnector(btk_mtp_owner(), remote, local, recoverable);
    return *out == nullptr ? BTK_MTP_E_NO_MEMORY : 0;
  }
  btkConnectorImpl* socket = nullptr;
  int status = link->OpenConnector(&socket, point->AddressText().Text(), btk_mtp_owner(), nullptr);
  if (status != 0) return status;
  *out = new btkTCConnector(btk_mtp_owner(), nullptr, socket, local, remote);
  socket->Release();
  return *out == nullptr ? BTK_MTP_E_NO_MEMORY : 0;
}

int btkMsgTransport::CreateAcceptor(btkChannelAcceptorImpl** out, btkAcceptorImpl* socket, btkMsgPeer* local,
                                    btkChannelAcceptorSink* sink, btkEvHandler** out_handler,
                                    bool recoverable) {
  if (out == nullptr || *out != nullptr || local == nullptr || (out_handler != nullptr && *out_handler != nullptr) ||
      (sink == nullptr && out_handler == nullptr))
    return BTK_MTP_E_NULL;
  btkChannelAcceptorImpl* a = nullptr;
  int status = NewAcceptor(&a, socket, local, recoverable);
  if (status != 0) return status;
  if (!a->SetEventSink(sink != nullptr ? sink : &tch_no_acceptor_sink, true, out_handler) ||
      !a->CreateEventHandler(nullptr)) {
    a->Release();
    return BTK_MTP_E_NO_MEMORY;
  }
  *out = a;
  return 0;
}

int btkMsgTransport::CreateConnector(btkChannelConnectorImpl** out, btkSockConnection* connection,
                                     btkMsgPeer* remote, btkMsgPeer* local,
                                     btkChannelConnectorSink* sink, btkEvHandler** out_handler,
                                     bool recoverable) {
  if (out == nullptr || *out != nullptr || local == nullptr || (out_handler != nullptr && *out_handler != nullptr) ||
      (sink == nullptr && out_handler == nullptr))
    return BTK_MTP_E_NULL;
  btkChannelConnectorImpl* c = nullptr;
  int status = NewConnector(&c, connection, remote, local, recoverable);
  if (status != 0) return status;
  if (!c->SetEventSink(sink != nullptr ? sink : &tch_no_connector_sink, true, out_handler) ||
      !c->CreateEventHandler(nullptr)) {
    c->Release();
    return BTK_MTP_E_NO_MEMORY;
  }
  *out = c;
  return 0;
}
