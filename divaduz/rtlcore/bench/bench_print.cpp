// btk_snprintf against glibc's snprintf on the same formats and arguments.
//
//   bench_print --benchmark_min_time=1s
//
// Each format runs as a pair, BM_btk/<name> and BM_glibc/<name>; the
// doubles are taken from random bit patterns over the whole finite range
// (for "%0.10f" brought below 1e6).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "rtlcore/print.h"

namespace {

const std::vector<double>& random_doubles() {
  static const std::vector<double> values = [] {
    std::mt19937_64 rng(12345);
    std::vector<double> v;
    while (v.size() < 4096) {
      std::uint64_t bits = rng();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      if (std::isfinite(d)) v.push_back(d);
    }
    return v;
  }();
  return values;
}

// The same doubles brought below 1e6 in magnitude, for "%0.10f".
const std::vector<double>& moderate_doubles() {
  static const std::vector<double> values = [] {
    std::vector<double> v;
    for (double d : random_doubles()) v.push_back(std::fmod(d, 1e6));
    return v;
  }();
  return values;
}

using print_fn = int (*)(char*, std::size_t, const char*, ...);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

template <print_fn Print>
void mixed_ints(benchmark::State& state) {
  char buf[128];
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Print(buf, sizeof buf, "%d %s %x", i, "hello world", i * 2654435761u));
    ++i;
  }
}

template <print_fn Print>
void mixed_all(benchmark::State& state) {
  char buf[256];
  const auto& v = random_doubles();
  const auto& m = moderate_doubles();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Print(buf, sizeof buf, "%0.10f:%04d:%+g:%s:%p:%c:%%\n", m[i & 4095], static_cast<int>(i & 1023),
                                   v[(i + 7) & 4095], "text", static_cast<void*>(buf), 'A' + static_cast<int>(i % 26)));
    ++i;
  }
}

template <print_fn Print>
void g17(benchmark::State& state) {
  char buf[64];
  const auto& v = random_doubles();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Print(buf, sizeof buf, "%.17g", v[i++ & 4095]));
}

template <print_fn Print>
void e_default(benchmark::State& state) {
  char buf[64];
  const auto& v = random_doubles();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Print(buf, sizeof buf, "%e", v[i++ & 4095]));
}

#pragma GCC diagnostic pop

int glibc_snprintf(char* buf, std::size_t size, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int n = std::vsnprintf(buf, size, fmt, args);
  va_end(args);
  return n;
}

BENCHMARK(mixed_ints<btk_snprintf>)->Name("BM_btk/\"%d %s %x\"");
BENCHMARK(mixed_ints<glibc_snprintf>)->Name("BM_glibc/\"%d %s %x\"");
BENCHMARK(mixed_all<btk_snprintf>)->Name("BM_btk/\"%0.10f:%04d:%+g:%s:%p:%c:%%\\n\"");
BENCHMARK(mixed_all<glibc_snprintf>)->Name("BM_glibc/\"%0.10f:%04d:%+g:%s:%p:%c:%%\\n\"");
BENCHMARK(g17<btk_snprintf>)->Name("BM_btk/\"%.17g\"");
BENCHMARK(g17<glibc_snprintf>)->Name("BM_glibc/\"%.17g\"");
BENCHMARK(e_default<btk_snprintf>)->Name("BM_btk/\"%e\"");
BENCHMARK(e_default<glibc_snprintf>)->Name("BM_glibc/\"%e\"");

}  // namespace

BENCHMARK_MAIN();
