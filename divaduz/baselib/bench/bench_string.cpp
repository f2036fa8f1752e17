// btkString against std::string in one run: copying a 1 KB string 1,000
// times into a vector (copy on write shares the buffer), appending one
// million characters one at a time, and replacing every occurrence of a
// word in a 1 MB text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "baselib/btkstring.h"
#include "intl/i18n.h"

namespace {

const std::string& kilobyte() {
  static const std::string text(1024, 'k');
  return text;
}

// 1 MB of words with the replaced one every 64 bytes or so.
const std::string& megabyte() {
  static const std::string text = [] {
    std::string t;
    while (t.size() < (1u << 20)) t += "lorem ipsum dolor sit amet, needle consectetur adipiscing elit ";
    return t;
  }();
  return text;
}

void BM_CopyIntoVector_btkString(benchmark::State& state) {
  const btkString source(kilobyte().c_str());
  for (auto _ : state) {
    std::vector<btkString> copies;
    copies.reserve(1000);
    for (int i = 0; i < 1000; ++i) copies.push_back(source);
    benchmark::DoNotOptimize(copies.data());
  }
}
BENCHMARK(BM_CopyIntoVector_btkString);

void BM_CopyIntoVector_stdstring(benchmark::State& state) {
  const std::string source = kilobyte();
  for (auto _ : state) {
    std::vector<std::string> copies;
    copies.reserve(1000);
    for (int i = 0; i < 1000; ++i) copies.push_back(source);
    benchmark::DoNotOptimize(copies.data());
  }
}
BENCHMARK(BM_CopyIntoVector_stdstring);

void BM_AppendMillion_btkString(benchmark::State& state) {
  for (auto _ : state) {
    btkString s;
    for (int i = 0; i < 1000000; ++i) s.Append(static_cast<char>('a' + (i & 15)));
    benchmark::DoNotOptimize(s.Text());
  }
}
BENCHMARK(BM_AppendMillion_btkString)->Unit(benchmark::kMillisecond);

void BM_AppendMillion_stdstring(benchmark::State& state) {
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < 1000000; ++i) s.push_back(static_cast<char>('a' + (i & 15)));
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_AppendMillion_stdstring)->Unit(benchmark::kMillisecond);

void BM_ReplaceMegabyte_btkString(benchmark::State& state) {
  const btkString source(megabyte().c_str());
  for (auto _ : state) {
    btkString s(source);  // shared; Replace makes it private
    benchmark::DoNotOptimize(s.Replace("needle", "replacement", 1, -1));
  }
}
BENCHMARK(BM_ReplaceMegabyte_btkString)->Unit(benchmark::kMillisecond);

// The usual std::string way: find each occurrence and build the result.
void BM_ReplaceMegabyte_stdstring(benchmark::State& state) {
  const std::string source = megabyte();
  const std::string from = "needle", to = "replacement";
  for (auto _ : state) {
    std::string out;
    out.reserve(source.size() + source.size() / 8);
    size_t pos = 0;
    for (size_t hit; (hit = source.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
      out.append(source, pos, hit - pos);
      out += to;
    }
    out.append(source, pos, std::string::npos);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ReplaceMegabyte_stdstring)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The text layer starts as in the program: Unicode mode, UTF-8 native text.
  i18n_static_start();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
