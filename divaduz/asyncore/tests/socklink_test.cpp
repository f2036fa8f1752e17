// The socket link over real loopback TCP: the "net" transport, its
// connection points, and an acceptor and a connector that meet.
#include <gtest/gtest.h>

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

}  // namespace
