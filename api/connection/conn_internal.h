// What the runtime's sources share: its error log line, and socket calls
// kept apart from libtirpc's headers (which bring the system's socket
// declarations).
#pragma once

#include "zelconn/zel_comm_log.h"

/// An error line of the runtime's communication log.
inline void conn_log_error(const char* function, const char* text) {
  zel_comm_log(1, 2, function, "%s", text);
}

namespace zelconn {

/// A TCP socket bound to an ordinary port of 127.0.0.1: the port, or 0.
int open_bound_tcp(int* socket_out);
/// The same, listening: ready for a service transport. The port, or 0.
int open_listening_tcp(int* socket_out);
/// A TCP socket of 127.0.0.1 bound to port and listening with a backlog of
/// backlog: 1 with *socket_out, or 0.
int listen_tcp_at(int port, int backlog, int* socket_out);
/// Waits for one connection on a listening socket: the connected socket, or -1.
int accept_tcp(int listening);
void close_socket(int socket);
/// A TCP connection to host (4 bytes) and port: 1 with *socket_out; 0 when
/// the connect failed, -1 when no socket could be made (*error: the number).
int connect_tcp(const unsigned char host[4], int port, int* socket_out, int* error);
/// One send call; the bytes sent or -1.
int send_some(int socket, const char* data, int length);
/// One receive call; the bytes received, 0 at the peer's end, -1 on error.
int recv_some(int socket, char* data, int length);

}  // namespace zelconn

namespace zelconn {

/// The descriptors of this process's registered services, at most max.
int service_descriptors(int* out, int max);
/// Waits up to timeout_ms for input on the descriptors (an interrupted
/// wait is retried); ready[i] is set for each one with input. The number
/// ready, or -1.
int wait_descriptors(const int* descriptors, int count, int timeout_ms, int* ready);

}  // namespace zelconn

/// Whether a serving run asked to make the next packet's session current;
/// reading clears it.
bool engine_take_adopt_flag();
