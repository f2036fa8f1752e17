// The marshalling core against libtirpc: a 260-character path through
// xdr_wchar_str_new (encode and decode) against xdr_bytes of the same 520
// bytes, and the dispatch of a one-handle row against xdr_opaque_handle
// called directly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "coreservices/zelfunc.h"
#include "zelmarshal/zel_xdr.h"
#include "zelmarshal/zel_xdr_dispatch.h"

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

}  // namespace

int main(int argc, char** argv) {
  marshal_debug_mask = 0;
  check_same_output();
  check_same_handle();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
