// 64 KiB of XDR longs through a pipe, encoded at one end and decoded at the
// other: the runtime's pipe stream against libtirpc's stdio stream over a
// pipe(2) of its own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/file.h"
#include "plat/handle.h"
#include "plat/pipe.h"
#include "zelconn/zel_xdr_streams.h"

#include <unistd.h>  // the competitor's pipe

// libtirpc's headers define TRUE and FALSE as macros: they come last.
#include <rpc/xdr.h>

namespace {

constexpr int kChunkLongs = 2048;  // 8 KiB in the pipe at a time
constexpr int kChunks = 8;         // 64 KiB a round

// Non-negative: libtirpc's stdio stream gives a negative long back
// zero-extended on LP64 (ours sign-extends), so only these compare.
long value_at(int i) { return static_cast<long>((i * 2654435761u) & 0x7fffffffu); }

struct ZelPipe {
  HANDLE r = nullptr, w = nullptr;
  XDR enc, dec;
  ZelPipe() {
    if (!CreatePipe(&r, &w, nullptr, 0) || !xdrpipe_create(&enc, w, XDR_ENCODE) ||
        !xdrpipe_create(&dec, r, XDR_DECODE))
      std::abort();
  }
  ~ZelPipe() {
    xdrpipe_release(&enc);
    xdrpipe_release(&dec);
    CloseHandle(r);
    CloseHandle(w);
  }
  bool put(int base) {
    for (int i = 0; i < kChunkLongs; ++i) {
      long v = value_at(base + i);
      if (!xdr_long(&enc, &v)) return false;
    }
    return force_write_buffer(&enc) == 1;
  }
  std::string raw(size_t n) {
    std::string out(n, 0);
    DWORD got = 0;
    for (size_t at = 0; at < n; at += got)
      if (!ReadFile(r, out.data() + at, static_cast<DWORD>(n - at), &got, nullptr) || got == 0) std::abort();
    return out;
  }
};

struct StdioPipe {
  FILE* r = nullptr;
  FILE* w = nullptr;
  XDR enc, dec;
  StdioPipe() {
    int fds[2];
    if (pipe(fds) != 0) std::abort();
    r = fdopen(fds[0], "r");
    w = fdopen(fds[1], "w");
    if (r == nullptr || w == nullptr) std::abort();
    xdrstdio_create(&enc, w, XDR_ENCODE);
    xdrstdio_create(&dec, r, XDR_DECODE);
  }
  ~StdioPipe() {
    xdr_destroy(&enc);
    xdr_destroy(&dec);
    std::fclose(r);
    std::fclose(w);
  }
  bool put(int base) {
    for (int i = 0; i < kChunkLongs; ++i) {
      long v = value_at(base + i);
      if (!xdr_long(&enc, &v)) return false;
    }
    return std::fflush(w) == 0;
  }
  std::string raw(size_t n) {
    std::string out(n, 0);
    if (std::fread(out.data(), 1, n, r) != n) std::abort();
    return out;
  }
};

template <class Pipe>
long round_trip(Pipe& p) {
  long sum = 0;
  for (int c = 0; c < kChunks; ++c) {
    if (!p.put(c * kChunkLongs)) std::abort();
    for (int i = 0; i < kChunkLongs; ++i) {
      long v = 0;
      if (!xdr_long(&p.dec, &v)) std::abort();
      sum += v;
    }
  }
  return sum;
}

// Once, before timing: both ends make the same bytes and decode the same values.
bool same_output() {
  ZelPipe zel;
  StdioPipe std_pipe;
  if (!zel.put(0) || !std_pipe.put(0)) return false;
  if (zel.raw(kChunkLongs * 4) != std_pipe.raw(kChunkLongs * 4)) return false;
  ZelPipe zel2;
  StdioPipe std2;
  long expected = 0;
  for (int i = 0; i < kChunks * kChunkLongs; ++i) expected += value_at(i);
  return round_trip(zel2) == expected && round_trip(std2) == expected;
}

void BM_ZelPipeStream(benchmark::State& state) {
  ZelPipe p;
  for (auto _ : state) benchmark::DoNotOptimize(round_trip(p));
  state.SetBytesProcessed(state.iterations() * kChunks * kChunkLongs * 4);
}
BENCHMARK(BM_ZelPipeStream);

void BM_TirpcStdioStream(benchmark::State& state) {
  StdioPipe p;
  for (auto _ : state) benchmark::DoNotOptimize(round_trip(p));
  state.SetBytesProcessed(state.iterations() * kChunks * kChunkLongs * 4);
}
BENCHMARK(BM_TirpcStdioStream);

}  // namespace

int main(int argc, char** argv) {
  if (!same_output()) {
    std::fprintf(stderr, "the two streams disagree\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
