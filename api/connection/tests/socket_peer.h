// Connected socket pairs for the stream tests, kept apart from libtirpc's
// headers.
#pragma once

namespace conntest {

/// A connected pair of TCP sockets over 127.0.0.1.
bool socket_pair(int pair[2]);
void close_peer(int socket);
/// Bytes waiting to be received.
int bytes_waiting(int socket);
/// Receives exactly length bytes; false when the peer ended first.
bool receive_exactly(int socket, char* data, int length);
/// Waits at most ms for bytes to arrive; their count.
int wait_for_bytes(int socket, int at_least, int ms);
/// A socket listening on 127.0.0.1 and its port in *port; -1 on failure.
int listen_loopback(int* port);
/// The next connection to listener within ms, or -1.
int accept_within(int listener, int ms);
/// Waits, without a time limit, until one of count sockets (at most 64) is
/// readable; keeps the readable ones at the front and answers their count.
int wait_readable(int* sockets, int count);

}  // namespace conntest
