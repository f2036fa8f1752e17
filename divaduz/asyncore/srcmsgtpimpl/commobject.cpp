// The life cycle shared by connections, connectors and acceptors: state
// changes under the object's lock, notifications posted to its handler and
// run on the handler's thread (sink first, then the state step under the lock).
#include "srcmsgtpimpl/commobject.h"

#include <thread>

#include "asyncore/btkevent.h"
#include "asyncore/btkmsgchannel.h"
#include "rtlcore/status.h"

namespace {

void comm_release_source(void*, void* arg) { static_cast<btkCommObjectImpl*>(arg)->Release(); }

// The private handler: every message goes to its source's OnEvent.
void sink_handler_callback(btkEvHandler*, int flags, btkEvMessage* m, void*) {
  static_cast<btkCommObjectImpl*>(m->arg)->OnEvent(flags, static_cast<uint32_t>(m->code),
                                                   static_cast<uint32_t>(m->code >> 32), m->user);
}

void subscribed_filter(btkEvHandler*, int flags, uint32_t low, uint32_t high, void* user, void* source, void*) {
  static_cast<btkCommObjectImpl*>(source)->OnEvent(flags, low, high, user);
}

void comm_keep_alive_done(btkEvBaseHandler*, int, void*) {}
void comm_release_kept(void* user) { static_cast<btkCommObjectImpl*>(user)->Release(); }

// The object whose sink this thread is calling, and how deep.
thread_local const btkCommObjectImpl* comm_sink_object = nullptr;
thread_local int comm_sink_depth = 0;

class CommLocked {
 public:
  explicit CommLocked(btkCommObjectImpl* o) : o_(o) { o_->Lock(); }
  ~CommLocked() { o_->Unlock(); }
  CommLocked(const CommLocked&) = delete;
  CommLocked& operator=(const CommLocked&) = delete;

 private:
  btkCommObjectImpl* o_;
};

}  // namespace

// ---- the shared part ---------------------------------------------------------

btkCommObjectImpl::btkCommObjectImpl(void* owner, const char* name, int initial_state)
    : state_(initial_state), owner_(owner), name_(name != nullptr && *name != 0 ? name : "non-specified") {
  InitializeCriticalSectionAndSpinCount(&lock_, 500);
}

btkCommObjectImpl::~btkCommObjectImpl() {
  ReleaseHandler();
  DeleteCriticalSection(&lock_);
}

const char* btkCommObjectImpl::StateName() const {
  switch (state_) {
    case -3: return "NOT_STARTED";
    case -2: return "FINISHED";
    case -1: return "ERROR";
    case 0: return "EXPIRED";
    case 1: return IsLink() ? "CLOSING" : "SUCCEEDED";
    case 2: return "IN_PROGRESS";
    case 3: return PendingName();
    default: return "BOGUS";
  }
}

bool btkCommObjectImpl::CreateEventHandler(btkEvBaseHandler**) { return false; }
btkEvBaseHandler* btkCommObjectImpl::GetEventHandler() { return nullptr; }
void btkCommObjectImpl::DetachEventHandler() {}

int btkCommObjectImpl::OnEvent(int flags, uint32_t code_low, uint32_t code_high, void* arg) {
  if ((flags & BTK_EV_RUN_TIMEOUT) != 0) {
    CommLocked l(this);
    Expire(arg);
  }
  if ((flags & BTK_EV_RUN_ERROR) != 0) {
    CommLocked l(this);
    Fail(arg);
  }
  if ((flags & (BTK_EV_RUN_SIGNALLED | BTK_EV_RUN_TIMEOUT | BTK_EV_RUN_ERROR)) == 0) return 0;
  if (code_high != 0) return 0;
  switch (code_low) {
    case BTK_COMM_EV_EXPIRED:
      OnExpiredEvent(arg);
      return 1;
    case BTK_COMM_EV_FAILED:
      OnFailedEvent(arg);
      return 1;
    case BTK_COMM_EV_FINISHED:
      OnFinishedEvent(arg);
      return 1;
    default:
      return DispatchOwn(code_low, arg) ? 1 : 0;
  }
}

void btkCommObjectImpl::Finish(void* arg) {
  CommLocked l(this);
  if (state_ < -1) return;
  state_ = BTK_COMM_FINISHED;
  if (CanFinish()) PostFinished(arg);
}

void btkCommObjectImpl::Expire(void* arg) {
  CommLocked l(this);
  if (state_ < 1) return;
  state_ = BTK_COMM_EXPIRED;
  if (CanExpire()) PostExpired(arg);
}

void btkCommObjectImpl::Fail(void* arg) {
  CommLocked l(this);
  if (state_ < FailFloor()) return;
  state_ = BTK_COMM_ERROR;
  if (CanFail()) PostFailed(arg);
}

bool btkCommObjectImpl::Post(uint32_t code, void* arg) {
  if (handler_ == nullptr) return false;
  AddRef();  // the message's, dropped when it goes
  if (!btkEvPost(handler_.load(), nullptr, code, 0, arg, comm_release_source, BTK_EV_MSG_ALWAYS_DESTROY, this)) {
    Release();
    return false;
  }
  return true;
}

void btkCommObjectImpl::PostFinished(void* arg) {
  if (handler_ == nullptr) Finished();
  else Post(BTK_COMM_EV_FINISHED, arg);
}

void btkCommObjectImpl::PostExpired(void* arg) {
  if (handler_ == nullptr) Expired();
  else Post(BTK_COMM_EV_EXPIRED, arg);
}

void btkCommObjectImpl::PostFailed(void* arg) {
  if (handler_ == nullptr) Failed(arg);
  else Post(BTK_COMM_EV_FAILED, arg);
}

void btkCommObjectImpl::OnFinishedEvent(void* arg) {
  KeepAlive();
  {
    SinkCall call(this);
    NotifyFinished(arg);
  }
  CommLocked l(this);
  Finished();
}

void btkCommObjectImpl::OnExpiredEvent(void* arg) {
  {
    SinkCall call(this);
    NotifyExpired(arg);
  }
  CommLocked l(this);
  Expired();
}

void btkCommObjectImpl::OnFailedEvent(void* arg) {
  {
    SinkCall call(this);
    NotifyFailed(arg);
  }
  CommLocked l(this);
  Failed(arg);
}

void btkCommObjectImpl::ReleaseHandler() {
  btkEvHandler* h = handler_.load();
  if (h == nullptr) return;
  handler_ = nullptr;
  if (handler_mode_ == -1) {
    Unsubscribe(h);
  } else {
    btkEvStop(h);
  }
  h->Release();
}

void btkCommObjectImpl::Finished() {
  ReleaseHandler();
  DetachEventHandler();
}

// A finished object stays 10 s, so that late messages and callers still find it.
void btkCommObjectImpl::KeepAlive() {
  btkEvTimer* timer = nullptr;
  if (!btkEvTimerCreate(&timer, nullptr, comm_keep_alive_done, this, comm_release_kept, 1)) return;
  AddRef();  // the timer's user data
  btkTimeVal ten{10, 0};
  btkEvStart(timer, &ten, false);
  timer->Release();
}

bool btkCommObjectImpl::Subscribe(btkEvHandler* handler) {
  return btkEvFilterAdd(handler, BTK_COMM_EV_PENDING, BTK_COMM_EV_FINISHED, this, subscribed_filter, nullptr,
                        nullptr) == 0;
}

void btkCommObjectImpl::Unsubscribe(btkEvHandler* handler) {
  btkEvFilterRemove(handler, BTK_COMM_EV_PENDING, BTK_COMM_EV_FINISHED, this);
}

void btkCommObjectImpl::Use() {
  if (activations_++ == 0) Activate();
}

void btkCommObjectImpl::Unuse() {
  if (activations_ > 0 && --activations_ == 0) Deactivate();
}

btkCommObjectImpl::SinkCall::SinkCall(btkCommObjectImpl* object)
    : object_(object), outer_(comm_sink_object), outer_depth_(comm_sink_depth) {
  object_->sink_calls_.fetch_add(1);
  comm_sink_depth = comm_sink_object == object ? comm_sink_depth + 1 : 1;
  comm_sink_object = object;
}

btkCommObjectImpl::SinkCall::~SinkCall() {
  comm_sink_object = outer_;
  comm_sink_depth = outer_depth_;
  object_->sink_calls_.fetch_sub(1);
}

bool btkCommObjectImpl::SetSink(btkCommEventSink* sink, bool asynchronous, btkEvHandler** handler) {
  if (sink == nullptr && handler == nullptr) return false;
  // Calls already under way on other threads finish before a sink removed or
  // replaced is let go, so that the caller may free it; this thread's own
  // (a sink removing itself) go on.
  auto wait_for_calls = [this] {
    const int own = comm_sink_object == this ? comm_sink_depth : 0;
    while (sink_calls_.load() > own) std::this_thread::yield();
  };
  if (sink == nullptr) {
    {
      CommLocked l(this);
      if (sink_ == nullptr) return true;
      Deactivate();
      ReleaseHandler();
      DetachEventHandler();
      sink_ = nullptr;
    }
    wait_for_calls();
    return true;
  }
  btkCommEventSink* replaced = nullptr;
  const bool set = [&] {
    btkEvHandler* given = handler != nullptr ? *handler : nullptr;
    CommLocked l(this);
    btkCommEventSink* old = sink_;
    bool had_sink = old != nullptr;
    if (given != nullptr && given == handler_) {
      sink_ = sink;
      replaced = old;
      return true;
    }
    if (had_sink) ReleaseHandler();
    bool created = false;
    if (given != nullptr) {
      if (!Subscribe(given)) {
        if (had_sink) Deactivate();
        return false;
      }
      given->AddRef();
      handler_ = given;
      handler_mode_ = -1;
    } else {
      btkEvHandler* own = nullptr;
      // Notices run on the job pool once it runs: a thread started for each
      // notice cost more than the notice, and threads come from the pool.
      if (!btkEvHandlerCreate(&own, sink_handler_callback, nullptr, nullptr, btkEvModeOption(btk_mtp_dispatch_mode()),
                              asynchronous))
        return false;
      handler_ = own;
      handler_mode_ = asynchronous ? 1 : 0;
      created = true;
    }
    sink_ = sink;
    replaced = old;
    if (given == nullptr || (created && asynchronous)) btkEvStartDefault(handler_.load());
    if (created && handler != nullptr) {
      handler_.load()->AddRef();
      *handler = handler_.load();
    }
    if (!had_sink) Use();
    return true;
  }();
  if (replaced != nullptr && replaced != sink) wait_for_calls();
  return set;
}

// ---- instantiators -----------------------------------------------------------

int btkCLInstantiatorImpl::Start(const btkTimeVal* timeout, bool absolute) {
  CommLocked l(this);
  if (State() != BTK_COMM_NOT_STARTED) return State() >= BTK_COMM_IN_PROGRESS ? 162 : 1;
  SetState(BTK_COMM_IN_PROGRESS);
  has_timeout_ = timeout != nullptr;
  if (timeout != nullptr) timeout_ = *timeout;
  timeout_absolute_ = absolute;
  int status = DoStart();
  if (status != 0) {
    Fail(nullptr);
    return status;
  }
  Use();
  return 0;
}

int btkCLInstantiatorImpl::Cancel() {
  CommLocked l(this);
  if (State() < 0) return 1;
  bool fail = OnExpire();
  if (fail) Fail(nullptr);
  else AfterExpiry();
  return fail ? 1 : 0;
}

void btkCLInstantiatorImpl::LockedPend(void* arg) {
  CommLocked l(this);
  Pend(arg);
}

void btkCLInstantiatorImpl::Pend(void* arg) {
  CommLocked l(this);
  if (State() != BTK_COMM_IN_PROGRESS) return;
  SetState(BTK_COMM_PENDING);
  if (CanPend()) PostPending(arg);
}

void btkCLInstantiatorImpl::PostPending(void* arg) {
  if (Handler() == nullptr) Pending();
  else Post(BTK_COMM_EV_PENDING, arg);
}

void btkCLInstantiatorImpl::OnPendingEvent(void* arg) {
  {
    SinkCall call(this);
    NotifyPending(arg);
  }
  CommLocked l(this);
  Pending();
}

void btkCLInstantiatorImpl::Pending() {
  if (State() == BTK_COMM_IN_PROGRESS) Use();
}

void btkCLInstantiatorImpl::HandedOut() { Finish(nullptr); }
void btkCLInstantiatorImpl::AfterExpiry() { Finish(nullptr); }

void btkCLInstantiatorImpl::Expired() {
  if (State() != BTK_COMM_EXPIRED && State() != BTK_COMM_IN_PROGRESS) return;
  SetState(BTK_COMM_EXPIRED);
  if (OnExpire()) Fail(nullptr);
  else AfterExpiry();
}

void btkCLInstantiatorImpl::Failed(void*) {
  if (State() == BTK_COMM_NOT_STARTED) SetState(BTK_COMM_ERROR);
  if (State() == BTK_COMM_ERROR) Finish(nullptr);
}

bool btkCLInstantiatorImpl::DispatchOwn(uint32_t code, void* arg) {
  if (code != BTK_COMM_EV_PENDING) return false;
  OnPendingEvent(arg);
  return true;
}

void btkConnectorImpl::NotifyPending(void*) {
  if (auto* sink = ConnectorSink()) sink->OnPending(this);
}
void btkConnectorImpl::NotifyExpired(void*) {
  if (auto* sink = ConnectorSink()) sink->OnExpired(this);
}
void btkConnectorImpl::NotifyFailed(void*) {
  if (auto* sink = ConnectorSink()) sink->OnFailed(this);
}
void btkConnectorImpl::NotifyFinished(void*) {
  if (auto* sink = ConnectorSink()) sink->OnFinished(this);
}

bool btkAcceptorImpl::AcceptQuery(void*) {
  SinkCall call(this);
  EventSink* sink = AcceptorSink();
  return sink == nullptr || sink->OnAcceptQuery(this);
}
int btkAcceptorImpl::GetListenerObject(btkCommEndpoint** out) {
  if (out == nullptr || *out != nullptr) return BTK_MTP_E_NULL;
  CommLocked l(this);
  if (!HasListener()) return BTK_E_NOT_INITIALIZED;
  btkCommEndpoint* given = ListenerObject();
  if (given == nullptr) return BTK_MTP_E_NO_MEMORY;
  *out = given;
  return 0;
}

void btkAcceptorImpl::NotifyPending(void*) {
  if (auto* sink = AcceptorSink()) sink->OnPending(this);
}
void btkAcceptorImpl::NotifyExpired(void*) {
  if (auto* sink = AcceptorSink()) sink->OnExpired(this);
}
void btkAcceptorImpl::NotifyFailed(void*) {
  if (auto* sink = AcceptorSink()) sink->OnFailed(this);
}
void btkAcceptorImpl::NotifyFinished(void*) {
  if (auto* sink = AcceptorSink()) sink->OnFinished(this);
}

// ---- links -------------------------------------------------------------------

void btkLinkImpl::InputReady(void* arg, bool direct) {
  CommLocked l(this);
  if (State() < 0) return;
  SetState(BTK_COMM_PENDING);
  if (CanInput()) PostInput(arg, direct);
}

void btkLinkImpl::OutputReady(void* arg) {
  CommLocked l(this);
  if (State() >= 0 && CanOutput()) PostOutput(arg);
}

void btkLinkImpl::Closing(void* arg) {
  CommLocked l(this);
  if (State() < 0) return;
  SetState(BTK_COMM_SUCCEEDED);
  if (CanClose()) PostClosing(arg);
}

void btkLinkImpl::PostInput(void* arg, bool direct) {
  if (Handler() == nullptr) {
    Input();
    return;
  }
  if (direct && HandlerMode() == 1) {
    // The handler's own thread would only call back here: no hop.
    Unlock();
    OnInputEvent(arg);
    Lock();
    return;
  }
  Post(BTK_COMM_EV_INPUT, arg);
}

void btkLinkImpl::PostOutput(void* arg) {
  if (Handler() == nullptr) Output(arg);
  else Post(BTK_COMM_EV_OUTPUT, arg);
}

void btkLinkImpl::PostClosing(void* arg) {
  if (Handler() == nullptr) Closed(arg);
  else Post(BTK_COMM_EV_CLOSING, arg);
}

void btkLinkImpl::OnInputEvent(void* arg) {
  {
    SinkCall call(this);
    NotifyInput(arg);
  }
  CommLocked l(this);
  Input();
}

void btkLinkImpl::OnInputEvents(size_t n) {
  // One sink call spans the run: its count is shared with the user's
  // thread, and two updates of it a notice cost more than the notice.
  SinkCall call(this);
  for (; n > 0; --n) {
    NotifyInput(nullptr);
    CommLocked l(this);
    Input();
  }
}

void btkLinkImpl::OnOutputEvent(void* arg) {
  {
    SinkCall call(this);
    NotifyOutput(arg);
  }
  CommLocked l(this);
  Output(arg);
}

void btkLinkImpl::OnClosingEvent(void* arg) {
  {
    SinkCall call(this);
    NotifyClosing(arg);
  }
  CommLocked l(this);
  Closed(arg);
}

void btkLinkImpl::Input() {
  // The announced input is the user's now: the link listens again.
  if (State() == BTK_COMM_PENDING) SetState(BTK_COMM_IN_PROGRESS);
  if (State() == BTK_COMM_SUCCEEDED || State() == BTK_COMM_IN_PROGRESS) Use();
}

void btkLinkImpl::Closed(void* arg) {
  if (State() != BTK_COMM_FINISHED) Shutdown(arg, true);
}

int btkLinkImpl::Status() const {
  switch (State()) {
    case -3:
    case -2: return BTK_E_NOT_CONNECTED;
    case -1: return BTK_E_ERROR;
    case 0: return BTK_E_TIMEDOUT;
    default: return 0;
  }
}

int btkLinkImpl::Close() {
  CommLocked l(this);
  int status = Status();
  if (status == 131 || (status == 0 && State() != BTK_COMM_SUCCEEDED)) {
    SetState(BTK_COMM_SUCCEEDED);
    Shutdown(nullptr, true);
  }
  return status;
}

void btkLinkImpl::Shutdown(void* arg, bool quiet) {
  if (DoShutdown() == 0) FinishUnlessFinished(arg);
  else if (!quiet) Fail(arg);
}

void btkLinkImpl::FinishUnlessFinished(void* arg) {
  if (State() != BTK_COMM_FINISHED) Finish(arg);
}

void btkLinkImpl::Failed(void* arg) {
  if (State() == BTK_COMM_ERROR) Shutdown(arg, true);
}

bool btkLinkImpl::DispatchOwn(uint32_t code, void* arg) {
  switch (code) {
    case BTK_COMM_EV_CLOSING:
      OnClosingEvent(arg);
      return true;
    case BTK_COMM_EV_INPUT:
      OnInputEvent(arg);
      return true;
    case BTK_COMM_EV_OUTPUT:
      OnOutputEvent(arg);
      return true;
    default:
      return false;
  }
}

int btkConnectionImpl::OpenOutputStream(OStream** out, bool sideband, const char* name, btkString* request,
                                        bool notify_when_sent, int notify_word) {
  if (out == nullptr) return BTK_MTP_E_NULL;
  return OpenRawOutputStream(out, sideband, name, request, notify_when_sent, notify_word);
}

int btkConnectionImpl::Send(btkIStream* source, int64_t length, bool sideband, const char* name,
                            btkString* request) {
  if (source == nullptr) return BTK_MTP_E_NULL;
  return SendRaw(source, length, sideband, name, request);
}

int btkConnectionImpl::OpenInputStream(btkIStream** out, const char* name, const char* request) {
  if (out == nullptr) return BTK_MTP_E_NULL;
  btkIStream* stream = nullptr;
  const int opened = OpenRawInputStream(&stream, name, request);
  if (opened != 0) return opened;
  int veto = InputStreamVeto(stream);
  if (veto == 0) {
    SinkCall call(this);
    if (EventSink* sink = ConnectionSink()) veto = sink->OnInputStream(this, stream);
  }
  if (veto != 0) {
    CloseRawInputStream(stream);
    return veto;
  }
  *out = stream;
  return 0;
}

int btkConnectionImpl::SetInputCountdown(int count) {
  if (count <= 0) return BTK_MTP_E_NULL;
  countdown_.store(count);
  return 0;
}

int btkConnectionImpl::OpenRawOutputStream(OStream**, bool, const char*, btkString*, bool, int) { return BTK_E_UNSUPPORTED; }
int btkConnectionImpl::SendRaw(btkIStream*, int64_t, bool, const char*, btkString*) { return BTK_E_UNSUPPORTED; }
int btkConnectionImpl::OpenRawInputStream(btkIStream**, const char*, const char*) { return BTK_E_UNSUPPORTED; }

void btkConnectionImpl::NotifyInput(void* arg) {
  if (auto* sink = ConnectionSink()) sink->OnInput(this, arg);
}
void btkConnectionImpl::NotifyOutput(void* arg) {
  if (auto* sink = ConnectionSink()) sink->OnOutput(this, arg);
}
void btkConnectionImpl::NotifyClosing(void*) {
  if (auto* sink = ConnectionSink()) sink->OnClosing(this);
}
void btkConnectionImpl::NotifyFailed(void*) {
  if (auto* sink = ConnectionSink()) sink->OnFailed(this);
}
void btkConnectionImpl::NotifyFinished(void*) {
  if (auto* sink = ConnectionSink()) sink->OnFinished(this);
}
