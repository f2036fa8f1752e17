// Reading a hand-over file of many keys into the launcher's property set,
// against the standard library reading the same file line by line into a
// std::map (the last value of a key kept, as the set keeps it).
//
// Both read files of 10,000 to 160,000 distinct keys; the complexity fit of
// each shows how its time grows with the file (a set that searched its keys
// one by one grew with the square of it). Before timing, main checks that
// both readings of a file hold the same keys with the same values.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "intl/i18n.h"
#include "launcher/qsvhnd.h"
#include "plat/process.h"

namespace {

namespace fs = std::filesystem;

// A hand-over file of n keys, kept until the program ends.
const std::string& file_of(int n) {
  static std::map<int, std::string> files;
  auto at = files.find(n);
  if (at != files.end()) return at->second;
  const fs::path dir = fs::temp_directory_path() /
                       ("qsvbench_hnd." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(n));
  fs::create_directories(dir);
  const std::string path = (dir / "many.hnd").string();
  std::ofstream out(path);
  out << "hnd_type=zelvo.hnd\n";
  for (int i = 0; i < n; ++i) out << "k" << i << "=" << i << "\n";
  out << "kcf_filename=b\n";
  return files.emplace(n, path).first->second;
}

void BM_LauncherPropertySet(benchmark::State& state) {
  i18n_static_start();
  const std::string& path = file_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    EzPropSet props;
    if (!qsvReadHndFile(path.c_str(), props)) state.SkipWithError("unreadable");
    benchmark::DoNotOptimize(props.Count());
  }
  state.SetComplexityN(state.range(0));
}

std::map<std::string, std::string> std_map_getline(const std::string& path) {
  std::ifstream in(path);
  std::map<std::string, std::string> props;
  for (std::string line; std::getline(in, line);) {
    const size_t equal = line.find('=');
    if (equal == std::string::npos)
      props[line] = "";
    else
      props[line.substr(0, equal)] = line.substr(equal + 1);
  }
  return props;
}

void BM_StdMapGetline(benchmark::State& state) {
  const std::string& path = file_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto props = std_map_getline(path);
    benchmark::DoNotOptimize(props.size());
  }
  state.SetComplexityN(state.range(0));
}

// Both readings of the smallest file, key by key.
bool readings_agree() {
  i18n_static_start();
  const std::string& path = file_of(10000);
  EzPropSet props;
  if (!qsvReadHndFile(path.c_str(), props)) return false;
  const auto expected = std_map_getline(path);
  if (static_cast<std::size_t>(props.Count()) != expected.size()) {
    std::fprintf(stderr, "%d keys against %zu\n", props.Count(), expected.size());
    return false;
  }
  for (int i = 0; i < props.Count(); ++i) {
    const auto at = expected.find(props[i].key.Text());
    if (at == expected.end() || at->second != props[i].Get().Text()) {
      std::fprintf(stderr, "key %s differs\n", props[i].key.Text());
      return false;
    }
  }
  return true;
}

BENCHMARK(BM_LauncherPropertySet)->RangeMultiplier(4)->Range(10000, 160000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_StdMapGetline)->RangeMultiplier(4)->Range(10000, 160000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!readings_agree()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
