// The communication layer as a whole: this process's callback service (the
// in channel), its message module, and bringing both up and down again.
#include <cstdio>

#include "baselib/sandbox.h"
#include "conn_internal.h"
#include "coreservices/hostinfo.h"
#include "coreservices/runmode.h"
#include "plat/signals.h"
#include "zelconn/zel_blocking.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_portmap.h"
#include "zelconn/zel_rpc_setup.h"
#include "zelconn/zel_session_stack.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

namespace {

constexpr unsigned kInChannelBuffer = 32006;

struct InChannel {
  SVCXPRT* transport = nullptr;
  unsigned long program = 0;
  unsigned long first_version = 0;  // versions first_version..version are ours
  unsigned long version = 0;
};

struct LayerState {
  bool up = false;
  bool own_filled_here = false;
  bool exit_handler = false;
  InChannel in;
  rpc_dispatch_fn dispatch = nullptr;
  comm_init_check_fn check = nullptr;
};
LayerState g_layer;

bool own_uninitialized() { return get_own_callback_address().address_type == PEER_ADDRESS_UNINITIALIZED; }

void shutdown_at_exit(int) { comm_layer_shutdown(); }

// Raises the calling thread's sandbox suspension for the lifetime of the object.
struct SandboxSuspension {
  SandboxSuspension() { btkSbThreadSuspend(1); }
  ~SandboxSuspension() { btkSbThreadSuspend(0); }
  SandboxSuspension(const SandboxSuspension&) = delete;
  SandboxSuspension& operator=(const SandboxSuspension&) = delete;
};

int default_init_check() {
  SandboxSuspension suspended;
  return comm_layer_initialize(0);
}

}  // namespace

void set_in_channel_dispatch(rpc_dispatch_fn dispatch) { g_layer.dispatch = dispatch; }

int open_in_channel() {
  int socket = -1;
  if (zelconn::open_listening_tcp(&socket) == 0) {
    zel_comm_log(1, 2, "open_in_channel", "cannot create tcp service.");
    return 0;
  }
  zelconn::serve_records_whole();
  SVCXPRT* transport = svctcp_create(socket, kInChannelBuffer, kInChannelBuffer);
  if (transport == nullptr) {
    zelconn::close_socket(socket);
    zel_comm_log(1, 2, "open_in_channel", "cannot create tcp service.");
    return 0;
  }
  const rpc_dispatch_fn dispatch = g_layer.dispatch != nullptr ? g_layer.dispatch : peer_dispatch_sunrpc_VER_2_0;
  PeerChannelAddress own = get_own_callback_address();
  unsigned long program = static_cast<unsigned long>(static_cast<uint32_t>(own.rpcnum));
  const unsigned long version = static_cast<unsigned long>(own.rpcversion);
  bool registered = false;
  unsigned long first_version = version;
  if (own.rpcnum == kUnassignedProgram) {
    first_version = 1;
    program = register_transient_program(transport, dispatch, static_cast<int>(version));
    registered = program != 0;
    if (registered) {
      own.rpcnum = static_cast<int32_t>(program);
      set_own_callback_address(own);
    }
  } else {
    registered = register_program_version(transport, program, version, dispatch) != 0;
  }
  if (!registered) {
    zel_comm_log(1, 2, "open_in_channel", "Unable to Register RPC service \n");
    svc_destroy(transport);
    return 0;
  }
  g_layer.in = {transport, program, first_version, version};
  return 1;
}

void close_in_channel() {
  if (g_layer.in.transport == nullptr) return;
  if (get_own_callback_address().address_type == PEER_ADDRESS_ONC_RPC) {
    for (unsigned long v = g_layer.in.version; v >= g_layer.in.first_version && v >= 1; --v)
      unregister_program_version(g_layer.in.program, v);
  }
  svc_destroy(g_layer.in.transport);
  g_layer.in = {};
}

int comm_layer_is_up() { return g_layer.up ? 1 : 0; }
int set_comm_layer_up(int value) {
  const int old = g_layer.up ? 1 : 0;
  g_layer.up = value != 0;
  return old;
}
void comm_layer_mark_down() { g_layer.up = false; }

int comm_layer_initialize(int flag) {
  if (g_layer.up) return 1;
  unsigned char bytes[32];
  if (zel_local_address(bytes) == 0) {
    zel_comm_log(1, 2, "comm_layer_initialize", "this host has no network address");
    return 0;
  }
  zel_log_status_update(2, 1, 0, zel_comm_log_stream(), "peer", "");
  // The RPC library writes to its sockets itself: a peer that went away
  // must fail the write (and be noted), not end this process.
  record_signal(plat::kSigPipe);
  clear_last_caller();
  // A failed start leaves the own address as it found it.
  auto undo = [] {
    close_in_channel();
    if (g_layer.own_filled_here) {
      set_own_callback_address(PeerChannelAddress{});
      g_layer.own_filled_here = false;
    }
  };
  if (own_uninitialized()) {
    set_own_callback_address(unassigned_loopback_address());
    g_layer.own_filled_here = true;
  }
  if (!open_in_channel()) {
    zel_comm_log(1, 2, "comm_layer_initialize", "open_in_channel failed\n");
    undo();
    return 0;
  }
  const int mode = get_msg_module_mode();
  if (mode == 1 || mode == 2) {
    if (get_msg_module_address().address_type == PEER_ADDRESS_UNINITIALIZED)
      set_msg_module_address(unassigned_loopback_address());
    char exe[1024];
    if (!msg_module_executable(exe)) {
      zel_comm_log(1, 2, "comm_layer_initialize", "ZEL_COMM_MSG_EXE environment not set");
      undo();
      return 0;
    }
    if (!launch_msg_module(exe, flag)) {
      undo();
      return 0;
    }
  }
  // Without a message module too: the callback service's registration
  // must not outlive the process.
  if (!g_layer.exit_handler) g_layer.exit_handler = zel_atexit(shutdown_at_exit) != 0;
  g_layer.up = true;
  return 1;
}

void comm_layer_shutdown() {
  if (!g_layer.up) {
    // A layer that a failed engine marked down still holds its service:
    // its registration would outlive the process.
    close_in_channel();
    return;
  }
  SandboxSuspension suspended;
  close_in_channel();
  send_shutdown();
  msg_module_news_stop();
  reset_all_peers();
  set_msg_module_address(PeerChannelAddress{});
  set_own_callback_address(PeerChannelAddress{});
  g_layer.own_filled_here = false;
  clear_own_address_override();
  drop_msg_module_channel();
  set_msg_module_mode(1);
  session_stack_clear();
  g_layer.up = false;
}

void set_comm_init_check(comm_init_check_fn check) { g_layer.check = check; }

int run_comm_init_check() { return g_layer.check != nullptr ? g_layer.check() : default_init_check(); }
