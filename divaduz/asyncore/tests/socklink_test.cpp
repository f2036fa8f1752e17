// The socket link over real loopback TCP: the "net" transport, its
// connection points, and an acceptor and a connector that meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <sstream>

#include "asyncore/btkcomm.h"
#include "asyncore/btksockconn.h"
#include "asyncore/btksocktp.h"
#include "asyncore/btkthr.h"
#include "plat/crtfile.h"
#include "plat/thread.h"
#include "plat/winsock.h"
#include "srcmsgtpimpl/sockconn.h"
#include "srcmsgtpimpl/socktransport.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"

namespace {

// Owner word of the objects: their events run on threads of their own.
void* const kOwnThreads = reinterpret_cast<void*>(intptr_t{1});
// Owner word of objects whose events run on the job pool.
void* const kOnPool = reinterpret_cast<void*>(intptr_t{2});

std::string short_host_name() {
  char name[256] = {};
  if (winsock::gethostname(name, sizeof name) != 0) return {};
  std::string s = name;
  return s.substr(0, s.find('.'));
}

TEST(SockTransport, FoundUnderNetAndAddressTexts) {
  btkSockTransport* t = btkSockTransportGet();
  EXPECT_EQ(btkFindTransport("net", 2, 1), t);
  EXPECT_EQ(btkFindTransport("net", 4, 1), nullptr) << "registered with kinds 2 only";
  const struct {
    const char* url;
    const char* address_of;
    const char* address_text;
  } cases[] = {{"net://anyhost:5000", "anyhost:5000", "localhost:5000"},
               {"net://anyhost", "anyhost:-1", "localhost:0"},
               {"net://10.1.2.3:77/path", "10.1.2.3:77", "localhost:77"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(t->AddressOf(btkString(c.url)).Text(), c.address_of) << c.url;
    btkSockConnectionPoint point(c.url);
    EXPECT_STREQ(point.AddressText().Text(), c.address_text) << c.url;
    EXPECT_STREQ(point.Url().Text(), c.url);
    btkSockConnectionPoint* copy = point.Clone();
    EXPECT_STREQ(copy->AddressText().Text(), c.address_text);
    copy->Release();
  }
  EXPECT_STREQ(t->MakeUrl("localhost:5").Text(), "net://localhost:5");

  btkCommEndpoint* e = nullptr;
  ASSERT_EQ(btkCreateEndpointFor(&e, "net://somehost:4242"), 0);
  EXPECT_EQ(static_cast<btkSockConnectionPoint*>(e)->Kind(), 3);
  EXPECT_STREQ(e->Url().Text(), "net://somehost:4242");
  EXPECT_STREQ(e->AddressText().Text(), "somehost:4242");
  btkSockConnectionPoint* copy = static_cast<btkSockConnectionPoint*>(e)->Clone();
  EXPECT_STREQ(copy->AddressText().Text(), "localhost:4242") << "a copy resolves to localhost";
  copy->Release();
  EXPECT_EQ(t->CreateEndpoint(&e, "h:1"), 0) << "the slot's old endpoint is released";
  EXPECT_EQ(t->CreateEndpoint(nullptr, "h:1"), 35);
  EXPECT_EQ(t->CreateEndpoint(&e, nullptr), 35);
  e->Release();

  // It starts once in a process: every later start, a repeat of this case's too, answers 164.
  static bool started = false;
  EXPECT_EQ(t->StartTransport(nullptr, nullptr, nullptr), started ? 164 : 0);
  started = true;
  EXPECT_EQ(t->StartTransport(nullptr, nullptr, nullptr), 164);
}

SOCKADDR_IN bound_address(btkSockAcceptor* a) {
  SOCKADDR_IN in{};
  int length = sizeof in;
  winsock::getsockname(static_cast<SOCKET>(a->ListenHandle()), reinterpret_cast<SOCKADDR*>(&in), &length);
  return in;
}

TEST(SockTransport, AcceptorsListenWhereAsked) {
  btkSockTransport* t = btkSockTransportGet();
  btkAcceptorImpl* out = nullptr;
  ASSERT_EQ(t->OpenAcceptor(&out, nullptr, kOwnThreads, nullptr), 0);
  auto* a = static_cast<btkSockAcceptor*>(out);
  ASSERT_GT(a->Port(), 0);
  SOCKADDR_IN in = bound_address(a);
  EXPECT_EQ(winsock::ntohs(in.sin_port), a->Port());
  EXPECT_EQ(in.sin_addr.S_un.S_addr, winsock::htonl(0x7F000001)) << "loopback only";
  ASSERT_NE(a->LocalEndpoint(), nullptr);
  EXPECT_EQ(std::string(a->LocalEndpoint()->Url().Text()),
            "net://" + short_host_name() + ":" + std::to_string(a->Port()));
  EXPECT_STREQ(a->StateName(), "NOT_STARTED");

  // An empty host listens on every address.
  btkAcceptorImpl* any = nullptr;
  ASSERT_EQ(t->OpenAcceptor(&any, ":0", kOwnThreads, nullptr), 0);
  in = bound_address(static_cast<btkSockAcceptor*>(any));
  EXPECT_EQ(in.sin_addr.S_un.S_addr, 0u);

  // A port in use cannot be listened on again.
  std::string taken = "127.0.0.1:" + std::to_string(a->Port());
  btkAcceptorImpl* again = nullptr;
  EXPECT_EQ(t->OpenAcceptor(&again, taken.c_str(), kOwnThreads, nullptr), 291);
  EXPECT_EQ(again, nullptr);
  any->Release();
  a->Release();
}

// Both ends of one connect: the acceptor hands each client out and goes
// back to accepting; the connector finishes once its link is out.
struct AcceptSide : btkAcceptorImpl::EventSink {
  std::atomic<btkLinkImpl*> link{nullptr};
  std::atomic<int> pending{0};
  std::atomic<int> refused{0};
  bool refuse = false;
  bool OnAcceptQuery(btkAcceptorImpl*) override {
    if (refuse) ++refused;
    return !refuse;
  }
  void OnPending(btkAcceptorImpl* a) override {
    btkLinkImpl* made = nullptr;
    if (a->MakeConnection(&made) == 0) {
      link = made;
      a->HandedOut();
    } else {
      a->Fail(nullptr);
    }
    ++pending;
  }
};

struct ConnectSide : btkConnectorImpl::EventSink {
  std::atomic<btkLinkImpl*> link{nullptr};
  std::atomic<int> finished{0};
  void OnPending(btkConnectorImpl* c) override {
    btkLinkImpl* made = nullptr;
    if (c->MakeConnection(&made) == 0) {
      link = made;
      c->HandedOut();
    } else {
      c->Fail(nullptr);
    }
  }
  void OnFinished(btkConnectorImpl*) override { ++finished; }
};

// Whether a link's socket sends each write at once rather than holding a
// short tail back until the peer acknowledges what went before.
bool sends_at_once(btkSockConnection* c) {
  int on = 0;
  int length = sizeof on;
  const auto s = static_cast<SOCKET>(c->Stream().Socket()->Handle());
  return winsock::getsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&on), &length) == 0 && on != 0;
}

TEST(SockTransport, ConnectorAndAcceptorMeetOnLoopback) {
  btkSockTransport* t = btkSockTransportGet();
  AcceptSide accept_side;
  btkAcceptorImpl* a = nullptr;
  ASSERT_EQ(t->OpenAcceptor(&a, nullptr, kOwnThreads, nullptr), 0);
  ASSERT_TRUE(a->SetEventSink(&accept_side, true, nullptr));
  ASSERT_EQ(a->Start(), 0);
  EXPECT_EQ(a->Start(), 162);

  for (int round = 0; round < 2; ++round) {
    // Whatever host the text names, the connector goes to 127.0.0.1.
    std::string text = "elsewhere.example:" + std::to_string(static_cast<btkSockAcceptor*>(a)->Port());
    ConnectSide connect_side;
    btkConnectorImpl* c = nullptr;
    btkCommObjectImpl* face = nullptr;
    ASSERT_EQ(t->OpenConnector(&c, text.c_str(), kOwnThreads, &face), 0);
    EXPECT_EQ(face, c);
    face->Release();
    btkSockConnector* sc = static_cast<btkSockConnector*>(c);
    btkNetAddress remote = sc->Remote();
    EXPECT_STREQ(remote.Host().Text(), "127.0.0.1");
    ASSERT_TRUE(c->SetEventSink(&connect_side, true, nullptr));
    ASSERT_EQ(c->Start(), 0);
    ASSERT_TRUE(zvt::eventually([&] { return connect_side.link.load() != nullptr; }));
    ASSERT_TRUE(zvt::eventually([&] { return accept_side.link.load() != nullptr; }));
    ASSERT_TRUE(zvt::eventually([&] { return connect_side.finished.load() == 1; }));
    EXPECT_EQ(c->State(), BTK_COMM_FINISHED);
    ASSERT_TRUE(zvt::eventually([&] { return a->State() == BTK_COMM_IN_PROGRESS; })) << a->StateName();

    // Bytes cross in both directions over the links' streams.
    auto* client = static_cast<btkSockConnection*>(connect_side.link.load());
    auto* server = static_cast<btkSockConnection*>(accept_side.link.exchange(nullptr));
    ASSERT_NE(client->RemoteEndpoint(), nullptr);
    EXPECT_STREQ(client->RemoteEndpoint()->AddressText().Text(),
                 ("localhost:" + std::to_string(static_cast<btkSockAcceptor*>(a)->Port())).c_str());
    EXPECT_TRUE(sends_at_once(client));
    EXPECT_TRUE(sends_at_once(server));
    client->Stream().PutInt(1000 + round);
    client->Stream().Flush();
    int32_t got = 0;
    server->Stream().GetInt(got);
    EXPECT_EQ(got, 1000 + round);
    server->Stream().PutInt(-round);
    server->Stream().Flush();
    client->Stream().GetInt(got);
    EXPECT_EQ(got, -round);
    EXPECT_EQ(client->Close(), 0);
    EXPECT_EQ(client->State(), BTK_COMM_FINISHED);
    server->Stream().GetInt(got);
    EXPECT_TRUE(server->Stream().HasError()) << "the peer's close ends the stream";
    server->Close();
    client->Release();
    server->Release();
    c->Release();
  }
  a->Fail(nullptr);
  // The handler's thread may already have finished it after the failure.
  const int failed = a->State();
  EXPECT_TRUE(failed == BTK_COMM_ERROR || failed == BTK_COMM_FINISHED) << failed;
  ASSERT_TRUE(zvt::eventually([&] { return a->Handler() == nullptr; })) << "failing finishes it";
  EXPECT_EQ(a->State(), BTK_COMM_FINISHED);
  a->Release();
}

TEST(SockTransport, OpeningRefusalsAndAHeldClient) {
  btkSockTransport* t = btkSockTransportGet();
  btkConnectorImpl* c = nullptr;
  EXPECT_EQ(t->OpenConnector(&c, "h:1", nullptr, nullptr), 35) << "neither owner word nor face";
  EXPECT_EQ(t->OpenConnector(&c, nullptr, kOwnThreads, nullptr), 35);
  ASSERT_EQ(t->OpenConnector(&c, "h", kOwnThreads, nullptr), 0);
  EXPECT_EQ(static_cast<btkSockConnector*>(c)->Remote().Port(), 0) << "no port in the text";
  c->Release();

  // A client the sink refuses is left waiting; one it takes but does not
  // hand out keeps the acceptor pending.
  struct Holding : btkAcceptorImpl::EventSink {
    std::atomic<bool> refuse{true};
    std::atomic<int> asked{0}, pending{0};
    bool OnAcceptQuery(btkAcceptorImpl*) override {
      ++asked;
      return !refuse.load();
    }
    void OnPending(btkAcceptorImpl*) override { ++pending; }
  } sink;
  btkAcceptorImpl* a = nullptr;
  ASSERT_EQ(t->OpenAcceptor(&a, nullptr, kOwnThreads, nullptr), 0);
  ASSERT_TRUE(a->SetEventSink(&sink, true, nullptr));
  ASSERT_EQ(a->Start(), 0);
  btkSocketStream peer;
  ASSERT_TRUE(peer.Connect(btkNetAddress(static_cast<btkSockAcceptor*>(a)->Port(), "127.0.0.1"), btkTimeVal{10, 0}));
  ASSERT_TRUE(zvt::eventually([&] { return sink.asked.load() >= 1; }));
  EXPECT_EQ(a->State(), BTK_COMM_IN_PROGRESS);
  sink.refuse = false;
  a->Lock();
  a->Use();  // the refused poll gave up its use: take the acceptor up again
  a->Unlock();
  ASSERT_TRUE(zvt::eventually([&] { return sink.pending.load() == 1; }));
  EXPECT_EQ(a->State(), BTK_COMM_PENDING);
  EXPECT_STREQ(a->StateName(), "CONNECTION_PENDING");
  // Handed out later, from this thread, after the polls gave up their
  // uses: the acceptor still takes the next client.
  ASSERT_TRUE(zvt::eventually([&] {
    a->Lock();
    bool idle = a->Activations() == 0;
    a->Unlock();
    return idle;
  }));
  btkLinkImpl* held = nullptr;
  ASSERT_EQ(a->MakeConnection(&held), 0);
  a->HandedOut();
  EXPECT_EQ(a->State(), BTK_COMM_IN_PROGRESS);
  btkSocketStream next;
  ASSERT_TRUE(next.Connect(btkNetAddress(static_cast<btkSockAcceptor*>(a)->Port(), "127.0.0.1"), btkTimeVal{10, 0}));
  EXPECT_TRUE(zvt::eventually([&] { return sink.pending.load() == 2; })) << "the next client is taken";
  held->Close();
  held->Release();
  a->Fail(nullptr);
  ASSERT_TRUE(zvt::eventually([&] { return a->Handler() == nullptr; }));
  a->Release();
}


// ---- connections ------------------------------------------------------------------

// One acceptor for the suite; each case gets a fresh pair of linked connections.
class SockConnections : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    btkAcceptorImpl* a = nullptr;
    ASSERT_EQ(btkSockTransportGet()->OpenAcceptor(&a, nullptr, kOwnThreads, nullptr), 0);
    acceptor_ = static_cast<btkSockAcceptor*>(a);
    ASSERT_TRUE(acceptor_->SetEventSink(&accept_side_, true, nullptr));
    ASSERT_EQ(acceptor_->Start(), 0);
  }
  static void TearDownTestSuite() {
    acceptor_->Fail(nullptr);
    zvt::eventually([] { return acceptor_->Handler() == nullptr; });
    acceptor_->Release();
  }

  // A connected pair: the client made by a connector, the server accepted.
  void Connect(btkSockConnection** client, btkSockConnection** server) {
    ConnectSide side;
    btkConnectorImpl* c = nullptr;
    std::string text = "localhost:" + std::to_string(acceptor_->Port());
    ASSERT_EQ(btkSockTransportGet()->OpenConnector(&c, text.c_str(), kOwnThreads, nullptr), 0);
    ASSERT_TRUE(c->SetEventSink(&side, true, nullptr));
    ASSERT_EQ(c->Start(), 0);
    ASSERT_TRUE(zvt::eventually([&] { return side.finished.load() == 1 && accept_side_.link.load() != nullptr; }));
    *client = static_cast<btkSockConnection*>(side.link.load());
    *server = static_cast<btkSockConnection*>(accept_side_.link.exchange(nullptr));
    c->Release();
  }

  // Removes the sink (the caller may free it once this answers) and closes.
  static void Finish(btkSockConnection* c) {
    btkEvHandler* none = nullptr;
    EXPECT_TRUE(c->SetEventSink(nullptr, false, &none));
    c->Close();
    c->Release();
  }

  // Removes a connection's sink when the test leaves, also after a failed
  // assertion: made after the sink, it goes first, so a sink of the test's
  // own never outlives it.
  class SinkRemoved {
   public:
    explicit SinkRemoved(btkSockConnection* c) : c_(c) { c_->AddRef(); }
    ~SinkRemoved() {
      btkEvHandler* none = nullptr;
      c_->SetEventSink(nullptr, false, &none);
      c_->Release();
    }
    SinkRemoved(const SinkRemoved&) = delete;
    SinkRemoved& operator=(const SinkRemoved&) = delete;

   private:
    btkSockConnection* c_;
  };

  static btkSockAcceptor* acceptor_;
  static AcceptSide accept_side_;
};
btkSockAcceptor* SockConnections::acceptor_ = nullptr;
AcceptSide SockConnections::accept_side_;

struct ConnectionEvents : btkConnectionImpl::EventSink {
  std::atomic<int> inputs{0}, outputs{0}, closing{0}, failed{0};
  std::atomic<intptr_t> last_output{0};
  int OnInput(btkConnectionImpl*, void*) override { return ++inputs, 0; }
  int OnOutput(btkConnectionImpl*, void* arg) override {
    last_output = reinterpret_cast<intptr_t>(arg);
    return ++outputs, 0;
  }
  void OnClosing(btkConnectionImpl*) override { ++closing; }
  void OnFailed(btkConnectionImpl*) override { ++failed; }
};

// Sends one message of these bytes.
void send_message(btkSockConnection* c, const std::string& bytes, bool notify = false, int word = 0) {
  btkSockOSubStream* out = nullptr;
  ASSERT_EQ(c->OpenOStream(&out, false, nullptr, nullptr, notify, word), 0);
  if (!bytes.empty()) out->Stream().Write(bytes.data(), static_cast<int>(bytes.size()));
  out->Release();
}

// Reads exactly n bytes from the connection's input (the pipe).
std::string read_input(btkSockConnection* c, size_t n) {
  btkIStream* in = nullptr;
  if (!zvt::eventually([&] { return c->OpenIStream(&in, nullptr, nullptr) == 0; })) return "<no input>";
  std::string got(n, '\0');
  size_t done = 0;
  while (done < n) {
    int k = in->Read(&got[done], static_cast<int>(std::min<size_t>(n - done, 65536)));
    if (k <= 0) break;
    done += static_cast<size_t>(k);
  }
  got.resize(done);
  c->CloseIStream(in);
  return got;
}

TEST_F(SockConnections, MessagesArriveWholeAndAnEmptyOneStillReportsItsSend) {
  btkSockConnection *client = nullptr, *server = nullptr;
  ASSERT_NO_FATAL_FAILURE(Connect(&client, &server));
  // Freed at the end: Finish removes them first.
  ConnectionEvents client_events, server_events;
  ASSERT_TRUE(client->SetEventSink(&client_events, false, nullptr));
  ASSERT_TRUE(server->SetEventSink(&server_events, false, nullptr));
  btkIStream* in = nullptr;
  EXPECT_EQ(server->OpenIStream(&in, nullptr, nullptr), 166) << "nothing yet";
  EXPECT_EQ(server->OpenIStream(&in, nullptr, "1|2"), 43) << "no such side-band stream";

  send_message(client, "", true, 77);
  ASSERT_TRUE(zvt::eventually([&] { return client_events.outputs.load() == 1; }));
  EXPECT_EQ(client_events.last_output.load(), 77);
  send_message(client, "hello", false);
  EXPECT_EQ(read_input(server, 5), "hello") << "the empty message wrote nothing";
  ASSERT_TRUE(zvt::eventually([&] { return server_events.inputs.load() >= 1; }));
  EXPECT_EQ(client_events.outputs.load(), 1) << "told only when asked";

  // Two writers of messages above one chunk: each arrives as one run.
  constexpr size_t kSize = 100000;
  constexpr int kEach = 6;
  auto writer = [&](char fill) {
    for (int i = 0; i < kEach; ++i) send_message(client, std::string(kSize, static_cast<char>(fill + i)));
  };
  std::thread a(writer, 'a'), b(writer, 'A');
  std::string all = read_input(server, 2 * kEach * kSize);
  a.join();
  b.join();
  ASSERT_EQ(all.size(), 2 * kEach * kSize);
  for (size_t m = 0; m < 2 * kEach; ++m) {
    std::string run = all.substr(m * kSize, kSize);
    EXPECT_EQ(run, std::string(kSize, run[0])) << "message " << m << " is interleaved";
  }

  // The peer's close: the input ends and later opens answer 226.
  Finish(client);
  ASSERT_TRUE(zvt::eventually([&] { return server_events.closing.load() == 1; }));
  EXPECT_EQ(server->OpenIStream(&in, nullptr, nullptr), 226);
  EXPECT_FALSE(server->SetEventSink(nullptr, false, nullptr)) << "neither sink nor handler slot";
  Finish(server);
  btkEvHandler* none = nullptr;
  EXPECT_TRUE(server->SetEventSink(nullptr, false, &none)) << "no sink left: nothing to do";
}

// The face every connection offers reaches the socket connection's own
// forms; its acceptor's listener hands out the point it listens at.
TEST_F(SockConnections, TheConnectionFaceIsTheSocketsOwn) {
  btkCommEndpoint* point = nullptr;
  ASSERT_EQ(acceptor_->GetListenerObject(&point), 0);
  EXPECT_EQ(point, acceptor_->LocalEndpoint());
  const std::string text = point->AddressText().Text();
  const std::string port = ":" + std::to_string(acceptor_->Port());
  EXPECT_EQ(text.substr(text.size() - std::min(text.size(), port.size())), port) << text;
  point->Release();

  btkSockConnection *client = nullptr, *server = nullptr;
  ASSERT_NO_FATAL_FAILURE(Connect(&client, &server));
  ConnectionEvents client_events, server_events;
  ASSERT_TRUE(client->SetEventSink(&client_events, false, nullptr));
  ASSERT_TRUE(server->SetEventSink(&server_events, false, nullptr));
  EXPECT_EQ(client->GetConnectionWord(), reinterpret_cast<intptr_t>(kOwnThreads));
  btkConnectionImpl::OStream* out = nullptr;
  ASSERT_EQ(client->OpenOutputStream(&out, false, nullptr, nullptr, true, 5), 0);
  out->Stream().Write("abc", 3);
  out->Release();  // sends
  ASSERT_TRUE(zvt::eventually([&] { return client_events.outputs.load() == 1; }));
  EXPECT_EQ(client_events.last_output.load(), 5);
  btkMemStream source;
  ASSERT_TRUE(source.Open(64, btk_binary_serializer()));
  source.Write("defg", 4);
  source.Seek(0, std::ios_base::in);
  ASSERT_EQ(client->Send(&source, 4, false, nullptr, nullptr), 0);
  btkIStream* in = nullptr;
  ASSERT_TRUE(zvt::eventually([&] { return server->Pipe().Unread() >= 7; }));
  ASSERT_EQ(server->OpenInputStream(&in, nullptr, nullptr), 0);
  char got[8] = {};
  int n = 0;
  while (n < 7) {
    const int k = in->Read(got + n, 7 - n);
    if (k <= 0) break;
    n += k;
  }
  server->CloseInputStream(in);
  EXPECT_STREQ(got, "abcdefg");
  EXPECT_EQ(server->OpenInputStream(&in, nullptr, "1|2"), 43) << "no such side-band stream";
  Finish(client);
  Finish(server);
}

std::string pattern(size_t n, int seed);
std::string read_sideband(btkSockConnection* c, const std::string& request, btkIStream** seen = nullptr);
std::string send_sideband(btkSockConnection* c, const std::string& payload);

TEST_F(SockConnections, AWaitingReaderSeesTheEndAndTheNetworkReaderWaitsForRoom) {
  btkSockConnection *client = nullptr, *server = nullptr;
  ASSERT_NO_FATAL_FAILURE(Connect(&client, &server));
  static ConnectionEvents server_events;
  ASSERT_TRUE(server->SetEventSink(&server_events, false, nullptr));
  // A side-band transfer announced before the flood below.
  const std::string side = pattern(1000, 9);
  const std::string side_request = send_sideband(client, side);

  // 3 MiB unread: the network reader stops above 2 MiB...
  constexpr size_t kTotal = 3 * 1024 * 1024;
  std::string payload(kTotal, '\0');
  for (size_t i = 0; i < kTotal; ++i) payload[i] = static_cast<char>(i % 251);
  std::thread writer([&] { send_message(client, payload); });
  btkMemPipeBuf& pipe = server->Pipe();
  ASSERT_TRUE(zvt::eventually([&] { return pipe.WriterWaiting(); }));
  EXPECT_GT(pipe.Unread(), btkMemPipeBuf::kStopAbove);
  EXPECT_LE(pipe.Unread(), btkMemPipeBuf::kStopAbove + 65536 + 4096);
  // The waiting network reader does not keep the reader from its side-band input.
  std::string side_got;
  std::atomic<bool> side_in{false};
  std::thread side_reader([&] {
    side_got = read_sideband(server, side_request);
    side_in = true;
  });
  EXPECT_TRUE(zvt::eventually([&] { return side_in.load(); })) << "side-band open blocked";
  std::string head0 = side_in.load() ? "" : read_input(server, 2 * 1024 * 1024);  // unblocks a failing run
  side_reader.join();
  EXPECT_EQ(side_got, side);
  ASSERT_TRUE(head0.empty());
  // ...and goes on only once the reader has brought it below 512 KiB.
  std::string head = read_input(server, kTotal - 2 * 1024 * 1024);
  EXPECT_TRUE(pipe.WriterWaiting()) << pipe.Unread();
  std::string next = read_input(server, 1024 * 1024 + 700 * 1024);
  std::string rest;
  std::atomic<bool> rest_in{false}, ended{false};
  std::thread reader([&] {
    btkIStream* in = nullptr;
    ASSERT_TRUE(zvt::eventually([&] { return server->OpenIStream(&in, nullptr, nullptr) == 0; }));
    std::string left(kTotal - head.size() - next.size(), '\0');
    if (in->Read(&left[0], static_cast<int>(left.size())) == static_cast<int>(left.size())) rest = left;
    rest_in = true;
    char c;
    if (in->Read(&c, 1) == 0) ended = true;
    server->CloseIStream(in);
  });
  writer.join();
  ASSERT_TRUE(zvt::eventually([&] { return rest_in.load(); }));
  EXPECT_FALSE(ended.load()) << "the reader waits for more";
  Finish(client);
  ASSERT_TRUE(zvt::eventually([&] { return ended.load(); })) << "the peer's close wakes the reader";
  reader.join();
  EXPECT_TRUE(head + next + rest == payload);
  Finish(server);
}

// ---- side-band tunnels ------------------------------------------------------------

// Runs written by appending or in place (a partial commit too) cross the
// pipe's blocks and come out whole, in order, before and after a reset.
TEST(SockPipe, RunsAcrossBlocksComeOutInOrder) {
  constexpr size_t kB = btkMemPipeBuf::kBlockSize;
  const struct {
    bool in_place;
    size_t size;
  } cases[] = {{false, 1}, {false, kB - 2}, {true, 5}, {false, kB + 3}, {true, kB / 2}, {false, 0}, {true, 7}};
  // A period of 253 bytes: a block (not a multiple of it) out of place shows.
  std::string period, bytes;
  for (int i = 0; i < 253; ++i) period += static_cast<char>(i * 7 % 253);
  while (bytes.size() < 3 * kB) bytes += period;
  btkMemPipeBuf pipe;
  btkPipeIStream in(&pipe);
  for (int round = 0; round < 2; ++round) {
    std::string sent;
    for (const auto& c : cases) {
      const std::string run = bytes.substr(sent.size() % 253, c.size);
      if (!c.in_place) {
        ASSERT_TRUE(pipe.Append(run.data(), run.size()));
      } else {
        for (size_t done = 0; done < run.size();) {
          size_t room = 0;
          char* at = pipe.Space(room);
          ASSERT_NE(at, nullptr);
          ASSERT_GT(room, 0u);
          // Less than the room: the rest of it is handed out again.
          size_t n = std::min({room, run.size() - done, size_t{1000}});
          std::memcpy(at, run.data() + done, n);
          pipe.Commit(n);
          done += n;
        }
      }
      sent += run;
      EXPECT_EQ(pipe.Unread(), sent.size()) << c.size;
    }
    pipe.End();
    std::string got(sent.size(), '\0');
    ASSERT_EQ(in.Read(&got[0], static_cast<int>(got.size())), static_cast<int>(got.size()));
    EXPECT_TRUE(got == sent) << "round " << round;
    char c = 0;
    EXPECT_EQ(in.Read(&c, 1), 0);
    size_t room = 1;
    EXPECT_EQ(pipe.Space(room), nullptr);
    EXPECT_EQ(room, 0u);
    EXPECT_FALSE(pipe.Append("x", 1));
    pipe.Reset();
    in.Rebind(&pipe);
  }
}

// A large read with nothing queued hands the writer the reader's own memory;
// bytes queued before it still come first, a writer that gives its space
// back loses nothing, and an end wakes the reader with what it has.
TEST(SockPipe, ALargeReadIsFilledInPlaceAfterWhatWasQueued) {
  const struct {
    size_t queued;    // appended before the reader waits
    size_t in_place;  // then written into the space handed out
    bool give_back;   // the writer gives its first space back unused
    size_t wanted;    // the reader's read
  } cases[] = {{0, 300000, false, 300000},
               {1000, 200000, true, 201000},
               {0, 100000, false, 250000},
               {btkMemPipeBuf::kBlockSize + 5, 150000, false, btkMemPipeBuf::kBlockSize + 150005}};
  for (const auto& c : cases) {
    std::string bytes = pattern(c.queued + c.in_place, 5);
    btkMemPipeBuf pipe;
    btkPipeIStream in(&pipe);
    ASSERT_TRUE(pipe.Append(bytes.data(), c.queued));
    std::string got(c.wanted, 'x');
    int read = -1;
    std::thread reader([&] { read = in.Read(&got[0], static_cast<int>(got.size())); });
    size_t done = c.queued;
    bool gave_back = !c.give_back, reader_memory = false;
    while (done < bytes.size()) {
      size_t room = 0;
      char* at = nullptr;
      // The reader's memory is handed out once it waits with nothing queued.
      ASSERT_TRUE(zvt::eventually([&] {
        at = pipe.Space(room);
        if (at >= &got[0] && at < &got[0] + got.size()) return true;
        pipe.Commit(0);
        return false;
      })) << c.queued;
      reader_memory = true;
      ASSERT_GT(room, 0u);
      if (!gave_back) {
        pipe.Commit(0);
        gave_back = true;
        continue;
      }
      size_t n = std::min({room, bytes.size() - done, size_t{40000}});
      std::memcpy(at, bytes.data() + done, n);
      pipe.Commit(n);
      done += n;
    }
    pipe.End();
    reader.join();
    EXPECT_TRUE(reader_memory);
    ASSERT_EQ(read, static_cast<int>(bytes.size())) << c.queued << " " << c.in_place;
    EXPECT_TRUE(got.compare(0, bytes.size(), bytes) == 0) << c.queued << " " << c.in_place;
    EXPECT_EQ(pipe.Unread(), 0u);
  }
}

TEST(SidebandRequests, ParsedStrictly) {
  const struct {
    const char* text;
    bool ok;
    int port, id, use;
  } cases[] = {
      {"5000|0|0", true, 5000, 0, 0},       {"65535|2147483647|3", true, 65535, 2147483647, 3},
      {"1|2", false, 0, 0, 0},              {"0|1|1", false, 0, 0, 0},
      {"65536|1|1", false, 0, 0, 0},        {"-1|1|1", false, 0, 0, 0},
      {"1|-1|1", false, 0, 0, 0},           {"1|1|-1", false, 0, 0, 0},
      {"1|1|1|", false, 0, 0, 0},           {"1|1|1x", false, 0, 0, 0},
      {" 1|1|1", false, 0, 0, 0},           {"1||1", false, 0, 0, 0},
      {"", false, 0, 0, 0},                 {"+1|1|1", false, 0, 0, 0},
      {"1|2147483648|1", false, 0, 0, 0},   {"1|1|99999999999999999999", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    int port = 0, id = 0, use = 0;
    ASSERT_EQ(btk_sideband_parse(c.text, &port, &id, &use), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(port, c.port);
      EXPECT_EQ(id, c.id);
      EXPECT_EQ(use, c.use);
    }
  }
  EXPECT_FALSE(btk_sideband_parse(nullptr, nullptr, nullptr, nullptr));
}

std::string pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) % 253);
  return s;
}

// Everything the side-band input of a request holds, up to its end; seen
// gets the stream it came through.
std::string read_sideband(btkSockConnection* c, const std::string& request, btkIStream** seen) {
  btkIStream* in = nullptr;
  if (c->OpenIStream(&in, "bulk", request.c_str()) != 0) return "<refused>";
  if (seen != nullptr) *seen = in;
  std::string got;
  char part[65536];
  for (;;) {
    int k = in->Read(part, sizeof part);
    if (k <= 0) break;
    got.append(part, static_cast<size_t>(k));
    if (k < static_cast<int>(sizeof part)) {
      // A short read may still be followed by more: go on until the end.
      continue;
    }
  }
  c->CloseIStream(in);
  return got;
}

std::string send_sideband(btkSockConnection* c, const std::string& payload) {
  btkSockOSubStream* out = nullptr;
  btkString request;
  if (c->OpenOStream(&out, true, "bulk", &request, false, 0) != 0) return "<none>";
  if (!payload.empty()) out->Stream().Write(payload.data(), static_cast<int>(payload.size()));
  out->Release();
  return request.Text();
}

// Whether /proc lists a listening TCP socket on this port bound to loopback only.
bool listens_on_loopback_only(int port) {
  FILE* f = plat::open_file_stream("/proc/net/tcp", "r");
  if (f == nullptr) return false;
  char line[512];
  bool loopback = false, any = false;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    unsigned address = 0, p = 0, state = 0;
    if (std::sscanf(line, " %*d: %8X:%4X %*8X:%*4X %2X", &address, &p, &state) != 3) continue;
    if (static_cast<int>(p) != port || state != 0x0A) continue;  // 0A: listening
    if (address == 0x0100007Fu) loopback = true;
    else any = true;
  }
  std::fclose(f);
  return loopback && !any;
}

TEST_F(SockConnections, SidebandTransfersReuseTheirTunnelAndArriveInAnyOrder) {
  btkSockConnection *client = nullptr, *server = nullptr;
  ASSERT_NO_FATAL_FAILURE(Connect(&client, &server));
  // Released before the receiver connected: it goes out once the tunnel is accepted.
  std::string first = pattern(600000, 1);
  std::string r0 = send_sideband(client, first);
  int port = 0, id = 0, use = 0;
  ASSERT_TRUE(btk_sideband_parse(r0.c_str(), &port, &id, &use)) << r0;
  EXPECT_EQ(use, 0);
  EXPECT_TRUE(listens_on_loopback_only(port)) << "the side-band port listens on 127.0.0.1 alone";
  btkIStream* first_stream = nullptr;
  EXPECT_EQ(read_sideband(server, r0, &first_stream), first);

  // The next transfers of the name reuse the tunnel: same port and id.
  ASSERT_TRUE(zvt::eventually([&] { return client->IdleTunnels("bulk") == 1; }));
  // The first one sent is read second, and is above the pipe's limit: the
  // receive job reading it ahead must not wait for its reader.
  std::string a = pattern(btkMemPipeBuf::kStopAbove + 300000, 2), b = pattern(70000, 3);
  std::string r1 = send_sideband(client, a);
  ASSERT_TRUE(zvt::eventually([&] { return client->IdleTunnels("bulk") == 1; }));
  std::string r2 = send_sideband(client, b);
  int p1 = 0, i1 = 0, u1 = 0, p2 = 0, i2 = 0, u2 = 0;
  ASSERT_TRUE(btk_sideband_parse(r1.c_str(), &p1, &i1, &u1));
  ASSERT_TRUE(btk_sideband_parse(r2.c_str(), &p2, &i2, &u2));
  EXPECT_EQ(p1, port);
  EXPECT_EQ(i1, id);
  EXPECT_EQ(u1, 1);
  EXPECT_EQ(i2, id);
  EXPECT_EQ(u2, 2);
  // Opened in the reverse order of sending: each stream gets its own payload.
  btkIStream* second_stream = nullptr;
  std::string got_b;
  std::atomic<bool> b_in{false};
  std::thread b_reader([&] {
    got_b = read_sideband(server, r2, &second_stream);
    b_in = true;
  });
  EXPECT_TRUE(zvt::eventually([&] { return b_in.load(); })) << "the receive job waits for a reader";
  const bool a_whole = read_sideband(server, r1) == a;  // also frees a failing run
  b_reader.join();
  EXPECT_EQ(got_b, b);
  EXPECT_TRUE(a_whole);
  EXPECT_EQ(second_stream, first_stream) << "the closed input's record is reused";

  // An empty payload is an empty, ended stream.
  ASSERT_TRUE(zvt::eventually([&] { return client->IdleTunnels("bulk") == 1; }));
  EXPECT_EQ(read_sideband(server, send_sideband(client, "")), "");

  // Bytes a writer skips read as zeros, never as an earlier payload's.
  ASSERT_TRUE(zvt::eventually([&] { return client->IdleTunnels("bulk") == 1; }));
  {
    btkSockOSubStream* out = nullptr;
    btkString request;
    ASSERT_EQ(client->OpenOStream(&out, true, "bulk", &request, false, 0), 0);
    out->Stream().Write("head", 4);
    out->Memory().Seek(100000, std::ios_base::out);
    out->Stream().Write("tail", 4);
    out->Release();
    EXPECT_TRUE(read_sideband(server, request.Text()) == "head" + std::string(100000 - 4, '\0') + "tail");
  }

  // A source with a length: exactly that many bytes, and the source goes after.
  ASSERT_TRUE(zvt::eventually([&] { return client->IdleTunnels("bulk") == 1; }));
  struct WatchedSource : btkMemStream {
    std::atomic<bool>* gone = nullptr;
    ~WatchedSource() override { *gone = true; }
  };
  std::atomic<bool> gone{false};
  auto* source = new WatchedSource;
  source->gone = &gone;
  ASSERT_TRUE(source->Open(65536));
  std::string whole = pattern(300000, 4);
  source->Write(whole.data(), static_cast<int>(whole.size()));
  source->Seek(0, std::ios_base::in);
  source->AddRef();  // the caller's, which the tunnel takes over
  btkString request;
  ASSERT_EQ(client->WriteBlock(source, 200000, true, "bulk", &request), 0);
  EXPECT_EQ(read_sideband(server, request.Text()), whole.substr(0, 200000));
  ASSERT_TRUE(zvt::eventually([&] { return gone.load(); })) << "released after the transfer";

  btkIStream* in = nullptr;
  EXPECT_EQ(server->OpenIStream(&in, "bulk", "1|2"), 43) << "a request needs three numbers";
  // A sender that is not there: the stream ends empty.
  EXPECT_EQ(read_sideband(server, "1|2|3"), "");
  Finish(client);
  Finish(server);
}

// A block of a source stream on the tunnel "queued"; its request text.
std::string give_block(btkSockConnection* c, const std::string& payload) {
  auto* source = new btkMemStream;
  if (!source->Open(65536)) return "<no memory>";
  source->Write(payload.data(), static_cast<int>(payload.size()));
  source->Seek(0, std::ios_base::in);
  source->AddRef();  // the caller's, which the tunnel takes over
  btkString request;
  if (c->WriteBlock(source, static_cast<int64_t>(payload.size()), true, "queued", &request) != 0) {
    source->Release();
    return "<refused>";
  }
  return request.Text();
}

TEST_F(SockConnections, BlocksGivenWhileOneIsInFlightQueueOnItsTunnel) {
  btkSockConnection *client = nullptr, *server = nullptr;
  ASSERT_NO_FATAL_FAILURE(Connect(&client, &server));
  // Both given before the receiver connects: the first is still in flight
  // when the second comes, and the second goes behind it on the same tunnel.
  const std::string a = pattern(300000, 5), b = pattern(200000, 6);
  const std::string r0 = give_block(client, a), r1 = give_block(client, b);
  int p0 = 0, i0 = 0, u0 = 0, p1 = 0, i1 = 0, u1 = 0;
  ASSERT_TRUE(btk_sideband_parse(r0.c_str(), &p0, &i0, &u0)) << r0;
  ASSERT_TRUE(btk_sideband_parse(r1.c_str(), &p1, &i1, &u1)) << r1;
  EXPECT_EQ(p1, p0);
  EXPECT_EQ(i1, i0) << "one tunnel, not a connection per block";
  EXPECT_EQ(u0, 0);
  EXPECT_EQ(u1, 1);
  EXPECT_EQ(read_sideband(server, r0), a);
  EXPECT_EQ(read_sideband(server, r1), b);
  // Both sent, the tunnel waits for reuse once.
  ASSERT_TRUE(zvt::eventually([&] { return client->IdleTunnels("queued") == 1; }));
  const std::string c = pattern(1000, 7);
  const std::string r2 = give_block(client, c);
  int p2 = 0, i2 = 0, u2 = 0;
  ASSERT_TRUE(btk_sideband_parse(r2.c_str(), &p2, &i2, &u2)) << r2;
  EXPECT_EQ(i2, i0);
  EXPECT_EQ(u2, 2);
  EXPECT_EQ(read_sideband(server, r2), c);
  Finish(client);
  Finish(server);
}

// A side-band sender written from the wire format with plain sockets.
struct WireSender {
  SOCKET listener = INVALID_SOCKET;
  int port = 0;
  WireSender() {
    listener = winsock::socket(AF_INET, SOCK_STREAM, 0);
    SOCKADDR_IN a{};
    a.sin_family = AF_INET;
    a.sin_addr.S_un.S_addr = winsock::htonl(0x7F000001);
    int length = sizeof a;
    winsock::bind(listener, reinterpret_cast<SOCKADDR*>(&a), sizeof a);
    winsock::listen(listener, 4);
    winsock::getsockname(listener, reinterpret_cast<SOCKADDR*>(&a), &length);
    port = winsock::ntohs(a.sin_port);
  }
  ~WireSender() { winsock::closesocket(listener); }
};

void put_ints(SOCKET s, std::initializer_list<int32_t> values) {
  for (int32_t v : values) {
    uint32_t be = winsock::htonl(static_cast<uint32_t>(v));
    winsock::send(s, reinterpret_cast<const char*>(&be), 4, 0);
  }
}

int32_t get_int(SOCKET s) {
  uint32_t be = 0;
  int got = 0;
  while (got < 4) {
    int n = winsock::recv(s, reinterpret_cast<char*>(&be) + got, 4 - got, 0);
    if (n <= 0) return -999;
    got += n;
  }
  return static_cast<int32_t>(winsock::htonl(be));
}

TEST_F(SockConnections, SidebandWireFromAPlainSocketPeer) {
  btkSockConnection *client = nullptr, *server = nullptr;
  ASSERT_NO_FATAL_FAILURE(Connect(&client, &server));
  WireSender sender;
  const int32_t id = 424242;
  std::string base = std::to_string(sender.port) + "|" + std::to_string(id) + "|";
  std::string received;
  std::thread reader([&] { received = read_sideband(server, base + "0"); });
  SOCKET peer = winsock::accept(sender.listener, nullptr, nullptr);
  ASSERT_NE(peer, INVALID_SOCKET);
  EXPECT_EQ(get_int(peer), id) << "the receiver names its tunnel";
  put_ints(peer, {id});
  // A chunked body: chunks, then 0.
  put_ints(peer, {0, -1, 5});
  winsock::send(peer, "hello", 5, 0);
  put_ints(peer, {6});
  winsock::send(peer, "world!", 6, 0);
  put_ints(peer, {0});
  reader.join();
  EXPECT_EQ(received, "helloworld!");
  // Further transfers on the same tunnel: an empty one, and a negative
  // length other than -1, which is an empty body too.
  std::string empty1 = "x", empty2 = "x";
  std::thread more([&] {
    empty1 = read_sideband(server, base + "1");
    empty2 = read_sideband(server, base + "2");
  });
  put_ints(peer, {1, 0, 2, -7});
  more.join();
  EXPECT_EQ(empty1, "");
  EXPECT_EQ(empty2, "");
  winsock::closesocket(peer);

  // A sender that echoes the wrong id: the stream ends empty.
  WireSender liar;
  std::string lied = "x";
  std::thread third([&] { lied = read_sideband(server, std::to_string(liar.port) + "|7|0"); });
  SOCKET p2 = winsock::accept(liar.listener, nullptr, nullptr);
  EXPECT_EQ(get_int(p2), 7);
  put_ints(p2, {8, 0, 3});
  winsock::send(p2, "bad", 3, 0);
  third.join();
  EXPECT_EQ(lied, "");
  winsock::closesocket(p2);
  Finish(client);
  Finish(server);
}

// Room for a transfer read in place: count bytes of a string.
struct StringRoom final : btkSidebandSink {
  std::string bytes;
  explicit StringRoom(size_t count) : bytes(count, '\0') {}
  char* Room(int64_t placed, int64_t* room) override {
    if (placed >= static_cast<int64_t>(bytes.size())) return nullptr;
    *room = static_cast<int64_t>(bytes.size()) - placed;
    return bytes.data() + placed;
  }
};

// A transfer read in place by its reader, up to count bytes; the status of
// ReadSideBand. A tunnel busy for a moment (a job ending) answers 166 with
// nothing read, so the read is tried again.
int read_in_place(btkSockConnection* c, const std::string& request, size_t count, std::string* got) {
  StringRoom room(count);
  int64_t placed = 0;
  int status = 166;
  zvt::eventually([&] { return (status = c->ReadSideBand("bulk", request.c_str(), &room, &placed)) != 166; });
  *got = room.bytes.substr(0, static_cast<size_t>(placed));
  return status;
}

TEST_F(SockConnections, AnIdleTunnelsBodyIsReadByItsReaderABusyOneKeepsItsOrder) {
  btkSockConnection *client = nullptr, *server = nullptr;
  ASSERT_NO_FATAL_FAILURE(Connect(&client, &server));
  WireSender sender;
  const int32_t id = 5150;
  const std::string base = std::to_string(sender.port) + "|" + std::to_string(id) + "|";
  int64_t placed = -1;
  StringRoom none(8);
  EXPECT_EQ(server->ReadSideBand("bulk", (base + "0").c_str(), &none, &placed), 166)
      << "a tunnel not connected yet is left to its job";
  EXPECT_EQ(placed, 0);
  // The first transfer connects the tunnel through its job.
  std::string first;
  std::thread reader([&] { first = read_sideband(server, base + "0"); });
  SOCKET peer = winsock::accept(sender.listener, nullptr, nullptr);
  ASSERT_NE(peer, INVALID_SOCKET);
  EXPECT_EQ(get_int(peer), id);
  put_ints(peer, {id, 0, 3});
  winsock::send(peer, "one", 3, 0);
  reader.join();
  EXPECT_EQ(first, "one");

  // Bodies read on the reader's thread: the tunnel stays in step after each.
  const std::string big = pattern(300000, 9);
  struct Case {
    const char* what;
    std::vector<std::string> wire;  // ints as decimal text, bodies as "=bytes"
    size_t count;
    std::string expected;
  } cases[] = {
      {"a body of the length asked", {"1", "300000", "=" + big}, big.size(), big},
      {"chunks", {"2", "-1", "3", "=abc", "4", "=defg", "0"}, 7, "abcdefg"},
      {"a longer body: the rest dropped", {"3", "10", "=0123456789"}, 4, "0123"},
      {"a shorter body: short", {"4", "3", "=xyz"}, 5, "xyz"},
      {"an empty body", {"5", "0"}, 2, ""},
  };
  int32_t use = 1;
  for (const Case& c : cases) {
    std::thread wire([&] {
      for (const std::string& w : c.wire) {
        if (w[0] == '=') winsock::send(peer, w.data() + 1, static_cast<int>(w.size() - 1), 0);
        else put_ints(peer, {std::stoi(w)});
      }
    });
    std::string got;
    EXPECT_EQ(read_in_place(server, base + std::to_string(use++), c.count, &got), 0) << c.what;
    wire.join();
    EXPECT_TRUE(got == c.expected) << c.what << ": " << got.size() << " bytes";
  }

  // A later transfer ahead of the one asked for goes to its own input.
  put_ints(peer, {7, 5});
  winsock::send(peer, "later", 5, 0);
  put_ints(peer, {6, 7});
  winsock::send(peer, "earlier", 7, 0);
  std::string got;
  EXPECT_EQ(read_in_place(server, base + "6", 7, &got), 0);
  EXPECT_EQ(got, "earlier");
  EXPECT_EQ(read_sideband(server, base + "7"), "later");

  // A job waiting for its transfer keeps the tunnel: the next one is not
  // read in place, and both arrive in their own inputs in the wire's order.
  btkIStream* waiting = nullptr;
  ASSERT_EQ(server->OpenIStream(&waiting, "bulk", (base + "8").c_str()), 0);
  placed = -1;
  EXPECT_EQ(server->ReadSideBand("bulk", (base + "9").c_str(), &none, &placed), 166);
  EXPECT_EQ(placed, 0);
  put_ints(peer, {9, 4});
  winsock::send(peer, "nine", 4, 0);
  put_ints(peer, {8, 5});
  winsock::send(peer, "eight", 5, 0);
  char eight[16] = {};
  int n = 0;
  for (int k; n < static_cast<int>(sizeof eight) && (k = waiting->Read(eight + n, sizeof eight - n)) > 0;) n += k;
  server->CloseIStream(waiting);
  EXPECT_EQ(std::string(eight, static_cast<size_t>(n)), "eight");
  // Read ahead by that job: its own input holds it, the reader never reads it in place.
  placed = -1;
  EXPECT_EQ(server->ReadSideBand("bulk", (base + "9").c_str(), &none, &placed), 166);
  EXPECT_EQ(read_sideband(server, base + "9"), "nine");
  // Idle again: read in place.
  put_ints(peer, {10, 3});
  winsock::send(peer, "ten", 3, 0);
  EXPECT_EQ(read_in_place(server, base + "10", 3, &got), 0);
  EXPECT_EQ(got, "ten");

  // A peer gone mid-body fails the read.
  put_ints(peer, {11, 100});
  winsock::send(peer, "part", 4, 0);
  winsock::closesocket(peer);
  EXPECT_EQ(read_in_place(server, base + "11", 100, &got), 225);
  EXPECT_EQ(got, "part");
  Finish(client);
  Finish(server);
}

TEST_F(SockConnections, AStrayClientOfTheSidebandPortIsDropped) {
  btkSockConnection *client = nullptr, *server = nullptr;
  ASSERT_NO_FATAL_FAILURE(Connect(&client, &server));
  std::string payload = pattern(1000, 5);
  std::string request = send_sideband(client, payload);
  int port = 0, id = 0, use = 0;
  ASSERT_TRUE(btk_sideband_parse(request.c_str(), &port, &id, &use));
  // Ids are drawn, not counted: the tunnels of seven more names have ids of
  // their own, spread over the whole range (counted ones would be 0 to 7).
  std::set<int> ids{id};
  for (const char* name : {"b", "c", "d", "e", "f", "g", "h"}) {
    btkSockOSubStream* out = nullptr;
    btkString more;
    ASSERT_EQ(client->OpenOStream(&out, true, name, &more, false, 0), 0);
    out->Release();
    int p = 0, i = -1, u = -1;
    ASSERT_TRUE(btk_sideband_parse(more.Text(), &p, &i, &u)) << more.Text();
    ids.insert(i);
  }
  EXPECT_EQ(ids.size(), 8u);
  EXPECT_GT(*ids.rbegin(), 7);
  // Someone else on this machine guesses an id: the connection is closed on it.
  SOCKET stray = winsock::socket(AF_INET, SOCK_STREAM, 0);
  SOCKADDR_IN a{};
  a.sin_family = AF_INET;
  a.sin_port = winsock::htons(static_cast<WORD>(port));
  a.sin_addr.S_un.S_addr = winsock::htonl(0x7F000001);
  ASSERT_EQ(winsock::connect(stray, reinterpret_cast<SOCKADDR*>(&a), sizeof a), 0);
  put_ints(stray, {id == 0 ? 1 : id - 1});
  EXPECT_EQ(get_int(stray), -999) << "no echo, no payload";
  winsock::closesocket(stray);
  // The real receiver still gets its transfer.
  EXPECT_EQ(read_sideband(server, request), payload);
  Finish(client);
  Finish(server);
}

// ---- a direct reader and a peer process ----------------------------------------

// A sink on threads of its own reads the socket itself when told of input:
// one message "length, bytes" per notification, the length an integer
// written by the output sub-stream.
struct DirectReader : btkConnectionImpl::EventSink {
  std::mutex lock;
  std::vector<std::string> got;
  std::atomic<int> count{0}, ended{0}, errors{0}, closing{0};
  std::atomic<int> locked_out{0};  // calls during which another thread could not take the connection
  std::atomic<bool> probe_took{false};
  std::thread prober;
  DirectReader() = default;
  DirectReader(const DirectReader&) = delete;
  DirectReader& operator=(const DirectReader&) = delete;
  ~DirectReader() {
    if (prober.joinable()) prober.join();
  }
  int OnInput(btkConnectionImpl* c, void*) override {
    auto* conn = static_cast<btkSockConnection*>(c);
    if (!prober.joinable()) {
      // The sink runs with none of the connection's lock held: another
      // thread takes it meanwhile (a sink with a lock of its own would
      // otherwise invert the order).
      prober = std::thread([this, conn] {
        conn->Lock();
        probe_took = true;
        conn->Unlock();
      });
      if (!zvt::eventually([&] { return probe_took.load(); })) ++locked_out;
    }
    btkIStream* in = nullptr;
    int status = conn->OpenIStream(&in, nullptr, nullptr);
    if (status == 226) return ++ended, 0;
    if (status != 0) return ++errors, 0;
    if (in != &conn->InputStream()) ++errors;
    int32_t n = -1;
    in->GetInt(n);
    if (n < 0 || n > 65536) return ++errors, 0;
    std::string message(static_cast<size_t>(std::max(n, 0)), '\0');
    if (n > 0) in->Read(&message[0], n);
    if (in->HasError()) ++errors;
    conn->CloseIStream(in);
    {
      std::lock_guard<std::mutex> l(lock);
      got.push_back(message);
    }
    ++count;
    return 0;
  }
  void OnClosing(btkConnectionImpl*) override { ++closing; }
};

TEST_F(SockConnections, AnAsynchronousSinkReadsTheSocketDirectly) {
  btkSockConnection *client = nullptr, *server = nullptr;
  ASSERT_NO_FATAL_FAILURE(Connect(&client, &server));
  DirectReader reader;
  SinkRemoved reader_goes(server);
  ASSERT_TRUE(server->SetEventSink(&reader, true, nullptr));
  EXPECT_EQ(server->HandlerMode(), 1);
  // Raw bytes in whole words: the socket stream reads in 4-byte units.
  const size_t sizes[] = {0, 4, 16, 1000, 4000, 8, 0, 252};
  std::vector<std::string> sent;
  for (int round = 0; round < 3; ++round) {
    for (size_t k = 0; k < std::size(sizes); ++k) {
      std::string m = pattern(sizes[k], round * 10 + static_cast<int>(k));
      btkSockOSubStream* out = nullptr;
      ASSERT_EQ(client->OpenOStream(&out, false, nullptr, nullptr, false, 0), 0);
      out->Stream().PutInt(static_cast<int32_t>(m.size()));  // read back as the sub-stream wrote it
      if (!m.empty()) out->Stream().Write(m.data(), static_cast<int>(m.size()));
      out->Release();
      sent.push_back(m);
    }
    // Messages that come together are each announced: one read apiece.
    ASSERT_TRUE(zvt::eventually([&] { return reader.count.load() == static_cast<int>(sent.size()); }))
        << reader.count.load() << " of " << sent.size();
  }
  EXPECT_EQ(reader.errors.load(), 0);
  ASSERT_TRUE(reader.prober.joinable());
  reader.prober.join();
  EXPECT_EQ(reader.locked_out.load(), 0) << "the sink ran under the connection's lock";
  {
    std::lock_guard<std::mutex> l(reader.lock);
    EXPECT_TRUE(reader.got == sent);
  }
  EXPECT_EQ(server->Pipe().Unread(), 0u) << "nothing went through the pipe";
  Finish(client);
  ASSERT_TRUE(zvt::eventually([&] { return reader.closing.load() == 1; })) << "the peer's close is told";
  btkIStream* in = nullptr;
  EXPECT_EQ(server->OpenIStream(&in, nullptr, nullptr), 226);
  Finish(server);
}

// Sends a message "length, bytes" as the direct reader reads it.
void send_counted(btkSockConnection* c, const std::string& m) {
  btkSockOSubStream* out = nullptr;
  ASSERT_EQ(c->OpenOStream(&out, false, nullptr, nullptr, false, 0), 0);
  out->Stream().PutInt(static_cast<int32_t>(m.size()));
  if (!m.empty()) out->Stream().Write(m.data(), static_cast<int>(m.size()));
  out->Release();
}

TEST_F(SockConnections, ADirectReaderAndWritersUseOneConnectionAtOnce) {
  btkSockConnection *client = nullptr, *server = nullptr;
  ASSERT_NO_FATAL_FAILURE(Connect(&client, &server));
  DirectReader reader;
  ConnectionEvents client_events;
  SinkRemoved reader_goes(server), client_events_go(client);
  ASSERT_TRUE(server->SetEventSink(&reader, true, nullptr));
  ASSERT_TRUE(client->SetEventSink(&client_events, false, nullptr));
  // The server's sink reads the socket while two of its threads write to
  // it: messages of many buffers' worth on both sides, so that reads and
  // writes overlap.
  constexpr int kIn = 40, kOut = 150;
  constexpr size_t kOutSize = 2000;
  std::vector<std::string> sent;
  for (int i = 0; i < kIn; ++i) sent.push_back(pattern(static_cast<size_t>(i * 1237 % 8000) * 4, i));
  std::multiset<std::string> written;
  for (int w = 0; w < 2; ++w) {
    for (int i = 0; i < kOut; ++i) written.insert(pattern(kOutSize, w * 100 + i));
  }
  std::thread in([&] {
    for (const std::string& m : sent) send_counted(client, m);
  });
  auto writer = [&](int w) {
    for (int i = 0; i < kOut; ++i) send_message(server, pattern(kOutSize, w * 100 + i));
  };
  std::thread w0(writer, 0), w1(writer, 1);
  std::string back = read_input(client, 2 * kOut * kOutSize);
  in.join();
  w0.join();
  w1.join();
  ASSERT_TRUE(zvt::eventually([&] { return reader.count.load() == kIn; })) << reader.count.load() << " of " << kIn;
  EXPECT_EQ(reader.errors.load(), 0);
  if (reader.prober.joinable()) reader.prober.join();
  {
    std::lock_guard<std::mutex> l(reader.lock);
    EXPECT_TRUE(reader.got == sent) << "the direct reader's messages arrive whole and in order";
  }
  ASSERT_EQ(back.size(), 2 * kOut * kOutSize);
  std::multiset<std::string> arrived;
  for (size_t at = 0; at < back.size(); at += kOutSize) arrived.insert(back.substr(at, kOutSize));
  EXPECT_TRUE(arrived == written) << "the writers' messages arrive whole";
  Finish(client);
  ASSERT_TRUE(zvt::eventually([&] { return reader.closing.load() == 1; }));
  Finish(server);
}

// Whether the thread waits in a system call on the socket (its first
// argument), as the kernel shows it.
bool waits_on(DWORD thread, SOCKET socket) {
  std::istringstream in(zvt::file_bytes("/proc/self/task/" + std::to_string(thread) + "/syscall"));
  std::string number, first;
  if (!(in >> number >> first) || number == "running" || number == "-1") return false;
  return std::strtoull(first.c_str(), nullptr, 16) == socket;
}

// A direct reader that takes a counted record in two halves: it names its
// thread once the first half is in, then waits for the second.
struct HalfReader : btkConnectionImpl::EventSink {
  std::atomic<DWORD> thread{0};
  std::atomic<bool> done{false}, failed{false};
  std::atomic<int> rest_read{-1};
  int OnInput(btkConnectionImpl* c, void*) override {
    if (thread.load() != 0) return 0;
    auto* conn = static_cast<btkSockConnection*>(c);
    btkIStream* in = nullptr;
    if (conn->OpenIStream(&in, nullptr, nullptr) != 0) return 0;
    int32_t n = 0;
    in->GetInt(n);
    std::string half(static_cast<size_t>(n / 2), '\0');
    in->Read(&half[0], n / 2);
    thread = GetCurrentThreadId();
    std::string rest(static_cast<size_t>(n - n / 2), '\0');
    rest_read = in->Read(&rest[0], n - n / 2);
    failed = in->HasError();
    conn->CloseIStream(in);
    done = true;
    return 0;
  }
};

TEST_F(SockConnections, ACloseWhileTheDirectReaderWaitsMidRecordEndsItsRead) {
  btkSockConnection *client = nullptr, *server = nullptr;
  ASSERT_NO_FATAL_FAILURE(Connect(&client, &server));
  HalfReader reader;
  ConnectionEvents client_events;
  SinkRemoved reader_goes(server), client_events_go(client);
  ASSERT_TRUE(server->SetEventSink(&reader, true, nullptr));
  ASSERT_TRUE(client->SetEventSink(&client_events, false, nullptr));
  const SOCKET socket = static_cast<SOCKET>(server->Stream().Socket()->Handle());
  constexpr int kHalf = 4000;
  const std::string record = pattern(2 * kHalf, 5);
  btkSockOSubStream* out = nullptr;
  ASSERT_EQ(client->OpenOStream(&out, false, nullptr, nullptr, false, 0), 0);
  out->Stream().PutInt(2 * kHalf);
  out->Stream().Write(record.data(), kHalf);
  out->Release();
  ASSERT_TRUE(zvt::eventually([&] { return reader.thread.load() != 0 && waits_on(reader.thread, socket); }));
  // Closed from here while the reader waits inside the socket; the rest
  // of the record comes only after.
  EXPECT_EQ(server->Close(), 0);
  send_message(client, record.substr(kHalf));
  ASSERT_TRUE(zvt::eventually([&] { return reader.done.load(); })) << "the waiting read was not ended";
  EXPECT_LT(reader.rest_read.load(), kHalf);
  EXPECT_TRUE(reader.failed.load());
  ASSERT_TRUE(zvt::eventually([&] { return client_events.closing.load() == 1; })) << "the peer is not told";
  btkIStream* in = nullptr;
  EXPECT_EQ(server->OpenIStream(&in, nullptr, nullptr), 226);
  Finish(client);
  Finish(server);
}

// A sink slow to return from its input call.
struct SlowInput : btkConnectionImpl::EventSink {
  std::atomic<bool> inside{false};
  int OnInput(btkConnectionImpl*, void*) override {
    inside = true;
    Sleep(100);
    inside = false;
    return 0;
  }
};

TEST_F(SockConnections, AReplacedSinkIsLetGoOnlyOnceItsCallEnds) {
  btkSockConnection *client = nullptr, *server = nullptr;
  ASSERT_NO_FATAL_FAILURE(Connect(&client, &server));
  SlowInput slow;
  ConnectionEvents next;
  ASSERT_TRUE(server->SetEventSink(&slow, false, nullptr));
  send_message(client, "x");
  ASSERT_TRUE(zvt::eventually([&] { return slow.inside.load(); }));
  // Once the replacement answers, the caller may free the old sink.
  ASSERT_TRUE(server->SetEventSink(&next, false, nullptr));
  EXPECT_FALSE(slow.inside.load()) << "the replaced sink is still being called";
  Finish(client);
  Finish(server);
}

// Message i of a mixed run: every 100th goes over a side-band tunnel, a few
// of those large; the rest are small messages on the main stream.
size_t mixed_size(int i) {
  if (i % 100 == 0) return i % 2500 == 0 ? 400000 : 500 + static_cast<size_t>(i % 1000);
  return static_cast<size_t>(i % 61) * 3;
}
constexpr int kMixedMessages = 10000;

// The sending process: connects to the port it is given, sends the run, and
// waits for the count of messages the receiver found whole. Both processes
// run the links' events on the pool: a thread per dispatch would start
// thousands of threads over the run.
TEST(SockLinkPeer, DISABLED_SendsMixedMessages) {
  const auto port = zvt::env_get("SOCKLINK_PEER_PORT");
  ASSERT_TRUE(port.has_value());
  ASSERT_EQ(btkThrPoolStart(), 0);
  ConnectSide side;
  btkConnectorImpl* c = nullptr;
  ASSERT_EQ(btkSockTransportGet()->OpenConnector(&c, ("localhost:" + *port).c_str(), kOnPool, nullptr), 0);
  ASSERT_TRUE(c->SetEventSink(&side, true, nullptr));
  ASSERT_EQ(c->Start(), 0);
  ASSERT_TRUE(zvt::eventually([&] { return side.link.load() != nullptr; }));
  auto* link = static_cast<btkSockConnection*>(side.link.load());
  // A sink makes the connection listen; it is never freed, as a late
  // notification may still reach it while the process ends.
  static auto* events = new ConnectionEvents;
  ASSERT_TRUE(link->SetEventSink(events, false, nullptr));
  for (int i = 0; i < kMixedMessages; ++i) {
    std::string payload = pattern(mixed_size(i), i);
    const bool sideband = i % 100 == 0;
    std::string body = sideband ? send_sideband(link, payload) : payload;
    btkSockOSubStream* out = nullptr;
    ASSERT_EQ(link->OpenOStream(&out, false, nullptr, nullptr, false, 0), 0);
    out->Stream().PutInt(i).PutInt(sideband ? 1 : 0).PutInt(static_cast<int32_t>(body.size()));
    if (!body.empty()) out->Stream().Write(body.data(), static_cast<int>(body.size()));
    out->Release();
  }
  btkIStream* in = nullptr;
  ASSERT_TRUE(zvt::eventually([&] { return link->OpenIStream(&in, nullptr, nullptr) == 0; }, 2 * zvt::kHangMs));
  int32_t whole = -1;
  in->GetInt(whole);
  link->CloseIStream(in);
  EXPECT_EQ(whole, kMixedMessages);
  link->Close();
  link->Release();
  c->Release();
}

// A sink that reads, on the connection's own dispatch, a main-stream
// message naming a side-band transfer and then the transfer's body, as a
// T-channel fetches its large messages.
struct SidebandFetcher : btkConnectionImpl::EventSink {
  std::mutex lock;
  std::string body;
  std::atomic<bool> fetched{false};
  int OnInput(btkConnectionImpl* c, void*) override {
    auto* conn = static_cast<btkSockConnection*>(c);
    btkIStream* in = nullptr;
    // The notice may come before the bytes are in.
    if (fetched.load() || !zvt::eventually([&] { return conn->OpenIStream(&in, nullptr, nullptr) == 0; }))
      return 0;
    int32_t n = -1;
    in->GetInt(n);
    std::string request(static_cast<size_t>(std::clamp(n, 0, 64)), '\0');
    if (!request.empty()) in->Read(&request[0], static_cast<int>(request.size()));
    conn->CloseIStream(in);
    std::string got = read_sideband(conn, request);
    std::lock_guard<std::mutex> l(lock);
    body = got;
    fetched = true;
    return 0;
  }
};

// The pool started and an accepting acceptor on it whose connections side
// takes; null after a failure.
btkSockAcceptor* pool_acceptor(AcceptSide* side) {
  btkAcceptorImpl* a = nullptr;
  if (btkThrPoolStart() != 0 || btkSockTransportGet()->OpenAcceptor(&a, nullptr, kOnPool, nullptr) != 0) {
    ADD_FAILURE() << "no pool or no acceptor";
    return nullptr;
  }
  auto* acceptor = static_cast<btkSockAcceptor*>(a);
  if (!acceptor->SetEventSink(side, true, nullptr) || acceptor->Start() != 0) {
    ADD_FAILURE() << "the acceptor does not start";
    return nullptr;
  }
  return acceptor;
}

// Starts the pool, which stays: alone in its process.
TEST(SockLinkPeer, ASideBandBodyIsFetchedOnThePoolsLastFreeWorker) {
  static AcceptSide accept_side;
  btkSockAcceptor* acceptor = pool_acceptor(&accept_side);
  ASSERT_NE(acceptor, nullptr);
  static ConnectSide side;
  btkConnectorImpl* c = nullptr;
  ASSERT_EQ(btkSockTransportGet()->OpenConnector(&c, ("localhost:" + std::to_string(acceptor->Port())).c_str(),
                                                 kOnPool, nullptr),
            0);
  ASSERT_TRUE(c->SetEventSink(&side, true, nullptr));
  ASSERT_EQ(c->Start(), 0);
  ASSERT_TRUE(zvt::eventually([&] { return side.link.load() != nullptr && accept_side.link.load() != nullptr; }));
  auto* client = static_cast<btkSockConnection*>(side.link.load());
  auto* server = static_cast<btkSockConnection*>(accept_side.link.exchange(nullptr));
  // Never freed: a late notice may still reach them while the process ends.
  static auto* client_events = new ConnectionEvents;
  static auto* fetcher = new SidebandFetcher;
  ASSERT_TRUE(client->SetEventSink(client_events, false, nullptr));
  ASSERT_TRUE(server->SetEventSink(fetcher, false, nullptr));

  // Every worker but one is kept busy: the sending and receiving of the
  // tunnel must not wait for a worker while the last one waits for them.
  static std::atomic<bool> go_on{false};
  static std::atomic<int> busy{0};
  go_on = false;
  busy = 0;
  std::vector<btkThrJob*> held;
  const int workers = btkThrPoolStatistics().workers_started;
  for (int i = 0; i + 1 < workers; ++i) {
    btkThrJob* job = btkThrJobCreate(
        [](void*) {
          ++busy;
          while (!go_on.load()) Sleep(1);
        },
        nullptr, nullptr, nullptr);
    ASSERT_NE(job, nullptr);
    ASSERT_EQ(btkThrJobSubmit(job), 0);
    held.push_back(job);
  }
  ASSERT_TRUE(zvt::eventually([&] { return busy.load() == workers - 1; }));
  const std::string payload = pattern(300000, 5);
  const std::string request = send_sideband(client, payload);
  btkSockOSubStream* out = nullptr;
  ASSERT_EQ(client->OpenOStream(&out, false, nullptr, nullptr, false, 0), 0);
  out->Stream().PutInt(static_cast<int32_t>(request.size()));
  out->Stream().Write(request.data(), static_cast<int>(request.size()));
  out->Release();
  const bool fetched = zvt::eventually([&] { return fetcher->fetched.load(); });
  go_on = true;
  for (btkThrJob* job : held) {
    btkThrJobWait(job);
    btkThrJobRelease(job);
  }
  EXPECT_TRUE(fetched) << "the body never came while one worker was free";
  {
    std::lock_guard<std::mutex> l(fetcher->lock);
    EXPECT_EQ(fetcher->body, payload);
  }
  for (btkSockConnection* link : {client, server}) {
    btkEvHandler* none = nullptr;
    EXPECT_TRUE(link->SetEventSink(nullptr, false, &none));
    link->Close();
    link->Release();
  }
  c->Release();
  acceptor->Fail(nullptr);
  zvt::eventually([&] { return acceptor->Handler() == nullptr; });
  acceptor->Release();
}

// Starts the pool, which stays: alone in its process.
TEST(SockLinkPeer, AnotherProcessSendsTenThousandMixedMessages) {
  static AcceptSide accept_side;
  btkSockAcceptor* acceptor = pool_acceptor(&accept_side);
  ASSERT_NE(acceptor, nullptr);
  zvt::ChildResult child;
  std::thread runner([&] {
    child = zvt::run_child({zvt::self_exe(), "--gtest_also_run_disabled_tests",
                            "--gtest_filter=SockLinkPeer.DISABLED_SendsMixedMessages"},
                           {"SOCKLINK_PEER_PORT=" + std::to_string(acceptor->Port())}, {}, 3 * zvt::kHangMs);
  });
  int whole = 0;
  btkSockConnection* server = nullptr;
  if (zvt::eventually([&] { return accept_side.link.load() != nullptr; })) {
    server = static_cast<btkSockConnection*>(accept_side.link.exchange(nullptr));
    static auto* events = new ConnectionEvents;
    EXPECT_TRUE(server->SetEventSink(events, false, nullptr));
    btkIStream* in = nullptr;
    if (zvt::eventually([&] { return server->OpenIStream(&in, nullptr, nullptr) == 0; })) {
      for (int i = 0; i < kMixedMessages; ++i) {
        int32_t index = -1, kind = -1, n = -1;
        in->GetInt(index);
        in->GetInt(kind);
        in->GetInt(n);
        const bool sideband = i % 100 == 0;
        if (in->HasError() || index != i || kind != (sideband ? 1 : 0) || n < 0 || n > 400000) {
          ADD_FAILURE() << "message " << i << ": index " << index << " kind " << kind << " length " << n;
          break;
        }
        std::string body(static_cast<size_t>(n), '\0');
        if (n > 0 && in->Read(&body[0], n) != n) {
          ADD_FAILURE() << "message " << i << " ends early";
          break;
        }
        if (sideband) body = read_sideband(server, body);
        if (body != pattern(mixed_size(i), i)) {
          ADD_FAILURE() << "message " << i << " differs";
          break;
        }
        ++whole;
      }
      server->CloseIStream(in);
    }
    btkSockOSubStream* out = nullptr;
    if (server->OpenOStream(&out, false, nullptr, nullptr, false, 0) == 0) {
      out->Stream().PutInt(whole);
      out->Release();
    }
  }
  runner.join();
  EXPECT_EQ(whole, kMixedMessages);
  EXPECT_EQ(child.exit_code, 0) << child.out << child.err;
  if (server != nullptr) {
    btkEvHandler* none = nullptr;
    EXPECT_TRUE(server->SetEventSink(nullptr, false, &none));
    server->Close();
    server->Release();
  }
  acceptor->Fail(nullptr);
  zvt::eventually([&] { return acceptor->Handler() == nullptr; });
  acceptor->Release();
}

}  // namespace
