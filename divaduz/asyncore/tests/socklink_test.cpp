// The socket link over real loopback TCP: the "net" transport, its
// connection points, and an acceptor and a connector that meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "asyncore/btkcomm.h"
#include "asyncore/btksockconn.h"
#include "asyncore/btksocktp.h"
#include "plat/winsock.h"

namespace {

// Owner word of the objects: their events run on threads of their own.
void* const kOwnThreads = reinterpret_cast<void*>(intptr_t{1});

bool link_eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 5000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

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

  EXPECT_EQ(t->StartTransport(nullptr, nullptr, nullptr), 0);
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
    ASSERT_TRUE(link_eventually([&] { return connect_side.link.load() != nullptr; }));
    ASSERT_TRUE(link_eventually([&] { return accept_side.link.load() != nullptr; }));
    ASSERT_TRUE(link_eventually([&] { return connect_side.finished.load() == 1; }));
    EXPECT_EQ(c->State(), BTK_COMM_FINISHED);
    ASSERT_TRUE(link_eventually([&] { return a->State() == BTK_COMM_IN_PROGRESS; })) << a->StateName();

    // Bytes cross in both directions over the links' streams.
    auto* client = static_cast<btkSockConnection*>(connect_side.link.load());
    auto* server = static_cast<btkSockConnection*>(accept_side.link.exchange(nullptr));
    ASSERT_NE(client->RemoteEndpoint(), nullptr);
    EXPECT_STREQ(client->RemoteEndpoint()->AddressText().Text(),
                 ("localhost:" + std::to_string(static_cast<btkSockAcceptor*>(a)->Port())).c_str());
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
  EXPECT_EQ(a->State(), BTK_COMM_ERROR);
  ASSERT_TRUE(link_eventually([&] { return a->Handler() == nullptr; })) << "failing finishes it";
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
  ASSERT_TRUE(link_eventually([&] { return sink.asked.load() >= 1; }));
  EXPECT_EQ(a->State(), BTK_COMM_IN_PROGRESS);
  sink.refuse = false;
  a->Lock();
  a->Use();  // the refused poll gave up its use: take the acceptor up again
  a->Unlock();
  ASSERT_TRUE(link_eventually([&] { return sink.pending.load() == 1; }));
  EXPECT_EQ(a->State(), BTK_COMM_PENDING);
  EXPECT_STREQ(a->StateName(), "CONNECTION_PENDING");
  a->Fail(nullptr);
  ASSERT_TRUE(link_eventually([&] { return a->Handler() == nullptr; }));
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
    link_eventually([] { return acceptor_->Handler() == nullptr; });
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
    ASSERT_TRUE(link_eventually([&] { return side.finished.load() == 1 && accept_side_.link.load() != nullptr; }));
    *client = static_cast<btkSockConnection*>(side.link.load());
    *server = static_cast<btkSockConnection*>(accept_side_.link.exchange(nullptr));
    c->Release();
  }

  static void Finish(btkSockConnection* c) {
    c->SetEventSink(nullptr, false, nullptr);
    c->Close();
    c->Release();
  }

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
  if (!link_eventually([&] { return c->OpenIStream(&in, nullptr, nullptr) == 0; })) return "<no input>";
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
  ConnectionEvents client_events, server_events;
  ASSERT_TRUE(client->SetEventSink(&client_events, false, nullptr));
  ASSERT_TRUE(server->SetEventSink(&server_events, false, nullptr));
  btkIStream* in = nullptr;
  EXPECT_EQ(server->OpenIStream(&in, nullptr, nullptr), 166) << "nothing yet";
  EXPECT_EQ(server->OpenIStream(&in, nullptr, "1|2|3"), 43) << "no such side-band stream";

  send_message(client, "", true, 77);
  ASSERT_TRUE(link_eventually([&] { return client_events.outputs.load() == 1; }));
  EXPECT_EQ(client_events.last_output.load(), 77);
  send_message(client, "hello", false);
  EXPECT_EQ(read_input(server, 5), "hello") << "the empty message wrote nothing";
  ASSERT_TRUE(link_eventually([&] { return server_events.inputs.load() >= 1; }));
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
  ASSERT_TRUE(link_eventually([&] { return server_events.closing.load() == 1; }));
  EXPECT_EQ(server->OpenIStream(&in, nullptr, nullptr), 226);
  Finish(server);
}

TEST_F(SockConnections, AWaitingReaderSeesTheEndAndTheNetworkReaderWaitsForRoom) {
  btkSockConnection *client = nullptr, *server = nullptr;
  ASSERT_NO_FATAL_FAILURE(Connect(&client, &server));
  ConnectionEvents server_events;
  ASSERT_TRUE(server->SetEventSink(&server_events, false, nullptr));

  // 3 MiB unread: the network reader stops above 2 MiB...
  constexpr size_t kTotal = 3 * 1024 * 1024;
  std::string payload(kTotal, '\0');
  for (size_t i = 0; i < kTotal; ++i) payload[i] = static_cast<char>(i % 251);
  std::thread writer([&] { send_message(client, payload); });
  btkMemPipeBuf& pipe = server->Pipe();
  ASSERT_TRUE(link_eventually([&] { return pipe.WriterWaiting(); }));
  EXPECT_GT(pipe.Unread(), btkMemPipeBuf::kStopAbove);
  EXPECT_LE(pipe.Unread(), btkMemPipeBuf::kStopAbove + 65536 + 4096);
  // ...and goes on only once the reader has brought it below 512 KiB.
  std::string head = read_input(server, kTotal - 2 * 1024 * 1024);
  EXPECT_TRUE(pipe.WriterWaiting()) << pipe.Unread();
  std::string next = read_input(server, 1024 * 1024 + 700 * 1024);
  std::string rest;
  std::atomic<bool> ended{false};
  std::thread reader([&] {
    btkIStream* in = nullptr;
    ASSERT_TRUE(link_eventually([&] { return server->OpenIStream(&in, nullptr, nullptr) == 0; }));
    std::string left(kTotal - head.size() - next.size(), '\0');
    if (in->Read(&left[0], static_cast<int>(left.size())) == static_cast<int>(left.size())) rest = left;
    char c;
    if (in->Read(&c, 1) == 0) ended = true;
    server->CloseIStream(in);
  });
  writer.join();
  ASSERT_TRUE(link_eventually([&] { return rest.size() == kTotal - head.size() - next.size(); }));
  EXPECT_FALSE(ended.load()) << "the reader waits for more";
  Finish(client);
  ASSERT_TRUE(link_eventually([&] { return ended.load(); })) << "the peer's close wakes the reader";
  reader.join();
  EXPECT_TRUE(head + next + rest == payload);
  Finish(server);
}

}  // namespace
