// Server records of a connection entry: further servers of a product, the
// programs started for them (over two pipes, or told their number on the
// command line) and the table of the six asynchronous servers.
#include "zelconn/zel_server_records.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "coreservices/dbg.h"
#include "coreservices/hostinfo.h"
#include "coreservices/runmode.h"
#include "plat/file.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "plat/process.h"
#include "plat/time.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_envelopes.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_peer_table.h"
#include "zelconn/zel_rpc_setup.h"
#include "zelconn/zel_xdr_streams.h"
#include "conn_internal.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

namespace {

constexpr int kServerLog = 0;
// A started server program has this long to register itself.
constexpr ULONGLONG kStartedServerWaitMs = 200 * 1000;
// It is served in slices short enough to notice a program that ended.
constexpr long kStartedServerPollSeconds = 1;
constexpr long kStartedServerServeSeconds = 100;

struct async_server_row {
  const char* name;
  int first;
  int second;
};
const async_server_row kAsyncServerRows[kAsyncServers] = {
    {"user_program", 0, 0},      {"ole_server", 399922, 399923}, {"product_2", 399924, 399925},
    {"product_3", 399926, 399938}, {"product_4", 0, 0},          {"concept_design", 399930, 399931},
};

int g_spawn_count = 0;
zel_async_connection_fn g_async_connection_function = nullptr;
int g_parent_index = -1;
bool g_parent_index_set = false;

// A whole decimal number of int range.
bool whole_number(const std::string& text, int* out) {
  if (text.empty() || text.size() > 11) return false;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (*end != 0 || value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int>(value);
  return true;
}

bool copy_text(char* out, size_t size, const char* text) {
  const size_t n = text != nullptr ? std::strlen(text) : 0;
  if (n >= size) return false;
  std::memcpy(out, text != nullptr ? text : "", n);
  out[n] = 0;
  return true;
}

// Peer type 2 serves the further products; 1 the main one.
int message_module_peer_type(int type_index) {
  return type_index == 1 || type_index == 2 || type_index == 11 || type_index == 12 ? PEER_TYPE_MM2 : PEER_TYPE_MM;
}

// The server's program over two new pipes: the child reads what we write.
bool spawn_pipe_server(peer_handle peer, rpc_server_record* record) {
  HANDLE child_in = nullptr, to_child = nullptr, from_child = nullptr, child_out = nullptr;
  if (!CreatePipe(&child_in, &to_child, nullptr, 0)) {
    std::perror("client cannot create pipe");
    return false;
  }
  if (!CreatePipe(&from_child, &child_out, nullptr, 0)) {
    std::perror("client cannot create pipe");
    CloseHandle(child_in);
    CloseHandle(to_child);
    return false;
  }
  record->spawn_index = spawn_foreign_program(record->path, record->arguments, record->program, child_in, child_out);
  // The child holds its own ends now.
  CloseHandle(child_in);
  CloseHandle(child_out);
  PeerChannel channel{};
  channel.read_handle = from_child;
  channel.write_handle = to_child;
  channel.close_read = 1;
  channel.close_write = 1;
  if (xdrpipe_create(channel.in.stream(), from_child, XDR_DECODE) != 1 ||
      xdrpipe_create(channel.out.stream(), to_child, XDR_ENCODE) != 1 || !set_peer_out_channel(peer, channel)) {
    xdrpipe_release(channel.in.stream());
    xdrpipe_release(channel.out.stream());
    CloseHandle(from_child);
    CloseHandle(to_child);
    return false;
  }
  return true;
}

// The record whose started program is awaited: the program connects back
// and opens a session (call type 4, function 3, kind -3), and its caller
// becomes the record's server.
struct awaited_server {
  int type_index;
  int server_index;
  rpc_server_record* record;
  bool registered;
};
awaited_server* g_awaited = nullptr;

constexpr int kConnectionCallType = 4;
constexpr int kOpenFunction = 3;
constexpr int kConnectBackKind = -3;

int started_xdr_nothing(XDR*, void*) { return 1; }
zel_xdr_proc started_open_request(int function) {
  return function == kOpenFunction ? xdr_session_open_request : nullptr;
}
zel_xdr_proc started_open_reply(int function) { return function == kOpenFunction ? started_xdr_nothing : nullptr; }

int serve_started_open(void* input, service_release_fn release, service_release_context* context, void**,
                       service_output_release**) {
  const char* name = "setup_rpc_server";
  const auto* open = static_cast<const session_open_request*>(input);
  const int kind = open != nullptr ? open->kind : 0;
  release(input, context);
  peer_handle caller = kNoPeer;
  PeerChannelAddress module{};
  // Only the connect-back of a program we wait for is taken.
  if (g_awaited == nullptr || g_awaited->registered || kind != kConnectBackKind ||
      !get_handle_to_last_caller(&caller) || !get_peer_mm_address(caller, &module) ||
      module.address_type != PEER_ADDRESS_ONC_RPC || module.rpcnum == 0) {
    zel_comm_log(kServerLog, 2, name, "session open refused: no started server awaited");
    return 0;
  }
  g_awaited->record->program = static_cast<int>(module.rpcnum);
  RpcServerPeerTableSet(g_awaited->type_index, g_awaited->server_index, caller);
  g_awaited->registered = true;
  zel_comm_log(kServerLog, 0, name, "started server registered with mm rpc number %ld\n",
               static_cast<long>(module.rpcnum));
  return 1;
}
service_fn started_open_service(int function) { return function == kOpenFunction ? serve_started_open : nullptr; }

// The session connection's open is decoded and served here unless this
// process already serves it otherwise (then the wait cannot work).
bool serve_started_opens() {
  const xdr_generator request = get_request_xdr_generator(kConnectionCallType, 0);
  const xdr_generator reply = get_reply_xdr_generator(kConnectionCallType, 0);
  const bool request_ok = request != nullptr
                              ? request(kOpenFunction) == xdr_session_open_request
                              : register_xdr_gen_fcn_req(kConnectionCallType, 0, started_open_request) == 1;
  const bool reply_ok = reply != nullptr
                            ? reply(kOpenFunction) != nullptr
                            : register_xdr_gen_fcn_reply(kConnectionCallType, 0, started_open_reply) == 1;
  const service_generator service = service_fcn_generator(kConnectionCallType, 0);
  const bool service_ok = service != nullptr
                              ? service == started_open_service
                              : register_svc_gen_fcn(kConnectionCallType, 0, started_open_service) == 1;
  if (!(request_ok && reply_ok && service_ok)) {
    zel_comm_log(kServerLog, 2, "setup_rpc_server", "session opens are served by another service");
    return false;
  }
  return true;
}

// Starts the server's program with our module's number, no shell between,
// and serves until the program has connected back, it has ended, or the
// wait is over.
bool start_and_await_server(int type_index, int server_index, rpc_server_record* record) {
  if (!serve_started_opens()) return false;
  char argument[64 + kServerPathMax];
  std::snprintf(argument, sizeof argument, "-rpc:%d:%s", get_msg_module_address().rpcnum, record->arguments);
  std::string line;
  for (char16_t c : plat::join_command_line({std::u16string(record->path, record->path + std::strlen(record->path)),
                                             std::u16string(argument, argument + std::strlen(argument))}))
    line.push_back(static_cast<char>(c));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(record->path, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
    dbg_order_debug_msg("setup_rpc_server", "cannot start server program %s", record->path);
    return false;
  }
  CloseHandle(child.hThread);
  awaited_server awaited{type_index, server_index, record, false};
  g_awaited = &awaited;
  const ULONGLONG start = GetTickCount64();
  DWORD code = STILL_ACTIVE;
  while (!awaited.registered && GetTickCount64() - start <= kStartedServerWaitMs) {
    app_service_peer_call(kStartedServerPollSeconds, 0, kStartedServerServeSeconds, 0);
    // A program that ended without connecting back never will.
    if (!awaited.registered && GetExitCodeProcess(child.hProcess, &code) && code != STILL_ACTIVE) break;
  }
  g_awaited = nullptr;
  CloseHandle(child.hProcess);
  if (!awaited.registered)
    dbg_order_debug_msg("setup_rpc_server", "server program %s did not connect back", record->path);
  return awaited.registered;
}

// Data texts compare without case and trailing backslashes; empty and
// "default" are the same.
std::string data_key(const char* text) {
  std::string s = text != nullptr ? text : "";
  while (!s.empty() && s.back() == '\\') s.pop_back();
  return strcasecmp(s.c_str(), "default") == 0 ? std::string() : s;
}

bool drop_server(int type_index, int server_index, rpc_server_record* record, int comm, const char* program_path,
                 const char* data) {
  const char* name = "subtract_rpc_server";
  const char* path = program_path != nullptr ? program_path : "";
  if (std::strcmp(record->path, path) != 0) {
    dbg_order_debug_msg(name, "progid %d mismatch: spec host '%s', arg host '%s'", record->program, record->path, path);
    return false;
  }
  if (strcasecmp(data_key(record->arguments).c_str(), data_key(data).c_str()) != 0) {
    dbg_order_debug_msg(name, "progid %d mismatch: spec data '%s', arg data '%s'", record->program, record->arguments,
                        data != nullptr ? data : "");
    return false;
  }
  if (record->state != comm) {
    dbg_order_debug_msg(name, "progid %d mismatch: spec comm %d, arg comm %d", record->program, record->state, comm);
    return false;
  }
  invalidate_peer(rpc_server_peer(type_index, server_index));
  RpcServerPeerTableSet(type_index, server_index, kNoPeer);
  *record = rpc_server_record{};
  return true;
}

}  // namespace

int setup_rpc_server(int type_index, int server_index, rpc_server_record* record, const char* host, int program,
                     int transport_choice, double release, const char* program_path, const char* arguments) {
  const char* name = "setup_rpc_server";
  zel_comm_log(kServerLog, 0, name, "Entered. rpcnum=%d\n", program);
  rpc_table_entry* entry = get_rpc_table_entry16(type_index);
  if (entry == nullptr || record == nullptr || server_index < 0 || server_index >= kRpcMaxServers) return 0;
  *record = rpc_server_record{};
  const bool older = (transport_choice & kServerOlderFlag) != 0;
  const int state = comm_type_of_transport(transport_choice & ~kServerOlderFlag);
  if (!copy_text(record->host, sizeof record->host, host) ||
      !copy_text(record->path, sizeof record->path, program_path) ||
      !copy_text(record->arguments, sizeof record->arguments, arguments)) {
    dbg_order_debug_msg(name, "host, program path or arguments too long");
    *record = rpc_server_record{};
    return 0;
  }
  record->state = state;
  record->program = program;

  int version = 1;
  int peer_type = 0;
  if (server_index > 5) {
    if (older) {
      version = 0;
      peer_type = 3;
    }
  } else if (type_index == 0 && entry->async_data.records[server_index].port >= 1) {
    version = 0;
    peer_type = PEER_TYPE_COMPAT;
  }
  const bool with_module = version == 1;
  if (release >= kServerVersion2Release) version = 2;
  else if (version == 1) version = -1;  // learned from the peer's message module

  PeerChannelAddress address{};
  if (state == PEER_COMM_ONC_RPC) {
    address.address_type = PEER_ADDRESS_ONC_RPC;
    address.rpcnum = program;
    if (zel_host_address(record->host, address.netaddr) != 4) {
      dbg_order_debug_msg(name, "add_peer failed - cannot resolve the peer name to IP address?");
      record->program = 0;
      return 0;
    }
    address.netaddr_length = 4;
    address.rpcversion = with_module ? 2 : 1;
    if (with_module) peer_type = message_module_peer_type(type_index);
  } else {
    peer_type = 3;
  }
  peer_handle peer = kNoPeer;
  if (!add_peer("Zel/Develop", state, version, type_index, program, address, peer_type, &peer)) {
    dbg_order_debug_msg(name, "add_peer failed");
    record->program = 0;
    return 0;
  }
  zel_comm_log(kServerLog, 0, name, "added peer with mm rpc number %ld.%d\n", static_cast<long>(program),
               address.rpcversion);
  if (state == PEER_COMM_PIPES) {
    if (!spawn_pipe_server(peer, record)) {
      invalidate_peer(peer);
      record->program = 0;
      return 0;
    }
  } else if (state == PEER_COMM_ONC_RPC && !peer_has_msg_module(peer)) {
    set_peer_out_request_address(peer, address);
    if (peer_type == PEER_TYPE_COMPAT) set_peer_compat_info(peer, 0, entry->async_data.records[server_index].port);
  } else if (state == PEER_COMM_ONC_RPC && record->path[0] != 0) {
    const bool registered = start_and_await_server(type_index, server_index, record);
    const peer_handle server = rpc_server_peer(type_index, server_index);
    // The program may have come in on the temporary peer's own row.
    if (!registered || server.array_index != peer.array_index || server.auth_key != peer.auth_key)
      invalidate_peer(peer);
    if (!registered) {
      record->program = 0;
      return 0;
    }
    peer = server;
  } else if (state != PEER_COMM_ONC_RPC) {
    zel_comm_log(kServerLog, 2, "add_rpc_server", "selected communication type not supported\n");
    invalidate_peer(peer);
    record->program = 0;
    return 0;
  }
  RpcServerPeerTableSet(type_index, server_index, peer);
  return 1;
}

int add_rpc_server(int type_index, const char* host, int program, int transport_choice, double release,
                   const char* program_path, const char* arguments) {
  rpc_table_entry* entry = get_rpc_table_entry16(type_index);
  if (entry == nullptr) return -1;
  // The first six records of the main product belong to the asynchronous servers.
  const int first = type_index == 0 ? kAsyncServers : 0;
  int index = -1;
  for (int i = first; i < entry->server_count && index < 0; ++i)
    if (entry->servers[i].program == 0) index = i;
  if (index < 0) {
    const int next = entry->server_count > first ? entry->server_count : first;
    if (next >= kRpcMaxServers) return -1;
    index = next;
    entry->server_count = next + 1;
  }
  return setup_rpc_server(type_index, index, &entry->servers[index], host, program, transport_choice, release,
                          program_path, arguments)
             ? index
             : -1;
}

int setup_async_rpc_server(int type_index, int index, const char* host, int program, int transport_choice,
                           double release, const char* program_path, const char* arguments) {
  rpc_table_entry* entry = get_rpc_table_entry16(type_index);
  if (index < 0 || index >= kAsyncServers) {
    dbg_order_debug_msg("setup_async_rpc_server", "Invalid server index %d", index);
    return -1;
  }
  if (entry == nullptr) return -1;
  set_rpc_entry_async_flag(type_index, 1);
  if (entry->server_count <= index) entry->server_count = index + 1;
  return setup_rpc_server(type_index, index, &entry->servers[index], host, program, transport_choice, release,
                          program_path, arguments)
             ? index
             : -1;
}

int subtract_rpc_server(int type_index, const char* host, int program, int transport_choice,
                        const char* program_path, const char* data) {
  const char* name = "subtract_rpc_server";
  rpc_table_entry* entry = get_rpc_table_entry16(type_index);
  unsigned char wanted[32] = {};
  const int length = host != nullptr ? zel_host_address(host, wanted) : 0;
  if (entry == nullptr || length == 0) {
    dbg_order_debug_msg(name, "server spec for progid %d does not exist", program);
    return 0;
  }
  const int comm = comm_type_of_transport(transport_choice & ~kServerOlderFlag);
  int found = 0, dropped = 0;
  for (int i = 0; i < entry->server_count && i < kRpcMaxServers; ++i) {
    rpc_server_record& record = entry->servers[i];
    if (record.program == 0 || record.program != program) continue;
    unsigned char address[32] = {};
    if (zel_host_address(record.host, address) != length || std::memcmp(address, wanted, length) != 0) continue;
    ++found;
    if (drop_server(type_index, i, &record, comm, program_path, data)) ++dropped;
  }
  if (found == 0) {
    dbg_order_debug_msg(name, "server spec for progid %d does not exist", program);
    return 0;
  }
  return dropped == found ? 1 : 0;
}

int get_rpcnum_for_async_svr_index(int index, const char** name, int* first, int* second) {
  if (index >= kAsyncServers) {
    std::fputs("get_rpcnum_for_async_svr_index :", stderr);
    std::fputs("The index of the async server is too large\n", stderr);
    return 0;
  }
  if (index < 0) {
    std::fputs("get_rpcnum_for_async_svr_index :", stderr);
    std::fputs("The index of the async server is negative\n", stderr);
    return 0;
  }
  if (name == nullptr || first == nullptr || second == nullptr) return 0;
  *name = kAsyncServerRows[index].name;
  *first = kAsyncServerRows[index].first;
  *second = kAsyncServerRows[index].second;
  return 1;
}

namespace {
int g_async_svr_index = 0;  // the user program's row until a server is chosen
}  // namespace

int get_async_svr_index() { return g_async_svr_index; }

int set_async_svr_index(int index) {
  const int before = g_async_svr_index;
  g_async_svr_index = index;
  return before;
}

int get_async_svr_index_by_name(const char* name, int* first, int* second) {
  for (int i = 0; i < kAsyncServers && name != nullptr; ++i) {
    if (std::strcmp(kAsyncServerRows[i].name, name) != 0) continue;
    if (first != nullptr) *first = kAsyncServerRows[i].first;
    if (second != nullptr) *second = kAsyncServerRows[i].second;
    return i;
  }
  return -1;
}

int spawn_foreign_program(const char* program_path, const char* arguments, int rpc_number, HANDLE read_handle,
                          HANDLE write_handle) {
  // The text is one argument of its own; quotes meant for a command line
  // around it go, everything else reaches the program byte for byte.
  std::string text = arguments != nullptr ? arguments : "";
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  const int read_fd = plat::pipe_descriptor(read_handle);
  const int write_fd = plat::pipe_descriptor(write_handle);
  long pid = -1;
  if (program_path != nullptr && read_fd >= 0 && write_fd >= 0) {
    plat::ChildStart start;
    start.program = program_path;
    start.args = {program_path, std::to_string(rpc_number), text, std::to_string(read_fd), std::to_string(write_fd)};
    pid = plat::start_child_inheriting(start, {read_fd, write_fd});
  }
  if (pid < 0) {
    std::printf("Can't spawn foreign program %s !\n", program_path != nullptr ? program_path : "");
    std::fflush(stdout);
    zel_exit_low(3);
  }
  plat::release_child(pid);
  return ++g_spawn_count;
}

int parse_async_connection_text(int type_index, const char* text) {
  rpc_table_entry* entry = get_rpc_table_entry16(type_index);
  if (entry == nullptr || text == nullptr) return 0;
  std::string fields[5];
  const char* at = text;
  for (int i = 0; i < 5; ++i) {
    const char* colon = i < 4 ? std::strchr(at, ':') : nullptr;
    if (i < 4 && colon == nullptr) return 0;
    fields[i] = colon != nullptr ? std::string(at, colon) : std::string(at);
    at = colon != nullptr ? colon + 1 : at;
  }
  async_connection_record record{};
  if (!copy_text(record.host, sizeof record.host, fields[0].c_str()) || !whole_number(fields[1], &record.port) ||
      !whole_number(fields[2], &record.program) || !whole_number(fields[3], &record.second_port) ||
      !whole_number(fields[4], &record.index) || record.index < 0 || record.index >= kAsyncServers)
    return 0;
  // A channel already open to that server stays the entry's to close.
  record.channel = entry->async_data.records[record.index].channel;
  entry->async_data.records[record.index] = record;
  set_rpc_entry_async_flag(type_index, 1);
  return 1;
}

void zel_set_parent_zeldev_index(int index) {
  if (g_parent_index_set) {
    std::fputs("zel_set_parent_zeldev_index: CALLED SECOND TIME\n", stderr);
    return;
  }
  g_parent_index = index;
  g_parent_index_set = true;
}

int zel_get_parent_zeldev_index() { return g_parent_index; }

namespace {

void clear_channel(async_channel* channel) {
  *channel = async_channel{};
  channel->kind = ASYNC_CHANNEL_NONE;
  channel->listening = -1;
  channel->socket = -1;
}

bool wrap_socket(async_channel* channel, int socket) {
  channel->kind = ASYNC_CHANNEL_SOCKET;
  channel->socket = socket;
  if (xdrsocket_create(channel->in.stream(), socket, XDR_DECODE) != 1 ||
      xdrsocket_create(channel->out.stream(), socket, XDR_ENCODE) != 1) {
    close_async_channel(channel);
    return false;
  }
  channel->kind = ASYNC_CHANNEL_SOCKET;
  return true;
}

}  // namespace

int open_async_channel(async_channel* channel, int program, int port) {
  if (channel == nullptr) return 0;
  clear_channel(channel);
  const int first = program == kTransientRequest ? kAsyncFirstPort : port;
  const int last = program == kTransientRequest ? kAsyncLastPort : port;
  for (int p = first; p <= last && p > 0; ++p) {
    int socket = -1;
    if (!zelconn::listen_tcp_at(p, 5, &socket)) continue;
    channel->kind = ASYNC_CHANNEL_SOCKET;
    channel->listening = socket;
    return p;
  }
  return 0;
}

int accept_async_connection(async_channel* channel) {
  if (channel == nullptr || channel->kind != ASYNC_CHANNEL_SOCKET || channel->listening < 0 || channel->socket >= 0)
    return 0;
  const int socket = zelconn::accept_tcp(channel->listening);
  return socket >= 0 && wrap_socket(channel, socket) ? 1 : 0;
}

int make_async_connection(async_channel* channel, const char* host, int port) {
  if (channel == nullptr) return 0;
  clear_channel(channel);
  unsigned char address[32] = {};
  if (host == nullptr || zel_host_address(host, address) != 4) return 0;
  int socket = -1, error = 0;
  if (zelconn::connect_tcp(address, port, &socket, &error) != 1) {
    zel_comm_log(kServerLog, 2, "make_async_connection", "connect failed, error = %d", error);
    return 0;
  }
  return wrap_socket(channel, socket) ? 1 : 0;
}

int open_async_pipes(async_channel* channel, HANDLE read_handle, HANDLE write_handle) {
  if (channel == nullptr) return 0;
  clear_channel(channel);
  if (xdrpipe_create(channel->in.stream(), read_handle, XDR_DECODE) != 1 ||
      xdrpipe_create(channel->out.stream(), write_handle, XDR_ENCODE) != 1) {
    xdrpipe_release(channel->in.stream());
    xdrpipe_release(channel->out.stream());
    clear_channel(channel);
    return 0;
  }
  channel->kind = ASYNC_CHANNEL_PIPES;
  channel->read_handle = read_handle;
  channel->write_handle = write_handle;
  return 1;
}

int open_async_descriptors(async_channel* channel, int read_fd, int write_fd) {
  if (channel == nullptr) return 0;
  clear_channel(channel);
  FILE* reading = plat::stream_over_descriptor(read_fd, false);
  FILE* writing = reading != nullptr ? plat::stream_over_descriptor(write_fd, true) : nullptr;
  if (writing == nullptr) {
    if (reading != nullptr) std::fclose(reading);
    return 0;
  }
  channel->kind = ASYNC_CHANNEL_DESCRIPTORS;
  channel->read_stream = reading;
  channel->write_stream = writing;
  xdrstdio_create(channel->in.stream(), reading, XDR_DECODE);
  xdrstdio_create(channel->out.stream(), writing, XDR_ENCODE);
  return 1;
}

int flush_async_channel(async_channel* channel) {
  if (channel == nullptr) return 0;
  if (channel->kind == ASYNC_CHANNEL_PIPES) return force_write_buffer(channel->out.stream());
  if (channel->kind == ASYNC_CHANNEL_DESCRIPTORS) return std::fflush(channel->write_stream) == 0 ? 1 : 0;
  if (channel->kind == ASYNC_CHANNEL_SOCKET && channel->socket >= 0) return xdrsocket_flush(channel->out.stream());
  return 0;
}

void close_async_channel(async_channel* channel) {
  if (channel == nullptr) return;
  if (channel->kind == ASYNC_CHANNEL_PIPES) {
    force_write_buffer(channel->out.stream());
    xdrpipe_release(channel->in.stream());
    xdrpipe_release(channel->out.stream());
  } else if (channel->kind == ASYNC_CHANNEL_DESCRIPTORS) {
    // A standard-I/O stream's destroy flushes; closing ends the duplicates.
    xdr_destroy(channel->in.stream());
    xdr_destroy(channel->out.stream());
    std::fclose(channel->read_stream);
    std::fclose(channel->write_stream);
  } else if (channel->kind == ASYNC_CHANNEL_SOCKET) {
    // Destroying a socket stream flushes it and releases its buffer.
    if (channel->in.made()) xdr_destroy(channel->in.stream());
    if (channel->out.made()) xdr_destroy(channel->out.stream());
    if (channel->socket >= 0) zelconn::close_socket(channel->socket);
    if (channel->listening >= 0) zelconn::close_socket(channel->listening);
  }
  clear_channel(channel);
}

void close_entry_pipe_sockets(int type_index) {
  rpc_table_entry* entry = get_rpc_table_entry16(type_index);
  if (entry == nullptr) return;
  for (async_connection_record& record : entry->async_data.records) close_async_channel(&record.channel);
  if (entry->comm_type == PEER_COMM_PIPES) close_async_channel(&entry->async_data.channel);
}

void close_async_connection_sockets(int type_index) {
  rpc_table_entry* entry = get_rpc_table_entry16(type_index);
  if (entry == nullptr || entry->async_data.kind != ASYNC_CHANNEL_SOCKET) return;
  for (async_connection_record& record : entry->async_data.records)
    if (record.channel.kind == ASYNC_CHANNEL_SOCKET) close_async_channel(&record.channel);
  if (entry->async_data.channel.kind == ASYNC_CHANNEL_SOCKET) close_async_channel(&entry->async_data.channel);
}

zel_async_connection_fn zel_register_async_connection_function(zel_async_connection_fn function) {
  const zel_async_connection_fn before = g_async_connection_function;
  g_async_connection_function = function;
  return before;
}

int zel_async_connection_dispatch(async_channel* channel) {
  if (g_async_connection_function == nullptr) {
    std::fputs("Zelvo not setup for ASYNC CONNECTIONS \n", stderr);
    return 0;
  }
  return g_async_connection_function(channel);
}
