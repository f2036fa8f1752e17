// Streams against the standard library in one run: reading a 50 MB text
// file line by line through a file stream (ASCII serializer, text mode)
// and through std::getline on a std::ifstream, and writing one million
// ints through the big-endian serializer (by itself on a memory buffer, and
// through a memory stream) against a loop of htonl and memcpy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "baselib/btkfilestream.h"
#include "baselib/btkmembuf.h"
#include "baselib/btkstream.h"
#include "plat/process.h"
#include "plat/winsock.h"
#include "rtlcore/rtlcore.h"

namespace {

constexpr int kInts = 1000000;

// 50 MB of lines of 1 to 120 characters, written once per run.
const std::string& text_file() {
  static const std::string path = [] {
    std::string p = "/tmp/zv_bench_stream_" + std::to_string(GetCurrentProcessId()) + ".txt";
    std::mt19937 rng(7);
    std::string text;
    text.reserve(51 << 20);
    while (text.size() < (50u << 20)) {
      const size_t n = 1 + rng() % 120;
      for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + rng() % 26);
      text += '\n';
    }
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }();
  // Registered once the name exists, so it runs before the name goes.
  static const bool removed_at_exit = std::atexit([] { std::remove(path.c_str()); }) == 0;
  (void)removed_at_exit;
  return path;
}

void BM_Lines_btkFileStream(benchmark::State& state) {
  rtlcore_acquire();
  const std::string& path = text_file();
  int64_t bytes = 0;
  for (auto _ : state) {
    btkFileStream in;
    if (!in.OpenForRead(path.c_str(), nullptr)) {
      state.SkipWithError("open failed");
      break;
    }
    btkString line;
    int64_t lines = 0;
    for (in.GetLine(line, '\n'); !in.HasError(); in.GetLine(line, '\n')) {
      bytes += line.Length() + 1;
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(bytes);
  rtlcore_release();
}
BENCHMARK(BM_Lines_btkFileStream)->Unit(benchmark::kMillisecond);

void BM_Lines_std_getline(benchmark::State& state) {
  const std::string& path = text_file();
  int64_t bytes = 0;
  for (auto _ : state) {
    std::ifstream in(path);
    std::string line;
    int64_t lines = 0;
    while (std::getline(in, line)) {
      bytes += static_cast<int64_t>(line.size()) + 1;
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Lines_std_getline)->Unit(benchmark::kMillisecond);

// Each side writes into memory it already has, so that what is measured is
// the encoding and storing, not fresh pages.
void BM_Ints_XDRSerializer(benchmark::State& state) {
  rtlcore_acquire();
  btkIOSerializer* xdr = btk_xdr_serializer();
  btkMemoryBuf buffer;
  buffer.Init(64 * 1024, 4 * kInts);
  for (auto _ : state) {
    buffer.pubseekpos(0, std::ios_base::out);
    for (int i = 0; i < kInts; ++i) xdr->WriteInt(i, &buffer);
    buffer.pubsync();
    benchmark::DoNotOptimize(buffer.StoredSize());
  }
  state.SetItemsProcessed(state.iterations() * kInts);
  rtlcore_release();
}
BENCHMARK(BM_Ints_XDRSerializer)->Unit(benchmark::kMillisecond);

void BM_Ints_XDRMemStream(benchmark::State& state) {
  rtlcore_acquire();
  btkMemStream out;
  out.Open(64 * 1024, btk_xdr_serializer());
  for (auto _ : state) {
    out.Seek(0, std::ios_base::out);
    for (int i = 0; i < kInts; ++i) out.PutInt(i);
    out.Flush();
    benchmark::DoNotOptimize(out.State());
  }
  state.SetItemsProcessed(state.iterations() * kInts);
  rtlcore_release();
}
BENCHMARK(BM_Ints_XDRMemStream)->Unit(benchmark::kMillisecond);

void BM_Ints_htonl_memcpy(benchmark::State& state) {
  std::vector<char> out(4 * static_cast<size_t>(kInts));
  for (auto _ : state) {
    char* p = out.data();
    for (int i = 0; i < kInts; ++i) {
      const uint32_t v = winsock::htonl(static_cast<uint32_t>(i));
      std::memcpy(p, &v, 4);
      p += 4;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kInts);
}
BENCHMARK(BM_Ints_htonl_memcpy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
