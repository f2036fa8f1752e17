// The communication framework's life cycle (states, guards, notifications
// on the handler's thread, the keep-alive after finishing) and the transport
// registry.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "asyncore/btkcomm.h"
#include "asyncore/btkevent.h"
#include "asyncore/btkthr.h"
#include "baselib/btkserializer.h"
#include "baselib/btkstream.h"
#include "plat/thread.h"
#include "srcmsgtpimpl/commobject.h"
#include "testkit/eventually.h"

namespace {

// The smallest connector: its start answers what the test asks.
class StartConnector : public btkConnectorImpl {
 public:
  // The objects are counted by reference and delete themselves, so a test that wants to see the
  // end passes a counter for the destructor to raise.
  explicit StartConnector(int start_status, std::atomic<int>* destroyed = nullptr)
      : btkConnectorImpl(nullptr), start_status_(start_status), destroyed_(destroyed) {}
  ~StartConnector() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }
  int MakeConnection(btkLinkImpl**) override { return 112; }
  // Makes the protected SetState callable, so a test can put the object into a state without
  // taking the steps that lead there.
  void Force(int state) { SetState(state); }
  std::atomic<int> activations{0};

 protected:
  int DoStart() override { return start_status_; }
  // False stands for an expiry that is no failure; GuardsOfExpireAndFail expects the connector to
  // finish after it.
  bool OnExpire() override { return false; }
  void Activate() override { ++activations; }

 private:
  int start_status_;
  std::atomic<int>* destroyed_;
};

// A connection whose shutdown answers what the test asks.
class ShutLink : public btkConnectionImpl {
 public:
  ShutLink() : btkConnectionImpl(nullptr) {}
  void Force(int state) { SetState(state); }
  int shutdown_status = 0;
  std::atomic<int> shutdowns{0};

 protected:
  int DoShutdown() override {
    ++shutdowns;
    return shutdown_status;
  }
};

struct CountingConnectorSink : btkConnectorImpl::EventSink {
  // Atomic, because the notifications arrive on the handler's thread while the test polls the
  // counts from its own.
  std::atomic<int> pending{0}, expired{0}, failed{0}, finished{0};
  std::atomic<DWORD> thread{0};
  void OnPending(btkConnectorImpl*) override {
    // Stored before pending is raised, so a test that has seen the count at 1 reads a thread id
    // that is already set.
    thread = GetCurrentThreadId();
    ++pending;
  }
  void OnExpired(btkConnectorImpl*) override { ++expired; }
  void OnFailed(btkConnectorImpl*) override { ++failed; }
  void OnFinished(btkConnectorImpl*) override { ++finished; }
};

struct CountingConnectionSink : btkConnectionImpl::EventSink {
  std::atomic<int> failed{0}, closing{0}, finished{0};
  void OnFailed(btkConnectionImpl*) override { ++failed; }
  void OnClosing(btkConnectionImpl*) override { ++closing; }
  void OnFinished(btkConnectionImpl*) override { ++finished; }
};

// A connection whose input is a memory stream of the test's and whose own
// veto answers what the test asks; made with the word 7.
class FaceLink : public btkConnectionImpl {
 public:
  // Starts with the binary serializer, so that the XDR one set by StreamSink shows up as a change.
  FaceLink() : btkConnectionImpl(reinterpret_cast<void*>(intptr_t{7})) { in_.Open(64, btk_binary_serializer()); }
  int own_veto = 0;
  std::atomic<int> given_back{0};

 protected:
  int DoShutdown() override { return 0; }
  int OpenRawInputStream(btkIStream** out, const char*, const char*) override {
    *out = &in_;
    return 0;
  }
  // The stream is a member and is handed out again on the next open, so giving it back is counted
  // and nothing is freed.
  void CloseRawInputStream(btkIStream*) override { ++given_back; }
  int InputStreamVeto(btkIStream*) override { return own_veto; }

 private:
  btkMemStream in_;
};

// Puts the XDR serialization on every stream it is shown, or vetoes it.
struct StreamSink : CountingConnectionSink {
  int veto = 0;
  std::atomic<int> shown{0};
  int OnInputStream(btkConnectionImpl*, btkIStream* stream) override {
    ++shown;
    // The serializer is set even when the veto refuses the stream.
    btk_stream_set_serializer(stream, btk_xdr_serializer());
    return veto;
  }
};

// Without an acceptor's own listener nothing is handed out.
class ListeningAcceptor : public btkAcceptorImpl {
 public:
  ListeningAcceptor() : btkAcceptorImpl(nullptr) {}
  ~ListeningAcceptor() override {
    // The acceptor owns one reference to point, which is given back here. ListenerObject adds
    // another for each caller, who has to release it.
    if (point != nullptr) point->Release();
  }
  int MakeConnection(btkLinkImpl**) override { return 112; }
  bool listening = false;
  btkCommEndpoint* point = nullptr;

 protected:
  int DoStart() override { return 0; }
  bool OnExpire() override { return false; }
  bool HasListener() const override { return listening; }
  btkCommEndpoint* ListenerObject() override {
    if (point != nullptr) point->AddRef();
    return point;
  }
};

TEST(CommFramework, StateNames) {
  auto* c = new StartConnector(0);
  auto* l = new ShutLink;
  const struct {
    int state;
    const char* instantiator;
    const char* link;
  } cases[] = {{-3, "NOT_STARTED", "NOT_STARTED"}, {-2, "FINISHED", "FINISHED"}, {-1, "ERROR", "ERROR"},
               {0, "EXPIRED", "EXPIRED"},          {1, "SUCCEEDED", "CLOSING"},   {2, "IN_PROGRESS", "IN_PROGRESS"},
               {3, "CONN_PENDING", "INPUT_PENDING"}, {7, "BOGUS", "BOGUS"},      {-4, "BOGUS", "BOGUS"}};
  for (const auto& k : cases) {
    c->Force(k.state);
    l->Force(k.state);
    EXPECT_STREQ(c->StateName(), k.instantiator) << k.state;
    EXPECT_STREQ(l->StateName(), k.link) << k.state;
  }
  EXPECT_STREQ(c->GetName().Text(), "Connector");
  EXPECT_STREQ(l->GetName().Text(), "Connection");
  c->Release();
  l->Release();
}

TEST(CommFramework, StartAnswersByState) {
  auto* c = new StartConnector(0);
  EXPECT_EQ(c->State(), BTK_COMM_NOT_STARTED);
  EXPECT_EQ(c->Start(), 0);
  EXPECT_EQ(c->State(), BTK_COMM_IN_PROGRESS);
  EXPECT_EQ(c->activations.load(), 1) << "the first use activates";
  // A second start while the first is in progress is refused with 162; after a failure the answer
  // is 1.
  EXPECT_EQ(c->Start(), 162);
  c->Fail(nullptr);
  EXPECT_EQ(c->Start(), 1) << "after a failure";
  c->Release();

  // A start that fails moves to ERROR and, without a handler, on to FINISHED.
  auto* bad = new StartConnector(33);
  EXPECT_EQ(bad->Start(), 33);
  EXPECT_EQ(bad->State(), BTK_COMM_FINISHED);
  // A start that failed does not count as a use, so the object was not activated.
  EXPECT_EQ(bad->activations.load(), 0);
  EXPECT_EQ(bad->Start(), 1);
  bad->Release();
}

TEST(CommFramework, GuardsOfExpireAndFail) {
  CountingConnectorSink sink;
  auto* c = new StartConnector(0);
  btkEvHandler* handler = nullptr;
  // With true the object makes its own handler, and the last argument returns a reference to it
  // that the test releases at the end.
  ASSERT_TRUE(c->SetEventSink(&sink, true, &handler));
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(c->HandlerMode(), 1);
  for (int state : {0, -1, -2, -3}) {
    c->Force(state);
    c->Expire(nullptr);
    EXPECT_EQ(c->State(), state) << "expire does nothing at or below 0";
  }
  // A connector already in ERROR is left as it is by a second failure.
  c->Force(-1);
  c->Fail(nullptr);
  EXPECT_EQ(c->State(), -1);
  c->Force(1);
  c->Expire(nullptr);
  // The handler's thread may finish it at once.
  const int expired_state = c->State();
  EXPECT_TRUE(expired_state == 0 || expired_state == BTK_COMM_FINISHED) << expired_state;
  // The notifications come from another thread, so the test polls for them instead of reading the
  // counts at once.
  ASSERT_TRUE(zvt::eventually([&] { return sink.expired.load() == 1; }));
  // An expiry that does not fail finishes the connector.
  ASSERT_TRUE(zvt::eventually([&] { return sink.finished.load() == 1; }));
  EXPECT_EQ(c->State(), BTK_COMM_FINISHED);
  EXPECT_EQ(sink.failed.load(), 0);

  // A link fails only from IN_PROGRESS up.
  CountingConnectionSink link_sink;
  auto* l = new ShutLink;
  ASSERT_TRUE(l->SetEventSink(&link_sink, true, nullptr));
  // Neither a closing link, at 1, nor one already in ERROR is changed by Fail. The count of 1
  // further down belongs to the call made from state 2.
  l->Force(1);
  l->Fail(nullptr);
  EXPECT_EQ(l->State(), 1);
  l->Force(-1);
  l->Fail(nullptr);
  EXPECT_EQ(l->State(), -1);
  // With a shutdown that answers 5, the failed link is expected to stay in ERROR and not go on to
  // FINISHED.
  l->shutdown_status = 5;
  l->Force(2);
  l->Fail(nullptr);
  EXPECT_EQ(l->State(), -1);
  ASSERT_TRUE(zvt::eventually([&] { return link_sink.failed.load() == 1; }));
  EXPECT_EQ(link_sink.failed.load(), 1);
  handler->Release();
  c->Release();
  l->Release();
}

TEST(CommFramework, LinkStatusAndClose) {
  auto* l = new ShutLink;
  const struct {
    int state, status;
  } cases[] = {{-3, 292}, {-2, 292}, {-1, 1}, {0, 131}, {1, 0}, {2, 0}, {3, 0}};
  for (const auto& k : cases) {
    l->Force(k.state);
    EXPECT_EQ(l->Status(), k.status) << k.state;
  }
  // Closing a closing link shuts nothing down; an open one finishes.
  l->Force(1);
  EXPECT_EQ(l->Close(), 0);
  EXPECT_EQ(l->shutdowns.load(), 0);
  // From IN_PROGRESS the close does call DoShutdown, once, and its 0 lets the link finish.
  l->Force(2);
  EXPECT_EQ(l->Close(), 0);
  EXPECT_EQ(l->shutdowns.load(), 1);
  EXPECT_EQ(l->State(), BTK_COMM_FINISHED);
  l->Release();
}

TEST(CommFramework, AConnectionsInputStreamsAreVetoedAndItsCountdownKept) {
  auto* l = new FaceLink;
  StreamSink sink;
  ASSERT_TRUE(l->SetEventSink(&sink, true, nullptr));
  EXPECT_EQ(l->GetConnectionWord(), 7);
  btkConnectionImpl::OStream* out = nullptr;
  // The missing output pointer is reported, as 35, before the missing stream form, as 34. Send
  // keeps the same order for its stream.
  EXPECT_EQ(l->OpenOutputStream(nullptr, false, nullptr, nullptr, false, 0), 35);
  EXPECT_EQ(l->OpenOutputStream(&out, false, nullptr, nullptr, false, 0), 34) << "no form of its own";
  btkMemStream source;
  EXPECT_EQ(l->Send(nullptr, -1, false, nullptr, nullptr), 35);
  EXPECT_EQ(l->Send(&source, -1, false, nullptr, nullptr), 34);
  btkIStream* in = nullptr;
  EXPECT_EQ(l->OpenInputStream(nullptr, nullptr, nullptr), 35);

  // The connection's own word first, then the sink's; a vetoed stream is given back.
  const struct {
    int own, sink, status, shown;
  } cases[] = {{47, 48, 47, 0}, {0, 48, 48, 1}, {0, 0, 0, 1}};
  for (const auto& c : cases) {
    l->own_veto = c.own;
    sink.veto = c.sink;
    // The counters run on from row to row, so each row compares differences.
    const int shown = sink.shown.load(), given_back = l->given_back.load();
    in = nullptr;
    EXPECT_EQ(l->OpenInputStream(&in, nullptr, nullptr), c.status) << c.own << " " << c.sink;
    EXPECT_EQ(sink.shown.load() - shown, c.shown) << c.own << " " << c.sink;
    EXPECT_EQ(l->given_back.load() - given_back, c.status != 0 ? 1 : 0) << c.own << " " << c.sink;
    // A refused open must leave the output null.
    EXPECT_EQ(in != nullptr, c.status == 0);
  }
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->Serializer(), btk_xdr_serializer()) << "the sink set the stream up";
  l->CloseInputStream(in);

  // The countdown is set and cleared; 0 or less is refused. Opening an
  // input, however often, neither counts it down nor fails the connection.
  EXPECT_EQ(l->SetInputCountdown(0), 35);
  EXPECT_EQ(l->SetInputCountdown(-1), 35);
  EXPECT_EQ(l->InputCountdown(), 0);
  // Set to 2 and followed by three opens, one more than the countdown, so counting on open would
  // show up.
  ASSERT_EQ(l->SetInputCountdown(2), 0);
  for (int i = 0; i < 3; ++i) {
    in = nullptr;
    ASSERT_EQ(l->OpenInputStream(&in, nullptr, nullptr), 0) << "open " << i + 1;
    ASSERT_NE(in, nullptr);
    l->CloseInputStream(in);
    EXPECT_EQ(l->InputCountdown(), 2);
  }
  l->ClearInputCountdown();
  EXPECT_EQ(l->InputCountdown(), 0);
  btkEvHandler* none = nullptr;
  // The sink lives on this test's stack, so it is taken away before the link is released and
  // before the sink goes out of scope.
  l->SetEventSink(nullptr, false, &none);
  l->Release();
}

TEST(CommFramework, AnAcceptorHandsOutWhatItsListenerGives) {
  auto* a = new ListeningAcceptor;
  btkCommEndpoint* out = nullptr;
  // The steps go through the refusals in turn: no output pointer, no listener, a listener without
  // an object, and last an output that is not null.
  EXPECT_EQ(a->GetListenerObject(nullptr), 35);
  EXPECT_EQ(a->GetListenerObject(&out), 33) << "no listener";
  a->listening = true;
  EXPECT_EQ(a->GetListenerObject(&out), 112) << "a listener that gives nothing";
  // Needs a registered transport for the net scheme. The acceptor takes over the reference stored
  // in point.
  ASSERT_EQ(btkCreateEndpointFor(&a->point, "net://localhost:4711"), 0);
  ASSERT_EQ(a->GetListenerObject(&out), 0);
  EXPECT_EQ(out, a->point);
  EXPECT_EQ(a->GetListenerObject(&out), 35) << "a filled output";
  // Gives back the reference that ListenerObject added; the acceptor's own goes with its
  // destructor.
  out->Release();
  a->Release();
}

TEST(CommFramework, NotificationsOnTheHandlersThreadAndKeepAlive) {
  // The kept connector dies after this test has returned: its count outlives the test.
  static std::atomic<int> destroyed{0};
  // The count is static and may hold deaths from an earlier run of this test, so it is compared
  // with its value at the start.
  const int destroyed_before = destroyed.load();
  CountingConnectorSink sink;
  auto* c = new StartConnector(0, &destroyed);
  ASSERT_TRUE(c->SetEventSink(&sink, true, nullptr));
  EXPECT_EQ(c->Activations(), 1) << "the first sink is a use";
  ASSERT_EQ(c->Start(), 0);
  c->LockedPend(nullptr);
  EXPECT_EQ(c->State(), BTK_COMM_PENDING);
  ASSERT_TRUE(zvt::eventually([&] { return sink.pending.load() == 1; }));
  EXPECT_NE(sink.thread.load(), GetCurrentThreadId());
  c->HandedOut();  // a connector is done once its link is out
  ASSERT_TRUE(zvt::eventually([&] { return sink.finished.load() == 1; }));
  // Once the handler is gone no notification can reach the sink on this stack, although the
  // connector itself lives on.
  ASSERT_TRUE(zvt::eventually([&] { return c->Handler() == nullptr; })) << "finishing drops the handler";
  c->Release();
  // Read straight after the release, so it shows that the test's reference was not the last one.
  EXPECT_EQ(destroyed.load(), destroyed_before) << "the keep-alive timer still holds it";
}

// Input notices one at a time, each on whichever thread runs it.
struct ThreadRecordingSink : btkConnectionImpl::EventSink {
  std::mutex lock;
  std::set<DWORD> threads;
  std::atomic<int> inputs{0};
  int OnInput(btkConnectionImpl*, void*) override {
    {
      std::lock_guard<std::mutex> hold(lock);
      threads.insert(GetCurrentThreadId());
    }
    // Raised after the thread id is in the set, so a test that sees the count at i finds that
    // notice's thread recorded.
    ++inputs;
    return 0;
  }
};

// With the job pool running, an asynchronous sink's notices run on the
// pool's threads: a thread started for each notice would show each its own.
TEST(CommOnThePool, NoticesRunOnThePoolsThreads) {
  ASSERT_EQ(btkThrPoolStart(), 0);
  // running rises above zero only when the last worker to register opens the start barrier, so the
  // whole pool is ready from here on.
  ASSERT_TRUE(zvt::eventually([] { return btkThrPoolStatistics().running > 0; }));
  ThreadRecordingSink sink;
  auto* link = new ShutLink;
  ASSERT_TRUE(link->SetEventSink(&sink, true, nullptr));
  constexpr int kNotices = 40;
  for (int i = 1; i <= kNotices; ++i) {
    link->InputReady(nullptr, false);
    // Each notice is awaited before the next is posted, so 40 separate notices are delivered and
    // none can stand for two.
    ASSERT_TRUE(zvt::eventually([&] { return sink.inputs.load() == i; })) << i;
  }
  {
    std::lock_guard<std::mutex> hold(sink.lock);
    // The registered count includes the thread that started the pool, so this bound is loose by at
    // least that one when the test started it.
    EXPECT_LE(static_cast<int>(sink.threads.size()), btkThrPoolStatistics().registered);
    EXPECT_EQ(sink.threads.count(GetCurrentThreadId()), 0u) << "not on the poster's thread";
  }
  btkEvHandler* none = nullptr;
  link->SetEventSink(nullptr, false, &none);
  link->Release();
}

TEST(CommFramework, UserHandlerGetsTheCodesThroughItsFilter) {
  CountingConnectorSink sink;
  auto* c = new StartConnector(0);
  btkEvHandler* user = nullptr;
  ASSERT_TRUE(btkEvHandlerCreate(&user, nullptr, nullptr, nullptr, btkEvModeOption(1), true));
  btkEvHandler* given = user;
  // With false the sink uses the handler passed in instead of making one, and HandlerMode answers
  // -1 for it.
  ASSERT_TRUE(c->SetEventSink(&sink, false, &given));
  EXPECT_EQ(c->HandlerMode(), -1);
  ASSERT_EQ(c->Start(), 0);
  c->Pend(nullptr);
  ASSERT_TRUE(zvt::eventually([&] { return sink.pending.load() == 1; }));
  // Taking the sink away unsubscribes: later codes reach nobody.
  ASSERT_TRUE(c->SetEventSink(nullptr, false, &given));
  // Removing the filter by hand answers 43, which shows that taking the sink away had removed it
  // already.
  EXPECT_EQ(btkEvFilterRemove(user, BTK_COMM_EV_PENDING, BTK_COMM_EV_FINISHED, c), 43);
  c->Release();
  user->Release();
}

// ---- the registry -------------------------------------------------------------

class NamedTransport : public btkTransportImplBase {
 public:
  int StartTransport(btkCommStartSink*, void*, void*) override { return 0; }
  btkString AddressOf(const btkString& url) override { return url; }
  btkString MakeUrl(const char* address) override { return btkString(address); }
  // The 7 here, the 291 for acceptors and the 112 for connectors differ from one another, so a
  // test can tell which method gave the answer.
  int CreateEndpoint(btkCommEndpoint**, const char*) override { return 7; }

 protected:
  int CreateAcceptor(btkAcceptorImpl**, const char*, void*) override { return 291; }
  int CreateConnector(btkConnectorImpl**, const char*, void*) override { return 112; }
};

TEST(TransportRegistry, ReplacementAndRefusals) {
  NamedTransport first, second;
  uint32_t id1 = 0, id2 = 0;
  ASSERT_EQ(btkRegisterTransport(&id1, &first, "tq", 2, 1, 5), 0);
  // Same scheme, kinds and version as the first registration, so this one takes its place instead
  // of being refused.
  ASSERT_EQ(btkRegisterTransport(&id2, &second, "tq", 2, 1, 5), 0);
  EXPECT_GT(id2, id1);
  EXPECT_EQ(btkFindTransport("tq", 2, 1), &second);
  EXPECT_EQ(btkUnregisterTransport(id1), nullptr) << "the first is gone by id too";
  EXPECT_EQ(btkUnregisterTransport(id2), &second);
  EXPECT_EQ(btkFindTransport("tq", -1, -1), nullptr);

  const struct {
    const char* scheme;
    int kinds, version, status;
  } cases[] = {{"t", 2, 1, 35},  {"", 2, 1, 35},   {nullptr, 2, 1, 35}, {"tr", 16, 1, 35},
               {"tr", 2, 4, 35}, {"tr", -2, 1, 35}, {"tr", 15, 3, 0},   {"tr", 0, 0, 0}};
  for (const auto& k : cases) {
    uint32_t id = 0;
    EXPECT_EQ(btkRegisterTransport(&id, &first, k.scheme, k.kinds, k.version, 0), k.status)
        << (k.scheme ? k.scheme : "null") << " " << k.kinds << " " << k.version;
    // The id stays 0 after a refusal. Accepted rows are unregistered at once, as the last two use
    // the same scheme and the transport is a local.
    if (id != 0) {
      EXPECT_EQ(btkUnregisterTransport(id), &first);
    }
  }
}

TEST(TransportRegistry, KindsAndVersions) {
  NamedTransport seven, two;
  uint32_t a = 0, b = 0;
  // The mask 7 covers the kinds 1, 2 and 4.
  ASSERT_EQ(btkRegisterTransport(&a, &seven, "ts", 7, 2, 0), 0);
  ASSERT_EQ(btkRegisterTransport(&b, &two, "tt", 0, 0, 0), 0);  // mask 2, version 1
  const struct {
    const char* scheme;
    int kinds, version;
    btkCommTransport* found;
  } cases[] = {{"ts", 3, 1, &seven}, {"tt", 3, 1, nullptr}, {"tt", 2, 1, &two},     {"tt", 0, 0, &two},
               {"ts", 8, -1, nullptr}, {"ts", -1, 2, &seven}, {"ts", -1, 3, nullptr}, {"ts", 16, -1, nullptr},
               {"t", -1, -1, nullptr}, {"tu", -1, -1, nullptr}, {"ts", 1, 4, nullptr}};
  for (const auto& k : cases) {
    EXPECT_EQ(btkFindTransport(k.scheme, k.kinds, k.version), k.found) << k.scheme << " " << k.kinds << " " << k.version;
  }
  btkString canonical;
  EXPECT_EQ(btkResolveTransport("ts://host:4000/x", 1, 1, &canonical), &seven);
  EXPECT_STREQ(canonical.Text(), "ts://host:4000/x");
  EXPECT_EQ(btkUnregisterTransport(a), &seven);
  EXPECT_EQ(btkUnregisterTransport(b), &two);
  // Neither 0 nor an id that was not given out removes anything; both answer null.
  EXPECT_EQ(btkUnregisterTransport(0), nullptr);
  EXPECT_EQ(btkUnregisterTransport(1000000), nullptr);
}

TEST(TransportRegistry, EndpointsAndOpening) {
  NamedTransport t;
  uint32_t id = 0;
  ASSERT_EQ(btkRegisterTransport(&id, &t, "tv", 2, 1, 0), 0);
  btkCommEndpoint* out = nullptr;
  // An unknown scheme gives 298 and a missing argument 35. A URL that ends after the scheme's
  // colon gives 225 and does not get as far as the transport, whose answer would be 7.
  EXPECT_EQ(btkCreateEndpointFor(&out, "zz://host:1"), 298);
  EXPECT_EQ(btkCreateEndpointFor(&out, nullptr), 35);
  EXPECT_EQ(btkCreateEndpointFor(nullptr, "tv://host:1"), 35);
  EXPECT_EQ(btkCreateEndpointFor(&out, "tv://host:1"), 7) << "the transport's own answer";
  EXPECT_EQ(btkCreateEndpointFor(&out, "tv:"), 225);

  btkAcceptorImpl* acceptor = nullptr;
  btkConnectorImpl* connector = nullptr;
  btkCommObjectImpl* face = nullptr;
  int owner = 0;
  EXPECT_EQ(t.OpenAcceptor(nullptr, nullptr, &owner, &face), 35);
  // The owner is required but the last argument is not: with an owner and no face, the next call
  // gets as far as CreateAcceptor and its 291. An acceptor also does without an address.
  EXPECT_EQ(t.OpenAcceptor(&acceptor, nullptr, nullptr, nullptr), 35);
  EXPECT_EQ(t.OpenAcceptor(&acceptor, nullptr, &owner, nullptr), 291);
  EXPECT_EQ(t.OpenConnector(&connector, nullptr, &owner, &face), 35) << "a connector needs an address";
  EXPECT_EQ(t.OpenConnector(&connector, "tv://h:1", &owner, &face), 112);
  // The transport is a local, so it has to leave the registry before the test returns.
  EXPECT_EQ(btkUnregisterTransport(id), &t);
}

}  // namespace
