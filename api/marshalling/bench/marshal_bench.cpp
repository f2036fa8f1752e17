// The marshalling core against libtirpc: a 260-character path through
// xdr_wchar_str_new (encode and decode) against xdr_bytes of the same 520
// bytes, the dispatch of a one-handle row against xdr_opaque_handle called
// directly, and the arguments of function 222 (ten polylines, 1,000 points)
// through api_args_dispatch against the same fields chained by hand with
// libtirpc's xdr_array and xdr_double; and counted arrays of 10,000 ints
// and of 10,000 doubles through xdr_array_vrq_counted against libtirpc's
// xdr_array with xdr_int or xdr_double, and against the floor: a byte-swap
// loop (htonl) with memcpy into the same memory stream's buffer; and runs of
// three ints on a stream that lends no room against xdr_vector and the
// element routine in a loop.
#include <benchmark/benchmark.h>
#include <rpc/types.h>
#include <rpc/xdr.h>
#undef TRUE
#undef FALSE

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "coreservices/zelfunc.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_dispatch.h"
#include "zelmarshal/zel_xdr_older_rows.h"

namespace {

struct Stream {
  std::vector<char> buffer = std::vector<char>(4096);
  XDR enc{};
  XDR dec{};
  Stream() {
    xdrmem_create(&enc, buffer.data(), 4096, XDR_ENCODE);
    xdrmem_create(&dec, buffer.data(), 4096, XDR_DECODE);
  }
  void rewind() {
    xdr_setpos(&enc, 0);
    xdr_setpos(&dec, 0);
  }
};

char16_t path[260];
char16_t received[260];

// The path's bytes with its count, as both sides put them.
std::vector<char> encoded(bool ours) {
  Stream s;
  if (ours) {
    xdr_wchar_str_new(&s.enc, path);
  } else {
    char* p = reinterpret_cast<char*>(path);
    u_int n = 520;
    xdr_bytes(&s.enc, &p, &n, 520);
  }
  return {s.buffer.begin(), s.buffer.begin() + xdr_getpos(&s.enc)};
}

void check_same_output() {
  for (int i = 0; i < 259; ++i) path[i] = static_cast<char16_t>(u'a' + i % 26);
  path[259] = 0;
  // Both send one word and the 520 bytes: ours the count of units, xdr_bytes
  // its byte length; the 520 bytes must be the same.
  std::vector<char> a = encoded(true);
  std::vector<char> b = encoded(false);
  if (a.size() != 524 || b.size() != 524 || std::memcmp(a.data() + 4, b.data() + 4, 520) != 0) {
    std::fprintf(stderr, "the two sides do not send the same text\n");
    std::exit(1);
  }
}

void BM_WideTextPath(benchmark::State& state) {
  Stream s;
  for (auto _ : state) {
    s.rewind();
    xdr_wchar_str_new(&s.enc, path);
    xdr_wchar_str_new(&s.dec, received);
    benchmark::DoNotOptimize(received[0]);
  }
}
BENCHMARK(BM_WideTextPath);

void BM_TirpcBytes(benchmark::State& state) {
  Stream s;
  char* in = reinterpret_cast<char*>(received);
  for (auto _ : state) {
    s.rewind();
    char* out = reinterpret_cast<char*>(path);
    u_int n = 520;
    xdr_bytes(&s.enc, &out, &n, 520);
    u_int m = 0;
    xdr_bytes(&s.dec, &in, &m, 520);
    benchmark::DoNotOptimize(received[0]);
  }
}
BENCHMARK(BM_TirpcBytes);

// A one-handle row holds the handle routine itself, as the API's rows do.
const xdr_table_row kRows[] = {{nullptr, nullptr, nullptr},
                               {reinterpret_cast<zel_xdr_proc>(&xdr_opaque_handle), nullptr,
                                "p_part"}};
const char* const kNames[] = {nullptr, "ZelPartHandle"};
const zel_api_tables kTables{kRows, kRows, kNames, 2};

// What any dispatcher pays at least: a function of its own that calls the
// row's routine through its pointer and checks the answer. The dispatch
// below is measured against this too, to tell its own work from that.
[[gnu::noinline]] int bare_call(zel_xdr_proc routine, XDR* xdrs, void* record) {
  return routine(xdrs, record) ? 1 : xdr_zeldev_fail();
}

// The dispatched row, the bare call and the direct call put the same four bytes.
void check_same_handle() {
  Stream a;
  Stream b;
  Stream c;
  uint32_t handle = 0x1234;
  if (api_args_dispatch_in(kTables, &a.enc, &handle, 1) != 1 ||
      xdr_opaque_handle(&b.enc, &handle) != 1 || bare_call(kRows[1].routine, &c.enc, &handle) != 1 ||
      xdr_getpos(&a.enc) != 4 || xdr_getpos(&b.enc) != 4 || xdr_getpos(&c.enc) != 4 ||
      std::memcmp(a.buffer.data(), b.buffer.data(), 4) != 0 ||
      std::memcmp(c.buffer.data(), b.buffer.data(), 4) != 0) {
    std::fprintf(stderr, "the dispatched row and the direct call differ\n");
    std::exit(1);
  }
}

void BM_DispatchOneHandle(benchmark::State& state) {
  Stream s;
  uint32_t handle = 0x1234;
  for (auto _ : state) {
    xdr_setpos(&s.enc, 0);
    api_args_dispatch_in(kTables, &s.enc, &handle, 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DispatchOneHandle);

void BM_DirectHandle(benchmark::State& state) {
  Stream s;
  uint32_t handle = 0x1234;
  for (auto _ : state) {
    xdr_setpos(&s.enc, 0);
    xdr_opaque_handle(&s.enc, &handle);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DirectHandle);

void BM_BareIndirectCall(benchmark::State& state) {
  Stream s;
  uint32_t handle = 0x1234;
  // Read at run time, as a dispatcher reads its row.
  zel_xdr_proc routine = kRows[1].routine;
  benchmark::DoNotOptimize(routine);
  for (auto _ : state) {
    xdr_setpos(&s.enc, 0);
    bare_call(routine, &s.enc, &handle);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BareIndirectCall);

// ---- function 222: polylines ---------------------------------------------------

constexpr int kPolylines = 10;
constexpr int kPoints = 1000;

// The row the API's tables hand over for 222 (the generated lookup of the
// records' library answers the same routine; this program links only the core).
int polylines_row(XDR* xdrs, void* record) {
  return xdr_zelgr_put_multi_polylines_in(xdrs, static_cast<zelgr_put_multi_polylines_in*>(record));
}
const xdr_table_row kPolylinesRow{polylines_row, nullptr, nullptr};
const xdr_table_row* polylines_lookup(int n, int result) {
  return n == 222 && result == 0 ? &kPolylinesRow : nullptr;
}

int32_t counts[kPolylines];
double points[kPoints][3];

struct PolyStream {
  std::vector<char> buffer = std::vector<char>(32768);
  XDR enc{};
  XDR dec{};
  PolyStream() {
    xdrmem_create(&enc, buffer.data(), 32768, XDR_ENCODE);
    xdrmem_create(&dec, buffer.data(), 32768, XDR_DECODE);
  }
};

bool_t tirpc_point(XDR* xdrs, double* point) {
  return xdr_double(xdrs, &point[0]) && xdr_double(xdrs, &point[1]) && xdr_double(xdrs, &point[2]);
}

// The same fields by hand: the int count, the counts as an xdr_array over
// it, the points as an xdr_array over their sum.
bool tirpc_polylines(XDR* xdrs, int32_t* count, int32_t** line_counts, u_int* point_count,
                     double (**line_points)[3]) {
  u_int n = static_cast<u_int>(*count);
  char* c = reinterpret_cast<char*>(*line_counts);
  char* p = reinterpret_cast<char*>(*line_points);
  bool ok = xdr_int(xdrs, count) &&
            xdr_array(xdrs, &c, &n, kPoints, sizeof(int32_t), reinterpret_cast<xdrproc_t>(xdr_int)) &&
            xdr_array(xdrs, &p, point_count, kPoints, sizeof(double[3]),
                      reinterpret_cast<xdrproc_t>(tirpc_point));
  *line_counts = reinterpret_cast<int32_t*>(c);
  *line_points = reinterpret_cast<double(*)[3]>(p);
  return ok;
}

void tirpc_release(int32_t* n, int32_t** line_counts, u_int* point_count,
                   double (**line_points)[3]) {
  XDR release{};
  release.x_op = XDR_FREE;
  tirpc_polylines(&release, n, line_counts, point_count, line_points);
}

void check_same_polylines() {
  for (int i = 0; i < kPolylines; ++i) counts[i] = kPoints / kPolylines;
  for (int i = 0; i < kPoints; ++i) {
    for (int k = 0; k < 3; ++k) points[i][k] = i * 3 + k + 0.25;
  }
  zel_api_set_row_lookup(polylines_lookup);
  PolyStream a;
  PolyStream b;
  zelgr_put_multi_polylines_in lines{kPolylines, counts, 0, points};
  int32_t n = kPolylines;
  int32_t* c = counts;
  u_int m = kPoints;
  double(*p)[3] = points;
  if (api_args_dispatch(&a.enc, &lines, 222) != 1 || !tirpc_polylines(&b.enc, &n, &c, &m, &p) ||
      xdr_getpos(&a.enc) != xdr_getpos(&b.enc) ||
      std::memcmp(a.buffer.data(), b.buffer.data(), xdr_getpos(&a.enc)) != 0 ||
      xdr_getpos(&a.enc) != 4 + 4 + 4 * kPolylines + 4 + 24 * kPoints) {
    std::fprintf(stderr, "the dispatched polylines and the hand chain differ\n");
    std::exit(1);
  }
  zelgr_put_multi_polylines_in back{};
  if (api_args_dispatch(&a.dec, &back, 222) != 1 || back.point_count != kPoints ||
      std::memcmp(back.points, points, sizeof points) != 0) {
    std::fprintf(stderr, "the polylines do not come back\n");
    std::exit(1);
  }
  XDR release{};
  release.x_op = XDR_FREE;
  api_args_dispatch(&release, &back, 222);
}

// One call's arguments both ways: encode, decode (allocating) and free.
void BM_PolylinesDispatch(benchmark::State& state) {
  PolyStream s;
  XDR release{};
  release.x_op = XDR_FREE;
  for (auto _ : state) {
    xdr_setpos(&s.enc, 0);
    xdr_setpos(&s.dec, 0);
    zelgr_put_multi_polylines_in lines{kPolylines, counts, 0, points};
    api_args_dispatch(&s.enc, &lines, 222);
    zelgr_put_multi_polylines_in back{};
    api_args_dispatch(&s.dec, &back, 222);
    benchmark::DoNotOptimize(back.points);
    api_args_dispatch(&release, &back, 222);
  }
}
BENCHMARK(BM_PolylinesDispatch);

void BM_PolylinesTirpcChain(benchmark::State& state) {
  PolyStream s;
  for (auto _ : state) {
    xdr_setpos(&s.enc, 0);
    xdr_setpos(&s.dec, 0);
    int32_t n = kPolylines;
    int32_t* c = counts;
    u_int m = kPoints;
    double(*p)[3] = points;
    tirpc_polylines(&s.enc, &n, &c, &m, &p);
    int32_t back_n = 0;
    int32_t* back_c = nullptr;
    u_int back_m = 0;
    double(*back_p)[3] = nullptr;
    tirpc_polylines(&s.dec, &back_n, &back_c, &back_m, &back_p);
    benchmark::DoNotOptimize(back_p);
    tirpc_release(&back_n, &back_c, &back_m, &back_p);
  }
}
BENCHMARK(BM_PolylinesTirpcChain);

// ---- counted runs of 10,000 values ------------------------------------------

constexpr u_int kRun = 10000;

struct RunStream {
  std::vector<char> buffer = std::vector<char>(8 + 8 * kRun);
  XDR enc{};
  RunStream() { xdrmem_create(&enc, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE); }
};

int32_t run_ints[kRun];
double run_doubles[kRun];

template <typename T>
bool ours_run(XDR* x, T* values) {
  void* array = values;
  uint32_t n = kRun;
  return xdr_array_vrq_counted(x, &array, &n, sizeof(T),
                               sizeof(T) == 8 ? zel_xdr_double : zel_xdr_int) == 1;
}

template <typename T>
bool tirpc_run(XDR* x, T* values) {
  char* p = reinterpret_cast<char*>(values);
  u_int n = kRun;
  return xdr_array(x, &p, &n, kRun, sizeof(T),
                   sizeof(T) == 8 ? reinterpret_cast<xdrproc_t>(xdr_double)
                                  : reinterpret_cast<xdrproc_t>(xdr_int)) != 0;
}

// The floor: the count and the values swapped straight into the buffer.
template <typename T>
void loop_run(char* buffer, const T* values) {
  const uint32_t count = __builtin_bswap32(kRun);
  std::memcpy(buffer, &count, 4);
  char* out = buffer + 4;
  for (u_int i = 0; i < kRun; ++i, out += sizeof(T)) {
    if constexpr (sizeof(T) == 8) {
      uint64_t bits;
      std::memcpy(&bits, &values[i], 8);
      bits = __builtin_bswap64(bits);
      std::memcpy(out, &bits, 8);
    } else {
      uint32_t bits;
      std::memcpy(&bits, &values[i], 4);
      bits = __builtin_bswap32(bits);
      std::memcpy(out, &bits, 4);
    }
  }
}

template <typename T>
void check_same_run(T* values) {
  for (u_int i = 0; i < kRun; ++i) values[i] = static_cast<T>(static_cast<int32_t>(i * 2654435761u));
  RunStream a;
  RunStream b;
  RunStream c;
  const size_t bytes = 4 + sizeof(T) * kRun;
  loop_run(c.buffer.data(), values);
  if (!ours_run(&a.enc, values) || !tirpc_run(&b.enc, values) || xdr_getpos(&a.enc) != bytes ||
      xdr_getpos(&b.enc) != bytes || std::memcmp(a.buffer.data(), b.buffer.data(), bytes) != 0 ||
      std::memcmp(a.buffer.data(), c.buffer.data(), bytes) != 0) {
    std::fprintf(stderr, "the three sides do not send the same run\n");
    std::exit(1);
  }
}

// 0: ours, 1: libtirpc's xdr_array, 2: the swap loop (the floor).
template <typename T>
void BM_Run(benchmark::State& state, T* values, int side) {
  RunStream s;
  for (auto _ : state) {
    xdr_setpos(&s.enc, 0);
    if (side == 0) {
      ours_run(&s.enc, values);
    } else if (side == 1) {
      tirpc_run(&s.enc, values);
    } else {
      loop_run(s.buffer.data(), values);
    }
    benchmark::DoNotOptimize(s.buffer.data());
    benchmark::ClobberMemory();
  }
}

// Short runs on a stream that lends no room (as the connection's pipe
// stream): what asking costs where the answer is always no. Three ints,
// a hundred times a round, against libtirpc's xdr_vector and against the
// element routine called in a loop.
int32_t* lend_nothing(XDR*, u_int) { return nullptr; }

struct UnlendingStream {
  std::vector<char> buffer = std::vector<char>(1200);
  XDR enc{};
  XDR::xdr_ops ops{};
  UnlendingStream() {
    xdrmem_create(&enc, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE);
    ops = *enc.x_ops;
    ops.x_inline = lend_nothing;
    enc.x_ops = &ops;
  }
};

int32_t triple[3] = {-1, 2, 0x12345678};

// 0: ours, 1: libtirpc's xdr_vector, 2: the element routine in a loop
// (the road before runs asked for room).
void short_runs(XDR* x, int side) {
  for (int i = 0; i < 100; ++i) {
    if (side == 0) {
      zel_xdr_run(x, triple, 3, 4, zel_xdr_int);
    } else if (side == 2) {
      for (int k = 0; k < 3; ++k) zel_xdr_int(x, &triple[k]);
    } else {
      xdr_vector(x, reinterpret_cast<char*>(triple), 3, 4, reinterpret_cast<xdrproc_t>(xdr_int));
    }
  }
}

void check_same_short_runs() {
  UnlendingStream a;
  UnlendingStream b;
  UnlendingStream c;
  short_runs(&a.enc, 0);
  short_runs(&b.enc, 1);
  short_runs(&c.enc, 2);
  if (xdr_getpos(&a.enc) != 1200 || xdr_getpos(&b.enc) != 1200 || xdr_getpos(&c.enc) != 1200 ||
      a.buffer != b.buffer || a.buffer != c.buffer) {
    std::fprintf(stderr, "the short runs differ\n");
    std::exit(1);
  }
}

void BM_ShortRunsUnlent(benchmark::State& state, int side) {
  UnlendingStream s;
  for (auto _ : state) {
    xdr_setpos(&s.enc, 0);
    short_runs(&s.enc, side);
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_ShortRunsUnlent, ours, 0);
BENCHMARK_CAPTURE(BM_ShortRunsUnlent, tirpc_vector, 1);
BENCHMARK_CAPTURE(BM_ShortRunsUnlent, element_loop, 2);

BENCHMARK_CAPTURE(BM_Run, ints_ours, run_ints, 0);
BENCHMARK_CAPTURE(BM_Run, ints_tirpc_array, run_ints, 1);
BENCHMARK_CAPTURE(BM_Run, ints_swap_loop, run_ints, 2);
BENCHMARK_CAPTURE(BM_Run, doubles_ours, run_doubles, 0);
BENCHMARK_CAPTURE(BM_Run, doubles_tirpc_array, run_doubles, 1);
BENCHMARK_CAPTURE(BM_Run, doubles_swap_loop, run_doubles, 2);

}  // namespace

int main(int argc, char** argv) {
  marshal_debug_mask = 0;
  check_same_output();
  check_same_handle();
  check_same_polylines();
  check_same_run(run_ints);
  check_same_run(run_doubles);
  check_same_short_runs();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
