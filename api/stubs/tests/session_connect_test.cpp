// Connecting to a running session as the launcher does: the stand-in name
// server and the stand-in session (which registers itself there) are real
// processes started here, the session's message module too, over rpcbind.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "half_record_peer.h"
#include "plat/crtfile.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "plat/sysinfo.h"
#include "plat/thread.h"
#include "plat/thread.h"
#include "plat/time.h"
#include "testkit/env.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"
#include "zelstubs/zel_client_setup.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_mm_client.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_sockets.h"
#include "zelstubs/zel_session_connect.h"

// From the name-server client (baselib/btknms.h, whose socket names clash
// with the ONC RPC headers here): its pooled streams would outlive a name
// server that a case replaces.
void btk_nms_pool_clear();

namespace {

int used_peer_rows() {
  int rows = 0;
  peer_handle h{};
  for (int i = -1; next_used_peer(i, &h) == 1; i = h.array_index) ++rows;
  return rows;
}

// The connections waiting in the backlog of the listener at port on
// 127.0.0.1, as the kernel counts them (-1 when it does not list one).
int waiting_at(int port) {
  char local[16];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  std::istringstream table(zvt::file_bytes("/proc/net/tcp"));
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string slot, address, remote, state, queues;
    fields >> slot >> address >> remote >> state >> queues;
    // A listener's receive queue is its backlog.
    if (address == local && state == "0A") return std::stoi(queues.substr(queues.find(':') + 1), nullptr, 16);
  }
  return -1;
}

// Connections to 127.0.0.1:port that send nothing, closed with the holder.
class SilentPeers {
 public:
  explicit SilentPeers(int port) : port_(port) {}
  ~SilentPeers() {
    for (int fd : fds_) zelconn::close_socket(fd);
  }
  // Adds count connections, a few at a time: each few go once the ones
  // before have left the backlog, which holds no more than 64.
  bool add(int count) {
    static const unsigned char kLoopback[4] = {127, 0, 0, 1};
    for (int i = 0; i < count; ++i) {
      if (i % 32 == 0 && !zvt::eventually([&] { return waiting_at(port_) == 0; })) return false;
      int fd = -1, error = 0;
      if (zelconn::connect_tcp(kLoopback, port_, &fd, &error) != 1) return false;
      fds_.push_back(fd);
    }
    return zvt::eventually([&] { return waiting_at(port_) == 0; });
  }
  // Whether the other end has ended connection i (waiting up to ms for it).
  bool ended(size_t i, int ms) const {
    int ready = 0;
    char byte;
    return zelconn::wait_descriptors(&fds_[i], 1, ms, &ready) == 1 && zelconn::recv_some(fds_[i], &byte, 1) <= 0;
  }
  size_t size() const { return fds_.size(); }

 private:
  int port_;
  std::vector<int> fds_;
};

int add_line(void* context, const char* name, const char* value) {
  *static_cast<std::string*>(context) += std::string("\t") + name + "=" + value;
  return 1;
}

}  // namespace

class SessionConnect : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files_ = new zvt::TempDir("connect");
    for (const char* d : {"run", "config", "session"}) std::filesystem::create_directories(files_->file(d));
    envs_ = new std::vector<zvt::ScopedEnv*>{
        new zvt::ScopedEnv("XDG_RUNTIME_DIR", files_->file("run").c_str()),
        new zvt::ScopedEnv("XDG_CONFIG_HOME", files_->file("config").c_str()),
        new zvt::ScopedEnv("ZEL_COMM_MSG_EXE", ZEL_COMM_MSG_PATH),
    };
    const std::string asan = zvt::env_get("ASAN_OPTIONS").value_or("");
    zvt::ScopedEnv asan_env("ASAN_OPTIONS", (asan.empty() ? "" : asan + ":").append("detect_leaks=0").c_str());
    port_ = start_name_server("registered", "");
    ASSERT_GT(port_, 0);
    zvt::ScopedEnv nms("VRQNMSPORT", std::to_string(port_).c_str());
    plat::ChildStart start;
    start.program = ZV_SESSION_PATH;
    start.args = {start.program, "--dir", files_->file("session")};
    session_pid_ = plat::start_child(start);
    ASSERT_GT(session_pid_, 0);
    const std::string id_path = files_->file("session/address.id");
    ASSERT_TRUE(zvt::eventually([&] { return std::filesystem::exists(id_path); })) << read_session("stderr");
    id_ = files_->read("session/address.id");
    const std::string report = read_session("report");
    const size_t listening = report.find("listening port=");
    ASSERT_NE(listening, std::string::npos) << report;
    service_port_ = std::stoi(report.substr(listening + 15));
    PeerChannelAddress* mm = nullptr;
    char* host = nullptr;
    ASSERT_EQ(GetZelvoAddressByID(id_.c_str(), &mm, &host), 1);
    peer_address_to_properties(*mm, add_line, &address_keys_);
    delete mm;
    delete[] host;
  }
  static void TearDownTestSuite() {
    set_knobs("quit=1");
    if (session_pid_ > 0) plat::wait_child(session_pid_);
    for (long pid : name_servers_) stop_name_server(pid);
    comm_layer_shutdown();
    set_rpc_entry_async_flag(0, 0);
    for (zvt::ScopedEnv* e : *envs_) delete e;
    delete envs_;
    delete files_;
  }
  void SetUp() override { btk_nms_pool_clear(); }
  void TearDown() override { btk_nms_pool_clear(); }

  // A stand-in name server holding the records (one a line; "$SESSION"
  // stands for the session's "_Adr1" and address keys); its port.
  static int start_name_server(const std::string& name, const std::string& records) {
    std::string text = records;
    for (size_t at; (at = text.find("$SESSION")) != std::string::npos;)
      text.replace(at, 8, "_Adr1=" + id_ + address_keys_);
    files_->write(name + ".records", text);
    plat::ChildStart start;
    start.program = zvt_nameserver();
    start.args = {start.program, "0", "--records", files_->file(name + ".records"), "--log", files_->file(name + ".log"),
                  "--ready", files_->file(name + ".ready")};
    const long pid = plat::start_child(start);
    if (pid <= 0) return -1;
    name_servers_.push_back(pid);
    const std::string ready = files_->file(name + ".ready");
    zvt::eventually([&] { return std::filesystem::exists(ready); });
    return std::filesystem::exists(ready) ? std::stoi(files_->read(name + ".ready")) : -1;
  }
  static std::string zvt_nameserver() { return ZV_NAMESERVER_PATH; }
  static void stop_name_server(long pid) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (process != nullptr) {
      TerminateProcess(process, 0);
      CloseHandle(process);
    }
    plat::wait_child(pid);
  }
  static std::string read_session(const char* name) {
    std::error_code ec;
    if (!std::filesystem::exists(files_->file(std::string("session/") + name), ec)) return "";
    return files_->read(std::string("session/") + name);
  }
  static void set_knobs(const std::string& knobs) {
    const std::string generation = std::to_string(++generation_);
    const std::string path = files_->file("session/knobs");
    zvt::FileText(path + ".tmp") << "generation=" << generation << "\n" << knobs << "\n";
    std::filesystem::rename(path + ".tmp", path);
    EXPECT_TRUE(zvt::eventually([&] { return read_session("applied") == generation; })) << "knobs not applied";
  }
  // Waits for a line of the session's report after offset from.
  static bool session_reported(size_t from, const std::string& line) {
    return zvt::eventually([&] {
      const std::string report = read_session("report");
      return report.size() > from && report.find(line + "\n", from) != std::string::npos;
    });
  }

  static zvt::TempDir* files_;
  static std::vector<zvt::ScopedEnv*>* envs_;
  static std::vector<long> name_servers_;
  static std::string id_, address_keys_;
  static long session_pid_;
  static int port_, generation_, service_port_;
};
zvt::TempDir* SessionConnect::files_ = nullptr;
std::vector<zvt::ScopedEnv*>* SessionConnect::envs_ = nullptr;
std::vector<long> SessionConnect::name_servers_;
std::string SessionConnect::id_;
std::string SessionConnect::address_keys_;
long SessionConnect::session_pid_ = -1;
int SessionConnect::port_ = -1;
int SessionConnect::generation_ = 0;
int SessionConnect::service_port_ = -1;

TEST_F(SessionConnect, StatusMappings) {
  const struct {
    int call, open, close;
  } rows[] = {{0, 0, 0}, {1, -37, -37}, {2, -4, -11}, {7, -38, -38}, {3, -11, -11}, {9, -11, -11}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.call);
    EXPECT_EQ(connect_call_status(r.call), r.open);
    EXPECT_EQ(disconnect_call_status(r.call), r.close);
  }
}

// Every way of finding (or not finding) the session, and the open and
// close calls it receives.
TEST_F(SessionConnect, FindsOpensAndClosesTheRunningSession) {
  ASSERT_NE(read_session("report").find("nameserver port=" + std::to_string(port_) + " status=0\n"),
            std::string::npos)
      << port_ << "\n" << read_session("report");
  const std::string common = "\t_ProcessName=Zelvo\t_PeerType=1\t_ContactFlag=1";
  const std::string current = common + "\t_Version=34\t_Datecode=2013180\t";
  const std::string remote_keys = [&] {
    std::string keys = address_keys_;
    keys.replace(keys.find("_RPC_inetaddr=") + 14, 8, "0A000001");
    return keys;
  }();
  const std::string long_text(300, 'd');
  const std::string long_user(32, 'u');
  struct Case {
    const char* name;
    const char* records;  // null: the session's own registration; "-": no name server
    std::string host_id;
    const char* display;
    const char* user;
    std::u16string workspace;  // empty: none
    const char* text_path;
    int allow_random;
    int want, want_random;
    std::string want_open;  // the session's report line of the open, when it opens
    int want_queries;       // the name server's queries (-1: not looked at)
  };
  const std::string two = "1" + current + "$SESSION\n2" + current + "$SESSION\n";
  const std::string no_adr1 = "1" + current + address_keys_.substr(1) + "\n";
  const std::string older = "1" + common + "\t_Version=10\t_Datecode=2013180\t$SESSION\n";
  const std::string no_version = "1" + common + "\t_Datecode=2013180\t$SESSION\n";
  const std::string remote = "1" + current + "_Adr1=x" + remote_keys + "\n";
  const std::string other = "1\t_ProcessName=Other\t_PeerType=1\t_ContactFlag=1\t_Version=34\t_Datecode=1\t$SESSION\n";
  const std::string root = std::filesystem::current_path().string();
  const Case cases[] = {
      {"its own registration", nullptr, "", nullptr, nullptr, u"", "", 1, 0, 0, "open kind=-1 text=", 1},
      {"a text path travels as its root", nullptr, "", nullptr, nullptr, u"", "./Text", 1, 0, 0,
       "open kind=-2 text=" + root, 1},
      {"an address id needs no name server", "-", id_, nullptr, nullptr, u"", "", 1, 0, 0, "open kind=-1 text=", -1},
      {"an id that does not parse searches", nullptr, "no id", nullptr, nullptr, u"", "", 1, 0, 0,
       "open kind=-1 text=", 1},
      {"two sessions, random choice", two.c_str(), "", nullptr, nullptr, u"", "", 1, 0, 1, "open kind=-1 text=", 1},
      {"two sessions, no random choice", two.c_str(), "", nullptr, nullptr, u"", "", 0, -36, 0, "", 2},
      {"no _Adr1", no_adr1.c_str(), "", nullptr, nullptr, u"", "", 1, -4, 0, "", 1},
      {"an older session", older.c_str(), "", nullptr, nullptr, u"", "", 1, -98, 0, "", 1},
      {"no _Version", no_version.c_str(), "", nullptr, nullptr, u"", "", 1, -4, 0, "", 1},
      {"an address on another machine", remote.c_str(), "", nullptr, nullptr, u"", "", 1, -4, 0, "", 1},
      {"an address id on another machine", "-", "10.0.0.1" + id_.substr(id_.find(':')), nullptr, nullptr, u"", "", 1,
       -4, 0, "", -1},
      {"no match", other.c_str(), "", nullptr, nullptr, u"", "", 1, -4, 0, "", 1},
      {"no name server", "-", "", nullptr, nullptr, u"", "", 1, -4, 0, "", -1},
      {"a display beyond the limit", nullptr, "", long_text.c_str(), nullptr, u"", "", 1, -2, 0, "", 0},
      {"a user beyond the limit", nullptr, "", nullptr, long_user.c_str(), u"", "", 1, -2, 0, "",
       0},
      {"a workspace beyond the limit", nullptr, "", nullptr, nullptr, std::u16string(96, u'w'), "", 1, -2, 0, "",
       0},
      {"a display that matches nothing", nullptr, "", "screen", nullptr, u"", "", 1, -4, 0, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    btk_nms_pool_clear();
    std::string log = "registered";
    int port = port_;
    if (c.records != nullptr && std::string(c.records) == "-") {
      port = 1;  // nothing listens there
    } else if (c.records != nullptr) {
      log = std::string("row") + std::to_string(&c - cases);
      port = start_name_server(log, c.records);
      ASSERT_GT(port, 0);
    }
    const size_t queries_before = [&] {
      std::error_code ec;
      return std::filesystem::exists(files_->file(log + ".log"), ec) ? files_->read(log + ".log").size() : 0;
    }();
    zvt::ScopedEnv nms("VRQNMSPORT", std::to_string(port).c_str());
    const size_t before = read_session("report").size();
    const int rows = used_peer_rows();
    int random = -1;
    peer_handle handle = kNoPeer;
    const int got = ZelvoConnectWS(c.host_id.c_str(), c.display, c.user, c.workspace.empty() ? nullptr : c.workspace.c_str(),
                                   c.text_path, c.allow_random, 25, &random, &handle);
    EXPECT_EQ(got, c.want);
    if (c.want == 0 || c.want == -36) {
      EXPECT_EQ(random, c.want_random);
    }
    if (c.want_queries >= 0) {
      const std::string text = files_->read(log + ".log").substr(queries_before);
      int queries = 0;
      for (size_t at = 0; (at = text.find("request 5 ", at)) != std::string::npos; ++at) ++queries;
      EXPECT_EQ(queries, c.want_queries) << text;
    }
    if (c.want != 0) {
      EXPECT_EQ(used_peer_rows(), rows) << "a failed connection leaves no peer";
      continue;
    }
    EXPECT_TRUE(session_reported(before, c.want_open)) << read_session("report").substr(before);
    EXPECT_TRUE(session_reported(before, "callback function=2 status=0 answer=0"));
    EXPECT_EQ(peer_handle_valid(handle), 1);
    EXPECT_EQ(qsvDisconnectSession(handle, 25), 0);
    EXPECT_EQ(peer_handle_valid(handle), 0);
    EXPECT_TRUE(session_reported(before, "close"));
  }
  EXPECT_EQ(qsvDisconnectSession(kNoPeer, 25), -2);
}

// Both sides asking for a session at once: the session rejects ours after
// sending its own, which ours gives way to, so ours is not asked again and
// the open is a deadlock; no peer row is left, and the next open succeeds.
TEST_F(SessionConnect, CollidingSessionRequestIsADeadlock) {
  zvt::ScopedEnv nms("VRQNMSPORT", std::to_string(port_).c_str());
  set_knobs("collide=1");
  const size_t before = read_session("report").size();
  const int rows = used_peer_rows();
  int random = -1;
  peer_handle handle = kNoPeer;
  EXPECT_EQ(qsvConnectSession("", nullptr, nullptr, "", 1, 25, &random, &handle), -37);
  EXPECT_EQ(used_peer_rows(), rows);
  // The session writes its rejection once it has sent it.
  std::string report;
  zvt::eventually([&] { return (report = read_session("report").substr(before)).find("session rejected=") != std::string::npos; });
  EXPECT_NE(report.find(" status=0\nsession rejected="), std::string::npos) << report;
  EXPECT_EQ(report.find("open kind="), std::string::npos) << report;
  int requests = 0;
  for (size_t at = 0; (at = report.find("session request=", at)) != std::string::npos; ++at) ++requests;
  EXPECT_EQ(requests, 1) << "asked again:\n" << report;

  EXPECT_EQ(qsvConnectSession("", nullptr, nullptr, "", 1, 25, &random, &handle), 0);
  EXPECT_EQ(qsvDisconnectSession(handle, 25), 0);
}

// A thousand connections to the session's service that send nothing: the
// session takes them all as they come, keeps the newest it has room for,
// and the launcher's open and close go through as without them.
TEST_F(SessionConnect, AThousandSilentConnectionsLeaveTheOpenAsWithoutThem) {
  constexpr int kSilent = 1000;
  // Our ends of the connections, and the session's until it lets them go.
  ASSERT_EQ(plat::raise_descriptor_limit(kSilent + 512), 0) << "the hard descriptor limit is below " << kSilent + 512;
  zvt::ScopedEnv nms("VRQNMSPORT", std::to_string(port_).c_str());
  SilentPeers silent(service_port_);
  ASSERT_TRUE(silent.add(kSilent)) << silent.size() << " connections: the session no longer takes them";
  const size_t before = read_session("report").size();
  int random = -1;
  peer_handle handle = kNoPeer;
  EXPECT_EQ(qsvConnectSession("", nullptr, nullptr, "", 1, 25, &random, &handle), 0);
  EXPECT_TRUE(session_reported(before, "open kind=-1 text="));
  EXPECT_EQ(qsvDisconnectSession(handle, 25), 0);
  EXPECT_TRUE(session_reported(before, "close"));
  // Beyond what the session keeps, the oldest went.
  EXPECT_TRUE(silent.ended(0, zvt::kHangMs));
  EXPECT_FALSE(silent.ended(kSilent - 1, 0));
}

// With the limits lowered: past the number kept the oldest silent
// connection goes and the newest stays; one silent past the idle limit goes.
TEST_F(SessionConnect, SilentConnectionsGoOldestFirstAndAfterTheIdleLimit) {
  set_knobs("connections=4");
  SilentPeers silent(service_port_);
  ASSERT_TRUE(silent.add(6));
  EXPECT_TRUE(silent.ended(0, zvt::kHangMs));
  EXPECT_TRUE(silent.ended(1, zvt::kHangMs));
  for (size_t i = 2; i < 6; ++i) EXPECT_FALSE(silent.ended(i, 0)) << i;
  set_knobs("idle_ms=200");
  for (size_t i = 2; i < 6; ++i) EXPECT_TRUE(silent.ended(i, zvt::kHangMs)) << i;
  set_knobs("");
}

// Peers that announce records larger than the session's buffer and stop
// after their first bytes: the session serves the launcher's open and close
// meanwhile, keeps them while they are within the idle limit and lets each
// go once silent past it.
TEST_F(SessionConnect, HalfARecordHoldsUpNoOtherPeer) {
  zvt::ScopedEnv nms("VRQNMSPORT", std::to_string(port_).c_str());
  std::vector<std::unique_ptr<conntest::HalfRecordPeer>> peers;
  for (int size : {16 << 10, 64 << 10, 4 << 20}) {
    peers.push_back(std::make_unique<conntest::HalfRecordPeer>(service_port_, size, 8));
    ASSERT_TRUE(peers.back()->sent()) << size;
  }
  const size_t before = read_session("report").size();
  int random = -1;
  peer_handle handle = kNoPeer;
  ASSERT_EQ(qsvConnectSession("", nullptr, nullptr, "", 1, 25, &random, &handle), 0);
  EXPECT_TRUE(session_reported(before, "open kind=-1 text="));
  EXPECT_EQ(qsvDisconnectSession(handle, 25), 0);
  for (const auto& peer : peers) EXPECT_FALSE(peer->ended(0));
  set_knobs("idle_ms=200");
  for (const auto& peer : peers) EXPECT_TRUE(peer->ended(zvt::kHangMs));
  set_knobs("");
}

// A session that leaves the open request unanswered: busy, and no peer
// row is left. Last, because the request stays in the session's queue.
TEST_F(SessionConnect, UnansweredOpenIsBusy) {
  zvt::ScopedEnv nms("VRQNMSPORT", std::to_string(port_).c_str());
  set_knobs("ignore=1");
  const int rows = used_peer_rows();
  int random = -1;
  peer_handle handle = kNoPeer;
  EXPECT_EQ(qsvConnectSession("", nullptr, nullptr, "", 1, 1, &random, &handle), -38);
  EXPECT_EQ(used_peer_rows(), rows);
}

// The search texts as the name server receives them: upper-cased, and an
// empty display taken from DISPLAY's host part or this host's name.
TEST_F(SessionConnect, SearchTextsAsTheNameServerSeesThem) {
  zvt::ScopedEnv nms("VRQNMSPORT", std::to_string(port_).c_str());
  char host[256] = {};
  DWORD size = sizeof host;
  ASSERT_TRUE(GetComputerNameA(host, &size));
  std::string upper_host = host;
  for (char& ch : upper_host) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const struct {
    const char* display;
    const char* user;
    const char* display_env;
    std::string want;  // in the logged query
  } rows[] = {
      {"screen:0", nullptr, "", " _Display=SCREEN:0"},
      {"", nullptr, "work-host:0.0", " _Display=WORK-HOST"},
      {"", nullptr, "unix:0", " _Display=" + upper_host},
      {"", nullptr, ":1", " _Display=" + upper_host},
      {nullptr, "anna", "", " _UserID=ANNA"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.want);
    btk_nms_pool_clear();
    zvt::ScopedEnv display("DISPLAY", r.display_env);
    const size_t before = files_->read("registered.log").size();
    int random = -1;
    peer_handle handle = kNoPeer;
    EXPECT_EQ(qsvConnectSession("", r.display, r.user, "", 1, 25, &random, &handle), -4);
    const std::string log = files_->read("registered.log").substr(before);
    EXPECT_TRUE(log.find(r.want + " ") != std::string::npos || log.find(r.want + "\n") != std::string::npos) << log;
  }
}
