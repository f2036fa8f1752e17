// What the runtime's sources share: its error log line, and the socket and
// service calls of zelconn/zel_sockets.h.
#pragma once

#include "zelconn/zel_comm_log.h"
#include "zelconn/zel_sockets.h"

/// An error line of the runtime's communication log.
inline void conn_log_error(const char* function, const char* text) {
  zel_comm_log(1, 2, function, "%s", text);
}

/// Whether a serving run asked to make the next packet's session current;
/// reading clears it.
bool engine_take_adopt_flag();

struct SessionMessage;
/// reply_session_message; with sender_checked the sender's row is taken by
/// its module address without asking the module first (the reply itself
/// reaches that module).
int reply_session_message_to(const SessionMessage& request, int kind, int reason, bool sender_checked);

struct PeerChannelAddress;
struct peer_handle;
/// sn_add_or_update_peer; without ask_module a row found by the module
/// address is taken without asking its module whether it is alive.
int add_or_update_sender(const PeerChannelAddress& callback, const PeerChannelAddress& mm, int comm_type,
                         int peer_type, int comm_version, bool ask_module, peer_handle* out);
