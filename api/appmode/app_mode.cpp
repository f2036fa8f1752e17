// A program the CAD application starts: it sets up the serving side of the
// main product under its own program number (or over the two pipes it
// inherited), adds the CAD application as its peer and serves its calls
// until the communication layer goes down.
#include "zelappmode/zel_app_mode.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "coreservices/buildinfo.h"
#include "coreservices/hostinfo.h"
#include "coreservices/runmode.h"
#include "coreservices/spath.h"
#include "ctwcfun/lang.h"
#include "ctwcfun/oldconv.h"
#include "plat/error.h"
#include "plat/pipe.h"
#include "zelapi/zel_launcher_api.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_rpc_setup.h"
#include "zelconn/zel_xdr_streams.h"
#include "zelmarshal/zel_callback_registry.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelstubs/zel_client_setup.h"
#include "zelstubs/zel_session_connect.h"
#include "zelstubs/zel_session_start.h"

namespace {

constexpr long kServeSeconds = 2000;
constexpr int kAliveCheckEvery = 100;
constexpr int kTextPathMax = 259;
constexpr int kConnectTimeout = 100;
constexpr int kTextRootKind = -3;

// The session connection of the API client, unless a caller installs another.
int connect_back_to_starter(const PeerChannelAddress& address, int request_kind, const char* text_path,
                            int timeout_s) {
  peer_handle handle{};
  return connect_zelvo_session(address, request_kind, text_path, timeout_s, &handle);
}
zel_connect_back_session g_connect_session = connect_back_to_starter;

[[noreturn]] void usage_exit(const char* name) {
  std::printf("%s: insufficient arguments; need 2 arguments:\n", name);
  std::printf("(1) own RPC program #\n");
  std::printf("(2) root directory path for application text files.\n");
  std::fflush(stdout);
  zel_exit_low(1);
}

// "<program>: <what>" on standard output, and the process ends with 1.
[[noreturn]] void fail_exit(const char* what, const char* name) {
  std::printf("%s: %s\n", name, what);
  std::fflush(stdout);
  zel_exit_low(1);
}

// A whole decimal number of int range, or false.
bool parse_number(const char* text, int* out) {
  if (text == nullptr || *text == 0) return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != 0 || value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int>(value);
  return true;
}

// The text root's directories as the core services' numbered paths.
void set_text_search_paths(const char* root) {
  const struct {
    int kind;
    const char* tail;
  } paths[] = {{SEARCH_PATH_TEXT, "/text"},
               {SEARCH_PATH_TEXT, "/text/manufact"},
               {SEARCH_PATH_MENUS, "/text/menus"},
               {SEARCH_PATH_FULLHELP, "/fullhelp"}};
  for (const auto& p : paths) {
    char path[SEARCH_PATH_SIZE * 4];
    WCHAR wide[SEARCH_PATH_SIZE];
    const int n = std::snprintf(path, sizeof path, "%s%s", root, p.tail);
    // A path that does not fit is refused by the core services; the old one stays.
    if (n < 0 || static_cast<size_t>(n) >= SEARCH_PATH_SIZE || str_to_wstr(wide, path) == nullptr) continue;
    set_search_path(p.kind, wide);
  }
}

// Whether the incoming pipe has no writer left and nothing is waiting,
// neither in the pipe nor in its stream's buffer.
bool incoming_pipe_closed(peer_handle peer, HANDLE in) {
  PeerChannel channel{};
  if (get_peer_out_channel(peer, &channel) && channel.in.made() && pipe_has_input(channel.in.stream())) return false;
  DWORD available = 0;
  return !PeekNamedPipe(in, nullptr, 0, nullptr, &available, nullptr) && GetLastError() == ERROR_BROKEN_PIPE;
}

int setup_serving(int program, int transport_choice) {
  set_in_channel_dispatch(peer_dispatch_sunrpc_VER_2_0);
  return setup_serverside_rpc(0, zel_app_service_table(), zel_app_service_count(), api_args_dispatch,
                              api_result_dispatch, callback_args_dispatch, callback_result_dispatch,
                              zel_app_args_size_max(), zel_app_result_size_max(), ZEL_CALLBACK_ARGS_SIZE,
                              ZEL_CALLBACK_RESULT_SIZE, program, transport_choice);
}

}  // namespace

int zel_app_args_size_max() { return ZEL_API_ARGS_SIZE_MAX; }
int zel_app_result_size_max() { return ZEL_API_RESULT_SIZE_MAX; }
const void* zel_app_service_table() { return callback_service_rows(); }
int zel_app_service_count() { return ZEL_CALLBACK_SERVICE_ROWS; }

void zel_app_mode_main(int argc, char** argv) {
  const char* name = argc > 0 && argv[0] != nullptr ? argv[0] : "zel_app_mode";
  if (argc >= 2 && std::strcmp(argv[1], "-verify") == 0) {
    std::printf("%s %s\n", name, get_internal_version());
    std::fflush(stdout);
    zel_exit_low(0);
  }
  lang_determine_locale();
  // Pipe mode needs both pipes: four arguments lack the outgoing one.
  if (argc <= 2 || argc == 4) usage_exit(name);
  int program = 0;
  if (!parse_number(argv[1], &program)) usage_exit(name);
  if (!set_client_text_root(argv[2])) fail_exit("text root does not fit", name);
  read_debug_mask();
  set_text_search_paths(argv[2]);
  const callback_registry_entry entry = callback_registry_make(reinterpret_cast<void*>(user_initialize), nullptr);
  callback_registry_index(&entry);

  const bool pipes = argc > 4;
  HANDLE in = nullptr, out = nullptr;
  if (pipes) {
    int in_fd = -1, out_fd = -1;
    if (!parse_number(argv[3], &in_fd) || !parse_number(argv[4], &out_fd)) usage_exit(name);
    in = plat::pipe_from_descriptor(in_fd);
    out = plat::pipe_from_descriptor(out_fd);
    if (in == nullptr || out == nullptr) fail_exit("the pipe descriptors are not open pipes", name);
  }
  set_msg_module_mode(pipes ? 3 : 1);
  if (setup_serving(program, pipes ? 1 : 0) != 1) fail_exit("setup_serverside_rpc failed", name);
  peer_handle peer = kNoPeer;
  if (!add_peer("Zel/Develop", pipes ? PEER_COMM_PIPES : PEER_COMM_ONC_RPC, -1, 0, program, PeerChannelAddress{},
                PEER_TYPE_MM, &peer))
    fail_exit("add_peer failed", name);
  if (pipes) {
    if (!set_peer_mm_addr_initialized(peer, 0)) fail_exit("could not initialize mm_addr", name);
    PeerChannel channel{};
    channel.read_handle = in;
    channel.write_handle = out;
    channel.close_read = 1;
    channel.close_write = 1;
    if (xdrpipe_create(channel.in.stream(), in, ZEL_XDR_DECODE) != 1 || xdrpipe_create(channel.out.stream(), out, ZEL_XDR_ENCODE) != 1 ||
        !set_peer_out_channel(peer, channel))
      fail_exit("add_peer failed", name);
  }
  for (int pass = 1; comm_layer_is_up(); ++pass) {
    comm_serve_call(kServeSeconds, 0);
    // The starter closed its end: nothing can come any more.
    if (pipes && incoming_pipe_closed(peer, in)) break;
    if (!pipes || pass % kAliveCheckEvery != 0) continue;
    int known = 0;
    if (get_peer_mm_addr_initialized(peer, &known) && known != 0 && !verify_peer_alive(peer, 0)) break;
  }
  zel_exit_low(1);
}

void connect_back_target(int argc, char** argv, int* program, char* text_path) {
  *program = 0;
  text_path[0] = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (a == nullptr || std::strncmp(a, "-rpc", 4) != 0) continue;
    int number = 0;
    char text[kTextPathMax + 1] = {};
    // "-rpc:%d:%s": the text after the second colon up to white space.
    if (std::sscanf(a, "-rpc:%d:%259s", &number, text) < 1) continue;
    *program = number;
    std::memcpy(text_path, text, sizeof text);
  }
}

void set_connect_back_session(zel_connect_back_session connect) { g_connect_session = connect; }

int zel_connect_back(int argc, char** argv) {
  zel_winsock_start();
  int program = 0;
  char text_path[kTextPathMax + 1];
  connect_back_target(argc, argv, &program, text_path);
  unsigned char local[32];
  if (zel_local_address(local) == 0) return ZEL_TK_COMM_ERROR;
  // Services listen on loopback only: the starter is reached there.
  PeerChannelAddress address{};
  address.address_type = PEER_ADDRESS_ONC_RPC;
  address.rpcnum = program;
  address.rpcversion = 2;
  const unsigned char loopback[4] = {127, 0, 0, 1};
  std::memcpy(address.netaddr, loopback, sizeof loopback);
  address.netaddr_length = 4;
  if (g_connect_session == nullptr) return ZEL_TK_COMM_ERROR;
  if (const int status = g_connect_session(address, kTextRootKind, text_path, kConnectTimeout)) return status;
  app_service_peer_call(kConnectTimeout, 0, kConnectTimeout, 0);
  return 0;
}
