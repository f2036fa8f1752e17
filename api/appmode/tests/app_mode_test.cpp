// The application-mode entries: the main's arguments, a pipe server of our
// own program spawned and called over its pipes, and the connect-back's
// reading of its "-rpc" argument.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "coreservices/buildinfo.h"
#include "plat/handle.h"
#include "plat/process.h"
#include "plat/time.h"
#include "plat/thread.h"
#include "testkit/child.h"
#include "testkit/env.h"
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

// The programs registered with the portmapper, as rpcinfo lists them.
std::set<std::string> registered_programs() {
  std::istringstream lines(zvt::shell_output("PATH=$PATH:/usr/sbin:/sbin rpcinfo -p 127.0.0.1 2>/dev/null"));
  std::set<std::string> programs;
  std::string line;
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string number;
    if (words >> number) programs.insert(number);
  }
  return programs;
}

bool portmapper_answers() {
  return zvt::run_child({"/bin/sh", "-c", "PATH=$PATH:/usr/sbin:/sbin rpcinfo -p 127.0.0.1"}).exit_code == 0;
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
  const std::set<std::string> before = registered_programs();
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
  std::set<std::string> added;
  for (const std::string& p : registered_programs())
    if (before.count(p) == 0) added.insert(p);
  EXPECT_EQ(added.size(), 1u) << "the server's own callback service";
  EXPECT_EQ(subtract_rpc_server(0, "localhost", kProgram, 1, ZEL_APP_MODE_PATH, root), 1);
  // Its pipes closed, the server ends and takes its registration along.
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    const std::set<std::string> now = registered_programs();
    gone = true;
    for (const std::string& p : added) gone = gone && now.count(p) == 0;
    if (!gone) Sleep(25);
  }
  EXPECT_TRUE(gone) << "a registration of the ended server stays: " << *added.begin();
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
  constexpr int kProgram = 0x5FFFFE71;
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
  for (int i = 0; i < 400 && registered_port(kProgram, 2) == 0; ++i) Sleep(25);
  ASSERT_NE(registered_port(kProgram, 2), 0) << "its message module did not register";

  set_up_starter();
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_EQ(add_rpc_server(0, "127.0.0.1", kProgram, 0, 18.05, "", ""), 6);
  char record[ZEL_CALLBACK_RESULT_SIZE] = {};
  client_to_server_out16 result{1, 0, record};
  EXPECT_EQ(call_server(0, kProgram, 123, nullptr, &result, 0), 1);
  EXPECT_EQ(result.status, 0);
  // Callback 3 ends the program, which takes its module along.
  client_to_server_out16 last{1, 0, record};
  call_server(0, kProgram, 3, nullptr, &last, 0);
  EXPECT_EQ(plat::wait_child(child), 0);
  for (int i = 0; i < 400 && registered_port(kProgram, 2) != 0; ++i) Sleep(25);
  EXPECT_EQ(registered_port(kProgram, 2), 0);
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
  const std::set<std::string> before = registered_programs();
  set_up_starter();
  constexpr int kPlaceholder = 0x5FFFFE72;
  const std::string root = machine.path();
  rpc_table_entry* entry = get_rpc_table_entry16(0);

  const int index = add_rpc_server(0, "127.0.0.1", kPlaceholder, 0, 18.05, ZEL_APP_MODE_PATH, root.c_str());
  ASSERT_EQ(index, 6);
  const int program = entry->servers[index].program;
  EXPECT_NE(program, kPlaceholder) << "the started program's module number replaces the placeholder";
  EXPECT_NE(registered_port(program, 2), 0) << "the record names the started program's message module";
  EXPECT_TRUE(peer_handle_valid(rpc_server_peer(0, index)));
  // Its connect-back serves one session: callback 123, then it ends.
  char record[ZEL_CALLBACK_RESULT_SIZE] = {};
  client_to_server_out16 result{1, 0, record};
  EXPECT_EQ(call_server(0, program, 123, nullptr, &result, 0), 1);
  EXPECT_EQ(result.status, 0);
  for (int i = 0; i < 400 && registered_port(program, 2) != 0; ++i) Sleep(25);
  EXPECT_EQ(registered_port(program, 2), 0) << "the ended program's module stays registered";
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
    DWORD code = STILL_ACTIVE;
    for (int pass = 0; pass < 60 && GetExitCodeProcess(child.hProcess, &code) && code == STILL_ACTIVE; ++pass)
      app_service_peer_call(1, 0, 2, 0);
    EXPECT_EQ(code, 1u) << "the unawaited connect-back ends refused";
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
    EXPECT_LT(GetTickCount64() - start, 30000u) << "not the whole wait";
    EXPECT_EQ(entry->servers[index].program, 0);
  }
  shut_down_client();
  // The programs that connected back, served and were refused have ended:
  // none of their services stays with the portmapper.
  std::set<std::string> after = registered_programs();
  for (int i = 0; i < 200 && after != before; ++i) {
    Sleep(25);
    after = registered_programs();
  }
  EXPECT_EQ(after, before);
}

}  // namespace
