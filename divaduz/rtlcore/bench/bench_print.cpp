// btk_snprintf against glibc's snprintf and {fmt} 9's format_to_n on the
// same values, in one run.
//
//   bench_print --benchmark_min_time=1s
//
// Each format runs as BM_btk/<case>, BM_glibc/<case> and, where {fmt} has
// the same format, BM_fmt/<case>. Before any timing every case formats all
// its values on each side and stops the run when the texts differ.
//
// Doubles come in two sets: random bit patterns over the whole finite range
// ("bits"), and typical magnitudes, 10^-5 to 10^9 with either sign, evenly
// spread over the decades ("typical"). "%.10f" runs on the typical set only:
// fixed notation of the random set is hundreds of digits long and shows
// nothing of everyday use.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "rtlcore/print.h"

namespace {

constexpr std::size_t kValues = 4096;

const std::vector<double>& bit_doubles() {
  static const std::vector<double> values = [] {
    std::mt19937_64 rng(12345);
    std::vector<double> v;
    while (v.size() < kValues) {
      std::uint64_t bits = rng();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      if (std::isfinite(d)) v.push_back(d);
    }
    return v;
  }();
  return values;
}

const std::vector<double>& typical_doubles() {
  static const std::vector<double> values = [] {
    std::mt19937_64 rng(777);
    std::uniform_real_distribution<double> decade(-5.0, 9.0);
    std::vector<double> v;
    while (v.size() < kValues) {
      const double d = std::pow(10.0, decade(rng));
      v.push_back((rng() & 1) != 0 ? -d : d);
    }
    return v;
  }();
  return values;
}

// ---- the sides --------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

int glibc_snprintf(char* buf, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, size, format, args);
  va_end(args);
  return n;
}

#pragma GCC diagnostic pop

// {fmt} writes no terminator: the side adds it, as the other two do.
template <typename... A>
int fmt_print(char* buf, std::size_t size, fmt::format_string<A...> format, A&&... args) {
  auto r = fmt::format_to_n(buf, size - 1, format, std::forward<A>(args)...);
  *r.out = 0;
  return static_cast<int>(r.size);
}

enum side { kBtk, kGlibc, kFmt };

// "%d %s %x" with a counter, a fixed text and a scrambled counter.
struct ints {
  static constexpr const char* name = "\"%d %s %x\"";
  static constexpr bool has_fmt = true;
  static int print(side s, char* buf, std::size_t size, std::size_t i) {
    const int d = static_cast<int>(i);
    const unsigned x = static_cast<unsigned>(i) * 2654435761u;
    switch (s) {
      case kBtk: return btk_snprintf(buf, size, "%d %s %x", d, "hello world", x);
      case kGlibc: return glibc_snprintf(buf, size, "%d %s %x", d, "hello world", x);
      default: return fmt_print(buf, size, "{} {} {:x}", d, "hello world", x);
    }
  }
};

#define ZV_DOUBLE_CASE(type, label, values, printf_format, fmt_format)                       \
  struct type {                                                                             \
    static constexpr const char* name = label;                                             \
    static constexpr bool has_fmt = true;                                                   \
    static int print(side s, char* buf, std::size_t size, std::size_t i) {                  \
      const double v = values()[i % kValues];                                               \
      switch (s) {                                                                          \
        case kBtk: return btk_snprintf(buf, size, printf_format, v);                        \
        case kGlibc: return glibc_snprintf(buf, size, printf_format, v);                    \
        default: return fmt_print(buf, size, fmt_format, v);                                \
      }                                                                                     \
    }                                                                                       \
  };

ZV_DOUBLE_CASE(e_bits, "\"%e\"/bits", bit_doubles, "%e", "{:e}")
ZV_DOUBLE_CASE(e_typical, "\"%e\"/typical", typical_doubles, "%e", "{:e}")
ZV_DOUBLE_CASE(g_bits, "\"%g\"/bits", bit_doubles, "%g", "{:g}")
ZV_DOUBLE_CASE(g_typical, "\"%g\"/typical", typical_doubles, "%g", "{:g}")
ZV_DOUBLE_CASE(g17_bits, "\"%.17g\"/bits", bit_doubles, "%.17g", "{:.17g}")
ZV_DOUBLE_CASE(g17_typical, "\"%.17g\"/typical", typical_doubles, "%.17g", "{:.17g}")
ZV_DOUBLE_CASE(f10_typical, "\"%.10f\"/typical", typical_doubles, "%.10f", "{:.10f}")

#undef ZV_DOUBLE_CASE

// Every conversion family in one format; {fmt} has no "%p" and "%c" of
// the same meaning, so only glibc is compared.
struct mixed {
  static constexpr const char* name = "\"%0.10f:%04d:%+g:%s:%p:%c:%%\\n\"";
  static constexpr bool has_fmt = false;
  static int print(side s, char* buf, std::size_t size, std::size_t i) {
    const double f = typical_doubles()[i % kValues];
    const double g = bit_doubles()[(i + 7) % kValues];
    const int d = static_cast<int>(i & 1023);
    const int c = 'A' + static_cast<int>(i % 26);
    void* p = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x7f0000001000u + 16 * i));
    if (s == kBtk) return btk_snprintf(buf, size, "%0.10f:%04d:%+g:%s:%p:%c:%%\n", f, d, g, "text", p, c);
    return glibc_snprintf(buf, size, "%0.10f:%04d:%+g:%s:%p:%c:%%\n", f, d, g, "text", p, c);
  }
};

// ---- checking and timing ----------------------------------------------------

template <class Case>
void check_once() {
  static const bool checked = [] {
    char ours[512], theirs[512];
    for (std::size_t i = 0; i < kValues; ++i) {
      const int n = Case::print(kBtk, ours, sizeof ours, i);
      for (side s : {kGlibc, kFmt}) {
        if (s == kFmt && !Case::has_fmt) continue;
        const int m = Case::print(s, theirs, sizeof theirs, i);
        if (n != m || std::strcmp(ours, theirs) != 0) {
          std::fprintf(stderr, "%s, value %zu: btk gives \"%s\" (%d), %s \"%s\" (%d)\n", Case::name, i, ours, n,
                       s == kGlibc ? "glibc" : "fmt", theirs, m);
          std::exit(1);
        }
      }
    }
    return true;
  }();
  (void)checked;
}

template <class Case, side Side>
void timed(benchmark::State& state) {
  check_once<Case>();
  char buf[512];
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Case::print(Side, buf, sizeof buf, i++));
}

template <class Case>
void register_case() {
  benchmark::RegisterBenchmark((std::string("BM_btk/") + Case::name).c_str(), timed<Case, kBtk>);
  benchmark::RegisterBenchmark((std::string("BM_glibc/") + Case::name).c_str(), timed<Case, kGlibc>);
  if constexpr (Case::has_fmt)
    benchmark::RegisterBenchmark((std::string("BM_fmt/") + Case::name).c_str(), timed<Case, kFmt>);
}

}  // namespace

int main(int argc, char** argv) {
  register_case<ints>();
  register_case<e_bits>();
  register_case<e_typical>();
  register_case<g_bits>();
  register_case<g_typical>();
  register_case<g17_bits>();
  register_case<g17_typical>();
  register_case<f10_typical>();
  register_case<mixed>();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
