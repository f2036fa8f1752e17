// WinSock calls on real sockets over 127.0.0.1, with python3 as an outside
// peer and judge where it is installed.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "plat/error.h"
#include "plat/handle.h"
#include "plat/event.h"
#include "plat/winsock.h"
#include "plat/wsaevent.h"
#include "test_util.h"
#include "testkit/eventually.h"

namespace {

using winsock::fd_set;

// Address and port go in as network byte order. Port 0 asks the system for a free port at bind, so
// a caller that passes it must read the real one back with getsockname.
SOCKADDR_IN loopback(int port) {
  SOCKADDR_IN a{};
  a.sin_family = AF_INET;
  a.sin_port = winsock::htons(static_cast<WORD>(port));
  a.sin_addr.S_un.S_addr = winsock::htonl(0x7F000001u);
  return a;
}

// The same storage under the generic type: calls that fill in an address write straight into the
// caller's SOCKADDR_IN.
SOCKADDR* as_address(SOCKADDR_IN& a) { return reinterpret_cast<SOCKADDR*>(&a); }

int port_of(const SOCKADDR_IN& a) { return winsock::ntohs(a.sin_port); }

// A socket closed at the end of the scope.
struct Sock {
  // INVALID_SOCKET means nothing is owned. A test that closes the descriptor itself must put this
  // value back, or the destructor would close the number a second time, when it may already belong
  // to another socket.
  SOCKET s = INVALID_SOCKET;
  Sock() = default;
  explicit Sock(SOCKET v) : s(v) {}
  // A copy would lead to two destructors closing one descriptor.
  Sock(const Sock&) = delete;
  Sock& operator=(const Sock&) = delete;
  ~Sock() {
    if (s != INVALID_SOCKET) winsock::closesocket(s);
  }
};

// A listening socket on 127.0.0.1 with a port the system chose.
struct Listener : Sock {
  int port = 0;
  // The order matters: bind settles the port, and getsockname can only then tell it. The checks
  // are EXPECT because gtest's ASSERT macros return from the function and do not compile in a
  // constructor.
  explicit Listener(int backlog = 4) {
    s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    SOCKADDR_IN a = loopback(0);
    // Goes in as the room available and comes back as the size written, which is why it is
    // compared with the full size below.
    int length = sizeof a;
    EXPECT_EQ(winsock::bind(s, as_address(a), sizeof a), 0);
    EXPECT_EQ(winsock::listen(s, backlog), 0);
    EXPECT_EQ(winsock::getsockname(s, as_address(a), &length), 0);
    EXPECT_EQ(length, static_cast<int>(sizeof a));
    port = port_of(a);
  }
};

// Fills the array from the front and counts as it goes, so {b, a} gives fd_count 2 with b at index
// 0. The members must fit fd_array; the callers pass one or two.
fd_set set_of(std::initializer_list<SOCKET> members) {
  fd_set set{};
  for (SOCKET s : members) set.fd_array[set.fd_count++] = s;
  return set;
}

// A port on 127.0.0.1 that is bound but not listening: connecting is refused.
struct DeadPort : Sock {
  int port = 0;
  // The socket stays bound for the life of the object, so no other program can start listening on
  // the port while a test counts on the refusal.
  DeadPort() {
    s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    SOCKADDR_IN a = loopback(0);
    int length = sizeof a;
    EXPECT_EQ(winsock::bind(s, as_address(a), sizeof a), 0);
    EXPECT_EQ(winsock::getsockname(s, as_address(a), &length), 0);
    port = port_of(a);
  }
};

TEST(Sockets, StreamOverLoopbackCarriesDataBothWaysAndEnds) {
  Listener server;
  Sock client(winsock::socket(AF_INET, SOCK_STREAM, 0));
  ASSERT_NE(client.s, INVALID_SOCKET);
  SOCKADDR_IN to = loopback(server.port);
  // One thread can play both sides: the system completes the connection into the listener's queue,
  // so connect returns before accept is called.
  ASSERT_EQ(winsock::connect(client.s, as_address(to), sizeof to), 0);

  SOCKADDR_IN peer{};
  int peer_length = sizeof peer;
  Sock accepted(winsock::accept(server.s, as_address(peer), &peer_length));
  ASSERT_NE(accepted.s, INVALID_SOCKET);
  EXPECT_EQ(peer_length, static_cast<int>(sizeof peer));
  SOCKADDR_IN mine{};
  int mine_length = sizeof mine;
  ASSERT_EQ(winsock::getsockname(client.s, as_address(mine), &mine_length), 0);
  // The client never bound a port, so the system chose one during connect; both ends must name
  // that same port.
  EXPECT_EQ(port_of(peer), port_of(mine));
  SOCKADDR_IN seen{};
  int seen_length = sizeof seen;
  ASSERT_EQ(winsock::getpeername(client.s, as_address(seen), &seen_length), 0);
  EXPECT_EQ(port_of(seen), server.port);
  // The address is in network order, so the first byte in memory is the 127 and the last is the 1.
  EXPECT_EQ(seen.sin_addr.S_un.S_un_b.s_b1, 127);
  EXPECT_EQ(seen.sin_addr.S_un.S_un_b.s_b4, 1);
  // Only the listener listens.
  for (const SOCKET s : {server.s, client.s, accepted.s}) {
    // Starting at -1 counts as listening, so an option that was never written fails the check for
    // the two sockets that do not listen.
    int listening = -1;
    int length = sizeof listening;
    ASSERT_EQ(winsock::getsockopt(s, SOL_SOCKET, SO_ACCEPTCONN, reinterpret_cast<char*>(&listening), &length), 0);
    EXPECT_EQ(listening != 0, s == server.s);
  }

  ASSERT_EQ(winsock::send(client.s, "request", 7, 0), 7);
  char buffer[16] = {};
  // Peeking waits for the data but leaves it queued. That is why FIONREAD can be asked without a
  // race, still counts 7, and the plain recv after it gets the same bytes again.
  ASSERT_EQ(winsock::recv(accepted.s, buffer, sizeof buffer, MSG_PEEK), 7);
  ULONG waiting = 0;
  EXPECT_EQ(winsock::ioctlsocket(accepted.s, FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 7u);
  ASSERT_EQ(winsock::recv(accepted.s, buffer, sizeof buffer, 0), 7);
  EXPECT_EQ(std::string(buffer, 7), "request");
  ASSERT_EQ(winsock::send(accepted.s, "answer", 6, 0), 6);
  ASSERT_EQ(winsock::recv(client.s, buffer, sizeof buffer, 0), 6);
  EXPECT_EQ(std::string(buffer, 6), "answer");

  // The end of one direction reads as 0 on the other side.
  ASSERT_EQ(winsock::shutdown(client.s, SD_SEND), 0);
  EXPECT_EQ(winsock::recv(accepted.s, buffer, sizeof buffer, 0), 0);
  EXPECT_EQ(winsock::send(accepted.s, "late", 4, 0), 4);  // the other way still works
  EXPECT_EQ(winsock::recv(client.s, buffer, sizeof buffer, 0), 4);
}

TEST(Sockets, DatagramsCarryTheirSender) {
  Sock a(winsock::socket(AF_INET, SOCK_DGRAM, 0));
  Sock b(winsock::socket(AF_INET, SOCK_DGRAM, 0));
  SOCKADDR_IN address = loopback(0);
  int length = sizeof address;
  ASSERT_EQ(winsock::bind(b.s, as_address(address), sizeof address), 0);
  ASSERT_EQ(winsock::getsockname(b.s, as_address(address), &length), 0);
  ASSERT_EQ(winsock::sendto(a.s, "dgram", 5, 0, as_address(address), sizeof address), 5);
  char buffer[8];
  SOCKADDR_IN from{};
  int from_length = sizeof from;
  ASSERT_EQ(winsock::recvfrom(b.s, buffer, sizeof buffer, 0, as_address(from), &from_length), 5);
  EXPECT_EQ(from_length, static_cast<int>(sizeof from));
  SOCKADDR_IN sender{};
  int sender_length = sizeof sender;
  // Must come after sendto: the sender was never bound and gets its port with the first datagram.
  ASSERT_EQ(winsock::getsockname(a.s, as_address(sender), &sender_length), 0);
  // Only the ports are compared. The unbound sender's own name holds the wildcard address, while
  // the receiver sees 127.0.0.1.
  EXPECT_EQ(port_of(from), port_of(sender));
}

// Runs a table of failing calls and checks three results for each: the SOCKET_ERROR return, the
// Winsock number in the last error, and the system's own number in errno.
TEST(Sockets, FailuresGiveWinsockNumbersAndLeaveTheSystemErrno) {
  DeadPort dead;
  Listener taken;
  SOCKADDR_IN refused_at = loopback(dead.port);
  SOCKADDR_IN busy = loopback(taken.port);
  SOCKET pair[2];
  ASSERT_TRUE(plat::socket_pair(pair));
  Sock p0(pair[0]), p1(pair[1]);
  Sock fresh(winsock::socket(AF_INET, SOCK_STREAM, 0));
  char c = 0;
  ULONG nonblocking = 1;
  // Without this the receive case below would wait for data that nobody sends.
  ASSERT_EQ(winsock::ioctlsocket(p0.s, FIONBIO, &nonblocking), 0);

  struct Case {
    const char* what;
    std::function<int()> call;
    int wsa;
    int err;
  };
  // The Winsock number cannot be worked out from errno alone: EINVAL stands beside WSAEFAULT for a
  // negative length but beside WSAEINVAL for an unknown ioctl. The lambdas hold references to the
  // sockets above, so they must run in this scope. The unknown family case turns INVALID_SOCKET
  // into -1 to fit the common SOCKET_ERROR check.
  const std::vector<Case> cases = {
      {"connect to a port nobody listens on",
       [&] { return winsock::connect(fresh.s, as_address(refused_at), sizeof refused_at); }, WSAECONNREFUSED,
       ECONNREFUSED},
      {"bind to a port in use",
       [&] {
         // This socket is closed when the lambda returns, before the error numbers are read, so
         // the case also requires that a successful close leaves both of them alone.
         Sock s(winsock::socket(AF_INET, SOCK_STREAM, 0));
         return winsock::bind(s.s, as_address(busy), sizeof busy);
       },
       WSAEADDRINUSE, EADDRINUSE},
      {"receive on a non-blocking socket without data", [&] { return winsock::recv(p0.s, &c, 1, 0); },
       WSAEWOULDBLOCK, EAGAIN},
      {"receive on an unconnected stream",
       [&] {
         Sock s(winsock::socket(AF_INET, SOCK_STREAM, 0));
         return winsock::recv(s.s, &c, 1, 0);
       },
       WSAENOTCONN, ENOTCONN},
      {"a socket of an unknown family", [&] { return winsock::socket(12345, SOCK_STREAM, 0) == INVALID_SOCKET ? -1 : 0; },
       WSAEAFNOSUPPORT, EAFNOSUPPORT},
      {"close what is no descriptor", [&] { return winsock::closesocket(INVALID_SOCKET); }, WSAENOTSOCK, EBADF},
      {"a negative length", [&] { return winsock::send(p1.s, "x", -1, 0); }, WSAEFAULT, EINVAL},
      {"an unknown ioctl command", [&] { return winsock::ioctlsocket(p1.s, 0x1234, &nonblocking); }, WSAEINVAL,
       EINVAL},
  };
  for (const Case& k : cases) {
    // Both are cleared so that a number left by the case before cannot pass for this one's.
    SetLastError(0);
    errno = 0;
    EXPECT_EQ(k.call(), SOCKET_ERROR) << k.what;
    EXPECT_EQ(WSAGetLastError(), k.wsa) << k.what;
    EXPECT_EQ(errno, k.err) << k.what;
  }
}

// SIGPIPE would end the whole test program by default, so reaching the checks at all is part of
// the proof.
TEST(Sockets, SendingToAPeerThatWentAwayFailsWithoutSigpipe) {
  SOCKET pair[2];
  ASSERT_TRUE(plat::socket_pair(pair));
  Sock keep(pair[1]);
  ASSERT_EQ(winsock::closesocket(pair[0]), 0);
  // The first send may still be taken; the peer's reset fails a later one.
  int rc = 0;
  // Stops at the first failure, so the last error read below belongs to that send. Fifty tries
  // bound the loop if no send ever fails.
  for (int i = 0; i < 50 && rc != SOCKET_ERROR; ++i) rc = winsock::send(pair[1], "z", 1, 0);
  ASSERT_EQ(rc, SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
}

TEST(Sockets, NonBlockingConnectShowsItsOutcomeInSelect) {
  Listener server;
  DeadPort dead;
  ULONG on = 1;
  // The first round connects to a listener and must succeed, the second to a port that refuses.
  for (bool ok : {true, false}) {
    Sock s(winsock::socket(AF_INET, SOCK_STREAM, 0));
    ASSERT_EQ(winsock::ioctlsocket(s.s, FIONBIO, &on), 0);
    SOCKADDR_IN to = loopback(ok ? server.port : dead.port);
    int rc = winsock::connect(s.s, as_address(to), sizeof to);
    if (rc == SOCKET_ERROR) {
      // An unfinished connect reports WSAEWOULDBLOCK. Over loopback the refusal may also be known
      // at once, which is allowed only in the round that expects it.
      ASSERT_TRUE(WSAGetLastError() == WSAEWOULDBLOCK || (!ok && WSAGetLastError() == WSAECONNREFUSED));
    }
    fd_set write = set_of({s.s});
    fd_set error = set_of({s.s});
    TIMEVAL limit{5, 0};
    // At least 1 rather than exactly 1, because a failed connect may count in both sets. The error
    // set tells the outcomes apart: empty after success, one member after a refusal.
    ASSERT_GE(winsock::select(0, nullptr, &write, &error, &limit), 1);
    int failure = -1;
    int length = sizeof failure;
    ASSERT_EQ(winsock::getsockopt(s.s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&failure), &length), 0);
    // SO_ERROR has to hand over a Winsock number too, not the system's ECONNREFUSED.
    EXPECT_EQ(failure, ok ? 0 : WSAECONNREFUSED);
    EXPECT_EQ(error.fd_count, ok ? 0u : 1u);
  }
}

// Does nothing, but has to exist: an ignored signal would not interrupt the connect, and the
// default action of SIGUSR2 would end the process.
void no_action(int) {}

// Whether a thread of this process sleeps in a call (its state 'S').
bool sleeping(pid_t thread) {
  // The line reads like "812 (name) S 1 ...". The name may itself contain a bracket, so the last
  // ')' is searched for, and the state is two characters after it. A thread that has gone gives an
  // empty text and the answer false.
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t end = text.rfind(')');
  return end != std::string::npos && text.size() > end + 2 && text[end + 2] == 'S';
}

// A signal handled while a blocking connect waits ends the wait, not the
// connect, as with Winsock: the connect goes on to its outcome.
TEST(Sockets, ASignalDuringABlockingConnectDoesNotEndIt) {
  // A full queue drops the next connection's first packet: its connect
  // waits for the packet to be sent again.
  Listener server(0);
  SOCKADDR_IN to = loopback(server.port);
  // Takes the only place in the queue of a listener with backlog 0, so the next connect has to
  // wait.
  Sock queued(winsock::socket(AF_INET, SOCK_STREAM, 0));
  ASSERT_EQ(winsock::connect(queued.s, as_address(to), sizeof to), 0);
  struct sigaction action{};
  // The flags stay zero. Without SA_RESTART the system does not resume an interrupted call by
  // itself, so carrying on is left to the connect under test.
  action.sa_handler = no_action;
  struct sigaction before{};
  ASSERT_EQ(sigaction(SIGUSR2, &action, &before), 0);
  std::atomic<pid_t> thread{0};
  std::atomic<bool> done{false};
  // Plain variables are enough: the thread writes them before it sets done, and they are read
  // after done was seen or after the join.
  int result = -2, error = 0;
  Sock waiting(winsock::socket(AF_INET, SOCK_STREAM, 0));
  std::thread connecting([&] {
    // The kernel's thread number, which the path under /proc/self/task needs; a pthread_t would
    // not do.
    thread = static_cast<pid_t>(syscall(SYS_gettid));
    result = winsock::connect(waiting.s, as_address(to), sizeof to);
    // Read inside the thread, since the last error is kept per thread.
    error = WSAGetLastError();
    done = true;
  });
  // Signals sent before the thread sleeps in connect would miss the wait they are meant to
  // interrupt.
  ASSERT_TRUE(zvt::eventually([&] { return thread != 0 && sleeping(thread); }));
  // Signals of one kind that are still pending merge, so the handler runs between one and three
  // times.
  for (int i = 0; i < 3; ++i) pthread_kill(connecting.native_handle(), SIGUSR2);
  // Ends on either outcome, so a connect that gave up fails at the next check instead of using up
  // the whole wait.
  EXPECT_TRUE(zvt::eventually([&] { return sleeping(thread) || done; }));
  EXPECT_FALSE(done) << "the connect ended with " << error;
  // Room in the queue: the packet sent again is taken.
  SOCKADDR_IN peer{};
  int peer_length = sizeof peer;
  Sock first(winsock::accept(server.s, as_address(peer), &peer_length));
  connecting.join();
  EXPECT_EQ(result, 0) << error;
  // Put back only after the join, so no late signal meets the default action.
  sigaction(SIGUSR2, &before, nullptr);
}

TEST(Sockets, SelectKeepsTheReadyMembersAndHonoursItsLimits) {
  SOCKET a[2], b[2];
  ASSERT_TRUE(plat::socket_pair(a));
  ASSERT_TRUE(plat::socket_pair(b));
  Sock a0(a[0]), a1(a[1]), b0(b[0]), b1(b[1]);
  ASSERT_EQ(winsock::send(a[1], "x", 1, 0), 1);
  // The idle socket comes first on purpose: select must drop it and move a[0] to index 0.
  fd_set read = set_of({b[0], a[0]});
  fd_set write = set_of({b[1]});
  TIMEVAL second{1, 0};
  // The result counts over all sets: a[0] readable and b[1] writable make 2.
  EXPECT_EQ(winsock::select(0, &read, &write, nullptr, &second), 2);
  ASSERT_EQ(read.fd_count, 1u);
  EXPECT_EQ(read.fd_array[0], a[0]);
  ASSERT_EQ(write.fd_count, 1u);

  fd_set quiet = set_of({b[0]});
  // A zero limit asks without waiting; nothing is ready, so the result is 0 and the set comes back
  // empty.
  TIMEVAL zero{0, 0};
  EXPECT_EQ(winsock::select(0, &quiet, nullptr, nullptr, &zero), 0);
  EXPECT_EQ(quiet.fd_count, 0u);

  TIMEVAL bad{0, -1};
  // Select rewrites the sets it is given, so each call needs a freshly filled one.
  quiet = set_of({b[0]});
  EXPECT_EQ(winsock::select(0, &quiet, nullptr, nullptr, &bad), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  // Plain select would treat three missing sets as a sleep; Winsock calls it an invalid argument.
  EXPECT_EQ(winsock::select(0, nullptr, nullptr, nullptr, &zero), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  fd_set closed = set_of({INVALID_SOCKET});
  EXPECT_EQ(winsock::select(0, &closed, nullptr, nullptr, &zero), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  // A number that was once a socket. Nothing is opened between the close and the select, so it
  // still names nothing.
  SOCKET gone = winsock::socket(AF_INET, SOCK_STREAM, 0);
  winsock::closesocket(gone);
  closed = set_of({gone});
  EXPECT_EQ(winsock::select(0, &closed, nullptr, nullptr, &zero), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);

  // A peer that closed reads as ready; the read then gives 0.
  winsock::closesocket(b1.s);
  // Closed by hand just above, so the destructor must not close it again.
  b1.s = INVALID_SOCKET;
  quiet = set_of({b[0]});
  EXPECT_EQ(winsock::select(0, &quiet, nullptr, nullptr, &second), 1);
  char c;
  EXPECT_EQ(winsock::recv(b[0], &c, 1, 0), 0);
}

TEST(Sockets, SocketPairIsTwoEndsOfOneLoopbackConnection) {
  SOCKET p[2];
  ASSERT_TRUE(plat::socket_pair(p));
  Sock p0(p[0]), p1(p[1]);
  SOCKADDR_IN near{}, far{};
  int n = sizeof near, f = sizeof far;
  ASSERT_EQ(winsock::getsockname(p[0], as_address(near), &n), 0);
  ASSERT_EQ(winsock::getpeername(p[1], as_address(far), &f), 0);
  // The local end of one socket is the remote end of the other, which shows that the two are
  // joined to each other.
  EXPECT_EQ(port_of(near), port_of(far));
  EXPECT_EQ(far.sin_addr.S_un.S_addr, winsock::htonl(0x7F000001u));
  ASSERT_EQ(winsock::send(p[1], "back", 4, 0), 4);
  char buffer[4];
  ASSERT_EQ(winsock::recv(p[0], buffer, 4, 0), 4);
  EXPECT_EQ(std::string(buffer, 4), "back");
}

TEST(Sockets, GatheredSendKeepsThePiecesInOrder) {
  SOCKET p[2];
  ASSERT_TRUE(plat::socket_pair(p));
  Sock p1(p[1]);
  // The empty middle piece must neither end the send nor fail it: 4 + 0 + 4 makes the 8 bytes
  // counted below.
  char one[] = "gath", two[] = "", three[] = "ered";
  WSABUF pieces[] = {{4, one}, {0, two}, {4, three}};
  DWORD sent = 0;
  // Unlike send, this returns 0 for success and gives the byte count through sent.
  ASSERT_EQ(WSASend(p[1], pieces, 3, &sent, 0, nullptr, nullptr), 0);
  EXPECT_EQ(sent, 8u);
  char buffer[8];
  int got = 0;
  // A stream may hand over the bytes in several parts. A failure or an early end leaves the loop,
  // and the comparison then shows how much arrived.
  while (got < 8) {
    int n = winsock::recv(p[0], buffer + got, 8 - got, 0);
    if (n <= 0) break;
    got += n;
  }
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(got)), "gathered");
  ASSERT_EQ(winsock::closesocket(p[0]), 0);
  // Overlapped sends are not there; the peer gone fails without a signal.
  char overlapped[8];
  // Any pointer that is not null asks for an overlapped send, so a plain buffer is enough to be
  // refused.
  EXPECT_EQ(WSASend(p[1], pieces, 3, &sent, 0, overlapped, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  int rc = 0;
  for (int i = 0; i < 50 && rc != SOCKET_ERROR; ++i) rc = WSASend(p[1], pieces, 3, &sent, 0, nullptr, nullptr);
  ASSERT_EQ(rc, SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
}

// The events a socket event reports, with the wait's answer beside them.
LONG network_events(SOCKET s, WSAEVENT e) {
  // Enumerating also resets the event, so a call to this helper is a step of the test and not just
  // a look. It returns a value, which is why it checks with EXPECT.
  WSANETWORKEVENTS what{};
  EXPECT_EQ(WSAEnumNetworkEvents(s, e, &what), 0);
  return what.lNetworkEvents;
}

TEST(SocketEvents, WaitsEndWithInputUrgentDataHangUpOrASet) {
  SOCKET p[2];
  ASSERT_TRUE(plat::socket_pair(p));
  Sock near(p[0]), far(p[1]);
  WSAEVENT e = WSACreateEvent();
  ASSERT_NE(e, WSA_INVALID_EVENT);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  // Set by hand: manual reset, every wait sees it until enumerated.
  ASSERT_TRUE(WSASetEvent(e));
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(network_events(near.s, e), 0) << "nothing unbound to report";
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT) << "enumerating resets";

  // From here the event follows the socket, limited to the three kinds named.
  ASSERT_EQ(WSAEventSelect(near.s, e, FD_READ | FD_OOB | FD_CLOSE), 0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  HANDLE other = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The event that is never set stands first, so the answer WAIT_OBJECT_0 + 1 shows that the wait
  // picked out the socket event by its place.
  HANDLE both[2] = {other, e};
  ASSERT_EQ(winsock::send(far.s, "abc", 3, 0), 3);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, zvt::kHangMs), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(network_events(near.s, e), FD_READ);
  char buffer[8];
  ASSERT_EQ(winsock::recv(near.s, buffer, sizeof buffer, 0), 3);
  EXPECT_EQ(network_events(near.s, e), 0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT) << "nothing left to read";

  ASSERT_EQ(winsock::send(far.s, "!", 1, MSG_OOB), 1);
  EXPECT_EQ(WaitForSingleObject(e, zvt::kHangMs), WAIT_OBJECT_0);
  // Only the one bit is tested, so other events reported along with it do no harm.
  EXPECT_NE(network_events(near.s, e) & FD_OOB, 0);
  ASSERT_EQ(winsock::recv(near.s, buffer, 1, MSG_OOB), 1);

  // Unbound, input does not signal it; bound again, a hang-up does.
  ASSERT_EQ(WSAEventSelect(near.s, e, 0), 0);
  ASSERT_EQ(winsock::send(far.s, "x", 1, 0), 1);
  // This wait is expected to run out, so its 50 ms are spent on every run.
  EXPECT_EQ(WaitForSingleObject(e, 50), WAIT_TIMEOUT);
  // Takes the byte away, so that unread input plays no part in the hang-up check.
  ASSERT_EQ(winsock::recv(near.s, buffer, 1, 0), 1);
  // Closing also makes a socket readable, but with FD_CLOSE alone selected FD_READ must not show
  // up in the report.
  ASSERT_EQ(WSAEventSelect(near.s, e, FD_CLOSE), 0);
  winsock::closesocket(far.s);
  far.s = INVALID_SOCKET;
  EXPECT_EQ(WaitForSingleObject(e, zvt::kHangMs), WAIT_OBJECT_0);
  EXPECT_EQ(network_events(near.s, e), FD_CLOSE) << "only what was selected";

  // Refusals.
  EXPECT_EQ(WSAEventSelect(near.s, e, FD_WRITE), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  EXPECT_EQ(WSAEventSelect(near.s, other, FD_READ), SOCKET_ERROR) << "not a socket event";
  EXPECT_EQ(WSAGetLastError(), WSA_INVALID_HANDLE);
  EXPECT_FALSE(WSASetEvent(other));
  EXPECT_EQ(WSAEnumNetworkEvents(near.s, e, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  CloseHandle(other);
  EXPECT_TRUE(WSACloseEvent(e));
  // The first close gave the handle up, so the same value is now refused.
  EXPECT_FALSE(WSACloseEvent(e));
}

TEST(Sockets, InheritanceFollowsTheCloseOnExecFlag) {
  SOCKET p[2];
  ASSERT_TRUE(plat::socket_pair(p));
  Sock p0(p[0]), p1(p[1]);
  // A child sees only what it inherits: /proc/self/fd of a shell tells.
  auto child_sees = [&] {
    // An inherited descriptor keeps its number in the child, so the shell can look for it under
    // that number.
    return run_capture("test -e /proc/self/fd/" + std::to_string(p[0]) + " && echo yes") == "yes\n";
  };
  EXPECT_FALSE(child_sees()) << "sockets are not inherited from the start";
  // The flag is switched on and off again, with a new child each time, because inheritance is
  // decided when a child starts.
  EXPECT_TRUE(plat::socket_set_inherit(p[0], true));
  EXPECT_TRUE(child_sees());
  EXPECT_TRUE(plat::socket_set_inherit(p[0], false));
  EXPECT_FALSE(child_sees());
  EXPECT_FALSE(plat::socket_set_inherit(INVALID_SOCKET, true));
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST(Sockets, PythonPeerTalksToOurListener) {
  if (!have_program("python3")) GTEST_SKIP() << "python3 not installed";
  Listener server;
  // The \n escapes become real line breaks, which give Python its separate statements.
  std::string cmd = "python3 -c \"import socket\ns = socket.create_connection(('127.0.0.1', " +
                    std::to_string(server.port) +
                    "))\ns.sendall(b'ping')\nprint(s.recv(16).decode())\"";
  // Python runs beside the test from here on. The listener is already in place, so it does not
  // matter whether its connect or our accept comes first.
  FILE* peer = popen(cmd.c_str(), "r");
  ASSERT_NE(peer, nullptr);
  Sock accepted(winsock::accept(server.s, nullptr, nullptr));
  ASSERT_NE(accepted.s, INVALID_SOCKET);
  char buffer[4];
  int got = 0;
  // The four bytes may arrive in parts, so reading goes on until all are there.
  while (got < 4) {
    int n = winsock::recv(accepted.s, buffer + got, 4 - got, 0);
    ASSERT_GT(n, 0);
    got += n;
  }
  EXPECT_EQ(std::string(buffer, 4), "ping");
  ASSERT_EQ(winsock::send(accepted.s, "pong", 4, 0), 4);
  char line[32] = {};
  // Read before pclose, which closes the pipe and waits for Python to end.
  ASSERT_NE(std::fgets(line, sizeof line, peer), nullptr);
  pclose(peer);
  EXPECT_STREQ(line, "pong\n");
}

// ---- names ----

TEST(Resolver, NumericAnswersInWinsockRecords) {
  struct Row {
    const char* host;
    int family;
    SIZE_T length;
  };
  const Row rows[] = {{"127.0.0.1", AF_INET, sizeof(SOCKADDR_IN)}, {"::1", AF_INET6, sizeof(SOCKADDR_IN6)}};
  for (const Row& r : rows) {
    ADDRINFOA hints{};
    // Both flags forbid any lookup, so the test needs no name server and no service table.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    // Naming one socket type keeps the answer to a single entry; otherwise the same address may
    // come back once for each type.
    hints.ai_socktype = SOCK_STREAM;
    ADDRINFOA* list = nullptr;
    ASSERT_EQ(winsock::getaddrinfo(r.host, "1239", &hints, &list), 0) << r.host;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ai_next, nullptr);
    EXPECT_EQ(list->ai_family, r.family);
    EXPECT_EQ(list->ai_socktype, SOCK_STREAM);
    EXPECT_EQ(list->ai_addrlen, r.length);
    ASSERT_NE(list->ai_addr, nullptr);
    // The family stands both in the record and in the address itself, and the two must agree.
    EXPECT_EQ(list->ai_addr->sa_family, r.family);
    char host[NI_MAXHOST], service[NI_MAXSERV];
    // The way back: the address just produced is turned into text again and must match the input.
    ASSERT_EQ(winsock::getnameinfo(list->ai_addr, static_cast<int>(list->ai_addrlen), host, sizeof host, service,
                                   sizeof service, NI_NUMERICHOST | NI_NUMERICSERV),
              0);
    EXPECT_STREQ(host, r.host);
    EXPECT_STREQ(service, "1239");
    winsock::freeaddrinfo(list);
  }
  // A null list must be accepted; getting past this call is the check.
  winsock::freeaddrinfo(nullptr);
}

TEST(Resolver, ListsJoinedByTheCallerAreFreedWhole) {
  ADDRINFOA hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_CANONNAME;
  ADDRINFOA* a = nullptr;
  ADDRINFOA* b = nullptr;
  ASSERT_EQ(winsock::getaddrinfo("10.1.2.3", nullptr, &hints, &a), 0);
  ASSERT_NE(a->ai_canonname, nullptr);
  EXPECT_STREQ(a->ai_canonname, "10.1.2.3");
  // A canonical name the caller put in place is freed with the list.
  std::free(a->ai_canonname);
  // Made with strdup because the old name was released with free: names in the list belong to the
  // C heap, whoever put them there.
  a->ai_canonname = strdup("host.example");
  ASSERT_EQ(winsock::getaddrinfo("fe80::1:2", nullptr, &hints, &b), 0);
  // With no socket type in the hints, the first list may hold several entries, so the second is
  // hung on the last one.
  ADDRINFOA* tail = a;
  while (tail->ai_next != nullptr) tail = tail->ai_next;
  tail->ai_next = b;
  const auto* v6 = reinterpret_cast<const SOCKADDR_IN6*>(b->ai_addr);
  // fe80::1:2 written out: the group fe80, five groups of zero, then 0001 and 0002, so the 1 lands
  // at index 13 and the 2 at index 15.
  const BYTE expected[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2};
  EXPECT_EQ(std::memcmp(v6->sin6_addr.u.Byte, expected, 16), 0);
  // The second list now hangs on the first and must not be freed on its own.
  winsock::freeaddrinfo(a);  // the leak check reports what stays behind
}

TEST(Resolver, FailuresAreWinsockNumbers) {
  ADDRINFOA hints{};
  hints.ai_flags = AI_NUMERICHOST;
  // Starts as a pointer that is not null, so the null check below proves that the failing call
  // cleared it.
  ADDRINFOA* list = reinterpret_cast<ADDRINFOA*>(&hints);
  SetLastError(0);
  EXPECT_EQ(winsock::getaddrinfo("not-a-number", nullptr, &hints, &list), EAI_NONAME);
  EXPECT_EQ(EAI_NONAME, WSAHOST_NOT_FOUND);
  EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
  EXPECT_EQ(list, nullptr);
  hints.ai_family = 12345;
  EXPECT_EQ(winsock::getaddrinfo("127.0.0.1", nullptr, &hints, &list), EAI_FAMILY);

  SOCKADDR_IN a = loopback(80);
  char tiny[4];
  EXPECT_EQ(winsock::getnameinfo(as_address(a), sizeof a, tiny, sizeof tiny, nullptr, 0, NI_NUMERICHOST),
            WSAEFAULT);
  EXPECT_EQ(winsock::getnameinfo(nullptr, 0, tiny, sizeof tiny, nullptr, 0, NI_NUMERICHOST), EAI_FAMILY);
}

TEST(Resolver, HostNameAsPythonSeesIt) {
  char name[256];
  ASSERT_EQ(winsock::gethostname(name, sizeof name), 0);
  if (have_program("python3")) {
    EXPECT_EQ(std::string(name) + "\n", run_capture("python3 -c 'import socket; print(socket.gethostname())'"));
  }
  // One byte has room for the end mark alone, so any real name is too long.
  char tiny[1];
  EXPECT_EQ(winsock::gethostname(tiny, sizeof tiny), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

TEST(Resolver, HostEntriesInWinsockLayout) {
  // The entry is read in place and never freed here: with this call the storage stays the
  // library's.
  HOSTENT* h = winsock::gethostbyname("127.0.0.1");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->h_addrtype, AF_INET);
  EXPECT_EQ(h->h_length, 4);
  ASSERT_NE(h->h_addr_list[0], nullptr);
  // Compared as four raw bytes, since a string comparison would stop at the first zero.
  EXPECT_EQ(std::memcmp(h->h_addr_list[0], "\x7f\0\0\1", 4), 0);

  HOSTENT* back = winsock::gethostbyaddr("\x7f\0\0\1", 4, AF_INET);
  if (back != nullptr && have_program("python3")) {
    EXPECT_EQ(std::string(back->h_name) + "\n",
              run_capture("python3 -c \"import socket; print(socket.gethostbyaddr('127.0.0.1')[0])\""));
  }
  EXPECT_NE(winsock::gethostbyname(nullptr), nullptr) << "the local computer";
  EXPECT_EQ(winsock::gethostbyaddr(nullptr, 4, AF_INET), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

TEST(ByteOrder, NetworkOrderIsBigEndian) {
  WORD port = winsock::htons(0x1234);
  // Looks at the bytes in memory, so the check holds whatever the machine's own order: 0x1234 must
  // be stored as 0x12, 0x34.
  EXPECT_EQ(reinterpret_cast<const BYTE*>(&port)[0], 0x12);
  ULONG address = winsock::htonl(0x7F000001u);
  EXPECT_EQ(std::memcmp(&address, "\x7f\0\0\1", 4), 0);
  EXPECT_EQ(winsock::ntohs(port), 0x1234);
}

}  // namespace
