// Socket streams on loopback: XDR bytes on the wire, buffers larger than
// one fill, the read time-out, the peer's close against a reset, status 65,
// the peer's address, readiness events and closing with pending output.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "baselib/btksockstream.h"
#include "net_support.h"
#include "plat/error.h"
#include "rtlcore/status.h"
#include "testkit/child.h"

namespace {

using net_test::RunTime;
using net_test::StreamPair;

class NetStream : public RunTime {
 protected:
  void SetUp() override {
    RunTime::SetUp();
    ASSERT_TRUE(pair_.Connect());
  }
  StreamPair pair_;
};

std::string python_bytes(const std::string& expression) {
  zvt::ChildResult r =
      zvt::run_child({"python3", "-c", "import struct, sys\nsys.stdout.buffer.write(" + expression + ")"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

TEST_F(NetStream, ValuesTravelInNetworkByteOrder) {
  pair_.client.PutInt(0x01020304);
  pair_.client.PutInt(-2);
  pair_.client.PutString(btkString("hello"));
  pair_.client.PutShort(0x0A0B);
  pair_.client.Flush();
  ASSERT_EQ(pair_.client.State(), 0u);

  const std::string expected = python_bytes("struct.pack('>iiI', 0x01020304, -2, 5) + b'hello' + struct.pack('>h', 0x0A0B)");
  std::string got(expected.size(), '\0');
  ASSERT_EQ(pair_.peer.Read(got.data(), static_cast<int>(got.size())), static_cast<int>(got.size()));
  EXPECT_EQ(got, expected);
}

TEST_F(NetStream, ManyBuffersEachWay) {
  constexpr int kCount = 50000;  // 200 KB: dozens of fills and flushes
  std::thread writer([&] {
    for (int i = 0; i < kCount; ++i) pair_.client.PutInt(i * 7);
    pair_.client.Flush();
  });
  int wrong = 0;
  for (int i = 0; i < kCount; ++i) {
    int32_t v = -1;
    pair_.peer.GetInt(v);
    if (v != i * 7) ++wrong;
  }
  writer.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(pair_.peer.State(), 0u);
  // And back, with text.
  pair_.peer.PutString(btkString("reply"));
  pair_.peer.Flush();
  btkString text;
  pair_.client.GetLine(text, 0);
  EXPECT_EQ(pair_.client.State(), 0u);
  EXPECT_STREQ(text.Text(), "reply");
}

// Long arrays go past the 4096-byte buffers; a read of one still keeps
// the read time-out and stores the values that came.
TEST_F(NetStream, LongArraysKeepTheReadTimeOut) {
  constexpr int kCount = 50000;
  std::vector<int32_t> sent(kCount);
  for (int i = 0; i < kCount; ++i) sent[static_cast<size_t>(i)] = i * -7919;
  std::thread writer([&] {
    pair_.client.PutInt(1);  // pending in front of the run
    pair_.client.PutInts(sent.data(), kCount);
    pair_.client.Flush();
  });
  int32_t first = 0;
  pair_.peer.GetInt(first);
  std::vector<int32_t> got(kCount, 0);
  pair_.peer.GetInts(got.data(), kCount);
  writer.join();
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(got == sent);
  EXPECT_EQ(pair_.peer.State(), 0u);

  pair_.client.PutInts(sent.data(), 2000);
  pair_.client.Flush();
  pair_.peer.SetTimeout(0, 50000);
  std::vector<int32_t> part(3000, 0);
  pair_.peer.GetInts(part.data(), 3000);
  EXPECT_NE(pair_.peer.State(), 0u);
  EXPECT_TRUE(pair_.peer.Buffer()->TimedOut());
  EXPECT_TRUE(std::equal(part.begin(), part.begin() + 2000, sent.begin()));
  EXPECT_EQ(part[2000], 0);
  EXPECT_EQ(pair_.peer.Socket()->Status(), BTK_SOCKET_OK);
}

TEST_F(NetStream, ZeroReadTimeOutGivesUpAtOnceAndKeepsTheSocket) {
  xsocketbuf* buffer = pair_.client.Buffer();
  buffer->SetReadTimeout(0, 0);
  EXPECT_EQ(buffer->sgetc(), std::char_traits<char>::eof());
  EXPECT_TRUE(buffer->TimedOut());
  EXPECT_EQ(pair_.client.Socket()->Status(), BTK_SOCKET_OK);

  pair_.peer.PutInt(12345);
  pair_.peer.Flush();
  pair_.client.SetTimeout(10, 0);  // through the stream, to the buffer
  EXPECT_EQ(buffer->ReadTimeout().seconds, 10);
  int32_t v = 0;
  pair_.client.GetInt(v);
  EXPECT_EQ(v, 12345);
  EXPECT_FALSE(buffer->TimedOut());
  EXPECT_EQ(pair_.client.State(), 0u);
}

TEST_F(NetStream, PeerThatClosesEndsTheStream) {
  pair_.peer.PutInt(1);
  btk_stream_close(&pair_.peer);  // flushes the pending int first
  int32_t v = 0;
  pair_.client.GetInt(v);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(pair_.client.State(), 0u);
  pair_.client.GetInt(v);
  EXPECT_EQ(pair_.client.State(), BTK_STREAM_EOF);
  EXPECT_EQ(pair_.client.Socket()->Status(), BTK_SOCKET_OK);
}

TEST_F(NetStream, ResetConnectionIsAFailureNotAnEnd) {
  // A socket closed with unread input resets the connection.
  pair_.client.PutInt(1);
  pair_.client.Flush();
  ASSERT_EQ(pair_.peer.Socket()->Wait(btkTimeVal{10, 0}, BTK_WAIT_READ), BTK_WAIT_READY);
  pair_.peer.Socket()->CloseSocket();
  ASSERT_EQ(pair_.client.Socket()->Wait(btkTimeVal{10, 0}, BTK_WAIT_READ), BTK_WAIT_READY);
  int32_t v = 0;
  pair_.client.GetInt(v);
  EXPECT_EQ(pair_.client.State(), BTK_STREAM_IO);
  EXPECT_NE(pair_.client.Socket()->Status(), BTK_SOCKET_OK);
  EXPECT_NE(pair_.client.Socket()->Status(), BTK_SOCKET_NO_BUFFERS);
}

int g_recv_error = 0;
int failing_recv(btk_sock, char*, int, int) {
  SetLastError(static_cast<DWORD>(g_recv_error));
  return SOCKET_ERROR;
}
int failing_send(btk_sock, const char*, int, int) {
  SetLastError(static_cast<DWORD>(g_recv_error));
  return SOCKET_ERROR;
}

TEST_F(NetStream, FailedCallsSetTheSocketStatus) {
  struct Row {
    int error;
    int status;  // 0: any failure status other than 1 and 65
  } rows[] = {{WSAENOBUFS, BTK_SOCKET_NO_BUFFERS}, {WSAECONNRESET, 0}, {WSAENETDOWN, 0}};
  btk_wrapper_record hooks{};
  hooks.recv = failing_recv;
  hooks.send = failing_send;
  btk_wrappers_hook(&hooks);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.error);
    g_recv_error = r.error;
    for (bool reading : {true, false}) {
      StreamPair pair;
      btk_wrappers_restore();
      ASSERT_TRUE(pair.Connect());
      btk_wrappers_hook(&hooks);
      if (reading) {
        int32_t v;
        pair.client.GetInt(v);
      } else {
        pair.client.PutInt(5);
        pair.client.Flush();
      }
      EXPECT_NE(pair.client.State() & BTK_STREAM_IO, 0u);
      const int status = pair.client.Socket()->Status();
      if (r.status != 0) {
        EXPECT_EQ(status, r.status);
      } else {
        EXPECT_NE(status, BTK_SOCKET_OK);
        EXPECT_NE(status, BTK_SOCKET_NO_BUFFERS);
      }
    }
  }
}

TEST_F(NetStream, PeerAddressIsHostAndPort) {
  btkNetAddress seen(1, "unchanged");
  ASSERT_TRUE(pair_.peer.PeerAddress(seen));
  ASSERT_TRUE(pair_.client.PeerAddress(seen));
  EXPECT_EQ(seen.Port(), pair_.server.Port());
  // The host as the system's resolver names the address.
  zvt::ChildResult r = zvt::run_child(
      {"python3", "-c", "import socket\nprint(socket.getnameinfo(('127.0.0.1', 1), 0)[0])"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(std::string(seen.Host().Text()) + "\n", r.out);

  btkSocketStream unattached;
  btkNetAddress kept(9, "kept");
  EXPECT_FALSE(unattached.PeerAddress(kept));
  EXPECT_STREQ(kept.Host().Text(), "kept");
  EXPECT_EQ(kept.Port(), 9);
}

TEST_F(NetStream, ReadinessEventsFollowTheSocket) {
  std::unique_ptr<btkEvent> readable(pair_.client.Buffer()->NewReadEvent());
  std::unique_ptr<btkEvent> writable(pair_.client.Buffer()->NewWriteEvent());
  EXPECT_FALSE(btkEvent::WaitOne(*readable, 0, 0));
  EXPECT_TRUE(btkEvent::WaitOne(*writable, 0, 0));
  pair_.peer.PutInt(3);
  pair_.peer.Flush();
  EXPECT_TRUE(btkEvent::WaitOne(*readable, 10, 0));
}

TEST_F(NetStream, TryViewsNeverBlock) {
  xsocketbuf* in = pair_.client.Buffer();
  std::streambuf* view = in->TryReadArea();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->in_avail(), 0);  // nothing sent: an empty view at once
  in->ReleaseTryRead();

  // Bytes written into the peer's write view go out with its next flush.
  xsocketbuf* out = pair_.peer.Buffer();
  view = out->TryWriteArea();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->sputn("abcdef", 6), 6);
  out->ReleaseTryWrite();
  pair_.peer.Flush();

  ASSERT_EQ(pair_.client.Socket()->Wait(btkTimeVal{10, 0}, BTK_WAIT_READ), BTK_WAIT_READY);
  view = in->TryReadArea();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->in_avail(), 6);
  char two[2];
  EXPECT_EQ(view->sgetn(two, 2), 2);
  EXPECT_EQ(std::string(two, 2), "ab");
  in->ReleaseTryRead();
  // The stream goes on after what the view consumed.
  char rest[4];
  EXPECT_EQ(pair_.client.Read(rest, 4), 4);
  EXPECT_EQ(std::string(rest, 4), "cdef");
}

TEST_F(NetStream, CloseSendsPendingOutputAndDetaches) {
  pair_.client.PutInt(99);
  EXPECT_TRUE(btk_stream_close(&pair_.client));
  EXPECT_EQ(pair_.client.Socket(), nullptr);
  EXPECT_EQ(pair_.client.Buffer(), nullptr);
  int32_t v = 0;
  pair_.peer.GetInt(v);
  EXPECT_EQ(v, 99);
  pair_.peer.GetInt(v);
  EXPECT_EQ(pair_.peer.State(), BTK_STREAM_EOF);
}

TEST_F(NetStream, FailedConnectLeavesTheStreamUnattached) {
  btkSocketStream s;
  EXPECT_FALSE(btk_socket_stream_connect(&s, btkNetAddress(net_test::free_port(), "localhost"), btkTimeVal{5, 0}));
  EXPECT_EQ(s.Socket(), nullptr);
  EXPECT_FALSE(s.IsOpen());
  EXPECT_FALSE(btk_socket_stream_connect(nullptr, btkNetAddress(1, "localhost"), btkTimeVal{5, 0}));
}

}  // namespace
