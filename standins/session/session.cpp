// A stand-in CAD session for tests and demos: it serves the API over the
// session engine with a message module of its own, as a running session
// does, answers from a small table of functions and writes a report of
// everything it received.
//
//   zv_session --dir DIR
//   ZV_SESSION_DIR=DIR zv_session -rpc:HOST:PROGRAM:TEXTROOT:-1
//
// Started the second way (as a client starts its CAD application) it
// calls back the client's session start at PROGRAM on this host first.
// DIR/address.id receives the session's address id once it serves. The
// knobs are read from DIR/knobs whenever that file changes (lines
// "name=value"; the file is replaced whole), and DIR/applied then holds the
// value of its "generation" line:
//   reject=N         reject the next N session requests
//   collide=N        answer the next N session requests with a session
//                    request of our own that the requester's gives way to
//                    (its side then must not retry), then reject them
//   ignore=1         leave session requests unanswered (they are reported)
//   callback=1       call back callback 2 (the session start: arguments
//                    "zv_session" "-rpc", version "34", build "2013180")
//                    in the same session before a reply
//   version=TEXT     the session start's version text (and build=TEXT its
//                    build text) from now on
//   delay_ms=N       wait N ms before each answer
//   exit_mid_call=1  end the module and the process instead of answering
//   name=TEXT        the name function 596 answers (status 0)
//   exec=1           answer 993 after calling back callback 123
//   callbacks=PATH   during the next call, before its answer, send each
//                    callback the file names with its registry index and
//                    argument bytes, in order (byte_replies.h), and report
//                    the reply's bytes
//   idle_ms=N        close a connection to the session's services that
//                    sends nothing for N ms (the runtime's limit otherwise)
//   connections=N    keep at most N such connections (likewise)
//   quit=1           end the session and the process
//   reply.N=HEX      the bytes function N of the hand-off and session
//                    start answers (handoff_replies.cpp)
//   bytes=PATH       byte mode: every function the file names answers its
//                    bytes and reports its request body as it came
//                    (byte_replies.cpp)
// Standard error goes to DIR/stderr. DIR/report gets one line per event:
//   rpc program=P version=V procedure=N    each incoming ONC RPC call
//   packet comm_version=C program=T function=F version=V data_kind=K
//     request_id=R may_return_callback=M request_address=A mm_address=A
//     session=W0.W1                         the header of each packet that
//                                           came in (A: type.program.version,
//                                           or the type alone when not ONC RPC)
//   session request=ID session=S            each session request seen (S: word 0
//                                           of its session id)
//   session rejected=ID
//   session collide=ID status=S             our own request sent to a requester
//                                           (S: the send's status)
//   call type=T function=F host=H program=P version=V procedure=N flags=G body=HEX
//   answer function=F reply=HEX            what a hand-off function answered
//   callback function=2 status=S answer=A  (A: the status the client answered)
//   callback function=N index=I status=S reply=HEX   a callback sent as bytes
//   open kind=K text=T                      call type 4, function 3
//   close                                   call type 4, function 4
//   peer exit dropped=D                     the peer exit request (D: 1 when
//                                           the caller's peer was dropped)
//   listening port=P                        each port its services listen
//                                           at, once serving (with --dir)
//   nameserver port=P status=S              the registration (S: the name
//                                           server's status byte, -1 when
//                                           it could not be reached)
// Type index 0, function 3 (a final call) ends the session and the process.
//
// With VRQNMSPORT set, a session started with --dir registers its record
// with the name server at that port on 127.0.0.1: "_ProcessName" "Zelvo",
// "_PeerType" "1", "_ContactFlag" "1", "_Version" and "_Datecode" (the
// version and build knobs), "_Adr1" (its address id) and the six address
// keys of its message module. The record lives as long as the connection
// that registered it, which the session keeps open until it ends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "byte_replies.h"
#include "handoff_replies.h"
#include "plat/thread.h"
#include "rtlcore/xar.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_mm_protocol.h"
#include "zelconn/zel_peer_address.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_session_manager.h"
#include "zelconn/zel_session_stack.h"
#include "zelconn/zel_sockets.h"
#include "zelmarshal/zel_callback_records.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

namespace {

constexpr int kApi = 0;
constexpr int kCallbacks = 10;
constexpr int kEndSession = 3;
constexpr int kNameGet = 596;
constexpr int kInitializeCallback = 2;
constexpr int kConnection = 4;
constexpr int kOpenConnection = 3;
constexpr int kCloseConnection = 4;
constexpr int kSyncRequest = 993;
constexpr int kSyncCallback = 123;
constexpr int kFunctions = 8192;
constexpr unsigned kNameMax = 1024;

struct Knobs {
  int reject = 0;
  int collide = 0;
  bool ignore = false;
  bool callback = false;
  int delay_ms = 0;
  bool exit_mid_call = false;
  bool exec = false;  // 993 calls back 123 before its answer
  std::string name = "model";
  std::string version = "34";    // the session start's version and build texts
  std::string build = "2013180";
  int idle_ms = 0;  // 0: the runtime's own limits
  int connections = 0;
};

Knobs g_knobs;
std::string g_dir;
std::string g_text_root;
FILE* g_report = nullptr;
bool g_quit = false;
bool g_calling_back = false;
bool g_bytes_calling_back = false;  // the callback's records are bytes

void report(const std::string& line) {
  std::fprintf(g_report, "%s\n", line.c_str());
  std::fflush(g_report);
}

// ---- records ----------------------------------------------------------------

// The largest argument and result record any row decodes into.
constexpr int kRecordSize = 64;

struct HandleArgs {
  int handle;
};
struct NameResult {
  int status;
  char* name;
};

using record_proc = int (*)(XDR*, void*);
using answer_fn = bool (*)(const void* args, void** result);

int xdr_handle_args(XDR* x, void* r) { return xdr_int(x, &static_cast<HandleArgs*>(r)->handle); }
int xdr_name_result(XDR* x, void* r) {
  auto* n = static_cast<NameResult*>(r);
  return xdr_int(x, &n->status) && xdr_string(x, &n->name, kNameMax);
}

bool answer_name(const void*, void** result) {
  auto* r = static_cast<NameResult*>(std::calloc(1, sizeof(NameResult)));
  r->status = 0;
  r->name = strdup(g_knobs.name.c_str());
  *result = r;
  return true;
}

// What the session answers, by function of type index 0: the records and
// the answer. A row without an answer takes the call and sends no result.
struct ApiRow {
  int function;
  record_proc args, result;
  answer_fn answer;
};
const ApiRow kApiRows[] = {
    {kEndSession, nullptr, nullptr, nullptr},
    {kNameGet, xdr_handle_args, xdr_name_result, answer_name},
};

const ApiRow* api_row(int function) {
  for (const ApiRow& row : kApiRows)
    if (row.function == function) return &row;
  return nullptr;
}


int api_args(XDR* x, void* record, int function) {
  if (byte_mode_serves(function)) return byte_mode_args(x, record, function);
  if (handoff_serves(function)) return handoff_args(x, record, function);
  const ApiRow* row = api_row(function);
  if (row == nullptr) return 0;
  return row->args == nullptr || row->args(x, record);
}
int api_result(XDR* x, void* record, int function) {
  if (byte_mode_serves(function)) return byte_mode_result(x, record, function);
  if (handoff_serves(function)) return handoff_result(x, record, function);
  const ApiRow* row = api_row(function);
  if (row == nullptr) return 0;
  return row->result == nullptr || row->result(x, record);
}
// The session calls back the session start and the synchronized execution.
// The synchronized execution's callback carries nothing either way.
int callback_args(XDR* x, void* record, int n) {
  if (g_bytes_calling_back) return byte_record_xdr(x, record);
  return n == kSyncCallback || (n == kInitializeCallback && xdr_user_initialize_in(x, record));
}
int callback_result(XDR* x, void* record, int n) {
  if (g_bytes_calling_back) return byte_record_xdr(x, record);
  return n == kSyncCallback || (n == kInitializeCallback && xdr_user_initialize_out(x, record));
}

// The record's bytes on the wire, in hex.
std::string body_hex(const ApiRow* row, void* record) {
  if (row == nullptr || row->args == nullptr || record == nullptr) return "";
  char bytes[kNameMax + 64];
  XDR x;
  xdrmem_create(&x, bytes, sizeof bytes, XDR_ENCODE);
  std::string hex;
  if (row->args(&x, record)) {
    const unsigned n = xdr_getpos(&x);
    char two[3];
    for (unsigned i = 0; i < n; ++i) {
      std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(bytes[i]));
      hex += two;
    }
  }
  xdr_destroy(&x);
  return hex;
}

// ---- serving ------------------------------------------------------------------

void free_output(service_output_release*, void* output) {
  void* envelope = output;
  XDR x{};
  x.x_op = XDR_FREE;
  xdr_server_to_client_out16(&x, &envelope);
}
service_output_release g_free_output = {free_output};

// Callback 2 to the caller (the last one when none is named); false when
// it failed.
bool call_back(peer_handle caller = kNoPeer) {
  if (caller.array_index < 0 && !get_handle_to_last_caller(&caller)) return false;
  char program[] = "zv_session";
  char rpc[] = "-rpc";
  char* arguments[] = {program, rpc};
  std::string version = g_knobs.version;
  std::string build = g_knobs.build;
  user_initialize_args argument{2, arguments, version.data(), build.data(), 0};
  user_initialize_result answer{};
  client_to_server_in16 callback{};
  callback.function_code = (kCallbacks << 16) | kInitializeCallback;
  callback.function = kInitializeCallback;
  callback.record = &argument;
  client_to_server_out16 reply{};
  reply.record = &answer;
  void* h = &callback;
  void* r = &reply;
  int status = -1;
  g_calling_back = true;
  comm_call(caller, kCallbacks, kInitializeCallback, 0, &h, &r, 30, 0, &status);
  g_calling_back = false;
  report("callback function=2 status=" + std::to_string(status) + " answer=" + std::to_string(answer.status));
  return status == 0;
}

// Callback 123 to the last caller: it runs the function on top of its
// synchronized execution stack.
void call_back_sync() {
  peer_handle caller = kNoPeer;
  if (!get_handle_to_last_caller(&caller)) return;
  int32_t nothing = 0;
  client_to_server_in16 callback{};
  callback.function_code = (kCallbacks << 16) | kSyncCallback;
  callback.function = kSyncCallback;
  callback.record = &nothing;
  client_to_server_out16 reply{};
  reply.record = &nothing;
  void* h = &callback;
  void* r = &reply;
  int status = -1;
  comm_call(caller, kCallbacks, kSyncCallback, 0, &h, &r, 30, 0, &status);
  report("callback function=123 status=" + std::to_string(status));
}

// A callback to the last caller with argument bytes; its reply's bytes are
// reported.
void call_back_bytes(const ByteCallback& c) {
  peer_handle caller = kNoPeer;
  if (!get_handle_to_last_caller(&caller)) return;
  void* argument = byte_record_make(c.bytes);
  void* answer = byte_record_make("");
  client_to_server_in16 callback{};
  callback.function_code = (kCallbacks << 16) | c.number;
  callback.function = static_cast<uint32_t>(c.index);  // word 6: the registry index
  callback.record = argument;
  client_to_server_out16 reply{};
  reply.record = answer;
  void* h = &callback;
  void* r = &reply;
  int status = -1;
  g_bytes_calling_back = true;
  comm_call(caller, kCallbacks, c.number, 0, &h, &r, 30, 0, &status);
  g_bytes_calling_back = false;
  report("callback function=" + std::to_string(c.number) + " index=" + std::to_string(c.index) +
         " status=" + std::to_string(status) + " reply=" + byte_record_hex(answer));
  byte_record_free(argument);
  byte_record_free(answer);
}

int serve_api(void* input, service_release_fn release, service_release_context* context, void** output,
              service_output_release** output_release) {
  auto* in = static_cast<server_to_client_in16*>(input);
  const int function = function_code_function(in->function_code);
  const bool bytes = byte_mode_serves(function);
  const bool handoff = !bytes && handoff_serves(function);
  const ApiRow* row = bytes || handoff ? nullptr : api_row(function);
  std::ostringstream line;
  line << "call type=" << function_code_type_index(in->function_code) << " function=" << function
       << " host=" << (in->host != nullptr ? in->host : "") << " program=" << in->program
       << " version=" << in->version << " procedure=" << in->procedure << " flags=" << in->flags
       << " body="
       << (bytes     ? byte_mode_body_hex(in->record)
           : handoff ? handoff_body_hex(in->record)
                     : body_hex(row, in->record));
  report(line.str());
  // The answer is made while the arguments are still there.
  void* result = bytes ? byte_mode_answer(function) : handoff ? handoff_answer(function) : nullptr;
  const bool answered = (bytes && result != nullptr) || handoff ||
                        (row != nullptr && row->answer != nullptr && row->answer(in->record, &result));
  release(input, context);
  auto* out = static_cast<server_to_client_out16*>(std::calloc(1, sizeof(server_to_client_out16)));
  out->function_code = function;
  out->record = result;
  if (function == kEndSession) g_quit = true;
  if (g_knobs.exit_mid_call && !g_quit) {
    report("exit");
    // Dies without answering, but leaves the portmapper clean.
    send_shutdown();
    close_in_channel();
    std::_Exit(0);
  }
  // The calls the client makes while it serves the callback get no callback.
  if (!answered || (g_knobs.callback && !g_calling_back && !call_back())) {
    free_output(nullptr, out);
    return g_quit ? 1 : 0;
  }
  if (handoff) report("answer function=" + std::to_string(function) + " reply=" + handoff_body_hex(result));
  if (function == kSyncRequest && g_knobs.exec) call_back_sync();
  for (const ByteCallback& c : byte_callbacks_take()) call_back_bytes(c);
  if (g_knobs.delay_ms > 0) Sleep(static_cast<DWORD>(g_knobs.delay_ms));
  *output = out;
  *output_release = &g_free_output;
  return 1;
}
service_fn api_service(int function) {
  return api_row(function) != nullptr || handoff_serves(function) || byte_mode_serves(function) ? serve_api
                                                                                              : nullptr;
}

// Call type 4, the session connection: function 3 opens it with the open
// request (answered after a callback of the session start), function 4, a
// final call, closes it. Neither has a reply record.
int xdr_nothing(XDR*, void*) { return 1; }
zel_xdr_proc connection_request(int function) {
  if (function == kOpenConnection) return xdr_session_open_request;
  return function == kCloseConnection ? xdr_nothing : nullptr;
}
zel_xdr_proc connection_reply(int function) {
  return function == kOpenConnection || function == kCloseConnection ? xdr_nothing : nullptr;
}

int serve_open(void* input, service_release_fn release, service_release_context* context, void**,
               service_output_release**) {
  const auto* open = static_cast<const session_open_request*>(input);
  report("open kind=" + std::to_string(open != nullptr ? open->kind : 0) +
         " text=" + (open != nullptr && open->text != nullptr ? open->text : ""));
  release(input, context);
  return call_back() ? 1 : 0;
}
int serve_close(void* input, service_release_fn release, service_release_context* context, void**,
                service_output_release**) {
  report("close");
  release(input, context);
  return 1;
}
// The peer exit request, served as the runtime serves it, and reported.
int serve_peer_exit(void* input, service_release_fn release, service_release_context* context, void** output,
                    service_output_release** output_release) {
  peer_handle caller = kNoPeer;
  get_handle_to_last_caller(&caller);
  const int served = pdm_tell_pdmserver_exit(input, release, context, output, output_release);
  report(std::string("peer exit dropped=") + (peer_handle_valid(caller) ? "0" : "1"));
  return served;
}
service_fn peer_exit_service(int function) { return peer_exit_req_xdr(function) != nullptr ? serve_peer_exit : nullptr; }

service_fn connection_service(int function) {
  if (function == kOpenConnection) return serve_open;
  return function == kCloseConnection ? serve_close : nullptr;
}

// The transport's own routines, and a copy whose argument decoding also
// reports the packet's header as it came in.
using transport_ops = std::remove_const_t<std::remove_pointer_t<decltype(SVCXPRT::xp_ops)>>;
const transport_ops* g_plain_ops = nullptr;
transport_ops g_reporting_ops{};

// Only an ONC RPC address carries more than its type.
std::string address_words(const PeerChannelAddress& a) {
  if (a.address_type != PEER_ADDRESS_ONC_RPC) return std::to_string(a.address_type);
  return std::to_string(a.address_type) + "." + std::to_string(a.rpcnum) + "." + std::to_string(a.rpcversion);
}

bool_t reporting_getargs(SVCXPRT* transport, xdrproc_t proc, void* args) {
  if (!g_plain_ops->xp_getargs(transport, proc, args)) return 0;
  const session_transmit_data& h = static_cast<comm17_packet*>(args)->header;
  std::ostringstream line;
  line << "packet comm_version=" << h.comm_version << " program=" << h.program << " function=" << h.function
       << " version=" << h.version << " data_kind=" << h.data_kind << " request_id=" << h.request_id
       << " may_return_callback=" << h.may_return_callback << " request_address=" << address_words(h.request_address)
       << " mm_address=" << address_words(h.mm_address) << " session=" << h.session.word0 << "." << h.session.word1;
  report(line.str());
  return 1;
}

// Every incoming call is counted before the engine's dispatch takes it.
void counting_dispatch(svc_req* request, SVCXPRT* transport) {
  report("rpc program=" + std::to_string(request->rq_prog) + " version=" + std::to_string(request->rq_vers) +
         " procedure=" + std::to_string(request->rq_proc));
  g_plain_ops = transport->xp_ops;
  g_reporting_ops = *g_plain_ops;
  g_reporting_ops.xp_getargs = reporting_getargs;
  transport->xp_ops = &g_reporting_ops;
  peer_dispatch_sunrpc_VER_2_0(request, transport);
  transport->xp_ops = g_plain_ops;
}

rpc_function_flags g_flags[kFunctions] = {};

void fill_entry(int type_index) {
  rpc_table_entry* e = get_rpc_table_entry16(type_index);
  e->magic = kRpcEntryMagic;
  e->api_args = api_args;
  e->api_result = api_result;
  e->callback_args = callback_args;
  e->callback_result = callback_result;
  e->api_args_size = kRecordSize;
  e->api_result_size = kRecordSize;
  e->callback_args_size = sizeof(user_initialize_args);
  e->callback_result_size = sizeof(user_initialize_result);
  e->program = get_own_callback_address().rpcnum;
  e->comm_type = PEER_COMM_ONC_RPC;
  e->function_flags = g_flags;
}

bool start_serving() {
  set_msg_module_mode(1);
  set_in_channel_dispatch(counting_dispatch);
  if (comm_layer_initialize(0) != 1) return false;
  for (int i = 0; i < kFunctions; ++i) g_flags[i] = {i, 0};
  fill_entry(kApi);
  fill_entry(kCallbacks);
  return initialize_comm_app_interface(kApi, xdr_server_to_client_in16top, xdr_server_to_client_out16top,
                                       api_service) == 1 &&
         register_xdr_gen_fcn_req(kCallbacks, 0, xdr_client_to_server_in16top) == 1 &&
         register_xdr_gen_fcn_reply(kCallbacks, 0, xdr_client_to_server_out16top) == 1 &&
         register_xdr_gen_fcn_req(kConnection, 0, connection_request) == 1 &&
         register_xdr_gen_fcn_reply(kConnection, 0, connection_reply) == 1 &&
         register_svc_gen_fcn(kConnection, 0, connection_service) == 1 &&
         register_xdr_gen_fcn_req(kPeerExitProgram, 0, peer_exit_req_xdr) == 1 &&
         register_xdr_gen_fcn_reply(kPeerExitProgram, 0, peer_exit_reply_xdr) == 1 &&
         register_svc_gen_fcn(kPeerExitProgram, 0, peer_exit_service) == 1;
}

// ---- knobs --------------------------------------------------------------------

std::filesystem::file_time_type g_knobs_time{};
std::string g_knobs_first_line;

void read_knobs() {
  const std::string path = g_dir + "/knobs";
  std::error_code ec;
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return;
  // The file is read whole, and only when it was not replaced meanwhile:
  // a time of one file with the text of another would read the same knobs
  // again at the next look and start their counts afresh.
  std::string text;
  {
    std::ifstream whole(path);
    text.assign(std::istreambuf_iterator<char>(whole), std::istreambuf_iterator<char>());
  }
  if (std::filesystem::last_write_time(path, ec) != time || ec) return;
  // Two files written within the clock's granularity share their time: the
  // first line (the generation) tells them apart.
  const std::string first = text.substr(0, text.find('\n'));
  if (time == g_knobs_time && first == g_knobs_first_line) return;
  g_knobs_time = time;
  g_knobs_first_line = first;
  Knobs k;
  handoff_reset_replies(g_text_root);
  byte_mode_reset();
  byte_callbacks_take();
  std::string generation;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
    const int number = std::atoi(value.c_str());
    if (name == "reject") k.reject = number;
    if (name == "collide") k.collide = number;
    if (name == "ignore") k.ignore = number != 0;
    if (name == "callback") k.callback = number != 0;
    if (name == "delay_ms") k.delay_ms = number;
    if (name == "exit_mid_call") k.exit_mid_call = number != 0;
    if (name == "exec") k.exec = number != 0;
    if (name == "name") k.name = value;
    if (name == "version") k.version = value;
    if (name == "build") k.build = value;
    if (name == "idle_ms") k.idle_ms = number;
    if (name == "connections") k.connections = number;
    if (name == "quit" && number != 0) g_quit = true;
    if (name == "generation") generation = value;
    handoff_reply_knob(name, value);
    byte_mode_knob(name, value);
    byte_callbacks_knob(name, value);
  }
  g_knobs = k;
  zelconn::set_service_connection_limits(k.idle_ms, k.connections);
  std::ofstream(g_dir + "/applied.tmp") << generation;
  std::filesystem::rename(g_dir + "/applied.tmp", g_dir + "/applied");
}

// A session the requester's own session gives way to, as both sides order
// sessions; false when none is near.
bool session_over(const Session_Id& theirs, Session_Id* ours) {
  for (int d2 = 0; d2 < 100; ++d2)
    for (int d1 = 0; d1 < 1000; ++d1) {
      Session_Id s = theirs;
      if (s.word0 % 2 == 0) ++s.word0;
      s.word1 += d1;
      s.word2 += d2;
      if (compare_session_ids(theirs, s) < 0) {
        *ours = s;
        return true;
      }
    }
  return false;
}

// Sends the requester a session request of ours, which it meets while it
// waits for the answer to its own: a collision it does not retry.
void send_colliding_request(const SessionMessage& theirs) {
  Session_Id session{};
  peer_handle peer = kNoPeer;
  if (!session_over(theirs.session, &session) ||
      (!get_peer_by_mm_address(theirs.sender_mm, &peer) &&
       add_peer("requester", PEER_COMM_ONC_RPC, -1, -1, -1, theirs.sender_mm, PEER_TYPE_MM, &peer) != 1)) {
    report("session collide failed");
    return;
  }
  SessionMessage ours;
  create_session_message(session, SM_MSG_REQUEST, &ours);
  ours.request_id = next_request_id();
  const int status = send_session_request(peer, ours);
  report("session collide=" + std::to_string(ours.request_id) + " status=" + std::to_string(status));
  // The requester looks at incoming requests just before its answers: the
  // rejection comes late enough for one look to see ours first.
  Sleep(50);
}

// Takes the next message the module holds for us: a session request is
// reported, and rejected or left unanswered when the knobs say so, else
// served; anything else goes to the session manager as the engine would
// meet it. Whether there was one. Taking it is the one look at the module
// a request costs: the session engine reads it back from our hands.
bool take_next_message() {
  SessionMessage m{};
  if (pcm_get_next_message(&m) != 1) return false;
  if (m.kind != SM_MSG_REQUEST) {
    pcm_hand_back_message(m);
    SessionContext context{};
    int input = 0;
    get_input_message(0, SM_MODE_IDLE, &context, &input);
    return true;
  }
  report("session request=" + std::to_string(m.request_id) + " session=" + std::to_string(m.session.word0));
  if (g_knobs.ignore) return true;
  if (g_knobs.collide > 0 || g_knobs.reject > 0) {
    if (g_knobs.collide > 0) {
      --g_knobs.collide;
      send_colliding_request(m);
    } else {
      --g_knobs.reject;
    }
    reply_session_message(m, SM_MSG_REJECT, SM_REJECT_DEADLOCK);
    report("session rejected=" + std::to_string(m.request_id));
    return true;
  }
  pcm_hand_back_message(m);
  comm_serve_call(20, 0);
  return true;
}

// The started mode's argument "-rpc:HOST:PROGRAM:TEXTROOT:-1"; false when
// it has another form.
bool parse_start_argument(const std::string& arg, std::string* host, int* program) {
  const std::string tail = ":-1";
  if (arg.rfind("-rpc:", 0) != 0 || arg.size() < 5 + tail.size() ||
      arg.compare(arg.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  const std::string fields = arg.substr(5, arg.size() - 5 - tail.size());
  const size_t first = fields.find(':');
  const size_t second = first == std::string::npos ? first : fields.find(':', first + 1);
  if (second == std::string::npos) return false;
  *host = fields.substr(0, first);
  *program = std::atoi(fields.substr(first + 1, second - first - 1).c_str());
  g_text_root = fields.substr(second + 1);
  return *program > 0;
}

// ---- name server ---------------------------------------------------------------

using Entries = std::vector<std::pair<std::string, std::string>>;

void put_word(std::string* out, int32_t value) {
  const uint32_t raw = htonl(static_cast<uint32_t>(value));
  out->append(reinterpret_cast<const char*>(&raw), 4);
}
// A text is its length, then the length again and the bytes.
void put_text(std::string* out, const std::string& text) {
  put_word(out, static_cast<int32_t>(text.size()));
  put_word(out, static_cast<int32_t>(text.size()));
  out->append(text);
}

int add_property(void* context, const char* name, const char* value) {
  static_cast<Entries*>(context)->emplace_back(name, value);
  return 1;
}

int g_name_server = -1;  // open while the session runs: the record lives with it

void register_with_name_server(const std::string& id) {
  const char* port_text = std::getenv("VRQNMSPORT");
  if (port_text == nullptr || *port_text == 0) return;
  const int port = std::atoi(port_text);
  Entries entries = {{"_ProcessName", "Zelvo"},      {"_PeerType", "1"},
                     {"_ContactFlag", "1"},          {"_Version", g_knobs.version},
                     {"_Datecode", g_knobs.build}, {"_Adr1", id}};
  PeerChannelAddress* mm = nullptr;
  char* host = nullptr;
  if (GetZelvoAddressByID(id.c_str(), &mm, &host) == 1) {
    peer_address_to_properties(*mm, add_property, &entries);
    delete mm;
    delete[] host;
  }
  std::string request("\x40\0\0\0\x02", 5);
  put_word(&request, static_cast<int32_t>(getpid()));
  put_word(&request, static_cast<int32_t>(entries.size()));
  for (const auto& [key, value] : entries) {
    put_text(&request, key);
    put_text(&request, value);
  }
  int status = -1;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  unsigned char answer = 0;
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()) &&
      recv(fd, &answer, 1, MSG_WAITALL) == 1) {
    status = answer;
    g_name_server = fd;
  } else if (fd >= 0) {
    close(fd);
  }
  report("nameserver port=" + std::to_string(port) + " status=" + std::to_string(status));
}

}  // namespace

int main(int argc, char** argv) {
  std::string host;
  int program = 0;
  const char* dir = std::getenv("ZV_SESSION_DIR");
  const bool started = argc == 2 && dir != nullptr && parse_start_argument(argv[1], &host, &program);
  if (!started && (argc != 3 || std::strcmp(argv[1], "--dir") != 0)) {
    std::fprintf(stderr, "usage: zv_session --dir DIR | ZV_SESSION_DIR=DIR zv_session -rpc:HOST:PROGRAM:ROOT:-1\n");
    return 2;
  }
  g_dir = started ? dir : argv[2];
  handoff_reset_replies(g_text_root);
  // Whatever goes wrong is kept beside the report.
  if (std::freopen((g_dir + "/stderr").c_str(), "a", stderr) == nullptr) return 1;
  g_report = std::fopen((g_dir + "/report").c_str(), "ae");  // not for the programs it starts
  if (g_report == nullptr || !start_serving()) {
    std::fprintf(stderr, "zv_session: cannot start serving\n");
    return 1;
  }
  char id[kPeerAddressIdSize];
  if (own_address_id(id, sizeof id) != 1) return 1;
  // Registered before the address id appears, so whoever waits for the id
  // finds the record too.
  if (!started) {
    for (int fd : zelconn::service_descriptors()) {
      sockaddr_in at{};
      socklen_t length = sizeof at;
      if (zelconn::socket_is_listening(fd) && getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) == 0)
        report("listening port=" + std::to_string(ntohs(at.sin_port)));
    }
    read_knobs();
    register_with_name_server(id);
  }
  std::ofstream(g_dir + "/address.id.tmp") << id;
  std::filesystem::rename(g_dir + "/address.id.tmp", g_dir + "/address.id");
  if (started) {
    // The knobs already there shape the session start too.
    read_knobs();
    // The client that started us waits for its session start.
    report("started host=" + host + " program=" + std::to_string(program) + " root=" + g_text_root);
    PeerChannelAddress client{};
    client.address_type = PEER_ADDRESS_ONC_RPC;
    client.rpcnum = program;
    client.rpcversion = 2;
    client.netaddr[0] = 127;
    client.netaddr[3] = 1;
    client.netaddr_length = 4;
    peer_handle peer = kNoPeer;
    if (add_peer("client", PEER_COMM_ONC_RPC, -1, -1, -1, client, PEER_TYPE_MM, &peer) != 1 || !call_back(peer)) {
      std::fprintf(stderr, "zv_session: the client that started us was not called back\n");
    }
  }
  // The message module rings when it queues a message: the session waits
  // for that, looking at the knobs at least every few milliseconds. News
  // is cleared before each look, so a message queued after it rings again,
  // and a module that has not rung is not asked again.
  constexpr long kIdleLookUs = 5000;
  while (!g_quit) {
    // A folder taken away means the test that started us has ended: no
    // one will ask us to quit.
    if (!std::filesystem::is_directory(g_dir)) break;
    msg_module_news_clear();
    read_knobs();
    // Between requests the services still take their callers and let
    // silent ones go, as a session's serving loop does.
    if (!take_next_message()) {
      check_rpc_fds();
      msg_module_news_wait(kIdleLookUs);
    }
  }
  comm_layer_shutdown();
  if (g_name_server >= 0) close(g_name_server);
  std::fclose(g_report);
  return 0;
}
