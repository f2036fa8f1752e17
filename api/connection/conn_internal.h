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
/// its module address without asking the module again (it has just
/// answered while the sender was looked up).
int reply_session_message_to(const SessionMessage& request, int kind, int reason, bool sender_checked);
