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
