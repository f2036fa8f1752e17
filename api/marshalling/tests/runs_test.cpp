// Runs of fixed-size values (and of groups of doubles) against libtirpc's
// own xdr_array and xdr_vector:
// the same bytes on a memory stream, on a record stream whose buffer and
// fragment edges fall inside the run (and inside an element), on a stream
// that lends no room, and on a memory stream that runs out part way; and
// the values back from each.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "marshal_support.h"
#include "rtlcore/memmgr.h"

using namespace martest;

namespace {

// libtirpc's judges of the groups of doubles: xdr_vector of xdr_double.
template <u_int N>
bool_t tirpc_doubles(XDR* x, double* values) {
  return xdr_vector(x, reinterpret_cast<char*>(values), N, sizeof(double),
                    reinterpret_cast<xdrproc_t>(xdr_double));
}

struct Family {
  const char* name;
  zel_xdr_proc ours;
  xdrproc_t judge;
  u_int size;
};

const Family kFamilies[] = {
    {"int", zel_xdr_int, reinterpret_cast<xdrproc_t>(xdr_int), 4},
    {"u_int", zel_xdr_u_int, reinterpret_cast<xdrproc_t>(xdr_u_int), 4},
    {"enum", zel_xdr_enum, reinterpret_cast<xdrproc_t>(xdr_enum), 4},
    {"handle", zel_xdr_elem_handle, reinterpret_cast<xdrproc_t>(xdr_u_int), 4},
    {"float", zel_xdr_float, reinterpret_cast<xdrproc_t>(xdr_float), 4},
    {"bool", zel_xdr_bool, reinterpret_cast<xdrproc_t>(xdr_bool), 4},
    {"double", zel_xdr_double, reinterpret_cast<xdrproc_t>(xdr_double), 8},
    {"pair", zel_xdr_elem_uv, reinterpret_cast<xdrproc_t>(tirpc_doubles<2>), 16},
    {"point", zel_xdr_elem_pnt3, reinterpret_cast<xdrproc_t>(tirpc_doubles<3>), 24},
    {"four", zel_xdr_elem_doubles4, reinterpret_cast<xdrproc_t>(tirpc_doubles<4>), 32},
    {"matrix", zel_xdr_elem_matrix, reinterpret_cast<xdrproc_t>(tirpc_doubles<16>), 128},
};

// count elements of raw bit patterns: every byte differs from its
// neighbours (a swap that misses one shows), with 0, 1 and all-ones among
// them (a bool sends any set value as 1).
std::vector<char> values_of(const Family& f, u_int count) {
  std::vector<char> v(static_cast<size_t>(count) * f.size);
  uint32_t state = 0x9e3779b9u;
  for (auto& c : v) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  if (count >= 3) {
    std::memset(v.data(), 0, f.size);
    v[f.size] = 1;
    std::memset(v.data() + f.size + 1, 0, f.size - 1);
    std::memset(v.data() + 2 * f.size, 0xff, f.size);
  }
  return v;
}

// What decoding the bytes must give: the values, a bool's as 0 or 1.
std::vector<char> expected_back(const Family& f, std::vector<char> v) {
  if (f.ours != zel_xdr_bool) return v;
  for (size_t i = 0; i < v.size(); i += 4) {
    int32_t b;
    std::memcpy(&b, &v[i], 4);
    b = b != 0;
    std::memcpy(&v[i], &b, 4);
  }
  return v;
}

// Our counted array (xdr_array_vrq_counted) in the stream's direction.
bool ours_counted(XDR* x, const Family& f, void** array, uint32_t* count) {
  return xdr_array_vrq_counted(x, array, count, static_cast<int>(f.size), f.ours) == 1;
}

bool judge_counted(XDR* x, const Family& f, std::vector<char>& v, u_int count) {
  char* p = v.data();
  return xdr_array(x, &p, &count, count, f.size, f.judge) != 0;
}

// ---- record streams over memory ------------------------------------------------

struct Sink {
  std::string bytes;
};

int sink_write(void* handle, void* data, int n) {
  static_cast<Sink*>(handle)->bytes.append(static_cast<char*>(data), static_cast<size_t>(n));
  return n;
}

// Hands out at most `step` bytes a read, so that the buffer's edge moves.
struct Source {
  std::string bytes;
  size_t at = 0;
  size_t step = 7;
};

int source_read(void* handle, void* data, int n) {
  auto* s = static_cast<Source*>(handle);
  size_t k = std::min({static_cast<size_t>(n), s->step, s->bytes.size() - s->at});
  if (k == 0) return -1;
  std::memcpy(data, s->bytes.data() + s->at, k);
  s->at += k;
  return static_cast<int>(k);
}

// One record written by `put` on a record stream of `sendsize` bytes.
template <typename Put>
std::string record_of(u_int sendsize, Put put) {
  Sink sink;
  XDR x{};
  xdrrec_create(&x, sendsize, 0, &sink, nullptr, sink_write);
  x.x_op = XDR_ENCODE;
  EXPECT_TRUE(put(&x));
  EXPECT_TRUE(xdrrec_endofrecord(&x, TRUE));
  xdr_destroy(&x);
  return sink.bytes;
}

// ---- a stream that lends nothing, as the pipe's ---------------------------------

int32_t* lend_nothing(XDR*, u_int) { return nullptr; }

struct Unlending {
  XDR x{};
  XDR::xdr_ops ops{};
  Unlending(char* buffer, u_int size, xdr_op op) {
    xdrmem_create(&x, buffer, size, op);
    ops = *x.x_ops;
    ops.x_inline = lend_nothing;
    x.x_ops = &ops;
  }
};

class Runs : public ::testing::TestWithParam<Family> {};

// 300 elements on memory; 20,000 ints or 10,000 doubles pass what one ask
// of room may hold.
TEST_P(Runs, CountedRunsAreLibtirpcsBytesOnMemory) {
  const Family& f = GetParam();
  for (u_int count : {0u, 1u, 3u, 300u, 80000u / f.size}) {
    SCOPED_TRACE(count);
    std::vector<char> v = values_of(f, count);
    const size_t room = 8 + v.size();
    std::vector<char> theirs(room);
    std::vector<char> mine(room);
    XDR judge{};
    xdrmem_create(&judge, theirs.data(), static_cast<u_int>(room), XDR_ENCODE);
    ASSERT_TRUE(judge_counted(&judge, f, v, count));
    ZelXdrMemory out(mine.data(), static_cast<uint32_t>(room), ZEL_XDR_ENCODE);
    void* array = count > 0 ? v.data() : nullptr;
    uint32_t n = count;
    ASSERT_TRUE(ours_counted(out.stream(), f, &array, &n));
    ASSERT_EQ(out.position(), xdr_getpos(&judge));
    ASSERT_EQ(hex(mine.data(), room), hex(theirs.data(), room));

    ZelXdrMemory in(mine.data(), static_cast<uint32_t>(room), ZEL_XDR_DECODE);
    void* back = nullptr;
    uint32_t got = 0;
    ASSERT_TRUE(ours_counted(in.stream(), f, &back, &got));
    ASSERT_EQ(got, count);
    EXPECT_EQ(in.position(), out.position());
    if (count > 0) {
      ASSERT_EQ(std::memcmp(back, expected_back(f, v).data(), v.size()), 0);
    }
    ASSERT_TRUE(ours_counted(zel_xdr_free_stream(), f, &back, &got));
    EXPECT_EQ(back, nullptr);
    xdr_destroy(&judge);
  }
}

// The record stream's buffer fills inside the run (for doubles inside an
// element too); the fragments and their marks must be libtirpc's. Reading
// back, short reads and small fragments move the edges again.
TEST_P(Runs, CountedRunsAreLibtirpcsBytesOnRecordStreams) {
  const Family& f = GetParam();
  const u_int count = 1000;
  std::vector<char> v = values_of(f, count);
  for (u_int sendsize : {108u, 4000u}) {
    SCOPED_TRACE(sendsize);
    const std::string theirs = record_of(sendsize, [&](XDR* x) { return judge_counted(x, f, v, count); });
    const std::string mine = record_of(sendsize, [&](XDR* x) {
      void* array = v.data();
      uint32_t n = count;
      return ours_counted(x, f, &array, &n);
    });
    ASSERT_EQ(hex(mine.data(), mine.size()), hex(theirs.data(), theirs.size()));

    for (size_t step : {7u, 4096u}) {
      SCOPED_TRACE(step);
      Source source{mine, 0, step};
      XDR in{};
      xdrrec_create(&in, 0, 100, &source, source_read, nullptr);
      in.x_op = XDR_DECODE;
      ASSERT_TRUE(xdrrec_skiprecord(&in));
      void* back = nullptr;
      uint32_t got = 0;
      ASSERT_TRUE(ours_counted(&in, f, &back, &got));
      ASSERT_EQ(got, count);
      EXPECT_EQ(std::memcmp(back, expected_back(f, v).data(), v.size()), 0);
      EXPECT_EQ(source.at, mine.size()) << "the whole record was read";
      ASSERT_TRUE(ours_counted(zel_xdr_free_stream(), f, &back, &got));
      xdr_destroy(&in);
    }
  }
}

// A fixed vector on a stream that lends no room goes element by element;
// on a memory stream too short for it, it stops where libtirpc stops and
// leaves the same bytes and values behind.
TEST_P(Runs, VectorsWhereRoomIsRefusedOrRunsOut) {
  const Family& f = GetParam();
  const u_int count = 50;
  std::vector<char> v = values_of(f, count);
  std::vector<char> reference(count * f.size);
  XDR judge{};
  xdrmem_create(&judge, reference.data(), static_cast<u_int>(reference.size()), XDR_ENCODE);
  ASSERT_TRUE(xdr_vector(&judge, v.data(), count, f.size, f.judge));

  std::vector<char> mine(reference.size());
  Unlending out(mine.data(), static_cast<u_int>(mine.size()), XDR_ENCODE);
  ASSERT_EQ(zel_xdr_run(&out.x, v.data(), count, static_cast<int>(f.size), f.ours), 1);
  EXPECT_EQ(hex(mine.data(), mine.size()), hex(reference.data(), reference.size()));
  std::vector<char> back(v.size());
  Unlending in(mine.data(), static_cast<u_int>(mine.size()), XDR_DECODE);
  ASSERT_EQ(zel_xdr_run(&in.x, back.data(), count, static_cast<int>(f.size), f.ours), 1);
  EXPECT_EQ(back, expected_back(f, v));

  // Room for 30 and a half elements.
  const u_int short_room = 30 * f.size + 4;
  std::vector<char> theirs_short(short_room + 8, 'x');
  std::vector<char> mine_short(short_room + 8, 'x');
  XDR judge_short{};
  xdrmem_create(&judge_short, theirs_short.data(), short_room, XDR_ENCODE);
  EXPECT_FALSE(xdr_vector(&judge_short, v.data(), count, f.size, f.judge));
  ZelXdrMemory out_short(mine_short.data(), short_room, ZEL_XDR_ENCODE);
  EXPECT_EQ(zel_xdr_run(out_short.stream(), v.data(), count, static_cast<int>(f.size), f.ours), 0);
  EXPECT_EQ(hex(mine_short.data(), mine_short.size()), hex(theirs_short.data(), theirs_short.size()));

  std::vector<char> theirs_back(v.size(), 'y');
  std::vector<char> mine_back(v.size(), 'y');
  XDR judge_in{};
  xdrmem_create(&judge_in, reference.data(), short_room, XDR_DECODE);
  EXPECT_FALSE(xdr_vector(&judge_in, theirs_back.data(), count, f.size, f.judge));
  ZelXdrMemory in_short(reference.data(), short_room, ZEL_XDR_DECODE);
  EXPECT_EQ(zel_xdr_run(in_short.stream(), mine_back.data(), count, static_cast<int>(f.size), f.ours), 0);
  EXPECT_EQ(mine_back, theirs_back);
  for (XDR* x : {&judge, &out.x, &in.x, &judge_short, &judge_in}) xdr_destroy(x);
}

INSTANTIATE_TEST_SUITE_P(Families, Runs, ::testing::ValuesIn(kFamilies),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
