// TCP sockets of 127.0.0.1 and this process's ONC RPC services, for the
// runtime, the message module and test servers. Plain numbers only: these
// calls keep the system's socket declarations, which libtirpc's headers
// bring, apart from the platform's.
#pragma once

#include <vector>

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
/// Ends both directions of a connection without closing its descriptor:
/// its owner reads the end and lets it go.
void shut_down_socket(int socket);
/// Whether the socket listens for connections.
bool socket_is_listening(int socket);
/// A TCP connection to host (4 bytes) and port: 1 with *socket_out; 0 when
/// the connect failed, -1 when no socket could be made (*error: the number).
int connect_tcp(const unsigned char host[4], int port, int* socket_out, int* error);
/// One send call; the bytes sent or -1.
int send_some(int socket, const char* data, int length);
/// One receive call; the bytes received, 0 at the peer's end, -1 on error.
int recv_some(int socket, char* data, int length);

/// The largest ONC RPC record a service of this process takes (64 MiB).
constexpr int kMaxServiceRecord = 64 << 20;
/// Services created after this call read each connection without blocking
/// and take a record once it is whole, up to kMaxServiceRecord bytes (a
/// larger one ends its connection): a peer that sends part of a record and
/// stops holds up no other peer. Called before each service is created.
void serve_records_whole();

/// How long a service connection may send nothing before it is closed
/// (2000 seconds, the time a call of ours may wait for its answer), and how
/// many connections the services keep (256): past that the one silent
/// longest is closed, never the newest. A connection that owes an answer is
/// kept either way.
constexpr int kServiceIdleMs = 2000 * 1000;
constexpr int kServiceConnections = 256;
/// Sets both (tests and stand-ins); 0 or less restores a default.
void set_service_connection_limits(int idle_ms, int connections);

/// The descriptors of this process's registered services, lowest first, all
/// of them (at most max into out). Each look first takes the connections
/// waiting at the services' listeners and closes the ones the limits above
/// let go, so that silent peers cannot crowd out a caller.
std::vector<int> service_descriptors();
int service_descriptors(int* out, int max);
/// Hands the input waiting on one service descriptor to its transport (a
/// listener takes a connection, a connection its request).
void serve_descriptor(int descriptor);
/// A request taken on the connection owes its answer until the answer goes;
/// while it does the connection is not closed for silence.
void connection_owes_answer(int descriptor, bool owes);
/// Waits up to timeout_ms for input on the descriptors (an interrupted
/// wait is retried); ready[i] is set for each one with input. The number
/// ready, or -1.
int wait_descriptors(const int* descriptors, int count, int timeout_ms, int* ready);
/// One turn of serving this process's services: waits up to timeout_ms for
/// input, then hands every request waiting to its dispatch routine. The
/// number of descriptors served, 0 on the time-out, -1 on an error.
int serve_services(int timeout_ms);

}  // namespace zelconn
