// The negotiation of a session between two processes: the requester's
// loop, the reading of this process's queue and the acceptance of requests.
#include <climits>
#include <cstring>

#include "plat/thread.h"
#include "plat/time.h"
#include "rtlcore/xar.h"
#include "conn_internal.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_locks.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_session_manager.h"
#include "zelconn/zel_session_stack.h"
#include "zelconn/zel_xdr_streams.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

namespace {

int g_abandoned_zelds = 0;

constexpr long kFirstPollUs = 200;
constexpr long kMaxPollUs = 100000;
constexpr long kLivenessUs = 10000000;
constexpr long kFirstBackoffUs = 80000;
// With a module that rings, a look without news finds nothing new: a pause
// waits for the ring this long before looking anyway.
constexpr long kRingedPauseUs = 5000;
constexpr long kRetryCapUs = 10000000;

int flow_unsigned_id(int id) { return id == INT_MIN ? INT_MAX : (id < 0 ? -id : id); }

// A pause of p microseconds sleeps p microseconds: yielding instead would
// keep asking the message module while the peer that has to answer waits
// for a processor.
void pause_us(long p) { plat::sleep_microseconds(p); }

void flow_info(const char* function, const char* text) { zel_comm_log(1, 0, function, "%s", text); }
void flow_error(const char* function, const char* text) { zel_comm_log(1, 2, function, "%s", text); }

// A queued message that cannot be deleted would be met again: the round fails.
bool delete_queued(int request_id) {
  if (pcm_delete_request(request_id) == 1) return true;
  flow_error("get_session_message", "delete_queued_request failed");
  return false;
}

struct QueueGuard {
  QueuedMessage* queue = nullptr;
  ~QueueGuard() {
    if (queue != nullptr) xar_free(&queue);
  }
};

}  // namespace

void add_abandoned_zeld() { ++g_abandoned_zelds; }

int process_sess_request(const SessionMessage& request, int use_current, SessionContext* context, int* accepted) {
  *accepted = 0;
  Session_Id session = request.session;
  Session_Id current{};
  const bool have_current = get_current_session(&current);
  if (request.session.word0 == -1) {
    const bool zeld = request.session.word1 == 0;
    zel_comm_log(1, 0, "process_sess_request", "received COMPAT%s request", zeld ? "_ZELD" : "_NO_ZELD");
    if (zeld && g_abandoned_zelds > 0) {
      --g_abandoned_zelds;
      return COM_SES_SUCCESS;
    }
    session = use_current && have_current ? current : make_session_id();
    peer_handle peer = kNoPeer;
    if (zeld && !get_compat_peer(&peer) &&
        !add_peer("ASYNC_COMPAT", PEER_COMM_ONC_RPC, 0, -1, -1, request.sender_mm, PEER_TYPE_COMPAT, &peer)) {
      flow_error("process_sess_request", "could not find or add async peer");
      return COM_SES_PROC_ERR;
    }
    context->peer = zeld ? peer : peer_handle{-1, peer.auth_key};
    context->zeld = zeld ? 1 : 0;
  } else {
    if (use_current && have_current) session = current;
    peer_handle peer = kNoPeer;
    // The sender's module is not asked whether it is alive first: the
    // answer below goes to that module, and a module that does not take it
    // drops the row as the question would have.
    const int status = add_or_update_sender(request.sender_callback, request.sender_mm, PEER_COMM_ONC_RPC,
                                            PEER_TYPE_MM, -1, false, &peer);
    if (status != COM_SES_SUCCESS) return status;
    int stored = 0;
    get_peer_incarnation_number(peer, &stored);
    if (stored != 0 && stored != 1 && stored != request.incarnation) {
      flow_error("process_sess_request", " incarnation number mismatch");
      set_peer_comm_version(peer, -1);
    } else if (stored == 0 || stored == 1) {
      set_peer_incarnation_number(peer, request.incarnation);
    }
    zel_comm_log(1, 0, "process_sess_request", "received request from app address %s",
                 peer_address_text(request.sender_callback));
    zel_comm_log(1, 0, "process_sess_request", "received request from mm address %s",
                 peer_address_text(request.sender_mm));
    const long now = session_clock_now();
    int reason = 0;
    if (abort_cache_find(session, now, &reason)) {
      zel_comm_log(1, 0, "process_sess_request", "session %s was previously aborted for %s", session_id_text(session),
                   sm_reason_name(reason));
      reply_session_message(request, SM_MSG_ABORT, reason);
      return COM_SES_SUCCESS;
    }
    if (cancel_cache_has(request.request_id, request.sender_callback, now)) {
      zel_comm_log(1, 0, "process_sess_request", "Request %d was previously cancelled", request.request_id);
      return COM_SES_SUCCESS;
    }
    SessionMessage answered = request;
    answered.session = session;
    const int status2 = reply_session_message_to(answered, SM_MSG_ACCEPT, 0, true);
    if (status2 != COM_SES_SUCCESS) {
      zel_comm_log(1, 2, "process_sess_request", "reply_session_message failed with %s", sm_status_name(status2));
      if (status2 == COM_SES_TRANSP_ERR || status2 == COM_SES_PROC_ERR) invalidate_peer(peer);
      return status2;
    }
    context->peer = peer;
    context->zeld = 0;
  }
  set_served_request_id(flow_unsigned_id(request.request_id));
  context->sender_callback = request.sender_callback;
  context->sender_mm = request.sender_mm;
  context->session = session;
  set_current_session(session);
  // The accept reached the sender's module: it is not asked again while
  // this session lasts.
  if (context->zeld == 0) note_peer_module_answered(context->peer);
  *accepted = 1;
  zel_comm_log(1, 0, "process_sess_request", "Accepted request from peer %d", context->peer.array_index);
  return COM_SES_SUCCESS;
}

int get_session_message(Session_Id* session, const PeerChannelAddress* peer_mm, int request_id, int mode, int* retry,
                        PeerChannelAddress* sender, SessionContext* context, int* kind) {
  *kind = SM_MSG_NULL;
  zel_comm_log(1, 0, "get_session_message", "getting messages for session %s", session_id_text(*session));
  QueueGuard peeked;
  if (pcm_get_all_request_message(&peeked.queue) < 0) {
    flow_error("get_session_message", "pcm_get_all_request_messages failed");
    return COM_SES_TRANSP_ERR;
  }
  const int count = peeked.queue != nullptr ? xar_count(&peeked.queue) : 0;
  zel_comm_log(1, 0, "get_session_message", "received %d requests", count);
  const long now = session_clock_now();
  bool own_cancelled = false, own_aborted = false;
  for (int i = 0; i < count; ++i) {
    if (!peeked.queue[i].present) continue;
    const SessionMessage& m = peeked.queue[i].message;
    if (m.kind == SM_MSG_CANCEL) {
      zel_comm_log(1, 0, "get_session_message", "received cancel from %s for request %d",
                   peer_address_text(m.sender_callback), m.request_id);
      cancel_cache_add(m.request_id, m.sender_callback, now);
      if (!delete_queued(m.request_id)) return COM_SES_TRANSP_ERR;
      if (flow_unsigned_id(m.request_id) == served_request_id()) own_cancelled = true;
    } else if (m.kind == SM_MSG_ABORT) {
      zel_comm_log(1, 0, "get_session_message", "received abort from %s for session %s, reason %s",
                   peer_address_text(m.sender_callback), session_id_text(m.session), sm_reason_name(m.reason));
      abort_cache_add(m.session, m.reason, now);
      if (!delete_queued(m.request_id)) return COM_SES_TRANSP_ERR;
      if (compare_session_ids(m.session, *session) == 0) own_aborted = true;
    } else if (m.kind != SM_MSG_REQUEST) {
      zel_comm_log(1, 2, "get_session_message", "Unexpected message type %d", m.kind);
    }
  }
  bool accepted_now = false;
  if (!own_cancelled && !own_aborted) {
    bool superior_seen = false;
    for (int i = 0; i < count; ++i) {
      if (!peeked.queue[i].present || peeked.queue[i].message.kind != SM_MSG_REQUEST) continue;
      const SessionMessage& m = peeked.queue[i].message;
      zel_comm_log(1, 0, "get_session_message", "received session request from %s for session %s",
                   peer_address_text(m.sender_callback), session_id_text(m.session));
      if (cancel_cache_has(m.request_id, m.sender_callback, now)) {
        flow_info("get_session_message", "Request was previously cancelled");
        if (!delete_queued(m.request_id)) return COM_SES_TRANSP_ERR;
        continue;
      }
      const int order = compare_session_ids(*session, m.session);
      const bool same =
          order == 0 || (mode == SM_MODE_IDLE && (m.request_id < 0 || m.session.word0 == -1));
      if (same) {
        flow_info("get_session_message", "Request is for same session");
        if (order != 0 || mode != SM_MODE_INITIATE) {
          int accepted = 0;
          const int status = process_sess_request(m, 0, context, &accepted);
          if (status != COM_SES_SUCCESS) return status;
          accepted_now = accepted_now || accepted != 0;
        } else {
          zel_comm_log(1, 0, "get_session_message", "Request for same new session %s", session_id_text(m.session));
        }
        if (!delete_queued(m.request_id)) return COM_SES_TRANSP_ERR;
        continue;
      }
      const bool inferior =
          order > 0 || (mode != SM_MODE_IDLE && m.request_id > 0 && m.session.word0 != -1);
      if (inferior) {
        flow_info("get_session_message", "Incoming request is inferior");
        if (order < 0) *retry = 0;
        if (!superior_seen) {
          reply_session_message(m, SM_MSG_REJECT, SM_REJECT_DEADLOCK);
          if (!delete_queued(m.request_id)) return COM_SES_TRANSP_ERR;
        }
        continue;
      }
      flow_info("get_session_message", "Incoming request is superior");
      int reason = 0;
      if (m.session.word0 == -1 && g_abandoned_zelds > 0) {
        flow_info("get_session_message", "Discarding abandoned zeld");
        --g_abandoned_zelds;
        if (!delete_queued(m.request_id)) return COM_SES_TRANSP_ERR;
      } else if (m.session.word0 != -1 && abort_cache_find(m.session, now, &reason)) {
        flow_info("get_session_message", "Requested session was previously aborted");
        reply_session_message(m, SM_MSG_ABORT, reason);
        if (!delete_queued(m.request_id)) return COM_SES_TRANSP_ERR;
      } else {
        superior_seen = true;
        if (peer_mm != nullptr && peer_channel_address_match(m.sender_mm, *peer_mm)) {
          flow_info("get_session_message", "request received is from same address");
          zel_comm_log(1, 0, "get_session_message", "(address %s)", peer_address_text(m.sender_mm));
          *retry = 0;
        }
      }
    }
  }
  if (own_aborted) {
    *kind = SM_MSG_ABORT;
    return COM_SES_SUCCESS;
  }
  if (own_cancelled) {
    *kind = SM_MSG_CANCEL;
    return COM_SES_SUCCESS;
  }
  SessionMessage m{};
  // With no request, cancel or abort queued, the session's next message
  // could only be an accept or a reject, which only a session request of
  // our own waits for: outside one it is not fetched. A cancel or abort
  // queued since rings and is met by the next look.
  const bool nothing_to_fetch = mode != SM_MODE_INITIATE && count == 0;
  int got = nothing_to_fetch ? 0 : pcm_get_next_session_message(*session, &m);
  if (got == 0 && request_id != 0) got = pcm_get_next_request_id_message(request_id, &m);
  if (got < 0) {
    flow_error("get_session_message", "pcm_getnext_sess_msg failed");
    return COM_SES_TRANSP_ERR;
  }
  if (got == 0) {
    zel_comm_log(1, 0, "get_session_message", "No non-requests specific to session %s", session_id_text(*session));
  } else {
    zel_comm_log(1, 0, "get_session_message", "received %s from %s", sm_msg_type_name(m.kind),
                 peer_address_text(m.sender_callback));
    switch (m.kind) {
      case SM_MSG_ACCEPT:
      case SM_MSG_REJECT:
        if (flow_unsigned_id(m.request_id) == flow_unsigned_id(last_request_id())) {
          *kind = m.kind;
          if (m.kind == SM_MSG_ACCEPT) {
            *sender = m.sender_callback;
            *session = m.session;
          }
        } else {
          zel_comm_log(1, 2, "get_session_message", "%s ID (%d) doesn't match request ID (%d)",
                       m.kind == SM_MSG_ACCEPT ? "accepted" : "rejected", m.request_id, last_request_id());
        }
        break;
      case SM_MSG_CANCEL:
        if (flow_unsigned_id(m.request_id) != served_request_id()) {
          zel_comm_log(1, 0, "get_session_message", "cancel for unknown request %d added to cache", m.request_id);
          cancel_cache_add(m.request_id, m.sender_callback, now);
        } else if (accepted_now) {
          flow_info("get_session_message", "cancel overrides previous accept");
          accepted_now = false;
        } else {
          *kind = SM_MSG_CANCEL;
        }
        break;
      case SM_MSG_ABORT:
        zel_comm_log(1, 0, "get_session_message", "session aborted for reason %s", sm_reason_name(m.reason));
        abort_cache_add(m.session, m.reason, now);
        if (accepted_now && context != nullptr && compare_session_ids(context->session, m.session) != 0) {
          abort_comm_session(context->peer, context->session, m.reason);
          accepted_now = false;
        }
        *kind = SM_MSG_ABORT;
        break;
      default: flow_info("get_session_message", "Ignoring unrecognized message");
    }
  }
  if (*kind == SM_MSG_NULL && accepted_now) *kind = SM_MSG_REQUEST;
  return COM_SES_SUCCESS;
}

int wait_for_retry(long timeout_us, long* backoff_us, long* spent_us) {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const uint64_t units = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  const long jitter = static_cast<long>(units / 10 % 1000);
  *spent_us += jitter + *backoff_us;
  if (*spent_us > (timeout_us < kRetryCapUs ? timeout_us : kRetryCapUs)) return 0;
  flow_info("wait_for_retry", "waiting to retry");
  pause_us(jitter + *backoff_us);
  *backoff_us *= 2;
  return 1;
}

int initiate_session(peer_handle peer, int timeout, int* result) {
  flow_info("initiate_session", "Entered");
  if (peer.array_index == -1 || !peer_handle_valid(peer)) {
    zel_comm_log(1, 2, "initiate_session", "invalid_peer or peer not found %d\n", peer.array_index);
    return COM_SES_ADDR_ERR;
  }
  Session_Id session{};
  const bool fresh = !get_current_session(&session);
  SessionStackEntry serving{};
  if (fresh) {
    session = make_session_id();
    zel_comm_log(1, 0, "initiate_session", "Sending request to peer %d start new session", peer.array_index);
  } else if (session_stack_top(&serving) &&
             (serving.peer_index != peer.array_index || serving.peer_key != peer.auth_key) &&
             swap_saved_session_id()) {
    get_current_session(&session);
    zel_comm_log(1, 0, "initiate_session",
                 "Sending request to peer %d start new session due to different recipient than caller",
                 peer.array_index);
  } else if (current_session_aborted()) {
    zel_comm_log(1, 0, "initiate_session", "Existing session %s was previously aborted", session_id_text(session));
    *result = SR_ABORTED;
    return COM_SES_SUCCESS;
  } else {
    zel_comm_log(1, 0, "initiate_session", "Sending request to peer %d for existing session", peer.array_index);
  }
  zel_comm_log(1, 0, "initiate_session", "session ID: %s", session_id_text(session));
  if (!peer_has_msg_module(peer)) {
    int type = 0;
    get_peer_type(peer, &type);
    // An older peer outside the call in progress is woken through its callback port.
    if (type == PEER_TYPE_COMPAT && !session_stack_has_peer(peer.array_index, peer.auth_key)) {
      if (const int status = zeld_peer(peer)) return status;
    }
    flow_info("initiate_session", "Simulating ACCEPT from peer without message module");
    set_current_session(session);
    *result = SR_ACCEPTED;
    return COM_SES_SUCCESS;
  }
  PeerChannelAddress peer_mm;
  if (!get_peer_mm_address(peer, &peer_mm)) {
    flow_error("initiate_session", "get_peer_mm_address failed \n");
    return COM_SES_ADDR_ERR;
  }
  if (portmapper_down()) {
    const PeerChannelAddress local = get_msg_module_address();
    if (std::memcmp(local.netaddr, peer_mm.netaddr, 4) != 0) {
      flow_error("initiate_session", "Remote request not sent, portmapper is down");
      *result = SR_NOT_ALIVE;
      return COM_SES_SUCCESS;
    }
  }
  const long local_timeout = static_cast<long>(timeout) * 1000000L;
  long backoff = kFirstBackoffUs;
  long spent = 0;
  int retry = 1;
  for (;;) {
    retry = 1;
    SessionMessage request;
    create_session_message(session, SM_MSG_REQUEST, &request);
    const int id = next_request_id();
    request.request_id = fresh ? -id : id;
    zel_comm_log(1, 0, "initiate_session", "sending request %d", request.request_id);
    // Only news after the request can be its answer.
    msg_module_news_clear();
    int status = send_session_request(peer, request);
    if (status == COM_SES_TIMEOUT_ERR) {
      flow_error("initiate_session", "session request timed out");
      cancel_comm_session(peer, session, request.request_id);
      return status;
    }
    if (status != COM_SES_SUCCESS) {
      zel_comm_log(1, 2, "initiate_session", "session request failed with %s", sm_status_name(status));
      return status;
    }
    const HANDLE lock = msg_module_lock();
    bool decided = false;
    for (int c = timeout; lock != nullptr && c > 0; c -= 10) {
      if (!vrq_is_locked(lock, 'r', 10000)) break;
      if (!verify_peer_alive(peer, 0)) {
        zel_comm_log(1, 2, "initiate_session", "peer %d not responding", peer.array_index);
        *result = SR_NOT_ALIVE;
        decided = true;
        break;
      }
      if (c <= 10) {
        cancel_comm_session(peer, session, request.request_id);
        *result = SR_TIMEOUT;
        decided = true;
      }
    }
    long p = kFirstPollUs;
    long liveness = 8000;
    // A module that rings has nothing for us before its news: the first
    // look waits for that too (at most a ringed pause), instead of asking
    // at once and again after each short pause.
    if (!decided && msg_module_rings()) msg_module_news_wait(kRingedPauseUs);
    while (!decided) {
      PeerChannelAddress sender{};
      SessionContext ignored{};
      int kind = 0;
      status = get_session_message(&session, &peer_mm, request.request_id, SM_MODE_INITIATE, &retry, &sender,
                                   &ignored, &kind);
      if (status != COM_SES_SUCCESS) {
        zel_comm_log(1, 2, "initiate_session", "get_session_message returned %s", sm_status_name(status));
        return status;
      }
      if (kind == SM_MSG_ACCEPT) {
        *result = SR_ACCEPTED;
        flow_info("initiate_session", "Session accepted");
        if (!set_peer_out_request_address(peer, sender))
          flow_error("initiate_session", "set_peer_out_request_address failed");
        set_current_session(session);
        return COM_SES_SUCCESS;
      }
      if (kind == SM_MSG_REJECT) {
        zel_comm_log(1, 0, "initiate_session", "Request rejected, should %sretry", retry ? "" : "not ");
        *result = SR_REJECTED;
        break;
      }
      if (kind == SM_MSG_ABORT) {
        flow_info("initiate_session", "Session aborted");
        *result = SR_ABORTED;
        return COM_SES_SUCCESS;
      }
      if (kind != SM_MSG_NULL) zel_comm_log(1, 2, "initiate_session", "Unrecognized message type %d", kind);
      const long pause = msg_module_rings() && p < kRingedPauseUs ? kRingedPauseUs : p;
      spent += p;
      if (spent > local_timeout) {
        zel_comm_log(1, 2, "initiate_session", "Session request timed out; time_spent = %ld, local_timeout=%ld",
                     spent, local_timeout);
        cancel_comm_session(peer, session, request.request_id);
        *result = check_portmapper() ? SR_TIMEOUT : SR_NOT_ALIVE;
        return COM_SES_SUCCESS;
      }
      flow_info("initiate_session", "waiting for reply");
      // The pause ends early when the own module queues a message (the
      // answer waited for): asked again at once. A pause ended by news
      // counts as p, one waited out as its whole length.
      if (!msg_module_news_wait(pause)) {
        spent += pause - p;
        liveness += pause - p;
      }
      liveness += p;
      p = p + 2 < kMaxPollUs ? p + 2 : kMaxPollUs;
      if (liveness > kLivenessUs) {
        liveness = 0;
        if (!verify_peer_alive(peer, 0)) {
          zel_comm_log(1, 2, "initiate_session", "peer %d not responding", peer.array_index);
          *result = SR_NOT_ALIVE;
          return COM_SES_SUCCESS;
        }
      }
    }
    if (decided || *result != SR_REJECTED || !retry) return COM_SES_SUCCESS;
    if (!wait_for_retry(local_timeout, &backoff, &spent)) {
      flow_error("initiate_session", "Retry timed out, abandoning request");
      *result = SR_REJECTED;
      return COM_SES_SUCCESS;
    }
  }
}

namespace {

int process_session_message(Session_Id session, int mode, SessionContext* context, int* go_on, int* input) {
  flow_info("process_session_message", "Entered");
  int retry = 0, kind = 0;
  PeerChannelAddress sender{};
  const int status = get_session_message(&session, nullptr, 0, mode, &retry, &sender, context, &kind);
  *go_on = 0;
  if (status != COM_SES_SUCCESS) {
    zel_comm_log(1, 2, "process_session_message", "get_session_message failed, status = %s", sm_status_name(status));
    return status;
  }
  switch (kind) {
    case SM_MSG_NULL:
      *go_on = context->zeld ? 0 : 1;
      *input = SM_INPUT_NONE;
      break;
    case SM_MSG_REQUEST:
      flow_info("process_session_message", "Accepted request on existing session");
      *input = SM_INPUT_REQUEST;
      break;
    case SM_MSG_CANCEL: *input = SM_INPUT_CANCEL; break;
    case SM_MSG_ABORT: *input = SM_INPUT_ABORT; break;
    case SM_MSG_ACCEPT:
    case SM_MSG_REJECT:
      zel_comm_log(1, 2, "process_session_message", "Received %s with no request outstanding", sm_msg_type_name(kind));
      *go_on = 1;
      break;
    default:
      zel_comm_log(1, 2, "process_session_message", "Unrecognized message type %s", sm_msg_type_name(kind));
      *go_on = 1;
  }
  return COM_SES_SUCCESS;
}

int process_any_message(int* go_on, SessionContext* context, int* input) {
  flow_info("process_any_message", "Entered");
  SessionMessage m{};
  const int got = pcm_get_next_message(&m);
  *go_on = 1;
  if (got < 0) {
    flow_error("process_any_message", "pcm_getnext_any_session_msg failed");
    return COM_SES_TRANSP_ERR;
  }
  if (got == 0) return COM_SES_SUCCESS;
  const long now = session_clock_now();
  switch (m.kind) {
    case SM_MSG_REQUEST: {
      int accepted = 0;
      const int status = process_sess_request(m, 0, context, &accepted);
      if (status != COM_SES_SUCCESS) return status;
      if (accepted) {
        *input = SM_INPUT_REQUEST;
        *go_on = 0;
      }
      break;
    }
    case SM_MSG_CANCEL:
      zel_comm_log(1, 0, "process_any_message", "received cancel for request %d", m.request_id);
      cancel_cache_add(m.request_id, m.sender_callback, now);
      break;
    case SM_MSG_ABORT:
      zel_comm_log(1, 0, "process_any_message", "received abort for session %s, reason %s", session_id_text(m.session),
                   sm_reason_name(m.reason));
      abort_cache_add(m.session, m.reason, now);
      break;
    case SM_MSG_ACCEPT:
    case SM_MSG_REJECT:
      zel_comm_log(1, 2, "process_any_message", "Received %s with no request outstanding", sm_msg_type_name(m.kind));
      break;
    default: zel_comm_log(1, 2, "process_any_message", "Unrecognized message type %s", sm_msg_type_name(m.kind));
  }
  return COM_SES_SUCCESS;
}

}  // namespace

int get_input_message(int timeout, int mode, SessionContext* context, int* input) {
  flow_info("get_input_message", "Entered");
  *input = SM_INPUT_NONE;
  const unsigned long long deadline = GetTickCount64() + static_cast<unsigned long long>(timeout > 0 ? timeout : 0) * 1000;
  for (;;) {
    int go_on = 0;
    Session_Id current{};
    int status;
    // Only news after this look can be something it has not seen.
    msg_module_news_clear();
    if (get_current_session(&current)) {
      flow_info("get_input_message", "in_session");
      status = process_session_message(current, mode, context, &go_on, input);
    } else {
      status = process_any_message(&go_on, context, input);
    }
    if (status != COM_SES_SUCCESS || !go_on) return status;
    const unsigned long long now = GetTickCount64();
    if (now >= deadline) {
      flow_info("get_input_message", "Timed out");
      *input = SM_INPUT_NONE;
      return COM_SES_SUCCESS;
    }
    // Looks 100 ms apart, or at once when the own module queues a message:
    // a request does not wait out the pause.
    const unsigned long long pause_ms = deadline - now < 100 ? deadline - now : 100;
    msg_module_news_wait(static_cast<long>(pause_ms) * 1000);
  }
}

bool negotiate_session(int type_index, peer_handle peer, int timeout, int* error) {
  if (session_stack_has_peer(peer.array_index, peer.auth_key)) {
    flow_error("negotiate_session", "Peer is on stack ");
    *error = 0;
    return true;
  }
  int result = SR_ACCEPTED;
  const int status = initiate_session(peer, timeout, &result);
  if (status == COM_SES_SUCCESS && result == SR_ACCEPTED) {
    *error = 0;
    return true;
  }
  switch (result) {
    case SR_ACCEPTED:
    case SR_NOT_ALIVE: *error = 2; break;
    case SR_REJECTED: *error = 1; break;
    case SR_ABORTED: *error = 6; break;
    case SR_TIMEOUT: *error = 7; break;
    default: *error = 8;
  }
  if (result != SR_ACCEPTED)
    zel_comm_log(1, 2, "negotiate_session", "Session_request_result = %s\n", sr_result_name(result));
  zel_comm_log(1, 0, "negotiate_session", "type index %d: status %s", type_index, sm_status_name(status));
  return false;
}

void abort_this_session(peer_handle peer, int reason) {
  Session_Id current{};
  if (!get_current_session(&current)) {
    flow_error("abort_this_session", "called when not in session");
    return;
  }
  abort_cache_add(current, reason, session_clock_now());
  set_current_session_aborted();
  if (!peer_has_msg_module(peer)) return;
  const int status = abort_comm_session(peer, current, reason);
  if (status != COM_SES_SUCCESS)
    zel_comm_log(1, 2, "abort_this_session", "Failed sending abort, status = %s", sm_status_name(status));
}

bool fake_session_request() {
  const int mode = get_msg_module_mode();
  if (mode != 1 && mode != 2) {
    flow_error("fake_session_request", "Called without message module");
    return false;
  }
  __rpc_client* channel = get_msg_module_channel();
  if (channel == nullptr) {
    flow_info("fake_session_request", "Failed to get message module channel");
    return false;
  }
  SessionMessage request{};
  create_session_message(Session_Id{-1, 1, 0, 0}, SM_MSG_REQUEST, &request);
  request.request_id = next_request_id();
  const mm_result* reply = mm_message_1(request, channel);
  if (reply == nullptr) {
    flow_error("fake_session_request", "RPC to message module failed");
    return false;
  }
  if (reply->kind == SM_TYPE_MESSAGE) return true;
  if (reply->kind == SM_TYPE_ERROR) {
    flow_error("fake_session_request", "message module returned error result");
  } else {
    zel_comm_log(1, 2, "fake_session_request", "message module returned unexpected type %d", reply->kind);
  }
  return false;
}

int zeld_peer(peer_handle peer) {
  int flag = 0, port = 0;
  if (!get_peer_compat_info(peer, &flag, &port)) {
    flow_error("zeld_peer", "get_peer_compat_info failed");
    return 7;
  }
  if (flag == 0) {
    set_peer_compat_info(peer, 1, port);
    return 0;
  }
  PeerChannelAddress address{};
  if (!get_peer_out_request_address(peer, &address) || address.netaddr_length != 4) {
    flow_error("zeld_peer", "get_peer_out_request_address failed");
    return 2;
  }
  int socket = -1, error = 0;
  const int connected = zelconn::connect_tcp(address.netaddr, port, &socket, &error);
  if (connected < 0) {
    zel_comm_log(1, 2, "zeld_peer", "Failed to open socket, error = %d", error);
    return 2;
  }
  if (connected == 0) {
    zel_comm_log(1, 2, "zeld_peer", "connect failed, error = %d", error);
    invalidate_peer(peer);
    return 2;
  }
  // The older peer only needs waking: one word reaches its callback port.
  XDR out{};
  int status = 0;
  int poke = 1;
  if (!xdrsocket_create(&out, socket, XDR_ENCODE) || !xdr_int(&out, &poke)) {
    flow_error("zeld_peer", "Failed to send integer");
    invalidate_peer(peer);
    status = 2;
  } else if (!xdrsocket_flush(&out)) {
    flow_error("zeld_peer", "ntxdr_flush_cache_buffer() failed");
  }
  if (out.x_ops != nullptr) xdr_destroy(&out);
  zelconn::close_socket(socket);
  return status;
}
