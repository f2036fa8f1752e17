// Socket calls of the runtime, kept apart from libtirpc's headers (which
// bring the system's socket declarations).
#pragma once

namespace zelconn {

/// A TCP socket bound to an ordinary port of 127.0.0.1: the port, or 0.
int open_bound_tcp(int* socket_out);
/// The same, listening: ready for a service transport. The port, or 0.
int open_listening_tcp(int* socket_out);
void close_socket(int socket);
/// One send call; the bytes sent or -1.
int send_some(int socket, const char* data, int length);
/// One receive call; the bytes received, 0 at the peer's end, -1 on error.
int recv_some(int socket, char* data, int length);

}  // namespace zelconn
