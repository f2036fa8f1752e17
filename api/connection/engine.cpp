// The session engine: one outgoing call, or one period of serving, as a
// state machine over a context on the caller's stack. Runs nest through
// the service functions it calls; the session stack records the nesting.
#include "zelconn/zel_engine.h"

#include "coreservices/dbg.h"
#include "plat/time.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_session_manager.h"
#include "zelconn/zel_session_stack.h"

namespace {

constexpr int kEngineLog = 1;

bool g_adopt_session = false;

void engine_entered(const char* name, const comm_call_context* c) {
  zel_comm_log(kEngineLog, 0, name, "Entered; state = %s token = %s\n", engine_state_name(c->state),
               engine_token_name(c->token));
}

bool bail(comm_call_context* c) {
  zel_comm_log(kEngineLog, 0, "change_state", "bailing out with TRUE");
  c->state = IN_APPN;
  return true;
}

bool internal_failure(comm_call_context* c, const char* name, const char* text) {
  zel_comm_log(kEngineLog, 2, name, "%s", text);
  c->error = kEngineInternalError;
  return false;
}

// Milliseconds from now until the deadline; 0 once it has passed.
void set_deadline(comm_call_context* c, long seconds, long microseconds) {
  const unsigned long long now = GetTickCount64();
  const unsigned long long due = now + static_cast<unsigned long long>(seconds) * 1000ull +
                                 static_cast<unsigned long long>(microseconds) / 1000ull;
  c->deadline_s = static_cast<long>(due / 1000ull);
  c->deadline_us = static_cast<long>(due % 1000ull) * 1000;
}

bool app_to_com(comm_call_context* c) {
  engine_entered("app_to_com", c);
  if (c->token >= INPUT_FAILED) {
    session_stack_pop(nullptr);
    return bail(c);
  }
  if (c->token == CALL_SOMEBODY) {
    c->starting_token = c->token;
    set_deadline(c, c->timeout_s, c->timeout_us);
    c->state = NEGOTIATE_SESSION;
    return true;
  }
  if (c->token == SERVICE_A_CALL) {
    c->starting_token = c->token;
    set_deadline(c, c->serving_s, c->serving_us);
    const int mode = get_msg_module_mode();
    if (mode == 2 || mode == 3) {
      // Pipes have no session negotiation: the fixed pipe session lets the
      // first packet in, and its session is adopted.
      if (mode == 3) set_current_session(Session_Id{1, 1, 1, 1});
      g_adopt_session = true;
      c->state = WAITING_CALLBACK;
    } else {
      c->state = WAIT_INCOMING_REQ;
    }
    return true;
  }
  return internal_failure(c, "app_to_com", "invalid state\n");
}

// Whether the reply of the function comes in the acknowledgement itself.
bool reply_is_direct(int type_index, int function) {
  const int product = type_index % 10;
  if (product > 2) return false;
  const rpc_table_entry* entry = get_rpc_table_entry16(product);
  if (entry == nullptr || entry->function_flags == nullptr || function < 0) return false;
  const rpc_function_flags& row = entry->function_flags[function];
  return row.function == function && row.flags != 0;
}

void send_request(comm_call_context* c) {
  const char* name = "GOT_RPC_REPLY";
  session_packet& p = c->packet;
  p = session_packet{};
  session_transmit_data& h = p.packet.header;
  h.data_kind = DATA_KIND_REQUEST;
  h.program = c->type_index;
  h.function = c->function;
  h.version = c->version;
  h.request_id = last_request_id();
  h.may_return_callback = c->final_call ? 2 : reply_is_direct(c->type_index, c->function) ? 1 : 0;
  h.mm_address = get_msg_module_address();
  h.request_address = get_own_callback_address();
  p.packet.request_body = c->header;
  p.packet.reply_body = c->result;
  if (!get_peer_comm_version(c->peer, &p.comm_version))
    zel_comm_log(kEngineLog, 2, name, "get_peer_comm_version failed \n");
  if (!get_peer_comm_type(c->peer, &p.comm_type)) zel_comm_log(kEngineLog, 2, name, "get_peer_comm_type failed \n");
  PeerChannel channel{};
  if (!get_peer_out_channel(c->peer, &channel)) zel_comm_log(kEngineLog, 2, name, "get_peer_out_channel failed \n");
  p.channel.client = channel.client;
  p.channel.pipes = channel;
  PeerChannelAddress out{};
  if (!get_peer_out_request_address(c->peer, &out)) zel_comm_log(kEngineLog, 2, name, "get_peer_out_request_address failed");
  if (!get_current_session(&h.session)) {
    zel_comm_log(kEngineLog, 2, name, "get_current_session_id failed \n");
    raise_noncontinuable();
  }
  const int may_return_callback = h.may_return_callback;
  const int request_id = h.request_id;
  transport_status status{};
  send_data(&p, &status, c->send_timeout);
  if (status.status != TRANSP_STATUS_OK) {
    c->error = peer_type2_comm_v2(c->peer) && may_return_callback == 1 ? COM_SES_APPL_ERR : COM_SES_ADDR_ERR;
    zel_comm_log(kEngineLog, 2, name, "send_data returned %s", transp_status_name(status.status));
    if (p.comm_version != 0 || status.status != TRANSP_STATUS_RPCERR) {
      abort_this_session(c->peer, SM_ABORT_ERROR);
    } else {
      zel_comm_log(kEngineLog, 1, name, "Invalidating version 1 peer");
      invalidate_peer(c->peer);
    }
    session_stack_set_top_abort_reason(SM_ABORT_ERROR);
    c->state = IN_APPN;
    return;
  }
  c->error = 0;
  SessionStackEntry entry{};
  entry.engine_state = IN_APPN;
  entry.program = c->type_index;
  entry.peer_index = c->peer.array_index;
  entry.peer_key = c->peer.auth_key;
  if (h.data_kind == DATA_KIND_REPLY || c->final_call) {
    entry.callback_state = CALLBACK_NOOP;
    zel_comm_log(kEngineLog, 0, name, "callback state set to CALLBACK_NOOP");
  } else {
    entry.callback_state = CALLBACK_WAITING_FOR_CALLBACK;
    zel_comm_log(kEngineLog, 0, name, "callback state set to CALLBACK_WAITING_FOR_CALLBACK");
  }
  get_current_session(&entry.session);
  entry.request_id = request_id;
  session_stack_push(entry);
  c->state = GOT_RPC_REPLY;
}

bool negotiate_state(comm_call_context* c) {
  engine_entered("NEGOTIATE_SESSION", c);
  if (c->token >= INPUT_FAILED || c->token == ABANDON_SESSION) return bail(c);
  if (c->token == SESSION_ACCEPTED) {
    send_request(c);
    return true;
  }
  zel_comm_log(kEngineLog, 2, "NEGOTIATE_SESSION", "intoken is not SESSION_ACCEPTED! \n");
  c->state = IN_APPN;
  if (c->token == SESSION_REJECTED) return true;
  c->error = kEngineInternalError;
  return false;
}

bool poll_for_messages(comm_call_context* c) {
  engine_entered("poll_for_messages", c);
  switch (c->token) {
    case SERVICE_A_CALL:
    case TIMED_OUT: c->state = IN_APPN; return true;
    case SESSION_ACCEPTED: c->state = WAITING_CALLBACK; return true;
    case SESSION_CANCELLED: c->state = c->starting_token == SERVICE_A_CALL ? IN_APPN : WAITING_CALLBACK; return true;
    case ABANDON_SESSION:
      if (!session_stack_is_empty()) set_current_session_aborted();
      c->state = IN_APPN;
      return true;
    case NO_INPUT: return true;
    case COMPAT_SESSION:
      // No compatibility request function is registered in this process.
      c->state = IN_APPN;
      return true;
    default:
      if (c->token >= INPUT_FAILED) return bail(c);
      return internal_failure(c, "poll_for_messages", "unknown input token\n");
  }
}

bool got_rpc_reply(comm_call_context* c) {
  engine_entered("got_rpc_reply", c);
  switch (c->token) {
    case RPC_REPLY_ARRIVED:
    case RPC_FAILURE:
      session_stack_pop(nullptr);
      c->state = IN_APPN;
      return true;
    case WAIT_FOR_CALLBACK: c->state = WAITING_CALLBACK; return true;
    default:
      if (c->token >= INPUT_FAILED) return bail(c);
      return internal_failure(c, "got_rpc_reply", "unknown token\n");
  }
}

bool change_state(comm_call_context* c) {
  engine_entered("change_state", c);
  switch (c->state) {
    case IN_APPN: return app_to_com(c);
    case WAIT_INCOMING_REQ: return poll_for_messages(c);
    case WAITING_CALLBACK: return service_loop(c);
    case GOT_RPC_REPLY: return got_rpc_reply(c);
    case NEGOTIATE_SESSION: return negotiate_state(c);
    default: return internal_failure(c, "change_state", "unknown state\n");
  }
}

// Peer input into the token, as the WAITING_CALLBACK wait does it.
bool look_at_peers(comm_call_context* c) {
  c->token = NO_INPUT;
  if (!check_input_from_peers(c)) {
    c->token = ABANDON_SESSION;
    return true;
  }
  c->error = 0;
  if (c->token == TIMED_OUT) c->token = CALLBACK_TIMEOUT;
  return true;
}

void take_session(comm_call_context* c, const SessionContext& session) {
  c->requester = session.peer;
  c->session_peer = session.peer;
  c->in_session = 1;
  c->error = 0;
}

bool wait_for_input(comm_call_context* c) {
  engine_entered("wait_for_input", c);
  SessionContext session{};
  int input = 0;
  switch (c->state) {
    case WAIT_INCOMING_REQ:
      if (get_input_message(static_cast<int>(c->serving_s), SM_MODE_IDLE, &session, &input) != 0) {
        zel_comm_log(kEngineLog, 2, "wait_for_input", "get_input_message error %s in state WAIT_INCOMING_REQ\n",
                     com_ses_status_name(COM_SES_ADDR_ERR));
        c->token = INPUT_FAILED;
        c->error = COM_SES_ADDR_ERR;
        return true;
      }
      switch (input) {
        case SM_INPUT_NONE: c->token = TIMED_OUT; c->error = 0; return true;
        case SM_INPUT_REQUEST: c->token = SESSION_ACCEPTED; take_session(c, session); return true;
        case SM_INPUT_CANCEL: c->token = SESSION_CANCELLED; c->error = COM_SES_PROC_ERR; return true;
        case SM_INPUT_ABORT: c->token = ABANDON_SESSION; c->error = COM_SES_TIMEOUT_ERR; return true;
        default:
          zel_comm_log(kEngineLog, 2, "wait_for_input", "unknown value (%d) sess_input_result in state WAIT_INCOMING_REQ",
                       input);
          c->token = INPUT_FAILED;
          c->error = COM_SES_ADDR_ERR;
          return false;
      }
    case WAITING_CALLBACK: {
      const bool stacked = !session_stack_is_empty();
      if (stacked) {
        look_at_peers(c);
        if (c->token != NO_INPUT) return true;
      }
      if (get_msg_module_mode() == 3) {
        if (!stacked) look_at_peers(c);
        return true;
      }
      if (get_input_message(0, SM_MODE_CALL, &session, &input) != 0) {
        zel_comm_log(kEngineLog, 2, "wait_for_input", "get_input_message failed in state WAITING_CALLBACK\n");
        c->token = INPUT_FAILED;
        c->error = COM_SES_ADDR_ERR;
        return true;
      }
      switch (input) {
        case SM_INPUT_NONE:
          if (!stacked) look_at_peers(c);
          return true;
        case SM_INPUT_REQUEST: c->token = SESSION_ACCEPTED; take_session(c, session); return true;
        case SM_INPUT_CANCEL: c->token = SESSION_CANCELLED; c->error = COM_SES_PROC_ERR; return true;
        case SM_INPUT_ABORT: c->token = ABANDON_SESSION; c->error = COM_SES_TIMEOUT_ERR; return true;
        default:
          zel_comm_log(kEngineLog, 2, "wait_for_input", "unknown value (%d) sess_input_result in state WAITING_CALLBACK\n",
                       input);
          c->error = COM_SES_ADDR_ERR;
          return false;
      }
    }
    case GOT_RPC_REPLY:
      if (c->error == COM_SES_ADDR_ERR) c->token = RPC_FAILURE;
      else if (c->packet.packet.header.data_kind == DATA_KIND_REPLY || c->final_call) c->token = RPC_REPLY_ARRIVED;
      else c->token = WAIT_FOR_CALLBACK;
      return true;
    case NEGOTIATE_SESSION:
      if (current_session_aborted()) {
        c->token = ABANDON_SESSION;
        c->error = COM_SES_TIMEOUT_ERR;
        return true;
      }
      if (peer_type2_comm_v2(c->peer)) {
        Session_Id current{};
        if (!get_current_session(&current)) set_current_session(make_session_id());
      } else if (!negotiate_session(c->type_index, c->peer, static_cast<int>(c->timeout_s), &c->error)) {
        c->token = SESSION_REJECTED;
        return true;
      }
      c->token = SESSION_ACCEPTED;
      c->session_peer = c->peer;
      c->in_session = 1;
      return true;
    default: c->error = kEngineInternalError; return false;
  }
}

void comm_call_run(peer_handle peer, int type_index, int function, int version, void** header, void** result,
                   long timeout_s, long timeout_us, bool final_call, int* status) {
  comm_call_context c{};
  c.session_peer = kNoPeer;
  c.requester = kNoPeer;
  c.input_peer = kNoPeer;
  c.token = CALL_SOMEBODY;
  c.type_index = type_index;
  c.peer = peer;
  c.send_timeout = static_cast<int>(timeout_s);
  c.function = function;
  c.version = version;
  c.header = header;
  c.result = result;
  c.timeout_s = timeout_s;
  c.timeout_us = timeout_us;
  c.final_call = final_call ? 1 : 0;
  c.state = IN_APPN;
  const bool resolved = resolve_peer_comm_version(peer) != 0;
  if (!comm_layer_is_up()) {
    *status = kEngineInternalError;
    return;
  }
  if (!engine(&c)) comm_layer_mark_down();
  if (!resolved) {
    set_peer_comm_version(peer, -1);
    resolve_peer_comm_version(peer);
  }
  *status = c.error;
  if (*status == 0 && !comm_layer_is_up()) *status = kEngineLayerDown;
}

}  // namespace

bool engine_take_adopt_flag() {
  const bool adopt = g_adopt_session;
  g_adopt_session = false;
  return adopt;
}

const char* engine_token_name(int token) {
  static const char* const names[] = {
      "EPSILON_TRANSITION", "CALL_SOMEBODY     ", "SERVICE_A_CALL    ", "TIMED_OUT         ",
      "RPC_SAME_SID      ", "CALLBACK_ARRIVED  ", "RPC_REPLY_ARRIVED ", "WAIT_FOR_CALLBACK ",
      "RPC_FAILURE       ", "SESSION_ACCEPTED  ", "SESSION_REJECTED  ", "SESSION_CANCELLED ",
      "ABANDON_SESSION   ", "NO_INPUT          ", "CALLBACK_TIMEOUT  ", "COMPAT_SESSION    ",
  };
  return token >= 0 && token < 16 ? names[token] : "INVALID_TOKEN     ";
}

bool engine(comm_call_context* c) {
  const char* name = "engine";
  zel_comm_log(kEngineLog, 0, name, "Entered");
  const bool first = change_state(c);
  zel_comm_log(kEngineLog, 0, name, "initial transition by change_state returned %d \n", first ? 1 : 0);
  if (!first) return false;
  while (c->state != IN_APPN) {
    if (c->error != 0) zel_comm_log(kEngineLog, 0, name, "p_error detected %d\n", c->error);
    if (!wait_for_input(c)) {
      zel_comm_log(kEngineLog, 2, name, "wait_for_input returned FALSE \n");
      zel_comm_log(kEngineLog, 2, name, "current stack state:\n %s\n", comm_spell_session_stack());
      return false;
    }
    if (c->error != 0) zel_comm_log(kEngineLog, 0, name, "p_error detected %d\n", c->error);
    if (c->error == COM_SES_APPL_ERR) return true;
    if (!change_state(c)) {
      zel_comm_log(kEngineLog, 2, name, "change_state returned FALSE \n");
      zel_comm_log(kEngineLog, 2, name, "current stack state:\n %s\n", comm_spell_session_stack());
      return false;
    }
  }
  if (session_stack_is_empty()) {
    zel_comm_log(kEngineLog, 0, name, "invalidating SID");
    clear_current_session();
  }
  zel_comm_log(kEngineLog, 0, name, "Normal Exit");
  return true;
}

void comm_call(peer_handle peer, int type_index, int function, int version, void** header, void** result,
               long timeout_s, long timeout_us, int* status) {
  comm_call_run(peer, type_index, function, version, header, result, timeout_s, timeout_us, false, status);
}

void comm_call_final(peer_handle peer, int type_index, int function, int version, void** header, void** result,
                     long timeout_s, long timeout_us, int* status) {
  comm_call_run(peer, type_index, function, version, header, result, timeout_s, timeout_us, true, status);
}

bool comm_serve_call(long serving_s, long serving_us) {
  comm_call_context c{};
  c.session_peer = kNoPeer;
  c.requester = kNoPeer;
  c.input_peer = kNoPeer;
  c.peer = kNoPeer;
  c.token = SERVICE_A_CALL;
  c.serving_s = serving_s;
  c.serving_us = serving_us;
  c.state = IN_APPN;
  if (!comm_layer_is_up()) return false;
  if (engine(&c)) return true;
  comm_layer_mark_down();
  return false;
}
