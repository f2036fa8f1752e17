// Host-and-port texts and the TCP socket family on loopback: listening,
// binding, connecting within a time-out, accepting, waits, closing and
// inheritance, with faults injected through the run time's wrapper table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "baselib/btksocket.h"
#include "baselib/btksockstream.h"
#include "net_support.h"
#include "plat/error.h"
#include "plat/thread.h"
#include "testkit/child.h"

namespace {

using net_test::RunTime;

// ---- host-and-port texts ----------------------------------------------------

std::string python_short_host_name() {
  zvt::ChildResult r = zvt::run_child(
      {"python3", "-c",
       "import socket\n"
       "h = socket.gethostname()\n"
       "print(socket.getaddrinfo(h, None, flags=socket.AI_CANONNAME)[0][3].split('.')[0])"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  while (!r.out.empty() && (r.out.back() == '\n' || r.out.back() == '\r')) r.out.pop_back();
  return r.out;
}

TEST(NetAddressText, SplitsHostAndPort) {
  struct Row {
    const char* text;
    bool host_given;
    const char* host;
    int port;
  } rows[] = {
      {"myhost:8080", true, "myhost", 8080},
      {":4000", false, "", 4000},
      {"myhost", true, "myhost", 0},
      {"myhost:", true, "myhost:", 0},  // a ':' at the end belongs to the host
      {nullptr, false, "", 0},
      {"h:abc", true, "h", 0},          // no digits: port 0
      {"a:b:99", true, "a:b", 99},      // the last ':' starts the port
      {"::1", true, ":", 0},            // IPv6 literals do not survive
      {"10.0.0.1:65535", true, "10.0.0.1", 65535},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text != nullptr ? r.text : "(null)");
    btkNetAddress a(r.text);
    EXPECT_EQ(a.HostGiven(), r.host_given);
    EXPECT_EQ(a.Port(), r.port);
    if (r.host_given) {
      EXPECT_STREQ(a.Host().Text(), r.host);
    }
  }
}

TEST(NetAddressText, MissingHostIsThisMachinesShortName) {
  btkNetAddress a(":4000");
  ASSERT_FALSE(a.HostGiven());
  EXPECT_EQ(std::string(a.Host().Text()), python_short_host_name());
  EXPECT_TRUE(a.HostGiven());
  EXPECT_EQ(a.Port(), 4000);
}

TEST(NetAddressText, CopiesKeepEveryPart) {
  btkNetAddress a(7, "there");
  btkNetAddress b(a);
  btkNetAddress c;
  c = a;
  for (btkNetAddress* x : {&b, &c}) {
    EXPECT_EQ(x->Port(), 7);
    EXPECT_STREQ(x->Host().Text(), "there");
  }
}

TEST(NetStart, TheProcessWideStartHasRun) { EXPECT_TRUE(btk_winsock_started()); }

// ---- sockets ----------------------------------------------------------------

class NetSocket : public RunTime {};

// The local address of a socket as text and port.
std::pair<std::string, int> local_address(btk_sock s) {
  SOCKADDR_STORAGE bound{};
  int length = static_cast<int>(sizeof bound);
  EXPECT_EQ(btk_getsockname(s, reinterpret_cast<SOCKADDR*>(&bound), &length), 0);
  char host[NI_MAXHOST], service[NI_MAXSERV];
  EXPECT_EQ(btk_getnameinfo(reinterpret_cast<SOCKADDR*>(&bound), length, host, sizeof host, service,
                            sizeof service, NI_NUMERICHOST | NI_NUMERICSERV),
            0);
  return {host, std::atoi(service)};
}

TEST_F(NetSocket, ListenOnLoopbackChoosesAPortAndReportsIt) {
  btkAcceptSocket s;
  ASSERT_TRUE(s.ListenOn(0, AF_UNSPEC, "LocalHost"));
  EXPECT_GT(s.LocalPort(), 0);
  auto [host, port] = local_address(s.Handle());
  EXPECT_TRUE(host == "127.0.0.1" || host == "::1") << host;
  EXPECT_EQ(port, s.LocalPort());

  btkServerSocket server;
  ASSERT_TRUE(server.Listen(0, "localhost"));
  EXPECT_GT(server.Port(), 0);
  EXPECT_EQ(server.Port(), server.Listener()->LocalPort());
  EXPECT_EQ(local_address(server.Listener()->Handle()).second, server.Port());
}

TEST_F(NetSocket, ListenOnWithoutHostTakesEveryAddress) {
  btkAcceptSocket s;
  ASSERT_TRUE(s.ListenOn(0, AF_INET, nullptr));
  EXPECT_EQ(local_address(s.Handle()).first, "0.0.0.0");
}

TEST_F(NetSocket, BindToWritesTheChosenPortIntoTheRecord) {
  btk_endpoint record{};
  ASSERT_EQ(btk_endpoint_loopback(&record, AF_INET, 0), BTK_EP_OK);
  btkSocket s;
  ASSERT_TRUE(s.Open(AF_INET, SOCK_STREAM, &record));
  ASSERT_TRUE(s.BindTo(&record));
  EXPECT_GT(s.LocalPort(), 0);
  EXPECT_EQ(btk_endpoint_port(&record), s.LocalPort());
  EXPECT_EQ(local_address(s.Handle()).second, s.LocalPort());
  btk_endpoint_release(&record);
  EXPECT_FALSE(s.BindTo(nullptr));
}

int g_socket_calls = 0;
btk_sock (*g_base_socket)(int, int, int) = nullptr;
btk_sock counting_socket(int family, int type, int protocol) {
  ++g_socket_calls;
  return g_base_socket(family, type, protocol);
}

TEST_F(NetSocket, PortsOutsideTheRangeFailBeforeAnyHandleExists) {
  g_base_socket = Base().socket;
  btk_wrapper_record hooks{};
  hooks.socket = counting_socket;
  btk_wrappers_hook(&hooks);
  for (int port : {65536, -1, 1 << 20}) {
    SCOPED_TRACE(port);
    g_socket_calls = 0;
    btkAcceptSocket listener;
    EXPECT_FALSE(listener.ListenOn(port, AF_UNSPEC, "localhost"));
    btkNBStreamSocket connector;
    EXPECT_FALSE(connector.StartConnect("localhost", port));
    EXPECT_EQ(g_socket_calls, 0);
    EXPECT_EQ(listener.Handle(), BTK_INVALID_SOCKET);
    EXPECT_EQ(connector.Handle(), BTK_INVALID_SOCKET);
  }
  // The hook does see the calls of a valid port.
  btkAcceptSocket ok;
  EXPECT_TRUE(ok.ListenOn(0, AF_UNSPEC, "localhost"));
  EXPECT_EQ(g_socket_calls, 1);
}

int g_closes = 0;
int (*g_base_closesocket)(btk_sock) = nullptr;
int counting_closesocket(btk_sock s) {
  ++g_closes;
  return g_base_closesocket(s);
}
int refusing_handle_information(btk_sock, int) {
  SetLastError(WSAENOTSOCK);
  return -1;
}

TEST_F(NetSocket, ClosingTwiceClosesOnceAndAnswersZero) {
  g_base_closesocket = Base().closesocket;
  btk_wrapper_record hooks{};
  hooks.closesocket = counting_closesocket;
  btk_wrappers_hook(&hooks);
  g_closes = 0;
  btkSocket s;
  EXPECT_EQ(s.CloseSocket(), 0);  // never opened
  ASSERT_TRUE(s.Open(AF_INET, SOCK_STREAM, nullptr));
  EXPECT_EQ(s.Family(), AF_INET);
  EXPECT_EQ(s.CloseSocket(), 0);
  EXPECT_EQ(s.Handle(), BTK_INVALID_SOCKET);
  EXPECT_EQ(s.Family(), 0);
  EXPECT_EQ(s.CloseSocket(), 0);
  EXPECT_EQ(g_closes, 1);
}

TEST_F(NetSocket, OpenFailsAndClosesWhenTheHandleCannotBeKeptFromChildren) {
  g_base_closesocket = Base().closesocket;
  btk_wrapper_record hooks{};
  hooks.closesocket = counting_closesocket;
  hooks.SetHandleInformation = refusing_handle_information;
  btk_wrappers_hook(&hooks);
  g_closes = 0;
  btkSocket s;
  EXPECT_FALSE(s.Open(AF_INET, SOCK_STREAM, nullptr));
  EXPECT_EQ(s.Handle(), BTK_INVALID_SOCKET);
  EXPECT_EQ(s.Family(), 0);
  EXPECT_EQ(g_closes, 1);
}

// Which of our descriptor numbers a child sees: only the inherited ones.
std::string child_sees(const std::vector<btk_sock>& handles) {
  std::vector<std::string> argv = {"python3", "-c",
                                   "import os, sys\n"
                                   "for a in sys.argv[1:]:\n"
                                   "    try:\n"
                                   "        os.fstat(int(a)); print(a, 'open')\n"
                                   "    except OSError:\n"
                                   "        print(a, 'closed')\n"};
  for (btk_sock h : handles) argv.push_back(std::to_string(h));
  zvt::ChildResult r = zvt::run_child(argv);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

TEST_F(NetSocket, SocketsOfTheFamilyAreNotInherited) {
  net_test::StreamPair pair;
  ASSERT_TRUE(pair.Connect());
  btkAcceptSocket listener;
  ASSERT_TRUE(listener.ListenOn(0, AF_INET, "localhost"));
  // A plain socket of the run time made inheritable is seen: the probe can tell.
  btk_sock plain = btk_socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(plain, BTK_INVALID_SOCKET);
  ASSERT_EQ(btk_SetHandleInformation(plain, 1), 0);
  std::vector<btk_sock> ours = {listener.Handle(), pair.client.Socket()->Handle(), pair.peer.Socket()->Handle()};
  std::vector<btk_sock> asked = ours;
  asked.push_back(plain);
  std::string expected;
  for (btk_sock h : ours) expected += std::to_string(h) + " closed\n";
  expected += std::to_string(plain) + " open\n";
  EXPECT_EQ(child_sees(asked), expected);
  btk_closesocket(plain);
}

TEST_F(NetSocket, WaitPollsWithZeroAndBlocksWithForever) {
  btkServerSocket server;
  ASSERT_TRUE(server.Listen(0, "localhost"));
  btkAcceptSocket* listener = server.Listener();
  EXPECT_EQ(listener->Wait(btkTimeVal{0, 0}, BTK_WAIT_READ), BTK_WAIT_TIMED_OUT);
  EXPECT_EQ(listener->Wait(btkTimeVal{0, 20000}, BTK_WAIT_READ | BTK_WAIT_ERROR), BTK_WAIT_TIMED_OUT);
  btkTimeVal none{0, 0};
  EXPECT_FALSE(server.WaitForClient(&none));

  btkSocketStream client;
  ASSERT_TRUE(client.Connect(btkNetAddress(server.Port(), "localhost"), btkTimeVal::Forever()));
  EXPECT_EQ(listener->Wait(btkTimeVal::Forever(), BTK_WAIT_READ), BTK_WAIT_READY);
  EXPECT_TRUE(server.WaitForClient(nullptr));
  // A connected socket is writable at once.
  EXPECT_EQ(client.Socket()->Wait(btkTimeVal{0, 0}, BTK_WAIT_WRITE), BTK_WAIT_READY);

  btkSocket closed;
  EXPECT_EQ(closed.Wait(btkTimeVal{0, 0}, BTK_WAIT_READ), BTK_WAIT_FAILED);
}

TEST_F(NetSocket, AcceptStreamFailsWithStatusThreeWhenNobodyComes) {
  btkServerSocket server;
  ASSERT_TRUE(server.Listen(0, "localhost"));
  btkSocketStream stream;
  EXPECT_FALSE(server.AcceptStream(stream, btkTimeVal{0, 0}));
  EXPECT_EQ(server.Status(), 3);
  EXPECT_EQ(stream.Socket(), nullptr);
}

TEST_F(NetSocket, ListenOnAPortInUseFailsWithStatusThree) {
  btkServerSocket first;
  ASSERT_TRUE(first.Listen(0, "localhost"));
  btkServerSocket second;
  EXPECT_FALSE(second.Listen(first.Port(), "localhost"));
  EXPECT_EQ(second.Status(), 3);
  EXPECT_EQ(second.Listener(), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
}

TEST_F(NetSocket, ConnectToAPortWithoutListenerIsRefused) {
  const int port = net_test::free_port();
  ASSERT_GT(port, 0);
  for (btkTimeVal timeout : {btkTimeVal::Forever(), btkTimeVal{5, 0}}) {
    SCOPED_TRACE(timeout.seconds);
    btk_endpoint record{};
    ASSERT_EQ(btk_endpoint_loopback(&record, AF_INET, port), BTK_EP_OK);
    btkStreamSocket s;
    EXPECT_FALSE(s.ConnectTo(&record, timeout));
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    EXPECT_EQ(s.Handle(), BTK_INVALID_SOCKET);
    btk_endpoint_release(&record);
  }
}

// A listener whose accept queue is full drops further connection requests,
// so a connect to it can only end by its time-out.
TEST_F(NetSocket, ConnectGivesUpAtItsTimeOut) {
  btk_endpoint record{};
  ASSERT_EQ(btk_endpoint_loopback(&record, AF_INET, 0), BTK_EP_OK);
  btkAcceptSocket listener;
  ASSERT_TRUE(listener.Open(AF_INET, SOCK_STREAM, &record));
  ASSERT_TRUE(listener.BindTo(&record));
  ASSERT_EQ(btk_listen(listener.Handle(), 0), 0);
  std::vector<std::unique_ptr<btkNBStreamSocket>> fillers;
  bool full = false;
  for (int i = 0; i < 8 && !full; ++i) {
    fillers.push_back(std::make_unique<btkNBStreamSocket>());
    ASSERT_TRUE(fillers.back()->StartConnect("127.0.0.1", listener.LocalPort()));
    full = !fillers.back()->IsConnected(btkTimeVal{0, 200000});
  }
  ASSERT_TRUE(full) << "the accept queue never filled";

  btkStreamSocket s;
  ASSERT_TRUE(s.Open(AF_INET, SOCK_STREAM, &record));
  EXPECT_FALSE(s.Connect(&record, btkTimeVal{0, 100000}));
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
  EXPECT_FALSE(s.NonBlocking());
  btk_endpoint_release(&record);
}

TEST_F(NetSocket, TimedConnectLeavesTheSocketBlocking) {
  btkServerSocket server;
  ASSERT_TRUE(server.Listen(0, "localhost"));
  btkSocketStream client;
  ASSERT_TRUE(client.Connect(btkNetAddress(server.Port(), "127.0.0.1"), btkTimeVal{5, 0}));
  EXPECT_FALSE(client.Socket()->NonBlocking());
  btkSocketStream peer;
  ASSERT_TRUE(server.AcceptStream(peer, btkTimeVal{5, 0}));
  // A read before anything was sent waits for the data instead of failing.
  std::thread writer([&] {
    Sleep(50);
    peer.PutInt(77);
    peer.Flush();
  });
  int32_t value = 0;
  client.GetInt(value);
  writer.join();
  EXPECT_EQ(client.State(), 0u);
  EXPECT_EQ(value, 77);
}

TEST_F(NetSocket, StartConnectRunsInTheBackground) {
  btkServerSocket server;
  ASSERT_TRUE(server.Listen(0, "localhost"));
  btkNBStreamSocket s;
  ASSERT_TRUE(s.StartConnect("localhost", server.Port()));
  EXPECT_TRUE(s.NonBlocking());
  EXPECT_TRUE(s.IsConnected(btkTimeVal{10, 0}));
  std::unique_ptr<btkStreamSocket> accepted(server.Accept());
  ASSERT_NE(accepted, nullptr);
  EXPECT_EQ(accepted->Family(), 0);
  EXPECT_EQ(accepted->Status(), BTK_SOCKET_OK);

  // Without a listener the connect may still be under way; it never
  // becomes a connection and shows its error.
  const int port = net_test::free_port();
  btkNBStreamSocket refused;
  if (refused.StartConnect("localhost", port)) {
    EXPECT_EQ(refused.Wait(btkTimeVal{10, 0}, BTK_WAIT_ERROR), BTK_WAIT_READY);
    EXPECT_FALSE(refused.IsConnected(btkTimeVal{0, 0}));
  } else {
    EXPECT_EQ(refused.Handle(), BTK_INVALID_SOCKET);
    EXPECT_FALSE(refused.NonBlocking());
  }
}

}  // namespace
