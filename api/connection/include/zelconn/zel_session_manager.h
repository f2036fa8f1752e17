// Sessions between two processes, brokered by their message modules: the
// session identifiers and their order, the current session, the caches of
// cancelled requests and aborted sessions, and the messages a process sends
// (requests, replies, cancels, aborts). Main thread only.
#pragma once

#include <cstdint>

#include "zelconn/zel_mm_protocol.h"
#include "zelconn/zel_peer_table.h"

// What a session request came to.
enum : int {
  SR_ACCEPTED = 0,
  SR_REJECTED = 1,
  SR_ABORTED = 2,
  SR_TIMEOUT = 3,
  SR_NOT_ALIVE = 4,
};

/// "SR_ACCEPTED" ... "SR_NOT_ALIVE"; "Invalid type %d" otherwise.
const char* sr_result_name(int result);

/// A new identifier: an even counter, this process id, 127.0.0.1 read as an
/// int in memory order, the microseconds of the current time.
Session_Id make_session_id();
/// 0 when equal, 1 when left is greater, -1 when right is greater (a word 0
/// of -1 first, then an odd word 0, then the larger key; equal keys favour
/// the left operand).
int compare_session_ids(const Session_Id& left, const Session_Id& right);
bool session_id_valid(const Session_Id& id);

/// The current session; false when there is none.
bool get_current_session(Session_Id* id);
/// Makes id current and clears the aborted flag.
void set_current_session(const Session_Id& id);
void clear_current_session();
bool current_session_aborted();
void set_current_session_aborted();

/// The next request id (1, 2, 3 ...) and the last one sent.
int next_request_id();
int last_request_id();
/// The id of the last request accepted from a peer.
int served_request_id();
void set_served_request_id(int id);

/// Cache entries live an hour; `now` is in seconds. Lookups drop expired
/// entries and leave matching ones in place.
constexpr long kSessionCacheSeconds = 3600;
void cancel_cache_add(int request_id, const PeerChannelAddress& sender, long now);
/// Matches the id without sign and the sender's callback address.
bool cancel_cache_has(int request_id, const PeerChannelAddress& sender, long now);
void abort_cache_add(const Session_Id& session, int reason, long now);
/// 1 with the cached reason when the session is cached, else 0 (reason 0).
int abort_cache_find(const Session_Id& session, long now, int* reason);
void session_caches_clear();
/// The current time in seconds, as the caches count it.
long session_clock_now();

/// A message of this kind for the session from this process: both own
/// addresses, reason 0, the local incarnation; the caller sets the id.
void create_session_message(const Session_Id& session, int kind, SessionMessage* out);
/// Sends the message to the peer's message module. A status (see
/// sm_status_name): 0, 1 error reply, 2 no module, 4 bad peer, 5 not alive,
/// 6 timed out, 3 unreachable, 7 other reply.
int send_session_request(peer_handle peer, const SessionMessage& message);
/// Answers a queued request through its sender's message module with a
/// message of `kind` and `reason`. A status.
int reply_session_message(const SessionMessage& request, int kind, int reason);
/// The sender as a peer: found by its message-module address (or its
/// callback address), else added; its out request address is the callback
/// address. 0 with *out, or 4 with no handle when it can be neither found
/// nor added nor given that address.
int sn_add_or_update_peer(const PeerChannelAddress& callback, const PeerChannelAddress& mm, int comm_type,
                          int peer_type, int comm_version, peer_handle* out);
/// Cancels a request (reason 6) and aborts a session through the peer's module.
int cancel_comm_session(peer_handle peer, const Session_Id& session, int request_id);
int abort_comm_session(peer_handle peer, const Session_Id& session, int reason);
/// 1 when the portmapper answers; otherwise remembers that it is down.
int check_portmapper();
bool portmapper_down();
/// What an accepted request hands to the engine.
struct SessionContext {
  PeerChannelAddress sender_callback;
  PeerChannelAddress sender_mm;
  Session_Id session;
  peer_handle peer;
  int zeld;
};

// Modes of get_session_message.
enum : int { SM_MODE_INITIATE = 0, SM_MODE_CALL = 1, SM_MODE_IDLE = 2 };
// Input results of get_input_message.
enum : int { SM_INPUT_NONE = 0, SM_INPUT_REQUEST = 1, SM_INPUT_CANCEL = 2, SM_INPUT_ABORT = 3 };

/// Reads this process's queue for `session`: settles queued requests
/// (accepting, rejecting the inferior of crossing requests, dropping
/// cancelled ones), caches cancels and aborts, then fetches the session's
/// next message into *kind (0 when none). peer_mm (may be null) is the
/// module of the peer being asked. A status.
int get_session_message(Session_Id* session, const PeerChannelAddress* peer_mm, int request_id, int mode, int* retry,
                        PeerChannelAddress* sender, SessionContext* context, int* kind);
/// Accepts a queued request (unless cancelled or its session was aborted).
int process_sess_request(const SessionMessage& request, int use_current, SessionContext* context, int* accepted);
/// Asks the peer for a session within `timeout` seconds; *result is an SR_ value.
/// While a saved session is pending, a peer other than the one being served
/// is asked under a new session (see save_session_id).
int initiate_session(peer_handle peer, int timeout, int* result);

/// Around a call made while serving a peer: the current session is kept,
/// and a request to another recipient may swap in a new one once.
void save_session_id();
/// A new session made current in place of the saved one, when one is
/// pending and not yet swapped; true when it did.
bool swap_saved_session_id();
/// The saved session current again when it was swapped out.
void restore_saved_session_id();
/// Nothing pending any more; the saved session restored.
void clear_saved_session_id();
/// Waits up to `timeout` seconds for a request (mode 2) or a message of the
/// current session; *input is an SM_INPUT_ value.
int get_input_message(int timeout, int mode, SessionContext* context, int* input);
/// The back-off before a retried request: 1 after the pause, 0 to give up.
int wait_for_retry(long timeout_us, long* backoff_us, long* spent_us);
/// The engine's discarded older-peer requests still to drop.
void add_abandoned_zeld();

/// True when the call may use a session with the peer: at once when the
/// peer is on the session stack, else after the peer accepted. *error: 0, 1
/// rejected, 2 not alive, 6 aborted, 7 timed out, 8 other.
bool negotiate_session(int type_index, peer_handle peer, int timeout, int* error);
/// Caches the current session as aborted for reason and tells the peer's module.
void abort_this_session(peer_handle peer, int reason);
/// Queues an older peer's session request (-1.1.0.0, the next request id) in
/// this process's own message module, as the reversed call needs.
bool fake_session_request();
/// Wakes an older peer through its callback port (its compatibility pair):
/// 0, 2 when it cannot be reached (a peer that refused the connection is
/// dropped), 7 for a peer without that pair.
int zeld_peer(peer_handle peer);

/// 1 when id is 0 or the request id of the session stack's top entry.
int verify_request_id(int id);
