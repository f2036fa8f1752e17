// T-channels over real loopback connections: the TC connector's VCONNECT
// answered by the TC acceptor's VACK, envelopes both ways, and the jumbo
// size that sends a message over a side-band stream instead of inline.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "asyncore/btksocktp.h"
#include "plat/winsock.h"
#include "srcmsgtpimpl/mtptchannel.h"
#include "srcmsgtpimpl/mtpvchannel.h"
#include "srcmsgtpimpl/mtpvcinst.h"
#include "srcmsgtpimpl/mtpvconn.h"
#include "srcmsgtpimpl/socktransport.h"
#include "testkit/allocations.h"
#include "testkit/child.h"
#include "testkit/eventually.h"

#include "envelope_support.h"

namespace {

// Just a pointer-typed constant: nothing here dereferences it. Socket acceptors, the raw connector
// and the V-channels are all made with it.
void* const kChOwnThreads = reinterpret_cast<void*>(intptr_t{1});

// The bytes repeat only every 251 positions, so data shifted by a power-of-two block does not
// match. With seed 7 the string starts 7, 20, 33, and byte 19 is (247 + 7) % 251 = 3.
std::string ch_pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 13 + static_cast<size_t>(seed)) % 251);
  return s;
}

// A message of these bytes in an envelope made by the channel.
btkMsgEnvelope* ch_envelope(btkMsgTChannelImpl* ch, const std::string& bytes) {
  btkMemStream in;
  EXPECT_TRUE(in.Open(1024, btk_xdr_serializer()));
  // For an empty string nothing is written and a null stream is passed on, so the zero-length case
  // goes without any input to read.
  if (!bytes.empty()) in.Write(bytes.data(), static_cast<int>(bytes.size()));
  btkMsgEnvelope* e = nullptr;
  EXPECT_EQ(ch->MakeEnvelope(&e, bytes.empty() ? nullptr : &in, static_cast<int>(bytes.size())), 0);
  return e;
}

// No message and a message of size 0 both give an empty string; a test that must tell them apart
// looks at Message() itself.
std::string ch_bytes(btkMsgEnvelope* e) {
  btkMessage* m = e->Message();
  return m == nullptr || m->Size() == 0 ? std::string() : std::string(reinterpret_cast<const char*>(m->Bytes()), m->Size());
}

// Polls, since envelopes arrive on other threads. Gives null when the wait runs out; otherwise the
// caller owns the envelope and releases it.
btkMsgEnvelope* ch_receive(btkMsgTChannelImpl* ch) {
  btkMsgEnvelope* e = nullptr;
  zvt::eventually([&] { return ch->ReceiveEnvelope(&e) == 0; });
  return e;
}

// The sink only counts. The test's own thread accepts the channel later, once it has seen the
// count rise.
struct ChAcceptEvents : btkChannelAcceptorImpl::EventSink {
  std::atomic<int> pending{0};
  void OnPending(btkChannelAcceptorImpl*) override { ++pending; }
};

// Pending and failed are the two outcomes of a connector, counted apart so that a test can also
// show that the other one did not happen.
struct ChConnectEvents : btkChannelConnectorImpl::EventSink {
  std::atomic<int> pending{0}, failed{0};
  void OnPending(btkChannelConnectorImpl*) override { ++pending; }
  void OnFailed(btkChannelConnectorImpl*) override { ++failed; }
};

// One TC acceptor for the suite; each case opens channels to it.
class MtTChannel : public testing::Test {
 protected:
  // The order matters: the socket acceptor is opened first because only then is its endpoint
  // known, and the server peer must carry that endpoint before any client looks for a way to
  // connect.
  static void SetUpTestSuite() {
    t_ = btkMsgTransport::Get();
    ASSERT_EQ(t_->CreatePeer(&server_peer_, "server0123456789abcdef0123456789", "srvinst", "dev"), 0);
    btkAcceptorImpl* socket = nullptr;
    ASSERT_EQ(btkSockTransportGet()->OpenAcceptor(&socket, nullptr, kChOwnThreads, nullptr), 0);
    btkCommEndpoint* point = static_cast<btkSockAcceptor*>(socket)->LocalEndpoint();
    ASSERT_NE(point, nullptr);
    server_peer_->AddConnectionPoint(point);
    ASSERT_EQ(t_->CreateAcceptor(&acceptor_, socket, server_peer_, &accept_events_, nullptr, false), 0);
    // The channel acceptor keeps what it needs of the socket acceptor, so the reference from
    // OpenAcceptor is dropped here.
    socket->Release();
    ASSERT_EQ(acceptor_->Start(), 0);
  }
  static void TearDownTestSuite() {
    acceptor_->Cancel();
    btkEvHandler* none = nullptr;
    // The sink is taken off before the last reference goes, so that no event is delivered to it
    // during or after the release.
    acceptor_->SetEventSink(nullptr, false, &none);
    acceptor_->Release();
    server_peer_->Release();
    acceptor_ = nullptr;
    server_peer_ = nullptr;
  }

  // A channel from a new client peer to the suite's acceptor, and the accepted end.
  void Open(const char* user_data, btkMsgTChannelImpl** client, btkMsgTChannelImpl** server,
            btkMsgPeer** client_peer) {
    ASSERT_EQ(t_->CreatePeer(client_peer, nullptr, "cliinst", "dev"), 0);
    ChConnectEvents events;
    btkChannelConnectorImpl* c = nullptr;
    ASSERT_EQ(t_->CreateConnector(&c, nullptr, server_peer_, *client_peer, &events, nullptr, false), 0);
    ASSERT_EQ(c->SetUserData(user_data, static_cast<int>(std::strlen(user_data))), 0);
    // The suite shares one acceptor, so its count includes earlier cases. It is read before the
    // start, or a quick accept could be missed.
    const int before = accept_events_.pending.load();
    ASSERT_EQ(c->Start(), 0);
    // The connector reports pending only after the answer to its VCONNECT, so from here on the
    // channel can be taken.
    ASSERT_TRUE(zvt::eventually([&] { return events.pending.load() == 1; }));
    btkLinkImpl* made = nullptr;
    ASSERT_EQ(c->TakeChannel(&made), 0);
    // Tells the connector that its channel has been passed on, after TakeChannel has given it to
    // the test.
    c->HandedOut();
    ASSERT_TRUE(made->CreateEventHandler(nullptr));
    *client = static_cast<btkMsgTChannelImpl*>(made);
    ASSERT_TRUE(zvt::eventually([&] { return accept_events_.pending.load() > before; }));
    btkLinkImpl* accepted = nullptr;
    // Takes one accepted channel. Cases run one after another and each takes its own, so this is
    // the far end of the connection just made.
    ASSERT_EQ(acceptor_->AcceptChannel(&accepted), 0);
    *server = static_cast<btkMsgTChannelImpl*>(accepted);
    btkEvHandler* none = nullptr;
    // The event sink is a local of this method; the connector must forget it before the method
    // returns.
    c->SetEventSink(nullptr, false, &none);
    c->Release();
  }

  static btkMsgTransport* t_;
  static btkMsgPeer* server_peer_;
  static btkChannelAcceptorImpl* acceptor_;
  // Static because the acceptor that reports to it outlives each single test object.
  static ChAcceptEvents accept_events_;
};
btkMsgTransport* MtTChannel::t_ = nullptr;
btkMsgPeer* MtTChannel::server_peer_ = nullptr;
btkChannelAcceptorImpl* MtTChannel::acceptor_ = nullptr;
ChAcceptEvents MtTChannel::accept_events_;

TEST_F(MtTChannel, OpensWithVConnectAndCarriesEnvelopesBothWays) {
  btkMsgTChannelImpl *client = nullptr, *server = nullptr;
  btkMsgPeer* me = nullptr;
  ASSERT_NO_FATAL_FAILURE(Open("hello", &client, &server, &me));
  // Each end knows the other's peer; the opening user data reached the acceptor's end.
  EXPECT_STREQ(client->GetRemotePeer()->GetName(nullptr), server_peer_->GetName(nullptr));
  EXPECT_STREQ(server->GetRemotePeer()->GetName(nullptr), me->GetName(nullptr));
  int length = 0;
  const uint8_t* data = server->GetChannelUserData(&length);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)), "hello");
  // Opening data travels one way only: the end that sent it has none to show.
  EXPECT_EQ(client->GetChannelUserData(&length), nullptr);

  // Above 2, the size jumbo - 1 is at least 2 and so does not fall together with the cases of 0
  // and 1 byte.
  ASSERT_GT(BTK_MTP_JUMBO_MSG_SIZE, 2) << "the boundary cases need a side-band route";
  const size_t jumbo = static_cast<size_t>(BTK_MTP_JUMBO_MSG_SIZE);
  // The limit itself still goes inline: a message of exactly jumbo bytes has no side-band request,
  // one of jumbo + 1 has.
  struct Case {
    size_t size;
    bool side_band;
  } cases[] = {{0, false}, {1, false}, {jumbo - 1, false}, {jumbo, false}, {jumbo + 1, true}, {3 * jumbo + 7, true}};
  // Raised for each message, so content left over from an earlier one of the same size in the
  // other direction would not match.
  int seed = 0;
  for (bool from_client : {true, false}) {
    btkMsgTChannelImpl* out = from_client ? client : server;
    btkMsgTChannelImpl* in = from_client ? server : client;
    for (const Case& c : cases) {
      const std::string bytes = ch_pattern(c.size, ++seed);
      btkMsgEnvelope* e = ch_envelope(out, bytes);
      ASSERT_NE(e, nullptr);
      const int64_t id = e->GetMessageId();
      ASSERT_EQ(out->SendEnvelope(e), 0);
      // Sending fills in the request on the sender's own envelope, which is why the route can be
      // read from e after the call.
      EXPECT_EQ(!e->SideBandRequest().IsEmpty(), c.side_band) << c.size << " bytes";
      btkMsgEnvelope* got = ch_receive(in);
      ASSERT_NE(got, nullptr) << c.size << " bytes";
      EXPECT_EQ(got->GetMessageId(), id);
      // Compared inside EXPECT_TRUE so that a mismatch does not print the whole binary payload.
      EXPECT_TRUE(ch_bytes(got) == bytes) << c.size << " bytes from the " << (from_client ? "client" : "server");
      // The envelope was made without naming a source; the channel has put in its local peer.
      EXPECT_STREQ(got->GetSourceName(nullptr), out->GetLocalPeer()->GetName(nullptr));
      e->Release();
      got->Release();
    }
  }

  // A side-band message for a third process's instance is not fetched here.
  btkMsgPeer* third = nullptr;
  ASSERT_EQ(t_->CreatePeer(&third, "ep", "thirdinst", "dev"), 0);
  btkMsgEnvelope* e = ch_envelope(client, ch_pattern(jumbo + 1, 99));
  // Naming a destination other than the channel's far end is what makes this message one that the
  // server only passes along.
  e->SetDestination(third, false);
  ASSERT_EQ(client->SendEnvelope(e), 0);
  btkMsgEnvelope* got = ch_receive(server);
  ASSERT_NE(got, nullptr);
  // The envelope arrives with its request text and announced size but no bytes, enough for the
  // real destination to fetch the message itself.
  EXPECT_EQ(got->Message(), nullptr);
  EXPECT_STREQ(got->SideBandRequest().Text(), e->SideBandRequest().Text());
  EXPECT_EQ(got->GetMessageSize(), static_cast<int>(jumbo + 1));
  got->Release();
  e->Release();
  third->Release();

  // Closing one end closes the other.
  EXPECT_EQ(client->Close(), 0);
  // States are ordered: anything below BTK_COMM_IN_PROGRESS has ended. The far end learns of the
  // close over the connection, hence the wait.
  ASSERT_TRUE(zvt::eventually([&] { return server->State() < BTK_COMM_IN_PROGRESS; })) << server->StateName();
  btkMsgEnvelope* late = nullptr;
  EXPECT_NE(server->ReceiveEnvelope(&late), 0);
  client->Release();
  server->Release();
  me->Release();
}

TEST_F(MtTChannel, CarriesTheSendsOfAVChannel) {
  btkMsgTChannelImpl *client = nullptr, *server = nullptr;
  btkMsgPeer* me = nullptr;
  ASSERT_NO_FATAL_FAILURE(Open("", &client, &server, &me));
  btkEvBaseHandler* carrier = nullptr;
  // The T-channel's event handler is the carrier: whatever the V-channel posts to it goes out over
  // the connection. The reference obtained here is released at the end.
  ASSERT_TRUE(client->CreateEventHandler(&carrier));
  btkEvProxyHandler* own = btkEvProxyHandler::Make(1);
  // Made directly, without a VCONNECT exchange: the carrier takes its sends and its own proxy
  // would take its input.
  auto* v = new btkMsgVChannel(kChOwnThreads, server_peer_, me, static_cast<btkEvProxyHandler*>(carrier), own, false,
                               nullptr, 0);
  btkMemStream in;
  ASSERT_TRUE(in.Open(1024, btk_xdr_serializer()));
  const std::string bytes = ch_pattern(150, 7);
  in.Write(bytes.data(), static_cast<int>(bytes.size()));
  // Built by hand, without a source, so the name checked on the received envelope must have been
  // filled in on the way out.
  auto* e = new btkMsgEnvelope();
  auto* m = new btkMessage();
  ASSERT_EQ(m->ReadFrom(&in, static_cast<int>(bytes.size())), 0);
  e->SetMessage(m);
  ASSERT_EQ(v->SendEnvelope(e), 0);
  btkMsgEnvelope* got = ch_receive(server);
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(ch_bytes(got) == bytes);
  EXPECT_STREQ(got->GetSourceName(nullptr), me->GetName(nullptr));
  // The V-channel closes while its carrier is still open; only then does the T-channel under it
  // go.
  v->Close();
  client->Close();
  ASSERT_TRUE(zvt::eventually([&] { return server->State() < BTK_COMM_IN_PROGRESS; }));
  btkEvStop(own);
  // Each object made or handed out in this test stands in the list once, since each carries one
  // reference of the test's.
  for (btkRefCountable* o : std::initializer_list<btkRefCountable*>{got, e, m, v, own, carrier, client, server, me})
    o->Release();
}

// A connection made by the socket link alone, read and written by the test.
struct ChRawSide : btkAcceptorImpl::EventSink, btkConnectorImpl::EventSink, btkConnectionImpl::EventSink {
  // Filled on the thread that delivers the event and emptied by the test's thread, so the pointer
  // is passed over atomically.
  std::atomic<btkLinkImpl*> link{nullptr};
  void OnPending(btkAcceptorImpl* a) override {
    btkLinkImpl* made = nullptr;
    if (a->MakeConnection(&made) == 0) link = made;
    // Called whether or not a connection was made, so the acceptor is not left waiting for its
    // pending event to be dealt with.
    a->HandedOut();
  }
  void OnPending(btkConnectorImpl* c) override {
    btkLinkImpl* made = nullptr;
    if (c->MakeConnection(&made) == 0) link = made;
    c->HandedOut();
  }
  // Input lands in the connection's pipe, read by the test.
  btkSockConnection* Take() {
    if (!zvt::eventually([&] { return link.load() != nullptr; })) return nullptr;
    // The exchange leaves null behind, so one connection is taken once and ownership moves to the
    // caller, who ends it with Drop.
    auto* c = static_cast<btkSockConnection*>(link.exchange(nullptr));
    // From here on the connection refers to this object as its sink, so the object must stay alive
    // until Drop takes it off.
    EXPECT_TRUE(c->SetEventSink(this, false, nullptr));
    return c;
  }
  static void Drop(btkSockConnection* c) {
    btkEvHandler* none = nullptr;
    // The sink comes off before the close, so that closing sends no event to an object about to go
    // out of scope.
    c->SetEventSink(nullptr, false, &none);
    c->Close();
    c->Release();
  }
};

void ch_write(btkSockConnection* c, btkMsgEnvelope* e) {
  btkSockOSubStream* out = nullptr;
  // Each envelope gets an output stream of its own, and releasing it ends the write, so two calls
  // put two complete envelopes on the wire in order.
  ASSERT_EQ(c->OpenOStream(&out, false, nullptr, nullptr, false, 0), 0);
  EXPECT_EQ(e->Write(&out->Stream()), 0);
  out->Release();
}

btkMsgEnvelope* ch_read(btkSockConnection* c) {
  btkIStream* in = nullptr;
  // Opening fails until input has arrived, so it is retried. After the time limit the caller gets
  // null.
  if (!zvt::eventually([&] { return c->OpenIStream(&in, nullptr, nullptr) == 0; })) return nullptr;
  auto* e = new btkMsgEnvelope();
  e->Read(in);
  EXPECT_FALSE(in->HasError());
  // Closed after every envelope, so that the next ch_read can open the input again.
  c->CloseIStream(in);
  return e;
}

TEST_F(MtTChannel, AcceptorAnswersTheFirstEnvelopeThatNamesASource) {
  ChRawSide raw;
  btkConnectorImpl* socket = nullptr;
  btkCommTransport* link = nullptr;
  btkCommEndpoint* point = server_peer_->FindConnectionPoint(&link);
  ASSERT_NE(point, nullptr);
  // Only the socket link is used here, with no channel connector above it, so the test decides
  // itself which envelope goes first.
  ASSERT_EQ(link->OpenConnector(&socket, point->AddressText().Text(), kChOwnThreads, nullptr), 0);
  // ChRawSide inherits three event sinks; the cast picks the one that belongs to a connector.
  ASSERT_TRUE(socket->SetEventSink(static_cast<btkConnectorImpl::EventSink*>(&raw), true, nullptr));
  const int before = accept_events_.pending.load();
  ASSERT_EQ(socket->Start(), 0);
  btkSockConnection* c = raw.Take();
  ASSERT_NE(c, nullptr);
  // Without a source nobody can be answered; a user envelope with one opens the channel.
  auto* anonymous = new btkMsgEnvelope();
  btkMsgPeer* me = nullptr;
  ASSERT_EQ(t_->CreatePeer(&me, "rawclient", "rawinst", "dev"), 0);
  auto* named = new btkMsgEnvelope();
  named->SetSource(me, false);
  named->SetUserData("ud", 2);
  // The nameless envelope goes first on purpose. If it had opened the channel, the answer and the
  // user data checked below would not be those of the named one.
  ch_write(c, anonymous);
  ch_write(c, named);
  btkMsgEnvelope* answer = ch_read(c);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->GetClass(), 1);
  EXPECT_EQ(answer->GetType(), BTK_MTP_VACK);
  EXPECT_TRUE(answer->Recoverable());
  EXPECT_STREQ(answer->GetSourceName(nullptr), server_peer_->GetName(nullptr));
  // The answer swaps the ends: the acceptor's peer is its source, and its destination is the name
  // from the envelope that opened the channel.
  EXPECT_STREQ(answer->GetDestinationName(nullptr), "rawclient");
  ASSERT_TRUE(zvt::eventually([&] { return accept_events_.pending.load() > before; }));
  btkLinkImpl* accepted = nullptr;
  ASSERT_EQ(acceptor_->AcceptChannel(&accepted), 0);
  auto* server = static_cast<btkMsgTChannelImpl*>(accepted);
  int length = 0;
  const uint8_t* data = server->GetChannelUserData(&length);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)), "ud");

  // A virtual connection to a peer that accepts none here is refused.
  btkMsgPeer* nobody = nullptr;
  ASSERT_EQ(t_->CreatePeer(&nobody, "nobody-accepts", "noinst", "dev"), 0);
  // Sent on a connection whose channel is already open, so the answer concerns only this virtual
  // connection and the channel stays up.
  btkMsgEnvelope* ask = btkMsgControlEnvelope(me, nobody, BTK_MTP_VCONNECT);
  ch_write(c, ask);
  btkMsgEnvelope* refused = ch_read(c);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->GetClass(), 1);
  EXPECT_EQ(refused->GetType(), BTK_MTP_VNACK);
  // The refusal comes in the name of the peer that was asked for, not of the server peer that owns
  // the connection.
  EXPECT_STREQ(refused->GetSourceName(nullptr), "nobody-accepts");
  EXPECT_STREQ(refused->GetDestinationName(nullptr), "rawclient");
  for (btkRefCountable* o : std::initializer_list<btkRefCountable*>{ask, refused, nobody}) o->Release();

  // The far side goes away: without a recovery policy the channel aborts.
  // Under the connection's lock, which its own close takes too.
  c->Lock();
  // Shuts the socket down beneath the connection object, so no closing message is sent and the
  // server just finds its input ended.
  winsock::shutdown(static_cast<SOCKET>(c->Stream().Socket()->Handle()), SD_BOTH);
  c->Unlock();
  // Bounded by BTK_COMM_SUCCEEDED, where an orderly close is checked against BTK_COMM_IN_PROGRESS:
  // here the channel must have failed, not merely finished.
  ASSERT_TRUE(zvt::eventually([&] { return server->State() < BTK_COMM_SUCCEEDED; })) << server->StateName();
  btkMsgEnvelope* e = nullptr;
  EXPECT_NE(server->MakeEnvelope(&e, nullptr, 0), 0) << "a dead channel makes no envelope";
  // A failed call must leave the output null, so a caller cannot pick up a half-made envelope.
  EXPECT_EQ(e, nullptr);
  ChRawSide::Drop(c);
  server->Release();
  for (btkRefCountable* o : std::initializer_list<btkRefCountable*>{answer, anonymous, named, me, socket}) o->Release();
}

// The test is the hostile peer: an envelope announced longer than any this
// side reads ends the connection at once, before the bytes it announced
// could pile up. Without the cap the acceptor would wait for them.
TEST_F(MtTChannel, AnEnvelopeAnnouncedBeyondTheCapEndsTheConnection) {
  btkCommEndpoint* point = server_peer_->FindConnectionPoint(nullptr);
  ASSERT_NE(point, nullptr);
  const std::string address = point->AddressText().Text();
  // The port is the number after the last colon of the address text; searching from the back keeps
  // colons earlier in the text out of it.
  const int port = std::atoi(address.c_str() + address.rfind(':') + 1);
  ASSERT_GT(port, 0) << address;
  // One more than the cap is the smallest length to be refused; INT32_MAX is the largest that a
  // signed 32-bit length can announce.
  for (int32_t total : {BTK_MTP_MAX_ENVELOPE + 1, INT32_MAX}) {
    SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    SOCKADDR_IN to{};
    to.sin_family = AF_INET;
    to.sin_port = winsock::htons(static_cast<WORD>(port));
    to.sin_addr.S_un.S_addr = winsock::htonl(0x7F000001);
    ASSERT_EQ(winsock::connect(s, reinterpret_cast<SOCKADDR*>(&to), sizeof to), 0);
    // The length, then the start of a header; more would follow.
    std::string bytes(64, '\0');
    const uint32_t be = winsock::htonl(static_cast<uint32_t>(total));
    // The length stands in the first four bytes, most significant byte first. The other 60 stay
    // zero and are far fewer than announced.
    std::memcpy(bytes.data(), &be, 4);
    ASSERT_EQ(winsock::send(s, bytes.data(), static_cast<int>(bytes.size()), 0), static_cast<int>(bytes.size()));
    // The end of the connection is the event; the time-out only guards a hang.
    winsock::fd_set readable{};
    readable.fd_count = 1;
    readable.fd_array[0] = s;
    TIMEVAL guard{120, 0};
    // A socket also counts as readable when its peer has closed it, so a result of 1 means that
    // the end has come, and 0 that the time ran out.
    ASSERT_EQ(winsock::select(0, &readable, nullptr, nullptr, &guard), 1) << total << ": still open";
    char c = 0;
    // Zero is an orderly end and a negative result a reset; either will do. A byte received would
    // mean that the acceptor answered.
    EXPECT_LE(winsock::recv(s, &c, 1, 0), 0) << total << ": the connection goes";
    winsock::closesocket(s);
  }
}

// The reader takes every envelope its buffer holds on one opening of the
// input: good envelopes sent in one write with a record that cannot be read
// still arrive, in order, and the bad record then ends the channel.
TEST_F(MtTChannel, EnvelopesReadTogetherWithABadRecordArriveBeforeItEndsTheChannel) {
  btkMsgTChannelImpl *client = nullptr, *server = nullptr;
  btkMsgPeer* me = nullptr;
  ASSERT_NO_FATAL_FAILURE(Open("bad record", &client, &server, &me));
  btkMemStream records;
  ASSERT_TRUE(records.Open(4096, btk_xdr_serializer()));
  constexpr int kGood = 3;
  for (int i = 0; i < kGood; ++i) {
    btkMsgEnvelope* e = ch_envelope(client, ch_pattern(150, i));
    ASSERT_NE(e, nullptr);
    // Written into the memory stream in wire form instead of being sent, so that all three and the
    // bad record can leave in one piece.
    ASSERT_EQ(e->Write(&records), 0);
    e->Release();
  }
  // Its fixed head whole, then a peer section of length zero: malformed.
  std::string bad(4 + 126 + 4, '\0');
  // The length does not count its own four bytes: of the 134 in the record, it announces 130.
  const uint32_t total = winsock::htonl(static_cast<uint32_t>(bad.size() - 4));
  std::memcpy(bad.data(), &total, 4);
  records.Write(bad.data(), static_cast<int>(bad.size()));
  records.Flush();
  const int64_t size = records.Size();
  // Writing has left the position at the end; the send reads from the current position, so the
  // stream is wound back first.
  records.Seek(0, std::ios_base::in);
  // Goes through the connection below the channel, which would otherwise send envelope by envelope
  // and could not produce the bad record.
  ASSERT_EQ(client->Connection()->Send(&records, size, false, nullptr, nullptr), 0);
  for (int i = 0; i < kGood; ++i) {
    btkMsgEnvelope* got = ch_receive(server);
    ASSERT_NE(got, nullptr) << "envelope " << i;
    // Each envelope has its own seed, so this checks their order as well as their content.
    EXPECT_TRUE(ch_bytes(got) == ch_pattern(150, i)) << "envelope " << i;
    got->Release();
  }
  EXPECT_TRUE(zvt::eventually([&] { return server->State() < BTK_COMM_IN_PROGRESS; })) << server->StateName();
  btkMsgEnvelope* more = nullptr;
  EXPECT_NE(server->ReceiveEnvelope(&more), 0) << "nothing is made of the bad record";
  client->Close();
  client->Release();
  server->Release();
  me->Release();
}

// Plain-socket helpers for a peer that speaks the tunnel's wire itself.
void ch_put_ints(SOCKET s, std::initializer_list<int32_t> values) {
  for (int32_t v : values) {
    // Integers travel most significant byte first, each in a send of its own; the receiver has to
    // put them together from the stream.
    const uint32_t be = winsock::htonl(static_cast<uint32_t>(v));
    winsock::send(s, reinterpret_cast<const char*>(&be), 4, 0);
  }
}
// One recv may bring fewer than four bytes, so it loops until the integer is whole. The end of the
// connection or an error gives -1, which never equals the id it is compared with.
int32_t ch_get_int(SOCKET s) {
  uint32_t be = 0;
  for (int got = 0; got < 4;) {
    const int n = winsock::recv(s, reinterpret_cast<char*>(&be) + got, 4 - got, 0);
    if (n <= 0) return -1;
    got += n;
  }
  // Swapping the bytes is its own inverse, so htonl serves for the way back too.
  return static_cast<int32_t>(winsock::htonl(be));
}

// The test is the hostile peer's side band: an envelope announces a message
// of 2 GiB over a side-band stream, the tunnel's transfer announces it too,
// and a few bytes follow before the peer goes. The receiver takes memory as
// the bytes come, never on the announcement; the peer's going ends the
// channel.
TEST_F(MtTChannel, ASideBandMessageAnnouncedAtTwoGigabytesTakesMemoryOnlyAsItComes) {
  // On the tunnel's first transfer (read by its job, which connects it),
  // and after a whole one (the idle tunnel read by the link's reader).
  for (const bool after_a_whole_one : {false, true}) {
    SCOPED_TRACE(after_a_whole_one ? "on an idle tunnel" : "on the first transfer");
    btkMsgTChannelImpl *client = nullptr, *server = nullptr;
    btkMsgPeer* me = nullptr;
    ASSERT_NO_FATAL_FAILURE(Open("", &client, &server, &me));
    SOCKET listener = winsock::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(listener, INVALID_SOCKET);
    SOCKADDR_IN at{};
    at.sin_family = AF_INET;
    at.sin_addr.S_un.S_addr = winsock::htonl(0x7F000001);
    int length = sizeof at;
    ASSERT_EQ(winsock::bind(listener, reinterpret_cast<SOCKADDR*>(&at), sizeof at), 0);
    ASSERT_EQ(winsock::listen(listener, 1), 0);
    // The address was bound with port 0, so the system chose one; reading it back is the only way
    // to learn which port to announce.
    ASSERT_EQ(winsock::getsockname(listener, reinterpret_cast<SOCKADDR*>(&at), &length), 0);
    const int32_t id = 515151;
    // The request text has the form port|id|use. The last part, the number of the transfer on this
    // tunnel, is added for each announcement.
    const std::string base = std::to_string(winsock::ntohs(at.sin_port)) + "|" + std::to_string(id) + "|";
    // Sends an envelope with no bytes of its own whose side-band fields promise size bytes, so the
    // server goes to fetch them from the test's listener.
    auto announce = [&](int use, int size) {
      btkMsgEnvelope* e = ch_envelope(client, "");
      ASSERT_NE(e, nullptr);
      e->SetSideBand((base + std::to_string(use)).c_str(), size);
      ASSERT_EQ(client->SendEnvelope(e), 0);
      e->Release();
    };
    const std::string some = ch_pattern(5000, 3);
    // Watched from the announcement of 2 GiB on.
    std::optional<zvt::LargestAllocation> largest;
    // The watch starts before the announcement, so memory taken on the announcement alone is seen.
    // In the other variant it starts only after the whole transfer.
    if (!after_a_whole_one) largest.emplace();
    ASSERT_NO_FATAL_FAILURE(announce(0, after_a_whole_one ? static_cast<int>(some.size()) : INT32_MAX));
    // The receiver's tunnel calling is the event; the time-out only guards a hang.
    winsock::fd_set calling{};
    calling.fd_count = 1;
    calling.fd_array[0] = listener;
    TIMEVAL guard{120, 0};
    ASSERT_EQ(winsock::select(0, &calling, nullptr, nullptr, &guard), 1) << "the receiver never called";
    SOCKET tunnel = winsock::accept(listener, nullptr, nullptr);
    ASSERT_NE(tunnel, INVALID_SOCKET);
    // The caller introduces itself with the id from the request text, and the test answers with
    // the same id before any transfer starts.
    EXPECT_EQ(ch_get_int(tunnel), id);
    ch_put_ints(tunnel, {id});
    if (after_a_whole_one) {
      // A transfer opens with its number and its size, followed by the bytes. Number 0 matches the
      // use given in the first announcement.
      ch_put_ints(tunnel, {0, static_cast<int32_t>(some.size())});
      winsock::send(tunnel, some.data(), static_cast<int>(some.size()), 0);
      btkMsgEnvelope* whole = ch_receive(server);
      ASSERT_NE(whole, nullptr);
      EXPECT_TRUE(ch_bytes(whole) == some);
      whole->Release();
      // Begun only now, so that the ordinary 5000-byte transfer does not count in the measurement.
      largest.emplace();
      ASSERT_NO_FATAL_FAILURE(announce(1, INT32_MAX));
    }
    ch_put_ints(tunnel, {after_a_whole_one ? 1 : 0, INT32_MAX});
    // Only 5000 bytes of the announced 2147483647 follow, then the socket closes, so the receiver
    // is cut off in the middle of the message.
    winsock::send(tunnel, some.data(), static_cast<int>(some.size()), 0);
    winsock::closesocket(tunnel);
    winsock::closesocket(listener);
    ASSERT_TRUE(zvt::eventually([&] { return server->State() < BTK_COMM_SUCCEEDED; })) << server->StateName();
    // The first room of a message and the pipe's blocks; nothing near 2 GiB.
    EXPECT_LT(largest->bytes(), size_t{1} << 20);
    btkMsgEnvelope* none = nullptr;
    EXPECT_NE(server->ReceiveEnvelope(&none), 0) << "the message never came whole";
    client->Release();
    server->Release();
    me->Release();
  }
}

TEST_F(MtTChannel, AVNackAbortsTheConnector) {
  ChRawSide raw;
  btkAcceptorImpl* socket = nullptr;
  // A bare socket acceptor plays the refusing side, so no channel code on this end answers the
  // VCONNECT by itself.
  ASSERT_EQ(btkSockTransportGet()->OpenAcceptor(&socket, nullptr, kChOwnThreads, nullptr), 0);
  ASSERT_TRUE(socket->SetEventSink(static_cast<btkAcceptorImpl::EventSink*>(&raw), true, nullptr));
  ASSERT_EQ(socket->Start(), 0);
  btkMsgPeer* refusing = nullptr;
  ASSERT_EQ(t_->CreatePeer(&refusing, "refusing", "refinst", "dev"), 0);
  // Gives the refusing peer the test's own endpoint, so the connector's search for a way to it
  // leads to the raw side.
  refusing->AddConnectionPoint(static_cast<btkSockAcceptor*>(socket)->LocalEndpoint());
  btkMsgPeer* me = nullptr;
  ASSERT_EQ(t_->CreatePeer(&me, nullptr, "cliinst", "dev"), 0);

  ChConnectEvents events;
  btkChannelConnectorImpl* c = nullptr;
  ASSERT_EQ(t_->CreateConnector(&c, nullptr, refusing, me, &events, nullptr, false), 0);
  ASSERT_EQ(c->Start(), 0);
  btkSockConnection* server = raw.Take();
  ASSERT_NE(server, nullptr);
  btkMsgEnvelope* open = ch_read(server);
  ASSERT_NE(open, nullptr);
  // The connector speaks first, and the first envelope on the new connection must already be the
  // request.
  EXPECT_EQ(open->GetType(), BTK_MTP_VCONNECT);
  EXPECT_STREQ(open->GetDestinationName(nullptr), "refusing");
  btkMsgEnvelope* nack = btkMsgControlEnvelope(refusing, me, BTK_MTP_VNACK);
  ch_write(server, nack);
  // The refusal arrives on another thread; the failed event is the sign that the connector has
  // dealt with it.
  ASSERT_TRUE(zvt::eventually([&] { return events.failed.load() == 1; }));
  btkLinkImpl* made = nullptr;
  EXPECT_EQ(c->TakeChannel(&made), BTK_MTP_E_NO_CHANNEL);
  EXPECT_EQ(events.pending.load(), 0);
  btkEvHandler* none = nullptr;
  c->SetEventSink(nullptr, false, &none);
  c->Release();
  ChRawSide::Drop(server);
  // Ends the listening socket, then waits for its handler to go. The sink is the local object raw,
  // so it has to outlast that.
  socket->Fail(nullptr);
  zvt::eventually([&] { return socket->Handler() == nullptr; });
  for (btkRefCountable* o : std::initializer_list<btkRefCountable*>{open, nack, refusing, me, socket}) o->Release();
}

// Run by the case below in a process whose jumbo size is 0 or less (the
// size is read once, at start).
TEST_F(MtTChannel, DISABLED_NothingGoesOverASideBandStream) {
  // Guards against a run in a process with the usual setting, where the checks below would say
  // nothing about the switched-off route.
  ASSERT_LE(BTK_MTP_JUMBO_MSG_SIZE, 0);
  btkMsgTChannelImpl *client = nullptr, *server = nullptr;
  btkMsgPeer* me = nullptr;
  ASSERT_NO_FATAL_FAILURE(Open("", &client, &server, &me));
  const std::string bytes = ch_pattern(100000, 5);
  btkMsgEnvelope* e = ch_envelope(client, bytes);
  ASSERT_EQ(client->SendEnvelope(e), 0);
  EXPECT_TRUE(e->SideBandRequest().IsEmpty());
  btkMsgEnvelope* got = ch_receive(server);
  ASSERT_NE(got, nullptr);
  EXPECT_TRUE(ch_bytes(got) == bytes);
  // Only a size of exactly 0 leaves this last way open, so the run with -1 skips the block.
  if (BTK_MTP_JUMBO_MSG_SIZE == 0) {
    // Beyond what any reader takes inline, a message still goes over a
    // side-band stream. Its bytes are sent from where they lie.
    const int size = BTK_MTP_MAX_INLINE + 1;
    auto* memory = new btkMsgBuffer();
    uint8_t* at = memory->Extend(size);
    ASSERT_NE(at, nullptr);
    std::memset(at, 'L', static_cast<size_t>(size));
    // First and last byte differ from the filling, so lost bytes at either end or a shift show
    // without comparing the whole message.
    at[0] = 'F';
    at[size - 1] = 'B';
    auto* m = new btkMessage();
    ASSERT_EQ(m->SetData(memory, size), 0);
    // The message holds the buffer after SetData, so the reference from new can go; the same holds
    // for the message after SetMessage.
    memory->Release();
    auto* big = new btkMsgEnvelope();
    big->SetMessage(m);
    m->Release();
    ASSERT_EQ(client->SendEnvelope(big), 0);
    EXPECT_FALSE(big->SideBandRequest().IsEmpty());
    btkMsgEnvelope* arrived = ch_receive(server);
    ASSERT_NE(arrived, nullptr);
    btkMessage* got_big = arrived->Message();
    ASSERT_NE(got_big, nullptr);
    ASSERT_EQ(got_big->Size(), size);
    const uint8_t* in = got_big->Bytes();
    EXPECT_EQ(in[0], 'F');
    EXPECT_EQ(in[size / 2], 'L');
    EXPECT_EQ(in[size - 1], 'B');
    big->Release();
    arrived->Release();
  }
  EXPECT_EQ(client->Close(), 0);
  ASSERT_TRUE(zvt::eventually([&] { return server->State() < BTK_COMM_IN_PROGRESS; }));
  for (btkRefCountable* o : std::initializer_list<btkRefCountable*>{e, got, client, server, me}) o->Release();
}

TEST(MtJumbo, ZeroOrLessTurnsTheSideBandRouteOff) {
  for (const char* size : {"0", "-1"}) {
    // A child process is needed because the setting comes from the environment at start; changing
    // it in this process would have no effect.
    zvt::ChildResult child = zvt::run_child(
        {zvt::self_exe(), "--gtest_also_run_disabled_tests", "--gtest_filter=MtTChannel.DISABLED_NothingGoesOverASideBandStream"},
        {std::string("BTK_MTP_JUMBO_MSG_SIZE=") + size}, {}, 120000);
    EXPECT_EQ(child.exit_code, 0) << size << "\n" << child.out << child.err;
    // An exit code of 0 is not enough: a filter that matches no test also exits with 0. This line
    // proves that the disabled test ran.
    EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
  }
}

TEST(MtFactories, RefuseWhatTheyCannotStart) {
  btkMsgTransport* t = btkMsgTransport::Get();
  btkMsgPeer* local = nullptr;
  btkMsgPeer* unreachable = nullptr;  // no connection point
  ASSERT_EQ(t->CreatePeer(&local, "local", "inst", "dev"), 0);
  ASSERT_EQ(t->CreatePeer(&unreachable, "far", "inst", "dev"), 0);
  ChAcceptEvents accept_sink;
  ChConnectEvents connect_sink;
  // Not a real handler, only a pointer that is not null. It serves because the factories must
  // refuse a filled slot without using what is in it.
  btkEvHandler* filled = reinterpret_cast<btkEvHandler*>(&accept_sink);  // a slot already set
  btkChannelAcceptorImpl* a = nullptr;
  btkChannelConnectorImpl* c = nullptr;
  // The factories are called while the table is being filled in; the loop afterwards only compares
  // the stored results.
  struct Case {
    const char* what;
    int acceptor;
    int connector;
  } cases[] = {
      {"no local peer", t->CreateAcceptor(&a, nullptr, nullptr, &accept_sink, nullptr, false),
       t->CreateConnector(&c, nullptr, unreachable, nullptr, &connect_sink, nullptr, false)},
      {"neither sink nor handler slot", t->CreateAcceptor(&a, nullptr, local, nullptr, nullptr, false),
       t->CreateConnector(&c, nullptr, unreachable, local, nullptr, nullptr, false)},
      {"a filled handler slot", t->CreateAcceptor(&a, nullptr, local, &accept_sink, &filled, false),
       t->CreateConnector(&c, nullptr, unreachable, local, &connect_sink, &filled, false)},
      {"no output", t->CreateAcceptor(nullptr, nullptr, local, &accept_sink, nullptr, false),
       t->CreateConnector(nullptr, nullptr, unreachable, local, &connect_sink, nullptr, false)},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.acceptor, BTK_MTP_E_NULL) << k.what;
    EXPECT_EQ(k.connector, BTK_MTP_E_NULL) << k.what;
  }
  EXPECT_EQ(t->CreateConnector(&c, nullptr, nullptr, local, &connect_sink, nullptr, false), BTK_MTP_E_NULL)
      << "no connection and no remote peer";
  // None of the refused calls may have written to its output, which also means that there is
  // nothing to release.
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(c, nullptr);
  // A peer without a reachable connection point is reached by a virtual
  // connection; with no acceptor and no T-channel towards it, none starts.
  ASSERT_EQ(t->CreateConnector(&c, nullptr, unreachable, local, &connect_sink, nullptr, false), 0);
  // Creating succeeds and yields the virtual-connection kind of connector; the missing route shows
  // only when it is started.
  EXPECT_NE(dynamic_cast<btkVCConnector*>(c), nullptr);
  EXPECT_EQ(c->Start(), BTK_MTP_E_OTHER_TRANSPORT);
  btkEvHandler* none = nullptr;
  c->SetEventSink(nullptr, false, &none);
  c->Release();
  local->Release();
  unreachable->Release();
}

}  // namespace

// ---- V-channels: two ends of a virtual connection within the process ----

namespace {

// One counter per event, atomic because the events come on other threads. A test can so check
// which events came and also which did not.
struct VchEvents : btkMsgVChannel::EventSink {
  std::atomic<int> input{0}, closing{0}, failed{0}, finished{0}, suspended{0}, resumed{0}, rebound{0};
  void OnInput(btkMsgVChannel*) override { ++input; }
  void OnClosing(btkMsgVChannel*) override { ++closing; }
  void OnFailed(btkMsgVChannel*) override { ++failed; }
  void OnFinished(btkMsgVChannel*) override { ++finished; }
  void OnSuspended(btkMsgVChannel*) override { ++suspended; }
  void OnResumed(btkMsgVChannel*) override { ++resumed; }
  void OnRebound(btkMsgVChannel*) override { ++rebound; }
};

// Each end's sends go to the other end's proxy.
struct VchPair {
  explicit VchPair(bool recoverable) {
    btkMsgTransport* t = btkMsgTransport::Get();
    EXPECT_EQ(t->CreatePeer(&peer[0], "vch-near", "nearinst", "dev"), 0);
    EXPECT_EQ(t->CreatePeer(&peer[1], "vch-far", "farinst", "dev"), 0);
    // Both proxies exist before either channel, because each end is built with its own proxy and
    // with the other's.
    for (auto*& p : proxy) p = btkEvProxyHandler::Make(1);
    for (int i = 0; i < 2; ++i) {
      // For i = 0 the near end gets the far peer as its remote, sends into proxy[1] and receives
      // from proxy[0]; i = 1 is the mirror image.
      end[i] = new btkMsgVChannel(kChOwnThreads, peer[1 - i], peer[i], proxy[1 - i], proxy[i], recoverable, "ud", 2);
      EXPECT_TRUE(end[i]->SetEventSink(&events[i], true, nullptr));
    }
  }
  // Both ends are closed and cut off from their sinks before the proxies stop and the peers go.
  // Tests may have closed an end already, so the close here can be the second.
  ~VchPair() {
    btkEvHandler* none = nullptr;
    for (int i = 0; i < 2; ++i) {
      end[i]->Close();
      end[i]->SetEventSink(nullptr, false, &none);
      end[i]->Release();
    }
    for (auto* p : proxy) {
      btkEvStop(p);
      p->Release();
    }
    for (auto* p : peer) p->Release();
  }
  btkMsgPeer* peer[2] = {};
  btkEvProxyHandler* proxy[2] = {};
  btkMsgVChannel* end[2] = {};
  VchEvents events[2];
};

}  // namespace

TEST(MtVChannel, CarriesDataBothWaysAndEndsAtOnceWhicheverSideCloses) {
  // Each side closes once in a fresh pair, so the outcome cannot depend on which end was built
  // first.
  for (int closer : {0, 1}) {
    VchPair pair(false);
    for (int from : {0, 1}) {
      const std::string bytes = ch_pattern(150, from);
      btkMsgEnvelope* e = envelope_of(bytes);
      ASSERT_EQ(pair.end[from]->SendEnvelope(e), 0);
      btkMsgEnvelope* got = nullptr;
      ASSERT_TRUE(zvt::eventually([&] { return pair.end[1 - from]->ReceiveEnvelope(&got) == 0; }));
      EXPECT_TRUE(ch_bytes(got) == bytes);
      EXPECT_STREQ(got->GetSourceName(nullptr), from == 0 ? "vch-near" : "vch-far");
      e->Release();
      got->Release();
    }
    EXPECT_EQ(pair.end[closer]->Close(), 0);
    VchEvents& other = pair.events[1 - closer];
    ASSERT_TRUE(zvt::eventually([&] { return pair.events[closer].finished == 1 && other.finished == 1; })) << closer;
    // The other end hears that its partner is closing before it finishes; both finish, though only
    // one was closed by the test.
    EXPECT_EQ(other.closing.load(), 1);
    // The answering close finds the closer finished and goes without a word.
    EXPECT_EQ(pair.events[0].failed + pair.events[1].failed, 0);
    btkMsgEnvelope* late = envelope_of("late");
    // An end that has closed refuses to send with 292, and the envelope stays the caller's to
    // release.
    EXPECT_EQ(pair.end[closer]->SendEnvelope(late), 292);
    late->Release();
  }
}

TEST(MtVChannel, FollowsItsCarriersLink) {
  // One row is a series of notices and the number of each event they must cause. The same
  // suspension suspends a recoverable channel but fails one that is not; a recovery then counts as
  // rebound, a resume as resumed.
  struct Case {
    bool recoverable;
    std::vector<uint32_t> codes;  // posted to the near end's proxy in turn
    int suspended, rebound, resumed, failed;
  };
  const Case cases[] = {
      {true, {BTK_MTP_EV_SUSPENDED}, 1, 0, 0, 0},
      {false, {BTK_MTP_EV_SUSPENDED}, 0, 0, 0, 1},
      {true, {BTK_MTP_EV_SUSPENDED, BTK_MTP_EV_VRECOVER_ACK}, 1, 1, 0, 0},
      {true, {BTK_MTP_EV_VSUSPEND, BTK_MTP_EV_VRESUME}, 1, 0, 1, 0},
      {true, {BTK_MTP_EV_VERROR}, 0, 0, 0, 1},
      {true, {BTK_MTP_EV_LINK_CLOSED}, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    VchPair pair(c.recoverable);
    // Stands for the carrier in the notices that name a handler; the pair itself sends directly
    // between its proxies.
    btkEvProxyHandler* carrier = btkEvProxyHandler::Make(1);
    for (uint32_t code : c.codes) {
      // These two codes are posted with a handler, all others with an envelope, so a new row with
      // a handler notice has to be added here as well.
      const bool handler_notice = code == BTK_MTP_EV_SUSPENDED || code == BTK_MTP_EV_LINK_CLOSED;
      if (handler_notice) {
        ASSERT_TRUE(btkEvProxyPostHandler(pair.proxy[0], code, carrier));
      } else {
        btkMsgEnvelope* e = btkMsgControlEnvelope(pair.peer[1], pair.peer[0], 0);
        ASSERT_TRUE(btkEvProxyPost(pair.proxy[0], code, e));
        e->Release();
      }
    }
    VchEvents& near = pair.events[0];
    // The position of the case in the table, used only to name it in failure messages.
    const size_t n = &c - cases;
    // All four counts must match at the same moment. An event too many moves a counter past its
    // target, and the wait then fails.
    ASSERT_TRUE(zvt::eventually([&] {
      return near.suspended == c.suspended && near.rebound == c.rebound && near.resumed == c.resumed &&
             near.failed == c.failed;
    })) << n << ": " << near.suspended << near.rebound << near.resumed << near.failed;
    // Still suspended only if some suspension was not undone: 1 > 0 + 0 after a bare one, but not
    // 1 > 1 + 0 once rebound.
    EXPECT_EQ(pair.end[0]->IsSuspended(), c.suspended > c.rebound + c.resumed) << n;
    // The notices went to the near end's proxy alone, so its failing must not reach the far end as
    // a failure.
    EXPECT_EQ(pair.events[1].failed.load(), 0) << n;
    btkEvStop(carrier);
    carrier->Release();
  }
}

TEST(MtVChannel, IsNeverTheDefaultChannelNorRecoveredByAPolicyOfItsOwn) {
  VchPair pair(true);
  EXPECT_EQ(pair.end[0]->MakeDefault(), BTK_MTP_E_UNSUPPORTED);
  EXPECT_EQ(pair.end[0]->SetRecoveryPolicy(nullptr), BTK_MTP_E_UNSUPPORTED);
  int length = 0;
  const uint8_t* ud = pair.end[1]->GetChannelUserData(&length);
  // Asserted before the string is built, since that reads two bytes from the pointer.
  ASSERT_EQ(length, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ud), 2), "ud");
}
