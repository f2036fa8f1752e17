// The session stack of the API connection runtime and the names its log
// lines print: session status, transport status, callback state, engine
// state and session-manager reasons. Main thread only.
#pragma once

#include <cstdint>

// Session status of an engine run and of the comm status word.
enum : int {
  COM_SES_SUCCESS = 0,
  COM_SES_APPL_ERR = 1,
  COM_SES_PROTO_ERR = 2,
  COM_SES_TRANSP_ERR = 3,
  COM_SES_ADDR_ERR = 4,
  COM_SES_PROC_ERR = 5,
  COM_SES_TIMEOUT_ERR = 6,
  COM_SES_UNKNOWN_ERR = 7,
};

// Word 0 of a transport status record.
enum : int {
  TRANSP_STATUS_OK = 0,
  TRANSP_STATUS_SYSERR = 1,
  TRANSP_STATUS_RPCERR = 2,
  TRANSP_STATUS_SVCERR = 3,
  TRANSP_STATUS_INTERNAL = 5,
};

// Callback state of a stack entry.
enum : int {
  CALLBACK_NOOP = 0,
  CALLBACK_WAITING_FOR_REQUEST = 1,
  CALLBACK_WAITING_FOR_CALLBACK = 2,
  CALLBACK_SEND_CALLBACK = 3,
  CALLBACK_SEND_REPLY = 4,
};

// Reasons carried by session-manager messages.
enum : int {
  SM_REASON_NULL = 0,
  SM_REJECT_DEADLOCK = 1,
  SM_ABORT_ERROR = 2,
  SM_ABORT_NO_PROC = 3,
  SM_ABORT_PROC_DIED = 4,
  SM_ABORT_USER_REQ = 5,
  SM_CANCEL_PROTO = 6,
  SM_REJECT_PROTO = 7,
};

/// The session status name with its trailing blanks; "UNDEFINED!" otherwise.
const char* com_ses_status_name(int status);
/// The transport status name; "UNDEFINED" otherwise.
const char* transp_status_name(int status);
/// The callback state name padded to 29 characters.
const char* callback_state_name(int state);
/// The engine state name padded to 18 characters.
const char* engine_state_name(int state);
/// The reason name; "Invalid reason %d" (static buffer) otherwise.
const char* sm_reason_name(int reason);

/// The identifier of a session: four words, printed "%d.%d.%d.%d".
struct Session_Id {
  int32_t word0;
  int32_t word1;
  int32_t word2;
  uint32_t word3;
};

/// One entry of the session stack.
struct SessionStackEntry {
  int32_t engine_state;
  int32_t program;
  int32_t peer_index;
  int32_t peer_key;
  int32_t callback_state;
  Session_Id session;
  int32_t request_id;
  int32_t request_function;
  int32_t abort_reason;
};

constexpr int kSessionStackMax = 100;

bool session_stack_is_empty();
int session_stack_depth();
/// False (nothing stored) when the stack already holds 100 entries.
bool session_stack_push(const SessionStackEntry& entry);
/// False when empty; the top entry goes to *entry when given.
bool session_stack_pop(SessionStackEntry* entry);
/// The top entry into *entry; false when empty.
bool session_stack_top(SessionStackEntry* entry);
/// Replaces the top entry's abort reason; nothing when empty.
void session_stack_set_top_abort_reason(int reason);
/// Whether an entry holds this peer (row and key).
bool session_stack_has_peer(int32_t index, int32_t key);
/// Whether the top entry holds this peer.
bool session_stack_top_is_peer(int32_t index, int32_t key);
/// Empties the stack.
void session_stack_clear();

/// One line for the entry at index (0 = bottom) in a 500-byte static buffer,
/// or the overflow notice when it does not fit; "" for an index outside.
const char* comm_spell_stack_entry(int index);
/// The whole stack from the top down, or "session: empty stack\n"; the text
/// lives until the next call.
const char* comm_spell_session_stack();
/// The same on standard error.
void comm_print_session_stack();
