// Peer input and the WAITING_CALLBACK handler of the engine: which service
// descriptor has input, reading the packet from it, serving a request of
// the peer and answering it, and the polling for session requests.
#include <cstdio>
#include <vector>

#include "conn_internal.h"
#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "plat/error.h"
#include "plat/pipe.h"
#include "plat/thread.h"
#include "plat/time.h"
#include "rtlcore/xar.h"
#include "zelconn/zel_blocking.h"
#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_engine.h"
#include "zelconn/zel_mm_client.h"
#include "zelconn/zel_session_manager.h"
#include "zelconn/zel_session_stack.h"
#include "zelconn/zel_xdr_streams.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

namespace {

constexpr int kLoopLog = 1;
constexpr int kLookMs = 20;
constexpr int kLivenessEvery = 100;

int g_no_input = 0;
int g_choose_direction = 1;
long g_poll_interval_us = 0;

void loop_entered(const char* name, const comm_call_context* c) {
  zel_comm_log(kLoopLog, 0, name, "Entered; state = %s token = %s\n", engine_state_name(c->state),
               engine_token_name(c->token));
}

bool peer_is_known(peer_handle p) { return p.array_index != -1 && peer_handle_valid(p); }

// Every service descriptor of this process, then every pipe peer.
std::vector<comm_input_record> get_all_peer_inputs() {
  std::vector<comm_input_record> inputs;
  for (int fd : zelconn::service_descriptors()) inputs.push_back({1, fd, 0, kNoPeer});
  peer_handle peer = kNoPeer;
  for (int index = -1; next_used_peer(index, &peer); index = peer.array_index) {
    int type = 0;
    if (!get_peer_comm_type(peer, &type)) {
      zel_comm_log(kLoopLog, 2, "get_all_peer_inputs", "get_peer_comm_type failed, comm_type=%d", type);
      continue;
    }
    if (type != PEER_COMM_PIPES) continue;
    PeerChannel out{};
    if (!get_peer_out_channel(peer, &out)) {
      zel_comm_log(kLoopLog, 2, "get_all_peer_inputs", "get_peer_out_channel failed");
      continue;
    }
    inputs.push_back({2, reinterpret_cast<intptr_t>(out.read_handle), 0, peer});
  }
  return inputs;
}

// One look at the pipe peers: those whose stream already holds read bytes
// or whose pipe has bytes waiting are marked. The number marked, -1 when
// none was and a pipe could not be looked at.
int poll_pipe_inputs(int count, comm_input_record* inputs) {
  const char* name = "comm_detect_input";
  int marked = 0;
  bool failed = false;
  for (int i = 0; i < count; ++i) {
    comm_input_record& r = inputs[i];
    if (r.kind != 2) continue;
    int type = 0;
    PeerChannel out{};
    if (!get_peer_comm_type(r.peer, &type) || (type == PEER_COMM_PIPES && !get_peer_out_channel(r.peer, &out))) {
      zel_comm_log(kLoopLog, 2, name, "get_peer_out_channel failed for peer index %d", r.peer.array_index);
    } else if (type == PEER_COMM_PIPES && out.in.made() && pipe_has_input(out.in.stream()) && !r.ready) {
      r.ready = 1;
      ++marked;
    }
    DWORD available = 0;
    if (!PeekNamedPipe(reinterpret_cast<HANDLE>(r.descriptor), nullptr, 0, nullptr, &available, nullptr)) {
      zel_comm_log(kLoopLog, 2, name, "PeekNamedPipe failed, code = %d", static_cast<int>(GetLastError()));
      failed = true;
    } else if (available > 0 && !r.ready) {
      r.ready = 1;
      ++marked;
    }
  }
  return marked == 0 && failed ? -1 : marked;
}

// The descriptors were gathered from the records of kind 1, in order.
void mark_descriptors(int count, comm_input_record* inputs, const int* ready) {
  for (int i = 0, k = 0; i < count; ++i)
    if (inputs[i].kind == 1 && ready[k++]) inputs[i].ready = 1;
}

int comm_test_for_input(int count, int timeout_ms, comm_input_record* inputs, int* index) {
  int first = -1;
  const int n = comm_detect_input(count, timeout_ms, inputs, &first);
  if (n < 0) return 1;
  *index = -1;
  if (n == 1) *index = first;
  if (n > 1) {
    *index = comm_choose_input(count, inputs);
    zel_comm_log(kLoopLog, 0, "comm_test_for_input", "chose index %d", *index);
  }
  return 0;
}

bool deadline_passed(const comm_call_context* c) {
  const unsigned long long due =
      static_cast<unsigned long long>(c->deadline_s) * 1000ull + static_cast<unsigned long long>(c->deadline_us) / 1000ull;
  return GetTickCount64() >= due;
}

void pop_and_abort(int reason) {
  SessionStackEntry top{};
  if (!session_stack_pop(&top)) return;
  abort_this_session({top.peer_index, top.peer_key}, reason);
  session_stack_set_top_abort_reason(reason);
}

// The answer to a served request goes out on the channel the request came in.
void answer_header(const comm_call_context* c, session_packet* answer, int data_kind) {
  *answer = session_packet{};
  session_transmit_data& h = answer->packet.header;
  h = c->packet.packet.header;
  h.data_kind = data_kind;
  answer->comm_version = c->packet.comm_version;
  answer->comm_type = c->packet.comm_type;
  answer->channel = c->packet.channel;
}

void send_first_ack(comm_call_context* c, transport_status* status) {
  session_packet ack;
  answer_header(c, &ack, DATA_KIND_ACK);
  send_ack(&ack, status);
  c->packet.channel.transport = nullptr;  // that call is answered
  if (status->status != TRANSP_STATUS_OK)
    zel_comm_log(kLoopLog, 2, "service_loop", "send ack returned %s", transp_status_name(status->status));
}

void release_input(void* input, service_release_context* context) {
  const xdr_generator generator = get_request_xdr_generator(context->program, context->version);
  const zel_xdr_proc routine = generator != nullptr ? generator(context->function) : nullptr;
  if (routine == nullptr) return;
  // The routine takes the address of the envelope pointer.
  void* envelope = input;
  XDR x{};
  x.x_op = XDR_FREE;
  routine(&x, &envelope);
}

// A pipe peer names its message module and its comm version in its first
// request: they are learned once, when its module address is not known yet.
void learn_pipe_peer(peer_handle peer, const session_transmit_data& h) {
  const char* name = "receive_data_pipes_VER_2_0";
  int known = 0;
  if (!get_peer_mm_addr_initialized(peer, &known)) {
    zel_comm_log(kLoopLog, 2, name, "get_peer_mm_address failed");
    return;
  }
  if (known) return;
  if (!set_peer_comm_version(peer, h.comm_version)) zel_comm_log(kLoopLog, 2, name, "set_peer_comm_version failed");
  // A peer without a module of its own names none: there is nothing to ask later.
  if (h.mm_address.address_type == PEER_ADDRESS_UNINITIALIZED) return;
  if (!set_peer_mm_address(peer, h.mm_address)) zel_comm_log(kLoopLog, 2, name, "set_peer_mm_address failed");
  if (!set_peer_mm_addr_initialized(peer, 1)) zel_comm_log(kLoopLog, 2, name, "set_peer_mm_addr_initialized failed");
}

bool serve_request(comm_call_context* c) {
  const char* name = "service_loop";
  const session_transmit_data received = c->packet.packet.header;
  const peer_handle requester = c->requester;
  int callback_state = CALLBACK_NOOP;
  bool first_ack = true;
  switch (received.may_return_callback) {
    case 0: callback_state = CALLBACK_SEND_CALLBACK; break;
    case 1: callback_state = CALLBACK_SEND_REPLY; first_ack = false; break;
    case 2: break;
    case 3: first_ack = false; break;
    default:
      zel_comm_log(kLoopLog, 2, name, "Invalid value %d for may_return_callback", received.may_return_callback);
      c->error = kEngineInternalError;
      return false;
  }
  if (first_ack) {
    transport_status status{};
    send_first_ack(c, &status);
    if (status.status != TRANSP_STATUS_OK) {
      if (c->starting_token == SERVICE_A_CALL) {
        c->error = COM_SES_ADDR_ERR;
        c->state = IN_APPN;
      } else {
        c->state = WAITING_CALLBACK;
      }
      return true;
    }
  }
  Session_Id session{};
  get_current_session(&session);
  SessionStackEntry entry{};
  entry.engine_state = IN_APPN;
  entry.program = received.program;
  entry.peer_index = requester.array_index;
  entry.peer_key = requester.auth_key;
  entry.callback_state = callback_state;
  entry.session = session;
  entry.request_id = received.request_id;
  entry.request_function = received.function;
  session_stack_push(entry);
  // The answer's channel: a nested call may reuse the context's packet.
  const comm_channel_block channel = c->packet.channel;
  const int comm_version = c->packet.comm_version, comm_type = c->packet.comm_type;

  service_release_context release{received.program, received.version, received.function, received.data_kind, 0};
  c->service_output = nullptr;
  c->output_release = nullptr;
  const service_generator generator = service_fcn_generator(received.program, received.version);
  const service_fn service = generator != nullptr ? generator(received.function) : nullptr;
  if (service == nullptr) {
    abort_this_session(requester, SM_ABORT_NO_PROC);
    release_input(c->service_input, &release);
  } else if (service(c->service_input, release_input, &release, &c->service_output, &c->output_release) == 0) {
    abort_this_session(requester, 8);
  }
  c->service_input = nullptr;
  SessionStackEntry served{};
  session_stack_pop(&served);
  const bool aborted = current_session_aborted();
  if (aborted) {
    zel_comm_log(kLoopLog, 2, name, "session aborted during service function call");
    if (peer_has_msg_module(requester)) abort_comm_session(requester, session, served.abort_reason);
  }
  if (!peer_handle_valid(requester)) c->error = COM_SES_PROTO_ERR;
  int abort_reason = 0;
  bool send_failed = false;
  if (callback_state != CALLBACK_NOOP && (!aborted || callback_state == CALLBACK_SEND_REPLY)) {
    session_packet answer{};
    session_transmit_data& h = answer.packet.header;
    h.program = received.program;
    h.function = received.function;
    h.version = received.version;
    h.request_id = received.request_id;
    answer.packet.reply_body = &c->service_output;
    answer.comm_version = comm_version;
    answer.comm_type = comm_type;
    answer.channel = channel;
    h.request_address = get_own_callback_address();
    if (!get_current_session(&h.session)) {
      zel_comm_log(kLoopLog, 2, name, "get_current_session_id failed \n");
      raise_noncontinuable();
    }
    transport_status status{};
    if (callback_state == CALLBACK_SEND_REPLY) {
      h.data_kind = aborted ? DATA_KIND_ABORTED_REPLY : DATA_KIND_REPLY;
      send_ack(&answer, &status);
      if (status.status != TRANSP_STATUS_OK) {
        zel_comm_log(kLoopLog, 2, name, "send ack 2 returned %s", transp_status_name(status.status));
        send_failed = true;
        if (!aborted) {
          abort_this_session(requester, SM_ABORT_ERROR);
          abort_reason = SM_ABORT_ERROR;
        }
      }
    } else if (peer_handle_valid(requester)) {
      h.data_kind = DATA_KIND_DEFERRED_REPLY;
      PeerChannel out{};
      if (!get_peer_out_channel(requester, &out)) zel_comm_log(kLoopLog, 2, name, "get_peer_out_channel failed \n");
      answer.channel = comm_channel_block{};
      answer.channel.client = out.client;
      answer.channel.pipes = out;
      send_data(&answer, &status, 30);
      if (status.status != TRANSP_STATUS_OK) {
        zel_comm_log(kLoopLog, 2, name, "send data returned %s", transp_status_name(status.status));
        const bool delivered = status.status == TRANSP_STATUS_RPCERR && status.rpc_status == 4;
        if (!delivered) {
          send_failed = true;
          if (comm_version != 0 || status.status != TRANSP_STATUS_RPCERR) {
            abort_this_session(requester, SM_ABORT_ERROR);
            abort_reason = SM_ABORT_ERROR;
          } else {
            zel_comm_log(kLoopLog, 1, name, "Invalidating version 1 peer");
            invalidate_peer(requester);
          }
        }
      }
    }
    if (c->output_release != nullptr && c->output_release->release != nullptr) {
      c->output_release->release(c->output_release, c->service_output);
    } else {
      zel_comm_log(kLoopLog, 0, name, "skipped call to out_data_free");
    }
  } else if (c->output_release != nullptr && c->output_release->release != nullptr) {
    c->output_release->release(c->output_release, c->service_output);
  }
  c->service_output = nullptr;
  c->output_release = nullptr;
  if (c->starting_token != SERVICE_A_CALL) {
    // This request came while one of our own calls waits: back to it.
    SessionStackEntry outstanding{};
    if (!session_stack_pop(&outstanding)) {
      c->state = IN_APPN;
      return true;
    }
    const peer_handle waiting{outstanding.peer_index, outstanding.peer_key};
    if (!current_session_aborted() && !send_failed) {
      c->session_peer = waiting;
      session_stack_push(outstanding);
      c->state = WAITING_CALLBACK;
      return true;
    }
    if ((waiting.array_index != requester.array_index || waiting.auth_key != requester.auth_key) &&
        peer_has_msg_module(waiting))
      abort_comm_session(waiting, outstanding.session, abort_reason);
    session_stack_set_top_abort_reason(abort_reason);
    c->error = COM_SES_ADDR_ERR;
    c->state = IN_APPN;
    return true;
  }
  if (send_failed) c->error = COM_SES_ADDR_ERR;
  c->state = IN_APPN;
  return true;
}

}  // namespace

int service_loop_no_input_count() { return g_no_input; }

int comm_choose_input(int count, comm_input_record* inputs) {
  zel_comm_log(kLoopLog, 0, "comm_choose_input", "choosing from %d FDs", count);
  if (count <= 0) return -1;
  g_choose_direction = -g_choose_direction;
  const int d = g_choose_direction;
  const int start = static_cast<int>(session_clock_now() % count);
  for (int i = start; i >= 0 && i < count; i += d)
    if (inputs[i].ready) return i;
  for (int i = d < 0 ? count - 1 : 0; i != start; i += d)
    if (inputs[i].ready) return i;
  return -1;
}

int comm_detect_input(int count, int timeout_ms, comm_input_record* inputs, int* first_ready) {
  if (count <= 0 || inputs == nullptr) {
    zel_comm_log(kLoopLog, 2, "comm_detect_input", "Invalid arguments");
    return -1;
  }
  std::vector<int> descriptors;
  int pipes = 0;
  for (int i = 0; i < count; ++i) {
    if (inputs[i].kind == 1) descriptors.push_back(static_cast<int>(inputs[i].descriptor));
    if (inputs[i].kind == 2) ++pipes;
  }
  const int n = static_cast<int>(descriptors.size());
  const int* fds = descriptors.data();
  std::vector<int> marks(descriptors.size());
  int* ready = marks.data();
  int found = 0, piped = 0;
  if (pipes == 0) {
    found = zelconn::wait_descriptors(fds, n, timeout_ms, ready);
    if (found == 0) run_wait_hook();
    if (found <= 0) return found;
    mark_descriptors(count, inputs, ready);
  } else {
    // Pipes cannot join the wait: both kinds are looked at in turns.
    const unsigned long long due = GetTickCount64() + static_cast<unsigned long long>(timeout_ms > 0 ? timeout_ms : 0);
    for (;;) {
      found = 0;
      if (n > 0) {
        for (int k = 0; k < n; ++k) ready[k] = 0;
        found = zelconn::wait_descriptors(fds, n, 0, ready);
        if (found <= 0) run_wait_hook();
        if (found > 0) mark_descriptors(count, inputs, ready);
      }
      piped = poll_pipe_inputs(count, inputs);
      // A pipe that cannot be looked at (its writer gone) does not recover
      // by waiting: that is reported at once.
      if (found > 0 || piped != 0 || GetTickCount64() >= due) break;
      Sleep(1);
    }
    if (piped > 0) {
      found = found > 0 ? found + piped : piped;
    } else if (piped < 0 && found <= 0) {
      zel_comm_log(kLoopLog, 2, "comm_detect_input", "select() failed");
      return -1;
    }
    if (found <= 0) return found;
  }
  *first_ready = -1;
  for (int i = 0; i < count && *first_ready < 0; ++i)
    if (inputs[i].ready) *first_ready = i;
  return found;
}

int check_rpc_fds() {
  const std::vector<int> fds = zelconn::service_descriptors();
  std::vector<int> ready(fds.size());
  const int found = zelconn::wait_descriptors(fds.data(), static_cast<int>(fds.size()), 0, ready.data());
  if (found < 0) {
    zel_comm_log(kLoopLog, 2, "check_rpc_fds", "select() returned error");
    return 0;
  }
  return found;
}

bool check_input_from_peers(comm_call_context* c) {
  const char* name = "check_input_from_peers";
  loop_entered(name, c);
  std::vector<comm_input_record> inputs = get_all_peer_inputs();
  const int count = static_cast<int>(inputs.size());
  int index = -1;
  if (count == 0 || comm_test_for_input(count, kLookMs, inputs.data(), &index) != 0) {
    zel_comm_log(kLoopLog, 2, name, "comm_test_for_input failed\n");
    c->error = kEngineInternalError;
    return false;
  }
  if (index < 0) {
    if (deadline_passed(c)) {
      zel_comm_log(kLoopLog, 0, name, "Timing out \n");
      c->token = TIMED_OUT;
    } else {
      c->token = NO_INPUT;
    }
    return true;
  }
  session_packet& p = c->packet;
  c->service_input = nullptr;
  p.packet.request_body = &c->service_input;
  p.packet.reply_body = c->result;
  p.data_received = 0;
  c->input_peer = inputs[index].peer;
  set_last_caller(c->input_peer);
  const int fd = static_cast<int>(inputs[index].descriptor);
  if (inputs[index].kind == 2) {
    p.comm_type = PEER_COMM_PIPES;
    PeerChannel out{};
    if (!get_peer_out_channel(c->input_peer, &out)) {
      zel_comm_log(kLoopLog, 2, name, "get_peer_out_channel failed");
      clear_last_caller();
      c->error = kEngineInternalError;
      return false;
    }
    p.channel = comm_channel_block{};
    p.channel.client = out.client;
    p.channel.pipes = out;
    int version = -1;
    get_peer_comm_version(c->input_peer, &version);
    if (version == -1 && resolve_peer_comm_version(c->input_peer)) get_peer_comm_version(c->input_peer, &version);
    p.comm_version = version;
  } else {
    p.comm_type = PEER_COMM_ONC_RPC;
    // Only the descriptor that has input is served: reading one that has
    // none would block the whole process.
    p.channel.descriptor_count = 1;
    p.channel.descriptors[0] = fd;
    c->input_peer = c->session_peer;
  }
  p.input_peer = c->input_peer;
  transport_status status{};
  receive_data(&p, &status);
  clear_last_caller();
  if (status.status != TRANSP_STATUS_OK) {
    zel_comm_log(kLoopLog, 2, name, "transport error after receive_data\n");
    if (peer_is_known(c->input_peer) && !session_stack_top_is_peer(c->input_peer.array_index, c->input_peer.auth_key)) {
      zel_comm_log(kLoopLog, 1, name, "Ignoring error from stray peer");
      invalidate_peer(c->input_peer);
      c->token = NO_INPUT;
      return true;
    }
    c->error = COM_SES_ADDR_ERR;
    return false;
  }
  if (!p.data_received || p.packet.header.data_kind == DATA_KIND_SKIP) {
    c->token = NO_INPUT;
    return true;
  }
  const session_transmit_data& h = p.packet.header;
  if (engine_take_adopt_flag()) set_current_session(h.session);
  switch (h.data_kind) {
    case DATA_KIND_REQUEST: {
      c->token = RPC_SAME_SID;
      c->request_program = h.program;
      if (inputs[index].kind == 2 && p.comm_version != 0 && peer_is_known(c->input_peer))
        learn_pipe_peer(c->input_peer, h);
      peer_handle requester = c->input_peer;
      if (!peer_is_known(requester)) {
        if (h.mm_address.address_type != PEER_ADDRESS_UNINITIALIZED) {
          if (!get_peer_by_mm_address(h.mm_address, &requester)) {
            zel_comm_log(kLoopLog, 2, name, "get_peer_by_mm_address failed");
            requester = kNoPeer;
          }
        } else if (!get_peer_by_req_address(h.request_address, &requester)) {
          zel_comm_log(kLoopLog, 2, name, "get_peer_by_req_address failed");
          requester = kNoPeer;
        }
      }
      c->requester = requester;
      c->session_peer = requester;
      c->in_session = 1;
      c->request_function = h.function;
      c->request_version = h.version;
      if (!set_peer_out_request_address(requester, h.request_address))
        zel_comm_log(kLoopLog, 2, name, "set_peer_out_request_address failed");
      zel_comm_log(kLoopLog, 0, name, "heard from %d.%d on descriptor %d in comm_input_array[%d]", h.request_address.rpcnum,
                   h.request_address.rpcversion, fd, index);
      return true;
    }
    case DATA_KIND_DEFERRED_REPLY:
      zel_comm_log(kLoopLog, 0, name, "callback arrived\n");
      c->token = CALLBACK_ARRIVED;
      return true;
    default:
      zel_comm_log(kLoopLog, 2, name, "unknown data_kind of transported data\n");
      return false;
  }
}

bool service_loop(comm_call_context* c) {
  const char* name = "service_loop";
  loop_entered(name, c);
  // Only consecutive passes without input count towards the liveness check.
  if (c->token != NO_INPUT) g_no_input = 0;
  switch (c->token) {
    case RPC_SAME_SID: return serve_request(c);
    case CALLBACK_ARRIVED: {
      session_packet ack;
      answer_header(c, &ack, DATA_KIND_ACK);
      transport_status status{};
      send_ack(&ack, &status);
      c->packet.channel.transport = nullptr;
      if (status.status != TRANSP_STATUS_OK)
        zel_comm_log(kLoopLog, 2, name, "send ack returned %s", transp_status_name(status.status));
      session_stack_pop(nullptr);
      c->state = IN_APPN;
      c->error = 0;
      return true;
    }
    case SESSION_ACCEPTED: c->state = WAITING_CALLBACK; return true;
    case SESSION_CANCELLED:
      if (session_stack_is_empty() || c->starting_token == SERVICE_A_CALL) {
        c->state = IN_APPN;
        c->error = COM_SES_PROC_ERR;
      } else {
        c->state = WAITING_CALLBACK;
      }
      return true;
    case CALLBACK_TIMEOUT:
    case ABANDON_SESSION:
      if (!session_stack_is_empty()) pop_and_abort(SM_ABORT_ERROR);
      c->state = IN_APPN;
      c->error = COM_SES_ADDR_ERR;
      return true;
    case NO_INPUT:
      if (!c->in_session) {
        c->state = IN_APPN;
        c->error = 0;
        return true;
      }
      if (++g_no_input % kLivenessEvery != 0 || c->session_peer.array_index == -1 ||
          verify_peer_alive(c->session_peer, 0)) {
        c->state = WAITING_CALLBACK;
        return true;
      }
      invalidate_peer(c->session_peer);
      g_no_input = 0;
      zel_comm_log(kLoopLog, 2, name, "peer appn and/or msg module is not alive\n");
      std::fputs(" giving up- peer appn and/or msg module is not alive\n", stderr);
      session_stack_pop(nullptr);
      c->state = IN_APPN;
      c->error = COM_SES_PROTO_ERR;
      return true;
    default:
      if (c->token >= INPUT_FAILED) {
        zel_comm_log(kLoopLog, 0, name, "bailing out with TRUE");
        c->state = IN_APPN;
        return true;
      }
      zel_comm_log(kLoopLog, 2, name, "unknown input\n");
      c->error = kEngineInternalError;
      return false;
  }
}

namespace {
bool g_serve_stop = false;
}  // namespace

void serve_while_comm_up_stop() { g_serve_stop = true; }

void serve_while_comm_up() {
  while (comm_layer_is_up() != 0) {
    app_service_peer_call(20, 0, 200000, 0);
    if (g_serve_stop) zel_exit_low(0);
  }
}

int app_service_peer_call(long poll_s, long poll_us, long serving_s, long serving_us) {
  const int mode = get_msg_module_mode();
  if (mode == 1 || mode == 2) {
    const long poll = poll_s * 1000000L + poll_us;
    const unsigned long long deadline = GetTickCount64() + static_cast<unsigned long long>(poll / 1000);
    if (poll < g_poll_interval_us) g_poll_interval_us = poll > 10000 ? poll - 10000 : 0;
    long remaining = poll;
    bool input = false;
    while (!input) {
      // Only news after this look can be a request it has not seen.
      msg_module_news_clear();
      QueuedMessage* queue = nullptr;
      if (pcm_get_all_request_message(&queue) > 0) {
        xar_free(&queue);
        input = true;
        break;
      }
      if (mode == 2 && check_rpc_fds() > 0) {
        input = true;
        break;
      }
      if (remaining <= 0) break;
      // The pauses grow while nothing comes, but one ends at once when the
      // own module queues a message: a request does not wait them out.
      long pause = remaining;
      if (poll >= 10000) {
        const long next = g_poll_interval_us + 10000;
        if (next < remaining) {
          if (next < 1000000) g_poll_interval_us = next;
          pause = g_poll_interval_us;
        }
      }
      msg_module_news_wait(pause / 1000 * 1000);
      const unsigned long long now = GetTickCount64();
      remaining = now >= deadline ? 0 : static_cast<long>(deadline - now) * 1000;
      if (remaining == 0) break;
    }
    if (!input) return 1;
  }
  g_poll_interval_us = 0;
  comm_serve_call(serving_s, serving_us);
  return 1;
}
