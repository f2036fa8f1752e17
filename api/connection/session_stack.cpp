// The session stack and the status names of the connection runtime.
#include "zelconn/zel_session_stack.h"

#include <cstdio>
#include <string>

namespace {

// Keeps a fixed-size stack of session entries and turns status, state and reason numbers into text
// for diagnostics. Push, pop and top work on one array and one depth count, and the peer queries
// read the same two. The spelling functions go through the stack without changing it: the
// whole-stack text is built line by line from the entry text, which in turn uses the name
// functions. Several results point into static storage, so a caller must use or copy them before
// calling again.
SessionStackEntry g_stack[kSessionStackMax];
// Number of entries in use and also the index of the next free slot, so the top entry sits at
// g_depth - 1.
int g_depth = 0;

const char* name_or(const char* const* names, int count, int value, const char* other) {
  return value >= 0 && value < count ? names[value] : other;
}

}  // namespace

const char* com_ses_status_name(int status) {
  // The trailing blanks are part of the returned text, so a caller comparing names has to allow
  // for them. The position in the table is the status number, and the count 8 below must change
  // with the table: status 8 already gives "UNDEFINED!".
  static const char* const names[] = {
      "COM_SES_SUCCESS ",    "COM_SES_APPL_ERR ",    "COM_SES_PROTO_ERR  ", "COM_SES_TRANSP_ERR     ",
      "COM_SES_ADDR_ERR ",   "COM_SES_PROC_ERR ",    "COM_SES_TIMEOUT_ERR ", "COM_SES_UNKNOWN_ERR ",
  };
  return name_or(names, 8, status, "UNDEFINED!");
}

const char* transp_status_name(int status) {
  switch (status) {
    case TRANSP_STATUS_OK: return "TRANSP_STATUS_OK";
    case TRANSP_STATUS_SYSERR: return "TRANSP_STATUS_SYSERR";
    case TRANSP_STATUS_RPCERR: return "TRANSP_STATUS_RPCERR";
    case TRANSP_STATUS_SVCERR: return "TRANSP_STATUS_SVCERR";
    case TRANSP_STATUS_INTERNAL: return "TRANSP_STATUS_INTERNAL";
    default: return "UNDEFINED";
  }
}

const char* callback_state_name(int state) {
  // Names are blank-padded to one width, the fallback included, so that columns line up in the
  // stack dump.
  static const char* const names[] = {
      "CALLBACK_NOOP                ", "CALLBACK_WAITING_FOR_REQUEST ", "CALLBACK_WAITING_FOR_CALLBACK",
      "CALLBACK_SEND_CALLBACK       ", "CALLBACK_SEND_REPLY          ",
  };
  return name_or(names, 5, state, "INVALID_STATE                ");
}

const char* engine_state_name(int state) {
  static const char* const names[] = {
      "IN_APPN           ", "WAIT_INCOMING_REQ ", "WAITING_CALLBACK  ", "GOT_RPC_REPLY     ",
      "NEGOTIATE_SESSION ",
  };
  return name_or(names, 5, state, "INVALID_STATE     ");
}

const char* sm_reason_name(int reason) {
  static const char* const names[] = {
      "SM_REASON_NULL",     "SM_REJECT_DEADLOCK", "SM_ABORT_ERROR",  "SM_ABORT_NO_PROC",
      "SM_ABORT_PROC_DIED", "SM_ABORT_USER_REQ",  "SM_CANCEL_PROTO", "SM_REJECT_PROTO",
  };
  if (reason >= 0 && reason < 8) return names[reason];
  // Holds the text for numbers outside the table until the next such call overwrites it. The
  // longest int needs 26 characters, which fits in 40.
  static char other[40];
  std::snprintf(other, sizeof other, "Invalid reason %d", reason);
  return other;
}

bool session_stack_is_empty() { return g_depth == 0; }

int session_stack_depth() { return g_depth; }

bool session_stack_push(const SessionStackEntry& entry) {
  if (g_depth >= kSessionStackMax) return false;
  g_stack[g_depth++] = entry;
  return true;
}

bool session_stack_pop(SessionStackEntry* entry) {
  if (g_depth == 0) return false;
  --g_depth;
  // A null pointer just discards the top entry.
  if (entry != nullptr) *entry = g_stack[g_depth];
  return true;
}

bool session_stack_top(SessionStackEntry* entry) {
  // On an empty stack the caller's entry stays untouched. Unlike pop, a null pointer is not
  // accepted here.
  if (g_depth == 0) return false;
  *entry = g_stack[g_depth - 1];
  return true;
}

void session_stack_set_top_abort_reason(int reason) {
  SessionStackEntry top;
  // The push below finds room because this pop has just freed a slot; an empty stack is left as it
  // is.
  if (!session_stack_pop(&top)) return;
  top.abort_reason = reason;
  session_stack_push(top);
}

bool session_stack_has_peer(int32_t index, int32_t key) {
  for (int i = 0; i < g_depth; ++i)
    if (g_stack[i].peer_index == index && g_stack[i].peer_key == key) return true;
  return false;
}

bool session_stack_top_is_peer(int32_t index, int32_t key) {
  // The depth test must come first, as it keeps an empty stack from reading index -1.
  return g_depth > 0 && g_stack[g_depth - 1].peer_index == index && g_stack[g_depth - 1].peer_key == key;
}

void session_stack_clear() { g_depth = 0; }

const char* comm_spell_stack_entry(int index) {
  static char line[500];
  if (index < 0 || index >= g_depth) return "";
  const SessionStackEntry& e = g_stack[index];
  const int n = std::snprintf(line, sizeof line,
                              "%d: %s zeld: %d peer: %s cb state: %s request_id: %d request_func: %d "
                              "abort_reason: %s\n",
                              index, engine_state_name(e.engine_state), e.program, "??",
                              callback_state_name(e.callback_state), e.request_id, e.request_function,
                              sm_reason_name(e.abort_reason));
  // snprintf returns the length the full text would need, so 500 or more means the line was cut.
  if (n < 0 || n >= static_cast<int>(sizeof line))
    return "**** comm_spell_stack_entry: overflow (data corrupted by diagnostic routine)\n";
  return line;
}

const char* comm_spell_session_stack() {
  static std::string text;
  if (g_depth == 0) return "session: empty stack\n";
  text = "--------------------\n";
  // Runs from the top down to entry 0. Appending copies the line before the next call reuses its
  // static buffer.
  for (int i = g_depth - 1; i >= 0; --i) text += comm_spell_stack_entry(i);
  return text.c_str();
}

void comm_print_session_stack() { std::fputs(comm_spell_session_stack(), stderr); }
