// The socket and pipe XDR streams, judged by libtirpc's memory stream and
// by what the real peer end receives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plat/file.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "socket_peer.h"
#include "testkit/eventually.h"
#include "zelconn/zel_xdr_streams.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

namespace {

// Values of every kind the marshalling routines send, encoded by one routine.
struct Sample {
  // The defaults are nonzero, so a field that a decode skips still shows the zeros of blank(). A
  // sample encodes to 52 bytes: 4 each for i, u, l and b, 8 for d, 20 for the text with its length
  // word, and 8 for opaque, padded from seven.
  int i = -7;
  u_int u = 0xfedcba98u;
  long l = -123456;
  double d = 2.5e-3;
  char text[32] = "text, with comma";
  char opaque[7] = {1, 2, 3, 4, 5, 6, 7};
  bool_t b = 1;
};

// The stream's own direction decides whether this encodes or decodes, so one field order serves
// both.
bool code_sample(XDR* x, Sample* s) {
  // xdr_string allocates when it decodes into a null pointer; pointed at the array, it fills the
  // sample instead.
  char* text = s->text;
  return xdr_int(x, &s->i) && xdr_u_int(x, &s->u) && xdr_long(x, &s->l) && xdr_double(x, &s->d) &&
         xdr_string(x, &text, sizeof s->text) && xdr_opaque(x, s->opaque, sizeof s->opaque) && xdr_bool(x, &s->b);
}

Sample blank() {
  Sample s;
  s.i = 0;
  s.u = 0;
  s.l = 0;
  s.d = 0;
  s.text[0] = 0;
  std::memset(s.opaque, 0, sizeof s.opaque);
  s.b = 0;
  return s;
}

bool same(const Sample& a, const Sample& b) {
  // Text compares only up to its terminator, because the bytes behind it are not sent.
  return a.i == b.i && a.u == b.u && a.l == b.l && a.d == b.d && std::strcmp(a.text, b.text) == 0 &&
         std::memcmp(a.opaque, b.opaque, sizeof a.opaque) == 0 && a.b == b.b;
}

// The bytes libtirpc's own memory stream makes of the sample.
std::string memory_bytes(Sample s) {
  char buffer[256];
  XDR x;
  xdrmem_create(&x, buffer, sizeof buffer, XDR_ENCODE);
  EXPECT_TRUE(code_sample(&x, &s));
  return std::string(buffer, xdr_getpos(&x));
}

// ---- socket stream ----------------------------------------------------------

class SocketStream : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(conntest::socket_pair(pair_)); }
  void TearDown() override {
    // An end that a test closed itself is marked -1 and skipped.
    for (int s : pair_)
      if (s >= 0) conntest::close_peer(s);
  }
  int pair_[2] = {-1, -1};
};

TEST_F(SocketStream, BlocksOf8192) {
  struct Case {
    int put;
    int sent_at_once;
    int pending;
  };
  // Full blocks leave during the put and the rest stays pending: 10000 - 8192 = 1808, and 16388 is
  // two blocks and 4 bytes. A block that is exactly full does not wait for another byte.
  const Case cases[] = {{8192, 8192, 0}, {10000, 8192, 1808}, {100, 0, 100}, {16384 + 4, 16384, 4}};
  for (const Case& c : cases) {
    XDR x;
    ASSERT_EQ(xdrsocket_create(&x, pair_[0], XDR_ENCODE), 1);
    std::string data(static_cast<size_t>(c.put), 'x');
    for (int i = 0; i < c.put; ++i) data[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(XDR_PUTBYTES(&x, data.data(), static_cast<u_int>(c.put)));
    EXPECT_EQ(xdrsocket_pending(&x), c.pending) << c.put;
    // TCP delivery takes time, so the count is waited for, and before the flush, which would send
    // the pending bytes too.
    EXPECT_EQ(conntest::wait_for_bytes(pair_[1], c.sent_at_once, zvt::kHangMs), c.sent_at_once) << c.put;
    ASSERT_EQ(xdrsocket_flush(&x), 1);
    EXPECT_EQ(xdrsocket_pending(&x), 0);
    std::string got(static_cast<size_t>(c.put), 0);
    ASSERT_TRUE(conntest::receive_exactly(pair_[1], got.data(), c.put));
    EXPECT_EQ(got, data) << c.put;
    xdr_destroy(&x);
  }
}

TEST_F(SocketStream, RoutinesAgreeWithTheMemoryStream) {
  Sample out;
  XDR enc, dec;
  ASSERT_EQ(xdrsocket_create(&enc, pair_[0], XDR_ENCODE), 1);
  ASSERT_TRUE(code_sample(&enc, &out));
  xdr_destroy(&enc);  // flushes
  const std::string expected = memory_bytes(out);
  std::string wire(expected.size(), 0);
  ASSERT_TRUE(conntest::receive_exactly(pair_[1], wire.data(), static_cast<int>(wire.size())));
  EXPECT_EQ(wire, expected);

  ASSERT_EQ(xdrsocket_create(&enc, pair_[0], XDR_ENCODE), 1);
  ASSERT_TRUE(code_sample(&enc, &out));
  // 52 bytes do not fill a block: without this flush the decoder would wait for bytes still held
  // in enc.
  ASSERT_EQ(xdrsocket_flush(&enc), 1);
  ASSERT_EQ(xdrsocket_create(&dec, pair_[1], XDR_DECODE), 1);
  Sample in = blank();
  ASSERT_TRUE(code_sample(&dec, &in));
  EXPECT_TRUE(same(in, out));
  // The wire is empty by now, so a zero-byte get that read the socket would wait.
  char nothing = 0;
  EXPECT_TRUE(XDR_GETBYTES(&dec, &nothing, 0)) << "nothing wanted: done at once";
  xdr_destroy(&enc);
  xdr_destroy(&dec);
}

TEST_F(SocketStream, PeerClosingFailsTheGet) {
  XDR dec;
  ASSERT_EQ(xdrsocket_create(&dec, pair_[1], XDR_DECODE), 1);
  const char half[2] = {0, 1};
  XDR enc;
  ASSERT_EQ(xdrsocket_create(&enc, pair_[0], XDR_ENCODE), 1);
  ASSERT_TRUE(XDR_PUTBYTES(&enc, half, 2));
  // Sends the two held bytes before the socket closes, so the decoder meets the end halfway
  // through a four-byte long.
  xdr_destroy(&enc);
  conntest::close_peer(pair_[0]);
  pair_[0] = -1;
  long value = 0;
  EXPECT_FALSE(xdr_long(&dec, &value));
  xdr_destroy(&dec);
}

// ---- pipe stream ------------------------------------------------------------

class PipeStream : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreatePipe(&read_, &write_, nullptr, 0));
    ASSERT_EQ(xdrpipe_create(&in_, read_, XDR_DECODE), 1);
    ASSERT_EQ(xdrpipe_create(&out_, write_, XDR_ENCODE), 1);
  }
  void TearDown() override {
    xdrpipe_release(&in_);
    xdrpipe_release(&out_);
    if (read_ != nullptr) CloseHandle(read_);
    if (write_ != nullptr) CloseHandle(write_);
  }
  // Counts without taking anything out of the pipe. Bytes that in_ has already buffered, or that
  // out_ still holds, are not included.
  DWORD waiting() {
    DWORD available = 0;
    EXPECT_TRUE(PeekNamedPipe(read_, nullptr, 0, nullptr, &available, nullptr));
    return available;
  }
  void raw_write(const std::string& bytes) {
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(write_, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr));
    ASSERT_EQ(n, bytes.size());
  }
  HANDLE read_ = nullptr, write_ = nullptr;
  XDR in_, out_;
};

TEST_F(PipeStream, WritesGoOutInBuffersAndOnForce) {
  struct Case {
    int put;
    DWORD in_pipe;
  };
  // A full buffer of 320 bytes goes out only when another byte needs room, unlike the socket's
  // block: 320 puts nothing in the pipe, 400 sends 320 and holds 80, and 1000 sends 960 and holds
  // 40.
  const Case cases[] = {{400, 320}, {320, 0}, {319, 0}, {1000, 960}, {4, 0}};
  DWORD total = 0;
  for (const Case& c : cases) {
    const std::string data(static_cast<size_t>(c.put), 'p');
    ASSERT_TRUE(XDR_PUTBYTES(&out_, data.data(), static_cast<u_int>(c.put)));
    EXPECT_EQ(waiting(), total + c.in_pipe) << c.put;
    ASSERT_EQ(force_write_buffer(&out_), 1);
    total += static_cast<DWORD>(c.put);
    EXPECT_EQ(waiting(), total) << c.put;
  }
  EXPECT_EQ(force_write_buffer(&out_), 1) << "nothing left is fine";
  EXPECT_EQ(force_write_buffer(nullptr), 0);
}

TEST_F(PipeStream, HasInputAfterAFillThatReadMore) {
  EXPECT_EQ(pipe_has_input(&in_), 0);
  // The explicit length keeps the zero bytes, at the first of which a plain C string would end.
  raw_write(std::string("\0\0\0\1\0\0\0\2\0\0\0\3", 12));
  long v = 0;
  ASSERT_TRUE(xdr_long(&in_, &v));
  EXPECT_EQ(v, 1);
  // Two longs are still in the stream's own buffer, so there is input although the pipe itself is
  // empty.
  EXPECT_EQ(pipe_has_input(&in_), 1);
  EXPECT_EQ(waiting(), 0u) << "one read took all twelve bytes";
  ASSERT_TRUE(xdr_long(&in_, &v));
  ASSERT_TRUE(xdr_long(&in_, &v));
  EXPECT_EQ(v, 3);
  EXPECT_EQ(pipe_has_input(&in_), 0);
  EXPECT_EQ(pipe_has_input(nullptr), 0);
}

TEST_F(PipeStream, LongSplitOverTheBuffersEnd) {
  // With 318 bytes in front, the 320-byte buffer takes only 0x12 and 0x34 of the long; 0x56 and
  // 0x78 stay in the pipe, and xdr_long has to join the halves across a second fill.
  std::string bytes(318, 'a');
  bytes += std::string("\x12\x34\x56\x78", 4);
  raw_write(bytes);
  std::string first(318, 0);
  ASSERT_TRUE(XDR_GETBYTES(&in_, first.data(), 318));
  EXPECT_EQ(first, std::string(318, 'a'));
  EXPECT_EQ(waiting(), 2u) << "the fill stopped at the buffer's end";
  EXPECT_EQ(pipe_has_input(&in_), 1);
  long v = 0;
  ASSERT_TRUE(xdr_long(&in_, &v));
  EXPECT_EQ(v, 0x12345678);
  EXPECT_EQ(waiting(), 0u);
}

TEST_F(PipeStream, EndOfFileInsideALongFails) {
  raw_write(std::string("\0\1", 2));
  // With the last write end closed, the read meets the end of the file instead of waiting for two
  // more bytes.
  CloseHandle(write_);
  write_ = nullptr;
  long v = 0;
  EXPECT_FALSE(xdr_long(&in_, &v));
}

TEST_F(PipeStream, RoutinesAgreeWithTheMemoryStream) {
  Sample out;
  // Twenty samples make 1040 bytes, three full buffers and 80 bytes more, so samples straddle the
  // buffer ends in both directions.
  for (int round = 0; round < 20; ++round) ASSERT_TRUE(code_sample(&out_, &out));
  ASSERT_EQ(force_write_buffer(&out_), 1);
  std::string expected;
  for (int round = 0; round < 20; ++round) expected += memory_bytes(out);
  ASSERT_EQ(waiting(), expected.size());
  std::string wire(expected.size(), 0);
  DWORD n = 0;
  // Peeking copies the bytes and leaves them in the pipe for the decoding below.
  ASSERT_TRUE(PeekNamedPipe(read_, wire.data(), static_cast<DWORD>(wire.size()), &n, nullptr, nullptr));
  EXPECT_EQ(wire, expected);
  for (int round = 0; round < 20; ++round) {
    Sample in = blank();
    ASSERT_TRUE(code_sample(&in_, &in)) << round;
    EXPECT_TRUE(same(in, out)) << round;
  }
  EXPECT_EQ(pipe_has_input(&in_), 0);
}

}  // namespace
