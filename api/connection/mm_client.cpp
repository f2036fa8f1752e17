// This process's message module: its address and client, its start under a
// transient program number, the version check, the queue wrappers and the
// shutdown.
#include "zelconn/zel_mm_client.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "conn_internal.h"
#include "coreservices/regpmap.h"
#include "coreservices/runmode.h"
#include "fileaccess/zelbackground.h"
#include "plat/doorbell.h"
#include "plat/env.h"
#include "plat/process.h"
#include "plat/sysinfo.h"
#include "plat/thread.h"
#include "plat/time.h"
#include "rtlcore/xar.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_conn_table.h"
#include "zelconn/zel_locks.h"
#include "zelconn/zel_peer_address.h"
#include "zelconn/zel_portmap.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/rpc.h>

namespace {

struct MsgModuleState {
  int mode = 1;
  PeerChannelAddress own{};
  PeerChannelAddress mm{};
  HANDLE lock = nullptr;
  __rpc_client* client = nullptr;
  int incarnation = 0;
  bool started = false;
  int base = 0;  // 0 until the first choice
  plat::Doorbell news;
  bool rang = false;  // the module has rung since it started
  // What the module's queue is known to hold without asking it. The module
  // rings whenever it queues a message, so between two rings a look that
  // came back empty would come back empty again, and what we take out
  // ourselves is known too. Each mark holds the count of rings it was made
  // under (`heard`) and stands only while no ring has come since.
  unsigned long long heard = 1;
  int bell_program = 0;  // the module whose rings the doorbell hears
  unsigned long long peeked_at = 0;  // `peeked` is the queue's whole request side
  std::vector<SessionMessage> peeked;
  unsigned long long all_empty_at = 0;
  unsigned long long session_empty_at = 0;
  Session_Id empty_session{};
  unsigned long long id_empty_at = 0;
  int empty_id = 0;
  // The queue's size, while the rings since it was last known are all
  // counted: every ring is one message queued, every take one gone.
  bool size_known = false;
  long long size = 0;
  long long rings = 0;  // the doorbell's count when last heard
  bool holding = false;  // a message handed back, read before the module's
  SessionMessage held{};
};
MsgModuleState g_mm;

bool mm_request_side(int kind) { return kind == SM_MSG_REQUEST || kind == SM_MSG_CANCEL || kind == SM_MSG_ABORT; }

int mm_magnitude(int id) { return id == INT_MIN ? INT_MAX : (id < 0 ? -id : id); }

bool mm_same_session(const Session_Id& a, const Session_Id& b) {
  return a.word0 == b.word0 && a.word1 == b.word1 && a.word2 == b.word2 && a.word3 == b.word3;
}

// Silence means nothing only from a module that is heard and has rung.
bool known(unsigned long long at) {
  return at == g_mm.heard && g_mm.rang && g_mm.news.listening() && g_mm.mm.rpcnum == g_mm.bell_program;
}

// Counts the rings taken so far into the queue's size.
void count_rings() {
  const long long rings = g_mm.news.rings();
  if (rings < 0) g_mm.size_known = false;
  else g_mm.size += rings - g_mm.rings;
  g_mm.rings = rings;
}

// Takes the rings so far into account: every mark made before goes stale.
void hear() {
  const bool rung = g_mm.news.clear();
  count_rings();
  if (!rung) return;
  g_mm.rang = true;
  ++g_mm.heard;
}

// A new module, or none: nothing known of its queue.
void forget_queue() {
  ++g_mm.heard;
  g_mm.size_known = false;
  g_mm.rings = g_mm.news.rings();
  g_mm.holding = false;
}

bool known_empty() { return g_mm.size_known && g_mm.size == 0 && known(g_mm.heard); }

// A message taken out of the queue.
void one_gone() {
  if (--g_mm.size < 0) g_mm.size_known = false;
}

// A request-side message taken out of the queue by a look or a delete
// leaves the rest of the known request side as it was.
void known_taken(bool (*match)(const SessionMessage&, const SessionMessage&), const SessionMessage& taken) {
  if (g_mm.peeked_at != g_mm.heard) return;
  for (auto it = g_mm.peeked.begin(); it != g_mm.peeked.end(); ++it) {
    if (match(*it, taken)) {
      g_mm.peeked.erase(it);
      return;
    }
  }
  g_mm.peeked_at = 0;  // not what was known: known no more
}

bool mm_same_message(const SessionMessage& a, const SessionMessage& b) {
  return a.kind == b.kind && a.request_id == b.request_id && mm_same_session(a.session, b.session);
}
bool deleted_by_id(const SessionMessage& a, const SessionMessage& b) { return a.request_id == b.request_id; }

void note_taken(const SessionMessage& m) {
  if (mm_request_side(m.kind)) known_taken(mm_same_message, m);
}

constexpr ULONGLONG kPrevModuleWaitMs = 150000;

bool module_in_use() { return g_mm.mode == 1 || g_mm.mode == 2; }

bool lock_held() { return g_mm.lock != nullptr && vrq_is_locked(g_mm.lock, 'r', 0) != 0; }

void close_lock() {
  if (g_mm.lock == nullptr) return;
  vrq_lock_close(g_mm.lock);
  g_mm.lock = nullptr;
}

// One of the optional-message readers: 1 with the message, 0 none, -1 failure.
int take_message(const mm_result* result, int kind, SessionMessage* out) {
  if (result == nullptr || result->kind != kind) return -1;
  if (!result->present) return 0;
  *out = result->message;
  return 1;
}

bool env_set(const char* name) { return GetEnvironmentVariableA(name, nullptr, 0) != 0; }

}  // namespace

int transient_program_base(DWORD pid) {
  const uint32_t scaled = static_cast<uint32_t>(pid) * 20u;
  return static_cast<int>((scaled & 0x1FFFFFFFu) | 0x40000000u);
}

int next_transient_program(int previous) {
  if (previous < kTransientFirst || previous >= kTransientLast) return kTransientFirst;
  return previous + 1;
}

int choose_transient_program(int version, int port) {
  if (g_mm.base == 0) g_mm.base = transient_program_base(GetCurrentProcessId());
  const int base = g_mm.base;
  const bool inside = base >= kTransientFirst && base <= kTransientLast;
  int candidate = next_transient_program(base);
  for (;;) {
    if (pmap_set_dispatch(static_cast<uint32_t>(candidate), static_cast<uint32_t>(version), IPPROTO_TCP, port)) {
      g_mm.base = candidate;
      return candidate;
    }
    if (!inside && candidate == kTransientLast) break;
    candidate = next_transient_program(candidate);
    if (candidate == base) break;
  }
  conn_log_error("choose_transient_program", "no transient program number is free");
  return 0;
}

int get_msg_module_mode() { return g_mm.mode; }
void set_msg_module_mode(int mode) { g_mm.mode = mode; }
PeerChannelAddress get_own_callback_address() { return g_mm.own; }
void set_own_callback_address(const PeerChannelAddress& address) { g_mm.own = address; }
PeerChannelAddress get_msg_module_address() { return g_mm.mm; }
void set_msg_module_address(const PeerChannelAddress& address) {
  g_mm.mm = address;
  forget_queue();
  drop_msg_module_channel();
}
int local_incarnation() { return g_mm.incarnation; }
HANDLE msg_module_lock() { return g_mm.lock; }

PeerChannelAddress unassigned_loopback_address() {
  PeerChannelAddress a{};
  a.address_type = PEER_ADDRESS_ONC_RPC;
  a.rpcnum = kUnassignedProgram;
  a.rpcversion = 2;
  a.netaddr[0] = 127;
  a.netaddr[3] = 1;
  a.netaddr_length = 4;
  return a;
}

int own_address_id(char* text, size_t size) { return GetIDByZelvoAddress(g_mm.mm, text, size); }

int msg_module_executable(char* out) {
  const DWORD n = GetEnvironmentVariableA("ZEL_COMM_MSG_EXE", out, 1024);
  if (n > 0 && n < 1024) return 1;
  return zel_get_comm_msg_exe(2, out);
}

__rpc_client* get_msg_module_channel() {
  if (g_mm.client != nullptr) return g_mm.client;
  g_mm.client = peer_client_create(g_mm.mm);
  if (g_mm.client == nullptr) conn_log_error("get_msg_module_channel", "unable to connect to the message module\n");
  return g_mm.client;
}

void drop_msg_module_channel() {
  peer_client_destroy(g_mm.client);
  g_mm.client = nullptr;
}

namespace {

// The other client to the module: at a program and version set up by its
// user rather than the layer's own address.
struct MmConnect {
  int program = 0;
  int version = 0;
  __rpc_client* client = nullptr;
};
MmConnect g_connect;

}  // namespace

__rpc_client* mm_client_connect() {
  if (g_connect.client != nullptr) return g_connect.client;
  PeerChannelAddress address = unassigned_loopback_address();
  address.rpcnum = g_connect.program;
  address.rpcversion = g_connect.version;
  g_connect.client = g_connect.program != 0 ? peer_client_create(address) : nullptr;
  if (g_connect.client == nullptr) std::fputs("UNABLE TO CONNECT TO THE COMM MESSAGE MODULE\n", stderr);
  return g_connect.client;
}

int mm_client_connect_setup(int program, int version) {
  g_connect.program = program;
  g_connect.version = version;
  peer_client_destroy(g_connect.client);
  g_connect.client = nullptr;
  return mm_client_connect() != nullptr ? 1 : 0;
}

int commsg_is_alive() {
  std::fputs("commsg_is_alive: obsolete function \n", stderr);
  return -2;
}

int are_you_alive(const PeerChannelAddress& address) {
  __rpc_client* client = nullptr;
  for (int attempt = 0; attempt < 2 && client == nullptr; ++attempt) {
    if (attempt > 0) Sleep(1000);
    client = peer_client_create(address);
  }
  if (client == nullptr) {
    // With the real portmapper gone nothing can be told about the module.
    if (real_portmapper_present() && !pm_is_portmapper_port_busy()) return -2;
    conn_log_error("are_you_alive", "client_create warning");
    return -1;
  }
  const mm_result* result = mm_are_you_alive_1(client);
  int answer = -1;
  if (result == nullptr) {
    conn_log_error("are_you_alive", "clnt_call warning");
  } else if (result->kind == SM_TYPE_ERROR) {
    std::fprintf(stderr, "Error response to are_you_alive (error = %d)\n", result->value);
    answer = 0;
  } else {
    answer = result->kind == SM_TYPE_ARE_YOU_ALIVE && result->value != 0 ? 1 : 0;
  }
  peer_client_destroy(client);
  return answer;
}

int init_message_module_2(const PeerChannelAddress& address, int flag) {
  if (address.address_type != PEER_ADDRESS_ONC_RPC) return 0;
  __rpc_client* client = nullptr;
  for (int attempt = 0; attempt < 20 && client == nullptr; ++attempt) {
    if (attempt > 0) Sleep(attempt < 10 ? 500 : 5000);
    client = peer_client_create(address);
  }
  if (client == nullptr) {
    zel_comm_log(1, 2, "init_message_module_2", "%s", clnt_spcreateerror("127.0.0.1"));
    return 0;
  }
  g_mm.incarnation = static_cast<int>(plat::seconds_now());
  int answer = 0, status = 0;
  const int checked = mm_version_check(client, kMsgModuleVersion, &answer, &status);
  zel_comm_log(1, 0, "init_message_module_2", "zel_comm_msg version check rpcnum = %d, rpcver = %d", address.rpcnum,
               address.rpcversion);
  if (!checked || answer != kMsgModuleVersion) {
    peer_client_destroy(client);
    std::fprintf(stderr, "ERROR: version check failed: clnt_call status %d\n", status);
    std::fprintf(stderr, "\tlocal ver %d \n", kMsgModuleVersion);
    std::fprintf(stderr, "\tzel_comm_msg ver %d -> %d\n", kMsgModuleVersion, checked ? answer : -1);
    std::fprintf(stderr, "ERROR  : zel_comm_msg at %ld %d not started. \n", static_cast<long>(address.rpcnum),
                 address.rpcversion);
    __rpc_client* old = g_mm.client;
    const PeerChannelAddress saved = g_mm.mm;
    g_mm.client = nullptr;
    g_mm.mm = address;
    send_shutdown();
    drop_msg_module_channel();
    g_mm.mm = saved;
    g_mm.client = old;
    return 0;
  }
  const mm_result* result = mm_initialize_1(flag, g_mm.incarnation, client);
  const int kind = result != nullptr ? result->kind : -1;
  const int value = result != nullptr ? result->value : 0;
  peer_client_destroy(client);
  if (result == nullptr) {
    conn_log_error("init_message_module_2", "session_initialize failed");
    return 0;
  }
  if (kind == SM_TYPE_ERROR) {
    std::fprintf(stderr, "ERROR  : error response to session_initialize. (error = %d)\n", value);
    return 0;
  }
  // An asynchronous start tells the main entry where its module's sessions come from.
  char host[256] = {};
  DWORD host_size = sizeof host;
  if (flag != 0 && (!GetComputerNameA(host, &host_size) || !set_rpc_async_connection(0, 2, host, value))) {
    conn_log_error("init_message_module_2", "cannot store the asynchronous connection data");
    return 0;
  }
  return 1;
}

int launch_msg_module(const char* exe, int flag) {
  const bool checking = env_set("ZELTK_CHECK_MSG_MODULE_ALIVE");
  HANDLE start_lock = nullptr;
  if (checking && vrq_lock_create_prefixed("", "mmstart", &start_lock)) vrq_write_lock(start_lock);
  // The start lock is released on every way out.
  struct StartLock {
    HANDLE lock;
    ~StartLock() {
      if (lock == nullptr) return;
      vrq_release_lock(lock);
      vrq_lock_close(lock);
    }
  } start_guard{start_lock};
  zel_log_status_update(2, 1, 2, zel_comm_log_stream(), "start_msg_module", "");
  zel_comm_log(1, 0, "launch_msg_module", "start_msg_module");

  PeerChannelAddress mm = g_mm.mm;
  if (start_lock == nullptr) mm.rpcnum = kUnassignedProgram;
  if (mm.rpcnum == kUnassignedProgram) {
    // A placeholder port: the module replaces the registration with its own.
    int socket = -1;
    const int port = zelconn::open_bound_tcp(&socket);
    if (socket >= 0) zelconn::close_socket(socket);
    const int program = choose_transient_program(mm.rpcversion, port != 0 ? port : 5678);
    if (program == 0) return 0;
    mm.rpcnum = program;
    g_mm.mm = mm;
    drop_msg_module_channel();
  }
  if (checking || g_mm.started) {
    int answer = are_you_alive(mm);
    const ULONGLONG until = GetTickCount64() + kPrevModuleWaitMs;
    while (answer == -2 && GetTickCount64() < until) {
      Sleep(1000);
      answer = are_you_alive(mm);
    }
    zel_comm_log(1, 0, "launch_msg_module", "prev_incarnation_status of %d = %d\n", mm.rpcnum, answer);
    if (answer == 1) {
      conn_log_error("launch_msg_module", "Detect an existing live zel_comm_msg. Message module not started ");
      if (get_run_mode() != 0)
        std::fprintf(stderr, "Warning: detect an existing live zel_comm_msg. Message module not started.\n");
      return 0;
    }
    if (answer == -2) {
      conn_log_error("launch_msg_module", "Timeout in check for prev zel_comm_msg.Message module not started ");
      std::fprintf(stderr, "Warning: timeout in check for prev zel_comm_msg.Message module not started ");
      return 0;
    }
    if (answer == 0) {
      // Wait for the old module's registration to go.
      sockaddr_in local = {};
      local.sin_family = AF_INET;
      local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      DWORD pause = 10;
      const ULONGLONG wait_until = GetTickCount64() + kPrevModuleWaitMs;
      while (pmap_getport_dispatch(&local, static_cast<uint32_t>(mm.rpcnum), static_cast<uint32_t>(mm.rpcversion),
                                   IPPROTO_TCP) != 0) {
        if (GetTickCount64() >= wait_until) {
          conn_log_error("launch_msg_module", "Unable to get rpc port, message module not started.");
          std::fprintf(stderr, "Warning: unable to get rpc port, message module not started.\n");
          return 0;
        }
        Sleep(pause);
        pause = pause < 5000 ? pause * 2 : 10000;
      }
    }
  }
  char lock_name[64];
  std::snprintf(lock_name, sizeof lock_name, "-%d.%d.%d", mm.rpcnum, mm.rpcversion,
                static_cast<int>(GetCurrentProcessId()));
  close_lock();
  if (!vrq_lock_create_prefixed("", lock_name, &g_mm.lock)) {
    std::fprintf(stderr, "Warning: could not create locking mechanism \n");
    g_mm.lock = nullptr;
  }
  // Listening before the module starts: no message it queues goes unrung.
  char bell[24];
  msg_module_doorbell_name(mm.rpcnum, bell, sizeof bell);
  // A name already taken leaves the pauses slept whole.
  g_mm.news.listen(bell);
  g_mm.rang = false;
  g_mm.bell_program = mm.rpcnum;
  forget_queue();
  if (!zel_start_background_process("%s %d %d %d %d %d", exe, mm.rpcnum, mm.rpcversion,
                                    static_cast<int>(GetCurrentProcessId()), g_mm.own.rpcnum, g_mm.own.rpcversion)) {
    std::fprintf(stderr, "Warning: %d could not start message module %d \n", static_cast<int>(GetCurrentProcessId()),
                 mm.rpcnum);
    std::fprintf(stderr, "zel_start_background_process exec_path = : %s", exe);
    close_lock();
    g_mm.news.close();
    pmap_unset_dispatch(static_cast<uint32_t>(mm.rpcnum), static_cast<uint32_t>(mm.rpcversion));
    return 0;
  }
  g_mm.started = true;
  if (!init_message_module_2(mm, flag)) {
    close_lock();
    g_mm.news.close();
    return 0;
  }
  return 1;
}

void msg_module_news_clear() { hear(); }
bool msg_module_news_wait(long timeout_us) {
  const bool rung = g_mm.news.wait_us(timeout_us);
  count_rings();
  if (!rung) return false;
  g_mm.rang = true;
  ++g_mm.heard;
  return true;
}
bool msg_module_rings() { return g_mm.rang; }
void msg_module_news_stop() {
  g_mm.news.close();
  g_mm.rang = false;
  forget_queue();
}

int pcm_get_all_request_message(QueuedMessage** queue) {
  *queue = nullptr;
  if (!module_in_use() || lock_held()) return 0;
  hear();
  if (known_empty() || known(g_mm.all_empty_at) || (known(g_mm.peeked_at) && g_mm.peeked.empty())) return 0;
  mm_result* result = mm_peek_requests_1(get_msg_module_channel());
  if (result == nullptr || result->kind != SM_TYPE_PEEK_REQUESTS) {
    conn_log_error("pcm_get_all_request_message", "call to message module failed");
    comm_layer_mark_down();
    mm_result_free(result);
    return -1;
  }
  g_mm.peeked.clear();
  g_mm.peeked_at = g_mm.heard;
  if (result->queue == nullptr) return 0;
  const int count = xar_count(&result->queue);
  for (int i = 0; i < count; ++i)
    if (result->queue[i].present) g_mm.peeked.push_back(result->queue[i].message);
  *queue = result->queue;
  result->queue = nullptr;  // handed to the caller
  return 1;
}

int pcm_get_next_message(SessionMessage* out) {
  if (g_mm.holding) {
    g_mm.holding = false;
    *out = g_mm.held;
    return 1;
  }
  if (!module_in_use() || lock_held()) return 0;
  hear();
  if (known_empty() || known(g_mm.all_empty_at)) return 0;
  const int got = take_message(mm_get_next_1(get_msg_module_channel()), SM_TYPE_GET_NEXT, out);
  if (got == 0) {
    g_mm.all_empty_at = g_mm.peeked_at = g_mm.heard;
    g_mm.peeked.clear();
    g_mm.size_known = true;
    g_mm.size = 0;
  }
  if (got == 1) {
    note_taken(*out);
    one_gone();
  }
  return got;
}

int pcm_get_next_session_message(const Session_Id& session, SessionMessage* out) {
  if (!module_in_use() || lock_held()) return 0;
  hear();
  if (known_empty() || known(g_mm.all_empty_at) ||
      (known(g_mm.session_empty_at) && mm_same_session(g_mm.empty_session, session)))
    return 0;
  const int got = take_message(mm_get_next_session_1(session, get_msg_module_channel()), SM_TYPE_GET_NEXT_SESSION, out);
  if (got == 0) {
    g_mm.session_empty_at = g_mm.heard;
    g_mm.empty_session = session;
  }
  if (got == 1) {
    note_taken(*out);
    one_gone();
  }
  return got;
}

int pcm_get_next_request_id_message(int request_id, SessionMessage* out) {
  if (!module_in_use() || lock_held()) return 0;
  hear();
  if (known_empty() || known(g_mm.all_empty_at) ||
      (known(g_mm.id_empty_at) && mm_magnitude(g_mm.empty_id) == mm_magnitude(request_id)))
    return 0;
  const int got = take_message(mm_get_next_request_id_1(request_id, get_msg_module_channel()),
                               SM_TYPE_GET_NEXT_REQUEST_ID, out);
  if (got == 0) {
    g_mm.id_empty_at = g_mm.heard;
    g_mm.empty_id = request_id;
  }
  if (got == 1) one_gone();
  return got;
}

int pcm_delete_request(int request_id) {
  if (!module_in_use()) return 1;
  if (lock_held()) return 0;
  const mm_result* result = mm_delete_1(request_id, get_msg_module_channel());
  if (result == nullptr || result->kind != SM_TYPE_DELETE) return 0;
  SessionMessage gone{};
  gone.request_id = request_id;
  known_taken(deleted_by_id, gone);
  one_gone();
  return 1;
}

void pcm_hand_back_message(const SessionMessage& message) {
  g_mm.held = message;
  g_mm.holding = true;
}

int send_shutdown() {
  if (!module_in_use()) return 1;
  __rpc_client* client = get_msg_module_channel();
  if (client == nullptr) {
    conn_log_error("send_shutdown", "channel is invalid");
    return 0;
  }
  const mm_result* result = mm_shutdown_1(client);
  if (result == nullptr) {
    conn_log_error("send_shutdown", "RPC to message module failed");
    return 0;
  }
  if (result->kind != SM_TYPE_SHUTDOWN) {
    zel_comm_log(1, 2, "send_shutdown", "Unexpected response type %s", sm_type_name(result->kind));
    return 0;
  }
  return 1;
}
