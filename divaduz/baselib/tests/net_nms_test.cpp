// The name-server client against the stand-in name server (one process for
// the suite, its fault knobs switched per case), and against a listener of
// the test's own that checks the bytes on the wire.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "baselib/btknms.h"
#include "baselib/procutil.h"
#include "baselib/sysinfo.h"
#include "net_support.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"

namespace {

using net_test::RunTime;

// ---- records and texts ------------------------------------------------------

std::string dump_of(btkNMSRecord& record) {
  btkMemStream s;
  EXPECT_TRUE(s.Open(256, btk_ascii_serializer()));
  record.Dump(s);
  const int64_t size = s.Size();
  s.Seek(0);
  std::string text(static_cast<size_t>(size), '\0');
  s.Read(text.data(), static_cast<int>(size));
  return text;
}

TEST(NmsRecord, KeysValuesAndDump) {
  btkNMSRecord r(42);
  r.SetKey("user", "anna");
  r.SetKey("app", "cad");
  r.SetKey("user", "bert");  // a key set again takes the new value
  EXPECT_STREQ(r.GetValue("user"), "bert");
  EXPECT_EQ(r.GetValue("missing"), nullptr);
  EXPECT_TRUE(r.HasKey("app"));
  EXPECT_FALSE(r.HasKey("App"));
  EXPECT_EQ(dump_of(r), "{\n\tapp: cad\n\tuser: bert\n\nAssociated process, ID = 42\n}\n");
  for (int none : {0, -1}) {
    btkNMSRecord n(none);
    n.SetKey("k", "v");
    EXPECT_EQ(dump_of(n), "{\n\tk: v\n}\n");
  }
  EXPECT_EQ(btkNMSRecord(BTK_NMS_THIS_PROCESS).ProcessId(), static_cast<int>(GetCurrentProcessId()));
}

TEST(NmsError, TextsOfTheStatuses) {
  struct Row {
    int status;
    const char* text;
  } rows[] = {
      {2, "could not connect to the Name Server. (host box, port 77)"},
      {3, "the request is not recognized."},
      {4, "this record already exist(s) in the NameServer database."},
      {5, "could not find a matching record in the NameServer database."},
      {6, "you are not authorized to perform this request."},
      {7, "requested application is not found."},
      {8, "requested service is not registered."},
      {9, "service with requested id is not running."},
      {10, "attempt to launch requested application failed."},
      {11, "using remote services is switched off"},
      {12, "unknown or non-implemented command"},
      {13, "too many service instances already running"},
      {1, "internal error occured."},
      {14, "internal error occured."},
      {255, "internal error occured."},
  };
  for (const Row& r : rows) {
    btkNMSError e(r.status, btkString("box"), 77);
    EXPECT_EQ(std::string(e.Text().Text()), std::string("ERROR: NMS client: ") + r.text) << r.status;
  }
  btkMemStream s;
  ASSERT_TRUE(s.Open(256, btk_ascii_serializer()));
  btkNMSError(5, btkString("box"), 77).Print(s);
  s.Seek(0);
  btkString line;
  s.GetLine(line, '\n');
  EXPECT_STREQ(line.Text(), "ERROR: NMS client: could not find a matching record in the NameServer database.");
}

TEST(NmsPort, FromTheEnvironment) {
  struct Row {
    const char* value;
    int port;
  } rows[] = {{nullptr, 1239}, {"", 1239}, {"0", 1239}, {"4242", 4242}, {"junk", 1239}};
  for (const Row& r : rows) {
    zvt::ScopedEnv env("VRQNMSPORT", r.value);
    EXPECT_EQ(btkNMSPort(), r.port) << (r.value != nullptr ? r.value : "(unset)");
  }
}

// ---- the bytes on the wire --------------------------------------------------

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

class NmsWire : public RunTime {
 public:
  void SetUp() override {
    RunTime::SetUp();
    btk_nms_pool_clear();
    ASSERT_TRUE(server_.Listen(0, "127.0.0.1"));
    port_ = std::make_unique<zvt::ScopedEnv>("VRQNMSPORT", std::to_string(server_.Port()).c_str());
  }
  void TearDown() override {
    btk_nms_pool_clear();
    port_.reset();
    RunTime::TearDown();
  }
  // The next request's bytes, after which reply is sent.
  std::string Serve(size_t length, const std::string& reply) {
    if (!peer_.IsOpen() && !server_.AcceptStream(peer_, btkTimeVal{10, 0})) return "(no client)";
    std::string got(length, '\0');
    if (peer_.Read(got.data(), static_cast<int>(length)) != static_cast<int>(length)) return "(short)";
    peer_.Write(reply.data(), static_cast<int>(reply.size()));
    peer_.Flush();
    return got;
  }

  btkServerSocket server_;
  btkSocketStream peer_;
  std::unique_ptr<zvt::ScopedEnv> port_;
};

TEST_F(NmsWire, CheckAndQueryBytes) {
  btkNMSClient client(nullptr);
  ASSERT_TRUE(client.IsLocal());
  std::unique_ptr<btkNMSError> checked;
  std::thread check([&] { checked.reset(client.Check()); });
  EXPECT_EQ(Serve(5, bytes({0})), bytes({64, 0, 0, 0, 1}));
  check.join();
  EXPECT_EQ(checked, nullptr);
  EXPECT_EQ(btk_nms_pool_count(), 1);

  btkNMSRecord pattern(7);
  pattern.SetKey("k", "vv");
  btkNMSList* list = nullptr;
  int count = -1;
  std::unique_ptr<btkNMSError> queried;
  std::thread query([&] { queried.reset(client.Query(pattern, &list, &count)); });
  const std::string request = bytes({64, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0, 1,  // pid 7, one entry
                                     0, 0, 0, 1, 0, 0, 0, 1, 'k',              // length, counted key
                                     0, 0, 0, 2, 0, 0, 0, 2, 'v', 'v'});       // length, counted value
  const std::string reply = bytes({0, 0, 0, 0, 1,                              // status 0, one record
                                   0, 0, 1, 2, 0, 0, 0, 1,                     // pid 258, one entry
                                   0, 0, 0, 1, 0, 0, 0, 1, 'a', 0, 0, 0, 0, 0, 0, 0, 0});  // a = ""
  // The pooled stream carries the second request: one connection for both.
  EXPECT_EQ(Serve(request.size(), reply), request);
  query.join();
  ASSERT_EQ(queried, nullptr) << queried->Text().Text();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ((*list)[0]->ProcessId(), 258);
  EXPECT_STREQ((*list)[0]->GetValue("a"), "");
  btk_nms_list_release(list);
}

TEST_F(NmsWire, DisagreeingLengthsAreRefused) {
  btkNMSClient client(nullptr);
  btkNMSRecord pattern(0);
  btkNMSList* list = nullptr;
  int count = -1;
  std::unique_ptr<btkNMSError> queried;
  std::thread query([&] { queried.reset(client.Query(pattern, &list, &count)); });
  const std::string reply = bytes({0, 0, 0, 0, 2,                        // two records announced
                                   0, 0, 0, 1, 0, 0, 0, 0,               // pid 1, no entries
                                   0, 0, 0, 2, 0, 0, 0, 1,               // pid 2, one entry
                                   0, 0, 0, 1, 0, 0, 0, 2, 'a', 'b'});   // key length 1, counted 2
  EXPECT_EQ(Serve(13, reply).substr(0, 5), bytes({64, 0, 0, 0, 5}));
  query.join();
  ASSERT_NE(queried, nullptr);
  EXPECT_EQ(queried->Status(), 1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(btk_nms_pool_count(), 0);  // out of step: never reused
  btk_nms_list_release(list);
}

// A hostile reply is cut off at the caps: a record count beyond them is
// refused as it is announced, and records that add up past the reply's bytes
// end the reply there. Either way the connection is dropped.
void expect_refused(NmsWire& wire, const std::string& reply, int most) {
  btkNMSClient client(nullptr);
  btkNMSRecord pattern(0);
  btkNMSList* list = nullptr;
  int count = -1;
  std::unique_ptr<btkNMSError> queried;
  std::thread query([&] { queried.reset(client.Query(pattern, &list, &count)); });
  EXPECT_EQ(wire.Serve(13, reply).substr(0, 5), bytes({64, 0, 0, 0, 5}));
  // The client closes: the server reads the end of the stream.
  char byte = 0;
  EXPECT_LE(wire.peer_.Read(&byte, 1), 0);
  query.join();
  ASSERT_NE(queried, nullptr);
  EXPECT_EQ(queried->Status(), 1);
  EXPECT_LE(count, most);
  EXPECT_EQ(btk_nms_pool_count(), 0);
  btk_nms_list_release(list);
}

TEST_F(NmsWire, ARecordCountBeyondTheCapIsRefused) {
  std::string reply = bytes({0, 0x7F, 0xFF, 0xFF, 0xFF});  // 2^31-1 records announced
  for (int i = 0; i <= BTK_NMS_MAX_RECORDS; ++i) reply += bytes({0, 0, 0, 1, 0, 0, 0, 0});
  expect_refused(*this, reply, 0);
}

TEST_F(NmsWire, RecordsBeyondTheReplysBytesAreRefused) {
  std::string reply = bytes({0, 0, 0, 0, 100});  // 100 records of one 60,000-byte value each
  for (int i = 0; i < 100; ++i)
    reply += bytes({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 'k', 0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60}) +
             std::string(60000, 'v');
  expect_refused(*this, reply, BTK_NMS_MAX_REPLY / 60000);
}

// A reply trickled a byte at a time holds the request no longer than its
// one deadline: the client gives up while the server still has bytes to
// send (each byte would restart a time-out per read).
TEST_F(NmsWire, ATrickledReplyMeetsOneDeadline) {
  btkNMSClient client(nullptr);
  btkNMSRecord pattern(0);
  btkNMSList* list = nullptr;
  int count = -1;
  std::unique_ptr<btkNMSError> queried;
  std::thread query([&] { queried.reset(client.Query(pattern, &list, &count)); });
  // One record of one entry whose 60,000-byte key then comes a byte at a
  // time: four deadlines' worth of bytes, one every 200 ms, until the client
  // closes.
  const std::string header = bytes({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60});
  EXPECT_EQ(Serve(13, header).substr(0, 5), bytes({64, 0, 0, 0, 5}));
  const int bytes_to_send = BTK_NMS_REQUEST_SECONDS * 4 * 5;
  int sent = 0;
  for (; sent < bytes_to_send && !btk_socket_readable(peer_.Socket()->Handle()); ++sent) {
    peer_.Write("k", 1);
    peer_.Flush();
    Sleep(200);
  }
  query.join();
  EXPECT_LT(sent, bytes_to_send);
  ASSERT_NE(queried, nullptr);
  EXPECT_EQ(queried->Status(), 1);
  btk_nms_list_release(list);
}

// A server whose backlog is full lets no connect through: the request's one
// deadline covers the connect too, and the client gives up as it would with
// a silent server.
class NmsFullBacklog : public RunTime {};

TEST_F(NmsFullBacklog, TheConnectMeetsTheRequestsDeadline) {
  btkServerSocket server;  // listens and never accepts
  ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
  std::vector<std::unique_ptr<btkSocketStream>> queued;
  bool full = false;
  while (!full && queued.size() < 512) {
    auto s = std::make_unique<btkSocketStream>();
    full = !s->Connect(btkNetAddress(server.Port(), "127.0.0.1"), btkTimeVal{1, 0});
    if (!full) queued.push_back(std::move(s));
  }
  ASSERT_TRUE(full) << "the backlog took " << queued.size() << " connections";
  zvt::ScopedEnv env("VRQNMSPORT", std::to_string(server.Port()).c_str());
  btkNMSClient client(nullptr);
  std::unique_ptr<btkNMSError> checked;
  std::atomic<bool> done{false};
  std::thread check([&] {
    checked.reset(client.Check());
    done = true;
  });
  // The system's own connect gives up after minutes.
  EXPECT_TRUE(zvt::eventually([&] { return done.load(); }, 3 * BTK_NMS_REQUEST_SECONDS * 1000));
  check.join();
  ASSERT_NE(checked, nullptr);
  EXPECT_EQ(checked->Status(), 2);
}

// ---- against the stand-in name server ---------------------------------------

std::vector<std::string> read_lines(const std::string& path) {
  std::istringstream in(zvt::file_bytes(path));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

class NmsServer : public RunTime {
 protected:
  static void SetUpTestSuite() {
    dir_ = new zvt::TempDir("nms");
    dir_->write("records",
                "100\tuser=anna\tapp=cad\thost=alpha\n"
                "200\tuser=bert\tapp=cad\thost=beta\n"
                "300\tuser=carl\tapp=cad\thost=gamma\n"
                "400\tuser=anna\tapp=viewer\thost=alpha\n");
    plat::ChildStart start;
    start.program = zvt::build_path("standins/nameserver/zv_nameserver");
    start.args = {start.program, "0", "--records", dir_->file("records"), "--log", dir_->file("log"),
                  "--ready", dir_->file("ready")};
    pid_ = plat::start_child(start);
    ASSERT_GT(pid_, 0) << start.program;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
    std::string ready;
    while (ready.empty() && std::chrono::steady_clock::now() < deadline) {
      std::istringstream in(zvt::file_bytes(dir_->file("ready")));
      std::getline(in, ready);
      if (ready.empty()) Sleep(5);
    }
    ASSERT_FALSE(ready.empty()) << "the name server did not start";
    port_ = std::stoi(ready);
    env_ = new zvt::ScopedEnv("VRQNMSPORT", ready.c_str());
  }
  static void TearDownTestSuite() {
    if (pid_ > 0) {
      ASSERT_EQ(rtlcore_acquire(), 0);
      Knob("quit=1");
      rtlcore_release();
      EXPECT_EQ(plat::wait_child(pid_), 0);
    }
    delete env_;
    delete dir_;
  }
  void SetUp() override {
    RunTime::SetUp();
    ASSERT_GT(port_, 0);
    btk_nms_pool_clear();
    Knob("reset=1");
  }
  void TearDown() override {
    btk_nms_pool_clear();
    RunTime::TearDown();
  }

  // A fault knob of the server, over a connection of its own.
  static void Knob(const char* setting) {
    btkSocketStream s;
    ASSERT_TRUE(s.Connect(btkNetAddress(port_, "127.0.0.1"), btkTimeVal{10, 0}));
    const char header[5] = {64, 0, 0, 0, 126};
    s.Write(header, 5);
    s.PutString(btkString(setting));
    s.Flush();
    char status = 1;
    EXPECT_EQ(s.Read(&status, 1), 1);
    EXPECT_EQ(status, 0);
  }
  static std::vector<std::string> Log() { return read_lines(dir_->file("log")); }
  // Lines logged after the first mark ones equal to what.
  static int CountSince(size_t mark, const std::string& what) {
    std::vector<std::string> lines = Log();
    int n = 0;
    for (size_t i = mark; i < lines.size(); ++i) n += lines[i] == what;
    return n;
  }
  // Waits until that many such lines were logged after mark.
  static bool WaitFor(size_t mark, const std::string& what, int n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
    while (CountSince(mark, what) < n) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Sleep(2);
    }
    return true;
  }
  // The log's length once every connection but the pooled ones has closed.
  static size_t Mark() {
    std::vector<std::string> lines = Log();
    int accepts = 0;
    for (const std::string& l : lines) accepts += l == "accept";
    EXPECT_TRUE(WaitFor(0, "close", accepts - btk_nms_pool_count()));
    return Log().size();
  }

  static inline zvt::TempDir* dir_ = nullptr;
  static inline zvt::ScopedEnv* env_ = nullptr;
  static inline long pid_ = -1;
  static inline int port_ = 0;
};

TEST_F(NmsServer, CheckAnswersAndIsLogged) {
  const size_t mark = Mark();
  btkNMSClient client(nullptr);
  std::unique_ptr<btkNMSError> e(client.Check());
  EXPECT_EQ(e, nullptr) << e->Text().Text();
  EXPECT_EQ(CountSince(mark, "request 1"), 1);
}

TEST_F(NmsServer, QueryFindsTheMatchingRecords) {
  struct Row {
    std::vector<std::pair<const char*, const char*>> pattern;
    std::vector<int> pids;  // empty: status 5
    const char* logged;
  } rows[] = {
      {{{"app", "none"}}, {}, "request 5 pid=0 app=none"},
      {{{"user", "anna"}, {"app", "cad"}}, {100}, "request 5 pid=0 app=cad user=anna"},
      {{{"app", "cad"}}, {100, 200, 300}, "request 5 pid=0 app=cad"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.logged);
    const size_t mark = Log().size();
    btkNMSRecord pattern(0);
    for (auto [k, v] : r.pattern) pattern.SetKey(k, v);
    btkNMSClient client(nullptr);
    btkNMSList* list = reinterpret_cast<btkNMSList*>(1);
    int count = -1;
    std::unique_ptr<btkNMSError> e(client.Query(pattern, &list, &count));
    EXPECT_EQ(CountSince(mark, r.logged), 1);
    if (r.pids.empty()) {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->Status(), 5);
      EXPECT_STREQ(e->Text().Text(),
                   "ERROR: NMS client: could not find a matching record in the NameServer database.");
      EXPECT_EQ(list, nullptr);
      EXPECT_EQ(count, 0);
      continue;
    }
    ASSERT_EQ(e, nullptr) << e->Text().Text();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(count, static_cast<int>(r.pids.size()));
    ASSERT_EQ(list->Count(), count);
    for (int i = 0; i < count; ++i) {
      btkNMSRecord* found = (*list)[i];
      EXPECT_EQ(found->ProcessId(), r.pids[static_cast<size_t>(i)]);
      EXPECT_STREQ(found->GetValue("app"), "cad");
      EXPECT_EQ(found->Count(), 3);
    }
    btk_nms_list_release(list);
  }
  // Without a list the records are read and let go.
  btkNMSRecord cad(0);
  cad.SetKey("app", "cad");
  int count = 0;
  std::unique_ptr<btkNMSError> e(btkNMSClient(nullptr).Query(cad, nullptr, &count));
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(count, 3);
}

TEST_F(NmsServer, FaultKnobs) {
  struct Row {
    const char* knob;
    bool query;
    int status;  // 0: success
    int count;
    int pooled;
  } rows[] = {
      {"status=7", false, 7, 0, 1},
      {"status=7", true, 7, 0, 1},
      {"close-after-header=1", false, 1, 0, 0},
      {"close-after-header=1", true, 5, 0, 0},
      {"overcount=2", true, 1, 3, 0},  // the count never exceeds the records read
      {"oversize=1", true, 1, 0, 0},   // a key over 64 KiB is not taken
      {"delay-ms=150", true, 0, 3, 1},
      {"delay-ms=150", false, 0, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.knob) + (r.query ? " query" : " check"));
    btk_nms_pool_clear();
    Knob("reset=1");
    Knob(r.knob);
    btkNMSClient client(nullptr);
    btkNMSRecord cad(0);
    cad.SetKey("app", "cad");
    btkNMSList* list = nullptr;
    int count = -1;
    std::unique_ptr<btkNMSError> e(r.query ? client.Query(cad, &list, &count) : client.Check());
    if (r.status == 0) {
      EXPECT_EQ(e, nullptr) << e->Text().Text();
    } else {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->Status(), r.status);
    }
    if (r.query) {
      EXPECT_EQ(count, r.count);
      if (list != nullptr) {
        EXPECT_EQ(list->Count(), count);
      }
      btk_nms_list_release(list);
    }
    EXPECT_EQ(btk_nms_pool_count(), r.pooled);
  }
}

TEST_F(NmsServer, NoListenerIsStatusTwoWithHostAndPort) {
  const int port = net_test::free_port();
  zvt::ScopedEnv env("VRQNMSPORT", std::to_string(port).c_str());
  btkNMSClient client(nullptr);
  std::unique_ptr<btkNMSError> e(client.Check());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Status(), 2);
  EXPECT_EQ(std::string(e->Text().Text()), "ERROR: NMS client: could not connect to the Name Server. (host " +
                                               std::string(client.Host().Text()) + ", port " +
                                               std::to_string(port) + ")");
}

TEST_F(NmsServer, OnlyThisMachinesStreamsArePooled) {
  btkString own;
  ASSERT_TRUE(btk_host_short_name(own));
  struct Row {
    const char* host;
    bool local;
  } rows[] = {{nullptr, true}, {own.Text(), true}, {"localhost", false}, {"127.0.0.1", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.host != nullptr ? r.host : "(null)");
    if (r.host != nullptr && !r.local && btk_stricmp(r.host, own.Text()) == 0) continue;
    btk_nms_pool_clear();
    const size_t mark = Mark();
    btkNMSClient client(r.host);
    EXPECT_EQ(client.IsLocal(), r.local);
    for (int i = 0; i < 3; ++i) {
      std::unique_ptr<btkNMSError> e(client.Check());
      EXPECT_EQ(e, nullptr);
    }
    EXPECT_EQ(CountSince(mark, "accept"), r.local ? 1 : 3);
    EXPECT_EQ(btk_nms_pool_count(), r.local ? 1 : 0);
    if (!r.local) {
      EXPECT_TRUE(WaitFor(mark, "close", 3));
    }
  }
}

TEST_F(NmsServer, TheSeventeenthReturnedStreamIsClosed) {
  std::vector<btkSocketStream*> streams;
  const size_t mark = Mark();
  for (int i = 0; i < BTK_NMS_POOL_SIZE + 1; ++i) {
    auto* s = new btkSocketStream();
    ASSERT_TRUE(s->Connect(btkNetAddress(port_, "127.0.0.1"), btkTimeVal{10, 0}));
    streams.push_back(s);
  }
  ASSERT_TRUE(WaitFor(mark, "accept", BTK_NMS_POOL_SIZE + 1));
  for (int i = 0; i < BTK_NMS_POOL_SIZE; ++i) EXPECT_TRUE(btk_nms_pool_return(streams[static_cast<size_t>(i)]));
  EXPECT_FALSE(btk_nms_pool_return(streams.back()));
  EXPECT_EQ(btk_nms_pool_count(), BTK_NMS_POOL_SIZE);
  EXPECT_TRUE(WaitFor(mark, "close", 1));
  EXPECT_EQ(CountSince(mark, "close"), 1);
  btk_nms_pool_clear();
  EXPECT_TRUE(WaitFor(mark, "close", BTK_NMS_POOL_SIZE + 1));
}

TEST_F(NmsServer, APooledStreamTheServerClosedIsReplaced) {
  Knob("close-after-reply=1");
  const size_t mark = Mark();
  btkNMSClient client(nullptr);
  std::unique_ptr<btkNMSError> first(client.Check());
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(btk_nms_pool_count(), 1);
  ASSERT_TRUE(WaitFor(mark, "close", 1));
  std::unique_ptr<btkNMSError> second(client.Check());
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(CountSince(mark, "accept"), 2);
  EXPECT_EQ(CountSince(mark, "request 1"), 2);
}

}  // namespace
