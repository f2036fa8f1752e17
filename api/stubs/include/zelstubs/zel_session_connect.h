// Connecting this process, as an API client, to a CAD session that is
// already running: the session's address from an address id text or from
// its name-server record, the client set-up, and the open and close calls.
// Main thread only. Only sessions on this machine (127.0.0.1) are taken.
#pragma once

#include "zelapi/zel_peer_handle.h"
#include "zelconn/zel_peer_address.h"

// Longest search texts, in characters (native text for the workspace).
constexpr int ZEL_SEARCH_DISPLAY_MAX = 259;
constexpr int ZEL_SEARCH_DISPLAY_HOST_MAX = 255;
constexpr int ZEL_SEARCH_USER_MAX = 31;
constexpr int ZEL_SEARCH_WORKSPACE_MAX = 95;

/// The session named by a non-empty address id text that parses, else the
/// one the name server finds (nms_find_session). 1 with *address (operator
/// new, the caller deletes it), *random_choice and *status 0; 0 with
/// *status set.
int find_session_address(const char* host_id, const char* display, const char* user, const char* workspace,
                         int allow_random, int* random_choice, PeerChannelAddress** address, int* status);
/// Asks this machine's name server for a running session ("_ProcessName"
/// "Zelvo", "_PeerType" "1", "_ContactFlag" "1", and each search text that
/// is given). Statuses: -4 no name server, no match, no "_Version" or
/// "_Datecode" or "_Adr1", or an address not on 127.0.0.1; -36 several
/// matches without random choice (with it the first is taken and
/// *random_choice is 1); the version skew check's status; -10 address keys
/// that do not read; -2 a search text beyond its limit. 1 found, else 0.
int nms_find_session(const char* display, const char* user, const char* workspace, const char* domain_id,
                     const char* ldb_path, const char* process_id, int allow_random, int* random_choice,
                     PeerChannelAddress** address, int* status);
/// Sets up the client for the session at address, adds it as peer "Zelvo"
/// and opens the connection (call type 4, function 3) within timeout_sec.
/// 0 with *handle; otherwise an API status and no peer row is left: the
/// call's 1 -37, 2 -4, 7 -38, any other -11, or the set-up's status.
int connect_zelvo_session(const PeerChannelAddress& address, int text_root_flag, const char* text_path,
                          int timeout_sec, peer_handle* handle);
/// The open call's status as an API status: 0, 1 -37, 2 -4, 7 -38, else -11.
int connect_call_status(int status);
/// The close call's status as an API status: 0, 1 -37, 7 -38, else -11.
int disconnect_call_status(int status);
/// 1 when the address is an ONC RPC address on 127.0.0.1.
int session_address_is_local(const PeerChannelAddress& address);
