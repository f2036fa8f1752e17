// The socket link's entry side: the "net" transport, connection points, and
// the acceptor and connector whose 30 ms polls look for a waiting client or
// a finished connect without blocking.
#include "srcmsgtpimpl/socktransport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <new>

#include "asyncore/asyncore.h"
#include "asyncore/btkevbus.h"
#include "asyncore/btkevent.h"
#include "asyncore/btkmsgtp.h"
#include "baselib/btksockstream.h"
#include "baselib/btkstring.h"
#include "baselib/btkurl.h"
#include "baselib/sysinfo.h"
#include "baselib/timeval.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "rtlcore/status.h"
#include "srcmsgtpimpl/sockconn.h"

namespace {

// Registers a "net" transport from a static object and turns sockets into links for both sides of
// a connection. An acceptor or connector is built from address text, and its start arms a
// repeating timer whose callback is Poll. When Poll finds a client or a finished connect, it gives
// up its use of the polling and makes the object pending; MakeConnection then moves the socket
// into a new btkSockConnection. The timer and the bus handler each hold a use of their object, and
// the object holds them, so DetachEventHandler has to break that ring before the object can go.
const btkTimeVal kPollPeriod{0, 30000};

// The first ":"-field as host and the second as port (0 when not a number).
void split_host_port(const char* text, btkString& host, int& port) {
  std::string s = text;
  size_t colon = s.find(':');
  host = btkString(s.substr(0, colon).c_str());
  port = 0;
  if (colon == std::string::npos) return;
  std::string rest = s.substr(colon + 1);
  size_t next = rest.find(':');
  if (next != std::string::npos) rest = rest.substr(0, next);
  char* end = nullptr;
  long value = std::strtol(rest.c_str(), &end, 10);
  // Digits followed by other characters still count, so "80ab" gives 80. A value out of range,
  // such as 70000, leaves the port at 0.
  if (end != rest.c_str() && value >= 0 && value <= 65535) port = static_cast<int>(value);
}

// The message code is 64 bits wide and carries two words: OnEvent gets the low half first and the
// high half second.
void sock_bus_message(btkEvHandler*, int flags, btkEvMessage* m, void* user) {
  static_cast<btkCommObjectImpl*>(user)->OnEvent(flags, static_cast<uint32_t>(m->code),
                                                 static_cast<uint32_t>(m->code >> 32), m->user);
}

// Runs when a handler's user data is dropped and gives back the use that was taken with AddRef
// when the timer or bus handler was made.
void sock_release_object(void* user) { static_cast<btkCommObjectImpl*>(user)->Release(); }

void acceptor_poll(btkEvBaseHandler*, int, void* user) { static_cast<btkSockAcceptor*>(user)->Poll(); }
void connector_poll(btkEvBaseHandler*, int, void* user) { static_cast<btkSockConnector*>(user)->Poll(); }

// "%s:%d" of host and port, behind the prefix.
btkString host_port_text(const char* prefix, const char* host, int port) {
  char text[512];
  snprintf(text, sizeof text, "%s%s:%d", prefix, host, port);
  return btkString(text);
}

btkTimeVal time_now() {
  uint32_t now[2] = {0, 0};
  btk_gettimeofday(now);
  return btkTimeVal{static_cast<int32_t>(now[0]), static_cast<int32_t>(now[1])};
}

// The owner word is a number carried in a pointer and is never dereferenced. The low two bits are
// the mode, so a word of 1 gives 1 and a word of 7 gives 3.
int owner_mode(void* owner) { return static_cast<int>(reinterpret_cast<intptr_t>(owner)) & 3; }

// Its constructor registers the scheme during static initialization, before main, and its
// destructor takes the registration out again at exit.
btkSockTransport g_sock_transport;

}  // namespace

// ---- connection points -------------------------------------------------------

btkSockConnectionPoint::btkSockConnectionPoint(const btkNetAddress& address) : resolved_(true), address_(address) {
  url_ = host_port_text("net://", address_.Host().Text(), address_.Port());
}

btkSockConnectionPoint::btkSockConnectionPoint(const char* url) { url_ = url; }

btkSockConnectionPoint::btkSockConnectionPoint(btkSockConnectionPoint& other) : resolved_(other.resolved_) {
  url_ = other.url_;
  port_ = other.port_;
  kind_ = other.kind_;
  // A resolved copy takes over the port only and names its host as localhost. An unresolved one
  // copies just the url and works out its own address on the first AddressText call.
  if (resolved_) address_ = btkNetAddress(other.address_.Port(), "localhost");
}

btkString btkSockConnectionPoint::AddressText() {
  if (!resolved_) {
    btkString scheme, host, path;
    int port = 0;
    // A url that doesn't parse still resolves, to port 0, and resolved_ keeps it from being parsed
    // again. The parsed host is not used: the address is localhost with the url's port.
    if (!btk_url_parse(url_, scheme, host, port, path)) port = 0;
    address_ = btkNetAddress(port, "localhost");
    resolved_ = true;
  }
  return host_port_text("", address_.Host().Text(), address_.Port());
}

btkSockConnectionPoint* btkSockConnectionPoint::Clone() { return new btkSockConnectionPoint(*this); }

// ---- the transport -----------------------------------------------------------

btkSockTransport::btkSockTransport() {
  // Manual reset and initially unset: once signalled, it lets through every later wait as well.
  start_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  btkRegisterTransport(&id_, this, "net", 2, 1, 5);
}

btkSockTransport::~btkSockTransport() {
  btkUnregisterTransport(id_);
  if (sink_ != nullptr) sink_->Release();
  if (start_event_ != nullptr) CloseHandle(start_event_);
}

btkSockTransport* btkSockTransportGet() { return &g_sock_transport; }

// Starts the transport once; a second call gets BTK_E_FINISHED. With a sink the call does not
// block, and completion goes to the sink. Without one it waits up to 30 seconds for start_event_.
int btkSockTransport::StartTransport(btkCommStartSink* sink, void* word1, void* word2) {
  btkEvBus* bus = btkEvBusGet();
  if (bus == nullptr) return BTK_E_ERROR;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (started_) return BTK_E_FINISHED;
    // This use is kept in sink_ until the transport is destroyed.
    if (sink != nullptr) sink->AddRef();
    sink_ = sink;
    words_[0] = word1;
    words_[1] = word2;
    started_ = true;
    // Posted under the lock, after the sink and both words are stored, so another thread that
    // takes the lock sees the complete start data.
    if (!bus->Post(BTK_SOCK_BUS_CODE, 0, nullptr, nullptr, this, (1u << 27) | (1u << 28))) return BTK_MTP_E_NO_MEMORY;
  }
  // Whoever brings the count to zero reports the completion. If that is this call, nothing is left
  // to wait for, so the sink is told directly or 0 is returned at once.
  if (pending_.fetch_sub(1) - 1 == 0) {
    if (sink == nullptr) return 0;
    return sink->Completed(0, word1, word2) ? 0 : BTK_MTP_E_NO_MEMORY;
  }
  if (sink != nullptr) return 0;
  DWORD waited = WaitForSingleObject(start_event_, 30000);
  return waited == WAIT_OBJECT_0 ? 0 : BTK_E_TIMEDOUT;
}

btkString btkSockTransport::AddressOf(const btkString& url) {
  btkString scheme, host, user, password, path;
  int port = -1;
  btk_url_split(url, scheme, host, port, user, password, path);
  return host_port_text("", host.Text(), port);
}

btkString btkSockTransport::MakeUrl(const char* address) {
  return btkString("net://") + (address != nullptr ? address : "");
}

int btkSockTransport::CreateEndpoint(btkCommEndpoint** slot, const char* text) {
  if (slot == nullptr || text == nullptr) return BTK_MTP_E_NULL;
  // An endpoint already in the slot is released, so the slot must hold null or a use that the
  // caller owns.
  if (*slot != nullptr) (*slot)->Release();
  *slot = nullptr;
  // A url gives its host and port.
  if (std::strncmp(text, "net://", 6) == 0) text += 6;
  auto* point = new btkSockConnectionPoint(btkNetAddress(text));
  if (point == nullptr) return BTK_MTP_E_NO_MEMORY;
  *slot = point;
  return 0;
}

int btkSockTransport::CreateAcceptor(btkAcceptorImpl** out, const char* text, void* owner) {
  btkString host("127.0.0.1");
  int port = 0;
  if (text != nullptr) split_host_port(text, host, port);
  auto* a = new btkSockAcceptor(owner);
  if (a == nullptr) return BTK_MTP_E_NO_MEMORY;
  // An empty host listens on every address.
  if (!a->Listen(port, host.Text()[0] != 0 ? host.Text() : nullptr)) {
    a->Release();
    return BTK_E_PORT_IN_USE;
  }
  btkNetAddress local;
  // Read back from the listening socket rather than taken from the text, because the requested
  // port may have been 0.
  local.SetPort(a->Port());
  a->local_ = new btkSockConnectionPoint(local);
  *out = a;
  return 0;
}

int btkSockTransport::CreateConnector(btkConnectorImpl** out, const char* text, void* owner) {
  btkString host;
  int port = 0;
  split_host_port(text, host, port);
  auto* c = new btkSockConnector(owner, port);
  if (c == nullptr) return BTK_MTP_E_NO_MEMORY;
  *out = c;
  return 0;
}

// ---- bus handlers --------------------------------------------------------------

btkEvHandler* btk_sock_bus_handler(btkCommObjectImpl* object) {
  // Without a bus the result is null. The constructors store it as it is, and the failure surfaces
  // later, when DoStart returns BTK_E_NOT_INITIALIZED.
  btkEvBus* bus = btkEvBusGet();
  if (bus == nullptr) return nullptr;
  btkEvHandler* h = nullptr;
  if (!btkEvHandlerCreate(&h, sock_bus_message, object, sock_release_object, btkEvModeOption(1), true))
    return nullptr;
  object->AddRef();  // dropped with the handler's user data
  if (!bus->Subscribe(h, BTK_SOCK_BUS_CODE, 0, btkSockTransportGet(), -1, nullptr)) {
    h->Release();
    return nullptr;
  }
  return h;
}

void btk_sock_bus_handler_drop(btkEvHandler*& handler) {
  if (handler == nullptr) return;
  btkEvHandler* h = handler;
  // The member is cleared before the handler is released, because that release can drop the last
  // use of the object the member lives in. Nothing may touch the reference after it. A second call
  // finds null and does nothing.
  handler = nullptr;
  btkEvStop(h);
  if (btkEvBus* bus = btkEvBusGet()) bus->Unsubscribe(h, BTK_SOCK_BUS_CODE, 0, btkSockTransportGet());
  h->Release();
}

namespace {

// The event handlers of an acceptor or a connector: its polling timer, made
// once (the timer's user data holds a use of the object), and its bus
// handler, started.
template <class T>
bool sock_poll_start(T* self, btkEvTimer*& timer, btkEvHandler* bus, btkEvTimerCallback poll,
                     btkEvBaseHandler** out) {
  if (bus == nullptr) return false;
  if (timer == nullptr) {
    if (!btkEvTimerCreate(&timer, &kPollPeriod, poll, self, sock_release_object, owner_mode(self->Owner())))
      return false;
    // Taken only once the timer exists, so a failed creation leaves the use count as it was.
    self->AddRef();
  }
  if (out != nullptr) {
    // The caller gets a use of its own and must release it, unlike with GetEventHandler, which
    // returns the bare pointer.
    timer->AddRef();
    *out = timer;
  }
  btkEvStartDefault(bus);
  return true;
}

// Undoes sock_poll_start. The timer goes first: the bus handler still holds its use of the object
// then, which keeps the bus reference valid for the last step.
void sock_poll_stop(btkEvTimer*& timer, btkEvHandler*& bus) {
  if (timer != nullptr) {
    btkEvTimer* t = timer;
    timer = nullptr;
    btkEvStop(t);
    t->Release();
  }
  btk_sock_bus_handler_drop(bus);
}

}  // namespace

// ---- the acceptor --------------------------------------------------------------

btkSockAcceptor::btkSockAcceptor(void* owner) : btkAcceptorImpl(owner) { bus_handler_ = btk_sock_bus_handler(this); }

btkSockAcceptor::~btkSockAcceptor() {
  if (local_ != nullptr) local_->Release();
}

bool btkSockAcceptor::CreateEventHandler(btkEvBaseHandler** out) {
  return sock_poll_start(this, timer_, bus_handler_, acceptor_poll, out);
}

btkEvBaseHandler* btkSockAcceptor::GetEventHandler() { return timer_; }

void btkSockAcceptor::DetachEventHandler() { sock_poll_stop(timer_, bus_handler_); }

int btkSockAcceptor::DoStart() {
  // The owner may have created the handler already; otherwise it is made here. The second check
  // also catches a bus handler that has been dropped.
  if (timer_ == nullptr && !CreateEventHandler(nullptr)) return BTK_E_NOT_INITIALIZED;
  if (timer_ == nullptr || bus_handler_ == nullptr) return BTK_E_NOT_INITIALIZED;
  // A sink set before the start activated the acceptor without a timer.
  if (Activations() > 0) Activate();
  return 0;
}

bool btkSockAcceptor::OnExpire() {
  if (timer_ != nullptr) btkEvStop(timer_);
  return false;
}

void btkSockAcceptor::Activate() {
  if (timer_ == nullptr) return;
  btkTimeVal now = time_now();
  btkEvStart(timer_, &now, true);
}

void btkSockAcceptor::Deactivate() {
  if (timer_ != nullptr) btkEvStop(timer_);
}

btkCommEndpoint* btkSockAcceptor::ListenerObject() {
  if (local_ == nullptr) return nullptr;
  local_->AddRef();
  return local_;
}

void btkSockAcceptor::Poll() {
  Lock();
  btkTimeVal zero{0, 0};
  // The zero time-out makes this a mere look at the listening socket, so the dispatch thread is
  // not held up when nobody is waiting.
  if (State() > 0 && server_.WaitForClient(&zero)) {
    // The use is given up before the sink is asked, so polling doesn't go on for a client that is
    // already being handled. HandedOut takes a use again for the next one.
    Unuse();
    if (AcceptQuery(nullptr)) Pend(nullptr);
  }
  Unlock();
}

int btkSockAcceptor::MakeConnection(btkLinkImpl** out) {
  auto* c = new btkSockConnection(Owner());
  if (c == nullptr) return BTK_MTP_E_NO_MEMORY;
  // Accepting doesn't wait either. If the client has gone since the poll, the half-built
  // connection is released and *out stays untouched.
  if (!server_.AcceptStream(c->Stream(), btkTimeVal{0, 0})) {
    c->Release();
    return BTK_E_NOT_CONNECTED;
  }
  c->AfterAttach();
  *out = c;
  return 0;
}

void btkSockAcceptor::HandedOut() {
  Lock();
  // The state test keeps a late hand-out from bringing an acceptor in a lower state back to
  // IN_PROGRESS.
  if (State() >= BTK_COMM_IN_PROGRESS) {
    SetState(BTK_COMM_IN_PROGRESS);
    // Handed out after the pending step (from another thread, later): the
    // polls gave up their uses by then, so the next client is looked for here.
    if (Activations() == 0) Use();
  }
  Unlock();
}

// ---- the connector -------------------------------------------------------------

btkSockConnector::btkSockConnector(void* owner, int port)
    : btkConnectorImpl(owner), remote_(port, "127.0.0.1"), socket_(new btkNBStreamSocket) {
  bus_handler_ = btk_sock_bus_handler(this);
}

// Frees a socket that was never handed over. After MakeConnection the pointer is null and the
// delete does nothing.
btkSockConnector::~btkSockConnector() { delete socket_; }

bool btkSockConnector::CreateEventHandler(btkEvBaseHandler** out) {
  return sock_poll_start(this, timer_, bus_handler_, connector_poll, out);
}

btkEvBaseHandler* btkSockConnector::GetEventHandler() { return timer_; }

void btkSockConnector::DetachEventHandler() { sock_poll_stop(timer_, bus_handler_); }

int btkSockConnector::DoStart() {
  if (timer_ == nullptr && !CreateEventHandler(nullptr)) return BTK_E_NOT_INITIALIZED;
  // The socket is gone once a connection has been made from it, so a connector can't be started
  // again after that.
  if (timer_ == nullptr || bus_handler_ == nullptr || socket_ == nullptr) return BTK_E_NOT_INITIALIZED;
  // The connect is begun before the timer is armed, so that the polls have an attempt to test.
  if (!socket_->StartConnect(remote_.Host().Text(), remote_.Port())) return BTK_E_ERROR;
  if (Activations() > 0) Activate();
  return 0;
}

bool btkSockConnector::OnExpire() {
  Unuse();
  // Non-blocking mode serves only the polled connect, so it is switched off when the attempt ends.
  if (socket_ != nullptr && socket_->NonBlocking()) socket_->SetNonBlocking(false);
  return false;
}

void btkSockConnector::Activate() {
  if (timer_ == nullptr) return;
  btkTimeVal now = time_now();
  btkEvStart(timer_, &now, true);
}

void btkSockConnector::Poll() {
  Lock();
  if (State() > 0 && socket_ != nullptr && socket_->IsConnected(btkTimeVal{0, 0})) {
    // One connector yields one connection, so this use is not taken again as it is for an
    // acceptor.
    Unuse();
    Pend(nullptr);
  }
  Unlock();
}

int btkSockConnector::MakeConnection(btkLinkImpl** out) {
  // The lock covers both the test and the hand-over, so two callers can't take the same socket;
  // the later one gets BTK_E_NOT_CONNECTED. Each return path has to unlock by hand.
  Lock();
  if (socket_ == nullptr) {
    Unlock();
    return BTK_E_NOT_CONNECTED;
  }
  auto* c = new btkSockConnection(Owner());
  if (c == nullptr) {
    Unlock();
    return BTK_MTP_E_NO_MEMORY;
  }
  if (socket_->NonBlocking()) socket_->SetNonBlocking(false);
  c->Stream().Attach(socket_);
  // The stream has the socket now. Leaving the pointer set would let the destructor delete it
  // under the new connection.
  socket_ = nullptr;
  c->AfterAttach();
  *out = c;
  Unlock();
  return 0;
}
