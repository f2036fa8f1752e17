// Virtual connections: V-connectors and V-acceptors within the process,
// and two real processes whose T-channel loses its socket connection and
// is recovered while a virtual connection carries messages.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "asyncore/btkmsgtchannel.h"
#include "asyncore/btksocktp.h"
#include "plat/thread.h"
#include "plat/winsock.h"
#include "rtlcore/rtlcore.h"
#include "srcmsgtpimpl/mtptchannel.h"
#include "srcmsgtpimpl/mtpvchannel.h"
#include "srcmsgtpimpl/mtpvconn.h"
#include "srcmsgtpimpl/socktransport.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/eventually.h"
#include "testkit/fatal.h"

#include "envelope_support.h"

namespace {

void* const kVcOwnThreads = reinterpret_cast<void*>(intptr_t{1});

// Breaks the link under a connection: the socket is read under the
// connection's lock, which its closing takes too, so that the thread checker
// sees the order. shutdown's result.
int vc_break_link(btkSockConnection* connection) {
  connection->Lock();
  const auto socket = static_cast<SOCKET>(connection->Stream().Socket()->Handle());
  const int shut = winsock::shutdown(socket, SD_BOTH);
  connection->Unlock();
  return shut;
}

btkMsgPeer* vc_peer(const char* endpoint, const char* instance) {
  btkMsgPeer* p = nullptr;
  EXPECT_EQ(btkMsgTransport::Get()->CreatePeer(&p, endpoint, instance, "dev"), 0);
  return p;
}

// Message i: its number in the first four bytes, then a pattern; every
// 50th is larger than the jumbo size and travels over a side-band stream.
std::string vc_payload(uint32_t i) {
  const size_t jumbo = BTK_MTP_JUMBO_MSG_SIZE > 0 ? static_cast<size_t>(BTK_MTP_JUMBO_MSG_SIZE) : 4096;
  std::string s(i % 50 == 49 ? jumbo + 64 : 150, '\0');
  for (size_t k = 4; k < s.size(); ++k) s[k] = static_cast<char>((k * 7 + i) % 251);
  for (int b = 0; b < 4; ++b) s[static_cast<size_t>(b)] = static_cast<char>(i >> (24 - 8 * b));
  return s;
}

std::string vc_bytes(btkMsgEnvelope* e) {
  btkMessage* m = e->Message();
  return m == nullptr || m->Size() == 0 ? std::string()
                                        : std::string(reinterpret_cast<const char*>(m->Bytes()), m->Size());
}

template <typename Channel>
bool vc_send(Channel* ch, const std::string& bytes) {
  btkMsgEnvelope* e = envelope_of(bytes);
  const int status = ch->SendEnvelope(e);
  e->Release();
  return status == 0;
}

template <typename Channel>
std::string vc_receive(Channel* ch, int ms = zvt::kHangMs) {
  btkMsgEnvelope* e = nullptr;
  if (!zvt::eventually([&] { return ch->ReceiveEnvelope(&e) == 0; }, ms)) return "<nothing>";
  std::string bytes = vc_bytes(e);
  e->Release();
  return bytes;
}

struct VcChannelEvents;
std::string vc_receive_waiting(VcChannelEvents& events, btkMsgVChannel* ch);

// Receives count messages and checks they are numbers first..first+count-1 in order.
void vc_expect_run(VcChannelEvents& events, btkMsgVChannel* ch, uint32_t first, uint32_t count) {
  for (uint32_t i = first; i < first + count; ++i) {
    const std::string got = vc_receive_waiting(events, ch);
    ASSERT_TRUE(got == vc_payload(i)) << "message " << i << ": " << got.size() << " bytes";
  }
}

struct VcAcceptEvents : btkChannelAcceptorImpl::EventSink {
  std::atomic<int> pending{0};
  void OnPending(btkChannelAcceptorImpl*) override { ++pending; }
};

struct VcConnectEvents : btkChannelConnectorImpl::EventSink {
  std::atomic<int> pending{0}, failed{0}, expired{0};
  void OnPending(btkChannelConnectorImpl*) override { ++pending; }
  void OnFailed(btkChannelConnectorImpl*) override { ++failed; }
  void OnExpired(btkChannelConnectorImpl*) override { ++expired; }
};

struct VcChannelEvents : btkMsgVChannel::EventSink {
  std::atomic<int> suspended{0}, rebound{0}, failed{0};
  std::mutex lock;
  std::condition_variable input;
  int inputs = 0;
  void OnSuspended(btkMsgVChannel*) override { ++suspended; }
  void OnRebound(btkMsgVChannel*) override { ++rebound; }
  void OnFailed(btkMsgVChannel*) override { ++failed; }
  void OnInput(btkMsgVChannel*) override {
    std::lock_guard<std::mutex> hold(lock);
    ++inputs;
    input.notify_all();
  }
  int Inputs() {
    std::lock_guard<std::mutex> hold(lock);
    return inputs;
  }
  // Until count messages were announced; false when the hang guard ran out.
  bool WaitForInputs(int count, std::chrono::steady_clock::time_point until) {
    std::unique_lock<std::mutex> hold(lock);
    return input.wait_until(hold, until, [&] { return inputs >= count; });
  }
  // The next message, waiting for input rather than polling; the bound
  // only guards a hang.
  std::string Receive(btkMsgVChannel* ch, int ms = 120000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      std::unique_lock<std::mutex> hold(lock);
      const int seen = inputs;
      hold.unlock();
      btkMsgEnvelope* e = nullptr;
      if (ch->ReceiveEnvelope(&e) == 0) {
        std::string bytes = vc_bytes(e);
        e->Release();
        return bytes;
      }
      hold.lock();
      if (!input.wait_until(hold, until, [&] { return inputs != seen; })) return "<nothing>";
    }
  }
};

std::string vc_receive_waiting(VcChannelEvents& events, btkMsgVChannel* ch) { return events.Receive(ch); }

struct VcLinkEvents : btkMsgTChannelImpl::EventSink {
  std::atomic<int> suspended{0}, rebound{0}, failed{0};
  void OnSuspended(btkMsgTChannelImpl*) override { ++suspended; }
  void OnRebound(btkMsgTChannelImpl*) override { ++rebound; }
  void OnFailed(btkMsgTChannelImpl*) override { ++failed; }
};

template <typename T>
void vc_drop(T*& object) {
  if (object == nullptr) return;
  btkEvHandler* none = nullptr;
  object->SetEventSink(nullptr, false, &none);
  object->Release();
  object = nullptr;
}

// The recovery object a policy made, let go with the policy.
void vc_drop_recovery(btkCLInstantiatorImpl* made) {
  if (made == nullptr) return;
  made->Cancel();
  made->Release();
}

// Waits for the far side to dial again: a recovery acceptor on its own socket acceptor.
class VcWaitPolicy : public btkMsgRecoveryPolicy {
 public:
  explicit VcWaitPolicy(btkAcceptorImpl* socket) : socket_(socket) { socket_->AddRef(); }
  ~VcWaitPolicy() override {
    vc_drop_recovery(made_);
    socket_->Release();
  }
  VcWaitPolicy(const VcWaitPolicy&) = delete;
  VcWaitPolicy& operator=(const VcWaitPolicy&) = delete;
  bool OnLinkLost(btkMsgTChannelImpl*, btkMsgRecoveryFactory* factory) override {
    if (made_ != nullptr || factory->MakeRecoveryAcceptor(&made_, socket_) != 0) return false;
    return made_->Start() == 0;
  }

 private:
  btkAcceptorImpl* socket_;
  btkChannelAcceptorImpl* made_ = nullptr;
};

// Dials the far side's recovery address.
class VcDialPolicy : public btkMsgRecoveryPolicy {
 public:
  explicit VcDialPolicy(std::string address) : address_(std::move(address)) {}
  ~VcDialPolicy() override { vc_drop_recovery(made_); }
  VcDialPolicy(const VcDialPolicy&) = delete;
  VcDialPolicy& operator=(const VcDialPolicy&) = delete;
  bool OnLinkLost(btkMsgTChannelImpl*, btkMsgRecoveryFactory* factory) override {
    btkConnectorImpl* socket = nullptr;
    if (made_ != nullptr || btkSockTransportGet()->OpenConnector(&socket, address_.c_str(), kVcOwnThreads, nullptr) != 0)
      return false;
    const int status = factory->MakeRecoveryConnector(&made_, socket, nullptr);
    socket->Release();
    return status == 0 && made_->Start() == 0;
  }
  /// The recovery connector made, once the link was lost.
  btkChannelConnectorImpl* Made() const { return made_; }

 private:
  std::string address_;
  btkChannelConnectorImpl* made_ = nullptr;
};

class VcDeclinePolicy : public btkMsgRecoveryPolicy {
 public:
  bool OnLinkLost(btkMsgTChannelImpl*, btkMsgRecoveryFactory*) override { return false; }
};

}  // namespace

// ---- within the process ----------------------------------------------------------------

TEST(MtVConn, LocalAcceptorOpensAVirtualConnectionWithoutAnyTChannel) {
  btkMsgTransport* t = btkMsgTransport::Get();
  struct Case {
    bool connector, acceptor, expected;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  int row = 0;
  for (const Case& k : cases) {
    const std::string name = "vc-local-" + std::to_string(row++);
    btkMsgPeer* served = vc_peer(name.c_str(), "inst");
    btkMsgPeer* me = vc_peer("vc-local-client", "inst");
    VcAcceptEvents accept_events;
    VcConnectEvents connect_events;
    btkChannelAcceptorImpl* a = nullptr;
    btkChannelConnectorImpl* c = nullptr;
    ASSERT_EQ(t->CreateAcceptor(&a, nullptr, served, &accept_events, nullptr, k.acceptor), 0);
    ASSERT_EQ(a->Start(), 0);
    ASSERT_TRUE(t->FindAcceptor(nullptr, name.c_str())) << "registered under its peer's name";
    ASSERT_EQ(t->CreateConnector(&c, nullptr, served, me, &connect_events, nullptr, k.connector), 0);
    ASSERT_EQ(c->SetUserData("hi", 2), 0);
    ASSERT_EQ(c->Start(), 0);
    ASSERT_TRUE(zvt::eventually([&] { return connect_events.pending == 1 && accept_events.pending >= 1; }));
    btkLinkImpl *near = nullptr, *far = nullptr;
    ASSERT_EQ(c->TakeChannel(&near), 0);
    ASSERT_EQ(a->AcceptChannel(&far), 0);
    auto* vn = dynamic_cast<btkMsgVChannel*>(near);
    auto* vf = dynamic_cast<btkMsgVChannel*>(far);
    ASSERT_TRUE(vn != nullptr && vf != nullptr);
    EXPECT_EQ(vn->IsRecoverable(), k.expected) << name;
    EXPECT_EQ(vf->IsRecoverable(), k.expected) << name;
    int length = 0;
    const uint8_t* data = vf->GetChannelUserData(&length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)), "hi");
    EXPECT_STREQ(vn->GetRemotePeer()->GetName(nullptr), name.c_str());
    ASSERT_TRUE(vc_send(vn, "to the acceptor"));
    EXPECT_EQ(vc_receive(vf), "to the acceptor");
    ASSERT_TRUE(vc_send(vf, "to the connector"));
    EXPECT_EQ(vc_receive(vn), "to the connector");
    // A closed end closes the other.
    EXPECT_EQ(vn->Close(), 0);
    EXPECT_TRUE(zvt::eventually([&] { return vf->State() < BTK_COMM_IN_PROGRESS; })) << vf->StateName();
    // Cancelled, the acceptor no longer serves the name.
    a->Cancel();
    EXPECT_FALSE(t->FindAcceptor(nullptr, name.c_str()));
    near->Release();
    far->Release();
    vc_drop(a);
    vc_drop(c);
    served->Release();
    me->Release();
  }
}

// ---- two processes ---------------------------------------------------------------------

namespace {

constexpr uint32_t kVcBefore = 5000;  // messages before the link breaks
constexpr uint32_t kVcAfter = 5000;   // and after it is recovered
// Only a hang comes near these: the two processes share a busy machine.
constexpr int kVcWaitMs = 240000;
constexpr int kVcChildMs = 420000;

}  // namespace

// The dialling side, started by the test below: a TC connector to the
// address it is given, a virtual connection to the acceptor the far side
// announces, the messages, and a recovery by dialling the second address.
TEST(MtVConnPeer, DISABLED_Client) {
  const std::optional<std::string> accept_text = zvt::env_get("ZV_VC_ACCEPT");
  const std::optional<std::string> recover_text = zvt::env_get("ZV_VC_RECOVER");
  ASSERT_TRUE(accept_text && recover_text);
  const char* accept_at = accept_text->c_str();
  const char* recover_at = recover_text->c_str();
  btkMsgTransport* t = btkMsgTransport::Get();
  btkMsgPeer* me = vc_peer("vcclient", "cliinst");
  btkMsgPeer* server = vc_peer("vcserver", "srvinst");
  btkCommEndpoint* point = nullptr;
  ASSERT_EQ(btkSockTransportGet()->CreateEndpoint(&point, accept_at), 0);
  server->AddConnectionPoint(point);
  point->Release();

  VcConnectEvents link_events;
  btkChannelConnectorImpl* c = nullptr;
  ASSERT_EQ(t->CreateConnector(&c, nullptr, server, me, &link_events, nullptr, false), 0);
  ASSERT_EQ(c->Start(), 0);
  ASSERT_TRUE(zvt::eventually([&] { return link_events.pending == 1; }, kVcWaitMs));
  btkLinkImpl* made = nullptr;
  ASSERT_EQ(c->TakeChannel(&made), 0);
  c->HandedOut();
  ASSERT_TRUE(made->CreateEventHandler(nullptr));
  auto* tch = static_cast<btkMsgTChannelImpl*>(made);
  ASSERT_EQ(tch->MakeDefault(), 0);
  ASSERT_EQ(tch->SetRecoveryPolicy(new VcDialPolicy(recover_at)), 0);

  // The far side's acceptor is learned from its VACCEPT.
  ASSERT_TRUE(zvt::eventually([&] { return t->FindAcceptor(nullptr, "vcsink"); }, kVcWaitMs));
  EXPECT_EQ(tch->RemoteAcceptors(), 1);
  btkMsgPeer* sink = vc_peer("vcsink", "server");
  VcConnectEvents v_events;
  btkChannelConnectorImpl* vc = nullptr;
  ASSERT_EQ(t->CreateConnector(&vc, nullptr, sink, me, &v_events, nullptr, true), 0);
  ASSERT_EQ(vc->Start(), 0);
  zvt::eventually([&] { return v_events.pending + v_events.failed + v_events.expired > 0; }, kVcWaitMs);
  ASSERT_EQ(v_events.pending.load(), 1) << v_events.failed << " failed, " << v_events.expired << " expired";
  btkLinkImpl* vmade = nullptr;
  ASSERT_EQ(vc->TakeChannel(&vmade), 0);
  auto* v = static_cast<btkMsgVChannel*>(vmade);
  VcChannelEvents v_notices;
  ASSERT_TRUE(v->SetEventSink(&v_notices, false, nullptr));
  EXPECT_TRUE(v->IsRecoverable());

  for (uint32_t i = 0; i < kVcBefore; ++i) ASSERT_TRUE(vc_send(v, vc_payload(i)));
  // The far side breaks the link once it has them all; the channel is suspended and recovered.
  ASSERT_TRUE(zvt::eventually([&] { return v_notices.rebound.load() >= 1; }, kVcWaitMs))
      << v_notices.suspended << " suspended, " << v_notices.failed << " failed";
  EXPECT_EQ(v_notices.suspended.load(), 1);
  EXPECT_FALSE(tch->IsSuspended());
  for (uint32_t i = kVcBefore; i < kVcBefore + kVcAfter; ++i) ASSERT_TRUE(vc_send(v, vc_payload(i)));
  EXPECT_EQ(v_notices.Receive(v, kVcWaitMs), "all there");

  EXPECT_EQ(v->Close(), 0);
  vc_drop(v);
  vc_drop(vc);
  tch->SetRecoveryPolicy(nullptr);
  t->SetDefaultChannel(nullptr, "");
  tch->Close();
  vc_drop(tch);
  vc_drop(c);
  for (btkMsgPeer* p : {me, server, sink}) p->Release();
}

TEST(MtVConnPeer, TwoProcessesCarryOnAfterALostLink) {
  btkMsgTransport* t = btkMsgTransport::Get();
  btkMsgPeer* server = vc_peer("vcserver", "srvinst");
  btkAcceptorImpl *socket = nullptr, *recovery_socket = nullptr;
  ASSERT_EQ(btkSockTransportGet()->OpenAcceptor(&socket, nullptr, kVcOwnThreads, nullptr), 0);
  ASSERT_EQ(btkSockTransportGet()->OpenAcceptor(&recovery_socket, nullptr, kVcOwnThreads, nullptr), 0);
  const std::string accept_at = static_cast<btkSockAcceptor*>(socket)->LocalEndpoint()->AddressText().Text();
  const std::string recover_at =
      static_cast<btkSockAcceptor*>(recovery_socket)->LocalEndpoint()->AddressText().Text();
  VcAcceptEvents accept_events;
  btkChannelAcceptorImpl* a = nullptr;
  ASSERT_EQ(t->CreateAcceptor(&a, socket, server, &accept_events, nullptr, false), 0);
  socket->Release();
  ASSERT_EQ(a->Start(), 0);

  zvt::ChildResult child{};
  std::atomic<bool> child_ended{false};
  std::thread peer([&] {
    child = zvt::run_child({zvt::self_exe(), "--gtest_also_run_disabled_tests",
                            "--gtest_filter=MtVConnPeer.DISABLED_Client"},
                           {"ZV_VC_ACCEPT=" + accept_at, "ZV_VC_RECOVER=" + recover_at}, {}, kVcChildMs);
    child_ended = true;
  });
  struct Joined {
    std::thread& t;
    ~Joined() { t.join(); }
  } joined{peer};
  // Each step waits for its event, or for the child's end: the child ends
  // only after the last message, so earlier its report says what went wrong.
  auto step = [&](const std::function<bool()>& done) {
    return zvt::eventually([&] { return done() || child_ended.load(); }, kVcWaitMs) && done();
  };
  auto child_report = [&] {
    peer.join();
    peer = std::thread([] {});
    return "the other process: exit " + std::to_string(child.exit_code) + "\n" + child.out + child.err;
  };

  ASSERT_TRUE(step([&] { return accept_events.pending >= 1; })) << child_report();
  btkLinkImpl* made = nullptr;
  ASSERT_EQ(a->AcceptChannel(&made), 0);
  auto* tch = static_cast<btkMsgTChannelImpl*>(made);
  VcLinkEvents link_notices;
  ASSERT_TRUE(tch->SetEventSink(&link_notices, false, nullptr));
  ASSERT_EQ(tch->MakeDefault(), 0);
  ASSERT_EQ(tch->SetRecoveryPolicy(new VcWaitPolicy(recovery_socket)), 0);

  // The acceptor is announced over the default channel.
  btkMsgPeer* sink = vc_peer("vcsink", "srvinst");
  VcAcceptEvents v_accept_events;
  btkChannelAcceptorImpl* va = nullptr;
  ASSERT_EQ(t->CreateAcceptor(&va, nullptr, sink, &v_accept_events, nullptr, true), 0);
  ASSERT_EQ(va->Start(), 0);
  ASSERT_TRUE(step([&] { return v_accept_events.pending >= 1; })) << child_report();
  btkLinkImpl* vmade = nullptr;
  ASSERT_EQ(va->AcceptChannel(&vmade), 0);
  auto* v = static_cast<btkMsgVChannel*>(vmade);
  VcChannelEvents v_notices;
  ASSERT_TRUE(v->SetEventSink(&v_notices, false, nullptr));
  EXPECT_EQ(tch->VirtualConnections(), 1);

  ASSERT_NO_FATAL_FAILURE(vc_expect_run(v_notices, v, 0, kVcBefore)) << child_report();
  // The link breaks under the channel.
  btkSockConnection* connection = tch->CurrentConnection();
  ASSERT_NE(connection, nullptr);
  ASSERT_EQ(vc_break_link(connection), 0);
  connection->Release();
  ASSERT_TRUE(step([&] { return link_notices.rebound.load() >= 1; })) << child_report();
  EXPECT_EQ(link_notices.suspended.load(), 1);
  EXPECT_EQ(link_notices.failed.load(), 0);
  // Every message sent after the recovery arrives once, in order.
  ASSERT_NO_FATAL_FAILURE(vc_expect_run(v_notices, v, kVcBefore, kVcAfter)) << child_report();
  EXPECT_TRUE(zvt::eventually([&] { return v_notices.rebound.load() >= 1; }));
  ASSERT_TRUE(vc_send(v, "all there"));

  peer.join();
  peer = std::thread([] {});
  EXPECT_EQ(child.exit_code, 0) << child.out << child.err;
  EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;

  vc_drop(v);
  va->Cancel();
  vc_drop(va);
  tch->SetRecoveryPolicy(nullptr);
  t->SetDefaultChannel(nullptr, "");
  tch->Close();
  vc_drop(tch);
  a->Cancel();
  vc_drop(a);
  recovery_socket->Release();
  sink->Release();
  server->Release();
}

// ---- the protocol over a real T-channel, within the process ----------------------------

namespace {

// The comm object behind a test's proxy: records the codes it is sent.
class VcRecorder : public btkCommObjectImpl {
 public:
  VcRecorder() : btkCommObjectImpl(kVcOwnThreads, "Recorder", BTK_COMM_IN_PROGRESS) {}
  bool IsLink() const override { return false; }
  void Expired() override {}
  void Failed(void*) override {}
  bool DispatchOwn(uint32_t code, void* arg) override {
    std::lock_guard<std::mutex> hold(lock_);
    codes_.push_back(code);
    if (code == BTK_MTP_EV_DATA && arg != nullptr) data_.push_back(vc_bytes(static_cast<btkMsgEnvelope*>(arg)));
    return true;
  }
  // The data received, once there are at least n messages (fewer when the hang guard ran out).
  std::vector<std::string> Data(size_t n) {
    zvt::eventually([&] {
      std::lock_guard<std::mutex> hold(lock_);
      return data_.size() >= n;
    });
    std::lock_guard<std::mutex> hold(lock_);
    return data_;
  }
  bool Saw(uint32_t code) {
    return zvt::eventually([&] { return Seen(code); });
  }
  bool Seen(uint32_t code) {
    std::lock_guard<std::mutex> hold(lock_);
    for (uint32_t c : codes_)
      if (c == code) return true;
    return false;
  }

 private:
  std::mutex lock_;
  std::vector<uint32_t> codes_;
  std::vector<std::string> data_;
};

// A proxy on its own thread whose messages a recorder keeps.
struct VcRequester {
  VcRequester() : proxy(btkEvProxyHandler::Make(1)), recorder(new VcRecorder()) { proxy->SetTarget(recorder); }
  ~VcRequester() {
    proxy->SetTarget(nullptr);
    btkEvStop(proxy);
    proxy->Release();
    recorder->Release();
  }
  VcRequester(const VcRequester&) = delete;
  VcRequester& operator=(const VcRequester&) = delete;
  btkEvProxyHandler* proxy;
  VcRecorder* recorder;
};

// Two ends of a T-channel over loopback.
class MtVConnProtocol : public testing::Test {
 protected:
  void SetUp() override {
    t_ = btkMsgTransport::Get();
    server_peer_ = vc_peer("vcp-server", "srvinst");
    me_ = vc_peer("vcp-client", "cliinst");
    btkAcceptorImpl* socket = nullptr;
    ASSERT_EQ(btkSockTransportGet()->OpenAcceptor(&socket, nullptr, kVcOwnThreads, nullptr), 0);
    server_peer_->AddConnectionPoint(static_cast<btkSockAcceptor*>(socket)->LocalEndpoint());
    server_address_ = static_cast<btkSockAcceptor*>(socket)->LocalEndpoint()->AddressText().Text();
    ASSERT_EQ(t_->CreateAcceptor(&acceptor_, socket, server_peer_, &accept_events_, nullptr, false), 0);
    socket->Release();
    ASSERT_EQ(acceptor_->Start(), 0);
    ASSERT_EQ(t_->CreateConnector(&connector_, nullptr, server_peer_, me_, &connect_events_, nullptr, false), 0);
    ASSERT_EQ(connector_->Start(), 0);
    ASSERT_TRUE(zvt::eventually([&] { return connect_events_.pending == 1 && accept_events_.pending == 1; }));
    btkLinkImpl *c = nullptr, *s = nullptr;
    ASSERT_EQ(connector_->TakeChannel(&c), 0);
    ASSERT_TRUE(c->CreateEventHandler(nullptr));
    ASSERT_EQ(acceptor_->AcceptChannel(&s), 0);
    client_ = static_cast<btkMsgTChannelImpl*>(c);
    server_ = static_cast<btkMsgTChannelImpl*>(s);
  }
  void TearDown() override {
    for (btkMsgTChannelImpl* ch : {client_, server_})
      if (ch != nullptr) ch->Close();
    vc_drop(client_);
    vc_drop(server_);
    acceptor_->Cancel();
    vc_drop(acceptor_);
    vc_drop(connector_);
    me_->Release();
    server_peer_->Release();
  }
  // A local acceptor for the name, started (released by the test).
  btkChannelAcceptorImpl* Serve(btkMsgPeer* peer, VcAcceptEvents* events) {
    btkChannelAcceptorImpl* a = nullptr;
    EXPECT_EQ(t_->CreateAcceptor(&a, nullptr, peer, events, nullptr, true), 0);
    EXPECT_EQ(a->Start(), 0);
    return a;
  }

  // A virtual connection from a new client peer of the name to svc over
  // the link, answered on the requester's proxy: the peer (released by the
  // test), or null when it was not accepted.
  btkMsgPeer* OpenVirtual(const std::string& name, btkMsgPeer* svc, VcRequester& requester) {
    btkMsgPeer* from = vc_peer(name.c_str(), "cliinst");
    btkMsgEnvelope* open = btkMsgVConnect(from, svc, false, nullptr, 0);
    const bool sent = client_->RequestVConnect(open, requester.proxy) == 0;
    open->Release();
    if (sent && requester.recorder->Saw(BTK_MTP_EV_VACK)) return from;
    from->Release();
    return nullptr;
  }

  // One virtual connection to a served peer of its own, accepted: the
  // accepted end, the asker's peer and what answers it.
  struct ServedEnd {
    btkMsgPeer* svc = nullptr;
    VcAcceptEvents served;
    btkChannelAcceptorImpl* acceptor = nullptr;
    VcRequester requester;
    btkMsgPeer* asker = nullptr;
    btkMsgVChannel* end = nullptr;
  };
  void OpenServedEnd(const char* served_name, const char* asker_name, ServedEnd* s) {
    s->svc = vc_peer(served_name, "srvinst");
    s->acceptor = Serve(s->svc, &s->served);
    s->asker = OpenVirtual(asker_name, s->svc, s->requester);
    ASSERT_NE(s->asker, nullptr);
    btkLinkImpl* made = nullptr;
    ASSERT_TRUE(zvt::eventually([&] { return s->acceptor->AcceptChannel(&made) == 0; }));
    s->end = static_cast<btkMsgVChannel*>(made);
  }
  void CloseServedEnd(ServedEnd* s) {
    EXPECT_EQ(s->end->Close(), 0);
    vc_drop(s->end);
    s->asker->Release();
    s->acceptor->Cancel();
    vc_drop(s->acceptor);
    s->svc->Release();
  }

  btkMsgTransport* t_ = nullptr;
  btkMsgPeer* server_peer_ = nullptr;
  std::string server_address_;
  btkMsgPeer* me_ = nullptr;
  VcAcceptEvents accept_events_;
  VcConnectEvents connect_events_;
  btkChannelAcceptorImpl* acceptor_ = nullptr;
  btkChannelConnectorImpl* connector_ = nullptr;
  btkMsgTChannelImpl* client_ = nullptr;
  btkMsgTChannelImpl* server_ = nullptr;
};

}  // namespace

TEST_F(MtVConnProtocol, OpensRefusesAndClosesVirtualConnections) {
  btkMsgPeer* svc = vc_peer("vcp-svc", "srvinst");
  btkMsgPeer* nobody = vc_peer("vcp-nobody", "srvinst");
  VcAcceptEvents served;
  btkChannelAcceptorImpl* a = Serve(svc, &served);
  VcRequester first, second;
  btkMsgEnvelope* open = btkMsgVConnect(me_, svc, true, nullptr, 0);

  // Opened: the far side's acceptor answers VACK; both tables hold it.
  ASSERT_EQ(client_->RequestVConnect(open, first.proxy), 0);
  ASSERT_TRUE(first.recorder->Saw(BTK_MTP_EV_VACK));
  EXPECT_EQ(client_->VirtualConnections(), 1);
  EXPECT_TRUE(zvt::eventually([&] { return server_->VirtualConnections() == 1 && served.pending == 1; }));
  // A second request for the pair on this side.
  EXPECT_EQ(client_->RequestVConnect(open, second.proxy), BTK_MTP_E_REGISTERED);
  // A name nobody serves: VNACK, and nothing stays registered.
  btkMsgEnvelope* lost = btkMsgVConnect(me_, nobody, true, nullptr, 0);
  ASSERT_EQ(client_->RequestVConnect(lost, second.proxy), 0);
  ASSERT_TRUE(second.recorder->Saw(BTK_MTP_EV_VNACK));
  EXPECT_TRUE(zvt::eventually([&] { return client_->VirtualConnections() == 1; }));

  // The accepted end's data reaches the requester.
  btkLinkImpl* made = nullptr;
  ASSERT_EQ(a->AcceptChannel(&made), 0);
  auto* accepted = static_cast<btkMsgVChannel*>(made);
  ASSERT_TRUE(vc_send(accepted, "to the requester"));
  ASSERT_TRUE(first.recorder->Saw(BTK_MTP_EV_DATA));

  // A second VCONNECT for a pair the far side knows is refused there;
  // the VNACK ends the pair here.
  ASSERT_EQ(client_->SendEnvelope(open), 0);
  ASSERT_TRUE(first.recorder->Saw(BTK_MTP_EV_VNACK));
  EXPECT_TRUE(zvt::eventually([&] { return client_->VirtualConnections() == 0; }));
  EXPECT_EQ(server_->VirtualConnections(), 1);

  // Closing the accepted end ends it there at once; its CLOSE finds no
  // virtual connection here and leaves the T-channel open.
  EXPECT_EQ(accepted->Close(), 0);
  EXPECT_TRUE(zvt::eventually([&] { return server_->VirtualConnections() == 0; }));
  ASSERT_TRUE(vc_send(server_, "still open"));
  EXPECT_EQ(vc_receive(client_), "still open");
  EXPECT_GE(client_->State(), BTK_COMM_IN_PROGRESS);

  for (btkRefCountable* o : std::initializer_list<btkRefCountable*>{open, lost, accepted, svc, nobody}) o->Release();
  a->Cancel();
  vc_drop(a);
}

// Dropping the links tells every handler that its virtual connections
// resumed without them, and forgets them; the channel stays open.
TEST_F(MtVConnProtocol, DroppedLinksAreToldAsResumedAndForgotten) {
  btkMsgPeer* svc = vc_peer("vcp-drop", "srvinst");
  VcAcceptEvents served;
  btkChannelAcceptorImpl* a = Serve(svc, &served);
  VcRequester first;
  btkMsgEnvelope* open = btkMsgVConnect(me_, svc, true, nullptr, 0);
  ASSERT_EQ(client_->RequestVConnect(open, first.proxy), 0);
  ASSERT_TRUE(first.recorder->Saw(BTK_MTP_EV_VACK));
  ASSERT_EQ(client_->VirtualConnections(), 1);
  EXPECT_TRUE(client_->DropLinks());
  ASSERT_TRUE(first.recorder->Saw(BTK_MTP_EV_RESUMED));
  EXPECT_EQ(client_->VirtualConnections(), 0);
  ASSERT_TRUE(vc_send(server_, "still open"));
  EXPECT_EQ(vc_receive(client_), "still open");
  for (btkRefCountable* o : std::initializer_list<btkRefCountable*>{open, svc}) o->Release();
  a->Cancel();
  vc_drop(a);
}

// A local acceptor is announced from its registration on, so the far side
// may connect before the acceptor's user starts it: the connection is
// accepted, and the start reports it.
TEST_F(MtVConnProtocol, AConnectionBeforeTheAcceptorsStartIsReportedByTheStart) {
  struct Case {
    const char* what;
    bool handler_made;  // CreateAcceptor; else registered alone, its handler made later
  } cases[] = {{"made, not started", true}, {"registered, no handler yet", false}};
  int row = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    btkMsgPeer* svc = vc_peer(("vcp-early-" + std::to_string(row++)).c_str(), "srvinst");
    VcAcceptEvents served;
    btkChannelAcceptorImpl* a = nullptr;
    if (k.handler_made) {
      ASSERT_EQ(t_->CreateAcceptor(&a, nullptr, svc, &served, nullptr, true), 0);
    } else {
      ASSERT_EQ(t_->NewAcceptor(&a, nullptr, svc, true), 0);
    }
    ASSERT_TRUE(t_->FindAcceptor(nullptr, svc->GetName(nullptr)));
    VcRequester requester;
    btkMsgEnvelope* open = btkMsgVConnect(me_, svc, true, nullptr, 0);
    ASSERT_EQ(client_->RequestVConnect(open, requester.proxy), 0);
    ASSERT_TRUE(requester.recorder->Saw(BTK_MTP_EV_VACK));
    EXPECT_FALSE(requester.recorder->Seen(BTK_MTP_EV_VNACK));
    ASSERT_TRUE(zvt::eventually([&] { return server_->VirtualConnections() == 1; }));
    EXPECT_EQ(served.pending.load(), 0) << "nothing is reported before the start";
    if (!k.handler_made) {
      ASSERT_TRUE(a->SetEventSink(&served, true, nullptr));
      ASSERT_TRUE(a->CreateEventHandler(nullptr));
    }
    ASSERT_EQ(a->Start(), 0);
    ASSERT_TRUE(zvt::eventually([&] { return served.pending.load() == 1; }));
    btkLinkImpl* made = nullptr;
    ASSERT_EQ(a->AcceptChannel(&made), 0);
    auto* accepted = static_cast<btkMsgVChannel*>(made);
    ASSERT_TRUE(vc_send(accepted, "accepted early"));
    ASSERT_TRUE(requester.recorder->Saw(BTK_MTP_EV_DATA));
    EXPECT_EQ(accepted->Close(), 0);
    accepted->Release();
    open->Release();
    a->Cancel();
    vc_drop(a);
    svc->Release();
  }
}

TEST_F(MtVConnProtocol, VAcceptNeverReplacesAnAcceptorAndIsBounded) {
  btkMsgPeer* svc = vc_peer("vcp-known", "srvinst");
  VcAcceptEvents served;
  btkChannelAcceptorImpl* a = Serve(svc, &served);
  // A flood of announcements, the known name among them.
  const int flood = static_cast<int>(BTK_MTP_MAX_REMOTE_ACCEPTORS) + 6;
  for (int i = 0; i < flood; ++i) {
    btkMsgPeer* p = i == 3 ? svc : vc_peer(("vcp-acc-" + std::to_string(i)).c_str(), "cliinst");
    btkMsgEnvelope* e = btkMsgVAccept(p, true);
    ASSERT_EQ(client_->SendEnvelope(e), 0);
    e->Release();
    if (p != svc) p->Release();
  }
  ASSERT_TRUE(vc_send(client_, "after the flood"));
  EXPECT_EQ(vc_receive(server_), "after the flood");
  EXPECT_EQ(server_->RemoteAcceptors(), static_cast<int>(BTK_MTP_MAX_REMOTE_ACCEPTORS));
  struct Case {
    int index;
    bool registered;
  } cases[] = {{0, true}, {static_cast<int>(BTK_MTP_MAX_REMOTE_ACCEPTORS), true}, {flood - 1, false}};
  for (const Case& k : cases) {
    const std::string name = "vcp-acc-" + std::to_string(k.index);
    EXPECT_EQ(t_->FindAcceptor(nullptr, name.c_str()), k.registered) << name;
  }
  btkVCAcceptor* known = nullptr;
  ASSERT_TRUE(t_->FindAcceptor(&known, "vcp-known"));
  EXPECT_EQ(known, dynamic_cast<btkVCAcceptor*>(a)) << "the local acceptor stays";
  known->Release();
  // The channel's end takes its proxies out of the transport.
  server_->Close();
  EXPECT_TRUE(zvt::eventually([&] { return !t_->FindAcceptor(nullptr, "vcp-acc-0"); }));
  EXPECT_TRUE(t_->FindAcceptor(nullptr, "vcp-known"));
  a->Cancel();
  vc_drop(a);
  svc->Release();
}

// Data queued on the channel's proxy leaves in one record until another
// message comes; that one keeps its place, and the data behind it forms
// the next record.
TEST_F(MtVConnProtocol, QueuedDataGoesOutInOneRecordUpToAnotherMessage) {
  btkMsgPeer* svc = vc_peer("vcp-batch", "srvinst");
  VcAcceptEvents served;
  btkChannelAcceptorImpl* a = Serve(svc, &served);
  VcRequester requester;
  btkMsgEnvelope* open = btkMsgVConnect(me_, svc, false, nullptr, 0);
  btkEvProxyHandler* proxy = client_->OwnProxy();
  ASSERT_NE(proxy, nullptr);
  // Messages 45..54: message 49 goes over a side-band stream.
  constexpr uint32_t kFirst = 45, kCount = 10;
  const uint64_t before = client_->RecordsWritten();
  // Held by the lock, the channel's dispatch finds the whole burst queued.
  client_->Lock();
  for (uint32_t i = kFirst; i < kFirst + kCount; ++i) {
    if (i == kFirst + kCount / 2) {
      EXPECT_TRUE(btkMtpPostVConnectRequest(proxy, open, requester.proxy));
    }
    btkMsgEnvelope* e = envelope_of(vc_payload(i));
    e->SetSource(me_, false);
    e->SetDestination(server_peer_, false);
    EXPECT_TRUE(btkEvProxyPost(proxy, BTK_MTP_EV_DATA, e));
    e->Release();
  }
  client_->Unlock();
  for (uint32_t i = kFirst; i < kFirst + kCount; ++i) {
    ASSERT_EQ(vc_receive(server_), vc_payload(i)) << "message " << i;
    // The VCONNECT was read before the data that followed it.
    if (i >= kFirst + kCount / 2) {
      EXPECT_EQ(server_->VirtualConnections(), 1) << "message " << i;
    }
  }
  ASSERT_TRUE(requester.recorder->Saw(BTK_MTP_EV_VACK));
  EXPECT_EQ(client_->RecordsWritten() - before, 3u) << "data, the VCONNECT, data";
  proxy->Release();
  open->Release();
  a->Cancel();
  vc_drop(a);
  svc->Release();
}

// Several senders share one link to virtual connections on the far side:
// the records interleave their messages (some over side-band streams), the
// reader hands them on in runs, and each connection still gets exactly its
// own messages, in the order sent, each announced to its user.
TEST_F(MtVConnProtocol, ManySendersKeepTheirOrderOverOneLink) {
  constexpr int kSenders = 4;
  constexpr uint32_t kEach = 1000;
  btkMsgPeer* svc = vc_peer("vcp-many", "srvinst");
  VcAcceptEvents served;
  btkChannelAcceptorImpl* a = Serve(svc, &served);
  btkMsgPeer* senders[kSenders] = {};
  VcRequester requesters[kSenders];
  for (int k = 0; k < kSenders; ++k) {
    senders[k] = OpenVirtual("vcp-sender-" + std::to_string(k), svc, requesters[k]);
    ASSERT_NE(senders[k], nullptr) << "sender " << k;
  }
  btkMsgVChannel* ends[kSenders] = {};
  VcChannelEvents events[kSenders];
  for (int k = 0; k < kSenders; ++k) {
    btkLinkImpl* made = nullptr;
    ASSERT_TRUE(zvt::eventually([&] { return a->AcceptChannel(&made) == 0; })) << "accepted " << k;
    auto* end = static_cast<btkMsgVChannel*>(made);
    const std::string from = end->GetRemotePeer()->GetName(nullptr);
    const int index = from.back() - '0';
    ASSERT_TRUE(index >= 0 && index < kSenders && ends[index] == nullptr) << from;
    ends[index] = end;
    ASSERT_TRUE(end->SetEventSink(&events[index], false, nullptr));
  }
  btkEvProxyHandler* proxy = client_->OwnProxy();
  ASSERT_NE(proxy, nullptr);
  std::vector<std::thread> threads;
  for (int k = 0; k < kSenders; ++k)
    threads.emplace_back([&, k] {
      for (uint32_t i = 0; i < kEach; ++i) {
        btkMsgEnvelope* e = envelope_of(vc_payload(i));
        e->SetSource(senders[k], false);
        e->SetDestination(svc, false);
        EXPECT_TRUE(btkEvProxyPost(proxy, BTK_MTP_EV_DATA, e));
        e->Release();
      }
    });
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < kSenders; ++k) {
    for (uint32_t i = 0; i < kEach; ++i) {
      const std::string got = events[k].Receive(ends[k]);
      ASSERT_TRUE(got == vc_payload(i)) << "sender " << k << ", message " << i << ": " << got.size() << " bytes";
    }
    // the notices follow the queued messages: wait for the last of them
    std::unique_lock<std::mutex> hold(events[k].lock);
    events[k].input.wait_for(hold, std::chrono::minutes(2),
                             [&] { return events[k].inputs >= static_cast<int>(kEach); });
    EXPECT_EQ(events[k].inputs, static_cast<int>(kEach)) << "sender " << k << ": one notice per message";
  }
  for (int k = 0; k < kSenders; ++k) {
    btkMsgEnvelope* extra = nullptr;
    EXPECT_NE(ends[k]->ReceiveEnvelope(&extra), 0) << "sender " << k << ": nothing more";
    if (extra != nullptr) extra->Release();
    EXPECT_EQ(ends[k]->Close(), 0);
    vc_drop(ends[k]);
    senders[k]->Release();
  }
  proxy->Release();
  a->Cancel();
  vc_drop(a);
  svc->Release();
}

// Two threads sending over one end of a virtual connection at once get
// every message across the carrier (some over side-band streams), each
// thread's in the order it sent them, and every envelope is let go once
// written.
TEST_F(MtVConnProtocol, SendsOfOneEndFromTwoThreadsArriveInOrderAndAreLetGo) {
  constexpr int kThreads = 2;
  constexpr uint32_t kEach = 2000;
  ServedEnd s;
  ASSERT_NO_FATAL_FAILURE(OpenServedEnd("vcp-back", "vcp-asker", &s));
  btkMsgVChannel* end = s.end;
  std::vector<btkMsgEnvelope*> sent[kThreads];  // each with a reference of the test's
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (uint32_t i = 0; i < kEach; ++i) {
        btkMsgEnvelope* e = envelope_of(vc_payload(static_cast<uint32_t>(t) * kEach + i));
        EXPECT_EQ(end->SendEnvelope(e), 0);
        sent[t].push_back(e);
      }
    });
  for (std::thread& t : threads) t.join();
  const std::vector<std::string> got = s.requester.recorder->Data(kThreads * kEach);
  ASSERT_EQ(got.size(), static_cast<size_t>(kThreads * kEach));
  uint32_t next[kThreads] = {};
  for (const std::string& bytes : got) {
    ASSERT_GE(bytes.size(), 4u);
    const uint32_t n = (static_cast<uint32_t>(static_cast<uint8_t>(bytes[0])) << 24) |
                       (static_cast<uint32_t>(static_cast<uint8_t>(bytes[1])) << 16) |
                       (static_cast<uint32_t>(static_cast<uint8_t>(bytes[2])) << 8) | static_cast<uint8_t>(bytes[3]);
    const uint32_t t = n / kEach;
    ASSERT_LT(t, static_cast<uint32_t>(kThreads)) << n;
    ASSERT_EQ(n % kEach, next[t]) << "thread " << t;
    ASSERT_TRUE(bytes == vc_payload(n)) << "message " << n << ": " << bytes.size() << " bytes";
    ++next[t];
  }
  // Written and delivered, each envelope is held by the test alone.
  for (int t = 0; t < kThreads; ++t)
    for (btkMsgEnvelope* e : sent[t]) {
      EXPECT_TRUE(zvt::eventually([&] {
        e->AddRef();
        return e->Release() == 1;
      }));
      e->Release();
    }
  CloseServedEnd(&s);
}

// Envelopes the sender lets go of at once are let go by the carrier's
// writer, which drops what they share (one data buffer, the two peers, the
// carrier each message named) together per record: once everything is
// across, nothing of it is held any more.
TEST_F(MtVConnProtocol, WrittenEnvelopesLetGoOfWhatTheyShare) {
  constexpr uint32_t kCount = 3000;
  ServedEnd s;
  ASSERT_NO_FATAL_FAILURE(OpenServedEnd("vcp-shared", "vcp-sharer", &s));
  btkMsgVChannel* end = s.end;
  const std::string payload = vc_payload(7);
  auto* data = new btkMsgBuffer();
  ASSERT_TRUE(data->Append(payload.data(), static_cast<int>(payload.size())));
  btkMsgPeer* peers[] = {end->GetLocalPeer(), end->GetRemotePeer()};
  btkCommObjectImpl* carrier = server_;  // the link the connection was accepted over
  const auto count_of = [](btkRefCountable* o) { return o->RefCount(); };
  // The opening's own messages may still hold a reference here, so the
  // counts must come back to at most these; a reference kept by each
  // envelope would leave them thousands above.
  const LONG before[] = {count_of(peers[0]), count_of(peers[1]), count_of(carrier)};
  for (uint32_t i = 0; i < kCount; ++i) {
    auto* e = new btkMsgEnvelope();
    auto* m = new btkMessage();
    ASSERT_EQ(m->SetData(data, -1), 0);
    e->SetMessage(m);
    m->Release();
    ASSERT_EQ(end->SendEnvelope(e), 0);
    e->Release();
  }
  const std::vector<std::string> got = s.requester.recorder->Data(kCount);
  ASSERT_EQ(got.size(), static_cast<size_t>(kCount));
  for (const std::string& bytes : got) ASSERT_TRUE(bytes == payload);
  EXPECT_TRUE(zvt::eventually([&] { return data->RefCount() == 1; })) << data->RefCount();
  EXPECT_TRUE(zvt::eventually([&] {
    return count_of(peers[0]) <= before[0] && count_of(peers[1]) <= before[1] && count_of(carrier) <= before[2];
  })) << count_of(peers[0]) << " " << count_of(peers[1]) << " " << count_of(carrier) << " were " << before[0] << " "
      << before[1] << " " << before[2];
  data->Release();
  CloseServedEnd(&s);
}

namespace {

// Counts what a T-channel is told has arrived.
struct VcInputCount : btkMsgTChannelImpl::EventSink {
  std::mutex lock;
  std::condition_variable input;
  int inputs = 0;
  void OnInput(btkMsgTChannelImpl*) override {
    std::lock_guard<std::mutex> hold(lock);
    ++inputs;
    input.notify_all();
  }
  bool WaitFor(int count) {
    std::unique_lock<std::mutex> hold(lock);
    return input.wait_for(hold, std::chrono::milliseconds(zvt::kHangMs), [&] { return inputs >= count; });
  }
};

// The channel's socket with small buffers, which fill at once; a receive
// buffer much smaller would hold TCP itself back (its window never reopens
// by a segment). INVALID_SOCKET when they cannot be set.
SOCKET vc_small_buffers(btkMsgTChannelImpl* ch) {
  btkSockConnection* connection = ch->CurrentConnection();
  const auto socket = static_cast<SOCKET>(connection->Stream().Socket()->Handle());
  connection->Release();
  for (auto [option, bytes] : {std::pair{SO_SNDBUF, 16384}, std::pair{SO_RCVBUF, 32768}})
    if (winsock::setsockopt(socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&bytes), sizeof bytes) != 0)
      return INVALID_SOCKET;
  return socket;
}

// size bytes of fill headed by side, writer and number, which the checks read back.
std::string vc_headed(size_t size, char fill, int side, int writer, int i) {
  std::string s(size, fill);
  const int head[3] = {side, writer, i};
  std::memcpy(s.data(), head, sizeof head);
  return s;
}

// Writers on both sides at once, each making write(side, writer, i) calls
// until one fails.
std::vector<std::thread> vc_write_both_ways(int writers, int each, const std::function<bool(int, int, int)>& write) {
  std::vector<std::thread> threads;
  for (int side = 0; side < 2; ++side)
    for (int w = 0; w < writers; ++w)
      threads.emplace_back([=, &write] {
        for (int i = 0; i < each; ++i)
          if (!write(side, w, i)) return;
      });
  return threads;
}

}  // namespace

// Both ends write large messages at once over small socket buffers: each
// side's writer blocks until the other side reads, so neither side's
// reading may wait for its own writer.
TEST_F(MtVConnProtocol, BothEndsWritingAtOnceDoNotStallEachOther) {
  constexpr int kWriters = 4, kEach = 750;
  btkMsgTChannelImpl* ends[2] = {client_, server_};
  VcInputCount counts[2];
  // The channels outlive the counts: their sinks go first, however the test ends.
  struct Unsink {
    btkMsgTChannelImpl** ends;
    ~Unsink() {
      btkEvHandler* none = nullptr;
      for (int k = 0; k < 2; ++k) ends[k]->SetEventSink(nullptr, false, &none);
    }
  } unsink{ends};
  SOCKET sockets[2] = {};
  for (int k = 0; k < 2; ++k) {
    ASSERT_TRUE(ends[k]->SetEventSink(&counts[k], false, nullptr));
    sockets[k] = vc_small_buffers(ends[k]);
    ASSERT_NE(sockets[k], INVALID_SOCKET);
  }
  // Just below the size that would go over a side-band stream: side, writer
  // and number first.
  const size_t size = BTK_MTP_JUMBO_MSG_SIZE > 64 ? static_cast<size_t>(BTK_MTP_JUMBO_MSG_SIZE) - 64 : 4000;
  auto payload = [&](int side, int writer, int i) {
    return vc_headed(size, static_cast<char>('a' + side), side, writer, i);
  };
  const std::function<bool(int, int, int)> write = [&](int side, int w, int i) {
    return vc_send(ends[side], payload(side, w, i));
  };
  std::vector<std::thread> writers = vc_write_both_ways(kWriters, kEach, write);
  bool arrived = true;
  for (int k = 0; k < 2; ++k) arrived = arrived && counts[k].WaitFor(kWriters * kEach);
  if (!arrived) {
    // Stalled: break both links so that the blocked writers return.
    for (SOCKET socket : sockets) winsock::shutdown(socket, SD_BOTH);
  }
  for (std::thread& w : writers) w.join();
  ASSERT_TRUE(arrived) << "stalled with " << counts[0].inputs << " and " << counts[1].inputs << " of "
                       << kWriters * kEach << " arrived";
  // Each side got the other's messages whole, each writer's in order.
  for (int k = 0; k < 2; ++k) {
    int next[kWriters] = {};
    for (int n = 0; n < kWriters * kEach; ++n) {
      btkMsgEnvelope* e = nullptr;
      ASSERT_EQ(ends[k]->ReceiveEnvelope(&e), 0) << "side " << k << ", message " << n;
      const std::string got = vc_bytes(e);
      e->Release();
      int head[3] = {-1, -1, -1};
      if (got.size() == size) std::memcpy(head, got.data(), sizeof head);
      const int w = head[1];
      ASSERT_TRUE(w >= 0 && w < kWriters && got == payload(1 - k, w, next[w])) << "side " << k << ", message " << n;
      ++next[w];
    }
  }
}

// Both ends of several virtual connections write at once over small socket
// buffers, every fourth message over a side-band stream: a reader fetching
// one must not wait for its own side's writer, blocked until the far side
// reads in turn.
TEST_F(MtVConnProtocol, SideBandBothWaysDoesNotStallTheLink) {
  constexpr int kPairs = 3, kEach = 200;
  btkMsgPeer* svc = vc_peer("vcp-sideband", "srvinst");
  VcAcceptEvents served;
  btkChannelAcceptorImpl* a = Serve(svc, &served);
  btkEvProxyHandler* carrier = client_->OwnProxy();
  ASSERT_NE(carrier, nullptr);
  VcRequester requesters[kPairs];
  btkMsgPeer* senders[kPairs] = {};
  VcChannelEvents events[2][kPairs];
  btkMsgVChannel* ends[2][kPairs] = {};  // the client's ends, the acceptor's
  // The channels go first, however the test ends: their sinks are the events.
  struct Ends {
    btkMsgVChannel* (&ends)[2][kPairs];
    btkMsgPeer* (&senders)[kPairs];
    btkEvProxyHandler* carrier;
    btkChannelAcceptorImpl* a;
    btkMsgPeer* svc;
    ~Ends() {
      for (auto& side : ends)
        for (btkMsgVChannel*& end : side)
          if (end != nullptr) {
            end->Close();
            vc_drop(end);
          }
      for (btkMsgPeer* p : senders)
        if (p != nullptr) p->Release();
      carrier->Release();
      a->Cancel();
      vc_drop(a);
      svc->Release();
    }
  } release{ends, senders, carrier, a, svc};
  for (int k = 0; k < kPairs; ++k) {
    senders[k] = OpenVirtual("vcp-sideband-" + std::to_string(k), svc, requesters[k]);
    ASSERT_NE(senders[k], nullptr) << "pair " << k;
    // Made as a V-connector makes it on VACK: the requesting proxy becomes the channel's.
    ends[0][k] = new btkMsgVChannel(kVcOwnThreads, svc, senders[k], carrier, requesters[k].proxy, false, nullptr, 0);
  }
  for (int k = 0; k < kPairs; ++k) {
    btkLinkImpl* made = nullptr;
    ASSERT_TRUE(zvt::eventually([&] { return a->AcceptChannel(&made) == 0; })) << "accepted " << k;
    auto* end = static_cast<btkMsgVChannel*>(made);
    const int index = end->GetRemotePeer()->GetName(nullptr)[std::strlen("vcp-sideband-")] - '0';
    ASSERT_TRUE(index >= 0 && index < kPairs && ends[1][index] == nullptr) << index;
    ends[1][index] = end;
  }
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < kPairs; ++k) ASSERT_TRUE(ends[side][k]->SetEventSink(&events[side][k], false, nullptr));
  SOCKET sockets[2] = {vc_small_buffers(client_), vc_small_buffers(server_)};
  ASSERT_TRUE(sockets[0] != INVALID_SOCKET && sockets[1] != INVALID_SOCKET);
  // Side, pair and number first; the small ones fill the link's socket
  // buffers between the side-band ones.
  const size_t jumbo = BTK_MTP_JUMBO_MSG_SIZE > 0 ? static_cast<size_t>(BTK_MTP_JUMBO_MSG_SIZE) : 4096;
  auto payload = [&](int side, int pair, int i) {
    return vc_headed(i % 4 == 3 ? jumbo + 512 : 1024, static_cast<char>('a' + side * kPairs + pair), side, pair, i);
  };
  const std::function<bool(int, int, int)> write = [&](int side, int pair, int i) {
    return vc_send(ends[side][pair], payload(side, pair, i));
  };
  std::vector<std::thread> writers = vc_write_both_ways(kPairs, kEach, write);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
  bool arrived = true;
  for (auto& side : events)
    for (VcChannelEvents& e : side) arrived = arrived && e.WaitForInputs(kEach, until);
  if (!arrived) {
    // Stalled: break both links so that the blocked writes return.
    for (SOCKET socket : sockets) winsock::shutdown(socket, SD_BOTH);
  }
  for (std::thread& w : writers) w.join();
  ASSERT_TRUE(arrived) << "stalled: " << events[0][0].Inputs() << " and " << events[1][0].Inputs() << " of "
                       << kEach << " arrived on the first pair";
  // Each end got its partner's messages whole and in order.
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < kPairs; ++k)
      for (int i = 0; i < kEach; ++i) {
        btkMsgEnvelope* e = nullptr;
        ASSERT_EQ(ends[side][k]->ReceiveEnvelope(&e), 0) << "side " << side << ", pair " << k << ", message " << i;
        const std::string got = vc_bytes(e);
        e->Release();
        ASSERT_TRUE(got == payload(1 - side, k, i))
            << "side " << side << ", pair " << k << ", message " << i << ": " << got.size() << " bytes";
      }
}

namespace {

std::mutex g_vc_abort_lock;
std::vector<std::string> g_vc_aborts;
int vc_cancel_abort(const char* message, const char*, int, const char* function) {
  std::lock_guard<std::mutex> hold(g_vc_abort_lock);
  g_vc_aborts.push_back(std::string(message) + " @ " + function);
  return 0;
}

}  // namespace

TEST_F(MtVConnProtocol, BridgingCodesStopUnlessAHookCancels) {
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  btk_abort_hook before = ctx->abort_hook[0];
  ctx->abort_hook[0] = vc_cancel_abort;
  struct Case {
    uint32_t code;
    const char* expected;
  } cases[] = {
      {BTK_MTP_EV_PUSH_VCONNECT, "Bridging of VCONNECT is not yet supported @ btkMsgTChannel::OnPushConnectMessage"},
      {BTK_MTP_EV_PUSH_VACCEPT, "Bridging of VACCEPT is not yet supported @ btkMsgTChannel::OnPushAcceptMessage"},
      {BTK_MTP_EV_PUSH_STOP_VACCEPT,
       "Bridging of STOP_VACCEPT is not yet supported @ btkMsgTChannel::OnPushStopAcceptMessage"},
  };
  btkEvProxyHandler* proxy = client_->OwnProxy();
  for (const Case& k : cases) {
    btkMsgEnvelope* e = btkMsgControlEnvelope(me_, server_peer_, BTK_MTP_VCONNECT);
    ASSERT_TRUE(btkEvProxyPost(proxy, k.code, e));
    e->Release();
    EXPECT_TRUE(zvt::eventually([&] {
      std::lock_guard<std::mutex> hold(g_vc_abort_lock);
      return !g_vc_aborts.empty() && g_vc_aborts.back() == k.expected;
    })) << k.expected;
  }
  proxy->Release();
  ctx->abort_hook[0] = before;
  // Cancelled, each counted as handled: the channel carries on.
  ASSERT_TRUE(vc_send(client_, "carried on"));
  EXPECT_EQ(vc_receive(server_), "carried on");
}

TEST_F(MtVConnProtocol, AnUncancelledBridgingCodeEndsTheProcess) {
  // A child forked from this many-threaded program may inherit a held lock.
  zvt::DeathTestStyle style("threadsafe");
  // One code is enough: the three reach the same stop, each with its
  // message (the cancelling hook above sees them all).
  EXPECT_EXIT(
      {
        zvt::fold_stdout_into_stderr();
        btkEvProxyHandler* proxy = client_->OwnProxy();
        btkMsgEnvelope* e = btkMsgControlEnvelope(me_, server_peer_, BTK_MTP_VCONNECT);
        if (!btkEvProxyPost(proxy, BTK_MTP_EV_PUSH_VACCEPT, e)) std::_Exit(9);
        // The channel's thread ends the process; still waiting here is the failure.
        Sleep(zvt::kHangMs);
        std::_Exit(8);
      },
      ::testing::ExitedWithCode(1), "Bridging of VACCEPT is not yet supported");
}

namespace {

class VcCountingDecline : public btkMsgRecoveryPolicy {
 public:
  explicit VcCountingDecline(std::atomic<int>* calls) : calls_(calls) {}
  bool OnLinkLost(btkMsgTChannelImpl*, btkMsgRecoveryFactory*) override {
    ++*calls_;
    return false;
  }

 private:
  std::atomic<int>* calls_;
};

}  // namespace

TEST_F(MtVConnProtocol, ALostLinkAbortsWithoutAPolicyOrWhenItDeclines) {
  // The client's policy declines; the server has none.
  std::atomic<int> asked{0};
  ASSERT_EQ(client_->SetRecoveryPolicy(new VcCountingDecline(&asked)), 0);
  VcLinkEvents client_events, server_events;
  ASSERT_TRUE(client_->SetEventSink(&client_events, false, nullptr));
  ASSERT_TRUE(server_->SetEventSink(&server_events, false, nullptr));
  btkSockConnection* connection = client_->CurrentConnection();
  ASSERT_EQ(vc_break_link(connection), 0);
  connection->Release();
  struct Case {
    const char* side;
    btkMsgTChannelImpl* channel;
    VcLinkEvents* events;
  } cases[] = {{"declined", client_, &client_events}, {"no policy", server_, &server_events}};
  for (const Case& k : cases) {
    EXPECT_TRUE(zvt::eventually([&] { return k.events->failed.load() == 1; })) << k.side;
    EXPECT_LT(k.channel->State(), BTK_COMM_EXPIRED) << k.side;
    EXPECT_EQ(k.events->suspended.load(), 0) << k.side;
    EXPECT_FALSE(k.channel->IsSuspended()) << k.side;
  }
  EXPECT_EQ(asked.load(), 1);
  btkEvHandler* none = nullptr;
  for (btkMsgTChannelImpl* ch : {client_, server_}) ch->SetEventSink(nullptr, false, &none);
}

TEST_F(MtVConnProtocol, PlainConnectorsAndAcceptorsOfferNoRecovery) {
  btkMsgRecoveryFactory* factories[] = {dynamic_cast<btkTCConnector*>(connector_)->RecoveryFactory(),
                                        dynamic_cast<btkTCAcceptor*>(acceptor_)->RecoveryFactory()};
  for (btkMsgRecoveryFactory* f : factories) {
    btkChannelAcceptorImpl* a = nullptr;
    btkChannelConnectorImpl* c = nullptr;
    EXPECT_EQ(f->MakeRecoveryAcceptor(&a, nullptr), BTK_MTP_E_NO_RECOVERY);
    EXPECT_EQ(f->MakeRecoveryConnector(&c, nullptr, server_peer_), BTK_MTP_E_NO_RECOVERY);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(c, nullptr);
  }
  // A T-channel's own factory needs something to recover on.
  btkChannelAcceptorImpl* a = nullptr;
  btkChannelConnectorImpl* c = nullptr;
  EXPECT_EQ(client_->RecoveryFactory()->MakeRecoveryAcceptor(&a, nullptr), BTK_MTP_E_NULL);
  EXPECT_EQ(client_->RecoveryFactory()->MakeRecoveryConnector(&c, nullptr, me_), BTK_MTP_E_NULL)
      << "a peer without a connection point";
}

namespace {

// A socket acceptor whose connection the test reads and writes itself.
struct VcRawSide : btkAcceptorImpl::EventSink, btkConnectionImpl::EventSink {
  std::atomic<btkLinkImpl*> link{nullptr};
  void OnPending(btkAcceptorImpl* a) override {
    btkLinkImpl* made = nullptr;
    if (a->MakeConnection(&made) == 0) link = made;
    a->HandedOut();
  }
  btkSockConnection* Take() {
    if (!zvt::eventually([&] { return link.load() != nullptr; })) return nullptr;
    auto* c = static_cast<btkSockConnection*>(link.exchange(nullptr));
    EXPECT_TRUE(c->SetEventSink(this, false, nullptr));
    return c;
  }
};

}  // namespace

TEST_F(MtVConnProtocol, ARefusedRecoveryLeavesTheChannelSuspended) {
  VcRawSide raw;
  btkAcceptorImpl* socket = nullptr;
  ASSERT_EQ(btkSockTransportGet()->OpenAcceptor(&socket, nullptr, kVcOwnThreads, nullptr), 0);
  ASSERT_TRUE(socket->SetEventSink(&raw, false, nullptr));
  ASSERT_EQ(socket->Start(), 0);
  const std::string refusing = static_cast<btkSockAcceptor*>(socket)->LocalEndpoint()->AddressText().Text();
  auto* policy = new VcDialPolicy(refusing);
  ASSERT_EQ(client_->SetRecoveryPolicy(policy), 0);
  VcLinkEvents events;
  ASSERT_TRUE(client_->SetEventSink(&events, false, nullptr));
  btkSockConnection* connection = client_->CurrentConnection();
  ASSERT_EQ(vc_break_link(connection), 0);
  connection->Release();
  ASSERT_TRUE(zvt::eventually([&] { return events.suspended.load() == 1; }));

  // The recovery connector dials and opens with a VCONNECT from the
  // channel's peer to nobody in particular; it is refused.
  btkSockConnection* dialled = raw.Take();
  ASSERT_NE(dialled, nullptr);
  btkIStream* in = nullptr;
  ASSERT_TRUE(zvt::eventually([&] { return dialled->OpenIStream(&in, nullptr, nullptr) == 0; }));
  auto* open = new btkMsgEnvelope();
  open->Read(in);
  dialled->CloseIStream(in);
  EXPECT_EQ(open->GetClass(), 1);
  EXPECT_EQ(open->GetType(), BTK_MTP_VCONNECT);
  EXPECT_STREQ(open->GetSourceName(nullptr), "vcp-client");
  EXPECT_EQ(open->Destination(), nullptr);
  btkMsgEnvelope* nack = btkMsgControlEnvelope(server_peer_, me_, BTK_MTP_VNACK);
  btkSockOSubStream* out = nullptr;
  ASSERT_EQ(dialled->OpenOStream(&out, false, nullptr, nullptr, false, 0), 0);
  EXPECT_EQ(nack->Write(&out->Stream()), 0);
  out->Release();

  // The recovery connector gives up; the channel stays suspended and
  // open, and a send writes nothing and answers 0.
  ASSERT_TRUE(zvt::eventually([&] { return policy->Made() != nullptr && policy->Made()->State() < BTK_COMM_EXPIRED; }));
  EXPECT_TRUE(client_->IsSuspended());
  EXPECT_GE(client_->State(), BTK_COMM_IN_PROGRESS);
  EXPECT_EQ(events.rebound.load(), 0);
  EXPECT_EQ(events.failed.load(), 0);
  EXPECT_TRUE(vc_send(client_, "dropped while suspended"));

  btkEvHandler* none = nullptr;
  client_->SetEventSink(nullptr, false, &none);
  client_->SetRecoveryPolicy(nullptr);
  dialled->SetEventSink(nullptr, false, &none);
  dialled->Close();
  dialled->Release();
  socket->Cancel();
  socket->SetEventSink(nullptr, false, &none);
  socket->Release();
  open->Release();
  nack->Release();
}

// The far side lost its end of a virtual connection and its acceptor with
// it; the transport holds the VRECOVER until an acceptor of that name
// registers, and the connection it makes then carries the data.
TEST_F(MtVConnProtocol, AHeldRecoveryIsCarriedByTheAcceptorThatComesLater) {
  ASSERT_EQ(t_->Start(nullptr), 0);  // the recovery window is open
  btkMsgPeer* svc = vc_peer("vcp-held", "srvinst");
  VcAcceptEvents served;
  btkChannelAcceptorImpl* a = Serve(svc, &served);
  VcRequester requester;
  btkMsgEnvelope* open = btkMsgVConnect(me_, svc, true, nullptr, 0);
  ASSERT_EQ(client_->RequestVConnect(open, requester.proxy), 0);
  ASSERT_TRUE(requester.recorder->Saw(BTK_MTP_EV_VACK));
  ASSERT_TRUE(zvt::eventually([&] { return served.pending.load() == 1; }));
  btkLinkImpl* first = nullptr;
  ASSERT_EQ(a->AcceptChannel(&first), 0);
  a->Cancel();
  vc_drop(a);
  ASSERT_FALSE(t_->FindAcceptor(nullptr, "vcp-held"));

  // The client dials the server's acceptor again; the old server channel,
  // without a policy, is gone with its virtual connection.
  ASSERT_EQ(client_->SetRecoveryPolicy(new VcDialPolicy(server_address_)), 0);
  VcLinkEvents events;
  ASSERT_TRUE(client_->SetEventSink(&events, false, nullptr));
  btkSockConnection* connection = client_->CurrentConnection();
  ASSERT_EQ(vc_break_link(connection), 0);
  connection->Release();
  ASSERT_TRUE(zvt::eventually([&] { return accept_events_.pending.load() == 2; }));
  btkLinkImpl* made = nullptr;
  ASSERT_EQ(acceptor_->AcceptChannel(&made), 0);
  auto* renewed = static_cast<btkMsgTChannelImpl*>(made);
  ASSERT_TRUE(zvt::eventually([&] { return events.rebound.load() == 1; }));
  // The VRECOVER is held: registered on the new channel, no handler yet.
  ASSERT_TRUE(zvt::eventually([&] { return renewed->VirtualConnections() == 1; }));

  VcAcceptEvents later_events;
  btkChannelAcceptorImpl* later = Serve(svc, &later_events);
  ASSERT_TRUE(requester.recorder->Saw(BTK_MTP_EV_VRECOVER_ACK));
  ASSERT_TRUE(zvt::eventually([&] { return later_events.pending.load() == 1; }));
  btkLinkImpl* second = nullptr;
  ASSERT_EQ(later->AcceptChannel(&second), 0);
  btkEvProxyHandler* proxy = client_->OwnProxy();
  btkMsgEnvelope* e = envelope_of("after the recovery");
  e->SetSource(me_, false);
  e->SetDestination(svc, false);
  ASSERT_TRUE(btkEvProxyPost(proxy, BTK_MTP_EV_DATA, e));
  EXPECT_EQ(vc_receive(static_cast<btkMsgVChannel*>(second)), "after the recovery");

  for (btkRefCountable* o : std::initializer_list<btkRefCountable*>{e, proxy, open, first, second}) o->Release();
  renewed->Close();
  vc_drop(renewed);
  later->Cancel();
  vc_drop(later);
  svc->Release();
  btkEvHandler* none = nullptr;
  client_->SetEventSink(nullptr, false, &none);
}

// A V-connector started with a time-out expires when no answer comes in
// time; one answered first completes, and its channel is not expired later.
TEST_F(MtVConnProtocol, AVConnectorExpiresWithoutAnAnswerInTime) {
  btkMsgPeer* svc = vc_peer("vcp-slow", "srvinst");
  VcAcceptEvents served;
  btkChannelAcceptorImpl* a = Serve(svc, &served);
  btkMsgPeer* far_svc = vc_peer("vcp-slow", "server");
  ASSERT_EQ(client_->MakeDefault(), 0);
  int round = 0;
  // A connector started with the time-out; its answer is held back until
  // hold says so (while the far channel's lock is held).
  auto start = [&](VcConnectEvents* events, int64_t micros, const std::function<void()>& hold) {
    btkChannelConnectorImpl* c = nullptr;
    // A peer of its own each time: an earlier request's pair stays registered.
    btkMsgPeer* from = vc_peer(("vcp-asker-" + std::to_string(round++)).c_str(), "cliinst");
    EXPECT_EQ(t_->CreateConnector(&c, nullptr, far_svc, from, events, nullptr, false), 0);
    from->Release();
    if (c == nullptr) return c;
    // Unseen here for a moment, so that the VCONNECT goes over the T-channel.
    btkVCAcceptor* local = nullptr;
    EXPECT_TRUE(t_->UnregisterAcceptor(&local, "vcp-slow"));
    server_->Lock();
    const btkTimeVal timeout{static_cast<int32_t>(micros / 1000000), static_cast<int32_t>(micros % 1000000)};
    EXPECT_EQ(c->Start(&timeout, false), 0);
    hold();
    EXPECT_TRUE(t_->RegisterAcceptor(local, "vcp-slow"));
    server_->Unlock();
    if (local != nullptr) local->Release();
    return c;
  };
  {
    SCOPED_TRACE("no answer in time");
    VcConnectEvents events;
    btkChannelConnectorImpl* c = start(&events, 150000, [&] {
      EXPECT_TRUE(zvt::eventually([&] { return events.expired.load() == 1; }));
    });
    ASSERT_NE(c, nullptr);
    vc_drop(c);
  }
  {
    SCOPED_TRACE("answered first");
    // The answer has to come before the time-out: where the machine is too
    // busy for that, the time-out is lengthened and the round run again.
    bool answered_first = false;
    for (int64_t micros = 500000; !answered_first && micros <= 32000000; micros *= 4) {
      VcConnectEvents events;
      const auto started = std::chrono::steady_clock::now();
      btkChannelConnectorImpl* c = start(&events, micros, [] {});
      ASSERT_NE(c, nullptr);
      ASSERT_TRUE(zvt::eventually([&] { return events.pending.load() + events.expired.load() > 0; }));
      answered_first = events.pending.load() == 1;
      if (answered_first) {
        btkLinkImpl* made = nullptr;
        ASSERT_EQ(c->TakeChannel(&made), 0);
        // Nothing can show that a time-out will never come: past its time, it has not.
        const auto past = started + std::chrono::microseconds(micros) + std::chrono::milliseconds(100);
        plat::sleep_microseconds(
            std::chrono::duration_cast<std::chrono::microseconds>(past - std::chrono::steady_clock::now()).count());
        EXPECT_EQ(events.expired.load(), 0);
        EXPECT_GE(made->State(), BTK_COMM_IN_PROGRESS);
        made->Close();
        made->Release();
      }
      vc_drop(c);
    }
    EXPECT_TRUE(answered_first) << "never answered before a time-out of 32 s";
  }
  t_->SetDefaultChannel(nullptr, "");
  far_svc->Release();
  a->Cancel();
  vc_drop(a);
  svc->Release();
}
