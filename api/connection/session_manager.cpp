// Session identifiers and their order, the current session, the caches of
// cancelled requests and aborted sessions, and the session messages this
// process sends through the peers' message modules.
#include "zelconn/zel_session_manager.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "plat/process.h"
#include "plat/time.h"
#include "conn_internal.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_portmap.h"
#include "zelconn/zel_session_stack.h"

namespace {

struct CancelEntry {
  int request_id;  // without sign
  PeerChannelAddress sender;
  long expiry;
  CancelEntry* next;
};

struct AbortEntry {
  Session_Id session;
  int reason;
  long expiry;
  AbortEntry* next;
};

struct SessionState {
  Session_Id current{};
  bool has_current = false;
  bool aborted = false;
  int id_counter = 2;
  int request_counter = 0;
  int served = 0;
  bool portmapper_down = false;
  PeerChannelAddress down_module{};
  CancelEntry* cancels = nullptr;
  AbortEntry* aborts = nullptr;
};
SessionState g_session;

struct SavedSession {
  Session_Id id{};
  bool had = false;  // whether there was a current session to save
  bool pending = false;
  bool swapped = false;
};
SavedSession g_saved;

int unsigned_request_id(int id) { return id == INT_MIN ? INT_MAX : (id < 0 ? -id : id); }

bool same_session(const Session_Id& a, const Session_Id& b) {
  return a.word0 == b.word0 && a.word1 == b.word1 && a.word2 == b.word2 && a.word3 == b.word3;
}

int32_t session_key(const Session_Id& id) {
  // Truncating remainders: a negative host word gives a negative part.
  return id.word0 % 100 + (id.word1 % 1000) * 100 + (id.word2 % 100) * 100000 +
         static_cast<int32_t>((id.word3 % 1000000u) / 1000u % 100u) * 10000000;
}

// Unlinks and frees expired entries; calls match on each live one until it
// says stop.
template <typename Entry, typename Match>
Entry* find_live(Entry** head, long now, Match match) {
  Entry** link = head;
  while (*link != nullptr) {
    Entry* entry = *link;
    if (entry->expiry <= now) {
      *link = entry->next;
      delete entry;
      continue;
    }
    if (match(*entry)) return entry;
    link = &entry->next;
  }
  return nullptr;
}

template <typename Entry>
void append(Entry** head, Entry* entry) {
  Entry** link = head;
  while (*link != nullptr) link = &(*link)->next;
  *link = entry;
}

template <typename Entry>
void free_all(Entry** head) {
  while (*head != nullptr) {
    Entry* next = (*head)->next;
    delete *head;
    *head = next;
  }
}

void manager_error(const char* function, const char* text) { zel_comm_log(1, 2, function, "%s", text); }

}  // namespace

const char* sr_result_name(int result) {
  static const char* const names[] = {"SR_ACCEPTED", "SR_REJECTED", "SR_ABORTED", "SR_TIMEOUT", "SR_NOT_ALIVE"};
  if (result >= 0 && result < 5) return names[result];
  static char other[40];
  std::snprintf(other, sizeof other, "Invalid type %d", result);
  return other;
}

Session_Id make_session_id() {
  if (g_session.id_counter >= INT_MAX - 1) g_session.id_counter = 0;
  g_session.id_counter += 2;
  Session_Id id;
  id.word0 = g_session.id_counter;
  id.word1 = static_cast<int32_t>(GetCurrentProcessId());
  const unsigned char loopback[4] = {127, 0, 0, 1};
  std::memcpy(&id.word2, loopback, sizeof id.word2);
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const uint64_t units = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  id.word3 = static_cast<uint32_t>(units / 10 % 1000000);
  return id;
}

int compare_session_ids(const Session_Id& left, const Session_Id& right) {
  if (same_session(left, right)) return 0;
  if (left.word0 == -1) return 1;
  if (right.word0 == -1) return -1;
  const bool left_odd = left.word0 % 2 != 0;
  const bool right_odd = right.word0 % 2 != 0;
  if (left_odd != right_odd) return left_odd ? 1 : -1;
  return session_key(left) >= session_key(right) ? 1 : -1;
}

bool session_id_valid(const Session_Id& id) { return id.word0 > 0; }

bool get_current_session(Session_Id* id) {
  if (!g_session.has_current) return false;
  *id = g_session.current;
  return true;
}

void set_current_session(const Session_Id& id) {
  g_session.current = id;
  g_session.has_current = true;
  g_session.aborted = false;
}

void clear_current_session() {
  g_session.has_current = false;
  g_session.aborted = false;
}

void save_session_id() {
  g_saved.had = get_current_session(&g_saved.id);
  g_saved.pending = true;
  g_saved.swapped = false;
}

bool swap_saved_session_id() {
  if (!g_saved.pending || g_saved.swapped) return false;
  set_current_session(make_session_id());
  g_saved.pending = false;
  g_saved.swapped = true;
  return true;
}

void restore_saved_session_id() {
  if (!g_saved.swapped) return;
  if (g_saved.had) set_current_session(g_saved.id);
  else clear_current_session();
  g_saved.swapped = false;
}

void clear_saved_session_id() {
  g_saved.pending = false;
  restore_saved_session_id();
}

bool current_session_aborted() { return g_session.aborted; }
void set_current_session_aborted() { g_session.aborted = true; }

int next_request_id() {
  g_session.request_counter = g_session.request_counter == INT_MAX ? 1 : g_session.request_counter + 1;
  return g_session.request_counter;
}
int last_request_id() { return g_session.request_counter; }
int served_request_id() { return g_session.served; }
void set_served_request_id(int id) { g_session.served = id; }

long session_clock_now() { return static_cast<long>(plat::seconds_now()); }

void cancel_cache_add(int request_id, const PeerChannelAddress& sender, long now) {
  auto* entry = new (std::nothrow) CancelEntry{unsigned_request_id(request_id), sender, now + kSessionCacheSeconds, nullptr};
  if (entry == nullptr) {
    manager_error("cancel_cache", "Unable to allocate memory");
    return;
  }
  append(&g_session.cancels, entry);
}

bool cancel_cache_has(int request_id, const PeerChannelAddress& sender, long now) {
  const int id = unsigned_request_id(request_id);
  return find_live(&g_session.cancels, now, [&](const CancelEntry& e) {
           return e.request_id == id && peer_channel_address_match(e.sender, sender);
         }) != nullptr;
}

void abort_cache_add(const Session_Id& session, int reason, long now) {
  auto* entry = new (std::nothrow) AbortEntry{session, reason, now + kSessionCacheSeconds, nullptr};
  if (entry == nullptr) {
    manager_error("abort_cache", "Unable to allocate memory");
    return;
  }
  append(&g_session.aborts, entry);
}

int abort_cache_find(const Session_Id& session, long now, int* reason) {
  const AbortEntry* entry =
      find_live(&g_session.aborts, now, [&](const AbortEntry& e) { return same_session(e.session, session); });
  *reason = entry != nullptr ? entry->reason : 0;
  return entry != nullptr ? 1 : 0;
}

void session_caches_clear() {
  free_all(&g_session.cancels);
  free_all(&g_session.aborts);
}

void create_session_message(const Session_Id& session, int kind, SessionMessage* out) {
  *out = {};
  out->kind = kind;
  out->session = session;
  out->sender_callback = get_own_callback_address();
  out->sender_mm = get_msg_module_address();
  out->incarnation = local_incarnation();
}

int send_session_request(peer_handle peer, const SessionMessage& message) {
  zel_comm_log(1, 0, "send_session_request", "sending %s message to peer %d", sm_msg_type_name(message.kind),
               peer.array_index);
  if (!peer_has_msg_module(peer)) {
    zel_comm_log(1, 2, "send_session_request", "Peer %d has no message module", peer.array_index);
    return COM_SES_PROTO_ERR;
  }
  PeerChannel channel;
  PeerChannelAddress mm;
  if (!get_peer_mm_channel(peer, &channel)) {
    zel_comm_log(1, 2, "send_session_request", "get_peer_mm_channel failed on peer %d", peer.array_index);
    return COM_SES_ADDR_ERR;
  }
  if (!get_peer_mm_address(peer, &mm)) {
    zel_comm_log(1, 2, "send_session_request", "get_peer_mm_address failed on peer %d", peer.array_index);
    return COM_SES_ADDR_ERR;
  }
  if (channel.client == nullptr) {
    zel_comm_log(1, 0, "send_session_request", "Reconnecting to peer message module");
    channel.client = peer_client_create(mm);
    if (channel.client == nullptr) {
      zel_comm_log(1, 2, "send_session_request", "client_create failed %s\n", peer_address_text(mm));
      invalidate_peer(peer);
      return COM_SES_PROC_ERR;
    }
    set_peer_mm_channel(peer, channel);
  }
  const mm_result* result = mm_message_1(message, channel.client);
  if (result == nullptr) {
    manager_error("send_session_request", "RPC to message module failed");
    const bool timed_out = peer_client_timed_out(channel.client);
    // The row owns the client: dropping the row destroys it.
    invalidate_peer(peer);
    return timed_out ? COM_SES_TIMEOUT_ERR : COM_SES_TRANSP_ERR;
  }
  const int kind = result->kind;
  const int value = result->value;
  if (kind == SM_TYPE_MESSAGE && value != 0) {
    int stored = 0;
    get_peer_incarnation_number(peer, &stored);
    if (stored == 0 || stored == 1) {
      set_peer_incarnation_number(peer, value);
    } else if (stored != value) {
      manager_error("send_session_request", "incarnation number mismatch \n");
    }
    return COM_SES_SUCCESS;
  }
  if (kind == SM_TYPE_MESSAGE) {
    zel_comm_log(1, 2, "send_session_request", "Peer %d is not alive", peer.array_index);
    invalidate_peer(peer);
    return COM_SES_PROC_ERR;
  }
  if (kind == SM_TYPE_ERROR) {
    manager_error("send_session_request", "message module returned error result");
    return COM_SES_APPL_ERR;
  }
  return COM_SES_UNKNOWN_ERR;
}

int reply_session_message(const SessionMessage& request, int kind, int reason) {
  return reply_session_message_to(request, kind, reason, false);
}

int reply_session_message_to(const SessionMessage& request, int kind, int reason, bool sender_checked) {
  zel_comm_log(1, 0, "reply_session_message", "Sending reply of type %s to request %d", sm_msg_type_name(kind),
               request.request_id);
  SessionMessage reply;
  create_session_message(request.session, kind, &reply);
  reply.request_id = unsigned_request_id(request.request_id);
  reply.reason = reason;
  peer_handle row = kNoPeer;
  __rpc_client* client = nullptr;
  bool own_client = false;
  // A sender whose module has just answered is not asked again.
  const bool found = sender_checked ? find_peer_by_mm_address(request.sender_mm, &row) != 0
                                    : get_peer_by_mm_address(request.sender_mm, &row) != 0;
  if (found) {
    PeerChannel channel;
    if (!get_peer_mm_channel(row, &channel)) {
      manager_error("reply_session_message", " get_peer_mm_channel failed \n");
      return COM_SES_TRANSP_ERR;
    }
    if (channel.client == nullptr) {
      zel_comm_log(1, 0, "reply_session_message", "clnt_create to %s", peer_address_text(request.sender_mm));
      channel.client = peer_client_create(request.sender_mm);
      if (channel.client != nullptr) set_peer_mm_channel(row, channel);
    }
    client = channel.client;
  } else {
    zel_comm_log(1, 0, "reply_session_message", "clnt_create to %s", peer_address_text(request.sender_mm));
    client = peer_client_create(request.sender_mm);
    own_client = true;
  }
  if (client == nullptr) {
    zel_comm_log(1, 2, "reply_session_message", "client_create to %ld %d  failed",
                 static_cast<long>(request.sender_mm.rpcnum), request.sender_mm.rpcversion);
    return COM_SES_TRANSP_ERR;
  }
  const mm_result* result = mm_message_1(reply, client);
  const int status = result == nullptr ? COM_SES_TRANSP_ERR
                     : result->kind == SM_TYPE_ERROR ? COM_SES_PROTO_ERR
                     : result->value == 0 ? COM_SES_PROC_ERR
                                          : COM_SES_SUCCESS;
  if (own_client) peer_client_destroy(client);
  if (status == COM_SES_TRANSP_ERR) manager_error("reply_session_message", "RPC to message module failed");
  if (status == COM_SES_PROTO_ERR) manager_error("reply_session_message", "message module returned error result");
  if (status == COM_SES_PROC_ERR) manager_error("reply_session_message", "Peer is not alive");
  return status;
}

int sn_add_or_update_peer(const PeerChannelAddress& callback, const PeerChannelAddress& mm, int comm_type,
                          int peer_type, int comm_version, peer_handle* out) {
  return add_or_update_sender(callback, mm, comm_type, peer_type, comm_version, true, out);
}

int add_or_update_sender(const PeerChannelAddress& callback, const PeerChannelAddress& mm, int comm_type,
                         int peer_type, int comm_version, bool ask_module, peer_handle* out) {
  *out = kNoPeer;
  peer_handle found = kNoPeer;
  const bool by_module = mm.address_type != PEER_ADDRESS_UNINITIALIZED;
  bool update = by_module;
  const bool known = !by_module ? get_peer_by_req_address(callback, &found) != 0
                     : ask_module ? get_peer_by_mm_address(mm, &found) != 0
                                  : find_peer_by_mm_address(mm, &found) != 0;
  if (!known) {
    int version = comm_version;
    if (version == -1 && !request_peer_comm_version_2(mm, &version)) version = 1;
    if (version > 1) version = 2;
    if (!add_peer("Comm Peer", comm_type, version, -1, -1, mm, peer_type, &found)) {
      // No handle at all rather than one that reaches another process.
      manager_error("sn_add_or_update_peer", "Could not find or add peer");
      return COM_SES_ADDR_ERR;
    }
    zel_comm_log(1, 0, "sn_add_or_update_peer", "Added new peer at index %d", found.array_index);
    update = true;
  }
  if (update && !set_peer_out_request_address(found, callback)) {
    manager_error("sn_add_or_update_peer", "set_peer_out_request_address failed");
    return COM_SES_ADDR_ERR;
  }
  *out = found;
  return COM_SES_SUCCESS;
}

int cancel_comm_session(peer_handle peer, const Session_Id& session, int request_id) {
  if (!peer_handle_valid(peer)) return COM_SES_ADDR_ERR;
  zel_comm_log(1, 0, "cancel_comm_session", "cancelling request %d", request_id);
  SessionMessage message;
  create_session_message(session, SM_MSG_CANCEL, &message);
  message.request_id = request_id;
  message.reason = SM_CANCEL_PROTO;
  return send_session_request(peer, message);
}

int abort_comm_session(peer_handle peer, const Session_Id& session, int reason) {
  if (peer.array_index == -1) return COM_SES_ADDR_ERR;
  zel_comm_log(1, 0, "abort_comm_session", "aborting session %s, reason %s", session_id_text(session),
               sm_reason_name(reason));
  SessionMessage message;
  create_session_message(session, SM_MSG_ABORT, &message);
  message.request_id = 0;
  message.reason = reason;
  return send_session_request(peer, message);
}

int check_portmapper() {
  // Without the real portmapper the registry table answers, and it cannot go down.
  const bool answers = !real_portmapper_present() || pm_is_portmapper_port_busy();
  if (answers) {
    g_session.portmapper_down = false;
    return 1;
  }
  g_session.portmapper_down = true;
  g_session.down_module = get_msg_module_address();
  manager_error("check_portmapper", "portmapper is down");
  return 0;
}

bool portmapper_down() { return g_session.portmapper_down; }

int verify_request_id(int id) {
  if (id == 0) return 1;
  SessionStackEntry top;
  if (!session_stack_top(&top)) {
    manager_error("verify_request_id", "Empty stack!");
    return 0;
  }
  zel_comm_log(1, 0, "verify_request_id", "incoming id = %d stack request_id= %d", id, top.request_id);
  return id == top.request_id ? 1 : 0;
}
