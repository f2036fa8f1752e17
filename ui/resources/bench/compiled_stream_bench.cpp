// Reading 1 MiB of big-endian int32 through the compiled image's stream
// against libtirpc's memory stream (xdrmem_create, xdr_int), the same
// byte order read by the RPC layer the toolkit already links.
#include <benchmark/benchmark.h>
#include <rpc/xdr.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "uikernel/db_compiled.h"

namespace {

constexpr int kBytes = 1 << 20;
constexpr int kInts = kBytes / 4;

const std::vector<uint8_t>& image() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(kBytes);
    for (int i = 0; i < kBytes; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 131 + 7);
    return b;
  }();
  return bytes;
}

int64_t read_ours(std::vector<uint8_t>& bytes) {
  db_stream* s = nullptr;
  db_stream_open(bytes.data(), kBytes, &s);
  int64_t sum = 0;
  int32_t v = 0;
  while (db_stream_read_int(s, &v) != 0) sum += v;
  db_stream_close(&s, nullptr);
  return sum;
}

int64_t read_theirs(std::vector<uint8_t>& bytes) {
  XDR x;
  xdrmem_create(&x, reinterpret_cast<char*>(bytes.data()), kBytes, XDR_DECODE);
  int64_t sum = 0;
  int v = 0;
  for (int i = 0; i < kInts && xdr_int(&x, &v) != 0; ++i) sum += v;
  xdr_destroy(&x);
  return sum;
}

// Both sides must read the same numbers before either is timed.
void check_once() {
  static const bool checked = [] {
    std::vector<uint8_t> bytes = image();
    const int64_t ours = read_ours(bytes);
    const int64_t theirs = read_theirs(bytes);
    if (ours != theirs) {
      std::fprintf(stderr, "the streams disagree: %lld against %lld\n", static_cast<long long>(ours),
                   static_cast<long long>(theirs));
      std::abort();
    }
    return true;
  }();
  (void)checked;
}

void BM_StreamReadInt(benchmark::State& state) {
  check_once();
  std::vector<uint8_t> bytes = image();
  for (auto _ : state) benchmark::DoNotOptimize(read_ours(bytes));
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_StreamReadInt);

void BM_XdrmemReadInt(benchmark::State& state) {
  check_once();
  std::vector<uint8_t> bytes = image();
  for (auto _ : state) benchmark::DoNotOptimize(read_theirs(bytes));
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_XdrmemReadInt);

}  // namespace

BENCHMARK_MAIN();
