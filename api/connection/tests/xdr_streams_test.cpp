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
#include "zelmarshal/zel_xdr.h"

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

namespace {

// Values of every kind the marshalling routines send, encoded by one routine.
struct Sample {
  int i = -7;
  u_int u = 0xfedcba98u;
  long l = -123456;
  double d = 2.5e-3;
  char text[32] = "text, with comma";
  char opaque[7] = {1, 2, 3, 4, 5, 6, 7};
  bool_t b = 1;
};

bool code_sample(XDR* x, Sample* s) {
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
  const Case cases[] = {{8192, 8192, 0}, {10000, 8192, 1808}, {100, 0, 100}, {16384 + 4, 16384, 4}};
  for (const Case& c : cases) {
    XDR x;
    ASSERT_EQ(xdrsocket_create(&x, pair_[0], XDR_ENCODE), 1);
    std::string data(static_cast<size_t>(c.put), 'x');
    for (int i = 0; i < c.put; ++i) data[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(XDR_PUTBYTES(&x, data.data(), static_cast<u_int>(c.put)));
    EXPECT_EQ(xdrsocket_pending(&x), c.pending) << c.put;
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
  ASSERT_EQ(xdrsocket_flush(&enc), 1);
  ASSERT_EQ(xdrsocket_create(&dec, pair_[1], XDR_DECODE), 1);
  Sample in = blank();
  ASSERT_TRUE(code_sample(&dec, &in));
  EXPECT_TRUE(same(in, out));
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
  raw_write(std::string("\0\0\0\1\0\0\0\2\0\0\0\3", 12));
  long v = 0;
  ASSERT_TRUE(xdr_long(&in_, &v));
  EXPECT_EQ(v, 1);
  EXPECT_EQ(pipe_has_input(&in_), 1);
  EXPECT_EQ(waiting(), 0u) << "one read took all twelve bytes";
  ASSERT_TRUE(xdr_long(&in_, &v));
  ASSERT_TRUE(xdr_long(&in_, &v));
  EXPECT_EQ(v, 3);
  EXPECT_EQ(pipe_has_input(&in_), 0);
  EXPECT_EQ(pipe_has_input(nullptr), 0);
}

TEST_F(PipeStream, LongSplitOverTheBuffersEnd) {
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
  CloseHandle(write_);
  write_ = nullptr;
  long v = 0;
  EXPECT_FALSE(xdr_long(&in_, &v));
}

TEST_F(PipeStream, RoutinesAgreeWithTheMemoryStream) {
  Sample out;
  for (int round = 0; round < 20; ++round) ASSERT_TRUE(code_sample(&out_, &out));
  ASSERT_EQ(force_write_buffer(&out_), 1);
  std::string expected;
  for (int round = 0; round < 20; ++round) expected += memory_bytes(out);
  ASSERT_EQ(waiting(), expected.size());
  std::string wire(expected.size(), 0);
  DWORD n = 0;
  ASSERT_TRUE(PeekNamedPipe(read_, wire.data(), static_cast<DWORD>(wire.size()), &n, nullptr, nullptr));
  EXPECT_EQ(wire, expected);
  for (int round = 0; round < 20; ++round) {
    Sample in = blank();
    ASSERT_TRUE(code_sample(&in_, &in)) << round;
    EXPECT_TRUE(same(in, out)) << round;
  }
  EXPECT_EQ(pipe_has_input(&in_), 0);
}

// Runs of words lent from the buffer: the same bytes as libtirpc's vector
// on its memory stream, whether the run fits the buffer or crosses its edge
// (320 bytes hold 80 ints or 40 doubles), and the same values back.
TEST_F(PipeStream, RunsAgreeWithTheMemoryStream) {
  struct Case {
    int count;
    bool doubles;
  };
  const Case cases[] = {{3, false}, {79, false}, {81, false}, {500, false}, {2, true}, {39, true}, {41, true}, {300, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << (c.doubles ? " doubles" : " ints"));
    std::vector<int> ints(static_cast<size_t>(c.count));
    std::vector<double> doubles(static_cast<size_t>(c.count));
    for (int i = 0; i < c.count; ++i) {
      ints[static_cast<size_t>(i)] = i * 0x01020305 - 77;
      doubles[static_cast<size_t>(i)] = i * -1.25e7 + 0.5;
    }
    void* values = c.doubles ? static_cast<void*>(doubles.data()) : static_cast<void*>(ints.data());
    const int size = c.doubles ? sizeof(double) : sizeof(int);
    const zel_xdr_proc element = c.doubles ? zel_xdr_double : zel_xdr_int;
    const xdrproc_t theirs = c.doubles ? reinterpret_cast<xdrproc_t>(xdr_double) : reinterpret_cast<xdrproc_t>(xdr_int);

    // One word first, so that the run starts inside the buffer.
    long lead = 9;
    ASSERT_TRUE(xdr_long(&out_, &lead));
    ASSERT_EQ(zel_xdr_run(&out_, values, c.count, size, element), 1);
    ASSERT_EQ(force_write_buffer(&out_), 1);
    std::string expected(static_cast<size_t>(4 + c.count * size), '\0');
    XDR memory;
    xdrmem_create(&memory, expected.data(), static_cast<u_int>(expected.size()), XDR_ENCODE);
    ASSERT_TRUE(xdr_long(&memory, &lead));
    ASSERT_TRUE(xdr_vector(&memory, static_cast<char*>(values), static_cast<u_int>(c.count), static_cast<u_int>(size), theirs));
    ASSERT_EQ(waiting(), expected.size());
    std::string wire(expected.size(), '\0');
    DWORD n = 0;
    ASSERT_TRUE(PeekNamedPipe(read_, wire.data(), static_cast<DWORD>(wire.size()), &n, nullptr, nullptr));
    EXPECT_EQ(wire, expected);

    long lead_in = 0;
    ASSERT_TRUE(xdr_long(&in_, &lead_in));
    EXPECT_EQ(lead_in, 9);
    std::vector<int> ints_in(ints.size(), 0);
    std::vector<double> doubles_in(doubles.size(), 0);
    void* into = c.doubles ? static_cast<void*>(doubles_in.data()) : static_cast<void*>(ints_in.data());
    ASSERT_EQ(zel_xdr_run(&in_, into, c.count, size, element), 1);
    EXPECT_EQ(ints_in, c.doubles ? std::vector<int>(ints.size(), 0) : ints);
    EXPECT_EQ(doubles_in, c.doubles ? doubles : std::vector<double>(doubles.size(), 0));
    EXPECT_EQ(pipe_has_input(&in_), 0);
    EXPECT_EQ(waiting(), 0u);
  }
}

// Room is lent whole or not at all: never past the buffer's free end on the
// way out, never past the held bytes on the way in, and only in words.
TEST_F(PipeStream, LendsOnlyWhatItHolds) {
  long v = 5;
  ASSERT_TRUE(xdr_long(&out_, &v));
  EXPECT_EQ(XDR_INLINE(&out_, 320), nullptr);
  EXPECT_EQ(XDR_INLINE(&out_, 6), nullptr);
  int32_t* room = XDR_INLINE(&out_, 316);
  ASSERT_NE(room, nullptr);
  for (int i = 0; i < 79; ++i) room[i] = static_cast<int32_t>(htonl(static_cast<uint32_t>(i)));
  EXPECT_EQ(waiting(), 0u) << "lent room is held like written bytes";
  EXPECT_EQ(XDR_INLINE(&out_, 4), nullptr) << "the buffer is full";
  ASSERT_EQ(force_write_buffer(&out_), 1);
  EXPECT_EQ(waiting(), 320u);

  EXPECT_EQ(XDR_INLINE(&in_, 4), nullptr) << "nothing is held before a read";
  ASSERT_TRUE(xdr_long(&in_, &v));
  EXPECT_EQ(v, 5);
  EXPECT_EQ(XDR_INLINE(&in_, 320), nullptr);
  int32_t* held = XDR_INLINE(&in_, 312);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(ntohl(static_cast<uint32_t>(held[77])), 77u);
  EXPECT_EQ(XDR_INLINE(&in_, 8), nullptr) << "one word is left";
  ASSERT_TRUE(xdr_long(&in_, &v));
  EXPECT_EQ(v, 78);
  EXPECT_EQ(pipe_has_input(&in_), 0);
}

}  // namespace
