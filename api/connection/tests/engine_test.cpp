// The session engine between processes: this test program calls, and a
// second instance of it (started by the suite) serves, each with its own
// message module, over ONC RPC on loopback through rpcbind; so does the
// stand-in CAD session.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "conn_test_support.h"
#include "socket_peer.h"
#include "fileaccess/zelbackground.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "plat/process.h"
#include "plat/sysinfo.h"
#include "plat/thread.h"
#include "rtlcore/xar.h"
#include "testkit/capture.h"
#include "testkit/child.h"
#include "testkit/eventually.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_peer_xdr.h"
#include "zelconn/zel_portmap.h"
#include "zelconn/zel_rpc_setup.h"
#include "zelconn/zel_session_manager.h"
#include "zelconn/zel_session_stack.h"
#include "zelconn/zel_sockets.h"
#include "zelconn/zel_xdr_streams.h"
#include "zelmarshal/zel_callback_records.h"
#include "testkit/tempdir.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

namespace {

// The products of both sides: an API call takes one int (a handle) and
// answers a status and an int (the stand-in session's name function a
// status and a text); a callback takes an int and answers a status.
constexpr int kNameGet = 596;  // served by the stand-in session
constexpr int kEcho = 598;
constexpr int kDirect = 597;  // flagged: its reply comes in the acknowledgement
constexpr int kTerminate = 3;
constexpr int kCallbackOpen = 2;
constexpr int kReverseCall = 75;  // an older peer's reverse request

// What the serving side does besides answering, by the handle it gets.
enum : int {
  kPlain = 21,
  kCallBackFirst = 1,      // calls back callback 2 in the same session first
  kSendStrayPackets = 2,   // sends a foreign packet and a stray reply to the caller first
  kSendBadArguments = 3,   // sends a call whose arguments end short first
  kExitMidCall = 4,        // ends its module and itself without an answer
};

struct ApiResult {
  int status;
  int value;
  char* name;
};

int api_args(XDR* x, void* record, int) { return xdr_int(x, static_cast<int*>(record)); }
int api_result(XDR* x, void* record, int function) {
  auto* r = static_cast<ApiResult*>(record);
  if (function == kNameGet) return xdr_int(x, &r->status) && xdr_string(x, &r->name, 1024);
  return xdr_int(x, &r->status) && xdr_int(x, &r->value);
}
// The session start carries its records, as the stand-in session sends
// them; the other callbacks an int each way.
int callback_args(XDR* x, void* record, int n) {
  return n == kCallbackOpen ? xdr_user_initialize_in(x, record) : xdr_int(x, static_cast<int*>(record));
}
int callback_result(XDR* x, void* record, int n) {
  return n == kCallbackOpen ? xdr_user_initialize_out(x, record) : xdr_int(x, static_cast<int*>(record));
}

rpc_function_flags g_flags[kEcho + 1] = {};

void fill_entry(int type_index) {
  rpc_table_entry* e = get_rpc_table_entry16(type_index);
  e->magic = kRpcEntryMagic;
  e->api_args = api_args;
  e->api_result = api_result;
  e->callback_args = callback_args;
  e->callback_result = callback_result;
  e->api_args_size = sizeof(int);
  e->api_result_size = sizeof(ApiResult);
  e->callback_args_size = sizeof(user_initialize_args);
  e->callback_result_size = sizeof(user_initialize_result);
  e->program = get_own_callback_address().rpcnum;
  e->comm_type = PEER_COMM_ONC_RPC;
  e->function_flags = g_flags;
}

// Both sides know both products' envelopes: API calls under 0, callbacks
// under 10, and the server calls of product 1 under 11.
void register_envelopes(service_generator api_service, service_generator callback_service) {
  for (int i = 0; i <= kEcho; ++i) g_flags[i] = {i, i == kDirect ? 1 : 0};
  fill_entry(0);
  fill_entry(1);
  fill_entry(10);
  ASSERT_EQ(initialize_comm_app_interface(0, xdr_server_to_client_in16top, xdr_server_to_client_out16top, api_service),
            api_service != nullptr ? 1 : 0);
  for (int program : {10, 11}) {
    ASSERT_EQ(register_xdr_gen_fcn_req(program, 0, xdr_client_to_server_in16top), 1);
    ASSERT_EQ(register_xdr_gen_fcn_reply(program, 0, xdr_client_to_server_out16top), 1);
    if (callback_service != nullptr) {
      ASSERT_EQ(register_svc_gen_fcn(program, 0, callback_service), 1);
    }
  }
}

// Up with a message module and this process's callback service.
bool bring_layer_up() {
  set_msg_module_mode(1);
  return comm_layer_initialize(0) == 1;
}

PeerChannelAddress loopback_program_address(int program) {
  PeerChannelAddress a{};
  a.address_type = PEER_ADDRESS_ONC_RPC;
  a.rpcnum = program;
  a.rpcversion = 2;
  a.netaddr[0] = 127;
  a.netaddr[3] = 1;
  a.netaddr_length = 4;
  return a;
}

// ---- the serving side ------------------------------------------------------

int g_served = 0;
int g_v1_program = 0;  // the serving process's VER_1 service

void free_output(service_output_release*, void* output) {
  void* envelope = output;
  XDR x{};
  x.x_op = XDR_FREE;
  xdr_server_to_client_out16(&x, &envelope);
}
service_output_release g_free_output = {free_output};

// Sends one raw call to the caller's callback service: a packet header
// with the given session and data_kind, then `extra` bytes of body.
// The RPC status of the call.
int send_raw(const PeerChannelAddress& to, const Session_Id& session, int data_kind, int request_id, int extra) {
  CLIENT* client = clnt_create("127.0.0.1", static_cast<uint32_t>(to.rpcnum), static_cast<uint32_t>(to.rpcversion),
                               "tcp");
  if (client == nullptr) return -1;
  struct Raw {
    session_transmit_data header;
    int extra;
  } raw{};
  raw.header.comm_version = 2;
  raw.header.program = 0;
  raw.header.function = kEcho;
  raw.header.data_kind = data_kind;
  raw.header.request_id = request_id;
  raw.header.request_address = get_own_callback_address();
  raw.header.mm_address = get_msg_module_address();
  raw.header.session = session;
  raw.extra = extra;
  auto encode = [](XDR* x, Raw* r) -> bool_t {
    if (!xdr_session_transmit_data(x, &r->header)) return 0;
    // A body that ends short of its record, or one word too many.
    int word = 0x7FFFFFFF;
    for (int i = 0; i < r->extra; ++i)
      if (!xdr_int(x, &word)) return 0;
    return 1;
  };
  auto ignore = [](XDR*, void*) -> bool_t { return 1; };
  timeval wait{5, 0};
  const int status = clnt_call(client, kEcho, reinterpret_cast<xdrproc_t>(+encode), reinterpret_cast<char*>(&raw),
                               reinterpret_cast<xdrproc_t>(+ignore), nullptr, wait);
  clnt_destroy(client);
  return status;
}

int serve_api(void* input, service_release_fn release, service_release_context* context, void** output,
              service_output_release** output_release) {
  auto* header = static_cast<server_to_client_in16*>(input);
  const int handle = header->record != nullptr ? *static_cast<int*>(header->record) : -1;
  const int function = function_code_function(header->function_code);
  release(input, context);
  ++g_served;
  if (function == kTerminate) return 1;
  peer_handle caller = kNoPeer;
  get_handle_to_last_caller(&caller);
  if (handle == kCallBackFirst) {
    char one[] = "engine";
    char* arguments[] = {one};
    char version[] = "34";
    char build[] = "77";
    user_initialize_args argument{1, arguments, version, build, 0};
    user_initialize_result answer{};
    client_to_server_in16 callback{};
    callback.function_code = (10 << 16) | kCallbackOpen;
    callback.function = kCallbackOpen;
    callback.record = &argument;
    client_to_server_out16 reply{};
    reply.record = &answer;
    void* h = &callback;
    void* r = &reply;
    int status = -1;
    comm_call(caller, 10, kCallbackOpen, 0, &h, &r, 30, 0, &status);
    if (status != 0 || answer.status != 78) return 0;
  }
  if (handle == kSendStrayPackets) {
    PeerChannelAddress to{};
    get_peer_out_request_address(caller, &to);
    Session_Id current{};
    get_current_session(&current);
    Session_Id foreign = current;
    foreign.word3 ^= 0x5555u;
    // Each is refused at once with a system error; failing that, the call fails.
    if (send_raw(to, foreign, DATA_KIND_REQUEST, 0, 1) != RPC_SYSTEMERROR) return 0;           // another session
    if (send_raw(to, current, DATA_KIND_DEFERRED_REPLY, 999, 3) != RPC_SYSTEMERROR) return 0;  // a reply to nothing waiting
  }
  if (handle == kSendBadArguments) {
    PeerChannelAddress to{};
    get_peer_out_request_address(caller, &to);
    Session_Id current{};
    get_current_session(&current);
    // No argument record at all: the waiting call fails, so the answer goes to a file.
    conntest::write_file_whole(*zvt::env_get("ZEL_TEST_ENGINE_DIR") + "/bad.status",
               std::to_string(send_raw(to, current, DATA_KIND_REQUEST, 0, 0)));
  }
  if (handle == kExitMidCall) {
    send_shutdown();
    // Dies without answering, but leaves the portmapper clean for the
    // suites that run after this one.
    close_in_channel();
    if (g_v1_program != 0) unregister_program_version(static_cast<unsigned long>(g_v1_program), 1);
    std::_Exit(0);
  }
  auto* out = static_cast<server_to_client_out16*>(std::calloc(1, sizeof(server_to_client_out16)));
  auto* result = static_cast<ApiResult*>(std::calloc(1, sizeof(ApiResult)));
  result->status = 0;
  result->value = handle * 2;
  out->function_code = function;
  out->record = result;
  *output = out;
  *output_release = &g_free_output;
  return 1;
}
service_fn api_service_gen(int) { return serve_api; }

// The server direction: a call under type index 10 answers its argument + 100.
void free_server_output(service_output_release*, void* output) {
  void* envelope = output;
  XDR x{};
  x.x_op = XDR_FREE;
  xdr_client_to_server_out16(&x, &envelope);
}
service_output_release g_free_server_output = {free_server_output};

// Hands a record made with calloc back as a service's output, with the
// release that frees both.
int hand_back(int function, void* record, service_output_release* release, void** output,
              service_output_release** output_release) {
  auto* out = static_cast<client_to_server_out16*>(std::calloc(1, sizeof(client_to_server_out16)));
  out->function_code = function;
  out->record = record;
  *output = out;
  *output_release = release;
  return 1;
}

// Each server call served adds the session it ran in to "server.sessions".
int serve_server_call(void* input, service_release_fn release, service_release_context* context, void** output,
                      service_output_release** output_release) {
  auto* header = static_cast<client_to_server_in16*>(input);
  const int argument = header->record != nullptr ? *static_cast<int*>(header->record) : -1;
  const int function = static_cast<int>(header->function);
  release(input, context);
  Session_Id session{};
  zvt::FileText(*zvt::env_get("ZEL_TEST_ENGINE_DIR") + "/server.sessions", true)
      << (get_current_session(&session) ? session_id_text(session) : "none") << "\n";
  auto* answer = static_cast<int*>(std::calloc(1, sizeof(int)));
  *answer = argument + 100;
  return hand_back(function, answer, &g_free_server_output, output, output_release);
}
service_fn server_call_gen(int) { return serve_server_call; }

// When the file "reject" appears the server says so ("armed") and rejects
// the next session request that comes.
void reject_when_asked(const std::string& dir) {
  if (!std::filesystem::exists(dir + "/reject")) return;
  std::filesystem::remove(dir + "/reject");
  conntest::write_file_whole(dir + "/armed", "armed");
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
  for (; std::chrono::steady_clock::now() < limit; Sleep(10)) {
    QueuedMessage* queue = nullptr;
    if (pcm_get_all_request_message(&queue) <= 0) continue;
    bool done = false;
    for (int i = 0; i < xar_count(&queue) && !done; ++i) {
      if (!queue[i].present || queue[i].message.kind != SM_MSG_REQUEST) continue;
      reply_session_message(queue[i].message, SM_MSG_REJECT, SM_REJECT_DEADLOCK);
      pcm_delete_request(queue[i].message.request_id);
      conntest::write_file_whole(dir + "/rejected", std::to_string(queue[i].message.request_id));
      done = true;
    }
    xar_free(&queue);
    if (done) return;
  }
}

// The serving process: started by the suite through the environment.
TEST(EngineServer, DISABLED_Serve) {
  const auto dir = zvt::env_get("ZEL_TEST_ENGINE_DIR");
  ASSERT_TRUE(dir.has_value());
  // Started with the communication log on, so that its message module logs
  // every call it answers; of its own lines only the errors are kept.
  zel_log_status_update(2, 1, 2, zel_comm_log_stream(), "server", "");
  ASSERT_TRUE(bring_layer_up());
  register_envelopes(api_service_gen, server_call_gen);
  char id[kPeerAddressIdSize];
  ASSERT_EQ(own_address_id(id, sizeof id), 1);
  // An older client reaches this process through its VER_1 service.
  SVCXPRT* v1 = nullptr;
  const int v1_program = register_ver_1_tcp_servers(0, kTransientRequest, peer_dispatch_v1_server, &v1);
  ASSERT_NE(v1, nullptr);
  ASSERT_NE(v1_program, -1);
  g_v1_program = v1_program;
  conntest::write_file_whole(*dir + "/server.v1", std::to_string(v1_program));
  conntest::write_file_whole(*dir + "/server.id", id);
  // Until a call tells it to end (two minutes at most).
  for (int i = 0; i < 1200; ++i) {
    reject_when_asked(*dir);
    // While the file "v1" is there it serves in comm mode 2, where calls on
    // its services come in without a session request (as the VER_1 ones do).
    const int mode = std::filesystem::exists(*dir + "/v1") ? 2 : 1;
    if (mode != get_msg_module_mode()) {
      set_msg_module_mode(mode);
      conntest::write_file_whole(*dir + "/v1.mode", std::to_string(mode));
    }
    app_service_peer_call(0, 100000, 20, 0);
  }
  unregister_program_version(static_cast<unsigned long>(v1_program), 1);
  comm_layer_shutdown();
}

// A service of the older form on 127.0.0.1, outside the portmapper, and
// clients of it.
class LoopbackService {
 public:
  LoopbackService(unsigned long program, void (*dispatch)(svc_req*, SVCXPRT*)) : program_(program) {
    const int listener = conntest::listen_loopback(&port_);
    transport_ = listener >= 0 ? svctcp_create(listener, 0, 0) : nullptr;
    registered_ = transport_ != nullptr && svc_register(transport_, program, 1, dispatch, 0);
  }
  ~LoopbackService() {
    if (registered_) svc_unregister(program_, 1);
    if (transport_ != nullptr) svc_destroy(transport_);
  }
  bool ok() const { return registered_; }
  CLIENT* client() const {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port_));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int socket = RPC_ANYSOCK;
    return clnttcp_create(&at, program_, 1, &socket, 0, 0);
  }

 private:
  unsigned long program_;
  int port_ = 0;
  SVCXPRT* transport_ = nullptr;
  bool registered_ = false;
};

// Serves what is pending on this process's services for a moment: the
// connection of a client that has gone is closed that way.
void drain_services() {
  for (int i = 0; i < 3; ++i) zelconn::serve_services(10);
}

// Serves every service of this process on a thread of its own while it
// lives, and at its end what its clients left behind.
class ServingThread {
 public:
  ServingThread()
      : thread_([this] {
          while (!stop_) zelconn::serve_services(20);
          drain_services();
        }) {}
  ~ServingThread() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// An older server that answers word 0 of its result descriptor from a list
// (the last one again once the list is used up).
struct OlderServer {
  bool callback = false;
  std::vector<int> answers;
  std::vector<std::pair<unsigned long, int>> calls;  // procedure, argument
};
OlderServer g_older;

void older_server_dispatch(svc_req* request, SVCXPRT* transport) {
  if (request->rq_proc == NULLPROC) {
    auto nothing = [](XDR*, void*) -> bool_t { return 1; };
    svc_sendreply(transport, reinterpret_cast<xdrproc_t>(+nothing), nullptr);
    return;
  }
  const auto in_routine = g_older.callback ? xdr_client_to_server_in16 : xdr_server_to_client_in16;
  void* header = nullptr;
  if (!svc_getargs(transport, reinterpret_cast<xdrproc_t>(in_routine), reinterpret_cast<char*>(&header))) {
    svcerr_decode(transport);
    return;
  }
  const void* record = g_older.callback ? static_cast<client_to_server_in16*>(header)->record
                                        : static_cast<server_to_client_in16*>(header)->record;
  g_older.calls.emplace_back(request->rq_proc, record != nullptr ? *static_cast<const int*>(record) : -1);
  svc_freeargs(transport, reinterpret_cast<xdrproc_t>(in_routine), reinterpret_cast<char*>(&header));
  const size_t n = g_older.calls.size();
  const int word0 = g_older.answers[std::min(n, g_older.answers.size()) - 1];
  int callback_value = 99;
  ApiResult value{0, 99, nullptr};
  client_to_server_out16 callback_out{word0, (10 << 16) | 5, &callback_value};
  server_to_client_out16 api_out{word0, 5, &value};
  void* out = g_older.callback ? static_cast<void*>(&callback_out) : static_cast<void*>(&api_out);
  const auto out_routine = g_older.callback ? xdr_client_to_server_out16 : xdr_server_to_client_out16;
  svc_sendreply(transport, reinterpret_cast<xdrproc_t>(out_routine), reinterpret_cast<char*>(&out));
}

// An older peer (comm version 0, no message module) in a process of its
// own: woken through its callback port, it calls back the caller's VER_1
// service with the reverse request, and serves the API call that comes
// back meanwhile on a thread of its own.
TEST(OlderPeer, DISABLED_Serve) {
  const auto dir = zvt::env_get("ZEL_TEST_ENGINE_DIR");
  const auto parent = zvt::env_get("ZEL_TEST_PARENT_V1");
  ASSERT_TRUE(dir && parent);
  fill_entry(0);
  fill_entry(10);
  ASSERT_EQ(register_xdr_gen_fcn_req(0, 0, xdr_server_to_client_in16top), 1);
  ASSERT_EQ(register_xdr_gen_fcn_reply(0, 0, xdr_server_to_client_out16top), 1);
  ASSERT_EQ(register_xdr_gen_fcn_req(10, 0, xdr_client_to_server_in16top), 1);
  ASSERT_EQ(register_xdr_gen_fcn_reply(10, 0, xdr_client_to_server_out16top), 1);
  g_older = OlderServer{false, {0}, {}};
  SVCXPRT* own = nullptr;
  const int program = register_ver_1_tcp_servers(0, kTransientRequest, older_server_dispatch, &own);
  ASSERT_NE(program, -1);
  int port = 0;
  const int listener = conntest::listen_loopback(&port);
  ASSERT_GE(listener, 0);
  conntest::write_file_whole(*dir + "/older", std::to_string(port) + " " + std::to_string(program));
  std::string outcome = "not woken";
  const int woken = conntest::accept_within(listener, zvt::kHangMs);
  char word[4] = {};
  if (woken >= 0 && conntest::receive_exactly(woken, word, 4)) {
    conntest::close_peer(woken);
    ServingThread serving;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto caller = static_cast<unsigned long>(std::stoul(*parent));
    local.sin_port = htons(pmap_getport_dispatch(&local, caller, 1, IPPROTO_TCP));
    int socket = RPC_ANYSOCK;
    CLIENT* client = clnttcp_create(&local, caller, 1, &socket, 0, 0);
    if (client != nullptr) {
      char host[] = "127.0.0.1";
      int argument = 5;
      // Flag bit 0: the answer comes with the acknowledgement.
      client_to_server_in16 header{host, program, 1, 1, 1, (10 << 16) | kReverseCall, kReverseCall, &argument};
      void* header_pointer = &header;
      int answer = -1;
      client_to_server_out16 reply{-1, 0, &answer};
      void* reply_pointer = &reply;
      const timeval wait{60, 0};
      const int status = clnt_call(client, kReverseCall, reinterpret_cast<xdrproc_t>(xdr_client_to_server_in16),
                                   reinterpret_cast<char*>(&header_pointer),
                                   reinterpret_cast<xdrproc_t>(xdr_client_to_server_out16),
                                   reinterpret_cast<char*>(&reply_pointer), wait);
      outcome = "status=" + std::to_string(status) + " answer=" + std::to_string(answer) +
                " served=" + std::to_string(g_older.calls.size());
      clnt_destroy(client);
    }
  }
  conntest::close_peer(listener);
  unregister_program_version(static_cast<unsigned long>(program), 1);
  conntest::write_file_whole(*dir + "/older.outcome", outcome);
}

// ---- the calling side --------------------------------------------------------

int g_callbacks = 0;
int g_callback_argument = 0;

// When set, the callback calls back its caller before it answers: the
// outcome of that call and whether it ran in the callback's session.
struct NestedCall {
  bool wanted = false;
  int ok = -1, value = -1;
  bool same_session = false;
};
NestedCall g_nested;

void call_back_the_caller() {
  int handle = kPlain;
  server_to_client_in16 header{};
  header.function_code = kEcho;
  header.record = &handle;
  ApiResult result{-1, -1, nullptr};
  server_to_client_out16 descriptor{};
  descriptor.record = &result;
  Session_Id before{}, after{};
  const bool had = get_current_session(&before);
  g_nested.ok = zeld_client(0, kEcho, &header, &descriptor, 0);
  g_nested.value = result.value;
  g_nested.same_session = had && get_current_session(&after) && compare_session_ids(before, after) == 0;
}

void free_callback_output(service_output_release*, void* output) {
  void* envelope = output;
  XDR x{};
  x.x_op = XDR_FREE;
  xdr_client_to_server_out16(&x, &envelope);
}
service_output_release g_free_callback_output = {free_callback_output};

int serve_callback(void* input, service_release_fn release, service_release_context* context, void** output,
                   service_output_release** output_release) {
  auto* header = static_cast<client_to_server_in16*>(input);
  // The answer: the build number plus 1.
  const auto* start = static_cast<const user_initialize_args*>(header->record);
  g_callback_argument = start != nullptr && start->build != nullptr ? std::atoi(start->build) : -1;
  const int function = static_cast<int>(header->function);
  release(input, context);
  ++g_callbacks;
  if (g_nested.wanted) call_back_the_caller();
  auto* answer = static_cast<user_initialize_result*>(std::calloc(1, sizeof(user_initialize_result)));
  answer->status = g_callback_argument + 1;
  return hand_back(function, answer, &g_free_callback_output, output, output_release);
}
// The older peer's callback that takes back the call saved for it: the
// call's outcome is the callback's answer.
int serve_reverse(void* input, service_release_fn release, service_release_context* context, void** output,
                  service_output_release** output_release) {
  const int function = static_cast<int>(static_cast<client_to_server_in16*>(input)->function);
  release(input, context);
  auto* answer = static_cast<int*>(std::calloc(1, sizeof(int)));
  *answer = make_reversed_call();
  return hand_back(function, answer, &g_free_callback_output, output, output_release);
}

service_fn callback_service_gen(int function) {
  if (function == kCallbackOpen) return serve_callback;
  return function == kReverseCall ? serve_reverse : nullptr;
}

// One call to the stand-in session: its knobs, and what the call and the
// session's report show.
struct SessionKnobCase {
  const char* name;
  const char* knobs;
  int function;
  int want_ok, want_status;
  const char* want_name;
  int want_callbacks;
  int want_requests, want_rejected;
  std::string want_call;  // empty: the session takes no call
  int want_rpcs;          // incoming calls the session counted: the request, and the callback's deferred reply
  std::string want_err;    // what the call wrote on standard error
  bool want_exit;          // the session reported its exit
};

// What the suites calling a serving process share: the machine, this
// process's comm layer with its callback service, the stand-in session and
// the files through which they talk.
class EngineSuite : public ::testing::Test {
 protected:
  static void start_caller() {
    machine_ = new conntest::SharedMachine;
    exe_ = new zvt::ScopedEnv("ZEL_COMM_MSG_EXE", ZEL_COMM_MSG_PATH);
    files_ = new zvt::TempDir("engine");
    dir_ = new zvt::ScopedEnv("ZEL_TEST_ENGINE_DIR", files_->path().c_str());
    ASSERT_TRUE(bring_layer_up());
    register_envelopes(nullptr, callback_service_gen);
  }
  // Without leak checks: a serving process ends when a call says so.
  static void start_background(const char* format, const std::string& a, const std::string& b,
                               const std::string& c = "") {
    const std::string asan = zvt::env_get("ASAN_OPTIONS").value_or("");
    zvt::ScopedEnv asan_env("ASAN_OPTIONS", (asan.empty() ? "" : asan + ":").append("detect_leaks=0").c_str());
    ASSERT_NE(zel_start_background_process(format, a.c_str(), b.c_str(), c.c_str()), 0);
  }
  static void start_session() {
    std::filesystem::create_directory(files_->file("session"));
    start_background("%s --dir %s", ZV_SESSION_PATH, files_->file("session"));
    const std::string session = wait_for("session/address.id");
    EXPECT_FALSE(session.empty()) << "the stand-in session wrote no address id; it said: "
                                  << files_->read("session/stderr");
    session_mm_ = module_of(session);
  }
  // The message-module address of a serving process's address id.
  static PeerChannelAddress module_of(const std::string& id) {
    EXPECT_FALSE(id.empty());
    PeerChannelAddress* mm = nullptr;
    char* host = nullptr;
    EXPECT_EQ(GetZelvoAddressByID(id.c_str(), &mm, &host), 1);
    if (mm == nullptr) return {};
    const PeerChannelAddress address = *mm;
    delete mm;
    delete[] host;
    return address;
  }
  static void TearDownTestSuite() {
    comm_layer_shutdown();
    rpc_table_reset();
    generator_registry_reset();
    rpc_callers_reset();
    delete dir_;
    delete files_;
    delete exe_;
    delete machine_;
  }
  // The stand-in session as a new peer, the stored caller of product 0.
  static peer_handle session_peer() {
    peer_handle session = kNoPeer;
    EXPECT_EQ(add_peer("Zelvo", PEER_COMM_ONC_RPC, -1, -1, -1, session_mm_, PEER_TYPE_MM, &session), 1);
    set_current_caller(session, 0);
    return session;
  }
  // The text the server wrote, waiting for it.
  static std::string wait_for(const char* name) {
    const std::string path = files_->file(name);
    zvt::eventually([&] { return std::filesystem::exists(path); });
    return std::filesystem::exists(path) ? files_->read(name) : "";
  }
  // New knobs for the stand-in session, in force once it says so.
  static void set_session_knobs(const std::string& knobs) {
    ++knob_generation_;
    const std::string generation = std::to_string(knob_generation_);
    conntest::write_file_whole(files_->file("session/knobs"), "generation=" + generation + "\n" + knobs + "\n");
    ASSERT_EQ(wait_for("session/applied", generation), generation);
  }
  // The lines the stand-in session reported from the byte offset on.
  static std::vector<std::string> session_report(std::uintmax_t from) {
    std::istringstream in(zvt::file_bytes(files_->file("session/report")));
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static std::uintmax_t session_report_size() { return std::filesystem::file_size(files_->file("session/report")); }
  // The same until the text is the one wanted.
  static std::string wait_for(const char* name, const std::string& want) {
    std::string text = wait_for(name);
    zvt::eventually([&] { return (text = files_->read(name)) == want; });
    return text;
  }
  // One API call through the retrying path; the status and value answered.
  static int call(int function, int handle, ApiResult* result) {
    server_to_client_in16 header{};
    header.function_code = function;
    header.record = &handle;
    server_to_client_out16 descriptor{};
    *result = {-1, -1, nullptr};
    descriptor.record = result;
    return zeld_client(0, function, &header, &descriptor, 0);
  }
  // One call to the stand-in session under the case's knobs, checked
  // against what the call got back and what the session reported.
  static void run_session_case(const SessionKnobCase& c, peer_handle peer) {
    set_session_knobs(c.knobs);
    const std::string version = packet_version(peer);
    const auto before = session_report_size();
    g_callbacks = 0;
    ApiResult result{};
    std::string err;
    {
      zvt::CaptureStd capture(2);
      EXPECT_EQ(call(c.function, 7, &result), c.want_ok);
      err = capture.text();
    }
    int status = -1;
    get_comm_status(&status);
    EXPECT_EQ(status, c.want_status);
    EXPECT_EQ(err, c.want_err);
    if (c.want_name != nullptr) {
      EXPECT_EQ(result.status, 0);
      EXPECT_NE(result.name, nullptr);
      if (result.name != nullptr) {
        EXPECT_STREQ(result.name, c.want_name);
      }
    }
    std::free(result.name);
    EXPECT_EQ(g_callbacks, c.want_callbacks);
    EXPECT_TRUE(session_stack_is_empty());
    // What the session received during this call. A final call is
    // acknowledged before it is served: its line may come a little later.
    std::vector<std::string> lines = session_report(before);
    const auto served = [](const std::vector<std::string>& report) {
      for (const std::string& line : report)
        if (line.rfind("call ", 0) == 0) return true;
      return false;
    };
    if (c.function == kTerminate) zvt::eventually([&] { return served(lines = session_report(before)); });
    int requests = 0, rejected = 0, rpcs = 0, calls = 0, callbacks = 0, exits = 0;
    std::string session, request_id, all;
    std::vector<std::string> packets;
    for (const std::string& line : lines) {
      all += line + "\n";
      if (line.rfind("session request=", 0) == 0) {
        request_id = line.substr(16, line.find(' ') - 16);
        session = line.substr(line.find(" session=") + 9);
      }
      if (line.rfind("packet ", 0) == 0) packets.push_back(line);
      requests += line.rfind("session request=", 0) == 0;
      rejected += line.rfind("session rejected=", 0) == 0;
      rpcs += line.rfind("rpc program=", 0) == 0;
      exits += line == "exit";
      if (line.rfind("call ", 0) == 0) {
        ++calls;
        EXPECT_EQ(line, c.want_call);
      }
      if (line.rfind("callback ", 0) == 0) {
        ++callbacks;
        EXPECT_EQ(line, "callback function=2 status=0 answer=2013181");
      }
    }
    EXPECT_EQ(requests, c.want_requests);
    EXPECT_EQ(rejected, c.want_rejected);
    EXPECT_EQ(calls, c.want_call.empty() ? 0 : 1);
    EXPECT_EQ(callbacks, c.want_callbacks);
    EXPECT_EQ(rpcs, c.want_rpcs);
    EXPECT_EQ(exits, c.want_exit ? 1 : 0);
    // The packets as they came in: the request in the negotiated session,
    // numbered as its session request, and the deferred reply to the
    // session's callback.
    // (Version 1 carries no request id; the session's own callback is its
    // first request, numbered 0.)
    std::vector<std::string> want_packets;
    const std::string from = " request_address=" + address_words(get_own_callback_address());
    const std::string session_words = " session=" + session + "." + std::to_string(GetCurrentProcessId());
    if (c.want_rpcs > 0) {
      want_packets.push_back(
          "packet comm_version=" + version + " program=0 function=" + std::to_string(c.function) +
          " version=0 data_kind=0 request_id=" +
          (version == "2" ? std::to_string(std::abs(std::atoi(request_id.c_str()))) : "0") +
          " may_return_callback=" + (c.function == kTerminate ? "2" : "0") + from +
          " mm_address=" + address_words(get_msg_module_address()) + session_words);
    }
    if (c.want_callbacks > 0) {
      want_packets.push_back("packet comm_version=" + version +
                             " program=10 function=2 version=0 data_kind=3 request_id=0 may_return_callback=0" +
                             from + " mm_address=0" + session_words);
    }
    EXPECT_EQ(packets, want_packets) << all;
  }
  // A channel address as the session reports it.
  static std::string address_words(const PeerChannelAddress& a) {
    return std::to_string(a.address_type) + "." + std::to_string(a.rpcnum) + "." + std::to_string(a.rpcversion);
  }
  // The comm version a packet to the peer carries: the one the peer table
  // holds, 1 while it is not yet learned (a new peer's first call).
  static std::string packet_version(peer_handle peer) {
    int version = -1;
    get_peer_comm_version(peer, &version);
    return version == 2 ? "2" : "1";
  }
  static conntest::SharedMachine* machine_;
  static zvt::ScopedEnv* exe_;
  static zvt::TempDir* files_;
  static zvt::ScopedEnv* dir_;
  static PeerChannelAddress session_mm_;
  static int knob_generation_;
};
conntest::SharedMachine* EngineSuite::machine_ = nullptr;
zvt::ScopedEnv* EngineSuite::exe_ = nullptr;
zvt::TempDir* EngineSuite::files_ = nullptr;
zvt::ScopedEnv* EngineSuite::dir_ = nullptr;
PeerChannelAddress EngineSuite::session_mm_ = {};
int EngineSuite::knob_generation_ = 0;

// Calls to a second instance of this program and to the stand-in session.
class EngineCalls : public EngineSuite {
 protected:
  static void SetUpTestSuite() {
    start_caller();
    {
      // The server's message module logs every call it answers here.
      std::filesystem::create_directory(files_->file("serverlog"));
      zvt::ScopedEnv log("ZEL_NET_LOG", files_->file("serverlog").c_str());
      start_background("%s %s %s", zvt::self_exe(), "--gtest_also_run_disabled_tests",
                       "--gtest_filter=EngineServer.DISABLED_Serve");
    }
    const std::string server = wait_for("server.id");
    EXPECT_FALSE(server.empty()) << "the serving test process wrote no address id";
    server_mm_ = module_of(server);
    // One at a time: each start probes the portmapper with the same test
    // program, and two probes at once undo each other's registration.
    start_session();
  }
  void SetUp() override {
    peer_handle server = kNoPeer;
    ASSERT_EQ(add_peer("Zelvo", PEER_COMM_ONC_RPC, -1, -1, -1, server_mm_, PEER_TYPE_MM, &server), 1);
    set_current_caller(server, 0);
    server_ = server;
  }
  // The session messages (session requests, and cancels and aborts) the
  // server's message module has taken so far.
  static int server_module_messages() {
    int messages = 0;
    for (const auto& file : std::filesystem::directory_iterator(files_->file("serverlog"))) {
      std::istringstream in(zvt::file_bytes(file.path()));
      for (std::string line; std::getline(in, line);) {
        const std::string tail = "zel_comm_msg: procedure 1";
        messages += line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
      }
    }
    return messages;
  }
  // The sessions the server's calls ran in, in order.
  static std::vector<std::string> server_sessions() {
    std::istringstream in(zvt::file_bytes(files_->file("server.sessions")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static PeerChannelAddress server_mm_;
  peer_handle server_ = kNoPeer;
};
PeerChannelAddress EngineCalls::server_mm_ = {};

TEST_F(EngineCalls, CallsReachTheServerAndComeBack) {
  struct Case {
    const char* name;
    int function, handle;
    int want_value, want_callbacks;
  };
  const Case cases[] = {
      {"deferred reply", kEcho, kPlain, 42, 0},
      {"reply in the acknowledgement", kDirect, kPlain, 42, 0},
      {"callback in the same session before the reply", kEcho, kCallBackFirst, 2, 1},
      {"foreign, stray and malformed packets meanwhile", kEcho, kSendStrayPackets, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_callbacks = 0;
    ApiResult result{};
    ASSERT_EQ(call(c.function, c.handle, &result), 1);
    int status = -1;
    get_comm_status(&status);
    EXPECT_EQ(status, COM_SES_SUCCESS);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.value, c.want_value);
    EXPECT_EQ(g_callbacks, c.want_callbacks);
    if (c.want_callbacks != 0) {
      EXPECT_EQ(g_callback_argument, 77);
    }
    EXPECT_TRUE(session_stack_is_empty());
    Session_Id current{};
    EXPECT_FALSE(get_current_session(&current)) << "the session id is dropped after the call";
    EXPECT_EQ(comm_layer_is_up(), 1);
  }
}

// A call made while serving a callback of the peer whose call is waiting
// reuses that session: the peer is on the session stack, so no session
// request reaches its module, and the peer serves the call in the session
// it is calling back in.
TEST_F(EngineCalls, NestedCallToThePeerOnTheStackKeepsItsSession) {
  g_callbacks = 0;
  g_nested = NestedCall{true};
  const int before = server_module_messages();
  ApiResult result{};
  ASSERT_EQ(call(kEcho, kCallBackFirst, &result), 1);
  const NestedCall nested = g_nested;
  g_nested = NestedCall{};
  EXPECT_EQ(result.value, 2);
  EXPECT_EQ(g_callbacks, 1);
  EXPECT_EQ(nested.ok, 1);
  EXPECT_EQ(nested.value, 42);
  EXPECT_TRUE(nested.same_session);
  EXPECT_EQ(server_module_messages() - before, 1) << "only the outer call asks for a session";
  EXPECT_TRUE(session_stack_is_empty());
}

// A server of product 1 is a peer of the second type: once its module has
// told its comm version (2) after the first call, which negotiates and so
// learns where the server takes requests, each further call makes a
// session of its own and goes straight to the server, whose module hears
// nothing of it. The server serves calls that come without a session
// request while the file "v1" is there.
TEST_F(EngineCalls, ServerOfTheSecondTypeNegotiatesOnlyTheFirstCall) {
  conntest::write_file_whole(files_->file("v1"), "on");
  ASSERT_EQ(wait_for("v1.mode", "2"), "2");
  // A new peer on the module's address would be this one again.
  invalidate_peer(server_);
  rpc_table_entry* entry = get_rpc_table_entry16(1);
  std::strcpy(entry->servers[2].host, "127.0.0.1");
  entry->servers[2].program = server_mm_.rpcnum;
  entry->servers[2].state = 1;
  peer_handle peer = kNoPeer;
  ASSERT_EQ(readd_rpc_server(1, 2, &peer), 1);
  EXPECT_EQ(peer_type2_comm_v2(peer), 0) << "its comm version is not known yet";
  const size_t sessions_before = server_sessions().size();
  struct Case {
    const char* name;
    int argument;
    int want_messages;
  };
  const Case cases[] = {
      {"first call: a session request", 5, 1},
      {"second call: none", 6, 0},
      {"third call: none", 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = server_module_messages();
    int argument = c.argument, answer = -1;
    client_to_server_in16 header{};
    header.function_code = 5;
    header.record = &argument;
    client_to_server_out16 result{};
    result.record = &answer;
    EXPECT_EQ(call_server(1, server_mm_.rpcnum, 5, &header, &result, 0), 1);
    EXPECT_EQ(answer, c.argument + 100);
    EXPECT_EQ(server_module_messages() - before, c.want_messages);
    EXPECT_EQ(peer_type2_comm_v2(peer), 1);
    EXPECT_TRUE(session_stack_is_empty());
  }
  // Each call ends its session: the next one makes a new one.
  const std::vector<std::string> sessions = server_sessions();
  ASSERT_EQ(sessions.size(), sessions_before + 3);
  EXPECT_NE(sessions[sessions_before + 1], sessions[sessions_before + 2]);
  EXPECT_NE(sessions[sessions_before + 1], "none");
  std::filesystem::remove(files_->file("v1"));
  EXPECT_EQ(wait_for("v1.mode", "1"), "1");
  entry->servers[2] = {};
  invalidate_peer(peer);
  rpc_callers_reset();
}

// A peer that sends part of a record and stops delays nobody: with such a
// peer on the server's message module and on this process's own service,
// a call and its deferred reply go through, and both peers keep their
// connections (a blocking read would have given up on them).
TEST_F(EngineCalls, AHalfRecordPeerDelaysNobody) {
  sockaddr_in loopback{};
  loopback.sin_family = AF_INET;
  loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const PeerChannelAddress own = get_own_callback_address();
  const unsigned short ports[] = {
      pmap_getport_dispatch(&loopback, static_cast<uint32_t>(server_mm_.rpcnum),
                            static_cast<unsigned long>(server_mm_.rpcversion), IPPROTO_TCP),
      pmap_getport_dispatch(&loopback, static_cast<uint32_t>(own.rpcnum), static_cast<unsigned long>(own.rpcversion),
                            IPPROTO_TCP)};
  const unsigned char host[4] = {127, 0, 0, 1};
  // The record mark announces 4,096 bytes of a last fragment; 100 come.
  const std::string half = std::string("\x80\x00\x10\x00", 4) + std::string(100, 'x');
  std::vector<int> peers;
  for (unsigned short port : ports) {
    ASSERT_NE(port, 0);
    int socket = -1, error = 0;
    ASSERT_EQ(zelconn::connect_tcp(host, port, &socket, &error), 1) << error;
    ASSERT_EQ(zelconn::send_some(socket, half.data(), static_cast<int>(half.size())), static_cast<int>(half.size()));
    peers.push_back(socket);
  }
  ApiResult result{};
  ASSERT_EQ(call(kEcho, kPlain, &result), 1);
  int status = -1;
  get_comm_status(&status);
  EXPECT_EQ(status, COM_SES_SUCCESS);
  EXPECT_EQ(result.value, 42);
  std::vector<int> ready(peers.size());
  EXPECT_EQ(zelconn::wait_descriptors(peers.data(), static_cast<int>(peers.size()), 0, ready.data()), 0)
      << "a half-record peer's connection was closed";
  for (int socket : peers) zelconn::close_socket(socket);
}

// A rejected session is asked for again, and the call then goes through.
TEST_F(EngineCalls, RejectedSessionIsAskedAgain) {
  conntest::write_file_whole(files_->file("reject"), "");
  ASSERT_EQ(wait_for("armed"), "armed");
  ApiResult result{};
  ASSERT_EQ(call(kEcho, kPlain, &result), 1);
  EXPECT_EQ(result.value, 42);
  EXPECT_NE(wait_for("rejected"), "") << "the first request was rejected";
}

// A call whose arguments do not decode fails the waiting call; the process
// goes on, and so does the next call.
TEST_F(EngineCalls, UndecodableCallFailsTheWaitingCall) {
  ApiResult result{};
  EXPECT_EQ(call(kEcho, kSendBadArguments, &result), 0);
  int status = -1;
  get_comm_status(&status);
  EXPECT_EQ(status, COM_SES_ADDR_ERR);
  EXPECT_TRUE(session_stack_is_empty());
  EXPECT_EQ(comm_layer_is_up(), 1);
  // The server's late reply to the abandoned call is refused here at once.
  bool heard = false;
  for (int i = 0; i < 100; ++i) {
    const int n = zelconn::serve_services(100);
    if (n > 0) {
      heard = true;
    } else if (heard) {
      break;
    }
  }
  EXPECT_TRUE(heard);
  EXPECT_EQ(wait_for("bad.status"), std::to_string(RPC_SYSTEMERROR)) << "refused at once";
  ASSERT_EQ(call(kEcho, kPlain, &result), 1);
  EXPECT_EQ(result.value, 42);
}

TEST_F(EngineCalls, CallPathWithoutAPeer) {
  server_to_client_in16 header{};
  header.function_code = kEcho;
  ApiResult result{};
  server_to_client_out16 descriptor{};
  descriptor.record = &result;
  // Calls suppressed: 0, the comm status untouched.
  set_comm_status(COM_SES_TIMEOUT_ERR);
  set_calls_suppressed(1);
  EXPECT_EQ(call_client(0, kEcho, &header, &descriptor, 0), 0);
  set_calls_suppressed(0);
  int status = -1;
  get_comm_status(&status);
  EXPECT_EQ(status, COM_SES_TIMEOUT_ERR);
  // Outside a session and without the stored caller: no peer.
  conntest::LogToFile log;
  log.route(1, 2);
  EXPECT_EQ(call_client(0, kEcho, &header, &descriptor, 0), 0);
  get_comm_status(&status);
  EXPECT_EQ(status, COM_SES_PROTO_ERR);
  EXPECT_NE(log.text().find("get_handle_to_last_caller failed"), std::string::npos) << log.text();
}

// Header words 0, 2 and 3 name the caller's callback for an older peer
// and are empty for a VER_2_0 peer.
TEST_F(EngineCalls, HeaderNamesTheCallerToOlderPeers) {
  PeerChannelAddress nowhere = loopback_program_address(0x5FFFFF01);
  peer_handle older = kNoPeer;
  ASSERT_EQ(add_peer("older", PEER_COMM_ONC_RPC, 0, -1, -1, nowhere, PEER_TYPE_MM, &older), 1);
  char host[256] = {};
  DWORD size = sizeof host;
  ASSERT_TRUE(GetComputerNameA(host, &size));
  struct Case {
    const char* name;
    peer_handle peer;
    std::string want_host;
    int want_version, want_procedure;
  };
  const Case cases[] = {
      {"version 0", older, host, 1, 1},
      {"VER_2_0", server_, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_current_caller(c.peer, 0);
    int handle = kPlain;
    server_to_client_in16 header{};
    header.function_code = kEcho;
    header.record = &handle;
    header.version = 9;  // whatever the stub left there is cleared
    header.flags = 9;
    ApiResult result{};
    server_to_client_out16 descriptor{};
    descriptor.record = &result;
    set_use_stored_caller(1);
    call_client(0, kEcho, &header, &descriptor, 0);
    set_use_stored_caller(0);
    EXPECT_EQ(std::string(header.host), c.want_host);
    EXPECT_EQ(header.program, get_own_callback_address().rpcnum);
    EXPECT_EQ(header.version, c.want_version);
    EXPECT_EQ(header.procedure, c.want_procedure);
    EXPECT_EQ(header.flags, 0);
    EXPECT_EQ(header.function_code, kEcho) << "type index 0 adds nothing";
    session_stack_clear();
    clear_current_session();
  }
  invalidate_peer(older);
}

// The server direction: a server record the test fills leads to the
// server's peer; a program without a record is not reached.
TEST_F(EngineCalls, CallServerThroughItsRecord) {
  rpc_table_entry* entry = get_rpc_table_entry16(0);
  std::strcpy(entry->servers[3].host, "127.0.0.1");
  entry->servers[3].program = 0x7777;
  entry->servers[3].state = 1;
  ASSERT_EQ(RpcServerPeerTableSet(0, 3, server_), 1);
  struct Case {
    const char* name;
    int program, function, argument;
    int want, want_outcome, want_answer;
  };
  const Case cases[] = {
      {"served", 0x7777, 5, 5, 1, SERVER_CALL_OK, 105},
      {"no record of the program", 0x7778, 5, 5, 0, SERVER_CALL_NOT_REACHED, -1},
      {"function -1 does nothing", 0x7778, -1, 5, 1, SERVER_CALL_OK, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int argument = c.argument, answer = -1;
    client_to_server_in16 header{};
    header.function_code = c.function;
    header.record = &argument;
    client_to_server_out16 result{};
    result.record = &answer;
    EXPECT_EQ(call_server(0, c.program, c.function, &header, &result, 0), c.want);
    EXPECT_EQ(call_server_outcome(), c.want_outcome);
    EXPECT_EQ(answer, c.want_answer);
    EXPECT_TRUE(session_stack_is_empty());
  }
  entry->servers[3] = {};
  rpc_callers_reset();
}

// An older server (comm version 0, no message module) is reached over
// VER_1 through a callback service of ours: the acknowledgement and the
// deferred reply, or the reply with the acknowledgement for a flagged function.
TEST_F(EngineCalls, CallServerOfTheOlderForm) {
  const int v1_program = std::atoi(wait_for("server.v1").c_str());
  ASSERT_NE(v1_program, 0);
  conntest::write_file_whole(files_->file("v1"), "on");
  ASSERT_EQ(wait_for("v1.mode", "2"), "2");
  peer_handle older = kNoPeer;
  ASSERT_EQ(add_peer("older server", PEER_COMM_ONC_RPC, 0, -1, -1, PeerChannelAddress{}, 3, &older), 1);
  PeerChannelAddress at = loopback_program_address(v1_program);
  at.rpcversion = 1;
  ASSERT_EQ(set_peer_out_request_address(older, at), 1);
  rpc_table_entry* entry = get_rpc_table_entry16(0);
  std::strcpy(entry->servers[4].host, "127.0.0.1");
  entry->servers[4].program = v1_program;
  entry->servers[4].state = 1;
  ASSERT_EQ(RpcServerPeerTableSet(0, 4, older), 1);
  char host[256] = {};
  DWORD size = sizeof host;
  ASSERT_TRUE(GetComputerNameA(host, &size));
  struct Case {
    const char* name;
    int function, argument;
    int want_flags;
  };
  const Case cases[] = {
      {"acknowledged, then the deferred reply", 5, 7, 0},
      {"the reply with the acknowledgement", kDirect, 8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int argument = c.argument, answer = -1;
    client_to_server_in16 header{};
    header.function_code = c.function;
    header.record = &argument;
    client_to_server_out16 result{};
    result.record = &answer;
    EXPECT_EQ(call_server(0, v1_program, c.function, &header, &result, 0), 1);
    EXPECT_EQ(call_server_outcome(), SERVER_CALL_OK);
    EXPECT_EQ(answer, c.argument + 100);
    EXPECT_EQ(std::string(header.host), host);
    EXPECT_NE(header.program, 0);
    EXPECT_EQ(header.program, entry->ver1_callback_program);
    EXPECT_EQ(header.version, 1);
    EXPECT_EQ(header.procedure, 1);
    EXPECT_EQ(header.flags, c.want_flags);
    EXPECT_TRUE(session_stack_is_empty());
  }
  std::filesystem::remove(files_->file("v1"));
  EXPECT_EQ(wait_for("v1.mode", "1"), "1");
  unregister_program_version(static_cast<unsigned long>(entry->ver1_callback_program), 1);
  entry->servers[4] = {};
  invalidate_peer(older);
  rpc_callers_reset();
}

// A server of product 1 or 2 is added again from its record.
TEST(ServerRecords, ReaddFromTheRecord) {
  rpc_table_entry* entry = get_rpc_table_entry16(1);
  std::strcpy(entry->servers[2].host, "127.0.0.1");
  entry->servers[2].program = 0x40001234;
  entry->servers[2].state = 0;
  peer_handle peer = kNoPeer;
  EXPECT_EQ(readd_rpc_server(1, 2, &peer), 0) << "a record that was never added";
  entry->servers[2].state = 1;
  ASSERT_EQ(readd_rpc_server(1, 2, &peer), 1);
  const peer_handle stored = rpc_server_peer(1, 2);
  EXPECT_EQ(stored.array_index, peer.array_index);
  EXPECT_EQ(stored.auth_key, peer.auth_key);
  PeerChannelAddress mm{};
  ASSERT_EQ(get_peer_mm_address(peer, &mm), 1);
  EXPECT_EQ(mm.rpcnum, 0x40001234);
  EXPECT_EQ(mm.address_type, PEER_ADDRESS_ONC_RPC);
  EXPECT_EQ(mm.netaddr_length, 4);
  EXPECT_EQ(mm.netaddr[0], 127);
  int type = 0, version = 0;
  ASSERT_EQ(get_peer_type(peer, &type), 1);
  EXPECT_EQ(type, PEER_TYPE_MM2);
  ASSERT_EQ(get_peer_comm_version(peer, &version), 1);
  EXPECT_EQ(version, -1) << "learned later from the peer";
  char name[kPeerNameMax + 1];
  ASSERT_EQ(get_peer_name(peer, name, sizeof name), 1);
  EXPECT_STREQ(name, "Zel/Develop");
  rpc_table_reset();
  rpc_callers_reset();
  reset_all_peers();
}

// The terminating call goes out as the final variant: no deferred reply,
// and the peer is dropped.
TEST_F(EngineCalls, TerminatingCallIsFinal) {
  ApiResult result{};
  ASSERT_EQ(call(kTerminate, kPlain, &result), 1);
  EXPECT_EQ(peer_handle_valid(server_), 0);
  EXPECT_TRUE(session_stack_is_empty());
}

// With nobody asking for a session, a serving run returns on its time-out
// and a poll for requests serves nothing.
TEST_F(EngineCalls, ServingWithoutRequestsTimesOut) {
  EXPECT_TRUE(comm_serve_call(0, 0));
  EXPECT_EQ(app_service_peer_call(0, 30000, 0, 0), 1);
  EXPECT_TRUE(session_stack_is_empty());
  EXPECT_EQ(comm_layer_is_up(), 1);
}

// The own module rings when it queues a message, so a process waiting for
// an answer through it is woken rather than asking again after a pause.
TEST_F(EngineCalls, OwnModuleRingsWhenItQueuesAMessage) {
  msg_module_news_clear();
  EXPECT_FALSE(msg_module_news_wait(0));
  const Session_Id session{2, 77, 0, 0};
  SessionMessage request;
  create_session_message(session, SM_MSG_REQUEST, &request);
  request.request_id = 424242;
  // The request names this process as its sender: the accept is queued in
  // our own module.
  ASSERT_EQ(reply_session_message(request, SM_MSG_ACCEPT, SM_REASON_NULL), 0);
  EXPECT_TRUE(msg_module_news_wait(60L * 1000000));
  EXPECT_FALSE(msg_module_news_wait(0));
  SessionMessage taken{};
  EXPECT_EQ(pcm_get_next_session_message(session, &taken), 1);
  EXPECT_EQ(taken.kind, SM_MSG_ACCEPT);
}

// The session connection (call type 4): the open request is acknowledged,
// the session calls back its start in the same session and then answers;
// the close is a final call.
int connection_no_record(XDR*, void*) { return 1; }
zel_xdr_proc connection_request_gen(int function) {
  return function == 3 ? xdr_session_open_request : connection_no_record;
}
zel_xdr_proc connection_reply_gen(int) { return connection_no_record; }

TEST_F(EngineCalls, SessionConnectionOpensAndCloses) {
  constexpr int kConnection = 4;
  ASSERT_EQ(register_xdr_gen_fcn_req(kConnection, 0, connection_request_gen), 1);
  ASSERT_EQ(register_xdr_gen_fcn_reply(kConnection, 0, connection_reply_gen), 1);
  const peer_handle session = session_peer();
  set_session_knobs("");
  struct Case {
    const char* name;
    int function, kind;
    const char* text;
    bool final;
    const char* want_line;
    int want_callbacks;
  };
  char workspace[] = "ws one";
  const Case cases[] = {
      {"open with a workspace", 3, -2, workspace, false, "open kind=-2 text=ws one", 1},
      {"open by default", 3, -1, nullptr, false, "open kind=-1 text=", 1},
      {"close", 4, 0, nullptr, true, "close", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = session_report_size();
    const std::string version = packet_version(session);
    g_callbacks = 0;
    session_open_request request{c.kind, const_cast<char*>(c.text)};
    void* h = &request;
    void* r = nullptr;
    int status = -1;
    if (c.final) {
      comm_call_final(session, kConnection, c.function, 0, &h, &r, 30, 0, &status);
    } else {
      comm_call(session, kConnection, c.function, 0, &h, &r, 30, 0, &status);
    }
    EXPECT_EQ(status, COM_SES_SUCCESS);
    EXPECT_EQ(g_callbacks, c.want_callbacks);
    EXPECT_TRUE(session_stack_is_empty());
    // A final call is acknowledged before it is served.
    std::string all;
    bool served = false;
    zvt::eventually([&] {
      all.clear();
      for (const std::string& line : session_report(before)) {
        all += line + "\n";
        served = served || line == c.want_line;
      }
      return served;
    });
    EXPECT_TRUE(served) << all;
    const std::string packet = "packet comm_version=" + version + " program=4 function=" + std::to_string(c.function) +
                               " version=0 data_kind=0 ";
    EXPECT_NE(all.find(packet), std::string::npos) << all;
    EXPECT_NE(all.find(std::string("may_return_callback=") + (c.final ? "2" : "0")), std::string::npos) << all;
  }
}

// The peer exit request: a final call of its own program; both sides drop
// the other's peer.
TEST_F(EngineCalls, PeerExitRequest) {
  ASSERT_EQ(register_peer_exit_program(), 1);
  EXPECT_EQ(peer_exit_req_xdr(4), nullptr) << "only function 3";
  const peer_handle session = session_peer();
  set_session_knobs("");
  const auto before = session_report_size();
  const std::string version = packet_version(session);
  EXPECT_EQ(tell_peer_exit(session), COM_SES_SUCCESS);
  EXPECT_EQ(peer_handle_valid(session), 0);
  EXPECT_TRUE(session_stack_is_empty());
  const std::string want = "packet comm_version=" + version + " program=1000 function=3 version=0 data_kind=0 ";
  std::string all;
  zvt::eventually([&] {
    all.clear();
    for (const std::string& line : session_report(before)) all += line + "\n";
    return all.find("peer exit") != std::string::npos;
  });
  EXPECT_NE(all.find(want), std::string::npos) << all;
  EXPECT_NE(all.find("may_return_callback=2"), std::string::npos) << all;
  EXPECT_NE(all.find("peer exit dropped=1"), std::string::npos) << all;
}

// The stand-in session through its knobs: what it received, line by line,
// and what the call got back.
TEST_F(EngineCalls, StandInSessionThroughItsKnobs) {
  const peer_handle session = session_peer();
  const std::string call_line = "call type=0 function=596 host= program=" +
                                std::to_string(get_own_callback_address().rpcnum) +
                                " version=0 procedure=0 flags=0 body=00000007";
  const SessionKnobCase cases[] = {
      {"plain", "name=alpha", kNameGet, 1, COM_SES_SUCCESS, "alpha", 0, 1, 0, call_line, 1, "", false},
      {"first session rejected", "reject=1\nname=beta", kNameGet, 1, COM_SES_SUCCESS, "beta", 0, 2, 1, call_line, 1, "", false},
      {"callback before the reply", "callback=1\nname=gamma", kNameGet, 1, COM_SES_SUCCESS, "gamma", 1, 1, 0, call_line,
       2, "", false},
      {"slow answer", "delay_ms=30\nname=delta", kNameGet, 1, COM_SES_SUCCESS, "delta", 0, 1, 0, call_line, 1, "", false},
      // Last: it ends the session. Its module is found dead by the liveness
      // check of the hundredth pass without input.
      {"exit in the middle of the call", "exit_mid_call=1", kNameGet, 0, COM_SES_PROTO_ERR, nullptr, 0, 1, 0, call_line,
       1, " giving up- peer appn and/or msg module is not alive\n", true},
  };
  for (const SessionKnobCase& c : cases) {
    SCOPED_TRACE(c.name);
    set_current_caller(session, 0);
    run_session_case(c, session);
  }
  EXPECT_EQ(peer_handle_valid(session), 0) << "the dead session's peer is dropped";
}

// Last (it ends the server): a peer whose module dies mid-call is found
// dead by the liveness check of the hundredth pass without input.
// An API call outside any session to an older stored caller: the peer is
// woken, a session request is queued in its name, and its reverse request
// takes back the saved call, whose outcome is the call's.
TEST_F(EngineCalls, ReversedCallToAnOlderStoredCaller) {
  SVCXPRT* v1 = nullptr;
  const int v1_program = register_ver_1_tcp_servers(0, kTransientRequest, peer_dispatch_v1_server, &v1);
  ASSERT_NE(v1_program, -1);
  {
    zvt::ScopedEnv parent("ZEL_TEST_PARENT_V1", std::to_string(v1_program).c_str());
    start_background("%s %s %s", zvt::self_exe(), "--gtest_also_run_disabled_tests",
                     "--gtest_filter=OlderPeer.DISABLED_Serve");
  }
  std::istringstream older(wait_for("older"));
  int port = 0, program = 0;
  older >> port >> program;
  ASSERT_NE(program, 0);
  peer_handle peer = kNoPeer;
  ASSERT_EQ(add_peer("ASYNC_COMPAT", PEER_COMM_ONC_RPC, 0, -1, -1, PeerChannelAddress{}, PEER_TYPE_COMPAT, &peer), 1);
  PeerChannelAddress at = loopback_program_address(program);
  at.rpcversion = 1;
  ASSERT_EQ(set_peer_out_request_address(peer, at), 1);
  ASSERT_EQ(set_peer_compat_info(peer, 1, port), 1);
  set_current_caller(peer, 0);
  ApiResult result{};
  EXPECT_EQ(call(kEcho, 14, &result), 1);
  int status = -1;
  get_comm_status(&status);
  EXPECT_EQ(status, COM_SES_SUCCESS);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.value, 99) << "the older peer's answer";
  EXPECT_EQ(wait_for("older.outcome"), "status=0 answer=1 served=1");
  EXPECT_TRUE(session_stack_is_empty());
  EXPECT_EQ(make_reversed_call(), 0) << "made once";
  unregister_program_version(static_cast<unsigned long>(v1_program), 1);
  svc_destroy(v1);
  invalidate_peer(peer);
  rpc_callers_reset();
}

TEST_F(EngineCalls, ZPeerThatDiesMidCallEndsTheCall) {
  ApiResult result{};
  std::string err;
  int ok = -1;
  conntest::LogToFile log;
  log.route(1, 0);
  {
    zvt::CaptureStd capture(2);
    ok = call(kEcho, kExitMidCall, &result);
    err = capture.text();
  }
  // Ninety-nine passes without input ask nothing; the hundredth asks and ends the call.
  const std::string text = log.text();
  int passes = 0;
  for (size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.find("service_loop") != std::string::npos && line.find("token = NO_INPUT") != std::string::npos) ++passes;
  }
  EXPECT_EQ(passes, 100);
  EXPECT_EQ(ok, 0);
  int status = -1;
  get_comm_status(&status);
  EXPECT_EQ(status, COM_SES_PROTO_ERR);
  EXPECT_EQ(err, " giving up- peer appn and/or msg module is not alive\n");
  EXPECT_EQ(peer_handle_valid(server_), 0);
  EXPECT_TRUE(session_stack_is_empty());
  EXPECT_EQ(service_loop_no_input_count(), 0);
}

// Calls to a stand-in session that is busy: it rejects every session.
class EngineBusy : public EngineSuite {
 protected:
  static void SetUpTestSuite() {
    start_caller();
    start_session();
  }
};

// A server that rejects every session is busy: product 1 gives up after
// one negotiation, product 2 after five more. The session sends a request
// of its own before each rejection, which the negotiation gives way to, so
// each negotiation ends on the rejection itself and none waits out its
// time (the RPC time-out only guards a hang).
TEST_F(EngineBusy, BusyServerGivesUp) {
  struct Case {
    int type_index;
    size_t want_negotiations;
  };
  const Case cases[] = {{1, 1}, {2, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type_index);
    const peer_handle session = session_peer();
    set_session_knobs("collide=1000");
    fill_entry(c.type_index);
    rpc_table_entry* entry = get_rpc_table_entry16(c.type_index);
    std::strcpy(entry->servers[4].host, "127.0.0.1");
    entry->servers[4].program = 0x7779;
    entry->servers[4].state = 1;
    ASSERT_EQ(RpcServerPeerTableSet(c.type_index, 4, session), 1);
    const auto before = session_report_size();
    int argument = 5, answer = -1;
    client_to_server_in16 header{};
    header.function_code = 5;
    header.record = &argument;
    client_to_server_out16 result{};
    result.record = &answer;
    EXPECT_EQ(call_server(c.type_index, 0x7779, 5, &header, &result, 0), 0);
    EXPECT_EQ(call_server_outcome(), SERVER_CALL_BUSY);
    EXPECT_TRUE(session_stack_is_empty());
    EXPECT_EQ(answer, -1);
    // Each negotiation asks under a session of its own, and every request
    // it sent was met by the session's own and rejected.
    std::set<std::string> sessions;
    int requests = 0, rejected = 0, collided = 0;
    std::string lines;
    zvt::eventually([&] {
      sessions.clear();
      requests = rejected = collided = 0;
      lines.clear();
      for (const std::string& line : session_report(before)) {
        if (line.rfind("session request=", 0) == 0) {
          ++requests;
          sessions.insert(line.substr(line.find(" session=")));
        }
        rejected += line.rfind("session rejected=", 0) == 0;
        collided += line.rfind("session collide=", 0) == 0 && line.find(" status=0") != std::string::npos;
        lines += line + "\n";
      }
      return rejected == requests;
    });
    EXPECT_EQ(sessions.size(), c.want_negotiations) << lines;
    // One that read the rejection before the session's own request asks
    // once more, and meets that request then.
    EXPECT_GE(requests, static_cast<int>(c.want_negotiations)) << lines;
    EXPECT_LE(requests, 2 * static_cast<int>(c.want_negotiations)) << lines;
    EXPECT_EQ(rejected, requests) << lines;
    EXPECT_EQ(collided, requests) << lines;
    *entry = rpc_table_entry{};
    rpc_callers_reset();
  }
}

// The pause before a rejected session request is asked again doubles from
// 80 ms; the time it adds up to (with a jitter below 1 ms each) may not pass
// the time-out, nor 10 s whatever the time-out.
TEST(SessionRetry, PausesDoubleUntilTheTimeIsSpent) {
  long backoff = 80000, spent = 0;
  EXPECT_EQ(wait_for_retry(300000, &backoff, &spent), 1);
  EXPECT_EQ(backoff, 160000);
  EXPECT_EQ(wait_for_retry(300000, &backoff, &spent), 1);
  EXPECT_GE(spent, 240000);
  EXPECT_LT(spent, 242000);
  EXPECT_EQ(wait_for_retry(300000, &backoff, &spent), 0) << "560 ms would pass 300 ms";
  backoff = 80000;
  spent = 9950000;
  EXPECT_EQ(wait_for_retry(20000000, &backoff, &spent), 0) << "the 10 s cap";
  backoff = 80000;
  spent = 9000000;
  EXPECT_EQ(wait_for_retry(20000000, &backoff, &spent), 1);
}

// Calls to the stand-in session whose every wait is short: the RPC time-out
// of one second bounds each session negotiation too.
class EngineTimeout : public EngineSuite {
 protected:
  static void SetUpTestSuite() {
    start_caller();
    start_session();
    // After the session's start: it runs with the usual time-out.
    timeout_ = new zvt::ScopedEnv("RPC_TIMEOUT", "1");
  }
  static void TearDownTestSuite() {
    delete timeout_;
    EngineSuite::TearDownTestSuite();
  }
  static zvt::ScopedEnv* timeout_;
};
zvt::ScopedEnv* EngineTimeout::timeout_ = nullptr;

// A session request left unanswered times out; the session's next call then
// ends it.
TEST_F(EngineTimeout, UnansweredSessionAndTheLastCall) {
  const peer_handle session = session_peer();
  const SessionKnobCase cases[] = {
      {"session request never answered", "ignore=1", kNameGet, 0, COM_SES_UNKNOWN_ERR, nullptr, 0, 1, 0, "", 0, "", false},
      {"terminating call", "", kTerminate, 1, COM_SES_SUCCESS, nullptr, 0, 1, 0,
       "call type=0 function=3 host= program=" + std::to_string(get_own_callback_address().rpcnum) +
           " version=0 procedure=0 flags=0 body=",
       1, "", false},
  };
  for (const SessionKnobCase& c : cases) {
    SCOPED_TRACE(c.name);
    set_current_caller(session, 0);
    run_session_case(c, session);
  }
  EXPECT_EQ(peer_handle_valid(session), 0) << "the terminating call drops the peer";
}

// Two consecutive choices among ready inputs scan in opposite directions.
TEST(PeerInput, ConsecutiveChoicesScanOppositeWays) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const long now = session_clock_now();
    int n = 3;
    while (now % n == 0 || now % n == n - 1) ++n;
    const int start = static_cast<int>(now % n);
    comm_input_record inputs[16] = {};
    inputs[start - 1].ready = 1;
    inputs[start + 1].ready = 1;
    const int first = comm_choose_input(n, inputs);
    const int second = comm_choose_input(n, inputs);
    if (session_clock_now() != now) continue;  // the second turned meanwhile
    EXPECT_EQ(first + second, 2 * start);
    EXPECT_NE(first, second);
    return;
  }
  FAIL() << "the clock kept turning";
}

// Input from pipe peers is found by polling their pipes and the bytes their
// streams already hold. Bytes that are no packet are an input error: from a
// peer outside the current session it is ignored and the peer dropped, from
// the peer on top of the session stack it fails the wait. A pipe whose writer
// is gone cannot be looked at.
TEST(PeerInput, PipePeers) {
  struct Case {
    const char* what;
    const char* bytes;  // written before the writer is closed
    bool buffered;      // the peer's stream has read them all and taken one int
    bool on_stack;
    bool close_writer;
    bool ok;
    int token, error;
    bool peer_kept;
  };
  const Case cases[] = {
      {"quiet pipe", "", false, false, false, true, NO_INPUT, 0, true},
      {"stray peer's bad bytes", "not a packet", false, false, true, true, NO_INPUT, 0, false},
      {"stray peer's bytes held in its stream", "not a packet", true, false, true, true, NO_INPUT, 0, false},
      {"bad bytes from the session's peer", "not a packet", false, true, true, false, -1, COM_SES_ADDR_ERR, true},
      {"writer gone", "", false, false, true, false, -1, kEngineInternalError, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HANDLE r = nullptr, w = nullptr;
    ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
    const DWORD size = static_cast<DWORD>(std::strlen(k.bytes));
    DWORD written = 0;
    if (size > 0) {
      ASSERT_TRUE(WriteFile(w, k.bytes, size, &written, nullptr));
    }
    if (k.close_writer) CloseHandle(w);
    peer_handle peer{};
    ASSERT_EQ(add_peer("pipe peer", PEER_COMM_PIPES, 2, -1, -1, PeerChannelAddress{}, 0, &peer), 1);
    PeerChannel channel{};
    channel.read_handle = r;
    channel.close_read = 1;
    if (k.buffered) {
      ASSERT_EQ(xdrpipe_create(channel.in.stream(), r, 1), 1);
      int first = 0;
      ASSERT_TRUE(xdr_int(channel.in.stream(), &first));
      ASSERT_EQ(pipe_has_input(channel.in.stream()), 1);
    }
    ASSERT_EQ(set_peer_out_channel(peer, channel), 1);
    if (k.on_stack) {
      SessionStackEntry entry{};
      entry.peer_index = peer.array_index;
      entry.peer_key = peer.auth_key;
      ASSERT_TRUE(session_stack_push(entry));
    }
    comm_call_context c{};
    c.token = -1;
    c.deadline_s = 1L << 40;
    c.session_peer = {-1, 0};
    c.requester = {-1, 0};
    EXPECT_EQ(check_input_from_peers(&c), k.ok);
    EXPECT_EQ(c.token, k.token);
    EXPECT_EQ(c.error, k.error);
    EXPECT_EQ(peer_handle_valid(peer) != 0, k.peer_kept);
    session_stack_clear();
    if (peer_handle_valid(peer)) invalidate_peer(peer);
    if (!k.close_writer) CloseHandle(w);
  }
}

}  // namespace

namespace {

// ---- packets over a pair of pipes -----------------------------------------------

constexpr int kPipeProgram = 7;
int pipe_int_body(XDR* x, void* record) { return xdr_int(x, static_cast<int*>(record)); }
zel_xdr_proc pipe_body_gen(int) { return pipe_int_body; }

// One end of a pipe peer: its streams over the pipe it reads and the one it writes.
struct PipeEnd {
  HANDLE read = nullptr, write = nullptr;
  XDR in{}, out{};
  void open(HANDLE r, HANDLE w) {
    read = r;
    write = w;
    ASSERT_EQ(xdrpipe_create(&in, r, 1), 1);
    ASSERT_EQ(xdrpipe_create(&out, w, 0), 1);
  }
  void close() {
    xdrpipe_release(&in);
    xdrpipe_release(&out);
    if (read != nullptr) CloseHandle(read);
    if (write != nullptr) CloseHandle(write);
  }
  session_packet packet(int data_kind, int comm_version, const Session_Id& session, int* request, int* reply) {
    session_packet p{};
    p.comm_type = PEER_COMM_PIPES;
    p.comm_version = comm_version;
    p.channel.pipes.read_handle = read;
    p.channel.pipes.write_handle = write;
    *p.channel.pipes.in.stream() = in;
    *p.channel.pipes.out.stream() = out;
    session_transmit_data& h = p.packet.header;
    h.comm_version = comm_version;
    h.program = kPipeProgram;
    h.function = 5;
    h.data_kind = data_kind;
    h.request_id = 3;
    h.session = session;
    p.packet.request_body = request;
    p.packet.reply_body = reply;
    return p;
  }
};

// The caller's request goes out and its answer comes back on the other
// pipe; the serving end, a thread of its own (each end waits until the other
// has read what it wrote), reads the request as its input and answers.
TEST(Transports, PacketsOverPipes) {
  ASSERT_EQ(register_xdr_gen_fcn_req(kPipeProgram, 0, pipe_body_gen), 1);
  ASSERT_EQ(register_xdr_gen_fcn_reply(kPipeProgram, 0, pipe_body_gen), 1);
  const Session_Id session{11, 12, 13, 14};
  set_current_session(session);
  struct Case {
    const char* what;
    int answer_kind;  // what the serving end answers; -1 it closes its writing end instead
    bool served;      // the serving end runs at all
    int comm_version;
    int want_status;  // of the caller's send_data
    int want_kind, want_reply;
  };
  const Case cases[] = {
      {"acknowledged", DATA_KIND_ACK, true, 2, TRANSP_STATUS_OK, DATA_KIND_ACK, 0},
      {"answered directly", DATA_KIND_REPLY, true, 2, TRANSP_STATUS_OK, DATA_KIND_REPLY, 99},
      {"comm version 1", DATA_KIND_ACK, true, 1, TRANSP_STATUS_OK, DATA_KIND_ACK, 0},
      {"serving end closes without an answer", -1, true, 2, 4, DATA_KIND_REQUEST, 0},
      {"unknown comm version", -1, false, 3, TRANSP_STATUS_INTERNAL, DATA_KIND_REQUEST, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE to_server_r = nullptr, to_server_w = nullptr, to_caller_r = nullptr, to_caller_w = nullptr;
    ASSERT_TRUE(CreatePipe(&to_server_r, &to_server_w, nullptr, 0));
    ASSERT_TRUE(CreatePipe(&to_caller_r, &to_caller_w, nullptr, 0));
    PipeEnd caller, server;
    caller.open(to_caller_r, to_server_w);
    server.open(to_server_r, to_caller_w);
    int got = 0;
    session_packet input = server.packet(-1, 2, session, &got, nullptr);
    input.packet.header = session_transmit_data{};
    transport_status input_status{}, answer_status{};
    std::thread serving([&] {
      if (!c.served) return;
      receive_data(&input, &input_status);
      if (c.answer_kind < 0) {
        CloseHandle(server.write);
        server.write = nullptr;
        return;
      }
      int answer = 99;
      session_packet ack = server.packet(c.answer_kind, c.comm_version, session, nullptr, &answer);
      send_ack(&ack, &answer_status);
    });
    int request = 41, reply = 0;
    transport_status status{};
    session_packet call = caller.packet(DATA_KIND_REQUEST, c.comm_version, session, &request, &reply);
    send_data(&call, &status, 5);
    if (!c.served) {
      // Nothing was written: the serving end would wait for ever.
      caller.close();
      caller = PipeEnd{};
    }
    serving.join();
    EXPECT_EQ(status.status, c.want_status);
    EXPECT_EQ(call.packet.header.data_kind, c.want_kind);
    EXPECT_EQ(reply, c.want_reply);
    EXPECT_EQ(answer_status.status, TRANSP_STATUS_OK);
    if (c.served) {
      EXPECT_EQ(input_status.status, TRANSP_STATUS_OK);
      EXPECT_EQ(input.data_received, 1);
      EXPECT_EQ(input.packet.header.data_kind, DATA_KIND_REQUEST);
      EXPECT_EQ(input.packet.header.function, 5);
      EXPECT_EQ(input.packet.header.request_id, c.comm_version >= 2 ? 3 : 0) << "only version 2 carries it";
      EXPECT_EQ(input.comm_version, c.comm_version);
      EXPECT_EQ(got, 41);
      // Nothing more comes: once the writer is gone the read fails.
      caller.close();
      caller = PipeEnd{};
      receive_data(&input, &input_status);
      EXPECT_EQ(input_status.status, 4);
      EXPECT_EQ(input.data_received, 0);
    }
    caller.close();
    server.close();
  }
  clear_current_session();
  generator_registry_reset();
}


// The older VER_1 form over pipes: no packet header, the product and the
// function in one int (function 1 for a reply), the envelopes as records.
TEST(Transports, OlderFormOverPipes) {
  fill_entry(0);
  fill_entry(10);
  ASSERT_EQ(register_xdr_gen_fcn_req(0, 0, xdr_server_to_client_in16top), 1);
  ASSERT_EQ(register_xdr_gen_fcn_reply(0, 0, xdr_server_to_client_out16top), 1);
  ASSERT_EQ(register_xdr_gen_fcn_req(10, 0, xdr_client_to_server_in16top), 1);
  ASSERT_EQ(register_xdr_gen_fcn_reply(10, 0, xdr_client_to_server_out16top), 1);
  struct Case {
    const char* what;
    int program, function, data_kind, flags;
    int answer_kind;  // what the serving end answers; -1 nothing
    int want_kind;    // of the caller's packet afterwards
    int want_program, want_function, want_return;  // as the serving end reads it
  };
  const Case cases[] = {
      {"request answered with its reply", 0, 5, DATA_KIND_REQUEST, 0, DATA_KIND_REPLY, DATA_KIND_REPLY, 0, 5, 0},
      {"request acknowledged alone", 0, 5, DATA_KIND_REQUEST, 0, DATA_KIND_ACK, DATA_KIND_ACK, 0, 5, 0},
      {"flag asking for the reply at once", 0, 5, DATA_KIND_REQUEST, 1, DATA_KIND_REPLY, DATA_KIND_REPLY, 0, 5, 1},
      {"terminating call written and not waited for", 0, 3, DATA_KIND_REQUEST, 0, -1, DATA_KIND_REQUEST, 0, 3, 0},
      {"deferred reply of a callback", 10, 5, DATA_KIND_DEFERRED_REPLY, 0, -1, DATA_KIND_DEFERRED_REPLY, 10, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE to_server_r = nullptr, to_server_w = nullptr, to_caller_r = nullptr, to_caller_w = nullptr;
    ASSERT_TRUE(CreatePipe(&to_server_r, &to_server_w, nullptr, 0));
    ASSERT_TRUE(CreatePipe(&to_caller_r, &to_caller_w, nullptr, 0));
    PipeEnd caller, server;
    caller.open(to_caller_r, to_server_w);
    server.open(to_server_r, to_caller_w);
    // The caller's records.
    char empty[] = "";
    int argument = 41;
    server_to_client_in16 header{empty, 0, 0, 0, c.flags, c.function, &argument};
    ApiResult result{-1, -1, nullptr};
    server_to_client_out16 descriptor{-1, 0, &result};
    int callback_answer = 77;
    client_to_server_out16 callback_reply{0, (10 << 16) | 5, &callback_answer};
    void* header_pointer = &header;
    void* reply_pointer = c.program == 10 ? static_cast<void*>(&callback_reply) : static_cast<void*>(&descriptor);
    session_packet call = caller.packet(c.data_kind, 0, Session_Id{}, nullptr, nullptr);
    call.packet.header.program = c.program;
    call.packet.header.function = c.function;
    call.packet.request_body = &header_pointer;
    call.packet.reply_body = &reply_pointer;
    // The serving end's: allocated as they are read.
    void* got_request = nullptr;
    void* got_reply = nullptr;
    session_packet input = server.packet(-1, 0, Session_Id{}, nullptr, nullptr);
    input.packet.header = session_transmit_data{};
    input.packet.request_body = &got_request;
    input.packet.reply_body = &got_reply;
    transport_status input_status{}, answer_status{};
    std::thread serving([&] {
      receive_data(&input, &input_status);
      if (c.answer_kind < 0 || input_status.status != TRANSP_STATUS_OK) return;
      ApiResult value{0, 99, nullptr};
      server_to_client_out16 out{0, c.function, &value};
      void* out_pointer = &out;
      session_packet answer = server.packet(c.answer_kind, 0, Session_Id{}, nullptr, nullptr);
      answer.packet.header.program = input.packet.header.program;
      answer.packet.header.function = input.packet.header.function;
      answer.packet.reply_body = c.answer_kind == DATA_KIND_REPLY ? &out_pointer : nullptr;
      send_ack(&answer, &answer_status);
    });
    transport_status status{};
    send_data(&call, &status, 5);
    serving.join();
    EXPECT_EQ(status.status, TRANSP_STATUS_OK);
    EXPECT_EQ(answer_status.status, TRANSP_STATUS_OK);
    EXPECT_EQ(call.packet.header.data_kind, c.want_kind);
    EXPECT_EQ(result.value, c.want_kind == DATA_KIND_REPLY ? 99 : -1);
    EXPECT_EQ(input_status.status, TRANSP_STATUS_OK);
    EXPECT_EQ(input.data_received, 1);
    EXPECT_EQ(input.comm_version, 0);
    const session_transmit_data& h = input.packet.header;
    EXPECT_EQ(h.data_kind, c.data_kind);
    EXPECT_EQ(h.program, c.want_program);
    EXPECT_EQ(h.function, c.want_function);
    EXPECT_EQ(h.may_return_callback, c.want_return);
    XDR release{};
    release.x_op = XDR_FREE;
    if (c.data_kind == DATA_KIND_REQUEST) {
      ASSERT_NE(got_request, nullptr);
      const auto* read = static_cast<server_to_client_in16*>(got_request);
      EXPECT_EQ(*static_cast<int*>(read->record), 41);
      xdr_server_to_client_in16(&release, &got_request);
    } else {
      ASSERT_NE(got_reply, nullptr);
      EXPECT_EQ(*static_cast<int*>(static_cast<client_to_server_out16*>(got_reply)->record), 77);
      xdr_client_to_server_out16(&release, &got_reply);
    }
    caller.close();
    server.close();
  }
  rpc_table_reset();
  generator_registry_reset();
}

// A request of the older form over ONC RPC: in the API direction word 0 of
// the result 1 is an acknowledgement, 3 asks for the same call again; in
// the callback direction anything nonzero is an acknowledgement.
TEST(Transports, OlderFormAnswersOverOncRpc) {
  fill_entry(0);
  fill_entry(10);
  ASSERT_EQ(register_xdr_gen_fcn_req(0, 0, xdr_server_to_client_in16top), 1);
  ASSERT_EQ(register_xdr_gen_fcn_reply(0, 0, xdr_server_to_client_out16top), 1);
  ASSERT_EQ(register_xdr_gen_fcn_req(10, 0, xdr_client_to_server_in16top), 1);
  ASSERT_EQ(register_xdr_gen_fcn_reply(10, 0, xdr_client_to_server_out16top), 1);
  constexpr unsigned long kOlderProgram = 0x40000e31;
  LoopbackService service(kOlderProgram, older_server_dispatch);
  ASSERT_TRUE(service.ok());
  struct Case {
    const char* what;
    int program;
    std::vector<int> answers;
    size_t want_calls;
    int want_kind;
  };
  const Case cases[] = {
      {"retry asked twice, then the reply", 0, {3, 3, 0}, 3, DATA_KIND_REPLY},
      {"the reply at once", 0, {0}, 1, DATA_KIND_REPLY},
      {"an acknowledgement alone", 0, {1}, 1, DATA_KIND_ACK},
      {"a callback's 3 is an acknowledgement", 10, {3}, 1, DATA_KIND_ACK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_older = OlderServer{c.program == 10, c.answers, {}};
    CLIENT* client = service.client();
    ASSERT_NE(client, nullptr);
    int argument = 41;
    char host[] = "";
    server_to_client_in16 api_header{host, 0, 0, 0, 0, 5, &argument};
    client_to_server_in16 callback_header{host, 0, 0, 0, 0, (10 << 16) | 5, 5, &argument};
    ApiResult result{-1, -1, nullptr};
    server_to_client_out16 api_descriptor{-1, 0, &result};
    int callback_answer = -1;
    client_to_server_out16 callback_descriptor{-1, 0, &callback_answer};
    void* header_pointer = c.program == 10 ? static_cast<void*>(&callback_header) : static_cast<void*>(&api_header);
    void* reply_pointer =
        c.program == 10 ? static_cast<void*>(&callback_descriptor) : static_cast<void*>(&api_descriptor);
    session_packet call{};
    call.comm_type = PEER_COMM_ONC_RPC;
    call.comm_version = 0;
    call.channel.client = client;
    call.packet.header.program = c.program;
    call.packet.header.function = 5;
    call.packet.header.data_kind = DATA_KIND_REQUEST;
    call.packet.request_body = &header_pointer;
    call.packet.reply_body = &reply_pointer;
    transport_status status{};
    {
      ServingThread serving;
      send_data(&call, &status, 5);
      clnt_destroy(client);
    }
    EXPECT_EQ(status.status, TRANSP_STATUS_OK);
    EXPECT_EQ(call.packet.header.data_kind, c.want_kind);
    const std::vector<std::pair<unsigned long, int>> same(c.want_calls, {5ul, 41});
    EXPECT_EQ(g_older.calls, same) << "every try is the same call";
    if (c.program == 0) {
      EXPECT_EQ(result.value, c.want_kind == DATA_KIND_REPLY ? 99 : -1);
    }
  }
  rpc_table_reset();
  generator_registry_reset();
}

// An older-form call that arrives while the engine awaits a particular
// peer is taken only from that peer: a newer peer awaited, or an older one
// whose callback address is another, refuses it with a system error; an
// awaited peer that is gone is forgotten.
TEST(Transports, OlderFormCallFromTheAwaitedPeerOnly) {
  fill_entry(0);
  ASSERT_EQ(register_xdr_gen_fcn_req(0, 0, xdr_server_to_client_in16top), 1);
  ASSERT_EQ(register_xdr_gen_fcn_reply(0, 0, xdr_server_to_client_out16top), 1);
  constexpr unsigned long kCallbackProgram = 0x40000e32;
  constexpr int kCallerProgram = 0x40000e33;
  LoopbackService service(kCallbackProgram, peer_dispatch_v1_client);
  ASSERT_TRUE(service.ok());
  PeerChannelAddress caller = loopback_program_address(kCallerProgram);
  caller.rpcversion = 1;
  PeerChannelAddress other = caller;
  other.rpcnum = kCallerProgram + 1;
  enum Awaited { kNobody, kThisOlderPeer, kOtherOlderPeer, kNewerPeer, kGonePeer };
  struct Case {
    const char* what;
    Awaited awaited;
    bool want_taken;
  };
  const Case cases[] = {
      {"nobody awaited", kNobody, true},
      {"the awaited older peer", kThisOlderPeer, true},
      {"another older peer awaited", kOtherOlderPeer, false},
      {"a newer peer awaited", kNewerPeer, false},
      {"the awaited peer is gone", kGonePeer, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peer_handle awaited = kNoPeer;
    if (c.awaited != kNobody) {
      ASSERT_EQ(add_peer("awaited", PEER_COMM_ONC_RPC, c.awaited == kNewerPeer ? 2 : 0, -1, -1, PeerChannelAddress{}, 3,
                         &awaited),
                1);
      ASSERT_EQ(set_peer_out_request_address(awaited, c.awaited == kOtherOlderPeer ? other : caller), 1);
      if (c.awaited == kGonePeer) invalidate_peer(awaited);
    }
    std::atomic<bool> answered{false};
    int rpc_status = -1, word0 = -1;
    std::thread calling([&] {
      CLIENT* client = service.client();
      if (client == nullptr) {
        answered = true;
        return;
      }
      char host[] = "127.0.0.1";
      int argument = 41;
      server_to_client_in16 header{host, kCallerProgram, 1, 1, 0, 5, &argument};
      void* header_pointer = &header;
      server_to_client_out16 descriptor{-1, 0, nullptr};
      void* descriptor_pointer = &descriptor;
      const timeval wait{5, 0};
      rpc_status = clnt_call(client, 5, reinterpret_cast<xdrproc_t>(xdr_server_to_client_in16),
                             reinterpret_cast<char*>(&header_pointer),
                             reinterpret_cast<xdrproc_t>(xdr_server_to_client_out16),
                             reinterpret_cast<char*>(&descriptor_pointer), wait);
      word0 = descriptor.error;
      clnt_destroy(client);
      answered = true;
    });
    void* got_request = nullptr;
    void* got_reply = nullptr;
    session_packet input{};
    input.comm_type = PEER_COMM_ONC_RPC;
    input.input_peer = awaited;
    input.packet.request_body = &got_request;
    input.packet.reply_body = &got_reply;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(zvt::kHangMs);
    while (!input.data_received && !answered && std::chrono::steady_clock::now() < limit) {
      int fds[kChannelDescriptors], ready[kChannelDescriptors] = {};
      const int n = zelconn::service_descriptors(fds, kChannelDescriptors);
      if (zelconn::wait_descriptors(fds, n, 10, ready) <= 0) continue;
      input.channel.descriptor_count = 0;
      for (int k = 0; k < n; ++k)
        if (ready[k]) input.channel.descriptors[input.channel.descriptor_count++] = fds[k];
      transport_status status{};
      receive_data(&input, &status);
      EXPECT_EQ(status.status, TRANSP_STATUS_OK);
    }
    if (input.data_received) {
      // Taken: acknowledged alone.
      input.packet.header.data_kind = DATA_KIND_ACK;
      transport_status status{};
      send_ack(&input, &status);
      EXPECT_EQ(status.status, TRANSP_STATUS_OK);
    }
    calling.join();
    drain_services();
    EXPECT_EQ(input.data_received, c.want_taken ? 1 : 0);
    EXPECT_EQ(rpc_status, c.want_taken ? RPC_SUCCESS : RPC_SYSTEMERROR);
    if (c.want_taken) {
      EXPECT_EQ(word0, 1) << "acknowledged";
      const session_transmit_data& h = input.packet.header;
      EXPECT_EQ(h.program, 0);
      EXPECT_EQ(h.function, 5);
      EXPECT_TRUE(peer_channel_address_match(h.request_address, caller));
      ASSERT_NE(got_request, nullptr);
      EXPECT_EQ(*static_cast<int*>(static_cast<server_to_client_in16*>(got_request)->record), 41);
      XDR release{};
      release.x_op = XDR_FREE;
      xdr_server_to_client_in16(&release, &got_request);
    }
    EXPECT_EQ(got_request, nullptr) << "nothing of a refused call is kept";
    EXPECT_EQ(input.input_peer.array_index == -1, c.awaited == kNobody || c.awaited == kGonePeer);
    clear_current_session();
    clear_last_caller();
    reset_all_peers();
  }
  rpc_table_reset();
  generator_registry_reset();
}

// A pipe peer introduces itself with its first request: the address of its
// message module and its comm version are learned, once.
constexpr int kIntroProgram = 8;
int intro_body(XDR* x, void* record) {
  auto** r = static_cast<int**>(record);
  if (*r == nullptr) {
    if (x->x_op != XDR_DECODE) return 1;
    *r = static_cast<int*>(std::calloc(1, sizeof(int)));
  }
  if (!xdr_int(x, *r)) return 0;
  if (x->x_op == XDR_FREE) {
    std::free(*r);
    *r = nullptr;
  }
  return 1;
}
zel_xdr_proc intro_body_gen(int) { return intro_body; }

TEST(PeerInput, PipePeerIntroducesItself) {
  ASSERT_EQ(register_xdr_gen_fcn_req(kIntroProgram, 0, intro_body_gen), 1);
  const Session_Id session{21, 22, 23, 24};
  set_current_session(session);
  const PeerChannelAddress named = loopback_program_address(0x5FFFFF11);
  const PeerChannelAddress earlier = loopback_program_address(0x5FFFFF12);
  struct Case {
    const char* what;
    bool module_known;
    bool names_module;
    int want_version;
    int want_module;
    int want_known;
  };
  const Case cases[] = {
      {"first request names the module", false, true, 2, named.rpcnum, 1},
      {"a module already known stays", true, true, 1, earlier.rpcnum, 1},
      {"a peer without a module names none", false, false, 2, earlier.rpcnum, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    HANDLE r = nullptr, w = nullptr;
    ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
    // The peer's first request, as it writes it.
    XDR out{};
    ASSERT_EQ(xdrpipe_create(&out, w, 0), 1);
    int body = 5;
    int* body_pointer = &body;
    comm17_packet request{};
    request.header.comm_version = 2;
    request.header.program = kIntroProgram;
    request.header.function = 1;
    request.header.data_kind = DATA_KIND_REQUEST;
    request.header.request_id = 4;
    request.header.mm_address = k.names_module ? named : PeerChannelAddress{};
    request.header.session = session;
    request.request_body = &body_pointer;
    ASSERT_TRUE(xdr_comm17_packet(&out, &request));
    ASSERT_EQ(force_write_buffer(&out), 1);
    peer_handle peer{};
    ASSERT_EQ(add_peer("pipe peer", PEER_COMM_PIPES, -1, -1, -1, earlier, 0, &peer), 1);
    ASSERT_EQ(set_peer_mm_addr_initialized(peer, k.module_known ? 1 : 0), 1);
    PeerChannel channel{};
    channel.read_handle = r;
    channel.close_read = 1;
    ASSERT_EQ(xdrpipe_create(channel.in.stream(), r, 1), 1);
    ASSERT_EQ(set_peer_out_channel(peer, channel), 1);
    comm_call_context c{};
    c.token = -1;
    c.deadline_s = 1L << 40;
    c.session_peer = {-1, 0};
    c.requester = {-1, 0};
    EXPECT_TRUE(check_input_from_peers(&c));
    EXPECT_EQ(c.token, RPC_SAME_SID);
    ASSERT_NE(c.service_input, nullptr);
    EXPECT_EQ(*static_cast<int*>(c.service_input), 5);
    PeerChannelAddress module{};
    int version = -1, known = 0;
    EXPECT_EQ(get_peer_mm_address(peer, &module), 1);
    EXPECT_EQ(get_peer_comm_version(peer, &version), 1);
    EXPECT_EQ(get_peer_mm_addr_initialized(peer, &known), 1);
    EXPECT_EQ(module.rpcnum, k.want_module);
    EXPECT_EQ(version, k.want_version);
    EXPECT_EQ(known, k.want_known);
    XDR release{};
    release.x_op = XDR_FREE;
    intro_body(&release, &c.service_input);
    invalidate_peer(peer);
    xdrpipe_release(&out);
    CloseHandle(w);
  }
  clear_current_session();
  generator_registry_reset();
}

}  // namespace
