// The application-mode entries: the main's arguments, a pipe server of our
// own program spawned and called over its pipes, and the connect-back's
// reading of its "-rpc" argument.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "coreservices/buildinfo.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "plat/time.h"
#include "plat/thread.h"
#include "rtlcore/xar.h"
#include "testkit/child.h"
#include "testkit/env.h"
#include "testkit/eventually.h"
#include "testkit/tempdir.h"
#include "zelappmode/zel_app_mode.h"
#include "zelstubs/zel_client_setup.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_rpc_setup.h"
#include "zelconn/zel_server_records.h"
#include "zelstubs/zel_session_start.h"
#include "zelconn/zel_session_stack.h"
#include "zelmarshal/zel_xdr_dispatch.h"

namespace {

const char* const kUsage =
    ": insufficient arguments; need 2 arguments:\n(1) own RPC program #\n(2) root directory path for application "
    "text files.\n";

TEST(AppModeMain, ArgumentsDecideWhatItDoes) {
  const std::string program = ZEL_APP_MODE_PATH;
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int want_exit;
    std::string want_out;
  };
  const Case cases[] = {
      {"verify", {"-verify"}, 0, program + " " + get_internal_version() + "\n"},
      {"verify before anything else", {"-verify", "399950", "/tmp"}, 0, program + " " + get_internal_version() + "\n"},
      {"no arguments", {}, 1, program + kUsage},
      {"one argument", {"399950"}, 1, program + kUsage},
      {"the outgoing pipe missing", {"399950", "/tmp", "0"}, 1, program + kUsage},
      {"a program number that is no number", {"39x", "/tmp"}, 1, program + kUsage},
      {"descriptors that are no pipes", {"399950", "/tmp", "900", "901"}, 1,
       program + ": the pipe descriptors are not open pipes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const zvt::ChildResult r = zvt::run_child(argv);
    EXPECT_EQ(r.exit_code, c.want_exit) << r.err;
    EXPECT_EQ(r.out, c.want_out);
  }
}

// One registration with the portmapper, as rpcinfo lists it.
struct Registration {
  std::string program, version, protocol;
  int port = 0;
  bool operator<(const Registration& o) const {
    return std::tie(program, version, protocol, port) < std::tie(o.program, o.version, o.protocol, o.port);
  }
};

std::set<Registration> registrations() {
  std::istringstream lines(zvt::shell_output("PATH=$PATH:/usr/sbin:/sbin rpcinfo -p 127.0.0.1 2>/dev/null"));
  std::set<Registration> all;
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    Registration r;
    if (words >> r.program >> r.version >> r.protocol >> r.port) all.insert(r);
  }
  return all;
}

// The sockets of this machine by inode, each with its local port and protocol
// ("tcp": listening ones only).
std::map<unsigned long, std::pair<std::string, int>> machine_sockets() {
  std::map<unsigned long, std::pair<std::string, int>> sockets;
  for (const char* protocol : {"tcp", "udp"}) {
    for (const std::string& file : {std::string("/proc/net/") + protocol, std::string("/proc/net/") + protocol + "6"}) {
      std::istringstream in(zvt::file_bytes(file));
      std::string line;
      std::getline(in, line);  // the heading
      while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        if (!(words >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
          continue;
        if (std::string(protocol) == "tcp" && state != "0A") continue;  // not listening
        const size_t colon = local.rfind(':');
        if (colon != std::string::npos) sockets[inode] = {protocol, std::stoi(local.substr(colon + 1), nullptr, 16)};
      }
    }
  }
  return sockets;
}

// The (protocol, port) pairs that process pid listens on.
std::set<std::pair<std::string, int>> listened_by(long pid) {
  const auto sockets = machine_sockets();
  std::set<std::pair<std::string, int>> out;
  std::error_code ignored;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), ignored).string();
    if (target.rfind("socket:[", 0) != 0) continue;
    const auto found = sockets.find(std::stoul(target.substr(8)));
    if (found != sockets.end()) out.insert(found->second);
  }
  return out;
}

// This process's children whose program is named comm.
std::vector<long> children_named(const std::string& comm) {
  std::vector<long> out;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    std::istringstream stat(zvt::file_bytes(entry.path() / "stat"));
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (comm) state ppid ...": the name may hold spaces and parentheses.
    const size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long parent = 0;
    if (rest >> state >> parent && parent == static_cast<long>(GetCurrentProcessId()) &&
        line.substr(open + 1, close - open - 1) == comm)
      out.push_back(std::stol(line.substr(0, open)));
  }
  return out;
}

// The process pid, its descendants and the message modules they started:
// a module runs in the background, apart from the process tree, with its
// owner's process id as its third argument.
std::set<long> process_tree(long pid) {
  std::multimap<long, long> children;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    std::istringstream stat(zvt::file_bytes(entry.path() / "stat"));
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    const long child = std::stol(line);
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long parent = 0;
    if (rest >> state >> parent) children.emplace(parent, child);
    std::istringstream command(zvt::file_bytes(entry.path() / "cmdline"));
    std::vector<std::string> args;
    for (std::string arg; std::getline(command, arg, '\0');) args.push_back(arg);
    if (args.size() > 3 && std::filesystem::path(args[0]).filename() == "zel_comm_msg")
      children.emplace(std::atol(args[3].c_str()), child);
  }
  std::set<long> tree{pid};
  std::vector<long> open{pid};
  while (!open.empty()) {
    const long p = open.back();
    open.pop_back();
    for (auto [it, end] = children.equal_range(p); it != end; ++it)
      if (tree.insert(it->second).second) open.push_back(it->second);
  }
  return tree;
}

// The registrations at ports that the processes of pid's tree listen on,
// less those of this process when pid is another's (a child may hold
// sockets it inherited). Only what a process registered is attributed to
// it: other test runs of the machine register, end and leave registrations
// behind as they please.
std::set<Registration> served_by_tree(long pid) {
  const long self = static_cast<long>(GetCurrentProcessId());
  std::set<std::pair<std::string, int>> ports;
  for (long p : process_tree(pid)) ports.merge(listened_by(p));
  if (pid != self)
    for (const auto& ours : listened_by(self)) ports.erase(ours);
  std::set<Registration> out;
  for (const Registration& r : registrations())
    if (ports.count({r.protocol, r.port}) != 0) out.insert(r);
  return out;
}

// Those of the registrations rs that the portmapper still holds.
std::vector<Registration> still_registered(const std::set<Registration>& rs) {
  std::vector<Registration> out;
  for (const Registration& r : registrations())
    if (rs.count(r) != 0) out.push_back(r);
  return out;
}

// A program number that nobody has registered in any version, from `from`
// on: numbers that others on this machine hold are passed over.
int free_program(int from) {
  const std::set<Registration> all = registrations();
  for (int n = from;; ++n) {
    const std::string text = std::to_string(n);
    if (std::none_of(all.begin(), all.end(), [&](const Registration& r) { return r.program == text; })) return n;
  }
}

template <class Registrations>
std::string listed(const Registrations& rs) {
  std::string out;
  for (const Registration& r : rs) out += " " + r.program + "/" + r.version + "/" + r.protocol + ":" + std::to_string(r.port);
  return out;
}

bool portmapper_answers() {
  return zvt::run_child({"/bin/sh", "-c", "PATH=$PATH:/usr/sbin:/sbin rpcinfo -p 127.0.0.1"}).exit_code == 0;
}

// Waits until a session request waits in this process's message module:
// true; false when the child process ended first. The module rings when it
// queues one; the pause bounds noticing a child that ended without.
bool request_queued_unless_ended(HANDLE child) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
  while (std::chrono::steady_clock::now() < limit) {
    msg_module_news_clear();
    QueuedMessage* queue = nullptr;
    if (pcm_get_all_request_message(&queue) > 0) {
      xar_free(&queue);
      return true;
    }
    if (WaitForSingleObject(child, 0) == WAIT_OBJECT_0) return false;
    msg_module_news_wait(1000000);
  }
  return false;
}

// The process serving as the starter: a client with a message module of its
// own, whose deferred replies come to its own service.
void set_up_starter() {
  set_msg_module_mode(1);
  set_own_callback_address(PeerChannelAddress{});
  set_msg_module_address(PeerChannelAddress{});
  set_in_channel_dispatch(peer_dispatch_sunrpc_VER_2_0);
  ASSERT_EQ(setup_clientside_rpc(0, callback_service_rows(), ZEL_CALLBACK_SERVICE_ROWS, api_args_dispatch,
                                 api_result_dispatch, callback_args_dispatch, callback_result_dispatch,
                                 ZEL_API_ARGS_SIZE_MAX, ZEL_API_RESULT_SIZE_MAX, ZEL_CALLBACK_ARGS_SIZE,
                                 ZEL_CALLBACK_RESULT_SIZE, nullptr),
            1);
}

// Everything the client set up, taken down for the next test.
void shut_down_client() {
  comm_layer_shutdown();
  reset_all_peers();
  rpc_callers_reset();
  rpc_table_reset();
  generator_registry_reset();
}

// Our own program spawned as a pipe server answers callbacks over its two
// pipes; dropping the server ends it and nothing of it stays registered.
TEST(AppModePipeServer, SpawnedServerAnswersOverItsPipes) {
  if (!portmapper_answers()) GTEST_SKIP() << "no portmapper";
  zvt::TempDir machine("appmode");
  zvt::ScopedEnv config("XDG_CONFIG_HOME", machine.path().c_str());
  zvt::ScopedEnv run("XDG_RUNTIME_DIR", machine.path().c_str());
  set_msg_module_mode(3);
  set_own_callback_address(PeerChannelAddress{});
  set_msg_module_address(PeerChannelAddress{});
  ASSERT_EQ(setup_clientside_rpc(0, callback_service_rows(), ZEL_CALLBACK_SERVICE_ROWS, api_args_dispatch,
                                 api_result_dispatch, callback_args_dispatch, callback_result_dispatch,
                                 ZEL_API_ARGS_SIZE_MAX, ZEL_API_RESULT_SIZE_MAX, ZEL_CALLBACK_ARGS_SIZE,
                                 ZEL_CALLBACK_RESULT_SIZE, nullptr),
            1);
  constexpr int kProgram = 399950;
  const char* root = "\"text root;$(touch x)\"";
  const int index = add_rpc_server(0, "127.0.0.1", kProgram, 1, 18.05, ZEL_APP_MODE_PATH, root);
  ASSERT_EQ(index, 6);
  EXPECT_NE(get_rpc_table_entry16(0)->servers[index].spawn_index, 0);
  // Callback 123 with nothing to run answers with an empty result.
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    char record[ZEL_CALLBACK_RESULT_SIZE] = {};
    client_to_server_out16 result{1, 0, record};
    EXPECT_EQ(call_server(0, kProgram, 123, nullptr, &result, 0), 1);
    EXPECT_EQ(result.status, 0);
  }
  // The server's registrations are those at a port it listens on and this
  // process does not (it inherited our sockets): other processes of the
  // machine register and end as they please meanwhile.
  const std::vector<long> servers = children_named("zel_app_mode");
  ASSERT_EQ(servers.size(), 1u);
  auto ports = listened_by(servers[0]);
  for (const auto& ours : listened_by(static_cast<long>(GetCurrentProcessId()))) ports.erase(ours);
  auto its = [&] {
    std::vector<Registration> out;
    for (const Registration& r : registrations())
      if (ports.count({r.protocol, r.port}) != 0) out.push_back(r);
    return out;
  };
  const std::vector<Registration> serving = its();
  std::set<std::string> programs;
  for (const Registration& r : serving) programs.insert(r.program);
  EXPECT_EQ(programs.size(), 1u) << "the server's own callback service:" << listed(serving);
  EXPECT_EQ(subtract_rpc_server(0, "localhost", kProgram, 1, ZEL_APP_MODE_PATH, root), 1);
  // Its pipes closed, the server ends and takes its registration along.
  EXPECT_TRUE(zvt::eventually([&] { return its().empty(); })) << "the ended server's stay:" << listed(its());
  EXPECT_FALSE(std::filesystem::exists(machine.file("x")));
  shut_down_client();
}

TEST(AppModeConnectBack, TargetIsTheLastRpcArgument) {
  const std::string long_path(300, 'p');
  const std::string rpc_long = "-rpc:9:" + long_path;
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int want_program;
    std::string want_path;
  };
  const Case cases[] = {
      {"none", {"-x", "rpc:5:/a"}, 0, ""},
      {"one", {"-rpc:399960:/opt/app/text"}, 399960, "/opt/app/text"},
      {"the last wins", {"-rpc:1:/a", "other", "-rpc:2:/b"}, 2, "/b"},
      {"the path ends at white space", {"-rpc:3:/a b"}, 3, "/a"},
      {"a number alone", {"-rpc:4"}, 4, ""},
      {"a long path is cut", {rpc_long}, 9, long_path.substr(0, 259)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char*> argv{const_cast<char*>("app")};
    for (const std::string& a : c.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    int program = -1;
    char path[260];
    std::memset(path, 'z', sizeof path);
    connect_back_target(static_cast<int>(argv.size()), argv.data(), &program, path);
    EXPECT_EQ(program, c.want_program);
    EXPECT_EQ(std::string(path), c.want_path);
  }
}

// What the connect-back hands to the session connection.
PeerChannelAddress g_connect_address;
int g_connect_kind;
std::string g_connect_path;
int connect_refused(const PeerChannelAddress& address, int kind, const char* path, int) {
  g_connect_address = address;
  g_connect_kind = kind;
  g_connect_path = path;
  return -4;
}

TEST(AppModeConnectBack, OpensTheStartersProgramOnThisHost) {
  char a0[] = "app", a1[] = "-rpc:399961:/opt/text";
  char* argv[] = {a0, a1};
  set_connect_back_session(nullptr);
  EXPECT_EQ(zel_connect_back(2, argv), -11) << "no session connection installed";
  set_connect_back_session(connect_refused);
  EXPECT_EQ(zel_connect_back(2, argv), -4) << "its status is the result";
  set_connect_back_session(nullptr);
  EXPECT_EQ(g_connect_address.address_type, PEER_ADDRESS_ONC_RPC);
  EXPECT_EQ(g_connect_address.rpcnum, 399961);
  EXPECT_EQ(g_connect_address.rpcversion, 2);
  const unsigned char loopback[4] = {127, 0, 0, 1};
  EXPECT_EQ(std::memcmp(g_connect_address.netaddr, loopback, 4), 0);
  EXPECT_EQ(g_connect_kind, -3);
  EXPECT_EQ(g_connect_path, "/opt/text");
}

}  // namespace

namespace {

unsigned short registered_port(int program, int version) {
  const std::string out = zvt::shell_output("PATH=$PATH:/usr/sbin:/sbin rpcinfo -p 127.0.0.1 2>/dev/null");
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string number, vers, proto, port;
    if (words >> number >> vers >> proto >> port && number == std::to_string(program) &&
        vers == std::to_string(version) && proto == "tcp")
      return static_cast<unsigned short>(std::stoi(port));
  }
  return 0;
}

// Started with its program number and text root alone, the program serves
// over ONC RPC through a message module of that number, until told to end.
TEST(AppModeOncRpc, ServesThroughItsMessageModule) {
  if (!portmapper_answers()) GTEST_SKIP() << "no portmapper";
  zvt::TempDir machine("appmode");
  zvt::ScopedEnv config("XDG_CONFIG_HOME", machine.path().c_str());
  zvt::ScopedEnv run("XDG_RUNTIME_DIR", machine.path().c_str());
  zvt::ScopedEnv exe("ZEL_COMM_MSG_EXE", ZEL_COMM_MSG_PATH);
  const int kProgram = free_program(0x5FFF0000 + static_cast<int>(GetCurrentProcessId() % 0xE000u));
  ASSERT_EQ(registered_port(kProgram, 2), 0) << "the number is taken already";
  long child = -1;
  {
    // The checked start keeps the number the program was given.
    zvt::ScopedEnv checked("ZELTK_CHECK_MSG_MODULE_ALIVE", "1");
    plat::ChildStart start;
    start.program = ZEL_APP_MODE_PATH;
    start.args = {ZEL_APP_MODE_PATH, std::to_string(kProgram), machine.path()};
    child = plat::start_child(start);
  }
  ASSERT_GT(child, 0);
  ASSERT_TRUE(zvt::eventually([&] { return registered_port(kProgram, 2) != 0; }))
      << "its message module did not register";

  set_up_starter();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_EQ(add_rpc_server(0, "127.0.0.1", kProgram, 0, 18.05, "", ""), 6);
  char record[ZEL_CALLBACK_RESULT_SIZE] = {};
  client_to_server_out16 result{1, 0, record};
  EXPECT_EQ(call_server(0, kProgram, 123, nullptr, &result, 0), 1);
  EXPECT_EQ(result.status, 0);
  // Callback 3 ends the program, which takes its module along.
  client_to_server_out16 last{1, 0, record};
  const int ended = call_server(0, kProgram, 3, nullptr, &last, 0);
  EXPECT_EQ(ended, 1) << "the module took the end";
  if (ended != 1) {
    // The end never reached the program, which would serve on.
    if (HANDLE p = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(child)); p != nullptr) {
      TerminateProcess(p, 1);
      CloseHandle(p);
    }
  }
  EXPECT_EQ(plat::wait_child(child), 0);
  EXPECT_TRUE(zvt::eventually([&] { return registered_port(kProgram, 2) == 0; }));
  shut_down_client();
}

}  // namespace

namespace {


// A server record with a program and a message module: the program is
// started with "-rpc" and our module's number, connects back, and its
// session takes the record; a program that ends first fails at once.
TEST(AppModeStarted, StartedProgramConnectsBackAndTakesTheRecord) {
  if (!portmapper_answers()) GTEST_SKIP() << "no portmapper";
  zvt::TempDir machine("appmode");
  zvt::ScopedEnv config("XDG_CONFIG_HOME", machine.path().c_str());
  zvt::ScopedEnv run("XDG_RUNTIME_DIR", machine.path().c_str());
  zvt::ScopedEnv exe("ZEL_COMM_MSG_EXE", ZEL_COMM_MSG_PATH);
  set_up_starter();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  // This process's services and those of its message module.
  const std::set<Registration> ours = served_by_tree(static_cast<long>(GetCurrentProcessId()));
  EXPECT_FALSE(ours.empty());
  constexpr int kPlaceholder = 0x5FFFFE72;
  const std::string root = machine.path();
  rpc_table_entry* entry = get_rpc_table_entry16(0);

  const int index = add_rpc_server(0, "127.0.0.1", kPlaceholder, 0, 18.05, ZEL_APP_MODE_PATH, root.c_str());
  ASSERT_EQ(index, 6);
  const int program = entry->servers[index].program;
  EXPECT_NE(program, kPlaceholder) << "the started program's module number replaces the placeholder";
  EXPECT_NE(registered_port(program, 2), 0) << "the record names the started program's message module";
  EXPECT_TRUE(peer_handle_valid(rpc_server_peer(0, index)));
  // Connected back, it waits for its session's calls: what it registered
  // stands now.
  const std::vector<long> started = children_named("zel_app_mode");
  ASSERT_EQ(started.size(), 1u);
  const std::set<Registration> its = served_by_tree(started[0]);
  EXPECT_EQ(its.count({std::to_string(program), "2", "tcp", registered_port(program, 2)}), 1u) << listed(its);
  // Its connect-back serves one session: callback 123, then it ends.
  char record[ZEL_CALLBACK_RESULT_SIZE] = {};
  client_to_server_out16 result{1, 0, record};
  EXPECT_EQ(call_server(0, program, 123, nullptr, &result, 0), 1);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(zvt::eventually([&] { return still_registered(its).empty(); }))
      << "the ended program's stay:" << listed(still_registered(its));
  EXPECT_EQ(subtract_rpc_server(0, "127.0.0.1", program, 0, ZEL_APP_MODE_PATH, root.c_str()), 1);
  EXPECT_FALSE(peer_handle_valid(rpc_server_peer(0, index)));

  // A program connecting back while no start is awaited is refused.
  {
    const std::string argument = "-rpc:" + std::to_string(get_msg_module_address().rpcnum) + ":" + root;
    std::string line;
    for (char16_t ch : plat::join_command_line({u"zel_app_mode", std::u16string(argument.begin(), argument.end())}))
      line.push_back(static_cast<char>(ch));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    ASSERT_TRUE(CreateProcessA(ZEL_APP_MODE_PATH, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &child));
    // Its session open waiting in our module, it has registered all it
    // will; then served, it is refused and ends.
    ASSERT_TRUE(request_queued_unless_ended(child.hProcess)) << "no connect-back came";
    const std::set<Registration> refused = served_by_tree(static_cast<long>(child.dwProcessId));
    EXPECT_FALSE(refused.empty());
    DWORD code = STILL_ACTIVE;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
    while (GetExitCodeProcess(child.hProcess, &code) && code == STILL_ACTIVE && std::chrono::steady_clock::now() < limit)
      app_service_peer_call(1, 0, 2, 0);
    EXPECT_EQ(code, 1u) << "the unawaited connect-back ends refused";
    EXPECT_TRUE(zvt::eventually([&] { return still_registered(refused).empty(); }))
        << "the refused program's stay:" << listed(still_registered(refused));
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    EXPECT_EQ(entry->servers[index].program, 0) << "the dropped record stays free";
    EXPECT_FALSE(peer_handle_valid(rpc_server_peer(0, index)));
  }

  struct Case {
    const char* what;
    const char* path;
  };
  const Case failing[] = {
      {"a program that ends without connecting back", "/bin/false"},
      {"a program that cannot start", "/nonexistent/server"},
  };
  for (const Case& c : failing) {
    SCOPED_TRACE(c.what);
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(add_rpc_server(0, "127.0.0.1", kPlaceholder, 0, 18.05, c.path, root.c_str()), -1);
    EXPECT_LT(GetTickCount64() - start, 150000u) << "not the whole wait of 200 s";
    EXPECT_EQ(entry->servers[index].program, 0);
  }
  shut_down_client();
  // Nor do ours stay.
  EXPECT_TRUE(zvt::eventually([&] { return still_registered(ours).empty(); })) << listed(still_registered(ours));
}

}  // namespace
